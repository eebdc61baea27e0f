// The compose job runner with a recording compositor: row caps and job rows, the budgets, merging
// at the coverage edges, the first group shown at once, the finished pass, the asynchronous job,
// its finish cutting a job short and re-queueing the rest, and the listeners finishing it first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "diag_support.h"
#include "pres_fixture.h"
#include "host/host_pool.h"
#include "modern/modern_routines.h"
#include "present/compose/pres_listeners.h"
#include "present/compose/pres_passes.h"
#include "present/compose/pres_runner.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "present/diag/speed_log_state.h"
#include "present/pres_overlays.h"
#include "present/pres_surface.h"
#include "present/pres_verify.h"
#include "present/probe.h"
#include "w16/user/w16_input.h"

namespace {

// The pool sizes every pool-dependent runner test is run at; a machine with a smaller pool runs
// them at the sizes it has, and the expectations follow the size in force.
constexpr int32_t kPrPoolSizes[] = {1, 2, 3, 8};

// Caps the pool for one case of a table and lifts the cap however the case ends.
class PrPoolCap {
 public:
  explicit PrPoolCap(int32_t n) { parallel_set_cap(n); }
  ~PrPoolCap() { parallel_set_cap(0); }
  PrPoolCap(const PrPoolCap&) = delete;
  PrPoolCap& operator=(const PrPoolCap&) = delete;
};

// Paints over the recording compositor while it lives: a compose xors its rectangle of the target
// with kPrPaint, and a compose at once (whose client image is its source) writes the surface's
// pixels xored with it, so the target tells every pixel composed after its last scale.
constexpr uint32_t kPrPaint = 0x00FFFFFF;
class PrPainter {
 public:
  PrPainter() : frame_(modern_routines.compose_frame), start_(modern_routines.compose_start_async) {
    prev_frame = frame_;
    prev_start = start_;
    modern_routines.compose_frame = paint_frame;
    modern_routines.compose_start_async = paint_start;
  }
  ~PrPainter() {
    modern_routines.compose_frame = frame_;
    modern_routines.compose_start_async = start_;
  }
  PrPainter(const PrPainter&) = delete;
  PrPainter& operator=(const PrPainter&) = delete;

 private:
  using Frame = decltype(ModernRoutines::compose_frame);
  using Start = decltype(ModernRoutines::compose_start_async);
  static void paint_frame(const Surface* s, uint32_t* target, int32_t w, int32_t h, const ViewMapping* v, const Rect* r) {
    prev_frame(s, target, w, h, v, r);
    for (int32_t y = std::max(r->y0, 0); y < std::min(r->y1, h); ++y)
      for (int32_t x = std::max(r->x0, 0); x < std::min(r->x1, w); ++x) target[static_cast<size_t>(y) * w + x] ^= kPrPaint;
  }
  static int32_t paint_start(const Surface* s, uint32_t* target, int32_t w, int32_t h, const ViewMapping* v,
                             const Rect* r, Rect* out) {
    const int32_t started = prev_start(s, target, w, h, v, r, out);
    if (started) return started;
    for (int32_t y = std::max(r->y0, 0); y < std::min({r->y1, h, s->height}); ++y)
      for (int32_t x = std::max(r->x0, 0); x < std::min({r->x1, w, s->width}); ++x)
        target[static_cast<size_t>(y) * w + x] = s->pixels[static_cast<size_t>(y) * s->width + x] ^ kPrPaint;
    return started;
  }
  static inline Frame prev_frame = nullptr;
  static inline Start prev_start = nullptr;
  Frame frame_;
  Start start_;
};

class PresRunnerTest : public PresFixture {
 protected:
  void SetUp() override {
    pres_ctl.registry[kKindWindows] = &pres_windows_ops;
    pres_ctl.own_clock = 1;
    host_frame(640, 480);
    pres_view_setup_int(&pres_ctl.view, 640, 480, 640, 480, 0, 1);
    pres_ctl.layout_ready = 1;
    fresh_run();
  }
  void TearDown() override {
    pres_runner = PresRunner{};
    pres_pass = PresPass{};
  }
  // No pass, no job, nothing recorded: the state every case of a pool-size table starts from.
  void fresh_run() {
    pres_pass = PresPass{};
    pres_runner = PresRunner{};
    pres_ctl.sleep_mark = w16_input_clock_total();
    comp_.composed.clear();
    comp_.started.clear();
    comp_.need_met.clear();
    comp_.finishes = 0;
    presents_.presents.clear();
  }
  // The rows of a job without input at the pool size in force: the row cap, as the recording
  // compositor's share is the cap unless a test sets it lower.
  static int32_t job_rows_now() { return pres_runner_row_cap(worker_count(), 0); }
  // A running pass of these jobs (kind 0 unless given).
  static void jobs(const std::vector<Rect>& list, const std::vector<uint8_t>& kinds = {}) {
    pres_pass = PresPass{};
    pres_pass.running = 1;
    pres_pass.count = static_cast<int32_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      pres_pass.jobs[i] = list[i];
      pres_pass.kinds[i] = i < kinds.size() ? kinds[i] : uint8_t{kPresJobBand};
    }
  }
  // The rectangles the runner handed the compositor, before the frame loop's own.
  std::vector<Rect> composed(size_t n) const {
    std::vector<Rect> v(comp_.composed.begin(), comp_.composed.begin() + std::min(n, comp_.composed.size()));
    return v;
  }

