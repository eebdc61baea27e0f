// A map square's appearance key from the map layers as the human knows them, with its neighbours
// read wrapped or as they stand, the compact form of ocean roads both ways, and the picture drawn
// from a key layer by layer out of the rule set's terrain pieces, told apart by probe pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_tile_keys.h"
#include "game/map/map_tiles.h"
#include "game_function_test.h"
#include "support/game_rules.h"

namespace {

class MapTileKeysTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    GameRules::install_terrain_pieces();
  }
  uint32_t key(int16_t x, int16_t y) { return call_(ComputeTileAppearanceKey, VM_FN(ComputeTileAppearanceKey), w(x), w(y)); }
  // A whole map of one terrain with a sketch laid over it at (x, y).
  void terrain(char fill, const std::vector<std::string>& rows = {}, uint16_t x = 0, uint16_t y = 0) {
    world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, fill)));
    for (uint16_t r = 0; r < rows.size(); ++r)
      for (uint16_t c = 0; c < rows[r].size(); ++c) set_terrain(static_cast<uint16_t>(x + c), static_cast<uint16_t>(y + r), rows[r][c]);
  }
  void set_terrain(uint16_t x, uint16_t y, char t) {
    const auto kind = static_cast<uint32_t>(std::string(kTerrainSketch).find(t));
    world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[kind]);
  }
  // The picture of a key at square (x, y), in a new tile.
  uint16_t render(uint32_t k, int16_t x, int16_t y) {
    const auto tile = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(32), w(32), w(0)));
    EXPECT_EQ(call_(RenderTileFromKey, VM_FN(RenderTileFromKey), w(tile), Dword{k}, w(x), w(y)), 1u);
    return tile;
  }
  static uint8_t pixel(uint16_t tile, piece::Probe p) {
    const FarPtr t = GlobalLock(tile);
    const auto v = static_cast<uint8_t>(vm_read8(vm_far_add(t, static_cast<uint32_t>(4 + p.y * 32 + p.x))));
    GlobalUnlock(tile);
    return v;
  }
  static uint16_t sprite(uint32_t i) { return gg_read16(gg::g_mapSprites, i); }
};

uint32_t key_of_class(uint32_t c) { return c << 23; }
// Whether a base-3 road value has a railroad digit.
bool has_digit_two(uint32_t r) {
  for (uint32_t i = 0; i < 8; ++i, r /= 3)
    if (r % 3 == 2) return true;
  return false;
}

TEST_F(MapTileKeysTest, KeysOfLandRiverAndOceanSquares) {
  struct Case {
    const char* what;
    std::vector<std::string> sketch;
    uint16_t sx, sy;
    int16_t x, y;
    uint8_t known;
    uint32_t key;
  };
  // The square tested is the sketch's centre; rows 0, 1, 48 and 49 hold no resource and no hut.
  const Case cases[] = {
      {"terrain 5 among terrain 5", {"555", "555", "555"}, 9, 0, 10, 1, 0, 0x0F000000},
      {"terrain 5 with the corners only", {"545", "454", "545"}, 9, 0, 10, 1, 0, key_of_class(0x00)},
      {"terrain 5 with the sides 3 and 7", {"444", "555", "444"}, 9, 0, 10, 1, 0, key_of_class(0x14)},
      {"grassland mark at (4, 0)", {"121", "111"}, 3, 0, 4, 0, 0, key_of_class(0x01)},
      {"no grassland mark at (1, 0)", {"121", "111"}, 0, 0, 1, 0, 0, key_of_class(0x00)},
      {"open sea", {"...", "...", "..."}, 9, 0, 10, 1, 0, 0x40000000},
      {"land at 1, 2, 3: S = 3", {".00", "..0", "..."}, 9, 0, 10, 1, 0, key_of_class(0xB0)},
      {"land at 1 only: Q = 0x004", {".0.", "...", "..."}, 9, 0, 10, 1, 0, key_of_class(0x80) | 0x004 << 4},
      {"land at 3, 4, 5: S = 1", {"...", "..0", ".00"}, 9, 0, 10, 1, 0, key_of_class(0x90)},
      {"river beside an ocean square", {".+.", "...", "..."}, 9, 0, 10, 1, 0, key_of_class(0x88) | 0x004 << 4},
      {"river with water at 1 and 5", {".", "+", "."}, 10, 0, 10, 1, 0, key_of_class(0x25)},
      {"river with river at 3 and 7", {"000", "+++", "000"}, 9, 0, 10, 1, 0, key_of_class(0x2A)},
      {"pollution, mine, fortress", {"555", "555", "555"}, 9, 0, 10, 1, 0x64, 0x0F000000 | 1u << 22 | 8 | 1},
      {"irrigation", {"555", "555", "555"}, 9, 0, 10, 1, 0x02, 0x2F000000},
      {"irrigation under a city is not shown", {"555", "555", "555"}, 9, 0, 10, 1, 0x03, 0x0F000000},
      {"road and railroad, no road around", {"555", "555", "555"}, 9, 0, 10, 1, 0x18, 0x0F300000},
      {"road only", {"555", "555", "555"}, 9, 0, 10, 1, 0x08, 0x0F200000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    terrain('4', c.sketch, c.sx, c.sy);
    world().known(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), c.known);
    EXPECT_EQ(key(c.x, c.y), c.key) << std::hex << key(c.x, c.y);
    world().known(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), 0);
  }
}

