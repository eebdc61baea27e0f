// The compose job runner: each advance composes jobs of the current pass within a time budget
// (6, 8 or 14 ms), merging neighbours of one kind, cutting tall ones to the rows the pool finishes
// in 16 ms, showing the first group at once and the whole pass at its end. A job may be left
// running on the pool's workers; every routine that touches the host target, the pass or a
// presentation's state first finishes it (pres_async_finish), and a job cut short goes back into
// the list. Main thread only; the workers run inside the compositor alone.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/modern_routines.h"

struct Surface;

struct PresRunner {
  uint64_t average_us;     // (3 x old + this job) / 4
  uint64_t sleep_mark;     // w16's sleep total when the runner last yielded
  uint64_t job_delay_us;   // the advance waits this long after the last present; 0 none
  int32_t showing_pass;
  int32_t showing_first;
  // The job in flight.
  int32_t in_flight;
  uint8_t kind;
  const Surface* surface;
  Rect job;                // surface
  Rect client;             // its image in the host frame
  uint64_t start_us;
  uint32_t frame;
  ComposeStats stats;
};

extern PresRunner pres_runner;

// Rows per job: 4 on one thread (2 under recent input), else 16 per thread up to 32 (8 under input).
int32_t pres_runner_row_cap(int32_t pool_size, int32_t recent_input);
// The rows of a job of this width that fit: the pool's share of 16 ms, or for a large job about
// 64 Ki client pixels.
int32_t pres_job_rows(int32_t large, int32_t cap, int32_t width);
// This advance's budget in microseconds: 6,000 when w16 slept less than 6 ms since the advance's
// mark, else 14,000; 8,000 while answering input or while a running pass has new damage.
uint64_t pres_runner_budget();
// Composes jobs of the current pass (beginning one when none runs); 1 when a finished pass was shown.
int32_t pres_compose_jobs(uint64_t core_us);
void pres_async_finish();
int32_t pres_async_in_flight();
uint64_t pres_job_delay_us();
void pres_job_delay_clear();
// 0, or 1 while the runner shows a finished pass, 2 while it shows a first group.
int32_t pres_runner_showing();
