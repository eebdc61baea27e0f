// Cost of drawing one map square with DrawMapTile into the map's 640 x 480 off-screen port: with a
// cold cache (emptied before every square, so the key is worked out, the picture rendered from its
// pieces, a bitmap made and then blitted) and a warm one (the key, a hit, the blit). The
// counter x_bitblt is the square's time over a 32 x 32 BitBlt between two memory DCs, measured in
// the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_square_drawing.h"
#include "game/map/map_tile_cache.h"
#include "game/map/map_tiles.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kRect = 0xA100;
constexpr uint16_t kSquareX = 21, kSquareY = 21;  // no resource and no hut there with the seed 0
constexpr int16_t kRing[9][2] = {{0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

FarPtr at(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

uint16_t solid_tile(uint8_t colour) {
  const uint16_t tile = GlobalAlloc(0x42, 32 * 32 + 6);
  const FarPtr p = GlobalLock(tile);
  vm_write16(p, 32);
  vm_write16(vm_far_add(p, 2), 32);
  for (uint32_t i = 0; i < 32 * 32; ++i) vm_write8(vm_far_add(p, 4 + i), colour);
  GlobalUnlock(tile);
  return tile;
}

// Every data segment of the game's globals, a world of land of terrain 5 with roads (known to the
// human, every square seen), the terrain pieces it needs, the map window's port opened, and w16's
// screen, objects and DCs.
void build() {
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
    gg_write16(gg::g_dirDX, i, static_cast<uint16_t>(kRing[i][0]));
    gg_write16(gg::g_dirDY, i, static_cast<uint16_t>(kRing[i][1]));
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
  for (uint32_t i = 0; i < 16; ++i) gg_write16(gg::g_terrainShapes, 5 * 16 + i, solid_tile(static_cast<uint8_t>(20 + i)));
  for (uint32_t i = 0; i < 8; ++i) gg_write16(gg::g_roadRailShapes, i, solid_tile(9));
  gg_write8(gg::g_shapeTransparentColor, 0, 9);
  const int16_t rect[4] = {0, 0, 640, 480};
  vm_write_bytes(at(kRect), rect, sizeof rect);
  rt_call_caller_pops(GR_PortOpen, kReturn, gg_addr(gg::g_mapOffscreenPort), at(kRect), uint16_t{0}, uint32_t{0});
  vm_write16(gg_addr(gg::g_mapWindowPort), 0x3333);
}

// The time of a 32 x 32 BitBlt between two memory DCs, per call.
double bitblt_ns(uint64_t n) {
  const uint16_t source = CreateCompatibleDC(0), destination = CreateCompatibleDC(0);
  const uint16_t a = CreateBitmap(64, 64, 1, 8, 0), b = CreateBitmap(64, 64, 1, 8, 0);
  const uint16_t old_a = SelectObject(source, a), old_b = SelectObject(destination, b);
  const auto start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    BitBlt(destination, static_cast<int16_t>(i & 31), 0, 32, 32, source, 0, 0, 0x00CC0020);
    benchmark::ClobberMemory();
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(n);
  SelectObject(source, old_a);
  SelectObject(destination, old_b);
  DeleteObject(a);
  DeleteObject(b);
  DeleteDC(source);
  DeleteDC(destination);
  return ns;
}

// The cache made empty again after one square: its only bitmap deleted and the count back at 0 (a
// flush would walk all 250 entries).
void forget_square() {
  const FarPtr entry = gg_addr(gg::g_tileCache, 0);
  DeleteObject(static_cast<uint16_t>(vm_read16(vm_far_add(entry, tile_cache_entry::kBitmap))));
  vm_write16(vm_far_add(entry, tile_cache_entry::kBitmap), 0);
  vm_write32(vm_far_add(entry, tile_cache_entry::kKey), 0);
  gg_set_word(gg::g_tileCacheCount, 0);
}

void BM_DrawMapTile(benchmark::State& state) {
  build();
  const bool cold = state.range(0) != 0;
  const auto draw = [] {
    return rt_call_caller_pops(DrawMapTile, kReturn, kSquareX, kSquareY, uint16_t{64}, uint16_t{32});
  };
  draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (cold) forget_square();
    benchmark::DoNotOptimize(draw());
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["x_bitblt"] = ns / bitblt_ns(state.iterations());
  if (gg_word(gg::g_tileCacheHits) == 0 && !cold) state.SkipWithError("the warm cache found nothing");
}

}  // namespace

BENCHMARK(BM_DrawMapTile)->ArgName("cold")->Arg(1)->Arg(0);
