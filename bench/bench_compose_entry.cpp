// A 640 x 480 scene composed into a 1920 x 1080 frame (integer x2 or sharp fit) and a 3840 x 2160 one
// (integer x4 or sharp fit): a full compose, an unchanged incremental one and an asynchronous one
// with its collection, with 1, 2 and all pool threads. Each iteration also copies the frame
// (memcpy) and scales the plain picture into it; the counters x_memcpy and x_scaler are the
// compose's time over theirs, measured in the same iteration. A full or asynchronous case then
// stops with an error when its thread count composes other bytes than one thread, an unchanged
// one when its last frame is not the full compose's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_compose_scene.h"
#include "bench_compose_view.h"
#include "host/host_pool.h"
#include "modern/compose/compose_async.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_state.h"
#include "present/pres_scaler.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"

namespace {

// Arguments: frame (0: 1920 x 1080, 1: 3840 x 2160), sharp fit, threads (0: all), mode (0 full,
// 1 unchanged incremental, 2 asynchronous with its collection).
void BM_ComposeEntry(benchmark::State& state) {
  const int32_t fw = state.range(0) == 0 ? 1920 : 3840, fh = state.range(0) == 0 ? 1080 : 2160;
  const ViewMapping view = bench_compose_view(fw, fh, static_cast<int32_t>(state.range(1)));
  const int32_t threads = static_cast<int32_t>(state.range(2));
  const int64_t mode = state.range(3);
  compose_fresh();
  PackFake pack;
  bench_scene_switch_on(pack);
  {
    ComposeScene scene(kBenchSceneW, kBenchSceneH);
    ComposeSceneTarget target = bench_scene_target(scene, view, fw, fh);
    std::vector<uint32_t> plain = target.frame, copy(target.frame.size());
    parallel_set_cap(threads);
    PresScaler scaler{};
    pres_scaler_prepare(&scaler, &view);
    const Rect whole{0, 0, fw, fh};
    const Rect source{0, 0, kBenchSceneW, kBenchSceneH};
    auto compose_once = [&] {
      if (mode == 2) {
        Rect out{};
        compose_frame_async(&target.surface, target.frame.data(), fw, fh, &view, &source, &out);
        compose_async_take(&out);
      } else {
        Rect r = whole;
        compose_frame_entry(&target.surface, target.frame.data(), fw, fh, &view, &r);
      }
    };
    compose_once();
    double compose_s = 0, copy_s = 0, scale_s = 0;
    for (auto _ : state) {
      if (mode != 1) compose_request_full("bench");
      // The controller composes an unchanged frame over the plain picture it scaled into the frame
      // first (untimed here); the last compose's bytes would be the base its added picture lies on.
      if (mode == 1) target.frame = plain;
      auto t0 = std::chrono::steady_clock::now();
      std::memcpy(copy.data(), target.frame.data(), copy.size() * 4);
      benchmark::ClobberMemory();
      copy_s += bench_scene_since(t0);
      t0 = std::chrono::steady_clock::now();
      pres_scale_row(&scaler, target.surface.pixels, plain.data(), view.out_x, view.out_x + view.out_w, view.out_y,
                     view.out_y + view.out_h, nullptr);
      benchmark::ClobberMemory();
      scale_s += bench_scene_since(t0);
      t0 = std::chrono::steady_clock::now();
      compose_once();
      benchmark::ClobberMemory();
      const double s = bench_scene_since(t0);
      compose_s += s;
      state.SetIterationTime(s);
    }
    state.counters["x_memcpy"] = copy_s > 0 ? compose_s / copy_s : 0;
    state.counters["x_scaler"] = scale_s > 0 ? compose_s / scale_s : 0;
    // The work checked, untimed: a full compose over the plain picture on the case's threads gives
    // the bytes one thread gives.
    const auto full_from_plain = [&](int32_t cap) {
      parallel_set_cap(cap);
      std::memcpy(target.frame.data(), plain.data(), plain.size() * 4);
      compose_request_full("bench");
      compose_once();
      return target.frame;
    };
    if (mode != 1) {
      const std::vector<uint32_t> one = full_from_plain(1);
      if (full_from_plain(threads) != one) state.SkipWithError("the composed frame differs from the one-thread frame");
    } else {
      const std::vector<uint32_t> last = target.frame;
      if (full_from_plain(1) != last) state.SkipWithError("the unchanged compose differs from a full compose");
    }
    pres_scaler_reset(&scaler);
    parallel_set_cap(0);
  }
  compose_fresh();
}

void entry_bench_args(benchmark::internal::Benchmark* b) {
  for (int64_t frame : {0, 1})
    for (int64_t fit : {0, 1})
      for (int64_t threads : {1, 2, 0})
        for (int64_t mode : {0, 1, 2}) b->Args({frame, fit, threads, mode});
}

}  // namespace

BENCHMARK(BM_ComposeEntry)->Apply(entry_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
