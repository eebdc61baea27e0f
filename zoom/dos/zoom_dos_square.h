// The DOS-art square painter's view of a square: everything its picture depends on, as one record
// the ring of pre-drawn squares compares whole to find squares to paint again.
#pragma once
#include <cstdint>

#include "zoom/zoom_routines.h"

struct SquareDescription {
  uint8_t unseen, reserved;
  int16_t draw_mode, terrain, layers;
  int16_t neighbour_terrain[8], side_terrain[4], neighbour_layers[8];
  uint8_t high_bit, special, hut, unexplored_sides;
  uint8_t city_shown, city_owner, city_size, city_flags;
  uint8_t unit_nation, unit_type, unit_status, unit_flags;
};
static_assert(sizeof(SquareDescription) == 60, "compared as one block");

void zoom_square_describe(const WorldSnapshot* s, int32_t x, int32_t y, SquareDescription* out);
// A column folded into 0..79.
int32_t zoom_square_wrap_x(int32_t x);
