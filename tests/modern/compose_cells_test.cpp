// Terrain cells: the composer's sizes, layers, animated frames (still loading, interpolated,
// packed), transparent overlay cells and its cache; the zoom layer's cell cache with its limit,
// failed refills and the blend of two frames; the terrain sampler's next change over the static
// parts of an animated cell, and the clock flag of the pixel that fills its slot.
#include "modern/compose/compose_cells.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "modern/compose/compose_change.h"
#include "modern/compose/compose_memo.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_thread.h"
#include "modern/pack/pack_reader.h"
#include "support/compose_fresh.h"
#include "support/pack_fake.h"

namespace {

// Bit 30 of a cell key. It lies above the neighbour codes, which begin at bit 4, and above the
// variant column, which is shifted up by 24.
constexpr uint32_t kCellsWater = 1u << 30;

class ComposeCells : public ::testing::Test {
 protected:
  // The tests compare counts such as cell_slot_count with absolute numbers and write to the shared
  // compose_self(), so each one has to start from state that no earlier test has filled.
  void SetUp() override { compose_fresh(); }
  void TearDown() override { compose_fresh(); }
  // A sheet of 16 x 15 plain cells of cell pixels.
  int32_t plain_sheet(int32_t cell, int32_t columns = 16) {
    // The colour depends on the column and row alone, so one pixel is enough to tell which sheet
    // cell was painted.
    return pack.add_terrain_sheet(cell, columns, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
      return PackFake::terrain_cell_colour(c, r);
    });
  }
  // Plain cells of 16 pixels, and two frames of the whole sheet's size that differ only in the right
  // half of cell (2, 0), each shown for 100 ticks.
  void half_animated_cell() {
    plain_sheet(16);
    const int32_t a = pack.add_solid(256, 240, 0xFF202020);
    // With cells of 16 pixels, column 2 covers x from 32 to 47, so x from 40 to 47 is its right
    // half and y below 16 is row 0.
    const int32_t b = pack.add_image(256, 240, [](int32_t x, int32_t y) {
      return x >= 40 && x < 48 && y < 16 ? 0xFFE0E0E0u : 0xFF202020u;
    });
    pack.add_animated({a, b}, {2, 0});
    pack.set_animated_timing({100, 100});
    pack.install();
  }
  // One answer of the composer. The pixels are null when no cell could be made, next is the clock
  // time of the next change or kComposeNever, and weight is the share of the second frame, where
  // 128 means half.
  struct Cell {
    const uint32_t* pixels;
    int32_t size, weight;
    uint64_t next;
  };
  // The composer returns the pixels and fills the other three through pointers. The frame argument
  // selects the first (0) or second (1) picture of an interpolated pair.
  Cell cell(uint32_t key, int32_t code, int32_t step, int32_t frame = 0) {
    Cell c{};
    c.pixels = compose_terrain_cell(key, code, step, frame, &c.size, &c.next, &c.weight);
    return c;
  }
  PackFake pack;
};

}  // namespace

TEST_F(ComposeCells, StepsReduceTheSheetAndCellsBeyondItPaintNothing) {
  plain_sheet(128, 8);
  pack.install();
  const Cell c = cell(5u << 24, 3, 2);  // land code 3, variant column 5
  ASSERT_NE(c.pixels, nullptr);
  // Each step halves the cell: 128 >> 2 is 32.
  EXPECT_EQ(c.size, 32);
  EXPECT_EQ(c.next, kComposeNever);
  EXPECT_EQ(c.weight, 0);
  EXPECT_EQ(c.pixels[0], PackFake::terrain_cell_colour(5, 3));
  EXPECT_EQ(c.pixels[32 * 32 - 1], PackFake::terrain_cell_colour(5, 3));
  // Column 9 lies beyond the eight columns of the sheet: the cell stays opaque black.
  const Cell beyond = cell(9u << 24, 3, 2);
  ASSERT_NE(beyond.pixels, nullptr);
  EXPECT_EQ(beyond.pixels[0], 0xFF000000u);
  // The same pointer after another key was asked for shows that the cell came from the cache and
  // was not painted again.
  EXPECT_EQ(cell(5u << 24, 3, 2).pixels, c.pixels) << "painted once";
}

