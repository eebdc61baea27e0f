// Terrain layer lists of appearance keys, overlay filtering and recorded squares' layers, the
// ocean bodies (sizes, wrap across column 79/0, diagonal touch, the open-sea mark) and the
// per-square tables with the snapshot's blanked map range.
#include "modern/compose/compose_terrain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_record.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"
#include "zoom/zoom_routines.h"

namespace {

struct TerrainLayersCase {
  const char* name;
  uint32_t key;
  int32_t code;
  std::vector<TerrainLayer> want;
};

std::vector<TerrainLayer> terrain_layers_of(uint32_t key, int32_t code, bool overlay = false) {
  TerrainLayer out[kComposeLayersMax];
  const int32_t n = overlay ? compose_overlay_layers(key, code, out) : compose_terrain_layers(key, code, out);
  return std::vector<TerrainLayer>(out, out + n);
}

constexpr uint32_t kTerrainWater = 1u << 30;

class ComposeTerrain : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
  std::vector<uint8_t> mask = std::vector<uint8_t>(kComposeMapSquares, 0);
  void sea(int32_t x, int32_t y) { mask[static_cast<size_t>(x * kComposeMapRows + y)] = 1; }
};

}  // namespace

TEST(ComposeTerrainLayers, KeysGiveTheirCellsInOrder) {
  const TerrainLayersCase cases[] = {
      {"whole water cell then an extra", kTerrainWater | 3u << 27 | 1u << 24, 10, {{10, 3, -1}, {10, 9, -1}}},
      {"quarters of one neighbour code", kTerrainWater | 0x155u << 4, 10,
       {{13, 5, 0}, {13, 5, 1}, {13, 5, 2}, {13, 5, 3}}},
      {"quarters read overlapping fields", kTerrainWater | 0x1C3u << 4 | 1u << 26 | 1u << 23, 10,
       {{13, 3, 0}, {13, 0, 1}, {13, 4, 2}, {13, 7, 3}, {10, 7, -1}, {10, 10, -1}}},
      {"coast with a row-12 cell", 1u << 28 | 1u << 27 | 5u << 23, 3, {{10, 0, -1}, {12, 5, -1}}},
      {"coast with a row-11 cell", 1u << 28 | 2u << 23, 3, {{10, 0, -1}, {11, 2, -1}}},
      {"land variant, its overlays", 7u << 24 | 1u << 23 | 1u << 2 | 1u << 1, 4,
       {{4, 7, -1}, {14, 13, -1}, {14, 4, -1}, {14, 12, -1}}},
      {"code 11 takes bit 2's overlay", 1u << 2, 11, {{14, 11, -1}}},
      {"code 12 has no bit-2 overlay", 1u << 2, 12, {}},
      {"a negative code has none either", 1u << 2, -1, {}},
  };
  for (const TerrainLayersCase& c : cases) EXPECT_EQ(terrain_layers_of(c.key, c.code), c.want) << c.name;
}

TEST(ComposeTerrainLayers, OverlayCodesKeepOnlyTheirRow14Column) {
  const uint32_t key = 2u << 24 | 1u << 23 | 1u << 2 | 1u << 1;
  EXPECT_EQ(terrain_layers_of(key, 64 + 4, true), (std::vector<TerrainLayer>{{14, 4, -1}}));
  EXPECT_EQ(terrain_layers_of(key, 64 + 12, true), (std::vector<TerrainLayer>{{14, 12, -1}}));
  EXPECT_EQ(terrain_layers_of(key, 4, true), terrain_layers_of(key, 4)) << "below 64 the full list";
}

TEST_F(ComposeTerrain, RecordLayersAreDistinctAndCapped) {
  PackFake pack;
  PackProvRecord r{};
  r.first_key = 0x80000000u | kTerrainWater | 0x155u << 4 | 1u << 1;  // bit 31 is not the layers'
  r.second_key = 10;
  const uint32_t id = pack.add_prov_record(r);
  pack.install();
  int32_t out[8] = {};
  ASSERT_EQ(compose_record_layers(id, out, 8), 2);
  EXPECT_EQ(out[0], 13 * 16 + 5);
  EXPECT_EQ(out[1], 14 * 16 + 12);
  EXPECT_EQ(compose_record_layers(id, out, 1), 1);
  EXPECT_EQ(compose_record_layers(id + 1, out, 8), 0) << "no such record";
}

