// The bounded walk over graphics-mod folders and the Modern pack manifest probe, on real folders
// (links included) and with a listing routine that hands out entries in reverse order.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "startup/intake/intake.h"
#include "startup/intake/intake_mods.h"
#include "startup/startup_fixture.h"
#include "support/host_double.h"

namespace {

std::string narrow(const std::u16string& t) { return std::string(t.begin(), t.end()); }

// A walk routine recording file names; "stop" ends the walk with 7.
int32_t record(void* context, const char16_t*, const char16_t* name, char*, uint32_t) {
  auto* seen = static_cast<std::vector<std::string>*>(context);
  seen->push_back(narrow(name));
  return seen->back() == "stop" ? 7 : 0;
}

// The platform's listing, handed out last entry first.
int32_t reversed_listing(const char16_t* pattern, int32_t (*each)(void*, const char16_t*, int32_t), void* context) {
  std::vector<std::pair<std::u16string, int32_t>> entries;
  auto* list = &entries;
  const int32_t started = startup_system_default().list_folder(
      pattern,
      [](void* c, const char16_t* name, int32_t kind) {
        static_cast<std::vector<std::pair<std::u16string, int32_t>>*>(c)->emplace_back(name, kind);
        return 0;
      },
      list);
  std::reverse(entries.begin(), entries.end());
  for (const auto& [name, kind] : entries)
    if (each(context, name.c_str(), kind) != 0) break;
  return started;
}

class IntakeWalk : public ::testing::Test {
 protected:
  std::u16string at(std::string name) const {
    for (char& c : name)
      if (c == '/') c = '\\';
    return temp.u16() + (name.empty() ? u"" : u"\\" + ascii16(name));
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::filesystem::create_directories(temp.file(name).parent_path());
    temp.write(name, bytes);
  }
  int32_t walk(const std::string& folder, uint32_t counter_start = 0) {
    seen.clear();
    msg[0] = 0;
    counter = counter_start;
    return intake_walk_folder(at(folder).c_str(), 0, &counter, record, &seen, msg, sizeof msg);
  }

  SystemOpsGuard guard;
  HostDouble host;
  TempFolder temp;
  std::vector<std::string> seen;
  uint32_t counter = 0;
  char msg[600] = {};
};

}  // namespace

TEST_F(IntakeWalk, EightLevelsBelowTheTopAndNoLink) {
  std::string folder = "top";
  for (int level = 0; level <= 9; ++level) {
    put(folder + "/f" + std::to_string(level), "x");
    folder += "/d" + std::to_string(level + 1);
  }
  // A link back into the tree; where links cannot be made (some Wine prefixes) the walk runs without it.
  std::error_code no_link;
  std::filesystem::create_directory_symlink(temp.file("top/d1"), temp.file("top/link"), no_link);
  ASSERT_EQ(walk("top\\"), 0) << msg;  // trailing separators are dropped
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8"}));
  // Files and folders counted, the link too: f0-f8, d1-d9 and the link (d9 is listed, not entered).
  EXPECT_EQ(counter, no_link ? 18u : 19u);
  // A folder that cannot be listed holds nothing.
  EXPECT_EQ(walk("gone"), 0);
  EXPECT_TRUE(seen.empty());
}

TEST_F(IntakeWalk, LimitsAndTheRoutinesAnswer) {
  std::filesystem::create_directories(temp.file("m/sub"));
  put("m/sub/a", "x");
  // The counter runs across the whole walk: two entries from two below the limit reach it; from one below,
  // the second passes it.
  EXPECT_EQ(walk("m", kIntakeWalkEntryLimit - 2), 0) << msg;
  EXPECT_EQ(walk("m", kIntakeWalkEntryLimit - 1), -1);
  EXPECT_EQ(std::string(msg), "The folder " + narrow(at("m/sub")) + " holds too many files to be a graphics mod.");
  // A routine's nonzero answer ends the walk and is its result.
  put("s/stop", "x");
  EXPECT_EQ(walk("s"), 7);

  // Names: the pattern (folder + "\*") must stay below 260 units, and so must every entry's path.
  const std::string base = narrow(at(""));
  const std::string fits(257 - base.size() - 1, 'p');  // base\ppp\* is 259 units
  std::filesystem::create_directories(temp.file(fits));
  EXPECT_EQ(walk(fits), 0) << msg;
  const std::string longer = fits + "q";
  std::filesystem::create_directories(temp.file(longer));
  EXPECT_EQ(walk(longer), -1);
  EXPECT_EQ(std::string(msg), "The folder " + narrow(at(longer)) + " has too long a name.");
  put(fits + "/ab", "x");  // base\ppp\ab is 260 units
  EXPECT_EQ(walk(fits), -1);
  EXPECT_EQ(std::string(msg), "A file in " + narrow(at(fits)) + " has too long a name.");
}

