// The data set's tables and pictures as the leader and spaceship modules' fuzz targets serve them:
// 512 bytes of the input read as words and bytes, 64 bytes a table (wrapping), and a mask of the
// pictures that are missing (bit n % 32); the pictures there are the shapes of fuzz_dos_pictures.h.
#pragma once
#include <cstdint>

#include "formats/dos/dosfmt_picture.h"
#include "fuzz_bytes.h"
#include "fuzz_dos_pictures.h"

struct FuzzDosTables {
  uint8_t bytes[512];
  uint32_t missing;
};

inline FuzzDosTables& fuzz_dos_tables() {
  static FuzzDosTables tables;
  return tables;
}

inline uint16_t fuzz_dos_table_word(int32_t table, uint32_t row) {
  const FuzzDosTables& t = fuzz_dos_tables();
  const uint32_t at = (static_cast<uint32_t>(table) * 64u + 2u * row) % (sizeof t.bytes - 1);
  return static_cast<uint16_t>(t.bytes[at] | t.bytes[at + 1] << 8);
}

inline uint8_t fuzz_dos_table_byte(int32_t table, uint32_t offset) {
  const FuzzDosTables& t = fuzz_dos_tables();
  return t.bytes[(static_cast<uint32_t>(table) * 64u + offset) % sizeof t.bytes];
}

inline const DosPicture* fuzz_dos_table_picture(int32_t n) {
  if (fuzz_dos_tables().missing >> (n % 32) & 1) return nullptr;
  return fuzz_dos_shape(fuzz_dos_shape_of(n));
}
