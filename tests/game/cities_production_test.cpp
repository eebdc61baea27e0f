// The production choice without its dialog: what the list offers under each rule, the turns each
// line shows, the computer's weighting on a city whose values are worked by hand below, its gate,
// its minima and its undefined cases, and the human's automatic choice.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cities_production_fixture.h"
#include "game/cities/cities_turn.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_mem.h"
#include "w16/user/w16_listbox.h"
#include "w16/user/w16_user_defs.h"

namespace {

// The offers seen in the dialog's list at the first pass of its loop: each line's name as a code.
class ProductionOffersTest : public ProductionTest {
 protected:
  static constexpr uint32_t kRunModalDialogLoop = 0x11701F84;

  void SetUp() override {
    ProductionTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &ProductionOffersTest::on_loop, this}), 0);
    city_.set_owner(kHuman);
    remove_unit(kAi, 0);
    world().unit(kHuman, 0, 1, kX, kY);
    for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 5u * kHuman + k, 0xFFFF);
  }
  static void on_loop(void* context, const CallEvent& e) {
    auto* self = static_cast<ProductionOffersTest*>(context);
    if (e.callee != kRunModalDialogLoop || e.phase != kVmHookEventEntry) return;
    const uint16_t dialog = window_of(gg_read32(gg::g_currentDialogPort));
    const uint16_t list = GetDlgItem(dialog, 104);
    self->lines.clear();
    const auto n = static_cast<int16_t>(SendMessage(list, kW16LbGetCount, 0, 0));
    for (int16_t i = 0; i < n; ++i) {
      SendMessage(list, kW16LbGetText, static_cast<uint16_t>(i), scratch(0xC300));
      self->lines.push_back(read_text(scratch(0xC300), 200));
    }
    ASSERT_EQ(w16_queue_post(dialog, kWmChar, 27, 0, 0, 0), 0);
  }
  // The codes of the lines, from the names they begin with (a wonder's mark before its name).
  std::vector<int16_t> offered() {
    choose(kHuman);
    std::vector<int16_t> codes;
    for (std::string line : lines) {
      if (line.rfind(GameRules::kProductionWonderObsolete, 0) == 0) line.erase(0, 1);
      const int16_t n = static_cast<int16_t>(std::stoi(line.substr(2)));
      codes.push_back(line[1] == 'U' ? n : static_cast<int16_t>(-n));
    }
    return codes;
  }
  bool offers(int16_t code) {
    const std::vector<int16_t> codes = offered();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
  }

  std::vector<std::string> lines;
};

