// The city turn's driver: the three modes and their steps by the trace marks they leave, the early
// returns, the restart points of the city screen, the packing of the units; then the choice of the
// worked squares and the city's totals, and the food box.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/gr/gr_screen_text.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

namespace {

constexpr uint16_t kCity = 0, kOwner = 3, kFiller = 5, kX = 30, kY = 20;

class CitiesTurnTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    CityTurnMarks::seen.clear();
    CityTurnMarks::on_mark = nullptr;
    vm_set_statement_callback(CityTurnMarks::statement);
    gg_set_word(gg::g_gameRuleFlags, 15);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_government, n, 2);
    for (uint16_t t = 0; t < 12; ++t) base(t, 0, 0, 0);
    for (uint16_t x = kX - 3; x <= kX + 3; ++x)
      for (uint16_t y = kY - 3; y <= kY + 3; ++y) square(x, y, kFiller);
    world().see_all(kOwner);
    world().see_all(kHuman);
    // The screen port's font word, which every mode sets.
    gg_write32(gg::g_pScreenPort, 0, vm_far(kVmDataSelector, 0xB800));
  }
  void TearDown() override {
    vm_set_statement_callback(nullptr);
    CityTurnMarks::on_mark = nullptr;
    CitiesTest::TearDown();
  }

  void square(uint16_t x, uint16_t y, uint16_t t) { world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[t]); }
  static void base(uint16_t t, int8_t food, int8_t shields, int8_t trade) { set_base_yields(t, food, shields, trade); }
  static uint16_t index_of(int16_t dx, int16_t dy) {
    for (uint16_t k = 0; k < 21; ++k)
      if (s16(gg_read16(gg::g_cityRadiusDX, k)) == dx && s16(gg_read16(gg::g_cityRadiusDY, k)) == dy) return k;
    ADD_FAILURE() << "no radius square " << dx << "," << dy;
    return 0;
  }
  // Radius square k of the city at (kX, kY) made terrain t.
  void radius(uint16_t k, uint16_t t) {
    square(static_cast<uint16_t>(kX + s16(gg_read16(gg::g_cityRadiusDX, k))),
           static_cast<uint16_t>(kY + s16(gg_read16(gg::g_cityRadiusDY, k))), t);
  }
  CityRecord city(uint16_t owner = kOwner, uint8_t size = 3) { return fresh_city(world(), kCity, kX, kY, owner, size); }
  int16_t process(int16_t mode, uint16_t city = kCity) {
    CityTurnMarks::seen.clear();
    return s16(call_(ProcessCity, VM_FN(ProcessCity), w(city), w(static_cast<uint16_t>(mode))));
  }
  static uint32_t worked(const CityRecord& c) { return c.worked_square_bits(); }
  static int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
};

// The positions each mode passes, in order, for a city that neither starves nor leaves early.
const std::vector<uint16_t> kComputeMarks = {0x0010, 0x0389, 0x0723, 0x07EA, 0x0CC6, 0x0F53, 0x10F1, 0x16D1,
                                             0x18F8, 0x198F, 0x1A07, 0x31A6, 0x3694, 0x3F4D, 0x7780, 0x77CB, 0x79AF};
const std::vector<uint16_t> kHumanTurnMarks = {0x0010, 0x0389, 0x0723, 0x07EA, 0x09D2, 0x0CC6, 0x0F53, 0x10F1,
                                               0x16D1, 0x18F8, 0x198F, 0x1A07, 0x1BDC, 0x31A6, 0x3694, 0x3F4D,
                                               0x48B1, 0x6872, 0x7780, 0x77CB, 0x79AF};
// The screen mode's positions are followed where the screen opens (cities_turn_screen_test.cpp).

TEST_F(CitiesTurnTest, EachModeRunsItsStepsInOrderBetweenTwoReports) {
  city(kHuman);
  struct Case {
    int16_t mode;
    const std::vector<uint16_t>* marks;
  };
  for (const Case& c : {Case{-1, &kComputeMarks}, Case{2, &kComputeMarks}, Case{0, &kHumanTurnMarks}}) {
    SCOPED_TRACE(c.mode);
    process(c.mode);
    EXPECT_EQ(CityTurnMarks::seen, *c.marks);
    const std::vector<std::string> trace = call_.trace();
    EXPECT_EQ(trace.front(), "ProcessCity>");
    EXPECT_EQ(trace.back(), "ProcessCity<");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), std::string("ProcessCity>")), 1) << "hook 21 twice";
    EXPECT_EQ(gr_screen_font(), 1u) << "the font word";
    gr_set_screen_font(7);
  }
  // An AI city's turn adds its reset and the purchase step.
  city(kOwner);
  process(0);
  std::vector<uint16_t> ai = kHumanTurnMarks;
  ai.insert(ai.begin() + 3, 0x0785);
  ai.insert(std::find(ai.begin(), ai.end(), 0x31A6), 0x2D94);
  EXPECT_EQ(CityTurnMarks::seen, ai);
}

// The font word is the screen-text record's own (bytes 16-17); the settler advice's names that follow
// the record in the data segment are left as they were.
TEST_F(CitiesTurnTest, EveryModeSetsTheScreenRecordsFontAndLeavesTheAdviceNames) {
  gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
  const std::vector<uint8_t> names = {'C', 'i', 't', 'y', 'A', 'd', 'v', 'c', 'e', 0};
  vm_write_bytes(gg_addr(gg::g_szAdviceBuildCity), names.data(), static_cast<uint32_t>(names.size()));
  for (const uint16_t owner : {uint16_t{kHuman}, kOwner})
    for (const int16_t mode : {-1, 2, 0}) {
      SCOPED_TRACE(owner * 10 + mode);
      city(owner);
      gr_set_screen_font(7);
      process(mode);
      EXPECT_EQ(vm_read16(vm_far_add(gg_addr(gg::g_screenPort), 16)), 1u) << "the font word";
      std::vector<uint8_t> after(names.size());
      vm_read_bytes(gg_addr(gg::g_szAdviceBuildCity), after.data(), static_cast<uint32_t>(after.size()));
      EXPECT_EQ(after, names);
    }
}

TEST_F(CitiesTurnTest, AFreeSlotReturnsZeroAndLeavesTheWorkingState) {
  city(kOwner).set_status(255);
  gg_set_word(gg::g_currentCity, 77);
  gg_set_word(gg::g_cityHappyCount, 4);
  std::vector<uint8_t> before(0x36), after(0x36);
  vm_read_bytes(gg_addr(gg::g_unhappyOverflow), before.data(), 0x36);
  for (const int16_t mode : {0, 1, -1}) {
    EXPECT_EQ(process(mode), 0) << mode;
    EXPECT_EQ(CityTurnMarks::seen, (std::vector<uint16_t>{0x0010})) << mode;
  }
  vm_read_bytes(gg_addr(gg::g_unhappyOverflow), after.data(), 0x36);
  EXPECT_EQ(before, after);
  EXPECT_EQ(word(gg::g_currentCity), 77);
}

