// A 640 x 480 scene composed into a 1920 x 1080 frame (x2) again after nothing changed, as the
// controller composes it: over the plain picture it scaled into the frame first, synchronously or
// with the bands left on the pool and collected; and into the frame that still holds the last
// compose, for a scene whose every pixel is a stored colour. Each iteration also copies the frame
// (memcpy); x_memcpy is the compose's time over the copy's in the same iteration. Every compose is
// checked against the scene composed from scratch, in bytes and in its counts.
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
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"

namespace {

// Arguments: threads (0: all), mode (0 over the plain picture, 1 asynchronous over the plain
// picture with its collection, 2 into the last compose's bytes, the whole screen one stored picture).
void BM_ComposeUnchanged(benchmark::State& state) {
  constexpr int32_t fw = 1920, fh = 1080;
  const ViewMapping view = bench_compose_view(fw, fh, 0);
  const int32_t threads = static_cast<int32_t>(state.range(0));
  const int64_t mode = state.range(1);
  compose_fresh();
  PackFake pack;
  bench_scene_switch_on(pack);
  {
    ComposeScene scene(kBenchSceneW, kBenchSceneH);
    if (mode == 2) scene.picture(kBenchSceneSlot, Rect{0, 0, kBenchSceneW, kBenchSceneH}, 20);
    else bench_scene_draw(scene);
    scene.frame();
    ComposeSceneTarget target(scene, view, fw, fh);
    const std::vector<uint32_t> plain = target.frame;
    std::vector<uint32_t> copy(target.frame.size());
    parallel_set_cap(threads);
    const Rect whole{0, 0, fw, fh};
    const Rect source{0, 0, kBenchSceneW, kBenchSceneH};
    auto compose_once = [&] {
      if (mode == 1) {
        Rect out{};
        compose_frame_async(&target.surface, target.frame.data(), fw, fh, &view, &source, &out);
        compose_async_take(&out);
      } else {
        Rect r = whole;
        compose_frame_entry(&target.surface, target.frame.data(), fw, fh, &view, &r);
      }
    };
    // From scratch: what every later compose must leave, and what it counts.
    compose_request_full("bench");
    compose_once();
    const std::vector<uint32_t> reference = target.frame;
    const ComposeStats before = compose_self().stats_record;
    if (mode != 2) target.frame = plain;
    compose_once();
    const ComposeStats after = compose_self().stats_record;
    const uint64_t pixels = after.counters[kStatReused] - before.counters[kStatReused];
    double compose_s = 0, copy_s = 0;
    for (auto _ : state) {
      if (mode == 0) target.frame = plain;
      auto t0 = std::chrono::steady_clock::now();
      std::memcpy(copy.data(), target.frame.data(), copy.size() * 4);
      benchmark::ClobberMemory();
      copy_s += bench_scene_since(t0);
      const uint64_t reused = compose_self().stats_record.counters[kStatReused];
      t0 = std::chrono::steady_clock::now();
      compose_once();
      benchmark::ClobberMemory();
      const double s = bench_scene_since(t0);
      compose_s += s;
      state.SetIterationTime(s);
      if (target.frame != reference || compose_self().stats_record.counters[kStatReused] - reused != pixels) {
        state.SkipWithError("the unchanged compose differs from the compose from scratch");
        break;
      }
    }
    state.counters["x_memcpy"] = copy_s > 0 ? compose_s / copy_s : 0;
    parallel_set_cap(0);
  }
  compose_fresh();
}

void unchanged_bench_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"threads", "mode"});
  for (int64_t threads : {1, 0})
    for (int64_t mode : {0, 1, 2}) b->Args({threads, mode});
}

}  // namespace

BENCHMARK(BM_ComposeUnchanged)->Apply(unchanged_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
