// Readers of the 68000 editions' files: RNC ProPack method-1 unpacking, Amiga hunk executables,
// the Amiga edition's packed pictures and IFF ILBM pictures, the Atari ST edition's 5-plane ILBM
// pictures and Amiga disk fonts. Nothing is taken on trust from a file; every routine answers an
// AmigaResult and, on anything but 0, leaves its output zeroed with nothing allocated.
#pragma once
#include <cstdint>

enum AmigaResult : int32_t {
  kAmigaOk = 0,
  kAmigaTruncated = 1,     // the data end too early
  kAmigaMalformed = 2,     // the data contradict the format
  kAmigaRange = 3,         // a size or index is out of range
  kAmigaCrc = 4,
  kAmigaUnsupported = 5,   // a variant of the format this reader does not take
};

struct AmigaBuffer {
  uint8_t* data;   // from host_calloc
  uint32_t size;
};

struct M68Picture {
  uint16_t width;
  uint16_t height;
  uint16_t colours;             // palette entries in use
  uint8_t* pixels;              // width x height colour indices, row after row
  uint8_t* mask;                // width x height, 0xFF opaque, 0 transparent; may be null
  uint8_t palette[256 * 3];     // red, green, blue, 0-255
  int16_t transparent_colour;   // the ILBM header's
  uint8_t masking;              // 0 none, 1 a mask plane, 2 a transparent colour
  int32_t display_mode;         // the ILBM CAMG value, 0 without one
};

// Offsets are relative to hunk, the font's code hunk inside file.
struct M68Font {
  uint8_t* file;          // the unpacked font file, from host_calloc
  uint32_t file_size;
  const uint8_t* hunk;    // file + 32
  uint32_t hunk_size;
  uint32_t char_data;     // the glyph bitmap
  uint32_t char_loc;      // per character: u16 bit offset, u16 bit width
  uint32_t char_space;    // i16 per character, 0 when none
  uint32_t char_kern;     // i16 per character, 0 when none
  uint16_t y_size;        // rows per glyph
  uint16_t baseline;
  uint16_t modulo;        // bytes per bitmap row
  int16_t x_size;         // spacing without a spacing table
  uint8_t lo_char;
  uint8_t hi_char;
};

struct M68Glyph {
  uint16_t width;     // bits
  uint16_t offset;    // bit offset of the glyph's first column in every bitmap row
  int16_t spacing;
  int16_t kerning;
};

// Hunk block types.
inline constexpr uint32_t kHunkCode = 0x3E9;
inline constexpr uint32_t kHunkData = 0x3EA;
inline constexpr uint32_t kHunkBss = 0x3EB;
inline constexpr uint32_t kHunkReloc32 = 0x3EC;
inline constexpr uint32_t kHunkSymbol = 0x3F0;
inline constexpr uint32_t kHunkDebug = 0x3F1;
inline constexpr uint32_t kHunkEnd = 0x3F2;
inline constexpr uint32_t kHunkHeader = 0x3F3;

inline constexpr uint32_t kAmigaMaxUnpacked = 16777216;

// On 0, out holds the unpacked data, or a copy of input that is not packed.
int32_t amiga_rsc_unpack_rnc(const uint8_t* bytes, uint64_t length, AmigaBuffer* out);
// CRC-16 with the reflected polynomial 0xA001, start 0, no final inversion.
uint16_t amiga_rsc_crc16(const uint8_t* bytes, uint64_t length);

// On 0, *out_data points into bytes at hunk n's data and *out_size is its byte count (null and 0
// for a BSS hunk). Either out may be null.
int32_t amiga_rsc_hunk_load(const uint8_t* bytes, uint64_t length, uint32_t n, const uint8_t** out_data,
                            uint32_t* out_size);
// 1 with *out_length = the bytes from position to just after the HUNK_END of a one-code-hunk
// executable starting there, else 0.
int32_t amiga_rsc_hunk_end(const uint8_t* bytes, uint64_t length, uint64_t position, uint64_t* out_length);

// 1 after allocating a width x height picture (pixels 0, mask 0xFF), 0 for a size outside 640 x 400.
int32_t amiga_rsc_picture_alloc(M68Picture* picture, uint32_t width, uint32_t height);
// RNC-unpacks, then decodes a packed picture (02h 06h) or an IFF ILBM.
int32_t amiga_rsc_picture_load(const uint8_t* bytes, uint64_t length, M68Picture* picture);
int32_t amiga_rsc_picture_packed(const uint8_t* bytes, uint64_t length, M68Picture* picture);
int32_t amiga_rsc_picture_ilbm(const uint8_t* bytes, uint64_t length, M68Picture* picture);
// The Atari ST 5-plane ILBM; the 768-byte palette is the caller's.
int32_t amiga_rsc_ilbm_load(const uint8_t* bytes, uint64_t length, const uint8_t* palette, M68Picture* picture);

int32_t amiga_rsc_font_load(const uint8_t* bytes, uint64_t length, M68Font* font);
// 1 with the glyph of character, 0 for a null font or glyph, no file, or a character outside the font.
int32_t amiga_rsc_font_char(const M68Font* font, uint32_t character, M68Glyph* glyph);
// The glyph's pixel bit (0 or 1); 0 outside the glyph.
int32_t amiga_rsc_font_pixel(const M68Font* font, const M68Glyph* glyph, int32_t x, int32_t y);

const char* amiga_rsc_error_text(int32_t code);
void amiga_rsc_free_buffer(AmigaBuffer* buffer);
void amiga_rsc_free_picture(M68Picture* picture);
void amiga_rsc_free_font(M68Font* font);
