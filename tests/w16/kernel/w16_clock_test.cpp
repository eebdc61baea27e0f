// The virtual clock: tick arithmetic against worked values, GetTickCount's 54/55 ms steps, and
// the timers' grid, their fired flag, automatic ids and the saved state record.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "support/host_input_double.h"
#include "support/present_recorder.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_input.h"
#include "w16/w16_stubs.h"

namespace {

// The first virtual microsecond at which the timer chip shows tick k.
uint64_t us_for_tick(uint64_t k) { return (k * 65536000000ull + 1193181u) / 1193182u; }

// Moves the clock forward to the first microsecond of tick k. It works out the remaining time
// itself, so it stays exact after GetTickCount calls that each used up 50 microseconds. An earlier
// tick would make the unsigned difference wrap to a huge advance, hence the check before it. A
// failed ASSERT leaves only this helper, not the calling test.
void advance_to_tick(uint64_t k) {
  const uint64_t target = us_for_tick(k);
  ASSERT_GE(target, w16_virtual_us());
  w16_advance_clock(target - w16_virtual_us());
  ASSERT_EQ(w16_ticks_now(), k);
}

// Filter for w16_take_timer: accepts a timer whose window equals the argument handed to that call.
int32_t same_window(uint16_t argument, uint16_t timer_window) { return argument == timer_window; }

class W16Clock : public ::testing::Test {
 protected:
  // Ids and due ticks below are written as plain numbers, which holds only because time, the timer
  // table and the automatic id counter start afresh here.
  void SetUp() override { w16_clock_reset(0); }

  PresentRecorder present_;
};

}  // namespace

TEST(W16ClockMath, ConversionsMatchWorkedValues) {
  // Rounds up with a minimum of one tick. A tick lasts about 54.925 ms, so 54 ms fits in one, 55
  // ms needs two, and 1000 ms (18.2 ticks) needs 19.
  struct {
    uint16_t ms;
    uint32_t ticks;
  } const ms_cases[] = {{0, 1}, {1, 1}, {54, 1}, {55, 2}, {1000, 19}, {65535, 1194}};
  for (const auto& c : ms_cases) EXPECT_EQ(w16_ms_to_ticks(c.ms), c.ticks) << c.ms << " ms";

  struct {
    uint16_t n;
    uint32_t ms;
  } const sixtieth_cases[] = {{0, 0}, {1, 17}, {60, 1000}, {0x7FFF, 546117}};
  for (const auto& c : sixtieth_cases) EXPECT_EQ(w16_sixtieths_to_ms(c.n), c.ms) << c.n << "/60 s";

  // Elapsed time rounds down, the opposite of periods: tick 1 begins at 54,925.4 us, so 54,925 is
  // still tick 0 and 54,926 is tick 1.
  EXPECT_EQ(w16_us_to_ticks(54925), 0u);
  EXPECT_EQ(w16_us_to_ticks(54926), 1u);
  EXPECT_EQ(w16_us_to_ticks(1000000), 18u);  // 18.2 ticks a second
  EXPECT_EQ(w16_us_to_ticks(3600000000ull), 65543u);
}

