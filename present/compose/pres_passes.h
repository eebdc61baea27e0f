// Compose passes: in the Modern style under the own clock the core frames only add their damage
// to the pending damage, and the advance composes it in passes of jobs (rectangles of the
// presented surface, at most 512). Here are the pass record, when frames go through passes, how a
// pass's job list is built (the compositor's plan, or bands of 8 rows with its long-range jobs,
// then its redraw rectangles) and how the list changes while the pass runs: bands put in front
// after the player's input, a job cut where the zoom layer covers it, a restart when new damage
// lands on what the pass composed, and the reset. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_controller.h"

struct Surface;

inline constexpr int32_t kPresJobsMax = 512;
inline constexpr int32_t kPresBandRows = 8;
inline constexpr int32_t kPresRestartsMax = 4;
inline constexpr int32_t kPresDoneMax = 64;

enum PresJobKind : uint8_t { kPresJobBand = 0, kPresJobQueued = 1, kPresJobTimed = 2 };

struct PresPass {
  Rect pending;            // surface: damage waiting for the next pass
  int32_t pending_flag;    // a pass must begin even with an empty list
  Rect band_damage;        // surface: to compose as plain bands in the next pass
  Rect pass_bands;         // surface: the bands inserted into this pass
  Rect core_damage;        // surface: the game screen's changes since this pass began
  Rect prev_core_damage;   // surface: the core damage as it stood when this pass began
  Rect composed;           // surface: the jobs composed so far
  // Client: the jobs' images composed so far, exactly, for the chrome's need (the composed box can
  // hold rows no job composed). Rows the game changed since drop out; a full list takes no more.
  Rect done[kPresDoneMax];
  int32_t done_count;
  Rect pass_damage;        // client: composed and not yet shown
  Rect shadow_dirty;       // client: the host frame's copy composed and not yet shown
  Rect jobs[kPresJobsMax];
  uint8_t kinds[kPresJobsMax];
  int32_t count;
  int32_t next;            // jobs before it are done
  int32_t first_group;     // end of the jobs shown before the others; 0 none
  int32_t full;            // recomposes the whole frame and shows the whole host frame
  int32_t running;
  int32_t restarts;
  int32_t shifted;         // the host frame was shifted since the last pass began
  int32_t pass_shifted;    // shifted as it was when this pass began
  int32_t timed;           // kind-1 or kind-2 jobs were added
  uint64_t timed_us;       // the host time spent on them
  uint32_t start_frame;    // core frames when the pass began
  uint32_t handled_input_frame;  // the input whose damage was put in front
  int32_t handled_input;         // handled_input_frame holds one
  Rect skips[kPresSkipMax];  // surface: parts left to the zoom layer
  int32_t skip_count;
  Rect skip_union;         // client
  uint32_t stamp;          // zoom view serial << 16 + the compositor's pass count, when the pass began
};

extern PresPass pres_pass;

int32_t pres_pass_mode();
// Builds the job list from the pending damage: the count (0: no pass).
int32_t pres_pass_begin(const Surface* s);
void pres_pass_reset();
int32_t pres_pass_restart();
void pres_pass_refill_bands(const Surface* s);
int32_t pres_pass_add_redraw_jobs(const Surface* s);
int32_t pres_pass_insert_bands(int32_t index, const Rect* r);
Rect pres_pass_split_job(const Surface* s, const Rect* job, uint8_t kind);
// Hands the skip list to the frame loop and adds its client union to out.
void pres_pass_take_skips(Rect* out);
int32_t pres_pass_has_new_damage();
// A job's client image is composed: the pass's exact record takes it in.
void pres_pass_note_done(const Rect* client);

// The controller's side: the pending damage and its flag, the job count, the full pass.
int32_t pres_pass_pending();
int32_t pres_pass_full();
int32_t pres_pass_job_count();
void pres_pass_add_core_damage(const Rect* r);
void pres_pass_add_pending(const Rect* r);
// The whole surface pending, the whole host frame shadow-dirty, pending and full set.
void pres_pass_start_whole(const Surface* s);
// With nothing pending: a pass of the compositor's own redraw jobs alone, stamped with the zoom view's
// serial and the compositor's pass count; their count.
int32_t pres_pass_prepare(const Surface* s);
// (zoom view serial << 16) + the compositor's pass count: what a pass is stamped with as it begins, and what
// the verification compares it with to call a pass stale.
int32_t pres_pass_stamp_now();
// The host frame was shifted inside the client rectangle: a running pass is made pending again.
void pres_pass_shifted(const Rect* r);
// The shadow-dirty rectangle (client; empty: none) and its clearing.
Rect pres_host_damage();
void pres_host_damage_clear();
