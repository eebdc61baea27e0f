// The layer's layout, once a frame and whenever someone needs fresh rectangles: whether it is
// shown, the mapping between frame and world pixels for the level, the art it is drawn in, its
// rectangles and the buffer over them; and the screen area the game must show again where the
// layer went away.
#include "host/host_api.h"
#include "modern/layers/layers.h"
#include "present/diag/speed_log.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_ops.h"
#include "present/pres_surface.h"
#include "zoom/dos/zoom_dos_overlay.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/zoom_state.h"

namespace {

// zoom_layout_step decides whether the layer can show, keeps or rebuilds the mapping, fits
// rectangles and buffer to it, and activates the layer once its art is ready. Each obstacle ends
// in a pause, which keeps mapping and buffers, or a hide, which also drops the rectangles and at
// level 0 frees the rest. Areas to be shown again gather in one damage rectangle until
// zoom_take_damage collects it. The layout generation rises with each visible change, so that
// users of the rectangles can tell that theirs are old.
constexpr int32_t kLayAmigaMapScene = 5, kLayAtariMapScene = 6;
constexpr int32_t kLayMinView = 96;  // three squares

ZoomStepCounters& lay_counters() { return zoom_step_counters(); }

void lay_free_buffers() {
  ZoomLayerState& z = zoom_layer();
  host_free(z.buffer8);
  host_free(z.buffer32);
  z.buffer8 = nullptr;
  z.buffer32 = nullptr;
  // The zero size makes lay_relist allocate again before the buffer is next used.
  z.buffer_w = z.buffer_h = 0;
  zoom_cache_release();
}

// The art is not ready: the game's picture shows, mapping, rectangles and buffers stay.
void lay_pause() {
  ZoomLayerState& z = zoom_layer();
  speed_log_mark_zoom(0);
  // Damage is added just on the step from shown to not shown, so pausing again and again does not
  // make the game's picture be redrawn each time.
  if (z.active != 0) {
    zoom_add_damage(z.mapping.map_rect);
    ++z.layout_generation;
  }
  z.active = 0;
}

void lay_hide() {
  ZoomLayerState& z = zoom_layer();
  // This must come first, since it needs the map rectangle that is released further down.
  lay_pause();
  z.live = z.rect_count = 0;
  z.buffer_rect = z.pending = Rect{0, 0, 0, 0};
  // At another level the layer is expected back, so its mapping with the placement, and its
  // buffers, are kept for that.
  if (zoom_level() != 0) return;
  zoom_mapping_release(&z.mapping);
  lay_free_buffers();
  z.composed_complete = 0;
}

void lay_hide_counting(uint32_t* counter) {
  ++*counter;
  lay_hide();
}

// The tables turn a column or row of the map rectangle into a source offset. With x_num = 1 and
// x_den = 2 the columns read 0, 0, 1, 1. The mapping owns them until zoom_mapping_release.
void lay_build_tables(ZoomLayerMapping* m) {
  const int32_t w = m->right - m->left, h = m->bottom - m->top;
  if (m->smooth != 0) {
    pres_scale_tables(&m->x_scaler, static_cast<int32_t>(m->x_num), static_cast<int32_t>(m->x_den), 0, w);
    pres_scale_tables(&m->y_scaler, static_cast<int32_t>(m->y_num), static_cast<int32_t>(m->y_den), 0, h);
    return;
  }
  m->columns = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * uint64_t(w)));
  m->rows = static_cast<int32_t*>(host_calloc(sizeof(int32_t) * uint64_t(h)));
  for (int32_t i = 0; i < w; ++i) m->columns[i] = static_cast<int32_t>(zoom_div_floor(int64_t(i) * m->x_num, m->x_den));
  for (int32_t i = 0; i < h; ++i) m->rows[i] = static_cast<int32_t>(zoom_div_floor(int64_t(i) * m->y_num, m->y_den));
}

// The order counts too: the same rectangles in another order are taken as a changed list.
bool lay_same_list(const Rect* list, int32_t n) {
  const ZoomLayerState& z = zoom_layer();
  if (n != z.rect_count) return false;
  for (int32_t i = 0; i < n; ++i)
    if (zoom_rect_equal(list[i], z.rects[i]) == 0) return false;
  return true;
}

