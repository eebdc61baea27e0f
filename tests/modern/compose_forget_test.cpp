// Forget regions: the merge rule of the list, the plain forget with its near area and reach, the
// forget through real window layouts, their traces, and the placement comparison that turns
// changed placements into regions.
#include "modern/compose/compose_forget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "modern/layers/layers.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/compose_trace.h"
#include "support/compose_view.h"
#include "support/layers_builder.h"
#include "support/layers_fresh.h"

namespace {

// Exercises how stored pixels are dropped when part of the frame changes. Regions gather in a
// ForgetRegionList, where near ones of the same margin are joined, and the next
// compose_frame_begin() applies them by zeroing reuse_word and marking grid cells stale. Changed
// placements feed the same list: the old table is snapshotted, cleared and filled again, and
// compose_place_diff() adds the bounds of what differs. A pending full compose takes the place of
// the regions, which are then discarded. The tests plant words and reaches in the shared state and
// check which survive.
std::vector<ForgetRegion> forget_list(const ForgetRegionList& l) {
  return std::vector<ForgetRegion>(l.regions, l.regions + l.count);
}

class ComposeForget : public ::testing::Test {
 protected:
  void SetUp() override {
    compose_fresh();
    // The count alone makes the list empty, since entries at or past it are not read.
    list_.count = 0;
  }
  void TearDown() override { compose_fresh(); }
  // Planes laid out for a 64 x 48 frame shown at twice its size, every record live, every reach 0.
  void lay_out() {
    // The frame begin lays out the planes for this size, so the words and reaches can be filled
    // only after it.
    compose_frame_begin(&frame_, 128, 96, &view_);
    // The tests need only a nonzero word here, because a forgotten pixel is recognised by its word
    // being 0.
    for (int32_t i = 0; i < 128 * 96; ++i) compose_self().reuse_word[i] = 1u << 13 | 3;
    std::memset(compose_self().reuse_reach, 0, 128 * 96);
  }
  ForgetRegionList list_;
  Surface frame_{64, 48, nullptr, {}};
  ViewMapping view_ = compose_test_view(64, 48, 128, 96);
};

TEST_F(ComposeForget, TouchingRegionsOfOneMarginMergeWhenLittleIsWasted) {
  // The union of the two squares is 512 pixels, exactly the sum of their areas, so joining them
  // wastes nothing.
  compose_region_add(&list_, Rect{0, 0, 16, 16}, 8);
  compose_region_add(&list_, Rect{16, 0, 32, 16}, 8);
  EXPECT_EQ(forget_list(list_), (std::vector<ForgetRegion>{{0, 0, 32, 16, 8}}));
  compose_region_add(&list_, Rect{0, 0, 16, 16}, 128);
  EXPECT_EQ(list_.count, 2) << "another margin stays apart";
  // The gap is 8 in both directions, but the union of 44 x 28 = 1232 pixels would hold 704 that
  // belong to neither region.
  compose_region_add(&list_, Rect{40, 24, 44, 28}, 8);
  EXPECT_EQ(list_.count, 3) << "within the margin but wasting too much";
  compose_region_add(&list_, Rect{5, 5, 5, 9}, 8);
  EXPECT_EQ(list_.count, 3) << "an empty rectangle is ignored";
  ForgetRegionList other{};
  compose_region_add(&other, Rect{32, 0, 40, 16}, 8);
  // Merging lists passes through the same rule as adding: the strip from 32 to 40 touches region
  // 0, which grows in place.
  compose_region_merge(&list_, &other);
  EXPECT_EQ(list_.regions[0], (ForgetRegion{0, 0, 40, 16, 8}));
  EXPECT_EQ(compose_region_area(Rect{0, 0, 40, 16}), 640);

  // A gap of 4 rows wastes 64 pixels, a quarter of the larger area: merged. A gap of 8 wastes 128: apart.
  ForgetRegionList gap{};
  compose_region_add(&gap, Rect{0, 0, 16, 16}, 8);
  compose_region_add(&gap, Rect{0, 20, 16, 28}, 8);
  EXPECT_EQ(forget_list(gap), (std::vector<ForgetRegion>{{0, 0, 16, 28, 8}}));
  gap.count = 0;
  compose_region_add(&gap, Rect{0, 0, 16, 16}, 8);
  compose_region_add(&gap, Rect{0, 24, 16, 32}, 8);
  EXPECT_EQ(gap.count, 2);
  // A rectangle with its right edge before its left counts as area 0, not as -16.
  EXPECT_EQ(compose_region_area(Rect{3, 0, 2, 16}), 0);
}

TEST_F(ComposeForget, AFullListTakesTheNextRegionIntoTheOneThatGrowsLeast) {
  for (int32_t i = 0; i < kForgetRegionsMax; ++i) {
    // The squares are 36 pixels apart across and 26 down, both beyond the margin of 8, so none of
    // them join and the list really fills.
    compose_region_add(&list_, Rect{(i % 16) * 40, (i / 16) * 30, (i % 16) * 40 + 4, (i / 16) * 30 + 4}, 8);
  }
  ASSERT_EQ(list_.count, kForgetRegionsMax);
  // Region 37 lies at (200, 60); a margin-128 rectangle beside it has no partner of its margin.
  compose_region_add(&list_, Rect{206, 61, 208, 63}, 128);
  EXPECT_EQ(list_.count, kForgetRegionsMax);
  // The joined region takes the larger margin, 128, so the newcomer is still forgotten as widely
  // as it asked. The cost is 16 pixels, from 4 x 4 to 8 x 4.
  EXPECT_EQ(list_.regions[37], (ForgetRegion{200, 60, 208, 64, 128}));
  // With the list full a region of the same margin within reach joins it whatever it wastes.
  compose_region_add(&list_, Rect{0, 10, 2, 12}, 8);
  // The gap is 6 rows and the union of 48 pixels wastes 28, far more than a quarter of the larger
  // area, which would have kept the two apart in a list with room.
  EXPECT_EQ(list_.regions[0], (ForgetRegion{0, 0, 4, 12, 8}));
}

// The distance d is counted from the region's nearest column, so column 43 has d = 43 - 23 = 20
// and column 6 has d = 20 - 6 = 14. Pixels up to d = 8 go in any case. Beyond that a pixel goes
// only if it has a reach of at least d - 1: 19 suffices for d = 20 and 18 does not.
struct ForgetReachCase {
  int32_t column;  // source column in the region's rows; the region spans columns 20 to 23
  int32_t reach;
  bool forgotten;
};

TEST_F(ComposeForget, AWideMarginForgetsNearPixelsAndFarOnesThatReachTheRegion) {
  const ForgetReachCase cases[] = {
      {22, 0, true},   // inside
      {30, 0, true},   // d = 7, within 8
      {31, 0, true},   // d = 8
      {43, 19, true},  // d = 20
      {43, 18, false},
      {43, 200, true},
      {35, 0, false},  // d = 12: a pixel without reach beyond 8 stays
      {6, 13, true},   // d = 14 to the left
      {6, 12, false},
  };
  for (const ForgetReachCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "column " << c.column << " reach " << c.reach);
    // Laid out again for each case, because a forget leaves zeroed words and the case before
    // leaves its reach behind.
    lay_out();
    // Output row 42 shows source row 21; the right-hand output pixel of the column.
    const int64_t p = 42 * 128 + 2 * c.column + 1;
    compose_self().reuse_reach[p] = static_cast<uint8_t>(c.reach);
    // Source row 21 lies within the region's rows, so only the distance across decides. Margin 128
    // is what brings in the far pass; all the cases lie inside it.
    const ForgetRegion e{20, 20, 24, 24, 128};
    compose_region_forget(128, 96, &view_, &e);
    EXPECT_EQ(compose_self().reuse_word[p] == 0, c.forgotten);
  }
}

