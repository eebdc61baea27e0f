// Code segment 10A0: packed DIBs for displays whose colours must be given explicitly.
#include "game/gr/gr_packed_dib.h"

#include "game/game_globals.h"
#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

constexpr uint16_t kPackedDibGmemMoveableZeroInit = 0x0042;
constexpr uint32_t kPackedDibInfoBytes = 40, kColours = 256, kFirstColour = 10;
// With the ten skipped entries below them, 236 colours fill table entries 10 to 245 and 246 fill
// 10 to 255.
constexpr int16_t kGamePaletteColours = 236, kTableColours = 246;
constexpr uint32_t kCbmInit = 4;
constexpr uint16_t kDibRgbColors = 0;

}  // namespace

// Returns an unlocked global handle that the caller owns. A color_table of 0 selects the game's
// own palette; null pixels leave the image zeroed.
uint32_t BuildPackedDib8(uint32_t ret, uint16_t width, uint16_t height, FarPtr pixels, uint16_t color_table) {
  return fr_framed(VM_FN(BuildPackedDib8), ret, [&](uint16_t) {
    const uint16_t god = gg_read16(gg::g_hGodLogPalette);
    const bool game_palette = color_table == 0;
    // The 4 bytes skipped are the LOGPALETTE version and entry count; a color_table block starts
    // directly with its colours.
    const FarPtr colours = game_palette ? vm_far_add(GlobalLock(god), 4) : GlobalLock(color_table);
    const int16_t n = game_palette ? kGamePaletteColours : kTableColours;
    const auto w = static_cast<int16_t>(width), h = static_cast<int16_t>(height);
    // DIB rows end on 4-byte boundaries: a width of 5 gives (5 + 3) / 4 * 4 = 8, and 8 stays 8.
    const auto stride = static_cast<int16_t>(vm_idiv16(static_cast<int16_t>(w + 3), 4) * 4);
    const uint32_t bits_bytes = static_cast<uint32_t>(int32_t{stride} * h);
    const uint16_t dib = GlobalAlloc(kPackedDibGmemMoveableZeroInit, bits_bytes + kPackedDibHeaderBytes);
    const FarPtr header = GlobalLock(dib);
    vm_write32(header, kPackedDibInfoBytes);
    // The header's width is the padded stride, so up to three zeroed columns at the right count as
    // part of the image.
    vm_write32(vm_far_add(header, 4), static_cast<uint32_t>(int32_t{stride}));
    vm_write32(vm_far_add(header, 8), static_cast<uint32_t>(int32_t{h}));
    vm_write16(vm_far_add(header, 12), 1);
    vm_write16(vm_far_add(header, 14), 8);
    vm_write32(vm_far_add(header, 32), kColours);
    const bool sixteen = gg_read16(gg::g_is16ColorDisplay) != 0;
    for (int16_t i = 0; i < n; ++i) {
      const FarPtr quad = vm_far_add(header, kPackedDibInfoBytes + 4u * (kFirstColour + static_cast<uint32_t>(i)));
      const FarPtr c = sixteen ? gg_addr(gg::g_dib16ColorPalette, static_cast<uint32_t>(i))
                               : vm_far_add(colours, 4u * static_cast<uint32_t>(i));
      // Palette entries run red, green, blue but DIB table entries run blue, green, red, hence the
      // swap of bytes 0 and 2.
      vm_write8(quad, vm_read8(vm_far_add(c, 2)));
      vm_write8(vm_far_add(quad, 1), vm_read8(vm_far_add(c, 1)));
      vm_write8(vm_far_add(quad, 2), vm_read8(c));
      vm_write8(vm_far_add(quad, 3), vm_read8(vm_far_add(c, 3)));
    }
    if (game_palette) {
      if (god != 0) GlobalUnlock(god);
    } else {
      GlobalUnlock(color_table);
    }
    GlobalUnlock(dib);
    if (pixels != 0) {
      const FarPtr bits = vm_huge_add(GlobalLock(dib), kPackedDibHeaderBytes);
      // DIB rows are stored bottom up: with h = 3, row 0 takes source row 2. Source rows are w
      // bytes apart without padding, destination rows stride bytes.
      for (int16_t row = 0; row < h; ++row)
        hmemcpy(vm_huge_add(bits, static_cast<uint32_t>(int32_t{row} * stride)),
                vm_huge_add(pixels, static_cast<uint32_t>(int32_t{h - 1 - row} * w)), w);
      GlobalUnlock(dib);
    }
    return rt_set_ax(dib);
  });
}

// Consumes the block: a nonzero dib is freed whether or not a bitmap results, so the caller must
// not use the handle again.
uint32_t CreateBitmapFromPackedDib(uint32_t ret, uint16_t dib) {
  return fr_framed(VM_FN(CreateBitmapFromPackedDib), ret, [&](uint16_t) {
    if (dib == 0) return rt_set_ax(0);
    const FarPtr header = GlobalLock(dib);
    const uint16_t dc = GetDC(0);
    const uint32_t used = vm_read32(vm_far_add(header, 32)) & 0x3FFFu;
    // The pixels follow the header and colour table: 40 + 256 * 4 = byte 1064 for a block from
    // BuildPackedDib8.
    const FarPtr bits = vm_huge_add(header, vm_read32(header) + used * 4);
    const uint16_t bitmap = CreateDIBitmap(dc, header, kCbmInit, bits, header, kDibRgbColors);
    ReleaseDC(0, dc);
    GlobalUnlock(dib);
    GlobalFree(dib);
    return rt_set_ax(bitmap);
  });
}
