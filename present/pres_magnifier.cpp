// The magnifier's geometry and drawing. Output coordinates map back with divisions that round
// towards minus infinity, so points left of or above the output land outside the source.
#include "present/pres_magnifier.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// C++ division rounds towards zero: -1 / 2 is 0, where the pixel left of an output must give -1.
int32_t floor_div(int32_t a, int32_t b) {
  int32_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
// Rounds up through the negated floor: 5 over 2 is -floor(-2.5), which is 3.
int32_t ceil_div(int32_t a, int32_t b) { return -floor_div(-a, b); }

Rect src_of(const Magnifier* m) { return Rect{m->src_x0, m->src_y0, m->src_x1, m->src_y1}; }
Rect out_of(const Magnifier* m) { return Rect{m->mag_x0, m->mag_y0, m->mag_x1, m->mag_y1}; }

// out is written even when the result is false, and may then have crossed edges.
bool intersect(const Rect& a, const Rect& b, Rect* out) {
  *out = Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  return !host_rect_empty(out);
}

bool contains(const Rect& r, int32_t x, int32_t y) { return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1; }

// The parts of u outside m: above, below, left, right.
int32_t around(const Rect& u, const Rect& m, Rect* out) {
  // The strips above and below take the full width and the side strips only m's rows, so none
  // overlap. m must lie within u, which callers ensure by passing an intersection.
  const Rect parts[4] = {{u.x0, u.y0, u.x1, m.y0}, {u.x0, m.y1, u.x1, u.y1}, {u.x0, m.y0, m.x0, m.y1},
                         {m.x1, m.y0, u.x1, m.y1}};
  int32_t n = 0;
  for (const Rect& p : parts) {
    if (!host_rect_empty(&p)) out[n++] = p;
  }
  return n;
}

// Does no clipping; r must already lie inside both frames, which share the width w.
void copy_rect(const uint32_t* src, uint32_t* dst, int32_t w, const Rect& r) {
  for (int32_t y = r.y0; y < r.y1; ++y) {
    std::memcpy(dst + static_cast<ptrdiff_t>(y) * w + r.x0, src + static_cast<ptrdiff_t>(y) * w + r.x0,
                sizeof(uint32_t) * static_cast<size_t>(r.x1 - r.x0));
  }
}

// A 1:1 copy that leaves the hole as it is.
void copy_around_hole(const uint32_t* src, uint32_t* dst, int32_t w, const Rect& r, const Rect* hole) {
  Rect inner{};
  if (hole == nullptr || !intersect(r, *hole, &inner)) return copy_rect(src, dst, w, r);
  Rect parts[4];
  const int32_t n = around(r, inner, parts);
  for (int32_t i = 0; i < n; ++i) copy_rect(src, dst, w, parts[i]);
}

// Factor 1 with empty source and output.
void clear(Magnifier* m) { *m = Magnifier{1, 0, 0, 0, 0, 0, 0, 0, 0}; }

// Factor 1 over r clipped to the frame; false when nothing is left.
bool setup_plain(Magnifier* m, const Rect* r, int32_t w, int32_t h) {
  clear(m);
  if (r == nullptr) return false;
  Rect c = *r;
  host_rect_clip(&c, w, h);
  if (host_rect_empty(&c)) return false;
  *m = Magnifier{1, c.x0, c.y0, c.x1, c.y1, c.x0, c.y0, c.x1, c.y1};
  return true;
}

}  // namespace

// Picks the largest factor up to min(n, 3) whose output fits the frame. If neither 3 nor 2 fits,
// or n is below 2, the plain factor 1 set up first remains.
void pres_mag_setup(Magnifier* m, const Rect* r, int32_t ax, int32_t ay, int32_t w, int32_t h, int32_t n) {
  if (!setup_plain(m, r, w, h)) return;
  const int32_t rw = m->src_x1 - m->src_x0, rh = m->src_y1 - m->src_y0;
  // The anchor has to be a source pixel, hence the exclusive edge minus one. With src_x0 = 100, ax
  // = 110 and k = 3 the output starts at 110 - 30 - 1 = 79, so the anchor's block covers 109 to
  // 111.
  ax = std::clamp(ax, m->src_x0, m->src_x1 - 1);
  ay = std::clamp(ay, m->src_y0, m->src_y1 - 1);
  for (int32_t k = std::min(n, 3); k >= 2; --k) {
    if (k * rw > w || k * rh > h) continue;
    // The anchor pixel's magnified block is centred on the anchor.
    const int32_t left = std::clamp(ax - k * (ax - m->src_x0) - (k - 1) / 2, 0, w - k * rw);
    const int32_t top = std::clamp(ay - k * (ay - m->src_y0) - (k - 1) / 2, 0, h - k * rh);
    m->factor = k;
    m->mag_x0 = left;
    m->mag_y0 = top;
    m->mag_x1 = left + k * rw;
    m->mag_y1 = top + k * rh;
    return;
  }
}

