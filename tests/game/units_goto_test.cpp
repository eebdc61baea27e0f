// Goto path finding of segment 1128: the goto step (the human's arrival, the window search, the
// greedy fallback and its turn-back stop), the window search and probe held against the host
// model, and the zone planner over link bytes the tests write themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/map/map_squares.h"
#include "game/units/units_goto.h"
#include "game/units/units_standins.h"
#include "game/world/world_generate.h"
#include "game_function_test.h"
#include "support/game_rules.h"
#include "support/units_path_model.h"

namespace {

constexpr uint16_t kGotoHuman = 1, kGotoComputer = 2, kGotoOther = 3;
constexpr uint16_t kGotoLand = 1, kGotoRider = 6, kGotoFighter = 14, kGotoShip = 16;

class GotoTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    units_standin_notes = UnitsStandinNotes{};
    land();
    world().alive(0xFF);
    world().human(kGotoHuman);
  }
  void land() { world().map(std::vector<std::string>(kGgMapHeight, std::string(kGgMapWidth, '1'))); }
  void square(uint16_t x, uint16_t y, char terrain) {
    const size_t t = std::string_view(kTerrainSketch).find(terrain);
    world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[t]);
  }
  UnitRecord unit(uint16_t nation, uint16_t slot, uint16_t type, uint16_t x, uint16_t y, int gx, int gy) {
    const UnitRecord u = world().unit(nation, slot, type, x, y);
    u.set_goto_x(static_cast<uint8_t>(gx));
    u.set_goto_y(static_cast<uint8_t>(gy));
    return u;
  }
  int16_t step(uint16_t nation, uint16_t slot) {
    return s16(call_(GetGotoStepDirection, VM_FN(GetGotoStepDirection), w(nation), w(slot)));
  }
  int16_t search(uint16_t nation, uint16_t slot, int tx, int ty, int limit = 999) {
    gg_write16(gg::g_pathTargetX, 0, static_cast<uint16_t>(tx));
    gg_write16(gg::g_pathTargetY, 0, static_cast<uint16_t>(ty));
    return s16(call_(FindPathDirection, VM_FN(FindPathDirection), w(nation), w(slot), w(limit)));
  }
  int16_t probe(int x1, int y1, int x2, int y2, int sea, int limit) {
    return s16(call_(ProbePathCost, VM_FN(ProbePathCost), w(x1), w(y1), w(x2), w(y2), w(sea), w(limit)));
  }
  static int16_t target_x() { return static_cast<int16_t>(gg_read16(gg::g_pathTargetX, 0)); }
  static int16_t target_y() { return static_cast<int16_t>(gg_read16(gg::g_pathTargetY, 0)); }
  static int16_t path_cost() { return static_cast<int16_t>(gg_read16(gg::g_pathCost, 0)); }
  // The host copy of the map the model searches.
  PathModelMap host_map() {
    PathModelMap m;
    for (uint16_t x = 0; x < 80; ++x)
      for (uint16_t y = 0; y < 50; ++y) {
        const uint16_t t = static_cast<uint16_t>(call_(GetTerrainType, VM_FN(GetTerrainType), w(x), w(y)));
        const uint16_t i = static_cast<uint16_t>(call_(GetTileImprovements, VM_FN(GetTileImprovements), w(x), w(y)));
        m.ocean[x][y] = t == kTerrainOcean;
        m.move_cost[x][y] = GameRules::kTerrain[t].move_cost;
        m.road[x][y] = (i & 0x08) != 0;
        m.city[x][y] = (i & 0x01) != 0;
      }
    return m;
  }
  PathModelResult model(const UnitRecord& u, int tx, int ty, int limit = 999) {
    const UnitTypeRules& r = GameRules::kUnitTypes[u.type()];
    return path_model_search(host_map(), GameRules::kDirDX, GameRules::kDirDY, u.x(), u.y(), tx, ty, r.domain == 2,
                             r.moves == 1, limit);
  }
  static void link(bool sea, int zx, int zy, uint8_t bits) {
    gg_write8(sea ? gg::g_seaZoneLinks : gg::g_landZoneLinks, static_cast<uint32_t>(zx * 13 + zy), bits);
  }
  static uint8_t bit(int direction) { return static_cast<uint8_t>(1u << (direction - 1)); }
};

