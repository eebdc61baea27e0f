// The screen surface: start-up from the game's static colours, the flush rhythm in virtual time,
// the dirty list's merging, the damage of realized and animated palettes (with and without
// compose layers), re-presentation, a busy controller, resizing and the screen's tag operations.
#include "w16/w16_graphics_fixture.h"

#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

// Writes palette indices straight into the screen's pixel store, marks rectangles or changes the
// palette, and checks what a flush then sends out. Results are read from the flush state, from
// recorded_frames() on the host side, and from present_, which stands for the controller that
// receives damage reports and frames. Many tests begin with present_first_frame(), because the
// first flush ignores the interval and covers the whole screen; after it, recorded_frames() is
// empty while present_.frames stays at one. Time moves through w16_advance_clock, so an unforced
// flush goes out when the test has stepped far enough.
class W16Screen : public W16GraphicsTest {
 protected:
  // Paints a rectangle of the screen with one index and marks it drawn.
  static void draw(const W16Rect& r, uint8_t index) {
    uint8_t* px = w16_screen_pixels();
    const int32_t w = w16_screen_width();
    // Rows lie width bytes apart, with no padding. Nothing is clipped here, unlike in
    // w16_mark_screen_dirty: the rectangle must lie inside the screen, and a right edge left of
    // the left edge would turn into a huge memset length.
    for (int32_t y = r.top; y < r.bottom; ++y) std::memset(px + y * w + r.left, index, r.right - r.left);
    w16_mark_screen_dirty(r);
  }
  // Returns a copy, in list order, so the result stays as it was when later marks or a flush
  // change the state.
  static std::vector<W16Rect> dirty_list() {
    const W16ScreenFlushState& s = w16_screen_flush_state();
    return std::vector<W16Rect>(s.dirty_list, s.dirty_list + s.dirty_count);
  }
  // A palette of reserved entries, realized through a screen DC; returns the palette.
  uint16_t realize_reserved(int32_t entries) {
    std::vector<std::array<uint8_t, 4>> e;
    // The red value 10 + i makes the entries distinct, and the reserved flag marks them for
    // AnimatePalette. They land right after the ten low static colours, so entry i becomes screen
    // index 10 + i.
    for (int32_t i = 0; i < entries; ++i) e.push_back({static_cast<uint8_t>(10 + i), 20, 30, kW16PcReserved});
    const uint16_t pal = CreatePalette(logpalette(e));
    dc_ = GetDC(0);
    SelectPalette(dc_, pal, 0);
    // RealizePalette returns how many entries it mapped anew, so a smaller number would mean that
    // the indices the tests rely on are not set up.
    EXPECT_EQ(RealizePalette(dc_), entries);
    return pal;
  }
  uint16_t dc_ = 0;
};

::testing::AssertionResult rects_are(const std::vector<W16Rect>& got, const std::vector<W16Rect>& want) {
  auto show = [](const std::vector<W16Rect>& v) {
    std::string s;
    for (const W16Rect& r : v) {
      for (int32_t n : {r.left, r.top, r.right, r.bottom}) {
        // An opening bracket starts the text or follows a closed rectangle; otherwise a comma
        // separates the numbers, giving for example (0,0,5,5)(630,470,640,480).
        s += s.empty() || s.back() == ')' ? '(' : ',';
        s += std::to_string(n);
      }
      s += ')';
    }
    return s;
  };
  bool same = got.size() == want.size();
  for (size_t i = 0; same && i < got.size(); ++i) same = same_rect(got[i], want[i]);
  if (same) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << show(got) << ", want " << show(want);
}

