// STAND-IN(game): the shell's shutdown, which a later part of segment 1008 brings, with the least
// body that works until then. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): the end of the game until its shutdown sequence arrives: only the exit with the
// wParam of the last message retrieved into g_msg; never returns.
uint32_t ShutdownGame(uint32_t ret);
