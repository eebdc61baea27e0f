// The settlers' work in the active-unit loop: each order's turns and what it makes of the square,
// the refusals and their notes, and the two square judgements shared with the advice, the orders
// menu and the computer players.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/map/map_squares.h"
#include "game/units/units_settler_work.h"
#include "support/game_rules.h"
#include "units_loop_fixture.h"

namespace {

using Units = std::vector<int16_t>;

constexpr uint16_t kWorkX = 15, kWorkY = 15;
constexpr uint8_t kWorkStatusBits = 0xC2;
constexpr uint32_t kEnsureSquareInMapView = 0x11C0231D;

class SettlerWorkTest : public ActiveLoopTest {
 protected:
  void SetUp() override {
    ActiveLoopTest::SetUp();
    gg_set_word(gg::g_gameRuleFlags, 15);
    call_.also_watch(kEnsureSquareInMapView, "EnsureSquareInMapView", kVmHookOnEntry);
  }
  // A new world for the next case of a table.
  void fresh() {
    world_.emplace();
    loop_world(world());
    gg_set_word(gg::g_gameTurn, 5);
    gg_set_word(gg::g_gameRuleFlags, 15);
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
  }
  // Terrain type t (a character of the sketch) at a square.
  void square(uint16_t x, uint16_t y, char t) {
    const size_t i = std::string_view(kTerrainSketch).find(t);
    ASSERT_NE(i, std::string_view::npos);
    world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[i]);
  }
  uint16_t terrain(uint16_t x = kWorkX, uint16_t y = kWorkY) {
    return static_cast<uint16_t>(call_(GetTerrainType, VM_FN(GetTerrainType), w(x), w(y)));
  }
  uint8_t improvements(uint16_t x = kWorkX, uint16_t y = kWorkY) {
    return static_cast<uint8_t>(call_(GetTileImprovements, VM_FN(GetTileImprovements), w(x), w(y)));
  }
  static void know(uint16_t nation, uint16_t advance) {
    const uint32_t word = 5u * nation + advance / 16;
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (advance % 16));
  }
  static void rule(uint16_t terrain, uint32_t field, int16_t value) {
    vm_write16(gg_byte_addr(gg::g_terrainImprovementRules, terrain * 12u + field), static_cast<uint16_t>(value));
  }
  UnitRecord settlers(uint8_t status = 0) { return unit(kHuman, 0, 0, kWorkX, kWorkY, status); }

  // The human gives the order by key and the work goes on by itself turn after turn: the turns it
  // took, the order's own included, while the square stays as it was until the last; 99 when the
  // work never ends.
  int turns(uint16_t key, const UnitRecord& u) {
    const uint16_t before_terrain = terrain();
    const uint8_t before = improvements();
    player_.inputs = {key_input(key)};
    for (int turn = 1; turn <= 40; ++turn) {
      player_.waited_units.clear();
      move(kHuman);
      if ((u.status() & kWorkStatusBits) == 0) {
        EXPECT_EQ(u.counter(), 0) << "the count starts afresh for the next work";
        return turn;
      }
      EXPECT_EQ(u.moves_left(), 0) << "a turn of work spends the movement";
      EXPECT_GE(u.counter(), turn) << "one more turn of work at least";
      EXPECT_EQ(player_.waited_units, turn == 1 ? Units{0} : Units{kNoSlot})
          << "after the order the work needs no input; only the end of turn waits";
      EXPECT_EQ(terrain(), before_terrain);
      EXPECT_EQ(improvements(), before);
    }
    return 99;
  }
  static constexpr int16_t kNoSlot = 128;
  // The squares EnsureSquareInMapView was asked to show since the last forget_entries().
  std::vector<std::pair<int16_t, int16_t>> shown() const {
    std::vector<std::pair<int16_t, int16_t>> out;
    for (const Entry& e : entries_)
      if (e.callee == kEnsureSquareInMapView) out.emplace_back(e.words[1], e.words[2]);
    return out;
  }
};

