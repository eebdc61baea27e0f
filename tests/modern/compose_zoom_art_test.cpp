// The square art of the zoom layer's picture: the pool's pass against the one-thread pass (the
// verify mode's X lines), a redraw that skips what the pass drew against a complete one, the
// detached pass, pixels without a cell and rectangles outside the picture.
#include "modern/compose/compose_zoom_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "host/host_pool.h"
#include "host/host_verify.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_map.h"
#include "modern/compose/compose_zoom_pixels.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_trace.h"
#include "support/pool_starts.h"
#include "support/test_env.h"

namespace {

// Checks the square pass by drawing the same mapped picture in several ways and comparing pixels,
// drawn rectangles and log lines. Each test first fills the zoom map through map_world, which the
// draw calls then read. The tests that vary the pool size turn the verify mode on and read back
// the lines captured for that size. Verify mode, pool cap and the current square are shared by the
// whole process, so TearDown puts them back.
bool zart_same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// Changing the variable is not enough: host_modern_verify_read has to run afterwards for the new
// value to take effect.
void zart_test_verify(bool on) {
  if (on) {
    test_setenv("QOR64_MODERN_VERIFY", "1");
  } else {
    test_unsetenv("QOR64_MODERN_VERIFY");
  }
  host_modern_verify_read();
}

class ComposeZoomArt : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    // The pattern changes the low five bits of a cell's colour from pixel to pixel, so a sample
    // taken one pixel off usually gives another colour. Pixel (1, 2) of a cell, for example, is
    // changed by 5 + 6 = 11.
    pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t x, int32_t y) {
      return PackFake::terrain_cell_colour(c, r) ^ uint32_t((x * 5 + y * 3) & 31);
    });
    pack.install();
    // The value runs through 0, 16, 32 and 48 along each row and column, so neighbouring squares
    // differ.
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, uint32_t((x + y) % 4) << 4, 3);
  }
  // The fixture's own state is put back before the base class takes down the scene it belongs to.
  void TearDown() override {
    zart_test_verify(false);
    parallel_set_cap(0);
    compose_zoom_square() = ComposeZoomSquare{};
    ComposeSceneTest::TearDown();
  }
  // The map of a w x h picture showing the world from (ox, oy) at scale world pixels per pixel.
  static void map_world(int32_t w, int32_t h, double ox, double oy, double scale) {
    // compose_zoom_map_note is given no square; it goes by this shared one, so the square has to
    // be set before each note.
    ComposeZoomSquare& s = compose_zoom_square();
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const double wx = ox + x * scale, wy = oy + y * scale;
        // The cast cuts towards zero, which finds the right square for positions from 0 up; a
        // negative origin would need rounding down.
        const int32_t c = static_cast<int32_t>(wx / 32), r = static_cast<int32_t>(wy / 32);
        // Squares are numbered column by column, 50 to a column, and wrap after 80 columns and 50
        // rows. From (37.5, 20.25) pixel (0, 0) lies in column 1, row 0: square 50, at 5.5 and
        // 20.25 inside it. The offsets use the unwrapped column and row, so they stay within 0 to
        // 32.
        s = ComposeZoomSquare{1, (c % 80) * 50 + r % 50, wx - c * 32, wy - r * 32, scale};
        compose_zoom_map_note(x, y, w, h);
      }
    // Switched off after the last pixel, so that its square does not stay current for later calls.
    s.on = 0;
  }
};

