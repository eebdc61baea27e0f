// The fixture of the production choice's tests: the GR dialogs' fixture (the synthetic edition's
// templates, the dialog class, the test font) with the string lists of improvements and wonders
// (131, "<I5>") and unit types (132, "<U3>") and the advisor's named texts, a human player (1) and
// a computer nation (3) whose city 0 stands on a land mass of its own, every unit type that names
// no obsoleting advance given advance 127 (never known), and the city's totals as the test sets
// them, written over what ProcessCity worked out as it leaves (so every weight can be worked by
// hand from a few numbers).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/cities/cities_production.h"
#include "game/units/units_lifecycle.h"
#include "scenes_watch.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"

class ProductionTest : public ShellDialogTest {
 protected:
  ScenesWatch scenes_;
  static constexpr int16_t kHuman = 1, kAi = 3;
  static constexpr uint16_t kCity = 0, kX = 30, kY = 20;
  static constexpr uint32_t kProcessCity = 0x10300000, kChooseCityProduction = 0x117005CA;

  // The city's totals as ProcessCity leaves them.
  struct Totals {
    int16_t food = 10, shields = 6, trade = 8, corruption = 2, settlers = 0, units = 1, support = 0;
  };

  void SetUp() override {
    ShellDialogTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &ProductionTest::on_event, this}), 0);
    scenes_.answer_waits = true;  // a human city's news shows its newspaper
    scenes_.listen();
    std::vector<std::string> improvements, units;
    for (int i = 0; i < 46; ++i) improvements.push_back("<I" + std::to_string(i) + ">");
    for (int i = 0; i < 28; ++i) units.push_back("<U" + std::to_string(i) + ">");
    std::vector<MacrscWriterRes> resources = {rsc_string_list(131, improvements), rsc_string_list(132, units)};
    int16_t id = 1;
    for (const char* key : {GameRules::kProductionMilitaryKey, GameRules::kProductionOtherKey,
                            GameRules::kProductionMilitaryKeyAgain, GameRules::kProductionOtherKeyAgain})
      for (const std::string& name : {std::string("<U0>"), std::string("<I1>"), std::string("<U1>"), std::string("<I4>")})
        resources.push_back(rsc_text(id++, std::string(key) + "_" + name, std::string(key) + " $3 HWX"));
    open_resources(resources);
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    world().human(kHuman);
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    for (uint32_t w = 0; w < gg::g_wonderObsoleteAdvance.count; ++w) gg_write16(gg::g_wonderObsoleteAdvance, w, 127);
    for (uint32_t t = 0; t < 28; ++t)
      if (unit_word(t, 0) == -1) set_unit_word(t, 0, 127);
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_set_word(gg::g_gameOptions, 0);
    for (uint16_t n = 0; n < 8; ++n) {
      gg_write16(gg::g_government, n, 1);
      gg_write16(gg::g_playerQorId, n, 1);  // builder bias 0
      for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 5u * n + k, 0);
    }
    for (uint32_t a = 0; a < gg::g_advanceFirstDiscoverer.count; ++a) gg_write16(gg::g_advanceFirstDiscoverer, a, 0);
    // The city's land, 9 x 9 around it, and a small land mass 20 columns east of the city.
    std::vector<std::string> sketch(9, "000000000" + std::string(18, '.'));
    for (uint32_t row = 4; row < 7; ++row) sketch[row].replace(24, 3, "000");
    world().island(sketch, kX - 4, kY - 4);
    city_ = world().city(kCity, kX, kY, kAi, 4);
    reset();
  }

  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<ProductionTest*>(context);
    const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    if (e.callee == kProcessCity && e.phase == kVmHookEventLeave) {
      const Totals& t = self->totals;
      gg_write16(gg::g_cityYields, 0, static_cast<uint16_t>(t.food));
      gg_set_word(gg::g_cityShieldTotal, static_cast<uint16_t>(t.shields));
      gg_set_word(gg::g_cityTrade, static_cast<uint16_t>(t.trade));
      gg_set_word(gg::g_cityCorruption, static_cast<uint16_t>(t.corruption));
      gg_set_word(gg::g_citySupportedSettlers, static_cast<uint16_t>(t.settlers));
      gg_set_word(gg::g_citySupportedUnitCount, static_cast<uint16_t>(t.units));
      gg_set_word(gg::g_cityShieldSupport, static_cast<uint16_t>(t.support));
    }
    if (e.callee == kChooseCityProduction && e.phase == kVmHookEventEntry) self->chosen_for.push_back(word(1));
  }

  static int16_t unit_word(uint32_t type, uint32_t field) {
    return static_cast<int16_t>(vm_read16(vm_far_add(gg_addr(gg::g_unitTypes, type), field)));
  }
  static void set_unit_word(uint32_t type, uint32_t field, int16_t v) {
    vm_write16(vm_far_add(gg_addr(gg::g_unitTypes, type), field), static_cast<uint16_t>(v));
  }
  static void learn(int16_t nation, int16_t advance) {
    const uint32_t word = 5u * static_cast<uint32_t>(nation) + static_cast<uint32_t>(advance) / 16;
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (advance % 16));
  }
  void set_body_word(const GameGlobal& g, int16_t nation, uint16_t body, int16_t v) {
    world().body_word(g, static_cast<uint16_t>(nation), body, v);
  }
  uint16_t body_at(uint16_t x, uint16_t y) { return world().layer(kLayerBody, x, y); }
  void set_policy(int16_t nation, int16_t policy) {
    set_body_word(gg::g_aiContinentPolicy, nation, body_at(kX, kY), policy);
  }
  void remove_unit(int16_t nation, uint16_t slot) { call_(DeleteUnit, VM_FN(DeleteUnit), w(nation), w(slot)); }
  // Back to the city of SetUp for the next case of a table: its record, its one defender, no other
  // city or unit of the two nations, and the tables the cases change.
  void reset() {
    for (const int16_t n : {int16_t{0}, kHuman, kAi})
      for (uint16_t s = 0; s < 127; ++s)
        if (unit_record(static_cast<uint32_t>(n), s).type() != 255) remove_unit(n, s);
    for (uint16_t c = 1; c < 128; ++c) city_record(c).set_status(255);
    world().unit(kAi, 0, 1, kX, kY);
    city_.set_owner(kAi);
    city_.set_status(0);
    city_.set_improvements(0);
    city_.set_production(1);
    city_.set_shields(0);
    city_.set_size(4);
    city_.set_food(0);
    for (uint32_t k = 0; k < 3; ++k) city_.set_trade_city(k, 255);
    for (uint32_t k = 0; k < 2; ++k) city_.set_stored_unit(k, 255);
    totals = Totals{};
    for (uint16_t n = 0; n < 8; ++n) {
      gg_write16(gg::g_government, n, 1);
      for (uint32_t k = 0; k < 5; ++k) gg_write16(gg::g_qorKnownAdvances, 5u * n + k, 0);
      for (uint32_t t = 0; t < 28; ++t) gg_write16(gg::g_unitsInProduction, 28u * n + t, 0);
      gg_write16(gg::g_qorUnitCount, n, 77);
    }
    for (uint32_t i = 0; i < 128; ++i) {
      vm_write16(gg_byte_addr(gg::g_aiContinentPolicy, 2 * i), 0);
      vm_write16(gg_byte_addr(gg::g_qorDefensePerContinent, 2 * i), 0);
    }
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    for (uint32_t a = 0; a < gg::g_advanceFirstDiscoverer.count; ++a) gg_write16(gg::g_advanceFirstDiscoverer, a, 0);
    for (uint32_t p = 0; p < 16; ++p)
      vm_write16(vm_far_add(gg_addr(gg::g_qorAttributes, p), 4), static_cast<uint16_t>(GameRules::kQorAttributes[p][2]));
    for (const uint32_t type : {1u})
      for (const uint32_t field : {8u, 10u})
        set_unit_word(type, field, field == 8 ? GameRules::kUnitTypes[type].attack : GameRules::kUnitTypes[type].defence);
    for (uint32_t i = 0; i < gg::g_activeUnits.count; ++i)
      if (i % 28 != 0 && i % 28 != 1) gg_write16(gg::g_activeUnits, i, 0);
    gg_set_word(gg::g_humanPlayer, static_cast<uint16_t>(kHuman));
    for (const GameGlobal* g : {&gg::g_aiQorsNearHumanMask, &gg::g_aiQorAtWar, &gg::g_spaceshipFlags,
                                &gg::g_humanIsRunawayLeader})
      gg_set_word(*g, 0);
    for (uint32_t i = 0; i < 64; ++i) gg_write16(gg::g_diplomacyStatus, i, 0);
  }

  int16_t choose(int16_t nation = kAi, uint16_t city = kCity) {
    chosen_for.clear();
    return static_cast<int16_t>(call_(ChooseCityProduction, VM_FN(ChooseCityProduction), w(nation), w(city)));
  }

  CityRecord city_{0};
  Totals totals;
  std::vector<int16_t> chosen_for;  // the city of each ChooseCityProduction call
};
