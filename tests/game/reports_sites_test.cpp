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

// Runs one report per case and checks that a watched routine was called from the expected place in
// the code. The listener added in SetUp stores the callee and return address of each event in
// calls_; the test clears that list, runs the case's report and asks called_from for one pair. The
// world is filled beforehand with data for the optional rows, pages and lines, since a site is
// reached only when its report has something to draw there. The cases share that world, so a
// report that needs different data has to put the old data back.
class ReportSitesTest : public ReportsTest {
 protected:
  // Enough cities of the human's for a second page of the trade, attitude and city status reports.
  static constexpr uint16_t kPagedCities = 21;
  // The table is read as rows of eight, nation a choosing the row and b the column. Only the one
  // direction is written: relate(a, b, v) leaves the entry for b towards a as it was.
  void relate(uint16_t a, uint16_t b, uint16_t v) { gg_write16(gg::g_diplomacyStatus, 8u * a + b, v); }
  void SetUp() override {
    ReportsTest::SetUp();
    // The listener is a plain function with a context pointer, so this is handed over and cast
    // back in on_any_call. If it cannot be added, the test stops here, because calls_ would stay
    // empty and every case would fail for the wrong reason.
    ASSERT_EQ(probe_add_listener(ProbeListener{nullptr, &ReportSitesTest::on_any_call, this}), 0);
  }
  // Entries and exits both: some calls are watched on their exit only.
  static void on_any_call(void* context, const CallEvent& e) {
    // An event is stored without its kind, so a call watched at entry and exit may stand here
    // twice. That does no harm, as called_from asks only whether a pair occurs, not how often.
    static_cast<ReportSitesTest*>(context)->calls_.push_back({e.callee, e.return_address});
  }
  // Both halves must match in the same event. The right routine called from another site does not
  // count, nor does another routine returning to this site.
  bool called_from(uint32_t callee, uint32_t site) const {
    for (const auto& [c, ret] : calls_)
      if (c == callee && ret == site) return true;
    return false;
  }
  // Pairs of callee and return address, in the order the events came. They pile up across reports
  // until the test clears them.
  std::vector<std::pair<uint32_t, uint32_t>> calls_;
};

