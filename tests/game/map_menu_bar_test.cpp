// The menu bar: every command's effect as the calls it makes and the keys it queues, the option
// bits with their check marks, the quit question, the tool windows' show/hide labels and the
// spaceship item, and the help file asked for after the start-up folder is chosen again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cities/cities_score.h"
#include "game/map/map_menu_bar.h"
#include "game/units/units_orders_menu.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_dir.h"
#include "map_menuz_fixture.h"
#include "support/edition_windows.h"
#include "support/rsc_writer.h"
#include "tool_windows_fixture.h"
#include "w16/kernel/w16_dos.h"
#include "w16/user/w16_menu.h"

namespace {

constexpr uint32_t kPostOrderMenuKey = 0x10080ADD, kOpenGameHelp = 0x104804E8, kShowAboutBox = 0x10100000,
                   kShowQorlexiconSection = 0x10680295, kShowSaveFileDialog = 0x10982538;
// The order keys, string 19 of list 152: the order of menu item 301 + k is letter k.
const std::string kOrderKeys = "abcdefghijklmnopqr";

std::vector<std::string> order_labels() {
  std::vector<std::string> strings;
  for (int i = 0; i < 18; ++i) strings.push_back("Order" + std::to_string(i));
  strings.push_back(kOrderKeys);
  return strings;
}

class MenuCommandTest : public GameResourceTest {
 protected:
  void SetUp() override {
    GameResourceTest::SetUp();
    open_resources({rsc_string_list(152, order_labels())});
    world().human(3);
  }
  uint16_t command(uint16_t id) {
    gg_set_word(gg::g_keyQueueCount, 0);
    return static_cast<uint16_t>(call_(HandleMenuCommand, VM_FN(HandleMenuCommand), w(id), Dword{0x12345678}));
  }
  static std::vector<uint16_t> queued() {
    std::vector<uint16_t> out;
    for (uint16_t i = 0; i < gg_read16(gg::g_keyQueueCount); ++i) out.push_back(gg_read16(gg::g_keyQueue, i));
    return out;
  }
};

TEST_F(MenuCommandTest, KeyCommandsQueueTheirCodesFromTheOneCall) {
  struct Case {
    uint16_t id;
    std::vector<uint16_t> keys;
  };
  std::vector<Case> cases = {{102, {'='}}, {103, {'-'}}, {104, {'?'}}, {113, {0xFFFE}}};
  const char* letters = "acbvrihmq";
  for (uint16_t id = 701; id <= 709; ++id) cases.push_back({id, {static_cast<uint16_t>(letters[id - 701])}});
  for (const Case& c : cases) {
    EXPECT_EQ(command(c.id), 0) << c.id;
    EXPECT_EQ(queued(), c.keys) << c.id;
    EXPECT_EQ(gg_word(gg::g_quitRequested), 0) << c.id;
  }
  // The order items reach the queue through PostOrderMenuKey with their place in the menu.
  for (uint16_t id = 301; id <= 318; ++id) {
    const bool order = id != 314 && id != 317;
    forget_entries();
    command(id);
    EXPECT_EQ(queued(), order ? std::vector<uint16_t>{static_cast<uint8_t>(kOrderKeys[id - 301])} : std::vector<uint16_t>{})
        << id;
    EXPECT_EQ(entered(kPostOrderMenuKey).size(), order ? 1u : 0u) << id;
    if (order) {
      EXPECT_EQ(entered(kPostOrderMenuKey)[0].first, id - 301) << id;
    }
  }
}

TEST_F(MenuCommandTest, TheEndCommandAndTheReportsCallTheirScreens) {
  EXPECT_EQ(command(114), 1);
  EXPECT_EQ(gg_word(gg::g_quitRequested), 2);
  EXPECT_EQ(queued(), (std::vector<uint16_t>{369}));
  gg_set_word(gg::g_quitRequested, 0);

  units_standin_notes.turn_calls.clear();
  forget_entries();
  for (uint16_t id : {401, 402, 403, 404, 405, 406, 501, 502, 503, 504, 505, 506}) EXPECT_EQ(command(id), 0) << id;
  // Each report screen once, in the order asked, with the human's nation (or the map's mode 1).
  const std::vector<std::pair<uint32_t, int16_t>> reports = {
      {VM_FROM(ShowCityStatus), 3},       {VM_FROM(ShowMilitaryReport), 3}, {VM_FROM(ShowIntelligenceAdvisor), -1},
      {VM_FROM(ShowAttitudeAdvisor), 3},  {VM_FROM(ShowTradeReport), 3},    {VM_FROM(ShowScienceReport), 3},
      {VM_FROM(ShowWondersOfTheWorld), -1}, {VM_FROM(ShowTopFiveCities), -1}, {VM_FROM(ShowQorvaniaScore), 3},
      {VM_FROM(ShowWorldMap), 1},
      {VM_FROM(ShowDemographicsReport), 3}};
  std::vector<std::pair<uint32_t, int16_t>> shown;
  for (const Entry& e : entries_)
    for (const auto& r : reports)
      if (e.callee == r.first) shown.emplace_back(e.callee, r.second < 0 ? -1 : e.words[0]);
  EXPECT_EQ(shown, reports);
  EXPECT_EQ(entered(VM_FROM(ShowSpaceshipOfChosenNation)).size(), 1u);
  EXPECT_TRUE(queued().empty());

  // The save command asks for a file; here the player cancels.
  files_.dialog_answers = {std::nullopt};
  forget_entries();
  EXPECT_EQ(command(101), 0);
  EXPECT_EQ(entered(kShowSaveFileDialog).size(), 1u);
  EXPECT_EQ(files_.dialogs_asked.size(), 1u);

  forget_entries();
  for (uint16_t id = 601; id <= 606; ++id) command(id);
  std::vector<std::pair<int16_t, int16_t>> sections;
  for (const auto& e : entered(kShowQorlexiconSection)) sections.emplace_back(e.first, 0);
  EXPECT_EQ(sections, (std::vector<std::pair<int16_t, int16_t>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

TEST_F(MenuCommandTest, OptionCommandsFlipOneBitEach) {
  for (uint16_t id = 105; id <= 112; ++id) {
    gg_set_word(gg::g_gameOptions, 0xA50F);
    EXPECT_EQ(command(id), 0);
    EXPECT_EQ(gg_word(gg::g_gameOptions), 0xA50F ^ (1u << (id - 105))) << id;
  }
  gg_set_word(gg::g_gameOptions, 0x0012);
  command(106);
  command(106);
  EXPECT_EQ(gg_word(gg::g_gameOptions), 0x0012);
}

TEST_F(MenuCommandTest, DebugAndUnknownCommandsDoNothing) {
  gg_set_word(gg::g_gameOptions, 0x0033);
  for (uint16_t id : {0, 100, 116, 200, 201, 202, 203, 204, 205, 206, 209, 300, 314, 317, 319, 407, 507, 607, 700, 710,
                      802, 804, 999, 0xFFFF}) {
    forget_entries();
    EXPECT_EQ(command(id), 0) << id;
    EXPECT_TRUE(queued().empty()) << id;
    EXPECT_EQ(gg_word(gg::g_gameOptions), 0x0033) << id;
    EXPECT_EQ(gg_word(gg::g_quitRequested), 0) << id;
    EXPECT_EQ(entries_.size(), 1u) << id << ": only the command's own entry";
  }
  // The help and about items reach their routines.
  forget_entries();
  command(803);
  EXPECT_EQ(entered(kShowAboutBox).size(), 1u);
}

// The help file is asked for in the start-up folder when its drive can be chosen; w16 only shows
// that there is no help viewer.
TEST_F(MenuCommandTest, HelpChoosesTheStartupFolderFirst) {
  expect_message_boxes();
  struct Case {
    const char* name;
    uint16_t drive;
    int32_t root_after;
  };
  const Case cases[] = {{"the start-up drive and folder", 3, 1},
                        {"a drive that cannot be chosen: no folder change", 4, 0},
                        {"no drive recorded", 0, 0}};
  for (const Case& c : cases) {
    rt_call_caller_pops(rt16::chdir, 0x10000000, put_text(kTextArea, "C:\\QOR"));
    ASSERT_EQ(w16_dos_root_current(), 0);
    vm_write_bytes(gg_addr(gg::g_startupDir), "C:\\", 4);
    gg_set_word(gg::g_startupDrive, c.drive);
    host_.debug_outputs.clear();
    boxes_.clear();
    forget_entries();
    PostQuitMessage(0);  // the help message's box ends as its loop starts
    command(801);
    EXPECT_EQ(w16_dos_root_current(), c.root_after) << c.name;
    EXPECT_EQ(entered(kOpenGameHelp).size(), 1u) << c.name;
    uint32_t from = 0;
    for (const CallEvent& e : call_.events())
      if (e.callee == kOpenGameHelp && e.phase == 1) from = e.return_address;
    EXPECT_EQ(from, 0x104803BCu) << c.name;
    bool asked = false;
    for (const std::string& line : host_.debug_outputs)
      asked = asked || line.find("WinHelp \"qorgame.hlp\" command 00003") != std::string::npos;
    EXPECT_TRUE(asked) << c.name;
    EXPECT_EQ(boxes_.size(), 1u) << c.name;
  }
}

// The quit question, answered in the text dialog: only its second choice quits.
class QuitQuestionTest : public MenuZTest {};

TEST_F(QuitQuestionTest, OnlyTheSecondChoiceQuits) {
  for (const bool quit : {false, true}) {
    gg_set_word(gg::g_quitRequested, 0);
    gg_set_word(gg::g_keyQueueCount, 0);
    steps_ = quit ? std::vector<Step>{typed('2'), typed(kReturn)} : std::vector<Step>{typed(kReturn)};
    step_ = 0;
    idle_ = 0;
    const auto result = static_cast<uint16_t>(call_(HandleMenuCommand, VM_FN(HandleMenuCommand), w(115), Dword{0}));
    EXPECT_EQ(result, quit ? 1 : 0);
    EXPECT_EQ(gg_word(gg::g_quitRequested), quit ? 1 : 0);
    EXPECT_EQ(gg_read16(gg::g_keyQueueCount), quit ? 1 : 0);
    if (quit) {
      EXPECT_EQ(gg_read16(gg::g_keyQueue, 0), 369);
    }
    EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), GameRules::kQuitQuestion);
    ASSERT_FALSE(text_dialogs_.empty());
    EXPECT_EQ(text_dialogs_.back().copy, GameRules::kQuitQuestion);
    uint32_t asked_from = 0;
    for (const CallEvent& e : call_.events())
      if (e.callee == kShowTextDialog && e.phase == 1) asked_from = e.return_address;
    EXPECT_EQ(asked_from, 0x1048027Du) << "the watched call site";
  }
}

// The labels and states of the bar, on the game's windows.
class MenuBarTest : public ToolWindowTest {
 protected:
  void SetUp() override {
    ToolWindowTest::SetUp();
    std::vector<std::string> terrains;
    for (int t = 0; t < 12; ++t) terrains.push_back("T" + std::to_string(t));
    open_resources({rsc_string_list(136, {"one", "two", "three", "Show", "Hide", "six", "Small map", "Status"}),
                    rsc_string_list(152, order_labels()), rsc_string_list(133, terrains)});
    const std::vector<uint8_t> bytes = ne_menu_resource(edition_menu());
    bar_ = w16_menu_parse(bytes.data(), static_cast<uint32_t>(bytes.size()), 4);
    ASSERT_NE(bar_, 0);
    const uint16_t owner = CreateWindow(scratch(0xC040), 0, kWsOverlappedWindow, 200, 10, 400, 300, 0, bar_, kInstance, 0);
    ASSERT_NE(owner, 0);
    vm_write16(gg_addr(gg::g_mapWindowPort), owner);
  }
  void update() { call_(UpdateGameMenus, VM_FN(UpdateGameMenus)); }
  std::string text(uint16_t id) const { return w16_menu_item_find(bar_, id, 0, 0)->text; }
  bool checked(uint16_t id) const { return (w16_menu_item_find(bar_, id, 0, 0)->flags & kW16MfChecked) != 0; }
  bool grayed(uint16_t id) const { return (w16_menu_command_state(bar_, id) & kW16MfGrayed) != 0; }
  uint16_t bar_ = 0;
};

TEST_F(MenuBarTest, TheToolWindowsLabelsFollowTheirState) {
  update();
  EXPECT_EQ(text(207), "Hide Small map");
  EXPECT_EQ(text(208), "Hide Status");
  call_(HandleMenuCommand, VM_FN(HandleMenuCommand), w(207), Dword{0});
  EXPECT_EQ(text(207), "Show Small map");
  EXPECT_EQ(text(208), "Hide Status");
  call_(HandleMenuCommand, VM_FN(HandleMenuCommand), w(208), Dword{0});
  EXPECT_EQ(text(208), "Show Status");
  call_(HandleMenuCommand, VM_FN(HandleMenuCommand), w(207), Dword{0});
  EXPECT_EQ(text(207), "Hide Small map");

  // A window that was never opened: an empty label.
  vm_write16(gg_addr(gg::g_worldMapWindowPort), 0);
  update();
  EXPECT_EQ(text(207), "");
  EXPECT_EQ(text(208), "Show Status");
}

TEST_F(MenuBarTest, CheckMarksAndTheSpaceshipItem) {
  gg_set_word(gg::g_gameOptions, 0x0152);
  update();
  for (uint16_t id = 105; id <= 112; ++id) EXPECT_EQ(checked(id), ((0x52 >> (id - 105)) & 1) != 0) << id;
  call_(HandleMenuCommand, VM_FN(HandleMenuCommand), w(106), Dword{0});
  EXPECT_FALSE(checked(106));
  call_(HandleMenuCommand, VM_FN(HandleMenuCommand), w(106), Dword{0});
  EXPECT_TRUE(checked(106));
  EXPECT_EQ(gg_word(gg::g_gameOptions), 0x0152);

  // Nation 0's bit (8) and the low byte leave it greyed; any of nations 1 to 7 enables it.
  std::vector<std::pair<uint16_t, bool>> flags = {{0x0000, true}, {0x0100, true}, {0x01FF, true}};
  for (uint16_t n = 1; n <= 7; ++n) flags.emplace_back(static_cast<uint16_t>(0x0100 << n), false);
  for (const auto& [f, gray] : flags) {
    gg_set_word(gg::g_spaceshipFlags, f);
    update();
    EXPECT_EQ(grayed(506), gray) << std::hex << f;
  }
}

// The orders menu for the human's active unit: which items a unit and its square allow, and the
// labels that name the square's work.
class OrdersMenuTest : public MenuBarTest {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
    // Terrain types 0 to 3 and 6 side by side in dry land: 0 needs water to irrigate and changes
    // when mined, 1 is mined in place, 2 takes neither, 3 and 6 change when irrigated.
    world().island({"2222222", "2012362", "2222222"}, 9, 9);
  }
  void orders(uint16_t unit, uint16_t nation = 1) {
    call_(UpdateOrdersMenu, VM_FN(UpdateOrdersMenu), w(nation), w(unit));
  }
  void know(uint16_t advance) {
    const uint32_t word = 5u * 1 + advance / 16;
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (advance % 16));
  }
  // The items 301 to 318 that are enabled.
  std::vector<uint16_t> enabled() const {
    std::vector<uint16_t> out;
    for (uint16_t id = 301; id <= 318; ++id)
      if (!grayed(id)) out.push_back(id);
    return out;
  }
  static std::string order(int k) { return "Order" + std::to_string(k); }
};

