// Civil war on the synthetic rule set: the free slot and the capital it needs, the new nation's
// people, names, shares and relations, the split of the cities by landmass or by distance, the units
// that go with their cities, and the two capitals afterwards (none for an old nation left with no
// other city); the most central city and one city's hand-over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/ai/ai_civil_war.h"
#include "machine/runtime/rt_mem.h"
#include "units_rand_model.h"

namespace {

constexpr int16_t kOld = 3, kNew = 6;
constexpr uint32_t kSetMapViewAndRedraw = 0x111003E9;

class CivilWarTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    const std::string prefix = std::string(GameRules::kKingTextPrefix) + "_";
    std::vector<MacrscWriterRes> resources = nation_name_lists({"<L", ">"}, {"<J", ">"}, {"<P", ">"});
    resources.push_back(rsc_text(1, prefix + GameRules::kCivilWarHumanText, "<ours $0 $1>"));
    resources.push_back(rsc_text(2, prefix + GameRules::kCivilWarText, "<theirs $0 $1>"));
    reopen_resources(resources);
    world().island({std::string(30, '0'), std::string(30, '0'), std::string(30, '0')}, 10, 20);
    world().alive(0xFF);
    for (uint16_t n = 0; n < 8; ++n) {
      gg_write16(gg::g_playerQorId, n, n);
      gg_write16(gg::g_qorUnitCount, n, n == kNew ? 0 : 1);
      gg_write16(gg::g_qorCityCount, n, n == kNew ? 0 : 1);
    }
    gg_set_word(gg::g_numAiOpponents, 6);
    gg_set_word(gg::g_unknownSetting42EE, 0);
    free_cities();
  }
  static void free_cities() {
    for (uint32_t c = 0; c < 128; ++c) city_record(c).set_status(255);
  }
  static void set(const GameGlobal& g, int16_t n, int16_t v) {
    gg_write16(g, static_cast<uint32_t>(n), static_cast<uint16_t>(v));
  }
  static int16_t get(const GameGlobal& g, int16_t n) { return s16(gg_read16(g, static_cast<uint32_t>(n))); }
  static uint16_t relation(int a, int b) { return gg_read16(gg::g_diplomacyStatus, a * 8u + b); }
  CityRecord city(uint16_t slot, uint16_t x, uint16_t y, int16_t owner, uint8_t size, bool palace = false) {
    const CityRecord c = world().city(slot, x, y, static_cast<uint16_t>(owner), size);
    if (palace) c.set_improvements(1);
    return c;
  }
  uint32_t war(int16_t nation = kOld) {
    dialogs.clear();
    forget_entries();
    return call_(StartCivilWar, VM_FN(StartCivilWar), w(nation));
  }
  static std::vector<int16_t> owners(uint16_t first, uint16_t last) {
    std::vector<int16_t> out;
    for (uint16_t c = first; c <= last; ++c) out.push_back(static_cast<int16_t>(city_record(c).owner()));
    return out;
  }
};

TEST_F(CivilWarTest, NoFreeSlotOrNoCapitalChangesNothing) {
  city(0, 12, 21, kOld, 3, true);
  city(1, 20, 21, kOld, 3);
  set(gg::g_treasury, kOld, 1000);
  set(gg::g_qorUnitCount, kNew, 1);
  EXPECT_EQ(war(), 0u) << "every slot has units or cities";
  set(gg::g_qorUnitCount, kNew, 0);
  city_record(0).set_improvements(0);
  EXPECT_EQ(war(), 0u) << "no palace";
  EXPECT_EQ(get(gg::g_treasury, kOld), 1000);
  EXPECT_EQ(gg_word(gg::g_aliveQorsMask), 0xFF);
  EXPECT_EQ(owners(0, 1), (std::vector<int16_t>{kOld, kOld}));
  EXPECT_TRUE(dialogs.empty());
}

