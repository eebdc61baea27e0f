// The controller's small answers about what is presented where, and the frame inputs w16 reports.
#include "present/pres_queries.h"

#include "present/birth/bs_driver.h"
#include "present/core_snapshot.h"

#include <cstring>

#include "modern/modern_routines.h"
#include "present/core_snapshot.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_overlays.h"
#include "present/pres_siblings.h"
#include "present/pres_window_list.h"

namespace {

// The window layers' part that answers as a click region: a layer's menu bar.
constexpr int32_t kLayerMenuBar = 35;

// A factor of 1 or less counts as off, so callers can skip the mask and mapping work when no
// magnifier enlarges anything.
bool any_magnified() {
  const MagnifierSet& s = pres_mag_set;
  return s.popup.factor > 1 || s.tools.a.factor > 1 || s.tools.b.factor > 1;
}

bool in_mask(int32_t x, int32_t y) {
  const MagnifierSet& s = pres_mag_set;
  for (int32_t i = 0; i < s.mask_count; ++i) {
    const Rect& m = s.masks[i];
    // Edges are half open: a mask from x0 10 to x1 20 covers columns 10 to 19, so adjoining masks
    // share no point.
    if (x >= m.x0 && x < m.x1 && y >= m.y0 && y < m.y1) return true;
  }
  return false;
}

// Tool B, tool A, then the popup, each for a point inside its output; the number of the first.
int32_t map_inside(int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
  const MagnifierSet& s = pres_mag_set;
  if (pres_int_client_to_game(&s.tools.b, x, y, gx, gy, 0)) return 3;
  if (pres_int_client_to_game(&s.tools.a, x, y, gx, gy, 0)) return 2;
  if (pres_int_client_to_game(&s.popup, x, y, gx, gy, 0)) return 1;
  return 0;
}

}  // namespace

int32_t pres_point_hits_region(int32_t x, int32_t y) {
  // Marked before any early return, so a query that ends in 0 counts as use too.
  pres_click_regions_mark_in_use();
  if (any_magnified() && pres_ctl.popup_hold == 0 && !in_mask(x, y)) {
    int32_t gx = x, gy = y;
    if (map_inside(x, y, &gx, &gy)) {
      // The mapped point replaces the client point, and every later test runs as if the pointer
      // were there; a masked or unmapped point goes on unchanged.
      x = gx;
      y = gy;
    }
  }
  if (!pres_shows_game_windows() || pres_ops(pres_ctl.active_kind) == nullptr || bs_running() ||
      modern_routines.startup_active()) {
    return 0;
  }
  int32_t sx = 0, sy = 0, hit = 0;
  // A layout is made only when none is ready; if that fails too, the point is tested one to one
  // against the presented surface.
  if (pres_ctl.layout_ready || pres_make_layout()) {
    hit = pres_view_point_to_source(&pres_ctl.view, x, y, &sx, &sy);
  } else {
    const Surface* s = pres_presented_surface();
    const int32_t w = s != nullptr ? s->width : 0, h = s != nullptr ? s->height : 0;
    hit = (x >= 0 && x < w && y >= 0 && y < h) ? 1 : 0;
    // The clamp keeps the point at the nearest edge although hit is already 0: with a width of
    // 640, x 700 gives 639 and x -5 gives 0.
    sx = x < 0 ? 0 : x >= w ? w - 1 : x;
    sy = y < 0 ? 0 : y >= h ? h - 1 : y;
  }
  if (modern_routines.compose_layers_on()) {
    int32_t lx = sx, ly = sy, part = 0;
    const int32_t layer_hit = modern_routines.compose_layer_hit(sx, sy, -1, &lx, &ly, &part);
    if (!hit || !layer_hit) return 0;
    // The menu bar answers without consulting the click regions; other parts go on to them in the
    // coordinates the layer returned.
    if (part == kLayerMenuBar) return 1;
    sx = lx;
    sy = ly;
  } else if (!hit) {
    return 0;
  }
  return pres_click_region_hit(sx, sy);
}

int32_t pres_popup_to_game(int32_t x, int32_t y, int32_t* gx, int32_t* gy, int32_t which) {
  if (!any_magnified() || pres_ctl.popup_hold > 0) return 0;
  const MagnifierSet& s = pres_mag_set;
  if (which == 2) return pres_int_client_to_game(&s.tools.a, x, y, gx, gy, 1) ? 2 : 0;
  if (which == 3) return pres_int_client_to_game(&s.tools.b, x, y, gx, gy, 1) ? 3 : 0;
  if (which != 0) return pres_int_client_to_game(&s.popup, x, y, gx, gy, 1) ? 1 : 0;
  // Masks apply only to this search through all magnifiers; a caller naming one in which gets its
  // mapping even under a mask.
  if (in_mask(x, y)) return 0;
  return map_inside(x, y, gx, gy);
}

// Holds nest, so each one needs its own release: after two holds and one release the count is 1
// and mapping stays off.
void pres_popup_hold(int32_t flag) {
  if (flag) {
    ++pres_ctl.popup_hold;
  } else if (pres_ctl.popup_hold > 0) {
    --pres_ctl.popup_hold;
  }
}

