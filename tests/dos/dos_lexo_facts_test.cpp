// The fact lists of the Qorlexicon's entry pages, built from the edition's tables and its marker
// texts ("T<n>" for text n): places, colours and lines of the advance, improvement, unit and
// terrain items, the cut line, the full list and the source line.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dos_lexo_fixture.h"

namespace {

// Builds go through dos_lexo_build_facts with the inherited context_ or a changed context, so each
// test sees exactly the items the builder reported.
class LexoFactsTest : public DosLexoTest {
 protected:
  std::string name(int32_t category, int32_t index) { return dos_lexo_test_name(context_, category, index); }
  // The defaults suit tests that don't check placement. The advance tests expect the kind 2 item
  // at y 48 whatever y is passed, and its x follows the x argument.
  std::vector<DosLexoItem> build(const DosLexoContext& context, int32_t category, int32_t topic, int32_t y = 20,
                                 int32_t x = 160, int32_t colour = 15, int32_t capacity = kDosLexoItemCapacity) {
    // At least one element is allocated even for capacity 0, so data() points at a real item,
    // while the builder still gets the capacity as asked.
    std::vector<DosLexoItem> items(static_cast<size_t>(capacity > 0 ? capacity : 1));
    const int32_t n = dos_lexo_build_facts(&context, category, topic, y, x, colour, items.data(), capacity);
    // Cutting the vector to the returned count makes size() the number of items built, which the
    // tests rely on when they check for empty or exact lists.
    items.resize(static_cast<size_t>(n));
    return items;
  }
};

// Expected values of one item. The text is a std::string so that a marker and a looked-up name can
// be joined, as in "T22" + name(0, 35).
struct LexoItemShape {
  uint8_t kind, colour;
  int16_t x, y, argument;
  std::string text;
};

// A size mismatch ends this helper before the loop can index past the shorter list. It doesn't
// stop the calling test, which runs on after the failure.
void expect_items(const std::vector<DosLexoItem>& items, const std::vector<LexoItemShape>& shapes) {
  ASSERT_EQ(items.size(), shapes.size());
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    EXPECT_EQ(items[i].kind, shapes[i].kind);
    EXPECT_EQ(items[i].colour, shapes[i].colour);
    EXPECT_EQ(items[i].x, shapes[i].x);
    EXPECT_EQ(items[i].y, shapes[i].y);
    EXPECT_EQ(items[i].argument, shapes[i].argument);
    EXPECT_EQ(items[i].text, shapes[i].text);
  }
}

// With y 20 the prerequisite line stands at 28 and the heading T24 at 44. As nothing needs the
// advance, T32 shares y 44 with the heading instead of starting a list below it.
TEST_F(LexoFactsTest, AdvanceThatNothingNeedsGivesFourItems) {
  // Advance 71: first prerequisite 35, no second; nothing names 71.
  expect_items(build(context_, 0, 71, 20, 160, 15), {{1, 1, 32, 28, 0, "T22" + name(0, 35)},
                                                     {1, 1, 32, 44, 0, "T24"},
                                                     {1, 15, 32, 44, 0, "T32"},
                                                     {2, 7, 160, 48, 0, ""}});
}

// An advance is listed once for each prerequisite slot that names the topic, so 50 appears twice.
// A match in the first slot shows the second prerequisite between T25 and T26; a match in the
// second slot shows the first between T27 and T28.
TEST_F(LexoFactsTest, AdvanceListsWhatNeedsItAndWhatItAllows) {
  DosLexoTables t(context_);
  t.advance(50)[20] = 40;  // advance 50 names 40 as both prerequisites
  t.advance(50)[21] = 40;
  t.context.human = 3;
  // Advance 40 (first prerequisite 20, no second): needed by 42 (as its second, its first 21) and
  // twice by 50; unit 5 and improvement 20 need it.
  DosLexoTables::word(t.unit(5), 32, 40);
  const std::string n40 = name(0, 40);
  // From y 10 the advance lines step by 8: 42, 50, 58. The unit's kind 3 item follows at 66 with
  // its text 4 lower, then the improvement's kind 4 item at 80 with its text 2 lower. The kind 2
  // item comes last in the list although its y is 48.
  expect_items(build(t.context, 0, 40, 10), {
                                                {1, 1, 32, 18, 0, "T22" + name(0, 20)},
                                                {1, 1, 32, 34, 0, "T24"},
                                                {1, 9, 40, 42, 0, name(0, 42) + "T27" + name(0, 21) + "T28"},
                                                {1, 9, 40, 50, 0, name(0, 50) + "T25" + n40 + "T26"},
                                                {1, 9, 40, 58, 0, name(0, 50) + "T27" + n40 + "T28"},
                                                {3, 0, 40, 66, 64 + 96 + 5, ""},
                                                {1, 12, 60, 70, 0, name(2, 5) + "T29"},
                                                {4, 0, 40, 80, 20, ""},
                                                {1, 2, 60, 82, 0, name(1, 20) + "T30"},
                                                {2, 7, 160, 48, 0, ""},
                                            });
}

