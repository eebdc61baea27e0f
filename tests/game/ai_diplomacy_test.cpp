// The diplomacy between nations on an empty world: the mutual flags and their replay events, the
// exchange of advances, the distance to a capital and the per-body queries, meetings of nations
// and the computer's war test, government changes, and each nation's government and diplomacy step.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/ai/ai_diplomacy.h"
#include "game/ai/ai_leader_standins.h"
#include "game/ai/ai_standins.h"
#include "game/cities/cities_research.h"
#include "game_function_test.h"
#include "machine/runtime/rt_mem.h"
#include "support/game_rules.h"

namespace {

class DiploTest : public GameFunctionTest {
 protected:
  static constexpr uint16_t kHuman = 1;
  static constexpr uint32_t kHold = 0x11600000, kSetGovernmentFn = 0x116806C1, kExchange = 0x11681220,
                            kLoadAdvisors = 0x10E831AA, kAnnounce = 0x10E832C1;

  void SetUp() override {
    GameFunctionTest::SetUp();
    world().alive(0xFF);
    world().human(kHuman);
    gg_set_word(gg::g_gameTurn, 5);
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_set_word(gg::g_replayLogLength, 0);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_government, n, 1);
    ai_leader_standin_notes = AiLeaderStandinNotes{};
    call_.also_watch(kExchange, "ExchangeAdvances", kVmHookOnEntry);
    call_.also_watch(kLoadAdvisors, "LoadAdvisors", kVmHookOnEntry);
  }

  static void relate(int a, int b, uint16_t v) { gg_write16(gg::g_diplomacyStatus, a * 8u + b, v); }
  static uint16_t relation(int a, int b) { return gg_read16(gg::g_diplomacyStatus, a * 8u + b); }
  static void learn(int nation, int advance) {
    const uint32_t i = 5u * nation + advance / 16;
    gg_write16(gg::g_qorKnownAdvances, i, gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16));
  }
  static bool knows(int nation, int advance) {
    return (gg_read16(gg::g_qorKnownAdvances, 5u * nation + advance / 16) >> (advance % 16) & 1u) != 0;
  }
  static void body(const GameGlobal& g, int n, int b, int v) { gg_write16(g, n * 16u + b, static_cast<uint16_t>(v)); }
  static std::vector<uint8_t> replay() {
    std::vector<uint8_t> out(gg_word(gg::g_replayLogLength));
    if (!out.empty()) vm_read_bytes(gg_byte_addr(gg::g_replayLog, 0), out.data(), static_cast<uint32_t>(out.size()));
    return out;
  }
  // The wonder's city: a city of the owner in slot 120 + wonder.
  void give_wonder(uint16_t nation, uint16_t wonder) {
    const auto slot = static_cast<uint16_t>(120 + wonder);
    world().city(slot, static_cast<uint16_t>(2 + 3 * wonder), 40, nation);
    gg_write16(gg::g_wonderCities, wonder, slot);
  }
  std::vector<std::string> dialog_texts() const {
    std::vector<std::string> out;
    for (const TextDialog& d : text_dialogs_) out.push_back(d.copy);
    return out;
  }
  int16_t call(uint32_t (*fn)(uint32_t, uint16_t, uint16_t), const FunctionRecord* rec, int a, int b) {
    return s16(call_(fn, rec, w(a), w(b)));
  }
  static std::string plural(int n) { return GameRules::kPluralNames[n]; }
  static std::string adjective(int n) { return GameRules::kAdjectives[n]; }
};

// ---- The diplomacy words ----

