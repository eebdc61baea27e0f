// The world snapshot and the appearance key over worlds of the game's own builders: on seeded
// worlds every square's native key equals the game's ComputeTileAppearanceKey and the live and
// copy snapshots agree on every query; then the snapshot's and the key's edge cases one by one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "game/game_function_test.h"
#include "game/map/map_tile_keys.h"
#include "game/map/map_tiles.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_prov.h"
#include "w16/gdi/w16_tags.h"
#include "support/fnt_writer.h"
#include "w16/gdi/w16_font.h"
#include "w16/w16_imports.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_square.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_key.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_routines.h"
#include "zoom/zoom_state.h"

namespace {

class WholeWorld : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    zoom_world_copy_clear();
    zoom_world_stats() = ZoomWorldStats{};
  }
  void TearDown() override {
    zoom_world_copy_clear();
    GameFunctionTest::TearDown();
  }
  uint32_t game_key(int32_t x, int32_t y) {
    return call_(ComputeTileAppearanceKey, VM_FN(ComputeTileAppearanceKey), w(x), w(y));
  }
  // A world of the seed: random terrain (two in five squares ocean), true and known improvements,
  // entered huts and the world's seed; the map draw mode as given.
  void seeded_world(uint32_t seed, uint16_t draw_mode) {
    std::mt19937 random(seed);
    std::vector<std::string> rows(kMapHeight, std::string(kMapWidth, '.'));
    for (std::string& row : rows)
      for (char& c : row) c = random() % 5 < 2 ? '.' : kTerrainSketch[random() % 12];
    world().map(rows);
    for (uint16_t x = 0; x < kMapWidth; ++x)
      for (uint16_t y = 0; y < kMapHeight; ++y) {
        if (random() % 3 == 0) world().improve(x, y, static_cast<uint8_t>(random() & 0xFE));
        if (random() % 2 == 0) world().known(x, y, static_cast<uint8_t>(random() & 0x7F));
        if (random() % 4 == 0) gg_write8(gg::g_tileVisibility, x * 50u + y, random() & 0xFF);
      }
    world().human(static_cast<int16_t>(seed % 8));
    world().seed(static_cast<uint16_t>(random()));
    gg_set_word(gg::g_mapDrawMode, draw_mode);
  }
  void set_terrain(uint16_t x, uint16_t y, char t) {
    const auto kind = static_cast<uint32_t>(std::string(kTerrainSketch).find(t));
    world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[kind]);
  }
  void fill(char t) { world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, t))); }
  // A unit record written as it stands, for stacks the builder would refuse.
  static void raw_unit(uint32_t nation, uint32_t slot, uint8_t status, uint8_t x, uint8_t y, uint8_t type,
                       uint8_t next) {
    const uint32_t i = nation * 128 + slot;
    const FarPtr at = gg_addr(gg::g_units, i);
    vm_write8(at, status);
    vm_write8(at + 1, x);
    vm_write8(at + 2, y);
    vm_write8(at + 3, type);
    vm_write8(at + 9, 0xFF);
    vm_write8(at + 10, next);
  }
};

TEST_F(WholeWorld, NativeKeysAreTheGamesOnSeededWorlds) {
  for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
    seeded_world(seed, seed == 4 ? 1 : 0);
    zoom_world_take(1);
    const WorldSnapshot* copy = zoom_world();
    const WorldSnapshot* live = zoom_world_refresh();
    int32_t compact = 0, huts = 0, roads = 0;
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) {
        const uint32_t k = game_key(x, y);
        ASSERT_EQ(zoom_world_terrain_key(copy, x, y), k) << "seed " << seed << " square " << x << ", " << y;
        ASSERT_EQ(zoom_world_terrain_key(live, x, y), k) << "seed " << seed << " square " << x << ", " << y;
        compact += zoom_key_is_compact(k) ? 1 : 0;
        huts += (k & 2) != 0 ? 1 : 0;
        roads += (k & 1u << 21) != 0 ? 1 : 0;
      }
    EXPECT_GT(compact, 0) << "ocean roads met";
    EXPECT_GT(huts, 0) << "huts met";
    EXPECT_GT(roads, 100);
  }
}

TEST_F(WholeWorld, LiveAndCopyAgreeOnEveryQuery) {
  seeded_world(7, 0);
  // Cities and units on land squares of the world, each nation on squares of its own.
  int32_t placed = 0;
  for (uint16_t x = 0; x < kMapWidth && placed < 40; x += 3)
    for (uint16_t y = 2; y < 48 && placed < 40; y += 7) {
      const uint16_t nation = static_cast<uint16_t>(placed % 8);
      if (placed % 4 == 0) world().city(static_cast<uint16_t>(placed / 4), x, y, nation);
      world().unit(nation, static_cast<uint16_t>(placed / 8), static_cast<uint16_t>(placed % 28), x, y);
      ++placed;
    }
  world().put_text(gg::g_cityNames, 3, "Third");
  zoom_world_take(2);
  const WorldSnapshot* live = zoom_world_refresh();
  WorldSnapshot copy{};
  zoom_world_over(&copy, zoom_world_copy_record());
  EXPECT_EQ(copy.generation, 1u);
  EXPECT_EQ(live->generation, 0u);
  for (const WorldSnapshot* s : {live, static_cast<const WorldSnapshot*>(&copy)}) {
    EXPECT_EQ(s->human_player, 7);
    EXPECT_EQ(s->dir_dx[3], GameRules::kDirDX[3]);
    EXPECT_EQ(s->dir_dy[1], GameRules::kDirDY[1]);
  }
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      const int32_t t = zoom_world_terrain(live, x, y);
      ASSERT_EQ(zoom_world_terrain(&copy, x, y), t);
      ASSERT_EQ(zoom_world_improvements(&copy, x, y), zoom_world_improvements(live, x, y));
      ASSERT_EQ(zoom_world_square_layers(&copy, x, y), zoom_world_square_layers(live, x, y));
      ASSERT_EQ(zoom_world_has_hut(&copy, t, x, y), zoom_world_has_hut(live, t, x, y));
      ASSERT_EQ(zoom_world_has_special(&copy, x, y), zoom_world_has_special(live, x, y));
      ASSERT_EQ(zoom_world_city_at(&copy, x, y), zoom_world_city_at(live, x, y));
      int32_t n1 = -1, n2 = -1;
      ASSERT_EQ(zoom_world_unit_at(&copy, x, y, &n1), zoom_world_unit_at(live, x, y, &n2));
      ASSERT_EQ(n1, n2);
      ASSERT_EQ(zoom_world_top_unit(&copy, x, y, &n1), zoom_world_top_unit(live, x, y, &n2));
      ASSERT_EQ(n1, n2);
    }
  EXPECT_STREQ(copy.city_name(&copy, 3), "Third");
  EXPECT_STREQ(live->city_name(live, 3), "Third");
  EXPECT_EQ(zoom_world_city_at(live, 0, 2), 0);
  int32_t nation = -1;
  EXPECT_EQ(zoom_world_unit_at(live, 3, 2, &nation), 0) << "the eighth placed, the first of nation 7";
  EXPECT_EQ(nation, 7);
}