TEST_F(W16Screen, StartUpPlacesTheStaticColoursAndFillsWithTheDesktopColour) {
  const uint8_t* pal = w16_screen_palette();
  for (int32_t i = 0; i < 20; ++i) {
    // The twenty static colours sit at both ends of the palette: i = 9 stays at entry 9, i = 10
    // goes to 246 and i = 19 to 255.
    const int32_t entry = i < 10 ? i : i + 236;
    EXPECT_EQ(std::memcmp(&pal[entry * 3], kStaticColours[i], 3), 0) << entry;
  }
  // ORing the three bytes gives 0 only when red, green and blue are all 0, so the entries between
  // the static colours must be black.
  for (int32_t entry = 10; entry <= 245; ++entry) EXPECT_EQ(pal[entry * 3] | pal[entry * 3 + 1] | pal[entry * 3 + 2], 0);

  // The colour has to be set before w16_palette_start, which fills the screen with the index
  // nearest to it.
  w16_set_desktop_colour(w16_rgb(190, 190, 190));  // nearest: light grey, entry 7
  w16_palette_start();
  EXPECT_EQ(w16_screen_width(), 640);
  EXPECT_EQ(w16_screen_height(), 480);
  const uint8_t* px = w16_screen_pixels();
  EXPECT_EQ(px[0], 7);
  EXPECT_EQ(px[640 * 480 - 1], 7);
  EXPECT_TRUE(w16_screen_flush_state().pristine);

  // The first flush does not wait, and a realized-palette style change repaints everything.
  w16_advance_clock(5);
  w16_flush_screen(0);
  ASSERT_EQ(recorded_frames().size(), 1u);
  EXPECT_TRUE(same_rect(recorded_frames()[0].damage, Rect{0, 0, 640, 480}));
  EXPECT_EQ(present_.frames, 1u);
}

TEST_F(W16Screen, FlushesAtMostOncePerIntervalUnlessForced) {
  present_first_frame();  // at virtual time 0
  w16_flush_screen(0);
  EXPECT_TRUE(recorded_frames().empty()) << "nothing changed";

  draw(W16Rect{10, 10, 20, 20}, 3);
  w16_advance_clock(10000);
  // A flush refused for being early must keep the damage, or the first rectangle would be missing
  // from the frame sent later.
  w16_flush_screen(0);
  EXPECT_TRUE(recorded_frames().empty()) << "too early";
  EXPECT_TRUE(w16_screen_flush_state().dirty);

  // Ten columns separate this from the first rectangle, so the two do not merge in the list. The
  // host still gets one box around both, {10, 10, 40, 20}.
  draw(W16Rect{30, 10, 40, 20}, 3);
  // 10,000 + 6,666 = 16,666 us since the frame at time 0; the next step of 1 us completes the
  // interval.
  w16_advance_clock(6666);
  w16_flush_screen(0);
  EXPECT_TRUE(recorded_frames().empty()) << "16,666 us is still one short";
  w16_advance_clock(1);
  w16_flush_screen(0);
  ASSERT_EQ(recorded_frames().size(), 1u);
  EXPECT_TRUE(same_rect(recorded_frames()[0].damage, Rect{10, 10, 40, 20}));
  EXPECT_FALSE(w16_screen_flush_state().dirty);

  // A forced flush ignores the interval.
  draw(W16Rect{0, 0, 1, 1}, 3);
  w16_advance_clock(100);
  w16_flush_screen(1);
  ASSERT_EQ(recorded_frames().size(), 2u);
  EXPECT_TRUE(same_rect(recorded_frames()[1].damage, Rect{0, 0, 1, 1}));
  // The forced flush also restarts the interval: 16,667 us for the second frame plus 100 gives
  // 16,767.
  EXPECT_EQ(w16_screen_flush_state().last_flush_us, 16767u);
  EXPECT_EQ(present_.frames, 3u);  // with the first frame
}

