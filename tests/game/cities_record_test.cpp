// The city record and the current city's working state where the presentations read them: every
// field's bytes at 1420:54FC + city x 28, the production code's signed and unsigned readings, the
// worked squares and the specialists as two independent halves, the status bits, the working
// state's words and aliases at their addresses, and the radius table the rules rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/game_globals.h"
#include "game_function_test.h"

namespace {

// The fixture adds one helper, so that record checks can look at memory without going through the
// CityRecord accessors they test.
class CitiesRecordTest : public GameFunctionTest {
 protected:
  // Reads a city's 28 bytes straight from the machine's memory, with the address worked out here
  // by hand. The 16-bit offset holds for the cities used: city 127 starts at 0x54FC + 127 x 28 =
  // 0x62E0.
  static std::vector<uint8_t> raw(uint32_t city) {
    std::vector<uint8_t> out(28);
    vm_read_bytes(vm_far(0x1420, static_cast<uint16_t>(0x54FC + city * 28)), out.data(), 28);
    return out;
  }
};

TEST_F(CitiesRecordTest, FieldWritesLandOnTheirBytes) {
  // One setter call and the bytes it must leave: offset is the field's first byte within the
  // record, and bytes are listed in memory order, low byte first.
  struct Case {
    const char* field;
    // A plain function pointer is enough because the lambdas capture nothing. The record is taken
    // as const because the setters change the machine's memory, where raw() then finds the result.
    void (*write)(const CityRecord&);
    uint32_t offset;
    std::vector<uint8_t> bytes;
  };
  // Words come out low byte first, so 999 = 0x03E7 is expected as E7 03. The indexed fields are
  // tried at a nonzero index: trade city 2 lies at byte 25 and stored unit 1 at byte 27, the
  // record's last. That unit's value, 0x40 | 27, is 0x5B.
  const Case cases[] = {
      {"improvements", [](const CityRecord& c) { c.set_improvements(0x00800003u); }, 0, {0x03, 0x00, 0x80, 0x00}},
      {"x", [](const CityRecord& c) { c.set_x(79); }, 4, {79}},
      {"y", [](const CityRecord& c) { c.set_y(49); }, 5, {49}},
      {"status", [](const CityRecord& c) { c.set_status(CITY_COASTAL | CITY_CELEBRATING); }, 6, {0x42}},
      {"size", [](const CityRecord& c) { c.set_size(12); }, 7, {12}},
      {"seenSize", [](const CityRecord& c) { c.set_seen_size(9); }, 8, {9}},
      {"production", [](const CityRecord& c) { c.set_production(static_cast<uint8_t>(production_of_improvement(1))); }, 9, {0xFF}},
      {"trade", [](const CityRecord& c) { c.set_trade(200); }, 10, {200}},
      {"owner", [](const CityRecord& c) { c.set_owner(7); }, 11, {7}},
      {"foodStock", [](const CityRecord& c) { c.set_food(0xFFFE); }, 12, {0xFE, 0xFF}},
      {"shieldStock", [](const CityRecord& c) { c.set_shields(999); }, 14, {0xE7, 0x03}},
      {"workedSquares", [](const CityRecord& c) { c.set_worked_squares(0x0C100001u); }, 16, {0x01, 0x00, 0x10, 0x0C}},
      {"specialists", [](const CityRecord& c) { c.set_specialists(0x1B4E); }, 20, {0x4E, 0x1B}},
      {"nameIndex", [](const CityRecord& c) { c.set_name_index(255); }, 22, {255}},
      {"tradeRoutes[2]", [](const CityRecord& c) { c.set_trade_city(2, 127); }, 25, {127}},
      {"storedUnits[1]", [](const CityRecord& c) { c.set_stored_unit(1, 0x40 | 27); }, 27, {0x5B}},
  };
  for (const uint32_t city : {0u, 63u, 127u}) {
    for (const Case& k : cases) {
      // The whole table is filled again before each write. No case writes the byte 0xAA, so a byte
      // that was missed, or one touched outside the field, shows up in the comparison.
      vm_fill_far(gg_addr(gg::g_cities), 0xAA, gg::g_cities.bytes());
      k.write(city_record(city));
      std::vector<uint8_t> expected(28, 0xAA);
      // Only the field's own bytes replace the filler; the rest of the 28 must still read 0xAA.
      for (uint32_t i = 0; i < k.bytes.size(); ++i) expected[k.offset + i] = k.bytes[i];
      EXPECT_EQ(raw(city), expected) << k.field << " of city " << city;
      // City 0 has no record before it, and city - 1 would wrap around as an unsigned number.
      if (city > 0) {
        EXPECT_EQ(raw(city - 1), std::vector<uint8_t>(28, 0xAA)) << k.field << ": the city before";
      }
    }
  }
}

TEST_F(CitiesRecordTest, ProductionCodesReadSignedAndUnsigned) {
  struct Case {
    int8_t code;
    uint8_t unsigned_byte;
    bool unit, improvement, building, wonder;
    // Left 0 for units, where it is not looked at.
    int16_t number;  // the improvement number of an improvement or wonder
  };
  // Codes from 0 up are units; improvement n is stored as -n. The cases sit on both sides of each
  // border: 0 and -1 between units and improvements, -24 and -25 between buildings and wonders.
  // For example, -24 is the byte 256 - 24 = 232.
  for (const Case& c : {Case{0, 0, true, false, false, false, 0}, {27, 27, true, false, false, false, 0},
                        {-1, 255, false, true, true, false, 1}, {-24, 232, false, true, true, false, 24},
                        {-25, 231, false, true, false, true, 25}, {-45, 211, false, true, false, true, 45}}) {
    const CityRecord city = city_record(5);
    city.set_production(static_cast<uint8_t>(c.code));
    EXPECT_EQ(city.production(), c.unsigned_byte) << int{c.code};
    EXPECT_EQ(city.production() & 0x80, c.improvement ? 0x80 : 0) << int{c.code} << ": bit 7 marks an improvement";
    EXPECT_EQ(city.production_code(), c.code);
    EXPECT_EQ(production_is_unit(c.code), c.unit) << int{c.code};
    EXPECT_EQ(production_is_improvement(c.code), c.improvement) << int{c.code};
    EXPECT_EQ(production_is_building(c.code), c.building) << int{c.code};
    EXPECT_EQ(production_is_wonder(c.code), c.wonder) << int{c.code};
    // The conversion to an improvement number and back is checked only for negative codes, since a
    // unit's code has no such number.
    if (c.improvement) {
      EXPECT_EQ(production_improvement(c.code), c.number);
      EXPECT_EQ(production_of_improvement(c.number), c.code);
    }
  }
}

TEST_F(CitiesRecordTest, SpecialistsAndWorkedSquaresAreIndependentHalves) {
  const CityRecord city = city_record(9);
  struct Case {
    uint32_t before, squares, specialists;  // the record before, then the two halves written
    uint32_t after_specialists;
  };
  // The specialist count fills bits 26-31, so its largest value is 63. In the second case 63 << 26
  // = 0xFC000000 joins the kept 0x03F00005 to give 0xFFF00005. In the third an old count of 63
  // must be replaced, not merged: 5 << 26 = 0x14000000.
  for (const Case& c : {Case{0x001FFFFFu, 0x001FFFFFu, 0, 0x001FFFFFu}, {0x03F00005u, 0x00100005u, 63, 0xFFF00005u},
                        {0xFC000000u, 0x00000001u, 5, 0x14000000u}}) {
    city.set_worked_squares(c.before);
    city.set_specialist_count(c.specialists);
    EXPECT_EQ(city.worked_squares(), c.after_specialists) << std::hex << c.before << ": bits 0-25 kept";
    EXPECT_EQ(city.specialist_count(), c.specialists);
    // Written after the specialists, so that the count just stored is there to be damaged if the
    // squares' mask reaches too high.
    city.set_worked_square_bits(c.squares);
    EXPECT_EQ(city.worked_square_bits(), c.squares);
    EXPECT_EQ(city.specialist_count(), c.specialists) << "the squares leave the specialists";
  }
  // The unused bits 21-25 belong to neither half.
  city.set_worked_squares(0x03E00000u);
  city.set_specialist_count(1);
  city.set_worked_square_bits(0);
  // Bits 21-25 survive both writes: 1 << 26 = 0x04000000 plus the untouched 0x03E00000 makes
  // 0x07E00000.
  EXPECT_EQ(city.worked_squares(), 0x07E00000u);
}

TEST_F(CitiesRecordTest, StatusBitsAndImprovementQueries) {
  const std::pair<uint8_t, uint8_t> bits[] = {{CITY_DISORDER, 0x01},       {CITY_COASTAL, 0x02},
                                              {CITY_UNITS_OUT, 0x04},      {CITY_SPECIAL_SITE, 0x08},
                                              {CITY_AUTO_BUILD, 0x10},     {CITY_ADVANCE_STOLEN, 0x20},
                                              {CITY_CELEBRATING, 0x40},    {CITY_IMPROVEMENT_SOLD, 0x80}};
  const CityRecord city = city_record(3);
  for (const auto& [bit, value] : bits) {
    EXPECT_EQ(bit, value);
    city.set_status(value);
    EXPECT_TRUE(city.has_status(bit));
    // With one bit set, asking for the other seven together must find nothing.
    EXPECT_FALSE(city.has_status(static_cast<uint8_t>(~bit)));
    EXPECT_FALSE(city.is_free());
  }
  // The free mark is a status value of its own, which none of the single bits above may be taken
  // for.
  city.set_status(kGgFreeSlot);
  EXPECT_TRUE(city.is_free());
  // Improvement j is bit j - 1; the palace is bit 0 and the unused high byte is no improvement.
  city.set_improvements(0xFF800001u);
  EXPECT_TRUE(city.has_improvement(1));
  EXPECT_FALSE(city.has_improvement(2));
  EXPECT_TRUE(city.has_improvement(24));
  // Bit 24 is set in the word, so a bare bit test would answer true here; the query has to stop at
  // 24.
  EXPECT_FALSE(city.has_improvement(25));
  // Number 0 would ask for bit -1, so it must be turned away before any shift.
  EXPECT_FALSE(city.has_improvement(0));
}

TEST_F(CitiesRecordTest, WorkingStateWordsLieAtTheirAddresses) {
  struct Case {
    // A reference, so the table describes the globals themselves and copies none of them.
    const GameGlobal& g;
    uint16_t segment, offset, bytes;
  };
  // The yields' 8 bytes from 0x00D6 deliberately overlap the three words at 0x00D8, 0x00DA and
  // 0x00DC. Elsewhere sizes and offsets agree: the 62-byte port at 0x0032 ends where the next
  // begins, at 0x0070.
  const Case cases[] = {
      {gg::g_squareYieldStatsEnabled, 0x1250, 0x0000, 2}, {gg::g_cityInfoPanelMode, 0x1250, 0x0002, 2},
      {gg::g_cityRadiusDX, 0x1258, 0x0000, 42},           {gg::g_cityRadiusDY, 0x1260, 0x0000, 42},
      {gg::g_cityScreenActive, 0x1260, 0x002A, 2},        {gg::g_cityTileDrawMode, 0x1260, 0x002C, 2},
      {gg::g_cityScrollDownDisabled, 0x1260, 0x002E, 2},  {gg::g_cityScrollUpDisabled, 0x1260, 0x0030, 2},
      {gg::g_cityOverlayPort, 0x1260, 0x0032, 62},        {gg::g_cityScreenPort, 0x1260, 0x0070, 62},
      {gg::g_unhappyOverflow, 0x1260, 0x00AE, 2},         {gg::g_cityMilitaryUnitsAway, 0x1260, 0x00B0, 2},
      {gg::g_currentCity, 0x1260, 0x00B2, 2},             {gg::g_cityOwner, 0x1260, 0x00B4, 2},
      {gg::g_cityRadiusSquareCount, 0x1260, 0x00B8, 2},   {gg::g_disorderAnimShownThisTurn, 0x1260, 0x00BA, 2},
      {gg::g_cityPopPollutionFactor, 0x1260, 0x00BC, 2},  {gg::g_cityDistanceToCapital, 0x1260, 0x00BE, 2},
      {gg::g_cityRadiusHasHumanUnit, 0x1260, 0x00C0, 2},  {gg::g_cityShieldPollutionDivisor, 0x1260, 0x00C4, 2},
      {gg::g_requestCityScreen, 0x1260, 0x00C8, 2},       {gg::g_citySupportedUnitCount, 0x1260, 0x00CA, 2},
      {gg::g_citySupportedSettlers, 0x1260, 0x00CC, 2},   {gg::g_cityShieldSupport, 0x1260, 0x00CE, 2},
      {gg::g_cityCorruption, 0x1260, 0x00D0, 2},          {gg::g_cityTax, 0x1260, 0x00D2, 2},
      {gg::g_citySpecialistCount, 0x1260, 0x00D4, 2},     {gg::g_cityYields, 0x1260, 0x00D6, 8},
      {gg::g_cityShieldTotal, 0x1260, 0x00D8, 2},         {gg::g_cityTrade, 0x1260, 0x00DA, 2},
      {gg::g_cityLuxury, 0x1260, 0x00DC, 2},              {gg::g_cityHappyCount, 0x1260, 0x00DE, 2},
      {gg::g_cityUnhappyCount, 0x1260, 0x00E0, 2},        {gg::g_cityScience, 0x1260, 0x00E2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.g.base(), vm_far(c.segment, c.offset)) << c.g.name;
    EXPECT_EQ(c.g.bytes(), c.bytes) << c.g.name;
    // Tables, ports and the yields stop here; the write below suits only a global that is a single
    // 16-bit word.
    if (c.g.element_bytes != 2 || c.g.count != 1) continue;
    gg_set_word(c.g, 0xB00C);
    // Read back by the literal address, so the accessor is shown to write there and not merely to
    // report that base.
    EXPECT_EQ(vm_read16(vm_far(c.segment, c.offset)), 0xB00Cu) << c.g.name;
  }
  // Words 1-3 of the yields are the shield, trade and luxury words themselves.
  for (uint32_t i = 0; i < 4; ++i) gg_write16(gg::g_cityYields, i, 10 + i);
  EXPECT_EQ(gg_word(gg::g_cityShieldTotal), 11);
  EXPECT_EQ(gg_word(gg::g_cityTrade), 12);
  EXPECT_EQ(gg_word(gg::g_cityLuxury), 13);
  // The other direction: a write through the single word must appear in the yields' word 2.
  gg_set_word(gg::g_cityTrade, 40);
  EXPECT_EQ(gg_read16(gg::g_cityYields, 2), 40);
}

TEST_F(CitiesRecordTest, TheRadiusHoldsTwentyOneSquaresEndingWithTheCity) {
  std::set<std::pair<int16_t, int16_t>> seen;
  for (uint32_t k = 0; k < 21; ++k) {
    // Offsets west or north of the city are negative and stored as unsigned words, so they need
    // the signed reading.
    const int16_t dx = s16(gg_read16(gg::g_cityRadiusDX, k)), dy = s16(gg_read16(gg::g_cityRadiusDY, k));
    EXPECT_TRUE(dx >= -2 && dx <= 2 && dy >= -2 && dy <= 2) << "entry " << k;
    EXPECT_FALSE(std::abs(dx) == 2 && std::abs(dy) == 2) << "entry " << k << " is a corner of ring 2";
    // A 5 x 5 block without its four corners has 21 squares, so 21 different entries within these
    // limits must cover the whole radius.
    EXPECT_TRUE(seen.insert({dx, dy}).second) << "entry " << k << " twice";
  }
  EXPECT_EQ(s16(gg_read16(gg::g_cityRadiusDX, 20)), 0);
  EXPECT_EQ(s16(gg_read16(gg::g_cityRadiusDY, 20)), 0);
  // The rings keep the neighbours clockwise from north and put ring 2's corners at 21-24.
  for (uint32_t d = 21; d <= 24; ++d)
    EXPECT_EQ(std::abs(s16(gg_read16(gg::g_dirDX, d))) + std::abs(s16(gg_read16(gg::g_dirDY, d))), 4) << d;
}

}  // namespace
