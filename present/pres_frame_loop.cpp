// The frame loop and the rectangle routines of the compose steps. The zoom layer draws its own
// picture over the map; composing the Modern picture under it would be wasted, so its area is
// cut out, remembered as skipped and composed only once the layer has left it.
#include "present/pres_frame_loop.h"

#include <cstring>

#include "host/host_api.h"
#include "modern/modern_routines.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_controller.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "zoom/zoom_routines.h"

namespace {

constexpr int32_t kRedrawMax = 256;
// Limit of the work array and of the next array it is rebuilt from, so both need the same size.
constexpr int32_t kMinusListWork = 64;
// Microseconds counted from the entry of pres_frame_loop, and only applied when the controller
// runs on its own clock.
constexpr uint64_t kLateRedrawBudgetUs = 10000;
constexpr uint64_t kTraceSlowUs = 1000;

PresController& ctl() { return pres_ctl; }

// The right and bottom edges are exclusive: rectangles that merely share an edge do not meet.
bool meets(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 && inner.y1 <= outer.y1;
}

// For rectangles that do not meet, the result has its edges crossed (x1 below x0 or y1 below y0),
// so test it with host_rect_empty before use.
Rect intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// The width is widened to 64 bits before the multiplication, so the product cannot overflow 32
// bits.
int64_t area(const Rect& r) { return host_rect_empty(&r) ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }

// Compositor steps run only when it is switched on and its startup is over; otherwise the scaled
// surface is left as the picture.
bool composing() { return modern_routines.compose_is_on() != 0 && modern_routines.startup_active() == 0; }

void trace_rect(const char* name, const Rect& r) {
  if (present_trace_on()) present_trace_event(name, r.x0, r.y0, r.x1, r.y1);
}

// The client rectangle scaled from a surface rectangle of s into the host target.
Rect scale_part(const Surface* s, const Rect& part) {
  PresController& c = ctl();
  Rect out{0, 0, 0, 0};
  pres_scale_frame_timed(&c.scaler, s->pixels, pres_host_target(), &part, &out);
  present_trace_composed_client(&c.view, &out, c.core_frames);
  return out;
}

// A client rectangle composed, overlaid (and the zoom layer drawn over it when asked).
void compose_overlay(const Surface* s, const Rect& client, bool zoom) {
  PresController& c = ctl();
  uint32_t* target = pres_host_target();
  pres_compose_client_rect(s, target, c.host_w, c.host_h, &client);
  pres_overlays(s, &client);
  // The zoom layer takes its rectangle by a writable pointer. The copy keeps client as it was, and
  // callers join client, not drawn, to what they report.
  Rect drawn = client;
  if (zoom) zoom_routines.compose(target, c.host_w, c.host_h, &drawn);
}

int32_t zoom_rects_now(Rect* out) {
  const PresController& c = ctl();
  const int32_t n = zoom_routines.layer_rects(c.host_w, c.host_h, out, kPresZoomRectsMax);
  // The count is forced into 0 to kPresZoomRectsMax, since callers use it as a loop bound and as a
  // memcmp length over arrays of that size.
  return n < 0 ? 0 : n > kPresZoomRectsMax ? kPresZoomRectsMax : n;
}

}  // namespace

int32_t pres_rect_minus(const Rect* a, const Rect* b, Rect* out) {
  if (host_rect_empty(a)) return 0;
  if (host_rect_empty(b) || !meets(*a, *b)) {
    out[0] = *a;
    return 1;
  }
  int32_t n = 0;
  const int32_t top = std::max(a->y0, b->y0), bottom = std::min(a->y1, b->y1);
  // The bands above and below take a's full width, so the side parts are held to the rows from top
  // to bottom and no two parts overlap. For a = 0,0,10,10 and b = 2,3,5,7 the parts are 0,0,10,3;
  // 0,7,10,10; 0,3,2,7 and 5,3,10,7: area 88, which is 100 less b's 12.
  if (a->y0 < b->y0) out[n++] = Rect{a->x0, a->y0, a->x1, b->y0};
  if (b->y1 < a->y1) out[n++] = Rect{a->x0, b->y1, a->x1, a->y1};
  if (a->x0 < b->x0) out[n++] = Rect{a->x0, top, b->x0, bottom};
  if (b->x1 < a->x1) out[n++] = Rect{b->x1, top, a->x1, bottom};
  return n;
}

