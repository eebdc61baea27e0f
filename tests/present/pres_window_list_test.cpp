// The game-window list the native-window mode mirrors, its geometry and the 68000 window mode.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_w16_hooks.h"
#include "modern/modern_routines.h"
#include "present/core_reentry.h"
#include "present/core_snapshot.h"
#include "present/pres_fixture.h"
#include "present/pres_window_list.h"
#include "w16/user/w16_layout.h"
#include "w16/user/w16_user_fixture.h"
#include "w16/user/w16_window.h"

namespace {

// Compares raw bytes, which equals comparing the edges only while Rect has no padding.
bool wl_same(const Rect& a, const Rect& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// All other fields stay zero; the matching test needs no more than these four.
GameWindowRecord wl_record(uint8_t kind, uint8_t frame_kind, uint16_t handle, uint32_t serial) {
  GameWindowRecord r{};
  r.kind = kind;
  r.frame_kind = frame_kind;
  r.handle = handle;
  r.serial = serial;
  return r;
}

class PresWindowList : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    ClassSpec main{.name = "QOR"};
    ASSERT_NE(register_class(main), 0);
    ClassSpec other{.name = "WdwOther"};
    ASSERT_NE(register_class(other), 0);
  }
  // The windows go with the test, so that w16's active and focus windows are none again for the tests after it.
  void TearDown() override {
    if (core_reentry_held()) core_reentry_leave();
    // Goes from the newest window to the oldest. The record check passes over a handle whose
    // window is already gone, for instance because the test or a parent's end destroyed it.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (w16_window_record(*it) != nullptr) DestroyWindow(*it);
    W16UserTest::TearDown();
  }
  uint16_t create(const std::string& class_name, const std::string& title, uint32_t style, int16_t x, int16_t y,
                  int16_t width, int16_t height, uint16_t parent = 0, uint16_t menu = 0) {
    // Hides the base method of the same name so that every window made is noted for TearDown; a
    // failed creation returns 0 and is not noted.
    const uint16_t w = W16UserTest::create(class_name, title, style, x, y, width, height, parent, menu);
    if (w != 0) made_.push_back(w);
    return w;
  }
  std::vector<uint16_t> made_;
  static int32_t list(GameWindowList* out) {
    // pres_wl_windows refuses to work without the reentry flag. It is held just for the call and
    // given back before the result is checked, so a failing assertion in the caller cannot leave
    // it held.
    core_reentry_enter(3, 1);
    const int32_t r = pres_wl_windows(out);
    core_reentry_leave();
    return r;
  }
  // The result points into the list passed in, so the next fill of that list changes what it
  // shows. A handle that is not listed gives null.
  static const GameWindowRecord* find(const GameWindowList& l, uint16_t handle) {
    for (int32_t i = 0; i < l.count; ++i) {
      if (l.records[i].handle == handle) return &l.records[i];
    }
    return nullptr;
  }
};

// Caption, system menu, both size boxes and a thick frame together give the window all twelve
// click points.
constexpr uint32_t kWlMainStyle =
    kWsVisible | kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;