  FakeCompositor comp_;
};

TEST_F(PresRunnerTest, RowCapsAndLargeJobRows) {
  EXPECT_EQ(pres_runner_row_cap(1, 0), 4);
  EXPECT_EQ(pres_runner_row_cap(1, 1), 2);
  EXPECT_EQ(pres_runner_row_cap(8, 0), 128);
  EXPECT_EQ(pres_runner_row_cap(8, 1), 64);
  EXPECT_EQ(pres_runner_row_cap(40, 0), 512);  // at most 32 threads count
  EXPECT_EQ(pres_runner_row_cap(2, 1), 16);
  // Large: 65,536 client pixels, 640 of them a row at 1:1; 1,280 a row of a 320-wide job at 2:1.
  EXPECT_EQ(pres_job_rows(1, 4, 640), 102);
  pres_view_setup_int(&pres_ctl.view, 1280, 960, 640, 480, 0, 2);
  EXPECT_EQ(pres_job_rows(1, 4, 320), 51);
  EXPECT_EQ(pres_job_rows(1, 4, 0), 1);
  EXPECT_EQ(pres_job_rows(1, 4, 1), 16384);
  // Not large: the pool's share, never above the cap.
  comp_.share = 3;
  EXPECT_EQ(pres_job_rows(0, 4, 640), 3);
  comp_.share = 9;
  EXPECT_EQ(pres_job_rows(0, 4, 640), 4);
}

TEST_F(PresRunnerTest, BudgetsBySleepInputAndNewDamage) {
  const uint64_t total = w16_input_clock_total();
  pres_ctl.sleep_mark = total;
  EXPECT_EQ(pres_runner_budget(), 6000u);
  pres_ctl.sleep_mark = total - 5999;
  EXPECT_EQ(pres_runner_budget(), 6000u);
  pres_ctl.sleep_mark = total - 6000;
  EXPECT_EQ(pres_runner_budget(), 14000u);
  pres_ctl.recent_input = 1;
  EXPECT_EQ(pres_runner_budget(), 8000u);
  pres_ctl.recent_input = 0;
  pres_pass.running = 1;
  pres_pass.core_damage = Rect{0, 0, 4, 4};
  EXPECT_EQ(pres_runner_budget(), 8000u);
  pres_pass.running = 0;
  EXPECT_EQ(pres_runner_budget(), 14000u);
}

TEST_F(PresRunnerTest, NeighboursMergeAtTheCoverageEdges) {
  struct Case {
    std::vector<Rect> list;
    std::vector<uint8_t> kinds;
    int32_t input, shifted;
    std::vector<Rect> want;
  };
  for (const int32_t size : kPrPoolSizes) {
    const PrPoolCap cap(size);
    // Bands of h rows: two of them fit one job at every pool size, under input too, so only the
    // coverage decides.
    const int32_t h = std::min(8, pres_runner_row_cap(worker_count(), 1) / 2);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count() << ", bands of " << h << " rows");
    const Case cases[] = {
        {{{0, 0, 100, h}, {0, h, 100, 2 * h}}, {}, 0, 0, {{0, 0, 100, 2 * h}}},
        {{{0, 0, 100, h}, {0, 3 * h, 100, 4 * h}}, {}, 0, 0, {{0, 0, 100, h}, {0, 3 * h, 100, 4 * h}}},  // a gap
        {{{0, 0, 100, h}, {0, h, 100, 2 * h}}, {0, 1}, 0, 0, {{0, 0, 100, h}, {0, h, 100, 2 * h}}},  // kinds differ
        // 55% of the union covered: not at 80%, yes at 12.5% answering input on an unshifted frame.
        {{{0, 0, 100, h}, {0, h, 1000, 2 * h}}, {}, 0, 0, {{0, 0, 100, h}, {0, h, 640, 2 * h}}},
        {{{0, 0, 100, h}, {0, h, 1000, 2 * h}}, {}, 1, 0, {{0, 0, 640, 2 * h}}},
        {{{0, 0, 100, h}, {0, h, 1000, 2 * h}}, {}, 1, 1, {{0, 0, 100, h}, {0, h, 640, 2 * h}}},
        // 80% exactly merges: 4 x 2,000 h is not above 5 x 1,600 h.
        {{{0, 0, 1000, h}, {0, h, 600, 2 * h}}, {}, 0, 0, {{0, 0, 640, 2 * h}}},
        {{{0, 0, 1000, h}, {0, h, 599, 2 * h}}, {}, 0, 0, {{0, 0, 640, h}, {0, h, 599, 2 * h}}},
    };
    for (const Case& c : cases) {
      comp_.composed.clear();
      pres_ctl.recent_input = c.input;
      jobs(c.list, c.kinds);
      pres_pass.pass_shifted = c.shifted;
      pres_runner.average_us = 0;
      EXPECT_EQ(pres_compose_jobs(0), 1);
      const std::vector<Rect> got = composed(c.want.size());
      ASSERT_EQ(got.size(), c.want.size());
      for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(rect_is(got[i], c.want[i])) << i;
    }
    pres_ctl.recent_input = 0;
  }
}

