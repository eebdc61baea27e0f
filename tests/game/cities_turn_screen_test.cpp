// The city screen as ProcessCity(city, 1) opens, draws and closes it on w16 and the GR library:
// the set-up's order, a template that does not open, the tear-down with and without a deferred
// size change, the map cells and the frames round squares other cities work, menu item 703, the
// happiness panel's rows, the units box and the units in the city, the production, food and
// resource boxes, the trade-route and pollution lines, the menu items 2 and 701, and the screen as
// the player sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cities_turn_screen_fixture.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_screen.h"
#include "game/cities/cities_turn.h"
#include "game/gr/gr_screen_text.h"
#include "game/units/units_lifecycle.h"
#include "game/gr/gr_ports.h"
#include "present/probe_tables.h"
#include "w16/user/w16_menu.h"
#include "w16/user/w16_user_defs.h"

namespace {

using MenuGroups = std::vector<std::vector<int16_t>>;

TEST_F(CityScreenTurnTest, TheSetUpOpensInOrderAndTheTearDownGivesEverythingBack) {
  city(kHuman);
  gg_set_word(gg::g_mapScrollX, 7);
  gg_set_word(gg::g_mapScrollY, 9);
  gg_set_word(gg::g_mapViewLeft, 11);
  gg_set_word(gg::g_mapViewTop, 13);
  gg_set_word(gg::g_autoFlushToWindow, 1);
  std::vector<uint16_t> buttons;
  uint32_t overlay_bytes = 0;
  std::vector<int16_t> during;
  on_flush = [&] {
    const uint16_t window = vm_read16(gg_read32(gg::g_cityScreenWindow));
    for (const int16_t id : {151, 152, 150}) buttons.push_back(GetDlgItem(window, id));
    overlay_bytes = GlobalSize(vm_read16(vm_far_add(gg_addr(gg::g_cityOverlayPort), gr_port::kPixels)));
    during = {s16(gg_word(gg::g_mapScrollX)), s16(gg_word(gg::g_mapScrollY)), s16(gg_word(gg::g_autoFlushToWindow)),
              s16(gg_word(gg::g_cityScreenMapMode))};
    EXPECT_EQ(gg_read32(gg::g_lastNonMainGrPort), gg_addr(gg::g_cityScreenPort));
  };
  screen();
  const MenuGroups groups = words(kEnableMenuGroup, 2);
  ASSERT_EQ(groups.size(), 15u);
  EXPECT_EQ(MenuGroups(groups.begin(), groups.begin() + 8),
            (MenuGroups{{701, 1}, {101, 0}, {201, 0}, {301, 0}, {401, 0}, {501, 0}, {601, 1}, {801, 0}}));
  EXPECT_EQ(MenuGroups(groups.begin() + 8, groups.end()),
            (MenuGroups{{701, 0}, {101, 1}, {201, 1}, {401, 1}, {501, 1}, {601, 1}, {801, 1}}))
      << "group 301 stays grey";
  EXPECT_EQ(flags_at_open, (std::vector<uint16_t>{1, 1, 0}));
  EXPECT_EQ(words(kGrDialogOpen, 2), (MenuGroups{{148, 65}}));
  // The buttons in the order 152, 151, 150, each at its rectangle, then the input flushed.
  std::vector<std::vector<int16_t>> made;
  for (const ScreenCall& c : calls(kCreateOwnerDrawButton)) made.push_back({c.w[6], c.rect[0], c.rect[1], c.rect[2], c.rect[3]});
  EXPECT_EQ(made, (std::vector<std::vector<int16_t>>{
                      {152, 340, 149, 425, 164}, {151, 426, 149, 510, 164}, {150, 211, 166, 246, 185}}));
  const auto at = [&](uint32_t callee) {
    return std::find_if(seen.begin(), seen.end(), [&](const ScreenCall& c) { return c.callee == callee; }) - seen.begin();
  };
  EXPECT_LT(at(kCreateOwnerDrawButton), at(kFlush));
  EXPECT_LT(at(kFlush), at(kPanelBox)) << "flushed before the first drawing";
  EXPECT_EQ(overlay_bytes, 163840u);
  EXPECT_EQ(during, (std::vector<int16_t>{0, 0, 0, 1}));
  // The tear-down: the buttons destroyed 151, 152, 150, the map state and the flags put back.
  std::vector<uint16_t> destroyed;
  for (const ScreenCall& c : calls(kDestroyButton)) destroyed.push_back(static_cast<uint16_t>(c.w[0]));
  EXPECT_EQ(destroyed, buttons);
  EXPECT_EQ(words(kSetMapViewOrigin, 2), (MenuGroups{{11, 13}, {11, 13}})) << "the input's head, the tear-down";
  EXPECT_EQ(gg_word(gg::g_mapScrollX), 7);
  EXPECT_EQ(gg_word(gg::g_mapScrollY), 9);
  for (const auto& [g, v] : {std::pair{&gg::g_cityScreenActive, 0}, {&gg::g_mapWindowLocked, 0},
                             {&gg::g_autoFlushToWindow, 1}, {&gg::g_cityScreenMapMode, 0},
                             {&gg::g_mapResizePending, 0}, {&gg::g_mapViewerQorMask, 1 << kHuman}})
    EXPECT_EQ(gg_word(*g), v) << g->name;
  EXPECT_EQ(calls(kRedrawMapWindow).size(), 1u);
  EXPECT_EQ(calls(kDrawSmTiles).size(), 1u);
  EXPECT_EQ(GetDlgItem(buttons.empty() ? 0 : buttons[0], 0), 0) << "nothing of the screen is left";
  // Another nation's city: the city menu greyed.
  city(kScreenOwner);
  screen();
  EXPECT_EQ(words(kEnableMenuGroup, 2).front(), (std::vector<int16_t>{701, 0}));
}

// The calls the presentations tell apart by where they return: the five happiness stages, on a
// screen and in a turn without one, and the copy of the drawn screen to its window.
TEST_F(CityScreenTurnTest, TheWatchedCallsReturnToTheirSites) {
  const std::vector<uint32_t> stages{0x1030381A, 0x1030386E, 0x10303AD6, 0x10303DA3, 0x10303EC0};
  const auto returns = [&](uint16_t hook) {
    std::vector<uint32_t> out;
    for (const CallEvent& e : call_.events())
      if (e.hook == hook && e.phase != kVmHookEventEntry) out.push_back(e.return_address);
    return out;
  };
  city(kHuman, 4);
  screen();
  EXPECT_EQ(returns(kHookNormalizeCityHappiness), stages);
  const std::vector<uint32_t> copies = returns(kHookCopyPortToWindow);
  EXPECT_EQ(std::count(copies.begin(), copies.end(), 0x1030571Au), 1);
  call_(ProcessCity, VM_FN(ProcessCity), w(kScreenCity), w(0));
  EXPECT_EQ(returns(kHookNormalizeCityHappiness), stages);
  EXPECT_TRUE(returns(kHookCopyPortToWindow).empty());
}

TEST_F(CityScreenTurnTest, ATemplateThatDoesNotOpenReturnsOneAndDrawsNothing) {
  city(kHuman);
  gg_set_word(gg::g_dialogDepth, 10);
  EXPECT_EQ(screen(), 1);
  gg_set_word(gg::g_dialogDepth, 0);
  EXPECT_EQ(words(kEnableMenuGroup, 2).size(), 8u) << "only the set-up's groups";
  for (const uint32_t callee : {kCreateOwnerDrawButton, kFlush, kPanelBox, kMapTile, kDrawTileToPortPixels,
                                kRedrawMapWindow, kDestroyButton})
    EXPECT_TRUE(calls(callee).empty()) << std::hex << callee;
  EXPECT_EQ(gg_read32(gg::g_cityScreenWindow), 0u);
}

// A size change of the main window while the screen is open reaches the map window only when the
// screen closes, and then the tear-down does not redraw the map.
TEST_F(CityScreenTurnTest, ADeferredSizeChangeIsSentAndTheMapIsNotRedrawn) {
  city(kHuman);
  const uint16_t map = CreateWindow(register_map_window_class(), scratch(0xC0A0), 0, 0, 0, 64, 64, 0, 0, 0, 0);
  ASSERT_NE(map, 0);
  constexpr uint16_t kNoted = 0x0401;
  CityTurnMarks::on_mark = [&](uint16_t at) {
    if (at != kInputMark) return;
    const FarPtr m = gg_addr(gg::g_deferredMapSizeMsg);
    vm_write16(m, map);
    vm_write16(vm_far_add(m, 2), kNoted);
    vm_write16(vm_far_add(m, 4), 3);
    vm_write32(vm_far_add(m, 6), 0x00140028);
    gg_set_word(gg::g_mapResizePending, 1);
    map_standin_notes.map_proc_messages.clear();
  };
  screen();
  EXPECT_EQ(std::count(map_standin_notes.map_proc_messages.begin(), map_standin_notes.map_proc_messages.end(), kNoted), 1);
  EXPECT_TRUE(calls(kRedrawMapWindow).empty());
  EXPECT_TRUE(calls(kDrawSmTiles).empty());
  EXPECT_EQ(gg_word(gg::g_mapResizePending), 0);
  EXPECT_EQ(gg_word(gg::g_mapWindowLocked), 0);
  DestroyWindow(map);
}

// The screen's positions in order, for a city whose input leaves at once.
TEST_F(CityScreenTurnTest, TheScreenRunsItsStepsInOrderBetweenTwoReports) {
  city(kHuman);
  screen();
  EXPECT_EQ(CityTurnMarks::seen, (std::vector<uint16_t>{0x0010, 0x003C, 0x0389, 0x0723, 0x07EA, 0x07F3, 0x0CC6, 0x0F53,
                                                   0x10F1, 0x16D1, 0x18F8, 0x198F, 0x1A07, 0x31A6, 0x3694, 0x3F4D,
                                                   0x4976, 0x5753, 0x7780, 0x77CB, 0x77E4, 0x79AF}));
  const std::vector<std::string> trace = call_.trace();
  EXPECT_EQ(trace.front(), "ProcessCity>");
  EXPECT_EQ(trace.back(), "ProcessCity<");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), std::string("ProcessCity>")), 1) << "hook 21 twice";
  EXPECT_EQ(gr_screen_font(), 1u) << "the font word";
}

