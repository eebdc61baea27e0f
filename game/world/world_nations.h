// Code segment 10E8, the nations' half: a slot's start (InitQorvania), the balancing of the first
// starts and the end of a nation that lost its last city. The segment's sprite, colour and advisor
// routines live in their own file. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// Once the human's start search has drawn this many squares it gives up drawing and takes the first
// land square without a hut in the start area, row by row (else the last square drawn).
inline constexpr uint32_t kHumanStartSearchLimit = 65536;

// Clears slot n's tables and, for a slot in play, picks its nation, searches its start square and
// gives it its settlers. AX 1 when done, 0 when refused (the human after turn 0, a slot removed).
uint32_t InitQorvania(uint32_t ret, uint16_t slot);
// Rates every placed slot's start and makes up a gap with settlers and free advances.
uint32_t BalanceStartPositions(uint32_t ret);
// Ends a computer nation that owns no city: the message, its units and sight gone, a new start.
uint32_t CheckQorvaniaDestroyed(uint32_t ret, uint16_t slot, uint16_t destroyer);
