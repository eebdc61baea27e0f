// Code segment 1080, the end of a game: the Hall of Fame and its file, the rating screen and the top
// five cities. The file is the player's and may be anything: every name read from it is ended by its
// 32nd byte and a level outside 0-4 names no title, so drawing an entry never reads past it. Saving
// goes through a partial file that replaces the old one, as the saved games do.
#include "game/cities/cities_panels.h"
#include "game/reports/reports_fame.h"

#include "game/cities/cities_capture.h"
#include "game/cities/cities_turn.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_pictures.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_screen_text.h"
#include "game/map/map_cursor_palette.h"
#include "game/map/map_drawing.h"
#include "game/map/map_logical_point.h"
#include "game/reports/reports_screen.h"
#include "game/reports/reports_sheet.h"
#include "game/reports/reports_world.h"
#include "game/shell/shell_frames.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/units/units_unit_panel.h"
#include "game/units/units_utilities.h"
#include "game/world/world_file_spec.h"
#include "game/world/world_saved_game.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

constexpr uint16_t kTemplate = 148, kFameDialogFlags = 1, kRatingDialogFlags = 65;
constexpr uint16_t kFamePicture = 5600, kFameFirstColour = 72, kFameColourCount = 160;
constexpr uint32_t kShowFameReturn = 0x108006E5;  // the watched near call at 1080:06E2
constexpr uint32_t kPaletteReturn = 0x10800192;   // the watched call at 1080:018D
// The calls the looks that redraw the reports tell apart by where they return to.
constexpr uint32_t kFameCopy = 0x1080055A, kFameWait = 0x10800562, kRatingWait = 0x10800968;
constexpr uint32_t kTopFiveCity = 0x10800BED, kTopFivePeople = 0x10800C5F, kTopFiveFrame = 0x10800C99;
// And the lines of text they redraw at places of their own.
constexpr uint32_t kFameOpenCall = 0x10800137, kRatingOpenCall = 0x1080077C;  // their dialogs' opens
constexpr uint32_t kRatingRankTitle = 0x10800956, kTopFiveTitle = 0x10800AFC, kTopFiveLine = 0x10800BE2;
constexpr uint16_t kShown = 5, kCentred = 1, kFameTransparent = 1, kWhiteBrush = 2;
constexpr int16_t kRows = 5, kRowLeft = 90, kRowTop = 65, kRowRight = 422, kRowBottom = 77, kRowStep = 40, kLineStep = 12;
constexpr int16_t kScreenTextWidth = 320;
constexpr uint16_t kTitleFont = 7, kBodyFont = 1;
constexpr uint16_t kRatingSound = 34, kStopSound = 1;
constexpr int16_t kRanks = 20;
constexpr uint16_t kLeaderTitleOfLevel = 8;  // g_leaderTitles slot 8 + level names a level
// Locals below the frame pointer.
constexpr uint16_t kSpecLocal = file_spec::kBytes, kHandleLocal = kSpecLocal + 2,
                   kPartialLocal = kHandleLocal + file_spec::kBytes;
// Each constant is the distance from the frame pointer down to the start of its local. The dialog
// pointer fills the top 4 bytes, the rectangle the 8 below it and the picture port the bytes below
// that, so enlarging one means moving those after it.
constexpr uint16_t kDialogLocal = 4, kRectLocal = 12, kPictureLocal = kRectLocal + gr_port::kBytes;
// Two tables of five words lie next to each other, values above slots.
constexpr uint16_t kValuesLocal = 10, kSlotsLocal = 20;

FarPtr fame_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
FarPtr entry(uint32_t slot) { return gg_addr(gg::g_hallOfFame, slot); }
int16_t fame_field(uint32_t slot, uint32_t at) { return s16(vm_read16(vm_far_add(entry(slot), at))); }
void set_field(uint32_t slot, uint32_t at, int32_t v) { vm_write16(vm_far_add(entry(slot), at), u16(v)); }
// The sorting key weighs score by level + 2, while the displayed rating uses level + 1 and a
// division by 50. A score of 500 at level 3 has key 2500 and rating 2000 / 50 = 40. Both products
// are kept to 16 bits.
int16_t key_of(int16_t score, int16_t level) { return s16(score * (level + 2)); }
int16_t rating_of(int16_t score, int16_t level) { return static_cast<int16_t>(s16((level + 1) * score) / 50); }
uint16_t graf_word(uint32_t offset) { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), offset))); }
bool mono() { return gg_word(gg::g_monochromeMode) != 0; }
uint16_t ui_colour(uint32_t i) { return gg_read8(gg::g_uiColors, i); }

