// Code segment 1040, the score screen. One pass counts the citizens (each city's turn in
// compute-only mode, the nation's luxuries at four tenths), the wonders and the world's items;
// a shown screen that does not fit above its foot tightens its rows and counts again. A screen
// that could not be opened is counted as a silent call, with nothing drawn.
#include "game/cities/cities_score.h"

#include "game/cities/cities_capture.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_drawing.h"
#include "game/map/map_strings.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_screen.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Adds up a nation's points and, when asked, lays them out line by line on a report screen.
// ShowQorvaniaScore picks a row spacing from an estimated height, then makes a pass that counts
// and draws together, and starts over with tighter rows when the lines end too low. The parts of a
// pass share a drawing position through globals: DrawScoreCitizenIcon moves g_scoreIconX and
// g_scoreIconY one figure at a time, and the wonders begin below the row where it stopped. The
// running total stays in a local until the end of the pass, and g_lastQorScore is written only by
// the pass whose layout fits.
constexpr uint16_t kWonderNames = 131, kFirstWonderImprovement = 24, kScoreWonders = 21;
constexpr uint16_t kCities = 128;
constexpr uint16_t kEndedFlag = 0x0100;  // nation 0's spaceship bit: never a ship, the game's end
constexpr uint16_t kComputeOnly = 0xFFFF;
// The score bar's two fills, which the looks that redraw the report tell apart by where they return to.
constexpr uint32_t kBarBackFill = 0x10401AE9, kBarTotalFill = 0x10401B34;
// Its lines of text, which those looks redraw at places of their own by these sites.
constexpr uint32_t kWonderNameLine = 0x1040161B, kWondersLine = 0x104016C9, kSpaceshipLine = 0x104017E4,
                   kOtherPointsLine = 0x10401990, kTotalLine = 0x10401A8E;
constexpr uint16_t kScoreTransparent = 1, kColourHeader = 3, kColourMonochrome = 0;
constexpr uint16_t kText = 15, kWonderText = 14, kBarBack = 8, kBarFill = 11;
constexpr int16_t kFirstSpacing = 13, kTop = 26, kLineX = 16, kFitHeight = 185;
constexpr int16_t kIconsBottom = 160, kRowEnd = 292, kRowStart = 16, kRowStartOdd = 20, kScoreFigureStep = 8;
constexpr int16_t kFigurePerRow = 35, kBaseHeight = 66, kShipHeight = 10;
constexpr int16_t kIconLimit = 180, kLineLimit = 184, kTotalLimit = 186;
constexpr int16_t kBarX = 35, kBarY = 192, kBarWidth = 250, kBarHeight = 7;

// Global words are read as signed, so that differences and negative points behave as 16-bit signed
// arithmetic.
int16_t word(const GameGlobal& g, uint32_t i = 0) { return s16(gg_read16(g, i)); }
void set_word(const GameGlobal& g, int32_t v, uint32_t i = 0) { gg_write16(g, i, u16(v)); }
// The value is cut to 16 bits before the limits are applied. The from argument is the call site
// handed on to the game routine.
int16_t clamp(uint32_t from, int32_t v, int32_t low, int32_t high) {
  return s16(rt_call_caller_pops(ClampInt, from, u16(v), u16(low), u16(high)));
}
FarPtr text(const GameGlobal& g) { return gg_addr(g); }
FarPtr score_message() { return gg_addr(gg::g_messageText); }

bool owned_wonder(uint16_t nation, uint16_t w) {
  const uint16_t city = gg_read16(gg::g_wonderCities, w);
  // None (-1), a destroyed city (128) and anything else past the table belong to nobody.
  if (city >= kCities) return false;
  return city_record(city).owner() == nation;
}

uint16_t human() { return gg_read16(gg::g_humanPlayer); }
// Looks at the human's ship, whichever nation is being scored. The slot is checked first because a
// game without a human holds -1 there, which would index past the table.
bool has_ship() {
  const uint16_t h = human();
  return h < kGgNations && word(gg::g_spaceshipHabitation, h) != 0 && word(gg::g_humanSpaceshipSuccessPct) != 0;
}

// A points line: its head, the number, its tail (when there is one), appended to the message.
void append_points(uint32_t from, const GameGlobal& head, int16_t points, const GameGlobal* tail) {
  // Nothing here empties the message, so several calls can build one line. A caller that wants a
  // fresh line has to set or clear the message beforehand.
  append_message_text(text(head));
  append_message_number(from, u16(points));
  if (tail != nullptr) append_message_text(text(*tail));
}

void line(uint32_t from, int16_t y) {
  rt_call_caller_pops(DrawShadowedScreenText, from, score_message(), u16(kLineX), u16(y), kText);
}

}  // namespace

