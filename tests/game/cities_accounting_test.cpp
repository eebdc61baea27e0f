// Worked-square accounting and specialists: the totals and the working-nation layer outside the
// city screen (an unwrapped radius column off the map marks nothing), the icons on the city
// screen's cells by their drawing calls, the specialists' two-bit slots, the happiness counts kept
// within the city's size, the radius lookup and the size message.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <tuple>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_turn.h"
#include "game/map/map_tiles.h"

namespace {

// Identifiers that on_draw compares with the callee of each probe event; a call to anything else
// is ignored.
constexpr uint32_t kDrawTileToPortPixels = 0x11A815CE, kDrawCityMapTile = 0x103090A8;
constexpr uint16_t kCity = 0, kOwner = 3;
// The first three are consecutive, so SetUp and on_draw can form them as kFoodShape + k for k from
// 0 to 2. The fourth is 8, out of that run, which is why both places treat k == 3 apart.
constexpr uint16_t kFoodShape = 3, kShieldShape = 4, kTradeShape = 5, kNothingShape = 8;

// Turns the drawing calls made by the code under test into lists the tests can compare. SetUp
// registers on_draw as a probe listener and makes four recognisable tiles; on_draw then maps each
// drawn tile back to its shape number and stores it with its position.
class CitiesAccountingTest : public CitiesTest {
 protected:
  struct Icon {
    uint16_t shape;
    int16_t x, y;
    bool operator==(const Icon&) const = default;
  };

