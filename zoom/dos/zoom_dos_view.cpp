// The zoom layer's DOS mode: its copy of the DOS engine's pixels under the map window (the live
// view the composition reads), the game's blinking unit redrawn on the DOS engine's map picture,
// the rectangles that cover the map, and the overlay record's mode and release.
#include "zoom/dos/zoom_dos_view.h"

#include <cstring>
#include <new>

#include "dos/dos_routines.h"
#include "formats/dos/dosfmt_data.h"
#include "modern/layers/layers.h"
#include "present/pres_view.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/layer/zoom_steps.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/zoom_state.h"

namespace {


// Keeps the DOS mode's live pixel copy, blink and overlay record, all held in zoom_dos_room().
// zoom_dos_view_alloc has to size the copy before zoom_dos_view_fill can merge the back and front
// surfaces into it, row by row, and invalidate the world area that changed. A blink is armed by
// zoom_blink_start and marked stale by zoom_blink_note_redraw; zoom_blink_redraw then follows the
// engine's phase and takes new images when stale. Engine entries are checked for null before they
// are called.
const DosEngineOps* dos_view_ops() { return dos_routines.current_ops(); }

// Bounding box of r and the new area; an empty r is replaced, so its zeros don't pull the box to
// the corner. The new area itself is not checked, so callers pass non-empty ones.
void dos_view_grow(Rect* r, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  if (r->x0 >= r->x1 || r->y0 >= r->y1) {
    *r = Rect{x0, y0, x1, y1};
    return;
  }
  r->x0 = x0 < r->x0 ? x0 : r->x0, r->y0 = y0 < r->y0 ? y0 : r->y0;
  r->x1 = x1 > r->x1 ? x1 : r->x1, r->y1 = y1 > r->y1 ? y1 : r->y1;
}

// Ends the blink but carries its four counters over, unlike zoom_blink_clear, which zeroes them
// too.
void dos_view_clear_blink() {
  const ZoomBlinkState kept = zoom_dos_room().blink;
  zoom_dos_room().blink = ZoomBlinkState{};
  zoom_dos_room().blink.starts = kept.starts, zoom_dos_room().blink.captures = kept.captures;
  zoom_dos_room().blink.redraws = kept.redraws, zoom_dos_room().blink.stops = kept.stops;
}

}  // namespace

const ZoomDosLiveView& zoom_dos_live_view() { return zoom_dos_room().live; }
ZoomBlinkState& zoom_blink_state() { return zoom_dos_room().blink; }
ZoomDosOverlayRecord& zoom_dos_overlay_record() { return zoom_dos_room().overlay; }

int32_t zoom_dos_view_alloc(int32_t w, int32_t h) {
  ZoomDosLiveView& v = zoom_dos_room().live;
  // A matching size keeps the buffers and their contents, so the next fill still compares against
  // the last picture. Any other size starts over with valid at 0.
  if (v.pixels != nullptr && v.row != nullptr && v.width == w && v.height == h) return 1;
  zoom_dos_view_free();
  if (w <= 0 || h <= 0) return 0;
  v.pixels = new (std::nothrow) uint8_t[static_cast<size_t>(w) * static_cast<size_t>(h)];
  v.row = new (std::nothrow) uint8_t[static_cast<size_t>(w)];
  // Either buffer may have failed; the free releases the one that succeeded, and the size is
  // recorded only when both exist.
  if (v.pixels == nullptr || v.row == nullptr) {
    zoom_dos_view_free();
    return 0;
  }
  v.width = w, v.height = h;
  return 1;
}

// Resetting the record clears the pointers too, so a repeated call deletes null, which does
// nothing.
void zoom_dos_view_free() {
  delete[] zoom_dos_room().live.pixels;
  delete[] zoom_dos_room().live.row;
  zoom_dos_room().live = ZoomDosLiveView{};
}

