// One overlay item as the zoom layer and the screen modules hand it to an instance's surface module
// (dos_frame.h keeps the list): what it draws, where, and where it shows.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct DosSurface;

inline constexpr int32_t kDosShowRects = 32;
inline constexpr int32_t kDosCutoutRects = 12;

// The caller fills a whole record; the list keeps a copy (not the surface or the palette).
struct DosOverlayItem {
  uint16_t key;         // identity within its layer
  uint8_t layer;        // 1 over the replica (DOS units), 2 over the host frame (host pixels)
  DosSurface* surface;  // alive while listed; not owned
  int32_t x;            // top-left corner, layer units
  int32_t y;
  uint8_t scale;        // layer units per DOS unit of the surface: 1 or 2
  uint8_t opaque_zero;  // colour 0 is drawn
  uint8_t visible;
  const uint8_t* own_palette;   // 256 x 8-bit red, green, blue instead of the layer's; not owned
  int32_t own_palette_counter;  // a change redraws the whole item
  int32_t show_count;           // 0 or less: shown everywhere; else inside the first min(n, 32)
  Rect show_rects[kDosShowRects];
  int32_t cutout_count;         // the first min(n, 12) are never drawn
  Rect cutout_rects[kDosCutoutRects];
};
