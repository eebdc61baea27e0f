// Terrain at a pixel: the map square's terrain, the terrain under a covering picture from the
// nearest recorded square, the overlay split's colour check, the game's ocean art left out on open
// sea, a record's exceptions read only as far as it holds them, and the tint and ink rules.
#include "modern/compose/compose_terrain_pixel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_city_pixel.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_terrain.h"
#include "support/compose_scene_fixture.h"

namespace {

constexpr uint32_t kPixelLand3 = 0;  // land code 3, variant column 0
constexpr uint32_t kPixelSea = 1u << 30 | 1u << 27;  // one whole cell: row 10, column 1

uint32_t pixel_argb_over(uint32_t d, uint32_t s) {
  const uint32_t a = s >> 24;
  uint32_t out = 0xFF000000u;
  for (int32_t k = 0; k <= 16; k += 8) out |= (((d >> k & 255) * (255 - a) + (s >> k & 255) * a + 127) / 255) << k;
  return out;
}

class ComposeTerrainPixel : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
      if (r == 14 && c == 3) return 0x80FFFFFFu;
      return PackFake::terrain_cell_colour(c, r);
    });
  }
  ComposePixel at(int32_t x, int32_t y) {
    ComposePixel p{};
    p.game_x = x;
    p.game_y = y;
    p.fraction_x = p.fraction_y = 0x8000;
    p.scale_x = p.scale_y = 1;
    p.dest_x = x;
    p.dest_y = y;
    return p;
  }
};

}  // namespace

TEST(ComposeTerrainTint, StrengthMixesTowardsTheTintByLuminance) {
  const uint32_t c = 0xFF4080C0u;
  EXPECT_EQ(compose_tint(c, 0xFF0000u, 0), c);
  // L = (29 x 0xC0 + 150 x 0x80 + 77 x 0x40) >> 8 = 116.
  EXPECT_EQ(compose_tint(c, 0xFF0000u, 255), 0xFF740000u);
  EXPECT_EQ(compose_tint(c, 0xFF0000u, 256), 0xFF740000u) << "more than full is full";
  EXPECT_EQ(compose_tint(0x004080C0u, 0xFFFFFFu, 128), 0x005A7A9Au) << "alpha kept";
}

TEST(ComposeTerrainTint, InkGreysDarkSaturatedColoursOnly) {
  PackState pack{};
  pack.ink_threshold = 128;
  pack.ink_colour = 0x101010u;
  EXPECT_EQ(compose_ink_colour(&pack, 0x300000u, 0x100000u, 4), 0x101010u);
  EXPECT_EQ(compose_ink_colour(&pack, 0x300000u, 0x100000u, 3), 0x300000u) << "other roles";
  EXPECT_EQ(compose_ink_colour(&pack, 0x300000u, 0xFFFFFFu, 5), 0x300000u) << "a bright reference";
  EXPECT_EQ(compose_ink_grey(&pack, 0x300000u, 0x100000u, 5), 0x181818u) << "at least 0x181818";
  EXPECT_EQ(compose_ink_grey(&pack, 0x00A000u, 0x100000u, 5), 0x5D5D5Du);
  EXPECT_EQ(compose_ink_grey(&pack, 0x202A3Fu, 0x100000u, 5), 0x202A3Fu) << "a span under 32 keeps its hue";
  EXPECT_EQ(compose_ink_grey(&pack, 0x202A40u, 0x100000u, 5), 0x292929u) << "a span of 32 greys";
  pack.ink_threshold = 0;
  EXPECT_EQ(compose_ink_grey(&pack, 0x300000u, 0x100000u, 5), 0x300000u) << "no ink rule";
}

