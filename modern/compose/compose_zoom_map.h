// The zoom layer's square map: for every pixel of its picture, the map square and the point inside
// it that the pixel shows, with the pass mark that lets a later pass skip what an earlier one drew;
// the shared picture the art passes write through to; the zoom layer's own pool job; the
// per-square terrain tables built from the world snapshot; and two small tag classifications. The
// zoom layer calls these directly.
#pragma once
#include <atomic>
#include <cstdint>

#include "host/host_rect.h"

struct ComposeSquareCell {
  uint16_t square;  // index x 50 + y, plus 1; 0 none
  uint16_t x, y;    // the point inside the square, 2,048 per world pixel
  uint16_t mark;    // the pass that drew it
};
static_assert(sizeof(ComposeSquareCell) == 8);

struct ComposeSquareMap {
  ComposeSquareCell* cells;
  int32_t width, height;
  uint32_t allocations;  // one up at every allocation
  uint16_t mark;         // the current pass mark
};

// The picture the zoom layer shares with the passes (null pixels: none).
struct ComposeZoomPicture {
  uint32_t* pixels;
  int32_t stride, rows;
  int32_t x, y;  // where the zoom picture's origin lies in it
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeZoomMapPart {
  ComposeSquareMap square_map{nullptr, 0, 0, 0, 0};
  alignas(std::atomic_ref<double>::required_alignment) double zoom_scale =
      0;  // world pixels per zoom-picture pixel, as the painter drew
  ComposeZoomPicture zoom_picture{};
};

int32_t compose_square_map_make(int32_t width, int32_t height, int32_t allowed);
int32_t compose_square_map_ensure(int32_t width, int32_t height, int32_t allowed);
uint16_t compose_square_map_next_mark();
void compose_square_map_free();

// The thread's square being painted, which compose_zoom_map_note records for its pixels.
struct ComposeZoomSquare {
  int32_t on;
  int32_t index;  // x x 50 + y
  double x, y;    // world pixels inside the square
  double scale;   // world pixels per output pixel
};
ComposeZoomSquare& compose_zoom_square();

void compose_zoom_picture_set(uint32_t* pixels, int32_t stride, int32_t rows, int32_t x, int32_t y);
void compose_zoom_map_note(int32_t x, int32_t y, int32_t width, int32_t height);
void compose_zoom_map_clear(int32_t row, int32_t x0, int32_t x1, int32_t width, int32_t height);
void compose_zoom_map_shift(const Rect* rect, int32_t dx, int32_t dy, int32_t width, int32_t height);

// 1 when the zoom layer may paint its rows on the pool; its end gives the pool back.
int32_t compose_zoom_job_start(int32_t width, int32_t height);
void compose_zoom_job_end();

// Rebuilds the per-square terrain tables from the world snapshot when it moved on.
void compose_world_squares();

// 1 for a tag of kind 0, 1 or 2.
int32_t compose_tag_is_plain(uint32_t tag);
// The colour-only classification of a span of the mirror against its old pixels and tags: 0 when
// a change is beyond it, else 1 with the class (1 text, 2 other) OR-ed in and the rectangle grown.
int32_t compose_mirror_classify_span(int32_t x0, int32_t y, int32_t start, int32_t count, const uint8_t* old_pixels,
                                     const uint32_t* old_tags, const uint32_t* old_tags_aux, Rect* out,
                                     uint32_t* classes);

struct ZmapWorldBuild {
  int32_t built;
  uint32_t serial;
  uint64_t time_us;
  uint32_t resets;
};

// compose_zoom_map's own variables in the compositor's record (compose_record.h).
struct ComposeZoomMapOwn {
  ZmapWorldBuild zmap_world{};
};
