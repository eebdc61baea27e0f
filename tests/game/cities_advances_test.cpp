// Advances known and given: the known-advance answers (none, the repeatable advance, the
// barbarians), and GiveAdvance step by step: nothing for a known advance, silence while a game is
// set up, the announcements by their texts' markers (taken as each dialog was called), a computer
// leader's boast on a seeded rand, improvement 2 lost to advances 34 and 37, the first discoverer
// with its replay record and the news of the human's obsolete wonders, and wonder 5's gift.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "cities_fixture.h"
#include "machine/runtime/rt_mem.h"
#include "return_sites.h"

namespace {

// Bit set in the human's row of g_diplomacyStatus. With it, another nation's gain of an advance is
// shown to the human in a dialog.
constexpr int16_t kEmbassy = 0x40;
using Calls = std::vector<std::vector<int16_t>>;

// Tests prepare the game's tables directly through learn and embassy, run the real routines
// through give and knows, and then read the tables back along with the notes kept of dialogs,
// newspapers, audiences and pages opened. Preparing a table directly leaves no side effects, so
// whatever else has changed afterwards is GiveAdvance's doing.
class CitiesAdvancesTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    // 0xEE is not a source any test passes, so an entry still holding it was not written. Zero
    // would not do, since 0 is itself a source.
    vm_fill_far(gg_addr(gg::g_advanceSource), 0xEE, gg::g_advanceSource.count);
    // Mood and talk ticks are noted while the leader is speaking, because the end of the audience
    // resets the mood to -1 before the test could look. The lambda captures nothing, so the two
    // notes have to be static members.
    ai_leader_menu_answer = [](FarPtr) {
      spoken_mood_ = static_cast<int16_t>(gg_word(gg::g_leaderMood));
      spoken_talk_ = static_cast<int16_t>(gg_word(gg::g_leaderTalkTicks));
      return int16_t{-1};
    };
  }
  uint32_t knows(int16_t nation, int16_t advance) {
    return call_(PlayerKnowsAdvance, VM_FN(PlayerKnowsAdvance), w(nation), w(advance));
  }
  void give(int16_t nation, int16_t advance, int16_t source) {
    call_(GiveAdvance, VM_FN(GiveAdvance), w(nation), w(advance), w(source));
  }
  // Sets only the known bit: no count, source, discoverer or announcement. A nation's row is five
  // 16-bit words, so advance 20 of nation 4 is word 4 * 5 + 1 = 21, bit 4.
  static void learn(int16_t nation, int16_t advance) {
    const uint32_t word = static_cast<uint32_t>(nation * 5 + advance / 16);
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (advance % 16));
  }
  // The raw bit of the table, which can differ from what knows answers: for advance 71
  // PlayerKnowsAdvance says 0 even with the bit set.
  static bool bit(int16_t nation, int16_t advance) {
    const uint16_t word = gg_read16(gg::g_qorKnownAdvances, static_cast<uint32_t>(nation * 5 + advance / 16));
    return (word >> (advance % 16) & 1) != 0;
  }
  // One byte for each of 72 advances per nation, so advance 34 of nation 4 is entry 4 * 72 + 34 =
  // 322. The byte comes back unsigned: source -2 reads as 254.
  static uint8_t source_of(int16_t nation, int16_t advance) {
    return gg_read8(gg::g_advanceSource, static_cast<uint32_t>(nation * 72 + advance));
  }
  static int16_t count(int16_t nation) { return s16(gg_read16(gg::g_qorTechCount, static_cast<uint32_t>(nation))); }
  // Zero stands for nobody yet, which is why the tests reset an entry to 0 to make an advance
  // undiscovered again.
  static uint16_t discoverer(int16_t advance) {
    return gg_read16(gg::g_advanceFirstDiscoverer, static_cast<uint32_t>(advance));
  }
  // Marks the entry in the human's row, eight entries to a row, and keeps the other bits that are
  // already set there.
  static void embassy(int16_t nation) {
    const uint32_t i = static_cast<uint32_t>(kHuman * 8 + nation);
    gg_write16(gg::g_diplomacyStatus, i, gg_read16(gg::g_diplomacyStatus, i) | kEmbassy);
  }
  // A response of 0 counts as an audience in progress; the tests write 0xFFFF for none.
  static void audience_under_way() { gg_set_word(gg::g_audienceResponse, 0); }
  // Counts the entries into the routine that ends an audience. The list runs on from case to case,
  // so a loop has to call forget_entries before it relies on this number.
  uint32_t ends() const {
    return static_cast<uint32_t>(std::count_if(entries_.begin(), entries_.end(),
                                               [](const Entry& e) { return e.callee == 0x1160207A; }));
  }
  // Static values outlive a case and a test, so they mean something only right after a leader has
  // spoken.
  static inline int16_t spoken_mood_ = 0, spoken_talk_ = 0;
  // Makes a marker a std::string, since two string literals or char pointers cannot be joined with
  // +.
  static std::string m(const char* marker) { return marker; }
  // Leaves out advice_ and entries_, which keep growing until they are cleared elsewhere.
  void reset_notes() {
    dialogs.clear();
    newspapers.clear();
    audiences.clear();
    leader_texts.clear();
    lexicon.clear();
  }
};

