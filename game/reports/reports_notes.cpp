// Code segment 10E0: the notes and the settler advice. The key-word scan stops at the text's end:
// the 16-bit scan stepped past the terminator after a match or a partial match that reached it.
#include "game/reports/reports_notes.h"

#include "game/cities/cities_capture.h"
#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_menu_bar.h"
#include "game/map/map_squares.h"
#include "game/map/map_window.h"
#include "game/map/map_screen_buffer.h"
#include "game/reports/reports_text_boxes.h"
#include "game/shell/shell_gr_dialogs.h"
#include "game/shell/shell_setup.h"
#include "game/units/units_settler_work.h"
#include "game/units/units_texts.h"
#include "game/units/units_utilities.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Shows texts in a note dialog that grows to fit them, and decides when the player gets one. The
// help, advice and error functions check their own conditions and pass prefix, name, title and
// colours to ShowTextNoteDialog, which loads, lays out and draws the text and waits for
// g_dialogResult. GiveSettlerAdvice looks at the square of a unit and picks the advice for it. All
// of them share g_messageText, so a name built there has to be copied to g_textSubstParams before
// the note loads its own text.
constexpr uint16_t kNoteTemplate = 135, kOkItem = 101, kTextItem = 102, kTitleItem = 103;
constexpr uint32_t kDialogOpenCallReturn = 0x10E003C7;  // the watched call at 10E0:03C2
// The note drawn and waiting, and the three notes' own calls of the dialog, which the looks that redraw the
// notes tell apart by where they return to.
constexpr uint32_t kDrawAndCloseReturn = 0x10E00655;
constexpr uint32_t kHelpNoteReturn = 0x10E00048, kInstantAdviceReturn = 0x10E007E1, kErrorNoteReturn = 0x10E00842;
constexpr uint16_t kNoteFont = 216, kNoteSize = 14, kTitleSize = 14;
constexpr uint16_t kNotesWmChar = 0x0102, kWmCommand = 0x0111, kNotesEnter = 13, kNotesSwShow = 5, kNotesRemove = 1;
constexpr uint16_t kCentred = 1, kLeftAligned = 2, kNoteTop = 40;
constexpr uint32_t kKeyLength = 8, kTitleBytes = 64;
// The note's text given to its box, which the 68000 looks take as the note's own text by where it returns to.
constexpr uint32_t kTextBoxSetupReturn = 0x10E0049C;
// Locals of ShowTextNoteDialog, below its frame pointer.
constexpr uint16_t kPort = 4, kKind = 6, kItem = 8, kRect = 16, kSaved = 20, kWindowRect = 28, kGrowth = 30,
                   kTitle = 94;

FarPtr notes_local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
int16_t notes_word_at(FarPtr p, uint32_t i) { return s16(vm_read_word_at(p, i)); }
uint8_t colour(const GameGlobal& g, uint32_t i = 0) { return static_cast<uint8_t>(gg_read8(g, i)); }
bool monochrome() { return gg_word(gg::g_monochromeMode) != 0; }

// MoveWindow takes a width and a height, so right and bottom are turned into differences. The last
// argument 0 asks for no repaint.
void move_item(uint16_t item, FarPtr r) {
  MoveWindow(item, notes_word_at(r, 0), notes_word_at(r, 1), s16(notes_word_at(r, 2) - notes_word_at(r, 0)), s16(notes_word_at(r, 3) - notes_word_at(r, 1)), 0);
}

}  // namespace

