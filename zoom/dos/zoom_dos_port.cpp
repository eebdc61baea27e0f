// The square's DOS port. At scale 2 a port unit covers two surface pixels, so the origin is moved
// one pixel into the clip where the square would fall between two DOS pixels: the port never
// reaches outside the clip it was given.
#include <cstring>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"
#include "zoom/zoom_state.h"

// Draws one map square through a port that turns square positions into clipped, scaled surface
// pixels. zoom_dos_square_port has to succeed first: it sets the origin, the inclusive clip and
// the square's offset, which the drawing calls add to their own positions. Sheet pictures, plotted
// pixels and fine fills widen p->pending in surface pixels, and zoom_dos_port_flush hands that one
// rectangle to the engine and empties it. zoom_dos_plot_rect and zoom_dos_tile flush after
// drawing; what the others gather stays pending until a flush.
static_assert(sizeof(DosPort) <= sizeof(DosSquarePort::port_bytes), "the port fits its room");

int32_t zoom_dos_square_port(DosSquarePort* p, DosSurface* surface, const Rect& clip, int32_t x, int32_t y) {
  // Zeroing comes before the early returns, so after them the record holds a null surface and an
  // empty pending rectangle, and a fine fill or a flush on it does nothing.
  std::memset(p, 0, sizeof *p);
  const DosEngineOps* ops = dos_routines.current_ops();
  if (surface == nullptr || ops == nullptr || ops->port_init == nullptr) return 0;
  const int32_t ax0 = clip.x0 > 0 ? clip.x0 : 0, ay0 = clip.y0 > 0 ? clip.y0 : 0;
  const int32_t ax1 = clip.x1 < surface->width ? clip.x1 : surface->width;
  const int32_t ay1 = clip.y1 < surface->height ? clip.y1 : surface->height;
  if (ax0 >= ax1 || ay0 >= ay1) return 0;
  DosPort* port = p->port();
  if (dos_paint_scale() == 1) {
    ops->port_init(ops->engine, port, surface, 1);
    port->origin_x = static_cast<int16_t>(ax0);
    port->origin_y = static_cast<int16_t>(ay0);
    // The clip is stored as the last drawable unit counted from the origin, not as a width: a clip
    // from 10 to 50 gives 39.
    port->clip_right = static_cast<int16_t>(ax1 - ax0 - 1);
    port->clip_bottom = static_cast<int16_t>(ay1 - ay0 - 1);
    port->font = 1;
    // Negative when the square starts left of or above the visible part; the drawing calls rely on
    // that sign to cut the hidden columns and rows.
    p->square_x = static_cast<int16_t>(x - ax0);
    p->square_y = static_cast<int16_t>(y - ay0);
    return 1;
  }
  if ((x & 1) != 0 || (y & 1) != 0) ++zoom_dos_paint_counters().dos_odd;
  // The origin takes the parity of x and y, so the halving further down is exact, for negative
  // offsets too. With ax0 = 0 and x = -31, ox is 1 and square_x is -32 / 2 = -16.
  const int32_t ox = ((x - ax0) & 1) != 0 ? ax0 + 1 : ax0, oy = ((y - ay0) & 1) != 0 ? ay0 + 1 : ay0;
  ops->port_init(ops->engine, port, surface, 2);
  port->origin_x = static_cast<int16_t>(ox);
  port->origin_y = static_cast<int16_t>(oy);
  port->clip_right = static_cast<int16_t>((ax1 - ox + 1) / 2 - 1);
  port->clip_bottom = static_cast<int16_t>((ay1 - oy + 1) / 2 - 1);
  port->font = 1;
  p->square_x = static_cast<int16_t>((x - ox) / 2);
  p->square_y = static_cast<int16_t>((y - oy) / 2);
  // Moving the origin can use up a one-pixel clip. With ax0 = 10, ax1 = 11 and x = 13, ox is 11
  // and clip_right is (0 + 1) / 2 - 1 = -1, so the square counts as not visible.
  return port->clip_right >= 0 && port->clip_bottom >= 0 ? 1 : 0;
}

// Empties the rectangle even when there is no engine to take it, so the next drawing starts a new
// one. An empty rectangle makes no engine call, and flushing twice is harmless.
void zoom_dos_port_flush(DosSquarePort* p) {
  int32_t* r = p->pending;
  const DosEngineOps* ops = dos_routines.current_ops();
  if (r[0] < r[2] && r[1] < r[3] && ops != nullptr && ops->surface_dirty != nullptr)
    ops->surface_dirty(ops->engine, p->port()->surface, r[0], r[1], r[2], r[3]);
  r[0] = r[1] = r[2] = r[3] = 0;
}

namespace {

// Widens pending to the bounding box of itself and r. An empty pending is replaced, not merged,
// because its zeros would drag the box to the surface's corner: (40, 40, 48, 48) would become (0,
// 0, 48, 48).
void dos_port_grow(DosSquarePort* p, const Rect& r) {
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return;
  int32_t* q = p->pending;
  if (q[0] >= q[2] || q[1] >= q[3]) {
    q[0] = r.x0, q[1] = r.y0, q[2] = r.x1, q[3] = r.y1;
    return;
  }
  q[0] = r.x0 < q[0] ? r.x0 : q[0], q[1] = r.y0 < q[1] ? r.y0 : q[1];
  q[2] = r.x1 > q[2] ? r.x1 : q[2], q[3] = r.y1 > q[3] ? r.y1 : q[3];
}

}  // namespace

