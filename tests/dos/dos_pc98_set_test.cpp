// The PC-98 set by name with its notes, the DOS pictures' PC-98 stand-ins, the 4-bit levels and
// the 16-step fades, the synthetic set's sheets, and full-page pictures in the three styles.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_page_picture.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_sheet.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_files.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Checks PC-98 lookups, page loads and level conversion against the DOS and synthetic PC-98 sets.
// The fixture loads both sets once, so its tests share them along with running note counters; a
// test therefore reads a counter first and compares the difference, never a total. Page tests
// build their own engines, numbered 0 for VGA, 1 for 16 colours and 2 for the double-size PC-98
// page, and follow a picture from lookup to page pixels and palette. The level and fade tests need
// no loaded set, and the closed test needs the PC-98 set to be shut.
uint32_t dos_set_note(int32_t n) { return dos_data_counter(n); }

// The DOS file list's index of a name, or -1.
int32_t dos_set_dos_index(const char* name) {
  // The comparison is exact in case, unlike the PC-98 lookup, so callers must spell the name as
  // the file list does.
  for (int32_t i = 0; i < kDosFileCount; ++i)
    if (std::strcmp(dos_file_entry(i).name, name) == 0) return i;
  return -1;
}

// The DOS data set and the synthetic PC-98 set, loaded once for the suite.
class DosPc98SetTest : public DosDrawTest {
 protected:
  // Static suite hooks are not virtual: this one hides the base's, so the base must be called by
  // name or the DOS data would not be loaded.
  static void SetUpTestSuite() {
    DosDrawTest::SetUpTestSuite();
    // The reader's context parameter is a plain void pointer, hence the cast on the const edition.
    loaded_ = dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr);
  }
  static void TearDownTestSuite() {
    // Closed in reverse order of loading, before the base teardown. The closed test further down
    // relies on the set being shut here.
    dos_pc98_close();
    DosDrawTest::TearDownTestSuite();
  }
  void SetUp() override {
    DosDrawTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs its lookups against
    // a set that failed to load.
    ASSERT_EQ(loaded_, 1);
  }
  static inline int32_t loaded_ = 0;
};

TEST_F(DosPc98SetTest, NamesMatchWholeAndWithoutCaseOnly) {
  const Pc98Picture* logo = dos_pc98_picture_at(static_cast<uint32_t>(dos_pc98_index("LOGO.PIC")));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(dos_pc98_picture("logo.pic"), logo);
  EXPECT_EQ(dos_pc98_picture("LoGo.PiC"), logo);
  // Five misses follow before the count is checked: a name cut short, a name too long, a null
  // name, a data file asked for as a picture, and a picture asked for as a file.
  const uint32_t files = dos_set_note(kDosNoteFile);
  EXPECT_EQ(dos_pc98_picture("LOGO.PI"), nullptr);
  EXPECT_EQ(dos_pc98_picture("LOGO.PICX"), nullptr);
  EXPECT_EQ(dos_pc98_picture(nullptr), nullptr);
  EXPECT_EQ(dos_pc98_picture("SPDATA.DAT"), nullptr);  // not a picture
  // Starts non-zero so that the 0 expected after the failed lookup proves the call wrote it.
  uint32_t size = 9;
  EXPECT_EQ(dos_pc98_file("LOGO.PIC", &size), nullptr);  // pictures are only kept decoded
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(dos_set_note(kDosNoteFile), files + 5);
  const uint8_t* spdata = dos_pc98_file("spdata.dat", &size);
  ASSERT_NE(spdata, nullptr);
  EXPECT_EQ(size, 360u);
  EXPECT_EQ(std::memcmp(spdata, pc98_edition().files.at("SPDATA.DAT").data(), 360), 0);
  // Still five: a lookup that succeeds leaves no note.
  EXPECT_EQ(dos_set_note(kDosNoteFile), files + 5);
}

TEST_F(DosPc98SetTest, DosPicturesFindTheirPc98PictureAndCustomShowsChange) {
  const DosPicture* custom = dos_data_picture(dos_set_dos_index("CUSTOM.PIC"));
  ASSERT_NE(custom, nullptr);
  // The two sets use different names for this picture, so a lookup by the DOS name alone would not
  // find it.
  EXPECT_EQ(dos_pc98_picture_for(custom), dos_pc98_picture("CHANGE.PIC"));
  const DosPicture* logo = dos_data_picture(dos_set_dos_index("LOGO.PIC"));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(dos_pc98_picture_for(logo), dos_pc98_picture("LOGO.PIC"));
  const uint32_t files = dos_set_note(kDosNoteFile);
  DosPicture loose{};
  EXPECT_EQ(dos_pc98_picture_for(&loose), nullptr);  // not one of the intake's pictures
  EXPECT_EQ(dos_pc98_picture_for(nullptr), nullptr);
  // One note for the loose record and one for the null pointer.
  EXPECT_EQ(dos_set_note(kDosNoteFile), files + 2);
}