TEST_F(W16Screen, DirtyListMergesTouchingRectanglesAndKeepsEight) {
  struct Case {
    const char* name;
    std::vector<W16Rect> marks;
    std::vector<W16Rect> list;
    W16Rect bounds;
  };
  // Eight rectangles: X, Y and six far away. Nothing touches.
  std::vector<W16Rect> eight = {{0, 0, 10, 10}, {12, 10, 14, 12}};
  for (int16_t k = 2; k < 8; ++k) eight.push_back(W16Rect{static_cast<int16_t>(100 + 30 * k), 100,
                                                          static_cast<int16_t>(110 + 30 * k), 110});
  std::vector<W16Rect> ninth = eight;
  // Joining X gives {0, 0, 30, 10}, area 300 against 100, a growth of 200. Joining Y gives {12, 0,
  // 30, 12}, 216 against 4, a growth of 212. X wins, and its new box meets Y at row 10.
  ninth.push_back(W16Rect{20, 0, 30, 10});  // grows X least; X then reaches Y, which is swallowed
  // The last rectangle fills the slot of the swallowed one, so eight[7] moves to second place and
  // the others keep theirs.
  std::vector<W16Rect> after = {{0, 0, 30, 12}, eight[7], eight[2], eight[3], eight[4], eight[5], eight[6]};
  // Eight in a row; a ninth halfway between the first two grows either by the same area.
  std::vector<W16Rect> row;
  for (int16_t k = 0; k < 8; ++k) row.push_back(W16Rect{static_cast<int16_t>(100 + 30 * k), 100,
                                                        static_cast<int16_t>(110 + 30 * k), 110});
  std::vector<W16Rect> tie = row;
  // With the first rectangle the union spans columns 100 to 122, with the second 118 to 140. Both
  // are 22 by 10, a growth of 120. The winner ends at 122, short of 130, so no further merge
  // follows.
  tie.push_back(W16Rect{118, 100, 122, 110});
  std::vector<W16Rect> tie_after = row;
  tie_after[0].right = 122;

  // Right and bottom edges are exclusive, yet rectangles that merely meet at an edge or corner
  // count as touching. A merge can set off another: {5, 0, 35, 5} turns the first rectangle into
  // {0, 0, 35, 10}, which then reaches the one at column 30.
  const std::vector<Case> cases = {
      {"a shared edge merges", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}, {0, 0, 20, 10}},
      {"a corner touch merges", {{0, 0, 10, 10}, {10, 10, 20, 20}}, {{0, 0, 20, 20}}, {0, 0, 20, 20}},
      {"a gap of one keeps both", {{0, 0, 10, 10}, {11, 0, 20, 10}}, {{0, 0, 10, 10}, {11, 0, 20, 10}},
       {0, 0, 20, 10}},
      {"the first touching one takes it", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 0, 35, 5}}, {{0, 0, 40, 10}},
       {0, 0, 40, 10}},
      {"clipped to the screen", {{-5, -5, 5, 5}, {630, 470, 700, 500}}, {{0, 0, 5, 5}, {630, 470, 640, 480}},
       {0, 0, 640, 480}},
      {"eight disjoint fill the list", eight, eight, {0, 0, 320, 110}},
      {"a ninth merges where the area grows least, then swallows what it touches", ninth, after, {0, 0, 320, 110}},
      {"a tie in growth goes to the earlier rectangle", tie, tie_after, {100, 100, 320, 110}},
  };
  for (const Case& c : cases) {
    present_first_frame();
    w16_advance_clock(20000);
    for (const W16Rect& r : c.marks) w16_mark_screen_dirty(r);
    EXPECT_TRUE(rects_are(dirty_list(), c.list)) << c.name;
    EXPECT_TRUE(same_rect(w16_screen_flush_state().dirty_rect, c.bounds)) << c.name;
    // Forced, to empty the list: the next case expects to start without rectangles from this one.
    w16_flush_screen(1);
  }
}

TEST_F(W16Screen, MarkingOutsideTheScreenChangesNothing) {
  present_first_frame();
  // Setting up may already have delivered reports, so the checks count from here.
  const uint32_t events = delivered(kCoreEventDamage);
  // Column 640 is the first one past the right edge, so clipping leaves nothing. The next
  // rectangle has equal left and right edges and is empty from the start.
  w16_mark_screen_dirty(W16Rect{640, 0, 700, 10});
  w16_mark_screen_dirty(W16Rect{10, 10, 10, 20});
  EXPECT_FALSE(w16_screen_flush_state().dirty);
  EXPECT_EQ(delivered(kCoreEventDamage), events);

  w16_mark_screen_dirty(W16Rect{600, -4, 700, 4});
  EXPECT_EQ(delivered(kCoreEventDamage), events + 1);
  EXPECT_TRUE(same_rect(present_.last_damage, W16Rect{600, 0, 640, 4}));
  EXPECT_FALSE(w16_screen_flush_state().pristine);

  // Reports made while the controller is inside a report are dropped, not delivered.
  present_.reentry_flag = 1;
  const uint32_t dropped = present_.dropped;
  w16_mark_screen_dirty(W16Rect{0, 0, 4, 4});
  present_.reentry_flag = 0;
  // Still the one report from the mark at the right edge; the refused one shows up in the dropped
  // count instead.
  EXPECT_EQ(delivered(kCoreEventDamage), events + 1);
  EXPECT_EQ(present_.dropped, dropped + 1);
}