// Each ask differs from the one before it in one argument alone, so an answer kept from the last ask
// shows wherever it is taken for another.
TEST_F(ComposeCells, TheTerrainStepFollowsEveryArgument) {
  struct Case {
    int32_t cell;
    double step_x, step_y;
    int32_t step;
  };
  // The expected steps fit the base-2 logarithm of cell * larger step / 32: for 64 and 4 that is
  // 8, so step 3. It stops where 4 pixels are left, as in the rows with a step of 64: 16 >> 2 and
  // 64 >> 4 are both 4.
  const Case cases[] = {{64, 1, 1, 1}, {64, 1, 4, 3}, {64, 4, 4, 3}, {64, 4, 0.5, 3}, {64, 0.5, 0.5, 0},
                        {16, 0.5, 0.5, 0}, {16, 4, 0.5, 1}, {16, 64, 0.5, 2}, {64, 64, 0.5, 4}};
  for (const Case& c : cases)
    EXPECT_EQ(compose_terrain_step(c.cell, c.step_x, c.step_y), c.step) << c.cell << " " << c.step_x << " " << c.step_y;
}

TEST_F(ComposeCells, QuartersPaintTheirQuarterAndTranslucentPixelsBlend) {
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
    if (r == 14 && c == 12) return 0x80FFFFFFu;  // a half-covering overlay
    return PackFake::terrain_cell_colour(c, r);
  });
  pack.install();
  // Quarters of neighbour codes 1, 2, 3, 4 (fields at bits 4, 6, 8, 10) and the bit-1 overlay.
  const uint32_t code9 = 1u | 2u << 2 | 3u << 4 | 4u << 6;
  const uint32_t key = kCellsWater | code9 << 4 | 1u << 1;
  const Cell c = cell(key, 10, 0);
  ASSERT_NE(c.pixels, nullptr);
  auto blended = [](int32_t column) {
    const uint32_t u = PackFake::terrain_cell_colour(column, 13);
    uint32_t out = 0xFF000000u;
    // The overlay's alpha is 128, so the ground keeps 127 parts of 255, and the added 127 rounds
    // the division. A ground channel of 0 gives (0 + 32640 + 127) / 255 = 128. Only the three
    // colour bytes are mixed; alpha stays 255.
    for (int32_t s = 0; s <= 16; s += 8) out |= (((u >> s & 255) * 127 + 255 * 128 + 127) / 255) << s;
    return out;
  };
  EXPECT_EQ(c.pixels[0], blended(code9 & 7));                     // top-left
  EXPECT_EQ(c.pixels[15], blended(code9 >> 2 & 7));               // top-right
  EXPECT_EQ(c.pixels[15 * 16 + 15], blended(code9 >> 4 & 7));     // bottom-right
  EXPECT_EQ(c.pixels[15 * 16], blended(code9 >> 6 & 7));          // bottom-left
}

TEST_F(ComposeCells, OverlayCodesAreTransparentWithRow14Only) {
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t x, int32_t) {
    if (r == 14 && c == 3) return x < 8 ? 0x00000000u : 0xFF0000FFu;
    return PackFake::terrain_cell_colour(c, r);
  });
  pack.install();
  // Both asks use the same key, with bits 1 and 2 set, and differ only in the code. Code 64 + 3
  // has to leave out the (14, 12) cell of bit 1, or it would cover the transparent left half.
  const Cell c = cell(2u << 24 | 1u << 2 | 1u << 1, 64 + 3, 0);
  ASSERT_NE(c.pixels, nullptr);
  EXPECT_EQ(c.pixels[0], 0u) << "transparent, not black";
  EXPECT_EQ(c.pixels[8], 0xFF0000FFu);
  const Cell ground = cell(2u << 24 | 1u << 2 | 1u << 1, 3, 0);
  EXPECT_EQ(ground.pixels[0], PackFake::terrain_cell_colour(12, 14)) << "the full list ends with (14, 12)";
}

