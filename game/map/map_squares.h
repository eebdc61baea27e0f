// Code segment 1110, the map square routines: terrain, the units layer, the improvement layers
// and their known copy, bodies, the city on a square and the fixed patterns of special resources
// and huts. Each is a caller-pops game function of 16-bit word arguments with its result in AX
// (the convention of map_screen_buffer.h); coordinates are neither wrapped nor range-checked.
#pragma once
#include <cstdint>

// Where a square's layers lie in the screen buffer (column x + dx, row y + dy), and what the units
// byte holds: the queries and the searches that answer them on the host read them from here.
constexpr uint16_t kLayerBodyRow = 50;
constexpr uint16_t kLayerImprovementsLowRow = 100;
constexpr uint16_t kLayerImprovementsHighRow = 150;
constexpr uint16_t kLayerKnownColumn = 80;
constexpr uint16_t kLayerUnitsColumn = 160;
constexpr uint8_t kUnitsOccupied = 0x08;  // units byte: units stand here; bits 0-2 their nation
inline uint16_t owner_in_units_byte(uint32_t b) { return static_cast<uint16_t>(b & 7u); }
inline uint16_t unit_nation_in_units_byte(uint32_t b) {
  return (b & kUnitsOccupied) ? static_cast<uint16_t>(b & 7u) : uint16_t{0xFFFF};
}
// A square's improvements from its two nibbles' rows.
inline uint16_t improvements_of_nibbles(uint16_t low, uint16_t high) { return static_cast<uint16_t>(low + 16u * high); }

uint32_t IsOnMap(uint32_t ret, uint16_t x, uint16_t y);
uint32_t GetTerrainType(uint32_t ret, uint16_t x, uint16_t y);
uint32_t GetTileOwner(uint32_t ret, uint16_t x, uint16_t y);
uint32_t SetTileOwner(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
uint32_t AddUnitToTile(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t x, uint16_t y);
uint32_t RemoveUnitFromTile(uint32_t ret, uint16_t nation, uint16_t unit, uint16_t x, uint16_t y);
// The slot of a unit on the square, or -1; sets g_foundUnitQor and g_foundUnitQor2 when found
// and clears a units byte that claims units nobody has.
uint32_t FindUnitAtTile(uint32_t ret, uint16_t x, uint16_t y);
// FindUnitAtTile's search on a nation's 128 unit rows held on the host: the lowest slot whose
// record is not free and stands on (x, y), or 0xFFFF. A square past a byte's range is no record's.
uint16_t map_unit_slot_at(const uint8_t* rows, uint16_t x, uint16_t y);
uint32_t GetTileUnitQor(uint32_t ret, uint16_t x, uint16_t y);
uint32_t MarkTileOccupied(uint32_t ret, uint16_t x, uint16_t y);
uint32_t TileHasRoad(uint32_t ret, uint16_t x, uint16_t y);
uint32_t GetTileImprovements(uint32_t ret, uint16_t x, uint16_t y);
uint32_t GetKnownTileImprovements(uint32_t ret, uint16_t x, uint16_t y);
uint32_t SyncKnownTileImprovements(uint32_t ret, uint16_t x, uint16_t y);
uint32_t SetTileImprovementBits(uint32_t ret, uint16_t bits, uint16_t x, uint16_t y);
uint32_t ClearTileImprovementBits(uint32_t ret, uint16_t bits, uint16_t x, uint16_t y);
// The city on the square, or -1 after the text dialog of g_strCityAtError.
uint32_t CityAt(uint32_t ret, uint16_t x, uint16_t y);
uint32_t Sign(uint32_t ret, uint16_t value);
uint32_t HasSpecialResource(uint32_t ret, uint16_t terrain, uint16_t x, uint16_t y);
// HasSpecialResource's answer on the host, for a caller whose next call writes again all its call leaves.
bool map_has_special_resource(uint16_t x, uint16_t y);
uint32_t HasHut(uint32_t ret, uint16_t terrain, uint16_t x, uint16_t y);
uint32_t GetBodyId(uint32_t ret, uint16_t x, uint16_t y);
uint32_t GetBodySize(uint32_t ret, uint16_t x, uint16_t y);
