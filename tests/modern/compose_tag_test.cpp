// Tag fields and pixel geometry: the fields and makers, the map square under a screen pixel and
// the drawing step of pictures drawn enlarged or reduced.
#include "modern/compose/compose_tag.h"

#include <gtest/gtest.h>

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
