// The manifest walk: which names a pack's manifest hands the intake, and which it keeps back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern/modern_routines.h"

namespace {

struct Walked {
  int32_t result;
  std::vector<std::string> paths;
};

Walked walk(const std::string& json) {
  Walked w{0, {}};
  w.result = modern_routines.pack_manifest_walk(
      reinterpret_cast<const uint8_t*>(json.data()), json.size(),
      [](void* context, const char* path) { static_cast<std::vector<std::string>*>(context)->push_back(path); },
      &w.paths);
  return w;
}

TEST(ModernManifestWalk, NamesEveryFileMemberOnceInDocumentOrder) {
  const Walked w = walk(R"({"format":"qor64-modern-pack","name":"x.png",
    "tiles":{"grass":{"file":"tiles\\grass.png","tint":"t/tint.png"},"note":"notes.txt"},
    "fonts":[{"font_file":"f/a.png","atlas":"f/atlas.png","cells":"f/cells.json"}],
    "sprites":{"sheet":"s.png","files":["a.png",{"file":"b.png"},"c.png",7,["nested.png"]]},
    "again":{"file":"tiles/grass.png"},"files":"single.png","File":"case.png"})");
  // "nested.png" sits in an array inside "files", "single.png" is no array and "File" no member
  // that names a file; the second grass.png is the first one again.
  const std::vector<std::string> expected = {"tiles/grass.png", "t/tint.png", "f/a.png", "f/atlas.png",
                                             "f/cells.json",    "s.png",      "a.png",   "b.png", "c.png"};
  EXPECT_EQ(w.paths, expected);
  EXPECT_EQ(w.result, 9);
}

TEST(ModernManifestWalk, PassesOverNamesThatCouldLeaveThePack) {
  struct Case {
    const char* name;  // as a JSON string literal body
    bool taken;
  } cases[] = {
      {"a/b.png", true},        {"a\\\\b.png", true},   {"", false},          {"/abs.png", false},
      {"\\\\abs.png", false},   {"a//b.png", false},    {"a/./b.png", false}, {"../up.png", false},
      {"a/../b.png", false},    {"a/", false},          {".", false},         {"c:x.png", false},
      {"a\\u0000b.png", false}, {"tab\\tname", false},  {"del\\u007f", false}, {"..a/b.png", true},
      {"\\u00e9t\\u00e9.png", true}, {"..a/b..", false}, {"a /b.png", false}, {"con.png", false},
      {"dir/COM1", false},
  };
  for (const Case& c : cases) {
    const Walked w = walk(std::string(R"({"file":")") + c.name + "\"}");
    EXPECT_EQ(w.result, c.taken ? 1 : 0) << c.name;
    EXPECT_EQ(w.paths.size(), c.taken ? 1u : 0u) << c.name;
    for (const std::string& p : w.paths) {
      EXPECT_EQ(p.find('\\'), std::string::npos) << c.name;
      EXPECT_NE(p.front(), '/') << c.name;
    }
  }
}

TEST(ModernManifestWalk, RefusesWhatIsNotJson) {
  for (const char* text : {"", "{", "{\"file\":\"a.png\",}", "not json"}) EXPECT_EQ(walk(text).result, -1) << text;
  EXPECT_EQ(walk("[]").result, 0);
  EXPECT_EQ(walk("\"file\"").result, 0);
  // No routine: the count alone.
  const std::string json = R"({"file":"a.png","tint":"a.png","sheet":"b.png"})";
  EXPECT_EQ(modern_routines.pack_manifest_walk(reinterpret_cast<const uint8_t*>(json.data()), json.size(), nullptr,
                                               nullptr),
            2);
}

TEST(ModernLeastBodies, PrepareBudgetAndRefusedLoads) {
  EXPECT_EQ(modern_routines.compose_prepare(), 0);
  modern_routines.compose_set_cache_budget(0);
  EXPECT_EQ(modern_unset_cache_budget_bytes, 1u);
  modern_routines.compose_set_cache_budget(uint64_t{4} << 30);
  EXPECT_EQ(modern_unset_cache_budget_bytes, uint64_t{4} << 30);
  EXPECT_EQ(modern_routines.compose_load_pack("C:\\packs\\p.zip"), -1);
  EXPECT_STRNE(modern_routines.compose_status_text(), "");
  EXPECT_STRNE(modern_routines.compose_status_text(), "no pack");
  EXPECT_EQ(modern_routines.compose_load_pack(nullptr), 0);
  EXPECT_STREQ(modern_routines.compose_status_text(), "no pack");
  modern_unset_cache_budget_bytes = 0;
}

}  // namespace
