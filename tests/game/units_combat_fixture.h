// The fixture of combat's, the strikes' and the huts' tests: an all-land world of terrain 1 (defence
// factor 2) where every nation lives and nation 1 is the human, the runtime's generator seeded, and
// a model of RandomBelow apart from the machine to foresee a seed's draws.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/units/units_combat.h"
#include "game/units/units_huts.h"
#include "game/units/units_lifecycle.h"
#include "game/units/units_standins.h"
#include "game_function_test.h"
#include "machine/runtime/rt_dgroup.h"
#include "support/game_rules.h"
#include "units_rand_model.h"

class CombatTest : public GameFunctionTest {
 protected:
  static constexpr uint16_t kHuman = 1;
  static constexpr uint32_t kRandomBelow = 0x11C8003D, kPlaySoundEffect = 0x115000C9, kDeleteUnit = 0x11C016A4;
  static constexpr uint32_t kExplosionSite = 0x10500AEF;

  using CombatRand = UnitsRandModel;

  void SetUp() override {
    GameFunctionTest::SetUp();
    units_standin_notes = UnitsStandinNotes{};
    world().map(std::vector<std::string>(kGgMapHeight, std::string(kGgMapWidth, '1')));
    world().alive(0xFF);
    world().human(kHuman);
    gg_set_word(gg::g_difficultyLevel, 2);
    for (uint32_t n = 0; n < kGgNations; ++n) gg_write16(gg::g_qorCityCount, n, 3);
    seed(1);
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CombatTest::on_draw, this}), 0);
  }
  // RandomBelow is reported as it returns; its bound is still on the stack then.
  static void on_draw(void* context, const CallEvent& e) {
    if (e.callee == kRandomBelow && e.phase == kVmHookEventLeave)
      static_cast<CombatTest*>(context)->bounds_.push_back(
          static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args))));
  }

  static void seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  static uint32_t seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }
  // The bounds of the RandomBelow calls since the last fight() or forget().
  std::vector<int16_t> bounds() const { return bounds_; }
  void forget() {
    forget_entries();
    bounds_.clear();
  }
  std::vector<int16_t> bounds_;
  // The first seed from 1 whose draws pass the test (the model sees the bounds the fight will draw).
  template <class Test>
  static uint32_t seed_where(Test test) {
    for (uint32_t s = 1; s < 100000; ++s) {
      CombatRand r{s};
      if (test(r)) return s;
    }
    ADD_FAILURE() << "no seed found";
    return 1;
  }

  int16_t fight(uint16_t an, uint16_t a, uint16_t dn, uint16_t d) {
    forget();
    return s16(call_(ResolveCombat, VM_FN(ResolveCombat), w(an), w(a), w(dn), w(d), w(1)));
  }
  int16_t odds(uint16_t an, uint16_t a, uint16_t dn, uint16_t d) {
    return s16(call_(ResolveCombat, VM_FN(ResolveCombat), w(an), w(a), w(dn), w(d), w(0)));
  }
  static bool alive(uint16_t nation, uint16_t slot) { return unit_record(nation, slot).type() != 255; }
  static void relate(uint16_t a, uint16_t b, uint16_t v) { gg_write16(gg::g_diplomacyStatus, a * 8u + b, v); }
  static uint16_t relation(uint16_t a, uint16_t b) { return gg_read16(gg::g_diplomacyStatus, a * 8u + b); }
  static int16_t destroyed(uint16_t winner, uint16_t loser) {
    return static_cast<int16_t>(gg_read16(gg::g_unitsDestroyedBy, winner * 8u + loser));
  }
  // The watched explosion frames drawn since the last forget.
  size_t explosion_frames() const {
    size_t n = 0;
    for (const CallEvent& e : call_.events())
      if (e.phase == kVmHookEventEntry && e.return_address == kExplosionSite) ++n;
    return n;
  }
};
