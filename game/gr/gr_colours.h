// Code segment 1098, the colour routines: a game colour index (0-9 and 246-255 the static system
// colours, 10-245 the game palette) as an RGB value, a brush, the current drawing or background
// colour; the palette handles handed to windows and the colour tables of ports (236 four-byte
// entries without header). Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// 0x00BBGGRR.
uint32_t GetColorIndexRGB(uint32_t ret, uint16_t index);
// A brush that paints exactly the index (a pattern of it) on a palette display.
uint32_t CreateBrushForColorIndex(uint32_t ret, uint16_t index);
uint32_t SetForeColor(uint32_t ret, uint16_t index);
uint32_t GetGamePaletteHandle(uint32_t ret, uint16_t unused1, uint16_t unused2);
// The first answer is kept for the whole run.
uint32_t GetCachedGamePalette(uint32_t ret);
uint32_t GetPaletteStub(uint32_t ret);
uint32_t InitPortPalette(uint32_t ret, FarPtr port);
uint32_t CopyPaletteEntries(uint32_t ret, uint16_t source, uint16_t source_first, uint16_t destination,
                            uint16_t destination_first, uint16_t count);
uint32_t SetBackColorIndex(uint32_t ret, uint16_t index);
uint32_t BlackOutPortPaletteRange(uint32_t ret, FarPtr port, uint16_t first, uint16_t count);
uint32_t GetWindowPortColorTable(uint32_t ret, FarPtr port);
