// The palace's composition on page 1 in the three looks, from the synthetic data set's pictures
// coded by position (support/dos_edition.h): the background, backdrop and brushes, the pieces'
// places by the neighbour rules and the widths and offsets of tables 54 and 55, the arrival
// background, the EGA colour pairs and the PC-98 sheets; goldens of a palace in each look.
#include <gtest/gtest.h>

#include <set>

#include "dos/draw/dos_sheet.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_palace_fixture.h"

namespace {

// Number of the one picture to withhold; -1 matches none. It outlives the test that sets it, so
// that test has to put -1 back.
int32_t g_hidden_picture = -1;
// Serves as palace_source.picture, so that one picture can be absent while the others still come
// from the data set.
const DosPicture* palace_hiding_picture(int32_t n) {
  return n == g_hidden_picture ? nullptr : dos_palace_default_picture(n);
}

// Draws on page 1 and works out the expected colours and rectangles. The comparison is the
// fixture's piece_misses, which answers 0 just when at least one visible pixel was compared and
// none differed.
class DosPalaceDraw : public DosPalaceTest {
 protected:
  // Page 1 is cleared first, because pixels left from an earlier draw could otherwise satisfy a
  // later check.
  int32_t draw(const DosPalaceSections& s, int32_t on_arrival = 0) {
    dos_surface_clear(page(1));
    return dos_palace_draw(e(), front(), &s, on_arrival);
  }
  // The background's colour changes every 20 rows, and EGA keeps its low four bits: row 50 is 101
  // + 2 = 103 in VGA and 103 & 15 = 7 in EGA.
  uint8_t back(int32_t y) { return front()->vga ? static_cast<uint8_t>(101 + y / 20) : (101 + y / 20) & 15; }
  DosPieceRect rect(int32_t part, int32_t variant) {
    DosPieceRect r{};
    dos_palace_piece_rect(part, variant, variant == 1, &r);
    return r;
  }
};

// Sections 9 and 11 take alternate brush pictures: kind 9 + 2 x (level - 1), plus one for section
// 11. Section 9 at level 1 is kind 9; section 11 at level 3 is 9 + 4 + 1 = 14.
TEST_F(DosPalaceDraw, EmptyPalaceBrushesAndBackdrop) {
  DosPalaceSections s = palace_sections({{9, 1}, {10, 2}, {11, 3}});
  ASSERT_EQ(draw(s), 1);
  // Column 300 is right of section 11's brush, which ends at 184 + 80 = 264, and column 150 below
  // is between the two brushes, so both show what lies beneath.
  for (int32_t y : {0, 50, 134}) EXPECT_EQ(pixel(1, 300, y), back(y)) << y;
  for (int32_t y : {135, 160, 199}) EXPECT_EQ(pixel(1, 150, y), 111 + 4 + (y - 135) / 20) << y;
  EXPECT_EQ(piece_misses(1, 9, {0, 0, 40, 30}, 0, 105, 1), 0) << "CBRUSH0 at (0, 105)";
  EXPECT_EQ(piece_misses(1, 14, {0, 0, 80, 55}, 184, 94, 1), 0) << "CBRUSH5 at (184, 94)";
  EXPECT_EQ(pixel(1, 0, 105), back(105)) << "the brush's clear corner";
  // A copy is needed because the next draw clears and rewrites the same page.
  std::vector<uint8_t> before(page(1)->pixels, page(1)->pixels + page(1)->pitch * 200);
  s.variant[0] = 1;
  ASSERT_EQ(draw(s), 1) << "section 0's variant decides the deferred end, which has no piece";
  EXPECT_TRUE(std::equal(before.begin(), before.end(), page(1)->pixels));
}

TEST_F(DosPalaceDraw, CentreAloneAtX134InBothLooks) {
  for (int32_t index : {0, 1}) {
    begin(index);
    for (int32_t variant : {0, 1, 2}) {
      ASSERT_EQ(draw(palace_sections({{4, 2}}, {{4, variant}})), 1);
      // The row is level + 36 plus the piece index modulo 4, the index being part + 5 x variant +
      // 15 x level. Here the indexes are 30, 35 and 40, hence rows 40, 41 and 38.
      const int32_t y = 2 + 36 + (0 + 5 * variant + 30) % 4;
      EXPECT_EQ(piece_misses(1, 2, rect(0, variant), 134, y), 0) << index << " " << variant;
      EXPECT_EQ(pixel(1, 133, y + 10), back(y + 10)) << "nothing left of it";
      EXPECT_EQ(pixel(1, 140, y - 1), back(y - 1)) << "nothing above it";
    }
  }
}

TEST_F(DosPalaceDraw, LeftEndsAndTheDeferredVariantOne) {
  // Section 2 a left end: x starts at 16 and section 1's empty column adds 48.
  ASSERT_EQ(draw(palace_sections({{2, 1}})), 1);
  EXPECT_EQ(piece_misses(1, 1, rect(3, 0), 64, 1 + 36 + (3 + 15) % 4), 0);
  // Variant 1 waits for the loop's end: x 48 x 2 - 36, the row from section 3's level (-1 here).
  ASSERT_EQ(draw(palace_sections({{2, 1}}, {{2, 1}})), 1);
  EXPECT_EQ(piece_misses(1, 1, rect(3, 1), 60, 1 + (-1 - 1 + 36) + (3 + 5 + 15) % 4), 0);
  // The deferred end covers columns 60 to 94, so colour in column 97 would have to come from a
  // piece drawn in the loop.
  EXPECT_EQ(pixel(1, 97, 60), back(60)) << "nothing drawn in the loop";
  ASSERT_EQ(draw(palace_sections({{2, 1}, {3, 3}}, {{2, 1}})), 1);
  // Section 3's level moves the end's row from 38 to 42, while section 2's own level still chooses
  // the picture and the index.
  EXPECT_EQ(piece_misses(1, 1, rect(3, 1), 60, 1 + (3 - 1 + 36) + (3 + 5 + 15) % 4), 0);
}

TEST_F(DosPalaceDraw, SectionFiveAlone) {
  for (int32_t variant : {0, 1}) {
    ASSERT_EQ(draw(palace_sections({{5, 1}}, {{5, variant}})), 1);
    const int32_t x = -8 + 4 * 48;  // sections 1 to 4 empty
    // The right end starts before the first piece's step is complete: two columns early, or three
    // for the wide end of variant 1.
    const int32_t end_x = x + kDosPalaceWidth1 - (variant == 1 ? 3 : 2);
    DosPieceRect first = rect(1, variant);
    first.w = end_x - x;  // the end overlaps its last columns
    EXPECT_EQ(piece_misses(1, 1, first, x, 1 + 36 + (1 + 5 * variant + 15) % 4), 0) << variant;
    EXPECT_EQ(piece_misses(1, 1, rect(4, variant), end_x, 1 + 36 + (4 + 5 * variant + 15) % 4), 0) << variant;
  }
}

TEST_F(DosPalaceDraw, MiddlesStepByTheWidths) {
  // 1, 2 and 3: section 2 built, so x starts at 16; 2's two pieces follow the left end by w3, each w1 on.
  const DosPalaceSections s = palace_sections({{1, 0}, {2, 1}, {3, 1}});
  ASSERT_EQ(draw(s), 1);
  const int32_t x2 = 16 + kDosPalaceWidth3;
  DosPieceRect first = rect(1, 0), second = rect(2, 0);
  first.w = second.w = kDosPalaceWidth1;  // the next piece overlaps the last column
  // Both pieces stand at level 1 but on different rows: index 16 gives 37 and index 17 gives 38.
  EXPECT_EQ(piece_misses(1, 1, first, x2, 1 + 36 + (1 + 15) % 4), 0) << "2's first piece, part 1";
  EXPECT_EQ(piece_misses(1, 1, second, x2 + kDosPalaceWidth1, 1 + 36 + (2 + 15) % 4), 0) << "its second";
  // Two pieces to a section make this the fourth, three steps after x2. It is compared at full
  // width because no piece follows it.
  EXPECT_EQ(piece_misses(1, 1, rect(2, 0), x2 + 3 * kDosPalaceWidth1, 1 + 36 + (2 + 15) % 4), 0) << "3's second";
  EXPECT_EQ(piece_misses(1, 0, rect(3, 0), 16, 0 + 36 + 3 % 4), 0) << "1's left end";
}

// A part that fails clears the answer without ending the composition, so the page is looked at as
// well as the answer.
TEST_F(DosPalaceDraw, FailuresClearTheAnswer) {
  EXPECT_EQ(draw(palace_sections({{9, 0}})), 1) << "a brush of level 0 draws nothing";
  EXPECT_EQ(draw(palace_sections({{9, 4}})), 0) << "level 4";
  EXPECT_EQ(draw(palace_sections({{11, -1}})), 0) << "level -1";
  // This point is inside the place of section 11's brush, whose corner is (184, 94).
  EXPECT_EQ(pixel(1, 190, 120), back(120)) << "nothing drawn for it";
  EXPECT_EQ(draw(palace_sections({{10, 4}})), 0) << "a backdrop of level 4 counts as missing";
  EXPECT_EQ(pixel(1, 150, 150), back(150));
  e()->palace_source.picture = palace_hiding_picture;
  // The castle pictures go by level: hiding the one for level 2 takes away the centre and leaves
  // section 5, at level 1, its own.
  g_hidden_picture = kDosPalaceCastle + 2;
  EXPECT_EQ(draw(palace_sections({{4, 2}, {5, 1}})), 0) << "CASTLE2 missing";
  DosPieceRect first = rect(1, 0);
  first.w = kDosPalaceWidth1 - 2;
  // The centre that could not be drawn still advances x by its width w0, not by the 48 of an empty
  // column, so section 5 keeps its place.
  EXPECT_EQ(piece_misses(1, 1, first, -8 + 3 * 48 + kDosPalaceWidth0, 1 + 36 + (1 + 15) % 4), 0)
      << "section 5 still drawn";
  EXPECT_EQ(pixel(1, 140, 60), back(60)) << "no centre";
  g_hidden_picture = kDosPalaceBack;
  EXPECT_EQ(draw(palace_sections({{4, 2}})), 0) << "no background, the pieces still drawn";
  EXPECT_EQ(piece_misses(1, 2, rect(0, 0), 134, 40), 0);
  // Later tests in the same process share this variable.
  g_hidden_picture = -1;
}

TEST_F(DosPalaceDraw, ArrivalBackground) {
  for (int32_t index : {0, 1}) {
    begin(index);
    ASSERT_EQ(draw(palace_sections(), 1), 1);
    // The ordinary background would give 101 in this row, or 5 in EGA, so 202, or 10 in EGA, shows
    // that the other picture was used.
    EXPECT_EQ(pixel(1, 70, 10), front()->vga ? 202 : 202 & 15) << index;
  }
  begin(2);
  world->human(0);
  world->qor_id(0, 0);
  ASSERT_EQ(draw(palace_sections(), 1), 1);
  const Pc98Picture* back98 = dos_pc98_picture("CBACK.PIC");
  ASSERT_NE(back98, nullptr);
  EXPECT_EQ(page(1)->pixels[10 * page(1)->pitch + 70], back98->pixels[10 * 640 + 70]) << "PC-98 keeps CBACK.PIC";
}

TEST_F(DosPalaceDraw, EgaBrushChequerFollowsTheSource) {
  begin(1);
  ASSERT_EQ(draw(palace_sections({{9, 1}, {11, 2}})), 1);
  // The brushes start at screen points whose coordinates add up to 105 and 278, one odd and one
  // even. Both matching with parity 1 shows that the chequer counts from the brush's own corner,
  // not the page's.
  EXPECT_EQ(piece_misses(1, 9, {0, 0, 40, 30}, 0, 105, 1), 0);
  EXPECT_EQ(piece_misses(1, 12, {0, 0, 64, 45}, 184, 94, 1), 0);
  // One screen pixel in both brushes' pictures: y 105 and y 94 lie on opposite phases.
  ASSERT_EQ(draw(palace_sections({{9, 2}})), 1);
  // Screen row 113 is source row 19 of the brush at y 94 and source row 8 of the one at y 105. The
  // value is kept because the next draw clears the page.
  const uint8_t low = pixel(1, 9, 113);
  ASSERT_EQ(draw(palace_sections({{9, 1}})), 1);
  EXPECT_EQ(pixel(1, 9, 113), shown(9, 9, 8, 1));
  EXPECT_EQ(low, shown(11, 9, 19, 1));
  // The sums are 18 and 29: even takes the pair's high half, odd the low. With equal phases the
  // two checks above could not tell source from screen.
  EXPECT_NE((9 + 8 + 1) % 2, (9 + 19 + 1) % 2);
}

// Runs in the PC-98 look with player 1 as the human, so a test chooses the sprite set by giving
// player 1 an identity.
class DosPalacePc98 : public DosPalaceDraw {
 protected:
  void SetUp() override {
    DosPalaceDraw::SetUp();
    // Must follow the base SetUp, which ends by starting look 0.
    begin(2);
    world->human(1);
  }
  // Frame n of a sheet drawn alone into a scratch page, compared with page 1 where it is not 0.
  int32_t sprite_misses(const char* name, int32_t frame, int32_t x, int32_t y) {
    uint32_t size = 0;
    const uint8_t* data = dos_pc98_file(name, &size);
    DosSpriteSheet sheet{};
    // No usable sheet gives -2, and a frame without a visible pixel gives -1 below, so neither can
    // pass for zero misses.
    if (data == nullptr || dos_pc98_sheet_parse(data, size, &sheet) != 0) return -2;
    int32_t w = 0, h = 0;
    dos_pc98_frame_size(&sheet, frame, &w, &h);
    std::vector<uint8_t> scratch(static_cast<size_t>(w * h), 0);
    dos_pc98_draw_frame(&sheet, frame, scratch.data(), w, w, h, 0, 0);
    int32_t misses = 0, drawn = 0;
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c) {
        if (scratch[r * w + c] == 0 || x + c < 0 || y + r < 0 || x + c >= 640 || y + r >= 400) continue;
        drawn += 1;
        misses += page(1)->pixels[(y + r) * page(1)->pitch + x + c] != scratch[r * w + c] ? 1 : 0;
      }
    return drawn == 0 ? -1 : misses;
  }
};