void lay_store(const Rect* list, int32_t n) {
  std::copy(list, list + n, zoom_layer().rects);
  zoom_layer().rect_count = n;
}

// Step 12: a changed list, kept over the buffer when its bounding box stays, else a new buffer.
void lay_relist(const Rect* list, int32_t n, int32_t art) {
  ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  ++z.layout_generation;
  // A paused or hidden layer counts as having no old list, which leads to the full path below with
  // its damage and whole redraw.
  const int32_t old_count = z.live != 0 && z.active != 0 ? z.rect_count : 0;
  Rect box{0, 0, 0, 0};
  for (int32_t i = 0; i < n; ++i) host_rect_union(&box, list[i]);
  zoom_trace_clip(art);
  const int32_t bw = box.x1 - box.x0, bh = box.y1 - box.y0;
  // Smooth mappings draw into 32-bit pixels and the others into 8-bit ones, so a buffer of the
  // right size may still be of the wrong kind.
  const bool kind_exists = m.smooth != 0 ? z.buffer32 != nullptr : z.buffer8 != nullptr;
  if (old_count > 0 && zoom_rect_equal(box, z.buffer_rect) != 0 && bw == z.buffer_w && bh == z.buffer_h &&
      kind_exists) {
    // The old list is set aside because lay_store overwrites it, and zoom_clip_change needs both
    // to see what was covered or uncovered.
    Rect* old = zoom_state().scratch.relist_old;
    std::copy(z.rects, z.rects + old_count, old);
    lay_store(list, n);
    zoom_clip_change(&m.view, old, old_count, list, n);
    z.live = 1;
    return;
  }
  ++z.relayouts;
  zoom_add_damage(m.map_rect);
  lay_store(list, n);
  // A box that moved without changing size keeps its buffer; the contents are drawn anew in either
  // case.
  if (bw != z.buffer_w || bh != z.buffer_h || !kind_exists) {
    lay_free_buffers();
    const uint64_t area = uint64_t(bw) * uint64_t(bh);
    if (m.smooth != 0)
      z.buffer32 = static_cast<uint32_t*>(host_calloc(area * 4));
    else
      z.buffer8 = static_cast<uint8_t*>(host_calloc(area));
    z.buffer_w = bw;
    z.buffer_h = bh;
  }
  z.buffer_rect = z.pending = box;
  zoom_redraw_whole("zoom layer clip");
  z.palette_redraw = 0;
  z.live = 1;
}

// Step 9: the kept mapping follows the game's view.
void lay_follow(int32_t level, int32_t ready) {
  ZoomLayerState& z = zoom_layer();
  ZoomLayerMapping& m = z.mapping;
  const ZoomMapView& v = *zoom_view();
  ZoomFollowState& f = *zoom_follow_state();
  const bool centre = f.centre_request == 2;
  // Nothing to follow: the view stands where it was last followed and no centring waits.
  if (v.x == m.followed_x && v.y == m.followed_y && !centre) return;
  // While the copy is behind, the followed position is left alone, so the whole distance is made
  // up on a later layout.
  if (ready == 0) {
    zoom_hold_begin();
    return;
  }
  if (level < 0) {
    zoom_layer_place_default(&m);
  } else if (centre) {
    zoom_layer_centre_on_square_keep(v.centre_x, v.centre_y);
    ++lay_counters().centre_view;
  } else {
    // The layer's origin moves by as much as the game's view did, so an offset between the two
    // survives: a view going from 320 to 352 shifts the origin by 32, unless the clamp holds it
    // back.
    m.origin_x += v.x - m.followed_x;
    m.origin_y += v.y - m.followed_y;
    m.followed_x = v.x;
    m.followed_y = v.y;
    zoom_layer_clamp(&m);
  }
  if (centre) f.centre_request = 0;
  // Clamping can leave the origin where the buffer was drawn, and then no redraw is needed.
  if (z.buffer_origin_valid == 0 || z.buffer_origin_x != m.origin_x || z.buffer_origin_y != m.origin_y)
    zoom_request_redraw(0);
}

