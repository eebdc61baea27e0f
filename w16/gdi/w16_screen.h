// The screen surface: the one 8-bit store that window and screen DCs draw into, its 256-entry
// palette, the record of what was drawn since the last frame and the flush that hands finished
// frames to the presentation controller and the host, at most once per 16,667 virtual
// microseconds. Also the screen's chrome tag planes and the small operations on them.
#pragma once
#include <cstdint>

#include "host/host_rect.h"
#include "w16/gdi/w16_draw_target.h"
#include "w16/gdi/w16_region.h"

struct W16TagBlock;

// Room of the pixel store, and so the entries of each screen tag plane.
inline constexpr int32_t kW16ScreenMaxWidth = 2726;
inline constexpr int32_t kW16ScreenMaxHeight = 1600;
inline constexpr int32_t kW16ScreenStartWidth = 640;
inline constexpr int32_t kW16ScreenStartHeight = 480;
// The game's table of the 20 static colours (red, green, blue, an unused flag byte each).
inline constexpr uint32_t kW16StaticColoursAddress = 0x12D00066;
// Frames are at least this far apart in virtual time, unless forced.
inline constexpr uint64_t kW16FrameIntervalUs = 16667;
inline constexpr int32_t kW16DirtyListMax = 8;
inline constexpr int32_t kW16LayerRectMax = 12;

// The flush state; drawing and the palette calls set it, the flush hands it out.
struct W16ScreenFlushState {
  int32_t dirty;                          // drawn since the last flush
  W16Rect dirty_rect;                     // union of what was drawn
  W16Rect dirty_list[kW16DirtyListMax];   // the same, as up to 8 merged rectangles
  int32_t dirty_count;
  int32_t palette_changed;                // the screen palette changed since the last flush
  int32_t palette_animated;               // ... through AnimatePalette alone
  uint8_t animated[256];                  // entries whose colour AnimatePalette changed
  int32_t presented_once;                 // a flush has handed out a frame
  uint64_t last_flush_us;                 // virtual time of the last flush
  int32_t pristine;                       // nothing marked dirty since start-up
  Rect layer_rects[kW16LayerRectMax];     // compose layers asked during the last damage scan
  int32_t layer_count;
  Rect layer_boxes[kW16LayerRectMax];     // animated pixels inside each layer
  Rect outside_box;                       // animated pixels outside every layer
};

// Start-up of the screen and its palette: the static colours from the game's table, 640 x 480
// filled with the desktop colour, pristine, and a first flush that is always due.
void w16_palette_start();

uint8_t* w16_screen_pixels();   // kW16ScreenMaxWidth x kW16ScreenMaxHeight bytes; pitch = width
uint8_t* w16_screen_palette();  // 256 x (red, green, blue)
int32_t w16_screen_width();
int32_t w16_screen_height();
W16ScreenFlushState& w16_screen_flush_state();

// The desktop colour (a COLORREF the window manager keeps; black at start).
uint32_t w16_desktop_colour();
void w16_set_desktop_colour(uint32_t colour);

// Records a drawn rectangle: clipped to the screen, merged into the dirty list and rectangle,
// reported as WindowEvent 22. A rectangle wholly outside the screen does nothing at all.
void w16_mark_screen_dirty(const W16Rect& rect);
// Adds a rectangle to a list of at most 8, merging touching ones (edges that meet count).
void w16_dirty_list_add(W16Rect* list, int32_t* count, const W16Rect& rect);
// Hands out a frame when something changed and, unless forced or first, when at least
// kW16FrameIntervalUs of virtual time passed since the last one.
void w16_flush_screen(int32_t force);
// Flush requests so far, due or not; the callers' tests read it.
extern uint32_t w16_flush_request_count;
// Chooses the vector scan of AnimatePalette's damage (when the processor has AVX2) or the table
// alone; returns whether the vector scan is now in use. Both find the same damage; tests and
// benchmarks switch to compare them.
bool w16_screen_select_vector_scan(bool wanted);
// Hands the current screen to the controller again without ending a frame.
void w16_present_screen();
// The damage of the coming frame (all zero for none).
Rect w16_screen_damage();
// Width 1..2726 and height 1..1600, else ignored. Keeps the shared top-left picture, fills the
// new area with the fill index and makes the whole screen dirty.
void w16_resize_screen(int32_t width, int32_t height, uint8_t fill_index);

// A target made of the screen alone: pitch = tag pitch = width, clip = the whole screen.
W16DrawTarget w16_screen_target();

// Chrome tags of the screen; every operation does nothing while tagging is off. Rectangles
// are clipped to the screen.
W16TagBlock* w16_screen_tag_record();  // null while tagging is off
uint32_t* w16_screen_tags();           // plane 0, null when not made yet
uint32_t* w16_screen_tags_plane1();
void w16_free_screen_tags();
void w16_tag_screen_rect(const W16Rect& rect, uint32_t element, int32_t origin_x, int32_t origin_y);
// Plane 0 of the rectangle becomes the value (0 clears); plane 1 is cleared.
void w16_fill_screen_tags(const W16Rect& rect, uint32_t value);
// Untagged pixels of the rectangle get 0x80000000 | their palette index; tagged ones stay.
void w16_colour_tag_screen_rect(const W16Rect& rect);
// Per row of the rectangle: its plane-0 tags, then its plane-1 tags (zeros for a missing plane
// or outside the screen). Null when the rectangle is empty, tagging is off or there is no plane.
// The caller frees the buffer with host_free.
uint32_t* w16_save_screen_tags(const W16Rect& rect);
// Puts tags saved for saved_rect back under rect (inside saved_rect) into each existing
// plane; a null buffer writes zeros.
void w16_restore_screen_tags(const uint32_t* buffer, const W16Rect& saved_rect, const W16Rect& rect);
// Tags the whole screen as "desktop" from (0, 0) while nothing has been drawn on it.
void w16_retag_pristine_screen();
