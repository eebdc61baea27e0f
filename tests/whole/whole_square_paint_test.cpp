// The native square painter against the game's own drawing: on seeded worlds every square of the
// map view painted by zoom_square_paint_at equals what RedrawMapSquare (DrawMapTile, then the unit
// stack's DrawUnit) leaves in the map's off-screen port, byte for byte; and the mirror checks'
// game-look run with the native painters over the game's map windows finds no mismatch.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/gr_fixture.h"
#include "game/map/map_window.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_tile_cache.h"
#include "game/tool_windows_fixture.h"
#include "modern/pack/pack_prov.h"
#include "present/diag/mirror_checks.h"
#include "present/probe.h"
#include "support/dos_engine_recorder.h"
#include "whole/whole_map_fixture.h"
#include "support/fnt_writer.h"
#include "support/game_rules.h"
#include "support/mirror_lines.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_tags.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/world/zoom_sprites.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_routines.h"
#include "zoom/zoom_state.h"

namespace {

constexpr int16_t kLeft = 10, kTop = 10, kWidth = 160, kHeight = 128;

class WholeGamePaint : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    GameRules::install_terrain_pieces();
    const uint16_t block = GlobalAlloc(0x42, 4 + 4 * 236);
    const FarPtr p = GlobalLock(block);
    for (uint32_t i = 10; i < 246; ++i) {
      const uint8_t rgb[3] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
      for (uint32_t k = 0; k < 3; ++k) {
        vm_write8(vm_far_add(p, 4 + 4 * (i - 10) + k), rgb[k]);
        w16_screen_palette()[3 * i + k] = rgb[k];
      }
    }
    GlobalUnlock(block);
    gg_write16(gg::g_hGodLogPalette, 0, block);
    gg_write16(gg::g_qorFonts, 17, make_font(whole_map_font()));
    map_ = gg_addr(gg::g_mapOffscreenPort);
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{map_}, Dword{rect_at(0xC000, 0, 0, kWidth, kHeight)}, w(0), Dword{0});
    vm_write16(gg_addr(gg::g_mapWindowPort), 0x3333);
    gg_set_word(gg::g_mapViewLeft, kLeft);
    gg_set_word(gg::g_mapViewTop, kTop);
    for (uint32_t i = 0; const int16_t v : {int16_t{0}, int16_t{0}, kWidth, kHeight})
      gg_write16(gg::g_mapClientBounds, i++, static_cast<uint16_t>(v));
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    vm_write16(vm_far_add(gg_addr(gg::g_screenPort), 16), 1);
    gg_write32(gg::g_currentGrPort, 0, 0);
  }
  void TearDown() override {
    zoom_sprites_free();
    GrTest::TearDown();
  }
  std::vector<uint8_t> game_square(int16_t x, int16_t y) {
    const W16Bitmap& b = w16_gdi_object(port_word(map_, gr_port::kBitmap))->bitmap;
    std::memset(b.pixels, 0, static_cast<size_t>(b.width) * b.height);
    gg_write32(gg::g_currentGrPort, 0, 0);
    call_(RedrawMapSquare, VM_FN(RedrawMapSquare), w(x), w(y));
    std::vector<uint8_t> out(1024);
    const int32_t px = (x - kLeft) * 32, py = (y - kTop) * 32;
    for (int32_t r = 0; r < 32; ++r) std::memcpy(&out[r * 32], b.pixels + (py + r) * b.width + px, 32);
    return out;
  }
  FarPtr map_ = 0;
};

