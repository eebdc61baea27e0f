// What the layers do with placements at a pixel: the colour a placement shows there (overflow,
// animation frames, reduced variants, tint and faded look), the placements painted over a pixel
// lowest layer first, the colour the covers over a pixel produce, the placement a picture tag
// belongs to, the tint source of an asset with an under-image and the drawing order of two
// placements. Also the two colour mixes and the rectangle's point growth the layers share.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_thread.h"

struct PackAsset;
struct PackState;

int32_t compose_place_sample(const PackState* pack, int32_t placement, const ComposePixel* pixel, uint32_t* out);
// The placement of a picture tag at the pixel, -1 none.
int32_t compose_place_of_tag(uint32_t tag, const ComposePixel* pixel);
int32_t compose_under_applies(const PackAsset* asset, int32_t asset_index, uint32_t tag, const ComposePixel* pixel,
                              uint32_t* colour, int32_t* second);
int32_t compose_place_above(const PackState* pack, int32_t a, int32_t b);
// colour is 0x00RRGGBB in and out; 1 when a placement painted the pixel.
int32_t compose_place_draw(const PackState* pack, const ComposePixel* pixel, uint32_t* colour, int32_t excluded,
                           int32_t watched, int32_t* watched_drawn);
int32_t compose_place_draw_all(const PackState* pack, const ComposePixel* pixel, uint32_t* colour);
// 1 when the bucket cell of game pixel (x, y) lists a placement: outside such a cell none paints.
int32_t compose_place_cell_listed(int32_t x, int32_t y);
// The covers over a pixel past the kind and plane tests, from its bucket cell.
int32_t compose_covers_draw_cell(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t current,
                                 uint32_t* out);
// Asked at every destination pixel while the frame has covers, and most lie under none: the
// tests that leave are inline, the cell's read out of line.
inline int32_t compose_covers_draw(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t current,
                                   uint32_t* out) {
  const ComposeRecord& rec = compose_self();
  const uint32_t kind = compose_tag_kind(tag);
  if (rec.places.cover_count == 0 || kind == 2 || kind == 3 || kind == 5) return 0;
  if (rec.cover_plane_on != 0 && rec.cover_plane_pack == pack && rec.cover_plane_width == rec.mirror_width &&
      rec.cover_plane_height == rec.mirror_height) {
    // A pixel under no cover's bounds finds none in its cell, and one off the frame has no cell.
    const int32_t x = pixel->game_x, y = pixel->game_y;
    if (static_cast<uint32_t>(x) >= static_cast<uint32_t>(rec.cover_plane_width) ||
        static_cast<uint32_t>(y) >= static_cast<uint32_t>(rec.cover_plane_height) ||
        rec.cover_plane[int64_t{y} * rec.cover_plane_width + x] == 0)
      return 0;
  }
  return compose_covers_draw_cell(pack, tag, pixel, current, out);
}
// The alpha-weighted mix of two ARGB colours, weight 0..256 towards b.
uint32_t compose_mix(uint32_t a, uint32_t b, int32_t weight);
// All four channels mixed without alpha weighting; a when a equals b.
uint32_t compose_mix_plain(uint32_t a, uint32_t b, int32_t weight);
void compose_rect_add_point(Rect* r, int32_t x, int32_t y);