TEST_F(ComposeZoomArt, ThePoolsPassEqualsTheOneThreadPass) {
  constexpr int32_t kW = 400, kH = 200;
  map_world(kW, kH, 37.5, 20.25, 0.75);
  // Both pictures start from the same colour, so a pixel that neither pass draws compares equal as
  // well.
  std::vector<uint32_t> one(size_t(kW) * kH, 0x123456u), all(one);
  const Rect whole{0, 0, kW, kH};
  Rect out{};
  uint64_t earliest = 0;
  // The reference is drawn before the verify mode goes on and with 2 as the mode, which keeps it
  // on one thread.
  ASSERT_EQ(compose_zoom_squares(one.data(), kW, kH, &whole, 1, 2, &out, &earliest), 1) << "detached: one thread";
  EXPECT_TRUE(zart_same(out, whole));
  zart_test_verify(true);
  // 80,000 pixels in 200 rows: the pool's pass wherever the pool has a second thread, the same pixels at every size.
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    const size_t pooled = worker_count() > 1 ? 1u : 0u;
    // Picture and cell cache start afresh for each size; otherwise a pass that drew nothing would
    // still match the pixels of the size before.
    std::fill(all.begin(), all.end(), 0x123456u);
    // A capture for each size keeps the lines of one pool from being counted for the next.
    ComposeXLineCapture log;
    compose_cell_cache_free();
    ASSERT_EQ(compose_zoom_art(all.data(), kW, kH, &whole, 1, &out), 1);
    EXPECT_TRUE(zart_same(out, whole));
    EXPECT_EQ(all, one);
    const auto pixels = log.lines(5), state = log.lines(6);
    ASSERT_EQ(pixels.size(), pooled) << "the pass ran on the pool";
    ASSERT_EQ(state.size(), pooled);
    // With a single worker there is no pool pass, so there are no lines to look into.
    if (pooled == 0) continue;
    EXPECT_EQ(pixels[0].count, 0u);
    EXPECT_EQ(pixels[0].total, uint64_t(kW) * kH);
    EXPECT_EQ(state[0].count, 0u) << "the cell cache as one thread leaves it";
  }

  // The shared picture takes the colours where it overlaps, shifted by its offset.
  std::vector<uint32_t> shared(100 * 50, 0);
  compose_zoom_picture_set(shared.data(), 100, 50, 10, 20);
  // The shared picture's (0, 0) is the picture's (10, 20), and its last pixel (99, 49) is (109,
  // 69). The two corners together check the offset and the row length.
  ASSERT_EQ(compose_zoom_art(all.data(), kW, kH, &whole, 1, &out), 1);
  EXPECT_EQ(shared[0], one[size_t(20) * kW + 10]);
  EXPECT_EQ(shared[size_t(49) * 100 + 99], one[size_t(69) * kW + 109]);
}

TEST_F(ComposeZoomArt, ARedrawSkippingWhatThePassDrewEqualsACompletePass) {
  constexpr int32_t kW = 120, kH = 60;
  map_world(kW, kH, 100, 64, 1.5);
  std::vector<uint32_t> picture(size_t(kW) * kH, 0), shared(picture);
  compose_zoom_picture_set(shared.data(), kW, kH, 0, 0);
  const Rect first{0, 0, 60, 60};
  Rect out{};
  ASSERT_EQ(compose_zoom_art(picture.data(), kW, kH, &first, 1, &out), 1);
  // The drawn colour is kept to undo the mark later, when the comparison has to come out even.
  const uint32_t drawn = picture[10 * kW + 10];
  picture[10 * kW + 10] = 0xABCDEFu;  // a marked pixel the redraw must leave
  const Rect both[2] = {Rect{0, 0, 60, 60}, Rect{60, 0, 120, 60}};
  ComposeXLineCapture log;
  zart_test_verify(true);
  // The first rectangle was drawn by the call above and is skipped, which is why the marked pixel
  // survives and the returned rectangle begins at column 60.
  ASSERT_EQ(compose_zoom_art_redraw(picture.data(), kW, kH, both, 2, 0, &out), 1);
  EXPECT_TRUE(zart_same(out, (Rect{60, 0, 120, 60}))) << "only the second rectangle was left to draw";
  EXPECT_EQ(picture[10 * kW + 10], 0xABCDEFu);
  EXPECT_EQ(shared[10 * kW + 100], picture[10 * kW + 100]);
  const auto check = log.lines(10);
  ASSERT_EQ(check.size(), 1u);
  EXPECT_EQ(check[0].count, 1u) << "the pixel changed by hand differs from a complete pass";
  EXPECT_EQ(check[0].total, uint64_t(kW) * kH);
  // Values 4 and 5 give the place of the differing pixel, here (10, 10). When nothing differs,
  // value 4 is -1.
  EXPECT_EQ(check[0].v[4], 10);
  EXPECT_EQ(check[0].v[5], 10);
  picture[10 * kW + 10] = drawn;
  // The comparison is run by itself after the colour is put back. The capture still holds the
  // first line, so the new one is at index 1.
  compose_square_map_verify(picture.data(), kW, kH, both, 2);
  ASSERT_EQ(log.lines(10).size(), 2u);
  EXPECT_EQ(log.lines(10)[1].count, 0u);
  EXPECT_EQ(log.lines(10)[1].v[4], -1);
}

