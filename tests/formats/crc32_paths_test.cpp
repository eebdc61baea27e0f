// CRC-32 on both of its paths, the carry-less multiply and the tables: every length from 0 to
// 4096 at every alignment modulo 16 against the nibble-table reference, and chained calls cut at
// random places, some pieces on one path and the rest on the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "formats/inflate.h"
#include "inflate_reference.h"

#if defined(QOR_HAVE_ZLIB)
#include <zlib.h>
#endif

namespace {

std::vector<uint8_t> random_buffer(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

class Crc32Paths : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (crc32_select_accelerated(GetParam()) != GetParam()) {
      crc32_select_accelerated(true);
      GTEST_SKIP() << "this processor has no carry-less multiply";
    }
  }
  void TearDown() override { crc32_select_accelerated(true); }
};

TEST_P(Crc32Paths, EveryLengthUpTo4096MatchesTheReference) {
  const std::vector<uint8_t> data = random_buffer(4096 + 16, 7);
  EXPECT_EQ(crc32_update(0, "123456789", 9), 0xCBF43926u);
  for (uint32_t n = 0; n <= 4096; ++n) {
    const uint8_t* p = data.data() + n % 16;
    // A non-zero start value as well: the register enters the first folded block.
    for (const uint32_t start : {0u, 0x9E3779B9u}) {
      const uint32_t want = reference_crc32(start, p, n);
      ASSERT_EQ(crc32_update(start, p, n), want) << "length " << n << " start " << start;
#if defined(QOR_HAVE_ZLIB)
      ASSERT_EQ(static_cast<uint32_t>(crc32(start, p, static_cast<uInt>(n))), want) << n;
#endif
    }
  }
}

TEST_P(Crc32Paths, ChainedPiecesOnEitherPathGiveTheWholeChecksum) {
  const std::vector<uint8_t> data = random_buffer(70000, 8);
  const uint32_t whole = reference_crc32(0, data.data(), data.size());
  std::mt19937 rng(9);
  for (int round = 0; round < 300; ++round) {
    // Up to five cuts, repeated cuts giving empty pieces; each piece on a path drawn at random,
    // so a register left by one path is continued by the other.
    std::vector<size_t> cuts{0, data.size()};
    for (uint32_t k = rng() % 6; k > 0; --k) cuts.push_back(rng() % (round % 2 ? 200 : data.size()));
    std::sort(cuts.begin(), cuts.end());
    uint32_t crc = 0;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      crc32_select_accelerated(i == 0 ? GetParam() : (rng() & 1) != 0);
      crc = crc32_update(crc, data.data() + cuts[i], cuts[i + 1] - cuts[i]);
    }
    ASSERT_EQ(crc, whole) << "round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, Crc32Paths, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "CarrylessMultiply" : "Tables";
                         });

}  // namespace
