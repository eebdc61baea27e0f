// STAND-IN(game): the cities' routines that other rooms call before the cities' segments arrive,
// with the least bodies that work. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): dispatches messages until a key-down or a left-button-down has been dispatched.
uint32_t WaitForKeyOrClick(uint32_t ret);
