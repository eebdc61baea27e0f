// The window skin: glyph orientations, caption goldens active and inactive, the pressed zoom box,
// the checkered track and the size box with and without a sizing border.
#include <string>
#include <vector>

#include "w16_frame_fixture.h"

namespace {

// Paints window frames with skin 1 and reads the screen back in two ways: as colours, by letter
// rows or golden pictures, and as element tags that say which frame part a pixel belongs to and
// where in that part it lies. The window tests make a window, adjust its record or the shared
// frame state by hand, and then call w16_paint_frame, so the state must be set before the paint.
// The glyph test skips windows and draws straight through a region covering the screen.
W16Rect rect(int32_t l, int32_t t, int32_t r, int32_t b) {
  return W16Rect{static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r), static_cast<int16_t>(b)};
}

class W16Skin : public W16FrameTest {
 protected:
  void SetUp() override {
    W16FrameTest::SetUp();
    set_skin(1);
  }
};

TEST_F(W16Skin, ArrowGlyphInItsFourOrientations) {
  W16Region screen;
  w16_region_set_rect(&screen, rect(0, 0, 640, 480));
  // Orientation 1 is the first picture upside down, 2 is it with rows and columns swapped, and 3
  // is 2 mirrored left to right. The glyph has 8 rows, so the blank ninth row or column changes
  // side with the swap but stays at the bottom or right.
  const std::vector<std::string> expected[4] = {
      {"....K....", "...K.K...", "..K...K..", ".K.....K.", "KKK...KKK", "..K...K..", "..K...K..", "..KKKKK..",
       "........."},
      {"..KKKKK..", "..K...K..", "..K...K..", "KKK...KKK", ".K.....K.", "..K...K..", "...K.K...", "....K....",
       "........."},
      {"....K....", "...KK....", "..K.KKKK.", ".K.....K.", "K......K.", ".K.....K.", "..K.KKKK.", "...KK....",
       "....K...."},
      {"...K.....", "...KK....", "KKKK.K...", "K.....K..", "K......K.", "K.....K..", "KKKK.K...", "...KK....",
       "...K....."},
  };
  for (int32_t orientation = 0; orientation < 4; ++orientation) {
    SCOPED_TRACE(orientation);
    // A fresh marker fill each round wipes the previous arrow and makes pixels the glyph leaves
    // alone read back as dots.
    fill_screen(kMarker);
    w16_draw_glyph(&screen, 100, 50, kW16GlyphArrowOutline.rows, kW16GlyphArrowOutline.row_count, orientation,
                   kIndexBlack);
    EXPECT_EQ(colour_rows(rect(100, 50, 109, 59)), expected[orientation]);
  }
}

TEST_F(W16Skin, CaptionGoldensActiveAndInactive) {
  for (const auto& [active, name] : {std::pair{1, "skin_caption_active.txt"}, std::pair{0, "skin_caption_inactive.txt"}}) {
    SCOPED_TRACE(name);
    W16Window* w = make_window(kWsOverlappedWindow, 10, 10, 300, 200, "Frame test");
    w->active_look = static_cast<uint8_t>(active);
    w16_paint_frame(w);
    // Only the top 23 rows, 33 - 10, are compared, over the full width of 300.
    expect_golden(name, picture(rect(10, 10, 310, 33)));
    DestroyWindow(w->handle);
  }
}

TEST_F(W16Skin, PressedZoomBoxOfAMaximisedWindow) {
  W16Window* w = make_window(kWsOverlappedWindow | kWsMaximize, 10, 10, 300, 200);
  // The zoomed window is given a known place by hand, and the client rectangle is then worked out
  // again from it; the pixel positions below depend on both.
  w->window_rect = rect(10, 10, 310, 210);
  w16_default_client_rect(w, &w->client_rect);
  w->active_look = 1;
  w16_frame_state.caption_box_window = w->handle;
  w16_frame_state.caption_box = 2;
  w16_paint_frame(w);
  // The box (289, 13, 307, 31) centres its 11 x 11 glyph at (292, 16).
  const std::vector<std::string> expected = {
      "WWWWWWWWWWWWW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW",
      "WKKKKKKKKKKKW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW", "WKKKKKKKKKKKW",
      "WWWWWWWWWWWWW",
  };
  // The area read is the 11 x 11 glyph with one pixel more on each side: 13 x 13 from (291, 15).
  // The white rim proves that the pressed glyph is a solid block of exactly that size.
  EXPECT_EQ(colour_rows(rect(291, 15, 304, 28)), expected);
  for (int32_t y = 13; y < 31; ++y) {
    for (int32_t x = 289; x < 307; ++x) ASSERT_EQ(element_at(x, y), kW16ElementRestoreBoxPressed) << x << "," << y;
  }
  // The tag also holds the offset inside the box: 293 - 289 = 4 and 17 - 13 = 4.
  EXPECT_EQ(tag(293, 17), w16_chrome_tag_value(kW16ElementRestoreBoxPressed, 4, 4));

  // Clearing the window alone releases the box. The box number stays at 2 and must have no effect
  // without a window.
  w16_frame_state.caption_box_window = 0;
  w16_paint_frame(w);
  const std::vector<std::string> released = {
      "WWWWWWWWWWWWW", "WKKKKKKKKKKKW", "WKWWWWWKWWWKW", "WKWWWWWKWWWKW", "WKWWWWWKWWWKW", "WKWWWWWKWWWKW",
      "WKWWWWWKWWWKW", "WKKKKKKKWWWKW", "WKWWWWWWWWWKW", "WKWWWWWWWWWKW", "WKWWWWWWWWWKW", "WKKKKKKKKKKKW",
      "WWWWWWWWWWWWW",
  };
  EXPECT_EQ(colour_rows(rect(291, 15, 304, 28)), released);
  EXPECT_EQ(element_at(300, 20), kW16ElementRestoreBox);
}