TEST_F(WholeGamePaint, SeededSquaresAreTheGamesByteForByte) {
  int32_t city_looks = 0;
  for (const uint32_t seed : {21u, 22u, 23u, 24u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::vector<std::string> rows(kMapHeight, std::string(kMapWidth, '5'));
    for (int32_t y = kTop - 1; y < kTop + 5; ++y)
      for (int32_t x = kLeft - 1; x < kLeft + 6; ++x) rows[y][x] = random() % 4 == 0 ? '.' : kTerrainSketch[random() % 10];
    world().map(rows);
    world().alive(0xFF);
    const int16_t human = static_cast<int16_t>(seed % 8);
    world().human(human);
    world().see_all(human);
    uint16_t city = 0, slots[8] = {};
    for (uint16_t x = kLeft; x < kLeft + 5; ++x)
      for (uint16_t y = kTop; y < kTop + 4; ++y) {
        if (random() % 3 == 0) world().known(x, y, static_cast<uint8_t>(random() & 0x7E));
        if (random() % 5 == 0) gg_write8(gg::g_tileVisibility, (x + 1) * 50u + y, 0);
        const uint32_t what = random() % 4;
        const uint16_t owner = static_cast<uint16_t>(random() % 3 == 0 ? human : random() % 8);
        if (what == 1 && rows[y][x] != '.') {
          const CityRecord c = world().city(city++, x, y, owner, static_cast<uint8_t>(1 + random() % 12));
          world().known(x, y, 0x09);
          c.set_seen_size(static_cast<uint8_t>(random() % 3));
          c.set_status(static_cast<uint8_t>(random() % 4 == 0 ? 1 : 0));
          c.set_improvements(random() % 2 == 0 ? 0x80 : 0);
          if (random() % 3 == 0) c.set_stored_unit(0, 1);
        } else if (what == 2) {
          const uint16_t type = static_cast<uint16_t>(rows[y][x] == '.' ? 16 + random() % 4 : random() % 14);
          const UnitRecord u = world().unit(owner, slots[owner]++, type, x, y);
          static constexpr uint8_t kStatus[] = {0, 1, 2, 4, 8, 0x40, 0x80, 0x82, 0xC0, 0xC2};
          u.set_status(kStatus[random() % 10]);
          u.set_seen_by(0xFF);
          if (random() % 3 == 0) u.set_goto_x(3);  // only the human's show it
        }
      }
    ASSERT_GE(zoom_sprites_refresh(), 0);
    const WorldSnapshot* s = zoom_world_refresh();
    int32_t units = 0, unit_looks = 0;
    for (int16_t x = kLeft; x < kLeft + 5; ++x)
      for (int16_t y = kTop; y < kTop + 4; ++y) {
        const std::vector<uint8_t> game = game_square(x, y);
        std::vector<uint8_t> native(1024, 0);
        units += zoom_square_paint_at(s, x, y, ZoomPort{native.data(), 32, 32, 32}, 0, 0) >= 0 ? 1 : 0;
        int32_t differ = 0, first = -1;
        for (int32_t i = 0; i < 1023; ++i)
          if (native[i] != game[i]) {
            if (first < 0) first = i;
            ++differ;
          }
        EXPECT_EQ(differ, 0) << "square " << x << ", " << y << " first at " << first % 32 << ", " << first / 32
                             << ": native " << int{first >= 0 ? native[first] : 0} << " game "
                             << int{first >= 0 ? game[first] : 0};
        // The mirror checks' slot paints the same into a larger target, clipped, and says what it met.
        std::vector<uint8_t> checked(48 * 40, 0);
        const ZoomPort target{checked.data(), 48, 48, 40};
        const Rect clip{4, 4, 36, 36};
        ZoomSquareLooks looks{7, 7};
        zoom_paint_square_checked(x, y, &target, 4, 4, &clip, kZoomPaintTerrain | kZoomPaintUnits, &looks);
        int32_t slot_differ = 0;
        for (int32_t r = 0; r < 40; ++r)
          for (int32_t c = 0; c < 48; ++c) {
            const bool inside = r >= 4 && r < 36 && c >= 4 && c < 36;
            slot_differ += checked[r * 48 + c] != (inside ? native[(r - 4) * 32 + c - 4] : 0) ? 1 : 0;
          }
        EXPECT_EQ(slot_differ, 0) << "square " << x << ", " << y;
        int32_t nation = -1;
        const int32_t top = zoom_world_top_unit(s, x, y, &nation);
        if (looks.unit_look >= 0) {
          ++unit_looks;
          EXPECT_EQ(looks.unit_look >> 7, nation);
          EXPECT_EQ(looks.unit_look & 1, nation == human ? 1 : 0);
        } else {
          EXPECT_TRUE(top < 0 || zoom_world_terrain(s, x, y) == 10) << "a unit not drawn but aboard";
        }
        city_looks += looks.city_look >= 0 ? 1 : 0;
        if (looks.city_look >= 0) {
          EXPECT_LT(looks.city_look, 16);
        }
      }
    EXPECT_GT(units, 0);
    EXPECT_GT(unit_looks, 0);
    for (uint32_t c = 0; c < 128; ++c) city_record(c).set_status(0xFF);
    for (uint32_t n = 0; n < 8; ++n)
      for (uint32_t i = 0; i < 128; ++i) unit_record(n, i).set_type(0xFF);
    for (uint16_t x = kLeft; x < kLeft + 5; ++x)
      for (uint16_t y = kTop; y < kTop + 4; ++y) world().set_layer(kLayerUnits, x, y, 0);
    call_(FlushTileCache, VM_FN(FlushTileCache));
  }
  EXPECT_GT(city_looks, 0) << "some city shown";
}


TEST_F(WholeGamePaint, HooksFoldColumnsOnceAndRefuseRowsOffTheMap) {
  std::vector<std::string> rows(kMapHeight, std::string(kMapWidth, '5'));
  rows[7][79] = '2';
  rows[7][0] = '.';
  world().map(rows);
  world().alive(0xFF);
  world().human(0);
  world().unit(2, 4, 1, 79, 7);
  world().set_layer(kLayerBody, 79, 7, 9);
  world().set_layer(kLayerBody, 0, 7, 3);
  gg_write8(gg::g_tileVisibility, 79 * 50u + 7, 0x21);
  gg_write8(gg::g_tileVisibility, 0 * 50u + 7, 0x42);
  struct Case {
    int32_t x, y;
    int32_t terrain, nation, unit, seen, body;
  };
  for (const Case& c : {Case{-1, 7, 2, 2, 4, 0x21, 9}, {79, 7, 2, 2, 4, 0x21, 9}, {80, 7, 10, -1, -1, 0x42, 3},
                        {0, 7, 10, -1, -1, 0x42, 3}, {-1, 50, -1, -1, -1, 0, 0}, {0, -1, -1, -1, -1, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
    EXPECT_EQ(zoom_hook_terrain(c.x, c.y), c.terrain);
    EXPECT_EQ(zoom_hook_unit_nation(c.x, c.y), c.nation);
    int32_t nation = 99;
    EXPECT_EQ(zoom_hook_unit_at(c.x, c.y, &nation), c.unit);
    EXPECT_EQ(nation, c.nation);
    EXPECT_EQ(zoom_hook_seen(c.x, c.y), c.seen);
    EXPECT_EQ(zoom_hook_body(c.x, c.y), c.body);
  }
  EXPECT_EQ(zoom_wrap_column(-1), 79);
  EXPECT_EQ(zoom_wrap_column(80), 0);
  EXPECT_EQ(zoom_wrap_column(160), 80) << "folded once only";
  EXPECT_EQ(zoom_wrap_column(-81), -1);
  EXPECT_EQ(zoom_hook_improvements(0, 50), 0);
  EXPECT_EQ(zoom_hook_special(0, 50), 0);

  // A painting hook leaves the scale at 2 and the counters as they were.
  zoom_dos_paint_counters() = PaintCounters{};
  zoom_dos_paint_counters().dos_drawn_squares = 5;
  zoom_dos_paint_counters().dos_odd = 2;
  const Rect clip{0, 0, 320, 200};
  DosEngineRecorder recorder;
  static DosScreen screen{};
  static std::vector<uint8_t> page(320 * 200);
  screen.pages[0].pixels = page.data();
  screen.pages[0].width = 320, screen.pages[0].height = 200, screen.pages[0].pitch = 320;
  zoom_hook_paint_square(3, 7, &screen, 16, 16, &clip);
  ASSERT_EQ(recorder.port_scales, std::vector<int32_t>{1}) << "one DOS pixel per page pixel";
  zoom_hook_paint_square(3, 7, nullptr, 0, 0, &clip);
  zoom_hook_paint_square_unit(79, 7, nullptr, 0, 0, &clip);
  zoom_hook_paint_unit(2, 4, nullptr, 0, 0, &clip);
  EXPECT_EQ(dos_paint_scale(), 2);
  EXPECT_EQ(zoom_dos_paint_counters().dos_drawn_squares, 5u);
  EXPECT_EQ(zoom_dos_art_counters().odd, 2u);
  const DosMapSource* hooks = zoom_map_square_hooks();
  EXPECT_EQ(hooks->map_terrain, zoom_hook_terrain);
  EXPECT_EQ(hooks->map_explored, zoom_hook_seen);
  EXPECT_EQ(hooks->map_paint_unit, zoom_hook_paint_unit);
  zoom_dos_paint_counters() = PaintCounters{};
}

TEST_F(WholeGamePaint, EverySingleChangeOfASquareChangesItsDescription) {
  world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '5')));
  world().alive(0xFF);
  world().human(2);
  world().see_all(2);
  world().unit(2, 0, 1, 20, 20);  // square A: a unit
  world().city(0, 30, 30, 2, 6);  // square B: a city
  world().known(30, 30, 0x09);
  world().known(21, 20, 0x08);
  struct Change {
    const char* what;
    int32_t square;  // 0 A, 1 B
    void (*apply)(WorldCopy& c, const WorldSnapshot* s);
  };
  static const auto at = [](int32_t x, int32_t y) { return y * 320 + x; };
  static const auto colour = [](int32_t t) { return GameRules::kTerrainColor[t]; };
  static const auto nx = [](const WorldSnapshot* s, int32_t k, int32_t x) { return (x + s->dir_dx[k] + 80) % 80; };
  const Change changes[] = {
      {"terrain", 0, [](WorldCopy& c, const WorldSnapshot*) { c.map[at(20, 20)] = colour(3); }},
      {"a corner neighbour's terrain", 0,
       [](WorldCopy& c, const WorldSnapshot* s) { c.map[at(nx(s, 2, 20), 20 + s->dir_dy[2])] = colour(3); }},
      {"a side neighbour's terrain", 0,
       [](WorldCopy& c, const WorldSnapshot* s) { c.map[at(nx(s, 5, 20), 20 + s->dir_dy[5])] = colour(10); }},
      {"draw mode", 0, [](WorldCopy& c, const WorldSnapshot*) { c.words[2] = 2; }},
      {"known layers", 0, [](WorldCopy& c, const WorldSnapshot*) { c.map[at(100, 120)] |= 0x04; }},
      {"a neighbour's known layers", 0,
       [](WorldCopy& c, const WorldSnapshot* s) { c.map[at(80 + nx(s, 4, 20), 120 + s->dir_dy[4])] |= 0x02; }},
      {"the high bit", 0, [](WorldCopy& c, const WorldSnapshot*) { c.map[at(20, 170)] ^= 0x08; }},
      {"a side unseen", 0,
       [](WorldCopy& c, const WorldSnapshot* s) { c.seen[nx(s, 7, 20) * 50 + 20 + s->dir_dy[7] + 1] = 0x01; }},
      {"unseen by the viewers", 0, [](WorldCopy& c, const WorldSnapshot*) { c.words[3] = 0x01; }},
      {"the seed", 0, [](WorldCopy& c, const WorldSnapshot*) { c.words[4] = static_cast<int16_t>(c.words[4] + 1); }},
      {"unit status", 0, [](WorldCopy& c, const WorldSnapshot*) { c.units[(2 * 128 + 0) * 12] = 0x08; }},
      {"unit type", 0, [](WorldCopy& c, const WorldSnapshot*) { c.units[(2 * 128 + 0) * 12 + 3] = 2; }},
      {"unit goto", 0, [](WorldCopy& c, const WorldSnapshot*) { c.units[(2 * 128 + 0) * 12 + 6] = 5; }},
      {"city size", 1, [](WorldCopy& c, const WorldSnapshot*) { c.cities[7] = 9; }},
      {"city disorder", 1, [](WorldCopy& c, const WorldSnapshot*) { c.cities[6] = 1; }},
      {"city walls", 1, [](WorldCopy& c, const WorldSnapshot*) { c.cities[0] = 0x80; }},
      {"a stored unit", 1, [](WorldCopy& c, const WorldSnapshot*) { c.cities[26] = 4; }},
      {"city owner", 1, [](WorldCopy& c, const WorldSnapshot*) { c.cities[11] = 3, c.cities[8] = 6; }},
      {"a foreign city unseen", 1, [](WorldCopy& c, const WorldSnapshot*) { c.cities[11] = 3, c.cities[8] = 0; }},
  };
  std::mt19937 random(152);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // The seed: one whose special resources differ between it and the next at square A.
    zoom_world_take(1);
    WorldCopy& c = *zoom_world_copy_record();
    c.words[3] = static_cast<int16_t>(1 << 2 | (random() & 0x3));
    for (int16_t seed = 0; seed < 64; ++seed) {
      c.words[4] = seed;
      const int32_t a = zoom_world_has_special(zoom_world(), 20, 20);
      c.words[4] = static_cast<int16_t>(seed + 1);
      if (a != zoom_world_has_special(zoom_world(), 20, 20)) {
        c.words[4] = seed;
        break;
      }
    }
    const int32_t x = change.square == 0 ? 20 : 30;
    SquareDescription before{}, after{};
    zoom_square_describe(zoom_world(), x, x, &before);
    ASSERT_EQ(before.unseen, 0);
    if (change.square == 0) ASSERT_EQ(before.unit_nation, 3);
    else ASSERT_EQ(before.city_shown, 1);
    change.apply(c, zoom_world());
    zoom_square_describe(zoom_world(), x, x, &after);
    EXPECT_NE(std::memcmp(&before, &after, sizeof before), 0);
  }
  // Unseen: nothing else is filled.
  zoom_world_take(1);
  zoom_world_copy_record()->words[3] = 0;
  SquareDescription d{};
  zoom_square_describe(zoom_world(), 20, 20, &d);
  SquareDescription unseen{};
  unseen.unseen = 1;
  EXPECT_EQ(std::memcmp(&d, &unseen, sizeof d), 0);
  EXPECT_EQ(zoom_square_wrap_x(-1), 79);
  EXPECT_EQ(zoom_square_wrap_x(160), 0);
}

