// The fixture of the active-unit loop's tests: the game functions' machine with an all-land world
// of nations 1 (the human, who sees everything) and 2, the game's timer running on the virtual clock,
// a view of 15 x 10 squares from (10, 10), a scripted player, and the computer's orders from a table.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/shell/shell_setup.h"
#include "game/units/units_active_loop.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_standins.h"
#include "game_function_test.h"
#include "units_player_script.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_queue.h"

class ActiveLoopTest : public GameFunctionTest {
 protected:
  static constexpr uint16_t kHuman = 1, kComputer = 2;
  static constexpr int16_t kViewLeft = 10, kViewTop = 10, kViewCols = 15, kViewRows = 10;

  void SetUp() override {
    GameFunctionTest::SetUp();
    // What an earlier suite's windows may have left to dispatch: their messages and timers.
    w16_queue_reset();
    w16_clock_reset(0);
    loop_world(world());
    gg_set_word(gg::g_gameTurn, 5);
    gg_set_word(gg::g_gameYear, 0xF060);
    timer_ = SetTimer(0, 0, 5, VM_FROM(TimerProc));
    ASSERT_NE(timer_, 0);
    player_.install();
    call_.also_watch(kChooseAiUnitOrder, "ChooseAiUnitOrder", kVmHookOnEntry);
  }

  void TearDown() override {
    KillTimer(0, timer_);
    GameFunctionTest::TearDown();
  }

  // How often the computer's rules were asked for an order since the last forget_entries().
  size_t computer_asked() const { return entered(kChooseAiUnitOrder).size(); }
  static constexpr uint32_t kChooseAiUnitOrder = 0x10781480;

  // The nation's movement; its answer.
  int16_t move(uint16_t nation) { return s16(call_(MoveQorUnits, VM_FN(MoveQorUnits), w(nation))); }
  UnitRecord unit(uint16_t nation, uint16_t slot, uint16_t type, uint16_t x, uint16_t y, uint8_t status = 0) {
    const UnitRecord u = world().unit(nation, slot, type, x, y);
    u.set_status(status);
    return u;
  }
  // The texts of the error notes shown since the last forget_entries().
  std::vector<std::string> notes() const {
    constexpr uint32_t kShowErrorNote = 0x10E007E8;
    std::vector<std::string> out;
    for (const Entry& e : entries_)
      if (e.callee == kShowErrorNote)
        out.push_back(read_text(static_cast<uint16_t>(e.words[0]) | static_cast<uint32_t>(static_cast<uint16_t>(e.words[1])) << 16));
    return out;
  }
  // The labels of the watched call sites of segment 11F0 entered, in order.
  std::vector<std::string> sites() const {
    std::vector<std::string> out;
    for (const CallEvent& e : call_.events())
      if (e.phase == kVmHookEventEntry && e.site >= 0 && (e.return_address >> 16) == 0x11F0)
        out.push_back(kProbeCallSites[e.site].label);
    return out;
  }

  ScriptedPlayer player_;
  uint16_t timer_ = 0;
};
