// The 64 input trackers and their IN lines in the speed log.
#include "present/diag/input_latency.h"

#include <algorithm>
#include <iterator>

#include "host/host_api.h"
#include "present/diag/speed_log_state.h"

namespace {
SpeedLogState& g = speed_log_state;

constexpr uint64_t kAgeUs = 10000000;

const char* kind_name(uint8_t kind) { return kind == kInputKey ? "key" : kind == kInputClick ? "click" : "?"; }

double ms_between(uint64_t later, uint64_t earlier) {
  return static_cast<double>(static_cast<int64_t>(later - earlier)) / 1000.0;
}

// Values that may be unknown are formatted ahead; "?" stands for unknown.
struct Field {
  char text[32];
};

Field queue_delay_text(int64_t queue_delay) {
  Field f{"?"};
  if (queue_delay != -1) std::snprintf(f.text, sizeof f.text, "%.1f", static_cast<double>(queue_delay) / 1000.0);
  return f;
}

Field raw_text(uint64_t raw_us) {
  Field f{"?"};
  if (raw_us != 0) std::snprintf(f.text, sizeof f.text, "%.6f", static_cast<double>(raw_us) / 1000000.0);
  return f;
}
}  // namespace

void input_latency_line(InputTracker* tr, uint64_t now_us, int32_t outcome) {
  if (!g.enabled || tr == nullptr || !tr->in_use) return;
  const uint64_t pause_now = speed_log_pause_total();
  const double paused = pause_now > tr->paused_at_push ? static_cast<double>(pause_now - tr->paused_at_push) / 1000.0 : 0.0;
  const double t = speed_log_seconds(tr->origin);
  const char* kind = kind_name(tr->kind);
  const Field qd = queue_delay_text(tr->queue_delay);
  const Field qorg = raw_text(tr->raw_origin);
  if (tr->shown) {
    Field done{"?"}, qfin{"?"};
    if (outcome == kInputDone) {
      std::snprintf(done.text, sizeof done.text, "%.1f", ms_between(now_us, tr->origin));
      qfin = raw_text(now_us + pause_now);
    }
    const double total = ms_between(tr->shown_at, tr->origin);
    std::fprintf(g.file,
                 "IN %.3f %s total=%.1f first=%.1f os=%.1f poll=%.1f game=%.1f present=%.1f qd=%s done=%s pause=%.1f "
                 "qorg=%s qcore=%s qshown=%s qfin=%s\n",
                 t, kind, total, total, ms_between(tr->pushed_at, tr->origin), ms_between(tr->taken_at, tr->pushed_at),
                 ms_between(tr->core_at, tr->taken_at), ms_between(tr->shown_at, tr->core_at), qd.text, done.text,
                 paused, qorg.text, raw_text(tr->raw_core).text, raw_text(tr->raw_shown).text, qfin.text);
    g.presses_ended += 1;
    if (tr->shown_at > tr->origin) g.longest_press_us = std::max(g.longest_press_us, tr->shown_at - tr->origin);
  } else if (outcome == kInputClosing) {
    std::fprintf(g.file, "IN %.3f %s open qd=%s qorg=%s\n", t, kind, qd.text, qorg.text);
  } else if (tr->response_frame != 0) {
    std::fprintf(g.file, "IN %.3f %s unshown game=%.1f qd=%s pause=%.1f qorg=%s qcore=%s\n", t, kind,
                 ms_between(tr->core_at, tr->taken_at), qd.text, paused, qorg.text, raw_text(tr->raw_core).text);
  } else {
    std::fprintf(g.file, "IN %.3f %s none qd=%s pause=%.1f qorg=%s\n", t, kind, qd.text, paused, qorg.text);
  }
  std::fflush(g.file);
  tr->in_use = 0;
}

void speed_log_input_dropped(uint8_t kind, uint64_t now_us) {
  if (!g.enabled) return;
  std::fprintf(g.file, "IN %.3f %s dropped\n", speed_log_seconds(now_us), kind_name(kind));
  std::fflush(g.file);
}

void speed_log_input_begin(uint8_t kind, uint64_t press_us, uint64_t push_us, uint64_t take_us,
                           int64_t queue_delay_us, uint64_t paused_at_push_us) {
  if (!g.enabled) return;
  InputTracker* tr = std::find_if(std::begin(g.trackers), std::end(g.trackers),
                                  [](const InputTracker& t) { return !t.in_use; });
  if (tr == std::end(g.trackers)) {
    std::fprintf(g.file, "IN %.3f %s lost qd=%s\n", speed_log_seconds(press_us), kind_name(kind),
                 queue_delay_text(queue_delay_us).text);
    std::fflush(g.file);
    return;
  }
  *tr = InputTracker{};
  tr->in_use = 1;
  tr->kind = kind;
  tr->origin = std::min(push_us, press_us);
  tr->pushed_at = std::min(take_us, push_us);
  tr->taken_at = take_us;
  tr->queue_delay = queue_delay_us;
  tr->paused_at_push = paused_at_push_us;
  const uint64_t raw_push = tr->pushed_at + paused_at_push_us;
  if (queue_delay_us >= 0 && static_cast<uint64_t>(queue_delay_us) < raw_push)
    tr->raw_origin = raw_push - static_cast<uint64_t>(queue_delay_us);
}

void speed_log_tick_begin(int32_t core_frame) {
  if (!g.enabled) return;
  for (int32_t i = 0; i < kSpeedSectionCount; ++i) g.tick_snapshot[i] = g.sections[i].total_us;
  for (InputTracker& tr : g.trackers) {
    if (tr.in_use && !tr.armed) {
      tr.armed = 1;
      tr.armed_frame = core_frame;
    }
  }
}

void speed_log_core_frame(int32_t core_frame) {
  if (!g.enabled) return;
  const uint64_t now = host_clock_us();
  bool asked = false;
  uint64_t raw = 0;
  for (InputTracker& tr : g.trackers) {
    // A frame the game drew before its first tick after the take cannot answer the press.
    if (!tr.in_use || !tr.armed || tr.response_frame != 0 || tr.armed_frame == core_frame) continue;
    if (!asked) {
      raw = now + speed_log_pause_total();
      asked = true;
    }
    tr.response_frame = core_frame;
    tr.core_at = now;
    tr.raw_core = raw;
  }
}

void speed_log_shown(int32_t core_frame) {
  if (!g.enabled) return;
  const uint64_t now = host_clock_us();
  const uint64_t raw = now + speed_log_pause_total();
  for (InputTracker& tr : g.trackers) {
    // Frame counts may wrap: compare as a signed difference.
    if (!tr.in_use || tr.response_frame == 0 ||
        static_cast<int32_t>(static_cast<uint32_t>(core_frame) - static_cast<uint32_t>(tr.response_frame)) < 0)
      continue;
    if (!tr.shown) {
      tr.shown = 1;
      tr.shown_at = now;
      tr.raw_shown = raw;
    }
    // While the zoom layer holds an incomplete picture the press is not done yet.
    if (!g.map_layer_holds) input_latency_line(&tr, now, kInputDone);
  }
}

void input_latency_age(uint64_t now_us) {
  for (InputTracker& tr : g.trackers)
    if (tr.in_use && now_us > tr.taken_at && now_us - tr.taken_at > kAgeUs) input_latency_line(&tr, now_us, kInputAged);
}

void input_latency_close(uint64_t now_us) {
  for (InputTracker& tr : g.trackers)
    if (tr.in_use) input_latency_line(&tr, now_us, kInputClosing);
}
