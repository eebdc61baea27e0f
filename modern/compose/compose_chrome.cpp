// Chrome element damage: the row comparison that turns changed pixels into rectangles and notes the
// chrome instances they touch, the scans that measure those instances over the mirror, and the
// element cell cache that lets the scans skip cells holding none of the wanted elements.
#include "modern/compose/compose_chrome.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_tag.h"

namespace {

constexpr int32_t kCellW = 16, kCellH = 8;

uint32_t at(const uint32_t* plane, int64_t i) { return plane != nullptr ? plane[i] : 0; }
bool is_chrome(uint32_t t) { return compose_tag_kind(t) == 5; }
bool is_glyph(uint32_t t) { return compose_tag_kind(t) == 3; }
// The element number is used as a shift count, so it must be below 64.
uint64_t bit(uint32_t t) { return uint64_t{1} << compose_tag_element(t); }

// Only a null plane is handled; the caller must keep x and y inside the mirror.
uint32_t mirror_tag(const uint32_t* plane, int32_t x, int32_t y) {
  return plane != nullptr ? plane[static_cast<int64_t>(y) * compose_self().mirror_width + x] : 0;
}

void widen(ComposeChromeInstance& c, int32_t x, int32_t y) {
  Rect b{c.x0, c.y0, c.x1, c.y1};
  host_rect_extend(&b, x, y, x + 1, y + 1);
  c.x0 = b.x0, c.y0 = b.y0, c.x1 = b.x1, c.y1 = b.y1;
}

bool pixel_changed(const ComposeChromeFrames* f, int64_t i, bool* tag_changed) {
  // Either tag plane counts as a tag change. A pixel whose colour alone differs is reported as
  // changed with tag_changed false.
  const bool tags = at(f->tags, i) != at(f->prev_tags, i) || at(f->tags1, i) != at(f->prev_tags1, i);
  *tag_changed = tags;
  return tags || f->pixels[i] != f->prev_pixels[i];
}

bool span_equal(const ComposeChromeFrames* f, int64_t first, int32_t n) {
  // The colours are compared first, as one block, so most differing rows never reach the tag
  // planes.
  if (std::memcmp(f->pixels + first, f->prev_pixels + first, static_cast<size_t>(n)) != 0) return false;
  const uint32_t* planes[2][2] = {{f->tags, f->prev_tags}, {f->tags1, f->prev_tags1}};
  for (const auto& p : planes) {
    if (p[0] == nullptr && p[1] == nullptr) continue;
    // Goes through at() because one plane of a pair may be null, in which case the other is
    // compared with zeros. Two null planes are equal and were skipped above.
    for (int32_t i = 0; i < n; ++i)
      if (at(p[0], first + i) != at(p[1], first + i)) return false;
  }
  return true;
}

// The scan shared by the extents and the bounds: from the smallest origin on, cell blocks holding
// none of the wanted elements skipped; visit(x, y) for every other pixel; stops when wanted() is 0.
template <class Wanted, class Visit>
void scan(const ComposeChromeList* list, Wanted wanted, Visit visit) {
  ComposeRecord& rec = compose_self();
  int32_t ox = 0, oy = 0;
  compose_chrome_min_origin(list, &ox, &oy);
  const int32_t w = rec.mirror_width, h = rec.mirror_height;
  for (int32_t y = std::max(0, oy); y < h; ++y) {
    // The first block may start inside a cell, after which the step lands on cell borders: from 21
    // the blocks begin at 21, 32 and 48.
    for (int32_t bx = std::max(0, ox); bx < w; bx = (bx / kCellW + 1) * kCellW) {
      // Asked again for every block, so a caller whose mask shrinks as instances are measured
      // skips more and more cells and finally ends the whole scan.
      const uint64_t mask = wanted();
      if (mask == 0) return;
      if ((compose_chrome_cell_mask(bx / kCellW, y / kCellH) & mask) == 0) continue;
      const int32_t end = std::min(w, (bx / kCellW + 1) * kCellW);
      for (int32_t x = bx; x < end; ++x) visit(x, y);
    }
  }
}

}  // namespace

