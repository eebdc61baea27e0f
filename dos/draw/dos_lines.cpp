// Lines, spans and pixel rows on the DOS pixel rules. The clipper and both rasterisers keep the
// DOS program's 16-bit arithmetic and its tie-breaks, so a replica line matches the DOS line pixel
// for pixel; the VGA and EGA programs drew lines from opposite ends and so differ by single pixels.
#include <cstdlib>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "dos/dos_module_parts.h"
#include "formats/dos/dosfmt_data.h"

namespace {

// Draws lines, spans and pixel rows through dos_pixel_op, with direct memory writes where a whole
// span fits the surface. A line is clipped in port coordinates, shifted by the port's origin
// unless the scale is 2, then walked by one of two rasterisers that differ in their starting end
// and share one error loop. Touched pixels gather in a local Rect that is flushed once per call;
// dos_put_span_into leaves that flush to its caller. Coordinates are wrapped to 16 bits at fixed
// points, so widening a step changes pixels.
int16_t lines_w16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

int32_t outcode(int16_t cr, int16_t cb, int16_t x, int16_t y) {
  return (x > cr ? 1 : 0) | (y > cb ? 2 : 0) | (y < 0 ? 4 : 0) | (x < 0 ? 8 : 0);
}

// Moves (*px, *py) onto the port's edge along the direction (u, v) through (ox, oy); false when
// the line misses the port there.
bool clip_point(int16_t cr, int16_t cb, int16_t* px, int16_t* py, int16_t ox, int16_t oy, int16_t u, int16_t v) {
  const int32_t code = outcode(cr, cb, *px, *py);
  int16_t y;
  if (code & 9) {
    const int16_t x = *px < 0 ? 0 : cr;
    // With cr 319 and cb 199, a line from (10, 10) to (400, 100) has u 390 and v 90: 309 * 90 /
    // 390 rounds to 71, so the end moves to (319, 81).
    y = lines_w16(oy + dos_mul_div(lines_w16(x - ox), v, u, static_cast<int16_t>(u >> 1)));
    if (y >= 0 && y <= cb) {
      *px = x;
      *py = y;
      return true;
    }
    // The side edge was met outside the rows, so the top or bottom edge is tried: (10, 10) to
    // (400, 400) meets x 319 at y 319, falls back to row 199 and ends at (199, 199).
    y = y < 0 ? 0 : (*py > cb ? cb : 0);
  } else {
    y = *py > cb ? cb : 0;
  }
  const int16_t x = lines_w16(ox + dos_mul_div(lines_w16(y - oy), u, v, static_cast<int16_t>(v >> 1)));
  if (x < 0 || x > cr) return false;
  *px = x;
  *py = y;
  return true;
}

void raster(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t major, int32_t minor, bool x_major,
            int32_t x_step, int32_t y_step, uint8_t colour, int32_t mode) {
  Rect u{};
  // Starting half a major step below zero centres the minor steps. For major 4 and minor 2, e
  // starts at -2 and the minor offsets run 0, 1, 1, 2, 2: a tie steps early, which makes the
  // result depend on the starting end.
  int32_t e = -((major + 1) >> 1);
  // The bound is inclusive, so both ends are drawn and a major of 0 still gives one pixel.
  for (int32_t n = 0; n <= major; ++n) {
    dos_pixel_op(engine, port, x, y, colour, mode, &u);
    e += minor;
    if (x_major) x += x_step; else y += y_step;
    if (e >= 0) {
      if (x_major) y += y_step; else x += x_step;
      e -= major;
    }
  }
  dos_dirty_flush(port->surface, u);
}

}  // namespace

int16_t dos_mul_div(int16_t a, int16_t b, int16_t c, int16_t half) {
  const int32_t p = static_cast<int32_t>(a) * b;
  const bool p_negative = p < 0, c_negative = c < 0;
  int32_t q = 0, r = 0;
  const int32_t quotient = c != 0 ? p / c : 0;
  // A zero divisor is caught before dividing and counts as positive in the sign test. The rounding
  // below still runs with remainder 0, so the answer can shift by one.
  if (c == 0 || quotient < -32768 || quotient > 32767) {
    // The DOS program's divide-overflow answer.
    q = p_negative == c_negative ? 32512 : -32512;
  } else {
    q = quotient;
    r = p - q * c;
  }
  const int16_t base = lines_w16(p_negative == c_negative ? q : q - 1);
  const int16_t m = lines_w16(p_negative == c_negative ? r : -r);
  const int16_t t = lines_w16(m - half);
  // With half as c >> 1, ties follow the product's sign: 5 / 10 gives 1, and -5 / 10 gives -1.
  return (t < 0) == p_negative ? lines_w16(base + 1) : base;
}

