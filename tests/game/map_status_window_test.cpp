// The status window and its panels: the panel rectangles, the clicks that arm and fire, the
// default place, the nation panels (peace bar, population line, research and warming icons,
// population news, year, palace sizes, the mini palace), the active-unit panel, the input flush,
// the map square tests and redraws, and a picture of the whole window.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "scenes_watch.h"
#include "golden_port.h"
#include "support/rsc_writer.h"
#include "tool_windows_fixture.h"

namespace {

// Each test puts the game's globals into a known state, calls one game routine through call_, and
// then reads the result from the back port's pixels, the recorded calls or the globals. Nation 1
// is the human wherever a test needs one. The pictures come out of g_statusBackPort, so a check of
// the real screen has to go through screen_at instead.
class StatusWindowTest : public ToolWindowTest {
 protected:
  ScenesWatch scenes_;
  void SetUp() override {
    ToolWindowTest::SetUp();
    scenes_.listen();
    open_resources({rsc_string_list(132, {"Settler", "Guard", "Spear", "Horse", "Pike", "Wall", "Cart", "Sword",
                                          "Knight", "Cannon", "Archer", "Rifle", "Armor", "Artillery", "Fighter",
                                          "Bomber"}),
                    rsc_string_list(133, {"Desert", "Plains", "Grass", "Forest", "Hills", "Mountains", "Tundra",
                                          "Arctic", "Swamp", "Jungle", "Ocean", "River"})});
    // The listener is handed this as its context, which on_exit casts back. A negative result
    // means that it was not added, and the test stops here, because a test relying on after_flush
    // would otherwise run without its hook.
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &StatusWindowTest::on_exit, this}), 0);
    // Nation 1 starts without cities, so the population line and the mini palace stay empty until
    // a test calls human_cities or writes the count itself.
    gg_write16(gg::g_qorCityCount, 1, 0);
  }
  // A static function, since the listener takes a plain function pointer. It acts when
  // FlushInputEvents reaches phase 2 and runs whatever the test put in after_flush; an empty
  // after_flush is skipped, as calling an empty std::function would throw.
  static void on_exit(void* context, const CallEvent& e) {
    auto* self = static_cast<StatusWindowTest*>(context);
    if (e.phase == 2 && e.callee == VM_FROM(FlushInputEvents) && self->after_flush) self->after_flush();
  }
  // Runs one of the rectangle routines on a scratch record and copies the result into a vector as
  // left, top, right, bottom. Every call uses the same scratch address, so the vector is what
  // outlives the next call.
  std::vector<int16_t> panel(uint32_t (*get)(uint32_t, FarPtr), const FunctionRecord* record) {
    const FarPtr r = scratch(0xC220);
    call_(get, record, Dword{r});
    return rect(r);
  }
  std::vector<int16_t> palace_rect() { return panel(GetStatusPalaceRect, VM_FN(GetStatusPalaceRect)); }
  std::vector<int16_t> info_rect() { return panel(GetStatusInfoRect, VM_FN(GetStatusInfoRect)); }
  std::vector<int16_t> unit_rect() { return panel(GetStatusUnitRect, VM_FN(GetStatusUnitRect)); }
  // Writes 0, 0, width, height as four words over the client rectangle kept in the window's own
  // data. The real window is not resized; the panel routines work from this stored copy, so a test
  // can try sizes without moving anything.
  void set_client(int16_t width, int16_t height) {
    for (uint32_t i = 0; const int16_t v : {int16_t{0}, int16_t{0}, width, height})
      vm_write16(vm_far_add(status_data(), kDataClient + 2 * i++), static_cast<uint16_t>(v));
  }
  // Packs the point as a mouse message does, x in the low word and y in the high word. Both go
  // through uint16_t first, or a negative x would spread its sign bits over y.
  uint32_t proc(uint16_t msg, int16_t x, int16_t y) {
    return call_(WdwStatusProc, VM_FN(WdwStatusProc), w(status_window()), w(msg), w(0),
                 Dword{static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x)});
  }
  // Clears the call log first, so calls_of afterwards reports this one drawing and nothing from
  // the test's preparation.
  void draw_panels() {
    calls_.clear();
    call_(DrawStatusQorPanels, VM_FN(DrawStatusQorPanels));
  }
  void draw_unit_panel(int16_t nation, int16_t unit) {
    calls_.clear();
    call_(DrawUnitInfoPanel, VM_FN(DrawUnitInfoPanel), w(static_cast<uint16_t>(nation)), w(static_cast<uint16_t>(unit)));
  }
  static uint8_t back(int32_t x, int32_t y) { return bitmap_pixel(gg_addr(gg::g_statusBackPort), x, y); }
  // The research or warming icon drawn in column x of the information panel, -1 for none.
  int32_t icon_at(int32_t x) {
    const std::vector<int16_t> i = info_rect();
    for (int32_t y = i[1]; y < i[3]; ++y)
      for (uint32_t k = 0; k < 8; ++k)
        if (back(x, y) == piece::status_icon(k)) return static_cast<int32_t>(k);
    return -1;
  }
  // Ink of the panel font in a row band of the information panel, from its left margin.
  bool ink_in(int32_t top, int32_t bottom) {
    const std::vector<int16_t> i = info_rect();
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = i[0] + 2; x < i[0] + 60; ++x)
        if (back(x, y) != kInfoFill) return true;
    return false;
  }
  // The human's cities on an island, sized so that the population comes to the sum of 1 .. size.
  void human_cities(const std::vector<uint8_t>& sizes) {
    world().island({"55555"}, 30, 20);
    for (uint16_t k = 0; k < 5; ++k) {
      if (k < sizes.size() && city_record(k).status() == 0xFF) world().city(k, static_cast<uint16_t>(30 + k), 20, 1);
      if (city_record(k).status() != 0xFF) city_record(k).set_size(k < sizes.size() ? sizes[k] : 0);
    }
    gg_write16(gg::g_qorCityCount, 1, static_cast<uint16_t>(sizes.size()));
  }

  std::function<void()> after_flush;
};

