// The presentation controller's reentry flag with its dropped-report and region-overflow
// counters, and the call reports of the probes. The flag is held while a probe event is being
// dispatched or while the controller works on the game's behalf; events that would nest are
// dropped and counted instead. The lower layers reach these through present_routines.
#pragma once
#include <cstdint>

#include "machine/vm_frame.h"

// Nonzero while the controller or a presentation runs code that reads the game.
extern int32_t core_reentry_flag;
// The read statistics' rgn_overflows (core_read.h hands it out).
extern uint32_t core_region_overflow_count;
// The read statistics' dropped: events and ticks refused because the flag was held.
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
