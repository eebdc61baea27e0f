// Chrome element damage and text tracking as the mirror uses them: the row comparison's rectangles
// and instance notes, the measuring and pruning of instances, the tracker's limits and its flush,
// and the compositor's checks and palette cell count.
#include "modern/compose/compose_chrome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modern/compose/compose_forget.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_text.h"
#include "support/compose_fresh.h"
#include "support/compose_scene_fixture.h"
#include "support/pack_fake.h"

namespace {

using ComposeChrome = ComposeSceneTest;

// A frame and the one before it, as plain arrays.
struct ChromeFramePair {
  // The width and height stand before the vectors because members are initialised in the order
  // they are declared, and the constructor sizes the arrays from them.
  int32_t w, h;
  std::vector<uint8_t> pixels, prev_pixels;
  std::vector<uint32_t> tags, prev_tags, tags1, prev_tags1;
  // All six arrays get w * h zeroed entries, so a new pair holds two equal frames and a test
  // creates a difference with one write.
  ChromeFramePair(int32_t width, int32_t height)
      : w(width), h(height), pixels(size_t(w) * h), prev_pixels(pixels.size()), tags(pixels.size()),
        prev_tags(pixels.size()), tags1(pixels.size()), prev_tags1(pixels.size()) {}
  // The result points into the vectors without owning them. The pair must outlive it, and no
  // vector may be resized while it is in use. Writes to existing elements stay visible through it.
  ComposeChromeFrames frames() const {
    return ComposeChromeFrames{pixels.data(), tags.data(), tags1.data(), prev_pixels.data(), prev_tags.data(),
                               prev_tags1.data(), w, h};
  }
};

// A rectangle's end lies one past its last changed pixel, and the gap is measured from there.
// After pixel 0 the end is 1: pixel 17 is 16 further and joins, giving 0 to 18, while pixel 18 is
// 17 further and starts a second rectangle.
TEST_F(ComposeChrome, ChangedPixelsMoreThan16ApartStartANewRectangle) {
  const struct {
    int32_t second;
    int32_t rects;
  } cases[] = {{17, 1}, {18, 2}};
  for (const auto& c : cases) {
    ChromeFramePair f(32, 2);
    f.pixels[0] = 1;
    f.pixels[size_t(c.second)] = 1;
    ComposeChromeList list{};
    ForgetRegionList regions{};
    const ComposeChromeFrames frames = f.frames();
    compose_chrome_diff_row(&list, &regions, &frames, 0, 0, 0, 32);
    ASSERT_EQ(regions.count, c.rects) << c.second;
    EXPECT_EQ(regions.regions[0].x0, 0);
    EXPECT_EQ(regions.regions[regions.count - 1].x1, c.second + 1);
    EXPECT_EQ(regions.regions[0].margin, 128);
    EXPECT_EQ(list.count, 0) << "only pixels changed: no instance";
  }
}

// A change of text under a caption has to repaint the whole caption, not just the glyph's 4 x 6
// pixels. The path is the row comparison, which notes the instance, then the measuring of its
// size, then the damage.
TEST_F(ComposeChrome, ACaptionsNewTextDamagesItsWholeBounds) {
  // The caption is found left of a glyph on its top row and above a glyph at its left edge.
  const struct {
    // The glyph at (20, 2) hides part of the top row, so the caption is reached by going left. The
    // one at (4, 5) sits on the left edge, so it is reached by going up to row 2.
    int32_t x, y;
  } glyphs[] = {{20, 2}, {4, 5}};
  for (const auto& g : glyphs) {
    // Each case starts from a new fixture state. The framework has already called SetUp once and
    // will call TearDown once more after the loop, so both must bear being run twice in a row.
    SetUp();
    ComposeScene scene(64, 48);
    scene.chrome(7, Rect{4, 2, 44, 12}, 20);
    scene.glyph(2, 'A', g.x, g.y, 4, 6, 9);
    // The copies are taken between the two glyphs: they serve as the previous frame with 'A', and
    // the scene's own arrays become the current one with 'B'.
    std::vector<uint8_t> old_pixels(scene.pixels(), scene.pixels() + 64 * 48);
    std::vector<uint32_t> old_tags(scene.tags(), scene.tags() + 64 * 48), old_tags1(64 * 48, 0);
    scene.glyph(2, 'B', g.x, g.y, 4, 6, 9);  // the glyph tags change, the pixels stay
    scene.frame();
    const ComposeChromeFrames frames{scene.pixels(), scene.tags(), scene.tags1(), old_pixels.data(), old_tags.data(),
                                     old_tags1.data(), 64, 48};
    ComposeChromeList list{};
    ForgetRegionList rows{};
    compose_chrome_diff_rows(&list, &rows, &frames, Rect{0, 0, 64, 48}, 0, 48);
    // Many pixels of the glyph changed their tag, yet all lead to the same caption, which is
    // listed once.
    ASSERT_EQ(list.count, 1) << g.x << "," << g.y;
    EXPECT_EQ(list.items[0].element, 7);
    EXPECT_EQ(list.items[0].origin_x, 4);
    EXPECT_EQ(list.items[0].origin_y, 2);
    // The sizes run parallel to the list's items by index, so the array needs room for the largest
    // possible list.
    ComposeChromeSize sizes[kChromeInstancesMax];
    compose_chrome_bounds(&list, sizes);
    EXPECT_EQ(sizes[0].width, 40);
    EXPECT_EQ(sizes[0].height, 10);
    // Regions left from composing the scene are dropped, so the single region counted below comes
    // from the caption's damage.
    compose_self().regions.count = 0;
    compose_chrome_damage(&list);
    ASSERT_EQ(compose_self().regions.count, 1);
    EXPECT_EQ(compose_self().regions.regions[0], (ForgetRegion{4, 2, 44, 12, 128}));
    TearDown();
  }
}

TEST_F(ComposeChrome, A65thInstanceStopsTheComparison) {
  ChromeFramePair f(80, 3);
  // With offsets 0, 0 in the tag each pixel is the origin of its own element, so 65 neighbours
  // make 65 different instances, one more than the list holds.
  for (int32_t x = 0; x < 65; ++x) f.tags[size_t(x)] = scene_chrome_tag(3, 0, 0);  // 65 origins
  f.pixels[size_t(2 * 80 + 5)] = 1;  // a later row that is then not compared
  ComposeChromeList list{};
  ForgetRegionList regions{};
  const ComposeChromeFrames frames = f.frames();
  compose_chrome_diff_rows(&list, &regions, &frames, Rect{0, 0, 80, 3}, 0, 3);
  // A count of -1 marks the overflow and keeps it apart from 0, an empty list. Code that walks the
  // items must check for it first.
  EXPECT_EQ(list.count, -1);
  // Row 0 may have left regions before the comparison stopped. Any region that starts lower would
  // show that it went on.
  for (int32_t i = 0; i < regions.count; ++i) EXPECT_EQ(regions.regions[i].y0, 0) << "row 2 compared";
  ComposeChromeList full{};
  for (int32_t x = 0; x < 64; ++x) compose_chrome_note(&full, scene_chrome_tag(3, 0, 0), x, 0);
  EXPECT_EQ(full.count, 64);
  // A full list overflows just for a new instance. Position 10 is listed already, so the count
  // stays 64 and does not turn to -1.
  compose_chrome_note(&full, scene_chrome_tag(3, 0, 0), 10, 0);
  EXPECT_EQ(full.count, 64) << "listed already";
  compose_chrome_note(&full, scene_glyph_tag(1, 1, 0, 0), 70, 0);
  EXPECT_EQ(full.count, 64) << "not a chrome tag";
}

TEST_F(ComposeChrome, OnlyInstancesWhoseKnownSizeChangedSurviveThePrune) {
  ComposeChromeList list{};
  for (int32_t e = 1; e <= 4; ++e) list.items[list.count++] = ComposeChromeInstance{e, 0, 0, 0, 0, 0, 0};
  // The entries pair up by index, and -1 stands for a size that could not be measured. Element 1
  // keeps 40 x 10, element 2 grows from 40 to 48, element 3 has no size before and element 4 none
  // after, so element 2 alone remains.
  ComposeChromeSize before[kChromeInstancesMax] = {{40, 10}, {40, 10}, {-1, -1}, {8, 8}};
  ComposeChromeSize after[kChromeInstancesMax] = {{40, 10}, {48, 10}, {5, 5}, {-1, -1}};
  compose_chrome_prune(&list, before, after);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.items[0].element, 2);
  // The prune moves the sizes in step with the items: element 2's size was at index 1 and is now
  // at index 0. Otherwise the list and its sizes would no longer match.
  EXPECT_EQ(after[0].width, 48);
}

