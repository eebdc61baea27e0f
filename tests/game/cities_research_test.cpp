// Research completion on a seeded rand: the computer's weighted draw against a model of its own
// (the rand, RandomBelow and the weights computed here from the rule set), the easiest level's
// loss, set-up taking the computer's path, and the human's path: the discovery's message by its
// markers, the advisor's recommendation, the choice list with its skip rule, its limit of 40 and its
// rebuilding after a help request, and the empty list. No dialog template is loaded here, so every
// text dialog answers 0 (its first choice) and is noted as it is called.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "scenes_watch.h"
#include "machine/runtime/rt_mem.h"

namespace {

constexpr uint32_t kPlaySoundEffect = 0x115000C9, kChooseCityProduction = 0x117005CA;
constexpr uint32_t kChoiceReturn = 0x117029F1, kRecommendationReturn = 0x11702874;

// The runtime's rand and RandomBelow, from the seed on.
struct RandModel {
  uint32_t seed;
  uint32_t draws = 0;
  int16_t below(int16_t n) {
    seed = seed * 0x015A4E35u + 1u;
    ++draws;
    const int32_t r = static_cast<int32_t>((seed >> 16) & 0x7FFFu);
    return static_cast<int16_t>((static_cast<int32_t>(n) * r) >> 15);
  }
};

class CitiesResearchTest : public CitiesTest {
 protected:
  ScenesWatch scenes_;
  struct Shown {
    uint32_t from;  // the return address of the text dialog's call
    std::string text;
    int16_t x, y;
    uint16_t picture, menu_mode, advice_flag, font;
  };

