// Cost of dithering a 640 x 480 picture of 256 colours to the 16 colours (the kd-tree, its cell
// cache and the error spread through the 16-bit frames) against decoding a PNG of the same picture
// with formats/png_read: the counter x_png is the dithering's time over the decode's. The pixels are
// checked against a run that makes every nearest-colour search's call. The same picture dithered over
// and over finds the colour matcher's cubes and the cache's tables kept from the one before; the
// first picture after start-up works them all out, and its case forgets them, untimed, before each.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "formats/png_read.h"
#include "formats/png_write.h"
#include "game/game_globals.h"
#include "game/gr/gr_colour_match.h"
#include "game/gr/gr_dither.h"
#include "host/host_api.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace bench_gr_dither {

constexpr uint32_t kReturn = 0x10B80123;
constexpr uint16_t kWidth = 640, kHeight = 480;
constexpr uint8_t kVga16[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                   {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                   {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                   {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
// The error to the right and the three below, in sixteenths; the right-to-left twin mirrored.
constexpr int16_t kTaps[4][3] = {{7, 1, 0}, {3, -1, 1}, {5, 0, 1}, {1, 1, 1}};

// A picture's palette: a smooth ramp through the colour cube.
uint32_t colour(uint32_t i) { return (i * 5 % 256) << 16 | (255 - i) << 8 | (i * 3 % 256); }
// The picture: diagonal bands with a little texture, as entries 0-255.
uint8_t entry(uint32_t x, uint32_t y) { return static_cast<uint8_t>((x + y) / 5 + ((x * y) & 7)); }

// The game's data the dithering reads, every segment of the globals defined.
void build_game_data() {
  vm_reset();
  for (const gg::Row& r : gg::kRows)
    if (!vm_selector_valid(r.global.segment)) vm_define_selector(r.global.segment, kDescData, nullptr, 0, 0x10000);
  gr_install_callbacks();
  const uint32_t comparators[3] = {0x10C00A71, 0x10C00AD9, 0x10C00B45};
  for (uint32_t i = 0; i < 3; ++i) gg_write32(gg::g_kdAxisComparators, i, comparators[i]);
  gg_write16(gg::g_colorCellSplitThreshold, 0, 6);
  for (uint32_t i = 0; i < 16; ++i)
    for (uint32_t c = 0; c < 3; ++c) vm_write8(gg_addr(gg::g_vga16Palette, i) + c, kVga16[i][c]);
  gg_write16(gg::g_ditherKernelTapCounts, 0, 4);
  gg_write16(gg::g_ditherKernelRowCounts, 0, 2);
  gg_write16(gg::g_ditherKernelDivisors, 0, 16);
  for (uint32_t set = 0; set < 2; ++set)
    for (uint32_t t = 0; t < 4; ++t) {
      const FarPtr at = gg_addr(gg::g_ditherKernels, set * 7) + 6 * t;
      vm_write16(at, static_cast<uint16_t>(kTaps[t][0]));
      vm_write16(at + 2, static_cast<uint16_t>(set == 0 ? kTaps[t][1] : -kTaps[t][1]));
      vm_write16(at + 4, static_cast<uint16_t>(kTaps[t][2]));
    }
  gg_write16(gg::g_ditherKernelIndex, 0, 0);
  gg_write16(gg::g_ditherSerpentine, 0, 1);
  gg_write16(gg::g_ditherErrorDiffusionEnabled, 0, 1);
}

void dither_picture(benchmark::State& state, bool first_picture) {
  build_game_data();
  const FarPtr palette = GlobalLock(GlobalAlloc(0x42, 1024));
  for (uint32_t i = 0; i < 256; ++i) vm_write32(palette + 4 * i, (colour(i) >> 16 & 0xFF) | (colour(i) & 0xFF00) |
                                                                     (colour(i) & 0xFF) << 16);
  const uint32_t size = uint32_t{kWidth} * kHeight;
  const FarPtr pixels = GlobalLock(GlobalAlloc(0x42, size));
  double ns = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (first_picture) gr_dither_forget_kept_work();
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x)
        vm_write8(vm_huge_add(pixels, static_cast<int32_t>(y * kWidth + x)), 10 + entry(x, y));
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    rt_call_caller_pops(DitherPictureTo16Colors, kReturn, pixels, palette, kWidth, kHeight, uint16_t{128});
    ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  }
  ns /= static_cast<double>(state.iterations());
  // The work checked once the timing is done: the same picture dithered again with a probe on the
  // nearest-colour search, which then makes every call, gives the same pixels, each one of the 16.
  std::vector<uint8_t> timed(size);
  for (uint32_t i = 0; i < size; ++i) timed[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(pixels, i)));
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x)
      vm_write8(vm_huge_add(pixels, static_cast<int32_t>(y * kWidth + x)), 10 + entry(x, y));
  const uint32_t key = VM_FN(FindNearestPaletteColor)->address;
  const uint8_t on_entry = kVmHookOnEntry;
  static uint32_t calls = 0;
  calls = 0;
  vm_set_call_hooks(&key, &on_entry, 1, [](uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) {
    ++calls;
    return 0;
  });
  rt_call_caller_pops(DitherPictureTo16Colors, kReturn, pixels, palette, kWidth, kHeight, uint16_t{128});
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
  if (calls != size) state.SkipWithError("the probe did not see every pixel's search");
  for (uint32_t i = 0; i < size; ++i)
    if (timed[i] < 10 || timed[i] > 25 || timed[i] != vm_read8(vm_huge_add(pixels, i))) {
      state.SkipWithError("the picture was not dithered as every search's call dithers it");
      break;
    }

  // The same picture as a PNG, decoded as often.
  std::vector<uint32_t> rgb(size);
  for (uint32_t y = 0; y < kHeight; ++y)
    for (uint32_t x = 0; x < kWidth; ++x) rgb[y * kWidth + x] = 0xFF000000u | colour(entry(x, y));
  uint64_t png_size = 0;
  uint8_t* png = png_encode(rgb.data(), kWidth, kHeight, false, &png_size);
  const auto n = static_cast<uint64_t>(state.iterations());
  const auto png_start = std::chrono::steady_clock::now();
  for (uint64_t i = 0; i < n; ++i) {
    PngImage image{};
    if (png_read(png, png_size, &image, nullptr, 0, size) != 0) state.SkipWithError("the PNG did not decode");
    benchmark::DoNotOptimize(image.pixels);
    png_free(&image);
  }
  const double png_ns =
      std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - png_start).count() /
      static_cast<double>(n);
  host_free(png);
  state.counters["x_png"] = ns / png_ns;
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * size);
}

void BM_DitherPictureTo16Colors(benchmark::State& state) { dither_picture(state, false); }
void BM_DitherFirstPictureTo16Colors(benchmark::State& state) { dither_picture(state, true); }

BENCHMARK(BM_DitherPictureTo16Colors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DitherFirstPictureTo16Colors)->Unit(benchmark::kMillisecond);

}  // namespace bench_gr_dither
