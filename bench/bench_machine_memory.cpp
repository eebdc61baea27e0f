// Cost of the checked accessors against raw host loads and stores: vm_read16 and vm_write16
// through the constant data selector and through far pointers with a run-time selector.
// Each loop walks the same 1024 pseudo-random offsets, so both sides do one index load per access.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "machine/vm.h"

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

}  // namespace