TEST_F(ComposeChrome, DamageIsNearWithinTheDistanceAndTheMargin) {
  ForgetRegionList list{};
  // The region's last column is 19, since its end of 20 is exclusive. Column 25 is therefore 6
  // away and column 24 is 5 away.
  list.regions[list.count++] = ForgetRegion{10, 10, 20, 20, 8};
  EXPECT_EQ(compose_damage_near(&list, 15, 15, 0), 1) << "inside";
  EXPECT_EQ(compose_damage_near(&list, 25, 15, 5), 1) << "6 away, d + 1 = 6";
  EXPECT_EQ(compose_damage_near(&list, 25, 15, 4), 0);
  // The smaller of the two limits decides. With distance 5 the first allows 6, but margin 3 allows
  // 3 + 2 = 5, so column 25 drops out and column 24 stays near.
  list.regions[0].margin = 3;
  EXPECT_EQ(compose_damage_near(&list, 25, 15, 5), 0) << "margin 3 + 2 < 6";
  EXPECT_EQ(compose_damage_near(&list, 24, 15, 5), 1);
}

TEST_F(ComposeChrome, TheCellCheckFindsAStaleMaskNotMarked) {
  EXPECT_EQ(compose_check_chrome_cells(), -1) << "no cells before the mirror";
  ComposeScene scene(64, 48);
  scene.chrome(7, Rect{4, 2, 44, 12}, 20);
  scene.frame();
  EXPECT_EQ(compose_check_chrome_cells(), 0);
  // Entry 20 is the pixel (20, 0), in the cell of columns 16 to 31 and rows 0 to 15. Element 7
  // covers part of the same cell, so its mask must end with both bits, 7 and 9.
  compose_self().mirror_tags[20] = scene_chrome_tag(9, 0, 0);  // behind the cache's back
  EXPECT_EQ(compose_check_chrome_cells(), 1);
  EXPECT_EQ(compose_chrome_cell_mask(1, 0), uint64_t{1} << 7 | uint64_t{1} << 9);
}