TEST_F(CitiesTurnTest, ModeTwoLeavesTheSameBytesAsComputeOnly) {
  base(1, 2, 1, 1);
  base(3, 1, 2, 0);
  radius(0, 1);
  radius(3, 3);
  const CityRecord c = city(kOwner, 4);
  c.set_food(500);
  c.set_shields(1200);
  c.set_status(CITY_UNITS_OUT);
  // The city table and the working state after each call, both from the same record.
  const auto block = [&](std::vector<uint8_t>& into) {
    vm_read_bytes(gg_addr(gg::g_cities), into.data(), 28 * 128);
    vm_read_bytes(gg_addr(gg::g_unhappyOverflow), into.data() + 28 * 128, 0x36);
  };
  std::vector<uint8_t> cities_before(28 * 128 + 0x36);
  block(cities_before);
  const int16_t r1 = process(-1);
  std::vector<uint8_t> after_compute(28 * 128 + 0x36);
  block(after_compute);
  vm_write_bytes(gg_addr(gg::g_cities), cities_before.data(), 28 * 128);
  const int16_t r2 = process(2);
  std::vector<uint8_t> after_two(28 * 128 + 0x36);
  block(after_two);
  EXPECT_EQ(r1, r2);
  EXPECT_EQ(after_compute, after_two);
  EXPECT_EQ(c.shields(), 0u) << "the stock limit holds in every mode";
  EXPECT_EQ(c.food(), 500u);
}

TEST_F(CitiesTurnTest, ComputeOnlyOnAHumanCityShowsNothingAndKeepsFoodAndSize) {
  base(1, 9, 1, 1);
  radius(0, 1);
  for (const int16_t food : {-5, 900}) {
    SCOPED_TRACE(food);
    const CityRecord c = city(kHuman, 3);
    c.set_food(static_cast<uint16_t>(food));
    c.set_worked_squares(0x1FFFFF);  // more squares than citizens: the message is the turn's only
    process(-1);
    EXPECT_EQ(s16(c.food()), food);
    EXPECT_EQ(c.size(), 3);
    EXPECT_TRUE(dialogs.empty());
    EXPECT_TRUE(newspapers.empty());
    EXPECT_EQ(word(gg::g_requestCityScreen), 0);
  }
}

TEST_F(CitiesTurnTest, ACityStarvedAwayReturnsZeroWithNoLaterStep) {
  const CityRecord c = city(kHuman, 1);
  for (const uint32_t n : {uint32_t{kHuman}, uint32_t{kOwner}}) gg_write16(gg::g_spaceshipArrivalYear, n, 1999);
  c.set_food(static_cast<uint16_t>(-1));
  c.set_status(CITY_UNITS_OUT);
  gg_set_word(gg::g_cityHappyCount, 3);
  gg_set_word(gg::g_cityUnhappyCount, 0);
  gr_set_screen_font(7);
  EXPECT_EQ(process(0), 0);
  EXPECT_EQ(CityTurnMarks::seen, (std::vector<uint16_t>{0x0010, 0x0389, 0x0723, 0x07EA, 0x09D2}));
  EXPECT_TRUE(c.is_free()) << "destroyed";
  EXPECT_EQ(world().layer(kLayerImprovementsLow, kX, kY) & 0x09, 0) << "its square cleared";
  EXPECT_EQ(gr_screen_font(), 7u) << "no font word";
  ASSERT_EQ(newspapers.size(), 1u);
  EXPECT_EQ(newspapers[0].text, "[0391]" + world().text(gg::g_cityNames, 0) + "[03BE]");
  EXPECT_NE(gg_read16(gg::g_spaceshipArrivalYear, kHuman), 0xFFFF) << "the human's nation lives on without cities";
  // A computer's last city gone ends its nation.
  const CityRecord last = city(kOwner, 1);
  last.set_food(static_cast<uint16_t>(-1));
  last.set_status(CITY_UNITS_OUT);
  EXPECT_EQ(process(0), 0);
  EXPECT_EQ(gg_read16(gg::g_spaceshipArrivalYear, kOwner), 0xFFFF) << "its spaceship reset";
}

TEST_F(CitiesTurnTest, StoredUnitsArePackedOnlyWithNoNonBarbarianUnitNextToTheCity) {
  struct Case {
    int16_t nation;  // -1 none
    bool packed;
  };
  uint16_t slot = 10;
  for (const Case& k : {Case{-1, true}, Case{0, true}, Case{kOwner, false}, Case{kHuman, false}}) {
    SCOPED_TRACE(k.nation);
    const uint16_t x = static_cast<uint16_t>(10 + 6 * slot - 60);
    const CityRecord c = world().city(slot, x, 40, kHuman, 3);  // the human's: packing keeps its units
    if (k.nation >= 0) world().unit(static_cast<uint16_t>(k.nation), slot, 1, static_cast<uint16_t>(x + 1), 41);
    c.set_status(CITY_UNITS_OUT);
    process(-1, slot++);
    EXPECT_EQ(!c.has_status(CITY_UNITS_OUT), k.packed);
  }
}

// ---- Worked squares and the city's totals ----

TEST_F(CitiesTurnTest, TheDistanceToTheCapitalIsZeroThirtyTwoOrTheNearestPalace) {
  struct Case {
    bool palace_here;
    int16_t other_owner;  // -1 no other city
    int16_t distance;
  };
  for (const Case& k : {Case{true, kOwner, 0}, Case{false, -1, 32}, Case{false, kOwner, 4}, Case{false, 5, 32}}) {
    SCOPED_TRACE(k.distance);
    city_record(1).set_status(255);
    const CityRecord c = city();
    if (k.palace_here) c.set_improvements(1);
    if (k.other_owner >= 0) world().city(1, kX + 4, kY, static_cast<uint16_t>(k.other_owner), 2).set_improvements(1);
    process(-1);
    EXPECT_EQ(word(gg::g_cityDistanceToCapital), k.distance);
  }
}

TEST_F(CitiesTurnTest, ANeighbourWithinFiveOfAnyNationTakesTheSquaresItWorks) {
  base(1, 5, 1, 0);
  base(3, 3, 1, 0);
  radius(index_of(2, 0), 1);
  radius(index_of(1, 0), 3);
  for (const bool neighbour : {false, true}) {
    SCOPED_TRACE(neighbour);
    city_record(1).set_status(255);
    const CityRecord c = city(kOwner, 1);
    if (neighbour) {
      // Nation 5's city at distance 4 works its square (-2, 0), which is ours at (2, 0).
      const CityRecord o = world().city(1, kX + 4, kY, 5, 1);
      o.set_worked_squares(1u << index_of(-2, 0));
    }
    process(-1);
    EXPECT_EQ(worked(c), (1u << 20) | (1u << index_of(neighbour ? 1 : 2, 0)));
  }
}

// What the first call after the distances sees: the registers and the bytes below SP at each
// entry of PlayerKnowsAdvance.
std::vector<std::vector<uint16_t>> cities_turn_heard;
int32_t cities_turn_hear(uint16_t, uint8_t, const FunctionRecord*, uint32_t, uint16_t, uint16_t) {
  const VmRegisters& r = vm_regs;
  std::vector<uint16_t> seen = {r.sp, r.bp, r.si, r.di, r.ds, r.ax, r.bx, r.cx, r.dx, r.es, r.low_water};
  for (uint16_t i = 1; i <= 128; ++i) seen.push_back(static_cast<uint16_t>(vm_read8(vm_stack_ptr(r.sp - i))));
  cities_turn_heard.push_back(seen);
  return 0;
}

