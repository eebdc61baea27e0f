// The effects of a sequence player: fades levelled frame by frame from their first frame (a frame
// later on a fresh buffer), cycles stepping on their period, the order of the palette changes on
// one frame, dissolves that finish at once or copy each pixel once over their frames, and the
// palette after each fade step on the VGA canvas against a golden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "dos/core/seq/dos_seq.h"
#include "dos/core/seq/dos_timing.h"
#include "dos/core/surface/dos_frame.h"
#include "dos_golden.h"
#include "dos_seq_fixture.h"

namespace {

// Source black, target white: component = round(63 x level / 65536).
uint8_t effects_level_value(uint32_t level) { return static_cast<uint8_t>((63u * level + 32768u) >> 16); }

// Entry i is (i, i, i) for the colours a cycle turns, so their order shows in the red component.
void effects_index_palette(DosPalette* p) {
  // Components have 6 bits, so the values repeat from entry 64 on. The cycles tested here stay
  // below that, where red names the entry a colour came from.
  for (int32_t i = 0; i < 256; ++i) std::memset(p->rgb + 3 * i, i & 63, 3);
}

class DosSeqEffectsTest : public DosSeqTest {
 protected:
  DosScreen* screen() { return dos_front_screen(engine); }
  // Waits until frame `from`, then sets the effect, then ends on its wait's end.
  void effect_at(uint32_t from, std::function<void(DosSequencePlayer*)> set) {
    // The script is entered at the start, again at frame `from` where the effect is set, and a
    // third time when the effect's own wait ends. That is why the tests read entries[2] for the
    // last frame. The value is captured by copy because the step runs after this function has
    // returned.
    step([from](DosSequencePlayer* p, int32_t) { return dos_seq_wait_until(p, from, nullptr), 1; });
    step([set](DosSequencePlayer* p, int32_t) { return set(p), 1; });
  }
};

}  // namespace

TEST_F(DosSeqEffectsTest, FadeLevelsFromItsFirstFrameToItsLast) {
  DosPalette white{};
  std::memset(white.rgb, 63, sizeof white.rgb);
  const struct {
    uint8_t used;
    uint32_t first, last;
  } cases[] = {{1, 101, 112}, {0, 102, 113}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.used ? "used buffer" : "fresh buffer");
    DosFadeBuffer buffer{};
    buffer.used = c.used;
    script = DosSeqScript{};
    // Each case needs its own init, since the player takes its fade buffer here. The palette is
    // blacked afterwards so that both cases start from the same source.
    dos_seq_init(engine, &player, dos_seq_script_routine, screen(), &buffer, &script);
    std::memset(screen()->palette.rgb, 0, 768);
    effect_at(100, [&white](DosSequencePlayer* p) { dos_seq_fade(p, &white, 2, "O3:0100"); });
    dos_seq_start(&player, 1, 0);
    dos_seq_advance(&player, at(100));
    // The fade marks the buffer as used on the frame it is set, before its first level is shown.
    EXPECT_EQ(buffer.used, 1);
    // The loop runs past both last frames, so it also shows that a finished fade leaves the
    // palette alone.
    for (uint32_t f = 101; f <= 114; ++f) {
      const uint32_t changes = screen()->palette.changes;
      dos_seq_advance(&player, at(f));
      const bool levelled = f >= c.first && f <= c.last;
      EXPECT_EQ(screen()->palette.changes, changes + (levelled ? 1 : 0)) << "frame " << f;
      // Levels are counted from 1: on a used buffer, frame 106 is level 6 of 12. Before the first
      // frame the source still shows, and after the last the full level stays.
      const uint32_t level = f < c.first ? 0 : dos_fade_level(std::min(f, c.last) - c.first + 1, 12);
      EXPECT_EQ(screen()->palette.rgb[0], effects_level_value(level)) << "frame " << f;
      EXPECT_EQ(screen()->palette.rgb[767], effects_level_value(level)) << "frame " << f;
      EXPECT_EQ(player.fade.active, f < c.last ? 1 : 0) << "frame " << f;
    }
    ASSERT_EQ(script.entries.size(), 3u);
    EXPECT_EQ(script.entries[2].frame, c.last) << "entered again on the fade's last frame";
    EXPECT_EQ(screen()->palette.rgb[0], 63) << "at the full target";
  }
}

