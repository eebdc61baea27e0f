#include "present/compose/pres_passes.h"

#include <algorithm>
#include <cstring>

#include "modern/modern_routines.h"
#include "present/diag/present_trace.h"
#include "present/pres_controller.h"
#include "present/pres_frame_loop.h"
#include "present/pres_layout.h"
#include "present/pres_siblings.h"
#include "present/pres_surface.h"
#include "present/pres_verify.h"
#include "present/pres_view.h"
#include "zoom/zoom_routines.h"

PresPass pres_pass{};

namespace {

constexpr int32_t kPpRedrawRoomMin = 32;
constexpr int32_t kPpRedrawMax = 256;
constexpr int32_t kPpLongJobsRoom = 480;
constexpr int32_t kPpSplitRoom = 31;

bool pp_empty(const Rect& r) { return host_rect_empty(&r) != 0; }
bool pp_meets(const Rect& a, const Rect& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }
void pp_take(Rect* into, const Rect& r) {
  if (!pp_empty(r)) host_rect_union(into, r);
}
Rect pp_clipped(Rect r, const Surface* s) {
  host_rect_clip(&r, s->width, s->height);
  return r;
}
int64_t pp_area(const Rect& r) { return pp_empty(r) ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }
bool pp_startup_runs() { return modern_routines.startup_active() != 0; }

void pp_trace(const char* name, const Rect& r) {
  if (present_trace_on()) present_trace_event(name, r.x0, r.y0, r.x1, r.y1);
}

// The bands of r from its top, at most room of them; the last one reaches r's bottom.
int32_t pp_cut_bands(const Rect& r, Rect* out, uint8_t* kinds, int32_t room) {
  int32_t n = 0;
  for (int32_t y = r.y0; y < r.y1 && n < room; y += kPresBandRows, ++n) {
    out[n] = Rect{r.x0, y, r.x1, std::min(y + kPresBandRows, r.y1)};
    kinds[n] = kPresJobBand;
  }
  if (n > 0) out[n - 1].y1 = r.y1;
  return n;
}

// Opens room for n jobs at the index (the tail moves back).
void pp_open(int32_t index, int32_t n) {
  PresPass& p = pres_pass;
  std::memmove(&p.jobs[index + n], &p.jobs[index], sizeof(Rect) * static_cast<size_t>(p.count - index));
  std::memmove(&p.kinds[index + n], &p.kinds[index], static_cast<size_t>(p.count - index));
  p.count += n;
}

// Moves the jobs that meet d to the front, both groups keeping their order; how many moved.
int32_t pp_fresh_first(const Rect& d) {
  PresPass& p = pres_pass;
  Rect jobs[kPresJobsMax];
  uint8_t kinds[kPresJobsMax];
  int32_t m = 0;
  for (int32_t pass = 0; pass < 2; ++pass)
    for (int32_t i = 0; i < p.count; ++i)
      if (pp_meets(p.jobs[i], d) == (pass == 0)) {
        jobs[m] = p.jobs[i];
        kinds[m++] = p.kinds[i];
      }
  int32_t moved = 0;
  for (int32_t i = 0; i < p.count; ++i) moved += pp_meets(p.jobs[i], d) ? 1 : 0;
  std::memcpy(p.jobs, jobs, sizeof(Rect) * static_cast<size_t>(p.count));
  std::memcpy(p.kinds, kinds, static_cast<size_t>(p.count));
  return moved;
}

// The pass's opening record: everything pending taken; the damage it took.
Rect pp_open_pass() {
  PresPass& p = pres_pass;
  const PresController& c = pres_ctl;
  p.start_frame = c.core_frames;
  p.running = 1;
  p.first_group = 0;
  p.prev_core_damage = p.core_damage;
  p.pass_shifted = p.shifted;
  p.composed = Rect{0, 0, 0, 0};
  p.done_count = 0;
  p.core_damage = Rect{0, 0, 0, 0};
  p.pending_flag = 0;
  const Rect d = p.pending;
  p.pending = Rect{0, 0, 0, 0};
  p.count = p.next = 0;
  std::memset(p.kinds, 0, sizeof p.kinds);
  p.pass_damage = Rect{0, 0, 0, 0};
  p.timed = 0;
  p.timed_us = 0;
  // Whatever reaches the compositor's mirror from here on (a core frame, a palette step) makes the pass's
  // picture older than the mirror when it is shown: the stamp tells the verification so.
  p.stamp = static_cast<uint32_t>(pres_pass_stamp_now());
  pres_verify_note_pass();
  return d;
}

}  // namespace