TEST_F(StatusWindowTest, ThePanelsShareTheClientArea) {
  struct Case {
    int16_t width, height;
    std::vector<int16_t> palace, info, unit;
  };
  // The palace panel stays 28 high and the information panel 38, and all three are 139 from left
  // to right; the unit panel takes the height left over, 217, 158 and 168. A width of 151 has 11
  // pixels to spare over 140, and the left margin is the whole part of half of that, 5.
  for (const Case& c : {Case{160, 329, {10, 11, 149, 39}, {10, 51, 149, 89}, {10, 101, 149, 318}},
                        Case{140, 230, {0, 1, 139, 29}, {0, 31, 139, 69}, {0, 71, 139, 229}},
                        Case{151, 264, {5, 7, 145, 35}, {5, 43, 145, 81}, {5, 89, 145, 257}}}) {
    set_client(c.width, c.height);
    EXPECT_EQ(palace_rect(), c.palace) << c.width << " x " << c.height;
    EXPECT_EQ(info_rect(), c.info) << c.width << " x " << c.height;
    EXPECT_EQ(unit_rect(), c.unit) << c.width << " x " << c.height;
  }
}

TEST_F(StatusWindowTest, APressAndAReleaseOnOnePanelFireIt) {
  set_client(160, 329);
  // The palace view flushes the input while it opens, so a key queued beforehand would be lost.
  // Posting the space as the flush ends leaves a key for the view to close on; without it the call
  // would have nothing to end its wait.
  after_flush = [&] { w16_queue_post(status_window(), kWmChar, ' ', 0, 0, 0); };
  struct Step {
    uint16_t msg;
    int16_t x, y;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    uint16_t keys, palace_views, palace_armed, unit_armed;
  };
  // With a client of 160 by 329 both palace points lie in {10, 11, 149, 39}, both unit points in
  // {10, 101, 149, 318}, and the last one in the information panel between them. Press and release
  // differ on purpose: the panel has to match, not the pixel.
  const Step palace_down{kWmLButtonDown, 50, 20}, palace_up{kWmLButtonUp, 60, 30};
  const Step unit_down{kWmLButtonDown, 50, 150}, unit_up{kWmLButtonUp, 20, 300};
  const Step info_up{kWmLButtonUp, 50, 60};
  // A release fires when its own panel is armed, and any release leaves both flags clear. A second
  // press on the armed panel disarms it without firing, while a press on the other panel moves the
  // arming there, so the last case ends with the unit flag alone set.
  for (const Case& c : {Case{"unit panel", {unit_down, unit_up}, 1, 0, 0, 0},
                        Case{"palace panel", {palace_down, palace_up}, 0, 1, 0, 0},
                        Case{"across", {palace_down, unit_up}, 0, 0, 0, 0},
                        Case{"to the information", {unit_down, info_up}, 0, 0, 0, 0},
                        Case{"two presses on the palace", {palace_down, palace_down}, 0, 0, 0, 0},
                        Case{"two presses on the unit", {unit_down, unit_down}, 0, 0, 0, 0},
                        Case{"a press only", {palace_down}, 0, 0, 1, 0},
                        Case{"a press moved on", {palace_down, unit_down}, 0, 0, 0, 1}}) {
    // The queue count and both flags live in the game's globals and outlast a case, so a press
    // left armed by one row would change the next.
    gg_write16(gg::g_keyQueueCount, 0, 0);
    gg_set_word(gg::g_statusPalaceClickArmed, 0);
    gg_set_word(gg::g_statusUnitClickArmed, 0);
    scenes_.clear();
    for (const Step& s : c.steps) EXPECT_EQ(proc(s.msg, s.x, s.y), 0u) << c.what;
    EXPECT_EQ(gg_read16(gg::g_keyQueueCount), c.keys) << c.what;
    if (c.keys != 0) { EXPECT_EQ(gg_read16(gg::g_keyQueue, 0), kUnitPanelClickKey) << c.what; }
    EXPECT_EQ(scenes_.palace_views_opened, c.palace_views) << c.what;
    // The count form of the constructor gives an empty list for the cases that open no view, so
    // one comparison covers both outcomes.
    EXPECT_EQ(scenes_.palace_view_returns, std::vector<uint32_t>(c.palace_views, 0x1218022A)) << c.what;
    EXPECT_EQ(gg_word(gg::g_dialogDepth), 0) << c.what << ": no palace view is left open";
    EXPECT_EQ(gg_word(gg::g_statusPalaceClickArmed), c.palace_armed) << c.what;
    EXPECT_EQ(gg_word(gg::g_statusUnitClickArmed), c.unit_armed) << c.what;
  }
}

TEST_F(StatusWindowTest, WithoutASavedPlaceTheWindowFillsTheLowerLeftCorner) {
  DestroyWindow(status_window());
  // A class of another name: the window manager checks the stored places of the game's own
  // classes and puts its defaults there, so this one reaches the game's own fallback.
  world().put_text(gg::g_strStatusClassName, 0, "WdwPanels");
  register_tool_class(gg::g_strStatusClassName, 0x12180000);
  place({165, 0, 640, 480}, {0, 0, 166, 125}, {0, 0, 139, 400});  // narrower than 140: not used
  // The caption and frame sizes have to be set before WdwStatusOpen runs, since the expected
  // rectangles below are worked out from 18, 4 and 4.
  gg_set_word(gg::g_captionHeight, 18);
  gg_set_word(gg::g_cxFrame, 4);
  gg_set_word(gg::g_cyFrame, 4);
  gg_set_word(gg::g_hStatusWindowData, 0);
  call_(WdwStatusOpen, VM_FN(WdwStatusOpen));
  const FarPtr r = scratch(0xC220);
  GetWindowRect(status_window(), r);
  // The top, 126, is one row below the 125 that ends the second rectangle given to place, and the
  // bottom is that of the screen area, 480. The width of 168 less a frame of 4 on each side is the
  // 160 found in the window's data below.
  EXPECT_EQ(rect(r), (std::vector<int16_t>{0, 126, 168, 480}));
  EXPECT_EQ(rect(vm_far_add(status_data(), 20)), (std::vector<int16_t>{0, 126, 168, 480}));
  EXPECT_EQ(rect(vm_far_add(status_data(), 12)), (std::vector<int16_t>{140, 18 + 4 + 87, 160, 329}));
  EXPECT_EQ(vm_read16(status_data()), 3u);
  EXPECT_EQ(vm_read8(vm_far_add(status_data(), kDataShown)), 1u);
  // Closing only hides it, and the window is drawn no more until it is shown.
  SendMessage(status_window(), kWmClose, 0, 0);
  EXPECT_EQ(w16_window_record(status_window())->visible, 0);
  // The log is emptied after the close, so that the redraw asked for directly on the next line is
  // the only possible source of a DrawStatusQorPanels call.
  calls_.clear();
  call_(RedrawStatusWindow, VM_FN(RedrawStatusWindow), Dword{status_port()});
  EXPECT_TRUE(calls_of(VM_FROM(DrawStatusQorPanels)).empty());
}