TEST_F(MapTileKeysTest, TheGrasslandMarkFallsWhereXPlusYIsZeroOrThreeModuloFour) {
  terrain('2');
  for (int16_t y = 0; y < 2; ++y)
    for (int16_t x = 0; x < 8; ++x) {
      const int m = (x + y) % 4;
      EXPECT_EQ((key(x, y) & tile_key::kGrassland) != 0, m == 0 || m == 3) << x << "," << y;
    }
  terrain('1');
  EXPECT_EQ(key(4, 0) & tile_key::kGrassland, 0u) << "grassland only";
}

TEST_F(MapTileKeysTest, RoadCodesJoinRoadsAndRailroadsOrCities) {
  terrain('5');
  struct Case {
    uint8_t square, neighbour;
    uint32_t code;
  };
  for (const Case& c : {Case{0x08, 0x00, 0}, {0x08, 0x08, 2}, {0x08, 0x18, 2}, {0x18, 0x18, 3}, {0x09, 0x18, 3},
                        {0x18, 0x09, 3}, {0x09, 0x09, 3}, {0x18, 0x10, 0}}) {
    world().known(20, 20, c.square);
    for (uint32_t i = 1; i <= 8; ++i) {
      const auto nx = static_cast<uint16_t>(20 + GameRules::kDirDX[i]), ny = static_cast<uint16_t>(20 + GameRules::kDirDY[i]);
      world().known(nx, ny, c.neighbour);
      const uint32_t k = key(20, 20);
      for (uint32_t j = 1; j <= 8; ++j)
        EXPECT_EQ(tile_key::road_code(k, j), j == i ? c.code : 0u)
            << "square " << int{c.square} << " neighbour " << int{c.neighbour} << " direction " << i << " code of " << j;
      world().known(nx, ny, 0);
    }
  }
}

