// The end of a city's turn: disorder and order with the city's gold, celebration and its growth,
// the research and the score, and the human's pollution, meltdown and upkeep. Each test runs the
// whole turn and sets the figures the earlier steps computed as the end begins (trace mark 6872),
// then reads what the end did: the record, the nation's tables, the watched calls in order with
// their first words, the dialogs and newspapers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cities_fixture.h"
#include "game/cities/cities_turn.h"
#include "game/map/map_squares.h"
#include "machine/runtime/rt_dgroup.h"
#include "units_rand_model.h"

namespace {

constexpr uint16_t kEndCity = 0, kEndComputer = 3, kEndX = 30, kEndY = 20;
constexpr uint16_t kEndTerrain = 1;  // land on every square around the city
constexpr uint32_t kSound = 0x115000C9, kSetGovernment = 0x116806C1, kAdvice = 0x10E0077F,
                   kChooseProduction = 0x117005CA, kCompleteResearch = 0x117021B3, kCityView = 0x11B00000,
                   kDisorderAnimation = 0x11B01FAC, kCelebrationAnimation = 0x11B0237C,
                   kExplosion = 0x11B80C3D, kRedrawSquare = 0x11101461, kMapRedraw = 0x111003E9,
                   kCentre = 0x111003AE;

// What the earlier steps of the turn leave for its end.
struct Figures {
  int16_t happy = 0, unhappy = 0, tax = 0, science = 0, food = 0, settlers = 0, shields = 0;
  int16_t divisor = 1, factor = 0;
};

struct Called {
  uint32_t callee;
  int16_t first, second;
  bool operator==(const Called&) const = default;
};

class CitiesEndTest : public CitiesTest {
 protected:
  void SetUp() override {
    CitiesTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CitiesEndTest::on_call, this}), 0);
    call_.also_watch(kCentre, "CenterMapViewOn", 1);
    CityTurnMarks::on_mark = nullptr;
    vm_set_statement_callback(CityTurnMarks::statement);
    gg_set_word(gg::g_gameRuleFlags, 15);
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-1000));
    gg_set_word(gg::g_researchTarget, 0xFFFF);
    gg_set_word(gg::g_gameOptions, 0);
    for (uint16_t n = 0; n < 8; ++n) gg_write16(gg::g_government, n, 2);
    for (uint16_t x = kEndX - 3; x <= kEndX + 3; ++x)
      for (uint16_t y = kEndY - 3; y <= kEndY + 3; ++y)
        world().set_layer(kLayerTerrain, x, y, GameRules::kTerrainColor[kEndTerrain]);
    world().see_all(kHuman);
    world().see_all(kEndComputer);
    gg_write32(gg::g_pScreenPort, 0, vm_far(kVmDataSelector, 0xB800));
  }
  void TearDown() override {
    vm_set_statement_callback(nullptr);
    CityTurnMarks::on_mark = nullptr;
    CitiesTest::TearDown();
  }

  static void on_call(void* context, const CallEvent& e) {
    if (e.phase == kVmHookEventLeave) return;
    const auto word = [&](uint32_t i) { return static_cast<int16_t>(vm_read16(vm_far(kVmDataSelector, e.args + 2 * i))); };
    static_cast<CitiesEndTest*>(context)->calls.push_back({e.callee, word(0), word(1)});
  }

  CityRecord city(uint16_t owner, uint8_t size = 3) {
    city_record(kEndCity).set_status(255);
    const CityRecord c = world().city(kEndCity, kEndX, kEndY, owner, size);
    c.set_worked_squares(0);
    c.set_food(0);
    c.set_shields(0);
    return c;
  }
  // The city's turn with the figures set as its end begins; before() runs then, just before they are set.
  int16_t end_turn(const Figures& f, const std::function<void()>& before = nullptr) {
    CityTurnMarks::on_mark = [&](uint16_t at) {
      if (at != 0x6872) return;
      if (before) before();
      gg_set_word(gg::g_cityHappyCount, static_cast<uint16_t>(f.happy));
      gg_set_word(gg::g_cityUnhappyCount, static_cast<uint16_t>(f.unhappy));
      gg_set_word(gg::g_cityTax, static_cast<uint16_t>(f.tax));
      gg_set_word(gg::g_cityScience, static_cast<uint16_t>(f.science));
      gg_write16(gg::g_cityYields, 0, static_cast<uint16_t>(f.food));
      gg_set_word(gg::g_citySupportedSettlers, static_cast<uint16_t>(f.settlers));
      gg_set_word(gg::g_cityShieldTotal, static_cast<uint16_t>(f.shields));
      gg_set_word(gg::g_cityShieldPollutionDivisor, static_cast<uint16_t>(f.divisor));
      gg_set_word(gg::g_cityPopPollutionFactor, static_cast<uint16_t>(f.factor));
      calls.clear();
      dialogs.clear();
      newspapers.clear();
      end_draws = call_.draws();
    };
    const int16_t r = s16(call_(ProcessCity, VM_FN(ProcessCity), w(kEndCity), w(0)));
    end_draws = call_.draws() - end_draws;
    CityTurnMarks::on_mark = nullptr;
    return r;
  }
  // The watched calls of the end with these callees, in order.
  std::vector<Called> of(std::initializer_list<uint32_t> callees) const {
    std::vector<Called> out;
    for (const Called& c : calls)
      if (std::find(callees.begin(), callees.end(), c.callee) != callees.end()) out.push_back(c);
    return out;
  }
  std::vector<int16_t> sounds() const {
    std::vector<int16_t> out;
    for (const Called& c : of({kSound})) out.push_back(c.first);
    return out;
  }
  static std::string name() { return world_text(gg::g_cityNames, 0); }
  static std::string world_text(const GameGlobal& g, uint32_t i) { return GameWorld::text(g, i); }
  static int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
  static void know(uint16_t nation, uint16_t advance) {
    const uint32_t i = nation * 5u + advance / 16u;
    gg_write16(gg::g_qorKnownAdvances, i, static_cast<uint16_t>(gg_read16(gg::g_qorKnownAdvances, i) | 1u << (advance % 16)));
  }
  static void seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  static uint32_t seed() { return vm_read32(vm_far(kVmDataSelector, kRtRandSeedOffset)); }

  std::vector<Called> calls;
  uint32_t end_draws = 0;
};

