// The drop-down mirrored from the game's menu tracking: its entries, marks and position, its
// generation, the game points its presses map to, the titles' slack and the Advisors lines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "m68/scenes/m68_drop_down.h"
#include "m68_core_fixture.h"
#include "support/edition_m68.h"
#include "support/edition_windows.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr uint16_t kDropWindow = 0x300, kDropBar = 50, kDropPopup = 60;

CoreMenuItem drop_item(const char* label, uint16_t flags = 0, uint16_t id = 0, W16Rect rect = {}) {
  CoreMenuItem item{};
  std::snprintf(item.label, sizeof item.label, "%s", label);
  item.flags = flags;
  item.id = id;
  item.rect = rect;
  item.rect_known = rect.right > rect.left ? 1 : 0;
  return item;
}

class DropDownTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68DropDown drop{};

  void open(const char* title, std::vector<CoreMenuItem> items, int32_t selection = -1) {
    if (opened == nullptr) {
      M68AmigaEdition amiga;
      M68AtariEdition st;
      const auto lines = [](auto& e) {
        e.put_string(36, 524, " Lead\n Trade\n War\n");
        e.put_string(36, 616, " Folk\n Arts\n Law\n");
        return e.all();
      };
      opened = std::make_unique<M68OpenedSource>(GetParam(), atari() ? lines(st) : lines(amiga));
      ASSERT_NE(opened->source, nullptr) << opened->message;
    }
    const std::vector<std::string> titles = {"File", "Orders", title};
    std::vector<W16Rect> rects;
    std::vector<CoreMenuItem> bar;
    for (size_t i = 0; i < titles.size(); ++i) {
      const W16Rect r{static_cast<int16_t>(10 + 60 * i), 0, static_cast<int16_t>(60 + 60 * i), 18};
      rects.push_back(r);
      bar.push_back(drop_item(titles[i].c_str(), 0, 0, r));
    }
    game.menu_bars[kDropWindow] = {kDropBar, rects};
    game.menu_items[kDropBar] = bar;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].rect_known == 0 && (items[i].flags & 0x0800) == 0)
        items[i].rect = W16Rect{130, static_cast<int16_t>(20 + 16 * i), 230, static_cast<int16_t>(36 + 16 * i)},
        items[i].rect_known = 1;
    game.menu_items[kDropPopup] = items;
    game.menu_tracked = 1;
    game.menu = W16MenuState{};
    game.menu.owner = kDropWindow;
    game.menu.open_count = 1;
    game.menu.levels[0].menu = kDropBar;
    game.menu.levels[0].selected_rect = rects[2];
    game.menu.levels[1].menu = kDropPopup;
    game.menu.levels[1].count = static_cast<uint16_t>(items.size());
    game.menu.levels[1].selection = static_cast<uint16_t>(selection);
    game.menu.levels[1].level_rect = W16Rect{128, 18, 232, static_cast<int16_t>(22 + 16 * items.size())};
  }
  int32_t refresh() { return m68_drop_down_refresh(&drop, opened->source, kDropWindow); }
};

TEST_P(DropDownTest, EntriesCountItemsOnlyWithMarksAndTheHighlight) {
  open("World", {drop_item("One", 0x0008), drop_item("", 0x0800), drop_item("Two", 0x0001)}, 2);
  ASSERT_EQ(refresh(), 1);
  EXPECT_EQ(drop.shown, 1);
  EXPECT_EQ(drop.list.line_count, 3);
  EXPECT_EQ(drop.list.item_count, 2);
  EXPECT_EQ(drop.entry_item[0], 0);
  EXPECT_EQ(drop.entry_item[1], 2);
  EXPECT_EQ(drop.highlighted, 1);
  EXPECT_EQ(drop.list.disabled_items, 2u);
  EXPECT_EQ(drop.list.text[drop.list.lines[0].start], '^');
  EXPECT_EQ(drop.list.text[drop.list.lines[2].start], ' ');
  EXPECT_EQ(drop.list.x, 144);
  EXPECT_EQ(drop.list.y, 8);
  // The same content keeps the generation; closing adds one; another window is not followed.
  const int32_t g = drop.generation;
  ASSERT_EQ(refresh(), 1);
  EXPECT_EQ(drop.generation, g);
  game.menu.owner = 0x999;
  EXPECT_EQ(refresh(), -1);
  EXPECT_EQ(drop.shown, 1);
  game.menu_tracked = 0;
  EXPECT_EQ(refresh(), 0);
  EXPECT_EQ(drop.shown, 0);
  EXPECT_EQ(drop.generation, g + 1);
}

TEST_P(DropDownTest, RefusalsLeaveTheRecordAndWideBoxesMoveLeft) {
  std::vector<CoreMenuItem> many(23, drop_item("x"));
  open("World", many);
  EXPECT_EQ(refresh(), -1);
  EXPECT_EQ(drop.shown, 0);
  open("Unknown", {drop_item("One")});
  EXPECT_EQ(refresh(), -1);
  open("Qorlexicon", {drop_item("A rather long entry of the lexicon")});
  ASSERT_EQ(refresh(), 1);
  EXPECT_LE(drop.list.x + drop.list.width, 317);
  if (182 + drop.list.width > 317) EXPECT_EQ(drop.list.x + drop.list.width, 317);
}

