// Code segment 1088: the game turn, its barbarians and world events, the power ranking and the end of
// a game. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t ProcessGameTurn(uint32_t ret);
uint32_t RunEndGameSequence(uint32_t ret, uint16_t arrived);
uint32_t ProcessBarbarianUprisings(uint32_t ret);
uint32_t UpdateQorPowerRanking(uint32_t ret);
uint32_t GetPalaceImprovementThreshold(uint32_t ret, uint16_t n);
uint32_t ProcessGlobalWarmingAndAiWonders(uint32_t ret);
