// Code segment 1018, the report screens of the nation's people and cities, of its rivals, and the
// dossiers. The intelligence report's loop is the player's: it runs until an input selects no
// dossier.
#include "game/cities/cities_capture.h"
#include "game/cities/cities_panels.h"
#include "game/cities/cities_research.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_drawing.h"
#include "game/map/map_startup.h"
#include "game/map/map_tiles.h"
#include "game/reports/reports_advisors.h"
#include "game/reports/reports_screen.h"
#include "game/reports/reports_sheet.h"
#include "game/shell/shell_hooks.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_texts.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "game/world/world_customize.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"

using game_words::s16;
using game_words::u16;

namespace {

// String list numbers: GetIndCString and sheet.name pair them with an index, such as a title
// number, an advance, an improvement, a unit type or a government.
constexpr uint16_t kTitles = 138, kAdvances = 130, kImprovements = 131, kUnitNames = 132, kGovernments = 141;
constexpr int16_t kStatusTitle = 0, kRivalsTitle = 2, kAttitudeTitle = 3;
constexpr uint16_t kStatusColour = 8, kRivalsColour = 0, kAttitudeColour = 9;
// Byte offsets of the cost word inside one record of the unit and improvement tables, for use with
// rule_word.
constexpr uint32_t kUnitCost = 12, kImprovementCost = 0;
constexpr uint32_t kAttitudeBuildings = 0x2618;  // improvements 4, 5, 10, 11 and 14
// Tested in the human player's relation word towards a nation. It opens that nation's details in
// the intelligence report.
constexpr uint16_t kDiplomatBit = 0x40;
constexpr uint16_t kPollCallReturn = 0x1646;  // the watched call at 1018:1641
// The calls the looks that redraw the reports tell apart by where they return to.
constexpr uint32_t kIntelButton = 0x101815FE, kIntelCopy = 0x1018163E, kIntelDossier = 0x1018170C;
constexpr uint32_t kAttitudePageCopy = 0x10181E0A, kAttitudePageWait = 0x10181E12, kAttitudeCity = 0x10181E35,
                   kAttitudePeople = 0x10181EA0, kAttitudeIcon = 0x10181F10;
constexpr uint32_t kStatusPageCopy = 0x10182122, kStatusPageWait = 0x1018212A, kStatusCity = 0x1018214D;
// And the lines of text they redraw with names and places of their own.
constexpr uint32_t kDossierAdvance = 0x10181D41, kAttitudeCityLine = 0x10181E6C, kAttitudeSummary = 0x1018200E;
constexpr uint32_t kStatusUnit = 0x101822F1, kStatusImprovement = 0x101823EE, kStatusStock = 0x101824A8;
constexpr uint16_t kPointerCursor = 129;
// Left edge of the dossier buttons, shared by the drawing and the click test. The test is strict,
// so column 281 itself does not count as a hit.
constexpr int16_t kButtonLeft = 281;
// Distances below bp. The rectangle takes bp-8 to bp-1 and the row map the 14 bytes under it,
// which is seven words, one for each nation from 1 to 7. A larger row map needs a larger offset
// here.
constexpr uint16_t kRect = 8, kRowMap = kRect + 14;                // ShowIntelligenceAdvisor's locals
// The window handle's 4 bytes lie at bp-4 and the port's copy in the 62 bytes under them, so
// g_reportPort must not be larger than 62 bytes.
constexpr uint16_t kSavedWindow = 4, kSavedPort = kSavedWindow + 62;  // ShowNestedQorDossier's

// Gives a far pointer to a local in the emulated stack frame, so that functions taking far
// pointers can fill it. The subtraction wraps in 16 bits like the stack offset itself.
FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
FarPtr title(uint32_t from, int16_t n) { return rt_call_caller_pops(GetIndCString, from, kTitles, u16(n)); }
// Record i of a rule table as the 16-bit code reached it, by its size from the table's start.
int16_t rule_word(const GameGlobal& g, int32_t i, uint32_t field) {
  // The record index is multiplied as a signed 32-bit value before the byte offset is added, so
  // the product does not wrap at 16 bits.
  return s16(vm_read16(vm_far_add(gg_addr(g), static_cast<uint32_t>(static_cast<int32_t>(g.element_bytes) * i) + field)));
}
// The table holds eight words per nation, and a's row is read, not b's: nations 2 and 5 give word
// 8 * 2 + 5 = 21. Swapping the arguments reads a different word.
uint16_t rivals_relation(uint32_t a, uint32_t b) { return gg_read16(gg::g_diplomacyStatus, 8 * a + b); }
bool diplomat_seen(uint16_t nation) { return (rivals_relation(gg_word(gg::g_humanPlayer), nation) & kDiplomatBit) != 0; }
void text(uint32_t from, FarPtr t, int32_t x, int32_t y, uint16_t colour) {
  rt_call_caller_pops(DrawScreenText, from, t, u16(x), u16(y), colour);
}
// Continues where the last text drawn left the pen, so text drawn between the two calls would move
// this one.
void at_pen(uint32_t from, FarPtr t, uint16_t colour) { rt_call_caller_pops(DrawTextAtPen, from, t, colour); }
// Empties the shared message first, because the name is appended. Whatever a Sheet had built there
// is lost, so use or draw it before this call.
void city_name(uint32_t from, uint16_t city) {
  vm_write8(Sheet::message(), 0);
  rt_call_caller_pops(AppendCityName, from, city);
}

}  // namespace

