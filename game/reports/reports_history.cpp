// Code segment 1188, the historian and the power graph. The historian's draws and points are the
// game's whether or not its screen could open; only the drawing is skipped then. A game without a
// human player (slot -1) has no diplomat contact with anyone.
#include "game/reports/reports_history.h"

#include <algorithm>

#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "game/reports/reports_replay.h"
#include "game/reports/reports_screen.h"
#include "game/reports/reports_sheet.h"
#include "game/reports/reports_world.h"
#include "game/units/units_panels.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Draws two reports that rank or compare the nations. The historian draws a category, gathers one
// figure per nation in a local array, then repeatedly picks the best nation left and writes its
// history points. The power graph only reads: it finds the highest sample among the nations taking
// part, then scales one curve per nation to it. Both open the blank report screen first and close
// it last, but the graph returns at once when the screen cannot open.
constexpr uint16_t kHistorianColour = 3, kTransparent = 1, kContactBit = 0x40;
constexpr uint16_t kAxisFont = 2, kBodyFont = 1;
// The calls the looks that redraw the reports tell apart by where they return to.
constexpr uint32_t kHistorianFrame = 0x118811D3, kGraphFrame = 0x11880801, kGraphGridLine = 0x11880844;
constexpr uint32_t kGraphYear = 0x118808C7, kGraphTitle = 0x118809C8;
constexpr int16_t kCategories = 5, kHistorians = 4, kAdvances = 72, kSamples = 150, kLastGridTurn = 600;

uint16_t graf_word(uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), offset))); }
bool mono() { return gg_word(gg::g_monochromeMode) != 0; }
bool alive(uint32_t n) { return ((gg_word(gg::g_aliveQorsMask) >> n) & 1u) != 0; }

}  // namespace

// The status words are read as rows of eight, the human's slot choosing the row: human 2 and
// nation 5 give word 21. The range test must come first, since slot -1 would index before the
// table.
bool reports_human_has_contact(uint32_t nation) {
  const int16_t h = s16(gg_word(gg::g_humanPlayer));
  return h >= 0 && h < 8 && (gg_read16(gg::g_diplomacyStatus, static_cast<uint32_t>(8 * h) + nation) & kContactBit) != 0;
}