int32_t pres_rect_minus_list(const Rect* r, const Rect* list, int32_t n, Rect* out, int32_t cap) {
  Rect work[kMinusListWork];
  int32_t count = host_rect_empty(r) ? 0 : 1;
  if (count) work[0] = *r;
  // Each list rectangle is taken from every piece the earlier ones left, so the pieces are rebuilt
  // in next and copied back before the following round.
  for (int32_t i = 0; i < n; ++i) {
    Rect next[kMinusListWork];
    int32_t m = 0;
    for (int32_t j = 0; j < count; ++j) {
      Rect parts[4];
      const int32_t k = pres_rect_minus(&work[j], &list[i], parts);
      for (int32_t p = 0; p < k && m < kMinusListWork; ++p) next[m++] = parts[p];
    }
    count = std::min(m, cap);
    std::memcpy(work, next, sizeof(Rect) * static_cast<size_t>(count));
  }
  std::memcpy(out, work, sizeof(Rect) * static_cast<size_t>(count));
  return count;
}

void pres_compose_client_rect(const Surface* s, uint32_t* target, int32_t width, int32_t height, const Rect* client) {
  PresController& c = ctl();
  const bool traced = present_trace_on() && modern_routines.compose_is_on();
  ComposeStats before{};
  // The counters keep running, so a copy from before the compose is needed to trace this call's
  // share alone. The traced flag is read once so that both ends agree.
  if (traced) before = *modern_routines.compose_stats();
  modern_routines.compose_frame(s, target, width, height, &c.view, client);
  if (!traced) return;
  const ComposeStats& after = *modern_routines.compose_stats();
  present_trace_composed_client(&c.view, client, c.core_frames);
  const auto delta = [&](int32_t i) { return static_cast<int32_t>(after.counters[i] - before.counters[i]); };
  present_trace_event("comp", delta(1), delta(2), delta(0), delta(3));
}

int32_t pres_map_client_inward(const Rect* client, Rect* out) {
  const ViewMapping& v = ctl().view;
  Rect s{};
  *out = Rect{0, 0, 0, 0};
  if (!pres_view_rect_to_source(&v, client, &s)) return 0;
  // Mapping to the surface and back can land outside the client rectangle, so the source loses one
  // pixel on every side until its image fits: 10,10,20,20 becomes 11,11,19,19. After four such
  // steps without a fit, or once nothing is left, the answer is 0.
  for (int32_t narrowed = 0;; ++narrowed) {
    if (host_rect_empty(&s)) return 0;
    Rect back{};
    pres_view_map_rect_out(&v, &s, &back);
    if (contains(*client, back)) break;
    if (narrowed == 4) return 0;
    s = Rect{s.x0 + 1, s.y0 + 1, s.x1 - 1, s.y1 - 1};
  }
  *out = s;
  return 1;
}

