// The game's idle pump: PumpOneMessage with nothing waiting (its frame, the pending command
// cleared, an empty PeekMessage into g_msg, no command to run) against that PeekMessage alone,
// called through its adapter as 16-bit code calls it. The map window exists, as it does while the
// game runs. The counter x_PeekMessage is the pump's time over the adapter's, both measured in the
// same run. With messages queued, each pump takes, translates and dispatches one posted message
// (a new one keeps the queue at its depth); its counter x_PostAndPeek is the pump's time over a
// post and a removing PeekMessage at the same depth.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench_w16_world.h"
#include "game/game_globals.h"
#include "game/shell/shell_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_regs.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_queue_api.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"

namespace bench_shell_pump {

constexpr FarPtr kReturn = 0x11E00123;  // a statement of a game loop that pumps
constexpr uint16_t kPmRemove = 1;

void start() {
  bench_w16_start({.colours = BenchColours::kWhiteLast, .data_segment = true, .reset_clock = true, .classes = true});
  for (const uint16_t selector : {gg::g_mapWindowPort.segment, gg::g_quitRequested.segment})
    vm_define_selector(selector, kDescData, nullptr, 0, 0x10000);
  w16_queue_reset();
  w16_register_class("Bench", 0, kW16ProcDefWindow, 0, kW16ClassGame);
  const uint16_t map = w16_create_window_ex(0, "Bench", 0, 0, kWsPopup | kWsCaption, 0, 0, 400, 300, 0, 0,
                                            kW16GameInstance, 0);
  if (W16Window* w = w16_window_record(map)) w->visible = 1;
  vm_write16(gg_addr(gg::g_mapWindowPort), map);
}

int16_t peek_once(FarPtr msg) {
  vm_push_far(msg);
  vm_push(0);
  vm_push(0);
  vm_push(0);
  vm_push(kPmRemove);
  return PeekMessage_adapter(kReturn, msg, 0, 0, 0, kPmRemove);
}

// Nanoseconds of one empty PeekMessage through its adapter, measured apart from the benchmark's
// own timing so that the pump's figure can carry its ratio.
double peek_ns(FarPtr msg) {
  constexpr int32_t kCalls = 200000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(peek_once(msg));
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(t1 - t0).count() / kCalls;
}

void BM_PumpOneMessageIdle(benchmark::State& state) {
  start();
  const double peek = peek_ns(gg_addr(gg::g_msg));
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(rt_call_caller_pops(PumpOneMessage, kReturn));
  const auto t1 = std::chrono::steady_clock::now();
  const double pump = std::chrono::duration<double, std::nano>(t1 - t0).count() /
                      static_cast<double>(state.iterations());
  if (w16_queue.count != 0 || gg_word(gg::g_pendingCommand) != 0) state.SkipWithError("the pump was not idle");
  state.counters["x_PeekMessage"] = pump / peek;
}
BENCHMARK(BM_PumpOneMessageIdle)->Unit(benchmark::kNanosecond);

constexpr uint16_t kWmFirstPrivate = 0x0400;  // a message the default window procedure answers with 0

void BM_PumpOneMessageQueued(benchmark::State& state) {
  start();
  const auto map = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
  const auto depth = static_cast<uint32_t>(state.range(0));
  for (uint32_t i = 0; i < depth; ++i) w16_post_message(map, kWmFirstPrivate, 0, 0);
  constexpr int32_t kCalls = 100000;
  const FarPtr msg = gg_addr(gg::g_msg);
  auto t0 = std::chrono::steady_clock::now();
  for (int32_t i = 0; i < kCalls; ++i) {
    w16_post_message(map, kWmFirstPrivate, 0, 0);
    benchmark::DoNotOptimize(peek_once(msg));
  }
  auto t1 = std::chrono::steady_clock::now();
  const double post_and_peek = std::chrono::duration<double, std::nano>(t1 - t0).count() / kCalls;
  t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    w16_post_message(map, kWmFirstPrivate, 0, 0);
    benchmark::DoNotOptimize(rt_call_caller_pops(PumpOneMessage, kReturn));
  }
  t1 = std::chrono::steady_clock::now();
  const double pump = std::chrono::duration<double, std::nano>(t1 - t0).count() /
                      static_cast<double>(state.iterations());
  if (w16_queue.count != depth || gg_word(gg::g_msgMessage) != kWmFirstPrivate)
    state.SkipWithError("the pump did not take the queued messages");
  state.counters["x_PostAndPeek"] = pump / post_and_peek;
}
BENCHMARK(BM_PumpOneMessageQueued)->Arg(1)->Arg(16)->Unit(benchmark::kNanosecond);

}  // namespace bench_shell_pump
