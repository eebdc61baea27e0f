// Code segment 11E8, the screen buffer: the 320 x 200 byte block that holds the world map's layers
// is read and written one byte at a time through these two game functions, with a bounds test.
// Calling convention of every game function: the caller has pushed the arguments (last first),
// then calls with its 16-bit return address and the same arguments as native values; the result
// is left in AX (or DX:AX) and returned natively, zero-extended.
#pragma once
#include <cstdint>

// The byte at column x, row y (unsigned compares), 0 outside the buffer.
uint32_t GetScreenBufferPixel(uint32_t ret, uint16_t x, uint16_t y);
// Stores the low byte of value there; nothing outside the buffer.
uint32_t SetScreenBufferPixel(uint32_t ret, uint16_t x, uint16_t y, uint16_t value);
