// The drawing benchmarks' measure: a drawing made once to warm up, then timed per iteration, with a
// counter its time over a reference measured right after in the same run: for the reports x_copy,
// one copy of the whole report port.
#pragma once
#include <benchmark/benchmark.h>

#include <chrono>

template <class Bench, class Reference>
void bench_draw_ratio(benchmark::State& state, Bench& bench, const char* counter, Reference reference_ns) {
  bench.up();
  bench.draw();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(bench.draw());
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                    static_cast<double>(state.iterations());
  state.counters[counter] = ns / reference_ns(state.iterations());
  bench.down();
}

template <class Bench>
void bench_report_ratio(benchmark::State& state, Bench& bench) {
  bench_draw_ratio(state, bench, "x_copy", [&](uint64_t n) { return bench.report_copy_ns(n); });
}
