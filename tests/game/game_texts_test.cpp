// The game's texts: named resources into g_messageText within 511 characters (sizes taken
// unsigned, so resources of 32 KiB and more are cut too), the token substitution with repeated,
// empty and self-holding parameters and the 1,023-character cut, and the logical width.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/shell/shell_gr_dialogs.h"
#include "game/units/units_texts.h"
#include "gr_fixture.h"

namespace {

class GameTextsTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    name_ = put_text(kTextArea, "EVENT");
    section_ = put_text(kTextArea + 0x10, "flood");
  }
  std::string message() { return read_text(gg_addr(gg::g_messageText), 1024); }
  void set_message(const std::string& text) {
    vm_write_bytes(gg_addr(gg::g_messageText), text.c_str(), static_cast<uint32_t>(text.size() + 1));
  }
  void set_parameter(uint32_t i, const std::string& text) {
    vm_write_bytes(gg_addr(gg::g_textSubstParams, i), text.c_str(), static_cast<uint32_t>(text.size() + 1));
  }
  // Fills the whole buffer and the bytes up to the next global with a mark, to see what a call wrote.
  void mark_buffer() {
    vm_fill_far(gg_addr(gg::g_messageText), 'Z', gg::g_messageText.count);
    vm_fill_far(behind(), 'M', kBehind);
  }
  static FarPtr behind() { return vm_far_add(gg_addr(gg::g_messageText), gg::g_messageText.count); }
  std::string bytes_behind() { return read_bytes(behind(), kBehind); }
  uint32_t append() { return call_(AppendTextResource, VM_FN(AppendTextResource), Dword{name_}, Dword{section_}); }

  static constexpr uint32_t kBehind = 6;  // 12D8:28FA up to g_cityNameSiteY
  FarPtr name_ = 0, section_ = 0;
};

TEST_F(GameTextsTest, ResourcesFillTheBufferUpTo511Characters) {
  struct Case {
    uint32_t already, resource, length;
  };
  // 40,000 bytes read as a signed word are negative and 70,000 wrap in the low word: both are cut.
  for (const Case& c : {Case{0, 600, 511}, {500, 40, 511}, {0, 40000, 511}, {0, 70000, 511}, {500, 40000, 511},
                        {100, 50, 150}, {511, 10, 511}, {600, 10, 600}}) {
    reopen_resources({macrsc_writer_res(GameRules::kTextResType, 1, std::string(c.resource, 'r'), "EVENT_flood")});
    mark_buffer();
    set_message(std::string(c.already, 'a'));
    const std::string label = std::to_string(c.already) + " + " + std::to_string(c.resource);
    EXPECT_EQ(append(), 1u) << label;
    const std::string text = message();
    EXPECT_EQ(text.size(), c.length) << label;
    EXPECT_EQ(text.find_first_not_of('a'), c.already < c.length ? c.already : std::string::npos) << label;
    EXPECT_EQ(bytes_behind(), std::string(kBehind, 'M')) << label << ": written past the buffer";
    // The block may be longer than the resource (its size is the block's), but nothing lands past
    // character 511 and its terminator.
    EXPECT_EQ(vm_read8(gg_addr(gg::g_messageText, std::max<uint32_t>(c.already + 1, 512))), 'Z') << label;
    EXPECT_EQ(resources_held(), 0u) << label << ": the resource was not released";
  }
}

TEST_F(GameTextsTest, AMissingResourceLeavesTheTextOrEmptiesIt) {
  set_message("kept");
  EXPECT_EQ(append(), 1u);
  EXPECT_EQ(message(), "kept");
  EXPECT_EQ(call_(LoadTextResource, VM_FN(LoadTextResource), Dword{name_}, Dword{section_}), 0u);
  EXPECT_EQ(message(), "");
}

