// The core frame. The windows picture's dirty area is set aside while the presentations hear of
// the frame, so that what they draw into it during the frame can be told apart from what the frame
// itself changed: the window layers redraw the former over the presented frame.
#include "present/pres_frame.h"

#include <cstring>

#include "host/host_api.h"
#include "modern/modern_routines.h"
#include "options/options_routines.h"
#include "present/birth/bs_driver.h"
#include "present/core_events.h"
#include "present/diag/input_latency.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_controller.h"
#include "present/pres_frame_loop.h"
#include "present/pres_layout.h"
#include "present/pres_queries.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "zoom/zoom_routines.h"

namespace {

// Also the most rectangles pres_damage_list will cut around the zoom layer: 16 inputs of up to
// four remainders each just fill its 64 work entries.
constexpr int32_t kPaletteStepsMax = 16;
constexpr int32_t kDamageWork = 64;

PresController& ctl() { return pres_ctl; }

// True only while pres_take_core_frame fetches the presented surface; pres_overlay_list_hand_over
// gives out no list at other times.
bool in_core_frame = false;

bool host_frame() { return ctl().host_pixels != nullptr && ctl().host_w > 0 && ctl().host_h > 0; }
bool startup_runs() { return modern_routines.startup_active() != 0; }
bool composing() { return modern_routines.compose_is_on() != 0 && !startup_runs(); }

bool meets(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
bool contains(const Rect& outer, const Rect& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}
// There is no test for overlap: disjoint inputs give x1 < x0 or y1 < y0, so callers ask meets()
// first.
Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

void trace_rect(const char* name, const Rect& r) {
  if (present_trace_on()) present_trace_event(name, r.x0, r.y0, r.x1, r.y1);
}

uint64_t trace_clock() { return present_trace_on() ? host_clock_us() : 0; }

// The copy makes the read valid at any alignment; the row positions passed in can be any byte.
uint64_t load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// The ends of the difference of two spans known to differ, eight bytes at a time first.
size_t first_difference(const uint8_t* a, const uint8_t* b, size_t n) {
  // The spans must differ, because the byte loop has no bound of its own. With the first
  // difference at byte 13, the word loop stops at 8 and the byte loop walks to 13.
  size_t i = 0;
  while (i + 8 <= n && load64(a + i) == load64(b + i)) i += 8;
  while (a[i] == b[i]) ++i;
  return i;
}

size_t last_difference(const uint8_t* a, const uint8_t* b, size_t n) {
  // Works back from the end and again needs a difference to stop at. For n = 20 and a last
  // difference at byte 5, bytes 12..19 match, end becomes 12, bytes 4..11 differ, and i walks from
  // 11 down to 5.
  size_t end = n;
  while (end >= 8 && load64(a + end - 8) == load64(b + end - 8)) end -= 8;
  size_t i = end - 1;
  while (a[i] == b[i]) --i;
  return i;
}

// Ends the parking begun in pres_take_core_frame. Both the overlay hand-over and the end of
// pres_core_frame call it; whichever comes first does the work, and clearing parked makes the
// later call a no-op.
void restore_windows_dirty() {
  PresController& c = ctl();
  if (!c.parked) return;
  Surface* ws = &c.windows_surface;
  // The dirty area was emptied at parking, so what it holds now was drawn since then, during the
  // frame.
  const Rect drawn = ws->dirty;
  Rect restored = c.parked_dirty;
  host_rect_union(&restored, drawn);
  ws->dirty = restored;
  // The overlay is what was drawn during the frame plus the part of the frame's damage that falls
  // on areas dirty from before it. The intersection is taken only when the two meet, so no
  // inverted rectangle reaches the union.
  Rect overlay = meets(c.frame_damage, c.prior_dirty) ? intersect(c.frame_damage, c.prior_dirty) : Rect{0, 0, 0, 0};
  host_rect_union(&overlay, drawn);
  c.overlay_rect = overlay;
  if (contains(c.prior_dirty, c.frame_damage)) {
    c.prior_dirty = drawn;
  } else {
    host_rect_union(&c.prior_dirty, drawn);
  }
  c.parked = 0;
}

void track_exact_change(const uint8_t* pixels, int32_t width, int32_t height, const Rect* damage) {
  // The shadow is compared only in pass mode or during a hold. Dropping it otherwise keeps a stale
  // copy from being compared later: the next tracked frame finds none and reports the whole
  // picture as changed.
  if (!pres_pass_mode() && !pres_hold_active()) {
    pres_core_shadow_free();
    return;
  }
  pres_exact_change(pixels, width, height, damage);
}

// The presented content moved inside a rectangle: the host target's pixels move with it.
void scroll_shift() {
  PresController& c = ctl();
  Rect r{};
  int32_t dx = 0, dy = 0;
  if (!modern_routines.compose_take_scroll(&r, &dx, &dy) || !host_frame()) return;
  host_rect_clip(&r, c.host_w, c.host_h);
  // Work still running on the host target has to end before its pixels are moved in place.
  pres_async_finish();
  modern_routines.compose_shift(pres_host_target(), c.host_w, &r, dx, dy);
  if (present_trace_on() && c.layout_ready) {
    // The part of r where moved pixels land, for the trace: with x 0..100, dx = 10 leaves 10..100
    // and dx = -10 leaves 0..90. The strip left uncovered is traced separately.
    Rect moved = r;
    if (dx > 0) moved.x0 += dx; else moved.x1 += dx;
    if (dy > 0) moved.y0 += dy; else moved.y1 += dy;
    present_trace_composed_client(&c.view, &moved, c.core_frames);
    Rect strip{};
    if (modern_routines.compose_uncovered_strip(dx, dy, &strip)) present_trace_composed_client(&c.view, &strip, c.core_frames);
  }
  if (pres_pass_mode()) pres_pass_shifted(&r);
}

// Takes a part in source pixels (null for none given) and returns the rectangle the scaler reports
// as written in the host target.
Rect scale_into_target(const Surface* s, const Rect* part) {
  PresController& c = ctl();
  Rect out{0, 0, 0, 0};
  pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), part, &out);
  present_trace_composed_client(&c.view, &out, c.core_frames);
  return out;
}

