// Shared pieces of the start-up tests: a fresh folder of real files (backslash-joined paths work
// in both builds), byte helpers, and a guard that restores the system routine table.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "startup/intake/intake.h"
#include "startup/startup_system.h"
#include "support/test_files.h"

inline std::u16string ascii16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> serial{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("qor64-startup-" + test_run_tag() + "-" + std::string(info ? info->name() : "test") + "-" +
             std::to_string(serial++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::u16string u16() const { return path_.u16string(); }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& name) const {
    const auto v = read_file_bytes(file(name));
    return std::string(v.begin(), v.end());
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(file(name)); }
  // The names of the folder's entries, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // The name inside the folder as the intake spells paths: backslashes, UTF-16.
  std::u16string at(std::string name) const {
    for (char& c : name)
      if (c == '/') c = '\\';
    return u16() + u"\\" + ascii16(name);
  }

 private:
  std::filesystem::path path_;
};

// Restores the platform's own routines when the test ends.
struct SystemOpsGuard {
  SystemOpsGuard() { startup_system() = startup_system_default(); }
  ~SystemOpsGuard() { startup_system() = startup_system_default(); }
};


// A path as the intake's messages spell it: code page 1252, cut like them.
inline std::string cp1252_of(const std::u16string& path) {
  char out[520];
  intake_cp1252(path.c_str(), out);
  return out;
}
