// The city view's picture: the layout reader and its small readers, the grid cells, the whole and
// piece drawers, the composition's rows, the citizens layout, the message box, the animations'
// frames, the settlers, and the goldens of a view per look, a founding frame and a celebration.
#include <gtest/gtest.h>

#include <set>

#include "dos/draw/dos_pc98_set.h"
#include "formats/dos/dosfmt_pc98.h"
#include "present/probe_tables.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_cityview_fixture.h"
#include "tests/dos/dos_golden.h"

namespace {

using DosCityViewDrawTest = DosCityViewTest;

// Picture numbers as the picture drawer and picture_pixel take them. Expected colours are read
// from these sources, so the tests state positions and hardly any colour values.
constexpr int32_t kHill = 51, kCitypix1 = 36, kCitypix2 = 37, kPop = 93, kInvaders = 69, kRiot = 94, kSettlers = 97;

TEST_F(DosCityViewDrawTest, TheLayoutTakesTheGridTheRecordTheStylesAndTheCounts) {
  CityRecord city = world->city(5, 30, 20, 2, 7);
  city.set_improvements(0x00041080u);
  // Bits 7, 12 and 18 are set, spread over both 16-bit halves, so a reader that dropped the high
  // word would fail.
  city.set_specialists(0x1B);
  GameWorld::learn(2, 37);
  // City 5 belongs to player 2 while player 1 is the human. The advances are spread over both
  // players, and all three styles come out as 1 only if both are read.
  GameWorld::learn(2, 58);
  GameWorld::learn(1, 35);
  world->human(1);
  gg_write16(gg::g_wonderCities, 7, 5);
  gg_write16(gg::g_cityHappyCount, 0, 3);
  gg_write16(gg::g_cityUnhappyCount, 0, static_cast<uint16_t>(-1));
  gg_write16(gg::g_citySpecialistCount, 0, 2);
  std::array<int8_t, 228> grid = open_grid();
  // The grid is stored by columns, 19 of 12 rows, as row + 12 * column. Indices 0 and 227 are its
  // two ends.
  grid[0] = -2;
  grid[227] = 70;
  put_grid(grid);
  call(kHookShowCityView, 1, kViewAtCaller, {5, 0xFFFF}, 0);
  DosCityViewLayout layout{};
  ASSERT_EQ(dos_cityview_read_layout(e(), &layout, 5), 1);
  EXPECT_EQ(layout.grid[0], -2);
  EXPECT_EQ(layout.grid[227], 70);
  EXPECT_EQ(layout.improvements, 0x00041080u);
  EXPECT_EQ(layout.owner, 2);
  EXPECT_EQ(layout.size, 7);
  EXPECT_EQ(layout.specialist_codes, 0x1B);
  EXPECT_EQ(layout.wonder_cities[7], 5);
  EXPECT_EQ(layout.building_style, 1);
  EXPECT_EQ(layout.road_style, 1);
  EXPECT_EQ(layout.citizen_style, 1);
  EXPECT_EQ(layout.happy, 3);
  EXPECT_EQ(layout.unhappy, -1) << "signed";
  EXPECT_EQ(layout.specialists, 2);
  // Owner 0 and a human word outside 1-7 read no advances, and fail nothing.
  city.set_owner(0);
  world->human(9);
  ASSERT_EQ(dos_cityview_read_layout(e(), &layout, 5), 1);
  EXPECT_EQ(layout.building_style + layout.road_style + layout.citizen_style, 0);
  // The words start at 1 so that clearing them shows. Player 8 is outside the range, which gives
  // zeros and still answers 1.
  uint16_t words[5] = {1, 1, 1, 1, 1};
  EXPECT_EQ(dos_cityview_read_advances(e(), 8, words), 1);
  EXPECT_EQ(words[0] | words[4], 0);
}

TEST_F(DosCityViewDrawTest, TextsAreCutAt159AndToTheBuffer) {
  std::string text(200, 'a');
  text[0] = 'Q';
  put_text(text.c_str());
  char out[160];
  // 200 characters meet a 160 byte buffer: 159 of them and the terminator fit.
  dos_cityview_read_text(e(), vm_far(kVmDataSelector, kViewText), out, sizeof out);
  EXPECT_EQ(std::strlen(out), 159u);
  EXPECT_EQ(out[0], 'Q');
  char small[10];
  dos_cityview_read_text(e(), vm_far(kVmDataSelector, kViewText), small, sizeof small);
  // The smaller buffer limits the text to nine characters and its terminator.
  EXPECT_STREQ(small, "Qaaaaaaaa");
  dos_cityview_read_text(e(), 0, out, sizeof out);
  EXPECT_STREQ(out, "");
  // Line breaks survive the conversion; other control characters do not.
  put_text("Two\r\nlines\tand\x01\xe9");
  dos_cityview_read_text(e(), vm_far(kVmDataSelector, kViewText), out, sizeof out);
  // The tab becomes a space, the byte 0x01 a question mark, and 0xE9 the plain letter e, while CR
  // and LF pass unchanged.
  EXPECT_STREQ(out, "Two\r\nlines and?e");
  char three[4];
  put_text("ab\ncd");
  dos_cityview_read_text(e(), vm_far(kVmDataSelector, kViewText), three, sizeof three);
  // A kept line break takes up one place like a letter: a, b and the line feed fill three bytes
  // before the terminator.
  EXPECT_STREQ(three, "ab\n");
}

TEST_F(DosCityViewDrawTest, WonderRectanglesAreSizesUpTo300InWord6ElseCorners) {
  DosCityViewRect rects[kDosViewWonders];
  auto& t = view_tables().wonder_rects;
  t.fill(0);
  // Each wonder owns four words, so indices 4 to 7 are the record of wonder 1: x 10, y 20, then 59
  // and 49 read as width and height.
  t[4] = 10, t[5] = 20, t[6] = 59, t[7] = 49;
  dos_cityview_wonder_rects(e(), rects);
  EXPECT_EQ(rects[1].width, 59) << "59 is at most 300: a size";
  // Raising the single word 6 to 301 switches the reading of the whole table. Wonder 3 now holds
  // corners, both included: 59 - 10 + 1 is 50 wide and 49 - 20 + 1 is 30 high.
  t[6] = 301;
  t[4 * 3] = 10, t[4 * 3 + 1] = 20, t[4 * 3 + 2] = 59, t[4 * 3 + 3] = 49;
  dos_cityview_wonder_rects(e(), rects);
  EXPECT_EQ(rects[3].x, 10);
  EXPECT_EQ(rects[3].y, 20);
  EXPECT_EQ(rects[3].width, 50);
  EXPECT_EQ(rects[3].height, 30);
  EXPECT_EQ(rects[0].width, 0) << "wonder 0 has none";
}

TEST_F(DosCityViewDrawTest, TheRoadMaskReadsTheFourNeighboursWithTheRowShift) {
  const auto& dx = view_tables().dir_dx;
  const auto& dy = view_tables().dir_dy;
  // Road is the index of the one road cell, written as row + 12 * column. The mask has 1 for up, 2
  // for right, 4 for down and 8 for left.
  struct Case {
    const char* what;
    int32_t column, row, road, mask;
  };
  // Directions 1 up, 3 right, 5 down, 7 left.
  const Case cases[] = {
      {"row -1 reads row 11 of column c - 1", 2, 0, 11 + 12 * 1, 1},
      {"right", 2, 4, 4 + 12 * 3, 2},
      {"down in an even row shifts left", 2, 4, 5 + 12 * 1, 4},
      {"up in an odd row shifts right", 2, 5, 4 + 12 * 3, 1},
      {"left", 2, 5, 5 + 12 * 1, 8},
      {"index past 227 is no road", 18, 11, 227, 0},
  };
  for (const Case& c : cases) {
    int8_t grid[228];
    // Value 15 is open ground, so the single road written next is the only cell that can set a
    // bit.
    std::memset(grid, 15, sizeof grid);
    grid[c.road] = -2;
    EXPECT_EQ(dos_cityview_road_mask(grid, c.column, c.row, dx.data(), dy.data()), c.mask) << c.what;
  }
  int8_t grid[228];
  // With roads everywhere only the edges limit the mask. From cell (0, 0) up is index -1, left is
  // -12 and down, shifted left, is 1 - 12 = -11; just the right neighbour at 12 remains.
  std::memset(grid, -2, sizeof grid);
  EXPECT_EQ(dos_cityview_road_mask(grid, 0, 0, dx.data(), dy.data()), 2) << "up, left and the shifted down leave the grid";
}

TEST_F(DosCityViewDrawTest, CellsDecodeByTheirValue) {
  DosCityViewRect rects[kDosViewWonders];
  dos_cityview_wonder_rects(e(), rects);
  const auto& dx = view_tables().dir_dx;
  const auto& dy = view_tables().dir_dy;
  // The expected kinds are 1 for a road or stub, 2 for a house, 3 for a piece and 4 for a wonder.
  // Reveal is the new building to leave out, or -1 for none.
  struct Case {
    const char* what;
    int8_t value, left;  // the cell, and the one of the previous column in the same row
    int32_t column, row, reveal, city;
    int32_t drawn, kind, decoded, x, y, invalid;
  };
  // The house rows agree with 2 * value plus the parity of column + row + city: value 14 at (4, 1)
  // of city 0 gives 28 + 1 = 29. Pieces subtract 16 and wonders 64, so 38 is piece 22 and 69 is
  // wonder 5. Reveal 8 hides value 22, and reveal 29 hides value 69.
  const Case cases[] = {
      {"-1 stub", -1, 15, 3, 2, -1, 0, 1, 1, 0, 48 - 5, 16 + 50, 0},
      {"-1 even c + r", -1, 15, 4, 2, -1, 0, 0, 0, 0, 0, 0, 0},
      {"-1 before column 3", -1, 15, 2, 1, -1, 0, 0, 0, 0, 0, 0, 0},
      {"-1 after open ground", -1, -1, 3, 2, -1, 0, 0, 0, 0, 0, 0, 0},
      {"road", -2, 15, 3, 2, -1, 0, 1, 1, 0, 48 - 5, 16 + 50, 0},
      {"road beside a road", -2, -2, 3, 2, -1, 0, 1, 1, 8, 43, 66, 0},
      {"nothing", 15, 15, 3, 2, -1, 0, 0, 0, 0, 0, 0, 0},
      {"house 0 of an odd city", 0, 15, 3, 1, -1, 5, 1, 2, 1, 56, 34, 0},
      {"house 1 of an even city", 1, 15, 3, 1, -1, 4, 1, 2, 2, 56, 34, 0},
      {"house 9, c + r even", 9, 15, 3, 1, -1, 0, 1, 2, 18, 56, 34, 0},
      {"house 14, c + r odd", 14, 15, 4, 1, -1, 0, 1, 2, 29, 72, 34, 0},
      {"piece 0", 16, 15, 3, 1, -1, 0, 1, 3, 0, 47, 24, 0},
      {"piece 22", 38, 15, 0, 0, -1, 0, 1, 3, 22, 0, 16, 0},
      {"39 is invalid", 39, 15, 3, 1, 0, 0, 0, 3, 23, 47, 24, 1},
      {"63 is invalid", 63, 15, 3, 1, -1, 0, 0, 3, 47, 47, 24, 1},
      {"wonder 5", 69, 15, 3, 1, -1, 0, 1, 4, 5, 47, 8 + 66 - 15, 0},
      {"64 is invalid", 64, 15, 3, 1, -1, 0, 0, 4, 0, 47, 74, 1},
      {"86 is invalid", 86, 15, 3, 1, -1, 0, 0, 4, 22, 47, 74, 1},
      {"-3 is invalid", -3, 15, 3, 1, -1, 0, 0, 0, 0, 0, 0, 1},
      {"reveal + 14 skipped", 16 + 6, 15, 3, 1, 8, 0, 0, 0, 0, 0, 0, 0},
      {"reveal + 40 skipped", 69, 15, 3, 1, 29, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    DosCityViewLayout layout{};
    std::memset(layout.grid, 15, sizeof layout.grid);
    layout.grid[c.row + 12 * c.column] = c.value;
    // The left neighbour matters to stubs and to road masks. Column 0 has none, and writing one
    // would land before the grid.
    if (c.column > 0) layout.grid[c.row + 12 * (c.column - 1)] = c.left;
    DosCityViewCell cell{};
    EXPECT_EQ(dos_cityview_decode_cell(&layout, c.city, c.column, c.row, c.reveal, rects, dx.data(), dy.data(), &cell),
              c.drawn)
        << c.what;
    EXPECT_EQ(cell.invalid, c.invalid) << c.what;
    // A skipped cell without an error promises nothing about its other fields, whereas an invalid
    // one still reports its decoded values.
    if (!c.drawn && !c.invalid) continue;
    EXPECT_EQ(cell.kind, c.kind) << c.what;
    EXPECT_EQ(cell.value, c.decoded) << c.what;
    EXPECT_EQ(cell.x, c.x) << c.what;
    EXPECT_EQ(cell.y, c.y) << c.what;
  }
}

TEST_F(DosCityViewDrawTest, HousesAbove19DrawPiecesAndRoadsTheirStrip) {
  DosCityViewLayout layout{};
  DosCityViewRect rects[kDosViewWonders];
  dos_cityview_wonder_rects(e(), rects);
  DosSurface* s = page1();
  // The cell is written as kind, value, x, y and invalid. Value 29 is above 19 and becomes piece
  // 29 - 20 = 9 of the second sheet.
  dos_cityview_draw_cell(e(), s, {2, 29, 100, 50, 0}, &layout, rects);
  // Pieces stand in columns of four, 50 pixels apart and starting at 1. Piece 9 is column 2, row
  // 1, thus at (101, 51); both sides are sampled one pixel further in, clear of the corner.
  EXPECT_EQ(dos_draw_pixel(s, 101, 51), picture_pixel(kCitypix2, (9 / 4) * 50 + 2, (9 % 4) * 50 + 2))
      << "house 14 of an odd cell is piece 9";
  dos_cityview_draw_cell(e(), s, {2, 7, 10, 10, 0}, &layout, rects);
  // Value 7 is house 3 with odd parity. Its source cell starts at (97, 33), again sampled one
  // pixel inside.
  EXPECT_EQ(dos_draw_pixel(s, 11, 11), picture_pixel(kCitypix1, 32 * (2 * 1 + 1) + 2, 32 * 1 + 2));
  // Road mask 11 joins up, right and left. Its strip is at column 3 of the second row, with cells
  // 24 wide and 8 high; road style 1 takes the same cell 16 lines further down, from 81 instead of
  // 65.
  dos_cityview_draw_cell(e(), s, {1, 11, 200, 10, 0}, &layout, rects);
  EXPECT_EQ(dos_draw_pixel(s, 201, 11), picture_pixel(kCitypix1, 24 * 3 + 1, 8 + 65 + 1));
  layout.road_style = 1;
  dos_cityview_draw_cell(e(), s, {1, 11, 200, 30, 0}, &layout, rects);
  EXPECT_EQ(dos_draw_pixel(s, 201, 31), picture_pixel(kCitypix1, 24 * 3 + 1, 8 + 81 + 1));
}

TEST_F(DosCityViewDrawTest, WholePicturesMustBe320WideAndClipToTheSurface) {
  // The pictures, pixels and width are static because the reader below is a plain function
  // pointer: its lambda can capture nothing.
  static DosPicture narrow{}, tall{};
  static std::vector<uint8_t> pixels(321 * 240, 7);
  narrow.pixels = tall.pixels = pixels.data();
  narrow.height = 10;
  tall.width = 320;
  tall.height = 240;
  static int32_t width = 0;
  e()->cityview.readers.picture = [](int32_t n) -> const DosPicture* {
    if (n == 1) return &tall;
    narrow.width = static_cast<int16_t>(width);
    return &narrow;
  };
  // One pixel too narrow and one too wide are both refused, so the width test is for exactly 320.
  for (int32_t w : {319, 321}) {
    width = w;
    EXPECT_EQ(dos_cityview_draw_picture(e(), page1(), 0), 0) << w;
  }
  // Taking the dirty area also clears it. What is read after the drawing then belongs to that
  // picture alone.
  dos_surface_take_dirty(page1());
  EXPECT_EQ(dos_cityview_draw_picture(e(), page1(), 1), 1);
  EXPECT_EQ(dos_draw_pixel(page1(), 319, 199), 7);
  EXPECT_EQ(dos_surface_take_dirty(page1()).y1, 200) << "240 rows marked, clipped to the page";
}

TEST_F(DosCityViewDrawTest, TheEgaMapTakesThePairByParity) {
  restart(1);
  ASSERT_EQ(dos_cityview_draw_picture(e(), page1(), kHill), 1);
  const DosPicture* hill = picture(kHill);
  // Each map byte holds two screen colours, one per nibble. Pixel 0 and pixel 1 of the first row
  // cover one position of each parity.
  const uint8_t p00 = hill->ega_map[hill->pixels[0]], p10 = hill->ega_map[hill->pixels[1]];
  EXPECT_EQ(dos_draw_pixel(page1(), 0, 0), p00 >> 4) << "column + row even: the high nibble";
  EXPECT_EQ(dos_draw_pixel(page1(), 1, 0), p10 & 15) << "odd: the low nibble";
  // A piece maps by the parity of its source position.
  static DosPicture paired{};
  static std::vector<uint8_t> px(320 * 200, 5);
  // The copy keeps the sheet's size but swaps in pixels of colour 5 throughout, so whatever
  // differs on the page comes from the map and the parity.
  paired = *picture(kCitypix2);
  paired.pixels = px.data();
  paired.ega_map_seen = 1;
  paired.ega_first = 0;
  paired.ega_last = 15;
  // Pair 0x9C gives 9 on even positions and 12 on odd ones.
  paired.ega_map[5] = 0x9C;
  e()->cityview.readers.picture = [](int32_t) -> const DosPicture* { return &paired; };
  DosCityViewLayout layout{};
  dos_cityview_draw_improvement(e(), page1(), 1, 10, 20, &layout);
  // Piece 1 starts at source (1, 51): target (10, 20) has source x + y 52, even.
  EXPECT_EQ(dos_draw_pixel(page1(), 10, 20), 9);
  EXPECT_EQ(dos_draw_pixel(page1(), 11, 20), 12);
  // A map that begins past colour 0 holds colour 5's pair at 5 - first.
  paired.ega_first = 3;
  // Entry 5 is now a decoy. With the first colour at 3, colour 5 must be looked up at 5 - 3 = 2,
  // where 0x7E gives 7 and 14; ignoring the offset would draw 1.
  paired.ega_map[5] = 0x11;
  paired.ega_map[2] = 0x7E;
  dos_cityview_draw_improvement(e(), page1(), 1, 10, 20, &layout);
  EXPECT_EQ(dos_draw_pixel(page1(), 10, 20), 7);
  EXPECT_EQ(dos_draw_pixel(page1(), 11, 20), 14);
}

TEST_F(DosCityViewDrawTest, Piece17ComesFrom201And51) {
  DosCityViewLayout layout{};
  dos_cityview_draw_improvement(e(), page1(), 17, 0, 0, &layout);
  // 17 / 4 is column 4 and 17 % 4 is row 1: 4 * 50 + 1 = 201 and 1 * 50 + 1 = 51.
  EXPECT_EQ(dos_draw_pixel(page1(), 0, 0), picture_pixel(kCitypix2, 201, 51));
  EXPECT_EQ(dos_draw_pixel(page1(), 48, 48), picture_pixel(kCitypix2, 249, 99));
  layout.building_style = 1;
  dos_cityview_draw_improvement(e(), page1(), 17, 0, 0, &layout);
  EXPECT_EQ(dos_draw_pixel(page1(), 0, 0), picture_pixel(38, 201, 51)) << "CITYPIX3.PIC";
  // Pieces run from 0 to 22. The pixel is remembered first, since a number past the end must leave
  // the page as it was.
  const uint8_t before = dos_draw_pixel(page1(), 100, 100);
  dos_cityview_draw_improvement(e(), page1(), 23, 100, 100, &layout);
  EXPECT_EQ(dos_draw_pixel(page1(), 100, 100), before) << "no piece 23";
}

TEST_F(DosCityViewDrawTest, Wonder7MovesTheRowOfImprovement19) {
  CityRecord city = world->city(5, 30, 20, 1, 3);
  // Improvement n is bit n - 1 of the mask, so bit 18 is improvement 19.
  city.set_improvements(1u << 18);
  put_grid(open_grid());
  view_tables().wonder_rects[4 * 7 + 2] = 0;  // wonder 7's own picture stays out of the way
  // The same city is shown without and with wonder 7. The wonder takes away the piece at x 0,
  // while those starting at 45 and 270 stand in both pictures.
  for (int16_t owner : {int16_t{0}, int16_t{5}}) {
    gg_write16(gg::g_wonderCities, 7, static_cast<uint16_t>(owner));
    call(kHookShowCityView, 1, kViewAtCaller, {5, 0xFFFF}, 0);
    finish_picture(0);
    const uint8_t piece = picture_pixel(kCitypix2, 201 + 1, 51 + 1);
    EXPECT_EQ(dos_draw_pixel(page1(), 1, 3) == piece, owner == 0) << owner;
    EXPECT_EQ(dos_draw_pixel(page1(), 46, 3), piece) << owner;
    EXPECT_EQ(dos_draw_pixel(page1(), 271, 3), piece) << owner;
    // Each pass leaves the view before the next one shows it again, so the second picture is
    // composed anew from the changed wonder table.
    leave(1);
  }
  // reveal 19 leaves the row out.
  dos_cityview_compose(e(), 19);
  // With the row left out, the background picture is all that remains at this point.
  EXPECT_EQ(dos_draw_pixel(page1(), 46, 3), picture_pixel(kHill, 46, 3));
}

TEST_F(DosCityViewDrawTest, TheCitizensLayoutSpacesClampsAndOrders) {
  DosCitizenItem items[64];
  struct Case {
    const char* what;
    int32_t variant, size, happy, unhappy, specialists;
    uint16_t codes;
    std::vector<std::pair<int, int>> expected;
  };
  // Expected pairs are kind and x. Kinds 0 and 1 alternate for happy, 2 and 3 for content, each
  // group starting afresh; 4 is unhappy and 5 plus a two-bit code is a specialist, lowest code
  // first, so 0x6 gives 7 and then 6. Figures step by 12, with 8 more at a change of mood and 12
  // more before the specialists: 24, 36, then 36 + 20 = 56. The double width variant doubles
  // start, step and gap.
  const Case cases[] = {
      {"happy, content, unhappy", 1, 5, 2, 1, 0, 0, {{0, 24}, {1, 36}, {2, 56}, {3, 68}, {4, 88}}},
      {"specialists 12 further", 1, 3, 0, 1, 2, 0x6, {{4, 24}, {7, 48}, {6, 60}}},
      {"too many happy and unhappy", 1, 3, 5, 5, 1, 0, {{0, 24}, {4, 44}, {5, 68}}},
      {"double width", 2, 2, 1, 0, 0, 0, {{0, 48}, {2, 88}}},
  };
  for (const Case& c : cases) {
    const int32_t n = dos_cityview_citizen_layout(c.variant, c.size, c.happy, c.unhappy, c.specialists, c.codes,
                                                  c.variant == 1 ? 24 : 48, 256, items, 64);
    std::vector<std::pair<int, int>> got;
    for (int32_t i = 0; i < n; ++i) got.push_back({items[i].kind, items[i].x});
    EXPECT_EQ(got, c.expected) << c.what;
  }
  // 256 / 22 is 11, the first quotient below the normal step of 12. From that size on the figures
  // close up to stay within the width.
  dos_cityview_citizen_layout(1, 22, 0, 0, 0, 0, 24, 256, items, 64);
  EXPECT_EQ(items[1].x - items[0].x, 256 / 22) << "size 22 is spaced 256 div size";
  dos_cityview_citizen_layout(1, 21, 0, 0, 0, 0, 24, 256, items, 64);
  EXPECT_EQ(items[1].x - items[0].x, 12);
  // The wide variant's normal step is 24, and 256 / 11 = 23 is the first quotient below it.
  dos_cityview_citizen_layout(2, 11, 0, 0, 0, 0, 48, 256, items, 64);
  EXPECT_EQ(items[1].x - items[0].x, 256 / 11) << "PC-98: from size 11";
  // The last argument is the room in the item array: 70 citizens yield 8 items when 8 fit.
  EXPECT_EQ(dos_cityview_citizen_layout(1, 70, 0, 0, 0, 0, 24, 256, items, 8), 8) << "counted past the maximum";
  dos_cityview_citizen_layout(1, 120, 60, 60, 0, 0, 24, 256, items, 64);
  // Happy figures fill indices 0 to 48, so index 49 must be the first content one, kind 2. Had all
  // 60 happy ones been kept, it would still be a happy figure.
  EXPECT_EQ(items[49].kind, 2) << "happy and unhappy lowered to 99 together: 49 each";
  // Sixteen bits hold the codes of eight specialists. Later ones have no code to read and are
  // given kind 6, whatever the mask holds.
  EXPECT_EQ(dos_cityview_citizen_layout(1, 12, 0, 0, 12, 0xFFFF, 24, 256, items, 64), 12);
  EXPECT_EQ(items[8].kind, 6) << "from the ninth specialist on";
}

TEST_F(DosCityViewDrawTest, TheCitizensRowStandsAt140AndOnPc98At280) {
  world->city(5, 30, 20, 1, 2);
  put_grid(open_grid());
  gg_write16(gg::g_cityHappyCount, 0, 1);
  show(5, -1, 0);
  finish_picture(0);
  EXPECT_EQ(dos_draw_pixel(page(), 24 + 1, 140 + 1), picture_pixel(kPop, 2, 53)) << "happy, no citizen style";
  // The second figure follows at 24 + 12 + 8 = 44: the step of 12 and the gap of 8 between two
  // moods.
  EXPECT_EQ(dos_draw_pixel(page(), 24 + 20 + 1, 140 + 1), picture_pixel(kPop, 35 * 2 + 2, 53))
      << "the content one after the gap";
  leave(1);
  // The set is loaded before the restart, as a sheet that was asked for without it would be
  // remembered as failed.
  load_pc98();
  restart(2);
  show(5, -1, 0);
  finish_picture(0);
  for (uint32_t f = 1; f <= 20; ++f) advance(frame_time(f));
  // The sheets' frames are 16 x 16 with a lattice: POP.SPC frame 9 at (48, 280).
  int32_t drawn = 0;
  for (int32_t y = 280; y < 296; ++y)
    for (int32_t x = 48; x < 64; ++x) drawn += page()->pixels[y * page()->pitch + x] != dos_front_screen(e())->pages[1].pixels[y * page()->pitch + x];
  EXPECT_GT(drawn, 0) << "a figure over the picture at y 280";
}

TEST_F(DosCityViewDrawTest, AMessageTakesThePlaceOfTheTitlesAt80And8) {
  world->city(5, 30, 20, 1, 3);
  put_grid(open_grid());
  put_text("The city\ngrows.");
  show(5, -1, 0);
  // The last word is the line's y. From the same call place, y 15 makes the text a message and y
  // 17 makes it the second title line.
  call(kHookDrawCenteredShadowedScreenText, 1, kViewAtSubtitle, {kViewText, kVmDataSelector, 160, 15}, 0);
  EXPECT_EQ(view().message_present, 1);
  EXPECT_STREQ(view().message_text, "The city\ngrows.");
  EXPECT_EQ(view().subtitle_text[0], 0);
  call(kHookDrawCenteredShadowedScreenText, 1, kViewAtSubtitle, {kViewText, kVmDataSelector, 160, 17}, 0);
  EXPECT_STREQ(view().subtitle_text, "The city\ngrows.") << "y 17: the second title line";
  finish_picture(0);
  // The box replaces the hill from (80, 8) on, and nothing left of it.
  int32_t left = 320, top = 200;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 320; ++x)
      if (dos_draw_pixel(page(), x, y) != picture_pixel(kHill, x, y)) left = std::min(left, x), top = std::min(top, y);
  EXPECT_EQ(left, 80);
  EXPECT_EQ(top, 8);
}

TEST_F(DosCityViewDrawTest, AMessageOfNineLinesShowsEight) {
  // The nine lines mix CR LF, repeated line feeds, a lone CR and plain line feeds. The array is
  // writable because the lines come back as char pointers into terminated strings.
  char text[160] = "one\r\ntwo\n\nthree\rfour\nfive\nsix\nseven\neight\nnine";
  char* lines[8]{};
  ASSERT_EQ(dos_cityview_split_lines(text, lines), 8);
  EXPECT_STREQ(lines[0], "one");
  EXPECT_STREQ(lines[1], "two") << "CR LF breaks once";
  EXPECT_STREQ(lines[2], "three") << "a run of line feeds breaks once";
  EXPECT_STREQ(lines[7], "eight");
  char ended[160] = "1\n2\n3\n4\n5\n6\n7\n8\n9\n";
  // Here a break follows the ninth line as well, which must not push the count past the eight
  // pointers available.
  EXPECT_EQ(dos_cityview_split_lines(ended, lines), 8) << "the ninth line ended by its break";
  char tail[16] = "last\r";
  EXPECT_EQ(dos_cityview_split_lines(tail, lines), 1) << "a break at the end starts no line";
}

TEST_F(DosCityViewDrawTest, AnimationFramesPlaceTheirFigures) {
  world->city(5, 30, 20, 1, 3);
  put_grid(open_grid());
  show(5, -2, 0);
  finish_picture(0);
  // The view is composed and left first: the animation then draws over the picture that stays on
  // the page.
  leave(1);
  DosSurface* shown = page();
  call(kHookPlayCityCaptureAnimation, 1, kViewAtCaller, {}, 2);
  // The sheet number is set directly in place of the picture read that would come between the
  // entry and the first frame.
  view().anim_sheet = 3344;
  const uint8_t background = dos_draw_pixel(shown, 0, 133);
  call(kHookCopyPortToWindow, 1, kViewAtCapture, {}, 3);
  EXPECT_EQ(dos_draw_pixel(shown, 0, 133), background) << "frame 0: base -50, every figure clipped";
  call(kHookCopyPortToWindow, 1, kViewAtCapture, {}, 4);
  // The capture's base is -50 + 5 * frame. At -45 the page's column 0 shows column 45 of the part,
  // which starts at source x 79.
  EXPECT_EQ(dos_draw_pixel(shown, 0, 133), picture_pixel(kInvaders, 79 + 45, 3)) << "frame 1: base -45";
  call(kHookPlayCityCaptureAnimation, 2, kViewAtCaller, {}, 5);
  // Disorder frames 9 and 10: bases -2 and 2.
  call(kHookPlayCivilDisorderAnimation, 1, kViewAtCaller, {}, 6);
  view().anim_sheet = 3342;
  // Setting the frame counter jumps straight into the middle of the animation. Each copy draws the
  // frame it finds there and moves the counter on, so the next one is frame 10.
  view().anim_frame = 9;
  call(kHookCopyPortToWindow, 1, kViewAtDisorder, {}, 7);
  // Frame 9's part starts at source (80, 129): target 13 is its column 15 at base -2 (the last
  // coloured one of its cell), the transparent border at base -3.
  EXPECT_EQ(dos_draw_pixel(shown, 13, 133), picture_pixel(kRiot, 80 + 15, 130));
  call(kHookCopyPortToWindow, 1, kViewAtDisorder, {}, 8);
  // At base 2 the target column 16 is column 14 of the part, and the part of frame 10 starts at
  // source (1, 1).
  EXPECT_EQ(dos_draw_pixel(shown, 16, 133), picture_pixel(kRiot, 1 + 14, 2)) << "frame 10 at base 2";
  call(kHookPlayCivilDisorderAnimation, 2, kViewAtCaller, {}, 9);
  // Celebration: from 420, five pixels a frame; frame 21 stands at 315.
  call(kHookPlayCelebrationAnimation, 1, kViewAtCaller, {}, 10);
  view().anim_sheet = 3340;
  view().anim_frame = 20;
  const uint8_t right = dos_draw_pixel(shown, 319, 133);
  call(kHookCopyPortToWindow, 1, kViewAtCelebration, {}, 11);
  // 420 - 5 * 20 is 320, one past the last column, so the edge pixel must keep its colour.
  EXPECT_EQ(dos_draw_pixel(shown, 319, 133), right) << "frame 20 at 320: outside";
  call(kHookCopyPortToWindow, 1, kViewAtCelebration, {}, 12);
  EXPECT_EQ(dos_draw_pixel(shown, 317, 133), picture_pixel(87, 79 * 1 + 1 + 2, 1 + 1)) << "frame 21 at 315";
  call(kHookPlayCelebrationAnimation, 2, kViewAtCaller, {}, 13);
}

TEST_F(DosCityViewDrawTest, Pc98FramesPastTheEndAreCountedNotCopied) {
  load_pc98();
  restart(2);
  const uint64_t t = backdrop();
  call(kHookPlayCityCaptureAnimation, 1, kViewAtCaller, {}, t);
  view().anim_sheet = 3344;
  // The capture's base doubles on this screen: 2 * (-50 + 5 * 76) = 660, beyond the width of 640.
  view().anim_frame = 76;
  // The page's generation stands for any write to it, so an unchanged number shows that the frame
  // was skipped. The frame counter must move on all the same.
  const int32_t generation = page()->generation;
  call(kHookCopyPortToWindow, 1, kViewAtCapture, {}, t + 1);
  EXPECT_EQ(view().anim_frame, 77);
  EXPECT_EQ(page()->generation, generation) << "base 660: nothing copied";
  view().anim_frame = 75;
  call(kHookCopyPortToWindow, 1, kViewAtCapture, {}, t + 2);
  EXPECT_NE(page()->generation, generation);
}

TEST_F(DosCityViewDrawTest, SettlersWalkOnePixelAndOneFrameAGameFrame) {
  call(kHookShowCityFoundedAnimation, 1, kViewAtCaller, {3}, 0);
  // The founding picture has to be shown before the settlers' copies, which restore their strip
  // from it.
  call(kHookCopyPortToWindow, 1, kViewAtFoundShow, {}, 0);
  call(kHookCopyPortToWindow, 1, kViewAtSettlers, {}, 1);
  EXPECT_EQ(dos_draw_pixel(page(), 81, 121), picture_pixel(kSettlers, 2, 2)) << "the first at x 80, frame 0";
  EXPECT_EQ(dos_draw_pixel(page(), 94, 131), picture_pixel(kSettlers, 2, 18)) << "the second, frame 1";
  call(kHookCopyPortToWindow, 1, kViewAtSettlers, {}, 2);
  EXPECT_EQ(dos_draw_pixel(page(), 82, 121), picture_pixel(kSettlers, 2, 18)) << "one pixel on, frame 1";
  // The figure has moved off column 80, and without the restored strip its old left edge would
  // remain there.
  EXPECT_EQ(dos_draw_pixel(page(), 80, 121), picture_pixel(kHill, 80, 121)) << "the strip restored";
}

// ---- the goldens, in the screen's own colours
std::vector<uint32_t> view_picture(const DosScreen* screen) {
  const DosSurface* s = &screen->pages[0];
  std::vector<uint32_t> out(static_cast<size_t>(s->width) * static_cast<size_t>(s->height));
  for (int32_t y = 0; y < s->height; ++y)
    for (int32_t x = 0; x < s->width; ++x) {
      // Palette components have six bits and are stretched to eight: 63 becomes 255 and 32 becomes
      // 8160 / 63 = 129. Pixels are read by the pitch but written packed by the width.
      const uint8_t* c = &screen->palette.rgb[3 * s->pixels[y * s->pitch + x]];
      out[y * s->width + x] = static_cast<uint32_t>((c[0] & 63) * 255 / 63) << 16 |
                              static_cast<uint32_t>((c[1] & 63) * 255 / 63) << 8 | (c[2] & 63) * 255 / 63;
    }
  return out;
}

void golden_world(GameWorld& world) {
  CityRecord city = world.city(5, 30, 20, 1, 6);
  // Bits 18 and 7 are improvements 19 and 8. Together with wonder 1 in city 5 they bring the
  // composition's fixed parts into the goldens, beside what the grid holds.
  city.set_improvements(1u << 18 | 1u << 7);
  gg_write16(gg::g_wonderCities, 1, 5);
  gg_write16(gg::g_cityHappyCount, 0, 2);
  gg_write16(gg::g_cityUnhappyCount, 0, 1);
}

std::array<int8_t, 228> golden_grid() {
  std::array<int8_t, 228> g;
  g.fill(15);
  // Row 6 is a road right across, with houses 0 to 14 on both sides by (3c + r) % 15. Row 9 has
  // pieces 1, 5, 9, 13 and 17 in those same columns, row 3 has wonder 5 at column 9, and row 8 is
  // made of stubs. Everything else stays open ground.
  for (int32_t c = 0; c < 19; ++c) {
    for (int32_t r = 0; r < 12; ++r) {
      int8_t& v = g[r + 12 * c];
      if (r == 6) v = -2;
      else if (r == 5 || r == 7) v = static_cast<int8_t>((c * 3 + r) % 15);
      else if (r == 9 && c % 4 == 1) v = static_cast<int8_t>(16 + c);
      else if (r == 3 && c == 9) v = 64 + 5;
      else if (r == 8) v = -1;
    }
  }
  return g;
}

TEST_F(DosCityViewDrawTest, GoldensOfAViewPerLook) {
  const char* const names[3] = {"cityview_vga.png", "cityview_ega.png", "cityview_pc98.png"};
  load_pc98();
  golden_world(*world);
  for (int32_t index = 0; index < 3; ++index) {
    restart(index);
    put_grid(golden_grid());
    put_text("QORTOWN");
    show(5, -1, 0);
    call(kHookDrawCenteredShadowedScreenText, 1, kViewAtTitle, {kViewText, kVmDataSelector, 160, 2}, 0);
    finish_picture(0);
    // The frames are stepped one at a time up to the fortieth, and the assertion that follows
    // makes sure the sequence has reached step 6 before the picture is taken.
    for (uint32_t f = 1; f <= 40; ++f) advance(frame_time(f));
    ASSERT_EQ(player()->step_number, 6) << index;
    const std::vector<uint32_t> pixels = view_picture(dos_front_screen(e()));
    dos_expect_golden(pixels.data(), page()->width, page()->height, names[index]);
  }
}

TEST_F(DosCityViewDrawTest, GoldensOfAFoundingAndACelebrationFrame) {
  golden_world(*world);
  put_text("FOUNDED");
  call(kHookShowCityFoundedAnimation, 1, kViewAtCaller, {5}, 0);
  call(kHookDrawCenteredShadowedScreenText, 1, kViewAtFoundTitle, {kViewText, kVmDataSelector, 160, 4}, 0);
  call(kHookCopyPortToWindow, 1, kViewAtFoundShow, {}, 0);
  // All thirty copies carry the same time. The walk advances with the number of copies and not
  // with the clock, which keeps the golden repeatable.
  for (int32_t k = 0; k < 30; ++k) call(kHookCopyPortToWindow, 1, kViewAtSettlers, {}, 1);
  std::vector<uint32_t> pixels = view_picture(dos_front_screen(e()));
  dos_expect_golden(pixels.data(), page()->width, page()->height, "cityview_found.png");
  // The founding is left before the city view begins, so that its state does not reach into the
  // second picture.
  call(kHookShowCityFoundedAnimation, 2, kViewAtCaller, {}, 2);

  put_grid(golden_grid());
  show(5, -2, 10);
  finish_picture(10);
  leave(11);
  call(kHookPlayCelebrationAnimation, 1, kViewAtCaller, {}, 12);
  // Reading picture 3340 inside the animation is what selects its sheet, the number other tests
  // write into the state by hand.
  call(kHookGR_PicRead, 1, 0x11B00100, {3340, 0, 0, 0}, 12);
  // Forty copies draw frames 0 to 39, so the last one stands at 420 - 5 * 39 = 225.
  for (int32_t k = 0; k < 40; ++k) call(kHookCopyPortToWindow, 1, kViewAtCelebration, {}, 13);
  pixels = view_picture(dos_front_screen(e()));
  dos_expect_golden(pixels.data(), page()->width, page()->height, "cityview_celebration.png");
}

}  // namespace

