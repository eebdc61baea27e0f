// Square yields and the wonders in effect: GetSquareYield's adjustments case by case on a world of
// single squares (the rule values a case needs written over the synthetic ones), the AI's tallies
// only while the accounting asks for them, obsolete and unbuilt wonders, pollution counted once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_turn.h"
#include "game/map/map_squares.h"

namespace {

// Improvement bits as one byte. The low four (irrigation, mine, road) and the high four (railroad,
// pollution) sit in separate map layers, so square() has to split them.
constexpr uint16_t kIrrigation = 0x02, kMine = 0x04, kRoad = 0x08, kRailroad = 0x10, kPollution = 0x40;
constexpr uint16_t kCity = 0, kOwner = 2, kOtherCity = 1;

// Fixture with two cities of different owners. GetSquareYield takes only a square and a kind as
// arguments. The city, its owner, the government and the rule flags come from globals, so a test
// changes those and then calls yield().
class CitiesYieldsTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    world().city(kCity, 40, 40, kOwner, 5);
    world().city(kOtherCity, 60, 40, 3, 5);
    gg_set_word(gg::g_currentCity, kCity);
    gg_set_word(gg::g_cityOwner, kOwner);
    // 15 sets bits 0 to 3. Bit 1 is the one that lets the map's improvements count, so the tests
    // that place a road, mine or pollution depend on it.
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_write16(gg::g_government, kOwner, 2);
  }
  // One square of terrain t with exactly these improvements.
  void square(uint16_t x, uint16_t y, uint16_t t, uint8_t bits) {
    // The terrain layer holds colours, not terrain numbers, hence the lookup. The improvement byte
    // is cut in two: road and pollution, 0x48, becomes 8 in the low layer and 4 in the high one.
    world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[t]);
    world().set_layer(kLayerImprovementsLow, x, y, bits & 0x0F);
    world().set_layer(kLayerImprovementsHigh, x, y, static_cast<uint8_t>(bits >> 4));
  }
  // The base food, shields and trade of terrain record r (12 and up: with a special resource).
  static void base(uint16_t r, int8_t food, int8_t shields, int8_t trade) {
    // Overwrites three single bytes of the live rule record, at offsets 2, 3 and 4. The change
    // lasts until it is written again, so a loop over cases must restore the record itself.
    const FarPtr at = gg_addr(gg::g_terrainTypes, r);
    vm_write8(vm_far_add(at, 2), static_cast<uint8_t>(food));
    vm_write8(vm_far_add(at, 3), static_cast<uint8_t>(shields));
    vm_write8(vm_far_add(at, 4), static_cast<uint8_t>(trade));
  }
  // The value is signed and a negative one is a bonus: with -3, grassland's 1 shield becomes 3 in
  // the first case of the next test.
  static void mine_rule(uint16_t t, int16_t v) {
    vm_write16(vm_far_add(gg_addr(gg::g_terrainImprovementRules, t), 4), static_cast<uint16_t>(v));
  }
  // kind is 0 for food, 1 for shields and 2 for trade.
  uint32_t yield(uint16_t x, uint16_t y, uint16_t kind) {
    return call_(GetSquareYield, VM_FN(GetSquareYield), w(x), w(y), w(kind));
  }
  // Touches only the celebration bit and keeps the other status flags of the city.
  static void celebrate(bool on) {
    const CityRecord c = city_record(kCity);
    c.set_status(on ? (c.status() | CITY_CELEBRATING) : (c.status() & ~CITY_CELEBRATING));
  }
  bool special(uint16_t x, uint16_t y) {
    return call_(HasSpecialResource, VM_FN(HasSpecialResource), w(2), w(x), w(y)) != 0;
  }
  // The first square of a row with a special resource whose place (7x + 11y) has bit 1 as asked.
  std::pair<uint16_t, uint16_t> special_square(bool bit1) {
    // Searches row by row and stops at the first match. For example (0, 2) gives 22, binary 10110,
    // which has bit 1 set. If nothing matches, the failure is recorded but the test goes on with
    // the fallback square.
    for (uint16_t y = 2; y < 48; ++y)
      for (uint16_t x = 0; x < 30; ++x)
        if (special(x, y) && (((7 * x + 11 * y) & 2) != 0) == bit1) return {x, y};
    ADD_FAILURE() << "no special resource in the world";
    return {0, 2};
  }
};

