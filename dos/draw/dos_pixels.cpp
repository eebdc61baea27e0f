// The pixel rules of the DOS video pages and the blit on them. A video page is one 64,000-byte
// segment addressed by a 16-bit offset, so columns off either edge wrap into the neighbouring row
// and only offsets 64,000 and above miss; every miss counts engine note 7 and is skipped.
#include "dos/draw/dos_pixels.h"

#include <algorithm>
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/core/surface/dos_surface.h"
#include "formats/dos/dosfmt_data.h"

namespace {

uint8_t combine(uint8_t old, uint8_t colour, int32_t mode) {
  switch (mode & 3) {
    case 1: return static_cast<uint8_t>(old & colour);
    case 2: return static_cast<uint8_t>(old | colour);
    case 3: return static_cast<uint8_t>(old ^ colour);
    default: return colour;
  }
}

// The video segment's offset of (x, y); also refused past the buffer of a linear surface smaller
// than a page, which the DOS program never had but an allocation may.
uint8_t* linear_at(const DosSurface* s, int64_t x, int64_t y) {
  const uint32_t offset = static_cast<uint32_t>((y * 320 + x) & 0xFFFF);
  if (offset >= 64000u) return nullptr;
  if (offset >= static_cast<uint64_t>(s->pitch) * static_cast<uint64_t>(s->height)) return nullptr;
  return s->pixels + offset;
}

uint8_t* bounded_at(const DosSurface* s, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= s->width || y >= s->height) return nullptr;
  return s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->pitch) + static_cast<size_t>(x);
}

// Scale-1 addressing: (x, y) already holds the origin. Only a page of the segment's own width is
// addressed as the segment; the 640 x 400 pages that full-resolution drawing reaches through
// scale-1 ports are bounded like any other surface.
bool segment_addressed(const DosSurface* s) { return s->screen_page && s->pitch == 320; }

uint8_t* single_at(const DosSurface* s, int64_t x, int64_t y) {
  return segment_addressed(s) ? linear_at(s, x, y) : bounded_at(s, x, y);
}

// The colour mask of single-pixel writes (the 16-colour cut of a screen in 16-colour mode).
uint8_t ega_mask(DosEngine* engine, const DosSurface* s) {
  return dos_surface_ega_screen(engine, s) != nullptr ? 15 : 0xFF;
}

// The mask of 2 x 2 writes: PC-98 double-size pages keep 16 colours.
uint8_t block_mask(const DosSurface* s) {
  return s->scale == 2 && s->owner != nullptr ? dos_screen_form(s->owner)->block_mask : 0xFF;
}

