// STAND-IN(game): the shell's routines that other segments bring later, with the least body that
// works until then. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): the end of the game until its shutdown sequence arrives: only the exit with the
// wParam of the last message retrieved into g_msg; never returns.
uint32_t ShutdownGame(uint32_t ret);
// STAND-IN(game): the cursor routine of segment 1098's set-up part; sets no cursor.
uint32_t SetGameCursor(uint32_t ret, uint16_t id);
// STAND-IN(game): the placement routine of segment 1098's set-up part: moves the port's window to
// the middle of the desktop and records its rectangle at port byte 10.
uint32_t CenterWindowPortOnScreen(uint32_t ret, FarPtr port);
