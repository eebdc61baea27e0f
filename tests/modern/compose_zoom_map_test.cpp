// The zoom layer's square map: notes of the painted squares, clears and scrolls, the pass marks and
// their wrap, the map's size; the zoom layer's pool job; the terrain by pattern; the two tag
// classifications; and when the pack draws the map.
#include "modern/compose/compose_zoom_map.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/host_pool.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_entries.h"
#include "support/compose_scene_fixture.h"
#include "support/host_double.h"
#include "support/pool_starts.h"

namespace {

class ComposeZoomMap : public ComposeSceneTest {
 protected:
  // An ASSERT that fails between a job's start and its end leaves the test at once, so the job is
  // ended here as well. The pool cap and the thread's painted square are put back before the base
  // fixture's teardown, or the next test would start with them.
  void TearDown() override {
    compose_zoom_job_end();
    parallel_set_cap(0);
    compose_zoom_square() = ComposeZoomSquare{};
    ComposeSceneTest::TearDown();
  }
  // Reads with the stride of the map as it stands, not that of a picture the test has in mind: in
  // a map 16 wide, (3, 4) is record 4 * 16 + 3 = 67. Nothing is checked, so the map must exist and
  // the point must lie inside it.
  static ComposeSquareCell cell(int32_t x, int32_t y) {
    return compose_self().square_map.cells[size_t(y) * size_t(compose_self().square_map.width) + size_t(x)];
  }
  // Every record of the map names its own column and row: square column + 1, x column, y row.
  static void number_cells() {
    // The square is the column plus 1 because square 0 means an empty record; with the bare
    // column, column 0 would look cleared. The mark 7 is there to tell an untouched record from
    // one whose mark was set to 0.
    for (int32_t y = 0; y < compose_self().square_map.height; ++y)
      for (int32_t x = 0; x < compose_self().square_map.width; ++x)
        compose_self().square_map.cells[size_t(y) * size_t(compose_self().square_map.width) + size_t(x)] =
            ComposeSquareCell{uint16_t(x + 1), uint16_t(x), uint16_t(y), 7};
  }
};

TEST_F(ComposeZoomMap, ANoteRecordsThePaintedSquareOnlyInsideThePicture) {
  // The first value is the on flag and the second the square's index. With the flag at 0 a note
  // must return before it makes a map, which the null cells show.
  compose_zoom_square() = ComposeZoomSquare{0, 5, 1.5, 2.0, 0.25};
  compose_zoom_map_note(3, 4, 16, 8);
  EXPECT_EQ(compose_self().square_map.cells, nullptr) << "no square painted: nothing made, nothing written";
  compose_zoom_square().on = 1;
  // Column 16 is the first one past a picture 16 wide, and row -1 lies just above it. Both are
  // refused before the map is made, not merely before the record is written.
  compose_zoom_map_note(16, 4, 16, 8);
  compose_zoom_map_note(3, -1, 16, 8);
  EXPECT_EQ(compose_self().square_map.cells, nullptr) << "outside the picture";
  compose_zoom_map_note(3, 4, 16, 8);
  ASSERT_NE(compose_self().square_map.cells, nullptr);
  const ComposeSquareCell c = cell(3, 4);
  // The record holds the index plus 1, so 5 becomes 6 and 0 stays free for "no square". The
  // position is kept as whole numbers in steps of 1/2048: 1.5 gives 3072 and 2.0 gives 4096. The
  // scale is not in the record but goes to the shared zoom_scale.
  EXPECT_EQ(c.square, 6);
  EXPECT_EQ(c.x, 3072);
  EXPECT_EQ(c.y, 4096);
  EXPECT_EQ(c.mark, 0);
  EXPECT_EQ(compose_self().zoom_scale, 0.25);
  EXPECT_EQ(cell(2, 4).square, 0);

  // While the zoom layer's job runs, a map of another size is not made.
  compose_self().parallel_layers = 1;
  // The flag is set by hand, with no job started, to stand for a running one. Making a map of
  // another size replaces the cells, which other threads could be writing during a job, so the
  // note is dropped and the width stays 16.
  compose_zoom_map_note(3, 4, 17, 8);
  compose_self().parallel_layers = 0;
  EXPECT_EQ(compose_self().square_map.width, 16);
  compose_zoom_map_note(3, 4, 17, 8);
  EXPECT_EQ(compose_self().square_map.width, 17) << "the main thread makes it anew";
}

// A record at (x, y) must come from (x - dx, y - dy) if that source lies in the rectangle, and is
// cleared if it does not. Moved 5 to the right, column 5 holds column 0, column 11 holds column 6
// and column 4 is empty. Records outside the rectangle keep what they had.
TEST_F(ComposeZoomMap, AShiftMovesTheRecordsWithThePicture) {
  ASSERT_EQ(compose_square_map_make(12, 6, 1), 1);
  struct Case {
    int32_t dx, dy;
    // The last two values are edges, not sizes: Rect{2, 1, 8, 4} ends before column 8, which is
    // why column 9 stays untouched in the case below. The rectangle may reach past the map, as
    // {-4, -4, 40, 40} does, and is then cut to it.
    Rect rect;
    int32_t x, y;      // a record looked at
    int32_t source_x;  // the column it holds afterwards, -1 cleared, -2 untouched
    int32_t source_y;
  } cases[] = {
      {5, 0, Rect{0, 0, 12, 6}, 4, 2, -1, 0},   {5, 0, Rect{0, 0, 12, 6}, 5, 2, 0, 2},
      {5, 0, Rect{0, 0, 12, 6}, 11, 5, 6, 5},   {-3, 0, Rect{0, 0, 12, 6}, 0, 1, 3, 1},
      {-3, 0, Rect{0, 0, 12, 6}, 9, 1, -1, 0},  {0, 2, Rect{0, 0, 12, 6}, 4, 5, 4, 3},
      {0, 2, Rect{0, 0, 12, 6}, 4, 1, -1, 0},   {0, -2, Rect{0, 0, 12, 6}, 4, 0, 4, 2},
      {2, 1, Rect{2, 1, 8, 4}, 5, 2, 3, 1},     {2, 1, Rect{2, 1, 8, 4}, 3, 2, -1, 0},
      {2, 1, Rect{2, 1, 8, 4}, 5, 1, -1, 0},    {2, 1, Rect{2, 1, 8, 4}, 9, 2, -2, 0},
      {12, 0, Rect{0, 0, 12, 6}, 11, 0, -1, 0}, {3, 0, Rect{-4, -4, 40, 40}, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The shift works in place, so the records are numbered afresh for each case; otherwise a case
    // would see the moves of those before it.
    number_cells();
    compose_zoom_map_shift(&c.rect, c.dx, c.dy, 12, 6);
    const ComposeSquareCell got = cell(c.x, c.y);
    if (c.source_x == -1) {
      EXPECT_EQ(got.square, 0) << c.dx << "," << c.dy << " at " << c.x << "," << c.y << ": cleared";
    } else {
      // An untouched record is expected to name its own place, so its source is the point looked
      // at. The square is compared with the source column plus 1, as number_cells wrote it.
      const int32_t sx = c.source_x == -2 ? c.x : c.source_x, sy = c.source_x == -2 ? c.y : c.source_y;
      EXPECT_EQ(got.square, sx + 1) << c.dx << "," << c.dy << " at " << c.x << "," << c.y;
      EXPECT_EQ(got.y, sy) << c.dx << "," << c.dy << " at " << c.x << "," << c.y;
    }
  }
  const Rect all{0, 0, 12, 6};
  compose_zoom_map_shift(&all, 1, 0, 13, 6);
  EXPECT_EQ(compose_self().square_map.cells, nullptr) << "a map of another size is freed";
}

TEST_F(ComposeZoomMap, AClearTakesOneRowsRangeAndAnotherSizeFreesTheMap) {
  ASSERT_EQ(compose_square_map_make(12, 6, 1), 1);
  number_cells();
  // The range is row 2 from column -3 up to but not including 4, cut to the map at column 0.
  // Column 3 is emptied and column 4 still holds 5. Row 3 is looked at because an uncut start
  // would run into another row's records.
  compose_zoom_map_clear(2, -3, 4, 12, 6);
  EXPECT_EQ(cell(3, 2).square, 0);
  EXPECT_EQ(cell(4, 2).square, 5);
  EXPECT_EQ(cell(0, 3).square, 1);
  compose_zoom_map_clear(2, 10, 40, 12, 6);
  EXPECT_EQ(cell(11, 2).square, 0);
  compose_self().parallel_layers = 1;
  // Only the height differs, 7 against 6, and that is enough to make it another size. Freeing the
  // cells is left to a call made while no job runs, as the second call shows.
  compose_zoom_map_clear(2, 0, 12, 12, 7);
  compose_self().parallel_layers = 0;
  EXPECT_NE(compose_self().square_map.cells, nullptr) << "the pool's job leaves a map of another size alone";
  compose_zoom_map_clear(2, 0, 12, 12, 7);
  EXPECT_EQ(compose_self().square_map.cells, nullptr);
}

// Marks are 16 bits wide and a record counts as seen by comparing marks, so after a wrap an old
// record could match a new mark by chance. The wrap therefore sets the marks of the records to 0
// and goes on at 1, as 0 is the value that stands for unmarked.
TEST_F(ComposeZoomMap, MarksWrapAfter65535AndClearEveryRecord) {
  ASSERT_EQ(compose_square_map_make(4, 4, 1), 1);
  const uint32_t made = compose_self().square_map.allocations;
  number_cells();
  compose_self().square_map.mark = 0;
  uint16_t last = 0;
  // Starting from 0, the 65535 calls give 1 to 65535, so the last one returns the largest value
  // and the next call is the one that wraps.
  for (int32_t i = 0; i < 65535; ++i) last = compose_square_map_next_mark();
  EXPECT_EQ(last, 65535);
  EXPECT_EQ(cell(2, 2).mark, 7) << "no wrap yet";
  EXPECT_EQ(compose_square_map_next_mark(), 1);
  EXPECT_EQ(cell(2, 2).mark, 0);
  // Only the mark is wiped by the wrap; the square recorded at column 2 is still 2 + 1.
  EXPECT_EQ(cell(2, 2).square, 3);
  EXPECT_EQ(compose_square_map_next_mark(), 2);

  // The third argument says whether a new map may be made. The result tells whether a map of the
  // asked size stands afterwards, so an existing one gives 1 even when making is not allowed, and
  // the allocation count does not move.
  EXPECT_EQ(compose_square_map_make(4, 4, 0), 1) << "the same size stands";
  EXPECT_EQ(compose_self().square_map.allocations, made);
  EXPECT_EQ(compose_square_map_make(5, 4, 0), 0);
  EXPECT_EQ(compose_self().square_map.cells, nullptr) << "another size is freed even when no new one is allowed";
  EXPECT_EQ(compose_square_map_make(0, 4, 1), 0);
  EXPECT_EQ(compose_square_map_make(5, 4, 1), 1);
  EXPECT_EQ(compose_self().square_map.allocations, made + 1);

  // A new shared picture takes a new mark, the same one none.
  uint32_t pixels[16];
  // The mark is read here instead of being assumed, since the map has been freed and made again
  // since the wrap. Setting the same picture twice must leave it alone, so that marks are not used
  // up without need.
  const uint16_t before = compose_self().square_map.mark;
  compose_zoom_picture_set(pixels, 4, 4, 0, 0);
  EXPECT_EQ(compose_self().square_map.mark, before + 1);
  compose_zoom_picture_set(pixels, 4, 4, 0, 0);
  EXPECT_EQ(compose_self().square_map.mark, before + 1);
  compose_zoom_picture_set(pixels, 0, 4, 0, 0);
  EXPECT_EQ(compose_self().zoom_picture.pixels, nullptr) << "no stride: no picture";
}

TEST_F(ComposeZoomMap, TheJobNeedsTwoPoolThreadsAndAMap) {
  pack.install();
  for (const int32_t size : kPoolSizesUnderTest) {
    parallel_set_cap(size);
    SCOPED_TRACE(testing::Message() << "pool " << worker_count());
    EXPECT_EQ(compose_zoom_job_start(0, 64), 0) << "no size";
    // The cap is only an upper limit: a machine with one processor can stay below two threads at
    // the larger sizes too. The test therefore asks worker_count and not the size it set, and
    // checks that the refusal leaves both flags at 0.
    if (worker_count() < 2) {
      EXPECT_EQ(compose_zoom_job_start(64, 64), 0) << "a pool of one thread";
      EXPECT_EQ(compose_self().on_pool, 0);
      EXPECT_EQ(compose_self().parallel_layers, 0);
      continue;
    }
    ASSERT_EQ(compose_zoom_job_start(64, 32), 1);
    EXPECT_EQ(compose_self().on_pool, 1);
    EXPECT_EQ(compose_self().parallel_layers, 1);
    EXPECT_EQ(compose_self().square_map.width, 64);
    EXPECT_EQ(compose_zoom_job_start(64, 32), 0) << "one job at a time";
    // A width of 65 would need a new map while the job holds the one 64 wide, so ensure refuses
    // although its last argument allows making one.
    EXPECT_EQ(compose_square_map_ensure(65, 32, 1), 0) << "no map is made while it runs";
    compose_zoom_job_end();
    EXPECT_EQ(compose_self().on_pool, 0);
    EXPECT_EQ(compose_self().parallel_layers, 0);
  }
  // The cap is lifted before the pack's routines are emptied, so that where the pool has two
  // threads the missing pack is the only reason left for the refusal.
  parallel_set_cap(0);
  pack_routines = PackRoutines{};
  EXPECT_EQ(compose_zoom_job_start(64, 32), 0) << "no pack";
}

TEST_F(ComposeZoomMap, TerrainByPatternLooksAtTheSquaresPictureTable) {
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
    return PackFake::terrain_cell_colour(c, r);
  });
  pack.install();
  compose_square_set(3, 2, 0, 3);
  // Squares are numbered column first, x * 50 + y, so (3, 2) is 152. Each has a table of 32 by 32
  // bytes, read as row * 32 + column.
  uint8_t* table = compose_self().square_quarters + size_t(3 * 50 + 2) * 1024;
  table[10 * 32 + 10] = 1;
  table[10 * 32 + 9] = 2;   // left
  table[9 * 32 + 10] = 4;   // above
  table[0 * 32 + 0] = 1;    // a corner: no neighbour asked
  const int64_t x0 = 3 * 32, y0 = 2 * 32;
  struct Case {
    int32_t m, l;
    // The order is centre, left, right, above, below. The centre must match, and so must one of
    // left and right and one of above and below. Around (10, 10) the table holds 1, 2, 0, 4, 0, so
    // {1, 9, 0, 4, 9} passes by its right and upper neighbours, while {1, 9, 9, 4, 9} fails
    // because neither side matches. The 9 stands for a value that is not there.
    int32_t pattern[5];
    int32_t answer;
  } cases[] = {
      {10, 10, {1, 2, 9, 4, 9}, 1}, {10, 10, {1, 9, 0, 4, 9}, 1}, {10, 10, {1, 9, 9, 4, 9}, 0},
      {10, 10, {1, 2, 9, 9, 0}, 1}, {10, 10, {1, 2, 9, 9, 9}, 0}, {10, 10, {2, 2, 9, 4, 9}, 0},
      {0, 0, {1, 9, 9, 9, 9}, 1},
  };
  for (const Case& c : cases) {
    uint32_t out = 0;
    EXPECT_EQ(compose_zoom_entry_terrain(x0 + c.m, y0 + c.l, 0, 0, 1.0, c.pattern, &out), c.answer)
        << c.m << "," << c.l << " " << c.pattern[0] << c.pattern[1] << c.pattern[2] << c.pattern[3] << c.pattern[4];
    EXPECT_EQ(compose_zoom_square().on, c.answer) << "the drawn square is the thread's current one";
  }
  // The last case that ran was the corner one, which drew, so its square 152 is still the thread's
  // current one.
  EXPECT_EQ(compose_zoom_square().index, 3 * 50 + 2);
  const int32_t p[5] = {1, 9, 9, 9, 9};
  uint32_t out = 0;
  // Row 1600 is 50 squares of 32 pixels, the first row past the last square.
  EXPECT_EQ(compose_zoom_terrain_pixel(x0, 1600, 0, 0, 1.0, p, &out), 0) << "below the world";
}