TEST_F(WholeWorld, SnapshotEdgeCases) {
  fill('4');
  world().human(0);
  // A copy without the map buffer: map zeros, one more failure than a good copy, the rest copied.
  world().unit(0, 5, 1, 10, 10);
  zoom_world_take(1);
  const uint32_t good = zoom_world_stats().bad_read;
  gg_write32(gg::g_lpScreenBuffer, 0, 0);
  zoom_world_take(1);
  EXPECT_EQ(zoom_world_stats().bad_read - good, good + 1);
  const WorldCopy* c = zoom_world_copy_record();
  EXPECT_EQ(std::memcmp(c->map, std::vector<uint8_t>(64000, 0).data(), 64000), 0);
  EXPECT_EQ(c->units[5 * 12 + 1], 10) << "the units still copied";
  EXPECT_EQ(c->terrain_by_colour[GameRules::kTerrainColor[4]], 4) << "the later tables too";
  gg_write32(gg::g_lpScreenBuffer, 0, world().screen_buffer());

  // The generation never comes back to 0.
  zoom_world_copy_record()->generation = 0xFFFFFFFFu;
  zoom_world_take(3);
  EXPECT_EQ(zoom_world()->generation, 1u);

  // Reads around the visibility table and outside the map buffer.
  gg_write8(gg::g_tileVisibility, 3999, 0x5A);
  zoom_world_take(1);
  for (const WorldSnapshot* s : {zoom_world_refresh(), zoom_world()}) {
    const uint32_t before = zoom_world_stats().bad_read;
    EXPECT_EQ(s->seen_byte(s, -1), vm_read8(gg::g_tileVisibility.base() - 1));
    EXPECT_EQ(s->seen_byte(s, 3999), 0x5A);
    EXPECT_EQ(s->seen_byte(s, 4000), vm_read8(gg::g_tileVisibility.base() + 4000));
    EXPECT_EQ(s->map_byte(s, 320, 0), 0);
    EXPECT_EQ(s->map_byte(s, -1, 5), 0);
    EXPECT_EQ(zoom_world_stats().bad_read, before) << "valid reads and the map's outside count nothing";
    EXPECT_EQ(s->seen_byte(s, 4001), 0);
    EXPECT_EQ(s->unit_record(s, 8, 0)[1], 0);
    EXPECT_STREQ(s->city_name(s, 256), "");
    EXPECT_EQ(zoom_world_stats().bad_read, before + 3);
  }

  // Four rotating live records, the fifth reusing the first.
  const WorldSnapshot* live = zoom_world_refresh();
  const uint8_t* r[5];
  for (int32_t i = 0; i < 5; ++i) r[i] = i % 2 == 0 ? live->unit_record(live, 0, i) : live->city_record(live, i);
  for (int32_t i = 0; i < 4; ++i)
    for (int32_t j = i + 1; j < 4; ++j) EXPECT_NE(r[i], r[j]);
  EXPECT_EQ(r[4], r[0]);
}

TEST_F(WholeWorld, HutsNeverShowWhereTheHashIsSixteenOrMore) {
  fill('4');
  world().seed(0);
  zoom_world_take(1);
  const WorldSnapshot* s = zoom_world();
  // The hash at (8, 15): 13 * 2 + 11 * 3 + 8 = 67, and 67 & 31 = 3, the block's square (0, 3).
  int32_t huts = 0;
  for (int32_t x = 0; x < 80; ++x)
    for (int32_t y = 0; y < 50; ++y) {
      const int32_t hash = (13 * (x >> 2) + 11 * (y >> 2) + 8) & 31;
      if (hash >= 16) {
        ASSERT_EQ(zoom_world_has_hut(s, 4, x, y), 0);
      }
      huts += zoom_world_has_hut(s, 4, x, y);
    }
  EXPECT_GT(huts, 0);
  EXPECT_EQ(zoom_world_has_hut(s, 4, 8, 15), 1) << "hash 3 lands on (0, 3) of its block";
  EXPECT_EQ(zoom_world_has_hut(s, 10, 8, 15), 0) << "ocean";
}

