// The 16.16 samplers, the view rectangles of the one mapping, asset frames and the rounding
// routine the layers share.
#include "modern/compose/compose_fixed.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"

namespace {

// The two-lane sampler one channel at a time.
uint32_t fixed_model(const uint32_t* px, int32_t n, int32_t x, int32_t y) {
  // Pixel centres lie at half coordinates, so half a pixel comes off first: x = 32768 gives u = 0,
  // which is pixel 0 with no share of its neighbour.
  const int32_t u = x - 32768, v = y - 32768;
  const auto clamp = [n](int32_t i) { return std::clamp(i, 0, n - 1); };
  // Both neighbours are clamped separately, so outside the picture they become the same edge pixel
  // and the weight no longer matters. The shift rounds down: u = -1 gives column -1, clamped to 0.
  const int32_t c0 = clamp(u >> 16), c1 = clamp((u >> 16) + 1), r0 = clamp(v >> 16), r1 = clamp((v >> 16) + 1);
  // Only the top eight bits of the fraction are used as weight, so weights run from 0 to 255 and
  // the neighbour never gets the full 256.
  const uint32_t fx = (u >> 8) & 255, fy = (v >> 8) & 255;
  uint32_t out = 0;
  for (int32_t s = 0; s < 32; s += 8) {
    const auto at = [&](int32_t r, int32_t c) { return (px[r * n + c] >> s) & 255; };
    // Rounding happens after the horizontal blend and again after the vertical one, so the order
    // of the two is part of the exact result. Halfway between 0 and 255 gives (128 * 255 + 128) >>
    // 8 = 128.
    const uint32_t top = (fx * at(r0, c1) + (256 - fx) * at(r0, c0) + 128) >> 8;
    const uint32_t bottom = (fx * at(r1, c1) + (256 - fx) * at(r1, c0) + 128) >> 8;
    out |= ((fy * bottom + (256 - fy) * top + 128) >> 8) << s;
  }
  return out;
}

std::vector<uint32_t> fixed_picture(int32_t n, uint32_t seed) {
  // A fixed seed makes the picture the same on each run, so a failing coordinate can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(n) * n);
  for (uint32_t& p : px) p = rng();
  return px;
}

TEST(ComposeFixed, TheTwoLaneBilinearEqualsThePerChannelModel) {
  const auto px = fixed_picture(8, 11);
  std::mt19937 rng(5);
  // The range runs three pixels past either side of the 8-pixel picture, so the clamped cases are
  // drawn as well as the inner ones.
  std::uniform_int_distribution<int32_t> coordinate(-3 * 65536, 11 * 65536);
  for (int32_t i = 0; i < 20000; ++i) {
    const int32_t x = coordinate(rng), y = coordinate(rng);
    ASSERT_EQ(compose_sample_bilinear_fixed(px.data(), 8, x, y), fixed_model(px.data(), 8, x, y)) << x << ", " << y;
  }
  // At the picture's edge and beyond, the edge pixels repeat.
  EXPECT_EQ(compose_sample_bilinear_fixed(px.data(), 8, -500000, 32768), px[0]);
  EXPECT_EQ(compose_sample_bilinear_fixed(px.data(), 8, 9000000, 9000000), px[63]);
}

TEST(ComposeFixed, StepsUpTo98304TakeOneSampleAndAbove98304Two) {
  // Steps are 16.16, so 98304 is 1.5 source pixels. A step of 2.5 takes three samples, and from 4
  // pixels up the count stays at four, even for 1 << 30.
  const struct {
    int32_t step, taps;
  } cases[] = {{0, 1}, {98304, 1}, {98305, 2}, {131072, 2}, {163840, 3}, {262144, 4}, {262145, 4}, {1 << 30, 4}};
  for (const auto& c : cases) EXPECT_EQ(compose_cell_taps(c.step), c.taps) << c.step;

  const auto px = fixed_picture(16, 3);
  const int32_t x = 5 * 65536 + 1234, y = 7 * 65536 + 999;
  EXPECT_EQ(compose_cell_sample(px.data(), 16, x, y, 98304, 98304), compose_sample_bilinear_fixed(px.data(), 16, x, y));
  // Two taps across, one down: at x - s/2 + s/4 and x - s/2 + 3s/4, channels rounded.
  const int32_t s = 98305;
  // The multiplication comes before the division, so truncation happens once. With s = 98305 the
  // taps fall at x - 49152 + 24576 and x - 49152 + 73728, which is 24576 to either side of x.
  const uint32_t a = compose_sample_bilinear_fixed(px.data(), 16, x - s / 2 + s * 1 / 4, y);
  const uint32_t b = compose_sample_bilinear_fixed(px.data(), 16, x - s / 2 + s * 3 / 4, y);
  uint32_t expected = 0;
  // The mean rounds a half up: 10 and 11 give (10 + 11 + 1) / 2 = 11.
  for (int32_t k = 0; k < 32; k += 8) expected |= ((((a >> k) & 255) + ((b >> k) & 255) + 1) / 2) << k;
  EXPECT_EQ(compose_cell_sample(px.data(), 16, x, y, s, 65536), expected);
}

TEST(ComposeFixed, FloorIntTakesOneOffNegativeValues) {
  // The rule is to truncate and then subtract one below zero. It departs from a true floor only at
  // negative whole numbers: -2.0 gives -3, while -2.5 and -0.5 give the usual -3 and -1.
  const struct {
    double v;
    int32_t floor;
  } cases[] = {{-2.0, -3}, {-2.5, -3}, {-0.5, -1}, {0.0, 0}, {2.7, 2}};
  for (const auto& c : cases) EXPECT_EQ(compose_floor_int(c.v), c.floor) << c.v;
}

// With this mapping a source point (x, y) lands on client (10 + 2x, 2y), which is the sum behind
// the numbers in the tests.
class ComposeViewRects : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 640 x 480 frame shown at 2x with a 10-pixel border on the left of a 1300 x 1000 client.
    view = ViewMapping{};
    view.client_w = 1300, view.client_h = 1000;
    view.src_w = 640, view.src_h = 480;
    view.out_w = 1280, view.out_h = 960;
    view.out_x = 10, view.out_y = 0;
  }
  ViewMapping view;
};

