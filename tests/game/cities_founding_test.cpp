// Founding a city: the walk through the name table, the new record and its first production, the
// palace, the square and the site bits from the neighbours, the site layer around the city (and
// nothing beyond the map's rows), the computer's city made known to a human neighbour, the
// human's and the computer's last steps, and no free record.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/map/map_controls.h"
#include "shell_dialog_fixture.h"
#include "w16/user/w16_user_defs.h"
#include "game/ai/ai_objectives.h"
#include "game/cities/cities_founding.h"
#include "game/cities/cities_pass.h"
#include "game/map/map_squares.h"
#include "support/game_world.h"

namespace {

// Each test prepares the simulated game memory (name tables, city records, map layers, options),
// calls FoundCity once per case and compares what it left behind with the case's expectations. The
// machine keeps its state between the cases of one test, so every loop first frees the records and
// resets the tables its expectations depend on. A founding is judged by its returned slot, by the
// records and tables read afterwards, and by the trace of functions entered. The last fixture
// differs: it lets the name prompt open and queues keys for it, to show what a cancelled or
// accepted name leaves behind.
constexpr uint16_t kFoundComputer = 3;

class FoundCityTest : public CitiesTest {
 protected:
  // The base SetUp must run first, since it resets the machine these writes go to. An X of 255
  // marks a name as free, and identity n for nation n gives the human (1) the names from 0 and the
  // computer (3) those from 32. The 7 x 7 island covers (27, 17) to (33, 23), so the default site
  // (30, 20) is its centre, with land all round.
  void SetUp() override {
    CitiesTest::SetUp();
    for (uint32_t n = 0; n < 256; ++n) {
      gg_write8(gg::g_cityNameSiteX, n, 255);
      gg_write8(gg::g_cityNameSiteY, n, 255);
    }
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, n);
    gg_set_word(gg::g_gameOptions, 0);
    world().alive(0xFF);
    world().human(kHuman);
    world().island({"2222222", "2222222", "2222222", "2222222", "2222222", "2222222", "2222222"}, 27, 17);
  }

  // Returns the slot of the new city, or -1 when none was founded; s16 turns the returned word
  // into a signed number so that 0xFFFF compares as -1.
  int16_t found(uint16_t nation, uint16_t x = 30, uint16_t y = 20) {
    return s16(call_(FoundCity, VM_FN(FoundCity), w(nation), w(77), w(x), w(y), w(1)));
  }
  // Known advances are bits, five words of 16 to a nation. For nation 1, advance 34 is word 5 + 2
  // = 7, bit 2, and advance 64 is word 9, bit 0. The bit is ORed in, so a test that wants an exact
  // set must clear the five words first.
  static void learn(uint16_t nation, uint16_t advance) {
    const uint32_t i = 5u * nation + advance / 16u;
    gg_write16(gg::g_qorKnownAdvances, i, gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16u));
  }
  // Both ends are included. Writing X alone is enough, because an X other than 255 is what makes a
  // name taken; the Y table plays no part in that.
  static void take_names(uint16_t first, uint16_t last) {
    for (uint16_t n = first; n <= last; ++n) gg_write8(gg::g_cityNameSiteX, n, 0);
  }
  // Only the status byte is written: 255 means a free record, and the owner, position and other
  // fields keep their stale values.
  static void free_cities() {
    for (uint16_t c = 0; c < 128; ++c) city_record(c).set_status(255);
  }
  // The terrain layer holds colours, not terrain numbers, so the number is translated before it is
  // written.
  void square(uint16_t x, uint16_t y, uint16_t t) { world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[t]); }
  // Only the first g_replayLogLength bytes belong to the log; with a length of zero nothing is
  // read and the result is empty.
  static std::vector<uint8_t> replay() {
    std::vector<uint8_t> out(gg_word(gg::g_replayLogLength));
    if (!out.empty()) vm_read_bytes(gg_addr(gg::g_replayLog), out.data(), static_cast<uint32_t>(out.size()));
    return out;
  }
  uint16_t improvements(uint16_t x, uint16_t y) {
    return static_cast<uint16_t>(call_(GetTileImprovements, VM_FN(GetTileImprovements), w(x), w(y)));
  }
  // Counts the trace entries "Name>", one for each entry into the function. Read it right after
  // the founding: the cases expect the counts of that one call, not a running total.
  long entered(const char* name) const {
    const std::vector<std::string> trace = call_.trace();
    return std::count(trace.begin(), trace.end(), std::string(name) + ">");
  }
};

