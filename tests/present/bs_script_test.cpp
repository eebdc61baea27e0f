// The Birth script's shape check over the rule set's Birth-shaped script and broken copies of it,
// the table of positions it records, and the DOS engine's Birth progress mapped onto frames.
#include <gtest/gtest.h>

#include <functional>

#include "present/birth/bs_script.h"
#include "support/game_rules.h"

namespace {

std::vector<BirthScriptItem> bs_items(const std::vector<GameRules::MovieEntry>& entries) {
  std::vector<BirthScriptItem> items;
  for (const GameRules::MovieEntry& e : entries) {
    BirthScriptItem it;
    it.kind = e.kind;
    it.left = e.rect[0], it.top = e.rect[1], it.right = e.rect[2], it.bottom = e.rect[3];
    it.start_frame = e.start, it.end_frame = e.end;
    it.param1 = e.param[0], it.param2 = e.param[1], it.param3 = e.param[2], it.param4 = e.param[3];
    items.push_back(it);
  }
  return items;
}

std::vector<BirthScriptItem> bs_birth() { return bs_items(GameRules::birth_shape(1000)); }

BirthScriptItem* bs_nth(std::vector<BirthScriptItem>& items, int16_t kind, int32_t n) {
  for (BirthScriptItem& it : items)
    if (it.kind == kind && n-- == 0) return &it;
  return nullptr;
}

TEST(BsCheckScript, TheBirthsShapeFillsThePositions) {
  std::vector<BirthScriptItem> items = bs_birth();
  ASSERT_EQ(items.size(), 78u);
  int32_t p[kBsPositions];
  const char* message = nullptr;
  ASSERT_EQ(bs_check_script(items.data(), static_cast<int32_t>(items.size()), p, &message), 0) << message;
  EXPECT_STREQ(message, "");
  EXPECT_EQ(p[0], 0);
  for (int32_t s = 1; s <= 8; ++s) {
    const int32_t b = 1000 + 60 * (s - 1);
    EXPECT_EQ(p[s], b + 1);
    EXPECT_EQ(p[9 + 4 * s], b + 1);
    EXPECT_EQ(p[10 + 4 * s], b + 9);
    EXPECT_EQ(p[11 + 4 * s], 8);
    EXPECT_EQ(p[12 + 4 * s], 1);
    EXPECT_EQ(p[49 + 4 * (s - 1)], b + 51);
    EXPECT_EQ(p[50 + 4 * (s - 1)], b + 59);
  }
  for (int32_t i : {9, 10, 11, 12, 45, 46, 47, 48, 81, 126}) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(p[82], 1010);
  EXPECT_EQ(p[127], 1015);
  EXPECT_EQ(p[125], 1000 + 7 * 60 + 10 + 28);
  EXPECT_EQ(p[170], 1000 + 7 * 60 + 15 + 28);
  EXPECT_EQ(p[171], 1000 + 7 * 60 + 60);
}

TEST(BsCheckScript, EachBreakHasItsMessage) {
  using Break = std::function<void(std::vector<BirthScriptItem>&)>;
  struct Case {
    const char* what;
    Break edit;
    const char* message;
  };
  auto swap_texts = [](std::vector<BirthScriptItem>& v) {
    std::swap(bs_nth(v, kBsText, 1)->param2, bs_nth(v, kBsText, 2)->param2);
  };
  const Case cases[] = {
      {"caption 3 before 2", swap_texts, "the texts are not STR# 139 #1..#44 in frame order"},
      {"another list", [](auto& v) { bs_nth(v, kBsText, 5)->param1 = 130; }, "the texts are not STR# 139 #1..#44 in frame order"},
      {"a caption of no length", [](auto& v) { bs_nth(v, kBsText, 0)->end_frame = 1010; },
       "the texts are not STR# 139 #1..#44 in frame order"},
      {"a caption on the last one's end", [](auto& v) { bs_nth(v, kBsText, 1)->start_frame = 1015; },
       "the texts are not STR# 139 #1..#44 in frame order"},
      {"a 45th caption", [](auto& v) { v.push_back(*bs_nth(v, kBsText, 43)); }, "the texts are not STR# 139 #1..#44 in frame order"},
      {"nine swaps", [](auto& v) { BirthScriptItem s = *bs_nth(v, kBsSwapAndShow, 7); s.start_frame = 9000; v.push_back(s); },
       "the SwapAndShow items are not eight in frame order"},
      {"a swap on the last one's frame", [](auto& v) { bs_nth(v, kBsSwapAndShow, 1)->start_frame = 1001; },
       "the SwapAndShow items are not eight in frame order"},
      {"a fill item", [](auto& v) { v[3].kind = 8; }, "an item type the Birth script does not have"},
      {"seven swaps", [](auto& v) { bs_nth(v, kBsSwapAndShow, 7)->kind = kBsSetFont; }, "not eight SwapAndShow items and 44 texts"},
      {"43 captions", [](auto& v) { bs_nth(v, kBsText, 43)->kind = kBsSetFont; }, "not eight SwapAndShow items and 44 texts"},
      {"a fade shorter than its steps", [](auto& v) { bs_nth(v, kBsFadeIn, 2)->end_frame = 1128; },
       "a fade that does not reach its full level"},
      {"a fade of no steps", [](auto& v) { bs_nth(v, kBsFadeOut, 2)->param1 = 0; }, "a fade that does not reach its full level"},
      {"a FadeIn off its swap", [](auto& v) { bs_nth(v, kBsFadeIn, 2)->start_frame = 1120; },
       "a FadeIn that does not start at a SwapAndShow"},
      {"two FadeIns of a scene", [](auto& v) { bs_nth(v, kBsFadeIn, 2)->start_frame = 1061; },
       "a FadeIn that does not start at a SwapAndShow"},
      {"FadeOuts out of order", [](auto& v) { bs_nth(v, kBsFadeOut, 3)->start_frame = 1100; },
       "the FadeOut items are not eight in frame order"},
      {"seven FadeOuts", [](auto& v) { bs_nth(v, kBsFadeOut, 7)->kind = kBsSetFont; }, "not eight FadeOut items"},
      {"a FadeOut past the next swap", [](auto& v) { bs_nth(v, kBsFadeOut, 0)->end_frame = 1062; },
       "a FadeOut outside its scene"},
      {"a FadeOut before its swap", [](auto& v) {
         BirthScriptItem* f = bs_nth(v, kBsFadeOut, 0);
         f->start_frame = 1001, f->end_frame = 1059;
       },
       "a FadeOut outside its scene"},
  };
  for (const Case& c : cases) {
    std::vector<BirthScriptItem> items = bs_birth();
    c.edit(items);
    int32_t p[kBsPositions];
    const char* message = nullptr;
    EXPECT_EQ(bs_check_script(items.data(), static_cast<int32_t>(items.size()), p, &message), -1) << c.what;
    EXPECT_STREQ(message, c.message) << c.what;
  }
  // A scene without its FadeIn: the FadeIns go to the other scenes in turn.
  std::vector<BirthScriptItem> items = bs_birth();
  bs_nth(items, kBsFadeIn, 4)->kind = kBsSetFont;
  int32_t p[kBsPositions];
  const char* message = nullptr;
  EXPECT_EQ(bs_check_script(items.data(), static_cast<int32_t>(items.size()), p, &message), -1);
  EXPECT_STREQ(message, "a SwapAndShow without its FadeIn");
  EXPECT_EQ(bs_check_script(nullptr, 5, p, &message), -1);
  EXPECT_STREQ(message, "no script");
  EXPECT_EQ(bs_check_script(items.data(), 0, p, &message), -1);
  EXPECT_STREQ(message, "no script");
  for (int32_t v : p) EXPECT_EQ(v, 0);
}

TEST(BsSceneItem, MapsEachDosStepOntoTheScript) {
  std::vector<BirthScriptItem> items = bs_birth();
  int32_t p[kBsPositions];
  ASSERT_EQ(bs_check_script(items.data(), static_cast<int32_t>(items.size()), p, nullptr), 0);
  // The worked case: scene 3's FadeIn at 100, 8 steps of 3.
  p[9 + 12] = 100, p[10 + 12] = 124, p[11 + 12] = 8, p[12 + 12] = 3;
  struct Case {
    DosBirthState dos;
    int32_t frame;
    int32_t want;
  };
  const Case cases[] = {
      {{kBsDosFadeIn, 3, 200, 10, 205}, 0, 112},
      {{kBsDosFadeIn, 3, 200, 10, 199}, 0, 100},    // before its start: no progress
      {{kBsDosFadeIn, 3, 200, 10, 230}, 0, 124},    // past its length: every step
      {{kBsDosFadeIn, 3, 200, 0, 200}, 0, 124},     // no length: every step
      {{kBsDosFadeIn, 3, 200, 10, 205}, 150, 150},  // never back
      {{kBsDosFadeIn, 9, 200, 10, 205}, 77, 77},
      {{kBsDosPre, 0, 0, 0, 0}, 0, 1001},
      {{kBsDosFadeOut, 2, 0, 16, 8}, 0, 1051 + 4},  // FadeOut 0 (per 1), half way
      {{kBsDosFadeOut, 1, 0, 16, 8}, 5, 5},
      {{kBsDosPic, 2, 0, 0, 0}, 0, 1068},
      {{kBsDosText, 44, 0, 0, 0}, 0, 1458},
      {{kBsDosClear, 1, 0, 0, 0}, 0, 1015},
      {{kBsDosClear, 45, 0, 0, 0}, 9, 9},
      {{kBsDosBuilding, 0, 0, 0, 0}, 0, 1463},
      {{kBsDosPostFade, 0, 10, 8, 12}, 0, 1471 + 2},
      {{kBsDosSetup, 0, 0, 0, 0}, 0, 1480},
      {{kBsDosAbandoned, 3, 200, 10, 205}, 321, 321},
      {{kBsDosNone, 3, 200, 10, 205}, 12, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bs_scene_item(p, c.dos, c.frame), c.want) << "kind " << c.dos.kind << " value " << c.dos.value;
}

}  // namespace

namespace {

TEST(BsSceneItem, AFadeSpanningMoreThanHalfTheFrameRangeStillReachesItsEnd) {
  std::vector<BirthScriptItem> items = bs_birth();
  BirthScriptItem* swap = bs_nth(items, kBsSwapAndShow, 0);
  BirthScriptItem* fade = bs_nth(items, kBsFadeIn, 0);
  ASSERT_TRUE(swap && fade);
  swap->start_frame = fade->start_frame = -2000000000;
  fade->end_frame = 2000000000;
  int32_t p[kBsPositions];
  for (const int16_t steps : {int16_t{1}, int16_t{2}}) {
    fade->param1 = steps;
    ASSERT_EQ(bs_check_script(items.data(), static_cast<int32_t>(items.size()), p, nullptr), 0);
    EXPECT_EQ(bs_scene_item(p, {kBsDosFadeIn, 1, 0, 10, 5}, INT32_MIN), steps == 2 ? 0 : -2000000000) << steps;
    EXPECT_EQ(bs_scene_item(p, {kBsDosFadeIn, 1, 0, 10, 10}, INT32_MIN), 2000000000) << steps;
  }
}

TEST(BsCheckScript, ItemsReadFromTheGamesRecords) {
  const uint8_t record[30] = {7, 0, 16, 0, 4, 1, 0xF0, 1, 0x2C, 1, 0xE8, 3, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,
                              139, 0, 44, 0, 0x11, 4, 0xFE, 0xFF, 9, 9, 9, 9};
  const BirthScriptItem it = bs_item_from_record(record);
  EXPECT_EQ(it.kind, kBsText);
  EXPECT_EQ(it.left, 16);
  EXPECT_EQ(it.top, 260);
  EXPECT_EQ(it.right, 496);
  EXPECT_EQ(it.bottom, 300);
  EXPECT_EQ(it.start_frame, 1000);
  EXPECT_EQ(it.end_frame, -1);
  EXPECT_EQ(it.param1, 139);
  EXPECT_EQ(it.param2, 44);
  EXPECT_EQ(it.param3, 0x411);
  EXPECT_EQ(it.param4, -2);
}

}  // namespace
