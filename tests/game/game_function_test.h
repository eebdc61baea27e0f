// The fixture of the game functions' tests: the runtime's data, the synthetic rule set and an
// empty world (all ocean), the calls made as 16-bit code makes them with their draws and watched
// events, and the stand-ins' notes cleared.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/game_globals.h"
#include "game/map/map_standins.h"
#include "game/world/world_standins.h"
#include "support/game_call.h"
#include "support/game_world.h"
#include "support/rt_fixture.h"

class GameFunctionTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    world_.emplace();
    map_standin_notes = MapStandinNotes{};
    world_standin_clear_resources();
  }
  void TearDown() override {
    world_standin_clear_resources();
    RuntimeTest::TearDown();
  }

  GameWorld& world() { return *world_; }
  static int16_t s16(uint32_t v) { return static_cast<int16_t>(v); }
  static Word w(int32_t v) { return Word{static_cast<uint16_t>(v)}; }

  GameCall call_;
  std::optional<GameWorld> world_;
};