const DosPiece* zoom_sheet_picture(int32_t kind, int32_t index) {
  if (dos_data_status() != 0) return nullptr;
  const DosEngineOps* ops = dos_routines.current_ops();
  if (ops == nullptr || ops->style_picture == nullptr) return nullptr;
  return ops->style_picture(ops->engine, kind, index);
}

void zoom_draw_sheet_picture(DosSquarePort* p, int32_t kind, int32_t index, int32_t dx, int32_t dy) {
  const DosPiece* piece = zoom_sheet_picture(kind, index);
  const DosEngineOps* ops = dos_routines.current_ops();
  if (piece == nullptr || ops == nullptr || ops->draw_picture_clipped == nullptr) {
    ++zoom_dos_paint_counters().dos_no_art;
    return;
  }
  DosPort* port = p->port();
  const DosCovered c = ops->draw_picture_clipped(ops->engine, port, p->square_x + dx, p->square_y + dy, piece);
  const int32_t s = port->scale == 2 ? 2 : 1;
  // The engine reports the covered area in port units, while pending is in surface pixels. At
  // scale 2 with origin_x 101, columns 3 to 19 become 107 to 139.
  dos_port_grow(p, Rect{port->origin_x + c.left * s, port->origin_y + c.top * s, port->origin_x + c.right * s,
                        port->origin_y + c.bottom * s});
}

void zoom_port_recolour_clipped(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t from,
                                int32_t to) {
  const DosEngineOps* ops = dos_routines.current_ops();
  if (ops == nullptr || ops->port_recolour == nullptr) return;
  DosPort* port = p->port();
  // The far edges are taken before the near ones are clamped, so cutting the left side also
  // shortens the width: square_x = -4, x = 0 and w = 16 leave columns 0 to 12.
  int32_t x0 = p->square_x + x, y0 = p->square_y + y, x1 = x0 + w, y1 = y0 + h;
  x0 = x0 > 0 ? x0 : 0, y0 = y0 > 0 ? y0 : 0;
  x1 = x1 < port->clip_right + 1 ? x1 : port->clip_right + 1;
  y1 = y1 < port->clip_bottom + 1 ? y1 : port->clip_bottom + 1;
  if (x0 >= x1 || y0 >= y1) return;
  ops->port_recolour(ops->engine, port, x0, y0, x1 - x0, y1 - y0, from, to);
}

void zoom_dos_plot_rect(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  const DosEngineOps* ops = dos_routines.current_ops();
  if (ops == nullptr || ops->port_plot == nullptr) return;
  DosPort* port = p->port();
  for (int32_t row = y; row < y + h; ++row)
    for (int32_t column = x; column < x + w; ++column) {
      const int32_t px = p->square_x + column, py = p->square_y + row;
      if (px < 0 || py < 0 || px > port->clip_right || py > port->clip_bottom) continue;
      // Starts empty for every pixel, so a plot that reports no area adds nothing to pending.
      Rect one{0, 0, 0, 0};
      ops->port_plot(ops->engine, port, px, py, colour, 0, &one);
      dos_port_grow(p, one);
    }
  zoom_dos_port_flush(p);
}

void zoom_dos_fine_fill(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  DosPort* port = p->port();
  DosSurface* surface = port->surface;
  if (surface == nullptr || surface->pixels == nullptr || w <= 0 || h <= 0) return;
  // Grid units from the port's origin; two of them make one DOS pixel.
  int64_t gx0 = 2 * int64_t{p->square_x} + x, gy0 = 2 * int64_t{p->square_y} + y;
  int64_t gx1 = gx0 + w, gy1 = gy0 + h;
  // One past the inclusive clip, then doubled to grid units: a clip_right of 49 gives 100. The
  // 64-bit sums keep large arguments from overflowing before they are clipped.
  const int64_t right = 2 * (int64_t{port->clip_right} + 1), bottom = 2 * (int64_t{port->clip_bottom} + 1);
  gx0 = gx0 > 0 ? gx0 : 0, gy0 = gy0 > 0 ? gy0 : 0;
  gx1 = gx1 < right ? gx1 : right, gy1 = gy1 < bottom ? gy1 : bottom;
  if (gx0 >= gx1 || gy0 >= gy1) return;
  // At scale 1 a grid unit is half a surface pixel: a fill covers every pixel it touches.
  const int64_t s = port->scale == 2 ? 2 : 1;
  // The near edge rounds down and the far edge up. Grid units 3 to 4 become pixel 1 alone at scale
  // 1 (3 / 2 = 1, 5 / 2 = 2) and pixel 3 alone at scale 2.
  int64_t x0 = port->origin_x + gx0 * s / 2, y0 = port->origin_y + gy0 * s / 2;
  int64_t x1 = port->origin_x + (gx1 * s + 1) / 2, y1 = port->origin_y + (gy1 * s + 1) / 2;
  x0 = x0 > 0 ? x0 : 0, y0 = y0 > 0 ? y0 : 0;
  // The rows are written with no engine call in between, so this bound by the surface's own size
  // is what keeps the memset within its pixels.
  x1 = x1 < surface->width ? x1 : surface->width, y1 = y1 < surface->height ? y1 : surface->height;
  if (x0 >= x1 || y0 >= y1) return;
  for (int64_t row = y0; row < y1; ++row)
    std::memset(surface->pixels + row * surface->pitch + x0, colour & 0xFF, static_cast<size_t>(x1 - x0));
  dos_port_grow(p, Rect{static_cast<int32_t>(x0), static_cast<int32_t>(y0), static_cast<int32_t>(x1),
                        static_cast<int32_t>(y1)});
}

