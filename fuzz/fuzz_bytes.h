// The fuzzers' reader of their input: little-endian values of the asked width, zeros once the
// input runs out, so every input is a whole script.
#pragma once
#include <cstddef>
#include <cstdint>

struct FuzzBytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint32_t take(uint32_t bytes) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < bytes; ++i) v |= (at < size ? data[at++] : 0u) << (8 * i);
    return v;
  }
};
