// The zoom layer's view of the game: where the game's map view stands in the world and where its
// map window stands on the screen, the layer's copy of that window's pixels, the zoom level with
// its rules, the placement of the layer's world origin, the following of the active unit, the
// layer's reset and its statistics line.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/zoom_routines.h"

struct CallEvent;
struct WindowEvent;
struct ZoomView;

// The game's map view in world pixels (32 a square); all zero until the first view update.
struct ZoomMapView {
  int32_t x, y;           // world position of the map window's top-left
  int32_t width, height;  // the map window's client size
  int32_t columns, rows;  // squares the game's view shows
  uint16_t window;
  uint8_t viewer_mask_empty;  // the game's viewer mask read 0 at the follow check and since
  int32_t generation;         // view updates so far
  int32_t centre_count;       // centre requests taken into the view
  int32_t centre_x, centre_y;
};

inline constexpr int32_t kZoomWindowRects = 64;
inline constexpr int32_t kZoomOwnRects = 256;

// The map window on the screen, rebuilt at every core frame; all zero without one.
struct ZoomMapWindow {
  uint16_t window;
  uint8_t shown;
  uint8_t minimised;
  int32_t x, y, width, height;  // client area, screen
  int32_t visible_count;        // -1 over 64
  Rect visible[kZoomWindowRects];
  uint8_t tracking;
  int32_t tracking_left, tracking_top, tracking_right, tracking_bottom;
  int32_t tracking_thickness;
  uint8_t uncovered_flag;
  int32_t uncovered_count;  // -1 over 64
  Rect uncovered[kZoomWindowRects];
  uint8_t own_flag;
  int32_t own_count;  // -1 after an overflow
  Rect own[kZoomOwnRects];
  uint16_t bitmap;  // of the map's off-screen port
};

// The unit the game blinks and the game's centring request.
struct ZoomFollowState {
  int32_t blink_valid, blink_x, blink_y;
  int32_t last_active_unit;  // nation x 128 + slot, -1 none
  int32_t centre_request;    // 0 none, 1 asked, 2 taken into the view
  int32_t centre_x, centre_y;
};

// The layer's copy of the map window's pixels.
struct ZoomMapCopy {
  uint8_t* pixels;  // palette indices, rows of width
  int32_t width, height;
  uint32_t* tags[2];  // chrome tag planes, only while w16's chrome tagging is on
  int32_t position_known;
  int32_t position_x, position_y;  // the view position it was last brought up to date at
  int32_t settled;
};

// ---- view and map window
const ZoomMapView* zoom_view();
// The view as the other presentations read it through the routine table (zoom_routines' ZoomView):
// the game's view, its serial the view's generation, the map window's picture and the layer's zoom.
const ZoomView* zoom_view_record();
const ZoomMapWindow* zoom_map_window();
ZoomFollowState* zoom_follow_state();
int32_t zoom_installed();
uint32_t zoom_bad_reads();
void zoom_count_bad_read();
int32_t zoom_map_window_covers(Rect* out, int32_t n);
int32_t zoom_point_in_layer(int32_t x, int32_t y);
int32_t zoom_point_in_visible(int32_t x, int32_t y);
int32_t zoom_blink_square(int32_t* x, int32_t* y);
void zoom_on_call(const CallEvent& event);
void zoom_on_window_event(const WindowEvent& event);
void zoom_take_core_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                          const Rect* damage);
void zoom_sync();
void zoom_map_window_read();
void zoom_map_window_own_rects();
int32_t zoom_rects_subtract(Rect* list, int32_t count, int32_t capacity, Rect cut);
void zoom_view_update();
void zoom_follow_map_port();
int32_t zoom_view_draw_open();
// The part of the off-screen bitmap changed since it was last taken; (0, 0, 0x7FFF, 0x7FFF) all.
Rect* zoom_pending_bitmap_rect();
// The state of the view's room, as zoom_reset leaves it: cleared, the layer installed.
void zoom_view_clear();
// The map window as the mirror checks read it.
const ZoomClipRecord* zoom_map_window_clip();

