// STAND-IN(game): the leader's face and audience, the barbarians' and the other units' orders that
// the AI's segments bring. Until then they note
// their arguments, so the routines that call them can be followed, and change as little as they can. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/ai/ai_orders.h"

#include "machine/vm_memory.h"

struct AiStandinNotes {
  // The answer of the rules for the other units' orders for (nation, unit), none unless a test sets
  // it; each unit they are asked about is noted.
  int16_t (*unit_order)(int16_t nation, int16_t unit) = nullptr;
  std::vector<std::array<int16_t, 2>> unit_orders_asked;
  std::optional<AiUnitOrderValues> last_values;  // of the last unit they were asked about
  uint32_t leader_steps = 0;  // AnimateLeaderPortrait calls
  std::vector<std::array<int16_t, 4>> audiences;  // HoldDiplomaticAudience's nation, x, y, flag
  uint32_t spaceship_views = 0;  // ShowSpaceshipOfChosenNation calls
};
extern AiStandinNotes ai_standin_notes;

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
// STAND-IN(game): the barbarians' unit orders of segment 1078: 0, no new order, unless a test sets
// ai_standin_notes.unit_order (its answer; the unit is not noted as asked of the other rules).
uint32_t BarbarianUnitAI(uint32_t ret, uint16_t nation, uint16_t unit);
// STAND-IN(game): the rules that follow the settlers' wandering in a computer unit's order (idle
// units and the move choice): the unit is noted and ai_standin_notes.unit_order's answer given,
// else none (the unit gets no new order).
std::optional<int16_t> ai_unit_order_rules(const AiUnitOrderValues& v);
// STAND-IN(game): the spaceship view of segment 1070, for the menu bar: counted in
// ai_standin_notes.spaceship_views; asks for no nation and shows nothing.
uint32_t ShowSpaceshipOfChosenNation(uint32_t ret);
