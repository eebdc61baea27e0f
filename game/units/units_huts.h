// Code segment 11C0: what a tribal hut holds for the unit that enters it. Game-function convention
// (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// One draw among four, shaded by the nearest city, the site, the calendar and the nation's cities:
// a city, an advance, 50 gold, a unit of the nation's own or barbarians around the unit. Nothing for
// the barbarians or an air unit. The human player is told in a text dialog.
uint32_t ResolveTribalHut(uint32_t ret, uint16_t nation, uint16_t unit);