TEST_F(W16Skin, ScrollBarsGoldenAndTrackParity) {
  W16Window* w = make_window(kWsPopup | kWsThickFrame | kWsVScroll | kWsHScroll, 20, 20, 120, 90);
  w->scroll_max[0] = 100;
  w->scroll_pos[0] = 50;
  w->scroll_max[1] = 100;
  w16_frame_state.scroll_window = w->handle;
  w16_frame_state.scroll_bar = 1;
  w16_frame_state.scroll_part = 1;
  w16_paint_frame(w);
  expect_golden("skin_scroll_bars.txt", picture(w->window_rect));

  W16FrameLayout f;
  w16_frame_layout(w, &f);
  for (int32_t bar = 0; bar < 2; ++bar) {
    W16ScrollBarLayout l;
    w16_scroll_bar_layout(w, f, bar, &l);
    ASSERT_FALSE(w16_rect_is_empty(l.track));
    int32_t checked = 0;
    for (int32_t y = l.track.top; y < l.track.bottom; ++y) {
      for (int32_t x = l.track.left; x < l.track.right; ++x) {
        // The thumb is painted over the track, so its pixels do not follow the checkered pattern.
        if ((x >= l.thumb.left && x < l.thumb.right && y >= l.thumb.top && y < l.thumb.bottom)) continue;
        // The pattern hangs on screen coordinates, not on the bar's corner: an odd sum is black,
        // so (30, 41) is black and (30, 40) white.
        ASSERT_EQ(pixel(x, y), ((x + y) & 1) != 0 ? kIndexBlack : kIndexWhite) << x << "," << y;
        ASSERT_EQ(element_at(x, y), bar == 1 ? kW16ElementVScrollTrack : kW16ElementHScrollTrack);
        ++checked;
      }
    }
    // Without this count the test would pass unnoticed if the thumb covered the whole track.
    EXPECT_GT(checked, 100);
  }
}

TEST_F(W16Skin, SizeBoxWithAndWithoutASizingBorder) {
  const std::vector<std::string> with_glyph = {
      "KKKKKKKKKKKKKKKK", "KWWWWWWWWWWWWWWW", "KWWWWWWWWWWWWWWW", "KWWKKKKKKWWWWWWW",
      "KWWKWWWWKWWWWWWW", "KWWKWWWWKWWWWWWW", "KWWKWWWWKKKKKWWW", "KWWKWWWWKWWWKWWW",
      "KWWKKKKKKWWWKWWW", "KWWWWWKWWWWWKWWW", "KWWWWWKWWWWWKWWW", "KWWWWWKWWWWWKWWW",
      "KWWWWWKKKKKKKWWW", "KWWWWWWWWWWWWWWW", "KWWWWWWWWWWWWWWW", "KWWWWWWWWWWWWWWW",
  };
  // Without a sizing border the corner keeps its black top row and left column, and the rest is
  // white with no glyph.
  std::vector<std::string> plain(16, "K" + std::string(15, 'W'));
  plain[0] = std::string(16, 'K');
  for (const auto& [border, expected] : {std::pair{kWsThickFrame, with_glyph}, std::pair{kWsBorder, plain}}) {
    SCOPED_TRACE(border);
    // The size box is the corner where the two bars meet, so both bars are asked for.
    W16Window* w = make_window(kWsPopup | border | kWsVScroll | kWsHScroll, 20, 20, 120, 90);
    w16_paint_frame(w);
    W16FrameLayout f;
    w16_frame_layout(w, &f);
    ASSERT_EQ(f.size_box.right - f.size_box.left, 16);
    EXPECT_EQ(colour_rows(f.size_box), expected);
    EXPECT_EQ(tag(f.size_box.left + 15, f.size_box.top + 15), w16_chrome_tag_value(kW16ElementSizeBox, 15, 15));
    DestroyWindow(w->handle);
  }
}

}  // namespace