TEST_F(ComposeForget, TheForgetMarksNearCellsAndFarCellsThatHoldAReach) {
  lay_out();
  // Flags left by laying out are cleared so that only the marks of the forget show. A cell is
  // found at row * 4 + column, each covering 16 x 8 source pixels.
  std::memset(compose_self().grid, 0, static_cast<size_t>(compose_self().grid_width * compose_self().grid_height));
  compose_self().grid[2 * 4 + 3] = kGridReach;  // cell (3, 2): pixels 48..63 x 16..23
  compose_self().grid[5 * 4 + 0] = kGridBase;   // cell (0, 5): far, no reach
  const ForgetRegion e{20, 20, 24, 24, 128};
  compose_region_forget(128, 96, &view_, &e);
  EXPECT_EQ(compose_self().grid[2 * 4 + 1], kGridStale) << "within 8";
  // Stale is added to the flags already there, so the cell still tells that it holds a reach.
  EXPECT_EQ(compose_self().grid[2 * 4 + 3], kGridReach | kGridStale);
  EXPECT_EQ(compose_self().grid[5 * 4 + 0], kGridBase);
  EXPECT_EQ(compose_self().grid[1 * 4 + 0], kGridStale) << "cell (0, 1) is within 8 after the one-pixel growth";
  // Cell (0, 0) covers rows 0 to 7, above row 11 where the grown region begins.
  EXPECT_EQ(compose_self().grid[0], 0);
}

