// The glyph lookups: mirrors of the game's fonts in 64 slots, the pack's glyph entries (atlases
// with cell tables or font files rasterised by the host) deciding which slots they serve, and
// the colour of one glyph-tagged pixel. The compositor prepares on its own thread and then reads
// from its band workers; only the raster cache is written there, under stripe 5.
#pragma once
#include <cstdint>

#include "host/host_present.h"
#include "modern/pack/pack_routines.h"

struct FontSlot {
  uint8_t present;
  int32_t height, ascent;
  uint16_t resource_id;
  uint8_t width[256];  // 0: absent, or a width outside 1..255
};

struct GlyphCell {
  int32_t x, y, w, h;  // in the atlas picture; w 0: no such character
  int32_t cw, ch;      // the character box in game pixels; 0: the game font's
  uint8_t own;
};

// Fills the empty slots from w16's fonts (only for a loaded pack with glyph entries).
void pack_glyph_font_slots();
// 1 with the colour (alpha 0: nothing drawn) when an entry serves the pixel, else 0.
int32_t pack_glyph_pixel(const PackState* pack, uint32_t tag, double x, double y, double footprint, uint32_t* out);
int32_t pack_glyph_cell_own(const PackState* pack, uint32_t tag);
void pack_glyph_preload(const PackState* pack);
void pack_glyph_free();
uint32_t pack_text_generation();
uint32_t pack_glyph_generation();
void pack_glyph_generation_bump();
uint32_t pack_glyph_slot_font_id(int32_t slot);
void pack_set_glyph_rasterizer(HostGlyphRasterizer routine, void* context);
const FontSlot* pack_glyph_slot(int32_t slot);
// The face rule of one entry for one slot, unmemoised.
int32_t pack_glyph_face_serves(const char* face, int32_t slot);
// Filled raster entries and the table's capacity.
void pack_glyph_raster_stats(uint32_t* count, uint32_t* capacity);
// The cell an atlas entry has for a character after preparing it; null when not ready.
const GlyphCell* pack_glyph_cell(const PackState* pack, int32_t entry, int32_t character);

// Fills the pack table's glyph slots and the host rasteriser's.
void pack_glyphs_install();