TEST_F(PresWindowList, ADialogOverTheMainWindowIsItsHiddenPieceAndEveryFrameControlHasAPoint) {
  const uint16_t main = create("QOR", "Main", kWlMainStyle, 0, 0, 640, 480);
  const uint16_t dialog = create("WdwOther", "Box", kWsVisible | kWsPopup | kWsDlgFrame, 200, 150, 200, 100);
  ASSERT_NE(main, 0);
  ASSERT_NE(dialog, 0);
  static GameWindowList l;
  EXPECT_EQ(pres_wl_windows(&l), -1) << "only under the reentry flag";
  ASSERT_EQ(list(&l), 0);
  EXPECT_EQ(l.overflow, 0);
  ASSERT_GE(l.count, 2);
  const GameWindowRecord* m = find(l, main);
  const GameWindowRecord* d = find(l, dialog);
  ASSERT_NE(m, nullptr);
  ASSERT_NE(d, nullptr);
  // Subtracting the start of the array turns the pointers into list positions; the lower position
  // is nearer the top.
  EXPECT_LT(d - l.records, m - l.records) << "topmost first";
  EXPECT_EQ(m->frame_kind, 3);
  EXPECT_EQ(d->frame_kind, 2);
  // Nothing lies over the dialog, so it is whole, while the dialog takes a piece out of the main
  // window.
  EXPECT_EQ(d->whole, 1);
  EXPECT_EQ(m->whole, 0);
  EXPECT_STREQ(m->class_name, "QOR");
  EXPECT_STREQ(m->title, "Main");
  EXPECT_EQ(m->resizable, 1);
  EXPECT_EQ(pres_wl_main_window(&l), m - l.records);

  // The dialog lies entirely inside the main window, so the hidden area is one rectangle, the
  // dialog's own. With a capacity of 0 that one piece is already too many, and the answer is -1
  // rather than a cut list.
  Rect pieces[8];
  ASSERT_EQ(pres_wl_hidden_pieces(m, pieces, 8), 1);
  EXPECT_TRUE(wl_same(pieces[0], d->window_rect));
  EXPECT_EQ(pres_wl_hidden_pieces(d, pieces, 8), 0) << "a whole window hides nothing";
  EXPECT_EQ(pres_wl_hidden_pieces(m, pieces, 0), -1) << "more pieces than the capacity";

  // Bit 0 is the caption, bits 1 to 3 are the boxes and bits 4 to 11 the borders and corners.
  EXPECT_EQ(m->click_mask, 0x0FFF) << "caption, three boxes and eight borders";
  const Rect& w = m->window_rect;
  // Point 11, the bottom right corner, sits in the middle of an 18 pixel stretch, 9 pixels in from
  // the right edge. Point 9, the bottom border, is halfway between the client area and the
  // window's edge.
  EXPECT_EQ(m->click_x[11], w.x1 - 18 + 9);
  EXPECT_EQ(m->click_y[9], m->client_rect.y1 + (w.y1 - m->client_rect.y1) / 2);
  EXPECT_EQ(d->click_mask & 0x0FF0, 0) << "a dialog frame is not resizable";
}

TEST_F(PresWindowList, AWindowWhoseFrameTheHostDrawsKeepsTheClickPointsOfItsHiddenFrame) {
  const uint16_t main = create("QOR", "Main", kWlMainStyle, 0, 0, 640, 480);
  const uint16_t panel = create("WdwOther", "Panel", kWsVisible | kWsPopup | kWsCaption | kWsThickFrame, 100, 100,
                                200, 150);
  ASSERT_NE(main, 0);
  ASSERT_NE(panel, 0);
  // The hooks and the map fill are globals. The destructor puts them back even when an ASSERT
  // leaves the test early, and it runs before TearDown destroys the windows.
  struct HooksBack {
    ~HooksBack() {
      w16_host_hooks = W16HostHooks{};
      w16_set_map_fill(0);
    }
  } hooks_back;
  // Answers for any handle that the host shows the window. It has to be in place before the update
  // below, which is what makes the panel frameless.
  w16_host_hooks.native_window_shown = [](uint16_t) { return int32_t{1}; };
  w16_set_map_fill(1);
  w16_update_native_windows();
  // Without this precondition the checks below would only cover an ordinary frame again.
  ASSERT_EQ(w16_window_frameless(panel), 1);
  static GameWindowList l;
  ASSERT_EQ(list(&l), 0);
  const GameWindowRecord* p = find(l, panel);
  ASSERT_NE(p, nullptr);
  // The mask leaves out the box bits 1 to 3, as the panel has neither a system menu nor size boxes
  // in its style.
  EXPECT_EQ(p->click_mask & 0x0FF1, 0x0FF1) << "the caption and the eight borders, all in the hidden frame";
  const Rect& w = p->window_rect;
  EXPECT_EQ(p->click_y[0] < p->client_rect.y0 && p->click_y[0] >= w.y0, true) << "the caption's point";
  EXPECT_EQ(p->click_x[4], w.x0 + (p->client_rect.x0 - w.x0) / 2) << "the left border's point";
}

