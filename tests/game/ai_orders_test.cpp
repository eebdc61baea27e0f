// A computer unit's next order: the barbarians' own rules, the air units' returns and the Fighter's
// chase of the human's Bombers, the values every other rule works with, the nuclear strike's target,
// approach and answer, and the Diplomats.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "game/ai/ai_orders.h"
#include "game/map/map_squares.h"
#include "game_function_test.h"

namespace {

class AiOrdersTest : public GameFunctionTest {
 protected:
  static constexpr uint16_t kAi = 3, kEnemy = 4, kThird = 5, kHuman = 1;
  static constexpr uint32_t kBarbarianUnitAI = 0x10784F0F, kFindNearestUnitOfQor = 0x11C801AB;
  static constexpr uint32_t kGetScreenBufferPixel = 0x11E80DCF;

  void SetUp() override {
    GameFunctionTest::SetUp();
    world().island(std::vector<std::string>(30, std::string(70, '0')), 5, 5);
    world().human(kHuman);
    world().alive(0xFF);
    call_.also_watch(kBarbarianUnitAI, "BarbarianUnitAI", kVmHookOnEntry);
    call_.also_watch(kGetScreenBufferPixel, "GetScreenBufferPixel", kVmHookOnEntry);
  }
  int16_t order(uint16_t n, uint16_t u) {
    const UnitRecord r = unit_record(n, u);
    site_ = {static_cast<int16_t>(r.x() + 80), static_cast<int16_t>(r.y())};
    site_reads_ = site_reads();
    return s16(call_(ChooseAiUnitOrder, VM_FN(ChooseAiUnitOrder), w(n), w(u)));
  }
  // The rules for the other units were asked: their first step reads the city-site value of the
  // unit's square.
  bool rules_asked() const { return site_reads() > site_reads_; }
  std::ptrdiff_t site_reads() const {
    const auto reads = entered(kGetScreenBufferPixel);
    return std::count(reads.begin(), reads.end(), site_);
  }
  // The answer is the move choice's: the direction it left as the unit's last one (255 before).
  static void expect_moved(int16_t answer, const UnitRecord& u) {
    EXPECT_NE(u.last_dir(), 255);
    EXPECT_EQ(answer, u.last_dir());
  }
  UnitRecord unit(uint16_t n, uint16_t slot, uint16_t type, uint16_t x, uint16_t y) {
    return world().unit(n, slot, type, x, y);
  }
  std::pair<int16_t, int16_t> site_;
  std::ptrdiff_t site_reads_ = 0;
};

TEST_F(AiOrdersTest, BarbariansHaveTheirOwnRulesAndBombersWithoutFuelGoHome) {
  unit(0, 2, 1, 10, 1);  // in the map's second row: the barbarians' rules remove it
  EXPECT_EQ(order(0, 2), 32);
  EXPECT_EQ(unit_record(0, 2).type(), 255);
  EXPECT_EQ(entered(kBarbarianUnitAI), (std::vector<std::pair<int16_t, int16_t>>{{0, 2}}));
  EXPECT_FALSE(rules_asked());

  const UnitRecord bomber = unit(kAi, 0, 15, 10, 12);
  unit(kEnemy, 0, 1, 11, 12);
  for (const uint8_t fuel : {0, 0xFF}) {
    bomber.set_counter(fuel);
    EXPECT_EQ(order(kAi, 0), 104) << int{fuel};
    EXPECT_FALSE(rules_asked());
  }
  bomber.set_counter(1);
  expect_moved(order(kAi, 0), bomber);
  EXPECT_TRUE(rules_asked());
}

// A Fighter (10 moves) at (20, 20) with 30 thirds left and the own cities at (28, 20) and (22, 20).
TEST_F(AiOrdersTest, AFighterChasesTheHumansNearestSeenBomberOrWaitsInTheCityNearestIt) {
  world().city(0, 22, 20, kAi);
  world().city(1, 28, 20, kAi);
  struct Bomber {
    uint16_t x, y;
    bool seen;
  };
  struct Case {
    const char* what;
    std::vector<Bomber> bombers;
    bool far_cities;  // the cities moved beyond 10 squares
    int16_t result;  // -1: no goto square, the move choice answers
    uint8_t goto_x;
  } cases[] = {
      {"none seen", {{25, 20, false}}, false, -1, 255},
      {"within its moves", {{29, 20, true}}, false, 0, 29},
      {"beyond: the own city nearest the Bomber", {{35, 20, true}}, false, 0, 28},
      {"beyond, no city within reach", {{35, 20, true}}, true, 32, 255},
      {"the last one seen is beside it", {{25, 20, true}, {21, 20, true}}, false, -1, 255},
      {"the nearest is beside it but not the last", {{21, 20, true}, {25, 20, true}}, false, 0, 21},
      {"ties keep the first", {{25, 22, true}, {25, 18, true}}, false, 0, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint16_t s = 0; s < 2; ++s)
      if (unit_record(kHuman, s).type() != 255) call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(s));
    city_record(0).set_x(c.far_cities ? 40 : 22);
    city_record(1).set_x(c.far_cities ? 41 : 28);
    const UnitRecord f = unit_record(kAi, 0).type() == 255 ? unit(kAi, 0, 14, 20, 20) : unit_record(kAi, 0);
    f.set_moves_left(30);
    f.set_goto_x(255);
    f.set_goto_y(255);
    f.set_last_dir(255);
    uint16_t slot = 0;
    for (const Bomber& b : c.bombers) {
      const UnitRecord r = unit(kHuman, slot++, 15, b.x, b.y);
      r.set_seen_by(b.seen ? 1u << kAi : 1u << kHuman);
    }
    const int16_t answer = order(kAi, 0);
    if (c.result == -1) {
      expect_moved(answer, f);
    } else {
      EXPECT_EQ(answer, c.result);
    }
    EXPECT_EQ(f.goto_x(), c.goto_x);
    if (c.goto_x == 25) {
      EXPECT_EQ(f.goto_y(), 22);
    }
    EXPECT_EQ(rules_asked(), c.result != 32) << "the rules follow with the goto square";
  }
}