TEST_F(StatusWindowTest, ThePeaceBarGrowsThreePixelsATurnUpToThePanel) {
  struct Case {
    uint16_t turns;
    int32_t length;
  };
  const std::vector<int16_t> r = palace_rect();
  // One turn gives no bar at all; from two on the length is three times the turns, 2 giving 6 and
  // 20 giving 60. The bar keeps 3 pixels free at either side of the panel, so 300 turns stop at
  // 139 - 6 = 133 instead of 900.
  for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{2, 6}, Case{20, 60}, Case{300, r[2] - r[0] - 6}}) {
    gg_set_word(gg::g_peaceTurns, c.turns);
    draw_panels();
    int32_t length = 0;
    while (back(r[0] + 3 + length, r[1] + 2) != kPalaceFill && length < 200) ++length;
    EXPECT_EQ(length, c.length) << c.turns;
    EXPECT_EQ(back(r[0] + 3, r[1] + 4), kPalaceFill) << "three rows high";
  }
}

TEST_F(StatusWindowTest, TheInformationPanelShowsPopulationResearchAndWarming) {
  const std::vector<int16_t> i = info_rect();
  const int32_t h = 9;  // the panel font's line height
  // No population: the first line stays empty.
  draw_panels();
  EXPECT_FALSE(ink_in(i[1] + 2, i[1] + 2 + h));
  EXPECT_TRUE(ink_in(i[1] + 2 + h, i[1] + 2 + 2 * h)) << "the year";
  human_cities({3});
  // A milestone far beyond what six people reach keeps population news out of the drawings that
  // follow.
  gg_set_word(gg::g_populationMilestone, 99);
  draw_panels();
  EXPECT_TRUE(ink_in(i[1] + 2, i[1] + 2 + h));

  // Research: cost 1 + 3 x (6 + 2 x 1 + 0) = 25 in a year before 0, 49 from 0 on.
  gg_write16(gg::g_qorTechCount, 1, 3);
  gg_set_word(gg::g_difficultyLevel, 1);
  struct Research {
    int16_t year, progress;
    int32_t stage;
  };
  // The stages agree with four times the progress over the cost, cut to a whole number and held at
  // 3. At a cost of 25, 12 gives 48 / 25 = 1 and 18 gives 72 / 25 = 2; at 49, 25 gives 100 / 49 =
  // 2. The same 25 therefore fills the icon before year 0 but not in year 0, which already counts
  // as the later era.
  for (const Research& c : {Research{-100, 0, 0}, Research{-100, 12, 1}, Research{-100, 18, 2}, Research{-100, 25, 3},
                            Research{-100, 200, 3}, Research{0, 25, 2}, Research{0, 49, 3}}) {
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(c.year));
    gg_write16(gg::g_qorResearchProgress, 1, static_cast<uint16_t>(c.progress));
    draw_panels();
    EXPECT_EQ(icon_at(i[2] - 40 + 6), c.stage) << c.year << ": " << c.progress;
  }
  struct Warming {
    uint16_t level;
    int32_t icon;
  };
  // Level 0 draws no icon. The others agree with icon 4 plus a quarter of the level, cut to a
  // whole number and held at 7: level 7 gives 4 + 1, level 12 gives 4 + 3, and 40 stays at the
  // last icon.
  for (const Warming& c : {Warming{0, -1}, Warming{1, 4}, Warming{7, 5}, Warming{12, 7}, Warming{40, 7}}) {
    gg_set_word(gg::g_globalWarmingLevel, c.level);
    draw_panels();
    EXPECT_EQ(icon_at(i[2] - 20 + 6), c.icon) << c.level;
  }
}

TEST_F(StatusWindowTest, WithoutAHumanOnlyTheFramesTheYearAndTheWarmingShow) {
  const std::vector<int16_t> r = palace_rect(), i = info_rect();
  const int32_t h = 9;  // the panel font's line height
  human_cities({12});   // 78 people: news, the first time a human has them
  gg_write16(gg::g_palaceSectionLevel, 4, 1);
  gg_set_word(gg::g_globalWarmingLevel, 12);
  // The mini palace starts 5 pixels into its panel and its sections are 14 wide, so this is the
  // middle column of section 4 on the bottom row of its piece. A function rather than a value,
  // because it is read after each of the two drawings.
  const auto palace_middle = [&] { return back(r[0] + 5 + 14 * 4 + 7, r[1] + 19); };
  world().human(-1);
  draw_panels();
  EXPECT_FALSE(ink_in(i[1] + 2, i[1] + 2 + h)) << "no population";
  EXPECT_TRUE(ink_in(i[1] + 2 + h, i[1] + 2 + 2 * h)) << "the year";
  EXPECT_FALSE(ink_in(i[1] + 2 + 2 * h, i[1] + 2 + 3 * h)) << "no treasury";
  EXPECT_EQ(icon_at(i[2] - 40 + 6), -1) << "no research";
  EXPECT_EQ(icon_at(i[2] - 20 + 6), 7) << "the world's warming";
  EXPECT_EQ(palace_middle(), kPalaceFill) << "no palace";
  EXPECT_TRUE(text_dialogs_.empty());
  // The milestone must not move while nobody is there to be told. Had it gone to 7 for the 78
  // people, the news expected once the human is back would never come.
  EXPECT_EQ(gg_word(gg::g_populationMilestone), 0);
  // The same world with its human shows them all.
  world().human(1);
  draw_panels();
  EXPECT_TRUE(ink_in(i[1] + 2, i[1] + 2 + h));
  EXPECT_TRUE(ink_in(i[1] + 2 + 2 * h, i[1] + 2 + 3 * h));
  EXPECT_EQ(icon_at(i[2] - 40 + 6), 0);
  EXPECT_NE(palace_middle(), kPalaceFill);
  EXPECT_EQ(text_dialogs_.size(), 1u);
}