TEST_F(IntakeWalk, ProbeKeepsTheShallowestManifestWithTheMarker) {
  const std::string marked = R"({"format": "qor64-modern-pack"})";
  put("mods/pack/manifest.json", marked);
  put("mods/pack/old/MANIFEST.JSON", marked);
  put("mods/top/manifest.json", R"({"format": "something else"})");     // no marker
  put("mods/notmanifest.json", marked);                               // not the name
  for (bool reverse : {false, true}) {
    startup_system().list_folder = reverse ? reversed_listing : startup_system_default().list_folder;
    IntakeProbeState probe{};
    probe.best_depth = UINT32_MAX;
    ASSERT_EQ(intake_walk_folder(at("mods").c_str(), 0, &counter, intake_manifest_probe, &probe, msg, sizeof msg), 0);
    EXPECT_EQ(std::u16string(probe.best_path), at("mods/pack/manifest.json")) << reverse;
  }
  // A manifest past 64 MiB is passed over without being read (a sparse file).
  put("big/manifest.json", marked);
  std::filesystem::resize_file(temp.file("big/manifest.json"), kIntakeManifestLimit + 1ull);
  put("big/deeper/manifest.json", marked);
  IntakeProbeState probe{};
  probe.best_depth = UINT32_MAX;
  ASSERT_EQ(intake_walk_folder(at("big").c_str(), 0, &counter, intake_manifest_probe, &probe, msg, sizeof msg), 0);
  EXPECT_EQ(std::u16string(probe.best_path), at("big/deeper/manifest.json"));
}

TEST_F(IntakeWalk, WhereAModernPackLies) {
  const std::string marked = R"({"format": "qor64-modern-pack"})";
  put("mods/pack/manifest.json", marked);
  put("mods/pack/ui/button.png", "x");
  put("mods/readme.txt", "x");
  put("plain/a.txt", "x");
  put("packs.ZIP", "PK");
  struct Case {
    std::string path;
    int32_t result;
    std::u16string out;
  };
  const Case cases[] = {
      {"packs.ZIP", 0, at("packs.ZIP")},           // a ZIP is its own location, unread
      {"mods", 0, at("mods/pack")},                // the manifest's folder
      {"mods/readme.txt", 0, at("mods/pack")},     // a file means its folder
      {"plain", -1, u""},                          // no manifest
      {"gone", -1, u""},
  };
  char16_t out[260];
  for (const Case& c : cases) {
    EXPECT_EQ(intake_mod_path(at(c.path).c_str(), out), c.result) << c.path;
    EXPECT_EQ(std::u16string(out), c.out) << c.path;
  }
  EXPECT_EQ(intake_mod_path(u"", out), -1);
  EXPECT_EQ(intake_mod_path(std::u16string(260, u'a').c_str(), out), -1);
}

TEST_F(IntakeWalk, ModernPackOfGameDataZipFirst) {
  char16_t out[260];
  EXPECT_EQ(intake_find_modern_pack(at("prog").c_str(), out), 0);
  put("prog/gamedata/QOR-MODERN/manifest.json", "{}");
  EXPECT_EQ(intake_find_modern_pack(at("prog").c_str(), out), 1);
  EXPECT_EQ(std::u16string(out), at("prog/gamedata/QOR-MODERN"));
  put("prog/gamedata/Qor-Modern.zip", "PK");
  put("prog/gamedata/Qor-Modern (2).zip", "PK");
  EXPECT_EQ(intake_find_modern_pack(at("prog").c_str(), out), 1);
  EXPECT_EQ(std::u16string(out), at("prog/gamedata/Qor-Modern.zip"));
}
