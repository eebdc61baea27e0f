// Full-page pictures. The VGA and EGA forms take the picture's E0 map into the screen whether or
// not anything is drawn, and the palette after a refused draw too, as the DOS program did.
#include "dos/draw/dos_page_picture.h"

#include <cstring>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_palette.h"
#include "dos/draw/dos_pc98_set.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Puts decoded full-screen pictures on a screen page and their colours in the screen's palette,
// with draw and palette as separate requests. A doubled screen swaps the picture for its PC-98
// counterpart and hands over to the raw form; other screens copy rows directly or send them
// through the EGA row writer. A page counts as usable only when its number is valid, it has pixels
// and its size matches exactly, which is what keeps the fixed-size row copies in bounds.
DosSurface* page_of(DosScreen* screen, int32_t page, int32_t width, int32_t height) {
  if (page < 0 || page >= kDosPages) return nullptr;
  DosSurface* s = &screen->pages[page];
  return s->pixels && s->width == width && s->height == height ? s : nullptr;
}

}  // namespace

int32_t dos_page_show_picture_raw(DosEngine* engine, DosScreen* screen, int32_t page, const Pc98Picture* picture,
                                  int32_t draw, int32_t palette) {
  if (!picture || !picture->pixels) {
    dos_data_count(kDosNoteFile);
    return 0;
  }
  if (draw) {
    DosSurface* s = page_of(screen, page, kPc98Width, kPc98Height);
    if (!s) {
      dos_data_count(kDosNoteFile);
      return 0;
    }
    for (uint32_t y = 0; y < kPc98Height; ++y)
      std::memcpy(s->pixels + static_cast<size_t>(y) * s->pitch, picture->pixels + y * kPc98Width, kPc98Width);
    dos_surface_dirty(s, 0, 0, s->width, s->height);
  }
  // A refused draw has already returned, so here the palette changes only after a successful draw
  // or when none was asked for.
  if (palette) dos_pc98_palette_from16(engine, &screen->palette, picture);
  return 1;
}

int32_t dos_page_load_picture(DosEngine* engine, DosScreen* screen, int32_t page, const DosPicture* picture,
                              int32_t draw, int32_t palette) {
  if (dos_screen_form(screen)->doubled) {
    const Pc98Picture* pc98 = dos_pc98_picture_for(picture);
    if (!pc98) {
      dos_data_count(kDosNoteFile);
      return 0;
    }
    return dos_page_show_picture_raw(engine, screen, page, pc98, draw, palette);
  }
  // Must come before the rows are drawn, because dos_put_pixel_row reads the screen's map for each
  // pixel.
  dos_screen_set_ega_map(screen, picture);
  int32_t result = 1;
  if (draw) {
    DosSurface* s = page_of(screen, page, 320, 200);
    if (!s || !picture || !picture->pixels || picture->width != 320 || picture->height != 200) {
      dos_data_count(kDosNoteFile);
      result = 0;
    } else {
      for (int32_t y = 0; y < 200; ++y) {
        const uint8_t* row = picture->pixels + static_cast<size_t>(y) * 320;
        // A width of 320 is already a multiple of 16, so the EGA row writer's rounding reads
        // nothing past the row.
        if (screen->vga) std::memcpy(s->pixels + static_cast<size_t>(y) * s->pitch, row, 320);
        else dos_put_pixel_row(engine, s, 0, y, row, 320);
      }
      dos_surface_dirty(s, 0, 0, s->width, s->height);
    }
  }
  // Runs even when result is 0; a missing picture or palette is ignored by the callee.
  if (palette) dos_screen_palette_from_picture(engine, screen, picture);
  return result;
}
