// The city view's layout without drawing: the seed from the name, the house walk, the wonders' and
// buildings' tries, the fixed places and the lone roads, on the rule set's world with a seeded rand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_globals.h"
#include "game/scenes/scenes_city_view.h"
#include "game_function_test.h"
#include "machine/runtime/rt_dgroup.h"
#include "machine/runtime/rt_mem.h"

namespace {

constexpr uint16_t kLayoutCity = 0, kLayoutOwner = 1;
constexpr uint32_t kFrom = 0x11B00000;

class CityLayoutTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    world().island({"000", "000", "000"}, 11, 20);
    world().city(kLayoutCity, 12, 21, kLayoutOwner, 6);
    name("Alpha");
    // A wonder's entry holds the number of the city that has it, and the tested city is number 0,
    // so a zeroed table would give it all 22. 0xFFFF leaves each wonder without this city until a
    // test writes one in.
    for (uint32_t w = 0; w < 22; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
  }
  static void name(const std::string& text) {
    // The length includes the closing zero, so a shorter name such as "A" ends there and nothing
    // of the name before it stays in the sum.
    vm_write_bytes(gg_addr(gg::g_cityNames, kLayoutCity), text.c_str(), static_cast<uint32_t>(text.size() + 1));
  }
  static uint32_t seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }
  static void srand(uint16_t s) { rt16::srand(kRtTestReturn, s); }
  // Counts the draws between two rand states by stepping the first one forward with the
  // generator's own recurrence, modulo 2^32, until it equals the second. Equal states give 0. A
  // state not met within the limit gives -1, so a wrong state fails an exact comparison instead of
  // looping on.
  static int32_t draws_between(uint32_t before, uint32_t after, int32_t limit = 5000) {
    for (int32_t n = 0; n <= limit; ++n) {
      if (before == after) return n;
      before = before * 0x015A4E35u + 1u;
    }
    return -1;
  }
  // Seeds from the name first, because the layout draws from whatever state rand is in. Tests that
  // count draws make the two calls themselves, to read the state in between.
  static CityViewLayout layout(int16_t advances = 10) {
    city_view_seed(kFrom, kLayoutCity);
    return city_view_layout(kFrom, kLayoutCity, advances);
  }
  // Both bounds are included. A house's cell holds its level, 0 to 9; a building's anchor holds
  // its bit plus 15 (bit 5 gives 20) and a wonder's its number plus 64 (wonder 9 gives 73). Equal
  // bounds therefore count the anchors of one thing.
  static int32_t count(const CityViewGrid& g, uint8_t low, uint8_t high) {
    int32_t n = 0;
    for (uint8_t v : g.cells) n += v >= low && v <= high ? 1 : 0;
    return n;
  }
  static CityViewGrid filled(uint8_t v) {
    CityViewGrid g;
    g.cells.fill(v);
    return g;
  }
};

TEST_F(CityLayoutTest, TheSameCityGivesTheSameGridAndRandStateAndARenameChangesThem) {
  // Bits 1 to 23 are set, so together with wonder 9 the comparison covers the placing tries as
  // well as houses and roads.
  city_record(kLayoutCity).set_improvements(0x00FFFFFEu);
  gg_write16(gg::g_wonderCities, 9, kLayoutCity);
  const CityViewLayout a = layout();
  const uint32_t after_a = seed();
  srand(777);  // whatever rand held before, the name decides
  const CityViewLayout b = layout();
  EXPECT_EQ(a.grid.cells, b.grid.cells);
  EXPECT_EQ(seed(), after_a) << "the view leaves rand where its layout ends";
  // The last letter goes up by one, and so does the sum that seeds rand.
  name("Alphb");
  const CityViewLayout c = layout();
  EXPECT_NE(a.grid.cells, c.grid.cells);
  EXPECT_NE(seed(), after_a);
}

TEST_F(CityLayoutTest, TheSeedIsTheNamesSumOfSignedBytes) {
  struct Case {
    const char* name;
    int16_t sum;
  } cases[] = {{"A", 65}, {"Ab", 65 + 98}, {"A\xC8", 65 - 56}, {"\xFF\xFF", -2}};
  // Bytes from 0x80 up count as negative: 0xC8 is -56, so the second-last name sums to 65 - 56 =
  // 9. The last sums to -2, which must reach rand as 0x0000FFFE, not sign-extended to 32 bits.
  for (const Case& c : cases) {
    name(c.name);
    EXPECT_EQ(city_view_seed(kFrom, kLayoutCity), c.sum) << c.name;
    EXPECT_EQ(seed(), static_cast<uint16_t>(c.sum)) << "srand: the sum in the low word, 0 in the high";
    EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), c.name) << "the message keeps the name";
  }
}

