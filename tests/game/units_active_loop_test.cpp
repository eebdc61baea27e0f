// The active-unit loop's frame: the passes and the order units become active in (the view rule, take
// any), sentries and fortifying units, the movement of sea units, the computer's repeat limit, fuel,
// the loss at sea, the end-of-turn state and the abandoned turn.
#include <gtest/gtest.h>

#include <algorithm>

#include "machine/runtime/rt_dgroup.h"
#include "units_loop_fixture.h"

namespace {

using Units = std::vector<int16_t>;

// Three kinds of unit meet the loop here: a status of 0x01 is a sentry and 0x08 a fortified unit,
// and neither may be offered for orders. The computer side goes first, so its empty list of waited
// units is checked before the human's turn adds to the same list.
TEST_F(ActiveLoopTest, SentriesAndFortifiedUnitsEndAfterOnePassAndTheHumanGetsTheEndOfTurnState) {
  unit(kHuman, 0, 1, 15, 15, 0x01);
  unit(kHuman, 3, 1, 16, 15, 0x08);
  unit(kComputer, 0, 1, 40, 40, 0x01);
  EXPECT_EQ(move(kComputer), 0);
  EXPECT_EQ(computer_asked(), 0u);
  EXPECT_TRUE(player_.waited_units.empty()) << "a computer nation waits for nobody";

  EXPECT_EQ(move(kHuman), 0);
  // Slots run from 0 to 127, so 128 names no unit: it is the number waited on in the end-of-turn
  // state.
  EXPECT_EQ(player_.waited_units, Units{128}) << "no unit was offered: the end-of-turn state, ended by space";
  EXPECT_EQ(gg_word(gg::g_activeQor), kHuman);
  EXPECT_EQ(gg_word(gg::g_humanQorsMask), 1u << kHuman);

  // A unit offered: the movement ends with it unless option 0x04 asks for the end-of-turn state.
  for (const uint16_t options : {0x00, 0x04}) {
    // The list grows from one movement to the next, so it is emptied before each option is tried.
    player_.waited_units.clear();
    gg_set_word(gg::g_gameOptions, options);
    // Clearing the fortified bit makes slot 3 the one unit that can be offered; slot 0 is still a
    // sentry and must stay out of the list.
    unit_record(kHuman, 3).set_status(0);
    EXPECT_EQ(move(kHuman), 0);
    EXPECT_EQ(player_.waited_units, options == 0 ? Units{3} : (Units{3, 128})) << options;
    EXPECT_EQ(unit_record(kHuman, 3).moves_left(), 0) << "space ends the unit's turn";
  }
}

// Movement is counted in thirds, so 9 is three squares and 12 is four. Both units are sentries,
// which leaves the movement they were given unspent and readable after the call.
TEST_F(ActiveLoopTest, SeaUnitsOfANationWithWonderFourOrEightGetThreeThirdsMore) {
  world().city(0, 20, 20, kComputer, 3);
  const UnitRecord ship = unit(kComputer, 0, 16, 30, 30, 0x01);
  const UnitRecord soldier = unit(kComputer, 1, 9, 31, 30, 0x01);
  struct Case {
    int16_t wonder;
    uint8_t ship, soldier;
  };
  // No wonder at all and wonder 5 are the controls: the bonus must come from 4 or 8, not from
  // owning just any wonder. The soldier stays at 9 throughout, because the bonus is for sea units.
  for (const Case& c : {Case{-1, 9, 9}, {4, 12, 9}, {8, 12, 9}, {5, 9, 9}}) {
    // Each entry holds the city of one wonder, 0xFFFF meaning none. All are reset so that one
    // case's wonder does not carry into the next; writing 0 below then gives the wonder to city 0,
    // the computer's.
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    if (c.wonder >= 0) gg_write16(gg::g_wonderCities, static_cast<uint32_t>(c.wonder), 0);
    // With both units starting from nothing, the figures checked below can only come from this
    // call's refill.
    ship.set_moves_left(0);
    soldier.set_moves_left(0);
    move(kComputer);
    EXPECT_EQ(ship.moves_left(), c.ship) << c.wonder;
    EXPECT_EQ(soldier.moves_left(), c.soldier) << c.wonder;
  }
}

// Status 0x04 is a unit still fortifying, and the loop turns it into 0x08, fortified. The three
// units stand in cities that differ in size or owner, so each expectation on the home city
// isolates one condition.
TEST_F(ActiveLoopTest, AFortifyingUnitIsFortifiedAndAComputersTakesACityOfThreeAsHome) {
  world().city(0, 30, 30, kComputer, 3);
  world().city(1, 34, 30, kComputer, 2);
  // The human's city has size 3 like the computer's first one, so only the owner can explain why
  // its unit keeps home 0xFF.
  world().city(2, 15, 15, kHuman, 3);
  const UnitRecord big = unit(kComputer, 0, 1, 30, 30, 0x04);
  const UnitRecord small = unit(kComputer, 1, 1, 34, 30, 0x04);
  const UnitRecord mine = unit(kHuman, 0, 1, 15, 15, 0x04);
  move(kComputer);
  EXPECT_EQ(big.status(), 0x08);
  EXPECT_EQ(big.moves_left(), 0);
  // The home is a city slot, and 0 is a real one; 0xFF stands for no home.
  EXPECT_EQ(big.home_city(), 0);
  EXPECT_EQ(small.status(), 0x08);
  EXPECT_EQ(small.home_city(), 0xFF) << "a city of size 2 is not taken";
  EXPECT_EQ(computer_asked(), 0u);

  move(kHuman);
  EXPECT_EQ(mine.status(), 0x08);
  EXPECT_EQ(mine.home_city(), 0xFF) << "the human's units keep their home";
  EXPECT_EQ(player_.waited_units, Units{128}) << "a fortified unit is not offered";
}

// The view covers columns 10 to 24 and rows 10 to 19, so only columns 11 to 23 and rows 11 to 18
// are well inside. Slot 5 therefore precedes slot 0, although plain slot order would offer 0
// first.
TEST_F(ActiveLoopTest, UnitsWellInsideTheViewComeFirstAndTheBorderCountsAsOutside) {
  unit(kHuman, 0, 1, 40, 40);  // outside
  unit(kHuman, 2, 1, 12, 10);  // on the view's top row: outside
  unit(kHuman, 5, 1, 15, 15);  // well inside
  unit(kHuman, 7, 1, 24, 15);  // on the view's last column: outside
  unit(kHuman, 8, 1, 10, 15);  // on its first column: outside
  move(kHuman);
  ASSERT_GE(player_.waited_units.size(), 1u);
  EXPECT_EQ(player_.waited_units[0], 5);
  // Then the view is centred on each unit outside it in slot order.
  EXPECT_EQ(player_.waited_units, (Units{5, 0, 2, 7, 8}));
  // Unit 8 stands in column 10, and half of the 15 columns, rounded down, is 7, so the view's left
  // column ends at 3.
  EXPECT_EQ(gg_word(gg::g_mapViewLeft), static_cast<uint16_t>(10 - kViewCols / 2)) << "centred on the last one";
}

TEST_F(ActiveLoopTest, WaitOffersTheUnitAgainInALaterPass) {
  unit(kHuman, 4, 1, 15, 15);
  unit(kHuman, 6, 1, 16, 15);
  // Only one input is queued, and it goes to slot 4. Slot 6 and the second offer of slot 4 are
  // then ended by the default space, which gives the order 4, 6, 4.
  player_.inputs = {key_input('w')};
  move(kHuman);
  EXPECT_EQ(player_.waited_units, (Units{4, 6, 4}));
}

TEST_F(ActiveLoopTest, AComputerUnitWithoutAMoveEndsAfterItsFifthOrder) {
  // Ocean all round: the goto to the east finds no step and ends, the unit keeping its movement.
  for (uint32_t d = 1; d <= 8; ++d)
    world().set_layer(kLayerTerrain, static_cast<uint16_t>(30 + GameRules::kDirDX[d]),
                      static_cast<uint16_t>(30 + GameRules::kDirDY[d]), GameRules::kTerrainColor[kTerrainOcean]);
  const UnitRecord u = unit(kComputer, 3, 1, 30, 30);
  u.set_goto_x(40);
  u.set_goto_y(30);
  // The count of computer orders comes from the recorded calls, so they are dropped here and again
  // before the second part.
  forget_entries();
  move(kComputer);
  // The unit still has movement after a failed order and would be asked for ever; the limit of
  // five stops that and takes its movement away.
  EXPECT_EQ(computer_asked(), 5u);
  EXPECT_EQ(u.moves_left(), 0);
  EXPECT_EQ(u.goto_x(), 0xFF);
  EXPECT_EQ(u.last_dir(), 0xFF);
  EXPECT_EQ(gg_word(gg::g_unitPanelQor), 0xFFFFu);

  // An order that ends the turn is taken at once: a lone defender three squares from its own city
  // fortifies.
  world().city(0, 33, 30, kComputer, 1);
  forget_entries();
  move(kComputer);
  EXPECT_EQ(computer_asked(), 1u);
  // Only the fortifying bit is set at this point; it becomes 0x08 when a later movement reaches
  // the unit.
  EXPECT_EQ(u.status() & 0x04, 0x04);
}

TEST_F(ActiveLoopTest, AnAirUnitOutOfFuelIsLostAwayFromABaseAndRefuelledInACity) {
  world().city(0, 30, 30, kComputer, 1);
  struct Case {
    uint16_t x;
    uint8_t fuel;
    bool lost;
    // Not looked at when the unit is lost, since its record is gone by then.
    uint8_t after;
  };
  // Type 14 flies one turn; type 15 two.
  for (const Case& c : {Case{35, 0, true, 0}, {30, 0, false, 0}, {35, 1, false, 0}}) {
    SCOPED_TRACE(c.x);
    const UnitRecord plane = unit(kComputer, 0, 14, c.x, 30);
    plane.set_counter(c.fuel);
    errors_.clear();
    move(kComputer);
    // Type 0xFF marks a free slot, so this one comparison checks both the losses and the
    // survivals.
    EXPECT_EQ(plane.type() == 0xFF, c.lost);
    if (!c.lost) {
      EXPECT_EQ(plane.counter(), c.after);
      // A surviving plane is removed so that the next case can use slot 0 again; a lost one has
      // already freed it.
      call_(DeleteUnit, VM_FN(DeleteUnit), w(kComputer), w(0));
    }
  }
}

TEST_F(ActiveLoopTest, TheFirstShipIsLostAtSeaInAboutHalfTheRunsNeverNearLandNorForTheComputer) {
  world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '.')));
  world().island({"1"}, 45, 30);
  world().see_all(kHuman);
  struct Case {
    uint16_t nation, x;
    int lost_least, lost_most;
  };
  // The ship is alone on the ocean in column 15, while column 44 touches the one land square at
  // 45. The bounds 30 to 70 allow for chance, and 0 to 0 permits no loss at all.
  for (const Case& c : {Case{kHuman, 15, 30, 70}, {kHuman, 44, 0, 0}, {kComputer, 15, 0, 0}}) {
    int lost = 0;
    for (uint16_t run = 0; run < 100; ++run) {
      // Each run has its own fixed seed, so the draws vary between runs but the number lost is the
      // same every time the test is run.
      vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), 1000u + run * 7919u);
      const UnitRecord ship = unit(c.nation, 0, 16, c.x, 30);
      player_.inputs = {key_input(' ')};
      move(c.nation);
      if (ship.type() == 0xFF) ++lost;
      else call_(DeleteUnit, VM_FN(DeleteUnit), w(c.nation), w(0));
    }
    EXPECT_GE(lost, c.lost_least) << c.nation << " at " << c.x;
    EXPECT_LE(lost, c.lost_most) << c.nation << " at " << c.x;
  }
}

