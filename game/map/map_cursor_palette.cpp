// Code segment 1200: the game cursor with its mark, and the game palette taken from a picture's
// colour table. Callers push first and count as words whose high byte means nothing.
#include "game/map/map_cursor_palette.h"

#include "game/game_globals.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_ports.h"
#include "game/shell/shell_setup.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint32_t kWindowPalette = 6;
uint16_t low_byte(uint16_t v) { return static_cast<uint16_t>(v & 0xFFu); }

}  // namespace

uint32_t SetCursorAndMarkChanged(uint32_t ret, uint16_t id) {
  return fr_framed(VM_FN(SetCursorAndMarkChanged), ret, [&](uint16_t) {
    rt_call_caller_pops(SetGameCursor, VM_FROM(SetCursorAndMarkChanged), id);
    gg_write8(gg::g_cursorSetFlag, 0, 1);
  });
}

uint32_t AnimatePortPalette(uint32_t ret, FarPtr window, uint16_t colour_table, uint16_t first, uint16_t count) {
  return fr_framed(VM_FN(AnimatePortPalette), ret, [&](uint16_t) {
    // A table that cannot be locked gives nothing to copy (reading through its null pointer would
    // fault the machine), so the palette stays as it is.
    const FarPtr table = GlobalLock(colour_table);
    if (table != 0)
      rt_call_caller_pops(SetGodPaletteEntries, VM_FROM(AnimatePortPalette), table, low_byte(first), low_byte(count),
                          low_byte(first));
    if (colour_table != 0) GlobalUnlock(colour_table);
    vm_write16(vm_far_add(window, kWindowPalette), gg_word(gg::g_hGodPalette));
  });
}

uint32_t AnimatePaletteFromGrPort(uint32_t ret, FarPtr window, FarPtr gr_port, uint16_t first, uint16_t count) {
  return fr_framed(VM_FN(AnimatePaletteFromGrPort), ret, [&](uint16_t) {
    const auto table = static_cast<uint16_t>(vm_read16(vm_far_add(gr_port, gr_port::kPalette)));
    rt_call_caller_pops(AnimatePortPalette, VM_FROM(AnimatePaletteFromGrPort), window, table, first, count);
  });
}
