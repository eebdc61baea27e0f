// Vector drawing into a W16DrawTarget: brush patterns, rectangle fills and frames, lines of any
// pen width, polylines, scanline polygons under ALTERNATE and WINDING, and single pixels. Every
// pixel set gets the colour tag of its index when the target has tags. The Win16 functions
// (FillRect, FrameRect, LineTo, Polyline, Polygon, SetPixel, GetPixel) are in w16_adapters.h;
// the window manager and the controls draw through the primitives below.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

struct W16GdiObject;

inline constexpr int32_t kW16PolygonMaxPoints = 64;
inline constexpr int32_t kW16PolylineEventMaxPoints = 256;
inline constexpr const char* kW16PolygonTooManyText = "w16: Polygon with more than 64 points refused";

// A fill built for one call: nothing, one index, or 8 rows of 8 indices lined up with the DC's
// origin.
inline constexpr uint8_t kW16FillNone = 0;
inline constexpr uint8_t kW16FillSolid = 1;
inline constexpr uint8_t kW16FillPattern = 2;
struct W16FillPattern {
  uint8_t kind;
  uint8_t solid;
  uint8_t pattern[64];
};

// What drawing primitives collect: the bounding box of what they drew, in store coordinates.
struct W16Drawn {
  W16Rect rect;
  int32_t flag;  // 0 until something was drawn
};

// The pattern of a brush for a target (monochrome values on a monochrome target).
void w16_brush_pattern(W16FillPattern* out, uint16_t dc, const W16GdiObject* brush, int32_t monochrome);
// The pattern of a brush for an 8-bit target whose DC holds this palette and these text and
// background colours (what a monochrome pattern paints its clear and set bits with).
void w16_brush_pattern_in(W16FillPattern* out, const W16GdiObject* brush, const W16GdiObject* palette,
                          uint32_t text_colour, uint32_t bk_colour);
// 0x80000000 | index for a solid pattern or one whose 64 entries are equal, else 0.
uint32_t w16_pattern_tag(const W16FillPattern* pattern);
// 0x80000000 | index.
uint32_t w16_color_tag(uint8_t index);

// A rectangle in DC coordinates (moved by the origin, clamped to 16 bits, cut by each clip
// rectangle); 1 when something was drawn.
int32_t w16_fill_rect_pattern(const W16DrawTarget* target, const W16FillPattern* pattern, int32_t left, int32_t top,
                              int32_t right, int32_t bottom, W16Drawn* drawn);
// A one-pixel frame inside the rectangle, drawn with the pattern.
int32_t w16_frame_rect_pattern(const W16DrawTarget* target, const W16FillPattern* pattern, const W16Rect& rect,
                               W16Drawn* drawn);
// Pixels and tags of one rectangle already clipped to the target (store coordinates).
void w16_fill_pattern_rect(const W16DrawTarget* target, const W16FillPattern* pattern, const W16Rect& rect);

// The pen of the target's DC: 1 with its index and width (at least 1), 0 when it draws nothing.
int32_t w16_pen_of_target(const W16DrawTarget* target, uint16_t dc, uint8_t* index, int32_t* width);
// A line from (x0, y0) towards (x1, y1) in DC coordinates without its end point, each step a
// width x width block whose top-left corner follows the line; 1 when something was drawn.
int32_t w16_draw_thick_line(const W16DrawTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            uint8_t index, int32_t width, W16Drawn* drawn);
int32_t w16_draw_line(const W16DrawTarget* target, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t index,
                      int32_t width, W16Drawn* drawn);
// The scanline fill of a polygon in DC coordinates (fill mode 1 ALTERNATE, 2 WINDING).
int32_t w16_fill_polygon(const W16DrawTarget* target, const W16FillPattern* pattern, const int16_t* xy,
                         int32_t count, int32_t fill_mode, W16Drawn* drawn);
// One pixel in store coordinates when inside the store and the clip region: its index, its tag.
int32_t w16_plot_pixel(const W16DrawTarget* target, int32_t x, int32_t y, uint8_t index, W16Drawn* drawn);
// The same, also inside the rectangle (store coordinates).
int32_t w16_plot_pixel_in_rect(const W16DrawTarget* target, int32_t x, int32_t y, uint8_t index, const W16Rect& rect,
                               W16Drawn* drawn);
