// Cost of decoding a 640 x 480 picture with PicDecompress (the frame, the code table in a global
// block, every pixel written through the machine's checked memory) against png_read of the same
// picture as a PNG from this system's writer: the counter x_png is the decode's time over
// png_read's for the same number of runs. The picture is coded with root codes only (rsc_writer's
// encoder), the decoder's costliest case: one table entry and one string per pixel. Every decoded
// pixel is checked once the timing is done.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "game/gr/gr_pictures.h"
#include "host/host_api.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "support/rsc_writer.h"
#include "w16/w16_imports.h"

namespace bench_pictures {

constexpr uint32_t kReturn = 0x10080123;
constexpr uint16_t kWidth = 640, kHeight = 480;
constexpr uint32_t kColours = 200;

uint8_t colour_at(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x / 7 + y / 5 + (x * y) % 3) % kColours); }
uint32_t rgb_of(uint32_t c) { return 0xFF000000u | (c * 1u) << 16 | (255 - c) << 8 | (c * 37u & 0xFF); }

void decode_picture(benchmark::State& state) {
  RscPicture picture{kWidth, kHeight, {}, {}};
  for (uint32_t c = 0; c < kColours; ++c) {
    const uint32_t v = rgb_of(c);
    picture.rgb.insert(picture.rgb.end(), {uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  }
  std::vector<uint32_t> argb;
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) {
      picture.pixels.push_back(colour_at(x, y));
      argb.push_back(rgb_of(colour_at(x, y)));
    }
  const std::vector<uint8_t> stored = rsc_picture_bytes(picture);
  const size_t lzw = 6 + 3 * kColours;

  vm_reset();
  vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000);
  const uint16_t in = GlobalAlloc(0x42, static_cast<uint32_t>(stored.size() - lzw));
  const FarPtr data = GlobalLock(in);
  for (size_t i = lzw; i < stored.size(); ++i) vm_write8(vm_huge_add(data, static_cast<uint32_t>(i - lzw)), stored[i]);
  const uint16_t out = GlobalAlloc(0x42, uint32_t{kWidth} * kHeight + 5);
  const FarPtr pixels = GlobalLock(out);

  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const uint32_t result = rt_call_caller_pops(PicDecompress, kReturn, data, uint16_t{0}, uint16_t{8}, kWidth, kWidth,
                                                kHeight, pixels);
    if ((result & 0xFF) != kLzwEnd) state.SkipWithError("the picture did not decode to its end");
  }
  const double game = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Every pixel the picture's colour number plus 10 (first index 0).
  for (uint32_t i = 0; i < uint32_t{kWidth} * kHeight; ++i)
    if (vm_read8(vm_huge_add(pixels, i)) != picture.pixels[i] + 10u) {
      state.SkipWithError("a pixel decoded to another value");
      break;
    }

  uint64_t size = 0;
  uint8_t* png = png_encode(argb.data(), kWidth, kHeight, false, &size);
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto t = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    PngImage image;
    png_read(png, size, &image, nullptr, 0, 1u << 24);
    benchmark::DoNotOptimize(image.pixels);
    png_free(&image);
  }
  const double host = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
  host_free(png);
  state.counters["x_png"] = host > 0 ? game / host : 0;
  state.counters["MPix/s"] = benchmark::Counter(double{kWidth} * kHeight * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(decode_picture)->Unit(benchmark::kMillisecond);

}  // namespace bench_pictures
