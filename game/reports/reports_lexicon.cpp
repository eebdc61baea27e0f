// Code segment 1068: the Qorlexicon's browser and the find-city dialog. A section list stops at its
// tables' 250 entries and its names block's end (the 16-bit loader wrote past both), and a city's
// name is copied with at most its cell's 31 characters, so 128 names always fit their block.
#include "game/reports/reports_lexicon.h"

#include "game/game_globals.h"
#include "game/game_routines.h"
#include "game/game_words.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_window.h"
#include "game/reports/reports_lexicon_pages.h"
#include "game/shell/shell_dialogs.h"
#include "game/shell/shell_list_dialog.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_string.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "w16/user/w16_control.h"
#include "w16/user/w16_user_defs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Runs the lexicon's list, its entry pages and the find-city dialog. A section list loads names
// into one heap block and pointers to them into the stack frame, then publishes the pointers,
// count and section ends in globals, from which the list callback works out the section and entry
// of a chosen text. An entry page runs its own message loop with a replaced window procedure, and
// the two talk through g_dialogResult. The find-city dialog keeps its names in a block of its own
// and finds the chosen city again by name.
constexpr FarPtr kListCallbackAddress = 0x1068056E, kSubclassProcAddress = 0x1068282D;
constexpr FarPtr kCompareNamesAddress = 0x11F801AF;
constexpr uint32_t kSectionListCallReturn = 0x10680549;  // the watched call at 1068:0544
constexpr uint32_t kFindCityListCallReturn = 0x10680188;  // the watched call at 1068:0183
constexpr uint16_t kSectionTemplate = 130, kSectionFrame = 130, kFindCityTemplate = 131;
constexpr uint16_t kGoOn = 101, kClose = 102, kEnter = 13, kOpaque = 2, kRemove = 1;
constexpr uint32_t kControlText = 0x202020, kControlBack = 0xC0C0C0, kSrcCopy = 0x00CC0020;
constexpr uint32_t kNoMemoryCode = 3;

// The id names the section to ShowLexoEntry; list, first and last are what LoadIndStringRange is
// asked for.
struct Section {
  uint16_t id, list, first, last;
};
constexpr Section kSections[] = {{1, 130, 1, 67}, {2, 131, 2, 999}, {3, 132, 1, 999}, {4, 133, 1, 12}, {5, 134, 1, 999}};

// ShowQorlexiconSection's frame.
constexpr uint16_t kNames = 4, kTable = 8, kCount = 10, kSelection = 12, kBlock = 16,
                   kItems = kBlock + 4 * kLexoMaxEntries, kItemsCopy = kItems + 4 * kLexoMaxEntries;
// The offsets count down from bp and each array runs up towards it. The items start 16 + 4 * 250 =
// 1016 bytes below and the copy 2016 below, so the frame is exactly full and a higher
// kLexoMaxEntries would break this check.
static_assert(kItemsCopy <= 2016, "the frame of ShowQorlexiconSection's row");
// OnQorlexiconListSelect's, RunLexoModalLoop's and LexoDialogSubclassProc's.
constexpr uint16_t kPageRect = 8, kPaint = 32;
// ShowFindCityDialog's: the names block, the selection, the table of 128 names and a name's copy.
constexpr uint32_t kCityNameChars = 31, kFindCityBlockBytes = 4096, kCitySlots = 128;
// The table takes 128 * 4 bytes above offset 518, and the name copy 32 bytes above offset 550,
// room for 31 characters and the NUL.
constexpr uint16_t kCityBlock = 4, kCitySelection = 6, kCityTable = kCitySelection + 4 * kCitySlots,
                   kCityName = kCityTable + 32;
static_assert(kCityName <= 552, "the frame of ShowFindCityDialog's row");

FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }
int16_t lexicon_word_at(FarPtr p, uint32_t i) { return s16(vm_read_word_at(p, i)); }

// A listed city: in use, on a square the human has seen.
bool city_known(uint32_t c) {
  const CityRecord city = city_record(c);
  if (city.status() == 255) return false;
  // The map is stored column by column, 50 squares each: x 3, y 7 is byte 157. Every player has
  // one bit in that byte.
  const FarPtr seen = vm_far_add(gg_addr(gg::g_tileVisibility), 50u * city.x() + city.y());
  return ((vm_read8(seen) >> gg_word(gg::g_humanPlayer)) & 1u) != 0;
}
// The city's name, at most its cell's characters, and its NUL.
void copy_city_name(FarPtr to, uint32_t c) {
  const FarPtr name = gg_addr(gg::g_cityNames, city_record(c).name_index());
  uint32_t k = 0;
  // The length is tested before the byte is read, so a name without a NUL in its cell stops after
  // 31 characters; k is then the place of the NUL written below.
  for (uint8_t ch; k < kCityNameChars && (ch = vm_read8(vm_far_add(name, k))) != 0; ++k) vm_write8(vm_far_add(to, k), ch);
  vm_write8(vm_far_add(to, k), 0);
}

}  // namespace

