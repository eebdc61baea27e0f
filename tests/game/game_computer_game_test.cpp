// A whole game played by the computer alone: every nation the computer's from the first turn, the
// game's turn run until the game ends or 400 turns pass with every invariant checked after every
// turn and a save and load every 50th; one clock seed one game; damaged saved games refused on
// the way with the running game and the files untouched.
#include <set>

#include "game/cities/cities_destroy.h"
#include "game/units/units_lifecycle.h"
#include "game_computer_game_fixture.h"

namespace {

TEST_F(ComputerGameTest, TheComputerPlaysToTheEndKeepingEveryInvariant) {
  new_game(9);
  GameSeen seen;
  for (const uint32_t until : {100u, 200u, kTurnLimit}) {
    play(until, {}, &seen);
    std::printf("the computer game by turn %u: at most %u cities and %u units, %zu pairs of nations at war\n", seen.turns,
                seen.most_cities, seen.most_units, seen.wars.size());
  }
  const int16_t year = static_cast<int16_t>(gg_word(gg::g_gameYear));
  std::printf("the computer game: turn %u (year %d), %s; at most %u cities and %u units, %zu pairs of nations at war, "
              "%u waits answered\n",
              seen.turns, year, gg_word(gg::g_quitRequested) != 0 ? "the game ended" : "the turn limit", seen.most_cities,
              seen.most_units, seen.wars.size(), answered_);
  EXPECT_TRUE(seen.turns == kTurnLimit || gg_word(gg::g_quitRequested) != 0);
  // Settlers are built and found cities, the cities go on building: two cities a nation at least.
  EXPECT_GE(seen.most_cities, 14u) << "the nations founded cities";
}

// A nation left with nothing starts again in the middle of the next turn, its counts cleared after its
// first unit: the checker follows that start, not another nation's.
TEST_F(ComputerGameTest, ANationStartingAgainMidTurnIsCountedAsItsOwnStart) {
  new_game(9);
  play(5, {});
  constexpr uint16_t kGone = 3;
  for (uint16_t c = 0; c < gg::g_cities.count; ++c) {
    const CityRecord r = city_record(c);
    if (!r.is_free() && r.owner() == kGone) call_(DestroyCity, VM_FN(DestroyCity), w(c), w(r.x()), w(r.y()));
  }
  for (uint16_t s = 0; s < kGgUnitSlots; ++s)
    if (unit_record(kGone, s).type() != kGgFreeSlot) call_(DeleteUnit, VM_FN(DeleteUnit), w(kGone), w(s));
  // Counts that the table does not match, as a start that made no unit leaves them (a civil war's):
  // only a start of this nation's own puts the checker right again.
  gg_write16(gg::g_activeUnits, kGone * kGgUnitTypes, 5);
  checker_.count_start(kGone);
  ASSERT_EQ(checker_.broken_invariant(), "");
  ASSERT_TRUE(play_turn());
  ASSERT_NE(std::count(started_.begin(), started_.end(), kGone), 0) << "started again";
  EXPECT_EQ(unit_record(kGone, 0).type(), 0) << "its first settlers";
  EXPECT_EQ(checker_.broken_invariant(), "");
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
  // The image as the game saved it, decoded by the game's own code, to damage and encode again.
  Bytes image(kSaveImageBytes);
  {
    const uint16_t block = GlobalAlloc(0x42, kSaveBlockBytes);
    const FarPtr at = GlobalLock(block);
    put_huge(at, good);
    const FarPtr capacity = vm_far_add(GlobalLock(spec_block_), 0x200);
    vm_write32(capacity, kSaveImageBytes);
    call_(RLLDecode, VM_FN(RLLDecode), Dword{at}, Dword{static_cast<uint32_t>(good.size())}, Dword{capacity});
    ASSERT_EQ(vm_read32(capacity), kSaveImageBytes);
    image = get_huge(at, kSaveImageBytes);
    GlobalFree(block);
  }
  const auto encoded = [&](const Bytes& plain) {
    const uint16_t block = GlobalAlloc(0x42, kSaveBlockBytes);
    const FarPtr at = GlobalLock(block);
    put_huge(at, plain);
    const FarPtr length = vm_far_add(GlobalLock(spec_block_), 0x200);
    vm_write32(length, static_cast<uint32_t>(plain.size()));
    call_(RLLEncode, VM_FN(RLLEncode), Dword{at}, Dword{length});
    const Bytes out = get_huge(at, vm_read32(length));
    GlobalFree(block);
    return out;
  };
  // A live unit of the game turned into a type past the table.
  Bytes bad_type(image);
  const uint32_t units = static_cast<uint32_t>(world_save_offset(gg::g_units, true));
  uint32_t live = 0;
  while (bad_type[units + live * 12 + UnitRecord::k_type] == kGgFreeSlot) ++live;
  bad_type[units + live * 12 + UnitRecord::k_type] = kGgUnitTypes;
  struct Case {
    const char* what;
    Bytes file;
  };
  const std::vector<Case> cases = {
      {"cut short", Bytes(good.begin(), good.begin() + static_cast<long>(good.size() / 2))},
      {"a unit type out of range", encoded(bad_type)},
      {"a decoded length that fits no format", encoded(Bytes(image.begin(), image.end() - 100))},
  };
  play(61, {});
  const std::vector<GameImageItem> running = game_image_items();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    files_.put("BAD.SAV", c.file);
    text_dialogs_.clear();
    EXPECT_EQ(load("BAD.SAV"), 0xFFFFu);
    ASSERT_EQ(text_dialogs_.size(), 1u);
    EXPECT_EQ(text_dialogs_[0].text, gg_addr(gg::g_strLoadDamaged)) << "the game's own sentence";
    const std::vector<GameImageItem> after = game_image_items();
    for (size_t i = 0; i < running.size(); ++i) EXPECT_TRUE(after[i].bytes == running[i].bytes) << running[i].name;
    EXPECT_EQ(files_.contents("BAD.SAV"), c.file);
    EXPECT_EQ(files_.contents("GOOD.SAV"), good);
  }
  // The game goes on, and the good save still loads.
  play(62, {});
  EXPECT_EQ(gg_word(gg::g_gameTurn), 62u);
  EXPECT_EQ(load("GOOD.SAV"), 1u);
}

}  // namespace