// Lists the nation's cities with their people and selected buildings, a page at a time, while
// adding up sizes and happy and unhappy people for the closing summary. The tile scale of 3 to 4
// is set before the screen opens, and both ways out must put it back to 1 to 1, or later drawing
// would inherit it.
uint32_t ShowAttitudeAdvisor(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowAttitudeAdvisor), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowAttitudeAdvisor);
    rt_call_caller_pops(SetTileScale, from, uint16_t{3}, uint16_t{4});
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kAttitudeTitle), kAttitudeColour);
    if (!report_screen_open()) {
      rt_call_caller_pops(SetTileScale, from, uint16_t{1}, uint16_t{1});
      return;
    }
    Sheet sheet(from);
    int16_t y = 32, shift = 0, sizes = 0, happy = 0, unhappy = 0;
    const FarPtr rect = local(bp, kRect);
    for (uint16_t c = 0; c < 128; ++c) {
      const CityRecord city = city_record(c);
      if (city.is_free() || city.owner() != nation) continue;
      // Rows stand 10 pixels apart from 32, so the sixteenth is at 182 and the next would be at
      // 192. The page is shown first and the new one starts at 32. The test comes after the owner
      // check, so no page is turned without another city to list.
      if (y > 190) {
        show_report_page(from, kAttitudePageCopy, kAttitudePageWait, rect, title(from, kAttitudeTitle), kAttitudeColour);
        y = 32;
      }
      // Must come before the rest of the row: the specialist, happy and unhappy counts read below
      // are globals, and have to be this city's.
      rt_call_caller_pops(ProcessCity, kAttitudeCity, c, uint16_t{0xFFFF});
      city_name(from, c);
      // The row's y is converted from 10 pixels a line to 16 units a line: y 32 gives 28 * 16 / 10
      // = 44, and y 42 gives 60.
      sheet.add(gg::g_strAttitudeNameEnd).draw(10, y, 15, kAttitudeCityLine);
      // Successive cities' rows stand 0 and 4 pixels in, alternately.
      rt_call_caller_pops(DrawCityPeopleRow, kAttitudePeople, c, u16(100 + (shift & 7)), u16(vm_idiv16(s16((y - 4) * 16), 10)),
                          gg_word(gg::g_citySpecialistCount), uint16_t{198});
      // Drawn before the icons, which go on top of this strip.
      rt_call_caller_pops(FillRectLogical, from, gg_read32(gg::g_pScreenPort), uint16_t{214}, u16(y - 1), uint16_t{120},
                          uint16_t{10}, uint16_t{11});
      int16_t x = 214;
      // Bit n stands for improvement n + 1, so the mask's bits 3, 4, 9, 10 and 13 pick
      // improvements 4, 5, 10, 11 and 14. That is why the icon call below passes i + 1.
      const uint32_t shown = city.improvements() & 0xFFFFu & kAttitudeBuildings;
      for (uint16_t i = 0; i < 24; ++i) {
        if ((shown >> i & 1u) == 0) continue;
        rt_call_caller_pops(DrawImprovementIconLogical, kAttitudeIcon, u16(i + 1), u16(x + 4), u16(y - 1));
        x = s16(x + 19);
      }
      sizes = s16(sizes + city.size());
      happy = s16(happy + s16(gg_word(gg::g_cityHappyCount)));
      unhappy = s16(unhappy + s16(gg_word(gg::g_cityUnhappyCount)));
      y = s16(y + 10);
      shift = s16(shift + 4);
    }
    // A nation without cities would otherwise make the percentages divide by zero. The happy and
    // unhappy shares are then 0 of 1.
    if (sizes == 0) sizes = 1;
    // Each share is its own division: the three need not make 100.
    sheet.set(gg::g_strAttitudeSummary);
    rt_call_caller_pops(ComputeQorPopulation, from, nation);
    sheet.add(gg::g_strAttitudeHappy);
    rt_call_caller_pops(AppendPercent, from, u16(happy), u16(sizes));
    sheet.add(gg::g_strAttitudeContent);
    rt_call_caller_pops(AppendPercent, from, u16(sizes - happy - unhappy), u16(sizes));
    sheet.add(gg::g_strAttitudeUnhappy);
    rt_call_caller_pops(AppendPercent, from, u16(unhappy), u16(sizes));
    sheet.add(gg::g_strAttitudeEnd).draw(10, y + 8, 15, kAttitudeSummary);
    rt_call_caller_pops(SetTileScale, from, uint16_t{1}, uint16_t{1});
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

