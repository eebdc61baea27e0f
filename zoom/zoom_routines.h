// What the lower layers call of the zoom layer over the map window. The zoom subsystem fills it
// once at start-up; until then every slot holds its least working body: the layer is not shown
// and the zoom stays at level 0.
#pragma once
#include <cstdint>

struct InputEvent;  // host/host_input.h; only pointers cross the table

struct Rect;

// STAND-IN(zoom): the zoom layer fills these.
inline void zoom_unset_reset() {}
inline int32_t zoom_unset_level() { return 0; }
inline int32_t zoom_unset_set_level(int32_t level) { return level == 0 ? 1 : 0; }
inline int32_t zoom_unset_layer_shown() { return 0; }
inline void zoom_unset_take_core_frame(const uint8_t*, int32_t, int32_t, const uint8_t*, const Rect*) {}
inline int32_t zoom_unset_layer_rects(int32_t, int32_t, Rect*, int32_t) { return 0; }
inline int32_t zoom_unset_largest_rect(int32_t, int32_t, Rect*) { return 0; }
inline int32_t zoom_unset_released_rect(Rect*) { return 0; }
inline void zoom_unset_compose(uint32_t*, int32_t, int32_t, const Rect*) {}
inline int32_t zoom_unset_zero() { return 0; }
inline void zoom_unset_nothing() {}
inline void zoom_unset_set_dos_instance(int32_t) {}
inline int32_t zoom_unset_command(int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
inline int32_t zoom_unset_point_on_map(int32_t, int32_t) { return 0; }
inline int32_t zoom_unset_ring_press(const InputEvent*, InputEvent*, int32_t) { return 0; }

inline int32_t zoom_unset_set_level_checked(int32_t level, int32_t, int32_t, int32_t, char* message,
                                            uint32_t message_size) {
  // STAND-IN(zoom): the zoom layer's checked level change replaces this refusal
  static constexpr char kText[] = "The map zoom is not part of this build.";
  if (message != nullptr && message_size != 0) {
    uint32_t n = 0;
    for (; kText[n] != 0 && n + 1 < message_size; ++n) message[n] = kText[n];
    message[n] = 0;
  }
  return level == 0 ? 1 : 0;
}

struct ZoomRoutines {
  // Clears all of the layer's state (once, when the styles are registered).
  void (*reset)() = zoom_unset_reset;
  // The map zoom level, -2 to 2 (0 normal), and its setter: 1 when accepted; 0 always is.
  int32_t (*level)() = zoom_unset_level;
  int32_t (*set_level)(int32_t level) = zoom_unset_set_level;
  int32_t (*layer_shown)() = zoom_unset_layer_shown;
  // Each core frame (8-bit pixels, size, 256 RGB triples, damage).
  void (*take_core_frame)(const uint8_t* pixels, int32_t width, int32_t height, const uint8_t* palette,
                          const Rect* damage) = zoom_unset_take_core_frame;
  // The layer's rectangles in client coordinates for a host frame of that size (the largest kept
  // beyond capacity); 0 when not shown, not laid out for that size or busy.
  int32_t (*layer_rects)(int32_t client_w, int32_t client_h, Rect* out, int32_t capacity) = zoom_unset_layer_rects;
  int32_t (*largest_rect)(int32_t client_w, int32_t client_h, Rect* out) = zoom_unset_largest_rect;
  // Once after the layer released an area of the presented surface: 1 with it.
  int32_t (*released_rect)(Rect* out) = zoom_unset_released_rect;
  // Draws the layer over the client rectangle of the target.
  void (*compose)(uint32_t* target, int32_t client_w, int32_t client_h, const Rect* r) = zoom_unset_compose;
  int32_t (*change_pending)() = zoom_unset_zero;
  void (*sync)() = zoom_unset_nothing;
  void (*set_dos_instance)(int32_t instance) = zoom_unset_set_dos_instance;
  // A host zoom action (3 in, 4 out, 5 normal) with its steps and anchor: non-zero when the layer
  // took it itself, 0 when the host is to report the new level.
  int32_t (*command)(int32_t action, int32_t steps, int32_t anchored, int32_t anchor_x, int32_t anchor_y) =
      zoom_unset_command;
  // 1 when a popup-mapped client point lies on the zoomable map: only there the wheel zooms.
  int32_t (*point_on_map)(int32_t x, int32_t y) = zoom_unset_point_on_map;
  // Input whose target is 4 (a point a region of the layer holds): the events the game gets.
  int32_t (*ring_press)(const InputEvent* event, InputEvent* out, int32_t capacity) = zoom_unset_ring_press;
  // Non-zero when no further zoom-in is possible (level 2, or the next level does not fit).
  int32_t (*in_blocked)() = zoom_unset_zero;
  // Start-up's level (-2..2) with three zeros: 1 when taken, else 0 with a sentence when message is
  // given; refuses unknown levels, zooming out below normal in 1:1 mode and maps too small.
  int32_t (*zoom_set_level)(int32_t level, int32_t a, int32_t b, int32_t c, char* message,
                            uint32_t message_size) = zoom_unset_set_level_checked;
};
inline ZoomRoutines zoom_routines;  // the table in force
