// Compose passes and their job list: when frames go through passes, the bands a pass begins with
// and their limits, the compositor's plan with fresh input put first and the redraw jobs after it,
// bands inserted into a running list, a job cut under the zoom layer, the refill after input, the
// restarts, and what the controller's side adds.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "modern/modern_routines.h"
#include "pres_fixture.h"
#include "present/compose/pres_passes.h"
#include "present/pres_controller.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "zoom/zoom_routines.h"

namespace {

// Equality is exact on all four edges, so two different empty rectangles compare as unequal.
inline bool pp_same(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }
::testing::AssertionResult pp_rect_is(const Rect& got, const Rect& want) {
  if (pp_same(got, want)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x0 << "," << got.y0 << "," << got.x1 << "," << got.y1
                                       << "), want (" << want.x0 << "," << want.y0 << "," << want.x1 << "," << want.y1
                                       << ")";
}

// What the recording compositor answers and was asked.
struct PpCompositor {
  int32_t plan = -1;  // jobs the planner gives, -1 cannot plan
  // The planner hook indexes this list without a check, so it must hold at least the smaller of
  // plan and the caller's capacity.
  std::vector<Rect> planned;
  // 0 adds nothing, 1 joins palette_rect to the damage, and -1 turns the pass into a whole pass.
  int32_t palette = 0;  // the palette pass's answer
  Rect palette_rect{};
  std::vector<Rect> covers;  // its redraw rectangles
  // Answer of compose_async_pending. With 1 here and three redraw rectangles, the first redraw job
  // gets kind 1 and the other two kind 2.
  int32_t queued = 0;
  int32_t long_jobs = 0;
  int32_t whole_passes = 0;
  // Each value handed to compose_set_shifted, in order, so a test can check that the flag was
  // raised and lowered again.
  std::vector<int32_t> shifted_told;
};
// The hooks are lambdas without captures, so their answers and records have to live in static
// storage that they reach through this function.
PpCompositor& pp_comp() {
  static PpCompositor c;
  return c;
}

// Replaces the compositor's hooks with ones that read and write pp_comp(), so a test sets the
// answers first, calls one pass routine, and then reads the global pres_pass for the jobs that
// came out.
class PresPassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both tables are copied before any hook is replaced. TearDown puts them back, since otherwise
    // these fakes would stay installed for the tests that run later.
    saved_modern_ = modern_routines;
    saved_zoom_ = zoom_routines;
    pres_controller_clear();
    pres_pass = PresPass{};
    pp_comp() = PpCompositor{};
    // 480 rows make exactly 60 bands of eight, which is how tests recognise a pass over the whole
    // surface.
    pres_surface_create(&s_, 640, 480);
    modern_routines.compose_is_on = [] { return 1; };
    modern_routines.compose_plan_jobs = [](const Surface*, int32_t, int32_t, const ViewMapping*, int32_t, Rect* out,
                                           int32_t capacity) {
      const PpCompositor& c = pp_comp();
      if (c.plan < 0) return -1;
      // The copy stops at the capacity but the full plan count is still returned, as a caller
      // would see from a plan larger than its buffer.
      for (int32_t i = 0; i < c.plan && i < capacity; ++i) out[i] = c.planned[static_cast<size_t>(i)];
      return c.plan;
    };
    modern_routines.compose_windowless_pass = [](const Surface*, int32_t, int32_t, const ViewMapping*, int32_t,
                                                 const Rect*, Rect* out) {
      *out = pp_comp().palette_rect;
      return pp_comp().palette;
    };
    modern_routines.compose_cover_rects = [](const ViewMapping*, const Surface*, uint64_t, Rect* out, int32_t capacity) {
      int32_t n = 0;
      for (const Rect& r : pp_comp().covers)
        if (n < capacity) out[n++] = r;
      return n;
    };
    modern_routines.compose_async_pending = [] { return pp_comp().queued; };
    modern_routines.compose_long_jobs = [](const Surface*, int32_t, int32_t, const ViewMapping*, const Rect* covered,
                                           Rect* out, int32_t capacity) {
      int32_t n = 0;
      // Each long-range job is one row high, from row 400 down, and takes its width from the
      // covered rectangle. With long_jobs at 0 the expected counts come from bands, plan and
      // redraw rectangles alone.
      for (; n < pp_comp().long_jobs && n < capacity; ++n) out[n] = Rect{covered->x0, 400 + n, covered->x1, 401 + n};
      return n;
    };
    modern_routines.compose_whole_pass = [] { ++pp_comp().whole_passes; };
    modern_routines.compose_set_shifted = [](int32_t f) { pp_comp().shifted_told.push_back(f); };
    pres_ctl.own_clock = 1;
    // Host and surface have the same size, so damage given in surface pixels can be compared with
    // host damage without converting.
    pres_ctl.host_w = 640;
    pres_ctl.host_h = 480;
    pres_view_setup_int(&pres_ctl.view, 640, 480, 640, 480, 0, 1);
    pres_ctl.layout_ready = 1;
  }
  void TearDown() override {
    pres_surface_free(&s_);
    pres_pass = PresPass{};
    pres_controller_clear();
    modern_routines = saved_modern_;
    zoom_routines = saved_zoom_;
  }
  // Copies the jobs in use. Indexing past pres_pass.count is undefined, which is why tests assert
  // the count before they look at entries.
  static std::vector<Rect> jobs() { return {pres_pass.jobs, pres_pass.jobs + pres_pass.count}; }

