// Cost of the checked accessors against raw host loads and stores: vm_read8/16/32 and vm_write16
// through the constant data selector and through far pointers with a run-time selector, the
// stack accessors against the same loads and stores at a host stack pointer, and the span
// routines (vm_copy_far, vm_read_bytes, vm_write_bytes, vm_fill_far) against memmove, memcpy
// and memset of the same bytes. Each access loop walks the same 1024 pseudo-random offsets, so
// both sides do one index load per access.
#include <benchmark/benchmark.h>

#include <cstring>
#include <type_traits>
#include <vector>

#include "bench_beside_memcpy.h"
#include "machine/vm.h"
#include "machine/vm_regs.h"

namespace {

constexpr uint32_t kAccesses = 1024;

struct Fixture {
  std::vector<uint16_t> offsets;       // even offsets inside DGROUP
  std::vector<FarPtr> far_ptrs;        // the same offsets in a global block
  std::vector<uint8_t*> host_ptrs;     // and their host addresses
  uint8_t* dgroup = nullptr;

  Fixture() {
    vm_reset();
    vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
    dgroup = vm_descriptor(kVmDataSelector)->base;
    const uint16_t blk = vm_alloc_block(0x10000, 0, nullptr);
    uint32_t x = 12345;
    for (uint32_t i = 0; i < kAccesses; ++i) {
      x = x * 1103515245u + 12345u;
      const uint16_t off = static_cast<uint16_t>((x >> 8) & 0xFFFEu);
      offsets.push_back(off);
      far_ptrs.push_back(vm_far(blk, off));
      host_ptrs.push_back(vm_descriptor(blk)->base + off);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

inline uint16_t raw_load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void raw_store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// The earlier fast path, kept as a yardstick: selector test, null base test, then the limit.
VM_INLINE uint32_t prev_read16(FarPtr p) {
  const uint32_t sel = p >> 16;
  const uint32_t off = p & 0xFFFFu;
  const uint8_t* h = nullptr;
  if (VM_LIKELY((sel & 0x8007u) == 0)) {
    const DescriptorEntry& d = vm_descriptor_table[sel >> 3];
    if (VM_LIKELY(d.base != nullptr && off + 1 <= d.limit)) h = d.base + off;
  }
  if (h == nullptr) h = vm_host_slow(p, 2, 0);
  return raw_load16(h);
}

void BM_RawRead16Constant(benchmark::State& state) {
  Fixture& f = fixture();
  const uint16_t* offs = f.offsets.data();
  uint8_t* base = f.dgroup;
  benchmark::DoNotOptimize(base);
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sum += raw_load16(base + offs[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VmRead16Constant(benchmark::State& state) {
  const uint16_t* offs = fixture().offsets.data();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sum += vm_read16(vm_far(kVmDataSelector, offs[i]));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_PrevRead16Constant(benchmark::State& state) {
  const uint16_t* offs = fixture().offsets.data();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sum += prev_read16(vm_far(kVmDataSelector, offs[i]));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_PrevRead16Variable(benchmark::State& state) {
  const FarPtr* ptrs = fixture().far_ptrs.data();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sum += prev_read16(ptrs[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_RawRead16Variable(benchmark::State& state) {
  uint8_t* const* ptrs = fixture().host_ptrs.data();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sum += raw_load16(ptrs[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VmRead16Variable(benchmark::State& state) {
  const FarPtr* ptrs = fixture().far_ptrs.data();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sum += vm_read16(ptrs[i]);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_RawWrite16Constant(benchmark::State& state) {
  Fixture& f = fixture();
  const uint16_t* offs = f.offsets.data();
  uint8_t* base = f.dgroup;
  benchmark::DoNotOptimize(base);
  for (auto _ : state) {
    for (uint32_t i = 0; i < kAccesses; ++i) raw_store16(base + offs[i], static_cast<uint16_t>(i));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VmWrite16Constant(benchmark::State& state) {
  const uint16_t* offs = fixture().offsets.data();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kAccesses; ++i) vm_write16(vm_far(kVmDataSelector, offs[i]), i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_RawWrite16Variable(benchmark::State& state) {
  uint8_t* const* ptrs = fixture().host_ptrs.data();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kAccesses; ++i) raw_store16(ptrs[i], static_cast<uint16_t>(i));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

void BM_VmWrite16Variable(benchmark::State& state) {
  const FarPtr* ptrs = fixture().far_ptrs.data();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kAccesses; ++i) vm_write16(ptrs[i], i);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

template <int Bytes>
uint32_t raw_load(const uint8_t* p) {
  if constexpr (Bytes == 1) {
    return *p;
  } else {
    std::conditional_t<Bytes == 2, uint16_t, uint32_t> v;
    std::memcpy(&v, p, Bytes);
    return v;
  }
}

template <int Bytes>
uint32_t vm_load(FarPtr p) {
  if constexpr (Bytes == 1) return vm_read8(p);
  if constexpr (Bytes == 2) return vm_read16(p);
  if constexpr (Bytes == 4) return vm_read32(p);
}

// The summing loop over the fixture's accesses; load(i) gives access i's value.
template <class Load>
void sum_loop(benchmark::State& state, Load load) {
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < kAccesses; ++i) sum += load(i);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses);
}

// Offsets kept clear of the segment's end for the widest access.
template <int Bytes>
void BM_RawReadConstant(benchmark::State& state) {
  Fixture& f = fixture();
  const uint16_t* offs = f.offsets.data();
  uint8_t* base = f.dgroup;
  benchmark::DoNotOptimize(base);
  sum_loop(state, [&](uint32_t i) { return raw_load<Bytes>(base + (offs[i] & 0xFFF0u)); });
}

template <int Bytes>
void BM_VmReadConstant(benchmark::State& state) {
  const uint16_t* offs = fixture().offsets.data();
  sum_loop(state, [&](uint32_t i) { return vm_load<Bytes>(vm_far(kVmDataSelector, offs[i] & 0xFFF0u)); });
}

template <int Bytes>
void BM_RawReadVariable(benchmark::State& state) {
  uint8_t* const* ptrs = fixture().host_ptrs.data();
  sum_loop(state, [&](uint32_t i) { return raw_load<Bytes>(ptrs[i]); });
}

template <int Bytes>
void BM_VmReadVariable(benchmark::State& state) {
  const FarPtr* ptrs = fixture().far_ptrs.data();
  sum_loop(state, [&](uint32_t i) { return vm_load<Bytes>(ptrs[i]); });
}

// A called function's pattern: push three arguments, read them back from the frame, pop them;
// the clobber stands for the call, so that neither side keeps the pushed words in registers. Each
// side is a function of its own, aligned to a cache line: the same code then lies the same way
// across the fetch windows in every build, where a yardstick placed by its neighbours moved by 40 %.
[[gnu::noinline, gnu::aligned(64)]] uint32_t raw_stack_loop(uint8_t* base, uint16_t& stack_pointer) {
  uint16_t sp = stack_pointer;  // a local, which the stores through base cannot reach
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kAccesses; ++i) {
    for (uint32_t k = 0; k < 3; ++k) {
      sp = static_cast<uint16_t>(sp - 2);
      raw_store16(base + sp, static_cast<uint16_t>(i + k));
    }
    benchmark::ClobberMemory();
    sum += raw_load16(base + sp + 2) + raw_load16(base + sp + 4);
    for (uint32_t k = 0; k < 3; ++k) {
      sum += raw_load16(base + sp);
      sp = static_cast<uint16_t>(sp + 2);
    }
  }
  stack_pointer = sp;
  return sum;
}

[[gnu::noinline, gnu::aligned(64)]] uint32_t vm_stack_loop() {
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kAccesses; ++i) {
    for (uint32_t k = 0; k < 3; ++k) vm_push(i + k);
    benchmark::ClobberMemory();
    sum += vm_stack_read16(2) + vm_stack_read16(4);
    for (uint32_t k = 0; k < 3; ++k) sum += vm_pop();
  }
  return sum;
}

// The same through a stack run: SP, the mark and the segment in registers for the whole loop, as
// the raw loop keeps its SP in a local. Here the clobber keeps only the words in memory: a real call
// in its place may read SP, and the run would be settled before it and begun again after it.
[[gnu::noinline, gnu::aligned(64)]] uint32_t vm_stack_run_loop() {
  VmStackRun run;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kAccesses; ++i) {
    for (uint32_t k = 0; k < 3; ++k) run.push(i + k);
    benchmark::ClobberMemory();
    sum += run.read16(2) + run.read16(4);
    for (uint32_t k = 0; k < 3; ++k) sum += run.pop();
  }
  return sum;
}

// Both loops sum the same words: for each i, i + 1 and i read from the frame, then i + 2, i + 1, i popped.
constexpr uint32_t kStackSum = 5u * (kAccesses * (kAccesses - 1) / 2) + 4u * kAccesses;

void BM_RawStack(benchmark::State& state) {
  uint8_t* base = fixture().dgroup;
  benchmark::DoNotOptimize(base);
  uint16_t sp = kVmStackTop;
  for (auto _ : state) {
    const uint32_t sum = raw_stack_loop(base, sp);
    if (sum != kStackSum) state.SkipWithError("the raw loop summed other words");
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kAccesses * 8);
}

// A stack loop timed beside the raw one in each iteration: the counter x_raw is its time over the
// raw loop's.
void stack_loop_beside_raw(benchmark::State& state, uint32_t (*loop)()) {
  uint8_t* base = fixture().dgroup;
  uint16_t sp = kVmStackTop;
  vm_regs.sp = kVmStackTop;
  vm_regs.low_water = kVmStackTop;
  bool summed = true;
  bench_beside(
      state, "x_raw",
      [&] {
        const uint32_t sum = raw_stack_loop(base, sp);
        summed = summed && sum == kStackSum;
        benchmark::DoNotOptimize(sum);
      },
      [&] {
        const uint32_t sum = loop();
        summed = summed && sum == kStackSum;
        benchmark::DoNotOptimize(sum);
      });
  if (!summed || vm_regs.sp != kVmStackTop || vm_regs.low_water != kVmStackTop - 6)
    state.SkipWithError("a loop summed other words or left SP or the low-water mark elsewhere");
  state.SetItemsProcessed(state.iterations() * kAccesses * 8);
}

// The single accessors.
void BM_VmStack(benchmark::State& state) { stack_loop_beside_raw(state, vm_stack_loop); }

// The stack run.
void BM_VmStackRun(benchmark::State& state) { stack_loop_beside_raw(state, vm_stack_run_loop); }

// The span routines on n bytes inside one 64 KiB block and DGROUP; the yardsticks move the same
// host bytes. The copy's destination lies below its source, where forward order is memmove's.
constexpr uint32_t kSpanSource = 0x8000;

// Moves n bytes per iteration: move(DGROUP's host bytes, a host buffer of n bytes, n).
template <class Move>
void span_loop(benchmark::State& state, Move move) {
  const auto n = static_cast<uint32_t>(state.range(0));
  std::vector<uint8_t> buffer(n, 0x5A);
  uint8_t* base = fixture().dgroup;
  for (auto _ : state) {
    move(base, buffer.data(), n);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * n);
}

constexpr FarPtr kSpanFar = vm_far(kVmDataSelector, 0x100);

void BM_HostMemmove(benchmark::State& state) {
  span_loop(state, [](uint8_t* base, uint8_t*, uint32_t n) { std::memmove(base + 0x100, base + kSpanSource, n); });
}
void BM_VmCopyFar(benchmark::State& state) {
  span_loop(state, [](uint8_t*, uint8_t*, uint32_t n) {
    vm_copy_far(kSpanFar, vm_far(kVmDataSelector, kSpanSource), n);
  });
}
void BM_HostMemcpyOut(benchmark::State& state) {
  span_loop(state, [](uint8_t* base, uint8_t* buffer, uint32_t n) { std::memcpy(buffer, base + 0x100, n); });
}
void BM_VmReadBytes(benchmark::State& state) {
  span_loop(state, [](uint8_t*, uint8_t* buffer, uint32_t n) { vm_read_bytes(kSpanFar, buffer, n); });
}
void BM_HostMemcpyIn(benchmark::State& state) {
  span_loop(state, [](uint8_t* base, uint8_t* buffer, uint32_t n) { std::memcpy(base + 0x100, buffer, n); });
}
void BM_VmWriteBytes(benchmark::State& state) {
  span_loop(state, [](uint8_t*, uint8_t* buffer, uint32_t n) { vm_write_bytes(kSpanFar, buffer, n); });
}
void BM_HostMemset(benchmark::State& state) {
  span_loop(state, [](uint8_t* base, uint8_t*, uint32_t n) { std::memset(base + 0x100, 0x5A, n); });
}
void BM_VmFillFar(benchmark::State& state) {
  span_loop(state, [](uint8_t*, uint8_t*, uint32_t n) { vm_fill_far(kSpanFar, 0x5A, n); });
}

BENCHMARK(BM_RawRead16Constant);
BENCHMARK(BM_VmRead16Constant);
BENCHMARK(BM_PrevRead16Constant);
BENCHMARK(BM_RawRead16Variable);
BENCHMARK(BM_VmRead16Variable);
BENCHMARK(BM_PrevRead16Variable);
BENCHMARK(BM_RawWrite16Constant);
BENCHMARK(BM_VmWrite16Constant);
BENCHMARK(BM_RawWrite16Variable);
BENCHMARK(BM_VmWrite16Variable);
BENCHMARK(BM_RawReadConstant<1>);
BENCHMARK(BM_VmReadConstant<1>);
BENCHMARK(BM_RawReadConstant<4>);
BENCHMARK(BM_VmReadConstant<4>);
BENCHMARK(BM_RawReadVariable<1>);
BENCHMARK(BM_VmReadVariable<1>);
BENCHMARK(BM_RawReadVariable<4>);
BENCHMARK(BM_VmReadVariable<4>);
BENCHMARK(BM_RawStack);
BENCHMARK(BM_VmStack)->UseManualTime();
BENCHMARK(BM_VmStackRun)->UseManualTime();
// 16 bytes (a record), 512 (a file buffer) and 30000 (half a segment).
BENCHMARK(BM_HostMemmove)->Arg(16)->Arg(512)->Arg(30000);
BENCHMARK(BM_VmCopyFar)->Arg(16)->Arg(512)->Arg(30000);
BENCHMARK(BM_HostMemcpyOut)->Arg(16)->Arg(512)->Arg(30000);
BENCHMARK(BM_VmReadBytes)->Arg(16)->Arg(512)->Arg(30000);
BENCHMARK(BM_HostMemcpyIn)->Arg(16)->Arg(512)->Arg(30000);
BENCHMARK(BM_VmWriteBytes)->Arg(16)->Arg(512)->Arg(30000);
BENCHMARK(BM_HostMemset)->Arg(16)->Arg(512)->Arg(30000);
BENCHMARK(BM_VmFillFar)->Arg(16)->Arg(512)->Arg(30000);

}  // namespace
