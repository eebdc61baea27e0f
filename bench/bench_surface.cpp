// The 8-to-32-bit palette blit of a whole frame against memcpy of the same 32-bit output,
// at the game's 640 x 480 and at the largest host frame, 2726 x 1600.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "present/pres_surface.h"

namespace {

void BM_Blit8(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  std::vector<uint8_t> source(static_cast<size_t>(w) * static_cast<size_t>(h));
  std::vector<uint8_t> palette(768);
  std::mt19937 rng(3);
  for (auto& b : source) b = static_cast<uint8_t>(rng());
  for (auto& b : palette) b = static_cast<uint8_t>(rng());
  Surface s{};
  pres_surface_create(&s, w, h);
  for (auto _ : state) {
    pres_surface_blit8(&s, source.data(), w, palette.data(), Rect{0, 0, w, h});
    benchmark::DoNotOptimize(s.pixels);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * w * h);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
  pres_surface_free(&s);
}
BENCHMARK(BM_Blit8)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

// The plain table loop, which the byte permutes replace where the processor has them.
void BM_Blit8Plain(benchmark::State& state) {
  pres_blit8_select_accelerated(false);
  BM_Blit8(state);
  pres_blit8_select_accelerated(true);
}
BENCHMARK(BM_Blit8Plain)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

// The AVX2 gathers, the path of processors without the byte permutes.
void BM_Blit8Avx2(benchmark::State& state) {
  if (pres_blit8_select_path(kBlitAvx2) != kBlitAvx2) {
    state.SkipWithError("this processor lacks AVX2");
    pres_blit8_select_accelerated(true);
    return;
  }
  BM_Blit8(state);
  pres_blit8_select_accelerated(true);
}
BENCHMARK(BM_Blit8Avx2)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

void BM_Memcpy32(benchmark::State& state) {
  const size_t pixels = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(1));
  std::vector<uint32_t> from(pixels, 0x00123456u), to(pixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), pixels * 4);
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * pixels * 4));
}
BENCHMARK(BM_Memcpy32)->Args({640, 480})->Args({2726, 1600})->Unit(benchmark::kMicrosecond);

}  // namespace
