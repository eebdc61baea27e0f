// The presentation hold on the host double's clock, the host's staleness driven through w16's
// relayout question and the idle total through the hold's reference: never without the own clock,
// the 8 s limit with its full repaint pass, fresh frames by their size, the idle ends, the 8 ms
// re-present, the wait for the Modern startup; the trace lines against a golden file.
#include <gtest/gtest.h>

#include "diag_support.h"
#include "pres_fixture.h"
#include "present/compose/pres_hold.h"
#include "present/compose/pres_passes.h"
#include "present/diag/present_trace.h"
#include "present/present_routines.h"
#include "w16/user/w16_input.h"

namespace {

int32_t& ph_stale() {
  static int32_t stale = 0;
  return stale;
}
int32_t& ph_startup() {
  static int32_t on = 0;
  return on;
}

class PresHoldTest : public PresFixture {
 protected:
  void SetUp() override {
    saved_routines_ = present_routines;
    present_routines.w16_relayout_needed = [](int32_t, int32_t) { return ph_stale(); };
    modern_routines.startup_active = [] { return ph_startup(); };
    ph_stale() = 0;
    ph_startup() = 0;
    pres_ctl.registry[kKindWindows] = &pres_windows_ops;
    pres_ctl.own_clock = 1;
    host_frame(640, 480);
    pres_ctl.held = 1;
    pres_hold_reset();
    presents_.presents.clear();
  }
  void TearDown() override {
    present_trace_close();
    present_routines = saved_routines_;
    ph_startup() = 0;
  }
  // The game idled this long since the hold's reference point.
  static void idled(uint64_t us) { pres_hold.idle_ref = w16_input_clock_total() - us; }
  // Steps 10 ms apart from t until the step lets the advance go on; the time it did.
  uint64_t step_until_end(uint64_t t, uint64_t limit) {
    for (; t <= limit; t += 10000) {
      at(t);
      if (pres_hold_step() == 0) return t;
    }
    return 0;
  }

