// The decoded pictures the DOS screen modules' fuzz targets serve for the data set's: three shapes,
// a whole 320 x 200 with an EGA pair map for colours 3-200, a narrow 77 x 13, and a palette without
// pixels; each with a palette chunk of its own range. Made once, kept for the process.
#pragma once
#include <cstdint>
#include <vector>

#include "formats/dos/dosfmt_picture.h"

inline const DosPicture* fuzz_dos_shape(int32_t k) {
  struct Shape {
    DosPicture picture{};
    std::vector<uint8_t> pixels;
  };
  static Shape shapes[3];
  static bool made = false;
  if (!made) {
    const int32_t sizes[3][2] = {{320, 200}, {77, 13}, {0, 0}};
    for (int32_t s = 0; s < 3; ++s) {
      Shape& f = shapes[s];
      f.picture.width = static_cast<int16_t>(sizes[s][0]);
      f.picture.height = static_cast<int16_t>(sizes[s][1]);
      f.pixels.resize(static_cast<size_t>(sizes[s][0] * sizes[s][1]));
      for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = static_cast<uint8_t>(i * 7 % 251);
      f.picture.pixels = f.pixels.empty() ? nullptr : f.pixels.data();
      f.picture.has_palette = 1;
      f.picture.palette_first = static_cast<uint8_t>(s * 60);
      f.picture.palette_last = static_cast<uint8_t>(255 - s * 20);
      f.picture.ega_map_seen = s == 0;
      f.picture.ega_first = 3;
      f.picture.ega_last = 200;
      f.picture.ega_count = 198;
      for (int32_t c = 0; c < 256; ++c) f.picture.ega_map[c] = static_cast<uint8_t>(c * 37);
    }
    made = true;
  }
  return &shapes[k < 0 || k > 2 ? 0 : k].picture;
}

// The shape the data set's picture n takes: the palettes 109-143 are palettes, every seventh narrow.
inline int32_t fuzz_dos_shape_of(int32_t n) { return n >= 109 && n <= 143 ? 2 : (n % 7 == 6 ? 1 : 0); }