namespace {

TEST_F(DosCityViewDrawTest, TheSheetCacheHoldsSixteenNamesAndAFailedOneStaysFailed) {
  restart(2);
  DosSurface* s = page1();
  // The failure is cached along with the name. Loading the set afterwards does not help until the
  // cache is cleared.
  EXPECT_EQ(dos_cityview_draw_sprite(e(), s, {"POP.SPC", 0, 10, 10}), 0) << "no PC-98 set yet";
  load_pc98();
  // The string's own storage gives another address for the same name, so a cache that compared
  // pointers would miss the entry.
  const std::string pop = "POP.SPC";  // another pointer, the same text
  EXPECT_EQ(dos_cityview_draw_sprite(e(), s, {pop.c_str(), 0, 10, 10}), 0) << "a failed sheet stays failed";
  dos_cityview_sheets_clear(e());
  EXPECT_EQ(dos_cityview_draw_sprite(e(), s, {pop.c_str(), 0, 10, 10}), 1);
  // The sheet is cached and good, but the frame number is checked against it on its own.
  EXPECT_EQ(dos_cityview_draw_sprite(e(), s, {"POP.SPC", 99, 10, 10}), 0) << "no frame 99";
  static const char* const kNames[15] = {"CITYPIX1.SPC", "CITYPIX2.SPC", "CITYPIX3.SPC", "WONDERS1.SPC", "WONDERS2.SPC",
                                         "LOVE1.SPC",    "LOVE1B.SPC",   "LOVE2.SPC",    "LOVE2B.SPC",   "RIOT.SPC",
                                         "RIOT2.SPC",    "INVADERS.SPC", "INVADER2.SPC", "INVADER3.SPC", "NONE.SPC"};
  // With POP.SPC already cached, these fifteen names fill all sixteen places. Whether a sheet
  // draws is not asked here; the count is what matters.
  for (const char* name : kNames) dos_cityview_draw_sprite(e(), s, {name, 0, 0, 0});
  EXPECT_EQ(e()->cityview.sheets.count, 16);
  EXPECT_EQ(dos_cityview_draw_sprite(e(), s, {"SETTLERS.SPC", 0, 0, 0}), 0) << "the seventeenth name";
  // A full cache refuses new names without dropping the ones it has.
  EXPECT_EQ(dos_cityview_draw_sprite(e(), s, {"RIOT.SPC", 0, 0, 0}), 1) << "a cached one still draws";
}

TEST_F(DosCityViewDrawTest, APc98MessageBoxPastTheRightEdgeIsLaidOutFurtherLeft) {
  load_pc98();
  for (const char* text : {"Short", "A message line far too long to stand at x 120 on the screen"}) {
    restart(2);
    DosScreen* screen = dos_front_screen(e());
    std::strcpy(view().message_text, text);
    DosSurface* s = &screen->pages[1];
    // The page is cleared to 0, so any other value found on it belongs to the box.
    dos_surface_clear(s);
    DosPort port;
    dos_port_init(&port, s, 2);
    port.font = 6;
    dos_cityview_text_box(e(), screen, &port, 120, 8);
    int32_t left = s->width, right = -1;
    std::set<uint8_t> colours;
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x) {
        const uint8_t v = s->pixels[y * s->pitch + x];
        if (v != 0) left = std::min(left, x), right = std::max(right, x);
        if (v != 0) colours.insert(v);
      }
    ASSERT_GE(right, 0) << text;
    // The box in scheme 3 both times: its ground and frame, colours 1 and 2.
    EXPECT_EQ(colours, (std::set<uint8_t>{1, 2})) << text;
    if (std::strlen(text) < 10) {
      // The box is placed in 320 x 200 units and the port doubles them: 120 becomes 240.
      EXPECT_EQ(left, 240) << "at x 120";
    } else {
      // The long line would run over the right edge from 240, so the box has to start further left
      // and end within the 640 columns.
      EXPECT_LT(left, 240) << text;
      EXPECT_LE(right, 640) << text;
    }
  }
}

