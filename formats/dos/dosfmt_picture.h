// The DOS edition's pictures and palettes: one chunked format with LZW-compressed, run-length
// coded pixels, decoded into DosPicture; and the rule by which a graphics mod's replacement may
// take the place of an edition file.
#pragma once
#include <cstdint>

struct DosPicture {
  int16_t width;        // 0 and 0 for a palette-only file
  int16_t height;
  uint8_t sixteen;      // 1: two 4-bit pixels a byte ("X1")
  uint8_t has_palette;
  uint8_t ega_map_seen;
  uint8_t palette_first;
  uint8_t palette_last;
  uint8_t palette[768];  // triples of colours first to last from the start, 6-bit levels as stored
  uint8_t ega_map_bad;   // a second map chunk or a malformed one
  uint8_t ega_first;
  uint8_t ega_last;
  uint16_t ega_count;
  uint8_t ega_map[256];
  uint8_t* pixels;       // width x height, rows top to bottom; null without pixels
};

inline constexpr uint32_t kDosPictureBufferSize = 64000;

// Reason codes: 0, 1, 4, 5, 6. pixel_buffer holds at least 64,000 bytes and becomes the
// record's pixel pointer on success with pixels.
int32_t dos_pic_decode(const uint8_t* data, uint64_t length, DosPicture* out, uint8_t* pixel_buffer);
// Writes the picture's triples into palette (768 bytes) at indexes first to last.
void dos_pic_apply_palette(const DosPicture* picture, uint8_t* palette);
// The graphics-mod rule for DOS file index (a picture or palette already read and accepted):
// *data and *size may be replaced by a copy of the mod's file (host memory, the old one freed).
void dos_mod_replace(int32_t file_index, const char* file_name, uint8_t** data, uint32_t* size);
