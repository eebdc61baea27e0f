// The computer players' production re-choice by body or everywhere with the count of units in
// production kept right, the unloading square with the most free land, and the transports sent to a
// human city that has lost its defenders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities_production_fixture.h"
#include "game/ai/ai_production.h"

namespace {

// Drives the computer players' production and transport routines through the emulated call helper,
// on small worlds built square by square. Each test sets up cities, units, land and diplomacy
// words, makes the call, then reads the result from the return value, from game memory or from the
// fixture's list of cities that chose again. The helpers below share one layout for the production
// counts: a row of 28 words per nation, indexed by unit type. Setup order matters within a test,
// since later expectations build on the units and land left by earlier steps.
class AiProductionTest : public ProductionTest {
 protected:
  static int16_t in_production(int16_t nation, int16_t type) {
    return static_cast<int16_t>(gg_read16(gg::g_unitsInProduction, 28u * static_cast<uint32_t>(nation) + static_cast<uint32_t>(type)));
  }
  static void set_in_production(int16_t nation, int16_t type, int16_t n) {
    gg_write16(gg::g_unitsInProduction, 28u * static_cast<uint32_t>(nation) + static_cast<uint32_t>(type), static_cast<uint16_t>(n));
  }
  // Returns a direction from 1 to 8, 0 for staying on the ship's own square, or -1 when there is
  // no candidate; the cast keeps -1 signed.
  int16_t unloading(int16_t nation, uint16_t x, uint16_t y) {
    return static_cast<int16_t>(call_(FindBestUnloadingDirection, VM_FN(FindBestUnloadingDirection), w(nation), w(x), w(y)));
  }
};

TEST_F(AiProductionTest, AChangeOnOneBodyChoosesAgainThereAndANewAdvanceEverywhere) {
  world().city(1, kX + 2, kY + 2, kAi).set_production(0xFF);
  world().city(2, kX + 21, kY + 1, kAi).set_production(0xFF);  // the land mass to the east
  world().city(3, kX - 2, kY - 2, kHuman);
  // Status 255 marks the slot free, so this city must be skipped although its owner still reads as
  // the computer.
  world().city(4, kX - 3, kY + 3, kAi).set_status(255);
  const uint16_t east = body_at(kX + 21, kY + 1);
  call_(AIReconsiderCityProduction, VM_FN(AIReconsiderCityProduction), w(kAi), w(east));
  EXPECT_EQ(chosen_for, std::vector<int16_t>{2});
  chosen_for.clear();
  // Body -1 stands for every body, which brings in city 0 and city 1 as well as the eastern one.
  call_(AIReconsiderCityProduction, VM_FN(AIReconsiderCityProduction), w(kAi), w(-1));
  EXPECT_EQ(chosen_for, (std::vector<int16_t>{0, 1, 2})) << "neither another nation's city nor a free slot";
}

// City 0 chooses the settlers (0) at 60, or improvement 4 (-4) once it is known and the city is in
// disorder.
TEST_F(AiProductionTest, TheCountOfUnitsInProductionFollowsTheChoice) {
  struct Case {
    const char* what;
    // Codes from 0 up are unit types and negative ones improvements, so only a unit on either side
    // of the change moves a count: from type 1 to type 0, 5 drops to 4 and 2 rises to 3.
    int8_t before;
    bool disorder;
    int16_t after, settlers, type1;  // the counts of types 0 and 1 after, from 2 and 5
  } cases[] = {
      {"a unit for a unit", 1, false, 0, 3, 4},
      {"an improvement for a unit", 1, true, -4, 2, 4},
      {"a unit for an improvement", -2, false, 0, 3, 5},
      {"an improvement for an improvement", -2, true, -4, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    learn(kAi, 12);
    city_.set_status(c.disorder ? CITY_DISORDER : 0);
    city_.set_production(static_cast<uint8_t>(c.before));
    set_in_production(kAi, 0, 2);
    set_in_production(kAi, 1, 5);
    call_(ReselectCityProduction, VM_FN(ReselectCityProduction), w(kCity));
    EXPECT_EQ(city_.production_code(), c.after);
    EXPECT_EQ(in_production(kAi, 0), c.settlers);
    EXPECT_EQ(in_production(kAi, 1), c.type1);
  }
}

// A coast of land along row 12 (columns 10 to 14), ocean above it.
TEST_F(AiProductionTest, TheUnloadingSquareWithTheMostFreeLand) {
  world().island({"00000"}, 10, 12);
  EXPECT_EQ(unloading(kAi, 12, 10), 4) << "three squares of land below 4, 5 and 6: the first";
  EXPECT_EQ(unloading(kAi, 12, 11), 0) << "the ship's own three against its neighbours' three";
  world().unit(kHuman, 0, 1, 11, 12);
  world().unit(kHuman, 1, 1, 12, 12);
  EXPECT_EQ(unloading(kAi, 12, 10), 4) << "4 keeps 13 and 14, 6 has only 10";
  // This blocks direction 4, leaving 5 with column 13 and 6 with column 10: one free square each,
  // and the tie goes to the lower direction.
  world().unit(kHuman, 2, 1, 13, 11);
  EXPECT_EQ(unloading(kAi, 12, 10), 5) << "an occupied ocean square is no candidate";

  // The units go first, so that only the worked land decides the next two results.
  for (uint16_t u = 0; u < 3; ++u) remove_unit(kHuman, u);
  for (uint16_t x = 12; x <= 14; ++x) world().set_layer(kLayerWorkingNation, x, 12, kHuman);
  EXPECT_EQ(unloading(kAi, 12, 10), 4) << "at war the human's worked land counts";
  gg_write16(gg::g_diplomacyStatus, kAi * 8 + kHuman, 2);
  EXPECT_EQ(unloading(kAi, 12, 10), 6) << "at peace it does not: 4 has none left, 5 one, 6 two";

  world().island(std::vector<std::string>(5, "00000"), 10, 10);
  EXPECT_EQ(unloading(kAi, 12, 12), -1) << "land all around";
}

// The human's city at (30, 20) on its land; the ocean starts five columns west.
TEST_F(AiProductionTest, HostileLoadedTransportsWithinThreeTurnsSailForTheCity) {
  // Frees the computer's unit slot 0, because the ships below are numbered from 0 for each nation.
  remove_unit(kAi, 0);
  world().island(std::vector<std::string>(5, "00000"), kX - 2, kY - 2);
  city_record(kCity).set_status(255);
  const CityRecord city = world().city(kCity, kX, kY, kHuman);
  struct Ship {
    const char* what;
    int16_t nation;
    // The reach is strict: 14 is below 3 x 5 = 15 and sails, 15 does not. The last three ships lie
    // within reach, so each is held back by its cargo or nation alone.
    uint16_t x, y;
    bool cargo;
    bool sent;
  } ships[] = {
      {"a loaded transport 14 away", kAi, kX - 14, kY, true, true},
      {"a loaded transport 15 away (3 x 5 moves)", kAi, kX - 15, kY, true, false},
      {"an empty transport", kAi, kX - 6, kY + 5, false, false},
      {"a transport of a nation at peace", 4, kX - 6, kY - 6, true, false},
      {"the human's own transport", kHuman, kX - 8, kY - 8, true, false},
  };
  gg_write16(gg::g_diplomacyStatus, 4 * 8 + kHuman, 2);
  uint16_t slot[8] = {};
  std::vector<UnitRecord> transports;
  for (const Ship& s : ships) {
    // The counter steps once for the transport and again for its cargo, so the computer's ships
    // take slots 0, 2 and 4.
    transports.push_back(world().unit(static_cast<uint16_t>(s.nation), slot[s.nation]++, 24, s.x, s.y));
    if (s.cargo) world().unit(static_cast<uint16_t>(s.nation), slot[s.nation]++, 2, s.x, s.y);
  }
  call_(SendAITransportsToEmptyCity, VM_FN(SendAITransportsToEmptyCity), w(kCity));
  for (size_t i = 0; i < transports.size(); ++i) {
    SCOPED_TRACE(ships[i].what);
    // A goto of 255 means no destination, which the ships not sent must still hold.
    EXPECT_EQ(transports[i].goto_x(), ships[i].sent ? city.x() : 255);
    EXPECT_EQ(transports[i].goto_y(), ships[i].sent ? city.y() : 255);
  }
}

}  // namespace