  void SetUp() override {
    CitiesTest::SetUp();
    // Asserted because, without the listener, icons_ and map_tiles_ would stay empty and the tests
    // that expect no drawing would pass for nothing.
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CitiesAccountingTest::on_draw, this}), 0);
    call_.also_watch(kDrawCityMapTile, "DrawCityMapTile", kVmHookOnEntry);
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_write16(gg::g_government, kOwner, 2);
    vm_write8(gg_addr(gg::g_shapeTransparentColor), 9);
    // Four tiles of their own colours as the icon shapes.
    const FarPtr source = open_port(0xB000, 40, 10);
    // Columns 0-9 get colour 30, 10-19 get 31, 20-29 get 32 and 30-39 get 33, so each 10 by 10
    // block cut out below has one colour of its own.
    give_pixels(source, [](int32_t x, int32_t) { return static_cast<uint8_t>(30 + x / 10); });
    for (uint16_t k = 0; k < 4; ++k) {
      const FarPtr r = rect_at(0xB100, static_cast<int16_t>(10 * k), 0, static_cast<int16_t>(10 * k + 10), 10);
      const uint16_t tile = static_cast<uint16_t>(call_(TileExtract, VM_FN(TileExtract), Dword{source}, Dword{r}));
      ASSERT_NE(tile, 0);
      // k of 0, 1 and 2 fills entries 3, 4 and 5; k of 3 fills entry 8. The same tile is kept in
      // tiles_ so that on_draw can do the reverse lookup.
      gg_write16(gg::g_cityIconShapes, k == 3 ? kNothingShape : kFoodShape + k, tile);
      tiles_[k] = tile;
    }
    call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{gg_addr(gg::g_cityOverlayPort)},
          Dword{rect_at(0xB100, 0, 0, 512, 320)}, w(0), Dword{0});
    give_pixels(gg_addr(gg::g_cityOverlayPort), [](int32_t, int32_t) { return uint8_t{245}; });
  }

  // Static, with the fixture passed as the context pointer, because the listener is registered as
  // a plain function. Arguments are read as 16-bit words from the call's argument area, so word(i)
  // lies 2 * i bytes in.
  static void on_draw(void* context, const CallEvent& e) {
    auto* self = static_cast<CitiesAccountingTest*>(context);
    const auto word = [&](uint32_t i) { return vm_read16(vm_far(kVmDataSelector, e.args + 2 * i)); };
    if (e.callee == kDrawCityMapTile && e.phase == 1) {
      self->map_tiles_.push_back({static_cast<int16_t>(word(0)), static_cast<int16_t>(word(1)), static_cast<int16_t>(word(2))});
      return;
    }
    if (e.callee != kDrawTileToPortPixels || e.phase != 1) return;
    // The port is a far pointer filling words 1 and 2, between the tile in word 0 and the position
    // in words 3 and 4. Word 5 follows, and its low byte is the 9 that SetUp stores as the
    // transparent colour.
    const FarPtr port = vm_read32(vm_far(kVmDataSelector, e.args + 2));
    EXPECT_EQ(port, gg_addr(gg::g_cityOverlayPort));
    EXPECT_EQ(word(5), 0x1209u) << "the shapes' key colour";
    // A tile that matches none of the four stays 0, a number no expected icon uses, so an
    // unexpected drawing makes the comparison fail instead of vanishing.
    uint16_t shape = 0;
    for (uint16_t k = 0; k < 4; ++k)
      if (self->tiles_[k] == word(0)) shape = k == 3 ? kNothingShape : static_cast<uint16_t>(kFoodShape + k);
    self->icons_.push_back(Icon{shape, static_cast<int16_t>(word(3)), static_cast<int16_t>(word(4))});
  }

  // A city of the owner whose radius square n is terrain t with the base yields given (written
  // over the terrain's record); the city square is elsewhere.
  CityRecord city_at(uint16_t x, uint16_t y) {
    // Besides the record, the current city and its owner are set as globals. The specialist calls
    // take no city argument, so a test has to come through here before making them.
    const CityRecord c = world().city(kCity, x, y, kOwner, 6);
    gg_set_word(gg::g_currentCity, kCity);
    gg_set_word(gg::g_cityOwner, kOwner);
    return c;
  }
  // The terrain layer holds map colours, not terrain indices, hence the lookup through
  // kTerrainColor.
  void square(uint16_t x, uint16_t y, uint16_t t) { world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[t]); }
  // Changes the terrain type's shared record, so every square of terrain t is affected, not just
  // the one under test.
  static void base(uint16_t t, int8_t food, int8_t shields, int8_t trade) {
    const FarPtr at = gg_addr(gg::g_terrainTypes, t);
    vm_write8(vm_far_add(at, 2), static_cast<uint8_t>(food));
    vm_write8(vm_far_add(at, 3), static_cast<uint8_t>(shields));
    vm_write8(vm_far_add(at, 4), static_cast<uint8_t>(trade));
  }
  static void zero_totals() {
    for (uint32_t k = 0; k < 4; ++k) gg_write16(gg::g_cityYields, k, 0);
  }
  static std::vector<int16_t> totals() {
    return {s16(gg_read16(gg::g_cityYields, 0)), s16(gg_read16(gg::g_cityYields, 1)), s16(gg_read16(gg::g_cityYields, 2))};
  }
  // Clears icons_ first, so the list covers one call only. map_tiles_ and the yield totals are
  // left to build up; a test that needs them fresh clears them itself.
  void account(uint16_t n, int16_t mode) {
    icons_.clear();
    call_(AddWorkedSquareYields, VM_FN(AddWorkedSquareYields), w(kCity), w(n), w(mode));
  }
  // Radius index of an offset, from the rule set's table.
  static uint16_t index_of(int16_t dx, int16_t dy) {
    // The first match wins. A missing offset records a failure and answers 0, so the test runs on
    // but cannot pass.
    for (uint16_t k = 0; k < 21; ++k)
      if (s16(gg_read16(gg::g_cityRadiusDX, k)) == dx && s16(gg_read16(gg::g_cityRadiusDY, k)) == dy) return k;
    ADD_FAILURE() << "no radius square " << dx << "," << dy;
    return 0;
  }

  uint16_t tiles_[4] = {};
  std::vector<Icon> icons_;
  std::vector<std::array<int16_t, 3>> map_tiles_;  // DrawCityMapTile: x, y, mode
};

TEST_F(CitiesAccountingTest, OutsideTheScreenTheSquareIsSummedAndMarkedForItsNation) {
  city_at(30, 20);
  const uint16_t n = index_of(1, -1);
  square(31, 19, 1);
  base(1, 2, 3, 1);
  world().set_layer(kLayerWorkingNation, 31, 19, 0);
  zero_totals();
  // The shield total starts at 10 to show that the call adds to it: 10 + 3 + 3 = 16 after the two
  // modes, while food goes from 0 to 4 and trade from 0 to 2.
  gg_write16(gg::g_cityYields, 1, 10);
  gg_set_word(gg::g_aiGovStayScore, 0);
  gg_set_word(gg::g_aiRepublicScore, 0);
  for (const int16_t mode : {0, -1}) {
    account(n, mode);
    EXPECT_EQ(world().layer(kLayerWorkingNation, 31, 19), kOwner) << mode;
    EXPECT_EQ(gg_word(gg::g_squareYieldStatsEnabled), 0) << mode;
  }
  EXPECT_EQ(totals(), (std::vector<int16_t>{4, 16, 2})) << "two calls added to what was there";
  EXPECT_EQ(s16(gg_word(gg::g_aiGovStayScore)), -4) << "the 3 shields, twice";
  EXPECT_EQ(s16(gg_word(gg::g_aiRepublicScore)), 2);
  EXPECT_TRUE(icons_.empty());
  EXPECT_TRUE(map_tiles_.empty());
  // The trace covers the last call alone, although two were made. ">" marks an entry and "<" an
  // exit: three yield lookups, and no DrawCityMapTile, which is watched too and would show here.
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"AddWorkedSquareYields>", "GetSquareYield<", "GetSquareYield<",
                                                      "GetSquareYield<", "AddWorkedSquareYields<"}));
}

