// The verify mode: an error in the cache's or the partial redraws' bookkeeping would show only as
// stale pixels, so the layer recomputes what it drew from scratch and says where the two differ.
#include "zoom/layer/zoom_verify.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/host_verify.h"
#include "modern/compose/compose_zoom_entries.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_modern.h"
#include "zoom/zoom_state.h"

namespace {

ZoomVerifyState& zv_state() { return zoom_state().verify; }

}  // namespace

namespace {


// Grows a block and does not shrink it. When realloc fails, the old block, its pointer and its
// size all stay as they were, so the caller can give up for this time and try again later.
// Elements added by growth are not initialised.
template <typename T>
bool zv_grow(T** block, size_t* size, size_t wanted) {
  if (*size >= wanted && *block != nullptr) return true;
  T* grown = static_cast<T*>(std::realloc(*block, wanted * sizeof(T)));
  if (grown == nullptr) return false;
  *block = grown;
  *size = wanted;
  return true;
}

// The cache state at a frame pixel: 0..3, 4 outside the cache or without one.
int32_t zv_state_at(int32_t x, int32_t y) {
  const ZoomModernCache& c = zoom_cache();
  const ZoomLayerState& z = zoom_layer();
  // The index below uses positions within the buffer, so a cache of another size than the buffer
  // would give the state of some other pixel.
  if (c.states == nullptr || c.width != z.buffer_w || c.height != z.buffer_h) return 4;
  const Rect& b = z.buffer_rect;
  if (zoom_rect_contains(b, x, y) == 0) return 4;
  return c.states[int64_t(y - b.y0) * c.width + (x - b.x0)];
}

// Returns 0 both for a stored state of 0 and where there is no snapshot. zoom_verify_coverage
// skips pixels with a non-zero result, so without a snapshot it skips none on this ground.
int32_t zv_snapshot_at(int32_t x, int32_t y) {
  const ZoomLayerState& z = zoom_layer();
  const Rect& b = z.buffer_rect;
  if (zv_state().snapshot_valid == 0 || zoom_rect_contains(b, x, y) == 0) return 0;
  return zv_state().snapshot[int64_t(y - b.y0) * z.buffer_w + (x - b.x0)];
}

// Drops the top byte, which the comparisons ignore too, so the traced number is a plain
// non-negative colour.
int32_t zv_colour(uint32_t c) { return static_cast<int32_t>(c & 0xFFFFFF); }

}  // namespace

// There is one slot: a later request replaces an earlier one that has not been taken. Outside the
// verify mode, or with a code of 0 or below, the slot keeps its value.
void zoom_verify_request(int32_t code) {
  if (host_modern_verify() != 0 && code > 0) zv_state().request = code;
}
int32_t zoom_verify_pending() { return zv_state().request; }
int32_t zoom_verify_take() {
  const int32_t code = zv_state().request;
  zv_state().request = 0;
  return code;
}
void zoom_verify_clip_changed() { zv_state().after_clip = 1; }
int32_t zoom_verify_take_clip() {
  const int32_t was = zv_state().after_clip;
  zv_state().after_clip = 0;
  return was;
}
uint64_t zoom_verify_missing_total() { return zv_state().missing_total; }

// Assigning a fresh state also zeroes the block sizes, so zv_grow allocates anew, and drops a
// pending request, the clip flag and the missing total.
void zoom_verify_free() {
  std::free(zv_state().snapshot);
  std::free(zv_state().scratch);
  std::free(zv_state().kinds);
  zv_state() = ZoomVerifyState{};
}

// The valid flag falls first, so each early return below leaves no snapshot rather than that of an
// earlier composition.
void zoom_cache_snapshot(int32_t modern) {
  ZoomVerifyState& v = zv_state();
  const ZoomLayerState& z = zoom_layer();
  v.snapshot_valid = 0;
  if (modern == 0 || z.buffer_w <= 0 || z.buffer_h <= 0) return;
  if (zoom_cache_prepare() == 0) return;
  const ZoomModernCache& c = zoom_cache();
  // zv_snapshot_at steps through the rows by the buffer's width, so a copy is taken only when the
  // cache has the same size.
  if (c.width != z.buffer_w || c.height != z.buffer_h) return;
  const size_t n = size_t(c.width) * size_t(c.height);
  if (!zv_grow(&v.snapshot, &v.snapshot_size, n)) return;
  std::memcpy(v.snapshot, c.states, n);
  v.snapshot_valid = 1;
}

