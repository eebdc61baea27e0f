// The advance on an injected host clock: pending style and DOS instance switches, the throttled
// frames of presentations not shown, the skip while a compose is busy, the forced present after
// start-up and the back-off of slow presents.
#include <gtest/gtest.h>

#include "pres_fixture.h"
#include "w16/user/w16_input.h"

namespace {

class PresAdvance : public PresFixture {};

TEST_F(PresAdvance, APendingStyleSwitchesAtTheNextAdvanceWithAWholeShow) {
  register_fakes({2});
  host_frame(1280, 960);
  presents_.presents.clear();
  pres_ctl.pending_kind = kKindAmiga;

  pres_advance(100000);
  EXPECT_EQ(pres_ctl.active_kind, kKindAmiga);
  EXPECT_EQ(pres_ctl.pending_kind, -1);
  EXPECT_EQ(pres_ctl.switched_from, -1);
  ASSERT_EQ(presents_.presents.size(), 1u);
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{0, 0, 1280, 960}));
  EXPECT_EQ(presents_.presents[0].reason, kPresentRelayout);
  EXPECT_EQ(presents_.presents[0].pixels, fake_log().picture.pixels);

  // A kind that is not registered is dropped without a switch.
  pres_ctl.pending_kind = kKindSnes;
  pres_advance(200000);
  EXPECT_EQ(pres_ctl.active_kind, kKindAmiga);
  EXPECT_EQ(pres_ctl.pending_kind, -1);
}

TEST_F(PresAdvance, ABusyComposeSkipsTheWholeAdvance) {
  register_fakes({2});
  FakeCompositor comp;
  comp.busy = 1;
  pres_ctl.pending_kind = kKindAmiga;
  pres_advance(100000);
  EXPECT_EQ(pres_ctl.active_kind, kKindWindows);
  EXPECT_EQ(pres_ctl.pending_kind, kKindAmiga);
  EXPECT_EQ(comp.syncs, 0u);
  comp.busy = 0;
  pres_advance(100000);
  EXPECT_EQ(pres_ctl.active_kind, kKindAmiga);
}

TEST_F(PresAdvance, AnInstanceSwitchWaitsWhileTheShownInstanceHasOverlays) {
  FakeDos dos;
  FakeZoom zoom;
  dos.overlays = 2;
  pres_ctl.pending_dos_instance = 1;
  for (int32_t i = 0; i < 3; ++i) pres_advance(100000 * (i + 1));
  EXPECT_EQ(pres_ctl.pending_dos_instance, 1);
  EXPECT_EQ(dos.selects, 0u);
  dos.overlays = 0;
  pres_advance(500000);
  EXPECT_EQ(pres_ctl.pending_dos_instance, -1);
  EXPECT_EQ(dos.shown, 1);
  EXPECT_EQ(zoom.dos_instance, 1);
}

TEST_F(PresAdvance, PresentationsNotShownStepRarelyInGameplayAndNotAtAllWithRecentInput) {
  register_fakes({2, 3});
  FakeCompositor comp;  // recent input is judged while the compositor draws
  pres_ctl.active_kind = kKindAmiga;
  fake_log().gameplay = 1;
  pres_set_timing(1, 16667);
  auto atarist_frames = [] {
    int32_t n = 0;
    for (int32_t k : fake_log().framed) n += k == kKindAtarist;
    return n;
  };
  const struct {
    uint64_t at_us;
    int32_t atarist;  // frames of the atarist presentation so far
  } steps[] = {{10000000, 1}, {10016667, 1}, {11000000, 1}, {11999999, 1}, {12000000, 2}, {13500000, 2},
               {14000000, 3}};
  int32_t amiga = 0;
  for (const auto& s : steps) {
    at(s.at_us);
    pres_advance(0);
    ++amiga;
    EXPECT_EQ(atarist_frames(), s.atarist) << s.at_us;
  }
  EXPECT_EQ(static_cast<int32_t>(fake_log().framed.size()) - atarist_frames(), amiga) << "the shown one every time";

  const InputEvent key{kInputKeyDown, 0x41, 0, 0, 0, 0, 0, 0, 0};
  at(17000000);
  pres_note_input(&key);
  at(17300000);
  pres_advance(0);
  EXPECT_EQ(atarist_frames(), 3) << "input 0.3 s ago";
  at(21100000);
  pres_advance(0);
  EXPECT_EQ(atarist_frames(), 4) << "the pass the input started is long over";
}

TEST_F(PresAdvance, AfterStartUpTheAdvancePresentsAtOnce) {
  FakeZoom zoom;
  host_frame(1280, 960);
  pres_set_timing(1, 16667);
  presents_.presents.clear();
  zoom.change = 1;
  zoom.released = Rect{0, 0, 10, 10};
  at(5000000);
  pres_ctl.last_present_us = 4999000;
  pres_advance_now(0);
  EXPECT_TRUE(presents_.presents.empty()) << "a present a moment ago";

  pres_advance_after_startup(0);
  ASSERT_EQ(presents_.presents.size(), 1u);
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{0, 0, 20, 20}));
  EXPECT_EQ(presents_.presents[0].reason, kPresentAdvance);
  EXPECT_EQ(pres_ctl.last_present_us, 5000000u);

  // Nothing to present: the old present time stays.
  zoom.change = 0;
  pres_ctl.last_present_us = 4999000;
  pres_advance_after_startup(0);
  EXPECT_EQ(pres_ctl.last_present_us, 4999000u);
}

TEST_F(PresAdvance, SlowPresentsBackOffTheNextOnes) {
  FakeZoom zoom;
  host_frame(1280, 960);
  pres_set_timing(1, 16667);
  uint64_t now = 5000000;
  uint64_t cost = 0;
  presents_.on_present = [&] { at(now + cost); };
  zoom.change = 1;
  const struct {
    uint64_t cost_us, backoff_us;
  } cases[] = {{30000, 120000}, {150000, 200000}, {1000, 4000}};
  for (const auto& c : cases) {
    now += 1000000;
    cost = c.cost_us;
    at(now);
    zoom.released = Rect{0, 0, 10, 10};
    pres_advance(0);
    EXPECT_EQ(pres_ctl.present_backoff_us, c.backoff_us) << c.cost_us;
  }
  // Paced by the back-off (4 ms is below the refresh period, which then rules).
  const size_t shown = presents_.presents.size();
  zoom.released = Rect{0, 0, 10, 10};
  at(now + 16000);
  pres_advance(0);
  EXPECT_EQ(presents_.presents.size(), shown);
  at(now + 16667);
  pres_advance(0);
  EXPECT_EQ(presents_.presents.size(), shown + 1);

  // A game that slept exactly as long as presenting took backs off twice that time; a
  // microsecond less sleep, four times.
  const uint64_t start = now + 1000000;
  at(start + 30000);
  pres_ctl.sleep_mark = w16_input_clock_total() - 30000;
  pres_backoff_update(start);
  EXPECT_EQ(pres_ctl.present_backoff_us, 60000u);
  pres_ctl.sleep_mark = w16_input_clock_total() - 29999;
  pres_backoff_update(start);
  EXPECT_EQ(pres_ctl.present_backoff_us, 120000u);
}

}  // namespace
