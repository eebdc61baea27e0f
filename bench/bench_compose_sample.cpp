// The area sampler over a whole output frame of one asset: 1920 x 1080 and 3840 x 2160, footprints
// of 1, 2 and 4 source pixels per output pixel, the memo cold (the pack's image generation moved
// before every frame) and warm, on 1, 2 and all of the pool's threads. The counter x_memcpy is a
// frame's time over a memcpy of the frame's bytes in the same iteration (bench_beside_memcpy.h).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_beside_memcpy.h"
#include "host/host_pool.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/pack_fake.h"

namespace {

constexpr int32_t kAssetSize = 256;

struct SampleFrame {
  const PackImage* image;
  uint32_t* out;
  int32_t width, height;
  double footprint;
  int32_t bands;
};

// One band of rows: every output pixel samples the asset, tiled, at its centre.
void sample_band(void* context, int32_t band) {
  const auto* f = static_cast<const SampleFrame*>(context);
  const int32_t y0 = f->height * band / f->bands, y1 = f->height * (band + 1) / f->bands;
  for (int32_t y = y0; y < y1; ++y) {
    const double sy = std::fmod((y + 0.5) * f->footprint, double(kAssetSize));
    uint32_t* row = f->out + static_cast<int64_t>(y) * f->width;
    for (int32_t x = 0; x < f->width; ++x) {
      const double sx = std::fmod((x + 0.5) * f->footprint, double(kAssetSize));
      row[x] = compose_sample_area(f->image->pixels, kAssetSize, kAssetSize, sx, sy, f->footprint, f->footprint);
    }
  }
}

// Arguments: frame width, footprint, warm (0 or 1), threads (0: all).
void BM_AreaSamplerFrame(benchmark::State& state) {
  const int32_t width = static_cast<int32_t>(state.range(0));
  const int32_t height = width * 9 / 16;
  const double footprint = static_cast<double>(state.range(1));
  const bool warm = state.range(2) != 0;
  const int32_t threads = static_cast<int32_t>(state.range(3));
  compose_fresh();
  PackFake pack;
  const int32_t image = pack.add_image(kAssetSize, kAssetSize, [](int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 7 + y) << 16 | static_cast<uint32_t>(x ^ y) << 8 |
           static_cast<uint32_t>(x + y * 3);
  });
  pack.install();
  PackImage asset{};
  pack.image(image, 0, &asset);
  parallel_set_cap(threads);
  const int32_t places = worker_count();
  std::vector<uint32_t> out(static_cast<size_t>(width) * height), copy_to(out.size()), copy_from(out.size(), 1);
  SampleFrame frame{&asset, out.data(), width, height, footprint, places * 8};
  const auto step = [&] {
    if (!warm) ++pack.image_generation;
    compose_self().on_pool = places > 1 ? 1 : 0;
    parallel_for(frame.bands, sample_band, &frame);
    compose_self().on_pool = 0;
  };
  if (warm) step();  // the memo holds the frame before timing
  bench_beside_memcpy(state, copy_to.data(), copy_from.data(), out.size() * sizeof(uint32_t), step);
  state.counters["threads"] = places;
  state.SetLabel(warm ? "warm" : "cold");
  parallel_set_cap(0);
  compose_fresh();
}

void sample_frame_args(benchmark::internal::Benchmark* b) {
  for (int64_t width : {1920, 3840})
    for (int64_t footprint : {1, 2, 4})
      for (int64_t warm : {0, 1})
        for (int64_t threads : {1, 2, 0}) b->Args({width, footprint, warm, threads});
}
BENCHMARK(BM_AreaSamplerFrame)->Apply(sample_frame_args)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
