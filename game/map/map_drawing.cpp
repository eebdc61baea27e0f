// Code segment 11E8: the logical-coordinate drawing helpers. The routines that map a point hand the
// mapping the addresses of their own argument words, so on exit those words hold port pixels.
// All arithmetic is 16-bit; the logical scale divides unchecked, as the 16-bit program does.
#include "game/map/map_drawing.h"

#include <utility>

#include "game/game_globals.h"
#include "game/game_words.h"
#include "game/gr/gr_colours.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "game/map/map_logical_point.h"
#include "game/map/map_tiles.h"
#include "game/shell/shell_main.h"
#include "game/shell/shell_setup.h"
#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "w16/w16_imports.h"

namespace {

// Draws fills, lines and tiles by having MapLogicalPointToPort turn a logical point into pixels
// and pick the target, then drawing with what it left behind. The mapping must come first: it
// rewrites the argument words and may change the current window and port globals that the later
// steps read. Mode 0 means no target and ends the routine; in mode 2 fill sizes double, and in the
// other modes they scale by 160/100. Tile drawing and the square flush share one path to the
// window. The 2x cut, upper-casing and font choice need no mapping.
constexpr uint32_t kGrafDc = 2, kGrafLineHeight = 18, kGrPortLineHeight = 40;
constexpr uint32_t kWindowDataClient = 4;
constexpr int16_t kSquarePixels = 32, kPaletteFillLimit = 512;
constexpr uint8_t kWhite = 15;

using game_words::s16;
using game_words::u16;
using game_words::word;
using game_words::arg;
uint8_t ega(uint16_t colour) { return static_cast<uint8_t>(vm_read8(vm_far_add(gg_addr(gg::g_egaToSystemColor), colour & 0xFFu))); }

// The product is taken in 32 bits, so only the quotient has to fit a word. Truncation makes
// separately scaled parts fall short of a scaled whole: 3 gives 4, yet 6 gives 9, not 8.
int16_t scale_logical(uint16_t v) { return vm_idiv16(int32_t{s16(v)} * 160, 100); }

// Copies r (pixels of the current GR port), clipped to the window's client rectangle, to the
// window, when the window has its data record.
void flush(uint32_t from, FarPtr r) {
  const FarPtr window = gg_read32(gg::g_curWindowPort);
  const auto data = static_cast<uint16_t>(rt_call_caller_pops(GetWindowDataHandle, from, window));
  // Nothing is locked yet, so this exit owes no unlock.
  if (data == 0) return;
  const FarPtr record = GlobalLock(data);
  // r is both input and result, so the caller's rectangle is overwritten. The overlap is not
  // tested; the copy is called even when there is none.
  rt_call_caller_pops(SectRect, from, r, vm_far_add(record, kWindowDataClient), r);
  // One rectangle serves as source and destination, so port pixels and window pixels must share
  // the same origin.
  rt_call_caller_pops(CopyPortToWindow, from, gg_read32(gg::g_currentGrPort), window, r, r);
  GlobalUnlock(data);
}

}  // namespace

// Fills through a brush made for this call and deleted at the end. The palette device's cut
// applies only when x is above 0: pixels 500 to 532 become 500 to 511, while a fill from x 0 keeps
// its full width.
uint32_t FillRectLogical(uint32_t ret, FarPtr, uint16_t, uint16_t, uint16_t width, uint16_t height,
                         uint16_t colour) {
  return fr_framed(VM_FN(FillRectLogical), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(FillRectLogical);
    // The far port pointer takes argument words 0 and 1, which puts x and y at words 2 and 3.
    const FarPtr px = arg(bp, 2), py = arg(bp, 3);
    const auto mode = static_cast<uint8_t>(rt_call_caller_pops(MapLogicalPointToPort, from, px, py));
    if (mode == 0) return;
    const bool mono = gg_read16(gg::g_monochromeMode) != 0;
    rt_call_caller_pops(SetForeColor, from, u16(mono ? gg_read8(gg::g_monoDrawColor) : ega(colour)));
    const auto brush = static_cast<uint16_t>(rt_call_caller_pops(CreateBrushForColorIndex, from, u16(ega(colour))));
    const uint16_t dc = static_cast<uint16_t>(vm_read16(vm_far_add(gg_read32(gg::g_graf), kGrafDc)));
    const uint16_t previous = SelectObject(dc, brush);
    const int16_t x = word(px), y = word(py);
    int16_t right = 0, bottom = 0;
    // A width of 10 becomes 20 pixels on the map and 16 elsewhere.
    if (mode == 2) {
      right = s16(x + 2 * s16(width));
      bottom = s16(y + 2 * s16(height));
    } else {
      right = s16(x + s16(rt_call_caller_pops(ScaleLogicalX, from, width)));
      bottom = s16(y + s16(rt_call_caller_pops(ScaleLogicalY, from, height)));
    }
    // The palette device's fills stop short of pixel 512.
    if (gg_read16(gg::g_noPaletteDevice) == 0 && right >= kPaletteFillLimit && x > 0) right = kPaletteFillLimit - 1;
    const FarPtr r = vm_stack_ptr(u16(bp - 8));
    SetRect(r, x, y, right, bottom);
    // Monochrome white uses the shared white brush, which must outlive this call; only the brush
    // created above is deleted.
    FillRect(dc, r, mono && (colour & 0xFFu) == kWhite ? gg_read16(gg::g_hWhiteBrush) : brush);
    // The old brush goes back first, because GDI must not delete an object that is still selected
    // in a DC.
    SelectObject(dc, previous);
    DeleteObject(brush);
  });
}

