// The end-of-game drawing on each instance's pages: the power graph's lines and scale, the rating
// ladder and its rank, the rating page, the replay's events, map, territory and menu text, the
// world map at both sizes and the report rows' helpers, with goldens of the pictures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dos/core/draw/dos_box.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_graph.h"
#include "dos/reports/dos_rating.h"
#include "dos/reports/dos_history_replay.h"
#include "dos_draw_fixture.h"
#include "dos_endgame_fixture.h"
#include "dos_golden.h"

namespace {

// Colour n is 1 + n, except 15 for number 8, so a line's pixel value tells its nation: nation 1
// draws in 2. The samples start at 0, and a test sets those it needs.
DosPowerGraph dos_endgame_graph(int32_t samples, uint16_t alive, int16_t opponents) {
  DosPowerGraph g{};
  g.sample_count = static_cast<uint16_t>(samples);
  g.alive_mask = alive;
  g.opponents = opponents;
  for (int32_t n = 0; n < 9; ++n) g.colours[n] = static_cast<uint8_t>(n == 8 ? 15 : 1 + n);
  return g;
}

TEST(DosEndgameGraph, LinesRiseFromTheBaselineOnTheirScale) {
  struct Case {
    int32_t instance;
    int32_t base_x, base_y, unit;  // surface pixels of point (0, 0) and per DOS unit
  };
  for (const Case& c : {Case{0, 4, 192, 1}, Case{2, 8, 384, 2}}) {
    DosDrawEngine e(c.instance);
    dos_page_fill(e.front(), 0, 0);
    // Bit n of the mask marks nation n as alive, and -1 opponents keeps every dead nation out of
    // the picture.
    DosPowerGraph g = dos_endgame_graph(2, 0x02, -1);  // nation 1 alone
    // Samples are stored in rows of eight, so sample j of nation n is at 8 * j + n.
    g.samples[8 * 0 + 1] = 25;
    g.samples[8 * 1 + 1] = 50;
    EXPECT_EQ(dos_graph_max(&g), 50);
    // The largest value is scaled to a height of 180, so 25 of 50 gives 90. The first segment is
    // vertical, rising from the baseline at x 0 to sample 0; the second goes on to sample 1, two
    // units to the right.
    EXPECT_EQ(dos_graph_draw_lines(e, &g, e.port()), 2);
    const DosSurface* s = e.port()->surface;
    EXPECT_EQ(dos_draw_pixel(s, c.base_x, c.base_y), 2) << "the first segment starts on the baseline";
    EXPECT_EQ(dos_draw_pixel(s, c.base_x, c.base_y - c.unit * 90), 2) << "25 at height 90";
    // One unit left of the first point must be empty, which shows that the line starts at the base
    // and not before it.
    EXPECT_EQ(dos_draw_pixel(s, c.base_x - c.unit, c.base_y - c.unit * 90), 0);
    EXPECT_EQ(dos_draw_pixel(s, c.base_x + c.unit * 2, c.base_y - c.unit * 180), 2) << "50 at height 180";
  }
}

TEST(DosEndgameGraph, ScaleAndNationsShown) {
  DosDrawEngine e(0);
  DosPowerGraph g = dos_endgame_graph(160, 0x02, 0);
  for (int32_t j = 0; j < 160; ++j) g.samples[8 * j + 1] = 25;
  // The scale is taken over all 160 samples, while drawing ends after 150. The 100 at sample 155
  // is not seen, but it halves the height of the lines: 25 * 180 / 100 = 45.
  g.samples[8 * 155 + 1] = 100;  // past the drawn samples, yet in the scale
  EXPECT_EQ(dos_graph_max(&g), 100);
  dos_page_fill(e.front(), 0, 0);
  EXPECT_EQ(dos_graph_draw_lines(e, &g, e.port()), 150);
  EXPECT_EQ(dos_draw_pixel(e.port()->surface, 4, 192 - 45), 2);
  EXPECT_EQ(dos_draw_pixel(e.port()->surface, 4 + 2 * 150, 192 - 45), 0) << "sample 150 is not drawn";

  // Dead nations numbered up to opponents + 1 keep their lines; the living always have one.
  g = dos_endgame_graph(4, 0x40, 2);
  // Number 0 passes this check as well, yet it gets no line: the count below is four nations with
  // four segments each.
  for (int32_t n = 0; n <= 8; ++n)
    EXPECT_EQ(dos_graph_nation_shown(&g, n), n <= 3 || n == 6 ? 1 : 0) << n;
  EXPECT_EQ(dos_graph_draw_lines(e, &g, e.port()), 4 * 4) << "nations 1, 2, 3 and 6";

  // Number 8 takes part in the scale with the next row's nation 0.
  g = dos_endgame_graph(1, 0, 7);
  // Index 8 is number 8 in the row of sample 0 and also nation 0 in the row of sample 1. With one
  // sample in use, only the first reading can bring the 200 into the scale.
  g.samples[8] = 200;
  EXPECT_EQ(dos_graph_max(&g), 200);
  // With 6 opponents the dead are shown up to number 7, so the 200 drops out and the scale falls
  // back to its minimum of 50. Setting bit 8 of the mask brings it in again.
  g.opponents = 6;
  EXPECT_EQ(dos_graph_max(&g), 50);
  g.alive_mask = 0x100;
  EXPECT_EQ(dos_graph_max(&g), 200);
  EXPECT_EQ(dos_graph_draw_lines(e, &g, e.port()), 7) << "nations 1-7; number 8 is never drawn";
}

TEST(DosEndgameRank, TheLadderOfTwentyTitles) {
  // The rank is an index from 0 to 19, or 0xFFFF for none. The fallback is used when the score is
  // 0, where 25 is cut to 19 and -1 gives no rank.
  struct Case {
    int16_t fallback, score, difficulty;
    uint16_t rank;
    int16_t rating;
  };
  // The rating is score * (difficulty + 1) / 50, with a product of 16 bits and a division that
  // rounds towards 0. A score of 1000 at difficulty 1 gives 2000 / 50 = 40, which lies between the
  // thresholds 34 and 41 and so is rank 9. The wrapped -25,536 gives -510.
  static constexpr Case kCases[] = {
      {5, 0, 2, 5, 0},          {25, 0, 0, 19, 0},         {-1, 0, 0, 0xFFFF, 0},  {0, 1000, 1, 9, 40},
      {0, 150, 2, 4, 9},        {0, 49, 0, 0xFFFF, 0},     {0, -350, 0, 0xFFFF, -7},
      {0, 20000, 1, 0xFFFF, -510},  // 40,000 wraps to -25,536
      {0, 32000, 0, 19, 640},
  };
  for (const Case& c : kCases) {
    // The 99 is no expected rating, so it would show up if the function left the value unwritten.
    int16_t rating = 99;
    EXPECT_EQ(dos_rating_rank(c.fallback, c.score, c.difficulty, &rating), c.rank) << c.score << " " << c.fallback;
    EXPECT_EQ(rating, c.rating) << c.score;
  }
  // The lowest rating of each rank. At difficulty 0 a score of 50 * r gives exactly r and one
  // point less gives r - 1, so the loop tests both sides of every step.
  static constexpr int16_t kFirst[20] = {1, 2, 4, 6, 9, 13, 17, 22, 28, 34, 41, 49, 57, 66, 76, 86, 97, 109, 121, 134};
  for (int16_t k = 0; k < 20; ++k) {
    // The rating pointer may be null when only the rank is wanted.
    EXPECT_EQ(dos_rating_rank(0, static_cast<int16_t>(50 * kFirst[k]), 0, nullptr), k);
    EXPECT_EQ(dos_rating_rank(0, static_cast<int16_t>(50 * kFirst[k] - 1), 0, nullptr), k == 0 ? 0xFFFF : k - 1);
  }
}

// The texts of a rating page: headings "H0".."H3", titles "T0".."T19".
DosRatingTexts dos_endgame_texts() {
  DosRatingTexts t{};
  for (int32_t k = 0; k < 4; ++k) std::snprintf(t.headings[k], 32, "H%d", k);
  for (int32_t d = 0; d < 20; ++d) std::snprintf(t.titles[d], 32, "T%d", d);
  std::strcpy(t.rating_suffix, " pts");
  std::strcpy(t.rank_suffix, "!");
  return t;
}


TEST_F(DosEndgamePageTest, RatingLadderAndItsBar) {
  for (int32_t instance : {0, 1}) {
    DosDrawEngine e(instance);
    DosRatingTexts texts = dos_endgame_texts();
    uint32_t state = 1;
    const DosSurface* s = e.port()->surface;
    // Rank 0 puts the lowest title at y 184, with its bar one row higher at 183. The bar's rows
    // must hold colour 14 and no 15, and row 182 has no 14, which fixes the bar's upper edge.
    dos_rating_draw(e, dos_back_screen(e), e.port(), &state, &texts, 0, 0, 0);
    EXPECT_GT(dos_draw_count(s, 80, 184, 160, 7, 0), 0) << "the lowest title in colour 0";
    EXPECT_EQ(dos_draw_count(s, 80, 183, 160, 8, 15), 0) << "its bar";
    EXPECT_GT(dos_draw_count(s, 80, 183, 160, 8, 14), 0);
    EXPECT_EQ(dos_draw_count(s, 80, 176, 160, 7, 7), 0) << "one line only";
    EXPECT_EQ(dos_draw_count(s, 80, 182, 160, 1, 14), 0);

    // Each rank is 8 rows higher, so rank 19 lies at 184 - 8 * 19 = 32. The title below it, at y
    // 40, is drawn in colour 7 instead of 0.
    dos_rating_draw(e, dos_back_screen(e), e.port(), &state, &texts, 25, 0, 0);
    EXPECT_GT(dos_draw_count(s, 80, 32, 160, 7, 0), 0) << "rank 25 drawn as 19, up to y 32";
    EXPECT_GT(dos_draw_count(s, 80, 40, 160, 7, 7), 0);
    EXPECT_GT(dos_draw_count(s, 80, 31, 160, 8, 14), 0);

    // A negative rank draws nothing.
    dos_page_fill(e.front(), 0, 3);
    dos_rating_draw(e, dos_back_screen(e), e.port(), &state, &texts, -1, 0, 0);
    EXPECT_EQ(dos_draw_count(s, 0, 0, 320, 200, 3), 320 * 200);
  }
}

TEST_F(DosEndgamePageTest, RatingPageFramesAndGoldens) {
  static const char* kNames[3] = {"endgame_rating_vga.png", "endgame_rating_ega.png", "endgame_rating_pc98.png"};
  for (int32_t instance : {0, 1, 2}) {
    DosDrawEngine e(instance);
    DosScreen* back = dos_back_screen(e);
    // The border's tiles and the dialog texture from the sprite page, two portraits beside them.
    dos_screen_build_ega_map(e, back);
    dos_fill_rect(e, dos_screen_port(back, 2), 200, 140, 40, 60, 5);
    dos_fill_rect(e, dos_screen_port(back, 2), 240, 140, 40, 60, 6);
    DosRatingTexts texts = dos_endgame_texts();
    uint32_t state = 7;
    dos_rating_draw(e, back, e.port(), &state, &texts, 6, 350, -7);
    const DosSurface* s = e.port()->surface;
    // Instance 2 has a picture twice as large, with other details to check, so single points are
    // tested there instead of the portraits.
    if (instance == 2) {
      EXPECT_EQ(dos_draw_pixel(s, 300, 40), 2) << "the band";
      EXPECT_EQ(dos_draw_pixel(s, 160, 60), 11) << "its bevel's bottom left";
      EXPECT_EQ(dos_draw_pixel(s, 478, 8), 8);
    } else {
      EXPECT_EQ(dos_draw_count(s, 10, 10, 40, 60, 5), 40 * 60) << "the first portrait";
      EXPECT_EQ(dos_draw_count(s, 270, 10, 40, 60, 6), 40 * 60);
    }
    dos_expect_golden(dos_draw_test_picture(s).data(), s->width, s->height, kNames[instance]);
  }
}

TEST(DosEndgameReplay, EventsAndTheirSizes) {
  // One event of every type, then a type 1 with two bytes left.
  std::vector<uint8_t> log;
  // The length of an event follows from its type and includes the two bytes that hold type and
  // turn.
  static constexpr int32_t kSizes[16] = {2, 6, 3, 3, 2, 4, 4, 2, 4, 6, 4, 5, 6, 4, 2, 2};
  for (int32_t t = 0; t < 16; ++t) {
    // The first byte has the type in its high half and the top four bits of the turn in its low
    // half; the second byte has the rest. Here 0x3 and 0x21 make turn 0x321.
    log.push_back(static_cast<uint8_t>(t << 4 | 0x3));
    log.push_back(0x21);
    // Filler byte k of type t is 10 * t + k, so an argument's value shows where it was read:
    // args[0] is byte 2 and args[3] byte 5, which gives 12 and 15 for type 1.
    for (int32_t k = 2; k < kSizes[t]; ++k) log.push_back(static_cast<uint8_t>(10 * t + k));
  }
  int32_t at = 0;
  DosReplayEvent ev;
  for (int32_t t = 0; t < 16; ++t) {
    // ev is used again for each event. Type 2 comes straight after type 1 and must have args of 0,
    // so the parser has to clear what the previous event left.
    const uint16_t next = dos_report_replay_event(log.data(), static_cast<int32_t>(log.size()), at, &ev);
    EXPECT_EQ(ev.type, t);
    EXPECT_EQ(ev.turn, 0x321);
    EXPECT_EQ(next, at + kSizes[t]) << t;
    const bool args = t == 1 || t == 9;
    EXPECT_EQ(ev.args[0], args ? 10 * t + 2 : 0) << t << ": type 12 keeps its arguments 0";
    EXPECT_EQ(ev.args[3], args ? 10 * t + 5 : 0) << t;
    at = next;
  }
  log.push_back(0x10);
  log.push_back(0x05);
  // The next position is still the full size of 6 further on, although the log ends after two
  // bytes. The result can thus lie past the end, and the next call has to check it.
  EXPECT_EQ(dos_report_replay_event(log.data(), static_cast<int32_t>(log.size()), at, &ev), at + 6);
  EXPECT_EQ(ev.type, 1);
  EXPECT_EQ(ev.args[0], 0) << "no arguments with 2 bytes left";
  // One byte is left here, too few for type and turn, which gives 0xFFFF just as a negative
  // position and a null log do.
  EXPECT_EQ(dos_report_replay_event(log.data(), static_cast<int32_t>(log.size()), at + 1, &ev), 0xFFFF);
  EXPECT_EQ(dos_report_replay_event(log.data(), 10, -1, &ev), 0xFFFF);
  EXPECT_EQ(dos_report_replay_event(nullptr, 10, 0, &ev), 0xFFFF);
}

// A reader that records each request and delivers zeros. Its state is static because read is
// passed as a plain function without a context, so the test clears it before each case.
struct DosRowReads {
  static inline std::vector<std::pair<uint32_t, uint32_t>> asked;
  static inline uint32_t short_at = 0xFFFFFFFF;  // the read that delivers one byte too few
  static uint32_t read(uint32_t address, void* buffer, uint32_t count) {
    asked.emplace_back(address, count);
    std::memset(buffer, 0, count);
    // The request has just been added, so size() - 1 is the index of this read.
    return asked.size() - 1 == short_at ? count - 1 : count;
  }
};

TEST(DosEndgameReplay, MapRowsWrapInsideTheirSegment) {
  DosRowReads::asked.clear();
  DosRowReads::short_at = 0xFFFFFFFF;
  uint8_t row[80];
  // The row of 80 bytes starts 36 bytes before the end of the 64 KB segment. The other 44 must
  // come from offset 0 of the same segment and not from the address that follows.
  EXPECT_EQ(dos_core_read_map_row(DosRowReads::read, 0x23450000u + 65500, 0, row, 80), 1);
  ASSERT_EQ(DosRowReads::asked.size(), 2u);
  EXPECT_EQ(DosRowReads::asked[0], std::make_pair(0x23450000u + 65500, 36u));
  EXPECT_EQ(DosRowReads::asked[1], std::make_pair(0x23450000u, 44u));
  DosRowReads::asked.clear();
  // Rows are 320 bytes apart, so row 12 starts 3840 bytes on. 0xF000 + 3840 is 65280, which leaves
  // room for all 80 bytes in one read.
  EXPECT_EQ(dos_core_read_map_row(DosRowReads::read, 0x23450000u + 0xF000, 12, row, 80), 1);
  EXPECT_EQ(DosRowReads::asked[0], std::make_pair(0x23450000u + ((0xF000 + 3840) & 0xFFFF), 80u));
  DosRowReads::asked.clear();
  EXPECT_EQ(dos_core_read_map_row(DosRowReads::read, 0x23450000u + 65456, 0, row, 80), 1);
  EXPECT_EQ(DosRowReads::asked.size(), 1u) << "a row ending at the segment's end is one read";
  DosRowReads::asked.clear();
  // Index 1 is the second half of a split row; when it comes up short, the whole row has failed.
  DosRowReads::short_at = 1;
  EXPECT_EQ(dos_core_read_map_row(DosRowReads::read, 0x23450000u + 65500, 0, row, 80), 0);
}

TEST(DosEndgameReplay, DistancesAndTheNearestCity) {
  // The arguments are both columns and then both rows. Columns 1 and 79 are 78 apart one way and
  // 80 - 78 = 2 the other, and the shorter way counts. Rows do not wrap.
  EXPECT_EQ(dos_map_distance(1, 79, 0, 0), 2) << "across the wrap";
  EXPECT_EQ(dos_map_distance(0, 3, 0, 4), 5);
  EXPECT_EQ(dos_map_distance(10, 13, 7, 7), 3);
  EXPECT_EQ(dos_map_distance(0, 40, 0, 0), 40);
  EXPECT_EQ(dos_map_distance(0, 41, 0, 0), 39);
  DosReplayCities cities{};
  // An owner of -1 marks an empty slot. Zeroed slots would be cities of nation 0 at (0, 0) and
  // would take part in the search.
  for (int32_t i = 0; i < 128; ++i) cities.owner[i] = -1;
  int16_t d = 0;
  EXPECT_EQ(dos_report_replay_nearest_city(&cities, 5, 5, &d), -1);
  EXPECT_EQ(d, 999);
  cities.owner[9] = 2, cities.x[9] = 7, cities.y[9] = 5;
  // Both cities are two columns from (5, 5). Slot 4 is filled after slot 9, so the result depends
  // on the slot and not on the order of these lines.
  cities.owner[4] = 3, cities.x[4] = 3, cities.y[4] = 5;
  EXPECT_EQ(dos_report_replay_nearest_city(&cities, 5, 5, &d), 4) << "a tie goes to the lower slot";
  EXPECT_EQ(d, 2);
  EXPECT_EQ(dos_report_replay_nearest_city(&cities, 6, 5, nullptr), 9);
}

// A replay map: land in columns 10-29 of rows 2-48 split into two bodies at column 20.
DosReplayMap dos_endgame_replay_map() {
  DosReplayMap m{};
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      // Row 49 is land in this array too, but dos_report_replay_draw_map stops at row 48. Its
      // count is therefore 19 columns times 47 rows.
      const bool land = x >= 10 && x < 30 && y >= 2 && x != 20;
      m.water[y * 80 + x] = land ? 0 : 1;
      m.body[y * 80 + x] = static_cast<uint8_t>(!land ? 1 : x < 20 ? 2 : 3);
    }
  return m;
}

