// The compact form of an ocean square's key both ways, the ocean classes of the land masks, and
// the snapshot's clock: a duration across a backward step counts nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "support/machine_fixture.h"
#include "support/zoom_fresh_state.h"
#include "zoom/world/zoom_key.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

// The plain key of an ocean square with a road: class from m, the pairs of the digits, railroad
// here as the compact form keeps it, and the bits the compact form carries.
uint32_t zoom_key_plain_of(uint32_t m, const uint32_t (&digits)[8], bool rail_alone, uint32_t extra) {
  uint32_t key = static_cast<uint32_t>(8 + zoom_key_class(m)) << 27 | 1u << 21 | extra;
  bool rail = rail_alone;
  for (int32_t j = 1; j <= 8; ++j) {
    const uint32_t d = digits[j - 1];
    rail = rail || d == 2;
    key |= (d == 2 ? 3u : d == 1 ? 2u : 0u) << (4 + 2 * (8 - j));
  }
  return rail ? key | 1u << 20 : key;
}

using ZoomKey = ZoomStateTest;

TEST_F(ZoomKey, ClassesAndCoastCodesOfLandMasks) {
  const struct {
    uint32_t m;
    int32_t cls;
    uint32_t coast;
  } cases[] = {{0, 0, 0}, {7, 3, 0}, {28, 1, 0}, {112, 4, 0}, {143, 5, 0}, {193, 2, 0}, {248, 6, 0},
               {1, 0, 4}, {0x80, 0, 0x202 & 0x1FF}, {0xFF, 0, 0x1FF}, {6, 0, 24}};
  for (const auto& c : cases) {
    EXPECT_EQ(zoom_key_class(c.m), c.cls) << c.m;
    EXPECT_EQ(zoom_key_coast_code(c.m), c.coast) << c.m;
  }
}

TEST_F(ZoomKey, CompactFormRoundTripsForEveryMaskAndDigitSet) {
  uint32_t digits[8];
  for (uint32_t m = 0; m < 256; ++m) {
    for (uint32_t a = 0; a < 6561; a += (m % 7 == 0 ? 1 : 37)) {
      uint32_t r = a;
      for (int32_t j = 8; j >= 1; --j, r /= 3) digits[j - 1] = r % 3;
      const uint32_t extra = (m & 1 ? 1u << 22 : 0) | (a & 1 ? 1u << 24 : 0) | (a & 2 ? 8u : 0) |
                             (a & 4 ? 4u : 0) | (m & 2 ? 1u : 0);
      const uint32_t plain = zoom_key_plain_of(m, digits, false, extra);
      const uint32_t compact = zoom_key_compact(plain, m);
      ASSERT_TRUE(zoom_key_is_compact(compact));
      ASSERT_EQ(compact & 0xFF, m);
      ASSERT_EQ(compact >> 8 & 0x1FFF, a);
      ASSERT_EQ(zoom_key_expand(compact), plain) << "m " << m << " A " << a;
    }
  }
  const uint32_t none[8] = {};
  const uint32_t rail = zoom_key_plain_of(0, none, true, 0);
  EXPECT_EQ(zoom_key_compact(rail, 0) >> 8 & 0x1FFF, 6561u) << "a railroad with no road beside it";
  EXPECT_EQ(zoom_key_expand(zoom_key_compact(rail, 0)), rail);
  EXPECT_EQ(zoom_key_expand(zoom_key_compact(rail, 0)) & 0xFFFF0u, 0u) << "no pairs";
  EXPECT_FALSE(zoom_key_is_compact(0x40000000u));
  EXPECT_FALSE(zoom_key_is_compact(0x00200000u));
}

// A clock the test steps by hand.
uint64_t zoom_key_clock_now = 0;
uint64_t zoom_key_clock_step = 0;
uint64_t zoom_key_clock() {
  const uint64_t t = zoom_key_clock_now;
  zoom_key_clock_now -= zoom_key_clock_step;  // each reading lies before the last
  return t;
}

class ZoomWorldClock : public ZoomFreshState, public MachineTest {};

TEST_F(ZoomWorldClock, ABackwardStepCountsNothingAndTheWallClockRuns) {
  EXPECT_EQ(zoom_clock_since(100, 250), 150u);
  EXPECT_EQ(zoom_clock_since(250, 100), 0u);
  EXPECT_GT(zoom_clock_us(), 1'600'000'000'000'000u) << "microseconds of the UTC time";
  zoom_clock_source() = zoom_key_clock;
  zoom_key_clock_now = 5'000'000;
  zoom_key_clock_step = 1000;
  zoom_world_take(1);
  zoom_world_take(4);
  EXPECT_EQ(zoom_world_stats().snaps, 2u);
  EXPECT_EQ(zoom_world_stats().snap_us, 0u);
  EXPECT_EQ(zoom_world_stats().snap_turn_max, 1u);
  EXPECT_EQ(zoom_world_stats().snap_turn_max_us, 0u);
  // No game memory at all: every step failed, once each (map, chain, words), twice over.
  EXPECT_EQ(zoom_world_stats().bad_read, 6u);
  EXPECT_EQ(zoom_world_copy_record()->generation, 2u);
}

}  // namespace
