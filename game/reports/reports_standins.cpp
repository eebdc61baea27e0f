// STAND-IN(game): DrawAdvisorPortrait until the reports' segment arrives, keeping a note of each
// call; LoadHallOfFame and ShowHallOfFame, for the title menu.
#include "game/reports/reports_standins.h"

#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/vm_frame.h"

ReportsStandinNotes reports_standin_notes;

uint32_t DrawAdvisorPortrait(uint32_t ret, FarPtr, uint16_t advisor, uint16_t x, uint16_t y) {
  return fr_framed(VM_FN(DrawAdvisorPortrait), ret, [&](uint16_t) {
    using game_words::s16;
    reports_standin_notes.portraits.push_back({s16(advisor), s16(x), s16(y)});
  });
}

uint32_t LoadHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(LoadHallOfFame), ret, [](uint16_t) { note_turn_call("LoadHallOfFame"); });
}

uint32_t ShowHallOfFame(uint32_t ret, uint16_t) { return fr_framed(VM_FN(ShowHallOfFame), ret, [](uint16_t) {}); }

uint32_t ShowQorDossier(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowQorDossier), ret, [&](uint16_t) {
    reports_standin_notes.dossiers.push_back(game_words::s16(nation));
  });
}