TEST_F(CitiesYieldsTest, EachAdjustmentInItsOrder) {
  // Grassland mined gives 2 more shields here, so the place rule is seen to override the mine.
  mine_rule(2, -3);
  // Record 14 is grassland with a special resource. Its 1 shield is what the case with bit 1 clear
  // expects back, and what the place rule takes away when bit 1 is set.
  base(2 + 12, 2, 1, 3);
  const auto [sx, sy] = special_square(true);
  const auto [cx, cy] = special_square(false);
  struct Case {
    const char* what;
    uint16_t x, y, t;
    uint8_t bits;
    int8_t food, shields, trade;  // the terrain's base, written before the call (-99: the rules')
    int16_t government;
    bool celebrating;
    uint16_t kind;
    uint32_t expected;
  };
  // Worked numbers: irrigated desert has 2 + 1 = 3 food, and the railroad adds half of that
  // rounded down, giving 4, while 1 food gains nothing. The pollution rows 3 to 2, 1 to 1 and 0 to
  // 0 fit a halving that rounds up. The government 4 bonus needs at least 1 trade, and celebrating
  // gives the same bonus under governments 2 and 3 but not under 1.
  const Case cases[] = {
      {"grassland at (0, 0) keeps its shields, mined", 0, 0, 2, kMine, -99, 0, 0, 2, false, 1, 3},
      {"grassland at (1, 0) has none, mined", 1, 0, 2, kMine, -99, 0, 0, 2, false, 1, 0},
      {"grassland at (2, 0): 14 has bit 1", 2, 0, 2, 0, -99, 0, 0, 2, false, 1, 0},
      {"grassland at (3, 0): 21 has bit 0 only", 3, 0, 2, 0, -99, 0, 0, 2, false, 1, 1},
      {"grassland at (0, 1): 11 has bit 1", 0, 1, 2, 0, -99, 0, 0, 2, false, 1, 0},
      {"grassland with a special resource where bit 1 is set", sx, sy, 2, kMine, -99, 0, 0, 2, false, 1, 0},
      {"grassland with a special resource where bit 1 is clear", cx, cy, 2, 0, -99, 0, 0, 2, false, 1, 1},
      {"river at (1, 0) has none", 1, 0, 11, 0, 2, 2, 1, 2, false, 1, 0},
      {"railroad: 3 food to 4", 5, 5, 0, kIrrigation | kRailroad, 2, 0, 0, 2, false, 0, 4},
      {"railroad: 1 food stays 1", 5, 5, 1, kRailroad, 1, 1, 0, 2, false, 0, 1},
      {"government 1: trade 3 to 2", 5, 5, 1, 0, 1, 1, 3, 1, false, 2, 2},
      {"government 1 celebrating keeps 3", 5, 5, 1, 0, 1, 1, 3, 1, true, 2, 3},
      {"government 0: shields 3 to 2", 5, 5, 1, 0, 1, 3, 0, 0, false, 1, 2},
      {"government 4: trade 1 to 2", 5, 5, 1, 0, 1, 1, 1, 4, false, 2, 2},
      {"government 4: trade 0 stays 0", 5, 5, 1, 0, 1, 1, 0, 4, false, 2, 0},
      {"government 2 celebrating: trade 1 to 2", 5, 5, 1, 0, 1, 1, 1, 2, true, 2, 2},
      {"government 3 celebrating: trade 1 to 2", 5, 5, 1, 0, 1, 1, 1, 3, true, 2, 2},
      {"government 2: trade 1 stays 1", 5, 5, 1, 0, 1, 1, 1, 2, false, 2, 1},
      {"government 1 celebrating: no trade bonus", 5, 5, 1, 0, 1, 1, 1, 1, true, 2, 1},
      {"pollution: 3 shields to 2", 5, 5, 1, kPollution, 1, 3, 0, 2, false, 1, 2},
      {"pollution: 1 shield stays 1", 5, 5, 1, kPollution, 1, 1, 0, 2, false, 1, 1},
      {"pollution: 0 shields stay 0", 5, 5, 1, kPollution, 1, 0, 0, 2, false, 1, 0},
      {"a road on plains gives trade", 5, 5, 1, kRoad, 1, 1, 0, 2, false, 2, 1},
      {"a road on forest gives none", 5, 5, 3, kRoad, 0, 2, 0, 2, false, 2, 0},
      {"irrigation only for food: plains shields", 5, 5, 1, kIrrigation, 1, 1, 0, 2, false, 1, 1},
      {"no irrigation on the ocean", 5, 5, 10, kIrrigation, 1, 0, 2, 2, false, 0, 1},
      {"a negative yield is 0", 5, 5, 6, kMine, 1, 0, 0, 2, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have overwritten this terrain's base, so both the plain record and the
    // one for special resources are put back from the rules first.
    for (uint16_t r : {c.t, uint16_t(c.t + 12)}) {
      const TerrainRules& k = GameRules::kTerrain[r];
      base(r, k.food, k.shields, k.trade);
    }
    // Must follow the loop above, which for grassland has just reset record 14 to the rules'
    // values.
    base(2 + 12, 2, 1, 3);
    // Only the plain record is changed. A square with a special resource would read record t + 12
    // instead, so the cases that give their own base use squares without one.
    if (c.food != -99) base(c.t, c.food, c.shields, c.trade);
    square(c.x, c.y, c.t, c.bits);
    gg_write16(gg::g_government, kOwner, static_cast<uint16_t>(c.government));
    celebrate(c.celebrating);
    EXPECT_EQ(yield(c.x, c.y, c.kind), c.expected);
    // Turns the square back into bare ocean, so that neither terrain nor improvements of this case
    // remain for a later one.
    square(c.x, c.y, 10, 0);
  }
  // The trace is per call, so this looks at the last case alone; "<" marks an exit event.
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"GetSquareYield<"}) << "watched on exit only";
}

