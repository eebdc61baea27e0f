// The overlays, the zoom masks, the palette steps and the frame parts.
#include "present/pres_overlays.h"

#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "modern/modern_routines.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_frame_loop.h"
#include "present/pres_show.h"
#include "present/pres_surface.h"
#include "present/pres_verify.h"
#include "present/pres_view.h"
#include "zoom/zoom_routines.h"

// Takes the changed rectangles reported for a core frame, uses them to shrink the damage after a
// palette change, and finishes composed rectangles with the compositor's overlay pass and the
// chrome. pres_frame_parts has to run first in a frame: it moves the report out of pres_ctl into
// pres_frame_notes, which pres_palette_steps reads, and pres_frame_parts_end ends its validity.
// pres_overlays also supplies pixels the chrome needs outside its rectangle, by queueing bands on
// the shared pass or by composing them at once. pres_zoom_masks redraws the chrome where the zoom
// layer covers it.
PresFrameParts pres_frame_notes{0, 0, {}, 0, {}, 0, {}, {}, -1, {}};
int32_t pres_overlays_in_job = 0;

namespace {

constexpr int32_t kOvListMax = kPresJobsMax;
// Holds the drawn rectangle and the waiting bands, which stop at kOvListMax, plus the pass's done
// rectangles, which are added in pres_overlays without a test of their own.
constexpr int32_t kOvListRoom = kOvListMax + kPresDoneMax;
constexpr int32_t kOvLayerDamageMax = 16;
constexpr int32_t kOvPartRectsMax = 3;
constexpr int32_t kOvSlowUs = 1000;

bool ov_inside(const Rect& outer, const Rect& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}
// An empty or inverted result comes back as all zeros, so no stray coordinates reach a later union
// or test.
Rect ov_clipped(Rect r, int32_t w, int32_t h) {
  host_rect_clip(&r, w, h);
  if (host_rect_empty(&r)) return Rect{0, 0, 0, 0};
  return r;
}
Rect ov_grown(const Rect& r, int32_t w, int32_t h) { return ov_clipped(Rect{r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1}, w, h); }
Rect ov_intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (host_rect_empty(&r)) return Rect{0, 0, 0, 0};
  return r;
}
void ov_trace(const char* name, const Rect& r) {
  if (present_trace_on()) present_trace_event(name, r.x0, r.y0, r.x1, r.y1);
}
bool ov_startup_runs() { return modern_routines.startup_active() != 0; }
bool ov_composing() { return modern_routines.compose_is_on() != 0 && !ov_startup_runs(); }

void ov_chrome_draw(const Surface* s, const Rect& c) {
  PresController& ctl = pres_ctl;
  pres_async_finish();
  modern_routines.chrome_draw(s, pres_host_target(), ctl.host_w, ctl.host_h, &ctl.view, &c);
}

}  // namespace

// ---- frame parts

void pres_frame_parts(int32_t width, int32_t height) {
  PresController& c = pres_ctl;
  PresFrameParts& f = pres_frame_notes;
  const Rect frame{0, 0, width, height};
  f.taken = c.reported != 0 ? 1 : 0;
  f.valid = f.taken && c.exact ? 1 : 0;
  f.count = 0;
  f.parts_union = Rect{0, 0, 0, 0};
  if (f.taken) {
    // Clamped both ways: a negative count gives no parts, and one that is too large stays within
    // the array.
    const int32_t n = std::min(std::max(c.reported_count, 0), kPresFramePartsMax);
    for (int32_t i = 0; i < n; ++i) {
      const Rect p = ov_intersect(c.reported_parts[i], frame);
      if (host_rect_empty(&p)) continue;
      f.parts[f.count++] = p;
      host_rect_union(&f.parts_union, p);
    }
  }
  // The report is consumed here. Without the reset, a frame for which nothing new was reported
  // would take the old parts again.
  c.reported = 0;
  c.exact = 0;
  c.reported_count = 0;

  // Without a complete report the popup parts are unknown, which -1 says and which also keeps the
  // loop from running; 0 would claim a frame without popups.
  f.layer_count = f.valid ? c.popup_count : -1;
  for (int32_t i = 0; i < f.layer_count && i < kPresLayerMax; ++i) {
    f.layer_rects[i] = c.popup_rects[i];
    f.layer_boxes[i] = ov_intersect(c.popup_boxes[i], frame);
  }
  f.outside = ov_intersect(c.popup_further, frame);
  c.popup_count = -1;

  if (present_trace_on() && f.taken) {
    present_trace_event("parts", f.count, f.valid, f.parts_union.x1 - f.parts_union.x0,
                        f.parts_union.y1 - f.parts_union.y0);
    if (f.count >= 2) {
      for (int32_t i = 0; i < f.count; ++i) ov_trace("part", f.parts[i]);
    }
  }
}

