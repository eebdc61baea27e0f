// Tag fields and pixel geometry: the fields and makers, the map square under a screen pixel and
// the drawing step of pictures drawn enlarged or reduced.
#include "modern/compose/compose_tag.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "support/compose_fresh.h"
#include "support/compose_scene_fixture.h"
#include "support/pack_fake.h"
#include "support/zoom_fake.h"

namespace {

using ComposeTag = ComposeSceneTest;

TEST_F(ComposeTag, FieldsReadBackWhatTheMakersWrite) {
  const uint32_t t = 0x20000000u | 5u << 21 | 100u << 10 | 7u;
  EXPECT_EQ(compose_tag_kind(t), 1u);
  EXPECT_EQ(compose_tag_picture(t), 5);
  EXPECT_EQ(compose_tag_picture_x(t), 100);
  EXPECT_EQ(compose_tag_picture_y(t), 7);
  EXPECT_EQ(compose_make_picture_tag(5, 100, 7), t);
  EXPECT_EQ(compose_make_picture_tag(255, 2047, 1023), 0x3FFFFFFFu);
  EXPECT_EQ(compose_make_palette_tag(0x1FE), 0x800000FEu);
  const uint32_t r = scene_record_tag(0x7FFFF, 31, 2);
  EXPECT_EQ(compose_tag_record(r), 0x7FFFFu);
  EXPECT_EQ(compose_tag_square_x(r), 31);
  EXPECT_EQ(compose_tag_square_y(r), 2);
  const uint32_t g = scene_glyph_tag(63, 'Q', 17, 40);
  EXPECT_EQ(compose_tag_font(g), 63);
  EXPECT_EQ(compose_tag_character(g), 'Q');
  EXPECT_EQ(compose_tag_glyph_x(g), 17);
  EXPECT_EQ(compose_tag_glyph_y(g), 40);
  const uint32_t c = scene_chrome_tag(45, 4095, 2047);
  EXPECT_EQ(compose_tag_kind(c), 5u);
  EXPECT_EQ(compose_tag_element(c), 45);
  EXPECT_EQ(compose_tag_element_x(c), 4095);
  EXPECT_EQ(compose_tag_element_y(c), 2047);
}

TEST_F(ComposeTag, MapSquaresWrapAcrossTheWorldAndEndAtRow49) {
  ComposeScene scene(64, 48);
  scene.frame();
  zoom.view.exists = 1;
  zoom.view.origin_x = -1;
  zoom.view.origin_y = 1590;
  zoom.view.width = 640;
  zoom.view.height = 400;
  zoom.view.picture_w = 64;
  zoom.view.picture_h = 48;
  zoom.view.visible_count = 1;
  zoom.view.visible[0][2] = 64;
  zoom.view.visible[0][3] = 48;
  int32_t square = -1, sx = -1, sy = -1;
  ASSERT_EQ(compose_map_square_at(0, 9, &square, &sx, &sy), 1);
  EXPECT_EQ(square, 79 * 50 + 49) << "world x -1 is column 79";
  EXPECT_EQ(sx, 31);
  EXPECT_EQ(sy, 31);
  EXPECT_EQ(compose_map_square_at(0, 10, &square, &sx, &sy), 0) << "world y 1600 is no square";
  ASSERT_EQ(compose_map_square_at(33, 0, &square, &sx, &sy), 1);
  EXPECT_EQ(square, 1 * 50 + 49);
  EXPECT_EQ(sx, 0);
  zoom.view.visible[0][2] = 32;
  EXPECT_EQ(compose_map_square_at(33, 0, &square, &sx, &sy), 0) << "covered by another window";
  zoom.view.suspended = 1;
  EXPECT_EQ(compose_map_square_at(0, 0, &square, &sx, &sy), 0);
}

TEST_F(ComposeTag, DrawingStepsOfEnlargedAndReducedPictures) {
  ComposeScene scene(96, 4);
  // Row 0: picture 4 at twice its size; row 2: picture 6 at 3/4, screen x 0..40 showing 0..53.
  for (int32_t x = 0; x < 32; ++x) scene.put(x, 0, 1, scene_picture_tag(4, x / 2, 0));
  for (int32_t x = 0; x <= 40; ++x) scene.put(x, 2, 1, scene_picture_tag(6, x * 53 / 40, 0));
  scene.frame();
  const int32_t twice = pack.add_asset(4, pack.add_solid(16, 1, 0xFF000000), 0, 0, 16, 1);
  const int32_t reduced = pack.add_asset(6, pack.add_solid(54, 1, 0xFF000000), 0, 0, 54, 1);
  int32_t den = 0;
  EXPECT_EQ(compose_neighbour_step(compose_self().mirror_tags[10], 10, 0, 1, 0), 1) << "the difference 0 is refused";
  EXPECT_EQ(compose_picture_step(compose_self().mirror_tags[10], 10, 0, &pack.asset(twice), 1, 0, &den), 1);
  EXPECT_EQ(den, 1);
  const uint32_t t = compose_self().mirror_tags[2 * 96 + 20];
  EXPECT_EQ(compose_picture_step(t, 20, 2, &pack.asset(reduced), 1, 0, &den), 4);
  EXPECT_EQ(den, 3);
  EXPECT_EQ(compose_picture_step(t, 20, 2, nullptr, 1, 0, &den), 1) << "no asset: the neighbour's step";
  EXPECT_EQ(den, 1);
}

// Both steps at once, kept for a compose pass: the same tag at another pixel, on the other plane or in
// a later pass over changed tags is measured again.
TEST_F(ComposeTag, BothStepsAreMeasuredAgainWhereTheirNeighboursMayDiffer) {
  ComposeScene scene(8, 5);
  const uint32_t t = scene_record_tag(9, 4, 4);
  // (3, 1): the square drawn at twice its size along x; (3, 3): the same tag, its neighbour 3 on.
  scene.put(2, 1, 1, scene_record_tag(9, 2, 4));
  scene.put(3, 1, 1, t, t);
  scene.put(4, 1, 1, scene_record_tag(9, 6, 4), scene_record_tag(9, 5, 4));
  scene.put(3, 2, 1, scene_record_tag(9, 4, 5));
  scene.put(3, 3, 1, t);
  scene.put(4, 3, 1, scene_record_tag(9, 7, 4));
  scene.frame();
  // Another tag asked at (3, 1) has the neighbour after it a step of 1 on.
  const uint32_t other = scene_record_tag(9, 5, 4);
  struct Case {
    uint32_t tag;
    int32_t x, y, plane1, along_x, along_y;
  };
  const Case cases[] = {{t, 3, 1, 0, 2, 1}, {t, 3, 1, 0, 2, 1}, {t, 3, 3, 0, 3, 1},
                        {t, 3, 1, 1, 1, 1}, {other, 3, 1, 0, 1, 1}, {t, 3, 1, 0, 2, 1}};
  auto check = [&](const Case& c, const char* when) {
    compose_thread().pixel_plane1 = c.plane1;
    int32_t ax = 0, ay = 0;
    compose_neighbour_steps(c.tag, c.x, c.y, &ax, &ay);
    const int32_t one = compose_neighbour_step(c.tag, c.x, c.y, 1, 0);
    compose_thread().pixel_plane1 = 0;
    EXPECT_EQ(ax, c.along_x) << when << " at " << c.x << "," << c.y << " plane " << c.plane1;
    EXPECT_EQ(ay, c.along_y) << when << " at " << c.x << "," << c.y << " plane " << c.plane1;
    EXPECT_EQ(one, ax) << when << ": the step alone";
  };
  for (const Case& c : cases) check(c, "outside a pass");
  compose_layer_pass_begin();
  for (const Case& c : cases) check(c, "in a pass");
  compose_layer_pass_end();
  scene.put(4, 1, 1, scene_record_tag(9, 8, 4));
  scene.frame();
  compose_layer_pass_begin();
  check(Case{t, 3, 1, 0, 4, 1}, "in the next pass");
  compose_layer_pass_end();
}

// The walk read one pixel at a time through the plane's bounds, as the routine first did: the answer
// the faster walk must give at every pixel, the plane's edges and the pixels beyond them included.
int32_t tag_step_reach_reference(uint32_t tag, int32_t x, int32_t y, const PackAsset* asset, int32_t dx, int32_t dy,
                                 int32_t* denominator, int32_t* back, int32_t* ahead) {
  *back = 1;
  *ahead = 1;
  const int32_t e = compose_neighbour_step(tag, x, y, dx, dy);
  *denominator = 1;
  if (asset == nullptr || asset->w == 0) return e;
  const int32_t picture = compose_tag_picture(tag);
  const int32_t c0 = compose_tag_along(tag, dx);
  bool doubted = false;
  int32_t confirmations = 0;
  int32_t far_distance[2] = {0, 0}, far_c[2] = {c0, c0};
  for (int32_t side = 0; side < 2; ++side) {
    const int32_t dir = side == 0 ? -1 : 1;
    int32_t* read = side == 0 ? back : ahead;
    int32_t last_c = c0, skipped = 0;
    for (int32_t k = 1; k <= 48; ++k) {
      if (k > *read) *read = k;
      const uint32_t t = compose_tag_here(x + dir * k * dx, y + dir * k * dy);
      if (compose_tag_kind(t) == 1 && compose_tag_picture(t) == picture) {
        const int32_t px = compose_tag_picture_x(t), py = compose_tag_picture_y(t);
        if (px < asset->x || px >= asset->x + asset->w || py < asset->y || py >= asset->y + asset->h) break;
        const int32_t c = dx != 0 ? px : py;
        const int32_t g = (c - last_c) * dir;
        if (g < 0 || g > 16 * (skipped + 1)) break;
        if (g == 0) return e;
        if (skipped == 0) {
          if (g != e) doubted = true;
          if (!doubted && ++confirmations == 6) return e;
        }
        far_distance[side] = k;
        far_c[side] = c;
        last_c = c;
        skipped = 0;
      } else if (++skipped > 8) {
        break;
      }
    }
  }
  if (!doubted) return e;
  return compose_picture_step_fit(e, far_distance[0] + far_distance[1], far_c[1] - far_c[0], denominator);
}

// Picture coordinates d apart over m screen pixels: the small enlargement they fit within rounding,
// or the neighbour estimate where the run is too short, runs backwards or no ratio of terms up to
// 4 fits (a reduction included).
TEST(ComposeTagFit, APicturesRunFitsTheSmallRatioItsEndsGive) {
  struct Case {
    int32_t m, d, step, denominator;
  } cases[] = {
      {10, 20, 2, 1},  {12, 16, 4, 3}, {16, 20, 5, 4}, {10, 14, 4, 3}, {30, 45, 3, 2},
      {3, 9, 7, 1},    {10, 0, 7, 1},  {10, -20, 7, 1}, {20, 10, 7, 1}, {40, 41, 7, 1},
  };
  for (const Case& c : cases) {
    int32_t denominator = 1;
    EXPECT_EQ(compose_picture_step_fit(7, c.m, c.d, &denominator), c.step) << c.m << " " << c.d;
    EXPECT_EQ(denominator, c.denominator) << c.m << " " << c.d;
  }
}

// Pictures enlarged and reduced by several ratios, each running off one edge of the frame, with gaps,
// a foreign picture's pixels inside them and a different drawing on the lower plane: every pixel's
// steps along both axes, on both planes and from just beyond the frame, against the walk above.
TEST_F(ComposeTag, PictureStepsAndTheirReachMatchAWalkReadPixelByPixel) {
  constexpr int32_t kW = 121, kH = 47;
  ComposeScene scene(kW, kH);
  struct Drawn {
    int32_t slot, x0, y0, x1, y1, num_x, den_x, num_y, den_y;
  };
  // Origins beyond the frame on each side; ratios of 1, 2/1, 1/2, 53/40, 3/4, 5/2 and 7/16; one picture
  // wider than the walk's 48 pixels either way.
  const Drawn drawn[] = {{3, -9, -5, 20, 14, 1, 1, 2, 1},   {4, 100, -3, 121 + 7, 12, 1, 2, 1, 1},
                         {5, 22, 9, 104, 30, 53, 40, 3, 4},  {6, -4, 26, 25, 47 + 6, 5, 2, 1, 2},
                         {7, 70, 30, 121 + 3, 47 + 9, 7, 16, 1, 1}};
  for (const Drawn& d : drawn) {
    for (int32_t y = d.y0; y < d.y1; ++y) {
      for (int32_t x = d.x0; x < d.x1; ++x) {
        const int32_t px = 30 + (x - d.x0) * d.num_x / d.den_x, py = 20 + (y - d.y0) * d.num_y / d.den_y;
        uint32_t t = scene_picture_tag(d.slot, px, py);
        if ((x * 7 + y * 3) % 23 == 0) t = scene_picture_tag(d.slot == 3 ? 4 : 3, px, py);  // a foreign pixel
        if ((x + 2 * y) % 17 == 0) t = scene_fill_tag(9);                                  // a gap
        scene.put(x, y, 1, t, (x + y) % 5 == 0 ? scene_picture_tag(d.slot, py, px) : 0);
      }
    }
  }
  scene.frame();
  // Rectangles of the picture that hold all of it, part of it, or too little for a confirmed walk.
  PackAsset whole{}, part{}, none{};
  whole.x = 0, whole.y = 0, whole.w = 2047, whole.h = 1023;
  part.x = 34, part.y = 24, part.w = 60, part.h = 14;
  int32_t compared = 0, doubted = 0, full_walks = 0;
  for (int32_t plane1 = 0; plane1 < 2; ++plane1) {
    compose_thread().pixel_plane1 = plane1;
    for (int32_t y = -2; y < kH + 2; ++y) {
      for (int32_t x = -2; x < kW + 2; ++x) {
        const uint32_t here = compose_tag_here(x, y);
        const uint32_t tag = here != 0 ? here : scene_picture_tag(3 + (x + y) % 5, 40, 30);
        for (const PackAsset* asset : {&whole, &part, &none}) {
          for (int32_t axis = 0; axis < 2; ++axis) {
            const int32_t dx = axis == 0 ? 1 : 0, dy = 1 - dx;
            int32_t den = -1, back = -1, ahead = -1, want_den = -1, want_back = -1, want_ahead = -1;
            const int32_t got = compose_picture_step_reach(tag, x, y, asset, dx, dy, &den, &back, &ahead);
            const int32_t want = tag_step_reach_reference(tag, x, y, asset, dx, dy, &want_den, &want_back, &want_ahead);
            ASSERT_EQ(got, want) << "at " << x << "," << y << " plane " << plane1 << " axis " << axis;
            ASSERT_EQ(den, want_den) << "at " << x << "," << y << " plane " << plane1 << " axis " << axis;
            ASSERT_EQ(back, want_back) << "at " << x << "," << y << " plane " << plane1 << " axis " << axis;
            ASSERT_EQ(ahead, want_ahead) << "at " << x << "," << y << " plane " << plane1 << " axis " << axis;
            ++compared;
            if (want_den > 1 || want != 1) ++doubted;
            if (want_back == 48 || want_ahead == 48) ++full_walks;
          }
        }
      }
    }
  }
  compose_thread().pixel_plane1 = 0;
  EXPECT_EQ(compared, 2 * (kW + 4) * (kH + 4) * 3 * 2);
  EXPECT_GT(doubted, 500) << "enough steps other than one to see the walk's answer";
  EXPECT_GT(full_walks, 50) << "walks that read all 48 pixels of a side";
}

TEST_F(ComposeTag, SmallRoutines) {
  EXPECT_EQ(compose_ceil_sub(10, 7, 1, 4, 1), 9);
  EXPECT_EQ(compose_ceil_sub(10, 7, 1, 4, 3), 5);
  EXPECT_EQ(compose_ceil_sub(10, 1, 7, 4, 2), 10);
  ComposeThreadState& th = compose_thread();
  th.pixel_source_x = th.pixel_source_y = 5;
  th.pixel_reach = 0;
  compose_track_distance(9, 2, 1);
  EXPECT_EQ(th.pixel_reach, 5);
  compose_track_distance(6, 6, 0);
  EXPECT_EQ(th.pixel_reach, 5) << "only grows";

  ComposeScene scene(64, 48);
  PackProvRecord terrain{};
  terrain.first_key = 7;
  const uint32_t id = pack.add_prov_record(terrain);
  const uint32_t bare = pack.add_prov_record(PackProvRecord{});
  scene.record(id, 8, 8, 3);
  scene.record(bare, 40, 8, 3);
  scene.put(2, 2, 1, 0, scene_chrome_tag(1, 0, 0));
  scene.frame();
  EXPECT_EQ(compose_find_record_tag(8, 8), id);
  EXPECT_EQ(compose_find_record_tag(9, 8), 0u) << "no square starts there";
  EXPECT_EQ(compose_find_record_tag(40, 8), 0u) << "the record carries no terrain";
  EXPECT_EQ(compose_tag_here(2, 2), 0u);
  th.pixel_plane1 = 1;
  EXPECT_EQ(compose_tag_here(2, 2), scene_chrome_tag(1, 0, 0));
  th.pixel_plane1 = 0;
}

}  // namespace