int32_t dos_line_clip(int16_t cr, int16_t cb, int16_t* x1, int16_t* y1, int16_t* x2, int16_t* y2) {
  const int32_t c1 = outcode(cr, cb, *x1, *y1), c2 = outcode(cr, cb, *x2, *y2);
  if (c1 == 0 && c2 == 0) return 1;
  // A shared outside bit means both ends lie beyond the same edge. This also keeps a zero u or v
  // from reaching the division for that edge.
  if (c1 & c2) return 0;
  const bool second = c2 != 0;
  int16_t* px = second ? x2 : x1;
  int16_t* py = second ? y2 : y1;
  int16_t* ax = second ? x1 : x2;
  int16_t* ay = second ? y1 : y2;
  const int32_t anchor_code = second ? c1 : c2;
  int32_t du = *px - *ax, dv = *py - *ay;
  // A difference beyond 16 bits, such as 40000, is halved together with the other one, which keeps
  // the slope to within the lost low bit.
  if (du != lines_w16(du) || dv != lines_w16(dv)) {
    du >>= 1;
    dv >>= 1;
  }
  const int16_t u = lines_w16(du), v = lines_w16(dv);
  // Saved before the first clip moves the point, so the second clip measures from the original end
  // and not from a rounded edge point.
  const int16_t first_x = *px, first_y = *py;
  if (!clip_point(cr, cb, px, py, *ax, *ay, u, v)) return 0;
  if (anchor_code != 0 && !clip_point(cr, cb, ax, ay, first_x, first_y, u, v)) return 0;
  return 1;
}

