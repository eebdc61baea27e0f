// What the lower layers call of the zoom layer over the map window. The zoom subsystem fills it
// once at start-up; until then every slot holds its least working body: the layer is not shown
// and the zoom stays at level 0.
#pragma once
#include <cstdint>

// STAND-IN(zoom): the zoom layer fills these.
inline void zoom_unset_reset() {}
inline int32_t zoom_unset_level() { return 0; }
inline int32_t zoom_unset_set_level(int32_t level) { return level == 0 ? 1 : 0; }
inline int32_t zoom_unset_layer_shown() { return 0; }

struct ZoomRoutines {
  // Clears all of the layer's state (once, when the styles are registered).
  void (*reset)() = zoom_unset_reset;
  // The map zoom level, -2 to 2 (0 normal), and its setter: 1 when accepted; 0 always is.
  int32_t (*level)() = zoom_unset_level;
  int32_t (*set_level)(int32_t level) = zoom_unset_set_level;
  int32_t (*layer_shown)() = zoom_unset_layer_shown;
};
inline ZoomRoutines zoom_routines;  // the table in force
