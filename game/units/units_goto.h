// Code segment 1128, goto path finding: so far WrapMapX, which brings an x coordinate back onto
// the map's 80 columns. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// x + 80 when x < 0, x - 80 when x >= 80, else x (signed).
uint32_t WrapMapX(uint32_t ret, uint16_t x);
