// Destroying a city: the record freed and every reference to it gone (trade routes, wonders, the
// owner's units homed there, its ships), the counts, the square, the site layer given back from
// its copy, and the map redrawn only when the square lies inside the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_destroy.h"
#include "game/map/map_squares.h"
#include "support/game_world.h"

namespace {

// The city and every unit and city of the first test lie within the block of land that SetUp lays
// out around this square.
constexpr uint16_t kDesOwner = 3, kDesOther = 4, kDesCity = 5, kDesX = 30, kDesY = 20;
constexpr uint16_t kDesLand = 1, kDesShip = 19;

class DestroyCityTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    world().alive(0xFF);
    world().human(kHuman);
    // Eleven columns and nine rows starting at 25, 16 put the city's square 30, 20 in the middle:
    // 25 + 5 and 16 + 4.
    world().island({"22222222222", "22222222222", "22222222222", "22222222222", "22222222222", "22222222222",
                    "22222222222", "22222222222", "22222222222"},
                   25, 16);
  }
  // The square is passed separately from the city number, so a test that founds the city elsewhere
  // must pass that same square here as well.
  void destroy(uint16_t city = kDesCity, uint16_t x = kDesX, uint16_t y = kDesY) {
    call_(DestroyCity, VM_FN(DestroyCity), w(city), w(x), w(y));
  }
  // Counts the trace entries equal to the name followed by ">". The comparison is of the whole
  // string, so a longer name that merely starts alike is not counted.
  long entered(const char* name) const {
    const std::vector<std::string> trace = call_.trace();
    return std::count(trace.begin(), trace.end(), std::string(name) + ">");
  }
  static bool alive(uint16_t nation, uint16_t slot) { return unit_record(nation, slot).type() != 255; }
};

TEST_F(DestroyCityTest, EveryReferenceToTheCityGoesAndTheRecordIsFree) {
  const CityRecord c = world().city(kDesCity, kDesX, kDesY, kDesOwner, 3);
  // A positive production is a unit type, counted per nation: owner 3 and type 7 use counter 3 *
  // 28 + 7 = 91, set to 2 below and expected to fall to 1.
  c.set_production(7);
  world().city(0, 26, 17, kDesOwner).set_trade_city(1, kDesCity);
  world().city(1, 34, 23, kDesOther).set_trade_city(0, kDesCity);
  city_record(2).set_trade_city(2, kDesCity);  // a free record's route too
  // Two entries name the doomed city and entry 4 names city 0, so the test tells replacing the
  // matching entries from wiping the whole table.
  gg_write16(gg::g_wonderCities, 3, kDesCity);
  gg_write16(gg::g_wonderCities, 21, kDesCity);
  gg_write16(gg::g_wonderCities, 4, 0);
  gg_write16(gg::g_qorCityCount, kDesOwner, 1);
  gg_write16(gg::g_unitsInProduction, kDesOwner * 28 + 7, 2);
  // With the log emptied first, the bytes read at the end are exactly those this one call
  // appended.
  gg_set_word(gg::g_replayLogLength, 0);
  // The owner's units homed here (one far away), one homed elsewhere, another nation's homed here.
  world().unit(kDesOwner, 4, kDesLand, 26, 22).set_home_city(kDesCity);
  world().unit(kDesOwner, 9, kDesLand, 33, 17).set_home_city(0);
  // Home numbers are matched for the owner's units only, so this one survives although it holds
  // the same home number as the unit lost above.
  world().unit(kDesOther, 2, kDesLand, 34, 22).set_home_city(kDesCity);
  // In the city: a land unit and a ship of the owner, both homed elsewhere.
  world().unit(kDesOwner, 0, kDesLand, kDesX, kDesY).set_home_city(0);
  // The home is city 0, so only standing in the destroyed city can cost this ship its life. The
  // land unit beside it differs in type alone and must survive.
  world().unit(kDesOwner, 1, kDesShip, kDesX, kDesY).set_home_city(0);
  destroy();

  EXPECT_TRUE(c.is_free());
  EXPECT_EQ(gg_read16(gg::g_qorCityCount, kDesOwner), 0) << "down by one, also for the last city";
  EXPECT_EQ(gg_read16(gg::g_unitsInProduction, kDesOwner * 28 + 7), 1);
  EXPECT_EQ(city_record(0).trade_city(1), 255);
  EXPECT_EQ(city_record(1).trade_city(0), 255);
  EXPECT_EQ(city_record(2).trade_city(2), 255);
  EXPECT_EQ(gg_read16(gg::g_wonderCities, 3), 128) << "lost for good";
  EXPECT_EQ(gg_read16(gg::g_wonderCities, 21), 128);
  EXPECT_EQ(gg_read16(gg::g_wonderCities, 4), 0);
  EXPECT_FALSE(alive(kDesOwner, 4)) << "homed here";
  EXPECT_TRUE(alive(kDesOwner, 9));
  EXPECT_TRUE(alive(kDesOther, 2)) << "another nation's unit keeps its home byte";
  EXPECT_TRUE(alive(kDesOwner, 0)) << "a land unit in the city stays";
  EXPECT_FALSE(alive(kDesOwner, 1)) << "a ship in the city is lost";
  EXPECT_EQ(call_(GetTileImprovements, VM_FN(GetTileImprovements), w(kDesX), w(kDesY)), 0u);
  // The buffer takes its size from the log's own length, so the comparison also fails on a surplus
  // or a missing byte. The last three bytes are the city's number, x and y.
  std::vector<uint8_t> log(gg_word(gg::g_replayLogLength));
  vm_read_bytes(gg_addr(gg::g_replayLog), log.data(), static_cast<uint32_t>(log.size()));
  EXPECT_EQ(log, (std::vector<uint8_t>{0x10, 50, 255, kDesCity, kDesX, kDesY}));
}

