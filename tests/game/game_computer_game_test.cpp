// A whole game played by the computer alone: every nation the computer's from the first turn, the
// game's turn run until the game ends or 400 turns pass with every invariant checked after every
// turn and a save and load every 50th; one clock seed one game; damaged saved games refused on
// the way with the running game and the files untouched.
#include <set>

#include "game_computer_game_fixture.h"
#include "support/game_damaged_saves.h"

namespace {

TEST_F(ComputerGameTest, TheComputerPlaysToTheEndKeepingEveryInvariant) {
  new_game(9);
  GameSeen seen;
  play(kTurnLimit, {}, &seen);
  const int16_t year = static_cast<int16_t>(gg_word(gg::g_gameYear));
  std::printf("the computer game: turn %u (year %d), %s; at most %u cities and %u units, %zu pairs of nations at war, "
              "%u waits answered\n",
              seen.turns, year, gg_word(gg::g_quitRequested) != 0 ? "the game ended" : "the turn limit", seen.most_cities,
              seen.most_units, seen.wars.size(), answered_);
  EXPECT_TRUE(seen.turns == kTurnLimit || gg_word(gg::g_quitRequested) != 0);
  EXPECT_GT(seen.most_cities, 0u) << "the nations founded cities";
}

TEST_F(ComputerGameTest, OneClockSeedOneGameAnotherSeedAnotherWorld) {
  const std::set<uint32_t> kept = {1, 50, 200};
  new_game(9);
  const std::map<uint32_t, Bytes> first = play(200, kept);
  restart();
  new_game(9);
  const std::map<uint32_t, Bytes> second = play(200, kept);
  ASSERT_EQ(first.size(), kept.size());
  for (const uint32_t turn : kept) EXPECT_TRUE(first.at(turn) == second.at(turn)) << "turn " << turn;
  restart();
  new_game(10);
  const std::map<uint32_t, Bytes> other = play(1, {1});
  ASSERT_EQ(other.size(), 1u);
  EXPECT_FALSE(other.at(1) == first.at(1));
}

TEST_F(ComputerGameTest, DamagedSavedGamesAreRefusedAndTheRunningGameGoesOn) {
  new_game(9);
  play(60, {});
  ASSERT_EQ(save("GOOD.SAV"), 1u);
  const Bytes good = files_.contents("GOOD.SAV");
  const std::vector<DamagedSave> cases =
      game_damaged_saves(good, kRtTestReturn, vm_far_add(GlobalLock(spec_block_), 0x200));
  ASSERT_EQ(cases.size(), 3u);
  play(61, {});
  const std::vector<GameImageItem> running = game_image_items();
  for (const DamagedSave& c : cases) {
    SCOPED_TRACE(c.what);
    files_.put("BAD.SAV", c.file);
    text_dialogs_.clear();
    EXPECT_EQ(load("BAD.SAV"), 0xFFFFu);
    ASSERT_EQ(text_dialogs_.size(), 1u);
    EXPECT_EQ(text_dialogs_[0].text, gg_addr(gg::g_strLoadDamaged)) << "the game's own sentence";
    for (const GameImageDifference& d : game_image_differences(running, game_image_items()))
      ADD_FAILURE() << d.item << " changed at byte " << d.byte;
    EXPECT_EQ(files_.contents("BAD.SAV"), c.file);
    EXPECT_EQ(files_.contents("GOOD.SAV"), good);
  }
  // The game goes on, and the good save still loads.
  play(62, {});
  EXPECT_EQ(gg_word(gg::g_gameTurn), 62u);
  EXPECT_EQ(load("GOOD.SAV"), 1u);
}

}  // namespace
