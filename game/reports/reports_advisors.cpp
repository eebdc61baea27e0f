// Code segment 1018, the advisors' reports of the nation's forces, research and trade.
#include "game/reports/reports_advisors.h"

#include "game/cities/cities_capture.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_screen.h"
#include "game/reports/reports_sheet.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"

using game_words::s16;
using game_words::u16;

namespace {

constexpr uint16_t kTitles = 138, kAdvances = 130, kImprovements = 131, kUnitNames = 132;
constexpr int16_t kMilitaryTitle = 1, kTradeTitle = 4, kScienceTitle = 5, kCasualtyTitle = 6;
constexpr uint16_t kMilitaryColour = 1, kTradeColour = 2, kScienceColour = 1, kCasualtyColour = 4;
constexpr uint16_t kUnitTypes = 28, kListedCasualties = 27, kAdvances72 = 72;
constexpr uint16_t kProgressMark = 12;
constexpr uint16_t kPortraitX = 454, kPortraitY = 5;
constexpr uint16_t kMilitaryAdvisor = 0, kTradeAdvisor = 1, kScienceAdvisor = 3;
constexpr uint32_t kUnitMoves = 4, kUnitAttack = 8, kUnitDefence = 10, kImprovementUpkeep = 2;
constexpr int16_t kWonderOfScience = 20;
constexpr uint16_t kRect = 8, kUpkeep = kRect + 48;  // locals below the frame pointer
// The calls the looks that redraw the reports tell apart by where they return to.
constexpr uint32_t kScienceStepClamp = 0x101804A9, kSciencePortrait = 0x101804F7, kScienceBar = 0x1018051A,
                   kScienceMark = 0x10180548;
constexpr uint32_t kMilitaryLine = 0x10180708, kMilitarySprite = 0x10180732, kMilitaryPortrait = 0x10180962,
                   kMilitaryCopy = 0x101809A2, kMilitaryWait = 0x101809AA;
constexpr uint32_t kCasualtyLine = 0x10180A4D, kCasualtySprite = 0x10180A78;
constexpr uint32_t kTradePortrait = 0x10180C52, kTradePageCopy = 0x10180CFA, kTradePageWait = 0x10180D02,
                   kTradeCity = 0x10180D25;
// And the lines of text they redraw with names and places of their own.
constexpr uint32_t kScienceResearching = 0x101805CD, kScienceAdvance = 0x10180645;
constexpr uint32_t kMilitaryName = 0x1018074D, kMilitaryFigures = 0x10180835, kMilitaryActive = 0x101808B5,
                   kMilitaryBuilding = 0x10180935;
constexpr uint32_t kCasualtyName = 0x10180A95, kCasualtyOwn = 0x10180B0A;
constexpr uint32_t kTradeCityName = 0x10180D60, kTradeDisorder = 0x10180DA8, kTradeFigures = 0x10180E93,
                   kTradeTaxTotal = 0x10180F60, kTradeTurns = 0x1018104F, kTradeUpkeep = 0x1018118F;

FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
int16_t table_word(const GameGlobal& g, uint32_t nation, uint32_t i, uint32_t per_nation) {
  return s16(gg_read16(g, nation * per_nation + i));
}
// Record i of a rule table as the 16-bit code reached it, by its size from the table's start.
int16_t rule_word(const GameGlobal& g, int32_t i, uint32_t field) {
  return s16(vm_read16(vm_far_add(gg_addr(g), static_cast<uint32_t>(static_cast<int32_t>(g.element_bytes) * i) + field)));
}
FarPtr title(uint32_t from, int16_t n) { return rt_call_caller_pops(GetIndCString, from, kTitles, u16(n)); }
int16_t clamp(uint32_t from, int32_t v, int16_t low, int16_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}
bool knows(uint32_t from, uint16_t nation, uint16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, nation, advance) != 0;
}
void sprite(uint32_t from, int32_t index, int32_t x, int32_t y) {
  rt_call_caller_pops(DrawMapSprite, from, u16(index), u16(x), u16(y));
}
void line(uint32_t from, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour) {
  rt_call_caller_pops(DrawScreenLine, from, u16(x1), u16(y1), u16(x2), u16(y2), colour);
}
void text(uint32_t from, FarPtr t, int32_t x, int32_t y, uint16_t colour) {
  rt_call_caller_pops(DrawScreenText, from, t, u16(x), u16(y), colour);
}
void portrait(uint32_t from, uint16_t advisor) {
  rt_call_caller_pops(DrawAdvisorPortrait, from, gg_addr(gg::g_reportPort), advisor, kPortraitX, kPortraitY);
}
void scale(uint32_t from, uint16_t num, uint16_t den) { rt_call_caller_pops(SetTileScale, from, num, den); }

}  // namespace