// Works in two passes. The first fills the scratch picture from the layer's buffer, shades it row
// by row and has the art step draw over it; the second compares it with the frame, pixel by pixel.
// The speed log gets one line even when nothing differs; the trace events follow only for
// differences.
void zoom_verify(const uint32_t* frame, int32_t width, int32_t height, const Rect* rects, int32_t count,
                 int32_t code) {
  ZoomVerifyState& v = zv_state();
  const ZoomLayerState& z = zoom_layer();
  if (frame == nullptr || width <= 0 || height <= 0) return;
  const size_t n = size_t(width) * size_t(height);
  if (!zv_grow(&v.scratch, &v.scratch_size, n)) return;
  const bool traced = present_trace_on() != 0;
  // The kinds block serves only the trace. If it cannot be allocated, the comparison still runs
  // and just the breakdown by kind is left out.
  const bool kinded = traced && zv_grow(&v.kinds, &v.kinds_size, n);
  compose_zoom_generation_bump();
  zoom_modern_steps().prepare(&z.mapping.view);
  const uint32_t* palette = zoom_palette_for(z.art);
  const Rect& b = z.buffer_rect;
  Rect area{0, 0, 0, 0};
  uint64_t alone = 0;
  for (int32_t i = 0; i < count; ++i) {
    Rect r{};
    // Rectangles are in frame pixels. Clipping to the buffer keeps the source index in range, and
    // clipping to the frame does the same for the frame and scratch indices.
    if (zoom_rect_intersect(rects[i], b, &r) == 0 || zoom_rect_intersect(r, Rect{0, 0, width, height}, &r) == 0)
      continue;
    host_rect_union(&area, r);
    if (z.buffer8 == nullptr && z.buffer32 == nullptr) continue;
    for (int32_t y = r.y0; y < r.y1; ++y) {
      uint32_t* out = v.scratch + int64_t(y) * width;
      // The buffer's left edge is subtracted once per row, so the loop can index by frame x. With
      // the buffer at (100, 50) and 640 wide, y = 52 gives 2 * 640 - 100 = 1180, and x = 103 then
      // reads element 1283.
      const int64_t row = int64_t(y - b.y0) * z.buffer_w - b.x0;
      for (int32_t x = r.x0; x < r.x1; ++x)
        out[x] = z.buffer32 != nullptr ? z.buffer32[row + x] : palette[z.buffer8[row + x]];
      // Unlike out, which points to the start of the frame row, this points to the rectangle's
      // first pixel.
      uint8_t* kinds = kinded ? v.kinds + int64_t(y) * width + r.x0 : nullptr;
      if (kinds != nullptr) std::memset(kinds, 0, size_t(r.x1 - r.x0));
      zoom_modern_set_kinds(kinds);
      zoom_modern_pixels(out, nullptr, y, r.x0, r.x1, width);
      // The kinds pointer is withdrawn right after the row, so that later shading does not write
      // into this block.
      zoom_modern_set_kinds(nullptr);
      // Counts the differences before the art step has drawn over the scratch picture. Next to the
      // final count this shows how much that step changes the result.
      if (traced)
        for (int32_t x = r.x0; x < r.x1; ++x) alone += ((out[x] ^ frame[int64_t(y) * width + x]) & 0xFFFFFF) != 0 ? 1 : 0;
    }
  }
  Rect ignored{0, 0, 0, 0};
  // Runs once, after all rectangles are shaded, since shading a later rectangle would paint over
  // what it drew. The area it reports is not needed here.
  zoom_modern_steps().art_redraw(v.scratch, width, height, rects, count, 1, &ignored);
  uint64_t differing = 0, compared = 0;
  int32_t first_x = -1, first_y = -1;
  int64_t by_state[5] = {}, by_kind[9] = {};
  int32_t kind_x[9], kind_y[9];
  for (int32_t i = 0; i < count; ++i) {
    Rect r{};
    if (zoom_rect_intersect(rects[i], b, &r) == 0 || zoom_rect_intersect(r, Rect{0, 0, width, height}, &r) == 0)
      continue;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) {
        // Counted per rectangle, so a pixel in two overlapping rectangles counts twice.
        ++compared;
        const int64_t at = int64_t(y) * width + x;
        if (((frame[at] ^ v.scratch[at]) & 0xFFFFFF) == 0) continue;
        if (differing++ == 0) first_x = x, first_y = y;
        ++by_state[zv_state_at(x, y)];
        if (!kinded) continue;
        // Kinds above 8 are counted under 0 to stay inside the nine slots. A kind's position is
        // set when its count leaves 0, so the loop at the end may read it only for counts that are
        // not 0.
        const int32_t k = v.kinds[at] > 8 ? 0 : v.kinds[at];
        if (by_kind[k]++ == 0) kind_x[k] = x, kind_y[k] = y;
      }
  }
  speed_log_x_line(differing, compared, area.x0, area.y0, area.x1, area.y1, first_x, first_y, code);
  if (differing == 0 || !traced) return;
  const auto colours_at = [&](int32_t x, int32_t y) {
    const int64_t at = int64_t(y) * width + x;
    present_trace_event("mmv-v", zv_colour(frame[at]), zv_colour(v.scratch[at]), 0, 0);
  };
  // Trace events carry 32-bit values, so larger counts are cut to INT32_MAX instead of wrapping.
  const auto i32 = [](int64_t value) { return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX)); };
  const int64_t first_at = int64_t(first_y) * width + first_x;
  present_trace_event("mmv", first_x, first_y, zv_colour(frame[first_at]), zv_colour(v.scratch[first_at]));
  present_trace_event("mmv-k", i32(by_state[0]), i32(by_state[1]), i32(by_state[2]), i32(by_state[3]));
  present_trace_event("mmv-b", z.held_now, z.composed_complete, z.art, count);
  if (!kinded) return;
  present_trace_event("mmv-br0", i32(by_kind[0]), i32(by_kind[1]), i32(by_kind[2]), i32(by_kind[3]));
  present_trace_event("mmv-br1", i32(by_kind[4]), i32(by_kind[5]), i32(by_kind[6]), i32(by_kind[7]));
  present_trace_event("mmv-br2", i32(by_kind[8]), i32(int64_t(std::min<uint64_t>(alone, INT32_MAX))), 0, 0);
  for (int32_t k = 0; k < 9; ++k) {
    if (by_kind[k] == 0) continue;
    present_trace_event("mmv-e", k, kind_x[k], kind_y[k], zv_state_at(kind_x[k], kind_y[k]));
    colours_at(kind_x[k], kind_y[k]);
  }
}

