// The map scroll shift with its strips: a 608 x 448 map window on the 640 x 480 screen, composed at
// x2 into 1920 x 1080 and at x4 into 3840 x 2160, on 1, 2 and all of the pool's threads. Every
// iteration scrolls the view one square to the right or back: the frame's intake with its shift,
// the blit of the composed frame, and the compose of what the projection and the long-range jobs
// then name (the exposed strip and the borders). Its counters x_memcpy and x_full are its time over
// a memcpy of the composed frame and over a full compose of the same frame (bench_compose_scene.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_compose_scene.h"
#include "bench_compose_view.h"
#include "host/host_pool.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"
#include "tests/support/zoom_fake.h"

namespace {

constexpr uint16_t kShiftBenchWindow = 3;
constexpr Rect kShiftBenchRect{16, 16, 624, 464};

// The screen: the added picture around the map window, and in it the world from the view origin, each
// world pixel the scene picture's pixel of its point within its 32 x 32 square. (Each square is a
// placement of the whole 640 x 480 picture asset, whose bounds reach beyond the window, so the shift
// does not move it; with the square's period its origin keeps its place on the screen. In a world
// without that period the origins move at every scroll and the placement comparison forgets the old
// and the new bounds: the whole window is composed again.)
void shift_bench_draw(ComposeScene& scene, const ZoomFake& zoom) {
  scene.picture(kBenchSceneBlendSlot, Rect{0, 0, kBenchSceneW, kBenchSceneH}, kBenchSceneBlendEntry);
  const Rect& r = kShiftBenchRect;
  for (int32_t y = r.y0; y < r.y1; ++y)
    for (int32_t x = r.x0; x < r.x1; ++x) {
      const int32_t wx = (zoom.view.origin_x + x - r.x0) % kComposeWorldWidth;
      const int32_t wy = zoom.view.origin_y + y - r.y0;
      scene.put(x, y, uint8_t(40 + (wx / 4 + wy / 4) % 11), scene_picture_tag(kBenchSceneSlot, wx % 32, wy % 32));
    }
}

// Arguments: frame width, threads (0: all).
void BM_ScrollShift(benchmark::State& state) {
  const int32_t fw = static_cast<int32_t>(state.range(0)), fh = fw * 9 / 16;
  const ViewMapping view = bench_compose_view(fw, fh);
  compose_fresh();
  PackFake pack;
  bench_scene_pack(pack);
  ZoomFake zoom;
  zoom.install();
  compose_arm_provenance();
  compose_set_enabled(1);
  {
    zoom.map_window_at(kShiftBenchRect, 320, 320, kShiftBenchWindow);

    ComposeScene scene(kBenchSceneW, kBenchSceneH);
    shift_bench_draw(scene, zoom);
    scene.frame();
    ComposeSceneTarget start(scene, view, fw, fh);
    parallel_set_cap(static_cast<int32_t>(state.range(1)));
    bench_scene_full(start, view);
    scene.frame();  // the shift's memory starts at an intake of a valid mirror
    std::vector<uint32_t> frame = start.frame;
    std::vector<Rect> jobs(1024);
    int64_t area = 0;
    compose_scene_jobs(start, frame, view, jobs,
                     &area);  // settles what the first compose left
    area = 0;
    compose_requests_taken();

    int32_t step = 0, moved = 0, strips = 0, undecided = 0;
    std::vector<ComposeSceneTarget> plain;
    bench_beside_full(
        state, frame,
        [&] {
          step ^= 1;
          zoom.view.origin_x = 320 + 32 * step;
          shift_bench_draw(scene, zoom);
          plain.clear();
          plain.emplace_back(scene, view, fw, fh);
        },
        [&] {
          scene.frame(&kShiftBenchRect);
          Rect rect{};
          int32_t dx = 0, dy = 0;
          if (compose_scroll_take(&rect, &dx, &dy) != 0) {
            ++moved;
            compose_scroll_blit(frame.data(), fw, &rect, dx, dy);
          }
          const int32_t n = compose_scene_jobs(plain[0], frame, view, jobs, &area);
          if (n < 0) ++undecided;
          if (n > 0) ++strips;
        },
        [&] {
          ComposeSceneTarget& full = plain[0];
          bench_scene_full(full, view);
          compose_requests_taken();
        });
    if (moved != static_cast<int32_t>(state.iterations()))
      state.SkipWithError("the view's scroll moved nothing");
    else if (undecided != 0)
      state.SkipWithError("the projection could not decide after the shift");
    else if (strips != moved)
      state.SkipWithError("the shift left no strip to compose");
    else if (!plain.empty() && plain[0].frame != frame)
      state.SkipWithError("the shifted frame is not the full one");
    // The share of the frame composed again per pass.
    state.counters["composed"] = state.iterations() > 0 ? double(area) / (double(state.iterations()) * fw * fh) : 0;
    parallel_set_cap(0);
  }
  compose_fresh();
}

BENCHMARK(BM_ScrollShift)->Apply(bench_scene_args)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