TEST_F(WholeWorld, TopUnitOfCitiesSeasAndStacks) {
  fill('4');
  for (uint16_t x = 30; x < 40; ++x)
    for (uint16_t y = 20; y < 30; ++y) set_terrain(x, y, '.');
  world().human(0);
  world().see_all(0);
  world().city(0, 10, 10, 0);
  world().unit(0, 0, 1, 10, 10);
  world().unit(0, 1, 1, 12, 12);
  world().unit(0, 2, 1, 32, 22);  // a land unit alone at sea
  zoom_world_take(1);
  const WorldSnapshot* s = zoom_world();
  int32_t n = -1;
  EXPECT_EQ(zoom_world_top_unit(s, 10, 10, &n), -1) << "a city square";
  EXPECT_EQ(zoom_world_top_unit(s, 12, 12, &n), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(zoom_world_top_unit(s, 32, 22, &n), 2) << "not sentried";
  WorldCopy* c = zoom_world_copy_record();
  c->units[2 * 12] = 1;  // sentried: aboard a ship that is not there
  EXPECT_EQ(zoom_world_top_unit(zoom_world(), 32, 22, &n), -1);
  c->words[2] = 1;  // map draw mode 1
  EXPECT_EQ(zoom_world_top_unit(zoom_world(), 12, 12, &n), -1);
}

TEST_F(WholeWorld, StacksWeighTenAndALoopedStackEnds) {
  fill('4');
  world().human(0);
  // Twelve land units on one square in a ring 0 -> 1 -> ... -> 11 -> 0; slot 10, the eleventh, is the strongest.
  for (uint8_t i = 0; i < 12; ++i) raw_unit(0, i, 0, 5, 5, i == 10 ? 5 : 1, static_cast<uint8_t>((i + 1) % 12));
  world().set_layer(kLayerUnits, 5, 5, 0x08);
  zoom_world_take(1);
  const WorldSnapshot* s = zoom_world();
  EXPECT_EQ(zoom_world_stack_defender(s, 0, 0), 0) << "slot 10 lies past the ten weighed";
  raw_unit(0, 9, 0x20, 5, 5, 5, 10);  // a veteran in reach
  zoom_world_take(1);
  EXPECT_EQ(zoom_world_stack_defender(zoom_world(), 0, 0), 9);
  const int32_t factor = zoom_world()->terrain_types[4 * 8 + 1];
  EXPECT_EQ(zoom_world_defence_value(zoom_world(), 0, 9), 4 * 8 * 2 * factor * 3 / 2) << "a veteran's half more";

  // On ocean, a land unit whose stack loops without coming back to it: 0 -> 1 -> 2 -> 1.
  fill('.');
  for (uint8_t i = 0; i < 12; ++i) raw_unit(0, i, 0xFF, 0, 0, 0xFF, 0xFF);
  raw_unit(0, 0, 0, 6, 6, 1, 1);
  raw_unit(0, 1, 0, 6, 6, 1, 2);
  raw_unit(0, 2, 0, 6, 6, 1, 1);
  world().set_layer(kLayerUnits, 6, 6, 0x08);
  zoom_world_take(1);
  int32_t n = -1;
  EXPECT_EQ(zoom_world_top_unit(zoom_world(), 6, 6, &n), 0) << "the walk ends and keeps the unit";
  raw_unit(0, 2, 0, 6, 6, 16, 1);  // a ship in the loop
  zoom_world_take(1);
  EXPECT_EQ(zoom_world_top_unit(zoom_world(), 6, 6, &n), 2);
}

TEST_F(WholeWorld, KeyEdgeCases) {
  struct Case {
    const char* what;
    char fill;
    std::vector<std::string> sketch;  // laid with its top left at (x - 1, y - 1)
    int32_t x, y;
    uint8_t known;
    uint32_t key;  // 0: only the game's key
  } cases[] = {
      {"open sea: class 8, m 0", '.', {"...", "...", "..."}, 10, 10, 0, 0x40000000},
      {"sea on row 0: row -1 is sea", '.', {"...", "..."}, 10, 0, 0, 0x40000000},
      {"land at 1, 2, 3: class 11", '.', {".00", "..0", "..."}, 10, 10, 0, 11u << 27},
      {"grassland at x + y 4", '2', {}, 2, 2, 0, 0x0F000000 | 1u << 23},
      {"grassland at x + y 1", '2', {}, 1, 0, 0, 0},
      {"road alone", '5', {}, 10, 10, 0x08, 0x0F200000},
      {"railroad alone", '5', {}, 10, 10, 0x18, 0x0F300000},
      {"ocean railroad alone: A 6561", '.', {}, 10, 10, 0x18, 0x40000000u | 1u << 21 | 6561u << 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fill(c.fill);
    for (size_t r = 0; r < c.sketch.size(); ++r)
      for (size_t k = 0; k < c.sketch[r].size(); ++k)
        set_terrain(static_cast<uint16_t>(c.x - 1 + static_cast<int32_t>(k)),
                    static_cast<uint16_t>(c.y - 1 + static_cast<int32_t>(r) + (c.y == 0 ? 1 : 0)), c.sketch[r][k]);
    world().known(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), c.known);
    zoom_world_take(1);
    const uint32_t native = zoom_world_terrain_key(zoom_world(), c.x, c.y);
    EXPECT_EQ(native, game_key(c.x, c.y)) << std::hex << native;
    if (c.key != 0) {
      EXPECT_EQ(native, c.key) << std::hex << native;
    }
    world().known(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), 0);
  }
  EXPECT_EQ(zoom_key_expand(0x40000000u | 1u << 21 | 6561u << 8), 0x40000000u | 1u << 21 | 1u << 20);

  // A river in column 0 reads its edge neighbour in column -1: map byte 0, terrain_by_colour[0].
  fill('4');
  set_terrain(0, 20, '+');
  zoom_world_take(1);
  EXPECT_NE(zoom_world_terrain_key(zoom_world(), 0, 20) & 1u << 26, 0u) << "colour 0 is ocean";
  EXPECT_EQ(zoom_world_terrain_key(zoom_world(), 0, 20), game_key(0, 20));
  // A road in column 79 reads its neighbour in column 80 at column 160 of the buffer.
  world().known(79, 20, 0x08);
  vm_write8(vm_far_add(world().screen_buffer(), (100 + 20) * 320 + 160), 0x08);
  zoom_world_take(1);
  const uint32_t k = zoom_world_terrain_key(zoom_world(), 79, 20);
  EXPECT_EQ(tile_key::road_code(k, 3), 2u) << "the east neighbour's road from column 160";
  EXPECT_EQ(k, game_key(79, 20));
  // Draw mode 1: no mine, no irrigation.
  world().known(79, 20, 0x06);
  gg_set_word(gg::g_mapDrawMode, 1);
  zoom_world_take(1);
  EXPECT_EQ(zoom_world_terrain_key(zoom_world(), 79, 20) & (1u << 29 | 8u), 0u);
  EXPECT_EQ(zoom_world_terrain_key(zoom_world(), 79, 20), game_key(79, 20));
}

// The square picture against the game's own tiles, over the rule set's terrain pieces.
class WholeSquare : public WholeWorld {
 protected:
  void SetUp() override {
    WholeWorld::SetUp();
    GameRules::install_terrain_pieces();
  }
  void TearDown() override {
    zoom_sprites_free();
    if (w16_chrome_tagging_on() != 0) w16_set_chrome_tagging(0);
    WholeWorld::TearDown();
  }
  std::vector<uint8_t> game_tile(uint32_t k, int32_t x, int32_t y) {
    const auto tile = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(32), w(32), w(0)));
    EXPECT_EQ(call_(RenderTileFromKey, VM_FN(RenderTileFromKey), w(tile), Dword{k}, w(x), w(y)), 1u);
    std::vector<uint8_t> out(1024);
    vm_read_bytes(vm_far_add(GlobalLock(tile), 4), out.data(), 1024);
    GlobalUnlock(tile);
    GlobalFree(tile);
    return out;
  }
  // A sprite block of its own in table element i: the header's size, every pixel the colour, the
  // block size_bytes long (at least the header); its handle.
  static uint16_t block(const GameGlobal& table, uint32_t i, int16_t width, int16_t height, uint32_t size_bytes,
                        uint8_t colour) {
    std::vector<uint8_t> bytes(size_bytes, colour);
    bytes[0] = static_cast<uint8_t>(width), bytes[1] = static_cast<uint8_t>(width >> 8);
    bytes[2] = static_cast<uint8_t>(height), bytes[3] = static_cast<uint8_t>(height >> 8);
    const uint16_t handle = GlobalAlloc(0x42, size_bytes);
    vm_write_bytes(GlobalLock(handle), bytes.data(), size_bytes);
    GlobalUnlock(handle);
    gg_write16(table, i, handle);
    return handle;
  }
  static uint8_t first_pixel(int32_t sprite) { return zoom_sprite(sprite).pixels[0]; }
};