void write_single(DosSurface* s, int64_t x, int64_t y, uint8_t colour, int32_t mode, Rect* u) {
  uint8_t* at = single_at(s, x, y);
  if (!at) {
    dos_data_count(kDosNoteOob);
    return;
  }
  *at = combine(*at, colour, mode);
  dos_dirty_add_pixel(u, s, at, static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// The block whose top-left surface pixel is (bx, by), colour already masked.
void write_block(DosSurface* s, int64_t bx, int64_t by, uint8_t colour, int32_t mode, Rect* u) {
  if (bx >= 0 && by >= 0 && bx + 1 < s->width && by + 1 < s->height) {
    uint8_t* at = s->pixels + static_cast<size_t>(by) * static_cast<size_t>(s->pitch) + static_cast<size_t>(bx);
    at[0] = combine(at[0], colour, mode);
    at[1] = combine(at[1], colour, mode);
    at[s->pitch] = combine(at[s->pitch], colour, mode);
    at[s->pitch + 1] = combine(at[s->pitch + 1], colour, mode);
  } else {
    bool any = false;
    for (int32_t dy = 0; dy < 2; ++dy)
      for (int32_t dx = 0; dx < 2; ++dx)
        if (uint8_t* at = bounded_at(s, bx + dx, by + dy)) {
          *at = combine(*at, colour, mode);
          any = true;
        }
    if (!any) {
      dos_data_count(kDosNoteOob);
      return;
    }
  }
  if (u) dos_dirty_add_rect(u, static_cast<int32_t>(bx), static_cast<int32_t>(by), static_cast<int32_t>(bx + 2),
                            static_cast<int32_t>(by + 2));
}

int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

// Rows moved whole: the run [x, x + n) of row y on a scale-1 surface when it lies wholly inside,
// else null; on a video page only runs of one 320-pixel row.
uint8_t* run_at(const DosSurface* s, int32_t x, int32_t y, int32_t n) {
  if (x < 0 || y < 0) return nullptr;
  if (segment_addressed(s)) {
    if (x + n > 320 || y >= 200 || (y + 1) * 320 > s->height * s->pitch) return nullptr;
  } else if (x + n > s->width || y >= s->height) {
    return nullptr;
  }
  return s->pixels + static_cast<size_t>(y) * static_cast<size_t>(s->pitch) + static_cast<size_t>(x);
}

// The row of w whole blocks at port (x, y) of a scale-2 port when every block lies inside, else null.
uint8_t* block_run(const DosPort* port, int32_t x, int32_t y, int32_t w) {
  const DosSurface* s = port->surface;
  const int64_t bx = port->origin_x + 2 * static_cast<int64_t>(x), by = port->origin_y + 2 * static_cast<int64_t>(y);
  if (bx < 0 || by < 0 || bx + 2 * static_cast<int64_t>(w) > s->width || by + 2 > s->height) return nullptr;
  return s->pixels + static_cast<size_t>(by) * static_cast<size_t>(s->pitch) + static_cast<size_t>(bx);
}

bool overlaps(const uint8_t* a, const uint8_t* b, int32_t n) { return a < b + n && b < a + n; }

void copy_masked(uint8_t* to, const uint8_t* from, int32_t n, uint8_t mask) {
  if (mask == 0xFF) {
    std::memcpy(to, from, static_cast<size_t>(n));
  } else {
    for (int32_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(from[i] & mask);
  }
}

// Both ports and surfaces double-size: every surface pixel of the 2w x 2h area, one for one.
void blit_full(DosPort* source, int32_t sx, int32_t sy, int32_t w, int32_t h, DosPort* target, int32_t tx,
               int32_t ty, Rect* u) {
  const DosSurface* from = source->surface;
  DosSurface* to = target->surface;
  const uint8_t mask = block_mask(to);
  const int64_t fx = source->origin_x + 2 * static_cast<int64_t>(sx), fy = source->origin_y + 2 * static_cast<int64_t>(sy);
  const int64_t dx = target->origin_x + 2 * static_cast<int64_t>(tx), dy = target->origin_y + 2 * static_cast<int64_t>(ty);
  const int32_t n = 2 * w;
  int64_t work = 0;
  for (int32_t i = 0; i < 2 * h; ++i) {
    const uint8_t* src = fx >= 0 && fy + i >= 0 && fx + n <= from->width && fy + i < from->height
                             ? from->pixels + static_cast<size_t>(fy + i) * from->pitch + static_cast<size_t>(fx)
                             : nullptr;
    uint8_t* dst = dx >= 0 && dy + i >= 0 && dx + n <= to->width && dy + i < to->height
                       ? to->pixels + static_cast<size_t>(dy + i) * to->pitch + static_cast<size_t>(dx)
                       : nullptr;
    if (src && dst && !overlaps(src, dst, n)) {
      copy_masked(dst, src, n, mask);
      dos_dirty_add_rect(u, static_cast<int32_t>(dx), static_cast<int32_t>(dy + i), static_cast<int32_t>(dx + n),
                         static_cast<int32_t>(dy + i + 1));
    } else {
      for (int32_t j = 0; j < n; ++j) {
        const uint8_t* at = bounded_at(from, fx + j, fy + i);
        if (!at) dos_data_count(kDosNoteOob);
        const uint8_t c = at ? *at : 0;
        uint8_t* out = bounded_at(to, dx + j, dy + i);
        if (!out) {
          dos_data_count(kDosNoteOob);
          continue;
        }
        *out = static_cast<uint8_t>(c & mask);
        dos_dirty_add_pixel(u, to, out, static_cast<int32_t>(dx + j), static_cast<int32_t>(dy + i));
      }
    }
    work += w;
    if (work > kDosWorkCap) {
      dos_data_count(kDosNoteLoopCap);
      return;
    }
  }
}

}  // namespace

uint8_t* dos_surface_at(const DosSurface* s, int64_t x, int64_t y) { return single_at(s, x, y); }
uint8_t* dos_surface_bounded_at(const DosSurface* s, int64_t x, int64_t y) { return bounded_at(s, x, y); }
uint8_t dos_block_mask(const DosSurface* s) { return block_mask(s); }
uint8_t dos_ega_mask(DosEngine* engine, const DosSurface* s) { return ega_mask(engine, s); }

void dos_dirty_add_rect(Rect* u, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (!u || left >= right || top >= bottom) return;
  if (u->x0 >= u->x1 || u->y0 >= u->y1) {
    *u = Rect{left, top, right, bottom};
    return;
  }
  u->x0 = std::min(u->x0, left);
  u->y0 = std::min(u->y0, top);
  u->x1 = std::max(u->x1, right);
  u->y1 = std::max(u->y1, bottom);
}

void dos_dirty_add_pixel(Rect* u, const DosSurface* s, const uint8_t* at, int32_t x, int32_t y) {
  if (!u) return;
  if (segment_addressed(s) && !(x >= 0 && x < 320 && y >= 0 && y < 200)) {
    const int32_t offset = static_cast<int32_t>(at - s->pixels);
    x = offset % s->pitch;
    y = offset / s->pitch;
  }
  dos_dirty_add_rect(u, x, y, x + 1, y + 1);
}

void dos_dirty_flush(DosSurface* s, const Rect& u) {
  if (u.x0 < u.x1 && u.y0 < u.y1) dos_surface_dirty(s, u.x0, u.y0, u.x1, u.y1);
}

void dos_pixel_op(DosEngine* engine, DosPort* port, int32_t x, int32_t y, uint8_t colour, int32_t mode, Rect* u) {
  DosSurface* s = port->surface;
  if (port->scale == 2) {
    write_block(s, port->origin_x + 2 * static_cast<int64_t>(x), port->origin_y + 2 * static_cast<int64_t>(y),
                static_cast<uint8_t>(colour & block_mask(s)), mode, u);
    return;
  }
  write_single(s, x, y, static_cast<uint8_t>(colour & ega_mask(engine, s)), mode, u);
}

uint8_t dos_port_pixel(const DosPort* port, int32_t x, int32_t y) {
  const DosSurface* s = port->surface;
  const uint8_t* at = port->scale == 2 ? bounded_at(s, port->origin_x + 2 * static_cast<int64_t>(x),
                                                    port->origin_y + 2 * static_cast<int64_t>(y))
                                       : single_at(s, x, y);
  if (!at) {
    dos_data_count(kDosNoteOob);
    return 0;
  }
  return *at;
}

int32_t dos_port_get_pixel(const DosPort* port, int32_t x, int32_t y) {
  if (port->scale != 2) {
    x = wrap16(static_cast<int16_t>(x) + port->origin_x);
    y = wrap16(static_cast<int16_t>(y) + port->origin_y);
  }
  return dos_port_pixel(port, x, y);
}

void dos_port_plot(DosEngine* engine, DosPort* port, int32_t x, int32_t y, int32_t colour, int32_t op, Rect* acc) {
  if (port->scale != 2) {
    x = wrap16(static_cast<int16_t>(x) + port->origin_x);
    y = wrap16(static_cast<int16_t>(y) + port->origin_y);
  }
  dos_pixel_op(engine, port, x, y, static_cast<uint8_t>(colour), op, acc);
}

void dos_plot(DosEngine* engine, DosPort* port, int16_t x, int16_t y, uint16_t colour_word) {
  if (x < 0 || x > port->clip_right || y < 0 || y > port->clip_bottom) return;
  *dos_surface_mode_word(port->surface) = port->clip_right;
  Rect u{};
  dos_port_plot(engine, port, x, y, colour_word & 0xFF, (colour_word >> 8) & 3, &u);
  dos_dirty_flush(port->surface, u);
}

void dos_blit(DosEngine* engine, DosPort* source, int32_t sx_in, int32_t sy_in, int32_t w_in, int32_t h_in,
              DosPort* target, int32_t tx_in, int32_t ty_in) {
  const int32_t w = static_cast<uint16_t>(w_in), h = static_cast<uint16_t>(h_in);
  if (w == 0 || h == 0) return;
  int32_t sx = static_cast<int16_t>(sx_in), sy = static_cast<int16_t>(sy_in);
  int32_t tx = static_cast<int16_t>(tx_in), ty = static_cast<int16_t>(ty_in);
  if (source->scale != 2) {
    sx = wrap16(sx + source->origin_x);
    sy = wrap16(sy + source->origin_y);
  }
  if (target->scale != 2) {
    tx = wrap16(tx + target->origin_x);
    ty = wrap16(ty + target->origin_y);
  }
  DosSurface* to = target->surface;
  Rect u{};
  if (source->scale == 2 && target->scale == 2 && source->surface->scale == 2 && to->scale == 2) {
    blit_full(source, sx, sy, w, h, target, tx, ty, &u);
    dos_dirty_flush(to, u);
    return;
  }
  const bool singles = source->scale != 2 && target->scale != 2;
  const uint8_t mask = ega_mask(engine, to);
  const int64_t per_row = w / 2 + (w & 1);
  int64_t work = 0;
  for (int32_t i = 0; i < h; ++i) {
    // A row moved whole gives what the pairs give when source and target runs are apart.
    const uint8_t* from = singles ? run_at(source->surface, sx, sy + i, w) : nullptr;
    uint8_t* into = from ? run_at(to, tx, ty + i, w) : nullptr;
    uint8_t* blocks = !singles && source->scale != 2 ? block_run(target, tx, ty + i, w) : nullptr;
    if (blocks) from = run_at(source->surface, sx, sy + i, w);
    if (into && !overlaps(from, into, w)) {
      copy_masked(into, from, w, mask);
      dos_dirty_add_rect(&u, tx, ty + i, tx + w, ty + i + 1);
    } else if (blocks && from && !overlaps(from, blocks, 2 * w) && !overlaps(from, blocks + to->pitch, 2 * w)) {
      // Doubling: each source pixel a whole 2 x 2 block inside the target.
      const uint8_t cut = block_mask(to);
      for (int32_t n = 0; n < w; ++n) {
        const uint8_t c = static_cast<uint8_t>(from[n] & cut);
        blocks[2 * n] = blocks[2 * n + 1] = blocks[to->pitch + 2 * n] = blocks[to->pitch + 2 * n + 1] = c;
      }
      const int32_t bx = static_cast<int32_t>(blocks - to->pixels) % to->pitch;
      const int32_t by = static_cast<int32_t>(blocks - to->pixels) / to->pitch;
      dos_dirty_add_rect(&u, bx, by, bx + 2 * w, by + 2);
    } else {
      int32_t n = 0;
      for (; n + 1 < w; n += 2) {
        const uint8_t a = dos_port_pixel(source, sx + n, sy + i);
        const uint8_t b = dos_port_pixel(source, sx + n + 1, sy + i);
        dos_pixel_op(engine, target, tx + n, ty + i, a, 0, &u);
        dos_pixel_op(engine, target, tx + n + 1, ty + i, b, 0, &u);
      }
      if (n < w) dos_pixel_op(engine, target, tx + n, ty + i, dos_port_pixel(source, sx + n, sy + i), 0, &u);
    }
    work += per_row;
    if (work > kDosWorkCap) {
      dos_data_count(kDosNoteLoopCap);
      break;
    }
  }
  dos_dirty_flush(to, u);
}