TEST_F(DosPc98SetTest, SyntheticSheetsParseWithTheFramesTheScreensNeed) {
  struct Case {
    const char* name;
    uint16_t frames;
  };
  const Case kCases[] = {{"BASE1.SPC", 119}, {"BASE2.SPC", 197}, {"ARMY1.SPC", 112}, {"ARMY2.SPC", 119},
                         {"NUKE1.SPC", 28},  {"BIRTH7.SPC", 4}};
  for (const Case& c : kCases) {
    uint32_t size = 0;
    const uint8_t* data = dos_pc98_file(c.name, &size);
    ASSERT_NE(data, nullptr) << c.name;
    DosSpriteSheet sheet{};
    ASSERT_EQ(dos_pc98_sheet_parse(data, size, &sheet), kDosSheetSound) << c.name;
    // The table holds minimum frame counts, so a sheet may have more. The size check below uses
    // the sheet's own last frame, not the table's.
    EXPECT_GE(sheet.count, c.frames) << c.name;
    int32_t w = 0, h = 0;
    dos_pc98_frame_size(&sheet, sheet.count - 1, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
  }
}

TEST_F(DosPc98SetTest, Pc98PageTakesThePictureAndItsSixteenLevels) {
  DosDrawEngine pc98(2);
  DosScreen* screen = pc98.front();
  ASSERT_EQ(screen->double_size, 1);
  const DosPicture* custom = dos_data_picture(dos_set_dos_index("CUSTOM.PIC"));
  const Pc98Picture* change = dos_pc98_picture("CHANGE.PIC");
  ASSERT_NE(change, nullptr);
  const uint32_t changes = screen->palette.changes;
  ASSERT_EQ(dos_page_load_picture(pc98, screen, 1, custom, 1, 1), 1);
  DosSurface* page = &screen->pages[1];
  int32_t wrong = 0;
  // Compared row by row because the page's pitch need not be 640; the sum counts differing rows,
  // not pixels.
  for (int32_t y = 0; y < 400; ++y) wrong += std::memcmp(page->pixels + y * page->pitch, change->pixels + y * 640, 640) != 0;
  EXPECT_EQ(wrong, 0);
  // 48 values are 16 colours of three components, each converted from a 4-bit level.
  for (int32_t i = 0; i < 48; ++i) EXPECT_EQ(screen->palette.rgb[i], dos_pc98_component(change->palette[i])) << i;
  EXPECT_EQ(screen->palette.changes, changes + 1);
  // Page 4: refused before the palette.
  const uint32_t files = dos_set_note(kDosNoteFile);
  EXPECT_EQ(dos_page_load_picture(pc98, screen, 4, custom, 1, 1), 0);
  EXPECT_EQ(dos_set_note(kDosNoteFile), files + 1);
  EXPECT_EQ(screen->palette.changes, changes + 1);
  // No PC-98 picture: the lookup's note and this one.
  EXPECT_EQ(dos_page_load_picture(pc98, screen, 0, nullptr, 1, 1), 0);
  // Three since the count was read: one for page 4, then two for the null picture.
  EXPECT_EQ(dos_set_note(kDosNoteFile), files + 3);

  // The raw form does not look at the double-size flag.
  const Pc98Picture* logo = dos_pc98_picture("LOGO.PIC");
  // Cleared just for this call to show that the raw form still draws, then put back.
  screen->double_size = 0;
  EXPECT_EQ(dos_page_show_picture_raw(pc98, screen, 2, logo, 1, 0), 1);
  screen->double_size = 1;
  // The last row stands for the whole picture: it matches only if the copy reached row 399.
  EXPECT_EQ(std::memcmp(screen->pages[2].pixels + 399 * screen->pages[2].pitch, logo->pixels + 399 * 640, 640), 0);
  EXPECT_EQ(dos_page_show_picture_raw(pc98, screen, 2, nullptr, 1, 0), 0);
}

// A picture of the DOS files with an E0 map (the synthetic edition's SP257.PIC has one).
const DosPicture* dos_set_mapped_picture() {
  for (int32_t i = 0; i < kDosFileCount; ++i) {
    const DosFileEntry e = dos_file_entry(i);
    const size_t n = std::strlen(e.name);
    // The length test comes first because a name under four characters would put the suffix
    // pointer before the start of the string.
    if (n < 4 || std::strcmp(e.name + n - 4, ".PIC") != 0) continue;
    const DosPicture* p = dos_data_picture(i);
    // The full 320 x 200 size is required because the tests index and compare 64,000 bytes of this
    // picture.
    if (p && p->pixels && p->width == 320 && p->height == 200 && p->ega_map_seen && !p->ega_map_bad) return p;
  }
  return nullptr;
}

TEST_F(DosPc98SetTest, EgaPageShowsEveryPixelAsOneOfItsDitherPairByParity) {
  const DosPicture* picture = dos_set_mapped_picture();
  ASSERT_NE(picture, nullptr);
  DosDrawEngine ega(1);
  DosScreen* screen = ega.front();
  ASSERT_EQ(screen->vga, 0);
  const uint32_t changes = screen->palette.changes;
  ASSERT_EQ(dos_page_load_picture(ega, screen, 0, picture, 1, 1), 1);
  EXPECT_EQ(screen->palette.changes, changes);  // 16 colours: the palette stays
  const DosSurface* page = &screen->pages[0];
  int32_t wrong = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      const uint8_t c = picture->pixels[y * 320 + x];
      uint8_t pair = 0;  // colours past the picture's map keep the fresh screen's empty pairs
      // The map is indexed from ega_first, and both ends of the range count. With ega_first 16,
      // colour 18 would read entry 2.
      if (c >= picture->ega_first && c <= picture->ega_last) pair = picture->ega_map[c - picture->ega_first];
      // Even x + y takes the high four bits, odd the low four. A pair of 0x2E gives 2 at (0, 0)
      // and 14 at (1, 0).
      const int32_t want = (x + y) % 2 == 0 ? pair >> 4 : pair & 15;
      // The count rises only on a mismatch, since && stops early on a match. The first five are
      // described in detail and the rest are just counted.
      if (dos_draw_pixel(page, x, y) != want && wrong++ < 5)
        ADD_FAILURE() << x << "," << y << " c " << int(c) << " got " << int(dos_draw_pixel(page, x, y)) << " want " << want
                      << " range " << int(picture->ega_first) << "-" << int(picture->ega_last);
    }
  EXPECT_EQ(wrong, 0);
  const std::vector<uint32_t> golden = dos_draw_test_picture(page);
  dos_expect_golden(golden.data(), 320, 200, "page_picture_ega.png");
}

