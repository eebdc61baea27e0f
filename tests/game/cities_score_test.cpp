// The score: each item counted on its own (silent calls), the shown screen's lines, figures,
// wonder icons and bar, the layout tightening its rows, the end-of-game notice, and the citizen
// figures' rows. The report fixture's cities answer the moods the tests give them.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "game/cities/cities_score.h"
#include "game/cities/cities_turn.h"
#include "machine/vm_regs.h"
#include "reports_fixture.h"

namespace {

constexpr uint16_t kScoreRival = 2;

class CityScoreTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &CityScoreTest::on_score_call, this}), 0);
    world().island(std::vector<std::string>(8, std::string(32, '+')), 20, 18);
    world().put_text(gg::g_qorAdjectives, kHuman, "Avar");
    set_word(gg::g_taxRate, kHuman, 3);
    set_word(gg::g_scienceRate, kHuman, 5);
    set_word(gg::g_gameYear, 0, -1000);
    set_word(gg::g_gameTurn, 0, 100);
    set_word(gg::g_scoreRowSpacing, 0, 13);
    GameRules::install_city_screen_pieces();
  }
  // A city of the human's with the moods its turn answers (and its specialists' count and kinds).
  void city(uint16_t slot, uint8_t size, int16_t happy, int16_t unhappy, int16_t specialists = 0,
            uint16_t kinds = 0, uint16_t owner = kHuman) {
    world().city(slot, static_cast<uint16_t>(21 + 3 * (slot % 10)), 20, owner, size);
    moods_[static_cast<int16_t>(slot)] = {happy, unhappy};
    specialists_[static_cast<int16_t>(slot)] = {specialists, static_cast<int16_t>(kinds)};
  }
  static void on_score_call(void* context, const CallEvent& e) {
    auto* self = static_cast<CityScoreTest*>(context);
    if (e.callee == VM_FROM(ShowQorvaniaScore) && e.phase == kVmHookEventLeave) self->result_ = static_cast<int16_t>(vm_regs.ax);
    const bool text = e.callee == VM_FROM(DrawScreenText) || e.callee == VM_FROM(DrawShadowedScreenText) ||
                      e.callee == VM_FROM(DrawCenteredScreenText);
    if (text && e.phase == kVmHookEventEntry && e.return_address >> 16 == 0x1040)
      self->drawn_.push_back({read_text(far_arg(e, 0)), arg(e, 2), arg(e, 3), arg(e, 4)});
    if (e.callee != VM_FROM(ProcessCity)) return;
    const int16_t c = arg(e, 0);
    if (e.phase == kVmHookEventEntry) {
      self->taxes_.push_back(static_cast<int16_t>(gg_read16(gg::g_taxRate, kHuman)));
      return;
    }
    if (const auto s = self->specialists_.find(c); s != self->specialists_.end()) {
      gg_set_word(gg::g_citySpecialistCount, static_cast<uint16_t>(s->second[0]));
      city_record(static_cast<uint32_t>(c)).set_specialists(static_cast<uint16_t>(s->second[1]));
    }
  }
  int16_t score(uint16_t show) {
    taxes_.clear();
    entries_.clear();
    pages_.clear();
    drawn_.clear();
    result_ = -999;
    call_(ShowQorvaniaScore, VM_FN(ShowQorvaniaScore), w(kHuman), w(show));
    return result_;
  }
  std::vector<std::vector<int16_t>> words_of(uint32_t callee, uint32_t n) const {
    std::vector<std::vector<int16_t>> out;
    for (const Entry& e : entries(callee)) out.emplace_back(e.words.begin(), e.words.begin() + n);
    return out;
  }
  static int16_t word(const GameGlobal& g, uint32_t i = 0) { return static_cast<int16_t>(gg_read16(g, i)); }
  // The text a watched callee's first (far pointer) argument pointed to, at its first call.
  std::string first_text(uint32_t callee) const {
    const auto e = entries(callee);
    if (e.empty()) return "";
    return read_text(static_cast<uint16_t>(e[0].words[0]) | static_cast<uint32_t>(static_cast<uint16_t>(e[0].words[1])) << 16);
  }
  // DrawShapeAndFlush's places and shapes.
  std::vector<std::vector<int16_t>> shape_draws() const {
    std::vector<std::vector<int16_t>> out;
    for (const Entry& e : entries(VM_FROM(DrawShapeAndFlush))) out.push_back({e.words[2], e.words[3], e.words[4]});
    return out;
  }

  std::map<int16_t, std::array<int16_t, 2>> specialists_;
  std::vector<int16_t> taxes_;  // the human's tax rate as each city's turn begins
  int16_t result_ = 0;          // AX as the score leaves
  std::vector<Line> drawn_;     // the texts the score drew itself
};

