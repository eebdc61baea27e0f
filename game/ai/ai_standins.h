// STAND-IN(game): the other units' orders that
// the AI's segments bring. Until then they note
// their arguments, so the routines that call them can be followed, and change as little as they can. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "game/ai/ai_orders.h"

#include "machine/vm_memory.h"

struct AiStandinNotes {
  // The answer of the rules for the other units' orders for (nation, unit), none unless a test sets
  // it; each unit they are asked about is noted.
  int16_t (*unit_order)(int16_t nation, int16_t unit) = nullptr;
  std::vector<std::array<int16_t, 2>> unit_orders_asked;
  std::optional<AiUnitOrderValues> last_values;  // of the last unit they were asked about
  uint32_t spaceship_views = 0;  // ShowSpaceshipOfChosenNation calls
  // The spaceship's parts and launch: "HumanPlaceSpaceshipPart n k", "AiPlaceSpaceshipPart n k",
  // "LaunchSpaceship n", in call order; the computer's placements answer these (result, success
  // chance) first first, then 0 and 0.
  std::vector<std::string> spaceship_calls;
  std::deque<std::array<int16_t, 2>> ai_part_results;
};
extern AiStandinNotes ai_standin_notes;

// STAND-IN(game): the rules that follow the settlers' wandering in a computer unit's order (idle
// units and the move choice): the unit is noted and ai_standin_notes.unit_order's answer given,
// else none (the unit gets no new order).
std::optional<int16_t> ai_unit_order_rules(const AiUnitOrderValues& v);
// STAND-IN(game): the spaceship view of segment 1070, for the menu bar: counted in
// ai_standin_notes.spaceship_views; asks for no nation and shows nothing.
uint32_t ShowSpaceshipOfChosenNation(uint32_t ret);
// STAND-IN(game): the spaceship's parts and launch of segment 1070, for the completion of a part in a
// city's turn: each call noted in ai_standin_notes.spaceship_calls. A placed part marks the nation's
// bit n + 8 of g_spaceshipFlags; the computer's placement answers the next queued result (0 placed,
// 1 or 2 not) and leaves its success chance in g_spaceshipSuccessPct; the launch sets the nation's bit n.
uint32_t HumanPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind);
uint32_t AiPlaceSpaceshipPart(uint32_t ret, uint16_t nation, uint16_t kind);
uint32_t LaunchSpaceship(uint32_t ret, uint16_t nation);
