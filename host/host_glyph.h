// The glyph rasteriser for fonts the Modern pack carries as data: the host window registers it
// with the pack's glyph atlases when it is made. Windows only (the system's text renderer).
#pragma once
#include <cstdint>

// One code page 1252 character of the font data drawn anti-aliased, white on black, centred by its
// advance width with its baseline on row baseline_y, into cell_width x cell_height coverage bytes
// (row by row). face is UTF-8 or null (then the font's own family); weight below 1 is normal.
// 0 with out filled, -1 on any failure (out untouched). The context is not used.
int32_t host_render_glyph(void* context, const uint8_t* font, uint64_t size_bytes, const char* face, int32_t weight,
                          uint8_t character, int32_t cell_width, int32_t cell_height, int32_t baseline_y,
                          uint8_t* out);
