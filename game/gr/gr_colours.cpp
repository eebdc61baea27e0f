// Code segment 1098: colours of game indices, brushes, pens and the ports' colour tables.
#include "game/gr/gr_colours.h"

#include <algorithm>

#include "game/game_globals.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kGmemMoveableZeroInit = 0x0042;
// The 256 indices fall into three runs: 0 to 9 and 246 to 255 are static system colours, ten at
// each end, and the 236 between them, 10 to 245, are the game's own.
constexpr uint16_t kFirstGameIndex = 10, kLastGameIndex = 245, kStaticHighFirst = 246;
constexpr uint16_t kPatternSide = 8, kPatternBytes = 64;
constexpr uint8_t kPcReserved = 1;
constexpr int16_t kPsSolid = 0;

// Packs the entry's first three bytes as a GDI colour, red lowest: bytes 0x10, 0x20, 0x30 give
// 0x302010. The fourth byte, a palette entry's flags, is left out, since GDI would read a set top
// byte as a palette-relative colour.
uint32_t rgb(FarPtr entry) {
  return vm_read8(entry) | vm_read8(vm_far_add(entry, 1)) << 8 | vm_read8(vm_far_add(entry, 2)) << 16;
}

uint16_t colours_graf_dc() { return static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), 2))); }

}  // namespace

// Only the low byte of index counts, so 0x010C is looked up as 12. The static colours sit in one
// packed table, where the high run follows the low one once kGodPaletteEntries is subtracted; the
// rest come from the game's logical palette.
uint32_t GetColorIndexRGB(uint32_t ret, uint16_t index) {
  return fr_framed(VM_FN(GetColorIndexRGB), ret, [&](uint16_t) {
    const uint16_t i = index & 0xFFu;
    if (i < kFirstGameIndex) return rt_set_dx_ax(rgb(gg_addr(gg::g_staticSystemColors, i)));
    if (i >= kStaticHighFirst) return rt_set_dx_ax(rgb(gg_addr(gg::g_staticSystemColors, i - kGodPaletteEntries)));
    const uint16_t block = gg_read16(gg::g_hGodLogPalette);
    // The 4 bytes skipped are the LOGPALETTE's version and entry count: index 12 is read at offset
    // 4 + 4 * 2 = 12. The value is taken before the unlock, as the pointer holds only while the
    // block is locked.
    const uint32_t value = rgb(vm_far_add(GlobalLock(block), 4u + 4u * (i - kFirstGameIndex)));
    GlobalUnlock(block);
    return rt_set_dx_ax(value);
  });
}

// The caller owns the brush returned. On a palette device a game colour becomes an 8 x 8 pattern
// whose pixels are the index itself, so the brush names a palette slot and not a fixed RGB; static
// colours, and every colour when g_noPaletteDevice is 1, get a solid brush.
uint32_t CreateBrushForColorIndex(uint32_t ret, uint16_t index) {
  return fr_framed(VM_FN(CreateBrushForColorIndex), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(CreateBrushForColorIndex);
    const uint16_t i = index & 0xFFu;
    if (i >= kFirstGameIndex && i <= kLastGameIndex && gg_read16(gg::g_noPaletteDevice) != 1) {
      const FarPtr pattern = vm_stack_ptr(static_cast<uint16_t>(bp - kPatternBytes));
      vm_fill_far(pattern, static_cast<uint8_t>(i), kPatternBytes);
      const auto bitmap = static_cast<uint16_t>(rt_call_caller_pops(CreatePortBitmap, from, uint16_t{0}, uint16_t{0},
                                                                    kPatternSide, kPatternSide, uint16_t{1},
                                                                    uint16_t{8}, pattern));
      const uint16_t brush = CreatePatternBrush(bitmap);
      // A pattern brush does not depend on its bitmap once created, so the bitmap can go at once.
      DeleteObject(bitmap);
      return rt_set_ax(brush);
    }
    return rt_set_ax(CreateSolidBrush(rt_call_caller_pops(GetColorIndexRGB, from, i)));
  });
}

// Sets the text colour of the current port's device context and replaces the shared pen and brush,
// which this function owns through their globals; a handle of 0 there means there is none to
// delete. The new colour is returned in DX:AX, not the previous one.
uint32_t SetForeColor(uint32_t ret, uint16_t index) {
  return fr_framed(VM_FN(SetForeColor), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SetForeColor);
    const uint32_t colour = rt_call_caller_pops(GetColorIndexRGB, from, index);
    gg_write32(gg::g_currentForeColor, 0, colour);
    SetTextColor(colours_graf_dc(), colour);
    if (const uint16_t pen = gg_read16(gg::g_hCurrentPen); pen != 0) DeleteObject(pen);
    gg_write16(gg::g_hCurrentPen, 0, CreatePen(kPsSolid, 1, colour));
    if (const uint16_t brush = gg_read16(gg::g_hCurrentBrush); brush != 0) DeleteObject(brush);
    gg_write16(gg::g_hCurrentBrush, 0,
               static_cast<uint16_t>(rt_call_caller_pops(CreateBrushForColorIndex, from, index)));
    return rt_set_dx_ax(colour);
  });
}

