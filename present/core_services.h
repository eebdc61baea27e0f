// Controller services that w16 calls on its own clock (through present_routines): the per-tick
// hook of GetTickCount, the DOS service entry, PeekMessage and SetCursor.
#pragma once
#include <cstdint>

// Runs the presentations' per-tick work under the reentry flag; while the flag is already held
// it only counts the tick as dropped.
void core_frame_tick();

// The core tick: the controller's tick, then the DOS frame statistics (diag/core_tick_stats.h).
void pres_dos_frame_tick();
// The controller's tick: advances the presentations.
void pres_tick();
