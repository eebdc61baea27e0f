// Code segment 11B8, the event animations: the mushroom cloud over a map square and the picture of a
// city's founding, with the new city's view after it. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// 28 frames of 88 x 88 over the square (x, y), after 170 ticks, one each 5 ticks: 63 frames, or 139
// with sound effects on, the grid's last row repeating. Nothing when picture 144 cannot be read.
uint32_t AnimateNuclearExplosion(uint32_t ret, uint16_t x, uint16_t y);
// At most 40 steps of 12 ticks; a key or click ends it, and a key still waiting skips the city view.
uint32_t ShowCityFoundedAnimation(uint32_t ret, uint16_t city);
