// The saved-game services every presentation's list shares: the free name, the ten newest, the run-length
// decoding and the summaries of both image layouts, stored and packed, with the values that make a summary
// invalid; and the routine table before and after the saves module is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "dos/play/dos_saves.h"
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
  return dos_save_summary(file.data(), file.size(), unpack.data(), out);
}

TEST(DosSavesServices, TheFirstFreeNameIgnoringCase) {
  char name[13] = "x";
  const HostFileEntry some[] = {saves_entry("qorva0.sav", 1), saves_entry("QORVA2.SAV", 1), saves_entry("QORVA1.SA", 1)};
  EXPECT_EQ(dos_save_free_name(some, 3, name), 1);
  EXPECT_STREQ(name, "QORVA1.SAV");
  EXPECT_EQ(dos_save_free_name(nullptr, 0, name), 1);
  EXPECT_STREQ(name, "QORVA0.SAV");
  EXPECT_EQ(dos_save_free_name(some, 0, name), 1);
  EXPECT_STREQ(name, "QORVA0.SAV");  // only count entries are compared
  std::vector<HostFileEntry> all;
  for (int32_t n = 0; n <= 999; ++n) all.push_back(saves_entry("QORVA" + std::to_string(n) + ".SAV", 1));
  EXPECT_EQ(dos_save_free_name(all.data(), 1000, name), 0);
  EXPECT_STREQ(name, "");
  all.erase(all.begin() + 998);
  EXPECT_EQ(dos_save_free_name(all.data(), 999, name), 1);
  EXPECT_STREQ(name, "QORVA998.SAV");
  all.pop_back();  // QORVA999.SAV, the longest name
  all.push_back(saves_entry("QORVA998.SAV", 1));
  EXPECT_EQ(dos_save_free_name(all.data(), 999, name), 1);
  EXPECT_STREQ(name, "QORVA999.SAV");
}

TEST(DosSavesServices, TheTenNewestThenByName) {
  std::vector<HostFileEntry> list;
  for (int32_t n = 1; n <= 12; ++n) list.push_back(saves_entry("G" + std::to_string(n) + ".SAV", 100u + n));
  list.push_back(saves_entry("QORVA2.SAV", 500));
  list.push_back(saves_entry("qorva10.sav", 500));
  list.push_back(saves_entry("QORVA10.SAV", 500));
  list.push_back(saves_entry("QORVA10.SAV", 500));
  HostFileEntry out[10];
  ASSERT_EQ(dos_sort_saves(list.data(), static_cast<int32_t>(list.size()), out), 10);
  // Equal times by name without case (10 before 2), then exactly ("Q" before "q"); the same name twice
  // keeps both.
  EXPECT_STREQ(out[0].name, "QORVA10.SAV");
  EXPECT_STREQ(out[1].name, "QORVA10.SAV");
  EXPECT_STREQ(out[2].name, "qorva10.sav");
  EXPECT_STREQ(out[3].name, "QORVA2.SAV");
  EXPECT_STREQ(out[4].name, "G12.SAV");
  EXPECT_STREQ(out[9].name, "G7.SAV");
  ASSERT_EQ(dos_sort_saves(list.data(), 12, out), 10);
  EXPECT_STREQ(out[0].name, "G12.SAV");
  EXPECT_STREQ(out[9].name, "G3.SAV");  // the two oldest dropped
  EXPECT_EQ(dos_sort_saves(list.data(), 2, out), 2);
  EXPECT_EQ(dos_sort_saves(nullptr, 5, out), 0);
  // Times compare unsigned: the top bit is the newest.
  const HostFileEntry times[] = {saves_entry("A.SAV", 1), saves_entry("B.SAV", 0x8000000000000000ull)};
  ASSERT_EQ(dos_sort_saves(times, 2, out), 2);
  EXPECT_STREQ(out[0].name, "B.SAV");
  // The 13th byte of a kept name is forced to its end.
  HostFileEntry longer = saves_entry("ABCDEFGHIJKLMN", 1);
  ASSERT_EQ(dos_sort_saves(&longer, 1, out), 1);
  EXPECT_STREQ(out[0].name, "ABCDEFGHIJKL");
}