TEST_F(MapTileKeysTest, NeighboursAreWrappedOrTakenAsTheyStand) {
  // Land at x = 0 takes its left neighbour from column 79 for the same-terrain bit.
  terrain('4');
  set_terrain(0, 20, '5');
  EXPECT_EQ(key(0, 20) & 1u << 27, 0u);
  set_terrain(79, 20, '5');
  EXPECT_NE(key(0, 20) & 1u << 27, 0u) << "column 79 is the left neighbour";
  // A river at x = 0 takes it from column -1, outside the buffer: map colour 0, which is ocean.
  set_terrain(0, 20, '+');
  EXPECT_EQ(gg_read16(gg::g_terrainByMapColor, 0), kTerrainOcean) << "map colour 0 is ocean in the rule set";
  EXPECT_NE(key(0, 20) & 1u << 26, 0u) << "water towards direction 7";
  set_terrain(1, 20, '+');
  EXPECT_NE(key(1, 20) & 1u << 26, 0u) << "the river at x = 0 beside it";
  set_terrain(0, 20, '5');
  EXPECT_EQ(key(1, 20) & 1u << 26, 0u);
  // The road towards direction 7 of column 0 reads x = -1 of the known layer: column 79 of the real one.
  world().known(0, 30, 0x08);
  world().improve(79, 30, 0x08);
  EXPECT_EQ(tile_key::road_code(key(0, 30), 7), 2u);
  // Row 50 of a river's water test is the body layer's row 0, read as a map colour.
  set_terrain(40, 49, '+');
  world().set_layer(kLayerBody, 40, 0, GameRules::kTerrainColor[kTerrainOcean]);
  EXPECT_NE(key(40, 49) & 1u << 25, 0u) << "water below row 49";
  world().set_layer(kLayerBody, 40, 0, GameRules::kTerrainColor[4]);
  EXPECT_EQ(key(40, 49) & 1u << 25, 0u);
  // Land counts no neighbour off the map, whatever the buffer holds there.
  set_terrain(40, 49, '4');
  world().set_layer(kLayerBody, 40, 0, GameRules::kTerrainColor[4]);
  EXPECT_EQ(key(40, 49) & 1u << 26, 0u) << "row 50 is not land of the same terrain";
  // An ocean square's river bits do not check the row; its land mask does.
  terrain('.');
  world().set_layer(kLayerBody, 40, 0, GameRules::kTerrainColor[11]);
  EXPECT_EQ(key(40, 49), key_of_class(0x82)) << "a river in row 50, no land";
  // A river shows the real improvement bit 0x80, the high layer's bit 0x08 at (x, y + 150).
  terrain('4', {"+"}, 10, 1);
  EXPECT_EQ(key(10, 1) & 1u << 27, 0u);
  world().improve(10, 1, 0x80);
  EXPECT_NE(key(10, 1) & 1u << 27, 0u);
}

TEST_F(MapTileKeysTest, MineAndIrrigationDisappearInTheTerrainView) {
  terrain('5');
  world().known(10, 1, 0x06);
  for (const uint16_t mode : {0, 1, 2}) {
    gg_set_word(gg::g_mapDrawMode, mode);
    const uint32_t k = key(10, 1);
    EXPECT_EQ((k & tile_key::kIrrigation) != 0, mode == 0) << mode;
    EXPECT_EQ((k & tile_key::kMine) != 0, mode == 0) << mode;
  }
}

TEST_F(MapTileKeysTest, OceanRoadsTakeTheCompactForm) {
  // Railroads at directions 1 and 8, a plain road at 2: R = 2 x 3^7 + 1 x 3^6 + 2 x 3^0.
  for (const bool straight_coast : {false, true}) {
    SCOPED_TRACE(straight_coast ? "land at 1, 2, 3" : "land at 1");
    terrain('.', straight_coast ? std::vector<std::string>{".55", "..5", "..."} : std::vector<std::string>{".5.", "...", "..."},
            19, 19);
    world().known(20, 20, 0x18 | 0x04);
    world().known(20, 19, 0x18);
    world().known(19, 19, 0x18);
    world().known(21, 19, 0x08);
    const uint8_t land = straight_coast ? 0x07 : 0x01;
    const uint32_t k = key(20, 20);
    EXPECT_TRUE(IsOceanRoadKey(k));
    EXPECT_EQ((k >> 8) & 0x1FFF, 5105u);
    EXPECT_EQ(k & 0xFF, land);
    EXPECT_EQ(k, 1u << 30 | 1u << 27 | 1u << 21 | 5105u << 8 | land) << std::hex << k;
    // The picture is the uncompacted key's (which never reaches the renderer, as it reads as compact),
    // with the coast shape and quarters worked out from the land mask.
    const uint32_t plain = key_of_class(0x80 | CoastShapeOfLandMask(land) << 4) | tile_key::kRoad | tile_key::kRailroad |
                           3u << 18 | 2u << 16 | 3u << 4 | tile_key::kMine;
    EXPECT_EQ(DecodeOceanRoadKey(k), plain);
    const uint16_t compact_tile = render(k, 20, 20);
    if (straight_coast) {
      EXPECT_EQ(pixel(compact_tile, piece::kBase), piece::whole(3));
    } else {
      for (uint32_t q = 0; q < 4; ++q) EXPECT_EQ(pixel(compact_tile, piece::kQuarters[q]), piece::coast(q == 0 ? 4 : q == 1 ? 1 : 0)) << q;
    }
    for (const uint32_t i : {1u, 2u, 8u}) EXPECT_EQ(pixel(compact_tile, piece::road_probe(i)), i == 2 ? piece::kRoad : piece::kRailroad) << i;
    EXPECT_EQ(pixel(compact_tile, piece::kMineAt), piece::kMine);
  }
}