TEST_F(CivilWarTest, TheNewNationTakesHalfTheGoldAndPowerACopyOfTheAdvancesAndIsAtWar) {
  city(0, 12, 21, kOld, 3, true);
  city(1, 38, 21, kOld, 3);
  set(gg::g_treasury, kOld, 1001);
  set(gg::g_qorMilitaryPower, kOld, 301);
  set(gg::g_qorResearchProgress, kOld, 77);
  set(gg::g_qorTechCount, kOld, 12);
  set(gg::g_government, kOld, 3);
  for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, kOld * 5 + i, static_cast<uint16_t>(0x1111 * (i + 1)));
  gg_set_word(gg::g_gameTurn, 50);
  gg_set_word(gg::g_messagePicture, 0);
  EXPECT_EQ(war(), 1u);
  EXPECT_EQ(get(gg::g_treasury, kNew), 500);
  EXPECT_EQ(get(gg::g_treasury, kOld), 501);
  EXPECT_EQ(get(gg::g_qorMilitaryPower, kNew), 150);
  EXPECT_EQ(get(gg::g_qorMilitaryPower, kOld), 301);
  EXPECT_EQ(get(gg::g_qorResearchProgress, kNew), 77);
  EXPECT_EQ(get(gg::g_qorTechCount, kNew), 12);
  EXPECT_EQ(get(gg::g_government, kNew), 3);
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(gg_read16(gg::g_qorKnownAdvances, kNew * 5 + i), 0x1111 * (i + 1));
  EXPECT_EQ(get(gg::g_qorContactTurn, kNew), 42);
  EXPECT_EQ(relation(kOld, kNew), 0x0001);
  EXPECT_EQ(relation(kNew, kOld), 0x0009);
  EXPECT_EQ(gg_word(gg::g_aliveQorsMask), 0xFF);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "<theirs " + std::string(GameRules::kAdjectives[kOld]) + " <J14>>");
  EXPECT_EQ(dialogs[0].picture, 5);
}

// The slot's other people when the slot began with computer players and its people's bit 0 is clear
// (or it is slot 7); otherwise one of the slot's two at random, the second marked in g_altQorSetMask.
TEST_F(CivilWarTest, TheNewNationsPeopleAndNames) {
  struct Case {
    const char* what;
    int16_t opponents, people;
    bool random;
  };
  for (const Case& k : {Case{"the other people", 6, 6, false},
                        {"the other way back", 6, 14, false},
                        {"an odd people", 6, 13, true},
                        {"the last opponent's slot", 5, 6, false},
                        {"past the opponents", 4, 6, true},
                        {"no people", 6, 16, true}}) {
    for (uint16_t seed : {uint16_t{1}, uint16_t{30000}}) {
      SCOPED_TRACE(std::string(k.what) + " " + std::to_string(seed));
      free_cities();
      set(gg::g_qorUnitCount, kNew, 0);
      set(gg::g_qorCityCount, kNew, 0);
      city(0, 12, 21, kOld, 3, true);
      gg_set_word(gg::g_numAiOpponents, static_cast<uint16_t>(k.opponents));
      set(gg::g_playerQorId, kNew, k.people);
      gg_set_word(gg::g_altQorSetMask, 0);
      rt16::srand(kRtTestReturn, seed);
      UnitsRandModel model{seed};
      ASSERT_EQ(war(), 1u);
      const int16_t expected = k.random ? (model.below(2) != 0 ? kNew : kNew + 8) : (k.people ^ 8);
      EXPECT_EQ(get(gg::g_playerQorId, kNew), expected);
      EXPECT_EQ(gg_word(gg::g_altQorSetMask), k.random && expected > 7 ? 1u << kNew : 0u);
      const std::string n = std::to_string(expected);
      EXPECT_EQ(world().text(gg::g_leaderNames, kNew), "<L" + n + ">");
      EXPECT_EQ(world().text(gg::g_qorAdjectives, kNew), "<J" + n + ">");
      EXPECT_EQ(world().text(gg::g_qorPluralNames, kNew), "<P" + n + ">");
    }
  }
}