TEST_F(W16Screen, AnimatedEntriesDamageOnlyThePixelsThatUseThem) {
  const uint16_t pal = realize_reserved(2);  // entries 10 and 11
  uint8_t* px = w16_screen_pixels();
  // The pixels are written without marking them, before the first frame. The dirty list is
  // therefore empty when the animation starts, and the damage can come from the palette scan
  // alone.
  px[7 * 640 + 5] = 10;
  px[7 * 640 + 100] = 10;
  px[20 * 640 + 50] = 10;
  present_first_frame();

  const FarPtr entries = block(8);
  vm_write8(entries, 99);
  AnimatePalette(pal, 0, 1, entries);  // entry 0 -> index 10, which three pixels use
  ASSERT_EQ(recorded_frames().size(), 1u) << "animation flushes at once";
  // The pixels are at (5, 7), (100, 7) and (50, 20). The exclusive edges lie one past the largest
  // coordinates, hence 101 and 21.
  EXPECT_TRUE(same_rect(recorded_frames()[0].damage, Rect{5, 7, 101, 21}));
  // Three bytes per entry: 30 is the red byte of index 10.
  EXPECT_EQ(w16_screen_palette()[30], 99);
  EXPECT_TRUE(w16_screen_flush_state().animated[10]);
  const RecordedCoreFrame* f = present_.last_frame();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->notes.palette_changed, 1);
  EXPECT_EQ(f->notes.count, 0);
  EXPECT_EQ(f->notes.layer_count, -1) << "no layers in use: no palette-damage note";
  EXPECT_EQ(present_.last_palette.event, kCoreEventAnimatePalette);
  EXPECT_EQ(present_.last_palette.flag, 1u);

  // Entry 1 (index 11) is used by no pixel: only what was drawn is damaged, yet a frame goes out.
  draw(W16Rect{300, 300, 310, 305}, 4);
  // Palette entries take four bytes, so the second one starts at offset 4. AnimatePalette gets
  // start index 1 together with this pointer, which already points at that entry.
  vm_write8(entries + 4, 77);
  AnimatePalette(pal, 1, 1, entries + 4);
  ASSERT_EQ(recorded_frames().size(), 2u);
  EXPECT_TRUE(same_rect(recorded_frames()[1].damage, Rect{300, 300, 310, 305}));
  EXPECT_FALSE(w16_screen_flush_state().animated[10]) << "flags start afresh in a new frame";
}

TEST_F(W16Screen, AnimatedDamageIsSharedOutToComposeLayers) {
  const uint16_t pal = realize_reserved(1);
  uint8_t* px = w16_screen_pixels();
  for (int32_t x : {5, 50, 100, 300}) px[7 * 640 + x] = 10;
  px[200 * 640 + 55] = 10;  // below the first layer: outside
  present_first_frame();

  // Given right to left, clipped to the screen on the way.
  present_.layer_count = 2;
  present_.layers[0] = Rect{90, 0, 120, 100};
  // Ten columns hang over the left edge, so the note must carry {0, 0, 60, 100}. This layer holds
  // the pixels at columns 5 and 50 of row 7; the other layer holds column 100.
  present_.layers[1] = Rect{-10, 0, 60, 100};
  const FarPtr entries = block(4);
  vm_write8(entries, 1);
  AnimatePalette(pal, 0, 1, entries);

  const RecordedCoreFrame* f = present_.last_frame();
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(same_rect(f->damage, Rect{5, 7, 301, 201}));
  ASSERT_EQ(f->notes.layer_count, 2);
  EXPECT_TRUE(same_rect(f->notes.layer_rects[1], Rect{0, 0, 60, 100}));
  EXPECT_TRUE(same_rect(f->notes.layer_boxes[0], Rect{100, 7, 101, 8}));
  EXPECT_TRUE(same_rect(f->notes.layer_boxes[1], Rect{5, 7, 51, 8}));
  // Pixels in no layer, (300, 7) and (55, 200), share one box. It is a plain bounding box, so it
  // can cover parts of the layers as well.
  EXPECT_TRUE(same_rect(f->notes.outside, Rect{55, 7, 301, 201}));
}

