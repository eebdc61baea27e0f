// The standard controls over the real window manager: which classes and styles exist, the push
// button's press, release, space and style rules with the notifications its parent sees, owner
// drawing, the classic and skin painters against golden pictures, and the static control's line
// breaking as the DrawText calls show it.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "machine/vm_fault.h"
#include "w16/gdi/w16_font.h"
#include "w16/user/w16_button.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_observer_queries.h"
#include "w16/user/w16_static.h"
#include "w16_frame_fixture.h"

namespace {

// Drives button and static controls inside a real popup window, by messages or by calling their
// painters, and checks what comes back: the parent's message log, the presenter's recorded events
// and draws, and the colours and tags on the screen. W16ControlTest makes the parent first, and
// its button() helper creates a child and then wipes screen, log and events, so a test sees only
// what happens after creation. W16StaticTest builds on it and swaps the draw hook for one that
// stores DrawText calls in captured_draws(), which outlives a test and so is cleared before use.
constexpr uint16_t kButtonId = 42;

// What a paint test shows besides colours: the button elements by letter.
char control_tag_letter(uint32_t tag) {
  // Chrome tags carry the element number in six bits from bit 23 up, so an element of 39 gives
  // 'd'. An element outside 37 to 40 shows as '?', which makes it stand out in a picture instead
  // of passing as a known one. Tags of another kind go to the fixture's tag_letter.
  if (w16_tag_kind(tag) == kW16TagKindChrome) {
    switch (tag >> 23 & 0x3F) {
      case 37: return 'p';
      case 38: return 'P';
      case 39: return 'd';
      case 40: return 'D';
      default: return '?';
    }
  }
  return tag_letter(tag);
}

// DrawText calls as they happen: the rectangle's top, the text, the format.
struct TextDraw {
  int16_t top;
  std::string text;
  uint16_t format;
};
// The draw hook is a lambda without captures, so it cannot reach the fixture object; it finds the
// list through this function. The list lives as long as the process, so a user has to clear it
// before counting calls.
std::vector<TextDraw>& captured_draws() {
  static std::vector<TextDraw> draws;
  return draws;
}

class W16ControlTest : public W16FrameTest {
 protected:
  void SetUp() override {
    W16FrameTest::SetUp();
    captured_draws().clear();
    // The popup stands at 100,100 and button() puts its child at 10,10 inside it, so client and
    // screen coordinates differ and a painter that mixes them up misses the area the tests look
    // at.
    parent_ = make_window(kWsPopup, 100, 100, 300, 200);
    ASSERT_NE(parent_, nullptr);
  }

  // With the default size of 60 by 24 the client pixels run from 0,0 to 59,23; the mouse tests
  // depend on these edges. The caller gets the handle, and the window stays until it is destroyed.
  uint16_t button(uint32_t style, const std::string& text = "OK", int16_t width = 60, int16_t height = 24) {
    const uint16_t h = create("BUTTON", text, kWsChild | kWsVisible | style, 10, 10, width, height, parent_->handle,
                              kButtonId);
    EXPECT_NE(h, 0);
    // The child is created visible, so creation may already draw and send messages. Clearing comes
    // after it, so the marker colour, the log and the event list start clean for the test's own
    // steps.
    fill_screen(kMarker);
    clear_log();
    present_.window_events.clear();
    return h;
  }

  // Packs a client point as mouse messages carry it, x in the low word and y in the high word. The
  // masks keep a negative coordinate inside its own half: (-1, 5) becomes 0x0005FFFF, where an
  // unmasked -1 would overwrite y with ones.
  static uint32_t mouse(int32_t x, int32_t y) { return static_cast<uint32_t>(y & 0xFFFF) << 16 | (x & 0xFFFF); }

  // The parent's WM_COMMAND notifications as (id, code) pairs.
  std::vector<std::pair<uint16_t, uint16_t>> commands() const {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (const LoggedMessage& m : user_doubles().log) {
      if (m.window == parent_->handle && m.msg == kW16WmCommand) {
        // The notification code is the high word of lParam and the control's id is wParam. The low
        // word of lParam is left out of the comparison.
        out.emplace_back(m.wparam, static_cast<uint16_t>(m.lparam >> 16));
      }
    }
    return out;
  }
  // The pressed states reported by control event 13, in order.
  std::vector<uint32_t> pushed_reports() const {
    std::vector<uint32_t> out;
    for (const RecordedWindowEvent& e : present_.window_events) {
      if (e.kind == kW16ControlEventPushed) out.push_back(e.a);
    }
    return out;
  }

