// The world snapshot: the game's map layers, visibility, units, cities, names and rule tables read
// either live from the game's memory or from one copy taken at chosen moments, and the square
// queries over either. Every read that fails yields zeros and counts one "bad_read".
#pragma once
#include <cstdint>

#include "zoom/zoom_routines.h"

// The image zoom_world_take fills: field order and widths are the game's.
struct WorldCopy {
  uint32_t generation;  // copies taken; 0 none since the last clear
  uint8_t map[64000];   // row y at y * 320
  uint8_t seen[4002];   // square index i at i + 1
  uint8_t units[12288];
  uint8_t cities[3584];
  char city_names[8192];
  int16_t words[5];  // human player, reveal all, map draw mode, viewer mask, seed
  int16_t terrain_by_colour[256];
  int16_t dir_dx[9], dir_dy[9];
  uint8_t unit_types[616];
  uint8_t terrain_types[192];
};

// The snapshot's counters, printed by the zoom layer's statistics line under their names.
struct ZoomWorldStats {
  uint32_t bad_read;
  uint32_t snaps;
  uint64_t snap_us;
  uint32_t turns;
  uint32_t sight_turn_max, snap_turn_max;
  uint64_t snap_turn_max_us;
  uint32_t turn_sights, turn_snaps;  // the running tallies of the current turn
  uint64_t turn_us;
};
void zoom_world_count_bad_read();

const WorldSnapshot* zoom_world_refresh();
const WorldSnapshot* zoom_world();
// The snapshot over the one copy as it was last taken or cleared (the slot world_copy): unlike
// zoom_world it is not refilled at every call, so threads other than the main one may read it.
const WorldSnapshot* zoom_world_taken();
void zoom_world_over(WorldSnapshot* s, const WorldCopy* copy);
WorldCopy* zoom_world_copy_record();
// Reasons: 1 map redrawn, 2 sight updated, 3 unit deleted, 4 a turn begins, 5 waiting for input.
void zoom_world_take(int32_t reason);
void zoom_world_copy_clear();
int32_t zoom_world_rows(uint8_t* out);

// Wall-clock microseconds of the C library's UTC time, 0 when the clock fails, through the zoom
// record's clock source (zoom_clock_source, the wall clock unless a test replaces it). A duration
// across a backward step of the clock counts 0, never a wrapped huge value.
uint64_t zoom_clock_us();
uint64_t zoom_clock_wall();
uint64_t zoom_clock_since(uint64_t start_us, uint64_t now_us);

int32_t zoom_world_terrain(const WorldSnapshot* s, int32_t x, int32_t y);
int32_t zoom_world_improvements(const WorldSnapshot* s, int32_t x, int32_t y);
int32_t zoom_world_square_layers(const WorldSnapshot* s, int32_t x, int32_t y);
int32_t zoom_world_has_hut(const WorldSnapshot* s, int32_t terrain, int32_t x, int32_t y);
int32_t zoom_world_has_special(const WorldSnapshot* s, int32_t x, int32_t y);
int32_t zoom_world_city_at(const WorldSnapshot* s, int32_t x, int32_t y);
int32_t zoom_world_unit_at(const WorldSnapshot* s, int32_t x, int32_t y, int32_t* nation);
int32_t zoom_world_top_unit(const WorldSnapshot* s, int32_t x, int32_t y, int32_t* nation);
int32_t zoom_world_stack_defender(const WorldSnapshot* s, int32_t nation, int32_t slot);
int16_t zoom_world_defence_value(const WorldSnapshot* s, int32_t nation, int32_t slot);
