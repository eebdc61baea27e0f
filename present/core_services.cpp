// The per-tick hook. The DOS frame statistics that follow the controller's tick are in
// diag/core_tick_stats.cpp, the controller's tick (the advance) in pres_advance.cpp.
#include "present/core_services.h"

#include "present/core_reentry.h"

void core_frame_tick() {
  if (!core_reentry_enter(3, 0)) return;
  pres_dos_frame_tick();
  core_reentry_leave();
}