// Steps to the next place first and draws afterwards, so a caller starts a block by setting the x
// to something past the row end, such as 999, and the first figure then opens a new row.
uint32_t DrawScoreCitizenIcon(uint32_t ret, uint16_t figure) {
  return fr_framed(VM_FN(DrawScoreCitizenIcon), ret, [&](uint16_t) {
    int16_t x = s16(word(gg::g_scoreIconX) + kScoreFigureStep);
    if (x > kRowEnd) {
      const int16_t y = s16(word(gg::g_scoreIconY) + word(gg::g_scoreRowSpacing));
      set_word(gg::g_scoreIconY, y);
      // Rows start at 16 or 20 depending on bit 3 of their y, which staggers some of them. Either
      // start gives 35 figures at steps of 8: the last stands at 288 or 292, and the limit is 292.
      x = (y & 8) != 0 ? kRowStartOdd : kRowStart;
    }
    set_word(gg::g_scoreIconX, x);
    const int16_t y = word(gg::g_scoreIconY);
    // The position has already been stored, so figures too low to be drawn still push the wonders
    // down and count in the test of whether the screen fits. The second test keeps the index
    // inside the shape table.
    if (y > kIconsBottom || figure >= gg::g_citizenShapes.count) return;
    rt_call_caller_pops(DrawShapeAndFlush, VM_FROM(DrawScoreCitizenIcon), gg_read32(gg::g_pScreenPort), u16(x), u16(y),
                        gg_read16(gg::g_citizenShapes, figure));
  });
}

