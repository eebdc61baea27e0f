// The letters of the synthetic edition's game fonts: one design of the printable characters 32 to
// 126, drawn into every face at the largest whole scale its height allows, so that every face keeps
// its height and baseline and the game's texts read in the frames the display runs compare.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "support/fnt_writer.h"

inline constexpr int32_t kEditionGlyphRows = 8;     // of the design, top to bottom
inline constexpr int32_t kEditionGlyphAscent = 6;   // design rows on or above the baseline
inline constexpr int32_t kEditionGlyphDescent = 2;  // design rows below it

// The design of a printable character: eight rows of five columns, '#' ink and '.' paper; throws
// std::invalid_argument for any other character.
std::array<std::string, kEditionGlyphRows> edition_glyph_design(char c);
// The whole factor a face of that height and ascent draws the design at: the largest that fits the
// design's rows above and below the baseline in the face's, at least 1.
int32_t edition_glyph_scale(int16_t pixel_height, int16_t ascent);
// The character as a face of that height and ascent draws it: the design scaled, its baseline on
// the face's, its blank columns left out but for one after the ink (a blank character: three
// columns), in pixel_height rows.
FntGlyph edition_glyph(char c, int16_t pixel_height, int16_t ascent);
