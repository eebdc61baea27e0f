// The end-of-game readers on a small game world: the power history, the rating texts, the replay's
// map and cities and the world map, each failing where its reader falls short.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "dos/dos_routines.h"
#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_graph.h"
#include "dos/reports/dos_rating.h"
#include "dos/reports/dos_history_replay.h"
#include "dos_endgame_fixture.h"

namespace {

using Reads = DosEndgameReads;

// Bit 8 is set on purpose: nation 6 gives 0x12E, and a reader that keeps the low byte stores 46,
// so a colour of 40 + nation proves the cut.
uint32_t dos_endgame_colour(uint32_t nation) { return 0x100 + 40 + nation; }  // the low byte is taken

// Writes one sample row of the history, eight bytes with one per nation, so nation n of row r lies
// at offset 8 * r + n.
void dos_endgame_history(uint32_t row, const uint8_t values[8]) {
  for (uint32_t n = 0; n < 8; ++n) gg_write8(gg::g_powerHistory, 8 * row + n, values[n]);
}

TEST_F(DosEndgameWorldTest, PowerHistoryReadsOneRowMoreThanItsSamples) {
  GameWorld world;
  struct Case {
    int16_t turn;
    uint16_t samples;
    uint32_t bytes;
  };
  // Each case fits turn / 4 samples, held between 0 and 256, and 8 * (samples + 1) bytes. Turn 7
  // gives 1 sample and 16 bytes; turn 1100 would give 275, is held at 256 and reads 2056 bytes; a
  // negative turn counts as none.
  static constexpr Case kCases[] = {{0, 0, 8}, {3, 0, 8}, {-9, 0, 8}, {7, 1, 16}, {1100, 256, 2056}};
  for (const Case& c : kCases) {
    Reads::clear();
    // The cast stores -9 as 0xFFF7, so the check on graph.turn also proves that the reader takes
    // the word as signed.
    gg_write16(gg::g_gameTurn, 0, static_cast<uint16_t>(c.turn));
    DosPowerGraph graph;
    ASSERT_EQ(dos_read_power_graph(&graph, Reads::read, nullptr), 1) << c.turn;
    EXPECT_EQ(graph.turn, c.turn);
    EXPECT_EQ(graph.sample_count, c.samples) << c.turn;
    // Three small reads come before the history, which has to be last because its length depends
    // on the turn.
    ASSERT_EQ(Reads::asked.size(), 4u);
    EXPECT_EQ(Reads::asked[3], std::make_pair(gg::g_powerHistory.base(), c.bytes)) << c.turn;
    for (int32_t n = 0; n < 9; ++n) EXPECT_EQ(graph.colours[n], 15) << "no colour routine";
  }
}

TEST_F(DosEndgameWorldTest, PowerHistoryKeepsTheGameBytesAndItsColours) {
  GameWorld world;
  world.alive(0x06);
  gg_write16(gg::g_gameTurn, 0, 9);
  gg_write16(gg::g_numAiOpponents, 0, 3);
  // Turn 9 gives two samples, rows 0 and 1, so row 2 is the extra row that is read but not
  // counted. Row 1 is not written.
  const uint8_t row0[8] = {1, 2, 3, 4, 5, 6, 7, 8}, row2[8] = {90, 91, 92, 93, 94, 95, 96, 97};
  dos_endgame_history(0, row0);
  dos_endgame_history(2, row2);
  DosPowerGraph graph;
  ASSERT_EQ(dos_read_power_graph(&graph, Reads::read, dos_endgame_colour), 1);
  EXPECT_EQ(graph.alive_mask, 0x06);
  EXPECT_EQ(graph.opponents, 3);
  EXPECT_EQ(graph.sample_count, 2);
  EXPECT_EQ(graph.samples[3], 4);
  EXPECT_EQ(graph.samples[16 + 7], 97) << "the row past the count is read too";
  // The routine returns 0x128 + n and the record holds only the low byte, 40 + n. The ninth colour
  // belongs to no nation and stays 15 even with a routine.
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(graph.colours[n], 40 + n);
  EXPECT_EQ(graph.colours[8], 15);
}

TEST_F(DosEndgameWorldTest, PowerHistoryShortReadsFail) {
  GameWorld world;
  gg_write16(gg::g_gameTurn, 0, 12);
  // Every nation is alive in the game, so a mask of 0 after the failed read below can't have come
  // from the game's own value.
  world.alive(0xFF);
  DosPowerGraph graph;
  EXPECT_EQ(dos_read_power_graph(&graph, nullptr, nullptr), 0);
  // The second byte of the word fails, so the read comes back one byte short instead of empty; a
  // partial word must count as a failure too.
  Reads::failing = {gg::g_numAiOpponents.base() + 1};
  EXPECT_EQ(dos_read_power_graph(&graph, Reads::read, nullptr), 0);
  EXPECT_EQ(graph.turn, 12) << "the turn is stored at once";
  EXPECT_EQ(graph.alive_mask, 0) << "the mask only after the opponents";
  // Turn 12 gives 3 samples and so 4 rows, 32 bytes. Offset 31 is the last byte needed and fails
  // the read, while offset 32 in the next case lies just past it and does no harm.
  Reads::failing = {gg::g_powerHistory.base() + 8 * 3 + 7};
  EXPECT_EQ(dos_read_power_graph(&graph, Reads::read, nullptr), 0) << "the last byte of row 3";
  Reads::failing = {gg::g_powerHistory.base() + 8 * 4};
  EXPECT_EQ(dos_read_power_graph(&graph, Reads::read, nullptr), 1) << "row 4 is not read";
  int16_t word = 77;
  // Only the high byte is out of reach. The caller's word must keep its 77 and not take on the
  // half that could be read.
  Reads::failing = {gg::g_gameTurn.base() + 1};
  EXPECT_EQ(dos_core_read_word(Reads::read, gg::g_gameTurn.base(), &word), 0);
  EXPECT_EQ(word, 77);
}

TEST_F(DosEndgameWorldTest, RatingTextsAreCutAndEveryTextIsTried) {
  GameWorld world;
  for (uint32_t k = 0; k < 4; ++k) world.put_text(gg::g_fameHeadingTexts, k, "Heading " + std::to_string(k));
  for (uint32_t d = 0; d < 20; ++d) world.put_text(gg::g_fameRankNames, d, "Title " + std::to_string(d));
  // A 25-byte text without its zero ends at 25 characters.
  for (uint32_t i = 0; i < 25; ++i) vm_write8(gg::g_fameRankNames.base() + 25 * 7 + i, 'x');
  // Fourteen letters, a to n, and the closing zero at index 14.
  for (uint32_t i = 0; i < 15; ++i) gg_write8(gg::g_strRatingHeadingEnd, i, i < 14 ? 'a' + i : 0);
  gg_write8(gg::g_strRatingRankEnd, 0, '!');
  gg_write8(gg::g_strRatingRankEnd, 1, 0);
  DosRatingTexts texts;
  ASSERT_EQ(dos_rating_read_texts(&texts, Reads::read), 1);
  EXPECT_STREQ(texts.headings[3], "Heading 3");
  EXPECT_STREQ(texts.titles[19], "Title 19");
  EXPECT_EQ(std::string(texts.titles[7]), std::string(25, 'x'));
  EXPECT_STREQ(texts.rating_suffix, "abcdefghijklmn");
  EXPECT_STREQ(texts.rank_suffix, "!");
  // Fails the fourth character of title 2. The reader reports the failure in its result but keeps
  // the three characters before it and goes on with the later texts.
  Reads::failing = {gg_addr(gg::g_fameRankNames, 2) + 3};
  EXPECT_EQ(dos_rating_read_texts(&texts, Reads::read), 0);
  EXPECT_STREQ(texts.titles[2], "Tit") << "the failed byte ends its text";
  EXPECT_STREQ(texts.titles[3], "Title 3") << "the rest are still read";
  EXPECT_STREQ(texts.rank_suffix, "!");
  EXPECT_EQ(dos_rating_read_texts(&texts, nullptr), 0);
  // The suffixes end at their limits, 31 and 7 characters, whatever follows.
  Reads::failing.clear();
  // The run of 40 bytes has no zero in it and covers the rank suffix as well, so both texts can
  // end only at their own limits.
  for (uint32_t i = 0; i < 40; ++i) vm_write8(gg::g_strRatingHeadingEnd.base() + i, 'y');
  ASSERT_EQ(dos_rating_read_texts(&texts, Reads::read), 1);
  EXPECT_EQ(std::string(texts.rating_suffix), std::string(31, 'y'));
  EXPECT_EQ(std::string(texts.rank_suffix), std::string(7, 'y'));
}

TEST_F(DosEndgameWorldTest, ReplayMapAndCitiesFromTheWorld) {
  GameWorld world;
  std::vector<std::string> rows(50, std::string(80, '.'));
  // Land at columns 10 and 11 of row 20 but only at column 10 of row 21. The record is indexed y *
  // 80 + x, so a swap of x and y or a wrong row width shows up in the water checks.
  rows[20].replace(10, 2, "00");
  rows[21].replace(10, 2, "0.");
  rows[30][40] = '1';
  world.map(rows);
  DosReplayMap map;
  ASSERT_EQ(dos_report_replay_read_map(&map, Reads::read), 1);
  EXPECT_EQ(map.water[20 * 80 + 10], 0);
  EXPECT_EQ(map.water[21 * 80 + 11], 1);
  EXPECT_EQ(map.water[0], 1);
  EXPECT_EQ(map.body[20 * 80 + 10], world.layer(kLayerBody, 10, 20));
  EXPECT_NE(map.body[20 * 80 + 10], map.body[30 * 80 + 40]) << "two islands, two bodies";
  // The buffer's rows are 320 bytes apart and the bodies start at row 50, so map row 49 is buffer
  // row 99. Column 79 is the last byte of the last body row, which proves that the reader goes to
  // the end.
  Reads::failing = {vm_far(vm_sel(world.screen_buffer()), vm_off(world.screen_buffer()) + 320 * 99 + 79)};
  EXPECT_EQ(dos_report_replay_read_map(&map, Reads::read), 0) << "the body of row 49";

  // An owner of 0xFFFF reads back as -1, which tells an empty slot from a city of nation 0.
  for (uint32_t i = 0; i < 128; ++i) gg_write16(gg::g_replayCityOwner, i, 0xFFFF);
  gg_write16(gg::g_replayCityOwner, 5, 3);
  gg_write16(gg::g_replayCityX, 5, 41);
  gg_write16(gg::g_replayCityY, 5, 30);
  DosReplayCities cities;
  Reads::clear();
  ASSERT_EQ(dos_report_replay_read_cities(&cities, Reads::read), 1);
  EXPECT_EQ(cities.owner[5], 3);
  EXPECT_EQ(cities.owner[4], -1);
  EXPECT_EQ(cities.x[5], 41);
  EXPECT_EQ(cities.y[5], 30);
  // The high byte of the last X fails. The owners can still be read, yet owner 5 comes back as 0
  // and not 3: a failed read leaves no partial cities and none from the call before.
  Reads::failing = {gg_addr(gg::g_replayCityX, 127) + 1};
  EXPECT_EQ(dos_report_replay_read_cities(&cities, Reads::read), 0);
  EXPECT_EQ(cities.owner[5], 0) << "the record stays cleared";
}

// A world of one human nation (2) with its capital at column 70.
class DosWorldMapTest : public DosEndgameWorldTest {
 protected:
  // The base sets up the machine before the world is built in it; TearDown goes the other way, so
  // the world is gone before the machine is.
  void SetUp() override {
    DosEndgameWorldTest::SetUp();
    world_ = std::make_unique<GameWorld>();
    world_->island({"000", "0+0", "000"}, 20, 10);
    world_->human(2);
    // With the capital at column 70 the view's shift is -30, which puts the capital at the middle
    // column, 70 - 30 = 40.
    gg_write16(gg::g_capitalX, 2, 70);
  }
  void TearDown() override {
    world_.reset();
    DosEndgameWorldTest::TearDown();
  }
  // Reads a fresh record from the world as it stands now, so a test has to call it again after
  // each change. EXPECT is used since a fatal assertion can't stand in a function that returns a
  // value.
  DosWorldMap read() {
    DosWorldMap map;
    EXPECT_EQ(dos_read_world_map(&map, Reads::read, dos_endgame_colour), 1);
    return map;
  }
  std::unique_ptr<GameWorld> world_;
};

TEST_F(DosWorldMapTest, RevealAllShowsEveryCellUnshifted) {
  gg_write16(gg::g_revealAll, 0, 1);
  const DosWorldMap map = read();
  // Both start at 5 so that the zeros below must have been stored by the call.
  int16_t xo = 5, ys = 5;
  dos_world_view_origin(&map, &xo, &ys);
  EXPECT_EQ(xo, 0);
  EXPECT_EQ(ys, 0);
  int32_t visible = 0;
  DosWorldMapCell cell;
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      dos_world_map_cell(&map, xo, ys, x, y, &cell);
      visible += cell.visible;
    }
  EXPECT_EQ(visible, 4000);
  // Cells are 4 pixels wide and high: column 21 gives 84 and row 11 gives 44. The swatch row
  // alternates like a chessboard, 21 + 11 = 32 being even and 22 + 11 = 33 odd.
  dos_world_map_cell(&map, xo, ys, 21, 11, &cell);
  EXPECT_EQ(cell.px, 84);
  EXPECT_EQ(cell.py, 44);
  EXPECT_EQ(cell.swatch_x, 160 + 4 * 11) << "terrain 11";
  EXPECT_EQ(cell.swatch_y, 111) << "x + y even";
  dos_world_map_cell(&map, xo, ys, 22, 11, &cell);
  EXPECT_EQ(cell.swatch_y, 115);
  // A column outside 0 to 79 is refused and not wrapped round. The cell still holds a visible
  // result from the call before, so the flag has to be cleared.
  for (int32_t bad : {-1, 80}) {
    dos_world_map_cell(&map, xo, ys, bad, 3, &cell);
    EXPECT_EQ(cell.visible, 0);
  }
}

