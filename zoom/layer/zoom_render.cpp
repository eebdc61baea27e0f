// Filling the layer buffer: world pixels sampled from the art's source at the layer's mapping,
// the part of the buffer out of date, the requests that grow it, the scroll that replaces a
// whole redraw after a pure move of the view, and the hold while the live source is not ready.
#include <cstring>

#include "modern/compose/compose_zoom_map.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_modern.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

// In microseconds, so 2 s; zoom_hold_begin logs a hold once it has lasted this long.
constexpr uint64_t kRenderHoldLogUs = 2000000;

// The remainder keeps the sign of x in C++, so 2560 is added and the remainder taken again: -1
// gives 2559, 2560 gives 0. The 64-bit step keeps the addition from overflowing.
int32_t render_fold_x(int32_t x) { return static_cast<int32_t>(((int64_t(x) % 2560) + 2560) % 2560); }

// Turns a half-open world rectangle into buffer pixels, with (ox, oy) as the world point at the
// mapping's top left. Both edges round up because a pixel samples the world point rounded down: at
// 3 world pixels to 2 buffer pixels, world x 32 gives ceil(64 / 3) = 22, and pixel 22 samples 33
// while pixel 21 still samples 31.
void render_mark(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t ox, int32_t oy) {
  ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  Rect r{static_cast<int32_t>(zoom_div_ceil(int64_t(x0 - ox) * m.x_den, m.x_num)) + m.left,
         static_cast<int32_t>(zoom_div_ceil(int64_t(y0 - oy) * m.y_den, m.y_num)) + m.top,
         static_cast<int32_t>(zoom_div_ceil(int64_t(x1 - ox) * m.x_den, m.x_num)) + m.left,
         static_cast<int32_t>(zoom_div_ceil(int64_t(y1 - oy) * m.y_den, m.y_num)) + m.top};
  // A smooth pixel blends several world pixels, so one just outside the exact edge can still
  // contain changed colour.
  if (m.smooth != 0) r = Rect{r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1};
  Rect in{};
  if (zoom_rect_intersect(r, z.buffer_rect, &in) == 0) return;
  host_rect_union(&z.pending, in);
  zoom_cache_mark_stale(in);
}

// A strip of the buffer in its pending rectangle, and the wider strip forgotten in the cache.
void render_strip(const Rect& pending, const Rect& forgotten) {
  // Each rectangle is clipped to the buffer by itself, so a strip that reaches past the edge can't
  // grow the pending area beyond it.
  ZoomLayerState& z = zoom_layer();
  Rect in{};
  if (zoom_rect_intersect(pending, z.buffer_rect, &in) != 0) host_rect_union(&z.pending, in);
  if (zoom_rect_intersect(forgotten, z.buffer_rect, &in) != 0) zoom_cache_forget(in);
}

// Moves the 8-bit buffer so that new (x, y) holds old (x + dx, y + dy) where both lie inside.
void render_shift_buffer(int32_t dx, int32_t dy) {
  ZoomLayerState& z = zoom_layer();
  const int32_t w = z.buffer_w, h = z.buffer_h;
  // The columns whose source also lies inside the buffer. With w = 100, dx = 10 writes columns 0
  // to 89 from 10 to 99, and dx = -10 writes 10 to 99 from 0 to 89. A shift of the full width or
  // more leaves no span.
  const int32_t x0 = std::max(0, -dx), x1 = std::min(w, w - dx), span = x1 - x0;
  if (span <= 0) return;
  const auto row = [&](int32_t y) {
    const int32_t sy = y + dy;
    if (sy < 0 || sy >= h) return;
    // With dy = 0 source and target overlap in the same row, which memcpy doesn't allow.
    std::memmove(z.buffer8 + int64_t(y) * w + x0, z.buffer8 + int64_t(sy) * w + x0 + dx, size_t(span));
  };
  // Rows are copied in the order that reads a source row before it is overwritten: top down when
  // the source lies below, bottom up when it lies above.
  if (dy >= 0) {
    for (int32_t y = 0; y < h; ++y) row(y);
  } else {
    for (int32_t y = h - 1; y >= 0; --y) row(y);
  }
}

// The world pixels of one render: the map window copy's bytes read straight while the art is the
// game's own, every other point through zoom_world_pixel.
struct RenderSource {
  int32_t art;
  const uint8_t* copy;
  int32_t x, y, width, height;

