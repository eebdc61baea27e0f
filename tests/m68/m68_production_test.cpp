// The production menu in both editions over a fake game with the production dialog and its list
// box: the menu built in the edition's names, its pages and fonts, the heading cut to fit, the keys
// and clicks, and the choice carried out on the game's dialog one arrow per list notification.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/scenes/m68_production.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"

namespace {

constexpr uint16_t kProdDialog = 0x300, kProdList = 0x301, kProdOk = 0x302, kProdCancel = 0x303, kProdHelp = 0x304;
constexpr FarPtr kProdArgs = vm_far(0x1420, 0x1000);
constexpr FarPtr kProdValues = vm_far(0x1420, 0x1000 - 236);
constexpr FarPtr kProdDialogWord = vm_far(0x1420, 0x2000);
constexpr uint32_t kProdCity = 5;
const char* const kProdQuestion = "What shall we build in ";

int32_t prod_kind = 2, prod_scene = 9;
uint64_t prod_clock = 0;
std::vector<std::string> prod_texts;
int32_t prod_selection = 0;

class ProductionTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68ProductionModule* prod = nullptr;
  const M68ScreenHost saved_screen_host = m68_screen_host;
  InputEvent out[16] = {};

  void SetUp() override {
    prod_kind = atari() ? 3 : 2;
    prod_scene = 9;
    prod_clock = 0;
    prod_texts.clear();
    prod_selection = 0;
    m68_screen_host = M68ScreenHost{[] { return prod_kind; }, [](const M68Edition*) { return prod_clock; },
                                    [](const M68Edition*) { return prod_scene; }};
    // The game's list box, over the fake game's reads (which it puts back when it goes).
    m68_game_reads.listbox_count = [](uint16_t box) {
      return box == kProdList ? static_cast<int32_t>(prod_texts.size()) : -1;
    };
    m68_game_reads.listbox_text = [](uint16_t box, int32_t i, char* buffer, int32_t size) {
      if (box != kProdList || i < 0 || i >= static_cast<int32_t>(prod_texts.size())) return -1;
      std::snprintf(buffer, static_cast<size_t>(size), "%s", prod_texts[static_cast<size_t>(i)].c_str());
      return static_cast<int32_t>(std::strlen(buffer));
    };
    m68_game_reads.listbox_selection = [](uint16_t box) { return box == kProdList ? prod_selection : -1; };
    opened = std::make_unique<M68OpenedSource>(GetParam(), m68_edition_with_strings(atari(), m68_production_strings()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    if (atari()) m68_st_publish_palette(edition(), opened->source);
    prod = static_cast<M68ProductionModule*>(host_calloc(sizeof(M68ProductionModule)));
    ASSERT_EQ(m68_production_init(edition(), prod, opened->source), 1);
    game.window(kProdDialog, "DIALOG");
    game.window(kProdList, "LISTBOX", kProdDialog, 104);
    game.window(kProdOk, "BUTTON", kProdDialog, 101);
    game.window(kProdCancel, "BUTTON", kProdDialog, 102);
    game.window(kProdHelp, "BUTTON", kProdDialog, 103);
    game.windows[kProdDialog].window_rect = W16Rect{100, 50, 400, 350};
    game.windows[kProdList].client_rect = W16Rect{120, 80, 300, 300};
    game.regions[kProdList] = W16Rect{120, 80, 300, 300};
    game.regions[kProdOk] = W16Rect{310, 80, 350, 100};
    game.regions[kProdCancel] = W16Rect{310, 110, 350, 130};
    game.regions[kProdHelp] = W16Rect{310, 140, 350, 160};
    game.active = kProdDialog;
    city_name("Rome");
    put16(kProdDialogWord, kProdDialog);
  }
  void TearDown() override {
    m68_production_release(prod);
    host_free(prod);
    if (atari()) m68_st_publish_palette(edition(), nullptr);
    m68_screen_host = saved_screen_host;
  }
  M68ProductionState& st() { return prod->state; }
  M68ProductionScene& sc() const { return prod->scene; }
  void put16(FarPtr at, uint16_t v) { game.words[at] = v; }
  void city_name(const std::string& name) {
    for (uint32_t i = 0; i < 28; ++i) game.bytes[gg::g_cities.base() + 28 * kProdCity + i] = i == 22 ? 9 : 0;
    for (uint32_t i = 0; i < 32; ++i)
      game.bytes[gg::g_cityNames.base() + 32 * 9 + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
  }
  // The game's list: units 0.. first, then improvements from 1 on.
  void choices(int32_t units, int32_t buildings, const char* tail = " (4 turns)") {
    prod_texts.clear();
    for (int32_t i = 0; i < units + buildings; ++i) {
      const int16_t v = static_cast<int16_t>(i < units ? i : -(1 + (i - units) % 45));
      put16(kProdValues + 2 + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(v));
      prod_texts.push_back("Game" + std::to_string(i) + tail);
    }
  }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args, M68Canvas* canvas = nullptr) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret, e.args = kProdArgs;
    m68_production_on_call(prod, &e, canvas);
  }
  // ChooseCityProduction with a canvas on screen, then its modal loop.
  void open() {
    M68TestCanvas backdrop(edition(), 320, 200);
    m68_canvas_set_palette(backdrop.get(), m68_test_palette().data());
    m68_canvas_fill(backdrop.get(), 0, 0, 320, 200, 4);
    call(144, 1, 0x10000000, {2, kProdCity}, backdrop.get());
    call(145, 1, 0x11701C27, {static_cast<uint16_t>(kProdDialogWord & 0xFFFF), 0x1420});
  }
  uint8_t tag() const { return atari() ? 6 : 5; }
  InputEvent key(uint16_t vk, uint16_t kind = kInputKeyDown) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.target = tag();
    return e;
  }
  InputEvent mouse(uint16_t kind, int32_t item) const {
    InputEvent e{};
    e.kind = kind, e.target = tag();
    e.x = static_cast<int16_t>(sc().list.x + 10);
    e.y = static_cast<int16_t>(item < 0 ? 2 : sc().list.y + 4 + sc().list.line_height * (item + 1) + 1);
    return e;
  }
  void in(const InputEvent& e) {
    m68_production_input(prod, &e, out, 16);
    if (e.kind == kInputKeyDown) {
      InputEvent up = e;
      up.kind = kInputKeyUp;
      m68_production_input(prod, &up, out, 16);
    }
  }
  int32_t poll() {
    std::memset(out, 0, sizeof out);
    return m68_production_poll_input(prod, out, 16);
  }
  std::string line(int32_t item) const {
    for (int32_t i = 0; i < sc().list.line_count; ++i)
      if (sc().list.lines[i].item == item) return std::string(sc().list.text + sc().list.lines[i].start, sc().list.lines[i].length);
    return "";
  }
};

