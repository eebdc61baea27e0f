// The city screen's drawing over a game world: the snapshot and when it refuses, the title line,
// the square yields, the worked squares' icons, the frames of other cities' squares, the map's
// hidden and occupied squares, the wonder tests and the cost factor, and the goldens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/city/dos_city_screen.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "present/core_read.h"
#include "tests/dos/dos_city_fixture.h"
#include "tests/dos/dos_golden.h"

namespace {

// Address whose read comes back one byte short. A test sets it before drawing; it stays at 0 for a
// case that wants no short read.
FarPtr city_short_at = 0;
// The core reader, one byte short at one address.
uint32_t city_short_reader(uint32_t address, void* buffer, uint32_t count) {
  // The read itself goes through in full and the buffer holds the real bytes. What changes is the
  // returned count, so a caller notices the failure by comparing counts, not by looking at the
  // data. A count of 0 is left alone so that n - 1 cannot wrap round.
  const uint32_t n = core_read_block(address, buffer, count);
  return address == city_short_at && n > 0 ? n - 1 : n;
}

// The city's column and row. The sum matters for the shields of terrain 2 and 11: 30 + 20 is 50,
// so the squares right of and below the city have the sum 51.
constexpr uint16_t kCx = 30, kCy = 20;

// City 1 and its surroundings for the drawing tests. The helpers change the world in game memory,
// and the snapshot is read again afterwards, so a test sets up the world first and asks second.
class DosCityDrawTest : public DosCityTest {
 protected:
  // City 1 of the human nation 0 at (30, 20) on meadow, every square seen, rules with roads.
  void SetUp() override {
    DosCityTest::SetUp();
    world->human(0);
    world->see_all(0);
    terrain(kCx, kCy, 1);
    city = world->city(1, kCx, kCy, 0, 3);
    world->put_text(gg::g_cityNames, 1, "Qorton");
    // With bit 1 set, yields follow the improvements on the map. With it clear, squares count as
    // improved whatever the map holds, which the yield table checks separately.
    gg_write16(gg::g_gameRuleFlags, 0, 2);
    // Government 2 neither takes one from yields above 2, as government 1 does, nor adds ocean
    // trade by itself, as 4 does, so the expected figures are the plain ones.
    gg_write16(gg::g_government, 0, 2);
    // 0xFFFF reads as -1, a wonder that stands in no city. A 0 would be an index into the city
    // table.
    for (uint32_t w = 0; w < 22; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
  }
  // Lays terrain t and its improvements on one square. The improvement byte is split over two
  // layers of four bits: 8 (road) goes to the low layer as 8, while 16 (rail) reaches the high
  // layer as 1 and 64 (pollution) as 4.
  void terrain(uint16_t x, uint16_t y, int32_t t, uint8_t bits = 0) {
    world->set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[t]);
    world->set_layer(kLayerImprovementsLow, x, y, bits & 0x0F);
    world->set_layer(kLayerImprovementsHigh, x, y, bits >> 4);
  }
  // Reads the snapshot of city 1 afresh into the shared storage. A pointer from an earlier call
  // sees the new figures too, so a test that wants to keep or alter a state copies it.
  DosCitySnapshot* snap() {
    EXPECT_EQ(dos_city_read_snapshot(e(), &e()->city.snapshot, 1), 1);
    return &e()->city.snapshot;
  }
  // Takes a new snapshot per call, so changes to rules, government or city made just before count.
  // Kind 0 is food, 1 shields, 2 trade.
  int32_t yield(int32_t x, int32_t y, int32_t kind) { return dos_city_square_yield(e(), snap(), x, y, kind); }
  // The radius entry with these offsets.
  static int32_t radius(int32_t dx, int32_t dy) {
    // The tables hold words, so -2 is stored as 0xFFFE and has to be cast back to signed before
    // comparing. The index found is also the square's bit in the worked squares mask.
    for (uint32_t i = 0; i < 21; ++i)
      if (static_cast<int16_t>(gg_read16(gg::g_cityRadiusDX, i)) == dx &&
          static_cast<int16_t>(gg_read16(gg::g_cityRadiusDY, i)) == dy)
        return static_cast<int32_t>(i);
    ADD_FAILURE() << "no radius entry " << dx << ", " << dy;
    // A valid shift count even after the failure, so the callers' 1u << radius(...) stays defined.
    return 0;
  }
  // 1 when the style piece (10, n) shows whole at (x, y) of page 0, its colour 0 transparent.
  bool icon_at(int32_t n, int32_t x, int32_t y, int32_t columns) {
    const DosPiece* p = dos_style_picture(e(), 10, n);
    if (p == nullptr) return false;
    const int32_t s = dos_surface_scale(page());
    for (int32_t r = 0; r < p->height; ++r)
      for (int32_t c = 0; c < p->width && c < columns; ++c) {
        // The piece is stored at the surface's scale: a stored row is width * s bytes long, and
        // logical row r begins at stored row r * s.
        const uint8_t want = p->pixels[(r * s) * p->width * s + c * s];
        if (want != 0 && dos_draw_pixel(page(), (x + c) * s, (y + r) * s) != want) return false;
      }
    return true;
  }
  void draw() {
    open_visit(1);
    dos_city_draw(e(), 2000);
  }
  CityRecord city{};
};

TEST_F(DosCityDrawTest, AnUnusableSnapshotDrawsAndReportsNothing) {
  // A case breaks one thing: a figure out of range or a read cut short at one address. The last
  // breaks nothing and shows that the same setup does draw.
  struct Case {
    const char* what;
    int32_t owner, status, human;
    FarPtr short_at;
  };
  const Case cases[] = {
      {"owner 8", 8, 0, 0, 0},
      {"status 255", 0, 255, 0, 0},
      {"human 9", 0, 0, 9, 0},
      {"g_cityScrollUpDisabled short", 0, 0, 0, gg::g_cityScrollUpDisabled.base()},
      {"g_humanPlayer short", 0, 0, 0, gg::g_humanPlayer.base()},
      {"g_cities short", 0, 0, 0, gg::g_cities.base()},
      {"the current city's block short", 0, 0, 0, gg::g_unhappyOverflow.base()},
      {"usable", 0, 0, 0, 0},
  };
  gg_write16(gg::g_difficultyLevel, 0, 3);
  gg_write16(gg::g_gameYear, 0, static_cast<uint16_t>(-500));
  for (const Case& c : cases) {
    start(0);
    city.set_owner(static_cast<uint32_t>(c.owner));
    city.set_status(static_cast<uint32_t>(c.status));
    gg_write16(gg::g_humanPlayer, 0, static_cast<uint16_t>(c.human));
    city_short_at = c.short_at;
    e()->city.source.read = city_short_reader;
    open_visit(1);
    // Colour 5 marks an untouched page. A refused drawing must leave it at (0, 0), while a real
    // one puts 0 there.
    std::memset(page()->pixels, 5, static_cast<size_t>(page()->pitch) * page()->height);
    std::memset(&e()->city.snapshot, 0, sizeof e()->city.snapshot);
    // A marker in cleared storage. Game memory holds 2 for this government, so a read would
    // replace the 77, and finding it afterwards proves the step did not run.
    e()->city.snapshot.government[0] = 77;
    city_steps().clear();
    dos_city_draw(e(), 50);
    const bool usable = std::string(c.what) == "usable";
    EXPECT_EQ(step_names(), usable ? std::vector<std::string>{"city_draw"} : std::vector<std::string>{}) << c.what;
    EXPECT_EQ(dos_draw_pixel(page(), 0, 0), usable ? 0 : 5) << c.what;
    EXPECT_EQ(visit().drawn, usable ? 1 : 0) << c.what;
    // A short g_humanPlayer does not end the reading at once. Later independent figures still
    // arrive (3 and -500), but the snapshot counts as unusable and nothing is drawn.
    if (c.short_at == gg::g_humanPlayer.base()) {
      const DosCitySnapshot& s = e()->city.snapshot;
      EXPECT_EQ(s.human, 0);
      EXPECT_EQ(s.government[0], 77) << "step 4 skipped";
      EXPECT_EQ(s.difficulty, 3) << "step 5 still read";
      EXPECT_EQ(s.year, -500);
      EXPECT_EQ(s.current_city, 0) << "the block only after good reads";
    }
  }
  city.set_owner(0);
  city.set_status(0);
  gg_write16(gg::g_humanPlayer, 0, 0);
}

// The snapshot takes every figure from where the game keeps it; the places are cross-checked.
TEST_F(DosCityDrawTest, TheSnapshotReadsTheGamesFiguresFromTheirPlaces) {
  // Ties a game global to the address it must have and the snapshot field it must fill, so one
  // loop can check both.
  struct Place {
    const GameGlobal& global;
    uint16_t segment, offset;
    int16_t DosCitySnapshot::*field;
  };
  const Place places[] = {
      {gg::g_unhappyOverflow, 0x1260, 0x00AE, &DosCitySnapshot::unhappy_overflow},
      {gg::g_cityMilitaryUnitsAway, 0x1260, 0x00B0, &DosCitySnapshot::units_away},
      {gg::g_currentCity, 0x1260, 0x00B2, &DosCitySnapshot::current_city},
      {gg::g_cityPopPollutionFactor, 0x1260, 0x00BC, &DosCitySnapshot::pollution_pop_factor},
      {gg::g_cityShieldPollutionDivisor, 0x1260, 0x00C4, &DosCitySnapshot::pollution_divisor},
      {gg::g_citySupportedSettlers, 0x1260, 0x00CC, &DosCitySnapshot::settlers_supported},
      {gg::g_cityShieldSupport, 0x1260, 0x00CE, &DosCitySnapshot::shield_support},
      {gg::g_cityCorruption, 0x1260, 0x00D0, &DosCitySnapshot::corruption},
      {gg::g_cityTax, 0x1260, 0x00D2, &DosCitySnapshot::tax},
      {gg::g_cityYields, 0x1260, 0x00D6, &DosCitySnapshot::food},
      {gg::g_cityShieldTotal, 0x1260, 0x00D8, &DosCitySnapshot::shields},
      {gg::g_cityTrade, 0x1260, 0x00DA, &DosCitySnapshot::trade},
      {gg::g_cityLuxury, 0x1260, 0x00DC, &DosCitySnapshot::luxury},
      {gg::g_cityHappyCount, 0x1260, 0x00DE, &DosCitySnapshot::happy},
      {gg::g_cityUnhappyCount, 0x1260, 0x00E0, &DosCitySnapshot::unhappy},
      {gg::g_cityScience, 0x1260, 0x00E2, &DosCitySnapshot::science},
      {gg::g_cityInfoPanelMode, 0x1250, 0x0002, &DosCitySnapshot::info_mode},
      {gg::g_cityScrollUpDisabled, 0x1260, 0x0030, &DosCitySnapshot::list_at_top},
      {gg::g_difficultyLevel, 0x12D8, 0x42F6, &DosCitySnapshot::difficulty},
      {gg::g_gameRuleFlags, 0x12D8, 0x3E9C, &DosCitySnapshot::rule_flags},
      {gg::g_spaceshipFlags, 0x12D0, 0x00B6, &DosCitySnapshot::spaceship_flags},
      {gg::g_gameYear, 0x12D8, 0x42FA, &DosCitySnapshot::year},
  };
  int16_t v = 101;
  for (const Place& p : places) {
    EXPECT_EQ(p.global.base(), vm_far(p.segment, p.offset)) << p.global.name;
    // The places get the distinct values 101 to 122, so two swapped fields show up. The current
    // city comes out as 103 although the snapshot is asked for city 1, so that field is read from
    // memory and not taken from the argument.
    gg_write16(p.global, 0, static_cast<uint16_t>(v++));
  }
  const DosCitySnapshot* s = snap();
  v = 101;
  for (const Place& p : places) EXPECT_EQ(s->*p.field, v++) << p.global.name;
  const GameGlobal* tables[] = {&gg::g_cities, &gg::g_units, &gg::g_unitTypes, &gg::g_improvementTypes,
                                &gg::g_humanPlayer, &gg::g_government, &gg::g_wonderCities,
                                &gg::g_wonderObsoleteAdvance, &gg::g_cityRadiusDX, &gg::g_cityRadiusDY,
                                &gg::g_qorKnownAdvances, &gg::g_cityNames, &gg::g_terrainTypes,
                                &gg::g_terrainImprovementRules};
  // Same order as the tables above, entry by entry. These globals are arrays or are not copied to
  // a single word field, so their addresses alone are compared.
  const FarPtr at[] = {vm_far(0x1420, 0x54FC), vm_far(0x1420, 0x62FC), vm_far(0x1420, 0x1A38), vm_far(0x1420, 0x1924),
                       vm_far(0x12D8, 0x4300), vm_far(0x12D8, 0x3B8A), vm_far(0x12D8, 0x393E), vm_far(0x12C0, 0x0000),
                       vm_far(0x1258, 0x0000), vm_far(0x1260, 0x0000), vm_far(0x12D8, 0x3F0E), vm_far(0x12D8, 0x04DA),
                       vm_far(0x1420, 0x17D4), vm_far(0x12B8, 0x0000)};
  for (size_t i = 0; i < std::size(tables); ++i) EXPECT_EQ(tables[i]->base(), at[i]) << tables[i]->name;
  // The owner's units: nation 3's block.
  city.set_owner(3);
  // A nation's units take 1536 bytes, so nation 3's begin 4608 bytes into the table. The snapshot
  // keeps one nation's block, hence plain index 5 below, and picks it by the city's owner while
  // the human is still nation 0.
  vm_write8(vm_far(0x1420, 0x62FC + 3 * 1536 + 5), 0x5A);
  EXPECT_EQ(snap()->units[5], 0x5A);
  city.set_owner(0);
}

TEST_F(DosCityDrawTest, TheTitleLineNamesTheCityInCapitalsWithItsPopulation) {
  struct Case {
    uint8_t size;
    const char* name;
    const char* title;
  };
  // The population figure is T = size * (size + 1) / 2, written as T / 100, FP0, then the rest. A
  // rest below 10 gets FP1 in front as its leading zero: 105 gives 1, FP0, FP1, 5, while 210 gives
  // 2, FP0, 10. Below 100 there is no FP0. The size is a signed byte: 0xFD is -3 and shows 0,
  // though the formula alone would give 3.
  const Case cases[] = {
      {0, "Qorton", "QORTONCP00FP2CP1"},
      {1, "Qor-ton 2", "QOR-TON 2CP01FP2CP1"},
      {14, "Qorton", "QORTONCP01FP0FP15FP2CP1"},  // T 105
      {45, "Qorton", "QORTONCP010FP035FP2CP1"},   // T 1035
      {20, "Qorton", "QORTONCP02FP010FP2CP1"},    // T 210: no FP1 before 10
      {-3 & 0xFF, "Qorton", "QORTONCP00FP2CP1"},
  };
  for (const Case& c : cases) {
    city.set_size(c.size);
    world->put_text(gg::g_cityNames, 1, c.name);
    char out[kDosCityText] = "";
    dos_city_title(e(), snap(), out, sizeof out);
    EXPECT_STREQ(out, c.title) << int{c.size};
  }
  char none[kDosCityText] = "";
  dos_city_name(e(), snap(), 200, none, sizeof none);
  EXPECT_STREQ(none, "NONE") << "CITY_NONE above 127";
  char full[kDosCityText] = "";
  // Ten digits a time: six numbers fill 60 characters and the seventh gets three more, which
  // leaves the last byte for the terminator.
  for (int32_t i = 0; i < 8; ++i) dos_city_append_number(full, sizeof full, 1234567890);
  EXPECT_EQ(std::strlen(full), 63u);
  dos_city_append_text_row(e(), full, sizeof full, 58, 0);
  EXPECT_EQ(std::strlen(full), 63u) << "a full buffer takes nothing more";
  char small[8] = "";
  // The lowest 32-bit value, spelled as a subtraction because 2147483648 does not fit an int. It
  // has no positive counterpart, so its digits cannot come from simply negating it. Seven
  // characters and the terminator fill the buffer.
  dos_city_append_number(small, sizeof small, -2147483647 - 1);
  EXPECT_STREQ(small, "-214748") << "the sign, then digits while they fit";
}

// One table of the yield rules; the terrain rules are support/game_rules' (food, shields, trade):
// 0 (2,0,0), 1 (1,1,0), 2 (2,1,0), 3 (0,2,0), 5 (0,1,0), 8 (1,2,0), 10 (1,0,2); special records
// add food to 0, 3, 6, 9, shields to 1, 4, 7, 10 and trade to the others; terrain 11 is given two
// shields here.
TEST_F(DosCityDrawTest, SquareYieldsFollowTheGamesRules) {
  // Terrain records are 8 bytes long, with the shields in byte 3. The two shields make the drop to
  // 0 at x + y 1 visible against the 2 at x + y 4.
  vm_write8(gg::g_terrainTypes.base() + 11 * 8 + 3, 2);
  struct Case {
    const char* what;
    int32_t t, x, y, bits, rules, government, status, special, kind, want;
  };
  // The shields of terrain 2 and 11 depend on bit 1 of -(x + y): sums 1 and 2 lose them, 3 and 4
  // keep them. Rail adds half: terrain 3 goes from 2 to 3, and government 1 takes that back to 2.
  // A special on terrain 0 lifts food from 2 to 4, which government 1 cuts to 3 unless status 0x40
  // is set.
  const Case cases[] = {
      {"map bits count", 0, 10, 20, 0, 2, 2, 0, 0, 0, 2},
      {"rules bit 1 clear: terrain 0 irrigated", 0, 10, 20, 0, 0, 2, 0, 0, 0, 3},
      {"rules bit 1 clear: terrain 0 with a road", 0, 10, 20, 0, 0, 2, 0, 0, 2, 1},
      {"rules bit 1 clear: terrain 1 irrigated", 1, 10, 20, 0, 0, 2, 0, 0, 0, 2},
      {"rules bit 1 clear: terrain 1 no road", 1, 10, 20, 0, 0, 2, 0, 0, 2, 0},
      {"rules bit 1 clear: others mined", 5, 10, 20, 0, 0, 2, 0, 0, 1, 3},
      {"terrain 2 at x + y 1", 2, 1, 0, 0, 2, 2, 0, 0, 1, 0},
      {"terrain 2 at x + y 4", 2, 4, 0, 0, 2, 2, 0, 0, 1, 1},
      {"terrain 2 at x + y 2", 2, 2, 0, 0, 2, 2, 0, 0, 1, 0},
      {"terrain 2 at x + y 3", 2, 3, 0, 0, 2, 2, 0, 0, 1, 1},
      {"terrain 11 at x + y 1", 11, 1, 0, 0, 2, 2, 0, 0, 1, 0},
      {"terrain 11 at x + y 4", 11, 4, 0, 0, 2, 2, 0, 0, 1, 2},
      {"a road on terrain 0", 0, 10, 20, 8, 2, 2, 0, 0, 2, 1},
      {"no road trade above terrain 2", 3, 10, 20, 8, 2, 2, 0, 0, 2, 0},
      {"rail", 3, 10, 20, 16, 2, 2, 0, 0, 1, 3},
      {"rail under government 1", 3, 10, 20, 16, 2, 1, 0, 0, 1, 2},
      {"pollution halves", 3, 10, 20, 64, 2, 2, 0, 0, 1, 1},
      {"government 1 takes one above 2", 0, 10, 20, 0, 2, 1, 0, 1, 0, 3},
      {"status 0x40 keeps it", 0, 10, 20, 0, 2, 1, 0x40, 1, 0, 4},
      {"government 2 keeps it", 0, 10, 20, 0, 2, 2, 0, 1, 0, 4},
      {"ocean trade", 10, 10, 20, 0, 2, 2, 0, 0, 2, 2},
      {"ocean trade under government 4", 10, 10, 20, 0, 2, 4, 0, 0, 2, 3},
      {"ocean trade, government 2 and status 0x40", 10, 10, 20, 0, 2, 2, 0x40, 0, 2, 3},
      {"ocean never irrigated", 10, 10, 20, 2, 2, 2, 0, 0, 0, 1},
      {"never below 0", 0, 10, 20, 4, 2, 2, 0, 0, 1, 0},
      {"off the map's columns", 0, 80, 20, 0, 2, 2, 0, 0, 0, 0},
      {"off the map's rows", 0, 10, 50, 0, 2, 2, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Squares outside the 80 by 50 map have no layer to write to. For them the yield function
    // alone is asked, and it must answer 0.
    if (c.x < 80 && c.y < 50) terrain(static_cast<uint16_t>(c.x), static_cast<uint16_t>(c.y), c.t, static_cast<uint8_t>(c.bits));
    map->specials.clear();
    if (c.special) map->specials.insert({c.x, c.y});
    gg_write16(gg::g_gameRuleFlags, 0, static_cast<uint16_t>(c.rules));
    gg_write16(gg::g_government, 0, static_cast<uint16_t>(c.government));
    city.set_status(static_cast<uint32_t>(c.status));
    EXPECT_EQ(yield(c.x, c.y, c.kind), c.want) << c.what;
  }
  // Wonder 3 in the city adds trade while nations 1-7 do not know its ending advance.
  city.set_status(0);
  gg_write16(gg::g_government, 0, 2);
  gg_write16(gg::g_gameRuleFlags, 0, 2);
  terrain(10, 20, 10);
  gg_write16(gg::g_wonderCities, 3, 1);
  struct Ending {
    int16_t advance;
    uint16_t known_by;
    int32_t want;
  };
  // The plain ocean square gives 2 trade, so 3 means the wonder works. An ending of -1 never
  // counts. 70 is the last advance that is looked up, so 71 and 127 can never be known. Nation 0
  // knowing advance 5 changes nothing, while nation 1 or 7 knowing it ends the effect. In
  // known_by, 8 stands for nobody.
  const Ending endings[] = {{-1, 8, 2}, {71, 8, 3}, {127, 8, 3}, {5, 0, 3}, {5, 1, 2}, {5, 7, 2}, {70, 8, 3}};
  for (const Ending& w : endings) {
    // Eight nations with five words of 16 bits each. Cleared per case because what one case taught
    // would otherwise end the wonder in the next.
    for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    if (w.known_by < 8) GameWorld::learn(w.known_by, 5);
    gg_write16(gg::g_wonderObsoleteAdvance, 3, static_cast<uint16_t>(w.advance));
    EXPECT_EQ(yield(10, 20, 2), w.want) << "ending " << w.advance << " known by " << w.known_by;
  }
  map.reset();
  map = std::make_unique<DosTestMapSource>(*world);
  dos_city_set_map_source(e(), nullptr);
  // The same square gave 3 in the last case above, so the 0 comes from the absent map source.
  EXPECT_EQ(yield(10, 20, 2), 0) << "no map source";
}

TEST_F(DosCityDrawTest, WorkedSquaresShowTheirIconsInRowsByTheirTotal) {
  // Right: total 4 (2, 1, 1); up: 6 (1, 2, 3); down: 9 (4, 1, 4); left: nothing. Terrain 2 lies
  // where -(x + y) has bit 1 clear, so it keeps its shields.
  terrain(kCx + 1, kCy, 2, 8);
  terrain(kCx, kCy - 1, 8);
  map->specials.insert({kCx, kCy - 1});
  terrain(kCx, kCy + 1, 2, 2 | 8);
  map->specials.insert({kCx, kCy + 1});
  terrain(kCx - 1, kCy, 4);
  terrain(kCx - 2, kCy, 10);  // two left: 5 (1, 2, 2)
  map->specials.insert({kCx - 2, kCy});
  // The mask has one bit per radius entry, so the squares are named by offset and looked up, not
  // written as fixed bit numbers.
  city.set_worked_squares(1u << radius(0, -1) | 1u << radius(1, 0) | 1u << radius(0, 1) | 1u << radius(-1, 0) |
                          1u << radius(-2, 0));
  draw();
  ASSERT_TRUE(visit().drawn);
  // An icon and the columns of it the next one in its row leaves visible.
  struct Icon {
    int32_t n, dx, dy, columns;
  };
  auto expect = [&](int32_t sx, int32_t sy, std::vector<Icon> icons, const char* what) {
    // The city's own square has its top left at (160, 56) in logical pixels, and a square is 16
    // wide and high.
    const int32_t px = 160 + 16 * sx, py = 56 + 16 * sy;
    for (const Icon& i : icons)
      EXPECT_TRUE(icon_at(i.n, px + i.dx, py + i.dy, i.columns)) << what << ": " << i.n << " at " << i.dx << ", " << i.dy;
  };
  // Icons run food (8), shields (9), trade (10) and carry on across rows that lie 8 lines apart.
  // More icons stand closer: two in a row step by 8, three by 5, four by 3.
  expect(1, 0, {{8, 1, 1, 7}, {8, 9, 1, 7}, {9, 1, 9, 7}, {10, 9, 9, 7}}, "total 4");
  expect(0, -1, {{8, 1, 1, 5}, {9, 6, 1, 5}, {9, 11, 1, 7}, {10, 1, 9, 5}, {10, 6, 9, 5}, {10, 11, 9, 7}}, "total 6");
  expect(0, 1,
         {{8, 1, 1, 3}, {8, 4, 1, 3}, {8, 7, 1, 3}, {8, 10, 1, 7}, {9, 1, 9, 3}, {10, 4, 9, 3}, {10, 7, 9, 3},
          {10, 10, 9, 7}, {10, 1, 17, 7}},
         "total 9: a third row");
  expect(-2, 0, {{8, 1, 1, 5}, {9, 6, 1, 5}, {9, 11, 1, 5}, {10, 1, 9, 5}, {10, 6, 9, 7}}, "total 5");
  expect(-1, 0, {{13, 5, 5, 7}}, "nothing: the marker");
  EXPECT_FALSE(icon_at(13, 160 + 16 + 5, 56 + 5, 7)) << "no marker where the square yields";
  EXPECT_FALSE(icon_at(8, 160 + 16 + 1, 56 + 17, 7)) << "no third row for 4";
}

TEST_F(DosCityDrawTest, OtherCitiesFrameTheSquaresTheyWorkWithinDistanceFive) {
  // Distance 5: 4 columns and 2 rows away, working its square (-2, -1), our (2, 1).
  CityRecord other = world->city(2, kCx + 4, kCy + 2, 0, 2);
  // City 2 at (34, 22) works (32, 21), which is (2, 1) seen from our city at (30, 20). It has the
  // same owner as ours, and its squares are framed all the same.
  other.set_worked_squares(1u << radius(-2, -1));
  // Across the seam nothing is unwrapped: a city at x 78 for ours at x 1.
  world->city(3, 78, 40, 1, 2).set_worked_squares(1u << radius(1, 0) | 1u << radius(2, 0));
  world->city(4, 1, 40, 0, 2);
  draw();
  const int32_t s = dos_surface_scale(page());
  EXPECT_EQ(dos_draw_pixel(page(), 192 * s, 79 * s), 12) << "left edge of (2, 1)";
  EXPECT_EQ(dos_draw_pixel(page(), 199 * s, 72 * s), 12) << "top edge";
  EXPECT_EQ(dos_draw_pixel(page(), 207 * s, 79 * s), 12) << "right edge, x + 15";
  EXPECT_NE(dos_draw_pixel(page(), 192 * s, 63 * s), 12) << "(2, 0) is not worked by it";
  // Indexed by column, then row, with 2 added to both offsets: (2, 1) is mask[4][3] and the city's
  // own square is mask[2][2].
  uint8_t mask[5][5];
  DosCitySnapshot* sn = snap();
  dos_city_others_worked(sn, mask);
  EXPECT_EQ(mask[4][3], 1);
  int32_t set = 0;
  for (auto& col : mask)
    for (uint8_t f : col) set += f;
  EXPECT_EQ(set, 1);

  // Distance 6 (4 and 4 away) with a radius that reaches (-2, -2): no frame; at 5 (4 and 3) a frame.
  DosCitySnapshot crafted = *sn;
  crafted.radius_dx[0] = -2;
  crafted.radius_dy[0] = -2;
  // Frees the slots, then takes back cities 1 and 2, so that a set flag can come from city 2
  // alone.
  for (auto& c : crafted.cities) c.bytes[6] = 255;
  crafted.cities[1].bytes[6] = 0;
  crafted.cities[2].bytes[4] = kCx + 4;
  crafted.cities[2].bytes[5] = kCy + 4;
  crafted.cities[2].bytes[6] = 0;
  std::memset(crafted.cities[2].bytes + 16, 0, 4);
  // Bit 0 selects radius entry 0, just changed to (-2, -2). From (4, 4) that lands on our (2, 2),
  // mask[4][4]. The distance is the larger offset plus half the smaller, rounded down: 4 + 2 is 6
  // and too far, while 4 + 1 is 5 for (4, 3).
  crafted.cities[2].bytes[16] = 1;
  dos_city_others_worked(&crafted, mask);
  EXPECT_EQ(mask[4][4], 0) << "distance 6";
  crafted.cities[2].bytes[5] = kCy + 3;
  dos_city_others_worked(&crafted, mask);
  EXPECT_EQ(mask[4][3], 1) << "distance 5";
  crafted.cities[2].bytes[6] = 255;
  dos_city_others_worked(&crafted, mask);
  EXPECT_EQ(mask[4][3], 0) << "a free slot";
  crafted.cities[2].bytes[6] = 0;
  crafted.cities[2].bytes[4] = kCx + 2;
  crafted.cities[2].bytes[5] = kCy;
  // With no worked squares left, the flag can come from the city's own position alone, (2, 0) from
  // ours.
  crafted.cities[2].bytes[16] = 0;
  dos_city_others_worked(&crafted, mask);
  EXPECT_EQ(mask[4][2], 1) << "its own square always counts";
  crafted.cities[2].bytes[4] = kCx;
  dos_city_others_worked(&crafted, mask);
  EXPECT_EQ(mask[2][2], 0) << "never the city's own square";
  // The seam city: its distance passes, its offsets do not wrap.
  ASSERT_EQ(dos_city_read_snapshot(e(), &crafted, 4), 1);
  dos_city_others_worked(&crafted, mask);
  set = 0;
  for (auto& col : mask)
    for (uint8_t f : col) set += f;
  EXPECT_EQ(set, 0);
}

TEST_F(DosCityDrawTest, HiddenSquaresStayPanelAndForeignUnitsAreNeverFramed) {
  start(1);  // the EGA panel: colour 9
  // A fresh world view for nation 0: only the city's row seen.
  for (uint32_t i = 0; i < 4000; ++i) gg_write8(gg::g_tileVisibility, i, 0);
  for (int32_t dx = -2; dx <= 2; ++dx) world->see(0, static_cast<uint16_t>(kCx + dx), kCy);
  terrain(kCx + 2, kCy, 3);
  world->set_layer(kLayerUnits, kCx + 2, kCy, 8 | 5);  // nation 5's units
  CityRecord other = world->city(2, kCx + 4, kCy, 0, 2);
  // Without the foreign unit this square would get a frame in colour 12 along its left edge. The
  // check at x 192 therefore shows that the unit suppresses the frame.
  other.set_worked_squares(1u << radius(-2, 0));  // works our (2, 0)
  draw();
  ASSERT_TRUE(visit().drawn);
  EXPECT_EQ(dos_draw_pixel(page(), 160 + 5, 56 - 32 + 5), 9) << "an unseen square keeps the panel";
  EXPECT_EQ(dos_draw_pixel(page(), 160 + 16 + 5, 56 + 5), DosTestMapSource::colour(10)) << "a seen one is painted";
  EXPECT_EQ(dos_draw_pixel(page(), 192 + 7, 56 + 7), 16 + 5) << "the foreign unit";
  EXPECT_EQ(dos_draw_pixel(page(), 192, 56 + 7), DosTestMapSource::colour(3)) << "and no frame";
  EXPECT_GE(map->calls.paint_unit, 1u);

  // A foreign city shows every square.
  start(1);
  // With a foreign owner, the square two rows up that kept the panel's 9 before is now painted,
  // although its visibility is still 0.
  city.set_owner(3);
  draw();
  EXPECT_EQ(dos_draw_pixel(page(), 160 + 5, 56 - 32 + 5), DosTestMapSource::colour(10));
  city.set_owner(0);
}

TEST_F(DosCityDrawTest, TheFadeWishNeedsTwoDrawingsAndTheBlinkOnlyTheHumansBlockedCity) {
  struct Case {
    std::vector<uint32_t> drawings;  // improvement words seen
    bool wish;
  };
  // The wish needs bit 0x80 set in an earlier drawing and gone in a later one. A first drawing has
  // nothing to compare with, so it never wishes.
  const Case cases[] = {
      {{0x80}, false}, {{0x80, 0x80}, false}, {{0x80, 0}, true}, {{0, 0}, false}, {{0, 0x80, 0}, true}, {{0x7F}, false},
  };
  for (const Case& c : cases) {
    visit() = DosCityVisit{};
    for (uint32_t w : c.drawings) dos_city_note_improvements(e(), w);
    EXPECT_EQ(visit().fade_wanted, c.wish ? 1 : 0) << c.drawings.size();
  }
  city.set_improvements(0x80);
  draw();
  // The field holds a small code, not the improvement word itself: 0x80 is noted as 3.
  EXPECT_EQ(visit().previous_improvements, 3);
  city.set_improvements(0);
  // Called directly and not through draw(), which would open the visit again. Both drawings must
  // belong to one visit for the change to be noticed.
  dos_city_draw(e(), 3000);
  EXPECT_EQ(visit().fade_wanted, 1);
  EXPECT_FALSE(visit().button_blink_armed) << "a unit with room for more units is not blocked";
}

TEST_F(DosCityDrawTest, ARaisedButtonHasItsLightAndDarkEdgesAndCaption) {
  for (int32_t index : {0, 2}) {
    start(index);
    dos_city_bind_ports(e());
    // Clears the area to 0 first, so that the two pixels just outside the button prove nothing was
    // drawn there.
    dos_fill_rect(e(), &e()->city.city_port, 0, 0, 320, 200, 0);
    dos_city_button(e(), 231, 106, 32, 9, 1, 60, 1);
    const int32_t s = dos_surface_scale(page());
    auto at = [&](int32_t x, int32_t y) { return dos_draw_pixel(page(), x * s, y * s); };
    EXPECT_EQ(at(231, 106), 7) << "top-left";
    EXPECT_EQ(at(262, 106), 7) << "the top line";
    EXPECT_EQ(at(263, 106), 1) << "the right edge, drawn last, takes its end";
    EXPECT_EQ(at(231, 114), 7) << "the left line reaches y + 8";
    EXPECT_EQ(at(232, 114), 1) << "the bottom from x + 1";
    EXPECT_EQ(at(263, 114), 1);
    EXPECT_EQ(at(263, 110), 1) << "the right edge";
    EXPECT_EQ(at(232, 107), 9) << "the face";
    EXPECT_EQ(at(264, 110), 0) << "nothing past the right edge";
    EXPECT_EQ(at(240, 115), 0) << "nor below";
    const int32_t caption = dos_draw_count(page(), 232 * s, 108 * s, 31 * s, 6 * s, 1);
    EXPECT_GT(caption, 0) << "CITY_PANEL row 1 in the dark colour";
    EXPECT_EQ(dos_draw_count(page(), 232 * s, 107 * s, 10 * s, 1 * s, 1), 0) << "the caption starts at y + 2";
  }
}

TEST_F(DosCityDrawTest, CostFactorAndWonderTests) {
  DosCitySnapshot s{};
  struct Cost {
    int32_t owner, difficulty, year, rank, want;
  };
  // The human's factor is 10 whatever the rest says. Others start from 16 less twice the
  // difficulty: 8 at difficulty 4. Rank 7 takes 2 more from year 0 on, giving 6, but not in year
  // -1 and not at difficulty 1, where it stays 14. The result never falls below 1: difficulty 8
  // would give 0, and so would 7 with the rank.
  const Cost costs[] = {{0, 4, 0, 7, 10}, {1, 0, 0, 0, 16}, {1, 4, -1, 7, 8}, {1, 4, 0, 7, 6}, {1, 1, 0, 7, 14},
                        {1, 8, 0, 0, 1}, {1, 7, 0, 7, 1}};
  for (const Cost& c : costs) {
    s.owner = c.owner;
    s.human = 0;
    s.difficulty = static_cast<int16_t>(c.difficulty);
    s.year = static_cast<int16_t>(c.year);
    // The rank is nation 0's, the human's, although the city belongs to nation 1.
    s.qor_rank[0] = static_cast<int16_t>(c.rank);
    EXPECT_EQ(dos_city_cost_factor(&s), c.want) << c.owner << " " << c.difficulty << " " << c.year;
  }
  // Byte 11 of a city record is its owner, so the wonder in city 6 works for nation 2.
  s.cities[6].bytes[11] = 2;
  s.wonder_cities[4] = 6;
  s.wonder_obsolete[4] = 20;
  EXPECT_EQ(dos_city_wonder_city(&s, 4), 6);
  EXPECT_EQ(dos_city_wonder_active(&s, 2, 4), 1);
  EXPECT_EQ(dos_city_wonder_active(&s, 3, 4), 0) << "another nation's";
  // Advance 20 is bit 4 of word 1, since 20 = 16 + 4.
  s.known_advances[0][1] = 1 << 4;
  EXPECT_EQ(dos_city_wonder_city(&s, 4), 6) << "nation 0's knowledge does not end it";
  s.known_advances[7][1] = 1 << 4;
  EXPECT_EQ(dos_city_wonder_city(&s, 4), -1);
  s.wonder_obsolete[4] = -1;
  EXPECT_EQ(dos_city_wonder_active(&s, 2, 4), 0) << "an ending of -1 never counts";
  s.wonder_obsolete[4] = 71;
  // 71 would be bit 7 of word 4. Setting the whole word shows that the limit of 70 is tested
  // before the bits are looked at.
  s.known_advances[7][4] = 0xFFFF;
  EXPECT_EQ(dos_city_wonder_active(&s, 2, 4), 1) << "above 70 nobody knows it";
  // City indices end at 127, so 128 names no city and must not be used to index the table.
  s.wonder_cities[4] = 128;
  EXPECT_EQ(dos_city_wonder_active(&s, 2, 4), 0);
}

// The drawing looked at in the three styles: a human city working four squares, another city's
// frames, a foreign unit beside it, the panels around.
TEST_F(DosCityDrawTest, GoldensOfTheThreeStyles) {
  // In the order of the style indices passed to start().
  const char* const names[3] = {"city_vga.png", "city_ega.png", "city_pc98.png"};
  terrain(kCx + 1, kCy, 2, 8);
  terrain(kCx, kCy - 1, 8);
  map->specials.insert({kCx, kCy - 1});
  terrain(kCx, kCy + 1, 2, 2 | 8);
  terrain(kCx - 1, kCy, 4);
  terrain(kCx - 2, kCy - 1, 3);
  world->set_layer(kLayerUnits, kCx - 2, kCy - 1, 8 | 6);
  city.set_worked_squares(1u << radius(0, -1) | 1u << radius(1, 0) | 1u << radius(0, 1) | 1u << radius(-1, 0) |
                          1u << 20);
  city.set_size(14);
  // City 2 stands at (34, 21) and works (32, 20) and (32, 21), our (2, 0) and (2, 1), so two
  // frames lie one above the other.
  world->city(2, kCx + 4, kCy + 1, 0, 2).set_worked_squares(1u << radius(-2, -1) | 1u << radius(-2, 0));
  for (int32_t index = 0; index < 3; ++index) {
    start(index);
    draw();
    // Stops before the comparison if the drawing was refused, because the page would then not show
    // the city at all.
    ASSERT_TRUE(visit().drawn) << index;
    const std::vector<uint32_t> picture = dos_draw_test_picture(page());
    dos_expect_golden(picture.data(), page()->width, page()->height, names[index]);
  }
}

}  // namespace
