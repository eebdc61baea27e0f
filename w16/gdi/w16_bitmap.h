// Bitmaps: the game's off-screen pictures, stored one byte per pixel whatever their depth
// (depth 1 holds 0 or 1, depth 8 palette indices), converted to and from the Win16 bit layouts
// at the edges. While chrome tagging is on, 8-bit bitmaps carry tag planes, and bits moved
// between bitmaps and global memory carry their tags along. Win16 functions: w16_adapters.h.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

struct W16GdiObject;
struct W16Bitmap;

inline constexpr const char* kW16CreateBitmapDepthText = "w16: CreateBitmap with a depth other than 1 or 8 refused";
inline constexpr const char* kW16DibUnsupportedText =
    "CreateDIBitmap: only 8-bit BI_RGB DIBs with DIB_RGB_COLORS are supported";
inline constexpr uint32_t kW16CbmInit = 4;

// The tags behind a far address: the planes of its global block (null where there is none),
// their entries, and the byte's linear offset in the block.
struct W16TagView {
  uint32_t* plane0;
  uint32_t* plane1;
  uint32_t entries;
  uint32_t offset;
};

// A new bitmap with zeroed pixels; 0 for a size that is not positive as 16-bit values, or
// when the pool is exhausted.
uint16_t w16_create_bitmap(int16_t width, int16_t height, int32_t depth);
// Bytes per row of the Win16 bits: depth 1 a whole number of 16-bit words, depth 8 even.
int32_t w16_bitmap_stride(const W16Bitmap* bitmap);
// Fill from and write to Win16 bits at a huge far address; the count is limited to stride x
// height. Both return the number of bytes taken or written.
uint32_t w16_bitmap_set_bits(W16GdiObject* bitmap, FarPtr bits, uint32_t count);
uint32_t w16_bitmap_get_bits(W16GdiObject* bitmap, FarPtr bits, uint32_t count);

// Tag views: all null and -1 when the address is outside every block tile or tagging is off.
int32_t w16_far_tag_view(FarPtr address, W16TagView* view);
int32_t w16_block_tag_view(uint16_t first_selector, uint32_t linear_offset, W16TagView* view);
// The tag of byte i of the view (0 where the plane is missing or too short).
uint32_t w16_tag_view_read(const W16TagView* view, int32_t plane, uint32_t i);
// Sets a pixel's two tags in a bitmap; a plane is made only when a nonzero tag must go in.
void w16_set_pixel_tags(W16Bitmap* bitmap, uint32_t pixel, uint32_t tag0, uint32_t tag1);
// The tags of count bytes of bits as GetBitmapBits writes them, into the block at the address.
void w16_bitmap_tags_to_block(const W16Bitmap* bitmap, FarPtr bits, uint32_t count);

// Frees the tag planes of every bitmap; called when chrome tagging is switched off.
void w16_free_bitmap_tags();