TEST_F(DosWorldMapTest, TheViewFollowsTheHoldings) {
  DosWorldMap map = read();
  int16_t xo = 0, ys = 0;
  dos_world_view_origin(&map, &xo, &ys);
  EXPECT_EQ(xo, -30);
  EXPECT_EQ(ys, 25 - 499) << "no holdings and no polar row seen";
  DosWorldMapCell cell;
  world_->see(2, 10, 10);
  map = read();
  // Row shift 0 is passed here because ys is -474 and would move row 10 out of sight. Columns
  // wrap: 10 - 30 = -20 becomes 60, and 60 * 4 = 240.
  dos_world_map_cell(&map, xo, 0, 10, 10, &cell);
  EXPECT_EQ(cell.px, 240) << "column 10 after the capital's shift";
  dos_world_map_cell(&map, xo, 0, 11, 10, &cell);
  EXPECT_EQ(cell.visible, 0) << "not seen";
  dos_world_map_cell(&map, xo, ys, 10, 10, &cell);
  EXPECT_EQ(cell.visible, 0) << "shifted off the picture";

  world_->city(0, 21, 11, 2);
  // Each nation has 128 unit slots of 12 bytes, so this is slot 4 of nation 2. Bytes 1 and 2 hold
  // its column and row.
  vm_write8(gg::g_units.base() + (2 * 128 + 4) * 12 + 3, 1);  // a unit at (30, 41)
  vm_write8(gg::g_units.base() + (2 * 128 + 4) * 12 + 1, 30);
  vm_write8(gg::g_units.base() + (2 * 128 + 4) * 12 + 2, 41);
  map = read();
  dos_world_view_origin(&map, &xo, &ys);
  // The city's row 11 and the unit's row 41 have their middle at 26, so the shift is 25 - 26 = -1.
  EXPECT_EQ(ys, 25 - (11 + 41) / 2);
  world_->see(2, 5, 49);
  world_->see(2, 21, 11);
  map = read();
  dos_world_view_origin(&map, &xo, &ys);
  // Rows 0 to 49 have their middle at 24 in whole numbers, and 25 - 24 = 1. Row 49 then falls on
  // 50, just below the picture, and row 11 on 12.
  EXPECT_EQ(ys, 1) << "a seen polar row spans the whole height";
  dos_world_map_cell(&map, xo, ys, 5, 49, &cell);
  EXPECT_EQ(cell.visible, 0) << "row 49 shifted off the picture";
  dos_world_map_cell(&map, xo, ys, 21, 11, &cell);
  EXPECT_EQ(cell.py, 4 * 12);
}

