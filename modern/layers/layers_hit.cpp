// Mapping through the layout both ways: a source rectangle to where the layered picture shows it,
// an output point back to the game's screen with the layer under it.
#include "modern/layers/layers.h"

namespace {

int32_t hit_clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

bool hit_in_rects(const Rect* rects, int32_t count, const Rect& whole, int32_t x, int32_t y) {
  if (count < 0) return layers_rect_has(whole, x, y);
  for (int32_t i = 0; i < count; ++i)
    if (layers_rect_has(rects[i], x, y)) return true;
  return false;
}

}  // namespace

Rect compose_layer_part_output(const LayerLayout* layout, int32_t p) {
  const LayerPart& part = layout->parts[p];
  if (!part.present) return Rect{};
  Rect r = layers_rect_move(layers_part_source(part), part.dx, part.dy);
  if (p == 2) r.y1 += layout->band_height;
  if (p == 3) r.x0 = 0, r.x1 = layout->width;
  return r;
}

void compose_layer_map_rect(const LayerLayout* layout, int32_t p, Rect r, Rect* acc) {
  const LayerPart& part = layout->parts[p];
  if (!part.present) return;
  const Rect S = layers_part_source(part);
  const Rect I = layers_rect_and(r, S);
  if (host_rect_empty(&I)) return;
  const int32_t h = layout->band_height;
  if (p == 2 && h > 0) {
    const int32_t y0 = layout->band_y;
    const Rect above{I.x0, I.y0, I.x1, I.y1 < y0 ? I.y1 : y0};
    const Rect below{I.x0, I.y0 > y0 ? I.y0 : y0, I.x1, I.y1};
    if (!host_rect_empty(&above)) host_rect_union(acc, layers_rect_move(above, part.dx, part.dy));
    if (!host_rect_empty(&below)) host_rect_union(acc, layers_rect_move(below, part.dx, part.dy + h));
    if (I.y0 < y0 && I.y1 > y0 - kLayersBandRows)
      host_rect_union(acc, Rect{I.x0 + part.dx, y0 + part.dy, I.x1 + part.dx, y0 + part.dy + h});
    return;
  }
  Rect o = layers_rect_move(I, part.dx, part.dy);
  if (p == 3 && I.x1 >= S.x1) o.x1 = layout->width;
  host_rect_union(acc, o);
}

int32_t compose_layers_map_rect_all(Rect r, Rect* out, int32_t n) {
  const LayerLayout& lay = layers_state().current;
  if (!lay.active || lay.overflow || n < lay.popup_count + 4) return -1;
  int32_t count = 0;
  for (int32_t p = 0; p < 4; ++p) {
    Rect acc{};
    compose_layer_map_rect(&lay, p, r, &acc);
    if (!host_rect_empty(&acc)) out[count++] = acc;
  }
  for (int32_t k = 0; k < lay.popup_count; ++k) {
    const LayerPopup& pp = lay.popups[k];
    const Rect i = layers_rect_and(r, layers_popup_source(pp));
    if (!host_rect_empty(&i)) out[count++] = layers_rect_move(i, pp.dx, pp.dy);
  }
  return count;
}

void compose_layer_unmap_point(const LayerLayout* layout, int32_t p, int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
  const LayerPart& part = layout->parts[p];
  *sx = x - part.dx;
  *sy = y - part.dy;
  const int32_t h = layout->band_height;
  if (p == 2 && h > 0 && *sy >= layout->band_y) {
    const int32_t by = layout->band_y;
    if (*sy - h < by) {
      const int32_t off = (*sy - by) % kLayersBandRows;
      *sy = by - kLayersBandRows + off;
    } else {
      *sy -= h;
    }
  }
  if (p == 3 && *sx > part.right - 1) *sx = part.right - 1;
}

int32_t compose_point_in_part(const GameWindowSnapshot* snap, int32_t p, int32_t sx, int32_t sy) {
  if (p == 3) return hit_in_rects(snap->menu_region, snap->menu_region_count, snap->menu_bar, sx, sy) ? 1 : 0;
  const LayersWindowRecord& w = snap->windows[p];
  return hit_in_rects(w.region, w.region_count, w.client, sx, sy) ? 1 : 0;
}

int32_t compose_layer_hit(int32_t x, int32_t y, int32_t hint, int32_t* sx, int32_t* sy, int32_t* layer) {
  const LayersState& st = layers_state();
  const LayerLayout& lay = st.current;
  const GameWindowSnapshot& snap = st.snapshot;
  *layer = -1;
  const int32_t W = snap.screen_width, H = snap.screen_height;
  bool held = false;
  if (hint >= 0 && hint <= 2 && lay.parts[hint].present) {
    compose_layer_unmap_point(&lay, hint, x, y, sx, sy);
    held = true;
  } else if (hint >= 3 && hint - 3 < lay.popup_count && hint - 3 < kLayersPopupMax) {
    *sx = x - lay.popups[hint - 3].dx;
    *sy = y - lay.popups[hint - 3].dy;
    held = true;
  } else if (hint == kLayersMenuBarLayer && lay.parts[3].present) {
    compose_layer_unmap_point(&lay, 3, x, y, sx, sy);
    held = true;
  }
  if (held) {
    *sx = hit_clamp(*sx, 0, W - 1);
    *sy = hit_clamp(*sy, 0, H - 1);
    *layer = hint;
    return 1;
  }
  for (int32_t k = lay.popup_count - 1; k >= 0; --k) {
    const LayerPopup& p = lay.popups[k];
    if (layers_rect_has(layers_rect_move(layers_popup_source(p), p.dx, p.dy), x, y)) {
      *sx = x - p.dx;
      *sy = y - p.dy;
      *layer = 3 + k;
      return 1;
    }
  }
  for (int32_t p = 0; p < 4; ++p) {
    const Rect o = compose_layer_part_output(&lay, p);
    if (!lay.parts[p].present || !layers_rect_has(o, x, y)) continue;
    compose_layer_unmap_point(&lay, p, x, y, sx, sy);
    if (!compose_point_in_part(&snap, p, *sx, *sy)) return 0;
    *layer = p == 3 ? kLayersMenuBarLayer : p;
    return 1;
  }
  int32_t best = -1;
  int64_t best_d = 0;
  int32_t bx = 0, by = 0;
  for (int32_t p = 0; p < 4; ++p) {
    if (!lay.parts[p].present) continue;
    const Rect o = compose_layer_part_output(&lay, p);
    if (host_rect_empty(&o)) continue;
    const int32_t px = hit_clamp(x, o.x0, o.x1 - 1);
    const int32_t py = hit_clamp(y, o.y0, o.y1 - 1);
    const int64_t d = static_cast<int64_t>(x > px ? x - px : px - x) + (y > py ? y - py : py - y);
    if (best < 0 || d < best_d) {
      best = p, best_d = d, bx = px, by = py;
    }
  }
  if (best >= 0) {
    compose_layer_unmap_point(&lay, best, bx, by, sx, sy);
    return 0;
  }
  *sx = hit_clamp(x, 0, W - 1);
  *sy = hit_clamp(y, 0, H - 1);
  return 0;
}