// Squares giving 13 shields with improvements 15 and 19: 25 after the multipliers; a recompute from
// restart point B puts the 13 back first, so it is 25 again, not 49.
TEST_F(CityScreenTurnTest, TheRestartPointsRecomputeFromTheRightTotals) {
  for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_government, n, 2);
  for (uint16_t t = 0; t < 12; ++t) base(t, 0, 0, 0);
  base(1, 3, 6, 0);
  base(3, 3, 7, 0);
  radius(0, 1);
  radius(2, 3);
  const CityRecord c = city(kHuman, 2);
  c.set_improvements((1u << 14) | (1u << 18));
  city_input_.keys("#i");  // a redraw from the record, then a recompute from the totals
  std::vector<int16_t> totals;
  CityTurnMarks::on_mark = [&](uint16_t at) {
    if (at == kInputMark) totals.push_back(s16(gg_word(gg::g_cityShieldTotal)));
    if (at == kInputMark && totals.size() == 1) c.set_size(1);  // a changed record, read again at A
  };
  screen();
  EXPECT_EQ(totals, (std::vector<int16_t>{25, 13, 13}));
  EXPECT_EQ(s16(gg_word(gg::g_cityShieldTotal)), 13);
  const auto count = [&](uint16_t at) { return std::count(CityTurnMarks::seen.begin(), CityTurnMarks::seen.end(), at); };
  EXPECT_EQ(count(0x07EA), 2) << "A";
  EXPECT_EQ(count(0x18F8), 3) << "B";
  EXPECT_EQ(count(kInputMark), 3);
  ASSERT_GE(CityTurnMarks::seen.size(), 4u);
  const std::vector<uint16_t> tail(CityTurnMarks::seen.end() - 4, CityTurnMarks::seen.end());
  EXPECT_EQ(tail, (std::vector<uint16_t>{0x7780, 0x77CB, 0x77E4, 0x79AF}));
  const auto map_boxes = std::count_if(seen.begin(), seen.end(), [](const ScreenCall& k) {
    return k.callee == kPanelBox && k.w[2] == 213 && k.w[3] == 43 && k.w[4] == 335 && k.w[5] == 165;
  });
  EXPECT_EQ(map_boxes, 2) << "the map drawn again at A only";
}

