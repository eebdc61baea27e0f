// The barbarians' unit orders on small patches of the synthetic world, on a seeded rand: the rows
// and strays they leave, a ship's landing, its warning and its raid target, a unit in a city, the
// aim at a human city, the move choice against a model of its scores and draws, and the leaders.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/ai/ai_barbarians.h"
#include "game/units/units_goto.h"
#include "game_function_test.h"
#include "machine/runtime/rt_dgroup.h"
#include "units_rand_model.h"

namespace {

constexpr uint32_t kBarbRandomBelow = 0x11C8003D, kBarbEnsureInView = 0x11C0231D;
constexpr uint16_t kRaider = 3, kShip = 17, kWarship = 19, kLeaderType = 26, kDefender = 1;
constexpr uint16_t kHumanNation = 1, kOther = 3, kSlot = 1;
constexpr uint16_t kX = 20, kY = 20;  // the barbarian's square in most patches

class BarbUnitTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    fresh();
    call_.also_watch(kBarbEnsureInView, "EnsureSquareInMapView", kVmHookOnEntry);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &BarbUnitTest::on_draw, this}), 0);
  }
  // A draw's bound, read while its frame is still on the stack.
  static void on_draw(void* context, const CallEvent& e) {
    if (e.callee == kBarbRandomBelow && e.phase == kVmHookEventLeave)
      static_cast<BarbUnitTest*>(context)->draws_.push_back(s16(vm_read16(vm_far(kVmDataSelector, e.args))));
  }
  // An empty world again, its map to be drawn: land in columns 5-44, rows 5-34.
  void fresh() {
    world_.emplace();
    rows_.assign(kMapHeight, std::string(kMapWidth, '.'));
    land(5, 5, 40, 30, '1');
    world().human(kHumanNation);
    world().alive(0xFF);
  }
  static int16_t get_picture() { return s16(gg_word(gg::g_messagePicture)); }
  void land(uint16_t x, uint16_t y, uint16_t w, uint16_t h, char t) {
    for (uint16_t j = y; j < y + h; ++j)
      for (uint16_t i = x; i < x + w; ++i) rows_[j][i] = t;
  }
  void put(uint16_t x, uint16_t y, char t) { rows_[y][x] = t; }
  void build() { world().map(rows_); }
  static void seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  static uint16_t nx(uint32_t d) { return static_cast<uint16_t>(kX + GameRules::kDirDX[d]); }
  static uint16_t ny(uint32_t d) { return static_cast<uint16_t>(kY + GameRules::kDirDY[d]); }

  // The answer for barbarian unit `slot`; the bounds of the RandomBelow draws it made.
  int16_t order(uint16_t slot, uint32_t rand_seed = 1) {
    seed(rand_seed);
    text_dialogs_.clear();
    forget_entries();
    draws_.clear();
    return s16(call_(BarbarianUnitAI, VM_FN(BarbarianUnitAI), w(0), w(slot)));
  }
  static bool gone(uint16_t slot) { return unit_record(0, slot).type() == 255; }
  static void nation_state(uint16_t nation, int16_t cities, int16_t gold) {
    gg_write16(gg::g_qorCityCount, nation, static_cast<uint16_t>(cities));
    gg_write16(gg::g_treasury, nation, static_cast<uint16_t>(gold));
  }

  std::vector<std::string> rows_;
  std::vector<int16_t> draws_;
};

// ---- Removal: the edge rows, empty ships, strays far from the cities ----

