// The chrome's memo keys: 64-bit FNV-1a, bytewise, and a wide form for whole records taken eight
// bytes at a time (a multiply alone spreads a change only upwards, so each step folds the high
// bits back down). Integers go in as their four little-endian bytes.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr uint64_t kChromeFnvBasis = 0x14650FB0739D0383ull;
inline constexpr uint64_t kChromeFnvPrime = 0x100000001B3ull;

uint64_t chrome_fnv1a(uint64_t value, const void* bytes, size_t length);
uint64_t chrome_fnv1a_wide(uint64_t value, const void* bytes, size_t length);
uint64_t chrome_fnv1a_i32(uint64_t value, int32_t v);
// The identity of the loaded pack in the keys: its load serial, 0 with none.
uint64_t chrome_pack_identity();