TEST_F(DosPalacePc98, StartXBySetAndTheYAdjustments) {
  for (const auto& [identity, set] : {std::pair{0, 0}, std::pair{10, 3}}) {
    world->qor_id(1, static_cast<uint16_t>(identity));
    ASSERT_EQ(draw(palace_sections({{3, 0}})), 1);
    EXPECT_EQ(e()->palace.cached_set, set);
    // Columns are 96 wide here, twice the 48 of the other looks. With two empty columns passed, x
    // is -14 + 192 = 178 in set 0 and -2 + 192 = 190 in set 3.
    const int32_t x = (set == 3 ? -2 : -14) + 2 * 96;
    const char* s1 = set == 3 ? "JCASTLE1.SPC" : "ECASTLE1.SPC";
    const char* s2 = set == 3 ? "JCASTLE2.SPC" : "ECASTLE2.SPC";
    EXPECT_EQ(sprite_misses(s2, 0, x + 6, 100 + dos_palace_pc98_yadjust(0, set, 0)), 0) << set;
    EXPECT_EQ(sprite_misses(s1, set == 3 ? 5 : 4, x + 50, 136 + dos_palace_pc98_yadjust(0, set, 1)), 0) << set;
    EXPECT_EQ(e()->palace.pc98_kinds[3], 0);
  }
  EXPECT_EQ(dos_palace_pc98_yadjust(3, 3, 0), 31);
  EXPECT_EQ(dos_palace_pc98_yadjust(3, 3, 4), 31);
  EXPECT_EQ(dos_palace_pc98_yadjust(2, 0, 1), 26);
  EXPECT_EQ(dos_palace_pc98_yadjust(1, 0, 1), 20);
  EXPECT_EQ(dos_palace_pc98_yadjust(0, 1, 0), 76);
  EXPECT_EQ(dos_palace_pc98_yadjust(0, 2, 2), 0);
  // Level 4, set 4 and piece kind 5 are each one past the range and answer 0; the calls above
  // reach the last valid values 3, 3 and 4.
  EXPECT_EQ(dos_palace_pc98_yadjust(4, 0, 0), 0);
  EXPECT_EQ(dos_palace_pc98_yadjust(0, 4, 0), 0);
  EXPECT_EQ(dos_palace_pc98_yadjust(0, 0, 5), 0);
}

