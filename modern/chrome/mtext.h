// Atlas text: the Modern style's own anti-aliased texts, drawn from a glyph atlas (a picture whose
// alpha holds the glyphs and a JSON text placing each one) into the 1280 x 800 canvas of 0x00RRGGBB
// pixels. Texts are runs of 32-bit code points with a count; LF ends a line, CR counts as a space.
// No state of its own, except the four startup atlases the startup art loads.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

inline constexpr int32_t kMtextCanvasWidth = 1280;
inline constexpr int32_t kMtextCanvasHeight = 800;
inline constexpr int32_t kMtextMaxLines = 64;

// Layout flags.
inline constexpr int32_t kMtextCentre = 0x01;
inline constexpr int32_t kMtextRight = 0x02;     // only when kMtextCentre is clear
inline constexpr int32_t kMtextMiddle = 0x04;    // with kMtextOneLine: the line centred vertically
inline constexpr int32_t kMtextWrap = 0x10;
inline constexpr int32_t kMtextOneLine = 0x20;

struct TextAtlasGlyph {
  uint32_t code;
  int16_t x, y, w, h;     // the cell inside the atlas
  int16_t x_offset, y_offset;  // from the pen and from the line's top
  int16_t advance;
};

struct TextAtlas {
  int32_t px;
  int32_t height;   // line height
  int32_t ascent;
  int32_t width, atlas_height;
  uint8_t* alpha;   // width x atlas_height coverage bytes, owned
  TextAtlasGlyph* glyphs;  // ascending by code point, owned
  int32_t glyph_count;
};

struct TextLine {
  uint64_t start, end;  // code-point indexes, end exclusive
  int32_t width;
};

int32_t mtext_atlas_load(TextAtlas* atlas, const uint32_t* pixels, int32_t width, int32_t height, const char* json,
                         uint64_t json_length);
void mtext_atlas_free(TextAtlas* atlas);
const TextAtlasGlyph* mtext_glyph_find(const TextAtlas* atlas, uint32_t code);
int32_t mtext_glyph_advance(const TextAtlas* atlas, uint32_t code);
int32_t mtext_width(const TextAtlas* atlas, const uint32_t* codes, uint64_t count);
int32_t mtext_break_lines(const TextAtlas* atlas, const uint32_t* codes, uint64_t count, int32_t limit, int32_t flags,
                          TextLine* lines);
int32_t mtext_measure(const TextAtlas* atlas, const uint32_t* codes, uint64_t count, int32_t limit, int32_t flags,
                      int32_t* widest);
void mtext_draw(uint32_t* canvas, Rect* clip, const TextAtlas* atlas, Rect box, const uint32_t* codes, uint64_t count,
                uint32_t colour, int32_t flags);
void mtext_blit_glyph(uint32_t* canvas, const Rect* clip, const TextAtlas* atlas, const TextAtlasGlyph* glyph,
                      int32_t pen_x, int32_t top, uint32_t colour);

uint64_t mtext_from_utf8(const char* bytes, uint32_t* out, uint64_t capacity);
uint64_t mtext_from_cp1252(const uint8_t* bytes, uint64_t length, uint32_t* out, uint64_t capacity);
uint64_t mtext_from_mac_roman(const uint8_t* bytes, uint64_t length, uint32_t* out, uint64_t capacity);

// The four startup atlases (0, 1 titles; 2 the larger, 3 the smaller body text), filled by the
// startup art; null outside 0..3.
TextAtlas* mtext_startup_atlas(int32_t n);
int32_t mtext_width_utf8(int32_t atlas, const char* text);
void mtext_draw_utf8(uint32_t* canvas, int32_t atlas, Rect box, const char* text, uint32_t colour, int32_t flags);
void mtext_draw_fit(uint32_t* canvas, Rect box, const uint32_t* codes, uint64_t count, uint32_t colour,
                    int32_t flags);

// Bounded code-point buffers: each stops silently at the capacity.
void mtext_append_bytes(uint32_t* buffer, uint64_t* length, uint64_t capacity, const char* bytes);
uint64_t mtext_append_codes(uint32_t* buffer, uint64_t* length, uint64_t capacity, const uint32_t* codes,
                            uint64_t count);
void mtext_append_int(uint32_t* buffer, uint64_t* length, uint64_t capacity, int32_t value);
