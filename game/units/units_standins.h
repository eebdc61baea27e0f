// STAND-IN(game): the unit movement that the turn calls (segment 11F0), the path probe (1128), the
// irrigation test (11F0) and the treaty question (1050), until their segments arrive.
// Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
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
  int16_t break_treaty_answer = 1;       // ConfirmBreakPeaceTreaty's answer under a treaty
  std::vector<int16_t> treaty_questions;  // the nations ConfirmBreakPeaceTreaty was asked about
  // The turn's stand-ins of every room note their calls here, in order ("Name argument ...").
  std::vector<std::string> turn_calls;
  int16_t move_result = 0;                 // MoveQorUnits' answer
  void (*on_move)(int16_t nation) = nullptr;  // runs in each MoveQorUnits, for what a nation's moves would change
  bool wait_for_input = true;  // the human's MoveQorUnits waits for a message before it pumps one
};
extern UnitsStandinNotes units_standin_notes;
// Notes a turn stand-in's call: the name, then each argument as a signed number.
void note_turn_call(const char* name, std::initializer_list<int16_t> args = {});
// STAND-IN(game): a nation's unit movement (segment 11F0). No unit moves; one PumpOneMessage, so the
// game's loop still takes the player's input, the human's once a message waits; answers
// units_standin_notes.move_result (0: the movement is over; 1: the rest of the turn is abandoned).
uint32_t MoveQorUnits(uint32_t ret, uint16_t nation);
uint32_t ProbePathCost(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sea,
                       uint16_t limit);

// STAND-IN(game): the irrigation test of segment 11F0, for the settler advice. Answers 0 unless a
// test has set units_standin_notes.irrigation_water.
uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y);

// STAND-IN(game): the treaty question of segment 1050, for the diplomat's theft: 0 when the human has
// no peace treaty with the nation, else units_standin_notes.break_treaty_answer (1, confirmed, unless
// a test sets it); every nation asked is noted.
uint32_t ConfirmBreakPeaceTreaty(uint32_t ret, uint16_t nation);
