// Code segment 11C0: an air unit's way back to the nearest city of its nation or carrier.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// The direction 1-8 of the step that brings the unit closest to its base, or 0 when none gets
// closer (or the nation has no base at all).
uint32_t GetAirUnitReturnDirection(uint32_t ret, uint16_t nation, uint16_t unit);
