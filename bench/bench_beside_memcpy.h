// A step timed beside memcpy of as many bytes into the memory it writes, in turn within each
// iteration: on a loaded machine a yardstick measured apart moves by a factor of two between
// processes, while the two here share every moment's cache and memory traffic. The benchmark's
// time is the step's alone (manual time); the counter `x_memcpy` is the step's time over memcpy's.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstring>

template <class Step>
void bench_beside_memcpy(benchmark::State& state, void* to, const void* from, size_t bytes, Step step) {
  double step_s = 0, copy_s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::memcpy(to, from, bytes);
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    step();
    benchmark::DoNotOptimize(to);
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    copy_s += std::chrono::duration<double>(t1 - t0).count();
    step_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters["x_memcpy"] = copy_s > 0 ? step_s / copy_s : 0;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