// Step 13: the art must be ready to be drawn; 0 when the layer pauses.
bool lay_art_ready(int32_t art) {
  ZoomLayerState& z = zoom_layer();
  ZoomStepCounters& c = lay_counters();
  const ZoomMapWindow& w = *zoom_map_window();
  uint32_t* wait = nullptr;
  // A forced art skips the checks against the shown frame, but not the later ones for whether the
  // art itself can be drawn.
  if (z.forced_art < 0 && art == kZoomArtDos && zoom_dos_overlay_mode() == 0) {
    wait = &c.dos_frame;
  } else if (z.forced_art < 0) {
    const ViewMapping* shown = pres_view();
    // The frame on show must have the view the mapping was made for, or the layer would be laid
    // over a picture of another scale or place.
    if (shown == nullptr || pres_view_equal(shown, &z.mapping.view) == 0) wait = &c.layout_wait;
  }
  // The first obstacle found is the one counted; later checks are skipped once a wait is set.
  if (wait == nullptr && art == kZoomArtSnes && zoom_snes_patch_ready(w.width, w.height) == 0) wait = &c.snes_wait;
  if (wait == nullptr && art == kZoomArtDos && zoom_dos_grid_ready() == 0) wait = &c.dos_wait;
  if (wait == nullptr) return true;
  ++*wait;
  lay_pause();
  return false;
}

}  // namespace

void zoom_add_damage(const Rect& r) {
  ZoomLayerState& z = zoom_layer();
  if (host_rect_empty(&r) != 0) return;
  // The flag says whether the rectangle holds anything; the pieces are merged into one bounding
  // box until zoom_take_damage empties it.
  if (z.damage_set != 0) {
    host_rect_union(&z.damage, r);
  } else {
    z.damage = r;
    z.damage_set = 1;
  }
}

// Besides freeing the tables this clears the valid mark, so the next layout builds the mapping
// anew.
void zoom_mapping_release(ZoomLayerMapping* m) {
  host_free(m->columns);
  host_free(m->rows);
  pres_scaler_free(&m->x_scaler);
  pres_scaler_free(&m->y_scaler);
  *m = ZoomLayerMapping{};
}