TEST_F(PresWindowList, TwentyFiveVisiblePartsMarkTheWindowWholeAndTheFortyNinthOverflows) {
  const uint16_t main = create("QOR", "Main", kWlMainStyle, 0, 0, 640, 480);
  // Each popup is 20 wide and 10 high, and the next starts 40 to the right and 25 down, so none
  // touch. Cut into horizontal bands, the client area has a part to the left and one to the right
  // of each: 14 x 2 = 28, before the full-width bands between them.
  for (int32_t i = 0; i < 14; ++i) {
    create("WdwOther", "", kWsVisible | kWsPopup | kWsBorder, static_cast<int16_t>(20 + i * 40),
           static_cast<int16_t>(30 + i * 25), 20, 10);
  }
  static W16Region region;
  ASSERT_EQ(core_client_region(main, &region), 0);
  ASSERT_GE(region.count, 25) << "the fixture gives more parts than the list keeps";
  static GameWindowList l;
  ASSERT_EQ(list(&l), 0);
  const GameWindowRecord* m = find(l, main);
  ASSERT_NE(m, nullptr);
  // Above 24 parts the list keeps none of them and treats the window as uncovered, so whole = 1
  // goes with a part count of 0.
  EXPECT_EQ(m->whole, 1);
  EXPECT_EQ(m->part_count, 0);

  // 1 main window, 14 popups and these 34 make 49, one more than the list's 48 records. The call
  // still succeeds and reports the loss through overflow.
  for (int32_t i = 0; i < 34; ++i) create("WdwOther", "", kWsPopup, 0, 0, 10, 10);
  ASSERT_EQ(list(&l), 0);
  EXPECT_EQ(l.count, 48);
  EXPECT_EQ(l.overflow, 1);
  EXPECT_EQ(l.records[47].whole, 1) << "a hidden window is whole";
}

TEST(PresWindowGeometry, SnapMeetsANeighbourWithinTheDistanceOnly) {
  const NwSnapTarget neighbour{{0, 0, 100, 50}, 2};
  // Starting from 7 proves that both results are written, also as 0 on an axis that does not snap.
  int32_t dx = 7, dy = 7;
  const Rect near{105, 10, 155, 40};
  // The left edge at 105 is 5 from the neighbour's right edge at 100, within the distance of 8, so
  // dx is -5. At 109 the gap is 9 and nothing snaps.
  EXPECT_EQ(pres_wl_snap(&near, 1, &neighbour, 1, 8, &dx, &dy), 1);
  EXPECT_EQ(dx, -5);
  EXPECT_EQ(dy, 0);
  const Rect far{109, 10, 159, 40};
  EXPECT_EQ(pres_wl_snap(&far, 1, &neighbour, 1, 8, &dx, &dy), 0);
  EXPECT_EQ(dx, 0);
  const Rect below{105, 70, 155, 90};
  EXPECT_EQ(pres_wl_snap(&below, 1, &neighbour, 1, 8, &dx, &dy), 0) << "20 px apart on the other axis";
  // Edges snap to a container from inside, left to left and bottom to bottom: 3 to 0 gives dx =
  // -3, and 477 to 480 gives dy = 3. The result 1 | 8 names the left and bottom edges.
  const NwSnapTarget container{{0, 0, 640, 480}, 1};
  const Rect inside{3, 475, 50, 477};
  EXPECT_EQ(pres_wl_snap(&inside, 15, &container, 1, 8, &dx, &dy), 1 | 8);
  EXPECT_EQ(dx, -3);
  EXPECT_EQ(dy, 3);
  EXPECT_EQ(pres_wl_snap(&inside, 0, &container, 1, 8, &dx, &dy), 0);
  EXPECT_EQ(pres_wl_snap(&inside, 15, &container, 1, -1, &dx, &dy), 0);
}