void zoom_dos_view_fill(const ZoomMapWindow& request, const DosSurface* front, const DosSurface* back) {
  ZoomDosLiveView& v = zoom_dos_room().live;
  if (v.pixels == nullptr || v.row == nullptr) return;
  const DosEngineOps* ops = dos_view_ops();
  Rect boxes[12];
  int32_t box_count = ops != nullptr && ops->preskin_box_rects != nullptr
                          ? ops->preskin_box_rects(ops->engine, 1, boxes, 12)
                          : 0;
  box_count = box_count < 0 ? 0 : box_count > 12 ? 12 : box_count;
  // A negative count reads all 64 rectangles, and a larger one is cut to 64. The unclamped count
  // is what the view records below.
  const int32_t rect_count = request.visible_count < 0 ? 64 : request.visible_count > 64 ? 64 : request.visible_count;
  Rect changed{0, 0, 0, 0};
  for (int32_t r = 0; r < v.height; ++r) {
    uint8_t* row = v.row;
    uint8_t* seen = v.pixels + static_cast<size_t>(r) * v.width;
    // Each row is built in v.row on top of the last picture, so pixels that neither surface
    // supplies keep their old value, or 0 on the first fill.
    if (v.valid != 0) std::memcpy(row, seen, static_cast<size_t>(v.width));
    else std::memset(row, 0, static_cast<size_t>(v.width));
    if (back != nullptr && back->pixels != nullptr && r < back->height) {
      const int32_t n = v.width < back->width ? v.width : back->width;
      std::memcpy(row, back->pixels + static_cast<size_t>(r) * back->pitch, static_cast<size_t>(n));
    }
    // The rectangles and the boxes are given on the screen; the window's surface holds what the
    // game drew into the window, in the client's coordinates.
    const int32_t sy = request.y + r;
    if (front != nullptr && front->pixels != nullptr && r < front->height)
      for (int32_t i = 0; i < rect_count; ++i) {
        const Rect& q = request.visible[i];
        if (sy < q.y0 || sy >= q.y1) continue;
        // Screen columns within the rectangle, the view and the surface.
        const int32_t right = request.x + (v.width < front->width ? v.width : front->width);
        const int32_t x0 = q.x0 > request.x ? q.x0 : request.x, x1 = q.x1 < right ? q.x1 : right;
        const uint8_t* source = front->pixels + static_cast<size_t>(r) * front->pitch;
        for (int32_t x = x0; x < x1; ++x) {
          bool boxed = false;
          for (int32_t b = 0; b < box_count && !boxed; ++b)
            boxed = x >= boxes[b].x0 && x < boxes[b].x1 && sy >= boxes[b].y0 && sy < boxes[b].y1;
          // Inside a box the front pixel is left out, so the back surface's pixel, or the earlier
          // one, stays in place.
          if (!boxed) row[x - request.x] = source[x - request.x];
        }
      }
    // Narrows the row to the span that differs; the first fill takes the whole row, as the new
    // buffer's bytes mean nothing yet. In a row of 8 that differs at columns 2 and 5, four bytes
    // are copied and the changed area is 2 to 6.
    int32_t first = 0, last = v.width - 1;
    if (v.valid != 0) {
      while (first < v.width && row[first] == seen[first]) ++first;
      // Leaving here on an equal row is also what lets the backward scan run without a bound: past
      // this point a difference is certain.
      if (first == v.width) continue;
      while (row[last] == seen[last]) --last;
    }
    std::memcpy(seen + first, row + first, static_cast<size_t>(last - first + 1));
    dos_view_grow(&changed, first, r, last + 1, r + 1);
  }
  // Set only after every row is written, since the loop reads it to tell whether the old pixels
  // can be compared.
  v.valid = 1;
  v.front = front, v.back = back;
  v.front_generation = front != nullptr ? front->generation : 0;
  v.back_generation = back != nullptr ? back->generation : 0;
  v.x = request.x, v.y = request.y;
  v.rect_count = request.visible_count;
  for (int32_t i = 0; i < rect_count; ++i) v.rects[i] = request.visible[i];
  v.box_count = ops != nullptr && ops->preskin_box_count != nullptr ? ops->preskin_box_count(ops->engine) : 0;
  if (changed.x0 >= changed.x1) return;
  ++zoom_step_counters().dos_fills;
  const ZoomMapView* view = zoom_view();
  // The changed area is counted from the window's corner, so the view's origin is added before the
  // world is invalidated.
  if (zoom_layer().active != 0 && zoom_layer().art == kZoomArtDos && view->generation > 0)
    zoom_invalidate_world(changed.x0 + view->x, changed.y0 + view->y, changed.x1 + view->x, changed.y1 + view->y);
}

