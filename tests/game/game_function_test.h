// The fixture of the game functions' tests: the runtime's data, the synthetic rule set and an
// empty world (all ocean), the units' callbacks in the call-through table, the calls made as
// 16-bit code makes them with their draws and watched events, and the stand-ins' notes cleared.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/ai/ai_standins.h"
#include "game/game_globals.h"
#include "game/map/map_standins.h"
#include "game/reports/reports_standins.h"
#include "game/units/units_lifecycle.h"
#include "support/game_call.h"
#include "support/game_world.h"
#include "support/rt_fixture.h"

class GameFunctionTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    units_install_callbacks();
    world_.emplace();
    map_standin_notes = MapStandinNotes{};
    ai_standin_notes = AiStandinNotes{};
    reports_standin_notes = ReportsStandinNotes{};
  }

  GameWorld& world() { return *world_; }
  static int16_t s16(uint32_t v) { return static_cast<int16_t>(v); }
  static Word w(int32_t v) { return Word{static_cast<uint16_t>(v)}; }

  GameCall call_;
  std::optional<GameWorld> world_;
};