TEST_F(CitiesAdvancesTest, WhatANationKnows) {
  // 15 and 16 lie on either side of a word boundary and 70 is the last advance that can be known.
  // 71 gets its bit too, to show that the answer does not follow the bit there.
  for (const int16_t a : {0, 15, 16, 70, 71}) learn(3, a);
  for (uint32_t i = 0; i < 5; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0xFFFF);  // the barbarians' row
  struct Case {
    int16_t nation, advance;
    uint32_t known;
  };
  // The empty advance -1 is known to everyone, even the barbarians. 71 is refused despite its bit,
  // and 72, -2 and -32768 fall outside the table's advances.
  for (const Case& c : {Case{3, -1, 1}, {0, -1, 1}, {3, 0, 1}, {3, 15, 1}, {3, 16, 1}, {3, 70, 1}, {3, 1, 0},
                        {3, 69, 0}, {3, 71, 0}, {3, 72, 0}, {3, -2, 0}, {3, -32768, 0}, {0, 71, 0}, {0, 72, 0}})
    EXPECT_EQ(knows(c.nation, c.advance), c.known) << "nation " << c.nation << ", advance " << c.advance;
  // No nation (the human's slot of a game without a human) knows only the empty advance.
  for (const Case& c : {Case{-1, -1, 1}, {-1, 0, 0}, {-1, 15, 0}, {8, 0, 0}})
    EXPECT_EQ(knows(c.nation, c.advance), c.known) << "nation " << c.nation << ", advance " << c.advance;
  // All 80 bits of this row are set, so each 0 comes from the rule about nation 0 and not from an
  // empty table.
  for (int16_t a = 0; a <= 70; ++a) EXPECT_EQ(knows(0, a), 0u) << "the barbarians and advance " << a;
  EXPECT_TRUE(call_.trace().empty()) << "not watched";
}

TEST_F(CitiesAdvancesTest, AKnownAdvanceChangesNothing) {
  learn(kHuman, 12);
  learn(4, 12);
  // With the embassy a new advance of nation 4 would be announced, so the silence below is due to
  // the advance being known already.
  embassy(4);
  set_message("kept");
  for (const int16_t nation : {kHuman, int16_t{4}}) {
    // learn set the bit alone, so the source, count and discoverer still have their starting
    // values and any write by GiveAdvance would show.
    give(nation, 12, 2);
    EXPECT_EQ(source_of(nation, 12), 0xEE);
    EXPECT_EQ(count(nation), 0);
    EXPECT_EQ(discoverer(12), 0);
  }
  EXPECT_EQ(message(), "kept");
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(lexicon.empty());
  EXPECT_EQ(gg_read16(gg::g_replayLogLength), 0);
  EXPECT_EQ(call_.draws(), 0u);
}

