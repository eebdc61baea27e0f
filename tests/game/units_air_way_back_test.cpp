// An air unit's way back (segment 11C0): the nearest base, a city before a carrier, the step past
// foreign squares, across the seam, and none without a base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/units/units_air_way_back.h"
#include "game/units/units_standins.h"
#include "game_function_test.h"
#include "support/game_rules.h"

namespace {

constexpr uint16_t kWayBackNation = 2, kWayBackForeign = 3, kWayBackFighter = 14, kWayBackCarrier = 23;

class AirWayBackTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    units_standin_notes = UnitsStandinNotes{};
    world().map(std::vector<std::string>(kGgMapHeight, std::string(kGgMapWidth, '1')));
    world().alive(0xFF);
    world().human(1);
  }
  // A city whose square's nation is its owner's, as GetTileOwner reads it.
  void city(uint16_t slot, uint16_t x, uint16_t y, uint16_t owner) {
    world().city(slot, x, y, owner);
    world().set_layer(kLayerUnits, x, y, static_cast<uint8_t>(owner));
  }
  int16_t way_back(uint16_t slot = 0) {
    return s16(call_(GetAirUnitReturnDirection, VM_FN(GetAirUnitReturnDirection), w(kWayBackNation), w(slot)));
  }
};

TEST_F(AirWayBackTest, NoBaseOrTheBaseItselfGivesNoStep) {
  world().unit(kWayBackNation, 0, kWayBackFighter, 20, 20);
  EXPECT_EQ(way_back(), 0) << "neither city nor carrier";
  city(0, 30, 30, kWayBackForeign);
  EXPECT_EQ(way_back(), 0) << "another nation's city is no base";
  city(1, 20, 20, kWayBackNation);
  EXPECT_EQ(way_back(), 0);
}

TEST_F(AirWayBackTest, ACityBeatsACarrierAtTheSameDistance) {
  world().unit(kWayBackNation, 0, kWayBackFighter, 20, 20);
  world().unit(kWayBackNation, 1, kWayBackCarrier, 20, 25);  // south, distance 5
  city(0, 25, 20, kWayBackNation);                    // east, distance 5
  EXPECT_EQ(way_back(), 3);
  // A nearer carrier wins.
  unit_record(kWayBackNation, 1).set_y(24);
  world().set_layer(kLayerUnits, 20, 24, kWayBackNation | 0x08);
  EXPECT_EQ(way_back(), 5);
}

TEST_F(AirWayBackTest, ABlockedStepGivesWayToACloserDiagonalElseToNone) {
  world().unit(kWayBackNation, 0, kWayBackFighter, 20, 20);
  city(0, 25, 20, kWayBackNation);
  world().unit(kWayBackForeign, 0, kWayBackFighter, 21, 20);
  EXPECT_EQ(way_back(), 2) << "north-east, the first that still gets closer";
  city(1, 21, 19, kWayBackForeign);
  EXPECT_EQ(way_back(), 4) << "south-east, past the foreign city";
  world().unit(kWayBackForeign, 1, kWayBackFighter, 21, 21);
  EXPECT_EQ(way_back(), 0) << "no step gets closer";
}

TEST_F(AirWayBackTest, FromColumnZeroToABaseInColumnSeventyNineTheStepIsWest) {
  world().unit(kWayBackNation, 0, kWayBackFighter, 0, 10);
  city(0, 79, 10, kWayBackNation);
  city(1, 5, 10, kWayBackNation);
  EXPECT_EQ(way_back(), 7);
  // A unit in the top row passes the rows off the map by: with the step east blocked, north-east
  // (row -1) would be closer; south-east is taken.
  world().unit(kWayBackNation, 1, kWayBackFighter, 40, 0);
  city(2, 45, 0, kWayBackNation);
  world().unit(kWayBackForeign, 0, kWayBackFighter, 41, 0);
  EXPECT_EQ(way_back(1), 4);
}

}  // namespace
