// STAND-IN(game): the turn's reports and the end of a game's screens until their segments bring them.
#include "game/reports/reports_turn_standins.h"

#include "game/game_words.h"
#include "game/units/units_standins.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"

using game_words::s16;

uint32_t ShowPowerGraph(uint32_t ret) {
  return fr_framed(VM_FN(ShowPowerGraph), ret, [](uint16_t) { note_turn_call("ShowPowerGraph"); });
}

uint32_t RunReplayMenu(uint32_t ret) {
  return fr_framed(VM_FN(RunReplayMenu), ret, [](uint16_t) { note_turn_call("RunReplayMenu"); });
}

uint32_t ShowConquerorEnding(uint32_t ret) {
  return fr_framed(VM_FN(ShowConquerorEnding), ret, [](uint16_t) { note_turn_call("ShowConquerorEnding"); });
}

uint32_t ShowHistorianReport(uint32_t ret) {
  return fr_framed(VM_FN(ShowHistorianReport), ret, [](uint16_t) { note_turn_call("ShowHistorianReport"); });
}

uint32_t ShowQorvaniaRatingRanking(uint32_t ret, uint16_t rating, uint16_t score) {
  return fr_framed(VM_FN(ShowQorvaniaRatingRanking), ret,
                   [&](uint16_t) { note_turn_call("ShowQorvaniaRatingRanking", {s16(rating), s16(score)}); });
}

uint32_t InsertHallOfFameEntry(uint32_t ret, uint16_t arrived) {
  return fr_framed(VM_FN(InsertHallOfFameEntry), ret, [&](uint16_t) {
    note_turn_call("InsertHallOfFameEntry", {s16(arrived)});
    return rt_set_ax(0);
  });
}

uint32_t SaveHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(SaveHallOfFame), ret, [](uint16_t) { note_turn_call("SaveHallOfFame"); });
}

namespace {

uint32_t noted(const FunctionRecord* record, uint32_t ret, const char* name) {
  return fr_framed(record, ret, [&](uint16_t) { note_turn_call(name); });
}
uint32_t noted(const FunctionRecord* record, uint32_t ret, const char* name, uint16_t word) {
  return fr_framed(record, ret, [&](uint16_t) { note_turn_call(name, {s16(word)}); });
}

}  // namespace

uint32_t ShowWorldMap(uint32_t ret, uint16_t mode) { return noted(VM_FN(ShowWorldMap), ret, "ShowWorldMap", mode); }
uint32_t ShowCityStatus(uint32_t ret, uint16_t nation) {
  return noted(VM_FN(ShowCityStatus), ret, "ShowCityStatus", nation);
}
uint32_t ShowMilitaryReport(uint32_t ret, uint16_t nation) {
  return noted(VM_FN(ShowMilitaryReport), ret, "ShowMilitaryReport", nation);
}
uint32_t ShowIntelligenceAdvisor(uint32_t ret) {
  return noted(VM_FN(ShowIntelligenceAdvisor), ret, "ShowIntelligenceAdvisor");
}
uint32_t ShowAttitudeAdvisor(uint32_t ret, uint16_t nation) {
  return noted(VM_FN(ShowAttitudeAdvisor), ret, "ShowAttitudeAdvisor", nation);
}
uint32_t ShowTradeReport(uint32_t ret, uint16_t nation) {
  return noted(VM_FN(ShowTradeReport), ret, "ShowTradeReport", nation);
}
uint32_t ShowScienceReport(uint32_t ret, uint16_t nation) {
  return noted(VM_FN(ShowScienceReport), ret, "ShowScienceReport", nation);
}
uint32_t ShowWondersOfTheWorld(uint32_t ret) {
  return noted(VM_FN(ShowWondersOfTheWorld), ret, "ShowWondersOfTheWorld");
}
uint32_t ShowTopFiveCities(uint32_t ret) { return noted(VM_FN(ShowTopFiveCities), ret, "ShowTopFiveCities"); }