  explicit RenderSource(int32_t a) : art(a), copy(nullptr), x(0), y(0), width(0), height(0) {
    const ZoomMapCopy& c = *zoom_map_copy();
    const ZoomMapView& v = *zoom_view();
    // A copy whose size differs from the current view isn't read directly; copy stays null and
    // every point then goes through zoom_world_pixel.
    if (art != kZoomArtWindows || c.pixels == nullptr || c.width != v.width || c.height != v.height) return;
    copy = c.pixels;
    width = c.width;
    height = c.height;
    zoom_copy_origin(&x, &y);
  }
  uint8_t at(int32_t wx, int32_t wy) const {
    // The offsets are taken in 64 bits, so a world point far from the copy can't overflow into the
    // valid range.
    const int64_t cx = int64_t(wx) - x, cy = int64_t(wy) - y;
    if (copy != nullptr && cx >= 0 && cx < width && cy >= 0 && cy < height) return copy[cy * width + cx];
    return zoom_world_pixel(art, wx, wy);
  }
};

}  // namespace

// Used by the smooth path of zoom_render, which has to average real colours because palette
// indices can't be averaged. An art that is neither DOS nor SNES gets the palette of the map
// window copy.
const uint32_t* zoom_palette_for(int32_t art) {
  if (art == kZoomArtDos) return zoom_dos_palette(nullptr);
  if (art == kZoomArtSnes) return zoom_snes_palette(nullptr);
  return zoom_copy_palette();
}

// Picks the source for each point: SNES art has one of its own, while the other arts prefer the
// live view where it covers the point and fall back to the ring picture of the whole world. The
// live view is asked with the unfolded x; the ring pictures hold one world width, so x is folded
// for them.
uint8_t zoom_world_pixel(int32_t art, int32_t x, int32_t y) {
  if (art == kZoomArtSnes) return zoom_snes_pixel(x, y);
  if (art == kZoomArtDos) {
    if (zoom_dos_view_covers(x, y) != 0) return zoom_grid_at(x, y);
    // The unsigned cast turns a negative y into a huge number, so one test rejects rows above and
    // below the world.
    if (uint32_t(y) > 1599) return 0;
    return zoom_ring_dos_pixel(render_fold_x(x), y);
  }
  if (zoom_copy_contains(x, y) != 0) return zoom_copy_pixel(x, y);
  if (uint32_t(y) > 1599) return 0;
  return zoom_ring_pixel(render_fold_x(x), y);
}

// Draws the part of rect that lies in both the buffer and the mapping. The pitch counts pixels,
// not bytes, since it is added to typed pointers. Without smoothing it writes indices to buffer8,
// with smoothing colours to buffer32.
void zoom_render(const Rect& rect, int32_t art, const Rect& buffer_rect, uint8_t* buffer8, uint32_t* buffer32,
                 int32_t pitch) {
  const ZoomLayerMapping& m = zoom_layer().mapping;
  Rect r{};
  if (m.valid == 0 || zoom_rect_intersect(rect, buffer_rect, &r) == 0) return;
  // The mapping's tables are indexed from its own left and top, so a pixel outside the mapping
  // would read beyond them.
  if (zoom_rect_intersect(r, Rect{m.left, m.top, m.right, m.bottom}, &r) == 0) return;
  const int32_t ox = m.origin_x, oy = m.origin_y;
  const RenderSource source(art);
  if (m.smooth == 0 && buffer8 != nullptr) {
    for (int32_t py = r.y0; py < r.y1; ++py) {
      const int32_t wy = m.rows[py - m.top] + oy;
      uint8_t* out = buffer8 + int64_t(py - buffer_rect.y0) * pitch;
      for (int32_t px = r.x0; px < r.x1; ++px)
        out[px - buffer_rect.x0] = source.at(m.columns[px - m.left] + ox, wy);
    }
  } else if (m.smooth != 0 && buffer32 != nullptr) {
    const uint32_t* palette = zoom_palette_for(art);
    const AreaTable& xs = m.x_scaler;
    const AreaTable& ys = m.y_scaler;
    for (int32_t py = r.y0; py < r.y1; ++py) {
      const int32_t j = py - m.top;
      uint32_t* out = buffer32 + int64_t(py - buffer_rect.y0) * pitch;
      for (int32_t px = r.x0; px < r.x1; ++px) {
        const int32_t i = px - m.left;
        uint64_t red = 0, green = 0, blue = 0;
        // Entries starts[j] up to starts[j + 1] are the world rows that feed output row j, and the
        // columns work alike. Each world pixel counts by the product of its two weights.
        for (int32_t ty = ys.starts[j]; ty < ys.starts[j + 1]; ++ty) {
          const int32_t sy = ys.index[ty] + oy;
          for (int32_t tx = xs.starts[i]; tx < xs.starts[i + 1]; ++tx) {
            const uint64_t w = uint64_t(xs.weight[tx]) * ys.weight[ty];
            const uint32_t c = palette[source.at(xs.index[tx] + ox, sy)];
            red += w * ((c >> 16) & 0xFF);
            green += w * ((c >> 8) & 0xFF);
            blue += w * (c & 0xFF);
          }
        }
        // Half of 2^32 is added so that the shift rounds to nearest: a sum of 200.6 x 2^32 gives
        // 201. Where the weight products of a pixel sum to 2^32, full white stays at 255 and
        // doesn't spill into the next channel.
        constexpr uint64_t kHalf = uint64_t(1) << 31;
        out[px - buffer_rect.x0] = uint32_t((red + kHalf) >> 32) << 16 | uint32_t((green + kHalf) >> 32) << 8 |
                  uint32_t((blue + kHalf) >> 32);
      }
    }
  } else {
    // The mode's own buffer is absent, so nothing was drawn and the counters must not move.
    return;
  }
  ++zoom_step_counters().renders;
  zoom_step_counters().render_px += static_cast<uint32_t>(zoom_rect_area(r));
}

