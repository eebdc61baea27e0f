// Code segment 1068: the Qorlexicon's entry pages (a header with the entry's picture, name and kind,
// its description texts and the facts of its kind from the rule tables, over one or two pages) and
// the zoom that grows a picture to its place. Game-function convention (see
// game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The page dialog's client size and the page area both callers hand over.
inline constexpr uint16_t kLexoPageWidth = 512, kLexoPageHeight = 320;
inline constexpr int16_t kLexoAreaLeft = 16, kLexoAreaTop = 16, kLexoAreaRight = 496, kLexoAreaBottom = 274;

// Draws and runs the entry (section id 1-5, entry index within the section) in the window port's
// page area, which it shrinks by 1 in place; returns when the player has left its last page, the
// area cleared to grey and the palette as before.
uint32_t ShowLexoEntry(uint32_t ret, FarPtr window_port, FarPtr rect, uint16_t section, uint16_t index, FarPtr name);
// Grows the tile from the rectangle's centre to its full size in n steps over the GR port's
// background, each step copied to the window; AX 1.
uint32_t AnimateTileZoomInRect(uint32_t ret, uint16_t tile, FarPtr window_port, FarPtr gr_port, FarPtr rect,
                               uint16_t steps);