uint32_t ShowQorlexiconSection(uint32_t ret, uint16_t section) {
  return fr_framed(VM_FN(ShowQorlexiconSection), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowQorlexiconSection);
    const FarPtr block = rt_call_caller_pops(NewPtr, from, kLexoNamesBytes);
    if (block == 0) {
      rt_call_caller_pops(ShowErrorMessage, from, kNoMemoryCode, gg_addr(gg::g_strLexoNoMemory));
      return;
    }
    vm_write32(local(bp, kBlock), block);
    // The loader gets the addresses of these three cells, not their values. They are not reset
    // between sections, so each section continues after the one before.
    const FarPtr names = local(bp, kNames), table = local(bp, kTable), count = local(bp, kCount);
    const FarPtr items = local(bp, kItems), copy = local(bp, kItemsCopy);
    vm_write32(names, block);
    vm_write32(table, items);
    vm_write16(count, 0);
    gg_write16(gg::g_lexoSectionIds, 0, section);
    {
      // The bound is tied to this inner block, so it limits the loads here and ends before the
      // dialog runs.
      const ScopedIndStringRangeBound bound({kLexoMaxEntries, vm_far_add(block, kLexoNamesBytes)});
      auto load = [&](const Section& s) {
        rt_call_caller_pops(LoadIndStringRange, from, s.list, s.first, s.last, names, table, count);
      };
      if (section == 0) {
        for (uint32_t k = 0; k < 5; ++k) {
          load(kSections[k]);
          gg_write16(gg::g_lexoSectionIds, k, kSections[k].id);
          // The count is a running total, so this is the index just past the section: 67 names and
          // then 40 give ends 67 and 107.
          gg_write16(gg::g_lexoSectionEnds, k, vm_read16(count));
        }
      } else if (section <= 5) {
        load(kSections[section - 1]);
        // For a single section only the first end is set. That is enough, as every index the
        // callback finds lies below it.
        gg_write16(gg::g_lexoSectionEnds, 0, vm_read16(count));
      }
    }
    const uint16_t n = vm_read16(count);
    gg_set_word(gg::g_lexoEntryCount, n);
    gg_write32(gg::g_lexoItems, 0, items);
    gg_write32(gg::g_lexoItemsCopy, 0, copy);
    // The copy keeps the loading order for the callback, whatever happens to the items handed to
    // the list dialog. The section ends have a meaning only in that order.
    for (uint32_t k = 0; k < n; ++k) vm_write32(vm_far_add(copy, 4 * k), vm_read32(vm_far_add(items, 4 * k)));
    const FarPtr selection = local(bp, kSelection);
    vm_write16(selection, 0);
    gg_set_word(gg::g_dialogFixedSizeRequest, 1);
    gg_set_word(gg::g_dialogFixedWidth, kLexoPageWidth);
    gg_set_word(gg::g_dialogFixedHeight, kLexoPageHeight);
    gg_set_word(gg::g_listDialogMultiColumn, 1);
    rt_call_caller_pops(RunListBoxDialog, kSectionListCallReturn, kSectionTemplate, kSectionFrame, n, items,
                        uint16_t{3}, selection, kListCallbackAddress);
    // The names must outlive the dialog, since its items and the callback's copy point into this
    // block.
    rt_call_caller_pops(DisposPtr, from, block);
  });
}