// One rectangle of the damage list: scaled, finished by the frame loop, and what to show of it.
void compose_listed(const Surface* s, const Rect& r, Rect* shows, int32_t* count) {
  // Appends one or two entries to shows, the scaled rectangle and any due_rect left after the
  // frame loop, so the caller's array needs two places per call. An empty r scales nothing but
  // still runs the frame loop.
  PresController& c = ctl();
  pres_async_finish();
  Rect out = host_rect_empty(&r) ? Rect{0, 0, 0, 0} : scale_into_target(s, &r);
  // Set only around this frame loop call, which marks it as composing one rectangle of a list and
  // not a whole frame.
  c.rect_compose = 1;
  pres_frame_loop(s, &out, 1);
  c.rect_compose = 0;
  shows[(*count)++] = out;
  if (!host_rect_empty(&c.due_rect)) shows[(*count)++] = c.due_rect;
}

// Records where the zoom layer lies once a frame is composed. The next pres_damage_list compares
// against this record and leaves out source pixels under the layer only if its largest rectangle
// has not changed.
void snapshot_zoom() {
  PresController& c = ctl();
  c.zoom_rect_known = zoom_routines.largest_rect(c.host_w, c.host_h, &c.zoom_rect) != 0 ? 1 : 0;
  const int32_t n = zoom_routines.layer_rects(c.host_w, c.host_h, c.zoom_rects, kPresZoomRectsMax);
  c.zoom_rect_count = n < 0 ? 0 : std::min(n, kPresZoomRectsMax);
}

}  // namespace

void pres_core_shadow_free() {
  PresController& c = ctl();
  host_free(c.core_shadow);
  c.core_shadow = nullptr;
  // Zero sizes go with the null pointer, so the next pres_exact_change takes its first-time
  // branch.
  c.shadow_w = c.shadow_h = 0;
}

