// Code segment 1048, the map window's menu bar: HandleMenuCommand carries out a command by its id
// (most only call another part of the game or queue a key for the active-unit loop, so the menu
// and the keyboard share one road), UpdateGameMenus brings the bar's check marks, the tool windows'
// show/hide labels and the spaceship item up to date, BuildShowHideMenuLabel builds one label and
// OpenGameHelp asks for the help file. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// AX 1 when the command ends the game (114, or 115 confirmed), else 0; lparam is not read.
uint32_t HandleMenuCommand(uint32_t ret, uint16_t id, uint32_t lparam);
uint32_t UpdateGameMenus(uint32_t ret);
// label (a 256-byte length-prefixed buffer) becomes the hide or show word, a blank and name
// nameIndex of list 136; it stays empty for a window that was never opened.
uint32_t BuildShowHideMenuLabel(uint32_t ret, FarPtr port, uint16_t name_index, FarPtr label);
uint32_t OpenGameHelp(uint32_t ret);