// Tries exactly factor k and returns 1 when it fits; otherwise m stays plain and the result is 0.
// In a frame 800 wide, a source from 600 to 700 at k = 2 gets the output 500 to 700, keeping its
// right edge.
int32_t pres_mag_setup_edge(Magnifier* m, const Rect* r, int32_t w, int32_t h, int32_t k) {
  if (!setup_plain(m, r, w, h)) return 0;
  const int32_t rw = m->src_x1 - m->src_x0, rh = m->src_y1 - m->src_y0;
  if (k < 2 || k * rw > w || k * rh > h) return 0;
  // A rectangle in the left half grows rightwards, one in the right half leftwards; likewise down or up.
  int32_t left = m->src_x0 + m->src_x1 < w ? m->src_x0 : m->src_x1 - k * rw;
  int32_t top = m->src_y0 + m->src_y1 < h ? m->src_y0 : m->src_y1 - k * rh;
  // A wide source can still run over the far side: 100 to 500 doubled in 800 would end at 900, so
  // it is moved to 0.
  left = std::clamp(left, 0, w - k * rw);
  top = std::clamp(top, 0, h - k * rh);
  *m = Magnifier{k, m->src_x0, m->src_y0, m->src_x1, m->src_y1, left, top, left + k * rw, top + k * rh};
  return 1;
}

// Looks for the largest factor that suits both rectangles. Failing that, a is magnified alone and
// b stays plain. Null or empty rectangles are simply absent.
void pres_mag_pair_setup(MagnifierPair* p, const Rect* a_in, const Rect* b_in, int32_t w, int32_t h, int32_t n) {
  Rect a = a_in != nullptr ? *a_in : Rect{};
  Rect b = b_in != nullptr ? *b_in : Rect{};
  host_rect_clip(&a, w, h);
  host_rect_clip(&b, w, h);
  const bool has_a = !host_rect_empty(&a), has_b = !host_rect_empty(&b);
  setup_plain(&p->a, has_a ? &a : nullptr, w, h);
  setup_plain(&p->b, has_b ? &b : nullptr, w, h);
  const int32_t top_k = std::min(n, 3);
  if (top_k <= 1) return;
  for (int32_t k = top_k; k >= 2; --k) {
    Magnifier ma{}, mb{};
    setup_plain(&ma, has_a ? &a : nullptr, w, h);
    setup_plain(&mb, has_b ? &b : nullptr, w, h);
    if (has_a && !pres_mag_setup_edge(&ma, &a, w, h, k)) continue;
    if (has_b) {
      Rect cut = b;
      // A b too tall for the frame is cut only to pass the fit test. With h = 600 and k = 3, a
      // height of 250 is cut to 200; the full output height of 750 is restored below and trimmed
      // at the end.
      if (k * (b.y1 - b.y0) > h) cut.y1 = cut.y0 + h / k;
      if (!pres_mag_setup_edge(&mb, &cut, w, h, k)) continue;
      // B keeps its whole source; its output is k times its full height.
      mb.src_y1 = b.y1;
      mb.mag_y1 = mb.mag_y0 + k * (b.y1 - b.y0);
    }
    // Strict comparisons let outputs that merely touch stay where they are.
    if (has_a && has_b && ma.mag_x0 < mb.mag_x1 && mb.mag_x0 < ma.mag_x1 && ma.mag_y0 < mb.mag_y1 &&
        mb.mag_y0 < ma.mag_y1) {
      const int32_t height = mb.mag_y1 - mb.mag_y0;
      // Sums of the edges compare the centres without halving. b moves to the side of a it already
      // lies on, keeping their original gap unmagnified, and a lack of room above leads to a
      // smaller factor.
      if (b.y0 + b.y1 < a.y0 + a.y1) {
        const int32_t gap = std::max(a.y0 - b.y1, 0);
        mb.mag_y1 = ma.mag_y0 - gap;
        mb.mag_y0 = mb.mag_y1 - height;
        if (mb.mag_y0 < 0) continue;
      } else {
        const int32_t gap = std::max(b.y0 - a.y1, 0);
        mb.mag_y0 = ma.mag_y1 + gap;
        mb.mag_y1 = mb.mag_y0 + height;
      }
    }
    if (has_b && mb.mag_y1 > h) {
      // Whole source rows that fit above the frame's bottom. With h = 600, mag_y0 = 250 and k = 3
      // there are 116, and the output ends at 600 - 2 = 598, exactly 348 rows down. A cut to 99
      // rows or fewer is refused in favour of a smaller factor.
      const int32_t rows = (h - mb.mag_y0) / k;
      if (!(rows > 99 || rows >= mb.src_y1 - mb.src_y0)) continue;
      mb.src_y1 = mb.src_y0 + rows;
      mb.mag_y1 = h - (h - mb.mag_y0) % k;
    }
    p->a = ma;
    p->b = mb;
    return;
  }
  // No factor suited both. A failed attempt leaves a plain, so the loop can go straight on to the
  // next factor.
  setup_plain(&p->a, has_a ? &a : nullptr, w, h);
  setup_plain(&p->b, has_b ? &b : nullptr, w, h);
  for (int32_t k = top_k; k >= 2; --k) {
    if (has_a && pres_mag_setup_edge(&p->a, &a, w, h, k)) return;
  }
  setup_plain(&p->a, has_a ? &a : nullptr, w, h);
}

