// The highlight box on the game's small map around the area the zoom layer shows: where it stands
// on the small map, its outline with the copies either side of the small map's wrap edge, and the
// colour of the game's own view frame learned from the pixels its frame drawing left. It watches
// the game's drawing into the small map, patches the Windows style's picture there and tells the
// DOS instances the same box. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "zoom/layer/zoom_press.h"

struct WindowEvent;

struct ZoomBoxStats {
  uint32_t drawings;   // drawings into the small map other than its frame, kept as the game's image
  uint32_t frames;     // its frame drawings learned
  uint32_t patches;    // draws of the small map into the picture
  uint32_t unknown;    // frame pixels a draw met with no game image under them
  uint32_t no_screen;  // draws skipped: the picture's size was not the screen's
  int32_t box[4];      // the last drawn box
  uint32_t ink;        // pixels of the last draw in the box colour
  uint32_t hidden;     // frame pixels the last draw gave the game's image
  int32_t frame[4];    // the game's view frame
  int32_t image_x, image_y;  // where the small map shows square (0, 0)
  int32_t scale;
};

// From the layer's window events: the game's drawing into the small map.
void zoom_box_on_draw(const WindowEvent& event);
// From the frame capture with the frame's damage: the small map's pixels, then an update forced
// when the damage meets the small map.
void zoom_box_on_frame(const Rect* damage);
// Draws, moves or erases the box when what it shows changed.
void zoom_box_refresh();
// 1 with the box (small-map client pixels) while the small map is read and the layer gives one.
int32_t zoom_box_rect(Rect* out);
const ZoomBoxStats& zoom_box_stats();
// Frees the planes and forgets everything, the statistics included.
void zoom_box_release();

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