TEST_F(W16Screen, MoreLayerRectanglesThanTheRoomGivenAreCutToTwelve) {
  const uint16_t pal = realize_reserved(1);
  w16_screen_pixels()[7 * 640 + 5] = 10;
  present_first_frame();
  present_routines.layer_rects = [](Rect* out, int32_t capacity) {
    for (int32_t i = 0; i < capacity; ++i) out[i] = Rect{0, 0, 10 + i, 100};
    // Reports eight more rectangles than were written. Using this number as the count would mean
    // reading entries that were never filled in.
    return capacity + 8;
  };
  const FarPtr entries = block(4);
  vm_write8(entries, 1);
  AnimatePalette(pal, 0, 1, entries);

  const RecordedCoreFrame* f = present_.last_frame();
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->notes.layer_count, 12);
  EXPECT_TRUE(same_rect(f->notes.layer_rects[11], Rect{0, 0, 21, 100}));
  // The layers overlap and the pixel at (5, 7) lies in the last one too, so it gets a box of its
  // own even though earlier layers already contain that pixel.
  EXPECT_TRUE(same_rect(f->notes.layer_boxes[11], Rect{5, 7, 6, 8}));
}

// The vector scan against the table alone: random screens at widths that end inside and on
// 32-pixel blocks, animated sets of one run, of several, at both ends of the index range and of
// more runs than the scan takes, one or two animated pixels at a time at row ends and block
// edges, with layers.
TEST_F(W16Screen, VectorScanFindsTheSameAnimatedDamageAsTheTable) {
  struct Case {
    int32_t width, height;
    std::vector<std::pair<int32_t, int32_t>> runs;  // first index, count
  };
  // A width of 97 leaves one pixel after three blocks of 32, while 640 leaves none. Runs 127 and
  // 128 to 143 adjoin, are given out of order and straddle the top bit of a byte. The case with
  // eight runs sits next to one with nine.
  const Case cases[] = {
      {640, 480, {{10, 1}}},
      {2726, 40, {{0, 3}, {254, 2}}},
      {97, 50, {{128, 16}, {127, 1}}},
      {640, 64, {{20, 1}, {22, 1}, {24, 1}, {26, 1}, {28, 1}, {30, 1}, {32, 1}, {34, 1}}},
      {333, 70, {{1, 1}, {3, 1}, {5, 1}, {7, 1}, {9, 1}, {11, 1}, {13, 1}, {15, 1}, {17, 1}}},
      {64, 33, {{0, 256}}},
  };
  // The fixed seed makes every run place the same pixels, so the round named in a failure can be
  // repeated.
  std::mt19937 rng(23);
  for (const Case& k : cases) {
    present_first_frame();
    w16_resize_screen(k.width, k.height, 0);
    W16ScreenFlushState& s = w16_screen_flush_state();
    // The flags are set by hand rather than through AnimatePalette, which allows any set of
    // indices, static ones included.
    std::memset(s.animated, 0, sizeof s.animated);
    // Each run's first and last index: where a fault in the runs' bounds shows.
    std::vector<uint8_t> ends;
    for (const auto& [first, count] : k.runs) {
      std::memset(s.animated + first, 1, static_cast<size_t>(count));
      ends.push_back(static_cast<uint8_t>(first));
      ends.push_back(static_cast<uint8_t>(first + count - 1));
    }
    // A background without animated pixels (none is left when every index is animated).
    uint8_t* px = w16_screen_pixels();
    // With all 256 indices animated, the redraw loop below would never find a background value and
    // would not end.
    const bool all = k.runs.size() == 1 && k.runs[0].second == 256;
    for (int32_t i = 0; i < k.width * k.height; ++i) {
      uint8_t v = static_cast<uint8_t>(rng());
      while (!all && s.animated[v]) v = static_cast<uint8_t>(rng());
      px[i] = v;
    }
    present_.layer_count = 2;
    present_.layers[0] = Rect{k.width / 3, 5, k.width / 3 + 40, k.height - 5};
    // Hangs over the left edge and, on the narrow screens, overlaps the first layer: at width 97
    // that one starts at column 32.
    present_.layers[1] = Rect{-5, 0, 70, k.height / 2};
    // Rounds of one or two animated pixels, so that each one found or missed shows in the damage:
    // at a row's ends, at the edges of 32- and 64-pixel blocks, or anywhere.
    for (int32_t round = 0; round < 24; ++round) {
      std::vector<int32_t> placed;
      for (int32_t n = 1 + static_cast<int32_t>(rng() % 2); n > 0; --n) {
        const int32_t spots[] = {0, k.width - 1, 31, 32, 63, 64, 65, static_cast<int32_t>(rng() % static_cast<uint32_t>(k.width))};
        // On the 64-pixel screen, spots 64 and 65 would fall into the next row, or past the
        // picture on the last row, so they are pulled back to column 63.
        const int32_t x = std::min(spots[rng() % 8], k.width - 1);
        const int32_t y = static_cast<int32_t>(rng() % static_cast<uint32_t>(k.height));
        placed.push_back(y * k.width + x);
      }
      std::vector<uint8_t> saved;
      // Saved in a loop of its own, before any pixel is placed. The two spots can coincide, and
      // the second save would otherwise pick up the animated index instead of the background.
      for (int32_t at : placed) saved.push_back(px[at]);
      for (int32_t at : placed) px[at] = ends[rng() % ends.size()];
      Rect got[2], boxes[2][2], outside[2];
      for (int32_t path = 0; path < 2; ++path) {
        w16_screen_select_vector_scan(path == 1);
        // Both flags are set again before each call, so the table (path 0) and the vector scan
        // (path 1) start from the same request.
        s.palette_changed = 1;
        s.palette_animated = 1;
        got[path] = w16_screen_damage();
        ASSERT_EQ(s.layer_count, 2);
        // Copied at once, because the next path writes its boxes into the same state.
        boxes[path][0] = s.layer_boxes[0];
        boxes[path][1] = s.layer_boxes[1];
        outside[path] = s.outside_box;
      }
      SCOPED_TRACE(testing::Message() << k.width << " x " << k.height << ", " << k.runs.size() << " runs, round " << round);
      EXPECT_FALSE(host_rect_empty(&got[0]));
      EXPECT_TRUE(same_rect(got[1], got[0]));
      EXPECT_TRUE(same_rect(boxes[1][0], boxes[0][0]));
      EXPECT_TRUE(same_rect(boxes[1][1], boxes[0][1]));
      EXPECT_TRUE(same_rect(outside[1], outside[0]));
      // Puts the background back, so a pixel from this round cannot hide a miss in the next.
      for (size_t i = placed.size(); i-- > 0;) px[placed[i]] = saved[i];
    }
    w16_screen_select_vector_scan(true);
    s.palette_changed = 0;
  }
}