// ---- text tracking

class ComposeTextTrack : public ComposeChrome {
 protected:
  // Tracks a number of full rows and then the first extra pixels of the next one, which lets a
  // test step over a limit by a single pixel. The scene needs that further row if extra is above
  // 0. The tracker is switched on by hand through active.
  ComposeTextTracker track_rows(ComposeScene& scene, int32_t rows, int32_t extra) {
    ComposeTextTracker tr{};
    tr.active = 1;
    for (int32_t y = 0; y < rows; ++y)
      compose_text_track_row(&tr, 0, y, int64_t{y} * scene.width(), scene.width(), scene.pixels(), scene.tags(),
                             scene.tags1());
    compose_text_track_row(&tr, 0, rows, int64_t{rows} * scene.width(), extra, scene.pixels(), scene.tags(),
                           scene.tags1());
    return tr;
  }
};

TEST_F(ComposeTextTrack, TheTrackerGivesUpBeyond16384PixelsOrEightRegions) {
  // Width 128 makes 128 rows exactly 128 * 128 = 16384 pixels. The rows beyond them give the extra
  // pixel a place to be read from.
  ComposeScene scene(128, 130);
  scene.frame();
  for (int32_t i = 0; i < 128 * 130; ++i) scene.pixels()[i] = 3;
  ComposeTextTracker at_limit = track_rows(scene, 128, 0);
  EXPECT_EQ(at_limit.pixels, 16384);
  EXPECT_EQ(compose_text_track_flush(&at_limit), 1);
  // One pixel more, 16385 in all, makes the flush return 0: the tracker then cannot vouch for the
  // damage.
  ComposeTextTracker beyond = track_rows(scene, 128, 1);
  EXPECT_EQ(compose_text_track_flush(&beyond), 0);

  // Nine text rectangles of 10 pixels lie side by side in row 0. A run of 80 pixels meets eight of
  // them and a run of 90 the ninth, both far below the pixel limit, so the region count alone
  // decides.
  for (int32_t k = 0; k < 9; ++k) pack.add_text_rect(Rect{k * 10, 0, k * 10 + 10, 1}, "t");
  ComposeTextTracker eight{};
  eight.active = 1;
  compose_text_track_row(&eight, 0, 0, 0, 80, scene.pixels(), scene.tags(), scene.tags1());
  EXPECT_EQ(eight.count, 8);
  EXPECT_EQ(compose_text_track_flush(&eight), 1);
  ComposeTextTracker nine{};
  nine.active = 1;
  compose_text_track_row(&nine, 0, 0, 0, 90, scene.pixels(), scene.tags(), scene.tags1());
  EXPECT_EQ(compose_text_track_flush(&nine), 0);
}

