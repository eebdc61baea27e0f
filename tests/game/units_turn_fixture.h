// The fixture of the game turn's tests: the game functions' machine with no nation alive, no human,
// the year 4000 BC and turn 1, no wonders built, the historian far away, and the turn's stand-ins'
// notes cleared; every ProcessQorCitiesAndAiRates, ShowCityScreen, MoveQorUnits, ProcessQorGovernmentAndDiplomacy, AIAnalyzeQorStrategy and RebuildAiObjectives noted among them as it begins (with on_move run there), and a
// player who ends the human's movement at its first wait; a model of the runtime's generator to
// predict the draws; and readers of the stand-ins' notes (with the replay's menu and the conqueror
// ending) and the replay log.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ai/ai_diplomacy.h"
#include "game/ai/ai_objectives.h"
#include "game/ai/ai_strategy.h"
#include "game/cities/cities_pass.h"
#include "game/cities/cities_score.h"
#include "game/reports/reports_fame.h"
#include "game/reports/reports_history.h"
#include "game/units/units_active_loop.h"
#include "scenes_watch.h"
#include "game/units/units_standins.h"
#include "game/units/units_turn.h"
#include "game_function_test.h"
#include "machine/runtime/rt_dgroup.h"
#include "units_player_script.h"
#include "units_rand_model.h"

