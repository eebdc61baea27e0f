// Cost of the frame routines and of the import adapters on the path of every game call:
// an fr_enter/fr_leave pair with no hooks, with 235 installed hooks (the function unwatched and
// watched) against an empty native call, and an adapter call against a direct call.
#include <benchmark/benchmark.h>

#include <vector>

#include "machine/vm.h"
#include "machine/vm_frame.h"
#include "present/present_routines.h"
#include "w16/w16_adapters.h"

namespace {

constexpr FunctionRecord kRecord =
    vm_make_function_record(0x10400010, "BenchFunction", 4, 0, kVmFrameFarDs, 1, 1, 4, 0, {kVmSaveSi, kVmSaveDi});

void reset_machine() {
  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
}

int32_t quiet_hook(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) { return 0; }

// 235 keys spread over the game's code segments; the benchmarked function is the last when watched.
void install_hooks(bool watch_the_function) {
  std::vector<uint32_t> keys;
  std::vector<uint8_t> flags;
  for (uint32_t i = 0; keys.size() < 234; ++i) {
    keys.push_back(0x10080000u + (i % 40) * 0x80000u + i * 0x35u);
    flags.push_back(3);
  }
  keys.push_back(watch_the_function ? kRecord.address : 0x12400000u);
  flags.push_back(3);
  vm_set_call_hooks(keys.data(), flags.data(), 235, quiet_hook);
}

[[gnu::noinline]] uint16_t empty_native(const FunctionRecord* record, uint32_t ret) {
  benchmark::DoNotOptimize(record);
  benchmark::DoNotOptimize(ret);
  return 0;
}

void BM_EmptyNativeCall(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(empty_native(&kRecord, 0x10080123));
}

void frame_pairs(benchmark::State& state) {
  for (auto _ : state) fr_leave(&kRecord, fr_enter(&kRecord, 0x10080123));
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
}

void BM_FramePairNoHooks(benchmark::State& state) {
  reset_machine();
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  frame_pairs(state);
}

void BM_FramePair235HooksUnwatched(benchmark::State& state) {
  reset_machine();
  install_hooks(false);
  frame_pairs(state);
}

// Reports pass through the controller's reentry flag, as in the running program.
void BM_FramePair235HooksWatched(benchmark::State& state) {
  reset_machine();
  present_install_routines();
  install_hooks(true);
  frame_pairs(state);
  present_routines = PresentRoutines{};
}

// A w16 function with BitBlt's parameters (20 argument bytes).
[[gnu::noinline]] int16_t bench_w16(uint16_t dc, int16_t x, int16_t y, int16_t w, int16_t h, uint16_t src, int16_t sx,
                                    int16_t sy, uint32_t rop) {
  benchmark::DoNotOptimize(rop);
  return static_cast<int16_t>(dc + x + y + w + h + src + sx + sy);
}

void BM_DirectW16Call(benchmark::State& state) {
  reset_machine();
  for (auto _ : state) benchmark::DoNotOptimize(bench_w16(0x3000, 1, 2, 3, 4, 0x3002, 5, 6, 0x00CC0020));
}

void BM_AdapterCall(benchmark::State& state) {
  reset_machine();
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        W16Adapter<&bench_w16, W16ResultRegs::AX>::call(0x10080123, 0x3000, 1, 2, 3, 4, 0x3002, 5, 6, 0x00CC0020));
    vm_regs.sp = kVmStackTop;  // the caller's pushed arguments are not modelled here
  }
}

BENCHMARK(BM_EmptyNativeCall);
BENCHMARK(BM_FramePairNoHooks);
BENCHMARK(BM_FramePair235HooksUnwatched);
BENCHMARK(BM_FramePair235HooksWatched);
BENCHMARK(BM_DirectW16Call);
BENCHMARK(BM_AdapterCall);

}  // namespace