TEST_F(MapTileKeysTest, EveryCompactRoadValueComesBackThroughDecodeAndEncode) {
  for (const uint32_t kept : {0u, 0x1Fu << 22, 1u << 27 | 1u << 29, 1u << 28})
    for (const uint8_t land : {uint8_t{0x00}, uint8_t{0x07}, uint8_t{0x5A}})
      for (uint32_t r = 0; r <= 6561; ++r) {
        const uint32_t compact = 1u << 30 | kept | 1u << 21 | r << 8 | land;
        const uint32_t plain = DecodeOceanRoadKey(compact);
        ASSERT_EQ(EncodeOceanRoadKey(plain, land), compact) << r;
        ASSERT_EQ((plain & tile_key::kRailroad) != 0, r == 6561 || has_digit_two(r)) << r;
        ASSERT_EQ(plain & tile_key::kHut, 0u);
      }
  // A railroad with no road around is 6,561; every code 0 and no railroad is 0.
  EXPECT_EQ(EncodeOceanRoadKey(1u << 30 | tile_key::kRoad | tile_key::kRailroad, 0) >> 8 & 0x1FFF, 6561u);
  EXPECT_EQ(EncodeOceanRoadKey(1u << 30 | tile_key::kRoad, 0) >> 8 & 0x1FFF, 0u);
  struct Form {
    uint32_t key;
    bool compact;
  };
  for (const Form& f : {Form{1u << 30 | 1u << 21, true}, {1u << 30, false}, {1u << 21, false}, {0x0F200000, false}})
    EXPECT_EQ(IsOceanRoadKey(f.key), f.compact) << std::hex << f.key;
}

TEST_F(MapTileKeysTest, CoastShapesAndQuarters) {
  struct Case {
    uint8_t land;
    uint16_t shape, quarters;
  };
  for (const Case& c : {Case{0x07, 3, 0}, {0x1C, 1, 0}, {0x70, 4, 0}, {0x8F, 5, 0}, {0xC1, 2, 0}, {0xF8, 6, 0},
                        {0x01, 0, 0x004}, {0x80, 0, 0x002}, {0x40, 0, 0x101}, {0x00, 0, 0}, {0xFF, 0, 0x1FF}}) {
    EXPECT_EQ(CoastShapeOfLandMask(c.land), c.shape) << int{c.land};
    EXPECT_EQ(CoastQuartersOfLandMask(c.land), c.quarters) << int{c.land};
  }
}

