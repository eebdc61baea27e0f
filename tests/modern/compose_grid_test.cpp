// The dirty-cell grid (its size, marks and shift) and the palette pass over reuse records: its
// preconditions, the clip, the four stale reasons and the bytes it settles, its bands and trace.
#include "modern/compose/compose_grid.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/modern_routines.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/compose_trace.h"
#include "support/compose_view.h"
#include "support/pack_fake.h"
#include "w16/gdi/w16_tags.h"

namespace {

// Flattens a rectangle to left, top, right, bottom so that a failed comparison prints its four
// numbers.
std::vector<int32_t> grid_r(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// Copies the grid row by row at the size it has at the call, so cell (c, r) is at index r *
// grid_width + c. The copy is a snapshot: later marks or passes don't alter it.
std::vector<uint8_t> grid_bytes() {
  return std::vector<uint8_t>(compose_self().grid,
                              compose_self().grid + compose_self().grid_width * compose_self().grid_height);
}

// The compositor's state is shared through compose_self(), so it is made fresh on both sides of a
// test and no grid or mark leaks into the next.
class ComposeGrid : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
};

TEST_F(ComposeGrid, CellsAre16By8AndANewGridHoldsEveryBit) {
  compose_grid_reset(640, 480);
  EXPECT_EQ(compose_self().grid_width, 40);
  EXPECT_EQ(compose_self().grid_height, 60);
  // A partial cell at the right or bottom edge counts as a whole one: 641 / 16 rounds up to 41
  // columns, and 481 / 8 below to 61 rows.
  compose_grid_reset(641, 480);
  EXPECT_EQ(compose_self().grid_width, 41);
  EXPECT_EQ(compose_self().grid_height, 60);
  compose_grid_reset(641, 481);
  EXPECT_EQ(compose_self().grid_height, 61);
  EXPECT_EQ(grid_bytes(), std::vector<uint8_t>(41 * 61, kGridAll));
}

TEST_F(ComposeGrid, AMarkGrowsByOnePixelAndOnlyIfLimitsItToCellsHoldingABit) {
  compose_grid_reset(64, 32);
  std::memset(compose_self().grid, 0, 16);
  // The one-pixel rectangle at (16, 8) touches only cell (1, 1), but grown by a pixel it spans 15
  // to 18 and 7 to 10. It then reaches columns 0 and 1 of rows 0 and 1, which are bytes 0, 1, 4
  // and 5 of the four-column grid.
  compose_grid_mark(Rect{16, 8, 17, 9}, kGridStale, 0);
  EXPECT_EQ(grid_bytes(), (std::vector<uint8_t>{1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  std::memset(compose_self().grid, 0, 16);
  compose_self().grid[3] = kGridReach;
  compose_self().grid[7] = kGridBase;
  // The last argument filters by the bits a cell already holds. The rectangle covers the whole
  // grid, yet only cell 3 holds kGridReach, so it alone gains the stale bit; a filter of 0, as
  // above, lets through each cell touched.
  compose_grid_mark(Rect{0, 0, 64, 32}, kGridStale, kGridReach);
  EXPECT_EQ(compose_self().grid[3], kGridReach | kGridStale);
  EXPECT_EQ(compose_self().grid[7], kGridBase);
  EXPECT_EQ(compose_self().grid[0], 0);
  compose_grid_mark_all(kGridFull);
  EXPECT_EQ(compose_self().grid[0], kGridFull);
}

TEST_F(ComposeGrid, AShiftMovesEachCellsFlagsWithItsPixels) {
  compose_grid_reset(64, 16);  // 4 x 2 cells
  const uint8_t before[8] = {1, 2, 4, 8, 16, 1, 2, 4};
  std::memcpy(compose_self().grid, before, 8);
  // Each cell takes the byte of the cell its pixels came from, here its left neighbour. The first
  // column's source lies outside the region, so nothing is known of it and it gets all the bits,
  // 31.
  compose_grid_shift(Rect{0, 0, 64, 16}, 16, 0, 0);
  EXPECT_EQ(grid_bytes(), (std::vector<uint8_t>{31, 1, 2, 4, 31, 16, 1, 2}));

  std::memcpy(compose_self().grid, before, 8);
  // At half a cell's shift the pixels of cell 1 come from cells 0 and 1, so their flags are
  // joined: 1 | 2 = 3. Cell 0 still draws partly from outside the region and gets 31.
  compose_grid_shift(Rect{0, 0, 64, 16}, 8, 0, 0);
  EXPECT_EQ(grid_bytes(), (std::vector<uint8_t>{31, 3, 6, 12, 31, 17, 3, 6})) << "half a cell takes both";

  std::memcpy(compose_self().grid, before, 8);
  compose_grid_shift(Rect{0, 0, 64, 16}, 0, 8, 0);
  EXPECT_EQ(grid_bytes(), (std::vector<uint8_t>{31, 31, 31, 31, 1, 2, 4, 8})) << "rows from above the region";

  // A region of columns 16 to 56: the last cell lies partly outside and keeps its own flags too.
  std::memcpy(compose_self().grid, before, 8);
  // Cell 0 is outside the region and keeps 1. Cell 1 would draw from cell 0, which is outside, so
  // it gets 31. The last cell joins the 4 that moves in with its own 8, giving 12.
  compose_grid_shift(Rect{16, 0, 56, 16}, 16, 0, 0);
  EXPECT_EQ(grid_bytes(), (std::vector<uint8_t>{1, 31, 2, 12, 16, 31, 1, 6}));

  // A wrapped copy fills the cells the plain move leaves uncovered.
  std::memcpy(compose_self().grid, before, 8);
  // The wrapped copy moves by 16 - 64 = -48, so column 0 draws from x 48, the last cell: 8 in the
  // first row and 4 in the second, in place of the 31 of the plain shift.
  compose_grid_shift(Rect{0, 0, 64, 16}, 16, 0, -64);
  EXPECT_EQ(grid_bytes(), (std::vector<uint8_t>{8, 1, 2, 4, 4, 16, 1, 2}));
}

TEST_F(ComposeGrid, SourceCoordinatesOfOutputPixelsTruncateFromTheirCentres) {
  // The horizontal scale is 640 / 1000 = 0.64. Output pixel 1 has its centre at 1.5 * 0.64 = 0.96
  // and gives 0, where rounding would give 1; pixel 2 gives 1.6, so 1. The last pixel, 999.5 *
  // 0.64 = 639.68, stays inside the source.
  const ViewMapping v = compose_test_view(640, 480, 1000, 700);
  EXPECT_EQ(compose_view_source_x(&v, 0), 0);
  EXPECT_EQ(compose_view_source_x(&v, 1), 0);
  EXPECT_EQ(compose_view_source_x(&v, 2), 1);
  EXPECT_EQ(compose_view_source_x(&v, 999), 639);
  EXPECT_EQ(compose_view_source_y(&v, 699), 479);
}

// The palette pass over a 64 x 48 frame shown at 128 x 96 (4 x 6 cells of 32 x 16 output pixels).
class ComposePalettePass : public ::testing::Test {
 protected:
  void SetUp() override {
    compose_fresh();
    pack_.install();
    compose_arm_provenance();
    compose_set_enabled(1);
    ASSERT_EQ(compose_is_on(), 1);
    compose_frame_begin(&frame_, 128, 96, &view_);
    compose_frame_begin(&frame_, 128, 96, &view_);
    // Every pixel a plain stored colour at tick 2; every cell settled.
    for (int32_t i = 0; i < 128 * 96; ++i) compose_self().reuse_word[i] = 2u << kReuseTickShift | 3;
    std::memset(compose_self().reuse_reach, 0, 128 * 96);
    // The grid has 4 * 6 = 24 cells. With all of them at 0 the pass has nothing to scan, so a test
    // marks just the cells it is about.
    std::memset(compose_self().grid, 0, 24);
  }
  void TearDown() override { compose_fresh(); }
  // Runs the pass with the same frame, size and view that SetUp composed, which it needs in order
  // not to give up. It returns 0 when no palette entry changed, 1 when it ran and left the stale
  // cells' rectangle in out_, and -1 when it gave up.
  int32_t pass(int32_t windowless, const Rect* clip = nullptr) {
    return compose_windowless_pass(&frame_, 128, 96, &view_, windowless, clip, &out_);
  }
  // The first output pixel of cell (c, r).
  static int64_t cell_pixel(int32_t c, int32_t r) { return int64_t{r} * 16 * 128 + c * 32; }
  PackFake pack_;
  Surface frame_{64, 48, nullptr, {}};
  ViewMapping view_ = compose_test_view(64, 48, 128, 96);
  Rect out_{};
};

TEST_F(ComposePalettePass, NoChangedEntryTouchesNothingAndAnUnsafeOneGivesUp) {
  compose_self().grid[5] = kGridStale;
  // Byte 5 is cell (1, 1), and a word of 0 is not reusable, so a scan would report this cell. That
  // its mark survives shows that the pass returned before scanning.
  compose_self().reuse_word[cell_pixel(1, 1)] = 0;
  EXPECT_EQ(pass(0), 0);
  EXPECT_EQ(compose_self().grid[5], kGridStale);
  compose_self().palette_unsafe[40] = 1;
  compose_self().palette_changed[41] = 1;
  EXPECT_EQ(pass(0), 1) << "an unsafe entry that did not change";
  compose_self().palette_changed[40] = 1;
  EXPECT_EQ(pass(0), -1);
  // With the compositor off the result is still 0, not -1, so the test for changed entries comes
  // before the one for the compositor.
  compose_set_enabled(0);
  compose_self().palette_changed[40] = compose_self().palette_changed[41] = 0;
  EXPECT_EQ(pass(0), 0) << "no change is no change, compositor or not";
}

TEST_F(ComposePalettePass, AnotherViewSurfaceOrPendingComposeGivesUp) {
  compose_self().palette_changed[3] = 1;
  // This first run succeeds, which pins each later -1 on the single thing altered after it: the
  // view, the frame's height, the output width, the stamps or the requested compose.
  EXPECT_EQ(pass(0), 1);
  const ViewMapping moved = compose_test_view(64, 48, 126, 96);
  EXPECT_EQ(compose_windowless_pass(&frame_, 128, 96, &moved, 0, nullptr, &out_), -1);
  const Surface other{64, 40, nullptr, {}};
  EXPECT_EQ(compose_windowless_pass(&other, 128, 96, &view_, 0, nullptr, &out_), -1);
  EXPECT_EQ(compose_windowless_pass(&frame_, 120, 96, &view_, 0, nullptr, &out_), -1);
  pack_.prov_stamps = 5;
  EXPECT_EQ(pass(0), -1) << "new provenance stamps since the compose";
  // Put back first, so that the next -1 can come only from the pending full compose.
  pack_.prov_stamps = 0;
  compose_request_full("invalidate");
  EXPECT_EQ(pass(0), -1);
}

// One altered pixel in one cell, with what the pass should make of it. A nonzero reason from 1 to
// 4 means the cell is reported and keeps its byte; with 0 it is left out of the rectangle and its
// byte becomes the settled value.
struct PaletteCellCase {
  const char* name;
  uint32_t word;       // of the cell's first pixel; the others stay plain
  uint32_t groups;
  uint8_t reach;
  int32_t windowless;
  uint8_t cell;        // its byte before the pass
  int32_t reason;      // 0: settled
  uint8_t settled;     // its byte after, when settled
};

constexpr uint32_t kPaletteTick2 = 2u << kReuseTickShift;

TEST_F(ComposePalettePass, EachCellIsReportedByItsFirstStalePixelOrSettled) {
  // Entry 41 is the changed one and lies in group 5, so a group mask of 1u << 5 meets the change
  // while 1u << 4 and 1u << 6 miss it. In the low bits of a word, 0 is not reusable, 1 the scaled
  // game picture, 2 the game's own colour and 3 a stored colour; the entry sits from bit 5 up. A
  // pixel tied to the palette but not hit keeps the cell's stale bit, so a later change still
  // finds it.
  const PaletteCellCase cases[] = {
      {"not reusable", kPaletteTick2, 0, 0, 0, kGridStale, 1, 0},
      {"animated, windowless", kPaletteTick2 | kReuseAnimated, 0, 0, 1, kGridStale, 0, kGridLayout},
      {"animated, not windowless", kPaletteTick2 | kReuseAnimated, 0, 0, 0, kGridStale, 1, 0},
      {"animated in a changed group", kPaletteTick2 | kReuseAnimated | kReuseGroupsNoted, 1u << 5, 0, 1, kGridStale,
       1, 0},
      {"animated in other groups", kPaletteTick2 | kReuseAnimated | kReuseGroupsNoted, 1u << 6, 0, 1, kGridStale, 0,
       kGridStale},
      {"older than the full compose", 3, 0, 0, 0, kGridFull, 2, 0},
      {"groups meet the change", kPaletteTick2 | 3 | kReusePalette | kReuseGroups, 1u << 5, 0, 0, kGridStale, 3, 0},
      {"groups miss it", kPaletteTick2 | 3 | kReusePalette | kReuseGroups, 1u << 4, 0, 0, kGridStale, 0, kGridStale},
      {"its entry changed", kPaletteTick2 | 3 | kReusePalette | 41u << 5, 0, 0, 0, kGridStale, 4, 0},
      {"another entry", kPaletteTick2 | 3 | kReusePalette | 42u << 5, 0, 0, 0, kGridStale, 0, kGridStale},
      {"scaled game picture", kPaletteTick2 | 1, 0, 0, 0, kGridStale, 0, kGridBase},
      // The frames' damage brings the pixels that show a changed entry to the pass's caller.
      {"the game's own colour of the changed entry", kPaletteTick2 | 2 | kReusePalette | 41u << 5, 0, 0, 0,
       kGridStale, 0, kGridStale},
      {"base-dependent colour", kPaletteTick2 | 3 | kReuseBase, 0, 0, 0, kGridStale, 0, kGridBase},
      {"a reach", kPaletteTick2 | 3, 0, 3, 0, kGridStale, 0, kGridReach},
      {"a layout cell not windowless", kPaletteTick2, 0, 0, 0, kGridLayout, 1, 0},
      {"a layout cell windowless is skipped", kPaletteTick2, 0, 0, 1, kGridLayout, 0, kGridLayout},
      {"a settled cell is skipped", kPaletteTick2, 0, 0, 0, kGridBase, 0, kGridBase},
  };
  for (const PaletteCellCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so the grid, words, reaches and change marks are set back
    // before each; otherwise a settled byte or an altered pixel of one case would reach the next.
    std::memset(compose_self().grid, 0, 24);
    for (int32_t i = 0; i < 128 * 96; ++i) compose_self().reuse_word[i] = kPaletteTick2 | 3;
    std::memset(compose_self().reuse_reach, 0, 128 * 96);
    std::memset(compose_self().palette_changed, 0, 256);
    compose_self().palette_changed[41] = 1;  // group 5
    // Column 7 of row 5 inside cell (2, 3), that is output pixel (71, 53) or index 53 * 128 + 71 =
    // 6855. The pass has to search past the cell's first row to meet it.
    const int64_t p = cell_pixel(2, 3) + 5 * 128 + 7;
    compose_self().reuse_word[p] = c.word;
    compose_self().reuse_groups[p] = c.groups;
    compose_self().reuse_reach[p] = c.reach;
    compose_self().grid[3 * 4 + 2] = c.cell;
    // Made anew for each case and before the pass, so it holds the trace lines of this one run.
    ComposeTraceCapture trace;
    ASSERT_EQ(pass(c.windowless), 1);
    if (c.reason != 0) {
      // The rectangle is in frame pixels, not output pixels: cell (2, 3) starts at 2 * 16 = 32 and
      // 3 * 8 = 24.
      EXPECT_EQ(grid_r(out_), (std::vector<int32_t>{32, 24, 48, 32}));
      EXPECT_EQ(compose_self().grid[3 * 4 + 2], c.cell) << "a stale cell keeps its byte";
      int32_t counts[4] = {};
      counts[c.reason - 1] = 1;
      const std::string name = "wlpal-" + std::to_string(c.reason);
      // The third and fourth reasons share the last number, the third in its upper half. One cell
      // with reason 3 gives "wlpal 1 0 0 65536", and one with reason 4 gives "wlpal 1 0 0 1".
      EXPECT_EQ(trace.named("wlpal"), std::vector<std::string>{"wlpal 1 " + std::to_string(counts[0]) + " " +
                                                               std::to_string(counts[1]) + " " +
                                                               std::to_string((counts[2] << 16) + counts[3])});
      EXPECT_EQ(trace.named(name.c_str()), std::vector<std::string>{name + " 32 24 48 32"});
    } else {
      EXPECT_TRUE(host_rect_empty(&out_));
      EXPECT_EQ(compose_self().grid[3 * 4 + 2], c.settled);
    }
  }
}

// A compose between the step and this pass took the change in: the entry's tick, not its mark, tells.
TEST_F(ComposePalettePass, AStoredColourIsStaleOnceItsEntryChangedAfterItWithNoMarkLeft) {
  const struct {
    const char* name;
    int32_t entry_tick;
    int32_t reason;
  } cases[] = {{"changed after it", 3, 4}, {"changed at its tick", 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(compose_self().grid, 0, 24);
    // Entry 41 is marked only so that the pass runs at all. The pixel shows entry 42, which has no
    // mark, so its tick alone can make it stale.
    compose_self().palette_changed[41] = 1;
    // The pixel was stored at tick 2. A change at tick 3 came after it and makes it stale; one at
    // tick 2 is already in the stored colour, so the comparison is strict.
    compose_self().entry_ticks[42] = c.entry_tick;
    compose_self().reuse_word[cell_pixel(2, 3) + 5 * 128 + 7] = kPaletteTick2 | 3 | kReusePalette | 42u << 5;
    compose_self().grid[3 * 4 + 2] = kGridStale;
    ASSERT_EQ(pass(0), 1);
    if (c.reason != 0) {
      EXPECT_EQ(grid_r(out_), (std::vector<int32_t>{32, 24, 48, 32}));
    } else {
      EXPECT_TRUE(host_rect_empty(&out_));
      EXPECT_EQ(compose_self().grid[3 * 4 + 2], kGridStale);
    }
  }
}

TEST_F(ComposePalettePass, ACellInsideTheClipIsClearedUnscanned) {
  compose_self().palette_changed[41] = 1;
  compose_self().grid[1 * 4 + 1] = kGridStale;
  compose_self().grid[1 * 4 + 2] = kGridStale;
  // Both cells hold a pixel that can't be reused, so either would be reported if it were scanned.
  // Only the clip can make their outcomes differ.
  compose_self().reuse_word[cell_pixel(1, 1)] = 0;
  compose_self().reuse_word[cell_pixel(2, 1)] = 0;
  const Rect clip{16, 8, 40, 16};  // holds cell (1, 1) whole, cell (2, 1) in part
  ASSERT_EQ(pass(0, &clip), 1);
  EXPECT_EQ(compose_self().grid[1 * 4 + 1], 0);
  // Cell (2, 1) is reported whole, out to 48, though the clip ends at 40; the rectangle isn't cut
  // by the clip.
  EXPECT_EQ(grid_r(out_), (std::vector<int32_t>{32, 8, 48, 16}));
}

TEST_F(ComposePalettePass, TwoForcedBandsGiveTheRectangleAndBytesOfTheParallelRun) {
  // 640 x 480 composed into 1280 x 960: enough pixels for bands on the pool.
  const Surface frame{640, 480, nullptr, {}};
  const ViewMapping view = compose_test_view(640, 480, 1280, 960);
  compose_frame_begin(&frame, 1280, 960, &view);
  compose_frame_begin(&frame, 1280, 960, &view);
  // Taken after the frames have begun, so that the words carry the tick of the larger compose and
  // don't count as older than it.
  const uint32_t now = static_cast<uint32_t>(compose_self().tick) << kReuseTickShift;
  uint32_t seed = 12345;
  for (int64_t i = 0; i < 1280 * 960; ++i) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t r = seed >> 16;
    // About one pixel in 4000 is not reusable and as many show the changed entry; the rest are
    // plain. A cell has 32 * 16 = 512 output pixels, so some marked cells turn out stale and
    // others settle. The fixed seed gives the same picture on each run.
    compose_self().reuse_word[i] = r % 4000 == 0 ? now : r % 4000 == 1 ? now | 3 | kReusePalette | 41u << 5 : now | 3;
    compose_self().reuse_reach[i] = r % 7 == 0 ? 2 : 0;
  }
  for (int32_t i = 0; i < 40 * 60; ++i)
    compose_self().grid[i] = static_cast<uint8_t>(i % 3 == 0 ? kGridStale : kGridBase);
  const std::vector<uint8_t> start = grid_bytes();
  compose_self().palette_changed[41] = 1;
  std::vector<std::vector<uint8_t>> grids;
  std::vector<Rect> rects;
  // Mode 0 forces two bands, mode 1 leaves the pool to its default and mode 2 caps it at one. The
  // split must not show in the rectangle or in the bytes.
  for (int32_t mode = 0; mode < 3; ++mode) {
    // A pass settles cells in place, so each mode needs the starting grid again. The change mark
    // isn't set again, since the pass leaves it standing.
    std::memcpy(compose_self().grid, start.data(), start.size());
    compose_set_palette_two_bands(mode == 0 ? 1 : 0);
    parallel_set_cap(mode == 2 ? 1 : 0);
    Rect out{};
    ASSERT_EQ(compose_windowless_pass(&frame, 1280, 960, &view, 0, nullptr, &out), 1);
    grids.push_back(grid_bytes());
    rects.push_back(out);
  }
  // Lifts the cap of the last mode, which would otherwise hold for the tests that follow.
  parallel_set_cap(0);
  EXPECT_FALSE(host_rect_empty(&rects[0]));
  EXPECT_EQ(grid_r(rects[0]), grid_r(rects[1]));
  EXPECT_EQ(grid_r(rects[0]), grid_r(rects[2]));
  EXPECT_EQ(grids[0], grids[1]);
  EXPECT_EQ(grids[0], grids[2]);
  // Guards against three runs that agree only because none of them settled a cell.
  EXPECT_NE(grids[0], start);
}

TEST_F(ComposePalettePass, TheControllersSlotIsThePassOnceInstalled) {
  // Filled with a rectangle that isn't empty, so the check below shows that the default routine
  // clears the output even as it gives up.
  Rect out{1, 2, 3, 4};
  EXPECT_EQ(modern_routines.compose_windowless_pass(&frame_, 128, 96, &view_, 0, nullptr, &out), -1)
      << "without the compositor a palette step is composed whole";
  EXPECT_TRUE(host_rect_empty(&out));
  modern_install_routines();
  EXPECT_EQ(modern_routines.compose_windowless_pass, &compose_windowless_pass);
  // The table is global, so it goes back to its defaults; a later test would otherwise find the
  // pass installed.
  modern_routines = ModernRoutines{};
}

}  // namespace
