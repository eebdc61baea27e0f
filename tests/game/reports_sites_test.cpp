// The places inside the advisors' and the world reports that the 68000-edition presentations redraw
// the reports by: every report makes its watched calls with exactly these return addresses, not its
// own entry's.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "game/cities/cities_score.h"
#include "game/reports/reports_history.h"
#include "reports_fixture.h"

namespace {

class ReportSitesTest : public ReportsTest {
 protected:
  // Enough cities of the human's for a second page of the trade, attitude and city status reports.
  static constexpr uint16_t kPagedCities = 21;
  void relate(uint16_t a, uint16_t b, uint16_t v) { gg_write16(gg::g_diplomacyStatus, 8u * a + b, v); }
  void SetUp() override {
    ReportsTest::SetUp();
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &ReportSitesTest::on_any_call, this}), 0);
  }
  // Entries and exits both: some calls are watched on their exit only.
  static void on_any_call(void* context, const CallEvent& e) {
    static_cast<ReportSitesTest*>(context)->calls_.push_back({e.callee, e.return_address});
  }
  bool called_from(uint32_t callee, uint32_t site) const {
    for (const auto& [c, ret] : calls_)
      if (c == callee && ret == site) return true;
    return false;
  }
  std::vector<std::pair<uint32_t, uint32_t>> calls_;
};