TEST_F(ComposeZoomMap, TheColourOnlyClassOfASpan) {
  ComposeScene scene(8, 2);
  scene.frame();
  const uint32_t glyph = 0x60000000u | 1u << 19, picture = compose_make_picture_tag(1, 0, 0);
  struct Case {
    uint32_t mirror0, mirror1;  // what the mirror holds at x 3
    uint32_t old0, old1;
    uint8_t old_pixel;
    int32_t answer;
    // Bit values as the cases use them: 1 for a change in a glyph's colour alone, 2 for a change
    // on a picture or between plain tags. They mean something only with the answer 1; with 0 the
    // span cannot be classed.
    uint32_t classes;
  } cases[] = {
      {0, 0, 0, 0, 0, 1, 0},                      // nothing differs
      {glyph, 0, glyph, 0, 9, 1, 1},              // a glyph's colour
      {glyph, glyph, glyph, glyph, 9, 1, 1},      // over a glyph beneath
      {glyph, picture, glyph, picture, 9, 1, 2},  // over a picture
      {picture, 0, picture, 0, 9, 1, 2},
      {0xC0000000u, 0, 0xC0000000u, 0, 9, 0, 0},  // kind 6
      {picture, 0, 0, 0, 0, 1, 2},                // a plain tag changed
      {glyph, 0, 0, 0, 0, 0, 0},                  // a glyph appeared
  };
  for (const Case& c : cases) {
    compose_self().mirror_tags[3] = c.mirror0;
    compose_self().mirror_tags_aux[3] = c.mirror1;
    compose_self().mirror_pixels[3] = 0;
    uint8_t old_pixels[8] = {};
    uint32_t old0[8] = {}, old1[8] = {};
    // The old row is first copied from the mirror and then changed at x 3 alone, so that the other
    // pixels of the span count as unchanged and the result rests on that one pixel.
    std::memcpy(old_pixels, compose_self().mirror_pixels, 8);
    std::memcpy(old0, compose_self().mirror_tags, sizeof old0);
    std::memcpy(old1, compose_self().mirror_tags_aux, sizeof old1);
    old_pixels[3] = c.old_pixel;
    old0[3] = c.old0;
    old1[3] = c.old1;
    Rect out{0, 0, 0, 0};
    uint32_t classes = 0;
    EXPECT_EQ(compose_mirror_classify_span(0, 0, 1, 6, old_pixels, old0, old1, &out, &classes), c.answer)
        << c.mirror0 << " " << c.old0;
    if (c.answer == 1) EXPECT_EQ(classes, c.classes) << c.mirror0 << " " << c.old0;
    if (c.classes != 0) EXPECT_EQ(out.x0, 3);
  }
  // The tag's top three bits are its kind. Kinds 0 and 2 are plain here while 3, 4 and 7 are not,
  // and 0x1FFFFFFF shows that the lower 29 bits do not matter for kind 0.
  const struct {
    uint32_t tag;
    int32_t plain;
  } tags[] = {{0, 1}, {0x1FFFFFFFu, 1}, {picture, 1}, {0x40000000u, 1}, {glyph, 0}, {0x80000000u, 0}, {0xE0000000u, 0}};
  for (const auto& t : tags) EXPECT_EQ(compose_tag_is_plain(t.tag), t.plain) << t.tag;
}