TEST_F(DosSeqEffectsTest, AnAdvanceOverAFadeAppliesOnlyTheLastLevel) {
  DosPalette white{};
  std::memset(white.rgb, 63, sizeof white.rgb);
  DosFadeBuffer buffer{};
  buffer.used = 1;
  dos_seq_init(engine, &player, dos_seq_script_routine, screen(), &buffer, &script);
  std::memset(screen()->palette.rgb, 0, 768);
  effect_at(100, [&white](DosSequencePlayer* p) { dos_seq_fade(p, &white, 2, nullptr); });
  dos_seq_start(&player, 1, 0);
  dos_seq_advance(&player, at(100));
  const uint32_t changes = screen()->palette.changes;
  // Ten levels are due between frames 100 and 110, but the palette is written once, with level 10
  // of 12.
  dos_seq_advance(&player, at(110));
  EXPECT_EQ(screen()->palette.changes, changes + 1);
  EXPECT_EQ(screen()->palette.rgb[0], effects_level_value(dos_fade_level(10, 12)));
  // A fade of 0 steps changes nothing and waits 0 frames.
  script = DosSeqScript{};
  // Only the low byte of the step count is used, so 256 gives 0 steps and the sequence is entered
  // for the third time on frame 3 itself.
  effect_at(3, [&white](DosSequencePlayer* p) { dos_seq_fade(p, &white, 256, nullptr); });
  dos_seq_start(&player, 1, 0);
  const uint32_t before = screen()->palette.changes;
  dos_seq_advance(&player, at(3));
  EXPECT_EQ(script.entries.size(), 3u);
  EXPECT_EQ(screen()->palette.changes, before);
  EXPECT_EQ(player.fade.active, 0);
}

TEST_F(DosSeqEffectsTest, ACycleStepsOnItsPeriod) {
  effects_index_palette(&screen()->palette);
  effect_at(20, [](DosSequencePlayer* p) {
    // Of the speed 0x105 only the low byte 5 counts, so a cycle started at frame 20 steps at 25,
    // 30, 35 and 40.
    EXPECT_EQ(dos_seq_cycle_setup(p, 2, 0x105, 10, 13, "O4:0200"), 1);
    dos_seq_cycle_start(p, 2, nullptr);
    // The long wait holds the sequence open beyond the frames checked below.
    dos_seq_wait(p, 1000, nullptr);
  });
  dos_seq_start(&player, 1, 0);
  dos_seq_advance(&player, at(20));
  // Slots are numbered from 1, so slot 2 is cycles[1].
  EXPECT_EQ(player.cycles[1].speed, 5) << "the low byte";
  uint32_t changes = screen()->palette.changes;
  dos_seq_advance(&player, at(24));
  EXPECT_EQ(screen()->palette.changes, changes) << "no step before frame 25";
  // The steps due at 25, 30 and 35 are applied together, as one palette change.
  dos_seq_advance(&player, at(37));
  EXPECT_EQ(screen()->palette.changes, changes + 1) << "three steps in one event (at 35)";
  // Each step moves the colours one entry up and brings the last back to the first. After three,
  // the colour of entry 10 is at 13 and that of 11 is at 10.
  const uint8_t moved3[] = {11, 12, 13, 10};  // up the range three entries
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(screen()->palette.rgb[3 * (10 + i)], moved3[i]) << i;
  EXPECT_EQ(screen()->palette.rgb[3 * 9], 9);
  EXPECT_EQ(screen()->palette.rgb[3 * 14], 14);
  changes = screen()->palette.changes;
  dos_seq_advance(&player, at(39));
  EXPECT_EQ(screen()->palette.changes, changes);
  dos_seq_advance(&player, at(40));
  // The range has four entries, so four steps restore the starting order.
  EXPECT_EQ(screen()->palette.rgb[3 * 10], 10) << "the fourth step comes round";
  const auto names_now = names();
  EXPECT_NE(names_now.find("cycle_setup 2 @20 cycle_start 2 @20"), std::string::npos) << names_now;
}