// Two landmasses: the second goes over whole when it holds more than half of the capital's and not
// more; otherwise the farthest cities go one by one.
TEST_F(CivilWarTest, ASecondLandmassOfAboutHalfTheCapitalsGoesOverWhole) {
  world().island({"0000000000......0000000"}, 10, 20);
  struct Case {
    uint8_t island_size;
    std::vector<int16_t> owners;  // cities 0-4
  };
  for (const Case& k : {Case{6, {kOld, kOld, kOld, kNew, kNew}},  // 10 and 6: by landmass
                        {5, {kOld, kOld, kOld, kNew, kOld}}}) {   // 10 and 5: by distance
    SCOPED_TRACE(k.island_size);
    free_cities();
    city(0, 10, 20, kOld, 4, true);
    city(1, 13, 20, kOld, 3);
    city(2, 18, 20, kOld, 3);
    city(3, 30, 20, kOld, static_cast<uint8_t>(k.island_size - 1));
    city(4, 26, 20, kOld, 1);
    set(gg::g_qorTotalCitySize, kOld, static_cast<int16_t>(10 + k.island_size));
    set(gg::g_qorTotalCitySize, kNew, 0);
    set(gg::g_qorUnitCount, kNew, 0);
    set(gg::g_qorCityCount, kNew, 0);
    gg_set_word(gg::g_unknownSetting42EE, 0xFFFF);  // by distance 9 x 4 / 2 reaches the total at once
    ASSERT_EQ(war(), 1u);
    EXPECT_EQ(owners(0, 4), k.owners);
    int16_t moved = 0;
    for (uint16_t c = 0; c < 5; ++c)
      if (k.owners[c] == kNew) moved = static_cast<int16_t>(moved + city_record(c).size());
    EXPECT_EQ(get(gg::g_qorTotalCitySize, kNew), moved);
    EXPECT_EQ(get(gg::g_qorTotalCitySize, kOld), 10 + k.island_size - moved);
  }
}

// A later landmass stays loyal only once the rebels outweigh the loyal: with 6 and 6 the third goes
// over too, and the rebels' 8 against 6 sends the cities by distance instead.
TEST_F(CivilWarTest, ALandmassAfterTheRebelsDrawLevelStillGoesOver) {
  world().island({"00000.....00000.....00000"}, 10, 20);
  city(0, 10, 20, kOld, 6, true);
  city(1, 22, 20, kOld, 6);
  city(2, 34, 20, kOld, 2);
  set(gg::g_qorTotalCitySize, kOld, 14);
  gg_set_word(gg::g_unknownSetting42EE, 0xFFFF);  // 9 x 2 / 2 < 14, 9 x 8 / 2 >= 14
  ASSERT_EQ(war(), 1u);
  EXPECT_EQ(owners(0, 2), (std::vector<int16_t>{kOld, kNew, kNew}));
}

TEST_F(CivilWarTest, OnOneLandmassTheFarthestCitiesGoUntilTheSettingsShareOfTheSize) {
  struct Case {
    int16_t setting;
    std::vector<int16_t> owners;  // cities 0-4
  };
  // Sizes 5 (the capital), 3 at 10 squares, 2 at 8, 2 at 8 (the later of a tie), 2 at 1; total 14.
  for (const Case& k : {Case{0, {kOld, kNew, kNew, kOld, kOld}},    // 9 x 5 / 3 >= 14
                        {1, {kOld, kNew, kNew, kNew, kOld}},        // 9 x 7 / 4 >= 14
                        {15, {kOld, kNew, kNew, kNew, kOld}}}) {    // 9 x 7 / 18 < 14, but none farther than 1
    SCOPED_TRACE(k.setting);
    free_cities();
    city(0, 15, 21, kOld, 5, true);
    city(1, 25, 21, kOld, 3);
    city(2, 23, 21, kOld, 2);
    city(3, 15 + 8, 22, kOld, 2);
    city(4, 16, 21, kOld, 2);
    set(gg::g_qorTotalCitySize, kOld, 14);
    set(gg::g_qorTotalCitySize, kNew, 0);
    set(gg::g_qorUnitCount, kNew, 0);
    set(gg::g_qorCityCount, kNew, 0);
    gg_set_word(gg::g_unknownSetting42EE, static_cast<uint16_t>(k.setting));
    ASSERT_EQ(war(), 1u);
    EXPECT_EQ(owners(0, 4), k.owners);
  }
}