// The other cities' distances measured on the host but the last one's: the turn leaves the same
// city, capital distance, registers and bytes below the stack pointer as with every distance a call
// (a stop address that no function has), and shows the same machine to the next call it makes,
// whether the last city is the nearest palace, a neighbour that takes a square, or a far one, with
// free slots between and past them.
TEST_F(CitiesTurnTest, TheCityEntrysHostDistancesLeaveWhatTheirCallsLeave) {
  base(1, 5, 1, 0);
  radius(index_of(2, 0), 1);
  struct Other {
    uint16_t slot, x, y, owner;
    uint32_t improvements, worked;
  };
  // Nation 5's neighbour works our square (2, 0); the palaces are 9 and 7 away.
  const Other neighbour{3, kX + 4, kY, 5, 0, 1u << index_of(-2, 0)};
  const Other palace{6, kX + 9, kY + 1, kOwner, 1, 0};
  const Other nearer_palace{9, kX - 7, kY, kOwner, 1, 0};
  const Other far{12, kX + 30, kY + 10, 2, 0, 0};
  struct Case {
    const char* what;
    std::vector<Other> others;
  };
  const std::vector<Case> cases = {{"none", {}},
                                   {"the palaces last", {neighbour, far, palace, nearer_palace}},
                                   {"the neighbour last", {palace, far, {14, kX + 4, kY, 5, 0, 1u << index_of(-2, 0)}}},
                                   {"far last", {neighbour, nearer_palace, far}}};
  struct Seen {
    int16_t result;
    std::vector<uint16_t> registers;
    std::vector<uint8_t> below_sp, game;
    std::vector<std::vector<uint16_t>> heard;
    bool operator==(const Seen&) const = default;
  };
  const FarPtr dgroup = vm_far(kVmDataSelector, 0);
  // The game's globals, then DGROUP whole (its stack among it).
  const auto game_bytes = [&] {
    std::vector<uint8_t> all;
    for (const gg::Row& r : gg::kRows) {
      if (r.alias) continue;
      const size_t at = all.size();
      all.resize(at + r.global.bytes());
      vm_read_bytes(gg_addr(r.global), all.data() + at, r.global.bytes());
    }
    all.resize(all.size() + 0x10000);
    vm_read_bytes(dgroup, all.data() + all.size() - 0x10000, 0x10000);
    return all;
  };
  const auto put_game_bytes = [&](const std::vector<uint8_t>& all) {
    size_t at = 0;
    for (const gg::Row& r : gg::kRows) {
      if (r.alias) continue;
      vm_write_bytes(gg_addr(r.global), all.data() + at, r.global.bytes());
      at += r.global.bytes();
    }
    vm_write_bytes(dgroup, all.data() + at, 0x10000);
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (uint16_t slot = 0; slot < 16; ++slot) city_record(slot).set_status(255);
    city(kOwner, 2);
    for (const Other& o : k.others) {
      const CityRecord r = world().city(o.slot, o.x, o.y, o.owner, 2);
      r.set_improvements(o.improvements);
      r.set_worked_squares(o.worked);
    }
    const std::vector<uint8_t> start = game_bytes();
    const VmRegisters regs = vm_regs;
    const auto run = [&](uint32_t stop) {
      put_game_bytes(start);
      vm_regs = regs;
      cities_turn_heard.clear();
      const uint32_t key = VM_FROM(PlayerKnowsAdvance);
      const uint8_t flag = kVmHookOnEntry;
      EXPECT_EQ(vm_set_call_hooks(&key, &flag, 1, &cities_turn_hear), 0);
      vm_stop_entry = stop;
      EXPECT_EQ(units_distances_unwatched(), stop == 0);
      const int16_t result = s16(rt_call_caller_pops(ProcessCity, 0x10080123, kCity, uint16_t{0xFFFF}));
      vm_stop_entry = 0;
      vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
      const VmRegisters& r = vm_regs;
      Seen seen{result, {r.sp, r.bp, r.si, r.di, r.ds, r.ax, r.bx, r.cx, r.dx, r.es, r.low_water}, {}, {}, cities_turn_heard};
      for (uint16_t i = 1; i <= 512; ++i) seen.below_sp.push_back(static_cast<uint8_t>(vm_read8(vm_stack_ptr(r.sp - i))));
      seen.game = game_bytes();
      return seen;
    };
    const Seen fast = run(0);
    const uint16_t capital = gg_read16(gg::g_cityDistanceToCapital);
    const Seen called = run(0x7FFF0000);
    EXPECT_EQ(fast.result, called.result);
    EXPECT_EQ(fast.registers, called.registers);
    EXPECT_EQ(fast.below_sp, called.below_sp);
    EXPECT_TRUE(fast.game == called.game);
    EXPECT_EQ(capital, gg_read16(gg::g_cityDistanceToCapital));
    ASSERT_FALSE(fast.heard.empty());
    EXPECT_EQ(fast.heard.front(), called.heard.front()) << "the first call after the distances";
    EXPECT_TRUE(fast.heard == called.heard);
  }
  EXPECT_EQ(worked(city_record(kCity)), 1u << 20) << "the neighbour took the square (2, 0)";
  EXPECT_EQ(word(gg::g_cityDistanceToCapital), 7);
}

TEST_F(CitiesTurnTest, OnlyTheBarbariansWorkSquaresTheirNationDoesNotKnow) {
  base(1, 5, 1, 0);
  radius(0, 1);
  for (uint32_t i = 0; i < 4000; ++i) gg_write8(gg::g_tileVisibility, i, 0);
  for (const uint16_t owner : {uint16_t{0}, kOwner}) {
    SCOPED_TRACE(owner);
    const CityRecord c = city(owner, 1);
    process(-1);
    EXPECT_EQ(worked(c), owner == 0 ? (1u << 20 | 1u) : 0u);
    EXPECT_EQ(c.specialist_count(), owner == 0 ? 0u : 2u);
  }
}

// A computer's city keeps a poor square it works, except on its fourth turn when it starts over,
// unless a unit of the human stands in its radius.
TEST_F(CitiesTurnTest, AComputersCityIsReassignedEveryFourthTurnUnlessTheHumanIsNear) {
  base(1, 5, 1, 0);
  base(3, 1, 1, 0);
  radius(index_of(2, 0), 1);
  radius(index_of(-1, 1), 3);
  struct Case {
    uint16_t turn;
    bool human_unit;
    uint16_t kept_dx, kept_dy;
  };
  uint16_t unit_slot = 0;
  for (const Case& k : {Case{52, false, 2, 0}, Case{53, false, static_cast<uint16_t>(-1), 1},
                        Case{52, true, static_cast<uint16_t>(-1), 1}}) {
    SCOPED_TRACE(k.turn * 10 + k.human_unit);
    gg_set_word(gg::g_gameTurn, k.turn);
    const CityRecord c = city(kOwner, 1);
    c.set_worked_squares(1u << 20 | 1u << index_of(-1, 1));
    if (k.human_unit) world().unit(kHuman, unit_slot++, 1, kX, kY - 2);
    process(-1);
    EXPECT_EQ(worked(c), 1u << 20 | 1u << index_of(s16(k.kept_dx), s16(k.kept_dy)));
    EXPECT_EQ(word(gg::g_cityRadiusHasHumanUnit), k.human_unit ? 1 : 0);
  }
}

