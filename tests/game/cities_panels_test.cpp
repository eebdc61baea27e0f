// The city screen's panels and icons: the panel boxes' edges and their clearing of the overlay, the
// people rows' steps and gaps, the title's population figure, the improvement icons and the list of
// wonders and buildings, the map cells, the small world map's columns and rows, and Superimpose
// with its transparent colour and its report of a port without pixels.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_turn.h"
#include "game/gr/gr_palette.h"
#include "game/map/map_tiles.h"

namespace {

// These are callee values as a CallEvent reports them. on_entry stores them beside the argument
// words, and calls() picks out one function's entries by comparing with them.
constexpr uint32_t kDrawScreenLine = 0x10D80000, kFillRectLogical = 0x11E80504, kDrawTile = 0x11A80CB1, kDrawTileToPortPixels = 0x11A815CE, kDrawTextAtPortXY = 0x10D800E0,
                   kAppendPopulationText = 0x11C803AC, kDrawCenteredScreenText = 0x10D80528,
                   kPlotCityWorldMapSquare = 0x10308847, kDrawCityPeopleRow = 0x1030830C;
// The three colours differ from each other and from the 0, 1 and 245 the tests also look for, so
// one pixel tells which drawing step touched it last.
constexpr uint8_t kFill = 20, kBorder = 30, kOverlayBackground = 7;

// Opens a 512 x 320 screen port and an overlay port, and records the argument words of each
// watched call while the real drawing code runs. Tests then check either the pixels left behind or
// the recorded arguments.
class CityPanelsTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    call_(InitGodPalette, VM_FN(InitGodPalette));
    screen_dc_ = realize_game_colours();
    // The listener gets this object as its context because on_entry is static and needs it to
    // reach the two records.
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CityPanelsTest::on_entry, this}), 0);
    call_.also_watch(kAppendPopulationText, "AppendPopulationText", kVmHookOnEntry);
    call_.also_watch(kPlotCityWorldMapSquare, "PlotCityWorldMapSquare", kVmHookOnEntry);
    screen_ = gg_addr(gg::g_cityScreenPort);
    overlay_ = gg_addr(gg::g_cityOverlayPort);
    for (const FarPtr port : {screen_, overlay_})
      call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{port}, Dword{rect_at(0xC000, 0, 0, 512, 320)}, w(0), Dword{0});
    // A background other than 245 is needed here: the panels clear the overlay to 245, so a
    // leftover 7 shows where the clearing stopped.
    give_pixels(overlay_, [](int32_t, int32_t) { return kOverlayBackground; });
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    vm_write8(gg_addr(gg::g_panelFillColor), kFill);
    vm_write8(gg_addr(gg::g_panelBorderColor), kBorder);
    vm_write8(gg_addr(gg::g_shapeTransparentColor), 9);
    gg_set_word(gg::g_noPaletteDevice, 0);
    gg_set_word(gg::g_monochromeMode, 0);
    // Nine citizen figures and 42 icons: tiles of 2 x 2 pixels, told apart by their handles.
    for (uint32_t i = 0; i < 9; ++i) gg_write16(gg::g_citizenShapes, i, tile());
    for (uint32_t i = 0; i < 42; ++i) gg_write16(gg::g_improvementIcons, i, tile());
    gg_write16(gg::g_mapSprites, 11, tile());
    world().city(0, 30, 20, kHuman, 1);
    // Several drawing calls take no city argument, so the city placed at (30, 20) must be made the
    // current one before they run.
    gg_set_word(gg::g_currentCity, 0);
    call_(SetGrPort, VM_FN(SetGrPort), Dword{screen_});
  }
  void TearDown() override {
    for (const FarPtr port : {screen_, overlay_}) call_(GR_PortClose, VM_FN(GR_PortClose), Dword{port});
    ReleaseDC(0, screen_dc_);
    CitiesTest::TearDown();
  }
  // Makes a 2 x 2 tile and returns its handle. The tests compare handles and not pictures, so the
  // tile's contents do not matter.
  uint16_t tile() { return static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(2), w(2), w(0))); }

  // Every watched entry's first eight argument words, read as it is entered.
  static void on_entry(void* context, const CallEvent& e) {
    if (e.phase != kVmHookEventEntry) return;
    std::vector<int16_t> words;
    // A Dword argument fills two words, low word first, and shifts the indexes after it. For
    // DrawTextAtPortXY words 0 and 1 are the text's offset and selector, word 2 is x and word 3 is
    // y. Eight words are read whatever the function takes, so for a shorter argument list the last
    // ones mean nothing.
    for (uint32_t i = 0; i < 8; ++i) words.push_back(s16(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))));
    auto* self = static_cast<CityPanelsTest*>(context);
    self->entries_seen_.push_back({e.callee, words});
    // The text is copied on entry, since the caller may reuse its buffer for the next row before
    // the test looks.
    if (e.callee == kDrawTextAtPortXY)
      self->texts_.push_back({read_text(vm_far(static_cast<uint16_t>(words[1]), static_cast<uint16_t>(words[0]))), words[3]});
  }
  // The entries of one function since the last call began, each as its argument words.
  std::vector<std::vector<int16_t>> calls(uint32_t callee) const {
    std::vector<std::vector<int16_t>> out;
    for (const auto& [c, words] : entries_seen_)
      if (c == callee) out.push_back(words);
    return out;
  }
  template <class... A>
  uint32_t run(A... args) {
    // Both records are emptied first, so calls(), figures() and texts_ describe this one call and
    // whatever it called in turn. Setup made through plain call_ before it drops out; a plain
    // call_ after it would be added.
    entries_seen_.clear();
    texts_.clear();
    return call_(args...);
  }
  // Callee and argument words in order of entry, which lets tests check the drawing order as well
  // as the arguments.
  std::vector<std::pair<uint32_t, std::vector<int16_t>>> entries_seen_;
  std::vector<std::pair<std::string, int16_t>> texts_;  // DrawTextAtPortXY's text and y, read as it is entered
  // The figures a people row drew: which citizen shape and at which x.
  std::vector<std::pair<int16_t, int16_t>> figures(uint32_t callee) const {
    // Turns each tile handle back into its index in g_citizenShapes. A handle that is not a
    // citizen figure stays -1, so a wrong tile makes the comparison fail instead of being dropped.
    std::vector<std::pair<int16_t, int16_t>> out;
    for (const std::vector<int16_t>& c : calls(callee)) {
      int16_t shape = -1;
      for (int16_t i = 0; i < 9; ++i)
        if (static_cast<uint16_t>(c[0]) == gg_read16(gg::g_citizenShapes, static_cast<uint32_t>(i))) shape = i;
      out.push_back({shape, c[3]});
    }
    return out;
  }
  void people(uint8_t size, int16_t happy, int16_t unhappy) {
    // Sets the size and the happy and unhappy counts. Content citizens are what remains: size 4
    // with 0 happy, 2 unhappy and no specialists leaves 2 content.
    city_record(0).set_size(size);
    gg_set_word(gg::g_cityHappyCount, static_cast<uint16_t>(happy));
    gg_set_word(gg::g_cityUnhappyCount, static_cast<uint16_t>(unhappy));
  }
  uint8_t screen_pixel(int32_t x, int32_t y) const { return bitmap_pixel(screen_, x, y); }

  FarPtr screen_ = 0, overlay_ = 0;
  // The device context realized in SetUp, held for the whole test and released in TearDown.
  uint16_t screen_dc_ = 0;
};

