// The area sampler over a whole output frame of one asset: 1920 x 1080 and 3840 x 2160, footprints
// of 1, 2 and 4 source pixels per output pixel, the memo cold (the pack's image generation moved
// before every frame) and warm, on 1, 2 and all of the pool's threads. The counter x_memcpy is a
// frame's time over a memcpy of the frame's bytes in the same iteration (bench_beside_memcpy.h).
// Also the band's sampler of a picture without a prepared record over the sharp fit's output.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_beside_memcpy.h"
#include "host/host_pool.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_prepared.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_state.h"
#include "tests/support/compose_fresh.h"
#include "tests/support/compose_scene.h"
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

// The band's own sampler of a picture without a prepared record, over the output of the sharp
// fit of a 640 x 480 screen (1440 x 1080, nine phases a side), one call a pixel as the band makes
// it, one thread: the picture's image is twice its size (one bilinear tap) or four times (two taps a
// side through the memo). Every frame is checked against the area sampler's answers.
void BM_PictureSamplerFrame(benchmark::State& state) {
  constexpr int32_t kW = 640, kH = 480, kOutW = 1440, kOutH = 1080;
  const int32_t factor = static_cast<int32_t>(state.range(0));
  compose_fresh();
  PackFake pack;
  const int32_t image = pack.add_image(factor * kW, factor * kH, [](int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 7 + y) << 16 | static_cast<uint32_t>(x ^ y) << 8 |
           static_cast<uint32_t>(x + y * 3);
  });
  pack.add_asset(7, image, 0, 0, kW, kH);
  pack.set_prov_picture(3, 7, kW, kH);
  pack.install();
  compose_arm_provenance();
  compose_set_enabled(1);
  std::vector<uint32_t> out(static_cast<size_t>(kOutW) * kOutH), expected(out.size()), copy_to(out.size()),
      copy_from(out.size(), 1);
  {
    ComposeScene scene(kW, kH);
    scene.picture(3, Rect{0, 0, kW, kH}, 20);
    scene.frame();
    const double scale_x = double(kW) / kOutW, scale_y = double(kH) / kOutH;
    std::vector<int32_t> column(kOutW);
    std::vector<uint32_t> fraction(kOutW);
    for (int32_t x = 0; x < kOutW; ++x) {
      const int64_t p = compose_axis_position(x, 0, kW, kOutW);
      column[x] = static_cast<int32_t>(p / 65536);
      fraction[x] = static_cast<uint32_t>(p & 0xFFFF);
    }
    PackImage im{};
    pack.image(image, 0, &im);
    for (int32_t y = 0; y < kOutH; ++y) {
      const int64_t p = compose_axis_position(y, 0, kH, kOutH);
      const double sy = (static_cast<int32_t>(p / 65536) + (p & 0xFFFF) / 65536.0) * factor;
      for (int32_t x = 0; x < kOutW; ++x)
        expected[size_t(y) * kOutW + x] = compose_sample_area(im.pixels, im.width, im.height,
                                                              (column[x] + fraction[x] / 65536.0) * factor, sy,
                                                              scale_x * factor, scale_y * factor);
    }
    ComposePixel at = compose_scene_pixel(0, 0);
    at.scale_x = scale_x;
    at.scale_y = scale_y;
    const auto step = [&] {
      ComposePreparedLast last;
      int32_t offset = 0, mode = 0;
      ComposePictureSampler* sampler = nullptr;
      compose_prepared_at_band(pack.state(), scene_picture_tag(3, 0, 0), &at, &last, &offset, &mode, &sampler);
      if (sampler == nullptr) return;
      for (int32_t y = 0; y < kOutH; ++y) {
        const int64_t p = compose_axis_position(y, 0, kH, kOutH);
        const int32_t sy = static_cast<int32_t>(p / 65536);
        const uint32_t fy = static_cast<uint32_t>(p & 0xFFFF);
        uint32_t* row = out.data() + size_t(y) * kOutW;
        for (int32_t x = 0; x < kOutW; ++x)
          compose_picture_sample(sampler, scene_picture_tag(3, column[x], sy), x, fraction[x], fy, &row[x]);
      }
    };
    step();
    if (out != expected) {
      state.SkipWithError("the sampler's frame differs from the area sampler's");
    } else {
      bench_beside_memcpy(state, copy_to.data(), copy_from.data(), out.size() * sizeof(uint32_t), step);
    }
  }
  compose_fresh();
}
BENCHMARK(BM_PictureSamplerFrame)->Arg(2)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
