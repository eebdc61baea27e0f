// Code segment 1188, the demographics: every nation's figures gathered from its cities, the map and the
// nation tables in 16-bit arithmetic (sums and products wrap, quotients truncate), then thirteen rows.
// A quotient whose divisor has wrapped to 0 is 0, so a huge nation's report still completes.
#include "game/reports/reports_history.h"

#include <array>

#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_squares.h"
#include "game/reports/reports_screen.h"
#include "game/reports/reports_sheet.h"
#include "game/reports/reports_world.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

constexpr uint16_t kTransparent = 1, kOcean = 10;
// Sixteen bytes are eight words indexed directly by nation number; the rows fill words 1 to 7, and
// word 0 is neither written nor read.
constexpr uint16_t kRowValuesLocal = 16;
constexpr int16_t kValueX = 104, kLabelX = 8;
// The best nation's line, which the looks that redraw the report tell apart by where it returns to.
constexpr uint32_t kDemographicsBest = 0x1188245A;

// The pointer in g_graf is read again on each call, so a port made current in between is followed
// at once.
uint16_t graf_word(uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), offset))); }
bool alive(uint32_t n) { return ((gg_word(gg::g_aliveQorsMask) >> n) & 1u) != 0; }
// Both operands are narrowed to 16 bits before dividing, so a large product can change sign: 50 *
// 700 = 35000 becomes -30536, and over 100 citizens gives -305. The divisor is tested after
// narrowing, since 65536 would also become 0.
int16_t quotient(int32_t a, int32_t b) { return s16(b) == 0 ? int16_t{0} : s16(s16(a) / s16(b)); }
int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }

using Figures = std::array<int16_t, 8>;
// Each figure holds one running total per owner number, 0 to 7. The health totals are later
// overwritten with life expectancy while the rows are drawn.
struct Accumulators {
  Figures citizens, mood, tax_luxury, food_surplus, yield, shields, pollution, health, learning, land;
};

void gather(uint32_t from, Accumulators& a) {
  a = {};
  // Citizens start at 1 rather than 0, so a nation without cities still gives the rows a usable
  // divisor. Every per-citizen figure is therefore slightly low: a nation with one city of size 8
  // divides by 9.
  a.citizens.fill(1);
  for (uint16_t x = 0; x < 80; ++x)
    for (uint16_t y = 2; y <= 47; ++y)
      if (rt_call_caller_pops(GetTerrainType, from, x, y) != kOcean) {
        // Masking with 7 keeps whatever owner value comes back inside the eight slots of the
        // array.
        const auto owner = static_cast<uint16_t>(rt_call_caller_pops(GetTileOwner, from, x, y) & 7u);
        a.land[owner] = s16(a.land[owner] + 1);
      }
  // The yields, trade and moods are read from globals, not from the city record, so they must be
  // added up before another city is calculated.
  reports_each_computed_city(from, [&](const CityRecord& city, uint8_t n, int16_t size) {
    const int16_t food = word(gg::g_cityYields, 0);
    const int16_t shields = word(gg::g_cityShieldTotal), trade = word(gg::g_cityTrade);
    const auto add = [&](Figures& f, int32_t v) { f[n] = s16(f[n] + v); };
    add(a.citizens, size);
    add(a.mood, s16(size + word(gg::g_cityHappyCount) - word(gg::g_cityUnhappyCount)));
    add(a.tax_luxury, s16(word(gg::g_cityTax) + 2 * word(gg::g_cityLuxury)));
    // Each citizen uses up 2 food: 20 food in a city of size 8 adds a surplus of 4, and a starving
    // city lowers the nation's total.
    add(a.food_surplus, s16(food - 2 * size));
    add(a.yield, s16(food + shields + trade));
    add(a.shields, shields);
    // Shields over their divisor, plus a quarter of factor times size, less an allowance of 20.
    // With 60 shields, divisor 2, factor 1 and size 12 this is 30 + 3 - 20 = 13.
    const int16_t p = s16(quotient(shields, word(gg::g_cityShieldPollutionDivisor)) +
                          s16(word(gg::g_cityPopPollutionFactor) * size) / 4 - 20);
    // A city under the allowance adds nothing, so it cannot offset the pollution of another.
    if (p > 0) add(a.pollution, p);
    // Improvement k is bit k - 1 of the mask. A city with both buildings adds its size twice, so
    // health can reach double the citizens.
    for (const uint32_t k : {3u, 9u})
      if (((city.improvements() >> (k - 1)) & 1u) != 0) add(a.health, size);
    for (const uint32_t k : {6u, 12u})
      if (((city.improvements() >> (k - 1)) & 1u) != 0) add(a.learning, size);
  });
}