// Every item of the score on its own, counted silently: the citizens of cities of sizes 3 and 5
// with one happy and one unhappy citizen each are worth 8, and each row adds its item to them.
TEST_F(CityScoreTest, TheScoreItems) {
  struct Case {
    const char* what;
    std::vector<std::pair<uint16_t, int16_t>> wonders;  // wonder, city
    int16_t polluted, peace, year, future, opponents, turn, conquest, habitation, percent, arrival;
    int16_t score, wonder_points;
  };
  const Case cases[] = {
      {"citizens only", {}, 0, 0, -1000, 0, 0, 100, 0, 0, 0, 0, 8, 0},
      {"wonders 20 each; 128, none and another's not", {{3, 0}, {7, 1}, {5, 128}, {9, 100}, {11, -1}},
       0, 0, -1000, 0, 0, 100, 0, 0, 0, 0, 48, 40},
      {"wonder 21 counts, a city number past the table not", {{21, 0}, {4, 300}}, 0, 0, -1000, 0, 0, 100, 0, 0, 0, 0,
       28, 20},
      {"34 polluted squares: -340, shown as 0", {}, 34, 0, -1000, 0, 0, 100, 0, 0, 0, 0, 0, 0},
      {"pollution taken from the wonders", {{3, 0}, {7, 0}}, 3, 0, -1000, 0, 0, 100, 0, 0, 0, 0, 18, 40},
      {"peace of 40 turns: 100", {}, 0, 40, 1, 0, 0, 100, 0, 0, 0, 0, 108, 0},
      {"peace of 10 turns: 30", {}, 0, 10, 1500, 0, 0, 100, 0, 0, 0, 0, 38, 0},
      {"no peace points in year 0", {}, 0, 40, 0, 0, 0, 100, 0, 0, 0, 0, 8, 0},
      {"none before year 0", {}, 0, 40, -200, 0, 0, 100, 0, 0, 0, 0, 8, 0},
      {"future advances 5 each", {}, 0, 0, -1000, 3, 0, 100, 0, 0, 0, 0, 23, 0},
      {"conquest at turn 300 with 5 computer nations", {}, 0, 0, -1000, 0, 5, 300, 1, 0, 0, 0, 1400, 0},
      {"a conquest below the total leaves it", {}, 0, 0, -1000, 300, 5, 300, 1, 0, 0, 0, 1508, 0},
      {"a conquest replaces a total of 0", {}, 34, 0, -1000, 0, 0, 750, 1, 0, 0, 0, 0, 0},
      {"the spaceship before its arrival year: shown, not added", {}, 0, 0, 1900, 0, 0, 100, 0, 4, 80, 1950, 8, 0},
      {"the spaceship in its arrival year: 160", {}, 0, 0, 1950, 0, 0, 100, 0, 4, 80, 1950, 168, 0},
      {"no habitation, no spaceship", {}, 0, 0, 1950, 0, 0, 100, 0, 0, 80, 1950, 8, 0},
  };
  city(0, 3, 1, 1);
  city(1, 5, 1, 1);
  city(100, 4, 0, 0, 0, 0, kScoreRival);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) set_word(gg::g_wonderCities, w, -1);
    for (const auto& [w, c] : k.wonders) set_word(gg::g_wonderCities, w, c);
    set_word(gg::g_pollutedTileCount, 0, k.polluted);
    set_word(gg::g_peaceTurns, 0, k.peace);
    set_word(gg::g_gameYear, 0, k.year);
    set_word(gg::g_futureTechCount, 0, k.future);
    set_word(gg::g_numAiOpponents, 0, k.opponents);
    set_word(gg::g_gameTurn, 0, k.turn);
    set_word(gg::g_conquestVictory, 0, k.conquest);
    set_word(gg::g_spaceshipHabitation, kHuman, k.habitation);
    set_word(gg::g_humanSpaceshipSuccessPct, 0, k.percent);
    set_word(gg::g_spaceshipArrivalYear, kHuman, k.arrival);
    set_word(gg::g_lastQorScore, 0, -5);
    EXPECT_EQ(score(0), k.score);
    EXPECT_EQ(word(gg::g_qorScoreTotal), k.score);
    EXPECT_EQ(word(gg::g_lastQorScore), k.score);
    EXPECT_EQ(word(gg::g_scoreCitizenPoints), 8);
    EXPECT_EQ(word(gg::g_scoreWonderPoints), k.wonder_points);
    EXPECT_TRUE(drawn_.empty()) << "the silent mode draws nothing";
    EXPECT_TRUE(entries(VM_FROM(OpenReportScreenWithHeader)).empty());
    EXPECT_TRUE(entries(VM_FROM(DrawScoreCitizenIcon)).empty());
    EXPECT_TRUE(pages_.empty());
  }
  // An obsolete wonder still counts.
  for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) set_word(gg::g_wonderCities, w, -1);
  set_word(gg::g_wonderCities, 3, 0);
  set_word(gg::g_wonderObsoleteAdvance, 3, 10);
  know(kScoreRival, {10});
  set_word(gg::g_conquestVictory, 0, 0);
  set_word(gg::g_spaceshipHabitation, kHuman, 0);
  set_word(gg::g_gameYear, 0, -1000);
  ASSERT_EQ(call_(QorHasActiveWonder, VM_FN(QorHasActiveWonder), w(kHuman), w(3)), 0u) << "obsolete";
  EXPECT_EQ(score(0), 28);
}

