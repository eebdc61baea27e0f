// The PNG readers: png_read takes every standard form (all colour types and depths,
// transparency, Adam7) to 32-bit pixels with alpha; png_read_indexed is a narrower reader for
// non-interlaced images under a side limit. Reentrant: state lives in the caller's records.
#pragma once
#include <cstdint>

struct PngImage {
  int32_t width;      // pixels
  int32_t height;     // rows
  uint32_t* pixels;   // width x height values, rows top to bottom, from host_calloc; png_free frees
};

// Pixels are alpha << 24 | red << 16 | green << 8 | blue (png_read_indexed leaves alpha 0).
// Both readers answer 0, or -1 with the image empty and one sentence in msg (cut to
// msg_size - 1 bytes; nothing written when msg is null or msg_size is 0).
//
// max_pixels is the caller's bound on width x height: the file declares its own size, and a
// hostile one would otherwise drive the raw-row and pixel allocations. An image above the
// bound is refused as "The PNG image's size is not accepted."
int32_t png_read(const uint8_t* data, uint64_t size, PngImage* image, char* msg, uint64_t msg_size,
                 uint64_t max_pixels);
// largest_side is capped at 4096; width and height must each be at most it.
int32_t png_read_indexed(const uint8_t* data, uint32_t size, int32_t largest_side, PngImage* image, char* msg,
                         uint64_t msg_size);
void png_free(PngImage* image);

// Adler-32 of RFC 1950 (the zlib stream checksum), also used by the writer.
uint32_t adler32(const uint8_t* data, uint64_t length);
