/*
 * Works through the current pass a slice at a time. pres_compose_jobs takes jobs from pres_pass,
 * composes them into the host target or starts one on the workers, and returns once the budget or
 * the group is used up; the list's next index carries the progress to the following call. A
 * started job is remembered in pres_runner until pres_async_finish collects it, puts back the part
 * it did not reach and books its damage as for a synchronous job. Damage gathers in pass_damage
 * until a group or the pass is shown, and in shadow_dirty until the pass ends.
 */
#include "present/compose/pres_runner.h"

#include <algorithm>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "present/compose/pres_passes.h"
#include "present/diag/input_latency.h"  // speed_log_shown
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/pres_advance.h"
#include "present/pres_controller.h"
#include "present/pres_frame_loop.h"
#include "present/pres_layout.h"
#include "present/pres_overlays.h"
#include "present/pres_scaler.h"
#include "present/pres_show.h"
#include "present/pres_siblings.h"
#include "present/pres_surface.h"
#include "w16/user/w16_input.h"

PresRunner pres_runner{};

namespace {

constexpr int32_t kPrRowsOne = 4, kPrRowsOneInput = 2;
constexpr int32_t kPrRowsPerThread = 16, kPrRowsPerThreadInput = 8;
constexpr int32_t kPrThreadsMax = 32;
constexpr int32_t kPrShareBudgetUs = 16000;
constexpr int64_t kPrLargePixels = 65536;
constexpr uint64_t kPrBudgetIdle = 6000, kPrBudgetBusy = 14000, kPrBudgetInput = 8000;
constexpr uint64_t kPrSleptLittle = 6000;
constexpr uint64_t kPrPlanLimitUs = 4000;

bool pr_empty(const Rect& r) { return host_rect_empty(&r) != 0; }
void pr_take(Rect* into, const Rect& r) {
  if (!pr_empty(r)) host_rect_union(into, r);
}
// Widened to 64 bits before multiplying, as the merge test scales areas by up to 8; an empty
// rectangle counts 0 even when its edges are reversed.
int64_t pr_area(const Rect& r) { return pr_empty(r) ? 0 : int64_t{r.x1 - r.x0} * (r.y1 - r.y0); }
uint64_t pr_sleep_total() { return w16_input_clock_total(); }

void pr_trace_rect(const char* name, const Rect& r) {
  if (present_trace_on()) present_trace_event(name, r.x0, r.y0, r.x1, r.y1);
}

// The growth of the compositor's counters over a job, as the "comp" line gives them.
void pr_trace_comp(const ComposeStats& before) {
  if (!present_trace_on() || !modern_routines.compose_is_on()) return;
  const ComposeStats& now = *modern_routines.compose_stats();
  const auto d = [&](int32_t i) { return static_cast<int32_t>(now.counters[i] - before.counters[i]); };
  present_trace_event("comp", d(1), d(2), d(0), d(3));
}

// The runner counts a frame the show routine did not have to change, as a show of the pass would:
// the last counted frame, or the pass's start frame when that is later.
void pr_show_unchanged() {
  if (!speed_log_on()) return;
  PresController& c = pres_ctl;
  uint32_t frame = c.last_counted_frame;
  const uint32_t start = pres_pass.start_frame;
  // The signed difference keeps the order right when the frame counter wraps: start 2 against
  // frame 0xFFFFFFFF gives 3, so start is the later one.
  if (pres_runner.showing_pass && static_cast<int32_t>(start - frame) > 0) frame = start;
  c.last_counted_frame = frame;
  speed_log_shown(static_cast<int32_t>(frame));
}

// The rest of a job cut short goes back in front of the jobs still to come.
void pr_requeue(const Rect& rest, uint8_t kind) {
  PresPass& p = pres_pass;
  // The slot before next belongs to a job already taken, so it can be overwritten without moving
  // the list. Stepping next back also puts the rest inside the first group again if that group had
  // just ended.
  if (p.next > 0) {
    --p.next;
    p.jobs[p.next] = rest;
    p.kinds[p.next] = kind;
    p.count = std::max(p.count, p.next + 1);
  } else if (p.count < kPresJobsMax) {
    // With next at 0 there is no used slot, as when the piece in flight was cut from the top of
    // job 0. The list moves up one, copied from its end because the ranges overlap, and
    // first_group grows with it to keep its boundary on the same job.
    std::copy_backward(p.jobs, p.jobs + p.count, p.jobs + p.count + 1);
    std::copy_backward(p.kinds, p.kinds + p.count, p.kinds + p.count + 1);
    p.jobs[0] = rest;
    p.kinds[0] = kind;
    ++p.count;
    if (p.first_group != 0) ++p.first_group;
  } else {
    return;
  }
  pr_trace_rect("stop", rest);
}

// What every composed job leaves: the overlays over it, its image in the pass's damage.
void pr_job_done(const Surface* s, const Rect& client, const Rect& q, uint8_t kind, uint64_t took_us) {
  PresPass& p = pres_pass;
  modern_routines.compose_set_async(0);
  // Inside a job the chrome's need past the job goes back to the pass as bands, not composed here.
  pres_overlays_in_job = 1;
  pres_overlays(s, &client);
  pres_overlays_in_job = 0;
  pres_pass_note_done(&client);
  pr_take(&p.pass_damage, client);
  pr_take(&p.shadow_dirty, client);
  pr_take(&p.composed, q);
  // Bands are left out, so the time later given to compose_note_timed_work covers queued and timed
  // jobs alone.
  if (kind != kPresJobBand) p.timed_us += took_us;
}

void pr_yield(uint64_t core_us) {
  pres_runner.job_delay_us = 0;
  pres_runner.sleep_mark = pr_sleep_total();
  pres_ctl.last_present_us = core_us;
}

bool pr_answers_input_now(const PresPass& p) {
  const PresController& c = pres_ctl;
  // True when the running pass began after the input's frame, so its jobs already include what the
  // game drew in answer. A pass begun at the input frame itself does not count.
  return p.running && c.input_pass_pending &&
         static_cast<int32_t>(p.start_frame - c.input_frame) > 0;
}

}  // namespace

