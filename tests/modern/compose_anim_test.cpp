// The animation clock: the next-change rule, the due and wake questions under the hold, the
// throttles and the cover rectangles with their cover-list count.
#include "modern/compose/compose_anim.h"

#include <gtest/gtest.h>

#include <vector>

#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_routines.h"
#include "present/pres_surface.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

// PackFrames holds raw pointers into the two vectors here, so the object must outlive each call
// that reads frames, and a copy would still point at the source's buffers.
struct AnimClockFrames {
  std::vector<int32_t> images;
  std::vector<uint32_t> durations;
  PackFrames frames{};
  // The vector is moved into durations before its data pointer is taken; a pointer taken from d
  // would belong to the parameter.
  AnimClockFrames(std::vector<uint32_t> d, int32_t interpolate = 0) : durations(std::move(d)) {
    images.assign(durations.size(), 0);
    frames.count = static_cast<int32_t>(durations.size());
    frames.images = images.data();
    frames.duration_ms = durations.data();
    frames.interpolate = interpolate;
  }
};

using ComposeAnim = ComposeSceneTest;

}  // namespace

TEST(ComposeAnimClock, NextChangeFollowsTheEndTimesAndLoops) {
  AnimClockFrames two({100, 150});  // end times 100 and 250
  // The period is 250 ms. At 1240 the phase is 240, inside the second frame, which ends at 1250;
  // at 1250 the phase is 0 again, so the next change is 100 ms on. An end time belongs to the
  // frame after it: t = 100 answers 250, not 100.
  struct Case {
    int64_t t, want;
  } cases[] = {{1000, 1100}, {1240, 1250}, {1250, 1350}, {0, 100}, {99, 100}, {100, 250}};
  for (const Case& c : cases) EXPECT_EQ(compose_anim_next_change(&two.frames, c.t), c.want) << "t " << c.t;
  EXPECT_EQ(compose_anim_next_change_ref(&two.frames, 1240), 1250);

  AnimClockFrames one({100});
  EXPECT_EQ(compose_anim_next_change(&one.frames, 500), -1);
  // Blended frames change between their end times too: at phase 100 of 200 the next end would be
  // 600, yet the answer is 580, 80 ms after t.
  AnimClockFrames blend({100, 100}, 1);
  EXPECT_EQ(compose_anim_next_change(&blend.frames, 500), 580);
  EXPECT_EQ(compose_anim_next_change(nullptr, 500), -1);
}

// Durations that add to nothing leave no period: the rule must not divide by it.
TEST(ComposeAnimClock, DurationsAddingToZeroNeverChange) {
  AnimClockFrames zero({0, 0, 0});
  EXPECT_EQ(compose_anim_next_change(&zero.frames, 1234), -1);
}

TEST_F(ComposeAnim, DueAndWakeFollowTheClockAndTheHold) {
  // The stored clock is in microseconds and the due times are in milliseconds, the remainder
  // dropped: 5'000'999 gives 5000.
  compose_clock_store(5'000'999);
  EXPECT_EQ(compose_anim_time_ms(), 5000);
  // A noted point becomes a one-pixel rectangle with exclusive far edges, hence y1 of 21 for y 20.
  compose_damage_note(10, 20, 6000);
  compose_self().wake_deadline = 5000;
  Rect r{};
  EXPECT_EQ(compose_anim_is_due(5'999'000, &r), 0);
  EXPECT_TRUE(host_rect_empty(&r));
  EXPECT_EQ(compose_anim_is_due(6'000'000, &r), 1);
  EXPECT_EQ(r.x0, 10);
  EXPECT_EQ(r.y1, 21);
  EXPECT_EQ(compose_wake_due(4'999'999), 0);
  EXPECT_EQ(compose_wake_due(5'000'000), 1);

  // The hold silences the questions without discarding the work: the rectangle stays pending and
  // the wake deadline survives the refused take, so the take after release still answers 1.
  compose_self().hold = 1;
  EXPECT_EQ(compose_anim_is_due(6'000'000, &r), 0);
  EXPECT_EQ(compose_anim_is_due_any(6'000'000), 0);
  EXPECT_EQ(compose_wake_due(6'000'000), 0);
  EXPECT_EQ(compose_wake_take(), 0);
  Surface s{};
  s.width = 640;
  s.height = 480;
  const ViewMapping v = compose_test_view(640, 480, 640, 480);
  Rect out[8];
  EXPECT_EQ(compose_cover_rects(&v, &s, 6'000'000, out, 8), 0) << "held: no animation rectangle";
  EXPECT_EQ(compose_self().anim_pending, 1);

  compose_self().hold = 0;
  EXPECT_EQ(compose_wake_take(), 1);
  EXPECT_EQ(compose_self().wake_deadline, -1);
  EXPECT_EQ(compose_wake_take(), 0);
}

