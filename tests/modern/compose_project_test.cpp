// The projection pass over reuse records: its refusals, the stale tests that make a cell a job,
// the flags it settles, the rectangles with their capacity and merging, and its pieces.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/compose_view.h"
#include "support/pack_fake.h"
#include "support/pool_starts.h"

namespace {

std::vector<int32_t> project_r(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// A w x h frame shown at twice its size, every pixel a stored colour of the current layout and
// every cell settled: nothing is a job until a test makes it one.
class ComposeProjection : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override {
    parallel_set_cap(0);
    compose_fresh();
  }
  void start(int32_t w, int32_t h) {
    w_ = w;
    h_ = h;
    frame_ = Surface{w, h, nullptr, {}};
    view_ = compose_test_view(w, h, 2 * w, 2 * h);
    pack_.install();
    compose_arm_provenance();
    compose_set_enabled(1);
    ASSERT_EQ(compose_is_on(), 1);
    compose_frame_begin(&frame_, 2 * w, 2 * h, &view_);
    compose_frame_begin(&frame_, 2 * w, 2 * h, &view_);
    compose_requests_taken();
    compose_self().mirror_pixels = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(w) * h));
    compose_self().mirror_width = w;
    compose_self().mirror_height = h;
    compose_self().mirror_valid = 1;
    compose_self().layout_dirty = 0;
    compose_self().layout_built = 1;
    compose_self().cover_queue_count = 0;
    now_ = static_cast<uint32_t>(compose_self().tick) << kReuseTickShift;
    for (int64_t i = 0; i < int64_t{4} * w * h; ++i) compose_self().reuse_word[i] = now_ | 3;
    std::memset(compose_self().reuse_reach, 0, static_cast<size_t>(4) * w * h);
    std::memset(compose_self().grid, 0, static_cast<size_t>(compose_self().grid_width) * compose_self().grid_height);
    std::memset(compose_self().palette_changed, 0, sizeof compose_self().palette_changed);
  }
  int32_t project(int32_t capacity = 512) {
    out_.assign(static_cast<size_t>(capacity), Rect{});
    return compose_projection_jobs(&frame_, 2 * w_, 2 * h_, &view_, 0, out_.data(), capacity);
  }
  // The first output pixel of cell (c, r) and its grid byte.
  int64_t pixel(int32_t c, int32_t r) const { return int64_t{r} * 16 * 2 * w_ + c * 32; }
  uint8_t& cell(int32_t c, int32_t r) { return compose_self().grid[int64_t{r} * compose_self().grid_width + c]; }
  void dirty(int32_t c, int32_t r) {
    cell(c, r) = kGridStale;
    compose_self().reuse_word[pixel(c, r)] = 0;  // a class-0 pixel outside classic timing
  }

  int32_t w_ = 0, h_ = 0;
  PackFake pack_;
  Surface frame_{};
  ViewMapping view_{};
  uint32_t now_ = 0;
  std::vector<Rect> out_;
};

TEST_F(ComposeProjection, NothingFlaggedGivesNoJobAndTheRefusalsGiveMinusOne) {
  start(64, 48);
  EXPECT_EQ(project(), 0);
  compose_self().cover_queue_count = 1;
  EXPECT_EQ(project(), -1) << "covers queued and no job";
  compose_self().cover_queue_count = 0;

  // A smaller output than the source.
  const ViewMapping small = compose_test_view(64, 48, 32, 48);
  EXPECT_EQ(compose_projection_jobs(&frame_, 128, 96, &small, 0, out_.data(), 4), -1);
  // Another view than the last compose's, a full compose pending, no capacity.
  const ViewMapping moved = compose_test_view(64, 48, 128, 96, 1, 0);
  EXPECT_EQ(compose_projection_jobs(&frame_, 128, 96, &moved, 0, out_.data(), 4), -1);
  EXPECT_EQ(compose_projection_jobs(&frame_, 128, 96, &view_, 0, out_.data(), 0), -1);
  compose_self().full_pending = 1;
  EXPECT_EQ(project(), -1);
  compose_self().full_pending = 0;
  compose_self().mirror_valid = 0;
  EXPECT_EQ(project(), -1);
}

