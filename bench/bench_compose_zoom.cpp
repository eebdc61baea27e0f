// The compositor's services to the zoom layer over a 1920 x 1080 and a 3840 x 2160 zoom picture of
// the world at 0.75 world pixels per picture pixel: the square-art pass, and the pixel entries
// (city squares, assets, labels) row by row in the zoom layer's pool job with their caches warm;
// with 1, 2 and all pool threads (rows below); x_memcpy is the step's time over memcpy of the picture in the
// same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_beside_memcpy.h"
#include "host/host_pool.h"
#include "modern/compose/compose_zoom_art.h"
#include "tests/support/compose_zoom_world.h"

namespace {

constexpr double kZbenchScale = 0.75;

// Arguments: picture (0: 1920 x 1080, 1: 3840 x 2160), threads (0: all), step (0: art, 1: entries).
void BM_ComposeZoom(benchmark::State& state) {
  const int32_t w = state.range(0) == 0 ? 1920 : 3840, h = state.range(0) == 0 ? 1080 : 2160;
  {
    PackFake pack;
    ZoomFake zoom;
    pack.glyph_asks_kept = 0;
    ComposeZoomWorld::build(pack, zoom, 24);
    ComposeZoomWorld::map(w, h, 0, 0, kZbenchScale);
    std::vector<uint32_t> picture(size_t(w) * size_t(h), 0), copy(picture.size());
    const Rect whole{0, 0, w, h};
    Rect out{};
    compose_zoom_art(picture.data(), w, h, &whole, 1, &out);
    ComposeZoomWorld::Rows rows = ComposeZoomWorld::rows(picture.data(), w, 0, 0, kZbenchScale);
    parallel_set_cap(static_cast<int32_t>(state.range(1)));
    bench_beside_memcpy(state, copy.data(), picture.data(), copy.size() * 4, [&] {
      if (state.range(2) == 0) {
        compose_zoom_art(picture.data(), w, h, &whole, 1, &out);
      } else if (compose_zoom_job_start(w, h) != 0) {
        parallel_for(h, ComposeZoomWorld::row, &rows);
        compose_zoom_job_end();
      } else {
        for (int32_t y = 0; y < h; ++y) ComposeZoomWorld::row(&rows, y);
      }
    });
    parallel_set_cap(0);
    compose_fresh();
  }
}

// Few rows: every row also runs once under the sanitizers, where the large picture's entries take
// seconds. The art pass at both sizes with 1, 2 and all threads but two at the large one; the
// entries with 1 and all threads, and at the large size with all.
void zoom_bench_args(benchmark::internal::Benchmark* b) {
  for (int64_t threads : {1, 2, 0}) b->Args({0, threads, 0});
  for (int64_t threads : {1, 0}) b->Args({1, threads, 0});
  for (int64_t threads : {1, 0}) b->Args({0, threads, 1});
  b->Args({1, 0, 1});
}

}  // namespace

BENCHMARK(BM_ComposeZoom)->Apply(zoom_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
