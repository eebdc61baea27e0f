/*
 * Hands a map scroll over to the presented frame and moves the frame's pixels to match. The
 * waiting result is first taken into the blit record; the blit and the strip query then apply a
 * wrap only to a move with exactly that rectangle and shift, so the take must come before them.
 * Purely horizontal moves without a wrap may be shared out over the pool, and other moves run on
 * the calling thread. The rectangle routines treat x1 and y1 as exclusive, and the last function
 * gathers the region and due time that the sample replay works from.
 */
#include "modern/compose/compose_scroll.h"

#include <algorithm>
#include <cstdlib>

#include "host/host_pool.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_track.h"

void compose_set_scroll_wrap(int32_t on) { compose_self().scroll_wrap_allowed = on != 0 ? 1 : 0; }

int32_t compose_scroll_take(Rect* rect, int32_t* dx, int32_t* dy) {
  ComposeRecord& rec = compose_self();
  ComposeScrollResult& s = rec.scroll_result;
  if (s.waiting == 0) return 0;
  // Copied before the wrap is zeroed below, so the record keeps the distance while the spent
  // result does not.
  rec.blit_record = ComposeBlitRecord{s.rect, s.dx, s.dy, s.wrap};
  s.waiting = 0;
  s.wrap = 0;
  if (rect != nullptr) *rect = s.rect;
  if (dx != nullptr) *dx = s.dx;
  if (dy != nullptr) *dy = s.dy;
  return 1;
}

namespace {
// Below this many bytes moved, handing the rows to the pool costs more than it saves.
constexpr int64_t kScrollBlitPoolBytes = 65536;

// A wrap distance belongs to one particular move. Any other rectangle or shift gets a plain blit
// and no strip.
bool scroll_is_blit(const Rect& r, int32_t dx, int32_t dy) {
  const ComposeBlitRecord& b = compose_self().blit_record;
  return b.wrap > 0 && b.rect.x0 == r.x0 && b.rect.y0 == r.y0 && b.rect.x1 == r.x1 && b.rect.y1 == r.y1 &&
         b.dx == dx && b.dy == dy;
}

struct ScrollBlitRows {
  uint32_t* pixels;
  int32_t stride;
  Rect r;
  int32_t dx, pieces;
};

void scroll_blit_rows(void* context, int32_t k) {
  const ScrollBlitRows& b = *static_cast<const ScrollBlitRows*>(context);
  const int32_t h = b.r.y1 - b.r.y0;
  // Neighbouring pieces share their rounded bound: 1000 rows in 16 pieces give 0 to 62, then 62 to
  // 125.
  const int32_t y0 = static_cast<int32_t>(int64_t{h} * k / b.pieces);
  const int32_t y1 = static_cast<int32_t>(int64_t{h} * (k + 1) / b.pieces);
  const uint32_t zero = 0;
  compose_region_shift_piece(b.pixels, 4, b.stride, b.r.x0, b.r.y0 + y0, b.r.x1 - b.r.x0, y1 - y0, b.dx, 0, 0, &zero);
}
}  // namespace

void compose_scroll_blit(uint32_t* pixels, int32_t stride, const Rect* rect, int32_t dx, int32_t dy) {
  if (pixels == nullptr || rect == nullptr || host_rect_empty(rect)) return;
  const Rect r = *rect;
  const int32_t w = r.x1 - r.x0;
  int32_t wrap = 0;
  // If the scratch row cannot be had, the wrap stays 0 and the move is done as a plain shift.
  if (scroll_is_blit(r, dx, dy) && compose_shift_scratch(static_cast<uint64_t>(w) * 4) != 0)
    wrap = compose_self().blit_record.wrap;
  const uint32_t zero = 0;
  // Without a vertical move every row moves within itself, so the rows can be shared out; the wrap
  // copy goes through the one scratch row, and bands left running may still write the frame.
  const int32_t workers = worker_count();
  const int64_t bytes = int64_t{w} * (r.y1 - r.y0) * 4;
  if (dy == 0 && wrap == 0 && workers >= 2 && bytes >= kScrollBlitPoolBytes && compose_self().async_in_flight == 0) {
    compose_region_shift_note(pixels);
    // At most one piece per row, so none is empty.
    ScrollBlitRows b{pixels, stride, r, dx, std::max(1, std::min(2 * workers, r.y1 - r.y0))};
    parallel_for(b.pieces, scroll_blit_rows, &b);
    return;
  }
  compose_region_shift(pixels, 4, stride, r.x0, r.y0, w, r.y1 - r.y0, dx, dy, wrap, &zero);
}

