// The scroll blit with its take and wrap strip, the rectangle routines the shift shares, and the
// cell queries of the palette steps with the palette neighbourhood of a cell.
#include "modern/compose/compose_scroll.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "host/host_api.h"
#include "host/host_pool.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_jobs.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "modern/compose/compose_track.h"
#include "modern/modern_routines.h"
#include "present/pres_surface.h"
#include "support/compose_fresh.h"
#include "support/pool_starts.h"

namespace {

std::vector<int32_t> scroll_r(const Rect& r) { return {r.x0, r.y0, r.x1, r.y1}; }

class ComposeScroll : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
};

void scroll_wait(Rect r, int32_t dx, int32_t dy, int32_t wrap) {
  compose_self().scroll_result = ComposeScrollResult{1, 1, r, dx, dy, wrap};
}

TEST_F(ComposeScroll, TakeCopiesTheWaitingResultIntoTheBlitRecordOnce) {
  Rect r{1, 1, 1, 1};
  int32_t dx = 7, dy = 7;
  EXPECT_EQ(compose_scroll_take(&r, &dx, &dy), 0);
  EXPECT_EQ(scroll_r(r), (std::vector<int32_t>{1, 1, 1, 1}));

  scroll_wait(Rect{10, 20, 1010, 220}, -400, 8, 1280);
  ASSERT_EQ(compose_scroll_take(&r, &dx, &dy), 1);
  EXPECT_EQ(scroll_r(r), (std::vector<int32_t>{10, 20, 1010, 220}));
  EXPECT_EQ(dx, -400);
  EXPECT_EQ(dy, 8);
  EXPECT_EQ(compose_self().blit_record.wrap, 1280);
  EXPECT_EQ(compose_self().scroll_result.wrap, 0);

  // Nothing new waits: the blit record stays what the last take made it.
  EXPECT_EQ(compose_scroll_take(&r, &dx, &dy), 0);
  EXPECT_EQ(compose_self().blit_record.wrap, 1280);
  EXPECT_EQ(scroll_r(compose_self().blit_record.rect), (std::vector<int32_t>{10, 20, 1010, 220}));
}

TEST_F(ComposeScroll, WrapStripIsTheIncomingEndTheWrapCopyFilled) {
  struct Case {
    Rect rect;
    int32_t dx, dy, wrap;
    int32_t ok;
    Rect strip;
  };
  const Case cases[] = {
      {{0, 0, 1000, 100}, -400, 0, 1280, 1, {880, 0, 1000, 100}},  // s = 400 + 1000 - 1280
      {{0, 0, 1000, 100}, 400, 0, 1280, 1, {0, 0, 120, 100}},
      {{0, 0, 1000, 100}, -400, 10, 1280, 1, {880, 10, 1000, 100}},
      {{0, 0, 1000, 100}, -400, -10, 1280, 1, {880, 0, 1000, 90}},
      {{0, 0, 1000, 100}, -280, 0, 1280, 0, {}},   // c - w >= a
      {{0, 0, 1000, 100}, -1000, 0, 1280, 0, {}},  // a >= w
      {{0, 0, 1280, 100}, -400, 0, 1280, 0, {}},   // w >= c
      {{0, 0, 1000, 100}, -400, 0, 0, 0, {}},      // no wrap copy
  };
  for (const Case& c : cases) {
    scroll_wait(c.rect, c.dx, c.dy, c.wrap);
    Rect r{};
    int32_t dx = 0, dy = 0;
    ASSERT_EQ(compose_scroll_take(&r, &dx, &dy), 1);
    Rect out{-1, -1, -1, -1};
    EXPECT_EQ(compose_scroll_taken_strip(c.dx, c.dy, &out), c.ok) << c.dx << " " << c.wrap;
    if (c.ok != 0) EXPECT_EQ(scroll_r(out), scroll_r(c.strip)) << c.dx << " " << c.dy;
    // A blit that is not the taken one has no strip.
    EXPECT_EQ(compose_scroll_wrap_strip(&c.rect, c.dx + 1, c.dy, &out), 0);
  }
}