bool view_equal(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

TEST_F(ComposeViewRects, ToViewGrowsClipsAndWidensByAPixel) {
  Rect out{};
  // An empty rectangle is kept here and still marks its point: (100, 50) maps to (210, 100), and
  // one pixel on each side gives 209 to 211 and 99 to 101.
  const Rect empty{100, 50, 100, 50};
  compose_rect_to_view(1300, 1000, &view, &empty, 0, &out);
  EXPECT_TRUE(view_equal(out, Rect{209, 99, 211, 101})) << "two client pixels around the point";
  const Rect whole{0, 0, 640, 480};
  // The margin of 8 is clipped back to the frame, so the picture maps to 10..1290 by 0..960. The
  // extra pixel then gives 9..1291 and 961, while the top stops at 0.
  compose_rect_to_view(1300, 1000, &view, &whole, 8, &out);
  EXPECT_TRUE(view_equal(out, Rect{9, 0, 1291, 961}));
  compose_rect_to_view(1000, 900, &view, &whole, 8, &out);
  EXPECT_TRUE(view_equal(out, Rect{9, 0, 1000, 900})) << "within the client";
  // At 3:2 the left edge truncates (1.5 to 1) and the right rounds up (4.5 to 5).
  view.out_w = 960;
  const Rect two{1, 0, 3, 1};
  compose_rect_to_view(1300, 1000, &view, &two, 0, &out);
  EXPECT_EQ(out.x0, 10 + 1 - 1);
  EXPECT_EQ(out.x1, 10 + 5 + 1);
}

TEST_F(ComposeViewRects, OutputRectOfAnEmptyOrClippedAwayRectangleIsEmpty) {
  Surface s{640, 480, nullptr, Rect{}};
  // The result starts as ones, so the zeros expected below must have been written by the call.
  Rect out{1, 1, 1, 1};
  const Rect empty{100, 50, 100, 50};
  compose_view_rect_out(1300, 1000, &view, &s, &empty, &out);
  EXPECT_TRUE(view_equal(out, Rect{0, 0, 0, 0}));
  const Rect beyond{700, 10, 800, 20};
  compose_view_rect_out(1300, 1000, &view, &s, &beyond, &out);
  EXPECT_TRUE(view_equal(out, Rect{0, 0, 0, 0}));
  // One source pixel covers client 210..212 by 100..102, and the extra pixel on each side gives
  // 209..213 by 99..103.
  const Rect r{100, 50, 101, 51};
  compose_view_rect_out(1300, 1000, &view, &s, &r, &out);
  EXPECT_TRUE(view_equal(out, Rect{209, 99, 213, 103})) << "the same arithmetic as to-view";
}

TEST_F(ComposeViewRects, FromViewCoversTheClientRectangleWithinTheFrame) {
  Rect out{};
  // The way back rounds outwards: (209 - 10) / 2 = 99.5 goes down to 99 and (213 - 10) / 2 = 101.5
  // goes up to 102. The source pixel at (100, 50) comes back with a pixel of surplus around it.
  const Rect c{209, 99, 213, 103};
  compose_rect_from_view(&view, 640, 480, &c, &out);
  EXPECT_TRUE(view_equal(out, Rect{99, 49, 102, 52}));
  const Rect all{0, 0, 1300, 1000};
  compose_rect_from_view(&view, 640, 480, &all, &out);
  EXPECT_TRUE(view_equal(out, Rect{0, 0, 640, 480}));
}

class ComposeAssetFrames : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
  PackFake pack;
};

