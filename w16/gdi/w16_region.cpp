// Region list operations and rectangle helpers. Every building operation fills a fixed
// scratch list and copies it back, so a region may be operand and result at once; lists
// that would pass 256 rectangles degrade to their bounding box.
#include "w16/gdi/w16_region.h"

#include <algorithm>

#include "host/host_api.h"
#include "machine/vm_memory.h"
#include "present/present_routines.h"

namespace {

// One scratch list for subtraction, one for intersection (main thread only).
W16Region g_subtract_scratch;
W16Region g_intersect_scratch;

// Keeps the low 16 bits, so a coordinate wraps as Win16 arithmetic does: 32767 + 2 becomes -32767.
int16_t wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v)); }

bool rect_empty(const W16Rect& r) { return r.left >= r.right || r.top >= r.bottom; }

// An empty list gives the all-zero rectangle, which rect_empty accepts as empty, so callers need
// no separate count check.
W16Rect bounds_of(const W16Region* region) {
  if (region->count <= 0) return W16Rect{0, 0, 0, 0};
  W16Rect box = region->rects[0];
  for (int32_t i = 1; i < region->count; ++i) {
    const W16Rect& r = region->rects[i];
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

// While the reentry guard is held the overflow is only counted; the log is written otherwise.
void report_overflow() {
  if (present_routines.reentry_held()) {
    present_routines.count_region_overflow();
  } else {
    host_log(kW16RegionOverflowText);
  }
}

// The list becomes its bounding box (one rectangle, none when the box is empty).
void replace_by_bounds(W16Region* region) {
  W16Rect box = bounds_of(region);
  if (rect_empty(box)) {
    region->count = 0;
  } else {
    region->rects[0] = box;
    region->count = 1;
  }
  report_overflow();
}

// Appends a rectangle; a full list first becomes its bounding box, which then grows to
// cover the new rectangle instead of taking it as a second entry.
void append(W16Region* list, const W16Rect& r) {
  // Nothing here tests for overlap. With 256 entries in use, the next rectangle leaves a single
  // box, and the one after that is stored as entry 2 even if it lies inside the box. After an
  // overflow the entries may therefore overlap and cover area that no operand held.
  if (list->count < kW16RegionCapacity) {
    list->rects[list->count++] = r;
    return;
  }
  replace_by_bounds(list);
  // An empty box left no entry to grow, and rects[0] still holds an old rectangle, so the new one
  // starts the list.
  if (list->count == 0) {
    list->rects[0] = r;
    list->count = 1;
    return;
  }
  W16Rect& box = list->rects[0];
  box.left = std::min(box.left, r.left);
  box.top = std::min(box.top, r.top);
  box.right = std::max(box.right, r.right);
  box.bottom = std::max(box.bottom, r.bottom);
}

}  // namespace

void w16_region_clear(W16Region* region) { region->count = 0; }

void w16_region_set_rect(W16Region* region, const W16Rect& rect) {
  if (rect_empty(rect)) {
    region->count = 0;
  } else {
    region->rects[0] = rect;
    region->count = 1;
  }
}

void w16_region_copy(W16Region* dest, const W16Region* source) {
  if (dest == source) return;
  // Only the entries in use are copied; whatever dest holds beyond n is stale and must not be
  // read.
  int32_t n = std::clamp(source->count, 0, kW16RegionCapacity);
  dest->count = n;
  std::copy(source->rects, source->rects + n, dest->rects);
}

// The count alone decides, which works because setting, adding and clipping drop empty rectangles.
int32_t w16_region_is_empty(const W16Region* region) { return region->count == 0 ? 1 : 0; }

void w16_region_bounds(const W16Region* region, W16Rect* out) { *out = bounds_of(region); }

int32_t w16_region_contains(const W16Region* region, int32_t x, int32_t y) {
  for (int32_t i = 0; i < region->count; ++i) {
    const W16Rect& r = region->rects[i];
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom) return 1;
  }
  return 0;
}

void w16_region_offset(W16Region* region, int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < region->count; ++i) {
    W16Rect& r = region->rects[i];
    r.left = wrap16(r.left + dx);
    r.right = wrap16(r.right + dx);
    r.top = wrap16(r.top + dy);
    r.bottom = wrap16(r.bottom + dy);
  }
}