TEST_F(ComposeZoomMap, ThePackDrawsTheMapWithAssetsOrTerrainOverFilledTables) {
  EXPECT_EQ(compose_pack_draws_map(), 0) << "an empty pack";
  pack.set_terrain(pack.add_solid(16, 16, 0xFF000000u), 16);
  pack.install();
  EXPECT_EQ(compose_pack_draws_map(), 0) << "terrain without the tables";
  // One filled square is enough for the terrain to count. The pack has not changed since the check
  // above, so the answer turns on the tables alone.
  compose_square_set(0, 0, 0, 3);
  EXPECT_EQ(compose_pack_draws_map(), 1);
  compose_set_enabled(0);
  EXPECT_EQ(compose_pack_draws_map(), 0) << "the compositor off";
  compose_set_enabled(1);
  compose_square_set(-1, 0, 0, 0);
  pack.add_asset(4, 0);
  pack.install();
  EXPECT_EQ(compose_pack_draws_map(), 1) << "an asset";
}

// The square builder's answers and the squares built, counted.
struct ZmapBuilder {
  // The lambdas below capture nothing, so what they count and return has to be static. Statics
  // outlast a test, which is why install sets them back to 0.
  static inline int32_t asks = 0, rebuilt = 0, keys = 0;
  static inline uint32_t resets = 0;
  static void install() {
    asks = rebuilt = keys = 0;
    resets = 0;
    zoom_routines.zoom_square_build = [] {
      ++asks;
      return rebuilt;
    };
    zoom_routines.zoom_world_resets = [] { return resets; };
    // Terrain 10 is given to the square (4, 7) alone, so the water body measured there has the
    // size 1.
    zoom_routines.zoom_world_terrain = [](const WorldSnapshot*, int32_t x, int32_t y) { return x == 4 && y == 7 ? 10 : 2; };
    zoom_routines.zoom_world_terrain_key = [](const WorldSnapshot*, int32_t x, int32_t y) {
      // The key is asked once per square, so a full build adds 80 * 50 = 4000 and the count tells
      // how many builds have run.
      ++keys;
      return static_cast<uint32_t>(0x100 + x * 50 + y);
    };
    zoom_routines.zoom_square_quarters = [](uint32_t key, int32_t, uint8_t* out) {
      // The byte is cut to 8 bits: for square (3, 1) the key is 0x100 + 151, and its byte 2 is 409
      // - 256 = 153.
      for (int32_t i = 0; i < 1024; ++i) out[i] = static_cast<uint8_t>(key + i);
    };
  }
};