TEST_F(ComposeTerrain, BodiesOf64AndOf65SquaresTellLakesFromOpenSea) {
  // A lake of 64: column 10 whole and 14 squares of column 11.
  for (int32_t y = 0; y < 50; ++y) sea(10, y);
  for (int32_t y = 0; y < 14; ++y) sea(11, y);
  // 65 across the wrap: 33 squares of column 79 and 32 of column 0.
  for (int32_t y = 0; y < 33; ++y) sea(79, y);
  for (int32_t y = 10; y < 42; ++y) sea(0, y);
  // 65 touching only at a corner: 8 x 4 at columns 30-37 rows 0-3 and 4 x 8 + 1 from (38, 4).
  for (int32_t x = 30; x < 38; ++x)
    for (int32_t y = 0; y < 4; ++y) sea(x, y);
  for (int32_t x = 38; x < 42; ++x)
    for (int32_t y = 4; y < 12; ++y) sea(x, y);
  sea(38, 12);
  ASSERT_EQ(compose_world_changed(mask.data()), 1);
  EXPECT_EQ(compose_water_size(10, 0), 64);
  EXPECT_EQ(compose_water_size(11, 13), 64);
  EXPECT_EQ(compose_water_size(0, 41), 65);
  EXPECT_EQ(compose_water_size(-1, 0), 65) << "x -1 is column 79";
  EXPECT_EQ(compose_water_size(30, 0), 65);
  EXPECT_EQ(compose_water_size(38, 12), 65);
  EXPECT_EQ(compose_water_size(20, 20), 0) << "land";
  EXPECT_EQ(compose_water_size(10, 50), 0) << "no row 50";
  EXPECT_EQ(compose_water_size(10, -1), 0);

  const uint32_t plain = kTerrainWater;
  EXPECT_EQ(compose_water_mark(plain, 10, 5), plain) << "a lake";
  EXPECT_EQ(compose_water_mark(plain, 79, 5), plain | 0x80000000u);
  EXPECT_EQ(compose_water_mark(plain, 10, 50), plain);
  EXPECT_EQ(compose_water_mark(plain | 1u << 4, 79, 5), plain | 1u << 4) << "a coast key is not plain water";
  const uint32_t variant = kTerrainWater | 1u << 21;
  EXPECT_EQ(compose_water_mark_variant(variant, 79, 5), variant | 0x80000000u);
  EXPECT_EQ(compose_water_mark_variant(variant | 1u, 79, 5), variant | 1u) << "bits 0-7 keep it";
  EXPECT_EQ(compose_water_mark_variant(variant | 1u << 25, 79, 5), variant | 1u << 25) << "bits 23-26 keep it";
  EXPECT_EQ(compose_water_mark_variant(variant, 10, 5), variant) << "a lake";
  EXPECT_EQ(compose_water_mark_variant(plain, 79, 5), plain | 0x80000000u) << "plain keys as the plain mark";
}

TEST_F(ComposeTerrain, TheSameMaskIsMeasuredOnce) {
  EXPECT_EQ(compose_water_size(3, 3), 0) << "nothing measured";
  EXPECT_EQ(compose_water_mark(kTerrainWater, 3, 3), kTerrainWater);
  sea(3, 3);
  EXPECT_EQ(compose_world_changed(mask.data()), 1);
  mask[3 * 50 + 3] = 7;  // any non-zero byte is ocean
  EXPECT_EQ(compose_world_changed(mask.data()), 0);
  EXPECT_EQ(compose_water_size(3, 3), 1);
  sea(4, 4);
  EXPECT_EQ(compose_world_changed(mask.data()), 1);
  EXPECT_EQ(compose_water_size(3, 3), 2);
}

TEST_F(ComposeTerrain, SquareTablesTakeOnlyMapSquares) {
  compose_square_set(80, 0, 1, 1);
  EXPECT_EQ(compose_self().square_keys, nullptr) << "x 80 is ignored";
  compose_square_set(79, 49, 0x1234, 3);
  ASSERT_NE(compose_self().square_keys, nullptr);
  EXPECT_EQ(compose_self().squares_valid, 1);
  EXPECT_EQ(compose_self().square_keys[79 * 50 + 49], 0x1234u);
  EXPECT_EQ(compose_self().square_terrain[79 * 50 + 49], 3);
  compose_square_set(5, 50, 9, 9);
  EXPECT_EQ(compose_self().square_keys[5 * 50 + 49], 0u);
  compose_square_set(-1, 0, 0, 0);
  EXPECT_EQ(compose_self().squares_valid, 0) << "a negative x marks the tables invalid";
  EXPECT_EQ(compose_self().square_keys[79 * 50 + 49], 0x1234u) << "and keeps them";
}