TEST_F(DosWorldMapTest, MarksOfCitiesAndUnits) {
  gg_write16(gg::g_revealAll, 0, 0);
  // With every square seen, a mark of 0 below comes from the rules for marks and not from a hidden
  // cell.
  world_->see_all(2);
  world_->city(3, 21, 11, 5);  // an enemy city, never seen
  // The low three bits name the occupant and 0x08 is set beside them. Occupant 6 differs from the
  // city's owner 5, so the mark's colour shows which of the two was used.
  world_->set_layer(kLayerUnits, 21, 11, 0x08 | 6);
  world_->improve(22, 12, 0x01);  // a city square without a city slot
  world_->set_layer(kLayerUnits, 22, 12, 0x08 | 2);
  world_->set_layer(kLayerUnits, 20, 10, 0x08 | 4);  // an enemy unit with no slot there
  DosWorldMap map = read();
  DosWorldMapCell cell;
  dos_world_map_cell(&map, 0, 0, 21, 11, &cell);
  EXPECT_EQ(cell.mark, 0) << "never seen";
  dos_world_map_cell(&map, 0, 0, 22, 12, &cell);
  EXPECT_EQ(cell.mark, 0) << "no slot";
  dos_world_map_cell(&map, 0, 0, 20, 10, &cell);
  EXPECT_EQ(cell.mark, 0) << "the fallback byte lacks the player's bit";

  vm_write8(gg::g_cities.base() + 3 * 28 + 8, 2);  // seen at size 2
  // Offset 4 * 128 * 12 - 3 is byte 9 of record 511, the one just before nation 4's first slot.
  // The value 0x04 is bit 2, the player's.
  vm_write8(gg::g_units.base() + 4 * 128 * 12 - 3, 0x04);  // nation 4's fallback: seen by nation 2
  map = read();
  EXPECT_EQ(map.unit_seen_fallback[4], 0x04);
  dos_world_map_cell(&map, 0, 0, 21, 11, &cell);
  EXPECT_EQ(cell.mark, 1);
  EXPECT_EQ(cell.mark_colour, 40 + 6) << "the occupant bits' colour, not the owner's";
  dos_world_map_cell(&map, 0, 0, 20, 10, &cell);
  EXPECT_EQ(cell.mark, 2);
  EXPECT_EQ(cell.mark_colour, 46 - 2);
  // A slot of nation 4 at the square decides instead of the fallback.
  vm_write8(gg::g_units.base() + (4 * 128 + 9) * 12 + 3, 2);
  vm_write8(gg::g_units.base() + (4 * 128 + 9) * 12 + 1, 20);
  vm_write8(gg::g_units.base() + (4 * 128 + 9) * 12 + 2, 10);
  // The mask 0x10 is bit 4 and lacks the player's bit 2. The mark goes although the fallback byte
  // still holds 0x04, so a slot found on the square takes precedence.
  vm_write8(gg::g_units.base() + (4 * 128 + 9) * 12 + 9, 0x10);
  map = read();
  dos_world_map_cell(&map, 0, 0, 20, 10, &cell);
  EXPECT_EQ(cell.mark, 0);
  world_->set_layer(kLayerTerrain, 25, 25, 200);  // a colour whose terrain is not one
  // Set in the record itself, as no read follows. Terrain 16 has no swatch, and both positions
  // become -1 while the cell stays visible.
  map.terrain[25 * 80 + 25] = 16;
  dos_world_map_cell(&map, 0, 0, 25, 25, &cell);
  EXPECT_EQ(cell.visible, 1);
  EXPECT_EQ(cell.swatch_x, -1);
  EXPECT_EQ(cell.swatch_y, -1);
}