TEST_F(DiploTest, MutualFlagsChangeBothWordsAndLogOnlyARealChangeOfPeace) {
  struct Case {
    const char* what;
    bool set;
    uint16_t flag, ab, ba, want_ab, want_ba;
    std::vector<uint8_t> log;
  };
  const Case cases[] = {
      {"peace made", true, 2, 0x0021, 0x0020, 0x0003, 0x0002, {0x30, 5, 0x25}},
      {"peace kept: no event, hostilities still end", true, 2, 0x0022, 0x0022, 0x0002, 0x0002, {}},
      {"another flag: the hostilities stay", true, 0x40, 0x0020, 0x0000, 0x0060, 0x0040, {}},
      {"peace broken", false, 2, 0x0007, 0x0003, 0x0001, 0x0001, {0x20, 5, 0x25}},
      {"no peace to break: 0x0004 cleared all the same", false, 2, 0x0005, 0x0004, 0x0001, 0x0000, {}},
      {"another flag: 0x0004 stays", false, 0x10, 0x0014, 0x0014, 0x0004, 0x0004, {}},
  };
  for (const Case& c : cases) {
    gg_set_word(gg::g_replayLogLength, 0);
    relate(2, 5, c.ab);
    relate(5, 2, c.ba);
    if (c.set) call_(SetMutualDiplomacyFlag, VM_FN(SetMutualDiplomacyFlag), w(2), w(5), w(c.flag));
    else call_(ClearMutualDiplomacyFlag, VM_FN(ClearMutualDiplomacyFlag), w(2), w(5), w(c.flag));
    EXPECT_EQ(relation(2, 5), c.want_ab) << c.what;
    EXPECT_EQ(relation(5, 2), c.want_ba) << c.what;
    EXPECT_EQ(replay(), c.log) << c.what;
  }
}

TEST_F(DiploTest, AdvancesAreExchangedOnlyWhenBothSidesGainTheHighestTheyLack) {
  gg_set_word(gg::g_gameTurn, 0);  // no announcements
  for (const int a : {1, 3, 10, 12}) learn(3, a);
  for (const int a : {1, 5, 7}) learn(4, a);
  EXPECT_EQ(call(ExchangeAdvances, VM_FN(ExchangeAdvances), 3, 4), 1);
  EXPECT_TRUE(knows(3, 7));
  EXPECT_FALSE(knows(3, 5));
  EXPECT_TRUE(knows(4, 12));
  EXPECT_FALSE(knows(4, 10));
  EXPECT_FALSE(knows(4, 3));

  // Nation 5 knows all that 6 knows and more: nothing for either.
  for (const int a : {2, 8, 9}) learn(5, a);
  learn(6, 8);
  EXPECT_EQ(call(ExchangeAdvances, VM_FN(ExchangeAdvances), 5, 6), 0);
  EXPECT_FALSE(knows(6, 9));
  EXPECT_FALSE(knows(6, 2));
}

TEST_F(DiploTest, TheDistanceToACapitalIsAtMostSixteen) {
  world().city(4, 30, 20, 3).set_improvements(1);  // the palace
  world().city(5, 12, 20, 3);                      // nearer, without a palace
  world().city(6, 13, 20, 2).set_improvements(1);  // another nation's palace
  const auto distance = [&](int n, int x, int y) {
    return s16(call_(GetDistanceToCapital, VM_FN(GetDistanceToCapital), w(n), w(x), w(y)));
  };
  EXPECT_EQ(distance(3, 27, 20), 3);
  EXPECT_EQ(distance(3, 10, 20), 16) << "20 squares away";
  EXPECT_EQ(distance(3, 15, 20), 15);
  EXPECT_EQ(distance(4, 30, 20), 16) << "no palace";
}

TEST_F(DiploTest, ThePerBodyAndNuclearQueriesReadTheNationsTables) {
  body(gg::g_qorAttackPerContinent, 3, 7, 41);
  body(gg::g_qorDefensePerContinent, 3, 7, 29);
  gg_write16(gg::g_activeUnits, 5 * 28 + 25, 4);
  gg_write16(gg::g_activeUnits, 5 * 28 + 24, 9);
  EXPECT_EQ(s16(call_(GetQorContinentAttack, VM_FN(GetQorContinentAttack), w(3), w(7), w(6))), 41);
  EXPECT_EQ(s16(call_(GetQorContinentDefense, VM_FN(GetQorContinentDefense), w(3), w(7))), 29);
  EXPECT_EQ(s16(call_(GetQorNuclearUnitCount, VM_FN(GetQorNuclearUnitCount), w(5))), 4);
  EXPECT_EQ(s16(call_(GetQorNuclearUnitCount, VM_FN(GetQorNuclearUnitCount), w(4))), 0);
}

}  // namespace
