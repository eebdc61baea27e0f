// The presentation hold: while the host re-lays the game's screen out and the game has not yet
// redrawn it at the new size, the controller stops composing and keeps showing the presented
// surface unchanged (re-presented at most every 8 ms). It begins on the host's first layout, a
// one_to_one change or a core frame that needs a new layout while the screen is stale; it ends
// once the screen is current and the game idles (12 ms after a fresh frame, or 80 ms since it;
// 100 ms without one), after 8 s at the latest, or when it no longer applies. The Modern startup
// screens make it wait. Only under the own clock, with the host holding the game's layout and the
// windows kind shown. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct Surface;

struct PresHold {
  int32_t holding;
  uint64_t start_us;        // host clock at the begin, or at the end of the last wait
  uint64_t idle_ref;        // w16's idle total at the last reference point
  int32_t fresh_seen;       // a core frame came after the screen became current
  uint64_t fresh_us;
  int32_t shown;            // frames shown during the hold; -1 while a wait is traced
  int32_t last_stale;       // 1 at the begin, -1 after a wait
  uint64_t last_present_us;
  int32_t repaint_pending;  // a full repaint was scheduled at the end
  Rect last_damage;         // the latest core frame's damage
};

extern PresHold pres_hold;

// Begins a hold (the trace name) unless one is in force, the own clock is off or the host does
// not hold the game's layout.
void pres_hold_event(const char* name);
// The name the layout's callers use.
inline void pres_hold_begin(const char* name) { pres_hold_event(name); }
void pres_hold_end(int32_t repaint, const char* name);
void pres_hold_core_frame(const Surface* s, int32_t relayout);
int32_t pres_hold_active();
// The advance's step while holding: 1 when the advance stops here.
int32_t pres_hold_step();
// The show routine's count of a frame shown during the hold.
void pres_hold_count_show();
void pres_hold_reset();
void pres_hold_repaint_clear();
int32_t pres_hold_repaint_pending();
