// The area and masked samplers, their memo, the reduced-variant choice and the roundings; and
// the memo shared by pool threads.
#include "modern/compose/compose_sample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"
#include "support/pool_starts.h"

namespace {

constexpr double kSampleNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSampleInf = std::numeric_limits<double>::infinity();

// A picture whose every pixel differs in every channel.
std::vector<uint32_t> sample_picture(int32_t w, int32_t h, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (uint32_t& p : px) p = rng();
  return px;
}

// The area average of nx x ny bilinear taps, channel by channel.
uint32_t sample_area_model(const std::vector<uint32_t>& px, int32_t w, int32_t h, double x, double y, double sx,
                           double sy, int32_t nx, int32_t ny) {
  double sum[4] = {0, 0, 0, 0};
  for (int32_t i = 0; i < ny; ++i)
    for (int32_t j = 0; j < nx; ++j) {
      const uint32_t c = compose_sample_bilinear_scalar(px.data(), w, h, x + ((j + 0.5) / nx - 0.5) * sx,
                                                        y + ((i + 0.5) / ny - 0.5) * sy);
      for (int32_t k = 0; k < 4; ++k) sum[k] += (c >> (24 - 8 * k)) & 255;
    }
  uint32_t out = 0;
  for (int32_t k = 0; k < 4; ++k) out |= static_cast<uint32_t>(sum[k] / (nx * ny) + 0.5) << (24 - 8 * k);
  return out;
}

class ComposeSample : public ::testing::Test {
 protected:
  void SetUp() override {
    compose_fresh();
    pack.install();
  }
  void TearDown() override { compose_fresh(); }
  PackFake pack;
  std::vector<uint32_t> px = sample_picture(16, 12, 7);
};

TEST(ComposeSampleTaps, FootprintsGiveTapsAndNonFiniteOnesOne) {
  const struct {
    double step;
    int32_t taps;
  } cases[] = {{1.0, 1}, {1.5, 1}, {1.51, 2}, {2.5, 3}, {3.5, 4}, {4.0, 4}, {9.0, 4},
               {-3.0, 1}, {kSampleNaN, 1}, {kSampleInf, 1}, {-kSampleInf, 1}};
  for (const auto& c : cases) EXPECT_EQ(compose_sample_taps(c.step), c.taps) << c.step;
}

TEST_F(ComposeSample, OneTapBypassesTheMemoAndTwoTapsFillIt) {
  const double x = 6.3, y = 4.8;
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, x, y, 1.5, 1.5), compose_sample_bilinear(px.data(), 16, 12, x, y));
  EXPECT_EQ(compose_sample_memo_slot(0), nullptr) << "no memo for single taps";
  const uint32_t two = compose_sample_area(px.data(), 16, 12, x, y, 1.51, 1.51);
  EXPECT_EQ(two, sample_area_model(px, 16, 12, x, y, 1.51, 1.51, 2, 2));
  const SampleMemoEntry* slot = compose_sample_memo_slot(compose_sample_memo_hash(px.data(), x, y, 1.51, 1.51));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->result, two);
  EXPECT_EQ(slot->stamp, 1u);
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, x, y, 3.0, 1.0), sample_area_model(px, 16, 12, x, y, 3.0, 1.0, 3, 1));
}

TEST_F(ComposeSample, PointsOutsideTakeTheEdgeColour) {
  EXPECT_EQ(compose_sample_bilinear(px.data(), 16, 12, -40.0, -3.0), px[0]);
  EXPECT_EQ(compose_sample_bilinear(px.data(), 16, 12, 100.0, 0.5), px[15]);
  EXPECT_EQ(compose_sample_bilinear(px.data(), 16, 12, 0.5, 1e9), px[11 * 16]);
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, -40.0, -40.0, 2.0, 2.0), px[0]);
}

TEST_F(ComposeSample, NonFiniteFootprintsAndPositionsStayInTheImage) {
  // One tap at the point for a footprint that is not a number or infinite.
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, 6.3, 4.8, kSampleNaN, kSampleInf),
            compose_sample_bilinear(px.data(), 16, 12, 6.3, 4.8));
  // Infinite across, two taps down: the across offset is 0, not infinity times 0.
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, 6.3, 4.8, kSampleInf, 2.0),
            sample_area_model(px, 16, 12, 6.3, 4.8, 0.0, 2.0, 1, 2));
  // Positions that are not finite take an edge pixel instead of converting to an integer.
  EXPECT_EQ(compose_sample_bilinear(px.data(), 16, 12, kSampleNaN, kSampleNaN), px[0]);
  EXPECT_EQ(compose_sample_bilinear(px.data(), 16, 12, kSampleInf, -kSampleInf), px[15]);
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, kSampleInf, 3.0, 2.0, 2.0),
            compose_sample_area(px.data(), 16, 12, 1e6, 3.0, 2.0, 2.0));
  const std::vector<uint8_t> plane(16 * 12, 255);
  const ComposeMask mask{plane.data(), 16, 12, 0, 0, 16, 12};
  EXPECT_EQ(compose_sample_masked(px.data(), 16, 12, &mask, kSampleNaN, kSampleInf, kSampleNaN, 3.0) >> 24, 0u);
}