// Appends without looking for overlap, so the caller must know the area is not covered yet;
// w16_region_union_rect is the form that makes sure.
void w16_region_add_rect(W16Region* region, const W16Rect& rect) {
  if (rect_empty(rect)) return;
  append(region, rect);
}

void w16_region_union_rect(W16Region* region, const W16Rect& rect) {
  if (rect_empty(rect)) return;
  // Cutting the area out first keeps the entries from overlapping, and the new rectangle goes last
  // in the order. {0,0,10,10} joined with {5,5,15,15} becomes {0,0,10,5}, {0,5,5,10}, {5,5,15,15}.
  w16_region_subtract_rect(region, rect);
  w16_region_add_rect(region, rect);
}

// Each rectangle is replaced by up to four pieces in the fixed order top, bottom, left, right.
// {0,0,10,10} less {2,3,6,8} gives {0,0,10,3}, {0,8,10,10}, {0,3,2,8}, {6,3,10,8}. One the cut
// misses passes through whole and keeps its place.
void w16_region_subtract_rect(W16Region* region, const W16Rect& cut) {
  if (rect_empty(cut)) return;
  W16Region* out = &g_subtract_scratch;
  out->count = 0;
  for (int32_t k = 0; k < region->count; ++k) {
    const W16Rect r = region->rects[k];
    W16Rect i;
    if (!w16_intersect_rect(&i, r, cut)) {
      append(out, r);
      continue;
    }
    // Full-width bands above and below the cut, then the side pieces between them.
    if (r.top < i.top) append(out, W16Rect{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) append(out, W16Rect{r.left, i.bottom, r.right, r.bottom});
    if (r.left < i.left) append(out, W16Rect{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) append(out, W16Rect{i.right, i.top, r.right, i.bottom});
  }
  w16_region_copy(region, out);
}

void w16_region_clip_rect(W16Region* region, const W16Rect& rect) {
  int32_t kept = 0;
  for (int32_t k = 0; k < region->count; ++k) {
    W16Rect i;
    // Works in place without a scratch list: kept never passes k, so no entry is overwritten
    // before it is read, and the order survives.
    if (w16_intersect_rect(&i, region->rects[k], rect)) region->rects[kept++] = i;
  }
  region->count = kept;
}

void w16_region_intersect(W16Region* region, const W16Region* other) {
  W16Region* out = &g_intersect_scratch;
  out->count = 0;
  for (int32_t a = 0; a < region->count; ++a) {
    // Results follow the order of region first, then of other. The list can grow well past either
    // operand: 20 columns crossed with 20 rows make 400 pieces, which overflows in append.
    for (int32_t b = 0; b < other->count; ++b) {
      W16Rect i;
      if (w16_intersect_rect(&i, region->rects[a], other->rects[b])) append(out, i);
    }
  }
  w16_region_copy(region, out);
}

void w16_region_collapse(W16Region* region) { replace_by_bounds(region); }

int32_t w16_rect_is_empty(const W16Rect& rect) { return rect_empty(rect) ? 1 : 0; }

int32_t w16_intersect_rect(W16Rect* out, const W16Rect& a, const W16Rect& b) {
  // Built in a local first, so out may be a or b. Rectangles that merely share an edge, such as
  // right 10 against left 10, do not intersect.
  W16Rect i{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  if (rect_empty(i)) {
    *out = W16Rect{0, 0, 0, 0};
    return 0;
  }
  *out = i;
  return 1;
}

void w16_read_far_rect(uint32_t far_address, W16Rect* out) {
  // The casts restore the sign, so a stored 0xFFFF reads as -1; the word order is that of the
  // W16Rect fields.
  out->left = static_cast<int16_t>(vm_read_word_at(far_address, 0));
  out->top = static_cast<int16_t>(vm_read_word_at(far_address, 1));
  out->right = static_cast<int16_t>(vm_read_word_at(far_address, 2));
  out->bottom = static_cast<int16_t>(vm_read_word_at(far_address, 3));
}

void w16_write_far_rect(uint32_t far_address, const W16Rect& rect) {
  // Negative values keep their bit pattern, so w16_read_far_rect gets the same numbers back.
  vm_write_word_at(far_address, 0, static_cast<uint16_t>(rect.left));
  vm_write_word_at(far_address, 1, static_cast<uint16_t>(rect.top));
  vm_write_word_at(far_address, 2, static_cast<uint16_t>(rect.right));
  vm_write_word_at(far_address, 3, static_cast<uint16_t>(rect.bottom));
}