TEST_F(W16Clock, GetTickCountStepsBy54Or55AndTakes50Microseconds) {
  w16_clock_reset(1000);
  HostInputDouble input;  // the pump's one look at the empty host ring shows that it ran
  w16_input_reset(kW16TimingClassic);
  // Taken after both resets, so that only the effects of the call under test are counted.
  const uint32_t pumps = input.pops, flushes = w16_flush_request_count, ticks = present_.ticks;
  EXPECT_EQ(GetTickCount(), 1000u);
  EXPECT_EQ(w16_virtual_us(), 50u);
  EXPECT_EQ(input.pops, pumps + 1);
  w16_input_reset(0);
  EXPECT_EQ(w16_flush_request_count, flushes + 1);
  EXPECT_EQ(present_.ticks, ticks + 1);
  EXPECT_EQ(GetTickCount(), 1000u);  // 50 microseconds did not cross a tick

  // The value is the start plus whole milliseconds, rounded down: ticks 1, 2 and 3 lie at 54.9,
  // 109.8 and 164.8 ms, giving steps of 54, 55 and 55.
  const uint32_t worked[] = {1000, 1054, 1109, 1164};
  uint32_t previous = 1000;
  int steps55 = 0;
  for (uint64_t k = 1; k <= 1000; ++k) {
    advance_to_tick(k);
    const uint32_t value = GetTickCount();
    if (k < 4) {
      EXPECT_EQ(value, worked[k]);
    }
    ASSERT_TRUE(value - previous == 54 || value - previous == 55) << "tick " << k << ": " << value - previous;
    steps55 += value - previous == 55;
    previous = value;
  }
  EXPECT_EQ(previous, 1000u + 54925u);
  // 1000 ticks last 54,925 whole ms. With 54 in each step that leaves 925 steps that need one
  // more.
  EXPECT_EQ(steps55, 925);
  EXPECT_EQ(w16_tick_count(), previous);  // reading without GetTickCount moves nothing
}

TEST_F(W16Clock, GetTickCountJustBeforeATickReturnsTheOldValueThenMovesOn) {
  // Starts at 54,896 us. The first call returns its value and then moves time to 54,946, past the
  // tick edge at 54,926, so the second call sees tick 1.
  w16_advance_clock(us_for_tick(1) - 30);
  EXPECT_EQ(GetTickCount(), 0u);  // read before the 50 microseconds cross into tick 1
  EXPECT_EQ(GetTickCount(), 54u);
}

TEST_F(W16Clock, AdvancesShorterThanATickFireNothingUntilTheTickChanges) {
  ASSERT_EQ(SetTimer(0x2000, 1, 1, 0x10080010), 1);
  EXPECT_EQ(w16_find_timer(0x2000, 1)->period_ticks, 1u);
  // 54 advances make 54,000 us, short of the edge at 54,926; the partial advances must add up and
  // not be lost.
  for (int i = 0; i < 54; ++i) w16_advance_clock(1000);
  EXPECT_EQ(w16_find_timer(0x2000, 1)->fired, 0);
  w16_advance_clock(1000);  // 55,000 us: tick 1
  EXPECT_EQ(w16_find_timer(0x2000, 1)->fired, 1);
  EXPECT_EQ(w16_find_timer(0x2000, 1)->due_tick, 2u);
}

TEST_F(W16Clock, OneTimerFiresOnceAcrossTenPeriodsAndStaysOnItsGrid) {
  ASSERT_EQ(SetTimer(0x2000, 7, 1000, 0), 7);
  const W16Timer* t = w16_find_timer(0x2000, 7);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->period_ticks, 19u);
  EXPECT_EQ(t->due_tick, 19u);

  // Tick 195 is 10 * 19 + 5, so the next grid point is 11 * 19 = 209. Counting 19 from the moment
  // of the late fire would give 214 instead.
  advance_to_tick(195);  // ten periods and five ticks in one advance
  EXPECT_EQ(t->fired, 1);
  EXPECT_EQ(t->due_tick, 209u);  // the first point of 19, 38, ... after tick 195

  W16TimerFire fire{};
  // The first argument 0 applies the filter to the second one, and the last argument 1 clears the
  // flag of the timer taken.
  ASSERT_EQ(w16_take_timer(0, 0x2000, same_window, &fire, 1), 1);
  EXPECT_EQ(fire.window, 0x2000);
  EXPECT_EQ(fire.id, 7);
  EXPECT_EQ(w16_take_timer(0, 0x2000, same_window, &fire, 1), 0);  // a flag, not a count

  advance_to_tick(208);
  EXPECT_EQ(t->fired, 0);
  advance_to_tick(209);
  EXPECT_EQ(t->fired, 1);
  EXPECT_EQ(t->due_tick, 228u);
}

