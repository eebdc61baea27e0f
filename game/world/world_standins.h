// STAND-IN(game): the new-game routines of segments 1108 and 10E8 that the intro calls, until their
// segments arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

// STAND-IN(game): the dialog is left other than by OK: 1 in AX, the parameters untouched.
uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr parameters);
// STAND-IN(game): makes no world.
uint32_t BeginWorldCreation(uint32_t ret);
// STAND-IN(game): sets up the least game: the human (g_humanPlayer) alive with one settler counted, the
// year -4000.
uint32_t RunNewGameSetup(uint32_t ret);
// STAND-IN(game): segment 1108's click poll, its small-map and map-window cases: one message taken
// (GetNextEventShim) first, so that a menu command runs; then g_mouseClickButton
// is 0 unless a button is down on the main map, which gives its button (1 left, 2 right) and position
// in g_clickX, g_clickY and clears the click; a pending click on the small map centres the main view
// there, the input is flushed and the click cleared; any other click is left as it is.
uint32_t PollMouseClick(uint32_t ret);

// STAND-IN(game): segment 10E8's end of a nation left without cities, until the saved games' issue
// brings it: notes the nation and the flag, nothing else.
struct WorldStandinNotes {
  std::vector<std::array<int16_t, 2>> destroyed_checks;  // CheckQorvaniaDestroyed: nation, flag
};
extern WorldStandinNotes world_standin_notes;
uint32_t CheckQorvaniaDestroyed(uint32_t ret, uint16_t nation, uint16_t flag);
