// The turn's world events: barbarian uprisings from the sea and on land (their start by difficulty,
// the parties, the draws against a model of the steps, a world with no landing site), global
// warming, the computer players' wonders and the power ranking with its history.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/units/units_utilities.h"
#include "support/game_rules.h"
#include "units_turn_fixture.h"

namespace {

// A copy of the fields a test looks at, taken right after the uprising, so the unit records can be
// deleted later without changing it.
struct Made {
  uint16_t type, x, y, status, seen_by;
  bool operator==(const Made&) const = default;
};

// Nation 0 is the barbarians and nation 1 the human. The tests give the game and a Rand model the
// same seed, let the model make the draws that are expected, and compare the two seeds at the end.
// They agree only if the game drew as often as the model, so a missing or extra draw shows even
// when the units look right.
class BarbarianTest : public TurnTest {
 protected:
  void SetUp() override {
    TurnTest::SetUp();
    world().human(1);
  }
  void rise() { call_(ProcessBarbarianUprisings, VM_FN(ProcessBarbarianUprisings)); }
  // The list is in slot order. Tests that index it empty the table first, so that the ship or the
  // first raider comes first and the leader last.
  static std::vector<Made> barbarians() {
    std::vector<Made> out;
    for (uint16_t u = 0; u < 128; ++u) {
      const UnitRecord r = unit_record(0, u);
      if (r.type() != 0xFF) out.push_back(Made{r.type(), r.x(), r.y(), r.status(), r.seen_by()});
    }
    return out;
  }
  // Nation 3 is entered as the first discoverer; a 0 in this table stands for an advance nobody
  // has.
  static void discover(int16_t advance) { gg_write16(gg::g_advanceFirstDiscoverer, static_cast<uint32_t>(advance), 3); }
  // The called function takes both x values before both y values, unlike this helper, which takes
  // two points.
  static int16_t distance(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return static_cast<int16_t>(rt_call(MapDistance, VM_FN(MapDistance), Word{static_cast<uint16_t>(x1)},
                                        Word{static_cast<uint16_t>(x2)}, Word{static_cast<uint16_t>(y1)},
                                        Word{static_cast<uint16_t>(y2)}));
  }
  // A land map of 80 x 50 squares with an ocean band in rows 0-1 and 48-49.
  void land_world() {
    std::vector<std::string> rows;
    for (int y = 0; y < 50; ++y) rows.push_back(std::string(80, y < 2 || y >= 48 ? '.' : '1'));
    world().map(rows);
  }
};

TEST_F(BarbarianTest, TheStartByDifficulty) {
  struct Case {
    int16_t difficulty, turn;
    uint32_t draws;
  };
  // The rows fit a start at turn 150 less 30 for each level: 150 at level 0, 120 at level 1, 30 at
  // level 4 and 0 at level 5. None of these turns brings a ship, so the one draw is that of the
  // land uprising.
  for (const Case& c : {Case{1, 119, 0}, {1, 120, 1}, {0, 149, 0}, {0, 150, 1}, {5, 0, 1}, {4, 29, 0}}) {
    set(gg::g_difficultyLevel, c.difficulty);
    set(gg::g_gameTurn, c.turn);
    rise();
    EXPECT_EQ(call_.draws(), c.draws) << c.difficulty << " " << c.turn;
  }
}

TEST_F(BarbarianTest, SeaRaidsEveryEighthTurnUntilAdvance58) {
  world().island({"1"}, 40, 25);  // numbers the ocean as one body
  struct Case {
    int16_t difficulty, turn;
    bool late_raiders;
    std::vector<uint16_t> types;  // the ship, then the raiders and the leader
  };
  // A raid falls on a turn that leaves 7 when divided by 8, as 143, 151, 159, 295 and 303 do. 152
  // leaves 0 and 150 leaves 6, so those two rows expect no units. Between 295 and 303 the ship
  // changes from 17 to 18 and a third raider joins.
  const Case cases[] = {{0, 151, false, {17, 3, 3, 26}}, {0, 159, true, {17, 7, 7, 26}},
                        {1, 143, false, {17, 3, 26}},    {0, 295, false, {17, 3, 3, 26}},
                        {0, 303, false, {18, 3, 3, 3, 26}}, {0, 152, false, {}}, {0, 150, false, {}}};
  for (const Case& c : cases) {
    GameWorld& w = world();
    // Units of the last case are deleted first, or they would be counted with this one's and shift
    // the indices.
    for (uint16_t u = 0; u < 128; ++u)
      if (unit_record(0, u).type() != 0xFF) call_(DeleteUnit, VM_FN(DeleteUnit), Word{0}, Word{u});
    // With a discoverer for advance 56 the raiders are type 7 instead of 3.
    gg_write16(gg::g_advanceFirstDiscoverer, 56, c.late_raiders ? 2 : 0);
    set(gg::g_difficultyLevel, c.difficulty);
    set(gg::g_gameTurn, c.turn);
    seed(777);
    Rand model{777};
    rise();
    const std::vector<Made> made = barbarians();
    ASSERT_EQ(made.size(), c.types.size()) << c.turn;
    if (made.empty()) {
      EXPECT_EQ(call_.draws(), 1u) << "only the land uprising's draw";
      continue;
    }
    // The column is drawn before the row, as declarators in one statement are evaluated from left
    // to right. The row is 3 to 46, which keeps the ship away from the top and bottom edges.
    const int16_t x = model.below(80), y = static_cast<int16_t>(model.below(44) + 3);
    // The land uprising draws a city slot on raid turns too. No city stands in any slot, so it
    // stops there and this is the last draw.
    model.below(128);
    EXPECT_EQ(seed(), model.seed) << c.turn << ": the site, then the land uprising";
    for (size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i].type, c.types[i]) << c.turn << " unit " << i;
      EXPECT_EQ(made[i].x, x);
      EXPECT_EQ(made[i].y, y);
      EXPECT_EQ(made[i].status & 1, i == 0 ? 0 : 1) << "all but the ship on sentry";
    }
    (void)w;
  }
  // Once anybody has advance 58 no ship comes.
  for (uint16_t u = 0; u < 128; ++u)
    if (unit_record(0, u).type() != 0xFF) call_(DeleteUnit, VM_FN(DeleteUnit), Word{0}, Word{u});
  // Turn 151 at difficulty 0 brought a ship in the first case above, so the advance alone accounts
  // for the empty list.
  discover(58);
  set(gg::g_gameTurn, 151);
  set(gg::g_difficultyLevel, 0);
  rise();
  EXPECT_TRUE(barbarians().empty());
}

