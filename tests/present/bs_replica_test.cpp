// The Birth replica on the rule set's Birth in the machine: the start's refusals and what it copies,
// stepping (never backwards), and the item operations: fades level by level, swaps, captions with
// their shadows, colour tables, and the game's own colour-10 failure kept as it is.
#include "bs_birth_fixture.h"

namespace {

using BsrEntry = GameRules::MovieEntry;

// A scene of picture 128 swapped in at 91 and a FadeOut of 8 steps over 100 to 124.
std::vector<BsrEntry> bsr_fade_script() {
  // An entry is its kind, rectangle, first frame, last frame and four parameters. The fade's are 8
  // steps, first colour 0 and 32 colours; its 24 frames make 3 frames a step.
  return {{6, {0, 0, 0, 0}, 90, 90, {128, 0, 0, 0}},
          {9, {0, 0, 0, 0}, 91, 91, {0, 32, 1, 0}},
          {4, {0, 0, 0, 0}, 100, 124, {8, 0, 32, 0}}};
}

// One caption of list 139 at 1000 to 1005 with the flags and colour, after a picture swapped in; the
// game's font number is 17 already (no SetFont: the text size stays the port's).
std::vector<BsrEntry> bsr_caption_script(int16_t flags, int16_t colour) {
  // The swap at 999 puts a picture on the canvas first, so there is something to restore when the
  // caption ends at 1005.
  return {{6, {0, 0, 0, 0}, 998, 998, {128, 0, 0, 0}},
          {9, {0, 0, 0, 0}, 999, 999, {0, 32, 1, 0}},
          {7, {16, 84, 496, 124}, 1000, 1005, {139, 1, flags, colour}}};
}

// The pair in a script message is the item's index and the value refused. The frame and item after
// it stay 1000 and 0, because the script is checked before any item is run: SetFont 4 in the
// second entry gives (1, 4) at item 0.
TEST_F(BsBirthTest, StartRefusalsHaveTheirTexts) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    std::string message;
  };
  const std::vector<BsrEntry> birth = GameRules::birth_shape(1000);
  const Case cases[] = {
      {"16-colour mode", [] { gg_write16(gg::g_is16ColorDisplay, 0, 1); }, "not the 256-colour path (BRIEF-bs.md 3.5)"},
      {"monochrome", [] { gg_write16(gg::g_monochromeMode, 0, 1); }, "not the 256-colour path (BRIEF-bs.md 3.5)"},
      {"a rectangle off (0, 0)", [&] { build(birth, W16Rect{8, 0, 512, 320}); }, "the start's inputs are refused"},
      {"129 items", [&] { vm_write16(vm_far_add(machine_.player, 20), 129); }, "the script cannot be read"},
      {"no items", [&] { vm_write16(vm_far_add(machine_.player, 20), 0); }, "the script cannot be read"},
      {"LoadClut 134", [&] {
         std::vector<BsrEntry> s = birth;
         s[0].param[0] = 134;
         build(s);
       },
       "the script: LoadClut of an unknown table (0, 134) at frame 1000 item 0"},
      {"a picture of another base", [&] {
         std::vector<BsrEntry> s = birth;
         s[2].param[2] = 72;
         build(s);
       },
       "the script: a picture the store does not hold (2, 128) at frame 1000 item 0"},
      {"SetFont 4", [&] {
         std::vector<BsrEntry> s = birth;
         s[1].param[0] = 4;
         build(s);
       },
       "the script: SetFont of a font id other than 3 or 8 (1, 4) at frame 1000 item 0"},
      {"a fill item", [&] { build({{8, {0, 0, 0, 0}, 1000, 1000, {1, 0, 0, 0}}}); },
       "the script: an item type the replica does not hold (0, 8) at frame 1000 item 0"},
      {"a movie palette of no block", [&] { vm_write16(vm_far_add(machine_.player, 34), 0x7770); },
       "the movie palette cannot be read"},
      {"a log palette too short", [&] {
         // 900 bytes cannot hold 256 colours of four bytes each.
         uint16_t h = 0;
         birth_machine_block(900, &h);
         gg_write16(gg::g_hGodLogPalette, 0, h);
       },
       "the god log palette cannot be read"},
      {"no god palette", [] { gg_write16(gg::g_hGodPalette, 0, 0); }, "no god palette"},
      {"an unknown window", [&] { vm_write16(machine_.port, 0x2666); }, "the movie window"},
      {"the store closed", [] { bs_assets_close(); }, "the start's inputs are refused"},
  };
  for (const Case& c : cases) {
    // Every case begins with the accepted script, so the edit is its one difference; an edit that
    // calls build itself replaces the machine once more.
    build(birth);
    c.edit();
    EXPECT_EQ(start(), c.message) << c.what;
    // A refused start leaves the slot empty, not a half-made replica.
    EXPECT_EQ(slot_.replica, nullptr) << c.what;
    // The last edit closes the store; it is opened again for whatever runs next.
    if (bs_assets_status() != kBsOpen) ASSERT_EQ(bs_assets_open(), 0);
  }
}

