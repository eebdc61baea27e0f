// The diplomacy between nations on an empty world: the mutual flags and their replay events, the
// exchange of advances, the distance to a capital and the per-body queries, meetings of nations
// and the computer's war test, government changes, and each nation's government and diplomacy step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "game/ai/ai_diplomacy.h"
#include "game/ai/ai_leaders.h"
#include "game/cities/cities_research.h"
#include "game/map/map_startup.h"
#include "game/units/units_unit_panel.h"
#include "game/world/world_new_game.h"
#include "game_resource_test.h"
#include "shell_dialog_fixture.h"
#include "machine/runtime/rt_mem.h"
#include "return_sites.h"
#include "support/game_rules.h"
#include "support/rsc_writer.h"
#include "units_rand_model.h"
#include "w16/user/w16_control.h"

namespace {

// Fixture for the diplomacy cases. Its state lives in the emulated game's global tables: a case
// writes the tables through the static helpers, runs one routine through call_, then reads back
// the tables, the recorded dialogs and the recorded function entries. Dialogs and entries pile up
// across calls, so a case that makes several calls clears them in between or compares the running
// list.
class DiploTest : public GameResourceTest {
 protected:
  static constexpr uint16_t kHuman = 1;
  // Code addresses used as keys: recorded entries are matched against them by their callee field.
  // The exchange and the advisor loading are added to the watch list in SetUp.
  static constexpr uint32_t kHold = 0x11600000, kSetGovernmentFn = 0x116806C1, kExchange = 0x11681220,
                            kLoadAdvisors = 0x10E831AA, kAnnounce = 0x10E832C1;

  // The order matters: the resource set has to hold the portraits and the type string has to be in
  // memory before LoadAdvisors runs. The rest is a neutral world that each case then bends.
  void SetUp() override {
    GameResourceTest::SetUp();
    // The government names, the emissaries' two texts and the advisors' pictures.
    std::vector<MacrscWriterRes> resources = {
        rsc_string_list(141, {"Gov0", "Gov1", "Gov2", "Gov3", "Gov4", "Gov5"}),
        rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_ALLYG", "<gold>"),
        rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_ALLY", "<ally>")};
    const std::vector<MacrscWriterRes> portraits = rsc_court_portraits();
    resources.insert(resources.end(), portraits.begin(), portraits.end());
    reopen_resources(resources);
    // Five bytes for four letters, so that the terminating zero is written too.
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    call_(LoadAdvisors, VM_FN(LoadAdvisors));
    world().put_text(gg::g_strAllianceGoldText, 0, "ALLYG");
    world().put_text(gg::g_strAllianceText, 0, "ALLY");
    world().alive(0xFF);
    world().human(kHuman);
    gg_set_word(gg::g_gameTurn, 5);
    // All four low rule bits set. Bit 0 matters most here: with it clear (14) the war test answers
    // 1 without weighing strengths.
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_set_word(gg::g_replayLogLength, 0);
    // 0xFFFF stands for a wonder without a city. Zero would not do, since 0 is a valid city slot.
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    // Government 0 is anarchy, which the turn step tries to end, so each nation starts with 1 to
    // keep that out of the other cases.
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_government, n, 1);
    call_.also_watch(kExchange, "ExchangeAdvances", kVmHookOnEntry);
    call_.also_watch(kLoadAdvisors, "LoadAdvisors", kVmHookOnEntry);
  }

  // The table is directed: row a, column b is a's own word toward b. Nation 2 toward 5 is entry 21
  // and 5 toward 2 is entry 42, so a mutual state takes two calls.
  static void relate(int a, int b, uint16_t v) { gg_write16(gg::g_diplomacyStatus, a * 8u + b, v); }
  static uint16_t relation(int a, int b) { return gg_read16(gg::g_diplomacyStatus, a * 8u + b); }
  // Advances are bits in five 16-bit words per nation. Advance 43 of nation 1 is bit 11 of word 5
  // + 2 = 7. The old word is OR-ed in, so advances learned earlier stay.
  static void learn(int nation, int advance) {
    const uint32_t i = 5u * nation + advance / 16;
    gg_write16(gg::g_qorKnownAdvances, i, gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16));
  }
  static bool knows(int nation, int advance) {
    return (gg_read16(gg::g_qorKnownAdvances, 5u * nation + advance / 16) >> (advance % 16) & 1u) != 0;
  }
  // Sixteen entries per nation, one for each body: nation 3, body 7 is entry 55.
  static void body(const GameGlobal& g, int n, int b, int v) { gg_write16(g, n * 16u + b, static_cast<uint16_t>(v)); }
  // Returns the logged bytes up to the current length. An empty log is returned without a memory
  // read, so setting the length to 0 is enough to start a fresh log.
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
  // Sign-extends the low 16 bits of the result, so a returned 0xFFFF compares equal to -1.
  int16_t call(uint32_t (*fn)(uint32_t, uint16_t, uint16_t), const FunctionRecord* rec, int a, int b) {
    return s16(call_(fn, rec, w(a), w(b)));
  }
  static std::string plural(int n) { return GameRules::kPluralNames[n]; }
  static std::string adjective(int n) { return GameRules::kAdjectives[n]; }
  void TearDown() override {
    // The hook is global and outlives the fixture. Left set, it would answer the leader menus of
    // whichever test runs next.
    ai_leader_menu_answer = nullptr;
    GameResourceTest::TearDown();
  }
  // The leader's speeches as the menu was given them, and the line chosen.
  static inline std::vector<std::string> spoken_;
  // Static because the menu hook is a lambda without captures and can reach nothing that belongs
  // to an instance. The values carry over between cases unless they are set again.
  static inline int16_t answer_ = -1, spoken_mood_ = 0, spoken_talk_ = 0;
};

// ---- The diplomacy words ----

