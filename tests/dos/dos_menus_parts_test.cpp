// The menu-bar and box module's entries over w16 windows: a message box's window cover from shown
// to released, the advisor box held on the shown instance and over the status window, the boxes
// that follow their window, the invalidate's steps, ops slots 10 to 20 and the module's queries,
// and the two statistics lines.
#include <gtest/gtest.h>

#include <climits>
#include <tuple>
#include <cstring>
#include <string>
#include <vector>

#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "dos/menus/dos_descriptions.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos/menus/dos_menu_stats.h"
#include "dos/core/dos_screen_stack.h"
#include "dos/draw/dos_palette.h"
#include "dos_input_fixture.h"
#include "game/game_globals.h"
#include "present/core_events.h"
#include "present/core_snapshot.h"
#include "present/pres_controller.h"
#include "w16/user/w16_window.h"

namespace {

// The value of the pair name in a statistics line; INT_MIN when the line has no such pair.
int32_t pe_value(const std::string& line, const std::string& name) {
  // The blanks on both sides make the whole name match: asking for a_sets does not stop at a
  // longer name that merely ends or begins with it. The value starts right after the second blank,
  // and stol ends at the next one.
  const std::string key = " " + name + " ";
  const size_t at = line.find(key);
  if (at == std::string::npos) return INT_MIN;
  return static_cast<int32_t>(std::stol(line.substr(at + key.size())));
}

int32_t pe_count(const std::string& line, const std::string& name) {
  int32_t n = 0;
  // The search goes on one character after each hit, so a name printed several times, such as
  // title_l for each bar title, is counted each time.
  for (size_t at = line.find(" " + name + " "); at != std::string::npos; at = line.find(" " + name + " ", at + 1)) ++n;
  return n;
}

// Feeds window events and box contents straight to the module's entries, with no message loop in
// between. The module is reset on both sides of a test, so counters start at 0 and no box or cover
// is left for the next one.
class DosPreskinEntries : public DosInputTest {
 protected:
  void SetUp() override {
    DosInputTest::SetUp();
    engine->frame.screen_drawn = 1;  // the host frame with the DOS overlays on top
    dos_preskin_reset(engine);
  }
  void TearDown() override {
    dos_preskin_reset(engine);
    // pres_ctl is global and outlives the fixture. Its kind was saved when the fixture was
    // constructed, before a test could call show_this_instance.
    pres_ctl.active_kind = saved_kind_;
    DosInputTest::TearDown();
  }
  void event(uint16_t kind, uint16_t window, uint64_t time = 0) {
    WindowEvent ev{};
    ev.kind = kind;
    ev.handle = window;
    ev.virtual_us = time;
    dos_preskin_message(engine, &ev);
  }
  // A menu dialog's box content of kind 1 (or 2, a message box's) with one line and an item.
  static DosMenuRecord content(uint16_t key, uint8_t kind = 1) {
    // The key is a window handle narrowed to the record's signed 16 bits. The lengths 11 and 5 are
    // the characters of the two texts without their terminator, and the item's leading blank
    // counts.
    DosMenuRecord r;
    dos_menu_record_init(&r, static_cast<int16_t>(key), kind, 40, 30);
    dos_menu_wrap_text(&r, "Rome grows.", 11, 0);
    const uint64_t rect = 0;
    dos_menu_add_item(&r, " Fine", 5, 0, 0, &rect, 0, 0);
    return r;
  }
  void build(uint16_t key, uint8_t kind, int16_t template_id, uint8_t mode) {
    const DosMenuRecord r = content(key, kind);
    dos_preskin_build_box(engine, &r, template_id, mode, 0, 0);
  }
  // A MenuZ call's description, bound to the window (0: left unbound).
  DosDialogDescription& described(const char* text, uint16_t window) {
    // Entering pushes a description, so the new one is the last in the array. The reference points
    // into the engine's own array and serves only while that description is still entered.
    dos_menu_dialog_enter(engine, 40, 30, text, std::strlen(text), -1);
    DosDialogDescription& d = engine->descriptions.descriptions[engine->descriptions.count - 1];
    d.window = window;
    d.bound = window != 0 ? 1 : 0;
    return d;
  }
  std::string line() { return dos_preskin_stats_line(engine); }
  std::string line2() { return dos_preskin_stats_line2(engine); }
  void show_this_instance() { pres_ctl.active_kind = kKindDos; }
  int32_t saved_kind_ = pres_ctl.active_kind;
};

TEST_F(DosPreskinEntries, AMessageBoxWindowIsCoveredItsHidingClosesTheCoverWhichGoesOnceNothingIsOverIt) {
  w16_register_msgbox_class();
  const uint16_t box = create("#MsgBox", "Note", kDosInPopup, 200, 150, 240, 120);
  ASSERT_NE(box, 0);
  const uint16_t longer = create("#MsgBoxes", "", kDosInPopup, 0, 0, 50, 50);
  const DosCoverState& covers = engine->covers;
  event(kWinEvShown, longer);
  EXPECT_EQ(covers.drawn, 0u) << "the whole class name must match";
  event(kWinEvShown, box);
  EXPECT_EQ(covers.drawn, 1u);
  uint16_t held[4] = {};
  ASSERT_EQ(dos_preskin_held_windows(engine, held, 4), 1);
  EXPECT_EQ(held[0], box);
  Rect r{};
  // The rectangle is the window's own in host pixels: 200 + 240 = 440 and 150 + 120 = 270. The
  // last argument is 0 for the open cover here, 1 for the closing one after the hide, and -1 when
  // either will do.
  ASSERT_EQ(dos_preskin_cover_rects(engine, &r, 1, 0), 1);
  EXPECT_EQ((std::vector<int32_t>{r.x0, r.y0, r.x1, r.y1}), (std::vector<int32_t>{200, 150, 440, 270}));

  // The window is really hidden before the event is given, so the later release is judged against
  // a window that no longer shows.
  ShowWindow(box, 0);
  event(kWinEvHidden, box);
  EXPECT_EQ(covers.closes, 1u);
  EXPECT_EQ(dos_preskin_held_windows(engine, held, 4), 0) << "a closing cover holds no window";
  EXPECT_EQ(dos_preskin_cover_rects(engine, &r, 1, 1), 1);

  // A window still to paint over part of its rectangle: the cover stays.
  const uint16_t over = create("STATIC", "", kDosInPopup, 420, 260, 40, 40);
  ASSERT_NE(over, 0);
  InvalidateRect(over, 0, 1);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(covers.kept, 1u);
  EXPECT_EQ(covers.released, 0u);
  EXPECT_EQ(dos_preskin_cover_rects(engine, &r, 1, -1), 1);
  // With the window gone nothing is left to paint over the cover, so the next invalidate lets it
  // go. The release comes from an invalidate, not from the hidden event.
  DestroyWindow(over);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(covers.released, 1u);
  EXPECT_EQ(dos_preskin_cover_rects(engine, &r, 1, -1), 0);
  const std::string s = line();
  EXPECT_EQ(pe_value(s, "cover_opens"), 1);
  EXPECT_EQ(pe_value(s, "cover_closes"), 1);
  EXPECT_EQ(pe_value(s, "cover_releases"), 1);
  EXPECT_EQ(pe_value(s, "cover_kept"), 1);
}

TEST_F(DosPreskinEntries, TheAdvisorBoxIsHeldOnTheShownInstanceOverTheStatusWindowUntilTheSecondExit) {
  const uint16_t status = create("STATIC", "", kDosInPopup, 8, 400, 200, 60);
  // The module finds the status window through the game's own variable, so its handle has to be in
  // game memory before the box is built.
  vm_write16(gg::g_statusWindowPort.base(), status);
  const uint16_t advisor = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  build(advisor, 1, 136, 2);
  DosBoxRecord* b = dos_preskin_box_of(engine, advisor);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->layer, 2) << "placed by its replay anchor over the status window";
  {
    DosBoxAnchor probe{};
    int16_t half = 0;
    ASSERT_EQ(dos_box_status_anchor(engine, &probe, &half), 1);
  }
  EXPECT_EQ(pe_value(line(), "a_sets"), 1);
  EXPECT_EQ(pe_value(line(), "abox_id"), advisor);
  EXPECT_EQ(pe_value(line(), "abox_win_l"), 100);
  EXPECT_EQ(pe_value(line2(), "abox_cw"), 640);