TEST_F(GotoTest, WrapMapXBringsColumnsBackOntoTheMap) {
  for (const auto& [x, wrapped] : std::vector<std::pair<int, int>>{{-1, 79}, {80, 0}, {79, 79}, {0, 0}, {-7, 73}, {86, 6}})
    EXPECT_EQ(s16(call_(WrapMapX, VM_FN(WrapMapX), w(x))), wrapped) << x;
}

TEST_F(GotoTest, TheHumansLastStepDropsTheGotoAndOnTheTargetTheAnswerIsNoStep) {
  const UnitRecord u = unit(kGotoHuman, 0, kGotoLand, 10, 10, 11, 11);
  EXPECT_EQ(step(kGotoHuman, 0), 4) << "south-east";
  EXPECT_EQ(u.goto_x(), 255);
  u.set_goto_x(10);
  u.set_goto_y(10);
  EXPECT_EQ(step(kGotoHuman, 0), 0);
  EXPECT_EQ(u.goto_x(), 255);
  // A computer's unit one square away is searched for instead: its goto stays.
  const UnitRecord c = unit(kGotoComputer, 0, kGotoLand, 20, 10, 21, 10);
  EXPECT_EQ(step(kGotoComputer, 0), 3);
  EXPECT_EQ(c.goto_x(), 21);
}

TEST_F(GotoTest, ATargetSeventyFiveColumnsAwayIsSearchedAcrossTheSeam) {
  const UnitRecord u = unit(kGotoComputer, 0, kGotoLand, 2, 10, 77, 10);
  const PathModelResult m = model(u, 77, 10);
  EXPECT_EQ(step(kGotoComputer, 0), m.direction);
  EXPECT_EQ(m.direction, 6) << "south-west, west and north-west cost the same: the lowest";
  EXPECT_EQ(s16(gg_read16(gg::g_pathSearchTargetX, 0)), 77);
  EXPECT_EQ(path_cost(), m.cost);
  EXPECT_EQ(u.goto_x(), 77);
}

// A city on the land between two seas is a square a ship may enter: the search sails through it.
TEST_F(GotoTest, AShipsSearchSailsThroughACityOnTheLandBetweenTwoSeas) {
  for (uint16_t y = 0; y < kGgMapHeight; ++y) {
    square(14, y, '.');
    square(16, y, '.');
  }
  world().improve(15, 10, 0x01);
  const UnitRecord s = unit(kGotoComputer, 0, kGotoShip, 14, 10, 16, 10);
  const PathModelResult m = model(s, 16, 10);
  EXPECT_EQ(search(kGotoComputer, 0, 16, 10), m.direction);
  EXPECT_EQ(m.direction, 3) << "east, into the city";
  EXPECT_EQ(path_cost(), m.cost);
}

TEST_F(GotoTest, TheWindowSearchAgreesWithTheModelAndTakesTheLowerDirectionOnTies) {
  // Equal costs and distances to the target two squares east: north-east, east and south-east.
  const UnitRecord u = unit(kGotoComputer, 0, kGotoLand, 10, 10, 12, 10);
  EXPECT_EQ(search(kGotoComputer, 0, 12, 10), 2);
  // Mixed terrain, a road and a lake: every square of the window against the model.
  for (uint16_t y = 5; y < 16; ++y) square(14, y, '.');
  for (uint16_t x = 16; x < 20; ++x) square(x, 12, '5');
  for (uint16_t x = 8; x < 13; ++x) world().improve(x, 14, 0x08);
  const UnitRecord r = unit(kGotoComputer, 1, kGotoRider, 10, 10, 0, 0);
  for (int tx = 4; tx <= 18; tx += 2)
    for (int ty = 4; ty <= 17; ty += 3) {
      SCOPED_TRACE(std::to_string(tx) + "," + std::to_string(ty));
      for (const UnitRecord& v : {u, r}) {
        const uint16_t slot = v.at == u.at ? 0 : 1;
        const PathModelResult m = model(v, tx, ty);
        EXPECT_EQ(search(kGotoComputer, slot, tx, ty), m.direction);
        if (m.direction != -1) { EXPECT_EQ(path_cost(), m.cost); }
        // Every cost of the window: a search that went on past the unit's square would fill more.
        for (uint32_t c = 0; c < m.grid.size(); ++c)
          EXPECT_EQ(static_cast<int8_t>(gg_read8(gg::g_pathCostGrid, c)), m.grid[c]) << "cell " << c;
      }
    }
}