// A group is 16 names, so group g starts at 16 * g and groups 0 to 13 fill 0 to 223, leaving 224
// to 255 as spares. Identity 3 has group 2: 32 to 47 are tried first, then 224 to 255, then names
// from 0 upwards.
TEST_F(FoundCityTest, TheNameWalkTakesTheGroupThenTheSpareNamesThenAnyAndAtLastNameZero) {
  struct Case {
    const char* what;
    uint16_t identity;
    // Inclusive ranges of names marked as taken before the founding.
    std::vector<std::pair<uint16_t, uint16_t>> taken;
    int16_t name;
  };
  // The search from 0 does not cover the whole table: for identity 3 it finds 6 when 0 to 5 are
  // taken, but with 0 to 47 and the spares gone the answer is name 0, although 48 to 223 are free.
  const Case cases[] = {
      {"identity 1: group 0", 1, {}, 0},
      {"identity 0 has no group: the spare names", 0, {}, 224},
      {"identity 7: group 6", 7, {}, 96},
      {"identity 8 shares group 6", 8, {}, 96},
      {"identity 9: group 7", 9, {}, 112},
      {"identity 15: group 13", 15, {}, 208},
      {"the group's first taken", 3, {{32, 32}}, 33},
      {"a full group goes on at 224", 3, {{32, 47}}, 224},
      {"then at the first free one from 0", 3, {{0, 5}, {32, 47}, {224, 255}}, 6},
      {"other groups' names are never taken", 3, {{0, 47}, {224, 255}}, 0},
      {"all 256 taken: name 0", 3, {{0, 255}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    free_cities();
    // The previous case left 31 in the X of the name it took, so all X entries are freed again;
    // the Y entries may stay.
    for (uint32_t n = 0; n < 256; ++n) gg_write8(gg::g_cityNameSiteX, n, 255);
    for (const auto& [first, last] : c.taken) take_names(first, last);
    gg_write16(gg::g_playerQorId, kFoundComputer, c.identity);
    // A computer nation is used because it founds without a name prompt. With every record free
    // the city must land in slot 0.
    ASSERT_EQ(found(kFoundComputer, 31, 21), 0);
    EXPECT_EQ(city_record(0).name_index(), c.name);
    // Site 31, 21 differs from both markers, 0 for taken and 255 for free, so this also proves
    // that name 0 is written over when every name was already taken.
    EXPECT_EQ(gg_read8(gg::g_cityNameSiteX, static_cast<uint32_t>(c.name)), 31);
    EXPECT_EQ(gg_read8(gg::g_cityNameSiteY, static_cast<uint32_t>(c.name)), 21);
  }
}

// With neither advance the first production is 1, advance 34 makes it 4 and advance 64 makes it 5;
// with both known, 64 wins.
TEST_F(FoundCityTest, TheRecordIsWhollyWrittenWithItsFirstProductionByTheAdvancesKnown) {
  struct Case {
    std::vector<uint16_t> advances;
    uint8_t production;
  };
  // The record as the founding leaves it, read as the new city's screen opens (the screen works its
  // squares again).
  static std::vector<uint8_t> founded;
  // The copy is taken as the city screen is entered, so that function has to be watched before any
  // founding.
  call_.also_watch(VM_FROM(ShowCityScreen), "ShowCityScreen", kVmHookOnEntry);
  ASSERT_GE(probe_add_listener(ProbeListener{nullptr,
                                             [](void*, const CallEvent& e) {
                                               if (e.phase != kVmHookEventEntry || e.callee != VM_FROM(ShowCityScreen)) return;
                                               founded.assign(28, 0);
                                               // The slot is fixed at 5, which holds only because
                                               // each case below occupies slots 0 to 4 first.
                                               vm_read_bytes(gg_addr(gg::g_cities, 5), founded.data(), 28);
                                             },
                                             nullptr}),
            0);
  for (const Case& c : {Case{{}, 1}, {{34}, 4}, {{64}, 5}, {{34, 64}, 5}}) {
    SCOPED_TRACE(c.production);
    founded.clear();
    free_cities();
    // learn only adds bits, so the advances of the previous case have to be cleared here.
    for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, 5u * kHuman + i, 0);
    for (const uint16_t a : c.advances) learn(kHuman, a);
    // Filling the record with 0xAA makes any byte the founding fails to write show up in the
    // checks. The status is set to 255 afterwards, as 0xAA would not mark the record as free.
    vm_fill_far(gg_addr(gg::g_cities, 5), 0xAA, 28);
    city_record(5).set_status(255);
    // These cities push the new one into slot 5. They belong to the computer, so the human's city
    // is still its nation's first and gets the palace.
    for (uint16_t k = 0; k < 5; ++k) world().city(k, static_cast<uint16_t>(2 + 4 * k), 40, kFoundComputer);
    gg_set_word(gg::g_replayLogLength, 0);
    for (uint32_t n = 0; n < 256; ++n) gg_write8(gg::g_cityNameSiteX, n, 255);
    world().improve(30, 20, 0x24 | 0x40 | 0x10);  // mine, fortress, pollution, railroad
    ASSERT_EQ(found(kHuman), 5);
    ASSERT_EQ(founded.size(), 28u);
    // The snapshot goes back over the record so that the accessors below read the state before the
    // screen changed it.
    vm_write_bytes(gg_addr(gg::g_cities, 5), founded.data(), 28);
    const CityRecord r = city_record(5);
    EXPECT_EQ(r.status(), 0);
    EXPECT_EQ(r.x(), 30);
    EXPECT_EQ(r.y(), 20);
    EXPECT_EQ(r.size(), 1);
    EXPECT_EQ(r.seen_size(), 0);
    EXPECT_EQ(r.worked_squares(), 0u);
    EXPECT_EQ(r.trade(), 0);
    EXPECT_EQ(r.food(), 0);
    EXPECT_EQ(r.shields(), 0);
    EXPECT_EQ(r.improvements(), 1u) << "the palace of a first city";
    EXPECT_EQ(r.production(), c.production);
    EXPECT_EQ(r.owner(), kHuman);
    EXPECT_EQ(r.specialists(), 0);
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(r.trade_city(k), 255);
    for (uint32_t k = 0; k < 2; ++k) EXPECT_EQ(r.stored_unit(k), 255);
    EXPECT_EQ(r.name_index(), 0) << "identity 1's group";
    // Grassland (rule word -3): city, road and irrigation; railroad and pollution kept.
    EXPECT_EQ(improvements(30, 20), 0x01 | 0x08 | 0x02 | 0x10 | 0x40);
    // The log was emptied before the call, so these six bytes are all that one founding adds; 50
    // is the turn set by the base fixture.
    EXPECT_EQ(replay(), (std::vector<uint8_t>{0x10, 50, kHuman, 0, 30, 20}));
  }
  // Terrain 4 (rule word -1) is not irrigated.
  free_cities();
  square(32, 22, 4);
  world().improve(32, 22, 0);
  ASSERT_EQ(found(kHuman, 32, 22), 0);
  // 0x09 is city (0x01) and road (0x08), without the irrigation bit 0x02 that the grassland site
  // received.
  EXPECT_EQ(improvements(32, 22), 0x09);
}

// Bit 0 of the improvements is the palace. It depends on live records alone: a destroyed city
// still carries its owner's number but no longer counts.
TEST_F(FoundCityTest, ANationsOnlyLiveCityGetsThePalace) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, uint16_t>> cities;  // slot, owner
    std::vector<uint16_t> destroyed;
    uint32_t improvements;
  };
  const Case cases[] = {
      {"the first", {}, {}, 1},
      {"another of the nation lives", {{0, kFoundComputer}}, {}, 0},
      {"only other nations' cities", {{0, 2}, {1, 4}}, {}, 1},
      {"its earlier cities destroyed", {{0, kFoundComputer}, {1, kFoundComputer}}, {0, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    free_cities();
    for (const auto& [slot, owner] : c.cities) world().city(slot, static_cast<uint16_t>(2 + 4 * slot), 40, owner);
    // Destroyed after being created, so the record keeps the nation as its owner and only the
    // status tells that the city is gone.
    for (const uint16_t slot : c.destroyed) city_record(slot).set_status(255);
    const int16_t city = found(kFoundComputer);
    // The slot varies with the cities set up (0, 1 or 2 here), so any slot is accepted.
    ASSERT_GE(city, 0);
    EXPECT_EQ(city_record(static_cast<uint16_t>(city)).improvements() & 1u, c.improvements);
  }
}

// For the computer 256 lake squares are too few and 272 are enough, while a single square is
// enough for the human. The special site comes from mountains or a river on a neighbouring square
// and does not depend on the nation; hills do not count.
TEST_F(FoundCityTest, ALakeMakesAPortOnlyForTheHumanAndMountainsOrARiverASpecialSite) {
  // An island of grassland from (20, 10), 20 x 20, with a lake of 16 x 16 squares (256) or 16 x 17
  // (272) inside from (22, 12); the city at (30, 11) beside the lake's top row, or beside a single
  // square of another terrain at (31, 10).
  struct Case {
    const char* what;
    uint16_t lake_rows;  // 0: no lake
    char neighbour;      // at (31, 10), '2' for none
    uint16_t nation;
    uint8_t status;
  };
  const Case cases[] = {
      {"lake of 256, human", 16, '2', kHuman, CITY_COASTAL},
      {"lake of 256, computer", 16, '2', kFoundComputer, 0},
      {"lake of 272, computer", 17, '2', kFoundComputer, CITY_COASTAL},
      {"one-square lake, human", 0, '.', kHuman, CITY_COASTAL},
      {"mountains", 0, '5', kFoundComputer, CITY_SPECIAL_SITE},
      {"river", 0, '+', kHuman, CITY_SPECIAL_SITE},
      {"hills", 0, '4', kHuman, 0},
      {"lake and river", 16, '+', kHuman, CITY_COASTAL | CITY_SPECIAL_SITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    free_cities();
    std::vector<std::string> rows(20, std::string(20, '2'));
    // Rows count from y = 10 and columns from x = 20, so the lake starts at row 2, column 2, which
    // is (22, 12), right below the city's row 11.
    for (uint16_t r = 0; r < c.lake_rows; ++r) rows[2 + r].replace(2, 16, std::string(16, '.'));
    rows[0][11] = c.neighbour;
    world().island(rows, 20, 10);
    ASSERT_EQ(found(c.nation, 30, 11), 0);
    EXPECT_EQ(city_record(0).status(), c.status);
  }
  // Two squares away counts for nothing.
  free_cities();
  std::vector<std::string> rows(20, std::string(20, '2'));
  // Column 12 of row 0 is (32, 10), two columns from the city at (30, 11).
  rows[0][12] = '5';
  world().island(rows, 20, 10);
  ASSERT_EQ(found(kHuman, 30, 11), 0);
  EXPECT_EQ(city_record(0).status(), 0);
}

TEST_F(FoundCityTest, TheSiteLayerTakesTheRadiusAndFreesTheOuterRingButNeverLeavesTheMap) {
  // Looks up the place of an offset in the 45-entry direction table, on which the expected value
  // depends; -1 means the offset is not in the table and its square must stay as it was.
  const auto site = [](int dx, int dy) {
    for (uint16_t d = 0; d < 45; ++d)
      if (s16(gg_read16(gg::g_dirDX, d)) == dx && s16(gg_read16(gg::g_dirDY, d)) == dy) return static_cast<int>(d);
    return -1;
  };
  struct Case {
    uint16_t x, y;
  };
  // In the middle, across the seam at column 1, and on the top and bottom rows.
  for (const Case& c : {Case{30, 20}, Case{1, 25}, Case{40, 0}, Case{40, 49}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    free_cities();
    // Every site byte 9 (nobody's, above 7) on even columns and 6 on odd ones; the rows below the
    // map (the layer's second copy) and the buffer's last rows hold 77.
    for (uint16_t x = 0; x < 80; ++x) {
      // Two starting values are needed because the outer ring treats them differently: 9 is above
      // the nation numbers 0 to 7 and may be changed, while 6 is another nation's claim and must
      // survive.
      for (uint16_t y = 0; y < 50; ++y) world().set_layer(kLayerWorkingNation, x, y, x % 2 == 0 ? 9 : 6);
      for (uint16_t y = 50; y < 53; ++y) world().set_layer(kLayerWorkingNation, x, y, 77);
      for (uint16_t y = 197; y < 200; ++y) world().set_layer({80, 0}, x, y, 77);
    }
    ASSERT_EQ(found(kFoundComputer, c.x, c.y), 0);
    for (int dx = -4; dx <= 4; ++dx) {
      for (int dy = -4; dy <= 4; ++dy) {
        const int y = c.y + dy;
        if (y < 0 || y >= 50) continue;
        // Columns wrap round the map while rows do not: for the city at column 1, dx = -4 gives (1
        // - 4 + 80) % 80 = 77. Adding 80 keeps the remainder from going negative.
        const auto x = static_cast<uint16_t>((c.x + dx + 80) % 80);
        const int d = site(dx, dy);
        const uint8_t before = x % 2 == 0 ? 9 : 6;
        // Entries 0 to 20 become the founder's whatever stood there. In the outer entries 21 to 44
        // a 9 becomes 8 and a 6 stays 6. Offsets outside the table keep their value.
        const uint8_t want = d >= 0 && d <= 20 ? kFoundComputer : d > 20 && before > 7 ? 8 : before;
        EXPECT_EQ(world().layer(kLayerWorkingNation, x, static_cast<uint16_t>(y)), want) << dx << "," << dy;
      }
    }
    // 77 is none of the values a founding writes here, so a write past the top or bottom row would
    // be noticed.
    for (uint16_t x = 0; x < 80; ++x) {
      for (uint16_t y = 50; y < 53; ++y) ASSERT_EQ(world().layer(kLayerWorkingNation, x, y), 77) << x << "," << y;
      for (uint16_t y = 197; y < 200; ++y) ASSERT_EQ(world().layer({80, 0}, x, y), 77) << x << "," << y;
    }
  }
}

// The nearby city makes the new one known by its size and improvements only; the square's
// visibility bit for the human is set by wonder 19 alone. The human's own founding leaves the seen
// size at 0.
TEST_F(FoundCityTest, AComputersCityIsMadeKnownBesideAHumanCityAndEverywhereUnderWonder19) {
  world().see_all(kHuman);
  struct Case {
    const char* what;
    uint16_t nation;
    int16_t dx, dy;  // the human's city from the new one; 0, 0 for none
    bool wonder;
    uint8_t seen;
  };
  const Case cases[] = {
      {"a human city two squares off (entry 9-20)", kFoundComputer, 2, 0, false, 1},
      {"at a corner two off (entry 21-24)", kFoundComputer, 2, 2, false, 1},
      {"the other corners", kFoundComputer, -2, 2, false, 1},
      {"", kFoundComputer, 2, -2, false, 1},
      {"", kFoundComputer, -2, -2, false, 1},
      {"three off", kFoundComputer, 3, 0, false, 0},
      {"no city near", kFoundComputer, 0, 0, false, 0},
      {"the human's own founding", kHuman, 2, 0, false, 0},
      {"wonder 19", kFoundComputer, 0, 0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    free_cities();
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    for (uint16_t x = 26; x <= 34; ++x) {
      for (uint16_t y = 16; y <= 24; ++y) {
        world().known(x, y, 0);
        world().improve(x, y, 0);
        world().set_layer(kLayerUnits, x, y, 0);
      }
    }
    // All 80 x 50 squares are visible to the computer only, so a human bit found later must come
    // from the founding.
    for (uint16_t i = 0; i < 4000; ++i) gg_write8(gg::g_tileVisibility, i, 1u << kFoundComputer);
    if (c.dx != 0 || c.dy != 0) {
      world().city(1, static_cast<uint16_t>(30 + c.dx), static_cast<uint16_t>(20 + c.dy), kHuman);
      world().unit(kHuman, 0, 1, static_cast<uint16_t>(30 + c.dx), static_cast<uint16_t>(20 + c.dy));
    }
    if (c.wonder) {
      world().city(2, 10, 40, kHuman);
      // A wonder's entry holds the slot of its city and 0xFFFF means none, so the human's city in
      // slot 2 now owns wonder 19.
      gg_write16(gg::g_wonderCities, 19, 2);
    }
    const int16_t city = found(c.nation);
    ASSERT_GE(city, 0);
    const CityRecord r = city_record(static_cast<uint16_t>(city));
    EXPECT_EQ(r.seen_size(), c.seen);
    EXPECT_EQ(call_(GetKnownTileImprovements, VM_FN(GetKnownTileImprovements), w(30), w(20)) & 0x09,
              c.seen ? 0x09u : 0u)
        << "the human's known improvements";
    // The layer is stored column by column, 50 rows each: (30, 20) is byte 30 * 50 + 20 = 1520,
    // with one bit per nation.
    EXPECT_EQ((gg_read8(gg::g_tileVisibility, 30 * 50 + 20) >> kHuman) & 1u, c.wonder ? 1u : 0u);
    // The next case places its unit at index 0 again, so this one has to go first.
    if (c.dx != 0 || c.dy != 0) call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(0));
  }
}

// The human is asked for a name and shown the city screen, and its production is not chosen by
// ChooseCityProduction; for the computer it is the other way round. Option bit 8 brings the
// picture for the human but not for the computer.
TEST_F(FoundCityTest, TheHumanSeesTheAdviceThePictureAndTheScreenTheComputerChoosesProduction) {
  struct Case {
    const char* what;
    uint16_t nation;
    uint16_t options;
    bool earlier_city;
    long advice, picture, screen, choice;
  };
  const Case cases[] = {
      {"human, first city", kHuman, 0, false, 1, 0, 1, 0},
      {"human, with pictures", kHuman, 8, true, 0, 1, 1, 0},
      {"computer, first city", kFoundComputer, 8, false, 0, 0, 0, 1},
  };
  call_.also_watch(VM_FROM(ShowCityScreen), "ShowCityScreen", kVmHookOnEntry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    free_cities();
    if (c.earlier_city) world().city(0, 10, 40, c.nation);
    gg_set_word(gg::g_gameOptions, c.options);
    const int16_t city = found(c.nation);
    ASSERT_GE(city, 0);
    EXPECT_EQ(entered("ShowInstantAdvice"), c.advice);
    EXPECT_EQ(entered("ShowCityFoundedAnimation"), c.picture);
    EXPECT_EQ(entered("ChooseCityProduction"), c.choice);
    EXPECT_EQ(entered("PromptCityName"), c.nation == kHuman ? 1 : 0);
    EXPECT_EQ(entered("ShowCityScreen"), c.screen);
    for (const CallEvent& e : call_.events()) {
      if (e.callee == 0x10F00000 && e.phase == kVmHookEventEntry) {
        // The site is an index into the table of watched call sites and negative when the call has
        // none, so it must be checked before it is used.
        ASSERT_GE(e.site, 0);
        EXPECT_STREQ(kProbeCallSites[e.site].label, "PromptCityName@1040:00FF");
      }
    }
  }
}

TEST_F(FoundCityTest, TrailingBlanksOfTheNameAreCutAndInnerOnesKept) {
  // The last name is K and 30 blanks, 31 characters, which with the closing zero fills the 32-byte
  // entry; it must be cut back to one letter.
  for (const auto& [name, cut] : {std::pair<std::string, std::string>{"Ur   ", "Ur"}, {"New Ur", "New Ur"},
                                  {std::string(31, ' ').replace(0, 1, "K"), "K"}}) {
    SCOPED_TRACE(name);
    free_cities();
    for (uint32_t n = 0; n < 256; ++n) gg_write8(gg::g_cityNameSiteX, n, 255);
    // Clears the whole entry so that nothing of a longer name from the previous case remains. Name
    // 32 is the first of identity 3's group and is chosen each time because the names were freed
    // above.
    vm_fill_far(gg_addr(gg::g_cityNames, 32), 0, 32);
    world().put_text(gg::g_cityNames, 32, name);
    ASSERT_EQ(found(kFoundComputer), 0);
    EXPECT_EQ(world().text(gg::g_cityNames, 32), cut);
    EXPECT_EQ(vm_read8(vm_far_add(gg_addr(gg::g_cityNames, 32), 0)), name[0]);
  }
}

// The founding gives up before it takes a name, unlike a cancelled prompt, which leaves its name
// taken. The nation's nearby goal of kind 0 is still dropped.
TEST_F(FoundCityTest, WithEveryRecordInUseNoCityIsFoundedAndOnlyTheHumanIsTold) {
  reopen_resources({rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_" + GameRules::kNoCitySlotKingText,
                             "<no room>")});
  // Any status other than 255 means the record is in use, so 0 is enough to fill all 128.
  for (uint16_t k = 0; k < 128; ++k) city_record(k).set_status(0);
  for (const uint16_t nation : {kFoundComputer, static_cast<uint16_t>(kHuman)}) {
    SCOPED_TRACE(nation);
    GameWorld::goal(nation, 0, 31, 21, 0, 5);  // a city site within 4: given up all the same
    GameWorld::goal(nation, 1, 31, 21, 1, 5);  // another kind stays
    GameWorld::goal(nation, 2, 35, 20, 0, 5);  // five away stays
    dialogs.clear();
    // Cleared so that the picture 4 checked below must have been set by this call.
    gg_set_word(gg::g_messagePicture, 0);
    EXPECT_EQ(found(nation), -1);
    // The dropped goal keeps its place in the list and its coordinates; only its kind changes from
    // 0 to 255.
    EXPECT_EQ(GameWorld::goals(nation),
              (std::vector<std::array<int16_t, 4>>{{31, 21, 255, 5}, {31, 21, 1, 5}, {35, 20, 0, 5}}));
    for (uint32_t n = 0; n < 256; ++n) ASSERT_EQ(gg_read8(gg::g_cityNameSiteX, n), 255) << "no name taken";
    if (nation == kHuman) {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].text, "<no room>");
      EXPECT_EQ(dialogs[0].picture, 4);
    } else {
      EXPECT_TRUE(dialogs.empty());
    }
  }
}

