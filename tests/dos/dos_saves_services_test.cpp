// The saved-game services the presentations' lists share, as the routine table holds them until
// the saves module installs its own: the free name, the ten newest, and the summaries of both image
// layouts, stored and packed, with the values that make a summary invalid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "support/dos_saves_folder.h"

namespace {

HostFileEntry saves_entry(const std::string& name, uint64_t time) {
  HostFileEntry e{};
  std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
  e.write_time = time;
  return e;
}

int32_t saves_summary(const std::vector<uint8_t>& file, DosSaveSummary* out) {
  static std::vector<uint8_t> unpack(kDosSaveUnpackBytes);
  return DosRoutines{}.save_summary(file.data(), file.size(), unpack.data(), out);
}

TEST(DosSavesServices, TheFirstFreeNameIgnoringCase) {
  const DosRoutines r;
  char name[13] = "x";
  const HostFileEntry some[] = {saves_entry("qorva0.sav", 1), saves_entry("QORVA2.SAV", 1), saves_entry("QORVA1.SA", 1)};
  EXPECT_EQ(r.save_free_name(some, 3, name), 1);
  EXPECT_STREQ(name, "QORVA1.SAV");
  EXPECT_EQ(r.save_free_name(nullptr, 0, name), 1);
  EXPECT_STREQ(name, "QORVA0.SAV");
  std::vector<HostFileEntry> all;
  for (int32_t n = 0; n <= 999; ++n) all.push_back(saves_entry("QORVA" + std::to_string(n) + ".SAV", 1));
  EXPECT_EQ(r.save_free_name(all.data(), 1000, name), 0);
  EXPECT_STREQ(name, "");
  all.erase(all.begin() + 998);
  EXPECT_EQ(r.save_free_name(all.data(), 999, name), 1);
  EXPECT_STREQ(name, "QORVA998.SAV");
}

TEST(DosSavesServices, TheTenNewestThenByName) {
  const DosRoutines r;
  std::vector<HostFileEntry> list;
  for (int32_t n = 1; n <= 12; ++n) list.push_back(saves_entry("G" + std::to_string(n) + ".SAV", 100u + n));
  list.push_back(saves_entry("QORVA2.SAV", 500));
  list.push_back(saves_entry("qorva10.sav", 500));
  list.push_back(saves_entry("QORVA10.SAV", 500));
  HostFileEntry out[10];
  ASSERT_EQ(r.sort_saves(list.data(), static_cast<int32_t>(list.size()), out), 10);
  // Equal times by name without case (10 before 2), then exactly ("Q" before "q").
  EXPECT_STREQ(out[0].name, "QORVA10.SAV");
  EXPECT_STREQ(out[1].name, "qorva10.sav");
  EXPECT_STREQ(out[2].name, "QORVA2.SAV");
  EXPECT_STREQ(out[3].name, "G12.SAV");
  EXPECT_STREQ(out[9].name, "G6.SAV");
  ASSERT_EQ(r.sort_saves(list.data(), 12, out), 10);
  EXPECT_STREQ(out[9].name, "G3.SAV");  // the two oldest dropped
  EXPECT_EQ(r.sort_saves(list.data(), 2, out), 2);
  EXPECT_EQ(r.sort_saves(nullptr, 5, out), 0);
}

TEST(DosSavesServices, SummariesOfBothLayouts) {
  DosSaveFields f;
  f.nation = 5;
  f.year = -3000;
  f.difficulty = 3;
  f.leader = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
  f.plural = "PLURALNAMES";
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    uint8_t old_layout;
    const char* leader;
  };
  std::vector<uint8_t> old_packed = dos_save_pack(dos_save_old_image(f));
  const Case cases[] = {
      {"stored, older", dos_save_old_image(f), 1, "ABCDEFGHIJKLM"},
      {"packed, older", old_packed, 1, "ABCDEFGHIJKLM"},
      {"packed, 0xFFFE", dos_save_packed(f, 0xFFFE), 0, "ABCDEFGHIJKLM"},
      {"packed, 0xFFFF", dos_save_packed(f, 0xFFFF), 0, "ABCDEFGHIJKLM"},
  };
  for (const Case& k : cases) {
    DosSaveSummary s{};
    ASSERT_EQ(saves_summary(k.file, &s), 1) << k.what;
    EXPECT_EQ(s.nation, 5) << k.what;
    EXPECT_EQ(s.year, -3000) << k.what;
    EXPECT_EQ(s.difficulty, 3) << k.what;
    EXPECT_EQ(s.old_layout, k.old_layout) << k.what;
    EXPECT_STREQ(s.leader_name, k.leader) << k.what;
  }
  DosSaveSummary s{};
  ASSERT_EQ(saves_summary(dos_save_packed(f), &s), 1);
  EXPECT_STREQ(s.nation_name, "PLURALNAMES");  // 11 characters kept
  ASSERT_EQ(saves_summary(dos_save_old_image(f), &s), 1);
  EXPECT_STREQ(s.nation_name, "PLURALNAMES");  // the older layout's 12-byte record
}

TEST(DosSavesServices, InvalidSummaries) {
  DosSaveFields f;
  DosSaveSummary s{};
  f.nation = 8;
  EXPECT_EQ(saves_summary(dos_save_old_image(f), &s), 0);
  EXPECT_STREQ(s.leader_name, "");
  f.nation = 2;
  f.difficulty = 5;
  EXPECT_EQ(saves_summary(dos_save_packed(f), &s), 0);
  EXPECT_EQ(s.nation, 2);  // the fields stay filled
  f.difficulty = 4;
  std::vector<uint8_t> packed = dos_save_packed(f);
  packed.resize(packed.size() - 40);  // decodes short of every length
  EXPECT_EQ(saves_summary(packed, &s), 0);
  EXPECT_EQ(saves_summary(std::vector<uint8_t>(101855, 0), &s), 0);
  const std::vector<uint8_t> good = dos_save_packed(f);
  const DosRoutines r;
  EXPECT_EQ(r.save_summary(good.data(), good.size(), nullptr, &s), 0);  // no unpack buffer
  EXPECT_EQ(r.save_summary(nullptr, 0, nullptr, &s), 0);
  EXPECT_EQ(r.save_summary(good.data(), good.size(), nullptr, nullptr), 0);
  // Runs past the buffer's end stop the decoding before the buffer is overrun.
  std::vector<uint8_t> runs;
  for (int32_t i = 0; i < 1000; ++i) runs.insert(runs.end(), {0x7F, 0x11});
  std::vector<uint8_t> unpack(kDosSaveUnpackBytes + 16, 0xEE);
  EXPECT_EQ(r.save_summary(runs.data(), runs.size(), unpack.data(), &s), 0);
  EXPECT_EQ(unpack[844 * 127 - 1], 0x11);  // 844 whole runs; the 845th would pass the end
  EXPECT_EQ(unpack[844 * 127], 0xEE);
}

}  // namespace