TEST_F(WholeSquare, PicturesAreTheGamesTilesOnSeededWorlds) {
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  for (const uint32_t seed : {11u, 12u, 13u}) {
    seeded_world(seed, 0);
    zoom_world_take(1);
    const WorldSnapshot* s = zoom_world();
    uint8_t picture[1024];
    int32_t last_differs = 0;
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) {
        const uint32_t k = zoom_world_terrain_key(s, x, y);
        zoom_square_picture(k, zoom_world_terrain(s, x, y), picture);
        const std::vector<uint8_t> tile = game_tile(k, x, y);
        // The game's whole-tile overlay leaves its last pixel out; the native painter draws it.
        last_differs += picture[1023] != tile[1023] ? 1 : 0;
        ASSERT_EQ(std::memcmp(picture, tile.data(), 1023), 0) << "seed " << seed << " square " << x << ", " << y
                                                              << " key " << std::hex << k;
      }
    EXPECT_GT(last_differs, 0) << "the seeded worlds reach the corner pixel";
  }
}

// The city labels' colours the compositor reads: the game's colour for EGA colour 14 and the square
// painter's translation of it, the shadow's, the transparent colour and the nations' colours, once
// the painter has read the game's colours.
TEST_F(WholeSquare, TheCityLabelColoursAreTheGamesColours) {
  zoom_install_routines();
  seeded_world(11, 0);
  zoom_world_take(1);
  ZoomLabelColours c{};
  EXPECT_EQ(zoom_routines.zoom_label_colours(zoom_world_taken(), &c), 0) << "no colours read yet";
  EXPECT_EQ(compose_is_label_colour(0), 0);
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  ASSERT_EQ(zoom_routines.zoom_label_colours(zoom_world_taken(), &c), 1);
  const ZoomColourState& k = zoom_colours();
  EXPECT_EQ(c.text_index, k.ega_to_system[14]);
  EXPECT_EQ(c.transparent, k.transparent);
  EXPECT_EQ(std::memcmp(c.map, k.remap, 256), 0);
  EXPECT_EQ(std::memcmp(c.nation, k.light, 8), 0);
  ASSERT_NE(c.text_index, c.transparent);
  EXPECT_EQ(compose_is_label_colour(c.text_index), 1);
  EXPECT_EQ(compose_is_label_colour(c.map[c.text_index]), 1);
  EXPECT_EQ(compose_is_label_colour(static_cast<uint8_t>(c.map[c.text_index] + 1)),
            c.map[c.text_index] + 1 == c.text_index ? 1 : 0);
}

TEST_F(WholeSquare, PictureBasesOverlaysAndTheRoadDot) {
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  uint8_t p[1024];
  // A compact ocean key with m 7 and a lone railroad: the whole shape of class 11, then the dot.
  zoom_square_picture(zoom_key_compact(0x40000000u | 1u << 21 | 1u << 20, 7), 10, p);
  EXPECT_EQ(p[0], first_pixel(323));
  EXPECT_EQ(p[15 * 32 + 15], 0) << "a railroad's dot";
  // Class 8 with coast code 0: the four quarters 331 to 334.
  zoom_square_picture(0x40000000u, 10, p);
  EXPECT_EQ(p[0], first_pixel(331));
  EXPECT_EQ(p[16], first_pixel(332));
  EXPECT_EQ(p[16 * 32 + 16], first_pixel(333));
  EXPECT_EQ(p[16 * 32], first_pixel(334));
  // A lone road: the 4 x 4 dot of colour 6 at columns and rows 14 to 17.
  zoom_square_picture(0x0F200000u, 5, p);
  for (int32_t r = 12; r < 20; ++r)
    for (int32_t c = 12; c < 20; ++c) {
      const bool dot = r >= 14 && r < 18 && c >= 14 && c < 18;
      EXPECT_EQ(p[r * 32 + c] == 6, dot) << c << ", " << r;
    }
  // Terrain 12 has no base picture: the overlays alone on colour 0.
  zoom_square_picture(1, 12, p);
  EXPECT_EQ(p[0], 0);
  // A 32 x 32 overlay whose bottom-right pixel is opaque draws that pixel too.
  block(gg::g_mapSprites, 30, 32, 32, 4 + 1024, 77);
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  zoom_square_picture(0x0F000001u, 5, p);
  EXPECT_EQ(p[1023], 77);
  EXPECT_EQ(p[0], 77);
}

TEST_F(WholeSquare, SpriteLibraryBlocksHandlesAndRefresh) {
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  EXPECT_EQ(zoom_sprites_refresh(), 0) << "unchanged";
  const uint32_t base = zoom_world_stats().bad_read;
  ASSERT_EQ(zoom_sprites_refresh(), 0);
  const uint32_t per_refresh = zoom_world_stats().bad_read - base;
  // The unchanged refresh writes the dark colours' remap entries again and nothing else.
  auto& remap = const_cast<ZoomColourState&>(zoom_colours()).remap;
  const uint8_t dark = zoom_colours().dark[2];
  const uint8_t dark_match = remap[dark];
  remap[dark] = static_cast<uint8_t>(dark_match + 1);
  remap[250] = 123;
  EXPECT_EQ(zoom_sprites_refresh(), 0);
  EXPECT_EQ(remap[dark], dark_match);
  EXPECT_EQ(remap[250], 123);
  remap[250] = 0;

  // A header of 32 x 32 on 1,000 bytes: the sprite stays empty, one failure more.
  block(gg::g_mapSprites, 5, 32, 32, 1000, 50);
  uint32_t before = zoom_world_stats().bad_read;
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  EXPECT_EQ(zoom_sprite(5).pixels, nullptr);
  EXPECT_EQ(zoom_world_stats().bad_read - before, per_refresh + 1);
  EXPECT_NE(zoom_sprite(6).pixels, nullptr) << "the blocks after it still placed";
  // Handle 0: empty and not counted.
  gg_write16(gg::g_mapSprites, 5, 0);
  before = zoom_world_stats().bad_read;
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  EXPECT_EQ(zoom_sprite(5).pixels, nullptr);
  EXPECT_EQ(zoom_world_stats().bad_read - before, per_refresh);
  EXPECT_EQ(zoom_sprite(-1).pixels, nullptr);
  EXPECT_EQ(zoom_sprite(kZoomSpriteCount).pixels, nullptr);
}