TEST_F(CitiesTurnTest, TooManySquaresTellsTheHumanInTheTurnOnlyAndStartsOver) {
  base(1, 5, 1, 0);
  radius(0, 1);
  struct Case {
    uint16_t owner;
    int16_t mode;
    bool told;
  };
  for (const Case& k : {Case{kHuman, 0, true}, Case{kHuman, -1, false}, Case{kOwner, 0, false}}) {
    SCOPED_TRACE(k.owner * 10 + k.mode);
    dialogs.clear();
    gg_set_word(gg::g_requestCityScreen, 0);
    gg_set_word(gg::g_gameTurn, 51);
    const CityRecord c = city(k.owner, 1);
    c.set_worked_squares(0x7);
    process(k.mode);
    EXPECT_EQ(worked(c), 1u << 20 | 1u);
    ASSERT_EQ(dialogs.size(), k.told ? 1u : 0u);
    EXPECT_EQ(word(gg::g_requestCityScreen), k.told ? 1 : 0);
    if (k.told) {
      EXPECT_EQ(dialogs[0].text, "[03F9]" + world().text(gg::g_cityNames, 0) + GameRules::kTooManyWorkersTail);
      EXPECT_EQ(dialogs[0].picture, 4);
      EXPECT_EQ(dialogs[0].x, 100);
      EXPECT_EQ(dialogs[0].y, 80);
    }
  }
}

// Cities of size 1 and 2 place every citizen by food; from size 3 a fed city weighs its needs.
// Equal squares go to the lower radius index.
TEST_F(CitiesTurnTest, SmallCitiesPlaceByFoodAndTiesKeepTheLowerIndex) {
  base(1, 9, 0, 0);
  base(3, 2, 1, 0);  // with a shield, as the last citizen of a shieldless city needs
  base(4, 2, 1, 0);
  base(6, 1, 4, 4);
  radius(0, 1);
  radius(1, 3);
  radius(3, 4);
  radius(2, 6);
  struct Case {
    uint8_t size;
    uint32_t squares;
  };
  for (const Case& k : {Case{2, 1u << 20 | 1u << 0 | 1u << 1}, Case{3, 1u << 20 | 1u << 0 | 1u << 2 | 1u << 1}}) {
    SCOPED_TRACE(k.size);
    gg_set_word(gg::g_gameTurn, 51);
    const CityRecord c = city(kHuman, k.size);
    process(-1);
    EXPECT_EQ(worked(c), k.squares);
  }
}

TEST_F(CitiesTurnTest, TheLastCitizenOfAShieldlessCitySkipsASquareWithoutShields) {
  base(1, 5, 0, 0);
  base(3, 1, 1, 0);
  radius(0, 1);
  for (const bool shield_square : {true, false}) {
    SCOPED_TRACE(shield_square);
    radius(1, shield_square ? 3 : kFiller);
    const CityRecord c = city(kHuman, 1);
    process(-1);
    // Without a square of shields the weighted pass still places the citizen on the food.
    EXPECT_EQ(worked(c), 1u << 20 | (shield_square ? 1u << 1 : 1u << 0));
  }
}

// A surplus of 17 food or more weighs food at 0: the city takes a square of shields and trade, not
// one of more food, and a square with nothing else to give is left to a specialist.
TEST_F(CitiesTurnTest, AFoodSurplusOfSeventeenWeighsFoodAtNothing) {
  base(1, 23, 0, 0);  // the city's size 3 eats 6: a surplus of 17
  base(3, 4, 0, 0);
  base(4, 0, 1, 0);
  radius(0, 1);
  radius(1, 3);
  radius(2, 4);
  for (const int8_t surplus_food : {23, 22}) {
    SCOPED_TRACE(surplus_food);
    base(1, surplus_food, 0, 0);
    const CityRecord c = city(kHuman, 3);
    process(-1);
    // With 22 (a surplus of 16) food still weighs 1: the food square comes before a specialist.
    EXPECT_EQ(worked(c), 1u << 20 | 1u << 0 | 1u << 2 | (surplus_food == 22 ? 1u << 1 : 0u));
    EXPECT_EQ(c.specialist_count(), surplus_food == 22 ? 0u : 1u);
  }
}

TEST_F(CitiesTurnTest, CitizensLeftWithoutASquareBecomeSpecialistsOfKindThree) {
  const CityRecord c = city(kHuman, 2);
  c.set_specialists(0x1 | 0x0 << 2 | 0x2 << 4 | 0x2 << 6);
  process(-1);
  EXPECT_EQ(c.worked_squares(), 1u << 20 | 2u << 26);
  EXPECT_EQ(word(gg::g_citySpecialistCount), 0) << "what the record asked for";
  EXPECT_EQ(c.specialists(), 0x1u | 0x3u << 2) << "slots 0-1 kept or made kind 3, the rest cleared";
}

// 13 raw shields under the multipliers of the improvements and the divisor of the pollution rule.
TEST_F(CitiesTurnTest, ImprovementsMultiplyTheShieldsAndSetThePollutionDivisor) {
  base(1, 2, 13, 0);
  radius(0, 1);
  struct Case {
    std::vector<uint16_t> improvements;
    int16_t shields, divisor;
  };
  const std::vector<Case> cases = {
      {{}, 13, 1},           {{15, 19}, 25, 1}, {{16}, 26, 1},         {{16, 19}, 32, 1},
      {{19}, 13, 1},         {{20}, 13, 2},     {{15, 21}, 25, 2},     {{15, 18, 20}, 25, 3},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.shields * 10 + k.divisor);
    const CityRecord c = city(kHuman, 1);
    uint32_t bits = 0;
    for (const uint16_t i : k.improvements) bits |= 1u << (i - 1);
    c.set_improvements(bits);
    process(-1);
    EXPECT_EQ(word(gg::g_cityShieldTotal), k.shields);
    EXPECT_EQ(word(gg::g_cityShieldPollutionDivisor), k.divisor);
  }
}

// ---- Food, growth and starvation ----

// Size and stock as the turn's support count starts, after growth or starvation.
struct Grown {
  int16_t size, food;
  bool operator==(const Grown&) const = default;
};

class CitiesFoodTest : public CitiesTurnTest {
 protected:
  Grown turn_start(const CityRecord& c) {
    Grown g{-1, -1};
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at == 0x0CC6) g = Grown{static_cast<int16_t>(c.size()), s16(c.food())};
    };
    process(0);
    CityTurnMarks::on_mark = nullptr;
    return g;
  }
};

TEST_F(CitiesFoodTest, AFullBoxGrowsTheCityAndImprovementThreeKeepsSome) {
  struct Case {
    int16_t food;
    uint32_t improvements;
    Grown after;
  };
  for (const Case& k : {Case{39, 0, {3, 39}}, Case{40, 0, {4, 0}}, Case{40, 1u << 2, {4, 25}}}) {
    SCOPED_TRACE(k.food * 10 + static_cast<int>(k.improvements));
    const CityRecord c = city(kHuman, 3);
    c.set_food(static_cast<uint16_t>(k.food));
    c.set_improvements(k.improvements);
    EXPECT_EQ(turn_start(c), k.after);
  }
}