uint32_t ShowMilitaryReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowMilitaryReport), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowMilitaryReport);
    scale(from, 3, 4);
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kMilitaryTitle), kMilitaryColour);
    if (!report_screen_open()) {
      scale(from, 1, 1);
      return;
    }
    Sheet sheet(from);
    int16_t y = 32, shown = 0;
    for (uint16_t t = 0; t < kUnitTypes; ++t) {
      const int16_t active = table_word(gg::g_activeUnits, nation, t, kUnitTypes);
      const int16_t building = table_word(gg::g_unitsInProduction, nation, t, kUnitTypes);
      if (active <= 0 && building <= 0) continue;
      line(kMilitaryLine, 44, y - 2, 282, y - 2, 9);
      sprite(kMilitarySprite, 64 + 32 * nation + t, (shown & 1) != 0 ? 24 : 2, y - 5);
      text(kMilitaryName, sheet.name(kUnitNames, t), 44, y, 15);
      sheet.set(gg::g_strMilitaryAttack).number(rule_word(gg::g_unitTypes, t, kUnitAttack));
      sheet.add(gg::g_strMilitaryDefence).number(rule_word(gg::g_unitTypes, t, kUnitDefence));
      sheet.add(gg::g_strMilitaryMoves).number(rule_word(gg::g_unitTypes, t, kUnitMoves)).add(gg::g_strMilitaryStatsEnd);
      sheet.draw(120, y, 11, kMilitaryFigures);
      if (active > 0) sheet.clear().number(active).add(gg::g_strMilitaryActive).draw(168, y, 15, kMilitaryActive);
      if (building > 0)
        sheet.clear().number(building).add(gg::g_strMilitaryInProduction).draw(220, y, 11, kMilitaryBuilding);
      y = s16(y + 9);
      ++shown;
    }
    scale(from, 1, 1);
    portrait(kMilitaryPortrait, kMilitaryAdvisor);
    scale(from, 3, 4);
    copy_report_to_window(kMilitaryCopy, local(bp, kRect));
    rt_call_caller_pops(WaitForKeyOrClick, kMilitaryWait);
    rt_call_caller_pops(DrawCasualtyReport, from, nation);
    rt_call_caller_pops(CloseReportScreen, from);
    scale(from, 1, 1);
  });
}

uint32_t DrawCasualtyReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(DrawCasualtyReport), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawCasualtyReport);
    if (!report_screen_open()) return;
    rt_call_caller_pops(DrawReportHeader, from, title(from, kCasualtyTitle), kCasualtyColour);
    Sheet sheet(from);
    int16_t y = 28, shown = 0;
    for (uint16_t t = 0; t < kListedCasualties; ++t) {
      bool any = false;
      for (uint16_t k = 0; k < 8; ++k) any = any || table_word(gg::g_unitsLost, k, t, kUnitTypes) != 0;
      if (!any) continue;
      line(kCasualtyLine, 44, y - 1, 319, y - 1, 8);
      sprite(kCasualtySprite, 64 + 32 * nation + t, (shown & 1) != 0 ? 24 : 2, y - 5);
      text(kCasualtyName, sheet.name(kUnitNames, t), 44, y, 15);
      const int16_t own = table_word(gg::g_unitsLost, nation, t, kUnitTypes);
      if (own != 0) sheet.clear().number(own).draw(104, y, 12, kCasualtyOwn);
      // The barbarians count towards a row but have no column of their own.
      int16_t x = 104;
      for (uint16_t k = 1; k < 8; ++k) {
        if (k == nation) continue;
        x = s16(x + 28);
        const int16_t lost = table_word(gg::g_unitsLost, k, t, kUnitTypes);
        if (lost != 0) sheet.clear().number(lost).draw(x, y, u16(16 + k));
      }
      ++shown;
      y = s16(y + 7);
    }
    const uint16_t frame = gg_word(gg::g_monochromeMode) != 0 ? 15 : u16(16 + gg_word(gg::g_humanPlayer));
    rt_call_caller_pops(FrameRectLogical, from, uint16_t{100}, uint16_t{25}, uint16_t{18}, u16(y - 25), frame);
  });
}

