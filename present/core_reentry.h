// The presentation controller's reentry flag and its region-overflow counter, as w16 reads
// them. A stand-in until the controller arrives: the flag is set while presentation code
// reads the game, and w16 then counts a region overflow instead of logging it.
#pragma once
#include <cstdint>

// Nonzero while the controller or a presentation runs code that reads the game.
extern int32_t core_reentry_flag;
// The region-overflow counter of the controller's read statistics.
extern uint32_t core_region_overflow_count;

// Adds one to the region-overflow counter.
void core_count_region_overflow();
