// The ranking reports on the reports' fixture: the historian's draws, ranking, hidden lines and
// points; the power graph's axis, scale and legend; the demographics' figures for chosen worlds (the
// cities' figures set where ProcessCity leaves them), the rank and the best nation's line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/gr/gr_screen_text.h"
#include "game/reports/reports_history.h"
#include "machine/runtime/rt_dgroup.h"
#include "reports_fixture.h"
#include "units_rand_model.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_draw_target.h"

namespace {

class HistoryTest : public ReportsTest {
 protected:
  // The figures a city's computation leaves, where a test gives them.
  struct Figures {
    int16_t food = 0, shields = 0, trade = 0, tax = 0, luxury = 0, divisor = 1, factor = 0;
  };

  void SetUp() override {
    ReportsTest::SetUp();
    ASSERT_GE(probe_add_listener(ProbeListener{nullptr, &HistoryTest::on_history_call, this}), 0);
    // The game's own colour table holds the colours the fixture gave the palette, so that a pen made
    // from a colour index draws in that index.
    const uint16_t block = gg_read16(gg::g_hGodLogPalette);
    ASSERT_NE(block, 0u);
    const FarPtr entries = GlobalLock(block);
    for (uint32_t i = 10; i < 236; ++i)
      vm_write32(vm_far_add(entries, 4 + 4 * (i - 10)), (i * 37 % 200 + 40) | (i * 91 % 200 + 40) << 8 | (i * 53 % 200 + 40) << 16);
    GlobalUnlock(block);
  }
  static void on_history_call(void* context, const CallEvent& e) {
    auto* self = static_cast<HistoryTest*>(context);
    if (e.callee == VM_FROM(CloseReportScreen) && e.phase == 1) {
      // The pen's place in the report port's DC as the drawing left it.
      const W16Dc* d = w16_dc_record(static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2))));
      self->pen_ = d != nullptr ? std::array<int16_t, 2>{d->x, d->y} : std::array<int16_t, 2>{-1, -1};
    }
    if (e.callee != VM_FROM(ProcessCity)) return;
    if (e.phase == 1) self->city_ = arg(e, 0);
    if (e.phase != 2) return;
    const auto f = self->figures_.find(self->city_);
    if (f == self->figures_.end()) return;
    gg_write16(gg::g_cityYields, 0, static_cast<uint16_t>(f->second.food));
    gg_write16(gg::g_cityShieldTotal, 0, static_cast<uint16_t>(f->second.shields));
    gg_write16(gg::g_cityTrade, 0, static_cast<uint16_t>(f->second.trade));
    gg_write16(gg::g_cityTax, 0, static_cast<uint16_t>(f->second.tax));
    gg_write16(gg::g_cityLuxury, 0, static_cast<uint16_t>(f->second.luxury));
    gg_write16(gg::g_cityShieldPollutionDivisor, 0, static_cast<uint16_t>(f->second.divisor));
    gg_write16(gg::g_cityPopPollutionFactor, 0, static_cast<uint16_t>(f->second.factor));
    gg_write16(gg::g_cityHappyCount, 0, 0);
    gg_write16(gg::g_cityUnhappyCount, 0, 0);
  }

  // The runtime's generator and RandomBelow on it, apart from the machine.
  using Rand = UnitsRandModel;
  static void seed(uint32_t s) { vm_write32(vm_far(kVmDataSelector, kRtRandSeedOffset), s); }
  // A seed whose first draw of 5 is the category.
  static uint32_t seed_for(int16_t category) {
    for (uint32_t s = 1;; ++s)
      if (Rand{s}.below(5) == category) return s;
  }
  static void contact(uint32_t h, uint32_t n) { gg_write16(gg::g_diplomacyStatus, 8 * h + n, 0x40); }
  void no_cities() {
    for (uint32_t c = 0; c < 128; ++c) city_record(c).set_status(255);
  }
  std::vector<Line> lines_at(int16_t x) const {
    std::vector<Line> out;
    for (const Line& l : lines_)
      if (l.x == x) out.push_back(l);
    return out;
  }

  std::map<int16_t, Figures> figures_;
  int16_t city_ = -1;
  std::array<int16_t, 2> pen_{};
};

// ---- the historian ----------------------------------------------------------------------------

