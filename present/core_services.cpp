// The controller's tick hook, reduced to its reentry discipline until presentations exist.
#include "present/core_services.h"

#include "present/core_reentry.h"

uint32_t core_frame_tick_count = 0;
uint32_t core_frame_tick_dropped = 0;

void core_frame_tick() {
  // STAND-IN(present): the presentations' advance and the DOS frame statistics run under the flag.
  if (core_reentry_flag) {
    ++core_frame_tick_dropped;
    return;
  }
  core_reentry_flag = 1;
  ++core_frame_tick_count;
  core_reentry_flag = 0;
}