TEST_F(ComposeForget, TheFrameBeginAppliesAndTracesEachRegionByItsMargin) {
  lay_out();
  ComposeTraceCapture trace;
  compose_region_add(&compose_self().regions, Rect{0, 0, 4, 4}, 8);
  compose_region_add(&compose_self().regions, Rect{40, 30, 44, 34}, 128);
  compose_region_add(&compose_self().regions, Rect{60, 40, 62, 42}, 3);
  // compose_region_add() is handed only a list, a rectangle and a margin, so the flag that makes
  // the frame begin look at the list is raised by hand.
  compose_self().regions_pending = 1;
  compose_frame_begin(&frame_, 128, 96, &view_);
  // The margin picks the name: 8 gives lfgN, 128 gives lfgL and another value plain lfg. Differing
  // margins also keep the three from being joined.
  EXPECT_EQ(trace.events(), (std::vector<std::string>{"lfgN 0 0 4 4", "lfgL 40 30 44 34", "lfg 60 40 62 42"}));
  EXPECT_EQ(compose_self().reuse_word[0], 0u);
  // Output row 64 and column 84 show source (42, 32), inside the second region.
  EXPECT_EQ(compose_self().reuse_word[64 * 128 + 84], 0u);
  // This pixel shows source (20, 10), within the wide margin of the second region but more than 8
  // away and without a reach, so it stays.
  EXPECT_NE(compose_self().reuse_word[20 * 128 + 40], 0u);
  EXPECT_EQ(compose_self().regions.count, 0);
  EXPECT_EQ(compose_self().regions_pending, 0);

  compose_region_add(&compose_self().regions, Rect{0, 0, 4, 4}, 8);
  compose_self().regions_pending = 1;
  // The request turns the next frame into a whole compose. The capture still holds the lfgN of the
  // first round, so a count of 1 below means that no second one was added, while the list is
  // emptied all the same.
  compose_request_full("invalidate");
  compose_self().reuse_word[0] = 5;
  compose_frame_begin(&frame_, 128, 96, &view_);
  EXPECT_TRUE(trace.named("lfgN").size() == 1) << "a whole compose applies no region";
  EXPECT_EQ(compose_self().regions.count, 0);
}

class ComposeForgetLayers : public LayersComposeFreshTest {};