// The cities are counted with the nation's tax at 6 - science (luxuries at four tenths), the rate
// restored after; only the nation's own live cities are counted.
TEST_F(CityScoreTest, TheCitiesAreCountedAtFourTenthsLuxury) {
  city(0, 3, 1, 1);
  city(4, 5, 1, 1);
  city(100, 4, 2, 0, 0, 0, kScoreRival);
  city(6, 2, 0, 0);
  city_record(6).set_status(255);
  set_word(gg::g_taxRate, kHuman, 3);
  set_word(gg::g_scienceRate, kHuman, 5);
  EXPECT_EQ(score(0), 8);
  EXPECT_EQ(taxes_, (std::vector<int16_t>{1, 1}));
  EXPECT_EQ(word(gg::g_taxRate, kHuman), 3);
  std::vector<int16_t> counted;
  for (const Entry& e : entries(VM_FROM(ProcessCity))) {
    counted.push_back(e.words[0]);
    EXPECT_EQ(e.words[1], -1) << "compute only";
  }
  EXPECT_EQ(counted, (std::vector<int16_t>{0, 4}));
}

// The shown screen: the figures of each city in their order (happy, content, unhappy, then the
// specialists by kind), the points lines with their places and colours, the wonders two to a row
// with their icons and names, and the bar at the foot; closed with one wait.
TEST_F(CityScoreTest, TheShownScreen) {
  city(0, 4, 1, 1);
  city(1, 5, 2, 1, 1, 2);  // one specialist, of kind 2
  for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) set_word(gg::g_wonderCities, w, -1);
  set_word(gg::g_wonderCities, 3, 0);
  set_word(gg::g_wonderCities, 7, 1);
  set_word(gg::g_wonderCities, 5, 128);
  set_word(gg::g_spaceshipHabitation, kHuman, 4);
  set_word(gg::g_humanSpaceshipSuccessPct, 0, 80);
  set_word(gg::g_spaceshipArrivalYear, kHuman, 1990);
  set_word(gg::g_gameYear, 0, 1500);
  set_word(gg::g_pollutedTileCount, 0, 3);
  set_word(gg::g_peaceTurns, 0, 10);
  set_word(gg::g_futureTechCount, 0, 2);
  EXPECT_EQ(score(1), 60);
  ASSERT_EQ(entries(VM_FROM(OpenReportScreenWithHeader)).size(), 1u);
  EXPECT_EQ(entries(VM_FROM(OpenReportScreenWithHeader))[0].words[2], 3) << "the header's colour";
  EXPECT_EQ(first_text(VM_FROM(OpenReportScreenWithHeader)), GameRules::kScoreHeader);
  std::vector<int16_t> figures;
  for (const Entry& e : entries(VM_FROM(DrawScoreCitizenIcon))) figures.push_back(e.words[0]);
  EXPECT_EQ(figures, (std::vector<int16_t>{0, 2, 3, 4, 0, 1, 2, 4, 7}));
  std::vector<std::vector<int16_t>> shapes;
  for (uint16_t i = 0; i < 9; ++i)
    shapes.push_back({static_cast<int16_t>(16 + 8 * i), 38, static_cast<int16_t>(gg_read16(gg::g_citizenShapes, figures[i]))});
  EXPECT_EQ(shape_draws(), shapes) << "a row at 26 + 12";
  EXPECT_EQ(word(gg::g_scoreRowSpacing), 12);
  const std::vector<Line> expected = {
      {"Avar" + std::string(GameRules::kScoreCitizensMiddle) + "10" + GameRules::kScoreCitizensTail, 16, 26, 15},
      {"Won27", 40, 70, 14},
      {"Won31", 192, 70, 14},
      {"Avar" + std::string(GameRules::kScoreWondersMiddle) + "40" + GameRules::kScoreWondersTail, 16, 56, 15},
      {std::string(GameRules::kScoreSpaceshipHead) + "160" + GameRules::kScoreSpaceshipNotYet +
           GameRules::kScoreSpaceshipTail, 16, 82, 15},
      {std::string(GameRules::kScorePollutionHead) + "-30" + GameRules::kScorePollutionTail + GameRules::kScorePeaceHead +
           "30" + GameRules::kScorePeaceTail + GameRules::kScoreFutureHead + "10" + GameRules::kScoreFutureTail,
       16, 92, 15},
      {std::string(GameRules::kScoreTotal) + "60", 16, 102, 15}};
  EXPECT_EQ(drawn_, expected);
  EXPECT_EQ(words_of(VM_FROM(DrawImprovementIconLogical), 3),
            (std::vector<std::vector<int16_t>>{{27, 16, 68}, {31, 168, 68}}));
  std::vector<std::vector<int16_t>> bars;
  for (const Entry& e : entries(VM_FROM(FillRectLogical))) bars.push_back({e.words[2], e.words[3], e.words[4], e.words[5], e.words[6]});
  EXPECT_EQ(bars, (std::vector<std::vector<int16_t>>{{35, 192, 250, 7, 8}, {35, 192, 15, 7, 11}}));
  EXPECT_EQ(entries(VM_FROM(CloseReportScreen)).size(), 1u);
  ASSERT_EQ(pages_.size(), 1u) << "one wait";
  // The bar as the player sees it: 15 logical units of colour 11 on colour 8 (port pixels 56-79).
  const auto at = [&](int32_t x, int32_t y) { return pages_[0][static_cast<size_t>(y * 512 + x)]; };
  EXPECT_EQ(at(60, 310), at(70, 310));
  EXPECT_NE(at(60, 310), at(100, 310));
  EXPECT_EQ(at(100, 310), at(400, 310));
}

