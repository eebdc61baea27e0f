// The test world: the bytes it writes where the game reads them (records, layers, counts,
// visibility), its bodies, its stacks, and each world it refuses to build.
#include "support/game_world.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>

#include "support/machine_fixture.h"

namespace {

// Reads back, at fixed selectors and offsets, the bytes a GameWorld wrote, so an error in the
// world's own accessors cannot hide itself. Each test builds a world, changes it through its
// methods and compares records, picture layers, counts and visibility through these readers. The
// refusal tests instead expect a failure report, then check that the bytes stayed as they were.
class GameWorldTest : public MachineTest {
 protected:
  // A nation's block is 128 records of 12 bytes, 1536 in all. Field 3 holds the type, and 255
  // there marks the slot free.
  static uint8_t unit_byte(uint16_t nation, uint16_t slot, uint32_t field) {
    return vm_read8(vm_far(0x1420, 0x62FC + nation * 1536 + slot * 12 + field));
  }
  // The 128 city records of 28 bytes take 3584 (0xE00) bytes, so they end at 0x62FC, exactly where
  // the unit records begin.
  static uint8_t city_byte(uint16_t city, uint32_t field) { return vm_read8(vm_far(0x1420, 0x54FC + city * 28 + field)); }
  // One byte per square, stored column by column: (79, 49) is byte 79 * 50 + 49 = 3999, the last
  // of the table. Bit n is nation n's sight.
  static uint8_t seen(uint16_t x, uint16_t y) { return vm_read8(vm_far(0x13E8, 0x000A + x * 50 + y)); }
  static uint16_t word(uint16_t selector, uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far(selector, offset))); }
  // The picture is 320 pixels wide and holds the map's layers as tiles of 80 x 50, one pixel a
  // square. A layer is chosen by adding its tile's corner to the square: (x, y + 50) is the body
  // number, (x + 160, y) the unit's nation. The far pointer is read again on each call, so the
  // check follows the game's own route to the buffer.
  uint8_t buffer(uint32_t px, uint32_t py) const {
    const FarPtr b = vm_read32(vm_far(0x1420, 0xB394));
    return vm_read8(vm_far(vm_sel(b), vm_off(b) + py * 320 + px));
  }
};

TEST_F(GameWorldTest, AnEmptyWorldIsOceanWithEverySlotFree) {
  GameWorld world;
  const FarPtr b = vm_read32(vm_far(0x1420, 0xB394));
  EXPECT_EQ(b, world.screen_buffer());
  const DescriptorEntry* block = vm_descriptor(vm_sel(b));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->type, kDescBlockTile) << "a global block, as the game allocates it";
  EXPECT_EQ(block->size, 64000u);
  for (uint16_t n = 0; n < 8; ++n)
    for (uint16_t u = 0; u < 128; ++u) ASSERT_EQ(unit_byte(n, u, 3), 255) << n << " " << u;
  for (uint16_t c = 0; c < 128; ++c) ASSERT_EQ(city_byte(c, 6), 255) << c;
  EXPECT_EQ(word(0x12D8, 0x4300), 0xFFFF) << "no human player";
  for (uint16_t y : {uint16_t{0}, uint16_t{49}})
    for (uint16_t x : {uint16_t{0}, uint16_t{79}}) {
      EXPECT_EQ(buffer(x, y), GameRules::kTerrainColor[kTerrainOcean]);
      EXPECT_EQ(buffer(x, y + 50), 1) << "one ocean";
    }
  // Ocean body b is counted 64 words after land body b, so body 1 of the sea is word 65; 80 x 50
  // squares make 4000.
  EXPECT_EQ(word(0x12D8, 0x4334 + 2 * 65), 4000) << "ocean body 1 is every square";
  EXPECT_EQ(word(0x12D8, 0x4334 + 2 * 1), 0) << "no land";
}