// Narrows the reported damage to the bytes that really differ from the kept copy, and brings the
// copy up to date. Results go into core_change, as one union, and to the pass code, row by row.
// core_change is only added to here; pres_core_frame empties it first.
void pres_exact_change(const uint8_t* pixels, int32_t width, int32_t height, const Rect* damage) {
  PresController& c = ctl();
  if (pixels == nullptr || width < 1 || height < 1) return;
  // Without a copy of this size there is nothing to compare with, so the picture is copied and all
  // of it counts as changed.
  if (c.core_shadow == nullptr || c.shadow_w != width || c.shadow_h != height) {
    pres_core_shadow_free();
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(height);
    c.core_shadow = static_cast<uint8_t*>(host_calloc(n));
    c.shadow_w = width;
    c.shadow_h = height;
    std::memcpy(c.core_shadow, pixels, n);
    const Rect whole{0, 0, width, height};
    pres_pass_add_core_damage(&whole);
    c.core_change = whole;
    return;
  }
  Rect d = *damage;
  host_rect_clip(&d, width, height);
  if (host_rect_empty(&d)) return;
  const size_t span = static_cast<size_t>(d.x1 - d.x0);
  for (int32_t y = d.y0; y < d.y1; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(d.x0);
    const uint8_t* now = pixels + row;
    uint8_t* kept = c.core_shadow + row;
    // One block compare per row; only a row that differs is searched for its ends.
    if (std::memcmp(now, kept, span) == 0) continue;
    const size_t a = first_difference(now, kept, span);
    const size_t b = last_difference(now, kept, span);
    // Only the differing stretch is copied; the bytes on either side of it are already equal.
    std::memcpy(kept + a, now + a, b - a + 1);
    // b is the last differing byte, so the open end is one more: with d.x0 = 100, a = 13 and b =
    // 20 the rectangle spans x 113..121 on a single row.
    const Rect one{d.x0 + static_cast<int32_t>(a), y, d.x0 + static_cast<int32_t>(b) + 1, y + 1};
    host_rect_union(&c.core_change, one);
    pres_pass_add_core_damage(&one);
  }
}

// Tells the window layers which rectangles of this frame to redraw over the picture, each with a
// tag: the layer index for a layer's box, -1 for everything else.
void pres_overlay_list_hand_over() {
  PresController& c = ctl();
  // Has to run first, because it computes the overlay_rect added at the end of the list.
  restore_windows_dirty();
  if (!in_core_frame || !c.overlay_list_allowed) {
    // A count of -1 means that no list is given, which differs from a list of zero rectangles.
    modern_routines.compose_set_overlay_rects(nullptr, nullptr, -1);
    return;
  }
  Rect rects[kPresOverlayMax];
  int32_t tags[kPresOverlayMax];
  int32_t n = 0;
  auto add = [&](const Rect& r, int32_t tag) {
    if (n < kPresOverlayMax) {
      rects[n] = r;
      tags[n++] = tag;
    }
  };
  // The parts taken for this frame, complete or not: a frame w16 did not mark complete still drew
  // only inside them, and an empty list would leave the layers nothing of the frame to redraw.
  const PresFrameParts& notes = pres_frame_notes;
  const Rect* parts = notes.parts;
  const int32_t part_count = notes.count;
  if (pres_frame_parts_valid()) {
    Rect layers[kPresLayerMax];
    // The boxes noted for the layers are used only if the layers still have the same count and the
    // same rectangles as in the notes; otherwise the whole frame damage stands in for them.
    const int32_t layer_count = notes.layer_count >= 0 ? modern_routines.compose_layer_client_rect(layers, kPresLayerMax) : -1;
    bool popups = notes.layer_count >= 0 && layer_count == notes.layer_count;
    for (int32_t i = 0; popups && i < layer_count; ++i) popups = same(layers[i], notes.layer_rects[i]);
    if (popups) {
      for (int32_t i = 0; i < part_count; ++i) add(parts[i], -1);
      for (int32_t i = 0; i < notes.layer_count; ++i) {
        if (!host_rect_empty(&notes.layer_boxes[i])) add(notes.layer_boxes[i], i);
      }
      if (!host_rect_empty(&notes.outside)) add(notes.outside, -1);
    } else {
      add(c.frame_damage, -1);
    }
  } else {
    for (int32_t i = 0; i < part_count; ++i) add(parts[i], -1);
  }
  if (!host_rect_empty(&c.overlay_rect)) add(c.overlay_rect, -1);
  modern_routines.compose_set_overlay_rects(rects, tags, n);
}