TEST_F(BarbarianTest, WithoutALandingSiteNoShipComesAndTheTurnEnds) {
  std::vector<std::string> rows(50, std::string(80, '1'));
  rows[20] = std::string(10, '.') + std::string(70, '1');  // an ocean of 10 squares: too small
  world().map(rows);
  set(gg::g_gameTurn, 151);
  rise();
  EXPECT_TRUE(barbarians().empty());
  // The single draw is the land uprising's. A search that went on drawing for a site here would
  // find none and would not end.
  EXPECT_EQ(call_.draws(), 1u) << "no site is drawn for";
}

TEST_F(BarbarianTest, ALandUprisingNearARichHumanCity) {
  land_world();
  set(gg::g_gameTurn, 160);  // no raid turn
  struct Case {
    uint16_t cx, cy;
    uint8_t size;
    bool late;
    uint16_t slot;
  };
  // The slot of the previous case's city, to be freed before the next is founded; -1 while there
  // is none.
  int16_t last = -1;
  // Centring the view on the city redraws the status window, whose panels announce a new population
  // milestone before the uprising's news: tens up to 9, then hundreds + 9.
  int16_t milestone = 0;
  set(gg::g_populationMilestone, milestone);
  // Takes the population and says whether it passes a new milestone, which it then keeps for the
  // next case. 15 people move it from 0 to 1, and 820 move it to 820 / 100 + 9 = 17. A second 820
  // sets 17 again, which is no news, and 78 is below the mark, so the four cases expect news twice
  // and then none.
  const auto news_of_population = [&milestone](int16_t people) {
    const int16_t old = milestone;
    if (people > 99 && (milestone - 9) * 100 < people) milestone = static_cast<int16_t>(people / 100 + 9);
    if (people <= 99 && milestone * 10 < people) milestone = static_cast<int16_t>(people / 10);
    return old < milestone;
  };
  for (const Case& c : {Case{40, 25, 5, false, 9}, {1, 25, 40, false, 10}, {78, 3, 40, true, 11},
                        {40, 46, 12, false, 12}}) {
    text_dialogs_.clear();
    for (uint16_t u = 0; u < 128; ++u)
      if (unit_record(0, u).type() != 0xFF) call_(DeleteUnit, VM_FN(DeleteUnit), Word{0}, Word{u});
    if (last >= 0) city_record(static_cast<uint32_t>(last)).set_status(0xFF);
    last = static_cast<int16_t>(c.slot);
    world().city(c.slot, c.cx, c.cy, 1, c.size);
    set(gg::g_treasury, 30000, 1);
    set(gg::g_qorTotalCitySize, c.size, 1);
    // A discoverer for advance 35 switches the raiders to the later types.
    gg_write16(gg::g_advanceFirstDiscoverer, 35, c.late ? 4 : 0);
    // 0x22 sets the bits of nations 1 and 5 on every square, so wherever the party lands the human
    // sees it. The index runs down the columns, 50 squares to each.
    for (uint16_t x = 0; x < 80; ++x)
      for (uint16_t y = 0; y < 50; ++y) gg_write8(gg::g_tileVisibility, x * 50u + y, 0x22);
    // A seed whose first draw is the city's slot.
    uint32_t s = 1;
    while (Rand{s}.below(128) != c.slot) ++s;
    seed(s);
    rise();
    // The model: the city, the chance, then candidates until one is 6 or more from the city.
    Rand model{s};
    model.below(128);
    // Only the place of this draw in the stream matters to the model. Its value is not looked at,
    // since a human with 30000 in the treasury is expected to suffer the uprising in each case.
    model.below(100);
    int16_t x = 0, y = 0;
    for (;;) {
      // An offset from -6 to 6 on each axis. Both draws are made before a candidate is judged, so
      // a rejected one costs two draws as well.
      x = static_cast<int16_t>(c.cx + model.below(13) - 6);
      y = static_cast<int16_t>(c.cy + model.below(13) - 6);
      // Columns wrap round the map: from the city at x 1 an offset of -6 gives -5, which becomes
      // 75, and from x 78 an offset of 6 gives 84, which becomes 4.
      x = static_cast<int16_t>(x < 0 ? x + 80 : x >= 80 ? x - 80 : x);
      if (y < 2 || y >= 48) continue;  // off the map, or at sea
      if (distance(x, y, c.cx, c.cy) >= 6) break;
    }
    // At least two raiders. Size 5 draws below 2, so the result is raised to 2 whatever comes;
    // size 12 gives 2 to 5 and size 40 gives 2 to 19.
    const int16_t m = std::max<int16_t>(model.below(static_cast<int16_t>(c.size / 2)), 2);
    EXPECT_EQ(seed(), model.seed) << c.cx << "," << c.cy;
    const std::vector<Made> made = barbarians();
    // m raiders and the leader.
    ASSERT_EQ(made.size(), static_cast<size_t>(m + 1)) << c.cx << "," << c.cy;
    for (int16_t j = 0; j <= m; ++j) {
      // The leader, type 26, comes last. Among the raiders bit 2 of the index picks the type, so
      // units 0 to 3 are of one type, 4 to 7 of the other, 8 to 11 of the first again.
      const uint16_t type = j == m ? 26 : c.late ? ((j & 4) ? 9 : 4) : ((j & 4) ? 10 : 6);
      EXPECT_EQ(made[j].type, type) << c.cx << "," << c.cy << " unit " << j;
      EXPECT_EQ(made[j].x, x);
      EXPECT_EQ(made[j].y, y);
      EXPECT_EQ(made[j].seen_by & 0x22, 0x22) << "whoever saw the square sees the units";
    }
    // A city of size n counts n * (n + 1) / 2 people here: 15 for size 5, 78 for size 12 and 820
    // for size 40.
    const bool population_news = news_of_population(static_cast<int16_t>(c.size * (c.size + 1) / 2));
    ASSERT_EQ(text_dialogs_.size(), population_news ? 2u : 1u) << c.cx << "," << c.cy << ": the human sees the square";
    if (population_news) {
      // The two dialogs are told apart by where they open: the population's at (100, 80), the
      // uprising's at (100, 32).
      EXPECT_EQ((std::pair{text_dialogs_[0].x, text_dialogs_[0].y}), (std::pair<int16_t, int16_t>{100, 80}));
    }
    EXPECT_EQ((std::pair{text_dialogs_.back().x, text_dialogs_.back().y}), (std::pair<int16_t, int16_t>{100, 32}))
        << "the uprising's news comes last";
    EXPECT_EQ(get(gg::g_populationMilestone), milestone);
    if (c.size <= 5) {
      EXPECT_EQ(m, 2);
    }
  }
}