TEST_F(CitiesFoodTest, TheSizeCapAtTenNeedsImprovementNineAndTellsTheHuman) {
  struct Case {
    uint16_t owner;
    uint32_t improvements;
    Grown after;
    bool told;
  };
  // The stock of the city at the moment the cap's message is shown: already the grown size's box.
  struct FoodAtDialog {
    static void on(void* context, const CallEvent& e) {
      if (e.callee == kShowTextDialog && e.phase == kVmHookEventEntry)
        static_cast<std::vector<int16_t>*>(context)->push_back(s16(city_record(kCity).food()));
    }
  };
  std::vector<int16_t> food_at_dialog;
  ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &FoodAtDialog::on, &food_at_dialog}), 0);
  for (const Case& k : {Case{kHuman, 0, {10, 0}, true}, Case{kHuman, 1u << 2, {10, 60}, true},
                        Case{kHuman, 1u << 8, {11, 0}, false}}) {
    SCOPED_TRACE(k.improvements);
    dialogs.clear();
    food_at_dialog.clear();
    const CityRecord c = city(k.owner, 10);
    c.set_food(110);
    c.set_improvements(k.improvements);
    EXPECT_EQ(turn_start(c), k.after);
    // The city of 10 is unhappy: the turn's end tells of its disorder after the growth step.
    const auto capped = std::count_if(dialogs.begin(), dialogs.end(),
                                      [](const Dialog& d) { return d.text.ends_with("[03CF]"); });
    ASSERT_EQ(capped, k.told ? 1 : 0);
    if (k.told) {
      EXPECT_EQ(dialogs[0].text, world().text(gg::g_cityNames, 0) + "[03CF]");
      EXPECT_EQ(dialogs[0].picture, 4);
      EXPECT_EQ(food_at_dialog.front(), k.after.food) << "the stock is set before the message";
    }
  }
  // Growing to 10 itself needs nothing.
  dialogs.clear();
  const CityRecord nine = city(kHuman, 9);
  nine.set_food(100);
  EXPECT_EQ(turn_start(nine), (Grown{10, 0}));
  EXPECT_TRUE(dialogs.empty());
  // Without the rule bit the city grows past 10.
  gg_set_word(gg::g_gameRuleFlags, 11);
  const CityRecord c = city(kHuman, 10);
  c.set_food(110);
  EXPECT_EQ(turn_start(c).size, 11);
}

TEST_F(CitiesFoodTest, AComputersBoxFollowsTheDifficulty) {
  struct Case {
    int16_t difficulty, year, human_rank;
    int16_t box;  // per size + 1
  };
  for (const Case& k : {Case{0, 100, 7, 16}, Case{4, -100, 7, 8}, Case{4, 100, 6, 8}, Case{4, 100, 7, 6},
                        Case{1, 100, 7, 14}}) {
    SCOPED_TRACE(k.difficulty * 100 + k.box);
    gg_set_word(gg::g_difficultyLevel, static_cast<uint16_t>(k.difficulty));
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(k.year));
    gg_write16(gg::g_qorRank, kHuman, static_cast<uint16_t>(k.human_rank));
    gg_set_word(gg::g_gameTurn, 51);
    for (const int16_t less : {1, 0}) {
      const CityRecord c = city(kOwner, 2);
      c.set_food(static_cast<uint16_t>(3 * k.box - less));
      EXPECT_EQ(turn_start(c).size, less ? 2 : 3) << less;
    }
  }
  // A game without a human: no one leads the ranking, so the box is the plain one.
  world().human(-1);
  gg_set_word(gg::g_difficultyLevel, 4);
  gg_set_word(gg::g_gameYear, 100);
  for (const int16_t less : {1, 0}) {
    const CityRecord c = city(kOwner, 2);
    c.set_food(static_cast<uint16_t>(3 * 8 - less));
    EXPECT_EQ(turn_start(c).size, less ? 2 : 3) << less;
  }
}

TEST_F(CitiesFoodTest, HungerStarvesTheLowestSettlerFirstOrShrinksTheCity) {
  base(kFiller, 0, 1, 0);  // shields for the units' support
  const CityRecord c = city(kHuman, 3);
  for (const uint16_t slot : {5, 3}) world().unit(kHuman, slot, 0, kX + 3, kY + 3).set_home_city(kCity);
  world().unit(kHuman, 1, 1, kX + 3, kY + 3).set_home_city(kCity);  // not a settler
  c.set_food(static_cast<uint16_t>(-4));
  EXPECT_EQ(turn_start(c), (Grown{3, 0}));
  EXPECT_EQ(unit_record(kHuman, 3).type(), 255);
  EXPECT_EQ(unit_record(kHuman, 5).type(), 0);
  EXPECT_EQ(unit_record(kHuman, 1).type(), 1);
  const std::string name = world().text(gg::g_cityNames, 0);
  c.set_food(static_cast<uint16_t>(-4));
  unit_record(kHuman, 5).set_home_city(9);
  EXPECT_EQ(turn_start(c), (Grown{2, 0}));
  ASSERT_EQ(newspapers.size(), 2u);
  EXPECT_EQ(newspapers[0].text, "[0391]" + name + "[03AC]");
  EXPECT_EQ(newspapers[1].text, "[0391]" + name + "[03BE]");
}

// After the yields: the squares' food less two for each citizen and the settlers' keep, one each
// under governments 0 and 1, two above.
TEST_F(CitiesFoodTest, TheTurnsFoodGoesIntoTheBoxLessWhatCitizensAndSettlersEat) {
  base(1, 2, 1, 0);  // no more than 2, which governments 0 and 1 would cut
  radius(0, 1);
  for (const uint16_t government : {1, 2}) {
    SCOPED_TRACE(government);
    gg_write16(gg::g_government, kHuman, government);
    for (uint16_t s = 0; s < 128; ++s) unit_record(kHuman, s).set_type(255);
    const CityRecord c = city(kHuman, 1);
    world().unit(kHuman, static_cast<uint16_t>(10 + government), 0, kX + 3, kY + 3).set_home_city(kCity);
    c.set_food(10);
    process(0);
    EXPECT_EQ(s16(c.food()), 10 + 2 - 2 - (government == 1 ? 1 : 2));
  }
}

// ---- Trade, corruption and the split ----

class CitiesTradeTest : public CitiesTurnTest {
 protected:
  // A city of the owner working its own square and `squares` squares of `each` trade, under the
  // government, with tax and science rates; a palace of the owner `capital` squares away (0 here,
  // -1 none).
  CityRecord trading(int16_t government, int16_t each, uint8_t squares, int16_t capital, int16_t tax, int16_t science) {
    gg_write16(gg::g_government, kOwner, static_cast<uint16_t>(government));
    gg_write16(gg::g_taxRate, kOwner, static_cast<uint16_t>(tax));
    gg_write16(gg::g_scienceRate, kOwner, static_cast<uint16_t>(science));
    gg_set_word(gg::g_gameTurn, 51);
    base(1, 0, 1, static_cast<int8_t>(government >= 4 ? each - 1 : each));  // a shield, so the last citizen works it
    for (uint16_t k = 0; k < squares; ++k) radius(k, 1);
    city_record(1).set_status(255);
    const CityRecord c = city(kOwner, squares);
    if (capital == 0) c.set_improvements(1);
    if (capital > 0) world().city(1, static_cast<uint16_t>(kX + capital), kY, kOwner, 1).set_improvements(1);
    for (uint32_t k = 0; k < 3; ++k) c.set_trade_city(k, 255);
    return c;
  }
  struct Split {
    int16_t trade, corruption, luxury, tax, science;
    bool operator==(const Split&) const = default;
  };
  static Split split() {
    return {word(gg::g_cityTrade), word(gg::g_cityCorruption), word(gg::g_cityLuxury), word(gg::g_cityTax),
            word(gg::g_cityScience)};
  }
};

