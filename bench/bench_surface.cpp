// The 8-to-32-bit palette blit of a whole frame against memcpy of the same 32-bit output,
// at the game's 640 x 480 and at the largest host frame, 2726 x 1600; and each path beside memcpy
// in one loop, with the floor of any form that loads a table entry a pixel.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench_beside_memcpy.h"
#include "present/pres_surface.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QOR_BENCH_X86 1
#include <immintrin.h>
#endif

namespace {

struct Blit8Input {
  std::vector<uint8_t> source, palette;
  Blit8Input(int32_t w, int32_t h) : source(static_cast<size_t>(w) * static_cast<size_t>(h)), palette(768) {
    std::mt19937 rng(3);
    for (auto& b : source) b = static_cast<uint8_t>(rng());
    for (auto& b : palette) b = static_cast<uint8_t>(rng());
  }
};

void BM_Blit8(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  const Blit8Input in(w, h);
  Surface s{};
  pres_surface_create(&s, w, h);
  for (auto _ : state) {
    pres_surface_blit8(&s, in.source.data(), w, in.palette.data(), Rect{0, 0, w, h});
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

// The AVX2 inserts, the path of processors without the byte permutes.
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

namespace {

#ifdef QOR_BENCH_X86
// The floor of the AVX2 form: the same 64-bit loads of the source, one table load a pixel inserted
// four to a register and the same stores, but each four pixels' entries from four neighbouring
// places at one index of the word, so that nothing is spent taking the indexes apart. No form
// that loads an entry a pixel and puts it in place can take less.
__attribute__((target("avx2"))) inline __m128i four_neighbours(const uint32_t* lut, uint64_t i) {
  const uint32_t* e = lut + (i & 0xFC);
  __m128i v = _mm_cvtsi32_si128(static_cast<int>(e[0]));
  v = _mm_insert_epi32(v, static_cast<int>(e[1]), 1);
  v = _mm_insert_epi32(v, static_cast<int>(e[2]), 2);
  return _mm_insert_epi32(v, static_cast<int>(e[3]), 3);
}

__attribute__((target("avx2"))) void blit8_floor(uint32_t* dst, const uint8_t* src, ptrdiff_t pixels, const uint32_t* lut) {
  for (ptrdiff_t x = 0; x + 16 <= pixels; x += 16) {
    uint64_t i = 0, j = 0;
    std::memcpy(&i, src + x, 8);
    std::memcpy(&j, src + x + 8, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), four_neighbours(lut, i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), four_neighbours(lut, i >> 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 8), four_neighbours(lut, j));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 12), four_neighbours(lut, j >> 32));
  }
}
#endif

// Each path of the blit beside memcpy of its output (see bench_beside_memcpy), and the floor
// (path -1), at the sizes of BM_Blit8. Arguments: width, height, path.
void BM_Blit8BesideMemcpy(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  const int32_t path = static_cast<int32_t>(state.range(2));
  const Blit8Input in(w, h);
  Surface s{};
  pres_surface_create(&s, w, h);
  std::vector<uint32_t> frame(static_cast<size_t>(w) * static_cast<size_t>(h), 0x00123456u);
  const size_t bytes = frame.size() * 4;
  if (path >= 0) {
    if (pres_blit8_select_path(path) != path) {
      state.SkipWithError("this processor lacks the path");
    } else {
      bench_beside_memcpy(state, s.pixels, frame.data(), bytes,
                          [&] { pres_surface_blit8(&s, in.source.data(), w, in.palette.data(), Rect{0, 0, w, h}); });
    }
    pres_blit8_select_accelerated(true);
  } else {
#ifdef QOR_BENCH_X86
    if (__builtin_cpu_supports("avx2")) {
      uint32_t lut[256];
      for (int i = 0; i < 256; ++i) {
        lut[i] = (uint32_t{in.palette[3 * i]} << 16) | (uint32_t{in.palette[3 * i + 1]} << 8) | in.palette[3 * i + 2];
      }
      bench_beside_memcpy(state, s.pixels, frame.data(), bytes, [&] { blit8_floor(s.pixels, in.source.data(), w * h, lut); });
    } else {
      state.SkipWithError("this processor lacks AVX2");
    }
#else
    state.SkipWithError("no floor on this processor");
#endif
  }
  pres_surface_free(&s);
}
BENCHMARK(BM_Blit8BesideMemcpy)
    ->ArgNames({"w", "h", "path"})
    ->ArgsProduct({{640}, {480}, {kBlitAvx512, kBlitAvx2, kBlitPlain, -1}})
    ->ArgsProduct({{2726}, {1600}, {kBlitAvx512, kBlitAvx2, kBlitPlain, -1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