TEST_F(ComposeTerrainPixel, OverlaySplitChecksTheGameColour) {
  pack.install();
  const uint32_t key = kPixelLand3 | 1u << 2;
  const uint32_t whole = pixel_argb_over(PackFake::terrain_cell_colour(0, 3), 0x80FFFFFFu);
  uint32_t base = 0, overlay = 0;
  uint64_t next = 0;
  struct {
    uint32_t game;
    int32_t want;
  } cases[] = {{whole & 0xFFFFFF, 1}, {(whole + 0x030303u) & 0xFFFFFF, 1}, {(whole + 0x000400u) & 0xFFFFFF, 0},
               {(whole - 0x040000u) & 0xFFFFFF, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(compose_overlay_split(key, 3, 16, 16, 1, 1, c.game, &base, &overlay, &next), c.want)
        << std::hex << c.game;
  }
  ASSERT_EQ(compose_overlay_split(key, 3, 16, 16, 1, 1, whole & 0xFFFFFF, &base, &overlay, &next), 1);
  EXPECT_EQ(base, PackFake::terrain_cell_colour(0, 3) & 0xFFFFFF);
  EXPECT_EQ(overlay, 0x80FFFFFFu);
  EXPECT_EQ(next, kComposeNever);
  EXPECT_EQ(compose_overlay_split(kPixelLand3, 3, 16, 16, 1, 1, whole, &base, &overlay, &next), 0) << "no bit 2";
  EXPECT_EQ(compose_overlay_split(key, 12, 16, 16, 1, 1, whole, &base, &overlay, &next), 0) << "code 12";
}

TEST_F(ComposeTerrainPixel, TerrainAtAMapSquareNeedsTheTables) {
  pack.install();
  ComposeScene scene(64, 48);
  scene.frame();
  zoom.map_window(64, 48);
  uint32_t colour = 0;
  ComposePixel p = at(40, 5);
  EXPECT_EQ(compose_terrain_at(&p, &colour), 0) << "no tables";
  compose_square_set(1, 0, kPixelSea | 0x80000000u, 10);
  ASSERT_EQ(compose_terrain_at(&p, &colour), 1);
  EXPECT_EQ(colour, PackFake::terrain_cell_colour(1, 10));
  EXPECT_EQ(compose_thread().pixel_open_sea, 1);
  p = at(5, 5);
  ASSERT_EQ(compose_terrain_at(&p, &colour), 1);
  EXPECT_EQ(colour, PackFake::terrain_cell_colour(0, 0)) << "square (0, 0) holds key 0, code 0";
  EXPECT_EQ(compose_thread().pixel_open_sea, 0);
}

TEST_F(ComposeTerrainPixel, TerrainUnderAPictureComesFromTheNearestRecordedSquare) {
  PackProvRecord r{};
  r.first_key = 1;
  r.value = kPixelLand3 | 5u << 24;  // land code 3, column 5
  r.second_key = 3;
  const uint32_t id = pack.add_prov_record(r);
  pack.install();
  ComposeScene scene(96, 64);
  scene.record(id, 0, 0, 9);
  scene.picture(2, Rect{8, 8, 24, 24}, 30);  // a unit over the square
  scene.frame();
  ComposeThreadState& st = compose_thread();
  st.pixel_source_x = 12;
  st.pixel_source_y = 12;
  st.pixel_reach = 0;
  uint32_t colour = 0;
  ComposePixel p = at(12, 12);
  ASSERT_EQ(compose_terrain_under(&p, &colour), 1);
  EXPECT_EQ(colour, PackFake::terrain_cell_colour(5, 3));
  EXPECT_EQ(st.pixel_reach, 5 + 0 + 1) << "found five pixels to the left";
  EXPECT_EQ(st.pixel_reach_on, 1);
  // Nothing recorded within 48 pixels.
  p = at(90, 60);
  EXPECT_EQ(compose_terrain_under(&p, &colour), 0);
  EXPECT_EQ(st.pixel_reach, 48 + 78 + 1);
}

// Squares' tags placed one by one around a pixel under a picture: the nearest distance wins, at one
// distance the directions in the order left, right, up, down; a tag whose record has no key or whose
// square would lie outside its 32 pixels is passed over. Within a compose the search steps over the
// screen's marks and keeps its answer per game pixel: the same answers, asked twice.
TEST_F(ComposeTerrainPixel, TheSearchUnderAPictureTakesTheSquaresInOrderOfDistanceAndDirection) {
  uint32_t ids[6];
  for (uint32_t c = 0; c < 6; ++c) {
    PackProvRecord r{};
    r.first_key = c == 5 ? 0 : 1;  // the last has no key
    r.value = kPixelLand3 | (c + 1) << 24;
    r.second_key = 3;
    ids[c] = pack.add_prov_record(r);
  }
  pack.install();
  struct Tag {
    int32_t dx, dy, record, square;  // the square's coordinate along the direction (4 across it)
    int32_t plane = 0;
  };
  struct Case {
    const char* what;
    std::vector<Tag> tags;
    int32_t column;  // 0: none found
    int32_t reach;
    int32_t y = 30;  // the pixel's row
  } cases[] = {
      {"left and right at one distance", {{-6, 0, 0, 20}, {6, 0, 1, 20}}, 1, 6},
      {"up and left at one distance", {{0, -5, 2, 20}, {-5, 0, 0, 20}}, 1, 5},
      {"down nearer than right", {{4, 0, 1, 20}, {0, 3, 3, 20}}, 4, 3},
      {"a square past its edge passed over", {{-2, 0, 4, 31}, {-3, 0, 0, 10}, {0, -4, 2, 20}}, 1, 3},
      {"a record without a key passed over", {{1, 0, 5, 20}, {2, 0, 1, 25}, {0, 5, 3, 20}}, 2, 2},
      {"up past a record without a key", {{0, -2, 5, 20}, {0, -4, 2, 20}, {0, 6, 3, 20}}, 3, 4},
      {"down past a record without a key", {{0, 2, 5, 20}, {0, 4, 3, 20}, {0, -6, 2, 20}}, 4, 4},
      {"the farthest a square reaches", {{0, 31, 3, 31}}, 4, 31},
      {"a square's tag too far for its pixels", {{0, 32, 3, 31}}, 0, 48},
      {"a square on the screen's last row", {{0, 5, 3, 20}}, 4, 5, 90},
      // Far tags near their own square's edge, whose pixel lands on the square's far edge.
      {"left to a square's last pixel", {{-30, 0, 0, 1}}, 1, 30},
      {"right to a square's first pixel", {{30, 0, 1, 30}}, 2, 30},
      {"up to a square's last pixel", {{0, -30, 2, 1}}, 3, 30},
      {"down to a square's first pixel", {{0, 30, 3, 30}}, 4, 30},
      // Beneath the picture's tag, and beneath a square's tag that cannot end the search.
      {"a square on plane 1", {{-4, 0, 0, 20, 1}, {0, 6, 3, 20}}, 1, 4},
      {"plane 1 beneath a square past its edge", {{-3, 0, 0, 31}, {-3, 0, 1, 20, 1}, {0, 5, 3, 20}}, 2, 3},
      {"plane 1 past its edge beneath a square", {{0, 3, 3, 2, 1}, {0, 3, 2, 20}, {0, -4, 1, 20}}, 3, 3},
  };
  constexpr int32_t kX = 40;
  for (const Case& c : cases) {
    const int32_t kY = c.y;
    ComposeScene scene(96, 96);
    scene.picture(2, Rect{0, 0, 96, 96}, 30);
    for (const Tag& t : c.tags) {
      const int32_t x = kX + t.dx, y = kY + t.dy;
      const uint32_t tag = scene_record_tag(ids[t.record], t.dx != 0 ? t.square : 4, t.dx != 0 ? 4 : t.square);
      if (t.plane == 0)
        scene.put(x, y, 9, tag, scene.tags1()[y * 96 + x]);
      else
        scene.tags1()[y * 96 + x] = tag;
    }
    scene.frame();
    ComposeThreadState& st = compose_thread();
    for (const int32_t ask : {0, 1, 2}) {
      if (ask == 1) compose_layer_pass_begin();
      st.pixel_source_x = kX;
      st.pixel_source_y = kY;
      st.pixel_reach = 0;
      uint32_t colour = 0;
      ComposePixel p = at(kX, kY);
      SCOPED_TRACE(testing::Message() << c.what << ", ask " << ask);
      ASSERT_EQ(compose_terrain_under(&p, &colour), c.column != 0 ? 1 : 0);
      if (c.column != 0) EXPECT_EQ(colour, PackFake::terrain_cell_colour(c.column, 3));
      EXPECT_EQ(st.pixel_reach, c.reach + 1);
    }
    compose_layer_pass_end();
  }
}

// Squares' tags strewn on both planes under a picture: every pixel, asked row by row within a compose
// as a band asks them, finds what the search without the screen's marks finds, with the same reach.
// The first compose asks the top left quarter alone; the second, over tags strewn afresh, asks the
// rest, along the rows and down the columns the first left off, and must not take what the first found.
TEST_F(ComposeTerrainPixel, TheSearchWithinAComposeAgreesWithTheSearchAloneAtEveryPixel) {
  uint32_t ids[4];
  for (uint32_t c = 0; c < 4; ++c) {
    PackProvRecord r{};
    r.first_key = c == 3 ? 0 : 1;
    r.value = kPixelLand3 | (c + 1) << 24;
    r.second_key = 3;
    ids[c] = pack.add_prov_record(r);
  }
  pack.install();
  constexpr int32_t kW = 128, kH = 112;
  ComposeScene scene(kW, kH);
  uint32_t seed = 12345;
  auto draw = [&](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  ComposeThreadState& st = compose_thread();
  struct Answer {
    int32_t found;
    uint32_t colour;
    int32_t reach;
  };
  auto ask = [&](int32_t x, int32_t y) {
    st.pixel_source_x = x;
    st.pixel_source_y = y;
    st.pixel_reach = 0;
    Answer a{0, 0, 0};
    ComposePixel p = at(x, y);
    a.found = compose_terrain_under(&p, &a.colour);
    a.reach = st.pixel_reach;
    return a;
  };
  for (const bool quarter : {true, false}) {
    SCOPED_TRACE(testing::Message() << (quarter ? "the first compose" : "the second compose"));
    scene.clear();
    scene.picture(2, Rect{0, 0, kW, kH}, 30);
    for (int32_t k = 0; k < 160; ++k) {
      const int32_t x = static_cast<int32_t>(draw(kW)), y = static_cast<int32_t>(draw(kH));
      const uint32_t tag =
          scene_record_tag(ids[draw(4)], static_cast<int32_t>(draw(32)), static_cast<int32_t>(draw(32)));
      if (draw(3) == 0)
        scene.tags1()[y * kW + x] = tag;
      else
        scene.put(x, y, 9, tag, scene.tags1()[y * kW + x]);
    }
    scene.frame();
    std::vector<Answer> alone;
    for (int32_t y = 0; y < kH; ++y)
      for (int32_t x = 0; x < kW; ++x) alone.push_back(ask(x, y));
    int32_t found = 0;
    compose_layer_pass_begin();
    int32_t asked = 0;
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        if ((x < kW / 2 && y < kH / 2) != quarter) continue;
        const Answer a = ask(x, y), b = alone[y * kW + x];
        ++asked;
        ASSERT_EQ(a.found, b.found) << x << ", " << y;
        ASSERT_EQ(a.colour, b.colour) << x << ", " << y;
        ASSERT_EQ(a.reach, b.reach) << x << ", " << y;
        found += a.found;
      }
    }
    compose_layer_pass_end();
    EXPECT_GT(found, asked / 4) << "the tags end many searches";
    EXPECT_LT(found, asked * 3 / 4) << "and leave many unended";
  }
}