  Surface s_{};
  ModernRoutines saved_modern_;
  ZoomRoutines saved_zoom_;
};

// Bands start at the damage's own top edge, not on a multiple of eight: 25 rows from 5 give 5-13,
// 13-21, 21-29 and a last band of one row. Beginning the pass also uses up the pending damage.
TEST_F(PresPassesTest, TheBandSplitCutsEightRowsFromTheTop) {
  const Rect d{0, 5, 100, 30};
  pres_pass_add_pending(&d);
  ASSERT_EQ(pres_pass_begin(&s_), 4);
  const std::vector<Rect> want = {{0, 5, 100, 13}, {0, 13, 100, 21}, {0, 21, 100, 29}, {0, 29, 100, 30}};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(pp_rect_is(jobs()[i], want[i])) << i;
  EXPECT_EQ(pres_pass.running, 1);
  EXPECT_EQ(pres_pass_pending(), 0);
  EXPECT_EQ(pp_comp().whole_passes, 0);
}

// 4200 rows would need 525 bands but the list holds 512. The first 511 cover rows 0 to 4088 and
// the last takes the other 112 rows, so no damage is lost to the limit.
TEST_F(PresPassesTest, ATallDamageFillsTheListAndItsLastBandReachesTheBottom) {
  // The fixture's surface has only 480 rows and damage is clipped to the surface, so this test
  // needs a taller one.
  Surface tall{};
  pres_surface_create(&tall, 100, 5000);
  const Rect d{0, 0, 100, 4200};
  pres_pass_add_pending(&d);
  EXPECT_EQ(pres_pass_begin(&tall), 512);
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[510], Rect{0, 4080, 100, 4088}));
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[511], Rect{0, 4088, 100, 4200}));
  // A full list takes no redraw jobs and no long-range jobs.
  pres_surface_free(&tall);
}

// Damage 10-20 grows to 9-21 and joins the cells at 100-116 by 40-48, giving columns 9-116 and
// rows 9-48. Those 39 rows make four bands of eight and one of seven.
TEST_F(PresPassesTest, ThePalettePassAndTheWholeSurface) {
  const Rect d{10, 10, 20, 20};
  pp_comp().palette = 1;
  pp_comp().palette_rect = Rect{100, 40, 116, 48};
  pres_pass_add_pending(&d);
  pres_pass_begin(&s_);
  // The damage grew by a pixel and took in the recomposed cells: rows 9 to 48.
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[0], Rect{9, 9, 116, 17}));
  EXPECT_EQ(pres_pass.count, 5);
  // The answer -1 makes the small damage irrelevant: all 480 rows are listed and the compositor is
  // told of a whole pass.
  pp_comp().palette = -1;
  pres_pass_add_pending(&d);
  EXPECT_EQ(pres_pass_begin(&s_), 60);
  EXPECT_EQ(pp_comp().whole_passes, 1);
}