TEST_F(WholeSquare, SpriteTagsAreTheirBlocksPlaneZero) {
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  EXPECT_EQ(zoom_sprites_tag(), 0) << "the recorder not armed";
  EXPECT_EQ(zoom_sprite_tag(zoom_sprite(31), 0), 0u);
  w16_set_chrome_tagging(1);
  const uint16_t hut = block(gg::g_mapSprites, 31, 32, 32, 4 + 1024, piece::kKey);
  vm_write8(vm_far_add(GlobalLock(hut), 4 + 5 * 32 + 6), 88);  // one opaque pixel at (6, 5)
  GlobalUnlock(hut);
  uint16_t selector = 0;
  uint32_t offset = 0, entries = 0;
  ASSERT_EQ(w16_block_offset(GlobalLock(hut), &selector, &offset), 0);
  GlobalUnlock(hut);
  uint32_t* plane = w16_chrome_tag_plane(selector, 0, 1, &entries);
  ASSERT_NE(plane, nullptr);
  for (uint32_t i = 0; i < 1024; ++i) plane[offset + 4 + i] = prov_pic_tag(7, i % 32, i / 32);
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  EXPECT_EQ(zoom_sprites_tag(), 1);
  EXPECT_EQ(zoom_sprite_tag(zoom_sprite(31), 5 * 32 + 6), prov_pic_tag(7, 6, 5));

  // The picture's tags: a hut square whose bare terrain has no hut keeps the hut's picture tag
  // where the hut differs from the terrain; every other pixel is terrain.
  fill('4');
  gg_write8(gg::g_tileVisibility, 10 * 50 + 10, 1);  // an entered hut: the bare key has none
  zoom_world_take(1);
  const WorldSnapshot* s = zoom_world();
  uint8_t p[1024];
  uint32_t tags[1024];
  const uint32_t bare = zoom_world_terrain_key(s, 10, 10);
  zoom_square_picture_terrain_tags(s, 10, 10, bare | 2, 4, p, tags);
  EXPECT_EQ(p[5 * 32 + 6], 88);
  EXPECT_EQ(tags[5 * 32 + 6], prov_pic_tag(7, 6, 5));
  EXPECT_EQ(tags[0], zoom_terrain_tag(0));
  EXPECT_EQ(tags[1023], zoom_terrain_tag(1023));
  EXPECT_EQ(compose_thread().square_tags, nullptr) << "the thread's output unset again";
  // No overlays: all 1,024 tags are terrain tags.
  zoom_square_picture_terrain_tags(s, 10, 10, bare, 4, p, tags);
  for (int32_t i = 0; i < 1024; ++i) ASSERT_EQ(tags[i], zoom_terrain_tag(i)) << i;
  EXPECT_EQ(zoom_terrain_tag(33), 0x40000000u | 1u << 5 | 1u);
}

// Whole squares painted into ports: the city box, the dark edges, units with their sentry greys,
// stack shadow and letters, tags on the tagged target only, the label layout and the summary.
class WholePaint : public WholeSquare {
 protected:
  static constexpr int32_t kSide = 96, kAt = 32;
  void SetUp() override {
    WholeSquare::SetUp();
    fill('4');
    world().human(3);
    world().see_all(3);
    pixels_.assign(kSide * kSide, 0xEE);
    map_font();
  }
  void TearDown() override {
    zoom_paint_set_tagged_target(nullptr, nullptr);
    w16_font_start();
    WholeSquare::TearDown();
  }
  // The map font: every printable character a 5 x 7 block, 6 wide, in font slot 17.
  static void map_font() {
    FntDesc font;
    font.face = "Squares";
    font.pixel_height = 9;
    font.ascent = 8;
    font.average_width = font.maximum_width = 6;
    for (int32_t c = 32; c < 127; ++c)
      font.glyphs.push_back({static_cast<uint8_t>(c),
                             FntGlyph{6, std::vector<std::string>(7, c == ' ' ? "      " : "##### ")}});
    use_map_font(font);
  }
  // Builds a 9-pixel "Squares" font and makes it the game's map font (font slot 17).
  // A font reads its glyphs from its image for as long as it is installed, so every image stays.
  static void use_map_font(const FntDesc& font) {
    static std::list<std::vector<uint8_t>> images;
    const std::vector<uint8_t>& image = images.emplace_back(fnt_build(font));
    ASSERT_EQ(w16_add_font_image(image.data(), static_cast<uint32_t>(image.size()), -1), 1);
    uint8_t lf[kW16LogFontBytes] = {};
    lf[0] = 9;
    std::memcpy(lf + 18, "Squares", 7);
    const uint16_t block = GlobalAlloc(0x42, sizeof lf);
    vm_write_bytes(GlobalLock(block), lf, sizeof lf);
    gg_write16(gg::g_qorFonts, 17, CreateFontIndirect(GlobalLock(block)));
    GlobalUnlock(block);
    GlobalUnlock(block);
  }
  const WorldSnapshot* take() {
    zoom_world_take(1);
    zoom_world_copy_record()->words[3] = 0xFF;
    return zoom_world();
  }
  ZoomPort port() { return ZoomPort{pixels_.data(), kSide, kSide, kSide}; }
  uint8_t at(int32_t x, int32_t y) const { return pixels_[(kAt + y) * kSide + kAt + x]; }
  int32_t paint(int32_t x, int32_t y) {
    pixels_.assign(kSide * kSide, 0xEE);
    return zoom_square_paint_at(zoom_world(), x, y, port(), kAt, kAt);
  }
  std::vector<uint8_t> bare(int32_t x, int32_t y) {
    std::vector<uint8_t> p(1024);
    zoom_square_picture(zoom_world_terrain_key(zoom_world(), x, y), zoom_world_terrain(zoom_world(), x, y), p.data());
    return p;
  }
  // An 8 x 8 unit figure of the nation's dark colour with one light pixel at (1, 1), (0, 0) transparent.
  void figure(int32_t nation, int32_t type) {
    ASSERT_GE(zoom_sprites_refresh(), 0);
    const ZoomColourState& k = zoom_colours();
    const uint16_t h = block(gg::g_mapSprites, 64 + 32 * nation + type, 8, 8, 4 + 64, k.dark[nation]);
    const FarPtr p = GlobalLock(h);
    vm_write8(vm_far_add(p, 4), k.transparent);
    vm_write8(vm_far_add(p, 4 + 9), k.light[nation]);
    GlobalUnlock(h);
    ASSERT_EQ(zoom_sprites_refresh(), 1);
  }
  std::vector<uint8_t> pixels_;
};