TEST_F(CityLayoutTest, TheWalkPlacesEightHousesPerSize) {
  struct Case {
    int8_t size;
    int32_t houses;
  } cases[] = {{0, 0}, {1, 8}, {2, 16}, {-3, 0}};
  for (const Case& c : cases) {
    srand(5);
    CityViewGrid g = filled(kCityViewEmpty);
    city_view_houses(kFrom, g, c.size, 30);
    EXPECT_EQ(count(g, 0, 9), c.houses) << int{c.size};
    EXPECT_EQ(count(g, 10, 253), 0) << "levels stay within 0-9";
  }
  // Size 1 from column 9, row 11: a level drawn for every house, a step for every try.
  srand(5);
  // Eight houses take eight level draws and at least eight steps, hence 16 as the lower bound. A
  // step that places no house only adds to it.
  const uint32_t before = seed();
  CityViewGrid g = filled(kCityViewEmpty);
  city_view_houses(kFrom, g, 1, 30);
  EXPECT_GE(draws_between(before, seed()), 16);
  EXPECT_LE(g.at(9, 11), 9) << "the walk starts at column 9, row 11";
}

// Both values of t are chosen so that neither d nor the random draw can change the result, which
// lets the loops ask for one exact level. At t = 60 the low bound 10 lies above the high bound 6
// and every house gets 6; at t = 0 nothing rises above the low bound 0.
TEST_F(CityLayoutTest, HouseLevelsFollowTheAdvancesAndTheSize) {
  // Level = ClampInt((t - d) / 3 - RandomBelow(2), t / 6, size / 4 + 6), at most 9.
  srand(9);
  CityViewGrid g = filled(kCityViewEmpty);
  city_view_houses(kFrom, g, 1, 60);  // t / 6 = 10 > size / 4 + 6 = 6: the high bound wins
  for (uint8_t v : g.cells) EXPECT_TRUE(v == kCityViewEmpty || v == 6) << int{v};
  srand(9);
  g = filled(kCityViewEmpty);
  city_view_houses(kFrom, g, 1, 0);  // t 0: (0 - d) / 3 - r below 0, the low bound 0
  for (uint8_t v : g.cells) EXPECT_TRUE(v == kCityViewEmpty || v == 0) << int{v};
}

// Each grid is filled with one value, so it does not matter where a try lands, and the number of
// draws tells which try succeeded. A try takes two draws. On an empty grid a wonder passes over
// 401 tries waiting for a house and takes the next cell, 804 draws in all; a building waits for
// 351. Covered and road cells are refused to the end, 500 tries or 1000 draws.
TEST_F(CityLayoutTest, WonderAndBuildingTriesAskForAHouseOnlyUntilTheirLimits) {
  struct Case {
    const char* what;
    bool wonder;
    uint8_t fill;
    bool placed;
    int32_t draws;
  } cases[] = {
      {"wonder, no house anywhere: the 402nd try", true, kCityViewEmpty, true, 2 * 402},
      {"wonder, houses everywhere: the first try", true, 0, true, 2},
      {"wonder, all covered: left out", true, kCityViewCovered, false, 2 * 500},
      {"wonder, all road: left out", true, kCityViewRoad, false, 2 * 500},
      {"building, no house anywhere: the 352nd try", false, kCityViewEmpty, true, 2 * 352},
      {"building, houses everywhere: the first try", false, 3, true, 2},
      {"building, all covered: left out", false, kCityViewCovered, false, 2 * 500},
      {"building, all road: left out", false, kCityViewRoad, false, 2 * 500},
  };
  for (const Case& c : cases) {
    srand(11);
    CityViewGrid g = filled(c.fill);
    const uint32_t before = seed();
    const bool placed = c.wonder ? city_view_place_wonder(kFrom, g, 9) : city_view_place_building(kFrom, g, 5);
    EXPECT_EQ(placed, c.placed) << c.what;
    EXPECT_EQ(draws_between(before, seed()), c.draws) << c.what;
    EXPECT_EQ(count(g, c.wonder ? 73 : 20, c.wonder ? 73 : 20), c.placed ? 1 : 0) << c.what;
  }
}

