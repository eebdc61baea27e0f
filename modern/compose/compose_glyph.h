// The game's bitmap text redrawn with the pack's glyphs: the halo mask of the pixels near game
// glyphs, the glyphs whose origin lies near a pixel, text on the city window's colour-31 panels
// (left to the panel's own asset), the colour behind a glyph pixel, and the glyphs composed over a
// colour at the exact sub-pixel position, darker copies first and the atlas's own-colour glyphs
// last. The mask is rebuilt on the composing thread before the bands; the rest runs in bands.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct ComposePixel;
struct PackState;

struct GlyphCandidate {
  uint32_t tag;
  int32_t origin_x, origin_y;  // the frame position of the glyph's pixel (0, 0)
  int32_t source_x, source_y;  // where the tag was found
  int32_t own;                 // drawn in the atlas's own colours, reaching 2 pixels further
  uint32_t colour;             // 0xRRGGBB, filled by the glyph effects
  int32_t sort_key;
};
inline constexpr int32_t kGlyphCandidatesMax = 8;

// The mask, brought up to date first (width x height + 1 bytes, 1 near a glyph pixel).
const uint8_t* compose_text_mask(const PackState* pack);
void compose_halo_build(const PackState* pack, Rect r);
void compose_halo_rect_add(Rect r);
void compose_text_mask_free();
// The mask's byte at a frame pixel as last built (0 outside it or without one); read by the bands.
uint8_t compose_text_mask_at(int32_t x, int32_t y);

int32_t compose_glyph_step(const PackState* pack, const ComposePixel* pixel, uint32_t colour, uint32_t* out);
// 1 where compose_glyph_step answers 0 at game pixel (x, y) whatever it is asked: no glyph reaches it.
int32_t compose_glyph_clear(int32_t x, int32_t y);
int32_t compose_glyph_candidates(const PackState* pack, const ComposePixel* pixel, GlyphCandidate* out);
int32_t compose_glyph_on_panel(int32_t x, int32_t y);
uint32_t compose_glyph_background(const PackState* pack, const ComposePixel* pixel, uint32_t colour, int32_t* kind);
int32_t compose_glyph_pixel(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t* colour);
int32_t compose_glyph_effects(const PackState* pack, const ComposePixel* pixel, uint32_t background, int32_t kind,
                              uint32_t* out);
int32_t compose_glyph_is_shadow(const GlyphCandidate* candidate);

// compose_glyph's own variables in the compositor's record (compose_record.h).
struct ComposeGlyphOwn {
  const PackState* glyph_mask_pack{};
  uint8_t* glyph_mask{};
  int32_t glyph_mask_w{};
  int32_t glyph_mask_h{};
  uint32_t glyph_mask_updates{};
};