const Figures kUnrest{0, 2};  // two unhappy citizens: disorder
const Figures kCalm{1, 1};    // content: order

// ---- Disorder and celebration ----

// A human city falling into disorder: the text with picture 4, or with the animation option the
// city view animated instead (once a game turn, never for a city already in disorder); the screen
// requested and the advice note on the first turn only.
TEST_F(CitiesEndTest, TheHumanSeesDisorderByTextOrOneAnimationATurn) {
  struct Case {
    const char* name;
    uint16_t options;
    bool before, shown_this_turn;
    bool animated, requested, advised;
  };
  const std::vector<Case> cases = {
      {"text", 0, false, false, false, true, false},
      {"text and advice", 1, false, false, false, true, true},
      {"animation", 8, false, false, true, true, false},
      {"animation already shown", 8, false, true, false, true, false},
      {"already in disorder", 9, true, false, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gg_write16(gg::g_government, kHuman, 2);
    gg_set_word(gg::g_gameOptions, k.options);
    gg_set_word(gg::g_disorderAnimShownThisTurn, k.shown_this_turn ? 1 : 0);
    gg_set_word(gg::g_requestCityScreen, 0);
    const CityRecord c = city(kHuman);
    if (k.before) c.set_status(CITY_DISORDER);
    end_turn(kUnrest);
    EXPECT_TRUE(c.has_status(CITY_DISORDER));
    EXPECT_EQ(sounds(), (std::vector<int16_t>{36, 1}));
    const std::vector<Called> shown = of({kCityView, kDisorderAnimation, kAdvice});
    if (k.animated) {
      EXPECT_EQ(shown, (std::vector<Called>{{kCityView, kEndCity, -2}, {kDisorderAnimation, shown[1].first, shown[1].second}}));
      EXPECT_TRUE(dialogs.empty());
      EXPECT_EQ(word(gg::g_disorderAnimShownThisTurn), 1);
      const std::vector<std::string> trace = call_.trace();
      for (const char* left : {"ShowCityView<", "PlayCivilDisorderAnimation<"})
        EXPECT_EQ(std::count(trace.begin(), trace.end(), std::string(left)), 1) << left;
    } else {
      ASSERT_EQ(dialogs.size(), 1u);
      EXPECT_EQ(dialogs[0].text, "[054A]" + name() + "[055D]");
      EXPECT_EQ(dialogs[0].picture, 4);
      EXPECT_EQ(dialogs[0].x, 100);
      EXPECT_EQ(dialogs[0].y, 80);
      EXPECT_EQ(word(gg::g_disorderAnimShownThisTurn), k.shown_this_turn ? 1 : 0);
      EXPECT_EQ(of({kCityView, kDisorderAnimation}).size(), 0u);
    }
    EXPECT_EQ(word(gg::g_requestCityScreen), k.requested ? 1 : 0);
    EXPECT_EQ(of({kAdvice}).size(), k.advised ? 1u : 0u);
  }
}

// A second turn of disorder under government 5 brings government 0 to the whole nation; only the
// human gets the newspaper and the change-in-progress flag. Under government 4 nothing more.
TEST_F(CitiesEndTest, ASecondTurnOfDisorderUnderGovernmentFiveBringsAnarchy) {
  struct Case {
    uint16_t owner, government;
    bool anarchy;
  };
  for (const Case& k : {Case{kHuman, 5, true}, Case{kEndComputer, 5, true}, Case{kHuman, 4, false},
                        Case{kEndComputer, 4, false}}) {
    SCOPED_TRACE(k.owner * 10 + k.government);
    gg_write16(gg::g_government, k.owner, k.government);
    gg_write16(gg::g_diplomacyStatus, k.owner * 8u, 0);
    const CityRecord c = city(k.owner);
    c.set_status(CITY_DISORDER);
    end_turn(kUnrest);
    const bool human = k.owner == kHuman;
    EXPECT_EQ(word(gg::g_government, k.owner), k.anarchy ? 0 : k.government);
    const std::vector<Called> anarchy = {{kSetGovernment, s16(k.owner), 0}};
    EXPECT_EQ(of({kSetGovernment}), k.anarchy ? anarchy : std::vector<Called>{});
    std::vector<int16_t> want;
    if (human) want = {36, 1};  // the disorder message of every turn
    if (k.anarchy) want.insert(want.end(), {36, 1});
    EXPECT_EQ(sounds(), want);
    const bool news = human && k.anarchy;
    ASSERT_EQ(newspapers.size(), news ? 1u : 0u);
    if (news) {
      EXPECT_EQ(newspapers[0].text, "[057E]" + name() + "[0598]");
      EXPECT_EQ(newspapers[0].city, kEndCity);
    }
    EXPECT_EQ(gg_read16(gg::g_diplomacyStatus, k.owner * 8u) & 0x0004u, news ? 0x0004u : 0u);
    EXPECT_TRUE(c.has_status(CITY_DISORDER));
  }
}

// A computer's city chooses its production again as it falls into disorder and as order returns,
// keeping the counts of units in production; the human's city never does.
TEST_F(CitiesEndTest, AComputerRechoosesProductionOnBothChanges) {
  struct Case {
    uint16_t owner;
    bool before;
    Figures figures;
    bool rechosen, disorder_after;
  };
  for (const Case& k : {Case{kEndComputer, false, kUnrest, true, true}, Case{kEndComputer, true, kCalm, true, false},
                        Case{kEndComputer, true, kUnrest, false, true}, Case{kEndComputer, false, kCalm, false, false},
                        Case{kHuman, false, kUnrest, false, true}, Case{kHuman, true, kCalm, false, false}}) {
    SCOPED_TRACE(k.owner * 100 + k.before * 10 + k.figures.unhappy);
    for (uint32_t i = 0; i < 224; ++i) gg_write16(gg::g_unitsInProduction, i, 5);
    gg_write16(gg::g_government, k.owner, 1);  // a computer without units there then builds type 1
    const CityRecord c = city(k.owner);
    c.set_production(2);
    if (k.before) c.set_status(CITY_DISORDER);
    int8_t chosen = -100;
    end_turn(k.figures, [&] {
      // What the choice answers for the city as it stands.
      chosen = static_cast<int8_t>(rt_call(ChooseCityProduction, VM_FN(ChooseCityProduction), w(k.owner), w(kEndCity)));
    });
    EXPECT_EQ(c.has_status(CITY_DISORDER), k.disorder_after);
    ASSERT_EQ(of({kChooseProduction}).size(), k.rechosen ? 1u : 0u);
    if (!k.rechosen) {
      EXPECT_EQ(c.production(), 2);
      continue;
    }
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(c.production_code(), chosen);
    const auto count = [&](uint32_t type) { return word(gg::g_unitsInProduction, k.owner * 28u + type); };
    EXPECT_EQ(count(2), 4);
    EXPECT_EQ(count(1), 6);
  }
}

TEST_F(CitiesEndTest, TheCitysGoldReachesTheTreasuryOnlyInOrderAndNotUnderAnarchy) {
  struct Case {
    int16_t happy, unhappy, government, gained;
  };
  for (const Case& k : {Case{0, 1, 2, 0}, Case{1, 1, 2, 7}, Case{2, 0, 2, 7}, Case{1, 0, 0, 0}}) {
    SCOPED_TRACE(k.happy * 100 + k.unhappy * 10 + k.government);
    for (const uint16_t owner : {static_cast<uint16_t>(kHuman), kEndComputer}) {
      gg_write16(gg::g_government, owner, static_cast<uint16_t>(k.government));
      city(owner, 2);
      Figures f{k.happy, k.unhappy};
      f.tax = 7;
      // As the end begins: a computer's purchase may have spent some before.
      end_turn(f, [owner] { gg_write16(gg::g_treasury, owner, 100); });
      EXPECT_EQ(word(gg::g_treasury, owner), 100 + k.gained) << owner;
    }
  }
}

// d = 0 is order: a city in disorder recovers with the text of picture 4.
TEST_F(CitiesEndTest, OrderReturningIsToldToTheHuman) {
  const CityRecord c = city(kHuman);
  c.set_status(CITY_DISORDER);
  end_turn(kCalm);
  EXPECT_FALSE(c.has_status(CITY_DISORDER));
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].text, "[05B7]" + name() + "|");
  EXPECT_EQ(dialogs[0].picture, 4);
}