TEST_F(CitiesAdvancesTest, WhileAGameIsSetUpOnlyTheBitAndItsSourceAreWritten) {
  // Turn 0 is what marks a game as still being set up.
  gg_set_word(gg::g_gameTurn, 0);
  // In a later turn this embassy would bring a dialog for nation 4, and the human's advance 20
  // would load the advisors' portraits.
  embassy(4);
  set_message("kept");
  for (const auto& [nation, advance, source] : {std::tuple{kHuman, int16_t{20}, kHuman},
                                                {int16_t{4}, int16_t{34}, int16_t{4}},
                                                {int16_t{4}, int16_t{5}, int16_t{0}}}) {
    give(nation, advance, source);
    EXPECT_TRUE(bit(nation, advance));
    EXPECT_EQ(source_of(nation, advance), source);
    // The count stays behind the bits during set-up: GiveAdvance returns to its caller with the
    // bit set and nothing added to g_qorTechCount.
    EXPECT_EQ(count(nation), 0);
    EXPECT_EQ(discoverer(advance), 0);
  }
  EXPECT_EQ(message(), "kept");
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(lexicon.empty());
  EXPECT_EQ(gg_read16(gg::g_advisorShapes, 0), 0) << "no portraits loaded";
  EXPECT_EQ(gg_read16(gg::g_replayLogLength), 0);
}

TEST_F(CitiesAdvancesTest, TheRepeatableAdvanceIsCountedButNeverKnown) {
  // A turn wider than eight bits shows how the replay record splits it between its first two
  // bytes.
  gg_set_word(gg::g_gameTurn, 0x123);
  give(3, 71, 0);
  EXPECT_FALSE(bit(3, 71));
  // Word 4 of the row is where the bit would fall, as 71 / 16 = 4.
  EXPECT_EQ(gg_read16(gg::g_qorKnownAdvances, 3 * 5 + 4), 0) << "no bit of the row";
  EXPECT_EQ(source_of(3, 71), 0xEE);
  EXPECT_EQ(count(3), 1);
  EXPECT_EQ(discoverer(71), 3);
  ASSERT_EQ(gg_read16(gg::g_replayLogLength), 4);
  std::vector<uint8_t> record(4);
  vm_read_bytes(gg_addr(gg::g_replayLog), record.data(), 4);
  // The first byte holds the kind in its high half and the turn's top four bits in its low half:
  // kind 5 and turn 0x123 give 0x51, then 0x23.
  EXPECT_EQ(record, (std::vector<uint8_t>{0x51, 0x23, 3, 71})) << "kind 5, the turn, nation and advance";

  // Again, and by the human: counted each time, recorded once, no Qorlexicon page.
  give(3, 71, 0);
  // Nation 3 remains the first discoverer, so the human's gain raises only the human's count and
  // adds no second record.
  give(kHuman, 71, 0);
  EXPECT_EQ(count(3), 2);
  EXPECT_EQ(count(kHuman), 1);
  EXPECT_EQ(discoverer(71), 3);
  EXPECT_EQ(gg_read16(gg::g_replayLogLength), 4);
  EXPECT_TRUE(lexicon.empty());
}