uint32_t DrawAxisAlignedLine(uint32_t ret, FarPtr port, uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2,
                             uint16_t colour) {
  return fr_framed(VM_FN(DrawAxisAlignedLine), ret, [&](uint16_t) {
    if (x1 != x2 && y1 != y2) return;
    // x1 can differ from x2 here only when y1 equals y2, so swapping the x values alone cannot
    // mismatch the ends.
    if (s16(x1) > s16(x2)) std::swap(x1, x2);
    // The added 1 includes the far end: x 10 to 14 at one y is a fill 5 wide and 1 high, and equal
    // ends give a single unit.
    rt_call_caller_pops(FillRectLogical, VM_FROM(DrawAxisAlignedLine), port, x1, y1, u16(s16(x2) - s16(x1) + 1),
                        u16(s16(y2) - s16(y1) + 1), colour);
  });
}

uint32_t DrawShapeAndFlush(uint32_t ret, FarPtr, uint16_t, uint16_t, uint16_t shape) {
  return fr_framed(VM_FN(DrawShapeAndFlush), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(DrawShapeAndFlush);
    const FarPtr px = arg(bp, 2), py = arg(bp, 3);
    const auto mode = static_cast<uint8_t>(rt_call_caller_pops(MapLogicalPointToPort, from, px, py));
    const FarPtr port = gg_read32(gg::g_currentGrPort);
    if (mode == 0 || port == 0) return;
    const int16_t x = word(px), y = word(py);
    rt_call_caller_pops(DrawTile, from, shape, port, u16(x), u16(y), uint16_t{gg_read8(gg::g_shapeTransparentColor)});
    // With automatic flushing off, the tile stays in the port and the window is not updated here.
    if (gg_read16(gg::g_autoFlushToWindow) == 0) return;
    const FarPtr tile = GlobalLock(shape);
    const FarPtr r = vm_stack_ptr(u16(bp - 8));
    // The tile's own width and height are used as pixels without scaling, matching the area to
    // copy to the tile's record.
    SetRect(r, x, y, s16(x + word(vm_far_add(tile, tile_record::kWidth))),
            s16(y + word(vm_far_add(tile, tile_record::kHeight))));
    GlobalUnlock(shape);
    flush(from, r);
  });
}

uint32_t FlushSquareToWindow(uint32_t ret, uint16_t, uint16_t) {
  return fr_framed(VM_FN(FlushSquareToWindow), ret, [&](uint16_t bp) {
    const uint32_t from = VM_FROM(FlushSquareToWindow);
    const FarPtr px = arg(bp, 0), py = arg(bp, 1);
    const auto mode = static_cast<uint8_t>(rt_call_caller_pops(MapLogicalPointToPort, from, px, py));
    // These tests follow the mapping because it can change the current port. Even when nothing is
    // copied, the mapping has already switched its globals.
    if (mode == 0 || gg_read32(gg::g_currentGrPort) == 0 || gg_read16(gg::g_autoFlushToWindow) == 0) return;
    const int16_t x = word(px), y = word(py);
    const FarPtr r = vm_stack_ptr(u16(bp - 8));
    SetRect(r, x, y, s16(x + kSquarePixels), s16(y + kSquarePixels));
    flush(from, r);
  });
}