// With 8 threads the cap is 128 rows, or 64 under recent input; from 32 threads on it stays at 512
// or 256.
int32_t pres_runner_row_cap(int32_t pool_size, int32_t recent_input) {
  if (pool_size <= 1) return recent_input ? kPrRowsOneInput : kPrRowsOne;
  const int32_t m = std::min(pool_size, kPrThreadsMax);
  return (recent_input ? kPrRowsPerThreadInput : kPrRowsPerThread) * m;
}

int32_t pres_job_rows(int32_t large, int32_t cap, int32_t width) {
  const ViewMapping& v = pres_ctl.view;
  if (!large) {
    const int32_t rows = modern_routines.compose_thread_share(&v, width, cap, kPrShareBudgetUs);
    return std::clamp(rows, 1, std::max(cap, 1));
  }
  if (width <= 0 || v.out_w <= 0 || v.out_h <= 0 || v.src_w <= 0 || v.src_h <= 0) return 1;
  // Client pixels that one surface row of the job covers. A 640 wide job on a 640x480 source shown
  // at 1280x960 gives 2560 a row, so 65536 / 2560 allows 25 rows. The cap plays no part for large
  // jobs.
  const int64_t per_row = int64_t{v.out_w} * width / v.src_w * v.out_h / v.src_h;
  return static_cast<int32_t>(std::clamp<int64_t>(kPrLargePixels / std::max<int64_t>(1, per_row), 1, kPrLargePixels));
}