TEST_F(ComposeTerrainPixel, OnOpenSeaTheGamesOceanArtIsLeftOut) {
  constexpr int32_t kOceanSlot = 7;
  pack.set_prov_picture(kOceanSlot, 200, 1024, 512);
  pack.add_asset(200, pack.add_solid(64, 64, 0xFFFF0000u));
  pack.install();
  ComposeScene scene(64, 48);
  scene.frame();
  zoom.map_window(64, 48);
  const uint32_t unit = scene_picture_tag(2, 3, 3);
  const uint32_t ocean = scene_picture_tag(kOceanSlot, 700, 360);
  const uint32_t shore = scene_picture_tag(kOceanSlot, 600, 360);
  struct {
    uint32_t key, under;
    uint32_t want;
  } cases[] = {
      {kPixelSea | 0x80000000u, ocean, PackFake::terrain_cell_colour(1, 10) & 0xFFFFFF},
      {kPixelSea, ocean, 0xFF0000u},  // a lake shows the game's art over it
      {kPixelSea | 0x80000000u, shore, 0xFF0000u},
  };
  for (const auto& c : cases) {
    compose_square_set(0, 0, c.key, 10);
    uint32_t colour = 0;
    ComposePixel p = at(5, 5);
    ASSERT_EQ(compose_pixel_layers(pack.state(), unit, c.under, &p, &colour), 1);
    EXPECT_EQ(colour, c.want) << std::hex << c.key << " " << c.under;
  }
}