  // Colours and tags of a control's client area, repeated rows folded.
  static std::string control_picture(uint16_t control) {
    // The client rectangle is in screen coordinates, so it can be used directly to read pixels and
    // tags.
    const W16Rect r = w16_window_record(control)->client_rect;
    std::ostringstream out;
    const auto fold = [&](const std::vector<std::string>& rows) {
      // Run-length folding of equal neighbouring rows: A, A, B is written as "2 A" and "1 B". Only
      // adjacent rows merge, so the height and order of the rows can still be read from a golden
      // file. n starts at 1, so the loop always advances.
      for (size_t i = 0; i < rows.size();) {
        size_t n = 1;
        while (i + n < rows.size() && rows[i + n] == rows[i]) ++n;
        out << n << ' ' << rows[i] << '\n';
        i += n;
      }
    };
    std::vector<std::string> tags;
    for (int32_t y = r.top; y < r.bottom; ++y) {
      std::string row;
      for (int32_t x = r.left; x < r.right; ++x) row += control_tag_letter(tag(x, y));
      tags.push_back(row);
    }
    out << "pixels\n";
    fold(colour_rows(r));
    out << "tags\n";
    fold(tags);
    return out.str();
  }

  // Calls the painter directly on a window DC, without WM_PAINT or an update region. The ASSERT
  // leaves only this helper, so a failed GetDC is recorded but the calling test runs on.
  static void paint_now(uint16_t control) {
    const uint16_t dc = GetDC(control);
    ASSERT_NE(dc, 0);
    w16_button_paint(control, dc);
    ReleaseDC(control, dc);
  }

