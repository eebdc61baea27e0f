// What a map scroll leaves for the presented frame: the scroll result the shift hands over, the
// blit record the controller takes it into, the blit itself and the strip a wrap copy filled; and
// the small rectangle routines the shift and the other layers share.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

// The last intake's scroll: set by the shift, waiting until the controller takes it.
struct ComposeScrollResult {
  int32_t waiting;  // a result waits to be taken
  int32_t moved;    // the output moved
  Rect rect;        // the moved output rectangle
  int32_t dx, dy;   // the output shift
  int32_t wrap;     // the output wrap distance, 0 without a wrap copy
};
// What the controller took: the blit and the wrap strip follow it.
struct ComposeBlitRecord {
  Rect rect;
  int32_t dx, dy;
  int32_t wrap;
};

// What the shift saw of the map window at the last intake.
struct ComposeScrollSeen {
  int32_t valid;
  uint16_t window;
  int32_t x, y, width, height;  // its client rectangle on the game's screen
  int32_t view_x, view_y;       // the view origin, world pixels
};
// This part's variables in the compositor's record (compose_record.h).
struct ComposeScrollPart {
  ComposeScrollResult scroll_result{};
  ComposeBlitRecord blit_record{};
  int32_t scroll_wrap_allowed = 1;  // on by default
  ComposeScrollSeen scroll_seen{};
};

inline constexpr int32_t kComposeWorldWidth = 2560;  // 80 squares of 32 pixels, x wraps

// At every frame intake, before the frame is mirrored: when the map view scrolled inside a map
// window that stayed put, moves all the compositor keeps of that window by the scroll so that
// only the strips that came into view are composed again; 1 when it moved the picture.
int32_t compose_scroll_shift(const uint8_t* pixels, int32_t width, int32_t height, const Rect& bounds);
// 1 when the zoom layer's view origin is not the one the last intake recorded (a view existed then).
int32_t compose_map_view_moved();
void compose_set_scroll_wrap(int32_t on);
// 1 with the waiting result's rectangle and shift (copied into the blit record); 0 when none waits.
int32_t compose_scroll_take(Rect* rect, int32_t* dx, int32_t* dy);
// Moves the frame's pixels inside rect by (dx, dy), with the wrap copy the blit record names.
void compose_scroll_blit(uint32_t* pixels, int32_t stride, const Rect* rect, int32_t dx, int32_t dy);
// 1 with the output strip the wrap copy of (rect, dx, dy) filled.
int32_t compose_scroll_wrap_strip(const Rect* rect, int32_t dx, int32_t dy, Rect* out);
// The same over the blit record's own rectangle (the controller's slot).
int32_t compose_scroll_taken_strip(int32_t dx, int32_t dy, Rect* out);

// ---- rectangles
// An empty rect, or one missing the bounds, stays; one inside the bounds becomes its moved copy
// clipped to them; any other gains the moved and clipped copy.
void compose_rect_move_clip(Rect* rect, const Rect& bounds, int32_t dx, int32_t dy);
int32_t compose_rect_overlap(const Rect& a, const Rect& b);
int32_t compose_rect_within(const Rect& a, const Rect& b, int32_t margin);
int32_t compose_rect_inside_strict(const Rect& a, const Rect& b);
// a becomes a intersected with b; 1 when not empty.
int32_t compose_rect_intersect(Rect* a, const Rect& b);
// 1 when (x, y) lies within distance + 1 pixels of rect's pixels (the larger axis distance).
int32_t compose_rect_near(int32_t x, int32_t y, int32_t distance, const Rect& rect);
// Adds the pixel (x, y) to the sample cache's pending region (the calling band's own while it
// composes in a band), keeping the earliest time.
void compose_pending_point(int32_t x, int32_t y, uint64_t when);