TEST_F(ReportSitesTest, EveryWatchedCallReturnsToItsOwnSite) {
  report_world(kPagedCities);
  set_word(gg::g_qorTechCount, kHuman, 1);
  set_word(gg::g_qorResearchProgress, kHuman, 3);  // the science report's marks
  city_record(0).set_improvements(city_record(0).improvements() | 0x8u);  // an improvement the attitude shows
  set_word(gg::g_unitsLost, 28 * kHuman + 3, 2);   // a casualties row
  for (const uint16_t n : {2, 3}) relate(kHuman, n, 0x40);  // dossiers to open
  for (uint32_t w = 1; w <= 8; ++w) set_word(gg::g_wonderCities, w, 0);  // two pages of wonders
  set_word(gg::g_scoreRowSpacing, 0, 13);
  set_word(gg::g_gameYear, 0, -1000);
  GameRules::install_city_screen_pieces();

  const auto science = [&] { call_(ShowScienceReport, VM_FN(ShowScienceReport), w(kHuman)); };
  const auto military = [&] { call_(ShowMilitaryReport, VM_FN(ShowMilitaryReport), w(kHuman)); };
  const auto trade = [&] { call_(ShowTradeReport, VM_FN(ShowTradeReport), w(kHuman)); };
  const auto attitude = [&] { call_(ShowAttitudeAdvisor, VM_FN(ShowAttitudeAdvisor), w(kHuman)); };
  const auto status = [&] { call_(ShowCityStatus, VM_FN(ShowCityStatus), w(kHuman)); };
  const auto intelligence = [&] {
    script_ = {key('2'), key(' '), key('9')};  // nation 2's dossier, its closing wait, then no dossier
    call_(ShowIntelligenceAdvisor, VM_FN(ShowIntelligenceAdvisor));
  };
  const auto fame = [&] { call_(ShowHallOfFame, VM_FN(ShowHallOfFame), w(0)); };
  const auto rating = [&] { call_(ShowQorvaniaRatingRanking, VM_FN(ShowQorvaniaRatingRanking), w(0), w(100)); };
  const auto top_five = [&] { call_(ShowTopFiveCities, VM_FN(ShowTopFiveCities)); };
  const auto score = [&] { call_(ShowQorvaniaScore, VM_FN(ShowQorvaniaScore), w(kHuman), w(1)); };
  const auto graph = [&] { call_(ShowPowerGraph, VM_FN(ShowPowerGraph)); };
  const auto wonders = [&] { call_(ShowWondersOfTheWorld, VM_FN(ShowWondersOfTheWorld)); };
  const auto historian = [&] { call_(ShowHistorianReport, VM_FN(ShowHistorianReport)); };

  struct Case {
    const char* what;
    std::function<void()> report;
    uint32_t callee, site;
  };
  const Case cases[] = {
      {"science: the bulb step's clamp", science, VM_FROM(ClampInt), 0x101804A9},
      {"science: the portrait", science, VM_FROM(DrawAdvisorPortrait), 0x101804F7},
      {"science: the research bar", science, VM_FROM(FillRectLogical), 0x1018051A},
      {"science: a bulb", science, VM_FROM(DrawMapSprite), 0x10180548},
      {"military: a row's line", military, VM_FROM(DrawScreenLine), 0x10180708},
      {"military: a unit", military, VM_FROM(DrawMapSprite), 0x10180732},
      {"military: the portrait", military, VM_FROM(DrawAdvisorPortrait), 0x10180962},
      {"military: the page shown", military, VM_FROM(CopyPortToWindow), 0x101809A2},
      {"military: the wait", military, VM_FROM(WaitForKeyOrClick), 0x101809AA},
      {"casualties: a row's line", military, VM_FROM(DrawScreenLine), 0x10180A4D},
      {"casualties: a unit", military, VM_FROM(DrawMapSprite), 0x10180A78},
      {"trade: the portrait", trade, VM_FROM(DrawAdvisorPortrait), 0x10180C52},
      {"trade: a full page shown", trade, VM_FROM(CopyPortToWindow), 0x10180CFA},
      {"trade: its wait", trade, VM_FROM(WaitForKeyOrClick), 0x10180D02},
      {"trade: a city", trade, VM_FROM(ProcessCity), 0x10180D25},
      {"intelligence: a nation's button", intelligence, VM_FROM(DrawBeveledLabelBox), 0x101815FE},
      {"intelligence: the list shown", intelligence, VM_FROM(CopyPortToWindow), 0x1018163E},
      {"intelligence: a dossier", intelligence, VM_FROM(ShowNestedQorDossier), 0x1018170C},
      {"attitude: a full page shown", attitude, VM_FROM(CopyPortToWindow), 0x10181E0A},
      {"attitude: its wait", attitude, VM_FROM(WaitForKeyOrClick), 0x10181E12},
      {"attitude: a city", attitude, VM_FROM(ProcessCity), 0x10181E35},
      {"attitude: its citizens", attitude, VM_FROM(DrawCityPeopleRow), 0x10181EA0},
      {"attitude: an improvement", attitude, VM_FROM(DrawImprovementIconLogical), 0x10181F10},
      {"city status: a full page shown", status, VM_FROM(CopyPortToWindow), 0x10182122},
      {"city status: its wait", status, VM_FROM(WaitForKeyOrClick), 0x1018212A},
      {"city status: a city", status, VM_FROM(ProcessCity), 0x1018214D},
      {"Hall of Fame: shown", fame, VM_FROM(CopyPortToWindow), 0x1080055A},
      {"Hall of Fame: its wait", fame, VM_FROM(WaitForKeyOrClick), 0x10800562},
      {"rating: its wait", rating, VM_FROM(WaitForKeyOrClick), 0x10800968},
      {"top five: a row's city", top_five, VM_FROM(ProcessCity), 0x10800BED},
      {"top five: its citizens", top_five, VM_FROM(DrawCityPeopleRow), 0x10800C5F},
      {"top five: its frame", top_five, VM_FROM(FrameRectLogical), 0x10800C99},
      {"score: the bar", score, VM_FROM(FillRectLogical), 0x10401AE9},
      {"score: the bar's total", score, VM_FROM(FillRectLogical), 0x10401B34},
      {"power graph: its frame", graph, VM_FROM(FrameRectLogical), 0x11880801},
      {"power graph: a grid line", graph, VM_FROM(DrawScreenLine), 0x11880844},
      {"wonders: a full page shown", wonders, VM_FROM(CopyPortToWindow), 0x11880BCD},
      {"wonders: its wait", wonders, VM_FROM(WaitForKeyOrClick), 0x11880BD5},
      {"wonders: a row's frame", wonders, VM_FROM(FrameRectLogical), 0x11880D2D},
      {"wonders: a row shortened", wonders, VM_FROM(TruncateStringToLogicalWidth), 0x11880D57},
      {"historian: a row's frame", historian, VM_FROM(FrameRectLogical), 0x118811D3},
  };
  for (const Case& c : cases) {
    calls_.clear();
    pages_.clear();
    c.report();
    EXPECT_TRUE(called_from(c.callee, c.site)) << c.what;
  }
}

}  // namespace