TEST_F(W16Screen, RealizedPaletteDamagesTheWholeScreenWithoutLists) {
  present_first_frame();
  draw(W16Rect{1, 1, 2, 2}, 3);
  // Realizing sends the frame by itself: no flush call or clock step comes between this and the
  // check. The small rectangle drawn before it is absorbed into the full-screen damage.
  realize_reserved(3);
  ASSERT_EQ(recorded_frames().size(), 1u);
  EXPECT_TRUE(same_rect(recorded_frames()[0].damage, Rect{0, 0, 640, 480}));
  const RecordedCoreFrame* f = present_.last_frame();
  EXPECT_EQ(f->notes.count, 0);
  EXPECT_EQ(f->notes.palette_changed, 0) << "no screen-damage note was sent";
  EXPECT_EQ(present_.last_palette.event, kCoreEventRealizePalette);
  EXPECT_EQ(present_.last_palette.value2, 3u);
}

TEST_F(W16Screen, PresentShowsTheScreenAgainWithoutEndingTheFrame) {
  draw(W16Rect{0, 0, 4, 4}, 1);
  w16_present_screen();
  EXPECT_EQ(present_.frames, 0u) << "nothing presented before the first flush";

  present_first_frame();
  draw(W16Rect{8, 8, 16, 16}, 1);
  w16_present_screen();
  // The first frame plus this one; the rectangle reaches the controller without waiting for the
  // interval.
  EXPECT_EQ(present_.frames, 2u);
  EXPECT_TRUE(recorded_frames().empty()) << "the host's end of frame is not called";
  EXPECT_TRUE(same_rect(present_.last_frame()->damage, Rect{8, 8, 16, 16}));
  EXPECT_EQ(present_.last_frame()->notes.count, 1);

  w16_advance_clock(kW16FrameIntervalUs);
  w16_flush_screen(0);
  ASSERT_EQ(recorded_frames().size(), 1u);
  // Presenting again leaves the dirty state in place, so the regular flush still owes this
  // rectangle to the host.
  EXPECT_TRUE(same_rect(recorded_frames()[0].damage, Rect{8, 8, 16, 16})) << "the same damage goes out again";
}