TEST_F(AiOrdersTest, AFighterWithHalfItsMovesSpentGoesHomeWhateverIsNear) {
  const UnitRecord f = unit(kAi, 0, 14, 20, 20);
  unit(kHuman, 0, 15, 21, 20).set_seen_by(1u << kAi);
  for (const uint8_t moves : {15, 16}) {
    SCOPED_TRACE(int{moves});
    f.set_moves_left(moves);
    const int16_t answer = order(kAi, 0);
    if (moves == 15) {
      EXPECT_EQ(answer, 104);
      EXPECT_FALSE(rules_asked());
    } else {
      expect_moved(answer, f);
    }
  }
  f.set_moves_left(3);
  f.set_goto_x(30);
  f.set_goto_y(20);
  EXPECT_EQ(order(kAi, 0), 0) << "with a goto square the Fighter's own rules are skipped";
  EXPECT_TRUE(rules_asked());
}

// Slot 4 of type 2 at (20, 20), the nation's own units at (23, 20) and (20, 26), a city of the
// enemy at (24, 21), an enemy unit beside it.
TEST_F(AiOrdersTest, TheValuesEveryOtherRuleWorksWith) {
  const UnitRecord u = unit(kAi, 4, 2, 20, 20);
  unit(kAi, 7, 1, 23, 20);
  unit(kAi, 2, 1, 20, 26);
  unit(kEnemy, 0, 1, 21, 21);
  world().city(5, 24, 21, kEnemy);
  const uint16_t body = world().layer(kLayerBody, 20, 20);
  world().body_word(gg::g_aiContinentPolicy, kAi, body, 5);
  // The asking unit is hidden from the nearest-unit search by its type, 255 while it runs.
  call_.also_watch(kFindNearestUnitOfQor, "FindNearestUnitOfQor", kVmHookOnEntry);
  static std::vector<uint8_t> g_types_seen;
  g_types_seen.clear();
  ASSERT_GE(probe_add_listener(ProbeListener{nullptr,
                                             [](void*, const CallEvent& e) {
                                               if (e.callee == kFindNearestUnitOfQor && e.phase == kVmHookEventEntry)
                                                 g_types_seen.push_back(unit_record(kAi, 4).type());
                                             },
                                             nullptr}),
            0);
  order(kAi, 4);
  EXPECT_TRUE(rules_asked());
  EXPECT_EQ(g_types_seen, std::vector<uint8_t>{255});
  const AiUnitOrderValues v = ai_unit_order_values(kAi, 4, VM_FROM(ChooseAiUnitOrder));
  EXPECT_EQ(v.nation, kAi);
  EXPECT_EQ(v.unit, 4);
  EXPECT_EQ(v.x, 20);
  EXPECT_EQ(v.y, 20);
  EXPECT_EQ(v.type, 2);
  EXPECT_TRUE(v.in_zoc);
  EXPECT_EQ(v.nearest_city, 5);
  EXPECT_EQ(v.city_distance, 4);
  EXPECT_EQ(v.unit_distance, 3) << "not its own square";
  EXPECT_EQ(v.terrain, 0);
  EXPECT_EQ(v.role, 1);
  EXPECT_EQ(v.body, body);
  EXPECT_EQ(v.policy, 5);
  EXPECT_EQ(u.type(), 2) << "its type is back";
}

