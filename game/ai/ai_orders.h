// Code segment 1078, the order a computer nation's unit is given next: the codes of the human's unit
// keys (0 none: follow the goto square; 1-8 a step; 32 skip; 104 home; ...), decided for air units,
// nuclear units and diplomats here and for every other unit by the rules of sites, garrisons, ships
// and moves in turn. Game-function convention (see game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>
#include <optional>

inline constexpr int16_t kAiOrderNone = 0, kAiOrderSkip = 32, kAiOrderHome = 104;

uint32_t ChooseAiUnitOrder(uint32_t ret, uint16_t nation, uint16_t unit);

// What every rule of a unit's order works with, worked out once per question.
struct AiUnitOrderValues {
  uint16_t nation, unit;
  uint16_t x, y, type;
  bool in_zoc;                  // the square lies in another nation's zone of control
  int16_t nearest_city, city_distance;  // of any owner
  int16_t unit_distance;        // to the nation's nearest other unit
  uint16_t terrain;
  int16_t role;
  uint16_t body;
  int16_t policy;               // of the nation on the body
};

// The values for the nation's unit, asked for by the rules' caller `from`.
AiUnitOrderValues ai_unit_order_values(uint16_t nation, uint16_t unit, uint32_t from);
// The rules for units other than air, nuclear and diplomats, in their order: the first that answers
// ends the question; none answering leaves the unit without a new order.
std::optional<int16_t> ai_unit_rules(const AiUnitOrderValues& v);
