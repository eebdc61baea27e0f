// STAND-IN(game): the Hall of Fame (segment 1080) that the title menu shows, until its segment
// arrives: reads and shows nothing. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t LoadHallOfFame(uint32_t ret);
uint32_t ShowHallOfFame(uint32_t ret, uint16_t highlight);
