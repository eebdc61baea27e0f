// The small shared services beside the return fade: the blink timer's halves and next changes, the
// frame times and their exact inverse up to the largest frame, the named counters with their
// 23-character names and eighth-counter overflow, seeding, a font's advance and the bounded byte read.
#include <gtest/gtest.h>

#include <cstring>

#include "dos/core/seq/dos_elements.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/draw/dos_fade.h"
#include "dos/core/dos_random.h"
#include "dos_engine_fixture.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_text.h"

namespace {

// The exact instant frame n after start begins, up to the next microsecond, in 128 bits.
uint64_t blink_test_due(uint32_t ticks, uint64_t start, uint64_t n) {
  const unsigned __int128 t = static_cast<unsigned __int128>(n) * ticks * 1000000u;
  return start + static_cast<uint64_t>((t + 1193181u) / 1193182u);
}

}  // namespace

TEST(DosBlink, HalvesAndNextChanges) {
  DosTestEngine e(0);
  DosBlinkTimer timer{};
  EXPECT_EQ(dos_blink_on(e, &timer, 123), 0) << "never started";
  EXPECT_EQ(dos_blink_next_change(e, &timer, 123), UINT64_MAX) << "never, not a time after 71.6 minutes";
  const uint64_t start = 4000000;
  dos_blink_start(&timer, start);
  for (uint32_t f = 0; f < 45; ++f) {
    const uint64_t t = blink_test_due(17024, start, f);
    EXPECT_EQ(dos_blink_on(e, &timer, t), f % 20 < 10 ? 1 : 0) << "frame " << f;
    EXPECT_EQ(dos_blink_on(e, &timer, blink_test_due(17024, start, f + 1) - 1), f % 20 < 10 ? 1 : 0) << f;
    const uint32_t next = f % 20 < 10 ? f - f % 20 + 10 : f - f % 20 + 20;
    EXPECT_EQ(dos_blink_next_change(e, &timer, t), blink_test_due(17024, start, next)) << "frame " << f;
  }
  EXPECT_EQ(dos_blink_on(e, &timer, start - 1), 0) << "before its start";
  EXPECT_EQ(dos_blink_next_change(e, &timer, start - 1), start);
  EXPECT_EQ(dos_timer_frames(e, &timer, start - 1), 0u);
  // Far beyond 71.6 minutes the timer still counts (10 hours).
  const uint64_t late = start + 36000000000ull;
  EXPECT_GT(dos_blink_next_change(e, &timer, late), late);
}

TEST(DosBlink, FrameTimesAndTheirExactInverse) {
  const uint32_t periods[3] = {17024, 19886, 21147};
  for (int32_t index = 0; index < 3; ++index) {
    DosTestEngine e(index);
    dos_set_refresh_ticks(e, static_cast<uint32_t>(e->style->refresh_ticks));  // as its reset sets it
    const uint32_t ticks = dos_refresh_ticks(e);
    ASSERT_EQ(ticks, periods[index]);
    DosBlinkTimer timer{};
    timer.start_us = 777;  // not started: the frames are counted all the same
    for (uint32_t n : {0u, 1u, 2u, 29u, 30u, 1000u, 4000000u, 50000000u}) {
      const uint64_t t = dos_timer_frame_time(e, &timer, n);
      EXPECT_EQ(t, blink_test_due(ticks, 777, n)) << n;
      EXPECT_EQ(dos_timer_frames(e, &timer, t), n) << "the frame begins at its time";
      if (n) EXPECT_EQ(dos_timer_frames(e, &timer, t - 1), n - 1) << "and not a microsecond before";
    }
    // The largest frame overflows a signed 64-bit product but not an unsigned one; larger ones are capped.
    const uint64_t last = dos_timer_frame_time(e, &timer, 0x1FFFFFFF);
    EXPECT_EQ(last, blink_test_due(ticks, 777, 0x1FFFFFFF)) << "instance " << index;
    EXPECT_EQ(dos_timer_frame_time(e, &timer, 0xFFFFFFFF), last);
  }
}