TEST_F(W16Clock, SetTimerOnAnExistingPairRestartsItAndKeepsAPendingFire) {
  ASSERT_EQ(SetTimer(0x2004, 3, 55, 0), 3);
  // 55 ms is two ticks, so the timer has fired by now and is due again at tick 4. The restart at
  // tick 3 drops that due time and counts 19 from the current tick.
  advance_to_tick(2);
  ASSERT_EQ(w16_find_timer(0x2004, 3)->fired, 1);
  advance_to_tick(3);
  ASSERT_EQ(SetTimer(0x2004, 3, 1000, 0x10080020), 3);
  EXPECT_EQ(w16_active_timer_count(), 1u);
  const W16Timer* t = w16_find_timer(0x2004, 3);
  EXPECT_EQ(t->fired, 1);
  EXPECT_EQ(t->period_ticks, 19u);
  EXPECT_EQ(t->due_tick, 3u + 19u);
  EXPECT_EQ(t->procedure, 0x10080020u);
}

TEST_F(W16Clock, ANewTimerInAKilledSlotStartsUnfiredEvenIfTheOldOneHadFired) {
  ASSERT_EQ(SetTimer(0x2004, 3, 55, 0), 3);
  advance_to_tick(2);
  ASSERT_EQ(w16_find_timer(0x2004, 3)->fired, 1);
  ASSERT_EQ(KillTimer(0x2004, 3), 1);  // killed with its fire still pending
  ASSERT_EQ(SetTimer(0x2006, 4, 1000, 0), 4);
  EXPECT_EQ(w16_find_timer(0x2006, 4)->fired, 0);
  // With any window accepted the filter may be null, and the result record may be null too.
  EXPECT_EQ(w16_take_timer(1, 0, nullptr, nullptr, 1), 0);
}

TEST_F(W16Clock, WindowZeroTimersTakeAutomaticIdsThatWrapPastZero) {
  EXPECT_EQ(SetTimer(0, 99, 100, 0), 2);
  EXPECT_EQ(SetTimer(0, 99, 100, 0), 4);
  EXPECT_EQ(SetTimer(0, 5, 100, 0), 6);
  EXPECT_EQ(w16_active_timer_count(), 3u);
  EXPECT_EQ(KillTimer(0, 4), 1);  // killed by its automatic id
  EXPECT_EQ(KillTimer(0, 99), 0);

  // Ids go up by two from the last one issued. Killing each timer at once keeps the table from
  // filling during the more than 32,000 rounds; the step after 0xFFFE would be 0 in 16 bits and
  // goes to 2 instead.
  uint16_t id = 6;
  while (id != 0xFFFE) {
    id = SetTimer(0, 0, 10, 0);
    ASSERT_NE(id, 0);
    ASSERT_EQ(KillTimer(0, id), 1);
  }
  EXPECT_EQ(SetTimer(0, 0, 10, 0), 2);  // 0 is never handed out
}

TEST_F(W16Clock, FullTableRefusesWithoutTouchingTheAutomaticId) {
  for (uint16_t i = 0; i < kW16TimerCount; ++i) ASSERT_EQ(SetTimer(0x2000, i + 1, 100, 0), i + 1);
  EXPECT_EQ(SetTimer(0x2002, 1, 100, 0), 0);
  EXPECT_EQ(SetTimer(0, 0, 100, 0), 0);
  EXPECT_EQ(SetTimer(0x2000, 5, 200, 0), 5);  // an existing pair is still reused
  ASSERT_EQ(KillTimer(0x2000, 9), 1);
  // Id 2 is the first automatic id, so the refused call above did not use one up.
  EXPECT_EQ(SetTimer(0, 0, 100, 0), 2);
}

