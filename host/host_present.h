// What the controller calls of the host window to put its pictures and pointers on the screen.
// The host window fills the table when it is made; until then nothing reaches a screen.
#pragma once
#include <cstdint>

inline void host_present_unset_rect(int32_t, int32_t, int32_t, int32_t, const uint32_t*, int32_t, int32_t) {}
inline void host_present_unset_cursor_image(const uint32_t*, int32_t, int32_t, int32_t, int32_t) {}
inline void host_present_unset_cursor_resource(const uint8_t*, uint32_t, uint16_t) {}

inline constexpr uint16_t kHostArrowCursor = 0x7F00;

// A pack cursor picture; the pixels stay the pack's and last until its next cursor call.
struct PackCursorImage {
  uint32_t* pixels;  // 0xAARRGGBB, row after row
  int32_t width;
  int32_t height;
  int32_t hot_x;
  int32_t hot_y;
  double scale;  // the pack's pixels per host pixel
};

// The host's routine that takes a scaled cursor picture as the Modern pack hands it out.
using HostScaledCursorRoutine = void (*)(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                                         int32_t hot_y, double scale);
// The host's glyph source for fonts the Modern pack carries as data: one code page 1252
// character drawn into a cell_width x cell_height coverage image at the baseline; 0 with out
// filled, -1 on failure.
using HostGlyphRasterizer = int32_t (*)(void* context, const uint8_t* font, uint64_t size_bytes, const char* face,
                                        int32_t weight, uint8_t character, int32_t cell_width, int32_t cell_height,
                                        int32_t baseline_y, uint8_t* out);

struct HostPresentRoutines {
  // Copies the client rectangle [x0, x1) x [y0, y1) of the host frame into the window; the
  // picture the controller presented (0x00RRGGBB, width x height) rides along for the host's
  // dumps and native windows. An empty rectangle paints nothing.
  void (*present_rect)(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint32_t* pixels, int32_t width,
                       int32_t height) = host_present_unset_rect;
  // A presentation's pointer picture (0x00RRGGBB) with its hot spot.
  void (*set_cursor_image)(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                           int32_t hot_y) = host_present_unset_cursor_image;
  // The game's cursor resource (size above 4), else the system cursor id (kHostArrowCursor).
  void (*set_cursor_resource)(const uint8_t* resource, uint32_t size, uint16_t id) = host_present_unset_cursor_resource;
};
inline HostPresentRoutines host_present_routines;  // the table in force