// The highest rank whose threshold (k + 1)^2 / 3 the rating passes; -1 for a rating of 0 or less.
int16_t rank_of(int16_t rating) {
  // The thresholds never fall as k grows, so the last one passed is the highest. A rating of 40
  // passes 100 / 3 = 33 at k = 9 but not 121 / 3 = 40 at k = 10, since the test is strict, and
  // gets rank 9. Rank 19 needs at least 134.
  int16_t rank = -1;
  for (int16_t k = 0; k < kRanks; ++k)
    if ((k + 1) * (k + 1) / 3 < rating) rank = k;
  return rank;
}
// The names are stored from the highest rank down: rank 19 is name 0 and rank 0 is name 19.
FarPtr rank_title(int16_t rank) { return gg_addr(gg::g_fameRankNames, static_cast<uint32_t>(kRanks - 1 - rank)); }

void open_named(uint32_t from, const GameGlobal& name, FarPtr spec) {
  rt_call_caller_pops(MakeFileSpec, from, gg_addr(name), spec);
}

// Line 1 of an entry: slot, leader, level title, nation and year; when it would pass the screen's
// text width from the row's left edge, it ends after the nation.
void build_first_line(Sheet& sheet, uint32_t from, uint16_t slot) {
  const int16_t level = fame_field(slot, fame_entry::kDifficulty), year = fame_field(slot, fame_entry::kYear);
  sheet.clear().number(slot + 1).add(gg::g_strFameRankSep).add(vm_far_add(entry(slot), fame_entry::kLeader));
  sheet.add(gg::g_strFameLeaderSep);
  // The level may come from the file, so it is checked before it serves as an index; a level out
  // of range just leaves the title out.
  if (level >= 0 && level <= 4) sheet.add(gg::g_leaderTitles, kLeaderTitleOfLevel + static_cast<uint32_t>(level));
  sheet.add(gg::g_strFameTitleSep).add(vm_far_add(entry(slot), fame_entry::kNation));
  // The length before the year is remembered, so the year can be cut off again once the full line
  // has been measured.
  const uint16_t cut = rt16::rt_call_strlen(from, Sheet::message());
  // The year is written without its sign; the text after it tells the two eras apart.
  sheet.add(gg::g_strFameYearLead).number(year < 0 ? -year : year);
  sheet.add(year < 0 ? gg::g_strFameYearNegative : gg::g_strFameYearPositive);
  const int16_t width = s16(rt_call_caller_pops(GetScreenTextWidth, from, Sheet::message()));
  // With the left edge at 90, a width of 229 still fits and 230 is cut. Writing a NUL at the
  // remembered length drops the year and its suffix together.
  if (s16(kRowLeft + width) >= kScreenTextWidth) vm_write8(vm_far_add(Sheet::message(), cut), 0);
}

void build_second_line(Sheet& sheet, uint32_t from, uint16_t slot) {
  static const GameGlobal* const kLevels[5] = {&gg::g_strFameLevel0, &gg::g_strFameLevel1, &gg::g_strFameLevel2,
                                               &gg::g_strFameLevel3, &gg::g_strFameLevel4};
  const int16_t level = fame_field(slot, fame_entry::kDifficulty);
  // AppendPopulationText is given no buffer and adds to the message begun here, so the opening
  // text has to be set before it and the score added after.
  sheet.set(gg::g_strFamePopulation);
  rt_call_caller_pops(AppendPopulationText, from, u16(fame_field(slot, fame_entry::kPopulation)));
  sheet.add(gg::g_strFameScore).number(fame_field(slot, fame_entry::kScore));
  if (level >= 0 && level <= 4) sheet.add(*kLevels[level]);
}

}  // namespace

// Only the scores are reset. A score of -1 makes the drawing treat the slot as empty and gives it
// a negative sorting key, so the old names and years left behind do not show.
uint32_t ClearHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(ClearHallOfFame), ret, [](uint16_t) {
    for (uint32_t s = 0; s < fame_entry::kEntries; ++s) set_field(s, fame_entry::kScore, -1);
  });
}