TEST_F(DosPalacePc98, CentreBrushesAndBand) {
  world->qor_id(1, 1);  // set 1
  // Backdrop level 4 is accepted in this look, whereas the VGA look counts it as missing.
  ASSERT_EQ(draw(palace_sections({{4, 2}, {9, 3}, {10, 4}, {11, 2}})), 1);
  const int32_t x = -14 + 3 * 96;
  EXPECT_EQ(sprite_misses("GCASTLE1.SPC", 2, x - 12, 88 + dos_palace_pc98_yadjust(2, 1, 2)), 0);
  // The file number is 2 x (level - 1), plus one for section 11: section 9 at level 3 gives 4,
  // section 11 at level 2 gives 3.
  EXPECT_EQ(sprite_misses("BRUSH4.SPC", 0, 0, 200), 0);
  EXPECT_EQ(sprite_misses("BRUSH3.SPC", 0, 340, 160), 0);
  const Pc98Picture* bands = dos_pc98_picture("CBACKS.PIC");
  ASSERT_NE(bands, nullptr);
  // The last offset, 131, falls on row 399, the bottom row of the page.
  for (int32_t i : {0, 60, 131})
    EXPECT_EQ(page(1)->pixels[(268 + i) * page(1)->pitch + 600], bands->pixels[(266 + i) * 640 + 600]) << i;
}

