// The EGA colour model: the default registers' colours, colour numbers converted, the extra
// colours, the dither map of an E0 chunk, the 16-colour mode on a double-size screen, and the
// start-up check on the synthetic DOS edition and editions it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dos/draw/dos_ega.h"
#include "dos/draw/dos_primitives.h"
#include "dos/dos_module_parts.h"
#include "dos_draw_fixture.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

struct DosEgaRgb {
  uint8_t r, g, b;
  bool operator==(const DosEgaRgb&) const = default;
};

DosEgaRgb dos_ega_entry(const DosPalette& p, int32_t i) { return {p.rgb[3 * i], p.rgb[3 * i + 1], p.rgb[3 * i + 2]}; }

TEST(DosEga, DefaultRegistersGiveTheSixteenColours) {
  static constexpr DosEgaRgb kWant[16] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                          {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                          {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                          {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  DosDrawEngine ega(1);
  uint8_t table[kDosEgaAttributes];
  dos_ega_default_attributes(table);
  EXPECT_EQ(table[6], 0x06);
  EXPECT_EQ(table[14], 0x16);
  EXPECT_EQ(table[16], 0);
  DosPalette p{};
  dos_ega_palette(ega, &p, table);
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(dos_ega_entry(p, i), kWant[i]) << i;
  EXPECT_EQ(p.changes, 1u);
  // The colour number 8 is register 0x10, grey.
  EXPECT_EQ(dos_ega_register(8), 0x10);
  EXPECT_EQ(dos_ega_register(0x9E), 0x16);
  // After the reset both EGA screens hold that palette.
  EXPECT_EQ(dos_ega_entry(dos_back_screen(ega)->palette, 6), (DosEgaRgb{42, 21, 0}));
  EXPECT_EQ(dos_sixteen_colours(ega), 1);
}

TEST(DosEga, ExtraColoursFillEntriesSixteenToThirtyOneOrLeaveThemBlack) {
  DosDrawEngine pc98(2);
  Pc98Picture colours{};
  colours.palette[0] = 8;
  colours.palette[1] = 15;
  colours.palette[47] = 1;
  DosScreen* back = dos_back_screen(pc98);
  std::memset(back->palette.rgb + 48, 9, 48);
  dos_set_extra_colours(pc98, &colours);
  EXPECT_EQ(dos_extra_colours_set(pc98), 1);
  EXPECT_EQ(dos_ega_entry(back->palette, 16), (DosEgaRgb{34, 63, 0}));
  EXPECT_EQ(dos_ega_entry(back->palette, 31), (DosEgaRgb{0, 0, 4}));
  dos_set_extra_colours(pc98, nullptr);
  EXPECT_EQ(dos_extra_colours_set(pc98), 0);
  for (int32_t i = 16; i < 32; ++i) EXPECT_EQ(dos_ega_entry(back->palette, i), (DosEgaRgb{0, 0, 0})) << i;
  // The double-size front screen keeps its palette and shows page 0.
  DosScreen* front = pc98.front();
  front->palette.rgb[0] = 17;
  front->shown_page = 2;
  dos_screen_set_sixteen(pc98, front, 1);
  EXPECT_EQ(front->palette.rgb[0], 17);
  EXPECT_EQ(front->shown_page, 0);
}

TEST(DosEga, AnEZeroChunkSetsItsPairsAndKeepsTheRest) {
  DosScreen screen{};
  std::memset(screen.ega_map, 0x5A, sizeof screen.ega_map);
  DosPicture picture{};
  picture.ega_map_seen = 1;
  picture.ega_first = 100;
  picture.ega_last = 103;
  picture.ega_count = 4;
  const uint8_t bytes[4] = {0x21, 0x43, 0x65, 0x87};
  std::memcpy(picture.ega_map, bytes, 4);
  dos_screen_set_ega_map(&screen, &picture);
  EXPECT_EQ(screen.ega_map[0], 1);
  const uint8_t want[8] = {2, 1, 4, 3, 6, 5, 8, 7};
  EXPECT_EQ(std::memcmp(screen.ega_map + 201, want, 8), 0);
  EXPECT_EQ(screen.ega_map[200], 0x5A);
  EXPECT_EQ(screen.ega_map[209], 0x5A);
  // A malformed chunk leaves the map out of use; a 256-colour screen is left alone.
  picture.ega_map_bad = 1;
  dos_screen_set_ega_map(&screen, &picture);
  EXPECT_EQ(screen.ega_map[0], 0);
  screen.vga = 1;
  picture.ega_map_bad = 0;
  dos_screen_set_ega_map(&screen, &picture);
  EXPECT_EQ(screen.ega_map[0], 0);
}

TEST(DosEga, SetupCutsItsMessageToTheBuffer) {
  dos_data_close();
  char message[10];
  std::memset(message, 'x', sizeof message);
  EXPECT_EQ(dos_ega_setup(message, sizeof message), -1);
  EXPECT_EQ(std::string(message), std::string("DOS EGA needs").substr(0, 9));
  char untouched[4] = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(dos_ega_setup(untouched, 0), -1);
  EXPECT_EQ(untouched[0], 'a');
}

class DosEgaSetup : public DosDrawTest {};

TEST_F(DosEgaSetup, PassesOnTheSyntheticEditionAndReadsItsTable) {
  char message[160];
  EXPECT_EQ(dos_ega_setup(message, sizeof message), 0) << message;
  EXPECT_EQ(message[0], 0);
  uint8_t table[kDosEgaAttributes];
  EXPECT_EQ(dos_read_ega_table(table), 0);
  uint8_t defaults[kDosEgaAttributes];
  dos_ega_default_attributes(defaults);
  EXPECT_EQ(std::memcmp(table, defaults, kDosEgaAttributes), 0);
}

TEST_F(DosEgaSetup, ApplyReadsTheProgramsTableOnlyOnSixteenColourScreens) {
  DosDrawEngine ega(1), vga(0);
  DosScreen* screen = ega.front();
  std::memset(screen->ega_attributes, 0x17, kDosEgaAttributes);
  const uint32_t changes = screen->palette.changes;
  dos_screen_apply_ega_palette(ega, screen);
  EXPECT_EQ(screen->ega_attributes[8], 0x10);
  EXPECT_EQ(dos_ega_entry(screen->palette, 8), (DosEgaRgb{21, 21, 21}));
  EXPECT_EQ(screen->palette.changes, changes + 1);
  // A 256-colour screen is left as it is.
  DosScreen* v = vga.front();
  std::memset(v->ega_attributes, 0x17, kDosEgaAttributes);
  dos_screen_apply_ega_palette(vga, v);
  EXPECT_EQ(v->ega_attributes[0], 0x17);
}

TEST(DosEgaRefusal, ApplyWithoutTheTableCountsANoteAndKeepsTheDefaults) {
  dos_data_close();
  DosDrawEngine ega(1);
  DosScreen* screen = ega.front();
  std::memset(screen->ega_attributes, 0x17, kDosEgaAttributes);
  const uint32_t before = dos_data_counter(3);
  dos_screen_apply_ega_palette(ega, screen);
  EXPECT_EQ(dos_data_counter(3), before + 1);
  EXPECT_EQ(dos_ega_entry(screen->palette, 6), (DosEgaRgb{42, 21, 0}));
}

TEST(DosEgaRefusal, NamesTheFirstMalformedPictureInListOrder) {
  DosEdition edition = dos_draw_edition();
  std::vector<std::string> bad;
  for (int32_t n = 0; n < kDosFileCount && bad.size() < 2; ++n) {
    const DosFileEntry entry = dos_file_entry(n);
    if (entry.membership != kDosRequired || entry.kind != kDosKindPicture) continue;
    PicSpec spec;
    spec.width = 16;
    spec.height = 10;
    spec.pixels.assign(160, 1);
    spec.ega_map = {1, 2, 3};
    spec.extra_chunks = {dos_pic_chunk("E0", Bytes{0, 0, 9})};  // a second map chunk
    edition.files[entry.name] = dos_pic_build(spec, entry.size);
    bad.push_back(entry.name);
  }
  ASSERT_EQ(bad.size(), 2u);
  DosEditionSource source(edition);
  source.pinned_table = pinned_table_for(&source.edition, nullptr);
  pinned_install(source.pinned_table.rows.data(), static_cast<uint32_t>(source.pinned_table.rows.size()));
  ASSERT_EQ(dos_data_open(), 0) << dos_data_error_text();
  char message[160];
  EXPECT_EQ(dos_ega_setup(message, sizeof message), -1);
  EXPECT_EQ(std::string(message), "DOS EGA: " + bad[0] + "'s EGA colour table (its E0 chunk) is malformed.");
  dos_data_close();
}

}  // namespace
