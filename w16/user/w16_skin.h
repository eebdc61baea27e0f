// The System 7 window skin: white striped captions with square boxes, checkered scroll bars with
// outlined arrows and a size box of two squares, drawn in the built-in font. Only the non-client
// painting changes; the game is not told. The frame painter calls these while the skin is active.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_frame_paint.h"
#include "w16/user/w16_window.h"

// A glyph: rows of '#' (a black pixel) and '.' (left alone).
struct W16SkinGlyph {
  const char* const* rows;
  int32_t row_count;
};
extern const W16SkinGlyph kW16GlyphArrowOutline;  // 9 x 8, a released scroll arrow pointing up
extern const W16SkinGlyph kW16GlyphArrowFilled;   // 9 x 8, the same pressed
extern const W16SkinGlyph kW16GlyphCloseBox;      // 11 x 11
extern const W16SkinGlyph kW16GlyphZoomBox;       // 11 x 11
extern const W16SkinGlyph kW16GlyphCollapseBox;   // 11 x 11
extern const W16SkinGlyph kW16GlyphSizeBox;       // 10 x 10

// The '#' pixels of a glyph at (x, y): orientation 0 as written, 1 flipped vertically, 2 mirrored
// on the diagonal (up becomes left), 3 mirrored and flipped (up becomes right).
void w16_draw_glyph(const W16Region* region, int32_t x, int32_t y, const char* const* rows, int32_t row_count,
                    int32_t orientation, uint8_t index);
void w16_skin_draw_caption(const W16Window* w, const W16Region* region, const W16FrameLayout& frame, int32_t active);
// A close, zoom or collapse box centred in the rectangle; pressed fills its 9 x 9 centre black.
void w16_skin_draw_box(const W16Region* region, const W16Rect& box, const W16SkinGlyph& glyph, int32_t pressed);
// Bar 1 vertical, 0 horizontal.
void w16_skin_draw_scroll_bar(const W16Window* w, const W16Region* region, const W16ScrollBarLayout& layout,
                              int32_t bar);
void w16_skin_draw_size_box(const W16Window* w, const W16Region* region, const W16Rect& box);
