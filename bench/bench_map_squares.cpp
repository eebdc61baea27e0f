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
#include "bench_map_world.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kRect = 0xA100;
constexpr uint16_t kSquareX = 21, kSquareY = 21;  // no resource and no hut there with the seed 0

// The world, and the map window's 640 x 480 off-screen port opened.
void build() {
  build_map_world();
  const int16_t rect[4] = {0, 0, 640, 480};
  vm_write_bytes(bench_at(kRect), rect, sizeof rect);
  rt_call_caller_pops(GR_PortOpen, kReturn, gg_addr(gg::g_mapOffscreenPort), bench_at(kRect), uint16_t{0}, uint32_t{0});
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
