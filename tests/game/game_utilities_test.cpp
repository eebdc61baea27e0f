// The game's utilities: RandomBelow against an independent generator, the distances, ClampInt,
// the searches and their ties, the population figure and text, the world seed from the clock and
// the map sprite, with the draws and watched calls each makes.
#include <gtest/gtest.h>

#include <vector>

#include "game/map/map_standins.h"
#include "game/map/map_window.h"
#include "game/units/units_utilities.h"
#include "game_function_test.h"
#include "machine/runtime/rt_dgroup.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_frame.h"
#include "w16/kernel/w16_clock.h"

namespace {

class GameUtilitiesTest : public GameFunctionTest {
 protected:
  std::string message() {
    char text[1024];
    vm_read_string(gg_addr(gg::g_messageText), text, sizeof text);
    return text;
  }
  void clear_message() { gg_write8(gg::g_messageText, 0, 0); }
  uint32_t rand_seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }
};

TEST_F(GameUtilitiesTest, RandomBelowIsOneScaledDrawOfTheRuntimesGenerator) {
  rt16::srand(kRtTestReturn, 1);
  uint32_t seed = 1;
  for (int32_t i = 0; i < 2000; ++i) {
    const int16_t n = static_cast<int16_t>(i % 7 == 0 ? i % 3 : (i * 37) % 32768);  // 0 and 1 among them
    seed = seed * 0x015A4E35u + 1u;
    const int32_t r = static_cast<int32_t>((seed >> 16) & 0x7FFFu);
    const auto expected = static_cast<int16_t>((static_cast<int32_t>(n) * r) >> 15);
    ASSERT_EQ(s16(call_(RandomBelow, VM_FN(RandomBelow), w(n))), expected) << "draw " << i << " of " << n;
    ASSERT_EQ(call_.draws(), 1u) << "n = " << n << " still draws once";
  }
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"RandomBelow<"}) << "watched on exit";
}

TEST_F(GameUtilitiesTest, RandomBelowOfZeroAndOneIsZero) {
  for (int16_t n : {int16_t{0}, int16_t{1}})
    for (int32_t i = 0; i < 50; ++i) {
      const uint32_t before = rand_seed();
      EXPECT_EQ(call_(RandomBelow, VM_FN(RandomBelow), w(n)), 0u);
      EXPECT_NE(rand_seed(), before) << "the generator advances";
    }
}

TEST_F(GameUtilitiesTest, Distances) {
  struct Case {
    uint32_t (*fn)(uint32_t, uint16_t, uint16_t);
    const FunctionRecord* record;
    int16_t a, b, expected;
  };
  for (const Case& c : {Case{ApproxDistance, VM_FN(ApproxDistance), 3, 3, 4}, {ApproxDistance, VM_FN(ApproxDistance), -7, 2, 8},
                        {ApproxDistance, VM_FN(ApproxDistance), 0, 0, 0}, {ApproxDistance, VM_FN(ApproxDistance), 2, -7, 8},
                        {ApproxDistance, VM_FN(ApproxDistance), 5, 4, 7},
                        {DoubledWrappedDistance, VM_FN(DoubledWrappedDistance), 41, 0, 78},
                        {DoubledWrappedDistance, VM_FN(DoubledWrappedDistance), 3, 3, 9},
                        {DoubledWrappedDistance, VM_FN(DoubledWrappedDistance), 40, 1, 81},
                        {DoubledWrappedDistance, VM_FN(DoubledWrappedDistance), -2, 5, 12}})
    EXPECT_EQ(s16(call_(c.fn, c.record, w(c.a), w(c.b))), c.expected) << c.record->name << "(" << c.a << ", " << c.b << ")";

  struct MapCase {
    int16_t x1, x2, y1, y2, expected;
  };
  for (const MapCase& c : {MapCase{0, 79, 5, 5, 1}, {79, 0, 5, 5, 1}, {0, 40, 0, 0, 40}, {0, 41, 0, 0, 39},
                           {10, 12, 3, 9, 7}, {3, 3, 0, 49, 49}})
    EXPECT_EQ(s16(call_(MapDistance, VM_FN(MapDistance), w(c.x1), w(c.x2), w(c.y1), w(c.y2))), c.expected)
        << "(" << c.x1 << ", " << c.x2 << ", " << c.y1 << ", " << c.y2 << ")";
}

