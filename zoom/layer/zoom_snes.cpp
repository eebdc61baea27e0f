// The SNES art of the zoom layer: the SNES presentation renders the world itself and hands over a
// picture of the whole world and a live patch of what its play screen shows; the layer keeps a
// copy of that record, turns its changes into redraw requests and samples it for the renderer.
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/zoom_routines.h"
#include "zoom/zoom_state.h"

namespace {

ZoomSnesRoom& snes_room() { return zoom_state().snes; }

}  // namespace

namespace {


}  // namespace

void zoom_snes_art(const ZoomSnesArt* record) {
  const ZoomSnesArt was = snes_room().art;
  const int32_t was_present = snes_room().present;
  snes_room().art = record != nullptr ? *record : ZoomSnesArt{};
  snes_room().present = record != nullptr ? 1 : 0;
  const ZoomSnesArt& now = snes_room().art;
  ZoomLayerState& z = zoom_layer();
  // The layout checks the patch against the map window before it shows SNES art.
  if (snes_room().present != was_present || now.patch != was.patch || now.patch_w != was.patch_w ||
      now.patch_h != was.patch_h)
    z.layout_needed = 1;
  if (z.active == 0 || z.art != kZoomArtSnes) return;
  if (now.world != was.world || now.fill != was.fill) {
    zoom_request_whole("zoom layer snes");
    return;
  }
  if (now.patch == was.patch && now.patch_x == was.patch_x && now.patch_y == was.patch_y &&
      now.patch_w == was.patch_w && now.patch_h == was.patch_h)
    return;
  if (was.patch != nullptr)
    zoom_snes_redraw(was.patch_x, was.patch_y, was.patch_x + was.patch_w, was.patch_y + was.patch_h, 1);
  if (now.patch != nullptr)
    zoom_snes_redraw(now.patch_x, now.patch_y, now.patch_x + now.patch_w, now.patch_y + now.patch_h, 1);
}

void zoom_snes_redraw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t wrap) {
  const ZoomLayerState& z = zoom_layer();
  if (z.active == 0 || z.art != kZoomArtSnes || z.mapping.valid == 0 || x0 >= x1 || y0 >= y1) return;
  zoom_invalidate_world_at(x0, y0, x1, y1, wrap);
}

int32_t zoom_snes_handed_over() { return snes_room().present; }

int32_t zoom_snes_patch_ready(int32_t width, int32_t height) {
  const ZoomSnesArt& a = snes_room().art;
  return snes_room().present != 0 && a.patch != nullptr && a.patch_w == width && a.patch_h == height ? 1 : 0;
}

uint8_t zoom_snes_pixel(int32_t x, int32_t y) {
  const ZoomSnesArt& a = snes_room().art;
  if (a.patch != nullptr && x >= a.patch_x && int64_t(x) < int64_t(a.patch_x) + a.patch_w && y >= a.patch_y &&
      int64_t(y) < int64_t(a.patch_y) + a.patch_h)
    return a.patch[int64_t(y - a.patch_y) * a.patch_w + (x - a.patch_x)];
  if (y >= 0 && y <= 1599 && a.world != nullptr) {
    const int64_t folded = int64_t(x) - zoom_div_floor(x, 2560) * 2560;
    return a.world[int64_t(y) * 2560 + folded];
  }
  return a.fill;
}

const uint32_t* zoom_snes_palette(int32_t* generation) {
  if (generation != nullptr) *generation = snes_room().art.palette_generation;
  return snes_room().art.palette != nullptr ? snes_room().art.palette : zoom_copy_palette();
}