uint32_t ShowScienceReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowScienceReport), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ShowScienceReport);
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kScienceTitle), kScienceColour);
    if (!report_screen_open()) return;
    const int16_t techs = s16(gg_read16(gg::g_qorTechCount, nation));
    int16_t factor = s16(gg_word(gg::g_researchCostLeaderBonus) + 2 * gg_word(gg::g_difficultyLevel) + 6);
    if (11 - techs > factor) factor = s16(11 - techs);
    int16_t cost = s16(factor * techs);
    if (s16(gg_word(gg::g_gameYear)) >= 0) cost = s16(cost * 2);
    const int16_t step = clamp(kScienceStepClamp, vm_idiv16(2432, s16(cost + 1)), 1, 64);
    const int16_t width = clamp(from, vm_idiv16(s16(step * cost), 8) + 8, 8, 304);
    const int16_t left = s16(160 - width / 2);
    if (left > 40) portrait(kSciencePortrait, kScienceAdvisor);
    rt_call_caller_pops(FillRectLogical, kScienceBar, gg_read32(gg::g_pScreenPort), u16(left), uint16_t{27}, u16(width),
                        uint16_t{18}, uint16_t{9});
    const int16_t marks = clamp(from, s16(gg_read16(gg::g_qorResearchProgress, nation)), 0, cost);
    int16_t acc = 0;
    for (int16_t i = 0; i < marks; ++i) {
      sprite(kScienceMark, kProgressMark, clamp(from, left + acc / 8, left, 295), 36);
      acc = s16(acc + step);
    }
    Sheet sheet(from);
    const int16_t target = s16(gg_word(gg::g_researchTarget));
    if (target != -1) {
      sheet.set(gg::g_strScienceResearching).add(sheet.name(kAdvances, target));
      rt_call_caller_pops(DrawCenteredShadowedScreenText, kScienceResearching, Sheet::message(), uint16_t{160},
                          uint16_t{29}, uint16_t{15});
    }
    int16_t y = 48, shown = 0;
    for (uint16_t a = 0; a < kAdvances72 && y <= 192; ++a) {
      if (!knows(from, nation, a)) continue;
      const bool first = (gg_read16(gg::g_advanceFirstDiscoverer, a) & 7u) == nation;
      text(kScienceAdvance, sheet.name(kAdvances, a), (shown % 3) * 100 + 8, y, first ? 15 : 11);
      ++shown;
      if (shown % 3 == 0) y = s16(y + 7);
    }
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