TEST_F(HistoryTest, TheHistorianDrawsTheCategoryFirstAndTheHistorianSecond) {
  no_cities();
  for (const uint32_t s : {1u, 77u, 4242u}) {
    seed(s);
    Rand model{s};
    const int16_t category = model.below(5), historian = model.below(4);
    lines_of(ShowHistorianReport, VM_FN(ShowHistorianReport));
    EXPECT_EQ(call_.draws(), 2u) << s;
    ASSERT_GE(lines_.size(), 2u);
    EXPECT_EQ(lines_[0], (Line{"Hist" + std::to_string(historian) + "[3B54]", 160, 4, 15})) << s;
    EXPECT_EQ(lines_[1], (Line{"<Cat" + std::to_string(category) + "[3B77]", 160, 12, 15})) << s;
  }
}

TEST_F(HistoryTest, TheRankingPlacesTiesLaterLeavesHiddenLinesOutAndScoresEveryPlace) {
  no_cities();
  world().alive(0x1F);  // nations 1-4
  set_word(gg::g_difficultyLevel, 0, 1);
  const int16_t treasury[8] = {999, 100, 300, 300, -5, 999, 999, 999};
  for (uint32_t n = 0; n < 8; ++n) set_word(gg::g_treasury, n, treasury[n]);
  for (uint32_t n = 0; n < 8; ++n) set_word(gg::g_historianPoints, n, 10 * static_cast<int32_t>(n));
  contact(kHuman, 3);  // none with nation 2
  seed(seed_for(0));
  entries_.clear();
  lines_of(ShowHistorianReport, VM_FN(ShowHistorianReport));
  const std::vector<Line> expected = {
      {"1[3B94]Adj0[3B9B]" + std::string(GameRules::kPluralNames[3]) + ".", 40, 37, 15},
      {"3[3B94]Adj2[3B9B]" + std::string(GameRules::kPluralNames[1]) + ".", 40, 61, 15},
  };
  EXPECT_EQ(lines_at(40), expected) << "nation 3 before 2 on the tie; 2 hidden without a gap; 4 never placed";
  const int16_t points[8] = {1, 10 + 5, 20 + 6, 30 + 7, 40, 50, 60, 70};
  for (uint32_t n = 0; n < 8; ++n) EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_historianPoints, n)), points[n]) << n;
  std::vector<std::array<int16_t, 5>> frames;
  for (const Entry& e : entries(VM_FROM(FrameRectLogical))) frames.push_back({e.words[0], e.words[1], e.words[2], e.words[3], e.words[4]});
  EXPECT_EQ(frames, (std::vector<std::array<int16_t, 5>>{{8, 30, 303, 17, 19}, {8, 54, 303, 17, 17}}));
  std::vector<std::array<int16_t, 3>> palaces;
  for (const Entry& e : entries(VM_FROM(DrawMiniPalace))) palaces.push_back({e.words[0], e.words[2], e.words[3]});
  EXPECT_EQ(palaces, (std::vector<std::array<int16_t, 3>>{{3, 352, 44}, {1, 352, 83}}));
  ASSERT_EQ(pages_.size(), 1u);
  expect_page(pages_[0], "report_historian.png");

  // At the easiest level every line shows.
  set_word(gg::g_difficultyLevel, 0, 0);
  seed(seed_for(0));
  lines_of(ShowHistorianReport, VM_FN(ShowHistorianReport));
  EXPECT_EQ(lines_at(40).size(), 3u);
  EXPECT_EQ(static_cast<int16_t>(gg_read16(gg::g_historianPoints, 0)), 2);
}

