// Nuclear strikes and their blast, and the tribal huts: what each draw brings, where, and for whom.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/cities/cities_research.h"
#include "game/map/map_squares.h"
#include "units_combat_fixture.h"

namespace {

using Bounds = std::vector<int16_t>;
// Matched against the callee of recorded calls, so a test can tell where the explosion falls among
// the other calls.
constexpr uint32_t kAnimateNuclearExplosion = 0x11B80C3D;

// Both helpers call forget() first, so bounds() read after a strike or blast holds the draws of
// that call alone. text_dialogs_ is emptied by hand where a test strikes twice.
class StrikeTest : public CombatTest {
 protected:
  void strike(uint16_t nation, uint16_t x, uint16_t y) {
    forget();
    call_(NuclearStrike, VM_FN(NuclearStrike), w(nation), w(x), w(y));
  }
  void blast(uint16_t x, uint16_t y) {
    forget();
    call_(ApplyNuclearBlast, VM_FN(ApplyNuclearBlast), w(x), w(y));
  }
  uint8_t squares(uint16_t x, uint16_t y) {
    return static_cast<uint8_t>(call_(GetTileImprovements, VM_FN(GetTileImprovements), w(x), w(y)));
  }
};

TEST_F(StrikeTest, EveryStackOfTheNineSquaresFallsTheStrikersOwnCountedAgainstItself) {
  // Nation 2 strikes at (30, 20) with three of its own units one column east, at (31, 20). The two
  // units of nation 3 at (29, 21) are one column west and one row down, so both stacks lie inside
  // the nine squares.
  for (uint16_t s = 0; s < 3; ++s) world().unit(2, s, 1, 31, 20);
  for (uint16_t s = 0; s < 2; ++s) world().unit(3, s, 1, 29, 21);
  world().unit(4, 0, 1, 32, 20);  // two squares away
  strike(2, 30, 20);
  // The first index is the striker and the second the owner of the lost units, so destroyed(2, 2)
  // is what nation 2 did to itself.
  EXPECT_EQ(destroyed(2, 2), 3);
  EXPECT_EQ(destroyed(2, 3), 2);
  EXPECT_EQ(relation(3, 2) & 0x88, 0x88) << "the victim's word towards the striker";
  EXPECT_EQ(relation(2, 2), 0) << "no mark for its own losses";
  EXPECT_TRUE(alive(4, 0));
  for (uint16_t s = 0; s < 3; ++s) EXPECT_FALSE(alive(2, s));
  // With parentheses this is nine elements of value 3, one below(3) for each square. With braces,
  // as in the hut cases, it would be a list of the two numbers.
  EXPECT_EQ(bounds(), Bounds(9, 3)) << "the blast follows: one draw a square";
}

TEST_F(StrikeTest, AComputersStrikeIsAnnouncedBeforeTheExplosionTheHumansIsNot) {
  strike(2, 30, 20);
  ASSERT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(text_dialogs_[0].copy, std::string(GameRules::kPluralNames[2]) + GameRules::kNuclearAttackBy);
  EXPECT_EQ(gg_word(gg::g_messagePicture), 3u);
  // Only the entry phase is kept, so a call that is recorded at entry and again at exit counts
  // once and the list shows the order in which the two were entered.
  std::vector<uint32_t> order;
  for (const CallEvent& e : call_.events())
    if (e.phase == kVmHookEventEntry && (e.callee == kShowTextDialog || e.callee == kAnimateNuclearExplosion))
      order.push_back(e.callee);
  EXPECT_EQ(order, (std::vector<uint32_t>{kShowTextDialog, kAnimateNuclearExplosion}));
  text_dialogs_.clear();
  strike(kHuman, 40, 20);
  EXPECT_TRUE(text_dialogs_.empty());
}

TEST_F(StrikeTest, ImprovementSeventeenSparesTheUnitsButNotThePeopleAndCitiesLoseHalf) {
  const CityRecord sheltered = world().city(0, 30, 20, 3, 7);
  // 0x10000 is bit 16, which is improvement seventeen when the bits are counted from one.
  sheltered.set_improvements(0x10000);
  world().unit(3, 0, 1, 30, 20);
  const CityRecord small = world().city(1, 31, 21, 4, 1);
  const CityRecord odd = world().city(2, 29, 19, 5, 5);
  strike(2, 30, 20);
  EXPECT_TRUE(alive(3, 0));
  // The loss is half the size rounded down: 7 loses 3, 5 loses 2, and 1 loses 0, so a city of size
  // 1 survives.
  EXPECT_EQ(sheltered.size(), 4) << "7 - 7 / 2";
  EXPECT_EQ(small.size(), 1);
  EXPECT_EQ(odd.size(), 3);
  // Nation 2 is a computer player, so its announcement is dialog 0 and the shelter's message is
  // dialog 1.
  ASSERT_EQ(text_dialogs_.size(), 2u);
  EXPECT_EQ(text_dialogs_[1].copy.substr(0, 6), GameRules::kShelterHead);
  // Three of the nine squares hold cities, which leaves six draws.
  EXPECT_EQ(bounds(), Bounds(6, 3)) << "city squares draw nothing";
}

TEST_F(StrikeTest, TheBlastPollutesLandTwiceInThreeNeverTheOceanNorAPollutedSquareAgain) {
  // Column 29 is ocean; (31, 21) is polluted already.
  std::vector<std::string> rows(kGgMapHeight, std::string(kGgMapWidth, '1'));
  for (std::string& r : rows) r[29] = '.';
  world().map(rows);
  int polluted = 0, draws = 0;
  for (uint32_t s = 1; s <= 30; ++s) {
    SCOPED_TRACE(s);
    // Both improvement layers are wiped around the target for each seed; pollution left by the
    // last seed would otherwise be taken for a square polluted already and lower the count.
    for (uint16_t x = 29; x <= 31; ++x)
      for (uint16_t y = 19; y <= 21; ++y)
        for (const MapLayer& l : {kLayerImprovementsLow, kLayerImprovementsHigh}) world().set_layer(l, x, y, 0);
    world().improve(31, 21, 0x40);
    gg_set_word(gg::g_pollutedTileCount, 0);
    CombatRand model{s};
    int want = 0;
    // The model must visit the squares in the order of g_dirDX and g_dirDY, since each takes the
    // next draw of the same random stream.
    for (uint32_t k = 0; k <= 8; ++k) {
      const int16_t x = static_cast<int16_t>(30 + static_cast<int16_t>(gg_read16(gg::g_dirDX, k)));
      const int16_t y = static_cast<int16_t>(20 + static_cast<int16_t>(gg_read16(gg::g_dirDY, k)));
      // The draw comes before the test for ocean, because an ocean square uses up a draw too.
      // Skipping it would put every later square out of step.
      const int16_t r = model.below(3);
      ++draws;
      if (r == 0 || x == 29) continue;
      // Here every land square that is hit counts, the polluted one included, for the two in three
      // ratio. The game's own counter must rise only for new pollution, which is what want holds.
      polluted += 1;
      if (!(x == 31 && y == 21)) ++want;
    }
    seed(s);
    blast(30, 20);
    EXPECT_EQ(gg_word(gg::g_pollutedTileCount), static_cast<uint16_t>(want));
    for (uint16_t y = 19; y <= 21; ++y) EXPECT_EQ(squares(29, y) & 0x40, 0) << "the ocean";
  }
  // Two in three of the land draws over the seeded runs (a wide margin around 2/3).
  EXPECT_NEAR(static_cast<double>(polluted) / (draws * 2.0 / 3.0), 2.0 / 3.0, 0.12);
}

TEST_F(StrikeTest, AStrikeInColumnZeroReachesColumn79AndOneOnRowZeroKeepsToTheMap) {
  // Column 79 is the western neighbour of column 0, as the map wraps from side to side. It does
  // not wrap from top to bottom.
  world().unit(3, 0, 1, 79, 20);
  world().unit(3, 1, 1, 1, 21);
  strike(2, 0, 20);
  EXPECT_FALSE(alive(3, 0));
  EXPECT_FALSE(alive(3, 1));
  world().unit(3, 2, 1, 79, 1);
  strike(2, 0, 0);
  EXPECT_FALSE(alive(3, 2));
  EXPECT_EQ(bounds(), Bounds(6, 3)) << "the three squares above row 0 are not the map's";
  // Row 49 is the last, so the three squares of row 50 are left out and six draws remain.
  blast(5, 49);
  EXPECT_EQ(bounds(), Bounds(6, 3));
}

class HutTest : public CombatTest {
 protected:
  // Turn 5 and the year -200 are the plain case, in which a draw of 1 gives an advance; turn 0 or
  // a year after 1000 would turn it into gold. 0xFF38 is -200 as a 16-bit word.
  void SetUp() override {
    CombatTest::SetUp();
    gg_set_word(gg::g_gameTurn, 5);
    gg_set_word(gg::g_gameYear, 0xFF38);  // -200
  }
  void enter(uint16_t nation, uint16_t unit) {
    forget();
    text_dialogs_.clear();
    call_(ResolveTribalHut, VM_FN(ResolveTribalHut), w(nation), w(unit));
  }
  // A seed whose first draw is r (and, for a unit, whose second draw is two).
  static uint32_t first_draw(int16_t r, int16_t second_bound = 0, int16_t second = 0) {
    // The model draws in the game's order, below(4) first and then the second. With second_bound
    // at 0 the second draw is left free, so a caller fixes only the kind of find.
    return seed_where([&](CombatRand& m) {
      return m.below(4) == r && (second_bound == 0 || m.below(second_bound) == second);
    });
  }
  static int16_t gold(uint16_t n) { return static_cast<int16_t>(gg_read16(gg::g_treasury, n)); }
  // The units of the nation on the square, their types.
  static std::vector<int> types_at(uint16_t nation, uint16_t x, uint16_t y) {
    // Slots are read in ascending order and type 255 marks a free one. The finder itself is in the
    // list when it stands on the square.
    std::vector<int> out;
    for (uint16_t s = 0; s < 127; ++s) {
      const UnitRecord u = unit_record(nation, s);
      if (u.type() != 255 && u.x() == x && u.y() == y) out.push_back(u.type());
    }
    return out;
  }
};

TEST_F(HutTest, BarbariansAndAirUnitsFindNothing) {
  world().unit(0, 0, 3, 30, 20);
  world().unit(2, 0, 14, 40, 20);
  enter(0, 0);
  enter(2, 0);
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_TRUE(bounds().empty());
  EXPECT_EQ(gold(0) + gold(2), 0);
}

TEST_F(HutTest, EachDrawByTheCalendarTheCitiesAndTheSite) {
  struct Case {
    const char* what;
    int16_t r, turn, year, cities;
    int16_t city_distance;  // 0: no city near
    bool good_site;
    const char* message;
    int16_t gold;
    // The bounds of the draws in order: 4 picks the find, then 72 an advance or 2 the type of a
    // unit.
    Bounds bounds;
  };
  const Case cases[] = {
      {"r 2: gold", 2, 5, -200, 3, 0, true, GameRules::kHutGold, 50, {4}},
      {"r 1 on turn 0: gold", 1, 0, -200, 3, 0, true, GameRules::kHutGold, 50, {4}},
      {"r 1 after the year 1000: gold", 1, 5, 1001, 3, 0, true, GameRules::kHutGold, 50, {4}},
      {"r 1 in the year 1000: an advance", 1, 5, 1000, 3, 0, true, GameRules::kHutAdvance, 0, {4, 72}},
      {"r 0 on a poor site: gold", 0, 5, -200, 3, 0, false, GameRules::kHutGold, 50, {4}},
      {"r 0 on a good site: a city", 0, 5, -200, 3, 0, true, GameRules::kHutCity, 0, {4}},
      {"r 0 three squares from a city: a unit", 0, 5, -200, 3, 3, true, GameRules::kHutUnit, 0, {4, 2}},
      {"r 0 four squares from a city, a good site: a city", 0, 5, -200, 3, 4, true, GameRules::kHutCity, 0, {4}},
      {"r 3 near a city: a unit", 3, 5, -200, 3, 3, true, GameRules::kHutUnit, 0, {4, 2}},
      {"r 3 without cities: a unit", 3, 5, -200, 0, 0, true, GameRules::kHutUnit, 0, {4, 2}},
      {"r 3 with cities: barbarians", 3, 5, -200, 3, 0, true, GameRules::kHutBarbarians, 0, {4}},
  };
  // A city from a hut opens its screen, whose template this machine's resources lack: it fails to
  // open and draws nothing.
  uint16_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The eleven cases stand six columns apart, from x 3 to x 63, each with a hut square of its
    // own.
    const uint16_t x = static_cast<uint16_t>(3 + 6 * n), y = 10, slot = 0;
    world().unit(kHuman, slot, 1, x, y);
    // The city belongs to nation 2, not to the finder, so the distance rule counts foreign cities
    // as well.
    if (c.city_distance != 0) world().city(n, static_cast<uint16_t>(x + c.city_distance), y, 2, 3);
    world().set_layer(kLayerWorkingNation, x, y, c.good_site ? 5 : 4);
    gg_set_word(gg::g_gameTurn, static_cast<uint16_t>(c.turn));
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(c.year));
    // The count is written directly and no city records are made for it, so a nation can have
    // three cities with none of them near the hut.
    gg_write16(gg::g_qorCityCount, kHuman, static_cast<uint16_t>(c.cities));
    gg_write16(gg::g_treasury, kHuman, 0);
    seed(first_draw(c.r));
    enter(kHuman, slot);
    EXPECT_EQ(bounds(), c.bounds);
    ASSERT_EQ(text_dialogs_.size(), 1u);
    EXPECT_EQ(text_dialogs_[0].copy, c.message);
    EXPECT_EQ(gold(kHuman), c.gold);
    int16_t founded = -1;
    // The slot of a founded city is not known beforehand, so it is looked for by its square.
    for (uint16_t k = 0; k < 128; ++k)
      if (!city_record(k).is_free() && city_record(k).x() == x && city_record(k).y() == y) founded = static_cast<int16_t>(k);
    EXPECT_EQ(founded >= 0, c.message == GameRules::kHutCity);
    // The record is freed again, or the city would count as a near one in the cases that follow.
    if (founded >= 0) city_record(static_cast<uint16_t>(founded)).set_status(255);
    if (c.message == GameRules::kHutUnit) {
      // The finder and the unit it was given.
      EXPECT_EQ(types_at(kHuman, x, y).size(), 2u);
    }
    if (c.city_distance != 0) city_record(n).set_status(255);
    // The next case puts its finder in slot 0 again, so all units of the human are removed, the
    // one from the hut included.
    for (uint16_t u = 0; u < 127; ++u)
      if (alive(kHuman, u)) call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(u));
    ++n;
  }
}

