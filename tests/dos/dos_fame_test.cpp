// The Hall of Fame screen: the row texts from the game's entries with the data set's marker
// pieces, which entries the five rows show, the states the title module moves with their steps
// and window, the failed read, the PC-98 layout's colours and places, and the goldens.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/core/draw/dos_box.h"
#include "dos/core/draw/dos_text_layer.h"
#include "dos/draw/dos_primitives.h"
#include "dos/play/dos_title_module.h"
#include "dos/reports/dos_fame.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "tests/dos/dos_city_fixture.h"
#include "tests/dos/dos_golden.h"

namespace {

// The figures a test chooses for one entry; put writes them at the game's offsets. With a score of
// 0, -1 or -32768 the entry reads as empty, whatever its names hold.
struct FameRecord {
  int16_t score, difficulty, year;
  uint16_t population;
  const char* leader;
  const char* nation;
};

// Each test begins on instance 0 with empty entries, and look switches to another instance in the
// same condition. Rows on the screen are checked by comparing their ink with the same text drawn
// plainly on page 3, so the tests need no knowledge of glyph shapes.
class DosFameTest : public DosCityTest {
 protected:
  void SetUp() override {
    DosCityTest::SetUp();
    look(0);
  }
  // A fresh instance whose front port draws in font 1 (fixed advance 8).
  void look(int32_t index) {
    // The start has to come first, since the observer and the font are set on the instance it
    // makes. The steps are cleared last, so that a test counts only its own.
    start(index);
    dos_fame_set_observer(e(), city_record_step, nullptr);
    front()->port->font = 1;
    for (int32_t i = 0; i < kDosFameEntries; ++i) put(i, {-1, 0, 0, 0, "", ""});
    city_steps().clear();
  }
  DosScreen* front() { return dos_front_screen(e()); }
  DosFameState& st() { return e()->fame; }
  // Entry i of g_hallOfFame, its names at their places of 32 bytes.
  static void put(int32_t i, const FameRecord& r) {
    // An entry takes 78 bytes: the figures up to 13, the leader's name at 14 to 45 and the
    // nation's at 46 to 77.
    const FarPtr at = gg::g_hallOfFame.base() + 78 * static_cast<uint32_t>(i);
    // Zeroing the whole entry first removes the tail of a longer name written earlier, as when
    // "Bo" replaces twenty letters. The copies below stop after 31 characters, so the last byte of
    // each name stays zero and ends the string.
    for (uint32_t b = 0; b < 78; ++b) vm_write8(at + b, 0);
    vm_write16(at, static_cast<uint16_t>(r.score));
    vm_write16(at + 2, static_cast<uint16_t>(r.difficulty));
    vm_write16(at + 4, 77);  // the game's own figures the screen leaves out
    vm_write16(at + 6, static_cast<uint16_t>(r.year));
    vm_write16(at + 8, 88);
    vm_write16(at + 12, r.population);
    for (uint32_t k = 0; r.leader[k] != 0 && k < 31; ++k) vm_write8(at + 14 + k, static_cast<uint8_t>(r.leader[k]));
    for (uint32_t k = 0; r.nation[k] != 0 && k < 31; ++k) vm_write8(at + 46 + k, static_cast<uint8_t>(r.nation[k]));
  }
  std::vector<std::string> lines_of(int32_t i) {
    DosFameEntry entries[kDosFameEntries];
    EXPECT_EQ(dos_fame_read_entries(entries), 1);
    char lines[3][kDosFameLineBytes];
    // The count is 1 for an empty entry and 3 for a filled one, so comparing the vectors also
    // checks how many lines came back.
    const int32_t n = dos_fame_entry_lines(front()->port, &entries[i], i, lines);
    return std::vector<std::string>(lines, lines + n);
  }
  // The colour-0 pixels of the eight rows from y, at the port's scale.
  std::vector<bool> ink(const DosSurface* s, int32_t y) {
    // Only colour 0 counts, so white ground and the yellow band give the same result, and a
    // highlighted row can be compared with plain text. At scale 2 the eight rows become sixteen.
    std::vector<bool> out;
    const int32_t k = s->scale == 2 ? 2 : 1;
    for (int32_t r = y * k; r < (y + 8) * k; ++r)
      for (int32_t x = 0; x < s->width; ++x) out.push_back(s->pixels[r * s->pitch + x] == 0);
    return out;
  }
  // The ink one line of text leaves at (8, y) on a cleared page 3 in the front port's font.
  std::vector<bool> ink_of_text(const std::string& text, int32_t y) {
    // The port is a copy, so the font set here does not stick to page 3's own port; the pixels
    // still land on page 3 itself.
    DosPort scratch = front()->ports[3];
    scratch.font = front()->port->font;
    dos_fill_rect(e(), &scratch, 0, 0, 320, 200, 15);
    dos_draw_text_plain(e(), &scratch, text.c_str(), 8, y, 0);
    return ink(&front()->pages[3], y);
  }
};

TEST_F(DosFameTest, TheRowTextsJoinTheGamesFiguresWithTheTablesPieces) {
  struct Case {
    FameRecord record;
    int32_t index;
    std::vector<std::string> lines;
    // How far the data set's table counter should rise while the lines are built; only the
    // difficulty without a rank raises it.
    uint32_t table_problems;
  };
  // The population is split into hundreds and a remainder, joined by the pieces FP0, FP1 and FP2.
  // 1205 gives 12, FP0, FP1, 5, FP2, where FP1 stands before a remainder below 10; 1234 gives 12,
  // FP0, 34, FP2; and 42 has no hundreds, so only FP2 follows it.
  const Case cases[] = {
      {{1000, 4, -3000, 1205, "Al", "Qs"}, 0,
       {"1. Al the Emperor of the Qs in 3000 BC", "Pop 12FP0FP15FP2 Score 1000 EM", "Rating 100%"}, 0},
      {{7000, 4, 1990, 1234, "Al", "Qs"}, 1,
       {"2. Al the Emperor of the Qs in 1990 AD", "Pop 12FP034FP2 Score 7000 EM", "Rating -610%"}, 0},
      {{100, 0, 0, 5, "Bo", "Ys"}, 2, {"3. Bo the Chief of the Ys in 0 AD", "Pop 5FP2 Score 100 CH", "Rating 2%"}, 0},
      {{50, 1, 5, 42, "Bo", "Ys"}, 3, {"4. Bo the Lord of the Ys in 5 AD", "Pop 42FP2 Score 50 LO", "Rating 2%"}, 0},
      {{50, 2, 5, 100, "Bo", "Ys"}, 5, {"6. Bo the Prince of the Ys in 5 AD", "Pop 1FP0FP10FP2 Score 50 PR", "Rating 3%"}, 0},
      // A difficulty past the ranks: no title, no mark after the score, one table problem.
      {{100, 5, 5, 42, "Bo", "Ys"}, 0, {"1. Bo the  of the Ys in 5 AD", "Pop 42FP2 Score 100", "Rating 12%"}, 1},
      // Twenty letters show sixteen; the line then passes the screen and loses its year.
      {{100, 3, 5, 42, "ABCDEFGHIJKLMNOPQRST", "Qs"}, 0, {"1. ABCDEFGHIJKLMNOP the King of the Qs", "Pop 42FP2 Score 100 KI", "Rating 8%"}, 0},
      {{-32768, 3, -32768, 42, "Bo", "Ys"}, 0, {"- empty -"}, 0},
      {{0, 0, 0, 0, "Bo", "Ys"}, 0, {"- empty -"}, 0},
  };
  ASSERT_EQ(dos_text_width(front()->port, "ABCD"), 32) << "font 1 advances 8";
  // The expected ratings are score * (difficulty + 1) / 50 in signed 16 bits. 1000 * 5 / 50 is
  // 100, while 7000 * 5 = 35000 wraps to -30536 and gives -610. Widening this arithmetic would
  // change the second case to 700.
  for (const Case& c : cases) {
    put(c.index, c.record);
    // The counter adds up over the cases, so only the difference across this call is compared.
    const uint32_t before = dos_data_counter(kDosCountTable);
    EXPECT_EQ(lines_of(c.index), c.lines) << c.lines[0];
    EXPECT_EQ(dos_data_counter(kDosCountTable) - before, c.table_problems) << c.lines[0];
  }
  // The year's magnitude in 32 bits: -32768 reads 32768.
  put(0, {10, 0, -32768, 1, "A", "B"});
  EXPECT_EQ(lines_of(0)[0], "1. A the Chief of the B in 32768 BC");
}

TEST_F(DosFameTest, TheFirstLineLosesItsYearFrom312PixelsOr316OnThePc98Page) {
  // 38 characters (304 pixels) fit both; 39 (312) fit only the 640 x 400 page; 40 (320) neither.
  const char* nations[] = {"Qs", "Qsx", "Qsxy"};
  const char* vga[] = {"1. Al the Emperor of the Qs in 3000 BC", "1. Al the Emperor of the Qsx",
                       "1. Al the Emperor of the Qsxy"};
  const char* pc98[] = {"1. Al the Emperor of the Qs in 3000 BC", "1. Al the Emperor of the Qsx in 3000 BC",
                        "1. Al the Emperor of the Qsxy"};
  for (int32_t index : {0, 2}) {
    // This also empties the entries and sets font 1 again, so both layouts measure the same texts
    // with the same advance.
    look(index);
    ASSERT_EQ(front()->port->scale, index == 2 ? 2 : 1);
    // With an advance of 8 the widths go 304, 312, 320, so these cases place the limit of the 640
    // x 400 page above 312 and no higher than 320.
    for (int32_t k = 0; k < 3; ++k) {
      put(0, {1000, 4, -3000, 1205, "Al", nations[k]});
      EXPECT_EQ(lines_of(0)[0], index == 2 ? pc98[k] : vga[k]) << index << " " << nations[k];
    }
  }
}

TEST_F(DosFameTest, FiveRowsShowEntriesZeroToFourOrTheSixthInTheFifthsPlace) {
  const char* leaders[] = {"Aa", "Bbb", "Cccc", "Ddddd", "Eeeeee", "Fffffff"};
  // Leader names of different lengths and falling scores give each entry its own ink, so a wrong
  // entry in a row is noticed.
  for (int32_t i = 0; i < kDosFameEntries; ++i) put(i, {static_cast<int16_t>(900 - 100 * i), 1, 1900, 300, leaders[i], "Qs"});
  struct Case {
    uint16_t highlight;
    int32_t entries[5];
    int32_t marked_row;  // -1 none
  };
  // Highlights 5 and 4 both mark the last row, but only 5 changes which entry it shows. 0xFFFF
  // stands for no highlight.
  const Case cases[] = {{5, {0, 1, 2, 3, 5}, 4}, {4, {0, 1, 2, 3, 4}, 4}, {1, {0, 1, 2, 3, 4}, 1}, {0xFFFF, {0, 1, 2, 3, 4}, -1}};
  for (const Case& c : cases) {
    // The starts follow each other without an end, so each must repaint the page in full;
    // otherwise the band on row 4 would still be there when row 1 is marked.
    dos_fame_start(e(), c.highlight, 0, 1000);
    const DosSurface* page = &front()->pages[0];
    for (int32_t row = 0; row < 5; ++row) {
      // The step of 26 equals the band's height: a band ends at y + 23 and the next row's would
      // begin at y + 24, so marking one row leaves the neighbours' corners white.
      const int32_t y = 40 + 26 * row;
      const std::string line = lines_of(c.entries[row])[0];
      EXPECT_EQ(line.substr(0, 2), std::to_string(c.entries[row] + 1) + ".");
      EXPECT_EQ(ink(page, y), ink_of_text(line, y)) << "row " << row << " highlight " << c.highlight;
      // The band from (4, y - 2), 296 x 26, turns the white to yellow on the highlighted row only.
      EXPECT_EQ(dos_draw_pixel(page, 4, y - 2), row == c.marked_row ? 14 : 15) << row << " " << c.highlight;
      EXPECT_EQ(dos_draw_pixel(page, 299, y + 23), row == c.marked_row ? 14 : 15);
      EXPECT_EQ(dos_draw_pixel(page, 3, y - 2), 15);
      EXPECT_EQ(dos_draw_pixel(page, 300, y), 15);
    }
    EXPECT_EQ(dos_draw_count(page, 80, 32, 161, 1, 14), 161) << "the line under the headings";
  }
  // All entries empty: five rows of the empty text, no band whatever the highlight.
  for (int32_t i = 0; i < kDosFameEntries; ++i) put(i, {-1, 0, 0, 0, "", ""});
  dos_fame_start(e(), 2, 0, 2000);
  for (int32_t row = 0; row < 5; ++row) {
    EXPECT_EQ(ink(&front()->pages[0], 40 + 26 * row), ink_of_text("- empty -", 40 + 26 * row)) << row;
    EXPECT_EQ(dos_draw_pixel(&front()->pages[0], 4, 38 + 26 * row), 15);
  }
}

TEST_F(DosFameTest, TheStatesReportTheirStepsAndFollowTheGamesWindow) {
  dos_fame_end(e(), 500);
  EXPECT_TRUE(city_steps().empty()) << "an end while idle reports nothing";
  EXPECT_EQ(st().highlight, -1);
  const uint32_t before = dos_data_counter(22);
  // 0xFFFF is kept as the signed value -1, which the first step's value shows further down.
  dos_fame_start(e(), 0xFFFF, 1, 1000);
  EXPECT_EQ(dos_data_counter(22), before);
  EXPECT_EQ(dos_fame_waiting(e()), 1);
  EXPECT_EQ(dos_fame_waiting_key(e()), 1);
  // The window: only template 148, only the first, cleared by its destruction or a new window.
  window(kWinEvDialogCreated, 0x510, 147);
  EXPECT_EQ(dos_fame_value(e()), 0);
  window(kWinEvDialogCreated, 0x520, 148);
  window(kWinEvDialogCreated, 0x530, 148);
  EXPECT_EQ(dos_fame_value(e()), 0x520);
  window(kWinEvDestroyed, 0x530);
  EXPECT_EQ(dos_fame_value(e()), 0x520);
  window(kWinEvDestroyed, 0x520);
  EXPECT_EQ(dos_fame_value(e()), 0);
  window(kWinEvDialogCreated, 0x540, 148);
  // A plain creation event for the noted handle means that the old window is gone, so the handle
  // is dropped instead of being taken for the dialog.
  window(kWinEvCreated, 0x540);
  EXPECT_EQ(dos_fame_value(e()), 0) << "a reused handle";
  window(kWinEvDialogCreated, 0x550, 148);
  // A second start counts a sequencing problem and draws the new highlight.
  put(3, {500, 2, 1800, 300, "Al", "Qs"});
  // Entry 3 has just been filled because an empty entry gets no band. Its row begins at 40 + 78 =
  // 118, so the band's first line is 116.
  dos_fame_start(e(), 3, 0, 2000);
  EXPECT_EQ(dos_data_counter(22), before + 1);
  EXPECT_EQ(st().highlight, 3);
  EXPECT_EQ(dos_fame_waiting(e()), 0);
  EXPECT_EQ(dos_fame_value(e()), 0) << "the start forgets the window";
  EXPECT_EQ(dos_draw_pixel(&front()->pages[0], 4, 40 + 26 * 3 - 2), 14);
  window(kWinEvDialogCreated, 0x560, 148);
  EXPECT_EQ(dos_fame_value(e()), 0x560);
  dos_fame_end(e(), 3000);
  EXPECT_EQ(dos_fame_showing(e()), 0);
  EXPECT_EQ(dos_fame_value(e()), 0) << "after the end, though the game's dialog lives";
  window(kWinEvDialogCreated, 0x570, 148);
  EXPECT_EQ(st().dialog, 0) << "noted only while showing";
  dos_fame_end(e(), 3500);
  // Two starts and one end; the ends at 500 and 3500 came while nothing was showing and add no
  // step.
  ASSERT_EQ(city_steps().size(), 3u);
  const CityStep& a = city_steps()[0];
  // Name and mark are joined into one string, so a single comparison covers both.
  EXPECT_EQ(a.name + a.mark, "fameO3:00D7");
  EXPECT_EQ(a.kind, 1);
  EXPECT_EQ(a.time, 1000u);
  EXPECT_EQ(a.value, -1);
  EXPECT_EQ(city_steps()[1].value, 3);
  const CityStep& z = city_steps()[2];
  EXPECT_EQ(z.name + z.mark, "fame_endO3:050B");
  EXPECT_EQ(z.time, 3000u);
  EXPECT_EQ(z.value, 3) << "the highlight stays";
}

TEST_F(DosFameTest, TheTitleModuleStartsItFromTheMenuAndAtTheGamesEnd) {
  dos_title_set_state(e(), 2, 100);
  // The second argument tells the two halves of the game's call apart: 1 brings the screen up and
  // 2 takes it down.
  call(56, 1, 0x11E00847, {0}, 1000);
  EXPECT_EQ(dos_fame_waiting_key(e()), 1);
  EXPECT_EQ(dos_replica_active(e(), 7), 1);
  EXPECT_EQ(dos_replica_active(e(), 105), 0);
  call(56, 2, 0x11E00847, {}, 1500);
  EXPECT_EQ(dos_fame_showing(e()), 0);
  EXPECT_EQ(dos_replica_active(e(), 7), 0);
  dos_title_set_state(e(), 9, 2000);
  // This time the argument 4 becomes the highlight, and replicas 105 and 25 are active as well.
  call(56, 1, 0x108006E5, {4}, 2100);
  EXPECT_EQ(st().highlight, 4) << "the call's first argument";
  EXPECT_EQ(dos_replica_active(e(), 105), 1);
  EXPECT_EQ(dos_replica_active(e(), 25), 1);
  call(56, 2, 0x108006E5, {}, 2200);
  EXPECT_EQ(dos_replica_active(e(), 105), 0);
  std::vector<std::string> names;
  for (const CityStep& s : city_steps()) names.push_back(s.name);
  // Each start is followed by its own end, with no step doubled between the two routes.
  EXPECT_EQ(names, (std::vector<std::string>{"fame", "fame_end", "fame", "fame_end"}));
}

TEST_F(DosFameTest, ThePc98PageTakesItsSchemeFromTheStartAndPlacesItsRows) {
  look(2);
  for (int32_t i = 0; i < kDosFameEntries; ++i) put(i, {static_cast<int16_t>(900 - 100 * i), 1, 1900, 300, "Al", "Qs"});
  struct Case {
    int32_t waits, scheme;
    int32_t background, heading;
  };
  // The page keeps the low four bits of the scheme's colours.
  for (const Case& c : {Case{1, 1, 26, 19}, Case{0, 3, 18, 16}}) {
    // A start that waits takes scheme 1, the other takes scheme 3. In the low four bits, 26 and 19
    // become 10 and 3, and 18 and 16 become 2 and 0.
    EXPECT_EQ(dos_scheme_colour(c.scheme, 0), c.background);
    EXPECT_EQ(dos_scheme_colour(c.scheme, 2), c.heading);
    dos_fame_start(e(), 0xFFFF, c.waits, 1000);
    const DosSurface* page = &front()->pages[0];
    EXPECT_EQ(dos_draw_pixel(page, 0, 0), c.background & 15);
    EXPECT_EQ(dos_draw_pixel(page, 639, 399), c.background & 15);
    EXPECT_GT(dos_draw_count(page, 0, 32, 640, 32, static_cast<uint8_t>(c.heading & 15)), 0)
        << "the headings in the scheme's colour 2";
    // The ends 80 and 240 double to 160 and 480, both included, which makes 321 pixels and not
    // twice 161.
    EXPECT_EQ(dos_draw_count(page, 160, 64, 321, 1, 14), 321) << "the line at full resolution";
    for (int32_t row = 0; row < 5; ++row) {
      // This is twice the 320 x 200 place, 2 * (40 + 26 * row).
      const int32_t y = 80 + 52 * row;
      EXPECT_GT(dos_draw_count(page, 8, y, 600, 16, 0), 0) << "line 1 at " << y;
      EXPECT_EQ(dos_draw_count(page, 0, y + 16, 32, 16, 7), 0) << "line 2 starts at x 32";
      EXPECT_GT(dos_draw_count(page, 32, y + 16, 600, 16, 7), 0);
      EXPECT_GT(dos_draw_count(page, 20, y + 32, 600, 16, 12), 0) << "line 3 at x 20";
      EXPECT_EQ(dos_draw_count(page, 0, y + 48, 640, 4, 0) + dos_draw_count(page, 0, y + 48, 640, 4, 7), 0)
          << "the rows are 52 apart";
    }
  }
}

TEST_F(DosFameTest, GoldensFromTheTitleMenuAndAfterAGame) {
  const char* names[] = {"fame_vga.png", "fame_ega.png", "fame_pc98.png"};
  for (int32_t index = 0; index < 3; ++index) {
    look(index);
    put(0, {1200, 4, 1990, 1205, "Ada", "Qorians"});
    put(1, {800, 2, -3000, 42, "Bel", "Moravs"});
    put(2, {400, 0, 1650, 100, "Cyr", "Tolks"});
    // Entries 3 and 4 stay empty, so the left picture ends in two empty rows, while the right one
    // shows this entry in the fifth row.
    put(5, {300, 1, 1700, 5, "Dun", "Ashen"});
    const DosSurface& page = front()->pages[0];
    const int32_t w = page.width, h = page.height;
    std::vector<uint32_t> all(static_cast<size_t>(w * 2 * h));
    for (int32_t n = 0; n < 2; ++n) {
      // The left picture has no highlight and waits, as from the menu; the right one highlights
      // entry 5 and does not wait.
      dos_fame_start(e(), n == 0 ? 0xFFFF : 5, n == 0 ? 1 : 0, 1000);
      // The page is a reference to the front page, which the next start draws over, so the picture
      // has to be taken before the loop goes on.
      const std::vector<uint32_t> pic = dos_draw_test_picture(&page);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) all[static_cast<size_t>(y * w * 2 + x + n * w)] = pic[static_cast<size_t>(y * w + x)];
    }
    dos_expect_golden(all.data(), w * 2, h, names[index]);
  }
}