TEST_F(ComposeTerrainPixel, PixelOverASquareHonoursTheRecordsExceptions) {
  PackProvRecord r{};
  r.first_key = 1;
  r.element_count = 255;  // more than it holds: only the 16 are read
  r.elements[3] = PackProvElement{2, 0, 0, 3, 4};
  const uint32_t id = pack.add_prov_record(r);
  pack.install();
  ComposeScene scene(64, 48);
  scene.frame();
  zoom.map_window(64, 48);
  compose_square_set(0, 0, kPixelSea, 10);
  uint32_t colour = 0;
  ComposePixel p = at(5, 5);
  EXPECT_EQ(compose_pixel_over_square(pack.state(), scene_picture_tag(2, 8, 9), 0, &p, &colour), 0) << "no records";
  compose_square_record_set(0, 0, id);
  EXPECT_EQ(compose_pixel_over_square(pack.state(), scene_picture_tag(2, 8, 9), 0, &p, &colour), 0)
      << "the picture's part at offset (3, 4) is the square's own";
  ASSERT_EQ(compose_pixel_over_square(pack.state(), scene_picture_tag(2, 9, 9), 0, &p, &colour), 1);
  EXPECT_EQ(colour, PackFake::terrain_cell_colour(1, 10) & 0xFFFFFF);
  EXPECT_EQ(compose_record_excludes(pack_routines.prov_record(id), scene_picture_tag(2, 4, 4), 1, 0), 1);
  EXPECT_EQ(compose_record_excludes(pack_routines.prov_record(id), scene_picture_tag(3, 4, 4), 1, 0), 0);
  compose_square_records_free();
}