TEST_F(LexoFactsTest, WondersTakeText31AndOnlyPrerequisiteTwoMayStand) {
  DosLexoTables t(context_);
  // The cast stores -1 as byte 255, which marks the slot as empty. No T22 line is built then, and
  // the T23 line becomes the first item.
  t.advance(60)[20] = static_cast<uint8_t>(-1);  // only the second prerequisite (58)
  const auto items = build(t.context, 0, 60);  // improvement 40 needs advance 60
  ASSERT_GE(items.size(), 4u);
  EXPECT_EQ(std::string(items[0].text), "T23" + name(0, 58));
  bool wonder = false;
  // The line is searched for by text, since its position depends on what else in the tables needs
  // advance 60.
  for (const DosLexoItem& item : items) wonder |= std::string(item.text) == name(1, 40) + "T31";
  EXPECT_TRUE(wonder);
}

struct LexoSource {
  int8_t source;
  const char* name;
  std::string line;
};

TEST_F(LexoFactsTest, SourceLine) {
  // Source 3 puts the name between T35 and T36. Source 9 leaves it out even though source_name is
  // filled, and -1 still yields the item, with an empty text.
  const LexoSource cases[] = {{-2, "", "T33"}, {0, "", "T34"}, {-1, "", ""}, {3, "Qores", "T35QoresT36"},
                              {9, "Qores", "T35T36"}};
  for (const LexoSource& c : cases) {
    DosLexoContext context = context_;
    context.source = c.source;
    std::snprintf(context.source_name, sizeof context.source_name, "%s", c.name);
    const auto items = build(context, 0, 71, 20, 204);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[3].kind, 2);
    EXPECT_EQ(items[3].x, 204);
    EXPECT_EQ(items[3].y, 48);
    // The braces widen the int8_t to int; streamed as it is, it would print as a character.
    EXPECT_EQ(std::string(items[3].text), c.line) << int{c.source};
  }
}

// Markers and numbers run together in these texts: "T38120T39" is T38, 120, T39, the cost 12 times
// ten, and "T400" is T40 followed by upkeep 0. Likewise "T43270T44" holds 270 from the unit's word
// 27, while 26, 0 and 2 appear unscaled.
TEST_F(LexoFactsTest, ImprovementAndUnitLines) {
  // Improvement 12: cost 12, upkeep 0, prerequisite 32.
  expect_items(build(context_, 1, 12, 30), {{1, 9, 12, 30, 0, "T37" + name(0, 32)},
                                            {1, 9, 12, 38, 0, "T38120T39"},
                                            {1, 12, 12, 46, 0, "T400"}});
  // Unit 25: words 16 2, 20 26, 22 0, 24 27, prerequisite 35.
  expect_items(build(context_, 2, 25, 40), {{1, 9, 100, 40, 0, "T41" + name(0, 35) + "T42"},
                                            {1, 9, 100, 48, 0, "T43270T44"},
                                            {1, 12, 100, 56, 0, "T4526"},
                                            {1, 12, 100, 64, 0, "T460"},
                                            {1, 0, 100, 72, 0, "T472"}});
  // A prerequisite outside 0-71 leaves its name out; a negative cost keeps its sign.
  DosLexoTables t(context_);
  // 72 is the first index past the advances. The line stays in the list with its marker alone, so
  // the count remains 3.
  DosLexoTables::word(t.improvement(12), 28, 72);
  DosLexoTables::word(t.improvement(12), 24, -5);
  const auto items = build(t.context, 1, 12, 30);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_STREQ(items[0].text, "T37");
  EXPECT_STREQ(items[1].text, "T38-50T39");
  // Beyond their tables: nothing.
  EXPECT_TRUE(build(context_, 1, 0).empty());
  // 46, unit 28 and terrain 12 probe the upper ends of their tables, and category 4 has no fact
  // list at all.
  EXPECT_TRUE(build(context_, 1, 46).empty());
  EXPECT_TRUE(build(context_, 2, 28).empty());
  EXPECT_TRUE(build(context_, 4, 3).empty());
  EXPECT_TRUE(build(context_, 3, 12).empty());
}

