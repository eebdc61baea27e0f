// The five resource files of the synthetic edition served from the data ZIP through the host's own
// file services (the ZIP reader of the file readers), opened as WinMain opens them and fetched: the
// same table runs natively and under Wine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/formats_routines.h"
#include "host/host_files.h"
#include "game_resource_test.h"
#include "support/edition_writer.h"

namespace {

class GameEditionResourcesTest : public GameResourceTest {
 protected:
  void SetUp() override {
    GameResourceTest::SetUp();
    host_files_install_routines();
    formats_install_routines();
    zip_ = edition_zip(edition_windows(), "Qor/");
    ASSERT_EQ(host_set_data_zip(zip_.data(), static_cast<uint32_t>(zip_.size())), 0);
  }
  void TearDown() override {
    host_files_reset();
    host_file_routines = HostFileRoutines{};
    GameResourceTest::TearDown();
  }
  std::vector<uint8_t> zip_;
};

uint16_t be16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) << 8 | static_cast<uint8_t>(s[at + 1]));
}

TEST_F(GameEditionResourcesTest, TheFetchTableOverTheDataZip) {
  for (uint32_t n = 0; n < 5; ++n) EXPECT_EQ(open(n), 0u) << GameRules::kResFileNames[n];
  EXPECT_EQ(gg_read8(gg::g_numResFiles), 5u);
  struct Case {
    const char* code;
    int id;             // -1000: by name
    const char* name;
    std::string head;   // the first bytes; empty: missing
  };
  const std::string world_header = {1, 64, 0, static_cast<char>(200), 8, static_cast<char>(245)};
  // The sheet: 1472 x 400 in 72 colours.
  const std::string sheet_header = {5, static_cast<char>(0xC0), 1, static_cast<char>(0x90), 8, 71};
  for (const Case& c : {
           Case{"QrPc", 137, nullptr, world_header},
           Case{"QrPc", 200, nullptr, sheet_header},
           Case{"STR#", 130, nullptr, std::string{0, 8, 5} + "Adv00"},
           Case{"STR#", 153, nullptr, std::string{0, 8, 6} + "Adv184"},
           Case{"QTXT", -1000, "text4", "Text of file 4."},
           Case{"QTXT", -1000, "xEXT2", "Text of file 2."},
           Case{"QTXT", -1000, "ADV_ADVFIRST", "Advice ADVFIRST:"},
           Case{"STR#", 154, nullptr, ""},
           Case{"QrPc", 138, nullptr, ""},
       }) {
    const std::string label = std::string(c.code) + " " + std::to_string(c.id);
    const uint16_t h = c.id == -1000 ? get_named(c.code, c.name) : get(c.code, static_cast<int16_t>(c.id));
    if (c.head.empty()) {
      EXPECT_EQ(h, 0u) << label;
      continue;
    }
    ASSERT_NE(h, 0u) << label;
    const std::string bytes = block(h);
    EXPECT_EQ(bytes.substr(0, c.head.size()), c.head) << label;
    release(h);
  }
  // The sheet's picture bytes come whole across its 64 KiB tiles: its sub-blocks end with the empty one.
  const uint16_t sheet = get("QrPc", 200);
  const std::string bytes = block(sheet);
  EXPECT_GT(bytes.size(), 0x10000u);
  EXPECT_EQ(be16(bytes, 0), 1472u);
  release(sheet);
  EXPECT_EQ(resources_held(), 0u);
  call_(DisposeResourceMgr, VM_FN(DisposeResourceMgr));
}

}  // namespace
