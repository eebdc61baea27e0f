// The inline short stores: a record cleared to zero bytes and copies of every length up to and
// past sixteen, against memset and memcpy.
#include "w16/gdi/w16_bytes.h"

#include <gtest/gtest.h>

#include <vector>

#include "w16/gdi/w16_draw_record.h"

namespace {

TEST(W16Bytes, ShortCopiesStoreWhatMemcpyStores) {
  std::vector<uint8_t> source(64);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 37 + 1);
  for (size_t n = 0; n <= 40; ++n)
    for (size_t at : {0u, 1u, 5u}) {
      std::vector<uint8_t> got(64, 0xEE), want(64, 0xEE);
      w16_copy_short(got.data() + at, source.data() + 3, n);
      if (n != 0) std::memcpy(want.data() + at, source.data() + 3, n);
      EXPECT_EQ(got, want) << n << " bytes at " << at;
    }
}

TEST(W16Bytes, ClearedRecordsHoldOnlyZeroBytes) {
  struct Odd {
    uint8_t bytes[23];
  };
  const auto cleared = [](auto* record) {
    std::memset(record, 0xA5, sizeof *record);
    w16_zero(record);
    const auto* b = reinterpret_cast<const uint8_t*>(record);
    return std::vector<uint8_t>(b, b + sizeof *record) == std::vector<uint8_t>(sizeof *record, 0);
  };
  DrawRecord r;
  Odd odd;
  uint8_t three[3];
  EXPECT_TRUE(cleared(&r));
  EXPECT_TRUE(cleared(&odd));
  EXPECT_TRUE(cleared(&three));
}

}  // namespace
