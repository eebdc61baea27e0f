// The checked program's watch inside a computer game: a save's snapshot beside it, a load
// compared with it item by item, a broken invariant after a turn, each as its log line; and the
// hooks installed before it still see what they asked for.
#include "game/cities/cities_pass.h"
#include "game/map/map_menu_bar.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_unit_panel.h"
#include "game/world/world_sound.h"
#include "game_computer_game_fixture.h"
#include "present/probe.h"
#include "support/game_checked_hook.h"
#include "w16/user/w16_observer_queries.h"

namespace {

class CheckedHookTest : public ComputerGameTest {
 protected:
  void SetUp() override {
    ComputerGameTest::SetUp();
    new_game(9);
    ASSERT_EQ(game_checked_install(&core_call_event_hook), 0);
    game_checked_log().lines.clear();
  }
  std::vector<std::string>& lines() { return game_checked_log().lines; }
  // The last nation and type whose units the counts hold (-1 for none), as an index of the counts.
  static uint32_t last_counted() {
    uint32_t at = kGgNations * kGgUnitTypes;
    while (at > 0 && gg_read16(gg::g_activeUnits, at - 1) == 0) --at;
    return at - 1;
  }
  static std::string saved_line(const std::string& file) {
    return "checked: saved " + file + " (" + std::to_string(game_image_items().size()) + " items)";
  }
  static std::string equal_line(const std::string& file) {
    return "checked: loaded " + file + ": the world equals the world saved";
  }
};

// A save writes its snapshot beside it; a load after a turn has changed the world finds every item
// as saved. The probes' own hook on the turn still reports its entry, and nothing it did not ask for.
TEST_F(CheckedHookTest, TheWorldLoadedEqualsTheWorldSaved) {
  play(3, {});
  EXPECT_TRUE(lines().empty()) << lines().front();
  ASSERT_EQ(save("A.SAV"), 1u);
  EXPECT_EQ(lines(), std::vector<std::string>{saved_line("A.SAV")});
  ASSERT_TRUE(files_.has("A.CHK"));
  std::vector<GameImageItem> snapshot;
  ASSERT_TRUE(game_checked_read_snapshot(files_.contents("A.CHK"), &snapshot));
  EXPECT_TRUE(game_image_differences(snapshot, game_image_items()).empty());

  ASSERT_TRUE(play_turn());
  std::vector<std::string> turn_events;
  for (const std::string& e : call_.trace())
    if (e.rfind("ProcessGameTurn", 0) == 0) turn_events.push_back(e);
  EXPECT_EQ(turn_events, std::vector<std::string>{"ProcessGameTurn>"}) << "the turn's probe, entry only";
  EXPECT_GT(call_.trace().size(), 1u) << "the other probes' events";
  ASSERT_EQ(load("A.SAV"), 1u);
  EXPECT_EQ(lines().back(), equal_line("A.SAV"));
  EXPECT_EQ(lines().size(), 2u);
}

// A file replaced behind the checker's back: each item that differs from the snapshot has its
// line, with the first byte that differs; a save with no snapshot beside it says so; a refused
// load and a save that wrote nothing leave no line.
TEST_F(CheckedHookTest, AnItemChangedAfterTheSaveIsNamedWithItsByte) {
  play(2, {});
  ASSERT_EQ(save("A.SAV"), 1u);
  gg_write16(gg::g_treasury, 3, static_cast<uint16_t>(gg_read16(gg::g_treasury, 3) ^ 0x0100));
  const FarPtr map = gg_read32(gg::g_lpScreenBuffer);
  // A square's improvement bit other than its city mark, which a load would not take without a city.
  vm_write8(vm_huge_add(map, 40000), static_cast<uint8_t>(vm_read8(vm_huge_add(map, 40000)) ^ 2));
  ASSERT_EQ(save("B.SAV"), 1u);
  files_.put("A.SAV", files_.contents("B.SAV"));
  lines().clear();
  ASSERT_EQ(load("A.SAV"), 1u);
  EXPECT_EQ(lines(), (std::vector<std::string>{"checked: loaded A.SAV: g_treasury differs at byte 7",
                                               "checked: loaded A.SAV: the map layers differs at byte 40000"}));

  files_.drop("B.CHK");
  lines().clear();
  ASSERT_EQ(load("B.SAV"), 1u);
  EXPECT_EQ(lines(), std::vector<std::string>{"checked: loaded B.SAV: no snapshot beside it"});

  lines().clear();
  files_.put("C.SAV", {1, 2, 3});
  text_dialogs_.clear();
  EXPECT_EQ(load("C.SAV"), 0xFFFFu);
  files_.fail_opens = true;
  EXPECT_EQ(save("D.SAV"), 0xFFFFu);
  files_.fail_opens = false;
  EXPECT_TRUE(lines().empty()) << lines().front();
}

// What the load itself sets is no difference: a game saved at turn 0 comes back at turn -1, and
// the running game's sound option stays on over a save made without it.
TEST_F(CheckedHookTest, WhatTheLoadSetsIsNoDifference) {
  gg_set_word(gg::g_gameOptions, gg_read16(gg::g_gameOptions) & ~kSoundOptionBit);
  ASSERT_EQ(gg_word(gg::g_gameTurn), 0u);
  ASSERT_EQ(save("ZERO.SAV"), 1u);
  gg_set_word(gg::g_gameOptions, gg_read16(gg::g_gameOptions) | kSoundOptionBit);
  ASSERT_EQ(load("ZERO.SAV"), 1u);
  ASSERT_EQ(gg_word(gg::g_gameTurn), 0xFFFFu);
  ASSERT_NE(gg_read16(gg::g_gameOptions) & kSoundOptionBit, 0u);
  EXPECT_EQ(lines().back(), equal_line("ZERO.SAV"));
}

// After a turn, a broken invariant has its line with the turn; a sound turn has none.
TEST_F(CheckedHookTest, ABrokenInvariantIsLoggedWithItsTurn) {
  play(2, {});
  EXPECT_TRUE(lines().empty());
  // One more unit counted than the last counting nation's table holds.
  const uint32_t at = last_counted() + 1;
  ASSERT_GT(at, 0u);
  gg_write16(gg::g_activeUnits, at - 1, static_cast<uint16_t>(gg_read16(gg::g_activeUnits, at - 1) + 1));
  ASSERT_TRUE(play_turn());
  ASSERT_EQ(lines().size(), 1u);
  const std::string nation = std::to_string((at - 1) / kGgUnitTypes), type = std::to_string((at - 1) % kGgUnitTypes);
  EXPECT_EQ(lines()[0].rfind("checked: turn 3: nation " + nation + " counts ", 0), 0u) << lines()[0];
  EXPECT_NE(lines()[0].find(" units of type " + type + ","), std::string::npos) << lines()[0];
}

// A loaded game's unit counts are taken as it comes (its starts were another process's): a save
// whose table leaves one more unit uncounted than the running game's gives no line after the load.
TEST_F(CheckedHookTest, ALoadedGameIsCountedAsItComes) {
  play(2, {});
  const uint32_t at = last_counted() + 1;
  ASSERT_GT(at, 0u);
  const uint16_t counted = gg_read16(gg::g_activeUnits, at - 1);
  gg_write16(gg::g_activeUnits, at - 1, static_cast<uint16_t>(counted - 1));
  ASSERT_EQ(save("FEWER.SAV"), 1u);
  gg_write16(gg::g_activeUnits, at - 1, counted);
  ASSERT_EQ(load("FEWER.SAV"), 1u);
  ASSERT_TRUE(play_turn());
  EXPECT_EQ(lines().back(), equal_line("FEWER.SAV")) << "no line after the turn";
}

// Hooks installed with no callback to hand their events to stay as they were, and the log says why
// nothing is watched.
TEST_F(CheckedHookTest, WithoutTheInstalledHooksCallbackNothingChanges) {
  const uint32_t installed = vm_hook_count();
  lines().clear();
  EXPECT_EQ(game_checked_install(nullptr), -1);
  EXPECT_EQ(lines(), std::vector<std::string>{"checked: the watch could not be installed"});
  EXPECT_EQ(vm_hook_count(), installed);
  ASSERT_TRUE(play_turn());
  EXPECT_EQ(call_.trace().front(), "ProcessGameTurn>");
}

// The snapshot's reader takes back what its writer wrote and refuses bytes that are none.
TEST(CheckedSnapshotTest, ReadsBackWhatItWroteAndRefusesTheRest) {
  const std::vector<GameImageItem> items = {{"a", {1, 2, 3}}, {"", {}}, {"the map layers", std::vector<uint8_t>(300, 7)}};
  const std::vector<uint8_t> bytes = game_checked_snapshot(items);
  std::vector<GameImageItem> back;
  ASSERT_TRUE(game_checked_read_snapshot(bytes, &back));
  ASSERT_EQ(back.size(), items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(back[i].name, items[i].name);
    EXPECT_EQ(back[i].bytes, items[i].bytes);
  }
  std::vector<uint8_t> longer(bytes), wrong(bytes);
  longer.push_back(0);
  wrong[0] = 'X';
  for (const std::vector<uint8_t>& bad : {std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), longer, wrong,
                                          std::vector<uint8_t>{'Q', 'C', 'H', 'K', 0xFF, 0xFF, 0xFF, 0xFF}})
    EXPECT_FALSE(game_checked_read_snapshot(bad, &back));
}

}  // namespace

