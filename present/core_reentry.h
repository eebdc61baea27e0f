// The presentation controller's reentry flag and its region-overflow counter, as w16 and the
// machine use them. A stand-in until the controller arrives: the flag is set while presentation
// code reads the game, and reports that would nest are dropped and counted instead.
#pragma once
#include <cstdint>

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

// The probes' callback slot, in the machine's call-hook form (hook index, event 1 entry or
// 2 leave, the function's record, return address, BP, SP); the controller fills it.
struct FunctionRecord;
using CoreProbeCallback = int32_t (*)(uint16_t hook_index, uint8_t event, const FunctionRecord* record,
                                      uint32_t return_address, uint16_t bp, uint16_t sp);
extern CoreProbeCallback core_probe_callback;

// Installs the watched game functions with the probes' callback; -1 while the flag is held.
// No watched functions are known yet, so this installs none and only sets the callback.
int32_t core_install_probes();