// Both buffers have the same layout and pixels keep their position; those under a mask keep what
// dst held.
void pres_mag_copy_unmasked(const uint32_t* src, uint32_t* dst, int32_t w, int32_t h, const Rect* r,
                            const Rect* masks, int32_t mask_count) {
  Rect u = *r;
  host_rect_clip(&u, w, h);
  for (int32_t y = u.y0; y < u.y1; ++y) {
    for (int32_t x = u.x0; x < u.x1; ++x) {
      bool masked = false;
      for (int32_t i = 0; i < mask_count && !masked; ++i) masked = contains(masks[i], x, y);
      if (!masked) dst[static_cast<ptrdiff_t>(y) * w + x] = src[static_cast<ptrdiff_t>(y) * w + x];
    }
  }
}

// Outside the output pixels are copied 1:1, inside they are enlarged by repetition. The hole is
// given in source coordinates, so in the magnified area it is tested against the source pixel, not
// the output pixel.
void pres_mag_blit(const Magnifier* m, const Rect* masks, int32_t mask_count, const uint32_t* src, uint32_t* dst,
                   int32_t w, int32_t h, const Rect* u_in, const Rect* hole) {
  Rect u = *u_in;
  host_rect_clip(&u, w, h);
  if (host_rect_empty(&u)) return;
  Rect mr{};
  if (m->factor <= 1 || !intersect(u, out_of(m), &mr)) return copy_around_hole(src, dst, w, u, hole);
  Rect parts[4];
  const int32_t n = around(u, mr, parts);
  for (int32_t i = 0; i < n; ++i) copy_around_hole(src, dst, w, parts[i], hole);
  const int32_t k = m->factor;
  // Tells whether a mask or the hole may leave gaps in this output row.
  auto row_touched = [&](int32_t y, int32_t sy) {
    for (int32_t i = 0; i < mask_count; ++i) {
      if (y >= masks[i].y0 && y < masks[i].y1 && masks[i].x0 < mr.x1 && mr.x0 < masks[i].x1) return true;
    }
    return hole != nullptr && sy >= hole->y0 && sy < hole->y1 && !host_rect_empty(hole);
  };
  int32_t prev_sy = -1;
  bool prev_clean = false;
  for (int32_t y = mr.y0; y < mr.y1; ++y) {
    // With mag_y0 = 100, src_y0 = 40 and k = 3, output row 104 shows source row 41.
    const int32_t sy = floor_div(y - m->mag_y0, k) + m->src_y0;
    const bool clean = !row_touched(y, sy);
    uint32_t* out = dst + static_cast<ptrdiff_t>(y) * w;
    // A source row repeats k times, so its later rows are copied from the one above. Both rows
    // must be free of gaps, and the first row is excluded because the row above it is not part of
    // this draw.
    if (y > mr.y0 && sy == prev_sy && clean && prev_clean) {
      std::memcpy(out + mr.x0, out - w + mr.x0, sizeof(uint32_t) * static_cast<size_t>(mr.x1 - mr.x0));
    } else {
      const uint32_t* line = src + static_cast<ptrdiff_t>(sy) * w;
      for (int32_t x = mr.x0; x < mr.x1; ++x) {
        const int32_t sx = m->src_x0 + floor_div(x - m->mag_x0, k);
        if (hole != nullptr && contains(*hole, sx, sy)) continue;
        bool masked = false;
        for (int32_t i = 0; i < mask_count && !masked; ++i) masked = contains(masks[i], x, y);
        if (!masked) out[x] = line[sx];
      }
    }
    prev_sy = sy;
    prev_clean = clean;
  }
  // Masks show unmagnified over the magnified area.
  for (int32_t i = 0; i < mask_count; ++i) {
    Rect c{};
    if (intersect(masks[i], mr, &c)) copy_rect(src, dst, w, c);
  }
}