TEST_F(StatusWindowTest, PopulationNewsComesOncePerMilestoneExceptJustAfterALoad) {
  // The adjective is that of nation 1. Each expected message is this head, the figure and the
  // common tail; from a hundred on the hundreds text stands after the figure.
  const std::string head = std::string(GameRules::kPopulationNewsHead) + world().text(gg::g_qorAdjectives, 1) +
                           GameRules::kPopulationNewsMiddle;
  struct Case {
    std::vector<uint8_t> sizes;  // the population is the sum of 1 .. size over the cities
    int16_t post_load;
    uint16_t milestone;
    std::string news;
  };
  const std::string hundreds = GameRules::kPopulationHundreds;
  gg_set_word(gg::g_populationMilestone, 9);  // 95 announced
  // After a load (-3, then -2) the milestone moves on unannounced, and stays unannounced.
  for (const Case& c : {Case{{13, 4, 2}, 0, 10, "1" + hundreds},  // 104
                        Case{{16, 4, 2, 1}, 0, 10, ""},           // 150
                        Case{{19, 4, 1}, 0, 11, "2" + hundreds},  // 201
                        Case{{25}, -3, 12, ""},                   // 325
                        Case{{28}, -2, 13, ""},                   // 406
                        Case{{28}, -1, 13, ""},
                        Case{{32}, -1, 14, "5" + hundreds}}) {  // 528
    human_cities(c.sizes);
    gg_set_word(gg::g_postLoadTurnState, static_cast<uint16_t>(c.post_load));
    text_dialogs_.clear();
    draw_panels();
    EXPECT_EQ(gg_word(gg::g_populationMilestone), c.milestone) << c.sizes[0];
    if (c.news.empty()) {
      EXPECT_TRUE(text_dialogs_.empty()) << c.sizes[0];
      continue;
    }
    ASSERT_EQ(text_dialogs_.size(), 1u) << c.sizes[0];
    EXPECT_EQ(text_dialogs_[0].copy, head + c.news + GameRules::kPopulationNewsTail);
    EXPECT_EQ(text_dialogs_[0].x, 100);
    EXPECT_EQ(text_dialogs_[0].y, 80);
    const std::vector<Call> shown = calls_of(kShowTextDialog);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].site, "ShowTextDialog@1088:19FB");
    EXPECT_EQ(gg_word(gg::g_messagePicture), 4);
  }
  // Below a hundred the milestone counts tens; switched off, nothing changes.
  struct Tens {
    uint8_t size;
    uint16_t milestone;
    bool news;
  };
  gg_set_word(gg::g_populationMilestone, 3);
  // Size 8 makes 36 people, three tens, which is the milestone already set, so nothing is said.
  // Size 9 makes 45, four tens, and the message carries a plain 4 without the hundreds text.
  for (const Tens& t : {Tens{8, 3, false}, Tens{9, 4, true}}) {  // 36, then 45
    human_cities({t.size});
    text_dialogs_.clear();
    draw_panels();
    EXPECT_EQ(gg_word(gg::g_populationMilestone), t.milestone) << int{t.size};
    ASSERT_EQ(text_dialogs_.size(), t.news ? 1u : 0u) << int{t.size};
    if (t.news) { EXPECT_EQ(text_dialogs_[0].copy, head + "4" + GameRules::kPopulationNewsTail); }
  }
  // The 78 people would raise the milestone to 7. It stays at 4, so switching the news off also
  // leaves the record of what has been announced as it was.
  gg_set_word(gg::g_disablePopulationNews, 1);
  human_cities({12});  // 78
  text_dialogs_.clear();
  draw_panels();
  EXPECT_EQ(gg_word(gg::g_populationMilestone), 4);
  EXPECT_TRUE(text_dialogs_.empty());
}

TEST_F(StatusWindowTest, TheYearAndThePalaceSize) {
  for (const auto& [year, text] : {std::pair{-3000, std::string("3000") + GameRules::kYearEraNegative},
                                   {1, std::string("1") + GameRules::kYearEraPositive},
                                   {0, std::string("0") + GameRules::kYearEraPositive}}) {
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(year));
    // The routine adds to whatever g_messageText holds, so the text is cut to nothing first;
    // otherwise each year would follow the one before.
    vm_write8(gg_addr(gg::g_messageText), 0);
    call_(AppendGameYearText, VM_FN(AppendGameYearText));
    EXPECT_EQ(read_text(gg_addr(gg::g_messageText)), text) << year;
  }
  // Both sides of each limit are tried. The last scores of sizes 0 to 4 are 5, 15, 30, 50 and 75,
  // five times 1, 3, 6, 10 and 15, so each size spans five points more than the one before. A
  // negative score counts as size 0.
  for (const auto& [score, size] : {std::pair{-5, 0}, {0, 0}, {5, 0}, {6, 1}, {15, 1}, {16, 2}, {30, 2}, {31, 3},
                                    {50, 3}, {51, 4}, {75, 4}, {76, 5}}) {
    EXPECT_EQ(static_cast<int16_t>(call_(GetPalaceSizeFromScore, VM_FN(GetPalaceSizeFromScore),
                                         w(static_cast<uint16_t>(score)))),
              size)
        << score;
  }
}