int32_t compose_scroll_wrap_strip(const Rect* rect, int32_t dx, int32_t dy, Rect* out) {
  if (rect == nullptr || out == nullptr || !scroll_is_blit(*rect, dx, dy)) return 0;
  const Rect& r = *rect;
  const int32_t c = compose_self().blit_record.wrap;
  const int32_t w = r.x1 - r.x0;
  const int32_t a = std::abs(dx);
  // There is no strip when the rectangle already spans the wrap distance, when nothing of the old
  // picture remains, or when the shift is too short to reach a wrapped column.
  if (w >= c || a >= w || c - w >= a) return 0;
  // With a wrap of 2560, a width of 2000 and dx = -600, s is 600 + 2000 - 2560 = 40: the last 40
  // columns on the right.
  const int32_t s = a + w - c;
  if (s <= 0) return 0;
  Rect strip = r;
  strip.x0 = dx <= 0 ? r.x1 - s : r.x0;
  strip.x1 = strip.x0 + s;
  // Rows that came in from above or below had no source in the old picture, so the strip leaves
  // them out.
  if (dy > 0) strip.y0 = r.y0 + dy;
  if (dy < 0) strip.y1 = r.y1 + dy;
  if (host_rect_empty(&strip)) return 0;
  *out = strip;
  return 1;
}

int32_t compose_scroll_taken_strip(int32_t dx, int32_t dy, Rect* out) {
  return compose_scroll_wrap_strip(&compose_self().blit_record.rect, dx, dy, out);
}

void compose_rect_move_clip(Rect* rect, const Rect& bounds, int32_t dx, int32_t dy) {
  if (rect == nullptr || host_rect_empty(rect) || compose_rect_overlap(*rect, bounds) == 0) return;
  Rect moved{rect->x0 + dx, rect->y0 + dy, rect->x1 + dx, rect->y1 + dy};
  compose_rect_intersect(&moved, bounds);
  // A rectangle reaching outside the bounds keeps its old area too, because the part out there did
  // not move.
  if (compose_rect_within(*rect, bounds, 0) != 0) {
    *rect = moved;
    return;
  }
  host_rect_union(rect, moved);
}

// Rectangles that merely touch do not overlap. Empty ones are tested separately, as 5 to 5 inside
// 0 to 10 would pass the comparisons.
int32_t compose_rect_overlap(const Rect& a, const Rect& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1 && !host_rect_empty(&a) && !host_rect_empty(&b)
             ? 1
             : 0;
}

int32_t compose_rect_within(const Rect& a, const Rect& b, int32_t margin) {
  return a.x0 >= b.x0 - margin && a.y0 >= b.y0 - margin && a.x1 <= b.x1 + margin && a.y1 <= b.y1 + margin ? 1 : 0;
}

int32_t compose_rect_inside_strict(const Rect& a, const Rect& b) {
  const bool same = a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
  return compose_rect_within(a, b, 0) != 0 && !same ? 1 : 0;
}

// Without an overlap a is not zeroed but may be left reversed (0 to 10 with 20 to 30 gives 20 to
// 10), so go by the return value.
int32_t compose_rect_intersect(Rect* a, const Rect& b) {
  a->x0 = std::max(a->x0, b.x0);
  a->y0 = std::max(a->y0, b.y0);
  a->x1 = std::min(a->x1, b.x1);
  a->y1 = std::min(a->y1, b.y1);
  return host_rect_empty(a) ? 0 : 1;
}

int32_t compose_rect_near(int32_t x, int32_t y, int32_t distance, const Rect& rect) {
  // Measured to the last pixel inside, in 64 bits against overflow. For x from 10 to 20 and
  // distance 2, x = 22 is 3 away and near, 23 is not.
  const int64_t ddx = x < rect.x0 ? int64_t{rect.x0} - x : (x > rect.x1 - 1 ? int64_t{x} - (rect.x1 - 1) : 0);
  const int64_t ddy = y < rect.y0 ? int64_t{rect.y0} - y : (y > rect.y1 - 1 ? int64_t{y} - (rect.y1 - 1) : 0);
  return std::max(ddx, ddy) <= int64_t{distance} + 1 ? 1 : 0;
}

void compose_pending_point(int32_t x, int32_t y, uint64_t when) {
  ComposeRecord& rec = compose_self();
  ComposeBand* band = compose_thread().pixel_band;
  // A band gathers into its own fields, so bands on the pool do not contend for the shared region.
  if (band != nullptr) {
    host_rect_extend(&band->sample_rect, x, y, x + 1, y + 1);
    // Before the first point sample_due holds no valid time, so the flag is tested before the
    // comparison.
    if (band->sample_recorded == 0 || when < band->sample_due) band->sample_due = when;
    band->sample_recorded = 1;
    return;
  }
  host_rect_extend(&rec.redraw_rect, x, y, x + 1, y + 1);
  if (rec.redraw_pending == 0 || when < rec.redraw_due) rec.redraw_due = when;
  rec.redraw_pending = 1;
}