// The city screen's map box, 5 x 5 squares of 24 pixels at (100, 60) showing squares (18, 13) on:
// its pixels reach the pack's terrain through the box's own mapping (4/3), never through the
// screen around it.
class ComposeTerrainCityBox : public ComposeTerrainPixel {
 protected:
  void SetUp() override {
    ComposeTerrainPixel::SetUp();
    pack.install();
    zoom.install_labels();
    zoom.set_label(zoom.add_city(20, 15, "Ankh"), 1, 40);
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, kPixelLand3 | 1u << 2, 3);
    compose_cities_build();
  }
  void open_box() {
    compose_self().city_box = ComposeCityBox{1, 100, 60, 18, 13, {}};
    compose_self().city_box.region.count = 1;
    compose_self().city_box.region.rects[0] = W16Rect{100, 60, 220, 180};
  }
  void TearDown() override {
    compose_self().city_box = ComposeCityBox{};
    ComposeTerrainPixel::TearDown();
  }
};

TEST_F(ComposeTerrainCityBox, TheBoxsEdgeSeparatesTheTerrainUnderAPicture) {
  PackProvRecord outside{};
  outside.first_key = 1;
  outside.value = kPixelLand3 | 5u << 24;
  outside.second_key = 3;
  PackProvRecord inside = outside;
  inside.value = kPixelLand3 | 6u << 24;
  const uint32_t out_id = pack.add_prov_record(outside), in_id = pack.add_prov_record(inside);
  pack.install();
  ComposeScene scene(320, 240);
  scene.record(out_id, 76, 80, 9);   // a square of the screen reaching under the box's edge
  scene.record(in_id, 100, 60, 9);   // a square drawn in the box
  scene.picture(2, Rect{96, 80, 110, 112}, 30);
  scene.frame();
  ComposePixel p = at(102, 90);
  uint32_t colour = 0;
  ASSERT_EQ(compose_terrain_under(&p, &colour), 1);
  EXPECT_EQ(colour, PackFake::terrain_cell_colour(5, 3)) << "without the box the nearest is outside";
  open_box();
  ASSERT_EQ(compose_terrain_under(&p, &colour), 1);
  EXPECT_EQ(colour, PackFake::terrain_cell_colour(6, 3)) << "the box's own square";
}

