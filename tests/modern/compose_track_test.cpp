// What the compositor follows of real window layouts (switching, a new band, a moved dialog and
// the forget of its places), the plane-0 tag read, the recolour query and the region shift.
#include "modern/compose/compose_track.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "modern/compose/compose_anim.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/layers/layers.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/compose_trace.h"
#include "support/compose_view.h"
#include "support/layers_builder.h"
#include "support/layers_fresh.h"
#include "support/pack_fake.h"

namespace {

// Drives the compositor's entry points directly and checks what they return and leave in the state
// behind compose_self(). The layer tests apply a built window layout, ask compose_layers_changed
// whether it calls for a whole compose and read the trace for what was noted. A moved popup is
// handled in two steps: the change sets frames_pending, and the next compose_frame_begin clears
// the reuse words and marks the grid. The shift and cover tests work out the expected result on
// their own and compare element by element.
class ComposeTrackLayers : public LayersComposeFreshTest {};

TEST_F(ComposeTrackLayers, SwitchingTheLayersOrANewBandComposesWhole) {
  layers_three_windows(120).apply();
  EXPECT_EQ(compose_layers_changed(1), 1) << "switched on";
  EXPECT_EQ(compose_layers_changed(1), 0);
  // The height is taken by value, since the next apply changes what the layout object reports.
  const int32_t band = compose_layers_object()->band_height;
  layers_three_windows(200).apply();
  ASSERT_NE(compose_layers_object()->band_height, band);
  // The capture opens after the earlier switch, so the single wlm event belongs to the new band
  // alone.
  ComposeTraceCapture trace;
  EXPECT_EQ(compose_layers_changed(1), 1) << "a stretched status window";
  EXPECT_EQ(trace.named("wlm").size(), 1u);
  EXPECT_EQ(compose_layers_changed(0), 1) << "switched off";
  // The band goes back to 120 here, a real difference from the layout seen last, and the answer is
  // still 0 because the layers are off.
  layers_three_windows(120).apply();
  EXPECT_EQ(compose_layers_changed(0), 0) << "off, nothing is compared";
  // A whole compose is reported through the return value; a frame left pending is the sign of a
  // popup change.
  EXPECT_EQ(compose_self().frames_pending, 0);
}

TEST_F(ComposeTrackLayers, AMovedDialogForgetsItsOldAndNewPlacesOnly) {
  LayersSnapBuilder first = layers_three_windows();
  first.popup(Rect{100, 100, 200, 160}, 0, 1);
  first.apply();
  const Surface& layered = layered_frame();
  // The frame carries the layered size with a null pixel pointer; the test needs its width and
  // height for the reuse words and draws nothing.
  const Surface out_frame{layered.width, layered.height, nullptr, {}};
  const int32_t w = out_frame.width, h = out_frame.height;
  const ViewMapping view = compose_test_view(w, h, w, h);
  // This first call makes the layout the one to compare with. Without it the move below would
  // count as switching on and answer 1.
  EXPECT_EQ(compose_layers_changed(1), 1);
  compose_frame_begin(&out_frame, w, h, &view);
  // The popup is copied, because applying the moved layout replaces the entry in the layout
  // object.
  const LayerPopup old_popup = compose_layers_object()->popups[0];
  ASSERT_EQ(compose_layers_object()->popup_count, 1);

  LayersSnapBuilder moved = layers_three_windows();
  moved.popup(Rect{260, 300, 360, 360}, 0, 1);
  moved.apply();
  const LayerPopup new_popup = compose_layers_object()->popups[0];
  ComposeTraceCapture trace;
  EXPECT_EQ(compose_layers_changed(1), 0) << "only a popup moved";
  EXPECT_EQ(compose_self().frames_pending, 1);
  EXPECT_EQ(trace.named("wlf"), std::vector<std::string>{"wlf 1 1 0 0"});

  // Every word starts non-zero, so a zero found later was written by the next compose_frame_begin.
  // The index is 64-bit to keep the product of width and height from overflowing.
  for (int64_t i = 0; i < int64_t{w} * h; ++i) compose_self().reuse_word[i] = 3;
  std::memset(compose_self().grid, 0, static_cast<size_t>(compose_self().grid_width * compose_self().grid_height));
  // The pending change is carried out here and used up: frames_pending returns to 0 without a full
  // compose being asked for.
  compose_frame_begin(&out_frame, w, h, &view);
  EXPECT_EQ(compose_self().frames_pending, 0);
  EXPECT_EQ(compose_self().full_pending, 0);
  auto word = [&](int32_t x, int32_t y) { return compose_self().reuse_word[int64_t{y} * w + x]; };
  for (const LayerPopup& p : {old_popup, new_popup}) {
    // The popup's source rectangle moved by its offset gives its place on the output, which is
    // where the words are forgotten.
    const Rect r = layers_rect_move(layers_popup_source(p), p.dx, p.dy);
    SCOPED_TRACE(testing::Message() << "popup at " << r.x0 << "," << r.y0);
    EXPECT_EQ(word(r.x0, r.y0), 0u);
    // Rectangles end before x1 and y1, so row y1 is the first one below the popup. It is cleared
    // as part of a margin of one pixel, while two pixels left of x0 and row y1 + 1 keep their
    // words.
    EXPECT_EQ(word(r.x0 - 1, r.y1), 0u) << "one pixel wider";
    EXPECT_EQ(word(r.x1, r.y0 - 1), 0u);
    EXPECT_NE(word(r.x0 - 2, r.y0), 0u);
    EXPECT_NE(word(r.x0, r.y1 + 1), 0u);
    // A grid cell covers 16 x 8 pixels. The corner of the margin is looked up, so a place starting
    // at (100, 100) is checked in cell (99 / 16, 99 / 8) = (6, 12).
    const int32_t cell_x = (r.x0 - 1) / 16, cell_y = (r.y0 - 1) / 8;
    EXPECT_EQ(compose_self().grid[cell_y * compose_self().grid_width + cell_x], kGridStale);
    const std::string fr = "wlfr " + std::to_string(r.x0) + " " + std::to_string(r.y0) + " " + std::to_string(r.x1) +
                           " " + std::to_string(r.y1);
    // One event for the old place and one for the new; the search below accepts them in either
    // order.
    EXPECT_EQ(trace.named("wlfr").size(), 2u);
    const auto all = trace.named("wlfr");
    EXPECT_NE(std::find(all.begin(), all.end(), fr), all.end());
  }
  EXPECT_NE(word(0, 0), 0u) << "nothing else is forgotten";
}

TEST_F(ComposeTrackLayers, TheSameLayoutAgainChangesNothing) {
  LayersSnapBuilder b = layers_three_windows();
  b.popup(Rect{100, 100, 200, 160}, 0, 1);
  b.apply();
  compose_layers_changed(1);
  // Applying the same builder again publishes a layout with equal contents, so the comparison has
  // to go by values and not by the fact that an apply took place.
  b.apply();
  ComposeTraceCapture trace;
  EXPECT_EQ(compose_layers_changed(1), 0);
  EXPECT_EQ(compose_self().frames_pending, 0);
  EXPECT_TRUE(trace.events().empty());
}

// The compositor's state outlives a test. It is made fresh on both sides, so that a palette,
// mirror or scratch row set up here does not reach the next test.
class ComposeTrackShared : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
};