void zoom_layout_step() {
  ZoomLayerState& z = zoom_layer();
  ZoomStepCounters& c = lay_counters();
  if (z.forced_art < 0) {
    const int32_t kind = pres_active_kind(), screen = pres_screen_kind();
    if ((kind == kKindAmiga && screen == kLayAmigaMapScene) || (kind == kKindAtarist && screen == kLayAtariMapScene)) {
      // The request for a layout is left standing here, so it is met once another scene is shown.
      lay_hide();
      return;
    }
  }
  if (z.layout_needed == 0) return;
  // Cleared before the work, so a layout that gives up below is tried again on the next request
  // and not in a loop.
  z.layout_needed = 0;
  const int32_t level = zoom_level();
  if (level == 0) {
    lay_hide();
    return;
  }
  ViewMapping frame{};
  const bool have_frame = zoom_steps().frame_view(&frame) != 0;
  const int32_t art = zoom_art_kind();
  int32_t count = 0;
  zoom_window_rects(art, &count);
  const ZoomMapWindow& w = *zoom_map_window();
  const ZoomMapView& v = *zoom_view();
  const ZoomMapCopy& copy = *zoom_map_copy();
  if (!have_frame || w.window == 0 || w.shown == 0 || w.minimised != 0 || count == 0 || v.generation == 0)
    return lay_hide_counting(&c.no_view);
  // A negative count means the window list overflowed, and the visible parts cannot be known.
  if (count < 0) return lay_hide_counting(&c.rgn_overflow);
  // During a resize the window, the game's view and the copy can change at different moments; the
  // layer waits until the three agree.
  if (w.width != v.width || w.height != v.height || w.width != copy.width || w.height != copy.height)
    return lay_hide_counting(&c.size_wait);
  int32_t dx = 0, dy = 0;
  compose_map_layer_origin(&dx, &dy);
  const Rect map{w.x + dx, w.y + dy, w.x + w.width + dx, w.y + w.height + dy};

  ZoomLayerMapping& m = z.mapping;
  const int32_t ready = zoom_source_ready();
  // A new mapping is needed when level, frame view or map rectangle changed, or when an anchor
  // asks for a new placement; a mere scroll is left to lay_follow.
  const bool rebuild = m.valid == 0 || m.level != level || zoom_anchor()->mode != 0 ||
                       pres_view_equal(&m.view, &frame) == 0 || zoom_rect_equal(m.map_rect, map) == 0;
  if (ready != 0) z.holding = 0;
  // The old mapping stays in use until the source is ready, and the layer is hidden just when
  // there is none.
  if (ready == 0 && rebuild) {
    zoom_hold_begin();
    if (m.valid == 0) return lay_hide();
  } else if (rebuild) {
    // Built aside, so that a failed setup or too small a view does not harm the mapping in use,
    // which is also needed to place the new one.
    ZoomLayerMapping next{};
    if (zoom_layer_setup(&next, level, &frame, map) == 0) return lay_hide_counting(&c.no_view);
    if (level > 0 && (next.view_w < kLayMinView || next.view_h < kLayMinView)) {
      zoom_level_fall_back();
      return lay_hide();
    }
    zoom_layer_place(&next, m.valid != 0 ? &m : nullptr);
    lay_build_tables(&next);
    next.valid = 1;
    // The new map rectangle may lie elsewhere, so the old one must be shown again.
    if (m.valid != 0) zoom_add_damage(m.map_rect);
    // The old tables are freed before the assignment hands those of next over to the kept mapping.
    zoom_mapping_release(&m);
    m = next;
    zoom_anchor()->mode = 0;
    // With no stored rectangles the list below counts as changed, which forces a relist for the
    // new mapping.
    z.rect_count = 0;
    if (zoom_follow_state()->centre_request == 2) zoom_follow_state()->centre_request = 0;
  } else {
    lay_follow(level, ready);
  }

  Rect* list = zoom_state().scratch.layout_list;
  const int32_t n = zoom_visible_rects(&m.view, list, art);
  if (n < 0) return lay_hide_counting(&c.rgn_overflow);
  if (n == 0) return lay_hide_counting(&c.no_view);
  // The buffer must fit the list before the art is checked, so a layer that pauses there is ready
  // to be shown later.
  if (z.live == 0 || !lay_same_list(list, n)) lay_relist(list, n, art);

  if (!lay_art_ready(art)) return;
  // On becoming visible or changing its art the layer cannot trust what the buffer holds, so the
  // whole of it is composed again.
  if (z.active == 0 || z.art != art) {
    ++z.layout_generation;
    z.pending = z.buffer_rect;
    z.composed_complete = 0;
    zoom_redraw_whole("zoom layer shown");
    z.palette_redraw = 0;
    z.art = art;
    if (art == kZoomArtDos) zoom_dos_palette(&z.dos_palette_generation);
    zoom_snes_palette(&z.snes_palette_generation);
  }
  z.active = 1;
}

void zoom_refresh() {
  zoom_layout_step();
  zoom_box_refresh();
}

int32_t zoom_take_damage(Rect* out) {
  ZoomLayerState& z = zoom_layer();
  if (zoom_installed() == 0) return 0;
  // An active layer at level 0 gets one more layout too, so that it is hidden and its area comes
  // out in this same call.
  if (zoom_level() != 0 || z.active != 0) z.layout_needed = 1;
  zoom_refresh();
  if (z.damage_set == 0) return 0;
  *out = z.damage;
  z.damage = Rect{0, 0, 0, 0};
  z.damage_set = 0;
  return 1;
}

int32_t zoom_layer_shown() { return zoom_installed() != 0 && zoom_layer().active != 0 ? 1 : 0; }

namespace {
bool lay_rects_answer(int32_t width, int32_t height) {
  const ZoomLayerState& z = zoom_layer();
  return zoom_installed() != 0 && z.active != 0 && zoom_level() != 0 && z.art == kZoomArtWindows &&
         width == z.mapping.view.client_w && height == z.mapping.view.client_h;
}
}  // namespace