void pres_frame_parts_end() {
  pres_frame_notes.taken = 0;
  pres_frame_notes.valid = 0;
}

int32_t pres_frame_parts_valid() { return pres_frame_notes.valid; }
int32_t pres_frame_parts_taken() { return pres_frame_notes.taken; }

int32_t pres_frame_parts_current(Rect* out, int32_t capacity) {
  const PresFrameParts& f = pres_frame_notes;
  if (!f.valid || f.count > capacity) return -1;
  std::copy(f.parts, f.parts + f.count, out);
  return f.count;
}

// ---- palette steps

int32_t pres_palette_steps(const Surface* s, Rect* d, Rect* out, int32_t capacity) {
  PresController& c = pres_ctl;
  PresFrameParts& f = pres_frame_notes;
  f.palette_stepped = 0;
  if (s == nullptr || !ov_composing() || !pres_shows_game_windows()) return -1;
  const Rect whole{0, 0, s->width, s->height};
  // ov_inside takes the outer rectangle first, so this asks whether the damage already covers the
  // whole surface. Without a valid report there is then nothing to narrow.
  if (!f.valid && ov_inside(*d, whole)) return -1;

  Rect frame_rect{0, 0, 0, 0};
  const bool layers = modern_routines.compose_layers_frame_rect(&frame_rect) != 0 &&
                      modern_routines.compose_layers_on() != 0;
  pres_trace_layers();

  Rect leave_out{0, 0, 0, 0};
  bool leave = false;
  if (f.valid && layers) {
    Rect zoom{};
    leave = zoom_routines.largest_rect(c.host_w, c.host_h, &zoom) != 0 && pres_map_client_inward(&zoom, &leave_out) != 0;
  }
  Rect p{0, 0, 0, 0};
  const int32_t answer = modern_routines.compose_windowless_pass(s, c.host_w, c.host_h, &c.view, c.own_clock,
                                                                 leave ? &leave_out : nullptr, &p);
  // On 0 the damage stays as it came, except that with layers on and no valid report the layers'
  // own damage list is handed back. A negative answer widens the damage to the whole surface.
  if (answer == 0) {
    if (!f.valid && layers) return modern_routines.compose_layers_damage_list(out, capacity);
    return -1;
  }
  if (answer < 0) {
    *d = whole;
    return -1;
  }
  if (!f.valid) {
    // Empty damage must not be grown: {0,0,0,0} would become {-1,-1,1,1} and, once clipped, a
    // dirty pixel at {0,0,1,1}.
    if (!host_rect_empty(d)) *d = ov_grown(*d, s->width, s->height);
    host_rect_union(d, p);
    return -1;
  }
  const Rect came = *d;
  if (!layers) {
    const Rect grown = ov_grown(*d, s->width, s->height);
    Rect stepped{};
    if (modern_routines.compose_palette_step(s, &grown, 9, &stepped) < 0) {
      *d = whole;
      return -1;
    }
    // The damage is rebuilt, not widened: the reported parts, the stepped pixels and the
    // windowless pass's rectangle replace what came in. That is how damage of the whole surface
    // shrinks to the pixels that changed.
    Rect n = f.parts_union;
    host_rect_union(&n, stepped);
    host_rect_union(&n, p);
    *d = ov_clipped(n, s->width, s->height);
    ov_trace("palstep", came);
    ov_trace("palstep-t", stepped);
    ov_trace("palstep-p", p);
    ov_trace("palstep-n", *d);
    f.palette_stepped = 1;
    return -1;
  }

  const ViewMapping& v = c.view;
  // Only sharp scaling by a fraction counts as inexact. From a source 640 wide, an output of 1280
  // leaves no remainder and is exact, while 1000 leaves 360 and is not.
  const bool exact = !(v.sharp && (v.out_w % v.src_w != 0 || v.out_h % v.src_h != 0));
  int32_t n = 0;
  for (int32_t i = 0; i < f.count; ++i) {
    Rect rects[kOvPartRectsMax];
    const int32_t k = modern_routines.compose_layers_part_rects(&f.parts[i], rects, kOvPartRectsMax);
    // Giving up here is still harmless to the caller's damage, which has not been changed yet;
    // whatever is already in out does not count, because -1 is returned.
    if (k < 0) return -1;
    for (int32_t j = 0; j < k; ++j) n = modern_routines.compose_damage_add(out, n, capacity, &rects[j]);
  }
  n = modern_routines.compose_damage_add(out, n, capacity, &frame_rect);

  Rect damage[kOvLayerDamageMax];
  int32_t dn = modern_routines.compose_layers_damage_list(damage, kOvLayerDamageMax);
  // When the layers cannot list their damage, the incoming rectangle stands in as the only entry.
  if (dn < 0) {
    damage[0] = *d;
    dn = 1;
  }
  for (int32_t i = 0; i < dn; ++i) {
    const Rect vc = ov_clipped(damage[i], s->width, s->height);
    Rect grown = ov_grown(damage[i], s->width, s->height);
    Rect ring[4];
    int32_t ring_count = 0;
    if (exact) {
      // The one-pixel border is stepped apart from the inside. Damage {10,10,20,20} grows to
      // {9,9,21,21}, and the ring is the strips between the two; at a surface edge the clipping
      // leaves no strip.
      ring_count = pres_rect_minus(&grown, &vc, ring);
      // Damage that clips to nothing can still grow into a sliver at the edge, and the subtraction
      // would then return that sliver as a ring.
      if (host_rect_empty(&vc)) ring_count = 0;
      grown = vc;
    }
    Rect stepped{};
    if (modern_routines.compose_palette_step(s, &grown, 9, &stepped) < 0) {
      *d = whole;
      return -1;
    }
    n = modern_routines.compose_damage_add(out, n, capacity, &stepped);
    ov_trace("palstep-t", stepped);
    for (int32_t k = 0; k < ring_count; ++k) {
      Rect r{};
      if (modern_routines.compose_palette_step(s, &ring[k], 1, &r) < 0) {
        *d = whole;
        return -1;
      }
      if (host_rect_empty(&r)) continue;
      n = modern_routines.compose_damage_add(out, n, capacity, &r);
      ov_trace("palstep-r", r);
    }
  }
  n = modern_routines.compose_damage_add(out, n, capacity, &p);
  // The caller gets both forms: the separate rectangles in out and, in d, the one box around them
  // all.
  Rect u{0, 0, 0, 0};
  for (int32_t i = 0; i < n; ++i) host_rect_union(&u, out[i]);
  *d = ov_clipped(u, s->width, s->height);
  ov_trace("palstep-o", frame_rect);
  ov_trace("palstep-i", f.parts_union);
  ov_trace("palstep", came);
  ov_trace("palstep-p", p);
  ov_trace("palstep-n", *d);
  f.palette_stepped = 1;
  return n;
}

