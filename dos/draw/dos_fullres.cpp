// The PC-98 style's full-resolution fills, outlines, bevels, lines and recolouring, addressed in
// surface pixels through a double-size port, and the recolouring in DOS units every style's
// highlight bars use. A full-resolution call on a port that is not double-size counts one "oob":
// the VGA and EGA styles never had these primitives.
#include <algorithm>
#include <cstdlib>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"

namespace {

bool full_resolution(const DosPort* port) {
  if (port && port->surface && port->surface->pixels && port->scale == 2 && port->surface->scale == 2) return true;
  dos_data_count(kDosNoteOob);
  return false;
}

// One surface pixel by the PC-98 rule; a miss counts "oob".
void put(DosSurface* s, int64_t x, int64_t y, uint8_t colour, Rect* acc) {
  uint8_t* at = dos_surface_bounded_at(s, x, y);
  if (!at) {
    dos_data_count(kDosNoteOob);
    return;
  }
  *at = static_cast<uint8_t>(colour & dos_block_mask(s));
  dos_dirty_add_rect(acc, static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x) + 1,
                     static_cast<int32_t>(y) + 1);
}

// Reads a surface pixel for the recolouring (0 and "oob" outside); writes `to` where it matched.
// Returns whether the pixel was written.
bool swap_pixel(DosSurface* s, int64_t x, int64_t y, uint8_t from, uint8_t to, Rect* acc) {
  const uint8_t* at = dos_surface_bounded_at(s, x, y);
  if (!at) dos_data_count(kDosNoteOob);
  if ((at ? *at : 0) != from) return false;
  put(s, x, y, to, acc);
  return at != nullptr;
}

}  // namespace

void dos_fill_pixels(DosEngine*, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  if (!full_resolution(port)) return;
  DosSurface* s = port->surface;
  Rect acc{};
  for (int32_t i = 0; i < h; ++i)
    for (int32_t j = 0; j < w; ++j)
      put(s, static_cast<int64_t>(port->origin_x) + x + j, static_cast<int64_t>(port->origin_y) + y + i,
          static_cast<uint8_t>(colour), &acc);
  dos_dirty_flush(s, acc);
}

void dos_frame_rect(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  dos_fill_pixels(engine, port, x, y, w + 1, 1, colour);
  dos_fill_pixels(engine, port, x, y + h, w + 1, 1, colour);
  dos_fill_pixels(engine, port, x + w, y, 1, h + 1, colour);
  dos_fill_pixels(engine, port, x, y, 1, h + 1, colour);
}

void dos_draw_bevel(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour1,
                    int32_t colour2) {
  dos_fill_pixels(engine, port, x, y + h, w + 1, 1, colour1);
  dos_fill_pixels(engine, port, x, y + 1, 1, h, colour1);
  dos_fill_pixels(engine, port, x, y, w + 1, 1, colour2);
  dos_fill_pixels(engine, port, x + w, y, 1, h + 1, colour2);
}

void dos_draw_line_clip(DosEngine*, DosPort* port, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
  if (!full_resolution(port)) return;
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dy = static_cast<int64_t>(y2) - y1, adx = std::llabs(static_cast<int64_t>(x2) - x1);
  const int64_t step = x2 < x1 ? -1 : 1;
  const bool x_major = adx >= dy;
  const int64_t major = x_major ? adx : dy, minor = x_major ? dy : adx;
  int64_t e = -((major + 1) >> 1), x = x1, y = y1;
  DosSurface* s = port->surface;
  Rect acc{};
  for (int64_t n = 0; n <= major; ++n) {
    put(s, port->origin_x + x, port->origin_y + y, static_cast<uint8_t>(colour), &acc);
    if (x_major) x += step;
    else ++y;
    e += minor;
    if (e >= 0) {
      e -= major;
      if (x_major) ++y;
      else x += step;
    }
  }
  dos_dirty_flush(s, acc);
}

void dos_recolour_rect(DosEngine*, DosPort* port, int32_t x, int32_t y, int32_t w, int32_t h, int32_t from,
                       int32_t to) {
  if (!full_resolution(port)) return;
  DosSurface* s = port->surface;
  const uint8_t look = static_cast<uint8_t>(from & dos_block_mask(s));
  Rect acc{};
  for (int32_t i = 0; i < h; ++i)
    for (int32_t j = 0; j < w; ++j)
      swap_pixel(s, static_cast<int64_t>(port->origin_x) + x + j, static_cast<int64_t>(port->origin_y) + y + i, look,
                 static_cast<uint8_t>(to), &acc);
  dos_dirty_flush(s, acc);
}

void dos_port_recolour(DosEngine* engine, DosPort* port, int32_t x_in, int32_t y_in, int32_t w_in, int32_t h_in,
                       int32_t from, int32_t to) {
  if (!port || !port->surface || !port->surface->pixels) return;
  DosSurface* s = port->surface;
  const int64_t w = (w_in & 0xFFFF) == 0 ? 65536 : (w_in & 0xFFFF), h = (h_in & 0xFFFF) == 0 ? 65536 : (h_in & 0xFFFF);
  int32_t x = static_cast<int16_t>(x_in), y = static_cast<int16_t>(y_in);
  if (port->scale != 2) {
    x = static_cast<int16_t>(x + port->origin_x);
    y = static_cast<int16_t>(y + port->origin_y);
  }
  const bool cut = dos_surface_ega_screen(engine, s) != nullptr || dos_block_mask(s) == 15;
  const uint8_t look = static_cast<uint8_t>(cut ? from & 15 : from);
  const uint8_t colour = static_cast<uint8_t>(to);
  const bool full = port->scale == 2 && s->scale == 2;
  const int64_t g = full ? 2 : 1;
  Rect acc{};
  int64_t visited = 0;
  for (int64_t i = 0; i < g * h; ++i) {
    for (int64_t j = 0; j < g * w; ++j) {
      if (++visited > kDosWorkCap) {
        dos_data_count(kDosNoteLoopCap);
        dos_dirty_flush(s, acc);
        return;
      }
      if (full) {
        swap_pixel(s, port->origin_x + 2 * static_cast<int64_t>(x) + j, port->origin_y + 2 * static_cast<int64_t>(y) + i,
                   look, colour, &acc);
        continue;
      }
      const int32_t px = static_cast<int32_t>(x + j), py = static_cast<int32_t>(y + i);
      if (dos_port_pixel(port, px, py) != look) continue;
      dos_pixel_op(engine, port, px, py, colour, kDosRopCopy, &acc);
    }
  }
  dos_dirty_flush(s, acc);
}
