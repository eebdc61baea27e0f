// The pack reader's tests: a pack written by the Modern pack writer into a temp folder, loaded
// with pack_load, its warning lines as strings, and the reader reset after every test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_routines.h"
#include "modern/pack/pack_reader.h"
#include "support/modern_pack_writer.h"
#include "w16/gdi/w16_tags.h"

inline std::vector<std::string> pack_test_warnings() {
  const char* text = nullptr;
  const int32_t n = pack_warnings(&text);
  std::vector<std::string> lines;
  for (int32_t i = 0; i < n; ++i) {
    lines.emplace_back(text);
    text += lines.back().size() + 1;
  }
  return lines;
}

inline std::string pack_test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string(info->test_suite_name()) + "-" + info->name();
}

// Turns the compositor on (the Modern setting, the provenance armed, tagging) for the loader's
// queue order, and off again.
inline void pack_test_compositor(bool on) {
  compose_self().modern_on = on ? 1 : 0;
  compose_self().prov_armed = on ? 1 : 0;
  w16_set_chrome_tagging(on ? 1 : 0);
}

// The reader's routines in the tables while a test runs (the compositor asks whether a pack is
// loaded through them), the tables as they were afterwards.
struct PackReaderTest : ::testing::Test {
  ModernPackTempDir dir{pack_test_name()};
  PackRoutines saved_pack = pack_routines;
  ModernRoutines saved_modern = modern_routines;
  HostHookRoutines saved_hooks = host_hook_routines;
  void SetUp() override { pack_reader_install(); }
  void TearDown() override {
    pack_unload();
    pack_set_budget(kPackDefaultBudget);
    pack_trim_images(0);
    pack_test_compositor(false);
    pack_routines = saved_pack;
    modern_routines = saved_modern;
    host_hook_routines = saved_hooks;
  }
  // "" when the pack loaded, else the sentence.
  std::string load(const std::string& path) {
    const char* message = nullptr;
    const int32_t r = pack_load(path.c_str(), &message);
    EXPECT_EQ(r == 0, message != nullptr && message[0] == 0) << message;
    return message != nullptr ? message : "(null)";
  }
  std::string load_folder(const ModernPackWriter& w, const std::string& sub = "pack") {
    w.write_folder(dir.path / sub);
    return load((dir.path / sub).string());
  }
  std::string load_zip(const ModernPackWriter& w, const std::string& prefix = "", const std::string& file = "pack.zip") {
    w.write_zip(dir.path / file, prefix);
    return load((dir.path / file).string());
  }
  std::string load_manifest(const std::string& manifest) {
    ModernPackWriter w;
    w.set_manifest(manifest);
    return load_folder(w);
  }
  static int32_t file_of(const char* name) {
    for (int32_t i = 0; pack_image_name(i) != nullptr; ++i)
      if (std::string(pack_image_name(i)) == name) return i;
    return -1;
  }
};