// ---- map window copy
const ZoomMapCopy* zoom_map_copy();
uint32_t zoom_port_size_count();
const uint32_t* zoom_copy_palette();  // 256 of 0x00RRGGBB
void zoom_capture_frame(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                        const Rect* damage);
int32_t zoom_copy_tags(int32_t wanted);
int32_t zoom_copy_contains(int32_t world_x, int32_t world_y);
uint8_t zoom_copy_pixel(int32_t world_x, int32_t world_y);
uint32_t zoom_copy_tag(int32_t world_x, int32_t world_y, int32_t plane);
void zoom_copy_origin(int32_t* x, int32_t* y);
int32_t zoom_copy_current();
int32_t zoom_point_in_view(int32_t world_x, int32_t world_y);
int32_t zoom_map_window_copy(uint16_t window, ZoomSnesSquare* out);
int32_t zoom_take_changed_rect(Rect* out);
void zoom_invalidate_view_rect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void zoom_invalidate_visible_pair(int32_t old_x, int32_t old_y, int32_t new_x, int32_t new_y);
void zoom_invalidate_changed_blocks(Rect area, int32_t dx, int32_t dy, int32_t new_x, int32_t new_y,
                                    const uint8_t* saved);
void zoom_copy_free();
// Nearest whole turn of the world: dx in -1280..1279.
int32_t zoom_wrap_x(int32_t dx);

// ---- levels, placement, following
int32_t zoom_level();
int32_t zoom_set_level(int32_t level, int32_t anchored, int32_t x, int32_t y, const char** message);
int32_t zoom_command(int32_t command, int32_t steps, int32_t anchored, int32_t x, int32_t y, const char** message);
int32_t zoom_in_blocked();
int32_t zoom_level_too_small(int32_t level);
int32_t zoom_level_numerator(int32_t level);
int32_t zoom_level_denominator(int32_t level);
int32_t zoom_layer_setup(ZoomLayerMapping* m, int32_t level, const ViewMapping* frame_view, Rect map);
void zoom_layer_place(ZoomLayerMapping* m, const ZoomLayerMapping* previous);
void zoom_layer_place_default(ZoomLayerMapping* m);
void zoom_layer_centre_on_view(ZoomLayerMapping* m);
void zoom_layer_clamp(ZoomLayerMapping* m);
int32_t zoom_layer_centre_on_square(int32_t sx, int32_t sy);
int32_t zoom_layer_centre_on_square_keep(int32_t sx, int32_t sy);
void zoom_follow_request(int32_t kind, int32_t x, int32_t y);
void zoom_follow_flush();
void zoom_follow_unit(int32_t sx, int32_t sy);
int32_t zoom_follow_square(int32_t sx, int32_t sy);
int32_t zoom_wrap_near_view(int32_t world_x);
int64_t zoom_div_floor(int64_t a, int64_t b);
int64_t zoom_div_ceil(int64_t a, int64_t b);
// The anchor of the next placement: mode 0 none, 1 level changed, 2 at a point.
struct ZoomAnchor {
  int32_t mode;
  int64_t world_x, world_y;
  int32_t client_x, client_y;
};
ZoomAnchor* zoom_anchor();
struct ZoomLevelCounters {
  uint32_t follow, centre_unit, too_small;
  uint64_t follow_dropped;
};
const ZoomLevelCounters* zoom_level_counters();
void zoom_levels_clear();
// The layout found the level's view too small: counted, and back to level 0.
void zoom_level_fall_back();
int32_t zoom_reset();
const char* zoom_stats_line();

// ---- the routine table's forms
int32_t zoom_set_level_slot(int32_t level);
int32_t zoom_set_level_checked(int32_t level, int32_t a, int32_t b, int32_t c, char* message, uint32_t size);
int32_t zoom_command_slot(int32_t action, int32_t steps, int32_t anchored, int32_t x, int32_t y);