TEST_F(LexoFactsTest, TerrainRunsAndSummary) {
  // Terrain 1: rows 1 and 13, rule -1/-1. Row 1: f 1, s 1, d 0; row 13: f 1, s 1, d 0.
  expect_items(build(context_, 3, 1, 20), {{1, 1, 12, 20, 0, name(3, 1)},
                                           {1, 9, 16, 28, 0, "T481T53"},
                                           {1, 9, 16, 36, 0, "T541T59"},
                                           {1, 9, 16, 44, 0, "T600T631T64"},
                                           {1, 1, 12, 56, 0, name(3, 13)},
                                           {1, 9, 16, 64, 0, "T481T53"},
                                           {1, 9, 16, 72, 0, "T541T59"},
                                           {1, 9, 16, 80, 0, "T600T631T64"},
                                           {1, 9, 16, 92, 0, "T66"},
                                           {1, 9, 16, 100, 0, "T67"},
                                           {1, 12, 12, 112, 0, "T681T69"},
                                           {1, 12, 12, 120, 0, "T70-50T71"}});

  DosLexoTables t(context_);
  // A rule of -1 adds nothing, and each step below it adds one: -2 turns f 1 into 2 after T50, and
  // -3 turns s 1 into 3 after T56. Byte 16 is d, shown as 3 and then as 4 after T63.
  DosLexoTables::word(t.rule(1), 0, -2);
  DosLexoTables::word(t.rule(1), 4, -3);
  t.terrain(1)[16] = 3;
  auto items = build(t.context, 3, 1, 20);
  ASSERT_GE(items.size(), 4u);
  EXPECT_STREQ(items[1].text, "T481T502T52T53");
  EXPECT_STREQ(items[2].text, "T541T563T57T58T59");
  EXPECT_STREQ(items[3].text, "T603T61T62T634T64");
  // The rule edits above still apply, so f 3 gives 3 and 4. T49 and T51 now appear, which they
  // didn't for 1 and 2.
  t.terrain(1)[14] = 3;
  items = build(t.context, 3, 1, 20);
  EXPECT_STREQ(items[1].text, "T483T49T504T51T52T53");

  // Terrain 11: text 55 in the second line; a third line only where d is set.
  items = build(context_, 3, 11, 20);
  ASSERT_GE(items.size(), 4u);
  EXPECT_STREQ(items[2].text, "T54T551T59");
  EXPECT_STREQ(items[3].text, "T603T61T62");
}

TEST_F(LexoFactsTest, SpecialRunsAndTerrainSeven) {
  // Terrain 4's row has 2 at byte 14: no special resource run.
  auto items = build(context_, 3, 4);
  for (const DosLexoItem& item : items) EXPECT_NE(std::string(item.text), name(3, 16));
  // Terrain 7 gets text 65 in its first run only.
  items = build(context_, 3, 7);
  // Both positions start at -1 for "not found". The count of T65 has to be checked too, because a
  // seven_at left at -1 would pass the order check.
  int32_t sevens = 0, special_at = -1, seven_at = -1;
  for (size_t i = 0; i < items.size(); ++i) {
    if (std::string(items[i].text) == "T65") ++sevens, seven_at = static_cast<int32_t>(i);
    if (std::string(items[i].text) == name(3, 19)) special_at = static_cast<int32_t>(i);
  }
  EXPECT_EQ(sevens, 1);
  ASSERT_GE(special_at, 0);
  EXPECT_LT(seven_at, special_at);
  // No rule row, or no row at all: nothing.
  DosLexoTables t(context_);
  // Seven rows of 12 leave indexes 0 to 6, so terrain 7 loses its rule row while terrain 6 keeps
  // its own.
  t.rows[4].resize(12 * 7);
  t.rebind();
  EXPECT_TRUE(build(t.context, 3, 7).empty());
  EXPECT_FALSE(build(t.context, 3, 6).empty());
}