// Prints one line per city of the nation: name, size and yields, then what it builds and the stock
// against the cost. The yields are taken from globals after ProcessCity has run for that city, and
// the line is assembled in pieces through the one shared message, each drawn before the next
// replaces it.
uint32_t ShowCityStatus(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowCityStatus), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowCityStatus);
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kStatusTitle), kStatusColour);
    if (!report_screen_open()) return;
    Sheet sheet(from);
    const FarPtr rect = local(bp, kRect);
    int16_t y = 32;
    for (uint16_t c = 0; c < 128; ++c) {
      const CityRecord city = city_record(c);
      if (city.is_free() || city.owner() != nation) continue;
      // Lines are 8 pixels apart from 32, so a page holds 20 cities: the last stands at 184, and
      // 192 turns the page.
      if (y >= 192) {
        show_report_page(from, kStatusPageCopy, kStatusPageWait, rect, title(from, kStatusTitle), kStatusColour);
        y = 32;
      }
      rt_call_caller_pops(ProcessCity, kStatusCity, c, uint16_t{0xFFFF});
      city_name(from, c);
      sheet.draw(8, y, 15);
      sheet.clear().number(city.size()).add(gg::g_strStatusSize).number(s16(gg_read16(gg::g_cityYields, 0)));
      sheet.add(gg::g_strStatusFood).number(s16(gg_word(gg::g_cityShieldTotal))).add(gg::g_strStatusShields);
      sheet.number(s16(gg_word(gg::g_cityTrade))).add(gg::g_strStatusTrade).draw(80, y, 15);
      const int8_t production = city.production_code();
      const int16_t stock = s16(city.shields());
      // The sign of the production code chooses the table: negative codes are improvements,
      // translated by production_improvement, while zero and above are unit types used directly as
      // the index.
      if (production < 0) {
        const int16_t improvement = production_improvement(production);
        const FarPtr name = sheet.name(kImprovements, improvement);
        // Long names are cut to a logical width of 96 before drawing, since the stock and cost
        // follow directly at the pen and would be pushed to the right.
        rt_call_caller_pops(TruncateStringToLogicalWidth, from, name, uint16_t{96});
        text(kStatusImprovement, name, 172, y, 15);
        sheet.set(gg::g_strStatusImprovementStock).number(stock).add(gg::g_strStatusImprovementOf);
        // The table holds the cost in tens: a cost word of 8 is printed as 80. The unit branch
        // does the same.
        sheet.number(s16(10 * rule_word(gg::g_improvementTypes, improvement, kImprovementCost)));
        sheet.add(gg::g_strStatusImprovementEnd);
      } else {
        text(kStatusUnit, sheet.name(kUnitNames, production), 172, y, 15);
        sheet.set(gg::g_strStatusUnitStock).number(stock).add(gg::g_strStatusUnitOf);
        sheet.number(s16(10 * rule_word(gg::g_unitTypes, production, kUnitCost))).add(gg::g_strStatusUnitEnd);
      }
      // Both branches leave the pen at the end of the production name and only build text
      // afterwards, so the stock lands right behind the name.
      at_pen(kStatusStock, Sheet::message(), 7);
      y = s16(y + 8);
    }
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

