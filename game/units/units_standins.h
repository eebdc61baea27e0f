// STAND-IN(game): the unit movement, the status window's panels and the unit panel that the turn and the
// shell's start call (segments 1088 and 11F0) and the input flush the dialogs call, until the turn's segments arrive. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// STAND-IN(game): the status window's nation panels are not drawn.
uint32_t DrawStatusQorPanels(uint32_t ret);
// STAND-IN(game): draws nothing.
uint32_t DrawUnitInfoPanel(uint32_t ret, uint16_t nation, uint16_t unit);
// STAND-IN(game): the mouse record cleared, every waiting keyboard and client-area mouse message
// dropped, the key queue emptied.
uint32_t FlushInputEvents(uint32_t ret);
// STAND-IN(game): segment 1088's year text: |g_gameYear| then the era text for a negative or other year,
// appended to g_messageText.
uint32_t AppendGameYearText(uint32_t ret);

// STAND-IN(game): the path finder's probe (segment 1128) until the goto segment brings it. Answers
// -1, no path, unless a test has set probe_path_cost; every call is noted.
struct PathProbe {
  int16_t x1, y1, x2, y2, sea, limit;
};
struct UnitsStandinNotes {
  std::vector<PathProbe> probes;
  int16_t (*probe_path_cost)(const PathProbe&) = nullptr;
  int16_t (*irrigation_water)(int16_t x, int16_t y) = nullptr;  // HasAdjacentIrrigationWater's answer
  // The turn's stand-ins of every room note their calls here, in order ("Name argument ...").
  std::vector<std::string> turn_calls;
  int16_t move_result = 0;                 // MoveQorUnits' answer
  void (*on_move)(int16_t nation) = nullptr;
  bool wait_for_input = true;  // the human's MoveQorUnits waits for a message before it pumps one  // runs in each MoveQorUnits, for what a nation's moves would change
};
extern UnitsStandinNotes units_standin_notes;
// Notes a turn stand-in's call: the name, then each argument as a signed number.
void note_turn_call(const char* name, std::initializer_list<int16_t> args = {});
// STAND-IN(game): a nation's unit movement (segment 11F0). No unit moves; one PumpOneMessage, so the
// game's loop still takes the player's input, the human's once a message waits; answers units_standin_notes.move_result (0: the movement
// is over; 1: the rest of the turn is abandoned).
uint32_t MoveQorUnits(uint32_t ret, uint16_t nation);
uint32_t ProbePathCost(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sea,
                       uint16_t limit);

// STAND-IN(game): the irrigation test of segment 11F0, for the settler advice. Answers 0 unless a
// test has set units_standin_notes.irrigation_water.
uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y);