TEST_F(CityLayoutTest, APlacedWonderCoversItsCellsAndABlockedOneLeavesTheOthers) {
  CityViewGrid g = filled(kCityViewEmpty);
  srand(3);
  ASSERT_TRUE(city_view_place_wonder(kFrom, g, 9));
  int32_t c = -1, r = -1;
  // Cells are stored column by column, 12 rows to each of the 19 columns: index 41 is column 3,
  // row 5. The anchor must not be in column 0, since the cells it covers reach one column to its
  // left in the row below.
  for (int32_t i = 0; i < 228; ++i)
    if (g.cells[static_cast<size_t>(i)] == 73) c = i / 12, r = i % 12;
  ASSERT_GE(c, 1);
  for (auto [dc, dr] : std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {-1, 1}, {1, -1}, {2, -1}, {3, -1}})
    EXPECT_EQ(g.at(c + dc, r + dr), kCityViewCovered) << dc << "," << dr;
  if (r < 7) {
    EXPECT_EQ(g.at(c + 1, r + 2), kCityViewEmpty);
  }

  // In a full layout every wonder held gets its own tries: one left out takes nothing from the rest.
  for (uint16_t w : {2, 4, 5}) gg_write16(gg::g_wonderCities, w, kLayoutCity);
  // Size 0 removes the houses, so each of these wonders has to wait out its tries for a house
  // before it may take an empty cell.
  city_record(kLayoutCity).set_size(0);
  const CityViewLayout l = layout();
  for (uint16_t w : {2, 4, 5}) EXPECT_EQ(count(l.grid, static_cast<uint8_t>(w + 64), static_cast<uint8_t>(w + 64)), 1) << w;
}

TEST_F(CityLayoutTest, WonderSevenKeepsTheCornerAndFixedWondersTakeNoTries) {
  city_record(kLayoutCity).set_size(0);
  for (uint16_t w : {1, 3, 7, 15}) gg_write16(gg::g_wonderCities, w, kLayoutCity);
  // The seeding is done apart from the layout so that the count starts after it. With no houses
  // and only fixed wonders, the roads' four draws are the only ones left, and a fifth would be a
  // wonder's try.
  city_view_seed(kFrom, kLayoutCity);
  const uint32_t before = seed();
  const CityViewLayout l = city_view_layout(kFrom, kLayoutCity, 10);
  EXPECT_EQ(draws_between(before, seed()), 4) << "two straight roads and two slanting: no wonder tries";
  for (auto [c, r] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}})
    EXPECT_EQ(l.grid.at(c, r), kCityViewCovered) << c << "," << r;
}

TEST_F(CityLayoutTest, BuildingsOfTheBandsAndFixedPlacesTakeNoTries) {
  struct Case {
    uint32_t bit;
    bool tried;
  } cases[] = {{1, true}, {5, true}, {7, false}, {8, false}, {12, false}, {18, false}, {19, false}, {23, true}};
  city_record(kLayoutCity).set_size(0);
  for (const Case& c : cases) {
    // This replaces the whole word, so each case holds a single building. Whatever is drawn beyond
    // the roads' four draws then belongs to that building's tries.
    city_record(kLayoutCity).set_improvements(1u << c.bit);
    city_view_seed(kFrom, kLayoutCity);
    const uint32_t before = seed();
    const CityViewLayout l = city_view_layout(kFrom, kLayoutCity, 10);
    EXPECT_EQ(draws_between(before, seed()) > 4, c.tried) << c.bit;
    if (c.bit == 19) {
      EXPECT_EQ(l.grid.at(17, 7), 34);
      for (auto [col, row] : std::vector<std::pair<int, int>>{{18, 8}, {18, 7}, {17, 8}}) EXPECT_EQ(l.grid.at(col, row), kCityViewCovered);
    }
    if (c.bit == 8) {
      // This building follows the lower road, whose row is drawn: its anchor, 8 + 15 = 23, stands
      // one row above the road, and the cells it covers take over the road's first three columns.
      const int32_t b = l.lower_road_row;
      EXPECT_TRUE(b == 8 || b == 9);
      EXPECT_EQ(l.grid.at(0, b - 1), 23);
      for (auto [col, row] : std::vector<std::pair<int, int>>{{1, b - 1}, {2, b - 1}, {0, b}, {1, b}, {2, b}})
        EXPECT_EQ(l.grid.at(col, row), kCityViewCovered) << col << "," << row;
    }
    if (c.tried) {
      EXPECT_EQ(count(l.grid, static_cast<uint8_t>(c.bit + 15), static_cast<uint8_t>(c.bit + 15)), 1) << c.bit;
    }
  }
}

