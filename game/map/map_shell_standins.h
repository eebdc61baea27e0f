// STAND-IN(game): the map room's routines that the shell's start and end call (segments 1048, 1210
// and 1218), with the least bodies that let the game start, play its loop and end, until those
// segments arrive. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): the small-map and status windows of the registered classes, placed from
// g_preferences, each with its WindowPort (window, its DC, its screen rectangle) and a data block
// holding that rectangle at byte 20.
uint32_t WdwSmMapOpen(uint32_t ret);
uint32_t WdwStatusOpen(uint32_t ret);
// STAND-IN(game): draws nothing.
uint32_t RedrawStatusWindow(uint32_t ret, FarPtr port);
// STAND-IN(game): changes no item; only redraws the map window's menu bar.
uint32_t UpdateGameMenus(uint32_t ret);