// Types 28 to 127 are out of range and become 1. The mark of a free slot, 0xFF, is deliberately
// not among the values. The unit is a sentry, so it needs no order.
TEST_F(ActiveLoopTest, ACorruptTypeIsRepairedToOne) {
  const UnitRecord u = unit(kComputer, 2, 1, 30, 30, 0x01);
  for (const uint8_t bad : {28, 100, 127}) {
    u.set_type(bad);
    move(kComputer);
    EXPECT_EQ(u.type(), 1) << int{bad};
  }
  // The highest valid type must pass through unchanged, which pins the limit between 27 and 28.
  u.set_type(27);
  move(kComputer);
  EXPECT_EQ(u.type(), 27);
}

TEST_F(ActiveLoopTest, Code8193AbandonsTheTurnAtOnceAnd8192EndsTheEndOfTurnState) {
  const UnitRecord u = unit(kHuman, 0, 9, 15, 15);
  unit(kHuman, 1, 1, 16, 15);
  player_.inputs = {key_input(kOrderAbandonTurn)};
  // A result of 1 reports the abandoned turn, where a normal end gives 0. Slot 1 is never offered.
  EXPECT_EQ(move(kHuman), 1);
  EXPECT_EQ(player_.waited_units, Units{0});
  EXPECT_EQ(u.moves_left(), 9) << "mid-loop: the unit keeps its movement";

  // With both units on sentry none is offered, so the next input is read by the end-of-turn state.
  u.set_status(0x01);
  unit_record(kHuman, 1).set_status(0x01);
  player_.waited_units.clear();
  player_.inputs = {key_input(kOrderEndOfTurnClick)};
  EXPECT_EQ(move(kHuman), 0);
  EXPECT_EQ(player_.waited_units, Units{128});
}

}  // namespace