  void SetUp() override {
    CitiesTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CitiesResearchTest::on_call, this}), 0);
    lexicon.clear();
    scenes_.listen();
    gg_write32(gg::g_pScreenPort, 0, gg_addr(gg::g_screenPort));
    vm_write16(vm_far_add(gg_addr(gg::g_screenPort), 16), 1);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_playerQorId, n, static_cast<uint16_t>(n + 3));
    gg_set_word(gg::g_difficultyLevel, 2);
    gg_set_word(gg::g_gameOptions, 0);
    gg_set_word(gg::g_researchTarget, 0xFFFF);
    gg_set_word(gg::g_futureTechCount, 0);
    gg_set_word(gg::g_dialogHelpRequested, 0);
    // A city of each nation, so that a re-choice of a nation's production shows; the human's
    // chooses without its dialog.
    for (uint16_t n = 1; n < 8; ++n) world().city(n, static_cast<uint16_t>(10 * n), 20, n).set_status(CITY_AUTO_BUILD);
  }

  static void on_call(void* context, const CallEvent& e) {
    auto* self = static_cast<CitiesResearchTest*>(context);
    if (e.phase != 1) return;
    const auto word = [&](uint32_t i) { return vm_read16(vm_far(kVmDataSelector, e.args + 2 * i)); };
    if (e.callee == kPlaySoundEffect) self->sounds_.push_back(static_cast<int16_t>(word(0)));
    if (e.callee == kChooseCityProduction) self->rechosen_.push_back(static_cast<int16_t>(word(0)));
    if (e.callee != kShowTextDialog) return;
    const FarPtr text = vm_read32(vm_far(kVmDataSelector, e.args));
    self->shown_.push_back(Shown{e.return_address, read_text(text, 1100), s16(word(2)), s16(word(3)),
                                 gg_word(gg::g_messagePicture), gg_word(gg::g_dialogMenuMode),
                                 gg_word(gg::g_adviceBoxFlag),
                                 static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 16)))});
    if (e.return_address == kChoiceReturn && self->on_choice) self->on_choice();
  }

  static void learn(int16_t nation, int16_t advance) {
    const uint32_t word = static_cast<uint32_t>(nation * 5 + advance / 16);
    gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) | 1u << (advance % 16));
  }
  static bool known(int16_t nation, int16_t advance) {
    if (advance == -1) return true;
    if (advance < 0 || advance > 70 || nation == 0) return false;
    return (gg_read16(gg::g_qorKnownAdvances, static_cast<uint32_t>(nation * 5 + advance / 16)) >> (advance % 16) & 1) != 0;
  }
  static int8_t prerequisite(int16_t a, uint32_t k) {
    return static_cast<int8_t>(gg_read8(gg::g_advancePrerequisites, static_cast<uint32_t>(2 * a) + k));
  }
  static std::vector<int16_t> candidates(int16_t nation) {
    std::vector<int16_t> out;
    for (int16_t a = 0; a < 72; ++a)
      if (!known(nation, a) && known(nation, prerequisite(a, 0)) && known(nation, prerequisite(a, 1))) out.push_back(a);
    return out;
  }
  static void set_weight(int16_t a, int8_t base, int8_t multiplier) {
    gg_write16(gg::g_advanceAIWeights, static_cast<uint32_t>(a), static_cast<uint8_t>(base) | static_cast<uint8_t>(multiplier) << 8);
  }
  static void all_weights(int8_t base) {
    for (int16_t a = 0; a < 72; ++a) set_weight(a, base, 0);
  }
  static int16_t model_weight(int16_t nation, int16_t a) {
    const uint16_t entry = gg_read16(gg::g_advanceAIWeights, static_cast<uint32_t>(a));
    const int16_t base = static_cast<int8_t>(entry & 0xFF), m = static_cast<int8_t>(entry >> 8);
    const int16_t bias = GameRules::kQorAttributes[gg_read16(gg::g_playerQorId, static_cast<uint32_t>(nation))][2];
    return static_cast<int16_t>(m * bias + base);
  }
  // The weighted draw as the model makes it: the advance, and the rand left after it.
  static int16_t model_draw(int16_t nation, RandModel& rand, int16_t passed_over = -2) {
    int16_t best = -1, drawn = -1;
    for (const int16_t a : candidates(nation)) {
      const int16_t r = rand.below(static_cast<int16_t>(4 * model_weight(nation, a)));
      if (r > best && a != passed_over) {
        best = r;
        drawn = a;
      }
    }
    return drawn;
  }
  static void seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  int16_t complete(int16_t nation, int16_t source = 0) {
    shown_.clear();
    sounds_.clear();
    dialogs.clear();
    newspapers.clear();
    advice_.clear();
    rechosen_.clear();
    return s16(call_(CompleteResearch, VM_FN(CompleteResearch), w(nation), w(source)));
  }

  std::vector<Shown> shown_;
  std::vector<int16_t> sounds_;
  std::vector<int16_t> rechosen_;  // the nation of each city that chose its production again
  std::function<void()> on_choice;  // runs as the choice of the next research is called
};

TEST_F(CitiesResearchTest, TheComputersDrawFollowsTheWeights) {
  for (uint32_t a = 0; a < 72; ++a) gg_write16(gg::g_advanceFirstDiscoverer, a, 7);  // no boast draws
  for (int16_t a = 0; a < 12; ++a) learn(4, a);
  for (int16_t a = 0; a < 5; ++a) learn(6, a);
  for (const int16_t nation : {int16_t{4}, int16_t{6}})
    for (const uint32_t s : {1u, 0x1234u, 0xBEEF01u, 77u}) {
      SCOPED_TRACE(testing::Message() << "nation " << nation << " seed " << s);
      const std::vector<int16_t> before = candidates(nation);
      ASSERT_GE(before.size(), 3u);
      RandModel model{s};
      const int16_t expected = model_draw(nation, model);
      seed(s);
      const int16_t got = complete(nation);
      EXPECT_EQ(got, expected);
      EXPECT_EQ(call_.draws(), model.draws);
      ASSERT_NE(got, -1);
      EXPECT_TRUE(known(nation, got)) << "given";
      EXPECT_EQ(rechosen_, std::vector<int16_t>{nation}) << "its cities choose again";
      EXPECT_EQ(call_.trace().front(), "CompleteResearch>");
      EXPECT_EQ(call_.trace().back(), "CompleteResearch<");
      EXPECT_TRUE(shown_.empty());
      // Taken back, so the next seed draws among the same candidates.
      const uint32_t word = static_cast<uint32_t>(nation * 5 + got / 16);
      gg_write16(gg::g_qorKnownAdvances, word, gg_read16(gg::g_qorKnownAdvances, word) & ~(1u << (got % 16)));
    }
}

