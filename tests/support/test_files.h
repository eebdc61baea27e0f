// Whole-file reads for tests that take real inputs from disk (fonts-wine, the corpora, files
// made by zip or ImageMagick). A missing file reads as no bytes; the test says what it expected.
#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

inline std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