// Does the whole layout before ShowWindow: the text box reports how far it had to grow, and window
// and OK button follow by the same amount. Painting comes after, by hand, in the order background,
// title, text. It returns once g_dialogResult is set, with the caller's port selected again.
uint32_t ShowTextNoteDialog(uint32_t ret, FarPtr prefix, FarPtr name, FarPtr title, uint16_t font, uint16_t size,
                            uint16_t background, uint16_t title_colour, uint16_t text_colour) {
  return fr_framed(VM_FN(ShowTextNoteDialog), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowTextNoteDialog);
    const FarPtr port_var = notes_local(bp, kPort);
    if ((rt_call_caller_pops(GR_DialogOpen, kDialogOpenCallReturn, kNoteTemplate, uint16_t{0}, port_var) & 0xFFu) != 0)
      return;
    const FarPtr port = vm_read32(port_var);
    const auto dialog = static_cast<uint16_t>(vm_read16(port)), dc = static_cast<uint16_t>(vm_read16(vm_far_add(port, 2)));
    // The three text steps work on the same buffer in turn: load the text, fill in its tokens,
    // then swap the key name. All have to be done before the text is measured.
    rt_call_caller_pops(LoadTextResource, from, prefix, name);
    rt_call_caller_pops(SubstituteTextTokens, from);
    rt_call_caller_pops(ReplaceCommandWithControl, from);
    const FarPtr kind = notes_local(bp, kKind), item = notes_local(bp, kItem), rect = notes_local(bp, kRect);
    // The three GetDItem calls write to the same locals, so what is needed of one item has to be
    // used or copied, like text_item, before the next call.
    rt_call_caller_pops(GetDItem, from, port, kTextItem, kind, item, rect, uint16_t{0});
    const uint16_t text_item = static_cast<uint16_t>(vm_read16(item));
    rt_call_caller_pops(GetPort, from, notes_local(bp, kSaved));
    rt_call_caller_pops(SetPort, from, port);
    // Font and size are set before TextBoxSetup, whose layout depends on them.
    rt_call_caller_pops(SetTextFontSizeColor, from, font, size, uint16_t{0}, text_colour);
    rt_call_caller_pops(SetBackColorIndex, from, monochrome() ? colour(gg::g_uiColors) : background);
    const uint16_t old_font = SelectObject(dc, static_cast<uint16_t>(gg_read16(gg::g_qorFonts, gg_word(gg::g_currentFontIndex))));
    const FarPtr growth = notes_local(bp, kGrowth);
    // TextBoxSetup adjusts the rectangle to the text and writes the growth. The item is then moved
    // to that rectangle.
    const auto box =
        static_cast<uint16_t>(rt_call_caller_pops(TextBoxSetup, kTextBoxSetupReturn, gg_addr(gg::g_messageText), rect, growth));
    move_item(text_item, rect);
    const FarPtr window_rect = notes_local(bp, kWindowRect);
    GetWindowRect(dialog, window_rect);
    const int16_t grown = game_words::word(growth);
    // Only the height changes: a window 120 high with a growth of 30 becomes 150 high, and the OK
    // button moves down by 30.
    rt_call_caller_pops(SizeWindow, from, port, u16(notes_word_at(window_rect, 2) - notes_word_at(window_rect, 0)),
                        u16(notes_word_at(window_rect, 3) - notes_word_at(window_rect, 1) + grown), uint16_t{0});
    rt_call_caller_pops(MoveWindowPortTo, from, port, uint16_t{0}, kNoteTop);
    rt_call_caller_pops(GetDItem, from, port, kOkItem, kind, item, rect, uint16_t{0});
    OffsetRect(rect, 0, grown);
    move_item(static_cast<uint16_t>(vm_read16(item)), rect);
    ShowWindow(dialog, kNotesSwShow);
    GetClientRect(dialog, rect);
    const auto brush = static_cast<uint16_t>(rt_call_caller_pops(CreateBrushForColorIndex, from, background));
    FillRect(dc, rect, brush);
    DeleteObject(brush);
    rt_call_caller_pops(SetForeColor, from, uint16_t{colour(gg::g_monoDrawColor)});
    rt_call_caller_pops(GetDItem, from, port, kTitleItem, kind, item, rect, uint16_t{0});
    rt_call_caller_pops(SetTextFontSizeColor, from, font, kTitleSize, uint16_t{0}, title_colour);
    const FarPtr copy = notes_local(bp, kTitle);
    // strncpy writes no terminator for a title of 63 characters or more, so the last of the 64
    // bytes is set by hand and a longer title is cut.
    rt16::rt_call_strncpy(from, copy, title, kTitleBytes - 1);
    vm_write8(vm_far_add(copy, kTitleBytes - 1), 0);
    rt_call_caller_pops(DrawTextInRect, from, copy, rect, kCentred,
                        monochrome() ? uint16_t{colour(gg::g_monoDrawColor)} : title_colour);
    // The title was drawn in its own size and colour, so those of the text are set again before
    // its box is drawn.
    rt_call_caller_pops(SetTextFontSizeColor, from, font, size, uint16_t{0},
                        monochrome() ? uint16_t{colour(gg::g_monoDrawColor)} : text_colour);
    rt_call_caller_pops(TextBoxDrawAndClose, kDrawAndCloseReturn, box, kLeftAligned);
    // Cleared right before the loop, so that a result left by an earlier dialog does not end the
    // note at once.
    gg_set_word(gg::g_dialogResult, 0);
    const FarPtr msg = gg_addr(gg::g_msg);
    while (gg_word(gg::g_dialogResult) == 0) {
      // PeekMessage does not wait, so the loop keeps turning until a handler sets the result.
      if (PeekMessage(msg, 0, 0, 0, kNotesRemove) == 0) continue;
      IsDialogMessage(dialog, msg);
      // Enter is sent on as a press of the OK button, whichever control has the focus.
      if (gg_word(gg::g_msgMessage) == kNotesWmChar && gg_word(gg::g_msgWParam) == kNotesEnter)
        SendMessage(dialog, kWmCommand, kOkItem, 0);
    }
    // The old font goes back into the device context before the dialog, and the context with it,
    // is closed.
    SelectObject(dc, old_font);
    rt_call_caller_pops(GR_DialogClose, from, port);
    rt_call_caller_pops(SetPort, from, vm_read32(notes_local(bp, kSaved)));
  });
}

