// The controller's reentry flag and its counters: plain main-thread state.
#include "present/core_reentry.h"

int32_t core_reentry_flag = 0;
uint32_t core_region_overflow_count = 0;
uint32_t core_reentry_dropped = 0;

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

int32_t core_reentry_held() { return core_reentry_flag != 0 ? 1 : 0; }

void core_report_call(VmCallHook callback, uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                      uint32_t return_address, uint16_t bp, uint16_t sp) {
  if (!core_reentry_enter(2, hook_index)) return;
  callback(hook_index, event, record, return_address, bp, sp);
  core_reentry_leave();
}