// The human's name prompt as the player answers it: Escape cancels, Enter takes the name typed.
class FoundCityPromptTest : public ShellDialogTest {
 protected:
  static constexpr uint32_t kGrDialogOpen = 0x1098124F;

  // The 3 x 3 island from (29, 19) has the founding square (30, 20) at its centre. Human identity
  // 1 with every name free means that name 0 is offered first.
  void SetUp() override {
    ShellDialogTest::SetUp();
    gg_write16(gg::g_qorFonts, 17, font_);
    call_(RegisterRandomControlClasses, VM_FN(RegisterRandomControlClasses));
    open_resources({rsc_string_list(151, {"Name", "Other"})});
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &FoundCityPromptTest::on_call, this}), 0);
    for (uint32_t n = 0; n < 256; ++n) gg_write8(gg::g_cityNameSiteX, n, 255);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, n);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    gg_set_word(gg::g_gameOptions, 0);
    gg_set_word(gg::g_audienceResponse, 0xFFFF);
    world().human(1);
    world().island({"222", "222", "222"}, 29, 19);
  }
  // Once the dialog is open the keys wait for its loop: the text typed, then the key.
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<FoundCityPromptTest*>(context);
    // Keys are queued only as the dialog's opening returns with a current port; before that there
    // is no field to address.
    if (e.callee != kGrDialogOpen || e.phase != kVmHookEventLeave || gg_read32(gg::g_currentDialogPort) == 0) return;
    const uint16_t field = GetDlgItem(window_of(gg_read32(gg::g_currentDialogPort)), 103);
    // The keys are posted, not handled at once, so the dialog's own loop takes them in this order:
    // the text, then the closing key. The cast to an unsigned byte keeps characters above 127 from
    // being sign-extended.
    for (const char ch : self->typed_) ASSERT_EQ(w16_queue_post(field, kWmChar, static_cast<uint8_t>(ch), 0, 0, 0), 0);
    ASSERT_EQ(w16_queue_post(field, kWmChar, self->key_, 0, 0, 0), 0);
    ASSERT_EQ(w16_queue_post(field, kWmKeyUp, self->key_ == 13 ? 0x0D : self->key_, 0, 0, 0), 0);
  }
  std::string typed_;
  // Escape (27) unless a test sets 13 for Enter.
  uint16_t key_ = 27;
};

// The name is marked as taken before the prompt opens, but the record and the replay log are
// written only once it is accepted. The second founding therefore gets slot 0 again but name 1.
TEST_F(FoundCityPromptTest, ACancelledNameFoundsNothingButTakesTheNameAndAnAcceptedOneIsKeptCut) {
  key_ = 27;
  EXPECT_EQ(static_cast<int16_t>(call_(FoundCity, VM_FN(FoundCity), w(1), w(0), w(30), w(20), w(1))), -1);
  EXPECT_TRUE(city_record(0).is_free());
  EXPECT_EQ(gg_read8(gg::g_cityNameSiteX, 0), 30) << "the name stays taken";
  EXPECT_EQ(gg_read16(gg::g_replayLogLength), 0);

  typed_ = "Kish  ";
  key_ = 13;
  EXPECT_EQ(static_cast<int16_t>(call_(FoundCity, VM_FN(FoundCity), w(1), w(0), w(30), w(20), w(1))), 0);
  EXPECT_EQ(city_record(0).name_index(), 1) << "the next name";
  EXPECT_EQ(GameWorld::text(gg::g_cityNames, 1), "Kish") << "typed, its trailing blanks cut";
}

}  // namespace