TEST_F(LexoFactsTest, SummaryValueOfByte13) {
  // The value shown is the byte times 50, less 100: 3 gives 50 and 0 gives -100. The byte is read
  // as signed, so a stored 255 counts as -1 and gives -150.
  const int32_t cases[][2] = {{1, -50}, {2, 0}, {3, 50}, {0, -100}, {-1, -150}};
  for (const auto& c : cases) {
    DosLexoTables t(context_);
    t.terrain(0)[13] = static_cast<uint8_t>(c[0]);
    const auto items = build(t.context, 3, 0);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(std::string(items.back().text), "T70" + std::to_string(c[1]) + "T71") << c[0];
  }
}

TEST_F(LexoFactsTest, LinesAreCutAt71AndTheListKeepsWhatFits) {
  const std::string long_text(68, 'w');
  DosLexoContext context = context_;
  // The context holds only the pointer, so long_text must outlive the builds and stay unchanged.
  context.texts[22] = long_text.c_str();
  // 68 and the name of advance 35 pass 71 characters.
  auto items = build(context, 0, 71);
  ASSERT_EQ(items.size(), 4u);
  const std::string whole = long_text + name(0, 35);
  EXPECT_EQ(std::string(items[0].text), whole.substr(0, 71));
  const std::string longer(80, 'v');
  context.texts[24] = longer.c_str();
  items = build(context, 0, 71);
  EXPECT_EQ(std::string(items[1].text), longer.substr(0, 71));

  // More than three items are needed here, or a capacity of 3 would cut nothing off.
  const auto all = build(context_, 0, 40);
  ASSERT_GT(all.size(), 3u);
  const auto three = build(context_, 0, 40, 20, 160, 15, 3);
  ASSERT_EQ(three.size(), 3u);
  // memcmp compares whole items, so the bytes behind the end of the text have to match as well.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(std::memcmp(&three[i], &all[i], sizeof all[i]), 0);
  DosLexoItem item;
  // These calls bypass build, which would supply a buffer and a context of its own.
  EXPECT_EQ(dos_lexo_build_facts(&context_, 0, 40, 20, 160, 15, &item, 0), 0);
  EXPECT_EQ(dos_lexo_build_facts(&context_, 0, 40, 20, 160, 15, nullptr, 5), 0);
  EXPECT_EQ(dos_lexo_build_facts(nullptr, 0, 40, 20, 160, 15, &item, 1), 0);
}

TEST_F(LexoFactsTest, AppendAdvanceStaysInsideTheLine) {
  char line[8] = "ab";
  const std::string n = name(0, 10);
  // The result is the new length: 2 characters plus the 5 of the name that fit, with the eighth
  // byte kept for the terminator.
  EXPECT_EQ(dos_lexo_append_advance(&context_, line, 2, sizeof line, 10), 7);
  EXPECT_EQ(std::string(line), ("ab" + n).substr(0, 7));
  EXPECT_EQ(dos_lexo_append_advance(&context_, line, 7, sizeof line, 10), 7);
  EXPECT_EQ(line[7], 0);
  char other[8] = "xy";
  // 72 and -1 lie just outside the advance range; both leave the text and its length as they were.
  EXPECT_EQ(dos_lexo_append_advance(&context_, other, 2, sizeof other, 72), 2);
  EXPECT_EQ(dos_lexo_append_advance(&context_, other, 2, sizeof other, -1), 2);
  EXPECT_STREQ(other, "xy");
}

}  // namespace