TEST_F(GameTextsTest, KingTextLoadsItsSectionSubstitutesAndReportsItsCalls) {
  // The name is the prefix, the separator and the section, found with letter case ignored.
  open_resources({macrsc_writer_res(GameRules::kTextResType, 1, "The $0 of $1 rises.", "kgt_FLOOD")});
  set_parameter(0, "river");
  set_parameter(1, "Ashur");
  set_message("old text");
  call_(LoadKingText, VM_FN(LoadKingText), Dword{section_});
  EXPECT_EQ(message(), "The river of Ashur rises.");
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"LoadKingText>", "LoadTextResource>", "SubstituteTextTokens<",
                                                     "LoadKingText<"}));
}

TEST_F(GameTextsTest, TokensAreReplacedEverywhereOnce) {
  struct Case {
    const char* text;
    const char* p0;
    const char* p1;
    const char* expected;
  };
  for (const Case& c : {
           Case{"a$0b$0c$0", "X", "", "aXbXcX"},           // three times, the same parameter
           Case{"a$1b", "X", "", "ab"},                    // an empty parameter removes the token
           Case{"$0!", "$1", "Z", "Z!"},                   // a later token brought in by a parameter
           Case{"a$0b$0", "<$0>", "", "a<$0>b<$0>"},       // a parameter holding its own token
           Case{"$0$0$0", "$0$0", "", "$0$0$0$0$0$0"},
           Case{"no tokens", "X", "Y", "no tokens"},
       }) {
    set_parameter(0, c.p0);
    set_parameter(1, c.p1);
    set_message(c.text);
    call_(SubstituteTextTokens, VM_FN(SubstituteTextTokens));
    EXPECT_EQ(message(), c.expected) << c.text;
  }
}

TEST_F(GameTextsTest, LongTextsKeepTheirTailAndAreCutAt1023) {
  // A tail of more than 516 characters behind the token comes through whole.
  const std::string tail(900, 't');
  set_parameter(2, "param");
  set_message("head $2" + tail);
  call_(SubstituteTextTokens, VM_FN(SubstituteTextTokens));
  EXPECT_EQ(message(), "head param" + tail);

  // Growth past 1,023 characters is cut there, and nothing past the buffer changes.
  mark_buffer();
  set_parameter(2, std::string(31, 'p'));
  set_message(std::string(40, '$') + std::string(20, 'x') + "$2$2$2" + std::string(900, 'y'));
  call_(SubstituteTextTokens, VM_FN(SubstituteTextTokens));
  const std::string text = message();
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.substr(60, 93), std::string(93, 'p'));
  EXPECT_EQ(text.back(), 'y');
  EXPECT_EQ(bytes_behind(), std::string(kBehind, 'M'));

  // A message with no terminator in its buffer is cut before the search.
  vm_fill_far(gg_addr(gg::g_messageText), 'q', gg::g_messageText.count);
  call_(SubstituteTextTokens, VM_FN(SubstituteTextTokens));
  EXPECT_EQ(message(), std::string(1023, 'q'));
  EXPECT_EQ(bytes_behind(), std::string(kBehind, 'M'));
}

TEST_F(GameTextsTest, LogicalWidthBecomesPixelsTruncatedTowardZero) {
  // A font of one-pixel characters in the current port: a cut text keeps the pixel width less the
  // 4-pixel reserve, so what remains of 100 characters shows the width the truncation was given.
  FntDesc desc;
  desc.face = "Narrow";
  desc.blank_width = 1;
  const uint16_t dc = CreateCompatibleDC(0);
  SelectObject(dc, make_font(desc));
  const FarPtr port = scratch(0xC200);
  vm_write16(vm_far_add(port, 2), dc);
  gg_write32(gg::g_graf, 0, port);
  const std::string hundred(100, 'n');
  for (const auto& [width, pixels] : {std::pair{100, 160}, {50, 80}, {7, 11}, {-7, -11}, {0, 0}, {2100, -3193}}) {
    SCOPED_TRACE(width);
    const FarPtr text = put_text(kTextArea + 0x20, hundred);
    call_(TruncateStringToLogicalWidth, VM_FN(TruncateStringToLogicalWidth), Dword{text}, w(width));
    EXPECT_EQ(read_text(text), pixels >= 100 ? hundred : std::string(std::max(pixels - 4, 0), 'n') + ".");
  }
  DeleteDC(dc);
}

}  // namespace