// Lists what must be redrawn when c changes in the source: its parts outside the output, the masks
// inside it, and its magnified image. A change beneath the output shows only through the masks.
// out needs room for mask_count + 5 rectangles.
int32_t pres_mag_damage(const Magnifier* m, const Rect* masks, int32_t mask_count, const Rect* c, Rect* out) {
  int32_t n = 0;
  Rect mr{};
  if (m->factor > 1 && intersect(*c, out_of(m), &mr)) {
    n = around(*c, mr, out);
    for (int32_t i = 0; i < mask_count; ++i) {
      Rect x{};
      if (intersect(masks[i], mr, &x)) out[n++] = x;
    }
  } else {
    // Passed on even when empty; pres_mag_present skips empty entries.
    out[n++] = *c;
  }
  if (m->factor > 1) {
    Rect r{};
    pres_mag_rect_out(m, c, &r);
    if (!host_rect_empty(&r)) out[n++] = r;
  }
  return n;
}

// Exact in this direction: with src_x0 = 100, mag_x0 = 50 and k = 2, 110 to 120 becomes 70 to 90.
// Parts outside the source are dropped.
void pres_mag_rect_out(const Magnifier* m, const Rect* r, Rect* out) {
  Rect c{};
  if (m->factor <= 1 || !intersect(*r, src_of(m), &c)) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  const int32_t k = m->factor;
  *out = Rect{(c.x0 - m->src_x0) * k + m->mag_x0, (c.y0 - m->src_y0) * k + m->mag_y0, (c.x1 - m->src_x0) * k + m->mag_x0,
              (c.y1 - m->src_y0) * k + m->mag_y0};
}

// Rounds outwards, so partly covered source pixels are included: at k = 3 with both origins 0,
// output 4 to 8 needs source 1 to 3, which in turn fills 3 to 9.
void pres_mag_rect_in(const Magnifier* m, const Rect* r, Rect* out) {
  Rect c{};
  if (m->factor <= 1 || !intersect(*r, out_of(m), &c)) {
    *out = Rect{0, 0, 0, 0};
    return;
  }
  const int32_t k = m->factor;
  *out = Rect{floor_div(c.x0 - m->mag_x0, k) + m->src_x0, floor_div(c.y0 - m->mag_y0, k) + m->src_y0,
              ceil_div(c.x1 - m->mag_x0, k) + m->src_x0, ceil_div(c.y1 - m->mag_y0, k) + m->src_y0};
}

// r is replaced only when it lies wholly inside the source; an empty or partly outside rectangle
// is left alone and gives 0.
int32_t pres_mag_rect_inside(const Magnifier* m, Rect* r) {
  if (host_rect_empty(r) || r->x0 < m->src_x0 || r->y0 < m->src_y0 || r->x1 > m->src_x1 || r->y1 > m->src_y1) return 0;
  Rect o{};
  pres_mag_rect_out(m, r, &o);
  *r = o;
  return 1;
}

// With any set, points outside the output are mapped too and land outside the source: at k = 2,
// one pixel left of the output gives src_x0 - 1. On 0, gx and gy are not written.
int32_t pres_int_client_to_game(const Magnifier* m, int32_t x, int32_t y, int32_t* gx, int32_t* gy, int32_t any) {
  if (m->factor < 2) return 0;
  if (!any && !contains(out_of(m), x, y)) return 0;
  *gx = floor_div(x - m->mag_x0, m->factor) + m->src_x0;
  *gy = floor_div(y - m->mag_y0, m->factor) + m->src_y0;
  return 1;
}

// Two magnifiers that do not magnify count as equal whatever their rectangles, so moving a plain
// one causes no redraw.
int32_t pres_mag_differs(const Magnifier* a, const Magnifier* b) {
  if (a->factor <= 1 && b->factor <= 1) return 0;
  return std::memcmp(a, b, sizeof(Magnifier)) != 0 ? 1 : 0;
}
