// The game's memory as the DOS screen modules' fuzz targets serve it: 16 KiB of the input's bytes
// addressed by the linear address of a far pointer (wrapping), and a mask of reads that come back
// one byte short (bit (address >> 8) & 31); and their engine instance of a style.
#pragma once
#include <cstdint>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "fuzz_bytes.h"

// One record a style (0-2) for the whole run, kept reachable: its screens live as long as the
// process.
inline DosEngine* fuzz_style_engine(int32_t index) {
  static DosEngine* engines[3] = {};
  if (engines[index] == nullptr) {
    engines[index] = new DosEngine;
    dos_engine_init(engines[index], index);
    dos_frame_ready(engines[index]);
    dos_engine_reset_screens(engines[index]);
  }
  return engines[index];
}

struct FuzzGameMemory {
  uint8_t bytes[0x4000];
  uint32_t short_mask;
};

inline FuzzGameMemory& fuzz_game_memory() {
  static FuzzGameMemory memory;
  return memory;
}

// Fills the memory and the mask from the input.
inline void fuzz_game_memory_fill(FuzzBytes& in) {
  FuzzGameMemory& m = fuzz_game_memory();
  for (uint8_t& b : m.bytes) b = static_cast<uint8_t>(in.take(1));
  m.short_mask = in.take(4);
}

inline uint32_t fuzz_game_memory_read(uint32_t address, void* buffer, uint32_t count) {
  const FuzzGameMemory& m = fuzz_game_memory();
  auto* out = static_cast<uint8_t*>(buffer);
  const uint32_t base = (address >> 16) * 16u + (address & 0xFFFF);
  for (uint32_t i = 0; i < count; ++i) out[i] = m.bytes[(base + i) % sizeof m.bytes];
  return (m.short_mask >> ((address >> 8) & 31) & 1) && count > 0 ? count - 1 : count;
}

// A table word as the screen modules' table readers answer it: two bytes of the memory picked by the
// table and the row, so every table reads the same input in its own order.
inline uint16_t fuzz_game_memory_table_word(int32_t table, uint32_t row) {
  const FuzzGameMemory& m = fuzz_game_memory();
  const uint32_t at = (static_cast<uint32_t>(table) * 97u + row * 2u) % (sizeof m.bytes - 1);
  return static_cast<uint16_t>(m.bytes[at] | m.bytes[at + 1] << 8);
}

// The same read for the modules whose reader takes a signed count; nothing for a count below 1.
inline uint32_t fuzz_game_memory_read_counted(uint32_t address, void* buffer, int32_t count) {
  return count > 0 ? fuzz_game_memory_read(address, buffer, static_cast<uint32_t>(count)) : 0;
}