// The right edge is limited to 510, not moved by one: R 511 becomes 510 but R 510 stays. The limit
// applies only when the left edge is not 0 and the device has a palette.
TEST_F(CityPanelsTest, APanelBoxEndsAt510OnAPaletteDisplayUnlessItStartsAtTheLeft) {
  struct Case {
    const char* what;
    uint16_t no_palette;
    int16_t left, right;
    int16_t border_x;  // the right border's column
  } cases[] = {
      {"L 0, R 511", 0, 0, 511, 511},
      {"L 338, R 511", 0, 338, 511, 510},
      {"L 338, R 510", 0, 338, 510, 510},
      {"L 338, R 511 without a palette", 1, 338, 511, 511},
      {"L 247, R 400", 0, 247, 400, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gg_set_word(gg::g_noPaletteDevice, c.no_palette);
    // Overlay and screen are repainted for each case, because the previous box left 245 in the one
    // and its frame and fill in the other, which could make a later check pass by accident.
    give_pixels(overlay_, [](int32_t, int32_t) { return kOverlayBackground; });
    for (int32_t y = 0; y < 320; ++y)
      for (int32_t x = 0; x < 512; ++x) set_bitmap_pixel(screen_, x, y, 1);
    call_(DrawCityPanelBox, VM_FN(DrawCityPanelBox), Dword{0}, w(c.left), w(10), w(c.right), w(60));
    const int32_t l = c.left, r = c.border_x;
    EXPECT_EQ(raw_pixel(overlay_, r, 60), 245) << "the overlay cleared to the corner";
    EXPECT_EQ(raw_pixel(overlay_, l, 10), 245);
    // The bottom row is inclusive: y 60 is cleared and y 61 must keep its background.
    EXPECT_EQ(raw_pixel(overlay_, l, 61), kOverlayBackground);
    if (c.no_palette != 0) {
      // Patterned brushes: only where the box reaches.
      EXPECT_NE(screen_pixel(r, 30), 1);
      continue;
    }
    EXPECT_EQ(screen_pixel(l, 30), kBorder) << "left border";
    EXPECT_EQ(screen_pixel(r, 30), kBorder) << "right border";
    EXPECT_EQ(screen_pixel(r - 1, 30), kFill);
    EXPECT_EQ(screen_pixel(l + 1, 10), kBorder) << "top border";
    EXPECT_EQ(screen_pixel(l + 1, 60), kBorder) << "bottom border";
    EXPECT_EQ(screen_pixel(l + 1, 11), kFill);
    EXPECT_EQ(screen_pixel(l + 1, 9), 0) << "the black frame above";
    EXPECT_EQ(screen_pixel(l + 1, 61), 0) << "and below";
    // A border at 511 is the port's last column, so there is no pixel beyond it to check; a left
    // edge of 0 is skipped below for the same reason.
    if (r < 511) {
      EXPECT_EQ(screen_pixel(r + 1, 30), 0) << "the black frame at the right";
      EXPECT_EQ(raw_pixel(overlay_, r + 1, 30), kOverlayBackground) << "the overlay kept past the box";
    }
    if (l > 0) {
      EXPECT_EQ(screen_pixel(l - 1, 30), 0) << "the black frame at the left";
    }
  }
}

TEST_F(CityPanelsTest, ASolidPanelIsFilledWithTheBorderColourAndFramedOnlyInColour) {
  for (const uint16_t mono : {0, 1}) {
    SCOPED_TRACE(mono);
    gg_set_word(gg::g_monochromeMode, mono);
    vm_write8(gg_addr(gg::g_panelBorderColor), mono ? kBorder : kBorder);
    call_(DrawCitySolidPanelBox, VM_FN(DrawCitySolidPanelBox), Dword{0}, w(100), w(100), w(511), w(150));
    EXPECT_EQ(screen_pixel(300, 120), kBorder) << "the inside";
    // With the same palette setting, DrawCityPanelBox would have ended this box at 510, as its
    // left edge is 100. The solid box keeps 511.
    EXPECT_EQ(screen_pixel(511, 120), kBorder) << "no right-edge rule for the solid box";
    EXPECT_EQ(screen_pixel(99, 120), 0) << "the black frame";
    EXPECT_EQ(raw_pixel(overlay_, 300, 120), 245);
  }
  // The border frame in its own colour shows only with a fill of another colour.
  vm_write8(gg_addr(gg::g_panelBorderColor), kBorder);
  vm_write8(gg_addr(gg::g_panelFillColor), kFill);
  gg_set_word(gg::g_monochromeMode, 1);
  call_(DrawCitySolidPanelBox, VM_FN(DrawCitySolidPanelBox), Dword{0}, w(10), w(200), w(50), w(250));
  EXPECT_EQ(screen_pixel(10, 220), kBorder) << "filled to the edge, no frame of another colour";
}

// The steps agree with width / size rounded down and held to at most 14: 315 / 30 gives 10, 315 /
// 23 gives 13, and 315 / 20 gives 15, cut to 14. A change of group adds 4 pixels, or 8 before the
// specialists: 14 + 14 + 4 = 32, and 50 + 14 + 8 = 72. An empty group adds no gap. Shapes
// alternate within a group: 2, 3 for content, 4, 5 for unhappy.
TEST_F(CityPanelsTest, PeopleRowsStepAndGapAsTheirGroupsAsk) {
  struct Case {
    const char* what;
    uint8_t size;
    int16_t happy, unhappy, specialists, x, width;
    int16_t step;
    std::vector<std::pair<int16_t, int16_t>> figures;  // shape, x; empty: not checked
  } cases[] = {
      {"size 30 in 315: step 10", 30, 0, 0, 0, 5, 315, 10, {}},
      {"size 20 in 315: step 14", 20, 0, 0, 0, 5, 315, 14, {}},
      {"size 23 in 315: step 13", 23, 0, 0, 0, 5, 315, 13, {}},
      {"content and unhappy only", 4, 0, 2, 0, 100, 315, 14, {{2, 100}, {3, 114}, {4, 132}, {5, 146}}},
      {"every group",
       5,
       2,
       1,
       1,
       0,
       315,
       14,
       {{0, 0}, {1, 14}, {2, 32}, {4, 50}, {6, 72}}},
      {"unhappy only, then a specialist", 2, 0, 1, 1, 10, 315, 14, {{4, 10}, {6, 32}}},
  };
  // Specialist slot 0 is of kind 1.
  call_(SetCitySpecialistType, VM_FN(SetCitySpecialistType), w(0), w(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    people(c.size, c.happy, c.unhappy);
    // The two variants must give the same step and the same figures; they differ in the tile
    // function used and the port it draws to.
    for (const bool overlay : {false, true}) {
      const uint32_t answer =
          overlay ? run(DrawCityPeopleRowToOverlay, VM_FN(DrawCityPeopleRowToOverlay), w(0), w(c.x), w(10),
                          w(c.specialists), w(c.width))
                  : run(DrawCityPeopleRow, VM_FN(DrawCityPeopleRow), w(0), w(c.x), w(10), w(c.specialists), w(c.width));
      EXPECT_EQ(s16(answer), c.step);
      const auto drawn = figures(overlay ? kDrawTileToPortPixels : kDrawTile);
      // One figure for each citizen, with specialists counted inside the size and not on top of
      // it.
      EXPECT_EQ(static_cast<int16_t>(drawn.size()), c.size);
      if (!c.figures.empty()) {
        EXPECT_EQ(drawn, c.figures) << (overlay ? "overlay" : "current port");
      }
      if (!drawn.empty() && c.figures.empty()) {
        // These rows hold a single group, so no gap enters the sum: size 30 ends at 5 + 29 * 10 =
        // 295.
        EXPECT_EQ(drawn.back().second, c.x + (c.size - 1) * c.step);
      }
      for (const std::vector<int16_t>& d : calls(overlay ? kDrawTileToPortPixels : kDrawTile)) {
        EXPECT_EQ(d[4], 10);
        // Only the low byte of the word carries the colour, so the high byte is masked off before
        // comparing.
        EXPECT_EQ(d[5] & 0xFF, 9) << "the shapes' transparent colour";
        // Words 1 and 2 are the port's offset and selector, in that order, while vm_far takes the
        // selector first.
        const FarPtr port = vm_far(static_cast<uint16_t>(d[2]), static_cast<uint16_t>(d[1]));
        EXPECT_EQ(port, overlay ? overlay_ : gg_read32(gg::g_currentGrPort));
      }
    }
  }
}

// The figure is size * (size + 1) / 2: size 3 gives 6, size 10 gives 55 and size 30 gives 465.
TEST_F(CityPanelsTest, TheTitleCountsThePopulationFromTheTriangularNumberOfTheSize) {
  struct Case {
    uint8_t size;
    int16_t figure;
  } cases[] = {{1, 1}, {3, 6}, {10, 55}, {30, 465}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    people(c.size, 0, 0);
    // run() empties only this fixture's own records. entered(), used below, is inherited and
    // cannot read them, so its record has to be emptied separately.
    forget_entries();
    // The title answers with the same steps that the people rows give for these sizes: 10 for 30
    // citizens, 14 for the smaller cities.
    EXPECT_EQ(s16(run(DrawCityScreenTitle, VM_FN(DrawCityScreenTitle), w(0), w(0))), c.size == 30 ? 10 : 14);
    const auto figures = calls(kAppendPopulationText);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures[0][0], c.figure);
    const std::string text = message();
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the city's name and the head.
    EXPECT_EQ(text.rfind(GameRules::city_name(0) + GameRules::kCityTitlePopulationHead, 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 1), GameRules::kCityTitlePopulationTail);
    EXPECT_EQ(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 16)), 2u) << "the panels' font";
    EXPECT_EQ(entered(kDrawCityPeopleRow), (std::vector<std::pair<int16_t, int16_t>>{{0, 5}}));
    EXPECT_EQ(screen_pixel(335, 20), kBorder) << "the title's box";
  }
}