TEST_F(CitiesResearchTest, TheWeightsAndTheirEdges) {
  EXPECT_EQ(s16(call_(GetAIAdvanceWeight, VM_FN(GetAIAdvanceWeight), w(4), w(5))), model_weight(4, 5));
  set_weight(9, -3, 100);
  gg_write16(gg::g_playerQorId, 2, 3);  // bias 2
  EXPECT_EQ(s16(call_(GetAIAdvanceWeight, VM_FN(GetAIAdvanceWeight), w(2), w(9))), 197);
  set_weight(9, 5, -128);
  gg_write16(gg::g_playerQorId, 2, 0);  // bias -1
  EXPECT_EQ(s16(call_(GetAIAdvanceWeight, VM_FN(GetAIAdvanceWeight), w(2), w(9))), 133);
  EXPECT_TRUE(call_.trace().empty()) << "not watched";

  // Nation 5 may research 0-3 only.
  struct Case {
    const char* what;
    std::array<int8_t, 4> weights;
    int16_t expected;
  };
  const Case cases[] = {
      {"every weight 0: the lowest", {0, 0, 0, 0}, 0},
      {"a negative first: the first zero", {-2, 0, 0, 0}, 1},
      {"all negative but one zero", {-1, -5, 0, -1}, 2},
      {"a negative against positives", {-1, 3, 3, 3}, -99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int16_t a = 0; a < 4; ++a) set_weight(a, c.weights[a], 0);
    ASSERT_EQ(candidates(5), (std::vector<int16_t>{0, 1, 2, 3}));
    for (const uint32_t s : {5u, 99u, 0x7777u}) {
      RandModel model{s};
      const int16_t expected = model_draw(5, model);
      if (c.expected != -99) {
        EXPECT_EQ(expected, c.expected) << "the model, seed " << s;
      } else {
        EXPECT_NE(expected, 0) << "the negative never wins, seed " << s;
      }
      seed(s);
      EXPECT_EQ(complete(5), expected) << s;
      EXPECT_EQ(call_.draws(), 4u);
      gg_write16(gg::g_qorKnownAdvances, 25, 0);
    }
  }
}

TEST_F(CitiesResearchTest, NationZeroDrawsNothing) {
  seed(42);
  EXPECT_EQ(complete(0), -1);
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_TRUE(rechosen_.empty());
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(gg_read16(gg::g_qorKnownAdvances, i), 0);
}

TEST_F(CitiesResearchTest, NothingToResearchGivesNothing) {
  for (int16_t a = 0; a < 72; ++a) {
    gg_write8(gg::g_advancePrerequisites, static_cast<uint32_t>(2 * a), 70);
    gg_write8(gg::g_advancePrerequisites, static_cast<uint32_t>(2 * a + 1), 70);
  }
  learn(3, 5);
  gg_write8(gg::g_advancePrerequisites, 2 * 70, 5);  // 70 needs 5 and 69
  gg_write8(gg::g_advancePrerequisites, 2 * 70 + 1, 69);
  seed(42);
  EXPECT_EQ(complete(3), -1);
  EXPECT_EQ(call_.draws(), 0u);
  EXPECT_TRUE(rechosen_.empty()) << "nothing given, nothing to reconsider";
}