TEST_F(OrdersMenuTest, WithoutAnActiveUnitTheMenuIsGrayedOnce) {
  gg_set_word(gg::g_ordersMenuGrayed, 0);
  orders(0xFFFF);
  EXPECT_TRUE(enabled().empty());
  EXPECT_EQ(gg_word(gg::g_ordersMenuGrayed), 1);
  // Grayed already: the next call leaves the menu alone, even an item enabled meanwhile.
  EnableMenuItem(bar_, 308, 0);
  orders(200);
  EXPECT_EQ(enabled(), (std::vector<uint16_t>{308}));
  // An active unit enables it again.
  world().unit(1, 0, 27, 10, 10);
  gg_set_word(gg::g_menuDisabledMask, 0x00FF);
  orders(0);
  EXPECT_EQ(gg_word(gg::g_ordersMenuGrayed), 0);
  EXPECT_EQ(gg_word(gg::g_menuDisabledMask), 0);
  EXPECT_EQ(enabled(), (std::vector<uint16_t>{301, 307, 308, 309, 310, 315, 316, 317, 318}));
}

TEST_F(OrdersMenuTest, SettlersWorkAsTheirSquareAllows) {
  world().unit(1, 0, 0, 10, 10);  // terrain 0
  orders(0);
  EXPECT_EQ(text(302), order(2) + "\tb");
  EXPECT_EQ(text(303), order(3) + "\tr");
  EXPECT_EQ(text(304), order(5) + "\ti");
  EXPECT_EQ(text(305), order(6) + "T4\tM");
  EXPECT_EQ(text(307), order(9) + "\tf");
  EXPECT_EQ(enabled(), (std::vector<uint16_t>{301, 302, 303, 305, 308, 309, 310, 315, 316, 317, 318}))
      << "no water: no irrigation; no fortress advance; no improvement to pillage";

  // A city square with a road, water at hand, the fortress advance known: the rail needs its advance.
  world().improve(10, 9, 0x02);
  world().improve(10, 10, 0x01 | 0x08 | 0x40);
  know(45);
  orders(0);
  EXPECT_EQ(text(302), order(1) + "\tb");
  EXPECT_EQ(enabled(), (std::vector<uint16_t>{301, 302, 304, 305, 306, 307, 308, 309, 310, 311, 312, 315, 316, 317, 318}));
  know(49);
  orders(0);
  EXPECT_EQ(text(303), order(4) + "\tR");
  EXPECT_FALSE(grayed(303));
  world().improve(10, 10, 0x01 | 0x08 | 0x10 | 0x02 | 0x04);
  orders(0);
  EXPECT_TRUE(grayed(303)) << "road and railroad";
  EXPECT_TRUE(grayed(304)) << "irrigated";
  EXPECT_TRUE(grayed(305)) << "mined";
}