TEST_F(StatusWindowTest, TheHumansPalacePiecesFollowTheirNeighbours) {
  const FarPtr port = open_port(0xC300, 200, 60);
  call_(SetGrPort, VM_FN(SetGrPort), Dword{port});
  gg_write16(gg::g_qorCityCount, 1, 1);
  // Levels of 0 and -1 both draw nothing, yet they differ as neighbours. Sections 1 and 6 stand
  // beside a -1 and get the outer pieces, while section 8 stands beside the 0 of section 9 and
  // gets the plain right piece. Entries 9 to 11 are written for that reason, although only nine
  // sections are checked.
  const int16_t levels[12] = {-1, 1, 2, 1, 1, 0, 3, -1, 6, 0, 0, 0};
  const int16_t styles[12] = {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 0, 0};
  for (uint32_t s = 0; s < 12; ++s) {
    gg_write16(gg::g_palaceSectionLevel, s, static_cast<uint16_t>(levels[s]));
    gg_write16(gg::g_palaceSectionVariant, s, static_cast<uint16_t>(styles[s]));
  }
  call_(DrawMiniPalace, VM_FN(DrawMiniPalace), w(1), w(0), w(10), w(20));
  // Section s at x 10 + 14 s, its pieces' bottom row at 20 - 4 + 23; the piece (0 outer left, 1
  // left, 2 middle, 3 right, 4 outer right) from its neighbour, the size its level less one, at most 3.
  const int32_t expected[9] = {-1, piece::palace_piece(1, 0, 0), piece::palace_piece(2, 1, 1),
                               piece::palace_piece(0, 0, 1), piece::palace_piece(1, 0, 2), -1,
                               piece::palace_piece(0, 2, 4), -1, piece::palace_piece(2, 3, 3)};
  for (uint32_t s = 0; s < 9; ++s) {
    const uint8_t at = bitmap_pixel(port, static_cast<int32_t>(10 + 14 * s + 7), 39);
    // The colours 140 to 199 are taken as those of palace pieces, so a section without one may
    // show anything else. The exact background does not matter here.
    if (expected[s] < 0) EXPECT_EQ(at < 140 || at >= 200, true) << s;
    else EXPECT_EQ(at, expected[s]) << s;
  }
  EXPECT_NE(bitmap_pixel(port, 100, 47), bitmap_pixel(port, 100, 50)) << "the ground line at y + 27";
  // Without a city there is only the ground line.
  gg_write16(gg::g_qorCityCount, 1, 0);
  // A new port at another address, because the first still holds the palace drawn above. Its
  // corner at (5, 5) lies outside the palace, so it gives the background to compare with.
  const FarPtr empty = open_port(0xC340, 200, 60);
  call_(SetGrPort, VM_FN(SetGrPort), Dword{empty});
  call_(DrawMiniPalace, VM_FN(DrawMiniPalace), w(1), w(0), w(10), w(20));
  EXPECT_EQ(bitmap_pixel(empty, 10 + 14 * 4 + 7, 39), bitmap_pixel(empty, 5, 5));
}

class UnitPanelTest : public StatusWindowTest {
 protected:
  void SetUp() override {
    StatusWindowTest::SetUp();
    // Terrain digit 5 picks the sixth name of the string list opened in the base SetUp, Mountains,
    // which is the terrain line the tests below expect.
    world().island({"5555", "5555"}, 40, 20);
  }
  // The lines drawn, from the adjective on.
  std::vector<std::string> lines() const { return texts_drawn(); }
};

TEST_F(UnitPanelTest, TheMovesShowWholeMovesThirdsAndAnAirUnitsRange) {
  struct Case {
    uint16_t type;
    int8_t moves_left;
    uint8_t counter;
    std::string line;
  };
  uint16_t slot = 0;
  // Moves are kept in thirds: 7 is two whole moves and one third, shown as 2+1. For -4 the whole
  // part is shown as 0 and the remainder as -1. For the air unit the figure in brackets agrees
  // with ten per counter step plus the whole moves: 10 + 1 = 11 and 20 + 1 = 21.
  for (const Case& c : {Case{1, 7, 0, "M:2+1"}, Case{1, 6, 0, "M:2"}, Case{1, 0, 0, "M:0"}, Case{1, -4, 0, "M:0+-1"},
                        Case{14, 3, 1, "M:1(11)"}, Case{14, 5, 2, "M:1+2(21)"}}) {
    UnitRecord u = world().unit(1, slot, c.type, 40, 20);
    // The field is a byte, so -4 is stored as 252. The line M:0+-1 comes out only if the panel
    // reads it back as a signed value.
    u.set_moves_left(static_cast<uint8_t>(c.moves_left));
    u.set_counter(c.counter);
    draw_unit_panel(1, static_cast<int16_t>(slot++));
    // The length is asserted before the lines are indexed, since a shorter list would be read past
    // its end.
    const std::vector<std::string> l = lines();
    ASSERT_GE(l.size(), 5u) << c.line;
    EXPECT_EQ(l[0], world().text(gg::g_qorAdjectives, 1));
    EXPECT_EQ(l[1], c.type == 1 ? "Guard" : "Fighter");
    EXPECT_EQ(l[2], c.line) << int{c.moves_left};
    EXPECT_EQ(l[3], GameRules::kNoCity) << "home city 255 is none, not a city past the table";
  }
}

TEST_F(UnitPanelTest, TheLinesNameHomeTerrainAndImprovements) {
  world().city(3, 41, 21, 1);
  UnitRecord u = world().unit(1, 0, 1, 40, 20);
  u.set_home_city(3);
  u.set_status(0x20);
  // Road and railroad are both set, along with the mine and pollution. The expected lines name the
  // railroad but no road, so the better of the two stands for both.
  world().improve(40, 20, 0x10 | 0x08 | 0x04 | 0x40);
  draw_unit_panel(1, 0);
  const std::vector<std::string> l = lines();
  const std::vector<std::string> expected = {world().text(gg::g_qorAdjectives, 1), "Guard", GameRules::kTextVeteran,
                                             "M:1", world().text(gg::g_cityNames, 3), "<Mountains>", GameRules::kTextRailroad,
                                             GameRules::kTextMine, GameRules::kTextPollution};
  EXPECT_EQ(l, expected);
  // These positions have to be fetched now, because the next draw_unit_panel clears the call log.
  const std::vector<Call> drawn = calls_of(VM_FROM(DrawTextAtPortXY));
  const std::vector<int16_t> r = unit_rect();
  ASSERT_EQ(drawn.size(), expected.size());
  EXPECT_EQ(drawn[0].words[2], r[0] + 4);
  EXPECT_EQ(drawn[0].words[3], r[1] + 4);
  EXPECT_EQ(drawn[2].words[2], r[0] + 8) << "the veteran line is indented";
  EXPECT_EQ(drawn[3].words[3], r[1] + 4 + 3 * 9) << "a line a text height below the last";
  // Irrigation is named before a mine, a railroad before a road.
  world().improve(40, 20, 0x02);
  draw_unit_panel(1, 0);
  const std::vector<std::string> irrigated = lines();
  EXPECT_EQ(std::vector<std::string>(irrigated.end() - 3, irrigated.end()),
            (std::vector<std::string>{GameRules::kTextRailroad, GameRules::kTextIrrigation, GameRules::kTextPollution}));
  world().unit(1, 1, 1, 42, 20);
  world().improve(42, 20, 0x08);
  draw_unit_panel(1, 1);
  EXPECT_EQ(lines().back(), GameRules::kTextRoad);
}

