// The startup kit's per-frame work at 60 frames a second: a Birth frame (the picture at a brightness and
// its motion material over it) and a fitted full-canvas picture, each timed beside memcpy of the
// 1280 x 800 canvas (x_memcpy).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench_beside_memcpy.h"
#include "modern/screens/modern_startup_kit.h"

namespace {

// A busy picture: every colour class in short stripes, so that most of each region moves.
std::vector<uint32_t> bench_kit_picture() {
  const uint32_t colours[] = {0x78286E, 0x8C5A3C, 0x304070, 0x305A28, 0xA0A0B0, 0x96645F};
  std::vector<uint32_t> px(kMstartWidth * kMstartHeight);
  for (int32_t y = 0; y < kMstartHeight; ++y)
    for (int32_t x = 0; x < kMstartWidth; ++x) px[y * kMstartWidth + x] = 0xFF000000u | colours[(x / 3 + y) % 6];
  return px;
}

void BM_StartupKitBirthFrame(benchmark::State& state) {
  std::vector<uint32_t> picture = bench_kit_picture(), canvas(picture.size());
  MotionMaterial material{};
  if (mstart_motion_build(picture.data(), 1, 0, &material) != 0) {
    state.SkipWithError("no motion material");
    return;
  }
  const StartupPicture p{kMstartWidth, kMstartHeight, picture.data()};
  uint32_t time_ms = 0;
  bench_beside_memcpy(state, canvas.data(), picture.data(), canvas.size() * 4, [&] {
    mstart_brightness(canvas.data(), p, 30);
    mstart_motion_draw(&material, time_ms += 17, 30, canvas.data());
  });
  state.counters["entries"] = material.count;
  mstart_motion_free(&material);
}
BENCHMARK(BM_StartupKitBirthFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartupKitFitPicture(benchmark::State& state) {
  std::vector<uint32_t> source(1600 * 1000), canvas(kMstartWidth * kMstartHeight);
  for (size_t i = 0; i < source.size(); ++i) source[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
  const StartupPicture p{1600, 1000, source.data()};
  bench_beside_memcpy(state, canvas.data(), source.data(), canvas.size() * 4, [&] {
    mstart_fit_picture(canvas.data(), p, Rect{0, 0, 1600, 1000}, Rect{0, 0, kMstartWidth, kMstartHeight});
  });
}
BENCHMARK(BM_StartupKitFitPicture)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
