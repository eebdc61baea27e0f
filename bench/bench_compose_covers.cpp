// The covers scan of a game screen full of placements, whole and incremental (eight changed rows),
// at 640 x 480 and 1920 x 1080, beside memcpy of that screen with its tag plane; and the full
// compose of a 640 x 480 placement scene into 1920 x 1080 and 3840 x 2160 frames, beside memcpy of
// the composed frame. Each with 1, 2 and all pool threads; the counter x_memcpy is the step's time
// over memcpy's, measured in the same iteration. The composed frame is checked against the one-thread frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_compose_checked.h"
#include "host/host_pool.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_place_scene.h"
#include "tests/support/compose_view.h"

namespace {

// Arguments: screen (0: 640 x 480, 1: 1920 x 1080), mode (0 whole, 1 incremental), threads (0: all).
void BM_ComposeCoversScan(benchmark::State& state) {
  const int32_t w = state.range(0) == 0 ? 640 : 1920, h = state.range(0) == 0 ? 480 : 1080;
  const bool incremental = state.range(1) != 0;
  compose_fresh();
  {
    PackFake pack;
    compose_arm_provenance();
    compose_set_enabled(1);
    ComposeScene scene(w, h);
    compose_place_scene(pack, scene);
    scene.frame();
    parallel_set_cap(static_cast<int32_t>(state.range(2)));
    compose_self().layout_dirty = 1;
    compose_covers_build(pack.state());
    std::vector<uint8_t> copy(size_t(w) * h * 5), from(copy.size(), 7);
    int32_t row = 0;
    bench_beside_memcpy(state, copy.data(), from.data(), copy.size(), [&] {
      if (incremental) {
        compose_covers_mark_rows(row, row + 8);
        row = (row + 37) % (h - 8);
      }
      compose_self().layout_dirty = incremental ? 2 : 1;
      compose_covers_build(pack.state());
    });
    parallel_set_cap(0);
  }
  compose_fresh();
}

// Arguments: frame (0: 1920 x 1080, 1: 3840 x 2160), threads (0: all).
void BM_ComposePlacements(benchmark::State& state) {
  const int32_t fw = state.range(0) == 0 ? 1920 : 3840, fh = state.range(0) == 0 ? 1080 : 2160;
  compose_fresh();
  {
    PackFake pack;
    compose_arm_provenance();
    compose_set_enabled(1);
    ComposeScene scene(640, 480);
    compose_place_scene(pack, scene);
    scene.frame();
    const ViewMapping view = compose_test_view(640, 480, fh * 4 / 3, fh, (fw - fh * 4 / 3) / 2, 0);
    ComposeSceneTarget target(scene, view, fw, fh);
    bench_full_composes_checked(state, target, view, fw, fh, static_cast<int32_t>(state.range(1)));
  }
  compose_fresh();
}

void covers_bench_args(benchmark::internal::Benchmark* b) {
  for (int64_t screen : {0, 1})
    for (int64_t mode : {0, 1})
      for (int64_t threads : {1, 2, 0}) b->Args({screen, mode, threads});
}

void placements_bench_args(benchmark::internal::Benchmark* b) {
  for (int64_t frame : {0, 1})
    for (int64_t threads : {1, 2, 0}) b->Args({frame, threads});
}

}  // namespace

BENCHMARK(BM_ComposeCoversScan)->Apply(covers_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposePlacements)->Apply(placements_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