namespace {

// With waits asked for, each wait for the player is said as it begins, the blink by what blinks: a
// unit's order, or the end of the turn when no unit is given; without, nothing is said.
TEST_F(CheckedHookTest, AWaitForThePlayerIsSaidAsItBeginsWhenAsked) {
  UnitRecord settler = unit_record(1, 0);
  ASSERT_NE(settler.type(), 255) << "nation 1's first unit";
  auto blink = [this](uint16_t unit) {
    // A key already typed ends the wait at its first look.
    gg_write16(gg::g_keyQueue, 0, ' ');
    gg_set_word(gg::g_keyQueueCount, 1);
    call_(BlinkActiveUnitUntilInput, VM_FN(BlinkActiveUnitUntilInput), Word{1}, Word{unit});
    gg_set_word(gg::g_keyQueueCount, 0);
  };
  blink(0);
  EXPECT_TRUE(lines().empty()) << lines().front();
  game_checked_log().waits = true;
  blink(0);
  blink(128);
  game_checked_log().waits = false;
  EXPECT_EQ(lines(), (std::vector<std::string>{"checked: waits: order", "checked: waits: end of turn"}));
}

}  // namespace

namespace {

// A message's menu flushes the keys typed before it as it begins, once: the flush is said after the wait,
// so that a player's key comes once it would be taken. A flush outside such a wait (the blink's own, one
// called after the menu has flushed) is not said, nor is anything without waits asked for.
TEST_F(CheckedHookTest, AMenusFlushIsSaidOnceAfterItsWait) {
  game_checked_log().waits = true;
  run_menu(136, "Hello there", {typed(kReturn)});
  call_(FlushInputEvents, VM_FN(FlushInputEvents));
  EXPECT_EQ(lines(), (std::vector<std::string>{"checked: waits: message", "checked: flushed"}));
  lines().clear();
  game_checked_log().waits = false;
  run_menu(136, "Hello there", {typed(kReturn)});
  EXPECT_TRUE(lines().empty()) << lines().front();
}

}  // namespace