TEST_F(CitiesTradeTest, CorruptionFollowsDistanceAndGovernmentAndTheRecordKeepsTheFirstPass) {
  struct Case {
    const char* name;
    int16_t government, each;
    uint8_t squares;
    int16_t capital, tax, science;
    Split after;
    uint8_t stored;
    int16_t distance;
  };
  const std::vector<Case> cases = {
      {"the worked example", 2, 20, 1, 5, 4, 6, {20, 2, 0, 7, 11}, 18, 5},
      {"government 5 has none", 5, 20, 1, 5, 4, 6, {20, 0, 0, 8, 12}, 20, 5},
      // 20 x 10 x 3 / 140 = 4, halved by the palace in the first pass only.
      {"government 3's capital", 3, 20, 1, 0, 4, 6, {20, 4, 0, 6, 10}, 18, 10},
      // 400 x 32 x 3 wraps to -27,136: corruption -226, and the record keeps 626's low byte.
      {"a product that wraps", 2, 100, 4, -1, 0, 10, {400, -226, 0, 0, 626}, 114, 32},
      {"300 stored as 44", 5, 100, 3, 0, 0, 10, {300, 0, 0, 0, 300}, 44, 0},
      // Net 5 at luxury 5, tax 5, science 0: luxury 3, tax 3 clamped to 2, science 0.
      {"half up and clamped", 5, 5, 1, 0, 5, 0, {5, 0, 3, 2, 0}, 5, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const CityRecord c = trading(k.government, k.each, k.squares, k.capital, k.tax, k.science);
    process(-1);
    EXPECT_EQ(split(), k.after);
    EXPECT_EQ(c.trade(), k.stored);
    EXPECT_EQ(word(gg::g_cityDistanceToCapital), k.distance);
  }
}

TEST_F(CitiesTradeTest, RoutesEarnOnTheRunningTotalHalfAsMuchAtHome) {
  struct Case {
    const char* name;
    std::vector<std::array<int16_t, 2>> partners;  // owner, stored trade byte
    int16_t trade;
  };
  const std::vector<Case> cases = {
      {"home then abroad", {{kOwner, 12}, {5, 10}}, 26},  // 20 + 36 / 16 = 22, then 22 + 36 / 8 = 26
      {"abroad then home", {{5, 10}, {kOwner, 12}}, 26},  // 20 + 34 / 8 = 24, then 24 + 40 / 16 = 26
      {"a byte of 130 is -126", {{5, 130}}, 8},           // 20 + (20 - 126 + 4) / 8 = 20 - 12
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint16_t slot = 1; slot <= 3; ++slot) city_record(slot).set_status(255);
    const CityRecord c = trading(5, 20, 1, 0, 4, 6);
    for (uint16_t i = 0; i < k.partners.size(); ++i) {
      const CityRecord p = world().city(static_cast<uint16_t>(2 + i), static_cast<uint16_t>(60 + 8 * i), 10,
                                        static_cast<uint16_t>(k.partners[i][0]), 1);
      p.set_trade(static_cast<uint8_t>(k.partners[i][1]));
      c.set_trade_city(i == 0 ? 0 : 2, 2 + i);  // slot 1 holds 255 and earns nothing
    }
    process(-1);
    EXPECT_EQ(word(gg::g_cityTrade), k.trade);
  }
}

TEST_F(CitiesTradeTest, SpecialistsAndImprovementsAddTheirShares) {
  // A science of 7 (rates 0/10): libraries and universities add s0 / 2 each and, with wonder 12,
  // s0 / 3 each: 7 + 2 x (3 + 2) = 17; wonder 10 in this city doubles that.
  for (const bool doubled : {false, true}) {
    SCOPED_TRACE(doubled);
    const CityRecord c = trading(5, 7, 1, 0, 0, 10);
    c.set_improvements(1 | 1u << 5 | 1u << 11);
    gg_write16(gg::g_wonderObsoleteAdvance, 12, 70);
    gg_write16(gg::g_wonderCities, 12, kCity);
    gg_write16(gg::g_wonderObsoleteAdvance, 10, 70);
    gg_write16(gg::g_wonderCities, 10, doubled ? kCity : 0xFFFF);
    process(-1);
    EXPECT_EQ(word(gg::g_cityScience), doubled ? 34 : 17);
  }
  // Gold and luxury: a marketplace and a bank add half and half again, each truncated; the
  // specialists add 2 each to their kind.
  const CityRecord c = trading(5, 10, 1, 0, 5, 0);  // net 10: luxury 5, tax 5
  c.set_improvements(1 | 1u << 4 | 1u << 9);
  process(-1);
  EXPECT_EQ(word(gg::g_cityLuxury), 10);  // 5 -> 7 -> 10
  EXPECT_EQ(word(gg::g_cityTax), 10);
}

// ---- Happiness ----

class CitiesHappinessTest : public CitiesTurnTest {
 protected:
  struct Stage {
    int16_t happy, unhappy, overflow;
    bool operator==(const Stage&) const = default;
  };
  void SetUp() override {
    CitiesTurnTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CitiesHappinessTest::on_normalize, this}), 0);
    base(kFiller, 1, 1, 0);  // every square workable, so no citizen is free
    gg_set_word(gg::g_gameTurn, 51);
  }
  static void on_normalize(void* context, const CallEvent& e) {
    if (e.callee != 0x1030802C || e.phase != kVmHookEventLeave) return;
    static_cast<CitiesHappinessTest*>(context)->stages.push_back(
        {word(gg::g_cityHappyCount), word(gg::g_cityUnhappyCount), word(gg::g_unhappyOverflow)});
  }
  // A call with the luxuries replaced as the happiness step begins.
  int16_t happiness(uint16_t city, int16_t luxury) {
    stages.clear();
    CityTurnMarks::on_mark = [luxury](uint16_t at) {
      if (at == 0x3694) gg_set_word(gg::g_cityLuxury, static_cast<uint16_t>(luxury));
    };
    return process(-1, city);
  }
  static void know(uint16_t nation, uint16_t advance) {
    const uint32_t i = nation * 5u + advance / 16u;
    gg_write16(gg::g_qorKnownAdvances, i, static_cast<uint16_t>(gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16)));
  }
  static void own_wonder(uint16_t w, uint16_t city) {
    gg_write16(gg::g_wonderObsoleteAdvance, w, 70);
    gg_write16(gg::g_wonderCities, w, city);
  }
  std::vector<Stage> stages;
};