TEST_F(ComposeTextTrack, RecolouredTextTakesTheLineExceptInTheMainWindow) {
  // For "Dialog" the damage takes the line's full width, 4 to 60, but just the changed rows 22 to
  // 28, with margin 8. For "QOR" it is the glyph's own 4 x 6 pixels with margin 128.
  const struct {
    const char* text;
    ForgetRegion want;
  } cases[] = {{"Dialog", {4, 22, 60, 28, 8}}, {"QOR", {10, 22, 14, 28, 128}}};
  for (const auto& c : cases) {
    SetUp();
    PackFake own;  // a pack of this case's text alone
    own.install();
    own.add_text_rect(Rect{4, 20, 60, 30}, c.text);
    ComposeScene scene(64, 48);
    scene.fill(Rect{4, 20, 60, 30}, 15);
    scene.glyph(2, 'A', 10, 22, 4, 6, 9);
    scene.frame();
    compose_self().regions.count = 0;
    // The same letter at the same place in colour 11 instead of 9: the pixels change while the
    // text stays. It is drawn after frame(), so the tracker meets it as a change.
    scene.glyph(2, 'A', 10, 22, 4, 6, 11);
    ComposeTextTracker tr{};
    tr.active = 1;
    for (int32_t y = 20; y < 30; ++y)
      compose_text_track_row(&tr, 0, y, int64_t{y} * 64, 64, scene.pixels(), scene.tags(), scene.tags1());
    ASSERT_EQ(compose_text_track_flush(&tr), 1) << c.text;
    ASSERT_EQ(compose_self().regions.count, 1) << c.text;
    EXPECT_EQ(compose_self().regions.regions[0], c.want) << c.text;
    TearDown();
  }
}

