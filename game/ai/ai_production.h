// Code segment 1078, the computer players' small production and transport services: the cities'
// production chosen again after a change of plan, the best square for a loaded transport to land
// from, and the hostile transports sent to a human city that has lost its defenders. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Every city of the nation on the body (-1: on every body) chooses its production again.
uint32_t AIReconsiderCityProduction(uint32_t ret, uint16_t nation, uint16_t body);
// The city chooses its production again, the nation's count of units in production kept right.
uint32_t ReselectCityProduction(uint32_t ret, uint16_t city);
// The direction 0-8 (0 the ship's own square) of the free ocean square with the most free land
// around it, or -1 when none qualifies.
uint32_t FindBestUnloadingDirection(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// Every loaded transport of a nation without peace with the human that can reach the city soon
// takes the city's square as its goto square.
uint32_t SendAITransportsToEmptyCity(uint32_t ret, uint16_t city);