void compose_chrome_note(ComposeChromeList* list, uint32_t tag, int32_t x, int32_t y) {
  // Once the count is -1 the list stays closed, and notes that follow are ignored.
  if (list->count < 0 || !is_chrome(tag)) return;
  if (compose_chrome_find(list, tag, x, y) >= 0) return;
  // An instance beyond the limit invalidates the whole list rather than being dropped silently.
  // Loops up to the count then do nothing, so callers must test for -1 themselves.
  if (list->count >= kChromeInstancesMax) {
    list->count = -1;
    return;
  }
  // Subtracting the tag's offset inside the element gives every pixel of an instance the same
  // origin: a pixel at (110, 45) with offset (10, 5) yields (100, 40). That is what makes the
  // duplicate test above work. The bounds start out empty.
  list->items[list->count++] = ComposeChromeInstance{compose_tag_element(tag), x - compose_tag_element_x(tag),
                                                     y - compose_tag_element_y(tag), 0, 0, 0, 0};
}

// Text hides the tags of the chrome beneath it, so this walks left and then up from the pixel to
// the first tag that is not a glyph. Each walk stops there even if that tag is not chrome, in
// which case nothing is noted.
void compose_chrome_note_beside(ComposeChromeList* list, const uint32_t* plane, int32_t width, int32_t height,
                                int32_t x, int32_t y) {
  if (plane == nullptr || y < 0 || y >= height || x < 0 || x >= width) return;
  const int64_t row = static_cast<int64_t>(y) * width;
  for (int32_t i = x; i >= 0; --i) {
    if (!is_glyph(plane[row + i])) {
      compose_chrome_note(list, plane[row + i], i, y);
      break;
    }
  }
  for (int32_t j = y; j >= 0; --j) {
    const uint32_t t = plane[static_cast<int64_t>(j) * width + x];
    if (!is_glyph(t)) {
      compose_chrome_note(list, t, x, j);
      break;
    }
  }
}

void compose_chrome_diff_row(ComposeChromeList* list, ForgetRegionList* regions, const ComposeChromeFrames* f,
                             int32_t x, int32_t y, int64_t first, int32_t n) {
  Rect pending{0, 0, 0, 0};
  for (int32_t i = 0; i < n; ++i) {
    const int64_t k = first + i;
    bool tag_changed = false;
    if (!pixel_changed(f, k, &tag_changed)) continue;
    const int32_t px = x + i;
    // The right edge is exclusive: after a changed pixel at 10 it is 11, so a change at 27 still
    // joins the rectangle and one at 28 starts a new one.
    if (!host_rect_empty(&pending) && px > pending.x1 + kChromeRowGap) {
      compose_region_add(regions, pending, kChromeDamageMargin);
      pending = Rect{0, 0, 0, 0};
    }
    host_rect_extend(&pending, px, y, px + 1, y + 1);
    // A change of colour alone is covered by the rectangle and notes no instance.
    if (!tag_changed) continue;
    const uint32_t t0 = at(f->tags, k), p0 = at(f->prev_tags, k);
    // Both planes of both frames are noted, so that an instance that has just appeared and one
    // that has just vanished are each found.
    compose_chrome_note(list, t0, px, y);
    compose_chrome_note(list, at(f->tags1, k), px, y);
    compose_chrome_note(list, p0, px, y);
    compose_chrome_note(list, at(f->prev_tags1, k), px, y);
    // The search uses the plane of the frame in which the pixel is a glyph, since the chrome
    // around it may differ between the two frames.
    if (is_glyph(t0)) compose_chrome_note_beside(list, f->tags, f->width, f->height, px, y);
    if (is_glyph(p0)) compose_chrome_note_beside(list, f->prev_tags, f->width, f->height, px, y);
  }
  // No later pixel closes the last rectangle of the row, so it is added here.
  compose_region_add(regions, pending, kChromeDamageMargin);
}

