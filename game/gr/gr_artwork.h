// Code segment 10B8, its first part: the 16-colour artwork conversion that WinMain offers at start,
// with its progress dialog, and the converted-picture cache that GR_PicRead reads and writes.
// Game-function convention (see game/map/map_screen_buffer.h); the caller pops the arguments.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// On a 16-colour display without the marker file: asks, checks the disk, then reads every picture of
// the artwork once (which dithers and stores it) under the conversion dialog 666.
uint32_t ConvertArtworkFor16ColorDisplay(uint32_t ret);
// 1 to go on, 0 not to convert; under 9,000,000 free bytes it asks, and Cancel ends the game.
uint32_t ConfirmDiskSpaceForArtworkConversion(uint32_t ret);
// Reads the picture into a port of its frame with first index 0 and closes the port again.
uint32_t PreconvertPicture(uint32_t ret, uint16_t picture_id);
// 1 when the conversion is to stop (Cancel or a full disk), 0 once the message queue is empty.
uint32_t PumpArtworkConversionMessages(uint32_t ret, FarPtr dialog);
// Fills the bar from its left edge to done / total of its width with the brush.
uint32_t DrawConversionProgressBar(uint32_t ret, FarPtr dialog, FarPtr bar, uint16_t total, uint16_t done,
                                   uint16_t brush);
// The handle of a new block with the stored picture's pixels (the 8-byte header filled), or 0: not a
// 16-colour display, no file, or a file that is short or damaged.
uint32_t ReadConvertedPictureFile(uint32_t ret, uint16_t picture_id, FarPtr header);
// Stores the pixel block RLL-coded behind its header; a disk without room for it plus 1,000,000
// bytes sets g_artConversionDiskFull instead.
uint32_t WriteConvertedPictureFile(uint32_t ret, uint16_t picture_id, uint16_t width, uint16_t height,
                                   uint16_t pixels);
// Always 1.
uint32_t ShouldSaveConvertedPicture(uint32_t ret, uint16_t picture_id);