TEST_F(ComposeForgetLayers, ARegionIsForgottenWhereverTheLayersShowIt) {
  layers_three_windows().apply();
  const Surface* layered = &layered_frame();
  ASSERT_EQ(compose_layers_on(), 1);
  const int32_t w = layered->width, h = layered->height;
  // The view is one to one, so a position in the layered frame is also the index into the output
  // planes.
  const ViewMapping view = compose_test_view(w, h, w, h);
  compose_frame_begin(layered, w, h, &view);
  for (int64_t i = 0; i < int64_t{w} * h; ++i) compose_self().reuse_word[i] = 1u << 13 | 3;
  std::memset(compose_self().reuse_reach, 0, static_cast<size_t>(w) * h);

  // A region in the map window's client, margin 128: the near pass clears every pixel within 8,
  // the far pass only pixels with a reach.
  const Rect e{100, 100, 110, 110};
  Rect near_out[36], far_out[36];
  // The two rectangles are the region grown by 8 and by 128, the second cut off at 0. Each may
  // appear in several pieces of the layered frame, up to the 36 the arrays hold, and the probes
  // use the first piece.
  const int32_t nn = compose_layers_map_rect_all(Rect{92, 92, 118, 118}, near_out, 36);
  const int32_t nf = compose_layers_map_rect_all(Rect{0, 0, 238, 238}, far_out, 36);
  ASSERT_GT(nn, 0);
  ASSERT_GT(nf, 0);
  const Rect& n0 = near_out[0];
  const Rect& f0 = far_out[0];
  const int64_t near_pixel = int64_t{n0.y0 + 1} * w + n0.x0 + 1;
  // Two neighbouring pixels of the far piece are compared, and only this one is given a reach, so
  // the reach alone explains why one goes and the other stays.
  const int64_t far_reached = int64_t{f0.y0 + 2} * w + f0.x0 + 2;
  const int64_t far_plain = int64_t{f0.y0 + 2} * w + f0.x0 + 3;
  const int64_t outside = int64_t{f0.y1 + 4} * w + f0.x1 + 4;
  // A reach of 1 is enough although the pixel lies outside the near area: through the layers the
  // far pass does not weigh reach against distance as the plain forget does.
  compose_self().reuse_reach[far_reached] = 1;

  ComposeTraceCapture trace;
  compose_region_add(&compose_self().regions, e, 128);
  compose_self().regions_pending = 1;
  compose_frame_begin(layered, w, h, &view);
  EXPECT_EQ(compose_self().reuse_word[near_pixel], 0u);
  EXPECT_EQ(compose_self().reuse_word[far_reached], 0u);
  EXPECT_NE(compose_self().reuse_word[far_plain], 0u);
  EXPECT_NE(compose_self().reuse_word[outside], 0u);
  // The region is traced twice, with its own coordinates and not those of the pieces it was mapped
  // to.
  EXPECT_EQ(trace.named("lfgW"), (std::vector<std::string>{"lfgW 100 100 110 110", "lfgW 100 100 110 110"}));
  // Regions that can be mapped are dealt with on their own, without asking for a full compose.
  EXPECT_EQ(compose_self().full_pending, 0);
}

TEST_F(ComposeForgetLayers, LayersThatCannotMapARegionComposeWholeAsWindowless) {
  layers_three_windows().apply();
  const Surface& layered = layered_frame();
  const Surface frame{layered.width, layered.height, nullptr, {}};
  const int32_t w = frame.width, h = frame.height;
  const ViewMapping view = compose_test_view(w, h, w, h);
  compose_frame_begin(&frame, w, h, &view);
  // The layout goes away while the layered picture is still the one composed.
  compose_set_native_windows(0);
  compose_layers_reset();
  // Switched on by hand after the reset, so the frame begin takes the path through the layers and
  // finds no layout to map the region with.
  layers_state().on = 1;
  compose_region_add(&compose_self().regions, Rect{10, 10, 20, 20}, 8);
  compose_self().regions_pending = 1;
  ComposeReasonCapture log;
  compose_frame_begin(&frame, w, h, &view);
  EXPECT_EQ(log.reasons(), std::vector<std::string>{"windowless"});
}

AssetPlacement forget_placement(int32_t asset, int32_t x, int32_t y) {
  AssetPlacement p{};
  p.asset = asset;
  p.origin_x = x;
  p.origin_y = y;
  p.picture_units_x = p.picture_units_y = p.screen_units_x = p.screen_units_y = 1;
  // The bounds stand 2 pixels outside the 16 x 16 place rectangle, so x = 100 gives 98 to 118.
  // These bounds, not the place rectangle, become the forget regions.
  p.bounds = Rect{x - 2, y - 2, x + 18, y + 18};
  p.place_rect = Rect{x, y, x + 16, y + 16};
  p.text_region = -1;
  return p;
}

// The placement is taken by value so that a temporary can be passed where compose_place_add()
// needs an address.
int32_t forget_add(AssetPlacement p) { return compose_place_add(&p); }

class ComposePlaceDiff : public ComposeForget {};

TEST_F(ComposePlaceDiff, APlacementMovedOnePixelAddsItsOldAndNewBounds) {
  forget_add(forget_placement(3, 100, 50));
  forget_add(forget_placement(4, 300, 50));
  // The order matters: the snapshot keeps the table as the old side of the comparison, and only
  // then may it be cleared and filled with the new placements.
  compose_place_snapshot();
  compose_place_clear();
  forget_add(forget_placement(3, 101, 50));
  forget_add(forget_placement(4, 300, 50));
  compose_place_diff();
  // Old (98 .. 118) and new (99 .. 119) bounds, joined by the merge rule as they waste nothing.
  EXPECT_EQ(forget_list(compose_self().regions), (std::vector<ForgetRegion>{{98, 48, 119, 68, 128}}));
  // The diff raises the flag itself, so the next frame begin picks the region up.
  EXPECT_EQ(compose_self().regions_pending, 1);
}