TEST_F(PresRunnerTest, ATallJobIsComposedAFewRowsAtATimeOnOneThread) {
  parallel_set_cap(1);
  pres_ctl.recent_input = 1;
  jobs({{0, 0, 100, 10}});
  pres_compose_jobs(0);
  const std::vector<Rect> want = {{0, 0, 100, 2}, {0, 2, 100, 4}, {0, 4, 100, 6}, {0, 6, 100, 8}, {0, 8, 100, 10}};
  const std::vector<Rect> got = composed(5);
  ASSERT_EQ(got.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_TRUE(rect_is(got[i], want[i])) << i;
  parallel_set_cap(0);
}

TEST_F(PresRunnerTest, TheFirstGroupIsShownAtOnceThenThePass) {
  jobs({{0, 0, 100, 8}, {0, 100, 100, 108}, {0, 300, 100, 308}});
  pres_pass.first_group = 1;
  EXPECT_EQ(pres_compose_jobs(0), 0);
  ASSERT_EQ(presents_.presents.size(), 1u);
  EXPECT_EQ(presents_.presents[0].reason, kPresentAdvance);
  EXPECT_TRUE(rect_is(presents_.presents[0].rect, Rect{0, 0, 100, 8}));
  EXPECT_EQ(pres_pass.first_group, 0);
  EXPECT_EQ(pres_pass.next, 1);
  EXPECT_EQ(pres_runner_showing(), 0);
  EXPECT_EQ(pres_compose_jobs(0), 1);
  ASSERT_EQ(presents_.presents.size(), 2u);
  EXPECT_EQ(presents_.presents[1].reason, kPresentAdvance);
  // The pass's show takes in the whole shadow-dirty area, the first group's included.
  EXPECT_TRUE(rect_is(presents_.presents[1].rect, Rect{0, 0, 100, 308}));
  EXPECT_EQ(pres_pass.count, 0);
  EXPECT_EQ(pres_pass.running, 0);
}

TEST_F(PresRunnerTest, AJobsOverlaysTakeTheChromesNeedThroughThePass) {
  // The last job of a pass: nothing is left to queue the chrome's need into, so the rest is composed,
  // and because the overlays ran inside a job the pass counts the need as met. A job of 4 rows is
  // that last job at every pool size; one of 8 rows is cut on one thread, and its first piece then
  // queues the need past it into the pass as bands, which the pass composes.
  comp_.need = Rect{0, 0, 100, 20};
  for (const int32_t size : kPrPoolSizes) {
    const PrPoolCap cap(size);
    for (const int32_t height : {4, 8}) {
      const int32_t rows = std::min(height, job_rows_now());
      SCOPED_TRACE(testing::Message() << "pool " << worker_count() << ", a job of " << height << " rows");
      fresh_run();
      jobs({{0, 0, 100, height}});
      EXPECT_EQ(pres_compose_jobs(0), 1);
      ASSERT_GE(comp_.composed.size(), 2u);
      EXPECT_TRUE(rect_is(comp_.composed[0], Rect{0, 0, 100, rows}));
      if (rows == height) {
        EXPECT_EQ(comp_.need_met, (std::vector<int32_t>{1, 0}));
        EXPECT_TRUE(rect_is(comp_.composed[1], Rect{0, height, 100, 20})) << "the need past the job";
        continue;
      }
      ASSERT_GE(comp_.need_met.size(), 4u);
      for (size_t i = 0; i < comp_.need_met.size(); ++i) EXPECT_EQ(comp_.need_met[i], i % 2 == 0 ? 1 : 0) << i;
      Rect all = comp_.composed[0];
      for (const Rect& r : comp_.composed) host_rect_union(&all, r);
      EXPECT_TRUE(rect_is(all, Rect{0, 0, 100, 20})) << "the need composed through the pass";
    }
  }
  comp_.need = Rect{0, 0, 0, 0};
}

TEST_F(PresRunnerTest, AChromeNeedTallerThanAJobIsComposedOnceOnOneThread) {
  // One thread cuts a job of 8 rows into pieces of 4, and the first piece queues the need past the
  // job as bands. The later pieces find the rest of the need composed or still to come: five
  // pieces, five overlay passes, every row composed once, and the picture of a pass that takes the
  // job whole (8 threads, where the machine has more than one processor): the need composed, the
  // rest as scaled.
  comp_.need = Rect{0, 0, 100, 20};
  Surface* shown = pres_presented_surface();
  ASSERT_NE(shown, nullptr);
  Surface& picture = *shown;
  for (int32_t i = 0; i < picture.width * picture.height; ++i) picture.pixels[i] = static_cast<uint32_t>(i) * 2654435761u >> 8;
  std::vector<uint32_t> want(picture.pixels, picture.pixels + static_cast<size_t>(picture.width) * picture.height);
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 100; ++x) want[static_cast<size_t>(y) * 640 + x] ^= kPrPaint;
  const auto target = [] {
    const uint32_t* t = pres_host_target();
    return std::vector<uint32_t>(t, t + static_cast<size_t>(pres_ctl.host_w) * pres_ctl.host_h);
  };
  const auto run = [this](int32_t size) {
    const PrPoolCap cap(size);
    host_frame(640, 480);  // the layout's own compose leaves the frame as scaled
    const PrPainter painter;
    fresh_run();
    jobs({{0, 0, 100, 8}});
    EXPECT_EQ(pres_compose_jobs(0), 1);
    return job_rows_now();
  };
  const int32_t whole_rows = run(8);
  SCOPED_TRACE(testing::Message() << "the reference pass composes " << whole_rows << " rows a job");
  EXPECT_TRUE(target() == want) << "the reference pass";
  ASSERT_EQ(run(1), 4);
  EXPECT_EQ(comp_.need_met.size(), 10u) << "one overlay pass a piece";
  for (size_t i = 0; i < comp_.need_met.size(); ++i) EXPECT_EQ(comp_.need_met[i], i % 2 == 0 ? 1 : 0) << i;
  int64_t area = 0;
  Rect all{0, 0, 0, 0};
  for (const Rect& r : comp_.composed) {
    area += int64_t{r.x1 - r.x0} * (r.y1 - r.y0);
    host_rect_union(&all, r);
  }
  EXPECT_TRUE(rect_is(all, Rect{0, 0, 100, 20}));
  EXPECT_EQ(area, 100 * 20) << "no row composed twice";
  EXPECT_TRUE(target() == want) << "the pixels of the reference pass";
  comp_.need = Rect{0, 0, 0, 0};
}