// ---- overlays

void pres_overlay_rect(const Surface* s, const Rect* client) {
  PresController& c = pres_ctl;
  pres_async_finish();
  modern_routines.compose_overlay_pass(s, pres_host_target(), c.host_w, c.host_h, &c.view, client);
  ov_chrome_draw(s, *client);
}

void pres_overlays(const Surface* s, const Rect* r) {
  // Growth caused by extra composing lands in the copy and is lost to this caller.
  Rect copy = *r;
  pres_overlays(s, &copy);
}

void pres_overlays(const Surface* s, Rect* r) {
  PresController& c = pres_ctl;
  const bool timed = speed_log_on() != 0 || present_trace_on() != 0;
  const uint64_t t0 = timed ? host_clock_us() : 0;
  const Rect incoming = *r;
  Rect need{0, 0, 0, 0};
  bool measured = false;
  if (ov_composing() && !zoom_routines.layer_shown()) {
    pres_async_finish();
    modern_routines.chrome_overlay(s, pres_host_target(), c.host_w, c.host_h, &c.view, r, &need);
    // Extra work is due only when the chrome needs pixels that r does not already cover.
    measured = !host_rect_empty(&need) && !ov_inside(*r, need);
  }
  const uint64_t t1 = timed ? host_clock_us() : 0;

  Rect left = need;
  bool composed = false;
  bool queued = false;
  bool handled = false;  // went through the pass handling
  Rect cc{0, 0, 0, 0};
  if (measured) {
    PresPass& p = pres_pass;
    const bool jobs_remain = p.running && p.next < p.count;
    // Inside a pass job the need always goes through the queue handling. Elsewhere it does so only
    // in pass mode, on the own clock, and with a job left or a pass pending to carry the bands.
    const bool skip = !pres_overlays_in_job &&
                      (!pres_pass_mode() || !c.own_clock || (!jobs_remain && !pres_pass_pending()));
    if (!skip) {
      handled = true;
      // Static, so one list is shared by all calls; nothing that runs while it is being filled or
      // read may enter this function again.
      static Rect list[kOvListRoom];
      int32_t n = 0;
      list[n++] = *r;
      // Bands still waiting will compose their rows anyway, so they count as covered. With a need
      // of {0,0,100,60}, r at {0,0,100,40} and a waiting band over rows 40 to 50, only
      // {0,50,100,60} is left.
      for (int32_t i = p.next; jobs_remain && i < p.count && n < kOvListMax; ++i) {
        if (p.kinds[i] != kPresJobBand) continue;
        pres_view_map_rect_out(&c.view, &p.jobs[i], &list[n]);
        ++n;
      }
      // What this pass's jobs composed is already there for the chrome to read. Queued again, the
      // pieces of a job cut a few rows at a time would queue each other's rows without end.
      for (int32_t i = 0; p.running && i < p.done_count; ++i) list[n++] = p.done[i];
      pres_rect_subtract(need, list, n, &left);
      if (!host_rect_empty(&left)) {
        Rect q{};
        if (s != nullptr && pres_view_rect_to_source(&c.view, &left, &q)) {
          q = ov_clipped(q, s->width, s->height);
          if (jobs_remain) {
            // Inserted at p.next, so the new bands come ahead of the jobs still waiting.
            queued = pres_pass_insert_bands(p.next, &q) != 0;
          } else if (pres_pass_pending()) {
            host_rect_union(&p.band_damage, q);
            pres_pass_add_pending(&q);
            queued = true;
          }
        }
      }
    }
    // What could not be queued is scaled and composed now, before the chrome is drawn, because the
    // chrome reads these pixels.
    if (!queued && !host_rect_empty(&left) && s != nullptr) {
      Rect q{};
      if (pres_view_rect_to_source(&c.view, &left, &q)) {
        q = ov_clipped(q, s->width, s->height);
        if (!host_rect_empty(&q)) {
          pres_async_finish();
          Rect scaled{0, 0, 0, 0};
          pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), &q, &scaled);
          present_trace_composed_client(&c.view, &scaled, c.core_frames);
          pres_compose_client_rect(s, pres_host_target(), c.host_w, c.host_h, &scaled);
          cc = scaled;
          composed = !host_rect_empty(&cc);
        }
      }
    }
  }
  const uint64_t t2 = timed ? host_clock_us() : 0;
  // An immediate composition outside the pass handling does not count as met, since handled stays
  // false there.
  const bool met = measured && handled && (queued || composed || host_rect_empty(&left));
  modern_routines.chrome_need_met(met ? 1 : 0);
  if (composed) {
    pres_overlay_rect(s, &cc);
    // The composed part is finished first, then only the rest of r, so no pixel gets the overlays
    // twice. With r {0,0,100,40} and cc {0,30,100,60}, the rest is {0,0,100,30} and r ends as
    // {0,0,100,60}.
    Rect parts[4];
    const int32_t k = pres_rect_minus(r, &cc, parts);
    for (int32_t i = 0; i < k; ++i) pres_overlay_rect(s, &parts[i]);
    host_rect_union(r, cc);
  } else {
    pres_overlay_rect(s, r);
  }
  // The answer holds for the drawing above only and must not leak into a later chrome pass.
  modern_routines.chrome_need_met(0);
  if (timed) {
    const uint64_t t3 = host_clock_us();
    if (present_trace_on() && (measured || t3 - t0 >= kOvSlowUs)) {
      // Composed is 1, met 2 and queued 4, so a need that was queued and met traces as 6.
      const int32_t bits = (composed ? 1 : 0) | (met ? 2 : 0) | (queued ? 4 : 0);
      present_trace_event("ov-t", static_cast<int32_t>(t1 - t0), static_cast<int32_t>(t2 - t1),
                          static_cast<int32_t>(t3 - t2), bits);
      ov_trace("ov-r", incoming);
      if (measured) {
        ov_trace("ov-need", need);
        ov_trace("ov-left", left);
      }
    }
    if (speed_log_on()) speed_log_section(kSpeedOverlay, t0);
  }
}

