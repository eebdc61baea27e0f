// What the controller calls of the host window to put its pictures and pointers on the screen.
// The host window fills the table when it is made; until then nothing reaches a screen.
#pragma once
#include <cstdint>

inline void host_present_unset_rect(int32_t, int32_t, int32_t, int32_t, const uint32_t*, int32_t, int32_t) {}
inline void host_present_unset_cursor_image(const uint32_t*, int32_t, int32_t, int32_t, int32_t) {}
inline void host_present_unset_cursor_resource(const uint8_t*, uint32_t, uint16_t) {}

inline constexpr uint16_t kHostArrowCursor = 0x7F00;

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