// The kind of the last section comes from the composition before: 6 a middle then (kind 3), now its end.
TEST_F(DosPalacePc98, KindsCarryFromTheCompositionBefore) {
  world->qor_id(1, 0);  // set 0
  const DosPalaceSections now = palace_sections({{5, 2}, {6, 2}});
  const int32_t x = -14 + 4 * 96;
  ASSERT_EQ(draw(now), 1);
  EXPECT_EQ(sprite_misses("ECASTLE2.SPC", 5, x + 28, 84 + dos_palace_pc98_yadjust(2, 0, 0)), 0) << "kind 0 at start";
  // Adding section 7 makes 6 a middle and stores kind 3 for it. This draw has to come between the
  // two of the same sections, or the second would not find that 3.
  ASSERT_EQ(draw(palace_sections({{5, 2}, {6, 2}, {7, 2}})), 1);
  EXPECT_EQ(e()->palace.pc98_kinds[6], 3);
  ASSERT_EQ(draw(now), 1);
  EXPECT_EQ(sprite_misses("ECASTLE2.SPC", 5, x + 28, 84 + dos_palace_pc98_yadjust(2, 0, 3)), 0) << "kind 3 kept";
  EXPECT_EQ(e()->palace.pc98_kinds[6], 4);
  dos_engine_reset(e());
  EXPECT_EQ(e()->palace.pc98_kinds[6], 4) << "not cleared by the engine's reset";
}

