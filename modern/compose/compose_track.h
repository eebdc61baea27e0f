// What the compositor follows of the window layers (a changed layout spoils every record, moved
// popups only the pixels under their old and new places), and small routines several layers
// share: the plane-0 tag read, the recolour query of world-square assets and the region shift
// with wrap of the map scroll.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/layers/layers.h"

struct Surface;
struct ViewMapping;
struct PackAsset;

// This part's variables in the compositor's record (compose_record.h).
struct ComposeTrackPart {
  int32_t layers_seen_on{};
  LayerLayout layers_seen{};
  LayerLayout layers_seen_prev{};  // before the popups last changed
  int32_t layers_seen_origin[2] = {INT32_MIN, INT32_MIN};
};

// 1 when the window layers changed so that every record is spoiled.
int32_t compose_layers_changed(int32_t on);
// Forgets the reuse state under every popup of a layout copy.
void compose_layer_frames_forget(int32_t out_w, int32_t out_h, const ViewMapping* view, const Surface* surface,
                                 const LayerLayout* copy);

// The plane-0 tag at game pixel (x, y) of the mirror; 0 outside it or without one.
uint32_t compose_chrome_tag_kind(int32_t x, int32_t y);

// A world pixel's tag and palette index, for the recolour query.
using ComposeWorldPixel = int32_t (*)(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* index);
struct ComposeRecolourSource {
  int64_t world_x, world_y;  // the world pixel under the tag
  ComposeWorldPixel pixel;
  void* context;
  uint32_t fallback_colour;
  int32_t fallback_kind;  // 0 none, 2 from the second table
};
// 1 with the brightest game colour the asset's picture area shows recoloured around a world pixel.
int32_t compose_square_recolour(const PackAsset* asset, uint32_t key, uint32_t picture_tag,
                                const ComposeRecolourSource* source, uint32_t* colour, int32_t* second);

// Moves a region of a 2-D array by (dx, dy) in place, filling what no source reaches.
void compose_array_shift(void* array, int32_t element_size, int64_t stride, int32_t x, int32_t y, int32_t width,
                         int32_t height, int32_t dx, int32_t dy, const void* fill);
// The same, with the row wrapping every wrap elements: what leaves one end comes in at the other.
void compose_region_shift(void* array, int32_t element_size, int64_t stride, int32_t x, int32_t y, int32_t width,
                          int32_t height, int32_t dx, int32_t dy, int32_t wrap, const void* fill);
// The region shift's two halves, for a caller that moves one array in pieces on several threads: the
// note that the array moves, made once on the calling thread, and the move of one piece.
void compose_region_shift_note(const void* array);
void compose_region_shift_piece(void* array, int32_t element_size, int64_t stride, int32_t x, int32_t y,
                                int32_t width, int32_t height, int32_t dx, int32_t dy, int32_t wrap, const void* fill);
// Makes the region shift's scratch row at least n bytes; whether it exists.
int32_t compose_shift_scratch(uint64_t n);
void compose_shift_scratch_free();

// compose_track's own variables in the compositor's record (compose_record.h).
struct ComposeTrackOwn {
  uint8_t* track_shift_buffer{};
  uint64_t track_shift_buffer_size{};
};
