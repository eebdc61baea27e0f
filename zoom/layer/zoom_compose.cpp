// Bringing the layer up to date and copying it into the presented frame, only where something
// changed: the rendered area, the caller's damage and the pixels whose palette entry changed;
// the caller's damage grows by what was copied.
#include <cstring>

#include "host/host_verify.h"
#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_zoom_art.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/compose/compose_zoom_map.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_modern.h"
#include "zoom/layer/zoom_verify.h"
#include "zoom/zoom_state.h"

namespace {

// With bands of kZcBand rows, 64 slots give a buffer of up to 2048 rows one slot per band. In a
// higher one, zoom_palette_damage joins later bands to its last rectangle once the slots run out.
constexpr int32_t kZcPaletteRects = 64;
constexpr int32_t kZcExclusions = 16;
constexpr int32_t kZcBand = 32;

int32_t zc_area_k(const Rect& r) { return static_cast<int32_t>(zoom_rect_area(r) / 1000); }

// Draws the part of a outside b; the area drawn.
int64_t zc_draw_outside(uint32_t* pixels, int32_t pitch, const Rect& a, const Rect& b, const Rect* exclusions,
                        int32_t n) {
  Rect pieces[4];
  const int32_t count = zoom_rect_subtract(a, b, pieces);
  int64_t drawn = 0;
  for (int32_t i = 0; i < count; ++i) {
    zoom_draw_excluding(pixels, pitch, pieces[i], exclusions, n);
    // The area is counted before the exclusions are taken out, so the total can exceed the pixels
    // really written.
    drawn += zoom_rect_area(pieces[i]);
  }
  return drawn;
}

bool zc_modern() { return zoom_layer().art == kZoomArtWindows && zoom_modern_steps().draws_map() != 0; }

// Step 7: render what is out of date: what was rendered, R, and P with its count.
void zc_bring_up_to_date(Rect* drawn, Rect* rendered, Rect* palette_rects, int32_t* palette_count) {
  ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  zoom_cache_apply_pending();
  if (z.whole_pending != 0) {
    const char* reason = z.reason;
    const int32_t locked = z.reason_locked;
    // The request is copied and cleared before the calls below, so one raised while they run stays
    // set for a later pass.
    z.whole_pending = z.reason_locked = 0;
    z.reason = nullptr;
    // A locked reason goes straight to the whole redraw; otherwise a scroll is tried first, and a
    // nonzero result from it makes the whole redraw unnecessary.
    if (locked != 0 || zoom_try_scroll() == 0) {
      if (reason == nullptr)
        reason = z.buffer_origin_valid == 0 || (z.buffer_origin_x == m.origin_x && z.buffer_origin_y == m.origin_y)
                     ? "zoom layer whole"
                     : "zoom layer moved";
      zoom_redraw_whole(reason);
    }
  }
  z.holding = 0;
  if (zoom_rect_intersect(z.pending, z.buffer_rect, rendered) != 0)
    zoom_render(*rendered, z.art, z.buffer_rect, z.buffer8, z.buffer32, z.buffer_w);
  else
    *rendered = Rect{0, 0, 0, 0};
  *drawn = *rendered;
  z.pending = Rect{0, 0, 0, 0};
  if (z.scrolled != 0) {
    *rendered = z.buffer_rect;
    z.scrolled = 0;
  }
  if (host_modern_verify() != 0 && zoom_verify_pending() != 0 && zc_modern()) *rendered = z.buffer_rect;
  const uint32_t* palette = zoom_palette_for(z.art);
  // This compares all 32 bits of each entry, while zoom_palette_damage ignores the top byte. A
  // change in that byte alone therefore gets this far and yields a count of 0.
  const bool recoloured = z.palette_known != 0 && z.palette_art == z.art &&
                          std::memcmp(palette, z.last_palette, sizeof z.last_palette) != 0;
  if (z.palette_redraw == 0 && !recoloured) return;
  z.palette_redraw = 0;
  const int32_t n = zoom_palette_damage(palette_rects, kZcPaletteRects);
  if (n >= 0) {
    *palette_count = n;
    return;
  }
  *rendered = z.buffer_rect;
  // The damage could not be narrowed to rectangles, so the whole buffer is copied and the cached
  // palette states are dropped with it.
  zoom_cache_forget_state(kZoomCachePalette);
}

}  // namespace

