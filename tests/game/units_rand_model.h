// The runtime's generator and the game's RandomBelow on it, apart from the machine, so that a test
// foresees what a seed draws.
#pragma once
#include <cstdint>

struct UnitsRandModel {
  uint32_t seed;
  int16_t below(int16_t n) {
    seed = seed * 0x015A4E35u + 1u;
    const int32_t r = static_cast<int32_t>((seed >> 16) & 0x7FFFu);
    return static_cast<int16_t>((n * r) >> 15);
  }
};