TEST_F(HutTest, TheUnitIsTypeThreeOnADrawOfOneElseSixAndTheComputerIsNotTold) {
  for (const int16_t second : {int16_t{1}, int16_t{0}}) {
    const uint16_t x = second == 1 ? 30 : 40, slot = second == 1 ? 10 : 20;
    world().unit(2, slot, 1, x, 20);
    // Without cities a first draw of 3 gives a unit instead of barbarians.
    gg_write16(gg::g_qorCityCount, 2, 0);
    seed(first_draw(3, 2, second));
    enter(2, slot);
    std::vector<int> types = types_at(2, x, 20);
    // Sorted, so that the comparison does not depend on which slot the new unit got; type 1 is the
    // finder.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<int>{1, second == 1 ? 3 : 6}));
    EXPECT_TRUE(text_dialogs_.empty());
    EXPECT_EQ(GameWorld::text(gg::g_messageText), GameRules::kHutUnit) << "the message is written all the same";
  }
}

TEST_F(HutTest, BarbariansComeOutEveryStepOfFourLessTheCitiesAcrossTheSeamAndSeeTheFinder) {
  struct Case {
    int16_t cities;
    std::vector<uint16_t> directions;
  };
  // One city gives a step of 3 and directions 1, 4, 7; two give a step of 2. Five would give -1,
  // and all eight directions expected there mean a step of 1.
  for (const Case& c : {Case{1, {1, 4, 7}}, Case{2, {1, 3, 5, 7}}, Case{5, {1, 2, 3, 4, 5, 6, 7, 8}}}) {
    SCOPED_TRACE(c.cities);
    world().unit(kHuman, 0, 1, 0, 20);
    gg_write16(gg::g_qorCityCount, kHuman, static_cast<uint16_t>(c.cities));
    seed(first_draw(3));
    enter(kHuman, 0);
    std::vector<uint16_t> found;
    for (uint16_t d = 1; d <= 8; ++d) {
      // The finder stands in column 0, so an offset of -1 gives (80 - 1) % 80 = 79.
      const uint16_t x = static_cast<uint16_t>((80 + static_cast<int16_t>(gg_read16(gg::g_dirDX, d))) % 80);
      const uint16_t y = static_cast<uint16_t>(20 + static_cast<int16_t>(gg_read16(gg::g_dirDY, d)));
      const std::vector<int> there = types_at(0, x, y);
      if (there.empty()) continue;
      found.push_back(d);
      EXPECT_EQ(there, std::vector<int>{6}) << "terrain 1 costs one move";
    }
    EXPECT_EQ(found, c.directions);
    // The barbarians are removed after each case, as those left standing would be counted as found
    // in the next.
    for (uint16_t s = 0; s < 127; ++s) {
      const UnitRecord u = unit_record(0, s);
      if (u.type() == 255) continue;
      EXPECT_EQ(u.seen_by() & (1 << kHuman), 1 << kHuman);
      call_(DeleteUnit, VM_FN(DeleteUnit), w(0), w(s));
    }
    call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(0));
  }
}

