// Cost of the probes and the readers against their yardsticks: a call event dispatched to 7
// listeners, the call-site search, core_read16 against a raw host load over the same offsets,
// and core_read_block against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "machine/vm.h"
#include "present/core_read.h"
#include "present/probe.h"

namespace {

// Runs plain host reads and their core_read counterparts over the same bytes, so the times divide
// directly into an overhead factor. The four memory benchmarks share one Fixture, built by
// whichever runs first, which holds fixed offsets and a host pointer to the selector's base. The
// two probe benchmarks draw on the probe tables instead. A 16-bit read benchmark's time is for a
// pass of kAccesses reads, not for one read.
constexpr uint32_t kAccesses = 1024;

struct Fixture {
  std::vector<uint16_t> offsets;  // even offsets inside DGROUP, clear of the seed bytes
  uint8_t* dgroup = nullptr;
  Fixture() {
    vm_reset();
    vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
    dgroup = vm_descriptor(kVmDataSelector)->base;
    uint32_t x = 12345;
    while (offsets.size() < kAccesses) {
      x = x * 1103515245u + 12345u;
      // The mask caps the offset at 0xFFFE, so a two-byte read still ends inside the 0x10000-byte
      // segment.
      const uint16_t off = static_cast<uint16_t>((x >> 8) & 0xFFFEu);
      // Drops reads that touch 0x4EE0 to 0x4EE3: 0x4EE0 and 0x4EE2 go, while 0x4EDE ends just
      // below and stays.
      if (off + 2 > 0x4EE0 && off <= 0x4EE3) continue;
      offsets.push_back(off);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

uint64_t g_sink = 0;
// Adding to a global gives each listener a visible effect; one event adds 7 x 71 = 497.
void count_call(void*, const CallEvent& e) { g_sink += e.hook; }

void BM_CallEventToSevenListeners(benchmark::State& state) {
  probe_clear();
  for (int i = 0; i < 7; ++i) probe_add_listener(ProbeListener{nullptr, count_call, nullptr});
  CallEvent e{};
  e.hook = 71;
  e.phase = 1;
  // Taken from the same table entry as the hook number, so the two agree.
  e.callee = kProbeHooks[71].address;
  e.return_address = 0x12200102;
  for (auto _ : state) {
    probe_dispatch_call(e);
    benchmark::DoNotOptimize(e.site);
  }
  probe_clear();
}
BENCHMARK(BM_CallEventToSevenListeners);

void BM_FindCallSite(benchmark::State& state) {
  uint32_t i = 0;
  for (auto _ : state) {
    // Cycling through the table makes every search one for a listed pair, spread over all entries.
    const ProbeCallSite& s = kProbeCallSites[i++ % kProbeCallSiteCount];
    benchmark::DoNotOptimize(probe_find_callsite(s.callee, s.return_address));
  }
}
BENCHMARK(BM_FindCallSite);

void BM_RawRead16(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint16_t off : f.offsets) {
      uint16_t v;
      // A two-byte memcpy is a plain load without alignment or aliasing trouble.
      std::memcpy(&v, f.dgroup + off, 2);
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RawRead16);

void BM_CoreRead16(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    uint32_t sum = 0;
    for (uint16_t off : f.offsets) sum += core_read16(vm_far(kVmDataSelector, off));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CoreRead16);

void BM_Memcpy(benchmark::State& state) {
  Fixture& f = fixture();
  std::vector<uint8_t> out(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::memcpy(out.data(), f.dgroup + 0x8000, out.size());
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_Memcpy)->Arg(64)->Arg(4096);

void BM_CoreReadBlock(benchmark::State& state) {
  // Called only for its effect: the selector must be defined before the reads.
  fixture();
  std::vector<uint8_t> out(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(core_read_block(vm_far(kVmDataSelector, 0x8000), out.data(),
                                             static_cast<uint32_t>(out.size())));
  }
}
BENCHMARK(BM_CoreReadBlock)->Arg(64)->Arg(4096);

}  // namespace