TEST_F(BsBirthTest, StartCopiesTheGamesMovieWindowAndPalettes) {
  // Four different colours on the window's second row, put on the screen before the start, which
  // copies the window's pixels. Column 2 must then hold 52 in the canvas, while the rest keeps the
  // fixture's colour 3.
  for (int32_t x = 0; x < 4; ++x) screen_at(kWindowX + x, kWindowY + 1) = static_cast<uint8_t>(50 + x);
  build(GameRules::birth_shape(1000));
  ASSERT_EQ(start(), "");
  const BirthReplica& r = replica();
  EXPECT_EQ(r.item_count, 78);
  EXPECT_EQ(r.width, 512);
  EXPECT_EQ(r.height, 320);
  EXPECT_EQ(r.pixels[0], 3);
  EXPECT_EQ(r.pixels[512 + 2], 52);
  // 256 colours less the 20 the system keeps for itself.
  EXPECT_EQ(r.realised_count, 236);
  EXPECT_EQ(r.mapped, 1);
  EXPECT_EQ(slot_.window, window_);
  EXPECT_EQ(slot_.player, machine_.player);
  EXPECT_EQ(r.movie_palette_size, 1024);
  EXPECT_EQ(r.fonts[17], font_);
  EXPECT_EQ(r.text_size, kBirthMachineTextSize);
  EXPECT_EQ(r.clut_bytes[0], 256);
  EXPECT_EQ(r.ports[1].width, 512);
  EXPECT_EQ(r.ports[1].height, 320);
  // No fade has been applied yet; 0 would name the first item.
  EXPECT_EQ(r.last_fade_item, -1);
  uint8_t rgb[3];
  birth_machine_colour(5, rgb);
  EXPECT_EQ(r.game_palette[4 * 5], rgb[0]);
  // The game's palette has four bytes a colour and the screen's three, and a game colour reaches
  // the screen through index_map; indexing the screen palette directly would read another colour.
  EXPECT_EQ(r.screen_palette[3 * r.index_map[5] + 1], rgb[1]);
}

TEST_F(BsBirthTest, AStepBackwardsAnswersOneAndDrawsNothing) {
  build(GameRules::birth_shape(1000));
  ASSERT_EQ(start(), "");
  BirthReplica& r = replica();
  // Runs every frame up to and including 1001, so position.frame, the next one to run, is 1002
  // afterwards.
  EXPECT_EQ(bs_replica_run_to(&r, 1001), 0);
  EXPECT_EQ(r.shown_picture, 128);
  const uint32_t draws = r.draws;
  EXPECT_EQ(draws, 1u) << "the swap's blit";
  // Frame 1000 is already behind: the answer is 1, which is no failure, and the replica can still
  // go on. Asking for the last frame run answers 0 and draws nothing either.
  EXPECT_EQ(bs_replica_run_to(&r, 1000), 1);
  EXPECT_EQ(bs_replica_run_to(&r, 1001), 0) << "already there";
  EXPECT_EQ(r.draws, draws);
  EXPECT_EQ(r.position.frame, 1002);
  // The end of the script: the last of the eight pictures, 128 to 135, with its caption already
  // cleared.
  EXPECT_EQ(bs_replica_run_to(&r, 1479), 0) << r.message;
  EXPECT_EQ(r.shown_picture, 135);
  EXPECT_EQ(r.shown_caption, 0);
  EXPECT_EQ(r.failed, 0);
}

