// The Modern shading of the zoom layer: a per-pixel cache of shaded colours that lives as long as
// the layer buffer, the routine that shades a row span from the world point under each pixel
// through the compositor's steps, and the row jobs that shade large rectangles on the pool.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "zoom/layer/zoom_steps.h"

struct ComposeTagReader;
struct ViewMapping;

// The compositor's steps, in the order the shading tries them, and its services around them. The
// layer's tests put recorders here; zoom_modern_steps_defaults gives the compositor's own.
struct ZoomModernSteps {
  int32_t (*tag_pixel)(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                       const ComposeTagReader* base, uint32_t* out);
  int32_t (*terrain_pixel)(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale, const int32_t bytes[5],
                           uint32_t* out);
  int32_t (*objects)(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale, const ComposeTagReader* base,
                     uint32_t under, uint32_t* out);
  int32_t (*tag_base)(uint32_t tag, int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale,
                      const ComposeTagReader* base, const ComposeTagReader* second, uint32_t* out);
  int32_t (*tag_blend)(uint32_t tag, uint8_t pixel, int64_t x, int64_t y, const ComposeTagReader* base, uint32_t fx,
                       uint32_t fy, double scale, uint32_t under, uint32_t* out);
  int32_t (*material_pixel)(int32_t x, int32_t y, uint32_t* out);
  // 0 painted nothing, 1 over the pixel, 2 over terrain and assets first, 3 over the background first.
  int32_t (*overlays)(int64_t x, int64_t y, uint32_t fx, uint32_t fy, double scale, int32_t out_x, int32_t out_y,
                      const ComposeTagReader* base, uint32_t* colour);
  int32_t (*plain_test)(uint32_t tag, uint8_t pixel);
  void (*mark_terrain)(int32_t x, int32_t y, int32_t pitch, int32_t frame_h);
  void (*clear_records)(int32_t y, int32_t x0, int32_t x1, int32_t pitch, int32_t frame_h);
  uint32_t (*tag_at_marked)(int32_t sx, int32_t sy);  // the screen tag the map's marks give
  uint32_t (*tag_at_zoom)(int32_t sx, int32_t sy);    // the screen's second tag plane
  // The pack draws map squares; the compositor's epoch; its per-frame preparation; its pool job.
  int32_t (*draws_map)();
  uint32_t (*zoom_count)();
  void (*prepare)(const ViewMapping* view);
  int32_t (*job_start)(int32_t pitch, int32_t frame_h);
  void (*job_end)();
  // The square art and overlays over the layer's pieces: 0 with the memo, 1 detached (the verify mode's).
  int32_t (*art_redraw)(uint32_t* pixels, int32_t width, int32_t height, const Rect* rects, int32_t count,
                        int32_t detached, Rect* out);
  // Where the pixel cache's colours lie (none: no cache), its size and the buffer's left and top in
  // frame pixels: the square art is written through into them, so that a reused row shows it too.
  void (*set_cache)(uint32_t* colours, int32_t width, int32_t height, int32_t left, int32_t top);
};
ZoomModernSteps zoom_modern_steps_defaults();

// The cache's per-pixel states.
inline constexpr uint8_t kZoomCacheNone = 0, kZoomCacheShaded = 1, kZoomCachePalette = 2, kZoomCacheMaterial = 3;

struct ZoomModernCache {
  uint32_t* colours;
  uint8_t* states;
  int32_t width, height;
  uint32_t count;  // the compositor's zoom count when it was filled
  int32_t valid;
  uint8_t* stale;  // 1 = forget at the next composition that is not held
  int32_t stale_pending, clear_pending;
};
const ZoomModernCache& zoom_cache();

void zoom_cache_free();
// Tells the compositor where the cache's colours lie while it is valid and of the buffer's size,
// else that there is none; freeing the colours tells it none first.
void zoom_cache_tell();
// The layer drew plainly: the cache no longer matches what the frame shows.
void zoom_cache_invalidate();
// Every state equal to the given one becomes 0.
void zoom_cache_forget_state(uint8_t state);
// The states of the buffer while the cache is valid, of the buffer's size and of the compositor's
// current count (what a palette change may forget); else null.
uint8_t* zoom_cache_current_states();
// The buffer moved so that new (x, y) holds old (x + dx, y + dy): the cache moves with it and
// forgets the material pixels everywhere.
void zoom_cache_shift(int32_t dx, int32_t dy);

// What a shading pass reads of the layer, taken on the main thread before the pass: the mapping,
// the buffer, the cache, the steps, the map window copy, the world images and the map window's
// rectangles. The pool's row bands read the layer through nothing else.
struct ZoomShadeView {
  ZoomLayerMapping mapping;  // a copy: its tables stay the layer's
  Rect buffer_rect;
  int32_t buffer_w;
  const uint8_t* buffer8;
  const uint32_t* buffer32;
  uint32_t* cache_colours;  // each band writes only its own rows
  uint8_t* cache_states;
  int32_t cache_width;
  const ZoomModernSteps* steps;
  uint8_t* kinds;
  int32_t copy_valid;  // the copy is of the view's size
  const uint8_t* copy_pixels;
  const uint32_t* copy_tags[2];
  int32_t copy_x, copy_y, copy_w, copy_h;  // world pixels
  const uint8_t* ring_picture;  // null until built
  const uint32_t* ring_tags;
  int32_t window_x, window_y;
  const Rect* layer_rects;  // the own list, else the visible region
  int32_t layer_count;
};
ZoomShadeView zoom_shade_view();

// The world's tag at a world pixel and the two samplers handed to the compositor (their context a
// ZoomShadeView, or null for the layer as it stands).
uint32_t zoom_world_tag(int32_t x, int32_t y);
int32_t zoom_base_sample(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* byte);
int32_t zoom_second_sample(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* byte);

// Shades frame pixels [x0, x1) of row (frame pixel row pointer, indexed by x) in place; states
// (indexed from x0) takes each pixel's state when given.
void zoom_modern_pixels(uint32_t* row, uint8_t* states, int32_t y, int32_t x0, int32_t x1, int32_t pitch);
void zoom_modern_pixels_in(const ZoomShadeView& v, uint32_t* row, uint8_t* states, int32_t y, int32_t x0, int32_t x1,
                           int32_t pitch);
// The kind of each shaded pixel (indexed from x0) goes here while set (the verify mode's).
void zoom_modern_set_kinds(uint8_t* kinds);
// Draws frame row y, [x0, x1), through the cache; the reused rectangle grows by the row when a
// cached colour was reused.
void zoom_cached_row(uint32_t* pixels, int32_t pitch, int32_t y, int32_t x0, int32_t x1, const uint32_t* palette,
                     Rect* reused);
void zoom_cached_row_in(const ZoomShadeView& v, uint32_t* pixels, int32_t pitch, int32_t y, int32_t x0, int32_t x1,
                        const uint32_t* palette, Rect* reused);

inline constexpr int32_t kZoomRowJobs = 64;
struct ZoomRowJobs {
  ZoomShadeView view;
  uint32_t* pixels;
  int32_t pitch;
  Rect rect;
  const uint32_t* palette;
  int32_t count;
  Rect results[kZoomRowJobs];
};
void zoom_row_job(void* context, int32_t job);
// The pool's share: 1 when it drew the rectangle's rows (large enough, pool and compositor willing).
int32_t zoom_rows_on_pool(uint32_t* pixels, int32_t pitch, const Rect& rect, const uint32_t* palette);
