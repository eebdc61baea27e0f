// The seed tools' one way out: a seed file of bytes, after the byte that chooses the target's
// reader where the target takes one. A file that cannot be made is left out.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace seed_file {
inline void write(const std::string& path, int32_t mode, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return;
  if (mode >= 0) std::fputc(mode, f);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
}  // namespace seed_file

inline void write_seed(const std::string& path, const std::vector<uint8_t>& bytes) { seed_file::write(path, -1, bytes); }
inline void write_seed(const std::string& path, uint8_t mode, const std::vector<uint8_t>& bytes) {
  seed_file::write(path, mode, bytes);
}