// Celebration needs no unhappy citizen, size 3 and half the citizens happy (rounded up), and a
// government other than 0.
TEST_F(CitiesEndTest, CelebrationStartsOnlyWhenItsConditionsHold) {
  struct Case {
    uint8_t size;
    int16_t happy, unhappy, government;
    bool celebrates;
  };
  for (const Case& k : {Case{3, 2, 0, 2, true}, Case{3, 1, 0, 2, false}, Case{2, 2, 0, 2, false},
                        Case{4, 3, 1, 2, false}, Case{5, 3, 0, 2, true}, Case{3, 3, 0, 0, false}}) {
    SCOPED_TRACE(k.size * 100 + k.happy * 10 + k.government);
    gg_write16(gg::g_government, kEndComputer, static_cast<uint16_t>(k.government));
    const CityRecord c = city(kEndComputer, k.size);
    end_turn(Figures{k.happy, k.unhappy});
    EXPECT_EQ(c.has_status(CITY_CELEBRATING), k.celebrates);
    EXPECT_TRUE(sounds().empty()) << "a computer's celebration is not told";
  }
}

// The human is told as the celebration starts (sound 34, the newspaper, or the animation with the
// option) and as it ends (sound 35, the newspaper); the leader's title is the government's.
TEST_F(CitiesEndTest, TheHumanIsToldAsACelebrationStartsAndEnds) {
  const std::string title = world_text(gg::g_leaderTitles, 3);
  gg_write16(gg::g_government, kHuman, 3);
  for (const uint16_t options : {0, 8}) {
    SCOPED_TRACE(options);
    gg_set_word(gg::g_gameOptions, options);
    const CityRecord c = city(kHuman, 3);
    end_turn(Figures{2, 0});
    EXPECT_TRUE(c.has_status(CITY_CELEBRATING));
    EXPECT_EQ(sounds(), (std::vector<int16_t>{34, 1}));
    if (options == 0) {
      ASSERT_EQ(newspapers.size(), 1u);
      EXPECT_EQ(newspapers[0].text, "[05CC]" + title + "[05DA]" + name() + "~");
      EXPECT_TRUE(of({kCityView, kCelebrationAnimation}).empty());
    } else {
      EXPECT_TRUE(newspapers.empty());
      const std::vector<Called> shown = of({kCityView, kCelebrationAnimation});
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_EQ(shown[0], (Called{kCityView, kEndCity, -2}));
      EXPECT_EQ(shown[1].callee, kCelebrationAnimation);
    }
  }
  // Ending: in order without the conditions.
  const CityRecord c = city(kHuman, 3);
  c.set_status(CITY_CELEBRATING);
  end_turn(Figures{1, 0});
  EXPECT_FALSE(c.has_status(CITY_CELEBRATING));
  EXPECT_EQ(sounds(), (std::vector<int16_t>{35, 1}));
  ASSERT_EQ(newspapers.size(), 1u);
  EXPECT_EQ(newspapers[0].text, "[05F1]" + title + "[05FF]" + name() + "^");
  // In disorder the bit stays, and nothing of the celebration is told.
  c.set_status(CITY_CELEBRATING | CITY_DISORDER);
  end_turn(kUnrest);
  EXPECT_TRUE(c.has_status(CITY_CELEBRATING));
  EXPECT_EQ(sounds(), (std::vector<int16_t>{36, 1}));
  // Under government 0 it ends without a word.
  gg_write16(gg::g_government, kHuman, 0);
  c.set_status(CITY_CELEBRATING);
  end_turn(Figures{3, 0});
  EXPECT_FALSE(c.has_status(CITY_CELEBRATING));
  EXPECT_TRUE(sounds().empty());
}

