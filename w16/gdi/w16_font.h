// Raster fonts: the table of FNT fonts loaded from the host's vgasys.fon and from the font files
// the game adds, the program's own built-in font, LOGFONT matching and the Win16 records that
// describe a font. Every font has a small id (0-62 by order of loading, 63 built-in, 255 none)
// that glyph chrome tags carry. Win16 functions (AddFontResource, EnumFonts, ...): w16_adapters.h.
#pragma once
#include <cstdint>

inline constexpr int32_t kW16FontCapacity = 64;
inline constexpr int32_t kW16FontFileSlots = 8;
inline constexpr int32_t kW16BuiltinFontIndex = -2;
inline constexpr uint8_t kW16BuiltinFontId = 63;
inline constexpr uint8_t kW16LastFontId = 62;
inline constexpr uint8_t kW16NoFontId = 255;
inline constexpr uint16_t kW16RtFont = 0x8008;        // RT_FONT as a resource table stores it
inline constexpr uint32_t kW16TextMetricBytes = 31;
inline constexpr uint32_t kW16FontFileMaxBytes = 16u << 20;  // as the host's limit for vgasys.fon

inline constexpr const char* kW16NoSystemFontText =
    "w16: no system font (vgasys.fon); SYSTEM_FONT text uses the first added face";

struct W16Font {
  const uint8_t* data;        // the FNT image (owned by a font-file slot, the host or the program)
  uint32_t length;            // bytes of the image
  int32_t source;             // font-file slot 0-7, or -1 (system and built-in fonts)
  char face[32];              // at most 31 characters, NUL-terminated
  uint16_t version;           // 0x0200 or 0x0300
  int16_t points;
  int16_t vertical_res;
  int16_t horizontal_res;
  int16_t ascent;
  int16_t internal_leading;
  int16_t external_leading;
  int16_t weight;
  uint8_t italic;
  uint8_t underline;
  uint8_t strike_out;
  uint8_t charset;
  uint8_t pitch_family;
  int16_t pixel_width;
  int16_t pixel_height;
  int16_t average_width;
  int16_t maximum_width;
  uint8_t first_char;
  uint8_t last_char;
  uint8_t default_char;       // relative to the first character
  uint8_t break_char;         // relative to the first character
  uint32_t glyph_table;       // 118 for version 2, 148 for version 3
  uint32_t glyph_entry_size;  // 4 for version 2, 6 for version 3
  uint16_t resource_id;       // the RT_FONT id AND 0x7FFF (0 for the built-in font)
  uint8_t font_id;            // 0-62, 63 built-in, 255 when ids ran out
};

// One glyph of a font: its width and where its bitmap starts in the image (strips of 8 columns,
// pixel height bytes each; bit 7 is the strip's leftmost column).
struct W16Glyph {
  int32_t width;
  uint32_t offset;
};

// Frees the font files, empties the table, loads vgasys.fon from the host and parses the
// built-in font; also makes the fonts' services known to the GDI objects.
void w16_font_start();

// 0 with the record filled, or -1 when the image is refused.
int32_t w16_parse_fnt(W16Font* font, const uint8_t* image, uint32_t length, int32_t source);
// Adds every RT_FONT resource of an NE image (or the single FNT image) to the table; the number
// added. The image must outlive the fonts.
int32_t w16_add_ne_fonts(const uint8_t* image, uint32_t length, int32_t source);
int32_t w16_add_font_image(const uint8_t* image, uint32_t length, int32_t source);

int32_t w16_font_count();
int32_t w16_system_font();
// The font index of a font object; the system font index for any other handle.
int32_t w16_font_of_object(uint16_t font_object);
// The font an index stands for: 0..count-1 the table, -2 the built-in font when present, any
// other value the system font (index 0 when there is none); null when that is not loaded.
const W16Font* w16_font_record(int32_t index);

// Per-font values under the index rules; the empty values (0, 255, "") when there is no font.
int32_t w16_font_height(int32_t index);
int32_t w16_font_ascent(int32_t index);
uint8_t w16_font_id(int32_t index);
uint16_t w16_font_resource_id(int32_t index);
const char* w16_font_face(int32_t index);

// For presentations decoding glyph tags: 1 with the mapped character's width and the font's
// height, ascent and resource id, or 0 when no font has the id.
int32_t w16_font_glyph(uint8_t font_id, uint8_t character, int32_t* width, int32_t* height, int32_t* ascent,
                       uint16_t* resource_id);
// The character as drawn: itself inside first..last, else first + default when that is inside,
// else the first character.
uint8_t w16_map_char(const W16Font* font, uint8_t character);
// The glyph of a mapped character.
W16Glyph w16_glyph_entry(const W16Font* font, uint8_t mapped);

// The font index for a LOGFONT (50 bytes, Win16 layout); the system font when no face matches.
int32_t w16_match_font(const uint8_t* logfont);
// The Win16 LOGFONT (50 bytes) and TEXTMETRIC (31 bytes) of a font, zeroed first.
void w16_fill_logfont(int32_t index, uint8_t* out);
void w16_fill_textmetric(int32_t index, uint8_t* out);
// Face names compared with A-Z folded to lower case, other bytes exact.
int32_t w16_face_equal(const char* a, const char* b);