// A city on the map's left or right column: its radius squares beyond the side are not wrapped,
// so they yield nothing and nothing is written into the layers beside the working-nation layer.
TEST_F(CitiesAccountingTest, ARadiusSquareBeyondTheSideIsOffTheMap) {
  // Both edges get terrain yielding 2 of each kind. From x = 0, an offset of -1 would wrap to 79
  // and -2 to 78, so wrapping by mistake would give totals other than 0.
  base(1, 2, 2, 2);
  for (uint16_t y = 9; y <= 11; ++y)
    for (const uint16_t x : {0, 1, 78, 79}) square(x, y, 1);
  struct Case {
    uint16_t x;
    int16_t dx;
  };
  const CityRecord city = city_at(40, 10);
  for (const Case& c : {Case{0, -1}, Case{0, -2}, Case{79, 1}, Case{79, 2}}) {
    SCOPED_TRACE(c.x);
    city.set_x(c.x);
    // The whole row is copied from both layers, since a mark written at x = -1 or 80 could land
    // far from the city. The offsets used have dy = 0, which keeps the square in row 10.
    const std::vector<uint8_t> before = [&] {
      std::vector<uint8_t> v;
      for (uint16_t x = 0; x < 80; ++x) v.push_back(world().layer(kLayerWorkingNation, x, 10));
      for (uint16_t x = 0; x < 80; ++x) v.push_back(world().layer(kLayerUnits, x, 10));
      return v;
    }();
    zero_totals();
    account(index_of(c.dx, 0), 0);
    EXPECT_EQ(totals(), (std::vector<int16_t>{0, 0, 0}));
    std::vector<uint8_t> after;
    for (uint16_t x = 0; x < 80; ++x) after.push_back(world().layer(kLayerWorkingNation, x, 10));
    for (uint16_t x = 0; x < 80; ++x) after.push_back(world().layer(kLayerUnits, x, 10));
    EXPECT_EQ(after, before);
    EXPECT_EQ(gg_word(gg::g_squareYieldStatsEnabled), 0);
  }
}

