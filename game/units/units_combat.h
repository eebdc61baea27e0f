// Code segment 1050, combat's segment: so far the ring that ties the units of one nation on one
// square together through their nextInStack bytes (255: the unit stands alone). Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Puts unit into the ring right after stack_unit.
uint32_t LinkUnitIntoStack(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t stack_unit);
// Takes unit out of its ring (its nextInStack becomes 255) and closes the ring behind it, at any
// length of the ring.
uint32_t UnlinkUnitFromStack(uint32_t ret, uint16_t nation, uint16_t unit);