// The provenance recorder over the game's own square drawing (tags on, every reported call to the
// observer): a river square is terrain to its last pixel, so its record's plain mask is whole and
// the port shows its tile tags there; a road's rays, which the game overlays from a picture's
// piece, keep that picture's tags, are outside the plain mask and are the record's one element;
// the unit drawn over the river square keeps the tags of its figure, not the square's.
TEST_F(WholeGamePaint, ObservedSquaresTagTheirTerrainAndKeepRoadsAndTheUnitAbove) {
  std::vector<std::string> rows(kMapHeight, std::string(kMapWidth, '5'));
  const int16_t rx = kLeft + 1, ry = kTop + 1, road = kLeft + 2;
  rows[ry][rx] = rows[ry - 1][rx] = '+';
  world().map(rows);
  world().alive(0xFF);
  world().human(1);
  world().see_all(1);
  for (const int16_t x : {road, static_cast<int16_t>(road + 1)}) world().known(x, ry, 0x08);
  world().unit(1, 0, 2, rx, ry);
  zoom_install_routines();
  w16_set_chrome_tagging(1);
  pack_prov_reset();
  call_(FlushTileCache, VM_FN(FlushTileCache));  // a square cached untagged is not rendered again
  // The pieces as if cut from two pictures the game read: the road rays from slot 0, the unit
  // figures from slot 1, each pixel tagged with its place in the piece.
  const uint8_t none[1] = {0};
  ASSERT_EQ(pack_prov_set_picture(0, 300, 0, 1, 1, none), 1);
  ASSERT_EQ(pack_prov_set_picture(1, 301, 0, 1, 1, none), 1);
  const auto tag_piece = [](uint16_t handle, uint32_t slot) {
    uint16_t selector = 0;
    uint32_t offset = 0;
    ASSERT_EQ(prov_block_offset(GlobalLock(handle), &selector, &offset), 0);
    GlobalUnlock(handle);
    uint32_t entries = 0;
    uint32_t* plane = prov_tag_plane(selector, 0, 1, &entries);
    ASSERT_NE(plane, nullptr);
    for (uint32_t i = 0; i < 1024 && offset + 4 + i < entries; ++i)
      plane[offset + 4 + i] = prov_pic_tag(slot, i % 32, i / 32);
  };
  for (uint32_t i = 0; i < 8; ++i) tag_piece(gg_read16(gg::g_roadRailShapes, i), 0);
  tag_piece(gg_read16(gg::g_mapSprites, 64 + 32 + 2), 1);
  ASSERT_GE(probe_add_listener(ProbeListener{nullptr, [](void*, const CallEvent& e) { pack_prov_observe(e); }, nullptr}),
            0);
  ASSERT_NE(zoom_routines.world_snapshot(), nullptr);
  const W16Bitmap& b = w16_gdi_object(port_word(map_, gr_port::kBitmap))->bitmap;
  struct Seen {
    int32_t tile = 0, masked_out = 0, picture[2] = {0, 0}, other = 0;
    uint32_t record = 0;
  };
  const auto look = [&](int16_t x, int16_t y) {
    game_square(x, y);
    Seen seen;
    const int32_t px = (x - kLeft) * 32, py = (y - kTop) * 32;
    for (int32_t r = 0; r < 32; ++r)
      for (int32_t c = 0; c < 32; ++c) {
        const uint32_t t = b.tags.plane0 != nullptr ? b.tags.plane0[(py + r) * b.width + px + c] : 0;
        if (prov_tag_kind(t) == kProvKindTile) {
          const PackProvRecord* rec = pack_prov_record(prov_tile_id(t));
          seen.record = prov_tile_id(t);
          seen.tile += 1;
          if (rec == nullptr || rec->mask_flag == 0 || rec->mask[prov_tile_y(t) * 32 + prov_tile_x(t)] == 0)
            seen.masked_out += 1;
        } else if (prov_tag_kind(t) == kProvKindPicture && prov_pic_slot(t) < 2) {
          seen.picture[prov_pic_slot(t)] += 1;
        } else {
          seen.other += 1;
        }
      }
    return seen;
  };
  const Seen river = look(rx, ry);
  EXPECT_GT(river.picture[1], 0) << "the unit's figure";
  EXPECT_EQ(river.picture[0], 0);
  EXPECT_EQ(river.tile + river.picture[1], 1024);
  EXPECT_EQ(river.masked_out, 0) << "the river is the square's terrain";
  const PackProvRecord* river_record = pack_prov_record(river.record);
  ASSERT_NE(river_record, nullptr);
  EXPECT_EQ(river_record->second_key, 11);
  EXPECT_EQ(river_record->element_count, 0);
  const Seen rays = look(road, ry);
  EXPECT_GT(rays.picture[0], 0) << "the road's ray east";
  EXPECT_EQ(rays.picture[1], 0);
  EXPECT_EQ(rays.tile + rays.picture[0], 1024);
  EXPECT_EQ(rays.masked_out, 0);
  const PackProvRecord* road_record = pack_prov_record(rays.record);
  ASSERT_NE(road_record, nullptr);
  int32_t outside = 0;
  for (int32_t i = 0; i < 1024; ++i) outside += road_record->mask_flag != 0 && road_record->mask[i] == 0 ? 1 : 0;
  EXPECT_EQ(outside, rays.picture[0]) << "the plain mask leaves out the ray and nothing else";
  ASSERT_EQ(road_record->element_count, 1);
  EXPECT_EQ(road_record->elements[0].picture_slot, 0);
  w16_set_chrome_tagging(0);
  pack_prov_reset();
  zoom_routines = ZoomRoutines{};
}

}  // namespace