class TurnTest : public GameFunctionTest {
 protected:
  ScenesWatch scenes_;
  void SetUp() override {
    GameFunctionTest::SetUp();
    units_standin_notes = UnitsStandinNotes{};
    on_move = nullptr;
    call_.also_watch(VM_FROM(ProcessQorCitiesAndAiRates), "ProcessQorCitiesAndAiRates", kVmHookOnEntry);
    call_.also_watch(VM_FROM(ShowCityScreen), "ShowCityScreen", kVmHookOnEntry);
    call_.also_watch(VM_FROM(MoveQorUnits), "MoveQorUnits", kVmHookOnEntry);
    call_.also_watch(VM_FROM(ProcessQorGovernmentAndDiplomacy), "ProcessQorGovernmentAndDiplomacy", kVmHookOnEntry);
    call_.also_watch(VM_FROM(AIAnalyzeQorStrategy), "AIAnalyzeQorStrategy", kVmHookOnEntry);
    call_.also_watch(VM_FROM(RebuildAiObjectives), "RebuildAiObjectives", kVmHookOnEntry);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &TurnTest::on_turn_call, nullptr}), 0);
    player_.install();
    scenes_.listen();
    quiet_story_screens();
    world().alive(0);
    world().human(-1);
    // No nation in anarchy, so that the government step of a turn asks for no choice.
    for (uint32_t n = 0; n < kGgNations; ++n) gg_write16(gg::g_government, n, 1);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    set(gg::g_gameYear, -4000);
    set(gg::g_gameTurn, 1);
    set(gg::g_nextHistorianTurn, 30000);
    vm_fill_far(gg_addr(gg::g_replayLog), 0xEE, gg::g_replayLog.count);
    set(gg::g_replayLogLength, 0);
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &TurnTest::note_replay, this}), 0);
  }

  // The replay's menu, the conqueror ending, the historian, the power graph, the rating, the Hall of
  // Fame, the palace reward and the end screens are the game's own (with no dialog template each
  // shows nothing and ends at once): their calls join the stand-ins' notes, in order, with their
  // argument words.
  static void note_replay(void*, const CallEvent& e) {
    if (e.phase != kVmHookEventEntry) return;
    const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    if (e.callee == kRunReplayMenu) note_turn_call("RunReplayMenu");
    if (e.callee == kShowConquerorEnding) note_turn_call("ShowConquerorEnding");
    if (e.callee == VM_FROM(ShowHistorianReport)) note_turn_call("ShowHistorianReport");
    if (e.callee == VM_FROM(ShowPowerGraph)) note_turn_call("ShowPowerGraph");
    if (e.callee == VM_FROM(ShowQorvaniaScore)) note_turn_call("ShowQorvaniaScore", {word(0), word(1)});
    if (e.callee == VM_FROM(ShowQorvaniaRatingRanking)) note_turn_call("ShowQorvaniaRatingRanking", {word(0), word(1)});
    if (e.callee == VM_FROM(LoadHallOfFame)) note_turn_call("LoadHallOfFame");
    if (e.callee == VM_FROM(InsertHallOfFameEntry)) note_turn_call("InsertHallOfFameEntry", {word(0)});
    if (e.callee == kRunPalaceImprovement) note_turn_call("RunPalaceImprovement", {word(0)});
    if (e.callee == kShowSpaceshipArrival) note_turn_call("ShowSpaceshipArrival", {word(0)});
    if (e.callee == kShowQorvaniaDestroyed) note_turn_call("ShowQorvaniaDestroyed");
  }
  static constexpr uint32_t kRunReplayMenu = 0x11800000, kShowConquerorEnding = 0x1180152F;
  static constexpr uint32_t kRunPalaceImprovement = 0x11580000, kShowSpaceshipArrival = 0x11D80000,
                            kShowQorvaniaDestroyed = 0x11D8087F;
  // A palace with nothing to offer and no section to draw, so the reward reads no picture and closes at
  // once; a monochrome display, so the arrival cuts no ship frames before its window fails to open.
  static void quiet_story_screens() {
    for (uint32_t s = 0; s < gg::g_palaceSectionLevel.count; ++s) gg_write16(gg::g_palaceSectionLevel, s, s >= 9 ? 3 : 0xFFFF);
    gg_write16(gg::g_monochromeMode, 0, 1);
  }

  static void set(const GameGlobal& g, int32_t v, uint32_t i = 0) { gg_write16(g, i, static_cast<uint16_t>(v)); }
  static int16_t get(const GameGlobal& g, uint32_t i = 0) { return static_cast<int16_t>(gg_read16(g, i)); }

  void turn() { call_(ProcessGameTurn, VM_FN(ProcessGameTurn)); }
  // A city of the size for the nation in slot 100 + nation, in the map's last rows, so that the
  // survey of its turn finds the nation still in play. Its own turn changes nothing the turn's tests
  // read: its nation knows its squares (no famine: a citizen of size 1 lives on two squares of ocean)
  // and it builds a wonder taken long ago, so nothing is ever completed.
  void hold(uint16_t nation, uint8_t size = 1) {
    const uint16_t x = static_cast<uint16_t>(2 + 8 * nation);
    quiet(world().city(static_cast<uint16_t>(100 + nation), x, 46, nation, size));
  }
  void quiet(const CityRecord& c) {
    for (uint32_t k = 0; k < 21; ++k) {
      const int32_t sx = c.x() + static_cast<int16_t>(gg_read16(gg::g_cityRadiusDX, k));
      const int32_t sy = c.y() + static_cast<int16_t>(gg_read16(gg::g_cityRadiusDY, k));
      if (sy >= 0 && sy < 50) world().see(c.owner(), static_cast<uint16_t>((sx + 80) % 80), static_cast<uint16_t>(sy));
    }
    c.set_production(static_cast<uint8_t>(-45));
    gg_write16(gg::g_wonderCities, 21, 128);
  }
  void hold_all(uint16_t mask) {
    for (uint16_t n = 1; n < 8; ++n)
      if ((mask >> n & 1u) != 0) hold(n);
  }

  // Runs as each nation's movement begins, for what its moves would change.
  static inline void (*on_move)(int16_t nation) = nullptr;
  // The computer players' survey and objectives are the game's own: their calls join the stand-ins'
  // notes too.
  static void on_turn_call(void*, const CallEvent& event) {
    if (event.phase != kVmHookEventEntry) return;
    const auto nation = static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, event.args)));
    if (event.callee == VM_FROM(ProcessQorCitiesAndAiRates)) note_turn_call("ProcessQorCitiesAndAiRates", {nation});
    if (event.callee == VM_FROM(ShowCityScreen))
      note_turn_call("ShowCityScreen", {nation, static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, event.args + 2)))});
    if (event.callee == VM_FROM(ProcessQorGovernmentAndDiplomacy))
      note_turn_call("ProcessQorGovernmentAndDiplomacy", {nation});
    if (event.callee == VM_FROM(AIAnalyzeQorStrategy)) note_turn_call("AIAnalyzeQorStrategy", {nation});
    if (event.callee == VM_FROM(RebuildAiObjectives)) note_turn_call("RebuildAiObjectives", {nation});
    if (event.callee != VM_FROM(MoveQorUnits)) return;
    note_turn_call("MoveQorUnits", {nation});
    if (on_move) on_move(nation);
  }
  ScriptedPlayer player_;

  // The stand-ins' calls whose text begins with prefix, in order.
  static std::vector<std::string> calls(const std::string& prefix = "") {
    std::vector<std::string> out;
    for (const std::string& c : units_standin_notes.turn_calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
  static std::vector<uint8_t> replay(uint32_t n) {
    std::vector<uint8_t> out(n);
    vm_read_bytes(gg_byte_addr(gg::g_replayLog, 0), out.data(), n);
    return out;
  }

  // The runtime's generator and RandomBelow on it, apart from the machine.
  using Rand = UnitsRandModel;
  static void seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  static uint32_t seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }
};