TEST_F(GameUtilitiesTest, ClampIntComparesSigned) {
  struct Case {
    int16_t value, low, high, expected;
  };
  for (const Case& c : {Case{7, 2, 6, 6}, {1, 2, 6, 2}, {4, 2, 6, 4}, {-5, -3, 6, -3}, {5, 6, 2, 2}, {2, 2, 2, 2}})
    EXPECT_EQ(s16(call_(ClampInt, VM_FN(ClampInt), w(c.value), w(c.low), w(c.high))), c.expected) << c.value;
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"ClampInt<"});
}

TEST_F(GameUtilitiesTest, NearestCityKeepsTheLowerSlotOnTiesAnd999WhenNone) {
  EXPECT_EQ(s16(call_(FindNearestCity, VM_FN(FindNearestCity), w(10), w(10))), -1);
  EXPECT_EQ(s16(gg_read16(gg::g_nearestDistance)), 999);
  world().island({"0000000"}, 5, 10);
  world().city(9, 7, 10, 1);
  world().city(4, 11, 10, 2);  // both two squares from (9, 10)
  world().city(2, 5, 10, 3);
  EXPECT_EQ(call_(FindNearestCity, VM_FN(FindNearestCity), w(9), w(10)), 4u);
  EXPECT_EQ(gg_read16(gg::g_nearestDistance), 2u);
  // Across the seam: from x 79 the city at x 5 is six columns away.
  EXPECT_EQ(call_(FindNearestCity, VM_FN(FindNearestCity), w(79), w(10)), 2u);
  EXPECT_EQ(gg_read16(gg::g_nearestDistance), 6u);
  // FindCityAt is the silent exact search.
  EXPECT_EQ(call_(FindCityAt, VM_FN(FindCityAt), w(11), w(10)), 4u);
  EXPECT_EQ(s16(call_(FindCityAt, VM_FN(FindCityAt), w(10), w(10))), -1);
  EXPECT_EQ(text_dialogs_.size(), 0u);
}

TEST_F(GameUtilitiesTest, NearestUnitSkipsTheExcludedSlotEvenOnTheSquare) {
  world().island({"0000"}, 20, 20);
  world().unit(2, 3, 0, 20, 20);
  world().unit(2, 6, 0, 23, 20);
  world().unit(2, 1, 0, 23, 20);
  EXPECT_EQ(call_(FindNearestUnitOfQor, VM_FN(FindNearestUnitOfQor), w(2), w(-1), w(20), w(20)), 3u);
  EXPECT_EQ(gg_read16(gg::g_nearestDistance), 0u);
  EXPECT_EQ(call_(FindNearestUnitOfQor, VM_FN(FindNearestUnitOfQor), w(2), w(3), w(20), w(20)), 1u)
      << "the excluded unit stands on the square; the tie at distance 3 keeps slot 1";
  EXPECT_EQ(gg_read16(gg::g_nearestDistance), 3u);
  EXPECT_EQ(s16(call_(FindNearestUnitOfQor, VM_FN(FindNearestUnitOfQor), w(4), w(-1), w(20), w(20))), -1);
  EXPECT_EQ(s16(gg_read16(gg::g_nearestDistance)), 999);
}

// The host's distances are the game functions' for every kind of word: the seam, far squares and
// the words whose absolute value does not fit.
TEST_F(GameUtilitiesTest, HostDistancesAreTheCalledOnes) {
  const uint16_t words[] = {0, 1, 39, 40, 41, 79, 80, 121, 0x4000, 0x7FFF, 0x8000, 0x8001, 0xFFD8, 0xFFFF};
  for (const uint16_t a : words)
    for (const uint16_t b : words) {
      EXPECT_EQ(static_cast<uint16_t>(units_approx_distance(a, b)), call_(ApproxDistance, VM_FN(ApproxDistance), w(a), w(b))) << a << " " << b;
      for (const uint16_t c : {uint16_t{0}, uint16_t{7}, uint16_t{0x8000}})
        EXPECT_EQ(static_cast<uint16_t>(units_map_distance(a, b, c, a)), call_(MapDistance, VM_FN(MapDistance), w(a), w(b), w(c), w(a)))
            << a << " " << b << " " << c;
    }
}

