// The fixture of the city screen's tests: the GR dialogs' machine (the synthetic edition's
// templates, the test font in every font slot) with the map's pieces and the city screen's icons,
// the string lists of improvements (131, "<I5>"), unit types (132) and the production menu's kinds
// (136, "<K8>"), and a human (1) city on grassland by a strip of ocean; every watched call's first
// words are kept as it begins, and ProcessCity's positions as it passes them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_capture.h"
#include "game/cities/cities_turn.h"
#include "game/gr/gr_ports.h"
#include "game/units/units_lifecycle.h"
#include "golden_port.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"

constexpr uint16_t kScreenCity = 0, kScreenX = 30, kScreenY = 20, kScreenOwner = 3;
constexpr uint16_t kInputMark = 0x5753;

// One watched call as it began: the callee, its first argument words and, for a text drawing, the text.
struct ScreenCall {
  uint32_t callee;
  std::vector<int16_t> w;
  std::string text;
  std::vector<int16_t> rect;  // a button's rectangle as it is made
};

// The GR dialogs' machine (the synthetic edition's templates, the test font in every font slot)
// with the map's pieces and the city screen's icons, the string lists of improvements (131,
// "<I5>"), unit types (132) and the production menu's kinds (136, "<K8>"), and a human (1) city on
// grassland by a strip of ocean; every watched call's first words are kept as it begins.
class CityScreenTurnTest : public ShellDialogTest {
 protected:
  static constexpr uint32_t kEnableMenuGroup = 0x10980BDD, kGrDialogOpen = 0x1098124F,
                            kCreateOwnerDrawButton = 0x1030944C, kFlush = 0x11F04EA0, kDestroyButton = 0x103094BA,
                            kSetMapViewOrigin = 0x1208213B, kRedrawMapWindow = 0x120817DA, kDrawSmTiles = 0x121009B4,
                            kDrawTileToPortPixels = 0x11A815CE, kPeopleRow = 0x1030817E, kScreenText = 0x10D801B0,
                            kDrawUnitAt = 0x11100FF6, kPanelBox = 0x1030895C, kMapTile = 0x103090A8,
                            kIcon = 0x103084BE, kCentredText = 0x10D80528, kScreenLine = 0x10D80000;

  static constexpr int16_t kHuman = 1;