// A colour below 8 is lit with colour + 8 and shaded with 8: 3 gives 11 and 8. From 8 up it is lit
// with 7 and shaded with colour - 8: 12 gives 7 and 4. The label uses the colour 8 away, so 3 is
// labelled in 11 and 12 in 4. Monochrome changes the fill alone; edges and label still follow the
// colour passed in.
TEST_F(CityPanelsTest, ALabelBoxIsLitAboveAndLeftDarkBelowAndRightAndLabelledInTheOtherHalf) {
  // Four bytes, so that the terminating zero is copied with the three characters.
  vm_write_bytes(scratch(0xC5F0), "ti2", 4);
  gg_write8(gg::g_uiColors, 0, 7);  // the monochrome background, an EGA colour
  struct Case {
    uint16_t colour, mono;
    int16_t fill, light, dark, label;
  } cases[] = {{3, 0, 3, 11, 8, 11}, {12, 0, 12, 7, 4, 4}, {8, 0, 8, 7, 0, 0}, {3, 1, 7, 11, 8, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colour) + (c.mono ? " monochrome" : ""));
    gg_set_word(gg::g_monochromeMode, c.mono);
    forget_entries();
    run(DrawBeveledLabelBox, VM_FN(DrawBeveledLabelBox), w(281), w(68), w(318), w(77), Dword{scratch(0xC5F0)},
        w(c.colour));
    const auto fills = calls(kFillRectLogical);  // the box's, then the lines' own
    ASSERT_GE(fills.size(), 1u);
    // Words 2 to 6 are left, top, width, height and colour. Width is 318 - 281 = 37 and height 77
    // - 68 = 9, so the last column and row are left to the dark lines.
    EXPECT_EQ((std::vector<int16_t>(fills[0].begin() + 2, fills[0].begin() + 7)),
              (std::vector<int16_t>{281, 68, 37, 9, c.fill}));
    std::vector<std::vector<int16_t>> lines;
    for (const std::vector<int16_t>& l : calls(kDrawScreenLine)) lines.push_back({l.begin(), l.begin() + 5});
    // Order and end points settle the corners: the bottom line starts at 282 and leaves (281, 77)
    // lit, while the right line comes last and darkens (318, 68), where the top line ends.
    EXPECT_EQ(lines, (std::vector<std::vector<int16_t>>{{281, 68, 318, 68, c.light},
                                                         {281, 68, 281, 77, c.light},
                                                         {282, 77, 318, 77, c.dark},
                                                         {318, 68, 318, 77, c.dark}}));
    const auto labels = calls(kDrawCenteredScreenText);
    ASSERT_EQ(labels.size(), 1u);
    // Whole-number halves: (281 + 318) / 2 + 1 = 299 + 1 = 300 and (68 + 77) / 2 - 2 = 72 - 2 =
    // 70.
    EXPECT_EQ((std::vector<int16_t>(labels[0].begin() + 2, labels[0].begin() + 5)),
              (std::vector<int16_t>{300, 70, c.label})) << "centred on (L + R) / 2 + 1, (T + B) / 2 - 2";
  }
}

