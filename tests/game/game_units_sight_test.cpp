// A unit's sight and contacts (what its nation sees, who is seen, whose sentries wake, the contact
// and the computer's targets, the stored units of a human city), the zone of control, the choice
// of a stack's defender, and the units a human city stores.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "game/ai/ai_objectives.h"
#include "game/map/map_squares.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_square_calls.h"
#include "game_units_test.h"

namespace {

class GameSightTest : public GameUnitsTest {
 protected:
  // A city whose square's units layer names its owner, as a founded city's square does.
  CityRecord city(uint16_t slot, uint16_t x, uint16_t y, uint16_t owner) {
    const CityRecord c = world().city(slot, x, y, owner);
    world().set_layer(kLayerUnits, x, y, static_cast<uint8_t>((world().layer(kLayerUnits, x, y) & 0x08) | owner));
    return c;
  }
  static std::pair<uint16_t, uint16_t> ring_square(uint16_t x, uint16_t y, uint32_t i) {
    return {static_cast<uint16_t>(x + GameRules::kDirDX[i]), static_cast<uint16_t>(y + GameRules::kDirDY[i])};
  }
  // HandleQorContact's nation, other nation and square at every entry since the fixture's start.
  std::vector<std::array<int16_t, 4>> contacts() const {
    std::vector<std::array<int16_t, 4>> out;
    for (const Entry& e : entries_)
      if (e.callee == kHandleQorContact) out.push_back(e.words);
    return out;
  }
  static constexpr uint32_t kHandleQorContact = 0x11680A07;
  uint32_t zoc(uint16_t nation, uint16_t x, uint16_t y) {
    return call_(IsSquareInForeignZOC, VM_FN(IsSquareInForeignZOC), w(nation), w(x), w(y));
  }
};

TEST_F(GameSightTest, BarbariansSetNoVisibilityOthersSeeTheirNeighbours) {
  world().island(std::vector<std::string>(9, std::string(9, '0')), 16, 16);
  world().human(1);
  create(0, 3, 20, 20);
  create(2, 1, 18, 18);
  for (uint32_t i = 1; i <= 8; ++i) {
    const auto [bx, by] = ring_square(20, 20, i);
    EXPECT_FALSE(seen(bx, by, 1 << 0)) << "barbarians, neighbour " << i;
    const auto [nx, ny] = ring_square(18, 18, i);
    EXPECT_TRUE(seen(nx, ny, 1 << 2)) << "nation 2, neighbour " << i;
  }
  for (uint32_t i = 9; i <= 24; ++i) {
    const auto [nx, ny] = ring_square(18, 18, i);
    EXPECT_FALSE(seen(nx, ny, 1 << 2)) << "one step of sight, square " << i;
  }
}

TEST_F(GameSightTest, ASeaUnitSeesOnlyOceanTwoStepsAwayALandUnitAllSixteen) {
  // Land in columns 22 to 24: from (20, 20) the squares two steps east are land.
  // Columns 22 to 24 by the sea unit, and 48 to 52 round the land unit.
  std::vector<std::string> sketch(7, "000" + std::string(26, '.'));
  for (size_t row = 0; row < 7; ++row) sketch[row] += row == 0 || row == 6 ? "....." : "00000";
  world().island(sketch, 22, 17);
  world().human(1);
  create(1, 19, 20, 20);  // a sea unit of sight 2
  create(1, 13, 50, 20);  // a land unit of sight 2
  for (uint32_t i = 9; i <= 24; ++i) {
    const auto [sx, sy] = ring_square(20, 20, i);
    EXPECT_EQ(seen(sx, sy, 1 << 1), sx < 22) << "sea unit, square " << i << " (" << sx << ", " << sy << ")";
    const auto [lx, ly] = ring_square(50, 20, i);
    EXPECT_TRUE(seen(lx, ly, 1 << 1)) << "land unit, square " << i;
  }
}

// The human has met every nation lately: no audience comes between the sighting and its result.
void sight_met_lately(uint16_t human) {
  for (uint16_t n = 0; n < 8; ++n) {
    gg_write16(gg::g_diplomacyStatus, human * 8u + n, gg_read16(gg::g_diplomacyStatus, human * 8u + n) | 1u);
    gg_write16(gg::g_diplomacyStatus, n * 8u + human, gg_read16(gg::g_diplomacyStatus, n * 8u + human) | 1u);
    gg_write16(gg::g_qorContactTurn, n, gg_word(gg::g_gameTurn));
  }
}

TEST_F(GameSightTest, AComputerUnitNextToAHumanCityBringsItsStoredUnitsOut) {
  world().island({"0000000000"}, 30, 20);
  world().human(1);
  const CityRecord human_city = city(3, 31, 20, 1);
  human_city.set_stored_unit(0, 1 | 0x40);
  const CityRecord computer_city = city(4, 38, 20, 3);
  computer_city.set_stored_unit(0, 1);
  sight_met_lately(1);
  create(2, 1, 32, 20);
  const uint16_t out = call_(FindUnitAtTile, VM_FN(FindUnitAtTile), w(31), w(20));
  ASSERT_NE(out, 0xFFFFu);
  EXPECT_EQ(unit_record(1, out).status(), 0x08 | 0x20) << "fortified, and a veteran";
  EXPECT_EQ(human_city.stored_unit(0), 255);
  EXPECT_EQ(human_city.status() & 0x04, 0x04);
  create(2, 1, 37, 20);
  EXPECT_EQ(computer_city.stored_unit(0), 1) << "a computer city keeps its stored units";
  EXPECT_EQ(computer_city.status(), 0);
}

TEST_F(GameSightTest, UnitsInCitiesAreNotMarkedSeenByTheirNeighbours) {
  world().island({"00....00"}, 30, 20);
  world().human(1);
  city(3, 31, 20, 2);
  const UnitRecord watcher = unit_record(3, create(3, 17, 32, 20));  // a ship, which a city does not mark
  const UnitRecord inside = unit_record(2, create(2, 1, 31, 20));
  EXPECT_EQ(inside.seen_by(), 1 << 2) << "no bit from the neighbours of a unit in a city";
  EXPECT_EQ(watcher.seen_by() & (1 << 2), 1 << 2) << "while it marks them seen";
  // A foreign unit standing in a city is not marked as seen by the unit arriving next to it.
  city(4, 36, 20, 3);
  const UnitRecord defender = unit_record(3, create(3, 1, 36, 20));
  const UnitRecord arriving = unit_record(2, create(2, 1, 37, 20));
  EXPECT_EQ(defender.seen_by() & (1 << 2), 0);
  EXPECT_EQ(arriving.seen_by() & (1 << 3), 1 << 3);
}

TEST_F(GameSightTest, ZonesOfControlSkipCitiesAndTellLandFromSea) {
  world().island({"000", "000", "000"}, 30, 20);
  city(3, 31, 21, 2);
  create(3, 1, 30, 20);
  EXPECT_EQ(zoc(2, 31, 21), 0u) << "a city square";
  EXPECT_EQ(zoc(2, 31, 20), 1u) << "land next to a land unit";
  create(3, 17, 33, 22);  // a ship at sea
  EXPECT_EQ(zoc(2, 32, 22), 0u) << "land next to the ship only";
  EXPECT_EQ(zoc(2, 34, 22), 1u) << "sea next to the ship";
  EXPECT_EQ(zoc(3, 34, 22), 0u) << "the ship's own nation";
}

TEST_F(GameSightTest, SentriesWakeButNotTheLandUnitsAShipCarries) {
  world().human(1);
  const UnitRecord ship = unit_record(3, create(3, 17, 25, 25));
  const UnitRecord carried = unit_record(3, create(3, 1, 25, 25));
  ship.set_status(0x01);
  carried.set_status(0x01);
  ship.set_goto_x(9);
  create(2, 17, 26, 25);
  EXPECT_EQ(ship.status(), 0);
  EXPECT_EQ(carried.status(), 0x01);
  EXPECT_EQ(ship.goto_x(), 255) << "at sea beside a ship at sea";
}

TEST_F(GameSightTest, LandUnitsMeetingHandTheContactOnceWithTheTargets) {
  world().island({"00000"}, 30, 20);
  world().human(1);
  call_.also_watch(kHandleQorContact, "HandleQorContact", kVmHookOnEntry);
  create(3, 1, 31, 20);
  ASSERT_TRUE(contacts().empty());
  create(2, 4, 32, 20);
  EXPECT_EQ(contacts(), (std::vector<std::array<int16_t, 4>>{{2, 3, 32, 20}}));
  using Slots = std::vector<std::array<int16_t, 4>>;
  EXPECT_EQ(GameWorld::objectives(2), (Slots{{31, 20, 1, 3}}));
  EXPECT_EQ(GameWorld::objectives(3), (Slots{{32, 20, 2, 2}}));
  // Peace (bit 0x02) keeps the targets out but not the contact; a ship beside land makes none. (The
  // grievance, 0x08, keeps the meeting from deciding on war or peace again.)
  forget_entries();
  for (const uint16_t n : {2, 3}) call_(RebuildAiObjectives, VM_FN(RebuildAiObjectives), w(n));
  gg_write16(gg::g_diplomacyStatus, 2 * 8 + 3, 0x0B);
  create(2, 4, 32, 20);
  EXPECT_EQ(contacts().size(), 1u);
  EXPECT_TRUE(GameWorld::objectives(2).empty());
  EXPECT_EQ(GameWorld::objectives(3), (Slots{{32, 20, 2, 2}}));
  forget_entries();
  create(2, 17, 31, 21);
  EXPECT_TRUE(contacts().empty());
}

TEST_F(GameSightTest, TwoStepsAwayFarSightedUnitsNoticeAndSubmarinesStayHidden) {
  world().human(1);
  // Nation 3's far-sighted ship two steps east, sentried and on its way somewhere.
  const UnitRecord watcher = unit_record(3, create(3, 19, 22, 20));
  watcher.set_status(0x01);
  watcher.set_goto_x(5);
  const UnitRecord arriving = unit_record(2, create(2, 19, 20, 20));
  EXPECT_EQ(watcher.status(), 0);
  EXPECT_EQ(watcher.goto_x(), 255);
  EXPECT_EQ(arriving.seen_by() & (1 << 3), 1 << 3);
  EXPECT_EQ(watcher.seen_by() & (1 << 2), 1 << 2) << "seen back by a far-sighted sea unit at sea";
  // A submarine is neither seen nor noticed from two steps.
  const UnitRecord sub = unit_record(4, create(4, 22, 20, 30));
  const UnitRecord ship = unit_record(5, create(5, 19, 22, 30));
  ship.set_status(0x01);
  const UnitRecord sub2 = unit_record(4, create(4, 22, 22, 32));
  EXPECT_EQ(ship.status(), 0x01) << "the submarine arriving is not noticed";
  EXPECT_EQ(sub.seen_by() & (1 << 5), 0) << "the submarine is not seen";
  EXPECT_EQ(sub2.seen_by() & (1 << 5), 0);
}

TEST_F(GameSightTest, CheckingForForeignUnitsShowsTheHumanWhatIsThere) {
  world().island({"000"}, 30, 20);
  world().human(1);
  city(3, 32, 20, 3);
  city_record(3).set_size(4);
  const UnitRecord them = unit_record(3, create(3, 1, 32, 20));
  create(3, 17, 29, 20);  // a ship: not of the square's kind
  const uint32_t found = call_(CheckAdjacentForeignUnits, VM_FN(CheckAdjacentForeignUnits), w(1), w(31), w(20));
  EXPECT_EQ(found, 1u);
  EXPECT_EQ(them.seen_by() & (1 << 1), 1 << 1);
  EXPECT_TRUE(seen(32, 20, 1 << 1));
  EXPECT_EQ(city_record(3).seen_size(), 4);
  EXPECT_TRUE(redrawn(32, 20));
  EXPECT_FALSE(redrawn(29, 20));
  // A computer player's check changes nothing; at sea only the ship counts.
  forget_entries();
  EXPECT_EQ(call_(CheckAdjacentForeignUnits, VM_FN(CheckAdjacentForeignUnits), w(2), w(31), w(20)), 1u);
  EXPECT_TRUE(redrawn().empty());
  EXPECT_EQ(call_(CheckAdjacentForeignUnits, VM_FN(CheckAdjacentForeignUnits), w(2), w(28), w(21)), 1u);
  EXPECT_EQ(call_(CheckAdjacentForeignUnits, VM_FN(CheckAdjacentForeignUnits), w(3), w(28), w(21)), 0u);
  EXPECT_EQ(call_(CheckAdjacentForeignUnits, VM_FN(CheckAdjacentForeignUnits), w(2), w(30), w(20)), 0u)
      << "land beside the ship only";
  EXPECT_EQ(call_(IsAdjacentToForeignUnit, VM_FN(IsAdjacentToForeignUnit), w(2), w(30), w(20)), 1u)
      << "land and sea alike";
  EXPECT_EQ(call_(IsAdjacentToForeignUnit, VM_FN(IsAdjacentToForeignUnit), w(2), w(30), w(23)), 0u);
}

// ---- Defenders ----

using GameDefenderTest = GameSightTest;

// The square queries keep what they found on the host from one caller to the next: the buffer's
// pointer moved to another block, to a block too small to keep whole and back, the unit table's
// segment moved to other host bytes, and the block freed under its pointer are each seen by the
// next caller, which answers from the bytes there now or makes the calls, faulting where they fault.
TEST_F(GameSightTest, SquareQueriesFollowTheBufferAndTheTablesFromCallerToCaller) {
  world().island({"3"}, 5, 7);
  const uint16_t slot = create(2, 1, 5, 7);
  ASSERT_NE(slot, 0xFFFF);
  struct Seen {
    bool on_host;
    uint32_t terrain, unit;
  };
  const auto ask = [] {
    UnitsSquareCalls q(0x10080123);
    const bool on_host = q.on_host();
    const uint32_t terrain = q.terrain(5, 7);
    const Seen s{on_host, terrain, q.unit_at(5, 7)};
    q.flush();
    return s;
  };
  const auto expect = [&](const char* what, bool on_host, uint32_t terrain, uint32_t unit) {
    const Seen s = ask();
    EXPECT_EQ(s.on_host, on_host) << what;
    EXPECT_EQ(s.terrain, terrain) << what;
    EXPECT_EQ(s.unit, unit) << what;
  };
  expect("the world's buffer", true, 3, slot);

  const uint32_t at = 7u * 320 + 5;
  const FarPtr first = world().screen_buffer();
  const uint16_t other_block = GlobalAlloc(0x42, kScreenBufferBytes);
  const FarPtr other = GlobalLock(other_block);
  vm_write8(vm_far_add(other, at), vm_read8(vm_far_add(first, at + 20 * 320)));  // a sea square's colour
  const FarPtr small = GlobalLock(GlobalAlloc(0x42, at + 161));
  vm_write8(vm_far_add(small, at), vm_read8(vm_far_add(first, at)));
  gg_write32(gg::g_lpScreenBuffer, 0, other);
  expect("another block", true, kGgTerrainOcean, 0xFFFF);
  gg_write32(gg::g_lpScreenBuffer, 0, small);
  expect("a block too small", false, 3, 0xFFFF);
  gg_write32(gg::g_lpScreenBuffer, 0, first);
  expect("the world's buffer again", true, 3, slot);

  // The unit's record on other host bytes says it has left the square the layer still gives it.
  DescriptorEntry& d = vm_descriptor_table[gg::g_units.segment >> 3];
  uint8_t* const bytes = d.base;
  std::vector<uint8_t> moved(bytes, bytes + d.limit + 1);
  d.base = moved.data();
  vm_descriptor_seal(d, gg::g_units.segment);
  unit_record(2, slot).set_x(6);
  expect("the table's segment moved", true, 3, 0xFFFF);
  d.base = bytes;
  vm_descriptor_seal(d, gg::g_units.segment);

  gg_write32(gg::g_lpScreenBuffer, 0, other);
  GlobalUnlock(other_block);
  ASSERT_EQ(GlobalFree(other_block), 0);
  EXPECT_EQ(capture_fault(ask).kind, kVmFaultInvalidSelector);
  gg_write32(gg::g_lpScreenBuffer, 0, first);
}

TEST_F(GameDefenderTest, ALoneUnitIsReturnedUnrated) {
  create(2, 1, 10, 10);
  gg_set_word(gg::g_bestDefenderRating, 777);
  EXPECT_EQ(call_(FindBestDefenderInStack, VM_FN(FindBestDefenderInStack), w(2), w(0)), 0u);
  EXPECT_EQ(call_(FindBestDefenderOnSquare, VM_FN(FindBestDefenderOnSquare), w(2), w(0)), 0u);
  EXPECT_EQ(gg_word(gg::g_bestDefenderRating), 777u);
}

TEST_F(GameDefenderTest, AtSeaTheShipDefendsItsCargo) {
  create(2, 4, 10, 10);
  const uint16_t ship = create(2, 17, 10, 10);
  create(2, 4, 10, 10);
  EXPECT_EQ(call_(FindBestDefenderInStack, VM_FN(FindBestDefenderInStack), w(2), w(0)), ship);
  EXPECT_EQ(s16(gg_word(gg::g_bestDefenderRating)), 16) << "defence 1 x 16";
}

TEST_F(GameDefenderTest, FortifiedFirstThenTheFirstMetOfEqualRatings) {
  world().island({"0.........0"}, 10, 10);
  create(2, 1, 10, 10);
  create(2, 1, 10, 10);
  unit_record(2, 1).set_status(0x08);
  EXPECT_EQ(call_(FindBestDefenderInStack, VM_FN(FindBestDefenderInStack), w(2), w(0)), 1u);
  EXPECT_EQ(s16(gg_word(gg::g_bestDefenderRating)), 2 * 8 * 3) << "factor 2, defence 1, fortified";
  unit_record(2, 0).set_status(0x08);
  for (uint16_t start : {0, 1})
    EXPECT_EQ(call_(FindBestDefenderInStack, VM_FN(FindBestDefenderInStack), w(2), w(start)), start);
  // On terrain of factor 1 a veteran of defence 2 and a unit of defence 3 both rate 48.
  vm_write8(gg_byte_addr(gg::g_terrainTypes, 0 * 8 + 1), 1);
  const uint16_t veteran = create(3, 8, 20, 10);
  const uint16_t plain = create(3, 4, 20, 10);
  unit_record(3, veteran).set_status(0x20);
  for (uint16_t start : {veteran, plain}) {
    EXPECT_EQ(call_(FindBestDefenderInStack, VM_FN(FindBestDefenderInStack), w(3), w(start)), start);
    EXPECT_EQ(s16(gg_word(gg::g_bestDefenderRating)), 48);
  }
}

TEST_F(GameDefenderTest, OnTheSquareNothingAboveZeroKeepsTheGivenUnit) {
  world().island({"0"}, 10, 10);
  create(2, 26, 10, 10);  // defence 0
  create(2, 26, 10, 10);
  EXPECT_EQ(call_(FindBestDefenderOnSquare, VM_FN(FindBestDefenderOnSquare), w(2), w(1)), 1u);
  // Carried land units at sea are not rated at all.
  create(3, 26, 30, 30);
  create(3, 1, 30, 30);
  EXPECT_EQ(call_(FindBestDefenderOnSquare, VM_FN(FindBestDefenderOnSquare), w(3), w(1)), 1u);
}

// ---- Units stored in cities ----

class GameStoredUnitsTest : public GameSightTest {
 protected:
  void SetUp() override {
    GameSightTest::SetUp();
    world().island({"000"}, 10, 10);
    world().human(1);
  }
  // A fortified unit of the human's city 7 on its square.
  UnitRecord defender(uint16_t slot, uint8_t status = 0x08, uint8_t home = 7) {
    const UnitRecord u = world().unit(1, slot, 1, 11, 10);
    u.set_status(status);
    u.set_home_city(home);
    return u;
  }
};

TEST_F(GameStoredUnitsTest, TheLowestFortifiedStaysTheNextTwoAreStoredWithoutLoss) {
  const CityRecord c = city(7, 11, 10, 1);
  c.set_status(0x04);
  defender(0);
  defender(1, 0x04);        // fortifying only
  defender(2, 0x08 | 0x20);  // a veteran
  defender(3, 0x08, 8);     // another city's
  defender(4, 0x01);        // sentried
  defender(5);
  defender(6);              // a third to store: no byte left
  gg_set_word(gg::g_countCasualties, 1);
  call_(StoreCityFortifiedUnits, VM_FN(StoreCityFortifiedUnits), w(7));
  EXPECT_EQ(c.stored_unit(0), 1 | 0x40);
  EXPECT_EQ(c.stored_unit(1), 1);
  std::vector<uint16_t> left;
  for (uint16_t s = 0; s < 8; ++s)
    if (unit_record(1, s).type() != 255) left.push_back(s);
  EXPECT_EQ(left, (std::vector<uint16_t>{0, 1, 3, 4, 6}));
  EXPECT_EQ(gg_read16(gg::g_unitsLost, 1 * 28 + 1), 0u) << "storing is no loss";
  EXPECT_EQ(gg_word(gg::g_countCasualties), 1u);
  EXPECT_EQ(gg_word(gg::g_silentUnitUpdates), 0u);
  EXPECT_EQ(c.status() & 0x04, 0);
  EXPECT_EQ(gg_read16(gg::g_activeUnits, 1 * 28 + 1), 5u);
}

TEST_F(GameStoredUnitsTest, StoredUnitsComeBackFortifiedAndVeteransAsVeterans) {
  const CityRecord c = city(7, 11, 10, 1);
  c.set_stored_unit(0, 4 | 0x40);
  c.set_stored_unit(1, 1);
  call_(RestoreCityStoredUnits, VM_FN(RestoreCityStoredUnits), w(7));
  EXPECT_EQ(unit_record(1, 0).type(), 4);
  EXPECT_EQ(unit_record(1, 0).status(), 0x08 | 0x20);
  EXPECT_EQ(unit_record(1, 1).type(), 1);
  EXPECT_EQ(unit_record(1, 1).status(), 0x08);
  EXPECT_EQ(c.stored_unit(0), 255);
  EXPECT_EQ(c.stored_unit(1), 255);
  EXPECT_EQ(c.status(), 0x04);
  EXPECT_TRUE(redrawn().empty()) << "brought out silently";
  EXPECT_EQ(gg_word(gg::g_silentUnitUpdates), 0u);
}

TEST_F(GameStoredUnitsTest, AFullTableKeepsTheBytesAndStillMarksTheUnitsOut) {
  const CityRecord c = city(7, 11, 10, 1);
  c.set_stored_unit(0, 1);
  c.set_stored_unit(1, 4 | 0x40);
  gg_set_word(gg::g_silentUnitUpdates, 1);
  for (uint16_t s = 0; s <= 126; ++s) create(1, 1, s % 80, 30 + s / 80);
  gg_set_word(gg::g_silentUnitUpdates, 0);
  gg_set_word(gg::g_unitLimitWarned, 1);
  call_(RestoreCityStoredUnits, VM_FN(RestoreCityStoredUnits), w(7));
  EXPECT_EQ(c.stored_unit(0), 1);
  EXPECT_EQ(c.stored_unit(1), 4 | 0x40);
  EXPECT_EQ(c.status(), 0x04);
}

TEST_F(GameStoredUnitsTest, AComputerCityIsLeftAlone) {
  world().human(2);
  const CityRecord c = city(7, 11, 10, 1);
  defender(0);
  defender(1);
  defender(2);
  c.set_stored_unit(1, 4);
  call_(StoreCityFortifiedUnits, VM_FN(StoreCityFortifiedUnits), w(7));
  call_(RestoreCityStoredUnits, VM_FN(RestoreCityStoredUnits), w(7));
  EXPECT_EQ(c.stored_unit(0), 255);
  EXPECT_EQ(c.stored_unit(1), 4);
  EXPECT_EQ(c.status(), 0);
  for (uint16_t s = 0; s < 3; ++s) EXPECT_EQ(unit_record(1, s).type(), 1) << s;
  EXPECT_EQ(unit_record(1, 3).type(), 255);
}

}  // namespace
