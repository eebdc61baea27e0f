// Code segment 11E8, the logical-coordinate drawing helpers: rectangles, lines and sprites given in
// the game's 320 x 200 logical screen, drawn into the port that MapLogicalPointToPort makes current
// (the port argument is not read), the copy of a map square to its window, the double-size cut of
// the picture port, the logical-to-pixel scale, the game's fonts and upper-casing.
// Game-function convention (see game/map/map_screen_buffer.h). Colours are EGA colour numbers in
// the low byte of their word.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// x and y are rewritten in place on the stack to the port's pixels (as the mapping rewrites them).
uint32_t FillRectLogical(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                         uint16_t colour);
uint32_t DrawShapeAndFlush(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t shape);
uint32_t FlushSquareToWindow(uint32_t ret, uint16_t x, uint16_t y);
// Only a horizontal or vertical line, one logical unit thick, both ends included.
uint32_t DrawAxisAlignedLine(uint32_t ret, FarPtr port, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                             uint16_t colour);
// Width and height are doubled in place on the stack.
uint32_t ExtractPictureTile2x(uint32_t ret, uint16_t x_offset, uint16_t x, uint16_t y, uint16_t width,
                              uint16_t height);
// DX:AX the string.
uint32_t StrUpper(uint32_t ret, FarPtr s);
// Any kind outside the game's table changes nothing.
uint32_t SetQorFont(uint32_t ret, uint16_t kind);
// v x 160 / 100, truncated toward zero; outside -20,480 to 20,479 the machine's divide fault.
uint32_t ScaleLogicalX(uint32_t ret, uint16_t v);
uint32_t ScaleLogicalY(uint32_t ret, uint16_t v);
