// The DOS edition's bitmap fonts (FONTS.QR) and its two kinds of text file: line texts, read line
// by line, and keyed texts, whose topics are found through a checksum index at the front.
#pragma once
#include <cstdint>

struct DosFont {
  uint8_t first, last;     // characters
  uint8_t bytes_per_row;   // 1 or 2
  uint8_t fixed_width;     // 0: proportional
  uint8_t rows_a;
  uint8_t spacing;         // added to every width
  uint8_t rows_b;
  uint8_t spare;           // carried, not used
  uint16_t char_count;     // last - first + 1
  uint32_t data_offset;    // where the bitmap begins in the file
  uint32_t row_stride;     // char_count x bytes_per_row
  const uint8_t* widths;   // proportional fonts: one byte a character
};

inline constexpr int32_t kDosMaxFonts = 64;

struct FontSet {
  const uint8_t* data;
  uint32_t size;
  int32_t count;           // 1-64
  DosFont fonts[kDosMaxFonts];  // font n is fonts[n - 1]
};

struct DosTextLine {
  uint32_t offset;
  uint32_t length;
};

struct DosLineText {
  const uint8_t* data;
  uint32_t line_count;
  DosTextLine* lines;      // owned
};

struct DosTopic {
  uint32_t key_offset;
  uint32_t key_length;
  int32_t body_lines;      // -1 when not located
  uint32_t mode;           // 0 not located, 1 through the index, 2 by scanning
  uint32_t located_by;     // the index value or line offset that located it
  uint32_t probes;         // index probes made
  uint32_t body_start;
  const uint8_t* body;     // inside the body buffer
  uint32_t body_size;
};

struct DosKeyedText {
  const uint8_t* data;
  uint32_t size;
  uint32_t topic_count;
  DosTopic* topics;        // owned
  uint8_t* bodies;         // owned: every located body, each line followed by a space
};

// Reason codes: 0, 1 (fewer than 2 bytes), 7 (layout).
int32_t dos_fonts_parse(const uint8_t* data, uint32_t size, FontSet* out);
const DosFont* dos_font_get(const FontSet* fonts, int32_t n);
int16_t dos_font_char_width(const FontSet* fonts, int32_t n, int32_t character);
int32_t dos_data_fontset_height(const FontSet* fonts, int32_t n);
uint16_t dos_font_glyph_row(const FontSet* fonts, int32_t n, int32_t character, int32_t row);

// 0 or 8 (a text record); records point into data, which must outlive them.
int32_t dos_line_text_parse(const uint8_t* data, uint32_t size, DosLineText* out);
void dos_line_text_free(DosLineText* text);
int32_t dos_keyed_text_parse(const uint8_t* data, uint32_t size, DosKeyedText* out);
void dos_keyed_text_free(DosKeyedText* text);
// The body line count of the first topic whose key line equals key, or -1 (null body, size 0).
int32_t dos_keyed_text_topic(const DosKeyedText* text, const char* key, const uint8_t** body, uint32_t* size);
