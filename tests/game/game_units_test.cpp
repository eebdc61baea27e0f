// The units' life cycle and stacks: slots and the full table, the new record, counts, the stack
// ring (with a ring longer than the old predecessor search reached), the ten-unit walk, sinking
// cargo, the sums and counts, the callbacks through the call-through table and their faults.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "game/game_routines.h"
#include "game/map/map_squares.h"
#include "game/units/units_combat.h"
#include "game/units/units_lifecycle.h"
#include "game_units_test.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_callthru.h"
#include "support/machine_fixture.h"

namespace {

using GameUnitsLifeTest = GameUnitsTest;

// A nation's table takes 127 units, slots 0 to 126. The next creation returns -1, which comes back
// as the 16-bit word 0xFFFF and is read through s16. The dialog list is not cleared within the
// test, so a size that stays at 1 means that no further dialog came up.
TEST_F(GameUnitsLifeTest, SlotsZeroTo126ThenMinusOneWithTheHumanToldOncePerTurn) {
  world().human(1);
  gg_set_word(gg::g_silentUnitUpdates, 1);
  // Each unit gets a square of its own, so no stack forms: slot 79 stands on (79, 0) and slot 80
  // on (0, 1). Silence keeps redraws, sight and advice out of the filling.
  for (uint16_t s = 0; s <= 126; ++s)
    ASSERT_EQ(create(1, 1, s % 80, s / 80), s) << "slot " << s;
  gg_set_word(gg::g_silentUnitUpdates, 0);
  EXPECT_EQ(s16(create(1, 1, 30, 30)), -1);
  EXPECT_EQ(unit_record(1, 127).type(), 255) << "slot 127 is never given out";
  EXPECT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(text_dialogs_.back().text, gg_addr(gg::g_messageText));
  EXPECT_EQ(text_dialogs_.back().x, 80);
  EXPECT_EQ(text_dialogs_.back().y, 64);
  EXPECT_EQ(s16(gg_word(gg::g_messagePicture)), 3);
  EXPECT_EQ(gg_word(gg::g_unitLimitWarned), 1u);
  // The table is still full and the flag is now 1, so the call fails in the same way but opens no
  // second dialog.
  EXPECT_EQ(s16(create(1, 1, 30, 30)), -1);
  EXPECT_EQ(text_dialogs_.size(), 1u) << "told once until the turn clears the flag";
  // A computer nation's full table says nothing.
  gg_set_word(gg::g_unitLimitWarned, 0);
  // Nation 1's table stays full while nation 2 becomes the human. The flag was put back to 0
  // first, so the silence that follows comes from the nation and not from an earlier warning, and
  // the flag must still be 0 afterwards.
  world().human(2);
  EXPECT_EQ(s16(create(1, 1, 30, 30)), -1);
  EXPECT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(gg_word(gg::g_unitLimitWarned), 0u);
}

// A home city is given only when the nearest city of all belongs to the unit's nation. Nation 3's
// type 1 unit at (11, 21) stands beside nation 2's city 4, so it gets 255 although its own city 5
// exists farther east. Nation 4 has no city and gets 255 too.
TEST_F(GameUnitsLifeTest, ANewRecordCountsItsTurnsAndFindsItsOwnHomeCity) {
  world().island({"00000000000000", "00000000000000", "00000000000000"}, 10, 20);
  world().human(1);
  world().city(4, 10, 20, 2);  // the nearest city to (11, 21) is nation 2's
  world().city(5, 22, 20, 3);  // and to (21, 21) nation 3's
  gg_set_word(gg::g_silentUnitUpdates, 1);  // the record as CreateUnit fills it, before any sight
  struct Case {
    uint16_t nation, type, x, y;
    uint8_t counter, home;
  };
  // Turns 0, 1 and 2 give counter 0, 0 and 1.
  for (const Case& c : {Case{2, 1, 12, 21, 0, 4}, Case{3, 14, 21, 21, 0, 5}, Case{3, 15, 20, 22, 1, 5},
                        Case{3, 1, 11, 21, 0, 255}, Case{4, 1, 40, 40, 0, 255}}) {
    SCOPED_TRACE(testing::Message() << "nation " << c.nation << " type " << c.type);
    // The counts are kept in rows of 28 types for each nation, so nation 3's type 14 is at 3 * 28
    // + 14 = 98. The value from before the creation is kept so that the check is on the step of
    // one.
    const uint16_t before = gg_read16(gg::g_activeUnits, c.nation * 28 + c.type);
    const uint16_t slot = create(c.nation, c.type, c.x, c.y);
    const UnitRecord u = unit_record(c.nation, slot);
    EXPECT_EQ(u.status(), 0);
    EXPECT_EQ(u.x(), c.x);
    EXPECT_EQ(u.y(), c.y);
    EXPECT_EQ(u.type(), c.type);
    EXPECT_EQ(u.moves_left(), 0) << "left as the slot had it";
    EXPECT_EQ(u.counter(), c.counter);
    EXPECT_EQ(u.goto_x(), 255);
    EXPECT_EQ(u.last_dir(), 255);
    // One bit for each nation: nation 2's new unit has 1 << 2 = 4, and nation 3's has 8.
    EXPECT_EQ(u.seen_by(), 1 << c.nation) << "only its own nation's bit";
    EXPECT_EQ(u.home_city(), c.home);
    EXPECT_EQ(gg_read16(gg::g_activeUnits, c.nation * 28 + c.type), before + 1);
    // The unit's own square becomes visible to its nation even while silence holds back the wider
    // sight update.
    EXPECT_TRUE(seen(c.x, c.y, 1 << c.nation));
  }
}

TEST_F(GameUnitsLifeTest, ABarbarianUnitTakesTheHutOfItsSquare) {
  world().island(std::vector<std::string>(20, std::string(20, '0')), 10, 10);
  // Zero can stand for "not found" because the island starts at column 10. Setting hx also ends
  // both loops, so hx and hy remain those of the first hut met.
  uint16_t hx = 0, hy = 0;
  for (uint16_t x = 10; x < 30 && hx == 0; ++x)
    for (uint16_t y = 10; y < 30 && hx == 0; ++y)
      if (call_(HasHut, VM_FN(HasHut), w(0), w(x), w(y))) hx = x, hy = y;
  ASSERT_NE(hx, 0) << "no hut on the island";
  // The unit is created on the hut's square without any move, so creation alone has to make the
  // hut disappear.
  create(0, 3, hx, hy);
  EXPECT_EQ(call_(HasHut, VM_FN(HasHut), w(0), w(hx), w(hy)), 0u);
}

TEST_F(GameUnitsLifeTest, CreationRedrawsUpdatesSightAndAdvisesUnlessSilent) {
  world().human(1);
  gg_set_word(gg::g_gameTurn, 5);
  struct Case {
    uint16_t silent, turn, count;
    uint16_t nation;
    bool redrawn, sight;
    const char* advice;
  };
  // The first three cases differ only in the unit count: 0 gives the first advice, 1 the second
  // and 2 none. Turn 0 suppresses the advice but not the redraw. A computer nation gets sight
  // without a redraw or advice, and silence switches off all three.
  for (const Case& c : {Case{0, 5, 0, 1, true, true, "FIRSTUNIT"}, Case{0, 5, 1, 1, true, true, "NEXTUNIT"},
                        Case{0, 5, 2, 1, true, true, nullptr}, Case{0, 0, 0, 1, true, true, nullptr},
                        Case{0, 5, 0, 2, false, true, nullptr}, Case{1, 5, 0, 1, false, false, nullptr}}) {
    SCOPED_TRACE(testing::Message() << "silent " << c.silent << " turn " << c.turn << " count " << c.count
                                    << " nation " << c.nation);
    gg_set_word(gg::g_silentUnitUpdates, c.silent);
    gg_set_word(gg::g_gameTurn, c.turn);
    gg_write16(gg::g_qorUnitCount, c.nation, c.count);
    // Calls and advice recorded by an earlier case would otherwise satisfy this one's checks,
    // since all cases use square (40, 40).
    forget_entries();
    advice_.clear();
    create(c.nation, 1, 40, 40);
    EXPECT_EQ(redrawn(40, 40), c.redrawn);
    if (!c.redrawn) {
      EXPECT_TRUE(redrawn().empty());
    }
    EXPECT_EQ(called("UpdateUnitSightAndContacts<"), c.sight);
    EXPECT_EQ(advice_,
              c.advice ? std::vector<std::string>{c.advice} : std::vector<std::string>{});
  }
}

// A deletion is redrawn only for the human's unit, with silence off and the leader mood at -1. The
// last three cases each break one of these conditions. The loss count follows its own flag, also
// for a computer nation.
TEST_F(GameUnitsLifeTest, DeletionCountsLossesOnlyWhenAskedAndRedrawsOnlyWhenShown) {
  world().human(1);
  struct Case {
    uint16_t nation, casualties, silent;
    int16_t mood;
    bool redrawn;
  };
  for (const Case& c : {Case{1, 0, 0, -1, true}, Case{1, 1, 0, -1, true}, Case{2, 1, 0, -1, false},
                        Case{1, 0, 1, -1, false}, Case{1, 0, 0, 2, false}}) {
    SCOPED_TRACE(testing::Message() << "nation " << c.nation << " casualties " << c.casualties << " silent "
                                    << c.silent << " mood " << c.mood);
    const UnitRecord u = world().unit(c.nation, 3, 15, 40, 40);
    // A value other than zero, so that the zero found afterwards must come from the deletion.
    u.set_moves_left(7);
    gg_set_word(gg::g_countCasualties, c.casualties);
    gg_set_word(gg::g_silentUnitUpdates, c.silent);
    gg_set_word(gg::g_leaderMood, static_cast<uint16_t>(c.mood));
    forget_entries();
    const uint16_t lost = gg_read16(gg::g_unitsLost, c.nation * 28 + 15);
    call_(DeleteUnit, VM_FN(DeleteUnit), w(c.nation), w(3));
    EXPECT_EQ(u.type(), 255);
    EXPECT_EQ(u.moves_left(), 0);
    EXPECT_EQ(u.x(), 40) << "the other fields stay";
    EXPECT_EQ(u.counter(), 1);
    EXPECT_EQ(gg_read16(gg::g_activeUnits, c.nation * 28 + 15), 0u);
    // The casualties flag is 0 or 1 in these cases, so it is also the expected increase.
    EXPECT_EQ(gg_read16(gg::g_unitsLost, c.nation * 28 + 15), lost + c.casualties);
    EXPECT_EQ(call_(GetTileUnitQor, VM_FN(GetTileUnitQor), w(40), w(40)), 0xFFFFu) << "the square is empty";
    EXPECT_EQ(redrawn(40, 40), c.redrawn);
    EXPECT_EQ(redrawn().size(), c.redrawn ? 1u : 0u);
    gg_set_word(gg::g_silentUnitUpdates, 0);
  }
}

// Units get slots 0, 1 and 2, and the ring closes on itself: after the third creation it runs 0,
// 2, 1 and back to 0. A unit alone holds 255 as its next, not its own slot, so a deletion that
// leaves one unit must write 255 there.
TEST_F(GameUnitsLifeTest, RingsOfOneTwoAndThreeAndTheirDeletions) {
  world().island({"000"}, 10, 10);
  const uint16_t a = create(2, 1, 11, 10);
  EXPECT_EQ(ring(2, a), std::vector<uint16_t>{a}) << "alone";
  EXPECT_EQ(unit_record(2, a).next_in_stack(), 255);
  const uint16_t b = create(2, 1, 11, 10);
  EXPECT_EQ(ring(2, a), (std::vector<uint16_t>{a, b}));
  // The third goes in right after the unit the square's search finds, the lowest slot.
  const uint16_t c = create(2, 1, 11, 10);
  EXPECT_EQ(ring(2, a), (std::vector<uint16_t>{a, c, b}));
  call_(DeleteUnit, VM_FN(DeleteUnit), w(2), w(c));
  EXPECT_EQ(ring(2, a), (std::vector<uint16_t>{a, b}));
  call_(DeleteUnit, VM_FN(DeleteUnit), w(2), w(a));
  EXPECT_EQ(unit_record(2, b).next_in_stack(), 255) << "the last one stands alone";
  // Slot b still stands here, so the square must keep naming nation 2; it becomes empty only when
  // the last unit goes.
  EXPECT_EQ(call_(GetTileUnitQor, VM_FN(GetTileUnitQor), w(11), w(10)), 2u);
}

// New units go in right after slot 0, so the ring runs 0, 39, 38 and so on down to 1. The leaving
// slots cover the middle, the unit every insertion follows, both of its neighbours and another
// from the middle.
TEST_F(GameUnitsLifeTest, ARingOfFortyStaysClosedWhateverMemberLeaves) {
  world().island({"0"}, 10, 10);
  std::set<uint16_t> members;
  for (uint16_t i = 0; i < 40; ++i) members.insert(create(3, 1, 10, 10));
  // Each member's predecessor lies 38 places behind its successor, beyond 32.
  for (uint16_t leaving : {uint16_t{17}, uint16_t{0}, uint16_t{39}, uint16_t{1}, uint16_t{25}}) {
    call_(UnlinkUnitFromStack, VM_FN(UnlinkUnitFromStack), w(3), w(leaving));
    members.erase(leaving);
    EXPECT_EQ(unit_record(3, leaving).next_in_stack(), 255);
    // The walk starts from the lowest slot still in the ring, because slot 0 itself leaves in the
    // second round.
    const std::vector<uint16_t> walk = ring(3, *members.begin());
    EXPECT_EQ(std::set<uint16_t>(walk.begin(), walk.end()), members) << "after " << leaving << " left";
    // The sets alone would hide a unit visited twice; equal sizes rule that out.
    EXPECT_EQ(walk.size(), members.size());
  }
}

// Cargo goes down with its carrier only on a sea square. Columns 10 to 12 are land with a city at
// 11, so column 20 is sea, and the land unit in port outlives its transport.
TEST_F(GameUnitsLifeTest, AShipSinksWithItsCargoAtSeaButNotInPort) {
  world().island({"000"}, 10, 10);
  world().city(0, 11, 10, 2);
  struct Case {
    const char* what;
    uint16_t ship, x;
    std::vector<uint16_t> cargo;
    uint32_t survivors;
  };
  // Transport 16 with two land units; carrier 23 with a fighter and a bomber.
  for (const Case& c : {Case{"transport at sea", 16, 20, {1, 4}, 0}, Case{"carrier at sea", 23, 20, {14, 15}, 0},
                        Case{"transport in port", 16, 11, {1}, 1}}) {
    SCOPED_TRACE(c.what);
    const uint16_t ship = create(2, c.ship, c.x, 10);
    for (uint16_t t : c.cargo) create(2, t, c.x, 10);
    call_(DeleteUnit, VM_FN(DeleteUnit), w(2), w(ship));
    uint32_t alive = 0;
    for (uint16_t s = 0; s < 128; ++s) alive += unit_record(2, s).type() != 255;
    EXPECT_EQ(alive, c.survivors);
    // The unit left in port is removed here, so that a case's survivors are never counted in the
    // next one.
    for (uint16_t s = 0; s < 128; ++s)
      if (unit_record(2, s).type() != 255) call_(DeleteUnit, VM_FN(DeleteUnit), w(2), w(s));
  }
}

// With each new unit placed after slot 0, the ring is 0, 11, 10 down to 1. Ten visits from slot 0
// end at slot 3, which leaves slots 2 and 1. The walk has to go on from a unit that its callback
// has just deleted.
TEST_F(GameUnitsLifeTest, AWalkVisitsTenUnitsSoAWholeStackDeletionLeavesTheEleventhAndTwelfth) {
  world().island({"0"}, 10, 10);
  for (uint16_t i = 0; i < 12; ++i) create(2, 1, 10, 10);
  EXPECT_EQ(call_(CountStackUnitsOfType, VM_FN(CountStackUnitsOfType), w(2), w(0), w(1)), 10u);
  call_(ForEachUnitInStack, VM_FN(ForEachUnitInStack), w(2), w(0), Dword{VM_FROM(DeleteUnit)});
  std::vector<uint16_t> left;
  for (uint16_t s = 0; s < 128; ++s)
    if (unit_record(2, s).type() != 255) left.push_back(s);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(ring(2, left[0]).size(), 2u) << "the survivors still form a ring";
}

TEST_F(GameUnitsLifeTest, SumsCountsAndCargoSpace) {
  world().island({"0"}, 10, 10);
  const uint16_t lone = create(2, 4, 10, 10);
  EXPECT_EQ(call_(SumStackStat, VM_FN(SumStackStat), w(2), w(lone), w(2)), 1u);
  // Role 2 (types 1 and 4) in slots 0, 2 and 3, a role-1 unit in slot 1; the walk from slot 2.
  create(2, 2, 10, 10);
  create(2, 1, 10, 10);
  create(2, 1, 10, 10);
  struct Case {
    uint16_t start, mode;
    uint16_t sum;
  };
  // The ring runs 0, 3, 2, 1. Mode 4 is tried from three starts because its result depends on
  // where the walk begins: 1 from slot 2, 0 from slot 0 and 2 from slot 3. Modes 0, 1 and 3 add
  // one value for each of the four units, mode 2 gives 4, and the unhandled mode 7 gives 0.
  for (const Case& c : {Case{2, 2, 4}, Case{2, 4, 1}, Case{0, 4, 0}, Case{3, 4, 2}, Case{2, 0, 3 + 2 + 1 + 1},
                        Case{2, 1, 3 + 1 + 1 + 1}, Case{2, 3, 2 + 2 + 1 + 1}, Case{2, 7, 0}})
    EXPECT_EQ(call_(SumStackStat, VM_FN(SumStackStat), w(2), w(c.start), w(c.mode)), c.sum)
        << "from " << c.start << " mode " << c.mode;
  EXPECT_EQ(call_(CountStackUnitsWithRole, VM_FN(CountStackUnitsWithRole), w(2), w(0), w(2)), 3u);
  // At sea: a transport (2 places) and a ship (3 places) carry three land units.
  const uint16_t ship = create(3, 16, 30, 30);
  create(3, 17, 30, 30);
  for (int i = 0; i < 3; ++i) create(3, 1, 30, 30);
  // Both ships' places count together, whichever ship the walk starts from: 2 + 3 - 3 = 2.
  EXPECT_EQ(call_(GetStackFreeCargoSpace, VM_FN(GetStackFreeCargoSpace), w(3), w(ship)), 2u);
  for (int i = 0; i < 3; ++i) create(3, 1, 30, 30);
  // Six land units on five places give 5 - 6 = -1. The result is not held at zero, so a caller
  // must read the word as signed.
  EXPECT_EQ(s16(call_(GetStackFreeCargoSpace, VM_FN(GetStackFreeCargoSpace), w(3), w(ship))), -1);
}

TEST_F(GameUnitsLifeTest, WakingAndActivating) {
  world().island({"0"}, 10, 10);
  world().human(1);
  struct Case {
    uint8_t status;
    uint8_t status_after, counter_after, moves_after;
  };
  // Work orders clear the counter; sentry, fortified and work orders restore the moves.
  for (const Case& c : {Case{0x01, 0x00, 5, 3}, Case{0x08 | 0x20, 0x20, 5, 3}, Case{0x42, 0x00, 0, 3},
                        Case{0x04 | 0x10, 0x10, 5, 1}}) {
    const UnitRecord u = world().unit(1, 0, 1, 10, 10);
    u.set_status(c.status);
    u.set_counter(5);
    u.set_moves_left(1);
    u.set_goto_x(4);
    forget_entries();
    call_(WakeUnitClearOrders, VM_FN(WakeUnitClearOrders), w(1), w(0));
    EXPECT_EQ(u.status(), c.status_after) << int{c.status};
    EXPECT_EQ(u.counter(), c.counter_after) << int{c.status};
    EXPECT_EQ(u.moves_left(), c.moves_after) << int{c.status};
    EXPECT_EQ(u.goto_x(), 255);
    EXPECT_EQ(entered(VM_FROM(DrawUnit)), (std::vector<std::pair<int16_t, int16_t>>{{1, 0}}));
    call_(DeleteUnit, VM_FN(DeleteUnit), w(1), w(0));
  }
  // Unloading: the sentried bomber gets its moves and fuel, every unit loses goto and direction.
  const UnitRecord ship = world().unit(2, 0, 23, 30, 30);
  const UnitRecord bomber = world().unit(2, 1, 15, 30, 30);
  // Moves and counter are emptied first, so the 24 and the 1 checked below can only come from the
  // callback.
  bomber.set_status(0x01);
  bomber.set_moves_left(0);
  bomber.set_counter(0);
  ship.set_goto_x(3);
  ship.set_last_dir(2);
  call_(ForEachUnitInStack, VM_FN(ForEachUnitInStack), w(2), w(0), Dword{VM_FROM(ActivateCargoUnitCallback)});
  EXPECT_EQ(bomber.status(), 0);
  EXPECT_EQ(bomber.moves_left(), 24);
  EXPECT_EQ(bomber.counter(), 1);
  EXPECT_EQ(ship.goto_x(), 255);
  EXPECT_EQ(ship.last_dir(), 255);
  EXPECT_EQ(ship.moves_left(), 15) << "awake units keep their moves";
}

// Each class-9 row reaches its own routine slot, and the units' segment filled every slot.
TEST_F(GameUnitsLifeTest, EachCallbackIsReachedThroughTheCallThroughTable) {
  // The two tables run in parallel: entry k here is the routine that address k below must lead to.
  const VmUnitCallbackFn expected[kGameUnitCallbackCount] = {
      DeleteUnit,       RateDefenderCallback,           AccumulateStackStatCallback,
      CountUnitOfTypeCallback, CountUnitWithRoleCallback, AccumulateCargoSpaceCallback,
      WakeSentryUnlessCarriedCallback, ActivateCargoUnitCallback, WakeShipCallback,
      WakeUnitClearOrders, DeleteLandUnitCallback, DeleteNonLandUnitCallback,
      DeleteAirUnitCallback};
  const uint32_t addresses[kGameUnitCallbackCount] = {0x11C016A4, 0x11C01A81, 0x11C01BFD, 0x11C01D32, 0x11C01DB6,
                                                       0x11C01E3C, 0x11C01F42, 0x11C01FDD, 0x11C02105, 0x11C02151,
                                                       0x11C0223C, 0x11C02287, 0x11C022D2};
  // The stub has to be a plain function pointer and cannot capture, so it reports through static
  // variables.
  static uint32_t reached;
  static std::vector<uint32_t> seen;
  for (uint32_t k = 0; k < kGameUnitCallbackCount; ++k) {
    EXPECT_EQ(game_routines.unit_callbacks[k], expected[k]) << k;
    const VmUnitCallbackFn kept = game_routines.unit_callbacks[k];
    game_routines.unit_callbacks[k] = [](uint32_t ret, uint16_t nation, uint16_t unit) {
      seen = {ret, nation, unit};
      return ++reached;
    };
    // If an address led to another slot, that slot's real routine would run and this count would
    // stay at 0.
    reached = 0;
    vm_call_unit_callback(addresses[k], 0x11C01F00, 5, 77);
    // The real routine goes back before the checks, so no later test in the process can run into
    // the stub.
    game_routines.unit_callbacks[k] = kept;
    EXPECT_EQ(reached, 1u) << std::hex << addresses[k];
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x11C01F00, 5, 77}));
    EXPECT_EQ(vm_find_far_code(addresses[k])->sig_class, kVmClassUnitCallback);
  }
}

// The stack needs a unit, as the address is used only when the walk has someone to call it for. An
// address is refused both when no routine starts there and when the routine found is of another
// class.
TEST_F(GameUnitsLifeTest, AWalkThroughAWrongAddressFaults6) {
  world().island({"0"}, 10, 10);
  create(2, 1, 10, 10);
  for (const uint32_t address : {0x11C016A5u, 0x10C00A71u}) {  // one byte off; a comparison (class 8)
    const CapturedFault f = capture_fault(
        [&] { rt_call_caller_pops(ForEachUnitInStack, 0x11F00010, uint16_t{2}, uint16_t{0}, address); });
    EXPECT_EQ(f.kind, 6) << std::hex << address;
    // The fault names the refused callback address, not the return address 0x11F00010 given to the
    // walk.
    EXPECT_EQ(f.address, address);
  }
}

}  // namespace
