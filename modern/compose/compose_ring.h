// The ring the active unit stands on: where it is (found from the provenance of the pixels at the
// unit's square, or set by an override), the areas to redraw when it moves, its per-pixel rule
// and the pixel cache that keeps a frame presented twice from darkening it.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct PackState;

struct ComposeRing {
  int32_t shown;
  int32_t asset;       // the unit asset's index in the pack, -1 none
  int32_t picture;     // the game picture id it was drawn from
  int32_t origin_x, origin_y;  // the picture's origin on the screen
  int32_t search_x, search_y;  // the square's search origin
  int32_t offset_x, offset_y;  // screen minus world of the map window
  double left, top, width, height;  // game screen pixels
  int32_t picture_w, picture_h;     // the picture's size as the provenance recorder read it, 0 unknown
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeRingPart {
  ComposeRing ring{0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t ring_override_mode = -1;  // -1 follow the active unit, 0 off, 1 on at the point
  int32_t ring_override_x{};
  int32_t ring_override_y{};
};

// The pack's "style/ring" element, -1 without a pack or the element.
int32_t compose_ring_style();
void compose_ring_update();
void compose_ring_override(int32_t mode, int32_t x, int32_t y);
// 1 with the ring's search origin and the map window's offsets when known.
int32_t compose_ring_position(int32_t* x, int32_t* y, int32_t* offset_x, int32_t* offset_y);
void compose_ring_mark(int32_t asset, int32_t picture, int32_t x, int32_t y, int32_t offset_x, int32_t offset_y);
// The ring's rectangle for an asset placed with its picture at (x, y) into ring.
void compose_ring_geometry(const PackState* pack, int32_t asset, int32_t x, int32_t y, ComposeRing* ring);

struct ComposeRingImage {
  const uint32_t* pixels;
  int32_t width, height;
};
// 1 when the ring changed the colour of the game screen point (x, y).
int32_t compose_ring_pixel(const ComposeRingImage* ring, const PackState* pack, int32_t unit_asset,
                           const ComposeRingImage* unit, double x, double y, double ring_footprint,
                           double unit_footprint, uint32_t* colour);
// The values of the view a cache key holds besides the rectangle and the ring.
inline constexpr int32_t kComposeRingKeyValues = 12;
// Fits the pixel cache to rect: kept while the key is unchanged, else cleared. 1.
int32_t compose_ring_cache_prepare(const Rect& rect, const int32_t key_values[kComposeRingKeyValues]);
// The ring over one output pixel unless the cache shows it already applied to its colour.
void compose_ring_cached_pixel(uint32_t* pixels, int32_t stride, int32_t x, int32_t y, double gx, double gy,
                               const ComposeRingImage* ring, double ring_footprint, double unit_footprint,
                               const PackState* pack, const ComposeRingImage* unit, Rect* dirty);
void compose_ring_reset();
int32_t compose_is_unit_asset(const PackState* pack, int32_t asset);

struct ViewMapping;
struct Surface;
// Draws the ring over the finished frame inside the damage and unites the pixels it changed into it.
void compose_overlay_pass(uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view, Rect* damage);
// The controller's slot: its damage is the client rectangle, kept as it is.
void compose_overlay_slot(const Surface* s, uint32_t* frame, int32_t width, int32_t height, const ViewMapping* view,
                          const Rect* client);

inline constexpr int32_t kComposeRingKeySize =
    4 + 3 + kComposeRingKeyValues;  // rect, asset, offsets, the pass's values

// compose_ring's own variables in the compositor's record (compose_record.h).
struct ComposeRingOwn {
  const PackState* ring_style_pack{};
  int32_t ring_style = -1;
  uint32_t* ring_colours{};
  uint8_t* ring_drawn{};
  int64_t ring_cache_size{};
  Rect ring_cache_rect{};
  int32_t ring_key[kComposeRingKeySize]{};
  int32_t ring_key_set{};
};