TEST_F(CivilWarTest, UnitsGoWithTheirCitiesAndStacksFollowTheirFirstUnit) {
  city(0, 12, 21, kOld, 5, true);  // the capital stays
  city(1, 38, 21, kOld, 2);        // goes over (the farthest)
  city(2, 32, 21, kOld, 1);        // goes over too, the nearest to the stack at (30, 20)
  set(gg::g_qorTotalCitySize, kOld, 8);
  gg_set_word(gg::g_unknownSetting42EE, 6);  // 9 x 2 / 9 < 7: every city farther than one square
  const auto unit = [&](uint16_t slot, uint16_t type, uint16_t x, uint16_t y, uint8_t home, uint8_t status) {
    const UnitRecord u = world().unit(kOld, slot, type, x, y);
    u.set_home_city(home);
    u.set_status(status);
    return u;
  };
  unit(0, 2, 12, 21, 1, 0x21);   // in the old nation's city, homed in the one going over: rebuilt for it
  unit(1, 2, 38, 21, 1, 0x21);   // in the city going over and homed there: handed over, sentry off
  unit(2, 4, 12, 21, 0, 0x20);   // at home in the capital: stays
  unit(3, 3, 30, 20, 1, 0x09);   // a stack led by a unit of the city going over
  unit(4, 4, 30, 20, 0, 0x00);   //   its second, homed in the capital: takes the first's home
  unit(7, 6, 30, 20, 2, 0x00);   //   its third, homed in a city gone over: the new unit's own home
  unit(5, 4, 20, 22, 0, 0x01);   // a stack led by a unit of the capital
  unit(6, 5, 20, 22, 1, 0x00);   //   its second, homed in the city going over: takes the first's home
  ASSERT_EQ(war(), 1u);
  ASSERT_EQ(owners(0, 2), (std::vector<int16_t>{kOld, kNew, kNew}));
  // The old nation's table: slots 0 and 1 freed and 0 taken again by the rebuilt unit.
  const UnitRecord rebuilt = unit_record(kOld, 0);
  EXPECT_EQ(rebuilt.type(), 2);
  EXPECT_EQ(rebuilt.status(), 0);
  EXPECT_EQ(unit_record(kOld, 1).type(), 255);
  EXPECT_EQ(unit_record(kOld, 2).type(), 4);
  EXPECT_EQ(unit_record(kOld, 3).type(), 255);
  EXPECT_EQ(unit_record(kOld, 4).type(), 255);
  EXPECT_EQ(unit_record(kOld, 5).type(), 4);
  EXPECT_EQ(unit_record(kOld, 6).home_city(), 0);
  // The new nation's units, in the order they were made.
  struct Made {
    uint16_t type, x, status, home;
  };
  std::vector<Made> made;
  for (uint16_t s = 0; s < 128; ++s) {
    const UnitRecord u = unit_record(kNew, s);
    if (u.type() != 255) made.push_back({u.type(), u.x(), u.status(), u.home_city()});
  }
  ASSERT_EQ(made.size(), 4u);
  EXPECT_EQ((std::vector<uint16_t>{made[0].type, made[0].x, made[0].status}), (std::vector<uint16_t>{2, 38, 0x20}));
  EXPECT_EQ((std::vector<uint16_t>{made[1].type, made[1].x, made[1].status, made[1].home}),
            (std::vector<uint16_t>{3, 30, 0x08, 1}));
  // The stack is walked from the first unit's successor: slot 7, then slot 4.
  EXPECT_EQ((std::vector<uint16_t>{made[2].type, made[2].x, made[2].status, made[2].home}),
            (std::vector<uint16_t>{6, 30, 0x08, 2}));
  EXPECT_EQ((std::vector<uint16_t>{made[3].type, made[3].x, made[3].status, made[3].home}),
            (std::vector<uint16_t>{4, 30, 0x08, 1}));
  EXPECT_EQ(unit_record(kOld, 7).type(), 255);
}

