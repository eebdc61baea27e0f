// The diagnostics' cost: every writer of the speed log and the present trace while they are off
// against an empty call through a pointer, and a present-trace S line (the scan of all six maps
// with its four-lane maximum) at 640 x 480 and 2726 x 1600 against memcpy of the generations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "present/diag/input_latency.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"

namespace {

__attribute__((noinline)) void empty_call(int32_t) { benchmark::ClobberMemory(); }
void (*volatile g_empty)(int32_t) = empty_call;

void BM_EmptyCall(benchmark::State& state) {
  for (auto _ : state) g_empty(1);
}
BENCHMARK(BM_EmptyCall);

const Rect kRect{0, 0, 8, 8};
const ViewMapping kView{};
const uint8_t kPixels[64] = {};

// Each writer as the layers call it while the log and the trace are off.
void off_writer(benchmark::State& state, void (*write)()) {
  speed_log_close();
  present_trace_close();
  for (auto _ : state) write();
}
BENCHMARK_CAPTURE(off_writer, section, [] { speed_log_section(kSpeedTicks, 1); });
BENCHMARK_CAPTURE(off_writer, sample, [] { speed_log_sample(5000000, 1, 640, 480); });
BENCHMARK_CAPTURE(off_writer, poll_mark, [] { speed_log_poll_mark(1, 0); });
BENCHMARK_CAPTURE(off_writer, add_wait, [] { speed_log_add_wait(1); });
BENCHMARK_CAPTURE(off_writer, add_pixels, [] { speed_log_add_pixels(1); });
BENCHMARK_CAPTURE(off_writer, pool, [] { speed_log_pool(1, 20000, 1, 1, 1); });
BENCHMARK_CAPTURE(off_writer, wait, [] { speed_log_wait(0); });
BENCHMARK_CAPTURE(off_writer, event, [] { speed_log_event("memo"); });
BENCHMARK_CAPTURE(off_writer, clip, [] { speed_log_clip(1, 2, kRect, kRect); });
BENCHMARK_CAPTURE(off_writer, pop, [] { speed_log_pop(1, 2, kRect, kRect); });
BENCHMARK_CAPTURE(off_writer, mark, [] { speed_log_mark("idle"); });
BENCHMARK_CAPTURE(off_writer, screen, [] { speed_log_screen("game"); });
BENCHMARK_CAPTURE(off_writer, x_line, [] { speed_log_x_line(1, 2, 3, 4, 5, 6, 7, 8, 11); });
BENCHMARK_CAPTURE(off_writer, mark_zoom, [] { speed_log_mark_zoom(1); });
BENCHMARK_CAPTURE(off_writer, input_dropped, [] { speed_log_input_dropped(kInputKey, 1); });
BENCHMARK_CAPTURE(off_writer, input_begin, [] { speed_log_input_begin(kInputKey, 1, 1, 1, 0, 0); });
BENCHMARK_CAPTURE(off_writer, tick_begin, [] { speed_log_tick_begin(1); });
BENCHMARK_CAPTURE(off_writer, core_frame, [] { speed_log_core_frame(1); });
BENCHMARK_CAPTURE(off_writer, shown, [] { speed_log_shown(1); });
BENCHMARK_CAPTURE(off_writer, trace_event, [] { present_trace_event("comp", 1, 2, 3, 4); });
BENCHMARK_CAPTURE(off_writer, trace_frame, [] { present_trace_frame(1, kPixels, 8, 8, &kRect); });
BENCHMARK_CAPTURE(off_writer, trace_composed, [] { present_trace_composed(&kView, &kRect, 1, 1); });
BENCHMARK_CAPTURE(off_writer, trace_composed_client, [] { present_trace_composed_client(&kView, &kRect, 1); });
BENCHMARK_CAPTURE(off_writer, trace_shown, [] { present_trace_shown(&kView, &kRect); });
BENCHMARK_CAPTURE(off_writer, trace_show, [] { present_trace_show(&kView, &kRect, kTraceCore, 1, 1); });

// Two frames apart in a quarter of the pixels, composed and shown in halves, so that every
// branch of the scan is taken.
void BM_TraceShowLine(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  std::FILE* sink = std::tmpfile();
  if (sink == nullptr || present_trace_open(sink) != 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  std::vector<uint8_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::mt19937 rng(5);
  for (auto& b : frame) b = static_cast<uint8_t>(rng());
  const Rect whole{0, 0, w, h};
  present_trace_frame(1, frame.data(), w, h, &whole);
  ViewMapping view{};
  view.client_w = view.out_w = view.src_w = w;
  view.client_h = view.out_h = view.src_h = h;
  present_trace_composed(&view, nullptr, 1, 1);
  const Rect left{0, 0, w / 2, h};
  present_trace_shown(&view, &left);
  for (size_t i = 0; i < frame.size(); i += 4) frame[i] ^= 0xFF;
  present_trace_frame(2, frame.data(), w, h, &whole);
  for (auto _ : state) present_trace_show(&view, &whole, kTracePass, 1, 2);
  present_trace_close();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * w * h);
}
BENCHMARK(BM_TraceShowLine)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

void BM_MemcpyGenerations(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
  std::vector<uint32_t> a(n, 1), b(n);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), n * sizeof(uint32_t));
    benchmark::DoNotOptimize(b.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(n));
}
BENCHMARK(BM_MemcpyGenerations)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

}  // namespace