TEST_F(DosWorldMapTest, ShortReadsAndABadPlayerFail) {
  world_->human(2);
  // Nations run from 0 to 7, so 8 is the first number out of range, and 0xFFFF below tests the
  // other side as -1. The check must come before the player is used to index anything.
  gg_write16(gg::g_humanPlayer, 0, 8);
  DosWorldMap map;
  EXPECT_EQ(dos_read_world_map(&map, Reads::read, nullptr), 0);
  EXPECT_EQ(Reads::asked.size(), 2u) << "nothing past the player and the flag";
  gg_write16(gg::g_humanPlayer, 0, 0xFFFF);
  EXPECT_EQ(dos_read_world_map(&map, Reads::read, nullptr), 0);
  gg_write16(gg::g_humanPlayer, 0, 2);
  EXPECT_EQ(dos_read_world_map(&map, nullptr, nullptr), 0);
  const FarPtr b = world_->screen_buffer();
  // Each address is the last byte of a block the reader needs: unit record 1023, the visibility of
  // cell 3999, row 49 of the improvements at buffer row 149, and row 49 of the occupants, whose
  // columns start at offset 160 (160 + 79 = 239).
  for (uint32_t at : {gg_addr(gg::g_units, 1023) + 11, gg::g_tileVisibility.base() + 3999,
                      vm_far(vm_sel(b), vm_off(b) + 320 * 149 + 79), vm_far(vm_sel(b), vm_off(b) + 320 * 49 + 239)}) {
    Reads::failing = {at};
    EXPECT_EQ(dos_read_world_map(&map, Reads::read, nullptr), 0) << std::hex << at;
  }
  Reads::failing.clear();
  // The same world reads well once no address fails, so the failures above came from the addresses
  // alone.
  EXPECT_EQ(dos_read_world_map(&map, Reads::read, nullptr), 1);
  for (int32_t n = 0; n < 8; ++n) EXPECT_EQ(map.nation_colour[n], 15);
}

