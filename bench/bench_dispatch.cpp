// The game's idle loop: PeekMessage on an empty queue through its adapter, with 1 and 30
// top-level windows, against GetTickCount through its adapter, which does the same screen flush
// and controller tick. Pacing is off (the input pump is never reset), so the figures are w16's
// own cost of a poll; each PeekMessage figure also reports its ratio to GetTickCount.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_w16_world.h"
#include "machine/vm_blocks.h"
#include "machine/vm_regs.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_gdi.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_clock.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"

namespace {

constexpr FarPtr kReturn = 0x10000020;  // a return address in the game's first code segment

void start(int32_t windows) {
  static bool started = false;
  if (!started) {
    started = true;
    bench_w16_start({.colours = BenchColours::kWhiteLast, .data_segment = true, .reset_clock = true});
  }
  w16_queue_reset();
  w16_register_standard_classes();
  w16_register_class("Bench", 0, kW16ProcDefWindow, 0, kW16ClassGame);
  for (int32_t i = 0; i < windows; ++i) {
    const uint16_t hwnd = w16_create_window_ex(0, "Bench", 0, 0, kWsPopup | kWsCaption, static_cast<int16_t>(i * 8),
                                               static_cast<int16_t>(i * 8), 200, 150, 0, 0, kW16GameInstance, 0);
    if (W16Window* w = w16_window_record(hwnd)) w->visible = 1;
  }
}

int16_t poll_once(FarPtr msg) {
  vm_push_far(msg);
  vm_push(0);
  vm_push(0);
  vm_push(0);
  vm_push(1);  // PM_REMOVE
  return PeekMessage_adapter(kReturn, msg, 0, 0, 0, 1);
}

// Nanoseconds of one GetTickCount through its adapter, measured apart from the benchmark's own
// timing so that each PeekMessage figure can carry its ratio.
double tick_count_ns() {
  constexpr int32_t kCalls = 200000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(GetTickCount_adapter(kReturn));
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kCalls;
}

void BM_PeekMessageEmpty(benchmark::State& state) {
  start(static_cast<int32_t>(state.range(0)));
  const FarPtr msg = vm_far(kVmDataSelector, 0x0100);
  const double tick_ns = tick_count_ns();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(poll_once(msg));
  const auto t1 = std::chrono::steady_clock::now();
  const double peek_ns = std::chrono::duration<double, std::nano>(t1 - t0).count() /
                         static_cast<double>(state.iterations());
  state.counters["x_GetTickCount"] = peek_ns / tick_ns;
}
BENCHMARK(BM_PeekMessageEmpty)->Arg(1)->Arg(30)->Unit(benchmark::kNanosecond);

void BM_GetTickCount(benchmark::State& state) {
  start(1);
  for (auto _ : state) benchmark::DoNotOptimize(GetTickCount_adapter(kReturn));
}
BENCHMARK(BM_GetTickCount)->Unit(benchmark::kNanosecond);

}  // namespace