// A city celebrating a second turn grows by one under government 4 and above while its food
// exceeds what citizens and settlers eat, up to 10 without improvement 9 whatever the rule bits.
TEST_F(CitiesEndTest, ACelebrationGrowsTheCityUnderGovernmentFourAndAbove) {
  struct Case {
    const char* name;
    int16_t government;
    uint8_t size;
    int16_t food, settlers;
    uint32_t improvements;
    uint16_t rules;
    uint8_t after;
  };
  const std::vector<Case> cases = {
      {"a surplus", 4, 4, 9, 0, 0, 15, 5},
      {"no surplus", 4, 4, 8, 0, 0, 15, 4},
      {"settlers eat two each", 4, 4, 10, 1, 0, 15, 4},
      {"and are fed", 4, 4, 11, 1, 0, 15, 5},
      {"government 3", 3, 4, 20, 0, 0, 15, 4},
      {"capped at 10", 5, 10, 40, 0, 0, 15, 10},
      {"capped without the rule", 5, 10, 40, 0, 0, 11, 10},
      {"improvement 9 lifts the cap", 5, 10, 40, 0, 1u << 8, 15, 11},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gg_set_word(gg::g_gameRuleFlags, k.rules);
    gg_write16(gg::g_government, kEndComputer, static_cast<uint16_t>(k.government));
    const CityRecord c = city(kEndComputer, k.size);
    c.set_improvements(k.improvements);
    c.set_status(CITY_CELEBRATING);
    uint16_t food_before = 0;
    Figures f{k.size, 0};
    f.food = k.food;
    f.settlers = k.settlers;
    end_turn(f, [&] { food_before = c.food(); });
    EXPECT_EQ(c.size(), k.after);
    EXPECT_EQ(c.food(), food_before) << "the box is not touched";
    EXPECT_TRUE(c.has_status(CITY_CELEBRATING));
  }
}

TEST_F(CitiesEndTest, BarbarianCitiesSkipDisorderAndCelebration) {
  for (const Figures& f : {kUnrest, Figures{3, 0}}) {
    const CityRecord c = city(0, 3);
    c.set_status(CITY_CELEBRATING);
    Figures g = f;
    g.tax = 9;
    end_turn(g, [] { gg_write16(gg::g_treasury, 0, 50); });
    EXPECT_EQ(c.status(), CITY_CELEBRATING);
    EXPECT_EQ(word(gg::g_treasury, 0), 50);
    EXPECT_TRUE(of({kChooseProduction, kSound}).empty());
  }
}

}  // namespace