// On the city screen: the view origin two squares up and left of the city, the square drawn, and
// one icon per unit of yield on a cursor that runs across the kinds, the step set by the total.
TEST_F(CitiesAccountingTest, OnTheScreenTheIconsRunAcrossTheCell) {
  city_at(30, 20);
  const uint16_t n = index_of(1, -1);
  square(31, 19, 1);
  // A cell is 24 pixels wide and high. The offset (1, -1) moves the city's own cell at 262, 92 to
  // 286, 68.
  const int16_t left = 262 + 24, top = 92 - 24;
  const auto at = [&](uint16_t shape, int16_t h, int16_t r) { return Icon{shape, static_cast<int16_t>(left + h), static_cast<int16_t>(top + r)}; };
  const uint16_t F = kFoodShape, S = kShieldShape, T = kTradeShape;
  struct Case {
    int8_t food, shields, trade;
    std::vector<Icon> icons;
  };
  // The cursor starts at 1, and after 13 it returns to 1 on the lower row at 12. A total of 3
  // steps by 12, 5 by 6 and 8 by 4. With 2 food, 2 shields and 1 trade the places are 1, 7, 13,
  // then 1, 7, so the second shield falls on the lower row.
  const Case cases[] = {
      {2, 1, 0, {at(F, 1, 1), at(F, 13, 1), at(S, 1, 12)}},
      {2, 2, 1, {at(F, 1, 1), at(F, 7, 1), at(S, 13, 1), at(S, 1, 12), at(T, 7, 12)}},
      {3, 3, 2, {at(F, 1, 1), at(F, 5, 1), at(F, 9, 1), at(S, 13, 1), at(S, 1, 12), at(S, 5, 12), at(T, 9, 12), at(T, 13, 12)}},
      {0, 0, 0, {at(kNothingShape, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.icons.size());
    base(1, c.food, c.shields, c.trade);
    zero_totals();
    map_tiles_.clear();
    // Zeroed so that the values checked below must come from this call: 30 - 2 = 28 and 20 - 2 =
    // 18.
    gg_set_word(gg::g_mapViewLeft, 0);
    gg_set_word(gg::g_mapViewTop, 0);
    gg_set_word(gg::g_aiGovStayScore, 0);
    gg_set_word(gg::g_aiRepublicScore, 0);
    world().set_layer(kLayerWorkingNation, 31, 19, 0);
    account(n, 1);
    EXPECT_EQ(icons_, c.icons);
    EXPECT_EQ(totals(), (std::vector<int16_t>{c.food, c.shields, c.trade}));
    EXPECT_EQ(gg_word(gg::g_mapViewLeft), 28);
    EXPECT_EQ(gg_word(gg::g_mapViewTop), 18);
    EXPECT_EQ(map_tiles_, (std::vector<std::array<int16_t, 3>>{{31, 19, 0}}));
    EXPECT_EQ(gg_word(gg::g_aiGovStayScore), 0) << "no tallies on the screen";
    EXPECT_EQ(gg_word(gg::g_aiRepublicScore), 0);
    EXPECT_EQ(gg_word(gg::g_squareYieldStatsEnabled), 0);
    EXPECT_EQ(world().layer(kLayerWorkingNation, 31, 19), 0) << "not marked";
  }
  // The step by the total: the second icon's place tells it.
  struct Step {
    int8_t food;
    int16_t second;
  };
  // The first icon is at 1, so second places of 13, 7 and 5 mean steps of 12, 6 and 4; a yield of
  // 12 still steps by 4. The city totals are not cleared between rounds and stand at 9 after the
  // yield of 5, yet the step expected there is 6: it follows the square's own yield, not the
  // running total.
  for (const Step& s : {Step{4, 13}, Step{5, 7}, Step{6, 7}, Step{7, 5}, Step{12, 5}}) {
    base(1, s.food, 0, 0);
    account(n, 1);
    ASSERT_GE(icons_.size(), 2u) << int(s.food);
    EXPECT_EQ(icons_[1].x - left, s.second) << "total " << int(s.food);
  }
  EXPECT_TRUE(error_texts().empty());
}

TEST_F(CitiesAccountingTest, SpecialistSlotsEightAndNineReadOneAndAreNeverWritten) {
  const CityRecord c = city_at(30, 20);
  c.set_specialist_count(10);
  // Slots 0-7: kinds 1, 2, 3, 0, 1, 1, 3, 2.
  c.set_specialists(0b10'11'01'01'00'11'10'01);
  const auto get = [&](int16_t n) { return call_(GetCitySpecialistType, VM_FN(GetCitySpecialistType), w(n)); };
  const auto set = [&](int16_t n, int16_t kind) { call_(SetCitySpecialistType, VM_FN(SetCitySpecialistType), w(n), w(kind)); };
  const auto count = [&](int16_t kind) { return call_(CountCitySpecialistsOfType, VM_FN(CountCitySpecialistsOfType), w(kind)); };
  std::vector<uint32_t> kinds;
  for (int16_t n = 0; n < 10; ++n) kinds.push_back(get(n));
  EXPECT_EQ(kinds, (std::vector<uint32_t>{1, 2, 3, 0, 1, 1, 3, 2, 1, 1}));
  // Kind 1 is in slots 0, 4 and 5. The four counts add up to 8 although the city has 10
  // specialists.
  EXPECT_EQ(count(1), 3u) << "slots 8 and 9 do not count";
  EXPECT_EQ(count(2), 2u);
  EXPECT_EQ(count(3), 2u);
  EXPECT_EQ(count(0), 1u);
  // Sixteen bits hold eight slots. Were the shift for slot 8 to wrap round at 16 bits, it would
  // overwrite slot 0, which the unchanged value rules out.
  for (const int16_t n : {8, 9, 15, 100}) set(n, 3);
  EXPECT_EQ(c.specialists(), 0b10'11'01'01'00'11'10'01) << "no slot past 7";
  set(3, 2);
  EXPECT_EQ(c.specialists(), 0b10'11'01'01'10'11'10'01);
  set(0, 7);
  // 7 is 0b111, and only its low 0b11 may be stored. The third bit would otherwise spill into slot
  // 1 and turn its 0b10 into 0b11.
  EXPECT_EQ(c.specialists(), 0b10'11'01'01'10'11'10'11) << "a kind keeps to its two bits";
  set(7, 0);
  // Writing kind 0 has to clear the old pair; merging the new bits in without clearing would leave
  // slot 7 at 0b10.
  EXPECT_EQ(c.specialists(), 0b00'11'01'01'10'11'10'11);
  EXPECT_EQ(c.specialist_count(), 10u);
}

TEST_F(CitiesAccountingTest, HappinessIsKeptWithinTheCitysSize) {
  struct Case {
    uint8_t size;
    int16_t specialists, happy, unhappy, overflow;
    int16_t happy_after, unhappy_after, overflow_after;
  };
  // Happy plus unhappy may not exceed size less specialists. In the first row 3 + 2 is over 4 - 1
  // = 3, so each drops by one. In the second, an overflow of 3 above 0 unhappy shifts one at a
  // time, to 2 and 1, then 1 and 2, and stops. The row with 9 specialists in a size of 4 makes the
  // working number negative, and the counts must still stay at 0.
  const Case cases[] = {
      {4, 1, 3, 2, 0, 2, 1, 0},  // working 3: one of each goes
      {5, 0, 0, 0, 3, 0, 2, 1},  // the overflow moves two citizens
      {3, 0, 1, 3, 2, 1, 2, 1},  // the overflow is taken before a citizen
      {5, 0, 0, 2, 2, 0, 2, 2},  // an overflow equal to the unhappy moves nobody
      {4, 0, 0, 0, 0, 0, 0, 0}, {4, 3, 0, 0, 0, 0, 0, 0}, {4, 9, 0, 0, 0, 0, 0, 0},
      {3, 0, 6, -2, 0, 3, 0, 0},  // both clamped into 0 to the size
      {4, 4, 2, 2, 0, 0, 0, 0},   // nobody works: all content
      {6, 3, 1, 3, 1, 1, 2, 0},   // working 3: the overflow pays
  };
  const CityRecord city = city_at(30, 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.size) << " " << c.specialists << " " << c.happy << "/" << c.unhappy << " " << c.overflow);
    city.set_size(c.size);
    // All three counts are rewritten for each case because the call changes them in place.
    gg_set_word(gg::g_cityHappyCount, static_cast<uint16_t>(c.happy));
    gg_set_word(gg::g_cityUnhappyCount, static_cast<uint16_t>(c.unhappy));
    gg_set_word(gg::g_unhappyOverflow, static_cast<uint16_t>(c.overflow));
    call_(NormalizeCityHappiness, VM_FN(NormalizeCityHappiness), w(kCity), w(c.specialists));
    EXPECT_EQ(s16(gg_word(gg::g_cityHappyCount)), c.happy_after);
    EXPECT_EQ(s16(gg_word(gg::g_cityUnhappyCount)), c.unhappy_after);
    EXPECT_EQ(s16(gg_word(gg::g_unhappyOverflow)), c.overflow_after);
    const std::vector<std::string> trace = call_.trace();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "NormalizeCityHappiness<"), 1) << "watched on exit";
    EXPECT_EQ(trace.back(), "NormalizeCityHappiness<");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "NormalizeCityHappiness>"), 0);
  }
}

TEST_F(CitiesAccountingTest, TheRadiusLookupAndTheSizeMessage) {
  const auto find = [&](int16_t dx, int16_t dy) { return s16(call_(FindCityRadiusIndex, VM_FN(FindCityRadiusIndex), w(dx), w(dy))); };
  // The city's own square is the last of the 21 entries, at index 20, not the first.
  EXPECT_EQ(find(0, 0), 20);
  EXPECT_EQ(find(0, -1), 0);
  EXPECT_EQ(find(1, -1), 1);
  // Offsets outside the radius answer -1, which is why find converts the returned value to a
  // signed word.
  for (const auto& [dx, dy] : {std::pair{2, 2}, {3, 0}, {-2, -2}, {0, 3}}) EXPECT_EQ(find(dx, dy), -1) << dx << "," << dy;
  // A table whose offset appears twice answers the first.
  gg_write16(gg::g_cityRadiusDX, 5, 0);
  // Entry 5 now holds 0, 0 as entry 20 does, so an upward search has to stop at 5.
  gg_write16(gg::g_cityRadiusDY, 5, 0);
  EXPECT_EQ(find(0, 0), 5);

  // Leaves earlier text in the message, so the exact comparison below also shows that it was
  // replaced and not added to.
  set_message("old");
  call_(ShowSpecialistSizeMessage, VM_FN(ShowSpecialistSizeMessage));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, GameRules::kSpecialistSizeMessage);
  EXPECT_TRUE(dialogs[0].in_message);
}

}  // namespace
