// The colour of a tagged pixel from the pack: the picture tag's asset (cached per thread), the
// asset of a picture at a point, the colour of picture, record and material tags, the picture
// beneath a pixel, the colour just outside a rectangle, the samplers' wrappers and the entries the
// pack's text-run code calls. Runs in bands on pool threads.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct ComposePixel;
struct PackAsset;
struct PackFrames;
struct PackImage;
struct PackState;

inline constexpr int32_t kComposeMaskPicture = 200;

const PackAsset* compose_asset_of_tag(const PackState* pack, uint32_t tag, const ComposePixel* pixel,
                                      int32_t* picture_slot, int32_t* asset_index, int32_t* units_x,
                                      int32_t* units_y);
// The first asset of the picture (in the pack's order) whose rectangle holds (x, y); an asset
// without a rectangle always does. picture_id is the game picture's id.
const PackAsset* compose_asset_at(const PackState* pack, int32_t picture_id, int32_t x, int32_t y, int32_t* index);

// A picture colour tinted as the pack's answer for the game pixel asks (0 none, 1 towards the game
// colour, 2 also faded), noting the palette use; every path of a picture pixel tints alike.
uint32_t compose_tag_tint(uint32_t colour, int32_t tint, uint32_t game_colour, int32_t palette_index);
uint32_t compose_tag_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t* drawn,
                            int32_t* mode);
uint32_t compose_tagged_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, int32_t palette_index,
                               int32_t* drawn, int32_t* mode);
uint32_t compose_asset_sample(const PackAsset* asset, const PackImage* image, int32_t picture_w, int32_t picture_h,
                              double x, double y, double footprint_x, double footprint_y);
uint32_t compose_asset_sample_masked(const PackAsset* asset, const PackImage* image, int32_t picture_w,
                                     int32_t picture_h, double x, double y, double footprint_x, double footprint_y);
uint32_t compose_beneath_colour(const PackState* pack, uint32_t tag, const ComposePixel* pixel, uint32_t colour,
                                int32_t* translucent);
int32_t compose_edge_colour(const PackState* pack, const ComposePixel* pixel, const Rect* r, uint32_t* out);
int32_t compose_place_of_under_tag(uint32_t tag, const ComposePixel* pixel);
int32_t compose_image_is_icon(int32_t image);

// The placements' under list and the colour behind covers.
int32_t compose_place_note_under(uint8_t* marks, int32_t x, int32_t y, int32_t* last_placement, int32_t* last_asset,
                                 int32_t* last_picture);
int32_t compose_covers_neighbour_colour(const PackState* pack, const ComposePixel* pixel, const int32_t* placements,
                                        int32_t count, uint32_t* out);

// For the pack's text-run code.
void compose_draw_append_ref(int32_t x, int32_t y, uint64_t due);
uint32_t compose_sample_text(const uint32_t* pixels, int32_t width, int32_t height, double x, double y, double step_x,
                             double step_y);
uint32_t compose_sample_text_reduced(int32_t image, int32_t width, int32_t height, const uint32_t* pixels, double x,
                                     double y, double footprint_x, double footprint_y);

// The draw-list item of an animated pixel at its next frame change (none for zoom-layer draws),
// and that change for frames shown from start (-1 once an animation started at its first draw
// has played through).
void compose_pixel_draw_append(const ComposePixel* pixel, int64_t due);
int64_t compose_asset_next_change(const PackFrames* frames, int64_t start, int32_t from_first_draw);

// The terrain routines and the tint every layer uses.
#include "modern/compose/compose_terrain_pixel.h"
