// The magnifier's geometry worked out by hand, its drawing over a small frame with a mask and a
// hole, the damage a change causes and the two tool windows laid out without overlapping.
#include <gtest/gtest.h>

#include <vector>

#include "present/pres_magnifier.h"

namespace {

TEST(PresMagnifier, AnchoredSetUp) {
  Magnifier m{};
  const Rect r{100, 100, 200, 150};
  pres_mag_setup(&m, &r, 150, 125, 640, 480, 3);
  EXPECT_EQ(m.factor, 3);
  EXPECT_EQ(m.mag_x0, 0) << "150 - 3 x 50 - 1 = -1 is clamped";
  EXPECT_EQ(m.mag_y0, 49);
  EXPECT_EQ(m.mag_x1, 300);
  EXPECT_EQ(m.mag_y1, 199);
  EXPECT_EQ(m.src_x0, 100);

  pres_mag_setup(&m, &r, 150, 125, 640, 480, 1);
  EXPECT_EQ(m.factor, 1);
  const Rect big{0, 0, 400, 300};
  pres_mag_setup(&m, &big, 10, 10, 640, 480, 3);
  EXPECT_EQ(m.factor, 1) << "neither 3 nor 2 fits";
  pres_mag_setup(&m, nullptr, 10, 10, 640, 480, 3);
  EXPECT_EQ(m.factor, 1);
  EXPECT_EQ(m.src_x1, 0);
}

TEST(PresMagnifier, EdgeSetUpGrowsAwayFromTheNearerEdges) {
  Magnifier m{};
  const Rect left_top{10, 20, 110, 70};
  EXPECT_EQ(pres_mag_setup_edge(&m, &left_top, 640, 480, 2), 1);
  EXPECT_EQ(m.mag_x0, 10);
  EXPECT_EQ(m.mag_y0, 20);
  const Rect right_bottom{500, 400, 600, 460};
  EXPECT_EQ(pres_mag_setup_edge(&m, &right_bottom, 640, 480, 2), 1);
  EXPECT_EQ(m.mag_x1, 600);
  EXPECT_EQ(m.mag_y0, 460 - 120);
  EXPECT_EQ(pres_mag_setup_edge(&m, &right_bottom, 640, 480, 1), 0);
  EXPECT_EQ(m.factor, 1);
}

TEST(PresMagnifier, PairKeepsOneFactorWithoutOverlap) {
  MagnifierPair p{};
  const Rect a{0, 0, 150, 100}, b{0, 120, 150, 220};
  pres_mag_pair_setup(&p, &a, &b, 640, 480, 2);
  EXPECT_EQ(p.a.factor, 2);
  EXPECT_EQ(p.b.factor, 2);
  EXPECT_TRUE(p.b.mag_y0 >= p.a.mag_y1 || p.a.mag_y0 >= p.b.mag_y1) << "outputs stacked apart";
  EXPECT_EQ(p.b.mag_y0, p.a.mag_y1 + 20) << "the source gap is kept";
  pres_mag_pair_setup(&p, &a, &b, 640, 480, 1);
  EXPECT_EQ(p.a.factor, 1);
  EXPECT_EQ(p.b.factor, 1);
}

TEST(PresMagnifier, MappingsBothWays) {
  const Magnifier m{2, 50, 60, 70, 80, 10, 20, 50, 60};
  int32_t gx = 0, gy = 0;
  EXPECT_EQ(pres_int_client_to_game(&m, 9, 20, &gx, &gy, 1), 1);
  EXPECT_EQ(gx, 49) << "left of the output rounds towards minus infinity";
  EXPECT_EQ(pres_int_client_to_game(&m, 9, 20, &gx, &gy, 0), 0);
  EXPECT_EQ(pres_int_client_to_game(&m, 13, 21, &gx, &gy, 0), 1);
  EXPECT_EQ(gx, 51);
  EXPECT_EQ(gy, 60);

  Rect out{};
  const Rect src{45, 65, 55, 70};
  pres_mag_rect_out(&m, &src, &out);
  EXPECT_EQ(out.x0, 10);
  EXPECT_EQ(out.y0, 30);
  EXPECT_EQ(out.x1, 20);
  const Rect client{11, 21, 14, 24};
  pres_mag_rect_in(&m, &client, &out);
  EXPECT_EQ(out.x0, 50);
  EXPECT_EQ(out.x1, 52);
  EXPECT_EQ(out.y1, 62);
  Rect inside{52, 62, 54, 64};
  EXPECT_EQ(pres_mag_rect_inside(&m, &inside), 1);
  EXPECT_EQ(inside.x0, 14);
  Rect across = src;
  EXPECT_EQ(pres_mag_rect_inside(&m, &across), 0);

  const Magnifier off_a{1, 0, 0, 1, 1, 0, 0, 1, 1}, off_b{1, 5, 5, 9, 9, 5, 5, 9, 9};
  EXPECT_EQ(pres_mag_differs(&off_a, &off_b), 0);
  EXPECT_EQ(pres_mag_differs(&m, &off_a), 1);
  EXPECT_EQ(pres_mag_differs(&m, &m), 0);
}

TEST(PresMagnifier, DamageOfAChange) {
  const Magnifier m{2, 50, 60, 70, 80, 10, 20, 50, 60};
  Rect out[8];
  const Rect far{300, 300, 310, 310};
  ASSERT_EQ(pres_mag_damage(&m, nullptr, 0, &far, out), 1);
  EXPECT_EQ(out[0].x0, 300);
  // A change inside the source: itself (it does not meet the output) and its magnified copy.
  const Rect in_source{55, 65, 60, 70};
  ASSERT_EQ(pres_mag_damage(&m, nullptr, 0, &in_source, out), 2);
  EXPECT_EQ(out[1].x0, 20);
  EXPECT_EQ(out[1].y1, 40);
  // A change across the output: the parts around it, the mask inside it.
  const Rect mask{12, 22, 16, 26};
  const Rect across{0, 0, 30, 30};
  ASSERT_EQ(pres_mag_damage(&m, &mask, 1, &across, out), 3);
  EXPECT_EQ(out[0].y1, 20);
  EXPECT_EQ(out[1].x1, 10);
  EXPECT_EQ(out[2].x0, 12);
}

TEST(PresMagnifier, BlitMagnifiesAroundMasksAndLeavesTheHole) {
  constexpr int32_t w = 12, h = 10;
  std::vector<uint32_t> src(w * h), dst(w * h, 0xEEEEEEEE);
  for (int32_t i = 0; i < w * h; ++i) src[i] = static_cast<uint32_t>(i);
  const Magnifier m{2, 1, 1, 3, 3, 6, 4, 10, 8};
  const Rect mask{6, 4, 7, 5};
  const Rect hole{2, 2, 3, 3};  // source pixel (2, 2)
  const Rect all{0, 0, w, h};
  pres_mag_blit(&m, &mask, 1, src.data(), dst.data(), w, h, &all, &hole);
  auto at = [&](int32_t x, int32_t y) { return dst[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(at(0, 0), src[0]) << "outside the output: 1:1";
  EXPECT_EQ(at(6, 4), src[4 * w + 6]) << "the mask shows unmagnified";
  EXPECT_EQ(at(7, 4), src[1 * w + 1]);
  EXPECT_EQ(at(7, 5), src[1 * w + 1]);
  EXPECT_EQ(at(9, 7), 0xEEEEEEEEu) << "source pixel (2, 2) is the hole";
  EXPECT_EQ(at(2, 2), 0xEEEEEEEEu) << "a 1:1 copy leaves the hole too";
  EXPECT_EQ(at(8, 4), src[1 * w + 2]);

  std::fill(dst.begin(), dst.end(), 0);
  pres_mag_copy_unmasked(src.data(), dst.data(), w, h, &all, &mask, 1);
  EXPECT_EQ(at(6, 4), 0u);
  EXPECT_EQ(at(7, 4), src[4 * w + 7]);
}

}  // namespace
