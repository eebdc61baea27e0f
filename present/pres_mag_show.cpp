// The magnifiers at a show: the set brought up to date, the magnified areas drawn into the host
// frame from the host copy (or the scanline buffer), and the redraw the advance and the scale
// setters ask for.
#include <algorithm>
#include <cstring>

#include "host/host_api.h"
#include "modern/modern_routines.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"
#include "present/pres_controller.h"
#include "present/pres_crt.h"
#include "present/pres_frame_loop.h"
#include "present/pres_layout.h"
#include "present/pres_scaler.h"
#include "present/pres_mag_set.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "present/pres_verify.h"

namespace {

constexpr int32_t kMvPiecesMax = 64;

// The magnifier pres_mag_redraw_rect is drawing through (the popup's outside it).
const Magnifier* g_mv_current = nullptr;

bool mv_host_frame() {
  const PresController& c = pres_ctl;
  return c.host_pixels != nullptr && c.host_w > 0 && c.host_h > 0;
}

Rect mv_output(const Magnifier& m) { return Rect{m.mag_x0, m.mag_y0, m.mag_x1, m.mag_y1}; }

// Rectangles are half-open. An empty overlap comes back as the zero rectangle instead of one with
// crossed edges.
Rect mv_and(const Rect& a, const Rect& b) {
  Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  if (host_rect_empty(&r)) return Rect{0, 0, 0, 0};
  return r;
}

// Edges may coincide, so the zero rectangle counts as inside another zero rectangle.
bool mv_inside(const Rect& outer, const Rect& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

bool mv_any(const MagnifierSet& s) { return s.popup.factor > 1 || s.tools.a.factor > 1 || s.tools.b.factor > 1; }

// A set may be applied between passes when nothing is in flight, pending or collected and no host
// damage is outstanding. Applying it mid-pass would mix pixels laid out for two different sets.
bool mv_pass_idle() {
  const PresPass& p = pres_pass;
  const Rect damage = pres_host_damage();
  return !pres_async_in_flight() && !pres_pass_pending() && p.count == 0 && host_rect_empty(&damage);
}

// ---- the full-resolution recompose

constexpr int32_t kMvMasksMax = kPresMaskMax + 2;

// The popup cache also needs a popup rectangle, because those rectangles are what it recomposes; a
// tool uses its own source. When this is false the enlarged pixels from pres_mag_blit stay as the
// result.
bool mv_fullres_applies(int32_t which, const Magnifier& m) {
  const PresController& c = pres_ctl;
  return m.factor > 1 && (which != kPresMagCachePopup || pres_mag_set.popup_rect_count > 0) &&
         pres_shows_game_windows() && modern_routines.compose_is_on() != 0 &&
         modern_routines.startup_active() == 0 && c.layout_ready;
}

// The presented frame's view as the magnifier shows it.
ViewMapping mv_magnified_view(const Magnifier& m) {
  // The frame's output rectangle is mapped through the magnifier and both scale factors are
  // multiplied by its factor: a view at factor 2 under a magnifier of 3 is composed at 6.
  ViewMapping v = pres_ctl.view;
  const PresLayoutPart part{v.out_x, v.out_y, v.out_w, v.out_h, 0, 0};
  PresLayoutPart out{};
  pres_mag_part(&m, &part, &out);
  v.out_x = out.x;
  v.out_y = out.y;
  v.out_w = out.width;
  v.out_h = out.height;
  v.factor_x *= m.factor;
  v.factor_y *= m.factor;
  return v;
}

// A byte comparison. A difference costs one full recompose, while a missed one would show pixels
// composed for another view.
bool mv_same_view(const ViewMapping& a, const ViewMapping& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The client rectangles a magnifier shows recomposed: the popups' or the tool's own source.
int32_t mv_fullres_sources(int32_t which, const Magnifier& m, Rect* out) {
  // out needs room for kPresMagPopupsMax rectangles, since the popup magnifier can return that
  // many; a tool fills one.
  const MagnifierSet& set = pres_mag_set;
  if (which != kPresMagCachePopup) {
    out[0] = Rect{m.src_x0, m.src_y0, m.src_x1, m.src_y1};
    return 1;
  }
  std::copy(set.popup_rects, set.popup_rects + set.popup_rect_count, out);
  return set.popup_rect_count;
}

// Recomposes the output rectangle o of the magnifier into the cache's pixels.
void mv_fullres_compose(int32_t which, const Magnifier& m, PresMagCache* cache, const Surface* s, const Rect& o) {
  const PresController& c = pres_ctl;
  Rect sources[kPresMagPopupsMax];
  const int32_t n = mv_fullres_sources(which, m, sources);
  for (int32_t i = 0; i < n; ++i) {
    Rect shown{};
    // A source is taken to its magnified output and cut to o, then mapped back through the
    // magnified view to find the surface pixels that feed it. Sources that miss o, or map to
    // nothing on the surface, are skipped.
    pres_mag_rect_out(&m, &sources[i], &shown);
    shown = mv_and(shown, o);
    if (host_rect_empty(&shown)) continue;
    Rect q{};
    if (!pres_view_rect_to_source(&cache->view, &shown, &q)) continue;
    host_rect_clip(&q, s->width, s->height);
    if (host_rect_empty(&q)) continue;
    Rect drawn{0, 0, 0, 0};
    // The order matters: the scaler fills the cache and reports in drawn what it covered, the
    // compose step works over that area, the check sees it before any chrome, and the chrome goes
    // on last.
    pres_scale_frame_timed(&cache->scaler, s->pixels, cache->pixels, &q, &drawn);
    modern_routines.compose_frame_mode(s, cache->pixels, c.host_w, c.host_h, &cache->view, &drawn, 0);
    pres_verify_magnified(s, &cache->scaler, &cache->view, &q, cache->pixels, &drawn);
    if (which == kPresMagCachePopup) {
      modern_routines.chrome_draw_popup(s, cache->pixels, c.host_w, c.host_h, &cache->view, &drawn);
    } else {
      modern_routines.chrome_draw_tool(s, cache->pixels, c.host_w, c.host_h, &cache->view, &drawn);
    }
  }
}

// The magnifier's area inside r recomposed at full resolution (or taken from its cache) and copied
// into the host frame, masks left out.
void mv_fullres(int32_t which, const Magnifier& m, const Surface* s, const uint32_t* source, const Rect& r,
                const Rect* masks, int32_t mask_count) {
  PresController& c = pres_ctl;
  PresMagCache& cache = pres_mag.caches[which];
  // The caller has already drawn the area enlarged, so returning here without memory still leaves
  // a complete picture.
  if (s == nullptr || s->pixels == nullptr || pres_mag_cache_size(&cache, c.host_w, c.host_h) == 0) return;
  const ViewMapping view = mv_magnified_view(m);
  // Pixels composed for another view cannot be reused even if the source is unchanged, so the
  // cache is emptied before it takes the new view.
  if (cache.valid.load(std::memory_order_relaxed) == 0 || !mv_same_view(view, cache.view)) {
    pres_mag_cache_invalidate(&cache);
    cache.view = view;
  }
  pres_scaler_prepare(&cache.scaler, &cache.view);
  // t is the output area to fill and in is the host-frame area it magnifies. Both are clipped
  // because they index frame-sized buffers.
  Rect t = r;
  host_rect_clip(&t, c.host_w, c.host_h);
  Rect in{};
  pres_mag_rect_in(&m, &t, &in);
  host_rect_clip(&in, c.host_w, c.host_h);
  if (host_rect_empty(&t) || host_rect_empty(&in)) return;

  const int64_t stride = c.host_w;
  auto keep_source = [&](const Rect& a) {
    for (int32_t y = a.y0; y < a.y1; ++y) {
      const int64_t i = int64_t{y} * stride + a.x0;
      std::memcpy(cache.source + i, source + i, static_cast<size_t>(a.x1 - a.x0) * sizeof(uint32_t));
    }
  };
  // With a valid cache, only tiles that differ from the kept source copy are recomposed, and only
  // when the cache is due.
  if (cache.valid.load(std::memory_order_relaxed) != 0) {
    Rect runs[kPresMagRunsMax];
    const int32_t n = pres_mag_cache_runs(&cache, source, &in, runs, kPresMagRunsMax);
    const uint64_t now = host_clock_us();
    if (n > 0 && pres_mag_cache_due(&cache, now)) {
      Rect box{0, 0, 0, 0};
      int64_t covered = 0;
      for (int32_t i = 0; i < n; ++i) {
        // Storing the new source makes these tiles compare equal next time. Tiles that are not yet
        // due are not stored, so later comparisons still find them.
        keep_source(runs[i]);
        host_rect_union(&box, runs[i]);
        covered += int64_t{runs[i].x1 - runs[i].x0} * (runs[i].y1 - runs[i].y0);
      }
      // Zero marks the recompose as untimed, which also skips the duration measurement below.
      cache.last_us = c.own_clock ? now : 0;
      const int64_t box_area = int64_t{box.x1 - box.x0} * (box.y1 - box.y0);
      // One box is composed when the runs fill at least half of it, or when the list is full and
      // its last entry may be a union. Two diagonal 16 x 16 tiles cover 512 of a 1024 pixel box,
      // so the box is taken; two tiles at the ends of a 160 x 16 strip cover 512 of 2560, so each
      // is composed alone.
      if (n == 1 || n == kPresMagRunsMax || 2 * covered >= box_area) {
        Rect o{};
        pres_mag_rect_out(&m, &box, &o);
        mv_fullres_compose(which, m, &cache, s, o);
      } else {
        for (int32_t i = 0; i < n; ++i) {
          Rect o{};
          pres_mag_rect_out(&m, &runs[i], &o);
          mv_fullres_compose(which, m, &cache, s, o);
        }
      }
      if (cache.last_us != 0) cache.took_us = host_clock_us() - cache.last_us;
    } else {
      // Too early to recompose: the old cached pixels are shown again below, and pres_mag_redraw
      // turns the pending area into a redraw once the cache is due.
      for (int32_t i = 0; i < n; ++i) host_rect_union(&cache.pending, runs[i]);
    }
  } else {
    // Nothing reusable is cached, so the requested area is composed whatever the clock says.
    Rect o{};
    pres_mag_rect_out(&m, &in, &o);
    mv_fullres_compose(which, m, &cache, s, o);
    keep_source(in);
    // The cache becomes valid only after a draw that spans the whole output. After a partial one
    // the rest of the buffer was never composed, so the next call composes afresh.
    if (mv_inside(t, mv_output(m))) cache.valid.store(1, std::memory_order_release);
  }

  // Only the recomposed sources are copied out. Elsewhere in the output the enlarged pixels
  // remain.
  Rect sources[kPresMagPopupsMax];
  const int32_t k = mv_fullres_sources(which, m, sources);
  for (int32_t i = 0; i < k; ++i) {
    Rect shown{};
    pres_mag_rect_out(&m, &sources[i], &shown);
    shown = mv_and(shown, t);
    if (!host_rect_empty(&shown)) {
      pres_mag_copy_unmasked(cache.pixels, c.host_pixels, c.host_w, c.host_h, &shown, masks, mask_count);
    }
  }
}

}  // namespace

// Freezes the set for the pass that begins, so that pres_mag_show_settle can apply the set its
// pixels were composed for.
void pres_mag_pass_begin() {
  pres_mag_set_compute(&pres_mag_pass_set);
  pres_mag_pass_set_kept = 1;
}

// Brings the current set up to date before drawing. An answer of -1 changes nothing, so the old
// set stays in force while the zoom layer is awaited.
void pres_mag_show_settle() {
  MagnifierSet next{};
  pres_mag_set_compute(&next);
  const int32_t answer = pres_mag_settle(&next);
  if (answer == 1) {
    pres_mag_apply(&next);
    // The pass's set follows, or a later show of the same pass would go back to the older one.
    if (pres_mag_pass_set_kept) pres_mag_pass_set = next;
  } else if (answer == 0) {
    // Outside the runner's own show the fresh set is used, but only while no pass is under way.
    if (pres_runner_showing() != 1) {
      if (mv_pass_idle() && pres_mag_set_differs(&next, &pres_mag_set)) pres_mag_apply(&next);
    } else if (pres_mag_pass_set_kept) {
      // The pass's pixels were composed for the frame it began with: its set goes with them.
      pres_mag_pass_set_kept = 0;
      if (pres_mag_set_differs(&pres_mag_pass_set, &pres_mag_set)) {
        const MagnifierSet kept = pres_mag_pass_set;
        pres_mag_apply(&kept);
      }
    }
  }
}

// A queued redraw counts even when no magnifier is left, because the area a removed magnifier
// covered must still be restored.
int32_t pres_mag_present_needed() {
  return mv_any(pres_mag_set) || !host_rect_empty(&pres_mag.popup_redraw) ? 1 : 0;
}

void pres_mag_redraw_rect(const Surface* s, const uint32_t* source, const Rect* r, const Rect* hole) {
  PresController& c = pres_ctl;
  const MagnifierSet& set = pres_mag_set;
  const int32_t w = c.host_w, h = c.host_h;
  Rect area = *r;
  host_rect_clip(&area, w, h);
  if (host_rect_empty(&area) || source == nullptr) return;
  const bool tools = set.tools.a.factor > 1 || set.tools.b.factor > 1;
  // Without tools one blit is enough, as it also copies what lies outside the popup's output. The
  // full-resolution pixels then go over the enlarged ones.
  if (!tools) {
    g_mv_current = &set.popup;
    pres_mag_blit(&set.popup, set.masks, set.mask_count, source, c.host_pixels, w, h, &area, hole);
    if (mv_fullres_applies(kPresMagCachePopup, set.popup)) {
      mv_fullres(kPresMagCachePopup, set.popup, s, source, area, set.masks, set.mask_count);
    }
    g_mv_current = nullptr;
    return;
  }
  const Magnifier* order[3] = {&set.popup, &set.tools.a, &set.tools.b};
  Rect outputs[3];
  int32_t active = 0;
  // Active outputs are packed in drawing order: popup, tool a, tool b.
  for (const Magnifier* m : order) {
    if (m->factor > 1) outputs[active++] = mv_output(*m);
  }
  // What lies outside every magnified output is copied as it is.
  Rect pieces[kMvPiecesMax];
  int32_t n = pres_rect_minus_list(&area, outputs, active, pieces, kMvPiecesMax);
  Magnifier plain{};
  plain.factor = 1;
  for (int32_t i = 0; i < n; ++i) pres_mag_blit(&plain, nullptr, 0, source, c.host_pixels, w, h, &pieces[i], hole);
  int32_t k = 0;
  for (int32_t which = 0; which < 3; ++which) {
    const Magnifier* m = order[which];
    if (m->factor <= 1) continue;
    // Counted before the empty check, so that outputs + k starts at the next active magnifier even
    // when this one is skipped. With the popup off, tool a gets k = 1 and gives way to outputs[1],
    // which is tool b.
    ++k;
    const Rect part = mv_and(area, mv_output(*m));
    if (host_rect_empty(&part)) continue;
    // Later tool outputs lie over this one.
    n = pres_rect_minus_list(&part, outputs + k, active - k, pieces, kMvPiecesMax);
    g_mv_current = m;
    for (int32_t i = 0; i < n; ++i) {
      pres_mag_blit(m, set.masks, set.mask_count, source, c.host_pixels, w, h, &pieces[i], hole);
    }
    if (mv_fullres_applies(which, *m)) {
      // mv_fullres works on the whole part, not on the pieces, so the later outputs are passed as
      // extra masks. The array has two spare slots for them.
      Rect masks[kMvMasksMax];
      int32_t mask_count = std::min(set.mask_count, kPresMaskMax);
      std::copy(set.masks, set.masks + mask_count, masks);
      for (int32_t j = k; j < active && mask_count < kMvMasksMax; ++j) masks[mask_count++] = outputs[j];
      mv_fullres(which, *m, s, source, part, masks, mask_count);
    }
  }
  g_mv_current = nullptr;
}

void pres_mag_present(Rect* r, const Surface* s) {
  PresController& c = pres_ctl;
  PresMagState& st = pres_mag;
  const MagnifierSet& set = pres_mag_set;
  Rect p{0, 0, 0, 0};
  const Magnifier* all[3] = {&set.popup, &set.tools.a, &set.tools.b};
  if (c.crt_scanlines && c.scanline_frame != nullptr && mv_host_frame() && c.layout_ready) {
    Rect a = *r;
    host_rect_union(&a, st.popup_redraw);
    // A changed profile affects every scanline, so the whole frame is redone.
    if (pres_scanline_profile_update()) a = Rect{0, 0, c.host_w, c.host_h};
    host_rect_clip(&a, c.host_w, c.host_h);
    if (!host_rect_empty(&a)) pres_crt_apply(&c.scanline_profile, c.scanline_frame, c.host_pixels, &a);
    p = a;
    if (mv_any(set)) {
      // Two areas need the magnifiers again: output pixels the scanline step has just overwritten,
      // and outputs that show source pixels inside p.
      Rect u{0, 0, 0, 0};
      for (const Magnifier* m : all) {
        if (m->factor <= 1) continue;
        host_rect_union(&u, mv_and(mv_output(*m), p));
        Rect out{};
        pres_mag_rect_out(m, &p, &out);
        host_rect_union(&u, out);
      }
      if (!host_rect_empty(&u)) {
        pres_mag_redraw_rect(s, c.scanline_frame, &u, nullptr);
        host_rect_union(&p, u);
      }
    }
  } else {
    const uint32_t* source = c.host_copy != nullptr ? c.host_copy : c.host_pixels;
    const Rect damage = pres_host_damage();
    // While the runner is not showing, damaged source pixels are left out, so their magnified
    // copies keep what they had.
    const Rect* hole = pres_runner_showing() == 0 && !host_rect_empty(&damage) ? &damage : nullptr;
    if (!host_rect_empty(&st.popup_redraw)) {
      pres_mag_redraw_rect(s, source, &st.popup_redraw, hole);
      host_rect_union(&p, st.popup_redraw);
    }
    // Room for pres_mag_damage's four surrounding parts, its masks and one output, plus an output
    // for each tool.
    Rect dirty[5 + kPresMaskMax + 2];
    int32_t n = pres_mag_damage(&set.popup, set.masks, set.mask_count, r, dirty);
    for (const Magnifier* m : {&set.tools.a, &set.tools.b}) {
      if (m->factor <= 1) continue;
      pres_mag_rect_out(m, r, &dirty[n]);
      if (!host_rect_empty(&dirty[n])) ++n;
    }
    for (int32_t i = 0; i < n; ++i) {
      // Already drawn with the queued redraw above.
      if (host_rect_empty(&dirty[i]) || mv_inside(st.popup_redraw, dirty[i])) continue;
      pres_mag_redraw_rect(s, source, &dirty[i], hole);
      host_rect_union(&p, dirty[i]);
    }
  }
  st.popup_redraw = Rect{0, 0, 0, 0};
  host_rect_clip(&p, c.host_w, c.host_h);
  *r = host_rect_empty(&p) ? Rect{0, 0, 0, 0} : p;
}

void pres_mag_redraw() {
  PresController& c = pres_ctl;
  PresMagState& st = pres_mag;
  // Setting the scales back to 1 still gets past this test while the old magnifiers are in force,
  // so they can be taken down.
  if (c.popup_scale <= 1 && c.tool_scale <= 1 && !mv_any(pres_mag_set) && host_rect_empty(&st.popup_redraw)) return;
  if (!mv_host_frame() || !c.layout_ready || c.layout_suspended || pres_hold_active() || !mv_pass_idle()) return;
  const Magnifier* all[3] = {&pres_mag_set.popup, &pres_mag_set.tools.a, &pres_mag_set.tools.b};
  const uint64_t now = host_clock_us();
  for (int32_t i = 0; i < 3; ++i) {
    PresMagCache& cache = st.caches[i];
    // all and caches share the order popup, a, b. Areas not yet due stay pending for a later call.
    if (host_rect_empty(&cache.pending) || !pres_mag_cache_due(&cache, now)) continue;
    Rect out{};
    pres_mag_rect_out(all[i], &cache.pending, &out);
    host_rect_union(&st.popup_redraw, out);
    cache.pending = Rect{0, 0, 0, 0};
  }
  MagnifierSet next{};
  pres_mag_set_compute(&next);
  // A set that is unchanged or still waiting gives no reason to show, but a queued redraw does.
  if ((!pres_mag_set_differs(&next, &pres_mag_set) || pres_mag_settle(&next) == -1) &&
      host_rect_empty(&st.popup_redraw)) {
    return;
  }
  const Surface* s = pres_presented_surface();
  if (s == nullptr) return;
  const int32_t follow = c.more_rects_follow;
  c.more_rects_follow = 1;
  // The frame itself has no change to report; the show is made for the new set or the queued
  // redraw. more_rects_follow is put back afterwards.
  const Rect none{0, 0, 0, 0};
  pres_show(kPresentAdvance, &none, s);
  c.more_rects_follow = follow;
}

int32_t pres_mag_tracking_now() { return mv_any(pres_mag_set) && pres_mag.snapshot.tracking ? 1 : 0; }

const Magnifier* pres_mag_current_now() { return g_mv_current != nullptr ? g_mv_current : &pres_mag_set.popup; }
