// The zoom layer's window background in the Modern style: the pack's first window picture for the
// game's main window, tiled over the zoom picture at the view's scale. A still picture is kept as
// premultiplied colours so that the row painter does not decode it per pixel; an animated one is
// sampled at the animation clock.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_zoom_entries.h"
#include "modern/pack/pack_routines.h"
#include "present/pres_view.h"

namespace {

void zbg_cache_drop() {
  ComposeRecord& rec = compose_self();
  std::free(rec.zbg_cache.pixels);
  rec.zbg_cache = ZbgCache{nullptr, -1, 0, 0, nullptr};
}

uint32_t zbg_premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  if (a == 255) return argb & 0xFFFFFFu;
  uint32_t out = 0;
  for (int32_t shift = 0; shift <= 16; shift += 8) out |= (((argb >> shift & 0xFF) * a + 127) / 255) << shift;
  return out;
}

// The tiled position along one axis: trunc(v - trunc(v / n) x n) taken modulo n.
int32_t zbg_wrap(double v, int32_t n) {
  const int64_t t = static_cast<int64_t>(v - std::trunc(v / n) * n);
  return static_cast<int32_t>(((t % n) + n) % n);
}

bool zbg_is_single(const PackWindowPicture* m) { return m->frames.count <= 1; }

int32_t zbg_still_image(const PackWindowPicture* m) { return m->frames.count == 1 ? m->frames.images[0] : m->image; }

// The first window picture of the game's main window (any kind or the window kind, number 0 or any).
const PackWindowPicture* zbg_choose(const PackState* pack) {
  for (int32_t i = 0; i < pack->window_picture_count; ++i) {
    const PackWindowPicture& w = pack->window_pictures[i];
    if (w.kind != -1 && w.kind != 4) continue;
    if (w.number != 0 && w.number != -1) continue;
    if (w.text != nullptr && w.text[0] != 0 && std::strcmp(w.text, "QOR") != 0) continue;
    return &w;
  }
  return nullptr;
}

}  // namespace

void compose_zoom_prepare(const ViewMapping* view) {
  ComposeRecord& rec = compose_self();
  rec.zbg_material.material = nullptr;
  const PackState* pack = pack_routines.get();
  rec.zbg_material.pack = pack;
  if (pack == nullptr || view == nullptr || view->out_w <= 0 || view->out_h <= 0 || view->src_w <= 0 ||
      view->src_h <= 0 || pack->materials[0] >= 0)
    return;
  const PackWindowPicture* m = zbg_choose(pack);
  if (m == nullptr) return;
  rec.zbg_material.factor_x = double(view->src_w) / view->out_w;
  rec.zbg_material.factor_y = double(view->src_h) / view->out_h;
  rec.zbg_material.tiling_x = m->scale_x > 0 ? m->scale_x * rec.zbg_material.factor_x : 1.0;
  rec.zbg_material.tiling_y = m->scale_y > 0 ? m->scale_y * rec.zbg_material.factor_y : 1.0;
  // A cache from another pack may name the same image index for another picture.
  if (rec.zbg_cache.image >= 0 && rec.zbg_cache.pack != pack) zbg_cache_drop();
  if (zbg_is_single(m) && zbg_still_image(m) != rec.zbg_cache.image) {
    zbg_cache_drop();
    PackImage im{};
    const int32_t image = zbg_still_image(m);
    if (pack_routines.image(image, &im) == 0 && im.pixels != nullptr && im.width > 0 && im.height > 0) {
      const size_t n = size_t(im.width) * size_t(im.height);
      auto* pixels = static_cast<uint32_t*>(std::malloc(n * sizeof(uint32_t)));
      if (pixels != nullptr) {
        for (size_t i = 0; i < n; ++i) pixels[i] = zbg_premultiply(im.pixels[i]);
        rec.zbg_cache = ZbgCache{pack, image, im.width, im.height, pixels};
      }
    }
  }
  rec.zbg_material.material = m;
}

int32_t compose_zoom_background(int32_t x, int32_t y, uint32_t* colour) {
  ComposeRecord& rec = compose_self();
  const PackWindowPicture* m = rec.zbg_material.material;
  const PackState* pack = pack_routines.get();
  if (m == nullptr || pack == nullptr || pack != rec.zbg_material.pack) return 0;
  if (zbg_is_single(m) && rec.zbg_cache.pixels != nullptr && rec.zbg_cache.image == zbg_still_image(m)) {
    const int32_t px = zbg_wrap(x * rec.zbg_material.tiling_x, rec.zbg_cache.width);
    const int32_t py = zbg_wrap(y * rec.zbg_material.tiling_y, rec.zbg_cache.height);
    *colour = rec.zbg_cache.pixels[size_t(py) * size_t(rec.zbg_cache.width) + size_t(px)];
    return 1;
  }
  const int32_t image = pack_routines.frame_image(&m->frames, m->image, rec.anim_clock, 0);
  PackImage im{};
  if (pack_routines.image(image, &im) != 0 || im.pixels == nullptr || im.width <= 0 || im.height <= 0) return 0;
  const int32_t px = zbg_wrap(x * rec.zbg_material.tiling_x, im.width);
  const int32_t py = zbg_wrap(y * rec.zbg_material.tiling_y, im.height);
  *colour = zbg_premultiply(im.pixels[size_t(py) * size_t(im.width) + size_t(px)]);
  return 1;
}

void compose_zoom_background_free() {
  zbg_cache_drop();
  compose_self().zbg_material = ZbgMaterial{};
}