TEST_F(BsBirthTest, FadeOutOfEightStepsFollowsItsLevels) {
  build(bsr_fade_script());
  ASSERT_EQ(start(90), "");
  BirthReplica& r = replica();
  // Stops just before the fade, to note the full colour and the number of palette changes to
  // compare with.
  ASSERT_EQ(bs_replica_run_to(&r, 99), 0);
  const uint8_t full = r.screen_palette[3 * r.index_map[3]];
  const uint8_t snapshot = r.movie_palette[4 * 3];
  ASSERT_EQ(full, snapshot);
  // A colour too dark would give equal values at neighbouring levels, and a wrong level could
  // pass.
  ASSERT_GT(full, 16);
  const uint32_t sets = r.palette_sets;
  ASSERT_EQ(bs_replica_run_to(&r, 100), 0);
  EXPECT_EQ(r.palette_sets, sets) << "nothing at the fade's first frame";
  // Frame: the level applied (8 - (f - 100) / 3).
  const int32_t levels[][2] = {{101, 8}, {102, 8}, {103, 7}, {105, 7}, {106, 6},
                               {112, 4}, {121, 1}, {123, 1}, {124, 0}};
  // At frame 106, (106 - 100) / 3 is 2, so the level is 8 - 2 = 6. The replica runs on from row to
  // row, so the frames must rise.
  for (const auto& l : levels) {
    ASSERT_EQ(bs_replica_run_to(&r, l[0]), 0);
    EXPECT_EQ(r.last_fade_level, l[1]) << "frame " << l[0];
    // Each level is taken from the snapshot, not from the faded colour before it, so rounding does
    // not pile up. A snapshot of 200 at level 4 gives 800 / 8 = 100.
    EXPECT_EQ(r.screen_palette[3 * r.index_map[3]], static_cast<int16_t>(l[1] * snapshot) / 8) << "frame " << l[0];
  }
  EXPECT_EQ(r.screen_palette[3 * r.index_map[0] + 1], 0) << "black at its end";
  // The fade is item 2 of its script, here and in the next test, and fades[2] is its slot.
  EXPECT_EQ(r.fades[2].active, 0);
  const uint32_t after = r.palette_sets;
  ASSERT_EQ(bs_replica_run_to(&r, 130), 0);
  EXPECT_EQ(r.palette_sets, after) << "the slot has ended";
}

TEST_F(BsBirthTest, AFadeInWhoseFramesDoNotDivideIntoItsSteps) {
  // 11 frames over 4 steps: 2 frames a step, the truncated division the game makes; past the last
  // step no level is applied.
  build({{6, {0, 0, 0, 0}, 198, 198, {128, 0, 0, 0}},
         {9, {0, 0, 0, 0}, 199, 199, {0, 32, 1, 0}},
         {3, {0, 0, 0, 0}, 200, 211, {4, 0, 32, 0}}});
  ASSERT_EQ(start(198), "");
  BirthReplica& r = replica();
  // At 207, 7 / 2 is level 3, and at 208 the last level, 4, is reached. At 210 the division gives
  // 5, past the four steps, so last_fade_level stays 4.
  const int32_t levels[][2] = {{201, 0}, {202, 1}, {203, 1}, {204, 2}, {207, 3}, {208, 4}, {210, 4}, {211, 4}};
  for (const auto& l : levels) {
    ASSERT_EQ(bs_replica_run_to(&r, l[0]), 0);
    EXPECT_EQ(r.last_fade_level, l[1]) << "frame " << l[0];
  }
  // 11 / 2 at the last frame: the slot's level keeps counting even though it is no longer applied.
  EXPECT_EQ(r.fades[2].level, 5) << "the level goes on past the steps";
}