uint32_t LoadHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(LoadHallOfFame), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(LoadHallOfFame);
    // The table is emptied before the file is tried, so when the file cannot be opened the early
    // return below leaves an empty Hall of Fame rather than stale entries.
    rt_call_caller_pops(ClearHallOfFame, from);
    const FarPtr spec = fame_local(bp, kSpecLocal);
    open_named(from, gg::g_hallOfFameLoadFileName, spec);
    if (rt_call_caller_pops(OpenFileSpec, from, spec, kFileSpecReadOnly, fame_local(bp, kHandleLocal)) != 0) return;
    rt_call_caller_pops(ReadFileSpec, from, spec, uint32_t{fame_entry::kBytes * fame_entry::kEntries},
                        gg_addr(gg::g_hallOfFame), FarPtr{0});
    rt_call_caller_pops(CloseFileSpec, from, spec);
    // A name of the file may lack its NUL; its last byte becomes one, so no text runs into the next field.
    for (uint32_t s = 0; s < fame_entry::kEntries; ++s)
      for (const uint32_t name : {fame_entry::kLeader, fame_entry::kNation})
        vm_write8(vm_far_add(entry(s), name + fame_entry::kNameBytes - 1), 0);
  });
}

// The whole table is written in one block with the layout that LoadHallOfFame reads back, so
// changing the size or the fields of an entry changes the file format as well.
uint32_t SaveHallOfFame(uint32_t ret) {
  return fr_framed(VM_FN(SaveHallOfFame), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(SaveHallOfFame);
    const FarPtr spec = fame_local(bp, kSpecLocal);
    open_named(from, gg::g_hallOfFameSaveFileName, spec);
    world_write_replacing(from, spec, fame_local(bp, kPartialLocal), fame_local(bp, kHandleLocal), gg_addr(gg::g_hallOfFame),
                          fame_entry::kBytes * fame_entry::kEntries);
  });
}

// The entry describes the human player with the last computed score, which must be up to date
// before the call. The new table is shown at once and the slot is returned in AX; writing the file
// is left to SaveHallOfFame.
uint32_t InsertHallOfFameEntry(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(InsertHallOfFameEntry), ret, [](uint16_t) {
    const uint32_t from = VM_FROM(InsertHallOfFameEntry);
    const int16_t score = s16(gg_read16(gg::g_lastQorScore)), level = s16(gg_word(gg::g_difficultyLevel));
    const int16_t key = key_of(score, level);
    uint16_t slot = 0;
    // An equal key is passed over, so an older entry stays above a new one that ties with it. The
    // search stops at the last slot without comparing it, so an entry that beats none of those
    // above lands there and replaces what it held.
    while (slot < fame_entry::kEntries - 1 &&
           key_of(fame_field(slot, fame_entry::kScore), fame_field(slot, fame_entry::kDifficulty)) >= key)
      ++slot;
    // Entries move down from the bottom up, so each is copied before it is overwritten; the last
    // one drops out of the table. When the slot is the last, nothing moves.
    for (uint32_t s = fame_entry::kEntries - 1; s > slot; --s)
      vm_copy_far(entry(s), entry(s - 1), fame_entry::kBytes);
    const uint16_t human = gg_word(gg::g_humanPlayer);
    set_field(slot, fame_entry::kScore, score);
    set_field(slot, fame_entry::kDifficulty, level);
    set_field(slot, fame_entry::kSetting, gg_word(gg::g_unknownSetting42EE));
    set_field(slot, fame_entry::kYear, gg_word(gg::g_gameYear));
    set_field(slot, fame_entry::kWonderPoints, gg_read16(gg::g_scoreWonderPoints));
    set_field(slot, fame_entry::kCitizenPoints, gg_read16(gg::g_scoreCitizenPoints));
    set_field(slot, fame_entry::kPopulation, rt_call_caller_pops(ComputeQorPopulation, from, human));
    rt16::rt_call_strcpy(from, vm_far_add(entry(slot), fame_entry::kLeader), gg_addr(gg::g_leaderNames, human));
    rt16::rt_call_strcpy(from, vm_far_add(entry(slot), fame_entry::kNation), gg_addr(gg::g_qorPluralNames, human));
    rt_call_caller_pops(ShowHallOfFame, kShowFameReturn, slot);
    return rt_set_ax(slot);
  });
}

