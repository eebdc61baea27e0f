// Code segment 1020: ShowQorlexiconEntry and the terrain picture slots.
#include "game/reports/reports_lexicon_entry.h"

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_strings.h"
#include "game/reports/reports_lexicon_pages.h"
#include "game/shell/shell_frames.h"
#include "game/shell/shell_gr_dialogs.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "w16/w16_imports.h"

using game_words::s16;
using game_words::u16;

namespace {

// Opens a dialog for a single lexicon entry, frames the page area in it and hands port, rectangle,
// section, index and name to ShowLexoEntry, which draws and runs the page before the dialog is
// closed. The port and the rectangle live in the vm stack frame, where the called game functions
// reach them by far pointer. A second function finds the picture slot of a terrain type, from
// which the entry page works out its picture and cell.
constexpr uint16_t kEntryTemplate = 130, kOpenFlags = 97;
constexpr uint32_t kDialogOpenCallReturn = 0x10200045;  // the watched call at 1020:0040
constexpr int16_t kBlackBrush = 4;
// ShowQorlexiconEntry's frame.
constexpr uint16_t kPortVariable = 4, kRect = 12;

struct KindSection {
  uint16_t section, list;
};
constexpr KindSection kKinds[] = {{1, 130}, {2, 131}, {3, 132}, {4, 133}, {5, 134}};

FarPtr local(uint16_t bp, uint16_t below) { return vm_stack_ptr(u16(bp - below)); }

}  // namespace

uint32_t ShowQorlexiconEntry(uint32_t ret, uint16_t entry, uint16_t kind) {
  return fr_framed(VM_FN(ShowQorlexiconEntry), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(ShowQorlexiconEntry);
    gg_set_word(gg::g_dialogFixedSizeRequest, 1);
    gg_set_word(gg::g_dialogFixedWidth, kLexoPageWidth);
    gg_set_word(gg::g_dialogFixedHeight, kLexoPageHeight);
    const FarPtr variable = local(bp, kPortVariable);
    // Only the low byte of the result counts. When it is not zero the port variable is not read
    // and there is no dialog to close.
    if ((rt_call_caller_pops(GR_DialogOpen, kDialogOpenCallReturn, kEntryTemplate, kOpenFlags, variable) & 0xFFu) != 0)
      return;
    const FarPtr port = vm_read32(variable);
    rt_call_caller_pops(DrawWindowFrame, from, port, uint16_t{0});
    const FarPtr rect = local(bp, kRect);
    SetRect(rect, kLexoAreaLeft, kLexoAreaTop, kLexoAreaRight, kLexoAreaBottom);
    // The line takes the outermost pixels of the rectangle. ShowLexoEntry shrinks the same
    // rectangle by 1, so its fills and copies stay inside the line.
    FrameRect(static_cast<uint16_t>(vm_read16(vm_far_add(port, 2))), rect, GetStockObject(kBlackBrush));
    // The callers pass kinds 0 to 4; the others are read as the last.
    const KindSection& k = kKinds[kind < 5 ? kind : 4];
    // Improvements are numbered from 1 but their section counts from 0: improvement 1 goes on as
    // index 0, and the page adds the 1 again for its facts. The name is looked up by the unchanged
    // number.
    const uint16_t index = kind == kLexiconImprovement ? u16(entry - 1) : entry;
    const FarPtr name = rt_call_caller_pops(GetIndPString, from, k.list, entry);
    rt_call_caller_pops(PtoCstr, from, name);
    rt_call_caller_pops(ShowLexoEntry, from, port, rect, k.section, index, name);
    rt_call_caller_pops(GR_DialogClose, from, port);
  });
}

uint32_t GetLexoTerrainPictureSlot(uint32_t ret, uint16_t terrain) {
  return fr_framed(VM_FN(GetLexoTerrainPictureSlot), ret, [&](uint16_t) {
    // Both sides are compared as signed values, so a table byte of 0xFF matches a terrain word of
    // 0xFFFF.
    for (uint32_t slot = 0; slot < gg::g_lexoTerrainPicOrder.count; ++slot)
      if (static_cast<int8_t>(gg_read8(gg::g_lexoTerrainPicOrder, slot)) == s16(terrain))
        return rt_set_ax(static_cast<uint16_t>(slot));
    return rt_set_ax(0xFFFF);
  });
}