uint64_t pres_runner_budget() {
  const PresController& c = pres_ctl;
  // A game that slept little since the last advance gets the short budget.
  const uint64_t slept = pr_sleep_total() - c.sleep_mark;
  // Tested first, so input or new damage sets the budget however long the game slept.
  if (c.recent_input || (pres_pass.running && pres_pass_has_new_damage())) return kPrBudgetInput;
  return slept < kPrSleptLittle ? kPrBudgetIdle : kPrBudgetBusy;
}

int32_t pres_compose_jobs(uint64_t core_us) {
  PresController& c = pres_ctl;
  PresPass& p = pres_pass;
  PresRunner& r = pres_runner;
  const uint64_t start = host_clock_us();
  const int32_t cap = pres_runner_row_cap(worker_count(), c.recent_input);
  if (!c.own_clock || !pres_pass_mode()) {
    pres_pass_reset();
    return 0;
  }
  // A busy job is left alone rather than waited for. A finished one must be collected before the
  // list is read, because it may put a rest back and move next.
  if (r.in_flight) {
    if (modern_routines.compose_async_busy()) return 0;
    pres_async_finish();
  }
  const Surface* s = pres_presented_surface();
  if (s == nullptr) return 0;
  if (p.count > 0) pres_pass_restart();
  if (p.count == 0) {
    const int32_t was_running = p.running;
    const uint64_t t0 = host_clock_us();
    pres_pass_begin(s);
    if (p.count == 0) {
      if (was_running) {
        // The pass ends without a show, but the frame it answered still counts as shown.
        p.running = 0;
        r.showing_pass = 1;
        pr_show_unchanged();
        r.showing_pass = 0;
      }
      return 0;
    }
    // Planning alone has used up the time under recent input, so the list is kept and its jobs
    // start with the next advance.
    if (c.recent_input && host_clock_us() - t0 >= kPrPlanLimitUs) {
      pr_yield(core_us);
      return 0;
    }
  } else if (p.first_group == 0 && p.next < p.count && c.recent_input && c.input_pass_pending && p.pending_flag) {
    // Bands go in front once per input, after the core has moved past the input's frame, and when
    // the pass began no later than that frame. Pass start 10, input 12 and core 13 qualify; a pass
    // begun at 13 already holds the answer.
    if ((!p.handled_input || c.input_frame != p.handled_input_frame) && c.core_frames != c.input_frame &&
        static_cast<int32_t>(p.start_frame - c.input_frame) <= 0) {
      pres_pass_refill_bands(s);
    }
  }

  const uint64_t budget = pres_runner_budget();

  uint32_t* target = pres_host_target();
  const bool shadow = target != c.host_pixels;
  int32_t composed_jobs = 0;
  uint64_t now = start;
  while (p.next < p.count) {
    Rect q = p.jobs[p.next];
    const uint8_t k = p.kinds[p.next];
    const int32_t large = (shadow && k != kPresJobBand && !c.recent_input) ? 1 : 0;
    if (p.first_group != 0 && p.next >= p.first_group) break;
    now = host_clock_us();
    // The average predicts the next job's cost: 5000 us elapsed plus an average of 2000 exceeds a
    // budget of 6000 and stops. The first job is exempt, so a high average cannot stall the pass.
    if (composed_jobs > 0 && r.average_us + (now - start) > budget) break;
    const int32_t rows = pres_job_rows(large, cap, q.x1 - q.x0);
    if (q.y1 - q.y0 > rows) {
      // The top is cut off and the remainder stays in the same slot without advancing next: rows 0
      // to 100 with 32 allowed become a job of 0 to 32 and a listed 32 to 100.
      q.y1 = q.y0 + rows;
      p.jobs[p.next].y0 = q.y1;
    } else {
      ++p.next;
      int64_t covered = pr_area(q);
      const bool answering = c.recent_input && !p.pass_shifted;
      // Limits the area a merge may add. Two jobs of 800 pixels may share a box of up to 2000 (5/4
      // of 1600) normally, but of 12800 (8 times) when answering input, where fewer jobs matter
      // more than spare pixels.
      const int64_t kk = answering ? 8 : 5, ll = answering ? 1 : 4;
      while (p.next < p.count && (p.first_group == 0 || p.next < p.first_group) && p.kinds[p.next] == k) {
        const Rect& j = p.jobs[p.next];
        if (j.y0 > q.y1 || j.y1 < q.y0) break;
        Rect u = q;
        host_rect_union(&u, j);
        if (u.y1 - u.y0 > pres_job_rows(large, cap, u.x1 - u.x0)) break;
        if (pr_area(u) * ll > kk * (covered + pr_area(j))) break;
        covered += pr_area(j);
        q = u;
        ++p.next;
      }
    }
    host_rect_clip(&q, s->width, s->height);
    // May come back empty when the zoom layer covers the whole job; next has already moved on, so
    // the job then counts as done.
    if (!pr_empty(q)) q = pres_pass_split_job(s, &q, k);
    if (!pr_empty(q)) {
      static const char* const kJobNames[] = {"job0", "job1", "job2"};
      pr_trace_rect(kJobNames[k < 3 ? k : 0], q);
      modern_routines.compose_set_async(k == kPresJobTimed ? 1 : 0);
      // A copy, not a reference, since the live counters go on growing and the trace needs the
      // difference.
      const ComposeStats before = *modern_routines.compose_stats();
      const uint64_t job_start = now;
      Rect client{0, 0, 0, 0};
      if (shadow && !large) {
        if (modern_routines.compose_start_async(s, target, c.host_w, c.host_h, &c.view, &q, &client)) {
          r.in_flight = 1;
          r.kind = k;
          r.surface = s;
          r.job = q;
          r.client = client;
          r.start_us = now;
          r.frame = c.core_frames;
          r.stats = before;
          // Recorded at the start, so that damage arriving while the workers run is checked
          // against this job too. pres_async_finish therefore passes an empty surface rectangle to
          // pr_job_done.
          pr_take(&p.composed, q);
          pr_yield(core_us);
          return 0;
        }
      } else {
        pres_scale_frame_timed(&c.scaler, s->pixels, target, &q, &client);
        present_trace_composed_client(&c.view, &client, c.core_frames);
        modern_routines.compose_set_large(large);
        pres_compose_client_rect(s, target, c.host_w, c.host_h, &client);
        modern_routines.compose_set_large(0);
      }
      if (shadow && !large) pr_trace_comp(before);
      now = host_clock_us();
      pr_job_done(s, client, q, k, now - job_start);
      // One slow job moves the average by a quarter of the difference: 2000 and then 6000 gives
      // 3000.
      r.average_us = (3 * r.average_us + (now - job_start)) / 4;
      ++composed_jobs;
    }
    if (now - start >= budget) break;
  }

  // The first group is complete and more jobs follow, so its damage is shown now. Clearing
  // first_group lets the next advance go on past the boundary; shadow_dirty is kept for the final
  // show. A group that is the whole list goes to the normal end below.
  if (p.first_group != 0 && p.next >= p.first_group && p.next < p.count) {
    Rect out = p.pass_damage;
    p.pass_damage = Rect{0, 0, 0, 0};
    p.first_group = 0;
    pres_pass_take_skips(&out);
    pres_frame_loop(s, &out, 0);
    if (pr_answers_input_now(p)) c.input_pass_pending = 0;
    r.showing_pass = r.showing_first = 1;
    if (!pr_empty(out)) pres_show(kPresentAdvance, &out, s);
    r.showing_pass = r.showing_first = 0;
    pr_yield(core_us);
    return 0;
  }
  if (p.next < p.count) {
    if (c.own_clock && (c.recent_input || (p.running && pres_pass_has_new_damage()))) {
      const uint64_t elapsed = now - start;
      // If the game slept less than this slice took, the next advance is held back by the slice's
      // length: 8000 us of work against 3000 slept gives 8000, against 9000 slept gives 0.
      r.job_delay_us = pr_sleep_total() - r.sleep_mark < elapsed ? elapsed : 0;
      r.sleep_mark = pr_sleep_total();
      c.last_present_us = core_us;
      return 0;
    }
    c.last_present_us = core_us;
    pres_backoff_update(start);
    if (c.own_clock && pr_sleep_total() - r.sleep_mark >= c.present_backoff_us / 2) c.present_backoff_us /= 2;
    r.sleep_mark = pr_sleep_total();
    return 0;
  }
  // Last check before the show: damage that landed on composed parts sends the pass round again
  // instead of ending it.
  if (pres_pass_restart()) {
    c.last_present_us = core_us;
    return 0;
  }
  p.restarts = 0;
  p.pass_bands = Rect{0, 0, 0, 0};
  p.shifted = p.pass_shifted = 0;
  p.prev_core_damage = Rect{0, 0, 0, 0};
  pres_hold_repaint_clear();
  Rect out = p.pass_damage;
  if (p.full) {
    out = Rect{0, 0, c.host_w, c.host_h};
    p.full = 0;
  }
  p.count = p.next = 0;
  p.pass_damage = Rect{0, 0, 0, 0};
  pres_pass_take_skips(&out);
  if (p.timed) {
    modern_routines.compose_note_timed_work(p.timed_us);
    p.timed = 0;
    p.timed_us = 0;
  }
  pres_frame_loop(s, &out, 0);
  if (pr_answers_input_now(p)) c.input_pass_pending = 0;
  // Cleared after pr_answers_input_now, which needs running still set to recognise the answering
  // pass.
  p.running = 0;
  r.showing_pass = 1;
  pr_take(&out, p.shadow_dirty);
  pres_verify_presented(s, 0);
  if (!pr_empty(out)) {
    pres_show(kPresentAdvance, &out, s);
  } else {
    pr_show_unchanged();
  }
  r.showing_pass = 0;
  c.last_present_us = core_us;
  p.shadow_dirty = Rect{0, 0, 0, 0};
  pres_backoff_update(start);
  return 1;
}