TEST_F(ComposeAnim, DeferredRedrawCountsOnlyWithoutARectangle) {
  compose_self().redraw_pending = 1;
  // Milliseconds again, so the redraw falls due at exactly 300'000 microseconds. It has no
  // rectangle to hand out, which is why only the question without one reports it.
  compose_self().redraw_due = 300;
  EXPECT_EQ(compose_anim_is_due_any(299'999), 0);
  EXPECT_EQ(compose_anim_is_due_any(300'000), 1);
  Rect r{};
  EXPECT_EQ(compose_anim_is_due(300'000, &r), 0);
}

TEST_F(ComposeAnim, FullCoverListUnitesTheRestIntoTheLast) {
  for (int32_t i = 0; i < kComposeCoverListSize; ++i) compose_self().cover_list[i] = Rect{i * 20, 0, i * 20 + 10, 10};
  compose_self().cover_list_count = kComposeCoverListSize;
  Surface s{};
  s.width = 640;
  s.height = 480;
  const ViewMapping v = compose_test_view(640, 480, 640, 480);
  // Room for four: the first three covers go out unchanged and the fourth entry spans all the
  // others, from x 60 to 310. The list is emptied even so, as nothing is left for a later call.
  Rect out[4];
  ASSERT_EQ(compose_cover_rects(&v, &s, 0, out, 4), 4);
  EXPECT_EQ(compose_cover_count(), 4);
  EXPECT_EQ(out[2].x0, 40);
  EXPECT_EQ(out[3].x0, 60);
  EXPECT_EQ(out[3].x1, 15 * 20 + 10);
  EXPECT_EQ(compose_self().cover_list_count, 0);
}

TEST_F(ComposeAnim, DueAnimationFollowsTheCoversInSourcePixels) {
  compose_self().cover_list[0] = Rect{0, 0, 20, 20};
  compose_self().cover_list_count = 1;
  compose_damage_note(100, 100, 50);
  // The second note widens the rectangle to 100..102 by 100..103 but does not postpone it: at 60
  // ms it is due, though this note alone would wait until 70. Halved to source pixels with the far
  // edges rounded up, it is 50..51 by 50..52.
  compose_damage_note(101, 102, 70);
  Surface s{};
  s.width = 640;
  s.height = 480;
  const ViewMapping v = compose_test_view(640, 480, 1280, 960);  // two output pixels per source pixel
  Rect out[8];
  ASSERT_EQ(compose_cover_rects(&v, &s, 60'000, out, 8), 2);
  // Two rectangles were returned, but the count covers the cover list alone, without the
  // animation's.
  EXPECT_EQ(compose_cover_count(), 1);
  EXPECT_EQ(out[0].x1, 10);
  EXPECT_EQ(out[1].x0, 50);
  EXPECT_EQ(out[1].y0, 50);
  EXPECT_EQ(out[1].x1, 51);
  EXPECT_EQ(out[1].y1, 52);
  EXPECT_EQ(compose_self().anim_clock, 60);
  EXPECT_EQ(compose_self().anim_pending, 0);
  EXPECT_TRUE(host_rect_empty(&compose_self().anim_rect));
  EXPECT_NE(compose_self().anim_taken_us, 0u);
}

TEST_F(ComposeAnim, ThrottleMovesTheDueTime) {
  compose_clock_store(1'000'000);
  compose_damage_note(1, 1, 1010);
  // A nonzero value marks a taken redraw whose cost is still to be reported; the throttle clears
  // it. From 1000 ms, a wait of 40 moves the due time from 1010 to 1040.
  compose_self().anim_taken_us = 123;
  compose_anim_throttle_by(10'000);
  EXPECT_EQ(compose_self().anim_due, 1040) << "a redraw of 10 ms waits at least 40 ms";
  EXPECT_EQ(compose_self().anim_taken_us, 0u);
  compose_anim_throttle_by(1'000);
  EXPECT_EQ(compose_self().anim_due, 1040) << "never earlier";
  compose_anim_throttle();
  EXPECT_EQ(compose_self().anim_due, 1040) << "nothing outstanding";
}

TEST_F(ComposeAnim, SlotsAreInstalled) {
  modern_install_routines();
  // Slot and function names do not pair up: compose_timer_due holds the animation question, while
  // compose_anim_due holds the wake question.
  EXPECT_EQ(modern_routines.compose_timer_due, &compose_anim_is_due);
  EXPECT_EQ(modern_routines.compose_anim_due, &compose_wake_due);
  EXPECT_EQ(modern_routines.compose_async_pending, &compose_cover_count);
  EXPECT_EQ(modern_routines.compose_redraws_taken, &compose_anim_throttle);
  EXPECT_EQ(modern_routines.compose_late_redraw, &compose_replay_timed);
  EXPECT_EQ(modern_routines.compose_note_timed_work, &compose_anim_throttle_by);
  EXPECT_EQ(modern_routines.compose_cover_rects, &compose_cover_rects);
  // The table is global, so it is reset to keep the installed routines from reaching later tests.
  modern_routines = ModernRoutines{};
}