// The searches measure all but their last candidate on the host. A stop address that no function
// has, or a probe on MapDistance, makes every distance a call again: each way gives the same slot
// and distance and leaves the same registers and bytes below the stack pointer, with no candidate,
// one, many across the seam, and the nearest in the tables' last rows.
TEST_F(GameUtilitiesTest, NearestSearchesLeaveWhatTheirCallsLeave) {
  struct Seen {
    uint32_t slot;
    uint16_t distance;
    std::vector<uint16_t> registers;
    std::vector<uint8_t> below_sp;
    bool operator==(const Seen&) const = default;
  };
  const auto look = [&](uint32_t slot) {
    const VmRegisters& r = vm_regs;
    Seen seen{slot, static_cast<uint16_t>(gg_read16(gg::g_nearestDistance)),
              {r.sp, r.bp, r.si, r.di, r.ds, r.ax, r.bx, r.cx, r.dx, r.es, r.low_water}, {}};
    for (uint16_t i = 1; i <= 96; ++i) seen.below_sp.push_back(static_cast<uint8_t>(vm_read8(vm_stack_ptr(r.sp - i))));
    return seen;
  };
  const auto searches = [&] {
    // Both ways start from the same stack below SP and the same low-water mark.
    for (uint16_t i = 1; i <= 256; ++i) vm_write8(vm_stack_ptr(vm_regs.sp - i), 0);
    vm_regs.low_water = vm_regs.sp;
    std::vector<Seen> all;
    for (uint16_t y = 0; y < 50; y += 7)
      for (uint16_t x = 0; x < 80; x += 3) {
        all.push_back(look(call_(FindNearestCity, VM_FN(FindNearestCity), w(x), w(y))));
        all.push_back(look(call_(FindNearestUnitOfQor, VM_FN(FindNearestUnitOfQor), w(2), w(4), w(x), w(y))));
      }
    // Squares off the map: a column difference of -32768, whose absolute value stays negative and
    // makes the least distance below zero, distances of 999 and more, which count for nothing, and
    // rows past a byte.
    struct Wide {
      uint16_t x, y;
    };
    for (const Wide q : {Wide{0x8000, 3}, {0x8000, 0x8000}, {0x4000, 0}, {0xFFFF, 0x8000}, {120, 300}, {2000, 10}}) {
      all.push_back(look(call_(FindNearestCity, VM_FN(FindNearestCity), w(q.x), w(q.y))));
      all.push_back(look(call_(FindNearestUnitOfQor, VM_FN(FindNearestUnitOfQor), w(2), w(4), w(q.x), w(q.y))));
    }
    return all;
  };
  const auto both_ways = [&](const char* what) {
    ASSERT_TRUE(units_distances_unwatched());
    const std::vector<Seen> fast = searches();
    vm_stop_entry = 0xFFFFFFFFu;  // no function's address
    ASSERT_FALSE(units_distances_unwatched());
    const std::vector<Seen> called = searches();
    vm_stop_entry = 0;
    EXPECT_TRUE(fast == called) << what;
    for (size_t i = 0; i < fast.size() && i < called.size(); ++i) {
      if (fast[i] == called[i]) continue;
      std::string d;
      for (size_t k = 0; k < fast[i].registers.size(); ++k) d += std::to_string(fast[i].registers[k]) + "/" + std::to_string(called[i].registers[k]) + " ";
      for (size_t k = 0; k < 96; ++k) if (fast[i].below_sp[k] != called[i].below_sp[k]) d += "b" + std::to_string(k + 1) + ":" + std::to_string(fast[i].below_sp[k]) + "/" + std::to_string(called[i].below_sp[k]) + " ";
      ADD_FAILURE() << i << " slot " << fast[i].slot << "/" << called[i].slot << " d " << fast[i].distance << "/" << called[i].distance << " " << d;
      break;
    }
  };
  world().island(std::vector<std::string>(50, std::string(80, '0')), 0, 0);
  both_ways("no city, no unit");
  world().city(5, 77, 3, 1);
  world().unit(2, 9, 0, 40, 25);
  both_ways("one of each");
  for (uint16_t c = 0; c < 40; ++c) world().city(c == 5 ? 41 : c, (c * 37) % 80, (c * 11) % 50, 1 + c % 7);
  for (uint16_t u = 10; u < 40; ++u) world().unit(2, u, 0, (u * 29 + 3) % 80, (u * 17) % 50);
  both_ways("many");
  // The tables' last rows (a unit's up to 126: the last is the panel's), half of them by the far
  // edge: from the first column the nearest, measured on the host, is one of those rows reached
  // across the seam, and not the last candidate.
  for (uint16_t k = 0; k < 8; ++k) {
    const auto x = static_cast<uint16_t>(k % 2 != 0 ? 79 - k : k);
    world().city(static_cast<uint16_t>(120 + k), x, static_cast<uint16_t>(2 + 6 * k), 1 + k % 7);
    world().unit(2, static_cast<uint16_t>(119 + k), 0, x, static_cast<uint16_t>(3 + 6 * k));
  }
  both_ways("the last rows, across the seam");

  const std::vector<Seen> fast = searches();
  call_.also_watch(VM_FROM(MapDistance), "MapDistance", kVmHookOnEntry);
  ASSERT_FALSE(units_distances_unwatched());
  EXPECT_TRUE(fast == searches());
}