TEST_F(UnitPanelTest, StoredUnitsAndTheStackArePicturedRowByRow) {
  // The lower bits of a stored byte carry the type: 0x45 is pictured as type 5 and 0x03 as type 3,
  // as scratch_types_ confirms below. A byte of 0xFF means that nothing is stored.
  world().city(5, 40, 20, 1).set_stored_unit(0, 0x45);
  city_record(5).set_stored_unit(1, 0x03);
  for (uint16_t slot = 0; slot < 4; ++slot) world().unit(1, slot, 1, 40, 20);
  // Slot 127 is where the panel builds a stored unit just long enough to draw it, so it starts out
  // free, and the test later checks that it is free again.
  unit_record(1, 127).set_type(0xFF);
  draw_unit_panel(1, 0);
  const std::vector<Call> pictures = calls_of(VM_FROM(DrawUnitAt));
  const std::vector<int16_t> r = unit_rect();
  const int16_t y = static_cast<int16_t>(r[1] + 4 + 6 * 9 + 4);  // six lines (the city's road), then 4 pixels
  ASSERT_EQ(pictures.size(), 5u);
  // The stored units first, then the stack from the unit's next on, a row of four and on 32 lower.
  const std::vector<std::vector<int16_t>> expected = {{1, 127, 12, y}, {1, 127, 44, y}, {1, 3, 76, y},
                                                      {1, 2, 108, y}, {1, 1, 12, static_cast<int16_t>(y + 32)}};
  for (size_t k = 0; k < pictures.size(); ++k)
    EXPECT_EQ(std::vector<int16_t>(pictures[k].words.begin(), pictures[k].words.begin() + 4), expected[k]) << k;
  EXPECT_EQ(unit_record(1, 127).type(), 0xFF) << "the scratch slot is given back";
  EXPECT_EQ(scratch_types_, (std::vector<uint8_t>{5, 3}));
  // Alone on its square: no pictures.
  city_record(5).set_stored_unit(0, 0xFF);
  city_record(5).set_stored_unit(1, 0xFF);
  for (uint16_t slot = 1; slot < 4; ++slot) unit_record(1, slot).set_next_in_stack(slot == 3 ? 0 : slot + 1);
  // Unit 0 now links to itself, which ends the ring at once. The other three still stand on the
  // square, so the panel goes by the links and not by positions.
  unit_record(1, 0).set_next_in_stack(0);
  draw_unit_panel(1, 0);
  EXPECT_TRUE(calls_of(VM_FROM(DrawUnitAt)).empty());
}

// A ring that never comes back to the unit (0 -> 1 -> 1): the pictures end after a nation's slots.
TEST_F(UnitPanelTest, ABentRingEndsAfterANationsSlots) {
  for (uint16_t slot = 0; slot < 2; ++slot) world().unit(1, slot, 1, 40, 20);
  unit_record(1, 1).set_next_in_stack(1);
  draw_unit_panel(1, 0);
  const std::vector<Call> pictures = calls_of(VM_FROM(DrawUnitAt));
  // The walk normally stops when it is back at its unit, which this ring never allows. The limit
  // on steps is then all that ends the drawing, and each step pictures slot 1 again.
  ASSERT_EQ(pictures.size(), kGgUnitSlots);
  for (const Call& c : pictures) EXPECT_EQ(c.words[1], 1);
}

TEST_F(UnitPanelTest, TheEndOfTurnPromptAndTheEmptyPanel) {
  // The prompt is a special value passed in place of a unit slot, and the panel remembers it in
  // g_unitPanelUnit like a slot. Code reading that global must test for it before using it as an
  // index.
  draw_unit_panel(1, kEndOfTurnPrompt);
  const std::vector<int16_t> r = unit_rect();
  EXPECT_EQ(lines(), (std::vector<std::string>{GameRules::kEndOfTurn1, GameRules::kEndOfTurn2, GameRules::kEndOfTurn3}));
  EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_endOfTurnTextX)), r[0] + 14);
  EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_endOfTurnTextY)), r[1] + 14);
  const std::vector<Call> drawn = calls_of(VM_FROM(DrawTextAtPortXY));
  for (size_t k = 0; k < drawn.size(); ++k) {
    EXPECT_EQ(drawn[k].words[3], r[1] + 14 + 9 * static_cast<int16_t>(k));
    EXPECT_EQ(drawn[k].words[4], 14);
  }
  EXPECT_EQ(gg_word(gg::g_unitPanelUnit), kEndOfTurnPrompt);

  // No nation: an empty sunken panel, copied to the screen all the same.
  const int32_t cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
  const W16Rect& c = w16_window_record(status_window())->client_rect;
  // Plants a foreign colour straight on the screen in the middle of the panel. Finding the fill
  // there afterwards proves that the empty panel was really copied out and not just drawn in the
  // back port.
  w16_screen_pixels()[(c.top + cy) * w16_screen_width() + c.left + cx] = 7;
  draw_unit_panel(-1, 0);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(screen_at(status_window(), cx, cy), kInfoFill);
  EXPECT_EQ(static_cast<int16_t>(gg_word(gg::g_unitPanelQor)), -1);
  gg_set_word(gg::g_monochromeMode, 1);
  draw_unit_panel(-1, 0);
  EXPECT_EQ(screen_at(status_window(), cx, cy), kMonoFill);
  gg_set_word(gg::g_monochromeMode, 0);
}