namespace {

// ---- Science, score, pollution and meltdown ----

class CitiesScienceTest : public CitiesEndTest {
 protected:
  void SetUp() override {
    CitiesEndTest::SetUp();
    gg_set_word(gg::g_gameRuleFlags, 7);  // no completion call: a completion shows as the progress emptied
    gg_set_word(gg::g_researchTarget, 5);
    gg_set_word(gg::g_researchCostLeaderBonus, 0);
    for (uint32_t a = 0; a < 72; ++a) gg_write16(gg::g_advanceFirstDiscoverer, a, 0);
  }
  static void own_wonder(uint16_t wonder, uint16_t city) {
    gg_write16(gg::g_wonderObsoleteAdvance, wonder, 70);
    gg_write16(gg::g_wonderCities, wonder, city);
  }
  // The nation's progress after a turn of the city adding `science` to `progress`.
  int16_t research(uint16_t owner, int16_t progress, int16_t science, const std::function<void()>& before = nullptr) {
    city(owner, 3);
    gg_write16(gg::g_qorResearchProgress, owner, static_cast<uint16_t>(progress));
    Figures f = kCalm;
    f.science = science;
    end_turn(f, before);
    return word(gg::g_qorResearchProgress, owner);
  }
};

// The cost of the next advance: advances known x m, m = 2 x difficulty + 6 for the human and
// 14 - difficulty for the others, plus the leader bonus, the human's at least 11 - advances; from
// year 0 half the progress is measured.
TEST_F(CitiesScienceTest, ResearchCompletesOncePastTheCostOfTheNextAdvance) {
  struct Case {
    const char* name;
    uint16_t owner;
    int16_t difficulty, advances, year, bonus, progress;
    bool completes;
  };
  const std::vector<Case> cases = {
      {"60 is not past 60", kHuman, 0, 10, -1000, 0, 60, false},
      {"61 is", kHuman, 0, 10, -1000, 0, 61, true},
      {"from year 0 half of 161 against 80", kHuman, 0, 10, 0, 2, 161, false},
      {"half of 162", kHuman, 0, 10, 0, 2, 162, true},
      {"3 advances cost 8 each", kHuman, 0, 3, -1000, 0, 24, false},
      {"past 24", kHuman, 0, 3, -1000, 0, 25, true},
      {"difficulty 3", kHuman, 3, 10, -1000, 1, 130, false},
      {"past 130", kHuman, 3, 10, -1000, 1, 131, true},
      {"a computer at difficulty 2", kEndComputer, 2, 5, -1000, 0, 60, false},
      {"past 60", kEndComputer, 2, 5, -1000, 0, 61, true},
      {"no floor for a computer", kEndComputer, 4, 1, -1000, 0, 11, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gg_set_word(gg::g_difficultyLevel, static_cast<uint16_t>(k.difficulty));
    gg_set_word(gg::g_gameYear, static_cast<uint16_t>(k.year));
    gg_set_word(gg::g_researchCostLeaderBonus, static_cast<uint16_t>(k.bonus));
    gg_write16(gg::g_qorTechCount, k.owner, static_cast<uint16_t>(k.advances));
    EXPECT_EQ(research(k.owner, static_cast<int16_t>(k.progress - 1), 1), k.completes ? 0 : k.progress);
  }
  // Under government 0 the city adds nothing, yet the progress gathered before still completes.
  gg_write16(gg::g_government, kHuman, 0);
  gg_write16(gg::g_qorTechCount, kHuman, 10);
  gg_set_word(gg::g_difficultyLevel, 0);
  gg_set_word(gg::g_gameYear, static_cast<uint16_t>(-1000));
  gg_set_word(gg::g_researchCostLeaderBonus, 0);
  EXPECT_EQ(research(kHuman, 60, 5), 60);
  EXPECT_EQ(research(kHuman, 61, 5), 0);
  // With the rule bit the completion is the game's: a computer draws its advance (above difficulty
  // 0, where it may lose it on a coin's throw).
  gg_set_word(gg::g_gameRuleFlags, 15);
  gg_set_word(gg::g_difficultyLevel, 1);
  gg_write16(gg::g_qorTechCount, kEndComputer, 1);
  EXPECT_EQ(research(kEndComputer, 100, 1), 0);
  EXPECT_EQ(of({kCompleteResearch}), (std::vector<Called>{{kCompleteResearch, kEndComputer, 0}}));
  EXPECT_EQ(word(gg::g_qorTechCount, kEndComputer), 2);
}

TEST_F(CitiesScienceTest, TheCitysScienceCountsOnceTwiceOrWithHalfMore) {
  gg_write16(gg::g_qorTechCount, kHuman, 60);  // a cost of 360, out of reach
  gg_write16(gg::g_qorTechCount, kEndComputer, 60);
  struct Case {
    const char* name;
    uint16_t owner;
    int16_t difficulty, government, target;
    bool found_elsewhere, known, wonder20;
    int16_t progress;  // after 10 + 5
  };
  const std::vector<Case> cases = {
      {"once", kHuman, 0, 2, 5, false, false, false, 15},
      {"government 0 adds nothing", kHuman, 0, 0, 5, false, false, false, 10},
      {"twice at difficulty 0 for a target found elsewhere", kHuman, 0, 2, 5, true, false, false, 20},
      {"once at difficulty 1", kHuman, 1, 2, 5, true, false, false, 15},
      {"a computer never twice", kEndComputer, 0, 2, 5, true, false, false, 15},
      {"no target: the progress starts over, once", kHuman, 0, 2, -1, true, false, false, 5},
      {"a known target starts over", kHuman, 0, 2, 5, false, true, false, 5},
      {"wonder 20 adds half", kHuman, 1, 2, 5, false, false, true, 17},
      {"a computer's wonder 20", kEndComputer, 1, 2, 5, false, false, true, 17},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    gg_write16(gg::g_wonderCities, 20, 0xFFFF);
    gg_set_word(gg::g_difficultyLevel, static_cast<uint16_t>(k.difficulty));
    gg_write16(gg::g_government, k.owner, static_cast<uint16_t>(k.government));
    gg_set_word(gg::g_researchTarget, static_cast<uint16_t>(k.target));
    gg_write16(gg::g_advanceFirstDiscoverer, 5, k.found_elsewhere ? 2 : 0);
    gg_write16(gg::g_advanceFirstDiscoverer, 71, k.found_elsewhere ? 2 : 0);
    if (k.known) know(kHuman, 5);
    if (k.wonder20) own_wonder(20, kEndCity);
    EXPECT_EQ(research(k.owner, 10, 5), k.progress);
    if (k.known || k.target == -1) {
      EXPECT_EQ(word(gg::g_researchTarget), -1);
    }
  }
}

// A human city whose screen is requested adds its science but does not test for completion; a
// computer's city tests whatever the request says.
TEST_F(CitiesScienceTest, ARequestedScreenPostponesTheHumansCompletion) {
  gg_set_word(gg::g_difficultyLevel, 0);
  for (const uint16_t owner : {static_cast<uint16_t>(kHuman), kEndComputer}) {
    gg_write16(gg::g_qorTechCount, owner, 1);
    const int16_t after = research(owner, 100, 1, [] { gg_set_word(gg::g_requestCityScreen, 1); });
    EXPECT_EQ(after, owner == kHuman ? 101 : 0) << owner;
  }
}

TEST_F(CitiesScienceTest, TheScoreGainsSizeAndHappyLessUnhappy) {
  for (const uint16_t owner : {uint16_t{0}, static_cast<uint16_t>(kHuman), kEndComputer}) {
    gg_write16(gg::g_qorScore, owner, 10);
    city(owner, 4);
    end_turn(Figures{3, 1});
    EXPECT_EQ(word(gg::g_qorScore, owner), 10 + 4 + 3 - 1) << owner;
  }
}

}  // namespace

namespace {

class CitiesPollutionTest : public CitiesEndTest {
 protected:
  using Rand = UnitsRandModel;
  // The worked example: size 8, factor 2, 30 shields at divisor 1, 14 points.
  static Figures worked_example() {
    Figures f = kCalm;
    f.shields = 30;
    f.factor = 2;
    return f;
  }
  // A seed whose first draw below `range` is (below) or is not (!below) under `limit`, and whose
  // second draw, below 20, picks a radius square accepted by `square`.
  static uint32_t find_seed(int16_t range, int16_t limit, bool below, const std::function<bool(int16_t)>& square) {
    for (uint32_t s = 1; s < 100000; ++s) {
      Rand r{s};
      if ((r.below(range) < limit) != below) continue;
      if (square(r.below(20))) return s;
    }
    ADD_FAILURE() << "no seed";
    return 0;
  }
  static int16_t drawn_square(uint32_t s, int16_t range) {
    Rand r{s};
    r.below(range);
    return r.below(20);
  }
  static uint16_t improvements_at(int32_t x, int32_t y) {
    return static_cast<uint16_t>(rt_call(GetTileImprovements, VM_FN(GetTileImprovements), w(static_cast<uint16_t>(x)),
                                         w(static_cast<uint16_t>(y))));
  }
  // No improvement on the squares around the city (the city's own comes back with it).
  void clear_squares() {
    for (uint16_t x = kEndX - 3; x <= kEndX + 3; ++x)
      for (uint16_t y = kEndY - 3; y <= kEndY + 3; ++y)
        for (const MapLayer l : {kLayerImprovementsLow, kLayerImprovementsHigh}) world().set_layer(l, x, y, 0);
  }
  // The dialogs of picture 6 (the centred map may tell its own news as the status panel redraws).
  std::vector<Dialog> polluted() const {
    std::vector<Dialog> out;
    for (const Dialog& d : dialogs)
      if (d.picture == 6) out.push_back(d);
    return out;
  }
  static int16_t dx(int16_t k) { return s16(gg_read16(gg::g_cityRadiusDX, static_cast<uint32_t>(k))); }
  static int16_t dy(int16_t k) { return s16(gg_read16(gg::g_cityRadiusDY, static_cast<uint32_t>(k))); }
};

// With difficulty 2 and 20 advances the draw is below 236; the city pollutes when it is under 28,
// on the square the second draw picks: the square changed, the map centred and the square drawn,
// then the text of picture 6.
TEST_F(CitiesPollutionTest, TheWorkedExamplePollutesWhenTheDrawIsUnderTwiceItsPoints) {
  gg_set_word(gg::g_difficultyLevel, 2);
  gg_write16(gg::g_qorTechCount, kHuman, 20);
  // The draws at the edge: 27 pollutes, 28 does not.
  uint32_t edge[2] = {0, 0};
  for (uint32_t s = 1; s < 200000 && (edge[0] == 0 || edge[1] == 0); ++s) {
    Rand r{s};
    const int16_t first = r.below(236);
    if (first == 27 || first == 28) edge[first - 27] = s;
  }
  ASSERT_NE(edge[0], 0u);
  ASSERT_NE(edge[1], 0u);
  for (const bool pollutes : {true, false}) {
    SCOPED_TRACE(pollutes);
    const uint32_t s = edge[pollutes ? 0 : 1];
    const int16_t k = drawn_square(s, 236);
    const int32_t sx = kEndX + dx(k), sy = kEndY + dy(k);
    clear_squares();
    city(kHuman, 8);
    end_turn(worked_example(), [&] { seed(s); });
    EXPECT_EQ(end_draws, pollutes ? 2u : 1u);
    EXPECT_EQ(improvements_at(sx, sy) & 0x40u, pollutes ? 0x40u : 0u);
    const std::vector<Called> drawn = of({kCentre, kRedrawSquare});
    if (!pollutes) {
      EXPECT_TRUE(drawn.empty());
      EXPECT_TRUE(dialogs.empty());
      continue;
    }
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[0], (Called{kCentre, kHuman, s16(sx)}));
    EXPECT_EQ(drawn[1], (Called{kRedrawSquare, s16(sx), s16(sy)}));
    const std::vector<Dialog> told = polluted();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "[061C]" + name() + "#");
    EXPECT_EQ(told[0].x, 80);
    EXPECT_EQ(told[0].y, 64);
  }
}