TEST_F(ComposeProjection, StaleCellsBecomeJobsAndValidOnesSettleTheirFlags) {
  start(64, 48);
  // Cell (1, 1): a class-3 pixel on entry 7; its cell a job once entry 7 changed.
  cell(1, 1) = kGridStale;
  compose_self().reuse_word[pixel(1, 1) + 5] = now_ | 3 | kReusePalette | 7u << 5;
  // Cell (3, 0): a pixel composed before the full tick.
  cell(3, 0) = kGridFull;
  compose_self().reuse_word[pixel(3, 0) + 2 * 128] =
      (static_cast<uint32_t>(compose_self().full_tick - 1) << kReuseTickShift) | 1;
  // Cell (0, 2): examined only for bit 8 and no changed entry near it: skipped, its flags kept.
  cell(0, 2) = kGridBase;
  compose_self().reuse_word[pixel(0, 2)] = 0;
  // Cell (2, 2): a valid base pixel and a reach: settled to 8 + 4.
  cell(2, 2) = kGridStale;
  compose_self().reuse_word[pixel(2, 2)] = now_ | 1;
  compose_self().reuse_reach[pixel(2, 2)] = 3;

  ASSERT_EQ(project(), 1) << "entry 7 unchanged";
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{48, 0, 64, 8}));
  EXPECT_EQ(cell(1, 1), kGridStale) << "a palette pixel settles to bit 1";
  EXPECT_EQ(cell(2, 2), kGridBase | kGridReach);
  EXPECT_EQ(cell(0, 2), kGridBase);

  compose_self().palette_changed[7] = 1;
  cell(3, 0) = 0;
  ASSERT_EQ(project(), 1);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{16, 8, 32, 16}));
  EXPECT_EQ(cell(0, 2), kGridBase) << "nothing near shows entry 7";
  // The changed entry shown beside the cell: now it is examined and its stale pixel found.
  compose_self().mirror_pixels[16 * 64 + 16] = 7;
  ASSERT_EQ(project(), 2);
  EXPECT_EQ(project_r(out_[1]), (std::vector<int32_t>{0, 16, 16, 24}));
}

// Under the game's own timing a class-0 pixel stays only where the sample cache holds its sampler
// or an animation drew it; its cell then settles to the layout bit.
TEST_F(ComposeProjection, UnderClassicTimingAClassZeroPixelStaysWithItsSamplerOrAnimation) {
  start(64, 48);
  ComposeRecord& rec = compose_self();
  const uint64_t n = uint64_t{4} * 64 * 48;
  rec.sample_slots = static_cast<uint64_t*>(host_calloc(8 * n));
  rec.sample_base = static_cast<uint32_t*>(host_calloc(4 * n));
  rec.sample_colour = static_cast<uint32_t*>(host_calloc(4 * n));
  rec.sample_width = 128;
  rec.sample_height = 96;
  struct Case {
    const char* name;
    uint64_t slot;
    uint32_t animated;
    int32_t jobs;
  };
  const Case cases[] = {{"its sampler held", 5, 0, 0},
                        {"animated", 0, kReuseAnimated, 0},
                        {"neither", 0, 0, 1},
                        {"only bits above the sampler's field", uint64_t{1} << 16, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cell(1, 1) = kGridStale;
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const int64_t i = pixel(1, 1) + int64_t{y} * 128 + x;
        rec.reuse_word[i] = now_ | c.animated;
        rec.sample_slots[i] = c.slot;
      }
    out_.assign(8, Rect{});
    ASSERT_EQ(compose_projection_jobs(&frame_, 128, 96, &view_, 1, out_.data(), 8), c.jobs);
    if (c.jobs == 1) EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{16, 8, 32, 16}));
    if (c.jobs == 0) EXPECT_EQ(cell(1, 1), kGridLayout);
  }
}