TEST_F(DiploTest, MutualFlagsChangeBothWordsAndLogOnlyARealChangeOfPeace) {
  // ab is the word of nation 2 toward 5 and ba the reverse, before and after the call. The log
  // holds three bytes: the event (0x30 for peace made, 0x20 for peace broken), the turn, and the
  // two nations as nibbles, so 0x25 is 2 and 5.
  struct Case {
    const char* what;
    bool set;
    uint16_t flag, ab, ba, want_ab, want_ba;
    std::vector<uint8_t> log;
  };
  // Flag 2 is peace. Setting it also clears 0x0020, so 0x0021 becomes 0x0003; clearing it also
  // clears 0x0004, so 0x0007 becomes 0x0001. These side effects happen even when the peace bit
  // itself does not change, but then nothing is logged. Other flags have neither the side effects
  // nor an event.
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
  // Nation 3 lacks 5 and 7 and gets 7; nation 4 lacks 3, 10 and 12 and gets 12. One call moves a
  // single advance each way, and the shared advance 1 plays no part.
  EXPECT_EQ(call(ExchangeAdvances, VM_FN(ExchangeAdvances), 3, 4), 1);
  EXPECT_TRUE(knows(3, 7));
  EXPECT_FALSE(knows(3, 5));
  EXPECT_TRUE(knows(4, 12));
  EXPECT_FALSE(knows(4, 10));
  EXPECT_FALSE(knows(4, 3));

  // Nation 5 knows all that 6 knows and more: nothing for either.
  for (const int a : {2, 8, 9}) learn(5, a);
  // Nation 6 could gain 2 or 9, but it has nothing that 5 lacks, so the trade is off for both and
  // the result is 0.
  learn(6, 8);
  EXPECT_EQ(call(ExchangeAdvances, VM_FN(ExchangeAdvances), 5, 6), 0);
  EXPECT_FALSE(knows(6, 9));
  EXPECT_FALSE(knows(6, 2));
}

TEST_F(DiploTest, TheDistanceToACapitalIsAtMostSixteen) {
  world().city(4, 30, 20, 3).set_improvements(1);  // the palace
  world().city(5, 12, 20, 3);                      // nearer, without a palace
  world().city(6, 13, 20, 2).set_improvements(1);  // another nation's palace
  // The coordinates are chosen so that a wrong city would show. From x = 15 the plain city is 3
  // away and the foreign palace 2, yet the answer is 15, measured to the nation's own palace at
  // 30. Since 16 is both the cap and the answer without a palace, a caller cannot tell the two
  // apart.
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
  // The unit table has 28 entries per nation, one for each type. The nuclear count is type 25; the
  // 9 in the neighbouring type 24 would show an index that is off by one.
  gg_write16(gg::g_activeUnits, 5 * 28 + 25, 4);
  gg_write16(gg::g_activeUnits, 5 * 28 + 24, 9);
  EXPECT_EQ(s16(call_(GetQorContinentAttack, VM_FN(GetQorContinentAttack), w(3), w(7), w(6))), 41);
  EXPECT_EQ(s16(call_(GetQorContinentDefense, VM_FN(GetQorContinentDefense), w(3), w(7))), 29);
  EXPECT_EQ(s16(call_(GetQorNuclearUnitCount, VM_FN(GetQorNuclearUnitCount), w(5))), 4);
  EXPECT_EQ(s16(call_(GetQorNuclearUnitCount, VM_FN(GetQorNuclearUnitCount), w(4))), 0);
}

// ---- Meetings and the war test ----

TEST_F(DiploTest, TheHumanMeetsALeaderAtAFirstMeetingAndAgainOnlyAfterFifteenTurns) {
  using Audiences = std::vector<std::array<int16_t, 4>>;
  // Runs one contact between two nations at square (9, 8) and returns the four argument words of
  // each audience opened by it. Entries are forgotten first, so the list belongs to this meeting
  // alone; the dialog texts are left to accumulate for the final check.
  const auto meet = [&](int a, int b) {
    forget_entries();
    call_(HandleQorContact, VM_FN(HandleQorContact), w(a), w(b), w(9), w(8));
    Audiences out;
    for (const Entry& e : entries_)
      if (e.callee == kHold) out.push_back(e.words);
    return out;
  };
  gg_set_word(gg::g_gameTurn, 20);
  EXPECT_EQ(meet(kHuman, 3), (Audiences{{3, 9, 8, 0}})) << "first meeting";
  // A first meeting sets two bits on both sides: 0x0001 for contact and 0x0010 for having met in
  // the current period.
  EXPECT_EQ(relation(kHuman, 3), 0x0011);
  EXPECT_EQ(relation(3, kHuman), 0x0011);
  // The turn is 20, so a last contact on turn 5 is 15 turns old and still too recent, while one on
  // turn 4 is 16 turns old and opens an audience again.
  gg_write16(gg::g_qorContactTurn, 3, 5);
  EXPECT_EQ(meet(kHuman, 3), Audiences{}) << "15 turns since the last";
  gg_write16(gg::g_qorContactTurn, 3, 4);
  EXPECT_EQ(meet(kHuman, 3), (Audiences{{3, 9, 8, 0}})) << "the 16th turn";
  EXPECT_EQ(meet(4, kHuman), (Audiences{{4, 9, 8, 0}})) << "the other nation's unit found the human's";
  EXPECT_EQ(meet(0, kHuman), Audiences{}) << "the barbarians";
  EXPECT_EQ(relation(0, kHuman), 0);
  // Each audience begins with the emissary's question, once.
  const auto ask = [](int n) { return "<ask:" + plural(n) + ":emissary>_Receive_Refuse"; };
  // Three questions for five later and earlier meetings: the refused repeat and the barbarians'
  // meeting opened no audience and so asked nothing.
  EXPECT_EQ(dialog_texts(), (std::vector<std::string>{ask(3), ask(3), ask(4)}));
}