TEST_F(GotoTest, ProbesReportTheCostWithTheTargetsOneAndFarSquaresAreNotSearched) {
  for (uint16_t x = 10; x <= 13; ++x) world().improve(x, 10, 0x08);
  EXPECT_EQ(probe(10, 10, 13, 10, 0, 20), 4);
  EXPECT_EQ(unit_record(0, 127).type(), 255) << "the scratch unit is freed again";
  EXPECT_EQ(probe(10, 12, 13, 12, 0, 20), 10) << "three steps of 3 without road";
  EXPECT_EQ(probe(10, 12, 13, 12, 0, 10), -1) << "a cost at the limit is no path";
  gg_write16(gg::g_pathSearchTargetX, 0, 0xBEEF);
  EXPECT_EQ(probe(10, 10, 30, 30, 0, 99), -1);
  EXPECT_EQ(gg_read16(gg::g_pathSearchTargetX, 0), 0xBEEF) << "no search for squares 20 apart both ways";
  EXPECT_EQ(probe(10, 10, 30, 15, 0, 99), -1) << "searched (rows 5 apart), but outside the window";
  EXPECT_EQ(gg_read16(gg::g_pathSearchTargetX, 0), 30);
}

TEST_F(GotoTest, CostsPastTheSignedByteAreNeverTakenForAPath) {
  // A winding mountain ridge in the ocean: from the target (20, 20) east along row 20, down column
  // 27 and back west along row 22; each step costs 9 for a unit of two moves. Row 22 costs 73 at
  // column 26, 100 at 23, 127 at 20 and would wrap to -120 at 19; a first step needs a cost below
  // 99; had the wrapped costs counted, column 13 would be reached at -66 and step east.
  world().map(std::vector<std::string>(kGgMapHeight, std::string(kGgMapWidth, '.')));
  for (uint16_t x = 20; x <= 27; ++x) square(x, 20, '5');
  square(27, 21, '5');
  for (uint16_t x = 13; x <= 27; ++x) square(x, 22, '5');
  struct Case {
    uint16_t x;
    int16_t direction, cost;
  };
  for (const Case& c : {Case{26, 2, 73}, Case{24, 3, 91}, Case{23, 3, 100}, Case{22, -1, 0}, Case{20, -1, 0},
                        Case{13, -1, 0}}) {
    SCOPED_TRACE(c.x);
    const UnitRecord u = unit(kGotoComputer, 0, kGotoRider, c.x, 22, 20, 20);
    EXPECT_EQ(model(u, 20, 20).direction, c.direction);
    EXPECT_EQ(search(kGotoComputer, 0, 20, 20), c.direction);
    if (c.direction != -1) { EXPECT_EQ(path_cost(), c.cost); }
    if (c.direction == -1) { EXPECT_EQ(target_x(), 20) << "the path target back to the goto target"; }
    u.set_type(255);
    world().set_layer(kLayerUnits, c.x, 22, 0);
  }
}

TEST_F(GotoTest, TheGreedyStepTakesTheLowerDirectionOnTiesAndStopsRatherThanTurnBack) {
  // A fighter flies greedily; foreign units south, south-east and south-west of it leave east
  // and west, equally good.
  const UnitRecord f = unit(kGotoComputer, 0, kGotoFighter, 10, 10, 10, 20);
  for (uint16_t k = 0; k < 3; ++k) world().unit(kGotoOther, k, kGotoLand, static_cast<uint16_t>(9 + k), 11);
  EXPECT_EQ(step(kGotoComputer, 0), 3);
  EXPECT_EQ(f.last_dir(), 3);
  // After a step north the best is south, straight back: the unit stops and the goto ends.
  unit_record(kGotoOther, 1).set_type(255);
  world().set_layer(kLayerUnits, 10, 11, 0);
  f.set_last_dir(1);
  f.set_moves_left(9);
  EXPECT_EQ(step(kGotoComputer, 0), -1);
  EXPECT_EQ(f.moves_left(), 0);
  EXPECT_EQ(f.goto_x(), 255);
  EXPECT_EQ(f.last_dir(), 255);
  // At the target itself the goto ends with the movement.
  const UnitRecord g = unit(kGotoComputer, 1, kGotoFighter, 30, 30, 30, 30);
  g.set_moves_left(9);
  EXPECT_EQ(step(kGotoComputer, 1), -1);
  EXPECT_EQ(g.moves_left(), 0);
  EXPECT_EQ(g.goto_x(), 255);
}