// The band damage a restart or the overlay pass left must be composed even when the pass falls back to plain
// bands: when the planner cannot plan, and when its plan leaves no room for the bands in front.
TEST_F(PresPassesTest, TheBandDamageIsComposedWhenThePassFallsBackToBands) {
  struct Case {
    const char* name;
    int32_t plan;
  };
  // The band damage needs two bands in front of the plan, and 511 + 2 is one more than the 512
  // slots.
  const Case cases[] = {{"the planner cannot plan", -1}, {"the plan leaves no room", 511}};
  const Rect pending{0, 0, 64, 8};
  const Rect band{0, 100, 64, 116};
  for (const Case& c : cases) {
    pres_pass = PresPass{};
    pp_comp().plan = c.plan;
    // All 512 entries lie in rows 0 to 8, so no planned job can cover the band damage by accident.
    pp_comp().planned.assign(512, Rect{0, 0, 64, 8});
    pres_pass_add_pending(&pending);
    // Set directly, because band damage is kept apart from the pending damage and
    // pres_pass_add_pending would not fill it.
    pres_pass.band_damage = band;
    ASSERT_GT(pres_pass_begin(&s_), 0) << c.name;
    int32_t rows = 0;
    for (const Rect& j : jobs()) {
      // A job counts only if it spans the band's full width, and the outer max keeps jobs above or
      // below from subtracting rows. A job of rows 100 to 108 adds 8; the two together give the 16
      // expected.
      if (j.x0 <= band.x0 && j.x1 >= band.x1) rows += std::max(0, std::min(j.y1, band.y1) - std::max(j.y0, band.y0));
    }
    EXPECT_EQ(rows, band.y1 - band.y0) << c.name << ": every row of the band damage is in a job";
    EXPECT_TRUE(pp_rect_is(pres_pass.jobs[0], Rect{0, 0, 64, 8})) << c.name;
    EXPECT_TRUE(pp_rect_is(pres_pass.pass_bands, band)) << c.name;
    // The damage has moved into pass_bands. If band_damage kept it, the next pass would compose
    // the same rows again.
    EXPECT_TRUE(pp_rect_is(pres_pass.band_damage, Rect{0, 0, 0, 0})) << c.name;
  }
}

TEST_F(PresPassesTest, AnEmptyPendingDamageBeginsNoPassFlaggedOrNot) {
  // The flag alone is not enough to start a pass: with an empty rectangle the begin returns 0 and
  // also clears the flag.
  pres_pass.pending_flag = 1;
  EXPECT_EQ(pres_pass_begin(&s_), 0);
  EXPECT_EQ(pres_pass.running, 0);
  EXPECT_EQ(pres_pass_pending(), 0);
  const Rect outside{700, 500, 720, 520};  // clipped away
  pres_pass_add_pending(&outside);
  EXPECT_EQ(pres_pass_begin(&s_), 0);
  EXPECT_EQ(pres_pass.count, 0);
}

// Planned jobs that touch the input's damage, rows 96 to 112, move to the front in their own
// order: 100-108 and 104-112. The rest of the plan follows, then the redraw jobs, and first_group
// counts the two moved jobs.
TEST_F(PresPassesTest, ThePlanWithFreshInputFirstAndTheRedrawJobsAfter) {
  pp_comp().plan = 4;
  // The second match is placed last on purpose, so the reordering has to step over a job that does
  // not match.
  pp_comp().planned = {{0, 0, 64, 8}, {0, 100, 64, 108}, {0, 200, 64, 208}, {0, 104, 64, 112}};
  pp_comp().covers = {{300, 0, 310, 10}, {300, 20, 310, 30}, {300, 40, 310, 50}};
  pp_comp().queued = 1;
  pres_ctl.recent_input = 1;
  pres_ctl.input_pass_pending = 1;
  // Expected to reach the compositor as 1 and then 0, so the flag does not stay raised after the
  // begin.
  pres_pass.shifted = 1;
  const Rect d{0, 96, 64, 112};
  pres_pass_add_pending(&d);
  ASSERT_EQ(pres_pass_begin(&s_), 7);
  const std::vector<Rect> want = {{0, 100, 64, 108}, {0, 104, 64, 112}, {0, 0, 64, 8},     {0, 200, 64, 208},
                                  {300, 0, 310, 10}, {300, 20, 310, 30}, {300, 40, 310, 50}};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(pp_rect_is(jobs()[i], want[i])) << i;
  EXPECT_EQ(pres_pass.first_group, 2);
  const uint8_t kinds[] = {0, 0, 0, 0, 1, 2, 2};
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(pres_pass.kinds[i], kinds[i]) << i;
  EXPECT_EQ(pres_pass.timed, 1);
  EXPECT_EQ(pp_comp().shifted_told, (std::vector<int32_t>{1, 0}));
  // Without input waiting the plan keeps its order and there is no first group.
  pres_ctl.input_pass_pending = 0;
  pres_pass_add_pending(&d);
  pres_pass_begin(&s_);
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[0], Rect{0, 0, 64, 8}));
  EXPECT_EQ(pres_pass.first_group, 0);
}