uint32_t ShowTradeReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowTradeReport), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowTradeReport);
    // What improvement 2 costs a city on top of its table upkeep, as the city turn charges it.
    int16_t extra = s16(s16(gg_word(gg::g_difficultyLevel)) / 2);
    if (knows(from, nation, 34)) ++extra;
    if (knows(from, nation, 37)) ++extra;
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kTradeTitle), kTradeColour);
    if (!report_screen_open()) return;
    portrait(kTradePortrait, kTradeAdvisor);
    text(from, gg_addr(gg::g_strTradeHeading), 8, 32, 15);
    const FarPtr upkeep = local(bp, kUpkeep), rect = local(bp, kRect);
    for (uint32_t i = 0; i < 24; ++i) vm_write_word_at(upkeep, i, 0);
    const auto improvement_upkeep = [](uint32_t i) { return rule_word(gg::g_improvementTypes, s16(i + 1), kImprovementUpkeep); };
    Sheet sheet(from);
    int16_t y = 40, tax = 0, science = 0;
    for (uint16_t c = 0; c < 128; ++c) {
      const CityRecord city = city_record(c);
      if (city.is_free() || city.owner() != nation) continue;
      if (y >= 160) {
        show_report_page(from, kTradePageCopy, kTradePageWait, rect, title(from, kTradeTitle), kTradeColour);
        y = 40;
      }
      rt_call_caller_pops(ProcessCity, kTradeCity, c, uint16_t{0xFFFF});
      sheet.clear();
      rt_call_caller_pops(AppendCityName, from, c);
      rt_call_caller_pops(TruncateStringToLogicalWidth, from, Sheet::message(), uint16_t{62});
      if (y < 180)
        rt_call_caller_pops(DrawShadowedScreenText, kTradeCityName, Sheet::message(), uint16_t{16}, u16(y), uint16_t{15});
      if (city.has_status(CITY_DISORDER)) {
        sheet.set(gg::g_strTradeDisorder);
        if (y < 180) {
          sheet.draw(80, y, 4, kTradeDisorder);
          y = s16(y + 8);
        }
      } else {
        const int16_t city_tax = s16(gg_word(gg::g_cityTax)), city_science = s16(gg_word(gg::g_cityScience));
        sheet.clear().number(s16(gg_word(gg::g_cityLuxury))).add(gg::g_strTradeLuxury).number(city_tax);
        sheet.add(gg::g_strTradeTax).number(city_science).add(gg::g_strTradeScience);
        tax = s16(tax + city_tax);
        science = s16(science + city_science);
        if (y < 180) {
          sheet.draw(80, y, 10, kTradeFigures);
          y = s16(y + 8);
        }
      }
      const uint32_t bits = city.improvements();
      for (uint32_t i = 1; i < 24; ++i) {
        if ((bits >> i & 1u) == 0) continue;
        int16_t cost = improvement_upkeep(i);
        if (i == 1) cost = s16(cost + extra);
        vm_write_word_at(upkeep, i, u16(s16(vm_read_word_at(upkeep, i)) + cost));
      }
    }
    sheet.set(gg::g_strTradeTaxTotal).number(tax).add(gg::g_strTradeTaxTotalEnd).draw(8, y + 4, 10, kTradeTaxTotal);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    if (rt_call_caller_pops(QorHasActiveWonder, from, human, u16(kWonderOfScience)) != 0)
      science = s16(science + science / 2);
    if (science != 0 && y < 180) {
      // Neither the leader's bonus nor the least factor of the science report, and a third
      // multiplier from 1750.
      const int16_t cost = s16(s16(gg_read16(gg::g_qorTechCount, human)) * (2 * s16(gg_word(gg::g_difficultyLevel)) + 6));
      const int16_t year = s16(gg_word(gg::g_gameYear));
      const int16_t multiplier = year < 0 ? 1 : year >= 1750 ? 3 : 2;
      const int16_t turns = vm_idiv16(s16(multiplier * cost), science);
      sheet.set(gg::g_strTradeTurns).number(turns).add(gg::g_strTradeTurnsEnd).draw(8, y + 12, 10, kTradeTurns);
    }
    text(from, gg_addr(gg::g_strTradeUpkeepHeading), 160, 32, 15);
    y = 40;
    int16_t total = 0;
    for (uint32_t i = 0; i < 24; ++i) {
      const int16_t sum = s16(vm_read_word_at(upkeep, i));
      if (sum == 0) continue;
      const int16_t each = s16(improvement_upkeep(i) + (i == 1 ? extra : 0));
      sheet.clear().number(vm_idiv16(sum, each)).add(gg::g_strTradeUpkeepCount);
      sheet.add(sheet.name(kImprovements, s16(i + 1))).add(gg::g_strTradeUpkeepCost).number(sum).add(gg::g_strTradeUpkeepEnd);
      if (y < 180) {
        sheet.draw(160, y, 14, kTradeUpkeep);
        y = s16(y + 8);
      }
      total = s16(total + sum);
    }
    sheet.set(gg::g_strTradeUpkeepTotal).number(total).add(gg::g_strTradeUpkeepTotalEnd).draw(160, y + 4, 14);
    rt_call_caller_pops(CloseReportScreen, from);
  });
}