bool knows(uint32_t from, uint32_t n, uint16_t advance) {
  return rt_call_caller_pops(PlayerKnowsAdvance, from, u16(static_cast<int32_t>(n)), advance) != 0;
}
int16_t clamp(uint32_t from, int16_t v, int16_t low, int16_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}

}  // namespace

// Each row computes a figure for all seven nations, draws the requested nation's own, then passes
// the array to DrawDemographicsRank. The order of the rows matters: disease, pollution and life
// expectancy pass their result along through a.health.
uint32_t ShowDemographicsReport(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowDemographicsReport), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowDemographicsReport);
    rt_call_caller_pops(OpenBlankReportScreen, from, uint16_t{0});
    if (!report_screen_open()) return;
    SetBkMode(graf_word(2), kTransparent);
    Sheet sheet(from);
    sheet.set(gg::g_qorAdjectives, nation).add(gg::g_strDemoTitleTail);
    rt_call_caller_pops(DrawCenteredScreenText, from, Sheet::message(), uint16_t{160}, uint16_t{4}, uint16_t{15});
    Accumulators a;
    gather(from, a);
    const auto label = [&](const GameGlobal& text, int16_t y) {
      rt_call_caller_pops(DrawShadowedScreenText, from, gg_addr(text), u16(kLabelX), u16(y), uint16_t{15});
    };
    // Only the first label is drawn here, because each row draws the label of the row after it.
    label(gg::g_strDemoApprovalLabel, 24);

    const FarPtr values = vm_stack_ptr(u16(bp - kRowValuesLocal));
    // One row: each nation's figure from `figure` (which may build the value text itself), the
    // nation's own drawn at x 104, the rank, then the next row's label.
    const auto row = [&](int16_t y, auto figure, const GameGlobal* unit, int16_t rank_y, const GameGlobal& rank_unit,
                         const GameGlobal* next_label) {
      // Figures are computed for dead nations too; the ranking is what leaves them out.
      for (uint32_t n = 1; n < 8; ++n) {
        const int16_t v = figure(n);
        vm_write_word_at(values, n, u16(v));
        if (n != nation) continue;
        // A null unit means that `figure` has already left the finished text in the message, so it
        // must not be cleared here.
        if (unit != nullptr) sheet.clear().number(v).add(*unit);
        sheet.draw(kValueX, y, 15);
      }
      // The rank is built in the same message buffer, so the nation's own value has to be on the
      // screen before this call.
      rt_call_caller_pops(DrawDemographicsRank, from, values, u16(rank_y), gg_addr(rank_unit));
      if (next_label != nullptr) label(*next_label, s16(y + 12));
    };
    const auto c = [&](uint32_t n) { return a.citizens[n]; };

    // Neutral citizens give about 50. Mood 10 over 9 counted citizens is 500 / 9 = 55.
    row(24, [&](uint32_t n) { return quotient(50 * a.mood[n], c(n)); }, &gg::g_szDemoApprovalUnit, 24,
        gg::g_szDemoApprovalBestUnit, &gg::g_strDemoPopulationLabel);
    row(36, [&](uint32_t n) {
          sheet.clear();
          return s16(rt_call_caller_pops(ComputeQorPopulation, from, u16(static_cast<int32_t>(n))));
        }, nullptr, 36, gg::g_strDemoPopulationBestUnit, &gg::g_strDemoWealthLabel);
    row(48, [&](uint32_t n) { return a.tax_luxury[n]; }, &gg::g_strDemoWealthUnit, 48, gg::g_strDemoWealthBestUnit,
        &gg::g_strDemoShieldsLabel);
    row(60, [&](uint32_t n) { return a.shields[n]; }, &gg::g_strDemoShieldsUnit, 60, gg::g_strDemoShieldsBestUnit,
        &gg::g_strDemoLandLabel);
    row(72, [&](uint32_t n) { return a.land[n]; }, &gg::g_strDemoLandUnit, 72, gg::g_strDemoLandBestUnit,
        &gg::g_strDemoLiteracyLabel);
    row(84, [&](uint32_t n) {
          // The base is 4, and up to 4 more comes from the two learning buildings. With 21 counted
          // citizens and learning 20 this is 124 / 21 = 5; each known advance below doubles it, so
          // all four give 80.
          int16_t v = quotient(4 * c(n) + 2 * a.learning[n], c(n));
          for (const uint16_t advance : {0, 22, 30, 13})
            if (knows(from, n, advance)) v = s16(2 * v);
          return clamp(from, v, 0, 100);
        }, &gg::g_szDemoLiteracyUnit, 84, gg::g_szDemoLiteracyBestUnit, &gg::g_strDemoDiseaseLabel);
    row(96, [&](uint32_t n) {
          int16_t v = quotient(50 * c(n), c(n) + a.health[n]);
          if (knows(from, n, 10)) v = s16(v / 2);
          // From here a.health holds life expectancy, no longer citizens. With 21 counted citizens
          // and health 20, disease is 1050 / 41 = 25, halved to 12 by advance 10, and life becomes
          // 1500 / 32 = 46.
          a.health[n] = quotient(1500, v + 20);
          return v;
        }, &gg::g_strDemoDiseaseUnit, -96, gg::g_szDemoDiseaseBestUnit, &gg::g_strDemoPollutionLabel);
    row(108, [&](uint32_t n) {
          const int16_t v = a.pollution[n];
          // Pollution shortens the life expectancy left by the row above: 13 over 21 citizens
          // takes off 130 / 21 = 6, turning 46 into 40.
          a.health[n] = s16(a.health[n] - quotient(10 * v, c(n)));
          return v;
        }, &gg::g_strDemoPollutionUnit, -108, gg::g_strDemoPollutionBestUnit, &gg::g_strDemoLifeLabel);
    row(120, [&](uint32_t n) { return clamp(from, a.health[n], 20, 99); }, &gg::g_strDemoLifeUnit, 120,
        gg::g_strDemoLifeBestUnit, &gg::g_strDemoFamilyLabel);
    row(132, [&](uint32_t n) {
          // The figure is in tenths: a surplus of 4 over 9 citizens gives 17 + 20 = 37, shown as 3
          // and 7 around the point. Only the whole part is returned, so nations at 31 and 37 tie
          // in the ranking.
          const int16_t w = s16(quotient(40 * a.food_surplus[n], c(n)) + 20);
          if (n == nation)
            sheet.clear().number(w / 10).add(gg::g_strDemoFamilyPoint).number(w % 10).add(gg::g_strDemoFamilyUnit);
          return s16(w / 10);
        }, nullptr, 132, gg::g_szDemoFamilyBestUnit, &gg::g_strDemoMilitaryLabel);
    row(144, [&](uint32_t n) { return quotient(10 * word(gg::g_qorUnitCount, n), c(n)); }, &gg::g_strDemoMilitaryUnit, 144,
        gg::g_strDemoMilitaryBestUnit, &gg::g_strDemoIncomeLabel);
    row(156, [&](uint32_t n) {
          const int16_t t = word(gg::g_qorTechCount, n), money = a.tax_luxury[n];
          // The product is formed first only while it stays below 30000, which keeps precision
          // without overflow. With 20 advances the limit is 30000 / 21 = 1428; richer nations are
          // divided by citizens before multiplying.
          if (money < quotient(30000, t + 1)) return quotient(money * t, c(n));
          return s16(quotient(money, c(n)) * t);
        }, &gg::g_strDemoIncomeUnit, 156, gg::g_szDemoIncomeBestUnit, &gg::g_strDemoProductivityLabel);
    row(168, [&](uint32_t n) {
          const int16_t v = quotient(10 * a.yield[n], c(n));
          if (n == nation) sheet.clear().number(v);
          return v;
        }, nullptr, 168, gg::g_szDemoProductivityBestUnit, nullptr);
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

