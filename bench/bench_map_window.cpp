// Full redraws of the main map window in column order (RedrawMapWindow mode 0: every visible
// square drawn into the off-screen port, the port copied to the window once) at 640 x 480 and
// 2560 x 1600, with a cold tile cache (emptied before every redraw) and a warm one. Counters:
// squares_per_s, and x_memcpy, the redraw's time over a memcpy of the same pixels measured in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/game_globals.h"
#include "game/gr/gr_ports.h"
#include "game/map/map_tile_cache.h"
#include "game/map/map_window.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "bench_map_world.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/w16_imports.h"

namespace bench_map_window {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kRect = 0xA100;

// The world, and the map window with its data record and its off-screen port at the client's
// size.
void build(int16_t width, int16_t height) {
  build_map_world();
  const int16_t rect[4] = {0, 0, width, height};
  vm_write_bytes(bench_at(kRect), rect, sizeof rect);
  rt_call_caller_pops(GR_PortOpen, kReturn, gg_addr(gg::g_mapOffscreenPort), bench_at(kRect), uint16_t{0}, uint32_t{0});
  bench_map_window_port(gg::g_mapWindowPort, gg::g_hMapWindowData, 0x3333, 46, width, height);
  gg_set_word(gg::g_mapViewerQorMask, 1u << 1);
}

void BM_RedrawMapWindow(benchmark::State& state) {
  const auto width = static_cast<int16_t>(state.range(0)), height = static_cast<int16_t>(state.range(1));
  const bool cold = state.range(2) != 0;
  build(width, height);
  const FarPtr window = gg_addr(gg::g_mapWindowPort);
  const auto redraw = [&] { return rt_call_caller_pops(RedrawMapWindow, kReturn, window, uint16_t{0}); };
  redraw();
  const uint32_t squares = static_cast<uint32_t>((width + 31) / 32) * static_cast<uint32_t>((height + 31) / 32);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (cold) rt_call_caller_pops(FlushTileCache, kReturn);
    benchmark::DoNotOptimize(redraw());
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["squares_per_s"] = static_cast<double>(squares) * 1e9 / ns;
  state.counters["x_memcpy"] = ns / bench_memcpy_ns(static_cast<uint32_t>(width) * static_cast<uint32_t>(height),
                                              state.iterations());
}

BENCHMARK(BM_RedrawMapWindow)
    ->ArgNames({"width", "height", "cold"})
    ->Args({640, 480, 1})
    ->Args({640, 480, 0})
    ->Args({2560, 1600, 1})
    ->Args({2560, 1600, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace bench_map_window
