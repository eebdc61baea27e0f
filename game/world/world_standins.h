// STAND-IN(game): the world room's routines that the shell calls (segment 10E8) and the new-game
// routines of segments 10E8 and 1108 that the intro calls, until their segments arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): builds no colour table.
uint32_t InitGameColorTables(uint32_t ret);
// What the stand-ins were asked.
struct WorldStandinNotes {
  uint32_t advisor_loads = 0;  // LoadAdvisors calls
};
extern WorldStandinNotes world_standin_notes;
// STAND-IN(game): LoadAdvisors (segment 10E8) until the new-game segment arrives: counts its calls
// in world_standin_notes and loads no portraits.
uint32_t LoadAdvisors(uint32_t ret);
// STAND-IN(game): the dialog is left other than by OK: 1 in AX, the parameters untouched.
uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr parameters);
// STAND-IN(game): makes no world.
uint32_t BeginWorldCreation(uint32_t ret);
// STAND-IN(game): sets up no game.
uint32_t RunNewGameSetup(uint32_t ret);
// STAND-IN(game): cuts no shapes.
uint32_t ExtractGameSpriteShapes(uint32_t ret);