namespace {

// The text's dialog takes keys once its loop looks for a message with the focus moved to its field: the watch
// says so then, once, the focus on the field as it does (the scripted player answers Return after it); nothing
// without waits asked for.
TEST_F(CheckedHookTest, ADialogSaysItTakesKeysOnceItsLoopLooksWithTheFocusOnItsField) {
  uint16_t focus_as_said = 0, field_as_said = 0;
  game_checked_log().on_line = [&](const std::string& line) {
    if (line != "checked: takes keys") return;
    focus_as_said = w16_focus_window();
    field_as_said = gg_read16(gg::g_menuItemWindows, 0);
  };
  const auto run_text = [&] {
    const FarPtr port = opened(136, 0x41);
    const FarPtr text = vm_far(kVmDataSelector, 0xCA00);
    vm_write_bytes(text, "Sumer", 6);
    const auto r = static_cast<uint16_t>(call_(RunTextInputDialog, VM_FN(RunTextInputDialog), Dword{port},
                                               Dword{FarPtr{0}}, Dword{text}, Dword{0x000A000A}, Dword{0x001C00B4},
                                               Dword{0x0022000A}, Dword{0x003400B4}, Dword{FarPtr{0}}));
    close(port);
    return r;
  };
  game_checked_log().waits = true;
  EXPECT_EQ(run_text(), 1);
  game_checked_log().on_line = nullptr;
  EXPECT_EQ(lines(), (std::vector<std::string>{"checked: waits: text", "checked: takes keys"}));
  EXPECT_NE(field_as_said, 0);
  EXPECT_EQ(focus_as_said, field_as_said);
  lines().clear();
  game_checked_log().waits = false;
  EXPECT_EQ(run_text(), 1);
  EXPECT_TRUE(lines().empty()) << lines().front();
}

}  // namespace