// Difficulty 2, government 1, size 6, 4 cities, city number 3, luxury 4, two military units in it:
// 2 unhappy at base, 2 happy from the luxuries, martial law makes the 2 content.
TEST_F(CitiesHappinessTest, TheWorkedExampleReportsEachStage) {
  gg_set_word(gg::g_difficultyLevel, 2);
  gg_write16(gg::g_government, kHuman, 1);
  gg_write16(gg::g_qorCityCount, kHuman, 4);
  world().city(3, kX, kY, kHuman, 6);
  for (const uint16_t slot : {0, 1}) world().unit(kHuman, slot, 1, kX, kY);
  EXPECT_EQ(happiness(3, 4), 2);
  EXPECT_EQ(stages, (std::vector<Stage>{{0, 2, 0}, {2, 2, 0}, {2, 2, 0}, {2, 0, 0}, {2, 0, 0}}));
  gg_set_word(gg::g_gameRuleFlags, 13);  // without the rule: no one happy, no one unhappy
  EXPECT_EQ(happiness(3, 4), 0);
  EXPECT_EQ(word(gg::g_cityHappyCount), 0);
  EXPECT_EQ(word(gg::g_cityUnhappyCount), 0);
  EXPECT_EQ(stages.size(), 5u);
}

TEST_F(CitiesHappinessTest, TheBaseIsKeptWithinTheCityAndItsOverflowRefillsLater) {
  // A computer's city of size 2 starts at -1 unhappy: 0 after the first stage.
  world().city(kCity, kX, kY, kOwner, 2);
  happiness(kCity, 0);
  EXPECT_EQ(stages.front(), (Stage{0, 0, 0}));
  // A human city of size 4 with a base of 9 (difficulty 4, government 1: T = 6, 48 cities):
  // 4 unhappy and 4 over after the first stage; improvement 14 takes 3, the overflow gives 2 back.
  city_record(kCity).set_status(255);
  gg_set_word(gg::g_difficultyLevel, 4);
  gg_write16(gg::g_government, kHuman, 1);
  gg_write16(gg::g_qorCityCount, kHuman, 48);
  world().city(kCity, kX, kY, kHuman, 4).set_improvements(1u << 13);
  happiness(kCity, 0);
  ASSERT_GE(stages.size(), 3u);
  EXPECT_EQ(stages[0], (Stage{0, 4, 4}));
  EXPECT_EQ(stages[2], (Stage{0, 3, 2}));
}