uint32_t ShowHistorianReport(uint32_t ret) {
  return fr_framed(VM_FN(ShowHistorianReport), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(ShowHistorianReport);
    rt_call_caller_pops(OpenBlankReportScreen, from, kHistorianColour);
    const bool open = report_screen_open();
    if (open) SetBkMode(graf_word(2), kTransparent);
    // The category has to be drawn before the historian; swapping the calls would give another
    // pair from the same random sequence.
    const auto category = s16(rt_call_caller_pops(RandomBelow, from, u16(kCategories)));
    if (open)
      rt_call_caller_pops(FillRectLogical, from, gg_read32(gg::g_pScreenPort), uint16_t{0}, uint16_t{0}, uint16_t{320},
                          uint16_t{200}, kHistorianColour);
    const auto historian = s16(rt_call_caller_pops(RandomBelow, from, u16(kHistorians)));
    Sheet sheet(from);
    sheet.set(gg_read32(gg::g_historianNames, static_cast<uint32_t>(historian))).add(gg::g_strHistorianHeadEnd);
    if (open) rt_call_caller_pops(DrawCenteredScreenText, from, Sheet::message(), uint16_t{160}, uint16_t{4}, uint16_t{15});
    sheet.set(gg::g_strHistorianCategoryLead)
        .add(gg_read32(gg::g_historyCategoryNames, static_cast<uint32_t>(category)))
        .add(gg::g_strHistorianCategoryEnd);
    if (open) rt_call_caller_pops(DrawCenteredScreenText, from, Sheet::message(), uint16_t{160}, uint16_t{12}, uint16_t{15});

    int16_t value[8] = {};
    // This runs in every category, though only 3 and 4 add anything. The happy and unhappy counts
    // are globals about the city just computed, so they must be read inside this callback. In
    // category 3 a city of size 6 with 2 happy and 3 unhappy adds 5.
    reports_each_computed_city(from, [&](const CityRecord&, uint8_t owner, int16_t size) {
      if (category == 3)
        value[owner] = s16(value[owner] + size + s16(gg_word(gg::g_cityHappyCount)) - s16(gg_word(gg::g_cityUnhappyCount)));
      if (category == 4) value[owner] = s16(value[owner] + size);
    });
    for (uint32_t n = 0; n < 8; ++n) {
      if (category == 0) value[n] = s16(gg_read16(gg::g_treasury, n));
      if (category == 1) value[n] = s16(gg_read16(gg::g_qorMilitaryPower, n));
      if (category == 2) {
        value[n] = 0;
        for (int16_t a = 0; a < kAdvances; ++a)
          if (rt_call_caller_pops(PlayerKnowsAdvance, from, u16(static_cast<int32_t>(n)), u16(a)) != 0) ++value[n];
      }
    }

    const uint16_t human = gg_word(gg::g_humanPlayer);
    int16_t rank = 0, y = 32;
    for (uint32_t i = 1; i < 8; ++i) {
      if (!alive(i)) continue;
      int16_t best = 0, chosen = -1;
      // With best starting at 0, a value of 0 can be placed but a negative one cannot, and >=
      // gives a tie to the higher slot. Values 40, 70 and 70 in slots 1 to 3 place slot 3 first,
      // then 2, then 1.
      for (int16_t j = 1; j < 8; ++j)
        if (value[j] >= best && alive(static_cast<uint32_t>(j))) {
          chosen = j;
          best = value[j];
        }
      // Reached when the living nations left all have negative values, such as a treasury below 0:
      // they get no row and no points.
      if (chosen == -1) continue;
      sheet.clear().number(rank + 1).add(gg::g_strHistorianRankSep);
      sheet.add(gg_read32(gg::g_historyRankAdjectives, static_cast<uint32_t>(rank))).add(gg::g_strHistorianRankMiddle);
      sheet.add(gg::g_qorPluralNames, static_cast<uint32_t>(chosen)).add(gg::g_strHistorianRowEnd);
      // This governs the row alone. Rank and points move on for a hidden nation too, so the
      // numbers shown may jump from 1 to 3.
      const bool known = reports_human_has_contact(static_cast<uint32_t>(chosen)) || chosen == s16(human) ||
                         gg_word(gg::g_difficultyLevel) == 0;
      if (known) {
        if (open) {
          const uint16_t size = u16(rt_call_caller_pops(GetPalaceSizeFromScore, from,
                                                        gg_read16(gg::g_qorScore, static_cast<uint32_t>(chosen))));
          // The palace's place is scaled by 16/10 from logical units: the first row, y 32, gives
          // 28 * 16 / 10 = 44.
          rt_call_caller_pops(DrawMiniPalace, from, u16(chosen), size, uint16_t{352}, u16(s16((y - 4) * 16) / 10));
          rt_call_caller_pops(FrameRectLogical, kHistorianFrame, uint16_t{8}, u16(y - 2), uint16_t{303}, uint16_t{17},
                              u16(16 + chosen));
          sheet.draw(40, y + 5, 15);
        }
        y = s16(y + 24);
      }
      const auto c = static_cast<uint32_t>(chosen);
      // The first nation has rank 0 and gains 7, a seventh would gain 1.
      gg_write16(gg::g_historianPoints, c, u16(s16(gg_read16(gg::g_historianPoints, c)) + 7 - rank));
      // Takes the nation out of the later passes, as -1 is below the starting best of 0.
      value[chosen] = -1;
      ++rank;
    }
    gg_write16(gg::g_historianPoints, 0, u16(s16(gg_read16(gg::g_historianPoints, 0)) + 1));
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

uint32_t ShowPowerGraph(uint32_t ret) {
  return fr_framed(VM_FN(ShowPowerGraph), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(ShowPowerGraph);
    const bool monochrome = mono();
    rt_call_caller_pops(OpenBlankReportScreen, from, uint16_t{monochrome ? uint16_t{15} : uint16_t{0}});
    if (!report_screen_open()) return;
    const uint16_t dc = graf_word(2);
    SetBkMode(dc, kTransparent);
    rt_call_caller_pops(FrameRectLogical, kGraphFrame, uint16_t{4}, uint16_t{9}, uint16_t{311}, uint16_t{183}, uint16_t{0});
    gr_set_screen_font(kAxisFont);
    const int16_t turn = s16(gg_word(gg::g_gameTurn));
    Sheet sheet(from);
    // A line every 50 turns, a year every 100: turn 230 gives lines at x 4, 29, 54, 79 and 104,
    // with years at turns 0, 100 and 200.
    for (int16_t t = 0; t <= turn && t <= kLastGridTurn; t = s16(t + 50)) {
      const auto x = u16(t / 2 + 4);
      rt_call_caller_pops(DrawScreenLine, kGraphGridLine, x, uint16_t{9}, x, uint16_t{191}, uint16_t{8});
      if (t % 100 != 0) continue;
      const int16_t year = s16(rt_call_caller_pops(TurnToYear, from, u16(t)));
      sheet.clear().number(year < 0 ? -year : year).add(year < 0 ? gg::g_strPowerYearNegative : gg::g_strPowerYearPositive);
      sheet.draw(t / 2, 194, 15, kGraphYear);
    }
    gr_set_screen_font(kBodyFont);
    // One sample stands for four turns, so the cap of 150 agrees with the last grid turn, 600.
    // Turn 230 draws 57 samples.
    const int16_t samples = std::min<int16_t>(static_cast<int16_t>(turn / 4), kSamples);
    const auto sample = [](int16_t s, uint32_t n) { return gg_read8(gg::g_powerHistory, static_cast<uint32_t>(8 * s) + n); };
    // A dead nation keeps its curve while its slot is at most the opponents plus one: with 3
    // opponents, slots 1 to 4 take part in any case and higher ones only while alive.
    const auto takes_part = [](uint32_t n) { return alive(n) || s16(n) <= s16(gg_word(gg::g_numAiOpponents) + 1); };
    // Starting at 50 keeps the divisor of the curves from being 0. The maximum must be complete
    // before the first curve, or the curves would differ in scale.
    uint8_t max = 50;
    for (uint32_t n = 1; n < 8; ++n) {
      if (!takes_part(n)) continue;
      if (!monochrome)
        rt_call_caller_pops(DrawScreenText, from, gg_addr(gg::g_qorAdjectives, n), uint16_t{8}, u16(static_cast<int32_t>(8 * n + 4)),
                            u16(static_cast<int32_t>(16 + n)));
      for (int16_t s = 0; s < samples; ++s) max = std::max(max, sample(s, n));
    }
    rt_call_caller_pops(DrawCenteredShadowedScreenText, kGraphTitle, gg_addr(gg::g_strPowerGraphTitle), uint16_t{160},
                        uint16_t{2}, uint16_t{monochrome ? uint16_t{0} : uint16_t{15}});
    for (uint32_t n = 1; n < 8; ++n) {
      if (!takes_part(n)) continue;
      const uint16_t light = gg_read8(gg::g_qorLightColor, n);
      rt_call_caller_pops(SetForeColor, from, monochrome ? uint16_t{gg_read8(gg::g_monoDrawColor)} : light);
      const auto rgb = static_cast<uint32_t>(rt_call_caller_pops(GetColorIndexRGB, from, light));
      const uint16_t pen = CreatePen(0, 1, rgb), old = SelectObject(dc, pen);
      MoveTo(dc, 6, 300);
      for (int16_t s = 0; s < samples; ++s) {
        // The product needs an unsigned word: 255 * 180 = 45900 would not fit a signed one. A
        // sample of 25 under a maximum of 50 gives 90, half the height.
        const auto v = static_cast<uint16_t>(u16(sample(s, n) * 180) / max);
        // Logical units scaled by 16/10, to match the grid: sample 50 lies at 1664 / 10 = 166, on
        // the line of turn 200 at logical x 104. A v of 90 gives y 158.
        LineTo(dc, s16(s16(32 * s + 64) / 10), s16(s16((189 - v) * 16) / 10));
      }
      // The old pen goes back first, because GDI must not delete a pen that is still selected into
      // a device context.
      SelectObject(dc, old);
      DeleteObject(pen);
    }
    rt_call_caller_pops(CloseReportScreen, from);
  });
}