TEST_F(GotoTest, AShipsGreedyStepAvoidsAnOceanBodyOfFewerThanFiveSquares) {
  // The human's coastal city between a wide ocean (columns 0-19) and a lake east of it, the target
  // far east: the human's ship never turns away from it.
  for (const int lake : {4, 5}) {
    SCOPED_TRACE(lake);
    std::vector<std::string> rows(kGgMapHeight, std::string(kGgMapWidth, '1'));
    for (auto& r : rows) r.replace(0, 20, 20, '.');
    rows[9][21] = rows[10][21] = rows[11][21] = rows[10][22] = '.';
    if (lake == 5) rows[11][22] = '.';
    world().map(rows);
    world().city(0, 20, 10, kGotoHuman);
    const UnitRecord s = unit(kGotoHuman, 0, kGotoShip, 20, 10, 50, 10);
    EXPECT_EQ(step(kGotoHuman, 0), lake == 5 ? 3 : -1);
    EXPECT_EQ(s.goto_x(), lake == 5 ? 50 : 255);
    s.set_type(255);
    world().set_layer(kLayerUnits, 20, 10, 0);
    city_record(0).set_status(255);
  }
}

TEST_F(GotoTest, TheHumansGreedyStepMayGoSidewaysButNeverAway) {
  // Towards (12, 11) with east, south-east and south held by foreign units: north-east measures as
  // far as the unit's own square and is taken; a computer's unit would take the same.
  const UnitRecord f = unit(kGotoHuman, 0, kGotoFighter, 10, 10, 12, 11);
  world().unit(kGotoOther, 0, kGotoLand, 11, 10);
  world().unit(kGotoOther, 1, kGotoLand, 11, 11);
  world().unit(kGotoOther, 2, kGotoLand, 10, 11);
  EXPECT_EQ(step(kGotoHuman, 0), 2);
  // Towards (12, 10) with east, north-east and south-east held, every free step leads away.
  world().unit(kGotoOther, 3, kGotoLand, 11, 9);
  f.set_goto_x(12);
  f.set_goto_y(10);
  f.set_last_dir(255);
  EXPECT_EQ(step(kGotoHuman, 0), -1);
  EXPECT_EQ(f.goto_x(), 255);
}

TEST_F(GotoTest, TheGreedyStepReadsTheSquaresPastTheSeamWithoutWriting) {
  // A unit in column 0 with a far target west of it examines x = -1.
  const UnitRecord u = unit(kGotoComputer, 0, kGotoFighter, 0, 10, 40, 30);
  std::vector<uint8_t> before(kScreenBufferBytes);
  vm_read_bytes(world().screen_buffer(), before.data(), kScreenBufferBytes);
  const int16_t d = step(kGotoComputer, 0);
  EXPECT_GE(d, 1);
  std::vector<uint8_t> after(kScreenBufferBytes);
  vm_read_bytes(world().screen_buffer(), after.data(), kScreenBufferBytes);
  EXPECT_EQ(before, after);
  EXPECT_EQ(u.goto_x(), 40);
}

// Zones.

TEST_F(GotoTest, AZoneWithoutLinksJoinsALinkedNeighbourWithinCostEighteen) {
  link(false, 1, 0, bit(7));
  EXPECT_EQ(call_(FindAccessibleZone, VM_FN(FindAccessibleZone), w(0), w(1), w(0)), 1u) << "five steps: 16";
  EXPECT_EQ(target_x(), 1);
  EXPECT_EQ(target_y(), 0);
  // A wall of ocean in columns 3 and 4 of rows 0-3 makes the way seven steps: 22.
  for (uint16_t y = 0; y < 4; ++y) {
    square(3, y, '.');
    square(4, y, '.');
  }
  EXPECT_EQ(call_(FindAccessibleZone, VM_FN(FindAccessibleZone), w(0), w(1), w(0)), 0u);
  // The linked zone of the square itself needs no probe.
  link(false, 0, 0, bit(3));
  EXPECT_EQ(call_(FindAccessibleZone, VM_FN(FindAccessibleZone), w(0), w(1), w(0)), 1u);
  EXPECT_EQ(target_x(), 0);
}

