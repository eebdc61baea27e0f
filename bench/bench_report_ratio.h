// The report benchmarks' measure: a report drawn once to warm up, then timed per iteration, with the
// x_copy counter its time over one copy of the whole report port, measured right after in the same run.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>

template <class Bench>
void bench_report_ratio(benchmark::State& state, Bench& bench) {
  bench.up();
  bench.draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(bench.draw());
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters["x_copy"] = ns / bench.report_copy_ns(state.iterations());
  bench.down();
}
