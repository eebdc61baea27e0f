// The animation clock, the next-change rule, the due and wake questions, the throttles and the
// cover rectangles. Everything here runs on the main thread except the next-change rule, which the
// bands call and which only reads its arguments.
#include "modern/compose/compose_anim.h"

#include <algorithm>

#include "host/host_api.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_fixed.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tiles.h"
#include "modern/pack/pack_routines.h"
#include "present/diag/speed_log.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"

namespace {

constexpr int64_t kInterpolateStepMs = 80;
constexpr int32_t kMergeMax = 256;

// Appends r while the list has room, else unites it into the last entry.
int32_t cover_add(Rect* out, int32_t count, int32_t capacity, const Rect& r) {
  if (count < capacity) {
    out[count] = r;
    return count + 1;
  }
  host_rect_union(&out[capacity - 1], r);
  return count;
}

int32_t cover_add_mapped(const ViewMapping* view, const Surface* surface, Rect* out, int32_t count,
                         int32_t capacity, const Rect& destination) {
  Rect r;
  compose_rect_from_view(view, surface->width, surface->height, &destination, &r);
  if (host_rect_empty(&r) != 0) return count;
  return cover_add(out, count, capacity, r);
}

}  // namespace

void compose_clock_store(uint64_t time_us) { compose_self().anim_clock = static_cast<int64_t>(time_us / 1000); }

int64_t compose_anim_time_ms() { return compose_self().anim_clock; }

int64_t compose_anim_next_change(const PackFrames* frames, int64_t t_ms) {
  if (frames == nullptr || frames->count <= 1) return -1;
  if (frames->interpolate != 0) return t_ms + kInterpolateStepMs;
  int64_t period = 0;
  for (int32_t i = 0; i < frames->count; ++i) period += frames->duration_ms[i];
  // Durations that add up to nothing have no period to divide by: such frames never change.
  if (period <= 0) return -1;
  const int64_t r = ((t_ms % period) + period) % period;
  int64_t end = 0;
  for (int32_t i = 0; i < frames->count; ++i) {
    end += frames->duration_ms[i];
    if (end > r) return t_ms + end - r;
  }
  return t_ms + period - r;
}

int64_t compose_anim_next_change_ref(const PackFrames* frames, int64_t t_ms) {
  return compose_anim_next_change(frames, t_ms);
}

int32_t compose_anim_is_due(uint64_t now_us, Rect* out) {
  ComposeRecord& rec = compose_self();
  const int64_t m = static_cast<int64_t>(now_us / 1000);
  const bool live = rec.hold == 0 && compose_is_on() != 0;
  const bool due = live && rec.anim_pending != 0 && m >= rec.anim_due;
  if (out != nullptr) {
    *out = due ? rec.anim_rect : Rect{0, 0, 0, 0};
    return due ? 1 : 0;
  }
  if (due) return 1;
  return live && rec.redraw_pending != 0 && static_cast<uint64_t>(m) >= rec.redraw_due ? 1 : 0;
}

int32_t compose_anim_is_due_any(uint64_t now_us) { return compose_anim_is_due(now_us, nullptr); }

int32_t compose_wake_due(uint64_t now_us) {
  ComposeRecord& rec = compose_self();
  if (rec.hold != 0 || compose_is_on() == 0) return 0;
  return rec.wake_deadline != -1 && static_cast<int64_t>(now_us / 1000) >= rec.wake_deadline ? 1 : 0;
}

int32_t compose_wake_take() {
  ComposeRecord& rec = compose_self();
  if (rec.hold != 0 || compose_is_on() == 0) return 0;
  if (rec.wake_deadline == -1 || rec.wake_deadline > rec.anim_clock) return 0;
  rec.wake_deadline = -1;
  return 1;
}

void compose_anim_throttle() {
  ComposeRecord& rec = compose_self();
  if (rec.anim_pending != 0 && rec.anim_taken_us != 0) {
    const uint64_t now = host_clock_us();
    const int64_t e = now > rec.anim_taken_us ? static_cast<int64_t>((now - rec.anim_taken_us) / 1000) : 0;
    rec.anim_due = std::max(rec.anim_due, rec.anim_clock + 4 * e);
  }
  rec.anim_taken_us = 0;
}

void compose_anim_throttle_by(uint64_t us) {
  ComposeRecord& rec = compose_self();
  rec.anim_taken_us = 0;
  if (rec.anim_pending != 0)
    rec.anim_due = std::max(rec.anim_due, rec.anim_clock + 4 * static_cast<int64_t>(us / 1000));
}

// Only a replay that drew counts: the anim section measures redrawn terrain, not the look for it.
int32_t compose_replay_timed(uint32_t* frame, int32_t width, int32_t height, uint64_t now_us, Rect* out) {
  const bool timed = speed_log_on() != 0;
  const uint64_t start = timed ? host_clock_us() : 0;
  const int32_t drew = compose_replay(frame, width, height, now_us, out);
  if (timed && drew != 0) speed_log_section(kSpeedAnim, start);
  return drew;
}

int32_t compose_cover_rects(const ViewMapping* view, const Surface* surface, uint64_t now_us, Rect* out,
                            int32_t capacity) {
  ComposeRecord& rec = compose_self();
  if (view == nullptr || surface == nullptr || view->out_w <= 0 || view->out_h <= 0 || capacity <= 0) return 0;
  // What an intake queued since the last compose belongs to the pass these rectangles begin, not the one after.
  compose_cover_queue_take(surface, view);
  int32_t count = 0;
  for (int32_t i = 0; i < rec.cover_list_count; ++i)
    count = cover_add_mapped(view, surface, out, count, capacity, rec.cover_list[i]);
  rec.cover_count_value = static_cast<uint32_t>(std::min(count, capacity));
  rec.cover_list_count = 0;

  const int64_t m = static_cast<int64_t>(now_us / 1000);
  if (compose_anim_is_due(now_us, nullptr) == 0 || rec.anim_pending == 0 || m < rec.anim_due) return count;
  rec.anim_taken_us = host_clock_us();
  rec.anim_clock = m;
  const int32_t room = capacity - count;
  Rect merged[kMergeMax];
  int32_t got = room > 0 ? compose_grid_merge(merged, std::min(room, kMergeMax)) : 0;
  if (got < 0) {
    got = 0;
  } else if (got == 0) {
    merged[0] = rec.anim_rect;
    got = 1;
  }
  for (int32_t i = 0; i < got; ++i) count = cover_add_mapped(view, surface, out, count, capacity, merged[i]);
  rec.anim_pending = 0;
  compose_grid_clear();
  rec.anim_rect = Rect{0, 0, 0, 0};
  return count;
}

int32_t compose_cover_count() { return static_cast<int32_t>(compose_self().cover_count_value); }
