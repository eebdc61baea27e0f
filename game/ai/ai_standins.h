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
};
extern AiStandinNotes ai_standin_notes;

// STAND-IN(game): the rules that follow the settlers' wandering in a computer unit's order (idle
// units and the move choice): the unit is noted and ai_standin_notes.unit_order's answer given,
// else none (the unit gets no new order).
std::optional<int16_t> ai_unit_order_rules(const AiUnitOrderValues& v);