// A first_group of 5 becomes 8 when three bands go in at index 3 or 5, and stays 5 at index 6. A
// first_group of 0 means there is none, so it stays 0 even for an insertion at index 0.
TEST_F(PresPassesTest, InsertedBandsMoveTheFirstGroupOnlyWhenNotBeforeTheIndex) {
  struct Case {
    int32_t index, first_before, first_after, result;
  };
  // Index 11 lies past the ten jobs and -1 before them. Both are refused, and first_group must be
  // left as it was.
  const Case cases[] = {{3, 5, 8, 1}, {5, 5, 8, 1}, {6, 5, 5, 1}, {0, 0, 0, 1}, {11, 5, 5, 0}, {-1, 5, 5, 0}};
  const Rect r{0, 50, 40, 70};  // three bands: 8, 8 and 4 rows
  for (const Case& c : cases) {
    pres_pass = PresPass{};
    pres_pass.count = 10;
    for (int32_t i = 0; i < 10; ++i) pres_pass.jobs[i] = Rect{0, 8 * i, 10, 8 * i + 8};
    pres_pass.first_group = c.first_before;
    EXPECT_EQ(pres_pass_insert_bands(c.index, &r), c.result) << c.index;
    EXPECT_EQ(pres_pass.first_group, c.first_after) << c.index;
    if (c.result == 0) continue;
    EXPECT_EQ(pres_pass.count, 13);
    EXPECT_TRUE(pp_rect_is(pres_pass.jobs[c.index + 2], Rect{0, 66, 40, 70}));
    // The job that was at the index now follows the three new bands, so nothing was overwritten.
    if (c.index < 10) EXPECT_TRUE(pp_rect_is(pres_pass.jobs[c.index + 3], Rect{0, 8 * c.index, 10, 8 * c.index + 8}));
    EXPECT_TRUE(pp_rect_is(pres_pass.pass_bands, r));
  }
  pres_pass = PresPass{};
  const Rect none{5, 5, 5, 9};
  // Index 3 is past the end of this empty list, yet the call succeeds, so emptiness is decided
  // before the index is checked.
  EXPECT_EQ(pres_pass_insert_bands(3, &none), 1) << "an empty rectangle succeeds anywhere";
  pres_pass.count = 510;
  EXPECT_EQ(pres_pass_insert_bands(0, &r), 0) << "513 jobs do not fit";
  // 509 + 3 is exactly 512, so a full list is still allowed.
  pres_pass.count = 509;
  EXPECT_EQ(pres_pass_insert_bands(0, &r), 1);
  EXPECT_EQ(pres_pass.count, 512);
}

TEST_F(PresPassesTest, APreparedPassOfRedrawJobsIsStampedWithTheViewAndTheCompositorsPassCount) {
  // Static because the hook, a lambda without captures, returns its address.
  static ZoomView view{};
  view.serial = 3;
  zoom_routines.zoom_view = [] { return static_cast<const ZoomView*>(&view); };
  modern_routines.compose_pass_count = [] { return 41; };
  pp_comp().covers = {{0, 0, 4, 4}, {8, 0, 12, 4}};
  EXPECT_EQ(pres_pass_prepare(&s_), 2);
  // The view's serial sits above the low 16 bits and the pass count is added below it: 3 * 65536 +
  // 41 = 196649.
  EXPECT_EQ(pres_pass.stamp, (3u << 16) + 41u);
  EXPECT_EQ(pres_pass.running, 1);
  EXPECT_EQ(pres_pass.kinds[0], kPresJobTimed);
  // Preparing twice must not add the redraw jobs again or drop those still waiting.
  EXPECT_EQ(pres_pass_prepare(&s_), 2) << "a list not yet done is kept";
  pres_pass = PresPass{};
  pp_comp().covers.clear();
  EXPECT_EQ(pres_pass_prepare(&s_), 0);
  EXPECT_EQ(pres_pass.running, 0) << "no redraw jobs: no pass";
}