TEST_F(PresRunnerTest, RowsTheGameChangedAfterTheirJobAreNoLongerComposedForTheChrome) {
  // The last job of a pass finds rows 0 to 4 composed by an earlier job: the need's rest past the job
  // is composed, unless the game changed those rows since, when they are composed with it.
  struct Case {
    Rect damage;
    Rect want;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 8, 100, 20}},
      {{0, 1, 100, 2}, {0, 0, 100, 20}},
      {{200, 0, 300, 4}, {0, 8, 100, 20}},  // beside them
  };
  comp_.need = Rect{0, 0, 100, 20};
  const PrPoolCap cap(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "damage rows " << c.damage.y0 << " to " << c.damage.y1);
    fresh_run();
    jobs({{0, 4, 100, 8}});
    const Rect earlier{0, 0, 100, 4};
    pres_pass_note_done(&earlier);
    pres_pass_add_core_damage(&c.damage);
    EXPECT_EQ(pres_compose_jobs(0), 1);
    ASSERT_GE(comp_.composed.size(), 2u);
    EXPECT_TRUE(rect_is(comp_.composed[1], c.want));
  }
  comp_.need = Rect{0, 0, 0, 0};
}

TEST_F(PresRunnerTest, TheExactRecordOfComposedRows) {
  // Pieces that continue each other grow one entry; what an entry holds adds nothing; a full record
  // takes no more; the pass's begin, restart and shift clear it.
  const Rect pieces[] = {{0, 0, 100, 4}, {0, 4, 100, 8},  {0, 12, 100, 16}, {0, 8, 100, 12},
                         {10, 2, 20, 6}, {0, 17, 100, 20}, {0, 20, 99, 24}};
  for (const Rect& r : pieces) pres_pass_note_done(&r);
  const Rect want[] = {{0, 0, 100, 12}, {0, 12, 100, 16}, {0, 17, 100, 20}, {0, 20, 99, 24}};
  ASSERT_EQ(pres_pass.done_count, 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(rect_is(pres_pass.done[i], want[i])) << i;
  const int32_t last = kPresDoneMax - 1 - pres_pass.done_count;  // the last row the record takes
  for (int32_t i = 0; i < kPresDoneMax + 4; ++i) {
    const Rect r{0, 100 + 2 * i, 100, 101 + 2 * i};
    pres_pass_note_done(&r);
  }
  EXPECT_EQ(pres_pass.done_count, kPresDoneMax);
  EXPECT_TRUE(rect_is(pres_pass.done[kPresDoneMax - 1], Rect{0, 100 + 2 * last, 100, 101 + 2 * last}));
  // The game's change beside every entry leaves them, yet as it meets the composed box it restarts the pass.
  jobs({{0, 0, 100, 8}});
  pres_pass.next = 0;
  pres_pass.composed = Rect{0, 0, 640, 100};
  for (const Rect& r : pieces) pres_pass_note_done(&r);
  const Rect beside{200, 50, 300, 60};
  pres_pass_add_core_damage(&beside);
  EXPECT_EQ(pres_pass.done_count, 4);
  EXPECT_EQ(pres_pass_restart(), 1);
  EXPECT_EQ(pres_pass.done_count, 0);
  pres_pass_note_done(&pieces[0]);
  EXPECT_GT(pres_pass_begin(pres_presented_surface()), 0);
  EXPECT_EQ(pres_pass.done_count, 0) << "a new pass";
  const Rect shift{0, 0, 640, 480};
  pres_pass_note_done(&pieces[0]);
  pres_pass_shifted(&shift);
  EXPECT_EQ(pres_pass.done_count, 0);
}

TEST_F(PresRunnerTest, TheChromeOutsideAPassFindsNothingComposedForIt) {
  // A core frame's overlays with damage pending and no pass running: rows an ended pass composed
  // may be old, so the whole need past the frame's rectangle goes to the next pass as bands.
  comp_.need = Rect{0, 0, 100, 20};
  const Rect earlier{0, 0, 100, 20};
  pres_pass_note_done(&earlier);
  pres_pass.running = 0;
  const Rect damage{0, 20, 100, 24};
  pres_pass_add_pending(&damage);
  Rect r = damage;
  pres_overlays(pres_presented_surface(), &r);
  EXPECT_TRUE(rect_is(pres_pass.band_damage, Rect{0, 0, 100, 20}));
  EXPECT_EQ(comp_.need_met, (std::vector<int32_t>{1, 0}));
  comp_.need = Rect{0, 0, 0, 0};
}

TEST_F(PresRunnerTest, AFullPassShowsTheWholeHostFrame) {
  parallel_set_cap(1);
  pres_pass_start_whole(pres_presented_surface());
  // The host double's clock stands still: the budget never runs out.
  EXPECT_EQ(pres_compose_jobs(0), 1);
  EXPECT_EQ(comp_.composed.size(), 120u) << "60 bands of 8 rows, 4 rows at a time on one thread";
  parallel_set_cap(0);
  ASSERT_FALSE(presents_.presents.empty());
  EXPECT_TRUE(rect_is(presents_.presents.back().rect, Rect{0, 0, 640, 480}));
  EXPECT_EQ(pres_pass.full, 0);
}

TEST_F(PresRunnerTest, NoPassWithoutTheOwnClockOrPassMode) {
  jobs({{0, 0, 100, 8}});
  pres_ctl.own_clock = 0;
  EXPECT_EQ(pres_compose_jobs(0), 0);
  EXPECT_EQ(pres_pass.count, 0) << "reset";
  pres_ctl.own_clock = 1;
  comp_.on = 0;
  jobs({{0, 0, 100, 8}});
  EXPECT_EQ(pres_compose_jobs(0), 0);
  EXPECT_EQ(pres_pass.count, 0);
  EXPECT_TRUE(comp_.composed.empty());
}

// A running pass whose begin finds nothing left to compose ends without a show; the speed log still counts the
// frame it answered (the begin's core frame, later than the last counted one), as the show of a pass would.
TEST_F(PresRunnerTest, APassEndingWithoutJobsIsStillCountedAsShown) {
  speed_log_close();
  speed_log_state = SpeedLogState{};
  DiagFile log;
  ASSERT_EQ(speed_log_open(log.open(1), "verify"), 0);
  pres_pass = PresPass{};
  pres_pass.running = 1;
  pres_ctl.core_frames = 9;
  pres_ctl.last_counted_frame = 4;
  EXPECT_EQ(pres_compose_jobs(0), 0);
  EXPECT_EQ(pres_pass.running, 0);
  EXPECT_TRUE(presents_.presents.empty()) << "nothing to show";
  EXPECT_EQ(pres_ctl.last_counted_frame, 9u);
  EXPECT_EQ(pres_runner_showing(), 0);

  pres_ctl.core_frames = 2;  // an older frame never moves the count back
  pres_pass.running = 1;
  EXPECT_EQ(pres_compose_jobs(0), 0);
  EXPECT_EQ(pres_ctl.last_counted_frame, 9u);
  speed_log_close();
  speed_log_state = SpeedLogState{};
}

// A finished pass's show counts the frame the pass began at, later than the last counted one; the first group's show
// counts it too.
TEST_F(PresRunnerTest, APassShowCountsTheFrameItBeganAt) {
  speed_log_close();
  speed_log_state = SpeedLogState{};
  DiagFile log;
  ASSERT_EQ(speed_log_open(log.open(1), "verify"), 0);
  jobs({{0, 0, 100, 8}, {0, 100, 100, 108}});
  pres_pass.first_group = 1;
  pres_pass.start_frame = 7;
  pres_ctl.core_frames = 12;
  pres_ctl.last_counted_frame = 4;
  EXPECT_EQ(pres_compose_jobs(0), 0);
  ASSERT_EQ(presents_.presents.size(), 1u);
  EXPECT_EQ(pres_ctl.last_counted_frame, 7u) << "the first group";
  pres_pass.start_frame = 9;
  EXPECT_EQ(pres_compose_jobs(0), 1);
  ASSERT_EQ(presents_.presents.size(), 2u);
  EXPECT_EQ(pres_ctl.last_counted_frame, 9u) << "the pass";
  speed_log_close();
  speed_log_state = SpeedLogState{};
}

class PresRunnerAsyncTest : public PresRunnerTest {
 protected:
  void SetUp() override {
    PresRunnerTest::SetUp();
    // The compositor draws: the host frame has its shadow copy, and jobs may be left on the pool.
    ASSERT_NE(pres_ctl.host_copy, nullptr);
    comp_.async = 1;
  }
};

TEST_F(PresRunnerAsyncTest, AStartedJobReturnsAndItsCutFinishPutsTheRestBackBeforeNext) {
  for (const int32_t size : kPrPoolSizes) {
    const PrPoolCap cap(size);
    // 40 rows are one job from two threads on; one thread's job takes the first 4 and leaves the
    // rest next in the list. Either way the cut's rest goes back in front of what is still to come.
    const int32_t rows = std::min(40, job_rows_now());
    const int32_t end = 100 + rows, cut = 100 + rows / 2, next = rows == 40 ? 2 : 1;
    SCOPED_TRACE(testing::Message() << "pool " << worker_count() << ", a job of " << rows << " rows");
    fresh_run();
    DiagFile trace;
    ASSERT_EQ(present_trace_open(trace.open(0)), 0);
    jobs({{0, 0, 64, 8}, {0, 100, 64, 140}, {0, 300, 64, 308}});
    pres_pass.next = 1;
    comp_.share = 64;
    EXPECT_EQ(pres_compose_jobs(0), 0);
    ASSERT_EQ(pres_async_in_flight(), 1);
    ASSERT_EQ(comp_.started.size(), 1u);
    EXPECT_TRUE(rect_is(comp_.started[0], Rect{0, 100, 64, end}));
    EXPECT_EQ(pres_pass.next, next);
    // Busy: the next advance leaves it alone.
    comp_.busy = 1;
    EXPECT_EQ(pres_compose_jobs(0), 0);
    EXPECT_EQ(pres_async_in_flight(), 1);
    comp_.busy = 0;
    comp_.cut_row = cut;
    comp_.result_rect = Rect{0, 100, 64, cut};
    pres_async_finish();
    EXPECT_EQ(pres_async_in_flight(), 0);
    EXPECT_EQ(pres_pass.next, next - 1);
    EXPECT_EQ(pres_pass.count, 3);
    EXPECT_TRUE(rect_is(pres_pass.jobs[next - 1], Rect{0, cut, 64, end}));
    if (rows < 40) EXPECT_TRUE(rect_is(pres_pass.jobs[next], Rect{0, end, 64, 140})) << "the rows never started";
    EXPECT_TRUE(rect_is(pres_pass.jobs[2], Rect{0, 300, 64, 308}));
    EXPECT_TRUE(rect_is(pres_pass.pass_damage, Rect{0, 100, 64, cut}));
    present_trace_close();
    const std::string text = trace.bytes();
    EXPECT_NE(text.find("stop"), std::string::npos) << text;
    EXPECT_EQ(comp_.finishes, 1u);
    pres_async_finish();
    EXPECT_EQ(comp_.finishes, 1u) << "nothing in flight: no-op";
  }
}

TEST_F(PresRunnerAsyncTest, ACutAtTheFrontMovesTheListBackAndTheFirstGroupWithIt) {
  for (const int32_t size : kPrPoolSizes) {
    const PrPoolCap cap(size);
    const int32_t rows = std::min(40, job_rows_now());
    const int32_t cut = std::min(16, rows / 2);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count() << ", a job of " << rows << " rows");
    fresh_run();
    jobs({{0, 0, 64, 40}, {0, 200, 64, 208}, {0, 300, 64, 308}});
    pres_pass.first_group = 2;
    comp_.share = 64;
    pres_compose_jobs(0);
    ASSERT_EQ(pres_async_in_flight(), 1);
    ASSERT_EQ(comp_.started.size(), 1u);
    EXPECT_TRUE(rect_is(comp_.started[0], Rect{0, 0, 64, rows}));
    pres_pass.next = 0;  // as after a refill put new bands in front
    comp_.cut_row = cut;
    pres_async_finish();
    EXPECT_EQ(pres_pass.count, 4);
    EXPECT_TRUE(rect_is(pres_pass.jobs[0], Rect{0, cut, 64, rows}));
    if (rows < 40) EXPECT_TRUE(rect_is(pres_pass.jobs[1], Rect{0, rows, 64, 40})) << "the rows never started";
    EXPECT_TRUE(rect_is(pres_pass.jobs[3], Rect{0, 300, 64, 308}));
    EXPECT_EQ(pres_pass.first_group, 3);
    // A complete job puts nothing back.
    jobs({{0, 0, 64, 40}});
    pres_compose_jobs(0);
    ASSERT_EQ(pres_async_in_flight(), 1);
    comp_.cut_row = -1;
    pres_async_finish();
    EXPECT_EQ(pres_pass.count, 1);
  }
}