TEST_F(DiploTest, TwoComputerNationsDecideOnWarOrPeaceAndTellTheHumanThroughAnEmbassy) {
  // The pieces are made distinct so that the finished message shows which of them were joined and
  // in what order.
  world().put_text(gg::g_strContactWarJoin, 0, "|w|");
  world().put_text(gg::g_strContactWarBroken, 0, "|broken");
  world().put_text(gg::g_strContactWarDeclared, 0, "|declared");
  world().put_text(gg::g_strContactPeaceJoin, 0, "|p|");
  world().put_text(gg::g_strContactPeaceEnd, 0, "|peace");
  // ab and ba are the words of nation 2 and nation b toward each other before the meeting. An
  // empty told means that no dialog may appear, and an empty log that no event may be written.
  struct Case {
    const char* what;
    int b;
    uint16_t ab, ba;
    bool rules_war, embassy, barred;  // barred: wonder 7 for b and government 4 for b
    uint16_t want_ab;
    std::string told;
    std::vector<uint8_t> log;
    bool exchanged;
  };
  const std::string p2 = plural(2), p5 = plural(5);
  // With turn 5 and nations 2 and 5 the sum is 12 and the pair decides; with nation 6 it is 13 and
  // the old peace stands, gaining just the meeting mark 0x0010. From 0x0017 a broken peace leaves
  // 0x0011: 2 and 4 go, contact and meeting remain. The grievance bit 0x0008 in b's word holds the
  // war back too. News is told when the state changes, but advances are exchanged after a kept
  // peace as well.
  const Case cases[] = {
      {"first meeting, war", 5, 0, 0, true, true, false, 0x0011, p2 + "|w|" + p5 + "|declared", {}, false},
      {"peace broken", 5, 0x0017, 0x0013, true, true, false, 0x0011, p2 + "|w|" + p5 + "|broken", {0x20, 5, 0x25}, false},
      {"peace broken, no embassy", 5, 0x0013, 0x0013, true, false, false, 0x0011, "", {0x20, 5, 0x25}, false},
      {"already at war", 5, 0x0001, 0x0001, true, true, false, 0x0011, "", {}, false},
      {"a grievance", 5, 0x0003, 0x000B, true, true, false, 0x0013, "", {}, false},
      {"not their turn: 2 + 6 + 5", 6, 0x0003, 0x0003, true, true, false, 0x0013, "", {}, false},
      {"wonder 7 and government 4 keep the peace", 5, 0, 0, true, true, true, 0x0013,
       p2 + "|p|" + p5 + "|peace", {0x30, 5, 0x25}, true},
      {"peace kept: no news, no event, the hostilities stay", 5, 0x0023, 0x0003, true, true, true, 0x0033, "", {}, true},
  };
  world().city(127, 2, 40, 5);  // where nation 5 may have wonder 7
  for (const Case& c : cases) {
    // All 64 words are cleared before this case's words are written, so the embassy bit of an
    // earlier case cannot make a later one tell its news. Nation b's government is reset as well,
    // because the barred case leaves it at 4.
    for (uint32_t i = 0; i < 64; ++i) gg_write16(gg::g_diplomacyStatus, i, 0);
    gg_write16(gg::g_wonderCities, 7, 0xFFFF);
    gg_write16(gg::g_government, static_cast<uint32_t>(c.b), 1);
    relate(2, c.b, c.ab);
    relate(c.b, 2, c.ba);
    if (c.embassy) relate(kHuman, c.b, 0x0040);
    // 14 clears rule bit 0, which makes the war test answer 1 whatever the strengths are. War is
    // then wanted, and what keeps the peace must be one of the conditions of the case.
    gg_set_word(gg::g_gameRuleFlags, c.rules_war ? 14 : 15);
    if (c.barred) {
      gg_write16(gg::g_wonderCities, 7, 127);
      gg_write16(gg::g_government, static_cast<uint32_t>(c.b), 4);
    }
    gg_set_word(gg::g_replayLogLength, 0);
    text_dialogs_.clear();
    forget_entries();
    call_(HandleQorContact, VM_FN(HandleQorContact), w(2), w(c.b), w(9), w(8));
    EXPECT_EQ(relation(2, c.b), c.want_ab) << c.what;
    // The other side is compared in contact, peace and meeting alone. Its remaining bits are its
    // own: in the grievance case b keeps 0x0008, and in the last case nation 2 alone has 0x0020.
    EXPECT_EQ(relation(c.b, 2) & 0x0013, c.want_ab & 0x0013) << c.what;
    EXPECT_EQ(replay(), c.log) << c.what;
    EXPECT_EQ(entered(kExchange).size(), c.exchanged ? 1u : 0u) << c.what;
    if (c.told.empty()) {
      EXPECT_TRUE(text_dialogs_.empty()) << c.what;
    } else {
      ASSERT_EQ(text_dialogs_.size(), 1u) << c.what;
      EXPECT_EQ(text_dialogs_[0].copy, c.told) << c.what;
      EXPECT_EQ(text_dialogs_[0].x, 100);
      EXPECT_EQ(text_dialogs_[0].y, 80);
      EXPECT_EQ(gg_word(gg::g_messagePicture), 1);
    }
    // Two computer nations settle matters without opening an audience.
    EXPECT_TRUE(entered(kHold).empty()) << c.what;
  }
}