TEST_F(SettlerWorkTest, IrrigationNeedsWaterAtASideOfTheSquareWhereTheRuleSaysSo) {
  struct Case {
    const char* what;
    int dx, dy;  // the river's place beside the settlers' terrain 0, whose rule is -2
    int turns;   // 0: refused
  };
  const Case cases[] = {{"river north", 0, -1, 5}, {"river east", 1, 0, 5}, {"river north-east only", 1, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    square(kWorkX, kWorkY, '0');
    square(static_cast<uint16_t>(kWorkX + c.dx), static_cast<uint16_t>(kWorkY + c.dy), '+');
    const UnitRecord u = settlers();
    forget_entries();
    if (c.turns == 0) {
      player_.inputs = {key_input('i')};
      player_.waited_units.clear();
      move(kHuman);
      EXPECT_EQ(notes(), std::vector<std::string>{GameRules::kNoIrrigationWater});
      EXPECT_EQ(shown(), (std::vector<std::pair<int16_t, int16_t>>{{kWorkX, kWorkY}}));
      EXPECT_EQ(player_.waited_units, (Units{0, 0})) << "refused, the settlers keep their movement";
      EXPECT_EQ(improvements(), 0);
      continue;
    }
    EXPECT_EQ(turns('i', u), c.turns);
    EXPECT_TRUE(notes().empty());
    EXPECT_EQ(improvements(), 0x02);
    EXPECT_EQ(terrain(), 0) << "irrigated in place";
  }
}

TEST_F(SettlerWorkTest, HasAdjacentIrrigationWaterCountsTheSidesOnlyAndNoCity) {
  struct Case {
    const char* what;
    int dx, dy;
    char t;          // the neighbour's terrain
    uint8_t bits;    // and improvements
    int16_t answer;
  };
  const Case cases[] = {
      {"the square itself is river", 0, 0, '+', 0, 1},
      {"ocean south", 0, 1, '.', 0, 1},
      {"river west", -1, 0, '+', 0, 1},
      {"irrigated land north", 0, -1, '1', 0x02, 1},
      {"a city on a river east", 1, 0, '+', 0x01, 0},
      {"an irrigated city west", -1, 0, '1', 0x03, 0},
      {"ocean south-west only", -1, 1, '.', 0, 0},
      {"an irrigated diagonal", 1, 1, '1', 0x02, 0},
      {"dry land all round", 0, 1, '3', 0x04 | 0x08, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const auto x = static_cast<uint16_t>(kWorkX + c.dx), y = static_cast<uint16_t>(kWorkY + c.dy);
    square(x, y, c.t);
    world().improve(x, y, c.bits);
    EXPECT_EQ(s16(call_(HasAdjacentIrrigationWater, VM_FN(HasAdjacentIrrigationWater), w(kWorkX), w(kWorkY))),
              c.answer);
  }
}

TEST_F(SettlerWorkTest, WorkInPlaceTakesTheRulesTurnsAndReplacesTheOtherImprovement) {
  struct Case {
    const char* what;
    char t;
    uint16_t key;
    uint8_t before, after;
    int turns;
  };
  // Terrain 2 is irrigated in place in 5 turns, terrain 1 mined in place in 10.
  const Case cases[] = {
      {"irrigation removes the mine", '2', 'i', 0x04 | 0x08, 0x02 | 0x08, 5},
      {"mining removes the irrigation", '1', 'm', 0x02 | 0x10, 0x04 | 0x10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    square(kWorkX, kWorkY, c.t);
    world().improve(kWorkX, kWorkY, c.before);
    const UnitRecord u = settlers();
    EXPECT_EQ(turns(c.key, u), c.turns);
    EXPECT_EQ(improvements(), c.after);
  }
}

TEST_F(SettlerWorkTest, WorkThatChangesTheTerrainLeavesNoHutIrrigationOrMine) {
  struct Case {
    const char* what;
    char t;
    uint16_t key;
    int16_t mine_turns;  // the rule's turns written over the synthetic one, or -1
    uint16_t becomes;
    int turns;
  };
  // Terrain 3 turns into 1 when irrigated (15 turns); terrain 0 into 4 when mined (10 turns). A
  // terrain-changing mine goes on until its count, grown by two a turn after the rule's turns, passes 5.
  const Case cases[] = {
      {"irrigation of terrain 3", '3', 'i', -1, 1, 15},
      {"mining of terrain 0", '0', 'm', -1, 4, 10},
      {"mining of terrain 0 in a rule of 2 turns", '0', 'm', 2, 4, 4},
      {"mining of terrain 0 in a rule of 0 turns", '0', 'm', 0, 4, 3},
      {"mining of terrain 0 in a rule of 5 turns", '0', 'm', 5, 4, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.mine_turns >= 0) rule(0, rule_field::kRuleMineTurns, c.mine_turns);
    square(kWorkX, kWorkY, c.t);
    world().improve(kWorkX, kWorkY, c.key == 'i' ? 0x04 | 0x08 : 0x08);
    const UnitRecord u = settlers();
    const uint32_t at = kWorkX * kGgMapHeight + kWorkY;
    const uint8_t seen = gg_read8(gg::g_tileVisibility, at) & 0xFE;
    gg_write8(gg::g_tileVisibility, at, seen);
    EXPECT_EQ(turns(c.key, u), c.turns);
    EXPECT_EQ(terrain(), c.becomes);
    EXPECT_EQ(improvements(), 0x08) << "irrigation and mine gone, the road kept";
    EXPECT_EQ(gg_read8(gg::g_tileVisibility, at), seen | 0x01) << "the hut-gone bit";
  }
}

TEST_F(SettlerWorkTest, RoadsAndRailroadsTakeTwoAndFourTimesTheMovementCost) {
  struct Case {
    char t;  // terrain 1 costs 1, terrain 3 costs 2
    uint8_t before, after;
    int turns;
  };
  const Case cases[] = {{'1', 0x00, 0x08, 2}, {'1', 0x08, 0x18, 4}, {'3', 0x00, 0x08, 4}, {'3', 0x08 | 0x02, 0x18 | 0x02, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.t) + (c.before != 0 ? " railroad" : " road"));
    fresh();
    know(kHuman, 49);
    square(kWorkX, kWorkY, c.t);
    world().improve(kWorkX, kWorkY, c.before);
    const UnitRecord u = settlers();
    EXPECT_EQ(turns('r', u), c.turns);
    EXPECT_EQ(improvements(), c.after);
  }
}

TEST_F(SettlerWorkTest, TheComputersSettlersWorkByTheOrderTheyAreGivenEachTurn) {
  // Two squares from its own city, on terrain 1 without a road and with no irrigation allowed, the
  // computer's own rules give the settler the road order.
  gg_set_word(gg::g_gameRuleFlags, 13);
  world().city(0, 42, 40, kComputer);
  const UnitRecord u = unit(kComputer, 0, 0, 40, 40);
  move(kComputer);
  EXPECT_EQ(u.status(), 0x02);
  EXPECT_EQ(u.counter(), 1);
  EXPECT_EQ(u.moves_left(), 0);
  EXPECT_EQ(improvements(40, 40), 0);
  move(kComputer);
  EXPECT_EQ(improvements(40, 40), 0x08) << "terrain 1: two turns";
  EXPECT_EQ(u.status(), 0x00);
  EXPECT_EQ(u.counter(), 0);
}

TEST_F(SettlerWorkTest, ARoadOrderThatCannotGoOnEndsTheWorkOnly) {
  struct Case {
    const char* what;
    uint8_t bits;
    bool rail_advance;
  };
  const Case cases[] = {{"a road without the railroad advance", 0x08, false},
                        {"a city's road", 0x01 | 0x08, true},
                        {"a railroad already", 0x08 | 0x10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.rail_advance) know(kHuman, 49);
    if ((c.bits & 0x01) != 0) world().city(0, kWorkX, kWorkY, kHuman);  // with its road
    else world().improve(kWorkX, kWorkY, c.bits);
    const UnitRecord u = settlers(0x02 | 0x20);  // the work under way, and another bit
    u.set_counter(3);
    forget_entries();
    player_.waited_units.clear();
    move(kHuman);
    EXPECT_EQ(u.status(), 0x20) << "the road bit cleared, nothing else";
    EXPECT_EQ(u.counter(), 0);
    EXPECT_EQ(improvements(), c.bits);
    EXPECT_EQ(shown(), (std::vector<std::pair<int16_t, int16_t>>{{kWorkX, kWorkY}}));
    EXPECT_EQ(player_.waited_units, Units{0}) << "the settlers are offered again with their movement";
    EXPECT_TRUE(notes().empty());
  }
}

TEST_F(SettlerWorkTest, ARoadOnARiverWaitsForItsAdvanceAndIsNeverGivenAgainWithoutIt) {
  square(kWorkX, kWorkY, '+');
  // Without the advance a running road work is ended like a finished one.
  UnitRecord u = settlers(0x02);
  u.set_counter(1);
  size_t calls = 0;
  ASSERT_EQ(probe_add_listener(ProbeListener{nullptr,
                                             [](void* context, const CallEvent& e) {
                                               auto& n = *static_cast<size_t*>(context);
                                               if (e.phase == kVmHookEventEntry && e.callee == 0x11703181 &&
                                                   ++n > 50) {
                                                 ADD_FAILURE() << "the road order is given for ever";
                                                 gg_set_word(gg::g_quitRequested, 1);
                                               }
                                             },
                                             &calls}),
            0);
  call_.also_watch(0x11703181, "PlayerKnowsAdvance", kVmHookOnEntry);
  player_.waited_units.clear();
  move(kHuman);
  EXPECT_EQ(u.status(), 0x00);
  EXPECT_EQ(u.counter(), 0);
  EXPECT_EQ(improvements(), 0);
  EXPECT_EQ(player_.waited_units, Units{0}) << "offered with its movement";

  // The key does nothing either: no work, no note, the settlers stay active.
  forget_entries();
  player_.waited_units.clear();
  player_.inputs = {key_input('r')};
  move(kHuman);
  EXPECT_EQ(u.status(), 0x00);
  EXPECT_EQ(player_.waited_units, (Units{0, 0}));
  EXPECT_TRUE(notes().empty());

  // With the advance the river takes a road like any square of movement cost 1.
  know(kHuman, 19);
  EXPECT_EQ(turns('r', u), 2);
  EXPECT_EQ(improvements(), 0x08);
  gg_set_word(gg::g_quitRequested, 0);
}

TEST_F(SettlerWorkTest, AFortressTakesTheMovementCostAndFourTurnsWithItsAdvance) {
  struct Case {
    const char* what;
    char t;
    uint8_t bits;
    bool advance;
    int turns;  // 0: the order only ends the work
  };
  const Case cases[] = {{"cost 1", '1', 0x00, true, 5},         {"cost 2", '3', 0x08, true, 6},
                        {"without the advance", '3', 0x00, false, 0}, {"on a city", '1', 0x09, true, 0},
                        {"on a fortress", '1', 0x20, true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    if (c.advance) know(kHuman, 45);
    square(kWorkX, kWorkY, c.t);
    if ((c.bits & 0x01) != 0) world().city(0, kWorkX, kWorkY, kHuman);
    else world().improve(kWorkX, kWorkY, c.bits);
    forget_entries();
    if (c.turns == 0) {
      const UnitRecord u = settlers(0xC0 | 0x20);
      u.set_counter(2);
      player_.waited_units.clear();
      move(kHuman);
      EXPECT_EQ(u.status(), 0x20);
      EXPECT_EQ(u.counter(), 0);
      EXPECT_EQ(improvements(), c.bits);
      EXPECT_EQ(shown(), (std::vector<std::pair<int16_t, int16_t>>{{kWorkX, kWorkY}}));
      EXPECT_EQ(player_.waited_units, Units{0});
      continue;
    }
    const UnitRecord u = settlers();
    EXPECT_EQ(turns('f', u), c.turns);
    EXPECT_EQ(improvements(), c.bits | 0x20);
  }
}

TEST_F(SettlerWorkTest, CleaningPollutionTakesFourTurnsAndCountsTheSquareOff) {
  world().improve(kWorkX, kWorkY, 0x40 | 0x08);
  world().known(kWorkX, kWorkY, 0x40 | 0x08);
  gg_set_word(gg::g_pollutedTileCount, 3);
  const UnitRecord u = settlers();
  EXPECT_EQ(turns('p', u), 4);
  EXPECT_EQ(improvements(), 0x08);
  EXPECT_EQ(world().layer(kLayerKnownHigh, kWorkX, kWorkY), 0) << "the human's copy follows";
  EXPECT_EQ(world().layer(kLayerKnownLow, kWorkX, kWorkY), 0x08);
  EXPECT_EQ(gg_word(gg::g_pollutedTileCount), 2);

  // No pollution left: the cleaning bits go, the square is shown.
  u.set_status(0x82 | 0x20);
  forget_entries();
  move(kHuman);
  EXPECT_EQ(u.status(), 0x20);
  EXPECT_EQ(shown(), (std::vector<std::pair<int16_t, int16_t>>{{kWorkX, kWorkY}}));
  EXPECT_EQ(gg_word(gg::g_pollutedTileCount), 2);
}

TEST_F(SettlerWorkTest, RefusedOrdersShowTheirNotesAndLeaveTheUnitActive) {
  struct Case {
    const char* what;
    uint16_t type;
    char t;
    uint8_t bits;
    uint16_t rule_flags;
    uint16_t key;
    const char* note;  // nullptr: none
    uint8_t counter;   // from 3: a settler's work that cannot be done starts the count afresh
  };
  const Case cases[] = {
      {"irrigation by a non-settler", 1, '2', 0, 15, 'i', GameRules::kOnlySettlersIrrigate, 3},
      {"irrigation where the rule forbids it", 0, '4', 0, 15, 'i', GameRules::kNoIrrigationHere, 3},
      {"irrigation without the game's rule", 0, '2', 0, 13, 'i', nullptr, 0},
      {"irrigation of an irrigated square", 0, '2', 0x02, 15, 'i', nullptr, 0},
      {"mining by a non-settler", 1, '1', 0, 15, 'm', GameRules::kOnlySettlersMine, 3},
      {"mining where the rule forbids it", 0, '2', 0, 15, 'm', GameRules::kNoMineHere, 3},
      {"mining of a mine", 0, '1', 0x04, 15, 'm', nullptr, 0},
      {"a road by a non-settler", 1, '1', 0, 15, 'r', GameRules::kOnlySettlersRoad, 3},
      {"cleaning by a non-settler", 1, '1', 0x40, 15, 'p', GameRules::kOnlySettlersClean, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    gg_set_word(gg::g_gameRuleFlags, c.rule_flags);
    square(kWorkX, kWorkY, c.t);
    world().improve(kWorkX, kWorkY, c.bits);
    const UnitRecord u = unit(kHuman, 0, c.type, kWorkX, kWorkY);
    u.set_counter(3);
    forget_entries();
    player_.inputs = {key_input(c.key)};
    player_.waited_units.clear();
    move(kHuman);
    EXPECT_EQ(notes(), c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{});
    EXPECT_EQ(player_.waited_units, (Units{0, 0})) << "the unit keeps its movement";
    EXPECT_EQ(u.status() & kWorkStatusBits, 0);
    EXPECT_EQ(u.counter(), c.counter);
    EXPECT_EQ(improvements(), c.bits);
  }
}

TEST_F(SettlerWorkTest, ChooseSettlerWorkForSquareMinesInPlaceIrrigatesByWaterAndLeavesImprovedSquares) {
  struct Case {
    const char* what;
    char t;
    uint8_t bits;
    bool water;  // a river north
    int16_t work;
  };
  const Case cases[] = {
      {"terrain 1 is mined in place", '1', 0, false, 2},
      {"even with water at hand", '1', 0, true, 2},
      {"terrain 0 with water is irrigated", '0', 0, true, 1},
      {"terrain 0 without water", '0', 0, false, 0},
      {"terrain 2 is irrigated in place without water, never chosen", '2', 0, true, 0},
      {"terrain 6 changes both ways", '6', 0, true, 0},
      {"a road is no improvement here", '1', 0x08, false, 2},
      {"irrigated", '1', 0x02, false, 0},
      {"mined", '0', 0x04, true, 0},
      {"a city", '4', 0x01, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    square(kWorkX, kWorkY, c.t);
    square(kWorkX, kWorkY - 1, c.water ? '+' : '5');
    world().improve(kWorkX, kWorkY, c.bits);
    EXPECT_EQ(static_cast<uint8_t>(call_(ChooseSettlerWorkForSquare, VM_FN(ChooseSettlerWorkForSquare), w(kWorkX),
                                         w(kWorkY))),
              c.work);
  }
}

}  // namespace
