// The per-tick hook.
#include "present/core_services.h"

#include "present/core_reentry.h"

void core_frame_tick() {
  if (!core_reentry_enter(3, 0)) return;
  pres_dos_frame_tick();
  core_reentry_leave();
}

void pres_dos_frame_tick() {
  // STAND-IN(present): the presentation diagnostics keep the DOS frame statistics here.
}