TEST_F(DosPalacePc98, MissingSheetStopsBeforeAnyPiece) {
  world->qor_id(1, 0);
  // Zeros make the sheet unreadable. The set is closed and loaded again so that the change takes
  // effect; loading still succeeds, and the fault shows when the palace is drawn.
  std::fill(edition_.files["ECASTLE2.SPC"].begin(), edition_.files["ECASTLE2.SPC"].end(), 0);
  dos_pc98_close();
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition_, nullptr), 1);
  EXPECT_EQ(draw(palace_sections({{4, 1}})), 0);
  // The set is remembered even though its sheet could not be used.
  EXPECT_EQ(e()->palace.cached_set, 0);
}

// A palace of every kind of piece, looked at in the three looks.
TEST_F(DosPalaceDraw, GoldensOfThePalace) {
  const char* const names[3] = {"palace_vga.png", "palace_ega.png", "palace_pc98.png"};
  const DosPalaceSections s =
      palace_sections({{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 2}, {6, 1}, {7, 0}, {9, 2}, {10, 1}, {11, 3}},
                      {{2, 1}, {3, 1}, {4, 2}, {6, 2}});
  for (int32_t index = 0; index < 3; ++index) {
    begin(index);
    world->human(0);
    world->qor_id(0, 1);
    // The answer is not checked here; the golden comparison judges the result.
    draw(s);
    const std::vector<uint32_t> picture = palace_picture(front(), 1);
    dos_expect_golden(picture.data(), page(1)->width, page(1)->height, names[index]);
  }
}

}  // namespace

