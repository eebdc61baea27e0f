// The fields of a provenance tag as the compositor reads them, the two tag makers, and the pixel
// geometry that goes with a tag: the map square a game pixel shows and how many picture pixels one
// screen pixel of the game's drawing advances (pictures drawn enlarged or reduced).
#pragma once
#include <cstdint>

struct PackAsset;

// Kind in bits 29-31: 0 none, 1 picture, 2 recorded square, 3 glyph, 4 palette, 5 chrome.
inline uint32_t compose_tag_kind(uint32_t t) { return t >> 29; }
inline int32_t compose_tag_picture(uint32_t t) { return static_cast<int32_t>(t >> 21 & 0xFF); }
inline int32_t compose_tag_picture_x(uint32_t t) { return static_cast<int32_t>(t >> 10 & 0x7FF); }
inline int32_t compose_tag_picture_y(uint32_t t) { return static_cast<int32_t>(t & 0x3FF); }
inline uint32_t compose_tag_record(uint32_t t) { return t >> 10 & 0x7FFFF; }
inline int32_t compose_tag_square_x(uint32_t t) { return static_cast<int32_t>(t >> 5 & 31); }
inline int32_t compose_tag_square_y(uint32_t t) { return static_cast<int32_t>(t & 31); }
inline int32_t compose_tag_font(uint32_t t) { return static_cast<int32_t>(t >> 19 & 63); }
inline int32_t compose_tag_character(uint32_t t) { return static_cast<int32_t>(t >> 11 & 0xFF); }
inline int32_t compose_tag_glyph_x(uint32_t t) { return static_cast<int32_t>(t >> 6 & 31); }
inline int32_t compose_tag_glyph_y(uint32_t t) { return static_cast<int32_t>(t & 63); }
inline int32_t compose_tag_element(uint32_t t) { return static_cast<int32_t>(t >> 23 & 63); }
inline int32_t compose_tag_element_x(uint32_t t) { return static_cast<int32_t>(t >> 11 & 0xFFF); }
inline int32_t compose_tag_element_y(uint32_t t) { return static_cast<int32_t>(t & 0x7FF); }

// The id's 256 sets the picture kind's bit.
inline uint32_t compose_make_picture_tag(int32_t id, int32_t x, int32_t y) {
  return ((static_cast<uint32_t>(id) + 256u) << 11 | (static_cast<uint32_t>(x) & 0x7FF)) << 10 |
         (static_cast<uint32_t>(y) & 0x3FF);
}
inline uint32_t compose_make_palette_tag(int32_t index) { return (static_cast<uint32_t>(index) & 0xFF) | 0x80000000u; }

// The coordinate a step is measured in: the picture's x or y for picture tags, the square's for others.
inline int32_t compose_tag_along(uint32_t t, int32_t dx) {
  if (compose_tag_kind(t) == 1) return dx != 0 ? compose_tag_picture_x(t) : compose_tag_picture_y(t);
  return dx != 0 ? compose_tag_square_x(t) : compose_tag_square_y(t);
}
inline bool compose_tag_same_source(uint32_t a, uint32_t b) {
  if (compose_tag_kind(a) != compose_tag_kind(b)) return false;
  if (compose_tag_kind(a) == 1) return compose_tag_picture(a) == compose_tag_picture(b);
  return (a >> 10 & 0x7FFFF) == (b >> 10 & 0x7FFFF);
}
// The step of the game's drawing at (x, y) along (dx, dy) measured on a plane of width x height tags
// (null: none), as compose_neighbour_step measures it: read at every game pixel of a span, inline.
inline int32_t compose_neighbour_step_on(const uint32_t* plane, int32_t width, int32_t height, uint32_t tag,
                                         int32_t x, int32_t y, int32_t dx, int32_t dy) {
  auto at = [&](int32_t px, int32_t py) -> uint32_t {
    if (plane == nullptr || px < 0 || py < 0 || px >= width || py >= height) return 0;
    return plane[static_cast<int64_t>(py) * width + px];
  };
  const uint32_t next = at(x + dx, y + dy);
  if (compose_tag_same_source(next, tag)) {
    const int32_t step = compose_tag_along(next, dx) - compose_tag_along(tag, dx);
    if (step >= 1 && step <= 16) return step;
  }
  const uint32_t prev = at(x - dx, y - dy);
  if (compose_tag_same_source(prev, tag)) {
    const int32_t step = compose_tag_along(tag, dx) - compose_tag_along(prev, dx);
    if (step >= 1 && step <= 16) return step;
  }
  return 1;
}

// The game screen's two tag planes as the Win16 layer keeps them (null while tagging is off).
uint32_t* compose_screen_tags();
uint32_t* compose_screen_tags_plane1();

// The mirror's tag at (x, y) in the plane the calling thread's pixel_plane1 chooses; 0 outside.
uint32_t compose_tag_here(int32_t x, int32_t y);
// 1 with the square index (column x 50 + row) and the position inside it when the game pixel
// shows a map square of the zoom layer's map window.
int32_t compose_map_square_at(int32_t x, int32_t y, int32_t* square, int32_t* square_x, int32_t* square_y);
// The step of the game's drawing between neighbouring pixels along (dx, dy), 1 to 16; else 1.
int32_t compose_neighbour_step(uint32_t tag, int32_t x, int32_t y, int32_t dx, int32_t dy);
// Its steps along x and along y at once, kept per thread while a compose pass runs.
void compose_neighbour_steps(uint32_t tag, int32_t x, int32_t y, int32_t* along_x, int32_t* along_y);
// The game's drawing step of the asset's picture as numerator / *denominator picture pixels per
// screen pixel along (dx, dy).
int32_t compose_picture_step(uint32_t tag, int32_t x, int32_t y, const PackAsset* asset, int32_t dx, int32_t dy,
                             int32_t* denominator);
// The same, with how many pixels it read behind and ahead of (x, y) along the axis: the step is
// the same while those pixels, the pixel's own tag and the city box stay as they are.
int32_t compose_picture_step_reach(uint32_t tag, int32_t x, int32_t y, const PackAsset* asset, int32_t dx,
                                   int32_t dy, int32_t* denominator, int32_t* back, int32_t* ahead);
// The step r / *denominator (denominator 1 to 4) that picture coordinates d apart over m screen
// pixels fit to within rounding; e where the span is too short or no small ratio fits.
int32_t compose_picture_step_fit(int32_t e, int32_t m, int32_t d, int32_t* denominator);
void compose_track_distance(int32_t x, int32_t y, int32_t extra);
int32_t compose_ceil_sub(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
// The terrain-carrying record whose square starts at (x, y), found in plane 0 then plane 1; 0 none.
uint32_t compose_find_record_tag(int32_t x, int32_t y);