TEST_F(DestroyCityTest, ACaptorsUnitsInTheCityLeaveTheOwnersStackOfTheSameSlotElsewhere) {
  world().city(kDesCity, kDesX, kDesY, kDesOwner, 1);
  // Both nations use slot 3 on purpose. Taking the slot from the unit on the square but the nation
  // from the city's owner would hit the ship at 26, 17 instead.
  world().unit(kDesOther, 3, kDesLand, kDesX, kDesY);           // the captor in the city
  world().unit(kDesOwner, 3, kDesShip, 26, 17).set_home_city(0);  // the owner's ship of that slot, at sea
  destroy();
  EXPECT_TRUE(alive(kDesOwner, 3));
  EXPECT_TRUE(alive(kDesOther, 3));
}

TEST_F(DestroyCityTest, AnImprovementInProductionCountsNoUnitAndTheHumanLearnsTheSquareOnlyWhenSeen) {
  for (const bool seen : {false, true}) {
    SCOPED_TRACE(seen);
    const CityRecord c = world().city(kDesCity, kDesX, kDesY, kDesOwner, 3);
    // Stored as the byte 253, which is -3 when read as signed. Negative values stand for
    // improvements, and those have no unit counter to lower.
    c.set_production(static_cast<uint8_t>(-3));
    // The whole table is filled with 5 so that a stray change at any index shows, such as 3 * 28 -
    // 3 = 81 if the negative value were used as a unit type.
    for (uint32_t i = 0; i < gg::g_unitsInProduction.count; ++i) gg_write16(gg::g_unitsInProduction, i, 5);
    // This is what the human remembers of the square. It must drop to 0 when his visibility bit is
    // set and stay at 9 when it is not.
    world().known(kDesX, kDesY, 0x09);
    gg_write8(gg::g_tileVisibility, kDesX * 50 + kDesY, seen ? 1u << kHuman : 0u);
    destroy();
    for (uint32_t i = 0; i < gg::g_unitsInProduction.count; ++i) ASSERT_EQ(gg_read16(gg::g_unitsInProduction, i), 5) << i;
    EXPECT_EQ(call_(GetKnownTileImprovements, VM_FN(GetKnownTileImprovements), w(kDesX), w(kDesY)), seen ? 0u : 9u);
  }
}

