// A step timed beside memcpy of as many bytes into the memory it writes, in turn within each
// iteration: on a loaded machine a yardstick measured apart moves by a factor of two between
// processes, while the two here share every moment's cache and memory traffic. The benchmark's
// time is the step's alone (manual time); the counter `x_memcpy` is the step's time over memcpy's.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstring>

// The same with another yardstick: the counter named `counter` is the step's time over the yardstick's.
template <class Yardstick, class Step>
void bench_beside(benchmark::State& state, const char* counter, Yardstick yardstick, Step step) {
  double step_s = 0, yard_s = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    yardstick();
    benchmark::ClobberMemory();
    const auto t1 = std::chrono::steady_clock::now();
    step();
    benchmark::ClobberMemory();
    const auto t2 = std::chrono::steady_clock::now();
    yard_s += std::chrono::duration<double>(t1 - t0).count();
    step_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count());
  }
  state.counters[counter] = yard_s > 0 ? step_s / yard_s : 0;
}

template <class Step>
void bench_beside_memcpy(benchmark::State& state, void* to, const void* from, size_t bytes, Step step) {
  bench_beside(
      state, "x_memcpy",
      [&] {
        std::memcpy(to, from, bytes);
        benchmark::DoNotOptimize(to);
      },
      [&] {
        step();
        benchmark::DoNotOptimize(to);
      });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
