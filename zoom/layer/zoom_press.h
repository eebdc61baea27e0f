// Presses on the zoom layer: the host's point mapper (a client point of the host window as a point
// of the game's screen, or a square beyond the game's view), whether a point falls on the map as
// shown, and a press on a square the game's view does not show turned into a press on the game's
// small map there (a ring press), with the small map's snapshot. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_input.h"
#include "host/host_rect.h"

// -1 the layer is not shown, 0 not on it, 1 a visible point of the map window, 2 a covered one
// (moved to the nearest visible point), 3 beyond the game's view with a square, 4 above or below
// the world.
struct ZoomPointResult {
  int32_t kind;
  int32_t game_x, game_y;
  int16_t square_x, square_y;
};

inline constexpr int32_t kZoomSmallMapRects = 64;

struct ZoomSmallMap {
  uint8_t usable;
  int32_t client_x, client_y, width, height;
  int32_t visible_count;
  Rect visible[kZoomSmallMapRects];
  int32_t frame_left, frame_top, frame_right, frame_bottom;
  int32_t scale;
  int32_t view_left, view_top, view_columns, view_rows;
  int16_t window;
  uint8_t shown;
};

struct HostMapperResult;
void zoom_press_reset();
// The host's mapper over zoom_map_point: kinds 1, 2 and 4 the game point (code 1), 3 the square as
// region point (code 3), 0 and -1 as they are.
void zoom_press_host_mapper(int32_t x, int32_t y, HostMapperResult* out);
void zoom_map_point(int32_t x, int32_t y, ZoomPointResult* out);
int32_t zoom_map_point_resolve(int32_t x, int32_t y, ZoomPointResult* out);
int32_t zoom_point_in_hit_rects(int32_t x, int32_t y);
int32_t zoom_host_point_on_map(int32_t x, int32_t y);
int32_t zoom_nearest_visible_point(int32_t* x, int32_t* y);
int32_t zoom_ring_press(const InputEvent* event, InputEvent* out, int32_t room);
uint16_t zoom_small_map_window();
int32_t zoom_small_map_read(ZoomSmallMap* out);
int32_t zoom_small_map_square_point(const ZoomSmallMap& map, int32_t sx, int32_t sy, int32_t* x, int32_t* y);