TEST_F(DosPc98SetTest, VgaPageCopiesAndRefusalsKeepTheMapAndThePalette) {
  const DosPicture* picture = dos_set_mapped_picture();
  ASSERT_NE(picture, nullptr);
  DosDrawEngine vga(0);
  DosScreen* screen = vga.front();
  ASSERT_EQ(dos_page_load_picture(vga, screen, 0, picture, 1, 0), 1);
  // One compare of 64,000 bytes works because the VGA page's rows are 320 bytes apart with no gap.
  EXPECT_EQ(std::memcmp(screen->pages[0].pixels, picture->pixels, 64000), 0);
  const uint32_t files = dos_set_note(kDosNoteFile);
  EXPECT_EQ(dos_page_load_picture(vga, screen, 4, picture, 1, 0), 0);
  EXPECT_EQ(dos_set_note(kDosNoteFile), files + 1);

  // Without the draw flag the map is still taken (16-colour screen) and the answer is 1.
  DosDrawEngine ega(1);
  DosScreen* ega_screen = ega.front();
  // Cleared first so that the 1 expected below can only come from the load.
  ega_screen->ega_map[0] = 0;
  // Page 4 is not refused here, because with the draw flag off no page is needed.
  EXPECT_EQ(dos_page_load_picture(ega, ega_screen, 4, picture, 0, 0), 1);
  EXPECT_EQ(ega_screen->ega_map[0], 1);

  // A 320 x 176 picture: nothing drawn, "dos_file", and the palette still taken in 256 colours.
  std::vector<uint8_t> pixels(320 * 176, 5);
  DosPicture short_one{};
  short_one.width = 320;
  short_one.height = 176;
  // The record borrows the vector's buffer, so the vector has to outlive the load below.
  short_one.pixels = pixels.data();
  short_one.has_palette = 1;
  // First and last are both 0, which makes a range of one colour, with components 1, 2 and 3.
  short_one.palette_first = 0;
  short_one.palette_last = 0;
  short_one.palette[0] = 1;
  short_one.palette[1] = 2;
  short_one.palette[2] = 3;
  // The source is filled with 5 and the page with 0, so a single copied pixel would bring the
  // count of zeros below 64,000.
  std::memset(screen->pages[1].pixels, 0, 64000);
  const uint32_t changes = screen->palette.changes;
  EXPECT_EQ(dos_page_load_picture(vga, screen, 1, &short_one, 1, 1), 0);
  // Two since the count was read: page 4 and the short picture. The load without drawing added
  // none.
  EXPECT_EQ(dos_set_note(kDosNoteFile), files + 2);
  EXPECT_EQ(dos_draw_count(&screen->pages[1], 0, 0, 320, 200, 0), 64000);
  EXPECT_GT(screen->palette.changes, changes);
  EXPECT_EQ(screen->palette.rgb[0], 1);
  EXPECT_EQ(screen->palette.rgb[2], 3);
}

