// Rect: the rectangle of four 32-bit values that the screen, the controller and the host hand
// each other, with the few helpers every layer uses on it. Header-only, as the helpers are a
// handful of compares on the paths that scan the screen row by row.
#pragma once
#include <algorithm>
#include <cstdint>

// Right and bottom edges are exclusive; empty when x0 >= x1 or y0 >= y1.
struct Rect {
  int32_t x0;
  int32_t y0;
  int32_t x1;
  int32_t y1;
};

inline int32_t host_rect_empty(const Rect* r) { return (r->x0 >= r->x1 || r->y0 >= r->y1) ? 1 : 0; }

// Clamps to (0, 0, w, h) in place; the result may be empty.
inline void host_rect_clip(Rect* r, int32_t w, int32_t h) {
  if (r->x0 < 0) r->x0 = 0;
  if (r->y0 < 0) r->y0 = 0;
  if (r->x1 > w) r->x1 = w;
  if (r->y1 > h) r->y1 = h;
}

// Grows dst to cover src; an empty src changes nothing, an empty dst becomes src.
inline void host_rect_union(Rect* dst, Rect src) {
  if (host_rect_empty(&src)) return;
  if (host_rect_empty(dst)) {
    *dst = src;
    return;
  }
  dst->x0 = std::min(dst->x0, src.x0);
  dst->y0 = std::min(dst->y0, src.y0);
  dst->x1 = std::max(dst->x1, src.x1);
  dst->y1 = std::max(dst->y1, src.y1);
}

inline void host_rect_extend(Rect* dst, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  host_rect_union(dst, Rect{x0, y0, x1, y1});
}