// Takes the reason left by zoom_set_reason and clears it, so it serves one request. A palette
// change (1) needs no new sampling while the buffer holds indices, so a flag is enough; smooth
// pixels have the colours mixed in and must be redrawn. Returns the reason taken, or null.
const char* zoom_request_redraw(int32_t palette) {
  ZoomLayerState& z = zoom_layer();
  const char* reason = z.next_reason;
  z.next_reason = nullptr;
  if (palette == 1) {
    if (z.mapping.smooth != 0)
      zoom_redraw_whole(reason != nullptr ? reason : "zoom layer palette");
    else
      z.palette_redraw = 1;
    return reason;
  }
  z.whole_pending = 1;
  if (reason != nullptr) {
    // Locking keeps later calls of zoom_request_whole from replacing this reason while the redraw
    // is pending.
    z.reason = reason;
    z.reason_locked = 1;
  }
  return reason;
}

void zoom_request_redraw_slot(int32_t palette) { zoom_request_redraw(palette); }

// Without a locked reason the last caller's reason wins.
void zoom_request_whole(const char* reason) {
  ZoomLayerState& z = zoom_layer();
  const bool locked = z.whole_pending != 0 && z.reason_locked != 0;
  z.whole_pending = 1;
  if (!locked) z.reason = reason;
}

void zoom_set_reason(const char* reason) { zoom_layer().next_reason = reason; }

// Draws nothing itself: it puts the whole buffer in the pending area and drops cached results. It
// also records the current origin as the buffer's, which zoom_try_scroll and
// zoom_invalidate_world_at measure from.
int32_t zoom_redraw_whole(const char* reason) {
  ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  const int32_t cache = zoom_cache_valid();
  if (present_trace_on() != 0) present_trace_event("lay-whole", cache, z.composed_complete, z.held_now, 0);
  host_rect_union(&z.pending, z.buffer_rect);
  z.whole_reason = reason;
  if (cache != 0 && speed_log_on() != 0 && reason != nullptr) speed_log_event(reason);
  if (cache != 0) {
    // When a complete picture exists but the source isn't ready, the cache forgets just the
    // buffer's rectangle instead of clearing all its states.
    if (z.composed_complete == 0 || zoom_source_ready() != 0)
      zoom_cache_clear_states();
    else
      zoom_cache_forget(z.buffer_rect);
  }
  z.buffer_origin_x = m.origin_x;
  z.buffer_origin_y = m.origin_y;
  z.buffer_origin_valid = m.valid;
  return m.valid;
}

