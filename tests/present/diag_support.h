// Shared pieces of the diagnostics tests: the host clock driven through the host double, a
// temporary text file opened the way the openers open theirs, and golden files compared with
// what was written, read back through the same text mode.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "support/host_double.h"
#include "support/test_files.h"

// Sets the host clock to us (the origin of earlier pauses in this process left out).
inline void diag_set_clock(HostDouble& host, uint64_t us) { host.counter_us = us + host_clock_origin(); }

class DiagFile {
 public:
  explicit DiagFile(const std::string& suffix = "") {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("qor64-diag-" + test_run_tag() + "-" + std::string(info->test_suite_name()) + "-" + info->name() +
             suffix + ".txt");
    std::filesystem::remove(path_);
  }
  ~DiagFile() {
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  DiagFile(const DiagFile&) = delete;
  DiagFile& operator=(const DiagFile&) = delete;

  std::u16string u16() const { return path_.u16string(); }
  // A stream as the speed log's opener makes it (append) or the present trace's (create).
  std::FILE* open(int32_t append) const { return host_open_text(path_.u16string().c_str(), append); }
  // The file's bytes as they are on disk.
  std::string bytes() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The file as text, read back in text mode.
  std::string text() const {
    std::ifstream in(path_);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::filesystem::path path_;
};

// A golden file of tests/present/golden, taken as it stands in the tree.
inline std::string diag_golden(const std::string& name) {
  std::ifstream in(std::filesystem::path(QOR_SOURCE_DIR) / "tests" / "present" / "golden" / name, std::ios::binary);
  EXPECT_TRUE(in.good()) << "missing golden file " << name;
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::erase(text, '\r');
  return text;
}

// Compares line by line so that a failure names the first line that differs.
inline void diag_expect_text(const std::string& actual, const std::string& expected) {
  std::istringstream a(actual), e(expected);
  std::string la, le;
  int32_t line = 1;
  for (;; ++line) {
    const bool more_a = static_cast<bool>(std::getline(a, la));
    const bool more_e = static_cast<bool>(std::getline(e, le));
    if (!more_a && !more_e) break;
    ASSERT_EQ(more_a, more_e) << "line " << line << (more_a ? ": extra line " + la : ": missing line " + le);
    ASSERT_EQ(la, le) << "line " << line;
  }
  EXPECT_EQ(actual, expected);
}

// The X lines of a speed log's text: the fields after the time (count, compared, four rectangle edges, first x, y,
// tag).
inline std::vector<std::vector<long long>> diag_x_lines(const std::string& text) {
  std::vector<std::vector<long long>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("X ", 0) != 0) continue;
    std::istringstream f(line.substr(2));
    double t = 0;
    f >> t;
    std::vector<long long> v;
    long long n = 0;
    while (f >> n) v.push_back(n);
    out.push_back(v);
  }
  return out;
}