TEST_F(BarbUnitTest, TheEdgeRowsEmptyShipsAndStraysOnOneTurnInFourVanish) {
  land(5, 0, 10, 2, '1');
  land(5, 48, 10, 2, '1');
  land(22, 15, 5, 5, '.');  // an island of 3 x 3 in a moat, (23-25, 16-18)
  land(23, 16, 3, 3, '1');
  build();
  for (const uint16_t row : {0, 1, 2, 47, 48, 49}) {
    SCOPED_TRACE(row);
    world().unit(0, kSlot, kRaider, 8, row);
    const bool edge = row < 2 || row > 47;
    const int16_t r = order(kSlot);
    EXPECT_EQ(gone(kSlot), edge);
    if (edge) {
      EXPECT_EQ(r, 32);
      EXPECT_TRUE(draws_.empty());
    } else {
      call_(DeleteUnit, VM_FN(DeleteUnit), w(0), w(kSlot));
    }
  }
  // A ship with nothing aboard, next to free land beside a city.
  world().city(0, 20, 6, kHumanNation, 3);
  world().unit(0, kSlot, kShip, 20, 4);
  EXPECT_EQ(order(kSlot), 32);
  EXPECT_TRUE(gone(kSlot));

  // A land unit of slot 1: on turns 3, 7, ... it stays only with a city on its body nearer than 9.
  struct Case {
    const char* what;
    int16_t turn;
    uint16_t city_x, city_y;  // 0: no city at all
    bool removed;
  } cases[] = {
      {"a turn that clears strays, no city anywhere", 3, 0, 0, true},
      {"another turn, no city anywhere", 4, 0, 0, false},
      {"city 8 away on its body", 7, 28, 20, false},
      {"city 9 away on its body", 7, 29, 20, true},
      {"city 5 away on another body", 3, 24, 17, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    city_record(0).set_status(0xFF);
    city_record(1).set_status(0xFF);
    if (c.city_x != 0) world().city(1, c.city_x, c.city_y, kOther, 3);
    nation_state(kOther, 1, 0);  // not worth a raid: no aim
    gg_set_word(gg::g_gameTurn, static_cast<uint16_t>(c.turn));
    if (gone(kSlot)) world().unit(0, kSlot, kRaider, kX, kY);
    const int16_t r = order(kSlot);
    EXPECT_EQ(gone(kSlot), c.removed);
    if (c.removed) EXPECT_EQ(r, 32);
    else EXPECT_EQ(draws_.size(), 8u) << "the move choice draws for every land square";
  }
}

// ---- Ships: the landing, its warning, the attack from the sea and the raid target ----

// A ship at (20, 4) with a raider aboard; land from row 5 down, the human's city at (20, 7).
class BarbShipTest : public BarbUnitTest {
 protected:
  void SetUp() override {
    BarbUnitTest::SetUp();
    land(5, 1, 10, 3, '1');  // a second body to the north-west, rows 1-3
  }
  UnitRecord ship_with_cargo(uint16_t x = 20, uint16_t y = 4) {
    const UnitRecord s = world().unit(0, 0, kShip, x, y);
    world().unit(0, 1, kRaider, x, y);
    return s;
  }
};

TEST_F(BarbShipTest, ACarryingShipLandsBesideFreeLandWithinEightOfACityAndTheHumanIsWarnedOnlyWhenItSees) {
  build();
  struct Case {
    const char* what;
    uint16_t city_x, city_y, owner;
    bool human_sees;
    bool lands, warned;
  } cases[] = {
      {"the human's city on the body, the square seen", 20, 7, kHumanNation, true, true, true},
      {"the square unseen", 20, 7, kHumanNation, false, true, false},
      {"another nation's city", 20, 7, kOther, true, true, false},
      {"the human's city on another body", 14, 3, kHumanNation, true, true, false},
      {"the human's city 8 away", 28, 5, kHumanNation, true, true, true},
      {"9 away: no landing", 29, 5, kHumanNation, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint16_t s = 0; s < 2; ++s)
      if (!gone(s)) call_(DeleteUnit, VM_FN(DeleteUnit), w(0), w(s));
    city_record(0).set_status(0xFF);
    world().city(0, c.city_x, c.city_y, c.owner, 3);
    for (uint32_t i = 0; i < gg::g_tileVisibility.count; ++i) gg_write8(gg::g_tileVisibility, i, 0);
    // The first free land square in direction order is d = 4, (21, 5); d = 5 and 6 follow.
    const uint8_t seen = static_cast<uint8_t>((c.human_sees ? 1u << kHumanNation : 0u) | 0x40);
    gg_write8(gg::g_tileVisibility, 21u * kMapHeight + 5, seen);
    const UnitRecord s = ship_with_cargo();
    s.set_seen_by(0x01);
    gg_set_word(gg::g_messagePicture, 0);
    EXPECT_EQ(order(0), c.lands ? 117 : 0);
    EXPECT_EQ(s.moves_left(), c.lands ? 0 : 9);
    EXPECT_TRUE(draws_.empty());
    if (!c.lands) {
      EXPECT_TRUE(text_dialogs_.empty());
      EXPECT_EQ(s.goto_x(), c.city_x) << "it sails for the city instead";
    } else if (c.warned) {
      ASSERT_EQ(text_dialogs_.size(), 1u);
      EXPECT_EQ(text_dialogs_[0].copy, std::string(GameRules::kBarbarianLanding) + GameRules::city_name(0) +
                                           GameRules::kBarbarianLandingEnd);
      EXPECT_EQ(text_dialogs_[0].x, 100);
      EXPECT_EQ(text_dialogs_[0].y, 32);
      EXPECT_EQ(get_picture(), 3);
      EXPECT_EQ(entered(kBarbEnsureInView), (std::vector<std::pair<int16_t, int16_t>>{{kHumanNation, 21}}));
      EXPECT_EQ(s.seen_by(), 0x01 | seen) << "the human's bit and the square's visibility";
    } else {
      EXPECT_TRUE(text_dialogs_.empty());
      EXPECT_EQ(get_picture(), 0);
      EXPECT_TRUE(entered(kBarbEnsureInView).empty());
      EXPECT_EQ(s.seen_by(), 0x01 | seen);
    }
  }
}

TEST_F(BarbShipTest, NoLandingOnACityUnitsOrTheEdgeRowsAndForeignUnitsAreAttackedFromTheSea) {
  // The ship at (11, 2) beside the north-west body, which ends at column 10: its land neighbours
  // are d = 6 (10, 3), d = 7 (10, 2) and d = 8 (10, 1), the last in row 1.
  land(5, 1, 10, 3, '.');
  land(5, 1, 6, 3, '1');
  build();
  world().city(0, 10, 3, kOther, 3);
  const UnitRecord s = ship_with_cargo(11, 2);
  world().unit(0, 2, kRaider, 10, 2);
  EXPECT_EQ(order(0), 0) << "a city, barbarians and row 1: no landing";
  EXPECT_EQ(s.goto_x(), 10);
  EXPECT_EQ(s.goto_y(), 3);
  EXPECT_EQ(s.moves_left(), 9);
  call_(DeleteUnit, VM_FN(DeleteUnit), w(0), w(2));
  world().unit(kOther, 0, kDefender, 10, 2);
  EXPECT_EQ(order(0), 7) << "a foreign unit is attacked";
  EXPECT_EQ(s.moves_left(), 9);
  call_(DeleteUnit, VM_FN(DeleteUnit), w(kOther), w(0));
  EXPECT_EQ(order(0), 117);
}

// The stand-in plunder is the owner's treasury x the city's size / (the owner's total size + 1).
TEST_F(BarbShipTest, AShipWithoutAGotoSquareSailsForTheFirstCityOfTheHighestPlunderByDistance) {
  build();
  struct City {
    uint16_t x, y, owner;
    uint8_t size;
  };
  struct Case {
    const char* what;
    std::vector<City> cities;
    std::array<int16_t, 8> gold;
    int16_t target;  // -1: removed
  } cases[] = {
      // (gold + 50) / (distance + 1) with the ship at (40, 40): 0 gold -> 50 / 21 = 2 vs 50 / 11 = 4.
      {"the nearer of two poor cities", {{40, 20, 2, 1}, {40, 30, 3, 1}}, {0, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"a richer far city", {{40, 20, 2, 1}, {40, 30, 3, 1}}, {0, 0, 2000, 0, 0, 0, 0, 0}, 0},
      {"equal values keep the first", {{36, 30, 2, 1}, {44, 30, 3, 1}}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"plunder that cancels the 50 leaves nothing", {{40, 20, 2, 1}}, {0, 0, -100, 0, 0, 0, 0, 0}, -1},
      {"no city at all", {}, {0, 0, 0, 0, 0, 0, 0, 0}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t k = 0; k < 4; ++k) city_record(k).set_status(0xFF);
    for (uint16_t k = 0; k < c.cities.size(); ++k)
      world().city(k, c.cities[k].x, c.cities[k].y, c.cities[k].owner, c.cities[k].size);
    for (uint16_t n = 0; n < 8; ++n) {
      gg_write16(gg::g_treasury, n, static_cast<uint16_t>(c.gold[n]));
      gg_write16(gg::g_qorTotalCitySize, n, 0);
    }
    for (uint16_t s = 0; s < 2; ++s)
      if (!gone(s)) call_(DeleteUnit, VM_FN(DeleteUnit), w(0), w(s));
    const UnitRecord s = ship_with_cargo(40, 40);
    const int16_t r = order(0);
    if (c.target < 0) {
      EXPECT_EQ(r, 32);
      EXPECT_TRUE(gone(0));
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(s.goto_x(), c.cities[c.target].x);
      EXPECT_EQ(s.goto_y(), c.cities[c.target].y);
    }
  }
  // A goto square already chosen is kept.
  world().city(0, 40, 20, 2, 1);
  const UnitRecord s = unit_record(0, 0).type() == 255 ? ship_with_cargo(40, 40) : unit_record(0, 0);
  s.set_goto_x(60);
  s.set_goto_y(45);
  EXPECT_EQ(order(0), 0);
  EXPECT_EQ(s.goto_x(), 60);
}

// ---- Land units: in a city, the aim, the move choice ----

// What the scores of the move choice make of the eight neighbours of (20, 20) for a land unit on
// land, each square one of: '.' ocean, '-' empty land, 'i' irrigated, 'm' mined, 'o' land whose
// units-layer nation is 3, 'b' barbarians, 'f' a unit of nation 3, 'F' one on irrigated land, 'D'
// a Diplomat of nation 3, 'c' an empty city of nation 3.
struct BarbMoveModel {
  std::string kinds;  // directions 1-8
  int16_t last_dir = 255, sx = -2, sy = -2;
  int16_t axis = 2;         // the weight of a step along the aim's axis
  int16_t last_weight = 6;  // and of the last direction
  int16_t result = 0;
  std::vector<int16_t> draws = {};

  static bool foreign(char k) { return k == 'f' || k == 'F' || k == 'D'; }
  // A square is in the foreign zone when a foreign unit stands next to it, on land as it is.
  bool zoc(int32_t x, int32_t y) const {
    for (uint32_t d = 1; d <= 8; ++d) {
      const int32_t fx = kX + GameRules::kDirDX[d], fy = kY + GameRules::kDirDY[d];
      if (foreign(kinds[d - 1]) && std::max(std::abs(fx - x), std::abs(fy - y)) == 1) return true;
    }
    return false;
  }
  void run(uint32_t rand_seed) {
    UnitsRandModel rand{rand_seed};
    const bool in_zoc = zoc(kX, kY);
    int16_t best = -999;
    for (uint32_t d = 1; d <= 8; ++d) {
      const char k = kinds[d - 1];
      if (k == '.') continue;
      if (k == 'c') {
        result = static_cast<int16_t>(d);
        return;
      }
      const int16_t owner = (k == 'o' || foreign(k)) ? 4 : 0;
      const int16_t q = rand.below(6);
      draws.push_back(6);
      const bool farmed = k == 'i' || k == 'm' || k == 'F';
      int16_t score = static_cast<int16_t>(owner + q + (farmed ? 6 : 0));
      if (k == 'b') continue;
      if (k == 'f' || k == 'F') score = static_cast<int16_t>(q + (owner | (farmed ? 105 : 99)));
      if (!foreign(k) && in_zoc && zoc(kX + GameRules::kDirDX[d], kY + GameRules::kDirDY[d])) continue;
      if (static_cast<int16_t>(d) == last_dir) score += last_weight;
      if (sx == GameRules::kDirDX[d]) score += axis;
      if (sy == GameRules::kDirDY[d]) score += axis;
      if (score > best) {
        best = score;
        result = static_cast<int16_t>(d);
      }
    }
  }
};

class BarbMoveTest : public BarbUnitTest {
 protected:
  // The patch around (20, 20) as the kinds say, the barbarian raider of slot 1 in its middle.
  UnitRecord patch(const std::string& kinds) {
    for (uint32_t d = 1; d <= 8; ++d)
      if (kinds[d - 1] == '.') put(nx(d), ny(d), '.');
    build();
    uint16_t foreign_slot = 0, barbarian_slot = 5, city_slot = 0;
    for (uint32_t d = 1; d <= 8; ++d) {
      const uint16_t x = nx(d), y = ny(d);
      switch (kinds[d - 1]) {
        case 'i': world().improve(x, y, 0x02); break;
        case 'm': world().improve(x, y, 0x04); break;
        case 'o': world().set_layer(kLayerUnits, x, y, kOther); break;
        case 'b': world().unit(0, barbarian_slot++, kRaider, x, y); break;
        case 'F': world().improve(x, y, 0x02); [[fallthrough]];
        case 'f': world().unit(kOther, foreign_slot++, kDefender, x, y); break;
        case 'D': world().unit(kOther, foreign_slot++, 26, x, y); break;
        case 'c': world().city(city_slot++, x, y, kOther, 2); break;
        default: break;
      }
    }
    return world().unit(0, kSlot, kRaider, kX, kY);
  }
};

TEST_F(BarbMoveTest, TheMoveChoiceScoresEachLandSquareOnItsOwnDraw) {
  struct Case {
    const char* what;
    std::string kinds;
    uint32_t seed;
    int16_t last_dir = 255;
  } cases[] = {
      {"empty land: the best draw", "--------", 1},
      {"the last direction weighs 6", "--------", 1, 6},
      {"empty land, another seed", "--------", 77},
      {"irrigation, mines and owned squares weigh", "i-o-m-o-", 5},
      {"ocean is passed without a draw", "..--..--", 9},
      {"barbarians are passed after their draw", "b-b-b-b-", 3},
      {"a foreign unit is the prize; the zone it casts is closed", "--f-----", 11},
      {"a foreign unit on irrigated land beats one on plain", "F---f---", 2},
      {"a Diplomat is no prize", "--D---ii", 4},
      {"a foreign city is taken at once", "--c-f---", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const UnitRecord u = patch(c.kinds);
    u.set_last_dir(static_cast<uint8_t>(c.last_dir));
    auto model = [&](uint32_t seed, int16_t weight) {
      BarbMoveModel m{c.kinds, c.last_dir};
      m.last_weight = weight;
      m.run(seed);
      return m;
    };
    uint32_t seed = c.seed;  // with a last direction, one on which its weight decides
    if (c.last_dir != 255) {
      while (seed < 5000 && model(seed, 6).result == model(seed, 5).result) ++seed;
      EXPECT_LT(seed, 5000u);
    }
    const BarbMoveModel m = model(seed, 6);
    if (c.kinds[2] == 'D') {
      EXPECT_NE(m.result, 3) << "the case shows the Diplomat passed over";
    }
    EXPECT_EQ(order(kSlot, seed), m.result);
    EXPECT_EQ(draws_, m.draws);
    EXPECT_EQ(u.last_dir(), c.kinds[2] == 'c' ? 255 : m.result) << "kept as the last direction, unless a city is taken";
    EXPECT_EQ(u.goto_x(), 255);
  }
}

TEST_F(BarbMoveTest, TheAimAtAWorthyHumanCityBecomesTheLastDirectionAndWeighsTwoPerAxis) {
  // The human's city at (26, 26), south-east on the same body; barbarians on the step toward it,
  // so that the last direction's weight does not hide the axes'.
  struct Case {
    const char* what;
    int16_t cities, gold;
    bool aimed;
  } cases[] = {
      {"one city, 99 gold: not worth it", 1, 99, false},
      {"one city, 100 gold", 1, 100, true},
      {"two cities, no gold", 2, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const UnitRecord u = patch("---b----");
    world().city(0, 26, 26, kHumanNation, 5);
    nation_state(kHumanNation, c.cities, c.gold);
    // The aim's step is the goto step toward the city.
    u.set_goto_x(26);
    u.set_goto_y(26);
    const auto step = s16(call_(GetGotoStepDirection, VM_FN(GetGotoStepDirection), w(0), w(kSlot)));
    EXPECT_EQ(step, 4);
    u.set_last_dir(7);
    u.set_goto_x(30);
    auto model = [&](uint32_t seed, int16_t axis) {
      BarbMoveModel m{"---b----", c.aimed ? step : int16_t{7}};
      if (c.aimed) m.sx = m.sy = 1;
      m.axis = axis;
      m.run(seed);
      return m;
    };
    // A seed on which the axis's weight decides.
    uint32_t seed = 1;
    while (c.aimed && seed < 5000 && model(seed, 2).result == model(seed, 0).result) ++seed;
    EXPECT_LT(seed, 5000u);
    const BarbMoveModel m = model(seed, 2);
    EXPECT_EQ(order(kSlot, seed), m.result);
    EXPECT_EQ(draws_, m.draws);
    EXPECT_EQ(u.goto_x(), 255) << "the aim's goto square is cleared again";
    EXPECT_EQ(u.goto_y(), 255);
  }
}

TEST_F(BarbMoveTest, ALandUnitAtSeaPassesAForeignCityAndAttacksNothing) {
  put(kX, kY, '.');
  const UnitRecord u = patch("--c-f---");
  (void)u;
  const int16_t r = order(kSlot, 3);
  EXPECT_NE(r, 3);
  EXPECT_NE(r, 5) << "foreign units are passed from the sea";
  EXPECT_EQ(draws_.size(), 7u) << "the city's square is passed without a draw";
}

TEST_F(BarbMoveTest, AUnitInACityHoldsItAloneOrAsADefenderAndASeaUnitKeepsToTheSea) {
  build();
  world().city(0, kX, kY, 0, 3);
  const UnitRecord u = world().unit(0, kSlot, kRaider, kX, kY);
  EXPECT_EQ(order(kSlot), 102) << "alone";
  world().unit(0, 2, kDefender, kX, kY);
  EXPECT_EQ(order(2), 102) << "a defender with company";
  BarbMoveModel m{"--------"};
  m.run(1);
  EXPECT_EQ(order(kSlot), m.result) << "an attacker with company moves on";
  EXPECT_EQ(draws_, m.draws);
  EXPECT_EQ(u.last_dir(), m.result);

  // A warship at (50, 20) in open sea: only ocean squares, a barbarian ship beside costs 20, a
  // foreign ship is passed.
  world().unit(0, 10, kWarship, 50, 20);
  world().unit(0, 11, kShip, 50, 19);  // d = 1
  world().unit(kOther, 5, kWarship, 51, 20);  // d = 3
  UnitsRandModel rand{8};
  std::vector<int16_t> q;
  for (int i = 0; i < 8; ++i) q.push_back(rand.below(6));
  // d = 1: q - 20, d = 2: q, d = 3 skipped after its draw; the rest q; the first best wins.
  int16_t best = static_cast<int16_t>(q[0] - 20), expected = 1;
  for (uint32_t d = 2; d <= 8; ++d) {
    if (d == 3) continue;
    if (q[d - 1] > best) {
      best = q[d - 1];
      expected = static_cast<int16_t>(d);
    }
  }
  EXPECT_EQ(order(10, 8), expected);
  EXPECT_EQ(draws_, std::vector<int16_t>(8, 6));
}

// A warship at (50, 20) with land at directions 4 to 8: on ocean are d = 1 with a barbarian ship,
// its last direction, d = 2 empty and d = 3 with a foreign warship.
TEST_F(BarbMoveTest, BarbariansCostASeaUnitTwentyEvenOnItsLastDirection) {
  for (uint32_t d = 4; d <= 8; ++d)
    put(static_cast<uint16_t>(50 + GameRules::kDirDX[d]), static_cast<uint16_t>(20 + GameRules::kDirDY[d]), '1');
  build();
  const UnitRecord ship = world().unit(0, 10, kWarship, 50, 20);
  world().unit(0, 11, kShip, 50, 19);
  world().unit(kOther, 5, kWarship, 51, 20);
  ship.set_last_dir(1);
  // A seed whose first draw beats the second by more than 4: a cost of 10 would take d = 1.
  uint32_t seed = 1;
  for (;; ++seed) {
    UnitsRandModel m{seed};
    const int16_t q1 = m.below(6), q2 = m.below(6);
    if (q1 - 4 > q2 || seed == 5000) break;
  }
  ASSERT_LT(seed, 5000u);
  EXPECT_EQ(order(10, seed), 2);
  EXPECT_EQ(draws_, std::vector<int16_t>(3, 6)) << "the land squares are passed without a draw";
}

// ---- Leaders ----

// A leader of slot 1 at (20, 20) on turn 7, nation 3's city at (26, 20), 6 away (slot 1 + turn 7
// clears strays, but the city is on its body and near).
TEST_F(BarbMoveTest, ALeaderWaitsWithItsEscortKeepsToItsBandAndHidesOrVanishesFarFromTheCities) {
  struct Case {
    const char* what;
    int16_t turn;
    uint16_t escort;      // a barbarian of that type on its square, 255 none
    uint16_t band_x;      // a barbarian raider at (band_x, 20), 0 none
    uint16_t band_type;
    uint8_t neighbours;   // 1: another leader at d = 1; 2: a foreign unit at d = 7
    int16_t result;       // -1: removed; 99: the move choice
    uint8_t goto_x;
  } cases[] = {
      {"with an escort: waits", 7, kRaider, 0, 0, 3, 32, 255},
      {"with another leader, the nearest: hides", 7, kLeaderType, 23, kRaider, 3, 99, 255},
      {"its band 3 away: joins it", 7, 255, 23, kRaider, 0, 0, 23},
      {"its band 4 away, the city within 7 + 4: hides", 7, 255, 24, kRaider, 3, 99, 255},
      {"the nearest is a leader: hides", 7, 255, 22, kLeaderType, 0, 99, 255},
      {"the city at 6, turn 2 (6 >= 2 + 4): vanishes", 2, 255, 0, 0, 0, -1, 255},
      {"the city at 6, turn 3 (6 < 3 + 4): hides beside a foreign unit", 3, 255, 0, 0, 2, 99, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    put(21, 20, '4');  // hills, cost 2
    put(20, 21, '5');  // mountains, cost 3
    build();
    world().city(0, 26, 20, kOther, 4);
    nation_state(kOther, 1, 0);
    gg_set_word(gg::g_gameTurn, static_cast<uint16_t>(c.turn));
    const UnitRecord u = world().unit(0, kSlot, kLeaderType, kX, kY);
    if (c.escort != 255) world().unit(0, 2, c.escort, kX, kY);
    if (c.band_x != 0) world().unit(0, 3, c.band_type, c.band_x, kY);
    if (c.neighbours & 1) world().unit(0, 4, kLeaderType, 20, 19);     // d = 1: barbarians
    if (c.neighbours & 2) world().unit(kOther, 0, kDefender, 19, 20);  // d = 7: a foreign unit
    const int16_t r = order(kSlot, 13);
    EXPECT_EQ(u.goto_x(), c.goto_x);
    if (c.result == -1) {
      EXPECT_EQ(r, 32);
      EXPECT_TRUE(gone(kSlot));
      continue;
    }
    if (c.result != 99) {
      EXPECT_EQ(r, c.result);
      EXPECT_TRUE(draws_.empty());
      continue;
    }
    // 99 with barbarians, -99 with others, 0 empty; 4 x the square's distance to (26, 20); its
    // cost; a draw of 4.
    auto model = [&](uint32_t seed, int16_t factor, int16_t foreign = -99) {
      UnitsRandModel rand{seed};
      int16_t best = -999, expected = 0;
      for (uint32_t d = 1; d <= 8; ++d) {
        const int16_t x = static_cast<int16_t>(nx(d)), y = static_cast<int16_t>(ny(d));
        const int16_t dx = static_cast<int16_t>(std::abs(26 - x)), dy = static_cast<int16_t>(std::abs(20 - y));
        const int16_t far = static_cast<int16_t>(std::max(dx, dy) + std::min(dx, dy) / 2);
        int16_t score = static_cast<int16_t>((c.neighbours & 1) && d == 1 ? 99 : (c.neighbours & 2) && d == 7 ? foreign : 0);
        score = static_cast<int16_t>(score + factor * far + (d == 3 ? 2 : d == 5 ? 3 : 1) + rand.below(4));
        if (score > best) {
          best = score;
          expected = static_cast<int16_t>(d);
        }
      }
      return expected;
    };
    // Without the barbarians beside it, a seed on which the distance's weight decides.
    uint32_t seed = 13;
    if ((c.neighbours & 1) == 0) {
      auto telling = [&](uint32_t k) {
        return model(k, 4) != model(k, 3) && ((c.neighbours & 2) == 0 || model(k, 4) != model(k, 4, 0));
      };
      for (seed = 1; seed < 5000 && !telling(seed);) ++seed;
      EXPECT_LT(seed, 5000u);
    }
    EXPECT_EQ(r, model(13, 4));
    const int16_t expected = model(seed, 4);
    EXPECT_EQ(order(kSlot, seed), expected);
    EXPECT_EQ(draws_, std::vector<int16_t>(8, 4));
    EXPECT_EQ(u.last_dir(), expected);
  }
}

TEST_F(BarbMoveTest, ALeaderAtSeaWithinTwoOfACityVanishes) {
  put(20, 20, '.');
  build();
  for (const uint16_t city_x : {22, 23}) {
    SCOPED_TRACE(city_x);
    city_record(0).set_status(0xFF);
    world().city(0, city_x, 20, kOther, 4);
    nation_state(kOther, 1, 0);
    gg_set_word(gg::g_gameTurn, 2);
    if (gone(kSlot)) world().unit(0, kSlot, kLeaderType, kX, kY);
    const int16_t r = order(kSlot);
    EXPECT_EQ(gone(kSlot), city_x == 22);
    if (city_x == 22) EXPECT_EQ(r, 32);
    else EXPECT_EQ(draws_.size(), 8u) << "on to the move choice";
  }
}

}  // namespace