TEST_F(ComposeTrackShared, ThePlaneZeroTagIsReadInsideTheMirrorOnly) {
  EXPECT_EQ(compose_chrome_tag_kind(3, 4), 0u) << "no mirror";
  std::vector<uint32_t> tags(8 * 6, 0);
  // Row 4 of an 8 wide mirror starts at element 32, so (3, 4) is element 35.
  tags[4 * 8 + 3] = 0xA1234567u;
  compose_self().mirror_tags = tags.data();
  compose_self().mirror_width = 8;
  compose_self().mirror_height = 6;
  EXPECT_EQ(compose_chrome_tag_kind(3, 4), 0xA1234567u);
  EXPECT_EQ(compose_chrome_tag_kind(-1, 4), 0u);
  EXPECT_EQ(compose_chrome_tag_kind(8, 4), 0u);
  // Row 6 would be element 51 of a mirror that holds 48.
  EXPECT_EQ(compose_chrome_tag_kind(3, 6), 0u);
  // The mirror points into the local vector, which is gone before TearDown runs, so the pointer
  // and the size are dropped here.
  compose_self().mirror_tags = nullptr;
  compose_self().mirror_width = compose_self().mirror_height = 0;
}

// A world of picture pixels around (99, 199): the asset's picture area, 4 x 3 pixels from
// picture point (2, 2) of slot 5, with a palette index per pixel.
struct TrackWorld {
  uint8_t index[3][4] = {};
  // Counts every call, including those that fall outside the area, so a test can tell a search
  // from a single look.
  int32_t asks = 0;
  static int32_t pixel(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* index) {
    auto* w = static_cast<TrackWorld*>(context);
    w->asks += 1;
    // World point (99, 199) is column 0, row 0 of the area; (100, 200) is column 1, row 1 and so
    // carries picture point (3, 3).
    const int64_t j = x - 99, i = y - 199;
    if (j < 0 || j >= 4 || i < 0 || i >= 3) return 0;
    *tag = (static_cast<uint32_t>(5 + 256) << 11 | static_cast<uint32_t>(2 + j)) << 10 | static_cast<uint32_t>(2 + i);
    *index = w->index[i][j];
    return 1;
  }
};