TEST_F(ComposeAssetFrames, InterpolatedFramesGiveAPairAndAWeight) {
  const int32_t red = pack.add_solid(4, 4, 0xFFFF0000u);
  const int32_t blue = pack.add_solid(4, 4, 0xFF0000FFu);
  const int32_t a = pack.add_asset(3, red);
  pack.set_frames(a, {red, blue}, {100, 100}, 1);
  const int32_t still = pack.add_asset(4, blue);
  const int32_t missing = pack.add_asset(5, red);
  // Image 99 does not exist, so the blend has no partner; the call still succeeds with the first
  // frame alone.
  pack.set_frames(missing, {red, 99}, {100, 100}, 1);
  const int32_t stepped = pack.add_asset(6, red);
  pack.set_frames(stepped, {red, blue}, {100, 100});
  pack.install();
  // The clock and the phase are added and wrapped over the 200 of both frames. 1000 + 50 leaves
  // 50, half of the first frame, so the weight is 50 * 256 / 100 = 128; 1000 + 150 leaves 150,
  // inside the second frame.
  compose_self().anim_clock = 1000;
  PackImage first{}, second{};
  int32_t weight = -1;
  ASSERT_EQ(compose_asset_frames(&pack.state()->assets[a], 50, &first, &second, &weight), 0);
  EXPECT_EQ(first.pixels[0], 0xFFFF0000u);
  EXPECT_EQ(second.pixels[0], 0xFF0000FFu);
  EXPECT_EQ(weight, 128);
  ASSERT_EQ(compose_asset_frames(&pack.state()->assets[missing], 50, &first, &second, &weight), 0);
  EXPECT_EQ(weight, 0) << "no second image, no blend";
  ASSERT_EQ(compose_asset_frames(&pack.state()->assets[stepped], 150, &first, &second, &weight), 0);
  EXPECT_EQ(first.pixels[0], 0xFF0000FFu);
  EXPECT_EQ(weight, 0);
  ASSERT_EQ(compose_asset_frames(&pack.state()->assets[still], 0, &first, &second, &weight), 0);
  EXPECT_EQ(first.pixels[0], 0xFF0000FFu);
  // Here the missing image is the only one, so nothing can be shown and the call fails instead of
  // dropping a blend.
  pack.asset(still).image = 42;
  pack.install();
  EXPECT_NE(compose_asset_frames(&pack.state()->assets[still], 0, &first, &second, &weight), 0);
}

}  // namespace
