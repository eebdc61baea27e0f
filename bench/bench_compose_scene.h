// The scene of the compositor's whole-frame benchmarks: a 640 x 480 game screen whose pictures come
// from one 640 x 480 pack picture (game slot kBenchSceneSlot) and whose material kBenchSceneMaterial
// (over palette entry kBenchSceneMaterial) is blended over the game's pixels; and the timing of a pass beside a memcpy of the composed frame and a
// full compose of the same frame, in turn within each iteration (the reason is
// bench_beside_memcpy.h's). The benchmark's time is the pass's alone (manual time); the counters
// x_memcpy and x_full are its time over theirs.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/host_rect.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_scroll.h"
#include "modern/compose/compose_state.h"
#include "present/pres_view.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
#include "tests/support/pack_fake.h"

inline constexpr int32_t kBenchSceneW = 640, kBenchSceneH = 480, kBenchSceneSlot = 3, kBenchScenePic = 7;
inline constexpr uint8_t kBenchSceneMaterial = 9;

// Fills the pack with the scene's picture and material and installs it.
inline void bench_scene_pack(PackFake& pack) {
  const int32_t image = pack.add_image(2 * kBenchSceneW, 2 * kBenchSceneH, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 7 + y) << 16 | uint32_t(x ^ y) << 8 | uint32_t(x + y * 3);
  });
  pack.add_asset(kBenchScenePic, image, 0, 0, kBenchSceneW, kBenchSceneH);
  pack.set_prov_picture(kBenchSceneSlot, kBenchScenePic, kBenchSceneW, kBenchSceneH);
  const int32_t mat = pack.add_asset(0, pack.add_solid(16, 16, 0x80FF8040));
  pack.asset(mat).blend = 2;
  pack.set_material(kBenchSceneMaterial, mat);
  pack.install();
}

// The whole frame composed from scratch, as the controller asks for it.
inline void bench_scene_full(ComposeSceneTarget& target, const ViewMapping& view) {
  compose_request_full("bench");
  Rect whole{0, 0, target.width, target.height};
  compose_frame_entry(&target.surface, target.frame.data(), target.width, target.height, &view, &whole);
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

// Composes what the palette pass, the projection and the long-range jobs name after the frame's
// intake, in the controller's order, each rectangle's output first given the plain picture of the
// new frame (as the controller scales it); how many rectangles, -1 when a pass could not decide.
// area gains the output pixels composed.
inline int32_t bench_scene_jobs(const ComposeSceneTarget& plain, std::vector<uint32_t>& frame, const ViewMapping& view,
                                std::vector<Rect>& jobs, int64_t* area) {
  const int32_t half = static_cast<int32_t>(jobs.size() / 2);
  Rect palette{};
  const int32_t stepped =
      compose_windowless_pass(&plain.surface, plain.width, plain.height, &view, 0, nullptr, &palette);
  if (stepped < 0) return -1;
  int32_t n = 0;
  if (stepped != 0 && palette.x1 > palette.x0 && palette.y1 > palette.y0) jobs[n++] = palette;
  const int32_t projected =
      compose_projection_jobs(&plain.surface, plain.width, plain.height, &view, 0, jobs.data() + n, half - n);
  if (projected < 0) return -1;
  n += projected;
  n += compose_long_jobs(&plain.surface, plain.width, plain.height, &view, nullptr, jobs.data() + n, half);
  // A rectangle inside one named before it is composed with that one.
  int32_t kept = 0;
  for (int32_t i = 0; i < n; ++i) {
    bool inside = false;
    for (int32_t j = 0; j < kept && !inside; ++j) inside = compose_rect_within(jobs[i], jobs[j], 0) != 0;
    if (!inside) jobs[kept++] = jobs[i];
  }
  n = kept;
  for (int32_t i = 0; i < n; ++i) {
    Rect out{};
    pres_view_map_rect_out(&view, &jobs[i], &out);
    host_rect_clip(&out, plain.width, plain.height);
    if (out.x1 <= out.x0 || out.y1 <= out.y0) continue;
    *area += int64_t{out.x1 - out.x0} * (out.y1 - out.y0);
    for (int32_t y = out.y0; y < out.y1; ++y)
      std::memcpy(&frame[size_t(y) * plain.width + out.x0], &plain.frame[size_t(y) * plain.width + out.x0],
                  size_t(out.x1 - out.x0) * 4);
    compose_frame_entry(&plain.surface, frame.data(), plain.width, plain.height, &view, &out);
  }
  return n;
}
