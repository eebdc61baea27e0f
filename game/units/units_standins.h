// STAND-IN(game): the path probe and goto step (1128), the orders menu (1120), the air units' way back
// (11C0) and the irrigation test (11F0), until their segments arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

// STAND-IN(game): the path finder's probe (segment 1128) until the goto segment brings it. Answers
// -1, no path, unless a test has set probe_path_cost; every call is noted.
struct PathProbe {
  int16_t x1, y1, x2, y2, sea, limit;
};
struct UnitsStandinNotes {
  std::vector<PathProbe> probes;
  int16_t (*probe_path_cost)(const PathProbe&) = nullptr;
  int16_t (*irrigation_water)(int16_t x, int16_t y) = nullptr;  // HasAdjacentIrrigationWater's answer
  int16_t (*goto_step)(int16_t nation, int16_t unit) = nullptr;  // GetGotoStepDirection's, the goto kept
  // The turn's stand-ins of every room note their calls here, in order ("Name argument ...").
  std::vector<std::string> turn_calls;
};
extern UnitsStandinNotes units_standin_notes;
// Notes a turn stand-in's call: the name, then each argument as a signed number.
void note_turn_call(const char* name, std::initializer_list<int16_t> args = {});
uint32_t ProbePathCost(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sea,
                       uint16_t limit);

// STAND-IN(game): the irrigation test of segment 11F0, for the settler advice. Answers 0 unless a
// test has set units_standin_notes.irrigation_water.
uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y);

// STAND-IN(game): the goto step of segment 1128 until path finding arrives: the goto ends (gotoX 255)
// and the answer, -1, is no order; a test's units_standin_notes.goto_step answers instead.
uint32_t GetGotoStepDirection(uint32_t ret, uint16_t nation, uint16_t unit);
// STAND-IN(game): segment 11C0's way back of an air unit: 0, no step brings it closer.
uint32_t GetAirUnitReturnDirection(uint32_t ret, uint16_t nation, uint16_t unit);