TEST_P(ProductionTest, TheMenuInTheEditionsNamesAndItsPages) {
  choices(10, 19);
  open();
  ASSERT_EQ(st().ready, 1);
  EXPECT_STREQ(sc().heading, "What shall we build in Rome?\n");
  EXPECT_EQ(st().prefix_length, std::strlen(kProdQuestion));
  EXPECT_EQ(st().page, 0);
  EXPECT_EQ(sc().list.item_count, 29) << "29 choices on one page";
  EXPECT_EQ(line(0), " Unit0 (4 turns)");
  EXPECT_EQ(line(10), " Works1 (4 turns)");
  EXPECT_EQ(sc().list.font, m68_source_font(opened->source, 2)) << "29 choices: font 2";
  EXPECT_EQ(m68_production_update(prod, 0), 1);

  // 30 or more: the units with a more line, then pages of 28, back to the units after the last.
  call(144, 2, 0, {});
  choices(10, 60);
  open();
  ASSERT_EQ(st().ready, 1);
  EXPECT_EQ(st().page, 1);
  EXPECT_EQ(sc().list.item_count, 11);
  EXPECT_EQ(line(10), " More");
  EXPECT_EQ(sc().line_items[10], -1);
  EXPECT_EQ(sc().list.font, m68_source_font(opened->source, 2)) << "paging: font 2";
  struct Turn {
    int32_t page, items;
    const char* first;
  } turns[] = {{2, 29, " Works1 (4 turns)"}, {3, 29, " Works29 (4 turns)"}, {4, 5, " Works12 (4 turns)"}, {1, 11, " Unit0 (4 turns)"}};
  for (const Turn& t : turns) {
    st().highlight = sc().list.item_count - 1;  // the more line
    in(key(13));
    EXPECT_EQ(st().action, 2000 + t.page);
    EXPECT_EQ(st().target, 0);
    const int32_t before = st().page;
    prod_clock += 399999;
    EXPECT_EQ(poll(), 0);
    EXPECT_EQ(st().page, before) << "not before 0.4 s";
    prod_clock += 1;
    EXPECT_EQ(poll(), 0);
    ASSERT_EQ(st().page, t.page);
    ASSERT_EQ(st().ready, 1);
    EXPECT_EQ(sc().list.item_count, t.items) << t.page;
    EXPECT_EQ(line(0), t.first) << t.page;
    EXPECT_EQ(line(t.items - 1), t.page == 2 ? " Next" : " More") << t.page;
    EXPECT_EQ(st().highlight, 0);
  }
}