TEST_F(WholePaint, CityBoxesDisorderAndDarkEdges) {
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  // The disorder picture: an 8 x 8 block with one opaque pixel at (3, 2).
  const uint16_t riot = block(gg::g_citizenShapes, 4, 8, 8, 4 + 64, zoom_colours().transparent);
  vm_write8(vm_far_add(GlobalLock(riot), 4 + 2 * 8 + 3), 201);
  GlobalUnlock(riot);
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  world().city(0, 10, 10, 3, 7);
  world().known(10, 10, 0x09);
  world().city(1, 12, 12, 5, 4);  // foreign, its size never seen
  world().known(12, 12, 0x09);
  take();
  const ZoomColourState& k = zoom_colours();
  EXPECT_EQ(paint(10, 10), -1);
  EXPECT_EQ(at(0, 0), k.black);
  EXPECT_EQ(at(31, 31), k.black);
  EXPECT_EQ(at(0, 17), k.black);
  EXPECT_EQ(at(1, 17), bare(10, 10)[17 * 32 + 1]) << "no unit inside: no inner frame";
  EXPECT_EQ(at(-1, -1), 0xEE) << "clipped to the square";
  EXPECT_EQ(at(32, 32), 0xEE);
  EXPECT_EQ(at(-1, -1), 0xEE);
  const std::vector<uint8_t> before(pixels_);
  // A stored unit frames it too.
  city_record(0).set_stored_unit(0, 3);
  take();
  paint(10, 10);
  EXPECT_EQ(at(1, 17), k.black);

  paint(12, 12);
  const std::vector<uint8_t> plain = bare(12, 12);
  for (int32_t i = 0; i < 1024; ++i) ASSERT_EQ(at(i % 32, i / 32), plain[i]) << "a foreign city of seen size 0";
  city_record(1).set_seen_size(2);
  take();
  paint(12, 12);
  EXPECT_EQ(at(0, 0), k.black) << "seen now";

  // Disorder: the disorder picture where the number was.
  city_record(0).set_status(1);
  take();
  paint(10, 10);
  ASSERT_EQ(zoom_sprite(633).width, 8);
  EXPECT_EQ(at(10 + 3, 4 + 2), 201);

  // Dark edges towards unseen neighbours, unless the draw mode is 2.
  for (int32_t n = 1; n <= 7; n += 2)
    gg_write8(gg::g_tileVisibility, (20 + zoom_world()->dir_dx[n]) * 50u + 20 + zoom_world()->dir_dy[n], 0);
  take();
  paint(20, 20);
  const std::vector<uint8_t> ground = bare(20, 20);
  int32_t differ = 0;
  for (int32_t i = 0; i < 1024; ++i) differ += at(i % 32, i / 32) != ground[i] ? 1 : 0;
  EXPECT_GT(differ, 0) << "edges drawn";
  ZoomSquareSummary sum{};
  zoom_world_square_summary(zoom_world(), 20, 20, &sum);
  EXPECT_EQ(sum.unexplored_edges, 15);
  gg_set_word(gg::g_mapDrawMode, 2);
  take();
  paint(20, 20);
  for (int32_t i = 0; i < 1024; ++i) ASSERT_EQ(at(i % 32, i / 32), ground[i]) << "draw mode 2: no edges";
  zoom_world_square_summary(zoom_world(), 20, 20, &sum);
  EXPECT_EQ(sum.unexplored_edges, 0);
}

TEST_F(WholePaint, UnitsSentryGreysStacksAndLetters) {
  figure(3, 2);
  world().unit(3, 0, 2, 20, 20);
  take();
  const ZoomColourState& k = zoom_colours();
  EXPECT_EQ(paint(20, 20), 0);
  EXPECT_EQ(at(2, 2), k.dark[3]);
  EXPECT_EQ(at(1, 1), k.light[3]);
  EXPECT_EQ(at(0, 0), bare(20, 20)[0]) << "transparent";
  EXPECT_EQ(at(9, 9), bare(20, 20)[9 * 32 + 9]);
  // Sentried: the nation's colours in the two greys.
  unit_record(3, 0).set_status(1);
  take();
  paint(20, 20);
  EXPECT_EQ(at(2, 2), k.ega_nearest[8]);
  EXPECT_EQ(at(1, 1), k.ega_nearest[7]);
  // In a stack: the shadow two pixels down and right.
  unit_record(3, 0).set_status(0);
  raw_unit(3, 1, 0, 20, 20, 2, 0);
  unit_record(3, 0).set_next_in_stack(1);
  take();
  paint(20, 20);
  EXPECT_EQ(at(9, 9), k.dark[3]);
  ZoomSquareSummary sum{};
  zoom_world_square_summary(zoom_world(), 20, 20, &sum);
  EXPECT_EQ(sum.unit_nation, 4);
  EXPECT_EQ(sum.unit_type, 2);
  EXPECT_EQ(sum.unit_flags & 2, 2);
  // A letter frames the figure's box in grey; not for an air unit.
  unit_record(3, 0).set_next_in_stack(0xFF);
  raw_unit(3, 1, 0xFF, 0, 0, 0xFF, 0xFF);
  unit_record(3, 0).set_status(0x82);
  take();
  paint(20, 20);
  EXPECT_EQ(at(3, 0), k.grey);
  EXPECT_EQ(at(7, 4), k.grey);
  int32_t air = -1;
  for (int32_t t = 0; t < 28 && air < 0; ++t)
    if (zoom_world()->unit_types[t * 22 + 2] == 1) air = t;
  ASSERT_GE(air, 0);
  figure(3, air);
  unit_record(3, 0).set_type(static_cast<uint8_t>(air));
  take();
  paint(20, 20);
  EXPECT_EQ(at(3, 0), k.dark[3]) << "an air unit: no letter, no frame";
  EXPECT_EQ(at(7, 4), k.dark[3]);

  struct Letter {
    uint8_t status;
    int32_t type;
    char letter;
  };
  for (const Letter& c : {Letter{0x02, 1, 'R'}, {0x40, 0, 'I'}, {0x40, 3, '?'}, {0x80, 1, 'M'}, {0xC0, 1, 'F'},
                          {0x82, 1, 'P'}, {0xC2, 0, 'P'}, {0x42, 0, 'I'}, {0x01, 1, 0}})
    EXPECT_EQ(zoom_unit_letter(c.status, c.type), c.letter) << int{c.status};
}