// The rectangle supplies only the columns; the rows come from the last two parameters.
void compose_chrome_diff_rows(ComposeChromeList* list, ForgetRegionList* regions, const ComposeChromeFrames* f,
                              Rect r, int32_t first_row, int32_t end_row) {
  const int32_t n = r.x1 - r.x0;
  if (n <= 0) return;
  // Stops as soon as the list overflows. With a count of -1 the regions may therefore miss changes
  // in the rows that were not reached.
  for (int32_t y = first_row; y < end_row && list->count >= 0; ++y) {
    const int64_t first = static_cast<int64_t>(y) * f->width + r.x0;
    if (span_equal(f, first, n)) continue;
    compose_chrome_diff_row(list, regions, f, r.x0, y, first, n);
  }
}

int32_t compose_chrome_find(const ComposeChromeList* list, uint32_t tag, int32_t x, int32_t y) {
  if (!is_chrome(tag)) return -1;
  const int32_t e = compose_tag_element(tag), ox = x - compose_tag_element_x(tag), oy = y - compose_tag_element_y(tag);
  // An overflowed list has a negative count, so the search finds nothing in it and returns -1.
  for (int32_t i = 0; i < list->count; ++i) {
    const ComposeChromeInstance& c = list->items[i];
    if (c.element == e && c.origin_x == ox && c.origin_y == oy) return i;
  }
  return -1;
}

int32_t compose_chrome_tag_in(uint64_t mask, uint32_t tag) { return is_chrome(tag) && (mask & bit(tag)) != 0; }

uint64_t compose_chrome_open_mask(const ComposeChromeList* list, const ComposeChromeSize* sizes) {
  uint64_t mask = 0;
  // Without sizes every listed instance is wanted. With them, an element's bit stays set until all
  // of its instances are measured, as they share the one bit.
  for (int32_t i = 0; i < list->count; ++i)
    if (sizes == nullptr || sizes[i].width < 0) mask |= uint64_t{1} << list->items[i].element;
  return mask;
}

void compose_chrome_min_origin(const ComposeChromeList* list, int32_t* x, int32_t* y) {
  ComposeRecord& rec = compose_self();
  *x = rec.mirror_width;
  *y = rec.mirror_height;
  // An empty list leaves the mirror's size as the origin, from which a scan visits nothing.
  for (int32_t i = 0; i < list->count; ++i) {
    *x = std::min(*x, list->items[i].origin_x);
    *y = std::min(*y, list->items[i].origin_y);
  }
  *x = std::max(*x, 0);
  *y = std::max(*y, 0);
}

int32_t compose_chrome_run_end(int32_t x, int32_t y, int32_t dx, int32_t dy, const ComposeChromeInstance* c) {
  ComposeRecord& rec = compose_self();
  // Starts at the given pixel, so the result is that pixel's own coordinate when no further one
  // belongs to the instance. One of dx and dy is expected to be 0.
  int32_t result = dx != 0 ? x : y;
  for (int32_t px = x + dx, py = y + dy; px >= 0 && py >= 0 && px < rec.mirror_width && py < rec.mirror_height;
       px += dx, py += dy) {
    const uint32_t t = mirror_tag(rec.mirror_tags, px, py);
    // Glyphs are stepped over without moving the result. Chrome up to 109, text to 119 and
    // matching chrome at 120 give 120, but text with no matching chrome after it leaves 109.
    if (is_glyph(t)) continue;
    // The offset in the tag must fit this origin exactly, which separates neighbouring instances
    // of the same element.
    if (!is_chrome(t) || compose_tag_element(t) != c->element || compose_tag_element_x(t) != px - c->origin_x ||
        compose_tag_element_y(t) != py - c->origin_y) {
      break;
    }
    result = dx != 0 ? px : py;
  }
  return result;
}