// Turns damage in source pixels into a merged list in out and returns its length. What the zoom
// layer hides is left out and returned as one union in covered, which the caller must still
// compose if the layer turns out not to hide it.
int32_t pres_damage_list(const Rect* in, int32_t count, Rect* out, Rect* covered) {
  PresController& c = ctl();
  *covered = Rect{0, 0, 0, 0};
  for (int32_t i = 0; i < count; ++i) trace_rect("cf-i", in[i]);
  Rect work[kDamageWork];
  int32_t n = 0;
  Rect zoom_now{};
  Rect zoom_src{};
  // Cutting needs the largest zoom rectangle to be where the last snapshot had it. It is mapped
  // inward to source pixels, so a source pixel only partly under the layer stays in the damage.
  const bool cut = count <= kPaletteStepsMax && composing() && c.zoom_rect_known && c.layout_ready &&
                   zoom_routines.largest_rect(c.host_w, c.host_h, &zoom_now) && same(zoom_now, c.zoom_rect) &&
                   pres_map_client_inward(&zoom_now, &zoom_src);
  for (int32_t i = 0; i < count; ++i) {
    if (cut && meets(in[i], zoom_src)) {
      host_rect_union(covered, intersect(in[i], zoom_src));
      Rect parts[4];
      // Damage of x 0..100, y 0..50 around a zoom source of x 20..60, y 10..40 leaves four parts,
      // while the 40 x 30 middle goes to covered.
      const int32_t k = pres_rect_minus(&in[i], &zoom_src, parts);
      for (int32_t p = 0; p < k && n < kDamageWork; ++p) work[n++] = parts[p];
    } else if (n < kDamageWork) {
      work[n++] = in[i];
    }
  }
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) m = modern_routines.compose_damage_add(out, m, kPresDamageListMax, &work[i]);
  for (int32_t i = 0; i < m; ++i) trace_rect("cf-e", out[i]);
  return m;
}

// Entry point for a frame from the core. A null or empty damage is not counted, traced or
// compared, but the frame still passes through pres_take_core_frame.
void pres_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                     const Rect* damage) {
  PresController& c = ctl();
  const bool timed = speed_log_on() != 0;
  const uint64_t start = timed ? host_clock_us() : 0;
  pres_async_finish();
  // The frame's parts are taken before anything reads them and released only at the end, as the
  // overlay hand-over still uses them.
  pres_frame_parts(width, height);
  c.core_change = Rect{0, 0, 0, 0};
  const Rect d = damage != nullptr ? *damage : Rect{0, 0, 0, 0};
  if (!host_rect_empty(&d)) {
    ++c.core_frames;
    speed_log_core_frame(static_cast<int32_t>(c.core_frames));
    present_trace_frame(c.core_frames, pixels, width, height, &d);
    track_exact_change(pixels, width, height, &d);
  }
  options_routines.kit_set_screen_source(pixels, width, height, palette);
  pres_take_core_frame(pixels, width, height, palette, &d);
  // Covers the paths on which no overlay hand-over happened, such as an early return; without it
  // the dirty area would stay parked.
  restore_windows_dirty();
  pres_frame_parts_end();
  if (timed) speed_log_section(kSpeedCore, start);
}