// Finds the chosen text in loading order, turns that index into a section and an entry within it,
// and opens the page. The list position is ignored. If two sections hold the same text, the
// earlier one is opened; a text not found opens nothing.
uint32_t OnQorlexiconListSelect(uint32_t ret, FarPtr port, uint16_t, FarPtr text) {
  return fr_framed(VM_FN(OnQorlexiconListSelect), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(OnQorlexiconListSelect);
    const FarPtr rect = local(bp, kPageRect);
    SetRect(rect, kLexoAreaLeft, kLexoAreaTop, kLexoAreaRight, kLexoAreaBottom);
    const FarPtr names = gg_read32(gg::g_lexoItemsCopy);
    const auto count = s16(gg_word(gg::g_lexoEntryCount));
    int16_t i = 0;
    while (i < count && rt_call_caller_pops(rt16::strcmp, from, vm_read32(vm_far_add(names, 4u * static_cast<uint32_t>(i))), text) != 0)
      ++i;
    if (i >= count) return;
    uint32_t k = 0;
    while (k < 4 && i >= s16(gg_read16(gg::g_lexoSectionEnds, k))) ++k;
    // Makes the index relative to its section. With ends 67 and 107, index 70 passes the first end
    // only, so k is 1 and the entry is 3. The loop stops at k 4, so the fifth section takes
    // whatever remains.
    if (k > 0) i = s16(i - s16(gg_read16(gg::g_lexoSectionEnds, k - 1)));
    rt_call_caller_pops(ShowLexoEntry, from, port, rect, gg_read16(gg::g_lexoSectionIds, k), u16(i), text);
  });
}

// Puts LexoDialogSubclassProc on the window, pumps messages until that procedure sets
// g_dialogResult, then puts the previous procedure back.
uint32_t RunLexoModalLoop(uint32_t ret, FarPtr window_port, FarPtr result) {
  return fr_framed(VM_FN(RunLexoModalLoop), ret, [&](uint16_t) {
    const auto window = static_cast<uint16_t>(vm_read16(window_port));
    const FarPtr proc = MakeProcInstance(kSubclassProcAddress, gg_word(gg::g_hInstance));
    const auto previous = static_cast<uint32_t>(SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(proc)));
    // Must be cleared before the loop, or the result of an earlier page would end this one at
    // once.
    gg_set_word(gg::g_dialogResult, 0);
    const FarPtr msg = gg_addr(gg::g_msg);
    while (gg_word(gg::g_dialogResult) == 0) {
      // PeekMessage does not wait, so the loop keeps turning while the queue is empty.
      if (PeekMessage(msg, 0, 0, 0, kRemove) != 0) {
        TranslateMessage(msg);
        DispatchMessage(msg);
      }
      // Also when a child control has the focus and took the key itself.
      if (gg_word(gg::g_msgMessage) == kWmChar && gg_word(gg::g_msgWParam) == kEnter)
        SendMessage(window, kW16WmCommand, kGoOn, 0);
    }
    // The procedure stores 1 for command 101 and 0xFFFF for 102; here they become command numbers
    // again for the caller.
    vm_write16(result, gg_word(gg::g_dialogResult) == 1 ? kGoOn : kClose);
    // The window must have its old procedure back before the instance thunk is freed, or its next
    // message would go through a freed address.
    SetWindowLong(window, kGwlWndProc, static_cast<int32_t>(previous));
    FreeProcInstance(proc);
    return rt_set_ax(1);
  });
}

uint32_t LexoDialogSubclassProc(uint32_t ret, uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return fr_framed(VM_FN(LexoDialogSubclassProc), ret, [&](uint16_t bp) -> uint32_t {
    // The low word of lparam is x and the high word y, as Windows packs mouse positions.
    auto mouse = [&](uint16_t down) {
      gg_set_word(gg::g_mouseX, static_cast<uint16_t>(lparam));
      gg_set_word(gg::g_mouseY, static_cast<uint16_t>(lparam >> 16));
      gg_set_word(gg::g_mouseHwnd, window);
      gg_set_word(gg::g_mouseAnyButtonDown, down);
      gg_set_word(gg::g_mouseButtonDown, down);
    };
    switch (msg) {
      case kWmPaint: {
        const FarPtr paint = local(bp, kPaint);
        const uint16_t dc = BeginPaint(window, paint);
        SetBkMode(dc, kOpaque);
        SetTextColor(dc, kControlText);
        SetBkColor(dc, kControlBack);
        if (gg_word(gg::g_lexoPortOpen) != 0) {
          // In the 16-bit PAINTSTRUCT the update rectangle follows the device context and the
          // erase flag, two words, hence offset 4. A rectangle 10, 20, 110, 60 copies 100 by 40
          // from the same place in the port's bitmap.
          const FarPtr r = vm_far_add(paint, 4);
          const int16_t left = lexicon_word_at(r, 0), top = lexicon_word_at(r, 1);
          BitBlt(dc, left, top, s16(lexicon_word_at(r, 2) - left), s16(lexicon_word_at(r, 3) - top),
                 static_cast<uint16_t>(vm_read16(vm_far_add(gg_addr(gg::g_lexoPort), 24))), left, top, kSrcCopy);
        }
        // Every BeginPaint needs its EndPaint, so this runs even when no port is open and nothing
        // was copied.
        EndPaint(window, paint);
        return rt_set_dx_ax(0);
      }
      case kWmChar:
        if (wparam != kEnter) break;
        SendMessage(window, kW16WmCommand, kGoOn, 0);
        return rt_set_dx_ax(0);
      case kW16WmCommand:
        // Both values are non-zero, which is what ends RunLexoModalLoop. Any other command leaves
        // the switch for the default handling.
        if (wparam == kGoOn) gg_set_word(gg::g_dialogResult, 1);
        else if (wparam == kClose) gg_set_word(gg::g_dialogResult, 0xFFFF);
        else break;
        return rt_set_dx_ax(1);
      case kWmLButtonDown:
        mouse(1);
        gg_set_word(gg::g_lexoClickFlag, 0);
        return rt_set_dx_ax(0);
      case kWmLButtonUp:
        mouse(0);
        return rt_set_dx_ax(0);
      default: break;
    }
    // The remaining messages go to DefDlgProc, not to the procedure that RunLexoModalLoop
    // replaced.
    return rt_set_dx_ax(DefDlgProc(window, msg, wparam, lparam));
  });
}