TEST_F(HistoryTest, TheCategoriesCountCitiesAndAdvances) {
  report_world(2);  // the human's sizes 1 and 2; nations 2 to 4 one city of 3
  world().alive(0x0F);
  for (uint16_t c : {0, 1, 100, 101}) moods_[static_cast<int16_t>(c)] = {1, 0};
  know(2, {0, 1, 2});
  know(3, {0});
  struct Case {
    int16_t category;
    std::vector<uint32_t> order;  // nations by place
  };
  // Sizes and moods: 1 + 1 + 2 + 1 = 5 for the human, 3 + 1 = 4 for 2 and 3; sizes 3 each; advances
  // 0, 3 and 1. Ties go to the later nation.
  for (const Case& c : {Case{3, {1, 3, 2}}, Case{4, {3, 2, 1}}, Case{2, {2, 3, 1}}}) {
    set_word(gg::g_difficultyLevel, 0, 0);
    seed(seed_for(c.category));
    lines_of(ShowHistorianReport, VM_FN(ShowHistorianReport));
    std::vector<uint32_t> order;
    for (const Line& l : lines_at(40))
      for (uint32_t n = 1; n < 8; ++n)
        if (l.text.find(GameRules::kPluralNames[n]) != std::string::npos) order.push_back(n);
    EXPECT_EQ(order, c.order) << c.category;
  }
}

// ---- the power graph --------------------------------------------------------------------------

TEST_F(HistoryTest, ThePowerGraphsAxisFollowsTheTurn) {
  world().alive(0x07);
  set_word(gg::g_numAiOpponents, 0, 1);
  struct Case {
    int16_t turn;
    std::vector<int16_t> grid;  // x of the vertical lines
    std::vector<Line> labels;
    std::array<int16_t, 2> pen;  // where the last nation's line ends: its start without samples
  };
  std::vector<int16_t> to_600;
  for (int16_t t = 0; t <= 600; t = static_cast<int16_t>(t + 50)) to_600.push_back(static_cast<int16_t>(t / 2 + 4));
  const Case cases[] = {
      {0, {4}, {{"4000BT", 0, 194, 15}}, {6, 300}},
      {651, to_600, {{"4000BT", 0, 194, 15}, {"2000BT", 50, 194, 15}, {"0AT", 100, 194, 15}, {"1500AT", 150, 194, 15},
                     {"1850AT", 200, 194, 15}, {"1950AT", 250, 194, 15}, {"2050AT", 300, 194, 15}},
       {(32 * 149 + 64) / 10, (189 - 0) * 16 / 10}},
  };
  for (const Case& c : cases) {
    set_word(gg::g_gameTurn, 0, c.turn);
    entries_.clear();
    lines_of(ShowPowerGraph, VM_FN(ShowPowerGraph));
    std::vector<int16_t> grid;
    for (const Entry& e : entries(VM_FROM(DrawScreenLine))) {
      EXPECT_EQ(e.words[0], e.words[2]);
      EXPECT_EQ((std::array<int16_t, 3>{e.words[1], e.words[3], e.words[4]}), (std::array<int16_t, 3>{9, 191, 8}));
      grid.push_back(e.words[0]);
    }
    EXPECT_EQ(grid, c.grid) << c.turn;
    std::vector<std::string> labels, expected;
    for (const Line& l : lines_)
      if (l.y == 194) labels.push_back(l.text + "@" + std::to_string(l.x) + "/" + std::to_string(l.colour));
    for (const Line& l : c.labels) expected.push_back(l.text + "@" + std::to_string(l.x) + "/" + std::to_string(l.colour));
    EXPECT_EQ(labels, expected) << c.turn;
    EXPECT_EQ(pen_, c.pen) << c.turn;
    EXPECT_EQ(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 16)), 1u) << "the font back to 1";
  }
}