TEST_F(ComposeTrackShared, TheRecolourQueryTakesTheBrightestColourAndTheFirstOfEqualOnes) {
  PackFake pack;
  pack.install();
  // The palette holds three bytes per entry in the order red, green, blue, so entry 10 starts at
  // byte 30.
  auto set_colour = [](int32_t i, uint32_t c) {
    compose_self().mirror_palette[3 * i] = static_cast<uint8_t>(c >> 16);
    compose_self().mirror_palette[3 * i + 1] = static_cast<uint8_t>(c >> 8);
    compose_self().mirror_palette[3 * i + 2] = static_cast<uint8_t>(c);
  };
  set_colour(10, 0x0000FF);  // luminance 28
  set_colour(11, 0x003100);  // luminance 28 too
  set_colour(12, 0x101010);
  TrackWorld world;
  world.index[0][2] = 10;
  // Entry 11 lies one column before entry 10 in the same row. With equal luminance the one met
  // first wins, which is why 0x003100 is expected and not 0x0000FF.
  world.index[0][1] = 11;  // found first, row by row
  world.index[2][3] = 12;
  PackAsset asset{};
  asset.x = asset.y = 2;
  asset.w = 4;
  asset.h = 3;
  const uint32_t tag = (static_cast<uint32_t>(5 + 256) << 11 | 3u) << 10 | 3u;  // picture point (3, 3)
  // The source stands at the world position of the tag's picture point. The asset begins one pixel
  // left of and above it, so its area starts at (99, 199), where TrackWorld has its pixels.
  ComposeRecolourSource src{100, 200, TrackWorld::pixel, &world, 0, 0};
  uint32_t colour = 0;
  int32_t second = -1;
  ASSERT_EQ(compose_square_recolour(&asset, 77, tag, &src, &colour, &second), 1);
  EXPECT_EQ(colour, 0x003100u);
  EXPECT_EQ(second, 0);
  // The count restarts after the full search, so the next query's calls can be counted alone.
  world.asks = 0;
  ASSERT_EQ(compose_square_recolour(&asset, 77, tag, &src, &colour, &second), 1);
  EXPECT_EQ(world.asks, 1) << "the cached answer is checked at its pixel alone";

  // White goes to column 0 of row 1, away from the pixel of the cached answer, which would still
  // match. The query below uses 78 instead of 77 and finds the new colour.
  world.index[1][0] = 13;
  set_colour(13, 0xFFFFFF);
  // The pack's mode 2 comes back as 1 in the last output, where the default mode gave 0.
  pack.resolve_mode = 2;
  ASSERT_EQ(compose_square_recolour(&asset, 78, tag, &src, &colour, &second), 1);
  EXPECT_EQ(colour, 0xFFFFFFu);
  EXPECT_EQ(second, 1);

  pack.resolve_answer = 0;
  EXPECT_EQ(compose_square_recolour(&asset, 79, tag, &src, &colour, &second), 0);
  // The fallback is used when the pack resolves nothing. Its kind 2 also comes back as 1, and the
  // refusal just before under the same number 79 does not stand in the way.
  src.fallback_kind = 2;
  src.fallback_colour = 0x445566;
  ASSERT_EQ(compose_square_recolour(&asset, 79, tag, &src, &colour, &second), 1);
  EXPECT_EQ(colour, 0x445566u);
  EXPECT_EQ(second, 1);
}

