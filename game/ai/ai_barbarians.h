// Code segment 1078, the barbarians' units: ships land raiding parties beside free land near a city
// and warn the human when the landing is in sight, land units raid the nearest city and prefer
// improved land and other nations' units, and leaders keep out of sight near their war bands.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The order (the codes of the human's unit keys) for barbarian unit `unit`; the nation is 0.
// A unit it removes is deleted and answered 32.
uint32_t BarbarianUnitAI(uint32_t ret, uint16_t nation, uint16_t unit);
