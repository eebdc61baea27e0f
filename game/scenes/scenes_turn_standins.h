// STAND-IN(game): the palace reward and the endings that the game turn shows (segments 1158 and 11D8), until
// the story screens arrive. Each shows nothing and notes its call in units_standin_notes.turn_calls.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t RunPalaceImprovement(uint32_t ret, uint16_t reward);
uint32_t ShowQorvaniaDestroyed(uint32_t ret);
uint32_t ShowSpaceshipArrival(uint32_t ret, uint16_t nation);