// Improvements count from 1 and icons from 0. Up to 21 the icon is the number less 1; 22, 23 and
// 24 have none, so from 25 on it is the number less 4, ending at 45 - 4 = 41, the last of the 42
// icons.
TEST_F(CityPanelsTest, ImprovementIconsSkipTheSpaceshipParts) {
  struct Case {
    uint16_t improvement;
    int16_t icon;  // entry of g_improvementIcons, -1 none
  } cases[] = {{1, 0}, {21, 20}, {22, -1}, {23, -1}, {24, -1}, {25, 21}, {45, 41}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.improvement);
    run(DrawImprovementIcon, VM_FN(DrawImprovementIcon), w(c.improvement), w(7), w(8));
    const auto drawn = calls(kDrawTile);
    if (c.icon < 0) {
      EXPECT_TRUE(drawn.empty());
      continue;
    }
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(static_cast<uint16_t>(drawn[0][0]), gg_read16(gg::g_improvementIcons, static_cast<uint32_t>(c.icon)));
    EXPECT_EQ(drawn[0][3], 7);
    EXPECT_EQ(drawn[0][4], 8);
  }
  // The logical variant picks the icon by the same rule, 30 - 4 = 26, and scales the position by
  // 8/5: 100 becomes 160 and 55 becomes 88.
  run(DrawImprovementIconLogical, VM_FN(DrawImprovementIconLogical), w(30), w(100), w(55));
  const auto drawn = calls(kDrawTile);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(static_cast<uint16_t>(drawn[0][0]), gg_read16(gg::g_improvementIcons, 26));
  EXPECT_EQ(drawn[0][3], 160) << "logical 100";
  EXPECT_EQ(drawn[0][4], 88) << "logical 55";
}

