// STAND-IN(game): ProbePathCost, GetGotoStepDirection, GetAirUnitReturnDirection and
// HasAdjacentIrrigationWater until their segments arrive.
#include "game/units/units_standins.h"

#include <string>

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"

UnitsStandinNotes units_standin_notes;

void note_turn_call(const char* name, std::initializer_list<int16_t> args) {
  std::string call = name;
  for (const int16_t a : args) call += " " + std::to_string(a);
  units_standin_notes.turn_calls.push_back(call);
}

uint32_t ProbePathCost(uint32_t ret, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2, uint16_t sea,
                       uint16_t limit) {
  return fr_framed(VM_FN(ProbePathCost), ret, [&](uint16_t) {
    const PathProbe probe{static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
                          static_cast<int16_t>(y2), static_cast<int16_t>(sea), static_cast<int16_t>(limit)};
    units_standin_notes.probes.push_back(probe);
    const int16_t cost = units_standin_notes.probe_path_cost ? units_standin_notes.probe_path_cost(probe) : -1;
    return rt_set_ax(static_cast<uint16_t>(cost));
  });
}

uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(HasAdjacentIrrigationWater), ret, [&](uint16_t) {
    const auto answer = units_standin_notes.irrigation_water
                            ? units_standin_notes.irrigation_water(static_cast<int16_t>(x), static_cast<int16_t>(y))
                            : int16_t{0};
    return rt_set_ax(static_cast<uint16_t>(answer));
  });
}

uint32_t GetGotoStepDirection(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(GetGotoStepDirection), ret, [&](uint16_t) {
    if (units_standin_notes.goto_step)
      return rt_set_ax(static_cast<uint16_t>(
          units_standin_notes.goto_step(static_cast<int16_t>(nation), static_cast<int16_t>(unit))));
    unit_record(nation, unit).set_goto_x(0xFF);
    return rt_set_ax(0xFFFF);
  });
}

uint32_t GetAirUnitReturnDirection(uint32_t ret, uint16_t, uint16_t) {
  return fr_framed(VM_FN(GetAirUnitReturnDirection), ret, [](uint16_t) { return rt_set_ax(0); });
}