TEST_F(DiploTest, TheWarTest) {
  // Slot 3 is given people 6 on purpose. The character table is addressed by people and the other
  // tables by slot, so mixing up the two indexes would change the results.
  constexpr int kA = 3, kC = 4, kPeopleA = 6;
  gg_write16(gg::g_playerQorId, kA, kPeopleA);
  struct Case {
    const char* what;
    // A plain function pointer, so each lambda must do without captures; that is why the shared
    // setup is static and the nation numbers are constants.
    void (*set)();
    int16_t want;
  };
  // The ratio cases share body 2: a has 10 attack (and 1 city) there, c 8 defence and 4 attack,
  // so the ratio is 40 / 11 = 3.
  static const auto ratio_body = [] {
    // The numbers keep the earlier attack rule out of the way: c's attack of 4 does not beat half
    // of a's 10 plus its defence of 0, which is 5. The ratio is therefore what decides these
    // cases, and the one city is what makes a exposed there.
    body(gg::g_qorAttackPerContinent, kA, 2, 10);
    body(gg::g_qorCitiesPerContinent, kA, 2, 1);
    body(gg::g_qorDefensePerContinent, kC, 2, 8);
    body(gg::g_qorAttackPerContinent, kC, 2, 4);
  };
  // Each case changes one condition against a cleared world in which the answer is 1. The
  // comparisons are strict: a human of power 10 stops a nation of 9 but not one of 10. On a body
  // with a's cities, c's attack of 6 beats 4 / 2 + 3 = 5 and stops the war, while 5 does not.
  const Case cases[] = {
      {"no body to strike on", [] {}, 1},
      {"rule bit 0 clear, even against more nuclear units", [] {
         gg_set_word(gg::g_gameRuleFlags, 14);
         gg_write16(gg::g_activeUnits, kC * 28 + 25, 2);
       }, 1},
      {"c has more nuclear units", [] { gg_write16(gg::g_activeUnits, kC * 28 + 25, 2); }, 0},
      {"as many nuclear units", [] {
         gg_write16(gg::g_activeUnits, kC * 28 + 25, 2);
         gg_write16(gg::g_activeUnits, kA * 28 + 25, 2);
       }, 1},
      {"a at war with the stronger human", [] {
         relate(kA, kHuman, 1);
         gg_write16(gg::g_qorMilitaryPower, kHuman, 10);
         gg_write16(gg::g_qorMilitaryPower, kC, 5);
       }, 0},
      {"... unless c's word toward the human has 0x0004", [] {
         relate(kA, kHuman, 1);
         relate(kC, kHuman, 4);
         gg_write16(gg::g_qorMilitaryPower, kHuman, 10);
         gg_write16(gg::g_qorMilitaryPower, kC, 5);
       }, 1},
      {"c at war with the human stronger than a", [] {
         relate(kC, kHuman, 1);
         gg_write16(gg::g_qorMilitaryPower, kHuman, 10);
         gg_write16(gg::g_qorMilitaryPower, kA, 9);
       }, 0},
      {"c at war with a human no stronger", [] {
         relate(kC, kHuman, 1);
         gg_write16(gg::g_qorMilitaryPower, kHuman, 10);
         gg_write16(gg::g_qorMilitaryPower, kA, 10);
       }, 1},
      {"c's attack beats a's cities' body", [] {
         body(gg::g_qorCitiesPerContinent, kA, 5, 1);
         body(gg::g_qorAttackPerContinent, kA, 5, 4);
         body(gg::g_qorDefensePerContinent, kA, 5, 3);
         body(gg::g_qorAttackPerContinent, kC, 5, 6);
       }, 0},
      {"c's attack only equals half a's attack and its defence", [] {
         body(gg::g_qorCitiesPerContinent, kA, 5, 1);
         body(gg::g_qorAttackPerContinent, kA, 5, 4);
         body(gg::g_qorDefensePerContinent, kA, 5, 3);
         body(gg::g_qorAttackPerContinent, kC, 5, 5);
       }, 1},
      {"ratio 3 below 4, exposed", [] {
         ratio_body();
       }, 0},
      {"ratio 3, not exposed", [] {
         body(gg::g_qorAttackPerContinent, kA, 2, 10);
         body(gg::g_qorDefensePerContinent, kC, 2, 8);
         body(gg::g_qorAttackPerContinent, kC, 2, 4);
       }, 1},
      {"ratio 3 reaches 4 - character 1", [] {
         // Character 1 lowers the needed ratio from 4 to 3, which the ratio of 3 just reaches.
         // Another war, or the treaty with c itself, puts it out of reach again; a peace with a
         // third nation (word 3) does not.
         ratio_body();
         vm_write16(gg_addr(gg::g_qorAttributes, kPeopleA), 1);
       }, 1},
      {"... but not with the treaty with c counted as a war", [] {
         ratio_body();
         vm_write16(gg_addr(gg::g_qorAttributes, kPeopleA), 1);
         relate(kA, kC, 3);
       }, 0},
      {"... nor with a war elsewhere", [] {
         ratio_body();
         vm_write16(gg_addr(gg::g_qorAttributes, kPeopleA), 1);
         relate(kA, 6, 1);
       }, 0},
      {"a peace elsewhere is no war", [] {
         ratio_body();
         vm_write16(gg_addr(gg::g_qorAttributes, kPeopleA), 1);
         relate(kA, 6, 3);
       }, 1},
      {"body 15 is not read", [] {
         // With c's 30 attack against nothing of a's beside its city, the attack rule would answer
         // 0 if body 15 were looked at.
         body(gg::g_qorCitiesPerContinent, kA, 15, 1);
         body(gg::g_qorAttackPerContinent, kC, 15, 30);
       }, 1},
  };
  for (const Case& c : cases) {
    // The cases write straight into the live tables, so everything they may touch is put back to
    // zero first: 8 x 8 relation words, 8 x 16 entries per body table and 8 x 28 unit counts. The
    // case's own setup has to come after this.
    for (uint32_t i = 0; i < 64; ++i) gg_write16(gg::g_diplomacyStatus, i, 0);
    for (const GameGlobal* g : {&gg::g_qorAttackPerContinent, &gg::g_qorDefensePerContinent, &gg::g_qorCitiesPerContinent})
      for (uint32_t i = 0; i < 128; ++i) gg_write16(*g, i, 0);
    for (uint32_t i = 0; i < 224; ++i) gg_write16(gg::g_activeUnits, i, 0);
    for (uint32_t n = 0; n < 8; ++n) gg_write16(gg::g_qorMilitaryPower, n, 0);
    vm_write16(gg_addr(gg::g_qorAttributes, kPeopleA), 0);
    gg_set_word(gg::g_gameRuleFlags, 15);
    c.set();
    EXPECT_EQ(call(AiWantsWarWith, VM_FN(AiWantsWarWith), kA, kC), c.want) << c.what;
  }
}

// ---- Government changes ----

