// The highlight box on the game's small map around the area the zoom layer shows: where it stands
// on the small map, its outline with the copies either side of the small map's wrap edge, and the
// colour of the game's own view frame learned from the pixels its frame drawing left. Main thread
// only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "zoom/layer/zoom_press.h"

// The box in small-map client pixels, two wider and higher than the area for its outline; 0 when
// the level is 0, the layer does not follow the game, there is no mapping or the scale is not 1
// or 2.
int32_t zoom_box_compute(const ZoomSmallMap& map, Rect* out);
// Marks in mask (width x height, cleared first) the outline of box at -wrap, 0 and +wrap.
void zoom_box_mask(uint8_t* mask, int32_t width, int32_t height, const Rect& box, int32_t wrap);
// The colour most of the outline of frame (pixels pitch a row, clipped to bounds) shows, the lower
// index among equals; -1 when no outline pixel lies inside the bounds.
int32_t zoom_box_frame_colour(const uint8_t* pixels, int32_t pitch, const Rect& frame, const Rect& bounds);
// The lowest palette index nearest to white (0x00RRGGBB entries) by squared distance.
uint8_t zoom_nearest_white(const uint32_t* palette);
