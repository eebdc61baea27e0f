// The map benchmarks' world: the game's data segments, a land of terrain 5 with known roads, every
// square seen by the human, solid terrain pieces and w16 started.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "machine/vm.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

inline constexpr int16_t kBenchRing[9][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

inline FarPtr bench_at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

inline uint16_t bench_solid_tile(uint8_t colour) {
  const uint16_t tile = GlobalAlloc(0x42, 32 * 32 + 6);
  const FarPtr p = GlobalLock(tile);
  vm_write16(p, 32);
  vm_write16(vm_far_add(p, 2), 32);
  for (uint32_t i = 0; i < 32 * 32; ++i) vm_write8(vm_far_add(p, 4 + i), colour);
  GlobalUnlock(tile);
  return tile;
}

// Every data segment of the game's globals, a world of land of terrain 5 with roads (known to the
// human, every square seen), the terrain pieces it needs, and w16's screen, objects and DCs.
inline void build_map_world() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  for (const gg::Row& r : gg::kRows)
    if (vm_descriptor(r.global.segment) == nullptr || vm_descriptor(r.global.segment)->type != kDescData)
      vm_define_selector(r.global.segment, kDescData, nullptr, 0, 0x10000);
  w16_clock_reset(0);
  w16_palette_start();
  w16_gdi_start();
  w16_dc_start();
  gg_write16(gg::g_tileScaleNum, 0, 1);
  gg_write16(gg::g_tileScaleDen, 0, 1);
  for (uint32_t i = 0; i < 9; ++i) {
    gg_write16(gg::g_dirDX, i, static_cast<uint16_t>(kBenchRing[i][0]));
    gg_write16(gg::g_dirDY, i, static_cast<uint16_t>(kBenchRing[i][1]));
  }
  for (uint32_t c = 0; c < 17; ++c) gg_write16(gg::g_terrainByMapColor, c, c == 5 ? 5 : 10);
  const uint16_t buffer = GlobalAlloc(0x42, 64000);
  const FarPtr pixels = GlobalLock(buffer);
  gg_write32(gg::g_lpScreenBuffer, 0, pixels);
  for (uint32_t y = 0; y < 50; ++y)
    for (uint32_t x = 0; x < 80; ++x) {
      vm_write8(vm_far_add(pixels, y * 320 + x), 5);                     // terrain 5
      vm_write8(vm_far_add(pixels, (y + 100) * 320 + x + 80), 0x08);     // a known road
    }
  for (uint32_t i = 0; i < 4000; ++i) gg_write8(gg::g_tileVisibility, i, 0xFF);
  gg_write16(gg::g_humanPlayer, 0, 1);
  for (uint32_t i = 0; i < 16; ++i) gg_write16(gg::g_terrainShapes, 5 * 16 + i, bench_solid_tile(static_cast<uint8_t>(20 + i)));
  for (uint32_t i = 0; i < 8; ++i) gg_write16(gg::g_roadRailShapes, i, bench_solid_tile(9));
  gg_write8(gg::g_shapeTransparentColor, 0, 9);
}

// A map window of the client's size as the benchmarks draw into it: a memory DC with a bitmap of that
// size stands for its screen DC in the port (window word, DC, rectangle), and its data record (of
// that many bytes) holds the client area, the port and the shown flag; the record's handle goes into
// the data global.
inline void bench_map_window_port(const GameGlobal& port_global, const GameGlobal& data_global, uint16_t window,
                                  uint32_t record_bytes, int16_t width, int16_t height) {
  const int16_t rect[4] = {0, 0, width, height};
  const FarPtr port = gg_addr(port_global);
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, CreateBitmap(width, height, 1, 8, 0));
  vm_write16(port, window);
  vm_write16(vm_far_add(port, 2), dc);
  vm_write_bytes(vm_far_add(port, 10), rect, sizeof rect);
  const uint16_t data = GlobalAlloc(0x42, record_bytes);
  const FarPtr record = GlobalLock(data);
  vm_write_bytes(vm_far_add(record, 4), rect, sizeof rect);
  vm_write32(vm_far_add(record, 32), port);
  vm_write8(vm_far_add(record, 44), 1);
  GlobalUnlock(data);
  gg_set_word(data_global, data);
}

// The yardstick: nanoseconds of one memcpy of that many bytes, over n copies.
inline double bench_memcpy_ns(uint32_t bytes, uint64_t n) {
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::ClobberMemory();
  }
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
         static_cast<double>(n);
}