TEST_F(DiploTest, AComputerNationsChangeIsToldInTwoStepsThroughAnEmbassy) {
  world().put_text(gg::g_strRevolutionHead, 0, "R:");
  world().put_text(gg::g_strRevolutionEnd, 0, ":r");
  world().put_text(gg::g_strGovernmentNowHead, 0, "N:");
  world().put_text(gg::g_strGovernmentNowEnd, 0, ";");
  // The human's 0x0040 toward nation 4 is the embassy through which the news arrives.
  relate(kHuman, 4, 0x0040);
  relate(4, 2, 0x000B);
  relate(4, 0, 0x0008);
  relate(2, 4, 0x0008);
  // Dialogs and log are emptied on each call, so the checks see one government change at a time.
  const auto set_government = [&](int n, int g) {
    text_dialogs_.clear();
    gg_set_word(gg::g_replayLogLength, 0);
    call_(SetGovernment, VM_FN(SetGovernment), w(n), w(g));
  };
  // The first call is a real change from 1 to 3. It tells of the revolution, raises 0x0004 in the
  // nation's word toward slot 0, drops 0x0008 from its own words (0x000B becomes 0x0003) and logs
  // event 0x80 with turn, nation and government.
  set_government(4, 3);
  ASSERT_EQ(dialog_texts(), std::vector<std::string>{"R:" + adjective(4) + ":r"});
  EXPECT_EQ(text_dialogs_[0].x, 80);
  EXPECT_EQ(text_dialogs_[0].y, 64);
  EXPECT_EQ(gg_word(gg::g_messagePicture), 1);
  EXPECT_EQ(relation(4, 0), 0x0004) << "under way; the grievance gone";
  EXPECT_EQ(relation(4, 2), 0x0003);
  EXPECT_EQ(relation(2, 4), 0x0008) << "what others hold against nation 4 stays";
  EXPECT_EQ(gg_read16(gg::g_government, 4), 3);
  EXPECT_EQ(gg_read16(gg::g_taxRate, 4), 3);
  EXPECT_EQ(replay(), (std::vector<uint8_t>{0x80, 5, 4, 3}));

  // The grievance is put back so that the second call can show it staying. That call names the
  // same government: the raised flag is what makes it tell of the new government, and the flag is
  // cleared with it.
  relate(4, 2, 0x000B);
  set_government(4, 3);
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{adjective(4) + "N:Gov3;"});
  EXPECT_EQ(relation(4, 0), 0);
  EXPECT_TRUE(replay().empty()) << "no change";
  EXPECT_EQ(relation(4, 2), 0x000B) << "grievances stay without a change";

  // Without an embassy nothing is told and the flag stays as it is.
  set_government(5, 2);
  EXPECT_TRUE(text_dialogs_.empty());
  // The two-step flag depends on the telling: without an embassy it is not raised, although the
  // change itself is made and logged.
  EXPECT_EQ(relation(5, 0), 0);
  EXPECT_EQ(replay(), (std::vector<uint8_t>{0x80, 5, 5, 2}));
}

TEST_F(DiploTest, AComputerNationsTaxRateFollowsItsGovernment) {
  // Indexed by government, 0 to 5.
  const int16_t tax[] = {4, 4, 3, 3, 2, 2};
  for (int g = 0; g < 6; ++g) {
    gg_write16(gg::g_government, 6, static_cast<uint16_t>(g));
    // 9 is not in the table, so a rate left unwritten would show. The government is already g,
    // which proves that the rate is set even without a change, while nothing is logged.
    gg_write16(gg::g_taxRate, 6, 9);
    gg_set_word(gg::g_replayLogLength, 0);
    call_(SetGovernment, VM_FN(SetGovernment), w(6), w(g));
    EXPECT_EQ(s16(gg_read16(gg::g_taxRate, 6)), tax[g]) << g;
    EXPECT_TRUE(replay().empty()) << g;
  }
}

TEST_F(DiploTest, TheHumanChoosesFromTheGovernmentsItsAdvancesAllow) {
  world().put_text(gg::g_strGovernmentChoiceHead, 0, "H");
  world().put_text(gg::g_strGovernmentChoiceItem, 0, "/");
  // Clears all three records, since the checks count dialogs, function entries and log bytes for
  // one choice at a time.
  const auto choose = [&](int g) {
    text_dialogs_.clear();
    forget_entries();
    gg_set_word(gg::g_replayLogLength, 0);
    call_(SetGovernment, VM_FN(SetGovernment), w(kHuman), w(g));
  };
  // Anarchy: no dialog, the advisors and the announcement all the same.
  choose(0);
  EXPECT_TRUE(text_dialogs_.empty());
  EXPECT_EQ(gg_read16(gg::g_government, kHuman), 0);
  EXPECT_EQ(entered(kLoadAdvisors).size(), 1u);
  EXPECT_EQ(entered(kAnnounce).size(), 1u);
  EXPECT_EQ(replay(), (std::vector<uint8_t>{0x80, 5, kHuman, 0}));
  // Only government 1 without advances; the dialog (no template here) gives the first line.
  choose(1);
  ASSERT_EQ(text_dialogs_.size(), 1u);
  // Each offered government is one item, and the item text is a single slash, so the number of
  // slashes is the number of lines.
  EXPECT_EQ(std::count(text_dialogs_[0].copy.begin(), text_dialogs_[0].copy.end(), '/'), 1);
  EXPECT_EQ(text_dialogs_[0].x, 100);
  EXPECT_EQ(text_dialogs_[0].y, 64);
  EXPECT_EQ(gg_read16(gg::g_government, kHuman), 1);
  EXPECT_EQ(entered(kAnnounce).size(), 1u);
  EXPECT_EQ(replay(), (std::vector<uint8_t>{0x80, 5, kHuman, 1}));
  // Each advance adds its government; the wonder opens all five.
  struct Case {
    int advance, lines;
  };
  // The advances add up through the loop, so the line counts grow by one each time. The first line
  // stays government 1, which the human already has, so the automatic answer changes nothing and
  // no event is logged.
  for (const Case c : {Case{5, 2}, Case{43, 3}, Case{44, 4}, Case{4, 5}}) {
    learn(kHuman, c.advance);
    choose(1);
    ASSERT_EQ(text_dialogs_.size(), 1u);
    EXPECT_EQ(std::count(text_dialogs_[0].copy.begin(), text_dialogs_[0].copy.end(), '/'), c.lines) << c.advance;
    EXPECT_TRUE(replay().empty()) << "unchanged";
    EXPECT_EQ(entered(kLoadAdvisors).size(), 1u) << "unchanged, still loaded";
  }
  // The advances are wiped first; otherwise the five lines could come from them rather than from
  // the wonder.
  for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, 5 * kHuman + i, 0);
  world().city(126, 2, 40, kHuman);
  gg_write16(gg::g_wonderCities, 1, 126);
  choose(1);
  ASSERT_EQ(text_dialogs_.size(), 1u);
  EXPECT_EQ(std::count(text_dialogs_[0].copy.begin(), text_dialogs_[0].copy.end(), '/'), 5) << "wonder 1";
}

// ---- The government and diplomacy step of a turn ----

