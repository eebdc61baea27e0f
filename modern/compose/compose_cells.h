// Terrain cells: the composer that paints a square's cell from its layer list (animated layers from
// their current frames) with its cache of 4,096 cells, the 1,024-slot cell cache the zoom layer's
// square passes read, the terrain sampler with its per-thread slot, and the table of which parts
// of an animated cell never change.
#pragma once
#include <cstdint>

#include "modern/compose/compose_thread.h"

// ---- the cell composer's cache (stripe 0 on the pool)
struct ComposeCellSlot {
  int32_t key;
  int16_t code;
  uint8_t in_use;
  uint8_t step;
  int32_t frame_hash;
  uint32_t* pixels;  // size x size ARGB
};
inline constexpr int32_t kComposeCellSlots = 4096;
inline constexpr int32_t kComposeCellSlotsMax = 3072;
inline constexpr uint64_t kComposeCellBytesMax = 268'435'456;
inline constexpr int32_t kComposeCellOverflow = 256;
inline constexpr uint64_t kComposeNever = ~uint64_t{0};

// The cell's pixels (the cache's; never freed by the caller) or null; frame 1 asks for the second
// frame of an interpolated animation.
const uint32_t* compose_terrain_cell(uint32_t key, int32_t code, int32_t step, int32_t frame, int32_t* size,
                                     uint64_t* next_change, int32_t* weight);
void compose_cell_slots_free();
// The cache's table itself given back (after compose_cell_slots_free); the next use makes it anew.
void compose_cell_slots_table_free();
// The end of a pooled compose: the overflow's cells freed, the cache emptied when it grew too big.
void compose_cell_overflow_end();
// Adds an image to the thread's waited list (four distinct ids at most).
void compose_wait_image_add(int32_t image);

// (first x (256 - w) + second x w + 128) >> 8 in every byte.
uint32_t compose_frame_blend(uint32_t first, uint32_t second, int32_t weight);

// ---- the terrain cell cache of the zoom layer's passes
struct TerrainCellEntry {
  int32_t key;
  int16_t code;
  uint8_t step;
  uint8_t in_use;
  int32_t generation;
  int32_t size;
  uint64_t next_change;
  uint64_t capacity;
  uint32_t* pixels;
};
inline constexpr int32_t kComposeCellCache = 1024;
inline constexpr int32_t kComposeCellCacheMax = 768;
inline constexpr int32_t kComposeCellCacheTrim = 512;  // a new generation starts empty from here
// This part's variables in the compositor's record (compose_record.h).
struct ComposeCellsPart {
  ComposeCellSlot* cell_slots{};
  int32_t cell_slot_count{};
  uint64_t cell_slot_bytes{};
  uint32_t terrain_cell_generation{};  // raised at every emptying
  int32_t cell_overflow_count{};
  int32_t cell_generation{};
  int32_t cell_cache_count{};
};
const TerrainCellEntry* compose_scaled_image(uint32_t key, int32_t code, int32_t step);
void compose_cell_cache_free();
void compose_cell_cache_tick();
// What a slot of the cell cache is keyed by, for the verify mode's save and restore.
struct ComposeCellKey {
  int32_t key;
  int16_t code;
  uint8_t step;
  uint8_t in_use;
  int32_t generation;
};
static_assert(sizeof(ComposeCellKey) == 12);
// Every slot's key (zeros without the cache) and the live count; the restore puts them back.
void compose_cell_cache_save(ComposeCellKey* keys, int32_t* count);
void compose_cell_cache_restore(const ComposeCellKey* keys, int32_t count);

// 1 with the colour of the square at (x, y) (game pixels in the square) for a footprint of
// step_x by step_y game pixels; 0 without a pack, a terrain sheet or the cell.
int32_t compose_terrain_sample(uint32_t key, int32_t code, double x, double y, double step_x, double step_y,
                               uint32_t* colour, uint64_t* next_change);
// The calling thread's slot made ready for the square's cell at the footprint (its waited images
// added to the thread's), null where compose_terrain_sample answers 0; refilled: made anew.
ComposeTerrainSlot* compose_terrain_slot(uint32_t key, int32_t code, double step_x, double step_y, int32_t* refilled);
// The slot's colour at (x, y) of the square for the footprint, with whether no pixel under it changes.
uint32_t compose_terrain_slot_sample(const ComposeTerrainSlot& slot, double x, double y, double step_x, double step_y,
                                     int32_t* still);
// The reduced-variant step of a footprint of game pixels for the pack's cells.
int32_t compose_terrain_step(int32_t cell, double step_x, double step_y);

// ---- the animated-cell table (stripe 1 on the pool)
inline constexpr int32_t kComposeAnimCellSlots = 256;
AnimatedCellTable* compose_anim_cell_table(uint32_t key, int32_t code, int32_t step, int32_t size);
int32_t compose_anim_cell_static(const AnimatedCellTable* table, int32_t size, double x, double y, double step_x,
                                 double step_y);
void compose_anim_cells_free();

// compose_cells's own variables in the compositor's record (compose_record.h).
struct ComposeCellsOwn {
  uint32_t* cells_overflow[kComposeCellOverflow]{};
  TerrainCellEntry* cells_cache{};
  AnimatedCellTable* cells_animated{};
};