  void SetUp() override {
    ShellDialogTest::SetUp();
    for (uint32_t slot = 0; slot < gg::g_qorFonts.count; ++slot) gg_write16(gg::g_qorFonts, slot, font_);
    std::vector<std::string> improvements, units, kinds;
    for (int i = 0; i < 46; ++i) improvements.push_back("<I" + std::to_string(i) + ">");
    for (int i = 0; i < 28; ++i) units.push_back("<U" + std::to_string(i) + ">");
    for (int i = 0; i < 11; ++i) kinds.push_back("<K" + std::to_string(i) + ">");
    open_resources({rsc_string_list(131, improvements), rsc_string_list(132, units), rsc_string_list(136, kinds)});
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    world().human(kHuman);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    GameRules::install_terrain_pieces();
    GameRules::install_city_screen_pieces();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CityScreenTurnTest::on_screen_event, this}), 0);
    for (const auto& [address, name] :
         std::vector<std::pair<uint32_t, const char*>>{{kEnableMenuGroup, "EnableMenuGroup"},
                                                       {kCreateOwnerDrawButton, "CreateOwnerDrawButton"},
                                                       {kDestroyButton, "DestroyButtonWindow"},
                                                       {kSetMapViewOrigin, "SetMapViewOrigin"},
                                                       {kPeopleRow, "DrawCityPeopleRowToOverlay"},
                                                       {kPanelBox, "DrawCityPanelBox"},
                                                       {kMapTile, "DrawCityMapTile"}})
      call_.also_watch(address, name, kVmHookOnEntry);
    CityTurnMarks::on_mark = nullptr;
    vm_set_statement_callback(CityTurnMarks::statement);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    gg_set_word(gg::g_gameRuleFlags, 15);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_government, n, 1);
    std::vector<std::string> land(9, "222222222");
    land[0] = "....22222";
    world().island(land, kScreenX - 4, kScreenY - 4);
    world().see_all(kHuman);
    world().see_all(kScreenOwner);
    gg_write8(gg::g_panelFillColor, 0, kPanelFill);
    gg_write8(gg::g_panelBorderColor, 0, kPanelBorder);
  }
  static constexpr uint8_t kPanelFill = 7, kPanelBorder = 248;
  void TearDown() override {
    vm_set_statement_callback(nullptr);
    CityTurnMarks::on_mark = nullptr;
    ShellDialogTest::TearDown();
  }

  static void on_screen_event(void* context, const CallEvent& e) {
    // FlushInputEvents is reported as it leaves, the others as they begin.
    if ((e.phase == kVmHookEventEntry) == (e.callee == kFlush)) return;
    auto* self = static_cast<CityScreenTurnTest*>(context);
    const FarPtr args = vm_far(kVmDataSelector, e.args);
    ScreenCall c{e.callee, {}, {}, {}};
    for (uint32_t i = 0; i < 8; ++i) c.w.push_back(static_cast<int16_t>(vm_read16(vm_far_add(args, 2 * i))));
    if (e.callee == kScreenText || e.callee == kCentredText) c.text = read_text(vm_read32(args), 200);
    if (e.callee == kCreateOwnerDrawButton) {
      const FarPtr r = vm_read32(vm_far_add(args, 4));
      for (uint32_t i = 0; i < 4; ++i) c.rect.push_back(static_cast<int16_t>(vm_read16(vm_far_add(r, 2 * i))));
    }
    if (e.callee == kGrDialogOpen)
      self->flags_at_open = {gg_word(gg::g_cityScreenActive), gg_word(gg::g_mapWindowLocked),
                             gg_word(gg::g_mapResizePending)};
    if (e.callee == kFlush && self->on_flush) self->on_flush();
    self->seen.push_back(c);
  }

  CityRecord city(uint16_t owner = kHuman, uint8_t size = 3) {
    return fresh_city(world(), kScreenCity, kScreenX, kScreenY, owner, size);
  }
  int16_t screen(uint16_t city_slot = kScreenCity) {
    seen.clear();
    CityTurnMarks::seen.clear();
    return s16(call_(ProcessCity, VM_FN(ProcessCity), w(city_slot), w(1)));
  }
  std::vector<ScreenCall> calls(uint32_t callee) const {
    std::vector<ScreenCall> out;
    for (const ScreenCall& c : seen)
      if (c.callee == callee) out.push_back(c);
    return out;
  }
  // The words a watched callee began with, n of them per call.
  std::vector<std::vector<int16_t>> words(uint32_t callee, uint32_t n) const {
    std::vector<std::vector<int16_t>> out;
    for (const ScreenCall& c : calls(callee)) out.emplace_back(c.w.begin(), c.w.begin() + n);
    return out;
  }
  // The sprites drawn into the overlay with this handle, as (x, y).
  std::vector<std::vector<int16_t>> sprites(uint16_t handle) const {
    std::vector<std::vector<int16_t>> out;
    for (const ScreenCall& c : calls(kDrawTileToPortPixels))
      if (static_cast<uint16_t>(c.w[0]) == handle) out.push_back({c.w[3], c.w[4]});
    return out;
  }
  static void base(uint16_t t, int8_t food, int8_t shields, int8_t trade) { set_base_yields(t, food, shields, trade); }
  // The screen as the player sees it: every printable character a box, so each text shows its
  // length; colours of our own for the game's entries, so that every game colour shows; and the
  // map window, without which no map square is drawn. The screen's device context and the window.
  std::pair<uint16_t, uint16_t> open_player_view() {
    const uint16_t boxes = make_box_font("CityBoxes");
    for (uint32_t slot = 0; slot < gg::g_qorFonts.count; ++slot) gg_write16(gg::g_qorFonts, slot, boxes);
    const uint16_t dc = realize_game_colours();
    const uint16_t map = CreateWindow(register_map_window_class(), scratch(0xC0A0), 0, 0, 0, 64, 64, 0, 0, 0, 0);
    EXPECT_NE(map, 0);
    vm_write16(gg_addr(gg::g_mapWindowPort), map);
    world().put_text(gg::g_cityNames, 0, "Avalon");
    return {dc, map};
  }
  void close_player_view(std::pair<uint16_t, uint16_t> view) {
    vm_write16(gg_addr(gg::g_mapWindowPort), 0);
    DestroyWindow(view.second);
    ReleaseDC(0, view.first);
  }
  // Radius square k of the city made terrain t.
  void radius(uint16_t k, uint16_t t) {
    world().set_layer(kLayerTerrain, static_cast<uint16_t>(kScreenX + s16(gg_read16(gg::g_cityRadiusDX, k))),
                      static_cast<uint16_t>(kScreenY + s16(gg_read16(gg::g_cityRadiusDY, k))), GameRules::kTerrainColor[t]);
  }
  static uint16_t map_sprite(uint32_t n) { return gg_read16(gg::g_mapSprites, n); }
  static int16_t s16(uint32_t v) { return static_cast<int16_t>(v); }

  std::vector<ScreenCall> seen;
  std::vector<uint16_t> flags_at_open;
  std::function<void()> on_flush;
};