namespace {

// The arrival backdrop: page 0 cleared; VGA takes SAD.PIC's palette chunk, EGA keeps its palette,
// PC-98 takes the cached set's palette picture; and the palace on SAD.PIC looked at.
TEST_F(DosPalaceDraw, ArrivalBackdropByLook) {
  const DosPicture* sad = dos_palace_default_picture(kDosPalaceSad);
  ASSERT_NE(sad, nullptr);
  for (int32_t index : {0, 1}) {
    begin(index);
    // Filled with 7 so that the clearing to 0 can be seen.
    std::memset(page(0)->pixels, 7, static_cast<size_t>(page(0)->pitch) * page(0)->height);
    dos_palette_fill(e(), &front()->palette, 1, 2, 3);
    dos_palace_arrival_backdrop(e(), front());
    EXPECT_EQ(pixel(0, 100, 100), 0) << index;
    EXPECT_EQ(pixel(0, 319, 199), 0) << index;
    // The palette holds three bytes a colour, so entry 13 is colour 4's green. In EGA it keeps the
    // 2 from the fill above.
    EXPECT_EQ(front()->palette.rgb[3 * 4 + 1], index == 0 ? sad->palette[13] : 2) << index;
    EXPECT_EQ(front()->palette.rgb[3 * 200], 1) << "past the chunk";
  }
  begin(2);
  world->human(0);
  world->qor_id(0, 5);  // set 1
  EXPECT_EQ(e()->palace.cached_set, kDosPalaceNoSet);
  dos_palace_arrival_backdrop(e(), front());
  const Pc98Picture* g = dos_pc98_picture("GCASTLE.PIC");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(front()->palette.rgb[6], dos_pc98_component(g->palette[6])) << "the set read when none is cached";
  // Identity 5 still stands for set 1, so the change of palette shows that a cached set takes
  // precedence over reading the identity.
  e()->palace.cached_set = 3;
  dos_palace_arrival_backdrop(e(), front());
  const Pc98Picture* j = dos_pc98_picture("JCASTLE.PIC");
  EXPECT_EQ(front()->palette.rgb[6], dos_pc98_component(j->palette[6])) << "the cached set";

  begin(0);
  ASSERT_EQ(draw(palace_sections({{3, 1}, {4, 2}, {5, 1}, {9, 1}, {11, 1}}), 1), 1);
  const std::vector<uint32_t> picture = palace_picture(front(), 1);
  dos_expect_golden(picture.data(), 320, 200, "palace_arrival_vga.png");
}

}  // namespace
