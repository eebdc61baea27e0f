// Whole-file reads for tests that take real inputs from disk (fonts-wine, the corpora, files
// made by zip or ImageMagick). A missing file reads as no bytes; the test says what it expected.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

inline std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A tag drawn once per test process, for names in the shared temp folder: two test runs at once
// (two worktrees, or the native and Windows suites side by side) must not clear each other's files.
inline const std::string& test_run_tag() {
  static const std::string tag = [] {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(std::random_device{}()));
    return std::string(hex);
  }();
  return tag;
}