TEST_F(WholePaint, TagsOnlyOnTheTaggedTarget) {
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  world().city(0, 10, 10, 3, 7);
  world().known(10, 10, 0x09);
  take();
  std::vector<uint32_t> tags(kSide * kSide, 0xAAAAAAAAu);
  zoom_paint_set_tagged_target(pixels_.data(), tags.data());
  paint(10, 10);
  EXPECT_EQ(tags[kAt * kSide + kAt], 0u) << "the frame's fill";
  EXPECT_EQ(tags[(kAt - 1) * kSide + kAt - 1], 0xAAAAAAAAu) << "outside the square";
  // A bare square: the picture's terrain tags.
  paint(20, 20);
  EXPECT_EQ(tags[kAt * kSide + kAt], zoom_terrain_tag(0));
  EXPECT_EQ(tags[(kAt + 31) * kSide + kAt + 31], zoom_terrain_tag(1023));
  // Another port writes no tags.
  std::vector<uint8_t> other(kSide * kSide, 0);
  std::fill(tags.begin(), tags.end(), 0xAAAAAAAAu);
  zoom_square_paint_at(zoom_world(), 10, 10, ZoomPort{other.data(), kSide, kSide, kSide}, kAt, kAt);
  for (const uint32_t t : tags) ASSERT_EQ(t, 0xAAAAAAAAu);
  EXPECT_EQ(other[kAt * kSide + kAt], zoom_colours().black);
}

TEST_F(WholePaint, CityLabelsAndSummaries) {
  ASSERT_EQ(zoom_sprites_refresh(), 1);
  world().city(0, 10, 10, 3, 7);
  world().known(10, 10, 0x09);
  world().city(1, 12, 12, 5, 4);
  world().known(12, 12, 0x09);
  const WorldSnapshot* s = take();
  const int32_t h = zoom_colours().font_height > 0 ? zoom_colours().font_height : 14;
  const int32_t w = zoom_text_width("7");
  ASSERT_GT(w, 0);
  ZoomWorldCityLabel l{};
  EXPECT_EQ(zoom_world_city_label(s, 0, &l), 3);
  EXPECT_EQ(l.number_shown, 1);
  EXPECT_EQ(l.number_left, 16 - w / 2);
  EXPECT_EQ(l.number_top, 9);
  EXPECT_EQ(l.number_right, 16 - w / 2 + w);
  EXPECT_EQ(l.number_bottom, h + 9);
  EXPECT_EQ(l.name_width, zoom_text_width(s->city_name(s, 0)));
  EXPECT_EQ(l.name_top, (20 - h) / 2 + 32);
  EXPECT_EQ(l.name_height, h + 1);
  EXPECT_EQ(zoom_world_city_label(s, 1, &l), -1) << "foreign, size never seen";
  EXPECT_EQ(l.owner, -1);
  EXPECT_EQ(zoom_world_city_label(s, 128, &l), -1);
  EXPECT_EQ(zoom_world_city_label(s, 2, &l), -1) << "a free slot";

  ZoomSquareSummary sum{};
  zoom_world_square_summary(s, 10, 10, &sum);
  EXPECT_EQ(sum.hidden, 0);
  EXPECT_EQ(sum.key, zoom_world_terrain_key(s, 10, 10));
  EXPECT_EQ(sum.has_city, 1);
  EXPECT_EQ(sum.city_owner, 3);
  EXPECT_EQ(sum.city_size, 7);
  EXPECT_EQ(sum.city_flags, 0);
  EXPECT_EQ(sum.city_colour, zoom_colours().remap[zoom_colours().dark[3]]);
  city_record(0).set_status(1);
  city_record(0).set_improvements(0x80);
  city_record(0).set_stored_unit(0, 5);
  s = take();
  zoom_world_square_summary(s, 10, 10, &sum);
  EXPECT_EQ(sum.city_flags, 7);
  EXPECT_EQ(zoom_world_city_label(s, 0, &l), 3);
  EXPECT_EQ(l.number_shown, 0) << "in disorder";
  zoom_world_copy_record()->words[3] = 0;  // an empty viewer mask hides everything
  zoom_world_square_summary(zoom_world(), 10, 10, &sum);
  EXPECT_EQ(sum.hidden, 1);
  EXPECT_EQ(sum.key, 0u);
  EXPECT_EQ(sum.has_city, 0);
  zoom_world_copy_record()->words[2] = 1;  // draw mode 1: no labels
  EXPECT_EQ(zoom_world_city_label(zoom_world(), 0, &l), -1);

  // The name centred 16 pixels right of x, one square lower.
  std::vector<uint8_t> surface(400 * 100, 0);
  const Rect all{0, 0, 400, 100};
  const int32_t drawn = zoom_city_name_label("Abc", 100, 0, ZoomPort{surface.data(), 400, 400, 100}, all);
  ASSERT_GT(drawn, 0);
  EXPECT_EQ(drawn, zoom_text_width("Abc"));
  int32_t x0 = 400, x1 = -1, y0 = 100;
  for (int32_t i = 0; i < 400 * 100; ++i)
    if (surface[i] != 0) x0 = std::min(x0, i % 400), x1 = std::max(x1, i % 400), y0 = std::min(y0, i / 400);
  EXPECT_GE(x0, 100 + 16 - drawn / 2);
  EXPECT_LE(x1, 100 + 16 - drawn / 2 + drawn);
  EXPECT_GE(y0, 32 + (20 - zoom_colours().font_height) / 2);
}

