// Code segment 1220, the logical screen's points and frames: the open dialog, or the status window
// (logical x 0 to 199) and the map (x from 200, y from 8, two pixels a unit), chosen and made
// current for drawing, and the frames in a game colour and the sunken 3-pixel frame.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Rewrites *x and *y in place; AL: 0 no window, 1 status window (unchanged), 2 map, 3 dialog.
uint32_t MapLogicalPointToPort(uint32_t ret, FarPtr x, FarPtr y);
// x and y are rewritten in place on the stack by the mapping.
uint32_t FrameRectLogical(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height, uint16_t colour);
// In pixels: the mapping only chooses the port; a frame two pixels thick.
uint32_t FrameRectDoubleDevice(uint32_t ret, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                               uint16_t colour);
uint32_t DrawSunkenFrame3(uint32_t ret, FarPtr rect);