TEST_F(BarbarianTest, APoorHumanSuffersNoUprising) {
  land_world();
  world().city(9, 40, 25, 1, 8);
  set(gg::g_gameTurn, 160);
  uint32_t s = 1;
  while (Rand{s}.below(128) != 9) ++s;
  seed(s);
  rise();
  EXPECT_TRUE(barbarians().empty());
  // The city and the chance are drawn, and no candidate square after them. The treasury is not
  // filled here, unlike in the test before.
  EXPECT_EQ(call_.draws(), 2u);
}

class WorldEventsTest : public TurnTest {
 protected:
  void events() { call_(ProcessGlobalWarmingAndAiWonders, VM_FN(ProcessGlobalWarmingAndAiWonders)); }
};

TEST_F(WorldEventsTest, GlobalWarmingCreepsTowardsTwiceThePollution) {
  struct Case {
    int16_t polluted;
    int turns;
    int16_t level, events;
    size_t warnings;
  };
  // The level moves one a turn towards twice the pollution and stops there, at 14 for 7 squares
  // and 6 for 3. Reaching 12 brings the warning. With 9 squares the target is 18, so turn 17
  // passes 16: an event, and the level is back at 0. In the remaining 23 turns it climbs only to
  // 14, as the event has lowered the target, and passes 12 once more, hence two warnings in 40
  // turns.
  for (const Case& c : {Case{9, 11, 11, 0, 0}, {9, 12, 12, 0, 1}, {9, 17, 0, 1, 1}, {9, 40, 14, 1, 2},
                        {7, 40, 14, 0, 1}, {3, 40, 6, 0, 0}}) {
    scenes_.clear();
    set(gg::g_globalWarmingLevel, 0);
    set(gg::g_globalWarmingCount, 0);
    set(gg::g_pollutedTileCount, c.polluted);
    for (int t = 0; t < c.turns; ++t) events();
    EXPECT_EQ(get(gg::g_globalWarmingLevel), c.level) << c.polluted << " for " << c.turns;
    EXPECT_EQ(get(gg::g_globalWarmingCount), c.events) << c.polluted << " for " << c.turns;
    // No row has more than one event, so one extra newspaper is enough.
    EXPECT_EQ(scenes_.newspapers.size(), c.warnings + (c.events > 0 ? 1 : 0))
        << "the warning, and the event's own news";
  }
  // Without pollution it falls back, never below 0.
  for (const auto& [from, to] : {std::pair<int16_t, int16_t>{5, 4}, {0, 0}}) {
    set(gg::g_pollutedTileCount, 0);
    set(gg::g_globalWarmingLevel, from);
    events();
    EXPECT_EQ(get(gg::g_globalWarmingLevel), to) << from;
  }
  set(gg::g_pollutedTileCount, 200);
  set(gg::g_globalWarmingCount, -100);  // a target far above 99
  set(gg::g_globalWarmingLevel, 99);
  events();
  EXPECT_NE(get(gg::g_globalWarmingCount), -100) << "level 99 > 16 makes an event";
}

