// Code segment 1200, the map window's cursor and palette helpers: a game cursor set with the mark
// that one was set, and a range of a picture's colour table put into the game palette.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

uint32_t SetCursorAndMarkChanged(uint32_t ret, uint16_t id);
// Only the low bytes of first and count are read; the window's palette word becomes the game palette.
uint32_t AnimatePortPalette(uint32_t ret, FarPtr window, uint16_t colour_table, uint16_t first, uint16_t count);
// AnimatePortPalette of the picture port's colour table.
uint32_t AnimatePaletteFromGrPort(uint32_t ret, FarPtr window, FarPtr gr_port, uint16_t first, uint16_t count);