TEST(DosEndgameReplay, TerritoryColours) {
  DosDrawEngine e(0);
  const DosReplayMap map = dos_endgame_replay_map();
  DosReplayCities cities{};
  for (int32_t i = 0; i < 128; ++i) cities.owner[i] = -1;
  // The cities stand on different bodies. The nearest one to (21, 10) is on body 2 while the
  // square is on body 3, so it stays the colour of land.
  cities.owner[0] = 1, cities.x[0] = 18, cities.y[0] = 10;
  cities.owner[1] = 9, cities.x[1] = 25, cities.y[1] = 30;
  const uint8_t colours[8] = {40, 41, 42, 43, 44, 45, 46, 47};
  dos_page_fill(e.front(), 0, 0);
  EXPECT_EQ(dos_report_replay_draw_map(e, &map, e.port()), 19 * 47);
  const DosSurface* s = e.port()->surface;
  // Squares are 4 pixels wide, and row y starts at 4 * y + 4. The probe is one pixel inside the
  // square, away from its edge.
  auto at = [&](int32_t x, int32_t y) { return dos_draw_pixel(s, 4 * x + 1, 4 * y + 5); };
  EXPECT_EQ(at(5, 5), 1);
  EXPECT_EQ(at(12, 5), 8);
  EXPECT_EQ(dos_draw_pixel(s, 40, 4 * 49 + 5 - 4 * 49), 0) << "row 0 stays black";
  // The area goes from 5 squares before the centre to 4 after it, here columns 13 to 22 and rows 5
  // to 14. The result counts the land squares in it, including those that keep their colour.
  const int32_t drawn = dos_report_replay_draw_territory(e, &map, &cities, colours, 18, 10, e.port());
  EXPECT_EQ(drawn, 9 * 10) << "columns 13-22 but the water of 20";
  EXPECT_EQ(at(18, 10), 7) << "owner 1 on its own square";
  EXPECT_EQ(at(16, 12), 41);
  EXPECT_EQ(at(21, 10), 8) << "another body";
  EXPECT_EQ(at(13, 10), 41) << "distance 5";
  // The distance is the larger difference plus half the smaller, so 5 columns and 2 rows make 6.
  // Territory ends at 5.
  EXPECT_EQ(at(13, 12), 8) << "distance 6";
  EXPECT_EQ(at(20, 10), 1) << "water is left alone";
  dos_report_replay_draw_territory(e, &map, &cities, colours, 25, 30, e.port());
  EXPECT_EQ(at(25, 30), 15) << "another owner on its square";
  EXPECT_EQ(at(26, 30), 15) << "an owner above 7";
  // The rows clamp to 2-48: a city on row 1 colours from row 2.
  EXPECT_EQ(dos_report_replay_draw_territory(e, &map, &cities, colours, 12, 1, e.port()), 7 * 4);
  dos_expect_golden(dos_draw_test_picture(s).data(), s->width, s->height, "endgame_replay_vga.png");
}

