// Text drawing with the raster fonts: runs of glyphs in one text colour with an optional opaque
// background, TextOut's alignment, and the DrawText engine with its line, prefix and alignment
// rules. Glyph pixels get glyph chrome tags and background pixels colour tags, so presentations
// can tell which character of which font each pixel shows. TextOut, DrawText and GetTextExtent
// are in the Win16 list (w16_adapters.h); the window manager and the controls use the engines.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

inline constexpr int32_t kW16TextMaxChars = 512;

// TextOut's alignment flags.
inline constexpr uint16_t kW16TaUpdateCp = 1;
inline constexpr uint16_t kW16TaRight = 2;
inline constexpr uint16_t kW16TaCenter = 6;
inline constexpr uint16_t kW16TaBottom = 8;
inline constexpr uint16_t kW16TaBaseline = 0x18;

// DrawText's format flags; the others (word breaks, tab expansion, ...) have no effect.
inline constexpr uint16_t kW16DtCenter = 0x0001;
inline constexpr uint16_t kW16DtRight = 0x0002;
inline constexpr uint16_t kW16DtVCenter = 0x0004;
inline constexpr uint16_t kW16DtBottom = 0x0008;
inline constexpr uint16_t kW16DtSingleLine = 0x0020;
inline constexpr uint16_t kW16DtNoClip = 0x0100;
inline constexpr uint16_t kW16DtCalcRect = 0x0400;
inline constexpr uint16_t kW16DtNoPrefix = 0x0800;

// Draws a run at (x, y) in DC coordinates; clip is in store coordinates (null: none). Every
// character cell grows the drawn rectangle (store coordinates), clipped or not. The advance.
int32_t w16_draw_glyphs(const W16DrawTarget* target, int32_t font, int32_t x, int32_t y, const uint8_t* chars,
                        int32_t count, int32_t opaque, uint8_t text_index, uint8_t bk_index, const W16Rect* clip,
                        W16Rect* drawn, int32_t* drawn_flag);
// The same with a fresh drawn flag; an empty rectangle when nothing was drawn.
int32_t w16_draw_text_run(const W16DrawTarget* target, int32_t font, int32_t x, int32_t y, const uint8_t* chars,
                          int32_t count, int32_t opaque, uint8_t text_index, uint8_t bk_index, const W16Rect* clip,
                          W16Rect* drawn);
// The sum of the glyph widths of the mapped characters; 0 for a count below 1 or no font.
int32_t w16_text_width(int32_t font, const uint8_t* chars, int32_t count);
// TextOut's alignment applied to (x, y) (the aligned point written out), then the run drawn;
// the width.
int32_t w16_text_out_aligned(const W16DrawTarget* target, int32_t font, int32_t x, int32_t y, uint16_t align,
                             const uint8_t* chars, int32_t count, int32_t opaque, uint8_t text_index,
                             uint8_t bk_index, int32_t* out_x, int32_t* out_y, W16Rect* drawn, int32_t* drawn_flag);
// The DrawText engine over a rectangle in DC coordinates (counts cut to 0..512); the number of
// lines, and the widest line's width. With kW16DtCalcRect nothing is drawn.
int32_t w16_draw_text_formatted(const W16DrawTarget* target, int32_t font, const uint8_t* chars, int32_t count,
                                const W16Rect& rect, uint16_t format, int32_t opaque, uint8_t text_index,
                                uint8_t bk_index, int32_t* widest, W16Rect* drawn, int32_t* drawn_flag);
// The prefix rule on one line: "&&" gives "&", "&x" gives x marked for underlining (the last mark
// counts), a final lone "&" goes. Returns the kept count; *underline is the marked character's
// place in the output, or -1.
int32_t w16_strip_prefix(const uint8_t* line, int32_t count, uint8_t* out, int32_t* underline);
// count bytes of the game's string, byte by byte through the checked accessors (the offset
// wraps in its segment).
void w16_read_far_chars(uint32_t far_address, uint8_t* buffer, int32_t count);
