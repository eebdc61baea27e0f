// STAND-IN(game): the computer players' contact and objective routines and the leader's face that
// the AI's segments bring (HandleQorContact, AddAiObjective, AnimateLeaderPortrait). Until then they note their arguments, so the unit
// routines that call them can be followed, and change nothing. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "machine/vm_memory.h"

struct AiStandinNotes {
  // ChooseAiUnitOrder's answer for (nation, unit), 0 unless a test sets it; each call is noted.
  int16_t (*unit_order)(int16_t nation, int16_t unit) = nullptr;
  std::vector<std::array<int16_t, 2>> unit_orders_asked;
  std::vector<std::array<int16_t, 4>> contacts;    // nation, otherNation, x, y
  std::vector<std::array<int16_t, 5>> objectives;  // nation, x, y, role, priority
  uint32_t leader_steps = 0;  // AnimateLeaderPortrait calls
  std::vector<int16_t> goals_cleared;  // ClearAiStrategicGoals nations
  std::vector<std::array<int16_t, 4>> audiences;  // HoldDiplomaticAudience's nation, x, y, flag
  uint32_t spaceship_views = 0;  // ShowSpaceshipOfChosenNation calls
};
extern AiStandinNotes ai_standin_notes;

// STAND-IN(game): notes the meeting; no diplomacy happens.
uint32_t HandleQorContact(uint32_t ret, uint16_t nation, uint16_t other_nation, uint16_t x, uint16_t y);
// STAND-IN(game): notes the target; no objective is recorded.
uint32_t AddAiObjective(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t role, uint16_t priority);

// STAND-IN(game): notes the nation in ai_standin_notes.goals_cleared; the AI keeps no goals yet.
uint32_t ClearAiStrategicGoals(uint32_t ret, uint16_t nation);

// STAND-IN(game): counts the steps in ai_standin_notes.leader_steps; animates nothing.
uint32_t AnimateLeaderPortrait(uint32_t ret);

// STAND-IN(game): ExtractScaledTile of segment 1160 cuts the rectangle x, y, width, height of the
// 320 x 200 picture units (x by 133 / 100, y by 16 / 10) out of the port with TileExtract.
uint32_t ExtractScaledTile(uint32_t ret, FarPtr port, uint16_t x, uint16_t y, uint16_t width, uint16_t height);

// STAND-IN(game): the court style of segment 1160, for the advisor portraits: 3 in government 3,
// else government / 2, plus 4 once the nation knows advance 20; 0 for no nation (-1).
uint32_t GetCourtStyle(uint32_t ret, uint16_t nation);

// STAND-IN(game): the human's audience with a leader (segment 1160), for the diplomat's meeting:
// noted in ai_standin_notes.audiences; no diplomacy happens.
uint32_t HoldDiplomaticAudience(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y, uint16_t flag);
// STAND-IN(game): segment 1168's flag clearing: the flag off in [a][b] and [b][a], with flag 2
// (peace) value 4 as well; no replay event is logged.
uint32_t ClearMutualDiplomacyFlag(uint32_t ret, uint16_t a, uint16_t b, uint16_t flag);
// STAND-IN(game): segment 1168's distance: the smallest MapDistance from the square to a city of the
// nation with a palace, at most 16 (16 without one).
uint32_t GetDistanceToCapital(uint32_t ret, uint16_t nation, uint16_t x, uint16_t y);
// STAND-IN(game): the spaceship view of segment 1070, for the menu bar: counted in
// ai_standin_notes.spaceship_views; asks for no nation and shows nothing.
uint32_t ShowSpaceshipOfChosenNation(uint32_t ret);
// STAND-IN(game): the computer unit's order of segment 1078: ai_standin_notes.unit_order's answer, else
// 0 (go on with a goto, or nothing); the nation and unit asked are noted.
uint32_t ChooseAiUnitOrder(uint32_t ret, uint16_t nation, uint16_t unit);