TEST_F(AiOrdersTest, DiplomatsKeepTheirGotoEnterForeignCitiesAndAreDisbandedAtHome) {
  const UnitRecord d = unit(kAi, 0, 26, 20, 20);
  expect_moved(order(kAi, 0), d);  // no city anywhere: the other rules decide
  EXPECT_TRUE(rules_asked());
  world().city(0, 40, 30, kEnemy);
  EXPECT_EQ(order(kAi, 0), 0);
  EXPECT_EQ(d.goto_x(), 40);
  EXPECT_EQ(d.goto_y(), 30);
  EXPECT_FALSE(rules_asked());
  world().city(1, 22, 20, kAi);
  EXPECT_EQ(order(kAi, 0), 0) << "the goto square is kept";
  EXPECT_EQ(d.goto_x(), 40);
  d.set_goto_x(255);
  EXPECT_EQ(order(kAi, 0), 32);
  EXPECT_EQ(d.type(), 255) << "disbanded";
  EXPECT_FALSE(rules_asked());
}

// The nation's nuclear units at (30, 20), its city there; the enemy's city at (40, 20), 10 away,
// size 20: score 10. The enemy may be struck (bit 0x0080, no peace) and is stronger.
class AiNuclearTest : public AiOrdersTest {
 protected:
  void SetUp() override {
    AiOrdersTest::SetUp();
    build();
  }
  // Back to the world above, for the next case of a table.
  void build() {
    for (uint16_t n = 0; n < 8; ++n)
      for (uint16_t s = 0; s < 127; ++s)
        if (unit_record(n, s).type() != 255) call_(DeleteUnit, VM_FN(DeleteUnit), w(n), w(s));
    for (uint16_t c = 0; c < 128; ++c) city_record(c).set_status(255);
    for (uint32_t i = 0; i < 64; ++i) gg_write16(gg::g_diplomacyStatus, i, 0);
    world().city(0, 30, 20, kAi, 3);
    nuke_ = unit(kAi, 0, 25, 30, 20);
    unit(kAi, 1, 25, 30, 20);
    target_ = world().city(1, 40, 20, kEnemy, 20);
    dip(kAi, kEnemy, 0x0080);
    power(kAi, 10);
    power(kEnemy, 20);
    gg_write16(gg::g_qorContactTurn, kAi, 7);
  }
  static void dip(uint16_t n, uint16_t j, uint16_t bits) { gg_write16(gg::g_diplomacyStatus, n * 8u + j, bits); }
  static void power(uint16_t n, int16_t p) { gg_write16(gg::g_qorMilitaryPower, n, static_cast<uint16_t>(p)); }
  static int16_t dx(uint32_t d) { return GameRules::kDirDX[d]; }
  static int16_t dy(uint32_t d) { return GameRules::kDirDY[d]; }
  // A unit of the nation on the target's square (0) or its neighbour in direction d.
  UnitRecord beside(uint16_t n, uint16_t slot, uint32_t d) {
    return unit(n, slot, 1, static_cast<uint16_t>(40 + dx(d)), static_cast<uint16_t>(20 + dy(d)));
  }
  // Fired: the unit beside the target in direction j, the answer the way in.
  void expect_strike(uint32_t j, int16_t answer) {
    EXPECT_EQ(answer, static_cast<int16_t>(((j - 1) ^ 4u) + 1));
    EXPECT_EQ(nuke_.x(), 40 + dx(j));
    EXPECT_EQ(nuke_.y(), 20 + dy(j));
    EXPECT_EQ(nuke_.goto_x(), 40);
    EXPECT_EQ(nuke_.goto_y(), 20);
    ASSERT_GE(answer, 1);
    ASSERT_LE(answer, 8);
    EXPECT_EQ(nuke_.x() + dx(static_cast<uint32_t>(answer)), 40) << "the answer steps into the city";
    EXPECT_EQ(nuke_.y() + dy(static_cast<uint32_t>(answer)), 20);
    EXPECT_EQ(s16(call_(GetTileUnitQor, VM_FN(GetTileUnitQor), w(nuke_.x()), w(nuke_.y()))), kAi);
    EXPECT_EQ(unit_record(kAi, 1).x(), 30) << "the other stays";
    EXPECT_FALSE(rules_asked());
  }
  UnitRecord nuke_{0};
  CityRecord target_{0};
};

