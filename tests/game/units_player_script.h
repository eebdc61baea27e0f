// A player scripted for the active-unit loop: each time the loop waits for input (the blinking of its
// active unit or of the end-of-turn prompt begins) the next input is given, a key into the game's key
// queue or a click on the main map; when the script is used up, the fallback key (space: a unit ends
// its turn, the end-of-turn state ends). Each wait's unit is noted.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include <string>

#include "game/game_globals.h"
#include "game/units/units_standins.h"
#include "present/probe.h"
#include "support/game_world.h"

// The loop's world: all land, nations 1 (the human, who sees everything) and 2, no wonder built, the
// stand-ins' notes cleared, a view of 15 x 10 squares from (10, 10).
inline void loop_world(GameWorld& world) {
  units_standin_notes = UnitsStandinNotes{};
  world.map(std::vector<std::string>(kGgMapHeight, std::string(kGgMapWidth, '1')));
  world.alive(0x06);
  world.human(1);
  world.see_all(1);
  for (uint32_t i = 0; i < gg::g_wonderCities.count; ++i) gg_write16(gg::g_wonderCities, i, 0xFFFF);
  gg_set_word(gg::g_mapViewLeft, 10);
  gg_set_word(gg::g_mapViewTop, 10);
  gg_set_word(gg::g_mapViewCols, 15);
  gg_set_word(gg::g_mapViewRows, 10);
}

struct PlayerInput {
  uint16_t key = 0;     // a key code, or 0 for a click
  uint16_t button = 0;  // a click's button: 1 left, 2 right
  int16_t x = 0, y = 0;  // a click's position in the map window's client pixels
};
inline PlayerInput key_input(uint16_t key) { return PlayerInput{key, 0, 0, 0}; }
inline PlayerInput click_input(uint16_t button, int16_t x, int16_t y) { return PlayerInput{0, button, x, y}; }

class ScriptedPlayer {
 public:
  static constexpr uint32_t kBlink = 0x11C00EC2;
  static constexpr uint16_t kMapWindow = 0x7A10;  // a map window's handle where the test opens none

  void install() { ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &ScriptedPlayer::on_call, this}), 0); }

  std::deque<PlayerInput> inputs;
  uint16_t fallback = ' ';
  bool answers = true;                // false: waits are noted and left to the test
  uint32_t limit = 200;               // waits before the script gives up with a failure and quits
  std::vector<int16_t> waited_units;  // the unit of every wait, 128 for the end-of-turn prompt

 private:
  static void on_call(void* context, const CallEvent& event) {
    if (event.callee != kBlink || event.phase != kVmHookEventEntry) return;
    auto* self = static_cast<ScriptedPlayer*>(context);
    self->waited_units.push_back(static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, event.args + 2))));
    if (!self->answers) return;
    PlayerInput input = key_input(self->fallback);
    if (!self->inputs.empty()) {
      input = self->inputs.front();
      self->inputs.pop_front();
    }
    if (self->waited_units.size() > self->limit) {
      ADD_FAILURE() << "the loop outlived its script";
      gg_set_word(gg::g_quitRequested, 1);
      input = key_input(' ');
    }
    if (input.key != 0) {
      const uint16_t n = gg_word(gg::g_keyQueueCount);
      gg_write16(gg::g_keyQueue, n, input.key);
      gg_set_word(gg::g_keyQueueCount, n + 1u);
      return;
    }
    uint16_t window = vm_read16(gg_addr(gg::g_mapWindowPort));
    if (window == 0) {
      window = kMapWindow;
      vm_write16(gg_addr(gg::g_mapWindowPort), window);
    }
    gg_set_word(gg::g_mouseHwnd, window);
    gg_set_word(gg::g_mouseX, static_cast<uint16_t>(input.x));
    gg_set_word(gg::g_mouseY, static_cast<uint16_t>(input.y));
    gg_set_word(input.button == 1 ? gg::g_mouseButtonDown : gg::g_rightButtonDown, 1);
  }
};