TEST_P(ProductionTest, FontsHeadingsAndWhatStopsTheMenu) {
  for (const auto& [units, buildings, font] : {std::tuple{5, 14, 1}, std::tuple{5, 15, 2}}) {
    choices(units, buildings);
    open();
    ASSERT_EQ(st().ready, 1);
    EXPECT_EQ(sc().list.font, m68_source_font(opened->source, font)) << units + buildings;
    call(144, 2, 0, {});
  }
  // A name that makes the heading too wide is cut with "...?", the prefix kept whole.
  const std::string name = "Abcdefghijklmnopqrstuvwxyzabcde";
  city_name(name);
  choices(5, 5);
  open();
  ASSERT_EQ(st().ready, 1);
  const M68Font* f2 = m68_source_font(opened->source, 2);
  const std::string whole = std::string(kProdQuestion) + name + "?";
  if (m68_text_width(edition(), f2, whole.c_str(), static_cast<int32_t>(whole.size())) + 8 > 237) {
    const std::string heading = sc().heading;
    ASSERT_EQ(heading.compare(0, std::strlen(kProdQuestion), kProdQuestion), 0);
    ASSERT_GE(heading.size(), 5u);
    EXPECT_EQ(heading.substr(heading.size() - 5), "...?\n");
    const std::string cut = heading.substr(0, heading.size() - 1);
    EXPECT_LE(m68_text_width(edition(), f2, cut.c_str(), static_cast<int32_t>(cut.size())), 229);
    const std::string longer = std::string(kProdQuestion) + name.substr(0, heading.size() - 5 - std::strlen(kProdQuestion) + 1) + "...?";
    EXPECT_GT(m68_text_width(edition(), f2, longer.c_str(), static_cast<int32_t>(longer.size())), 229);
  } else {
    ADD_FAILURE() << "the test's name does not make the heading too wide";
  }
  call(144, 2, 0, {});
  city_name("Rome");
  // A game text without " (" stops the menu; so does a unit after an improvement.
  choices(3, 3, " 4 turns");
  open();
  EXPECT_EQ(st().ready, 0);
  call(144, 2, 0, {});
  choices(3, 3);
  put16(kProdValues + 2 + 2 * 5, 4);
  open();
  EXPECT_EQ(st().ready, 0);
  call(144, 2, 0, {});
  // A star before the game's text stays before the edition's name.
  choices(3, 3);
  prod_texts[1] = "*" + prod_texts[1];
  open();
  ASSERT_EQ(st().ready, 1);
  EXPECT_EQ(line(1), " *Unit1 (4 turns)");
  // The dialog's destruction or the loop's end hides it.
  WindowEvent gone = m68_window_event(kWinEvDestroyed, kProdList);
  m68_production_on_message(prod, &gone);
  EXPECT_EQ(m68_production_visible(prod), 0);
}

TEST_P(ProductionTest, ACutHeadingStaysWithinItsBytes) {
  // A question of 40 characters and a name that converts to 84: the heading of 126 bytes is cut,
  // never to a name of 83 characters and "...?" (128 bytes with its zero).
  std::vector<M68ProgramString> strings = m68_production_strings();
  const std::string question(40, 'Q');
  strings[0].text = question;
  M68OpenedSource other(GetParam(), m68_edition_with_strings(atari(), strings));
  ASSERT_NE(other.source, nullptr);
  m68_production_release(prod);
  ASSERT_EQ(m68_production_init(edition(), prod, other.source), 1);
  city_name(std::string(28, '\x85'));
  choices(3, 3);
  open();
  EXPECT_LT(std::strlen(sc().heading), sizeof sc().heading);
  EXPECT_EQ(std::string(sc().heading).substr(0, 40), question);
}