TEST_F(CitiesAdvancesTest, AnnouncementsByTheirMarkers) {
  // Advance 12 enables improvement 4 and unit type 10 in the synthetic rules.
  const std::string a12 = advance(12), lists = m(GameRules::kAdvanceImprovementItem) + improvement(4) +
                                                m(GameRules::kAdvanceUnitItem) + unit(10);
  const std::string learnt = GameRules::kAdvanceLearnt, acquired = GameRules::kAdvanceAcquired,
                    from = GameRules::kAdvanceFrom, wonder = GameRules::kAdvanceFromWonder,
                    end = GameRules::kAdvanceEnd;
  // One row per wording. Source 0 or the nation itself reads as learnt; another nation or the
  // wonder (-2) reads as acquired, with the giver named.
  struct Case {
    const char* what;
    int16_t nation, source;
    bool audience;     // an audience is under way
    std::string text;  // the message composed
    bool shown;
    uint16_t picture;
  };
  // The message is composed in every row, but the dialog is a separate matter. The human's own
  // gains show one only for the wonder's gift, a foreign nation's show one through the embassy,
  // and an audience suppresses both. The lists of what the advance enables are added for foreign
  // nations only.
  const Case cases[] = {
      {"the human's research", kHuman, 0, false, plural(1) + learnt + a12 + end, false, 0},
      {"the human's own set-up", kHuman, kHuman, false, plural(1) + learnt + a12 + end, false, 0},
      {"the human given by a nation", kHuman, 3, false, plural(1) + acquired + a12 + from + plural(3) + end, false, 0},
      {"the human given by wonder 5", kHuman, -2, false, plural(1) + acquired + a12 + from + wonder + end, true, 6},
      {"wonder 5's gift during an audience", kHuman, -2, true, plural(1) + acquired + a12 + from + wonder + end, false,
       0},
      {"an embassy's nation researching", 4, 0, false, plural(4) + learnt + a12 + end + lists, true, 0},
      {"an embassy's nation given by itself", 4, 4, false, plural(4) + learnt + a12 + end + lists, true, 0},
      {"an embassy's nation given by another", 4, 2, false, plural(4) + acquired + a12 + from + plural(2) + end + lists,
       true, 0},
      {"an embassy's nation during an audience", 4, 0, true, plural(4) + learnt + a12 + end + lists, false, 0},
  };
  embassy(4);
  for (const Case& c : cases) {
    reset_notes();
    // Without this, the second row giving advance 12 to the same nation would find it known and do
    // nothing.
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    // A leftover picture 9 and a cleared list flag: the dialog must show GiveAdvance's own values,
    // not these.
    gg_set_word(gg::g_messagePicture, 9);
    gg_set_word(gg::g_messageUnderscoreAsList, 0);
    gg_set_word(gg::g_audienceResponse, c.audience ? 0 : 0xFFFF);
    give(c.nation, 12, c.source);
    EXPECT_EQ(message(), c.text) << c.what;
    ASSERT_EQ(dialogs.size(), c.shown ? 1u : 0u) << c.what;
    if (c.shown) {
      EXPECT_EQ(dialogs[0].text, c.text) << c.what;
      EXPECT_TRUE(dialogs[0].in_message) << c.what;
      EXPECT_EQ(dialogs[0].x, 100) << c.what;
      EXPECT_EQ(dialogs[0].y, 80) << c.what;
      EXPECT_EQ(dialogs[0].picture, c.picture) << c.what;
      EXPECT_EQ(dialogs[0].underscore_list, 1) << c.what;
    }
    // The human gets the advance's page in every row, with or without a dialog or an audience.
    EXPECT_EQ(lexicon, (c.nation == kHuman ? Calls{{12, 0}} : Calls{})) << c.what;
    // Nobody knows advance 8 in these rows, and without it a leader does not even draw.
    EXPECT_EQ(call_.draws(), 0u) << c.what << ": no boast";
  }
}

TEST_F(CitiesAdvancesTest, TheHumansAdvisorsAndAdvice) {
  // Advance 20 is the one that loads the portraits; the first shape going from 0 to a value is the
  // sign of it.
  give(kHuman, 20, 0);
  // The portraits are loaded: the court style's first advisor is a tile of its cell.
  const auto advisor = static_cast<uint16_t>(gg_read16(gg::g_advisorShapes, 0));
  EXPECT_NE(advisor, 0);
  EXPECT_TRUE(error_texts().empty());
  give(kHuman, 5, 0);
  EXPECT_EQ(advice_, std::vector<std::string>{GameRules::kAdviceAdvance5});
  audience_under_way();
  give(kHuman, 6, 0);  // nothing of its own
  // The same value after two more gains shows that the portraits were not loaded again.
  EXPECT_EQ(gg_read16(gg::g_advisorShapes, 0), advisor) << "loaded once";
  EXPECT_EQ(lexicon, (std::vector<std::vector<int16_t>>{{20, 0}, {5, 0}, {6, 0}}));
  // A computer nation's advances 5 and 20 load and advise nothing.
  gg_set_word(gg::g_audienceResponse, 0xFFFF);
  // The audience has been closed again, so the lack of advice is due to the nation and not to an
  // audience.
  give(4, 20, 0);
  give(4, 5, 0);
  EXPECT_EQ(gg_read16(gg::g_advisorShapes, 0), advisor);
  EXPECT_EQ(advice_.size(), 1u);
}