TEST_F(PresRunnerAsyncTest, ListenersFinishTheJobInFlightBeforeTheirHandlers) {
  static std::vector<std::string> order;
  order.clear();
  static constexpr PresentationOps ops{
      .name = "dos", .on_call = [](void*, const CallEvent*) { order.push_back("on_call"); }, .listens_when_hidden = 1};
  pres_ctl.registry[kKindDos] = &ops;
  comp_.on_finish = [] { order.push_back("finish"); };
  jobs({{0, 0, 64, 8}, {0, 100, 64, 108}});
  comp_.share = 8;
  pres_compose_jobs(0);
  ASSERT_EQ(pres_async_in_flight(), 1);
  CallEvent e{};
  e.hook = 124;
  pres_filter_call(const_cast<PresentationOps*>(&ops), e);
  EXPECT_EQ(order, (std::vector<std::string>{"finish", "on_call"}));
  EXPECT_EQ(pres_async_in_flight(), 0);
}

// The fresh recompose of the verification once the game's palette stepped: darker than the pass's picture.
int32_t g_pr_palette_stepped = 0;
constexpr uint32_t kPrDarker = 0x00080808;

// A fade step reaches the compositor's mirror while a pass's job is on the pool: the pass's picture is then older
// than the mirror, and its check at the show says so (tag 1) instead of calling a difference a fault of the
// incremental compose (tag 0). A pass the mirror did not move under is current, however long ago the last one was
// prepared.
TEST_F(PresRunnerAsyncTest, APaletteStepArrivingWhileAPassRunsMarksItsCheckStale) {
  for (const int32_t size : kPrPoolSizes) {
    const PrPoolCap cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    fresh_run();
    speed_log_close();
    speed_log_state = SpeedLogState{};
    DiagFile log;
    ASSERT_EQ(speed_log_open(log.open(1), "verify"), 0);
    pres_verify.verify = 1;
    comp_.palette = 0;  // the band split: no palette change of its own
    comp_.passes = 7;
    g_pr_palette_stepped = 0;
    modern_routines.compose_plain = [](const Surface*, uint32_t* target, int32_t w, int32_t, const ViewMapping*,
                                       const Rect* r) {
      if (!g_pr_palette_stepped) return;
      for (int32_t y = r->y0; y < r->y1; ++y)
        for (int32_t x = r->x0; x < r->x1; ++x) target[static_cast<size_t>(y) * w + x] = kPrDarker;
    };
    const Surface* s = pres_presented_surface();
    // A prepared pass long before, then core frames that moved the mirror: the next pass starts from them.
    ASSERT_EQ(pres_pass_prepare(s), 0);
    comp_.passes = 9;
    auto run_pass = [&] {
      const Rect damage{0, 0, 64, 8};
      pres_pass_add_pending(&damage);
      for (int32_t i = 0; i < 8 && pres_compose_jobs(0) == 0; ++i) {
      }
    };
    // Each pass's 8 rows go through the pool in jobs of the pool's rows.
    const int32_t rows = std::min(8, job_rows_now());
    const uint32_t jobs_per_pass = static_cast<uint32_t>((8 + rows - 1) / rows);
    run_pass();
    // The next pass: the step lands as its job is finished.
    comp_.on_finish = [this] {
      ++comp_.passes;
      g_pr_palette_stepped = 1;
    };
    run_pass();
    comp_.on_finish = nullptr;
    const auto x = diag_x_lines(log.text());
    ASSERT_EQ(x.size(), 2u) << log.text();
    EXPECT_EQ(x[0], (std::vector<long long>{0, 640 * 480, 0, 0, 640, 480, -1, -1, 0})) << "current";
    EXPECT_EQ(x[1], (std::vector<long long>{640 * 480, 640 * 480, 0, 0, 640, 480, 0, 0, 1})) << "stale";
    EXPECT_EQ(comp_.finishes, 2 * jobs_per_pass) << "each pass's jobs went through the pool";
    speed_log_close();
    speed_log_state = SpeedLogState{};
    pres_verify.verify = 0;
  }
}

}  // namespace

