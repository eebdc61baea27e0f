// STAND-IN(game): DrawAdvisorPortrait until the reports' segment arrives; it keeps a note of each
// call.
#include "game/reports/reports_standins.h"

#include "game/game_words.h"
#include "machine/vm_frame.h"

ReportsStandinNotes reports_standin_notes;

uint32_t DrawAdvisorPortrait(uint32_t ret, FarPtr, uint16_t advisor, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(DrawAdvisorPortrait), ret, [&](uint16_t) {
    using game_words::s16;
    reports_standin_notes.portraits.push_back({s16(advisor), s16(x), s16(y)});
  });
}
