// STAND-IN(game): DrawCityMapTile and DrawImprovementIconLogical of segment 1030 until the city
// screen's panels arrive; they note their calls and draw nothing. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct CitiesStandinNotes {
  std::vector<std::array<int16_t, 3>> map_tiles;          // DrawCityMapTile: x, y, mode
  std::vector<std::array<int16_t, 3>> improvement_icons;  // DrawImprovementIconLogical: improvement, x, y
};
extern CitiesStandinNotes cities_standin_notes;

// STAND-IN(game): notes the square and the mode; draws nothing.
uint32_t DrawCityMapTile(uint32_t ret, uint16_t x, uint16_t y, uint16_t mode);
// STAND-IN(game): DrawImprovementIconLogical until the city screen arrives: notes the improvement and
// its logical place and draws nothing.
uint32_t DrawImprovementIconLogical(uint32_t ret, uint16_t improvement, uint16_t x, uint16_t y);