  // Armed means state 1 with the advisor's window named. The kind set by show_this_instance must
  // also be in place before the hidden event, since the hold is taken only on the shown instance.
  DosAdvisorHold& hold = engine->descriptions.advisor;
  hold.state = 1;
  hold.window = advisor;
  show_this_instance();
  event(kWinEvHidden, advisor);
  EXPECT_EQ(hold.state, 3) << "armed and hidden on the shown instance";
  // Holding moves the box from its window's key to the fixed advisor key. It is then free of the
  // hidden window, and its content changes from kind 1 to kind 3.
  EXPECT_EQ(dos_preskin_box_of(engine, advisor), nullptr);
  b = dos_preskin_box_of(engine, kDosAdvisorBoxKey);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->content.kind, 3);
  EXPECT_EQ(b->free_floating, 1);
  EXPECT_EQ(pe_value(line(), "adv_held"), 1);
  EXPECT_EQ(pe_value(line2(), "held_ax"), b->host_x);

  // The status window narrower: the held box is drawn again at its half width, above its corner.
  dos_preskin_invalidate(engine);
  const int32_t moves = pe_value(line2(), "st_moves");
  MoveWindow(status, 8, 380, 120, 60, 0);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(pe_value(line2(), "st_moves"), moves + 1);
  // The status window is now 120 wide, and half of that gives the content's 60, since a DOS pixel
  // is two host pixels wide. The left edge stays at 8 and the bottom is 380 + 60 = 440.
  EXPECT_EQ(b->content.min_width, 60);
  EXPECT_EQ(b->host_x, 8);
  EXPECT_EQ(b->host_y + pe_value(line2(), "held_h"), 440) << "its bottom on the status window's";
  EXPECT_EQ(pe_value(line2(), "st_t"), 380);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(pe_value(line2(), "st_moves"), moves + 1) << "nothing moved";

  // The hold outlives one text dialog exit and ends at the second, which removes the box, puts the
  // state back to 0 and counts adv_ended.
  dos_text_dialog_leave(engine);
  EXPECT_NE(dos_preskin_box_of(engine, kDosAdvisorBoxKey), nullptr) << "the first exit keeps it";
  dos_text_dialog_leave(engine);
  EXPECT_EQ(dos_preskin_box_of(engine, kDosAdvisorBoxKey), nullptr);
  EXPECT_EQ(hold.state, 0);
  EXPECT_EQ(pe_value(line(), "adv_ended"), 1);
}