void dos_line_raster(DosEngine* engine, DosPort* port, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour,
                     int32_t mode) {
  // The walk runs downwards from the smaller row. The comparison is unsigned, so a negative row
  // sorts after the others.
  if (static_cast<uint16_t>(y1) > static_cast<uint16_t>(y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (x1 == x2 && y1 == y2) {
    Rect u{};
    dos_pixel_op(engine, port, x1, y1, colour, mode, &u);
    dos_dirty_flush(port->surface, u);
    return;
  }
  const int16_t dx = lines_w16(x2 - x1);
  const int32_t step = dx < 0 ? -1 : 1;
  const int32_t adx = std::abs(static_cast<int32_t>(dx));
  const int32_t dy = static_cast<uint16_t>(y2 - y1);
  const bool x_major = adx >= dy;
  raster(engine, port, x1, y1, x_major ? adx : dy, x_major ? dy : adx, x_major, step, 1, colour, mode);
}

void dos_line_raster_ega(DosEngine* engine, DosPort* port, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                         uint8_t colour, int32_t mode) {
  // The walk runs from left to right, so rows may go either way. For (4, 0) to (0, 2) this puts
  // column 1 on row 1 and column 3 on row 0, where dos_line_raster gives rows 2 and 1.
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int32_t dx = lines_w16(x2 - x1), dy = lines_w16(y2 - y1);
  const int32_t y_step = dy < 0 ? -1 : 1;
  const int32_t ady = std::abs(dy);
  const bool x_major = dx >= ady;
  raster(engine, port, x1, y1, x_major ? dx : ady, x_major ? ady : dx, x_major, 1, y_step, colour, mode);
}

void dos_draw_line(DosEngine* engine, DosPort* port, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                   int32_t colour) {
  *dos_surface_mode_word(port->surface) = port->clip_right;
  int16_t ax = lines_w16(x0), ay = lines_w16(y0), bx = lines_w16(x1), by = lines_w16(y1);
  if (!dos_line_clip(port->clip_right, port->clip_bottom, &ax, &ay, &bx, &by)) return;
  // At scale 2 the ends stay in port coordinates, as in the scaled spans below.
  if (port->scale != 2) {
    ax = lines_w16(ax + port->origin_x);
    ay = lines_w16(ay + port->origin_y);
    bx = lines_w16(bx + port->origin_x);
    by = lines_w16(by + port->origin_y);
  }
  const uint8_t c = static_cast<uint8_t>(colour);
  // Bits 8 and 9 of colour select the mode: 0x10F draws colour 15 in mode 1.
  const int32_t mode = (colour >> 8) & 3;
  if (dos_surface_ega_screen(engine, port->surface))
    dos_line_raster_ega(engine, port, ax, ay, bx, by, c, mode);
  else
    dos_line_raster(engine, port, ax, ay, bx, by, c, mode);
}

void dos_put_span_into(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const uint8_t* bytes, int32_t count,
                       Rect* u) {
  if (count < 1) return;
  DosSurface* s = port->surface;
  if (port->scale == 2) {
    const int64_t bx = port->origin_x + 2 * static_cast<int64_t>(x), by = port->origin_y + 2 * static_cast<int64_t>(y);
    const int64_t last = static_cast<int64_t>(x) + count - 1;
    // The doubled block is written directly only if it lies wholly inside the surface and its
    // coordinates need no 16-bit wrap; otherwise each pixel goes through dos_pixel_op.
    if (last == lines_w16(static_cast<int32_t>(last)) && y == lines_w16(y) && bx >= 0 && by >= 0 && bx + 2 * count - 1 < s->width &&
        by + 1 < s->height) {
      const uint8_t mask = dos_block_mask(s);
      uint8_t* row = s->pixels + static_cast<size_t>(by) * s->pitch + static_cast<size_t>(bx);
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t c = static_cast<uint8_t>(bytes[i] & mask);
        row[2 * i] = row[2 * i + 1] = row[s->pitch + 2 * i] = row[s->pitch + 2 * i + 1] = c;
      }
      dos_dirty_add_rect(u, static_cast<int32_t>(bx), static_cast<int32_t>(by), static_cast<int32_t>(bx + 2 * count),
                         static_cast<int32_t>(by + 2));
      return;
    }
    for (int32_t i = 0; i < count; ++i) dos_pixel_op(engine, port, x + i, y, bytes[i], 0, u);
    return;
  }
  const bool ega = dos_surface_ega_screen(engine, s) != nullptr;
  const int32_t X = lines_w16(x + port->origin_x), Y = lines_w16(y + port->origin_y);
  // The pixel loop below wraps each column separately, which one memcpy cannot do, so a span
  // running past 32767 is left to the loop.
  if (!ega && X >= 0 && Y >= 0 && static_cast<int64_t>(X) + count - 1 <= 32767) {
    const bool fits = s->screen_page && s->pitch == 320 ? X + count <= 320 && Y < 200 && Y < s->height
                                     : s->width <= s->pitch && X + count <= s->width && Y < s->height;
    if (fits) {
      std::memcpy(s->pixels + static_cast<size_t>(Y) * s->pitch + static_cast<size_t>(X), bytes,
                  static_cast<size_t>(count));
      dos_dirty_add_rect(u, X, Y, X + count, Y + 1);
      return;
    }
  }
  for (int32_t i = 0; i < count; ++i)
    dos_pixel_op(engine, port, lines_w16(x + i + port->origin_x), lines_w16(y + port->origin_y), bytes[i], 0, u);
}

void dos_put_span(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const uint8_t* pixels, int32_t count) {
  Rect u{};
  dos_put_span_into(engine, port, x, y, pixels, count, &u);
  dos_dirty_flush(port->surface, u);
}

void dos_put_pixel_row(DosEngine* engine, DosSurface* surface, int32_t x, int32_t y, const uint8_t* pixels,
                       int32_t count) {
  DosPort port;
  dos_port_init(&port, surface, surface->scale == 2 ? 2 : 1);
  Rect u{};
  const DosScreen* screen = dos_surface_ega_screen(engine, surface);
  if (screen) {
    // The start drops to a multiple of 8 (13 becomes 8), so i + y has the same parity as the
    // screen position and the dither pairs line up between rows.
    const int32_t start = lines_w16(x & ~7);
    // The row holds the rounded count: a part row is widened to whole 16-pixel groups.
    const int32_t n = static_cast<uint16_t>((count + 15) & ~15);
    const bool mapped = screen->ega_map[0] != 0;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t c = pixels[i];
      const uint8_t out = mapped ? screen->ega_map[1 + 2 * c + ((i + y) & 1)] : static_cast<uint8_t>(c & 15);
      dos_pixel_op(engine, &port, start + i, y, out, 0, &u);
    }
  } else {
    // An odd count is rounded up, 5 to 6, so pixels must hold that extra byte.
    const int32_t n = static_cast<uint16_t>((count + 1) & ~1);
    for (int32_t i = 0; i < n; ++i) dos_pixel_op(engine, &port, x + i, y, pixels[i], 0, &u);
  }
  dos_dirty_flush(surface, u);
}
