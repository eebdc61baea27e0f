// Pieces on ports: the per-pixel writes follow the pixel rules of dos_pixels.cpp (video-segment
// offsets on scale-1 ports, 2 x 2 blocks on scale-2 ports), so a piece drawn off a page edge lands
// where the DOS program's would have; rows that lie wholly inside a double-size page go in blocks.
#include "dos/draw/dos_piece.h"

#include <algorithm>
#include <cstring>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_pixels.h"
#include "dos/draw/dos_primitives.h"
#include "formats/dos/dosfmt_data.h"
#include "host/host_api.h"

namespace {

int16_t wrap16(int64_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// A double-size piece: the four bytes of each DOS pixel's block, or its top-left byte alone
// through a scale-1 port (shown at half its stored size, unmasked).
void draw_double(DosPort* port, int32_t x, int32_t y, const DosPiece* piece, int32_t row,
                 int32_t column, int32_t width, int32_t height, Rect* acc) {
  DosSurface* s = port->surface;
  const int32_t pitch = 2 * piece->width;
  const uint8_t mask = dos_block_mask(s);
  for (int32_t i = 0; i < height; ++i) {
    for (int32_t j = 0; j < width; ++j) {
      const uint8_t* block = piece->pixels + static_cast<size_t>(2 * (row + i)) * pitch + 2 * (column + j);
      if (port->scale == 2) {
        const int64_t bx = port->origin_x + 2 * (static_cast<int64_t>(x) + column + j);
        const int64_t by = port->origin_y + 2 * (static_cast<int64_t>(y) + row + i);
        for (int32_t k = 0; k < 4; ++k) {
          const uint8_t b = block[(k >> 1) * pitch + (k & 1)];
          if (b == 0) continue;
          uint8_t* at = dos_surface_bounded_at(s, bx + (k & 1), by + (k >> 1));
          if (!at) {
            dos_data_count(kDosNoteOob);
            continue;
          }
          *at = static_cast<uint8_t>(b & mask);
          dos_dirty_add_pixel(acc, s, at, static_cast<int32_t>(bx + (k & 1)), static_cast<int32_t>(by + (k >> 1)));
        }
        continue;
      }
      if (block[0] == 0) continue;
      const int16_t px = wrap16(static_cast<int64_t>(x) + column + j + port->origin_x);
      const int16_t py = wrap16(static_cast<int64_t>(y) + row + i + port->origin_y);
      uint8_t* at = dos_surface_at(s, px, py);
      if (!at) {
        dos_data_count(kDosNoteOob);
        continue;
      }
      *at = block[0];
      dos_dirty_add_pixel(acc, s, at, px, py);
    }
  }
}

// One row of a single-size piece through a scale-2 port wholly inside the surface: whole blocks.
bool draw_row_blocks(DosPort* port, int32_t x, int32_t y, const uint8_t* src, int32_t width, uint8_t colours,
                     Rect* acc) {
  DosSurface* s = port->surface;
  const int64_t bx = port->origin_x + 2 * static_cast<int64_t>(x), by = port->origin_y + 2 * static_cast<int64_t>(y);
  if (bx < INT16_MIN || bx > INT16_MAX || by < INT16_MIN || by > INT16_MAX) return false;
  if (by < 0 || by + 1 >= s->height || bx < 0 || bx + 2 * static_cast<int64_t>(width) - 1 >= s->width) return false;
  const uint8_t mask = static_cast<uint8_t>(colours & dos_block_mask(s));
  uint8_t* top = s->pixels + static_cast<size_t>(by) * s->pitch + static_cast<size_t>(bx);
  int32_t first = -1, last = -1;
  for (int32_t j = 0; j < width; ++j) {
    const uint8_t b = src[j];
    if ((b & colours) == 0) continue;
    const uint8_t c = static_cast<uint8_t>(b & mask);
    top[2 * j] = top[2 * j + 1] = top[s->pitch + 2 * j] = top[s->pitch + 2 * j + 1] = c;
    if (first < 0) first = j;
    last = j;
  }
  if (first >= 0)
    dos_dirty_add_rect(acc, static_cast<int32_t>(bx) + 2 * first, static_cast<int32_t>(by),
                       static_cast<int32_t>(bx) + 2 * last + 2, static_cast<int32_t>(by) + 2);
  return true;
}

// One row of a single-size piece through a scale-1 port when the 16-bit sums of every column stay
// inside the surface's rows: the same pixels the write rule reaches, with the mask taken once.
bool draw_row_direct(DosPort* port, int32_t x, int32_t y, const uint8_t* src, int32_t width, uint8_t colours,
                     Rect* acc) {
  DosSurface* s = port->surface;
  const int64_t px = static_cast<int64_t>(x) + port->origin_x, py = static_cast<int64_t>(y) + port->origin_y;
  if (px < 0 || py < 0 || px + width > s->width || py >= s->height || px + width > INT16_MAX || py > INT16_MAX)
    return false;
  if (s->screen_page && s->pitch == 320 && py >= 200) return false;  // past the video segment
  uint8_t* at = s->pixels + static_cast<size_t>(py) * s->pitch + static_cast<size_t>(px);
  int32_t first = -1, last = -1;
  for (int32_t j = 0; j < width; ++j) {
    const uint8_t b = src[j];
    if ((b & colours) == 0) continue;
    at[j] = static_cast<uint8_t>(b & colours);
    if (first < 0) first = j;
    last = j;
  }
  if (first >= 0)
    dos_dirty_add_rect(acc, static_cast<int32_t>(px) + first, static_cast<int32_t>(py), static_cast<int32_t>(px) + last + 1,
                       static_cast<int32_t>(py) + 1);
  return true;
}

// One axis of the port clip: what is skipped before 0, where the drawing starts and what is cut
// past the clip's last unit; false when the piece lies wholly outside.
struct ClipSpan {
  int32_t skip, start, cut;
};

bool clip_span(int32_t at, int32_t size, int32_t last, ClipSpan* out) {
  *out = ClipSpan{0, at, 0};
  if (at < 0) {
    out->skip = -at;
    if (out->skip >= size) return false;
    out->start = 0;
  }
  if (last < 0 || at > last) return false;
  out->cut = std::max(0, at + size - last - 1);
  return true;
}

}  // namespace

void dos_draw_picture_part(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const DosPiece* piece, int32_t row,
                           int32_t column, int32_t width, int32_t height) {
  if (!piece || !piece->pixels || !port || !port->surface || width <= 0 || height <= 0) return;
  Rect acc{};
  if (piece->scale == 2) {
    draw_double(port, x, y, piece, row, column, width, height, &acc);
    dos_dirty_flush(port->surface, acc);
    return;
  }
  // A colour whose sixteen-colour cut is 0 is as transparent as 0 on an EGA screen.
  const uint8_t colours = dos_ega_mask(engine, port->surface);
  for (int32_t i = 0; i < height; ++i) {
    const uint8_t* src = piece->pixels + static_cast<size_t>(row + i) * piece->width + column;
    const int32_t py = y + row + i;
    if (port->scale == 2 ? draw_row_blocks(port, x + column, py, src, width, colours, &acc)
                         : draw_row_direct(port, x + column, py, src, width, colours, &acc))
      continue;
    for (int32_t j = 0; j < width; ++j) {
      const uint8_t b = src[j];
      if ((b & colours) == 0) continue;
      dos_port_plot(engine, port, x + column + j, py, b, kDosRopCopy, &acc);
    }
  }
  dos_dirty_flush(port->surface, acc);
}

void dos_draw_picture(DosEngine* engine, DosPort* port, int32_t x, int32_t y, const DosPiece* piece) {
  if (!piece || !piece->pixels || piece->width == 0 || piece->height == 0) return;
  dos_draw_picture_part(engine, port, x, y, piece, 0, 0, piece->width, piece->height);
}

DosCovered dos_draw_picture_clipped(DosEngine* engine, DosPort* port, int32_t x_in, int32_t y_in,
                                    const DosPiece* piece) {
  DosCovered out{};
  if (!piece || !piece->pixels || piece->width == 0 || piece->height == 0) return out;
  const int32_t x = static_cast<int16_t>(x_in), y = static_cast<int16_t>(y_in);
  ClipSpan rows{}, columns{};
  if (!clip_span(y, piece->height, port->clip_bottom, &rows) || !clip_span(x, piece->width, port->clip_right, &columns))
    return out;
  const int32_t draw_w = piece->width - columns.skip - columns.cut, draw_h = piece->height - rows.skip - rows.cut;
  if (draw_w <= 0 || draw_h <= 0) return out;
  out = DosCovered{columns.start, rows.start, x + piece->width - columns.cut, y + piece->height - rows.cut};
  dos_draw_picture_part(engine, port, x, y, piece, rows.skip, columns.skip, draw_w, draw_h);
  return out;
}

void dos_surface_grab(DosSurface* surface, int32_t x_in, int32_t y_in, int32_t w_in, int32_t h_in, DosPiece* out) {
  *out = DosPiece{};
  const int32_t x = static_cast<int16_t>(x_in), y = static_cast<int16_t>(y_in);
  const int32_t w = static_cast<int16_t>(w_in), h = static_cast<int16_t>(h_in);
  if (w < 1 || h < 1 || !surface) return;
  const bool twice = surface->scale == 2;
  const int32_t bw = twice ? 2 * w : w, bh = twice ? 2 * h : h;
  uint8_t* buffer = static_cast<uint8_t*>(host_calloc(static_cast<size_t>(bw) * static_cast<size_t>(bh)));
  *out = DosPiece{static_cast<uint16_t>(w), static_cast<uint16_t>(h), buffer, static_cast<uint8_t>(twice ? 2 : 0),
                  buffer};
  for (int32_t i = 0; i < bh; ++i) {
    for (int32_t j = 0; j < bw; ++j) {
      const uint8_t* at = twice ? dos_surface_bounded_at(surface, 2 * static_cast<int64_t>(x) + j,
                                                         2 * static_cast<int64_t>(y) + i)
                                : dos_surface_at(surface, static_cast<int64_t>(x) + j, static_cast<int64_t>(y) + i);
      if (!at) dos_data_count(kDosNoteOob);
      buffer[static_cast<size_t>(i) * bw + j] = at ? *at : 0;
    }
  }
}

void dos_picture_free(DosPiece* piece) {
  if (!piece) return;
  if (piece->own) host_free(piece->own);
  *piece = DosPiece{};
}

void dos_port_offset(DosPort* out, const DosPort* port, int32_t dx, int32_t dy, int32_t* half_x, int32_t* half_y) {
  *out = *port;
  const int32_t hx = dx >> 1, hy = dy >> 1;  // arithmetic shifts: floors, also below zero
  out->origin_x = wrap16(out->origin_x + (dx - 2 * hx));
  out->origin_y = wrap16(out->origin_y + (dy - 2 * hy));
  *half_x = hx;
  *half_y = hy;
}
