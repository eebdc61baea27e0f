// What the layout, the renderer and the composition ask of the layer's other arts and caches:
// the DOS live view and palette and the SNES art. Until those steps are built each answers its
// least; the Modern pixel cache is zoom_modern.cpp's.
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"

// STAND-IN(zoom): the DOS art's colours are the window copy's.
const uint32_t* zoom_dos_palette(int32_t* generation) {
  if (generation != nullptr) *generation = 0;
  return zoom_copy_palette();
}

// STAND-IN(zoom): no SNES art is handed over.
int32_t zoom_snes_handed_over() { return 0; }
int32_t zoom_snes_patch_ready(int32_t, int32_t) { return 0; }
uint8_t zoom_snes_pixel(int32_t, int32_t) { return 0; }
const uint32_t* zoom_snes_palette(int32_t* generation) {
  if (generation != nullptr) *generation = 0;
  return zoom_copy_palette();
}
