// Code segment 1090, the game palette ("god palette"): a 236-entry Win16 palette whose entries take
// screen indices 10 to 245, its LOGPALETTE block, range writes that animate the whole palette, and
// a stack of five saved palettes. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr uint16_t kGodPaletteEntries = 236;
inline constexpr uint16_t kPaletteStackSlots = 5;

// Copies count records from source record `source_first` into the palette from `first_entry`
// (clamped at entry 235) and animates all 236 entries.
uint32_t SetGodPaletteEntries(uint32_t ret, FarPtr source, uint16_t source_first, uint16_t count,
                              uint16_t first_entry);
uint32_t SetGodPaletteFromHandle(uint32_t ret, uint16_t table, uint16_t source_first, uint16_t first_entry,
                                 uint16_t count);
// 0, or 1 after the game's message (stack full, no memory / stack empty).
uint32_t PushPalette(uint32_t ret);
uint32_t PopPalette(uint32_t ret);
uint32_t InitGodPalette(uint32_t ret);
uint32_t FreeGodPalette(uint32_t ret);