uint32_t ExtractPictureTile2x(uint32_t ret, uint16_t x_offset, uint16_t x, uint16_t y, uint16_t, uint16_t) {
  return fr_framed(VM_FN(ExtractPictureTile2x), ret, [&](uint16_t bp) {
    const FarPtr width = arg(bp, 3), height = arg(bp, 4);
    // Both sizes are doubled in their stack words first, and the rectangle below reads them back
    // from there.
    vm_write16(width, u16(2 * word(width)));
    vm_write16(height, u16(2 * word(height)));
    // x_offset is already in picture pixels and is not doubled. With x_offset 10, x 20, y 5 and a
    // 16 by 16 size, the cut is left 50, top 10, right 82, bottom 42.
    const auto left = s16(s16(x_offset) + 2 * s16(x)), top = s16(2 * s16(y));
    const FarPtr r = vm_stack_ptr(u16(bp - 8));
    SetRect(r, left, top, s16(left + word(width)), s16(top + word(height)));
    return rt_set_ax(rt_call_caller_pops(TileExtract, VM_FROM(ExtractPictureTile2x), gg_addr(gg::g_picturePort), r));
  });
}

uint32_t StrUpper(uint32_t ret, FarPtr s) {
  return fr_framed(VM_FN(StrUpper), ret, [&](uint16_t) {
    // Converts in place up to the terminating zero; an empty string is left untouched.
    for (FarPtr p = s; vm_read8(p) != 0; p = vm_far_add(p, 1))
      vm_write8(p, rt_call_caller_pops(rt16::toupper, VM_FROM(StrUpper), u16(vm_read8(p))));
    return rt_set_dx_ax(s);
  });
}

uint32_t SetQorFont(uint32_t ret, uint16_t kind) {
  return fr_framed(VM_FN(SetQorFont), ret, [&](uint16_t) {
    const uint32_t from = VM_FROM(SetQorFont);
    // Branches that set only the index keep the height of 14.
    int16_t index = 0, height = 14;
    const auto k = s16(kind);
    if (k == 1 || k == 2) {
      index = 15, height = 12;
    } else if (k == 3 || k == 8) {
      index = 17, height = 18;
    } else if (k == 4) {
      index = 19, height = 30;
    } else if (k == 5) {
      index = 18, height = 24;
    } else if (k == 6 || k == 7 || k == 207 || k == 213) {
      index = 16;
    } else if (k >= 200 && k <= 206) {
      // 200 to 206 give 0 to 6, and 208 to 212 below give 7 to 11; 207 is missing from both ranges
      // because it shares index 16 with 6, 7 and 213.
      index = s16(k - 200);
    } else if (k >= 208 && k <= 212) {
      index = s16(k - 201);
    } else if (k == 214) {
      index = 12;
    } else if (k == 215) {
      index = 13;
    } else if (k == 333) {
      index = 20, height = 36;
    } else {
      return;
    }
    gg_write16(gg::g_currentFontIndex, 0, u16(index));
    // Read once, so the begin and end calls stay paired even if the flag changes in between.
    const bool trace = gg_read16(gg::g_debugTraceFlag) != 0;
    if (trace) rt_call_caller_pops(DebugCheckpointBegin_0186, from);
    // The height goes to the graf record and the current port, each only if it exists; the font
    // index is stored regardless.
    if (const FarPtr graf = gg_read32(gg::g_graf); graf != 0) vm_write16(vm_far_add(graf, kGrafLineHeight), u16(height));
    if (const FarPtr port = gg_read32(gg::g_currentGrPort); port != 0)
      vm_write16(vm_far_add(port, kGrPortLineHeight), u16(height));
    if (trace) rt_call_caller_pops(DebugCheckpointEnd_0194, from, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0});
  });
}

uint32_t ScaleLogicalX(uint32_t ret, uint16_t v) {
  // Both axes use the same factor, so the 320 by 200 logical screen becomes 512 by 320 pixels.
  return fr_framed(VM_FN(ScaleLogicalX), ret, [&](uint16_t) { return rt_set_ax(u16(scale_logical(v))); });
}

uint32_t ScaleLogicalY(uint32_t ret, uint16_t v) {
  return fr_framed(VM_FN(ScaleLogicalY), ret, [&](uint16_t) { return rt_set_ax(u16(scale_logical(v))); });
}