// On the easiest level a computer's completion is lost on RandomBelow(2) unless the human already
// knows the drawn advance; during set-up it never is.
TEST_F(CitiesResearchTest, TheEasiestLevelLosesHalfTheComputersAdvances) {
  gg_set_word(gg::g_difficultyLevel, 0);
  all_weights(0);  // the draw is advance 0
  int lost = 0, kept = 0;
  for (uint32_t s = 1; s <= 40; ++s) {
    SCOPED_TRACE(s);
    gg_write16(gg::g_qorKnownAdvances, 4 * 5, 0);
    RandModel model{s};
    EXPECT_EQ(model_draw(4, model), 0);
    const bool loses = model.below(2) != 0;
    seed(s);
    const int16_t got = complete(4);
    EXPECT_EQ(call_.draws(), 5u) << "four candidates and the coin";
    EXPECT_EQ(got, loses ? -1 : 0);
    EXPECT_EQ(known(4, 0), !loses);
    (loses ? lost : kept)++;
  }
  EXPECT_GT(lost, 0);
  EXPECT_GT(kept, 0);

  // Never lost, and no coin drawn: when the human knows the advance, during set-up, above level 0.
  struct Kept {
    const char* what;
    bool human_knows;
    uint16_t turn, level;
  };
  for (const Kept& k : {Kept{"the human knows it", true, 50, 0}, Kept{"set-up", false, 0, 0}, Kept{"level 1", false, 50, 1}}) {
    gg_write16(gg::g_qorKnownAdvances, kHuman * 5, k.human_knows ? 1 : 0);
    gg_set_word(gg::g_gameTurn, k.turn);
    gg_set_word(gg::g_difficultyLevel, k.level);
    for (uint32_t s = 1; s <= 10; ++s) {
      gg_write16(gg::g_qorKnownAdvances, 4 * 5, 0);
      seed(s);
      EXPECT_EQ(complete(4), 0) << k.what;
      EXPECT_EQ(call_.draws(), 4u) << k.what;
    }
  }
}

// While the game is set up the human draws like a computer, passing over its research target.
TEST_F(CitiesResearchTest, DuringSetUpTheHumanTakesTheComputersPath) {
  gg_set_word(gg::g_gameTurn, 0);
  gg_set_word(gg::g_gameOptions, 0x0009);
  all_weights(0);
  gg_set_word(gg::g_researchTarget, 0);
  seed(3);
  EXPECT_EQ(complete(kHuman), 1) << "advance 0 is the target";
  EXPECT_TRUE(known(kHuman, 1));
  EXPECT_EQ(gg_word(gg::g_researchTarget), 0) << "kept";
  EXPECT_EQ(call_.draws(), 4u);
  EXPECT_TRUE(shown_.empty());
  EXPECT_TRUE(newspapers.empty());
  EXPECT_TRUE(sounds_.empty());
  EXPECT_EQ(rechosen_, std::vector<int16_t>{kHuman});
  // A computer's target is not its own: nothing is passed over.
  gg_write16(gg::g_qorKnownAdvances, 3 * 5, 0);
  seed(3);
  EXPECT_EQ(complete(3), 0);
}

TEST_F(CitiesResearchTest, TheHumansDiscoveryByItsMarkers) {
  const std::string adjective = GameRules::kAdjectives[kHuman];
  struct Case {
    const char* what;
    int16_t target;
    bool knows20;
    uint16_t options;
    uint16_t count_before;
    std::string news;
  };
  const Case cases[] = {
      {"without advance 20", 12, false, 0, 0, adjective + "[364F][3659]<A12>="},
      {"with advance 20", 12, true, 0, 0, adjective + "[3643][3659]<A12>="},
      {"the repeatable advance, pictures on", 71, false, 8, 4, adjective + "[364F][3659]<A71>#5="},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    if (c.knows20) learn(kHuman, 20);
    gg_set_word(gg::g_gameOptions, c.options);
    gg_set_word(gg::g_researchTarget, static_cast<uint16_t>(c.target));
    gg_set_word(gg::g_futureTechCount, c.count_before);
    scenes_.clear();
    lexicon.clear();
    complete(kHuman, 0);
    EXPECT_EQ(scenes_.newspaper_texts, std::vector<std::string>{c.news});
    EXPECT_EQ(scenes_.newspapers, std::vector<int16_t>{-1});
    EXPECT_EQ(gg_word(gg::g_futureTechCount), c.target == 71 ? c.count_before + 1 : c.count_before);
    EXPECT_EQ(known(kHuman, c.target), c.target != 71);
    EXPECT_EQ(sounds_, (std::vector<int16_t>{GameRules::kQorAttributes[kHuman + 3][3], 1})) << "the people's, then stopped";
  }
  // No target: no discovery, only the next choice.
  gg_set_word(gg::g_researchTarget, 0xFFFF);
  scenes_.clear();
  complete(kHuman);
  EXPECT_TRUE(scenes_.newspapers.empty());
  EXPECT_TRUE(sounds_.empty());
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].from, kChoiceReturn);
}

