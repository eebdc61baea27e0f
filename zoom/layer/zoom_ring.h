// The pictures of the whole world the reduced levels draw from: one in the game's art (32 x 32 a
// square, with an optional tag image while the Modern pack draws map squares) and one in DOS art
// (16 x 16 a square, on a surface of the current DOS engine instance). Each is repainted only
// where a square's look or a city label changed. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "zoom/zoom_routines.h"

struct DosSurface;

inline constexpr int32_t kZoomRingWidth = 2560, kZoomRingHeight = 1600;
inline constexpr int32_t kZoomRingDosWidth = 1280, kZoomRingDosHeight = 800;
inline constexpr int32_t kZoomRingLabels = 128;

struct ZoomRingLabel {
  int16_t x, y;
  int32_t left, right;  // world pixels
  char name[32];        // always terminated
};

struct ZoomDosRingLabel {
  int16_t x, y;
  int32_t left, top, right, bottom;  // DOS-ring pixels; all 0 when it could not be measured
  char name[32];
  uint8_t zero;
};

// The city labels of the snapshot in square order (x, then y), at most 128.
int32_t zoom_city_labels(const WorldSnapshot* s, ZoomRingLabel* out);

void zoom_ring_refresh();
void zoom_ring_refresh_for(int32_t art);
void zoom_ring_free();
// The Windows picture's work: 0 when nothing needed painting.
void zoom_ring_update();
// The DOS picture's work over the snapshot; the squares painted.
int32_t zoom_ring_dos_update(const WorldSnapshot* s, int32_t full);
uint32_t zoom_ring_tag(int32_t x, int32_t y);

// What the tests look at: the pictures, the dirty flags of the last update (index x * 50 + y), the
// current labels.
const uint8_t* zoom_ring_picture();
const uint32_t* zoom_ring_tags();
const DosSurface* zoom_ring_dos_surface();
const uint8_t* zoom_ring_dirty();
const uint8_t* zoom_ring_dos_dirty();
const ZoomRingLabel* zoom_ring_labels(int32_t* count);
const ZoomDosRingLabel* zoom_ring_dos_labels(int32_t* count);