int32_t pres_rect_cut(const Rect* rect, const Rect* list, int32_t n, Rect* pieces, Rect* skips, int32_t* skip_count,
                      Rect* union_out, const char* name) {
  Rect work[kPresCutPiecesMax];
  int32_t count = 1;
  work[0] = *rect;
  for (int32_t i = 0; i < n; ++i) {
    const Rect& l = list[i];
    Rect next[kPresCutPiecesMax];
    int32_t m = 0;
    for (int32_t j = 0; j < count; ++j) {
      const Rect& p = work[j];
      const Rect cut = intersect(p, l);
      Rect parts[4];
      // A k of 0 has two meanings: either the list rectangle misses the piece, and the piece is
      // kept, or it covers the piece wholly, and the piece disappears into the skips.
      const int32_t k = host_rect_empty(&cut) ? 0 : pres_rect_minus(&p, &l, parts);
      // Pieces still to come count as they are: the limit holds for the list as a whole.
      const bool fits = !host_rect_empty(&cut) && m + (count - j) - 1 + k <= kPresCutPiecesMax;
      bool recorded = false;
      if (fits) {
        for (int32_t e = 0; e < *skip_count && !recorded; ++e) {
          // A cut joins an earlier skip only if that skip lies inside the same list rectangle.
          // Both are then within l, so their union cannot reach outside it.
          if (contains(l, skips[e])) {
            host_rect_union(&skips[e], cut);
            recorded = true;
          }
        }
        if (!recorded && *skip_count < kPresSkipMax) {
          skips[(*skip_count)++] = cut;
          recorded = true;
        }
      }
      // A piece may lose its cut only if the cut is on the skip list; otherwise the area would be
      // neither composed now nor remembered for later.
      if (!recorded) {
        next[m++] = p;
        continue;
      }
      if (union_out != nullptr) {
        Rect client{};
        pres_view_map_rect_out(&ctl().view, &cut, &client);
        host_rect_union(union_out, client);
      }
      if (name != nullptr) trace_rect(name, cut);
      for (int32_t q = 0; q < k; ++q) next[m++] = parts[q];
    }
    count = m;
    std::memcpy(work, next, sizeof(Rect) * static_cast<size_t>(m));
  }
  std::memcpy(pieces, work, sizeof(Rect) * static_cast<size_t>(count));
  return count;
}

int32_t pres_zoom_rects_in_surface(const Surface*, Rect* out, int32_t check) {
  const PresController& c = ctl();
  if (!composing() || !c.layout_ready) return 0;
  Rect z[kPresZoomRectsMax];
  const int32_t n = zoom_rects_now(z);
  // The counts are compared first, so memcmp runs only over entries both lists have. On any
  // difference the caller gets no rectangles and cuts nothing out.
  if (check && (n != c.zoom_rect_count || std::memcmp(z, c.zoom_rects, sizeof(Rect) * static_cast<size_t>(n)) != 0)) {
    return 0;
  }
  int32_t m = 0;
  for (int32_t i = 0; i < n; ++i) {
    // m advances only on success, so the slot of a rectangle that could not be mapped is used
    // again by the next one.
    if (pres_map_client_inward(&z[i], &out[m])) ++m;
  }
  return m;
}

int32_t pres_rect_under_zoom(const Rect* client) {
  Rect z[kPresZoomRectsMax];
  const int32_t n = zoom_rects_now(z);
  for (int32_t i = 0; i < n; ++i) {
    // One rectangle must hold the client rectangle alone. An area covered only by two of them
    // together counts as not covered and is composed.
    if (contains(z[i], *client)) return 1;
  }
  return 0;
}

void pres_zoom_cut_compose(const Surface* s, Rect* r, Rect* skips, int32_t* skip_count) {
  *skip_count = 0;
  Rect z[kPresZoomRectsMax];
  const int32_t n = zoom_rects_now(z);
  Rect pieces[kPresCutPiecesMax];
  const int32_t count = n > 0 ? pres_rect_cut(r, z, n, pieces, skips, skip_count, nullptr, nullptr) : 0;
  // Nothing was kept out, either because there are no zoom rectangles or because none could be
  // cut, so r is composed whole and stays unchanged.
  if (*skip_count == 0) {
    compose_overlay(s, *r, false);
    return;
  }
  // r becomes the bounding rectangle of the composed pieces. If r lies wholly under the layer
  // there are no pieces and it comes back empty.
  Rect composed{0, 0, 0, 0};
  for (int32_t i = 0; i < count; ++i) {
    compose_overlay(s, pieces[i], false);
    host_rect_union(&composed, pieces[i]);
  }
  *r = composed;
}