TEST(PresWindowGeometry, ScrollZonesThumbPositionsAndFittedSpans) {
  // The arguments are the position, the length, the arrow size and the thumb's start and end. The
  // arrows cover 0 to 15 and 84 to 99 and the thumb 40 to 59; its end is exclusive, so 60 already
  // belongs to the track behind it.
  EXPECT_EQ(pres_wl_zone(10, 100, 16, 40, 60), 0);
  EXPECT_EQ(pres_wl_zone(50, 100, 16, 40, 60), 5);
  EXPECT_EQ(pres_wl_zone(99, 100, 16, 40, 60), 1);
  EXPECT_EQ(pres_wl_zone(20, 100, 16, 40, 60), 2);
  EXPECT_EQ(pres_wl_zone(60, 100, 16, 40, 60), 3);
  EXPECT_EQ(pres_wl_zone(100, 100, 16, 40, 60), -1);
  EXPECT_EQ(pres_wl_zone(50, 100, 16, 60, 60), -1) << "no thumb";
  // In a length of 30 the arrows of 16 are cut to 15 each, so position 20 falls on the second
  // arrow.
  EXPECT_EQ(pres_wl_zone(20, 30, 16, 0, 0), 1) << "arrows of at most half the length";

  // The thumb can travel 100 - 2 x 16 - 20 = 48 pixels, here one per unit of the range: 40 gives
  // 40 - 16 = 24. Positions beyond the track are held at its end.
  EXPECT_EQ(pres_wl_thumb_position(16, 100, 16, 20, 0, 48), 0);
  EXPECT_EQ(pres_wl_thumb_position(64, 100, 16, 20, 0, 48), 48);
  EXPECT_EQ(pres_wl_thumb_position(40, 100, 16, 20, 0, 48), 24);
  EXPECT_EQ(pres_wl_thumb_position(500, 100, 16, 20, 0, 48), 48);
  // 40 - 32 - 20 is negative, so there is no travel and the minimum is returned.
  EXPECT_EQ(pres_wl_thumb_position(40, 40, 16, 20, 3, 48), 3) << "no track";

  int32_t fitted = -1;
  // A margin of 10 on both sides leaves 180 of 200, which cuts the size of 300. A size of 100 is
  // centred at 50 instead, and a right limit of 120 moves it to 120 - 10 - 100 = 10. With no room
  // left the size becomes 0, not negative.
  EXPECT_EQ(pres_wl_fit_span(0, 200, 200, 300, 10, &fitted), 10);
  EXPECT_EQ(fitted, 180);
  EXPECT_EQ(pres_wl_fit_span(0, 200, 200, 100, 10, &fitted), 50);
  EXPECT_EQ(fitted, 100);
  EXPECT_EQ(pres_wl_fit_span(0, 200, 120, 100, 10, &fitted), 10) << "pushed left by the right limit";
  EXPECT_EQ(fitted, 100);
  EXPECT_EQ(pres_wl_fit_span(0, 15, 15, 100, 10, &fitted), 10);
  EXPECT_EQ(fitted, 0);
}

TEST(PresWindowGeometry, HitCodesAndDragEdges) {
  // The index is a Windows hit-test code: 2 is the caption, 3 the system menu, 8 and 9 the size
  // boxes, 10 to 17 the borders and corners. Other codes have no point and give -1.
  const int32_t points[] = {-1, -1, 0, 1, -1, -1, -1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, -1};
  for (int32_t code = 0; code < 19; ++code) EXPECT_EQ(pres_wl_click_point_of_hit(code), points[code]) << code;
  // The index is a click point and the value a set of edges: left 1, top 2, right 4, bottom 8. The
  // caption moves all four, the boxes none, and a corner adds two, as the bottom right does with 4
  // + 8 = 12.
  const int32_t edges[] = {15, 0, 0, 0, 1, 4, 2, 3, 6, 8, 9, 12, 0};
  for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(pres_wl_drag_edges(i), edges[i]) << i;
}

TEST(PresWindowGeometry, FillStripsGiveACornerWithoutOutsideRowToTheSideStrip) {
  NwFillStrip s[4];
  // Frame with a top border, against the picture's top: the top strip has no row above.
  const Rect frame{100, 0, 300, 200}, client{110, 20, 290, 190};
  ASSERT_EQ(pres_wl_fill_strips(&frame, &client, 640, 480, s), 4);
  EXPECT_TRUE(wl_same(s[0].rect, Rect{110, 0, 290, 20})) << "top, corners given away";
  EXPECT_EQ(s[0].row, 1);
  EXPECT_EQ(s[0].source, 20) << "no row above: the client's first row";
  // The bottom strip keeps both its corners, because there is a row of the picture below the frame
  // to fill from: row 200, just outside the frame.
  EXPECT_TRUE(wl_same(s[1].rect, Rect{100, 190, 300, 200}));
  EXPECT_EQ(s[1].source, 200);
  EXPECT_TRUE(wl_same(s[2].rect, Rect{100, 0, 110, 190})) << "left takes the top-left corner";
  // row = 0 means that the source is a column, here 99, the one just left of the frame.
  EXPECT_EQ(s[2].row, 0);
  EXPECT_EQ(s[2].source, 99);
  EXPECT_TRUE(wl_same(s[3].rect, Rect{290, 0, 300, 190}));
  EXPECT_EQ(s[3].source, 300);
  const Rect empty{5, 5, 5, 5};
  EXPECT_EQ(pres_wl_fill_strips(&frame, &empty, 640, 480, s), 0);
  EXPECT_EQ(pres_wl_fill_strips(&frame, &client, 0, 480, s), 0);
}

