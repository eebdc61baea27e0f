// STAND-IN(game): LoadHallOfFame and ShowHallOfFame, for the title menu.
#include "game/reports/reports_standins.h"

#include "game/units/units_standins.h"
#include "machine/vm_frame.h"

uint32_t LoadHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(LoadHallOfFame), ret, [](uint16_t) { note_turn_call("LoadHallOfFame"); });
}

uint32_t ShowHallOfFame(uint32_t ret, uint16_t) { return fr_framed(VM_FN(ShowHallOfFame), ret, [](uint16_t) {}); }
