// W16Box: the drawing files' working rectangle, in 32-bit store coordinates with right and
// bottom exclusive, its conversions to and from the 16-bit W16Rect, and the walk over the parts
// of a box that a target's clip region and store let through. DC coordinates plus the DC's
// origin can pass 16 bits, so such sums are made in 64 bits and only then clamped.
#pragma once
#include <algorithm>
#include <cstdint>

#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

inline int16_t w16_clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

struct W16Box {
  int32_t left, top, right, bottom;
  bool empty() const { return left >= right || top >= bottom; }
  W16Box cut(const W16Box& o) const {
    return W16Box{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  int64_t area() const { return empty() ? 0 : int64_t{right - left} * (bottom - top); }
};

inline W16Box w16_box_of(const W16Rect& r) { return W16Box{r.left, r.top, r.right, r.bottom}; }
inline W16Rect w16_rect_of(const W16Box& b) {
  return W16Rect{w16_clamp16(b.left), w16_clamp16(b.top), w16_clamp16(b.right), w16_clamp16(b.bottom)};
}

// The target's whole store.
inline W16Box w16_store_box(const W16DrawTarget* t) { return W16Box{0, 0, t->width, t->height}; }

// The rectangle (left, top)-(right, bottom) of DC coordinates on the target's store, each edge
// clamped to 16 bits as the Win16 rectangles that report it are.
inline W16Box w16_store_box(const W16DrawTarget* t, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return W16Box{w16_clamp16(left + t->origin_x), w16_clamp16(top + t->origin_y), w16_clamp16(right + t->origin_x),
                w16_clamp16(bottom + t->origin_y)};
}

// Calls part(b) for each nonempty piece of box inside one clip rectangle and the store, in the
// clip region's order; answers how many there were.
template <typename Part>
int32_t w16_for_each_clipped(const W16DrawTarget* t, const W16Box& box, Part&& part) {
  const W16Box store = w16_store_box(t);
  int32_t n = 0;
  for (int32_t i = 0; i < t->clip.count; ++i) {
    const W16Box b = box.cut(w16_box_of(t->clip.rects[i])).cut(store);
    if (b.empty()) continue;
    part(b);
    ++n;
  }
  return n;
}