// The conditions come in order: the nation knows advance 8, the human lacks the new advance and
// nobody discovered it before. Only then is one number drawn, and only a 0 leads to the request
// for an audience; the leader speaks if that is not refused.
TEST_F(CitiesAdvancesTest, AComputerLeaderMayBoastOfBeingFirst) {
  struct Case {
    const char* what;
    uint16_t seed;           // 1: RandomBelow(3) draws 0; 40: it draws 1
    bool knows8, human_knows, discovered;
    int16_t answer;          // RequestLeaderAudience's
    uint32_t draws;
    bool requested, spoke;
  };
  // Each row after the first breaks one condition. The draws column tells where the routine
  // stopped: 0 before the random number, 1 after it.
  const Case cases[] = {
      {"everything holds", 1, true, false, false, 0, 1, true, true},
      {"the emissary is refused", 1, true, false, false, -1, 1, true, false},
      {"the draw is not 0", 40, true, false, false, 0, 1, false, false},
      {"no advance 8", 1, false, false, false, 0, 0, false, false},
      {"the human knows it", 1, true, true, false, 0, 0, false, false},
      {"someone was first", 1, true, false, true, 0, 0, false, false},
  };
  // The boast by its own site, which the 68000 looks fade by.
  ReturnSites speeches;
  speeches.listen(VM_FROM(ShowLeaderMessage));
  for (const Case& c : cases) {
    speeches.returns.clear();
    reset_notes();
    forget_entries();
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    if (c.knows8) learn(5, 8);
    if (c.human_knows) learn(kHuman, 12);
    // Nation 2 stands in for an earlier discoverer. The reset to 0 is needed as well, because each
    // row's gain makes nation 5 the first.
    gg_write16(gg::g_advanceFirstDiscoverer, 12, c.discovered ? 2 : 0);
    for (const GameGlobal* g : {&gg::g_audienceResponse, &gg::g_leaderAudienceOpen, &gg::g_leaderMood,
                                &gg::g_leaderTalkTicks})
      gg_set_word(*g, 0xFFFF);
    // An audience under way that had this answer: the request gives it again without asking.
    gg_set_word(gg::g_leaderAudienceOpen, 1);
    gg_set_word(gg::g_audienceResponse, static_cast<uint16_t>(c.answer));
    // Seeded right before the call, so that the boast's draw is the first number of the sequence.
    rt16::srand(kRtTestReturn, c.seed);
    set_message("kept");
    // Nation 5 has no embassy with the human, so no ordinary announcement gets in the way: no
    // dialog opens, and without a boast the message stays as it was.
    give(5, 12, 0);
    EXPECT_EQ(call_.draws(), c.draws) << c.what;
    EXPECT_EQ(audiences, (c.requested ? Calls{{5, -1, 0}} : Calls{})) << c.what;
    EXPECT_TRUE(dialogs.empty()) << c.what;
    EXPECT_EQ(speeches.returns, c.spoke ? std::vector<uint32_t>{0x11702E29u} : std::vector<uint32_t>{}) << c.what;
    if (c.spoke) {
      EXPECT_EQ(leader_texts, std::vector<std::string>{"<" + plural(5) + " boasts of " + advance(12) + ">"}) << c.what;
      EXPECT_EQ(ends(), 1u) << c.what;
      EXPECT_EQ(gg_word(gg::g_audienceResponse), 0) << c.what;
      EXPECT_EQ(gg_word(gg::g_leaderAudienceOpen), 0) << c.what;
      // Compare the mood of -1 expected below: 2 and 12 hold only during the speech.
      EXPECT_EQ(spoken_mood_, 2) << c.what << ": as the leader spoke";
      EXPECT_EQ(spoken_talk_, 12) << c.what;
      EXPECT_EQ(s16(gg_word(gg::g_leaderMood)), -1) << c.what << ": the audience ended";
      // The boast's text takes the nation's name from slot 0 and the advance's name from slot 3.
      EXPECT_EQ(read_text(gg_addr(gg::g_textSubstParams, 0)), plural(5)) << c.what;
      EXPECT_EQ(read_text(gg_addr(gg::g_textSubstParams, 3)), advance(12)) << c.what;
    } else {
      EXPECT_TRUE(leader_texts.empty()) << c.what;
      EXPECT_EQ(ends(), 0u) << c.what;
      // Nothing opened the audience here, so the answer put in beforehand, 0 or -1, must still be
      // there.
      EXPECT_EQ(s16(gg_word(gg::g_audienceResponse)), c.answer) << c.what << ": untouched";
      EXPECT_EQ(message(), "kept") << c.what;
    }
  }

  // A name longer than a substitution slot fills the slot and leaves the next one.
  std::vector<std::string> names;
  // Only advance 12 gets the long name, 40 letters; the others keep their usual ones.
  for (int i = 0; i < 72; ++i) names.push_back(i == 12 ? std::string(40, 'n') : advance(i));
  reopen_resources({rsc_string_list(130, names),
                    rsc_text(1, std::string(GameRules::kKingTextPrefix) + "_" + GameRules::kAdvanceBoastText, kBoast)});
  for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
  learn(5, 8);
  gg_write16(gg::g_advanceFirstDiscoverer, 12, 0);
  gg_set_word(gg::g_leaderAudienceOpen, 1);
  gg_set_word(gg::g_audienceResponse, 0);
  // Five bytes, the terminator included, placed in the slot right after the advance's name.
  vm_write_bytes(gg_addr(gg::g_textSubstParams, 4), "next", 5);
  rt16::srand(kRtTestReturn, 1);
  give(5, 12, 0);
  // A slot holds 31 characters and a terminator. Reading up to 64 would also bring in letters that
  // ran on into slot 4.
  EXPECT_EQ(read_text(gg_addr(gg::g_textSubstParams, 3), 64), std::string(31, 'n'));
  EXPECT_EQ(read_text(gg_addr(gg::g_textSubstParams, 4)), "next");
}