TEST_F(DosPreskinEntries, BoxesFollowTheirWindowsAndGoWithTheirChoicesAndTheLeadersDialog) {
  const uint16_t w = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  // Kind 2 is enough to make a box follow its window, even with template 0. The plain box further
  // down has the same template but kind 1, and follows nothing.
  build(w, 2, 0, 0);
  DosBoxRecord* b = dos_preskin_box_of(engine, w);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->layer, 2);
  EXPECT_EQ(b->follows_replay_anchor, 1);
  const int32_t x = b->host_x, y = b->host_y;
  dos_preskin_invalidate(engine);
  EXPECT_EQ(pe_value(line2(), "st_moves"), 0) << "the window stayed";
  // The window goes 40 right and 40 up, and the box moves by the same host pixels. Its record is
  // kept, so b still points to it after the redraw.
  MoveWindow(w, 140, 60, 300, 200, 0);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(pe_value(line2(), "st_moves"), 1);
  EXPECT_EQ(b->host_x, x + 40);
  EXPECT_EQ(b->host_y, y - 40);

  // A box of another template stays on the DOS screen and follows nothing.
  const uint16_t plain = create("STATIC", "", kDosInPopup, 10, 10, 100, 100);
  build(plain, 1, 0, 0);
  ASSERT_NE(dos_preskin_box_of(engine, plain), nullptr);
  EXPECT_EQ(dos_preskin_box_of(engine, plain)->layer, 1);
  EXPECT_EQ(dos_preskin_box_of(engine, plain)->follows_replay_anchor, 0);

  // A MenuZ choice destroyed closes its dialog's following box and unbinds the dialog.
  const uint16_t dialog = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  const uint16_t choice = create("BUTTON", "Fine", kDosInChild, 10, 50, 80, 20, dialog, 500);
  const uint16_t help = create("BUTTON", "Help", kDosInChild, 10, 80, 80, 20, dialog, 102);
  DosDialogDescription& d = described("Rome", dialog);
  build(dialog, 1, 136, 0);
  ASSERT_NE(dos_preskin_box_of(engine, dialog), nullptr);
  // Only the events are given and the buttons still exist, so their control id and parent can be
  // looked up. Id 102 is passed over; 500 counts as a choice of the dialog.
  event(kWinEvDestroyed, help);
  EXPECT_NE(dos_preskin_box_of(engine, dialog), nullptr) << "control 102 is no choice";
  event(kWinEvDestroyed, choice);
  EXPECT_EQ(dos_preskin_box_of(engine, dialog), nullptr);
  EXPECT_EQ(d.window, 0);
  // The same under a box that follows nothing (another template): the box waits for its dialog.
  const uint16_t fixed = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  const uint16_t its_choice = create("BUTTON", "Fine", kDosInChild, 10, 50, 80, 20, fixed, 501);
  build(fixed, 1, 0, 0);
  // Template 0 with kind 1 follows nothing, so a destroyed choice leaves this box standing, unlike
  // the one of template 136 above.
  event(kWinEvDestroyed, its_choice);
  EXPECT_NE(dos_preskin_box_of(engine, fixed), nullptr);

  // The leader screen's dialog (template 142) goes at its MenuZ exit.
  const uint16_t leader = create("STATIC", "", kDosInPopup, 0, 0, 320, 200);
  DosDialogDescription& l = described("Hail", leader);
  // The template is set on the description itself, because the exit goes by it. The exit takes the
  // description entered last, which is this one and not the Rome one still entered below it.
  l.template_id = 142;
  build(leader, 1, 142, 0);
  ASSERT_NE(dos_preskin_box_of(engine, leader), nullptr);
  dos_menu_dialog_leave(engine);
  EXPECT_EQ(dos_preskin_box_of(engine, leader), nullptr);
}

