// The core frame: a full-damage 640 x 480 frame through the controller into a 1920 x 1080 host
// frame (integer x2: conversion, scaling, the copy into the host frame), against memcpy of the
// host frame; the same into a 3840 x 2160 host frame with the sharp fit, without and with the CRT
// scanlines, on each path of the conversion, scaler and scanlines, against memcpy of that frame;
// and the exact-change row compare with 1 % and 100 % of the rows changed, against memcmp of the
// frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "present/pres_controller.h"
#include "present/pres_crt.h"
#include "present/pres_frame.h"
#include "present/pres_layout.h"
#include "present/pres_scaler.h"
#include "present/pres_surface.h"

namespace {

constexpr int32_t kW = 640, kH = 480;
constexpr int32_t kHostW = 1920, kHostH = 1080;

std::vector<uint8_t> screen(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> p(static_cast<size_t>(kW) * kH);
  uint8_t index = 0;
  for (uint8_t& v : p) {
    if (rng() % 8 == 0) index = static_cast<uint8_t>(rng());
    v = index;
  }
  return p;
}

std::vector<uint8_t> palette() {
  std::vector<uint8_t> p(768);
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<uint8_t>(i * 37 + 11);
  return p;
}

// Full-damage frames of the controller into a w x h host frame, with the sharp fit when `fit`
// and the scanlines when `crt`; the settings are put back afterwards.
void core_frames(benchmark::State& state, int32_t w, int32_t h, bool fit, bool crt) {
  pres_controller_clear();
  pres_init();
  std::vector<uint32_t> host(static_cast<size_t>(w) * h);
  pres_set_host_frame(host.data(), w, h);
  int32_t mode = 0, filter = 0, aspect = 0;
  pres_get_scaling(&mode, &filter, &aspect);
  if (fit) pres_set_scaling(1, 1, 0);
  if (crt) pres_set_crt_scanlines(1);
  const std::vector<uint8_t> pixels = screen(5);
  const std::vector<uint8_t> pal = palette();
  const Rect whole{0, 0, kW, kH};
  pres_core_frame(pixels.data(), kW, kH, pal.data(), &whole);
  for (auto _ : state) {
    pres_core_frame(pixels.data(), kW, kH, pal.data(), &whole);
    benchmark::DoNotOptimize(host.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
  if (crt) pres_set_crt_scanlines(0);
  if (fit) pres_set_scaling(mode, filter, static_cast<uint32_t>(aspect));
  pres_set_host_frame(nullptr, 0, 0);
  pres_controller_clear();
}

void BM_CoreFrameIntoHostFrame(benchmark::State& state) { core_frames(state, kHostW, kHostH, false, false); }
BENCHMARK(BM_CoreFrameIntoHostFrame)->Unit(benchmark::kMicrosecond);

void BM_HostFrameMemcpy(benchmark::State& state) {
  const int32_t w = static_cast<int32_t>(state.range(0)), h = static_cast<int32_t>(state.range(1));
  std::vector<uint32_t> a(static_cast<size_t>(w) * h, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size() * 4);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * w * h * 4);
}
BENCHMARK(BM_HostFrameMemcpy)->Args({kHostW, kHostH})->Args({3840, 2160})->Unit(benchmark::kMicrosecond);

// Arguments: CRT scanlines (0 off, 1 on), path of the conversion, scaler and scanlines (2 the
// AVX-512 forms, 1 AVX2, 0 plain). The host frame is 3840 x 2160 and the picture fits sharply.
void BM_CoreFrame4K(benchmark::State& state) {
  const int32_t crt = static_cast<int32_t>(state.range(0)), path = static_cast<int32_t>(state.range(1));
  if (pres_scaler_select_path(path) != path || pres_crt_select_path(path) != path ||
      pres_blit8_select_path(path) != path) {
    state.SkipWithError("this processor lacks the path");
  } else {
    core_frames(state, 3840, 2160, true, crt != 0);
  }
  pres_scaler_select_accelerated(true);
  pres_crt_select_accelerated(true);
  pres_blit8_select_accelerated(true);
}
BENCHMARK(BM_CoreFrame4K)->ArgNames({"crt", "path"})->ArgsProduct({{0, 1}, {2, 1, 0}})->Unit(benchmark::kMicrosecond);

// Two frames that differ in one pixel of every n-th row; handed in turn, each call finds them.
void BM_ExactChange(benchmark::State& state) {
  const int32_t every = static_cast<int32_t>(state.range(0));
  pres_controller_clear();
  const std::vector<uint8_t> a = screen(7);
  std::vector<uint8_t> b = a;
  for (int32_t y = 0; y < kH; y += every) b[static_cast<size_t>(y) * kW + (y * 13) % kW] ^= 0x55;
  const Rect whole{0, 0, kW, kH};
  pres_exact_change(a.data(), kW, kH, &whole);
  bool second = true;
  for (auto _ : state) {
    pres_exact_change(second ? b.data() : a.data(), kW, kH, &whole);
    second = !second;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
  pres_controller_clear();
}
BENCHMARK(BM_ExactChange)->Arg(100)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcmp(benchmark::State& state) {
  const std::vector<uint8_t> a = screen(7);
  std::vector<uint8_t> b = a;
  b.back() ^= 1;
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kW * kH);
}
BENCHMARK(BM_FrameMemcmp)->Unit(benchmark::kMicrosecond);

}  // namespace
