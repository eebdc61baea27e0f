// The compose job runner's own cost: one advance over a pass of 512 band jobs with a compositor
// that draws nothing (its least bodies but "on"), against the core frame's 640 x 480 palette
// conversion, run in the same program so that the two are read as a ratio.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "modern/modern_routines.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"

namespace {

constexpr int32_t kBrW = 640, kBrH = 480;

// A pass of 512 bands, eight across and 64 down, none of them neighbours of one another.
void br_pass() {
  pres_pass = PresPass{};
  pres_pass.running = 1;
  pres_pass.count = kPresJobsMax;
  for (int32_t i = 0; i < kPresJobsMax; ++i) {
    const int32_t x = (i % 8) * 80, y = (i / 8) * 7;
    pres_pass.jobs[i] = Rect{x, y, x + 40, y + 4};
  }
}

void BM_RunnerAdvanceOver512Bands(benchmark::State& state) {
  const ModernRoutines saved = modern_routines;
  modern_routines.compose_is_on = [] { return 1; };
  pres_controller_clear();
  pres_init();
  std::vector<uint32_t> host(static_cast<size_t>(kBrW) * kBrH);
  pres_set_host_frame(host.data(), kBrW, kBrH);
  pres_ctl.registry[kKindWindows] = &pres_windows_ops;
  pres_ctl.own_clock = 1;
  pres_view_setup_int(&pres_ctl.view, kBrW, kBrH, kBrW, kBrH, 0, 1);
  pres_ctl.layout_ready = 1;
  int64_t advances = 0;
  for (auto _ : state) {
    state.PauseTiming();
    br_pass();
    state.ResumeTiming();
    while (pres_pass.count > 0) {
      ++advances;
      if (pres_compose_jobs(0) == 1) break;
    }
  }
  state.counters["advances"] = benchmark::Counter(static_cast<double>(advances), benchmark::Counter::kAvgIterations);
  pres_set_host_frame(nullptr, 0, 0);
  pres_controller_clear();
  modern_routines = saved;
}
BENCHMARK(BM_RunnerAdvanceOver512Bands)->Unit(benchmark::kMicrosecond);

void BM_PaletteBlit640x480(benchmark::State& state) {
  std::mt19937 rng(3);
  std::vector<uint8_t> pixels(static_cast<size_t>(kBrW) * kBrH);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(rng());
  std::vector<uint8_t> palette(768);
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 29 + 5);
  Surface s{};
  pres_surface_create(&s, kBrW, kBrH);
  for (auto _ : state) {
    pres_surface_blit8(&s, pixels.data(), kBrW, palette.data(), Rect{0, 0, kBrW, kBrH});
    benchmark::DoNotOptimize(s.pixels);
  }
  pres_surface_free(&s);
}
BENCHMARK(BM_PaletteBlit640x480)->Unit(benchmark::kMicrosecond);

}  // namespace
