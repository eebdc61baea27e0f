// Code segment 10B8, pictures: QrPc picture resources (big-endian width and height, the LZW code
// size, colours - 1, the colour table, LZW data in GIF sub-blocks) read into GR ports with their
// palette blocks, the ports' device bitmaps made from their pixels, and the LZW decoder. A decoded
// pixel is first index + 10 + its colour number. Game-function convention (see
// game/map/map_screen_buffer.h).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr int16_t kPictureNeverConverted = 137;  // keeps its own colours on a 16-colour display
inline constexpr int16_t kPictureWithExtraColours = 200;

// PicDecompress's results.
inline constexpr uint8_t kLzwBadCode = 1;  // a code past the next free one, no table, the data's end, a full table
inline constexpr uint8_t kLzwEnd = 2;
inline constexpr uint8_t kLzwOverrunAfterClear = 3, kLzwOverrunKnown = 4, kLzwOverrunDefined = 5;

// Opens the port on the picture; 0, or 1 when the 16-colour conversion was cancelled (the port is
// then not opened). A missing picture opens the port empty, without pixels.
uint32_t GR_PicRead(uint32_t ret, uint16_t picture_id, uint16_t first_index, FarPtr port);
// The new pixel block's handle, 0 when the picture is missing or no block could be had.
uint32_t LoadGifPicture(uint32_t ret, uint16_t picture_id, FarPtr rect, uint16_t first_index, FarPtr count,
                        FarPtr palette);
uint32_t LoadPictureToPortBitmap(uint32_t ret, uint16_t picture_id, uint16_t first_index, FarPtr port);
uint32_t GR_PortDataToBitmap(uint32_t ret, FarPtr port, uint16_t free_data);
// Reading stops at the end of the resource (or other global block) the data lies in. The result in AL.
uint32_t PicDecompress(uint32_t ret, FarPtr data, uint16_t first_index, uint16_t code_size, uint16_t row_width,
                       uint16_t width, uint16_t rows, FarPtr output);
