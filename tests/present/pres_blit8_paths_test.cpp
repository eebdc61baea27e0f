// The palette blit on each of its paths, the 512-bit byte permutes, the AVX2 inserts and the plain
// table loop:
// rectangles from 1 to 300 pixels wide at every alignment of their left edge, so that blocks of
// 64 pixels, the pixels after them and every palette entry (both halves of each channel table)
// are compared with the palette applied by hand.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "present/pres_surface.h"

namespace {

class Blit8Paths : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    if (pres_blit8_select_path(GetParam()) != GetParam()) {
      pres_blit8_select_accelerated(true);
      GTEST_SKIP() << "this processor lacks the instructions of this path";
    }
  }
  void TearDown() override { pres_blit8_select_accelerated(true); }
};

TEST_P(Blit8Paths, EveryWidthAndLeftEdgeMatchesThePaletteByHand) {
  constexpr int32_t kWidth = 320, kHeight = 4, kStride = 333;
  std::mt19937 rng(11);
  std::vector<uint8_t> source(static_cast<size_t>(kStride) * kHeight);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 3 == 0 ? i / 3 : rng());
  std::vector<uint8_t> palette(768);
  for (auto& b : palette) b = static_cast<uint8_t>(rng());
  Surface s{};
  pres_surface_create(&s, kWidth, kHeight);
  for (int32_t width = 1; width <= 300; ++width) {
    const int32_t x0 = width % 19;
    const Rect r{x0, 1, x0 + width, 3};
    for (int32_t i = 0; i < kWidth * kHeight; ++i) s.pixels[i] = 0xFF000000u | static_cast<uint32_t>(i);
    pres_surface_blit8(&s, source.data(), kStride, palette.data(), r);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        uint32_t want = 0xFF000000u | static_cast<uint32_t>(y * kWidth + x);
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
          const uint8_t* rgb = &palette[3 * source[static_cast<size_t>(y * kStride + x)]];
          want = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
        }
        ASSERT_EQ(s.pixels[y * kWidth + x], want) << "width " << width << " at " << x << "," << y;
      }
    }
  }
  pres_surface_free(&s);
}

INSTANTIATE_TEST_SUITE_P(Paths, Blit8Paths, ::testing::Values(kBlitAvx512, kBlitAvx2, kBlitPlain),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == kBlitAvx512 ? "BytePermutes" : info.param == kBlitAvx2 ? "Inserts" : "Plain";
                         });

}  // namespace
