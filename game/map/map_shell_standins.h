// STAND-IN(game): the map room's routines that the shell's start and end call (segments 1048, 1110,
// 11A8, 1200, 1208, 1210 and 1218), with the least bodies that let the game start, play
// its loop and end, until the map's own segments arrive. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): the map, small-map and status windows of the registered classes, placed from
// g_preferences (a map rectangle narrower or lower than 160 pixels takes the whole screen), each
// with its WindowPort (window, its DC, its screen rectangle) and a data block holding that
// rectangle at byte 20.
uint32_t WdwMapOpen(uint32_t ret);
uint32_t WdwSmMapOpen(uint32_t ret);
uint32_t WdwStatusOpen(uint32_t ret);
// STAND-IN(game): units first to first + count - 1 of the palette block go to the game palette at the
// same places (nothing for a null block); the port's palette word records g_hGodPalette.
uint32_t AnimatePortPalette(uint32_t ret, FarPtr port, uint16_t palette_block, uint16_t first, uint16_t count);
// STAND-IN(game): draws nothing.
uint32_t RedrawStatusWindow(uint32_t ret, FarPtr port);
// STAND-IN(game): changes no item; only redraws the map window's menu bar.
uint32_t UpdateGameMenus(uint32_t ret);
// STAND-IN(game): moves no view.
uint32_t CenterMapViewOn(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
