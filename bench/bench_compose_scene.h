// The scene of the compositor's whole-frame benchmarks: a 640 x 480 game screen whose pictures come
// from one 640 x 480 pack picture (game slot kBenchSceneSlot) and from a translucent pack picture
// added over the game's pixels (slot kBenchSceneBlendSlot); and the timing of a pass beside a
// memcpy of the composed frame and a full compose of the same frame, in turn within each iteration
// (the reason is bench_beside_memcpy.h's). The benchmark's time is the pass's alone (manual time);
// the counters x_memcpy and x_full are its time over theirs.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/host_rect.h"
#include "modern/compose/compose_state.h"
#include "present/pres_view.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/compose_scene_jobs.h"
#include "tests/support/pack_fake.h"

inline constexpr int32_t kBenchSceneW = 640, kBenchSceneH = 480, kBenchSceneSlot = 3, kBenchScenePic = 7;
// The added picture; the game's pixels under it are of the entries from kBenchSceneBlendEntry on.
inline constexpr int32_t kBenchSceneBlendSlot = 4, kBenchSceneBlendPic = 8;
inline constexpr uint8_t kBenchSceneBlendEntry = 9;

// Fills the pack with the scene's two pictures and installs it.
inline void bench_scene_pack(PackFake& pack) {
  const int32_t image = pack.add_image(2 * kBenchSceneW, 2 * kBenchSceneH, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 7 + y) << 16 | uint32_t(x ^ y) << 8 | uint32_t(x + y * 3);
  });
  pack.add_asset(kBenchScenePic, image, 0, 0, kBenchSceneW, kBenchSceneH);
  pack.set_prov_picture(kBenchSceneSlot, kBenchScenePic, kBenchSceneW, kBenchSceneH);
  const int32_t added = pack.add_asset(kBenchSceneBlendPic, pack.add_solid(16, 16, 0x80FF8040));
  pack.asset(added).blend = 2;
  pack.set_prov_picture(kBenchSceneBlendSlot, kBenchSceneBlendPic, kBenchSceneW, kBenchSceneH);
  pack.install();
}

// The screen of the compose benchmarks: the picture on the left, the added one on the right.
inline void bench_scene_draw(ComposeScene& scene) {
  scene.picture(kBenchSceneSlot, Rect{0, 0, 400, 480}, 20);
  scene.picture(kBenchSceneBlendSlot, Rect{400, 0, kBenchSceneW, kBenchSceneH}, kBenchSceneBlendEntry, 400, 0);
}

// The compositor switched on over the scene's pack, filled and installed here.
inline void bench_scene_switch_on(PackFake& pack) {
  bench_scene_pack(pack);
  compose_arm_provenance();
  compose_set_enabled(1);
}

// The scene's screen drawn and framed, and a frame of its own holding the screen scaled as the controller does.
inline ComposeSceneTarget bench_scene_target(ComposeScene& scene, const ViewMapping& view, int32_t frame_w,
                                             int32_t frame_h) {
  bench_scene_draw(scene);
  scene.frame();
  return ComposeSceneTarget(scene, view, frame_w, frame_h);
}

// The whole frame composed from scratch, as the controller asks for it.
inline void bench_scene_full(ComposeSceneTarget& target, const ViewMapping& view) {
  compose_request_full("bench");
  compose_scene_whole(target, view);
}

inline double bench_scene_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Each iteration: prepare() untimed, a memcpy of the frame, pass(), then full() (which leaves the
// compositor where the next iteration's pass starts).
template <class Prepare, class Pass, class Full>
void bench_beside_full(benchmark::State& state, std::vector<uint32_t>& frame, Prepare prepare, Pass pass, Full full) {
  std::vector<uint32_t> copy(frame.size());
  double pass_s = 0, copy_s = 0, full_s = 0;
  for (auto _ : state) {
    prepare();
    auto t0 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), frame.data(), copy.size() * 4);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    copy_s += bench_scene_since(t0);
    t0 = std::chrono::steady_clock::now();
    pass();
    benchmark::ClobberMemory();
    const double s = bench_scene_since(t0);
    pass_s += s;
    state.SetIterationTime(s);
    t0 = std::chrono::steady_clock::now();
    full();
    benchmark::ClobberMemory();
    full_s += bench_scene_since(t0);
  }
  state.counters["x_memcpy"] = copy_s > 0 ? pass_s / copy_s : 0;
  state.counters["x_full"] = full_s > 0 ? pass_s / full_s : 0;
}

// The two frames and their thread counts (0: all): 1920 x 1080 on 1, 2 and all, 3840 x 2160 on all.
inline void bench_scene_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"width", "threads"});
  for (int64_t threads : {1, 2, 0}) b->Args({1920, threads});
  b->Args({3840, 0});
}