TEST(DosNamedCounters, NamesCountsAndTheEighth) {
  DosTestEngine e(0);
  EXPECT_EQ(dos_named_counter_next(e, "border"), 0u);
  EXPECT_EQ(dos_named_counter_next(e, "border"), 1u);
  EXPECT_EQ(dos_named_counter_next(e, "border"), 2u);
  EXPECT_EQ(dos_named_counter_value(e, "border"), 3u);
  EXPECT_EQ(dos_named_counter_value(e, "newspaper"), 0u);
  EXPECT_EQ(dos_named_counter_find(e, "newspaper", 0), nullptr) << "a value never creates";
  // Names equal in their first 23 characters share one counter.
  const char* a = "abcdefghijklmnopqrstuvwXYZ";
  const char* b = "abcdefghijklmnopqrstuvw-other";
  EXPECT_EQ(dos_named_counter_next(e, a), 0u);
  EXPECT_EQ(dos_named_counter_next(e, b), 1u);
  EXPECT_EQ(dos_named_counter_find(e, b, 0), dos_named_counter_find(e, a, 0));
  EXPECT_STREQ(dos_named_counter_find(e, a, 0)->name, "abcdefghijklmnopqrstuvw");
  EXPECT_NE(dos_named_counter_find(e, "abcdefghijklmnopqrstuv", 0), dos_named_counter_find(e, a, 0));
  // Eight names at most: the ninth counts "seq" and shares the eighth.
  const char* more[] = {"c3", "c4", "c5", "c6", "c7", "c8"};
  for (const char* name : more) dos_named_counter_next(e, name);
  dos_data_reset_counters();
  EXPECT_EQ(dos_named_counter_next(e, "ninth"), 1u) << "the eighth, c8, counted once already";
  EXPECT_EQ(dos_data_counter(22), 1u);
  EXPECT_STREQ(dos_data_counter_name(22), "seq");
  EXPECT_EQ(dos_named_counter_value(e, "c8"), 2u);
  EXPECT_EQ(dos_named_counter_value(e, "ninth"), 0u) << "the ninth name is never stored";
  EXPECT_EQ(dos_named_counter_value(e, "border"), 3u);
  DosTestEngine other(1);
  EXPECT_EQ(dos_named_counter_value(other, "border"), 0u) << "each instance its own";
}

TEST(DosNamedCounters, SeedingFromANameAndANumber) {
  DosTestEngine e(0);
  uint32_t state = 0xDEADBEEF;
  dos_seed_random(e, &state, "abc", 0);
  EXPECT_EQ(state, 0xC1BFu) << "the low 16 bits of 0xEF04C1BF";
  dos_seed_random(e, &state, "border", 3);
  EXPECT_EQ(state, dos_name_hash("border", 3) & 0xFFFFu);
  EXPECT_EQ(dos_random_calls(e), 2u);
  uint32_t again = 0;
  dos_seed_random(e, &again, "border", 3);
  EXPECT_EQ(dos_random(e, &state, 1000), dos_random(e, &again, 1000)) << "one seed, one sequence";
}

TEST(DosNamedCounters, FontAdvanceAndBytes) {
  const uint8_t widths[] = {3, 4, 5, 250};
  DosFont proportional{};
  proportional.first = 'A';
  proportional.last = 'D';
  proportional.spacing = 10;
  proportional.widths = widths;
  DosFont tableless = proportional;
  tableless.widths = nullptr;
  DosFont wide = proportional;
  wide.first = 1;
  wide.last = 200;
  wide.widths = nullptr;
  const struct {
    const DosFont* font;
    uint8_t fixed, character;
    int32_t result;
    uint8_t advance;
  } cases[] = {
      {&proportional, 0, 'A', 1, 13}, {&proportional, 0, 'C', 1, 15}, {&proportional, 0, 'D', 1, 4},  // 260 in a byte
      {&proportional, 8, 'B', 1, 8},  {&tableless, 0, 'B', 1, 10},    {&proportional, 0, '@', 0, 99},
      {&proportional, 0, 'E', 0, 99}, {&wide, 8, 0, 0, 99},           {&wide, 8, 127, 1, 8},
      {&wide, 8, 128, 0, 99},         {nullptr, 8, 'A', 0, 99},
  };
  for (const auto& c : cases) {
    uint8_t advance = 99;
    EXPECT_EQ(dos_font_advance(c.font, c.fixed, c.character, &advance), c.result) << int{c.character};
    EXPECT_EQ(advance, c.advance) << int{c.character};
  }
  EXPECT_EQ(dos_font_advance(&proportional, 0, 'A', nullptr), 1);
  const uint8_t data[] = {7, 8, 9};
  EXPECT_EQ(dos_byte_at(data, 3, 2), 9);
  EXPECT_EQ(dos_byte_at(data, 3, 3), 0);
  EXPECT_EQ(dos_byte_at(data, 2, 2), 0);
  EXPECT_EQ(dos_byte_at(data, 3, static_cast<uint32_t>(-1)), 0);
  EXPECT_EQ(dos_byte_at(nullptr, 0, 0), 0);
}