TEST_F(ComposeCells, FramesStillLoadingArePaintedFromTheSheet) {
  plain_sheet(16);
  const int32_t f0 = pack.add_solid(256, 240, 0xFF00AA00);
  const int32_t f1 = pack.add_solid(256, 240, 0xFF00BB00);
  pack.add_animated({f0, f1}, {2, 0});  // sheet cell (column 2, row 0)
  pack.set_animated_timing({100, 100});
  // Only the first frame is held back, and the clock is 0, so the cell needs exactly the image
  // that is not there yet.
  pack.decoding.insert(f0);
  pack.install();
  const uint32_t key = 2u << 24;
  const Cell waiting = cell(key, 0, 0);
  ASSERT_NE(waiting.pixels, nullptr);
  EXPECT_EQ(waiting.pixels[0], PackFake::terrain_cell_colour(2, 0));
  EXPECT_EQ(waiting.weight, 0);
  // The time is still the end of the first frame, even though the picture comes from the sheet.
  EXPECT_EQ(waiting.next, 100u);
  ComposeThreadState& st = compose_thread();
  ASSERT_EQ(st.wait_image_count, 1);
  EXPECT_EQ(st.wait_images[0], f0);
  cell(key, 0, 0);
  EXPECT_EQ(st.wait_image_count, 1) << "listed once";
  pack.decoding.clear();
  const Cell loaded = cell(key, 0, 0);
  // The picture painted from the sheet must not be served once the frame is there, so the two
  // states are kept as separate entries.
  EXPECT_NE(loaded.pixels, waiting.pixels) << "another entry";
  EXPECT_EQ(loaded.pixels[0], 0xFF00AA00u);
  // Clock 150 lies in the second frame, which runs from 100 to 200; hence also the next change at
  // 200.
  compose_self().anim_clock = 150;
  EXPECT_EQ(cell(key, 0, 0).pixels[0], 0xFF00BB00u) << "the second frame";
  EXPECT_EQ(cell(key, 0, 0).next, 200u);
}

TEST_F(ComposeCells, InterpolatedFramesGiveWeightAndSelectorOneItsSecond) {
  plain_sheet(16);
  const int32_t f0 = pack.add_solid(256, 240, 0xFF000010);
  const int32_t f1 = pack.add_solid(256, 240, 0xFF000020);
  pack.add_animated({f0, f1}, {2, 0});
  pack.set_animated_timing({100, 100}, 1);
  pack.install();
  // Halfway through a frame of 100 the weight is 50 * 256 / 100 = 128.
  compose_self().anim_clock = 50;
  const Cell first = cell(2u << 24, 0, 0, 0);
  EXPECT_EQ(first.weight, 128);
  EXPECT_EQ(first.pixels[0], 0xFF000010u);
  EXPECT_EQ(cell(2u << 24, 0, 0, 1).pixels[0], 0xFF000020u);
  // At the start of a frame the weight is 0 and no second picture is needed, so both selectors
  // have to give the first.
  compose_self().anim_clock = 0;
  const Cell still = cell(2u << 24, 0, 0, 1);
  EXPECT_EQ(still.weight, 0);
  EXPECT_EQ(still.pixels[0], 0xFF000010u) << "selector 1 with weight 0 paints the first frame";
}

// The reader's own frame routines, which find a frame by the running ends of the durations, not the fake's.
TEST_F(ComposeCells, TheReadersFrameRoutinesPickTheFramesByTheirEnds) {
  plain_sheet(16);
  const int32_t f0 = pack.add_solid(256, 240, 0xFF000010);
  const int32_t f1 = pack.add_solid(256, 240, 0xFF000020);
  pack.add_animated({f0, f1}, {2, 0});
  pack.set_animated_timing({100, 300});
  pack.add_animated({f0, f1}, {3, 0});
  pack.set_animated_timing({100, 100}, 1);
  pack.install();
  pack_routines.frame_image = pack_frame_image;
  // The reader's routine answers with positions in the frame list, while the composer expects
  // image numbers, so both positions are looked up in f->images.
  pack_routines.frame_pair = [](const PackFrames* f, int64_t clock, int64_t start, int32_t* second, int32_t* weight) {
    int32_t next = 0;
    const int32_t i = pack_frame_pair(f, clock, start, &next, weight);
    *second = f->images[next];
    return f->images[i];
  };
  struct Case {
    int64_t clock_ms;
    uint32_t column, first;
    int32_t weight;
  };
  // Column 2 has durations of 100 and 300, so its running ends are 100 and 400. An end belongs to
  // the next frame: 99 is the first, 100 the second, and 400 wraps round to the first. Column 3
  // interpolates: 150 is 50 into its second frame, so the weight is 128 again.
  const Case cases[] = {{99, 2, 0xFF000010u, 0},  {100, 2, 0xFF000020u, 0}, {399, 2, 0xFF000020u, 0},
                        {400, 2, 0xFF000010u, 0}, {50, 3, 0xFF000010u, 128}, {150, 3, 0xFF000020u, 128}};
  for (const Case& c : cases) {
    compose_self().anim_clock = c.clock_ms;
    const Cell shown = cell(c.column << 24, 0, 0);
    ASSERT_NE(shown.pixels, nullptr) << c.clock_ms;
    EXPECT_EQ(shown.pixels[0], c.first) << c.column << " at " << c.clock_ms;
    EXPECT_EQ(shown.weight, c.weight) << c.column << " at " << c.clock_ms;
  }
}