TEST_F(WorldEventsTest, AttemptsByDifficulty) {
  // There is one attempt more than the level. Level 0 makes one attempt with one draw, level 1
  // makes two with two draws each, 4 in all, and level 5 makes six, 12 in all.
  for (const int16_t d : {0, 1, 5}) {
    set(gg::g_difficultyLevel, d);
    events();
    // No human, no city: an attempt draws the wonder and, past difficulty 0, the city.
    EXPECT_EQ(call_.draws(), d == 0 ? 1u : 2u * static_cast<uint32_t>(d + 1)) << d;
  }
}

class WonderTest : public WorldEventsTest {
 protected:
  static constexpr uint16_t kCity = 7;
  void SetUp() override {
    WorldEventsTest::SetUp();
    world().human(1);
    // 0x0A is bits 1 and 3: the human and nation 3 are the only ones alive.
    world().alive(0x0A);
    set(gg::g_difficultyLevel, 2);
    // Nation 3's city in slot 7; every wonder costs 30 and needs advance 1, which nation 3 knows.
    world().city(kCity, 10, 10, 3, 4);
    // Wonder w is entry 24 + w of the improvement table, so the loop fills entries 25 to 45.
    // Offset 0 holds the cost and offset 4 the advance needed.
    for (int16_t w = 1; w <= 21; ++w) {
      vm_write16(vm_far_add(gg_addr(gg::g_improvementTypes, static_cast<uint32_t>(24 + w)), 0), 30);
      vm_write16(vm_far_add(gg_addr(gg::g_improvementTypes, static_cast<uint32_t>(24 + w)), 4), 1);
    }
    // Five words a nation, so this is the first word of nation 3, and 0x0002 is the bit of advance
    // 1.
    gg_write16(gg::g_qorKnownAdvances, 3 * 5, 0x0002);
  }
  // A seed whose draws give wonder w and then the city.
  static uint32_t seed_for(int16_t w) {
    for (uint32_t s = 1;; ++s) {
      Rand r{s};
      // The left side draws first, so the wonder comes before the city. Only the first attempt is
      // fixed; what later attempts draw is left open.
      if (r.below(21) + 1 == w && r.below(128) == kCity) return s;
    }
  }
};