// With 490 jobs only 22 of the 512 slots are free, so even a single rectangle is refused. With 480
// exactly 32 are free and the job is added at index 480.
TEST_F(PresPassesTest, RedrawJobsNeedThirtyTwoFreeSlots) {
  pp_comp().covers = {{0, 0, 4, 4}};
  pres_pass.count = 490;
  EXPECT_EQ(pres_pass_add_redraw_jobs(&s_), 0);
  pres_pass.count = 480;
  EXPECT_EQ(pres_pass_add_redraw_jobs(&s_), 1);
  EXPECT_EQ(pres_pass.count, 481);
  EXPECT_EQ(pres_pass.kinds[480], kPresJobTimed);
}

TEST_F(PresPassesTest, AFifthOverlapLetsThePassFinish) {
  const Rect d{0, 0, 64, 32};
  pres_pass_add_pending(&d);
  pres_pass_begin(&s_);
  int32_t restarts = 0;
  // Rounds one to four restart and empty the list, so the next round begins a new pass. Round five
  // is refused and keeps its four jobs, and round six shows that the refusal lasts.
  for (int32_t round = 0; round < 6; ++round) {
    if (pres_pass.count == 0) pres_pass_begin(&s_);
    // Plays the part of one composed job: rows 0 to 8 are done and next points at the second. The
    // hit on rows 4 to 6 then falls on finished work, which is the reason to restart.
    pres_pass.composed = Rect{0, 0, 64, 8};
    pres_pass.next = 1;
    const Rect hit{0, 4, 10, 6};
    pres_pass_add_core_damage(&hit);
    const int32_t r = pres_pass_restart();
    restarts += r;
    if (r) {
      EXPECT_EQ(pres_pass.count, 0);
      EXPECT_TRUE(pp_rect_is(pres_pass.pending, d)) << round;  // the composed area and the jobs left
      EXPECT_EQ(pres_pass.pending_flag, 1);
    }
  }
  EXPECT_EQ(restarts, 4);
  EXPECT_EQ(pres_pass.count, 4) << "the fifth overlap leaves the pass running";
  // Core damage away from the composed area is no reason.
  pres_pass.restarts = 0;
  pres_pass.core_damage = Rect{0, 100, 10, 110};
  EXPECT_EQ(pres_pass_restart(), 0);
}

// The layer covers columns 100 to 200. The left piece is returned to be composed now, the right
// piece goes into the list at next, and the covered middle becomes a skip.
TEST_F(PresPassesTest, AJobUnderTheZoomLayerLeavesASkipAndItsPiecesAfterIt) {
  zoom_routines.layer_rects = [](int32_t, int32_t, Rect* out, int32_t) {
    out[0] = Rect{100, 0, 200, 480};
    return 1;
  };
  pres_pass.count = 3;
  pres_pass.next = 1;
  for (int32_t i = 0; i < 3; ++i) pres_pass.jobs[i] = Rect{0, 8 * i, 640, 8 * i + 8};
  const Rect job{0, 8, 640, 16};
  const Rect now = pres_pass_split_job(&s_, &job, kPresJobBand);
  EXPECT_TRUE(pp_rect_is(now, Rect{0, 8, 100, 16}));
  ASSERT_EQ(pres_pass.count, 4);
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[1], Rect{200, 8, 640, 16}));
  // The job that stood at next has moved one place down to make room for the right piece.
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[2], Rect{0, 8, 640, 16}));
  ASSERT_EQ(pres_pass.skip_count, 1);
  EXPECT_TRUE(pp_rect_is(pres_pass.skips[0], Rect{100, 8, 200, 16}));
  // The covered part is not composed, but it still counts as damage of the pass and of the host
  // frame.
  EXPECT_TRUE(pp_rect_is(pres_pass.pass_damage, Rect{100, 8, 200, 16}));
  EXPECT_TRUE(pp_rect_is(pres_host_damage(), Rect{100, 8, 200, 16}));
  Rect out{0, 0, 0, 0};
  // Handing over the skips joins them to the caller's rectangle, adds their number to the
  // controller's count and empties the list.
  pres_pass_take_skips(&out);
  EXPECT_TRUE(pp_rect_is(out, Rect{100, 8, 200, 16}));
  EXPECT_EQ(pres_ctl.skip_count, 1);
  EXPECT_EQ(pres_pass.skip_count, 0);
  // A job beside the layer stays whole.
  const Rect beside{300, 0, 400, 8};
  EXPECT_TRUE(pp_rect_is(pres_pass_split_job(&s_, &beside, kPresJobBand), beside));
  EXPECT_EQ(pres_pass.count, 4);
}