TEST_F(BsBirthTest, ASwapOverTwoFramesSwapsTwice) {
  // The items of one frame run in their order. At 1001 the swap shows picture 128 before item 2
  // loads 129 into the port just freed; at 1002, still inside the swap's range, the ports change
  // again and 129 appears. With the load ahead of the swap, 128 would not be seen at 1001.
  build({{6, {0, 0, 0, 0}, 1000, 1000, {128, 0, 0, 0}},
         {9, {0, 0, 0, 0}, 1001, 1002, {0, 0, 0, 0}},
         {6, {0, 0, 0, 0}, 1001, 1001, {129, 0, 0, 0}}});
  ASSERT_EQ(start(), "");
  BirthReplica& r = replica();
  ASSERT_EQ(bs_replica_run_to(&r, 1001), 0);
  EXPECT_EQ(r.current_port, 1);
  EXPECT_EQ(r.shown_picture, 128);
  ASSERT_EQ(bs_replica_run_to(&r, 1002), 0);
  EXPECT_EQ(r.current_port, 0);
  EXPECT_EQ(r.shown_picture, 129);
  EXPECT_EQ(r.draws, 2u);
  EXPECT_EQ(r.pixels[0], bs_assets_picture(129)->pixels[0]);
}

TEST_F(BsBirthTest, CaptionsDrawTheirShadowsByTextSize) {
  struct Case {
    int16_t flags;
    uint16_t text_size;
    uint32_t draws;
  };
  // Flag 0x10 or 0x20 adds one shadow draw at size 18, and 0x10 adds three at size 25. Flag 0x04
  // draws nothing, yet the caption still counts as shown.
  const Case cases[] = {{0x01, 18, 1}, {0x11, 18, 2}, {0x21, 18, 2}, {0x11, 25, 4}, {0x04, 18, 0}};
  for (const Case& c : cases) {
    build(bsr_caption_script(c.flags, 200));
    // The script has no SetFont, so the font number and text size come from the machine; both must
    // be written before the start copies them.
    gg_write16(gg::g_currentFontIndex, 0, 17);
    vm_write16(vm_far_add(machine_.port, 18), c.text_size);
    ASSERT_EQ(start(998), "");
    BirthReplica& r = replica();
    ASSERT_EQ(bs_replica_run_to(&r, 999), 0);
    // Taken after the swap at 999, whose blit counts as a draw too.
    const uint32_t before = r.draws;
    ASSERT_EQ(bs_replica_run_to(&r, 1000), 0) << r.message;
    EXPECT_EQ(r.draws - before, c.draws) << "flags " << c.flags << " size " << c.text_size;
    EXPECT_EQ(r.shown_caption, 1);
    ASSERT_EQ(bs_replica_run_to(&r, 1005), 0);
    EXPECT_EQ(r.shown_caption, 0) << "cleared at its end";
    EXPECT_EQ(r.pixels[100 * 512 + 256], bs_assets_picture(128)->pixels[100 * 512 + 257]) << "the picture back";
  }
}

// These scripts pass the start's checks and fail at the frame where the item is run.
TEST_F(BsBirthTest, ItemFailuresKeepTheirFirstMessage) {
  struct Case {
    const char* what;
    std::vector<BsrEntry> script;
    int32_t frame;
    std::string message;
  };
  // In the LoadClut messages the pair is the entry's place in the table and the colour it would go
  // to. Four colours from 254 fail at entry 2, since 254 + 2 = 256 is one past the palette; 65
  // colours from 0 fail at entry 64. The fade to 250 + 10 = 260 fails at 1001, not at 1000,
  // because a fade applies nothing at its first frame.
  const Case cases[] = {
      {"a caption in colour 10 fails as the game's does", bsr_caption_script(0x01, 0), 1000,
       "GetColorIndexRGB of colour 10 (uninitialised, findings V1) (10, 0) at frame 1000 item 2"},
      {"a LoadClut past its table's bytes", {{2, {0, 0, 0, 0}, 1000, 1000, {129, 0, 65, 0}}}, 1000,
       "LoadClut outside its blocks (64, 64) at frame 1000 item 0"},
      {"a LoadClut past the movie palette", {{2, {0, 0, 0, 0}, 1000, 1000, {130, 254, 4, 0}}}, 1000,
       "LoadClut outside its blocks (2, 256) at frame 1000 item 0"},
      {"a swap of an empty port", {{9, {0, 0, 0, 0}, 1000, 1000, {0, 0, 0, 0}}}, 1000,
       "SwapAndShow of a port without a picture (0, 0) at frame 1000 item 0"},
      {"a fade past the palette",
       {{6, {0, 0, 0, 0}, 999, 999, {128, 0, 0, 0}}, {3, {0, 0, 0, 0}, 1000, 1008, {8, 250, 10, 0}}},
       1001, "ApplyPaletteFadeLevel outside the palette (250, 10) at frame 1001 item 1"},
  };
  for (const Case& c : cases) {
    build(c.script);
    gg_write16(gg::g_currentFontIndex, 0, 17);
    ASSERT_EQ(start(c.script[0].start), "") << c.what;
    BirthReplica& r = replica();
    EXPECT_EQ(bs_replica_run_to(&r, c.frame), -1) << c.what;
    EXPECT_EQ(std::string(r.message), c.message) << c.what;
    // After a failure the replica stays failed: a later frame answers -1 and must not replace the
    // message that tells the cause.
    EXPECT_EQ(bs_replica_run_to(&r, c.frame + 5), -1) << c.what << ": never stepped again";
    EXPECT_EQ(std::string(r.message), c.message) << c.what;
  }
}