// The rows are drawn into a picture held in a port of its own and copied to the dialog in one go.
// AX is 1 when the dialog cannot open and 0 once the player has dismissed the screen.
uint32_t ShowHallOfFame(uint32_t ret, uint16_t) {
  return fr_framed(VM_FN(ShowHallOfFame), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowHallOfFame);
    const FarPtr dialog_slot = fame_local(bp, kDialogLocal);
    // Only the low byte of the result is the error code, so the rest is masked off before the
    // test.
    if ((rt_call_caller_pops(GR_DialogOpen, kFameOpenCall, kTemplate, kFameDialogFlags, dialog_slot) & 0xFFu) != 0)
      return rt_set_ax(1);
    const FarPtr dialog = vm_read32(dialog_slot);
    const uint16_t plain = gg_read8(gg::g_monoDrawColor);
    rt_call_caller_pops(SetBackColorIndex, from, plain);
    const FarPtr picture = fame_local(bp, kPictureLocal);
    // The port block is zeroed before the load because it is used and closed below whatever the
    // load returned.
    vm_fill_far(picture, 0, gr_port::kBytes);
    // A result of 0 means that the picture was loaded; only then, and not in monochrome, are its
    // 160 colours from 72 on put into the palette.
    if (u16(rt_call_caller_pops(LoadPictureToPortBitmap, from, kFamePicture, kFameFirstColour, picture)) == 0 && !mono())
      rt_call_caller_pops(AnimatePaletteFromGrPort, kPaletteReturn, dialog, picture, kFameFirstColour, kFameColourCount);
    // From here text goes into the picture, not the window, until CopyPortToWindow below.
    rt_call_caller_pops(SetGrPort, from, picture);
    rt_call_caller_pops(SetQorFont, from, uint16_t{1});
    const FarPtr row = fame_local(bp, kRectLocal);
    Sheet sheet(from);
    const auto draw = [&](FarPtr text, uint16_t colour) {
      rt_call_caller_pops(DrawTextInRect, from, text, row, kCentred, colour);
    };
    for (uint16_t slot = 0; slot < kRows; ++slot) {
      // The rectangle is set afresh for each slot, since the line steps below shift it in place
      // and would otherwise add up from row to row.
      SetRect(row, kRowLeft, kRowTop, kRowRight, kRowBottom);
      OffsetRect(row, 0, s16(kRowStep * slot));
      // This covers both the -1 of a cleared slot and a game that ended with a score of 0.
      if (fame_field(slot, fame_entry::kScore) <= 0) {
        draw(gg_addr(gg::g_strFameEmptyRow), plain);
        continue;
      }
      build_first_line(sheet, from, slot);
      draw(Sheet::message(), plain);
      OffsetRect(row, 0, kLineStep);
      build_second_line(sheet, from, slot);
      draw(Sheet::message(), ui_colour(13));
      OffsetRect(row, 0, kLineStep);
      sheet.set(gg::g_strFameRating)
          .number(rating_of(fame_field(slot, fame_entry::kScore), fame_field(slot, fame_entry::kDifficulty)))
          .add(gg::g_strFameRatingEnd);
      draw(Sheet::message(), ui_colour(3));
    }
    // The window is shown once all rows are in the picture, and has to be visible before the copy
    // that fills it.
    ShowWindow(static_cast<uint16_t>(vm_read16(dialog)), kShown);
    // The same rectangle is source and destination, so the 512 by 320 picture is copied without
    // scaling.
    SetRect(row, 0, 0, 512, 320);
    rt_call_caller_pops(CopyPortToWindow, kFameCopy, picture, dialog, row, row);
    rt_call_caller_pops(WaitForKeyOrClick, kFameWait);
    rt_call_caller_pops(GR_PortClose, from, picture);
    rt_call_caller_pops(GR_DialogClose, from, dialog);
    return rt_set_ax(0);
  });
}

