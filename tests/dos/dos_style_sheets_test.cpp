// Style picture sheets: every VGA row's slots against the coordinate code of its source, the
// alias, repeat and variant rows, the derived EGA table and its converted pictures, the lookups'
// counters and the build's failures with their rows.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "dos/core/dos_ops.h"
#include "dos/dos_routines.h"
#include "dos/draw/dos_style_sheets.h"
#include "host/host_pinned.h"
#include "dos_draw_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_picture.h"
#include "support/dos_edition.h"

namespace {

constexpr uint16_t kSheetsMain[8] = {15, 7, 4, 9, 5, 6, 14, 12};
constexpr uint16_t kSheetsSecond[8] = {1, 8, 3, 13, 11, 2, 6, 5};

// The five sources with their pixels; TORCH.PIC 13 x 14 unless told.
struct SheetsSources {
  explicit SheetsSources(uint16_t torch_w = 13, uint16_t torch_h = 14) {
    for (int32_t s = 0; s < kDosSheetSources; ++s) {
      const uint16_t w = s == 4 ? torch_w : 320, h = s == 4 ? torch_h : 200;
      pixels[s] = dos_sheet_source_pixels(s, w, h);
      pictures[s] = DosPicture{};
      pictures[s].width = static_cast<int16_t>(w);
      pictures[s].height = static_cast<int16_t>(h);
      pictures[s].pixels = pixels[s].data();
      given[s] = &pictures[s];
    }
  }
  std::array<Bytes, kDosSheetSources> pixels;
  std::array<DosPicture, kDosSheetSources> pictures;
  const DosPicture* given[kDosSheetSources];
};

// Each pixel of a piece against the source's pixel (after the variant recolouring) at origin + (i, j).
void sheets_expect_cut(const DosPiece* piece, int32_t source, int32_t x0, int32_t y0, int32_t w, int32_t h,
                       const char* what, const std::function<uint8_t(int32_t, int32_t, int32_t)>& colour = {}) {
  ASSERT_NE(piece, nullptr) << what;
  ASSERT_EQ(piece->width, w) << what;
  ASSERT_EQ(piece->height, h) << what;
  const int32_t height = source == 4 ? 14 : 200;
  for (int32_t j = 0; j < h; ++j)
    for (int32_t i = 0; i < w; ++i) {
      const uint8_t want = colour ? colour(source, x0 + i, y0 + j) : dos_sheet_source_pixel(source, x0 + i, y0 + j, height);
      ASSERT_EQ(piece->pixels[j * w + i], want) << what << " at " << i << "," << j;
    }
}

uint32_t sheets_count(int32_t n) { return dos_data_counter(n); }

TEST(DosStyleSheets, VgaRowsCutTheirRectanglesByTheTable) {
  DosDrawEngine engine(0);
  SheetsSources src;
  int32_t failing = 99;
  ASSERT_EQ(dos_style_sheets_build_vga(engine.get(), src.given, kSheetsMain, kSheetsSecond, &failing), 0);
  int32_t rows = 0;
  const DosSheetDescriptor* table = dos_style_sheet_table(&rows);
  ASSERT_EQ(rows, 26);
  for (int32_t r = 0; r < rows; ++r) {
    const DosSheetDescriptor& row = table[r];
    if (row.type != 0 && row.type != 4) continue;
    for (int32_t k = 0; k < row.count; ++k) {
      const int32_t slot = row.first + (k / row.per_row) * row.row_step + (k % row.per_row) * row.step;
      const int32_t x = row.x + (k % row.per_row) * row.x_step, y = row.y + (k / row.per_row) * row.y_step;
      const std::string what = "row " + std::to_string(r) + " item " + std::to_string(k);
      sheets_expect_cut(dos_style_picture(engine.get(), row.kind, slot), row.source, x, y, row.width, row.height,
                        what.c_str());
    }
  }
  // The torch is one record in two places; the repeat row shows slot 96's piece.
  const DosPiece* torch = dos_style_picture(engine.get(), 14, 0);
  EXPECT_EQ(dos_style_picture(engine.get(), 10, 7), torch);
  EXPECT_EQ(torch->width, 13);
  EXPECT_EQ(torch->height, 14);
  const DosPiece* p96 = dos_style_picture(engine.get(), 1, 96);
  EXPECT_EQ(dos_style_picture(engine.get(), 1, 97), p96);
  EXPECT_EQ(dos_style_picture(engine.get(), 1, 111), p96);
  EXPECT_EQ(dos_style_picture(engine.get(), 1, 113), dos_style_picture(engine.get(), 1, 112));
  EXPECT_NE(dos_style_picture(engine.get(), 1, 112), p96);
  EXPECT_EQ(engine.get()->sheets.vga.owners[dos_style_slot(10, 7)], dos_style_slot(14, 0));
}

TEST(DosStyleSheets, LookupsCountTheirReasons) {
  DosDrawEngine engine(0);
  const uint32_t closed = sheets_count(kDosCountClosed);
  EXPECT_EQ(dos_style_picture(engine.get(), 10, 7), nullptr);
  EXPECT_EQ(sheets_count(kDosCountClosed), closed + 1);
  SheetsSources src;
  ASSERT_EQ(dos_style_sheets_build_vga(engine.get(), src.given, kSheetsMain, kSheetsSecond, nullptr), 0);
  const uint32_t range = sheets_count(1), uncut = sheets_count(0);
  EXPECT_EQ(dos_style_picture(engine.get(), 15, 0), nullptr);
  EXPECT_EQ(dos_style_picture(engine.get(), 0, 3), nullptr);
  EXPECT_EQ(dos_style_picture(engine.get(), 1, -1), nullptr);
  EXPECT_EQ(dos_style_picture(engine.get(), -1, 0), nullptr);
  EXPECT_EQ(sheets_count(1), range + 4);
  EXPECT_NE(dos_style_picture(engine.get(), 0, 2), nullptr);
  EXPECT_EQ(dos_style_picture(engine.get(), 1, 160), nullptr);
  EXPECT_EQ(dos_style_picture(engine.get(), 1, 191), nullptr);
  EXPECT_EQ(sheets_count(0), uncut + 2);
  EXPECT_EQ(sheets_count(1), range + 4);
  // Freed: closed again, and the generation moved at build and free.
  const uint32_t generation = dos_style_sheets_generation(engine.get());
  dos_style_sheets_reset(engine.get());
  EXPECT_EQ(dos_style_sheets_generation(engine.get()), generation + 1);
  EXPECT_EQ(dos_style_sheets_vga(engine.get()), nullptr);
  EXPECT_EQ(dos_style_picture(engine.get(), 10, 7), nullptr);
  EXPECT_EQ(sheets_count(kDosCountClosed), closed + 2);
}

// Variant v's band: rows 128-159 taken from 32 rows below; with main 15 colour 15 becomes 11, else
// with main 7 colour 7 becomes 3; then 10 becomes the main colour and 2 the second.
uint8_t sheets_variant(int32_t v, int32_t source, int32_t x, int32_t y) {
  const bool band = y >= 128 && y < 160;
  uint8_t c = dos_sheet_source_pixel(source, x, band ? y + 32 : y, 200);
  if (!band) return c;
  const uint8_t m = static_cast<uint8_t>(kSheetsMain[v]), second = static_cast<uint8_t>(kSheetsSecond[v]);
  if (m == 15 && c == 15) c = 11;
  if (m == 7 && c == 7) c = 3;
  if (c == 10) c = m;
  if (c == 2) c = second;
  return c;
}

TEST(DosStyleSheets, UnitVariantsRecolourTheBand) {
  DosDrawEngine engine(0);
  SheetsSources src;
  ASSERT_EQ(dos_style_sheets_build_vga(engine.get(), src.given, kSheetsMain, kSheetsSecond, nullptr), 0);
  for (int32_t v = 0; v < 8; ++v)
    for (int32_t u = 0; u < 28; ++u) {
      const int32_t x = 1 + (u % 20) * 16, y = u < 20 ? 129 : 145;
      const std::string what = "variant " + std::to_string(v) + " unit " + std::to_string(u);
      sheets_expect_cut(dos_style_picture(engine.get(), 10, 64 + 32 * v + u), 2, x, y, 15, 15, what.c_str(),
                        [v](int32_t s, int32_t px, int32_t py) { return sheets_variant(v, s, px, py); });
    }
  // The worked colours: unit 0 at x 1-15 holds bands 2, 7, 10 and 15 from column 1 on.
  struct Worked {
    int32_t variant, column;
    uint8_t colour;
  };
  const Worked kWorked[] = {{0, 11, 11}, {0, 7, 15}, {0, 0, 1}, {0, 3, 7},   // main 15, second 1
                            {1, 3, 3},   {1, 7, 7},  {1, 0, 8}, {1, 11, 15},  // main 7, second 8
                            {2, 3, 7},   {2, 7, 4},  {2, 0, 3}, {2, 11, 15}}; // main 4, second 3
  for (const Worked& w : kWorked)
    EXPECT_EQ(dos_style_picture(engine.get(), 10, 64 + 32 * w.variant)->pixels[w.column], w.colour)
        << "variant " << w.variant << " column " << w.column;
  // All eight variants are distinct pieces; slots 92-95 of each variant stay empty.
  EXPECT_NE(dos_style_picture(engine.get(), 10, 64 + 7 * 32 + 27), nullptr);
  EXPECT_EQ(dos_style_picture(engine.get(), 10, 64 + 28), nullptr);
  EXPECT_EQ(engine.get()->sheets.vga.piece_count, 1u + 3 + 96 + 4 + 32 + 4 + 8 + 8 + 1 + 30 + 60 + 4 + 7 + 8 + 9 + 16 + 8 +
                                                        1 + 1 + 28 * 8);
}

TEST(DosStyleSheets, EgaSetCutsTerrainFromTheConvertedSprites) {
  DosDrawEngine engine(1);
  SheetsSources src;
  // SPRITES.PIC maps colours 0-99 to pairs; others keep their low four bits.
  DosPicture& sprites = src.pictures[3];
  sprites.ega_map_seen = 1;
  sprites.ega_first = 0;
  sprites.ega_last = 99;
  sprites.ega_count = 100;
  for (int32_t c = 0; c < 100; ++c) sprites.ega_map[c] = static_cast<uint8_t>((c % 16) << 4 | (15 - c % 16));
  DosBinding binding{};
  for (int32_t s = 0; s < 5; ++s) binding.pictures[s] = src.given[s];
  int32_t failing = 99;
  ASSERT_EQ(dos_style_sheets_build_ega(engine.get(), &binding, kSheetsMain, kSheetsSecond, &failing), 0);
  EXPECT_EQ(dos_style_sheets_ega_built(engine.get()), 1);
  EXPECT_EQ(dos_style_sheets_vga(engine.get()), nullptr);
  int32_t rows = 0;
  const DosSheetDescriptor* table = dos_style_sheet_descriptors(&rows);
  ASSERT_EQ(rows, 20);
  for (int32_t r = 0; r < rows; ++r) EXPECT_NE(table[r].source, 1) << r;
  // Kind 1 holds 0, 16 ... 176 and 1, 17 ... 177 only.
  for (int32_t n = 0; n < 192; ++n) {
    const bool cut = n % 16 < 2 && n < 178;
    EXPECT_EQ(dos_style_picture(engine.get(), 1, n) != nullptr, cut) << n;
  }
  for (int32_t n = 0; n < 32; ++n) EXPECT_EQ(dos_style_picture(engine.get(), 2, n), nullptr) << n;
  for (int32_t n = 0; n < 4; ++n) EXPECT_EQ(dos_style_picture(engine.get(), 3, n), nullptr) << n;
  // Slot 16: the second cell of row 0, each pixel the map's nibble by parity.
  const DosPiece* cell = dos_style_picture(engine.get(), 1, 16);
  ASSERT_NE(cell, nullptr);
  for (int32_t j = 0; j < 16; ++j)
    for (int32_t i = 0; i < 16; ++i) {
      const int32_t x = 16 + i, y = j;
      const uint8_t c = dos_sheet_source_pixel(3, x, y, 200);
      const uint8_t want = c < 100 ? ((x + y) % 2 == 0 ? c % 16 : 15 - c % 16) : c & 15;
      ASSERT_EQ(cell->pixels[j * 16 + i], want) << i << "," << j;
    }
  // The second terrain row: cells of y 16, the last at x 176.
  const auto converted = [](int32_t s, int32_t x, int32_t y) {
    const uint8_t c = dos_sheet_source_pixel(s, x, y, 200);
    return static_cast<uint8_t>(c < 100 ? ((x + y) % 2 == 0 ? c % 16 : 15 - c % 16) : c & 15);
  };
  sheets_expect_cut(dos_style_picture(engine.get(), 1, 1), 3, 0, 16, 16, 16, "(1, 1)", converted);
  sheets_expect_cut(dos_style_picture(engine.get(), 1, 177), 3, 176, 16, 16, 16, "(1, 177)", converted);
  sheets_expect_cut(dos_style_picture(engine.get(), 1, 176), 3, 176, 0, 16, 16, "(1, 176)", converted);
  // SP299.PIC without a map converts to its low four bits; TORCH.PIC stays as it is.
  sheets_expect_cut(dos_style_picture(engine.get(), 0, 1), 0, 202, 142, 41, 58, "kind 0",
                    [](int32_t s, int32_t x, int32_t y) { return static_cast<uint8_t>(dos_sheet_source_pixel(s, x, y, 200) & 15); });
  sheets_expect_cut(dos_style_picture(engine.get(), 10, 7), 4, 0, 0, 13, 14, "torch");
}

TEST(DosStyleSheets, FailedBuildsNameTheirRowAndLeaveNothing) {
  DosDrawEngine engine(0);
  struct Case {
    const char* what;
    int32_t source;     // the source changed, -1 none
    uint16_t w, h;
    bool sixteen;
    int32_t vga_row, ega_row;  // -1: built
  };
  const Case kCases[] = {
      {"torch 320 x 200", 4, 320, 200, false, 0, 0},
      {"torch missing", 4, 0, 0, false, 0, 0},
      {"SP299 small", 0, 160, 100, false, 1, 1},
      {"TER257 small", 1, 160, 100, false, 2, -1},
      {"SP257 packed", 2, 320, 200, true, 10, -1},
      {"SPRITES missing", 3, 0, 0, false, -1, 2},
  };
  for (const Case& c : kCases) {
    SheetsSources src;
    DosPicture* p = &src.pictures[c.source];
    if (c.w == 0) {
      src.given[c.source] = nullptr;
    } else {
      src.pixels[c.source] = dos_sheet_source_pixels(c.source, c.w, c.h);
      p->width = static_cast<int16_t>(c.w);
      p->height = static_cast<int16_t>(c.h);
      p->pixels = src.pixels[c.source].data();
      p->sixteen = c.sixteen ? 1 : 0;
    }
    int32_t failing = 99;
    const uint32_t generation = dos_style_sheets_generation(engine.get());
    EXPECT_EQ(dos_style_sheets_build_vga(engine.get(), src.given, kSheetsMain, kSheetsSecond, &failing),
              c.vga_row < 0 ? 0 : 9)
        << c.what;
    if (c.vga_row >= 0) {
      EXPECT_EQ(failing, c.vga_row) << c.what;
      EXPECT_EQ(dos_style_sheets_vga(engine.get()), nullptr) << c.what;
      EXPECT_GT(dos_style_sheets_generation(engine.get()), generation) << c.what;
    }
    DosBinding binding{};
    for (int32_t s = 0; s < 5; ++s) binding.pictures[s] = src.given[s];
    failing = 99;
    EXPECT_EQ(dos_style_sheets_build_ega(engine.get(), &binding, kSheetsMain, kSheetsSecond, &failing),
              c.ega_row < 0 ? 0 : 9)
        << c.what;
    if (c.ega_row >= 0) {
      EXPECT_EQ(failing, c.ega_row) << c.what;
      EXPECT_EQ(dos_style_sheets_ega(engine.get()), nullptr) << c.what;
    }
    dos_style_sheets_reset(engine.get());
  }
}

TEST(DosStyleSheets, CheckRefusesBadDescriptors) {
  SheetsSources src;
  struct Case {
    const char* what;
    DosSheetDescriptor row;
  };
  const Case kCases[] = {
      {"kind 15", {15, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 8, 8}},
      {"per row 0", {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 8, 8}},
      {"count 0", {0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 8, 8}},
      {"slot past the kind", {0, 0, 0, 2, 1, 0, 2, 2, 0, 0, 0, 0, 8, 8}},
      {"repeat at 0", {1, 1, 1, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"alias kind 15", {10, 15, 2, 7, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}},
      {"alias slot past", {10, 14, 2, 7, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0}},
      {"whole count 2", {10, 4, 4, 0, 1, 0, 2, 2, 0, 0, 0, 0, 13, 14}},
      {"cut from the torch", {0, 4, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 8, 8}},
      {"width 0", {0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 8}},
      {"past the right", {0, 0, 0, 0, 1, 0, 2, 2, 300, 0, 12, 0, 12, 8}},
      {"past the bottom", {0, 0, 0, 0, 1, 0, 1, 1, 0, 193, 0, 0, 8, 8}},
      {"x negative", {0, 0, 0, 0, 1, 0, 1, 1, -1, 0, 0, 0, 8, 8}},
      {"type 5", {0, 0, 5, 0, 1, 0, 1, 1, 0, 0, 0, 0, 8, 8}},
      {"variant past the kind", {10, 2, 3, 96, 1, 0, 1, 1, 0, 0, 0, 0, 8, 8}},
  };
  const DosSheetDescriptor good = {0, 0, 0, 0, 1, 0, 3, 3, 0, 192, 16, 0, 8, 8};
  uint32_t pieces = 0, pixels = 0;
  int32_t failing = 99;
  ASSERT_EQ(dos_sheet_set_check(&good, 1, src.given, &pieces, &pixels, &failing), 0);
  EXPECT_EQ(pieces, 3u);
  EXPECT_EQ(pixels, 3u * 64);
  for (const Case& c : kCases) {
    const DosSheetDescriptor rows[2] = {good, c.row};
    failing = 99;
    EXPECT_EQ(dos_sheet_set_check(rows, 2, src.given, &pieces, &pixels, &failing), 9) << c.what;
    EXPECT_EQ(failing, 1) << c.what;
  }
  // The last variant's slot 64 + 224 + 31 = 319 still fits; a first of 65 does not.
  DosSheetDescriptor variants = {10, 2, 3, 64, 1, 0, 32, 32, 0, 0, 8, 0, 8, 8};
  EXPECT_EQ(dos_sheet_set_check(&variants, 1, src.given, &pieces, &pixels, &failing), 0);
  EXPECT_EQ(pieces, 256u);
  variants.first = 65;
  EXPECT_EQ(dos_sheet_set_check(&variants, 1, src.given, &pieces, &pixels, &failing), 9);
}

TEST(DosStyleSheets, BuildRefusesASlotFilledTwiceOrAnEmptyAlias) {
  DosDrawEngine engine(0);
  SheetsSources src;
  const DosSheetDescriptor twice[2] = {{0, 0, 0, 0, 1, 0, 2, 2, 0, 0, 8, 0, 8, 8},
                                       {0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 8, 8}};
  const DosSheetDescriptor empty_alias[1] = {{10, 14, 2, 7, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}};
  const DosSheetDescriptor empty_repeat[1] = {{1, 1, 1, 5, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0}};
  DosStyleSheetSet set{};
  int32_t failing = 99;
  EXPECT_EQ(dos_sheet_set_build(engine.get(), &set, twice, 2, src.given, kSheetsMain, kSheetsSecond, &failing), 9);
  EXPECT_EQ(failing, 1);
  EXPECT_EQ(set.pieces, nullptr);
  EXPECT_EQ(set.filled, 0u);
  EXPECT_EQ(dos_sheet_set_build(engine.get(), &set, empty_alias, 1, src.given, kSheetsMain, kSheetsSecond, &failing), 9);
  EXPECT_EQ(failing, 0);
  EXPECT_EQ(dos_sheet_set_build(engine.get(), &set, empty_repeat, 1, src.given, kSheetsMain, kSheetsSecond, &failing), 9);
  EXPECT_EQ(failing, 0);
}

TEST(DosStyleSheets, OverrideWinsOnlyInSixteenColours) {
  DosDrawEngine ega(1);
  DosDrawEngine vga(0);
  SheetsSources src;
  DosBinding binding{};
  for (int32_t s = 0; s < 5; ++s) binding.pictures[s] = src.given[s];
  ASSERT_EQ(dos_style_sheets_build_ega(ega.get(), &binding, kSheetsMain, kSheetsSecond, nullptr), 0);
  ASSERT_EQ(dos_style_sheets_build_vga(vga.get(), src.given, kSheetsMain, kSheetsSecond, nullptr), 0);
  static DosPiece piece{};
  static const DosPiece* slots[kDosStyleSlots]{};
  slots[dos_style_slot(1, 16)] = &piece;
  for (DosEngine* e : {ega.get(), vga.get()}) {
    const uint32_t generation = dos_style_sheets_generation(e);
    dos_style_override_set(e, slots);
    EXPECT_EQ(dos_style_sheets_generation(e), generation + 1);
  }
  EXPECT_EQ(dos_style_picture(ega.get(), 1, 16), &piece);
  EXPECT_EQ(dos_style_picture(ega.get(), 1, 17), ega.get()->sheets.ega.slots[dos_style_slot(1, 17)]);
  EXPECT_NE(dos_style_picture(vga.get(), 1, 16), &piece);
  dos_style_override_set(ega.get(), nullptr);
  EXPECT_NE(dos_style_picture(ega.get(), 1, 16), &piece);
}

// The data set opened with the engine's routines installed: the DOS VGA instance's sets are cut
// from its pictures and freed when it closes; a TORCH.PIC of 320 x 200 makes it unusable.
TEST(DosStyleSheetsData, TheDataSetCutsTheVgaInstancesSheets) {
  const DosRoutines saved = dos_routines;
  dos_install_routines();
  DosEngine* vga = dos_instance(0);
  {
    DosDrawData data;
    ASSERT_EQ(data.opened(), 0) << dos_data_error_text();
    ASSERT_NE(dos_style_sheets_vga(vga), nullptr);
    ASSERT_NE(dos_style_sheets_ega(vga), nullptr);
    const DosPiece* torch = dos_style_sheets_vga(vga)->slots[dos_style_slot(10, 7)];
    sheets_expect_cut(torch, 4, 0, 0, 13, 14, "torch");
    sheets_expect_cut(dos_style_sheets_vga(vga)->slots[dos_style_slot(7, 1)], 2, 16, 64, 16, 16, "kind 7");
  }
  EXPECT_EQ(dos_style_sheets_vga(vga), nullptr);
  EXPECT_EQ(dos_style_sheets_ega(vga), nullptr);
  {
    DosEdition edition = dos_draw_edition();
    PicSpec torch;
    torch.width = 320;
    torch.height = 200;
    torch.pixels = Bytes(320 * 200, 1);
    edition.files["TORCH.PIC"] = dos_pic_build(torch, static_cast<uint32_t>(edition.files["TORCH.PIC"].size()));
    DosEditionSource source(edition);
    source.pinned_table = pinned_table_for(&source.edition, nullptr);
    pinned_install(source.pinned_table.rows.data(), static_cast<uint32_t>(source.pinned_table.rows.size()));
    EXPECT_NE(dos_data_open(), 0);
    const std::string text = dos_data_error_text();
    EXPECT_EQ(text.rfind("TORCH.PIC in ", 0), 0u) << text;
    EXPECT_NE(text.find(" cannot be decoded (the shape cut)."), std::string::npos) << text;
    EXPECT_EQ(dos_style_sheets_vga(vga), nullptr);
    dos_data_close();
  }
  dos_routines = saved;
}

}  // namespace