TEST_F(WonderTest, ALargeEnoughCityReceivesTheWonderAndPays) {
  struct Case {
    uint8_t size;
    int16_t treasury, cost;
    bool given;
    int16_t paid;
  };
  // Size 3 is too small and size 4 is enough. The payments fit ten times the cost, held to a third
  // of the treasury and not below 0: at cost 20 a treasury of 900 pays 200, one of 300 pays 100,
  // and one of -30 pays nothing and still gets the wonder.
  for (const Case& c : {Case{3, 900, 30, false, 0}, {4, 900, 30, true, 300}, {4, 900, 20, true, 200},
                        {4, 300, 20, true, 100}, {4, -30, 20, true, 0}}) {
    // 0xFFFF reads as -1, a wonder that nobody has. Without the reset a wonder given in one case
    // would be taken already in the next.
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    set(gg::g_replayLogLength, 0);
    units_standin_notes.turn_calls.clear();
    city_record(kCity).set_size(c.size);
    // Any amount but 0 would do, so that the 0 expected later shows the shields were used up.
    city_record(kCity).set_shields(55);
    set(gg::g_treasury, c.treasury, 3);
    vm_write16(gg_addr(gg::g_improvementTypes, 24 + 5), static_cast<uint16_t>(c.cost));
    seed(seed_for(5));
    events();
    EXPECT_EQ(get(gg::g_wonderCities, 5), c.given ? kCity : -1) << int(c.size) << " " << c.treasury;
    EXPECT_EQ(get(gg::g_treasury, 3), c.treasury - c.paid) << int(c.size) << " " << c.treasury;
    if (!c.given) continue;
    EXPECT_EQ(city_record(kCity).shields(), 0);
    EXPECT_EQ(replay(6), (std::vector<uint8_t>{0xA0, 1, 3, 5, 0xEE, 0xEE})) << "event 10: nation and wonder";
    EXPECT_EQ(calls("CompleteResearch"), std::vector<std::string>{});
  }
}

