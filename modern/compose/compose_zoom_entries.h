// What the zoom layer's row painter calls for every zoom pixel while the compositor is on: each
// entry runs one query inside a nest, so that the images it waited for reach the shared set; and
// the small services around them (the background tag test, the generation bump, the epoch).
#pragma once
#include <cstdint>

#include "modern/compose/compose_zoom_pixels.h"

int32_t compose_zoom_entry_city(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, uint32_t fx, uint32_t fy,
                                double scale, const ComposeTagReader* reader, uint32_t* out);
int32_t compose_zoom_entry_assets(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                                  const ComposeTagReader* reader, uint32_t base, uint32_t* out);
int32_t compose_zoom_entry_pixel(uint32_t tag, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                                 const ComposeTagReader* reader, const ComposeTagReader* second, uint32_t* out);
int32_t compose_zoom_entry_tag(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, const ComposeTagReader* reader,
                               uint32_t fx, uint32_t fy, double scale, uint32_t base, uint32_t* out);
int32_t compose_zoom_entry_terrain(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                                   const int32_t pattern[5], uint32_t* out);
int32_t compose_zoom_entry_labels(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale, int32_t out_x,
                                  int32_t out_y, const ComposeTagReader* reader, uint32_t* colour);

// 1 when the zoom pixel shows the window background: game pixel 0 under no tag or a fill of index 0.
int32_t compose_zoom_background_tag(uint32_t tag, uint8_t pixel);
// The window background: the pack's window picture for the game's main window, chosen again for
// the zoom view at every full zoom redraw (none while the pack draws palette index 0 itself).
struct ViewMapping;
struct PackState;
struct PackWindowPicture;
void compose_zoom_prepare(const ViewMapping* view);
// 1 with the background's colour at zoom-picture position (x, y); 0 before a preparation for the
// loaded pack or without a picture.
int32_t compose_zoom_background(int32_t x, int32_t y, uint32_t* colour);
void compose_zoom_background_free();
// Before each full zoom redraw: every square record goes stale.
void compose_zoom_generation_bump();
// The compositor's epoch; the zoom layer clears its own caches when it moved.
uint32_t compose_zoom_count();

struct ZbgMaterial {
  const PackState* pack;              // the pack it was prepared for
  const PackWindowPicture* material;  // none: null
  double factor_x, factor_y;          // view source pixels per output pixel
  double tiling_x, tiling_y;
};

// A still material's image, premultiplied.
struct ZbgCache {
  const PackState* pack;
  int32_t image;  // -1 none
  int32_t width, height;
  uint32_t* pixels;
};

// compose_zoom_background's own variables in the compositor's record (compose_record.h).
struct ComposeZoomBackgroundOwn {
  ZbgMaterial zbg_material{};
  ZbgCache zbg_cache{nullptr, -1, 0, 0, nullptr};
};