// Pending rows 300-310 and the previous core damage 305-320 join to 300-320, which makes three
// bands. They go in front of the four jobs not yet composed, and the two finished ones are
// dropped.
TEST_F(PresPassesTest, TheRefillPutsTheInputsDamageFirstUnlessItIsOverAQuarter) {
  const auto running = [] {
    pres_pass = PresPass{};
    pres_pass.count = 6;
    pres_pass.next = 2;
    for (int32_t i = 0; i < 6; ++i) pres_pass.jobs[i] = Rect{0, 8 * i, 640, 8 * i + 8};
  };
  running();
  pres_ctl.input_frame = 7;
  pres_ctl.core_frames = 9;
  pres_pass.pending = Rect{0, 300, 100, 310};
  pres_pass.prev_core_damage = Rect{0, 305, 100, 320};
  // Joined to the previous core damage by the refill, which is why that rectangle's top moves up
  // to row 5.
  pres_pass.core_damage = Rect{5, 5, 6, 6};
  pres_pass_refill_bands(&s_);
  ASSERT_EQ(pres_pass.count, 3 + 4);
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[0], Rect{0, 300, 100, 308}));
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[2], Rect{0, 316, 100, 320}));
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[3], Rect{0, 16, 640, 24}));
  EXPECT_EQ(pres_pass.next, 0);
  EXPECT_EQ(pres_pass.first_group, 3);
  EXPECT_EQ(pres_pass.start_frame, 9u);
  EXPECT_EQ(pres_pass.handled_input_frame, 7u);
  EXPECT_TRUE(pp_rect_is(pres_pass.prev_core_damage, Rect{0, 5, 100, 320}));
  // 640 x 121 is just over a quarter of 640 x 480: refused, though the input counts as handled.
  running();
  // The limit is 307200 / 4 = 76800 pixels. 640 x 121 is 77440 and is refused; 640 x 120 equals
  // the limit and is accepted as 15 bands before the four jobs left.
  pres_pass.pending = Rect{0, 0, 640, 121};
  pres_pass_refill_bands(&s_);
  EXPECT_EQ(pres_pass.count, 6);
  EXPECT_EQ(pres_pass.next, 2);
  EXPECT_EQ(pres_pass.handled_input, 1);
  running();
  pres_pass.pending = Rect{0, 0, 640, 120};
  pres_pass_refill_bands(&s_);
  EXPECT_EQ(pres_pass.count, 4 + 15);
}

// Each condition is broken alone and put back before the next one, so every 0 has a single cause.
TEST_F(PresPassesTest, PassModeNeedsEveryCondition) {
  uint32_t pixel = 0;
  pres_ctl.host_pixels = &pixel;
  pres_ctl.registry[kKindWindows] = &pres_windows_ops;
  EXPECT_EQ(pres_pass_mode(), 1);
  pres_ctl.own_clock = 0;
  EXPECT_EQ(pres_pass_mode(), 0);
  pres_ctl.own_clock = 1;
  pres_ctl.layout_ready = 0;
  EXPECT_EQ(pres_pass_mode(), 0);
  pres_ctl.layout_ready = 1;
  modern_routines.compose_layers_on = [] { return 1; };
  EXPECT_EQ(pres_pass_mode(), 0);
  modern_routines.compose_layers_on = [] { return 0; };
  modern_routines.compose_is_on = [] { return 0; };
  EXPECT_EQ(pres_pass_mode(), 0);
  // The pointer is to a local variable, so it is dropped before the test returns.
  pres_ctl.host_pixels = nullptr;
}