TEST_P(ProductionTest, KeysAndClicksOnTheMenu) {
  choices(3, 3);
  prod_texts[0] = "Game (x)";
  open();
  ASSERT_EQ(st().ready, 1);
  // Letters: the next item with it after the highlight, stopping at the last. Lines are " UnitN" and " WorksN".
  in(key('W'));
  EXPECT_EQ(st().highlight, 3);
  in(key('W'));
  EXPECT_EQ(st().highlight, 4);
  in(key('W'));
  in(key('W'));
  EXPECT_EQ(st().highlight, 5) << "stops at the last";
  in(key('U'));
  EXPECT_EQ(st().highlight, 5) << "no wrap";
  in(key(38));
  EXPECT_EQ(st().highlight, 4);
  // A held key counts once.
  InputEvent down = key(40);
  m68_production_input(prod, &down, out, 16);
  m68_production_input(prod, &down, out, 16);
  EXPECT_EQ(st().highlight, 5);
  EXPECT_EQ(m68_production_wants_input(prod, &down), 1);
  InputEvent up = key(40, kInputKeyUp);
  m68_production_input(prod, &up, out, 16);
  // A release whose press was on no item chooses nothing.
  in(mouse(kInputLeftDown, -1));
  EXPECT_EQ(st().pressed_line, -1);
  in(mouse(kInputLeftUp, 2));
  EXPECT_EQ(st().target, -1);
  // A press and release on an item chooses it after 0.4 s.
  in(mouse(kInputLeftDown, 2));
  EXPECT_EQ(st().highlight, 2);
  in(mouse(kInputLeftUp, 2));
  EXPECT_EQ(st().target, 2);
  EXPECT_EQ(st().action, 101);
  EXPECT_EQ(st().not_before, 400000u);
  st().target = -1;
  // Escape clicks control 102 at once, without moving the list box.
  in(key(27));
  EXPECT_EQ(st().action, 102);
  ASSERT_EQ(poll(), 3);
  EXPECT_EQ(out[0].x, 330);
  EXPECT_EQ(out[0].y, 120);
  EXPECT_EQ(out[1].kind, kInputLeftDown);
  EXPECT_EQ(st().target, -1);
}

TEST_P(ProductionTest, TheArrowDriveWaitsForEachNotification) {
  choices(3, 3);
  open();
  ASSERT_EQ(st().ready, 1);
  st().highlight = 2;
  m68_production_schedule(prod, 101, 0);
  // The list box is clicked into focus first, at its client corner + (2, 1).
  ASSERT_EQ(poll(), 3);
  EXPECT_EQ(out[0].x, 122);
  EXPECT_EQ(out[0].y, 81);
  EXPECT_EQ(poll(), 0) << "not the focus yet";
  game.focus = kProdList;
  EXPECT_EQ(poll(), 0) << "no notification yet";
  WindowEvent notice = m68_window_event(kWinEvListBox, kProdList);
  m68_production_on_message(prod, &notice);
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].kind, kInputKeyDown);
  EXPECT_EQ(out[0].vk, 40);
  EXPECT_EQ(out[0].scan, 0x150);
  EXPECT_EQ(out[0].character, 0);
  EXPECT_EQ(out[1].kind, kInputKeyUp);
  EXPECT_EQ(poll(), 0) << "one arrow per notification";
  prod_selection = 2;
  m68_production_on_message(prod, &notice);
  ASSERT_EQ(poll(), 3);
  EXPECT_EQ(out[0].x, 330);
  EXPECT_EQ(out[0].y, 90) << "control 101";
  EXPECT_EQ(st().target, -1);
  // Up when the target is above; a choice not done in 5 s is dropped.
  prod_selection = 4;
  st().highlight = 1;
  m68_production_schedule(prod, 103, 0);
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, 38);
  EXPECT_EQ(out[0].scan, 0x148);
  prod_clock += 5000000;
  m68_production_on_message(prod, &notice);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(st().target, -1);
}

// The more line of the last page leads back to the units exactly when that page holds the last
// choice: a last page of 28 is full, one more choice makes a page after it.
TEST_P(ProductionTest, TheMoreLineOfAFullLastPageLeadsBackToTheUnits) {
  choices(10, 60);
  open();
  ASSERT_EQ(st().ready, 1);
  struct Case {
    int32_t units, items, page, next;
  } cases[] = {
      {10, 66, 3, 1}, {10, 67, 3, 4}, {10, 38, 2, 1}, {10, 39, 2, 3}, {10, 66, 1, 2}, {0, 56, 3, 1}, {0, 57, 3, 4},
  };
  for (const Case& c : cases) {
    st().unit_count = c.units;
    st().item_count = c.items;
    st().page = c.page;
    st().highlight = 5;
    sc().line_items[5] = -1;  // the more line
    m68_production_schedule(prod, 101, 1);
    EXPECT_EQ(st().action, 2000 + c.next) << c.units << " units, " << c.items << " choices, page " << c.page;
    EXPECT_EQ(st().target, 0);
  }
}

TEST_P(ProductionTest, Goldens) {
  choices(10, 40);
  open();
  ASSERT_EQ(st().ready, 1);
  st().highlight = 3;
  ASSERT_EQ(m68_production_update(prod, 0), 1);
  m68_expect_golden(m68_canvas_surface(&sc().shown), "m68_production_units_" + edition_tag() + ".png");
  st().page = 2;
  ASSERT_EQ(m68_production_layout(prod, 2), 1);
  ASSERT_EQ(m68_production_update(prod, 0), 1);
  m68_expect_golden(m68_canvas_surface(&sc().shown), "m68_production_works_" + edition_tag() + ".png");
}

INSTANTIATE_TEST_SUITE_P(Editions, ProductionTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