TEST_F(ProductionOffersTest, EachRuleOffersOrLeavesOut) {
  constexpr uint16_t other_island = static_cast<uint16_t>(kX + 21);
  struct Case {
    const char* what;
    int16_t code;
    std::function<void()> set;
    bool offered;
  } cases[] = {
      {"type 25 with wonder 17 and advance 27", 25, [] { gg_write16(gg::g_wonderCities, 17, 5); }, true},
      {"type 25 without wonder 17", 25, [] {}, false},
      {"type 25 without advance 27", 25,
       [] {
         gg_write16(gg::g_wonderCities, 17, 5);
         gg_write16(gg::g_qorKnownAdvances, 5 * kHuman + 1, 0xFFFF & ~(1u << 11));
       },
       false},
      {"an obsolete type (2, ended by 30)", 2, [] {}, false},
      {"the same type before its end", 2,
       [] { gg_write16(gg::g_qorKnownAdvances, 5 * kHuman + 1, 0xFFFF & ~(1u << 14)); }, true},
      {"an unknown type (9 needs 35)", 9,
       [] { gg_write16(gg::g_qorKnownAdvances, 5 * kHuman + 2, 0xFFFF & ~(1u << 3)); }, false},
      {"a sea type in an inland city", 19, [] {}, false},
      {"a sea type on the coast", 19, [this] { city_.set_status(CITY_COASTAL); }, true},
      {"improvements without rule bit 2", -3, [] { gg_set_word(gg::g_gameRuleFlags, 11); }, false},
      {"wonders without rule bit 2", -25, [] { gg_set_word(gg::g_gameRuleFlags, 11); }, true},
      {"an improvement the city has", -3, [this] { city_.set_improvements(1u << 2); }, false},
      {"7 beside 1", -7, [this] { city_.set_improvements(1u); }, false},
      {"7 alone", -7, [] {}, true},
      {"15 beside 16", -15, [this] { city_.set_improvements(1u << 15); }, false},
      {"10 without 5", -10, [] {}, false},
      {"10 after 5", -10, [this] { city_.set_improvements(1u << 4); }, true},
      {"10 while 5's advance is unknown", -10,
       [] { gg_write16(gg::g_qorKnownAdvances, 5 * kHuman + 0, 0xFFFF & ~(1u << 15)); }, true},
      {"12 without 6", -12, [] {}, false},
      {"12 after 6", -12, [this] { city_.set_improvements(1u << 5); }, true},
      {"20 without the special site", -20, [] {}, false},
      {"20 on the special site", -20, [this] { city_.set_status(CITY_SPECIAL_SITE); }, true},
      {"19 without 15", -19, [] {}, false},
      {"19 after 15", -19, [this] { city_.set_improvements(1u << 14); }, true},
      {"19 beside 21", -19, [this] { city_.set_improvements(1u << 14 | 1u << 20); }, false},
      {"21 beside 20", -21, [this] { city_.set_improvements(1u << 19); }, false},
      {"21 alone", -21, [] {}, true},
      {"21 with wonder 15 in effect on the same land", -21,
       [this] {
         world().city(1, kX + 2, kY + 2, kHuman);
         gg_write16(gg::g_wonderCities, 15, 1);
       },
       false},
      {"21 with wonder 15 in effect on other land", -21,
       [this] {
         world().city(1, other_island, kY + 1, kHuman);
         gg_write16(gg::g_wonderCities, 15, 1);
       },
       true},
      {"22 before wonder 19", -22, [] {}, false},
      {"22 after wonder 19", -22, [] { gg_write16(gg::g_wonderCities, 19, 5); }, true},
      {"24 after the launch", -24,
       [] {
         gg_write16(gg::g_wonderCities, 19, 5);
         gg_set_word(gg::g_spaceshipFlags, 1u << kHuman);
       },
       false},
      {"a wonder not built", -30, [] {}, true},
      {"a wonder built", -30, [] { gg_write16(gg::g_wonderCities, 6, 5); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 5u * kHuman + k, 0xFFFF);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    city_record(1).set_status(255);
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_set_word(gg::g_spaceshipFlags, 0);
    city_.set_status(0);
    city_.set_improvements(0);
    c.set();
    EXPECT_EQ(offers(c.code), c.offered);
  }
}

// Knowing advances 8 (unit 2, wonder 1), 9 (unit 26, improvement 3) and 11 (wonder 2), with wonder
// 2 outdated by advance 40, which nation 5 has found, and wonder 1 by advance 41, which nobody has.
TEST_F(ProductionOffersTest, TheLinesInTheirOrderWithTheirTurns) {
  for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 5u * kHuman + k, 0);
  for (const int16_t a : {8, 9, 11}) learn(kHuman, a);
  gg_write16(gg::g_wonderObsoleteAdvance, 1, 41);  // not yet found by anyone
  gg_write16(gg::g_wonderObsoleteAdvance, 2, 40);
  gg_write16(gg::g_advanceFirstDiscoverer, 40, 5);
  city_.set_shields(9);
  totals.shields = 4;
  totals.support = 1;  // 3 shields a turn
  // Settlers cost 3: (30 - 9 - 1) / 3 + 1 = 7 turns; type 1 costs 1: 1 turn; type 2 costs 2: 4;
  // the palace 10: 31; improvement 3 costs 13: 41; type 26 costs 3: 7; wonders 1 and 2 cost 24 and 28:
  // 77 and 91.
  EXPECT_EQ(offered(), (std::vector<int16_t>{0, 1, 2, 26, -1, -3, -25, -26}));
  EXPECT_EQ(lines, (std::vector<std::string>{"<U0>(7[3636][35C0]0/1/1)", "<U1>(1[T1][35C0]1/1/1)",
                                             "<U2>(4[3636][35C0]2/1/1)", "<U26>(7[3636][35C0]0/0/2)", "<I1>(31[3636]]",
                                             "<I3>(41[3636]]", "<I25>(77[3636]}", "*<I26>(91[3636]}"}));
}