// Zeros everywhere but the buffer pointer, which points at 1234:F000; every read remembered.
struct DosHighBufferReads {
  static inline std::vector<std::pair<uint32_t, uint32_t>> asked;
  static uint32_t read(uint32_t address, void* buffer, uint32_t count) {
    asked.emplace_back(address, count);
    std::memset(buffer, 0, count);
    // The far pointer lies in memory low byte first: offset F000, then segment 1234.
    static constexpr uint8_t kPointer[4] = {0x00, 0xF0, 0x34, 0x12};
    if (address == gg::g_lpScreenBuffer.base()) std::memcpy(buffer, kPointer, count < 4 ? count : 4);
    return count;
  }
};

TEST(DosEndgameWorldMap, ABufferHighInItsSegmentWrapsInsideIt) {
  DosHighBufferReads::asked.clear();
  auto map = std::make_unique<DosWorldMap>();
  // All other bytes read as zero, which makes the human player nation 0, a valid one, so the
  // reader goes on to the buffer.
  ASSERT_EQ(dos_read_world_map(map.get(), DosHighBufferReads::read, nullptr), 1);
  // Gives the length of the first read that began at the address, or 0 for none, so one comparison
  // with 80 checks both place and size.
  auto asked = [](uint32_t address) {
    for (const auto& a : DosHighBufferReads::asked)
      if (a.first == address) return a.second;
    return 0u;
  };
  // F000 + 320 * 12 is FF00, and its 80 bytes end below the limit. Row 13 would start at 10040 and
  // must wrap to 0040 in the same segment, without a carry into the selector.
  EXPECT_EQ(asked(0x1234F000u + 320 * 12), 80u) << "row 12 still below FFFF";
  EXPECT_EQ(asked(0x12340000u + ((0xF000 + 320 * 13) & 0xFFFF)), 80u) << "row 13 from the segment's start";
  EXPECT_EQ(asked(0x12340000u + ((0xF000 + 320 * 13 + 160) & 0xFFFF)), 80u) << "its occupants";
  EXPECT_EQ(asked(0x12340000u + ((0xF000 + 320 * 149) & 0xFFFF)), 80u) << "the improvements of row 49";
  // Whichever row it belongs to, a read of the buffer may end at the segment's last byte but not
  // run past it.
  for (const auto& a : DosHighBufferReads::asked)
    if ((a.first >> 16) == 0x1234) EXPECT_LE((a.first & 0xFFFF) + a.second, 0x10000u) << std::hex << a.first;
}