void compose_chrome_extents(const ComposeChromeList* list, ComposeChromeSize* sizes) {
  ComposeRecord& rec = compose_self();
  // Returns before the sizes are written, so the caller must not read them when the list is empty
  // or the mirror has no tags.
  if (list->count <= 0 || rec.mirror_tags == nullptr) return;
  for (int32_t i = 0; i < list->count; ++i) sizes[i] = ComposeChromeSize{-1, -1};
  scan(
      list, [&] { return compose_chrome_open_mask(list, sizes); },
      [&](int32_t x, int32_t y) {
        const uint32_t t = mirror_tag(rec.mirror_tags, x, y);
        if (!is_chrome(t)) return;
        const int32_t i = compose_chrome_find(list, t, x, y);
        // Only the first pixel met of each instance measures it; later ones are ignored.
        if (i < 0 || sizes[i].width >= 0) return;
        const ComposeChromeInstance& c = list->items[i];
        // The size counts from the origin, not from the pixel found: a run ending at 149 with
        // origin 100 is 50 wide, even if its left part is covered.
        sizes[i] = ComposeChromeSize{compose_chrome_run_end(x, y, 1, 0, &c) - c.origin_x + 1,
                                     compose_chrome_run_end(x, y, 0, 1, &c) - c.origin_y + 1};
      });
}

void compose_chrome_bounds(ComposeChromeList* list, ComposeChromeSize* sizes) {
  ComposeRecord& rec = compose_self();
  if (list->count <= 0 || rec.mirror_tags == nullptr) return;
  for (int32_t i = 0; i < list->count; ++i) sizes[i] = ComposeChromeSize{-1, -1};
  // The mask stays fixed here, unlike in the extents, because bounds need every pixel of an
  // instance and the scan may not stop early.
  const uint64_t all = compose_chrome_open_mask(list, nullptr);
  scan(
      list, [&] { return all; },
      [&](int32_t x, int32_t y) {
        const uint32_t t = mirror_tag(rec.mirror_tags, x, y);
        int32_t i = is_chrome(t) ? compose_chrome_find(list, t, x, y) : -1;
        if (i >= 0) {
          ComposeChromeInstance& c = list->items[i];
          widen(c, x, y);
          if (sizes[i].width < 0) {
            // Measured in the same way as in compose_chrome_extents, so the sizes from the two
            // functions can be compared when pruning.
            sizes[i] = ComposeChromeSize{compose_chrome_run_end(x, y, 1, 0, &c) - c.origin_x + 1,
                                         compose_chrome_run_end(x, y, 0, 1, &c) - c.origin_y + 1};
          }
        }
        // The second plane only widens bounds. An instance seen there alone keeps the size -1 and
        // is removed by compose_chrome_prune.
        const uint32_t t1 = mirror_tag(rec.mirror_tags_aux, x, y);
        i = is_chrome(t1) ? compose_chrome_find(list, t1, x, y) : -1;
        if (i >= 0) widen(list->items[i], x, y);
      });
}

// Keeps the instances that were measured in both frames and whose size changed, closing the gaps
// in the list and both size arrays together so that their indices still match. An overflowed list
// comes out with a count of 0, so -1 must be tested before this call.
void compose_chrome_prune(ComposeChromeList* list, ComposeChromeSize* old_sizes, ComposeChromeSize* new_sizes) {
  int32_t kept = 0;
  for (int32_t i = 0; i < list->count; ++i) {
    const ComposeChromeSize a = old_sizes[i], b = new_sizes[i];
    if (a.width < 0 || b.width < 0 || (a.width == b.width && a.height == b.height)) continue;
    list->items[kept] = list->items[i];
    old_sizes[kept] = a;
    new_sizes[kept] = b;
    ++kept;
  }
  list->count = kept;
}

// Needs the bounds that compose_chrome_bounds fills in; extents alone leave them empty.
void compose_chrome_damage(const ComposeChromeList* list) {
  for (int32_t i = 0; i < list->count; ++i) {
    const ComposeChromeInstance& c = list->items[i];
    compose_region_add(&compose_self().regions, Rect{c.x0, c.y0, c.x1, c.y1}, kChromeDamageMargin);
  }
}

// ---- the element cell cache

void compose_chrome_cells_free() {
  ComposeRecord& rec = compose_self();
  host_free(rec.chrome_cell_masks);
  host_free(rec.chrome_cell_stale);
  // The null pointers are what make marking and mask lookups return early while there is no cache.
  rec.chrome_cell_masks = nullptr;
  rec.chrome_cell_stale = nullptr;
  rec.chrome_cell_columns = rec.chrome_cell_rows = 0;
}

