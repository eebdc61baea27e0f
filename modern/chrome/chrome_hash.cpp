#include "modern/chrome/chrome_hash.h"

#include <cstring>

#include "modern/pack/pack_reader.h"

uint64_t chrome_fnv1a(uint64_t value, const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t i = 0; i < length; ++i) value = (value ^ p[i]) * kChromeFnvPrime;
  return value;
}

uint64_t chrome_fnv1a_wide(uint64_t value, const void* bytes, size_t length) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    uint64_t word = 0;
    for (int b = 7; b >= 0; --b) word = (word << 8) | p[i + static_cast<size_t>(b)];
    value = (value ^ word) * kChromeFnvPrime;
    value ^= value >> 29;
  }
  return chrome_fnv1a(value, p + i, length - i);
}

uint64_t chrome_fnv1a_i32(uint64_t value, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  const uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                        static_cast<uint8_t>(u >> 24)};
  return chrome_fnv1a(value, b, 4);
}

uint64_t chrome_pack_identity() { return pack_get() != nullptr ? pack_load_serial() : 0; }