TEST_F(CivilWarTest, BothNationsGetACapitalExceptAnOldNationLeftWithNoOtherCity) {
  struct Case {
    const char* what;
    int16_t setting;
    int16_t new_capital, old_capital;  // -1 none
  };
  for (const Case& k : {Case{"both", 0, 3, 1}, {"none for the old", 30, 3, -1}}) {
    SCOPED_TRACE(k.what);
    free_cities();
    city(0, 15, 21, kOld, 6, true);
    city(1, 17, 21, kOld, 1);
    city(2, 34, 21, kOld, 2);
    city(3, 36, 21, kOld, 3);
    city(4, 38, 21, kOld, 2);
    if (k.setting == 30) city_record(1).set_status(255);  // the capital's neighbour gone too
    set(gg::g_qorTotalCitySize, kOld, k.setting == 30 ? 13 : 14);
    set(gg::g_capitalX, kOld, 15);
    gg_set_word(gg::g_unknownSetting42EE, static_cast<uint16_t>(k.setting));
    set(gg::g_qorUnitCount, kNew, 0);
    set(gg::g_qorCityCount, kNew, 0);
    ASSERT_EQ(war(), 1u);
    std::vector<bool> palaces;
    for (uint16_t c = 0; c < 5; ++c) palaces.push_back(city_record(c).has_improvement(1));
    std::vector<bool> expected(5, false);
    expected[0] = true;  // the old capital keeps its palace for the captor to take
    expected[static_cast<size_t>(k.new_capital)] = true;
    if (k.old_capital >= 0) expected[static_cast<size_t>(k.old_capital)] = true;
    EXPECT_EQ(palaces, expected);
    EXPECT_EQ(city_record(0).owner(), kOld) << "given back to the old nation";
    EXPECT_EQ(get(gg::g_capitalX, kNew), city_record(static_cast<uint16_t>(k.new_capital)).x());
    EXPECT_EQ(get(gg::g_capitalX, kOld), k.old_capital >= 0 ? city_record(static_cast<uint16_t>(k.old_capital)).x() : 15);
    EXPECT_TRUE(entered(kSetMapViewAndRedraw).empty());
  }
}

TEST_F(CivilWarTest, TheHumansNationIsRedrawnAndToldItsOwnText) {
  world().human(kOld);
  city(0, 12, 21, kOld, 3, true);
  city(1, 38, 21, kOld, 3);
  gg_set_word(gg::g_mapViewLeft, 7);
  gg_set_word(gg::g_mapViewTop, 9);
  ASSERT_EQ(war(), 1u);
  ASSERT_GE(dialogs.size(), 1u) << "the redrawn map may bring the population news after it";
  EXPECT_EQ(dialogs[0].text.rfind("<ours ", 0), 0u);
  EXPECT_EQ(entered(kSetMapViewAndRedraw), (std::vector<std::pair<int16_t, int16_t>>{{kOld, 7}}));
  EXPECT_FALSE(city_record(1).has_improvement(1) && city_record(1).owner() == kOld) << "no new capital for the human";
}

TEST_F(CivilWarTest, TheMostCentralCityAndOneCitysHandOver) {
  EXPECT_EQ(s16(call_(FindMostCentralCity, VM_FN(FindMostCentralCity), w(kOld))), -1);
  // Sums of distances 32, 24, 24, 48: the first of the two smallest.
  const int16_t xs[] = {20, 24, 28, 40};
  for (uint16_t i = 0; i < 4; ++i) city(static_cast<uint16_t>(6 + i), static_cast<uint16_t>(xs[i]), 22, kOld, 2);
  city(10, 26, 22, 4, 2);  // another nation's: not counted
  EXPECT_EQ(s16(call_(FindMostCentralCity, VM_FN(FindMostCentralCity), w(kOld))), 7);
  set(gg::g_qorTotalCitySize, 4, 10);
  set(gg::g_qorTotalCitySize, kOld, 8);
  call_(TransferCityToQor, VM_FN(TransferCityToQor), w(7), w(kOld), w(4));
  EXPECT_EQ(city_record(7).owner(), 4);
  EXPECT_EQ(world().layer(kLayerUnits, 24, 22) & 0x0F, 4);
  EXPECT_EQ(get(gg::g_qorTotalCitySize, 4), 12);
  EXPECT_EQ(get(gg::g_qorTotalCitySize, kOld), 8) << "the old owner's total is the caller's";
}

}  // namespace
