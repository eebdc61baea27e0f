// The map window's DOS-art surface put on the DOS engine's screen as an overlay over the window's
// visible area, the zoom layer's live view kept in step with it, and the engine's palette in the
// layer's colours.
#include <cstring>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "present/diag/mirror_covers.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/dos/zoom_dos_view.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/zoom_state.h"

namespace {



// Connects the zoom layer with the DOS engine's screen in both directions. zoom_dos_overlay_sync
// gives the engine the map window's surface as an overlay item and remembers that item, so an
// unchanged one is not sent again. zoom_dos_refresh goes the other way and refills the live view
// when something it was filled from has changed; zoom_grid_at then reads single pixels out of that
// view. zoom_dos_palette turns the engine's colours into the layer's and keeps them until the
// engine's change counter moves. The overlay item, its record and the palette persist between
// calls.
const DosEngineOps* dos_overlay_ops() { return dos_routines.current_ops(); }

// Looks the window up among entries of kind 2; zoom_dos_refresh uses kind 1 for bitmaps. Any
// missing step gives null, which callers treat as having no surface.
DosSurface* dos_overlay_window_surface(uint16_t window) {
  const DosEngineOps* ops = dos_overlay_ops();
  if (window == 0 || ops == nullptr || ops->bitmap_find == nullptr || ops->bitmap_surface == nullptr) return nullptr;
  const DosBitmapEntry* entry = ops->bitmap_find(ops->engine, 2, window, 0);
  return entry != nullptr ? ops->bitmap_surface(ops->engine, entry) : nullptr;
}

}  // namespace

void zoom_dos_overlay_sync() {
  const ZoomClipRecord* clip = zoom_map_window_clip();
  int32_t n = 0;
  const Rect* rects = mirror_current_rect(clip, &n);
  const ZoomMapWindow* w = zoom_map_window();
  if (w == nullptr || w->window == 0 || w->shown == 0 || w->minimised != 0 || w->width < 1 || w->height < 1 || n <= 0) {
    zoom_dos_overlay_release();
    return;
  }
  // Too many rectangles take the whole overlay off, as showing only the first ones would leave
  // parts of the window uncovered.
  if (n > kDosShowRects) {
    ++zoom_dos_paint_counters().dos_clip_over;
    zoom_dos_overlay_release();
    return;
  }
  DosSurface* surface = dos_overlay_window_surface(w->window);
  if (surface == nullptr) {
    zoom_dos_overlay_release();
    return;
  }
  // Zeroed so that the unused rectangle slots are equal in the comparison below.
  DosOverlayItem item{};
  item.key = w->window;
  item.layer = 2;
  item.surface = surface;
  item.x = w->x, item.y = w->y;
  item.scale = 1;
  item.opaque_zero = 1;
  item.visible = 1;
  item.show_count = n;
  for (int32_t i = 0; i < n; ++i) item.show_rects[i] = rects[i];
  // The cutouts are part of the item, so a change in them alone also leads to a new overlay.
  item.cutout_count = mirror_rect_hit(clip, item.cutout_rects, kDosCutoutRects);
  ZoomDosOverlayRecord& record = zoom_dos_overlay_record();
  // An overlay under another window's key would not be replaced by the new item, so it is taken
  // off first.
  if (record.active != 0 && record.key != item.key) zoom_dos_overlay_release();
  // The item holds only the surface's address, so the size is compared separately to notice a
  // surface resized in place.
  if (record.active != 0 && std::memcmp(&item, &zoom_dos_room().overlay_item, sizeof item) == 0 &&
      record.width == surface->width &&
      record.height == surface->height)
    return;
  // Not tested for null, as the surface above was found through the same table.
  const DosEngineOps* ops = dos_overlay_ops();
  if (ops->overlay_add == nullptr || ops->overlay_add(ops->engine, &item) < 0) {
    // With the record cleared, the next sync skips the comparison and tries again. The item is
    // remembered only after the engine has accepted it.
    record = ZoomDosOverlayRecord{};
    return;
  }
  record = ZoomDosOverlayRecord{1, item.key, surface->width, surface->height};
  zoom_dos_room().overlay_item = item;
  ++zoom_dos_paint_counters().dos_elem_sets;
}

void zoom_dos_overlay_drop() { zoom_dos_overlay_release(); }

void zoom_dos_overlay_drop_for(const DosSurface* surface) {
  // The active test is needed because overlay_item keeps its old contents after a failed add and
  // could still name this surface.
  if (zoom_dos_overlay_record().active != 0 && zoom_dos_room().overlay_item.surface == surface)
    zoom_dos_overlay_release();
}