TEST_F(DosEndgameWorldTest, TheRoutineTableReadsOnlyOnceInstalled) {
  GameWorld world;
  world.human(1);
  world.see(1, 4, 4);
  gg_write16(gg::g_gameTurn, 0, 40);
  // The table is shared by the whole program, so the test keeps a copy and puts it back at the
  // end.
  const DosRoutines saved = dos_routines;
  dos_routines = DosRoutines{};
  DosPowerGraph graph{};
  // The routine in a fresh table fails but still clears the record, so a caller doesn't go on with
  // the old turn 5.
  graph.turn = 5;
  EXPECT_EQ(dos_routines.read_power_graph(&graph, Reads::read, nullptr), 0);
  EXPECT_EQ(graph.turn, 0);
  int16_t rating = 3;
  EXPECT_EQ(dos_routines.rating_rank(5, 0, 0, &rating), 0xFFFF);
  auto map = std::make_unique<DosWorldMap>();
  EXPECT_EQ(dos_routines.read_world_map(map.get(), Reads::read, nullptr), 0);
  EXPECT_TRUE(Reads::asked.empty()) << "nothing is read until installed";

  dos_install_routines();
  EXPECT_EQ(dos_routines.read_power_graph(&graph, Reads::read, nullptr), 1);
  // Turn 40 gives 40 / 4 = 10 samples, the proof that the installed reader now runs.
  EXPECT_EQ(graph.sample_count, 10);
  EXPECT_EQ(dos_routines.graph_max(&graph), 50);
  EXPECT_EQ(dos_routines.graph_nation_shown(&graph, 1), 1);
  EXPECT_EQ(dos_routines.rating_rank(0, 1000, 1, &rating), 9);
  ASSERT_EQ(dos_routines.read_world_map(map.get(), Reads::read, nullptr), 1);
  int16_t xo = 0, ys = 0;
  dos_routines.world_view_origin(map.get(), &xo, &ys);
  DosWorldMapCell cell;
  // Row shift 0 stands in place of ys, since a nation without holdings gets a shift that would
  // take row 4 off the picture.
  dos_routines.world_map_cell(map.get(), xo, 0, 4, 4, &cell);
  EXPECT_EQ(cell.visible, 1);
  dos_routines = saved;
}

}  // namespace