TEST_F(DosPreskinEntries, AShownWindowEndsTheHoldAndAFocusMovesAMessageBoxsHighlight) {
  dos_preskin_hold_start(engine);
  const uint16_t w = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  // A shown event for an ordinary window ends the hold begun above. Being neither a message box
  // nor a listed dialog, the window needs no box of its own for this.
  event(kWinEvShown, w, 10);
  EXPECT_EQ(pe_value(line(), "holds_ended"), 1);
  EXPECT_EQ(pe_value(line(), "reopens"), 1);
  EXPECT_EQ(pe_value(line(), "reopen"), 0);

  const uint16_t yes = create("BUTTON", "Yes", kDosInChild, 10, 50, 80, 20, w, 6);
  const uint16_t no = create("BUTTON", "No", kDosInChild, 100, 50, 80, 20, w, 7);
  DosMenuRecord r = content(w, 2);
  const uint64_t rect = 0;
  dos_menu_add_item(&r, " No", 3, 0, 0, &rect, 1, 0);
  // The ids first hold the button handles themselves, so focus is matched by handle. Further down
  // they hold the control ids 6 and 7, and the same events must find the same rows.
  r.ids[0] = static_cast<int16_t>(yes);
  r.ids[1] = static_cast<int16_t>(no);
  dos_preskin_build_box(engine, &r, 0, 0, 0, 0);
  event(kWinEvFocus, no);
  EXPECT_EQ(dos_preskin_box_of(engine, w)->menu.selected, 1);
  event(kWinEvFocus, yes);
  EXPECT_EQ(dos_preskin_box_of(engine, w)->menu.selected, 0);
  // A message box's items as built from its content carry the buttons' ids.
  DosBoxRecord* b = dos_preskin_box_of(engine, w);
  b->content.ids[0] = 6;
  b->content.ids[1] = 7;
  // The highlight was put back on row 0 just before, so row 1 can only come from this event.
  event(kWinEvFocus, no);
  EXPECT_EQ(b->menu.selected, 1) << "button 7 of the box's window";
  const uint16_t elsewhere = create("STATIC", "", kDosInPopup, 10, 10, 100, 100);
  // This button has control id 6, which would pick row 0, but its parent is another window. The
  // highlight staying on row 1 shows that the parent is checked as well as the id.
  const uint16_t stray = create("BUTTON", "Yes", kDosInChild, 10, 50, 80, 20, elsewhere, 6);
  event(kWinEvFocus, stray);
  EXPECT_EQ(b->menu.selected, 1) << "a button 6 of another window";
}