int32_t pres_pass_mode() {
  const PresController& c = pres_ctl;
  return (c.own_clock && modern_routines.compose_is_on() && pres_shows_game_windows() && !pp_startup_runs() &&
          !modern_routines.compose_layers_on() && c.host_pixels != nullptr && c.layout_ready &&
          pres_follows_core_frames())
             ? 1
             : 0;
}

int32_t pres_pass_begin(const Surface* s) {
  PresPass& p = pres_pass;
  PresController& c = pres_ctl;
  const Rect band = pp_clipped(p.band_damage, s);
  p.band_damage = Rect{0, 0, 0, 0};
  p.pass_bands = Rect{0, 0, 0, 0};
  Rect d = pp_open_pass();
  if (c.popup_scale > 1 || c.tool_scale > 1) {
    pres_mag_snapshot_now();
    pres_mag_pass_begin();
  }
  d = pp_clipped(d, s);
  if (pp_empty(d)) {
    p.running = 0;
    return 0;
  }
  pp_trace("pass-begin", d);
  if (!p.full) {
    modern_routines.compose_set_shifted(p.shifted);
    const int32_t n =
        modern_routines.compose_plan_jobs(s, c.host_w, c.host_h, &c.view, c.own_clock, p.jobs, kPresJobsMax);
    modern_routines.compose_set_shifted(0);
    if (n >= 0) {
      p.count = std::min(n, kPresJobsMax);
      std::memset(p.kinds, kPresJobBand, static_cast<size_t>(p.count));
      if (c.recent_input && c.input_pass_pending) {
        const int32_t moved = pp_fresh_first(d);
        p.first_group = moved < p.count ? moved : 0;
      }
      if (pres_pass_insert_bands(0, &band)) {
        const int32_t added = pres_pass_add_redraw_jobs(s);
        if (present_trace_on()) present_trace_event("jobs", n, added, p.first_group, c.recent_input);
        return p.count;
      }
      p.count = 0;
      p.pass_bands = Rect{0, 0, 0, 0};
      p.first_group = 0;
    }
  }
  // The bands the restarts and the overlay pass asked for are composed with the rest.
  pp_take(&d, band);
  const Rect whole{0, 0, s->width, s->height};
  if (!p.full) {
    Rect affected{};
    const int32_t r = modern_routines.compose_windowless_pass(s, c.host_w, c.host_h, &c.view, c.own_clock, nullptr,
                                                              &affected);
    if (r < 0) {
      d = whole;
    } else if (r > 0) {
      d = pp_clipped(Rect{d.x0 - 1, d.y0 - 1, d.x1 + 1, d.y1 + 1}, s);
      pp_take(&d, pp_clipped(affected, s));
    }
  }
  if (d.x0 == 0 && d.y0 == 0 && d.x1 == s->width && d.y1 == s->height) modern_routines.compose_whole_pass();
  const int32_t bands = pp_cut_bands(d, p.jobs, p.kinds, kPresJobsMax);
  int32_t long_jobs = 0;
  if (!p.full && bands < kPpLongJobsRoom) {
    long_jobs = modern_routines.compose_long_jobs(s, c.host_w, c.host_h, &c.view, &d, p.jobs + bands,
                                                  kPpLongJobsRoom - bands);
    long_jobs = std::clamp(long_jobs, 0, kPpLongJobsRoom - bands);
    std::memset(p.kinds + bands, kPresJobBand, static_cast<size_t>(long_jobs));
    if (long_jobs > 0 && present_trace_on()) {
      present_trace_event("lr-jobs", long_jobs, p.jobs[bands].y0, p.jobs[bands + long_jobs - 1].y1, 0);
    }
  }
  p.count = bands + long_jobs;
  pp_take(&p.pass_bands, band);
  pres_pass_add_redraw_jobs(s);
  return p.count;
}

int32_t pres_pass_add_redraw_jobs(const Surface* s) {
  PresPass& p = pres_pass;
  const PresController& c = pres_ctl;
  const int32_t free = kPresJobsMax - p.count;
  if (free < kPpRedrawRoomMin) return 0;
  const int32_t room = std::min(free, kPpRedrawMax);
  int32_t n = modern_routines.compose_cover_rects(&c.view, s, c.last_advance_us, p.jobs + p.count, room);
  n = std::clamp(n, 0, room);
  const int32_t queued = std::clamp(modern_routines.compose_async_pending(), 0, n);
  for (int32_t i = 0; i < n; ++i) p.kinds[p.count + i] = i < queued ? kPresJobQueued : kPresJobTimed;
  p.count += n;
  p.timed = 1;
  return n;
}

