// The return-to-map fade: requests and kinds, the start with its reports, the level at each frame
// and the end reported at its due time, abandoning, the durations on the three instances, the engine
// reset's wiring, and the palette after each fade step on the VGA canvas against a golden.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dos/core/dos_instance.h"
#include "dos/core/surface/dos_frame.h"
#include "dos/draw/dos_fade.h"
#include "dos_engine_fixture.h"
#include "dos_golden.h"

namespace {

// One report in the form the tests compare, with its strings copied so that it outlives the call.
// Two names differ from the reporter's: value holds the report's frame, and argument holds the
// report's value.
struct FadeReport {
  std::string name, mark;
  uint8_t kind;
  uint32_t value;
  uint64_t time;
  int32_t argument;
};

// The data pointer is the test's own vector, so that vector must live as long as reports can
// arrive. The initialiser goes by position, so reordering FadeReport's fields silently changes
// what the tests compare.
void fade_test_observe(void* data, const DosStepReport* r) {
  static_cast<std::vector<FadeReport>*>(data)->push_back(
      FadeReport{r->name, r->mark, r->id, r->frame, r->time, r->value});
}

// The instant frame n after start falls due at the instance's refresh period.
uint64_t fade_test_due(uint32_t ticks, uint64_t start, uint32_t n) {
  // Adding 1193181, one less than the divisor, rounds up to a whole microsecond: one frame of
  // 17024 ticks lasts 14267.7 us and falls due at 14268. Widening n to 64 bits first keeps the
  // product from wrapping, since 30 * 17024 * 1000000 is far beyond 32 bits.
  return start + (uint64_t{n} * ticks * 1000000u + 1193181u) / 1193182u;
}

class DosFade : public ::testing::Test {
 protected:
  void SetUp() override {
    dos_return_fade_set_observer(e, fade_test_observe, &reports);
    // Red climbs from 0 to 63 four times, green stays at 63 and blue falls from 63 to 0. The
    // values stay within the six bits of a VGA palette, and swapped channels would show.
    for (int32_t i = 0; i < 256; ++i) {
      map.rgb[3 * i] = static_cast<uint8_t>(i & 63);
      map.rgb[3 * i + 1] = 63;
      map.rgb[3 * i + 2] = static_cast<uint8_t>((255 - i) / 4);
    }
    // The fades write into palette, while map stays untouched as the end palette to compare with.
    palette = map;
  }
  uint64_t at(uint32_t frame) { return fade_test_due(17024, kStart, frame); }
  static constexpr uint64_t kStart = 5000000;
  DosTestEngine e{0};
  std::vector<FadeReport> reports;
  DosPalette map{}, palette{};
};

}  // namespace

TEST_F(DosFade, RequestsAndKindZero) {
  EXPECT_EQ(dos_return_fade_kind(e), -1);
  EXPECT_EQ(dos_return_fade_start(e, &palette, nullptr, kStart), -1) << "nothing requested";
  EXPECT_TRUE(reports.empty());
  const struct {
    int32_t asked, kept;
  } kinds[] = {{1, 1}, {2, 2}, {5, 0}, {-1, 0}, {0, 0}, {3, 0}};
  // No start comes between these requests, so each one replaces the last. A value other than 1 or
  // 2 is kept as kind 0 and still counts as a request.
  for (const auto& k : kinds) {
    dos_request_return_fade(e, k.asked);
    EXPECT_EQ(dos_return_fade_kind(e), k.kept) << k.asked;
  }
  dos_request_return_fade(e, 5);
  const uint32_t changes = palette.changes;
  EXPECT_EQ(dos_return_fade_start(e, &palette, nullptr, kStart), 0);
  EXPECT_EQ(dos_return_fade_kind(e), -1) << "the request is taken";
  EXPECT_EQ(palette.changes, changes) << "kind 0 changes no colours";
  EXPECT_EQ(dos_return_fade_pending(e), 0);
  EXPECT_EQ(dos_return_fade_end_time(e), 0u);
  // Kind 0 reports its start although nothing runs afterwards; the earlier start without a request
  // reported nothing.
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].name, "return");
  EXPECT_EQ(reports[0].mark, "R:0866:25D7");
  EXPECT_EQ(reports[0].kind, 3);
  EXPECT_EQ(reports[0].value, 0u);
  EXPECT_EQ(reports[0].time, kStart);
  EXPECT_EQ(reports[0].argument, 0);
  EXPECT_EQ(dos_return_fade_counters(e)[kDosFadeStartedNone], 1u);
}