// In the plain case each layer pixel inside rendered is checked. In the Modern case the area is
// the union of all given rectangles, but a pixel counts only if it lies in r, d or one of p and
// its state in the snapshot was 0.
void zoom_verify_coverage(const Rect& rendered, const Rect& r, const Rect& d, const Rect* p, int32_t n,
                          int32_t modern) {
  const ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  // The test below knows two live sources, the DOS view and the map window copy, so SNES art is
  // left out. The denominators are checked because each pixel is divided by them.
  if (z.art == kZoomArtSnes || m.valid == 0 || m.x_den <= 0 || m.y_den <= 0) return;
  Rect a = rendered;
  if (modern != 0) {
    host_rect_union(&a, r);
    host_rect_union(&a, d);
    for (int32_t i = 0; i < n; ++i) host_rect_union(&a, p[i]);
  }
  if (host_rect_empty(&a) != 0) return;
  const auto in_given = [&](int32_t x, int32_t y) {
    if (zoom_rect_contains(r, x, y) != 0 || zoom_rect_contains(d, x, y) != 0) return true;
    for (int32_t i = 0; i < n; ++i)
      if (zoom_rect_contains(p[i], x, y) != 0) return true;
    return false;
  };
  const bool current = zoom_copy_current() != 0;
  const int32_t level = zoom_level();
  uint64_t missing = 0, checked = 0;
  int32_t first_x = -1, first_y = -1;
  Rect box{0, 0, 0, 0};
  for (int32_t i = 0; i < z.rect_count; ++i) {
    Rect s{};
    if (zoom_rect_intersect(z.rects[i], a, &s) == 0) continue;
    host_rect_union(&box, s);
    for (int32_t y = s.y0; y < s.y1; ++y) {
      // Floor division keeps the steps even on both sides of the layer's top edge. With top 40, a
      // ratio of 1/2 and origin 320, y = 45 gives floor(5 / 2) + 320 = 322.
      const int64_t wy = zoom_div_floor(int64_t(y - m.top) * m.y_num, m.y_den) + m.origin_y;
      for (int32_t x = s.x0; x < s.x1; ++x) {
        if (modern != 0 && (!in_given(x, y) || zv_snapshot_at(x, y) != 0)) continue;
        ++checked;
        // The world is 1600 pixels high; a row below it has no source to miss, so it counts as
        // checked but not as missing.
        if (wy >= 1600) continue;
        const auto wx = static_cast<int32_t>(zoom_div_floor(int64_t(x - m.left) * m.x_num, m.x_den) + m.origin_x);
        const auto wy32 = static_cast<int32_t>(wy);
        const bool live = z.art == kZoomArtDos ? zoom_dos_view_covers(wx, wy32) != 0 : zoom_copy_contains(wx, wy32) != 0;
        // A pixel is missing when its live source covers it but the copy is not current, or when
        // no live source covers it at level 0 or above.
        if ((live && !current) || (!live && level >= 0)) {
          if (missing++ == 0) first_x = x, first_y = y;
        }
      }
    }
  }
  // The total grows outside the verify mode as well; only the log line depends on the mode.
  zv_state().missing_total += missing;
  if (host_modern_verify() != 0 && checked > 0)
    speed_log_x_line(missing, checked, box.x0, box.y0, box.x1, box.y1, first_x, first_y, kZoomVerifyCoverage);
}
