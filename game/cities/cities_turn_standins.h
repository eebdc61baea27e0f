// STAND-IN(game): the cities' routine that the game turn calls (segment 1040), until the score
// arrives. It notes its call in units_standin_notes.turn_calls.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): shows nothing; answers cities_turn_standin_score.
uint32_t ShowQorvaniaScore(uint32_t ret, uint16_t nation, uint16_t mode);
extern int16_t cities_turn_standin_score;
