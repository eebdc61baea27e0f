// STAND-IN(game): the toolbox-style routines of the game shell's GR library that the game's
// texts and utilities call (TickCount, GetHandleSize, BlockMove, TruncateStringToWidth), with the
// least bodies that work until the GR segments arrive. Game-function convention (see
// game/map/map_screen_buffer.h); 32-bit results in DX:AX.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// STAND-IN(game): w16's clock in sixtieths of a second: GetTickCount x 60 / 1000, 32 bits.
uint32_t TickCount(uint32_t ret);
// STAND-IN(game): the global block's size in bytes.
uint32_t GetHandleSize(uint32_t ret, uint16_t handle);
// STAND-IN(game): copies count bytes from source to destination.
uint32_t BlockMove(uint32_t ret, FarPtr source, FarPtr destination, uint32_t count);
// STAND-IN(game): keeps the text as it is; the width asked for is noted for tests.
uint32_t TruncateStringToWidth(uint32_t ret, FarPtr text, uint16_t width_px);
extern int16_t gr_standin_last_truncate_width;