// A new game frees every slot before the status window's first repaint, which still names the
// panel the load left behind, slot 0 of nation 0: a free slot shows an empty panel, not a unit of
// type 255 read past the type table.
TEST_F(UnitPanelTest, AFreeSlotLeavesThePanelEmpty) {
  const std::vector<int16_t> r = unit_rect();
  const int32_t cx = (r[0] + r[2]) / 2, cy = (r[1] + r[3]) / 2;
  // The two ways in are both tried: nation 0 through RedrawStatusWindow, which takes nation and
  // slot from the globals, and nation 1 through a direct call, which records its nation in them.
  for (uint16_t nation : {0, 1}) {
    unit_record(nation, 0).set_type(0xFF);
    gg_set_word(gg::g_unitPanelQor, 0);
    gg_set_word(gg::g_unitPanelUnit, 0);
    calls_.clear();
    if (nation == 0) call_(RedrawStatusWindow, VM_FN(RedrawStatusWindow), Dword{status_port()});
    else draw_unit_panel(1, 0);
    EXPECT_TRUE(lines().empty()) << nation;
    EXPECT_TRUE(calls_of(VM_FROM(DrawUnitAt)).empty()) << nation;
    EXPECT_EQ(back(cx, cy), kInfoFill) << nation;
    EXPECT_EQ(gg_word(gg::g_unitPanelQor), nation) << "the panel still names the slot";
  }
  // Once the slot holds a unit the same repaint describes it.
  world().unit(0, 0, 1, 40, 20);
  // The pass for nation 1 left its number here, so the global has to point back at nation 0, whose
  // slot has just been filled.
  gg_set_word(gg::g_unitPanelQor, 0);
  calls_.clear();
  call_(RedrawStatusWindow, VM_FN(RedrawStatusWindow), Dword{status_port()});
  ASSERT_GE(lines().size(), 2u);
  EXPECT_EQ(lines()[1], "Guard");
}

TEST_F(StatusWindowTest, TheFlushDropsKeysAndMouseMessagesAndKeepsTheRest) {
  const uint16_t map = static_cast<uint16_t>(vm_read16(gg_addr(gg::g_mapWindowPort)));
  settle();
  // The codes sit on the edges of two ranges. 0x0100 to 0x0108 are key messages and 0x0200 to
  // 0x0209 mouse messages, both dropped with their last code included; 0x0109 and 0x020A lie just
  // beyond. 0x0111 and 0x0400 stand for messages that must survive, in the order they were posted.
  for (const uint16_t m : {0x0100, 0x0102, 0x0108, 0x0109, 0x0200, 0x0201, 0x0209, 0x020A, 0x0111, 0x0400})
    w16_queue_post(map, m, 0, 0, 0, 0);
  // All start at 7, so a 0 found later was written by the flush, and g_mouseAnyButtonDown can be
  // seen to keep its value.
  for (const GameGlobal* g : {&gg::g_mouseX, &gg::g_mouseY, &gg::g_mouseHwnd, &gg::g_mouseButtonDown,
                              &gg::g_middleButtonDown, &gg::g_rightButtonDown, &gg::g_mouseAnyButtonDown})
    gg_set_word(*g, 7);
  gg_write16(gg::g_keyQueueCount, 0, 3);
  call_(FlushInputEvents, VM_FN(FlushInputEvents));
  std::vector<uint16_t> left;
  const FarPtr msg = scratch(0xC0C0);
  while (PeekMessage(msg, 0, 0, 0, 1) != 0) left.push_back(static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2))));
  left.erase(std::remove_if(left.begin(), left.end(), [](uint16_t m) { return m == 0x000F || m == 0x0113; }),
             left.end());  // paints and the palette timer come as they will
  EXPECT_EQ(left, (std::vector<uint16_t>{0x0109, 0x020A, 0x0111, 0x0400}));
  for (const GameGlobal* g : {&gg::g_mouseX, &gg::g_mouseY, &gg::g_mouseHwnd, &gg::g_mouseButtonDown,
                              &gg::g_middleButtonDown, &gg::g_rightButtonDown})
    EXPECT_EQ(gg_word(*g), 0) << g->name;
  EXPECT_EQ(gg_word(gg::g_mouseAnyButtonDown), 7) << "not part of the record cleared";
  EXPECT_EQ(gg_read16(gg::g_keyQueueCount), 0);
}

TEST_F(StatusWindowTest, ASquareIsOnScreenWhenItsCellMeetsTheMap) {
  const std::vector<int16_t> bounds = rect(gg_addr(gg::g_mapClientBounds));
  // Counts of whole cells 32 pixels wide and high. Column 10 + columns may still be partly inside,
  // so the cases use the one after it, which cannot be.
  const int16_t columns = static_cast<int16_t>(bounds[2] / 32), rows = static_cast<int16_t>(bounds[3] / 32);
  struct Case {
    int16_t x, y, scroll_x, scroll_y;
    bool on;
  };
  // The view at (10, 10); a scroll of 31 leaves one pixel of the first column's cell inside.
  for (const Case& c : {Case{10, -1, 0, 0, false}, Case{10, 50, 0, 0, false}, Case{10, 10, 0, 0, true},
                        Case{10, 10, 31, 0, true}, Case{10, 10, 32, 0, false}, Case{10, 10, 0, 31, true},
                        Case{10, 10, 0, 32, false}, Case{9, 12, 0, 0, false},
                        Case{static_cast<int16_t>(10 + columns + 1), 12, 0, 0, false},
                        Case{10, static_cast<int16_t>(10 + rows + 1), 0, 0, false}}) {
    gg_set_word(gg::g_mapViewLeft, 10);
    gg_set_word(gg::g_mapViewTop, 10);
    gg_set_word(gg::g_mapScrollX, static_cast<uint16_t>(c.scroll_x));
    gg_set_word(gg::g_mapScrollY, static_cast<uint16_t>(c.scroll_y));
    // The answer is a byte, so the rest of the returned value is cut off before it is compared
    // with 0.
    const auto on = static_cast<uint8_t>(call_(IsMapSquareOnScreen, VM_FN(IsMapSquareOnScreen),
                                                w(static_cast<uint16_t>(c.x)), w(static_cast<uint16_t>(c.y))));
    EXPECT_EQ(on != 0, c.on) << c.x << ", " << c.y << " scrolled " << c.scroll_x << ", " << c.scroll_y;
  }
  gg_set_word(gg::g_mapScrollX, 0);
  gg_set_word(gg::g_mapScrollY, 0);
  // Row 50 is off the map even where its cell would lie inside the window.
  gg_set_word(gg::g_mapViewTop, 45);
  // With row 45 at the top, row 50 is just five cells down, so the end of the map is what rules it
  // out, not the edge of the window.
  for (const auto& [y, on] : {std::pair{49, true}, {50, false}})
    EXPECT_EQ(static_cast<uint8_t>(call_(IsMapSquareOnScreen, VM_FN(IsMapSquareOnScreen), w(12), w(static_cast<uint16_t>(y)))) != 0, on) << y;
}