TEST_F(WonderTest, TheHumansWonderTurnsIntoSeventeenOnTheEasyLevels) {
  world().city(2, 30, 30, 1, 3);
  // Production holds an improvement as its negative number, here -29 for wonder 5, so the human's
  // city in slot 2 is building the very wonder that the draw will pick.
  city_record(2).set_production(static_cast<uint8_t>(-(24 + 5)));
  struct Case {
    int16_t difficulty;
    bool knows46;
    int16_t given;  // the wonder given, 0 none
  };
  // Nation 3 gets wonder 17 instead at both levels if it knows advance 46. If it does not, level 1
  // gives nothing and level 2 gives wonder 5 after all.
  for (const Case& c : {Case{1, true, 17}, {1, false, 0}, {2, true, 17}, {2, false, 5}}) {
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    units_standin_notes.turn_calls.clear();
    set(gg::g_difficultyLevel, c.difficulty);
    // Nation 3 knows advance 1 and, as the case says, 46.
    gg_write16(gg::g_qorKnownAdvances, 3 * 5, 0x0002);
    // Advance 46 is bit 14 of the third word, 2 * 16 + 14, and 0x4000 is that bit.
    gg_write16(gg::g_qorKnownAdvances, 3 * 5 + 2, c.knows46 ? 0x4000 : 0);
    // Only one attempt matters: find a seed whose first attempt draws wonder 5 and the city, and whose
    // later attempts find free slots.
    uint32_t s = 1;
    for (;; ++s) {
      Rand r{s};
      if (r.below(21) + 1 != 5 || r.below(128) != kCity) continue;
      bool quiet = true;
      // Every later attempt takes two draws, for the wonder and the city. Slots 7 and 2 hold the
      // only cities, so an attempt that draws another slot changes nothing, and the result comes
      // from the first attempt alone.
      for (int i = 1; i <= c.difficulty; ++i) {
        r.below(21);
        const int16_t k = r.below(128);
        quiet = quiet && k != kCity && k != 2;
      }
      if (quiet) break;
    }
    seed(s);
    events();
    const int16_t at5 = get(gg::g_wonderCities, 5), at17 = get(gg::g_wonderCities, 17);
    EXPECT_EQ(c.given == 5 ? at5 : c.given == 17 ? at17 : int16_t{-1}, c.given == 0 ? -1 : kCity)
        << c.difficulty << " " << c.knows46;
    if (c.given == 17) {
      EXPECT_EQ(at5, -1);
    }
    if (c.given != 0) {
      // When wonder 5 goes to nation 3, the screen of nation 1's city 2, which was building it, is
      // opened. Wonder 17 takes nothing from that city and opens none.
      EXPECT_EQ(calls("ShowCityScreen"), c.given == 5 ? std::vector<std::string>{"ShowCityScreen 1 2"}
                                                      : std::vector<std::string>{});
    }
  }
}

class RankingTest : public TurnTest {
 protected:
  void rank() { call_(UpdateQorPowerRanking, VM_FN(UpdateQorPowerRanking)); }
};

