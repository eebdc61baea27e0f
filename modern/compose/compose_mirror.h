// The compositor's mirror of the game's screen: its 8-bit pixels, both provenance tag planes, its
// size and palette, copied at every core frame and compared row by row with the new frame to decide
// how much of the Modern picture must be composed again. Every other compositor routine reads the
// mirror as the game's screen; the queries other subsystems read are in compose_query.h.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/compose/compose_forget.h"

// Frees the mirrored frame, both tag planes and the element cells and clears the mirror record.
void compose_mirror_release();

// Each core frame: the screen, its palette (or null) and its damage.
void compose_mirror_check(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                          const Rect* damage);
// Each tick: builds the mirror from the core screen while there is none.
void compose_sync();
// Compares the damage of the screen with the mirror, copies what changed and decides what to forget.
void compose_mirror_update(const uint8_t* pixels, int32_t width, int32_t height, Rect damage, int32_t shifted);
void compose_mirror_report_miss();

// This part's variables in the compositor's record (compose_record.h).
struct ComposeMirrorPart {
  ForgetRegionList mirror_update_regions{};  // the update's own regions (large: kept off the stack)
  uint8_t* mirror_pixels{};
  uint32_t* mirror_tags{};      // plane 0
  uint32_t* mirror_tags_aux{};  // plane 1
  int32_t mirror_width{};
  int32_t mirror_height{};
  uint8_t mirror_palette[768]{};  // 256 x (red, green, blue)
  int32_t mirror_valid{};         // holds a whole screen
  uint32_t mirror_updates{};      // updates that found a change
  uint32_t changes{};             // ... and palette changes
  int32_t mirror_missed{};        // a zoom tag query came while not valid
  int32_t repaint_wanted{};
  int32_t layout_dirty{};  // 1 rebuild whole, 2 changes since the last layout
  // The map scroll shift the check runs first is compose_scroll.h's, the unit ring compose_ring.h's,
  // the city screen's read compose_cities.h's; the text halo's rectangle is the glyph layer's
  // (compose_glyph.h).
  Rect halo_rect{};
};