  FakeCompositor comp_;
  PresentRoutines saved_routines_;
};

TEST_F(PresHoldTest, NeverWithoutTheOwnClockOrTheHeldLayout) {
  pres_ctl.own_clock = 0;
  pres_hold_event("hold-game");
  EXPECT_EQ(pres_hold.holding, 0);
  EXPECT_EQ(pres_hold_active(), 0);
  pres_ctl.own_clock = 1;
  pres_ctl.held = 0;
  pres_hold_event("hold-game");
  EXPECT_EQ(pres_hold.holding, 0);
  pres_ctl.held = 1;
  pres_hold_event("hold-game");
  EXPECT_EQ(pres_hold_active(), 1);
  pres_ctl.own_clock = 0;
  EXPECT_EQ(pres_hold_active(), 0) << "the clock switched off";
}

TEST_F(PresHoldTest, AStaleScreenEndsByTheLimitAtEightSecondsWithAFullRepaintPass) {
  ph_stale() = 1;
  at(1000000);
  pres_hold_event("hold-game");
  at(1000000 + 7990000);
  EXPECT_EQ(pres_hold_step(), 1);
  at(1000000 + 8000000);
  EXPECT_EQ(pres_hold_step(), 0);
  EXPECT_EQ(pres_hold.holding, 0);
  EXPECT_EQ(pres_hold_repaint_pending(), 1);
  EXPECT_EQ(pres_pass_full(), 1);
  EXPECT_EQ(pres_pass_pending(), 1);
  EXPECT_TRUE(rect_is(pres_host_damage(), Rect{0, 0, 640, 480}));
}

TEST_F(PresHoldTest, AFreshFrameCountsFrom16384Pixels) {
  at(2000000);
  pres_hold_event("hold-game");
  const Surface* s = pres_presented_surface();
  at(2100000);
  pres_hold.last_damage = Rect{0, 0, 200, 100};  // 20,000 pixels
  pres_hold_core_frame(s, 0);
  EXPECT_EQ(pres_hold.fresh_seen, 1);
  EXPECT_EQ(pres_hold.fresh_us, host_clock_us());
  const uint64_t fresh = pres_hold.fresh_us;
  idled(5000);
  const uint64_t ref = pres_hold.idle_ref;
  at(2200000);
  pres_hold.last_damage = Rect{0, 0, 100, 100};  // 10,000 pixels
  pres_hold_core_frame(s, 0);
  EXPECT_EQ(pres_hold.fresh_us, fresh);
  EXPECT_EQ(pres_hold.idle_ref, ref);
  pres_hold.last_damage = Rect{0, 0, 128, 128};  // 16,384: fresh again
  pres_hold_core_frame(s, 0);
  EXPECT_EQ(pres_hold.fresh_us, host_clock_us());
  EXPECT_EQ(pres_hold.idle_ref, w16_input_clock_total());
  // A stale screen forgets the fresh frame whatever its size.
  ph_stale() = 1;
  pres_hold_core_frame(s, 0);
  EXPECT_EQ(pres_hold.fresh_seen, 0);
}

TEST_F(PresHoldTest, TheIdleEnds) {
  struct Case {
    int32_t fresh;
    uint64_t idle_us, since_fresh_us;
    int32_t keeps;
  };
  const Case cases[] = {
      {0, 99999, 0, 1},  {0, 100000, 0, 0},                      // no frame: 100 ms of idle
      {1, 11999, 79999, 1}, {1, 12000, 0, 0}, {1, 0, 80000, 0},  // a frame: 12 ms idle or 80 ms since it
  };
  for (const Case& c : cases) {
    pres_hold_reset();
    at(3000000);
    pres_hold_event("hold-game");
    at(3100000);
    pres_hold.fresh_seen = c.fresh;
    pres_hold.fresh_us = host_clock_us() - c.since_fresh_us;
    idled(c.idle_us);
    EXPECT_EQ(pres_hold_step(), c.keeps) << c.fresh << " " << c.idle_us << " " << c.since_fresh_us;
    EXPECT_EQ(pres_hold.holding, c.keeps);
  }
}

TEST_F(PresHoldTest, TwoAdvancesFiveMillisecondsApartRepresentOnce) {
  ph_stale() = 1;
  at(4000000);
  pres_hold_event("hold-game");
  at(4100000);
  EXPECT_EQ(pres_hold_step(), 1);
  at(4105000);
  EXPECT_EQ(pres_hold_step(), 1);
  ASSERT_EQ(presents_.presents.size(), 1u);
  EXPECT_EQ(presents_.presents[0].reason, kPresentAdvance);
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{0, 0, 0, 0}));
  at(4108000);
  pres_hold_step();
  EXPECT_EQ(presents_.presents.size(), 2u);
}

TEST_F(PresHoldTest, TraceLinesOfAHoldThatWaitsForTheStartupThenEnds) {
  DiagFile file;
  at(10000000);
  ASSERT_EQ(present_trace_open(file.open(0)), 0);
  ph_stale() = 1;
  ph_startup() = 1;
  at(10500000);
  pres_hold_event("hold-one");
  for (uint64_t t = 10600000; t < 12000000; t += 100000) {
    at(t);
    EXPECT_EQ(pres_hold_step(), 0);
  }
  ph_startup() = 0;  // the wait ended at 11.9 s: the limit counts from there
  EXPECT_EQ(step_until_end(12000000, 20000000), 11900000u + 8000000u);
  pres_hold_event("hold-game");
  ph_stale() = 0;
  at(20000000);
  EXPECT_EQ(pres_hold_step(), 1);
  pres_hold.fresh_seen = 1;
  pres_hold.fresh_us = host_clock_us();
  EXPECT_EQ(step_until_end(20010000, 21000000), 20080000u);
  pres_hold_event("hold-game");
  pres_ctl.active_kind = kKindDos;  // another kind: the hold stops applying
  at(21000000);
  EXPECT_EQ(pres_hold_step(), 0);
  pres_ctl.active_kind = kKindWindows;
  present_trace_close();
  diag_expect_text(file.text(), diag_golden("present_hold.txt"));
}

}  // namespace