// Draws one 24-pixel band per living nation and then waits for input. While drawing, the row map
// records which nation each band shows, and the input loop uses it to turn a click or digit key
// into a nation. Opening a dossier starts another pass of the loop; any other input ends the
// report.
uint32_t ShowIntelligenceAdvisor(uint32_t ret) {
  return fr_framed(VM_FN(ShowIntelligenceAdvisor), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowIntelligenceAdvisor);
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kRivalsTitle), kRivalsColour);
    if (!report_screen_open()) return;
    const uint16_t human = gg_word(gg::g_humanPlayer);
    const FarPtr rect = local(bp, kRect), row_map = local(bp, kRowMap);
    Sheet sheet(from);
    int16_t rows = 0;
    for (uint16_t i = 1; i < 8; ++i) {
      // Bit i of the mask is nation i. Dead nations take no band, so band numbers and nation
      // numbers can differ, which is why the row map is needed.
      if ((gg_word(gg::g_aliveQorsMask) >> i & 1u) == 0) continue;
      int16_t y = s16(24 * rows + 32);
      rt_call_caller_pops(DrawScreenLine, from, uint16_t{4}, u16(y - 2), uint16_t{316}, u16(y - 2), uint16_t{9});
      const auto colour = u16(16 + i);
      // The player's own nation is shown in full without the diplomat bit.
      if (i != human && !diplomat_seen(i)) {
        // The band keeps its number but shows no details and takes no button.
        text(from, gg_addr(gg::g_strIntelNoDetails), 96, y, colour);
        // Zero marks a band that cannot be opened; the input loop accepts nations 1 to 7.
        vm_write_word_at(row_map, u16(rows), 0);
        ++rows;
        continue;
      }
      sheet.set(gg::g_qorPluralNames, i).add(gg::g_strIntelRulerSep).add(gg::g_leaderNames, i);
      rt_call_caller_pops(DrawShadowedScreenText, from, Sheet::message(), uint16_t{8}, u16(y), uint16_t{15});
      sheet.set(sheet.name(kGovernments, s16(gg_read16(gg::g_government, i)))).add(gg::g_strIntelTreasury);
      sheet.number(s16(gg_read16(gg::g_treasury, i))).add(gg::g_strIntelTreasuryEnd);
      // Unit counts appear only at difficulty levels 0 and 1, here and in the dossier.
      if (s16(gg_word(gg::g_difficultyLevel)) <= 1)
        sheet.add(gg::g_strIntelUnits).number(s16(gg_read16(gg::g_qorUnitCount, i))).add(gg::g_strIntelUnitsEnd);
      sheet.draw(160, y, colour);
      y = s16(y + 8);
      int16_t x = 16;
      for (uint16_t k = 1; k < 8; ++k) {
        sheet.set(gg::g_qorPluralNames, k);
        // Entries are 96 pixels wide from x 16, so they stand at 16, 112 and 208. The next x would
        // be 304, past 240, and starts a new line.
        if (x > 240) {
          y = s16(y + 8);
          x = 16;
        }
        const uint16_t s = rivals_relation(i, k);
        // Bit 2 gives the pact text, with bit 4 choosing its variant. The test below needs bit 1
        // without bit 2, so a nation is listed at most once.
        if ((s & 2u) != 0) {
          sheet.draw(x, y, 7);
          at_pen(from, gg_addr((s & 4u) != 0 ? gg::g_strIntelPactFlag4 : gg::g_strIntelPact), 15);
          x = s16(x + 96);
        }
        if ((s & 3u) == 1) {
          sheet.draw(x, y, 7);
          at_pen(from, gg_addr(gg::g_strIntelContact), 12);
          x = s16(x + 96);
        }
      }
      rt_call_caller_pops(SetGameCursor, from, kPointerCursor);
      vm_write_word_at(row_map, u16(rows), i);
      ++rows;
      if (i != human) {
        sheet.set(gg::g_strIntelButton).number(rows);
        // The count has already been raised, so the label counts from 1 and the box is placed from
        // it: the first band, at y 32, gets a button from 44 to 53. The player's own band uses up
        // a number but has no button.
        rt_call_caller_pops(DrawBeveledLabelBox, kIntelButton, u16(kButtonLeft), u16(24 * rows + 20), uint16_t{318},
                            u16(24 * rows + 29), Sheet::message(), colour);
      }
    }
    // The poll is made with this fixed return address, not the function's usual one, because the
    // call is recognised by it.
    const uint32_t poll_return = uint32_t{0x1018} << 16 | kPollCallReturn;
    for (bool done = false; !done;) {
      // Repeated on each pass, so the report is put back in its window after a dossier.
      copy_report_to_window(kIntelCopy, rect);
      do {
        // Waits for a mouse button or a key. Only the low byte of IsKeyPending's result is tested.
        rt_call_caller_pops(PollMouseClick, poll_return);
      } while (gg_word(gg::g_mouseClickButton) == 0 && (rt_call_caller_pops(IsKeyPending, from) & 0xFFu) == 0);
      done = true;
      int16_t band = -1;
      bool by_key = false;
      if ((rt_call_caller_pops(IsKeyPending, from) & 0xFFu) != 0) {
        const int16_t key = s16(rt_call_caller_pops(GetQueuedKey, from));
        if (key >= '1' && key <= '7') {
          // Digits count from 1 and bands from 0, so key 3 selects band 2.
          band = s16(key - '1');
          by_key = true;
        }
      }
      // A digit key takes precedence over the click. Bands are counted from y 28, four pixels
      // above their first text line: y 28 to 51 is band 0 and y 52 starts band 1.
      if (!by_key && s16(gg_word(gg::g_clickX)) > kButtonLeft) band = vm_idiv16(s16(s16(gg_word(gg::g_clickY)) - 28), 24);
      if (band >= 0 && band < rows) {
        const int16_t n = s16(vm_read_word_at(row_map, u16(band)));
        // Rejects the zero of a band without details, and the player's own nation, which has a
        // band but no dossier to open.
        if (n >= 1 && n <= 7 && n != s16(human) && diplomat_seen(u16(n))) {
          rt_call_caller_pops(ShowNestedQorDossier, kIntelDossier, u16(n));
          // Selecting a dossier is the one case that keeps the report open.
          done = false;
        }
      }
      // Drops input still queued, so that it does not answer the next wait.
      rt_call_caller_pops(FlushInputEvents, from);
    }
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