TEST_F(BsBirthTest, TheLoadedColourTableAndTheFirstFadeLevel) {
  build(GameRules::birth_shape(1000));
  ASSERT_EQ(start(), "");
  BirthReplica& r = replica();
  ASSERT_EQ(bs_replica_run_to(&r, 1000), 0);
  for (uint32_t i = 0; i < 5; ++i) {
    uint32_t v = 0;
    // Copies the four bytes into a word to compare with the table's constants, without reading a
    // byte array through a wider pointer.
    std::memcpy(&v, r.movie_palette + 4 * i, 4);
    EXPECT_EQ(v, GameRules::kClut129Colors[i]) << i;
  }
  EXPECT_EQ(r.font_index, 17);
  const uint8_t red = bs_assets_picture(128)->palette[0];
  ASSERT_EQ(bs_replica_run_to(&r, 1001), 0);
  EXPECT_EQ(r.screen_palette[3 * r.index_map[0]], red) << "the swap's colours stand at the fade's first frame";
  ASSERT_EQ(bs_replica_run_to(&r, 1002), 0);
  EXPECT_EQ(r.last_fade_level, 1);
  // This fade moves one level a frame from 1001, so 1002 has an eighth of the colour, rounded
  // down, and 1009 the full one.
  EXPECT_EQ(r.screen_palette[3 * r.index_map[0]], red / 8);
  ASSERT_EQ(bs_replica_run_to(&r, 1009), 0);
  EXPECT_EQ(r.last_fade_level, 8);
  EXPECT_EQ(r.screen_palette[3 * r.index_map[0]], bs_assets_picture(128)->palette[0]);
}

TEST_F(BsBirthTest, ACaptionAndAMidFadeOnTheCanvasEqualTheirGoldens) {
  // Another system font has other glyphs, and the caption could not match its picture.
  if (!system_font_) GTEST_SKIP() << "fonts-wine's vgasys.fon is not installed: no golden picture";
  build(GameRules::birth_shape(1000));
  ASSERT_EQ(start(), "");
  BirthReplica& r = replica();
  ASSERT_EQ(bs_replica_run_to(&r, 1005), 0);
  // Four frames after the fade's start at 1001, half of its eight levels.
  EXPECT_EQ(r.last_fade_level, 4);
  // canvas() looks the pixels up in the screen palette. A fade changes that palette and not the
  // pixel indexes, so comparing the indexes would miss it.
  std::vector<uint32_t> pixels = canvas();
  expect_golden_png(golden("birth_replica_mid_fade.png"), pixels.data(), r.width, r.height);
  ASSERT_EQ(bs_replica_run_to(&r, 1017), 0);
  EXPECT_EQ(r.shown_caption, 2);
  pixels = canvas();
  expect_golden_png(golden("birth_replica_caption.png"), pixels.data(), r.width, r.height);
}

}  // namespace