// Answers by the current view's position, but only while the copy has the same size as that view.
// The far edges are outside: a view at x = 100 and 640 wide covers 739 but not 740.
int32_t zoom_dos_view_covers(int32_t x, int32_t y) {
  const ZoomDosLiveView& v = zoom_dos_room().live;
  const ZoomMapView* view = zoom_view();
  if (v.valid == 0 || view->width != v.width || view->height != v.height) return 0;
  return x >= view->x && x < view->x + view->width && y >= view->y && y < view->y + view->height ? 1 : 0;
}

// Forgets the overlay record without asking the engine to remove anything; the release functions
// below do that.
void zoom_dos_reset() {
  zoom_dos_room().overlay = ZoomDosOverlayRecord{};
  zoom_dos_room().blink = ZoomBlinkState{};
  zoom_dos_palette_clear();
  zoom_dos_view_free();
}

void zoom_blink_start(int32_t nation, int32_t slot) {
  // Runs before the checks, so a refused start still ends the blink that was running.
  dos_view_clear_blink();
  if (nation < 0 || nation > 7 || slot < 0 || slot > 127 || dos_data_status() != 0) return;
  ZoomBlinkState& b = zoom_dos_room().blink;
  // Stale from the start, so the first redraw takes the unit's images.
  b.active = b.stale = 1;
  b.nation = nation, b.slot = slot;
  ++b.starts;
}

void zoom_blink_note_redraw() {
  if (zoom_dos_room().blink.active != 0) zoom_dos_room().blink.stale = 1;
}

void zoom_blink_clear() { zoom_dos_room().blink = ZoomBlinkState{}; }

int32_t zoom_blink_put(const UnitSquareImages& im, int32_t phase, DosSurface* s) {
  const uint8_t* from = phase == 1 ? im.without_unit : im.with_unit;
  // The names refer to the edges they bound: lo returns the larger value and hi the smaller, which
  // together intersect the clip rectangle, the 32 x 32 image and the surface.
  const auto lo = [](int32_t a, int32_t b) { return a > b ? a : b; };
  const auto hi = [](int32_t a, int32_t b) { return a < b ? a : b; };
  const int32_t x0 = lo(lo(im.rect[0], im.x), 0), x1 = hi(hi(im.rect[2], im.x + 32), s->width);
  const int32_t y0 = lo(lo(im.rect[1], im.y), 0), y1 = hi(hi(im.rect[3], im.y + 32), s->height);
  Rect changed{0, 0, 0, 0};
  for (int32_t y = y0; y < y1 && x0 < x1; ++y) {
    uint8_t* to = s->pixels + static_cast<size_t>(y) * s->pitch + x0;
    // Skips the image's cut part: with im.x = -8 and x0 = 0, copying starts at column 8 of each
    // 32-byte row.
    const uint8_t* row = from + (y - im.y) * 32 + (x0 - im.x);
    // Equal rows are passed over, so a surface that already shows this phase is not marked dirty
    // and the result is 0.
    if (std::memcmp(to, row, static_cast<size_t>(x1 - x0)) == 0) continue;
    std::memcpy(to, row, static_cast<size_t>(x1 - x0));
    dos_view_grow(&changed, x0, y, x1, y + 1);
  }
  if (changed.x0 >= changed.x1) return 0;
  const DosEngineOps* ops = dos_view_ops();
  if (ops != nullptr && ops->surface_dirty != nullptr)
    ops->surface_dirty(ops->engine, s, changed.x0, changed.y0, changed.x1, changed.y1);
  return 1;
}

