// The zoom layer's Modern shading of a 1920 x 1080 layer (level 1 over a 640 x 360 map window at
// factor 3), a recorder in the compositor's place answering every step at once, so that the
// layer's own share is measured: the cached rows (x_memcpy: their time over memcpy of their bytes
// in the same run), the full shade on 1 thread and on the pool (the same memcpy), and the shade
// after a one-square scroll (x_full: its time over a full shade, taken in turn within each iteration).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_beside_memcpy.h"
#include "host/host_pool.h"
#include "tests/support/zoom_layer_scene.h"
#include "tests/support/zoom_modern_recorder.h"
#include "zoom/zoom_state.h"

namespace {

constexpr Rect kZmbenchMap{0, 0, 640, 360};

// Shaded by the tag step on every other world column, left as the palette pixel elsewhere.
int32_t zmbench_rule(int32_t step, int64_t wx, int64_t) { return step == kZmsTagPixel && (wx & 1) == 0 ? 1 : 0; }

struct ZmbenchLayer {
  ZoomModernRecorder recorder;
  ZoomLayerWorld world;
  explicit ZmbenchLayer(int32_t threads) {
    parallel_set_cap(threads);
    ZoomModernRecorder::rule = zmbench_rule;
    ZoomModernRecorder::grant_job = 1;
    ZoomModernRecorder::counting = false;
    ViewMapping& v = world.frame_view.view;
    v = ViewMapping{};
    v.client_w = v.out_w = 1920;
    v.client_h = v.out_h = 1080;
    v.src_w = 640;
    v.src_h = 360;
    v.aspect_num = v.aspect_den = 1;
    v.factor_x = v.factor_y = 3;
    world.start(kZmbenchMap);
    world.lay(1);
    world.compose();
  }
  ~ZmbenchLayer() {
    world.stop();
    parallel_set_cap(0);
  }
  void draw() { zoom_draw_rect(world.target.data(), 1920, zoom_layer().buffer_rect); }
  void full_shade() {
    zoom_cache_clear_states();
    draw();
  }
};

void BM_ZoomModernCachedRows(benchmark::State& state) {
  ZmbenchLayer layer(1);
  layer.draw();
  std::vector<uint32_t> copy(layer.world.target.size());
  bench_beside_memcpy(state, copy.data(), layer.world.target.data(), copy.size() * 4, [&] { layer.draw(); });
}
BENCHMARK(BM_ZoomModernCachedRows)->UseManualTime();

// Argument: the threads (1, or 0 for the whole pool).
void BM_ZoomModernFullShade(benchmark::State& state) {
  ZmbenchLayer layer(static_cast<int32_t>(state.range(0)));
  std::vector<uint32_t> copy(layer.world.target.size());
  bench_beside_memcpy(state, copy.data(), layer.world.target.data(), copy.size() * 4, [&] { layer.full_shade(); });
  state.counters["threads"] = worker_count();
}
BENCHMARK(BM_ZoomModernFullShade)->Arg(1)->Arg(0)->UseManualTime();

void BM_ZoomModernScroll(benchmark::State& state) {
  ZmbenchLayer layer(1);
  int32_t step = 32;
  bench_beside(
      state, "x_full", [&] { layer.full_shade(); },
      [&] {
        zoom_layer().mapping.origin_x += step;
        step = -step;
        zoom_request_redraw(0);
        layer.world.compose();
      });
  state.counters["scrolls"] = static_cast<double>(zoom_layer().scrolls);
}
BENCHMARK(BM_ZoomModernScroll)->UseManualTime();

}  // namespace