// Blits the frame into the windows surface, parks its dirty area, tells the presentations, zoom
// and Modern layers, then scales and shows what changed. Early returns leave the parking to the
// caller, which must call restore_windows_dirty afterwards.
void pres_take_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                          const Rect* damage) {
  PresController& c = ctl();
  const uint64_t t0 = trace_clock();
  // Read before the blit, so it holds only what was dirty before this frame.
  const Rect remembered = pres_windows_frame()->dirty;
  Rect d = damage != nullptr ? *damage : Rect{0, 0, 0, 0};
  pres_windows_blit(pixels, width, height, palette, &d);
  Surface* ws = &c.windows_surface;
  host_rect_union(&c.prior_dirty, remembered);
  c.frame_damage = d;
  host_rect_clip(&c.frame_damage, ws->width, ws->height);
  c.overlay_rect = Rect{0, 0, 0, 0};
  // If an earlier parking is still open, its saved area is kept and not overwritten.
  if (!c.parked) {
    c.parked_dirty = ws->dirty;
    ws->dirty = Rect{0, 0, 0, 0};
    c.parked = 1;
  }
  // A list is allowed only if nothing was dirty before the frame, its parts were taken, and the
  // game windows are shown with neither the Birth driver nor the Modern startup in front.
  c.overlay_list_allowed = host_rect_empty(&remembered) && pres_frame_parts_taken() && pres_shows_game_windows() &&
                           !bs_shown() && !startup_runs();

  bs_note_damage(&d);
  const uint64_t t1 = trace_clock();
  for (int32_t kind = 0; kind < kPresRegistrySize; ++kind) {
    const PresentationOps* ops = c.registry[kind];
    if (ops == nullptr || ops->invalidate == nullptr) continue;
    // Each presentation gets its own copy, so d stays the same for the next one and for the calls
    // below.
    const Rect copy = d;
    ops->invalidate(ops->context, pixels, ws->width, ws->height, palette, &copy);
  }
  const uint64_t t2 = trace_clock();
  zoom_routines.take_core_frame(pixels, width, height, palette, &d);
  const uint64_t t3 = trace_clock();
  Rect parts{};
  const bool parts_valid = pres_frame_parts_valid() && pres_frame_parts_union(&parts);
  modern_routines.compose_mirror_check(pixels, width, height, palette, parts_valid ? &parts : &d);
  if (present_trace_on()) {
    present_trace_event("cf-t", static_cast<int32_t>(t1 - t0), static_cast<int32_t>(t2 - t1),
                        static_cast<int32_t>(t3 - t2), static_cast<int32_t>(host_clock_us() - t3));
  }
  // The scroll moves pixels already in the host target, so it has to come before this frame's
  // damage is scaled on top of them.
  scroll_shift();
  modern_routines.compose_layers_refresh(c.active_kind);
  pres_click_regions_refresh(0);
  pres_mag_snapshot(0);

  if (!pres_layout_usable() || pres_follows_core_frames() == 0) return;

  in_core_frame = true;
  Rect damage_out{0, 0, 0, 0};
  const Surface* s = pres_presented_with_damage(&damage_out);
  in_core_frame = false;
  if (!host_frame() || s == nullptr) return;

  // Noted before a new layout can change it; the pointer is updated after a relayout if layers
  // were on before or are on now.
  const bool layers_were = c.laid_layers != 0;
  const bool full = c.relayout_pending || pres_layout_check(s);
  if (full) {
    pres_pass_reset();
    // In pass mode a changed layout is scaled whole here and handed to the pass code, with no
    // pres_show in this function. A relayout already pending takes the ordinary path below
    // instead.
    if (!c.relayout_pending && pres_pass_mode() && pres_make_layout()) {
      // The next advance composes the whole picture in jobs.
      Rect out{};
      pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), nullptr, &out);
      present_trace_composed(&c.view, nullptr, c.core_frames, composing());
      pres_pass_start_whole(s);
      c.relayout_pending = 0;
      if (layers_were || modern_routines.compose_layers_on()) pres_pointer_update();
      pres_hold.last_damage = damage_out;
      pres_hold_core_frame(s, 1);
      return;
    }
    if (!pres_make_layout()) return;
  } else if (pres_pass_mode()) {
    Rect part = damage_out;
    host_rect_clip(&part, s->width, s->height);
    // In pass mode damage is only queued here; nothing is scaled or shown by this call.
    if (!host_rect_empty(&part)) pres_pass_add_pending(&part);
    pres_hold.last_damage = damage_out;
    pres_hold_core_frame(s, 0);
    return;
  }
  pres_hold.last_damage = damage_out;
  pres_hold_core_frame(s, full ? 1 : 0);

  if (pres_hold_active()) {
    // During a hold nothing new is composed, but pres_show is still called, with an empty
    // rectangle.
    const Rect none{0, 0, 0, 0};
    pres_show(kPresentCoreFrame, &none, s);
  } else {
    Rect list[kPresDamageListMax];
    Rect covered{0, 0, 0, 0};
    // Stays -1 after a relayout, meaning the whole picture and no list. Zero is a real list with
    // nothing left in it, for example when the zoom layer covers all the damage.
    int32_t count = -1;
    if (!full) {
      Rect steps[kPaletteStepsMax];
      int32_t n = pres_palette_steps(s, &damage_out, steps, kPaletteStepsMax);
      // A negative result means no palette steps to use, so the clipped damage becomes the only
      // step, or none if it is empty.
      if (n < 0) {
        Rect part = damage_out;
        host_rect_clip(&part, s->width, s->height);
        n = 0;
        if (!host_rect_empty(&part)) steps[n++] = part;
      }
      count = pres_damage_list(steps, n, list, &covered);
    }
    if (present_trace_on()) {
      trace_rect("cf-dmg", damage_out);
      Rect u{0, 0, 0, 0};
      for (int32_t i = 0; i < count; ++i) host_rect_union(&u, list[i]);
      present_trace_event("cf-dl", count, u.x0, u.x1 - u.x0, u.y1 - u.y0);
    }

    Rect composed{0, 0, 0, 0};
    // Two entries for each listed rectangle and two more for the covered one.
    Rect shows[2 * kPresDamageListMax + 2];
    int32_t show_count = 0;
    if (count < 0) {
      Rect part = damage_out;
      host_rect_clip(&part, s->width, s->height);
      pres_async_finish();
      pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), full ? nullptr : &part, &composed);
      present_trace_composed_client(&c.view, &composed, c.core_frames);
      pres_frame_loop(s, &composed, 1);
    } else {
      // An empty list still makes one round with an empty rectangle, so the frame loop runs for
      // every frame that gets here.
      for (int32_t i = 0; i < std::max(count, 1); ++i) {
        compose_listed(s, count > 0 ? list[i] : Rect{0, 0, 0, 0}, shows, &show_count);
      }
      if (!host_rect_empty(&covered)) {
        Rect client{};
        // Checks the cut by mapping the covered area outward to client pixels. If that reaches
        // beyond the recorded zoom rectangle, some of it would be visible and out of date, so it
        // is composed after all.
        pres_view_map_rect_out(&c.view, &covered, &client);
        if (!c.zoom_rect_known || !contains(c.zoom_rect, client)) {
          compose_listed(s, covered, shows, &show_count);
          trace_rect("cf-skip", covered);
        } else if (pres_verify_on()) {
          pres_vskip(s, &covered, 1);
        }
      }
      for (int32_t i = 0; i < show_count; ++i) host_rect_union(&composed, shows[i]);
    }

    // Taken only now, because the cut and the check above need the rectangle recorded for the
    // previous picture.
    snapshot_zoom();
    trace_rect("cf-out", composed);

    bool shown_whole = false;
    if (pres_verify_on() && modern_routines.compose_layers_on()) {
      int32_t dx = 0, dy = 0;
      modern_routines.compose_map_layer_origin(&dx, &dy);
      speed_log_x_line(static_cast<uint64_t>(modern_routines.compose_layer_surface_ok(s)),
                       static_cast<uint64_t>(s->width) * static_cast<uint64_t>(s->height), 0, 0, s->width, s->height,
                       dx, dy, 4);
      const Rect all{0, 0, s->width, s->height};
      pres_ppm_dump(s, &all, 3);
      if (count >= 0) {
        pres_full_check(s);
        // With verification on and layers in use, the whole client area is shown once in place of
        // the merged rectangles.
        const Rect whole{0, 0, c.host_w, c.host_h};
        pres_show(kPresentCoreFrame, &whole, s);
        shown_whole = true;
      }
    }
    if (!shown_whole) {
      if (count < 0) {
        pres_show(kPresentCoreFrame, &composed, s);
      } else {
        Rect merged[kPresShowListMax];
        int32_t m = 0;
        for (int32_t i = 0; i < show_count; ++i) {
          m = modern_routines.compose_damage_add(merged, m, kPresShowListMax, &shows[i]);
        }
        // With nothing to show, one empty rectangle still gives pres_show its call for this frame.
        if (m == 0) merged[m++] = Rect{0, 0, 0, 0};
        for (int32_t i = 0; i < m; ++i) {
          // Set on all but the last rectangle, so three of them go out with 1, 1, 0 and belong to
          // one frame.
          c.more_rects_follow = i + 1 < m ? 1 : 0;
          pres_show(kPresentCoreFrame, &merged[i], s);
        }
        c.more_rects_follow = 0;
      }
    }
  }
  // Reached only after composing or a hold; the early returns for a missing surface or a failed
  // layout leave the request pending for the next frame.
  c.relayout_pending = 0;
  if (full && (layers_were || modern_routines.compose_layers_on())) pres_pointer_update();
}