TEST_F(ComposeSample, AMemoEntryAnswersOnlyItsImageAndGeneration) {
  const auto other = sample_picture(16, 12, 8);
  const double x = 3.25, y = 2.75, s = 2.0;
  compose_sample_area(px.data(), 16, 12, x, y, s, s);
  SampleMemoEntry* slot = compose_sample_memo_slot(compose_sample_memo_hash(px.data(), x, y, s, s));
  ASSERT_NE(slot, nullptr);
  slot->result = 0x12345678u;  // marks the stored answer
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, x, y, s, s), 0x12345678u) << "a hit";
  // The other image's slot holding this image's entry for the same point answers nothing.
  SampleMemoEntry* other_slot = compose_sample_memo_slot(compose_sample_memo_hash(other.data(), x, y, s, s));
  uint64_t key[5];
  compose_sample_memo_key(px.data(), x, y, s, s, key);
  compose_sample_memo_write(other_slot, key, 1, 0x12345678u);
  EXPECT_EQ(compose_sample_area(other.data(), 16, 12, x, y, s, s), sample_area_model(other, 16, 12, x, y, s, s, 2, 2));
  pack.image_generation = 5;
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, x, y, s, s), sample_area_model(px, 16, 12, x, y, s, s, 2, 2));
  EXPECT_EQ(slot->stamp, 6u);
}

TEST_F(ComposeSample, CachesOffComputeEveryTimeAndLeaveTheMemoAlone) {
  const double x = 5.5, y = 5.5, s = 3.0;
  compose_sample_area(px.data(), 16, 12, x, y, s, s);
  SampleMemoEntry* slot = compose_sample_memo_slot(compose_sample_memo_hash(px.data(), x, y, s, s));
  slot->result = 0x01020304u;
  compose_self().caches_off = 1;
  EXPECT_EQ(compose_sample_area(px.data(), 16, 12, x, y, s, s), sample_area_model(px, 16, 12, x, y, s, s, 3, 3));
  EXPECT_EQ(slot->result, 0x01020304u);
  SampleMemoEntry* fresh = compose_sample_memo_slot(compose_sample_memo_hash(px.data(), 9.5, 2.5, s, s));
  compose_sample_area(px.data(), 16, 12, 9.5, 2.5, s, s);
  EXPECT_EQ(fresh->stamp, 0u) << "nothing stored";
}

class ComposeMasked : public ComposeSample {
 protected:
  std::vector<uint8_t> plane = std::vector<uint8_t>(16 * 12, 0);
  ComposeMask mask{plane.data(), 16, 12, 0, 0, 0, 0};
  void mask_pixel(int32_t x, int32_t y, uint8_t m) {
    plane[static_cast<size_t>(y) * 16 + x] = m;
    if (mask.x1 == 0) mask.x0 = x, mask.y0 = y, mask.x1 = x + 1, mask.y1 = y + 1;
    mask.x0 = std::min(mask.x0, x), mask.y0 = std::min(mask.y0, y);
    mask.x1 = std::max(mask.x1, x + 1), mask.y1 = std::max(mask.y1, y + 1);
  }
};

TEST_F(ComposeMasked, ABoxMissOrZeroCornersGiveTheAreaResult) {
  mask_pixel(12, 9, 255);
  EXPECT_EQ(compose_sample_masked(px.data(), 16, 12, &mask, 3.6, 3.6, 1.0, 1.0),
            compose_sample_area(px.data(), 16, 12, 3.6, 3.6, 1.0, 1.0));
  mask_pixel(4, 6, 200);
  mask_pixel(6, 4, 200);  // the box now holds the footprint, its corners still read 0
  EXPECT_EQ(compose_sample_masked(px.data(), 16, 12, &mask, 3.6, 3.6, 1.0, 1.0),
            compose_sample_area(px.data(), 16, 12, 3.6, 3.6, 1.0, 1.0));
  EXPECT_EQ(compose_sample_masked(px.data(), 16, 12, &mask, 3.6, 3.6, 2.0, 2.0),
            compose_sample_area(px.data(), 16, 12, 3.6, 3.6, 2.0, 2.0));
}

TEST_F(ComposeMasked, AWhollyMaskedFootprintIsTransparentBlack) {
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) mask_pixel(x, y, 255);
  EXPECT_EQ(compose_sample_masked(px.data(), 16, 12, &mask, 8.2, 6.1, 2.5, 2.5), 0u);
}

