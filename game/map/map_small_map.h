// Code segment 1210, the small overview map: the whole 80 x 50 world at one or two pixels a square
// as the viewer knows it, the cities the human knows and a white frame round the main view; a
// click there moves the main view. Game-function convention (see game/map/map_screen_buffer.h);
// WdwSmMapProc pops its own ten argument bytes.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// RedrawSmMapIfViewMoved's call of DrawSmTiles, the procedure's calls of the toggle and the cursor.
inline constexpr uint32_t kSmMapViewMovedDrawReturn = 0x121009A0, kSmMapProcToggleReturn = 0x1210016F,
                          kSmMapProcCursorReturn = 0x12100164, kSmMapRedrawReturn = 0x12100754;

uint32_t WdwSmMapProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam);
uint32_t WdwSmMapOpen(uint32_t ret);
// The click (window pixels) centres the main view there, in squares of the current scale.
uint32_t CenterMapOnSmMapClick(uint32_t ret, FarPtr port, uint16_t x, uint16_t y);
uint32_t OnSmMapSize(uint32_t ret, uint32_t unused);
uint32_t SetSmMapCursor(uint32_t ret, uint32_t unused);
uint32_t RedrawSmMap(uint32_t ret, FarPtr port);
uint32_t RedrawSmMapIfVisible(uint32_t ret, FarPtr port);
// One square of the colour (the low byte) straight onto the window, wrapped into the world's width.
uint32_t PlotSmMapSquare(uint32_t ret, uint16_t x, uint16_t y, uint16_t colour);
uint32_t RedrawSmMapIfViewMoved(uint32_t ret);
uint32_t DrawSmTiles(uint32_t ret, FarPtr port);
uint32_t ToggleSmMapWindow(uint32_t ret);