TEST(DosEndgameReplay, MenuTexts) {
  struct Case {
    const char* game;
    const char* menu;
    int32_t result;
  };
  // The game's text ends each item with an underscore, the menu's text puts a line break and a
  // space before each further item. A separator after the last item may be present or not, but the
  // number of items must agree, and two empty texts do not match.
  static constexpr Case kCases[] = {
      {"Go on_Stop", "Go on\n Stop", 1},    {"Go on_Stop_", "Go on\n Stop", 1}, {"Go on_Stop_More", "Go on\n Stop", 0},
      {"Go on_Stop", "Go on\nStop", 0},     {"Go on_Stop", "Go on\n Stop\n", 1}, {"Go on", "Go on\n Stop", 0},
      {"Go_on_Stop", "Go on\n Stop", 0},    {"", "", 0},                        {"Stop", "Stop", 1},
      {"Go on_Stop", "Go on\nXStop", 0},
  };
  for (const Case& c : kCases)
    EXPECT_EQ(dos_menu_text_matches(c.game, c.menu, static_cast<int32_t>(std::strlen(c.menu))), c.result)
        << c.game << " / " << c.menu;
  // The 11 characters end exactly after "Stop", so the text need not be terminated there.
  EXPECT_EQ(dos_menu_text_matches("Go on_Stop", "Go on\n Stop and more", 11), 1) << "the length ends the text";
  EXPECT_EQ(dos_menu_text_matches(nullptr, "Stop", 4), 0);
}

