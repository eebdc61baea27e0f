// Code segment 10E8: the game's sprite shapes cut from the sprite sheet, its colour tables, the
// advisor portraits, the spaceship reset and the government's newspaper. Game-function convention
// (see game/map/map_screen_buffer.h); a far pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// Every shape table filled from the sheet in g_picturePort, and the key colours read from its last
// row (three fixed ones on a monochrome display).
uint32_t ExtractGameSpriteShapes(uint32_t ret);
// AX a tile of the w x h rectangle at (base + x, y) of g_picturePort.
uint32_t ExtractPictureTile1x(uint32_t ret, uint16_t base, uint16_t x, uint16_t y, uint16_t w, uint16_t h);
// DX:AX the squared distance of two colour entries' first three bytes.
uint32_t RgbDistanceSquared(uint32_t ret, FarPtr a, FarPtr b);
uint32_t InitGameColorTables(uint32_t ret);
// The four portraits of the human player's court style, and their colour table.
uint32_t LoadAdvisors(uint32_t ret);
uint32_t ResetSpaceship(uint32_t ret, uint16_t nation);
uint32_t AnnounceGovernmentChange(uint32_t ret);