TEST_F(CitiesAdvancesTest, WithoutAHumanAnAdvanceIsNeitherToldNorBoastedOf) {
  world().human(-1);
  // Everything else a boast needs is in place: advance 8, no discoverer, an audience that answers
  // 0 and a seed that draws 0. The missing human is the only thing left to prevent it.
  learn(5, 8);
  gg_write16(gg::g_advanceFirstDiscoverer, 12, 0);
  gg_set_word(gg::g_leaderAudienceOpen, 1);
  gg_set_word(gg::g_audienceResponse, 0);
  rt16::srand(kRtTestReturn, 1);  // a boast's draw would be 0
  set_message("kept");
  give(5, 12, 0);
  // The gain itself is recorded in full; only the telling is left out.
  EXPECT_TRUE(bit(5, 12));
  EXPECT_EQ(count(5), 1);
  EXPECT_EQ(discoverer(12), 5u);
  EXPECT_TRUE(audiences.empty());
  EXPECT_TRUE(leader_texts.empty());
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(newspapers.empty());
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_EQ(message(), "kept");
}

// Improvement 2 is bit 1 of a city's improvements, so a city with 0x7 is left with 0x5.
TEST_F(CitiesAdvancesTest, AdvancesThirtyFourAndThirtySevenTakeImprovementTwo) {
  struct Case {
    int16_t nation, advance;
    bool audience;
    bool lost;  // the owner's city loses improvement 2
    bool told;
  };
  // An audience holds back the dialog but not the loss, and a computer nation loses the
  // improvement without a word to the human. Advance 35 is the control that takes nothing.
  for (const Case& c : {Case{kHuman, 34, false, true, true}, {kHuman, 37, false, true, true},
                        {kHuman, 34, true, true, false},
                        {4, 37, false, true, false}, {kHuman, 35, false, false, false}}) {
    reset_notes();
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    gg_set_word(gg::g_audienceResponse, c.audience ? 0 : 0xFFFF);
    // Owners change from row to row, so the slots are freed before the cities are placed again.
    for (uint16_t slot = 0; slot < 3; ++slot) city_record(slot).set_status(kGgFreeSlot);
    world().city(0, 10, 10, static_cast<uint16_t>(c.nation)).set_improvements(0x7);
    // This city has the owner and the improvement that would be hit, so once its slot is freed
    // only its status can spare it.
    world().city(1, 12, 10, static_cast<uint16_t>(c.nation)).set_improvements(0x2);
    city_record(1).set_status(kGgFreeSlot);  // a free slot keeps its bytes
    world().city(2, 14, 10, 2).set_improvements(0x2);
    give(c.nation, c.advance, 0);
    const std::string label = std::to_string(c.nation) + " gains " + std::to_string(c.advance);
    EXPECT_EQ(city_record(0).improvements(), c.lost ? 0x5u : 0x7u) << label;
    EXPECT_EQ(city_record(1).improvements(), 0x2u) << label;
    EXPECT_EQ(city_record(2).improvements(), 0x2u) << label << ": another nation's city";
    ASSERT_EQ(dialogs.size(), c.told ? 1u : 0u) << label;
    if (c.told) {
      EXPECT_EQ(dialogs[0].text, m(GameRules::kImprovement2LostHead) + advance(c.advance) +
                                     m(GameRules::kImprovement2LostTail));
      EXPECT_EQ(dialogs[0].picture, 3);
      EXPECT_EQ(dialogs[0].x, 80);
      EXPECT_EQ(dialogs[0].y, 100);
      EXPECT_TRUE(dialogs[0].in_message);
    }
  }
}

