// One frame of the Modern startup's intro and one of its Birth, each a step of the startup at a
// new tick (so the view is redrawn whole), timed beside memcpy of the 1280 x 800 canvas's bytes
// (x_memcpy). The phase record and the art's readiness are scripted.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_beside_memcpy.h"
#include "modern/screens/modern_startup.h"
#include "tests/support/modern_startup_script.h"

namespace {

// The scripted services on the own clock's terms: the advance's time as it is, a frame due at every step.
ModernStartupServices bench_startup_services() {
  ModernStartupServices r = modern_startup_scripted_services();
  r.active_kind = [] { return int32_t{0}; };
  r.now_us = [](uint64_t us) { return us; };
  r.host_focus = [] { return int32_t{1}; };
  r.frame_due = [] { return int32_t{1}; };
  r.own_clock_held = [] { return int32_t{0}; };
  return r;
}

// Steps the startup in the given phase, each iteration one sixtieth of a second later.
void bench_startup_frames(benchmark::State& state, int32_t phase) {
  modern_startup_services = bench_startup_services();
  modern_startup_reset();
  ModernStartupState& s = modern_startup_state();
  s.phase.phase = phase;
  s.phase.birth_start = 1;
  uint64_t us = 0;
  modern_startup_step(us);
  std::vector<uint32_t> to(static_cast<size_t>(kMstartWidth) * kMstartHeight),
      from(static_cast<size_t>(kMstartWidth) * kMstartHeight, 0x204060u);
  bench_beside_memcpy(state, to.data(), from.data(), to.size() * sizeof(uint32_t), [&] {
    us += 16667;
    // The intro stays within its ticks: the clock goes round inside them.
    if (phase == 1 && us > 60'000'000) us = 0, modern_startup_state().intro_start_ms = 0;
    modern_startup_step(us);
  });
  modern_startup_reset();
  modern_startup_services = modern_startup_default_services();
}

void BM_StartupIntroFrame(benchmark::State& state) { bench_startup_frames(state, 1); }
BENCHMARK(BM_StartupIntroFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartupBirthFrame(benchmark::State& state) { bench_startup_frames(state, 3); }
BENCHMARK(BM_StartupBirthFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
