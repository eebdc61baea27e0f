// The menu-text parser: labels without their "&" marks, up to a tab, and the mnemonic's place.
#include <gtest/gtest.h>

#include <cstring>

#include "w16/user/w16_observer_queries.h"

namespace {

TEST(W16MenuTextParse, LabelsAndMnemonics) {
  struct Case {
    const char* text;
    int32_t size;
    const char* label;
    int32_t mark;
  };
  const Case cases[] = {
      {"&File", 64, "File", 0},
      {"Save &As...\tCtrl+S", 64, "Save As...", 5},
      {"R&&D", 64, "R&D", -1},
      {"A&&&B", 64, "A&B", 2},
      {"&One &Two", 64, "One Two", 0},
      {"End&", 64, "End", -1},
      {"&\tTab", 64, "", -1},
      {"&Hello", 4, "Hel", 0},
      {"Hel&lo", 4, "Hel", -1},
      {"x", 1, "", -1},
  };
  for (const Case& c : cases) {
    char out[64];
    int32_t mark = 99;
    const int32_t n = w16_menu_text_parse(c.text, out, c.size, &mark);
    EXPECT_STREQ(out, c.label) << c.text;
    EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.label))) << c.text;
    EXPECT_EQ(mark, c.mark) << c.text;
  }
}

}  // namespace
