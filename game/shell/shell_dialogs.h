// Code segment 1098, the GR dialogs' small routines: the current port and the error message box.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

uint32_t SetCurrentPort(uint32_t ret, FarPtr port);
// A message box over the map window with the game's caption: a first character '!', '*' or '?'
// picks the exclamation, stop or question icon and is not shown. The MessageBox answer in AX.
uint32_t ShowErrorMessage(uint32_t ret, uint32_t code, FarPtr text);
