// Placements of composed squares: the map window's squares searched for their composite record,
// the squares skipped (cities, ocean, an element shown at its own place, a centre that is no
// picture), the terrain records under cities with their ground layers only, and the city box's
// squares at its 3:4 scale.
#include <gtest/gtest.h>

#include <vector>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "support/compose_scene_fixture.h"

namespace {

constexpr int32_t kSquaresSlot = 5, kSquaresPic = 11;  // the picture composed into tiles
constexpr int32_t kSquaresUnitSlot = 6;                // a picture drawn over them
constexpr uint32_t kSquaresKey = 0x4321;

struct SquaresPlaced {
  int32_t asset, x, y, units_x, screen_x;
  bool operator==(const SquaresPlaced&) const = default;
};

class ComposeSquares : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    ground = pack.add_asset(kSquaresPic, pack.add_solid(16, 16, 0xFF102030u), 0, 0, 16, 16);
    high = pack.add_asset(kSquaresPic, pack.add_solid(16, 16, 0xFF405060u), 16, 0, 16, 16);
    pack.asset(high).layer = 2;
    pack.set_prov_picture(kSquaresSlot, kSquaresPic, 32, 16);
    pack.set_prov_picture(kSquaresUnitSlot, 12, 32, 32);
    zoom.map_window(320, 64);
    for (int32_t x = 0; x < 10; ++x)
      for (int32_t y = 0; y < 2; ++y) compose_square_set(x, y, 0x10, 3);
  }
  // A composite record with the elements (x, y) of the picture, each found at tile point (8, 8).
  uint32_t record(const std::vector<std::pair<int32_t, int32_t>>& elements, uint32_t key = 0, int16_t code = 0) {
    PackProvRecord r{};
    r.first_key = key;
    r.second_key = code;
    r.width = r.height = 32;
    r.mask_flag = 1;
    for (const auto& [x, y] : elements)
      r.elements[r.element_count++] = PackProvElement{kSquaresSlot, 8, 8, static_cast<int16_t>(x),
                                                      static_cast<int16_t>(y)};
    return pack.add_prov_record(r);
  }
  // The square (column, row) of the map window: its record in plane 1, a unit picture over it.
  void square(ComposeScene& scene, int32_t column, int32_t row, uint32_t id) {
    for (int32_t j = 0; j < 32; ++j)
      for (int32_t i = 0; i < 32; ++i)
        scene.put(column * 32 + i, row * 32 + j, 30, scene_picture_tag(kSquaresUnitSlot, i, j),
                  scene_record_tag(id, i, j));
  }
  std::vector<SquaresPlaced> placed() const {
    std::vector<SquaresPlaced> out;
    for (int32_t i = 0; i < compose_self().places.count; ++i) {
      const AssetPlacement& p = compose_self().places.items[i];
      out.push_back(SquaresPlaced{p.asset, p.origin_x, p.origin_y, p.picture_units_x, p.screen_units_x});
    }
    return out;
  }
  static uint32_t square_record(int32_t column, int32_t row) {
    return compose_self().square_records != nullptr ? compose_self().square_records[column * 50 + row] : 0;
  }
  int32_t ground = 0, high = 0;
};

}  // namespace

TEST_F(ComposeSquares, ASquaresElementsArePlacedFromItsRecord) {
  const uint32_t id = record({{2, 3}, {20, 1}});
  pack.install();
  ComposeScene scene(320, 64);
  square(scene, 1, 0, id);
  scene.frame();
  compose_place_clear();
  compose_place_squares(pack.state());
  EXPECT_EQ(square_record(1, 0), id | 0x80000000u);
  // Square left 32, top 0: origin = corner + asset point - element point.
  EXPECT_EQ(placed(), (std::vector<SquaresPlaced>{{ground, 32 + 0 - 2, 0 - 3, 1, 1}, {high, 32 + 16 - 20, -1, 1, 1}}));

  // The next pass forgets what the last one noted.
  scene.clear();
  scene.frame();
  compose_place_clear();
  compose_place_squares(pack.state());
  EXPECT_EQ(square_record(1, 0), 0u);
  EXPECT_TRUE(placed().empty());
}