// Rows tighten until the screen fits above logical y 186: with 21 wonders and 70 citizens the rows
// come to 7 and the icons to half size (one lower); a silent call keeps the spacing it finds and,
// when its total does not fit, counts again one row tighter.
TEST_F(CityScoreTest, TheLayoutTightensItsRows) {
  for (uint16_t c = 0; c < 7; ++c) city(c, 10, 0, 0);
  for (uint16_t w = 1; w <= 21; ++w) set_word(gg::g_wonderCities, w, w % 7);
  EXPECT_EQ(score(1), 70 + 420);
  EXPECT_EQ(word(gg::g_scoreRowSpacing), 7);
  EXPECT_EQ(words_of(VM_FROM(SetTileScale), 2), (std::vector<std::vector<int16_t>>{{1, 2}, {1, 1}}));
  const auto icons = words_of(VM_FROM(DrawImprovementIconLogical), 3);
  ASSERT_EQ(icons.size(), 21u);
  // Figures in rows at 33 and 40; the wonders' line at 58, their rows 9 apart from 67, one lower.
  EXPECT_EQ(icons.front(), (std::vector<int16_t>{25, 16, 68}));
  EXPECT_EQ(icons[1], (std::vector<int16_t>{26, 168, 68}));
  EXPECT_EQ(icons.back(), (std::vector<int16_t>{45, 16, 158}));
  EXPECT_EQ(drawn_.back(), (Line{std::string(GameRules::kScoreTotal) + "490", 16, 169, 15}));
  EXPECT_TRUE(entries(VM_FROM(DrawReportHeader)).size() == 1u) << "the first header only";

  // Silently from 13: 13, 12, 11 and 10 do not fit (the total's line at 56 + 11 x (spacing + 2)), 9 does.
  set_word(gg::g_scoreRowSpacing, 0, 13);
  EXPECT_EQ(score(0), 490);
  EXPECT_EQ(word(gg::g_scoreRowSpacing), 9);
  EXPECT_EQ(entries(VM_FROM(ProcessCity)).size(), 5u * 7u) << "five passes";
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(score(0), 490);
  EXPECT_EQ(word(gg::g_scoreRowSpacing), 9) << "kept";
  EXPECT_EQ(entries(VM_FROM(ProcessCity)).size(), 7u);

  // Twenty wonders at spacing 11 put the total's line at 56 + 10 x 13 = 186 exactly: too low.
  set_word(gg::g_wonderCities, 21, -1);
  set_word(gg::g_scoreRowSpacing, 0, 11);
  EXPECT_EQ(score(0), 470);
  EXPECT_EQ(word(gg::g_scoreRowSpacing), 10);
}