uint32_t ShowHelpNote(uint32_t ret, FarPtr name) {
  return fr_framed(VM_FN(ShowHelpNote), ret, [&](uint16_t) {
    // The name serves both to find the text and as the title of the note.
    rt_call_caller_pops(ShowTextNoteDialog, kHelpNoteReturn, gg_addr(gg::g_szHlpPrefix_2994), name, name,
                        kNoteFont, kNoteSize, uint16_t{colour(gg::g_egaToSystemColor, 2)},
                        uint16_t{colour(gg::g_egaToSystemColor, 0)}, uint16_t{colour(gg::g_egaToSystemColor, 15)});
    // Cleared after the note has closed, so a help request made while it was open is dropped as
    // well.
    gg_set_word(gg::g_dialogHelpRequested, 0);
  });
}

uint32_t ShowInstantAdvice(uint32_t ret, FarPtr name) {
  return fr_framed(VM_FN(ShowInstantAdvice), ret, [&](uint16_t) {
    // Advice needs bit 0 of the options and a year below 0: it appears in the year -4000 and no
    // longer from year 0 on.
    if ((gg_word(gg::g_gameOptions) & 1u) == 0 || s16(gg_word(gg::g_gameYear)) >= 0) return;
    rt_call_caller_pops(ShowTextNoteDialog, kInstantAdviceReturn, gg_addr(gg::g_szHlpPrefix_29C9), name,
                        gg_addr(gg::g_szQorNoteTitle_29CD), kNoteFont, kNoteSize, uint16_t{colour(gg::g_uiColors, 13)},
                        uint16_t{colour(gg::g_monoDrawColor)}, uint16_t{colour(gg::g_monoDrawColor)});
  });
}

uint32_t ShowErrorNote(uint32_t ret, FarPtr name) {
  return fr_framed(VM_FN(ShowErrorNote), ret, [&](uint16_t) {
    // Errors of the other players' turns show no note.
    if (gg_word(gg::g_activeQor) != gg_word(gg::g_humanPlayer)) return;
    rt_call_caller_pops(ShowTextNoteDialog, kErrorNoteReturn, gg_addr(gg::g_szErrPrefix), name,
                        gg_addr(gg::g_szQorNoteTitle_29E9), kNoteFont, kNoteSize, uint16_t{colour(gg::g_uiColors, 13)},
                        uint16_t{colour(gg::g_monoDrawColor)}, uint16_t{colour(gg::g_uiColors, 3)});
  });
}

// Replaces each key name found by another of the same 8 bytes in place, so the rest of the text
// does not move and its length stays the same.
uint32_t ReplaceCommandWithControl(uint32_t ret) {
  return fr_framed(VM_FN(ReplaceCommandWithControl), ret, [&](uint16_t) {
    const FarPtr text = gg_addr(gg::g_messageText), mac = gg_addr(gg::g_szMacCommandKey);
    const FarPtr pc = gg_addr(gg::g_szPcControlKey);
    const uint32_t size = gg::g_messageText.bytes();
    auto at = [&](uint32_t i) { return vm_read8(vm_far_add(text, i)); };
    for (uint32_t p = 0; p < size && at(p) != 0; ++p) {
      uint32_t equal = 0;
      while (equal < kKeyLength && p < size && at(p) == vm_read8(vm_far_add(mac, equal))) {
        // Both bytes are 0 here, since they were just found equal. Leaving keeps the scan from
        // counting the terminator as a match and reading past the text.
        if (at(p) == 0) break;
        ++p;
        ++equal;
      }
      // p now stands just behind the match, so its start is p - 8: a name found at 10 leaves p at
      // 18, and bytes 10 to 17 are written.
      if (equal == kKeyLength)
        for (uint32_t k = 0; k < kKeyLength; ++k) vm_write8(vm_far_add(text, p - kKeyLength + k), vm_read8(vm_far_add(pc, k)));
      // The loop's own step would carry p past a terminator reached by the inner scan, so the end
      // is tested first.
      if (p >= size || at(p) == 0) break;
    }
  });
}