// Lists the known cities, sorted by name, and centres the map on the one chosen. Without memory
// for the names it returns without a message.
uint32_t ShowFindCityDialog(uint32_t ret) {
  return fr_framed(VM_FN(ShowFindCityDialog), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowFindCityDialog);
    const FarPtr block = rt_call_caller_pops(NewPtr, from, kFindCityBlockBytes);
    if (block == 0) return;
    vm_write32(local(bp, kCityBlock), block);
    const FarPtr table = local(bp, kCityTable);
    FarPtr cursor = block;
    uint16_t count = 0;
    for (uint32_t c = 0; c < kCitySlots; ++c) {
      if (!city_known(c)) continue;
      copy_city_name(cursor, c);
      // The names are packed one after another: a name of 6 letters moves the cursor by 7. At most
      // 32 bytes a city times 128 is the block's 4096.
      vm_write32(vm_far_add(table, 4u * count++), cursor);
      cursor = vm_far_add(cursor, rt16::rt_call_strlen(from, cursor) + 1);
    }
    // Sorts the pointers, 4 bytes each; the names stay where they are. The row number therefore no
    // longer tells the city's record.
    rt_call_caller_pops(rt16::qsort, from, table, count, uint16_t{4}, kCompareNamesAddress);
    const FarPtr selection = local(bp, kCitySelection);
    vm_write16(selection, 0);
    const auto answer = static_cast<uint16_t>(rt_call_caller_pops(RunListBoxDialog, kFindCityListCallReturn,
                                                                  kFindCityTemplate, uint16_t{0}, count, table,
                                                                  uint16_t{1}, selection, FarPtr{0}));
    const auto chosen = s16(vm_read16(selection));
    // A row past the names would point at no name.
    if (answer == kListDialogChosen && chosen >= 0 && chosen < s16(count)) {
      const FarPtr wanted = vm_read32(vm_far_add(table, 4u * static_cast<uint32_t>(chosen)));
      const FarPtr name = local(bp, kCityName);
      // Searches the records again by name, with the same filter and the same 31-character limit
      // as when listing, so the chosen name is found. Of two cities with one name, the first in
      // record order is centred.
      for (uint32_t c = 0; c < kCitySlots; ++c) {
        if (!city_known(c)) continue;
        copy_city_name(name, c);
        if (rt_call_caller_pops(rt16::strcmp, from, name, wanted) != 0) continue;
        const CityRecord city = city_record(c);
        rt_call_caller_pops(CenterMapViewOn, from, gg_word(gg::g_humanPlayer), uint16_t{city.x()}, uint16_t{city.y()});
        break;
      }
    }
    // Freed only now, because the wanted name is a pointer into this block.
    rt_call_caller_pops(DisposPtr, from, block);
  });
}

// Elsewhere here these two functions are named just by far addresses, given to RunListBoxDialog
// and MakeProcInstance. The slots hold the functions themselves, so they must be filled before a
// section list is opened.
void reports_install_callbacks() {
  game_routines.list_callback = OnQorlexiconListSelect;
  game_routines.window_procs[kGameLexoDialogSubclassProc] = LexoDialogSubclassProc;
}