TEST_F(ProductionTest, TheTurnsToCompleteAreClampedAndCounted) {
  struct Case {
    int16_t shields, support, stock, cost;
    const char* text;
  } cases[] = {
      {4, 1, 9, 3, "(7[3636]"},     // (30 - 9 - 1) / 3 + 1
      {4, 1, 29, 3, "(1[T1]"},      // nothing left: 0 / 3 + 1
      {4, 1, 40, 3, "(1[T1]"},      // more than enough: clamped to 1
      {1, 5, 0, 3, "(30[3636]"},    // no surplus counts as 1
      {150, 0, 0, 99, "(10[3636]"},  // a surplus of 99 at most: 989 / 99 + 1
      {1, 0, 0, 120, "(999[3636]"},  // at most 999
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    gg_set_word(gg::g_cityShieldTotal, static_cast<uint16_t>(c.shields));
    gg_set_word(gg::g_cityShieldSupport, static_cast<uint16_t>(c.support));
    city_.set_shields(static_cast<uint16_t>(c.stock));
    vm_write8(gg_addr(gg::g_messageText), 0);
    call_(AppendTurnsToComplete, VM_FN(AppendTurnsToComplete), w(kCity), w(c.cost));
    EXPECT_EQ(read_text(gg_addr(gg::g_messageText), 100), c.text);
  }
}