TEST_F(ComposeCells, PackedFramesPlaceCellsByListIndexAndNeedColumns) {
  plain_sheet(16);
  // The strip holds four cells of 16 pixels whose lowest byte counts 1, 2 in the upper row and 3,
  // 4 in the lower, so the colour names the place that was read.
  const int32_t strip = pack.add_image(32, 32, [](int32_t x, int32_t y) {
    return 0xFF000000u | static_cast<uint32_t>(x / 16 + 2 * (y / 16) + 1);
  });
  // The list holds column and row pairs, and an entry's place in the strip follows from its index:
  // with 2 columns, entry 2 is at column 2 % 2 = 0 and row 2 / 2 = 1.
  pack.add_animated({strip, strip}, {7, 1, 2, 0, 5, 5}, 1, 2);  // (2, 0) is entry 1, (5, 5) entry 2
  pack.set_animated_timing({100, 100});
  // Without a column count an index cannot be turned into a place, so the composer must fall back
  // to the sheet and not divide by zero.
  pack.add_animated({strip, strip}, {4, 0}, 1, 0);  // packed without columns
  pack.set_animated_timing({100, 100});
  pack.install();
  EXPECT_EQ(cell(2u << 24, 0, 0).pixels[0], 0xFF000002u) << "entry 1: column 1, row 0";
  EXPECT_EQ(cell(5u << 24, 5, 0).pixels[0], 0xFF000003u) << "entry 2: column 0, row 1";
  const Cell no_columns = cell(4u << 24, 0, 0);
  ASSERT_NE(no_columns.pixels, nullptr);
  EXPECT_EQ(no_columns.pixels[0], PackFake::terrain_cell_colour(4, 0)) << "painted from the sheet";
}

TEST_F(ComposeCells, NoPackOrSheetOrSheetVariantGivesNull) {
  // Nothing has been installed at this point; the second ask below has a pack whose sheet is still
  // decoding.
  EXPECT_EQ(cell(0, 0, 0).pixels, nullptr);
  const int32_t sheet = plain_sheet(16);
  pack.decoding.insert(sheet);
  pack.install();
  EXPECT_EQ(cell(0, 0, 0).pixels, nullptr);
  // A failed ask must take no slot, or the null could be served after the sheet has loaded.
  EXPECT_EQ(compose_self().cell_slot_count, 0);
}

TEST_F(ComposeCells, TheCacheEmptiesAt3072AndOverflowsOnThePool) {
  plain_sheet(16);
  pack.install();
  // Shifting by 13 makes every key different, so each ask takes a slot of its own.
  for (int32_t i = 0; i < kComposeCellSlotsMax; ++i) cell(static_cast<uint32_t>(i) << 13, 0, 0);
  EXPECT_EQ(compose_self().cell_slot_count, kComposeCellSlotsMax);
  const uint32_t generation = compose_self().terrain_cell_generation;
  // The keys above have no bit set below 13, so this one is new. The full cache is emptied before
  // the cell is added, which leaves a count of 1, and the generation moves on because the earlier
  // pixels are gone.
  cell(1u << 2, 0, 0);
  EXPECT_EQ(compose_self().cell_slot_count, 1) << "emptied first";
  EXPECT_EQ(compose_self().terrain_cell_generation, generation + 1);
  // On the pool nothing is freed: a cell without room is kept until the compose ends.
  compose_self().on_pool = 1;
  // One cell is already held, so kComposeCellSlots - 2 more bring the count to kComposeCellSlots -
  // 1, the most the table takes. Counting from i + 1 gives keys up to 4094 << 13.
  for (int32_t i = 0; i < kComposeCellSlots - 2; ++i) cell(static_cast<uint32_t>(i + 1) << 13, 0, 0);
  EXPECT_EQ(compose_self().cell_slot_count, kComposeCellSlots - 1) << "3,072 is no limit on the pool";
  // 0x7FFF is beyond the keys of the loop, so this is a new cell with no room left. It is still
  // painted, and goes to the overflow list instead of a slot.
  const Cell kept = cell(0x7FFFu << 13, 0, 0);
  EXPECT_NE(kept.pixels, nullptr);
  EXPECT_EQ(compose_self().cell_overflow_count, 1);
  // The flag is cleared first, since nothing is freed while it is set.
  compose_self().on_pool = 0;
  compose_cell_overflow_end();
  EXPECT_EQ(compose_self().cell_overflow_count, 0);
  EXPECT_EQ(compose_self().cell_slot_count, 0) << "emptied after the compose: it held 4,095";
  // The first emptying made it generation + 1; ending the overflow and emptying the table add two
  // more.
  EXPECT_EQ(compose_self().terrain_cell_generation, generation + 3);
}