void pres_async_finish() {
  PresRunner& r = pres_runner;
  if (!r.in_flight) return;
  // Cleared before the work below, so a routine called from here that finishes the job first finds
  // nothing in flight.
  r.in_flight = 0;
  const bool timed = speed_log_on() && pres_ctl.advance_depth == 0 && modern_routines.compose_async_busy();
  const uint64_t wait_start = timed ? host_clock_us() : 0;
  int32_t cut = -1;
  modern_routines.compose_finish_async(&cut);
  Rect result{0, 0, 0, 0};
  const bool got = modern_routines.compose_async_result(&result) != 0;
  // A cut is the surface row where composing stopped, -1 for none: job rows 40 to 72 cut at 56 put
  // 56 to 72 back under the same kind.
  if (got && cut >= 0 && cut < r.job.y1) {
    pr_requeue(Rect{r.job.x0, std::max(cut, r.job.y0), r.job.x1, r.job.y1}, r.kind);
  }
  if (timed) speed_log_wait(wait_start);
  modern_routines.compose_set_async(0);
  if (!got) return;
  if (present_trace_on() && modern_routines.compose_is_on()) {
    const Rect marked = cut < 0 ? r.client : result;
    present_trace_composed_client(&pres_ctl.view, &marked, pres_ctl.core_frames);
    pr_trace_comp(r.stats);
  }
  const Rect none{0, 0, 0, 0};
  pr_job_done(r.surface, result, none, r.kind, host_clock_us() - r.start_us);
}

int32_t pres_async_in_flight() { return pres_runner.in_flight; }
uint64_t pres_job_delay_us() { return pres_runner.job_delay_us; }
void pres_job_delay_clear() { pres_runner.job_delay_us = 0; }
int32_t pres_runner_showing() {
  // Tested first because a first-group show sets both flags.
  if (pres_runner.showing_first) return 2;
  return pres_runner.showing_pass ? 1 : 0;
}
