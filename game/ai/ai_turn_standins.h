// STAND-IN(game): the computer players' government and diplomacy step (segment 1168) that the game turn
// calls for every living nation, until its segment arrives. It notes its call in
// units_standin_notes.turn_calls and changes nothing. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

uint32_t ProcessQorGovernmentAndDiplomacy(uint32_t ret, uint16_t nation);