// Works in two stages: an estimate that only chooses the starting row spacing, then the counting
// loop. The points do not depend on the spacing, so a repeated pass changes the layout and not the
// rules of the count.
uint32_t ShowQorvaniaScore(uint32_t ret, uint16_t nation, uint16_t show) {
  return fr_framed(VM_FN(ShowQorvaniaScore), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ShowQorvaniaScore);
    // A nation outside the table scores 0 before any screen is opened or any global is changed.
    if (nation >= kGgNations) return rt_set_ax(0);
    int16_t wonders = 0, people = 0;
    // This count and the sum of city sizes below serve only the height estimate. The points are
    // counted separately in the loop.
    for (uint16_t w = 1; w <= kScoreWonders; ++w) wonders = s16(wonders + (owned_wonder(nation, w) ? 1 : 0));
    for (uint16_t c = 0; c < kCities; ++c) {
      const CityRecord r = city_record(c);
      if (!r.is_free() && r.owner() == nation) people = s16(people + r.size());
    }
    if (show != 0) {
      rt_call_caller_pops(OpenReportScreenWithHeader, from, text(gg::g_strScoreHeader),
                          word(gg::g_monochromeMode) != 0 ? kColourMonochrome : kColourHeader);
      if (report_screen_open()) SetBkMode(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2)), kScoreTransparent);
      // The loop lowers the spacing before it tests it, so 12 is the first value tried.
      set_word(gg::g_scoreRowSpacing, kFirstSpacing);
      for (;;) {
        const int16_t spacing = s16(word(gg::g_scoreRowSpacing) - 1);
        set_word(gg::g_scoreRowSpacing, spacing);
        // Two wonders or 35 citizens fill a row. With 10 wonders and 200 citizens, spacing 12
        // gives 5*14 + 6*12 + 66 = 208, which is too high; 10 gives 186, and 9 gives 55 + 54 + 66
        // = 175, which fits within 185. Wonder rows never go below 8.
        int16_t height = s16((wonders + 1) / 2 * clamp(from, spacing + 2, 8, 99) +
                             (people + kFigurePerRow - 1) / kFigurePerRow * spacing + kBaseHeight);
        if (has_ship()) height = s16(height + kShipHeight);
        if (height <= kFitHeight) break;
      }
    }
    const bool drawn = show != 0 && report_screen_open();
    const FarPtr adjective = gg_addr(gg::g_qorAdjectives, nation);
    for (;;) {
      set_word(gg::g_qorScoreTotal, 0);
      // Only a shown call stops here. It leaves g_qorScoreTotal at 0 and g_lastQorScore as it was.
      if (show != 0 && (gg_read16(gg::g_spaceshipFlags) & kEndedFlag) != 0) {
        if (drawn)
          rt_call_caller_pops(DrawCenteredScreenText, from, text(gg::g_strScoreEndedNotice), uint16_t{160},
                              uint16_t{100}, kText);
        rt_call_caller_pops(CloseReportScreen, from);
        return rt_set_ax(0);
      }
      int16_t y = kTop;
      set_word(gg::g_scoreIconX, 999);
      set_word(gg::g_scoreIconY, kTop);

      // The citizens, with the nation's luxuries at four tenths while its cities are counted.
      const int16_t tax = word(gg::g_taxRate, nation);
      // The rates are tenths, so with science at 3 the tax becomes 3 and 4 tenths remain for
      // luxuries. The old tax rate must be put back after the city loop, and nothing between the
      // two leaves the function.
      set_word(gg::g_taxRate, 6 - word(gg::g_scienceRate, nation), nation);
      int16_t citizens = 0;
      for (uint16_t c = 0; c < kCities; ++c) {
        const CityRecord r = city_record(c);
        if (r.is_free() || r.owner() != nation) continue;
        // Leaves this city's happy, unhappy and specialist counts in globals, so they have to be
        // read before the next city is processed.
        rt_call_caller_pops(ProcessCity, from, c, kComputeOnly);
        const int16_t size = s16(r.size()), happy = word(gg::g_cityHappyCount),
                      unhappy = word(gg::g_cityUnhappyCount), specialists = word(gg::g_citySpecialistCount);
        if (drawn) {
          const auto figures = [&](int16_t n, uint16_t first) {
            // Alternates two neighbouring shapes: three happy citizens are drawn as 0, 1, 0.
            for (int16_t i = 0; i < n; ++i) rt_call_caller_pops(DrawScoreCitizenIcon, from, u16(first + (i & 1)));
          };
          figures(happy, 0);
          // Those who are neither happy, unhappy nor specialists. A negative remainder draws
          // nothing, as the loop does not run.
          figures(s16(size - happy - unhappy - specialists), 2);
          figures(unhappy, 4);
          for (int16_t i = 0; i < specialists; ++i)
            rt_call_caller_pops(DrawScoreCitizenIcon, from,
                                u16(5 + s16(rt_call_caller_pops(GetCitySpecialistType, from, u16(i)))));
        }
        // A happy citizen is worth 2, an unhappy one 0 and the others 1. A city of 8 with 3 happy
        // and 2 unhappy gives 8 + 3 - 2 = 9.
        citizens = s16(citizens + size + happy - unhappy);
      }
      set_word(gg::g_taxRate, tax, nation);
      set_word(gg::g_scoreCitizenPoints, citizens);
      set_message_text(adjective, kCityNameLimit);
      append_points(from, gg::g_strScoreCitizensMiddle, citizens, &gg::g_strScoreCitizensTail);
      if (drawn) line(from, kTop);

      // The wonders, two to a row, their icons smaller as the rows tighten.
      const int16_t wonder_top = s16(word(gg::g_scoreIconY) + 18);
      // When no figures were drawn the icon y is still 26, so the wonders' heading stands at 44.
      y = wonder_top;
      const int16_t spacing = word(gg::g_scoreRowSpacing);
      // The smaller the icon, the lower it is set against its name, so the offset grows as the
      // scale shrinks.
      int16_t offset = -2;
      if (spacing <= 8) {
        offset = 1;
        rt_call_caller_pops(SetTileScale, from, uint16_t{1}, uint16_t{2});
      } else if (spacing <= 10) {
        offset = 0;
        rt_call_caller_pops(SetTileScale, from, uint16_t{3}, uint16_t{4});
      }
      // Forces the first wonder onto a new row, below the heading. After that x runs 16, 168, and
      // 320 is past 300, so the third wonder opens the next row.
      int16_t x = 999;
      set_word(gg::g_scoreWonderPoints, 0);
      for (uint16_t w = 1; w <= kScoreWonders; ++w) {
        if (!owned_wonder(nation, w)) continue;
        x = s16(x + 152);
        if (x > 300) {
          y = s16(y + clamp(from, spacing + 2, 8, 99));
          x = kLineX;
        }
        // A wonder too low to be drawn still earns its points. Its y is at least 180, and the 12
        // added after the wonders takes it past the limit of 186, so the pass is repeated with
        // tighter rows.
        if (drawn && y < kIconLimit) {
          const uint16_t improvement = u16(kFirstWonderImprovement + w);
          rt_call_caller_pops(DrawImprovementIconLogical, from, improvement, u16(x), u16(y + offset));
          rt_call_caller_pops(DrawScreenText, kWonderNameLine,
                              rt_call_caller_pops(GetIndCString, from, kWonderNames, improvement), u16(x + 24), u16(y),
                              kWonderText);
        }
        set_word(gg::g_scoreWonderPoints, word(gg::g_scoreWonderPoints) + 20);
      }
      // Undoes the reduced scale set for the wonder icons, on silent calls as well, since those
      // set it too.
      rt_call_caller_pops(SetTileScale, from, uint16_t{1}, uint16_t{1});
      const int16_t wonder_points = word(gg::g_scoreWonderPoints);
      set_message_text(adjective, kCityNameLimit);
      append_points(from, gg::g_strScoreWondersMiddle, wonder_points, &gg::g_strScoreWondersTail);
      if (drawn) line(kWondersLine, wonder_top);
      int16_t total = s16(citizens + wonder_points);
      y = s16(y + 12);

      // The spaceship's points count only in the year it arrives.
      if (has_ship()) {
        const uint16_t h = human();
        // The product is kept to 16 bits before it is halved, and a negative outcome counts as 0.
        // A success of 80 with a habitation of 4 gives 320 / 2 = 160.
        int16_t points = s16(s16(word(gg::g_humanSpaceshipSuccessPct) * word(gg::g_spaceshipHabitation, h)) / 2);
        if (points < 0) points = 0;
        set_message_text(text(gg::g_strScoreSpaceshipHead));
        append_message_number(from, u16(points));
        if (word(gg::g_spaceshipArrivalYear, h) == word(gg::g_gameYear)) total = s16(total + points);
        else append_message_text(text(gg::g_strScoreSpaceshipNotYet));
        append_message_text(text(gg::g_strScoreSpaceshipTail));
        if (drawn && y < kLineLimit) line(kSpaceshipLine, y);
        // Moves down even when the line was not drawn, so the final test sees the full height the
        // text needs.
        y = s16(y + 10);
      }

      // Pollution, peace and future advances share one line.
      vm_write8(score_message(), 0);
      if (const int16_t polluted = word(gg::g_pollutedTileCount); polluted != 0) {
        // Ten points are lost for each polluted tile, so three tiles give -30.
        const int16_t points = s16(-10 * polluted);
        append_points(from, gg::g_strScorePollutionHead, points, &gg::g_strScorePollutionTail);
        total = s16(total + points);
      }
      if (const int16_t peace = word(gg::g_peaceTurns); word(gg::g_gameYear) > 0 && peace != 0) {
        // Three points a turn up to 100: 33 turns give 99, and from 34 on the limit holds.
        const int16_t points = clamp(from, 3 * peace, 0, 100);
        append_points(from, gg::g_strScorePeaceHead, points, &gg::g_strScorePeaceTail);
        total = s16(total + points);
      }
      if (const int16_t future = word(gg::g_futureTechCount); future != 0) {
        const int16_t points = s16(5 * future);
        append_points(from, gg::g_strScoreFutureHead, points, &gg::g_strScoreFutureTail);
        total = s16(total + points);
      }
      // The first byte is still 0 when none of the three parts was added, and then no line is used
      // up.
      if (vm_read8(score_message()) != 0) {
        if (drawn && y < kLineLimit) line(kOtherPointsLine, y);
        y = s16(y + 10);
      }

      // A conquest's total replaces any total it is not below.
      const int16_t conquest = word(gg::g_conquestVictory) != 0
                                   ? s16(100 * word(gg::g_numAiOpponents) - 2 * word(gg::g_gameTurn) + 1500)
                                   : int16_t{-1};
      // This has to come before the comparison. A total of -30 would be below the -1 that stands
      // for no conquest, and the conquest text would be chosen wrongly.
      if (total < 0) total = 0;
      vm_write8(score_message(), 0);
      // With 5 opponents at turn 200 a conquest is worth 500 - 400 + 1500 = 1600. On a tie the
      // conquest line is shown.
      if (conquest < total) {
        append_points(from, gg::g_strScoreTotal, total, nullptr);
      } else {
        append_points(from, gg::g_strScoreConquestTotal, conquest, nullptr);
        total = conquest;
      }
      set_word(gg::g_qorScoreTotal, total);
      if (drawn && y < kTotalLimit) line(kTotalLine, y);

      // The layout is accepted only if the total's line lies above 186. Otherwise nothing is
      // closed or returned and another pass follows.
      if (y < kTotalLimit) {
        set_word(gg::g_lastQorScore, total);
        if (show != 0) {
          if (drawn) {
            const FarPtr port = gg_read32(gg::g_pScreenPort);
            rt_call_caller_pops(FillRectLogical, kBarBackFill, port, u16(kBarX), u16(kBarY), u16(kBarWidth),
                                u16(kBarHeight), kBarBack);
            if (total > 0)
              rt_call_caller_pops(FillRectLogical, kBarTotalFill, port, u16(kBarX), u16(kBarY),
                                  u16(clamp(from, total / 4, 0, kBarWidth)), u16(kBarHeight), kBarFill);
          }
          // Follows show rather than drawn, so it is also called when the screen did not open.
          rt_call_caller_pops(CloseReportScreen, from);
        }
        return rt_set_ax(u16(word(gg::g_qorScoreTotal)));
      }
      set_word(gg::g_scoreRowSpacing, word(gg::g_scoreRowSpacing) - 1);
      if (drawn) rt_call_caller_pops(DrawReportHeader, from, text(gg::g_strScoreHeaderAgain), kColourHeader);
    }
  });
}
