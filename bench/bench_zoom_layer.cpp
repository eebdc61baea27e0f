// The map window copy beside its yardsticks in the same run: a core frame damaged over the whole
// 480 x 416 map window (taken from the off-screen bitmap and the screen) beside memcpy of that area
// (counter x_memcpy); the changed-block compare after a one-square scroll beside memcmp of the same
// bytes (x_memcmp). The tests' fake game holds the window and its bitmap.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "bench_beside_memcpy.h"
#include "support/zoom_layer_game.h"
#include "zoom/layer/zoom_layer.h"

namespace {

constexpr int32_t kBenchW = 480, kBenchH = 416;
constexpr uint16_t kBenchMap = 0x0200, kBenchBitmap = 0x0500;

struct ZoomLayerBench {
  ZoomLayerGame game;
  std::vector<uint8_t> screen = std::vector<uint8_t>(640 * 480), palette = std::vector<uint8_t>(768);
  ZoomLayerBench() {
    zoom_reset();
    game.map_window(kBenchMap, Rect{80, 40, 80 + kBenchW, 40 + kBenchH});
    game.set_offscreen_bitmap(kBenchBitmap);
    ZoomLayerGame::Bitmap& b = game.add_bitmap(kBenchBitmap, kBenchW, kBenchH);
    for (size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 13);
    game.set_view(10, 0, 5, 0, 15, 13);
    zoom_view_update();
  }
  ~ZoomLayerBench() { zoom_reset(); }
  void frame() {
    const Rect damage{0, 0, 640, 480};
    zoom_take_core_frame(screen.data(), 640, 480, palette.data(), &damage);
  }
};

void BM_CaptureDamagedMapWindow(benchmark::State& state) {
  ZoomLayerBench bench;
  bench.frame();
  static std::vector<uint8_t> from(size_t(kBenchW) * kBenchH, 1), to(size_t(kBenchW) * kBenchH);
  bench_beside_memcpy(state, to.data(), from.data(), from.size(), [&] { bench.frame(); });
}

void BM_ChangedBlocksAfterScroll(benchmark::State& state) {
  ZoomLayerBench bench;
  bench.frame();
  const ZoomMapCopy& c = *zoom_map_copy();
  // The old picture: the new one moved one square right, so every block but the exposed band matches.
  std::vector<uint8_t> saved(size_t(kBenchW) * kBenchH);
  for (int32_t y = 0; y < kBenchH; ++y)
    for (int32_t x = 0; x < kBenchW; ++x)
      saved[size_t(y) * kBenchW + x] = x >= 32 ? c.pixels[size_t(y) * kBenchW + x - 32] : 0;
  std::vector<uint8_t> other(saved);
  const Rect area{0, 0, kBenchW, kBenchH};
  double step_s = 0, compare_s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(std::memcmp(saved.data(), other.data(), saved.size()));
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    zoom_invalidate_changed_blocks(area, 32, 0, 352, 160, saved.data());
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    compare_s += std::chrono::duration<double>(t1 - t0).count();
    step_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["x_memcmp"] = compare_s > 0 ? step_s / compare_s : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(saved.size()));
}

}  // namespace

BENCHMARK(BM_CaptureDamagedMapWindow)->UseManualTime();
BENCHMARK(BM_ChangedBlocksAfterScroll)->UseManualTime();
