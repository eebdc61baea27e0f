// STAND-IN(game): HasAdjacentIrrigationWater until its segment arrives.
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

uint32_t HasAdjacentIrrigationWater(uint32_t ret, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(HasAdjacentIrrigationWater), ret, [&](uint16_t) {
    const auto answer = units_standin_notes.irrigation_water
                            ? units_standin_notes.irrigation_water(static_cast<int16_t>(x), static_cast<int16_t>(y))
                            : int16_t{0};
    return rt_set_ax(static_cast<uint16_t>(answer));
  });
}