TEST_F(ReportSitesTest, EveryWatchedCallReturnsToItsOwnSite) {
  // The world is built first and the lines below adjust it. The later steps rely on its cities 0,
  // 1 and 2 being there to modify.
  report_world(kPagedCities);
  set_word(gg::g_qorTechCount, kHuman, 1);
  set_word(gg::g_qorResearchProgress, kHuman, 3);  // the science report's marks
  // The bit is added to the improvements the city already has, so the rest of its record stays as
  // report_world made it.
  city_record(0).set_improvements(city_record(0).improvements() | 0x8u);  // an improvement the attitude shows
  // Units are counted in rows of 28 per nation, so 28 * kHuman + 3 is the human's entry for unit
  // type 3. The count in production further down uses the same layout with type 1.
  set_word(gg::g_unitsLost, 28 * kHuman + 3, 2);   // a casualties row
  for (const uint16_t n : {2, 3}) relate(kHuman, n, 0x40);  // dossiers to open
  // Wonders 1 to 8 all go to city 0. Inside this loop w is the counter and hides the helper w()
  // that wraps call arguments, so the helper cannot be used in the body.
  for (uint32_t w = 1; w <= 8; ++w) set_word(gg::g_wonderCities, w, 0);  // two pages of wonders
  set_word(gg::g_scoreRowSpacing, 0, 13);
  set_word(gg::g_gameYear, 0, -1000);
  set_word(gg::g_futureTechCount, 0, 2);  // the score's line of other points
  set_word(gg::g_spaceshipHabitation, kHuman, 4);  // and its spaceship's line
  set_word(gg::g_humanSpaceshipSuccessPct, 0, 80);
  set_word(gg::g_gameTurn, 0, 120);  // the power graph's years
  city_record(1).set_status(city_record(1).status() | CITY_DISORDER);  // the trade report's note
  city_record(2).set_production(0xFE);  // an improvement in production, beside the units
  know(kHuman, {0, 1});  // the science report's advances
  know(2, {3});          // and the dossier's
  set_word(gg::g_unitsInProduction, 28 * kHuman + 1, 1);  // the military report's count in production
  set_word(gg::g_qorUnitCount, 2, 50);  // a nation the demographics name as the best of a row
  GameRules::install_city_screen_pieces();

  // The lambdas capture by reference and call nothing yet. Each case runs its report afresh, so
  // one report may run many times, and always with the arguments fixed here.
  const auto science = [&] { call_(ShowScienceReport, VM_FN(ShowScienceReport), w(kHuman)); };
  const auto military = [&] { call_(ShowMilitaryReport, VM_FN(ShowMilitaryReport), w(kHuman)); };
  const auto trade = [&] { call_(ShowTradeReport, VM_FN(ShowTradeReport), w(kHuman)); };
  const auto attitude = [&] { call_(ShowAttitudeAdvisor, VM_FN(ShowAttitudeAdvisor), w(kHuman)); };
  const auto status = [&] { call_(ShowCityStatus, VM_FN(ShowCityStatus), w(kHuman)); };
  const auto intelligence = [&] {
    // The script is filled on every run, not once in the setup: answers are used up as they are
    // taken, and three cases run this report. Their order matters, since the second key has to
    // meet the dossier's closing wait and not the list.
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
  const auto demographics = [&] { call_(ShowDemographicsReport, VM_FN(ShowDemographicsReport), w(kHuman)); };
  const auto dossier = [&] { call_(ShowQorDossier, VM_FN(ShowQorDossier), w(2)); };
  // The wonders report takes another path when nobody holds a wonder, and draws its title from
  // another site: 0x11880D94 instead of 0x11880C16. This wrapper empties the table for one run
  // only.
  const auto no_wonders = [&] {
    std::vector<uint16_t> held;
    // The whole table is saved, not just the eight entries set above, because the next loop
    // overwrites every entry with -1.
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) held.push_back(gg_read16(gg::g_wonderCities, w));
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) set_word(gg::g_wonderCities, w, -1);
    wonders();
    // Putting the cities back keeps the cases independent of their order. The cast returns the
    // saved bits to a signed word, so an entry that held -1, read as 0xFFFF, becomes -1 again.
    for (uint32_t w = 0; w < gg::g_wonderCities.count; ++w) set_word(gg::g_wonderCities, w, static_cast<int16_t>(held[w]));
  };

  // One expectation: the label printed on failure, the report to run, the routine it must call,
  // and the address that call must return to.
  struct Case {
    const char* what;
    std::function<void()> report;
    uint32_t callee, site;
  };
  // The same routine appears with a different site for each place that calls it:
  // DrawAdvisorPortrait returns to 0x101804F7 in the science report, 0x10180962 in the military
  // one and 0x10180C52 in the trade one. Places shared by several reports, such as the header and
  // the close, are checked through a single report. A new row needs a report that really reaches
  // its site in the world set up above, or a wrapper like no_wonders that arranges it.
  const Case cases[] = {
      {"the report's dialog opened", science, VM_FROM(GR_DialogOpen), 0x10180058},
      {"a blank report's dialog opened", top_five, VM_FROM(GR_DialogOpen), 0x11880036},
      {"Hall of Fame: its dialog opened", fame, VM_FROM(GR_DialogOpen), 0x10800137},
      {"rating: its dialog opened", rating, VM_FROM(GR_DialogOpen), 0x1080077C},
      {"the close: the page shown", science, VM_FROM(CopyPortToWindow), 0x101803BE},
      {"the close: its wait", science, VM_FROM(WaitForKeyOrClick), 0x101803C6},
      {"a wait: its input flushed", science, VM_FROM(FlushInputEvents), 0x10380C3D},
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
      // The lines of text, which the looks redraw with names and places of their own.
      {"header: the title", science, VM_FROM(DrawCenteredShadowedScreenText), 0x10180234},
      {"header: the nation's line", science, VM_FROM(DrawCenteredScreenText), 0x101802D7},
      {"header: the leader's line", science, VM_FROM(DrawCenteredScreenText), 0x10180364},
      {"science: the research line", science, VM_FROM(DrawCenteredShadowedScreenText), 0x101805CD},
      {"science: an advance", science, VM_FROM(DrawScreenText), 0x10180645},
      {"military: a unit's name", military, VM_FROM(DrawScreenText), 0x1018074D},
      {"military: a type's figures", military, VM_FROM(DrawScreenText), 0x10180835},
      {"military: the active count", military, VM_FROM(DrawScreenText), 0x101808B5},
      {"military: the count in production", military, VM_FROM(DrawScreenText), 0x10180935},
      {"casualties: a unit's name", military, VM_FROM(DrawScreenText), 0x10180A95},
      {"casualties: the own losses", military, VM_FROM(DrawScreenText), 0x10180B0A},
      {"trade: a city's name", trade, VM_FROM(DrawShadowedScreenText), 0x10180D60},
      {"trade: a city in disorder", trade, VM_FROM(DrawScreenText), 0x10180DA8},
      {"trade: a city's figures", trade, VM_FROM(DrawScreenText), 0x10180E93},
      {"trade: the tax total", trade, VM_FROM(DrawScreenText), 0x10180F60},
      {"trade: the turns to an advance", trade, VM_FROM(DrawScreenText), 0x1018104F},
      {"trade: an upkeep line", trade, VM_FROM(DrawScreenText), 0x1018118F},
      {"dossier: an advance", dossier, VM_FROM(DrawScreenText), 0x10181D41},
      {"attitude: a city's line", attitude, VM_FROM(DrawScreenText), 0x10181E6C},
      {"attitude: the summary", attitude, VM_FROM(DrawScreenText), 0x1018200E},
      {"city status: a unit in production", status, VM_FROM(DrawScreenText), 0x101822F1},
      {"city status: an improvement in production", status, VM_FROM(DrawScreenText), 0x101823EE},
      {"city status: the stock", status, VM_FROM(DrawTextAtPen), 0x101824A8},
      {"score: a wonder's name", score, VM_FROM(DrawScreenText), 0x1040161B},
      {"score: the wonders' line", score, VM_FROM(DrawShadowedScreenText), 0x104016C9},
      {"score: the spaceship's line", score, VM_FROM(DrawShadowedScreenText), 0x104017E4},
      {"score: the other points' line", score, VM_FROM(DrawShadowedScreenText), 0x10401990},
      {"score: the total", score, VM_FROM(DrawShadowedScreenText), 0x10401A8E},
      {"rating: a rank's title", rating, VM_FROM(DrawCenteredScreenText), 0x10800956},
      {"top five: the title", top_five, VM_FROM(DrawCenteredShadowedScreenText), 0x10800AFC},
      {"top five: a city's line", top_five, VM_FROM(DrawCenteredScreenText), 0x10800BE2},
      {"power graph: a year", graph, VM_FROM(DrawScreenText), 0x118808C7},
      {"power graph: the title", graph, VM_FROM(DrawCenteredShadowedScreenText), 0x118809C8},
      {"wonders: the title", wonders, VM_FROM(DrawCenteredShadowedScreenText), 0x11880C16},
      {"wonders: a wonder's line", wonders, VM_FROM(DrawScreenText), 0x11880D6F},
      {"wonders: the title without any", no_wonders, VM_FROM(DrawCenteredShadowedScreenText), 0x11880D94},
      {"demographics: the best nation", demographics, VM_FROM(DrawScreenText), 0x1188245A},
  };
  // The check is an EXPECT, so a missing site does not end the loop and one run names every case
  // that fails.
  for (const Case& c : cases) {
    // Without this, a pair left by an earlier case could satisfy a later one whose own report
    // never made the call. The science report alone serves many rows, so such leftovers would be
    // common.
    calls_.clear();
    pages_.clear();
    c.report();
    EXPECT_TRUE(called_from(c.callee, c.site)) << c.what;
  }
}

}  // namespace