TEST_F(ComposeTerrainCityBox, TheOverlaySplitAndTheCityUnderAPictureMapThroughTheBox) {
  ComposeScene scene(320, 240);
  scene.frame();
  open_box();
  // The squares around (19, 14) have no overlay to split.
  for (const auto& [x, y] : {std::pair{18, 14}, std::pair{20, 14}, std::pair{19, 13}, std::pair{19, 15}})
    compose_square_set(x, y, kPixelLand3, 3);
  // Box pixel (124 + 5, 84 + 7): square (19, 14), world (19 x 32 + 6, 14 x 32 + 9) and fractions.
  ComposePixel p = at(129, 91);
  p.game_colour = pixel_argb_over(PackFake::terrain_cell_colour(0, 3), 0x80FFFFFFu) & 0xFFFFFFu;
  int32_t wx = 0, wy = 0;
  uint32_t wfx = 0, wfy = 0;
  ASSERT_EQ(compose_citybox_to_world(129, 91, p.fraction_x, p.fraction_y, &wx, &wy, &wfx, &wfy), 1);
  ASSERT_EQ(wx / 32, 19);
  uint32_t want_base = 0, want_overlay = 0, base = 0, overlay = 0;
  uint64_t next = 0;
  ASSERT_EQ(compose_overlay_split(kPixelLand3 | 1u << 2, 3, wx - 19 * 32 + wfx / 65536.0, wy - 14 * 32 + wfy / 65536.0,
                                  4.0 / 3.0, 4.0 / 3.0, p.game_colour, &want_base, &want_overlay, &next),
            1);
  ASSERT_EQ(compose_overlay_split_at(pack.state(), &p, &base, &overlay), 1);
  EXPECT_EQ(base, want_base);
  EXPECT_EQ(overlay, want_overlay);
  compose_self().city_box = ComposeCityBox{};
  EXPECT_EQ(compose_overlay_split_at(pack.state(), &p, &base, &overlay), 0) << "no box, no map window";

  // A translucent unit over the city's own square (20, 15) of the box, with nothing beneath in the
  // second plane: what lies beneath it is the city's art.
  open_box();
  p = at(150, 110);
  uint32_t city = 0, colour = 0;
  ASSERT_EQ(compose_city_pixel_at(pack.state(), 150, 110, &p, &city), 1);
  ASSERT_EQ(compose_pixel_layers(pack.state(), scene_picture_tag(2, 3, 3), 0, &p, &colour), 1);
  EXPECT_EQ(colour, city);
}
