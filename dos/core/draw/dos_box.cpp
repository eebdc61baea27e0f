// Boxes, panels, backgrounds and colour schemes, drawn through the drawing subsystem's primitives.
#include "dos/core/draw/dos_box.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/draw/dos_primitives.h"
#include "dos/core/dos_random.h"
#include "formats/dos/dosfmt_data.h"

namespace {

constexpr int32_t kSpritePicture = 102;  // SP299.PIC
constexpr int32_t kSpritePage = 2;
constexpr int32_t kTextureX = 288, kTextureY = 120, kTextureW = 32, kTextureH = 16;

// Colours 0-3 of schemes 1-16, before the 16 is added.
constexpr uint8_t kSchemeColours[kDosSchemes][4] = {
    {10, 12, 3, 4}, {13, 8, 0, 12}, {2, 14, 0, 1},  {13, 14, 0, 4}, {7, 9, 15, 7},  {3, 0, 15, 7},
    {3, 0, 15, 7},  {0, 11, 15, 7}, {3, 0, 15, 7},  {2, 11, 15, 7}, {1, 11, 15, 7}, {3, 0, 15, 7},
    {15, 14, 0, 0}, {0, 12, 15, 10}, {2, 14, 11, 1}, {2, 13, 0, 1},
};

}  // namespace

void dos_frame_box(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  dos_draw_line(engine, port, x, y, x + w, y, colour);
  dos_draw_line(engine, port, x, y + h, x + w, y + h, colour);
  dos_draw_line(engine, port, x + w, y, x + w, y + h, colour);
  dos_draw_line(engine, port, x, y, x, y + h, colour);
}

void dos_frame_box_two_tone(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h,
                            int32_t a, int32_t b) {
  dos_draw_line(engine, port, x, y, x + w, y, b);
  dos_draw_line(engine, port, x + w, y, x + w, y + h, b);
  dos_draw_line(engine, port, x, y + h, x + w, y + h, a);
  dos_draw_line(engine, port, x, y + 1, x, y + h, a);
}

void dos_fill_grey_box(DosEngine* engine, DosScreen* screen, DosPort* port, int32_t x, int32_t y, int32_t w,
                       int32_t h, int32_t colour) {
  if (colour == 7 && screen->textured) dos_fill_background(engine, screen, port, x + 1, y + 1, w, h);
  else dos_fill_rect(engine, port, x + 1, y + 1, w, h, colour);
  port->background = static_cast<uint16_t>(colour & 0xFF);
  dos_frame_box_two_tone(engine, port, x + 1, y + 1, w, h, 15, 8);
  dos_frame_box(engine, port, x, y, w + 2, h + 2, 0);
}

void dos_fill_background(DosEngine* engine, DosScreen* screen, DosPort* port, int32_t x, int32_t y, int32_t w,
                         int32_t h) {
  if (!screen->vga) {
    dos_fill_rect(engine, port, x, y, w, h, 7);
    return;
  }
  DosPort* sprites = dos_screen_port(screen, kSpritePage);
  if (!sprites) return;
  for (int32_t r = 0; r < h; r += kTextureH) {
    for (int32_t c = 0; c < w; c += kTextureW) {
      dos_blit(engine, sprites, kTextureX, kTextureY, std::min(kTextureW, w - c), std::min(kTextureH, h - r), port,
               x + c, y + r);
    }
  }
}

void dos_draw_panel(DosEngine* engine, DosScreen* screen, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h) {
  dos_fill_background(engine, screen, port, x, y, w, h);
  dos_frame_box_two_tone(engine, port, x, y, w - 1, h - 1, 15, 8);
}

void dos_draw_tiled_border(DosEngine* engine, DosScreen* screen, DosPort* port, uint32_t* random_state) {
  DosPort* sprites = dos_screen_port(screen, kSpritePage);
  const int32_t t = dos_random(engine, random_state, 2);
  if (!sprites) return;
  auto tile = [&](int32_t sx, int32_t sy, int32_t x, int32_t y) {
    dos_blit(engine, sprites, sx + 32 * t, sy, 8, 8, port, x, y);
  };
  tile(192, 120, 0, 0);
  tile(200, 120, 312, 0);
  tile(208, 120, 0, 192);
  tile(216, 120, 312, 192);
  for (int32_t x = 8; x <= 304; x += 8) {
    tile(192, 128, x, 0);
    tile(208, 128, x, 192);
  }
  for (int32_t y = 8; y <= 184; y += 8) {
    tile(216, 128, 0, y);
    tile(200, 128, 312, y);
  }
}

int32_t dos_scheme_colour(int32_t scheme, int32_t k) {
  if (scheme < 1 || scheme > kDosSchemes || k < 0 || k > 3) return 0;
  return kSchemeColours[scheme - 1][k] + 16;
}

void dos_fill_scheme_box(DosEngine* engine, DosPort* port, int32_t scheme, int32_t x, int32_t y, int32_t w,
                         int32_t h) {
  const int32_t c0 = dos_scheme_colour(scheme, 0), c3 = dos_scheme_colour(scheme, 3);
  dos_fill_pixels(engine, port, x + 1, y + 1, w, h, c0);
  port->background = static_cast<uint16_t>(c0);
  dos_draw_bevel(engine, port, x + 1, y + 1, w, h, c0, c3);
  dos_frame_rect(engine, port, x, y, w + 2, h + 2, c3);
}

int16_t dos_clamp(int16_t low, int16_t value, int16_t high) { return std::min(std::max(low, value), high); }

int32_t dos_screen_build_ega_map(DosEngine* engine, DosScreen* screen) {
  if (dos_data_status() != kDosUsable) return 0;
  const DosPicture* picture = dos_data_picture(kSpritePicture);
  if (!picture || !picture->pixels || picture->width != 320 || picture->height != 200) return 0;
  DosSurface* page = &screen->pages[kSpritePage];
  if (screen->vga) {
    for (int32_t y = 50; y < 200; ++y)
      for (int32_t x = 160; x < 320; ++x) dos_surface_set_pixel(page, x, y, picture->pixels[y * 320 + x]);
    dos_surface_dirty(page, 0, 0, 320, 200);
    return 1;
  }
  uint8_t saved[kDosEgaMapBytes];
  std::memcpy(saved, screen->ega_map, sizeof saved);
  dos_screen_set_ega_map(screen, picture);
  for (int32_t y = 50; y < 200; ++y) dos_put_pixel_row(engine, page, 160, y, picture->pixels + y * 320 + 160, 160);
  std::memcpy(screen->ega_map, saved, sizeof saved);
  return 1;
}
