// The small map's whole drawing (DrawSmTiles at scale 2: the 80 x 50 world's known squares into a
// 160 x 100 picture, the cities, the two copies to the window and the frame). Counter: x_memcpy,
// the drawing's time over a memcpy of the picture's 16,000 bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_map_world.h"
#include "game/game_globals.h"
#include "game/map/map_small_map.h"
#include "machine/runtime/rt_call.h"

namespace bench_small_map {

constexpr uint32_t kReturn = 0x10080123;
constexpr int16_t kWidth = 160, kHeight = 100;

// The world, and the small map's window: a memory DC with a bitmap of the client's size stands for
// its screen DC; its data record shown with that client area; scale 2.
void build() {
  build_map_world();
  bench_map_window_port(gg::g_worldMapWindowPort, gg::g_hWorldMapWindowData, 0x3334, 50, kWidth, kHeight);
  gg_set_word(gg::g_smMapScale, 2);
  gg_set_word(gg::g_mapViewerQorMask, 1u << 1);
  gg_set_word(gg::g_mapViewCols, 15);
  gg_set_word(gg::g_mapViewRows, 10);
  gg_set_word(gg::g_hEraseBrush, GetStockObject(4));
}

void BM_DrawSmTiles(benchmark::State& state) {
  build();
  const FarPtr port = gg_addr(gg::g_worldMapWindowPort);
  const auto draw = [&] { return rt_call_caller_pops(DrawSmTiles, kReturn, port); };
  draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(draw());
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["x_memcpy"] = ns / bench_memcpy_ns(uint32_t{kWidth} * kHeight, state.iterations());
}

BENCHMARK(BM_DrawSmTiles)->Unit(benchmark::kMicrosecond);

}  // namespace bench_small_map
