// The temp paths of programs that keep their inputs on disk (tests/support/test_files.h): the run's tag
// in each name, so that two runs at once never clear each other's files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/test_env.h"
#include "support/test_files.h"

namespace {

TEST(TestTempPath, NamesCarryTheRunTagBeforeAnyExtension) {
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  const std::string& tag = test_run_tag();
  ASSERT_EQ(tag.size(), 8u);
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {{"qor_case_pack.zip", "qor_case_pack-" + tag + ".zip"},
                        {"qor_case_folder", "qor_case_folder-" + tag},
                        {"qor64-case.bench.bin", "qor64-case.bench-" + tag + ".bin"}};
  for (const Case& c : cases) {
    const std::filesystem::path p = test_temp_path(c.name);
    EXPECT_EQ(p, temp / c.file) << c.name;
    EXPECT_EQ(test_temp_path(c.name), p) << c.name << ": the same name twice is the same path";
  }
}

TEST(TestTempPath, UnderTheFolderTheVariableNamesWhenItIsSet) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / ("qor-case-base-" + test_run_tag());
  test_setenv("QOR64_CASE_TEMP_BASE", base.string().c_str());
  const std::string file = "qor_case_folder-" + test_run_tag();
  EXPECT_EQ(test_temp_path("qor_case_folder", "QOR64_CASE_TEMP_BASE"), base / file);
  test_unsetenv("QOR64_CASE_TEMP_BASE");
  EXPECT_EQ(test_temp_path("qor_case_folder", "QOR64_CASE_TEMP_BASE"), std::filesystem::temp_directory_path() / file);
}

// What a program named goes when it ends, with all it holds: a child names a folder with a file in it under a
// base of this test's own and ends; the base is then empty.
TEST(TestTempPath, WhatAProgramNamedGoesWhenItEnds) {
  const std::filesystem::path base = std::filesystem::temp_directory_path() / ("qor-case-ends-" + test_run_tag());
  std::filesystem::remove_all(base);
  std::filesystem::create_directories(base);
  test_setenv("QOR64_CASE_TEMP_BASE", base.string().c_str());
  EXPECT_EXIT(
      {
        const std::filesystem::path p = test_temp_path("qor_case_ends", "QOR64_CASE_TEMP_BASE");
        std::filesystem::create_directories(p / "inner");
        std::ofstream(p / "inner" / "kept.bin") << "kept";
        std::exit(std::filesystem::exists(p / "inner" / "kept.bin") ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
  test_unsetenv("QOR64_CASE_TEMP_BASE");
  EXPECT_TRUE(std::filesystem::is_empty(base)) << "the child's folder outlived it";
  std::filesystem::remove_all(base);
}

}  // namespace