TEST_F(StatusWindowTest, OnlyWhatTheHumanSeesIsRedrawn) {
  gg_set_word(gg::g_mapViewLeft, 0);
  gg_set_word(gg::g_mapViewTop, 0);
  // Returns the squares redrawn since the last call and empties the log, so each check sees its
  // own call alone.
  const auto redrawn = [&] {
    std::vector<std::vector<int16_t>> out;
    for (const Call& c : calls_of(VM_FROM(RedrawMapSquare))) out.push_back({c.words[0], c.words[1]});
    calls_.clear();
    return out;
  };
  // Squares are stored column by column, 50 to a column, so this is (5, 6). Only the bit of nation
  // 2 is set, which hides the square from the human unless everything is revealed. Its neighbour
  // (5, 7) keeps the visibility the world was set up with and is redrawn either way.
  gg_write8(gg::g_tileVisibility, 5u * 50 + 6, 1u << 2);
  for (const bool reveal : {false, true}) {
    gg_set_word(gg::g_revealAll, reveal ? 1 : 0);
    calls_.clear();
    call_(RedrawMapSquareIfSeenByHuman, VM_FN(RedrawMapSquareIfSeenByHuman), w(5), w(6));
    EXPECT_EQ(redrawn().size(), reveal ? 1u : 0u) << reveal;
    call_(RedrawMapSquareIfSeenByHuman, VM_FN(RedrawMapSquareIfSeenByHuman), w(5), w(7));
    EXPECT_EQ(redrawn(), (std::vector<std::vector<int16_t>>{{5, 7}})) << reveal;
  }
  world().island({"55"}, 20, 20);
  world().unit(1, 0, 1, 20, 20);
  UnitRecord foreign = world().unit(2, 0, 1, 21, 20);
  foreign.set_seen_by(1u << 2);
  // Units follow another rule than squares: g_revealAll does not help a foreign unit whose seen_by
  // lacks the human's bit, while the human's own unit is redrawn in both passes.
  for (const bool reveal : {false, true}) {
    gg_set_word(gg::g_revealAll, reveal ? 1 : 0);
    calls_.clear();
    call_(RedrawUnitSquareIfVisibleToHuman, VM_FN(RedrawUnitSquareIfVisibleToHuman), w(2), w(0));
    EXPECT_TRUE(redrawn().empty()) << "unseen, even with everything revealed";
    call_(RedrawUnitSquareIfVisibleToHuman, VM_FN(RedrawUnitSquareIfVisibleToHuman), w(1), w(0));
    EXPECT_EQ(redrawn(), (std::vector<std::vector<int16_t>>{{20, 20}}));
  }
  // Everything is still revealed from the last pass, and the unit was not redrawn then. The added
  // bit of nation 1 is therefore what makes the difference here.
  foreign.set_seen_by((1u << 2) | (1u << 1));
  call_(RedrawUnitSquareIfVisibleToHuman, VM_FN(RedrawUnitSquareIfVisibleToHuman), w(2), w(0));
  EXPECT_EQ(redrawn(), (std::vector<std::vector<int16_t>>{{21, 20}}));
  gg_set_word(gg::g_revealAll, 0);
}

TEST_F(UnitPanelTest, TheWholeWindowOverTheSyntheticWorldMakesTheGoldenPicture) {
  human_cities({6, 3});
  gg_set_word(gg::g_peaceTurns, 12);
  gg_write16(gg::g_treasury, 1, 250);
  gg_write16(gg::g_taxRate, 1, 4);
  gg_write16(gg::g_scienceRate, 1, 5);
  gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-1200));
  gg_write16(gg::g_qorTechCount, 1, 2);
  gg_write16(gg::g_qorResearchProgress, 1, 8);
  gg_set_word(gg::g_globalWarmingLevel, 5);
  // The 21 + 6 = 27 people would pass the second milestone and bring up a news dialog in the
  // middle of the drawing.
  gg_set_word(gg::g_disablePopulationNews, 1);
  const int16_t levels[9] = {-1, 1, 2, 1, 2, 3, 1, 0, -1};
  for (uint32_t s = 0; s < 9; ++s) {
    gg_write16(gg::g_palaceSectionLevel, s, static_cast<uint16_t>(levels[s]));
    gg_write16(gg::g_palaceSectionVariant, s, static_cast<uint16_t>(s % 3));
  }
  // The air unit is the one described, with 7 thirds of a move left; the two units placed after it
  // on the same square supply the stack pictures under the text.
  UnitRecord u = world().unit(1, 0, 14, 40, 20);
  u.set_moves_left(7);
  u.set_counter(1);
  world().unit(1, 1, 1, 40, 20);
  world().unit(1, 2, 0, 40, 20);
  world().improve(40, 20, 0x08 | 0x02);
  // RedrawStatusWindow takes no unit as an argument. It draws the panel for the nation and slot
  // named in these two globals, so they are set last, just before the call.
  gg_set_word(gg::g_unitPanelQor, 1);
  gg_set_word(gg::g_unitPanelUnit, 0);
  call_(RedrawStatusWindow, VM_FN(RedrawStatusWindow), Dword{status_port()});
  expect_golden_port(gg_addr(gg::g_statusBackPort), "status_window.png");
  EXPECT_EQ(screen_at(status_window(), 80, 60), back(80, 60)) << "the window is a copy of the port";
}

}  // namespace
