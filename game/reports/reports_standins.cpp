// STAND-IN(game): DrawAdvisorPortrait until the reports' segment arrives, keeping a note of each
// call; LoadHallOfFame and ShowHallOfFame, for the title menu; the report screens of the menu bar.
#include "game/reports/reports_standins.h"

#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/vm_frame.h"

#include <string>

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

namespace {

void note_report(const char* name) { reports_standin_notes.reports.emplace_back(name); }
void note_report(const char* name, uint16_t argument) {
  reports_standin_notes.reports.push_back(std::string(name) + "(" + std::to_string(game_words::s16(argument)) + ")");
}

}  // namespace

uint32_t ShowCityStatus(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowCityStatus), ret, [&](uint16_t) { note_report("ShowCityStatus", nation); });
}
uint32_t ShowMilitaryReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowMilitaryReport), ret, [&](uint16_t) { note_report("ShowMilitaryReport", nation); });
}
uint32_t ShowIntelligenceAdvisor(uint32_t ret) {
  return fr_framed(VM_FN(ShowIntelligenceAdvisor), ret, [](uint16_t) { note_report("ShowIntelligenceAdvisor"); });
}
uint32_t ShowAttitudeAdvisor(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowAttitudeAdvisor), ret, [&](uint16_t) { note_report("ShowAttitudeAdvisor", nation); });
}
uint32_t ShowTradeReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowTradeReport), ret, [&](uint16_t) { note_report("ShowTradeReport", nation); });
}
uint32_t ShowScienceReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowScienceReport), ret, [&](uint16_t) { note_report("ShowScienceReport", nation); });
}
uint32_t ShowWondersOfTheWorld(uint32_t ret) {
  return fr_framed(VM_FN(ShowWondersOfTheWorld), ret, [](uint16_t) { note_report("ShowWondersOfTheWorld"); });
}
uint32_t ShowTopFiveCities(uint32_t ret) {
  return fr_framed(VM_FN(ShowTopFiveCities), ret, [](uint16_t) { note_report("ShowTopFiveCities"); });
}
uint32_t ShowWorldMap(uint32_t ret, uint16_t mode) {
  return fr_framed(VM_FN(ShowWorldMap), ret, [&](uint16_t) { note_report("ShowWorldMap", mode); });
}
uint32_t ShowDemographicsReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowDemographicsReport), ret, [&](uint16_t) { note_report("ShowDemographicsReport", nation); });
}