// A nonzero score is turned into a rating and then a rank; with a score of 0 the caller's fallback
// rank is used and the other two headings appear. Nothing is played or drawn when the rank is
// negative, which a low rating can also cause.
uint32_t ShowQorvaniaRatingRanking(uint32_t ret, uint16_t fallback_rank, uint16_t score) {
  return fr_framed(VM_FN(ShowQorvaniaRatingRanking), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowQorvaniaRatingRanking);
    const bool scored = score != 0;
    const int16_t rating = scored ? rating_of(s16(score), s16(gg_word(gg::g_difficultyLevel))) : int16_t{0};
    int16_t rank = scored ? rank_of(rating) : s16(fallback_rank);
    if (rank < 0) return;
    // The fallback rank comes from the caller and may be too high; the limit keeps rank_title
    // within its 20 names.
    if (rank > kRanks - 1) rank = kRanks - 1;
    rt_call_caller_pops(PlaySoundEffect, from, kRatingSound, uint16_t{1});
    const FarPtr dialog_slot = fame_local(bp, kDialogLocal);
    if ((rt_call_caller_pops(GR_DialogOpen, kRatingOpenCall, kTemplate, kRatingDialogFlags, dialog_slot) & 0xFFu) != 0) return;
    const FarPtr dialog = vm_read32(dialog_slot), rect = fame_local(bp, kRectLocal);
    rt_call_caller_pops(SetBackColorIndex, from, uint16_t{gg_read8(gg::g_monoDrawColor)});
    GetClientRect(graf_word(0), rect);
    FillRect(graf_word(2), rect, GetStockObject(kWhiteBrush));
    rt_call_caller_pops(DrawWindowFrame, from, dialog, uint16_t{0});
    // The title font stays selected for the whole screen, and the body font is put back before the
    // dialog closes.
    gr_set_screen_font(kTitleFont);
    Sheet sheet(from);
    const auto centred = [&](FarPtr text, int16_t y, uint16_t colour, uint32_t site) {
      rt_call_caller_pops(DrawCenteredScreenText, site, text, uint16_t{160}, u16(y), colour);
    };
    if (scored) {
      centred(gg_addr(gg::g_fameHeadingTexts, 2), 10, 15, from);
      sheet.set(gg::g_fameHeadingTexts, 3).number(rating).add(gg::g_strRatingHeadingEnd);
      centred(Sheet::message(), 18, 15, from);
    } else {
      centred(gg_addr(gg::g_fameHeadingTexts, 0), 10, 15, from);
      centred(gg_addr(gg::g_fameHeadingTexts, 1), 18, 15, from);
    }
    sheet.set(rank_title(rank)).add(gg::g_strRatingRankEnd);
    centred(Sheet::message(), 26, 15, from);
    rt_call_caller_pops(SetForeColor, from, ui_colour(mono() ? 0 : 1));
    // The ladder climbs from y 170 in steps of 8, one line for each rank reached: rank 9 draws ten
    // titles, the last at y 98. The rank attained is in colour 0 and those below it in colour 7.
    for (int16_t k = 0; k <= rank; ++k) centred(rank_title(k), s16(170 - 8 * k), k == rank ? 0 : 7, kRatingRankTitle);
    // Input still waiting from before is discarded, so an earlier key or click does not dismiss
    // the screen unseen.
    rt_call_caller_pops(FlushInputEvents, from);
    rt_call_caller_pops(WaitForKeyOrClick, kRatingWait);
    rt_call_caller_pops(PlaySoundEffect, from, kStopSound, uint16_t{1});
    gr_set_screen_font(kBodyFont);
    rt_call_caller_pops(GR_DialogClose, from, dialog);
  });
}

