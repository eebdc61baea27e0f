// Builds Windows FNT raster font images (versions 2 and 3) and FON font files (NE files holding
// RT_FONT resources) in memory for tests: a few glyphs drawn as text rows, the header fields a
// test cares about, and the rest filled as a font editor would.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One glyph: rows of '#' (ink) and '.' (paper), all as wide as the glyph; missing rows are paper.
struct FntGlyph {
  int32_t width = 0;
  std::vector<std::string> rows;
};

struct FntDesc {
  uint16_t version = 0x0200;
  std::string face = "Test";
  int16_t points = 10;
  int16_t pixel_height = 8;
  int16_t ascent = 7;
  int16_t internal_leading = 0;
  int16_t external_leading = 0;
  int16_t weight = 400;
  uint8_t charset = 0;
  uint8_t pitch_family = 0x21;
  int16_t average_width = 4;
  int16_t maximum_width = 8;
  uint8_t first = 32;
  uint8_t last = 127;
  uint8_t default_char = 31;  // relative to first
  uint8_t break_char = 0;
  uint16_t type = 0;          // bit 0: vector font
  int32_t blank_width = 4;    // glyphs not given: blank, this wide
  std::vector<std::pair<uint8_t, FntGlyph>> glyphs;
};

// The FNT image of the desc.
std::vector<uint8_t> fnt_build(const FntDesc& desc);

// A FON file with the images as RT_FONT resources 1, 2, ... (or the given ids), plus a FONTDIR.
std::vector<uint8_t> fon_build(const std::vector<std::vector<uint8_t>>& fonts, const std::vector<uint16_t>& ids = {},
                               uint16_t resource_shift = 4);