TEST_F(CityLayoutTest, TheRoadsCrossTheViewOnTheirRows) {
  city_record(kLayoutCity).set_size(0);
  const CityViewLayout l = layout();
  int32_t straight = 0;
  for (int32_t row = 0; row < kCityViewRows; ++row) {
    bool whole = true;
    // One cell of another kind rules a row out, so a slanting road that merely crosses a row does
    // not make it count as straight.
    for (int32_t c = 2; c <= 16; ++c) whole = whole && l.grid.at(c, row) == kCityViewRoad;
    if (whole) {
      ++straight;
      EXPECT_TRUE((row >= 4 && row <= 5) || (row >= 8 && row <= 9)) << row;
    }
  }
  EXPECT_EQ(straight, 2);
  EXPECT_EQ(l.grid.at(9, 0), kCityViewEmpty) << "the slanting roads start at row 1";
}

// Below row 7 the cell two rows under the anchor's right neighbour opens when its value's three low
// bits are clear (a house of level 0 or 8), and keeps any other value (level 4 among them).
TEST_F(CityLayoutTest, APlacementOpensTheCellBelowOnlyForClearLowBits) {
  struct Case {
    uint8_t fill;
    bool opens;
  } cases[] = {{0, true}, {8, true}, {3, false}, {4, false}, {9, false}};
  for (bool wonder : {true, false})
    for (const Case& c : cases) {
      int32_t opened = 0, kept = 0;
      for (uint16_t trial = 0; trial < 40; ++trial) {
        // Each seed puts the anchor elsewhere, so the 40 trials together meet rows on both sides
        // of the limit at 7. All the fills are house levels, so the placement cannot fail for want
        // of a house.
        srand(trial);
        CityViewGrid g = filled(c.fill);
        ASSERT_TRUE(wonder ? city_view_place_wonder(kFrom, g, 9) : city_view_place_building(kFrom, g, 5));
        const uint8_t anchor = wonder ? 73 : 20;
        for (int32_t i = 0; i < 228; ++i) {
          if (g.cells[static_cast<size_t>(i)] != anchor) continue;
          const int32_t col = i / 12, row = i % 12;
          // From row 7 on the cell keeps its fill whatever its bits are, so these trials stay out
          // of both counters.
          if (row >= 7) {
            EXPECT_EQ(g.at(col + 1, row + 2), row + 2 < 12 ? c.fill : g.at(col + 1, row + 2));
            continue;
          }
          (g.at(col + 1, row + 2) == kCityViewEmpty ? opened : kept) += 1;
        }
      }
      // Without at least one anchor above row 7 both counters would be 0, and the two checks below
      // would say nothing about the rule.
      EXPECT_GT(opened + kept, 0);
      EXPECT_EQ(kept == 0, c.opens) << int{c.fill} << (wonder ? " wonder" : " building");
      EXPECT_EQ(opened == 0, !c.opens) << int{c.fill};
    }
}

// A road keeps its cell only beside a house, building or wonder; below an even row and above an odd
// one the neighbours shift half a column.
TEST_F(CityLayoutTest, LoneRoadsGoWithTheRowsShift) {
  // Each case sets one road and one other cell, so that cell alone decides. The last two rest on
  // the storage order: row -1 of column 6 is index 6 * 12 - 1 = 71, which is column 5, row 11, and
  // the house there keeps the road. For column 0 the index is -1, which reads as empty and does
  // not wrap round to the last cell, column 18, row 11.
  struct Case {
    const char* what;
    int32_t road_c, road_r, other_c, other_r;
    uint8_t other;
    bool kept;
  } cases[] = {
      {"even row, house two to the left below", 6, 4, 4, 5, 2, true},
      {"even row, house to the right below", 6, 4, 7, 5, 2, false},
      {"even row, house right below", 6, 4, 6, 5, 2, true},
      {"odd row, house two to the right above", 6, 5, 8, 4, 2, true},
      {"odd row, house to the left above", 6, 5, 5, 4, 2, false},
      {"odd row, house right above", 6, 5, 6, 4, 2, true},
      {"a building beside", 6, 4, 7, 4, 20, true},
      {"a covered cell beside", 6, 4, 5, 4, kCityViewCovered, true},
      {"only a road beside", 6, 4, 7, 4, kCityViewRoad, false},
      {"nothing beside", 6, 4, 0, 0, kCityViewEmpty, false},
      {"row 0 reads the column before's last cell (row -1)", 6, 0, 5, 11, 2, true},
      {"column 0, row 0: outside the grid reads empty", 0, 0, 18, 11, 2, false},
  };
  for (const Case& c : cases) {
    CityViewGrid g = filled(kCityViewEmpty);
    g.set(c.road_c, c.road_r, kCityViewRoad);
    g.set(c.other_c, c.other_r, c.other);
    city_view_clear_lone_roads(g);
    EXPECT_EQ(g.at(c.road_c, c.road_r) == kCityViewRoad, c.kept) << c.what;
  }
}

}  // namespace