// A square's summary is all of what it shows: over a seeded world with units and cities, under
// random changes to every table of the copy (terrain, the true and the known layers, units on the
// map and their records, cities, visibility, the player, the viewer, the draw mode and the seed),
// a square whose summary stays the same paints the same pixels, as the reduced levels' world
// picture repaints only the squares whose summary changed.
TEST_F(WholePaint, ASquareWhoseSummaryStaysPaintsTheSamePixels) {
  // A map font whose characters differ, so that a city's size or a unit's letter shows.
  FntDesc font;
  font.face = "Squares";
  font.pixel_height = 9;
  font.ascent = 8;
  font.average_width = font.maximum_width = 6;
  for (int32_t ch = 32; ch < 127; ++ch) {
    std::vector<std::string> rows(7, "      ");
    for (int32_t r = 0; r < 7; ++r)
      for (int32_t col = 0; col < 5; ++col)
        if ((ch * 37 + r * 11 + col * 5) % 7 < 3) rows[size_t(r)][size_t(col)] = '#';
    font.glyphs.push_back({static_cast<uint8_t>(ch), FntGlyph{6, rows}});
  }
  use_map_font(font);
  seeded_world(21, 0);
  figure(3, 2);
  figure(5, 4);
  take();
  WorldCopy& c = *zoom_world_copy_record();
  std::mt19937 random(2117);
  // Units and cities crowd a 12 x 12 patch, so that stacks, ships and boxes meet.
  const auto patch = [&] { return static_cast<uint8_t>(8 + random() % 12); };
  for (int32_t n = 0; n < 8; ++n)
    for (int32_t slot = 0; slot < 4; ++slot) {
      uint8_t* u = c.units + n * 1536 + slot * 12;
      u[0] = static_cast<uint8_t>(random()), u[1] = patch(), u[2] = patch(), u[3] = static_cast<uint8_t>(random() % 28);
      u[6] = random() % 2 == 0 ? 255 : patch(), u[9] = random() % 4 == 0 ? static_cast<uint8_t>(random()) : 255;
      u[10] = random() % 2 == 0 ? 255 : static_cast<uint8_t>(random() % 4);
      c.map[u[2] * 320 + 160 + u[1]] = static_cast<uint8_t>(8 | n);
    }
  for (int32_t i = 0; i < 12; ++i) {
    uint8_t* r = c.cities + i * 28;
    r[0] = static_cast<uint8_t>(random()), r[4] = patch(), r[5] = patch(), r[6] = static_cast<uint8_t>(random() % 2);
    r[7] = static_cast<uint8_t>(1 + random() % 12), r[8] = static_cast<uint8_t>(random() % 12);
    r[11] = static_cast<uint8_t>(random() % 8), r[26] = random() % 2 == 0 ? 255 : 0;
    c.map[(r[5] + 100) * 320 + r[4] + 80] |= 1;
  }
  // The squares of the patch and two around it, summarised and painted.
  constexpr int32_t kFrom = 6, kSquares = 16;
  const auto paint_all = [&](std::vector<ZoomSquareSummary>* sums, std::vector<uint8_t>* pictures) {
    const WorldSnapshot* s = zoom_world();
    std::vector<uint8_t> square(32 * 32);
    const ZoomPort port{square.data(), 32, 32, 32};
    for (int32_t i = 0; i < kSquares * kSquares; ++i) {
      const int32_t x = kFrom + i / kSquares, y = kFrom + i % kSquares;
      zoom_world_square_summary(s, x, y, &(*sums)[size_t(i)]);
      // A square hidden from the viewer is shown blank.
      std::fill(square.begin(), square.end(), 0);
      if ((*sums)[size_t(i)].hidden == 0) zoom_square_paint_at(s, x, y, port, 0, 0);
      std::copy(square.begin(), square.end(), pictures->begin() + i * 1024);
    }
  };
  std::vector<ZoomSquareSummary> sums(kSquares * kSquares), before_sums(kSquares * kSquares);
  std::vector<uint8_t> pictures(kSquares * kSquares * 1024), before(kSquares * kSquares * 1024);
  paint_all(&before_sums, &before);
  static constexpr uint8_t kUnitFields[] = {0, 1, 2, 3, 6, 9, 10}, kCityFields[] = {0, 4, 5, 6, 7, 8, 11, 26};
  int32_t kept = 0, changed = 0, cities = 0, units = 0;
  for (int32_t step = 0; step < 300; ++step) {
    const int32_t x = patch(), y = patch();
    const int32_t kind = static_cast<int32_t>(random() % 10);
    switch (kind) {
      case 0: c.map[y * 320 + x] = static_cast<uint8_t>(random()); break;
      case 1: c.map[(y + 100 + 50 * (random() % 2)) * 320 + x + 80] = static_cast<uint8_t>(random() % 16); break;
      case 2: c.map[(y + 100 + 50 * (random() % 2)) * 320 + x] = static_cast<uint8_t>(random() % 16); break;
      case 3: c.map[y * 320 + 160 + x] = static_cast<uint8_t>(random() % 16); break;
      case 4:
      case 5: {
        uint8_t& field = c.units[random() % 8 * 1536 + random() % 4 * 12 + kUnitFields[random() % 7]];
        field = random() % 3 == 0 ? static_cast<uint8_t>(random()) : random() % 2 == 0 ? patch() : 255;
        break;
      }
      case 6: {
        uint8_t& field = c.cities[random() % 12 * 28 + kCityFields[random() % 8]];
        field = random() % 3 == 0 ? static_cast<uint8_t>(random()) : patch();
        break;
      }
      case 7: c.seen[x * 50 + y + 1] = static_cast<uint8_t>(random()); break;
      case 8:
        if (random() % 2 == 0) c.words[0] = static_cast<int16_t>(random() % 8);
        else c.words[3] = static_cast<int16_t>(random() % 4 == 0 ? random() % 256 : 0xFF);
        break;
      default: c.words[random() % 2 == 0 ? 2 : 4] = static_cast<int16_t>(random() % 4 == 0 ? random() % 3 : 0); break;
    }
    paint_all(&sums, &pictures);
    for (int32_t i = 0; i < kSquares * kSquares; ++i) {
      if (std::memcmp(&sums[size_t(i)], &before_sums[size_t(i)], sizeof sums[0]) != 0) {
        ++changed;
        continue;
      }
      ++kept;
      ASSERT_EQ(std::memcmp(pictures.data() + i * 1024, before.data() + i * 1024, 1024), 0)
          << "step " << step << " (change " << kind << ") square " << kFrom + i / kSquares << ","
          << kFrom + i % kSquares;
    }
    for (const ZoomSquareSummary& q : sums) {
      cities += q.has_city;
      units += q.unit_nation != 0 ? 1 : 0;
    }
    std::swap(sums, before_sums);
    std::swap(pictures, before);
  }
  EXPECT_GT(changed, 1000);
  EXPECT_GT(kept, 300 * 150);
  EXPECT_GT(cities, 1000) << "cities shown";
  EXPECT_GT(units, 1000) << "units shown";
}

}  // namespace
