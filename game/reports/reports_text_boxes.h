// Code segment 1068's text boxes: a paragraph broken into the lines that fit a rectangle, kept in a
// 1306-byte global block (layout below) and drawn left-aligned, centred or right-aligned in the
// current font and colour. Game-function convention (see game/map/map_screen_buffer.h); a far
// pointer is one 32-bit argument.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

namespace text_box {
// The record's fields, byte offsets into the block.
constexpr uint32_t kRect = 0, kRectCopy = 8, kLineHeight = 16, kAscent = 18, kAvgCharWidth = 20,
                   kMaxCharWidth = 22, kLineCount = 24, kLineLength = 26, kLineStart = 154, kText = 282,
                   kBytes = 1306;
constexpr uint32_t kMaxLines = 64, kMaxText = 1023, kMaxDrawn = 267;
}  // namespace text_box

// Font 216 chooses its slot by size; any other font goes to SetQorFont. The colour becomes the
// foreground. The third word is not read.
uint32_t SetTextFontSizeColor(uint32_t ret, uint16_t font, uint16_t size, uint16_t unused, uint16_t colour);
// AX the handle of a new record of the text broken to the rectangle's width in the font selected
// into the current port, or 0 when no block is left; the rectangle's bottom moves to fit the lines
// and *growth receives the move.
uint32_t TextBoxSetup(uint32_t ret, FarPtr text, FarPtr rect, FarPtr growth);
// Every line of the record: mode 1 centred, 3 right-aligned, any other left-aligned. Handle 0 draws
// nothing.
uint32_t TextBoxDraw(uint32_t ret, uint16_t handle, uint16_t mode);
// TextBoxDraw, then the record freed.
uint32_t TextBoxDrawAndClose(uint32_t ret, uint16_t handle, uint16_t mode);
// The rectangle cleared to grey and the named text resource shown in it, left-aligned; *bottom the
// drawn text's bottom (the rectangle's top when nothing was drawn). The name is upper-cased in place.
uint32_t ShowTextByName(uint32_t ret, FarPtr name, FarPtr rect, FarPtr bottom);