// The computer's city 0 (size 4, production type 1, bias 0, government 1) knows no advance, so it
// is offered settlers (0), type 1 and the palace (-1). With the defender of type 1 on its square
// DEF is 0 (1 defender, not fewer than 4 / 4); F = 10 - 2 x 4 = 2. Settlers: bodyUnits 0 + 2 x
// cityBuilders 1 = 2, M = 6, 6 x 2 x (3 + 2) / ((0 + 1) x (1 + 1)) = 30, doubled (not at war) 60.
// Type 1: 1 + 2 = 3, 16 x 3 x 3 / (2 x 2) = 36, doubled 72. The palace: 99 x 10 x 3 / 3 = 990.
TEST_F(ProductionTest, TheComputersWeightingWorkedByHand) {
  constexpr uint16_t far_island = static_cast<uint16_t>(kX + 20);
  // Government 2 builds no type 1, and the defender beside the city leaves it wanting one.
  const auto undefended = [this] {
    gg_write16(gg::g_government, kAi, 2);
    remove_unit(kAi, 0);
    world().unit(kAi, 0, 1, kX + 1, kY + 1);
  };
  struct Case {
    const char* what;
    std::function<void()> set;
    int16_t result;
  } cases[] = {
      {"settlers at 60 before the defender at 72", [] {}, 0},
      {"a settlers unit on the land: bodyUnits 1, 3 -> 45 -> 90", [this] { world().unit(kAi, 1, 0, kX + 1, kY + 1); }, 1},
      {"a settlers unit on other land counts for nothing there",
       [this] { world().unit(kAi, 1, 0, far_island, kY); }, 0},
      {"a city on the land building settlers: cityBuilders 2, 4 -> 60 -> 120",
       [this] { world().city(1, kX + 3, kY + 3, kAi).set_production(0); }, 1},
      {"a city on other land building settlers",
       [this] { world().city(1, far_island, kY + 1, kAi).set_production(0); }, 0},
      {"a settlers stored in a city on the land",
       [this] {
         const CityRecord c = world().city(1, kX + 3, kY + 3, kAi);
         c.set_production(0xFF);
         c.set_stored_unit(0, 0);
       },
       1},
      {"a stored byte of no unit type counts in no type's entry",
       [this] {
         const CityRecord c = world().city(1, kX + 3, kY + 3, kAi);
         c.set_production(0xFF);
         c.set_stored_unit(0, 57);
       },
       0},
      {"no unit on the square: DEF 2, only defenders, 2 / 2 = 1 -> 12 -> 24",
       [this] {
         remove_unit(kAi, 0);
         world().unit(kAi, 0, 1, kX + 1, kY + 1);
       },
       1},
      {"under threat one defender is too few: DEF 1, 2 / 1 = 2 -> 24 -> 48", [this] { set_policy(kAi, 1); }, 1},
      {"government 2 with settlers elsewhere: F 2 <= 2 skips them, type 1 is skipped, the palace at 990",
       [this] {
         gg_write16(gg::g_government, kAi, 2);
         world().unit(kAi, 1, 0, far_island, kY);
       },
       -1},
      {"government 1 with settlers elsewhere: F 2 > 1 keeps them",
       [this] { world().unit(kAi, 1, 0, far_island, kY); }, 0},
      {"improvement 4 outside disorder: 990", [] { learn(kAi, 12); }, 0},
      {"improvement 4 in disorder: -4 x 10 = -40",
       [this] {
         learn(kAi, 12);
         city_.set_status(CITY_DISORDER);
       },
       -4},
      {"improvement 9 with F 2: 10 - 1 > 4, 990", [] { learn(kAi, 27); }, 0},
      {"improvement 9 with F 16: 14 - 4 - 8 = 2 -> 20",
       [this] {
         learn(kAi, 27);
         totals.food = 24;
       },
       -9},
      {"improvement 9 at the edge, F 12: 4 >= 10 - 6, 14 - 4 - 6 = 4 -> 40",
       [this] {
         learn(kAi, 27);
         totals.food = 20;
       },
       -9},
      {"the caravan at 50 with a trade of 10",
       [this] {
         learn(kAi, 15);
         city_.set_improvements(1u << 4);
         totals.trade = 10;
       },
       27},
      {"improvement 2 adds a quarter: 50 + 12 = 62, after the settlers' 60",
       [this] {
         learn(kAi, 15);
         city_.set_improvements(1u << 4 | 1u << 1);
         totals.trade = 10;
       },
       0},
      {"the threat doubles the palace past 999: nothing weighs below 999, the production stays",
       [this, &undefended] {
         undefended();
         city_.set_production(5);
         set_policy(kAi, 1);
       },
       5},
      {"nothing below 999 while the city builds improvement 2 it has: the least unwanted, the palace at 2475",
       [this, &undefended] {
         undefended();
         city_.set_production(0xFE);
         city_.set_improvements(1u << 1);
         set_policy(kAi, 1);
       },
       -1},
      {"nothing weighed at all while the city builds a wonder built elsewhere: the first offer",
       [this, &undefended] {
         undefended();
         city_.set_production(static_cast<uint8_t>(-25));
         gg_write16(gg::g_wonderCities, 1, 5);
         vm_write16(vm_far_add(gg_addr(gg::g_qorAttributes, 1), 4), 0xFFFD);
       },
       0},
      {"a computer city building improvement 1 keeps it", [this] { city_.set_production(0xFF); }, -1},
      {"a people whose builder bias is -3: the other kind takes no part, the settlers' M is 9 (90)",
       [this] {
         learn(kAi, 12);
         city_.set_status(CITY_DISORDER);
         vm_write16(vm_far_add(gg_addr(gg::g_qorAttributes, 1), 4), 0xFFFD);
       },
       1},
      {"a unit type without attack or defence takes no part",
       [this] {
         remove_unit(kAi, 0);
         world().unit(kAi, 0, 1, kX + 1, kY + 1);
         set_unit_word(1, 8, 0);
         set_unit_word(1, 10, 0);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    EXPECT_EQ(choose(), c.result);
    EXPECT_EQ(gg_read16(gg::g_qorUnitCount, kAi), 77) << "given back";
    reset();
  }
}

// The military kind alone: under government 2 with a settlers unit on other land, F = 2 skips the
// settlers and the government type 1, so the palace (990) is the choice unless a type below it is
// offered. With 10 defence on the body and the 2 units recounted, a sea or air type starts from
// 10 x (active + 2 x in production) / 3.
TEST_F(ProductionTest, TheMilitaryKindsSkipsAndFactors) {
  constexpr uint16_t far_island = kX + 20;
  const auto active = [](int16_t nation, int16_t type, int16_t n) {
    gg_write16(gg::g_activeUnits, 28u * static_cast<uint32_t>(nation) + static_cast<uint32_t>(type), static_cast<uint16_t>(n));
  };
  struct Case {
    const char* what;
    std::function<void()> set;
    int16_t result;
  } cases[] = {
      {"nothing but the palace", [] {}, -1},
      {"type 19: 3, x 2 x 2 = 12, 16 x 12 x 7 / (6 x 5) = 44, x 2 as role 3, x 2 = 176",
       [&] {
         learn(kAi, 28);
         active(kAi, 19, 1);
       },
       19},
      {"type 19 with less than 8 defence on the body",
       [&] {
         learn(kAi, 28);
         active(kAi, 19, 1);
         set_body_word(gg::g_qorDefensePerContinent, kAi, body_at(kX, kY), 7);
       },
       -1},
      {"type 19 at 176 before type 14 at 184 (6 -> 24, 16 x 24 x 8 / 66 = 46, x 2 x 2)",
       [&] {
         for (const int16_t a : {28, 40}) learn(kAi, a);
         active(kAi, 19, 1);
         active(kAi, 14, 2);
         active(kHuman, 15, 6);
       },
       19},
      {"type 23 never", [&] { learn(kAi, 62); active(kAi, 23, 1); }, -1},
      {"type 14: 3 -> 12, 16 x 12 x 8 / (6 x 11) = 23, x 2 in the air, x 2 = 92",
       [&] {
         learn(kAi, 40);
         active(kAi, 14, 1);
         active(kHuman, 15, 4);
       },
       14},
      {"type 14 once it reaches half the human's type 15",
       [&] {
         learn(kAi, 40);
         active(kAi, 14, 1);
         active(kHuman, 15, 2);
       },
       -1},
      {"type 14 with the treaty bit toward the human",
       [&] {
         learn(kAi, 40);
         active(kAi, 14, 1);
         active(kHuman, 15, 4);
         gg_write16(gg::g_diplomacyStatus, kAi * 8 + kHuman, 2);
       },
       -1},
      {"type 14 at 92 after the caravan's 50",
       [&] {
         for (const int16_t a : {15, 40}) learn(kAi, a);
         active(kAi, 14, 1);
         active(kHuman, 15, 4);
         totals.trade = 10;
       },
       27},
      {"type 14 not doubled at war with fewer units than shields: 46",
       [&] {
         for (const int16_t a : {15, 40}) learn(kAi, a);
         active(kAi, 14, 1);
         active(kHuman, 15, 4);
         totals.trade = 10;
         gg_set_word(gg::g_aiQorAtWar, 1);
       },
       14},
      {"type 16, role 5, without policy 5", [&] { learn(kAi, 4); active(kAi, 16, 1); }, -1},
      {"type 16 under policy 5: 3 x 2 = 6, 3 x 6 / 2 = 9, 16 x 9 x 6 / (1 x 4) = 216, x 2 = 432",
       [&] {
         learn(kAi, 4);
         active(kAi, 16, 1);
         set_policy(kAi, 5);
       },
       16},
      {"type 25: 10 -> 40, 16 x 40 x 18 / (99 x 17) = 6, x 2 in the air, x 2 = 24",
       [&] {
         for (const int16_t a : {27, 70}) learn(kAi, a);
         gg_write16(gg::g_wonderCities, 17, 5);
         active(kAi, 25, 3);
       },
       25},
      {"type 25 with 4 active",
       [&] {
         for (const int16_t a : {27, 70}) learn(kAi, a);
         gg_write16(gg::g_wonderCities, 17, 5);
         active(kAi, 25, 4);
       },
       -1},
      {"type 25 in production twice",
       [&] {
         for (const int16_t a : {27, 70}) learn(kAi, a);
         gg_write16(gg::g_wonderCities, 17, 5);
         active(kAi, 25, 3);
         gg_write16(gg::g_unitsInProduction, kAi * 28 + 25, 2);
       },
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_write16(gg::g_government, kAi, 2);
    world().unit(kAi, 1, 0, far_island, kY);
    city_.set_status(CITY_COASTAL);
    set_body_word(gg::g_qorDefensePerContinent, kAi, body_at(kX, kY), 10);
    c.set();
    EXPECT_EQ(choose(), c.result);
    reset();
  }
}

// Improvement 3 (8 with fewer than 3 shields, else 4) against 22 (4, 2 once the human has begun a
// spaceship, 99 once a ship of the human or the nation is launched); both x 10. Advance 66 also
// offers type 13: 2 x 2 x 2 = 8, 16 x 8 x 10 / (15 x 4) = 21, doubled 42.
TEST_F(ProductionTest, SpaceshipPartsByTheShipsBitsAndTiesToTheEarlierEntry) {
  struct Case {
    const char* what;
    uint16_t flags;
    int16_t result;
  } cases[] = {
      {"40 each: the earlier entry", 0, -3},
      {"the human has begun: 20", 1u << (kHuman + 8), -22},
      {"the human's ship launched", 1u << (kHuman + 8) | 1u << kHuman, -3},
      {"the nation's ship launched", 1u << (kHuman + 8) | 1u << kAi, -3},
  };
  for (const int16_t a : {9, 66}) learn(kAi, a);
  gg_write16(gg::g_wonderCities, 19, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_set_word(gg::g_spaceshipFlags, c.flags);
    EXPECT_EQ(choose(), c.result);
  }
}

// Type 26 once advance 9 is known (improvement 3 then weighs 8 x 10 with 2 shields): from a human
// with 5 advances more, ClampInt(10 + 0 - 5, 5, 10) = 5 -> 50, before the settlers' 60; its
// RandomBelow(5) is drawn only when every earlier test passes.
TEST_F(ProductionTest, TheDiplomatDrawsOnlyWhenItsEarlierTestsPass) {
  struct Case {
    const char* what;
    std::function<void()> set;
    int16_t result;
    uint32_t draws;
  } cases[] = {
      {"near a human who knows more", [] {}, 26, 1},
      {"a human who knows nothing more", [] { for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 5 * kHuman + k, k == 0 ? 1u << 9 : 0u); }, 0, 1},
      {"not near the human", [] { gg_set_word(gg::g_aiQorsNearHumanMask, 0); }, 0, 0},
      {"with the treaty bit toward the human", [] { gg_write16(gg::g_diplomacyStatus, kAi * 8 + kHuman, 2); }, 0, 0},
      {"a diplomat already in production", [] { gg_write16(gg::g_unitsInProduction, kAi * 28 + 26, 1); }, 0, 0},
      {"no human", [] { gg_set_word(gg::g_humanPlayer, 0); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    learn(kAi, 9);
    totals.shields = 2;
    gg_set_word(gg::g_aiQorsNearHumanMask, 1u << kAi);
    for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 5 * kHuman + k, 0xFFFF);
    gg_write16(gg::g_qorTechCount, kHuman, 5);
    gg_write16(gg::g_qorTechCount, kAi, 0);
    c.set();
    vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), 1234);
    EXPECT_EQ(choose(), c.result);
    EXPECT_EQ(call_.draws(), c.draws);
    reset();
  }
}

// Type 27 once advance 15 is known, in a city that has improvement 5 (so it is not offered) and a
// trade of 16: 10 - 8 = 2, at least 3 -> 30; +2 for each of the first two route slots in use; 99
// once the third is.
TEST_F(ProductionTest, TheCaravanByItsRouteSlots) {
  struct Case {
    const char* what;
    uint8_t slots[3];
    int16_t result;
  } cases[] = {
      {"no route: 3 -> 30", {255, 255, 255}, 27},
      {"the first slot: 4 -> 40", {5, 255, 255}, 27},
      {"the first two: 6 -> 60, the settlers' tie wins", {5, 6, 255}, 0},
      {"the third slot", {255, 255, 7}, 0},
  };
  learn(kAi, 15);
  city_.set_improvements(1u << 4);
  totals.trade = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t k = 0; k < 3; ++k) city_.set_trade_city(k, c.slots[k]);
    EXPECT_EQ(choose(), c.result);
  }
}

