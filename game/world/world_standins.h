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
// STAND-IN(game): sets up no game.
uint32_t RunNewGameSetup(uint32_t ret);
// STAND-IN(game): takes one waiting button-down message, if any; g_mouseClickButton is 1 after it, else 0.
uint32_t PollMouseClick(uint32_t ret);