TEST_F(CitiesHappinessTest, BuildingsCountOnlyWithTheirAdvances) {
  struct Case {
    const char* name;
    uint32_t improvements;
    std::vector<uint16_t> advances, wonders;
    int16_t unhappy;  // after the buildings, from 5 (a computer's size 8)
  };
  const std::vector<Case> cases = {
      {"11 without 29", 1u << 10, {}, {}, 5},
      {"11 with 29", 1u << 10, {29}, {}, 1},
      {"11 with 29 and wonder 9", 1u << 10, {29}, {9}, 0},
      {"4 alone", 1u << 3, {}, {}, 5},
      {"4 with 25", 1u << 3, {25}, {}, 4},
      {"4 with 26 and wonder 6", 1u << 3, {25, 26}, {6}, 1},
      {"4 with wonder 6 only", 1u << 3, {}, {6}, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    for (uint16_t w = 0; w < 22; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    city_record(kCity).set_status(255);
    world().city(kCity, kX, kY, kOwner, 8).set_improvements(k.improvements);
    for (const uint16_t a : k.advances) know(kOwner, a);
    for (const uint16_t w : k.wonders) own_wonder(w, kCity);
    happiness(kCity, 0);
    ASSERT_GE(stages.size(), 3u);
    EXPECT_EQ(stages[2].unhappy, k.unhappy);
  }
}

TEST_F(CitiesHappinessTest, UnitsMakeUnhappyAwayOrContentAtHomeByGovernment) {
  struct Case {
    int16_t government;
    bool wonder16;
    uint16_t at_home, away;
    int16_t unhappy;  // after the units, from 3 (a computer's size 6)
  };
  const std::vector<Case> cases = {
      {4, false, 0, 2, 5}, {4, true, 0, 2, 3}, {5, false, 0, 2, 6}, {5, true, 0, 2, 5},
      {2, false, 5, 2, 0}, {2, false, 2, 0, 1},
  };
  uint16_t slot = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.government * 100 + k.wonder16 * 10 + k.at_home);
    gg_write16(gg::g_government, kOwner, static_cast<uint16_t>(k.government));
    for (uint16_t s = 0; s < slot; ++s) call_(DeleteUnit, VM_FN(DeleteUnit), w(kOwner), w(s));
    slot = 0;
    for (uint16_t w = 0; w < 22; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    if (k.wonder16) own_wonder(16, kCity);
    city_record(kCity).set_status(255);
    world().city(kCity, kX, kY, kOwner, 6);
    for (uint16_t i = 0; i < k.at_home; ++i) world().unit(kOwner, slot++, 1, kX, kY);
    for (uint16_t i = 0; i < k.away; ++i) world().unit(kOwner, slot++, 1, kX + 5, kY + 5).set_home_city(kCity);
    happiness(kCity, 0);
    ASSERT_GE(stages.size(), 4u);
    EXPECT_EQ(stages[3].unhappy, k.unhappy);
  }
}

// The units away are counted from every slot of the nation's table, past free slots and units of
// another city: two away under government 4 make a computer's size 6 five unhappy wherever they stand.
TEST_F(CitiesHappinessTest, UnitsAwayCountFromEverySlotOfTheTable) {
  gg_write16(gg::g_government, kOwner, 4);
  for (uint16_t w = 0; w < 22; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
  struct Case {
    uint16_t first, second;
  };
  for (const Case& k : {Case{0, 1}, Case{3, 126}, Case{64, 119}, Case{125, 126}}) {
    SCOPED_TRACE(k.first * 1000 + k.second);
    for (uint16_t s = 0; s < 127; ++s) unit_record(kOwner, s).set_type(kGgFreeSlot);
    city_record(kCity).set_status(255);
    world().city(kCity, kX, kY, kOwner, 6);
    for (uint16_t s = 2; s < 127; s = static_cast<uint16_t>(s + 7))
      if (s != k.first && s != k.second) world().unit(kOwner, s, 1, kX + 6, kY + 6).set_home_city(kCity + 1);
    world().unit(kOwner, k.first, 1, kX + 5, kY + 5).set_home_city(kCity);
    world().unit(kOwner, k.second, 1, kX + 5, kY + 4).set_home_city(kCity);
    happiness(kCity, 0);
    ASSERT_GE(stages.size(), 4u);
    EXPECT_EQ(stages[3].unhappy, 5);
  }
}

// Martial law counts at most 3 units: a computer's size 8 (5 unhappy) with 5 units at home keeps 2.
TEST_F(CitiesHappinessTest, MartialLawCountsAtMostThreeUnits) {
  gg_write16(gg::g_government, kOwner, 1);
  world().city(kCity, kX, kY, kOwner, 8);
  for (uint16_t i = 0; i < 5; ++i) world().unit(kOwner, i, 1, kX, kY);
  happiness(kCity, 0);
  ASSERT_GE(stages.size(), 4u);
  EXPECT_EQ(stages[2].unhappy, 5);
  EXPECT_EQ(stages[3].unhappy, 2);
}

TEST_F(CitiesHappinessTest, WonderElevenContentsOnlyItsOwnCity) {
  for (const uint16_t holder : {kCity, uint16_t{1}}) {
    SCOPED_TRACE(holder);
    for (const uint16_t slot : {kCity, uint16_t{1}}) city_record(slot).set_status(255);
    world().city(kCity, kX, kY, kOwner, 6);
    world().city(1, kX + 20, kY, kOwner, 6);
    own_wonder(11, holder);
    happiness(kCity, 0);
    EXPECT_EQ(stages.back().unhappy, holder == kCity ? 0 : 3);
  }
}

// ---- Unit support ----

class CitiesSupportTest : public CitiesTurnTest {
 protected:
  void SetUp() override {
    CitiesTurnTest::SetUp();
    gg_set_word(gg::g_gameTurn, 51);
  }
  UnitRecord supported(uint16_t nation, uint16_t slot, uint16_t type, int16_t dx, int16_t dy) {
    const UnitRecord u = world().unit(nation, slot, type, static_cast<uint16_t>(kX + dx), static_cast<uint16_t>(kY + dy));
    u.set_home_city(kCity);
    return u;
  }
};

TEST_F(CitiesSupportTest, UnitsBeyondTheSizeOrUnderTheRuleCostAShield) {
  base(kFiller, 1, 5, 0);
  struct Case {
    int16_t government;
    uint16_t rules;
    int16_t shields;
  };
  for (const Case& k : {Case{1, 15, 2}, Case{2, 15, 5}, Case{2, 13, 2}}) {
    SCOPED_TRACE(k.government * 100 + k.rules);
    for (uint16_t s = 0; s < 128; ++s) unit_record(kHuman, s).set_type(255);
    gg_write16(gg::g_government, kHuman, static_cast<uint16_t>(k.government));
    gg_set_word(gg::g_gameRuleFlags, k.rules);
    city(kHuman, 3);
    for (uint16_t i = 0; i < 5; ++i) supported(kHuman, static_cast<uint16_t>(10 * k.government + k.rules + i), 1, 3, 3);
    supported(kHuman, 100, 26, 3, 3);  // types 26 and 27 cost nothing
    process(-1);
    EXPECT_EQ(word(gg::g_citySupportedUnitCount), 5);
    EXPECT_EQ(word(gg::g_cityShieldSupport), k.shields);
  }
}

// One shield to pay for three units: the farthest goes, then the next, each with its message, in
// the turn only. Stored units alone never disband anything.
TEST_F(CitiesSupportTest, AShortageDisbandsTheFarthestUnitsOneByOne) {
  base(kFiller, 1, 0, 0);
  base(1, 1, 1, 0);
  radius(0, 1);
  for (const int16_t mode : {-1, 0}) {
    SCOPED_TRACE(mode);
    for (uint16_t s = 0; s < 128; ++s) unit_record(kHuman, s).set_type(255);
    dialogs.clear();
    city(kHuman, 1);
    const uint16_t base_slot = mode == 0 ? 10 : 0;
    supported(kHuman, base_slot, 1, 1, 0);
    supported(kHuman, static_cast<uint16_t>(base_slot + 1), 2, 3, 1);
    supported(kHuman, static_cast<uint16_t>(base_slot + 2), 1, 5, 2);
    process(mode);
    const bool turn = mode == 0;
    EXPECT_EQ(unit_record(kHuman, base_slot).type(), 1);
    EXPECT_EQ(unit_record(kHuman, base_slot + 1u).type(), turn ? 255 : 2);
    EXPECT_EQ(unit_record(kHuman, base_slot + 2u).type(), turn ? 255 : 1);
    EXPECT_EQ(word(gg::g_cityShieldSupport), turn ? 1 : 3);
    ASSERT_EQ(dialogs.size(), turn ? 2u : 0u);
    if (turn) {
      const std::string name = world().text(gg::g_cityNames, 0);
      EXPECT_EQ(dialogs[0].text, name + "[0489]" + unit(1) + "[0499]");
      EXPECT_EQ(dialogs[1].text, name + "[0489]" + unit(2) + "[0499]");
      EXPECT_EQ(dialogs[0].picture, 3);
    }
  }
  for (uint16_t s = 0; s < 128; ++s) unit_record(kHuman, s).set_type(255);
  const CityRecord c = city(kHuman, 1);
  c.set_stored_unit(0, 1);
  c.set_stored_unit(1, 1);
  supported(kHuman, 50, 27, 4, 4);
  base(1, 1, 0, 0);
  process(0);
  EXPECT_EQ(word(gg::g_cityShieldSupport), 1);
  EXPECT_EQ(unit_record(kHuman, 50).type(), 27);
}

// A computer's city in disorder under government 4 or 5 disbands its farthest unit when the turn
// and the slot meet, but never a settler or a unit in the city; against a runaway human it keeps
// them and gives up the change of government.
TEST_F(CitiesSupportTest, DisorderDisbandsOneLandUnitAwayOrMarksTheRunawayCase) {
  base(kFiller, 1, 5, 0);
  gg_write16(gg::g_government, kOwner, 4);
  gg_set_word(gg::g_gameTurn, 48);
  struct Case {
    const char* name;
    uint16_t type;
    int16_t dx;
    bool runaway, deleted;
  };
  const std::vector<Case> cases = {{"a land unit away", 1, 4, false, true},
                                   {"a settler", 0, 4, false, false},
                                   {"a unit in the city", 1, 0, false, false},
                                   {"a runaway human", 1, 4, true, false}};
  uint16_t slot = 0;
  int16_t republic = 0;
  bool disorder = false;  // as the unit support leaves it, before the disorder step sets it again
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint16_t s = 0; s < 128; ++s) unit_record(kOwner, s).set_type(255);
    gg_set_word(gg::g_humanIsRunawayLeader, k.runaway ? 1 : 0);
    gg_write16(gg::g_qorTechCount, kOwner, 3);
    gg_write16(gg::g_qorTechCount, kHuman, 9);
    gg_set_word(gg::g_aiRepublicScore, 0);
    const CityRecord c = city(kOwner, 3);
    c.set_status(CITY_DISORDER);
    const uint16_t at = static_cast<uint16_t>(8 * slot++);  // (48 + slot) a multiple of 8
    supported(kOwner, at, k.type, k.dx, k.dx == 0 ? 0 : 2);
    CityTurnMarks::on_mark = [&](uint16_t mark_at) {
      if (mark_at == 0x3F4D) c.set_status(CITY_DISORDER);  // the turn's earlier steps leave it alone
      if (mark_at == 0x48B1) {
        republic = word(gg::g_aiRepublicScore);
        disorder = c.has_status(CITY_DISORDER);
      }
    };
    process(0);
    CityTurnMarks::on_mark = nullptr;
    EXPECT_EQ(unit_record(kOwner, at).type() == 255, k.deleted);
    EXPECT_EQ(disorder, !k.deleted);
    if (k.runaway) {
      EXPECT_EQ(republic, -999) << "before the government scores";
    }
  }
}

}  // namespace