TEST_F(ComposeMasked, APartlyMaskedPixelLosesOpacityAndKeepsTheOthersColour) {
  // An opaque picture, left half red, right half blue; the blue half masked. One tap straddling
  // the edge at its middle: half the weight is masked.
  const int32_t w = 4, h = 2;
  std::vector<uint32_t> two(8);
  for (int32_t i = 0; i < 8; ++i) two[static_cast<size_t>(i)] = (i % 4) < 2 ? 0xFFFF0000u : 0xFF0000FFu;
  std::vector<uint8_t> half(8, 0);
  half[2] = half[3] = half[6] = half[7] = 255;
  const ComposeMask m{half.data(), w, h, 2, 0, 4, 2};
  EXPECT_EQ(compose_sample_masked(two.data(), w, h, &m, 2.0, 1.0, 1.0, 1.0), 0x80FF0000u);
}

TEST_F(ComposeMasked, AMaskOfAnotherSizeIsReadAtScaledIndices) {
  // An 8 x 8 image with a 4 x 4 mask: mask (1, 1) covers image pixels 2..3 x 2..3.
  const auto img = sample_picture(8, 8, 9);
  std::vector<uint8_t> small(16, 0);
  small[1 * 4 + 1] = 255;
  const ComposeMask m{small.data(), 4, 4, 1, 1, 2, 2};
  EXPECT_EQ(compose_sample_masked(img.data(), 8, 8, &m, 3.0, 3.0, 1.0, 1.0) >> 24, 0u) << "all four corners masked";
  EXPECT_EQ(compose_sample_masked(img.data(), 8, 8, &m, 6.5, 6.5, 1.0, 1.0),
            compose_sample_area(img.data(), 8, 8, 6.5, 6.5, 1.0, 1.0));
}

TEST(ComposeScaleSteps, LevelsStepsAndRoundings) {
  EXPECT_EQ(compose_scale_levels(128), 5);
  EXPECT_EQ(compose_scale_levels(16), 2);
  EXPECT_EQ(compose_scale_levels(96), 4) << "96, 48, 24, 12, 6: then odd";
  EXPECT_EQ(compose_scale_levels(4096 * 4), 11);
  EXPECT_EQ(compose_scale_levels(0), 0);
  const struct {
    double footprint;
    int32_t step;
  } cases[] = {{1.9, 0}, {2.0, 1}, {3.9, 1}, {4.0, 2}, {1000.0, 5}, {kSampleNaN, 0}, {kSampleInf, 5}};
  for (const auto& c : cases) EXPECT_EQ(compose_scale_step(5, c.footprint), c.step) << c.footprint;
  EXPECT_EQ(compose_ceil(2.1), 3.0);
  EXPECT_EQ(compose_ceil(-2.1), -2.0);
  EXPECT_EQ(compose_ceil(2.0), 2.0);
  EXPECT_EQ(compose_floor(-2.1), -3.0);
  EXPECT_EQ(compose_floor(-2.0), -2.0);
  EXPECT_EQ(compose_floor(2.9), 2.0);
}

TEST(ComposeBilinear, TheFourLaneFormEqualsTheScalarFormOnSeededPoints) {
  const auto px = sample_picture(13, 9, 21);
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> coordinate(-3.0, 16.0);
  for (int32_t i = 0; i < 50000; ++i) {
    const double x = coordinate(rng), y = coordinate(rng);
    ASSERT_EQ(compose_sample_bilinear(px.data(), 13, 9, x, y), compose_sample_bilinear_scalar(px.data(), 13, 9, x, y))
        << x << ", " << y;
  }
}

// Worked points between pixel centres: a channel's weight is the point's distance from the other
// pixel's centre, each axis in turn, and the sum is rounded half up.
TEST(ComposeBilinear, ChannelsWeighTheirPixelsByThePointsDistanceFromTheirCentres) {
  // Black and white across, white and black below.
  const uint32_t px[4] = {0x00000000u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x00000000u};
  const struct {
    double x, y;
    uint32_t colour;
  } cases[] = {
      {0.5, 0.5, 0x00000000u},  {1.5, 0.5, 0xFFFFFFFFu},  {1.0, 0.5, 0x80808080u},  // 127.5 rounds up
      {0.75, 0.5, 0x40404040u}, {1.25, 0.5, 0xBFBFBFBFu},                          // 63.75, 191.25
      {0.5, 1.25, 0xBFBFBFBFu}, {1.0, 1.0, 0x80808080u},  {0.75, 0.75, 0x60606060u},  // 95.625
      {-4.0, 0.5, 0x00000000u}, {9.0, 0.5, 0xFFFFFFFFu},                           // the edges repeat
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compose_sample_bilinear(px, 2, 2, c.x, c.y), c.colour) << c.x << ", " << c.y;
    EXPECT_EQ(compose_sample_bilinear_scalar(px, 2, 2, c.x, c.y), c.colour) << c.x << ", " << c.y;
  }
}

