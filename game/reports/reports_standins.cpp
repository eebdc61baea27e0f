// STAND-IN(game): ShowInstantAdvice until the reports' segments arrive; it keeps a note of the
// advice asked for instead of showing it.
#include "game/reports/reports_standins.h"

#include "machine/vm_regs.h"

ReportsStandinNotes reports_standin_notes;

uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name) {
  char copy[64];
  vm_read_string(name, copy, sizeof copy);
  reports_standin_notes.advice.emplace_back(copy);
  return vm_regs.ax;
}