using DosEndgameLineTest = DosEndgamePageTest;

TEST_F(DosEndgameLineTest, ReplayLineAcrossTheTop) {
  for (int32_t instance : {0, 2}) {
    DosDrawEngine e(instance);
    dos_page_fill(e.front(), 0, 4);
    e.port()->font = 1;
    dos_report_replay_line(e, e.port(), "founded", 1);
    const DosSurface* s = e.port()->surface;
    // Instance 2 has two pixels for each DOS unit, so the same band is 640 by 16 there.
    const int32_t g = instance == 2 ? 2 : 1;
    EXPECT_EQ(dos_draw_count(s, 0, 0, 320 * g, 8 * g, 4), 0) << "the band is filled";
    EXPECT_GT(dos_draw_count(s, 0, 0, 320 * g, 8 * g, 0), 0) << "the text";
    // The first row under the band still has the background of 4 over its whole width, so the band
    // is exactly 8 DOS rows high.
    EXPECT_EQ(dos_draw_count(s, 0, 8 * g, 320 * g, 1, 4), 320 * g);
  }
}

// A world of reveal-all with a terrain pattern, a city of nation 3 and a unit of nation 5.
DosWorldMap dos_endgame_world() {
  DosWorldMap m{};
  m.human_player = 1;
  m.reveal_all = 1;
  // The left half is plain terrain 10. The right half goes through 0 to 11 on diagonals, so a
  // wrong column or row changes the golden.
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) m.terrain[y * 80 + x] = static_cast<int16_t>(x < 40 ? 10 : (x + y) % 12);
  // 255 in byte 6 of a city and byte 3 of a unit means an empty slot. Left at 0, all of them would
  // count as present.
  for (int32_t c = 0; c < 128; ++c) m.cities[c][6] = 255;
  for (int32_t n = 0; n < 8; ++n) {
    m.nation_colour[n] = static_cast<uint8_t>(1 + n);
    for (int32_t s = 0; s < 128; ++s) m.units[n][s][3] = 255;
  }
  // Bytes 4 and 5 are the city's column and row. They have to agree with the index 20 * 80 + 50
  // used for the improvement and the occupant.
  m.cities[2][4] = 50, m.cities[2][5] = 20, m.cities[2][6] = 0;
  m.improvements[20 * 80 + 50] = 1;
  m.occupants[20 * 80 + 50] = 3;
  // The low three bits are the nation. Nation 5 has colour 6, and the 3 above gives the city
  // colour 4.
  m.occupants[30 * 80 + 60] = 8 | 5;
  m.terrain[10 * 80 + 70] = 16;
  return m;
}