// ---- The happiness panel, the units box and the units in the city ----

// Rows of the happiness panel (panel 1) by what each stage changed: base and military always, the
// luxury row only with happy citizens, the buildings row with improvement 4, 11 or 14, the wonders
// row only when the wonders change happy less unhappy.
TEST_F(CityScreenTurnTest, TheHappinessPanelDrawsTwoToFiveRows) {
  struct Case {
    int16_t luxury;      // the luxuries of the split
    uint32_t buildings;  // improvement bits
    bool wonder;         // wonder 2 of the owner
    std::vector<int16_t> rows;
  };
  for (const Case& k : {Case{0, 0, false, {168, 198}}, Case{4, 0, false, {168, 198, 228}},
                        Case{0, 1u << 13, false, {168, 198, 228}}, Case{4, 1u << 10, true, {168, 198, 228, 258, 288}}}) {
    SCOPED_TRACE(k.rows.size());
    const CityRecord c = city(kHuman, 6);
    c.set_improvements(k.buildings);
    gg_write16(gg::g_wonderCities, 2, k.wonder ? kScreenCity : 0xFFFF);
    gg_write16(gg::g_wonderObsoleteAdvance, 2, 127);
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at == 0x0723) gg_set_word(gg::g_cityInfoPanelMode, 1);
      if (at == 0x3694) gg_set_word(gg::g_cityLuxury, static_cast<uint16_t>(k.luxury));
    };
    screen();
    std::vector<int16_t> rows;
    for (const ScreenCall& r : calls(kPeopleRow)) {
      EXPECT_EQ(r.w[1], 246);
      EXPECT_EQ(r.w[4], 257);
      rows.push_back(r.w[2]);
    }
    EXPECT_EQ(rows, k.rows);
    std::vector<std::vector<int16_t>> in_panel;
    for (const auto& at : sprites(map_sprite(14)))
      if (at[0] >= 247) in_panel.push_back(at);
    EXPECT_EQ(in_panel, (k.luxury != 0 ? std::vector<std::vector<int16_t>>{{493, 206}} : std::vector<std::vector<int16_t>>{}));
    const auto texts = calls(kScreenText);
    const bool wonder_text = std::any_of(texts.begin(), texts.end(), [](const ScreenCall& t) {
      return t.text == GameRules::kCityWondersRow && t.w[2] == 290 && t.w[3] == (288 * 10 + 100) / 16;
    });
    EXPECT_EQ(wonder_text, k.wonder);
  }
}

