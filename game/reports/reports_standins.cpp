// STAND-IN(game): LoadHallOfFame and ShowHallOfFame, for the title menu; the top five cities and
// the demographics, for the menu bar.
#include "game/reports/reports_standins.h"

#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/vm_frame.h"

ReportsStandinNotes reports_standin_notes;

uint32_t LoadHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(LoadHallOfFame), ret, [](uint16_t) { note_turn_call("LoadHallOfFame"); });
}

uint32_t ShowHallOfFame(uint32_t ret, uint16_t) { return fr_framed(VM_FN(ShowHallOfFame), ret, [](uint16_t) {}); }

uint32_t ShowTopFiveCities(uint32_t ret) {
  return fr_framed(VM_FN(ShowTopFiveCities), ret,
                   [](uint16_t) { reports_standin_notes.reports.emplace_back("ShowTopFiveCities"); });
}

uint32_t ShowDemographicsReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowDemographicsReport), ret, [&](uint16_t) {
    reports_standin_notes.reports.push_back("ShowDemographicsReport(" + std::to_string(game_words::s16(nation)) + ")");
  });
}