int32_t pres_pass_insert_bands(int32_t index, const Rect* r) {
  PresPass& p = pres_pass;
  if (pp_empty(*r)) return 1;
  if (index < 0 || index > p.count) return 0;
  const int32_t n = (r->y1 - r->y0 + kPresBandRows - 1) / kPresBandRows;
  if (p.count + n > kPresJobsMax) return 0;
  pp_open(index, n);
  pp_cut_bands(*r, p.jobs + index, p.kinds + index, n);
  if (p.first_group != 0 && p.first_group >= index) p.first_group += n;
  pp_take(&p.pass_bands, *r);
  return 1;
}

Rect pres_pass_split_job(const Surface* s, const Rect* job, uint8_t kind) {
  PresPass& p = pres_pass;
  const PresController& c = pres_ctl;
  if (p.count + kPpSplitRoom > kPresJobsMax || !modern_routines.compose_is_on() || pp_startup_runs() ||
      !c.layout_ready) {
    return *job;
  }
  Rect zoom[kPresZoomRectsMax];
  const int32_t n = pres_zoom_rects_in_surface(s, zoom, 0);
  if (n <= 0) return *job;
  Rect pieces[kPresCutPiecesMax];
  Rect skipped{0, 0, 0, 0};
  const int32_t m = pres_rect_cut(job, zoom, n, pieces, p.skips, &p.skip_count, &skipped, "mskip");
  if (pp_empty(skipped)) return *job;
  if (m > 1) {
    pp_open(p.next, m - 1);
    for (int32_t i = 1; i < m; ++i) {
      p.jobs[p.next + i - 1] = pieces[i];
      p.kinds[p.next + i - 1] = kind;
    }
    if (p.first_group != 0) p.first_group += m - 1;
  }
  pp_take(&p.skip_union, skipped);
  pp_take(&p.pass_damage, skipped);
  pp_take(&p.shadow_dirty, skipped);
  return m > 0 ? pieces[0] : Rect{0, 0, 0, 0};
}

void pres_pass_refill_bands(const Surface* s) {
  PresPass& p = pres_pass;
  const PresController& c = pres_ctl;
  p.handled_input_frame = c.input_frame;
  p.handled_input = 1;
  if (p.full) return;
  Rect r = p.pending;
  pp_take(&r, p.prev_core_damage);
  r = pp_clipped(r, s);
  const int32_t remaining = p.count - p.next;
  if (pp_empty(r) || remaining <= 0) return;
  if (4 * pp_area(r) > int64_t{s->width} * s->height) return;
  const int32_t bands = (r.y1 - r.y0 + kPresBandRows - 1) / kPresBandRows;
  if (remaining + bands > kPresJobsMax) return;
  std::memmove(&p.jobs[bands], &p.jobs[p.next], sizeof(Rect) * static_cast<size_t>(remaining));
  std::memmove(&p.kinds[bands], &p.kinds[p.next], static_cast<size_t>(remaining));
  pp_cut_bands(r, p.jobs, p.kinds, bands);
  p.count = bands + remaining;
  p.next = 0;
  p.first_group = bands;
  pp_take(&p.prev_core_damage, p.core_damage);
  p.core_damage = Rect{0, 0, 0, 0};
  p.start_frame = c.core_frames;
  p.running = 1;
}

int32_t pres_pass_restart() {
  PresPass& p = pres_pass;
  if (p.count <= 0 || p.restarts >= kPresRestartsMax) return 0;
  if (pp_empty(p.core_damage) || pp_empty(p.composed) || !pp_meets(p.core_damage, p.composed)) return 0;
  pp_take(&p.pending, p.composed);
  for (int32_t i = p.next; i < p.count; ++i) pp_take(&p.pending, p.jobs[i]);
  pp_take(&p.core_damage, p.prev_core_damage);
  p.prev_core_damage = Rect{0, 0, 0, 0};
  pp_take(&p.band_damage, p.pass_bands);
  ++p.restarts;
  p.count = p.next = p.first_group = 0;
  p.pass_bands = Rect{0, 0, 0, 0};
  p.pass_damage = Rect{0, 0, 0, 0};
  p.done_count = 0;
  p.pending_flag = 1;
  pp_trace("pass-restart", p.core_damage);
  return 1;
}