TEST_F(ComposeScroll, BlitMovesInsideTheRectangleAndWrapsOnlyTheTakenMove) {
  constexpr int32_t kW = 12, kH = 3;
  std::vector<uint32_t> frame(kW * kH);
  std::iota(frame.begin(), frame.end(), 1u);
  const std::vector<uint32_t> start = frame;
  const Rect r{2, 0, 10, 3};  // 8 wide

  // A plain move left by 3: the right 3 columns of r are cleared, outside r nothing moves.
  compose_scroll_blit(frame.data(), kW, &r, -3, 0);
  for (int32_t y = 0; y < kH; ++y)
    for (int32_t x = 0; x < kW; ++x) {
      const uint32_t want = x < 2 || x >= 10 ? start[y * kW + x] : (x < 7 ? start[y * kW + x + 3] : 0u);
      EXPECT_EQ(frame[y * kW + x], want) << x << "," << y;
    }

  // The taken move with a wrap of 10: the left end comes in at the right.
  frame = start;
  scroll_wait(r, -3, 0, 10);
  Rect t{};
  int32_t dx = 0, dy = 0;
  ASSERT_EQ(compose_scroll_take(&t, &dx, &dy), 1);
  compose_scroll_blit(frame.data(), kW, &r, -3, 0);
  for (int32_t y = 0; y < kH; ++y) {
    EXPECT_EQ(frame[y * kW + 2], start[y * kW + 5]);
    EXPECT_EQ(frame[y * kW + 9], start[y * kW + 2]) << "wrapped in from the left end";
    EXPECT_EQ(frame[y * kW + 0], start[y * kW + 0]);
  }
  Rect strip{};
  ASSERT_EQ(compose_scroll_taken_strip(-3, 0, &strip), 1);
  EXPECT_EQ(scroll_r(strip), (std::vector<int32_t>{9, 0, 10, 3}));

  // Missing pixels or an empty rectangle: nothing happens.
  const std::vector<uint32_t> before = frame;
  const Rect empty{4, 0, 4, 3};
  compose_scroll_blit(frame.data(), kW, &empty, -1, 0);
  compose_scroll_blit(nullptr, kW, &r, -1, 0);
  EXPECT_EQ(frame, before);
}

// A blit large enough to share its rows out over the pool moves what one thread moves, at every
// pool size; a vertical move (rows read from other rows) stays in order.
TEST_F(ComposeScroll, ALargeBlitMovesAtEveryPoolSizeWhatOneThreadMoves) {
  constexpr int32_t kW = 300, kH = 100;
  const Rect r{7, 5, 290, 95};  // 283 x 90 pixels: 101,880 bytes
  struct Case {
    int32_t dx, dy;
  };
  std::vector<uint32_t> start(kW * kH);
  for (size_t i = 0; i < start.size(); ++i) start[i] = static_cast<uint32_t>(i * 2654435761u);
  for (const Case c : {Case{-37, 0}, Case{53, 0}, Case{-5, 3}, Case{4, -2}}) {
    std::vector<uint32_t> want = start;
    const uint32_t zero = 0;
    compose_array_shift(want.data(), 4, kW, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, c.dx, c.dy, &zero);
    for (const int32_t size : kPoolSizesUnderTest) {
      parallel_set_cap(size);
      std::vector<uint32_t> frame = start;
      compose_scroll_blit(frame.data(), kW, &r, c.dx, c.dy);
      EXPECT_TRUE(frame == want) << "move " << c.dx << ", " << c.dy << " on " << worker_count() << " threads";
    }
  }
  parallel_set_cap(0);
}

TEST_F(ComposeScroll, TheInstalledSlotsAreTheBlitsRoutines) {
  modern_install_routines();
  scroll_wait(Rect{0, 0, 1000, 50}, -400, 0, 1280);
  Rect r{};
  int32_t dx = 0, dy = 0;
  ASSERT_EQ(modern_routines.compose_take_scroll(&r, &dx, &dy), 1);
  Rect strip{};
  ASSERT_EQ(modern_routines.compose_uncovered_strip(dx, dy, &strip), 1);
  EXPECT_EQ(scroll_r(strip), (std::vector<int32_t>{880, 0, 1000, 50}));
  modern_routines = ModernRoutines{};
}