// A planner that was asked would answer with zero jobs, so the 60 bands show that it was not. The
// shifted flag is not sent either.
TEST_F(PresPassesTest, TheWholeStartIsAFullPassThatBeginsAsBandsAndShowsTheHostFrame) {
  pp_comp().plan = 0;  // a full pass never asks the planner
  pres_pass_start_whole(&s_);
  EXPECT_TRUE(pp_rect_is(pres_host_damage(), Rect{0, 0, 640, 480}));
  EXPECT_EQ(pres_pass_has_new_damage(), 1);
  EXPECT_EQ(pres_pass_begin(&s_), 60);
  EXPECT_EQ(pp_comp().whole_passes, 1);
  EXPECT_TRUE(pp_comp().shifted_told.empty());
  // Reset has to drop the full-pass mark and the new damage together with the list, or the next
  // frame would start another whole pass.
  pres_pass_reset();
  EXPECT_EQ(pres_pass.count, 0);
  EXPECT_EQ(pres_pass_full(), 0);
  EXPECT_EQ(pres_pass_has_new_damage(), 0);
}

// Counts planner calls. The hook has no captures, so the counter is a static behind a function.
int32_t& pp_frame_plans() {
  static int32_t asked = 0;
  return asked;
}

// The controller's own frames in pass mode, over the recording compositor whose projection cannot plan.
class PresPassesFrameTest : public PresFixture {
 protected:
  // The fixture's members, comp_ among them, are built before SetUp runs, so the planner set here
  // is the one in force.
  void SetUp() override {
    modern_routines.compose_plan_jobs = [](const Surface*, int32_t, int32_t, const ViewMapping*, int32_t, Rect*,
                                           int32_t) {
      ++pp_frame_plans();
      return -1;
    };
    pp_frame_plans() = 0;
    comp_.palette = 0;  // the palette pass found nothing: an unfilled table would compose the whole surface
    pres_ctl.registry[kKindWindows] = &pres_windows_ops;
    pres_ctl.own_clock = 1;
    host_frame(640, 480);
    // Comes last so that nothing left in the pass state by the host frame enters the test.
    pres_pass = PresPass{};
  }
  void TearDown() override { pres_pass = PresPass{}; }

  FakeCompositor comp_;
};

// A palette step that lands while a pass runs leaves no mark the projection could name, and when it cannot plan
// the next pass has only the damage the step's frame handed: that pass must compose those rows as bands.
TEST_F(PresPassesFrameTest, APaletteStepMidPassIsComposedByTheNextPassWhenTheProjectionCannotPlan) {
  core_frame(Rect{0, 0, 640, 480});
  ASSERT_EQ(pres_pass_mode(), 1);
  const Surface* s = pres_presented_surface();
  ASSERT_GT(pres_pass_begin(s), 0) << "the whole start";
  pres_pass.next = 1;  // a job of the pass composed, the rest to come
  const Rect step{100, 200, 300, 236};
  palette_[3 * 7] = 0x40;
  core_frame(step);
  ASSERT_TRUE(pp_rect_is(pres_pass.pending, step)) << "the step's damage waits for the next pass";
  // Marks the running pass as finished by hand: no jobs left and not running, so the next begin
  // takes the waiting damage.
  pres_pass.next = pres_pass.count;
  pres_pass.running = 0;
  // The whole start has already gone by, so the 1 expected below belongs to the second begin
  // alone.
  pp_frame_plans() = 0;
  ASSERT_GT(pres_pass_begin(s), 0);
  EXPECT_EQ(pp_frame_plans(), 1) << "the next pass asked the projection";
  EXPECT_TRUE(pp_rect_is(pres_pass.jobs[0], Rect{step.x0, step.y0, step.x1, step.y0 + 8}))
      << "the step's bands, not the whole surface";
  // The step is 36 rows high, five bands with a last one of four rows. Checking row by row finds a
  // gap wherever it falls, and a job counts only if it spans the step's full width.
  for (int32_t y = step.y0; y < step.y1; ++y) {
    bool met = false;
    for (const Rect& j : std::vector<Rect>(pres_pass.jobs, pres_pass.jobs + pres_pass.count))
      met = met || (j.y0 <= y && y < j.y1 && j.x0 <= step.x0 && j.x1 >= step.x1);
    EXPECT_TRUE(met) << "row " << y << " of the step is in a job of the next pass";
  }
}

}  // namespace
