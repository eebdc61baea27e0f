// The layer's copy of the map window: damage beside it, a resized window, the tracking outline,
// the blocks re-rendered after a one-square scroll (against a brute-force compare), a view that
// wraps, and the tag planes.
#include <gtest/gtest.h>

#include <vector>

#include "support/zoom_fresh_state.h"
#include "support/zoom_layer_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/zoom_state.h"

namespace {

// The window covers x 80..559 and y 40..455 of a 640 x 480 screen: 15 x 13 squares of 32 pixels,
// the size of the view that view_at sets.
constexpr uint16_t kCopyMap = 0x0200, kCopyBitmap = 0x0500;
constexpr int32_t kCopyW = 480, kCopyH = 416, kCopyX = 80, kCopyY = 40;

// The byte wraps at 256. One square to the right adds 32 * 7 + 5 = 229, so a picture left in its
// old place after a one-square scroll differs at every pixel.
uint8_t copy_world(int32_t x, int32_t y) { return static_cast<uint8_t>(x * 7 + y * 13 + (x >> 5) * 5); }

// The grown world rectangle the renderer is asked for, by the rule written out.
Rect copy_grown(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  // Four pixels of margin, out to whole squares, then one square more on each side. (360, 160,
  // 376, 176) gives (320, 96, 416, 224): on the left 356 falls in square 11, less one is 10, times
  // 32 is 320. Floor division keeps this right for a negative x0.
  return Rect{int32_t(32 * (zoom_div_floor(x0 - 4, 32) - 1)), int32_t(32 * (zoom_div_floor(y0 - 4, 32) - 1)),
              int32_t(32 * (zoom_div_ceil(x1 + 4, 32) + 1)), int32_t(32 * (zoom_div_ceil(y1 + 4, 32) + 1))};
}

bool copy_same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Drives the copy with a fake game whose bitmap shows a known world at the current view, while the
// screen buffer is filled separately. A test can thus tell which of the two a pixel was taken
// from, and the recorder lists the world rectangles asked for again.
class ZoomLayerCopy : public ZoomFreshState, public ::testing::Test {
 protected:
  // The window and the bitmap must exist before view_at, which paints into the bitmap and marks
  // all of it as pending.
  void SetUp() override {
    zoom_reset();
    game.map_window(kCopyMap, Rect{kCopyX, kCopyY, kCopyX + kCopyW, kCopyY + kCopyH});
    game.set_offscreen_bitmap(kCopyBitmap);
    game.add_bitmap(kCopyBitmap, kCopyW, kCopyH);
    screen.assign(640 * 480, 0xEE);
    palette.assign(768, 0);
    view_at(10, 5);
  }
  // The game's view at (left, top) squares with the bitmap showing the world there.
  void view_at(int32_t left, int32_t top, int32_t scroll_x = 0) {
    game.set_view(left, scroll_x, top, 0, 15, 13);
    // Has to run before the view is read below, as the bitmap is painted from the view's new world
    // position: square 10 with a scroll of 8 starts at 328.
    zoom_view_update();
    ZoomLayerGame::Bitmap& b = game.bitmaps[kCopyBitmap];
    const ZoomMapView& v = *zoom_view();
    for (int32_t y = 0; y < b.height; ++y)
      for (int32_t x = 0; x < b.width; ++x) b.pixels[size_t(y) * b.width + x] = copy_world(v.x + x, v.y + y);
    *zoom_pending_bitmap_rect() = Rect{0, 0, 0x7FFF, 0x7FFF};
  }
  // With no argument the damage is empty, and whatever the copy takes is then due to the view, the
  // window, the palette, the tags or the bitmap's pending rectangle.
  void frame(Rect damage = Rect{0, 0, 0, 0}) { zoom_take_core_frame(screen.data(), 640, 480, palette.data(), &damage); }
  // Uses the full window width as the stride, so it holds only while the copy is 480 wide. The
  // resize test indexes with 400 itself.
  uint8_t at(int32_t x, int32_t y) const { return zoom_map_copy()->pixels[size_t(y) * kCopyW + x]; }
  ZoomLayerGame game;
  ZoomStepsRecorder recorder;
  std::vector<uint8_t> screen, palette;
};

TEST_F(ZoomLayerCopy, DamageBesideTheWindowOnlyUpdatesSettled) {
  frame();
  ASSERT_NE(zoom_map_copy()->pixels, nullptr);
  EXPECT_EQ(zoom_map_copy()->settled, 1);
  EXPECT_EQ(zoom_copy_current(), 1);
  const uint8_t before = at(5, 5);
  Rect changed{};
  // Taking the rectangle also clears it, so the second call returns 0 and the later check sees
  // only what the next frame adds.
  EXPECT_EQ(zoom_take_changed_rect(&changed), 1);
  EXPECT_EQ(changed.x0, kCopyX);
  EXPECT_EQ(changed.x1, kCopyX + kCopyW);
  EXPECT_EQ(zoom_take_changed_rect(&changed), 0) << "taken";
  recorder.invalidated.clear();
  // A value the copy does not hold at (5, 5), so a wrong copy from the screen would be noticed
  // there.
  std::fill(screen.begin(), screen.end(), uint8_t{0x11});
  game.set16(gg::g_mapViewLeft.base(), 11);  // the game moved on; its window does not show it yet
  frame(Rect{0, 0, 70, 30});
  EXPECT_EQ(at(5, 5), before) << "nothing copied";
  EXPECT_EQ(zoom_map_copy()->settled, 0);
  EXPECT_EQ(zoom_copy_current(), 0);
  EXPECT_TRUE(recorder.invalidated.empty());
  EXPECT_EQ(zoom_take_changed_rect(&changed), 0);
}

TEST_F(ZoomLayerCopy, AResizedWindowIsMadeAgainWholeFromTheBitmap) {
  frame();
  game.windows[kCopyMap].visible.clear();  // covered: only the bitmap shows the map
  game.map_window(kCopyMap, Rect{kCopyX, kCopyY, kCopyX + 400, kCopyY + kCopyH});
  // Cleared again after map_window, so the window stays covered whatever region that call sets up.
  game.windows[kCopyMap].visible.clear();
  *zoom_pending_bitmap_rect() = Rect{0, 0, 0, 0};
  const uint32_t port_size = zoom_port_size_count();
  // Neither damage nor a pending bitmap rectangle is given, which leaves the new size as the only
  // cause for taking the whole picture again.
  frame();
  const ZoomMapCopy& c = *zoom_map_copy();
  ASSERT_EQ(c.width, 400);
  int32_t wrong = 0;
  for (int32_t y = 0; y < kCopyH; ++y)
    for (int32_t x = 0; x < 400; ++x) wrong += c.pixels[size_t(y) * 400 + x] != game.bitmaps[kCopyBitmap].pixels[size_t(y) * kCopyW + x];
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(zoom_port_size_count(), port_size + 1) << "a bitmap of another size than the window";
}

TEST_F(ZoomLayerCopy, PixelsUnderTheTrackingOutlineComeFromTheBitmap) {
  // One flat value in the bitmap and another on the screen make each copied pixel name its source.
  std::fill(game.bitmaps[kCopyBitmap].pixels.begin(), game.bitmaps[kCopyBitmap].pixels.end(), uint8_t{0x55});
  std::fill(screen.begin(), screen.end(), uint8_t{0xAA});
  game.outline = Rect16{100, 60, 300, 200};
  game.outline_thickness = 3;
  frame(Rect{0, 0, 640, 480});
  // The strips lie inside the outline, whose right and bottom edges are exclusive. With thickness
  // 3 they cover x 100..102 and 297..299, y 60..62 and 197..199; the cases test both sides of
  // these limits.
  const struct {
    int32_t x, y;  // screen
    uint8_t want;
  } cases[] = {{100, 60, 0x55}, {150, 61, 0x55}, {150, 62, 0x55}, {150, 63, 0xAA}, {101, 100, 0x55}, {102, 100, 0x55},
               {103, 100, 0xAA}, {296, 100, 0xAA}, {297, 100, 0x55}, {299, 100, 0x55}, {300, 100, 0xAA},
               {150, 197, 0x55}, {150, 199, 0x55}, {150, 200, 0xAA}, {99, 100, 0xAA}, {150, 150, 0xAA}};
  for (const auto& c : cases) EXPECT_EQ(at(c.x - kCopyX, c.y - kCopyY), c.want) << c.x << "," << c.y;
}

// Builds the expected list independently, in the order the copy must ask for it: changed blocks
// row by row, then the strip that scrolled out, then the covered part at its new and its old
// place.
TEST_F(ZoomLayerCopy, AOneSquareScrollReRendersOnlyTheExposedBandAndTheCoveredParts) {
  // The right 80 pixels of the window lie under another window.
  // Views 8 pixels into their squares, so that one block more or less moves a grown rectangle's edge.
  view_at(10, 5, 8);
  game.windows[kCopyMap].visible = {Rect{kCopyX, kCopyY, kCopyX + 400, kCopyY + kCopyH}};
  for (int32_t y = 0; y < kCopyH; ++y)
    for (int32_t x = 0; x < 400; ++x) screen[size_t(y + kCopyY) * 640 + x + kCopyX] = copy_world(328 + x, 160 + y);
  ASSERT_EQ(zoom_set_level(1, 0, 0, 0, nullptr), 0);
  // An active layer lets the next frame compare with the old picture block by block. The wrap test
  // leaves it inactive and gets the whole area instead.
  zoom_layer().active = 1;
  frame();
  // Kept as a separate vector because the next frame replaces the copy's pixels.
  const std::vector<uint8_t> old(zoom_map_copy()->pixels, zoom_map_copy()->pixels + kCopyW * kCopyH);
  recorder.invalidated.clear();

  view_at(11, 5, 8);  // one square right
  for (int32_t y = 0; y < kCopyH; ++y)
    for (int32_t x = 0; x < 400; ++x) screen[size_t(y + kCopyY) * 640 + x + kCopyX] = copy_world(360 + x, 160 + y);
  frame();
  const uint8_t* now = zoom_map_copy()->pixels;

  // Brute force: a block is drawn again when any of its pixels differs from the old picture moved by
  // 32, or has no old pixel.
  std::vector<Rect> want;
  // 416 rows make 26 block rows of 16; rounding up would keep a shorter last one.
  for (int32_t row = 0; row < (kCopyH + 15) / 16; ++row) {
    std::vector<bool> marked(kCopyW / 16, false);
    for (int32_t j = 0; j < kCopyW / 16; ++j)
      for (int32_t y = 16 * row; y < std::min(16 * row + 16, kCopyH) && !marked[size_t(j)]; ++y)
        for (int32_t x = 16 * j; x < 16 * j + 16 && !marked[size_t(j)]; ++x)
          marked[size_t(j)] = x + 32 >= kCopyW || old[size_t(y) * kCopyW + x + 32] != now[size_t(y) * kCopyW + x];
    // The bound is tested before the old picture is read, since x + 32 from 448 on would run into
    // the next row. Those columns are blocks 28 and 29.
    for (int32_t j = 0; j < kCopyW / 16;) {
      if (!marked[size_t(j)]) {
        ++j;
        continue;
      }
      int32_t k = j;
      while (k < kCopyW / 16 && marked[size_t(k)]) ++k;
      // Neighbouring marked blocks become one rectangle. In row 0 blocks 28 and 29 give world x
      // 808..840 and y 160..176, which grows to (768, 96, 896, 224).
      want.push_back(copy_grown(360 + 16 * j, 160 + 16 * row, 360 + 16 * k, 160 + std::min(16 * row + 16, kCopyH)));
      j = k;
    }
  }
  ASSERT_EQ(want.size(), 26u) << "only the exposed 32-pixel band, one run a block row";
  want.push_back(copy_grown(328, 160, 360, 576));  // the old picture's strip left of the new
  want.push_back(copy_grown(360 + 400, 160, 360 + 480, 576));  // the covered part, new position
  want.push_back(copy_grown(328 + 400, 160, 328 + 480, 576));  // and old
  ASSERT_EQ(recorder.invalidated.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(copy_same(recorder.invalidated[i], want[i])) << i;
  for (int32_t y = 0; y < kCopyH; ++y)
    for (int32_t x = 0; x < kCopyW; ++x) ASSERT_EQ(now[size_t(y) * kCopyW + x], copy_world(360 + x, 160 + y));
}

// Differences are folded into -1280..1279, half the world's 2560 each way: -2559 + 2560 = 1.
// Without this, the step from 2559 to 0 would count as a move across nearly the whole world.
TEST_F(ZoomLayerCopy, AViewThatWrapsFrom2559To0IsAMoveOfOnePixel) {
  EXPECT_EQ(zoom_wrap_x(-2559), 1);
  EXPECT_EQ(zoom_wrap_x(2559), -1);
  EXPECT_EQ(zoom_wrap_x(1280), -1280);
  EXPECT_EQ(zoom_wrap_x(1279), 1279);
  view_at(79, 5, 31);
  ASSERT_EQ(zoom_view()->x, 2559);
  frame();
  recorder.invalidated.clear();
  view_at(0, 5);
  *zoom_pending_bitmap_rect() = Rect{0, 0, 0, 0};  // a move alone, with nothing damaged
  frame();
  EXPECT_EQ(zoom_map_copy()->position_x, 0);
  ASSERT_FALSE(recorder.invalidated.empty());
  // The whole area, 480 wide, grows to x -64..544, which is 608. The bound of 700 admits that and
  // catches a rectangle stretched around the world.
  for (const Rect& r : recorder.invalidated) EXPECT_LT(r.x1 - r.x0, 700) << r.x0 << ".." << r.x1;
  // Not saved (the layer is not active): the whole area at the new place, then the old strip.
  EXPECT_TRUE(copy_same(recorder.invalidated[0], copy_grown(0, 160, kCopyW, 160 + kCopyH)));
  // The column left behind is given as -1, not 2559, so that it stays beside the new view; it
  // grows to x -64..64.
  EXPECT_TRUE(copy_same(recorder.invalidated[1], copy_grown(-1, 160, 0, 160 + kCopyH)));
}

TEST_F(ZoomLayerCopy, TagPlanesFollowTheChromeTaggingSwitch) {
  game.windows[kCopyMap].visible.clear();
  frame();
  const ZoomMapView& v = *zoom_view();
  ASSERT_EQ(zoom_copy_contains(v.x + 3, v.y + 4), 1);
  EXPECT_EQ(zoom_copy_pixel(v.x + 3, v.y + 4), copy_world(v.x + 3, v.y + 4));
  EXPECT_EQ(zoom_copy_tag(v.x + 3, v.y + 4, 1), 0u) << "no planes while tagging is off";
  EXPECT_EQ(zoom_copy_contains(v.x + kCopyW, v.y), 0);
  ZoomLayerGame::Bitmap& b = game.bitmaps[kCopyBitmap];
  b.tags[0].assign(size_t(kCopyW) * kCopyH, 0x11);
  b.tags[1].assign(size_t(kCopyW) * kCopyH, 0x22);
  // Row 4, column 3 is the pixel asked for below. Its odd value shows that the plane and the
  // position are both right, as a neighbour would give 0x22 and the other plane 0x11.
  b.tags[1][size_t(4) * kCopyW + 3] = 0xABCD;
  game.tagging = 1;
  frame();
  EXPECT_EQ(zoom_copy_tag(v.x + 3, v.y + 4, 1), 0xABCDu) << "the whole window taken again with its tags";
  EXPECT_EQ(zoom_copy_tag(v.x + 3, v.y + 4, 0), 0x11u);
  game.tagging = 0;
  frame();
  EXPECT_EQ(zoom_copy_tag(v.x + 3, v.y + 4, 1), 0u);

  ZoomSnesSquare record{};
  EXPECT_EQ(zoom_map_window_copy(0x0999, &record), 0);
  ASSERT_EQ(zoom_map_window_copy(kCopyMap, &record), 1);
  EXPECT_EQ(record.x, kCopyX);
  EXPECT_EQ(record.width, kCopyW);
  // The record points at the copy's own pixels and palette and holds no duplicate of them.
  EXPECT_EQ(record.pixels, zoom_map_copy()->pixels);
  EXPECT_EQ(record.colours, zoom_copy_palette());
  EXPECT_EQ(zoom_point_in_view(v.x, v.y), 1);
  EXPECT_EQ(zoom_point_in_view(v.x - 1, v.y), 0);
}

TEST_F(ZoomLayerCopy, APaletteChangeIsKeptPackedAndAsksForAPaletteRedraw) {
  palette[3 * 9] = 0x12;
  palette[3 * 9 + 1] = 0x34;
  palette[3 * 9 + 2] = 0x56;
  frame();
  // The palette comes as three bytes an index, so index 9 starts at byte 27, and the first byte
  // ends up highest in the packed value.
  EXPECT_EQ(zoom_copy_palette()[9], 0x123456u);
  ASSERT_EQ(recorder.redraws.size(), 1u);
  EXPECT_EQ(recorder.redraws[0], 1);
  frame();
  EXPECT_EQ(recorder.redraws.size(), 1u) << "the same palette again";
}

}  // namespace