void compose_chrome_cells_reset(int32_t width, int32_t height) {
  ComposeRecord& rec = compose_self();
  compose_chrome_cells_free();
  if (width <= 0 || height <= 0) return;
  // Rounded up so that a partial cell at the edge is included: a width of 100 gives 7 columns.
  rec.chrome_cell_columns = (width + kCellW - 1) / kCellW;
  rec.chrome_cell_rows = (height + kCellH - 1) / kCellH;
  const uint64_t n = static_cast<uint64_t>(rec.chrome_cell_columns) * rec.chrome_cell_rows;
  rec.chrome_cell_masks = static_cast<uint64_t*>(host_calloc(n * 8));
  rec.chrome_cell_stale = static_cast<uint8_t*>(host_calloc(n));
  // Every cell starts stale, because the zeroed masks would otherwise claim that no cell holds any
  // element and the scans would skip the whole mirror.
  std::memset(rec.chrome_cell_stale, 1, n);
}

// Has to be called for every area whose mirror tags change, or the scans go on skipping cells by
// their old masks.
void compose_chrome_mark_cells(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  ComposeRecord& rec = compose_self();
  if (rec.chrome_cell_stale == nullptr || x0 >= x1 || y0 >= y1) return;
  // The last pixel is x1 - 1, so a range from 16 to 32 marks column 1 only. Parts outside the
  // mirror are clipped.
  const int32_t c0 = std::max(0, x0 / kCellW), c1 = std::min(rec.chrome_cell_columns - 1, (x1 - 1) / kCellW);
  const int32_t r0 = std::max(0, y0 / kCellH), r1 = std::min(rec.chrome_cell_rows - 1, (y1 - 1) / kCellH);
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) rec.chrome_cell_stale[static_cast<int64_t>(r) * rec.chrome_cell_columns + c] = 1;
}

uint64_t compose_chrome_cell_mask(int32_t column, int32_t row) {
  ComposeRecord& rec = compose_self();
  if (rec.chrome_cell_masks == nullptr || column < 0 || row < 0 || column >= rec.chrome_cell_columns ||
      row >= rec.chrome_cell_rows) {
    return 0;
  }
  const int64_t cell = static_cast<int64_t>(row) * rec.chrome_cell_columns + column;
  // A stale cell is rebuilt on first use and then answered from the cache, so this lookup can
  // write to the record.
  if (rec.chrome_cell_stale[cell] == 0) return rec.chrome_cell_masks[cell];
  uint64_t mask = 0;
  // Cells in the last column and row may reach past the mirror and are cut to its size.
  const int32_t x1 = std::min(rec.mirror_width, (column + 1) * kCellW);
  const int32_t y1 = std::min(rec.mirror_height, (row + 1) * kCellH);
  for (int32_t y = row * kCellH; y < y1; ++y) {
    for (int32_t x = column * kCellW; x < x1; ++x) {
      const uint32_t t0 = mirror_tag(rec.mirror_tags, x, y), t1 = mirror_tag(rec.mirror_tags_aux, x, y);
      if (is_chrome(t0)) mask |= bit(t0);
      if (is_chrome(t1)) mask |= bit(t1);
    }
  }
  rec.chrome_cell_masks[cell] = mask;
  rec.chrome_cell_stale[cell] = 0;
  return mask;
}

int32_t compose_damage_near(const ForgetRegionList* list, int32_t x, int32_t y, int32_t d) {
  for (int32_t i = 0; i < list->count; ++i) {
    const ForgetRegion& e = list->regions[i];
    // The distance is 0 inside the region and counts from its nearest pixel outside: for columns
    // 10 to 20, exclusive, x = 7 gives 3 and x = 25 gives 6.
    const int32_t gx = x < e.x0 ? e.x0 - x : x >= e.x1 ? x - e.x1 + 1 : 0;
    const int32_t gy = y < e.y0 ? e.y0 - y : y >= e.y1 ? y - e.y1 + 1 : 0;
    const int32_t dist = std::max(gx, gy);
    // The larger of the two axis distances counts, so the reach is a square. With d = 5 and a
    // margin of 4 a distance of 6 passes both tests and 7 fails them.
    if (dist <= d + 1 && e.margin + 2 >= dist) return 1;
  }
  return 0;
}