TEST_F(HistoryTest, ThePowerGraphScalesToItsHighestSampleAndKeepsDestroyedNations) {
  world().alive(0x0B);        // nations 1 and 3 (2 destroyed)
  set_word(gg::g_numAiOpponents, 0, 1);  // nations up to 2 belong to the game, 3 is alive
  set_word(gg::g_gameTurn, 0, 651);
  for (uint32_t s = 0; s < 150; ++s) {
    gg_write8(gg::g_powerHistory, 8 * s + 1, 50);
    gg_write8(gg::g_powerHistory, 8 * s + 2, 25);
    gg_write8(gg::g_powerHistory, 8 * s + 3, s == 149 ? 40 : 10);
    gg_write8(gg::g_powerHistory, 8 * s + 5, 200);  // nation 5 is not in the game: no line, no scale
  }
  lines_of(ShowPowerGraph, VM_FN(ShowPowerGraph));
  std::vector<Line> legend;
  for (const Line& l : lines_)
    if (l.x == 8) legend.push_back(l);
  EXPECT_EQ(legend, (std::vector<Line>{{GameRules::kAdjectives[1], 8, 12, 17}, {GameRules::kAdjectives[2], 8, 20, 18},
                                       {GameRules::kAdjectives[3], 8, 28, 19}}));
  ASSERT_EQ(pages_.size(), 1u);
  const std::vector<uint8_t>& page = pages_[0];
  expect_page(page, "report_power_graph.png");
  // A line's pixel is its pen's colour, the background a pixel away from it.
  const auto line_at = [](const std::vector<uint8_t>& p, int32_t x, int32_t y) {
    return p[static_cast<size_t>(y * 512 + x)] != p[static_cast<size_t>((y + 3) * 512 + x)];
  };
  // Sample 10 at x (320 + 64) / 10 = 38: 50 at the frame's top (y 14), 25 at half height (y 158).
  EXPECT_TRUE(line_at(page, 40, 14));
  EXPECT_TRUE(line_at(page, 40, 158)) << "the destroyed nation 2's line";
  EXPECT_FALSE(line_at(page, 40, 86));
  EXPECT_TRUE(line_at(page, 100, (189 - 10 * 180 / 50) * 16 / 10)) << "nation 3, alive";
  EXPECT_FALSE(line_at(page, 100, 14 + 40)) << "no line of the nation outside the game";

  // A sample above 50 becomes the scale: 100 at the top, 50 at half height.
  gg_write8(gg::g_powerHistory, 8 * 10 + 1, 100);
  lines_of(ShowPowerGraph, VM_FN(ShowPowerGraph));
  ASSERT_EQ(pages_.size(), 2u);
  EXPECT_NE(pages_[1][14 * 512 + 38], pages_[1][14 * 512 + 32]) << "the peak's vertex at the top";
  EXPECT_TRUE(line_at(pages_[1], 50, 158));
  EXPECT_FALSE(line_at(pages_[1], 50, 14));
}

// ---- the demographics -------------------------------------------------------------------------

TEST_F(HistoryTest, TheDemographicsFiguresOfChosenWorlds) {
  no_cities();
  world().alive(0xFE);
  know(2, {0, 22, 30, 13, 10});
  // Nation 3: 40 citizens and a food surplus of 27: w = 40 x 27 / 40 + 20 = 47.
  world().city(0, 10, 10, 3, 39);
  figures_[0] = {105, 0, 0, 0, 0, 1, 0};
  // Nation 4: 10 citizens, tax and luxury 2000, 20 advances.
  world().city(1, 12, 10, 4, 9);
  figures_[1] = {18, 0, 0, 2000, 0, 1, 0};
  set_word(gg::g_qorTechCount, 4, 20);
  // Nation 5: 661 citizens; nation 6: 930, so that 50 x 930 wraps to -19,036 and v = -20.
  uint16_t slot = 2;
  for (int i = 0; i < 6; ++i, ++slot) world().city(slot, static_cast<uint16_t>(2 * slot), 20, 5, 110);
  for (int i = 0; i < 8; ++i, ++slot) world().city(slot, static_cast<uint16_t>(2 * slot), 30, 6, i == 0 ? 117 : 116);
  for (uint16_t c = 2; c < slot; ++c) figures_[static_cast<int16_t>(c)] = {static_cast<int16_t>(2 * city_record(c).size()), 0, 0, 0, 0, 1, 0};
  struct Case {
    uint16_t nation;
    int16_t y;
    std::string text;
  };
  const Case cases[] = {
      {1, 24, "0%"},           {1, 84, "4%"},           {1, 96, "50%"},         {1, 120, "21[3C7C]"},
      {1, 132, "2.0[3C97]"},   {2, 84, "64%"},          {2, 96, "25%"},         {2, 120, "33[3C7C]"},
      {3, 132, "4.7[3C97]"},   {4, 156, "4000[3CCF]"},  {5, 24, "-49%"},        {5, 96, "-49%"},
      {5, 120, "20[3C7C]"},    {6, 96, "-20%"},         {6, 120, "20[3C7C]"},
  };
  std::map<uint16_t, std::vector<Line>> values;
  for (const Case& c : cases) {
    if (values.count(c.nation) == 0) {
      lines_of(ShowDemographicsReport, VM_FN(ShowDemographicsReport), w(c.nation));
      values[c.nation] = lines_at(104);
      EXPECT_EQ(values[c.nation].size(), 13u) << c.nation;
    }
    bool found = false;
    for (const Line& l : values[c.nation])
      if (l.y == c.y) {
        EXPECT_EQ(l.text, c.text) << "nation " << c.nation << " row " << c.y;
        found = true;
      }
    EXPECT_TRUE(found) << "nation " << c.nation << " row " << c.y;
  }
}

