// The colour cycles: a range's count and ring, the phase arithmetic of forward and backward steps,
// the standard set over entries 96-127 stepped three times, the restart that keeps phases only when
// all three cycles exist, and the cycles after 0, 1 and 8 steps on the VGA canvas against a golden.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_cycle.h"
#include "dos_engine_fixture.h"
#include "dos_golden.h"
#include "formats/dos/dosfmt_picture.h"

namespace {

// Entry i is (i, 63 - i, i / 4) modulo 64, so an entry's colour names it.
void cycle_test_palette(DosPalette* p) {
  for (int32_t i = 0; i < 256; ++i) {
    p->rgb[3 * i] = static_cast<uint8_t>(i & 63);
    p->rgb[3 * i + 1] = static_cast<uint8_t>((63 - i) & 63);
    p->rgb[3 * i + 2] = static_cast<uint8_t>(i / 4 & 63);
  }
}

bool cycle_same_colour(const DosPalette& a, int32_t i, const DosPalette& b, int32_t j) {
  return std::memcmp(a.rgb + 3 * i, b.rgb + 3 * j, 3) == 0;
}

}  // namespace

TEST(DosCycle, SetupCountsAndRefusals) {
  DosPalette p{};
  cycle_test_palette(&p);
  DosPaletteCycle c{};
  ASSERT_EQ(dos_cycle_setup_range(&c, &p, 112, 127), 1);
  EXPECT_EQ(c.count, 16);
  EXPECT_EQ(c.first, 112);
  ASSERT_EQ(dos_cycle_setup_range(&c, &p, 100, 130), 1);
  EXPECT_EQ(c.count, 16) << "only the first 16 of a longer range";
  EXPECT_EQ(c.first, 100);
  EXPECT_EQ(c.colours[3 * 15], 115 & 63) << "colour 15 is entry 115";
  EXPECT_EQ(c.colours[3 * 30], 114 & 63) << "the ring repeats colour 14 as colour 30";
  c.phase = 4;
  c.direction = -1;
  const DosPaletteCycle kept = c;
  EXPECT_EQ(dos_cycle_setup_range(&c, &p, 96, 96), 0);
  EXPECT_EQ(std::memcmp(&c, &kept, sizeof c), 0) << "a refused range keeps the cycle";
  ASSERT_EQ(dos_cycle_setup_range(&c, &p, 96, 103), 1);
  EXPECT_EQ(c.phase, 0);
  EXPECT_EQ(c.direction, -1) << "the direction stays";
}

TEST(DosCycle, PhaseArithmetic) {
  DosTestEngine e(0);
  DosPalette p{};
  cycle_test_palette(&p);
  const struct {
    int32_t direction;
    uint32_t steps;
    uint8_t phase;
    int8_t direction_after;
  } cases[] = {{1, 3, 5, 1}, {-1, 11, 3, -1}, {7, 8, 0, 1}, {-3, 1, 1, -1}, {1, 1, 7, 1}};
  for (const auto& k : cases) {
    DosPaletteCycle c{};
    ASSERT_EQ(dos_cycle_setup_range(&c, &p, 96, 103), 1);
    dos_cycle_advance(e, &c, &p, k.direction, k.steps);
    EXPECT_EQ(c.phase, k.phase) << k.direction << " x " << k.steps;
    EXPECT_EQ(c.direction, k.direction_after);
  }
  // No steps change nothing, not the direction nor the palette's counter.
  DosPaletteCycle c{};
  dos_cycle_setup_range(&c, &p, 96, 103);
  c.direction = -1;
  const uint32_t changes = p.changes;
  dos_cycle_advance(e, &c, &p, 1, 0);
  EXPECT_EQ(c.direction, -1);
  EXPECT_EQ(c.phase, 0);
  EXPECT_EQ(p.changes, changes);
  // One step each way wraps at the ends.
  dos_cycle_step_one(e, &c, &p, 1);
  EXPECT_EQ(c.phase, 7);
  dos_cycle_step_one(e, &c, &p, -1);
  EXPECT_EQ(c.phase, 0);
  dos_cycle_step_one(e, &c, &p, -1);
  EXPECT_EQ(c.phase, 1);
  EXPECT_EQ(p.changes, changes + 3);
  // A record made by hand, past the ring's 16 colours and its count, is still read within the ring.
  DosPaletteCycle odd{};
  odd.first = 250;
  odd.count = 40;
  odd.phase = 200;
  dos_cycle_write(e, &odd, &p);
  dos_cycle_advance(e, &odd, &p, -1, 5);
  EXPECT_LT(odd.phase, 16);
}