// Looks for a good city site first and ends there when it finds one. Otherwise it goes on only
// beside a city of the same nation, with mining, irrigation or a road.
uint32_t GiveSettlerAdvice(uint32_t ret, uint16_t nation, uint16_t unit) {
  return fr_framed(VM_FN(GiveSettlerAdvice), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(GiveSettlerAdvice);
    // Each nation has 128 unit records in a row, so nation 2's unit 5 is record 261. A larger unit
    // number, such as -1 read as 65535, would reach beyond the nation's own records.
    if (unit >= 128) return;
    const auto record = gg_addr(gg::g_units, 128u * nation + unit);
    const uint16_t x = vm_read8(vm_far_add(record, 1)), y = vm_read8(vm_far_add(record, 2));
    const auto t = static_cast<uint16_t>(rt_call_caller_pops(GetTerrainType, from, x, y));
    const FarPtr terrain = gg_addr(gg::g_terrainTypes, t);
    auto signed_byte = [&](uint32_t k) { return static_cast<int8_t>(vm_read8(vm_far_add(terrain, k))); };
    // The value of a square as a city site is read from the screen buffer; the callers add 80 to
    // x, as the values lie 80 columns to the right of the map position.
    auto site = [&](int32_t sx, int32_t sy) {
      return static_cast<uint8_t>(rt_call_caller_pops(GetScreenBufferPixel, from, u16(sx), u16(sy)));
    };
    const uint8_t s = site(x + 80, y);
    // A site needs food and shields of at least 2 together and a value of at least 10.
    bool city = signed_byte(2) + signed_byte(3) >= 2 && s >= 10;
    // One neighbour with a higher value rules the site out, an equal one does not: with 12 here,
    // 12 beside it is accepted and 13 is not.
    for (uint16_t d = 1; city && d <= 8; ++d)
      if (site(x + s16(gg_read16(gg::g_dirDX, d)) + 80, y + s16(gg_read16(gg::g_dirDY, d))) > s) city = false;
    if (city) {
      rt_call_caller_pops(CenterMapViewOn, from, gg_word(gg::g_humanPlayer), x, y);
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_szAdviceBuildCity));
      return;
    }
    const auto c = s16(rt_call_caller_pops(FindNearestCity, from, x, y));
    // g_nearestDistance is read right after the search, as it belongs to the city just found. The
    // test for -1 comes first because c is then used as an index.
    if (c == -1 || vm_read8(vm_far_add(gg_addr(gg::g_cities, static_cast<uint32_t>(c)), 11)) != nation ||
        s16(gg_word(gg::g_nearestDistance)) != 1)
      return;
    const auto imp = static_cast<uint16_t>(rt_call_caller_pops(GetTileImprovements, from, x, y));
    // AppendCityName adds to the buffer, so it is emptied first. The name is then copied out as
    // token 0, since the note loads its text into the same buffer.
    vm_write8(gg_addr(gg::g_messageText), 0);
    rt_call_caller_pops(AppendCityName, from, u16(c));
    rt16::rt_call_strcpy(from, gg_addr(gg::g_textSubstParams, 0), gg_addr(gg::g_messageText));
    // Mining and irrigation are advised only while neither bit 2 nor bit 4 is set on the square.
    // After the mining note the code goes on to the road test; the irrigation note returns.
    if (t == 4 && (imp & 6u) == 0) {
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_szAdviceMining));
    } else if (t == 1 && rt_call_caller_pops(HasAdjacentIrrigationWater, from, x, y) != 0 && (imp & 6u) == 0) {
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_szAdviceIrrigate));
      return;
    }
    // A road is advised for a move cost of 1, without bit 8 on the square and not on terrain 11.
    // The nation's 28 unit counts start with type 0, and the advice stops once it has 2 of that
    // type.
    if (signed_byte(0) == 1 && (imp & 8u) == 0 && t != 11 && s16(gg_read16(gg::g_activeUnits, 28u * nation)) < 2)
      rt_call_caller_pops(ShowInstantAdvice, from, gg_addr(gg::g_szAdviceRoad));
  });
}