void zoom_dos_refresh() {
  const ZoomMapWindow* w = zoom_map_window();
  if (zoom_level() == 0 || w == nullptr || w->window == 0 || w->width < 1 || w->height < 1 || dos_data_status() != 0) {
    zoom_dos_view_free();
    return;
  }
  const DosEngineOps* ops = dos_overlay_ops();
  const DosSurface* front = dos_overlay_window_surface(w->window);
  const DosSurface* back = nullptr;
  if (w->bitmap != 0 && ops != nullptr && ops->bitmap_find != nullptr && ops->bitmap_surface != nullptr)
    if (const DosBitmapEntry* e = ops->bitmap_find(ops->engine, 1, w->bitmap, 0)) back = ops->bitmap_surface(ops->engine, e);
  // A surface of another size is only counted; the view is filled all the same.
  for (const DosSurface* s : {front, back})
    if (s != nullptr && (s->width != w->width || s->height != w->height)) ++zoom_step_counters().dos_port_size;
  if (zoom_dos_view_alloc(w->width, w->height) == 0) return;
  const ZoomDosLiveView& v = zoom_dos_live_view();
  const int32_t boxes = ops != nullptr && ops->preskin_box_count != nullptr ? ops->preskin_box_count(ops->engine) : 0;
  // Addresses are compared before generations, so a surface that appeared, vanished or was
  // exchanged forces a refill, and a generation is read only from a surface that exists.
  if (v.valid != 0 && v.x == w->x && v.y == w->y && v.rect_count == w->visible_count && v.box_count == boxes &&
      v.front == front && v.back == back && (front == nullptr || front->generation == v.front_generation) &&
      (back == nullptr || back->generation == v.back_generation)) {
    // The rectangle counts already agree here; at most the first 64 rectangles are compared one by
    // one.
    const int32_t n = w->visible_count < 64 ? w->visible_count : 64;
    bool same = true;
    for (int32_t i = 0; i < n && same; ++i)
      same = v.rects[i].x0 == w->visible[i].x0 && v.rects[i].y0 == w->visible[i].y0 &&
             v.rects[i].x1 == w->visible[i].x1 && v.rects[i].y1 == w->visible[i].y1;
    if (same) return;
  }
  zoom_dos_view_fill(*w, front, back);
}

// When the engine has no palette to give, the colours and generation of the last conversion are
// returned, so the result is never null.
const uint32_t* zoom_dos_palette(uint32_t* generation) {
  const DosEngineOps* ops = dos_overlay_ops();
  DosScreen* screen = ops != nullptr && ops->back_screen != nullptr ? ops->back_screen(ops->engine) : nullptr;
  uint32_t g = 0;
  const uint8_t* rgb = screen != nullptr && ops->palette_rgb8_cached != nullptr
                           ? ops->palette_rgb8_cached(ops->engine, ops->colour_cycles != nullptr
                                                                       ? ops->colour_cycles(ops->engine)
                                                                       : nullptr,
                                                      &screen->palette, &g)
                           : nullptr;
  DosOverlayPalette& p = zoom_dos_room().overlay_palette;
  // The valid flag is needed besides the counter, since a cleared record could hold the same
  // generation as the engine.
  if (rgb != nullptr && (p.valid == 0 || p.generation != g)) {
    // Three bytes make one colour: 0x12, 0x34, 0x56 become 0x00123456.
    for (int32_t i = 0; i < 256; ++i)
      p.colours[i] = uint32_t{rgb[3 * i]} << 16 | uint32_t{rgb[3 * i + 1]} << 8 | rgb[3 * i + 2];
    p.generation = g;
    p.valid = 1;
    ++p.conversions;
  }
  if (generation != nullptr) *generation = p.generation;
  return p.colours;
}

uint32_t zoom_dos_palette_conversions() { return zoom_dos_room().overlay_palette.conversions; }

void zoom_dos_palette_clear() { zoom_dos_room().overlay_palette = DosOverlayPalette{}; }

int32_t zoom_dos_grid_ready() {
  const ZoomDosLiveView& v = zoom_dos_live_view();
  const ZoomMapView* view = zoom_view();
  return v.valid != 0 && v.pixels != nullptr && v.width == view->width && v.height == view->height ? 1 : 0;
}

// Has no checks of its own: it relies on zoom_dos_grid_ready having returned 1, so that pixels
// exist and the view's row length matches. With the view at (100, 40) and 320 wide, point (105,
// 42) is byte 2 * 320 + 5 = 645.
uint8_t zoom_grid_at(int32_t x, int32_t y) {
  const ZoomDosLiveView& v = zoom_dos_live_view();
  const ZoomMapView* view = zoom_view();
  return v.pixels[static_cast<size_t>(y - view->y) * v.width + (x - view->x)];
}