TEST_F(HutTest, AFullUnitTableReleasesNoBarbariansAndMarksNone) {
  // All 127 slots are taken, in rows 30 to 32 and columns 0 to 59, well away from the finder at
  // (70, 10).
  for (uint16_t s = 0; s < 127; ++s) world().unit(0, s, 1, static_cast<uint16_t>(s % 60), static_cast<uint16_t>(30 + s / 60));
  world().unit(kHuman, 0, 1, 70, 10);
  std::vector<uint8_t> before;
  for (uint16_t s = 0; s < 127; ++s) before.push_back(unit_record(0, s).seen_by());
  seed(first_draw(3));
  enter(kHuman, 0);
  EXPECT_EQ(text_dialogs_.size(), 1u);
  for (uint16_t s = 0; s < 127; ++s) EXPECT_EQ(unit_record(0, s).seen_by(), before[s]) << s;
  EXPECT_TRUE(types_at(0, 70, 9).empty());
}

TEST_F(HutTest, AnAdvanceIsTheFirstLearnableFromTheDrawAndNoneWhenAllAreKnown) {
  world().unit(2, 0, 1, 30, 20);
  // Each nation has five words of 16 bits. Advance 71 of nation 2 is bit 7 of word 4, at index 5 *
  // 2 + 4.
  const auto knows = [](int a) { return (gg_read16(gg::g_qorKnownAdvances, 5u * 2 + a / 16) >> (a % 16) & 1u) != 0; };
  const uint32_t s = first_draw(1);
  CombatRand model{s};
  // This draw chose the find and is thrown away, so that the next one is the draw for the advance.
  model.below(4);
  int a = model.below(72);
  const auto learnable = [&](int b) {
    const int p = GameRules::kAdvancePrerequisites[2 * b], q = GameRules::kAdvancePrerequisites[2 * b + 1];
    return p == -1 && q == -1;  // the nation knows nothing yet
  };
  while (!learnable(a)) a = (a + 1) % 72;
  seed(s);
  enter(2, 0);
  EXPECT_TRUE(knows(a)) << a;
  int known = 0;
  for (int b = 0; b < 72; ++b) known += knows(b) ? 1 : 0;
  // Counting all 72 shows that the hut gave this advance and no other.
  EXPECT_EQ(known, 1);

  // Everything learnable known (advance 71, never known, is made to need itself): the message is
  // written and nothing more happens.
  for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, 5u * 2 + i, 0xFFFF);
  gg_write8(gg::g_advancePrerequisites, 2 * 71, 71);
  const int16_t techs = static_cast<int16_t>(gg_read16(gg::g_qorTechCount, 2));
  // The same seed again, so the draws are still 4 and 72 although the search ends with nothing.
  seed(s);
  enter(2, 0);
  EXPECT_EQ(GameWorld::text(gg::g_messageText), GameRules::kHutAdvance);
  EXPECT_EQ(bounds(), (Bounds{4, 72}));
  EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_qorTechCount, 2)), techs) << "nothing given";
}

}  // namespace
