// The engine's random numbers: the first step from state 0, scaling by n of either sign as a signed
// 16-bit number, the state's low 16 bits, the instance's call counter, and 1000 seeded draws pinned.
#include <gtest/gtest.h>

#include <cstdint>

#include "dos/draw/dos_fade.h"
#include "dos/core/dos_random.h"
#include "dos_engine_fixture.h"

TEST(DosRandom, FirstStepAndScaling) {
  DosTestEngine e(0);
  uint32_t state = 0;
  EXPECT_EQ(dos_random_raw(e, &state), 38);
  EXPECT_EQ(state, 2531011u);
  const struct {
    int32_t n, want;
  } firsts[] = {{6, 0}, {2, 0}, {1, 0}, {0, 0}, {-1, -1}, {32767, 37}, {862, 0}, {863, 1}};
  for (const auto& f : firsts) {
    state = 0;
    EXPECT_EQ(dos_random(e, &state, f.n), f.want) << "n = " << f.n;
    EXPECT_EQ(state, 2531011u) << "every draw steps, n = " << f.n;
  }
  // Across many draws: n > 0 in 0..n-1, n < 0 in n..0 (0 only for r = 0), 32768 read as -32768 gives -r.
  int32_t low = 0, high = -5;
  uint32_t a = 12345, b = 12345;
  for (int32_t i = 0; i < 4000; ++i) {
    const int32_t v = dos_random(e, &a, -5);
    const int32_t r = dos_random_raw(e, &b);
    ASSERT_EQ(v, (r * -5) >> 15);
    low = std::min(low, v);
    high = std::max(high, v);
    uint32_t c = a, d = a;
    ASSERT_EQ(dos_random(e, &c, 32768), -dos_random_raw(e, &d));
    uint32_t g = a;
    const int32_t six = dos_random(e, &g, 6);
    ASSERT_TRUE(six >= 0 && six < 6);
    uint32_t h = a;
    ASSERT_EQ(dos_random(e, &h, 65536 + 6), six) << "n's low 16 bits";
  }
  EXPECT_EQ(low, -5);
  EXPECT_LE(high, 0);
  // The first state whose next r is 0 gives the top end.
  for (state = 0; (state * 214013u + 2531011u) >> 16 & 0x7FFF; ++state) {
  }
  EXPECT_EQ(dos_random(e, &state, -5), 0);
}

TEST(DosRandom, StateAndCallCounter) {
  DosTestEngine e(0), other(2);
  uint32_t state = 99;
  dos_set_random_state(e, &state, 70000);
  EXPECT_EQ(state, 4464u);
  dos_set_random_state(e, &state, 0xFFFFFFFF);
  EXPECT_EQ(state, 0xFFFFu);
  EXPECT_EQ(dos_random_calls(e), 2u);
  dos_random_raw(e, &state);
  dos_random(e, &state, 6);
  dos_random(e, &state, 0);
  dos_seed_random(e, &state, "space_stars", 1);
  EXPECT_EQ(dos_random_calls(e), 6u);
  EXPECT_EQ(dos_random_calls(other), 0u) << "each instance counts its own";
}

// 1000 draws from a seeded state for n = 2, 6 and 100: their sums and a digest of the sequence,
// pinned once, so that any change to the generator, the seeding or the scaling shows.
TEST(DosRandom, SeededDrawsPinned) {
  const struct {
    int32_t n;
    int64_t sum;
    uint32_t digest;
  } pins[] = {{2, 526, 2516784501u}, {6, 2629, 1352475832u}, {100, 51828, 4099709107u}};
  for (const auto& p : pins) {
    DosTestEngine e(0);
    uint32_t state = 0;
    dos_seed_random(e, &state, "border", 7);
    int64_t sum = 0;
    uint32_t digest = 0x811C9DC5u;
    for (int32_t i = 0; i < 1000; ++i) {
      const int32_t v = dos_random(e, &state, p.n);
      ASSERT_TRUE(v >= 0 && v < p.n);
      sum += v;
      digest = (digest ^ static_cast<uint32_t>(v)) * 16777619u;
    }
    EXPECT_EQ(sum, p.sum) << "n = " << p.n;
    EXPECT_EQ(digest, p.digest) << "n = " << p.n;
  }
}