TEST_F(ComposeProjection, AScaledGamePixelIsStaleWhenItOrOneBesideItShowsAChangedEntry) {
  start(64, 48);
  // Cell (2, 1), source (32..47, 8..15): one class-1 pixel at source (32, 15), the rest stored colours.
  cell(2, 1) = kGridBase;
  const int64_t at = int64_t{2 * 15} * 2 * w_ + 2 * 32;
  compose_self().reuse_word[at] = now_ | 1;
  compose_self().palette_changed[7] = 1;
  compose_self().mirror_pixels[8 * 64 + 47] = 7;  // in the cell, two pixels and more away
  compose_self().mirror_pixels[15 * 64 + 34] = 7;
  ASSERT_EQ(project(), 0);
  EXPECT_EQ(cell(2, 1), kGridBase) << "examined and settled";
  compose_self().mirror_pixels[14 * 64 + 33] = 7;  // beside it, diagonally
  ASSERT_EQ(project(), 1);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{32, 8, 48, 16}));
  // A class-3 pixel that holds only over the scaled game pixel follows it alike.
  compose_self().reuse_word[at] = now_ | 3 | kReuseBase;
  ASSERT_EQ(project(), 1);
  compose_self().mirror_pixels[14 * 64 + 33] = 0;
  ASSERT_EQ(project(), 0);
}

// A pixel where the game's own colour shows is stale once its entry, or a group it follows, changed after it
// was composed, also with no changed-entry mark left: a compose between took the change in and cleared them.
TEST_F(ComposeProjection, AGamePixelIsStaleOnceItsEntryOrGroupChangedAfterIt) {
  start(64, 48);
  ComposeRecord& rec = compose_self();
  const int32_t t = rec.full_tick;
  const uint32_t then = static_cast<uint32_t>(t) << kReuseTickShift;
  struct Case {
    const char* name;
    uint32_t word;    // the pixel's word less its tick
    uint32_t groups;  // its groups, for a word that follows them
    int32_t entry_tick, group_tick, palette_tick;  // entry 7's, group 0's, the palette's, from t
    int32_t jobs;
  };
  const uint32_t by_entry = kReusePalette | 7u << 5, by_groups = kReusePalette | kReuseGroups;
  const Case cases[] = {
      {"no pack record, its entry changed", 1 | by_entry, 0, 1, 1, 1, 1},
      {"nothing drawn, its entry changed", 2 | by_entry, 0, 1, 1, 1, 1},
      {"its entry changed before it", 2 | by_entry, 0, 0, 0, 0, 0},
      {"another entry of its group changed", 2 | by_entry, 0, 0, 1, 1, 0},
      {"a group it follows changed", 2 | by_groups, 1u << 0 | 1u << 5, 0, 1, 1, 1},
      {"only groups it does not follow changed", 2 | by_groups, 1u << 5, 1, 1, 1, 0},
      {"every group, the palette changed", 2 | by_groups, 0xFFFFFFFFu, 0, 0, 1, 1},
      {"no palette dependency", 2, 0, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cell(1, 1) = kGridStale;
    const int64_t at = pixel(1, 1) + 2 * 2 * w_ + 6;
    rec.reuse_word[at] = then | c.word;
    rec.reuse_groups[at] = c.groups;
    rec.entry_ticks[7] = t + c.entry_tick;
    rec.group_ticks[0] = t + c.group_tick;
    rec.palette_tick = t + c.palette_tick;
    ASSERT_EQ(project(), c.jobs);
    if (c.jobs == 1) EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{16, 8, 32, 16}));
    rec.reuse_word[at] = now_ | 3;
  }
}

TEST_F(ComposeProjection, ARegionMakesItsNearCellsJobsWithoutLookingAtThem) {
  start(64, 48);
  compose_region_add(&compose_self().regions, Rect{20, 10, 21, 11}, 0);
  compose_self().regions_pending = 1;
  // Its near area (18, 8, 23, 13) lies in cell (1, 1) alone; no pixel there is stale.
  ASSERT_EQ(project(), 1);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{16, 8, 32, 16}));
}