// The supported units' box: six to a row at x 2, 34, ... 162, rows at y 111, 147, then 135 and
// 123 overlapping; a shield under each unit once the running support is not 0, food under settlers;
// the units in the city (panel 0) at most 18, three rows of six, labelled with three letters.
TEST_F(CityScreenTurnTest, TheUnitsBoxAndTheUnitsInTheCity) {
  city(kHuman, 2);
  world().put_text(gg::g_cityNames, 0, "Avalon");
  for (uint16_t slot = 0; slot < 20; ++slot) {
    const UnitRecord u = world().unit(kHuman, slot, slot < 2 ? 0 : 2, kScreenX, kScreenY);
    u.set_home_city(slot == 19 ? 255 : kScreenCity);
  }
  screen();
  const uint16_t settler = map_sprite(64 + 32 * kHuman), other = map_sprite(64 + 32 * kHuman + 2);
  std::vector<std::vector<int16_t>> figures;
  for (const ScreenCall& k : calls(kDrawTileToPortPixels))
    if (static_cast<uint16_t>(k.w[0]) == settler || static_cast<uint16_t>(k.w[0]) == other) figures.push_back({k.w[3], k.w[4]});
  ASSERT_EQ(figures.size(), 19u) << "the supported units, the homeless one not";
  const auto settlers = sprites(settler);
  std::vector<int16_t> ys;
  for (const auto& at : figures)
    if (at[0] == 2) ys.push_back(at[1]);
  EXPECT_EQ(ys, (std::vector<int16_t>{111, 147, 135, 123}));
  EXPECT_EQ(settlers, (std::vector<std::vector<int16_t>>{{2, 111}, {34, 111}}));
  // Government 1: settlers eat one food each; units beyond the size of 2 cost a shield each.
  const auto food = sprites(map_sprite(8));
  EXPECT_EQ(std::count_if(food.begin(), food.end(), [](const auto& at) { return at[1] == 135; }), 2);
  const auto shields = sprites(map_sprite(9));
  EXPECT_EQ(std::count_if(shields.begin(), shields.end(), [](const auto& at) { return at[1] >= 135 && at[1] <= 171; }), 17);
  // The units in the city: 18 of the 20, at (250 + 36 i, 170 + 44 row) in pixels.
  const auto shown = words(kDrawUnitAt, 4);
  ASSERT_EQ(shown.size(), 18u);
  EXPECT_EQ(shown[0], (std::vector<int16_t>{kHuman, 0, 250 * 10 / 16, 170 * 10 / 16}));
  EXPECT_EQ(shown[6], (std::vector<int16_t>{kHuman, 6, 250 * 10 / 16, 214 * 10 / 16}));
  EXPECT_EQ(shown[17], (std::vector<int16_t>{kHuman, 17, 430 * 10 / 16, 258 * 10 / 16}));
  std::vector<std::string> labels;
  for (const ScreenCall& t : calls(kScreenText))
    if (t.w[3] == (170 * 10 + 300) / 16 && t.w[2] == 250 * 10 / 16) labels.push_back(t.text);
  EXPECT_EQ(labels, (std::vector<std::string>{"Ava."}));
  // The homeless unit, shown once two slots are free: the no-home text's first three letters.
  for (const uint16_t gone : {1, 2}) call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(gone));
  screen();
  std::vector<std::string> last;
  for (const ScreenCall& t : calls(kScreenText))
    if (t.w[3] == (258 * 10 + 300) / 16 && t.w[2] == 430 * 10 / 16) last.push_back(t.text);
  EXPECT_EQ(last, (std::vector<std::string>{world().text(gg::g_strNoCity).substr(0, 3) + "."}));
}

