// STAND-IN(game): TakeAdvanceFromQor of segment 1038 until capture and advance taking arrive; the
// audience's exchanges call it. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

struct CitiesTakeStandinNotes {
  std::vector<std::array<int16_t, 2>> takes;  // taker, giver
};
extern CitiesTakeStandinNotes cities_take_standin_notes;

// STAND-IN(game): notes the taker and the giver; no advance changes hands.
uint32_t TakeAdvanceFromQor(uint32_t ret, uint16_t taker, uint16_t giver);