// Writes a nation's dossier down the open report screen and draws nothing when none is open.
// Opening and closing belong to the caller. A running y places each line, and parts that do not
// apply take no space, so later lines move up.
uint32_t DrawQorDossier(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(DrawQorDossier), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(DrawQorDossier);
    if (!report_screen_open()) return;
    Sheet sheet(from);
    sheet.set(gg::g_strDossierHead).add(gg::g_qorPluralNames, nation);
    rt_call_caller_pops(DrawShadowedScreenText, from, Sheet::message(), uint16_t{16}, uint16_t{32}, uint16_t{15});
    int16_t y = 44;
    // A label leaves y alone and its value follows at the pen, so the callers may advance y
    // between the two.
    const auto label = [&](const GameGlobal& g) { text(from, gg_addr(g), 16, y, 9); };
    const auto value = [&]() { at_pen(from, Sheet::message(), 15); };
    const int16_t government = s16(gg_read16(gg::g_government, nation));
    label(gg::g_strDossierRuler);
    sheet.set(gg::g_leaderTitles, u16(government)).add(gg::g_strDossierRulerSep).add(gg::g_leaderNames, nation);
    value();
    y = s16(y + 8);
    // The people's traits: words 0 to 2 of its record, each 1, -1 or neither.
    const int16_t people = s16(gg_read16(gg::g_playerQorId, nation));
    const GameGlobal* traits[3][2] = {{&gg::g_strDossierTrait0Plus, &gg::g_strDossierTrait0Minus},
                                      {&gg::g_strDossierTrait1Plus, &gg::g_strDossierTrait1Minus},
                                      {&gg::g_strDossierTrait2Plus, &gg::g_strDossierTrait2Minus}};
    for (uint32_t w = 0; w < 3; ++w) {
      // Traits are consecutive 16-bit words, hence the byte offset 2 * w. A value other than 1 or
      // -1 prints no line and leaves y as it is.
      const int16_t trait = rule_word(gg::g_qorAttributes, people, 2 * w);
      const GameGlobal* shown = trait == 1 ? traits[w][0] : trait == -1 ? traits[w][1] : nullptr;
      if (shown == nullptr) continue;
      text(from, gg_addr(*shown), 24, y, 7);
      y = s16(y + 8);
    }
    y = s16(y + 4);
    int16_t capital = -1;
    // Searches from slot 127 down and stops at the first city of the nation with improvement bit
    // 0, so the highest such slot wins.
    for (int16_t c = 127; c >= 0 && capital < 0; --c) {
      const CityRecord city = city_record(u16(c));
      if (!city.is_free() && city.owner() == nation && (city.improvements() & 1u) != 0) capital = c;
    }
    label(gg::g_strDossierCapital);
    y = s16(y + 8);
    city_name(from, u16(capital));
    value();
    label(gg::g_strDossierGovernment);
    y = s16(y + 8);
    at_pen(from, sheet.name(kGovernments, government), 15);
    label(gg::g_strDossierTreasury);
    y = s16(y + 8);
    sheet.clear().number(s16(gg_read16(gg::g_treasury, nation))).add(gg::g_strDossierTreasuryEnd);
    value();
    if (s16(gg_word(gg::g_difficultyLevel)) <= 1) {
      label(gg::g_strDossierUnits);
      y = s16(y + 12);
      sheet.clear().number(s16(gg_read16(gg::g_qorUnitCount, nation))).add(gg::g_strDossierUnitsEnd);
      value();
    }
    label(gg::g_strDossierRelations);
    y = s16(y + 8);
    for (uint16_t k = 1; k < 8; ++k) {
      const uint16_t s = rivals_relation(nation, k);
      // Bit 1 is required for a line here. After it, bit 2 decides between the pact and contact
      // texts, so one of them is drawn, never both.
      if ((s & 1u) == 0) continue;
      text(from, gg_addr(gg::g_strDossierRelationItem), 24, y, 7);
      if ((s & 2u) != 0) at_pen(from, gg_addr(gg::g_strDossierPact), 15);
      if ((s & 3u) == 1) at_pen(from, gg_addr(gg::g_strDossierContact), 12);
      sheet.set(gg::g_strDossierWith).add(gg::g_qorPluralNames, k).add(gg::g_strDossierWithEnd);
      at_pen(from, Sheet::message(), 7);
      y = s16(y + 8);
    }
    y = s16(y + 4);
    label(gg::g_strDossierAdvances);
    y = s16(y + 8);
    // Known advances are listed from number 71 downwards until y reaches 192. When they do not all
    // fit, the lower numbers are left out.
    for (int16_t a = 71; a >= 0 && y < 192; --a) {
      if (rt_call_caller_pops(PlayerKnowsAdvance, from, nation, u16(a)) == 0) continue;
      text(kDossierAdvance, sheet.name(kAdvances, a), 24, y, 7);
      y = s16(y + 8);
    }
  });
}