// ---- Production, food and resources, the lines of panel 0, the menu ----

// The production box's shield rows: R cost units a row, at least (stock - 1) / 100 + 1; the food
// box holds K x (size + 1) icons at the most; the resource rows step 189 / (n + 2) pixels.
TEST_F(CityScreenTurnTest, TheBoxesAndRowsFollowTheirCounts) {
  const CityRecord c = city(kHuman, 4);
  c.set_production(static_cast<uint8_t>(-1));  // improvement 1, cost 10 in the synthetic rules' tens
  c.set_shields(250);
  c.set_food(500);
  std::vector<int16_t> yields;
  CityTurnMarks::on_mark = [&](uint16_t at) {
    if (at != 0x4976) return;
    gg_write16(gg::g_cityYields, 1, 30);
    gg_write16(gg::g_cityYields, 2, 200);
    gg_set_word(gg::g_cityCorruption, 0);
    gg_set_word(gg::g_cityTrade, 200);
    gg_set_word(gg::g_cityShieldTotal, 30);
  };
  screen();
  const int16_t cost = static_cast<int16_t>(vm_read16(gg_addr(gg::g_improvementTypes, 1)));
  // R = ClampInt((cost - 1) / (120 / 14) + 1, 249 / 100 + 1, 99): at least 3, so 3 x 10 shields a row.
  const int16_t r = std::max<int16_t>(static_cast<int16_t>((cost - 1) / 8 + 1), 3);
  const auto shields = sprites(map_sprite(9));
  std::vector<std::vector<int16_t>> boxed;
  for (const auto& at : shields)
    if (at[0] >= 123 && at[1] >= 200) boxed.push_back(at);
  ASSERT_EQ(boxed.size(), 250u);
  const int16_t s = 115 / 10;
  EXPECT_EQ(boxed[1][0] - boxed[0][0], s / r) << "icons overlap: " << s << " / " << r;
  EXPECT_EQ(boxed[10 * r][1] - boxed[0][1], 14) << "a row holds R x K shields";
  const auto food = sprites(map_sprite(8));
  EXPECT_EQ(std::count_if(food.begin(), food.end(), [](const auto& at) { return at[1] >= 199; }), 10 * 5);
  // Rows of 30 shields (y 62) and of 200 trade (y 77).
  std::vector<int16_t> shield_x, trade_x;
  for (const auto& at : shields)
    if (at[1] == 62) shield_x.push_back(at[0]);
  for (const auto& at : sprites(map_sprite(10)))
    if (at[1] == 77) trade_x.push_back(at[0]);
  ASSERT_EQ(shield_x.size(), 30u);
  ASSERT_EQ(trade_x.size(), 200u);
  EXPECT_EQ(shield_x[1] - shield_x[0], 5);
  EXPECT_EQ(trade_x[1] - trade_x[0], 1);
}