TEST_F(ComposeTerrain, SnapshotMapByteBlanksItsRange) {
  WorldSnapshot copy = *zoom_unset_snapshot();
  copy.map_byte = [](const WorldSnapshot*, int32_t x, int32_t y) { return static_cast<uint8_t>(x + y + 1); };
  compose_snapshot_install(&copy);
  compose_snapshot_install(&copy);  // twice keeps the snapshot's own routine
  EXPECT_EQ(copy.map_byte(&copy, 80, 100), 0);
  EXPECT_EQ(copy.map_byte(&copy, 159, 199), 0);
  EXPECT_EQ(copy.map_byte(&copy, 79, 100), 180);
  EXPECT_EQ(copy.map_byte(&copy, 160, 100), 5);  // 261 as a byte
  EXPECT_EQ(copy.map_byte(&copy, 80, 99), 180);
  EXPECT_EQ(copy.map_byte(&copy, 80, 200), 25);
}

// A thread keeps the samples it made of a square's cell pictures and takes them when the same point
// of the same pictures is asked again. Asked over and over, in both orders, across the animation's
// frame steps, with the keys and footprints alternating, every answer (colour and next change) must be
// the one a thread that keeps nothing yet gives to its first ask: at the square's edges, in the still
// and the changing half of an animated cell, between the two frames of an interpolated one, at the
// fits x2 and x2.25 and with footprints of several taps.
TEST_F(ComposeTerrain, KeptSamplesAreTheSamplesMadeAfresh) {
  PackFake pack;
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
    return PackFake::terrain_cell_colour(c, r);
  });
  // Cell (2, 0) changes in its right half only; cell (4, 0) blends between two gradients.
  const int32_t still = pack.add_solid(256, 240, 0xFF202020);
  const int32_t right = pack.add_image(256, 240, [](int32_t x, int32_t y) {
    return x >= 40 && x < 48 && y < 16 ? 0xFFE0E0E0u : 0xFF202020u;
  });
  pack.add_animated({still, right}, {2, 0});
  pack.set_animated_timing({100, 100});
  int32_t gradients[2];
  for (int32_t f = 0; f < 2; ++f)
    gradients[f] = pack.add_image(256, 240, [f](int32_t x, int32_t y) {
      return 0xFF000000u | uint32_t((x & 15) * 16 + f) << 16 | uint32_t(y * 5) << 8 | uint32_t(200 - (x & 15) - 60 * f);
    });
  pack.add_animated({gradients[0], gradients[1]}, {4, 0});
  pack.set_animated_timing({100, 100}, 1);
  pack.install();
  struct Ask {
    uint32_t key;
    double x, y, step;
  };
  std::vector<Ask> asks;
  const uint32_t keys[] = {2u << 24, 3u << 24, 4u << 24};
  for (double x : {0.0, 0.25, 0.3, 0.5, 7.75, 7.99, 8.0, 15.5, 31.5, 31.999})
    for (double y : {0.0, 15.75, 31.5})
      for (double step : {0.25, 1 / 2.25, 1.0, 2.5})
        for (uint32_t key : keys) asks.push_back(Ask{key, x + (step == 1 / 2.25 ? 1 / 2.25 : 0), y, step});
  // Every point of the x2 fit, so that the kept samples of one picture meet in the thread's table.
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x)
      for (uint32_t key : keys) asks.push_back(Ask{key, x / 2.0, y / 2.0, 0.25});
  struct Answer {
    int32_t made;
    uint32_t colour;
    uint64_t next;
    bool operator==(const Answer&) const = default;
  };
  auto ask = [](const Ask& a) {
    Answer r{};
    r.made = compose_terrain_sample(a.key, 0, a.x, a.y, a.step, a.step, &r.colour, &r.next);
    return r;
  };
  for (int64_t clock : {0, 50, 99, 100, 150, 200, 250}) {
    compose_self().anim_clock = clock;
    // A thread of its own keeps nothing yet and meets each ask once.
    std::vector<Answer> fresh;
    std::thread([&] {
      for (const Ask& a : asks) fresh.push_back(ask(a));
    }).join();
    ASSERT_EQ(fresh.size(), asks.size());
    for (int32_t round = 0; round < 3; ++round)
      for (size_t k = 0; k < asks.size(); ++k) {
        const size_t i = round == 1 ? asks.size() - 1 - k : k;
        ASSERT_EQ(ask(asks[i]), fresh[i]) << "clock " << clock << " round " << round << " key " << std::hex
                                          << asks[i].key << std::dec << " at " << asks[i].x << "," << asks[i].y
                                          << " footprint " << asks[i].step;
      }
  }
  // The answers differ where they should: the interpolated cell between its frames, the still half.
  compose_self().anim_clock = 50;
  const Answer blended = ask(Ask{4u << 24, 4, 4, 0.25});
  compose_self().anim_clock = 0;
  EXPECT_NE(ask(Ask{4u << 24, 4, 4, 0.25}).colour, blended.colour);
  EXPECT_EQ(ask(Ask{2u << 24, 4, 16, 0.25}).next, kComposeNever);
  EXPECT_EQ(ask(Ask{2u << 24, 28, 16, 0.25}).next, 100u);
}
