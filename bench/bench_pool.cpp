// Thread-pool overhead: parallel_for over 1, 8 and 512 empty items, and the speed-up of a
// CPU-bound loop on the pool against the same items run serially.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/host_pool.h"

namespace {

void empty_item(void*, int32_t) {}

void BM_ParallelForEmpty(benchmark::State& state) {
  const int32_t count = static_cast<int32_t>(state.range(0));
  parallel_for(2, empty_item, nullptr);  // the workers exist before timing
  for (auto _ : state) parallel_for(count, empty_item, nullptr);
  state.counters["pool_size"] = worker_count();
}
BENCHMARK(BM_ParallelForEmpty)->Arg(1)->Arg(8)->Arg(512)->Unit(benchmark::kMicrosecond)->UseRealTime();

// About 20 microseconds of arithmetic per item.
void busy_item(void* context, int32_t index) {
  auto* out = static_cast<uint64_t*>(context);
  uint64_t x = static_cast<uint64_t>(index) + 1;
  for (int i = 0; i < 20000; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
  out[index] = x;
}

void BM_CpuBoundItems(benchmark::State& state) {
  const bool pooled = state.range(0) != 0;
  std::vector<uint64_t> out(512);
  for (auto _ : state) {
    if (pooled) {
      parallel_for(512, busy_item, out.data());
    } else {
      for (int32_t i = 0; i < 512; ++i) busy_item(out.data(), i);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(pooled ? "pool" : "serial");
}
BENCHMARK(BM_CpuBoundItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