// Trade-route lines and pollution marks in panel 0 only; menu item 2 greyed for a blocked
// production and item 701 checked for an automatic one.
TEST_F(CityScreenTurnTest, RoutesPollutionAndTheMenuItems) {
  W16Menu* bar = w16_menu_alloc();
  ASSERT_NE(bar, nullptr);
  const uint16_t menu = bar->handle;
  for (const uint16_t item : {2, 701, 703}) bar->items[bar->count++] = W16MenuItem{0, item, "x"};
  vm_write_bytes(scratch(0xC0A0), "x", 2);
  const auto state = [&](uint16_t item) { return w16_menu_item_find(menu, item, 0, 0)->flags; };
  const uint16_t map = CreateWindow(register_map_window_class(), scratch(0xC0A0), 0, 0, 0, 64, 64, 0, menu, 0, 0);
  ASSERT_NE(map, 0);
  vm_write16(gg_addr(gg::g_mapWindowPort), map);
  const CityRecord c = city(kHuman, 8);
  world().city(1, kScreenX + 6, kScreenY, kHuman, 3).set_trade(20);
  c.set_trade_city(0, 1);
  c.set_status(CITY_AUTO_BUILD);
  c.set_production(static_cast<uint8_t>(-1));
  c.set_improvements(1);  // the palace it builds stands already: blocked
  for (const int16_t panel : {0, 1}) {
    SCOPED_TRACE(panel);
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at == 0x0723) gg_set_word(gg::g_cityInfoPanelMode, static_cast<uint16_t>(panel));
      if (at == 0x4976) {
        gg_set_word(gg::g_cityShieldTotal, 40);
        gg_set_word(gg::g_cityShieldPollutionDivisor, 1);
        gg_set_word(gg::g_cityPopPollutionFactor, 0);
      }
    };
    screen();
    std::vector<std::string> routes;
    for (const ScreenCall& t : calls(kScreenText))
      if (t.w[2] == 157) routes.push_back(t.text + "@" + std::to_string(t.w[3]));
    const int16_t value = static_cast<int16_t>((static_cast<int8_t>(c.trade()) + 20 + 4) / 16);
    if (panel == 0) {
      EXPECT_EQ(routes, (std::vector<std::string>{world().text(gg::g_cityNames, 1) + GameRules::kCityRouteLineHead +
                                                  std::to_string(value) + GameRules::kCityRouteLineTail + "@179"}));
    } else {
      EXPECT_TRUE(routes.empty());
    }
    const auto marks = sprites(gg_read16(gg::g_roadRailShapes, 32));
    EXPECT_EQ(marks.size(), panel == 0 ? 20u : 0u);
    if (panel == 0) {
      EXPECT_EQ(marks[0], (std::vector<int16_t>{252, 253}));
      EXPECT_EQ(marks[1], (std::vector<int16_t>{257, 254}));
    }
    EXPECT_EQ(state(2) & 1u, 1u) << "greyed";
    EXPECT_EQ(state(701) & 8u, 8u) << "checked";
    const auto blocked = calls(kCentredText);
    EXPECT_TRUE(std::any_of(blocked.begin(), blocked.end(), [](const ScreenCall& t) {
      return t.text == GameRules::kCityProductionBlocked && t.w[2] == 114 && t.w[3] == 117 && t.w[4] == 12;
    }));
  }
  CityTurnMarks::on_mark = nullptr;
  // Menu item 703 names the production's kind (an improvement: entry 8 of list 136).
  EXPECT_EQ(std::string(w16_menu_item_find(menu, 703, 0, 0)->text), std::string("<K8>") + GameRules::kProductionMenuSuffix);
  c.set_production(2);
  c.set_status(0);
  screen();
  EXPECT_EQ(std::string(w16_menu_item_find(menu, 703, 0, 0)->text), std::string("<K10>") + GameRules::kProductionMenuSuffix);
  EXPECT_EQ(state(2) & 1u, 0u) << "enabled again";
  EXPECT_EQ(state(701) & 8u, 0u) << "no check";
  vm_write16(gg_addr(gg::g_mapWindowPort), 0);
  DestroyWindow(map);
}

// ---- The map cells and the frames, and the screen as the player sees it ----

// Square (x, y) in the cell at (214 + 24 (x - left), 44 + 24 (y - top)); an unknown square of a
// human city is neither drawn nor framed; a square another city works is framed twice in EGA
// colour 4 unless another nation's units stand on it.
TEST_F(CityScreenTurnTest, MapCellsAndTheFramesRoundTakenSquares) {
  // The map's squares are drawn only while the map window exists.
  const uint16_t map = CreateWindow(register_map_window_class(), scratch(0xC0A0), 0, 0, 0, 64, 64, 0, 0, 0, 0);
  ASSERT_NE(map, 0);
  vm_write16(gg_addr(gg::g_mapWindowPort), map);
  city(kHuman, 3);
  world().set_layer(kLayerTerrain, kScreenX - 1, kScreenY - 1, GameRules::kTerrainColor[3]);
  vm_write8(gg_byte_addr(gg::g_tileVisibility, (kScreenX - 2) * 50 + kScreenY - 2), 0);
  const CityRecord other = world().city(1, kScreenX + 2, kScreenY + 1, kScreenOwner, 3);
  world().unit(kScreenOwner, 0, 1, kScreenX + 1, kScreenY + 1);
  other.set_worked_squares(0);
  const uint8_t frame = gg_read8(gg::g_egaToSystemColor, 4), fill = gg_read8(gg::g_panelFillColor);
  std::vector<uint8_t> probes;
  CityTurnMarks::on_mark = [&](uint16_t at) {
    if (at != kInputMark) return;
    const FarPtr port = gg_addr(gg::g_cityScreenPort);
    const auto cell = [&](int a, int b, int dx, int dy) { return bitmap_pixel(port, 214 + 24 * a + dx, 44 + 24 * b + dy); };
    probes = {cell(1, 1, 12, 12), cell(1, 0, 12, 12), cell(0, 0, 12, 12), cell(0, 0, 0, 0),
              cell(4, 3, 0, 0),   cell(4, 3, -1, -1), cell(4, 3, 24, 24), cell(3, 3, 0, 0)};
  };
  screen();
  ASSERT_EQ(probes.size(), 8u);
  for (const std::string& e : error_texts()) ADD_FAILURE() << e;
  EXPECT_EQ(probes[0], piece::terrain(3)) << "the forest square in its cell";
  EXPECT_NE(probes[1], piece::terrain(3));
  EXPECT_EQ(probes[2], fill) << "the unknown square is not drawn";
  EXPECT_NE(probes[3], frame) << "nor framed";
  EXPECT_EQ(probes[4], frame) << "the other city's own square";
  EXPECT_EQ(probes[5], frame) << "and its second frame";
  EXPECT_EQ(probes[6], frame);
  EXPECT_NE(probes[7], frame) << "worked by the other city but holding its units: not framed";
  const auto tiles = words(kMapTile, 3);
  EXPECT_EQ(std::count(tiles.begin(), tiles.end(), std::vector<int16_t>{kScreenX - 2, kScreenY - 2, 0}), 0);
  EXPECT_EQ(std::count(tiles.begin(), tiles.end(), std::vector<int16_t>{kScreenX + 1, kScreenY + 1, 1}), 1)
      << "drawn with its foreign units";
  EXPECT_EQ(tiles.front(), (std::vector<int16_t>{kScreenX, kScreenY, 0})) << "the city square first";
  vm_write16(gg_addr(gg::g_mapWindowPort), 0);
  DestroyWindow(map);
}