// At the easiest level with advice on, the advisor names the drawn advance and what it enables,
// the box higher by 8 for each line, in the screen port's font 2.
TEST_F(CitiesResearchTest, TheAdvisorsRecommendation) {
  gg_set_word(gg::g_gameOptions, 1);
  gg_set_word(gg::g_difficultyLevel, 0);
  gg_write16(gg::g_qorTechCount, kHuman, 5);
  for (int16_t a = 0; a < 12; ++a) learn(kHuman, a);
  all_weights(0);
  set_weight(12, 100, 0);
  RandModel model{9};
  ASSERT_EQ(model_draw(kHuman, model), 12) << "the fixture's premise";
  seed(9);
  complete(kHuman);
  ASSERT_EQ(shown_.size(), 2u);
  // Advance 12 enables unit type 10 and improvement 4 in the synthetic rules.
  EXPECT_EQ(shown_[0].text, "[367F]<A12>[3697][36A9]<U10>[36B0]<I4>");
  EXPECT_EQ(shown_[0].from, kRecommendationReturn);
  EXPECT_EQ(shown_[0].x, 8);
  EXPECT_EQ(shown_[0].y, 168 - 16);
  EXPECT_EQ(shown_[0].picture, 6);
  EXPECT_EQ(shown_[0].advice_flag, 1);
  EXPECT_EQ(shown_[0].font, 2);
  EXPECT_EQ(shown_[1].font, 1) << "font 1 again";
  EXPECT_EQ(shown_[1].from, kChoiceReturn);

  // An advance that enables nothing: the end replaced by its own text, at 168.
  all_weights(0);
  for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
  complete(kHuman);  // draws advance 0
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_EQ(shown_[0].text, "[367F]<A0>~");
  EXPECT_EQ(shown_[0].y, 168);

  for (const auto& [options, level] : {std::pair{0, 0}, {1, 1}}) {
    gg_set_word(gg::g_gameOptions, static_cast<uint16_t>(options));
    gg_set_word(gg::g_difficultyLevel, static_cast<uint16_t>(level));
    complete(kHuman);
    ASSERT_EQ(shown_.size(), 1u) << "options " << options << ", level " << level;
    EXPECT_EQ(shown_[0].from, kChoiceReturn);
  }
}

// The list: every advance the nation may research, but above the easiest level, once two are
// listed, those whose distance from the nation's count of advances is a multiple of 3; at most 40.
TEST_F(CitiesResearchTest, TheChoiceListAndItsSkipRule) {
  for (int16_t a = 0; a < 72; ++a) {  // everything may be researched
    gg_write8(gg::g_advancePrerequisites, static_cast<uint32_t>(2 * a), 0xFF);
    gg_write8(gg::g_advancePrerequisites, static_cast<uint32_t>(2 * a + 1), 0xFF);
  }
  for (const int16_t a : {1, 4, 30}) learn(kHuman, a);
  // With 8 advances the second candidate, 2, is one the rule would leave out: it counts only from two.
  gg_write16(gg::g_qorTechCount, kHuman, 8);
  struct Case {
    uint16_t level;
    bool knows20;
  };
  for (const Case& c : {Case{0, false}, Case{2, true}, Case{1, false}}) {
    SCOPED_TRACE(c.level);
    if (c.knows20) learn(kHuman, 20);
    gg_set_word(gg::g_difficultyLevel, c.level);
    gg_set_word(gg::g_researchTarget, 0xFFFF);
    std::vector<int16_t> list;
    std::string text = std::string("[36B9]") + (known(kHuman, 20) ? "[36D5]" : "[36E0]") + "[36E9]";
    for (int16_t a = 0; a < 72 && list.size() < 40; ++a) {
      if (known(kHuman, a)) continue;
      if (c.level != 0 && list.size() >= 2 && (a - 8) % 3 == 0) continue;
      list.push_back(a);
      text += "_" + advance(a);
    }
    complete(kHuman);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, text);
    EXPECT_EQ(shown_[0].from, kChoiceReturn);
    EXPECT_EQ(shown_[0].menu_mode, 1);
    EXPECT_EQ(shown_[0].picture, 6);
    EXPECT_EQ(s16(gg_word(gg::g_researchTarget)), list[0]) << "the dialog's first choice";
    if (c.level == 0) {
      EXPECT_EQ(list.size(), 40u);
      EXPECT_EQ(list.back(), 42) << "the 41st candidate and beyond are left out";
    }
  }
}