TEST_F(ComposeProjection, AFarCellsPixelIsStaleWhenItsReachMetTheRegion) {
  start(64, 48);
  compose_region_add(&compose_self().regions, Rect{2, 2, 3, 3}, 40);
  compose_self().regions_pending = 1;
  // Cell (2, 2) lies in the margin, beyond the near area; its pixel at source (32, 16) is 30 away.
  cell(2, 2) = kGridReach;
  compose_self().reuse_reach[pixel(2, 2)] = 28;
  ASSERT_EQ(project(), 2) << "the near area's two cell rows only";
  EXPECT_EQ(cell(2, 2), kGridReach) << "settled again with its reach";
  compose_self().reuse_reach[pixel(2, 2)] = 29;
  ASSERT_EQ(project(), 3);
  EXPECT_EQ(project_r(out_[2]), (std::vector<int32_t>{32, 16, 48, 24}));
}

// A far pixel looks into a region out to its reach + 1 and its margin + 2, from its own source
// pixel: the cell's last column and last row included.
TEST_F(ComposeProjection, AFarPixelAtItsCellsLastColumnOrRowLooksIntoARegionAtItsMarginsEnd) {
  struct Case {
    int32_t sx, sy;      // the pixel's source point, in cell (1, 2)
    int32_t rx, ry;      // the 1 x 1 region
    int32_t margin, reach;
    bool stale;
  };
  const Case cases[] = {
      {31, 19, 45, 19, 12, 13, true},   // the last column, 14 away: margin + 2 and reach + 1
      {31, 19, 45, 19, 12, 12, false},  // one short of the reach
      {31, 19, 45, 19, 11, 40, false},  // one past the margin
      {30, 19, 45, 19, 12, 40, false},  // the column before it, 15 away
      {24, 23, 24, 37, 12, 13, true},   // the last row
      {24, 22, 24, 37, 12, 40, false},
      {16, 16, 2, 16, 12, 13, true},    // the first column, the region to the left
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.sx << "," << k.sy << " margin " << k.margin << " reach " << k.reach);
    start(64, 48);
    compose_region_add(&compose_self().regions, Rect{k.rx, k.ry, k.rx + 1, k.ry + 1}, k.margin);
    compose_self().regions_pending = 1;
    cell(1, 2) = kGridReach;
    compose_self().reuse_reach[int64_t{2 * k.sy} * 2 * w_ + 2 * k.sx] = static_cast<uint8_t>(k.reach);
    ASSERT_GT(project(), 0);
    EXPECT_EQ(compose_self().project_near[2 * compose_self().grid_width + 1], k.stale ? 1 : 0);
    if (!k.stale) EXPECT_EQ(cell(1, 2), kGridReach);
    compose_fresh();
  }
}

TEST_F(ComposeProjection, AFullListTakesTheRestOfTheScreenIntoItsLastRectangle) {
  start(64, 48);
  dirty(0, 0);
  dirty(2, 2);
  dirty(1, 4);
  ASSERT_EQ(project(2), 2);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{0, 0, 16, 8}));
  EXPECT_EQ(project_r(out_[1]), (std::vector<int32_t>{0, 16, 64, 48}));
  dirty(0, 0);
  dirty(2, 2);
  dirty(1, 4);
  ASSERT_EQ(project(3), 3);
  EXPECT_EQ(project_r(out_[2]), (std::vector<int32_t>{16, 32, 32, 40}));
}

