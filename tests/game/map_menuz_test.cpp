// The menu engine through its own loop, the player scripted: the split of the menu text, the
// layout of one and two columns and of the pictures, the ways a menu ends and what it answers, the
// selection keys, the one-call options, and the text dialog around it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map_menuz_fixture.h"

namespace {

TEST_F(MenuZTest, APlainMessageEndsWithReturn) {
  const uint16_t result = run_menu(136, "Hello there", {typed(kReturn)});
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(gg_word(gg::g_menuActive), 0u);
  EXPECT_EQ(gg_word(gg::g_menuItemCount), 0u);
  EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), "Hello there") << "MenuZ splits its own copy";
}

}  // namespace

namespace {

TEST_F(MenuZTest, GoldenMessageAndTwoColumnMenu) {
  Shot message, menu;
  gg_set_word(gg::g_menuInitialSelection, 2);
  show("A message of some words that wraps over more than one line of the text area", {shoot(&message)});
  std::string sixteen = "Pick one";
  for (int i = 0; i < 16; ++i) sixteen += "_Choice " + std::to_string(i);
  gg_set_word(gg::g_menuInitialSelection, 5);
  show(sixteen, {shoot(&menu)});
  ASSERT_FALSE(message.rgb.empty());
  ASSERT_FALSE(menu.rgb.empty());
  expect_golden("menuz_message.png", message.rgb, message.width, message.height);
  expect_golden("menuz_two_columns.png", menu.rgb, menu.width, menu.height);
}

}  // namespace

namespace {

TEST_F(MenuZTest, SplitMenuTextCountsChoicesAndTheWidestLine) {
  const FarPtr port = opened(136);  // its font measures: a letter 5 pixels, a blank 3
  struct Case {
    const char* what;
    std::string text;
    uint16_t count;
    int16_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"no separator: a message", "Hello", 0, 150, {}},
      {"a leading one: no title, no minimum", "_Ab_Cde", 2, 15, {"Ab", "Cde"}},
      {"a trailing one: an empty last choice", "Q_Ab_", 2, 150, {"Ab", ""}},
      {"a choice wider than the minimum", "Q_" + std::string(31, 'x'), 1, 155, {std::string(31, 'x')}},
      {"an empty text", "", 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FarPtr text = put_text(0xD000, c.text), lines = scratch(0xD400), width = scratch(0xD480);
    EXPECT_EQ(call_(SplitMenuText, VM_FN(SplitMenuText), Dword{text}, Dword{lines}, Dword{width}), c.count);
    EXPECT_EQ(static_cast<int16_t>(vm_read16(width)), c.width);
    for (uint32_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(read_text(vm_read32(vm_far_add(lines, 4 * i))), c.lines[i]);
    EXPECT_EQ(call_.trace(), (std::vector<std::string>{"SplitMenuText<"})) << "watched on exit only";
  }
  // 24 choices at most: the 25th is not read (its separator stays).
  for (const int n : {24, 25}) {
    SCOPED_TRACE(n);
    std::string text = "T";
    for (int i = 0; i < n; ++i) text += "_c" + std::to_string(i);
    const FarPtr at = put_text(0xD000, text);
    EXPECT_EQ(call_(SplitMenuText, VM_FN(SplitMenuText), Dword{at}, Dword{scratch(0xD400)}, Dword{scratch(0xD480)}), 24u);
    const FarPtr last = vm_read32(scratch(0xD400 + 4 * 23));
    EXPECT_EQ(read_text(last), "c23");
    EXPECT_EQ(read_text(vm_far_add(last, 4)), n == 24 ? "" : "c24") << "the rest is left as it was";
  }
  close(port);
}

}  // namespace