TEST_F(CitiesAdvancesTest, TheFirstDiscovererMakesTheHumansWondersObsoleteOnce) {
  // Wonder 1 is made obsolete by advance 19 in the synthetic rules.
  ASSERT_EQ(GameRules::kWonderObsoleteAdvance[1], 19);
  // The two cities differ in owner, which lets the rows move the wonder between the human and
  // nation 4 by the city index alone.
  world().city(3, 10, 10, kHuman);
  world().city(4, 12, 10, 4);
  struct Case {
    const char* what;
    int16_t wonder_city;
    bool discovered;
    size_t papers;
  };
  // News needs both a standing wonder of the human's and a first discovery. -1 marks a wonder not
  // built and 128 one whose city was destroyed; neither may be used as a city index.
  for (const Case& c : {Case{"the human's wonder", 3, false, 1}, {"not built", -1, false, 0},
                        {"another nation's wonder", 4, false, 0}, {"its city destroyed", 128, false, 0},
                        {"not the first to gain it", 3, true, 0}}) {
    reset_notes();
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    gg_write16(gg::g_wonderCities, 1, static_cast<uint16_t>(c.wonder_city));
    gg_write16(gg::g_advanceFirstDiscoverer, 19, c.discovered ? 6 : 0);
    // The log is emptied for each row, so a length of 4 means exactly one new record.
    gg_write16(gg::g_replayLogLength, 0, 0);
    give(4, 19, 0);
    EXPECT_EQ(discoverer(19), c.discovered ? 6 : 4) << c.what;
    EXPECT_EQ(gg_read16(gg::g_replayLogLength), c.discovered ? 0 : 4) << c.what;
    ASSERT_EQ(newspapers.size(), c.papers) << c.what;
    // Wonders follow the 24 ordinary improvements in the numbering, so wonder 1 goes by the name
    // of improvement 24 + 1 = 25.
    if (c.papers == 1) {
      EXPECT_EQ(newspapers[0].city, -1);
      EXPECT_EQ(newspapers[0].text, advance(19) + m(GameRules::kWonderObsoleteMiddle) + improvement(25) +
                                        m(GameRules::kWonderObsoleteTail));
    }
  }
}

