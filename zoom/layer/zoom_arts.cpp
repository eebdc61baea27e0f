// What the layout, the renderer and the composition ask of the layer's other arts and caches:
// the SNES art and the Modern pixel cache. Until those steps are
// built each answers its least.
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"

// STAND-IN(zoom): no SNES art is handed over.
int32_t zoom_snes_handed_over() { return 0; }
int32_t zoom_snes_patch_ready(int32_t, int32_t) { return 0; }
uint8_t zoom_snes_pixel(int32_t, int32_t) { return 0; }
const uint32_t* zoom_snes_palette(int32_t* generation) {
  if (generation != nullptr) *generation = 0;
  return zoom_copy_palette();
}

// STAND-IN(zoom): no Modern pixel cache; the Modern pixel routine leaves the palette pixels.
int32_t zoom_cache_valid() { return 0; }
void zoom_cache_release() {}
void zoom_cache_forget(const Rect&) {}
void zoom_cache_mark_stale(const Rect&) {}
void zoom_cache_clear_states() {}
void zoom_cache_apply_pending() {}
int32_t zoom_cache_prepare() { return 0; }
void zoom_modern_row(uint32_t*, int32_t, int32_t, int32_t) {}
