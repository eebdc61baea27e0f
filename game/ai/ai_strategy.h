// Code segment 1078, the computer players' survey of every turn: each nation's counts, strength and
// cities per body, the region grid and the policies per body; for the computer nations then the
// government, the disbanding of outdated units and the idle units sent to objectives. Game-function
// convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "game/game_globals.h"

// The policies of g_aiContinentPolicy that the unit orders and the production re-choice steer by.
inline constexpr int16_t AI_POLICY_NONE = 0, AI_POLICY_ATTACK = 1, AI_POLICY_DEFEND = 2, AI_POLICY_EMBARK = 5;

uint32_t AIAnalyzeQorStrategy(uint32_t ret, uint16_t nation);

// A word of the [8 nations][16 bodies] tables; a body past 15 (an ocean's, or a saved game's stray
// id) has no entry and reads 0.
int16_t ai_body_word(const GameGlobal& table, uint16_t nation, uint16_t body);
