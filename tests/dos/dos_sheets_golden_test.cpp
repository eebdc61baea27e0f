// Contact sheets of the three instances' style sheets cut from the synthetic editions (every slot
// in its cell, empty slots dark), each with its torch pointer below at four times its size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pointer.h"
#include "dos/draw/dos_style_sheets.h"
#include "dos_draw_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "support/dos_edition.h"

namespace {

// Renders each style-sheet slot of three engines into one image per engine and compares it with a
// stored PNG. The test loads the synthetic PC-98 edition and binds the game data, then builds
// engine 0 through the VGA path and engines 1 and 2 through the EGA path, with the base pictures
// cut for engine 2. contact_sheet then lays the slots out 26 to a row and draws the pointer below
// them. It overwrites both screens' palettes and the pointer shape, so an engine is changed by
// being drawn.
constexpr int32_t kContactColumns = 26, kContactCell = 34;

// Indices from 32 up get a fixed false colour. The factor 97 is odd, so no two of them share a red
// value; index 32 gives red 32, green 96 and blue 96.
uint32_t contact_rgb(uint8_t c) {
  if (c < 32) return dos_draw_test_rgb(c);
  return 0xFF000000u | ((c * 97u) & 0xFF) << 16 | ((c * 57u + 64) & 0xFF) << 8 | ((c * 23u + 128) & 0xFF);
}

std::vector<uint32_t> contact_sheet(DosEngine* e, int32_t* height) {
  const int32_t rows = (kDosStyleSlots + kContactColumns - 1) / kContactColumns;
  const int32_t width = kContactColumns * kContactCell;
  *height = rows * kContactCell + 4 * 32 + 8;
  // The strip below the cells leaves 4 rows, then room for 32 pointer rows at four times their
  // size. The pointer loop does not clip, so a taller image must enlarge this strip.
  std::vector<uint32_t> out(static_cast<size_t>(width) * *height, 0xFF202020u);
  int32_t slot = 0;
  // The slot number runs on across the kinds and advances in the loop header, so an empty slot
  // still uses up its cell.
  for (int32_t kind = 0; kind < kDosStyleKinds; ++kind)
    for (int32_t n = 0; n < dos_style_sheet_size(kind); ++n, ++slot) {
      const int32_t x0 = (slot % kContactColumns) * kContactCell + 1, y0 = (slot / kContactColumns) * kContactCell + 1;
      const DosPiece* p = dos_style_picture(e, kind, n);
      if (!p) continue;
      const int32_t scale = p->scale == 2 ? 2 : 1, pw = p->width * scale, ph = p->height * scale;
      for (int32_t y = 0; y < kContactCell - 2; ++y)
        for (int32_t x = 0; x < kContactCell - 2; ++x)
          out[(y0 + y) * width + x0 + x] = x < pw && y < ph ? contact_rgb(p->pixels[y * pw + x]) | 0xFF000000u : 0xFF000000u;
    }
  // The pointer in a ramp of colours on both screens.
  for (DosScreen* screen : {dos_front_screen(e), dos_back_screen(e)}) {
    for (int32_t i = 0; i < 256; ++i) {
      screen->palette.rgb[3 * i] = static_cast<uint8_t>(i * 5 % 64);
      screen->palette.rgb[3 * i + 1] = static_cast<uint8_t>(i * 11 % 64);
      screen->palette.rgb[3 * i + 2] = static_cast<uint8_t>(i * 17 % 64);
    }
    dos_palette_touch(e, &screen->palette);
  }
  dos_set_pointer_shape(e, 0);
  dos_pointer_update(e);
  const DosPointerImage* torch = dos_pointer_image(e);
  if (torch && !torch->hidden) {
    const int32_t top = rows * kContactCell + 4;
    for (int32_t y = 0; y < torch->height * 4; ++y)
      for (int32_t x = 0; x < torch->width * 4; ++x) {
        const uint32_t px = torch->pixels[(y / 4) * torch->width + x / 4];
        out[(top + y) * width + 4 + x] = px ? px : 0xFF606060u;
      }
  }
  return out;
}

class DosSheetsGolden : public DosDrawTest {};

TEST_F(DosSheetsGolden, ContactSheetsOfTheThreeInstances) {
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr), 1);
  {
    // The inner scope destroys the engines before the PC-98 set is closed.
    DosDrawEngine engines[3] = {DosDrawEngine(0), DosDrawEngine(1), DosDrawEngine(2)};
    DosBinding binding{};
    uint16_t main_colours[8]{}, second_colours[8]{};
    ASSERT_EQ(dos_data_bind(&binding, main_colours, second_colours), 0);
    ASSERT_EQ(dos_style_sheets_build_vga(engines[0], binding.pictures, main_colours, second_colours, nullptr), 0);
    for (int32_t i = 1; i < 3; ++i)
      ASSERT_EQ(dos_style_sheets_build_ega(engines[i], &binding, main_colours, second_colours, nullptr), 0);
    ASSERT_EQ(dos_base_pictures_cut(engines[2], nullptr), 0);
    const char* const kNames[3] = {"sheets_vga.png", "sheets_ega.png", "sheets_pc98.png"};
    for (int32_t i = 0; i < 3; ++i) {
      int32_t height = 0;
      const std::vector<uint32_t> picture = contact_sheet(engines[i], &height);
      dos_expect_golden(picture.data(), kContactColumns * kContactCell, height, kNames[i]);
    }
  }
  dos_pc98_close();
}

}  // namespace