TEST_F(DosPreskinEntries, QueriesAndSlotsTenToTwenty) {
  Rect rects[8] = {};
  uint8_t flags[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(dos_preskin_boxes(engine, rects, 8), 0) << "nothing shows";
  EXPECT_EQ(dos_preskin_boxes_flags(engine, rects, flags, 8), 0);
  EXPECT_EQ(dos_preskin_bar(engine), nullptr);
  uint32_t colour = 0;
  EXPECT_EQ(dos_preskin_bar_pixel(engine, 10, 10, &colour), 0);
  EXPECT_EQ(dos_preskin_box_count(engine), 0);
  EXPECT_EQ(dos_preskin_dropdowns(engine, rects, 8), 0) << "the core tracks no menu";

  // A drop-down on the host frame (kind 4), a message box's box there, a box on the DOS screen.
  DosBoxRecord& drop = modules.box(kDosBoxDropDownKey + 1, 4, 2, dos_test_menu(2, -1), 100, 20);
  drop.surface.width = 60, drop.surface.height = 40;
  drop.surface.pixels = reinterpret_cast<uint8_t*>(flags);  // only looked at for being there
  DosBoxRecord& message = modules.box(0x3000, 2, 2, dos_test_menu(1, -1), 200, 100);
  message.surface.width = 80, message.surface.height = 30, message.surface.scale = 2;
  message.surface.pixels = drop.surface.pixels;
  DosBoxRecord& front = modules.box(0x3100, 1, 1, dos_test_menu(1, -1));
  front.x = 12, front.y = 14, front.surface.width = 50, front.surface.height = 20;
  front.surface.pixels = drop.surface.pixels;
  // A picture without a scale of its own is doubled: 60 by 40 at 100, 20 ends at 220, 100. One
  // with scale 2 is already in host pixels: 80 by 30 at 200, 100 ends at 280, 130. The flag is 1
  // for the drop-down and 0 for the others.
  ASSERT_EQ(dos_preskin_boxes_flags(engine, rects, flags, 8), 2) << "layer-1 boxes are not listed";
  EXPECT_EQ((std::vector<int32_t>{rects[0].x0, rects[0].y0, rects[0].x1, rects[0].y1, flags[0]}),
            (std::vector<int32_t>{100, 20, 220, 100, 1}));
  EXPECT_EQ((std::vector<int32_t>{rects[1].x0, rects[1].y0, rects[1].x1, rects[1].y1, flags[1]}),
            (std::vector<int32_t>{200, 100, 280, 130, 0}))
      << "a double-size picture covers twice its DOS size";
  EXPECT_EQ(dos_preskin_boxes(engine, rects, 1), 1) << "at most the capacity";
  // The count takes in boxes of both layers, three here, where the list above gave only the two on
  // the host frame.
  EXPECT_EQ(dos_preskin_box_count(engine), 3);
  ASSERT_EQ(dos_preskin_box_rects(engine, 1, rects, 8), 1);
  EXPECT_EQ((std::vector<int32_t>{rects[0].x0, rects[0].y0, rects[0].x1, rects[0].y1}),
            (std::vector<int32_t>{12, 14, 62, 34}))
      << "layer 1 in DOS pixels";
  EXPECT_EQ(dos_preskin_box_rects(engine, 2, rects, 8), 2);
  EXPECT_EQ(dos_preskin_has_box(engine, 0x3000), 1);
  EXPECT_EQ(dos_preskin_has_box(engine, 0), 0);
  int32_t kind = 0;
  // The drop-down is on layer 2 as well and was added first, yet the answer is the message box: a
  // drop-down's key is not a window.
  EXPECT_EQ(dos_preskin_window_at_layer(engine, 2, &kind), 0x3000);
  EXPECT_EQ(kind, 2);
  DosBarState& bar = engine->bar;
  bar.shown = 1;
  bar.left = 0, bar.top = 20, bar.right = 640, bar.bottom = 40;
  EXPECT_EQ(dos_preskin_boxes_flags(engine, rects, flags, 8), 2) << "a bar without titles is not listed";
  bar.count = 1;
  ASSERT_EQ(dos_preskin_boxes_flags(engine, rects, flags, 8), 3);
  EXPECT_EQ((std::vector<int32_t>{rects[2].x0, rects[2].y0, rects[2].x1, rects[2].y1, flags[2]}),
            (std::vector<int32_t>{0, 20, 640, 40, 0}));
  bar = DosBarState{};
  // The surfaces only borrowed the local flags array as their pixels. They are cleared before the
  // test returns, because the reset in TearDown must not find pointers to it.
  for (DosBoxRecord* b : {&drop, &message, &front}) b->surface.pixels = nullptr;

  // Slots 16 and 17: window covers only, menu covers by level; closing ones neither.
  DosCoverState& c = engine->covers;
  // Of these four slots only the first holds a window. The second covers menu level 2, the third
  // is closing, and the fourth names no window.
  c.slots[0] = DosCover{1, 0, 0, 0x2000, 0, 0, 0, 10, 10};
  c.slots[1] = DosCover{1, 0, 1, 2, 0x1234, 0, 0, 10, 10};
  c.slots[2] = DosCover{1, 1, 0, 0x2100, 0, 0, 0, 10, 10};
  c.slots[3] = DosCover{1, 0, 0, 0, 0, 0, 0, 10, 10};
  uint16_t held[4] = {};
  ASSERT_EQ(dos_preskin_held_windows(engine, held, 4), 1);
  EXPECT_EQ(held[0], 0x2000);
  EXPECT_EQ(dos_preskin_box_for(engine, 2), 1);
  EXPECT_EQ(dos_preskin_box_for(engine, 1), 0);
  c.slots[1].closing = 1;
  EXPECT_EQ(dos_preskin_box_for(engine, 2), 0);
  std::memset(c.slots, 0, sizeof c.slots);

  // Escape's answer row for a bound description of answer kind 2 on row 1.
  const uint16_t dialog = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  DosDialogDescription& d = described("Rome", dialog);
  d.answer_kind = 2;
  d.answer_row = 1;
  EXPECT_EQ(dos_preskin_answer_row(engine, dialog), 0);
  d.answer_row = 3;
  EXPECT_EQ(dos_preskin_answer_row(engine, dialog), 3);

  // The replay anchor takes the running menu's position for its window, and keeps it.
  d.position_given = 1;
  d.x = 7;
  d.y = 9;
  // The running menu names the dialog as its window, which ties position mode 1 to it. Together
  // with the description's 7 and 9 this is what the anchor stores.
  modules.title() = dos_title_in_menu(2, 3, 0, dialog);
  // Mode 1 looks up the game map's client origin; mode 0 does not.
  ASSERT_NE(register_class({.name = "QOR"}), 0);
  const uint16_t map = create("QOR", "", kDosInPopup, 0, 20, 640, 400);
  ASSERT_NE(map, 0);
  // Mode 1 needs the map's client origin, so a real window of the map's class must be in the
  // game's variable before the anchor is asked for.
  vm_write16(gg::g_mapWindowPort.base(), map);
  DosBoxAnchor a{};
  int32_t origin[3] = {};
  EXPECT_EQ(dos_preskin_replay_anchor(engine, dialog, &a, origin), 1);
  EXPECT_EQ(origin[2], 1) << "the running menu's position mode 1";
  EXPECT_EQ(engine->boxes.anchor_window, dialog);
  EXPECT_EQ((std::vector<int32_t>{engine->boxes.anchor_mode, engine->boxes.anchor_x, engine->boxes.anchor_y}),
            (std::vector<int32_t>{1, 7, 9}));
  // The running menu is cleared and the description's x changed to 70, so a further answer of 7
  // and mode 1 can only come from the stored values. origin[2] is zeroed each time to show that it
  // is written anew.
  modules.title() = DosTitleState{};
  d.x = 70;
  d.position_given = 0;
  origin[2] = 0;
  EXPECT_EQ(dos_preskin_replay_anchor(engine, dialog, &a, origin), 1);
  EXPECT_EQ(engine->boxes.anchor_x, 7) << "cached for the window";
  EXPECT_EQ(origin[2], 1) << "with the cached mode";
  origin[2] = 0;
  EXPECT_EQ(dos_preskin_replay_anchor(engine, map, &a, origin), 1);
  EXPECT_EQ(origin[2], 0) << "another window: mode 0";
  event(kWinEvDestroyed, dialog);
  EXPECT_EQ(engine->boxes.anchor_window, 0) << "its window destroyed";

  // Remembered positions: forgetting an unknown window changes nothing; a ninth is refused.
  const DosBoxState before = engine->boxes;
  EXPECT_EQ(dos_preskin_remember_position(engine, 0x4444, kDosBoxPositionClear, 0), kDosBoxPositionClear);
  EXPECT_EQ(std::memcmp(before.positions, engine->boxes.positions, sizeof before.positions), 0);
  // Entries are handed out in order, so window w gets index w - 1. With eight taken, window 9 gets
  // kDosBoxPositionClear, while window 5 still finds its own index 4, as a known window needs no
  // free entry.
  for (uint16_t w = 1; w <= 8; ++w) EXPECT_EQ(dos_preskin_remember_position(engine, w, 10, 20), w - 1);
  EXPECT_EQ(dos_preskin_remember_position(engine, 9, 10, 20), kDosBoxPositionClear);
  EXPECT_EQ(dos_preskin_remember_position(engine, 5, 30, 40), 4) << "its own entry again";
}

TEST_F(DosPreskinEntries, TheInvalidateRunsItsStepsInOrderAndAnIdleOneChangesNothing) {
  // A level-1 drop-down on row 0 whose hold ran out: the hold's step closes the box before the
  // focus log's step looks, which logs "no box".
  DosBoxRecord& drop = modules.box(kDosBoxDropDownKey + 1, 4, 2, dos_test_menu(2, 0), 100, 20);
  (void)drop;
  // The log packs one look into four bits: the row plus one, or 15 for no box. log[0] is for level
  // 1 and log[1] for level 2.
  dos_stats_log_focus(engine);
  DosPreskinStats& s = engine->boxes.stats;
  EXPECT_EQ(s.log[0], 1u) << "row 0 logged as 1";
  EXPECT_EQ(s.log[1], 15u) << "no level-2 box";
  DosBarState& bar = engine->bar;
  // The last event lies 1000000 after the hold's start, long enough for state 2 to run out at the
  // next invalidate.
  bar.hold_state = 2;
  bar.hold_start = 0;
  bar.last_event_time = 1000000;
  dos_preskin_invalidate(engine);
  EXPECT_EQ(bar.hold_state, 0);
  EXPECT_EQ(dos_preskin_box_of(engine, kDosBoxDropDownKey + 1), nullptr);
  // The first look gave 1 and the second 15, shifted up by four bits: 1 + 240 = 241. Had the focus
  // log run before the hold's step, it would have found the box still on row 0.
  EXPECT_EQ(s.log[0], 1u | 15u << 4);
  EXPECT_EQ(s.log_n[0], 2);

  // Idle: the overlay list, the covers' picture and the counters stay as they are.
  dos_preskin_invalidate(engine);
  const std::string before = line() + line2();
  const DosFrameState& f = engine->frame;
  const std::vector<DosOverlayItem> overlays(f.items, f.items + f.overlay_count);
  const Rect pending = f.layer2_pending;
  const uint32_t keep = engine->covers.keep_generation;
  dos_preskin_invalidate(engine);
  ASSERT_EQ(f.overlay_count, static_cast<int32_t>(overlays.size()));
  // An empty vector may return a null data pointer, which memcmp must not be given.
  if (!overlays.empty())
    EXPECT_EQ(std::memcmp(f.items, overlays.data(), overlays.size() * sizeof(DosOverlayItem)), 0);
  EXPECT_EQ(std::memcmp(&f.layer2_pending, &pending, sizeof pending), 0) << "nothing drawn";
  EXPECT_EQ(engine->covers.keep_generation, keep);
  EXPECT_EQ(engine->covers.surface.pixels, nullptr) << "nothing allocated";
  EXPECT_EQ(line() + line2(), before);
}

TEST_F(DosPreskinEntries, TheLinesAfterResetAndAtTheirLimits) {
  const std::string s = line();
  // rfind with position 0 tests only the start of the line, so this fixes both the first pairs and
  // their order.
  ASSERT_EQ(s.rfind("preskin bar_draws 0 drop_sets 0 a_sets 0 bar_on 0", 0), 0u) << s;
  EXPECT_EQ(pe_count(s, "title_l"), 0);
  // After a reset these two read -2 and no figure in the line reads -1, so the -2 can be told from
  // a row of -1.
  EXPECT_EQ(pe_value(s, "h2_cur1"), -2);
  EXPECT_EQ(pe_value(s, "h2_cur2"), -2);
  EXPECT_EQ(s.find(" -1"), std::string::npos);
  const std::string s2 = line2();
  EXPECT_EQ(s2.rfind("preskin2 abox_id 0 abox_src 0", 0), 0u);
  EXPECT_EQ(pe_count(s2, "mz_s9"), 1);
  EXPECT_EQ(pe_value(s2, "st_moves"), 0);
  EXPECT_EQ(s2.find(" -"), std::string::npos) << "every preskin2 value 0";

  // Slot 10 copies as far as the caller's buffer goes and tells the whole length.
  char small[8];
  // Eight bytes hold the seven letters of "preskin" and the terminator. The returned length is
  // that of the whole line, from which a caller can tell that its buffer was too short.
  EXPECT_EQ(dos_preskin_stats(engine, small, sizeof small), static_cast<int32_t>(s.size()));
  EXPECT_STREQ(small, "preskin");

  struct Case {
    int32_t value;
    const char* text;
  };
  // INT_MIN has no positive counterpart in 32 bits, so it is the value that a plain change of sign
  // would get wrong.
  for (const Case& c : {Case{-5, " v -5"}, Case{0, " v 0"}, Case{INT_MIN, " v -2147483648"}, Case{907, " v 907"}}) {
    char buffer[64] = "x";
    int32_t pos = 1;
    dos_stats_pair(buffer, 63, &pos, "v", c.value);
    EXPECT_EQ(std::string(buffer + 1), c.text);
  }
  char tight[64] = "x";
  int32_t pos = 1;
  // A pair is written only with at least 40 bytes left. From position 1 a limit of 40 leaves 39
  // and nothing is written; a limit of 41 leaves 40, and " v 1" takes the position on by four to
  // 5.
  dos_stats_pair(tight, 40, &pos, "v", 1);
  EXPECT_EQ(pos, 1) << "39 bytes left: no pair";
  dos_stats_pair(tight, 41, &pos, "v", 1);
  EXPECT_EQ(pos, 5);

  // Twelve bar titles and every figure at its widest: the pairs that would come within 40 bytes
  // of the end are dropped whole and the line stays terminated.
  DosBarState& bar = engine->bar;
  bar.count = 12;
  // SHRT_MIN and INT_MIN have the longest decimal forms of their types, six and eleven characters,
  // which brings the line to its limit.
  for (DosBarItem& item : bar.items) item.left = item.right = SHRT_MIN;
  DosPreskinStats& st = engine->boxes.stats;
  st.a_sets = INT_MIN;
  st.drop[0] = DosDropFigures{INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN,
                              INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  st.abox_id = st.abox_ax = st.abox_ay = st.abox_first = st.abox_h = INT_MIN;
  st.abox_rows = st.abox_x = st.abox_right = st.abox_w = st.abox_hh = INT_MIN;
  bar.bar_draws = bar.drop_sets = 0x80000000u;
  const std::string full = line();
  EXPECT_EQ(pe_count(full, "title_l"), 12);
  EXPECT_LE(full.size(), static_cast<size_t>(kDosStatsLineEnd));
  // The line must also be nearly full: pairs are dropped only once less than the room for one is
  // left, so it cannot end much earlier. The 25 allows for the last pair written.
  EXPECT_GT(full.size(), static_cast<size_t>(kDosStatsLineEnd - kDosStatsPairRoom - 25));
  EXPECT_EQ(pe_count(full, "adv_ended"), 0) << "the last pairs found no room";
  // Every pair is whole: names and values alternate to the end.
  const std::string tail = full.substr(full.rfind(' ') + 1);
  EXPECT_FALSE(tail.empty());
  EXPECT_TRUE(tail[0] == '-' || (tail[0] >= '0' && tail[0] <= '9')) << tail;
}

TEST_F(DosPreskinEntries, AShownTextDialogOfTheTwoTemplatesIsCoveredOthersAreNot) {
  const DosScreenDef* text = nullptr;
  const DosScreenDef* other = nullptr;
  // The definitions come from the module's own table. A text dialog outside the two templates may
  // not be in it, so other can stay null, and the expectations below allow for both cases.
  for (const DosScreenDef& d : kDosScreenDefTable) {
    if (d.kind != 2 || d.screen_class != 3) continue;
    if ((d.template_id == 136 || d.template_id == 145) && text == nullptr) text = &d;
    if (d.template_id != 136 && d.template_id != 145 && other == nullptr) other = &d;
  }
  ASSERT_NE(text, nullptr);
  const uint16_t w = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  const uint16_t v = create("STATIC", "", kDosInPopup, 10, 10, 30, 20);
  engine->screens.entries[0] = DosScreenEntry{text, w, 0, 0, 0, -1};
  // Without another template the second window also gets the covered one. Both windows are then
  // held, and w comes second because its event is given last.
  engine->screens.entries[1] = DosScreenEntry{other != nullptr ? other : text, v, 0, 0, 0, -1};
  engine->screens.count = 2;
  event(kWinEvShown, v);
  EXPECT_EQ(engine->covers.drawn, other != nullptr ? 0u : 1u);
  event(kWinEvShown, w);
  uint16_t held[2] = {};
  ASSERT_EQ(dos_preskin_held_windows(engine, held, 2), other != nullptr ? 1 : 2);
  EXPECT_EQ(held[other != nullptr ? 0 : 1], w);
  // The entries were written by hand, so they are taken off again before the fixture is torn down.
  engine->screens.count = 0;
}

TEST_F(DosPreskinEntries, MenuDialogFiguresInTheSecondLine) {
  // A keyed description leaving counts as a DOS-text exit with its hash and blanks; another kind
  // as a fall-back; an unmatched one not at all.
  for (const auto& [kind, hash, blanks] : {std::tuple{1, 11, 3u}, std::tuple{2, 22, 5u}, std::tuple{1, 33, 4u},
                                           std::tuple{0, 44, 9u}}) {
    // Each description is entered unbound and left at once, so only the figures change. The two of
    // kind 1 give hashes 11 and 33 in order and 3 + 4 = 7 blanks; the 5 of kind 2 and the 9 of
    // kind 0 are not added.
    DosDialogDescription& d = described("Rome", 0);
    d.match_kind = static_cast<uint8_t>(kind);
    d.key_hash = hash;
    d.blank_count = blanks;
    dos_menu_dialog_leave(engine);
  }
  const std::string s = line2();
  EXPECT_EQ(pe_value(s, "mz_sect"), 2);
  EXPECT_EQ(pe_value(s, "mz_s0"), 11);
  EXPECT_EQ(pe_value(s, "mz_s1"), 33);
  EXPECT_EQ(pe_value(s, "mz_s2"), 0);
  EXPECT_EQ(pe_value(s, "mz_miss"), 7) << "the DOS-text exits' blanks";
  EXPECT_EQ(pe_value(s, "mz_fall"), 1);
  EXPECT_EQ(pe_value(s, "mz_f0"), 22);

  // A bound description's box on the DOS screen at a given position: the last box figures.
  const uint16_t dialog = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  create("BUTTON", "Fine", kDosInChild, 10, 50, 80, 20, dialog, 500);
  DosDialogDescription& d = described("Rome grows.", dialog);
  // Template 0 keeps the box on the DOS screen, so it has no anchor and a_sets stays 0, while the
  // nbox figures are filled in.
  d.template_id = 0;
  d.position_given = 1;
  d.x = 60;
  d.y = 12;
  dos_description_build_box(engine, &d);
  ASSERT_NE(dos_preskin_box_of(engine, dialog), nullptr);
  const std::string t = line2();
  EXPECT_EQ(pe_value(t, "mz_id"), dialog);
  EXPECT_EQ(pe_value(t, "mz_pair"), 0) << "the game's own text";
  EXPECT_EQ(pe_value(t, "nbox_id"), dialog);
  EXPECT_EQ(pe_value(t, "nbox_dos"), 1);
  EXPECT_EQ(pe_value(t, "nbox_anchor"), 0);
  EXPECT_EQ(pe_value(t, "nbox_n"), 1);
  // Building again for the same window replaces its box, so nbox_n does not go up a second time.
  d.rebuild = 1;
  dos_description_build_box(engine, &d);
  EXPECT_EQ(pe_value(line2(), "nbox_n"), 1) << "the same box again";
  EXPECT_EQ(pe_value(line(), "a_sets"), 0) << "not on the host frame";
}

TEST_F(DosPreskinEntries, TheBarsPixelInTheBackPalettesColoursAndNothingAboveIt) {
  dos_frame_ready(engine);
  DosBarState& bar = engine->bar;
  bar.shown = 1;
  bar.left = 0, bar.top = 20, bar.right = 640, bar.bottom = 40;
  // The picture is 320 by 10 for a bar of 640 by 20, so each of its pixels covers two by two on
  // the host frame.
  dos_surface_alloc(&bar.surface, 320, 10, 0);
  ASSERT_NE(bar.surface.pixels, nullptr);
  // Host point 11, 25 is picture column 11 / 2 = 5 and row (25 - 20) / 2 = 2, which is the pixel
  // set here.
  bar.surface.pixels[2 * bar.surface.pitch + 5] = 7;
  DosPalette& p = dos_back_screen(engine)->palette;
  // Colour 7 starts at byte 7 * 3 = 21. The palette's parts run from 0 to 63, so the expected
  // colour is taken from its 8-bit form and not from these numbers.
  p.rgb[21] = 63, p.rgb[22] = 0, p.rgb[23] = 32;
  // The palette's bytes are written directly, so its change count has to be raised by hand for the
  // new colours to be noticed.
  ++p.changes;
  uint32_t colour = 0;
  ASSERT_EQ(dos_preskin_bar_pixel(engine, 11, 25, &colour), 1);
  uint8_t rgb[768];
  dos_palette_to_rgb8(&p, rgb);
  EXPECT_EQ(colour, static_cast<uint32_t>(rgb[21]) << 16 | static_cast<uint32_t>(rgb[22]) << 8 | rgb[23]);
  EXPECT_EQ(dos_preskin_bar_pixel(engine, 10, 17, &colour), 0) << "a row above the bar";
  EXPECT_EQ(dos_preskin_bar_pixel(engine, 10, 40, &colour), 0) << "below its picture";
  EXPECT_EQ(dos_preskin_bar_pixel(engine, 10, 25, nullptr), 0);
  // A palette change is seen at the next question.
  p.rgb[21] = 0;
  ++p.changes;
  ASSERT_EQ(dos_preskin_bar_pixel(engine, 11, 25, &colour), 1);
  EXPECT_EQ(colour >> 16, 0u);
  const W16Rect* r = dos_preskin_bar(engine);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ((std::vector<int32_t>{r->left, r->top, r->right, r->bottom}), (std::vector<int32_t>{0, 20, 640, 40}));
  // The surface is freed before the bar is overwritten, since the assignment would lose the only
  // pointer to its pixels.
  dos_surface_free(&bar.surface);
  bar = DosBarState{};
}

TEST_F(DosPreskinEntries, AFollowingBoxWhoseWindowHidesGoesBackToTheDosScreen) {
  const uint16_t w = create("STATIC", "", kDosInPopup, 100, 100, 300, 200);
  build(w, 1, 145, 0);
  DosBoxRecord* b = dos_preskin_box_of(engine, w);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(b->layer, 2);
  // No hidden event is given, so the invalidate itself has to notice that the window no longer
  // shows. The box then changes layer and its record is kept.
  ShowWindow(w, 0);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(b->layer, 1) << "no anchor: back on the DOS screen at its content's place";
  EXPECT_EQ(b->anchor.screen_w, 0);
  EXPECT_EQ(pe_value(line2(), "st_moves"), 0);
  ShowWindow(w, 5);
  dos_preskin_invalidate(engine);
  EXPECT_EQ(b->layer, 2);
  // Going back to the DOS screen was not counted as a move; being placed over the window again is.
  EXPECT_EQ(pe_value(line2(), "st_moves"), 1);
}

}  // namespace