// The screen as it stands when the input begins: a human city with units in it and away, two trade
// routes and a neighbour's worked squares (panel 0); its happiness panel; a production that is
// blocked; a city of size 30.
TEST_F(CityScreenTurnTest, TheScreenAsThePlayerSeesIt) {
  struct Case {
    const char* golden;
    int16_t panel;
    uint8_t size;
    int8_t production;
    uint32_t improvements;
  };
  const auto view = open_player_view();
  world().put_text(gg::g_cityNames, 1, "Brest");
  world().put_text(gg::g_cityNames, 2, "Corin");
  for (const Case& k : {Case{"city_screen_units.png", 0, 6, 2, 1u << 2},
                        Case{"city_screen_happiness.png", 1, 6, 2, (1u << 3) | (1u << 13)},
                        Case{"city_screen_blocked.png", 0, 6, -1, 1u},
                        Case{"city_screen_size30.png", 0, 30, -25, 0}}) {
    SCOPED_TRACE(k.golden);
    for (uint16_t slot = 0; slot < 127; ++slot)
      if (unit_record(kHuman, slot).type() != 255) call_(DeleteUnit, VM_FN(DeleteUnit), w(kHuman), w(slot));
    for (const uint16_t slot : {1, 2}) city_record(slot).set_status(255);
    const CityRecord c = city(kHuman, k.size);
    c.set_production(static_cast<uint8_t>(k.production));
    c.set_improvements(k.improvements);
    c.set_shields(23);
    c.set_food(17);
    world().city(1, kScreenX + 3, kScreenY + 1, kHuman, 4).set_trade(12);
    world().city(2, kScreenX - 8, kScreenY + 3, kScreenOwner, 5).set_trade(30);
    c.set_trade_city(0, 1);
    c.set_trade_city(1, 2);
    for (uint16_t slot = 0; slot < 4; ++slot)
      world().unit(kHuman, slot, static_cast<uint16_t>(slot), kScreenX, kScreenY).set_home_city(kScreenCity);
    world().unit(kHuman, 4, 2, kScreenX + 4, kScreenY - 3).set_home_city(kScreenCity);
    std::vector<uint32_t> picture;
    int32_t width = 0, height = 0;
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at == 0x0723) gg_set_word(gg::g_cityInfoPanelMode, static_cast<uint16_t>(k.panel));
      if (at == kInputMark) picture = window_picture(vm_read16(gg_read32(gg::g_cityScreenWindow)), &width, &height);
    };
    screen();
    ASSERT_FALSE(picture.empty());
    expect_golden(k.golden, picture, width, height);
    CityTurnMarks::on_mark = nullptr;
  }
  close_player_view(view);
}

