// Code segment 1170, a nation's city pass: every city's turn with the screens the cities ask for,
// then the computer's luxury, science and tax rates from what the pass saw; and the city screen
// opened from anywhere else. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Each of the nation's cities takes its turn (its screen opened when it asks), then a computer
// nation's rates are set.
uint32_t ProcessQorCitiesAndAiRates(uint32_t ret, uint16_t nation);
// The city's screen; the first word is not read. The result is ProcessCity's.
uint32_t ShowCityScreen(uint32_t ret, uint16_t nation, uint16_t city);
