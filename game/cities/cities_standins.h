// STAND-IN(game): QorHasActiveWonder and GetCitySpecialistType of segment 1030 until the square yields and wonders in effect
// arrive. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// STAND-IN(game): 1 when the nation owns the wonder (1-21) and none of nations 1-7 knows the advance
// that makes it obsolete; 0 for a wonder not built (-1) or whose city is gone (128).
uint32_t QorHasActiveWonder(uint32_t ret, uint16_t nation, uint16_t wonder);
// STAND-IN(game): the kind (0-3) of the current city's specialist n, two bits of its specialists word
// for n below 8, else 1.
uint32_t GetCitySpecialistType(uint32_t ret, uint16_t n);

// STAND-IN(game): DrawImprovementIconLogical of segment 1030 until the city screen arrives: notes the
// improvement and its logical place and draws nothing.
struct CitiesStandinNotes {
  std::vector<std::array<int16_t, 3>> improvement_icons;  // improvement, x, y
};
extern CitiesStandinNotes cities_standin_notes;
uint32_t DrawImprovementIconLogical(uint32_t ret, uint16_t improvement, uint16_t x, uint16_t y);