// A first pass over all 128 city records keeps the five best in two parallel tables, and a second
// draws them. Each city is processed again in the second pass, because the city globals describe
// only the one processed last.
uint32_t ShowTopFiveCities(uint32_t ret) {
  return fr_framed(VM_FN(ShowTopFiveCities), ret, [](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowTopFiveCities);
    const FarPtr values = fame_local(bp, kValuesLocal), slots = fame_local(bp, kSlotsLocal);
    const auto value = [&](uint32_t k) { return s16(vm_read_word_at(values, k)); };
    const auto slot = [&](uint32_t k) { return s16(vm_read_word_at(slots, k)); };
    for (uint32_t k = 0; k < 5; ++k) {
      // Both tables start at -1. A city must score more than that to take an unused place, so one
      // whose value is -1 or less is not listed.
      vm_write_word_at(values, k, 0xFFFF);
      vm_write_word_at(slots, k, 0xFFFF);
    }
    const auto holds = [](int16_t city, uint32_t wonder) { return s16(gg_read16(gg::g_wonderCities, wonder)) == city; };
    for (int16_t c = 0; c < 128; ++c) {
      const CityRecord city = city_record(static_cast<uint32_t>(c));
      if (city.status() == 255) continue;
      // The happy and unhappy counts read next are results of this call, so it has to come first.
      rt_call_caller_pops(ProcessCity, from, u16(c), u16(-1));
      // Size plus happy less unhappy citizens, then 10 for each wonder held: size 10 with 4 happy,
      // 2 unhappy and two wonders gives 12 + 20 = 32.
      int16_t v = s16(static_cast<int8_t>(city.size()) + s16(gg_word(gg::g_cityHappyCount)) - s16(gg_word(gg::g_cityUnhappyCount)));
      for (uint32_t w = 1; w <= 21; ++w)
        if (holds(c, w)) v = s16(v + 10);
      // Equal values are stepped over, so of two tied cities the one with the lower record number
      // ranks higher.
      uint32_t k = 0;
      while (k < 5 && value(k) >= v) ++k;
      if (k == 5) continue;
      // Values and slots are shifted together from the bottom, so the pairs stay matched and the
      // fifth drops out.
      for (uint32_t j = 4; j > k; --j) {
        vm_write_word_at(values, j, u16(value(j - 1)));
        vm_write_word_at(slots, j, u16(slot(j - 1)));
      }
      vm_write_word_at(values, k, u16(v));
      vm_write_word_at(slots, k, u16(c));
    }
    rt_call_caller_pops(OpenBlankReportScreen, from, uint16_t{0});
    if (!report_screen_open()) return;
    SetBkMode(graf_word(2), kFameTransparent);
    gr_set_screen_font(kTitleFont);
    rt_call_caller_pops(DrawCenteredShadowedScreenText, kTopFiveTitle, gg_addr(gg::g_strTopFiveTitle), uint16_t{160},
                        uint16_t{12}, uint16_t{15});
    gr_set_screen_font(kBodyFont);
    Sheet sheet(from);
    for (uint32_t k = 0; k < 5; ++k) {
      // With fewer than five ranked cities the remaining places still hold -1 and are left blank.
      if (value(k) == -1) continue;
      const int16_t c = slot(k), y = s16(32 + 32 * k);
      const uint8_t owner = city_record(static_cast<uint32_t>(c)).owner();
      sheet.clear().number(static_cast<int32_t>(k + 1)).add(gg::g_strTopFiveRankSep);
      // The city name goes straight into the message that the sheet is building, so this call must
      // stay between the two parts of the line.
      rt_call_caller_pops(AppendCityName, from, u16(c));
      sheet.add(gg::g_strTopFiveOfThe).add(gg::g_qorAdjectives, owner).add(gg::g_strTopFiveRowEnd);
      rt_call_caller_pops(DrawCenteredScreenText, kTopFiveLine, Sheet::message(), uint16_t{160}, u16(y + 3), uint16_t{15});
      // The people row below needs this city's specialist count, while the globals still hold
      // those of the last city processed.
      rt_call_caller_pops(ProcessCity, kTopFiveCity, u16(c), u16(-1));
      // Wonder icons run from right to left, 24 apart: the first at 281, the third at 233.
      int16_t x = 281;
      for (uint32_t w = 1; w <= 21; ++w) {
        if (!holds(c, w)) continue;
        // Wonders follow the ordinary improvements in the icon numbering, so wonder 1 is icon 25.
        rt_call_caller_pops(DrawImprovementIconLogical, from, u16(24 + w), u16(x), u16(y + 12));
        x = s16(x - 24);
      }
      // This y is scaled by 16 / 10 from a point 10 below the row's top, unlike the logical
      // coordinates around it: the first row, y 32, gives 672 / 10 = 67.
      rt_call_caller_pops(DrawCityPeopleRow, kTopFivePeople, u16(c), uint16_t{24}, u16((16 * y + 160) / 10),
                          gg_word(gg::g_citySpecialistCount), uint16_t{250});
      // The frame takes the owner's colour, 16 plus the nation number, or 15 in monochrome.
      rt_call_caller_pops(FrameRectLogical, kTopFiveFrame, uint16_t{8}, u16(y - 1), uint16_t{303}, uint16_t{30},
                          u16(mono() ? 15 : 16 + owner));
    }
    rt_call_caller_pops(CloseReportScreen, from);
  });
}