// The rank is that of g_humanPlayer, whichever nation the report is for. A negative y marks a row
// where the lowest figure is best, and its absolute value is the place to draw.
uint32_t DrawDemographicsRank(uint32_t ret, FarPtr values, uint16_t y, FarPtr unit) {
  return fr_framed(VM_FN(DrawDemographicsRank), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawDemographicsRank);
    const uint16_t h = gg_word(gg::g_humanPlayer);
    const auto value = [&](uint32_t n) { return s16(vm_read16(vm_far_add(values, u16(static_cast<int32_t>(2 * n))))); };
    const int16_t row_y = s16(y), at = row_y < 0 ? s16(-row_y) : row_y;
    // Negating the living nations' figures in the caller's array lets one comparison serve both
    // kinds of row: disease 12 becomes -12 and beats -25.
    if (row_y < 0)
      for (uint32_t n = 1; n < 8; ++n)
        if (alive(n)) vm_write_word_at(values, n, u16(-value(n)));
    int16_t rank = 1, best_value = -9999;
    uint16_t best = h;
    for (uint32_t j = 1; j < 8; ++j) {
      if (!alive(j)) continue;
      // Only strictly better nations push the human down, so ties share the better rank: 40
      // against 55 and 55 is third. For the best nation, a tie goes to the lowest number.
      if (value(j) > value(h)) ++rank;
      if (value(j) > best_value) {
        best = u16(static_cast<int32_t>(j));
        best_value = value(j);
      }
    }
    static const GameGlobal* const kSuffixes[4] = {&gg::g_strDemoRank1, &gg::g_strDemoRank2, &gg::g_strDemoRank3,
                                                   &gg::g_strDemoRankOther};
    Sheet sheet(from);
    sheet.clear().number(rank).add(*kSuffixes[rank >= 1 && rank <= 3 ? rank - 1 : 3]);
    rt_call_caller_pops(DrawScreenLine, from, uint16_t{4}, u16(at - 3), uint16_t{316}, u16(at - 3), uint16_t{9});
    rt_call_caller_pops(DrawShadowedScreenText, from, Sheet::message(), uint16_t{192}, u16(at), uint16_t{15});
    // The best nation goes unnamed when it is the human's own or one the human has no contact
    // with.
    if (best == h || !reports_human_has_contact(best)) return;
    sheet.set(gg::g_szDemoBestOpen).add(gg::g_qorPluralNames, best).add(gg::g_strDemoBestMiddle);
    // The sign put on by a lowest-is-best row is dropped again for display.
    sheet.number(best_value < 0 ? -best_value : best_value).add(unit).add(gg::g_strDemoBestClose);
    // The text is measured first so that it ends at x 318: a width of 100 starts at 218.
    const int16_t width = s16(rt_call_caller_pops(GetScreenTextWidth, from, Sheet::message()));
    sheet.draw(318 - width, at, u16(16 + best), kDemographicsBest);
  });
}