TEST_F(DosCityViewDrawTest, Pc98CelebrationFiguresMoveTenPixelsAFrame) {
  load_pc98();
  restart(2);
  const uint64_t t = backdrop();
  call(kHookPlayCelebrationAnimation, 1, kViewAtCaller, {}, t);
  view().anim_sheet = 3342;
  // Figures other than the first get an offset of 200, which keeps them out of the columns
  // searched below.
  view_tables().anim_dx = {0, 200, 200, 200};  // the other three far to the right
  // The first figure's left edge: the first pixel of row 266 that differs from the clean row.
  auto figure_x = [this] {
    const DosScreen* screen = dos_front_screen(e());
    const DosSurface* shown = &screen->pages[0];
    const DosSurface* clean = &screen->pages[1];
    for (int32_t x = 0; x < 400; ++x)
      if (shown->pixels[266 * shown->pitch + x] != clean->pixels[66 * clean->pitch + x]) return x;
    return -1;
  };
  // Frame n stands at 2 (420 - 5n - 210) = 420 - 10n.
  view().anim_frame = 20;
  call(kHookCopyPortToWindow, 1, kViewAtCelebration, {}, t + 1);
  const int32_t at20 = figure_x();
  // 420 - 10 * 20 is 220. The range up to 223 leaves room for transparent columns at the figure's
  // left side.
  EXPECT_GE(at20, 220);
  EXPECT_LE(at20, 223);
  call(kHookCopyPortToWindow, 1, kViewAtCelebration, {}, t + 2);
  // Frame 21 has the same figure ten pixels further left. Comparing the two measured edges cancels
  // the transparent columns out.
  EXPECT_EQ(figure_x(), at20 - 10);
  call(kHookPlayCelebrationAnimation, 2, kViewAtCaller, {}, t + 3);
}

}  // namespace
