// The controller's reentry flag, its dropped-report and region-overflow counters and the
// probes' installation: plain main-thread state until the controller's own code takes them over.
#include "present/core_reentry.h"

#include "machine/vm_frame.h"

int32_t core_reentry_flag = 0;
uint32_t core_region_overflow_count = 0;
uint32_t core_reentry_dropped = 0;
CoreProbeCallback core_probe_callback = nullptr;

void core_count_region_overflow() { ++core_region_overflow_count; }

int32_t core_reentry_enter(uint32_t, uint32_t) {
  if (core_reentry_flag) {
    ++core_reentry_dropped;
    return 0;
  }
  core_reentry_flag = 1;
  return 1;
}

void core_reentry_leave() { core_reentry_flag = 0; }

int32_t core_install_probes() {
  if (core_reentry_flag) return -1;
  return vm_set_call_hooks(nullptr, nullptr, 0, core_probe_callback);
}
