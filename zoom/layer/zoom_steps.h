// What the view, the copy and the levels call of the layer's other steps (the world images, the
// blink, the DOS overlay and live view, the highlight box, the map surface provider, the layout,
// the renderer, the presses) and the part of the layer's state those steps own. Each slot holds
// its default (zoom_steps.cpp) until the zoom install hands in its step; the layer's tests put
// recorders in them.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "present/pres_scaler.h"
#include "present/pres_view.h"

struct CallEvent;
struct WindowEvent;

// The mapping between frame and world pixels the layout builds for a level.
struct ZoomLayerMapping {
  int32_t valid;
  int32_t level;
  ViewMapping view;  // the frame view it was made for
  Rect map_rect;     // the map window, screen coordinates
  int32_t left, top, right, bottom;  // the layer, client pixels
  int64_t x_num, x_den, y_num, y_den;  // world pixels per client pixel
  int32_t origin_x, origin_y;  // world pixels at the layer's top-left
  int32_t view_w, view_h;      // world pixels the layer shows
  int32_t followed_x, followed_y;  // the game's view position the origin was last clamped to
  int32_t smooth;
  int32_t* columns;  // nearest: world offset of each layer column's left edge
  int32_t* rows;     // and of each layer row's top edge
  AreaTable x_scaler, y_scaler;  // smooth: the area weights of each layer column and row
};

inline constexpr int32_t kZoomArtWindows = 0;  // the game's own art, from the map window copy
inline constexpr int32_t kZoomArtDos = 1;      // the DOS engine's map art
inline constexpr int32_t kZoomArtSnes = 4;     // the SNES look's art
inline constexpr int32_t kZoomLayerRects = 512;

struct ZoomLayerState {
  int32_t layout_needed;
  int32_t active;  // the layer is shown
  int32_t live;    // its picture follows the game
  int32_t art;     // the art it draws (kZoomArtWindows ...)
  int32_t forced_art;
  ZoomLayerMapping mapping;

  // ---- layout: the layer's rectangles (client pixels) and the buffer over their bounding box
  int32_t rect_count;
  Rect rects[kZoomLayerRects];
  Rect buffer_rect;
  uint8_t* buffer8;    // palette indices
  uint32_t* buffer32;  // 0x00RRGGBB, when the mapping is smooth
  int32_t buffer_w, buffer_h;
  Rect pending;  // the part of the buffer to render again
  int32_t palette_redraw;
  Rect damage;  // screen area the game's picture must show again
  int32_t damage_set;
  uint32_t dos_palette_generation;  // of the DOS engine's palette (zoom_dos_palette)
  int32_t snes_palette_generation;
  int32_t layout_generation, composed_generation;
  uint64_t relayouts, clip_changes;

  // ---- rendering and redraw requests
  int32_t buffer_origin_x, buffer_origin_y, buffer_origin_valid;
  int32_t whole_pending, reason_locked;
  const char* reason;
  const char* next_reason;
  const char* whole_reason;  // the reason of the last whole redraw
  int32_t holding, hold_logged;
  uint64_t hold_start_us, holds, held_frames;
  int32_t scrolled;
  uint64_t scrolls;
  struct {  // the mapping of the last complete composition
    int32_t left, top, origin_x, origin_y;
    int64_t x_num, x_den, y_num, y_den;
  } saved;

  // ---- composition
  int32_t held_now;
  int32_t composed_complete;
  int32_t palette_known;  // a composition has handed the frame a palette
  int32_t palette_art;    // the art of that palette
  uint32_t last_palette[256];
  uint64_t palette_pixels;
  Rect reused;
};

// The other steps' counters the statistics line prints (each owned by its step).
struct ZoomStepCounters {
  uint32_t rgn_overflow, size_wait, no_view, renders, render_px, ring_press, ring_refused, map_no_memory,
      world_updates, world_squares, world_res, world_us, world_max_us;
  uint32_t dos_frame, dos_wait, layout_wait, dos_port_size, dos_fills, dos_reconverts, world_dos_updates,
      world_dos_squares, world_dos_us, snes_wait, snes_reconverts, drawn_dos, drawn_snes;
  uint32_t centre_view;
};

struct ZoomSteps {
  void (*mirror_on_call)(const CallEvent& event);
  void (*mirror_check_frame)(const uint8_t* pixels, int32_t width, int32_t height, const Rect* damage);
  void (*pmap_on_call)(const CallEvent& event);
  void (*pmap_on_window_event)(const WindowEvent& event);
  int32_t (*pmap_install)(int32_t checking);
  void (*ring_refresh)();
  void (*ring_free)();
  int32_t (*blink_redraw)();
  void (*blink_start)(int32_t nation, int32_t slot);
  void (*blink_note_redraw)(const CallEvent& event);
  void (*dos_view_free)();
  void (*dos_overlay_sync)();
  void (*dos_refresh)();
  void (*box_on_frame)(const Rect* damage);
  void (*box_on_draw)(const WindowEvent& event);
  void (*box_release)();
  void (*compose_minimap)();
  void (*refresh)();
  int32_t (*source_ready)();
  void (*layer_release)();
  int32_t (*frame_view)(ViewMapping* out);
  void (*request_redraw)(int32_t kind);  // 0 whole, 1 palette
  void (*invalidate_world)(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t (*point_to_world)(int32_t x, int32_t y, int64_t* world_x, int64_t* world_y);
  void (*press_reset)();
};
ZoomSteps zoom_steps_defaults();
