// Code segment 1118, a map square's appearance key and its picture: the 32-bit key holds what the
// human knows of the square and its neighbours (everything of its picture but the terrain type),
// and the picture is built from it layer by layer out of the game's terrain pieces. Presentations
// read the key, so its layout is a format. Game-function convention (see
// game/map/map_screen_buffer.h); the key goes in and out as a doubleword (DX:AX).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The key's fields.
namespace tile_key {
inline constexpr uint32_t kClassShift = 23;           // bits 23-30: the class byte
inline constexpr uint32_t kOcean = 1u << 30;          // class bit 7
inline constexpr uint32_t kIrrigation = 1u << 29;     // class bit 6 of land and river squares
inline constexpr uint32_t kRiver = 1u << 28;          // class bit 5
inline constexpr uint32_t kGrassland = 1u << 23;      // class bit 0 of land squares
inline constexpr uint32_t kPollution = 1u << 22;
inline constexpr uint32_t kRoad = 1u << 21;
inline constexpr uint32_t kRailroad = 1u << 20;
inline constexpr uint32_t kQuartersShift = 4;         // bits 4-12 without a road
inline constexpr uint32_t kMine = 1u << 3, kSpecial = 1u << 2, kHut = 1u << 1, kFortress = 1u << 0;
inline constexpr uint32_t kRailOnly = 6561;           // the compact form's R for a lone railroad
// The road code towards direction 1 to 8: 0 none, 2 a road, 3 a railroad or city at both ends.
inline uint32_t road_code(uint32_t key, uint32_t direction) { return (key >> (4 + 2 * (8 - direction))) & 3u; }
}  // namespace tile_key

// The compact form of an ocean square with a road, from its key and land mask.
uint32_t EncodeOceanRoadKey(uint32_t key, uint8_t land_mask);
// The normal road layout of a compact key, with its coast shape in bits 27-29.
uint32_t DecodeOceanRoadKey(uint32_t compact);
bool IsOceanRoadKey(uint32_t key);
uint16_t CoastShapeOfLandMask(uint8_t land_mask);
uint16_t CoastQuartersOfLandMask(uint8_t land_mask);

uint32_t ComputeTileAppearanceKey(uint32_t ret, uint16_t x, uint16_t y);
// Draws into a blank 32 x 32 tile; AX 1.
uint32_t RenderTileFromKey(uint32_t ret, uint16_t tile, uint32_t key, uint16_t x, uint16_t y);
