// The map scroll shift of a 608 x 448 map window on the 640 x 480 screen, composed at x2 into
// 1920 x 1080 and at x4 into 3840 x 2160: every iteration scrolls the view one square to the right
// or back, moving the mirror, both tag planes, the grid, the reuse planes and the regions and taking
// the exposed strip. The shift runs on the main thread alone, so no thread counts are given. The
// counter x_memcpy is its time over a memcpy of the composed frame (bench_beside_memcpy.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_beside_memcpy.h"
#include "bench_compose_view.h"
#include "host/host_api.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_state.h"
#include "present/pres_surface.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/pack_fake.h"
#include "tests/support/zoom_fake.h"
#include "w16/gdi/w16_screen.h"

namespace {

// Arguments: frame width.
void BM_ScrollShift(benchmark::State& state) {
  const int32_t width = static_cast<int32_t>(state.range(0));
  const int32_t height = width * 9 / 16;
  compose_fresh();
  PackFake pack;
  pack.install();
  ZoomFake zoom;
  zoom.install();
  compose_arm_provenance();
  compose_set_enabled(1);
  w16_resize_screen(640, 480, 0);
  const Rect r{16, 16, 624, 464};
  zoom.map_window(r.x1 - r.x0, r.y1 - r.y0, 320, 320);
  zoom.view.picture_x = r.x0;
  zoom.view.picture_y = r.y0;
  zoom.view.window = 3;
  zoom.clip.count = 1;
  zoom.clip.rects[0] = r;
  zoom.clip.window = 3;
  zoom.clip.state[0] = 1;
  zoom.clip.window_x = r.x0;
  zoom.clip.window_y = r.y0;
  zoom.clip.window_w = r.x1 - r.x0;
  zoom.clip.window_h = r.y1 - r.y0;

  const Surface frame{640, 480, nullptr, {}};
  const ViewMapping view = bench_compose_view(width, height);
  compose_frame_begin(&frame, width, height, &view);
  compose_frame_begin(&frame, width, height, &view);
  compose_mirror_pixels = static_cast<uint8_t*>(host_calloc(640 * 480));
  compose_mirror_tags = static_cast<uint32_t*>(host_calloc(640 * 480 * 4));
  compose_mirror_tags_aux = static_cast<uint32_t*>(host_calloc(640 * 480 * 4));
  compose_mirror_width = 640;
  compose_mirror_height = 480;
  compose_mirror_valid = 1;
  std::vector<uint8_t> screen(640 * 480);
  for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint8_t>(i * 7 / 5);
  const Rect bounds{0, 0, 640, 480};
  compose_full_pending = 0;
  compose_scroll_shift(screen.data(), 640, 480, bounds);  // the memory's first sight

  std::vector<uint32_t> from(static_cast<size_t>(width) * height, 0x123456), to(from.size());
  int32_t step = 0;
  bench_beside_memcpy(state, to.data(), from.data(), from.size() * 4, [&] {
    step ^= 1;
    zoom.view.origin_x = 320 + 32 * step;
    compose_full_pending = 0;
    compose_regions.count = 0;
    benchmark::DoNotOptimize(compose_scroll_shift(screen.data(), 640, 480, bounds));
  });
  if (compose_scroll_result.waiting == 0) state.SkipWithError("the view's scroll moved nothing");
  compose_fresh();
}

BENCHMARK(BM_ScrollShift)
    ->ArgNames({"width"})
    ->Arg(1920)
    ->Arg(3840)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
