// STAND-IN(game): the turn routines that the shell's main loop and start call (segments 1088 and
// 11F0), until the turn's segments arrive. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

// STAND-IN(game): no turn is played; one PumpOneMessage, so the loop still takes the player's input.
uint32_t ProcessGameTurn(uint32_t ret);
// STAND-IN(game): draws nothing.
uint32_t DrawUnitInfoPanel(uint32_t ret, uint16_t nation, uint16_t unit);
