// STAND-IN(game): the irrigation test (11F0), until its segment arrives.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

struct UnitsStandinNotes {
  int16_t (*irrigation_water)(int16_t x, int16_t y) = nullptr;  // HasAdjacentIrrigationWater's answer
  // The turn's stand-ins of every room note their calls here, in order ("Name argument ...").
  std::vector<std::string> turn_calls;
};
extern UnitsStandinNotes units_standin_notes;
// Notes a turn stand-in's call: the name, then each argument as a signed number.
void note_turn_call(const char* name, std::initializer_list<int16_t> args = {});

// STAND-IN(game): the irrigation test of segment 11F0, for the settler advice. Answers 0 unless a
// test has set units_standin_notes.irrigation_water.
uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y);