TEST_F(DosSeqEffectsTest, CycleStartBackwardsStopAndRefusedSetups) {
  effects_index_palette(&screen()->palette);
  effect_at(0, [](DosSequencePlayer* p) {
    EXPECT_EQ(dos_seq_cycle_setup(p, 3, 2, 30, 33, nullptr), 1);
    // The sign gives the direction and the size gives the slot, so -3 turns slot 3 backwards.
    dos_seq_cycle_start(p, -3, nullptr);
    EXPECT_EQ(dos_seq_cycle_setup(p, 4, 2, 40, 40, nullptr), 0) << "first = last";
    // Slots 9 and 0 do not exist. These setups, like the start of 9 and the stop of -1 below, have
    // no effect.
    EXPECT_EQ(dos_seq_cycle_setup(p, 9, 2, 40, 44, nullptr), 0);
    EXPECT_EQ(dos_seq_cycle_setup(p, 0, 2, 40, 44, nullptr), 0);
    dos_seq_cycle_start(p, 9, nullptr);
    dos_seq_cycle_stop(p, -1, nullptr);
    EXPECT_EQ(dos_seq_cycle_setup(p, 5, 0, 50, 53, nullptr), 1);
    dos_seq_cycle_start(p, 5, nullptr);  // speed 0: never turns
    dos_seq_wait(p, 100, nullptr);
  });
  dos_seq_start(&player, 1, 0);
  // Only accepted calls are noted, so the refused ones are missing from the list. The zero-speed
  // setup and its start are in it, although that slot does not run.
  EXPECT_EQ(names(), "start 1 @0 wait_until 0 @0 cycle_setup 3 @0 cycle_start -3 @0 cycle_setup 5 @0 "
                     "cycle_start 5 @0 wait 100 @0");
  EXPECT_EQ(dos_data_counter(22), 0u) << "refused silently";
  EXPECT_EQ(player.cycles[2].direction, -1);
  EXPECT_EQ(player.cycles[2].cycle.direction, -1);
  EXPECT_EQ(player.cycles[4].running, 0);
  dos_seq_advance(&player, at(2));
  // Speed 2 gives the first step at frame 2. Backwards, entry 30 takes the colour of 31, and the
  // colour of 30 goes round to entry 33.
  const uint8_t down1[] = {31, 32, 33, 30};  // down the range one entry
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(screen()->palette.rgb[3 * (30 + i)], down1[i]) << i;
  EXPECT_EQ(screen()->palette.rgb[3 * 50], 50);
  // Stopping the player stops the cycle and leaves its colours.
  dos_seq_abandon(&player, at(3));
  EXPECT_EQ(player.cycles[2].running, 0);
  dos_seq_advance(&player, at(10));
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(screen()->palette.rgb[3 * (30 + i)], down1[i]) << i;
}

// A fade's last level and the steps of slots 1 and 2 on the same frame: the fade first, then the
// slots by number; the ranges overlap on 12 and 13, where slot 2 wins.
TEST_F(DosSeqEffectsTest, AFadeThenTheCyclesBySlotOnOneFrame) {
  effects_index_palette(&screen()->palette);
  DosPalette target{};
  std::memset(target.rgb, 40, sizeof target.rgb);
  DosFadeBuffer buffer{};
  buffer.used = 1;
  dos_seq_init(engine, &player, dos_seq_script_routine, screen(), &buffer, &script);
  effect_at(10, [&target](DosSequencePlayer* p) {
    // Slot 2 is set up and started before slot 1, so the result shows that the slot number decides
    // and not the order of starting.
    dos_seq_cycle_setup(p, 2, 6, 12, 15, nullptr);
    dos_seq_cycle_setup(p, 1, 6, 10, 13, nullptr);
    dos_seq_cycle_start(p, 2, nullptr);
    dos_seq_cycle_start(p, 1, nullptr);
    dos_seq_fade(p, &target, 1, nullptr);  // frames 11 to 16
  });
  dos_seq_start(&player, 1, 0);
  dos_seq_advance(&player, at(10));
  const uint32_t changes = screen()->palette.changes;
  dos_seq_advance(&player, at(16));
  // One change each for the fade's last level, slot 1 and slot 2.
  EXPECT_EQ(screen()->palette.changes, changes + 3);
  // The fade first makes every entry 40. Slot 1 then writes 13, 10, 11, 12 to entries 10 to 13,
  // and slot 2 writes 15, 12, 13, 14 to 12 to 15. The cycles put back the colours they took before
  // the fade; turning the faded palette would give only 40s.
  const uint8_t want[] = {40, 40, 13, 10, 15, 12, 13, 14, 40, 40};  // from entry 8
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(screen()->palette.rgb[3 * (8 + i)], want[i]) << "entry " << 8 + i;
}