TEST_F(DiploTest, AnarchyEndsOnATurnDivisibleByFourOrAtOnceWithWonderOne) {
  // flag is the nation's word toward slot 0, where 0x0004 marks a revolution under way; want_flag
  // is the same word afterwards.
  struct Case {
    const char* what;
    int nation;
    uint16_t turn, flag;
    bool wonder;
    uint16_t want_government, want_flag;
  };
  // On turn 12 anarchy ends because 12 is divisible by 4, unless 0x0004 is set: then the flag is
  // used up and anarchy lasts until a later period. Turn 13 changes nothing. The wonder skips both
  // the wait and the flag, going to government 1 on turn 13 and still clearing the 0x0004.
  const Case cases[] = {
      {"the human on turn 12", kHuman, 12, 0, false, 1, 0},
      {"the human on turn 12 with the flag: one more period", kHuman, 12, 4, false, 0, 0},
      {"the human on turn 13", kHuman, 13, 0, false, 0, 0},
      {"the human with wonder 1 on turn 13", kHuman, 13, 4, true, 1, 0},
      {"a computer nation on turn 16", 3, 16, 0, false, 1, 0},
      {"a computer nation on turn 15", 3, 15, 0, false, 0, 0},
      {"a computer nation with wonder 1 on turn 15", 3, 15, 0, true, 1, 0},
  };
  // The wonder counts for the nation that owns its city, so each of the two nations gets a city,
  // and the case points the wonder at the right one.
  world().city(126, 2, 40, kHuman);
  world().city(125, 5, 40, 3);
  for (const Case& c : cases) {
    gg_write16(gg::g_government, static_cast<uint32_t>(c.nation), 0);
    gg_set_word(gg::g_gameTurn, c.turn);
    gg_write16(gg::g_wonderCities, 1, c.wonder ? (c.nation == kHuman ? 126 : 125) : 0xFFFF);
    relate(c.nation, 0, c.flag);
    call_(ProcessQorGovernmentAndDiplomacy, VM_FN(ProcessQorGovernmentAndDiplomacy), w(c.nation));
    EXPECT_EQ(gg_read16(gg::g_government, static_cast<uint32_t>(c.nation)), c.want_government) << c.what;
    EXPECT_EQ(relation(c.nation, 0), c.want_flag) << c.what;
  }
}

TEST_F(DiploTest, PlannedCancellationsAreCarriedOutOnADrawOfZeroInTheNationsOwnWord) {
  // Predicts the first n draws below 3 for a seed with the model of the generator, without
  // touching the game's own.
  const auto draws = [](uint32_t seed, int n) {
    UnitsRandModel model{seed};
    std::vector<uint16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint16_t>(model.below(3)));
    return out;
  };
  // Looks for a seed whose first draw is 0 and second is not, so that one step shows both
  // outcomes: the first plan carried out and the second left waiting.
  uint16_t seed = 1;
  while (draws(seed, 2) != std::vector<uint16_t>{0, 2} && draws(seed, 2) != std::vector<uint16_t>{0, 1}) ++seed;
  rt16::srand(kRtTestReturn, seed);
  // 0x0100 is the planned cancellation on top of contact and peace (0x0003). Carrying it out
  // removes the plan and the peace and sets 0x0200 for news still to be told, hence 0x0201.
  relate(3, 2, 0x0103);
  relate(2, 3, 0x0003);
  relate(3, 4, 0x0013);  // no plan: no draw
  relate(3, 6, 0x0103);
  // Turn 5 is neither a multiple of 16, when contacts lapse, nor nation 3's turn for its offer, so
  // the draws are the only thing at work.
  gg_set_word(gg::g_gameTurn, 5);
  // Clears the call records so that the draw count covers this step alone.
  call_.clear();
  call_(ProcessQorGovernmentAndDiplomacy, VM_FN(ProcessQorGovernmentAndDiplomacy), w(3));
  // Two draws for three relations: nation 4 has no plan and uses none. An extra draw there would
  // shift the one meant for nation 6.
  EXPECT_EQ(call_.draws(), 2u);
  EXPECT_EQ(relation(3, 2), 0x0201) << "carried out, not yet told";
  // Unlike ClearMutualDiplomacyFlag, this changes one side's word and writes no log event.
  EXPECT_EQ(relation(2, 3), 0x0003) << "the other side's word untouched";
  EXPECT_EQ(relation(3, 4), 0x0013);
  EXPECT_EQ(relation(3, 6), 0x0103) << "a draw of 1 or 2 waits";
  EXPECT_TRUE(replay().empty());
}

TEST_F(DiploTest, EverySixteenthTurnUnrenewedContactsLapse) {
  world().put_text(gg::g_strContactLapseHead, 0, "L:");
  world().put_text(gg::g_strContactLapseAnd, 0, "&");
  world().put_text(gg::g_strContactLapseEnd, 0, ".");
  // The embassy with nation 4 is what lets the human hear of the lapse between 3 and 4.
  relate(kHuman, 4, 0x0040);
  relate(3, 4, 0x0001);  // at war, not met this period
  relate(4, 3, 0x0001);
  relate(3, 5, 0x0013);  // met: only the period's mark ends
  relate(5, 3, 0x0013);
  relate(3, 6, 0x0003);  // at peace, not met: lapses untold
  relate(3, kHuman, 0x0041);  // the human is never told of its own wars
  // The relations are not reset between steps, so the second step starts from what the first one
  // left.
  const auto step = [&](uint16_t turn) {
    text_dialogs_.clear();
    gg_set_word(gg::g_gameTurn, turn);
    call_(ProcessQorGovernmentAndDiplomacy, VM_FN(ProcessQorGovernmentAndDiplomacy), w(3));
  };
  step(40);
  EXPECT_EQ(relation(3, 4), 0x0001) << "an 8th turn, not a 16th";
  EXPECT_TRUE(text_dialogs_.empty());
  step(48);
  // One message, although contact also lapsed with nation 6 and with the human. 48 is a multiple
  // of 16, while 40 is a multiple of 8 only.
  EXPECT_EQ(dialog_texts(), std::vector<std::string>{"L:" + plural(3) + "&" + plural(4) + "."});
  EXPECT_EQ(text_dialogs_[0].x, 100);
  EXPECT_EQ(text_dialogs_[0].y, 80);
  EXPECT_EQ(relation(3, 4), 0);
  EXPECT_EQ(relation(4, 3), 0);
  // A pair that met loses just the 0x0010 mark, so it has to meet again in the next period to keep
  // its contact.
  EXPECT_EQ(relation(3, 5), 0x0003);
  EXPECT_EQ(relation(5, 3), 0x0003);
  // A lapse takes the contact bit and nothing else: the peace bit stays here, and the embassy bit
  // 0x0040 stays in the word toward the human.
  EXPECT_EQ(relation(3, 6), 0x0002);
  EXPECT_EQ(relation(3, kHuman), 0x0040);
}

