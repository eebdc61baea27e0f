// The active unit's blinking on the virtual clock: the unit vanishes in the second half of every
// second and comes back in the first, a key during the gap draws it back at once, and the end-of-turn
// prompt blinks alone.
#include <gtest/gtest.h>

#include <vector>

#include "units_loop_fixture.h"
#include "w16/kernel/w16_clock.h"

namespace {

constexpr uint32_t kDrawUnit = 0x11100DBA, kPlotSmMapSquare = 0x121007AE, kCopyPortToWindow = 0x10D00854;
constexpr uint32_t kBlinkPoll = 0x11C011A7;

class BlinkTest : public ActiveLoopTest {
 protected:
  struct Seen {
    uint32_t callee;
    uint16_t colour;  // PlotSmMapSquare's colour
    uint32_t tick;    // TickCount's value at the call
  };

  void SetUp() override {
    ActiveLoopTest::SetUp();
    player_.answers = false;
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &BlinkTest::on_call, this}), 0);
  }

  // Within the few ticks one step of w16's clock (a timer-chip tick, 55 ms) takes past the mark.
  static bool just_after(uint32_t tick, uint32_t remainder) { return (tick % 60 + 60 - remainder) % 60 <= 4; }
  static uint32_t ticks() { return static_cast<uint32_t>(static_cast<uint64_t>(w16_tick_count()) * 60 / 1000); }

  // Each poll of the wait lets a millisecond pass; the key arrives at the first poll at or after key_tick_.
  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<BlinkTest*>(context);
    if (e.phase != kVmHookEventEntry || !self->blinking_) return;
    if (e.callee == kDrawUnit || e.callee == kPlotSmMapSquare || e.callee == kCopyPortToWindow) {
      const uint16_t colour = e.callee == kPlotSmMapSquare ? vm_read16(vm_far(kVmDataSelector, e.args + 4)) : 0;
      self->seen_.push_back({e.callee, colour, ticks()});
    }
    if (e.return_address == kBlinkPoll) {
      w16_advance_clock(1000);
      if (!self->key_given_ && ticks() >= self->key_tick_) {
        self->key_given_ = true;
        self->key_at_ = ticks();
        const uint16_t n = gg_word(gg::g_keyQueueCount);
        gg_write16(gg::g_keyQueue, n, ' ');
        gg_set_word(gg::g_keyQueueCount, n + 1u);
      }
    }
  }

  // Waits from the start of a second; the key comes key_after ticks on.
  void blink(uint16_t unit, uint32_t key_after) {
    gg_set_word(gg::g_keyQueueCount, 0);
    while (ticks() % 60 != 0) w16_advance_clock(1000);
    key_tick_ = ticks() + key_after;
    blinking_ = true;
    call_(BlinkActiveUnitUntilInput, VM_FN(BlinkActiveUnitUntilInput), w(kHuman), w(unit));
    blinking_ = false;
  }

  std::vector<Seen> seen_;
  bool blinking_ = false, key_given_ = false;
  uint32_t key_tick_ = 0, key_at_ = 0;
};

TEST_F(BlinkTest, TheUnitIsGoneInTheSecondHalfOfEverySecondAndAKeyInTheGapDrawsItAtOnce) {
  unit(kHuman, 0, 1, 15, 15);
  const uint16_t flash = gg_read8(gg::g_egaToSystemColor, 15), land = gg_read8(gg::g_egaToSystemColor, 6);
  ASSERT_NE(flash, land);
  // The key comes ten ticks into the third second's gap.
  blink(0, 2 * 60 + 41);
  EXPECT_EQ(s16(gg_word(gg::g_activeUnitX)), 15);
  EXPECT_EQ(s16(gg_word(gg::g_activeUnitY)), 15);

  // Gone (the small map flashes) at remainder 31, back (drawn, its ground again) at remainder 0.
  std::vector<Seen> blinks;
  for (const Seen& s : seen_)
    if (s.callee == kPlotSmMapSquare) blinks.push_back(s);
  ASSERT_GE(blinks.size(), 4u);
  for (size_t i = 0; i + 1 < blinks.size(); ++i) {
    const bool gone = i % 2 == 0;
    SCOPED_TRACE(i);
    EXPECT_EQ(blinks[i].colour, gone ? flash : land);
    EXPECT_TRUE(just_after(blinks[i].tick, gone ? 31 : 0)) << blinks[i].tick % 60;
    if (i >= 2) { EXPECT_NEAR(blinks[i].tick - blinks[i - 2].tick, 60, 4) << "once a second"; }
  }
  // The key came while the unit was gone: it is drawn and its square coloured again at that tick.
  EXPECT_TRUE(just_after(key_at_, 41)) << key_at_ % 60;
  ASSERT_EQ(blinks.size() % 2, 0u) << "the last blink before the key took the unit away";
  EXPECT_EQ(blinks.back().colour, land);
  EXPECT_LE(blinks.back().tick - key_at_, 1u) << "not at the end of the gap";
  ASSERT_GE(seen_.size(), 2u);
  EXPECT_EQ(seen_[seen_.size() - 2].callee, kDrawUnit);
  EXPECT_LE(seen_[seen_.size() - 2].tick - key_at_, 1u);
}

TEST_F(BlinkTest, TheEndOfTurnPromptBlinksAloneAndTheActiveSquareIsKept) {
  gg_set_word(gg::g_activeUnitX, 7);
  gg_set_word(gg::g_activeUnitY, 8);
  blink(128, 150);
  std::vector<uint32_t> copies;
  for (const Seen& s : seen_) {
    EXPECT_EQ(s.callee, kCopyPortToWindow) << "neither the map nor the small map is touched";
    copies.push_back(s.tick % 60);
  }
  // Lit at remainder 31, dimmed at 0, over the 2.5 seconds waited.
  ASSERT_GE(copies.size(), 4u);
  for (size_t i = 0; i < copies.size(); ++i) EXPECT_TRUE(just_after(copies[i], i % 2 == 0 ? 31 : 0)) << i;
  EXPECT_EQ(gg_word(gg::g_activeUnitX), 7u);
  EXPECT_EQ(gg_word(gg::g_activeUnitY), 8u);
}

}  // namespace