int32_t pres_mag_tracking() { return pres_mag_tracking_now(); }

int32_t pres_rect_in_scaled_popup(Rect* r) {
  const MagnifierSet& s = pres_mag_set;
  for (const Magnifier* m : {&s.popup, &s.tools.b, &s.tools.a}) {
    // Returning at the first match keeps the rectangle from being mapped a second time by another
    // magnifier.
    if (m->factor > 1 && pres_mag_rect_inside(m, r)) return 1;
  }
  return 0;
}

const Magnifier* pres_mag_current() { return pres_mag_current_now(); }

int32_t pres_core_has_capture() { return core_capture_window() != 0 ? 1 : 0; }

int32_t pres_wants_input() {
  if (pres_ctl.layout_suspended) return 1;
  const PresentationOps* r = pres_record_in_force();
  return r != nullptr && r->holds_input != nullptr && r->holds_input(r->context) != 0 ? 1 : 0;
}

void pres_set_frame_parts(const Rect* rects, int32_t count, int32_t exact) {
  PresController& c = pres_ctl;
  c.reported_count = rects == nullptr || count < 0 ? 0 : count > kPresFramePartsMax ? kPresFramePartsMax : count;
  if (c.reported_count > 0) std::memcpy(c.reported_parts, rects, sizeof(Rect) * static_cast<size_t>(c.reported_count));
  // Set even for an empty list, so a report of nothing drawn still counts as a report.
  c.reported = 1;
  c.exact = exact != 0 ? 1 : 0;
}

void pres_set_popup_parts(const Rect* layer_rects, const Rect* layer_boxes, int32_t count, const Rect* further) {
  PresController& c = pres_ctl;
  if (layer_rects == nullptr || layer_boxes == nullptr || further == nullptr || count < 0 ||
      count > kPresPopupPartsMax) {
    // An oversized list is refused whole, not cut as the frame parts are. The old rectangles stay
    // in place, so the count must be checked before they are read.
    c.popup_count = -1;
    return;
  }
  c.popup_count = count;
  std::memcpy(c.popup_rects, layer_rects, sizeof(Rect) * static_cast<size_t>(count));
  std::memcpy(c.popup_boxes, layer_boxes, sizeof(Rect) * static_cast<size_t>(count));
  c.popup_further = *further;
}

int32_t pres_layer_client_rects(Rect* out, int32_t capacity) {
  if (!pres_shows_game_windows() || !modern_routines.compose_layers_on() ||
      modern_routines.startup_active() || bs_shown()) {
    return -1;
  }
  return modern_routines.compose_layer_client_rect(out, capacity);
}

int32_t pres_frame_parts_get(Rect* out, int32_t capacity) { return pres_frame_parts_current(out, capacity); }

int32_t pres_frame_parts_union(Rect* out) {
  Rect parts[kPresFramePartsMax];
  const int32_t n = pres_frame_parts_current(parts, kPresFramePartsMax);
  // With no parts the caller's rectangle is left untouched.
  if (n <= 0) return 0;
  Rect u{0, 0, 0, 0};
  for (int32_t i = 0; i < n; ++i) host_rect_union(&u, parts[i]);
  *out = u;
  return 1;
}

int32_t pres_render_panel(int32_t index, const Rect* panel, uint32_t* pixels) {
  PresController& c = pres_ctl;
  const int32_t t = pres_tool_factor();
  if (index < 0 || index > 1 || panel == nullptr || pixels == nullptr || host_rect_empty(panel) || !c.layout_ready) {
    return 0;
  }
  const Surface* s = pres_presented_surface();
  // The scaler steps through the pixels by the view's source size, so a surface of another size
  // would be read at wrong rows or past its end.
  if (s == nullptr || s->pixels == nullptr || c.view.src_w != s->width || c.view.src_h != s->height) return 0;
  // Work on a copy, because the controller's view still describes the whole client area.
  ViewMapping v = c.view;
  v.client_w = panel->x1 - panel->x0;
  v.client_h = panel->y1 - panel->y0;
  v.out_x = c.view.out_x - panel->x0;
  v.out_y = c.view.out_y - panel->y0;
  // Scaling after the shift anchors the enlargement at the panel's top left corner. With out_x 10,
  // panel x0 4 and t 2, the offset is 6, then 12. The panel's own size stays, so it shows half as
  // much each way.
  if (t > 1) {
    v.out_w *= t;
    v.out_h *= t;
    v.out_x *= t;
    v.out_y *= t;
    v.factor_x *= t;
    v.factor_y *= t;
  }
  // One scaler per panel keeps its tables while the mapping is unchanged; sharing one would
  // rebuild them whenever the two panels alternate.
  PresScaler& scaler = c.panel_scalers[index];
  pres_scaler_prepare(&scaler, &v);
  Rect written{};
  // Without a source rectangle the whole panel is written, borders included, so pixels must hold
  // panel width times height entries with no row padding.
  pres_scale_frame(&scaler, s->pixels, pixels, nullptr, &written);
  return 1;
}

int32_t pres_window_mode_68k_canvas_ref(int32_t* width, int32_t* height) {
  return pres_window_mode_68k_canvas(width, height);
}
