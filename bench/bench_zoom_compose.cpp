// The zoom layer's rendering and composition at level 1 over a 640 x 360 map window shown at factor 3: a
// 1920 x 1080 layer.
// A whole render and composition with nearest sampling and with the smooth filter (x_memcpy: the
// step's time over memcpy of the layer's frame pixels in the same run), and a scroll by one square
// (x_whole: its time over a whole render and composition, taken in turn within each iteration).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/bench_beside_memcpy.h"
#include "tests/support/zoom_layer_scene.h"
#include "zoom/zoom_state.h"

namespace {

constexpr Rect kZlbenchMap{0, 0, 640, 360};

// A 1920 x 1080 frame of a 640 x 360 screen part: factor 3, or the smooth filter at the same size.
void zlbench_view(ViewMapping* v, bool smooth) {
  *v = ViewMapping{};
  v->client_w = v->out_w = 1920;
  v->client_h = v->out_h = 1080;
  v->src_w = 640;
  v->src_h = 360;
  v->aspect_num = v->aspect_den = 1;
  v->factor_x = v->factor_y = smooth ? 0 : 3;
  v->fit = v->sharp = smooth ? 1 : 0;
}

void zlbench_whole(ZoomLayerWorld& w) {
  zoom_layer().pending = zoom_layer().buffer_rect;
  w.compose();
}

// Argument: 0 nearest, 1 smooth.
void BM_ZoomLayerWhole(benchmark::State& state) {
  ZoomLayerWorld w;
  zlbench_view(&w.frame_view.view, state.range(0) == 1);
  w.start(kZlbenchMap);
  w.lay(1);
  w.compose();
  std::vector<uint32_t> copy(w.target.size());
  bench_beside_memcpy(state, copy.data(), w.target.data(), copy.size() * 4, [&] { zlbench_whole(w); });
  w.stop();
}
BENCHMARK(BM_ZoomLayerWhole)->Arg(0)->Arg(1)->UseManualTime();

void BM_ZoomLayerScroll(benchmark::State& state) {
  ZoomLayerWorld w;
  zlbench_view(&w.frame_view.view, false);
  w.start(kZlbenchMap);
  w.lay(1);
  w.compose();
  double scroll_s = 0, whole_s = 0;
  int32_t step = 32;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    zlbench_whole(w);
    const auto t1 = std::chrono::steady_clock::now();
    zoom_layer().mapping.origin_x += step;
    step = -step;
    zoom_request_redraw(0);
    w.compose();
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    whole_s += std::chrono::duration<double>(t1 - t0).count();
    scroll_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["x_whole"] = whole_s > 0 ? scroll_s / whole_s : 0;
  state.counters["scrolls"] = static_cast<double>(zoom_layer().scrolls);
  w.stop();
}
BENCHMARK(BM_ZoomLayerScroll)->UseManualTime();

}  // namespace