TEST_F(DiploTest, OnItsOwnTurnOfThirtyTwoANationAtWarAsksTheHumanToJoinIt) {
  constexpr int kN = 3, kFoe = 5;  // nation 3's turn: 12 in every 32
  // audience is the standing answer to the emissary, 0 received and -1 turned away; answer is the
  // line chosen at the offer, 1 to accept. asked tells whether the offer is reached at all.
  struct Case {
    const char* what;
    uint16_t turn;
    int16_t treasury, foe_power, audience, answer;
    bool asked;
    int16_t amount;  // -1: the offer without gold
    bool accepted;
  };
  // Nation 3 has power 10. A foe of 10 is not stronger and brings no request; 20 is at most twice
  // as strong and brings the offer without gold; 21 brings gold. The amount follows the treasury
  // between 50 and 500: 40 gives 50, 250 gives 100 and 5000 gives 500. Turn 44 is 12 + 32, the
  // same place in the next round.
  const Case cases[] = {
      {"gold at the clamp's floor", 12, 40, 21, 0, 1, true, 50, true},
      {"gold at the clamp's ceiling", 44, 5000, 21, 0, 1, true, 500, true},
      {"gold refused", 12, 250, 21, 0, 0, true, 100, false},
      {"up to twice as strong: no gold", 12, 5000, 20, 0, 1, true, -1, true},
      {"the emissary not received", 12, 5000, 21, -1, 1, false, 0, false},
      {"a weaker foe", 12, 5000, 10, 0, 1, false, 0, false},
      {"not the nation's turn", 13, 5000, 21, 0, 1, false, 0, false},
  };
  // The two offers' speeches by their own sites, which the 68000 looks fade by.
  ReturnSites speeches;
  speeches.listen(VM_FROM(ShowLeaderMessage));
  for (const Case& c : cases) {
    speeches.returns.clear();
    for (uint32_t i = 0; i < 64; ++i) gg_write16(gg::g_diplomacyStatus, i, 0);
    // An audience under way that had this answer: the request gives it again without asking.
    gg_set_word(gg::g_leaderAudienceOpen, 1);
    gg_set_word(gg::g_audienceResponse, static_cast<uint16_t>(c.audience));
    forget_entries();
    spoken_ = {};
    answer_ = c.answer;
    // Mood and talk ticks are copied inside the hook because they are wanted as they stand while
    // the leader speaks, not after the step has ended.
    ai_leader_menu_answer = [](FarPtr text) {
      spoken_.push_back(read_text(text));
      spoken_mood_ = s16(gg_word(gg::g_leaderMood));
      spoken_talk_ = s16(gg_word(gg::g_leaderTalkTicks));
      return answer_;
    };
    // The foe is marked with hostilities (0x0020), and the human has a treaty with it. Both are
    // needed for the offer: nation 6 has the hostilities without the treaty.
    relate(kN, kFoe, 0x0021);
    relate(kHuman, kFoe, 0x0003);
    relate(kFoe, kHuman, 0x0003);
    relate(kN, kHuman, 0x0001);
    relate(kN, 6, 0x0020);  // hostilities with a nation the human has no treaty with: no offer
    gg_write16(gg::g_qorMilitaryPower, kN, 10);
    gg_write16(gg::g_qorMilitaryPower, kFoe, static_cast<uint16_t>(c.foe_power));
    gg_write16(gg::g_treasury, kN, static_cast<uint16_t>(c.treasury));
    gg_write16(gg::g_treasury, kHuman, 100);
    gg_write16(gg::g_qorContactTurn, kN, 0);
    gg_set_word(gg::g_gameTurn, c.turn);
    call_(ProcessQorGovernmentAndDiplomacy, VM_FN(ProcessQorGovernmentAndDiplomacy), w(kN));
    // The request is expected on the nation's turn when the foe is stronger than its 10, whether
    // or not the emissary is then received. The || binds tighter than the ?:, so both turns share
    // the power test.
    const bool requested = c.turn == 12 || c.turn == 44 ? c.foe_power > 10 : false;
    const std::vector<std::pair<int16_t, int16_t>> requests = entered(0x116020C0);
    EXPECT_EQ(requests.size(), requested ? 1u : 0u) << c.what;
    if (requested) {
      EXPECT_EQ(requests[0], (std::pair<int16_t, int16_t>{kN, -1})) << c.what;
    }
    EXPECT_EQ(spoken_.size(), c.asked ? 1u : 0u) << c.what;
    EXPECT_EQ(entered(0x1160207A).size(), c.asked ? 1u : 0u) << c.what;
    const bool own_turn = c.turn % 32 == 12;
    // The hostilities are cleared on the nation's turn in every case, even when no offer is made
    // or the offer is refused.
    EXPECT_EQ(relation(kN, kFoe), own_turn ? 0x0001 : 0x0021) << c.what << ": the hostilities end on its turn";
    EXPECT_EQ(relation(kN, 6), own_turn ? 0 : 0x0020) << c.what;
    // The two offers are told apart by the address they return to, which also proves that a single
    // speech was made.
    EXPECT_EQ(speeches.returns, c.asked ? std::vector<uint32_t>{c.amount < 0 ? 0x11680624u : 0x116804B7u}
                                      : std::vector<uint32_t>{})
        << c.what;
    if (c.asked) {
      EXPECT_EQ(spoken_[0], c.amount < 0 ? "<ally>" : "<gold>") << c.what;
      EXPECT_EQ(read_text(gg_addr(gg::g_textSubstParams, 1)), plural(kFoe)) << c.what;
      if (c.amount > 0) {
        EXPECT_EQ(read_text(gg_addr(gg::g_textSubstParams, 2)), std::to_string(c.amount)) << c.what;
      }
      EXPECT_EQ(spoken_mood_, 1) << c.what << ": as the leader spoke";
      EXPECT_EQ(spoken_talk_, 12) << c.what;
    }
    const int16_t gift = c.accepted && c.amount > 0 ? c.amount : 0;
    EXPECT_EQ(s16(gg_read16(gg::g_treasury, kHuman)), 100 + gift) << c.what;
    EXPECT_EQ(s16(gg_read16(gg::g_treasury, kN)), c.treasury + gift) << c.what << ": the emissary's treasury grows too";
    // Accepting makes peace with the asking nation and breaks the human's treaty with the foe: the
    // foe's word goes from 0x0003 to 0x0009, losing peace and gaining a grievance, while the
    // human's drops to 0x0001.
    EXPECT_EQ(relation(kN, kHuman) & 0x0002, c.accepted ? 2 : 0) << c.what;
    EXPECT_EQ(relation(kFoe, kHuman), c.accepted ? 0x0009 : 0x0003) << c.what;
    EXPECT_EQ(relation(kHuman, kFoe), c.accepted ? 0x0001 : 0x0003) << c.what;
    // Accepting the offer without gold sets the contact turn 16 turns ahead, to 28 from turn 12.
    // The offers with gold leave it as it was.
    EXPECT_EQ(s16(gg_read16(gg::g_qorContactTurn, kN)), c.accepted && c.amount < 0 ? c.turn + 16 : 0) << c.what;
  }
}

