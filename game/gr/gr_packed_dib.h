// Code segment 10A0, packed DIBs: 8-bit palette indices made into a device bitmap through one
// global block of BITMAPINFOHEADER, 256 RGBQUADs and bottom-up rows (biWidth holds the stride, the
// width raised to a multiple of 4). Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr uint32_t kPackedDibHeaderBytes = 1064;  // header and colour table

// Colours from the game palette when the colour table is 0 (entries 10-245), else from the table's
// first 246 units.
uint32_t BuildPackedDib8(uint32_t ret, uint16_t width, uint16_t height, FarPtr pixels, uint16_t color_table);
// Frees the packed DIB; 0 for handle 0.
uint32_t CreateBitmapFromPackedDib(uint32_t ret, uint16_t dib);
