// The core tick's DOS frame statistics and their X lines.
#include "present/diag/core_tick_stats.h"

#include "present/core_services.h"
#include "present/diag/speed_log.h"

DosFrameStats pres_dos_frame_state{};

namespace {
constexpr uint32_t kReportTicks = 60;
constexpr uint64_t kI32Max = 2147483647;

DosFrameStats& g = pres_dos_frame_state;

int32_t clamp_i32(uint64_t v) { return static_cast<int32_t>(v < kI32Max ? v : kI32Max); }

void report() {
  uint64_t d_frames[4] = {}, d_changed[4] = {};
  uint64_t frames_sum = 0, changed_sum = 0;
  int32_t first = 0;
  for (int32_t i = 1; i <= 3; ++i) {
    d_frames[i] = g.frames[i] - g.reported_frames[i];
    d_changed[i] = g.changed[i] - g.reported_changed[i];
    g.reported_frames[i] = g.frames[i];
    g.reported_changed[i] = g.changed[i];
    frames_sum += d_frames[i];
    changed_sum += d_changed[i];
    if (first == 0 && d_changed[i] != 0) first = i;
  }
  if (frames_sum == 0) return;
  speed_log_x_line(changed_sum, frames_sum, clamp_i32(d_frames[1]), clamp_i32(d_frames[2]), clamp_i32(d_frames[3]),
                   0, first, clamp_i32(d_changed[first]), kDosFrameTag);
}
}  // namespace

void pres_dos_frame_tick() {
  pres_tick();
  if (!g.verify) return;
  g.ticks_since_report += 1;
  if (g.ticks_since_report < kReportTicks && g.pending == 0) return;
  g.ticks_since_report = 0;
  g.pending = 0;
  report();
}

void pres_dos_frame_count(int32_t index, int32_t changed) {
  if (index < 1 || index > 3) return;
  g.frames[index] += 1;
  if (changed != 0) {
    g.changed[index] += 1;
    g.pending = 1;
  }
}

void pres_dos_frame_stats(int32_t index, uint64_t* frames, uint64_t* changed) {
  const bool known = index >= 1 && index <= 3;
  if (frames != nullptr) *frames = known ? g.frames[index] : 0;
  if (changed != nullptr) *changed = known ? g.changed[index] : 0;
}

int32_t pres_dos_frame_pending() { return g.pending; }

void pres_dos_frame_flush() {
  g.pending = 0;
  report();
}

void pres_dos_frame_reset() {
  const uint32_t ticks = g.ticks_since_report;
  const int32_t verify = g.verify;
  g = DosFrameStats{};
  g.ticks_since_report = ticks;
  g.verify = verify;
}

void pres_dos_frame_set_verify(int32_t on) { g.verify = on != 0 ? 1 : 0; }