namespace {

// The real pool composes a job's rows on its workers while the main thread returns; a listener
// that then runs finishes the job before it reads the target, which ThreadSanitizer checks.
struct PrParallelJob {
  uint32_t* target;
  int32_t width;
  Rect rows;
};
PrParallelJob& pr_parallel_job() {
  static PrParallelJob job;
  return job;
}
void pr_parallel_row(void* context, int32_t i) {
  const PrParallelJob& j = *static_cast<PrParallelJob*>(context);
  uint32_t* row = j.target + static_cast<size_t>(j.rows.y0 + i) * j.width;
  for (int32_t x = j.rows.x0; x < j.rows.x1; ++x) row[x] = 0x00102030u + static_cast<uint32_t>(i);
}
uint64_t& pr_parallel_sum() {
  static uint64_t sum;
  return sum;
}

class PresRunnerParallel : public PresRunnerTest {};

TEST_F(PresRunnerParallel, NothingTouchesTheTargetWhileTheJobRunsOnThePool) {
  ASSERT_NE(pres_ctl.host_copy, nullptr);
  // A pool without a worker refuses the loop; the job is then composed at once, as the compositor does.
  modern_routines.compose_start_async = [](const Surface*, uint32_t* target, int32_t width, int32_t, const ViewMapping*,
                                           const Rect* source, Rect* out) {
    *out = *source;
    pr_parallel_job() = PrParallelJob{target, width, *source};
    if (parallel_start(source->y1 - source->y0, pr_parallel_row, &pr_parallel_job()) == 0) return 1;
    parallel_for(source->y1 - source->y0, pr_parallel_row, &pr_parallel_job());
    return 0;
  };
  modern_routines.compose_async_busy = [] { return parallel_busy(); };
  modern_routines.compose_finish_async = [](int32_t* cut_row) {
    parallel_finish();
    *cut_row = -1;
  };
  modern_routines.compose_async_result = [](Rect* out) {
    *out = pr_parallel_job().rows;
    return 1;
  };
  static constexpr PresentationOps reader{
      .name = "reader", .on_call = [](void*, const CallEvent*) {
        // The target is read only once the job is finished.
        const PrParallelJob& j = pr_parallel_job();
        uint64_t sum = 0;
        for (int32_t y = j.rows.y0; y < j.rows.y1; ++y)
          for (int32_t x = j.rows.x0; x < j.rows.x1; ++x) sum += j.target[static_cast<size_t>(y) * j.width + x];
        pr_parallel_sum() = sum;
      },
      .listens_when_hidden = 1};
  pres_ctl.registry[kKindDos] = &reader;
  // Row i of a job holds 0x00102030 + i across its 640 pixels.
  const auto job_sum = [](int32_t rows) {
    uint64_t sum = 0;
    for (int32_t i = 0; i < rows; ++i) sum += 640ull * (0x00102030u + static_cast<uint32_t>(i));
    return sum;
  };
  for (const int32_t size : kPrPoolSizes) {
    const PrPoolCap cap(size);
    const int32_t threads = worker_count();
    const int32_t rows = std::min(64, job_rows_now());
    SCOPED_TRACE(testing::Message() << "pool " << threads << ", jobs of " << rows << " rows");
    fresh_run();
    int32_t on_pool = 0;
    for (int32_t round = 0; round < 20; ++round) {
      jobs({{0, 0, 640, 64}});
      const int32_t shown = pres_compose_jobs(0);
      if (!pres_async_in_flight()) {
        // Composed at once, piece after piece: the pass ends in this advance with every row drawn.
        EXPECT_EQ(shown, 1) << round;
        uint64_t sum = 0;
        const PrParallelJob& j = pr_parallel_job();
        for (int32_t y = 0; y < 64; ++y)
          for (int32_t x = 0; x < 640; ++x) sum += j.target[static_cast<size_t>(y) * j.width + x];
        EXPECT_EQ(sum, job_sum(rows) * (64 / rows)) << round;
        continue;
      }
      EXPECT_EQ(shown, 0) << round;
      ++on_pool;
      CallEvent e{};
      e.hook = 124;
      pres_filter_call(const_cast<PresentationOps*>(&reader), e);
      EXPECT_EQ(pres_async_in_flight(), 0);
      EXPECT_EQ(pr_parallel_sum(), job_sum(rows)) << round;
    }
    EXPECT_EQ(on_pool, threads >= 2 ? 20 : 0) << "a pool with a worker takes every job";
  }
}

}  // namespace