struct TrackShiftCase {
  int32_t dx, dy;
};

TEST_F(ComposeTrackShared, AWrappedRowTakesItsIncomingElementsFromTheFarEnd) {
  constexpr int32_t kW = 2540, kH = 3, kWrap = 2560;
  const uint32_t fill = 0x01020304u;
  // The scratch row is sized in bytes: 2540 elements of 4 bytes are 10,160. It has to be there
  // before a wrapped shift.
  ASSERT_EQ(compose_shift_scratch(kW * 4), 1);
  for (const TrackShiftCase c : {TrackShiftCase{40, 0}, TrackShiftCase{-40, 0}, TrackShiftCase{40, 1}, TrackShiftCase{-40, -1}}) {
    SCOPED_TRACE(testing::Message() << "dx " << c.dx << " dy " << c.dy);
    std::vector<uint32_t> a(kW * kH);
    for (int32_t y = 0; y < kH; ++y) {
      // Each element has its own value, row times 10,000 plus column, so a wrong row or column
      // shows in the number.
      for (int32_t x = 0; x < kW; ++x) a[y * kW + x] = static_cast<uint32_t>(y * 10000 + x);
    }
    // The shift works in place, so the expected values need a copy of the elements as they were.
    const std::vector<uint32_t> old = a;
    compose_region_shift(a.data(), 4, kW, 0, 0, kW, kH, c.dx, c.dy, kWrap, &fill);
    for (int32_t y = 0; y < kH; ++y) {
      // With dy 1, row 0 would come from row -1 and is filled whole; rows do not wrap, only
      // columns do.
      const int32_t from = y - c.dy;
      for (int32_t x = 0; x < kW; ++x) {
        uint32_t want = fill;
        if (from >= 0 && from < kH) {
          // Where the element came from on a row that wraps every 2560, or the fill for the 20
          // positions no element reaches.
          const int32_t sx = ((x - c.dx) % kWrap + kWrap) % kWrap;
          if (sx < kW) want = old[from * kW + sx];
        }
        ASSERT_EQ(a[y * kW + x], want) << "at " << x << "," << y;
      }
    }
  }
  std::vector<uint32_t> row(kW);
  for (int32_t x = 0; x < kW; ++x) row[x] = static_cast<uint32_t>(x);
  // The same shift in plain numbers: positions 0 to 19 take elements 2520 to 2539, 20 to 39 fall
  // in the gap between 2540 and 2560, and position 40 takes element 0.
  compose_region_shift(row.data(), 4, kW, 0, 0, kW, 1, 40, 0, kWrap, &fill);
  EXPECT_EQ(row[0], 2520u);
  EXPECT_EQ(row[19], 2539u);
  EXPECT_EQ(row[20], fill);
  EXPECT_EQ(row[39], fill);
  EXPECT_EQ(row[40], 0u);
}

