// The reduced levels over a seeded world with 24 cities: a whole repaint of the 2560 x 1600 world
// picture with its labels beside the square painter's 4,000 squares alone into one square's port
// (x_paint_at: the repaint's time over theirs, taken in turn within each iteration), and a whole
// composition at level -2 over the 480 x 416 map window beside memcpy of the layer's frame pixels
// (x_memcpy).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/bench_beside_memcpy.h"
#include "tests/support/zoom_layer_scene.h"
#include "tests/support/zoom_world_copy.h"
#include "zoom/layer/zoom_ring.h"
#include "zoom/world/zoom_paint.h"
#include "zoom/zoom_state.h"

namespace {

void zrbench_world() {
  ZoomWorldCopySeed::fill(155);
  for (int32_t i = 0; i < 24; ++i)
    ZoomWorldCopySeed::add_city(i, (i * 37) % 80, 2 + (i * 11) % 46, i % 8, "City " + std::to_string(i));
  ZoomWorldCopySeed::next();
}

void BM_ZoomRingWhole(benchmark::State& state) {
  ZoomLayerWorld w;
  w.start();
  zrbench_world();
  w.lay(-1);
  zoom_ring_update();
  WorldSnapshot s;
  zoom_world_over(&s, zoom_world_copy_record());
  std::vector<uint8_t> square(32 * 32);
  const ZoomPort port{square.data(), 32, 32, 32};
  bench_beside(
      state, "x_paint_at",
      [&] {
        for (int32_t x = 0; x < 80; ++x)
          for (int32_t y = 0; y < 50; ++y) zoom_square_paint_at(&s, x, y, port, 0, 0);
        benchmark::DoNotOptimize(square.data());
      },
      [] {
        zoom_ring_free();
        zoom_ring_update();
        benchmark::DoNotOptimize(zoom_ring_picture());
      });
  int32_t labels = 0;
  zoom_ring_labels(&labels);
  state.counters["labels"] = labels;
  zoom_ring_free();
  zoom_world_copy_clear();
  w.stop();
}
BENCHMARK(BM_ZoomRingWhole)->UseManualTime();

void BM_ZoomLevelMinus2Compose(benchmark::State& state) {
  ZoomLayerWorld w;
  w.start();
  zrbench_world();
  if (w.lay(-2) == 0) {
    state.SkipWithError("level -2 refused");
    return;
  }
  w.compose();
  const Rect r = zoom_layer().buffer_rect;
  const size_t bytes = size_t(r.x1 - r.x0) * size_t(r.y1 - r.y0) * 4;
  std::vector<uint8_t> from(bytes), to(bytes);
  bench_beside_memcpy(state, to.data(), from.data(), bytes, [&] {
    zoom_layer().pending = zoom_layer().buffer_rect;
    w.compose();
  });
  state.counters["layer_px"] = double(bytes / 4);
  zoom_ring_free();
  zoom_world_copy_clear();
  w.stop();
}
BENCHMARK(BM_ZoomLevelMinus2Compose)->UseManualTime();

}  // namespace