void pres_zoom_masks(const Rect* client) {
  PresController& c = pres_ctl;
  if (!zoom_routines.layer_shown()) return;
  Rect rects[kPresZoomRectsMax];
  int32_t n = zoom_routines.layer_rects(c.host_w, c.host_h, rects, kPresZoomRectsMax);
  // A negative answer becomes no rectangles, and a large one cannot run past the array.
  n = std::clamp(n, 0, kPresZoomRectsMax);
  const Surface* s = pres_presented_surface_ref();
  for (int32_t i = 0; i < n; ++i) {
    const Rect m = ov_intersect(rects[i], *client);
    if (host_rect_empty(&m)) continue;
    const bool trace = present_trace_on() != 0;
    Rect need{0, 0, 0, 0};
    bool beyond = false;
    // The need is measured for the trace alone; the drawing below does not depend on it.
    if (trace) {
      pres_async_finish();
      beyond = modern_routines.chrome_overlay(s, pres_host_target(), c.host_w, c.host_h, &c.view, &m, &need) != 0;
    }
    // The zoom layer's own mapping lies over these pixels: a partial pass redraws the chrome over
    // it without touching what the chrome remembers. With the window layers on, the Status window
    // and the small map have layers of their own, never under the map's.
    Rect drawn = m;
    pres_async_finish();
    if (modern_routines.compose_layers_on() != 0) {
      modern_routines.chrome_pass_kind1(s, pres_host_target(), c.host_w, c.host_h, &c.view, &drawn);
    } else {
      modern_routines.chrome_pass_kind2(s, pres_host_target(), c.host_w, c.host_h, &c.view, &drawn);
    }
    // The chrome pass gets the rectangle by pointer and may change it, so it is compared with the
    // one asked for.
    const bool widened = drawn.x0 != m.x0 || drawn.y0 != m.y0 || drawn.x1 != m.x1 || drawn.y1 != m.y1;
    if (trace && (beyond || widened)) {
      ov_trace("lmsk-q", m);
      ov_trace("lmsk-w", drawn);
      ov_trace("lmsk-n", need);
    }
  }
}