TEST_F(CityPanelsTest, TheListShowsTwelveRowsFromTheFirstAndCountsEveryRow) {
  // Wonders 2, 5, 9, 12 and 20 and fifteen buildings (bits 0-14): twenty rows.
  for (const uint32_t wonder : {2u, 5u, 9u, 12u, 20u}) gg_write16(gg::g_wonderCities, wonder, 0);
  gg_write16(gg::g_wonderCities, 7, 1);  // another city's
  city_record(0).set_improvements(0x7FFFu);
  const FarPtr first = scratch(0xC500), count = scratch(0xC502), table = scratch(0xC510);
  // The filler 0x7777 is neither -1 nor a building's bit, so an entry the call did not write can
  // be recognised.
  for (uint32_t i = 0; i < 40; ++i) vm_write16(vm_far_add(table, 2 * i), 0x7777);
  vm_write16(first, 3);
  run(DrawCityImprovementList, VM_FN(DrawCityImprovementList), w(0), Dword{first}, Dword{count}, Dword{table});
  // The count covers the whole list, including the 3 rows before the first one shown and those
  // after the twelfth.
  EXPECT_EQ(vm_read16(count), 20u);
  std::vector<int16_t> rows;
  for (uint32_t i = 0; i < 20; ++i) rows.push_back(s16(vm_read16(vm_far_add(table, 2 * i))));
  EXPECT_EQ(rows, (std::vector<int16_t>{-1, -1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}))
      << "-1 for the wonders' rows, then each building's bit";
  EXPECT_EQ(s16(vm_read16(vm_far_add(table, 2 * 20))), -1) << "the entry past the last row";
  // Rows 3-14: wonders 12 and 20, then buildings 1-10, at y 3, 15, ...
  for (const std::vector<int16_t>& t : calls(kDrawTextAtPortXY)) EXPECT_EQ(t[2], 369);
  const std::vector<std::pair<std::string, int16_t>> names = texts_;
  // A building's number is its bit plus 1, and a wonder's is its index plus 24: wonders 12 and 20
  // are named by 36 and 44. Rows are 12 pixels apart from y 3, so building 1, third in view,
  // stands at 3 + 12 * 2 = 27.
  std::vector<std::pair<std::string, int16_t>> expected = {{improvement(36), 3}, {improvement(44), 15}};
  for (int16_t j = 1; j <= 10; ++j) expected.push_back({improvement(j), static_cast<int16_t>(3 + 12 * (j + 1))});
  EXPECT_EQ(names, expected);
  // Icons at (344, y + 4) and the sale mark at (495, y + 3) on the buildings' rows.
  int32_t icons = 0, marks = 0;
  for (const std::vector<int16_t>& t : calls(kDrawTile)) {
    // Icons and sale marks both go through DrawTile, so the handle tells them apart. Twelve
    // visible rows give 12 icons, but the 2 wonder rows carry no mark, which leaves 10.
    if (static_cast<uint16_t>(t[0]) == gg_read16(gg::g_mapSprites, 11)) {
      EXPECT_EQ(t[3], 495);
      ++marks;
    } else {
      EXPECT_EQ(t[3], 344);
      ++icons;
    }
  }
  EXPECT_EQ(icons, 12);
  EXPECT_EQ(marks, 10);
  // A city that sold a building this turn shows no sale marks; the last building 24 leaves no -1.
  city_record(0).set_status(CITY_IMPROVEMENT_SOLD);
  // Bits 0 and 23, that is buildings 1 and 24, the first and last that the list can hold.
  city_record(0).set_improvements(0x800001u);
  for (const uint32_t wonder : {2u, 5u, 9u, 12u, 20u}) gg_write16(gg::g_wonderCities, wonder, 0xFFFF);
  vm_write16(first, 0);
  // The table still holds the first run's twenty rows, so it is filled again; otherwise old
  // entries could pass for new ones.
  for (uint32_t i = 0; i < 40; ++i) vm_write16(vm_far_add(table, 2 * i), 0x7777);
  run(DrawCityImprovementList, VM_FN(DrawCityImprovementList), w(0), Dword{first}, Dword{count}, Dword{table});
  EXPECT_EQ(vm_read16(count), 2u);
  EXPECT_EQ(s16(vm_read16(table)), 0);
  EXPECT_EQ(s16(vm_read16(vm_far_add(table, 2))), 23);
  // A reader of the table must therefore go by the count and not wait for a -1 at the end.
  EXPECT_EQ(vm_read16(vm_far_add(table, 4)), 0x7777u) << "nothing written past building 24's row";
  for (const std::vector<int16_t>& t : calls(kDrawTile)) EXPECT_NE(static_cast<uint16_t>(t[0]), gg_read16(gg::g_mapSprites, 11));
}

