// View mapping: placements worked out by hand for the integer, 6:5 and fit cases, the classic
// editions' integer factor, and the point and rectangle mappings at the picture's edges.
#include <gtest/gtest.h>

#include "present/pres_view.h"

namespace {

struct Placement {
  int32_t cw, ch, sw, sh, mode, filter;
  uint32_t aspect;
  int32_t out_w, out_h, out_x, out_y, fx, fy, fit;
};

TEST(PresView, PlacementsWorkedOutByHand) {
  const Placement cases[] = {
      // 320 x 200 with 6:5 pixels in 1920 x 1080: only (4, 5) lies within 5% of 6/5.
      {1920, 1080, 320, 200, 0, 0, 1, 1280, 1000, 320, 40, 4, 5, 0},
      {1024, 768, 640, 480, 0, 0, 0, 640, 480, 192, 144, 1, 1, 0},
      {1024, 768, 640, 480, 1, 1, 0, 1024, 768, 0, 0, 0, 0, 1},
      // Bit 1 and no pair within 5%: fit, the height limits.
      {700, 500, 320, 200, 0, 0, 2, 666, 500, 17, 0, 0, 0, 1},
      // Bit 0 without a pair keeps square factors: 2 x 2 in 700 x 500.
      {700, 500, 320, 200, 0, 0, 1, 640, 400, 30, 50, 2, 2, 0},
      // Mode 2 ignores the aspect flags and stays at 1:1.
      {1920, 1080, 320, 200, 2, 0, 3, 320, 200, 800, 440, 1, 1, 0},
      // A source larger than the client falls back to fit; sizes below 1 count as 1.
      {600, 400, 640, 480, 0, 0, 0, 533, 400, 33, 0, 0, 0, 1},
      {0, -5, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0},
  };
  for (const Placement& c : cases) {
    ViewMapping m{};
    pres_view_setup(&m, c.cw, c.ch, c.sw, c.sh, c.mode, c.filter, c.aspect);
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " in " << c.cw << "x" << c.ch << " mode " << c.mode);
    EXPECT_EQ(m.out_w, c.out_w);
    EXPECT_EQ(m.out_h, c.out_h);
    EXPECT_EQ(m.out_x, c.out_x);
    EXPECT_EQ(m.out_y, c.out_y);
    EXPECT_EQ(m.factor_x, c.fx);
    EXPECT_EQ(m.factor_y, c.fy);
    EXPECT_EQ(m.fit, c.fit);
    EXPECT_EQ(m.fill, 0u);
  }
}

TEST(PresView, IntegerCeilingAndClassicFactor) {
  ViewMapping m{};
  pres_view_setup_int(&m, 1920, 1080, 640, 480, 0, 5);
  EXPECT_EQ(m.factor_x, 2) << "the largest factor from the ceiling down that fits";
  EXPECT_EQ(m.out_x, 320);
  pres_view_setup_int(&m, 1920, 1080, 640, 480, 0, 0);
  EXPECT_EQ(m.factor_x, 1);
  pres_view_setup_int(&m, 600, 400, 640, 480, 1, 3);
  EXPECT_EQ(m.fit, 1) << "even factor 1 does not fit";
  EXPECT_EQ(m.sharp, 1);

  // The caps round up: a height of 900 (not a multiple of 808) or a width of 1500 (not one of
  // 1360) each allows a factor of 2.
  const int32_t factors[][3] = {{1920, 1080, 2}, {3840, 2160, 3}, {640, 400, 1},  {100, 100, 1},
                                {2720, 1616, 2}, {1360, 900, 2},  {1500, 808, 2}};
  for (const auto& f : factors) EXPECT_EQ(pres_int_factor(f[0], f[1]), f[2]) << f[0] << "x" << f[1];
}