TEST_F(ProductionTest, TheGateBeforeAnyWeighing) {
  struct Case {
    const char* what;
    int16_t nation;
    std::function<void()> set;
    int16_t result;
  } cases[] = {
      {"a nation without units under government 1", kAi, [this] { remove_unit(kAi, 0); }, 1},
      {"a nation without units under government 0", kAi,
       [this] {
         remove_unit(kAi, 0);
         gg_write16(gg::g_government, kAi, 0);
       },
       1},
      {"the barbarians", 0,
       [this] {
         city_record(kCity).set_owner(0);
         world().unit(0, 0, 3, kX + 2, kY + 2);
       },
       3},
      {"the barbarians once advance 56 is found", 0,
       [this] {
         city_record(kCity).set_owner(0);
         world().unit(0, 0, 3, kX + 2, kY + 2);
         gg_write16(gg::g_advanceFirstDiscoverer, 56, 4);
       },
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.set();
    gg_write16(gg::g_qorUnitCount, static_cast<uint32_t>(c.nation), 77);
    EXPECT_EQ(choose(c.nation), c.result);
    EXPECT_EQ(gg_read16(gg::g_qorUnitCount, static_cast<uint32_t>(c.nation)), 77);
    reset();
  }
  // Under government 2 the same nation is weighed: only the palace, at 990 (the settlers lack a
  // unit on the square, type 1 the government).
  remove_unit(kAi, 0);
  gg_write16(gg::g_government, kAi, 2);
  EXPECT_EQ(choose(), -1);
}

// The human's city with automatic production takes OTHER, or keeps its production when OTHER is
// missing or weighs more than 500, without a dialog.
TEST_F(ProductionTest, TheHumansAutomaticChoiceTakesTheOtherKind) {
  city_.set_owner(kHuman);
  city_.set_status(CITY_AUTO_BUILD);
  remove_unit(kAi, 0);
  world().unit(kHuman, 0, 1, kX, kY);
  EXPECT_EQ(choose(kHuman), 99) << "the palace at 990";
  city_.set_improvements(1u);
  EXPECT_EQ(choose(kHuman), 99) << "no entry of the other kind";
  city_.set_improvements(0);
  learn(kHuman, 12);
  city_.set_status(CITY_AUTO_BUILD | CITY_DISORDER);
  EXPECT_EQ(choose(kHuman), -4);
  EXPECT_EQ(gg_word(gg::g_dialogDepth), 0);
  // The caravan is not the human's automatic choice.
  learn(kHuman, 15);
  city_.set_improvements(1u << 4);
  city_.set_status(CITY_AUTO_BUILD);
  totals.trade = 16;
  EXPECT_EQ(choose(kHuman), 99);
}

}  // namespace

