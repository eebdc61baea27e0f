// The NE writer's cursor, icon and accelerator resources: device-independent pictures with their
// XOR and AND masks, cursor and icon groups (RT_GROUP_CURSOR 12 / RT_GROUP_ICON 14 naming
// RT_CURSOR 1 / RT_ICON 3 entries) and RT_ACCELERATOR (9) tables, each field open to damage.
#pragma once
#include <cstdint>
#include <vector>

#include "support/ne_writer.h"

// A picture top row first: one palette index and one mask bit (1 transparent) per pixel.
struct NePicture {
  int32_t width = 32;
  int32_t height = 32;
  uint16_t bits = 4;                 // 1, 4 or 8
  uint32_t colours_used = 0;         // biClrUsed; 0 means the full palette
  std::vector<uint32_t> palette;     // 0x00RRGGBB; missing entries are written as 0
  std::vector<uint8_t> pixels;       // width x height indexes; missing ones are 0
  std::vector<uint8_t> mask;         // width x height bits; missing ones are 0 (opaque)
};

// BITMAPINFOHEADER (height doubled for the two masks), the palette, then the XOR and the AND
// rows, both bottom row first and padded to 32 bits.
std::vector<uint8_t> ne_picture_dib(const NePicture& picture);

// One entry of a group: the directory bytes as written (width, height and colour count as the
// icon directory gives them) and the picture's resource id.
struct NeGroupEntry {
  uint8_t width = 32;
  uint8_t height = 32;
  uint8_t colours = 16;
  uint16_t bits = 4;
  uint32_t bytes = 0;
  uint16_t id = 0;
};
// A 6-byte directory header (0, type, count) and 14-byte entries: an icon group (type 1) or a
// cursor group (type 2, whose entries are width, height, planes, bits, size and id words).
std::vector<uint8_t> ne_icon_group(const std::vector<NeGroupEntry>& entries);
std::vector<uint8_t> ne_cursor_group(const std::vector<NeGroupEntry>& entries);

// RT_CURSOR bytes: the hot spot, then the picture.
std::vector<uint8_t> ne_cursor_image(uint16_t hot_x, uint16_t hot_y, const NePicture& picture);

// Adds a group and its pictures, one RT_ICON (RT_CURSOR) per picture with ids first_id, first_id + 1 ...
void ne_add_icon(NeWriter& writer, uint16_t group_id, uint16_t first_id, const std::vector<NePicture>& pictures);
void ne_add_cursor(NeWriter& writer, uint16_t group_id, uint16_t cursor_id, uint16_t hot_x, uint16_t hot_y,
                   const NePicture& picture);

struct NeAccel {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};
// Five bytes an entry; the last one gets the 0x80 end mark when mark_last is set.
std::vector<uint8_t> ne_accelerators(const std::vector<NeAccel>& entries, bool mark_last = true);
