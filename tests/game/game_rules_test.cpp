// The synthetic rule set: its bytes where the game's code reads them, the coherence the game's
// code relies on, the segments' sizes, and the claims that keep two fixtures off the same bytes.
#include "support/game_rules.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "support/edition_writer.h"
#include "support/machine_fixture.h"
#include "support/static_colours.h"
#include "w16/kernel/w16_ne.h"

namespace {

// The rules are installed into the machine's segments, then read back by literal selector and
// offset, so a wrongly placed global shows up here. Checks on the values alone use plain TESTs
// without a machine.
class GameRulesTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    rules_.install();
  }
  // The signed result lets table entries such as -1 be compared directly.
  static int16_t word(uint16_t selector, uint32_t offset) {
    return static_cast<int16_t>(vm_read16(vm_far(selector, offset)));
  }
  // Reading ends only at a NUL, so a missing terminator shows up as extra characters.
  static std::string text(FarPtr p) {
    std::string s;
    for (char c; (c = static_cast<char>(vm_read8(p))) != 0; p = vm_far_add(p, 1)) s += c;
    return s;
  }
  GameRules rules_;
};

TEST_F(GameRulesTest, TablesLieWhereTheGameReadsThem) {
  struct Case {
    const char* what;
    uint16_t selector;
    uint32_t offset;
    int16_t expected;
  };
  // An address is the table's base plus index times record size plus the field's offset: type 15's
  // domain is 0x1A38 + 15 * 22 + 2 = 0x1B84. The words at the start of 12D8 are indexed by colour
  // and give the terrain, so index 9 yields 11. The irrigation result is itself a colour, which is
  // why terrain 6 holds 2 and not 0.
  const Case cases[] = {
      {"type 15's domain", 0x1420, 0x1A38 + 15 * 22 + 2, kDomainAir},
      {"type 15's fuel", 0x1420, 0x1A38 + 15 * 22 + 6, 2},
      {"type 16's capacity", 0x1420, 0x1A38 + 16 * 22 + 16, 2},
      {"type 16's role", 0x1420, 0x1A38 + 16 * 22 + 18, 5},
      {"type 27's required advance", 0x1420, 0x1A38 + 27 * 22 + 20, 15},
      {"improvement 1's cost", 0x1420, 0x1924 + 6, 10},
      {"improvement 45's advance", 0x1420, 0x1924 + 45 * 6 + 4, GameRules::kImprovements[45].advance},
      {"wonder 4 never ends", 0x12C0, 4 * 2, 127},
      {"north", 0x12D0, 1 * 2, -1},
      {"east", 0x12C8, 3 * 2, 1},
      {"the last corner", 0x12C8, 24 * 2, -2},
      {"ring three's last", 0x12D0, 48 * 2, -3},
      {"the radius' centre", 0x1258, 20 * 2, 0},
      {"the radius' first", 0x1260, 0, -1},
      {"ocean's colour", 0x12D8, 1 * 2, kTerrainOcean},
      {"terrain 11's colour", 0x12D8, 9 * 2, 11},
      {"terrain 3's mining turns", 0x12B8, 3 * 12 + 6, 10},
      {"terrain 6 irrigated becomes terrain 0", 0x12B8, 6 * 12, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(word(c.selector, c.offset), c.expected) << c.what;
  // Bytes: terrain 10's trade, terrain 12 (0 with a resource) gains food, advance 9's prerequisites.
  EXPECT_EQ(vm_read8(vm_far(0x1420, 0x17D4 + 10 * 8 + 4)), 2);
  EXPECT_EQ(vm_read8(vm_far(0x1420, 0x17D4 + 12 * 8 + 2)), 4);
  // An advance has two prerequisite bytes, at 2a and 2a + 1. The 0xFF read for advance 10 is -1 as
  // a signed byte: no second prerequisite.
  EXPECT_EQ(vm_read8(vm_far(0x1420, 0x1894 + 2 * 9)), 4);
  EXPECT_EQ(vm_read8(vm_far(0x1420, 0x1894 + 2 * 9 + 1)), 6);
  EXPECT_EQ(vm_read8(vm_far(0x1420, 0x1894 + 2 * 10 + 1)), 0xFF);
}

TEST_F(GameRulesTest, TextsAndNamesAreTerminatedInTheirRoom) {
  EXPECT_EQ(text(vm_far(0x1420, 0x2E8C)), "No city here");
  EXPECT_EQ(vm_read8(vm_far(0x1420, 0x2E8C + 12)), 0) << "13 bytes with the NUL";
  // These texts are packed without gaps: "0.000" at 0x42F0 takes 6 bytes with its NUL and ends at
  // 0x42F6, where the five token pointers begin. One character more would overwrite its neighbour.
  EXPECT_EQ(text(vm_far(0x1420, 0x42EC)), ".");
  EXPECT_EQ(text(vm_far(0x1420, 0x42EE)), "0");
  EXPECT_EQ(text(vm_far(0x1420, 0x42F0)), "0.000");
  EXPECT_EQ(text(vm_far(0x1420, 0x4329)), "_");
  EXPECT_EQ(text(vm_far(0x1420, 0x432B)), "QTXT");
  EXPECT_EQ(text(vm_far(0x1420, 0x4330)), "KGT");
  for (uint32_t i = 0; i < 5; ++i) {
    const FarPtr token = vm_read32(vm_far(0x1420, 0x42F6 + 4 * i));
    // The table stores full far pointers, so the selector half must name the segment that holds
    // the texts.
    EXPECT_EQ(vm_sel(token), 0x1420);
    EXPECT_EQ(text(token), GameRules::kTokens[i]);
  }
  // Names sit in 32-byte rows. From 0x003A to 0x01DA is room for 13 rows and from 0x01DA to 0x02DA
  // for 8, so indexes 12 and 7 below are the last rows before the next table.
  EXPECT_EQ(text(vm_far(0x12D8, 0x04DA + 5 * 32)), GameRules::city_name(5));
  EXPECT_EQ(text(vm_far(0x12D8, 0x04DA + 255 * 32)), GameRules::city_name(255));
  EXPECT_EQ(text(vm_far(0x12D8, 0x01DA + 7 * 32)), "Galea");
  EXPECT_EQ(text(vm_far(0x12D8, 0x02DA + 1 * 32)), "Amberlings");
  EXPECT_EQ(text(vm_far(0x12D8, 0x03DA + 2 * 32)), "Borealan");
  EXPECT_EQ(text(vm_far(0x12D8, 0x003A + 12 * 32)), "Reeve");
  std::set<std::string> cities;
  for (uint32_t i = 0; i < 256; ++i) cities.insert(GameRules::city_name(i));
  EXPECT_EQ(cities.size(), 256u) << "every city name differs";
}

TEST_F(GameRulesTest, RingsGoOutwardClockwiseFromNorth) {
  const auto& dx = GameRules::kDirDX;
  const auto& dy = GameRules::kDirDY;
  std::set<std::pair<int, int>> seen;
  for (uint32_t i = 0; i < 49; ++i) {
    EXPECT_EQ(word(0x12C8, 2 * i), dx[i]);
    EXPECT_EQ(word(0x12D0, 2 * i), dy[i]);
    seen.insert({dx[i], dy[i]});
    // The ring is the larger of the two distances, so the rings hold 1, 8, 16 and 24 squares, 49
    // together.
    const int ring = std::max(std::abs(dx[i]), std::abs(dy[i]));
    const bool corner = std::abs(dx[i]) == 2 && std::abs(dy[i]) == 2;
    const int expected = i == 0 ? 0 : i <= 8 ? 1 : i <= 24 ? 2 : 3;
    EXPECT_EQ(ring, expected) << i;
    // Ring two keeps its four corners for the end, at 21 to 24. That lets the first 21 entries
    // form the city radius, which has no corners.
    EXPECT_EQ(corner, i >= 21 && i <= 24) << i;
  }
  // 49 different squares, none beyond ring three, fill the 7 by 7 area without a gap or a double.
  EXPECT_EQ(seen.size(), 49u);
  // 1 north, 3 east, 5 south, 7 west; the opposite of d is ((d - 1) XOR 4) + 1.
  EXPECT_EQ(std::make_pair(dx[1], dy[1]), std::make_pair(int8_t{0}, int8_t{-1}));
  EXPECT_EQ(std::make_pair(dx[3], dy[3]), std::make_pair(int8_t{1}, int8_t{0}));
  EXPECT_EQ(std::make_pair(dx[5], dy[5]), std::make_pair(int8_t{0}, int8_t{1}));
  EXPECT_EQ(std::make_pair(dx[7], dy[7]), std::make_pair(int8_t{-1}, int8_t{0}));
  for (uint32_t d = 1; d <= 8; ++d) {
    const uint32_t o = ((d - 1) ^ 4) + 1;
    // For d = 3, east: (2 XOR 4) + 1 = 7, west, whose offsets are the negated ones.
    EXPECT_EQ(dx[o], -dx[d]) << d;
    EXPECT_EQ(dy[o], -dy[d]) << d;
    // Clockwise: each step turns by one neighbour.
    const uint32_t n = d % 8 + 1;
    // Direction 8 is followed by 1 again. A total difference of at most 1 means the two squares
    // touch along a side.
    EXPECT_LE(std::abs(dx[n] - dx[d]) + std::abs(dy[n] - dy[d]), 1) << d;
  }
  // The city radius: the rings' first 21 squares, the city's own last.
  std::set<std::pair<int, int>> radius, first21;
  for (uint32_t k = 0; k < 21; ++k) {
    radius.insert({word(0x1258, 2 * k), word(0x1260, 2 * k)});
    first21.insert({dx[k], dy[k]});
  }
  // The comparison is by set because the orders differ: the centre is entry 0 in the direction
  // tables but entry 20 in the radius tables.
  EXPECT_EQ(radius, first21);
  EXPECT_EQ(radius.size(), 21u);
}

TEST(GameRulesValues, UnitTypesAreWhatTheGameExpectsOfThem) {
  using R = UnitTypeRules;
  const auto& t = GameRules::kUnitTypes;
  for (uint32_t type : {0u, 1u, 3u, 4u, 6u, 7u, 9u, 10u, 26u, 27u}) EXPECT_EQ(t[type].domain, kDomainLand) << type;
  for (uint32_t type : {14u, 15u, 25u}) EXPECT_EQ(t[type].domain, kDomainAir) << type;
  for (uint32_t type : {16u, 17u, 18u, 22u, 23u}) EXPECT_EQ(t[type].domain, kDomainSea) << type;
  for (uint32_t type = 0; type < t.size(); ++type) {
    const R& u = t[type];
    // The equality of the two conditions checks both ways: an air unit without fuel fails, and so
    // does a land or sea unit with some.
    EXPECT_EQ(u.turns != 0, u.domain == kDomainAir) << type << ": fuel exactly for air units";
    EXPECT_TRUE(u.sight == 1 || u.sight == 2) << type;
    EXPECT_GT(u.moves, 0) << type;
    if (u.role == 5) {
      EXPECT_GT(u.capacity, 0) << type << ": a transport carries";
    }
    // Capacity may also belong to a unit whose role is not 5, but only at sea.
    if (u.capacity > 0) {
      EXPECT_EQ(u.domain, kDomainSea) << type;
    }
    EXPECT_GE(u.required, -1);
    EXPECT_LE(u.required, 70);
    // The game reads advance -1 as known to everybody: a type obsolete by it would never be built
    // and would be disbanded by the computer; 127, past every advance, is none.
    EXPECT_TRUE(u.obsolete == 127 || u.obsolete > u.required) << type;
  }
  EXPECT_EQ(t[0].role, 0) << "settlers";
  EXPECT_EQ(t[14].turns, 1);
  EXPECT_EQ(t[15].turns, 2);
  EXPECT_EQ(t[26].attack, 0);
  EXPECT_EQ(t[27].attack, 0);
  EXPECT_GE(t[23].capacity, 1) << "the carrier of air units";
  // The barbarians' ships carry their raiders and the leader: 2 + 1 before turn 300, 3 + 1 after.
  EXPECT_GE(t[17].capacity, 3);
  EXPECT_GE(t[18].capacity, 4);
  // A new city's first unit: 1, then 4 from advance 34, 5 from advance 64.
  EXPECT_EQ(t[4].required, 34);
  EXPECT_EQ(t[5].required, 64);
  // Militia are not built under a government above 1 (from advance 5 on): a defender bridges the
  // advances until type 4.
  EXPECT_EQ(t[8].role, 2);
  EXPECT_EQ(t[8].required, 5);
  // Type 8 ends with advance 34, the one that brings type 4, so there is no gap between the two
  // defenders.
  EXPECT_EQ(t[8].obsolete, t[4].required);
}

TEST(GameRulesValues, AdvancesTerrainAndWondersHangTogether) {
  const auto& p = GameRules::kAdvancePrerequisites;
  for (int a = 0; a < 72; ++a)
    for (int k = 0; k < 2; ++k) {
      EXPECT_GE(p[2 * a + k], -1);
      // Prerequisites with lower numbers rule out cycles. Advance 0 can therefore hold only -1,
      // which makes it a starting point.
      EXPECT_LT(p[2 * a + k], a) << "advance " << a << " needs only earlier ones";
    }
  std::set<uint8_t> colours(GameRules::kTerrainColor.begin(), GameRules::kTerrainColor.end());
  // A set as large as the number of terrains means no two share a colour, so the table from colour
  // back to terrain has one answer for each.
  EXPECT_EQ(colours.size(), kTerrainKinds);
  for (uint8_t c : colours) EXPECT_LT(c, 17);
  // The world generator's colours: 1 the water, 9 the rivers, the others land of every kind, plains
  // and grassland (the city sites) among them.
  const std::set<uint8_t> generated = {1, 2, 3, 6, 7, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(colours, generated);
  EXPECT_EQ(GameRules::kTerrainColor[kTerrainOcean], 1);
  EXPECT_EQ(GameRules::kTerrainColor[11], 9);
  for (uint32_t t = 0; t < kTerrainKinds; ++t) {
    const int16_t irrigate = GameRules::kTerrainImprovement[t].irrigate;
    if (irrigate >= 0) {
      // A value from 0 up is the colour the square changes to, so it must belong to a terrain;
      // negative values change nothing into another terrain.
      EXPECT_TRUE(colours.count(static_cast<uint8_t>(irrigate))) << t;
    }
    const int16_t mine = GameRules::kTerrainImprovement[t].mine;
    if (mine >= 0) {
      EXPECT_TRUE(colours.count(static_cast<uint8_t>(mine))) << t;
    }
    // Exactly -1 goes with zero turns. A negative value below it, like a colour, must have a
    // number of turns.
    EXPECT_EQ(irrigate == -1, GameRules::kTerrainImprovement[t].irrigate_turns == 0) << t;
  }
  EXPECT_EQ(GameRules::kTerrainImprovement[kTerrainOcean].irrigate, -1);
  EXPECT_EQ(GameRules::kTerrainImprovement[kTerrainOcean].mine, -1);
  for (uint32_t w = 1; w <= 21; ++w) {
    const int16_t end = GameRules::kWonderObsoleteAdvance[w];
    // Wonder w is improvement 24 + w, so 1 to 21 are improvements 25 to 45. Its end must come
    // after the advance that allows it, or it would be obsolete as soon as it could be built.
    EXPECT_TRUE(end == 127 || (end > GameRules::kImprovements[24 + w].advance && end <= 70)) << w;
  }
}

TEST_F(GameRulesTest, EachSegmentEndsWithItsLastGlobal) {
  // The sizes follow from the tables: 49 direction words make 98 bytes, 21 radius words 42, and 22
  // wonder words, with the unused index 0, 44.
  EXPECT_EQ(GameRules::segment_size(0x12C8), 98u);
  EXPECT_EQ(GameRules::segment_size(0x1258), 42u);
  EXPECT_EQ(GameRules::segment_size(0x12C0), 44u);
  EXPECT_EQ(GameRules::segment_size(0x12D0), uint32_t{gg::g_spaceshipFlags.offset} + 2u);
  EXPECT_EQ(GameRules::segment_size(0x1420), 0x10000u);
  for (uint16_t selector : GameRules::segment_selectors()) {
    const DescriptorEntry* d = vm_descriptor(selector);
    ASSERT_NE(d, nullptr) << std::hex << selector;
    // The main data segment's descriptor is left out of the size comparison; its image is still
    // compared below.
    if (selector != kVmDataSelector) {
      EXPECT_EQ(d->size, GameRules::segment_size(selector)) << std::hex << selector;
    }
    EXPECT_EQ(rules_.segment(selector).image().size(), GameRules::segment_size(selector));
  }
  // The static colours share 12D0 with the globals.
  for (uint32_t c = 0; c < 3; ++c)
    EXPECT_EQ(vm_read8(vm_far(kStaticColoursSelector, kStaticColoursOffset + 4 * 13 + c)), kStaticColours[13][c]);
  // The lookup gives a pointer, so the test stops here on null before the next line reads through
  // it.
  ASSERT_NE(rules_.segment(0x1420).find("g_unitTypes"), nullptr);
  EXPECT_EQ(rules_.segment(0x1420).find("g_unitTypes")->offset, 0x1A38u);
}

TEST(GameRulesClaims, SecondClaimsAndMisfitsFailTheTest) {
  GameRules rules;
  // Each of these macros passes only if its statement raises one nonfatal failure containing the
  // given text. Here bytes 0x10 to 0x13 fall inside the 98 bytes of g_dirDX.
  EXPECT_NONFATAL_FAILURE(rules.segment(0x12C8).region("a test's table", 0x10, 4), "overlaps g_dirDX");
  EXPECT_NONFATAL_FAILURE(rules.segment(0x1420).region("a test's text", 0x430A, 2), "overlaps token text 0");
  EXPECT_NONFATAL_FAILURE(rules.segment(0x1428), "no game global lies in segment 1428");
  // The room is 13 bytes: these 13 characters need 14 with the NUL, while the 12 of the last line
  // just fit.
  EXPECT_NONFATAL_FAILURE(rules.put_text(gg::g_strCityAtError, 0, "Thirteen char"), "does not fit");
  EXPECT_NONFATAL_FAILURE(rules.put_text(gg::g_cityNames, 256, "Nowhere"), "does not fit");
  EXPECT_NONFATAL_FAILURE(rules.put(gg::g_dirDX, 49, 0), "element 49");
  // Two bytes from offset 21 would end at 23, past the 22-byte record.
  EXPECT_NONFATAL_FAILURE(rules.put_field(gg::g_unitTypes, 0, 21, 2, 0), "inside it");
  EXPECT_NONFATAL_FAILURE(rules.put(gg::g_cities, 0, 0), "(28 bytes) is no byte, word or doubleword");
  // The same claim twice is the same fixture, and fits.
  rules.claim(gg::g_dirDX);
  rules.put_text(gg::g_strCityAtError, 0, "Twelve chars");
}

// The synthetic edition's qor.exe brings the same segments, the main one beside the runtime's tables.
TEST(GameRulesEdition, TheSyntheticEditionCarriesTheRuleSet) {
  HostDouble host;
  vm_reset();
  const std::vector<uint8_t> exe = edition_windows_exe();
  NeModule module{};
  ASSERT_EQ(ne_load(&module, exe.data(), static_cast<uint32_t>(exe.size())), 0);
  ASSERT_EQ(ne_define_segments(&module), 0);
  // This rule set is never installed, so the bytes found in the machine come from the loaded
  // module; the object only supplies what to expect.
  const GameRules rules;
  for (const DgroupBuilder& b : rules.segments()) {
    SCOPED_TRACE(b.selector());
    // Only claimed regions are compared, since the main segment also holds the runtime's tables.
    for (const DgroupBuilder::Region& r : b.regions())
      for (uint32_t i = 0; i < r.size; ++i)
        ASSERT_EQ(vm_read8(vm_far(b.selector(), r.offset + i)), b.image()[r.offset + i]) << r.name << " +" << i;
  }
  EXPECT_EQ(vm_read16(vm_far(0x1420, 0x1A38 + 23 * 22 + 16)), 8) << "the carrier's capacity";
  // A plain TEST has no TearDown, so the machine is reset here to leave no loaded segments behind
  // for the next test.
  vm_reset();
}

}  // namespace