uint32_t GetGamePaletteHandle(uint32_t ret, uint16_t unused1, uint16_t unused2) {
  return fr_framed(VM_FN(GetGamePaletteHandle), ret,
                   [&](uint16_t) { return rt_set_ax(gg_read16(gg::g_hGodPalette)); });
}

uint32_t GetCachedGamePalette(uint32_t ret) {
  return fr_framed(VM_FN(GetCachedGamePalette), ret, [&](uint16_t) {
    // 0 marks the cache as unfilled, so a palette handle that is still 0 is asked for again on the
    // next call.
    if (gg_read16(gg::g_cachedGamePalette) == 0)
      gg_write16(gg::g_cachedGamePalette, 0,
                 static_cast<uint16_t>(rt_call_caller_pops(GetGamePaletteHandle, VM_FROM(GetCachedGamePalette),
                                                           uint16_t{0}, uint16_t{0})));
    return rt_set_ax(gg_read16(gg::g_cachedGamePalette));
  });
}

uint32_t GetPaletteStub(uint32_t ret) {
  return fr_framed(VM_FN(GetPaletteStub), ret, [](uint16_t) { return rt_set_ax(0); });
}

uint32_t InitPortPalette(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(InitPortPalette), ret, [&](uint16_t) {
    vm_write16(vm_far_add(port, 6), rt_call_caller_pops(GetPaletteStub, VM_FROM(InitPortPalette)));
  });
}

// Both blocks are bare arrays of 4-byte entries, without the header GetColorIndexRGB skips. The
// count is signed and cut to what fits from both starting points: 10 entries from
// kGodPaletteEntries - 3 become 3. A start past the end makes it negative and nothing is copied.
uint32_t CopyPaletteEntries(uint32_t ret, uint16_t source, uint16_t source_first, uint16_t destination,
                            uint16_t destination_first, uint16_t count) {
  return fr_framed(VM_FN(CopyPaletteEntries), ret, [&](uint16_t) {
    auto n = static_cast<int16_t>(count);
    if (n == 0) return;
    const FarPtr s = GlobalLock(source), d = GlobalLock(destination);
    const auto sf = static_cast<int16_t>(source_first), df = static_cast<int16_t>(destination_first);
    if (sf + n > kGodPaletteEntries) n = static_cast<int16_t>(kGodPaletteEntries - sf);
    if (df + n > kGodPaletteEntries) n = static_cast<int16_t>(kGodPaletteEntries - df);
    for (int16_t i = 0; i < n; ++i)
      vm_write32(vm_far_add(d, 4u * static_cast<uint16_t>(df + i)), vm_read32(vm_far_add(s, 4u * static_cast<uint16_t>(sf + i))));
    if (source != 0) GlobalUnlock(source);
    if (destination != 0) GlobalUnlock(destination);
  });
}

// Changes only the device context; unlike SetForeColor it keeps no colour or object in the
// globals.
uint32_t SetBackColorIndex(uint32_t ret, uint16_t index) {
  return fr_framed(VM_FN(SetBackColorIndex), ret, [&](uint16_t) {
    SetBkColor(colours_graf_dc(), rt_call_caller_pops(GetColorIndexRGB, VM_FROM(SetBackColorIndex), index));
  });
}

// Blacks out count entries from first in the port's own table and hands the same entries to
// SetGodPaletteFromHandle. The temporary block is numbered from 0 while the table is numbered from
// first, hence the separate source and destination starts in that call.
uint32_t BlackOutPortPaletteRange(uint32_t ret, FarPtr port, uint16_t first, uint16_t count) {
  return fr_framed(VM_FN(BlackOutPortPaletteRange), ret, [&](uint16_t) {
    const auto n = static_cast<int16_t>(count);
    const uint16_t temporary = GlobalAlloc(kGmemMoveableZeroInit, static_cast<uint32_t>(int32_t{n} * 4));
    const FarPtr t = GlobalLock(temporary);
    const auto table = static_cast<uint16_t>(vm_read16(vm_far_add(port, 8)));
    const FarPtr p = GlobalLock(table);
    for (int16_t i = 0; i < n; ++i) {
      // Stored low byte first, this is red, green and blue 0 with the reserved flag in the fourth
      // byte.
      vm_write32(vm_far_add(t, 4u * i), uint32_t{kPcReserved} << 24);
      vm_write32(vm_far_add(p, 4u * static_cast<uint16_t>(first + i)), vm_read32(vm_far_add(t, 4u * i)));
    }
    if (temporary != 0) GlobalUnlock(temporary);
    if (table != 0) GlobalUnlock(table);
    rt_call_caller_pops(SetGodPaletteFromHandle, VM_FROM(BlackOutPortPaletteRange), temporary, uint16_t{0}, first,
                        count);
    // Freed only after the call, which takes its colours from this block.
    if (temporary != 0) GlobalFree(temporary);
  });
}

// Returns the handle kept at offset 8 of the port, neither locked nor copied, so changes made
// through it change the port's table.
uint32_t GetWindowPortColorTable(uint32_t ret, FarPtr port) {
  return fr_framed(VM_FN(GetWindowPortColorTable), ret,
                   [&](uint16_t) { return rt_set_ax(static_cast<uint16_t>(vm_read16(vm_far_add(port, 8)))); });
}