TEST_F(GameUtilitiesTest, PopulationTextsOfTheWorkedExamples) {
  struct Case {
    int16_t figure;
    const char* text;
  };
  // The synthetic pieces: comma ".", zero "0", thousands "0.000".
  for (const Case& c : {Case{1205, "12.050.000"}, {5, "50.000"}, {100, "1.000.000"}, {99, "990.000"},
                        {4321, "43.210.000"}}) {
    clear_message();
    call_(AppendPopulationText, VM_FN(AppendPopulationText), w(c.figure));
    EXPECT_EQ(message(), c.text) << c.figure;
  }
}

TEST_F(GameUtilitiesTest, PopulationSumsTriangularSizesOfTheNationsCities) {
  world().island({"000000"}, 10, 10);
  world().city(0, 10, 10, 3, 3);   // 6
  world().city(5, 12, 10, 3, 4);   // 10
  world().city(6, 14, 10, 4, 20);  // another nation's
  gg_write8(gg::g_messageText, 0, 'P');
  gg_write8(gg::g_messageText, 1, 0);
  EXPECT_EQ(call_(ComputeQorPopulation, VM_FN(ComputeQorPopulation), w(3)), 16u);
  EXPECT_EQ(message(), "P160.000") << "appended to what the message holds";
  city_record(0).set_status(255);
  clear_message();
  EXPECT_EQ(call_(ComputeQorPopulation, VM_FN(ComputeQorPopulation), w(3)), 10u) << "a free slot does not count";
}

TEST_F(GameUtilitiesTest, WorldSeedFromTheClockIsNeverZero) {
  struct Case {
    uint32_t tick_ms;
    uint16_t seed;
  };
  // Ticks are GetTickCount x 60 / 1000; 32,768 ticks (546,134 ms) have low 15 bits of 0.
  for (const Case& c : {Case{0, 1}, {546134, 1}, {1000, 60}, {600000, 36000 & 0x7FFF}}) {
    w16_clock_reset(c.tick_ms);
    call_(SeedRandomFromClock, VM_FN(SeedRandomFromClock));
    EXPECT_EQ(gg_read16(gg::g_randomSeed), c.seed) << c.tick_ms << " ms";
    EXPECT_EQ(rand_seed(), c.seed) << "the runtime's generator starts from the same seed";
  }
}

TEST_F(GameUtilitiesTest, MapSpriteDrawsTheSpritesWordIntoTheScreenPort) {
  gg_write16(gg::g_mapSprites, 29, 0x2D4);
  gg_write32(gg::g_pScreenPort, 0, 0x14201234);
  call_(DrawMapSprite, VM_FN(DrawMapSprite), w(29), w(-8), w(160));
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"DrawMapSprite>", "DrawShapeAndFlush>", "MapLogicalPointToPort>",
                                                      "MapLogicalPointToPort<", "DrawShapeAndFlush<", "DrawMapSprite<"}));
  // DrawShapeAndFlush's words at its entry: the port, x, y and the sprite (-8 is in no window).
  const CallEvent& entry = call_.events()[1];
  EXPECT_EQ(vm_read32(vm_far(kVmDataSelector, entry.args)), 0x14201234u);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, entry.args + 4)), 0xFFF8u);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, entry.args + 6)), 160u);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, entry.args + 8)), 0x2D4u);
}

}  // namespace
