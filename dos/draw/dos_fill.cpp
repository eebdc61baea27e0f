// The filled rectangle with the DOS EGA program's dither pairs and raster modes, and the page
// fill and page show of a DOS screen. The fill keeps the DOS program's unsigned 16-bit edge tests,
// so a rectangle whose left edge alone is negative draws nothing.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"

namespace {

int16_t w16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// The row's pixels [x, right] of a scale-1 surface when wholly inside, else null.
uint8_t* fill_run(DosSurface* s, int32_t x, int32_t right, int32_t row) {
  if (x < 0 || row < 0) return nullptr;
  if (s->screen_page && s->pitch == 320) {
    if (right >= 320 || row >= 200 || (row + 1) * 320 > s->height * s->pitch) return nullptr;
  } else if (right >= s->width || row >= s->height) {
    return nullptr;
  }
  return s->pixels + static_cast<size_t>(row) * s->pitch + static_cast<size_t>(x);
}

}  // namespace

int32_t dos_ega_dither_pair(uint8_t colour, uint8_t* first, uint8_t* second) {
  if (colour == 0x80 || colour == 0xFF) {
    *first = colour == 0x80 ? 2 : 15;
    *second = colour == 0x80 ? 3 : 14;
    return 1;
  }
  *first = *second = static_cast<uint8_t>(colour & 15);
  return 0;
}

void dos_fill_rect(DosEngine* engine, DosPort* port, int32_t x_in, int32_t y_in, int32_t w_in, int32_t h_in,
                   int32_t colour) {
  DosSurface* s = port->surface;
  const bool ega = dos_surface_ega_screen(engine, s) != nullptr;
  const int16_t w = w16(w_in), h = w16(h_in);
  if (w <= 0 || h <= 0) return;
  uint8_t pair[2];
  int32_t mode = 0;
  if (ega) {
    dos_ega_dither_pair(static_cast<uint8_t>(colour), &pair[0], &pair[1]);
    mode = (colour >> 8) & 3;
  } else {
    pair[0] = pair[1] = static_cast<uint8_t>(colour);
  }
  int16_t x = w16(x_in), y = w16(y_in);
  if (port->scale != 2) {
    x = w16(x + port->origin_x);
    y = w16(y + port->origin_y);
  }
  if (y < 0) return;
  const int16_t bottom = w16(y + h - 1);
  if (bottom < y) return;
  const uint16_t left = static_cast<uint16_t>(x), right = static_cast<uint16_t>(w16(x + w - 1));
  if (right < left) return;  // the same for every row
  if (right == left && (left == 0 || x == *dos_surface_mode_word(s))) return;
  int32_t parity = y & 1;
  const uint8_t mask = dos_ega_mask(engine, s);
  Rect u{};
  for (int32_t r = y; r <= bottom; ++r) {
    if (s->screen_page && s->pitch == 320 && r >= 200) {
      dos_data_count(kDosNoteOob);
      continue;
    }
    uint8_t* run = mode == 0 && port->scale != 2 ? fill_run(s, left, right, r) : nullptr;
    if (run) {
      // Every pixel inside: the plain colour or the checkerboard laid in one pass.
      const int32_t n = right - left + 1;
      const uint8_t a = static_cast<uint8_t>(pair[(left + parity) & 1] & mask);
      const uint8_t b = static_cast<uint8_t>(pair[(left + parity + 1) & 1] & mask);
      if (a == b) {
        std::memset(run, a, static_cast<size_t>(n));
      } else {
        for (int32_t i = 0; i < n; ++i) run[i] = (i & 1) ? b : a;
      }
      dos_dirty_add_rect(&u, left, r, left + n, r + 1);
    } else {
      for (uint32_t px = left;; ++px) {
        dos_pixel_op(engine, port, static_cast<int32_t>(px), r, pair[(px + parity) & 1], mode, &u);
        if (px == right) break;
      }
    }
    parity ^= 1;
  }
  dos_dirty_flush(s, u);
}

void dos_page_fill(DosScreen* screen, int32_t page, uint8_t colour) {
  if (page < 0 || page > 3) return;
  DosSurface& s = screen->pages[page];
  std::memset(s.pixels, colour & dos_screen_colours(screen)->colour_mask, static_cast<size_t>(s.height) * s.pitch);
  dos_surface_dirty(&s, 0, 0, s.width, s.height);
}

void dos_screen_show_page(DosScreen* screen, int32_t page) {
  if (page < 0 || page > 3) return;
  if (screen->vga) {
    if (page == 0) return;
    DosSurface& shown = screen->pages[0];
    std::memcpy(shown.pixels, screen->pages[page].pixels, static_cast<size_t>(shown.height) * shown.pitch);
    dos_surface_dirty(&shown, 0, 0, shown.width, shown.height);
    return;
  }
  if (screen->shown_page == page) return;
  screen->shown_page = static_cast<uint8_t>(page);
  DosSurface& s = screen->pages[page];
  dos_surface_dirty(&s, 0, 0, s.width, s.height);
}