TEST_F(DosFade, FromBlackLevelsEachFrameAndEndsAtItsDueTime) {
  dos_request_return_fade(e, 1);
  ASSERT_EQ(dos_return_fade_start(e, &palette, nullptr, kStart), 1);
  for (uint8_t c : palette.rgb) ASSERT_EQ(c, 0) << "black at once";
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].mark, "R:0238:1B44");
  EXPECT_EQ(reports[0].argument, 1);
  EXPECT_EQ(dos_return_fade_end_time(e), at(30));
  // One microsecond before frame 15 is due the fade is still running on frame 14, and the next
  // call moves it on.
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(15) - 1), 1);
  // Each component is the rounded mix of start and end colour, here with weight 33885 for the end
  // and 0 as the black start. An end value of 63 gives (2134755 + 32768) / 65536 = 33. The weight
  // is above half of 65535 at half the frames, so the ramp is not linear.
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(15)), 1);
  for (int32_t i = 0; i < 768; ++i)
    ASSERT_EQ(palette.rgb[i], (0u * (65535u - 33885u) + map.rgb[i] * 33885u + 32768u) / 65536u) << i;
  // Two frames at one time step once.
  const uint32_t changes = palette.changes;
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(15) + 3), 1);
  EXPECT_EQ(palette.changes, changes);
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(29)), 1);
  // Entry 63 has red 63, and 4159961 / 65536 already truncates to 63, so the brightest value is
  // reached before the last frame.
  EXPECT_EQ(palette.rgb[3 * 63], (63u * 65511u + 32768u) / 65536u);
  // At 30 frames or later: the end palette, reported at the due time.
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(31) + 777), 0);
  EXPECT_EQ(std::memcmp(palette.rgb, map.rgb, 768), 0);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].name, "return_fade_end");
  EXPECT_EQ(reports[1].mark, "R:0238:1C86");
  EXPECT_EQ(reports[1].value, 30u);
  EXPECT_EQ(reports[1].argument, 30);
  EXPECT_EQ(reports[1].time, at(30));
  EXPECT_EQ(dos_return_fade_pending(e), 0);
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(40)), 0) << "none runs";
  const uint32_t* counters = dos_return_fade_counters(e);
  EXPECT_EQ(counters[kDosFadeStartedBlack], 1u);
  EXPECT_EQ(counters[kDosFadeEnded], 1u);
  EXPECT_EQ(counters[kDosFadeAbandoned], 0u);
}

TEST_F(DosFade, FromAPaletteAndALongPause) {
  DosPalette showing{};
  std::memset(showing.rgb, 40, sizeof showing.rgb);
  dos_request_return_fade(e, 2);
  ASSERT_EQ(dos_return_fade_start(e, &palette, &showing, kStart), 2);
  EXPECT_EQ(reports.back().mark, "R:0238:1BEB");
  EXPECT_EQ(std::memcmp(palette.rgb, showing.rgb, 768), 0) << "starts from the colours showing";
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(1)), 1);
  // Component 1 is the green of colour 0, on its way from 40 to 63: (2531040 + 142317 + 32768) /
  // 65536 = 41 after one frame.
  EXPECT_EQ(palette.rgb[1], (40u * (65535u - 2259u) + 63u * 2259u + 32768u) / 65536u);
  const uint32_t changes = palette.changes;
  EXPECT_EQ(dos_return_fade_frame(e, &palette, kStart + 3600000000ull), 0) << "straight to the end";
  // An hour has passed in one call, and a single palette change shows that the missed frames are
  // skipped, not replayed.
  EXPECT_EQ(palette.changes, changes + 1);
  EXPECT_EQ(std::memcmp(palette.rgb, map.rgb, 768), 0);
  // Kind 2 without another palette starts from the palette's own colours.
  dos_request_return_fade(e, 2);
  // The fade before ended at map, so start and end colours are the same here.
  ASSERT_EQ(dos_return_fade_start(e, &palette, nullptr, kStart), 2);
  EXPECT_EQ(std::memcmp(palette.rgb, map.rgb, 768), 0);
}