TEST(DosEndgameWorld, BothPicturesAndGoldens) {
  DosDrawEngine e(0);
  DosScreen* back = dos_back_screen(e);
  DosPort* swatches = dos_screen_port(back, 2);
  // There are two rows of 4 by 4 swatches, one for squares where column plus row is even and one
  // for odd. Terrain 10 is thus 30 or 50. The 16 swatches end at index 15, which is why terrain 16
  // comes out black.
  for (int32_t t = 0; t < 16; ++t) {
    dos_fill_rect(e, swatches, 160 + 4 * t, 111, 4, 4, 20 + t);
    dos_fill_rect(e, swatches, 160 + 4 * t, 115, 4, 4, 40 + t);
  }
  const DosWorldMap map = dos_endgame_world();
  // The result is the number of squares, 80 * 50, and stays the same below when no swatches are
  // given.
  EXPECT_EQ(dos_world_map_draw(e, &map, swatches, e.port()), 4000);
  const DosSurface* s = e.port()->surface;
  EXPECT_EQ(dos_draw_pixel(s, 4 * 0, 4 * 0), 20 + 10) << "ocean on an even square";
  EXPECT_EQ(dos_draw_pixel(s, 4 * 1, 0), 40 + 10);
  // A square is 4 pixels, so the city at (50, 20) starts at (200, 80). It fills its square, while
  // the unit is 3 by 3 and leaves the last row and column for the shadow.
  EXPECT_EQ(dos_draw_count(s, 200, 80, 4, 4, 4), 16) << "the city in its occupant's colour";
  EXPECT_EQ(dos_draw_count(s, 240, 120, 3, 3, 6), 9) << "the unit";
  EXPECT_EQ(dos_draw_pixel(s, 243, 123), 0) << "its shadow";
  EXPECT_EQ(dos_draw_count(s, 280, 40, 4, 4, 0), 16) << "terrain 16: no swatch";
  dos_expect_golden(dos_draw_test_picture(s).data(), s->width, s->height, "endgame_world_vga.png");
  EXPECT_EQ(dos_world_map_draw(e, &map, nullptr, e.port()), 4000);
  EXPECT_EQ(dos_draw_count(s, 0, 0, 4, 4, 0), 16) << "no swatch port, no terrain";

  DosDrawEngine pc98(2);
  // The large map takes no swatch port: it fills squares of 8 pixels with plain colours, 10 for
  // ocean and 8 for land.
  EXPECT_EQ(dos_world_map_draw2x(pc98, &map, pc98.port()), 4000);
  const DosSurface* t = pc98.port()->surface;
  EXPECT_EQ(dos_draw_count(t, 0, 0, 8, 8, 10), 64) << "ocean";
  EXPECT_EQ(dos_draw_count(t, 320, 0, 8, 8, 8), 64) << "land";
  EXPECT_EQ(dos_draw_pixel(t, 400 + 1, 160 + 1), 4) << "the city";
  EXPECT_EQ(dos_draw_pixel(t, 400, 160), 0) << "its outline";
  EXPECT_EQ(dos_draw_pixel(t, 400 + 2, 160 + 4), 0) << "its inner outline";
  // The unit's square starts at (480, 240). Its 5 by 5 body begins one pixel inside, and the pixel
  // diagonally after it is dark.
  EXPECT_EQ(dos_draw_count(t, 481, 241, 5, 5, 6), 25) << "the unit";
  EXPECT_EQ(dos_draw_pixel(t, 486, 246), 0);
  EXPECT_EQ(dos_draw_count(t, 560, 80, 8, 8, 0), 64) << "terrain 16";
  dos_expect_golden(dos_draw_test_picture(t).data(), t->width, t->height, "endgame_world_pc98.png");
}

