// Host cursors: the pointer pictures that come in at game size (a presentation's picture, the
// game's cursor resource, a system cursor, a Modern pack cursor) turned into system cursors at
// the factor the picture is shown at, rebuilt when that factor changes, and the choice between
// the current host cursor and the game's own cursor over the click regions. The scaling is
// portable; the system's cursors are made through HostCursorOps (win/, least bodies in posix/).
#pragma once
#include <cstdint>
#include <vector>

// A cursor picture ready for the system: 0xAARRGGBB pixels and, per pixel, 1 where the AND
// mask is set (empty: an all-zero mask, the alpha channel decides).
struct HostCursorPicture {
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> mask;
  int32_t width = 0;
  int32_t height = 0;
  int32_t hot_x = 0;
  int32_t hot_y = 0;
};

// ---- the platform beneath; tests assign their own routines and put the default back after.
struct HostCursorOps {
  // A system cursor of the picture, or null.
  void* (*from_picture)(const HostCursorPicture& picture);
  // A system cursor of cursor-resource bytes (an RT_CURSOR entry) at the size asked, or null.
  void* (*from_resource)(const uint8_t* resource, uint32_t size, int32_t width, int32_t height);
  // A system cursor by its id (kHostArrowCursor ...), or null; never destroyed.
  void* (*system)(uint16_t id);
  void (*destroy)(void* cursor);
  // Shows the cursor now (null: no pointer).
  void (*show)(void* cursor);
  // Where the pointer is: 1 over the host window's client area, 2 over a mirrored window of the
  // native-window mode or while such a window or the host window holds the capture, else 0.
  int32_t (*pointer_over)();
  // 1 with the pointer's position in the host window's client coordinates; 0 when unreadable.
  int32_t (*pointer_position)(int32_t* x, int32_t* y);
};
const HostCursorOps& host_cursor_ops_default();
HostCursorOps& host_cursor_ops();

// ---- the portable scaling
// A 32-bit picture scaled by fx / scale and fy / scale, each target pixel the alpha-weighted
// average of its source block; 0 when the result would be empty or larger than 256 x 256.
int32_t host_cursor_scale_pixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                                 int32_t hot_y, double scale, int32_t fx, int32_t fy, HostCursorPicture* out);
// A presentation's picture with each pixel repeated fx x fy times: any alpha bit makes a pixel
// opaque, the rest is transparent.
void host_cursor_enlarge_picture(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                                 int32_t fx, int32_t fy, HostCursorPicture* out);
// A plain monochrome cursor resource enlarged by fx, fy into out (both masks, the hot spot and
// the sizes scaled) with its new width and height; 0 for any other resource.
int32_t host_cursor_enlarge_resource(const uint8_t* resource, uint32_t size, int32_t fx, int32_t fy,
                                     std::vector<uint8_t>* out, int32_t* width, int32_t* height);

// ---- cursors from pictures and resources
void* host_cursor_from_pixels(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                              double scale, int32_t fx, int32_t fy);
// Any resource that is not a plain monochrome cursor goes to the system at 32 fx by 32 fy.
void* host_icon_from_resource(const uint8_t* resource, uint32_t size, int32_t fx, int32_t fy);

// ---- the cursor state
// The game's cursor resource (copied when above 4 bytes), else the system cursor id, else hidden.
void host_set_cursor_resource(const uint8_t* resource, uint32_t size, uint16_t id);
// A presentation's pointer picture (alpha in bits 24-31); null or a size outside 1-256 hides.
void host_set_cursor_image(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y);
// A Modern pack cursor at game size with its scale; the same picture again is ignored.
void host_set_cursor_scaled(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x, int32_t hot_y,
                            double scale);
void host_rebuild_cursor();
// After a resize or a layout change: rebuild when the factors changed, then refresh the pointer.
void host_cursor_rescale();
// The game's special cursor at the view factors (cached), or null.
void* host_game_cursor();
// The cursor for a client point as the pump chooses it; set when force or when its kind
// (game cursor or not) changed.
void host_cursor_for_point(int32_t x, int32_t y, int32_t force);
// The pump's refresh after a layout change: chooses for the pointer when it is over the host
// window or a mirrored window, setting only a changed kind.
void host_cursor_refresh();
// The pump's upkeep once its queue is empty: a new layout refreshes the pointer.
void host_cursor_after_pump();
// The window's WM_SETCURSOR over the client area: chosen for the pointer and set every time.
void host_cursor_on_set_cursor();
// The current host cursor (null when hidden or when it could not be built).
void* host_current_cursor();
// The arrow as the current host cursor, every source and the cache dropped (window creation).
void host_cursor_reset();