TEST_F(RankingTest, PowerRanksAndItsHistory) {
  world().alive(0xFE);
  set(gg::g_treasury, -100, 1);  // -3
  set(gg::g_qorTechCount, 13, 1);  // 10 in all
  set(gg::g_qorTechCount, 10, 2);  // equal to nation 1: 1 ranks higher
  set(gg::g_qorTotalCitySize, 2, 3);  // 16
  const int16_t cost5 = static_cast<int16_t>(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, 5), 12)));
  // The unit's cost is read from the game's table, so the count is worked out to bring nation 4 to
  // at most 40. The two assertions on p4 make sure it still falls between nation 3's 16 and nation
  // 5's 100.
  const int16_t units5 = static_cast<int16_t>(40 / cost5);
  gg_write16(gg::g_activeUnits, 4 * 28 + 5, static_cast<uint16_t>(units5));  // units of type 5
  set(gg::g_treasury, 32 * 100, 5);  // 100 -> history 12
  set(gg::g_gameTurn, 599);
  // Clears bit 6 of the mask set above. Nation 6 still gets 500 advances, so a rank above the
  // living or a history entry would show that the dead are counted.
  world().alive(0xBE);  // 6 dead though it has power
  set(gg::g_qorTechCount, 500, 6);
  // The index is eight words for each nation, then the nation it looks at.
  gg_write16(gg::g_diplomacyStatus, 2 * 8 + 4, 1);  // 2 at war with 4
  gg_write16(gg::g_diplomacyStatus, 2 * 8 + 5, 3);  // at peace with 5
  rank();
  const int16_t p4 = static_cast<int16_t>(units5 * cost5);
  ASSERT_GT(p4, 16);
  ASSERT_LT(p4, 100);
  // 5: 100; 4: p4; 3: 16; 1 and 2: 10; 6 (dead) and 7: 0. Of equals the lower nation ranks higher.
  const int16_t ranks[8] = {0, 4, 3, 5, 6, 7, 2, 1};
  for (uint16_t n = 1; n < 8; ++n) EXPECT_EQ(get(gg::g_qorRank, n), ranks[n]) << "nation " << n;
  // One period is four turns, 599 / 4 = 149, and takes eight bytes, one for each nation.
  const uint32_t period = 149 * 8;
  // The history keeps the power divided by 8 and rounded down: 100 becomes 12, and nation 1's 10
  // becomes 1.
  EXPECT_EQ(gg_read8(gg::g_powerHistory, period + 5), 12);
  EXPECT_EQ(gg_read8(gg::g_powerHistory, period + 1), 1);
  EXPECT_EQ(gg_read8(gg::g_powerHistory, period + 6), 0);
  // Bit 4 stands for the war with nation 4. Nation 5, at peace, leaves its bit clear.
  EXPECT_EQ(gg_read8(gg::g_warStatusHistory, period + 2), 0x10);
  // From turn 600 on nothing is written.
  vm_fill_far(gg_addr(gg::g_powerHistory), 0xEE, gg::g_powerHistory.count);
  set(gg::g_gameTurn, 600);
  rank();
  EXPECT_EQ(gg_read8(gg::g_powerHistory, 5), 0xEE);
}

TEST_F(RankingTest, TheRunawayHumanTurnsTheOthersAgainstIt) {
  world().alive(0xFE);
  world().human(2);
  set(gg::g_qorTechCount, 100, 2);
  set(gg::g_qorCityCount, 5, 2);
  set(gg::g_qorCityCount, 2, 3);
  set(gg::g_qorCityCount, 2, 4);
  set(gg::g_qorCityCount, 1, 5);  // one city: left alone
  // This is nation 3's word towards nation 2; the word the other way round is a separate entry at
  // 2 * 8 + 3.
  gg_write16(gg::g_diplomacyStatus, 3 * 8 + 2, 0x03);  // 3 at peace with the human
  gg_write16(gg::g_diplomacyStatus, 4 * 8 + 2, 0x00);
  gg_write16(gg::g_diplomacyStatus, 2 * 8 + 4, 0x02);  // the human's side is not touched
  struct Case {
    int16_t turn, type25;
    bool runaway;
  };
  // The turn must be past 200 and the human must have no unit of type 25; the first two rows each
  // fail one condition. The runaway row has to come last, because the diplomacy words it changes
  // are not set back between cases.
  for (const Case& c : {Case{200, 0, false}, {201, 1, false}, {201, 0, true}}) {
    set(gg::g_gameTurn, c.turn);
    gg_write16(gg::g_activeUnits, 2 * 28 + 25, static_cast<uint16_t>(c.type25));
    rank();
    EXPECT_EQ(get(gg::g_humanIsRunawayLeader), c.runaway ? 1 : 0) << c.turn;
    // Nation 3 keeps its peace bits and gains 0x100, whereas nation 4, which had no bits set, goes
    // to 0x01.
    EXPECT_EQ(gg_read16(gg::g_diplomacyStatus, 3 * 8 + 2), c.runaway ? 0x103 : 0x03) << c.turn;
    EXPECT_EQ(gg_read16(gg::g_diplomacyStatus, 4 * 8 + 2), c.runaway ? 0x01 : 0x00) << c.turn;
    EXPECT_EQ(gg_read16(gg::g_diplomacyStatus, 5 * 8 + 2), 0x00) << c.turn;
    EXPECT_EQ(gg_read16(gg::g_diplomacyStatus, 2 * 8 + 4), 0x02) << c.turn;
  }
}

}  // namespace