// With bit 1 of the rule flags clear the map's improvements are not read: plains count as
// irrigated, desert and grassland as irrigated and roaded, everything else as mined and roaded.
TEST_F(CitiesYieldsTest, WithoutTheMapsImprovementsStandardOnesAreAssumed) {
  // 15 without 2 is 13: only bit 1 is cleared and the other rule flags stay as in SetUp.
  gg_set_word(gg::g_gameRuleFlags, 15 & ~2);
  struct Case {
    uint16_t t, kind;
    uint8_t bits;  // on the map, not read
    uint32_t expected;
  };
  const Case cases[] = {
      {1, 0, 0, 2},           // plains: food 1 + 1
      {1, 2, kRoad, 0},       // plains: no road bonus although the map has a road
      {2, 0, 0, 4},           // grassland: food 2 + 2
      {2, 2, 0, 1},           // grassland: the road's trade
      {0, 2, 0, 1},           // desert: the road's trade
      {3, 1, 0, 4},           // forest: shields 2 + 2, mined
      {3, 2, 0, 0},           // forest: roaded but no bonus
      {3, 1, kPollution, 4},  // the map's pollution is not read either
  };
  for (const Case& c : cases) {
    square(5, 5, c.t, c.bits);
    EXPECT_EQ(yield(5, 5, c.kind), c.expected) << "terrain " << c.t << " kind " << c.kind;
  }
  // The counter-check: the same plains with a road gave 0 trade in the table above and give 1 now,
  // so the flag alone makes the difference.
  gg_set_word(gg::g_gameRuleFlags, 15);
  square(5, 5, 1, kRoad);
  EXPECT_EQ(yield(5, 5, 2), 1u) << "the map's road counts again";
}

