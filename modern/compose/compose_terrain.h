// The terrain of map squares as the compositor reads it: the ordered sheet cells a square's
// appearance key names, the measure of connected ocean bodies that tells open sea from lakes, and
// the per-square tables of keys and terrain codes the zoom layer's square pass fills.
#pragma once
#include <cstdint>

struct WorldSnapshot;

inline constexpr int32_t kComposeMapColumns = 80;
inline constexpr int32_t kComposeMapRows = 50;
inline constexpr int32_t kComposeMapSquares = kComposeMapColumns * kComposeMapRows;
inline constexpr int32_t kComposeLayersMax = 16;  // room callers give a layer list (10 are made at most)
inline constexpr int32_t kComposeOpenSea = 65;    // squares of a body from which it is open sea

// One cell of the terrain sheet drawn into a square: quadrant -1 the whole cell, 0 to 3 one quarter
// (top-left, top-right, bottom-right, bottom-left).
struct TerrainLayer {
  int32_t row, column, quadrant;
  bool operator==(const TerrainLayer&) const = default;
};

int32_t compose_terrain_layers(uint32_t key, int32_t terrain, TerrainLayer* out);
// As compose_terrain_layers below code 64; for 64 + c only the row-14 overlay of column c.
int32_t compose_overlay_layers(uint32_t key, int32_t terrain, TerrainLayer* out);
// The distinct row x 16 + column of a recorded square's layers, in list order; 0 for no record.
int32_t compose_record_layers(uint32_t record_id, int32_t* out, int32_t capacity);

inline bool compose_is_plain_water(uint32_t key) { return (key & 0x7FA01FF0u) == 0x40000000u; }
inline bool compose_is_water_variant(uint32_t key) { return (key & 0x40200000u) == 0x40200000u; }

// Measures the ocean bodies of a 4,000-byte mask (non-zero: ocean); 0 when it is the one measured last.
int32_t compose_world_changed(const uint8_t* mask);
int32_t compose_water_size(int32_t x, int32_t y);
uint32_t compose_water_mark(uint32_t key, int32_t x, int32_t y);
uint32_t compose_water_mark_variant(uint32_t key, int32_t x, int32_t y);
// Frees the per-square tables and the water measurement (the compositor's shutdown).
void compose_terrain_free();

// This part's variables in the compositor's record (compose_record.h).
struct ComposeTerrainPart {
  // The per-square tables, indexed x x 50 + y (null until first filled).
  uint32_t* square_keys{};
  uint8_t* square_terrain{};
  uint8_t* square_quarters{};  // 1,024 bytes per square
  int32_t squares_valid{};
};
void compose_square_set(int32_t x, int32_t y, uint32_t key, int32_t terrain);

// The map-buffer byte of the compositor's copy of the world snapshot: a blanked range, the rest
// from the snapshot's own routine, which compose_snapshot_install keeps.
uint8_t compose_snapshot_map_byte(const WorldSnapshot* s, int32_t x, int32_t y);
void compose_snapshot_install(WorldSnapshot* copy);

struct ComposeWaterState {
  uint8_t mask[kComposeMapSquares];
  uint16_t sizes[kComposeMapSquares];
  uint16_t queue[kComposeMapSquares];
  int32_t valid;
};

// compose_terrain's own variables in the compositor's record (compose_record.h).
struct ComposeTerrainOwn {
  ComposeWaterState* terrain_water{};
};
