// STAND-IN(game): DrawCityMapTile of segment 1030 until the city screen's panels arrive; it notes
// its calls and draws nothing. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct CitiesStandinNotes {
  std::vector<std::array<int16_t, 3>> map_tiles;  // DrawCityMapTile: x, y, mode
};
extern CitiesStandinNotes cities_standin_notes;

// STAND-IN(game): notes the square and the mode; draws nothing.
uint32_t DrawCityMapTile(uint32_t ret, uint16_t x, uint16_t y, uint16_t mode);
