// The presentation controller's reentry flag, its dropped-report and region-overflow counters
// and the probes' installation and call reports. Stand-ins until the controller arrives: the flag
// is set while presentation code reads the game, and reports that would nest are dropped and
// counted instead. The lower layers reach these through present_routines.
#pragma once
#include <cstdint>

#include "machine/vm_frame.h"

// Nonzero while the controller or a presentation runs code that reads the game.
extern int32_t core_reentry_flag;
// The region-overflow counter of the controller's read statistics.
extern uint32_t core_region_overflow_count;
// Reports refused because the flag was already held.
extern uint32_t core_reentry_dropped;

// Adds one to the region-overflow counter.
void core_count_region_overflow();

// Takes the flag and returns 1, or counts a dropped report and returns 0 when it is held.
// The two arguments name the caller for the controller's diagnostics; they are not used here.
int32_t core_reentry_enter(uint32_t kind, uint32_t detail);
// Clears the flag.
void core_reentry_leave();
// 1 while the flag is held.
int32_t core_reentry_held();

// A watched function's call report from the machine: the callback runs under the flag (taken
// with kind 2 and the hook index); while the flag is held the report is dropped.
void core_report_call(VmCallHook callback, uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                      uint32_t return_address, uint16_t bp, uint16_t sp);

// The probes' callback slot, in the machine's call-hook form; the controller fills it.
extern VmCallHook core_probe_callback;

// Installs the watched game functions with the probes' callback; -1 while the flag is held.
// No watched functions are known yet, so this installs none and only sets the callback.
int32_t core_install_probes();