void zoom_invalidate_world_at(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wrap) {
  const ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  if (z.active == 0 || m.valid == 0 || x0 >= x1 || y0 >= y1) return;
  // The buffer may still hold the picture at an older origin, so the change is placed where it
  // lies in the buffer now. A later scroll moves the pending area along with the pixels.
  const int32_t ox = z.buffer_origin_valid != 0 ? z.buffer_origin_x : m.origin_x;
  const int32_t oy = z.buffer_origin_valid != 0 ? z.buffer_origin_y : m.origin_y;
  if (wrap == 0) {
    render_mark(x0, y0, x1, y1, ox, oy);
    return;
  }
  // The world repeats every 2560 pixels, so each copy that can meet the view is marked. With ox =
  // 2500, a view 200 wide and a change at 0 to 32, k runs from 0 to 1: copy 0 is clipped away,
  // copy 1 at 2560 to 2592 is in view.
  const int64_t first = zoom_div_floor(int64_t(ox) - x1, 2560), last = zoom_div_floor(int64_t(ox) + m.view_w - x0, 2560);
  for (int64_t k = first; k <= last; ++k) {
    const int32_t shift = static_cast<int32_t>(k * 2560);
    render_mark(x0 + shift, y0, x1 + shift, y1, ox, oy);
  }
}

void zoom_invalidate_world(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  zoom_invalidate_world_at(x0, y0, x1, y1, 1);
}

// Finds the repeated copies of the square itself and therefore passes wrap = 0; wrapping again
// would mark each copy several times over.
void zoom_square_mark_dirty(int32_t x, int32_t y) {
  const ZoomLayerMapping& m = zoom_layer().mapping;
  if (zoom_layer_shown() == 0 || m.valid == 0) return;
  const int64_t first = zoom_div_floor(int64_t(m.origin_x) - 32 * x - 31, 2560);
  const int64_t last = zoom_div_floor(int64_t(m.origin_x) + m.view_w - 32 * x, 2560);
  for (int64_t k = first; k <= last; ++k) {
    const auto wx = static_cast<int32_t>((80 * k + x) * 32);
    zoom_invalidate_world_at(wx, 32 * y, wx + 32, 32 * y + 32, 0);
  }
}

// Rounds down, so points left of or above the origin also land on the right world pixel. The
// result isn't folded and x may lie outside 0 to 2559. On 0 the outputs are left untouched.
int32_t zoom_point_to_world(int32_t x, int32_t y, int64_t* world_x, int64_t* world_y) {
  const ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  if (m.valid == 0) return 0;
  const bool stale = z.whole_pending != 0 || (z.art != kZoomArtSnes && zoom_copy_current() == 0);
  // While a redraw is due, the complete picture composed earlier is the reference, so the point is
  // read with the mapping saved for it and not with the newer one.
  if (z.composed_complete != 0 && stale) {
    const auto& s = z.saved;
    *world_x = zoom_div_floor(int64_t(x - s.left) * s.x_num, s.x_den) + s.origin_x;
    *world_y = zoom_div_floor(int64_t(y - s.top) * s.y_num, s.y_den) + s.origin_y;
    return 1;
  }
  *world_x = zoom_div_floor(int64_t(x - m.left) * m.x_num, m.x_den) + m.origin_x;
  *world_y = zoom_div_floor(int64_t(y - m.top) * m.y_num, m.y_den) + m.origin_y;
  return 1;
}

