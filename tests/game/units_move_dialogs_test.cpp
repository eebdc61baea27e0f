// The moves' questions answered through the synthetic edition's dialog templates: the human short of
// movement who says yes attacks, and the caravan's choice of a trade route or the wonder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/units/units_active_loop.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_standins.h"
#include "shell_dialog_fixture.h"
#include "units_player_script.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_queue.h"

namespace {

constexpr uint16_t kMoverHuman = 1;
constexpr uint32_t kMoverMenuZ = 0x12200156, kMoverResolveCombat = 0x10500000;
constexpr uint16_t kMoverFirstChoice = 500, kMoverOk = 101;

class MoveDialogTest : public ShellDialogTest {
 protected:
  void SetUp() override {
    ShellDialogTest::SetUp();
    loop_world(world());
    gg_set_word(gg::g_disablePopulationNews, 1);  // the status window's news of the cities' people aside
    timer_ = SetTimer(0, 0, 5, VM_FROM(TimerProc));
    ASSERT_NE(timer_, 0);
    player_.install();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &MoveDialogTest::on_event, this}), 0);
  }
  void TearDown() override {
    KillTimer(0, timer_);
    ShellDialogTest::TearDown();
  }
  // Each text dialog's menu takes the next chosen line, then OK.
  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<MoveDialogTest*>(context);
    if (e.phase == kVmHookEventEntry && e.callee == kMoverResolveCombat) ++self->fights_;
    if (e.phase != kVmHookEventEntry || e.callee != kMoverMenuZ) return;
    const uint16_t dialog = window_of(gg_read32(gg::g_currentDialogPort));
    if (!self->lines_.empty()) {
      w16_queue_post(dialog, kW16WmCommand, static_cast<uint16_t>(kMoverFirstChoice + self->lines_.front()), 0, 0, 0);
      self->lines_.erase(self->lines_.begin());
    }
    w16_queue_post(dialog, kW16WmCommand, kMoverOk, 0, 0, 0);
  }
  void move(uint16_t nation) { call_(MoveQorUnits, VM_FN(MoveQorUnits), w(nation)); }

  ScriptedPlayer player_;
  uint16_t timer_ = 0;
  std::vector<uint16_t> lines_;
  int fights_ = 0;
};

TEST_F(MoveDialogTest, AHumanShortOfMovementWhoSaysYesAttacks) {
  for (uint16_t x = 15; x <= 17; ++x) world().improve(x, 15, 0x08);
  world().unit(3, 0, 1, 18, 15);
  // The two have met lately: no audience comes between the question and the fight.
  gg_write16(gg::g_diplomacyStatus, kMoverHuman * 8u + 3, 0x0001);
  gg_write16(gg::g_diplomacyStatus, 3 * 8u + kMoverHuman, 0x0001);
  gg_write16(gg::g_qorContactTurn, 3, gg_word(gg::g_gameTurn));
  world().unit(kMoverHuman, 0, 1, 15, 15);
  lines_ = {1};
  player_.inputs = {key_input('6'), key_input('6'), key_input('6')};
  move(kMoverHuman);
  EXPECT_TRUE(lines_.empty()) << "the question was asked";
  EXPECT_EQ(fights_, 1);
}

TEST_F(MoveDialogTest, TheCaravansChoiceTradesOrHelpsTheWonder) {
  world().city(0, 10, 30, kMoverHuman, 3);  // home
  const CityRecord far = world().city(1, 22, 30, kMoverHuman, 3);
  far.set_shields(7);
  struct Case {
    uint16_t line;
    bool traded;
    int16_t shields;
  };
  // The caravan costs 5: the wonder gets 50 shields.
  call_.also_watch(VM_FROM(EstablishTradeRoute), "EstablishTradeRoute", kVmHookOnEntry);
  for (const Case& c : {Case{1, true, 7}, {2, false, 57}}) {
    SCOPED_TRACE(c.line);
    far.set_shields(7);
    world().unit(kMoverHuman, 0, 27, 21, 30).set_home_city(0);
    forget_entries();
    lines_ = {c.line};
    player_.inputs = {key_input('6')};
    move(kMoverHuman);
    EXPECT_TRUE(lines_.empty());
    EXPECT_EQ(entered(VM_FROM(EstablishTradeRoute)).size(), c.traded ? 1u : 0u);
    EXPECT_EQ(static_cast<int16_t>(far.shields()), c.shields);
    EXPECT_EQ(unit_record(kMoverHuman, 0).type(), 255) << "the caravan is used up";
  }
}

}  // namespace