// No text rectangle is added to the pack here, so the new glyph has no recorded line to take its
// bounds from. The region is kept with state 2, and the flush refuses it.
TEST_F(ComposeTextTrack, NewGlyphsOutsideARecordedRectangleCannotBeTracked) {
  ComposeScene scene(64, 48);
  scene.fill(Rect{4, 20, 60, 30}, 15);
  scene.frame();
  scene.glyph(2, 'A', 10, 22, 4, 6, 9);
  ComposeTextTracker tr{};
  tr.active = 1;
  for (int32_t y = 20; y < 30; ++y)
    compose_text_track_row(&tr, 0, y, int64_t{y} * 64, 64, scene.pixels(), scene.tags(), scene.tags1());
  EXPECT_EQ(tr.regions[0].plain, 0);
  EXPECT_EQ(tr.regions[0].state, 2);
  EXPECT_EQ(compose_text_track_flush(&tr), 0);
}

TEST_F(ComposeTextTrack, ChromeInATextRectangleCannotBeTracked) {
  pack.add_text_rect(Rect{4, 20, 60, 30}, "Dialog");
  ComposeScene scene(64, 48);
  scene.fill(Rect{4, 20, 60, 30}, 15);
  scene.frame();
  scene.chrome(12, Rect{40, 22, 50, 28}, 20);  // a button drawn into the line
  ComposeTextTracker tr{};
  tr.active = 1;
  for (int32_t y = 20; y < 30; ++y)
    compose_text_track_row(&tr, 0, y, int64_t{y} * 64, 64, scene.pixels(), scene.tags(), scene.tags1());
  ASSERT_EQ(tr.count, 1);
  // The rectangle is known and still listed as a region, but the button inside it sets the state
  // to 0, which makes the flush fail as a whole.
  EXPECT_EQ(tr.regions[0].state, 0);
  EXPECT_EQ(compose_text_track_flush(&tr), 0);
}

// ---- checks and limits

TEST_F(ComposeChrome, TheChecksAndTheWaitSwitch) {
  EXPECT_EQ(compose_check_damage_grid(), 0);
  EXPECT_EQ(compose_self().async_wait_us, 8000);
  // The switch works in reverse to its argument: 1 sets the wait to 0 microseconds, 0 brings back
  // the 8000.
  compose_set_async_wait(1);
  EXPECT_EQ(compose_self().async_wait_us, 0) << "on means no wait";
  compose_set_async_wait(0);
  EXPECT_EQ(compose_self().async_wait_us, 8000);
}

TEST_F(ComposeChrome, PaletteCellsCountTheCellsAFlaggedPixelOrItsNeighbourTouches) {
  ComposeScene scene(64, 48);
  // The pixel (20, 10) lies inside one 16-pixel cell together with its neighbours. The pixel (16,
  // 32) lies in a cell's corner, so its neighbours at column 15 and row 31 reach three more cells.
  scene.put(20, 10, 5, 0);
  scene.put(16, 32, 6, 0);
  scene.frame();
  std::memset(compose_self().palette_changed, 0, 256);  // the first palette marked every entry
  // Entry 5 is marked as changed beforehand, but not in the flags passed in. It must not add its
  // cell to the count, which would make 5, and the mark must still be there afterwards.
  compose_self().palette_changed[5] = 1;
  uint8_t flags[256]{};
  flags[6] = 1;
  std::vector<uint8_t> pixel_flags(64 * 48);
  EXPECT_EQ(compose_palette_cells(flags, pixel_flags.data()), 4) << "(16, 32) borders four cells";
  // The flag spreads by one pixel in each direction: (15, 31) touches (16, 32) diagonally, whereas
  // (18, 33) is two columns away.
  EXPECT_EQ(pixel_flags[31 * 64 + 15], 1);
  EXPECT_EQ(pixel_flags[33 * 64 + 18], 0);
  EXPECT_EQ(compose_self().palette_changed[5], 1) << "restored";
  EXPECT_EQ(compose_self().palette_changed[6], 0);
  flags[6] = 0;
  flags[5] = 1;
  // The per-pixel output is optional, and a null pointer still gives the count.
  EXPECT_EQ(compose_palette_cells(flags, nullptr), 1);
}

}  // namespace