TEST_F(W16Clock, TakeTimerFiltersByWindowUnlessAnyWindowAndKillWindowTimersSparesOthers) {
  ASSERT_EQ(SetTimer(0x2000, 1, 1, 0x10080030), 1);
  ASSERT_EQ(SetTimer(0x2002, 2, 1, 0), 2);
  // Id 2 is also held by window 0x2002: ids need to differ only within one window.
  ASSERT_EQ(SetTimer(0, 0, 1, 0), 2);
  advance_to_tick(1);

  W16TimerFire fire{};
  ASSERT_EQ(w16_take_timer(0, 0x2002, same_window, &fire, 0), 1);
  EXPECT_EQ(fire.window, 0x2002);
  ASSERT_EQ(w16_take_timer(0, 0x2002, same_window, &fire, 0), 1);  // peeked, not removed
  ASSERT_EQ(w16_take_timer(1, 0x2002, nullptr, &fire, 1), 1);
  EXPECT_EQ(fire.window, 0x2000);
  EXPECT_EQ(fire.procedure, 0x10080030u);

  w16_kill_window_timers(0);
  // Window 0 is not treated as an owner here, so its timers survive the call.
  EXPECT_EQ(w16_active_timer_count(), 3u);
  w16_kill_window_timers(0x2002);
  EXPECT_EQ(w16_active_timer_count(), 2u);
  EXPECT_EQ(w16_find_timer(0x2002, 2), nullptr);
  // The earlier calls only peeked at this fire, so it was still pending and went away with its
  // timer.
  EXPECT_EQ(w16_take_timer(0, 0x2002, same_window, &fire, 1), 0);
}

TEST_F(W16Clock, SaveWritesOnlyWhatFitsAndZeroesInactiveEntries) {
  w16_clock_reset(0x11223344);
  w16_advance_clock(0x0102030405ull);
  std::vector<uint8_t> small(10, 0xEE);
  // The record is little endian: eight bytes of virtual microseconds, then the start value in
  // milliseconds. Ten bytes cut that second field after its low half, 44 33.
  EXPECT_EQ(w16_clock_save(small.data(), 10), 10u);
  EXPECT_EQ(small, (std::vector<uint8_t>{0x05, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0x44, 0x33}));

  ASSERT_EQ(SetTimer(0x2000, 0x0102, 1000, 0x10080040), 0x0102);
  ASSERT_EQ(SetTimer(0x2002, 9, 1000, 0), 9);
  ASSERT_EQ(KillTimer(0x2002, 9), 1);
  std::vector<uint8_t> full(400, 0xEE);
  ASSERT_EQ(w16_clock_save(full.data(), 400), kW16ClockSaveBytes);
  EXPECT_EQ(full[12], 2);  // next automatic id, 32 bits
  EXPECT_EQ(full[15], 0);
  // The header is 16 bytes and an entry 20: active, fired, window, id, two zero bytes, procedure,
  // period, due tick. The long advance above puts the due tick past 65,535, so its third byte is
  // tested with a value other than zero.
  const uint8_t* e0 = full.data() + 16;
  const uint32_t due = w16_ticks_now() + 19;
  const std::vector<uint8_t> expect0{1, 0, 0x00, 0x20, 0x02, 0x01, 0, 0, 0x40, 0x00, 0x08, 0x10,
                                     19, 0, 0, 0, static_cast<uint8_t>(due), static_cast<uint8_t>(due >> 8),
                                     static_cast<uint8_t>(due >> 16), static_cast<uint8_t>(due >> 24)};
  EXPECT_EQ(std::vector<uint8_t>(e0, e0 + 20), expect0);
  const uint8_t* e1 = full.data() + 36;  // killed: the window stays, the rest is zero
  EXPECT_EQ(std::vector<uint8_t>(e1, e1 + 20),
            (std::vector<uint8_t>{0, 0, 0x02, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(full[kW16ClockSaveBytes], 0xEE);
}