TEST_F(ComposePlaceDiff, ANewRecolourOrUnderListMakesAPlacementDiffer) {
  struct Change {
    const char* name;
    void (*apply)(AssetPlacement*);
    bool differs;
  };
  const Change changes[] = {
      {"nothing", [](AssetPlacement*) {}, false},
      {"recolour colour", [](AssetPlacement* p) { p->recolour_colour = 0x808080; }, true},
      {"under count", [](AssetPlacement* p) { p->under_count = 0; }, true},
      {"under placement elsewhere", [](AssetPlacement* p) { p->under[0] = 1; }, true},
      {"under index moved, same placement", [](AssetPlacement* p) { p->under[0] = 2; }, false},
      {"text hash", [](AssetPlacement* p) { p->text_hash = 7; }, true},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // The cases share the global tables and region list, so each one starts from a fresh state.
    compose_fresh();
    AssetPlacement top = forget_placement(3, 100, 50);
    top.under_count = 1;
    top.under[0] = 1;  // the placement at (200, 50)
    compose_place_add(&top);
    forget_add(forget_placement(5, 200, 50));
    forget_add(forget_placement(6, 260, 50));
    compose_place_snapshot();
    compose_place_clear();
    // The current table holds the under placement at index 2 and another at 1.
    AssetPlacement now = top;
    // Under indices are compared by the placement they name. The old index 1 and the new index 2
    // both mean the one at (200, 50), so this alone is no change; the case that sets 1 points at
    // (260, 50) instead.
    now.under[0] = 2;
    c.apply(&now);
    compose_place_add(&now);
    forget_add(forget_placement(6, 260, 50));
    forget_add(forget_placement(5, 200, 50));
    compose_place_diff();
    // The old and new bounds are the same rectangle here, so the two additions join and a
    // difference shows as a single region.
    EXPECT_EQ(compose_self().regions.count, c.differs ? 1 : 0);
  }
}

TEST_F(ComposePlaceDiff, TheFirstPlacementInAnEmptyTableAsksForCovers) {
  compose_place_snapshot();
  forget_add(forget_placement(3, 100, 50));
  // The pending "start" of a fresh state is cleared, or it would hide the reason the diff gives.
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  compose_place_diff();
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "covers");
  // A whole compose is asked for instead of regions, so the list stays empty.
  EXPECT_EQ(compose_self().regions.count, 0);

  compose_place_snapshot();
  compose_place_clear();
  AssetPlacement cover = forget_placement(3, 100, 50);
  compose_place_add(&cover);
  // The same placement stands in both tables, so only the number of covers going from 0 to 1 can
  // bring the request.
  compose_self().places.cover_count = 1;
  compose_self().full_pending = 0;
  compose_self().full_reason = nullptr;
  compose_place_diff();
  EXPECT_STREQ(compose_self().full_reason, "covers") << "the first cover too";
}

TEST_F(ComposePlaceDiff, TheIndexFindsEveryPlacementAcrossItsGrowth) {
  // Each x occurs once, so the 700 keys are distinct and every lookup has one right answer.
  for (int32_t i = 0; i < 700; ++i) forget_add(forget_placement(i % 7, i, i / 3));
  EXPECT_GE(compose_self().places.capacity, 700);
  // The index has at least two slots for each placement, so it stays at most half full after
  // growing.
  EXPECT_GE(compose_self().places.index_capacity, 2u * 700);
  // Lookups return the position in order of adding, which growing the table must not disturb.
  for (int32_t i = 0; i < 700; ++i) ASSERT_EQ(compose_place_find(i % 7, i, i / 3), i);
  // The placement at (0, 0) was added with asset 0, so asking for asset 1 there finds nothing: the
  // asset is part of the key.
  EXPECT_EQ(compose_place_find(1, 0, 0), -1);
  AssetPlacement a = forget_placement(1, 5, 5), b = a;
  b.recolour_colour = 0x123456;
  EXPECT_EQ(compose_place_equal(&a, &b), 1) << "a colour not set is not compared";
  a.recolour_set = b.recolour_set = 1;
  EXPECT_EQ(compose_place_equal(&a, &b), 0);
}

}  // namespace
