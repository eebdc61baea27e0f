// Code segment 1090: the game palette. Every entry the game writes carries PC_RESERVED, so that
// AnimatePalette may change it, except on a display without a palette.
#include "game/gr/gr_palette.h"

#include "game/game_globals.h"
#include "game/shell/shell_dialogs.h"
#include "game/world/world_sound.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kPaletteGmemMoveableZeroInit = 0x0042;
constexpr uint16_t kLogPaletteVersion = 0x0300;
constexpr uint32_t kLogPaletteBytes = 4 + 4 * kGodPaletteEntries;  // 948
// A saved palette is stored as bare entries without the 4-byte LOGPALETTE header, so record 0 of
// such a block is palette entry 0.
constexpr uint32_t kColorTableBytes = 4 * kGodPaletteEntries;     // 944
constexpr uint8_t kPalettePcReserved = 1;

uint8_t entry_flags() { return gg_read16(gg::g_noPaletteDevice) != 0 ? 0 : kPalettePcReserved; }

// Skips the version and entry-count words in front of the LOGPALETTE's entry array.
FarPtr entries(FarPtr log_palette) { return vm_far_add(log_palette, 4); }

void palette_message(uint32_t from, const GameGlobal& text) {
  rt_call_caller_pops(ShowErrorMessage, from, uint32_t{0}, gg_addr(text));
}

}  // namespace

// The LOGPALETTE block is the working copy of the colours: they are written there first, then
// handed to the palette object from it. PushPalette reads the same block, so a change made only to
// the palette object would be missed by a save.
uint32_t SetGodPaletteEntries(uint32_t ret, FarPtr source, uint16_t source_first, uint16_t count,
                              uint16_t first_entry) {
  return fr_framed(VM_FN(SetGodPaletteEntries), ret, [&](uint16_t) {
    const uint16_t block = gg_read16(gg::g_hGodLogPalette);
    const FarPtr log = GlobalLock(block);
    const auto e = static_cast<int16_t>(first_entry);
    auto n = static_cast<int16_t>(count);
    // With first_entry 230 and count 10, 240 exceeds 236, so n becomes 6 and entries 230 to 235
    // are written. A first_entry above 236 makes n negative, and the loop then copies nothing.
    if (e + n > kGodPaletteEntries) n = static_cast<int16_t>(kGodPaletteEntries - e);
    const uint8_t flags = entry_flags();
    for (int16_t i = 0; e + i < e + n; ++i) {
      const FarPtr from = vm_far_add(source, 4u * static_cast<uint16_t>(source_first + i));
      const FarPtr to = vm_far_add(entries(log), 4u * static_cast<uint16_t>(e + i));
      // Only the three colour bytes are taken. The source's fourth byte is ignored and the flags
      // are set afresh for the current display.
      for (uint32_t c = 0; c < 3; ++c) vm_write8(vm_far_add(to, c), vm_read8(vm_far_add(from, c)));
      vm_write8(vm_far_add(to, 3), flags);
    }
    // AnimatePalette changes only entries that were created with PC_RESERVED.
    AnimatePalette(gg_read16(gg::g_hGodPalette), 0, kGodPaletteEntries, entries(log));
    if (block != 0) GlobalUnlock(block);
  });
}

// Takes a global handle to 4-byte colour records and locks it for the length of the copy. Here
// first_entry comes before count, while SetGodPaletteEntries takes them the other way round.
uint32_t SetGodPaletteFromHandle(uint32_t ret, uint16_t table, uint16_t source_first, uint16_t first_entry,
                                 uint16_t count) {
  return fr_framed(VM_FN(SetGodPaletteFromHandle), ret, [&](uint16_t) {
    rt_call_caller_pops(SetGodPaletteEntries, VM_FROM(SetGodPaletteFromHandle), GlobalLock(table), source_first, count,
                        first_entry);
    if (table != 0) GlobalUnlock(table);
  });
}