TEST(PresWindowGeometry, MatchingKeepsSlotsOfTheSameWindowAndCountsWhatIsFree) {
  static GameWindowList l;
  l.count = 3;
  l.records[0] = wl_record(0, 3, 0x2002, 5);
  l.records[1] = wl_record(0, 2, 0x2004, 6);
  l.records[2] = wl_record(1, 0, 0, 0x1201);
  const NwSlotKey slots[4] = {
      {0, 0x2004, 7, 2, 1},  // same handle, another serial
      {0, 0x2002, 5, 3, 1},
      {0, 0x2006, 9, 1, 0},  // free
      {1, 0, 0x1201, 0, 1},
  };
  // The result holds each record's slot from index 0, the number of slots to release at 48 with
  // their indices behind it, the number of records to create at 97 with theirs behind it, and the
  // free slots at 146.
  int32_t r[kNwMatchSize];
  ASSERT_EQ(pres_wl_match(slots, 4, &l, r), 0);
  // Record 0 keeps slot 1. Record 1 finds its handle in slot 0 but with serial 7 instead of 6, so
  // it is a new window: slot 0 is released and, with slot 2, makes two free.
  EXPECT_EQ(r[0], 1);
  EXPECT_EQ(r[1], -1);
  EXPECT_EQ(r[2], 3);
  EXPECT_EQ(r[48], 1);
  EXPECT_EQ(r[49], 0);
  EXPECT_EQ(r[97], 1);
  EXPECT_EQ(r[98], 1);
  EXPECT_EQ(r[146], 2);
  l.count = 5;  // records 3 and 4 need slots too: three creations, two free
  l.records[3] = wl_record(0, 0, 0x2010, 1);
  l.records[4] = wl_record(0, 0, 0x2012, 2);
  EXPECT_EQ(pres_wl_match(slots, 4, &l, r), -1);
  // No more than 48 slots can be matched.
  EXPECT_EQ(pres_wl_match(slots, 49, &l, r), -1);
}

TEST(PresWindowGeometry, ReasonTexts) {
  // The index is the code that pres_wl_admit returns; 0, which admits, and codes outside the list
  // have an empty text.
  const char* texts[] = {"", "not in this build (no observer)", "the graphics lay their play screen out on their own",
                         "the graphics show a screen of their own", "windowless play shows", "no view", ""};
  for (int32_t i = 0; i < 7; ++i) EXPECT_STREQ(pres_wl_reason(i), texts[i]) << i;
  EXPECT_STREQ(pres_wl_reason(-1), "");
}

class PresWindowMode68k : public PresFixture {};

TEST_F(PresWindowMode68k, AdmissionFollowsTheStyleTheLayersAndTheView) {
  EXPECT_EQ(pres_wl_admit(), 5) << "no host frame, no view";
  host_frame(640, 480);
  EXPECT_EQ(pres_wl_admit(), 0);
  // The routine table is shared by all tests, so the old entry is kept and put back right after
  // the check.
  auto layers = modern_routines.compose_layers_on;
  modern_routines.compose_layers_on = [] { return int32_t{1}; };
  EXPECT_EQ(pres_wl_admit(), 4);
  modern_routines.compose_layers_on = layers;
  register_fakes({kKindAmiga});
  pres_ctl.active_kind = kKindAmiga;
  EXPECT_EQ(pres_wl_admit(), 3) << "the 68000 styles only once laid out in their window mode";
  GameWindowList l{};
  EXPECT_EQ(pres_wl_68k_panels(&l), -1);
  pres_ctl.laid_window_68k = 1;
  EXPECT_EQ(pres_wl_admit(), 0);
  // The flag laid_window_68k is still set here, yet it admits the 68000 styles only.
  pres_ctl.active_kind = kKindModern;
  EXPECT_EQ(pres_wl_admit(), 3);
}

