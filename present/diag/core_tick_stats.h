// The DOS frame statistics: in the verify mode the DOS engine instances count the checks of
// their own shortcuts (1 the pointer image, 2 the boxes, 3 the watched small-map and status
// windows) and each core tick reports them as a tag-11 X line of the speed log, every 60 ticks
// or at the tick after a check found a change. Indexes outside 1..3 are ignored. Main thread.
#pragma once
#include <cstdint>

inline constexpr int32_t kDosFrameTag = 11;

struct DosFrameStats {
  uint64_t frames[4];  // checks per counter; index 0 unused
  uint64_t changed[4];  // those that found a difference
  uint64_t reported_frames[4];
  uint64_t reported_changed[4];
  uint32_t ticks_since_report;
  int32_t pending;
  int32_t verify;
};
// The one record, for the process's life (tests reset it).
extern DosFrameStats pres_dos_frame_state;

// One check of counter index; changed != 0 when it found a difference.
void pres_dos_frame_count(int32_t index, int32_t changed);
// The counter's two totals (both 0 for an index outside 1..3).
void pres_dos_frame_stats(int32_t index, uint64_t* frames, uint64_t* changed);
// 1 once a change was counted since the last report.
int32_t pres_dos_frame_pending();
// Reports now, whatever the mode and the tick count.
void pres_dos_frame_flush();
// Zeroes the counters and what was reported; the tick count stays.
void pres_dos_frame_reset();
// The verify mode (QOR64_MODERN_VERIFY) as the host window's creation read it.
void pres_dos_frame_set_verify(int32_t on);
