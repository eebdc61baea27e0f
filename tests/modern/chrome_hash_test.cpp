#include "modern/chrome/chrome_hash.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ChromeHash, BytewiseAndWideKeys) {
  EXPECT_EQ(chrome_fnv1a(kChromeFnvBasis, "a", 1), (kChromeFnvBasis ^ 'a') * kChromeFnvPrime);
  EXPECT_EQ(chrome_fnv1a_i32(kChromeFnvBasis, 0x01020304), chrome_fnv1a(kChromeFnvBasis, "\x04\x03\x02\x01", 4));
  // Eight bytes are one little-endian word: XOR, multiply, fold the high bits down; the tail goes bytewise.
  const uint8_t block[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  uint64_t v = (kChromeFnvBasis ^ 0x0807060504030201ull) * kChromeFnvPrime;
  v ^= v >> 29;
  v = (v ^ 9) * kChromeFnvPrime;
  v = (v ^ 10) * kChromeFnvPrime;
  EXPECT_EQ(chrome_fnv1a_wide(kChromeFnvBasis, block, sizeof block), v);
  EXPECT_EQ(chrome_fnv1a_wide(kChromeFnvBasis, block, 7), chrome_fnv1a(kChromeFnvBasis, block, 7));
}