namespace {

// The computer's purchase in its city's turn: production as the step before leaves it, then the
// rules in their order, the later one winning, and the rich treasury's extra on top. The cost
// factor is 16 - 2 x difficulty 2 = 12.
class ProductionPurchaseTest : public ProductionTest {
 protected:
  void SetUp() override {
    ProductionTest::SetUp();
    gg_set_word(gg::g_difficultyLevel, 2);
    gg_set_word(gg::g_gameYear, 0xFF9C);  // -100: the human leads no ranking
  }
  void turn(uint16_t city = kCity) {
    chosen_for.clear();
    call_(ProcessCity, VM_FN(ProcessCity), w(city), w(0));
  }
  // The shields of the city's land (terrain 0, with or without its special resource).
  static void land_shields(int8_t shields) {
    for (const uint32_t record : {0u, 12u})
      vm_write8(vm_far_add(gg_addr(gg::g_terrainTypes, record), 3), static_cast<uint8_t>(shields));
  }
  static void set_improvement_cost(int16_t j, int16_t cost) {
    vm_write16(gg_byte_addr(gg::g_improvementTypes, 6u * static_cast<uint32_t>(j)), static_cast<uint16_t>(cost));
  }
};

TEST_F(ProductionPurchaseTest, TheRulesAndTheirAmounts) {
  struct Case {
    const char* what;
    std::function<void()> set;
    int8_t production;
    int16_t stock, treasury;
    int16_t bought;
    int16_t added = 0;  // the shields of the turn, before the purchase
  } cases[] = {
      {"disorder: 96 - 40 = 56 left, at most 200 / 8", [this] { city_.set_status(CITY_DISORDER); set_improvement_cost(3, 8); },
       -3, 40, 200, 25},
      {"3,000 gold and nothing else: 3000 / 512", [] {}, -3, 40, 3000, 5},
      {"policy 6 for a unit of role 6 buys nothing",
       [this] {
         set_policy(kAi, 6);
         land_shields(1);
         world().see_all(kAi);
       },
       26, 0, 640, 0, 5},
      {"policy 5 for a unit of role 5 and shields added: 640 / 64",
       [this] {
         set_policy(kAi, 5);
         land_shields(1);  // one from each of the five squares worked, known to the nation
         world().see_all(kAi);
       },
       16, 0, 640, 10, 5},
      {"policy 5 without shields added", [this] { set_policy(kAi, 5); }, 16, 0, 640, 0},
      {"the space race: 1280 / 128", [] { gg_set_word(gg::g_spaceshipFlags, 1u << (kHuman + 8)); }, -22, 0, 1280, 10},
      {"an undefended city: 12 - 10 = 2 left", [this] { remove_unit(kAi, 0); }, 1, 10, 300, 2},
      {"a defended city", [] {}, 1, 10, 300, 0},
      {"the palace: 120 - 50 = 70 left, at most 90 / 3", [] {}, -1, 50, 90, 30},
      {"unit type 25 with none alive: 192 - 10 left, at most 400 / 4", [] {}, 25, 10, 400, 100},
      {"never more than the treasury: 1000 + 3001 / 512 on 4,800 left",
       [] { set_improvement_cost(1, 400); }, -1, 1, 3001, 1005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    gg_set_word(gg::g_spaceshipFlags, 0);
    set_improvement_cost(1, 10);
    set_improvement_cost(3, 13);
    land_shields(GameRules::kTerrain[0].shields);
    c.set();
    city_.set_production(static_cast<uint8_t>(c.production));
    city_.set_shields(static_cast<uint16_t>(c.stock));
    gg_write16(gg::g_treasury, kAi, static_cast<uint16_t>(c.treasury));
    turn();
    EXPECT_EQ(static_cast<int16_t>(city_.shields()), c.stock + c.added + c.bought);
    EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_treasury, kAi)), c.treasury - 2 * c.bought);
    EXPECT_GE(static_cast<int16_t>(gg_read16(gg::g_treasury, kAi)), 0);
  }
}

TEST_F(ProductionPurchaseTest, AComputersAutomaticProductionLastsOneTurnAndAHumansCityNeverBuys) {
  city_.set_status(CITY_AUTO_BUILD);
  gg_write16(gg::g_treasury, kAi, 100);
  turn();
  EXPECT_EQ(chosen_for, std::vector<int16_t>{kCity}) << "chosen again first";
  EXPECT_EQ(city_.production_code(), 0) << "the settlers at 60";
  EXPECT_FALSE(city_.has_status(CITY_AUTO_BUILD));

  reset();
  city_.set_owner(kHuman);
  remove_unit(kAi, 0);
  world().unit(kHuman, 0, 1, kX, kY);
  city_.set_status(CITY_AUTO_BUILD);
  city_.set_production(0xFF);
  city_.set_shields(50);
  gg_write16(gg::g_treasury, kHuman, 3000);
  turn();
  EXPECT_EQ(city_.shields(), 50);
  EXPECT_EQ(gg_read16(gg::g_treasury, kHuman), 3000);
  EXPECT_TRUE(city_.has_status(CITY_AUTO_BUILD));
  EXPECT_TRUE(chosen_for.empty());
}

}  // namespace