TEST_F(ComposeScroll, RectangleRoutines) {
  const Rect b{0, 0, 100, 50};
  Rect a{10, 10, 20, 20};
  compose_rect_move_clip(&a, b, 5, -3);  // inside: moved
  EXPECT_EQ(scroll_r(a), (std::vector<int32_t>{15, 7, 25, 17}));
  a = Rect{90, 10, 110, 20};  // across the edge: joined with its moved, clipped copy
  compose_rect_move_clip(&a, b, -20, 0);
  EXPECT_EQ(scroll_r(a), (std::vector<int32_t>{70, 10, 110, 20}));
  a = Rect{95, 10, 100, 20};  // inside, moved out: clipped away
  compose_rect_move_clip(&a, b, 10, 0);
  EXPECT_NE(host_rect_empty(&a), 0);
  a = Rect{200, 0, 210, 10};  // misses the bounds: stays
  compose_rect_move_clip(&a, b, -150, 0);
  EXPECT_EQ(scroll_r(a), (std::vector<int32_t>{200, 0, 210, 10}));

  EXPECT_EQ(compose_rect_overlap(Rect{0, 0, 10, 10}, Rect{9, 9, 20, 20}), 1);
  EXPECT_EQ(compose_rect_overlap(Rect{0, 0, 10, 10}, Rect{10, 0, 20, 10}), 0);
  EXPECT_EQ(compose_rect_within(Rect{-4, 0, 104, 50}, b, 4), 1);
  EXPECT_EQ(compose_rect_within(Rect{-5, 0, 100, 50}, b, 4), 0);
  EXPECT_EQ(compose_rect_inside_strict(Rect{0, 0, 99, 50}, b), 1);
  EXPECT_EQ(compose_rect_inside_strict(b, b), 0);
  Rect i{50, 40, 150, 60};
  EXPECT_EQ(compose_rect_intersect(&i, b), 1);
  EXPECT_EQ(scroll_r(i), (std::vector<int32_t>{50, 40, 100, 50}));
  Rect j{100, 0, 120, 10};
  EXPECT_EQ(compose_rect_intersect(&j, b), 0);

  // Distance to the last pixel (x1 - 1): 99 + 3 = 102 is 3 away.
  EXPECT_EQ(compose_rect_near(102, 10, 2, b), 1);
  EXPECT_EQ(compose_rect_near(103, 10, 2, b), 0);
  EXPECT_EQ(compose_rect_near(-3, -2, 2, b), 1);
  EXPECT_EQ(compose_rect_near(50, 52, 2, b), 1);
  EXPECT_EQ(compose_rect_near(50, 53, 2, b), 0);
}

TEST_F(ComposeScroll, PendingPointGoesToTheBandOrTheRedrawRegionKeepingTheEarliestTime) {
  compose_pending_point(5, 6, 900);
  compose_pending_point(1, 2, 1200);
  EXPECT_EQ(compose_self().redraw_pending, 1);
  EXPECT_EQ(compose_self().redraw_due, 900u);
  EXPECT_EQ(scroll_r(compose_self().redraw_rect), (std::vector<int32_t>{1, 2, 6, 7}));

  ComposeBand band{};
  compose_thread().pixel_band = &band;
  compose_pending_point(3, 3, 700);
  compose_pending_point(4, 4, 800);
  compose_thread().pixel_band = nullptr;
  EXPECT_EQ(band.sample_recorded, 1);
  EXPECT_EQ(band.sample_due, 700u);
  EXPECT_EQ(scroll_r(band.sample_rect), (std::vector<int32_t>{3, 3, 5, 5}));
  EXPECT_EQ(compose_self().redraw_due, 900u);
}

class ComposeCellQuery : public ComposeScroll {
 protected:
  Surface surface_{64, 32, nullptr, Rect{}};
  void grid() {
    compose_grid_reset(64, 32);  // 4 x 4 cells
    std::memset(compose_self().grid, 0, 16);
    compose_self().full_pending = 0;
  }
};