TEST(DosEndgameWorld, BarsRuleAndElements) {
  DosDrawEngine e(0);
  dos_page_fill(e.front(), 0, 0);
  const int16_t none[9] = {};
  // With nine handles of 0 there is nothing to stack, yet the rule is still drawn: 74 pixels from
  // 95 to 168.
  EXPECT_EQ(dos_report_draw_bars(e, e.port(), 100, 50, none), 0);
  const DosSurface* s = e.port()->surface;
  EXPECT_EQ(dos_draw_count(s, 95, 63, 74, 1, 2), 74) << "the rule from x - 5 to x + 68 at y + 13";
  EXPECT_EQ(dos_draw_pixel(s, 94, 63), 0);
  EXPECT_EQ(dos_draw_pixel(s, 169, 63), 0);
  const int16_t unknown[9] = {0, 0, 0x7FF0};
  EXPECT_EQ(dos_report_draw_bars(e, e.port(), 100, 50, unknown), 0) << "a handle without element is not counted";
}

TEST(DosEndgameWorld, ReportRowHelpers) {
  EXPECT_EQ(dos_report_slot_x(25, 10), -1);
  // The first argument adds 8 pixels each and counts as 0 when negative; the second is the slot
  // and adds 19 each. Both start from 56.
  EXPECT_EQ(dos_report_slot_x(-3, 0), 56);
  EXPECT_EQ(dos_report_slot_x(2, 1), 56 + 19 + 16);
  EXPECT_EQ(dos_report_slot_x(0, -1), -1);
  // This gives 292, which still fits. One slot more would be 311 and is refused with -1.
  EXPECT_EQ(dos_report_slot_x(20, 4), 56 + 76 + 160);
  EXPECT_EQ(dos_report_slot_x(20, 5), -1);
  struct Case {
    int32_t spacing, y;
  };
  // The row moves up by 2 for a spacing above 10, by 4 for 9 and 10, and by 5 below that. The
  // spacing is read as a signed 16-bit value, so 0x10000 + 12 counts as 12 and 0xFFFF as -1.
  for (const Case& c : {Case{12, 98}, Case{11, 98}, Case{10, 96}, Case{9, 96}, Case{8, 95}, Case{0, 95},
                        Case{0x10000 + 12, 98}, Case{0xFFFF, 95}})
    EXPECT_EQ(dos_report_row_y(100, c.spacing), c.y) << c.spacing;
  // -32768 - 5 is below the 16-bit range and wraps to 65536 - 32773 = 32763.
  EXPECT_EQ(dos_report_row_y(-32768, 0), 32763) << "16 bits";
}

}  // namespace
