// A 640 x 480 map of recorded squares, half of them animated terrain, composed into a 1920 x 1080
// frame (x2) and a 3840 x 2160 one (x4) with 1, 2 and all pool threads: a full compose with the
// cell caches emptied first (cold), a full compose over filled caches (warm), and the sample
// cache's replay at the next frame. Each iteration also copies the frame (memcpy) and composes it
// whole over warm caches: x_memcpy and x_full are the measured step's time over theirs. Every full
// compose is checked against the frame one thread composes. The placed rows compose the same map
// with small pictures over some of its squares, warm.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bench_compose_view.h"
#include "host/host_pool.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_cells.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/compose_terrain_scene.h"
#include "tests/support/pack_fake.h"

namespace {

double terrain_bench_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Small opaque pictures with assets whose margins reach over the squares, one every 64 game pixels
// each way, as a game's units stand on its map.
void terrain_bench_place(PackFake& pack, ComposeScene& scene) {
  constexpr int32_t kSlot = 5, kPic = 11;
  pack.set_prov_picture(kSlot, kPic, 8, 8);
  const int32_t a = pack.add_asset(kPic, pack.add_solid(14, 14, 0xFF2040A0u), 0, 0, 8, 8);
  pack.asset(a).overflow = 3;
  pack.install();
  for (int32_t y = 20; y + 8 <= scene.height(); y += 64)
    for (int32_t x = 20; x + 8 <= scene.width(); x += 64) scene.picture(kSlot, Rect{x, y, x + 8, y + 8}, 50);
}

// Arguments: frame (0: 1920 x 1080, 1: 3840 x 2160), threads (0: all), mode (0 cold, 1 warm, 2 replay).
void terrain_bench_run(benchmark::State& state, bool placed) {
  const int32_t fw = state.range(0) == 0 ? 1920 : 3840, fh = state.range(0) == 0 ? 1080 : 2160;
  const ViewMapping view = bench_compose_view(fw, fh);
  const int32_t threads = static_cast<int32_t>(state.range(1));
  const int64_t mode = state.range(2);
  compose_fresh();
  PackFake pack;
  compose_arm_provenance();
  compose_set_enabled(1);
  {
    ComposeScene scene(640, 480);
    compose_terrain_scene(pack, scene);
    if (placed) terrain_bench_place(pack, scene);
    scene.frame();
    ComposeSceneTarget target(scene, view, fw, fh);
    std::vector<uint32_t> copy(target.frame.size()), full(target.frame.size());
    const Rect whole{0, 0, fw, fh};
    auto compose_into = [&](std::vector<uint32_t>& frame) {
      compose_request_full("bench");
      Rect r = whole;
      compose_frame_entry(&target.surface, frame.data(), fw, fh, &view, &r);
    };
    compose_self().anim_clock = 0;
    // The reference: the frame one thread composes over warm caches; every full compose must give it.
    // Each compose is given the plain picture first, as the controller does.
    const std::vector<uint32_t> plain = target.frame;
    parallel_set_cap(1);
    compose_into(target.frame);
    std::vector<uint32_t> reference = plain;
    compose_into(reference);
    parallel_set_cap(threads);
    int32_t wrong = 0;
    double step_s = 0, copy_s = 0, full_s = 0;
    for (auto _ : state) {
      auto t0 = std::chrono::steady_clock::now();
      std::memcpy(copy.data(), target.frame.data(), copy.size() * 4);
      benchmark::ClobberMemory();
      copy_s += terrain_bench_since(t0);
      full = plain;
      t0 = std::chrono::steady_clock::now();
      compose_into(full);
      benchmark::ClobberMemory();
      full_s += terrain_bench_since(t0);
      if (mode == 0) {
        compose_record_cache_free();
        compose_cell_cache_free();
      }
      double s = 0;
      if (mode == 2) {
        // The full compose above recorded the samples; the replay takes the animation's next frame.
        compose_self().anim_clock = static_cast<int64_t>(compose_self().redraw_due);
        Rect out{};
        t0 = std::chrono::steady_clock::now();
        compose_replay(target.frame.data(), fw, fh, compose_self().redraw_due * 1000, &out);
        benchmark::ClobberMemory();
        s = terrain_bench_since(t0);
        // The next iteration's full compose is checked against the frame of clock 0 again.
        compose_self().anim_clock = 0;
      } else {
        target.frame = plain;
        t0 = std::chrono::steady_clock::now();
        compose_into(target.frame);
        benchmark::ClobberMemory();
        s = terrain_bench_since(t0);
      }
      step_s += s;
      state.SetIterationTime(s);
      wrong += full != reference ? 1 : 0;
      if (mode != 2) wrong += target.frame != reference ? 1 : 0;
    }
    if (wrong != 0) state.SkipWithError("a full compose differs from the one-thread frame");
    state.counters["x_memcpy"] = copy_s > 0 ? step_s / copy_s : 0;
    state.counters["x_full"] = full_s > 0 ? step_s / full_s : 0;
    parallel_set_cap(0);
  }
  compose_fresh();
}

void BM_ComposeTerrain(benchmark::State& state) { terrain_bench_run(state, false); }
// The same map with pictures over some squares: the squares' pixels they may reach take the
// general path, the others are still composed a span at a time.
void BM_ComposeTerrainPlaced(benchmark::State& state) { terrain_bench_run(state, true); }

void terrain_bench_args(benchmark::internal::Benchmark* b) {
  for (int64_t frame : {0, 1})
    for (int64_t threads : {1, 2, 0})
      for (int64_t mode : {0, 1, 2}) b->Args({frame, threads, mode});
}

}  // namespace

BENCHMARK(BM_ComposeTerrain)->Apply(terrain_bench_args)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeTerrainPlaced)
    ->Args({0, 1, 1})
    ->Args({0, 0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