TEST_P(DropDownTest, PressesMapToTheGamesItemsSeparatorsAndTheCorner) {
  open("World", {drop_item("One"), drop_item("", 0x0800, 0, W16Rect{130, 36, 230, 40}), drop_item("Two")});
  ASSERT_EQ(refresh(), 1);
  const M68MenuList& l = drop.list;
  int32_t gx = 0, gy = 0;
  const int32_t line_y = [&](int32_t line) { return l.y + 4 + line * l.line_height + l.line_height / 2; }(2);
  ASSERT_EQ(m68_drop_down_target(&drop, l.x + 10, line_y, &gx, &gy), 1);
  EXPECT_EQ(gx, 180);
  EXPECT_EQ(gy, (52 + 68) / 2) << "entry 1 is the third item";
  ASSERT_EQ(m68_drop_down_target(&drop, l.x + 10, l.y + 4 + l.line_height + 1, &gx, &gy), 1);
  EXPECT_EQ(gy, 38) << "the separator's own item";
  ASSERT_EQ(m68_drop_down_target(&drop, l.x + 10, l.y + l.height + 1, &gx, &gy), 1);
  EXPECT_EQ(gx, 128);
  EXPECT_EQ(gy, 18) << "the popup's top-left corner";
  ASSERT_EQ(m68_drop_down_target(&drop, 300, 150, &gx, &gy), 1);
  EXPECT_EQ(gx, -1);
  game.menu.levels[1].menu = 61;
  EXPECT_EQ(m68_drop_down_target(&drop, l.x + 10, line_y, &gx, &gy), 0);
}

TEST_P(DropDownTest, TitlesHaveThreePixelsOfSlack) {
  open("World", {drop_item("One")});
  const int32_t w1 = m68_menu_title_width(opened->source, 1);
  EXPECT_EQ(m68_menu_title_at(opened->source, 64 - 3), 1);
  EXPECT_NE(m68_menu_title_at(opened->source, 64 - 4), 1);
  EXPECT_EQ(m68_menu_title_at(opened->source, 64 + w1 + 3), 1);
  EXPECT_EQ(m68_menu_x(5), -1);
  EXPECT_STREQ(m68_menu_name(2), "Advisors");
  EXPECT_STREQ(m68_menu_name(-1), "");
}

TEST_P(DropDownTest, AdvisorsShowTheEditionsLinesInIdOrder) {
  open("Advisors", {drop_item("c", 0, 403), drop_item("a", 0, 401), drop_item("", 0x0800), drop_item("f", 0x0002, 406),
                    drop_item("b", 0, 402), drop_item("e", 0, 405), drop_item("d", 0x0008, 404)});
  ASSERT_EQ(refresh(), 1);
  EXPECT_EQ(drop.list.line_count, 6);
  const int32_t want[6] = {1, 4, 0, 6, 5, 3};
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(drop.entry_item[k], want[k]) << k;
  EXPECT_EQ(drop.list.disabled_items, 1u << 5);
  EXPECT_EQ(drop.list.text[drop.list.lines[3].start], '^');
  EXPECT_EQ(std::string(drop.list.text + drop.list.lines[0].start + 1, 4), "Lead");
  open("Advisors", {drop_item("a", 0, 401), drop_item("a", 0, 401)});
  const int32_t g = drop.generation;
  EXPECT_EQ(refresh(), -1) << "a repeated id";
  EXPECT_EQ(drop.generation, g);
}

// The whole program's editions carry the Advisors lines (m68_advisors_strings): over the synthetic Windows edition's
// own Advisors popup the drop-down shows them; an edition without them shows none, and the map scene's F1 to F6
// then find the game not ready.
TEST_P(DropDownTest, TheWholeProgramsEditionsShowTheAdvisorsOverTheSyntheticEditionsPopup) {
  std::vector<CoreMenuItem> popup;
  for (const NeMenuItem& group : edition_menu()) {
    CoreMenuItem title{};
    int32_t mark = -1;
    w16_menu_text_parse(group.text.c_str(), title.label, sizeof title.label, &mark);
    if (std::strcmp(title.label, m68_menu_name(2)) != 0) continue;
    for (const NeMenuItem& item : group.popup) popup.push_back(drop_item(item.text.c_str(), item.flags, item.id));
  }
  ASSERT_EQ(popup.size(), 6u) << "the synthetic edition has no Advisors menu of six reports";
  opened = std::make_unique<M68OpenedSource>(GetParam(), m68_edition_with_strings(atari(), m68_advisors_strings()));
  ASSERT_NE(opened->source, nullptr) << opened->message;
  open("Advisors", popup);
  ASSERT_EQ(refresh(), 1);
  ASSERT_EQ(drop.list.line_count, 6);
  for (int32_t k = 0; k < 6; ++k) EXPECT_EQ(drop.entry_item[k], k);
  EXPECT_EQ(std::string(drop.list.text + drop.list.lines[5].start + 1, 7), "Science");
  opened = std::make_unique<M68OpenedSource>(GetParam(), m68_edition_with_strings(atari(), {}));
  ASSERT_NE(opened->source, nullptr) << opened->message;
  EXPECT_EQ(refresh(), -1) << "without the edition's lines";
}

INSTANTIATE_TEST_SUITE_P(Editions, DropDownTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