TEST_F(W16Screen, ABusyControllerMissesTheFrameButTheHostDoesNot) {
  present_first_frame();
  draw(W16Rect{0, 0, 4, 4}, 1);
  present_.reentry_flag = 1;
  w16_flush_screen(1);
  present_.reentry_flag = 0;
  EXPECT_EQ(present_.frames, 1u);
  ASSERT_EQ(recorded_frames().size(), 1u);
  // The damage counts as sent although the controller refused the frame.
  EXPECT_FALSE(w16_screen_flush_state().dirty);
  // Forcing skips the interval but not the check for damage: with nothing dirty, no frame goes
  // out.
  w16_flush_screen(1);
  EXPECT_EQ(recorded_frames().size(), 1u);
}

TEST_F(W16Screen, ResizeKeepsThePictureFillsTheRestAndTagsTheDesktop) {
  // Must come while the screen is still pristine, or the tag plane would not be made.
  w16_set_chrome_tagging(1);
  ASSERT_NE(w16_screen_tags(), nullptr);
  uint8_t* px = w16_screen_pixels();
  // Gives every row its own mark in the last old column, modulo 256, so a row that lands in the
  // wrong place after the change of pitch is noticed.
  for (int32_t y = 0; y < 480; ++y) px[y * 640 + 639] = static_cast<uint8_t>(y);
  w16_fill_screen_tags(W16Rect{639, 0, 640, 480}, 0x12345);
  const uint8_t fill = w16_color_to_index(0, w16_desktop_colour());
  present_first_frame();

  w16_resize_screen(800, 600, fill);
  EXPECT_EQ(w16_screen_width(), 800);
  EXPECT_EQ(w16_screen_height(), 600);
  // px is not fetched again: resizing rearranges the rows within the same store, now 800 apart.
  // Row 479 carries 479 - 256 = 223.
  EXPECT_EQ(px[479 * 800 + 639], static_cast<uint8_t>(479));
  EXPECT_EQ(px[479 * 800 + 640], fill);
  EXPECT_EQ(px[599 * 800 + 799], fill);
  const uint32_t* tags = w16_screen_tags();
  EXPECT_EQ(tags[479 * 800 + 639], 0x12345u);
  EXPECT_EQ(tags[10 * 800 + 700], w16_chrome_tag_value(1, 700, 10));
  EXPECT_EQ(tags[599 * 800 + 5], w16_chrome_tag_value(1, 5, 599));
  EXPECT_TRUE(rects_are(dirty_list(), {{0, 0, 800, 600}}));
  const uint16_t dc = GetDC(0);
  // Capabilities 8 and 10 are the horizontal and vertical resolution, so a new DC must report the
  // new size.
  EXPECT_EQ(GetDeviceCaps(dc, 8), 800);
  EXPECT_EQ(GetDeviceCaps(dc, 10), 600);

  // Shrinking cuts rows to the new width; out-of-range sizes are ignored.
  w16_resize_screen(320, 200, 0);
  EXPECT_EQ(px[199 * 320 + 319], 0) << "column 319 came from the old picture's fill";
  EXPECT_EQ(tags[199 * 320 + 5], w16_chrome_tag_value(1, 5, 199));
  w16_resize_screen(2727, 200, 0);
  w16_resize_screen(320, 0, 0);
  EXPECT_EQ(w16_screen_width(), 320);
  w16_resize_screen(kW16ScreenMaxWidth, kW16ScreenMaxHeight, 9);
  EXPECT_EQ(px[kW16ScreenMaxWidth * kW16ScreenMaxHeight - 1], 9);
  EXPECT_EQ(tags[kW16ScreenMaxWidth * kW16ScreenMaxHeight - 1], 0u) << "not the desktop index: untagged";
}