namespace {

// A menu's command is said as it begins, by its id, and once it has ended, when waits are asked for: the key it
// queues is the loop's that took its message, which takes the player's next key after it. Without waits nothing is
// said.
TEST_F(CheckedHookTest, AMenusCommandIsSaidOnceItHasEnded) {
  const auto command = [&](uint16_t id) {
    gg_set_word(gg::g_keyQueueCount, 0);
    call_(HandleMenuCommand, VM_FN(HandleMenuCommand), Word{id}, Dword{0});
  };
  game_checked_log().waits = true;
  command(102);
  EXPECT_EQ(lines(), (std::vector<std::string>{"checked: command 102", "checked: command done"}));
  EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 1u);
  EXPECT_EQ(gg_read16(gg::g_keyQueue, 0), uint16_t{'='});
  lines().clear();
  game_checked_log().waits = false;
  command(102);
  EXPECT_TRUE(lines().empty()) << lines().front();
  gg_set_word(gg::g_keyQueueCount, 0);
}

}  // namespace

namespace {

// The city screen flushes the keys typed before it once it has opened, and the watch says so after its wait, as
// after a message's: the screen of a computer's city waits for a key.
TEST_F(CheckedHookTest, TheCityScreensFlushIsSaidAfterItsWait) {
  play(12, {});
  int16_t city = -1;
  for (uint16_t c = 0; c < 128 && city < 0; ++c)
    if (!city_record(c).is_free()) city = static_cast<int16_t>(c);
  ASSERT_GE(city, 0) << "a city founded by turn 12";
  // A human player beside the city's owner, as every game that shows the screen has.
  const uint16_t human = gg_word(gg::g_humanPlayer);
  gg_set_word(gg::g_humanPlayer, static_cast<uint16_t>((city_record(static_cast<uint16_t>(city)).owner() + 1) & 7));
  lines().clear();
  game_checked_log().waits = true;
  call_(ShowCityScreen, VM_FN(ShowCityScreen), Word{0}, Word{static_cast<uint16_t>(city)});
  game_checked_log().waits = false;
  gg_set_word(gg::g_humanPlayer, human);
  ASSERT_GE(lines().size(), 2u);
  EXPECT_EQ(lines()[0], "checked: waits: city screen");
  EXPECT_EQ(lines()[1], "checked: flushed");
}

}  // namespace
