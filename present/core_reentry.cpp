// The controller's reentry flag, its dropped-report and region-overflow counters and the
// probes' installation: plain main-thread state until the controller's own code takes them over.
#include "present/core_reentry.h"

int32_t core_reentry_flag = 0;
uint32_t core_region_overflow_count = 0;
uint32_t core_reentry_dropped = 0;
VmCallHook core_probe_callback = nullptr;

void core_count_region_overflow() {
  // STAND-IN(present): the controller's read statistics keep this count.
  ++core_region_overflow_count;
}

int32_t core_reentry_enter(uint32_t, uint32_t) {
  if (core_reentry_flag) {
    ++core_reentry_dropped;
    return 0;
  }
  core_reentry_flag = 1;
  return 1;
}

void core_reentry_leave() { core_reentry_flag = 0; }

int32_t core_reentry_held() { return core_reentry_flag != 0 ? 1 : 0; }

void core_report_call(VmCallHook callback, uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                      uint32_t return_address, uint16_t bp, uint16_t sp) {
  if (!core_reentry_enter(2, hook_index)) return;
  callback(hook_index, event, record, return_address, bp, sp);
  core_reentry_leave();
}

int32_t core_install_probes() {
  // STAND-IN(present): the probes install their 235 watched functions here.
  if (core_reentry_flag) return -1;
  return vm_set_call_hooks(nullptr, nullptr, 0, core_probe_callback);
}