namespace {

TEST_F(ActiveLoopTest, EnsureSquareInMapViewRecentresOnTheViewsEdgesOnly) {
  struct Case {
    int16_t left, x, y;
    bool recentred;
  };
  // The view: columns left to left + 14, rows 10 to 19; one crossing the map's east edge wraps.
  const Case cases[] = {{10, 10, 15, true},  {10, 11, 15, false}, {10, 23, 15, false}, {10, 24, 15, true},
                        {10, 15, 10, true},  {10, 15, 11, false}, {10, 15, 18, false}, {10, 15, 19, true},
                        {70, 3, 15, false},  {70, 4, 15, true},   {70, 71, 15, false}, {70, 70, 15, true}};
  // With the left column at 70 the view shows 70 to 79 and then 0 to 4. Column 3 is thus inside,
  // while 4 is the last column and 70 the first, and both recentre.
  for (const Case& c : cases) {
    gg_set_word(gg::g_mapViewLeft, static_cast<uint16_t>(c.left));
    gg_set_word(gg::g_mapViewTop, kViewTop);
    call_(EnsureSquareInMapView, VM_FN(EnsureSquareInMapView), w(kHuman), w(c.x), w(c.y));
    // A square on the view's edge is never its centre, so recentring on it must change the left
    // column or the top row.
    const bool moved = gg_word(gg::g_mapViewLeft) != static_cast<uint16_t>(c.left) ||
                       gg_word(gg::g_mapViewTop) != static_cast<uint16_t>(kViewTop);
    EXPECT_EQ(moved, c.recentred) << c.left << ": " << c.x << ", " << c.y;
  }
}

// Types 16 and 17 are ships and type 1 is not. The walk starts after the given slot, goes up
// through the slots and wraps, and returns the given slot when it finds no other.
TEST_F(ActiveLoopTest, FindNextNonShipUnitInStackTakesTheClosestFollowerInSlotOrder) {
  world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '.')));
  unit(kHuman, 50, 16, 20, 20);
  EXPECT_EQ(call_(FindNextNonShipUnitInStack, VM_FN(FindNextNonShipUnitInStack), w(kHuman), w(50)), 50u) << "alone";
  // This unit joins the stack first but has a lower slot than 50, so it comes last in a walk from
  // there. An answer in order of creation would be 40, not 70.
  unit(kHuman, 40, 1, 20, 20);
  unit(kHuman, 60, 17, 20, 20);
  unit(kHuman, 70, 1, 20, 20);
  unit(kHuman, 10, 1, 20, 20);
  // Slot 60 is a ship and is passed over. Slot 70 is 20 steps on, whereas 10 and 40 are reached
  // only after the wrap, at 88 and 118 steps.
  EXPECT_EQ(call_(FindNextNonShipUnitInStack, VM_FN(FindNextNonShipUnitInStack), w(kHuman), w(50)), 70u);
  EXPECT_EQ(call_(FindNextNonShipUnitInStack, VM_FN(FindNextNonShipUnitInStack), w(kHuman), w(60)), 70u);
  EXPECT_EQ(call_(FindNextNonShipUnitInStack, VM_FN(FindNextNonShipUnitInStack), w(kHuman), w(70)), 10u)
      << "past slot 127 the walk wraps";
  call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(40));
  call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(70));
  call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(10));
  EXPECT_EQ(call_(FindNextNonShipUnitInStack, VM_FN(FindNextNonShipUnitInStack), w(kHuman), w(50)), 50u)
      << "only ships: the unit itself";
}

}  // namespace