// The view starts at (28, 18) and the city stands at (30, 20), so offset (2, 2) is the centre, the
// one cell that monochrome draws. Squares lie 32 pixels apart in the map view but 24 apart here:
// offset (1, 3) goes from (32, 96) to cell (238, 116).
TEST_F(CityPanelsTest, AMapSquareIsCopiedToItsCellAndMonochromeShowsOnlyTheCentre) {
  gg_set_word(gg::g_mapViewLeft, 28);
  gg_set_word(gg::g_mapViewTop, 18);
  struct Case {
    uint16_t mono;
    int16_t a, b;
    bool drawn;
  } cases[] = {{0, 0, 0, true}, {0, 1, 3, true}, {0, 4, 4, true}, {1, 2, 2, true}, {1, 1, 2, false}, {1, 2, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a) + "," + std::to_string(c.b) + (c.mono ? " monochrome" : ""));
    gg_set_word(gg::g_monochromeMode, c.mono);
    // The square's picture at its map-view place: colour 40 there, 1 elsewhere.
    for (int32_t y = 0; y < 320; ++y)
      for (int32_t x = 0; x < 512; ++x) {
        // The furthest source column is 32 * 4 + 23 = 151, left of the cells that begin at 214, so
        // the picture painted here cannot itself pass for a copied cell.
        const bool inside = x >= 32 * c.a && x < 32 * c.a + 24 && y >= 32 * c.b && y < 32 * c.b + 24;
        set_bitmap_pixel(screen_, x, y, inside && x < 214 ? 40 : 1);
      }
    call_(DrawCityMapTile, VM_FN(DrawCityMapTile), w(28 + c.a), w(18 + c.b), w(0));
    const int32_t cx = 214 + 24 * c.a, cy = 44 + 24 * c.b;
    EXPECT_EQ(screen_pixel(cx, cy), c.drawn ? 40 : 1);
    EXPECT_EQ(screen_pixel(cx + 23, cy + 23), c.drawn ? 40 : 1);
    EXPECT_EQ(screen_pixel(cx + 24, cy + 24), 1) << "nothing past the 24 x 24 cell";
    // The call must leave the tile scale at 1 to 1, whether or not the cell was drawn.
    EXPECT_EQ(gg_word(gg::g_tileScaleNum), 1);
    EXPECT_EQ(gg_word(gg::g_tileScaleDen), 1);
  }
}