TEST_F(ComposeCellQuery, CellsWithTheMaskUniteTheirAreas) {
  grid();
  compose_self().grid[1 * 4 + 1] = kGridBase;   // cell (1, 1): 16..32 x 8..16
  compose_self().grid[2 * 4 + 3] = kGridReach;  // cell (3, 2)
  compose_self().grid[0 * 4 + 0] = kGridStale;
  Rect out{};
  const Rect one{20, 9, 21, 10};
  ASSERT_EQ(compose_cells_palette(&surface_, &one, &out), 1);
  EXPECT_EQ(scroll_r(out), (std::vector<int32_t>{16, 8, 32, 16}));
  const Rect reach{50, 17, 60, 20};
  ASSERT_EQ(compose_cells_palette(&surface_, &reach, &out), 1);
  EXPECT_NE(host_rect_empty(&out), 0) << "a reach cell does not follow the palette";
  const Rect all{-10, -10, 100, 100};
  ASSERT_EQ(compose_cells_palette(&surface_, &all, &out), 1);
  EXPECT_EQ(scroll_r(out), (std::vector<int32_t>{0, 0, 32, 16}));
  ASSERT_EQ(compose_cells_unsafe(&surface_, &all, &out), 1);
  EXPECT_EQ(scroll_r(out), (std::vector<int32_t>{0, 0, 16, 8}));
  // A rectangle ending on a cell edge does not take the next cell.
  const Rect edge{0, 0, 48, 24};  // ends where cell (3, 2) begins
  ASSERT_EQ(compose_cells_with(&surface_, &edge, kGridReach, &out), 1);
  EXPECT_NE(host_rect_empty(&out), 0);
  // The installed slot is the query, its mode the mask.
  modern_install_routines();
  ASSERT_EQ(modern_routines.compose_palette_step(&surface_, &all, kGridReach, &out), 1);
  EXPECT_EQ(scroll_r(out), (std::vector<int32_t>{48, 16, 64, 24}));
  modern_routines = ModernRoutines{};

  // The grid cannot answer: a full compose pending, another size, no grid.
  compose_self().full_pending = 1;
  EXPECT_EQ(compose_cells_palette(&surface_, &all, &out), -1);
  compose_self().full_pending = 0;
  const Surface wide{80, 32, nullptr, Rect{}};
  EXPECT_EQ(compose_cells_palette(&wide, &all, &out), -1);
  EXPECT_EQ(compose_cells_palette(nullptr, &all, &out), -1);
}

TEST_F(ComposeCellQuery, PaletteNearMarksPixelsBesideAChangedEntry) {
  constexpr int32_t kW = 40, kH = 20;
  compose_self().mirror_pixels = static_cast<uint8_t*>(host_calloc(kW * kH));
  compose_self().mirror_width = kW;
  compose_self().mirror_height = kH;
  std::memset(compose_self().palette_changed, 0, sizeof compose_self().palette_changed);
  uint8_t marks[kComposeCellPixels];

  compose_self().mirror_pixels[16 * kW + 20] = 7;  // in cell (1, 2), its row 0, column 4
  EXPECT_EQ(compose_palette_near(1, 1, marks), 0) << "entry 7 did not change";
  compose_self().palette_changed[7] = 1;
  // Cell (1, 1) ends on row 15: its last row sees the pixel below, columns 3 to 5.
  ASSERT_EQ(compose_palette_near(1, 1, marks), 1);
  for (int32_t j = 0; j < 8; ++j)
    for (int32_t c = 0; c < 16; ++c)
      EXPECT_EQ(marks[j * 16 + c], j == 7 && c >= 3 && c <= 5 ? 1 : 0) << j << "," << c;
  ASSERT_EQ(compose_palette_near(1, 2, marks), 1);
  EXPECT_EQ(marks[0 * 16 + 4], 1);
  EXPECT_EQ(marks[1 * 16 + 5], 1);
  EXPECT_EQ(marks[2 * 16 + 4], 0);
  EXPECT_EQ(marks[0 * 16 + 6], 0);
  // The neighbour across the cell's left edge counts; one two cells away does not.
  compose_self().mirror_pixels[16 * kW + 20] = 0;
  compose_self().mirror_pixels[10 * kW + 15] = 7;
  ASSERT_EQ(compose_palette_near(1, 1, marks), 1);
  EXPECT_EQ(marks[2 * 16 + 0], 1);
  EXPECT_EQ(marks[2 * 16 + 1], 0);
  EXPECT_EQ(compose_palette_near(2, 1, marks), 0);
  // The last cell column is cut at the screen's edge (columns 32 to 39).
  compose_self().mirror_pixels[10 * kW + 15] = 0;
  compose_self().mirror_pixels[4 * kW + 39] = 7;
  ASSERT_EQ(compose_palette_near(2, 0, marks), 1);
  EXPECT_EQ(marks[4 * 16 + 7], 1);
  EXPECT_EQ(marks[4 * 16 + 8], 0);
}

}  // namespace
