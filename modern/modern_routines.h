// What the lower layers call of the Modern compositor, its window layers, the Modern pack and
// the Modern startup screens. The Modern subsystem fills it once at start-up; until then every
// slot holds its least working body: the compositor is off and not ready with the status "no
// pack", the window layers are off (no side column), no startup screen runs and the pack has no cursor.
#pragma once
#include <cstdint>

// Only pointers cross the table.
struct Rect;
struct Surface;
struct PointerImage;

// A pack cursor picture; the pixels stay the pack's and last until its next cursor call.
struct PackCursorImage {
  uint32_t* pixels;  // 0x00RRGGBB, row after row
  int32_t width;
  int32_t height;
  int32_t hot_x;
  int32_t hot_y;
  double scale;  // the pack's pixels per host pixel
};

// The host's routine that takes a scaled cursor picture as the pack hands it out.
using HostScaledCursorRoutine = void (*)(const uint32_t* pixels, int32_t width, int32_t height, int32_t hot_x,
                                         int32_t hot_y, double scale);

// STAND-IN(modern): the compositor, its window layers, the pack and the startup screens fill these.
inline int32_t modern_unset_zero() { return 0; }
inline void modern_unset_nothing() {}
inline void modern_unset_set_flag(int32_t) {}
inline int32_t modern_unset_set_native_windows(int32_t) { return 1; }
inline const char* modern_unset_status_text() { return "no pack"; }
inline void modern_unset_layers_refresh(int32_t) {}
inline int32_t modern_unset_layer_client_rect(Rect*, int32_t) { return 0; }
inline int32_t modern_unset_layer_hit(int32_t, int32_t, int32_t, int32_t*, int32_t*, int32_t*) { return 0; }
inline int32_t modern_unset_side_width(int32_t* width) {
  *width = 0;
  return 0;
}
inline int32_t modern_unset_record_side_width() { return 0; }
inline int32_t modern_unset_size_differs(int32_t, int32_t) { return 0; }
inline int32_t modern_unset_propose_size(int32_t, int32_t, int32_t*, int32_t*) { return 0; }
inline int32_t modern_unset_load_chrome(const uint8_t*, uint32_t) { return 0; }
inline Surface* modern_unset_startup_surface(Rect*) { return nullptr; }
inline Surface* modern_unset_startup_frame() { return nullptr; }
inline int32_t modern_unset_startup_pointer(PointerImage*, int32_t*) { return 0; }
inline const char* modern_unset_screen_name() { return "game"; }
inline int32_t modern_unset_cursor_image(PackCursorImage*) { return 0; }
inline HostScaledCursorRoutine modern_unset_host_cursor_routine() { return nullptr; }
inline void modern_unset_set_cursor_state(int32_t, uint16_t) {}

struct ModernRoutines {
  // ---- the compositor
  // The Modern setting and its setter (the controller applies pending choices with it).
  int32_t (*compose_enabled)() = modern_unset_zero;
  void (*compose_set_enabled)(int32_t flag) = modern_unset_set_flag;
  // 1 when a pack is loaded and its provenance armed, so that the modern kind can be chosen.
  int32_t (*compose_ready)() = modern_unset_zero;
  // Why the Modern graphics cannot be used; "no pack" when no pack was found.
  const char* (*compose_status_text)() = modern_unset_status_text;
  // 1 while the compositor draws over the windows style.
  int32_t (*compose_is_on)() = modern_unset_zero;

  // ---- the window layers
  int32_t (*compose_layers_on)() = modern_unset_zero;
  void (*compose_layers_refresh)(int32_t graphics_kind) = modern_unset_layers_refresh;
  void (*compose_layers_reset)() = modern_unset_nothing;
  // The layers' client rectangles, at most capacity; the count.
  int32_t (*compose_layer_client_rect)(Rect* out, int32_t capacity) = modern_unset_layer_client_rect;
  // The layer and part under a point (layer -1: any); part 35 is a layer's client area.
  int32_t (*compose_layer_hit)(int32_t x, int32_t y, int32_t layer, int32_t* x_out, int32_t* y_out,
                               int32_t* part) = modern_unset_layer_hit;
  // 1 while the layers are active: native windows on, layers built, not suspended.
  int32_t (*compose_layers_active)() = modern_unset_zero;
  // 1 with the width of the side column while the layers are switched on and built, else 0.
  int32_t (*compose_layers_side_width)(int32_t* width) = modern_unset_side_width;
  // The side column's width as the layer record keeps it (its two widths added).
  int32_t (*compose_layers_record_side_width)() = modern_unset_record_side_width;
  int32_t (*compose_layers_size_differs)(int32_t width, int32_t height) = modern_unset_size_differs;
  int32_t (*compose_layers_propose_size)(int32_t width, int32_t height, int32_t* width_out,
                                         int32_t* height_out) = modern_unset_propose_size;
  int32_t (*compose_native_windows)() = modern_unset_zero;
  int32_t (*compose_set_native_windows)(int32_t flag) = modern_unset_set_native_windows;
  int32_t (*compose_load_chrome)(const uint8_t* bytes, uint32_t size) = modern_unset_load_chrome;

  // ---- the startup screens
  int32_t (*startup_active)() = modern_unset_zero;
  void (*startup_free)() = modern_unset_nothing;
  // The startup's 1280 x 800 picture, with its damage handed out and cleared, or without.
  Surface* (*startup_surface)(Rect* damage) = modern_unset_startup_surface;
  Surface* (*startup_frame)() = modern_unset_startup_frame;
  int32_t (*startup_pointer)(PointerImage* out, int32_t* changed) = modern_unset_startup_pointer;
  // "black", "intro", "menu", "birth", ... while the startup runs, else "game".
  const char* (*startup_screen_name)() = modern_unset_screen_name;

  // ---- the pack
  int32_t (*pack_cursor_image)(PackCursorImage* out) = modern_unset_cursor_image;
  HostScaledCursorRoutine (*pack_host_cursor_routine)() = modern_unset_host_cursor_routine;
  void (*pack_set_cursor_state)(int32_t cursor_kind, uint16_t cursor_id) = modern_unset_set_cursor_state;
  void (*pack_prov_reset)() = modern_unset_nothing;
};
inline ModernRoutines modern_routines;  // the table in force
