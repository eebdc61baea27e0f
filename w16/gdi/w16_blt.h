// BitBlt between draw targets: the three raster operations the game uses, the conversions
// between monochrome and 8-bit stores, the direct row copy and the staged path that reads the
// source before writing (scrolls within one store), and the chrome tags that follow the pixels,
// including the masked-sprite pair (SRCAND with a mask, then SRCINVERT at the same place). The
// Win16 BitBlt is in the Win16 list (w16_adapters.h).
#pragma once
#include <cstdint>

#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

inline constexpr uint32_t kW16SrcCopy = 0xCC0020;
inline constexpr uint32_t kW16SrcAnd = 0x8800C6;
inline constexpr uint32_t kW16SrcInvert = 0x660046;
inline constexpr const char* kW16BltUnsupportedText = "w16: BitBlt with an unsupported raster operation";

// How source values become destination values when the store kinds differ.
struct W16BltColours {
  uint8_t mono_zero;  // monochrome 0 into 8 bits: the destination DC's text colour index
  uint8_t mono_one;   // monochrome 1 into 8 bits: the destination DC's background colour index
  uint8_t source_bk;  // 8 bits into monochrome: the source DC's background index becomes 1
};

// Copies the width x height rectangle at (source_x, source_y) of the source (DC coordinates of
// the source) to (x, y) of the destination (its DC coordinates), clipped to the destination's
// clip region. masked_pair: this SRCINVERT is the second half of a masked pair. The drawn
// rectangle grows by every clipped part, whether or not source pixels were there. Returns 1 when
// a part was found.
int32_t w16_blt_targets(const W16DrawTarget* dest, const W16DrawTarget* source, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t source_x, int32_t source_y, uint32_t rop,
                        const W16BltColours* colours, int32_t masked_pair, W16Rect* drawn, int32_t* drawn_flag);

// Forgets an armed masked pair (start-up state).
void w16_blt_reset();
// 1 while a SRCAND has armed a masked pair.
int32_t w16_masked_pair_armed();
