// The zoom benchmarks' land and map port: terrain sketches on three squares in five, and the map's
// off-screen port of 160 x 128 over squares from (10, 10) as the game's map window has it (its
// rectangle, the map's client bounds and the view's globals; the caller opens the port).
#pragma once
#include <string>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm.h"
#include "support/game_rules.h"
#include "support/game_world.h"

inline void bench_zoom_sketch_land(GameWorld& world) {
  GameRules::install_terrain_pieces();
  std::vector<std::string> rows(kMapHeight, std::string(kMapWidth, '.'));
  for (uint32_t y = 0; y < kMapHeight; ++y)
    for (uint32_t x = 0; x < kMapWidth; ++x)
      if ((x * 7 + y * 13) % 5 < 3) rows[y][x] = kTerrainSketch[(x + y) % 12];
  world.map(rows);
}

// The port's rectangle, to open the port with; the view's globals set.
inline FarPtr bench_zoom_map_port_globals() {
  const FarPtr rect = vm_far(kVmDataSelector, 0xC000);
  for (uint32_t i = 0; const int16_t v : {int16_t{0}, int16_t{0}, int16_t{160}, int16_t{128}}) {
    vm_write16(vm_far_add(rect, 2 * i), static_cast<uint16_t>(v));
    gg_write16(gg::g_mapClientBounds, i++, static_cast<uint16_t>(v));
  }
  vm_write16(gg_addr(gg::g_mapWindowPort), 0x3333);
  gg_set_word(gg::g_mapViewLeft, 10);
  gg_set_word(gg::g_mapViewTop, 10);
  gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
  gg_write32(gg::g_currentGrPort, 0, 0);
  return rect;
}
