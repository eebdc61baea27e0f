// STAND-IN(game): the save-file chooser of segment 1130, with the least body that works until the
// saved games' segment arrives. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): chooses nothing: 0 in AX, the reply record untouched.
uint32_t ChooseFileToSave(uint32_t ret, uint16_t owner, FarPtr reply, FarPtr title, FarPtr default_name);