TEST_F(ComposeTrackShared, WithoutAWrapOrScratchRowTheShiftFillsWhatItUncovers) {
  const uint8_t zero = 0;
  std::vector<uint8_t> a = {1, 2, 3, 4, 5, 6, 7, 8};
  // The region is columns 1 to 3 of both rows. Column 0 stays, 4 and 8 leave at the right edge,
  // and column 1 takes the fill.
  compose_region_shift(a.data(), 1, 4, 1, 0, 3, 2, 1, 0, 0, &zero);
  EXPECT_EQ(a, (std::vector<uint8_t>{1, 0, 2, 3, 5, 0, 6, 7}));
  compose_region_shift(a.data(), 1, 4, 0, 0, 4, 2, 0, -1, 0, &zero);
  EXPECT_EQ(a, (std::vector<uint8_t>{5, 0, 6, 7, 0, 0, 0, 0}));
  std::vector<uint16_t> b = {1, 2, 3, 4};
  const uint16_t mark = 0x1234;
  compose_region_shift(b.data(), 2, 4, 0, 0, 4, 1, -5, 0, 0, &mark);
  EXPECT_EQ(b, (std::vector<uint16_t>{mark, mark, mark, mark})) << "a move past the width fills it";
  // A wrap the scratch row cannot hold shifts plainly.
  std::vector<uint32_t> c(100, 7);
  const uint32_t fill = 9;
  compose_region_shift(c.data(), 4, 100, 0, 0, 100, 1, 10, 0, 104, &fill);
  EXPECT_EQ(c[9], 9u);
  EXPECT_EQ(c[10], 7u);
}

}  // namespace

// With the window layers on, a cover of the game's screen is mapped through every piece of the
// layout it reaches, each moved by its piece's offset; without them it is mapped as it is.
TEST_F(ComposeTrackLayers, ACoverIsMappedThroughEachPieceItReaches) {
  LayersSnapBuilder b = layers_three_windows();
  b.popup(Rect{300, 200, 400, 260}, 0, 1);
  b.apply();
  const LayerLayout& l = *compose_layers_object();
  ASSERT_TRUE(l.parts[0].present && l.parts[1].present);
  ASSERT_EQ(l.popup_count, 1);
  // Source and output have the same size, so the view adds no scaling and the pieces' offsets
  // alone decide the expected rectangles.
  const ViewMapping view = compose_test_view(l.width, l.height, l.width, l.height);
  // Across the map window's right edge into the world map, and over the dialog.
  const Rect cover{390, 100, 520, 210};
  std::vector<Rect> want;
  auto through = [&](Rect s, int32_t dx, int32_t dy) {
    const Rect i{std::max(cover.x0, s.x0), std::max(cover.y0, s.y0), std::min(cover.x1, s.x1),
                 std::min(cover.y1, s.y1)};
    // A piece that merely touches the cover has an empty overlap and adds no entry.
    if (i.x0 >= i.x1 || i.y0 >= i.y1) return;
    want.push_back(Rect{std::max(0, i.x0 + dx), std::max(0, i.y0 + dy), std::min(l.width, i.x1 + dx),
                        std::min(l.height, i.y1 + dy)});
  };
  // Parts come before the popup, and the list is compared index by index, so the order of the
  // entries is checked too.
  for (const LayerPart& p : l.parts)
    if (p.present) through(Rect{p.left, p.top, p.right, p.bottom}, p.dx, p.dy);
  through(Rect{l.popups[0].left, l.popups[0].top, l.popups[0].right, l.popups[0].bottom}, l.popups[0].dx,
          l.popups[0].dy);
  ASSERT_GE(want.size(), 3u) << "the map, the world map and the dialog";
  // compose_cover_add appends, so the list is emptied before each count.
  compose_self().cover_list_count = 0;
  compose_cover_add(&view, 1, cover);
  ASSERT_EQ(compose_self().cover_list_count, static_cast<int32_t>(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const Rect& got = compose_self().cover_list[i];
    EXPECT_TRUE(got.x0 == want[i].x0 && got.y0 == want[i].y0 && got.x1 == want[i].x1 && got.y1 == want[i].y1)
        << i << ": " << got.x0 << "," << got.y0 << " " << got.x1 << "," << got.y1;
  }
  compose_self().cover_list_count = 0;
  compose_cover_add(&view, 0, cover);
  ASSERT_EQ(compose_self().cover_list_count, 1);
  EXPECT_TRUE(compose_self().cover_list[0].x0 == 390 && compose_self().cover_list[0].y1 == 210)
      << "the screen's own place";
  compose_self().cover_list_count = 0;
}
