// STAND-IN(game): ShowInstantAdvice and ShowQorlexiconEntry until the reports' segments arrive;
// they keep a note of what was asked for instead of showing it.
#include "game/reports/reports_standins.h"

#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

ReportsStandinNotes reports_standin_notes;

uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name) {
  char copy[64];
  vm_read_string(name, copy, sizeof copy);
  reports_standin_notes.advice.emplace_back(copy);
  return vm_regs.ax;
}

uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t section) {
  return fr_framed(VM_FN(ShowQorlexiconEntry), ret, [&](uint16_t) {
    reports_standin_notes.lexicon_pages.emplace_back(static_cast<int16_t>(entry), static_cast<int16_t>(section));
  });
}