TEST(DosCycle, StandardSetSteppedThreeTimes) {
  DosTestEngine e(0);
  DosPalette start{}, p{};
  cycle_test_palette(&start);
  p = start;
  DosPaletteCycles set{};
  dos_colour_cycles_clear(&set);
  dos_cycles_standard(&set, &p);
  const int32_t firsts[3] = {96, 104, 112}, counts[3] = {8, 8, 16};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(set.cycles[i].first, firsts[i]);
    EXPECT_EQ(set.cycles[i].count, counts[i]);
    EXPECT_EQ(set.cycles[i].direction, 1);
  }
  const uint32_t global = dos_palettes_generation(e);
  for (int32_t n = 0; n < 3; ++n) dos_cycles_step(e, &set, &p);
  EXPECT_TRUE(cycle_same_colour(p, 99, start, 96)) << "every colour three entries up";
  EXPECT_TRUE(cycle_same_colour(p, 96, start, 101)) << "the top ones wrapped to the first";
  EXPECT_TRUE(cycle_same_colour(p, 104, start, 109));
  EXPECT_TRUE(cycle_same_colour(p, 115, start, 112));
  EXPECT_TRUE(cycle_same_colour(p, 112, start, 125));
  EXPECT_TRUE(cycle_same_colour(p, 95, start, 95));
  EXPECT_TRUE(cycle_same_colour(p, 128, start, 128));
  EXPECT_EQ(dos_palettes_generation(e), global + 9) << "each cycle's write counts";
  // An empty set is never stepped or written.
  dos_colour_cycles_clear(&set);
  const uint32_t changes = p.changes;
  dos_cycles_step(e, &set, &p);
  EXPECT_EQ(p.changes, changes);
}

TEST(DosCycle, FromPictureAndRestart) {
  DosTestEngine e(0);
  DosPicture picture{};
  picture.has_palette = 1;
  picture.palette_first = 90;
  picture.palette_last = 130;
  for (int32_t k = 0; k < 256; ++k) std::memset(picture.palette + 3 * k, k & 63, 3);
  DosPalette p{};
  DosPaletteCycles set{};
  dos_colour_cycles_clear(&set);
  dos_cycles_from_picture(e, &set, &p, &picture);
  EXPECT_EQ(p.rgb[3 * 96], 6) << "stored colour 6 at entry 96";
  EXPECT_EQ(set.cycles[2].colours[3 * 15], 127 - 90) << "the cycles hold the new colours";
  dos_colour_cycles_clear(&set);
  dos_cycles_from_picture(e, &set, &p, nullptr);
  EXPECT_EQ(set.cycles[0].count, 8) << "set up without a picture too";
  // Restart: all three exist, so phases and colours stay.
  DosPicture low = picture, high = picture;
  low.palette_first = high.palette_first = 0;
  for (int32_t k = 0; k < 256; ++k) {
    std::memset(low.palette + 3 * k, 10, 3);
    std::memset(high.palette + 3 * k, 20, 3);
  }
  dos_cycles_step(e, &set, &p);
  set.cycles[1].direction = -1;
  const DosPaletteCycle before = set.cycles[2];
  dos_set_palettes_restart_cycles(e, &set, &p, &low, &high);
  EXPECT_EQ(p.rgb[3 * 127], 10);
  EXPECT_EQ(p.rgb[3 * 128], 20);
  EXPECT_EQ(set.cycles[2].phase, before.phase);
  EXPECT_EQ(std::memcmp(set.cycles[2].colours, before.colours, sizeof before.colours), 0);
  EXPECT_EQ(set.cycles[1].direction, 1);
  // One missing: all three anew from the new palette; a picture without palette gives black.
  set.cycles[0].count = 0;
  high.has_palette = 0;
  dos_set_palettes_restart_cycles(e, &set, &p, &low, &high);
  EXPECT_EQ(p.rgb[3 * 200], 0);
  for (const DosPaletteCycle& c : set.cycles) {
    EXPECT_EQ(c.phase, 0);
    EXPECT_EQ(c.direction, 1);
    EXPECT_EQ(c.colours[0], 10);
  }
}

// Entries 96-127 in 32 blocks of 40 x 50 over a ramp palette; the canvas after 0, 1 and 8 steps.
TEST(DosCycle, CyclesAfterZeroOneAndEightStepsOnTheVgaCanvas) {
  DosTestEngine e(0);
  dos_engine_reset_screens(e);
  DosScreen* front = dos_front_screen(e);
  dos_test_block_page(&front->pages[0], 40, 50, 96, 8);
  dos_test_ramp_palette(&front->palette);
  DosPaletteCycles set{};
  dos_colour_cycles_clear(&set);
  dos_cycles_standard(&set, &front->palette);
  std::vector<uint32_t> strip;
  int32_t done = 0;
  for (int32_t steps : {0, 1, 8}) {
    for (; done < steps; ++done) dos_cycles_step(e, &set, &front->palette);
    dos_compose_replica(e);
    strip.insert(strip.end(), e->frame.replica.pixels, e->frame.replica.pixels + 320 * 200);
  }
  dos_expect_golden(strip.data(), 320, 600, "cycles_vga.png");
}