TEST_F(ComposeProjection, MergingJoinsRowsWhileFourFifthsStayDirty) {
  start(64, 48);
  dirty(1, 1);
  dirty(1, 2);  // the same columns on the next row: one rectangle
  dirty(0, 4);
  dirty(1, 4);
  dirty(2, 5);  // begins where the run above ends: no candidate
  compose_set_job_merge(1);
  const int32_t merged = project();
  compose_set_job_merge(0);
  ASSERT_EQ(merged, 3);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{16, 8, 32, 24}));
  EXPECT_EQ(project_r(out_[1]), (std::vector<int32_t>{0, 32, 32, 40}));
  EXPECT_EQ(project_r(out_[2]), (std::vector<int32_t>{32, 40, 48, 48}));

  // One cell, then a run three times as wide below it: two rectangles.
  for (int32_t i = 0; i < compose_self().grid_width * compose_self().grid_height; ++i) compose_self().grid[i] = 0;
  for (int64_t i = 0; i < int64_t{4} * 64 * 48; ++i) compose_self().reuse_word[i] = now_ | 3;
  dirty(1, 1);
  dirty(0, 2);
  dirty(1, 2);
  dirty(2, 2);
  compose_set_job_merge(1);
  ASSERT_EQ(project(), 2);
  compose_set_job_merge(0);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{16, 8, 32, 16}));
  EXPECT_EQ(project_r(out_[1]), (std::vector<int32_t>{0, 16, 48, 24}));
  // Two cells above three: 5 x 640 >= 4 x 768, one rectangle.
  for (int32_t i = 0; i < compose_self().grid_width * compose_self().grid_height; ++i) compose_self().grid[i] = 0;
  dirty(0, 1);
  dirty(1, 1);
  dirty(0, 2);
  dirty(1, 2);
  dirty(2, 2);
  compose_set_job_merge(1);
  ASSERT_EQ(project(), 1);
  compose_set_job_merge(0);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{0, 8, 48, 24}));
  // Without merging the two equal runs stay two.
  dirty(1, 1);
  dirty(1, 2);
  EXPECT_EQ(project(), 2);
}

TEST_F(ComposeProjection, LongJobsFindFarPixelsThatLookedIntoARegion) {
  start(64, 48);
  EXPECT_EQ(compose_long_jobs(&frame_, 128, 96, &view_, nullptr, out_.data(), 8), 0) << "no region";
  compose_region_add(&compose_self().regions, Rect{2, 2, 3, 3}, 60);
  compose_self().regions_pending = 1;
  // Cell (3, 4) holds reach pixels: one that looked 46 pixels away, one that did not.
  cell(3, 4) = kGridReach;
  compose_self().reuse_reach[pixel(3, 4)] = 44;  // source (48, 32): 46 from the region
  compose_self().reuse_reach[pixel(3, 4) + 128] = 10;
  out_.assign(8, Rect{});
  ASSERT_EQ(compose_long_jobs(&frame_, 128, 96, &view_, nullptr, out_.data(), 8), 2) << "reach 44 falls short";
  // The region grown by 3 + 8, a rectangle per cell row.
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{0, 0, 16, 8}));
  EXPECT_EQ(project_r(out_[1]), (std::vector<int32_t>{0, 8, 16, 16}));
  compose_self().reuse_reach[pixel(3, 4)] = 45;
  ASSERT_EQ(compose_long_jobs(&frame_, 128, 96, &view_, nullptr, out_.data(), 8), 3);
  EXPECT_EQ(project_r(out_[2]), (std::vector<int32_t>{48, 32, 64, 40}));
  // What the pass covers already is left out; a pass over everything leaves nothing.
  const Rect covered{0, 0, 20, 16};
  ASSERT_EQ(compose_long_jobs(&frame_, 128, 96, &view_, &covered, out_.data(), 8), 1);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{48, 32, 64, 40}));
  const Rect all{0, 0, 64, 48};
  EXPECT_EQ(compose_long_jobs(&frame_, 128, 96, &view_, &all, out_.data(), 8), 0);
  ASSERT_EQ(compose_long_jobs(&frame_, 128, 96, &view_, nullptr, out_.data(), 1), 1);
  EXPECT_EQ(project_r(out_[0]), (std::vector<int32_t>{0, 0, 64, 48})) << "capacity 1 takes the rest";
}