TEST_F(ComposeZoomMap, TheClassicModeRebuildsTheWorldSquaresAtMostEveryTenthOfASecond) {
  HostDouble host;
  pack.set_terrain(pack.add_solid(16, 16, 0xFF000000u), 16);
  pack.install();
  zoom.install_labels();
  ZmapBuilder::install();
  compose_self().reuse_enabled = 1;
  compose_world_squares();
  EXPECT_EQ(ZmapBuilder::keys, 4000) << "the first build";
  EXPECT_EQ(compose_self().squares_valid, 1);
  EXPECT_EQ(compose_self().square_terrain[4 * 50 + 7], 10);
  EXPECT_EQ(compose_self().square_terrain[4 * 50 + 8], 2);
  EXPECT_EQ(compose_water_size(4, 7), 1) << "the one ocean square measured as a body";
  // A water square keeps its key with the water mark worked in, not the bare key 0x100 + 4 * 50 +
  // 7 that the routine gave.
  EXPECT_EQ(compose_self().square_keys[4 * 50 + 7], compose_water_mark(0x100 + 207, 4, 7));
  EXPECT_EQ(compose_self().square_quarters[size_t(3 * 50 + 1) * 1024 + 2], static_cast<uint8_t>(0x100 + 151 + 2));
  // Times are in microseconds and add up. The first build leaves no time noted, so the first step
  // asks again after only 50000. The second is 50000 after that note and is held back, the third
  // 110000 after it and goes through. The step at serial 2 notes a new time, so the new reset
  // count goes unseen for one step and acts in the last.
  const struct {
    uint64_t advance_us;
    int32_t rebuilt, resets;
    uint32_t serial;
    int32_t asks, keys;  // afterwards
    const char* what;
  } steps[] = {
      {50000, 0, 0, 1, 2, 4000, "the time noted, nothing new"},
      {50000, 1, 0, 1, 2, 4000, "within 0.1 s of the note the builder is not even asked"},
      {60000, 1, 0, 1, 3, 8000, "past it: the builder's rebuild forces one"},
      {10000, 0, 0, 2, 4, 12000, "a new serial rebuilds at once"},
      {10000, 0, 1, 2, 4, 12000, "within 0.1 s again"},
      {100000, 0, 1, 2, 5, 16000, "a new reset count forces one"},
  };
  for (const auto& st : steps) {
    host.counter_us += st.advance_us;
    ZmapBuilder::rebuilt = st.rebuilt;
    ZmapBuilder::resets = static_cast<uint32_t>(st.resets);
    zoom.snapshot.generation = st.serial;
    compose_world_squares();
    EXPECT_EQ(ZmapBuilder::asks, st.asks) << st.what;
    EXPECT_EQ(ZmapBuilder::keys, st.keys) << st.what;
  }
  compose_self().reuse_enabled = 0;
  compose_world_squares();
  EXPECT_EQ(ZmapBuilder::asks, 6) << "outside the classic mode the builder is asked every time";
  EXPECT_EQ(ZmapBuilder::keys, 16000);
  // Generation 0 means there is no snapshot. The call returns before the builder is asked, so the
  // count stays at 6.
  zoom.snapshot.generation = 0;
  compose_world_squares();
  EXPECT_EQ(ZmapBuilder::asks, 6) << "no snapshot";
}

}  // namespace
