// The zoom layer as the frame sees it: its layout (shown or not, the mapping, the art, the
// rectangles and the buffer), its clipping against the game's windows, the rendering of world
// pixels into the buffer with its redraw requests, and its composition into the presented frame.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_view.h"
#include "zoom/dos/zoom_dos_view.h"  // the DOS mode's live view, overlay mode and covering rectangles
#include "zoom/layer/zoom_steps.h"

// ---- layout and state
void zoom_layout_step();
void zoom_refresh();
int32_t zoom_take_damage(Rect* out);
int32_t zoom_layer_shown();
int32_t zoom_layer_rects(int32_t width, int32_t height, Rect* out, int32_t n);
int32_t zoom_largest_rect(int32_t width, int32_t height, Rect* out);
// Bit 0 a buffer rectangle, bit 1 no damage pending, bit 2 the layout fully composed.
int32_t zoom_layer_rect_for(Rect* out, int32_t* generation);
const ViewMapping* zoom_frame_view();
int32_t zoom_frame_view_slot(ViewMapping* out);
int32_t zoom_art_kind();
int32_t zoom_source_ready();
void zoom_layer_release();
void zoom_mapping_release(ZoomLayerMapping* m);
// Grows the damage rectangle (screen) the game's own picture must show again.
void zoom_add_damage(const Rect& r);

// ---- clipping
int32_t zoom_rect_subtract(const Rect& a, const Rect& b, Rect out[4]);
// Every rectangle of the list less the cut, in place; -1 when the pieces might pass 512.
int32_t zoom_rects_cut(Rect* list, int32_t count, const Rect& cut);
int32_t zoom_visible_rects(const ViewMapping* frame, Rect* out, int32_t art);
const Rect* zoom_rects_remainder_box(Rect* out, const Rect* values, int32_t value_count, const Rect* items,
                                     int32_t item_count);
void zoom_clip_change(const ViewMapping* frame, const Rect* old_list, int32_t old_count, const Rect* new_list,
                      int32_t new_count);
void zoom_trace_clip(int32_t art);
const Rect* zoom_window_rects(int32_t art, int32_t* count);
int32_t zoom_frame_rect_to_map(const Rect& frame_rect, Rect* out);
inline int32_t zoom_rect_contains(const Rect& r, int32_t x, int32_t y) {
  return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1 ? 1 : 0;
}
int32_t zoom_rect_intersect(const Rect& a, const Rect& b, Rect* out);
inline int64_t zoom_rect_area(const Rect& r) {
  return host_rect_empty(&r) != 0 ? 0 : int64_t(r.x1 - r.x0) * (r.y1 - r.y0);
}
inline int32_t zoom_rect_equal(const Rect& a, const Rect& b) {
  return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1 ? 1 : 0;
}

// ---- rendering and redraw requests
uint8_t zoom_world_pixel(int32_t art, int32_t x, int32_t y);
void zoom_render(const Rect& rect, int32_t art, const Rect& buffer_rect, uint8_t* buffer8, uint32_t* buffer32,
                 int32_t pitch);
const char* zoom_request_redraw(int32_t palette);
void zoom_request_redraw_slot(int32_t palette);
void zoom_request_whole(const char* reason);
void zoom_set_reason(const char* reason);
int32_t zoom_redraw_whole(const char* reason);
void zoom_invalidate_world(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// While the layer is shown: square (x, y) of the 80 x 50 world in every copy of the world it can show.
void zoom_square_mark_dirty(int32_t x, int32_t y);
void zoom_invalidate_world_at(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wrap);
int32_t zoom_point_to_world(int32_t x, int32_t y, int64_t* world_x, int64_t* world_y);
int32_t zoom_try_scroll();
void zoom_hold_begin();
void zoom_palette_checks();
const uint32_t* zoom_palette_for(int32_t art);

// ---- composition
void zoom_compose(uint32_t* pixels, int32_t width, int32_t height, Rect* damage);
int32_t zoom_needs_compose();
void zoom_draw_rect(uint32_t* pixels, int32_t pitch, const Rect& rect);
void zoom_draw_excluding(uint32_t* pixels, int32_t pitch, const Rect& rect, const Rect* exclusions, int32_t n);
int32_t zoom_palette_damage(Rect* out, int32_t n);

// ---- the other arts' services the four steps call (the ring, the DOS live view, the SNES art, the box and the
// Modern pixel cache)
uint8_t zoom_ring_pixel(int32_t x, int32_t y);
uint8_t zoom_ring_dos_pixel(int32_t x, int32_t y);
int32_t zoom_ring_stale();
int32_t zoom_dos_grid_ready();
uint8_t zoom_grid_at(int32_t x, int32_t y);
struct ZoomSnesArt;
// The SNES presentation's record (kept as a copy; none withdraws it) and a changed world rectangle
// of its pictures, [x0, x1) x [y0, y1), with every wrapped copy when wrap is set.
void zoom_snes_art(const ZoomSnesArt* record);
void zoom_snes_redraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wrap);
int32_t zoom_snes_handed_over();
int32_t zoom_snes_patch_ready(int32_t width, int32_t height);
uint8_t zoom_snes_pixel(int32_t x, int32_t y);
const uint32_t* zoom_snes_palette(int32_t* generation);
void zoom_box_refresh();
// The Modern pixel cache of the layer buffer (zoom_modern.h has the rest).
int32_t zoom_cache_valid();
void zoom_cache_release();
void zoom_cache_forget(const Rect& frame_rect);
void zoom_cache_mark_stale(const Rect& frame_rect);
void zoom_cache_clear_states();
void zoom_cache_apply_pending();
int32_t zoom_cache_prepare();