uint32_t PushPalette(uint32_t ret) {
  return fr_framed(VM_FN(PushPalette), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(PushPalette);
    rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0});
    const uint16_t depth = gg_read16(gg::g_paletteStackDepth);
    // The depth is also the index of the next free slot, so slots 0 to 4 are usable and a depth of
    // 5 means full.
    if (depth == kPaletteStackSlots) {
      palette_message(from, gg::g_strPaletteStackFull);
      return rt_set_ax(1);
    }
    const uint16_t saved = GlobalAlloc(kPaletteGmemMoveableZeroInit, kColorTableBytes);
    gg_write16(gg::g_paletteStack, depth, saved);
    // The slot already holds the 0 here, but the depth has not been raised, so PopPalette never
    // reaches it and the next push overwrites it.
    if (saved == 0) {
      palette_message(from, gg::g_strPaletteNoMemory);
      return rt_set_ax(1);
    }
    const uint16_t god = gg_read16(gg::g_hGodLogPalette);
    const FarPtr to = GlobalLock(saved);
    const FarPtr log = GlobalLock(god);
    const bool keep_flags = gg_read16(gg::g_noPaletteDevice) == 0;
    for (uint32_t i = 0; i < kGodPaletteEntries; ++i) {
      const FarPtr s = vm_far_add(entries(log), 4 * i), d = vm_far_add(to, 4 * i);
      for (uint32_t c = 0; c < 3; ++c) vm_write8(vm_far_add(d, c), vm_read8(vm_far_add(s, c)));
      vm_write8(vm_far_add(d, 3), keep_flags ? vm_read8(vm_far_add(s, 3)) : 0);
    }
    if (god != 0) GlobalUnlock(god);
    GlobalUnlock(saved);
    // Raised last, so a push that fails leaves the stack as it was.
    gg_write16(gg::g_paletteStackDepth, 0, static_cast<uint16_t>(depth + 1));
    return rt_set_ax(0);
  });
}

uint32_t PopPalette(uint32_t ret) {
  return fr_framed(VM_FN(PopPalette), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(PopPalette);
    rt_call_caller_pops(DebugTraceFunction, from, FarPtr{0});
    uint16_t depth = gg_read16(gg::g_paletteStackDepth);
    if (depth == 0) {
      palette_message(from, gg::g_strPaletteStackEmpty);
      return rt_set_ax(1);
    }
    // The top entry lies one below the depth: at depth 3, the depth becomes 2 and slot 2 is read.
    gg_write16(gg::g_paletteStackDepth, 0, --depth);
    const uint16_t saved = gg_read16(gg::g_paletteStack, depth);
    // Restoring all 236 entries through the normal write path updates both the LOGPALETTE block
    // and the palette object. The saved block must stay locked until the call returns.
    rt_call_caller_pops(SetGodPaletteEntries, from, GlobalLock(saved), uint16_t{0}, kGodPaletteEntries, uint16_t{0});
    if (saved != 0) {
      GlobalUnlock(saved);
      GlobalFree(saved);
    }
    return rt_set_ax(0);
  });
}

uint32_t InitGodPalette(uint32_t ret) {
  return fr_framed(VM_FN(InitGodPalette), ret, [&](uint16_t) {
    rt_call_caller_pops(DebugTraceFunction, VM_FROM(InitGodPalette), FarPtr{0});
    const uint16_t block = GlobalAlloc(kPaletteGmemMoveableZeroInit, kLogPaletteBytes);
    gg_write16(gg::g_hGodLogPalette, 0, block);
    const FarPtr log = GlobalLock(block);
    vm_write16(log, kLogPaletteVersion);
    vm_write16(vm_far_add(log, 2), kGodPaletteEntries);
    const uint8_t flags = entry_flags();
    // Every entry starts black: the flags go in the top byte, which is the fourth in memory, after
    // red, green and blue.
    for (uint32_t i = 0; i < kGodPaletteEntries; ++i) vm_write32(vm_far_add(entries(log), 4 * i), uint32_t{flags} << 24);
    const uint16_t old = gg_read16(gg::g_hGodPalette);
    if (old != 0) DeleteObject(old);
    gg_write16(gg::g_hGodPalette, 0, CreatePalette(log));
    // The block is unlocked but kept, since later range writes and saves work on it.
    GlobalUnlock(block);
  });
}

uint32_t FreeGodPalette(uint32_t ret) {
  return fr_framed(VM_FN(FreeGodPalette), ret, [&](uint16_t) {
    rt_call_caller_pops(DebugTraceFunction, VM_FROM(FreeGodPalette), FarPtr{0});
    const uint16_t block = gg_read16(gg::g_hGodLogPalette);
    // CreatePalette made its own copy of the entries, so the block and the palette object are
    // released separately.
    if (block != 0) GlobalFree(block);
    DeleteObject(gg_read16(gg::g_hGodPalette));
  });
}