TEST_F(DosFade, AStartWhileRunningAbandonsFirst) {
  dos_request_return_fade(e, 1);
  dos_return_fade_start(e, &palette, nullptr, kStart);
  dos_return_fade_frame(e, &palette, at(7));
  dos_request_return_fade(e, 2);
  DosPalette showing{};
  std::memset(showing.rgb, 9, sizeof showing.rgb);
  // The palette holds the half-faded colours of frame 7 at this point. Abandoning has to put the
  // old end palette back before the new fade takes its target, or the new fade would end at those
  // dim colours.
  ASSERT_EQ(dos_return_fade_start(e, &palette, &showing, at(8)), 2);
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[1].name, "return_fade_abandon");
  EXPECT_EQ(reports[1].mark, "R:0000:04AA");
  // No frame call came at at(8), so the count is the last frame stepped to, while the time is that
  // of the new start.
  EXPECT_EQ(reports[1].value, 7u) << "the old fade's frames done";
  EXPECT_EQ(reports[1].argument, 7);
  EXPECT_EQ(reports[1].time, at(8));
  EXPECT_EQ(reports[2].name, "return");
  EXPECT_EQ(reports[2].argument, 2);
  // The new fade arrives at the old one's end palette, from the colours showing.
  EXPECT_EQ(dos_return_fade_frame(e, &palette, at(8) + 2000000), 0);
  EXPECT_EQ(std::memcmp(palette.rgb, map.rgb, 768), 0);
  // Abandoning gives the end palette at once; with none running it does nothing.
  dos_request_return_fade(e, 1);
  dos_return_fade_start(e, &palette, nullptr, at(100));
  dos_return_fade_abandon(e, &palette, at(101));
  EXPECT_EQ(std::memcmp(palette.rgb, map.rgb, 768), 0);
  EXPECT_EQ(dos_return_fade_pending(e), 0);
  const size_t n = reports.size();
  const uint32_t changes = palette.changes;
  dos_return_fade_abandon(e, &palette, at(102));
  EXPECT_EQ(reports.size(), n);
  EXPECT_EQ(palette.changes, changes);
  // One was abandoned by the second start and one by the explicit call; the call with none running
  // adds nothing. The one that ended is the kind 2 fade.
  EXPECT_EQ(dos_return_fade_counters(e)[kDosFadeAbandoned], 2u);
  EXPECT_EQ(dos_return_fade_counters(e)[kDosFadeStartedBlack], 2u);
  EXPECT_EQ(dos_return_fade_counters(e)[kDosFadeEnded], 1u);
}

TEST(DosFadeInstances, DurationsAndTheResetsWiring) {
  const struct {
    int32_t index;
    double seconds;
  } instances[] = {{0, 0.43}, {1, 0.50}, {2, 0.53}};
  for (const auto& k : instances) {
    DosTestEngine e(k.index);
    dos_engine_reset(e);
    std::vector<FadeReport> reports;
    dos_seq_set_engine_observer(e, fade_test_observe, &reports);
    DosPalette p{};
    std::memset(p.rgb, 50, sizeof p.rgb);
    dos_request_return_fade(e, 1);
    ASSERT_EQ(dos_return_fade_start(e, &p, nullptr, 1000), 1);
    // Starting at 1000 instead of 0 shows that the length does not depend on the start time.
    const uint64_t span = dos_return_fade_end_time(e) - 1000;
    // On instance 0 the 30 frames take 428032 us; 42.8 rounds to 43, and 43 / 100.0 is the same
    // double as the literal 0.43, so the exact comparison holds.
    EXPECT_EQ(std::round(span / 10000.0) / 100.0, k.seconds) << "instance " << k.index << ": " << span << " us";
    EXPECT_EQ(span, fade_test_due(dos_refresh_ticks(e), 0, 30));
    EXPECT_EQ(dos_return_fade_frame(e, &p, 1000 + span - 1), 1);
    EXPECT_EQ(dos_return_fade_frame(e, &p, 1000 + span), 0);
    ASSERT_EQ(reports.size(), 2u) << "through the engine's observer after its reset";
    EXPECT_EQ(reports[1].time, 1000 + span);
    // The reset clears the fade and the named counters but keeps the observer.
    dos_named_counter_next(e, "border");
    // This request is left untaken on purpose: a start would already have set the kind to -1, and
    // the reset would have nothing to clear.
    dos_request_return_fade(e, 2);
    dos_engine_reset(e);
    EXPECT_EQ(dos_return_fade_kind(e), -1);
    EXPECT_EQ(dos_return_fade_counters(e)[kDosFadeEnded], 0u);
    EXPECT_EQ(dos_named_counter_value(e, "border"), 0u);
    dos_return_fade_report(e, "x", "-", 1, 2, 3);
    EXPECT_EQ(reports.size(), 3u);
  }
}