TEST_F(ComposeCells, CellCacheServesOldKeysAt768AndNullForNew) {
  plain_sheet(16);
  pack.install();
  for (int32_t i = 0; i < kComposeCellCacheMax; ++i)
    ASSERT_NE(compose_scaled_image(static_cast<uint32_t>(i) << 13, 0, 0), nullptr) << i;
  EXPECT_EQ(compose_self().cell_cache_count, kComposeCellCacheMax);
  // 0x3FF is 1023, beyond the 768 keys stored, so it is new. A full cache refuses it and drops
  // nothing, which keeps entries already handed out valid until the tick.
  EXPECT_EQ(compose_scaled_image(0x3FFu << 13, 0, 0), nullptr);
  EXPECT_NE(compose_scaled_image(5u << 13, 0, 0), nullptr);
  compose_cell_cache_tick();
  EXPECT_EQ(compose_self().cell_cache_count, 0) << "512 or more: the tick empties it";
}

TEST_F(ComposeCells, AFailedRefillReturnsTheEarlierPicture) {
  const int32_t sheet = plain_sheet(16);
  pack.install();
  const TerrainCellEntry* e = compose_scaled_image(3u << 24, 1, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->size, 16);
  EXPECT_EQ(e->pixels[0], PackFake::terrain_cell_colour(3, 1));
  // One entry is far below the 512 at which the tick empties the cache, so it survives. With the
  // composed cells freed as well, the next ask has to paint again, and the decoding sheet makes
  // that fail.
  compose_cell_cache_tick();
  compose_record_cache_free();
  pack.decoding.insert(sheet);
  EXPECT_EQ(compose_scaled_image(3u << 24, 1, 0), nullptr) << "the refill fails";
  // The failure gives null once; after that the entry is served with its old pixels, at the same
  // address as before.
  const TerrainCellEntry* again = compose_scaled_image(3u << 24, 1, 0);
  ASSERT_EQ(again, e);
  EXPECT_EQ(again->pixels[0], PackFake::terrain_cell_colour(3, 1));
}

TEST_F(ComposeCells, TwoFramesBlendOnlyWhereTheyDiffer) {
  // Each byte is mixed by itself and rounded: 255 * 128 / 256 is 127.5 and becomes 0x80, and 255 *
  // 192 / 256 is 191.25 and becomes 0xBF.
  EXPECT_EQ(compose_frame_blend(0, 0xFFFFFFFFu, 128), 0x80808080u);
  EXPECT_EQ(compose_frame_blend(0xFFFFFFFFu, 0, 64), 0xBFBFBFBFu);
  // From the highest byte down: 0 to 255 gives 191, 255 to 0 gives 64, 0 to 255 gives 191, and 16
  // to 48 gives (16 * 64 + 48 * 192) / 256 = 40.
  EXPECT_EQ(compose_frame_blend(0x00FF0010u, 0xFF00FF30u, 192), 0xBF40BF28u) << "every byte its own lane";
  EXPECT_EQ(compose_frame_blend(0x10203040u, 0x10203040u, 77), 0x10203040u);
  plain_sheet(16);
  // Cell (3, 14) begins at x = 3 * 16 = 48 and y = 14 * 16 = 224, so the frames differ in its
  // first pixel alone.
  const int32_t a = pack.add_image(256, 240, [](int32_t x, int32_t y) { return x == 48 && y == 224 ? 0u : 0xFF123456u; });
  const int32_t b = pack.add_image(256, 240, [](int32_t x, int32_t y) {
    return x == 48 && y == 224 ? 0xFFFFFFFFu : 0xFF123456u;
  });
  pack.add_animated({a, b}, {3, 14});
  pack.set_animated_timing({100, 100}, 1);
  pack.install();
  compose_self().anim_clock = 50;
  const TerrainCellEntry* e = compose_scaled_image(1u << 2, 64 + 3, 0);  // the overlay cell (14, 3) alone
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->pixels[0], 0x80808080u);
  EXPECT_EQ(e->pixels[1], 0xFF123456u);
  // 130 is the clock of 50 plus 80, not the end of the frame at 100.
  EXPECT_EQ(e->next_change, 130u) << "interpolated cells change every step";
}