TEST_F(GameWorldTest, SketchesSetTerrainAndNumberTheBodies) {
  GameWorld world;
  std::vector<std::string> rows(50, std::string(80, '.'));
  // A digit in a sketch is the terrain's number, '.' is ocean and '+' is terrain 11.
  rows[10][0] = '3';
  rows[11][79] = '4';  // touches (0, 10) at a corner across the wrap
  rows[20].replace(30, 3, "567");
  rows[21][35] = '.';
  rows[30][50] = '+';
  world.map(rows);
  struct Case {
    uint16_t x, y;
    uint16_t terrain, body;
  };
  // Bodies are numbered from 1 in the order the rows meet them: the pair at rows 10 and 11, the
  // three squares of row 20, then the single one of row 30.
  const Case cases[] = {{0, 10, 3, 1}, {79, 11, 4, 1}, {30, 20, 5, 2}, {32, 20, 7, 2}, {50, 30, 11, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(buffer(c.x, c.y), GameRules::kTerrainColor[c.terrain]) << c.x << "," << c.y;
    EXPECT_EQ(buffer(c.x, c.y + 50), c.body) << c.x << "," << c.y;
  }
  EXPECT_EQ(buffer(1, 10), GameRules::kTerrainColor[kTerrainOcean]);
  EXPECT_EQ(buffer(1, 60), 1) << "the ocean around them is one body";
  // Land sizes at words 1-3, the ocean's at word 65.
  EXPECT_EQ(word(0x12D8, 0x4334 + 2 * 1), 2);
  EXPECT_EQ(word(0x12D8, 0x4334 + 2 * 2), 3);
  EXPECT_EQ(word(0x12D8, 0x4334 + 2 * 3), 1);
  // The six land squares (2 + 3 + 1) come off the ocean's count.
  EXPECT_EQ(word(0x12D8, 0x4334 + 2 * 65), 4000 - 6);
}

TEST_F(GameWorldTest, UnitsAgreeInRecordLayerStackAndCounts) {
  GameWorld world;
  world.island({"000", "000"}, 10, 20);
  // The slots are filled out of order, 5, 2, 9, so that the ring's order can be told from both
  // slot order and order of creation.
  world.unit(2, 5, 0, 11, 21);
  world.unit(2, 2, 15, 11, 21);
  world.unit(2, 9, 16, 11, 21);
  world.unit(3, 0, 1, 12, 21);
  // The record of unit 2 of nation 2: 1420:62FC + 2 x 1536 + 2 x 12.
  const uint8_t expected[12] = {0, 11, 21, 15, 3 * 8, 2 - 1, 255, 255, 255, 1 << 2, 9, 255};
  for (uint32_t f = 0; f < 12; ++f) EXPECT_EQ(unit_byte(2, 2, f), expected[f]) << "field " << f;
  // Each new unit goes right after the lowest slot: 2 -> 9 -> 5 -> 2.
  EXPECT_EQ(unit_byte(2, 2, 10), 9);
  EXPECT_EQ(unit_byte(2, 9, 10), 5);
  EXPECT_EQ(unit_byte(2, 5, 10), 2);
  EXPECT_EQ(unit_byte(3, 0, 10), 255) << "alone";
  EXPECT_EQ(unit_byte(2, 9, 5), 0) << "no fuel at sea";
  // The unit layer holds 8 plus the nation, so nation 0 still differs from an empty square's 0.
  EXPECT_EQ(buffer(160 + 11, 21), 8 + 2);
  EXPECT_EQ(buffer(160 + 12, 21), 8 + 3);
  EXPECT_EQ(buffer(160 + 10, 21), 0);
  EXPECT_EQ(seen(11, 21), 1 << 2);
  EXPECT_EQ(seen(12, 21), 1 << 3);
  // Counts are one word per type in rows of 56 bytes per nation: here nation 2's units of type 15.
  EXPECT_EQ(word(0x12D8, 0x412E + 2 * 56 + 15 * 2), 1);
  EXPECT_EQ(word(0x12D8, 0x412E + 3 * 56 + 1 * 2), 1);
  // Nation 3's unit of type 1 must not be counted in nation 2's row.
  EXPECT_EQ(word(0x12D8, 0x412E + 2 * 56 + 1 * 2), 0);
}

TEST_F(GameWorldTest, CitiesImprovementsNationsAndSeed) {
  GameWorld world;
  world.island({"0000"}, 0, 0);
  world.city(7, 1, 0, 4, 6);
  // Bytes 4 and 5 are the square, 6 the status (255 would mean free), 7 the size and 11 the owner.
  const uint8_t expected[28] = {0, 0, 0, 0, 1, 0, 0, 6, 0, 1, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 255, 255, 255, 255, 255};
  for (uint32_t f = 0; f < 28; ++f) EXPECT_EQ(city_byte(7, f), expected[f]) << "field " << f;
  EXPECT_EQ(buffer(1, 100), 0x09) << "city and road";
  EXPECT_EQ(buffer(81, 0), 4) << "the owner works the square";
  world.improve(2, 0, 0x52);  // irrigation, railroad, pollution
  world.known(2, 0, 0x18);
  // An improvement byte is split over two layers, the low four bits at y + 100 and the high four
  // at y + 150: 0x52 gives 2 and 5. What is known of the square is split the same way, 80 columns
  // to the right.
  EXPECT_EQ(buffer(2, 100), 0x02);
  EXPECT_EQ(buffer(2, 150), 0x05);
  EXPECT_EQ(buffer(82, 100), 0x08);
  EXPECT_EQ(buffer(82, 150), 0x01);
  world.alive(0x13);
  world.human(3);
  world.active(4);
  world.seed(0x1234);
  world.see(5, 79, 49);
  // Naming nation 3 the human also marks it alive: 0x13 with bit 3 added is 0x1B.
  EXPECT_EQ(word(0x12D8, 0x42F8), 0x1B);
  EXPECT_EQ(word(0x12D8, 0x4300), 3);
  EXPECT_EQ(word(0x12D8, 0x42FC), 0x08);
  EXPECT_EQ(word(0x13F0, 0x000C), 4);
  EXPECT_EQ(word(0x13C0, 0x0000), 0x1234);
  EXPECT_EQ(seen(79, 49), 1 << 5);
  world.see_all(6);
  EXPECT_EQ(seen(0, 0), 1 << 6);
  // Sight is added bit by bit, so nation 5's earlier view of the corner survives.
  EXPECT_EQ(seen(79, 49), (1 << 5) | (1 << 6));
}

// The contact save's two helpers: a first meeting made possible between two nations (their
// contact and met bits both ways, nothing else), and the sea told from the land.
TEST_F(GameWorldTest, NationsThatNeverMetAndTheSea) {
  GameWorld world;
  world.island({"0"}, 5, 5);
  EXPECT_FALSE(world.sea(5, 5));
  EXPECT_TRUE(world.sea(6, 5));
  const auto status = [](uint32_t a, uint32_t b) { return gg_read16(gg::g_diplomacyStatus, a * 8 + b); };
  gg_write16(gg::g_diplomacyStatus, 2 * 8 + 3, 0x13);  // contact, peace, met this period
  gg_write16(gg::g_diplomacyStatus, 3 * 8 + 2, 0x11);
  gg_write16(gg::g_diplomacyStatus, 2 * 8 + 4, 0x11);
  GameWorld::no_contact(2, 3);
  // Only the bits of 0x11 are cleared, so 0x13 keeps 0x02.
  EXPECT_EQ(status(2, 3), 0x02);
  EXPECT_EQ(status(3, 2), 0x00);
  EXPECT_EQ(status(2, 4), 0x11) << "a third nation's relations stay";
  EXPECT_NONFATAL_FAILURE(GameWorld::no_contact(8, 1), "do not both exist");
}

TEST_F(GameWorldTest, TextsGoIntoTheirElements) {
  GameWorld world;
  // An element is 32 bytes, so 31 characters and the closing zero are the longest text that fits.
  world.put_text(gg::g_textSubstParams, 2, std::string(31, 'p'));
  world.put_text(gg::g_messageText, 0, "Hello");
  EXPECT_EQ(vm_read8(vm_far(0x13C8, 2 * 32 + 30)), 'p');
  EXPECT_EQ(vm_read8(vm_far(0x13C8, 2 * 32 + 31)), 0);
  EXPECT_EQ(GameWorld::text(gg::g_textSubstParams, 2), std::string(31, 'p'));
  EXPECT_EQ(GameWorld::text(gg::g_messageText), "Hello");
  EXPECT_EQ(GameWorld::text(gg::g_cityNames, 3), GameRules::city_name(3));
  EXPECT_NONFATAL_FAILURE(world.put_text(gg::g_textSubstParams, 3, std::string(32, 'q')), "does not fit element 3");
  // One letter would fit any element, so here it is the element's number that is refused.
  EXPECT_NONFATAL_FAILURE(world.put_text(gg::g_textSubstParams, 5, "x"), "does not fit element 5");
  EXPECT_EQ(GameWorld::text(gg::g_textSubstParams, 3), "") << "nothing written";
}

TEST_F(GameWorldTest, ImpossibleWorldsFailTheTest) {
  GameWorld world;
  world.unit(1, 0, 0, 5, 5);
  world.city(0, 6, 6, 1);
  struct Case {
    const char* what;
    std::function<void()> build;
    const char* message;
  };
  // The cases run in turn on the same world, and several lean on the unit at (5, 5) or the city in
  // slot 0. A refusal that wrote something could therefore upset a later case as well as the
  // checks at the end.
  const Case cases[] = {
      {"unit off the map", [&] { world.unit(1, 1, 0, 80, 0); }, "off the 80 x 50 map"},
      {"unit below the map", [&] { world.unit(1, 1, 0, 0, 50); }, "off the 80 x 50 map"},
      {"city off the map", [&] { world.city(1, 0, 50, 1); }, "off the 80 x 50 map"},
      {"two nations on a square", [&] { world.unit(2, 0, 0, 5, 5); }, "would join nation 1"},
      {"slot 127", [&] { world.unit(1, 127, 0, 7, 7); }, "slot 127"},
      {"a unit slot twice", [&] { world.unit(1, 0, 0, 8, 8); }, "used twice"},
      {"a city slot twice", [&] { world.city(0, 9, 9, 1); }, "city slot 0 is used twice"},
      {"a row of another width", [&] { world.island({"000", "00"}, 0, 0); }, "sketch row 1 is 2 characters wide"},
      {"a letter no terrain has", [&] { world.island({"0x0"}, 0, 0); }, "holds 'x'"},
      {"a sketch past the edge", [&] { world.island({"000"}, 78, 0); }, "leaves the 80 x 50 map"},
      {"a whole map short of rows", [&] { world.map({std::string(80, '0')}); }, "50 rows"},
      {"a claim on the world's bytes", [&] { world.claim(GameGlobal{"a test's table", 0x1420, 0x6300, 2, 1}); },
       "overlaps g_units"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The macro passes only when the build reports exactly one non-fatal failure and its text
    // contains the message.
    EXPECT_NONFATAL_FAILURE(c.build(), c.message);
  }
  // Nothing refused was written: the first unit is still alone and the square its own.
  EXPECT_EQ(unit_byte(1, 0, 10), 255);
  EXPECT_EQ(unit_byte(2, 0, 3), 255);
  EXPECT_EQ(buffer(160 + 5, 5), 8 + 1);
  EXPECT_EQ(unit_byte(1, 127, 3), 255);
}

TEST_F(GameWorldTest, AFixtureOnTheWorldsBytesFailsTheWorld) {
  GameRules rules;
  // The region is registered before the world exists. Its four bytes start 6 past the visibility
  // table's first byte at 0x000A, on squares (0, 6) to (0, 9), so the constructor itself must
  // report the overlap.
  rules.segment(0x13E8).region("a test's squares", 0x0010, 4);
  EXPECT_NONFATAL_FAILURE(GameWorld world(rules), "overlaps a test's squares");
}

}  // namespace
