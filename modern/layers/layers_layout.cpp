// The side-by-side layout of the game's windows: made from a snapshot, kept as the current and
// the candidate layout, refreshed each core frame, and the damage a change of it leaves.
#include <cstring>

#include "modern/layers/layers.h"
#include "present/pres_controller.h"

namespace {

LayersState g_layers{};

Rect layout_clip_screen(Rect r, int32_t w, int32_t h) {
  host_rect_clip(&r, w, h);
  return host_rect_empty(&r) ? Rect{} : r;
}

bool layout_doubled_centre_in(const Rect& centre_of, const Rect& in) {
  const int64_t cx = static_cast<int64_t>(centre_of.x0) + centre_of.x1;
  const int64_t cy = static_cast<int64_t>(centre_of.y0) + centre_of.y1;
  return cx >= 2LL * in.x0 && cx < 2LL * in.x1 && cy >= 2LL * in.y0 && cy < 2LL * in.y1;
}

bool layout_rect_equal(const Rect& a, const Rect& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

bool layout_part_equal(const LayerPart& a, const LayerPart& b) {
  return a.present == b.present && a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
         a.dx == b.dx && a.dy == b.dy;
}

bool layout_regions_equal(int32_t na, const Rect* a, int32_t nb, const Rect* b) {
  if (na != nb) return false;
  for (int32_t i = 0; i < na; ++i)
    if (!layout_rect_equal(a[i], b[i])) return false;
  return true;
}

bool layout_skin_differs(const GameWindowSnapshot& a, const GameWindowSnapshot& b) {
  if (a.skinned != b.skinned || a.dos != b.dos || a.snes != b.snes || a.skin_colour != b.skin_colour ||
      a.pattern_width != b.pattern_width || a.pattern_height != b.pattern_height)
    return true;
  const size_t n = static_cast<size_t>(a.pattern_width > 0 && a.pattern_height > 0 ? a.pattern_width * a.pattern_height : 0);
  return std::memcmp(a.pattern, b.pattern, n * sizeof(uint32_t)) != 0;
}

bool layout_popup_sources_fit(const LayerLayout& lay, int32_t y) {
  const LayerPart& s = lay.parts[2];
  const Rect rows{s.left, y - kLayersBandRows, s.right, y};
  for (int32_t k = 0; k < lay.popup_count; ++k) {
    const Rect m = layers_rect_and(rows, layers_popup_source(lay.popups[k]));
    if (!host_rect_empty(&m)) return false;
  }
  return true;
}

void layout_union_popup(Rect* acc, const LayerLayout& lay, const LayerPopup& p) {
  const Rect src = layers_popup_source(p);
  host_rect_union(acc, layers_rect_move(src, p.dx, p.dy));
  for (int32_t part = 0; part < 4; ++part) compose_layer_map_rect(&lay, part, src, acc);
}

}  // namespace

LayersState& layers_state() { return g_layers; }

void compose_layers_layout(const GameWindowSnapshot* snap, LayerLayout* out) {
  std::memset(out, 0, sizeof(*out));
  const int32_t W = snap->screen_width, H = snap->screen_height;
  const LayersWindowRecord& map = snap->windows[0];
  if (!map.shown || host_rect_empty(&map.client) || W < 1 || H < 1) return;
  out->active = 1;
  LayerPart& p0 = out->parts[0];
  const Rect c0 = layout_clip_screen(map.client, W, H);
  p0.present = host_rect_empty(&c0) ? 0 : 1;
  p0.left = c0.x0, p0.top = c0.y0, p0.right = c0.x1, p0.bottom = c0.y1;
  const int32_t w0 = c0.x1 - c0.x0;

  int32_t w3 = 0, h3 = 0;
  LayerPart& p3 = out->parts[3];
  const Rect& bar = snap->menu_bar;
  if (!host_rect_empty(&bar) && bar.y1 <= map.client.y0 && bar.x0 <= map.client.x0 && map.client.x0 < bar.x1) {
    const Rect b = layout_clip_screen(bar, W, H);
    if (!host_rect_empty(&b)) {
      p3.present = 1;
      p3.left = b.x0, p3.top = b.y0, p3.right = b.x1, p3.bottom = b.y1;
      w3 = b.x1 - b.x0;
      h3 = b.y1 - b.y0;
    }
  }

  int32_t column[2];
  int32_t n = 0, C = 0;
  int64_t S = 0;
  for (int32_t i = 1; i <= 2; ++i) {
    const LayersWindowRecord& w = snap->windows[i];
    const Rect c = layout_clip_screen(w.client, W, H);
    if (!w.shown || host_rect_empty(&c)) continue;
    LayerPart& p = out->parts[i];
    p.present = 1;
    p.left = c.x0, p.top = c.y0, p.right = c.x1, p.bottom = c.y1;
    column[n++] = i;
    S += static_cast<int64_t>(w.window.x0) + w.window.x1;
    if (c.x1 - c.x0 > C) C = c.x1 - c.x0;
  }
  out->column_left = 1;
  if (n > 0) {
    out->column_left = S < n * (static_cast<int64_t>(map.window.x0) + map.window.x1) ? 1 : 0;
    if (n == 2 && snap->windows[column[1]].window.y0 < snap->windows[column[0]].window.y0) {
      const int32_t t = column[0];
      column[0] = column[1];
      column[1] = t;
    }
  }
  p0.dx = (out->column_left && n > 0 ? C : 0) - p0.left;
  p0.dy = h3 - p0.top;
  int32_t y = h3;
  for (int32_t k = 0; k < n; ++k) {
    LayerPart& p = out->parts[column[k]];
    p.dx = (out->column_left ? 0 : w0) - p.left;
    p.dy = y - p.top;
    y += p.bottom - p.top;
  }
  const int32_t Hc = y - h3;
  out->width = w0 + (n > 0 ? C : 0);
  if (p3.present) {
    p3.dx = -p3.left;
    p3.dy = -p3.top;
    if (w3 > out->width) out->width = w3;
  }
  const int32_t h0 = p0.bottom - p0.top;
  out->height = h3 + (Hc > h0 ? Hc : h0);
  if (out->width < 1 || out->height < 1) {
    std::memset(out, 0, sizeof(*out));
    return;
  }

  LayerPart& p2 = out->parts[2];
  out->band_y = p2.bottom;
  if (n > 0 && column[n - 1] == 2 && p2.bottom + p2.dy < out->height && p2.bottom - p2.top >= 88) {
    out->band_y = p2.bottom - 12;
    out->band_height = out->height - p2.dy - p2.bottom;
  }

  for (int32_t i = 0; i < snap->popup_count && out->popup_count < kLayersPopupMax; ++i) {
    const Rect v = layout_clip_screen(snap->popup_visible[i], W, H);
    if (host_rect_empty(&v)) continue;
    const Rect& whole = snap->popup_window[i];
    int32_t part = 0;
    if (out->parts[1].present && layout_doubled_centre_in(whole, snap->windows[1].window))
      part = 1;
    else if (p2.present && layout_doubled_centre_in(whole, snap->windows[2].window))
      part = 2;
    const uint8_t menu = snap->popup_menu[i] ? 1 : 0;
    if (menu && p3.present) part = 3;
    LayerPopup& p = out->popups[out->popup_count++];
    p.left = v.x0, p.top = v.y0, p.right = v.x1, p.bottom = v.y1;
    p.part = part;
    p.box = snap->popup_box[i] ? 1 : 0;
    p.menu = menu;
    p.whole = !menu && layout_rect_equal(snap->popup_visible[i], whole) ? 1 : 0;
    p.skin = snap->skinned && menu ? snap->popup_skin[i] : Rect{};
    p.dx = out->parts[part].dx;
    p.dy = out->parts[part].dy;
  }

  if (out->band_height > 0) {
    if (out->popup_count > 0) {
      const int32_t limit = p2.top + kLayersBandRows + (p2.bottom - p2.top) / 2;
      int32_t chosen = p2.bottom - 12;
      for (int32_t yy = out->band_y; yy >= limit; yy -= 2)
        if (layout_popup_sources_fit(*out, yy)) {
          chosen = yy;
          break;
        }
      out->band_y = chosen;
    }
    for (int32_t k = 0; k < out->popup_count; ++k)
      if (out->popups[k].part == 2 && out->popups[k].top >= out->band_y) out->popups[k].dy += out->band_height;
  }

  for (int32_t k = 0; k < out->popup_count; ++k) {
    LayerPopup& p = out->popups[k];
    if (p.right - p.left > out->width || p.bottom - p.top > out->height) out->overflow = 1;
    if (p.right + p.dx > out->width) p.dx = out->width - p.right;
    if (p.left + p.dx < 0) p.dx = -p.left;
    if (p.bottom + p.dy > out->height) p.dy = out->height - p.bottom;
    if (p.top + p.dy < 0) p.dy = -p.top;
  }
}

void compose_layers_candidate(const GameWindowSnapshot* snap) {
  GameWindowSnapshot& in = g_layers.candidate_input;
  std::memset(&in, 0, sizeof(in));
  in.screen_width = snap->screen_width;
  in.screen_height = snap->screen_height;
  for (int32_t i = 0; i < 3; ++i) in.windows[i] = snap->windows[i];
  in.menu_bar = snap->menu_bar;
  compose_layers_layout(&in, &g_layers.candidate);
  g_layers.candidate_active = g_layers.candidate.active;
}

void compose_layers_apply(const GameWindowSnapshot* snap) {
  static LayerLayout next;
  compose_layers_layout(snap, &next);
  LayerLayout& cur = g_layers.current;
  const GameWindowSnapshot& old = g_layers.snapshot;
  if (layout_skin_differs(*snap, old)) g_layers.full = 1;
  bool same = next.active == cur.active && next.overflow == cur.overflow && next.column_left == cur.column_left &&
              next.width == cur.width && next.height == cur.height && next.band_y == cur.band_y &&
              next.band_height == cur.band_height;
  for (int32_t i = 0; i < 4 && same; ++i) same = layout_part_equal(next.parts[i], cur.parts[i]);
  if (!same) {
    g_layers.full = 1;
  } else if (next.active) {
    bool popups_same = next.popup_count == cur.popup_count;
    for (int32_t k = 0; k < next.popup_count && popups_same; ++k) {
      const LayerPopup& a = next.popups[k];
      const LayerPopup& b = cur.popups[k];
      popups_same = a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom &&
                    a.dx == b.dx && a.dy == b.dy;
    }
    if (!popups_same) {
      for (int32_t k = 0; k < cur.popup_count; ++k) layout_union_popup(&g_layers.pending, cur, cur.popups[k]);
      for (int32_t k = 0; k < next.popup_count; ++k) layout_union_popup(&g_layers.pending, next, next.popups[k]);
    }
    for (int32_t i = 0; i < 3; ++i) {
      const LayersWindowRecord& a = snap->windows[i];
      const LayersWindowRecord& b = old.windows[i];
      const int32_t na = a.region_count > 0 ? a.region_count : 0;
      if (next.parts[i].present && (a.region_count != b.region_count || !layout_regions_equal(na, a.region, na, b.region)))
        host_rect_union(&g_layers.pending, compose_layer_part_output(&next, i));
    }
    if (next.parts[3].present &&
        !layout_regions_equal(snap->menu_region_count, snap->menu_region, old.menu_region_count, old.menu_region)) {
      const LayerPart& p3 = next.parts[3];
      host_rect_union(&g_layers.pending, Rect{0, p3.top + p3.dy, next.width, p3.bottom + p3.dy});
    }
  }
  cur = next;
  if (snap != &g_layers.snapshot) g_layers.snapshot = *snap;
  g_layers.valid = 1;
}

void compose_layers_refresh(int32_t kind) {
  if (!g_layers.native) return;
  g_layers.relayout = 0;
  const uint8_t screen = (kind >= 2 && kind <= 4) ? pres_screen_kind() : 0;
  if ((kind == 2 && screen == 5) || (kind == 3 && screen == 6) || (kind == 4 && screen == 7)) {
    compose_snapshot_scene(&g_layers.scratch);
    compose_layers_candidate(&g_layers.scratch);
    std::memset(&g_layers.scratch, 0, sizeof(g_layers.scratch));
  } else {
    compose_snapshot_windows(&g_layers.scratch, kind);
    compose_layers_candidate(&g_layers.scratch);
  }
  compose_layers_apply(&g_layers.scratch);
}

void compose_layers_reset() {
  layers_present_reset();
  const int32_t native = g_layers.native;
  std::memset(&g_layers, 0, sizeof(g_layers));
  g_layers.native = native;
  g_layers.full = 1;
  g_layers.relayout = native;
}

const LayerLayout* compose_layers_object() { return &g_layers.current; }
const GameWindowSnapshot* compose_window_snapshot() { return &g_layers.snapshot; }

int32_t compose_layers_active() {
  return g_layers.native && g_layers.valid && g_layers.current.active && !g_layers.current.overflow ? 1 : 0;
}

int32_t compose_native_windows() { return g_layers.native; }

int32_t compose_set_native_windows(int32_t on) {
  if (on) {
    if (!g_layers.native) {
      g_layers.relayout = 1;
      g_layers.full = 1;
      g_layers.native = 1;
    }
  } else {
    g_layers.native = 0;
    g_layers.on = 0;
  }
  return 1;
}

int32_t compose_map_layer_origin(int32_t* dx, int32_t* dy) {
  if (!compose_layers_active()) {
    *dx = 0, *dy = 0;
    return 0;
  }
  *dx = g_layers.current.parts[0].dx;
  *dy = g_layers.current.parts[0].dy;
  return 1;
}

int32_t compose_layer_rects(Rect* out, int32_t n) {
  if (!compose_layers_active()) return 0;
  const LayerLayout& lay = g_layers.current;
  int32_t count = 0;
  for (int32_t k = 0; k < lay.popup_count && count < n; ++k)
    out[count++] = layers_rect_move(layers_popup_source(lay.popups[k]), lay.popups[k].dx, lay.popups[k].dy);
  return count;
}

int32_t compose_layer_source_rects(Rect* out, int32_t n) {
  const LayerLayout& lay = g_layers.current;
  if (!compose_layers_active() || n < lay.popup_count + 4) return -1;
  for (int32_t i = 0; i < 4; ++i) out[i] = lay.parts[i].present ? layers_part_source(lay.parts[i]) : Rect{};
  for (int32_t k = 0; k < lay.popup_count; ++k) out[4 + k] = layers_popup_source(lay.popups[k]);
  return lay.popup_count + 4;
}

int32_t compose_layers_popup_rects(Rect* wins, int32_t nw, Rect* menus, int32_t nm, int32_t* m) {
  *m = 0;
  const LayerLayout& lay = g_layers.current;
  if (!compose_layers_active()) return 0;
  int32_t w = 0;
  for (int32_t k = 0; k < lay.popup_count; ++k) {
    const LayerPopup& p = lay.popups[k];
    const Rect r = layers_rect_move(layers_popup_source(p), p.dx, p.dy);
    if (p.whole && w < nw) wins[w++] = r;
    if (p.menu && *m < nm) menus[(*m)++] = r;
  }
  return w;
}

int32_t compose_layers_tool_rects(Rect* out) {
  out[0] = Rect{}, out[1] = Rect{};
  if (!compose_layers_active()) return 0;
  const LayerLayout& lay = g_layers.current;
  int32_t given = 0;
  bool have_world = false, have_status = false;
  for (int32_t i = 1; i <= 2; ++i) {
    if (!lay.parts[i].present) continue;
    const Rect r = compose_layer_part_output(&lay, i);
    if (host_rect_empty(&r)) continue;
    out[i - 1] = r;
    ++given;
    (i == 1 ? have_world : have_status) = true;
  }
  if (have_status && (!have_world || out[1].y0 >= out[0].y1)) given += 256;
  return given;
}

int32_t compose_screen_for_output(int32_t w, int32_t h, int32_t* sw, int32_t* sh) {
  if (!g_layers.native) return 0;
  const LayerLayout* lay = nullptr;
  const GameWindowSnapshot* snap = nullptr;
  if (g_layers.candidate_active) {
    lay = &g_layers.candidate;
    snap = &g_layers.candidate_input;
  } else if (g_layers.valid) {
    lay = &g_layers.current;
    snap = &g_layers.snapshot;
  }
  if (lay == nullptr || !lay->active || lay->width < 1 || lay->height < 1 || snap->screen_width < 1 ||
      snap->screen_height < 1)
    return 0;
  *sw = w, *sh = h;
  const LayersWindowRecord& map = snap->windows[0];
  const LayerPart& p0 = lay->parts[0];
  if (map.window.x1 >= snap->screen_width && p0.right >= map.client.x1) *sw = snap->screen_width + w - lay->width;
  const int32_t h3 = lay->parts[3].present ? lay->parts[3].bottom - lay->parts[3].top : 0;
  if (map.window.y1 >= snap->screen_height && p0.bottom >= map.client.y1 && (p0.bottom - p0.top) + h3 == lay->height)
    *sh = snap->screen_height + h - lay->height;
  return 1;
}

int32_t compose_screen_needs_layout(int32_t w, int32_t h) {
  if (!g_layers.native || !g_layers.candidate_active) return 0;
  const GameWindowSnapshot& in = g_layers.candidate_input;
  if (in.screen_width != w || in.screen_height != h) return 1;
  const Rect& mw = in.windows[0].window;
  if (mw.x0 <= 0 && mw.y0 <= 0 && mw.x1 >= w && mw.y1 >= h) return 0;
  const LayerPart& p0 = g_layers.candidate.parts[0];
  int32_t x = p0.left + p0.dx + mw.x0 - in.windows[0].client.x0;
  if (x < 0) x = 0;
  const int32_t want = w - 160 < x ? w - 160 : x;
  return mw.x0 == want && mw.y0 == 0 && mw.x1 == w && mw.y1 == h ? 0 : 1;
}

int32_t compose_map_client_x(int32_t* x) {
  if (!g_layers.native || !g_layers.candidate_active) return 0;
  *x = g_layers.candidate.parts[0].left + g_layers.candidate.parts[0].dx;
  return 1;
}

int32_t compose_layers_record_side_width() {
  if (!compose_layers_active()) return 0;
  return g_layers.current.parts[0].left + g_layers.current.parts[0].dx;
}

Rect compose_layers_pending_rect() { return g_layers.pending; }