TEST(DosSavesServices, SummariesOfBothLayouts) {
  DosSaveFields f;
  f.nation = 5;
  f.year = -3000;
  f.difficulty = 3;
  f.leader = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
  f.plural = "PLURALNAMESXYZ";
  // The layout goes by the first word alone, whatever the length.
  std::vector<uint8_t> versioned_as_old = dos_save_image(f, 0xFFFE);
  versioned_as_old[0] = versioned_as_old[1] = 0;
  std::vector<uint8_t> old_as_versioned = dos_save_old_image(f);
  old_as_versioned[0] = old_as_versioned[1] = 0xFF;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t valid;
    uint8_t old_layout;
    int16_t nation;
  };
  const Case cases[] = {
      {"stored, older", dos_save_old_image(f), 1, 1, 5},
      {"packed, older", dos_save_pack(dos_save_old_image(f)), 1, 1, 5},
      {"packed, 0xFFFE", dos_save_packed(f, 0xFFFE), 1, 0, 5},
      {"packed, 0xFFFF", dos_save_packed(f, 0xFFFF), 1, 0, 5},
      {"107,194 bytes, first word 0", dos_save_pack(versioned_as_old), 0, 1, 3},
      {"101,856 bytes, first word 0xFFFF", old_as_versioned, 1, 0, 0},
  };
  for (const Case& k : cases) {
    DosSaveSummary s{};
    ASSERT_EQ(saves_summary(k.file, &s), k.valid) << k.what;
    EXPECT_EQ(s.old_layout, k.old_layout) << k.what;
    EXPECT_EQ(s.nation, k.nation) << k.what;
    if (!k.valid || k.nation != 5) continue;
    EXPECT_EQ(s.year, -3000) << k.what;
    EXPECT_EQ(s.difficulty, 3) << k.what;
    EXPECT_STREQ(s.leader_name, "ABCDEFGHIJKLM") << k.what;  // 13 of the leader's 20
  }
  DosSaveSummary s{};
  ASSERT_EQ(saves_summary(dos_save_packed(f), &s), 1);
  EXPECT_STREQ(s.nation_name, "PLURALNAMES");  // 11 characters kept
  ASSERT_EQ(saves_summary(dos_save_old_image(f), &s), 1);
  EXPECT_STREQ(s.nation_name, "PLURALNAMES");  // of the older layout's 12-byte record
  EXPECT_STREQ(s.leader_name, "ABCDEFGHIJKLM");
}

TEST(DosSavesServices, InvalidSummaries) {
  DosSaveFields f;
  DosSaveSummary s{};
  f.nation = 8;
  EXPECT_EQ(saves_summary(dos_save_old_image(f), &s), 0);
  EXPECT_EQ(s.nation, 8);
  EXPECT_STREQ(s.leader_name, "");
  EXPECT_STREQ(s.nation_name, "");
  f.nation = 2;
  f.difficulty = 5;
  f.year = -32768;
  EXPECT_EQ(saves_summary(dos_save_packed(f), &s), 0);
  EXPECT_EQ(s.nation, 2);  // the fields stay filled
  EXPECT_EQ(s.difficulty, 5);
  EXPECT_EQ(s.year, -32768);
  EXPECT_STREQ(s.leader_name, "LEADER");
  f.difficulty = 4;
  ASSERT_EQ(saves_summary(dos_save_packed(f), &s), 1);
  // Any other unpacked length is no save: short by one, a byte over, a stored file a byte short.
  std::vector<uint8_t> image = dos_save_image(f, 0xFFFE);
  image.pop_back();
  EXPECT_EQ(saves_summary(dos_save_pack(image), &s), 0);
  EXPECT_EQ(s.nation, 0) << "the record is cleared first";
  image.resize(kDosSaveImageFFFF + 1);
  EXPECT_EQ(saves_summary(dos_save_pack(image), &s), 0);
  EXPECT_EQ(saves_summary(std::vector<uint8_t>(101855, 0), &s), 0);
  EXPECT_EQ(dos_save_summary(nullptr, 0, nullptr, &s), 0);
  const std::vector<uint8_t> good = dos_save_packed(f);
  EXPECT_EQ(dos_save_summary(good.data(), good.size(), nullptr, nullptr), 0);
  // A stored image needs no unpack buffer.
  const std::vector<uint8_t> stored = dos_save_old_image(f);
  EXPECT_EQ(dos_save_summary(stored.data(), stored.size(), nullptr, &s), 1);
}

