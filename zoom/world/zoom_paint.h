// Whole map squares painted the way the game's map window draws them: the square picture, the dark
// edges, the city box and the unit with its letters, into a port of 8-bit pixels with a clip; one
// surface may be the tagged target, whose tag plane the primitives keep up to date. Also the city
// label geometry and the per-square summary the compositor and the ring of pre-drawn squares read.
// Main thread only.
#pragma once
#include <cstdint>

#include "zoom/zoom_routines.h"

struct W16TagBlock;

// An 8-bit surface (row stride in bytes) and its clip: x0, y0 inclusive, x1, y1 exclusive.
struct SquarePort {
  uint8_t* pixels;
  int32_t stride;
  int16_t x0, y0, x1, y1;
};

// The one surface (by its pixels) whose ports write tags, one per pixel at the surface's stride;
// null pixels: none.
void zoom_paint_set_tagged_target(const uint8_t* pixels, uint32_t* tags);
uint32_t* zoom_sq_tag_plane(const SquarePort& port);

void zoom_sq_blit(const SquarePort& port, int32_t sprite, int32_t x, int32_t y, uint8_t transparent, int32_t opaque);
void zoom_sq_fill(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
void zoom_sq_frame(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
void zoom_sq_line(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
void zoom_sq_clear_tags(const SquarePort& port, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// The width drawn in the map font (0 or less: nothing); extra goes to the text operation as it is.
int32_t zoom_sq_text(const SquarePort& port, int32_t x, int32_t y, const char* text, uint8_t colour,
                     W16TagBlock* extra = nullptr);
int32_t zoom_text_width(const char* text);
void zoom_sq_text_shadowed(const SquarePort& port, int32_t x, int32_t y, const char* text, int32_t colour);

void zoom_square_paint(const WorldSnapshot* s, int32_t x, int32_t y, const SquarePort& port, int32_t px, int32_t py);
int32_t zoom_unit_paint(const WorldSnapshot* s, const SquarePort& port, int32_t nation, int32_t slot, int32_t px,
                        int32_t py, int32_t stack_look);
// The work letter of a unit's status (0 none), for a unit of that type that is no air unit.
char zoom_unit_letter(uint8_t status, int32_t type);
// The square and its top unit clipped to the square at (px, py); the unit's slot, -1 for none.
int32_t zoom_square_paint_at(const WorldSnapshot* s, int32_t x, int32_t y, const ZoomPort& surface, int32_t px,
                             int32_t py);
// Bit 0 of what the square, bit 1 its top unit (with the stack look).
void zoom_square_paint_port(const WorldSnapshot* s, int32_t x, int32_t y, const ZoomPort& surface, int32_t px,
                            int32_t py, const Rect& clip, int32_t what);
// Mode 1 leaves a unit aboard a ship out and draws with the stack look; other modes draw plainly.
void zoom_unit_paint_port(const WorldSnapshot* s, int32_t nation, int32_t slot, const ZoomPort& surface, int32_t px,
                          int32_t py, const Rect& clip, int32_t mode);

// The mirror checks' square: as the game's DrawMapTile (kZoomPaintTerrain) and DrawUnit
// (kZoomPaintUnits) draw it into the target at (px, py), clipped, over the live world with the
// sprites brought up to date; the looks it met: the unit's (owner, type, the viewer's) as
// (owner << 6 | type) << 1 | viewer's, the city's as owner << 1 | viewer's; -1 each for none.
void zoom_paint_square_checked(int32_t x, int32_t y, const ZoomPort* target, int32_t px, int32_t py, const Rect* clip,
                               int32_t flags, ZoomSquareLooks* looks);

int32_t zoom_city_name_label(const char* text, int32_t x, int32_t y, const ZoomPort& surface, const Rect& clip);
int32_t zoom_city_name_label_tagged(const char* text, int32_t x, int32_t y, const ZoomPort& surface, const Rect& clip,
                                    W16TagBlock* extra);

// Relative to the square's top-left corner.
struct ZoomWorldCityLabel {
  int32_t owner, number_shown, number_left, number_top, number_right, number_bottom;
  int32_t name_width, name_top, name_height;
};
int32_t zoom_world_city_label(const WorldSnapshot* s, int32_t city, ZoomWorldCityLabel* out);

struct ZoomSquareSummary {
  uint32_t key;
  int16_t terrain;
  uint8_t hidden, unexplored_edges, has_city, city_owner, city_size, city_flags, city_colour;
  uint8_t unit_nation, unit_type, unit_status, unit_flags;
};
void zoom_world_square_summary(const WorldSnapshot* s, int32_t x, int32_t y, ZoomSquareSummary* out);