TEST_F(DosFade, ClearKeepsTheNamedCounters) {
  dos_named_counter_next(e, "newspaper");
  dos_request_return_fade(e, 1);
  dos_return_fade_start(e, &palette, nullptr, kStart);
  // The fade is still running here, so the clear has both a fade and a start counter to remove.
  // Only the reset further down also zeroes the named counters.
  dos_return_fade_clear(e);
  EXPECT_EQ(dos_return_fade_pending(e), 0);
  EXPECT_EQ(dos_return_fade_counters(e)[kDosFadeStartedBlack], 0u);
  EXPECT_EQ(dos_named_counter_value(e, "newspaper"), 1u);
  dos_return_fade_reset(e);
  EXPECT_EQ(dos_named_counter_value(e, "newspaper"), 0u);
  const size_t n = reports.size();
  // The null mark has to arrive as text, because the observer builds a std::string from it and a
  // null pointer there is undefined behaviour. The numbers are frame, time and value, in that
  // order.
  dos_return_fade_report(e, "x", nullptr, 1, 2, 3);
  EXPECT_EQ(reports.size(), n + 1) << "the observer stays";
  EXPECT_EQ(reports.back().mark, "-") << "no mark reads as the sequencer's none";
  EXPECT_EQ(reports.back().value, 1u);
  EXPECT_EQ(reports.back().time, 2u);
  EXPECT_EQ(reports.back().argument, 3);
  dos_return_fade_set_observer(e, nullptr, nullptr);
  dos_return_fade_report(e, "x", "-", 1, 2, 3);
  EXPECT_EQ(reports.size(), n + 1);
}

// A map palette faded in from black on the front screen; the VGA canvas at frames 0, 6, ... 30.
TEST(DosFadeGolden, PaletteAfterEachFadeStepOnTheVgaCanvas) {
  DosTestEngine e(0);
  dos_engine_reset_screens(e);
  DosScreen* front = dos_front_screen(e);
  // The page is drawn once, before the fade; from here on only the palette changes between the
  // pictures.
  dos_test_block_page(&front->pages[0], 20, 12, 0, 16);
  dos_test_ramp_palette(&front->palette);
  dos_request_return_fade(e, 1);
  ASSERT_EQ(dos_return_fade_start(e, &front->palette, nullptr, 0), 1);
  std::vector<uint32_t> strip;
  // Frame 0 shows the black start and frame 30 ends the fade, which is why none is pending
  // afterwards. Six pictures of 200 lines make the 1200 of the golden.
  for (uint32_t f : {0u, 6u, 12u, 18u, 24u, 30u}) {
    // The 17024 ticks must match the refresh period of instance 0, or the steps would land on
    // other frames than those listed.
    dos_return_fade_frame(e, &front->palette, fade_test_due(17024, 0, f));
    dos_compose_replica(e);
    strip.insert(strip.end(), e->frame.replica.pixels, e->frame.replica.pixels + 320 * 200);
  }
  EXPECT_EQ(dos_return_fade_pending(e), 0);
  dos_expect_golden(strip.data(), 320, 1200, "return_fade_vga.png");
}
