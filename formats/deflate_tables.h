// The constants of the DEFLATE format that both its decoder (inflate.cpp) and the PNG writer's
// compressor (png_write_deflate.cpp) build on: the base values and extra-bit counts of the 29
// length codes and 30 distance codes, and the bit reversal that turns a Huffman code, sent
// most significant bit first, into the order the bit stream carries it.
#pragma once
#include <cstdint>

inline constexpr uint16_t kDeflateLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t kDeflateLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
inline constexpr uint16_t kDeflateDistanceBase[30] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                                      33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                                      1025, 1537, 2049, 3073, 4097, 6145,  8193,  12289, 16385,
                                                      24577};
inline constexpr uint8_t kDeflateDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                      6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The low `length` bits of code in reverse order.
constexpr uint32_t deflate_reverse_bits(uint32_t code, int32_t length) {
  uint32_t r = 0;
  for (int32_t i = 0; i < length; ++i) r |= ((code >> i) & 1u) << (length - 1 - i);
  return r;
}