TEST_F(OrdersMenuTest, TheTerrainDecidesIrrigationAndMining) {
  struct Case {
    uint16_t x;
    bool irrigate, mine;
    std::string irrigation, mining;  // the labels, empty where left as they were
  };
  const Case cases[] = {
      {11, false, true, order(5) + "\ti", order(7) + "\tm"},  // terrain 1: mined in place, no water
      {12, false, false, "", ""},                             // terrain 2: neither
      {13, true, true, order(6) + "T1\tI", order(7) + "\tm"},  // terrain 3: becomes terrain 1
      {14, true, true, order(6) + "T0\tI", order(6) + "T8\tM"},
  };
  uint16_t slot = 1;
  for (const Case& c : cases) {
    const std::string irrigation = text(304), mining = text(305);
    world().unit(1, slot, 0, c.x, 10);
    orders(slot++);
    EXPECT_EQ(!grayed(304), c.irrigate) << c.x;
    EXPECT_EQ(!grayed(305), c.mine) << c.x;
    EXPECT_EQ(text(304), c.irrigation.empty() ? irrigation : c.irrigation) << c.x;
    EXPECT_EQ(text(305), c.mining.empty() ? mining : c.mining) << c.x;
  }
}

TEST_F(OrdersMenuTest, OtherUnitsFortifyOnLandAndTransportsUnloadWithCargo) {
  const std::string before = text(307);
  world().unit(1, 0, 14, 10, 10);  // a fighter over a road
  world().improve(10, 10, 0x08);
  orders(0);
  EXPECT_TRUE(grayed(307));
  EXPECT_EQ(text(307), before);
  EXPECT_TRUE(grayed(311)) << "type 14 pillages nothing";
  world().unit(1, 1, 2, 11, 10);  // a land unit
  world().improve(11, 10, 0x08);
  orders(1);
  EXPECT_FALSE(grayed(307));
  EXPECT_EQ(text(307), order(10) + "\tF");
  EXPECT_FALSE(grayed(311));

  world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '.')));
  world().unit(1, 2, 24, 20, 20);  // a transport alone
  orders(2);
  EXPECT_TRUE(grayed(313));
  EXPECT_TRUE(grayed(307)) << "a ship does not fortify";
  world().unit(1, 3, 2, 20, 20);  // with cargo
  orders(2);
  EXPECT_FALSE(grayed(313));
  world().unit(1, 4, 23, 25, 20);  // a carrier alone, then with a plane
  orders(4);
  EXPECT_TRUE(grayed(313));
  world().unit(1, 5, 14, 25, 20);
  orders(4);
  EXPECT_FALSE(grayed(313));
}

}  // namespace