TEST_F(PresWindowMode68k, PanelsTakeTheDefaultCaptionColoursWithoutTheEditions) {
  host_frame(640, 480);
  ASSERT_NE(pres_view(), nullptr);
  register_fakes({kKindAtarist});
  pres_ctl.active_kind = kKindAtarist;
  pres_ctl.laid_window_68k = 1;
  static GameWindowList l;
  ASSERT_EQ(pres_wl_68k_panels(&l), 0);
  ASSERT_EQ(l.count, 2);
  // The map panel starts below the band of 8 rows, and the status panel begins at 58, where the
  // map ends.
  EXPECT_TRUE(wl_same(l.records[0].window_rect, Rect{0, 8, 80, 58}));
  EXPECT_TRUE(wl_same(l.records[1].client_rect, Rect{0, 58, 80, 200}));
  EXPECT_STREQ(l.records[0].title, "World Map");
  EXPECT_STREQ(l.records[1].title, "Status");
  EXPECT_EQ(l.records[1].serial, 2u);
  EXPECT_EQ(l.records[0].kind, 2);
  EXPECT_EQ(l.records[0].caption_style, 2);
  const uint32_t colours[4] = {0xFFFFFF, 0x555555, 0x000000, 0xAAAAAA};
  EXPECT_EQ(std::memcmp(l.records[0].caption_colours, colours, sizeof colours), 0);
}

TEST_F(PresWindowMode68k, TheCanvasAddsThePanelColumnAtTheCappedFactor) {
  pres_set_one_to_one(1);
  int32_t w = 0, h = 0;
  pres_hold_game(2726, 1600, &w, &h);
  pres_set_window_mode_68k(1);
  register_fakes({kKindAmiga});
  pres_ctl.active_kind = kKindAmiga;
  struct Case {
    int32_t w, h, cw, ch;
  };
  // The canvas is the client size divided by the factor, plus 80 columns and 8 rows: 1920 x 1080
  // at factor 2 gives 960 + 80 = 1040 and 540 + 8 = 548.
  const Case cases[] = {{1920, 1080, 1040, 548}, {1280, 800, 1360, 808}, {640, 480, 720, 488}};  // capped at 1
  for (const Case& c : cases) {
    host_frame(c.w, c.h);
    ASSERT_EQ(pres_window_mode_68k_canvas(&w, &h), 1);
    EXPECT_EQ(w, c.cw) << c.w;
    EXPECT_EQ(h, c.ch) << c.h;
  }
  // Without a host frame there is no client size to work from, so no canvas is given.
  pres_set_host_frame(nullptr, 0, 0);
  EXPECT_EQ(pres_window_mode_68k_canvas(&w, &h), 0);
  EXPECT_EQ(pres_window_mode_68k_usable(), 0) << "no scene in play";
}

TEST_F(PresWindowMode68k, TheViewPutsThePanelColumnAndBandLeftOfAndAboveTheClient) {
  pres_set_one_to_one(1);
  int32_t w = 0, h = 0;
  pres_hold_game(2726, 1600, &w, &h);
  ViewMapping v;
  // At factor 2 the canvas is 2080 x 1096. Moved left by 160 and up by 16, its remainder covers
  // the client area of 1920 x 1080 exactly.
  pres_window_mode_68k_view(&v, 1920, 1080, 1040, 548, kViewOneToOne, 0);
  EXPECT_EQ(v.client_w, 1920);
  EXPECT_EQ(v.client_h, 1080);
  EXPECT_EQ(v.factor_x, 2);
  EXPECT_EQ(v.out_x, -160) << "80 canvas columns at factor 2";
  EXPECT_EQ(v.out_y, -16);
  int32_t cx = 0, cy = 0;
  // Canvas pixel (80, 8) is the first one inside the client area. It covers client pixels 0 and 1
  // each way, and the point given is its middle, 1.
  EXPECT_EQ(pres_view_client_point(&v, 80, 8, &cx, &cy), 1);
  EXPECT_EQ(cx, 1);
  EXPECT_EQ(cy, 1);
  Rect panel;
  const Rect column{0, 8, 80, 58};
  // The column maps to x from -160 to 0 and y from 8 x 2 - 16 = 0 to 58 x 2 - 16 = 100; clipping
  // to the client area would leave it empty.
  pres_wl_map_rect_unclipped(&v, &column, &panel);
  EXPECT_TRUE(wl_same(panel, Rect{-160, 0, 0, 100})) << "outside the client area, not clipped away";
}

}  // namespace