// Reuses the buffer after a pure move: shifts the pixels, the cache and the composed map together,
// then marks the uncovered strips. Each check comes before the first change, so a return of 0
// leaves all state as it was.
int32_t zoom_try_scroll() {
  ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  const Rect& b = z.buffer_rect;
  if (z.buffer_origin_valid == 0 || z.active == 0 || m.valid == 0 || m.smooth != 0 || z.buffer8 == nullptr ||
      z.buffer_w <= 0 || z.buffer_h <= 0 || z.buffer_w != b.x1 - b.x0 || z.buffer_h != b.y1 - b.y0 || m.x_num <= 0 ||
      m.y_num <= 0)
    return 0;
  int64_t mx = int64_t(m.origin_x) - z.buffer_origin_x;
  // Takes the shorter way round the world: from origin 2550 to 10 the plain difference is -2540,
  // which becomes 20.
  mx -= zoom_div_floor(mx + 1280, 2560) * 2560;
  const int64_t my = int64_t(m.origin_y) - z.buffer_origin_y;
  if (mx == 0 && my == 0) return 0;
  // The move must be a whole number of buffer pixels, or the kept pixels would have sampled other
  // world points than a fresh render. At 2 world pixels to 1, a move of 4 shifts by 2 while a move
  // of 3 is refused.
  if ((mx * m.x_den) % m.x_num != 0 || (my * m.y_den) % m.y_num != 0) return 0;
  const int64_t dx64 = mx * m.x_den / m.x_num, dy64 = my * m.y_den / m.y_num;
  // A shift of the full width or height leaves no pixel to keep.
  if ((dx64 < 0 ? -dx64 : dx64) >= z.buffer_w || (dy64 < 0 ? -dy64 : dy64) >= z.buffer_h) return 0;
  const int32_t dx = static_cast<int32_t>(dx64), dy = static_cast<int32_t>(dy64);
  render_shift_buffer(dx, dy);
  zoom_cache_shift(dx, dy);
  compose_zoom_map_shift(&b, -dx, -dy, m.view.client_w, m.view.client_h);
  // Areas still waiting to be drawn move with the picture; left in place they would repaint the
  // wrong pixels and leave the old ones out of date.
  if (host_rect_empty(&z.pending) == 0) {
    Rect moved{z.pending.x0 - dx, z.pending.y0 - dy, z.pending.x1 - dx, z.pending.y1 - dy};
    if (zoom_rect_intersect(moved, b, &z.pending) == 0) z.pending = Rect{0, 0, 0, 0};
  }
  // The buffer pixels that 64 world pixels take, rounded up: 32 at 2 to 1. The cache forgets this
  // much beyond each new strip.
  const int32_t ex = static_cast<int32_t>(zoom_div_ceil(m.x_den * 64, m.x_num));
  const int32_t ey = static_cast<int32_t>(zoom_div_ceil(m.y_den * 64, m.y_num));
  // A positive dx moves the picture left and uncovers dx columns at the right edge; the other
  // three cases mirror this. A diagonal move marks one strip per axis.
  if (dx > 0) render_strip(Rect{b.x1 - dx, b.y0, b.x1, b.y1}, Rect{b.x1 - dx - ex, b.y0, b.x1, b.y1});
  if (dx < 0) render_strip(Rect{b.x0, b.y0, b.x0 - dx, b.y1}, Rect{b.x0, b.y0, b.x0 - dx + ex, b.y1});
  if (dy > 0) render_strip(Rect{b.x0, b.y1 - dy, b.x1, b.y1}, Rect{b.x0, b.y1 - dy - ey, b.x1, b.y1});
  if (dy < 0) render_strip(Rect{b.x0, b.y0, b.x1, b.y0 - dy}, Rect{b.x0, b.y0, b.x1, b.y0 - dy + ey});
  z.buffer_origin_x = m.origin_x;
  z.buffer_origin_y = m.origin_y;
  ++z.scrolls;
  z.scrolled = 1;
  return 1;
}

// May be called again and again during one hold: the first call starts the clock and counts the
// hold, later ones only ask for the layout and check the time.
void zoom_hold_begin() {
  ZoomLayerState& z = zoom_layer();
  z.layout_needed = 1;
  const uint64_t now = zoom_clock_us();
  if (z.holding == 0) {
    z.holding = 1;
    ++z.holds;
    z.hold_logged = 0;
    z.hold_start_us = now;
    return;
  }
  if (z.hold_logged != 0 || zoom_clock_since(z.hold_start_us, now) < kRenderHoldLogUs) return;
  // Set even while the speed log is off, so each hold reaches the log at most once.
  z.hold_logged = 1;
  if (speed_log_on() != 0) speed_log_event("zoom layer held 2 s");
}

// Compares the palette generation of the DOS or SNES art with the one last drawn and, on a change,
// acts as zoom_request_redraw does for a palette. The pending reason is used up only when there is
// a change.
void zoom_palette_checks() {
  ZoomLayerState& z = zoom_layer();
  if (z.active == 0) return;
  const auto check = [&](auto generation, auto* drawn, uint32_t* counter) {
    if (generation == *drawn) return;
    ++*counter;
    *drawn = generation;
    const char* reason = z.next_reason;
    z.next_reason = nullptr;
    if (z.mapping.smooth != 0)
      zoom_redraw_whole(reason != nullptr ? reason : "zoom layer palette");
    else
      z.palette_redraw = 1;
  };
  if (z.art == kZoomArtDos) {
    uint32_t dos_generation = 0;
    zoom_dos_palette(&dos_generation);
    check(dos_generation, &z.dos_palette_generation, &zoom_step_counters().dos_reconverts);
  }
  int32_t generation = 0;
  if (z.active != 0 && z.art == kZoomArtSnes) {
    zoom_snes_palette(&generation);
    check(generation, &z.snes_palette_generation, &zoom_step_counters().snes_reconverts);
  }
}