// Once the game has ended (nation 0's spaceship bit), a shown score is the notice and 0; a silent
// one counts as ever.
TEST_F(CityScoreTest, TheEndOfGameNotice) {
  city(0, 3, 1, 1);
  city(1, 5, 1, 1);
  set_word(gg::g_spaceshipFlags, 0, 0x0100);
  EXPECT_EQ(score(1), 0);
  EXPECT_EQ(word(gg::g_qorScoreTotal), 0);
  EXPECT_EQ(drawn_, (std::vector<Line>{{GameRules::kScoreEndedNotice, 160, 100, 15}}));
  EXPECT_TRUE(entries(VM_FROM(ProcessCity)).empty());
  EXPECT_EQ(entries(VM_FROM(CloseReportScreen)).size(), 1u);
  EXPECT_EQ(score(0), 8);
  set_word(gg::g_spaceshipFlags, 0, 0x0200);
  EXPECT_EQ(score(1), 8) << "another nation's bit is no notice";
}

// With no human (nation -1) there is no nation to score: 0, and no screen opened.
TEST_F(CityScoreTest, NoNationScoresNothing) {
  city(0, 3, 1, 1);
  entries_.clear();
  EXPECT_EQ(call_(ShowQorvaniaScore, VM_FN(ShowQorvaniaScore), w(0xFFFF), w(1)), 0u);
  EXPECT_TRUE(entries(VM_FROM(OpenReportScreenWithHeader)).empty());
  EXPECT_TRUE(entries(VM_FROM(ProcessCity)).empty());
}

// A row holds 35 figures: the 36th starts the next row at 16, or at 20 when the row's y has bit 3;
// rows past y 160 are placed but not drawn.
TEST_F(CityScoreTest, TheCitizenFiguresRows) {
  set_word(gg::g_scoreRowSpacing, 0, 10);
  set_word(gg::g_scoreIconX, 0, 999);
  set_word(gg::g_scoreIconY, 0, 26);
  std::vector<std::vector<int16_t>> places;
  for (int i = 0; i < 37; ++i) {
    call_(DrawScoreCitizenIcon, VM_FN(DrawScoreCitizenIcon), w(static_cast<uint16_t>(i % 9)));
    places.push_back({word(gg::g_scoreIconX), word(gg::g_scoreIconY)});
  }
  EXPECT_EQ(places[0], (std::vector<int16_t>{16, 36}));
  EXPECT_EQ(places[34], (std::vector<int16_t>{288, 36}));
  EXPECT_EQ(places[35], (std::vector<int16_t>{20, 46})) << "46 has bit 3";
  EXPECT_EQ(places[36], (std::vector<int16_t>{28, 46}));
  // A row from 20 holds 35 too: its last figure at 292.
  set_word(gg::g_scoreIconX, 0, 20 + 33 * 8);
  call_(DrawScoreCitizenIcon, VM_FN(DrawScoreCitizenIcon), w(0));
  EXPECT_EQ(word(gg::g_scoreIconX), 292);
  EXPECT_EQ(word(gg::g_scoreIconY), 46);
  set_word(gg::g_scoreIconX, 0, 290);
  set_word(gg::g_scoreIconY, 0, 150);
  entries_.clear();
  call_(DrawScoreCitizenIcon, VM_FN(DrawScoreCitizenIcon), w(3));
  EXPECT_EQ(word(gg::g_scoreIconY), 160);
  EXPECT_EQ(word(gg::g_scoreIconX), 16);
  EXPECT_EQ(shape_draws(), (std::vector<std::vector<int16_t>>{{16, 160, static_cast<int16_t>(gg_read16(gg::g_citizenShapes, 3))}}));
  call_(DrawScoreCitizenIcon, VM_FN(DrawScoreCitizenIcon), w(3));
  call_(DrawScoreCitizenIcon, VM_FN(DrawScoreCitizenIcon), w(3));
  entries_.clear();
  set_word(gg::g_scoreIconX, 0, 290);
  call_(DrawScoreCitizenIcon, VM_FN(DrawScoreCitizenIcon), w(3));
  EXPECT_EQ(word(gg::g_scoreIconY), 170);
  EXPECT_TRUE(shape_draws().empty()) << "past y 160";
}

}  // namespace