// What the production box calls blocked: a building the city has, a spaceship part once the ship
// is launched, a wonder built anywhere, any unit while the nation has 127 units.
TEST_F(CityScreenTurnTest, TheBlockedProductions) {
  struct Case {
    int8_t production;
    uint32_t improvements;
    uint16_t launched, units;
    int16_t wonder_city;  // of wonder 1
    bool blocked;
  };
  for (const Case& k : {Case{-2, 1u << 1, 0, 0, -1, true}, Case{-2, 0, 0, 0, -1, false},
                        Case{-22, 0, 1u << kHuman, 0, -1, true}, Case{-22, 0, 1u << 2, 0, -1, false},
                        Case{-25, 0, 0, 0, 5, true}, Case{-25, 0, 0, 0, -1, false}, Case{3, 0, 0, 127, -1, true},
                        Case{3, 0, 0, 126, -1, false}}) {
    SCOPED_TRACE(static_cast<int>(k.production));
    const CityRecord c = city(kHuman, 3);
    c.set_production(static_cast<uint8_t>(k.production));
    c.set_improvements(k.improvements);
    gg_set_word(gg::g_spaceshipFlags, k.launched);
    gg_write16(gg::g_wonderCities, 1, static_cast<uint16_t>(k.wonder_city));
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at == 0x4976) gg_write16(gg::g_qorUnitCount, kHuman, k.units);
    };
    screen();
    const auto texts = calls(kCentredText);
    EXPECT_EQ(std::any_of(texts.begin(), texts.end(),
                          [](const ScreenCall& t) { return t.text == GameRules::kCityProductionBlocked; }),
              k.blocked);
    const auto unit_sprite = sprites(map_sprite(64 + 32 * kHuman + 3));
    EXPECT_EQ(std::count(unit_sprite.begin(), unit_sprite.end(), std::vector<int16_t>{167, 188}),
              k.production == 3 && !k.blocked ? 1 : 0)
        << "a unit's sprite 21 pixels above its shield box";
  }
  CityTurnMarks::on_mark = nullptr;
  gg_set_word(gg::g_spaceshipFlags, 0);
}

// A city by the map's left side: the squares past it are those of the last columns, known or not
// as those are; the map's own drawing wraps the column it is given.
TEST_F(CityScreenTurnTest, AtTheMapsSideTheKnowledgeOfTheWrappedColumnCounts) {
  city_record(kScreenCity).set_status(255);
  world().city(kScreenCity, 1, kScreenY, kHuman, 3);
  vm_write8(gg_byte_addr(gg::g_tileVisibility, 79 * 50 + kScreenY - 1), 0);
  screen();
  const auto tiles = words(kMapTile, 2);
  EXPECT_EQ(std::count(tiles.begin(), tiles.end(), std::vector<int16_t>{-1, kScreenY - 1}), 0) << "unknown";
  EXPECT_GE(std::count(tiles.begin(), tiles.end(), std::vector<int16_t>{-1, kScreenY}), 1);
  EXPECT_GE(std::count(tiles.begin(), tiles.end(), std::vector<int16_t>{-1, kScreenY + 1}), 1);
}

// Under government 5 a supported military unit away, and an air unit even at home, shows two
// unhappy faces under its figure; a land unit at home none; the happiness panel's military row has
// a face per unit away and per unhappiness it causes, 4 pixels apart leftwards.
TEST_F(CityScreenTurnTest, UnhappyFacesUnderGovernmentFive) {
  ASSERT_NE(GameRules::kUnitTypes[1].attack, 0);
  ASSERT_NE(GameRules::kUnitTypes[14].attack, 0);
  gg_write16(gg::g_government, kHuman, 5);
  city(kHuman, 4);
  world().unit(kHuman, 0, 1, kScreenX, kScreenY).set_home_city(kScreenCity);       // at home
  world().unit(kHuman, 1, 14, kScreenX, kScreenY).set_home_city(kScreenCity);      // air, at home
  world().unit(kHuman, 2, 1, kScreenX + 3, kScreenY + 3).set_home_city(kScreenCity);  // away
  CityTurnMarks::on_mark = [](uint16_t at) {
    if (at == 0x0723) gg_set_word(gg::g_cityInfoPanelMode, 1);
  };
  screen();
  std::vector<std::vector<int16_t>> in_box, in_panel;
  for (const auto& at : sprites(map_sprite(13))) (at[0] < 247 ? in_box : in_panel).push_back(at);
  EXPECT_EQ(in_box, (std::vector<std::vector<int16_t>>{{34, 135}, {38, 135}, {66, 135}, {70, 135}}));
  const int16_t away = s16(gg_word(gg::g_cityMilitaryUnitsAway));
  EXPECT_EQ(away, 2) << "the air unit counts as away";
  ASSERT_EQ(in_panel.size(), 4u) << "two units away, two each";
  const int16_t y = in_panel[0][1];
  EXPECT_EQ(in_panel, (std::vector<std::vector<int16_t>>{{492, y}, {488, y}, {484, y}, {480, y}}));
}

}  // namespace
