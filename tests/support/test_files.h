// Whole-file reads for tests that take real inputs from disk (fonts-wine, the corpora, files
// made by zip or ImageMagick), and names of their own in the shared temp folder. A missing file
// reads as no bytes; the test says what it expected.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

// A block at a time: the tests compile unoptimised, where stream iterators took a call or more a byte (over a
// second for a file of 24 MiB under the sanitizers). To the end of the stream, so pipes and files that grow read
// whole as well.
inline std::vector<uint8_t> read_file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes;
  std::vector<char> block(size_t{1} << 16);
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0)
    bytes.insert(bytes.end(), block.data(), block.data() + in.gcount());
  return bytes;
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

// A file or folder of that name in the shared temp folder (or in the folder the environment variable base_env
// names, when it is set), the run tag joined to its name before any extension, removed with all it holds when
// the process ends: for programs whose inputs stay on disk for their whole run, as the benchmarks', of which two
// at once (two checkouts' benchmark steps on one machine) cleared each other's folders under fixed names.
inline std::filesystem::path test_temp_path(const std::string& name, const char* base_env = nullptr) {
  struct RemovedAtExit {
    std::vector<std::filesystem::path> paths;
    ~RemovedAtExit() {
      for (const std::filesystem::path& p : paths) {
        std::error_code ec;
        std::filesystem::remove_all(p, ec);
      }
    }
  };
  static RemovedAtExit made;
  const char* base = base_env != nullptr ? std::getenv(base_env) : nullptr;
  const std::filesystem::path plain(name);
  std::filesystem::path p = (base != nullptr ? std::filesystem::path(base) : std::filesystem::temp_directory_path()) /
                            (plain.stem().string() + "-" + test_run_tag() + plain.extension().string());
  if (std::find(made.paths.begin(), made.paths.end(), p) == made.paths.end()) made.paths.push_back(p);
  return p;
}
