// W16DrawTarget and W16Dc: what one drawing call draws into, and the device context it is made
// from. A target is built on the caller's stack from a DC (w16_dc_target) or straight from the
// screen (w16_screen_target): the pixel store, its size and pitch, the chrome-tag record that
// follows those pixels, the DC's origin on the store and the clip region in store coordinates.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"

struct W16TagBlock;

// DC kinds.
inline constexpr uint8_t kW16DcMemory = 1;
inline constexpr uint8_t kW16DcWindow = 2;
inline constexpr uint8_t kW16DcScreen = 3;

// One device context of the pool, reached by handle 0x3000 + 2n.
struct W16Dc {
  uint8_t in_use;
  uint8_t kind;            // kW16DcMemory, kW16DcWindow or kW16DcScreen
  uint8_t persistent;      // a window's own DC: outlives ReleaseDC and EndPaint
  uint8_t paint_clip;      // set by BeginPaint, cleared by EndPaint
  uint16_t window;         // the window of a window DC, else 0
  uint32_t window_serial;  // that window's creation serial when the DC was made
  uint16_t pen;
  uint16_t brush;
  uint16_t font;
  uint16_t bitmap;         // selected bitmap (memory DCs)
  uint16_t palette;
  uint16_t own_bitmap;     // the 1 x 1 bitmap a memory DC was made with; 0 once deleted
  uint32_t text_colour;    // COLORREF
  uint32_t bk_colour;      // COLORREF
  uint16_t bk_mode;        // 1 TRANSPARENT, 2 OPAQUE
  uint16_t poly_fill_mode; // 1 ALTERNATE, 2 WINDING
  uint16_t text_align;     // TA_ flags as set
  int16_t x;               // current position of MoveTo and LineTo
  int16_t y;
  W16Region* clip_region;  // the paint clip (BeginPaint fills it); owned by the DC
};

// Draw into pixels[y * pitch + x] for (x, y) inside clip, and tag pixel (x, y) at
// tags[y * tag_pitch + x] when tags is set. A DC coordinate (u, v) lies at (origin_x + u,
// origin_y + v) on the store. Report what was drawn with w16_note_drawn_rect.
struct W16DrawTarget {
  uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t pitch;            // bytes per row
  int32_t monochrome;       // the store holds 1-bit values 0 and 1
  W16TagBlock* tags;        // chrome tags of the store, or null
  int32_t tag_pitch;        // tags per row
  int32_t origin_x;         // where the DC's (0, 0) lies on the store
  int32_t origin_y;
  W16Region clip;           // store coordinates, inside (0, 0, width, height)
  int32_t on_screen;        // the store is the screen
  W16Dc* dc;                // null for targets made without a DC
};
