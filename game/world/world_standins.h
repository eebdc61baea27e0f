// STAND-IN(game): the new-game routines of segments 1108 and 10E8 that the intro calls, until their
// segments arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): the dialog is left other than by OK: 1 in AX, the parameters untouched.
uint32_t CustomizeWorldDialog(uint32_t ret, FarPtr parameters);
// STAND-IN(game): makes no world.
uint32_t BeginWorldCreation(uint32_t ret);
// STAND-IN(game): sets up the least game: the human (g_humanPlayer) alive with one settler counted, the
// year -4000.
uint32_t RunNewGameSetup(uint32_t ret);
