// What w16's graphics report to the presentation controller: the DrawRecord of every drawing
// call and the numbers that tell the reports apart. They live here, below the controller,
// because w16 makes them; the controller's routine table carries them upward.
#pragma once
#include <cstdint>

#include "w16/gdi/w16_region.h"

// The kind of a drawing report: the GDI call, or which part of the window manager drew.
enum DrawKind : uint16_t {
  kDrawFillRect = 1,
  kDrawFrameRect = 2,
  kDrawLineTo = 3,
  kDrawPolyline = 4,
  kDrawPolygon = 5,
  kDrawSetPixel = 6,
  kDrawBitBlt = 7,
  kDrawTextOut = 8,
  kDrawText = 9,
  kDrawControl = 10,    // standard-control painting
  kDrawFrame = 11,      // frames, skin and tracking outlines
  kDrawSaveUnder = 12,  // a screen area restored from under a closed popup
  kDrawDesktop = 13,
};

// What a drawing report carries (WindowEvent 21). Listeners know its fields by other names: the
// op is `kind`, to-screen `on_screen`, the value `rop_or_colour`, the source origin `source_x` and
// `source_y`; the rectangle argument, the point, the source DC and the source bitmap lie in `args`.
struct DrawRecord {
  uint16_t kind;             // a DrawKind
  uint16_t dc;
  uint8_t on_screen;
  uint16_t bitmap;           // selected into a memory DC, else 0
  W16Rect drawn;             // zero when nothing was drawn
  int16_t args[8];           // argument words 1 to 8; each kind says which it fills
  uint8_t source_on_screen;
  int16_t source_x;
  int16_t source_y;
  uint32_t rop_or_colour;
  uint32_t text_colour;
  uint32_t bk_colour;
  uint16_t bk_mode;
  uint16_t text_align;
  uint16_t font;
  uint16_t brush;
  uint16_t pen;
  uint16_t draw_mode;        // 13 (R2_COPYPEN) for every w16 call
  uint32_t string;           // far address of the text, 0 for none
  uint16_t count;
  uint16_t format;
  const int16_t* points;     // x, y pairs, owned by the caller for the call's duration
  uint16_t point_count;
};

// WindowEvent numbers of the graphics reports; a palette report names its event by number.
enum CoreEvent : uint32_t {
  kCoreEventDraw = 21,
  kCoreEventDamage = 22,
  kCoreEventBitmap = 23,
  kCoreEventAnimatePalette = 24,
  kCoreEventRealizePalette = 25,
  kCoreEventSelectPalette = 26,
  kCoreEventCreatePalette = 27,
};

// Bitmap report kinds (WindowEvent 23).
enum CoreBitmapReport : uint16_t {
  kCoreBitmapCreated = 1,
  kCoreBitmapChanged = 2,
  kCoreBitmapDeleted = 3,
  kCoreBitmapDrawn = 4,
};
