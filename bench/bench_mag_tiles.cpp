// The full-resolution cache's 16 x 16 tile compare over a 1920 x 1080 magnified area, timed beside
// one memcmp of the same bytes in every iteration (they share the moment's cache and memory
// traffic); the counter `x_memcmp` is the tile compare's time over memcmp's. Nothing changed, so
// both read every byte of both frames.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "present/pres_mag_set.h"

namespace {

constexpr int32_t kBmtW = 1920, kBmtH = 1080;

void BM_MagTilesUnchanged(benchmark::State& state) {
  static PresMagCache cache;
  if (pres_mag_cache_size(&cache, kBmtW, kBmtH) == 0) {
    state.SkipWithError("no memory");
    return;
  }
  const size_t count = static_cast<size_t>(kBmtW) * kBmtH;
  std::vector<uint32_t> frame(count, 0x00336699);
  std::fill(cache.source, cache.source + count, 0x00336699u);
  const Rect all{0, 0, kBmtW, kBmtH};
  Rect runs[kPresMagRunsMax];
  double compare_s = 0, memcmp_s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    int diff = std::memcmp(cache.source, frame.data(), count * sizeof(uint32_t));
    benchmark::DoNotOptimize(diff);
    const auto t1 = std::chrono::steady_clock::now();
    int32_t n = pres_mag_cache_runs(&cache, frame.data(), &all, runs, kPresMagRunsMax);
    benchmark::DoNotOptimize(n);
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    memcmp_s += std::chrono::duration<double>(t1 - t0).count();
    compare_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["x_memcmp"] = memcmp_s > 0 ? compare_s / memcmp_s : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(count * sizeof(uint32_t)));
  pres_mag_cache_size(&cache, 0, 0);
}

}  // namespace

BENCHMARK(BM_MagTilesUnchanged)->UseManualTime();