  W16Window* parent_ = nullptr;
};

// ---- which controls exist

TEST_F(W16ControlTest, OnlyPushButtonsPlainEditsStaticTextAndSimpleListBoxesAreSupported) {
  // The table shows that class names match without regard to case, and that a button is judged by
  // its type in the low bits: 0x50000001 is accepted just as 0x01 is, because the window style
  // bits above do not count.
  const struct {
    const char* name;
    uint32_t style;
    int32_t supported;
  } cases[] = {
      {"BUTTON", 0x00, 1},           {"button", 0x01, 1},        {"Button", 0x0B, 1},
      {"BUTTON", 0x02, 0},           {"BUTTON", 0x07, 0},        {"BUTTON", 0x50000001, 1},
      {"EDIT", kWsBorder, 1},        {"EDIT", 0x0004, 0},        {"EDIT", 0x0080, 0},
      {"STATIC", 0x02, 1},           {"STATIC", 0x03, 0},        {"STATIC", 0x0E, 0},
      {"LISTBOX", 0x0001 | 0x0002 | 0x0004 | 0x0040 | 0x0100 | 0x0200, 1},
      {"LISTBOX", 0x0008, 0},        {"LISTBOX", 0x0010, 0},     {"LISTBOX", 0x0800, 0},
      {"SCROLLBAR", 0, 0},           {"COMBOBOX", 0, 0},         {"GAMEWINDOW", 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(w16_standard_control_supported(c.name, c.style), c.supported) << c.name << " " << std::hex << c.style;
  }
}

TEST_F(W16ControlTest, CreatingAnUnsupportedControlStopsNamingItsClass) {
  const struct {
    const char* name;
    uint32_t style;
  } cases[] = {{"BUTTON", 0x02}, {"EDIT", 0x0004}, {"ScrollBar", 0}};
  for (const auto& c : cases) {
    // The creation runs inside capture_fault, which hands back the fault's kind and message, so
    // the loop can go on to the next class.
    const CapturedFault f =
        capture_fault([&] { create(c.name, "", kWsChild | c.style, 0, 0, 10, 10, parent_->handle); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported);
    // The registered spelling, not the caller's.
    std::string registered = c.name;
    // The cast to unsigned char is needed because toupper is undefined for negative char values.
    // "ScrollBar" becomes "SCROLLBAR", the name expected at the end of the message.
    for (char& ch : registered) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(f.message, "standard control not implemented yet (phase 4): " + registered);
  }
}

TEST_F(W16ControlTest, StateRecordsBelongToWindowSlotsAndDieWithTheirWindows) {
  EXPECT_EQ(w16_control_state(0x1FFE), nullptr);
  EXPECT_EQ(w16_control_state(0x3000), nullptr);
  EXPECT_NE(w16_control_state(0x2FFE), nullptr);
  EXPECT_EQ(w16_control_proc(0x3000, kW16WmGetDlgCode, 0, 0), 0u);

  // A destroyed button leaves nothing for the next window in its slot.
  const uint16_t b = button(kW16BsPushButton);
  // A press sets tracking, the pushed state and the focus together, so all three fields have
  // something to lose when the window is destroyed.
  SendMessage(b, kWmLButtonDown, 0, mouse(5, 5));
  ASSERT_EQ(w16_control_state(b)->tracking, 1);
  DestroyWindow(b);
  // The record belongs to the slot and not to the window, so the lookup still returns a pointer
  // after DestroyWindow and the fields can be read; they must be zero again.
  EXPECT_EQ(w16_control_state(b)->tracking, 0);
  EXPECT_EQ(w16_control_state(b)->pushed, 0);
  EXPECT_EQ(w16_control_state(b)->focus, 0);
  // The window manager's reset clears every record.
  w16_control_state(0x2FFE)->pushed = 1;
  // Registering the standard classes is what clears the records here. The pushed flag set just
  // before was written straight into a slot's record, so no window's destruction can have cleared
  // it.
  w16_register_standard_classes();
  EXPECT_EQ(w16_control_state(0x2FFE)->pushed, 0);
}

// ---- the push button's behaviour

TEST_F(W16ControlTest, PressOutInReleaseClicksOnceAndReportsEveryCrossing) {
  const uint16_t b = button(kW16BsPushButton);
  SendMessage(b, kWmLButtonDown, 0, mouse(5, 5));
  EXPECT_EQ(w16_wm.capture, b);
  EXPECT_EQ(w16_wm.focus, b);
  SendMessage(b, kWmMouseMove, 0, mouse(60, 5));   // just past the right edge
  SendMessage(b, kWmMouseMove, 0, mouse(59, 23));  // the last pixel inside
  SendMessage(b, kWmMouseMove, 0, mouse(30, 10));  // still inside: no report
  SendMessage(b, kWmLButtonUp, 0, mouse(30, 10));
  // One report per change: 1 for the press, 0 at x = 60, 1 on coming back to 59,23 and 0 on
  // release. The move to 30,10 changes nothing and so adds no entry.
  EXPECT_EQ(pushed_reports(), (std::vector<uint32_t>{1, 0, 1, 0}));
  // A single pair with code 0 means one click, however often the pointer crossed the edge while
  // the button was held.
  EXPECT_EQ(commands(), (std::vector<std::pair<uint16_t, uint16_t>>{{kButtonId, 0}}));
  EXPECT_EQ(w16_wm.capture, 0);

  W16ButtonInfo info;
  ASSERT_EQ(w16_button_info(b, &info), 1);
  EXPECT_EQ(info.pushed, 0);
  EXPECT_EQ(info.tracking, 0);
  // The release ends tracking and capture, but the focus gained by the press stays with the
  // button.
  EXPECT_EQ(info.focus, 1);
}

TEST_F(W16ControlTest, ReleasingOutsideSendsNothing) {
  const uint16_t b = button(kW16BsPushButton);
  SendMessage(b, kWmLButtonDown, 0, mouse(5, 5));
  SendMessage(b, kWmMouseMove, 0, mouse(-1, 5));
  SendMessage(b, kWmLButtonUp, 0, mouse(-1, 5));
  EXPECT_TRUE(commands().empty());
  // The move to x = -1 already raised the button, so the release outside adds no third report. The
  // capture must still be given up, or later mouse input would keep going to this button.
  EXPECT_EQ(pushed_reports(), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(w16_wm.capture, 0);
}

TEST_F(W16ControlTest, SpaceClicksOnlyWhenNothingElseHoldsTheButton) {
  const uint16_t b = button(kW16BsPushButton);
  // Space is a focus matter: the last part of this test relies on the button having the focus, so
  // that moving it away raises a held button.
  SetFocus(b);
  // Down and up: one click.
  SendMessage(b, kWmKeyDown, 0x20, 0);
  SendMessage(b, kWmKeyUp, 0x20, 0);
  EXPECT_EQ(commands().size(), 1u);
  EXPECT_EQ(pushed_reports(), (std::vector<uint32_t>{1, 0}));

  // Space while the mouse holds the button changes nothing, and its release clicks nothing.
  clear_log();
  SendMessage(b, kWmLButtonDown, 0, mouse(5, 5));
  SendMessage(b, kWmKeyDown, 0x20, 0);
  SendMessage(b, kWmKeyUp, 0x20, 0);
  EXPECT_TRUE(commands().empty());
  // Ends the mouse hold outside the client area, so no click is sent and the button is up again
  // before the next part starts.
  SendMessage(b, kWmMouseMove, 0, mouse(-5, 5));
  SendMessage(b, kWmLButtonUp, 0, mouse(-5, 5));

  // Space released after the focus moved away: the focus loss cleared it.
  clear_log();
  present_.window_events.clear();
  SendMessage(b, kWmKeyDown, 0x20, 0);
  SetFocus(parent_->handle);
  SendMessage(b, kWmKeyUp, 0x20, 0);
  EXPECT_TRUE(commands().empty());
  // The 0 comes from the focus loss and not from the key release, which finds the button already
  // up and neither reports nor clicks.
  EXPECT_EQ(pushed_reports(), (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(SendMessage(b, kW16BmGetState, 0, 0), 0u);
}

TEST_F(W16ControlTest, StateMessagesAndStyleChange) {
  const uint16_t b = button(kW16BsPushButton);
  // A push button has no check.
  EXPECT_EQ(SendMessage(b, kW16BmSetCheck, 1, 0), 0u);
  EXPECT_EQ(SendMessage(b, kW16BmGetCheck, 0, 0), 0u);
  SetFocus(b);
  SendMessage(b, kW16BmSetState, 1, 0);
  // The state is a sum of bits: 4 for pushed and 8 for focus. With both set it is 12, and with the
  // push taken away it is 8.
  EXPECT_EQ(SendMessage(b, kW16BmGetState, 0, 0), 12u);
  SendMessage(b, kW16BmSetState, 0, 0);
  EXPECT_EQ(SendMessage(b, kW16BmGetState, 0, 0), 8u);
  EXPECT_TRUE(commands().empty());  // setting the state never clicks

  // 0x2000 marks a button; 0x20 is added for an ordinary push button and 0x10 for the default one.
  // The style change below must therefore turn 0x2020 into 0x2010.
  EXPECT_EQ(SendMessage(b, kW16WmGetDlgCode, 0, 0), 0x2020u);
  fill_screen(kMarker);
  SendMessage(b, kW16BmSetStyle, kW16BsDefPushButton, 1);
  EXPECT_EQ(SendMessage(b, kW16WmGetDlgCode, 0, 0), 0x2010u);
  // The mask keeps the high word and the button type, so this shows that BM_SETSTYLE replaces the
  // type without losing the child and visible bits.
  EXPECT_EQ(w16_window_record(b)->style & 0xFFFF000F, kWsChild | kWsVisible | kW16BsDefPushButton);
  // Repainted with the double frame.
  const W16Rect& c = w16_window_record(b)->client_rect;
  EXPECT_EQ(pixel(c.left + 1, c.top + 1), kIndexBlack);
  EXPECT_EQ(element_at(c.left + 1, c.top + 1), 39u);
  EXPECT_EQ(element_at(c.left, c.top), 39u);  // corners keep the element, not a colour

  // Without lParam nothing is painted.
  fill_screen(kMarker);
  SendMessage(b, kW16BmSetStyle, kW16BsPushButton, 0);
  // The marker colour is still there, so the style changed without any drawing at this pixel. The
  // reference c stays usable because the window still lives.
  EXPECT_EQ(pixel(c.left + 1, c.top + 1), kMarker);
}

TEST_F(W16ControlTest, OwnerDrawnButtonsAskTheirParent) {
  struct Seen {
    uint16_t type, id, item, action, state, window, dc;
    W16Rect rect;
  };
  // Being static, the list can be used by the lambda without a capture. It also survives a
  // repeated run of the test in one process, which is why it is cleared first.
  static std::vector<Seen> seen;
  seen.clear();
  script(parent_->handle, [](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kW16WmDrawItem) return std::nullopt;
    Seen s{};
    uint16_t* fields[] = {&s.type, &s.id, &s.item, &s.action, &s.state, &s.window, &s.dc};
    // The structure starts with seven 16-bit words at offsets 0 to 12. The rectangle follows at 14
    // and takes eight bytes, which puts the 32-bit item data at 22. The order of the pointers in
    // fields must match the order of these words.
    for (int32_t i = 0; i < 7; ++i) *fields[i] = static_cast<uint16_t>(vm_read16(vm_far_add(m.lparam, 2 * i)));
    w16_read_far_rect(vm_far_add(m.lparam, 14), &s.rect);
    EXPECT_EQ(vm_read32(vm_far_add(m.lparam, 22)), 0u);
    seen.push_back(s);
    return 1u;
  });
  const uint16_t b = button(kW16BsOwnerDraw, "", 40, 20);
  // Each of these three steps causes one draw request, and the state bits pile up: 0x04 for
  // disabled, then 0x01 for selected gives 0x05, then 0x10 for focus gives 0x15. Another order
  // would give other states for the same actions.
  EnableWindow(b, 0);
  SendMessage(b, kW16BmSetState, 1, 0);
  SendMessage(b, kWmSetFocus, 0, 0);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].action, kW16OdaDrawEntire);  // WM_ENABLE
  EXPECT_EQ(seen[0].state, 0x04);
  EXPECT_EQ(seen[1].action, kW16OdaSelect);
  EXPECT_EQ(seen[1].state, 0x05);
  EXPECT_EQ(seen[2].action, kW16OdaFocus);
  EXPECT_EQ(seen[2].state, 0x15);
  for (const Seen& s : seen) {
    EXPECT_EQ(s.type, 4);
    EXPECT_EQ(s.id, kButtonId);
    EXPECT_EQ(s.window, b);
    EXPECT_NE(s.dc, 0);
    // The item rectangle is in client coordinates, so it starts at 0,0 although the button stands
    // at 10,10 in its parent.
    EXPECT_TRUE(same_rect(s.rect, W16Rect{0, 0, 40, 20}));
  }
  // Each draw item is preceded by the colours asked with the button type.
  int32_t colours = 0;
  for (const LoggedMessage& m : user_doubles().log) {
    if (m.msg == kWmCtlColor) {
      // The high word of lParam is the control type and the low word the control's handle. The log
      // was cleared when the button was made, so three requests match the three draws.
      EXPECT_EQ(m.lparam, static_cast<uint32_t>(kW16CtlColorButton) << 16 | b);
      ++colours;
    }
  }
  EXPECT_EQ(colours, 3);
}

TEST_F(W16ControlTest, AControlDestroyedWhileAskingForColoursPaintsNothing) {
  const uint16_t b = button(kW16BsPushButton);
  script(parent_->handle, [b](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kWmCtlColor) return std::nullopt;
    // The parent destroys the button in the middle of its own painter. After the colour request
    // the painter has to look the window up again, since the record it held before is gone.
    DestroyWindow(b);
    return 0u;
  });
  // The counter is reset just before the paint, so a draw delivered by this paint alone would make
  // the last check fail.
  present_.delivered[kCoreEventDraw] = 0;
  paint_now(b);
  EXPECT_EQ(w16_window_record(b), nullptr);
  EXPECT_EQ(present_.delivered[kCoreEventDraw], 0u);
}

TEST_F(W16ControlTest, ButtonInfoNamesOnlyLivingButtons) {
  const uint16_t b = button(kW16BsDefPushButton);
  W16ButtonInfo info;
  ASSERT_EQ(w16_button_info(b, &info), 1);
  EXPECT_EQ(info.style, kWsChild | kWsVisible | kW16BsDefPushButton);
  const uint16_t text = create("STATIC", "x", kWsChild, 0, 0, 10, 10, parent_->handle);
  // A value that the query must overwrite: on failure it returns 0 and also zeroes the output, so
  // a caller never reads stale data. The static control is alive and still refused, because it is
  // not a button.
  info.style = 7;
  EXPECT_EQ(w16_button_info(text, &info), 0);
  EXPECT_EQ(info.style, 0u);
  DestroyWindow(b);
  EXPECT_EQ(w16_button_info(b, &info), 0);
}

// ---- painting

TEST_F(W16ControlTest, ClassicButtonsMatchTheirGoldens) {
  SKIP_WITHOUT_SYSTEM_FONT();
  const struct {
    const char* golden;
    uint32_t style;
    int16_t width;
    int16_t height;
    bool focus;
    bool pushed;
  } cases[] = {
      {"button_push.txt", kW16BsPushButton, 40, 20, true, false},
      {"button_push_pressed.txt", kW16BsPushButton, 40, 20, false, true},
      {"button_default.txt", kW16BsDefPushButton, 40, 20, false, false},
      {"button_default_4px.txt", kW16BsDefPushButton, 4, 12, false, false},
  };
  for (const auto& c : cases) {
    const uint16_t b = button(c.style, "Go", c.width, c.height);
    // Focus and pushed are written straight into the record, so no message handling or extra
    // repaint takes part and the picture depends on the painter alone.
    if (c.focus) w16_control_state(b)->focus = 1;
    if (c.pushed) w16_control_state(b)->pushed = 1;
    paint_now(b);
    // The screen was filled with the marker before painting, so the golden also shows which pixels
    // the painter leaves alone. The 4 pixel wide case leaves hardly any room between the left and
    // right frame.
    expect_golden(c.golden, control_picture(b));
    DestroyWindow(b);
  }
}

TEST_F(W16ControlTest, SkinButtonsMatchTheirGoldens) {
  // The skin is chosen before any button is made, so creation and painting both run under it. The
  // sizes include widths of 16 and 7, where the fixed parts of a frame have little room.
  set_skin(1);
  const struct {
    const char* golden;
    uint32_t style;
    int16_t width;
    int16_t height;
  } cases[] = {
      {"button_skin_default.txt", kW16BsDefPushButton, 24, 20},
      {"button_skin_16x16.txt", kW16BsDefPushButton, 16, 16},
      {"button_skin_7x20.txt", kW16BsPushButton, 7, 20},
  };
  for (const auto& c : cases) {
    const uint16_t b = button(c.style, "Go", c.width, c.height);
    paint_now(b);
    expect_golden(c.golden, control_picture(b));
    DestroyWindow(b);
  }
}

TEST_F(W16ControlTest, APaintReportsKindTenForTheWholeClientArea) {
  const uint16_t b = button(kW16BsPushButton, "", 30, 12);
  paint_now(b);
  const DrawRecord& r = present_.last_draw;
  EXPECT_EQ(r.kind, kDrawControl);
  // The reported area is in client coordinates and covers all 30 by 12 pixels. The text is empty,
  // so the control's own record is checked as the last one delivered.
  EXPECT_TRUE(same_rect(r.drawn, W16Rect{0, 0, 30, 12}));
  EXPECT_EQ(r.on_screen, 1);
}

TEST_F(W16ControlTest, DisabledTextIsDarkGrey) {
  SKIP_WITHOUT_SYSTEM_FONT();
  const uint16_t b = button(kW16BsPushButton, "W", 40, 24);
  // Disabling may repaint the button, so it comes before the fill; the counts then belong to the
  // explicit paint alone.
  EnableWindow(b, 0);
  fill_screen(kMarker);
  paint_now(b);
  const W16Rect& c = w16_window_record(b)->client_rect;
  int32_t dark = 0;
  int32_t black = 0;
  // The margin of 3 pixels keeps the border out of both counts. For this 40 by 24 button, 34 by 18
  // pixels are scanned, where dark pixels come from the text.
  for (int32_t y = c.top + 3; y < c.bottom - 3; ++y) {
    for (int32_t x = c.left + 3; x < c.right - 3; ++x) {
      dark += pixel(x, y) == kIndexDarkGrey;
      black += pixel(x, y) == kIndexBlack;
    }
  }
  EXPECT_GT(dark, 0);
  EXPECT_EQ(black, 0);
}

// ---- static text

class W16StaticTest : public W16ControlTest {
 protected:
  void SetUp() override {
    W16ControlTest::SetUp();
    // Without a system font, font_ and line_height_ stay 0 and the hook is not replaced; the tests
    // then skip themselves before using them.
    if (!has_system_font_) return;
    font_ = w16_system_font();
    line_height_ = w16_font_height(font_);
    present_routines.emit_draw = [](const DrawRecord* r) {
      if (r->kind != kDrawText) return;
      std::string text(r->count, '\0');
      // The text is read from the program's memory by its count, at the moment of the draw, and
      // the copy does not depend on a terminating zero. args[1] is the top of the draw rectangle.
      vm_read_bytes(r->string, text.data(), r->count);
      captured_draws().push_back(TextDraw{r->args[1], text, r->format});
    };
  }

  int32_t width_of(const char* text) const {
    // Measures with the prefix-aware function, so an '&' before a letter adds nothing. Expected
    // widths come from the font in use rather than from fixed numbers.
    return w16_prefix_text_width(font_, reinterpret_cast<const uint8_t*>(text), static_cast<int32_t>(std::strlen(text)));
  }

  // The DrawText calls of one paint as "top:text" strings.
  std::vector<std::string> lines_drawn(uint16_t control) {
    // Creating the control may already have painted its text, so the list is emptied before the
    // one paint that is to be counted.
    captured_draws().clear();
    const uint16_t dc = GetDC(control);
    w16_static_paint(control, dc);
    ReleaseDC(control, dc);
    std::vector<std::string> out;
    for (const TextDraw& d : captured_draws()) out.push_back(std::to_string(d.top) + ":" + d.text);
    return out;
  }

  uint16_t text_control(const std::string& text, int32_t width, uint32_t style = 0) {
    return create("STATIC", text, kWsChild | kWsVisible | style, 0, 0, static_cast<int16_t>(width),
                  static_cast<int16_t>(line_height_ * 4), parent_->handle);
  }

  int32_t font_ = 0;
  int32_t line_height_ = 0;
};

TEST_F(W16StaticTest, LinesBreakAtTheLastSpaceThatFits) {
  SKIP_WITHOUT_SYSTEM_FONT();
  // Expected lines are written as "top:text". With a line height of 16, the second line would be
  // "16:three", and the text after an empty line "32:b": the empty line makes no entry but moves
  // the next one down.
  const std::string h = std::to_string(line_height_);
  const struct {
    const char* text;
    int32_t width;
    std::vector<std::string> lines;
  } cases[] = {
      // Only the first two words fit.
      {"one two three", width_of("one two") + 2, {"0:one two", h + ":three"}},
      // CR LF ends a line; the empty line between still takes its height.
      {"a\r\nb", 50, {"0:a", h + ":b"}},
      {"a\r\n\r\nb", 50, {"0:a", std::to_string(2 * line_height_) + ":b"}},
      // A word wider than the control is not broken, and takes the rest of its line with it.
      {"Extraordinarily long", width_of("Extra"), {"0:Extraordinarily long"}},
      // "&" before a letter takes no room when measuring.
      {"&one two", width_of("one two"), {"0:&one two"}},
  };
  for (const auto& c : cases) {
    const uint16_t s = text_control(c.text, c.width);
    EXPECT_EQ(lines_drawn(s), c.lines) << c.text;
    DestroyWindow(s);
  }
}

TEST_F(W16StaticTest, LinesBelowTheControlAreNotDrawn) {
  SKIP_WITHOUT_SYSTEM_FONT();
  const uint16_t s = create("STATIC", "1\n2\n3", kWsChild | kWsVisible, 0, 0, 50,
                            static_cast<int16_t>(line_height_ * 2 - 1), parent_->handle);
  EXPECT_EQ(lines_drawn(s).size(), 2u);
}

TEST_F(W16StaticTest, AlignmentAndMessages) {
  SKIP_WITHOUT_SYSTEM_FONT();
  const uint16_t s = text_control("x", 80, 2);
  captured_draws().clear();
  // Setting the text repaints at once, without waiting for WM_PAINT, so exactly one draw is
  // recorded and its format can be read.
  SendMessage(s, kWmSetText, 0, far_string("right"));
  ASSERT_EQ(captured_draws().size(), 1u);
  EXPECT_EQ(captured_draws()[0].format, 2);  // DT_RIGHT
  captured_draws().clear();
  SendMessage(s, kWmSetFont, w16_stock_handle(kW16SystemFont), 0);
  EXPECT_TRUE(captured_draws().empty());  // lParam 0: no repaint
  SendMessage(s, kWmSetFont, w16_stock_handle(kW16SystemFont), 1);
  EXPECT_EQ(captured_draws().size(), 1u);
  EXPECT_EQ(SendMessage(s, kW16WmGetDlgCode, 0, 0), 0x100u);
  // Returning 1 tells the caller that the erasing is done, so no default erase follows.
  EXPECT_EQ(SendMessage(s, kWmEraseBkgnd, 0, 0), 1u);
  // Colours are asked with the static type.
  bool asked = false;
  for (const LoggedMessage& m : user_doubles().log) {
    // The high word is the static type and the low word this control's handle, so a request made
    // for another control does not count.
    asked = asked || (m.msg == kWmCtlColor && m.lparam == (static_cast<uint32_t>(kW16CtlColorStatic) << 16 | s));
  }
  EXPECT_TRUE(asked);
}

}  // namespace
