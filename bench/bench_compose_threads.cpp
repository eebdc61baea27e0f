// One 640 x 480 scene composed whole into a 1920 x 1080 frame on 1, 2, 3 and all pool threads: each
// case first composes the frame on one thread (untimed) and stops with an error as soon as a timed
// compose on its own thread count gives other bytes. Every compose starts, as the controller's does,
// from the game's picture scaled into the frame (the compositor blends over what the frame holds):
// that copy is the memcpy the counter x_memcpy divides by, in the same iteration. x_one_thread is the
// compose's time over the one-thread compose of the case's start.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_compose_scene.h"
#include "bench_compose_view.h"
#include "host/host_pool.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"

namespace {

constexpr int32_t kThreadsFrameW = 1920, kThreadsFrameH = 1080;

// Argument: the pool's thread count (0: all).
void BM_ComposeThreads(benchmark::State& state) {
  const int32_t threads = static_cast<int32_t>(state.range(0));
  const ViewMapping view = bench_compose_view(kThreadsFrameW, kThreadsFrameH, 0);
  compose_fresh();
  PackFake pack;
  bench_scene_switch_on(pack);
  {
    ComposeScene scene(kBenchSceneW, kBenchSceneH);
    ComposeSceneTarget target = bench_scene_target(scene, view, kThreadsFrameW, kThreadsFrameH);
    const Rect whole{0, 0, kThreadsFrameW, kThreadsFrameH};
    const std::vector<uint32_t> plain = target.frame;
    auto compose_whole = [&] {
      compose_request_full("bench");
      Rect r = whole;
      compose_frame_entry(&target.surface, target.frame.data(), kThreadsFrameW, kThreadsFrameH, &view, &r);
    };
    parallel_set_cap(1);
    compose_whole();  // the first compose fills the caches; the reference is the second
    std::memcpy(target.frame.data(), plain.data(), plain.size() * 4);
    auto t0 = std::chrono::steady_clock::now();
    compose_whole();
    const double one_thread_s = bench_scene_since(t0);
    const std::vector<uint32_t> reference = target.frame;
    parallel_set_cap(threads);
    double compose_s = 0, copy_s = 0;
    int64_t composes = 0;
    for (auto _ : state) {
      t0 = std::chrono::steady_clock::now();
      std::memcpy(target.frame.data(), plain.data(), plain.size() * 4);
      benchmark::ClobberMemory();
      copy_s += bench_scene_since(t0);
      t0 = std::chrono::steady_clock::now();
      compose_whole();
      benchmark::ClobberMemory();
      const double s = bench_scene_since(t0);
      compose_s += s;
      ++composes;
      state.SetIterationTime(s);
      if (std::memcmp(target.frame.data(), reference.data(), reference.size() * 4) != 0) {
        state.SkipWithError("the frame composed on this many threads differs from the one-thread frame");
        break;
      }
    }
    state.counters["x_memcpy"] = copy_s > 0 ? compose_s / copy_s : 0;
    state.counters["x_one_thread"] = one_thread_s > 0 && composes > 0 ? compose_s / composes / one_thread_s : 0;
    parallel_set_cap(0);
  }
  compose_fresh();
}

}  // namespace

BENCHMARK(BM_ComposeThreads)->Arg(1)->Arg(2)->Arg(3)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond);