TEST_F(ComposeCells, SamplesInAStaticPartOfAnAnimatedCellNeverChange) {
  half_animated_cell();
  uint32_t colour = 0;
  uint64_t next = 0;
  ASSERT_EQ(compose_terrain_sample(2u << 24, 0, 4, 16, 1, 1, &colour, &next), 1);
  EXPECT_EQ(colour, 0xFF202020u);
  EXPECT_EQ(next, kComposeNever) << "the left half never changes";
  ASSERT_EQ(compose_terrain_sample(2u << 24, 0, 28, 16, 1, 1, &colour, &next), 1);
  // This sample reaches the half that differs, so it changes when the first frame ends.
  EXPECT_EQ(next, 100u);
  // A square without an animated layer reports the composer's time: never.
  ASSERT_EQ(compose_terrain_sample(3u << 24, 0, 28, 16, 1, 1, &colour, &next), 1);
  EXPECT_EQ(colour, PackFake::terrain_cell_colour(3, 0));
  EXPECT_EQ(next, kComposeNever);
  const AnimatedCellTable* t = compose_anim_cell_table(2u << 24, 0, 0, 16);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->count, 1);
  // The offset is in pixels of the sheet: column 2 * 16.
  EXPECT_EQ(t->entries[0].offset_x, 32);
  // Half a footprint of 2.5 around 4 ends at 6.5, and the margin on the right makes 7 the last
  // column. Around 5 it ends at 7.5, so column 8, the first that differs, is included.
  EXPECT_EQ(compose_anim_cell_static(t, 16, 4, 8, 1, 1), 1) << "columns 0 to 7 of the cell";
  EXPECT_EQ(compose_anim_cell_static(t, 16, 5, 8, 1, 1), 0) << "columns 0 to 8";
  // A position that cannot be tested counts as changing, so that no change is missed.
  EXPECT_EQ(compose_anim_cell_static(t, 16, 2e6, 8, 1, 1), 0) << "too far out";
  compose_set_change_tables(0);
  // 255 is a mark that any sample may change, not a number of entries to read.
  EXPECT_EQ(compose_anim_cell_table(2u << 24, 0, 0, 16)->count, 255) << "off: anything may change";
  compose_set_change_tables(1);
}

// The sampler paints an animated cell from the frames of the clock when it fills its slot, but the
// pixel being composed then depends on the clock only where its sample may change: the pixel that
// fills the slot keeps its own flag, set or clear, like every later sample of the cell.
TEST_F(ComposeCells, FillingTheSamplersSlotLeavesThePixelsClockFlag) {
  half_animated_cell();
  ComposeThreadState& st = compose_thread();
  for (int32_t before : {0, 1}) {
    SCOPED_TRACE(before);
    // Another clock: the slot is filled anew.
    compose_self().anim_clock = 10 + before;
    // The first ask fills the slot and the second reads it. The flag is set again before each, so
    // neither check depends on what the other left.
    for (int32_t ask = 0; ask < 2; ++ask) {
      st.pixel_time_varying = before;
      uint32_t colour = 0;
      uint64_t next = 0;
      ASSERT_EQ(compose_terrain_sample(2u << 24, 0, 4, 16, 1, 1, &colour, &next), 1);
      EXPECT_EQ(next, kComposeNever);
      EXPECT_EQ(st.pixel_time_varying, before) << (ask == 0 ? "the sample that filled the slot" : "the next");
    }
  }
  compose_self().anim_clock = 0;
}

TEST_F(ComposeCells, AnAnimationShowingTheSheetMayChangeAnywhere) {
  const int32_t sheet = plain_sheet(16);
  const int32_t a = pack.add_solid(256, 240, 0xFF202020);
  // The second frame is the sheet image itself. Such an animation gets the mark 255 in place of
  // tables, although its frames have the same size.
  pack.add_animated({a, sheet}, {2, 0});
  pack.set_animated_timing({100, 100});
  pack.install();
  EXPECT_EQ(compose_anim_cell_table(2u << 24, 0, 0, 16)->count, 255);
  // Bit 31 makes the key negative when read as signed. The answer is null, not the mark 255, so
  // callers have to tell the two apart.
  EXPECT_EQ(compose_anim_cell_table(0x80000000u | 2u << 24, 0, 0, 16), nullptr) << "a negative key";
}
