// Code segment 1188, the world reports that rank the nations: the historian's ranking with its
// history points, the power graph of the game's turns, and the demographics with the human's rank
// in thirteen figures. Each is drawn on the blank report screen and returns once dismissed.
// Game-function convention (see game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Two draws (category, then historian), points 7 - rank to every nation placed, one more report
// counted; the lines the human may not know are left out without a gap.
uint32_t ShowHistorianReport(uint32_t ret);
// Each nation of the game's power, sampled every four turns, scaled to the highest sample (50 at least).
uint32_t ShowPowerGraph(uint32_t ret);
// Thirteen figures of every nation 1-7; the nation's own figure is drawn, the human's rank always.
uint32_t ShowDemographicsReport(uint32_t ret, uint16_t nation);
// One row's rank of the human among the living nations at logical row |y| (y < 0: lower is better,
// and the values of the living are negated in place) and the best nation's figure where known.
uint32_t DrawDemographicsRank(uint32_t ret, FarPtr values, uint16_t y, FarPtr unit);

// Whether the human's diplomats have entered a city of the nation (never in a game without a human).
bool reports_human_has_contact(uint32_t nation);
