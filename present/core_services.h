// Controller services that w16 calls on its own clock (through present_routines): the per-tick
// hook. A stand-in until the presentation controller arrives: it keeps the reentry rule and
// counts, nothing more.
#pragma once
#include <cstdint>

// Runs the presentations' advance and the DOS frame statistics between setting and clearing
// the reentry flag; while the flag is already set it only counts the dropped call.
void core_frame_tick();

// Ticks that ran, and ticks dropped because the reentry flag was set.
extern uint32_t core_frame_tick_count;
extern uint32_t core_frame_tick_dropped;