TEST(DosSavesServices, TheDecodingStopsAtTheCapacityAndAtCutPackets) {
  // Runs past the capacity stop before the packet that would pass it.
  std::vector<uint8_t> runs;
  for (int32_t i = 0; i < 1000; ++i) runs.insert(runs.end(), {0x7F, 0x11});
  std::vector<uint8_t> out(kDosSaveUnpackBytes + 16, 0xEE);
  EXPECT_EQ(dos_save_unpack(runs.data(), runs.size(), out.data(), kDosSaveUnpackBytes), 844u * 127u);
  EXPECT_EQ(out[844 * 127 - 1], 0x11);
  EXPECT_EQ(out[844 * 127], 0xEE);
  std::vector<uint8_t> small(140, 0xEE);
  EXPECT_EQ(dos_save_unpack(runs.data(), runs.size(), small.data(), 127), 127u);
  EXPECT_EQ(small[127], 0xEE);
  DosSaveSummary s{};
  std::vector<uint8_t> unpack(kDosSaveUnpackBytes + 16, 0xEE);
  EXPECT_EQ(dos_save_summary(runs.data(), runs.size(), unpack.data(), &s), 0);
  EXPECT_EQ(unpack[kDosSaveUnpackBytes], 0xEE) << "nothing past the 107,194 bytes";
  struct Case {
    const char* what;
    std::vector<uint8_t> packed;
    std::vector<uint8_t> unpacked;
    uint64_t capacity;
  };
  const Case cases[] = {
      {"a copy cut short copies what is there", {0x02, 0x41, 0x84, 1, 2}, {0x41, 0x41, 1, 2}, 8},
      {"a run without its value stops", {0x82, 7, 8, 0x05}, {7, 8}, 4},
      {"zero counts take their bytes", {0x00, 0x55, 0x80, 0x03, 0x09}, {9, 9, 9}, 4},
      {"exactly the capacity", {0x04, 0x33, 0x81, 0x44}, {0x33, 0x33, 0x33, 0x33}, 4},
      {"a packet past the capacity is not begun", {0x82, 5, 6, 0x83, 1, 2, 3}, {5, 6}, 4},
  };
  for (const Case& k : cases) {
    std::vector<uint8_t> o(16, 0xEE);
    ASSERT_EQ(dos_save_unpack(k.packed.data(), k.packed.size(), o.data(), k.capacity), k.unpacked.size()) << k.what;
    EXPECT_EQ(std::vector<uint8_t>(o.begin(), o.begin() + static_cast<std::ptrdiff_t>(k.unpacked.size())), k.unpacked)
        << k.what;
    EXPECT_EQ(o[k.unpacked.size()], 0xEE) << k.what;
  }
}

TEST(DosSavesServices, TheTableAnswersNothingUntilInstalled) {
  const DosRoutines fresh;
  char name[13] = "x";
  HostFileEntry out[10];
  const HostFileEntry one = saves_entry("A.SAV", 1);
  DosSaveSummary s{};
  s.nation = 3;
  const std::vector<uint8_t> stored = dos_save_old_image(DosSaveFields{});
  EXPECT_EQ(fresh.save_free_name(nullptr, 0, name), 0);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(fresh.sort_saves(&one, 1, out), 0);
  EXPECT_EQ(fresh.save_summary(stored.data(), stored.size(), nullptr, &s), 0);
  EXPECT_EQ(s.nation, 0);
}

}  // namespace