// Points of 0 or less never pollute; once difficulty x advances / 2 reaches 256 the draw is always 0
// and any points above 0 do.
TEST_F(CitiesPollutionTest, PointsDecideWithTheDrawsRange) {
  struct Case {
    int16_t shields, divisor, difficulty, advances;
    bool pollutes;
  };
  // 8 x 2 / 4 = 4 points from the citizens: 16 shields make 0 points, 17 make 1.
  for (const Case& k : {Case{16, 1, 0, 0, false}, Case{33, 2, 0, 0, false}, Case{17, 1, 4, 128, true},
                        Case{51, 3, 4, 130, true}, Case{16, 1, 4, 128, false}}) {
    SCOPED_TRACE(k.shields * 1000 + k.divisor * 100 + k.advances);
    gg_set_word(gg::g_difficultyLevel, static_cast<uint16_t>(k.difficulty));
    gg_write16(gg::g_qorTechCount, kHuman, static_cast<uint16_t>(k.advances));
    for (uint32_t s = 1; s <= 3; ++s) {
      clear_squares();
      city(kHuman, 8);
      Figures f = worked_example();
      f.shields = k.shields;
      f.divisor = k.divisor;
      end_turn(f, [&] { seed(s * 7919); });
      EXPECT_EQ(polluted().size(), k.pollutes ? 1u : 0u) << s;
    }
  }
}