TEST(DosPc98Levels, ConvertBothWaysAndRoundTrip) {
  struct Case {
    uint8_t level, component;
  };
  // The pairs follow level * 63 / 15 rounded to the nearest: 3 gives 12.6, so 13, and 8 gives
  // 33.6, so 34.
  const Case kCases[] = {{0, 0}, {1, 4}, {3, 13}, {8, 34}, {13, 55}, {15, 63}};
  for (const Case& c : kCases) {
    EXPECT_EQ(dos_pc98_component(c.level), c.component);
    EXPECT_EQ(dos_pc98_level(c.component), c.level);
  }
  // Components that no level produces go to the nearest one: 2 * 15 / 63 is 0.48, so 0, and 61 *
  // 15 / 63 is 14.52, so 15.
  EXPECT_EQ(dos_pc98_level(2), 0);
  EXPECT_EQ(dos_pc98_level(61), 15);
  for (uint8_t l = 0; l < 16; ++l) EXPECT_EQ(dos_pc98_level(dos_pc98_component(l)), l);

  DosDrawEngine engine(2);
  DosPalette palette{};
  uint8_t levels[48];
  for (int32_t i = 0; i < 48; ++i) levels[i] = static_cast<uint8_t>(i % 16);
  // Index 48 is the first component past the sixteen colours, marked to catch a conversion that
  // writes too far.
  palette.rgb[48] = 44;
  const uint32_t global = dos_palettes_generation(engine);
  dos_pc98_palette_from16b(engine, &palette, levels);
  // The whole conversion counts as one change, not one for each component.
  EXPECT_EQ(palette.changes, 1u);
  EXPECT_EQ(dos_palettes_generation(engine), global + 1);
  EXPECT_EQ(palette.rgb[8], 34);
  EXPECT_EQ(palette.rgb[48], 44);  // entry 16 untouched
  uint8_t back[48] = {};
  dos_palette_to_pc98(&palette, back);
  EXPECT_EQ(std::memcmp(back, levels, 48), 0);
}

TEST(DosPc98Levels, SixteenStepFadesSpreadTheirMovesEvenly) {
  uint8_t target[48] = {};
  target[0] = 3;
  target[1] = 1;
  target[2] = 15;
  uint8_t levels[48], acc[48];
  // Must come before the first step: both arrays are uninitialised until this call fills them. The
  // last argument, 0 for up and 1 for down, has to match the one given to the steps.
  dos_copy_palette16(levels, acc, target, 0);
  std::vector<int32_t> up3, up1, up15;
  for (int32_t step = 0; step < 16; ++step) {
    dos_pc98_palette_step(levels, acc, target, 0);
    up3.push_back(levels[0]);
    up1.push_back(levels[1]);
    up15.push_back(levels[2]);
  }
  // Level 3 rises on calls 6, 11 and 16, so the moves lie five calls apart.
  EXPECT_EQ(up3, (std::vector<int32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
  EXPECT_EQ(up1, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  // Even the largest target stays at 0 on the first call and then gains one per call, so stopping
  // after 15 calls would leave it at 14.
  EXPECT_EQ(up15, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(levels[3], 0);
  // Down from the source to black.
  dos_copy_palette16(levels, acc, target, 1);
  EXPECT_EQ(levels[0], 3);
  for (int32_t step = 0; step < 16; ++step) dos_pc98_palette_step(levels, acc, target, 1);
  EXPECT_EQ(levels[0], 0);
  EXPECT_EQ(levels[1], 0);
  EXPECT_EQ(levels[2], 0);
}

TEST(DosPc98Closed, EveryLookupByNameCountsClosed) {
  // The counts below hold only with the set shut, so the test stops here if another suite left it
  // open.
  ASSERT_EQ(dos_data_pc98_present(), 0);
  const uint32_t closed = dos_set_note(kDosNoteClosed), files = dos_set_note(kDosNoteFile);
  uint32_t size = 7;
  EXPECT_EQ(dos_pc98_file("SPDATA.DAT", &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(dos_pc98_picture("LOGO.PIC"), nullptr);
  EXPECT_EQ(dos_set_note(kDosNoteClosed), closed + 2);
  // A lookup in a shut set counts as closed and not also as a missing file.
  EXPECT_EQ(dos_set_note(kDosNoteFile), files);
}

}  // namespace
