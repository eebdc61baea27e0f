// The active-unit loop with the synthetic edition's dialog templates: the rate dialogs take the line
// the player chooses, and a click on the human's own stack opens the stack dialog at its watched site.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/units/units_active_loop.h"
#include "game/units/units_stack_dialog.h"
#include "game/units/units_standins.h"
#include "shell_dialog_fixture.h"
#include "units_player_script.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_queue.h"

namespace {

constexpr uint16_t kHuman = 1, kComputer = 2;
constexpr uint32_t kMenuZ = 0x12200156, kStackDialogOpen = 0x11C030C0, kStackDialogSite = 0x11F00BFF;
constexpr uint16_t kFirstChoiceId = 500, kOkItem = 101, kWmChar = 0x102;

class LoopDialogTest : public ShellDialogTest {
 protected:
  void SetUp() override {
    ShellDialogTest::SetUp();
    loop_world(world());
    timer_ = SetTimer(0, 0, 5, VM_FROM(TimerProc));
    ASSERT_NE(timer_, 0);
    player_.install();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &LoopDialogTest::on_event, this}), 0);
  }
  void TearDown() override {
    KillTimer(0, timer_);
    ShellDialogTest::TearDown();
  }

  // A text dialog's menu takes the next chosen line, then OK; the stack dialog is closed with Enter.
  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<LoopDialogTest*>(context);
    const auto dialog = [] { return window_of(gg_read32(gg::g_currentDialogPort)); };
    if (e.phase == kVmHookEventEntry && e.callee == kMenuZ) {
      if (!self->lines_.empty()) {
        w16_queue_post(dialog(), kW16WmCommand, static_cast<uint16_t>(kFirstChoiceId + self->lines_.front()), 0, 0, 0);
        self->lines_.erase(self->lines_.begin());
      }
      w16_queue_post(dialog(), kW16WmCommand, kOkItem, 0, 0, 0);
    }
    if (e.phase == kVmHookEventLeave && e.return_address == kStackDialogOpen) w16_queue_post(dialog(), kWmChar, 13, 0, 0, 0);
    if (e.phase == kVmHookEventEntry && e.return_address == kStackDialogSite)
      self->stacks_.push_back({kProbeCallSites[e.site].label, s16(vm_read16(vm_far(kVmDataSelector, e.args))),
                               s16(vm_read16(vm_far(kVmDataSelector, e.args + 2)))});
  }

  void move(uint16_t nation) { call_(MoveQorUnits, VM_FN(MoveQorUnits), w(nation)); }

  struct Stack {
    std::string site;
    int16_t nation, unit;
  };
  ScriptedPlayer player_;
  uint16_t timer_ = 0;
  std::vector<uint16_t> lines_;
  std::vector<Stack> stacks_;
};

TEST_F(LoopDialogTest, TheRateDialogsTakeTheChosenLine) {
  world().unit(kHuman, 0, 1, 15, 15);
  struct Case {
    uint16_t key, tax, science, line;
    uint16_t want_tax, want_science;
    const char* what;
  };
  // Tax 4 and science 5 leave luxury 1: tax line 2 keeps it and gives science 7; luxury line 3
  // gives science 3.
  for (const Case& c : {Case{'+', 4, 5, 2, 2, 7, "tax"}, Case{'_', 4, 5, 3, 4, 3, "luxury"}}) {
    gg_write16(gg::g_taxRate, kHuman, c.tax);
    gg_write16(gg::g_scienceRate, kHuman, c.science);
    unit_record(kHuman, 0).set_moves_left(3);
    lines_ = {c.line};
    player_.inputs = {key_input(c.key)};
    move(kHuman);
    EXPECT_TRUE(lines_.empty()) << c.what << ": the dialog was shown";
    EXPECT_EQ(gg_read16(gg::g_taxRate, kHuman), c.want_tax) << c.what;
    EXPECT_EQ(gg_read16(gg::g_scienceRate, kHuman), c.want_science) << c.what;
  }
}

TEST_F(LoopDialogTest, AClickOnTheHumansOwnStackOpensItsDialogAtItsWatchedSite) {
  world().unit(kHuman, 0, 1, 15, 15);
  world().unit(kHuman, 1, 1, 17, 15).set_status(0x01);
  world().unit(kComputer, 0, 1, 19, 15);
  // A click on the human's sentry opens the stack; one on the computer's unit only centres the view.
  player_.inputs = {click_input(1, 7 * 32 + 5, 5 * 32 + 5), click_input(1, 9 * 32 + 5, 5 * 32 + 5)};
  move(kHuman);
  ASSERT_EQ(stacks_.size(), 1u);
  EXPECT_EQ(stacks_[0].site, "ShowUnitStackDialog@11F0:0BFA");
  EXPECT_EQ(stacks_[0].nation, kHuman);
  EXPECT_EQ(stacks_[0].unit, 1) << "the unit found on the square";
  EXPECT_NE(gg_word(gg::g_mapViewLeft), 10u) << "re-centred by the second click";
}

}  // namespace