TEST_F(MapTileKeysTest, LayersAreDrawnInTheOrderOfTheKeysFields) {
  terrain('2');
  // Grassland with irrigation and the mark, pollution, a road towards 3, mine, resource, hut, fortress.
  const uint32_t k = key_of_class(0x41) | tile_key::kPollution | tile_key::kRoad | 2u << 14 | tile_key::kMine |
                     tile_key::kSpecial | tile_key::kHut | tile_key::kFortress;
  forget_entries();
  const uint16_t tile = render(k, 30, 30);
  struct Layer {
    const char* what;
    piece::Probe at;
    uint8_t colour;
  };
  for (const Layer& l : {Layer{"base", piece::kBase, piece::terrain(2)}, {"irrigation", piece::kIrrigationAt, piece::kIrrigation},
                         {"grassland", piece::kGrasslandAt, piece::kGrassland}, {"pollution", piece::kPollutionAt, piece::kPollution},
                         {"road", piece::road_probe(3), piece::kRoad}, {"mine", piece::kMineAt, piece::kMine},
                         {"special", piece::kSpecialAt, piece::special(2)}, {"hut", piece::kHutAt, piece::kHut},
                         {"fortress", piece::kFortressAt, piece::kFortress}})
    EXPECT_EQ(pixel(tile, l.at), l.colour) << l.what;
  EXPECT_NE(pixel(tile, piece::kDotAt), 0) << "a road drawn: no dot";
  // The overlays in order, read at OverlayTile's entries.
  std::vector<int16_t> laid;
  for (const auto& [piece_handle, unused] : entered(VM_FROM(OverlayTile))) laid.push_back(piece_handle);
  const auto h = [](uint16_t v) { return static_cast<int16_t>(v); };
  EXPECT_EQ(laid, (std::vector<int16_t>{h(sprite(4)), h(gg_word(gg::g_grasslandShieldShape)), h(sprite(6)),
                                        h(gg_read16(gg::g_roadRailShapes, 2)), h(sprite(5)), h(sprite(18)), h(sprite(31)),
                                        h(sprite(30))}));
  // A railroad ray, and the dot of a road that joins nothing: colour 0 with a railroad, else 6.
  EXPECT_EQ(pixel(render(tile_key::kRoad | 3u << 14, 30, 30), piece::road_probe(3)), piece::kRailroad);
  for (const bool rail : {true, false}) {
    const uint16_t dot = render(0x0F000000 | tile_key::kRoad | (rail ? tile_key::kRailroad : 0), 30, 30);
    EXPECT_EQ(pixel(dot, piece::kDotAt), rail ? 0 : 6) << rail;
    for (const piece::Probe side : piece::kSide) EXPECT_EQ(pixel(dot, side), piece::terrain_side(2)) << "four same-terrain sides";
  }
}

TEST_F(MapTileKeysTest, OceanAndRiverGrounds) {
  terrain('.');
  // A straight coast is one whole picture; river mouths lie over it as over the quarters.
  const uint16_t shaped = render(key_of_class(0x80 | 3 << 4 | 0x8 | 0x1), 30, 30);
  EXPECT_EQ(pixel(shaped, piece::kBase), piece::whole(3));
  EXPECT_EQ(pixel(shaped, piece::kRiverMouth[0]), piece::river_mouth(0));
  EXPECT_EQ(pixel(shaped, piece::kRiverMouth[1]), piece::whole(3));
  EXPECT_EQ(pixel(shaped, piece::kRiverMouth[3]), piece::river_mouth(3));
  const uint16_t quartered = render(key_of_class(0x80 | 0x2) | 0x0E4 << 4, 30, 30);
  // Q = 0x0E4: quarters 4, 1, 6 (bits 4-6), 3 (bits 6-8).
  for (uint32_t q = 0; q < 4; ++q) EXPECT_EQ(pixel(quartered, piece::kQuarters[q]), piece::coast((0x0E4 >> (2 * q)) & 7)) << q;
  EXPECT_EQ(pixel(quartered, piece::kRiverMouth[2]), piece::river_mouth(2));
  // A river: its base, irrigation, then the overlay of the class's five low bits.
  set_terrain(30, 30, '+');
  const uint16_t river = render(key_of_class(0x40 | 0x20 | 0x10 | 0x4), 30, 30);
  EXPECT_EQ(pixel(river, piece::kBase), piece::whole(8));
  EXPECT_EQ(pixel(river, piece::kIrrigationAt), piece::kIrrigation);
  EXPECT_EQ(pixel(river, piece::kRiverAt), piece::kRiverMarked);
  EXPECT_EQ(pixel(river, piece::Probe{16, 25}), piece::kRiverMarked) << "water at direction 5";
  EXPECT_EQ(pixel(river, piece::Probe{16, 5}), piece::whole(8)) << "none at direction 1";
}

}  // namespace
