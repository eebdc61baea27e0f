// What the layout, the renderer and the composition ask of the layer's other arts and caches:
// the DOS live view and palette. Until that step is built it answers its least; the Modern pixel
// cache is zoom_modern.cpp's, the SNES art zoom_snes.cpp's.
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"

// STAND-IN(zoom): the DOS art's colours are the window copy's.
const uint32_t* zoom_dos_palette(int32_t* generation) {
  if (generation != nullptr) *generation = 0;
  return zoom_copy_palette();
}
