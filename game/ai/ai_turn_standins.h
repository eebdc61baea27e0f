// STAND-IN(game): the computer players' routines that the game turn calls for every living nation
// (segments 1078 and 1168), until the AI's segments arrive. Each notes its call in
// units_standin_notes.turn_calls and changes nothing. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t AIAnalyzeQorStrategy(uint32_t ret, uint16_t nation);
uint32_t RebuildAiObjectives(uint32_t ret, uint16_t nation);
uint32_t ProcessQorGovernmentAndDiplomacy(uint32_t ret, uint16_t nation);