int32_t zoom_layer_rects(int32_t width, int32_t height, Rect* out, int32_t n) {
  if (out == nullptr || n <= 0 || !lay_rects_answer(width, height)) return 0;
  const ZoomLayerState& z = zoom_layer();
  int32_t kept = 0;
  for (int32_t i = 0; i < z.rect_count; ++i) {
    const Rect& r = z.rects[i];
    if (host_rect_empty(&r) != 0) continue;
    if (kept < n) {
      out[kept++] = r;
      continue;
    }
    int32_t smallest = 0;
    for (int32_t k = 1; k < kept; ++k)
      if (zoom_rect_area(out[k]) < zoom_rect_area(out[smallest])) smallest = k;
    // Once out is full, a larger rectangle replaces the smallest kept: with n = 2, areas of 100,
    // 400 and 300 leave 300 and 400. The result is therefore not in the list's order.
    if (zoom_rect_area(r) > zoom_rect_area(out[smallest])) out[smallest] = r;
  }
  return kept;
}

int32_t zoom_largest_rect(int32_t width, int32_t height, Rect* out) {
  if (out == nullptr || !lay_rects_answer(width, height)) return 0;
  const ZoomLayerState& z = zoom_layer();
  int32_t best = -1;
  // Among equal areas the first one wins.
  for (int32_t i = 0; i < z.rect_count; ++i)
    if (best < 0 || zoom_rect_area(z.rects[i]) > zoom_rect_area(z.rects[best])) best = i;
  if (best < 0) return 0;
  *out = z.rects[best];
  return zoom_rect_area(*out) > 0 ? 1 : 0;
}

int32_t zoom_layer_rect_for(Rect* out, int32_t* generation) {
  const ZoomLayerState& z = zoom_layer();
  // The generation is given even when the answer is 0, so a caller can still notice the change.
  if (generation != nullptr) *generation = z.layout_generation;
  if (zoom_installed() == 0 || z.active == 0 || z.art == kZoomArtDos || host_rect_empty(&z.buffer_rect) != 0) return 0;
  if (out != nullptr) *out = z.buffer_rect;
  // Bit 1 says the layer has a rectangle, 2 that no damage waits, 4 that the buffer was composed
  // for this layout; 7 means all three.
  int32_t bits = 1;
  if (z.damage_set == 0) bits |= 2;
  if (z.layout_generation == z.composed_generation) bits |= 4;
  return bits;
}

const ViewMapping* zoom_frame_view() {
  // The result lives in shared scratch and is overwritten by the next call, so keep a copy, as
  // zoom_frame_view_slot does.
  ViewMapping& frame = zoom_state().scratch.frame_view;
  const ViewMapping* shown = pres_view();
  const Surface* s = pres_windows_frame_ref();
  if (shown == nullptr || s == nullptr || s->width <= 0 || s->height <= 0) return nullptr;
  int32_t w = s->width, h = s->height;
  // Active compose layers set the picture's size in place of the Windows frame.
  if (compose_layers_active() != 0) {
    w = compose_layers_object()->width;
    h = compose_layers_object()->height;
  }
  pres_zoom_view_setup(&frame, shown->client_w, shown->client_h, w, h);
  return &frame;
}

int32_t zoom_frame_view_slot(ViewMapping* out) {
  const ViewMapping* f = zoom_frame_view();
  if (f == nullptr) return 0;
  *out = *f;
  return 1;
}

int32_t zoom_art_kind() {
  const int32_t forced = zoom_layer().forced_art;
  if (forced >= 0) return forced;
  const int32_t kind = pres_active_kind();
  // Until the SNES side has handed over, the layer is drawn in the Windows art.
  if (kind == kKindSnes && zoom_snes_handed_over() != 0) return kZoomArtSnes;
  return kind == kKindDos ? kZoomArtDos : kZoomArtWindows;
}

// The SNES art does not wait for the copy to settle or catch up with the view; the other arts do.
int32_t zoom_source_ready() { return zoom_art_kind() == kZoomArtSnes ? 1 : zoom_copy_current(); }

// Unlike lay_hide this frees everything at any level and adds no damage, so a caller that wants
// the area shown again must ask for it.
void zoom_layer_release() {
  ZoomLayerState& z = zoom_layer();
  zoom_mapping_release(&z.mapping);
  lay_free_buffers();
  z.rect_count = 0;
  z.buffer_rect = z.pending = Rect{0, 0, 0, 0};
  z.active = 0;
  z.whole_pending = z.reason_locked = 0;
  z.reason = nullptr;
  z.holding = 0;
}