TEST_F(GotoTest, TheSameZoneSucceedsAtOnceAndKeepsTheGotoTarget) {
  link(false, 1, 1, bit(3));
  unit(kGotoComputer, 0, kGotoLand, 5, 5, 6, 7);
  EXPECT_EQ(call_(PlanZoneWaypoint, VM_FN(PlanZoneWaypoint), w(kGotoComputer), w(0)), 1u);
  EXPECT_EQ(target_x(), 6);
  EXPECT_EQ(target_y(), 7);
}

TEST_F(GotoTest, ZoneColumnsZeroAndNineteenNeighbourInTheSearchButNotForAccess) {
  // Zone (0, 5) links west across the seam, zone (19, 5) east.
  link(false, 0, 5, bit(7));
  link(false, 19, 5, bit(3));
  unit(kGotoComputer, 0, kGotoLand, 1, 21, 77, 21);
  EXPECT_EQ(call_(PlanZoneWaypoint, VM_FN(PlanZoneWaypoint), w(kGotoComputer), w(0)), 1u);
  EXPECT_EQ(target_x(), 77) << "the waypoint in zone 19, column wrapped";
  EXPECT_EQ(target_y(), 21);
  // A square of zone (0, 9), unlinked, does not reach zone (19, 9) across the seam.
  link(false, 19, 9, bit(3));
  EXPECT_EQ(call_(FindAccessibleZone, VM_FN(FindAccessibleZone), w(0), w(37), w(0)), 0u);
  link(false, 1, 9, bit(7));
  EXPECT_EQ(call_(FindAccessibleZone, VM_FN(FindAccessibleZone), w(0), w(37), w(0)), 1u);
  EXPECT_EQ(target_x(), 1);
}

TEST_F(GotoTest, AnOceanWaypointIsNudgedRightThenDownUnchecked) {
  // Zones (2, 2) and (3, 2) linked; the unit in zone 2, the target beyond zone 3.
  struct Case {
    const char* what;
    bool right_ocean;
    int x, y;
  };
  for (const Case& c : {Case{"one column right", false, 14, 9}, Case{"and one row down", true, 14, 10}}) {
    SCOPED_TRACE(c.what);
    land();
    square(13, 9, '.');
    if (c.right_ocean) square(14, 9, '.');
    link(false, 2, 2, bit(3));
    link(false, 3, 2, bit(7) | bit(3));
    link(false, 4, 2, bit(7));
    unit(kGotoComputer, 0, kGotoLand, 9, 9, 17, 9);
    EXPECT_EQ(call_(PlanZoneWaypoint, VM_FN(PlanZoneWaypoint), w(kGotoComputer), w(0)), 1u);
    EXPECT_EQ(target_x(), c.x);
    EXPECT_EQ(target_y(), c.y);
    unit_record(kGotoComputer, 0).set_type(255);
    world().set_layer(kLayerUnits, 9, 9, 0);
  }
}

TEST_F(GotoTest, AFullTieBetweenWaypointZonesGoesToTheEarlierDirection) {
  // The start zone (5, 5) links south-east to (6, 6) and south-west to (4, 6), both one step from the
  // target's zone (5, 7), whose representative squares lie four columns either side of the goto square.
  link(false, 5, 5, bit(4) | bit(6));
  link(false, 6, 6, bit(6) | bit(8));
  link(false, 4, 6, bit(4) | bit(2));
  link(false, 5, 7, bit(2) | bit(8));
  unit(kGotoComputer, 0, kGotoLand, 21, 21, 21, 29);
  EXPECT_EQ(call_(PlanZoneWaypoint, VM_FN(PlanZoneWaypoint), w(kGotoComputer), w(0)), 1u);
  EXPECT_EQ(gg_read8(gg::g_zoneLevels, 6 * 13 + 6), gg_read8(gg::g_zoneLevels, 4 * 13 + 6));
  EXPECT_EQ(target_x(), 25) << "south-east, direction 4, before south-west, direction 6";
  EXPECT_EQ(target_y(), 25);
}

