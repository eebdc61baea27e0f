// Code segment 1120, the orders menu of the map window's menu bar: UpdateOrdersMenu enables and
// grays items 301 to 318 for the human's active unit, and relabels those whose wording depends on
// the unit's square; with no active unit the whole menu is grayed once. Game-function convention
// (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// unit: -1 (or anything above 127) for no active unit.
uint32_t UpdateOrdersMenu(uint32_t ret, uint16_t nation, uint16_t unit);