// Columns follow 260 + 3 * ((x - capital + 40) mod 80): the capital at 70 lands on 380, x 30 on
// 260, and x 29 wraps round to 497. Rows start at 168 + 3 * y and are cut to 170 through 316, so y
// 0 keeps one line, y 49 two and the other rows three.
TEST_F(CityPanelsTest, TheWorldMapCentresTheCapitalAndWrapsItsColumns) {
  gg_write16(gg::g_capitalX, kHuman, 70);
  struct Case {
    int16_t x, y;
    int16_t left, top, height;
  } cases[] = {{20, 1, 470, 171, 3}, {70, 10, 380, 198, 3}, {30, 0, 260, 170, 1}, {31, 49, 263, 315, 2}, {29, 48, 497, 312, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    for (int32_t y = 160; y < 320; ++y)
      for (int32_t x = 250; x < 512; ++x) set_bitmap_pixel(screen_, x, y, 1);
    call_(SetGrPort, VM_FN(SetGrPort), Dword{screen_});
    call_(PlotCityWorldMapSquare, VM_FN(PlotCityWorldMapSquare), w(c.x), w(c.y), w(50));
    // The loops reach one pixel beyond the square on each side, so a plot that is too large or
    // shifted fails as well as one that is too small.
    for (int32_t y = c.top - 1; y <= c.top + c.height; ++y)
      for (int32_t x = c.left - 1; x <= c.left + 3; ++x) {
        const bool inside = x >= c.left && x < c.left + 3 && y >= c.top && y < c.top + c.height;
        EXPECT_EQ(screen_pixel(x, y), inside ? 50 : 1) << x << "," << y;
      }
  }
}

TEST_F(CityPanelsTest, TheWorldMapPlotsSeenSquaresThenUnitsRoutesAndTheCity) {
  // With entry i mapped to 100 + i, a plotted colour gives its EGA index directly: 102 is index 2,
  // 115 is index 15.
  for (uint32_t i = 0; i < 16; ++i) vm_write8(gg_addr(gg::g_egaToSystemColor, i), static_cast<uint8_t>(100 + i));
  world().city(3, 60, 30, 2, 1);
  city_record(0).set_trade_city(0, 3);
  // Slots holding 255 name no partner; the expected list has one route plot, for city 3 at (60,
  // 30).
  city_record(0).set_trade_city(1, 255);
  city_record(0).set_trade_city(2, 255);
  world().unit(kHuman, 4, 1, 33, 22).set_home_city(0);
  // This unit's home is city 2, so its square (34, 22) must be missing from the plots although its
  // owner is the same.
  world().unit(kHuman, 5, 1, 34, 22).set_home_city(2);
  // The human has seen an ocean square and a land square; another nation has seen one more.
  for (uint32_t i = 0; i < 4000; ++i) vm_write8(gg_addr(gg::g_tileVisibility, i), 0);
  world().set_layer(kLayerTerrain, 5, 6, 2);
  // Visibility is indexed by x * 50 + y with one bit for each nation, so this entry is square (40,
  // 7). The square at (6, 6) below has only nation 3's bit and must not be plotted.
  vm_write8(gg_addr(gg::g_tileVisibility, 40 * 50 + 7), 1u << kHuman);
  vm_write8(gg_addr(gg::g_tileVisibility, 5 * 50 + 6), 1u << kHuman | 1u << 3);
  vm_write8(gg_addr(gg::g_tileVisibility, 6 * 50 + 6), 1u << 3);
  run(DrawCityWorldMapPanel, VM_FN(DrawCityWorldMapPanel));
  std::vector<std::vector<int16_t>> plots;
  for (const std::vector<int16_t>& p : calls(kPlotCityWorldMapSquare)) plots.push_back({p[0], p[1], p[2]});
  // The order matters because a later plot covers an earlier one on the same square; the city
  // comes last and so stays visible.
  EXPECT_EQ(plots, (std::vector<std::vector<int16_t>>{{5, 6, 102}, {40, 7, 101}, {33, 22, 107}, {60, 30, 110}, {30, 20, 115}}))
      << "row by row, then the units at home here, the route's partner, the city";
  EXPECT_EQ(raw_pixel(overlay_, 300, 200), 245);
}

TEST_F(CityPanelsTest, SuperimposeLeavesColour245AndReportsAPortWithoutPixels) {
  // The destination is larger than the 64 x 32 source, so the strip at the right and bottom shows
  // any copying past the rectangle.
  const FarPtr destination = open_port(0xC600, 80, 40);
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 80; ++x) set_bitmap_pixel(destination, x, y, 3);
  const FarPtr source = open_port(0xC680, 64, 32);
  // The opaque pixels are 60 to 63, which differ from both 245 and the destination's 3. Pixel (0,
  // 0) is 245 and must leave 3 in place, while (1, 0) is 61 and must be copied.
  give_pixels(source, [](int32_t x, int32_t y) { return static_cast<uint8_t>((x + y) % 3 == 0 ? 245 : 60 + x % 4); });
  call_(Superimpose, VM_FN(Superimpose), Dword{source}, Dword{destination}, Dword{rect_at(0xC700, 0, 0, 64, 32)});
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      // Positions outside the source count as transparent, so one comparison covers both the kept
      // holes and the untouched strip.
      const uint8_t s = x < 64 && y < 32 ? raw_pixel(source, x, y) : 245;
      ASSERT_EQ(bitmap_pixel(destination, x, y), s == 245 ? 3 : s) << x << "," << y;
    }
  EXPECT_TRUE(errors_.empty());
  // A source without pixel memory: the error text and nothing drawn.
  const FarPtr bare = open_port(0xC6C0, 64, 32);
  call_(Superimpose, VM_FN(Superimpose), Dword{bare}, Dword{destination}, Dword{rect_at(0xC700, 0, 0, 64, 32)});
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].copy, GameRules::kSuperimposeNoPixels);
  // The 61 that the first copy put here must survive the failed call.
  EXPECT_EQ(bitmap_pixel(destination, 1, 0), 60 + 1 % 4) << "unchanged";
  for (const FarPtr p : {destination, source, bare}) call_(GR_PortClose, VM_FN(GR_PortClose), Dword{p});
}

}  // namespace
