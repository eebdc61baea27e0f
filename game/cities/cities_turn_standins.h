// STAND-IN(game): the cities' routines that the game turn calls (segments 1038, 1040 and 1170), until the
// cities' turn, plunder and score arrive. Each notes its call in units_standin_notes.turn_calls.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): no city takes its turn; the rates stay.
uint32_t ProcessQorCitiesAndAiRates(uint32_t ret, uint16_t nation);
// STAND-IN(game): the owner's treasury x the city's size / (the owner's total city size + 1).
uint32_t GetCityPlunderGold(uint32_t ret, uint16_t city);
// STAND-IN(game): shows nothing; answers cities_turn_standin_score.
uint32_t ShowQorvaniaScore(uint32_t ret, uint16_t nation, uint16_t mode);
extern int16_t cities_turn_standin_score;