// The sides are one unit longer than w and h because the far edges lie at x + w and y + h
// themselves. The corners are filled twice in the same colour.
void zoom_dos_fine_frame(DosSquarePort* p, int32_t x, int32_t y, int32_t w, int32_t h, int32_t colour) {
  zoom_dos_fine_fill(p, x, y, w + 1, 1, colour);
  zoom_dos_fine_fill(p, x, y + h, w + 1, 1, colour);
  zoom_dos_fine_fill(p, x + w, y, 1, h + 1, colour);
  zoom_dos_fine_fill(p, x, y, 1, h + 1, colour);
}

void zoom_dos_moved_text(DosSquarePort* p, const char* text, int32_t x, int32_t y, int32_t under, int32_t colour) {
  const DosEngineOps* ops = dos_routines.current_ops();
  if (ops == nullptr || ops->draw_text_plain == nullptr) return;
  // Only the copy's origin moves, since adding 1 to x would shift the text two surface pixels at
  // scale 2. The square's own port stays as it was for the second pass.
  DosPort moved = *p->port();
  ++moved.origin_x;
  ops->draw_text_plain(ops->engine, &moved, text, p->square_x + x, p->square_y + y, static_cast<uint16_t>(under));
  ops->draw_text_plain(ops->engine, p->port(), text, p->square_x + x, p->square_y + y, static_cast<uint16_t>(colour));
}

void zoom_dos_mark_letter(DosSquarePort* p, const char* text, int32_t colour) {
  zoom_dos_moved_text(p, text, 5, 5, 17, colour);
}

void zoom_dos_tile(DosSquarePort* p, int32_t kind, int32_t sx, int32_t sy) {
  const DosPicture* picture = dos_data_status() == 0 ? dos_data_picture(kind == 3 ? 104 : 102) : nullptr;
  const DosEngineOps* ops = dos_routines.current_ops();
  if (picture == nullptr || picture->pixels == nullptr || picture->width != 320 || picture->height != 200 ||
      ops == nullptr || ops->put_span == nullptr) {
    ++zoom_dos_paint_counters().dos_no_art;
    return;
  }
  DosPort* port = p->port();
  // The colour pairs are used only with a map that was seen and found good; otherwise kind 3 falls
  // back to the low four bits of each pixel.
  const bool pairs = kind == 3 && picture->sixteen != 0 && picture->ega_map_seen != 0 && picture->ega_map_bad == 0;
  uint8_t row_bytes[16];
  for (int32_t r = 0; r < 16; ++r) {
    const int32_t y = p->square_y + r;
    if (y < 0 || y > port->clip_bottom || sy + r < 0 || sy + r >= 200) continue;
    // The columns are cut to the port first and to the 320-pixel sheet second: square_x = -5
    // starts at column 5, and sx = 312 ends at column 8. Both cuts only narrow 0..16, so row_bytes
    // can't overrun.
    int32_t c0 = -p->square_x > 0 ? -p->square_x : 0;
    int32_t c1 = port->clip_right + 1 - p->square_x < 16 ? port->clip_right + 1 - p->square_x : 16;
    c0 = sx + c0 < 0 ? -sx : c0;
    c1 = sx + c1 > 320 ? 320 - sx : c1;
    if (c0 >= c1) continue;
    const uint8_t* from = picture->pixels + (sy + r) * 320;
    for (int32_t c = c0; c < c1; ++c) {
      uint8_t b = from[sx + c];
      if (kind == 3) {
        if (pairs && b >= picture->ega_first && b <= picture->ega_last) {
          const uint8_t pair = picture->ega_map[b - picture->ega_first];
          // A checkerboard of the pair's two colours, fixed to sheet positions rather than the
          // screen: pair 0x2A gives 2 where column plus row is even and 10 where it is odd.
          b = ((sx + c + sy + r) & 1) == 0 ? pair >> 4 : pair & 15;
        } else {
          b &= 15;
        }
      }
      row_bytes[c - c0] = b;
    }
    ops->put_span(ops->engine, port, p->square_x + c0, y, row_bytes, c1 - c0);
  }
  zoom_dos_port_flush(p);
}
