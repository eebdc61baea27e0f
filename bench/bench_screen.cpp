// The screen flush against memcpy of the screen's bytes: a full-screen flush with one dirty
// rectangle at 640 x 480 and at 2726 x 1600, and the flush after AnimatePalette, which scans
// every pixel for animated entries (with the vector scan and with the table alone). The
// controller and the host hook are the stand-ins here, so the flush figures are w16's own share
// of a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "machine/vm_blocks.h"
#include "w16/kernel/w16_clock.h"
#include "w16/gdi/w16_screen.h"

namespace {

void start_screen(int32_t w, int32_t h) {
  static bool started = false;
  if (!started) {
    vm_reset();
    uint8_t table[0x66 + 80] = {};
    table[0x66 + 4 * 19] = 255;  // one white entry is enough for a benchmark
    vm_define_selector(0x12D0, kDescData, table, sizeof table, 0x1000);
    w16_palette_start();
    started = true;
  }
  w16_resize_screen(w, h, 0);
  // A picture with a few pixels of animated index 10 spread over it.
  uint8_t* px = w16_screen_pixels();
  for (int32_t i = 0; i < w * h; ++i) px[i] = static_cast<uint8_t>(i % 7 == 0 ? 3 : 0);
  px[h / 2 * w + w / 3] = 10;
  px[(h - 1) * w + w - 1] = 10;
}

void BM_FlushOneRect(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  start_screen(w, h);
  const W16Rect all{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
  for (auto _ : state) {
    w16_mark_screen_dirty(all);
    w16_flush_screen(1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h);
}
BENCHMARK(BM_FlushOneRect)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

void BM_FlushAnimatedPalette(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  start_screen(w, h);
  W16ScreenFlushState& s = w16_screen_flush_state();
  for (auto _ : state) {
    s.palette_changed = 1;
    s.palette_animated = 1;
    s.animated[10] = 1;
    w16_flush_screen(1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h);
}
BENCHMARK(BM_FlushAnimatedPalette)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

// The same with the table alone, which the vector scan of the animated runs replaces where the
// processor has AVX2.
void BM_FlushAnimatedPalettePlain(benchmark::State& state) {
  w16_screen_select_vector_scan(false);
  BM_FlushAnimatedPalette(state);
  w16_screen_select_vector_scan(true);
}
BENCHMARK(BM_FlushAnimatedPalettePlain)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

void BM_MemcpyScreen(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
  std::vector<uint8_t> from(bytes, 3), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_MemcpyScreen)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

}  // namespace
