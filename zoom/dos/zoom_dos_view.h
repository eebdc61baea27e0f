// The zoom layer's DOS mode: the live view (the DOS engine's pixels under the map window), the
// unit blink on the DOS engine's map picture, the rectangles covering the map and the overlay
// record's mode and release. Main thread only.
#pragma once
#include <cstdint>

#include "host/host_rect.h"

struct DosSurface;
struct ViewMapping;
struct ZoomMapWindow;

// The map window's DOS pixels as last filled, and what that fill saw.
struct ZoomDosLiveView {
  uint8_t* pixels;  // width x height
  uint8_t* row;     // width
  int32_t width, height;
  int32_t valid;
  const DosSurface* front;
  const DosSurface* back;
  int32_t front_generation, back_generation;
  int32_t x, y, rect_count;
  Rect rects[64];
  int32_t box_count;
};
const ZoomDosLiveView& zoom_dos_live_view();

// Keeps a view of this size (1); else a fresh one of w x h (1 when allocated, 0 otherwise).
int32_t zoom_dos_view_alloc(int32_t w, int32_t h);
// Brings the view up to date from the map window's record (its position, rows and visible
// rectangles, screen pixels), the window's DOS surface (front, client pixels) and the map's
// off-screen DOS surface (back): back under front, front only inside the visible rectangles and
// outside the DOS boxes of layer 1. Changed rows count "dos_fills" and, in DOS art, are handed to
// the layer as world rectangles.
void zoom_dos_view_fill(const ZoomMapWindow& request, const DosSurface* front, const DosSurface* back);
// 1 when the view is valid, of the zoom view's size and the world point lies in the zoom view.
int32_t zoom_dos_view_covers(int32_t x, int32_t y);
void zoom_dos_view_free();

// The square of a unit without and with it, and where it lies on the map's off-screen bitmap.
struct UnitSquareImages {
  int32_t valid, x, y;
  int16_t rect[4];  // left, top, right, bottom, clipped to the map window's client bounds
  uint8_t without_unit[1024], with_unit[1024];
};
static_assert(sizeof(UnitSquareImages) == 2068, "the provider's record");
int32_t pmap_unit_square_images(int32_t nation, int32_t unit, UnitSquareImages* out);

struct ZoomBlinkState {
  uint8_t active, stale;
  int32_t nation, slot;
  UnitSquareImages images;
  uint32_t starts, captures, redraws, stops;
};
ZoomBlinkState& zoom_blink_state();
// Follows a unit of nation 0-7, slot 0-127 while the DOS data is usable.
void zoom_blink_start(int32_t nation, int32_t slot);
// The game drew the map: take the unit's images again before the next redraw.
void zoom_blink_note_redraw();
// Shows the DOS engine's blink phase on its map picture; 1 when pixels changed. Ends the blink
// when the engine no longer blinks that unit.
int32_t zoom_blink_redraw();
// One of the images (phase 1: without the unit) put in its place on the bitmap, within its
// rectangle and the bitmap, only the rows that differ; 1 and their rectangle handed on when any did.
int32_t zoom_blink_put(const UnitSquareImages& im, int32_t phase, DosSurface* s);
// The state and its counters cleared.
void zoom_blink_clear();

// Up to min(n, 16) rectangles in client pixels that cover the map: the window layers' while they
// are active, else the DOS engine's boxes; empty ones dropped.
int32_t zoom_map_visible_rects(const ViewMapping* mapping, Rect* out, int32_t n);

// The overlay the zoom layer shows on the DOS engine: in use, its key (the map window), the size
// of the surface it showed.
struct ZoomDosOverlayRecord {
  int32_t active;
  uint16_t key;
  int32_t width, height;
};
ZoomDosOverlayRecord& zoom_dos_overlay_record();
// 1 while the DOS data is usable and the DOS engine presents in its overlay mode (2).
int32_t zoom_dos_overlay_mode();
// Takes the overlay off the engine ("dos_elem_removes") and clears the record; quietly: uncounted.
void zoom_dos_overlay_release();
void zoom_dos_overlay_release_quietly();
// The DOS state cleared for another instance: the overlay record (its item left to the engine),
// the blink with its counters and the live view.
void zoom_dos_reset();