TEST_F(CitiesYieldsTest, WonderThreeAddsTradeOnlyForItsCityWhileInEffect) {
  square(5, 5, 1, 0);
  // With a base of 1 trade the wonder's bonus shows as 2, and every case without it stays at 1.
  base(1, 1, 1, 1);
  const uint16_t obsolete = static_cast<uint16_t>(GameRules::kWonderObsoleteAdvance[3]);
  struct Case {
    const char* what;
    int16_t wonder_city;
    bool obsolete;
    uint16_t kind;
    uint32_t expected;
  };
  const Case cases[] = {{"its city", kCity, false, 2, 2},   {"another city", kOtherCity, false, 2, 1},
                        {"not built", -1, false, 2, 1},      {"obsolete", kCity, true, 2, 1},
                        {"only trade", kCity, false, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_write16(gg::g_wonderCities, 3, static_cast<uint16_t>(c.wonder_city));
    // Each nation has five 16-bit words of known advances, so nation 6 starts at word 30. Advance
    // 37, for instance, would be bit 5 of word 32. Nation 6 owns neither city, which shows that
    // the wonder ends even when an outsider learns the advance.
    const uint32_t word = 5u * 6 + obsolete / 16;
    // Writes the whole word in each case, so the 0 also removes what the obsolete case left
    // behind.
    gg_write16(gg::g_qorKnownAdvances, word, c.obsolete ? 1u << (obsolete % 16) : 0u);
    EXPECT_EQ(yield(5, 5, c.kind), c.expected);
  }
  base(1, 1, 1, 0);
  gg_write16(gg::g_qorKnownAdvances, 5u * 6 + obsolete / 16, 0);
  gg_write16(gg::g_wonderCities, 3, kCity);
  EXPECT_EQ(yield(5, 5, 2), 0u) << "no bonus on a square without trade";
}

TEST_F(CitiesYieldsTest, OffTheMapNothing) {
  // Gives ocean a yield of 9 of each kind, so an off-map square treated as ocean would return 9
  // and not 0.
  base(10, 9, 9, 9);
  // Columns 80 and -1 and rows 50 and -1 lie just outside the edges. The cast turns -1 into
  // 0xFFFF, so the function receives a large unsigned word.
  for (const auto& [x, y] : {std::pair<int, int>{80, 5}, {-1, 5}, {5, 50}, {5, -1}, {200, 200}})
    for (uint16_t kind = 0; kind < 3; ++kind) EXPECT_EQ(yield(static_cast<uint16_t>(x), static_cast<uint16_t>(y), kind), 0u) << x << "," << y;
}

// The tallies move only while g_squareYieldStatsEnabled is set: -2 for a yield above 2 of a city
// that does not celebrate, whatever its government, +1 for a square with trade.
TEST_F(CitiesYieldsTest, TheAiTalliesMoveOnlyWhileTheAccountingAsks) {
  square(5, 5, 1, 0);
  struct Case {
    int8_t shields, trade;
    int16_t government;
    bool celebrating, enabled;
    uint16_t kind;
    int16_t stay, republic;
  };
  // The last two numbers are the expected changes. The row with 3 trade under government 0 moves
  // both tallies, -2 and +1; the same square with the accounting off moves neither.
  const Case cases[] = {
      {3, 0, 2, false, true, 1, -2, 0}, {3, 0, 5, false, true, 1, -2, 0}, {3, 0, 2, true, true, 1, 0, 0},
      {2, 0, 2, false, true, 1, 0, 0},  {0, 1, 2, false, true, 2, 0, 1},  {0, 3, 0, false, true, 2, -2, 1},
      {0, 0, 2, false, true, 2, 0, 0},  {3, 3, 0, false, false, 1, 0, 0}, {0, 3, 0, false, false, 2, 0, 0},
  };
  for (const Case& c : cases) {
    base(1, 1, c.shields, c.trade);
    gg_write16(gg::g_government, kOwner, static_cast<uint16_t>(c.government));
    celebrate(c.celebrating);
    // Both tallies restart at 100 for each case, so changes do not add up and a drop is easy to
    // read: -2 leaves 98.
    gg_set_word(gg::g_aiGovStayScore, 100);
    gg_set_word(gg::g_aiRepublicScore, 100);
    gg_set_word(gg::g_squareYieldStatsEnabled, c.enabled ? 1 : 0);
    // The returned yield is ignored here; the call is made for its effect on the tallies.
    yield(5, 5, c.kind);
    EXPECT_EQ(s16(gg_word(gg::g_aiGovStayScore)), 100 + c.stay) << int(c.shields) << "/" << int(c.trade);
    EXPECT_EQ(s16(gg_word(gg::g_aiRepublicScore)), 100 + c.republic) << int(c.shields) << "/" << int(c.trade);
  }
}

TEST_F(CitiesYieldsTest, AWonderIsInEffectUntilAnyNationLearnsItsEnd) {
  const uint16_t wonder = 6;
  const int16_t ender = GameRules::kWonderObsoleteAdvance[wonder];
  // An advance number past 70 counts as known by no one, so learn() would have no effect and the
  // checks below would prove nothing.
  ASSERT_LT(ender, 71);
  // Sets one bit in the nation's five words and keeps the rest.
  const auto learn = [&](int16_t nation) {
    const uint32_t word = static_cast<uint32_t>(nation * 5 + ender / 16);
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (ender % 16));
  };
  const auto has = [&](int16_t nation) {
    return call_(QorHasActiveWonder, VM_FN(QorHasActiveWonder), w(nation), w(static_cast<int16_t>(6)));
  };
  // s16 makes the returned word 0xFFFF compare as -1, the answer for no active wonder.
  const auto city = [&] { return s16(call_(GetActiveWonderCity, VM_FN(GetActiveWonderCity), w(static_cast<int16_t>(6)))); };
  gg_write16(gg::g_wonderCities, wonder, kCity);
  EXPECT_EQ(has(kOwner), 1u);
  EXPECT_EQ(has(3), 0u) << "not the owner";
  EXPECT_EQ(city(), kCity);
  // Words 0 to 4 belong to nation 0.
  for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0xFFFF);  // the barbarians know all
  EXPECT_EQ(has(kOwner), 1u) << "nation 0 is not asked";
  for (const int16_t knower : {int16_t{7}, int16_t{kOwner}}) {
    // Words 5 to 39 are nations 1 to 7. Clearing them leaves the knower as the only one who can
    // end the wonder: first an outsider, then the owner itself.
    for (uint32_t i = 5; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    learn(knower);
    EXPECT_EQ(has(kOwner), 0u) << "known by nation " << knower;
    EXPECT_EQ(city(), -1) << "known by nation " << knower;
  }
  // Removes the owner's knowledge left by the last round; otherwise city() would return -1 for
  // every entry below.
  for (uint32_t i = 5; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
  struct Entry {
    int16_t stored, city;
  };
  // The two functions differ on a stored number that is no usable city: GetActiveWonderCity hands
  // back 128 or 200 unchanged, while QorHasActiveWonder credits neither the owner nor nation 0.
  for (const Entry& e : {Entry{-1, -1}, Entry{128, 128}, Entry{200, 200}}) {
    gg_write16(gg::g_wonderCities, wonder, static_cast<uint16_t>(e.stored));
    EXPECT_EQ(has(kOwner), 0u) << e.stored;
    EXPECT_EQ(has(0), 0u) << e.stored;
    EXPECT_EQ(city(), e.city) << "as stored: " << e.stored;
  }
  // An ending advance of -1 is known by everyone; one past 70 by no one.
  gg_write16(gg::g_wonderCities, wonder, kCity);
  // Nations 1 to 7 know nothing at this point, so the 0 comes from the -1 itself and not from a
  // set bit.
  gg_write16(gg::g_wonderObsoleteAdvance, wonder, 0xFFFF);
  EXPECT_EQ(has(kOwner), 0u);
  gg_write16(gg::g_wonderObsoleteAdvance, wonder, 127);
  // Advance 127 would be word 7 of a nation that has only five, so for nation 1 it would land in
  // nation 2's words. With every bit set, such a lookup would find it known and has() would return
  // 0.
  for (uint32_t i = 5; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0xFFFF);
  EXPECT_EQ(has(kOwner), 1u);
  EXPECT_TRUE(call_.trace().empty()) << "not watched";
}

TEST_F(CitiesYieldsTest, PollutionIsAddedAndCountedOnce) {
  square(7, 8, 1, kRoad);
  // Clears what the human knows of the square, so the road seen later can only have been copied by
  // the call.
  world().known(7, 8, 0);
  gg_set_word(gg::g_pollutedTileCount, 4);
  const auto pollute = [&] { call_(AddPollutionToSquare, VM_FN(AddPollutionToSquare), w(7), w(8)); };
  const auto known = [&] { return call_(GetKnownTileImprovements, VM_FN(GetKnownTileImprovements), w(7), w(8)); };
  const auto bits = [&] { return call_(GetTileImprovements, VM_FN(GetTileImprovements), w(7), w(8)); };
  pollute();
  // Pollution is added to the existing bits: 0x08 and 0x40 make 0x48.
  EXPECT_EQ(bits(), uint32_t{kRoad | kPollution});
  EXPECT_EQ(known(), uint32_t{kRoad | kPollution}) << "the human sees it";
  EXPECT_EQ(gg_word(gg::g_pollutedTileCount), 5);
  // Wiped again so that a second copy would be visible. The square itself is still polluted, and
  // the call must leave both the count and the human's view alone.
  world().known(7, 8, 0);
  pollute();
  EXPECT_EQ(gg_word(gg::g_pollutedTileCount), 5) << "already polluted";
  EXPECT_EQ(known(), 0u) << "nothing copied either";
}

}  // namespace