TEST(PresView, PointsMapBackAndClampToThePicture) {
  ViewMapping m{};
  pres_view_setup(&m, 1024, 768, 640, 480, 0, 0, 0);  // at (192, 144)
  int32_t sx = -1, sy = -1;
  EXPECT_EQ(pres_view_point_to_source(&m, 191, 200, &sx, &sy), 0) << "left of the picture";
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(sy, 56);
  EXPECT_EQ(pres_view_point_to_source(&m, 192 + 639, 144 + 479, &sx, &sy), 1);
  EXPECT_EQ(sx, 639);
  EXPECT_EQ(pres_view_point_to_source(&m, 192 + 640, 144, &sx, &sy), 0);
  EXPECT_EQ(sx, 639);
  pres_view_setup(&m, 1920, 1080, 320, 200, 0, 0, 1);  // 4 x 5 at (320, 40)
  EXPECT_EQ(pres_view_point_to_source(&m, 320 + 7, 40 + 9, &sx, &sy), 1);
  EXPECT_EQ(sx, 1);
  EXPECT_EQ(sy, 1);
}

TEST(PresView, RectanglesInAndOut) {
  // A fit of 1.5 client pixels per source pixel at x 0.
  ViewMapping m{};
  pres_view_setup(&m, 6, 6, 4, 4, 1, 1, 0);
  ASSERT_EQ(m.out_w, 6);
  ASSERT_EQ(m.out_x, 0);
  const Rect r{1, 0, 3, 4};
  Rect out{};
  pres_view_map_rect_in(&m, &r, &out);
  EXPECT_EQ(out.x0, 2);
  EXPECT_EQ(out.x1, 4) << "sharp: the client pixels wholly inside";
  m.sharp = 0;
  pres_view_map_rect_in(&m, &r, &out);
  EXPECT_EQ(out.x0, 2);
  EXPECT_EQ(out.x1, 5) << "nearest: the pixels whose nearest source lies inside";
  pres_view_map_rect_out(&m, &r, &out);
  EXPECT_EQ(out.x0, 1);
  EXPECT_EQ(out.x1, 5);

  const Rect empty{3, 3, 3, 9};
  pres_view_map_rect_out(&m, &empty, &out);
  EXPECT_EQ(out.x0 | out.y0 | out.x1 | out.y1, 0);

  pres_view_setup(&m, 1024, 768, 640, 480, 0, 0, 0);
  const Rect whole{-10, -10, 700, 500};
  pres_view_map_rect_out(&m, &whole, &out);
  EXPECT_EQ(out.x0, 192);
  EXPECT_EQ(out.x1, 832);
  EXPECT_EQ(out.y1, 624);

  Rect src{};
  const Rect client{0, 0, 200, 150};
  EXPECT_EQ(pres_view_rect_to_source(&m, &client, &src), 1);
  EXPECT_EQ(src.x0, 0);
  EXPECT_EQ(src.x1, 8);
  EXPECT_EQ(src.y1, 6);
  const Rect outside{0, 0, 100, 100};
  EXPECT_EQ(pres_view_rect_to_source(&m, &outside, &src), 0);
}

TEST(PresView, CursorFactors) {
  ViewMapping p{}, q{};
  pres_view_setup(&p, 1920, 1080, 320, 200, 0, 0, 1);  // 4 x 5
  pres_view_setup(&q, 1920, 1080, 640, 480, 0, 0, 0);  // 2 x 2
  int32_t fx = 0, fy = 0;
  pres_view_factors(&q, &fx, &fy);
  EXPECT_EQ(fx, 2);
  pres_view_factors(nullptr, &fx, &fy);
  EXPECT_EQ(fx, 1);
  // r = 320 x 1000 x 2 / (200 x 1280) = 2.5 stays 2, as 2 is not below fy; t = 4, e = 5:
  // ((4 + 2 + 1) / 2, (2 + 5 + 1) / 2) = (3, 4).
  pres_view_scale_factors(&p, &q, &fx, &fy);
  EXPECT_EQ(fx, 3);
  EXPECT_EQ(fy, 4);
}

TEST(PresView, EqualComparesEveryField) {
  ViewMapping a{}, b{};
  pres_view_setup(&a, 800, 600, 640, 480, 1, 1, 0);
  b = a;
  EXPECT_EQ(pres_view_equal(&a, &b), 1);
  b.fill = 1;
  EXPECT_EQ(pres_view_equal(&a, &b), 0);
}

}  // namespace
