/*
 * Writes a file of xorshift bytes, so equal size and seed give equal content.
 */
#include "support/pattern_file.h"

#include <fstream>
#include <vector>

void write_pattern_file(const std::filesystem::path& path, uint64_t size, uint32_t seed) {
  std::vector<char> bytes(size);
  uint32_t x = 0x9E3779B9u ^ seed;
  for (char& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    // Keeps the low eight bits of each 32-bit state.
    b = static_cast<char>(x);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