void pres_pass_take_skips(Rect* out) {
  PresPass& p = pres_pass;
  PresController& c = pres_ctl;
  if (p.skip_count <= 0) return;
  pp_take(out, p.skip_union);
  std::memcpy(c.skips, p.skips, sizeof(Rect) * static_cast<size_t>(p.skip_count));
  c.skip_count = p.skip_count;
  p.skip_count = 0;
  p.skip_union = Rect{0, 0, 0, 0};
}

int32_t pres_pass_has_new_damage() {
  const PresPass& p = pres_pass;
  return (p.full || !pp_empty(p.core_damage) || !pp_empty(p.prev_core_damage)) ? 1 : 0;
}

void pres_pass_reset() {
  pres_async_finish();
  pres_pass = PresPass{};
}

int32_t pres_pass_pending() { return (pres_pass.pending_flag || !pp_empty(pres_pass.pending)) ? 1 : 0; }
int32_t pres_pass_full() { return pres_pass.full; }
int32_t pres_pass_job_count() { return pres_pass.count; }

void pres_pass_add_core_damage(const Rect* r) {
  PresPass& p = pres_pass;
  pp_take(&p.core_damage, *r);
  if (p.done_count == 0 || pp_empty(*r)) return;
  // What the jobs composed before the game changed it is no longer the game's picture.
  Rect client{0, 0, 0, 0};
  pres_view_map_rect_out(&pres_ctl.view, r, &client);
  int32_t kept = 0;
  for (int32_t i = 0; i < p.done_count; ++i) {
    if (!pp_meets(p.done[i], client)) p.done[kept++] = p.done[i];
  }
  p.done_count = kept;
}

void pres_pass_note_done(const Rect* client) {
  PresPass& p = pres_pass;
  if (pp_empty(*client)) return;
  const Rect& c = *client;
  // The pieces of a job cut a few rows at a time continue each other: they grow one entry.
  for (int32_t i = 0; i < p.done_count; ++i) {
    Rect& d = p.done[i];
    if (d.x0 == c.x0 && d.x1 == c.x1 && (d.y1 == c.y0 || c.y1 == d.y0)) {
      d.y0 = std::min(d.y0, c.y0);
      d.y1 = std::max(d.y1, c.y1);
      return;
    }
    if (d.x0 <= c.x0 && d.y0 <= c.y0 && c.x1 <= d.x1 && c.y1 <= d.y1) return;
  }
  if (p.done_count < kPresDoneMax) p.done[p.done_count++] = c;
}

void pres_pass_add_pending(const Rect* r) {
  pp_take(&pres_pass.pending, *r);
  pres_pass.pending_flag = 1;
}

void pres_pass_start_whole(const Surface* s) {
  PresPass& p = pres_pass;
  p.pending = Rect{0, 0, s->width, s->height};
  p.pending_flag = 1;
  p.shadow_dirty = Rect{0, 0, pres_ctl.host_w, pres_ctl.host_h};
  p.full = 1;
}

int32_t pres_pass_stamp_now() {
  const ZoomView* view = zoom_routines.zoom_view();
  const uint32_t serial = view != nullptr ? view->serial : 0;
  return static_cast<int32_t>((serial << 16) + static_cast<uint32_t>(modern_routines.compose_pass_count()));
}

int32_t pres_pass_prepare(const Surface* s) {
  PresPass& p = pres_pass;
  if (p.count > 0) return p.count;
  pp_open_pass();
  const int32_t n = pres_pass_add_redraw_jobs(s);
  if (n == 0) p.running = 0;
  return n;
}

void pres_pass_shifted(const Rect*) {
  PresPass& p = pres_pass;
  p.shifted = 1;
  if (p.count <= 0) return;
  pp_take(&p.pending, p.composed);
  for (int32_t i = p.next; i < p.count; ++i) pp_take(&p.pending, p.jobs[i]);
  pp_take(&p.band_damage, p.pass_bands);
  p.count = p.next = p.first_group = 0;
  p.pass_bands = Rect{0, 0, 0, 0};
  p.composed = Rect{0, 0, 0, 0};
  p.done_count = 0;
  p.pending_flag = 1;
  pp_trace("pass-shift", p.pending);
}

Rect pres_host_damage() { return pres_pass.shadow_dirty; }
void pres_host_damage_clear() { pres_pass.shadow_dirty = Rect{0, 0, 0, 0}; }