namespace {

// The game's map windows over an island with two cities in view and units, the map font
// installed, and the zoom layer's routines (its native painters in the mirror checks' slots).
class WholeMapMirrorNative : public ToolWindowTest {
 protected:
  void SetUp() override {
    w16_font_start();
    ToolWindowTest::SetUp();
    zoom_install_routines();
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &WholeMapMirrorNative::forward, this}), 0);
    whole_map_island(world(), &make_font);
    view(2, 2);
  }
  void TearDown() override {
    mirror_checks_end();
    zoom_sprites_free();
    zoom_routines = ZoomRoutines{};
    ToolWindowTest::TearDown();
  }
  static void forward(void*, const CallEvent& e) { mirror_on_call(e); }
  MirrorLines report_;
};

TEST_F(WholeMapMirrorNative, RedrawsReplayWithTheNativePaintersWithoutAMismatch) {
  ASSERT_EQ(mirror_checks_start(1, &MirrorLines::take, &report_), 0);
  call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(0));
  call_(RedrawMapWindow, VM_FN(RedrawMapWindow), Dword{gg_addr(gg::g_mapWindowPort)}, w(1));
  call_(ScrollMapHorizontal, VM_FN(ScrollMapHorizontal), w(1));
  const MirrorCounts c = mirror_counts();
  mirror_checks_end();
  EXPECT_EQ(c.mismatched, 0u) << report_.text();
  EXPECT_EQ(c.kind_checks[kMirrorSettled], 3u) << report_.text();
  EXPECT_NE(report_.text().find("mode 1 ops 421 squares 210 labels 2"), std::string::npos) << report_.text();
  // The closing line counts the distinct looks met: the viewer's unit and both cities.
  ASSERT_FALSE(report_.lines.empty());
  EXPECT_NE(report_.lines.back().find(" units 1 cities 2"), std::string::npos) << report_.lines.back();
}

}  // namespace