void pres_frame_loop(const Surface* s, Rect* r, int32_t flag) {
  PresController& c = ctl();
  const uint64_t t0 = c.own_clock ? host_clock_us() : 0;
  Rect local_skips[kPresSkipMax];
  // The controller's skips move into a local list, which the redraw cuts below extend. They are in
  // surface coordinates, unlike zoom_skips. The controller's list and due_rect are reset before
  // the early return, so nothing stale stays there.
  int32_t local_count = c.skip_count;
  std::memcpy(local_skips, c.skips, sizeof local_skips);
  c.skip_count = 0;
  c.due_rect = Rect{0, 0, 0, 0};
  Rect due{0, 0, 0, 0};
  Rect extra{0, 0, 0, 0};
  if (c.host_pixels == nullptr || c.host_w <= 0 || c.host_h <= 0 || !c.layout_ready || s == nullptr) return;
  const int32_t w = c.host_w, h = c.host_h;
  const ViewMapping* v = &c.view;

  Rect released{};
  // The area the zoom layer has given up gets the plain scaled surface back first; the
  // compositor's picture is laid over it below.
  if (zoom_routines.released_rect(&released)) {
    host_rect_clip(&released, s->width, s->height);
    if (!host_rect_empty(&released)) {
      const Rect out = scale_part(s, released);
      host_rect_union(r, out);
      host_rect_union(&extra, out);
    }
  }

  const bool comp = composing();
  Rect zoom_skips[kPresSkipMax];
  int32_t zoom_count = 0;
  if (comp) {
    // A fresh r has no compositor picture yet and is composed, released area included. At the end
    // of a pass only the released area needs it.
    if (flag == 1) {
      pres_zoom_cut_compose(s, r, zoom_skips, &zoom_count);
    } else if (!host_rect_empty(&extra)) {
      compose_overlay(s, extra, false);
      host_rect_union(r, extra);
    }
    Rect redraws[kRedrawMax];
    int32_t redraw_count = 0, queued = 0;
    if (!pres_pass_mode()) {
      redraw_count = modern_routines.compose_cover_rects(v, s, c.last_advance_us, redraws, kRedrawMax);
      redraw_count = std::clamp(redraw_count, 0, kRedrawMax);
      queued = modern_routines.compose_async_pending();
    }
    Rect zoomed[kPresZoomRectsMax];
    // With check set, a zoom layer that differs from the snapshot yields no rectangles, and the
    // redraws are then composed whole.
    const int32_t zoomed_count = redraw_count > 0 ? pres_zoom_rects_in_surface(s, zoomed, 1) : 0;
    Rect joined{0, 0, 0, 0};
    for (int32_t i = 0; i < redraw_count; ++i) {
      Rect pieces[kPresCutPiecesMax];
      int32_t n = 1;
      pieces[0] = redraws[i];
      if (zoomed_count > 0) {
        n = pres_rect_cut(&redraws[i], zoomed, zoomed_count, pieces, local_skips, &local_count, nullptr, nullptr);
      }
      for (int32_t p = 0; p < n; ++p) {
        if (host_rect_empty(&pieces[p])) continue;
        const Rect out = scale_part(s, pieces[p]);
        // The first queued entries are composed without the async setting, the rest with it: of 5
        // redraws with 2 queued, indices 2 to 4 have it on. It is switched off straight after each
        // compose so that it does not reach other work.
        const bool timed = i >= queued;
        if (timed) modern_routines.compose_set_async(1);
        pres_compose_client_rect(s, pres_host_target(), w, h, &out);
        if (timed) modern_routines.compose_set_async(0);
        pres_overlays(s, &out);
        host_rect_union(&joined, out);
      }
    }
    if (present_trace_on()) {
      for (int32_t i = 0; i < local_count; ++i) trace_rect("lx-dsk", local_skips[i]);
    }
    if (redraw_count > 0) {
      modern_routines.compose_redraws_taken();
      // A redraw far from the damage is shown on its own rather than growing the shown area.
      Rect both = *r;
      host_rect_union(&both, joined);
      // Two 10 by 10 areas at opposite corners of a 100 by 100 square have a union of 10000, above
      // 2 * 200, so the redraw becomes due. Two pixels apart side by side the union is 220, and it
      // joins r.
      if (c.rect_compose && !host_rect_empty(r) && !host_rect_empty(&joined) && !meets(*r, joined) &&
          area(both) > 2 * (area(*r) + area(joined))) {
        due = joined;
      } else {
        host_rect_union(r, joined);
      }
    }
  }

  if (!host_rect_empty(&due)) {
    const uint64_t t = speed_log_on() ? host_clock_us() : 0;
    // What the layer recolours or renders again here is done by the time the rectangle's own compose
    // runs, which then finds nothing to grow by: it is overlaid and shown with the redraw or never.
    zoom_routines.compose(pres_host_target(), w, h, &due);
    if (comp) {
      modern_routines.compose_overlay_pass(s, pres_host_target(), w, h, v, &due);
      pres_zoom_masks(&due);
    }
    if (speed_log_on()) speed_log_section(kSpeedOverlay, t);
    // Stored only after the zoom layer and the overlay pass, both of which take due by a writable
    // pointer.
    c.due_rect = due;
    trace_rect("lx-due", due);
  }

  const Rect noted = *r;
  const bool timing = speed_log_on() || present_trace_on();
  const uint64_t t6 = timing ? host_clock_us() : 0;
  zoom_routines.compose(pres_host_target(), w, h, r);
  const uint64_t t_zoom = timing ? host_clock_us() : 0;

  for (int32_t i = 0; i < zoom_count; ++i) {
    const Rect& z = zoom_skips[i];
    // The layer's rectangles are asked for again after its own compose above. A skip still covered
    // stays hidden and needs no work; one that is not is composed, with the layer drawn over it
    // again.
    if (pres_rect_under_zoom(&z)) {
      if (pres_verify_on()) pres_vskip_count(s, &z);
      continue;
    }
    compose_overlay(s, z, true);
    host_rect_union(r, z);
    trace_rect("lx-sk-m", z);
  }
  for (int32_t i = 0; i < local_count; ++i) {
    const Rect& sk = local_skips[i];
    Rect client{};
    pres_view_map_rect_out(v, &sk, &client);
    if (pres_rect_under_zoom(&client)) {
      if (pres_verify_on()) pres_vskip(s, &sk, 1);
      continue;
    }
    // The surface was not scaled into these cuts when the redraws were composed, so that comes
    // before the compositor's picture.
    const Rect out = scale_part(s, sk);
    compose_overlay(s, out, true);
    host_rect_union(r, out);
    trace_rect("lx-dsk-m", out);
  }
  if (comp) {
    // Runs after the repairs, so that r already includes them and one pass covers everything.
    modern_routines.compose_overlay_pass(s, pres_host_target(), w, h, v, r);
    pres_zoom_masks(r);
  }

  if (timing) {
    const uint64_t now = host_clock_us();
    if (speed_log_on()) speed_log_section(kSpeedOverlay, t6);
    if (present_trace_on() && now - t6 >= kTraceSlowUs) {
      present_trace_event("lx-t", static_cast<int32_t>(t_zoom - t6), static_cast<int32_t>(now - t_zoom), 0, 0);
      trace_rect("lx-i", noted);
      trace_rect("lx-o", *r);
    }
  }

  if (comp && flag == 1) {
    // The late redraw is optional work, dropped once more than 10 ms have gone since entry.
    // Without an own clock t0 is 0 and no limit applies.
    if (c.own_clock && host_clock_us() - t0 > kLateRedrawBudgetUs) return;
    Rect late{};
    if (modern_routines.compose_late_redraw(pres_host_target(), w, h, c.last_advance_us, &late)) {
      host_rect_union(r, late);
      // The pass over r has already run, so the late area gets one of its own.
      modern_routines.compose_overlay_pass(s, pres_host_target(), w, h, v, &late);
    }
  }
}