// No machine: g_hallOfFame cannot be read.
class DosFameUnread : public DosDrawTest {};

TEST_F(DosFameUnread, AFailedReadCountsOnceAndShowsFiveEmptyRows) {
  DosDrawEngine engine(0);
  dos_engine_reset(engine.get());
  engine.port()->font = 1;
  const uint32_t before = dos_data_counter(22);
  dos_fame_start(engine.get(), 1, 0, 1000);
  // The failure counts once for the whole read, not once for each entry, and the screen is showing
  // all the same.
  EXPECT_EQ(dos_data_counter(22), before + 1);
  EXPECT_EQ(engine->fame.showing, 1);
  const DosSurface* page = &engine.front()->pages[0];
  DosPort scratch = engine.front()->ports[3];
  // The font must equal the one set on the engine's port above, or the same words would leave
  // different pixels.
  scratch.font = 1;
  dos_fill_rect(engine.get(), &scratch, 0, 0, 320, 200, 15);
  for (int32_t row = 0; row < 5; ++row) dos_draw_text_plain(engine.get(), &scratch, "- empty -", 8, 40 + 26 * row, 0);
  // Comparison starts at 40, below the headings and the line under them, which the scratch page
  // lacks. Every pixel from there on must match, so a band for the requested highlight 1 would
  // fail the test.
  for (int32_t y = 40; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x)
      ASSERT_EQ(dos_draw_pixel(page, x, y), dos_draw_pixel(&engine.front()->pages[3], x, y)) << x << " " << y;
}

}  // namespace