void zoom_draw_rect(uint32_t* pixels, int32_t pitch, const Rect& rect) {
  ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  const uint32_t* palette = zoom_palette_for(z.art);
  const bool modern = zc_modern();
  int32_t cached = 0;
  if (modern) {
    // The preparation runs before the tests for an empty rectangle or a missing buffer, so even a
    // call that draws nothing has these effects.
    compose_zoom_generation_bump();
    zoom_modern_steps().prepare(&m.view);
    cached = zoom_cache_prepare();
  } else {
    // The rows below are written without the cache in this case, so what it holds may not be taken
    // for current later.
    zoom_cache_invalidate();
  }
  Rect r{};
  if (zoom_rect_intersect(rect, z.buffer_rect, &r) == 0) return;
  if (z.buffer8 == nullptr && z.buffer32 == nullptr) return;
  if (cached != 0) {
    // The buffer was rendered for another origin than the mapping now has, so its pixels would
    // land in the wrong place. A held frame is left out, since it goes on showing the old buffer
    // on purpose.
    if (z.held_now == 0 && z.buffer_origin_valid != 0 &&
        (z.buffer_origin_x != m.origin_x || z.buffer_origin_y != m.origin_y))
      zoom_redraw_whole("zoom layer unmoved");
    // Nonzero means the pool has drawn the rows; on 0 the loop below draws them one by one.
    if (zoom_rows_on_pool(pixels, pitch, r, palette) != 0) return;
  }
  const Rect& b = z.buffer_rect;
  for (int32_t y = r.y0; y < r.y1; ++y) {
    if (cached != 0) {
      zoom_cached_row(pixels, pitch, y, r.x0, r.x1, palette, &z.reused);
      continue;
    }
    uint32_t* out = pixels + int64_t(y) * pitch;
    // Offset such that row + x addresses the buffer with a frame x. With b starting at (100, 50)
    // and a width of 800, y = 52 gives 2 * 800 - 100 = 1500, and x = 100 reads index 1600, the
    // start of the buffer's third row.
    const int64_t row = int64_t(y - b.y0) * z.buffer_w - b.x0;
    if (z.buffer32 != nullptr) {
      for (int32_t x = r.x0; x < r.x1; ++x) out[x] = z.buffer32[row + x];
    } else {
      for (int32_t x = r.x0; x < r.x1; ++x) out[x] = palette[z.buffer8[row + x]];
    }
    if (modern)
      zoom_modern_pixels(out, nullptr, y, r.x0, r.x1, pitch);
    else
      compose_zoom_map_clear(y, r.x0, r.x1, pitch, m.view.client_h);
  }
}

// Handles one exclusion per level and passes the remaining pieces on with the rest of the list, so
// the depth is at most n. The pieces do not overlap, so no pixel is drawn twice.
void zoom_draw_excluding(uint32_t* pixels, int32_t pitch, const Rect& rect, const Rect* exclusions, int32_t n) {
  if (host_rect_empty(&rect) != 0) return;
  if (n <= 0) {
    zoom_draw_rect(pixels, pitch, rect);
    return;
  }
  Rect meet{};
  if (zoom_rect_intersect(rect, exclusions[0], &meet) == 0) {
    zoom_draw_excluding(pixels, pitch, rect, exclusions + 1, n - 1);
    return;
  }
  Rect pieces[4];
  const int32_t count = zoom_rect_subtract(rect, exclusions[0], pieces);
  for (int32_t i = 0; i < count; ++i) zoom_draw_excluding(pixels, pitch, pieces[i], exclusions + 1, n - 1);
}

