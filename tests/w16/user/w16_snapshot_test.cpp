// The window manager's small queries and the setters of the transient frame state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "w16/user/w16_queue.h"
#include "w16/user/w16_snapshot.h"
#include "w16/user/w16_visrgn.h"
#include "w16_user_fixture.h"

namespace {

// Checks the window manager's read-only queries, the direct text setter and the setters of the
// pressed and highlighted frame parts. Windows are made through the normal create path, then their
// records are changed by hand to reach a wanted state, and the queries must answer from those
// records. Capture, mouse keys, menu overlays and frame state are globals that tests write
// directly or through setters. TearDown therefore resets the queue before the base fixture cleans
// up.
class W16SnapshotTest : public W16UserTest {
 protected:
  void SetUp() override {
    W16UserTest::SetUp();
    // The double-click style, the 8 extra bytes and brush 7 are read back by the query test, so
    // they must change together with its expectations.
    ASSERT_NE(register_class({.name = "Plain", .style = kCsDblClks, .window_extra = 8, .brush = 7}), 0);
  }
  void TearDown() override {
    w16_queue_reset();
    W16UserTest::TearDown();
  }
  // Marks the record as shown by hand, in both the visible field and the style bit, instead of
  // going through a show call.
  static uint16_t shown(uint32_t style, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t parent = 0) {
    const uint16_t hwnd = create("Plain", "", style, x, y, w, h, parent);
    // A fatal assertion needs a function returning void, so a failed create is only noted here and
    // the null check below keeps it from crashing.
    EXPECT_NE(hwnd, 0);
    if (W16Window* rec = w16_window_record(hwnd)) {
      rec->visible = 1;
      rec->style |= kWsVisible;
    }
    return hwnd;
  }
};

std::string snapshot_str(const W16Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST_F(W16SnapshotTest, OverlaysKeepTheNonEmptyOfTheFirstTwelveAndAreCutFromWindowsBelow) {
  const uint16_t below = shown(kWsPopup, 0, 0, 640, 480);
  W16Rect rects[15];
  // Rectangle i covers x from i * 20 to i * 20 + 10, so a position tells which one was kept.
  for (int16_t i = 0; i < 15; ++i) rects[i] = W16Rect{static_cast<int16_t>(i * 20), 0, static_cast<int16_t>(i * 20 + 10), 10};
  rects[3] = W16Rect{70, 0, 70, 10};    // no width
  rects[7] = W16Rect{150, 10, 160, 5};  // upside down
  w16_set_menu_overlays(rects, 15);
  // Twelve of the fifteen are looked at, and two of those, 3 and 7, are empty: 12 - 2 = 10. Slot 3
  // therefore holds rectangle 4 at x = 80, and slot 9 holds rectangle 11 at x = 220.
  ASSERT_EQ(w16_menu_overlays.count, 10);
  EXPECT_EQ(snapshot_str(w16_menu_overlays.rects[3]), "80,0,90,10") << "kept in order, the empty ones left out";
  EXPECT_EQ(snapshot_str(w16_menu_overlays.rects[9]), "220,0,230,10") << "the last three given are ignored";

  int32_t x = 0, y = 0;
  W16Region region;
  ASSERT_EQ(w16_client_region(below, &x, &y, &region), 0);
  for (int32_t i = 0; i < region.count; ++i) {
    for (const W16Rect& o : w16_menu_overlays.rects) {
      const W16Rect& r = region.rects[i];
      const bool overlap = r.left < o.right && o.left < r.right && r.top < o.bottom && o.top < r.bottom;
      EXPECT_FALSE(overlap) << snapshot_str(r) << " meets the overlay " << snapshot_str(o);
    }
  }
  W16Rect bounds{};
  // The bounds also catch an empty region, for which the loop above would pass without checking
  // anything.
  w16_region_bounds(&region, &bounds);
  EXPECT_EQ(snapshot_str(bounds), "0,0,640,480") << "the rest of the client area stays visible";
  const W16Rect twelfth_on{240, 0, 250, 10};  // the 13th rectangle given: not an overlay
  bool covered = false;
  for (int32_t i = 0; i < region.count; ++i) {
    const W16Rect& r = region.rects[i];
    // One region rectangle must hold the whole of 240 to 250. That works because the last overlay
    // ends at x = 230, so no cut falls inside this span.
    covered = covered || (r.left <= twelfth_on.left && twelfth_on.right <= r.right && r.top <= 0 && 10 <= r.bottom);
  }
  EXPECT_TRUE(covered);

  w16_set_menu_overlays(nullptr, 0);
  EXPECT_EQ(w16_menu_overlays.count, 0);
}

TEST_F(W16SnapshotTest, CaptureIsLostWithTheCaptureOrTheLeftButton) {
  const uint16_t a = shown(kWsPopup, 0, 0, 100, 100);
  const uint16_t b = shown(kWsPopup, 0, 0, 100, 100);
  w16_wm.capture = a;
  w16_queue.mouse_keys = kMkLButton;
  // The second argument says whether the left button must be down as well. With 0 only the holder
  // of the capture counts, so the right button alone does not end it.
  EXPECT_EQ(w16_capture_lost(a, 1), 0);
  EXPECT_EQ(w16_capture_lost(b, 0), 1) << "another window holds it";
  w16_queue.mouse_keys = kMkRButton;
  EXPECT_EQ(w16_capture_lost(a, 1), 1) << "the left button is up, the capture still held";
  EXPECT_EQ(w16_capture_lost(a, 0), 0);
  w16_wm.capture = 0;
  EXPECT_EQ(w16_capture_lost(a, 0), 1);
}

TEST_F(W16SnapshotTest, QueriesReadTheRecordsAndAnswerZeroForABadHandle) {
  const uint16_t top = shown(kWsOverlappedWindow, 10, 20, 300, 200);
  const uint16_t child = shown(kWsChild, 5, 6, 40, 30, top);
  W16Window* t = w16_window_record(top);
  t->ex_style = 0x10;
  t->font = 0x4010;
  // The extra bytes become 0x11, 0x22 and so on up to 0x88. The long at offset 4 takes bytes 4 to
  // 7 with the lowest first, which gives 0x88776655.
  for (uint8_t i = 0; i < 8; ++i) t->extra[i] = static_cast<uint8_t>(0x11 * (i + 1));

  EXPECT_EQ(w16_window_style(top), t->style);
  EXPECT_EQ(w16_window_long(top, -20), 0x10u);
  EXPECT_EQ(w16_window_long(top, -16), t->style);
  EXPECT_EQ(w16_window_long(top, -4), kLogProc);
  EXPECT_EQ(w16_window_long(top, 4), 0x88776655u);
  // Offset 5 would need bytes 5 to 8, and the last extra byte is number 7.
  EXPECT_EQ(w16_window_long(top, 5), 0u) << "four bytes past the extra bytes";
  EXPECT_EQ(w16_window_long(top, -8), 0u);
  EXPECT_EQ(w16_window_font_handle(top), 0x4010);
  EXPECT_EQ(w16_class_style(top), kCsDblClks);
  EXPECT_EQ(w16_class_brush(top), 7);
  // The class name is compared without regard to case but in full, so a mere prefix does not
  // match.
  EXPECT_EQ(w16_class_is(top, "pLAIN"), 1);
  EXPECT_EQ(w16_class_is(top, "Plai"), 0);
  EXPECT_EQ(w16_top_level_window(child), top);
  int32_t x = 0, y = 0, w = 0, h = 0;
  w16_client_origin(child, &x, &y);
  w16_client_size(child, &w, &h);
  // The child has no border, so its client corner is its own position, 5 and 6, added to the
  // parent's client corner.
  EXPECT_EQ(x, t->client_rect.left + 5);
  EXPECT_EQ(y, t->client_rect.top + 6);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 30);
  W16Rect r{};
  ASSERT_EQ(w16_window_rect(top, &r), 1);
  EXPECT_EQ(snapshot_str(r), "10,20,310,220");
  EXPECT_EQ(w16_window_visible_flag(top), 1);

  const uint16_t bad = 0x2FFE;
  // The answers are joined with OR, so a single one that is not zero fails the check.
  EXPECT_EQ(w16_window_style(bad) | w16_window_long(bad, -16) | w16_window_own_dc(bad) |
                w16_window_font_handle(bad) | w16_class_style(bad) | w16_class_brush(bad) | w16_top_level_window(bad) |
                w16_window_visible_flag(bad) | static_cast<uint32_t>(w16_class_is(bad, "Plain")),
            0u);
  // The four variables still hold the child's values, so zeros prove that a bad handle overwrites
  // the outputs instead of leaving them alone.
  w16_client_origin(bad, &x, &y);
  w16_client_size(bad, &w, &h);
  EXPECT_EQ(x | y | w | h, 0);
  EXPECT_EQ(w16_window_rect(bad, &r), 0);
  int32_t a = 1, b = 1, c = 1, d = 1;
  EXPECT_EQ(w16_window_min_max(bad, &a, &b, &c, &d), 0);
  EXPECT_EQ(a | b | c | d, 0);
  EXPECT_EQ(w16_window_text(bad), u"");
}

TEST_F(W16SnapshotTest, DirectTextGoesThroughCodePage1252AndIsReported) {
  const uint16_t top = shown(kWsPopup, 0, 0, 100, 100);
  clear_log();
  present_.window_events.clear();
  w16_set_window_text_direct(top, u"Gr\u00FC\u00DFe \u20AC5 \u4E00");
  // The literals are split because a hex escape takes every hex digit that follows: unsplit, the
  // letter e and the digit 5 would become part of the character codes.
  EXPECT_STREQ(w16_window_record(top)->text, "Gr\xFC\xDF" "e \x80" "5 ?") << "a character the code page lacks is '?'";
  EXPECT_EQ(w16_window_text(top), u"Gr\u00FC\u00DFe \u20AC5 ?");
  EXPECT_TRUE(log_lines().empty()) << "no WM_SETTEXT";
  ASSERT_EQ(events(10).size(), 1u);
  EXPECT_EQ(events(10)[0].window, top);
  w16_set_window_text_direct(top, std::u16string(300, u'x'));
  // The text is cut at 255 characters, whatever the length given.
  EXPECT_EQ(w16_window_text(top).size(), 255u);
}

TEST_F(W16SnapshotTest, AdjustGrowsAClientRectangleIntoTheWindowRectangle) {
  struct Case {
    const char* what;
    uint32_t style;
    uint32_t ex_style;
    int32_t has_menu;
    const char* want;
  };
  // The sizing frame takes 3 pixels a side, the caption 19, the menu 18 and each scroll bar 16.
  // The first case has its top at 100 - 3 - 19 - 18 = 60, and the second its right edge at 200 + 3
  // + 16 = 219. A dialog frame takes 4 a side and a thin border 1.
  const Case cases[] = {
      {"overlapped with menu", kWsOverlappedWindow, 0, 1, "97,60,203,203"},
      {"overlapped, both bars", kWsOverlappedWindow | kWsVScroll | kWsHScroll, 0, 0, "97,78,219,219"},
      {"child ignores the menu", kWsChild | kWsBorder, 0, 1, "99,99,201,201"},
      {"dialog frame", kWsPopup | kWsDlgFrame, 0, 0, "96,96,204,204"},
      {"modal frame with caption", kWsPopup | kWsCaption, kWsExDlgModalFrame, 0, "96,77,204,204"},
      {"bare popup", kWsPopup, 0, 1, "100,82,200,200"},
  };
  for (const Case& c : cases) {
    // The rectangle is changed in place, so each case starts from a new one.
    W16Rect r{100, 100, 200, 200};
    w16_adjust_window_rect(&r, c.style, c.ex_style, c.has_menu);
    EXPECT_EQ(snapshot_str(r), c.want) << c.what;
  }
}

TEST_F(W16SnapshotTest, BoxRectanglesOfShownWindows) {
  const uint16_t top = shown(kWsOverlappedWindow, 10, 20, 300, 200);
  W16Rect r{};
  int32_t dialog = -1;
  ASSERT_EQ(w16_system_box_rect(top, &r, &dialog), 1);
  // The box is 18 pixels square and starts inside the 3-pixel frame: 10 + 3 = 13 and 20 + 3 = 23.
  EXPECT_EQ(snapshot_str(r), "13,23,31,41");
  EXPECT_EQ(dialog, 0);
  ASSERT_EQ(w16_caption_box_rect(top, 1, &r), 1);
  // The boxes are laid out from the right edge: 310 - 3 = 307 ends box 2, which begins at 289, and
  // box 1 takes the 18 pixels before it.
  EXPECT_EQ(snapshot_str(r), "271,23,289,41");
  ASSERT_EQ(w16_caption_box_rect(top, 2, &r), 1);
  EXPECT_EQ(snapshot_str(r), "289,23,307,41");

  const uint16_t modal = shown(kWsPopup | kWsCaption | kWsSysMenu, 50, 50, 100, 80);
  w16_window_record(modal)->ex_style = kWsExDlgModalFrame;
  ASSERT_EQ(w16_system_box_rect(modal, &r, &dialog), 1);
  EXPECT_EQ(dialog, 1);
  EXPECT_EQ(w16_caption_box_rect(modal, 1, &r), 0) << "no minimise box";

  W16Window* t = w16_window_record(top);
  t->style |= kWsMinimize;
  // Setting the style bit does not move the window, so the 32 x 32 icon place is written by hand.
  t->window_rect = W16Rect{16, 420, 48, 452};
  ASSERT_EQ(w16_system_box_rect(top, &r, &dialog), 1);
  EXPECT_EQ(snapshot_str(r), "16,420,48,452") << "a minimised window's box is its icon";
  t->style &= ~kWsMinimize;
  t->visible = 0;
  EXPECT_EQ(w16_system_box_rect(top, &r, &dialog), 0) << "not shown";
  EXPECT_EQ(w16_caption_box_rect(top, 1, &r), 0);
  const uint16_t child = shown(kWsChild | kWsCaption | kWsSysMenu, 0, 0, 50, 50, modal);
  EXPECT_EQ(w16_system_box_rect(child, &r, &dialog), 0) << "top-level windows only";
}

TEST_F(W16SnapshotTest, ScrollBarInfoOfAShownBarWithItsRangeAndPosition) {
  const uint16_t w = shown(kWsPopup | kWsBorder | kWsVScroll, 10, 10, 100, 100);
  W16Window* rec = w16_window_record(w);
  rec->scroll_min[1] = -50;
  rec->scroll_max[1] = 150;
  rec->scroll_pos[1] = 50;
  W16ScrollBarInfo info{};
  ASSERT_EQ(w16_scroll_bar_info(w, 1, &info), 1);
  EXPECT_EQ(snapshot_str(info.first_arrow), "94,11,109,26");
  EXPECT_EQ(snapshot_str(info.second_arrow), "94,94,109,109");
  EXPECT_EQ(snapshot_str(info.track), "94,27,109,93");
  // The track is 66 pixels long and the thumb 16, leaving 50 to move in. Position 50 is 100 steps
  // into a range of 200, so the thumb starts at 27 + 25 = 52.
  EXPECT_EQ(snapshot_str(info.thumb), "94,52,109,68") << "half of the 50-pixel room";
  EXPECT_EQ(info.vertical, 1u);
  EXPECT_EQ(info.minimum, -50);
  EXPECT_EQ(info.maximum, 150);
  EXPECT_EQ(info.position, 50);

  const W16ScrollBarInfo before = info;
  // A refused query must leave the caller's structure as it was. One comparison after all the
  // refusals is enough, since a write by any of them would show.
  const auto untouched = [&] { return std::memcmp(&info, &before, sizeof info) == 0; };
  EXPECT_EQ(w16_scroll_bar_info(w, 0, &info), 0) << "no horizontal bar";
  EXPECT_EQ(w16_scroll_bar_info(w, 2, &info), 0);
  EXPECT_EQ(w16_scroll_bar_info(0x2F00, 1, &info), 0);
  rec->visible = 0;
  EXPECT_EQ(w16_scroll_bar_info(w, 1, &info), 0) << "not shown";
  EXPECT_TRUE(untouched());

  const uint16_t h = shown(kWsPopup | kWsBorder | kWsHScroll, 200, 10, 100, 100);
  ASSERT_EQ(w16_scroll_bar_info(h, 0, &info), 1);
  EXPECT_EQ(info.vertical, 0u);
  EXPECT_EQ(snapshot_str(info.first_arrow), "201,94,216,109");
  EXPECT_EQ(snapshot_str(info.thumb), "217,94,233,109") << "the default range 0..100 at 0";
}

TEST_F(W16SnapshotTest, SettersKeepThePressedAndHighlightedParts) {
  const uint16_t a = shown(kWsOverlappedWindow, 0, 0, 100, 100);
  const uint16_t b = shown(kWsOverlappedWindow, 0, 0, 100, 100);
  W16FrameState& s = w16_frame_state;
  // Minus one stands for none in these two fields, so a zeroed state would not be the idle one.
  EXPECT_EQ(s.menu_item, -1);
  EXPECT_EQ(s.scroll_drag_offset, -1);

  w16_set_menu_bar_highlight(a, 2);
  EXPECT_EQ(s.menu_window, a);
  EXPECT_EQ(s.menu_item, 2);
  w16_set_menu_bar_highlight(a, -1);
  EXPECT_EQ(s.menu_window, 0) << "no item, no window";
  EXPECT_EQ(s.menu_item, -1);

  // The arguments are window, bar, part and drag offset. Part 0 with an offset of 12 still keeps
  // the window, while part 0 with -1 means nothing is pressed and drops it.
  w16_set_pressed_scroll_part(a, 1, 0, 12);
  EXPECT_EQ(s.scroll_window, a) << "a thumb being dragged";
  w16_set_pressed_scroll_part(a, 1, 0, -1);
  EXPECT_EQ(s.scroll_window, 0);
  w16_set_pressed_scroll_part(b, 0, 2, -1);
  EXPECT_EQ(s.scroll_window, b);
  EXPECT_EQ(s.scroll_bar, 0);
  EXPECT_EQ(s.scroll_part, 2);

  w16_set_pressed_caption_box(a, 2, 1);
  EXPECT_EQ(s.caption_box_window, a);
  EXPECT_EQ(s.caption_box, 2);
  w16_set_pressed_caption_box(a, 2, 0);
  EXPECT_EQ(s.caption_box_window, 0);

  w16_set_pressed_system_box(a, 1);
  // There is one slot for the pressed system box, so the second window replaces the first without
  // a release.
  w16_set_pressed_system_box(b, 1);
  EXPECT_EQ(s.system_box_window, b);
  w16_set_pressed_system_box(b, 0);
  EXPECT_EQ(s.system_box_window, 0);

  const int32_t origin[2] = {30, 40};
  w16_set_chrome_element(5, origin);
  EXPECT_EQ(s.chrome_element, 5u);
  EXPECT_EQ(s.chrome_x, 30);
  // A null origin sets both coordinates to 0 rather than keeping the 30 and 40 from before.
  w16_set_chrome_element(6, nullptr);
  EXPECT_EQ(s.chrome_x | s.chrome_y, 0);

  w16_register_standard_classes();
  EXPECT_EQ(s.chrome_element, 0u) << "the window manager's reset clears the frame state";
  EXPECT_EQ(s.menu_item, -1);
}

}  // namespace