TEST_F(GotoTest, ALinkByteLeadingOffTheRowsIsNotFollowed) {
  // Zone (5, 12) claims links south; its row-13 neighbour would be zone (6, 0)'s byte.
  link(false, 5, 12, bit(4) | bit(5) | bit(6));
  link(false, 0, 0, bit(3));
  unit(kGotoComputer, 0, kGotoLand, 1, 1, 21, 49);
  EXPECT_EQ(call_(PlanZoneWaypoint, VM_FN(PlanZoneWaypoint), w(kGotoComputer), w(0)), 0u);
  EXPECT_EQ(gg_read8(gg::g_zoneLevels, 6 * 13 + 0), 0);
  EXPECT_EQ(gg_read8(gg::g_zoneLevels, 5 * 13 + 12), 1);
  EXPECT_EQ(target_x(), 21);
  EXPECT_EQ(target_y(), 49);
}

TEST_F(GotoTest, ATargetWhoseZoneProbesAllFailEndsThePlanWithNoWaypoint) {
  // The unit's zone (0, 0) is linked; the target's zone (5, 5) is not, and its linked neighbour's
  // probe meets ocean. The failed probe leaves the scratch unit's goto fields behind.
  link(false, 0, 0, bit(3));
  link(false, 6, 5, bit(7));
  for (uint16_t y = 0; y < 50; ++y) square(23, y, '.');
  unit_record(0, 127).set_goto_x(200);
  unit_record(0, 127).set_goto_y(200);
  unit(kGotoComputer, 0, kGotoLand, 1, 1, 22, 21);
  EXPECT_EQ(call_(PlanZoneWaypoint, VM_FN(PlanZoneWaypoint), w(kGotoComputer), w(0)), 0u);
  EXPECT_EQ(target_x(), 22);
  EXPECT_EQ(target_y(), 21);
}

// A whole journey: the zone links built over the map, then step after step as the goto gives them
// until the unit stands on its target; each step near the target is the model's.
TEST_F(GotoTest, AHumanUnitSentByGotoAcrossAContinentAndBySeaReachesItsTarget) {
  std::vector<std::string> rows(kGgMapHeight, std::string(kGgMapWidth, '.'));
  for (int y = 5; y <= 40; ++y)
    for (int x = 5; x <= 60; ++x) rows[y][x] = (y >= 15 && y <= 30 && x >= 25 && x <= 35) ? '.' : (x % 7 == 0 ? '5' : '1');
  world().map(rows);
  call_(BuildLandZoneLinks, VM_FN(BuildLandZoneLinks), w(0));
  call_(BuildSeaZoneLinks, VM_FN(BuildSeaZoneLinks), w(0));
  struct Journey {
    const char* what;
    uint16_t type, x, y, gx, gy;
  };
  for (const Journey& j : {Journey{"on land round the lake", kGotoRider, 10, 22, 55, 23},
                           Journey{"by sea round the continent", kGotoShip, 2, 20, 70, 25}}) {
    SCOPED_TRACE(j.what);
    const UnitRecord u = unit(kGotoHuman, 0, j.type, j.x, j.y, j.gx, j.gy);
    int steps = 0;
    while (u.goto_x() != 255 && steps < 300) {
      const bool near = std::abs(u.x() - j.gx) <= 7 && std::abs(u.y() - j.gy) <= 7;
      const PathModelResult m = model(u, j.gx, j.gy);
      const int16_t d = step(kGotoHuman, 0);
      if (near && m.direction != -1) { EXPECT_EQ(d, m.direction) << u.x() << "," << u.y(); }
      if (d < 1) break;  // 0: on the target, the goto dropped
      u.set_x(static_cast<uint8_t>((u.x() + GameRules::kDirDX[d] + 80) % 80));
      u.set_y(static_cast<uint8_t>(u.y() + GameRules::kDirDY[d]));
      ++steps;
    }
    EXPECT_EQ(u.x(), j.gx);
    EXPECT_EQ(u.y(), j.gy);
    int dx = std::abs(j.gx - j.x);
    if (dx > 40) dx = 80 - dx;
    EXPECT_GE(steps, std::max(dx, std::abs(j.gy - j.y)) - 1) << "the last step is the human's arrival";
    EXPECT_LT(steps, 300);
    u.set_type(255);
  }
}

}  // namespace