TEST_F(DestroyCityTest, TheSiteLayerTakesBackItsCopyWhereNoOtherCityIsNearAndNeverOffTheMap) {
  // Gives the index at which an offset stands in the first 45 entries of the direction tables, or
  // -1 if it is not there. The words are read as signed because offsets run below zero.
  const auto entry = [](int dx, int dy) {
    for (int d = 0; d < 45; ++d)
      if (s16(gg_read16(gg::g_dirDX, static_cast<uint32_t>(d))) == dx && s16(gg_read16(gg::g_dirDY, static_cast<uint32_t>(d))) == dy)
        return d;
    return -1;
  };
  struct Case {
    uint16_t x, y;
    bool neighbour;  // another city three squares east
  };
  // The last two cases put the city at the map's borders: column 0 makes the offsets wrap to
  // columns 76 to 79, and rows 1 and 48 push some of them off the top and bottom.
  for (const Case& c : {Case{kDesX, kDesY, false}, Case{kDesX, kDesY, true}, Case{0, 1, false}, Case{50, 48, false}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + (c.neighbour ? " beside another" : ""));
    world().city(kDesCity, c.x, c.y, kDesOwner, 3);
    if (c.neighbour) world().city(6, static_cast<uint16_t>(c.x + 3), c.y, kDesOther, 3);
    for (uint16_t x = 0; x < 80; ++x) {
      for (uint16_t y = 0; y < 50; ++y) {
        // Filled after the cities are placed, so nothing written by placing them remains. The live
        // layer holds 3 everywhere and the copy 10 to 16, so each byte tells which layer it came
        // from.
        world().set_layer(kLayerWorkingNation, x, y, kDesOwner);
        world().set_layer({80, 50}, x, y, static_cast<uint8_t>(10 + (x + y) % 7));
      }
    }
    destroy(kDesCity, c.x, c.y);
    for (int dx = -4; dx <= 4; ++dx) {
      for (int dy = -4; dy <= 4; ++dy) {
        const int y = c.y + dy;
        if (y < 0 || y >= 50) continue;
        // Columns wrap while rows do not. Adding 80 before the remainder keeps the value from
        // going negative: column 0 with offset -4 gives 76.
        const auto x = static_cast<uint16_t>((c.x + dx + 80) % 80);
        const int d = entry(dx, dy);
        // Entries beyond the radius within 3 of the other city keep their byte.
        const bool near_other = c.neighbour && std::max(std::abs(dx - 3), std::abs(dy)) +
                                                       std::min(std::abs(dx - 3), std::abs(dy)) / 2 < 4;
        // Entries 0 to 20 are restored even beside another city; later ones depend on the
        // distance, the longer side plus half the shorter. With the neighbour at offset 3, 0, the
        // offset 2, -3 has sides 1 and 3, so 3 + 0 = 3 is near, while 0, 3 gives 3 + 1 = 4 and is
        // not. Offsets missing from the table keep the owner's number.
        const bool restored = d >= 0 && (d <= 20 || !near_other);
        const uint8_t want = restored ? static_cast<uint8_t>(10 + (x + y) % 7) : kDesOwner;
        EXPECT_EQ(world().layer(kLayerWorkingNation, x, static_cast<uint16_t>(y)), want) << dx << "," << dy;
      }
    }
    for (uint16_t x = 0; x < 80; ++x)
      for (uint16_t y = 0; y < 3; ++y)
        ASSERT_EQ(world().layer({80, 50}, x, y), 10 + (x + y) % 7) << "the copy's row " << y << " at " << x;
    // Status 255 frees the neighbour's record, so the following cases start without it.
    city_record(6).set_status(255);
  }
}

TEST_F(DestroyCityTest, TheMapIsRedrawnOnlyWhenTheSquareIsInsideTheView) {
  // The bounds are uneven: x must lie strictly between left and left + cols, while y must be
  // greater than top but may equal top + rows. When left + cols passes 80 the view wraps, so 70 +
  // 15 - 80 = 5 and a column is inside if it is above 70 or below 5.
  struct Case {
    int16_t left, top, cols, rows;
    uint16_t x, y;
    bool redrawn;
  };
  const Case cases[] = {
      {20, 10, 15, 12, 30, 20, true},
      {30, 10, 15, 12, 30, 20, false},  // on the left edge
      {29, 10, 15, 12, 44, 20, false},  // on the right edge (left + cols)
      {29, 10, 15, 12, 43, 20, true},
      {20, 20, 15, 12, 30, 20, false},  // on the top row
      {20, 8, 15, 12, 30, 20, true},    // on the last row (top + rows)
      {20, 7, 15, 12, 30, 20, false},   // below it
      {70, 10, 15, 12, 2, 20, true},    // across the seam: below the sum - 80
      {70, 10, 15, 12, 5, 20, false},   // at the sum - 80
      {70, 10, 15, 12, 75, 20, true},   // above the left
      {70, 10, 15, 12, 40, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.left) + "+" + std::to_string(c.cols) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    world().city(kDesCity, c.x, c.y, kDesOwner, 3);
    gg_set_word(gg::g_mapViewLeft, static_cast<uint16_t>(c.left));
    gg_set_word(gg::g_mapViewTop, static_cast<uint16_t>(c.top));
    gg_set_word(gg::g_mapViewCols, static_cast<uint16_t>(c.cols));
    gg_set_word(gg::g_mapViewRows, static_cast<uint16_t>(c.rows));
    destroy(kDesCity, c.x, c.y);
    // One entry is expected in every redrawn case, not a growing number, because the trace is that
    // of the latest call.
    EXPECT_EQ(entered("SetMapViewAndRedraw"), c.redrawn ? 1 : 0);
    if (c.redrawn) {
      const CallEvent& e = *std::find_if(call_.events().begin(), call_.events().end(),
                                         [](const CallEvent& e) { return e.callee == 0x111003E9; });
      // Arguments are 16-bit words two bytes apart. The redraw must repeat the view's present left
      // and top, so the map does not scroll.
      const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
      EXPECT_EQ(word(0), kHuman);
      EXPECT_EQ(word(1), c.left);
      EXPECT_EQ(word(2), c.top);
    }
  }
}

}  // namespace
