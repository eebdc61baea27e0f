// CreateDialog: templates found by id, "#id" and name; short, truncated and damaged templates
// refused with everything undone; the menu stop; the dialog font; dialog units and the frame;
// the class, the controls in template order and the default button; WM_INITDIALOG and the first
// focus; the log line, the trace and the window event; the game's settings-dialog adjustment.
#include <cstring>

#include "host/host_w16_hooks.h"
#include "support/host_files_memory.h"
#include "w16/w16_drawing_fixture.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/user/w16_snapshot.h"
#include "w16_dialog_fixture.h"

namespace {

// A popup dialog at (10, 20), 100 x 50 dialog units, no frame.
Win16DialogTemplate plain(std::vector<DialogItem> items = {}) {
  Win16DialogTemplate t;
  t.style = kWsPopup;
  // Position and size are in dialog units, and at two pixels a unit this template gives a client
  // area at (20, 40) of 200 x 100 pixels. Tests copy the template and change single fields, so
  // other values here would move the rectangles they expect.
  t.x = 10;
  t.y = 20;
  t.cx = 100;
  t.cy = 50;
  t.items = std::move(items);
  return t;
}

// The low bits of the style choose the kind of button, so callers pass only those bits and
// WS_TABSTOP; WS_VISIBLE is added for them. Callers that need another standard class reuse the
// item and overwrite class_byte.
DialogItem button(uint16_t id, uint32_t style, int16_t x = 0, int16_t y = 0) {
  DialogItem i;
  i.x = x;
  i.y = y;
  i.cx = 40;
  i.cy = 14;
  i.id = id;
  i.style = style | kWsVisible;
  i.class_byte = 0x80;
  i.text = DialogText::of("OK");
  return i;
}

// Handles come back in sibling order, which the callers compare with the template's order. The
// dialog must be a live window because its record is used unchecked; the walk ends at the link
// that has no record.
std::vector<uint16_t> children(uint16_t dialog) {
  std::vector<uint16_t> out;
  for (const W16Window* c = w16_window_record(w16_window_record(dialog)->first_child); c != nullptr;
       c = w16_window_record(c->next_sibling)) {
    out.push_back(c->handle);
  }
  return out;
}

std::string class_of(uint16_t window) { return w16_class(w16_window_record(window)->class_index)->name; }

class W16Dialog : public W16DialogTest {};

TEST_F(W16Dialog, TemplateNamesFindTheirResources) {
  load({{NeWriterId::of(129), plain()},
        {NeWriterId::of("SETUP"), plain()},
        {NeWriterId::of("LONGDIALOGNAMEX"), plain()}});
  // The name is a far pointer with two readings. A plain number such as 129 has a zero high word
  // and is taken as an integer id, while far_string gives the address of a text in game memory.
  struct Case {
    const char* what;
    FarPtr name;
    bool found;
  } cases[] = {
      {"integer id", 129, true},
      {"'#' and digits", far_string("#129"), true},
      {"a name in another letter case", far_string("Setup"), true},
      {"an id that is missing", 130, false},
      {"a name that is missing", far_string("OPTIONS"), false},
      // The resource's name is kept to 15 characters; a longer name must not match its start.
      {"a 16-character name", far_string("LONGDIALOGNAMEXY"), false},
      {"the 15 characters themselves", far_string("longdialognamex"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t d = CreateDialog(0x1422, c.name, 0, kDialogProc);
    EXPECT_EQ(d != 0, c.found);
    // The lookup is asked directly as well, so a refused dialog is shown to fail at finding the
    // resource and not later while its windows are made.
    EXPECT_EQ(w16_find_dialog_template(c.name) != nullptr, c.found);
    if (d != 0) DestroyWindow(d);
  }
}

TEST_F(W16Dialog, BrokenTemplatesCreateNothingAndGiveTheScratchAreaBack) {
  log_controls();
  Win16DialogTemplate too_few = plain({button(1, 0)});
  // The count promises three items but only one is written. The first control is therefore created
  // before reading runs off the end, which is the case where there is something to undo.
  too_few.item_count = 3;
  Win16DialogTemplate bad_class = plain({button(1, 0), button(2, 0)});
  // The damage is in the second item for the same reason: button 1 exists already when the unknown
  // class byte is met.
  bad_class.items[1].class_byte = 0x86;
  Win16DialogTemplate cut_data = plain({button(1, 0)});
  cut_data.items[0].data = {1, 2, 3, 4};
  std::vector<uint8_t> cut_bytes = cut_data.bytes();
  // The item's creation data ends the template, so dropping two bytes leaves a length of four with
  // only two bytes behind it.
  cut_bytes.resize(cut_bytes.size() - 2);
  std::vector<uint8_t> header = plain().bytes();
  // The fixed header is a 4-byte style, a 1-byte count and four 2-byte coordinates, 13 bytes in
  // all. Twelve bytes miss the end of the height by one.
  header.resize(12);
  std::vector<uint8_t> short_header = plain().bytes();
  short_header.resize(14);  // the menu field is there, the class and caption are not

  NeWriter w;
  // With a shift of 0 the resource table counts offsets and lengths in single bytes. A larger
  // shift would round the lengths up, and the templates cut to 12 and 14 bytes would no longer end
  // where the test wants.
  w.resource_shift = 0;
  w.add_resource(NeWriterId::of(5), NeWriterId::of(1), header);
  w.add_resource(NeWriterId::of(5), NeWriterId::of(2), short_header);
  add_dialog(w, NeWriterId::of(3), too_few);
  add_dialog(w, NeWriterId::of(4), bad_class);
  w.add_resource(NeWriterId::of(5), NeWriterId::of(5), cut_bytes);
  add_dialog(w, NeWriterId::of(6), plain());
  NeWriterLayout layout;
  std::vector<uint8_t> image = w.build(&layout);
  // Resource 6 is said to reach past the end of the file.
  ne_put16(image, layout.resource_table + 2 + 8 + 5 * 12 + 2, 0x7FFF);
  // The patched word lies 72 bytes into the table: 2 for the shift count, 8 for the type's header,
  // 5 * 12 for the entries of resources 1 to 5, and 2 to step over the offset of entry 6 to its
  // length. The image has to be complete, patch included, before it is defined.
  define(image);

  struct Case {
    const char* what;
    uint16_t id;
    bool made_window;
  } cases[] = {
      {"12 bytes", 1, false},
      {"a header cut short", 2, false},
      {"fewer items than the count", 3, true},
      {"class byte 0x86", 4, true},
      {"creation data cut short", 5, true},
      {"bytes beyond the file", 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The log must start empty for each case, since the last check takes its front entry as the
    // first window of this case.
    clear_log();
    const uint32_t mark = w16_scratch_mark();
    // The serial counter moves when a window is created and does not go back when it is destroyed.
    // It therefore tells a template refused before any window was made from one whose windows were
    // made and then undone, although both return 0.
    const uint32_t serial = w16_wm.serial_counter;
    EXPECT_EQ(create_dialog(c.id), 0);
    EXPECT_EQ(w16_scratch_mark(), mark);
    EXPECT_EQ(w16_wm.serial_counter != serial, c.made_window);
    EXPECT_EQ(top_levels().size(), 0u);
    // The first window that logged anything (the first control, or the dialog itself when no control
    // was made) went through destruction.
    EXPECT_EQ(user_doubles().log.empty() ? 0 : count_of(user_doubles().log.front().window, kWmDestroy),
              c.made_window ? 1 : 0);
  }
}

TEST_F(W16Dialog, AMenuInTheTemplateStopsTheProgram) {
  Win16DialogTemplate named = plain();
  named.menu = DialogText::of("MAIN");
  Win16DialogTemplate ordinal = plain();
  ordinal.menu = DialogText::ord(7);
  Win16DialogTemplate ordinal_zero = plain();
  // An ordinal of 0 is still an ordinal menu field, but it names no menu, so this dialog is
  // created while ordinal 7 and the name stop the program.
  ordinal_zero.menu = DialogText::ord(0);
  load({{NeWriterId::of(1), named}, {NeWriterId::of(2), ordinal}, {NeWriterId::of(3), ordinal_zero}});
  for (uint16_t id : {1, 2}) {
    const CapturedFault f = capture_fault([&] { create_dialog(id); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported) << id;
    EXPECT_EQ(f.message, kW16DialogMenuText) << id;
  }
  const uint16_t d = create_dialog(3);
  EXPECT_NE(d, 0);
}

TEST_F(W16Dialog, TheTemplateFontIsBoldAtTheRoundedPixelHeightAndReachesEveryControl) {
  log_controls();
  std::vector<std::pair<NeWriterId, Win16DialogTemplate>> templates;
  const uint16_t points[] = {8, 9, 10, 12};
  for (uint16_t p : points) {
    Win16DialogTemplate t = plain({button(1, 0), button(2, 0)});
    t.style |= kW16DsSetFont;
    t.points = p;
    t.face = DialogText::of("MS Sans Serif");
    // The point size doubles as the resource id, so the loop below can create each dialog with
    // points[i].
    templates.emplace_back(NeWriterId::of(p), t);
  }
  load(templates);
  // A point is 1/72 inch and the screen has 96 pixels to the inch: 8 points are 10.67 pixels and
  // round to 11, 9 give 12, 10 give 13.33 and round to 13, and 12 give 16. Cutting the fraction
  // off would fail at 8 points. The minus sign asks for character height in LOGFONT.
  const int16_t heights[] = {-11, -12, -13, -16};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(points[i]);
    clear_log();
    const uint16_t d = create_dialog(points[i]);
    ASSERT_NE(d, 0);
    const W16DialogRecord* r = w16_dialog_record(d);
    EXPECT_EQ(r->is_dialog, 1);
    EXPECT_EQ(r->owns_font, 1);
    const W16GdiObject* o = w16_gdi_object_of_type(r->font, kW16ObjFont);
    ASSERT_NE(o, nullptr);
    int16_t height;
    std::memcpy(&height, o->font.logfont, 2);
    EXPECT_EQ(height, heights[i]);
    // The logfont is kept as the raw 16-bit structure: the height is the word at offset 0, the
    // weight the little-endian word at offset 8, and the face name starts at offset 18.
    EXPECT_EQ(o->font.logfont[8] | o->font.logfont[9] << 8, 700);
    EXPECT_STREQ(reinterpret_cast<const char*>(o->font.logfont + 18), "MS Sans Serif");
    // The dialog and each control get WM_SETFONT with it.
    std::vector<uint16_t> got;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.msg == kWmSetFont && m.wparam == r->font) got.push_back(m.window);
    }
    // Comparing whole vectors also fixes the order and the number of messages: the dialog comes
    // first, then its controls in sibling order, each once.
    std::vector<uint16_t> want{d};
    for (uint16_t c : children(d)) want.push_back(c);
    EXPECT_EQ(got, want);
    // The font goes with the dialog.
    const uint16_t font = r->font;
    // The font handle had to be copied before this call, because destruction resets the dialog's
    // record.
    DestroyWindow(d);
    EXPECT_EQ(w16_gdi_object_of_type(font, kW16ObjFont), nullptr);
    EXPECT_EQ(w16_dialog_record(d)->is_dialog, 0);
  }
}

TEST_F(W16Dialog, FontsWineSansSerifServesAnEightPointTemplateFont) {
  HostFilesMemory files;
  const std::vector<uint8_t> sserife = read_host_file(kWineFonts / "sserife.fon");
  if (sserife.empty()) GTEST_SKIP() << "fonts-wine is not installed";
  files.put("SSERIFE.FON", sserife);
  // The system font and the fonts go back to none however the test ends.
  struct Restore {
    // The routines are saved when restore is constructed, before the system font is switched. As
    // restore is declared after files, it is destroyed first, so the fonts restart while the
    // memory files still exist. Both the skip and a failed assertion leave through it.
    HostFileRoutines saved = host_file_routines;
    ~Restore() {
      host_file_routines = saved;
      restart_w16_fonts();
    }
  } restore;
  if (!use_wine_system_font()) GTEST_SKIP() << "fonts-wine is not installed";
  ASSERT_EQ(AddFontResource(far_string("SSERIFE.FON")), 3);
  Win16DialogTemplate t = plain();
  t.style |= kW16DsSetFont;
  t.points = 8;
  t.face = DialogText::of("MS Sans Serif");
  load({{NeWriterId::of(1), t}});
  const uint16_t d = create_dialog(1);
  ASSERT_NE(d, 0);
  const W16GdiObject* o = w16_gdi_object_of_type(w16_dialog_record(d)->font, kW16ObjFont);
  ASSERT_NE(o, nullptr);
  // lfHeight -11 is the cell height of the 13-pixel face.
  EXPECT_STREQ(w16_font_face(o->font.font_index), "MS Sans Serif");
  EXPECT_EQ(w16_font_height(o->font.font_index), 13);
  DestroyWindow(d);
}

TEST_F(W16Dialog, DialogUnitsAreTwoPixelsAndTheFrameAndParentMoveTheWindow) {
  // The one-pixel border puts the parent's client origin at (101, 51). A dialog at (10, 20) units,
  // which is (20, 40) pixels, then lands at (121, 91) when it is placed relative to the parent.
  const uint16_t parent = create("#32770", "", kWsPopup | kWsBorder | kWsVisible, 100, 50, 400, 300);
  Win16DialogTemplate absolute = plain();
  absolute.style |= kW16DsAbsAlign;
  Win16DialogTemplate child = plain();
  child.style = kWsChild;
  Win16DialogTemplate framed = plain();
  framed.style |= kWsCaption | kW16DsModalFrame;
  load({{NeWriterId::of(1), plain()},
        {NeWriterId::of(2), absolute},
        {NeWriterId::of(3), child},
        {NeWriterId::of(4), framed}});
  // In the framed case the template's rectangle {20, 40, 220, 140} stays the client area and the
  // window grows around it: 4 pixels at the left, right and bottom, and 23 at the top, which is
  // the same 4 plus 19 for the caption.
  struct Case {
    const char* what;
    uint16_t id;
    uint16_t parent;
    W16Rect want;
  } cases[] = {
      {"no parent", 1, 0, {20, 40, 220, 140}},
      {"moved by the parent's client origin", 1, parent, {121, 91, 321, 191}},
      {"DS_ABSALIGN stays on the screen", 2, parent, {20, 40, 220, 140}},
      {"a child dialog from the parent's client area", 3, parent, {121, 91, 321, 191}},
      {"caption and modal frame around the client area", 4, 0, {16, 17, 224, 144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t d = create_dialog(c.id, c.parent);
    ASSERT_NE(d, 0);
    EXPECT_TRUE(same_rect(w16_window_record(d)->window_rect, c.want));
    DestroyWindow(d);
  }
  const uint16_t framed_dialog = create_dialog(4);
  const W16Window* w = w16_window_record(framed_dialog);
  EXPECT_EQ(w->ex_style, kWsExDlgModalFrame);
  EXPECT_EQ(w->client_rect.right - w->client_rect.left, 200);
  EXPECT_EQ(w->client_rect.bottom - w->client_rect.top, 100);
}

TEST_F(W16Dialog, TheClassAndTheControlsComeFromTheTemplateInItsOrder) {
  log_controls();
  // The class has to be registered before the dialogs are created, because both a template and one
  // of its controls refer to it by name.
  ASSERT_NE(register_class({.name = "QORDIALOG", .window_extra = 30}), 0);
  Win16DialogTemplate game = plain();
  game.class_name = DialogText::of("QORDIALOG");
  Win16DialogTemplate ordinal = plain();
  // A class given as an ordinal is not looked up; the dialog falls back to the standard class, as
  // the check on resource 3 shows.
  ordinal.class_name = DialogText::ord(5);
  DialogItem named;
  named.x = 5;
  named.y = 6;
  named.cx = 20;
  named.cy = 10;
  named.id = 300;
  named.style = kWsVisible;
  named.class_name = "QORDIALOG";
  named.text = DialogText::of("Named");
  // The creation data sits between this item and the next. If its length were not skipped
  // correctly, the static control after it would be read from the wrong place and lose its class
  // and id.
  named.data = {0xAB, 0xCD};
  DialogItem statik = button(301, 0, 1, 2);
  statik.class_byte = 0x82;
  statik.text = DialogText::ord(77);
  load({{NeWriterId::of(1), plain({named, statik})}, {NeWriterId::of(2), game}, {NeWriterId::of(3), ordinal}});

  const uint16_t d = create_dialog(1);
  ASSERT_NE(d, 0);
  EXPECT_EQ(class_of(d), "#32770");
  EXPECT_EQ(class_of(create_dialog(2)), "QORDIALOG");
  EXPECT_EQ(class_of(create_dialog(3)), "#32770");

  const std::vector<uint16_t> kids = children(d);
  ASSERT_EQ(kids.size(), 2u);
  const W16Window* first = w16_window_record(kids[0]);
  EXPECT_EQ(class_of(kids[0]), "QORDIALOG");
  EXPECT_EQ(first->id, 300);
  // The template item has only WS_VISIBLE; WS_CHILD is added when the control is created.
  EXPECT_EQ(first->style, kWsVisible | kWsChild);
  EXPECT_STREQ(first->text, "Named");
  const W16Window* dw = w16_window_record(d);
  EXPECT_TRUE(same_rect(first->window_rect,
                        W16Rect{static_cast<int16_t>(dw->client_rect.left + 10),
                                static_cast<int16_t>(dw->client_rect.top + 12),
                                static_cast<int16_t>(dw->client_rect.left + 50),
                                static_cast<int16_t>(dw->client_rect.top + 32)}));
  EXPECT_EQ(class_of(kids[1]), "STATIC");
  EXPECT_EQ(w16_window_record(kids[1])->id, 301);
}

TEST_F(W16Dialog, TheFirstDefaultPushButtonGivesTheDefaultId) {
  log_controls();
  DialogItem edit = button(5, kBsDefPushButton);
  edit.class_byte = 0x81;  // an edit with the same low style bits is no button
  // Item 5 is passed over for its class, 7 for its style, 8 is taken, and 9 comes too late to
  // replace it.
  load({{NeWriterId::of(1), plain({edit, button(7, 0), button(8, kBsDefPushButton), button(9, kBsDefPushButton)})}});
  const uint16_t d = create_dialog(1);
  ASSERT_NE(d, 0);
  EXPECT_EQ(w16_dialog_record(d)->default_id, 8);
  // The high word 0x534B is DC_HASDEFID, which tells the caller that the low word holds a valid
  // id, here 8.
  EXPECT_EQ(DefDlgProc(d, kW16DmGetDefId, 0, 0), 0x534B0008u);
}

TEST_F(W16Dialog, InitDialogAnswerDecidesTheFirstFocus) {
  log_controls();
  // Button 1 has no tab stop, so the first tab stop is the child at index 1. That keeps it apart
  // from a rule that would simply take the first child.
  Win16DialogTemplate visible = plain({button(1, 0), button(2, kW16WsTabStop), button(3, kW16WsTabStop)});
  visible.style |= kWsVisible;
  Win16DialogTemplate hidden = visible;
  hidden.style &= ~kWsVisible;
  load({{NeWriterId::of(1), visible}, {NeWriterId::of(2), hidden}});

  struct Case {
    const char* what;
    uint16_t id;
    uint32_t answer;
    // The value -2 stands for a focus that creation leaves where it was.
    int32_t focus_child;   // index of the child with the focus, -1 for the dialog
    int32_t saved_child;   // index of the saved focus, -1 for none
  } cases[] = {
      {"answer 1, shown by the template: the first tab stop", 1, 1, 1, 1},
      {"answer 0, never shown: nothing saved", 2, 0, -2, -1},
      {"answer 1, never shown: saved, given when shown", 2, 1, -2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The answer is given for WM_INITDIALOG alone; nullopt leaves the other messages to their
    // usual handling. The hook must be in place before create_dialog, which sends the message
    // before it returns.
    user_doubles().any = [&](const LoggedMessage& m) -> std::optional<uint32_t> {
      if (m.msg == kW16WmInitDialog) return c.answer;
      return std::nullopt;
    };
    clear_log();
    const uint16_t before = w16_wm.focus;
    const uint16_t d = create_dialog(c.id);
    ASSERT_NE(d, 0);
    const std::vector<uint16_t> kids = children(d);
    // WM_INITDIALOG names the first tab stop.
    bool seen = false;
    // The children's handles are known only after creation, so the focus candidate in wparam is
    // checked from the log and not while the message is being answered.
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.window == d && m.msg == kW16WmInitDialog) {
        EXPECT_EQ(m.wparam, kids[1]);
        seen = true;
      }
    }
    EXPECT_TRUE(seen);
    const uint16_t want_focus = c.focus_child == -2 ? before : c.focus_child < 0 ? d : kids[c.focus_child];
    EXPECT_EQ(w16_wm.focus, want_focus);
    EXPECT_EQ(w16_dialog_record(d)->saved_focus, c.saved_child < 0 ? 0 : kids[c.saved_child]);
    if (c.focus_child == -2 && c.saved_child >= 0) {
      // Shown later, the dialog gives the saved control the focus.
      ShowWindow(d, kSwShowNormal);
      EXPECT_EQ(w16_wm.focus, kids[c.saved_child]);
    }
    DestroyWindow(d);
  }
}

TEST_F(W16Dialog, CreationIsLoggedTracedAndReported) {
  log_controls();
  std::vector<DialogItem> seven;
  for (uint16_t i = 0; i < 7; ++i) seven.push_back(button(static_cast<uint16_t>(10 + i), 0));
  Win16DialogTemplate named = plain();
  named.class_name = DialogText::of("#32770");
  load({{NeWriterId::of(130), plain(seven)}, {NeWriterId::of("SETUP"), named}});
  // The hook is a plain function pointer, so its lambda cannot capture and writes to a static
  // vector. A static outlives the test, hence the clear.
  static std::vector<std::string> traces;
  traces.clear();
  w16_host_hooks.nw_trace = [](const char* name, uint32_t a, uint32_t b, const char* text) {
    traces.push_back(std::string(name) + " " + std::to_string(a) + " " + std::to_string(b) + " " + text);
  };
  const uint16_t parent = create("#32770", "", kWsPopup, 0, 0, 10, 10);
  const FarPtr setup = far_string("setup");
  const uint16_t a = create_dialog(130, parent);
  // A dialog created by name reports id 0 in the log line and in the trace. The trace text is
  // SETUP, the resource's own spelling, although the caller passed it in lower case.
  const uint16_t b = CreateDialog(0x1422, setup, 0, kDialogProc);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_EQ(host_lines("w16: CreateDialog"),
            (std::vector<std::string>{"w16: CreateDialog 130 #32770 07\n", "w16: CreateDialog 0 #32770 00\n"}));
  EXPECT_EQ(traces, (std::vector<std::string>{"dialog 130 " + std::to_string(a) + " ",
                                             "dialog 0 " + std::to_string(b) + " SETUP"}));
  const std::vector<RecordedWindowEvent> made = events(2);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].window, a);
  EXPECT_EQ(made[0].a, kWsPopup);
  EXPECT_EQ(made[0].c, parent);
  EXPECT_EQ(made[1].window, b);
}

TEST_F(W16Dialog, TheGameAdjustmentShrinksOnlyTheSettingsDialog) {
  ASSERT_NE(register_class({.name = "QORDIALOG", .window_extra = 30}), 0);
  auto settings = [](const char* class_name, int16_t cx) {
    Win16DialogTemplate t;
    t.style = kWsPopup;
    t.cx = cx;
    t.cy = 120;
    t.class_name = DialogText::of(class_name);
    return t;
  };
  // At two pixels a unit, 305 x 120 units make 610 x 240 pixels and 304 units make 608. The
  // adjustment takes 4 pixels from the width and 2 from the height. The last three cases each
  // change one condition of the first, so each condition is shown to be needed.
  load({{NeWriterId::of(129), settings("QORDIALOG", 305)},
        {NeWriterId::of(128), settings("QORDIALOG", 305)},
        {NeWriterId::of(127), settings("QORDIALOG", 304)}});
  struct Case {
    const char* what;
    uint8_t adjust;
    uint16_t id;
    int16_t width, height;
  } cases[] = {
      {"adjusted", 1, 129, 606, 238},
      {"switch off", 0, 129, 610, 240},
      {"another id", 1, 128, 610, 240},
      {"another size", 1, 127, 608, 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w16_game_adjust = c.adjust;
    const uint16_t d = create_dialog(c.id);
    ASSERT_NE(d, 0);
    const W16Rect r = w16_window_record(d)->window_rect;
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
    DestroyWindow(d);
  }
}

TEST_F(W16Dialog, UnsupportedStandardControlsStopNamingTheirClass) {
  // The earlier tests with controls in their templates call log_controls first; this one does not.
  // The same low style bits mean different things per class, so each item pairs its bits with its
  // own class byte.
  DialogItem check = button(1, 0x0002);  // BS_CHECKBOX
  DialogItem multiline = button(2, 0x0004);  // ES_MULTILINE
  multiline.class_byte = 0x81;
  DialogItem bar = button(3, 0);
  bar.class_byte = 0x84;
  load({{NeWriterId::of(1), plain({check})}, {NeWriterId::of(2), plain({multiline})}, {NeWriterId::of(3), plain({bar})}});
  const char* names[] = {"BUTTON", "EDIT", "SCROLLBAR"};
  for (uint16_t id = 1; id <= 3; ++id) {
    const CapturedFault f = capture_fault([&] { create_dialog(id); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported) << id;
    EXPECT_NE(f.message.find(names[id - 1]), std::string::npos) << f.message;
  }
}

// The low word is the width 8 and the high word the height 16. A horizontal unit is a quarter of
// the width and a vertical one an eighth of the height, so both come to two pixels.
TEST_F(W16Dialog, GetDialogBaseUnitsIsEightBySixteen) { EXPECT_EQ(GetDialogBaseUnits(), 0x00100008u); }

}  // namespace