// Returns -1 when the change cannot be told from an 8-bit buffer, 0 when no colour differs, else
// the number of rectangles. It also changes the cache: the state of each recoloured pixel is
// reset, even when n is 0 and nothing can be stored.
int32_t zoom_palette_damage(Rect* out, int32_t n) {
  const ZoomLayerState& z = zoom_layer();
  const Rect& b = z.buffer_rect;
  if (z.palette_known == 0 || z.art != z.palette_art || z.mapping.smooth != 0 || z.buffer8 == nullptr ||
      z.buffer_w <= 0 || z.buffer_h <= 0 || z.buffer_w != b.x1 - b.x0 || z.buffer_h != b.y1 - b.y0)
    return -1;
  const uint32_t* palette = zoom_palette_for(z.art);
  uint8_t changed[256];
  bool any = false;
  for (int32_t i = 0; i < 256; ++i) {
    changed[i] = ((palette[i] ^ z.last_palette[i]) & 0xFFFFFF) != 0 ? 1 : 0;
    any = any || changed[i] != 0;
  }
  if (!any) return 0;
  // Shaded and material pixels do not show their palette colour: only the others are redrawn.
  uint8_t* states = zc_modern() ? zoom_cache_current_states() : nullptr;
  int32_t count = 0;
  for (int32_t y0 = 0; y0 < z.buffer_h; y0 += kZcBand) {
    const int32_t y1 = std::min(y0 + kZcBand, z.buffer_h);
    int32_t left = z.buffer_w, right = -1;
    for (int32_t y = y0; y < y1; ++y) {
      const uint8_t* row = z.buffer8 + int64_t(y) * z.buffer_w;
      uint8_t* state = states != nullptr ? states + int64_t(y) * z.buffer_w : nullptr;
      for (int32_t x = 0; x < z.buffer_w; ++x) {
        if (changed[row[x]] == 0) continue;
        if (state != nullptr) {
          if (state[x] == kZoomCacheShaded || state[x] == kZoomCacheMaterial) continue;
          state[x] = kZoomCacheNone;
        }
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    if (right < 0) continue;
    // One box per band spans the leftmost to the rightmost changed pixel over all the band's rows,
    // so it may hold unchanged pixels.
    const Rect band{b.x0 + left, b.y0 + y0, b.x0 + right + 1, b.y0 + y1};
    if (count == 0 || n <= 0) {
      if (n > 0) out[count++] = band;
      continue;
    }
    Rect& last = out[count - 1];
    Rect joined = last;
    host_rect_union(&joined, band);
    const bool touches = last.y1 == band.y0;
    // Touching bands are joined when together they fill at least four fifths of the joined box.
    // Two of 100 x 32 shifted by 10 have 6400 of 7040 pixels and join; two of 10 x 32 at either
    // end of a 200 wide box have 640 of 12800 and stay apart.
    if (touches && (5 * (zoom_rect_area(last) + zoom_rect_area(band)) >= 4 * zoom_rect_area(joined) || count == n))
      last = joined;
    else if (!touches && count == n)
      last = joined;
    else
      out[count++] = band;
  }
  return count;
}

void zoom_compose(uint32_t* pixels, int32_t width, int32_t height, Rect* damage) {
  ZoomLayerState& z = zoom_layer();
  if (zoom_installed() == 0) return;
  if (zoom_level() != 0 || z.active != 0) z.layout_needed = 1;
  zoom_refresh();
  if (z.active == 0) return;
  zoom_palette_checks();
  const ZoomLayerMapping& m = z.mapping;
  // active is tested again because the palette checks ran after the first test. A frame of another
  // size than the mapping's is left untouched.
  if (z.active == 0 || pixels == nullptr || width != m.view.client_w || height != m.view.client_h) return;
  // Without a ready source the last complete picture is shown again. Before the first complete
  // compose there is none to hold, so that frame goes through the normal update.
  const bool held = z.composed_complete != 0 && zoom_source_ready() == 0;
  z.held_now = held ? 1 : 0;
  const bool modern = zc_modern();
  const bool verify = host_modern_verify() != 0;
  Rect drawn{0, 0, 0, 0}, rendered{0, 0, 0, 0};
  Rect palette_rects[kZcPaletteRects];
  int32_t palette_count = 0;
  if (held) {
    zoom_hold_begin();
    ++z.held_frames;
  } else {
    zc_bring_up_to_date(&drawn, &rendered, palette_rects, &palette_count);
  }
  if (verify) zoom_cache_snapshot(modern ? 1 : 0);
  // The cached rows add to this during the draws below, and the art pass reads it afterwards, so
  // it has to start empty here.
  z.reused = Rect{0, 0, 0, 0};
  Rect exclusions[kZcExclusions];
  // The clamp turns a -1 from a failed list into 0, which means that nothing is excluded.
  const int32_t exclusion_count =
      z.art == kZoomArtDos ? std::clamp(zoom_map_visible_rects(zoom_frame_view(), exclusions, kZcExclusions), 0, kZcExclusions) : 0;
  const Rect given = damage != nullptr ? *damage : Rect{0, 0, 0, 0};
  for (int32_t i = 0; i < z.rect_count; ++i) {
    const Rect& s = z.rects[i];
    Rect a{};
    if (zoom_rect_intersect(s, rendered, &a) != 0) zoom_draw_excluding(pixels, width, a, exclusions, exclusion_count);
    // The caller's damage and the palette rectangles are drawn just outside rendered, which the
    // line above has already copied. given is a copy taken before damage grows, so the growth
    // below does not feed back into the drawing.
    if (zoom_rect_intersect(s, given, &a) != 0) zc_draw_outside(pixels, width, a, rendered, exclusions, exclusion_count);
    for (int32_t k = 0; k < palette_count; ++k)
      if (zoom_rect_intersect(s, palette_rects[k], &a) != 0)
        z.palette_pixels += uint64_t(zc_draw_outside(pixels, width, a, rendered, exclusions, exclusion_count));
  }
  if (damage != nullptr)
    for (int32_t k = 0; k < palette_count; ++k) host_rect_union(damage, palette_rects[k]);
  // The palette is recorded after the draws, since zoom_palette_damage compares against it. A held
  // frame leaves the record alone, so the next normal frame still finds the colours that changed
  // meanwhile.
  if (!held) {
    std::memcpy(z.last_palette, zoom_palette_for(z.art), sizeof z.last_palette);
    z.palette_art = z.art;
    z.palette_known = 1;
  }
  if (verify) zoom_verify_coverage(drawn, rendered, given, palette_rects, palette_count, modern ? 1 : 0);
  zoom_cache_tell();
  if (z.art == kZoomArtWindows && compose_wake_take() != 0) {
    Rect out{0, 0, 0, 0};
    compose_zoom_art(pixels, width, height, z.rects, z.rect_count, &out);
    if (damage != nullptr) host_rect_union(damage, out);
  } else {
    // The art has to be redrawn wherever map pixels were written over it. Without modern drawing
    // just the reused area counts here.
    Rect q = z.reused;
    if (modern) {
      host_rect_union(&q, rendered);
      host_rect_union(&q, given);
      for (int32_t k = 0; k < palette_count; ++k) host_rect_union(&q, palette_rects[k]);
    }
    Rect* pieces = zoom_state().scratch.compose_pieces;
    int32_t n = 0;
    for (int32_t i = 0; i < z.rect_count && host_rect_empty(&q) == 0; ++i)
      if (zoom_rect_intersect(z.rects[i], q, &pieces[n]) != 0) ++n;
    Rect out{0, 0, 0, 0};
    if (n > 0) zoom_modern_steps().art_redraw(pixels, width, height, pieces, n, 0, &out);
    if (verify && modern && n > 0) {
      const int32_t code = !held && zoom_verify_pending() != 0 ? zoom_verify_take() : kZoomVerifyComposed;
      zoom_verify(pixels, width, height, pieces, n, code);
    }
  }
  if (verify && !held && modern && zoom_verify_take_clip() != 0)
    zoom_verify(pixels, width, height, z.rects, z.rect_count, kZoomVerifyClip);
  if (present_trace_on() != 0)
    present_trace_event("lay", z.held_now, zc_area_k(rendered), zc_area_k(given), zc_area_k(z.reused));
  if (damage != nullptr) host_rect_union(damage, rendered);
  if (!held) {
    // Just a normal frame records the mapping it was drawn for; composed_complete then allows
    // later frames to be held.
    z.saved = {m.left, m.top, m.origin_x, m.origin_y, m.x_num, m.x_den, m.y_num, m.y_den};
    z.composed_generation = z.layout_generation;
    z.composed_complete = 1;
  }
  z.held_now = 0;
  speed_log_mark_zoom(held ? 1 : 0);
}

int32_t zoom_needs_compose() {
  const ZoomLayerState& z = zoom_layer();
  if (zoom_installed() == 0) return 0;
  const int32_t level = zoom_level();
  if (level != 0) {
    if (z.active != 0 && z.art == kZoomArtDos) {
      // The DOS and SNES palette generations are compared before the source is asked for, so a
      // palette change brings a compose even while the source is not ready.
      uint32_t dos_generation = 0;
      zoom_dos_palette(&dos_generation);
      if (dos_generation != z.dos_palette_generation) return 1;
    }
    int32_t generation = 0;
    if (z.active != 0 && z.art == kZoomArtSnes) {
      zoom_snes_palette(&generation);
      if (generation != z.snes_palette_generation) return 1;
    }
    // While the source is not ready, a pending layout, render or palette redraw has to wait;
    // damage or a stale ring still asks for a compose.
    if ((z.composed_complete != 0 || z.active == 0) && zoom_source_ready() == 0)
      return z.damage_set != 0 || zoom_ring_stale() != 0 ? 1 : 0;
  }
  // Tested before the level, so damage or a stale ring left behind is still dealt with at level 0.
  if (z.damage_set != 0 || zoom_ring_stale() != 0) return 1;
  if (level == 0) return 0;
  if (z.layout_needed != 0) return 1;
  if (z.active == 0) return 0;
  if (host_rect_empty(&z.pending) == 0) return 1;
  return z.palette_redraw != 0 ? 1 : 0;
}