TEST_F(ComposeZoomArt, ADetachedRedrawIsOneJobAndLeavesTheSharedPicture) {
  constexpr int32_t kW = 400, kH = 200;
  map_world(kW, kH, 0, 0, 1.0);
  std::vector<uint32_t> shared(size_t(kW) * kH, 0);
  compose_zoom_picture_set(shared.data(), kW, kH, 0, 0);
  const Rect whole{0, 0, kW, kH};
  zart_test_verify(true);
  std::vector<uint32_t> first;
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    // A new picture for each size, since a detached redraw has to draw the whole of it again
    // without help from an earlier pass.
    std::vector<uint32_t> picture(size_t(kW) * kH, 0);
    Rect out{};
    ComposeXLineCapture log;
    ASSERT_EQ(compose_zoom_art_redraw(picture.data(), kW, kH, &whole, 1, 1, &out), 1);
    EXPECT_TRUE(zart_same(out, whole));
    EXPECT_TRUE(log.lines(5).empty()) << "no pool pass to verify";
    EXPECT_EQ(shared, std::vector<uint32_t>(size_t(kW) * kH, 0));
    EXPECT_NE(picture[0], 0u);
    EXPECT_EQ(compose_self().square_map.cells[0].mark, 0) << "no record marked";
    // The first size's picture serves as the reference for the others.
    if (first.empty()) first = picture;
    EXPECT_EQ(picture, first);
  }
}

TEST_F(ComposeZoomArt, APixelTakesItsSquaresTerrainAtItsPoint) {
  constexpr int32_t kW = 40, kH = 30;
  constexpr double kX = 70.5, kY = 100.25;
  for (const double scale : {1.25, 3.0}) {
    map_world(kW, kH, kX, kY, scale);
    std::vector<uint32_t> picture(size_t(kW) * kH, 0);
    const Rect whole{0, 0, kW, kH};
    Rect out{};
    ASSERT_EQ(compose_zoom_art(picture.data(), kW, kH, &whole, 1, &out), 1);
    for (const auto& p : {std::pair{3, 25}, std::pair{17, 2}, std::pair{39, 29}}) {
      // Pixel (3, 25) at scale 1.25 shows world point (74.25, 131.5). It is passed as whole pixel
      // (74, 131) with the fractions 16,384 and 32,768 in 65,536ths.
      const double wx = kX + p.first * scale, wy = kY + p.second * scale;
      const int64_t ix = static_cast<int64_t>(wx), iy = static_cast<int64_t>(wy);
      uint32_t terrain = 0;
      ASSERT_EQ(compose_zoom_square_terrain(pack.state(), ix, iy, uint32_t((wx - ix) * 65536),
                                            uint32_t((wy - iy) * 65536), scale, &terrain),
                1);
      // The sampler's fraction is a 2,048th of a pixel here: a channel may round one apart.
      const uint32_t got = picture[size_t(p.second) * kW + size_t(p.first)];
      // The channels are compared one at a time, as a difference of one in a whole colour could
      // carry into the next channel.
      for (int32_t shift = 0; shift <= 16; shift += 8)
        EXPECT_LE(std::abs(int32_t(got >> shift & 0xFF) - int32_t(terrain >> shift & 0xFF)), scale > 2 ? 1 : 0)
            << scale << ": " << p.first << "," << p.second;
    }
  }
}

