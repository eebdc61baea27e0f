// The fixture of the units' tests: a unit made as the game makes one, the members of a stack ring
// in walk order, a nation's sight of a square, and whether a watched call happened; no leader
// audience is in progress and no message picture is chosen.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "game/units/units_lifecycle.h"
#include "game_function_test.h"

class GameUnitsTest : public GameFunctionTest {
 protected:
  void SetUp() override {
    GameFunctionTest::SetUp();
    gg_set_word(gg::g_leaderMood, 0xFFFF);
    gg_set_word(gg::g_messagePicture, 0xFFFF);
  }

  // CreateUnit's slot (0xFFFF when refused).
  uint16_t create(uint16_t nation, uint16_t type, uint16_t x, uint16_t y) {
    return static_cast<uint16_t>(call_(CreateUnit, VM_FN(CreateUnit), w(nation), w(type), w(x), w(y)));
  }
  // The ring from a unit: the unit, then its nextInStack links until they come back (at most 128).
  static std::vector<uint16_t> ring(uint16_t nation, uint16_t unit) {
    std::vector<uint16_t> out{unit};
    for (uint16_t next = unit_record(nation, unit).next_in_stack(); next != 255 && next != unit && out.size() <= 128;
         next = unit_record(nation, next).next_in_stack())
      out.push_back(next);
    return out;
  }
  static bool seen(uint16_t x, uint16_t y, uint8_t mask) {
    return (gg_read8(gg::g_tileVisibility, x * 50u + y) & mask) != 0;
  }
  // The last call's watched events include this one ("Name>" on entry, "Name<" on exit).
  bool called(const std::string& event) const {
    const std::vector<std::string> t = call_.trace();
    return std::find(t.begin(), t.end(), event) != t.end();
  }
  // The squares RedrawMapSquare was called for since the last forget_entries().
  std::vector<std::pair<int16_t, int16_t>> redrawn() const { return entered(VM_FROM(RedrawMapSquare)); }
  bool redrawn(int16_t x, int16_t y) const {
    const auto r = redrawn();
    return std::find(r.begin(), r.end(), std::pair<int16_t, int16_t>{x, y}) != r.end();
  }
};