// The drawn square must be land without a city or pollution, and on the map.
TEST_F(CitiesPollutionTest, TheDrawnSquareMustBeLandWithoutCityOrPollution) {
  gg_write16(gg::g_qorTechCount, kHuman, 0);
  const uint32_t s = find_seed(256, 28, true, [](int16_t k) { return dx(k) == -2; });
  const int16_t k = drawn_square(s, 256);
  const uint16_t sx = static_cast<uint16_t>(kEndX + dx(k)), sy = static_cast<uint16_t>(kEndY + dy(k));
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool pollutes;
  };
  const std::vector<Case> cases = {
      {"land", [] {}, true},
      {"ocean", [&] { world().set_layer(kLayerTerrain, sx, sy, GameRules::kTerrainColor[10]); }, false},
      {"a city", [&] { world().improve(sx, sy, 0x01); }, false},
      {"polluted", [&] { world().improve(sx, sy, 0x40); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world().set_layer(kLayerTerrain, sx, sy, GameRules::kTerrainColor[kEndTerrain]);
    clear_squares();
    c.arrange();
    city(kHuman, 8);
    end_turn(worked_example(), [&] { seed(s); });
    EXPECT_EQ(polluted().size(), c.pollutes ? 1u : 0u);
    EXPECT_EQ(of({kRedrawSquare}).size(), c.pollutes ? 1u : 0u);
  }
  // A city on the map's first column draws a square two columns past its side: nothing changes.
  city_record(kEndCity).set_status(255);
  world().set_layer(kLayerTerrain, 0, kEndY, GameRules::kTerrainColor[kEndTerrain]);
  world().city(kEndCity, 0, kEndY, kHuman, 8).set_food(0);
  end_turn(worked_example(), [&] { seed(s); });
  EXPECT_EQ(end_draws, 2u);
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(of({kRedrawSquare, kCentre}).empty());
}

// Improvement 21 melts down only in disorder, on a draw of 0 below 3, for a nation without
// advance 66: the explosion on the city, the blast, the improvement gone and the newspaper.
TEST_F(CitiesPollutionTest, AMeltdownNeedsDisorderImprovementTwentyOneAndNoAdvanceSixtySix) {
  uint32_t s = 1;
  for (;; ++s) {
    Rand r{s};
    r.below(256);
    if (r.below(3) == 0) break;
  }
  struct Case {
    bool disorder, plant, guarded, melts;
    uint32_t draws;
  };
  for (const Case& k : {Case{true, true, false, true, 2}, Case{false, true, false, false, 1},
                        Case{true, false, false, false, 1}, Case{true, true, true, false, 2}}) {
    SCOPED_TRACE(k.disorder * 100 + k.plant * 10 + k.guarded);
    for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    if (k.guarded) know(kHuman, 66);
    gg_write16(gg::g_treasury, kHuman, 1000);  // the plant's upkeep paid
    const CityRecord c = city(kHuman, 8);
    c.set_improvements(k.plant ? 1u << 20 : 0u);
    end_turn(k.disorder ? kUnrest : kCalm, [&] { seed(s); });
    EXPECT_EQ(end_draws >= 2, k.draws == 2) << end_draws;
    const std::vector<Called> explosion = {{kExplosion, kEndX, kEndY}};
    EXPECT_EQ(of({kExplosion}), k.melts ? explosion : std::vector<Called>{});
    EXPECT_EQ(c.has_improvement(21), k.plant && !k.melts);
    if (!k.melts) {
      EXPECT_TRUE(newspapers.empty());
      continue;
    }
    EXPECT_EQ(c.size(), 4) << "the blast on the city's square";
    EXPECT_EQ(sounds(), (std::vector<int16_t>{36, 1, 36, 1}));
    ASSERT_EQ(newspapers.size(), 1u);
    EXPECT_EQ(newspapers[0].text, "[062E]" + name() + "[0646]");
  }
}

// A computer's city neither pollutes nor melts down: the end draws nothing.
TEST_F(CitiesPollutionTest, AComputersCityNeverPollutesOrMeltsDown) {
  gg_write16(gg::g_qorTechCount, kEndComputer, 0);
  const CityRecord c = city(kEndComputer, 8);
  c.set_improvements(1u << 20);
  Figures f = worked_example();
  f.shields = 300;
  f.unhappy = 5;
  end_turn(f, [] { seed(1); });
  EXPECT_EQ(end_draws, 0u);
  EXPECT_TRUE(c.has_improvement(21));
}

}  // namespace