TEST_F(ComposeZoomArt, APixelWithoutACellKeepsItsColourAndTheRowGoesOn) {
  constexpr int32_t kW = 64, kH = 2;
  map_world(kW, kH, 0, 0, 1.0);  // squares 0 and 1 of row 0
  // The cache holds square 1's cell and is full otherwise: square 0's cell cannot be had.
  const int32_t step = compose_terrain_step(16, 1.0, 1.0);
  // Square 50 is column 1, row 0. It has to enter the cache before the filling below, or it would
  // find no room either.
  ASSERT_NE(compose_scaled_image(compose_self().square_keys[50], compose_self().square_terrain[50], step), nullptr);
  // The loop goes by the cache's own count, since square 50's cell already takes one place.
  for (int32_t i = 0; compose_self().cell_cache_count < kComposeCellCacheMax; ++i)
    compose_scaled_image(0x1000u + uint32_t(i) * 16u, 3, step);
  std::vector<uint32_t> picture(size_t(kW) * kH, 0x777777u);
  // The second rectangle starts right of the 64 pixel wide picture and the third ends left of it.
  const Rect rects[3] = {Rect{0, 0, kW, kH}, Rect{100, 0, 200, 2}, Rect{-50, -50, -1, 10}};
  Rect out{};
  uint64_t earliest = 0;
  // Columns 0 to 31 belong to square 0 and are left out, so the returned rectangle starts at 32:
  // it tells what was drawn, not what was asked for.
  ASSERT_EQ(compose_zoom_squares(picture.data(), kW, kH, rects, 3, 0, &out, &earliest), 1);
  EXPECT_EQ(picture[5], 0x777777u) << "square 0 kept its colour";
  EXPECT_NE(picture[40], 0x777777u) << "square 1 further on the row was drawn";
  EXPECT_TRUE(zart_same(out, (Rect{32, 0, 64, 2}))) << "rectangles outside add nothing";
  EXPECT_EQ(earliest, kComposeNever);
}

TEST_F(ComposeZoomArt, ARectangleOutsideThePictureDoesNotMakeThePassParallel) {
  constexpr int32_t kW = 400, kH = 100;  // 40,000 pixels: one thread
  map_world(kW, kH, 0, 0, 1.0);
  zart_test_verify(true);
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    std::vector<uint32_t> picture(size_t(kW) * kH, 0);
    // Counted whole, the two rectangles would come to 140,000 pixels; the second lies below row
    // 100 and adds none.
    const Rect rects[2] = {Rect{0, 0, kW, kH}, Rect{0, 250, 1000, 350}};
    ComposeXLineCapture log;
    Rect out{};
    uint64_t earliest = 0;
    ASSERT_EQ(compose_zoom_squares(picture.data(), kW, kH, rects, 2, 0, &out, &earliest), 1);
    EXPECT_TRUE(log.lines(5).empty()) << "the outside rectangle's 100,000 pixels count for nothing";
    // The same rectangle twice counts as 2 x 40,000 pixels: the sizes are added up without regard
    // to overlap.
    const Rect more[2] = {Rect{0, 0, kW, kH}, Rect{0, 0, kW, kH}};
    ASSERT_EQ(compose_zoom_squares(picture.data(), kW, kH, more, 2, 0, &out, &earliest), 1);
    EXPECT_EQ(log.lines(5).size(), worker_count() > 1 ? 1u : 0u) << "80,000 pixels inside go to a pool of two or more";
  }
}

}  // namespace