// A far pixel's distance to the region is the larger of its source's two distances, its source
// column that of its own output column: a reach one short of it finds nothing.
TEST_F(ComposeProjection, ALongJobsDistanceIsTheLargerAxisFromThePixelsOwnSource) {
  struct Case {
    const char* name;
    int32_t out_x, out_y;  // the reach pixel, at x2: source (50, 2) from column 101, (10, 40) from (20, 80)
    int32_t distance;
    Rect cell;
  };
  const Case cases[] = {{"across, from an odd column", 101, 4, 48, {48, 0, 64, 8}},
                        {"down, the rows farther than the columns", 20, 80, 38, {0, 40, 16, 48}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int32_t reach : {c.distance - 1, c.distance - 2}) {
      compose_fresh();
      start(64, 48);
      compose_region_add(&compose_self().regions, Rect{2, 2, 3, 3}, 60);
      compose_self().regions_pending = 1;
      cell(c.cell.x0 / 16, c.cell.y0 / 8) = kGridReach;
      compose_self().reuse_reach[int64_t{c.out_y} * 128 + c.out_x] = static_cast<uint8_t>(reach);
      out_.assign(8, Rect{});
      const int32_t n = compose_long_jobs(&frame_, 128, 96, &view_, nullptr, out_.data(), 8);
      bool found = false;
      for (int32_t i = 0; i < n; ++i) found = found || project_r(out_[i]) == project_r(c.cell);
      EXPECT_EQ(found, reach == c.distance - 1) << "reach " << reach;
    }
  }
}

// Every kind of reuse word, grid flag and reach at random over a frame with regions near and far,
// planned without and with a changed palette entry: the rectangles, the settled grid, the cells
// examined and the near cells, hashed, are those the pass gave when it read each cell's rows one
// after another (recorded from that code).
TEST_F(ComposeProjection, MixedRecordsAndRegionsGiveTheRecordedPlan) {
  struct Case {
    const char* name;
    int32_t palette;       // an entry changed (-1 none)
    int32_t regions;       // how many regions, each with its own margin
    uint64_t hash;
  };
  const Case cases[] = {
      {"quiet, no region", -1, 0, 0xfeb0b368a6a6cb6dull},
      {"quiet, regions near and far", -1, 6, 0xc2a8aba6a2d16261ull},
      {"entry 3 changed, regions near and far", 3, 6, 0xbee42e3fb905dda8ull},
      {"entry 41 changed, one wide region", 41, 1, 0x113ae4eaa53db4eaull},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    start(256, 192);
    ComposeRecord& rec = compose_self();
    const int32_t ow = 512, oh = 384;
    const int32_t t = 1000;
    rec.full_tick = t - 40;
    rec.palette_tick = t - 20;
    for (int32_t e = 0; e < 256; ++e) rec.entry_ticks[e] = t - 70 + e % 50;
    for (int32_t g = 0; g < 32; ++g) rec.group_ticks[g] = t - 35 + 3 * g;
    uint32_t seed = 4242;
    const auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return seed >> 8;
    };
    // Most pixels a picture's, valid and off the palette, as after a scroll; the rest of every kind.
    for (int64_t i = 0; i < int64_t{ow} * oh; ++i) {
      const uint32_t r = next();
      const uint32_t tick = static_cast<uint32_t>(t - (r % 4099 == 0 ? 45 : 39) + static_cast<int32_t>(r % 44));
      uint32_t w = tick << kReuseTickShift | 3;
      if (r % 1531 == 0) w = tick << kReuseTickShift | (next() & 0x1FFF);
      if (r % 7919 == 0) w = 0;
      if (r % 37 == 0) w |= kReuseBase;
      if (r % 1201 == 0) w = tick << kReuseTickShift | 3 | kReusePalette | (r % 7 == 0 ? 41u : 3u) << 5;
      rec.reuse_word[i] = w;
      rec.reuse_groups[i] = r % 31 == 0 ? next() : 0;
      rec.reuse_reach[i] = static_cast<uint8_t>(r % 3 == 0 ? next() % (r % 300 == 0 ? 60 : 6) : 0);
    }
    for (int32_t i = 0; i < 16 * 24; ++i) rec.grid[i] = static_cast<uint8_t>(next() & kGridAll);
    for (int32_t i = 0; i < 256 * 192; i += 89) rec.mirror_pixels[i] = static_cast<uint8_t>(i % 7 == 0 ? 41 : 3);
    if (k.palette >= 0) rec.palette_changed[k.palette] = 1;
    const ForgetRegion regions[6] = {{40, 30, 41, 150, 128}, {200, 10, 230, 12, 8},  {100, 100, 104, 104, 0},
                                     {0, 180, 256, 181, 40}, {150, 60, 152, 170, 20}, {240, 0, 241, 192, 3}};
    for (int32_t i = 0; i < k.regions; ++i) {
      const ForgetRegion& g = regions[i];
      compose_region_add(&rec.regions, Rect{g.x0, g.y0, g.x1, g.y1}, g.margin);
    }
    rec.regions_pending = k.regions > 0 ? 1 : 0;
    const uint64_t examined = compose_stats()->counters[kStatJobCounts];
    const int32_t n = project();
    ASSERT_GT(n, 0);
    uint64_t h = 1469598103934665603ull;
    const auto mix = [&h](uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    for (int32_t i = 0; i < n; ++i)
      for (int32_t v : project_r(out_[i])) mix(static_cast<uint32_t>(v));
    for (int32_t i = 0; i < 16 * 24; ++i) mix(rec.grid[i]);
    for (int32_t i = 0; i < 16 * 24; ++i) mix(rec.project_near[i]);
    mix(compose_stats()->counters[kStatJobCounts] - examined);
    int32_t near = 0;
    for (int32_t i = 0; i < 16 * 24; ++i) near += rec.project_near[i];
    EXPECT_EQ(h, k.hash) << n << " rectangles, " << near << " near cells";
    compose_fresh();
  }
}

