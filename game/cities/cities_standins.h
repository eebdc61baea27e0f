// STAND-IN(game): QorHasActiveWonder of segment 1030 until the square yields and wonders in effect
// STAND-IN(game): QorHasActiveWonder and GetCitySpecialistType of segment 1030 until the square yields and wonders in effect
// arrive. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

// STAND-IN(game): 1 when the nation owns the wonder (1-21) and none of nations 1-7 knows the advance
// that makes it obsolete; 0 for a wonder not built (-1) or whose city is gone (128).
uint32_t QorHasActiveWonder(uint32_t ret, uint16_t nation, uint16_t wonder);

// What the research and spaceship stand-ins were asked, in order.
struct CitiesStandinNotes {
  std::vector<std::array<int16_t, 2>> research;  // CompleteResearch: nation, source
  std::vector<int16_t> spaceships_cancelled;     // CancelSpaceship: nation
};
extern CitiesStandinNotes cities_standin_notes;
// STAND-IN(game): CompleteResearch (segment 1170) notes the call; no advance is given yet.
uint32_t CompleteResearch(uint32_t ret, uint16_t nation, uint16_t source);
// STAND-IN(game): CancelSpaceship (segment 1038) notes the nation; no spaceship is built yet.
uint32_t CancelSpaceship(uint32_t ret, uint16_t nation);
// STAND-IN(game): the kind (0-3) of the current city's specialist n, two bits of its specialists word
// for n below 8, else 1.
uint32_t GetCitySpecialistType(uint32_t ret, uint16_t n);