int32_t zoom_blink_redraw() {
  ZoomBlinkState& b = zoom_dos_room().blink;
  if (b.active == 0) return 0;
  const DosEngineOps* ops = dos_view_ops();
  const DosUnitBlink* e = ops != nullptr && ops->unit_blink != nullptr ? ops->unit_blink(ops->engine) : nullptr;
  // The engine's blink has to be for the same unit and in a nonzero phase; anything else ends this
  // one. The stop is counted first because the clearing carries the counter over.
  if (e == nullptr || e->active == 0 || e->nation != b.nation || e->unit != b.slot || e->phase == 0) {
    ++b.stops;
    dos_view_clear_blink();
    return 0;
  }
  if (b.stale != 0) {
    // Taking the images paints through the hooks; that is no painting of the map's.
    const PaintCounters kept = zoom_dos_paint_counters();
    pmap_unit_square_images(b.nation, b.slot, &b.images);
    zoom_dos_paint_counters() = kept;
    ++b.captures;
    // Cleared even if the images came back invalid, so they are taken again only after another
    // noted redraw or a new start.
    b.stale = 0;
  }
  const UnitSquareImages& im = b.images;
  const uint16_t window = zoom_map_window()->window;
  // ops needs no null check here: e could not have been found without it.
  if (im.valid == 0 || window == 0 || ops->bitmap_find == nullptr || ops->bitmap_surface == nullptr) return 0;
  const DosBitmapEntry* entry = ops->bitmap_find(ops->engine, 2, window, 0);
  DosSurface* s = entry != nullptr ? ops->bitmap_surface(ops->engine, entry) : nullptr;
  if (s == nullptr || s->pixels == nullptr) return 0;
  if (zoom_blink_put(im, e->phase, s) == 0) return 0;
  ++b.redraws;
  return 1;
}

int32_t zoom_map_visible_rects(const ViewMapping* mapping, Rect* out, int32_t n) {
  Rect found[16];
  const int32_t room = n < 16 ? n : 16;
  if (out == nullptr || room <= 0) return 0;
  int32_t count = 0;
  if (compose_layers_active() != 0) {
    count = compose_layer_rects(found, room);
  } else {
    const DosEngineOps* ops = dos_view_ops();
    count = ops != nullptr && ops->preskin_boxes != nullptr ? ops->preskin_boxes(ops->engine, found, room) : 0;
  }
  // Keeps the reported count within found, whichever source filled it.
  count = count < 0 ? 0 : count > room ? room : count;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    Rect r = found[i];
    if (mapping != nullptr) pres_view_map_rect_out(mapping, &found[i], &r);
    // Rectangles that are empty after mapping are dropped and the rest packed together, so the
    // result can be smaller than count.
    if (r.x0 < r.x1 && r.y0 < r.y1) out[kept++] = r;
  }
  return kept;
}

int32_t zoom_dos_overlay_mode() {
  const DosEngineOps* ops = dos_view_ops();
  return dos_data_status() == 0 && ops != nullptr && ops->present_mode != nullptr && ops->present_mode(ops->engine) == 2
             ? 1
             : 0;
}

void zoom_dos_overlay_release() {
  // The engine is called while the record still holds the key; clearing it first would lose what
  // to remove. The removal is counted even if the engine has no such call.
  if (zoom_dos_room().overlay.active != 0) {
    const DosEngineOps* ops = dos_view_ops();
    if (ops != nullptr && ops->overlay_remove != nullptr)
      ops->overlay_remove(ops->engine, zoom_dos_room().overlay.key, 2);
    ++zoom_dos_paint_counters().dos_elem_removes;
  }
  zoom_dos_room().overlay = ZoomDosOverlayRecord{};
}

// Same steps as zoom_dos_overlay_release, but dos_elem_removes stays unchanged.
void zoom_dos_overlay_release_quietly() {
  if (zoom_dos_room().overlay.active != 0) {
    const DosEngineOps* ops = dos_view_ops();
    if (ops != nullptr && ops->overlay_remove != nullptr)
      ops->overlay_remove(ops->engine, zoom_dos_room().overlay.key, 2);
  }
  zoom_dos_room().overlay = ZoomDosOverlayRecord{};
}
