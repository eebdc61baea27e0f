// The unit stack dialog: the rows it is grown to, a row picked and woken, the best defender when
// nothing is picked, presses that pick nothing, and Enter.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/units/units_stack_dialog.h"
#include "shell_dialog_fixture.h"
#include "w16/user/w16_queue.h"

namespace {

constexpr uint16_t kNation = 1;
constexpr uint16_t kWmLButtonDown = 0x201, kWmLButtonUp = 0x202, kWmCommand = 0x111, kStackWmChar = 0x102;

class StackDialogTest : public ShellDialogTest {
 protected:
  void SetUp() override {
    ShellDialogTest::SetUp();
    world().human(kNation);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &StackDialogTest::on_open, this}), 0);
  }
  // Once the dialog is open, the player's messages are posted to it.
  static void on_open(void* context, const CallEvent& event) {
    auto* self = static_cast<StackDialogTest*>(context);
    if (event.callee == VM_FN(DrawUnitStackList)->address && event.phase == 1) {
      self->list_sites_.push_back(event.site);
      self->list_returns_.push_back(event.return_address);
    }
    if (event.callee != kGrDialogOpenAddress || event.phase != 2 || event.return_address != 0x11C030C0u) return;
    self->dialog_ = static_cast<uint16_t>(vm_read16(gg_read32(gg::g_currentDialogPort)));
    for (const auto& post : self->script_) post(self->dialog_);
  }
  static std::function<void(uint16_t)> press(int16_t x, int16_t y) {
    return [x, y](uint16_t d) {
      const uint32_t at = static_cast<uint16_t>(x) | static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16;
      w16_queue_post(d, kWmLButtonDown, 1, at, 0, 0);
      w16_queue_post(d, kWmLButtonUp, 0, at, 0, 0);
    };
  }
  // Pressed at one point, released at another.
  static std::function<void(uint16_t)> drag(int16_t x0, int16_t y0, int16_t x1, int16_t y1) {
    return [=](uint16_t d) {
      w16_queue_post(d, kWmLButtonDown, 1, static_cast<uint16_t>(x0) | static_cast<uint32_t>(y0) << 16, 0, 0);
      w16_queue_post(d, kWmLButtonUp, 0, static_cast<uint16_t>(x1) | static_cast<uint32_t>(y1) << 16, 0, 0);
    };
  }
  static std::function<void(uint16_t)> message(uint16_t msg, uint16_t wparam) {
    return [msg, wparam](uint16_t d) { w16_queue_post(d, msg, wparam, 0, 0, 0); };
  }
  int16_t show(uint16_t unit) {
    return static_cast<int16_t>(call_(ShowUnitStackDialog, VM_FN(ShowUnitStackDialog), w(kNation), w(unit)));
  }
  static constexpr uint32_t kGrDialogOpenAddress = 0x1098124F;
  std::vector<std::function<void(uint16_t)>> script_;
  uint16_t dialog_ = 0;
  std::vector<int16_t> list_sites_;  // the call-site records of the list's redraws
  std::vector<uint32_t> list_returns_;  // and where they return to
};

TEST_F(StackDialogTest, APickedRowIsReturnedAndWokenAndNoPickGivesTheBestDefender) {
  world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '1')));
  const UnitRecord a = world().unit(kNation, 0, 1, 20, 20);
  const UnitRecord b = world().unit(kNation, 1, 4, 20, 20);  // the better defender
  const UnitRecord c = world().unit(kNation, 2, 0, 20, 20);
  c.set_status(0x40 | 0x01);
  c.set_moves_left(0);
  c.set_goto_x(30);
  (void)a;

  // The ring from unit 0 runs 0, 2, 1 (each unit made joins right after the lowest slot): row 1 is
  // the settlers; then the button.
  script_ = {press(10, 5 + 1 * 33 + 10), message(kWmCommand, 101)};
  EXPECT_EQ(show(0), 2);
  EXPECT_EQ(list_sites_, (std::vector<int16_t>{-1, 58})) << "the first drawing is not watched, the pick's redraw is";
  EXPECT_EQ(list_returns_, (std::vector<uint32_t>{0x11C032A4, 0x11C0334F})) << "each drawing from its own site";
  EXPECT_EQ(c.status(), 0x00) << "woken, its orders cleared";
  EXPECT_EQ(c.moves_left(), 3) << "work orders: full movement back";
  EXPECT_EQ(c.goto_x(), 0xFF);
  EXPECT_GE(gg_word(gg::g_unitStackDlgMaxRows), 3u);

  // Closed at once: the square's best defender.
  script_ = {message(kWmCommand, 101)};
  EXPECT_EQ(show(0), 1);
  EXPECT_EQ(b.status(), 0x00);

  // A press below the last row, or one begun on the button column and released on row 1, picks
  // nothing; Enter closes.
  c.set_status(0x01);
  script_ = {press(10, 5 + 3 * 33 + 5), drag(150, 5 + 33 + 10, 10, 5 + 33 + 10), message(kStackWmChar, 13)};
  EXPECT_EQ(show(0), 1);
  EXPECT_EQ(c.status(), 0x01) << "nobody woken";
}

TEST_F(StackDialogTest, TheRowsAreCappedAndAHomeCityOf255IsNone) {
  world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '1')));
  gg_set_word(gg::g_unitStackDlgMaxRows, 2);
  for (uint16_t s = 0; s < 4; ++s) world().unit(kNation, s, 1, 20, 20);
  vm_write8(gg_addr(gg::g_messageText), 0);
  // Drawn straight into a port: two rows however long the stack, each with its home city as none.
  call_(DrawUnitStackList, VM_FN(DrawUnitStackList), w(kNation), w(0), w(3));
  EXPECT_EQ(GameWorld::text(gg::g_messageText), GameWorld::text(gg::g_strNoCity)) << "home 255 reads as -1";
  EXPECT_EQ(s16(call_(DrawUnitStackList, VM_FN(DrawUnitStackList), w(kNation), w(0), w(1))), 3);
  // The ring runs 0, 3, 2, 1: row 2 lies past the cap of two, so it picks nobody.
  unit_record(kNation, 2).set_status(0x01);
  const int16_t best = s16(call_(DrawUnitStackList, VM_FN(DrawUnitStackList), w(kNation), w(0), w(0xFFFF)));
  EXPECT_EQ(s16(call_(DrawUnitStackList, VM_FN(DrawUnitStackList), w(kNation), w(0), w(2))), best);
  EXPECT_EQ(unit_record(kNation, 2).status(), 0x01);
}

// A ring that never comes back (0 -> 1 -> 1) under a cap taller than any stack: the rows end after
// a nation's slots, the last of them still the bent unit.
TEST_F(StackDialogTest, ABentRingEndsAfterANationsSlots) {
  world().map(std::vector<std::string>(kMapHeight, std::string(kMapWidth, '1')));
  gg_set_word(gg::g_unitStackDlgMaxRows, 300);
  for (uint16_t s = 0; s < 2; ++s) world().unit(kNation, s, 1, 20, 20);
  unit_record(kNation, 1).set_next_in_stack(1);
  const int16_t best = s16(call_(DrawUnitStackList, VM_FN(DrawUnitStackList), w(kNation), w(0), w(0xFFFF)));
  EXPECT_EQ(s16(call_(DrawUnitStackList, VM_FN(DrawUnitStackList), w(kNation), w(0), w(kGgUnitSlots - 1))), 1);
  EXPECT_EQ(s16(call_(DrawUnitStackList, VM_FN(DrawUnitStackList), w(kNation), w(0), w(kGgUnitSlots))), best);
}

}  // namespace
