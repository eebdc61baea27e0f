// The speed log's one state record, shared by its writers and the input trackers (and reset
// by tests, as nothing else of the process forgets it). Main thread only.
#pragma once
#include <cstdint>
#include <cstdio>

#include "present/diag/input_latency.h"
#include "present/diag/speed_log.h"

struct SpeedLogSection {
  uint64_t total_us;
  uint32_t count;
  uint64_t longest_us;
};

// F and C lines: at most 10 in one whole second of log time.
struct SpeedLogBucket {
  uint64_t second;
  uint32_t lines;
};

struct SpeedLogState {
  int32_t enabled;
  std::FILE* file;
  uint64_t start_us;
  uint64_t last_sample_at;
  uint64_t last_sample_cpu;
  SpeedLogSection sections[kSpeedSectionCount];
  uint64_t tick_snapshot[kSpeedSectionCount];
  uint32_t presses_ended;
  uint64_t longest_press_us;
  uint64_t waited_us;
  uint32_t long_ticks;    // also the L-line budget
  uint32_t waits_logged;  // W-line budget
  uint32_t pool_logged;   // PW-line budget
  uint64_t last_show_start;
  uint64_t longest_show_gap_us;
  uint64_t composed_pixels;
  int32_t map_layer_holds;
  // The pool's counters for the H line; cpus outlives the samples.
  uint32_t runs;
  uint32_t solo;
  uint32_t joins;
  int32_t most_woken;
  uint64_t take_total_us;
  uint64_t wait_total_us;
  uint64_t join_total_us;
  uint64_t longest_wait_us;
  int32_t cpus;
  uint64_t last_poll_at;
  uint64_t longest_poll_gap_us;
  SpeedLogBucket event_bucket;
  SpeedLogBucket clip_bucket;
  const char* last_screen;
  SpeedLogPauseTotal pause_total;
  SpeedLogPauseCount pause_count;
  InputTracker trackers[kInputTrackerCount];
};

extern SpeedLogState speed_log_state;

// Seconds since the log's start, the difference taken as unsigned.
double speed_log_seconds(uint64_t at_us);
// The pause hooks, 0 when absent.
uint64_t speed_log_pause_total();
// Ages the trackers at a sample, and ends them all at closing.
void input_latency_age(uint64_t now_us);
void input_latency_close(uint64_t now_us);