class ComposeProjectionParallel : public ComposeProjection {};

TEST_F(ComposeProjectionParallel, PiecesLeaveTheRectanglesAndBytesOfOneThread) {
  start(640, 480);  // 1280 x 960 output: pieces on the pool
  uint32_t seed = 777;
  for (int64_t i = 0; i < 1280 * 960; ++i) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 16;
    compose_self().reuse_word[i] = r % 5000 == 0 ? 0 : r % 5000 == 1 ? now_ | 3 | kReusePalette | 41u << 5 : now_ | 3;
    compose_self().reuse_reach[i] = r % 7 == 0 ? 2 : 0;
  }
  for (int32_t i = 0; i < 40 * 60; ++i)
    compose_self().grid[i] = static_cast<uint8_t>(i % 3 == 0 ? kGridStale : kGridBase);
  for (int32_t i = 0; i < 640 * 480; i += 97) compose_self().mirror_pixels[i] = 41;
  compose_self().palette_changed[41] = 1;
  const std::vector<uint8_t> start_grid(compose_self().grid, compose_self().grid + 40 * 60);
  std::vector<std::vector<uint8_t>> grids;
  std::vector<std::vector<int32_t>> rects;
  // The palette pass in two bands, then at every pool size under test.
  std::vector<int32_t> caps = {0};
  caps.insert(caps.end(), std::begin(kPoolSizesUnderTest), std::end(kPoolSizesUnderTest));
  for (size_t mode = 0; mode < caps.size(); ++mode) {
    std::memcpy(compose_self().grid, start_grid.data(), start_grid.size());
    compose_set_palette_two_bands(mode == 0 ? 1 : 0);
    parallel_set_cap(caps[mode]);
    const int32_t n = project();
    ASSERT_GT(n, 0);
    std::vector<int32_t> all;
    for (int32_t i = 0; i < n; ++i) {
      const std::vector<int32_t> r = project_r(out_[i]);
      all.insert(all.end(), r.begin(), r.end());
    }
    rects.push_back(all);
    grids.emplace_back(compose_self().grid, compose_self().grid + 40 * 60);
  }
  compose_set_palette_two_bands(0);
  for (size_t mode = 1; mode < caps.size(); ++mode) {
    EXPECT_EQ(rects[0], rects[mode]) << caps[mode] << " threads";
    EXPECT_EQ(grids[0], grids[mode]) << caps[mode] << " threads";
  }
  EXPECT_NE(grids[0], start_grid);
}

}  // namespace