namespace {

// ---- Building upkeep ----

class CitiesUpkeepTest : public CitiesEndTest {
 protected:
  static void improvement_rule(uint16_t i, int16_t cost, int16_t upkeep) {
    const FarPtr at = gg_addr(gg::g_improvementTypes, i);
    vm_write16(at, static_cast<uint16_t>(cost));
    vm_write16(vm_far_add(at, 2), static_cast<uint16_t>(upkeep));
  }
  static uint32_t bits(const std::vector<uint16_t>& improvements) {
    uint32_t b = 0;
    for (const uint16_t i : improvements) b |= 1u << (i - 1);
    return b;
  }
};

// Bits 1 to 23 in order: each upkeep from the treasury; one that drives it below 0 is sold, the
// treasury set to 0 and then given the improvement's cost x 10.
TEST_F(CitiesUpkeepTest, TheTreasuryPaysEachBuildingOrSellsOne) {
  struct Case {
    const char* name;
    uint16_t owner;
    int16_t government, treasury;
    std::vector<uint16_t> improvements, left;
    int16_t after;
  };
  const std::vector<Case> cases = {
      {"3 pays one of 2 and sells the next", kHuman, 2, 3, {4, 6}, {4}, 60},
      {"exactly 0 sells nothing", kHuman, 2, 4, {4, 6}, {4, 6}, 0},
      {"the palace costs nothing", kHuman, 2, 0, {1}, {1}, 0},
      {"the price pays the next ones", kHuman, 2, 0, {4, 6, 24}, {6, 24}, 40 - 2 - 1},
      {"two sold in one turn", kHuman, 2, 0, {5, 7}, {}, 0},
      {"government 0 pays nothing", kHuman, 0, 0, {4, 6}, {4, 6}, 0},
      {"a computer pays nothing", kEndComputer, 2, 0, {4, 6}, {4, 6}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint16_t i = 1; i <= 24; ++i) improvement_rule(i, static_cast<int16_t>(i), 0);
    improvement_rule(4, 4, 2);
    improvement_rule(6, 6, 2);
    improvement_rule(24, 9, 1);
    improvement_rule(5, 0, 1);
    improvement_rule(7, 0, 1);
    improvement_rule(1, 20, 5);
    gg_write16(gg::g_government, k.owner, static_cast<uint16_t>(k.government));
    const CityRecord c = city(k.owner);
    c.set_improvements(bits(k.improvements));
    end_turn(kCalm, [&] { gg_write16(gg::g_treasury, k.owner, static_cast<uint16_t>(k.treasury)); });
    EXPECT_EQ(word(gg::g_treasury, k.owner), k.after);
    EXPECT_EQ(c.improvements(), bits(k.left));
    EXPECT_FALSE(c.has_status(CITY_IMPROVEMENT_SOLD)) << "the player may still sell one";
    std::vector<std::string> told;
    for (const Dialog& d : dialogs) {
      EXPECT_EQ(d.picture, 4);
      told.push_back(d.text);
    }
    std::vector<std::string> want;
    for (const uint16_t i : k.improvements)
      if (std::find(k.left.begin(), k.left.end(), i) == k.left.end())
        want.push_back(name() + "[065E]" + improvement(i) + "%");
    EXPECT_EQ(told, want);
    EXPECT_TRUE(of({kMapRedraw}).empty());
  }
}

// Improvement 2 costs one more at difficulty 2, one more at 4, and one for each of advances 34 and 37.
TEST_F(CitiesUpkeepTest, ImprovementTwoCostsMoreWithTheDifficultyAndTwoAdvances) {
  struct Case {
    int16_t difficulty;
    std::vector<uint16_t> advances;
    int16_t extra;
  };
  for (const Case& k : {Case{0, {}, 0}, Case{1, {37}, 1}, Case{2, {}, 1}, Case{4, {}, 2}, Case{3, {34}, 2},
                        Case{4, {34, 37}, 4}}) {
    SCOPED_TRACE(k.difficulty * 10 + k.extra);
    gg_set_word(gg::g_difficultyLevel, static_cast<uint16_t>(k.difficulty));
    for (uint32_t i = 0; i < 40; ++i) gg_write16(gg::g_qorKnownAdvances, i, 0);
    for (const uint16_t a : k.advances) know(kHuman, a);
    improvement_rule(2, 6, 3);
    improvement_rule(3, 6, 3);
    const CityRecord c = city(kHuman);
    c.set_improvements(bits({2}));
    end_turn(kCalm, [] { gg_write16(gg::g_treasury, kHuman, 100); });
    EXPECT_EQ(word(gg::g_treasury, kHuman), 100 - 3 - k.extra);
    // Another improvement of the same upkeep costs only that.
    c.set_improvements(bits({3}));
    end_turn(kCalm, [] { gg_write16(gg::g_treasury, kHuman, 100); });
    EXPECT_EQ(word(gg::g_treasury, kHuman), 97);
  }
}

// Improvement 8 shows on the map with the city: selling it redraws the whole view.
TEST_F(CitiesUpkeepTest, SellingImprovementEightRedrawsTheMap) {
  gg_set_word(gg::g_mapViewLeft, 12);
  gg_set_word(gg::g_mapViewTop, 7);
  for (const uint16_t sold : {8, 7}) {
    SCOPED_TRACE(sold);
    improvement_rule(sold, 5, 1);
    const CityRecord c = city(kHuman);
    c.set_improvements(bits({sold}));
    end_turn(kCalm, [] { gg_write16(gg::g_treasury, kHuman, 0); });
    EXPECT_EQ(c.improvements(), 0u);
    const std::vector<Called> redrawn = of({kMapRedraw});
    if (sold == 8) {
      ASSERT_EQ(redrawn.size(), 1u);
      EXPECT_EQ(redrawn[0], (Called{kMapRedraw, kHuman, 12}));
    } else {
      EXPECT_TRUE(redrawn.empty());
    }
    EXPECT_EQ(word(gg::g_treasury, kHuman), 50);
  }
}

}  // namespace