TEST_F(AiNuclearTest, TwoNuclearUnitsStrikeTheBestCityInReachOfTheirOwn) {
  expect_strike(1, order(kAi, 0));
  EXPECT_EQ(s16(gg_read16(gg::g_qorContactTurn, kAi)), 7) << "not the human's city";
}

TEST_F(AiNuclearTest, TheFirstFreeSquareBesideTheTargetAndTheHumansCity) {
  beside(kEnemy, 0, 1);  // the enemy's own units count for the strike: 12
  beside(kEnemy, 1, 2);
  expect_strike(3, order(kAi, 0));
  build();
  target_.set_owner(kHuman);
  dip(kAi, kHuman, 0x0080);
  power(kHuman, 20);
  expect_strike(1, order(kAi, 0));
  EXPECT_EQ(s16(gg_read16(gg::g_qorContactTurn, kAi)), -2);
}

TEST_F(AiNuclearTest, NoStrikeWithoutAWorthyCandidate) {
  using Self = std::remove_pointer_t<decltype(this)>;
  struct Case {
    const char* what;
    void (*setup)(Self& t);
  } cases[] = {
      {"one nuclear unit", [](Self& t) { t.call_(DeleteUnit, VM_FN(DeleteUnit), w(kAi), w(1)); }},
      {"score 9", [](Self& t) { t.target_.set_size(19); }},
      {"its own units beside: -2", [](Self& t) { t.beside(kAi, 5, 4); }},
      {"a third nation's beside: -99", [](Self& t) {
         t.target_.set_size(200);
         t.beside(kThird, 0, 4);
       }},
      {"improvement 17", [](Self& t) { t.target_.set_improvements(1u << 16); }},
      {"no city of its own within 16", [](Self&) { city_record(0).set_x(23); }},
      {"at peace", [](Self&) { dip(kAi, kEnemy, 0x0082); }},
      {"not allowed", [](Self&) { dip(kAi, kEnemy, 0x0000); }},
      {"as strong, the enemy with nuclear units", [](Self&) {
         power(kAi, 20);
         gg_write16(gg::g_activeUnits, kEnemy * 28u + 25, 1);
       }},
      {"twice as strong", [](Self&) { power(kAi, 40); }},
      {"every square beside it held", [](Self& t) {
         for (uint16_t d = 1; d <= 8; ++d) t.beside(kEnemy, d, d);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    c.setup(*this);
    EXPECT_EQ(order(kAi, 0), 32);
    EXPECT_EQ(nuke_.x(), 30);
    EXPECT_EQ(nuke_.y(), 20);
    EXPECT_FALSE(rules_asked());
  }
}

TEST_F(AiNuclearTest, StrengthGrievanceOrAnUnarmedEnemyMakeACandidate) {
  struct Case {
    const char* what;
    int16_t ours;
    uint16_t dip;
    int16_t enemy_nuclear;
  } cases[] = {
      {"3 x 13 < 40", 13, 0x0080, 1},
      {"a grievance", 40, 0x0088, 1},
      {"an unarmed enemy and 39 < 40", 39, 0x0080, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build();
    power(kAi, c.ours);
    dip(kAi, kEnemy, c.dip);
    gg_write16(gg::g_activeUnits, kEnemy * 28u + 25, static_cast<uint16_t>(c.enemy_nuclear));
    expect_strike(1, order(kAi, 0));
  }
}

// The enemy's units on the target's square and seven neighbours: 8 + size / 2; a city of size 4
// scoring 10 is no candidate, one of size 5 is, and of two candidates the higher score wins.
TEST_F(AiNuclearTest, CitiesOfSizeFourAreNoCandidatesAndTheBestScoreWins) {
  target_.set_size(4);
  uint16_t slot = 0;
  for (uint32_t d = 0; d <= 7; ++d) beside(kEnemy, slot++, d);
  EXPECT_EQ(order(kAi, 0), 32);
  target_.set_size(5);
  expect_strike(8, order(kAi, 0));

  build();
  world().city(2, 36, 26, kEnemy, 22);  // 11, drawn after the city of 10
  nuke_.set_goto_x(255);
  order(kAi, 0);
  EXPECT_EQ(nuke_.goto_x(), 36);
  EXPECT_EQ(nuke_.goto_y(), 26);
}

}  // namespace
