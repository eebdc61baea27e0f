// The frame scaler and the CRT scanlines over whole host frames, against memcpy of the same
// output frame: integer x2 (640 x 480 into 1920 x 1080), x4 (into 3840 x 2160), the sharp fit
// into 1920 x 1080 and 3840 x 2160, each on the vector and the plain path of the sums; the
// scanlines over a 1920 x 1080 frame. The goal is at most 1.5 times the memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "present/pres_crt.h"
#include "present/pres_scaler.h"

namespace {

std::vector<uint32_t> picture(int32_t w, int32_t h) {
  // Runs of equal pixels, as a game screen has, with some noise.
  std::mt19937 rng(9);
  std::vector<uint32_t> p(static_cast<size_t>(w) * h);
  uint32_t colour = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    if (rng() % 8 == 0) colour = rng() & 0x00FFFFFFu;
    p[i] = colour;
  }
  return p;
}

// Arguments: client width, height, mode (0 integer, 1 fit), vector sums (1) or plain (0).
void BM_Scale(benchmark::State& state) {
  const int32_t cw = static_cast<int32_t>(state.range(0)), ch = static_cast<int32_t>(state.range(1));
  const int32_t mode = static_cast<int32_t>(state.range(2));
  pres_scaler_select_accelerated(state.range(3) != 0);
  const auto src = picture(640, 480);
  std::vector<uint32_t> dst(static_cast<size_t>(cw) * ch);
  ViewMapping v{};
  pres_view_setup(&v, cw, ch, 640, 480, mode, 1, 0);
  PresScaler s{};
  pres_scaler_prepare(&s, &v);
  Rect out{};
  for (auto _ : state) {
    pres_scale_frame(&s, src.data(), dst.data(), nullptr, &out);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cw * ch * 4);
  pres_scaler_reset(&s);
  pres_scaler_select_accelerated(true);
}
BENCHMARK(BM_Scale)
    ->ArgNames({"w", "h", "fit", "vector"})
    ->Args({1920, 1080, 0, 1})
    ->Args({3840, 2160, 0, 1})
    ->Args({1920, 1080, 1, 1})
    ->Args({1920, 1080, 1, 0})
    ->Args({3840, 2160, 1, 1})
    ->Args({3840, 2160, 1, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_Crt(benchmark::State& state) {
  constexpr int32_t cw = 1920, ch = 1080;
  ViewMapping v{};
  pres_view_setup(&v, cw, ch, 640, 480, 1, 1, 0);
  CrtScanlines c{};
  pres_crt_setup(&c, &v, 640, 960, 0);
  std::vector<uint32_t> src(static_cast<size_t>(cw) * ch), dst(src.size());
  PresScaler s{};
  pres_scaler_prepare(&s, &v);
  Rect out{};
  const auto game = picture(640, 480);
  pres_scale_frame(&s, game.data(), src.data(), nullptr, &out);
  const Rect all{0, 0, cw, ch};
  for (auto _ : state) {
    pres_crt_apply(&c, src.data(), dst.data(), &all);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cw * ch * 4);
  pres_crt_free(&c);
  pres_scaler_reset(&s);
}
BENCHMARK(BM_Crt)->Unit(benchmark::kMicrosecond);

void BM_MemcpyFrame(benchmark::State& state) {
  const size_t pixels = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
  std::vector<uint32_t> from(pixels, 0x00123456u), to(pixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), pixels * 4);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * 4));
}
BENCHMARK(BM_MemcpyFrame)->Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

}  // namespace