TEST_F(DosSeqEffectsTest, DissolvesThatCompleteAtOnce) {
  dos_test_fill(&screen()->pages[1], 0, 0, 320, 200, 5);
  const struct {
    int32_t page;
    uint16_t speed;
    uint8_t copied;
  } cases[] = {{1, 0, 5}, {0, 11, 0}, {4, 11, 0}, {-1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.page) + " speed " + std::to_string(c.speed));
    // Page 0 is cleared for each case, or the 5s copied by the first would still be there in the
    // others.
    dos_test_fill(&screen()->pages[0], 0, 0, 320, 200, 0);
    script = DosSeqScript{};
    step([c](DosSequencePlayer* p, int32_t) { return dos_seq_dissolve(p, c.page, c.speed, nullptr), 1; });
    dos_seq_start(&player, 1, 0);
    ASSERT_EQ(script.entries.size(), 2u) << "entered again within the start";
    EXPECT_EQ(script.entries[1].frame, 0u);
    EXPECT_EQ(player.dissolve.active, 0);
    EXPECT_EQ(screen()->pages[0].pixels[0], c.copied);
    EXPECT_EQ(screen()->pages[0].pixels[63999], c.copied);
  }
}

TEST_F(DosSeqEffectsTest, ADissolveCopiesEachPixelOnceOverItsFrames) {
  DosSurface& source = screen()->pages[3];
  // Values run from 1 to 251, so a 0 on the front page can only be a pixel not yet copied. Because
  // 320 is no multiple of 251, neighbouring rows differ and a pixel copied from the wrong row
  // shows.
  for (int32_t i = 0; i < 64000; ++i) source.pixels[i] = static_cast<uint8_t>(1 + i % 251);
  const uint32_t F = 30;
  effect_at(F, [](DosSequencePlayer* p) { dos_seq_dissolve(p, 3, 11, nullptr); });
  dos_seq_start(&player, 1, 0);
  dos_seq_advance(&player, at(F));
  const DosSurface& shown = screen()->pages[0];
  // At 800 pixels a frame, the 64000 take 80 frames. The 81st advance checks that nothing more
  // happens after the end.
  for (uint32_t k = 1; k <= 81; ++k) {
    dos_seq_advance(&player, at(F + k));
    int32_t copied = 0;
    for (int32_t i = 0; i < 64000; ++i) {
      if (shown.pixels[i] == 0) continue;
      ASSERT_EQ(shown.pixels[i], source.pixels[i]) << "pixel " << i;
      ++copied;
    }
    ASSERT_EQ(copied, std::min<int32_t>(800 * static_cast<int32_t>(k), 64000)) << "after frame " << F + k - 1;
    ASSERT_EQ(player.dissolve.active, k < 80 ? 1 : 0) << k;
  }
  ASSERT_EQ(script.entries.size(), 3u);
  EXPECT_EQ(script.entries[2].frame, F + 80);
  EXPECT_EQ(player.dissolve.active, 0);
}

// The back screen's palette faded to a warm one in three steps; the VGA canvas after each step.
TEST_F(DosSeqEffectsTest, PaletteAfterEachFadeStepOnTheVgaCanvas) {
  DosScreen* front = screen();
  DosSurface* page = &front->pages[0];
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) page->pixels[y * 320 + x] = static_cast<uint8_t>((y / 12) * 16 + x / 20);
  // The pixels were written directly, so the page has to be marked as changed by hand.
  dos_surface_dirty(page, 0, 0, 320, 200);
  dos_test_ramp_palette(&front->palette);
  DosPalette warm{};
  // Red is full, green rises from 0 to 63 and blue falls from 31 to 0, so each component stays
  // within 6 bits.
  for (int32_t i = 0; i < 256; ++i) {
    warm.rgb[3 * i] = 63;
    warm.rgb[3 * i + 1] = static_cast<uint8_t>(i / 4);
    warm.rgb[3 * i + 2] = static_cast<uint8_t>((255 - i) / 8);
  }
  DosFadeBuffer buffer{};
  buffer.used = 1;
  dos_seq_init(engine, &player, dos_seq_script_routine, front, &buffer, &script);
  effect_at(0, [&warm](DosSequencePlayer* p) { dos_seq_fade(p, &warm, 3, nullptr); });  // frames 1 to 18
  dos_seq_start(&player, 1, 0);
  std::vector<uint32_t> strip;
  // These are the last frames of the three 6-frame steps; the third shows the target itself.
  for (uint32_t f : {6u, 12u, 18u}) {
    dos_seq_advance(&player, at(f));
    // Composing has to follow each advance, because the replica's pixels are what goes into the
    // strip. Three pictures of 200 lines make the 600 lines compared below.
    dos_compose_replica(engine);
    strip.insert(strip.end(), engine->frame.replica.pixels, engine->frame.replica.pixels + 320 * 200);
  }
  // The last level must reach the target exactly, with no rounding difference left in any of the
  // 768 bytes.
  EXPECT_EQ(std::memcmp(front->palette.rgb, warm.rgb, 768), 0);
  dos_expect_golden(strip.data(), 320, 600, "seq_fade_vga.png");
}
