// The reuse records (what a pixel's word says, when a record is taken, which grid bits it leaves)
// and the frame-begin step (layout, tick restart, view ahead, the full compose and the palette ticks).
#include "modern/compose/compose_reuse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "modern/compose/compose_grid.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_services.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_thread.h"
#include "present/pres_surface.h"
#include "present/pres_view.h"
#include "support/compose_fresh.h"
#include "support/compose_trace.h"
#include "support/compose_view.h"
#include "support/zoom_fake.h"

namespace {

// These tests drive the reuse records through the order a frame uses them: a begin advances the
// tick and settles layout and palette marks, a record call writes one pixel's word and its planes,
// and a take after a later begin says whether that word still holds. They share the compositor's
// record from compose_self() and the thread's pixel state from compose_thread(), so the fixture
// starts and ends each test with compose_fresh(). A test sets the pixel state by hand before it
// records, because the record call reads it and, for a base-dependent pixel, also changes it. The
// later tests look at begin itself: new planes, the tick restart, palette ticks, the view moved
// ahead, and what release, reset and invalidate leave behind.
class ComposeReuse : public ::testing::Test {
 protected:
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
  // A begin on the fixture's 64 x 48 frame shown at 128 x 96.
  void begin() { compose_frame_begin(&frame_, 128, 96, &view_); }
  // This only leaves marks, as a palette write would. The next begin() turns them into ticks, so a
  // take sees the change only after another begin.
  void change_entry(int32_t e) {
    compose_self().palette_changed[e] = 1;
    compose_self().palette_dirty = 1;
  }
  Surface frame_{64, 48, nullptr, {}};
  // The mapping doubles the frame both ways, so the output layout is 128 x 96.
  ViewMapping view_ = compose_test_view(64, 48, 128, 96);
};

struct ReuseTakeCase {
  const char* name;
  int32_t cls;
  // 0 is no dependency, 1 depends on the single entry below, and 2 depends on the groups in the
  // mask.
  int32_t dep;        // the pixel state's palette dependency
  int32_t entry;
  // Bit g stands for the eight palette entries from 8g on: entry 17 lies in group 17 / 8 = 2,
  // entry 40 in group 5.
  uint32_t groups;
  int32_t base;       // base-dependent, on palette index 9
  int32_t changed;    // the entry changed after recording, -1 none
  bool base_differs;  // the scaled game pixel no longer equals the game colour
  // The result expected of the take: the record's class, or 0 when it is refused.
  int32_t taken;
};

TEST_F(ComposeReuse, ATakenRecordFollowsItsClassTicksPaletteMarksAndBase) {
  // The cases come in pairs that differ in one thing. Entries 17 and 18 share group 2, yet a
  // change of 18 leaves a record on entry 17 valid, because dependency 1 goes by the entry's own
  // tick. With dependency 2 a change of 20 (group 2) refuses the record and one of 40 (group 5)
  // does not. The base index 9 behaves like a single entry: a change of 10, in the same group,
  // keeps the record.
  const ReuseTakeCase cases[] = {
      {"class 1", 1, 0, 0, 0, 0, -1, false, 1},
      {"class 2", 2, 0, 0, 0, 0, 5, false, 2},
      {"class 3", 3, 0, 0, 0, 0, -1, false, 3},
      {"entry 17 after 17 changed", 3, 1, 17, 1u << 2, 0, 17, false, 0},
      {"entry 17 after 18 changed", 3, 1, 17, 1u << 2, 0, 18, false, 3},
      {"all groups after any change", 3, 2, 0, 0xFFFFFFFFu, 0, 200, false, 0},
      {"group 2 after entry 40", 3, 2, 0, 1u << 2, 0, 40, false, 3},
      {"group 2 after entry 20", 3, 2, 0, 1u << 2, 0, 20, false, 0},
      {"base kept", 3, 0, 0, 0, 1, 10, false, 3},
      {"base under its own entry", 3, 0, 0, 0, 1, 9, false, 0},
      {"base no longer the game colour", 3, 0, 0, 0, 1, -1, true, 0},
      {"class 1 base differing", 1, 0, 0, 0, 1, -1, true, 0},
  };
  constexpr uint32_t kGame = 0x102030;
  for (const ReuseTakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting over for each case keeps the palette ticks of one case from refusing the record of
    // the next.
    compose_fresh();
    // Two begins bring the tick to 2. The record is stamped with 2 and a change is stamped with 3
    // by the begin further down, so the change is newer than the record.
    begin();
    begin();
    ComposeThreadState& st = compose_thread();
    st = ComposeThreadState{};
    // With no grid cell given, the record leaves the grid alone; the grid bits have their own
    // test.
    st.pixel_grid_cell = -1;
    st.pixel_palette_dep = c.dep;
    st.pixel_palette_entry = c.entry;
    st.pixel_palette_groups = c.groups;
    // The scaled base equals the game colour here, so the base-dependent cases are stored too.
    // They can be refused only later, by the take.
    compose_reuse_record(7, c.cls, 0xABCDEF, 1, c.base, kGame, 9, kGame);
    // The low two bits are set only in a word that can be taken. Without this check, a record that
    // was not stored would pass the cases that expect 0.
    ASSERT_NE(compose_self().reuse_word[7] & 3, 0u);
    if (c.changed >= 0) change_entry(c.changed);
    begin();
    // The value goes in as the scaled game pixel and comes out as the result. One step in the
    // lowest channel is enough to make the base differ.
    uint32_t out = c.base_differs ? 0x102031 : kGame;
    EXPECT_EQ(compose_reuse_take(7, &out, kGame), c.taken);
    // Only class 3 writes its stored colour. Classes 1 and 2 report their class and leave the
    // caller's pixel as it was, and so does a refusal.
    EXPECT_EQ(out, c.taken == 3 ? 0xABCDEFu : (c.base_differs ? 0x102031u : kGame));
  }
}

// The record is made at tick 1, which is itself a full compose, and is still taken at tick 2. The
// full compose requested for tick 3 then refuses it, though nothing about the pixel changed.
TEST_F(ComposeReuse, AFullComposeOrAClearedWordTakesNoRecord) {
  begin();
  compose_thread().pixel_grid_cell = -1;
  compose_reuse_record(3, 3, 0x111111, 1, 0, 0, 0, 0);
  begin();
  uint32_t out = 0;
  EXPECT_EQ(compose_reuse_take(3, &out, 0), 3);
  compose_request_full("invalidate");
  begin();
  EXPECT_EQ(compose_reuse_take(3, &out, 0), 0);
  EXPECT_EQ(compose_reuse_take(4, &out, 0), 0) << "a zero word is never taken";
}

struct ReuseWordCase {
  const char* name;
  int32_t cls, storable, base;
  uint32_t scaled_base;
  // The last one, recorded, goes into the frame's shared record; the others are set in the pixel
  // state.
  int32_t animated, time_varying, has_draw_item, dep, anim_cached, recorded;
  uint32_t groups;
  // Either 0 or a flag for the later passes; the class bits stay clear, so such a word cannot be
  // taken.
  uint32_t word_bits;  // the word without its tick
  uint32_t groups_plane;
};

TEST_F(ComposeReuse, WordsOfPixelsNotStorableSayWhatThePassesNeed) {
  // A storable argument of 1 is not enough: the animated, the time-varying and the differing-base
  // case pass 1 and still get no class. The sample flag needs class 3, a cached animation and a
  // recording frame together, and the two cases after it each drop one of these.
  const ReuseWordCase cases[] = {
      {"animated with a draw item", 3, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, kReuseAnimated, 0},
      {"draw item but base-dependent", 3, 0, 1, 0x102030, 0, 0, 1, 0, 0, 0, 0, 0, 0},
      {"palette groups noted", 3, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0x30, kReuseGroupsNoted, 0x30},
      {"a sample to take", 3, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, kReuseSampled, 0},
      {"no sample for class 2", 2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0},
      {"no sample while not recording", 3, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},
      {"time-varying", 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},
      {"scaled base not the game colour", 3, 1, 1, 0x102031, 0, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const ReuseWordCase& c : cases) {
    SCOPED_TRACE(c.name);
    compose_fresh();
    begin();
    begin();
    // This is set after the begins, so that the record call sees the case's own value.
    compose_self().reuse_recorded = c.recorded;
    ComposeThreadState& st = compose_thread();
    st = ComposeThreadState{};
    st.pixel_grid_cell = -1;
    st.pixel_animated = c.animated;
    st.pixel_time_varying = c.time_varying;
    st.pixel_has_draw_item = c.has_draw_item;
    st.pixel_palette_dep = c.dep;
    st.pixel_palette_groups = c.groups;
    st.pixel_anim_cached = c.anim_cached;
    compose_reuse_record(11, c.cls, 0x445566, c.storable, c.base, c.scaled_base, 3, 0x102030);
    // The shift binds tighter than the or, so the tick 2 reached by two begins sits above the flag
    // bits.
    EXPECT_EQ(compose_self().reuse_word[11], c.word_bits | 2u << kReuseTickShift);
    // The group mask has no room in the word and goes to a plane of its own: 0x30 is groups 4 and
    // 5, entries 32 to 47.
    EXPECT_EQ(compose_self().reuse_groups[11], c.groups_plane);
  }
}

// A base-dependent span recorded from a state with no palette entry noted writes what each pixel's
// own record writes from that state, whether the span is shorter or longer than a block of eight
// and whichever of its pixels still show their game colour beneath.
TEST_F(ComposeReuse, ABaseDependentSpanWritesWhatEachPixelsOwnRecordWrites) {
  // The single records go to row 0 and the span to row 2, at offset 256, so both results stand in
  // the same planes and can be compared pixel by pixel.
  constexpr int32_t kWidth = 128, kSpanRow = 2;
  // The counts lie around the block size: 1 and 7 have no full block, 8 and 16 no rest, 9 a rest
  // of one, and 37 is four blocks and a rest of five.
  for (int32_t count : {1, 7, 8, 9, 16, 37}) {
    for (const char* kept : {"every", "all but every third", "none"}) {
      SCOPED_TRACE(std::to_string(count) + " pixels, " + kept + " kept");
      compose_fresh();
      begin();
      ComposeRecord& rec = compose_self();
      std::vector<uint32_t> colours, scaled, game;
      std::vector<uint8_t> index;
      for (int32_t i = 0; i < count; ++i) {
        // The first letter of the label picks the pattern. "all but every third" loses pixels 1,
        // 4, 7 and so on, so kept and lost pixels mix within one block.
        const bool lost = kept[0] == 'n' || (kept[0] == 'a' && i % 3 == 1);
        game.push_back(0x203040u + 0x010000u * static_cast<uint32_t>(i));
        // The top byte of the scaled base is not compared.
        scaled.push_back(lost ? game.back() ^ 0x000100u : game.back() | 0xFF000000u);
        // The top bit is set so that both ways of recording must treat the top byte of a colour
        // alike.
        colours.push_back(0x80000000u | 0x010203u * static_cast<uint32_t>(i));
        // The index wraps as a byte: pixel 6 gets 227 and pixel 7 gets 264 - 256 = 8. The pixels
        // so depend on entries spread over the groups.
        index.push_back(static_cast<uint8_t>(i * 37 + 5));
      }
      // A pixel not kept leaves the colour its plane held.
      std::fill(rec.reuse_colour, rec.reuse_colour + (kSpanRow + 1) * kWidth, 0x5A5A5A);
      // The first begin leaves bits in the grid. Cleared, the cells show only what the records
      // below add.
      std::memset(rec.grid, 0, static_cast<size_t>(rec.grid_width * rec.grid_height));
      ComposeThreadState& st = compose_thread();
      for (int32_t i = 0; i < count; ++i) {
        // Each pixel starts from an empty state, since a base-dependent record notes its palette
        // entry there and the next pixel would inherit it.
        st = ComposeThreadState{};
        st.pixel_grid_cell = 0;
        compose_reuse_record(i, 3, colours[i], 1, 1, scaled[i], index[i], game[i]);
      }
      // This is the state after the last pixel's own record. The span must leave the thread's
      // state the same, as checked at the end.
      const ComposeThreadState single = st;
      st = ComposeThreadState{};
      // Another cell than the single records used, so the two marks can be compared.
      st.pixel_grid_cell = 5;
      compose_reuse_record_span(kSpanRow * kWidth, count, colours.data(), 1, scaled.data(), index.data(), game.data());
      for (int32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        const int64_t at = kSpanRow * kWidth + i;
        EXPECT_EQ(rec.reuse_word[at], rec.reuse_word[i]);
        EXPECT_EQ(rec.reuse_colour[at], rec.reuse_colour[i]);
        EXPECT_EQ(rec.reuse_reach[at], rec.reuse_reach[i]);
        EXPECT_EQ(rec.reuse_text_run[at], rec.reuse_text_run[i]);
      }
      // The word plane is zero since the begin, so a block written past the count would show here.
      EXPECT_EQ(rec.reuse_word[kSpanRow * kWidth + count], 0u) << "the span ends at its count";
      EXPECT_EQ(rec.grid[5], rec.grid[0]);
      EXPECT_EQ(st.pixel_palette_dep, single.pixel_palette_dep);
      EXPECT_EQ(st.pixel_palette_entry, single.pixel_palette_entry);
      EXPECT_EQ(st.pixel_palette_groups, single.pixel_palette_groups);
    }
  }
}

// A span across grid cells leaves in each cell the bits its own pixels' records leave there: a
// cell of kept pixels, one of pixels lost and one the span entered with none of its pixels.
TEST_F(ComposeReuse, ASpanAcrossCellsMarksEachCellAsItsOwnPixelsDo) {
  // The split at 12 falls inside the second block of eight, so a cell's edge does not meet a
  // block's edge.
  constexpr int32_t kWidth = 128, kSpanRow = 2, kCount = 20, kSplit = 12;
  for (int32_t base : {0, 1}) {
    SCOPED_TRACE(base != 0 ? "base-dependent" : "not base-dependent");
    compose_fresh();
    begin();
    ComposeRecord& rec = compose_self();
    std::vector<uint32_t> colours, scaled, game;
    std::vector<uint8_t> index;
    for (int32_t i = 0; i < kCount; ++i) {
      game.push_back(0x405060u + 0x000100u * static_cast<uint32_t>(i));
      // The pixels after the split no longer show their game colour beneath.
      scaled.push_back(i < kSplit ? game.back() : game.back() ^ 0x010000u);
      colours.push_back(0x00112233u + static_cast<uint32_t>(i));
      index.push_back(static_cast<uint8_t>(i * 11 + 3));
    }
    std::memset(rec.grid, 0, static_cast<size_t>(rec.grid_width * rec.grid_height));
    // Pixel by pixel on row 0 in cells 1 and 3; the span on its row in cells 5, 6 (empty) and 7.
    ComposeThreadState& st = compose_thread();
    for (int32_t i = 0; i < kCount; ++i) {
      st = ComposeThreadState{};
      st.pixel_grid_cell = i < kSplit ? 1 : 3;
      // Without a base dependency every pixel is kept or none: an animated one marks its cells.
      st.pixel_animated = 1 - base;
      compose_reuse_record(i, 3, colours[i], 1, base, scaled[i], index[i], game[i]);
    }
    st = ComposeThreadState{};
    // The state names only the last cell. Cell 5 must get its bits from the list passed with the
    // span.
    st.pixel_grid_cell = 7;
    st.pixel_animated = 1 - base;
    ComposeSpanCells cells;
    cells.count = 3;
    // An end is exclusive and counted from the span's start: cell 5 takes pixels 0 to 11, cell 6
    // from 12 to 12, which is none, and cell 7 takes 12 to 19.
    cells.ends[0] = kSplit;
    cells.cells[0] = 5;
    cells.ends[1] = kSplit;
    cells.cells[1] = 6;
    cells.ends[2] = kCount;
    cells.cells[2] = 7;
    compose_reuse_record_span(kSpanRow * kWidth, kCount, colours.data(), base, scaled.data(), index.data(),
                              game.data(), &cells);
    for (int32_t i = 0; i < kCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(rec.reuse_word[kSpanRow * kWidth + i], rec.reuse_word[i]);
      EXPECT_EQ(rec.reuse_colour[kSpanRow * kWidth + i], rec.reuse_colour[i]);
    }
    EXPECT_EQ(rec.grid[5], rec.grid[1]);
    EXPECT_EQ(rec.grid[6], 0) << "a cell of no pixels takes no bits";
    EXPECT_EQ(rec.grid[7], rec.grid[3]);
    // This keeps the comparisons above from passing merely because no cell was marked.
    EXPECT_NE(rec.grid[3], 0);
    // Without a base dependency both cells hold the same kind of pixel, so their bits need not
    // differ.
    if (base != 0) EXPECT_NE(rec.grid[1], rec.grid[3]) << "the kept and the lost pixels mark their cells apart";
  }
}

TEST_F(ComposeReuse, ReachAndTextRunBytesFollowThePixelState) {
  begin();
  EXPECT_EQ(compose_self().reuse_reach[0], 255) << "a new plane assumes the farthest reach";
  EXPECT_EQ(compose_self().reuse_text_run[0], 1);
  ComposeThreadState& st = compose_thread();
  st.pixel_grid_cell = -1;
  st.pixel_reach_on = 1;
  // The plane holds one byte a pixel: 400 is held at 255, where plain truncation would give 144
  // and understate the reach.
  st.pixel_reach = 400;
  st.pixel_text_run = 1;
  compose_reuse_record(0, 3, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(compose_self().reuse_reach[0], 255);
  // A reach of 0 that is switched on is stored as 1, because 0 in the plane stands for a reach
  // that is off.
  st.pixel_reach = 0;
  st.pixel_text_run = 0;
  compose_reuse_record(1, 3, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(compose_self().reuse_reach[1], 1) << "a reach that is on is at least 1";
  EXPECT_EQ(compose_self().reuse_text_run[1], 0);
  st.pixel_reach_on = 0;
  compose_reuse_record(2, 3, 0, 1, 0, 0, 0, 0);
  EXPECT_EQ(compose_self().reuse_reach[2], 0);
}

struct ReuseGridCase {
  const char* name;
  int32_t cls, storable, base, dep, reach_on;
  // The exact bits expected in the cell, which is cleared beforehand.
  uint8_t bits;
};

TEST_F(ComposeReuse, RecordedPixelsMarkTheirCellInTheBandSliceOrTheGrid) {
  // A storable pixel still makes its cell stale when it depends on the palette. Classes 1 and 2
  // give the base bit even with no base dependency passed, while class 3 gives it only with one.
  // The reach bit is added independently, as the last case shows with both.
  const ReuseGridCase cases[] = {
      {"not storable", 3, 0, 0, 0, 0, kGridStale},
      {"palette-dependent", 3, 1, 0, 1, 0, kGridStale},
      {"class 1 shows the game picture", 1, 1, 0, 0, 0, kGridBase},
      {"class 3 base-dependent", 3, 1, 1, 0, 0, kGridBase},
      {"class 3 plain", 3, 1, 0, 0, 0, 0},
      {"class 3 with a reach", 3, 1, 0, 0, 1, kGridReach},
      {"class 2 with a reach", 2, 1, 0, 0, 1, kGridBase | kGridReach},
  };
  for (const ReuseGridCase& c : cases) {
    SCOPED_TRACE(c.name);
    compose_fresh();
    begin();
    std::memset(compose_self().grid, 0, static_cast<size_t>(compose_self().grid_width * compose_self().grid_height));
    ComposeThreadState& st = compose_thread();
    st = ComposeThreadState{};
    st.pixel_palette_dep = c.dep;
    st.pixel_palette_entry = 4;
    st.pixel_reach_on = c.reach_on;
    st.pixel_reach = 3;
    // Cell (1, 2) of the 4 x 6 grid lies in the band's slice of grid rows 2 and 3; cell (2, 0) does not.
    uint8_t slice[8] = {};
    ComposeBand band{};
    band.grid_slice = slice;
    // Eight bytes at four cells a row make two grid rows, starting with row 2.
    band.grid_slice_capacity = band.grid_slice_used = 8;
    band.grid_slice_row = 2;
    st.pixel_band = &band;
    // Cell 9 less the slice's first cell, 2 x 4 = 8, is byte 1 of the slice.
    st.pixel_grid_cell = 2 * 4 + 1;
    compose_reuse_record(0, c.cls, 0, c.storable, c.base, 0x10, 0, 0x10);
    EXPECT_EQ(slice[1], c.bits);
    EXPECT_EQ(compose_self().grid[2 * 4 + 1], 0) << "the slice takes the cell";
    // The band composer starts every pixel's state anew; the base note above changed it.
    st.pixel_palette_dep = c.dep;
    st.pixel_palette_groups = 0;
    // Cell 2 is in grid row 0, above the slice's first row, so the record must fall back to the
    // shared grid.
    st.pixel_grid_cell = 2;
    compose_reuse_record(1, c.cls, 0, c.storable, c.base, 0x10, 0, 0x10);
    EXPECT_EQ(compose_self().grid[2], c.bits) << "outside the slice the grid takes it";
  }
}

TEST_F(ComposeReuse, AResizedOutputReallocatesAndAMovedDestinationKeepsThePlanes) {
  // The capture starts before the first begin, so that it also catches the reason "start".
  ComposeReasonCapture log;
  begin();
  EXPECT_EQ(compose_self().frame_width, 128);
  // For 128 x 96 output pixels a 4 x 6 grid gives cells of 32 x 16.
  EXPECT_EQ(compose_self().grid_width, 4);
  EXPECT_EQ(compose_self().grid_height, 6);
  EXPECT_EQ(compose_self().full_tick, 1);
  compose_thread().pixel_grid_cell = -1;
  compose_reuse_record(5, 3, 0x123456, 1, 0, 0, 0, 0);
  begin();
  EXPECT_EQ(compose_self().full_tick, 1) << "the same layout composes nothing whole";

  // The output stays 128 x 96 and only the picture's place in it changes. That needs a full
  // compose at tick 3 but no new planes: the word of tick 1 remains in memory, outdated by the
  // full tick.
  ViewMapping moved = compose_test_view(64, 48, 120, 96, 4);
  compose_frame_begin(&frame_, 128, 96, &moved);
  EXPECT_EQ(compose_self().full_tick, 3);
  EXPECT_NE(compose_self().reuse_word[5], 0u) << "the same size keeps the planes";
  EXPECT_EQ(compose_self().grid[0], kGridAll);

  ViewMapping bigger = compose_test_view(64, 48, 130, 96);
  compose_frame_begin(&frame_, 130, 96, &bigger);
  EXPECT_EQ(compose_self().frame_width, 130);
  EXPECT_EQ(compose_self().full_tick, 4);
  EXPECT_EQ(compose_self().reuse_word[5], 0u) << "a new size makes new planes";
  // Four begins give three reasons, for ticks 1, 3 and 4; the second begin had the same layout and
  // asked for nothing.
  EXPECT_EQ(log.reasons(), (std::vector<std::string>{"start", "layout", "layout"}));
}

TEST_F(ComposeReuse, TheTickRestartsBeforeItsBitsOverflowAndKeepsAnEarlierReason) {
  begin();
  // The next begin reaches the limit less one, the last tick in use, and must still be an ordinary
  // one.
  compose_self().tick = kReuseTickLimit - 2;
  begin();
  EXPECT_EQ(compose_self().tick, kReuseTickLimit - 1);
  EXPECT_EQ(compose_self().full_pending, 0);
  compose_thread().pixel_grid_cell = -1;
  compose_reuse_record(9, 3, 0x123456, 1, 0, 0, 0, 0);
  // An entry tick left over from before the restart would be newer than the records of the new
  // ticks 1 to 76 and refuse them, so the restart has to clear it.
  compose_self().entry_ticks[3] = 77;
  std::memset(compose_self().grid, 0, static_cast<size_t>(compose_self().grid_width * compose_self().grid_height));
  {
    // The scope ends this capture before the second one below starts.
    ComposeReasonCapture log;
    begin();
    EXPECT_EQ(log.reasons(), std::vector<std::string>{"tick wrap"});
  }
  EXPECT_EQ(compose_self().tick, 1);
  EXPECT_EQ(compose_self().full_tick, 1);
  // The old word carries a tick near the limit. Kept after the restart, it would look newer than
  // any palette change.
  EXPECT_EQ(compose_self().reuse_word[9], 0u);
  EXPECT_EQ(compose_self().entry_ticks[3], 0);
  EXPECT_EQ(compose_self().grid[0], kGridStale | kGridFull);
  uint32_t out = 0;
  EXPECT_EQ(compose_reuse_take(9, &out, 0), 0);

  // Here the restart and a changed layout fall on the same begin. The tick still restarts, but
  // only the layout is logged as the reason.
  compose_self().tick = kReuseTickLimit - 1;
  ViewMapping moved = compose_test_view(64, 48, 124, 96, 2);
  ComposeReasonCapture log;
  compose_frame_begin(&frame_, 128, 96, &moved);
  EXPECT_EQ(log.reasons(), std::vector<std::string>{"layout"});
  EXPECT_EQ(compose_self().tick, 1);
}

TEST_F(ComposeReuse, PaletteMarksBecomeEntryAndGroupTicks) {
  begin();
  begin();
  // Entry 17 belongs to group 2 and entry 255 to group 31, the last one. The third begin stamps
  // both entries and both groups with tick 3 and leaves their neighbours at 0.
  change_entry(17);
  change_entry(255);
  begin();
  EXPECT_EQ(compose_self().entry_ticks[17], 3);
  EXPECT_EQ(compose_self().entry_ticks[18], 0);
  EXPECT_EQ(compose_self().group_ticks[2], 3);
  EXPECT_EQ(compose_self().group_ticks[31], 3);
  EXPECT_EQ(compose_self().group_ticks[3], 0);
  EXPECT_EQ(compose_self().palette_tick, 3);
  // The marks are used up by the begin; left set, they would stamp the entries again at each later
  // tick.
  EXPECT_EQ(compose_self().palette_changed[17], 0);
  EXPECT_EQ(compose_self().palette_dirty, 0);
  begin();
  EXPECT_EQ(compose_self().palette_tick, 3) << "no mark, no palette tick";
}

TEST_F(ComposeReuse, AZoomViewMovedSinceTheSyncSetsTheAheadTickOnce) {
  ZoomFake zoom;
  zoom.view.exists = 1;
  zoom.view.origin_x = 320;
  zoom.view.origin_y = 64;
  zoom.install();
  // The synced origin equals the zoom view's, so the first begin finds no movement.
  compose_self().synced_view = 1;
  compose_self().synced_origin[0] = 320;
  compose_self().synced_origin[1] = 64;
  ComposeTraceCapture trace;
  begin();
  EXPECT_EQ(compose_self().ahead_tick, 0);
  // The view moves 32 right and 32 up from the synced origin at tick 2, which are the numbers in
  // the trace line.
  zoom.view.origin_x = 352;
  zoom.view.origin_y = 32;
  begin();
  EXPECT_EQ(compose_self().ahead_tick, 2);
  // The synced origin has not followed, so the view is still ahead. The tick of the first move is
  // kept and no second trace line is written.
  zoom.view.origin_x = 384;
  begin();
  EXPECT_EQ(compose_self().ahead_tick, 2) << "the first tick away stays";
  EXPECT_EQ(trace.named("vahead"), std::vector<std::string>{"vahead 2 32 -32 0"});
}

TEST_F(ComposeReuse, TheReleaseFreesThePlanesAndAsksForAFullCompose) {
  begin();
  // Pending regions belong to the planes being freed, so the release must drop them; the full
  // compose it asks for covers the whole frame.
  compose_self().regions_pending = 1;
  compose_reuse_release();
  EXPECT_EQ(compose_self().reuse_word, nullptr);
  EXPECT_EQ(compose_self().grid, nullptr);
  EXPECT_EQ(compose_self().frame_width, 0);
  EXPECT_EQ(compose_self().regions_pending, 0);
  EXPECT_EQ(compose_self().full_pending, 1);
  EXPECT_STREQ(compose_self().full_reason, "memo freed");
  // The release set the frame width to 0, so this begin meets a changed layout and allocates
  // again.
  begin();
  EXPECT_NE(compose_self().reuse_word, nullptr) << "the next begin lays the planes out again";
}

TEST_F(ComposeReuse, AnInvalidateWhileOffFreesThePlanesAndAResetEmptiesThePlacements) {
  begin();
  AssetPlacement p{};
  // One placement lets the test tell emptying the list, which the reset does, from freeing its
  // storage, which the invalidate does.
  compose_place_add(&p);
  compose_reset();
  EXPECT_EQ(compose_self().places.count, 0);
  EXPECT_NE(compose_self().reuse_word, nullptr) << "a reset keeps the planes";
  begin();
  // The fixture has not switched the compositor on, and in that state the invalidate gives the
  // memory back instead of only asking for a full compose.
  compose_invalidate();
  EXPECT_EQ(compose_self().reuse_word, nullptr);
  EXPECT_EQ(compose_self().grid, nullptr);
  EXPECT_EQ(compose_self().places.items, nullptr);
  EXPECT_STREQ(compose_self().full_reason, "invalidate") << "the first reason stays";
}

}  // namespace