// After a help request the advance's Qorlexicon page is shown and the same list comes back, even
// though the count of advances has moved the skip rule meanwhile; the advice is asked again.
TEST_F(CitiesResearchTest, AHelpRequestRebuildsTheSameList) {
  for (int16_t a = 0; a < 16; ++a) learn(kHuman, a);
  gg_set_word(gg::g_gameOptions, 1);
  gg_set_word(gg::g_difficultyLevel, 1);
  gg_write16(gg::g_qorTechCount, kHuman, 0);  // 1 once the discovery is given
  gg_set_word(gg::g_researchTarget, 16);
  int calls = 0;
  on_choice = [&] {
    ++calls;
    gg_set_word(gg::g_dialogHelpRequested, calls == 1 ? 1 : 0);
    if (calls == 1) gg_write16(gg::g_qorTechCount, kHuman, 2);  // the skip rule would now pick others
  };
  complete(kHuman);
  std::vector<const Shown*> choices;
  for (const Shown& s : shown_)
    if (s.from == kChoiceReturn) choices.push_back(&s);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[1]->text, choices[0]->text);
  const std::string first = choices[0]->text;
  const size_t start = first.find('_') + 1;
  const std::string listed = first.substr(start, first.find('_', start) - start);
  EXPECT_EQ(lexicon.size(), 2u) << "the discovery's page and the help's";
  ASSERT_FALSE(lexicon.empty());
  const auto help = lexicon.back();
  EXPECT_EQ(advance(help[0]), listed);
  EXPECT_EQ(help[1], 0);
  EXPECT_EQ(s16(gg_word(gg::g_researchTarget)), help[0]);
  EXPECT_EQ(scenes_.newspapers.size(), 1u) << "the discovery once";
  EXPECT_EQ(advice_, (std::vector<std::string>{GameRules::kAdviceFirstAdvance})) << "the count was 1, then 2";
  on_choice = nullptr;

  // The list built afresh without help differs: the skip rule with the new count.
  gg_set_word(gg::g_researchTarget, 0xFFFF);
  complete(kHuman);
  ASSERT_FALSE(shown_.empty());
  EXPECT_NE(shown_.back().text, first);
}

TEST_F(CitiesResearchTest, NothingLeftToResearchSetsTheRepeatableAdvance) {
  for (int16_t a = 0; a < 72; ++a) {
    gg_write8(gg::g_advancePrerequisites, static_cast<uint32_t>(2 * a), 70);
    gg_write8(gg::g_advancePrerequisites, static_cast<uint32_t>(2 * a + 1), 70);
  }
  gg_write8(gg::g_advancePrerequisites, 2 * 70, 69);
  gg_set_word(gg::g_futureTechCount, 6);
  gg_set_word(gg::g_dialogMenuMode, 1);
  EXPECT_EQ(complete(kHuman), 71);
  EXPECT_EQ(gg_word(gg::g_researchTarget), 71);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, "[36B9][36E0][36E9][370B]7");
  EXPECT_NE(shown_[0].from, kChoiceReturn) << "not the watched call";
  EXPECT_EQ(shown_[0].x, 100);
  EXPECT_EQ(shown_[0].y, 80);
  EXPECT_EQ(shown_[0].menu_mode, 0);
  EXPECT_EQ(gg_word(gg::g_futureTechCount), 6) << "counted only when completed";
}

}  // namespace