// The weights a fit's phases give (a picture pixel's fraction at each phase, at picture units of
// 1, 2, 2.25 and 1.7 image pixels) with those of the ends, over corners of every channel at its
// extremes: the four-lane form rounds every one as the scalar form.
TEST(ComposeBilinear, ChannelExtremesAtEveryPhaseOfAFitGiveTheScalarForm) {
  std::vector<double> weights = {0.0, 1.0 / 65536, 0.5, 1 - 1.0 / 65536, std::nextafter(1.0, 0.0)};
  const struct {
    int32_t out, src;
  } fits[] = {{1440, 640}, {1080, 480}, {1000, 640}, {750, 480}};
  for (const auto& f : fits)
    for (double units : {1.0, 2.0, 2.25, 1.7})
      for (int32_t i = 0; i < f.out / std::gcd(f.out, f.src); ++i) {
        const uint32_t fraction = static_cast<uint32_t>((((int64_t{i} << 16) + 32768) * f.src / f.out) & 0xFFFF);
        const double u = (3 + fraction / 65536.0) * units - 0.5;
        weights.push_back(u - std::floor(u));
      }
  constexpr uint32_t kExtremes[] = {0, 255, 1, 254, 127, 128};
  // Corner quadruple q of one channel: its four values, one extreme each.
  const auto corner = [&](int32_t q, int32_t k) { return kExtremes[q / (k == 0 ? 1 : k == 1 ? 6 : k == 2 ? 36 : 216) % 6]; };
  int64_t checked = 0;
  for (size_t wx = 0; wx < weights.size(); ++wx)
    for (size_t wy = 0; wy < weights.size(); ++wy)
      for (int32_t q = static_cast<int32_t>((wx * 5 + wy) % 29); q < 1296; q += 29) {
        uint32_t px[4] = {0, 0, 0, 0};
        for (int32_t k = 0; k < 4; ++k)
          for (int32_t ch = 0; ch < 4; ++ch) px[k] |= corner((q + ch * 331) % 1296, k) << (8 * ch);
        const double x = 0.5 + weights[wx], y = 0.5 + weights[wy];
        ASSERT_EQ(compose_sample_bilinear(px, 2, 2, x, y), compose_sample_bilinear_scalar(px, 2, 2, x, y))
            << std::hex << px[0] << " " << px[1] << " " << px[2] << " " << px[3] << std::dec << " at " << weights[wx]
            << ", " << weights[wy];
        checked += 1;
      }
  EXPECT_GT(checked, 1000000);
}

// Bands on the pool share the memo: every thread gets the serial answers.
struct SampleParallelJob {
  const std::vector<uint32_t>* px;
  std::vector<uint32_t>* out;
};

TEST(ComposeSampleParallel, PoolThreadsShareTheMemoAtEveryPoolSize) {
  const auto px = sample_picture(32, 32, 4);
  constexpr int32_t kItems = 64, kPoints = 512;
  std::vector<uint32_t> expected(kPoints);
  for (int32_t p = 0; p < kPoints; ++p) {
    expected[static_cast<size_t>(p)] = sample_area_model(px, 32, 32, p % 32 + 0.3, p / 16 + 0.7, 2.5, 3.0, 3, 3);
  }
  for (const int32_t threads : kPoolSizesUnderTest) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    compose_fresh();
    PackFake pack;
    pack.install();
    parallel_set_cap(threads);
    std::vector<uint32_t> out(static_cast<size_t>(kItems) * kPoints);
    SampleParallelJob job{&px, &out};
    compose_self().on_pool = 1;
    parallel_for(
        kItems,
        [](void* context, int32_t item) {
          auto* j = static_cast<SampleParallelJob*>(context);
          for (int32_t p = 0; p < kPoints; ++p) {
            // Items start at different points so that threads meet on the same slots.
            const int32_t q = (p + item * 37) % kPoints;
            (*j->out)[static_cast<size_t>(item) * kPoints + q] =
                compose_sample_area(j->px->data(), 32, 32, q % 32 + 0.3, q / 16 + 0.7, 2.5, 3.0);
          }
        },
        &job);
    compose_self().on_pool = 0;
    for (int32_t i = 0; i < kItems; ++i)
      for (int32_t p = 0; p < kPoints; ++p)
        ASSERT_EQ(out[static_cast<size_t>(i) * kPoints + p], expected[static_cast<size_t>(p)]) << i << " " << p;
    parallel_set_cap(0);
    compose_fresh();
  }
}

}  // namespace