// The owner is given an advance once two other nations know it. Nation 2's gain is what sets off
// the check, so one more knower is enough.
TEST_F(CitiesAdvancesTest, WonderFivePassesOnWhatTwoOtherNationsKnow) {
  // Wonder 5 stands in city 7; advance 35 makes it obsolete.
  ASSERT_EQ(GameRules::kWonderObsoleteAdvance[5], 35);
  struct Case {
    const char* what;
    int16_t owner, wonder_city;
    std::vector<int16_t> knowers;  // besides nation 2, which gains advance 12
    bool owner_knows, obsolete;
    bool gift;
    int16_t source = 0;  // of nation 2's gain
  };
  // The barbarians' bit does not make them a knower, as PlayerKnowsAdvance answers 0 for them. The
  // last row gives nation 2 its advance with source -2, and such a gain does not set off a further
  // gift.
  const Case cases[] = {
      {"one more nation knows it", 3, 7, {6}, false, false, true},
      {"the owner is the human", kHuman, 7, {6}, false, false, true},
      {"nobody else knows it", 3, 7, {}, false, false, false},
      {"only the barbarians know it", 3, 7, {0}, false, false, false},
      {"the owner knows it", 3, 7, {6}, true, false, false},
      {"the wonder is obsolete", 3, 7, {6}, false, true, false},
      {"the wonder is not built", 3, -1, {6}, false, false, false},
      {"its city is destroyed", 3, 128, {6}, false, false, false},
      {"a gift of the wonder passes nothing on", 3, 7, {6}, false, false, false, -2},
  };
  for (const Case& c : cases) {
    reset_notes();
    for (uint32_t i = 0; i < gg::g_qorKnownAdvances.count; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    for (uint32_t i = 0; i < 8; ++i) gg_write16(gg::g_qorTechCount, i, 0);
    // An earlier row's gift leaves 254 behind, which would pass for a new one.
    vm_fill_far(gg_addr(gg::g_advanceSource), 0xEE, gg::g_advanceSource.count);
    city_record(7).set_status(kGgFreeSlot);
    world().city(7, 20, 20, static_cast<uint16_t>(c.owner));
    gg_write16(gg::g_wonderCities, 5, static_cast<uint16_t>(c.wonder_city));
    for (const int16_t n : c.knowers) learn(n, 12);
    if (c.owner_knows) learn(c.owner, 12);
    // Nation 6 is neither the wonder's owner nor the nation gaining advance 12; its knowing
    // advance 35 is enough to end the wonder's effect.
    if (c.obsolete) learn(6, 35);
    give(2, 12, c.source);
    EXPECT_TRUE(bit(2, 12)) << c.what;
    EXPECT_EQ(bit(c.owner, 12), c.gift || c.owner_knows) << c.what;
    // A gift is stored as -2 in one byte, 256 - 2 = 254. An owner who knew the advance through
    // learn keeps 0xEE.
    EXPECT_EQ(source_of(c.owner, 12), c.gift ? 254 : 0xEE) << c.what;
    EXPECT_EQ(count(c.owner), c.gift ? 1 : 0) << c.what;
    // The human hears of the wonder's gift, with its picture.
    const bool told = c.gift && c.owner == kHuman;
    // Nation 2 has no embassy here, so its own gain opens no dialog and the one counted can only
    // be the human's gift.
    ASSERT_EQ(dialogs.size(), told ? 1u : 0u) << c.what;
    if (told) {
      EXPECT_EQ(dialogs[0].text, plural(kHuman) + GameRules::kAdvanceAcquired + advance(12) + GameRules::kAdvanceFrom +
                                     GameRules::kAdvanceFromWonder + GameRules::kAdvanceEnd);
      EXPECT_EQ(dialogs[0].picture, 6);
    }
  }
}

}  // namespace