// The human's choice through the text dialog's menu, answered by a script: -1 ends the menu with no
// line selected (as the menu's loop polls the keys), k chooses line k.
class DiploChoiceTest : public ShellDialogTest {
 protected:
  static constexpr uint32_t kMenuZ = 0x12200156;
  // Line k of the menu is the control 500 + k, counted from 0; 101 is the button that closes the
  // dialog.
  static constexpr uint16_t kFirstChoiceId = 500, kOkItem = 101;

  void SetUp() override {
    ShellDialogTest::SetUp();
    // The listener gets this as its context, since the callback is static and needs a way back to
    // the fixture.
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &DiploChoiceTest::on_event, this}), 0);
    std::vector<MacrscWriterRes> resources = {rsc_string_list(141, {"Gov0", "Gov1", "Gov2", "Gov3", "Gov4", "Gov5"})};
    const std::vector<MacrscWriterRes> portraits = rsc_court_portraits();
    resources.insert(resources.end(), portraits.begin(), portraits.end());
    reopen_resources(resources);
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    call_(LoadAdvisors, VM_FN(LoadAdvisors));
    world().alive(0xFF);
    world().human(1);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) gg_write16(gg::g_wonderCities, w, 0xFFFF);
    gg_set_word(gg::g_leaderMood, 0xFFFF);
  }
  // Reacts to calls as the game makes them. The game's loops run inside call_ and would wait for
  // input, so the input has to be posted from here.
  static void on_event(void* context, const CallEvent& e) {
    auto* self = static_cast<DiploChoiceTest*>(context);
    // The newspaper that tells of the human's new government waits for a key once its input is flushed.
    if (e.callee == VM_FROM(FlushInputEvents) && e.phase == kVmHookEventLeave && e.return_address == 0x10380C3D) {
      ++self->waits_;
      // 0x0102 is the character message. It is posted on leaving the flush, because a key queued
      // earlier would be flushed away; the return address limits this to one place that flushes.
      w16_queue_post(window_of(gg_read32(gg::g_currentDialogPort)), 0x0102, ' ', 0, 0, 0);
    }
    if (e.phase != 1) return;
    if (e.callee == kShowTextDialog) self->shown_.push_back(read_text(vm_read32(vm_far(kVmDataSelector, e.args)), 1100));
    // The menu loop polls this function, which gives a moment to set the selection to -1 while the
    // menu is running. The mark is dropped at once so that one scripted answer affects one dialog.
    if (e.callee == VM_FROM(IsKeyPending) && self->no_line_) {
      gg_set_word(gg::g_menuSelection, 0xFFFF);
      self->no_line_ = false;
    }
    // Once the script is used up the menus are left alone, so answers_ must hold an answer for
    // each menu expected.
    if (e.callee != kMenuZ || self->answers_.empty()) return;
    const uint16_t window = window_of(vm_read32(vm_far(kVmDataSelector, e.args)));
    const int16_t answer = self->answers_.front();
    self->answers_.erase(self->answers_.begin());
    if (answer < 0) {
      self->no_line_ = true;
      w16_queue_post(window, kW16WmCommand, kOkItem, 0, 0, 0);
    } else {
      // The choice is queued before the button; the other way round the dialog would close before
      // the line was selected.
      w16_queue_post(window, kW16WmCommand, static_cast<uint16_t>(kFirstChoiceId + answer), 0, 0, 0);
      w16_queue_post(window, kW16WmCommand, kOkItem, 0, 0, 0);
    }
  }
  // Taken from the front, one for each menu; -1 means no line.
  std::vector<int16_t> answers_;
  std::vector<std::string> shown_;
  bool no_line_ = false;
  int waits_ = 0;
};

TEST_F(DiploChoiceTest, NoChoiceShowsTheSameListAgainAndLineKIsTheKthGovernmentOffered) {
  const auto learn = [](int advance) {
    const uint32_t i = 5u * 1 + advance / 16;
    gg_write16(gg::g_qorKnownAdvances, i, gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16));
  };
  learn(43);
  learn(4);  // governments 1, 3 and 5 offered
  // The human starts in anarchy, so the later choice is a real change and brings the newspaper.
  gg_write16(gg::g_government, 1, 0);
  answers_ = {-1, 2};
  ReturnSites asked;
  asked.listen(VM_FROM(ShowTextDialog));
  call_(SetGovernment, VM_FN(SetGovernment), w(1), w(1));
  ASSERT_EQ(shown_.size(), 2u);
  // Two returns to the same address show that the repeat comes from the choice's own loop and not
  // from a second caller.
  EXPECT_EQ(asked.returns, (std::vector<uint32_t>{0x116807E8, 0x116807E8})) << "each asking from the choice's own site";
  EXPECT_EQ(shown_[0], shown_[1]);
  EXPECT_NE(shown_[0].find("Gov3"), std::string::npos);
  EXPECT_EQ(shown_[0].find("Gov2"), std::string::npos);
  // Lines count from 0 over the governments offered: 0 is 1, 1 is 3 and 2 is 5. Taking the line as
  // the government number itself would have given 2.
  EXPECT_EQ(gg_read16(gg::g_government, 1), 5) << "line 2 of 1, 3, 5";
  EXPECT_EQ(waits_, 1) << "the newspaper tells of it once";
}

}  // namespace