TEST_F(HistoryTest, TheRankCountsOnlyHigherLivingNationsAndTheBestLineNeedsContact) {
  world().alive(0x1F);  // nations 1-4; 5 holds the highest figure but is dead
  struct Case {
    const char* what;
    int16_t y;
    bool contact_with_best;
    std::string rank, best;  // best: empty for no line
  };
  const Case cases[] = {
      {"higher is better: 30, 30 above 10", 60, true, "3rd", "(" + std::string(GameRules::kPluralNames[2]) + ": 30u)"},
      {"lower is better: only 5 below 10", -60, true, "2nd", "(" + std::string(GameRules::kPluralNames[4]) + ": 5u)"},
      {"no contact with the best", 60, false, "3rd", ""},
  };
  for (const Case& c : cases) {
    set_word(gg::g_diplomacyStatus, 8 * kHuman + 2, c.contact_with_best ? 0x40 : 0);
    set_word(gg::g_diplomacyStatus, 8 * kHuman + 4, c.contact_with_best ? 0x40 : 0);
    call_(OpenBlankReportScreen, VM_FN(OpenBlankReportScreen), w(0));
    const FarPtr values = scratch(0xC800), unit = scratch(0xC820);
    const int16_t v[8] = {0, 10, 30, 30, 5, 99, 0, 0};
    for (uint32_t n = 0; n < 8; ++n) vm_write16(vm_far_add(values, 2 * n), static_cast<uint16_t>(v[n]));
    vm_write_bytes(unit, "u", 2);
    lines_of(DrawDemographicsRank, VM_FN(DrawDemographicsRank), Dword{values}, w(c.y), Dword{unit});
    const int16_t at = static_cast<int16_t>(c.y < 0 ? -c.y : c.y);
    ASSERT_FALSE(lines_.empty()) << c.what;
    EXPECT_EQ(lines_[0], (Line{c.rank, 192, at, 15})) << c.what;
    if (c.best.empty()) {
      EXPECT_EQ(lines_.size(), 1u) << c.what;
    } else {
      ASSERT_EQ(lines_.size(), 2u) << c.what;
      EXPECT_EQ(lines_[1].text, c.best) << c.what;
      put_text(0xC840, c.best);
      const auto width = static_cast<int16_t>(call_(GetScreenTextWidth, VM_FN(GetScreenTextWidth), Dword{scratch(0xC840)}));
      EXPECT_EQ(lines_[1].x + width, 318) << c.what << ": right-aligned";
      EXPECT_EQ(lines_[1].colour, c.y < 0 ? 20 : 18) << c.what;
    }
    if (c.y < 0) {
      EXPECT_EQ(static_cast<int16_t>(vm_read16(vm_far_add(values, 2 * 5))), 99) << "a dead nation is not negated";
    }
    call_(CloseReportScreen, VM_FN(CloseReportScreen));
  }
}

TEST_F(HistoryTest, TheDemographicsReportAsShown) {
  report_world(3);
  world().alive(0x1F);
  contact(kHuman, 2);
  for (int16_t c : {0, 1, 2, 100, 101, 102}) figures_[c] = {static_cast<int16_t>(6 + c % 7), 4, 5, 3, 1, 1, 2};
  lines_of(ShowDemographicsReport, VM_FN(ShowDemographicsReport), w(kHuman));
  std::vector<int16_t> labels;
  for (const Line& l : lines_at(8)) labels.push_back(l.y);
  EXPECT_EQ(labels, (std::vector<int16_t>{24, 36, 48, 60, 72, 84, 96, 108, 120, 132, 144, 156, 168}));
  ASSERT_EQ(pages_.size(), 1u);
  expect_page(pages_[0], "report_demographics.png");
}

}  // namespace