TEST_F(ComposeSquares, SquaresNotSearched) {
  const uint32_t id = record({{2, 3}});
  pack.install();
  ComposeScene scene(320, 64);
  zoom.install_labels();
  const int32_t c = zoom.add_city(2, 0, "Ankh");
  zoom.set_label(c, 1, 40);
  compose_cities_build();
  compose_square_set(3, 0, 0x10, 10);
  square(scene, 2, 0, id);  // a city
  square(scene, 3, 0, id);  // ocean
  square(scene, 4, 0, id);  // the centre shows the element at its own place
  scene.put(4 * 32 + 16, 16, 30, scene_picture_tag(kSquaresSlot, 2 + 16, 3 + 16), scene_record_tag(id, 16, 16));
  square(scene, 5, 0, id);  // the centre is a record
  scene.put(5 * 32 + 16, 16, 30, scene_record_tag(id, 16, 16), 0);
  scene.frame();
  compose_place_clear();
  compose_place_squares(pack.state());
  for (int32_t column : {2, 3, 4, 5}) EXPECT_EQ(square_record(column, 0), 0u) << column;
  EXPECT_TRUE(placed().empty());
}

TEST_F(ComposeSquares, ARecordIsReadNoFurtherThanItsSixteenElements) {
  std::vector<std::pair<int32_t, int32_t>> many;
  for (int32_t i = 0; i < 16; ++i) many.emplace_back(4 * (i % 4) - 8, 4 * (i / 4) - 8);
  const uint32_t id = record(many);
  pack.install();
  ComposeScene scene(320, 64);
  square(scene, 1, 0, id);
  scene.frame();
  // A stated count beyond what a record holds.
  const_cast<PackProvRecord*>(pack_routines.prov_record(id))->element_count = 200;
  compose_place_clear();
  compose_place_squares(pack.state());
  EXPECT_EQ(placed().size(), 16u);
}

TEST_F(ComposeSquares, CitySquaresPlaceTheirTerrainsGroundLayersOnly) {
  record({{2, 3}, {20, 1}}, kSquaresKey, 3);
  pack.install();
  zoom.install_labels();
  zoom_routines.zoom_world_terrain_key = [](const WorldSnapshot*, int32_t, int32_t) { return kSquaresKey; };
  const int32_t c = zoom.add_city(3, 1, "Ankh");
  zoom.set_label(c, 1, 40);
  compose_cities_build();
  ComposeScene scene(320, 64);
  scene.frame();
  compose_place_clear();
  compose_place_city_squares(pack.state());
  const int32_t cx = 3 * 32 + 16, cy = 32 + 16;
  EXPECT_EQ(placed(), (std::vector<SquaresPlaced>{{ground, cx + 0 - 2 - 16, cy + 0 - 3 - 16, 1, 1}}));
}

TEST_F(ComposeSquares, TheCityBoxPlacesAtThreeQuartersRoundedAwayFromZero) {
  record({{5, 0}, {16 + 7, 2}});
  const uint32_t id = 1;
  pack.install();
  zoom.install_labels();
  ComposeScene scene(320, 240);
  // The box's square (1, 0): a record tag somewhere in its block.
  scene.put(100 + 24 + 7, 60 + 3, 30, scene_record_tag(id, 9, 4), 0);
  scene.frame();
  compose_self().city_box.shown = 1;
  compose_self().city_box.x = 100;
  compose_self().city_box.y = 60;
  compose_self().city_box.region.count = 1;
  compose_self().city_box.region.rects[0] = W16Rect{100, 60, 220, 180};
  compose_place_clear();
  compose_place_city_box(pack.state());
  // -5 x 3 / 4 = -3.75 gives -4; -7 gives -5.25, so -6; -2 gives -1.5, so -2.
  EXPECT_EQ(placed(), (std::vector<SquaresPlaced>{{ground, 124 - 4, 60, 4, 3}, {high, 124 - 6, 60 - 2, 4, 3}}));
  compose_self().city_box = ComposeCityBox{};
}