// Shows a dossier on its own, without keeping the report globals. From inside an open report use
// ShowNestedQorDossier, which does.
uint32_t ShowQorDossier(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowQorDossier), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(ShowQorDossier);
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kRivalsTitle), kRivalsColour);
    rt_call_caller_pops(DrawQorDossier, from, nation);
    rt_call_caller_pops(CloseReportScreen, from);
  });
}

// Shows a dossier while another report is open. Both use the same window and port globals, so
// these are copied to this frame before opening and put back after closing. Restoring them any
// earlier would make CloseReportScreen act on the outer report, and without it the outer report
// could not go on using its own window.
uint32_t ShowNestedQorDossier(uint32_t ret, uint16_t nation) {
  return fr_framed(VM_FN(ShowNestedQorDossier), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowNestedQorDossier);
    const FarPtr window = local(bp, kSavedWindow), port = local(bp, kSavedPort);
    vm_copy_far(window, gg_addr(gg::g_reportWindow), 4);
    vm_copy_far(port, gg_addr(gg::g_reportPort), gg::g_reportPort.element_bytes);
    rt_call_caller_pops(OpenReportScreenWithHeader, from, title(from, kRivalsTitle), kRivalsColour);
    rt_call_caller_pops(DrawQorDossier, from, nation);
    rt_call_caller_pops(CloseReportScreen, from);
    vm_copy_far(gg_addr(gg::g_reportWindow), window, 4);
    vm_copy_far(gg_addr(gg::g_reportPort), port, gg::g_reportPort.element_bytes);
  });
}