TEST_F(W16Screen, ScreenTagOperations) {
  EXPECT_EQ(w16_save_screen_tags(W16Rect{0, 0, 4, 4}), nullptr) << "tagging off";
  w16_set_chrome_tagging(1);
  uint32_t* tags = w16_screen_tags();
  ASSERT_NE(tags, nullptr);
  EXPECT_EQ(tags[0], 0xA0800000u) << "a pristine screen is tagged as desktop";

  w16_fill_screen_tags(W16Rect{0, 0, 10, 10}, 0);
  w16_screen_pixels()[3] = 42;
  tags[4] = 0x60000001;
  // Covers eight pixels of row 0. An untagged one receives 0x80000000 plus its index: 42 at column
  // 3 becomes 0x8000002A.
  w16_colour_tag_screen_rect(W16Rect{0, 0, 8, 1});
  EXPECT_EQ(tags[3], 0x8000002Au);
  EXPECT_EQ(tags[4], 0x60000001u) << "tagged pixels stay";
  EXPECT_EQ(tags[0], 0x80000000u);

  w16_tag_screen_rect(W16Rect{-2, 20, 2, 22}, 37, -2, 20);
  // The element's origin is at column -2, so the first visible column is already 2 columns into
  // the element, in its row 0.
  EXPECT_EQ(tags[20 * 640], w16_chrome_tag_value(37, 2, 0));

  // Save then restore a rectangle that hangs over the right edge.
  uint32_t* plane1 = w16_tag_plane1(w16_screen_tag_record());
  plane1[2 * 640 + 638] = 0xBEEF;
  // Eight columns by two rows, of which columns 640 to 643 lie off the screen. Each row of the
  // buffer holds eight plane-0 tags followed by eight plane-1 tags, hence the 16 in the offsets
  // below.
  const W16Rect saved{636, 1, 644, 3};
  uint32_t* buffer = w16_save_screen_tags(saved);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer[1 * 16 + 8 + 2], 0xBEEFu) << "row 1, plane 1, column 2";
  EXPECT_EQ(buffer[1 * 16 + 7], 0u) << "outside the screen";
  w16_fill_screen_tags(W16Rect{630, 0, 640, 5}, 5);
  // The second rectangle gives the buffer's layout, the third limits what is written back: columns
  // 637 to 639 of row 2.
  w16_restore_screen_tags(buffer, saved, W16Rect{637, 2, 640, 3});
  EXPECT_EQ(plane1[2 * 640 + 638], 0xBEEFu);
  EXPECT_EQ(tags[2 * 640 + 638], w16_chrome_tag_value(1, 638, 2));
  EXPECT_EQ(tags[1 * 640 + 638], 5u) << "outside the restored rectangle";
  // Without a buffer, the tags in the rectangle are cleared instead of restored.
  w16_restore_screen_tags(nullptr, saved, W16Rect{637, 2, 640, 3});
  EXPECT_EQ(tags[2 * 640 + 638], 0u);
  // The saved buffer belongs to the caller; restoring from it does not free it.
  host_free(buffer);

  // Once something was drawn, switching tagging on again leaves the screen untagged.
  w16_set_chrome_tagging(0);
  // The mark alone ends the pristine state; no pixel has to change.
  w16_mark_screen_dirty(W16Rect{0, 0, 1, 1});
  w16_set_chrome_tagging(1);
  EXPECT_EQ(w16_screen_tags(), nullptr);
}

}  // namespace
