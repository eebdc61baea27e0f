// STAND-IN(game): ShowInstantAdvice until the reports' segments arrive; it keeps a note of the
// advice asked for instead of showing it. LoadHallOfFame and ShowHallOfFame, for the title menu.
#include "game/reports/reports_standins.h"

#include "game/game_globals.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

ReportsStandinNotes reports_standin_notes;

uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name) {
  char copy[64];
  vm_read_string(name, copy, sizeof copy);
  reports_standin_notes.advice.emplace_back(copy);
  return vm_regs.ax;
}

uint32_t LoadHallOfFame(uint32_t ret) { return fr_framed(VM_FN(LoadHallOfFame), ret, [](uint16_t) {}); }

uint32_t ShowHallOfFame(uint32_t ret, uint16_t) { return fr_framed(VM_FN(ShowHallOfFame), ret, [](uint16_t) {}); }
