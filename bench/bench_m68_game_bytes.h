// The running game's memory of a 68000-edition benchmark: bytes by far address, read as the core's
// table of game questions reads them (a word needs both of its bytes).
#pragma once
#include <cstdint>
#include <unordered_map>

#include "machine/vm_memory.h"

inline std::unordered_map<FarPtr, uint8_t>& bench_m68_bytes() {
  static std::unordered_map<FarPtr, uint8_t> bytes;
  return bytes;
}

inline uint16_t bench_m68_read16(FarPtr at, int32_t* ok) {
  const auto& bytes = bench_m68_bytes();
  auto lo = bytes.find(at), hi = bytes.find(at + 1);
  if (lo == bytes.end() || hi == bytes.end()) {
    if (ok != nullptr) *ok = 0;
    return 0;
  }
  return static_cast<uint16_t>(lo->second | hi->second << 8);
}

inline uint32_t bench_m68_read_block(FarPtr at, void* buffer, uint32_t count) {
  const auto& bytes = bench_m68_bytes();
  auto* out = static_cast<uint8_t*>(buffer);
  for (uint32_t i = 0; i < count; ++i) {
    auto it = bytes.find(at + i);
    if (it == bytes.end()) return i;
    out[i] = it->second;
  }
  return count;
}
