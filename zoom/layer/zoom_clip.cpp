// The layer's rectangles: the map window's visible parts carried into the frame, less what lies
// over them (window layers, the DOS engine's drop-down menus, a window's drag outline); and, when
// the rectangles change under a kept buffer, what the game must show again and what the layer
// must draw anew.
#include "modern/layers/layers.h"
#include "present/diag/mirror_covers.h"
#include "present/diag/present_trace.h"
#include "present/diag/speed_log.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/layer/zoom_verify.h"
#include "zoom/zoom_state.h"

namespace {

// Pieces one value rectangle may break into in zoom_rects_remainder_box. Running out there makes
// the result larger, not wrong: the whole value then counts as uncovered.
constexpr int32_t kClipRemainderMax = 64;
constexpr int32_t kClipOccludersMax = 44;
constexpr int32_t kClipDosOccluders = 12;

// The four strips of the window drag outline.
int32_t clip_outline_strips(const ZoomMapWindow& w, Rect* out) {
  const int32_t t = w.tracking_thickness, l = w.tracking_left, tp = w.tracking_top, r = w.tracking_right,
                b = w.tracking_bottom;
  // The side strips run the full height, so the strips overlap at the corners. That does no harm,
  // because they are cut out one after the other and a second cut of the same pixels removes
  // nothing.
  out[0] = Rect{l, tp, r, tp + t};
  out[1] = Rect{l, b - t, r, b};
  out[2] = Rect{l, tp, l + t, b};
  out[3] = Rect{r - t, tp, r, b};
  return 4;
}

// Every rectangle of list less the cut, into out (capacity kZoomLayerRects); -1 when it might not fit.
int32_t clip_cut_list(const Rect* list, int32_t count, const Rect& cut, Rect* out) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) {
    // One cut leaves up to four pieces, so room for four is asked before each subtraction, even
    // where fewer would result. On -1 out is partly filled and must not be used. The list is still
    // being read while out is written, so the two may not overlap.
    if (n + 4 > kZoomLayerRects) return -1;
    n += zoom_rect_subtract(list[i], cut, out + n);
  }
  return n;
}

int32_t clip_area_k(const Rect& r) { return static_cast<int32_t>(zoom_rect_area(r) / 1000); }

}  // namespace

// Rectangles are half-open. out is written even when the result is 0 and may then have x1 below
// x0, so a caller that goes on using it must reset it first.
int32_t zoom_rect_intersect(const Rect& a, const Rect& b, Rect* out) {
  const Rect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
  *out = r;
  return host_rect_empty(&r) != 0 ? 0 : 1;
}

int32_t zoom_rect_subtract(const Rect& a, const Rect& b, Rect out[4]) {
  Rect i{};
  if (zoom_rect_intersect(a, b, &i) == 0) {
    out[0] = a;
    return 1;
  }
  int32_t n = 0;
  // The strips above and below take the full width and the side pieces just the rows of the
  // overlap, so no two pieces share a pixel. {0,0,10,10} less {4,4,6,6} gives {0,0,10,4},
  // {0,6,10,10}, {0,4,4,6} and {6,4,10,6}.
  const Rect pieces[4] = {{a.x0, a.y0, a.x1, i.y0}, {a.x0, i.y1, a.x1, a.y1}, {a.x0, i.y0, i.x0, i.y1},
                          {i.x1, i.y0, a.x1, i.y1}};
  for (const Rect& p : pieces)
    if (host_rect_empty(&p) == 0) out[n++] = p;
  return n;
}

const Rect* zoom_window_rects(int32_t art, int32_t* count) {
  const ZoomMapWindow& w = *zoom_map_window();
  if (art == kZoomArtDos) return mirror_current_rect(zoom_map_window_clip(), count);
  *count = w.visible_count;
  return w.visible;
}

// Works in three steps: choose the starting rectangles, carry them into the frame, then cut the
// occluders out of them. -1 means the list is not known or has no room left, and out is then no
// valid result; 0 means nothing is visible.
int32_t zoom_visible_rects(const ViewMapping* frame, Rect* out, int32_t art) {
  const bool layers = compose_layers_active() != 0;
  Rect start[kZoomWindowRects];
  int32_t start_count = 0;
  if (layers && art != kZoomArtDos) {
    start[0] = layers_part_source(compose_layers_object()->parts[0]);
    start_count = 1;
  } else {
    int32_t n = 0;
    const Rect* list = zoom_window_rects(art, &n);
    if (n < 0) return -1;
    start_count = std::min(n, kZoomWindowRects);
    for (int32_t i = 0; i < start_count; ++i) start[i] = list[i];
  }
  int32_t dx = 0, dy = 0;
  compose_map_layer_origin(&dx, &dy);
  int32_t count = 0;
  for (int32_t i = 0; i < start_count; ++i) {
    // The map layer's origin is added to the starting rectangles alone; the occluders below go
    // through the view mapping without it.
    const Rect moved{start[i].x0 + dx, start[i].y0 + dy, start[i].x1 + dx, start[i].y1 + dy};
    Rect in{};
    pres_view_map_rect_in(frame, &moved, &in);
    if (host_rect_empty(&in) == 0) out[count++] = in;
  }
  Rect occluders[kClipOccludersMax];
  int32_t occluder_count = 0;
  const ZoomMapWindow& w = *zoom_map_window();
  // One source of occluders applies at a time. Layers come first, whatever the art, and the drag
  // outline counts just when there are neither layers nor DOS art.
  if (layers)
    occluder_count = compose_layer_rects(occluders, kClipOccludersMax);
  else if (art == kZoomArtDos)
    occluder_count = mirror_rect_hit(zoom_map_window_clip(), occluders, kClipDosOccluders);
  else if (w.tracking != 0 && w.tracking_thickness > 0)
    occluder_count = clip_outline_strips(w, occluders);
  Rect* scratch = zoom_state().scratch.clip_visible;
  for (int32_t k = 0; k < occluder_count && count > 0; ++k) {
    Rect cover{};
    pres_view_map_rect_out(frame, &occluders[k], &cover);
    if (host_rect_empty(&cover) != 0) continue;
    const int32_t n = clip_cut_list(out, count, cover, scratch);
    if (n < 0) return -1;
    std::copy(scratch, scratch + n, out);
    count = n;
  }
  return count;
}

// Cuts in place by way of scratch. On -1 the list is left as it was.
int32_t zoom_rects_cut(Rect* list, int32_t count, const Rect& cut) {
  Rect* scratch = zoom_state().scratch.clip_cut;
  const int32_t n = clip_cut_list(list, count, cut, scratch);
  if (n >= 0) std::copy(scratch, scratch + n, list);
  return n;
}

// The result is the bounding box of what the items leave uncovered, not the exact shape. Two
// uncovered corners of one value give a box that spans the covered part between them as well.
const Rect* zoom_rects_remainder_box(Rect* out, const Rect* values, int32_t value_count, const Rect* items,
                                     int32_t item_count) {
  *out = Rect{0, 0, 0, 0};
  Rect work[kClipRemainderMax], next[kClipRemainderMax];
  for (int32_t v = 0; v < value_count; ++v) {
    work[0] = values[v];
    int32_t n = 1;
    for (int32_t k = 0; k < item_count && n > 0; ++k) {
      int32_t m = 0;
      bool overflow = false;
      for (int32_t i = 0; i < n; ++i) {
        if (m + 4 > kClipRemainderMax) {
          overflow = true;
          break;
        }
        m += zoom_rect_subtract(work[i], items[k], next + m);
      }
      if (overflow) {
        // The pieces cut so far are dropped and the whole value counted, so the box may come out
        // too large but never misses an uncovered pixel.
        work[0] = values[v];
        n = 1;
        break;
      }
      std::copy(next, next + m, work);
      n = m;
    }
    for (int32_t i = 0; i < n; ++i) host_rect_union(out, work[i]);
  }
  return out;
}

int32_t zoom_frame_rect_to_map(const Rect& r, Rect* out) {
  *out = Rect{0, 0, 0, 0};
  const ZoomLayerMapping& m = zoom_layer().mapping;
  if (host_rect_empty(&r) != 0) return 0;
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  pres_view_point_to_source(&m.view, r.x0, r.y0, &x0, &y0);
  // x1 and y1 lie one past the end, so the last pixel inside is mapped. The result is widened by
  // one map pixel on each side: if the end points map to 10 and 19, the half-open span becomes 9
  // to 21.
  pres_view_point_to_source(&m.view, r.x1 - 1, r.y1 - 1, &x1, &y1);
  return zoom_rect_intersect(Rect{x0 - 1, y0 - 1, x1 + 2, y1 + 2}, m.map_rect, out);
}

void zoom_clip_change(const ViewMapping* frame, const Rect* old_list, int32_t old_count, const Rect* new_list,
                      int32_t new_count) {
  ZoomLayerState& z = zoom_layer();
  Rect gone{}, came{};
  // The same remainder taken both ways: gone was covered by the old list alone and goes back to
  // the game as damage, came is covered by the new list alone and must be rendered.
  zoom_rects_remainder_box(&gone, old_list, old_count, new_list, new_count);
  zoom_rects_remainder_box(&came, new_list, new_count, old_list, old_count);
  Rect given{0, 0, 0, 0};
  if (frame != nullptr && zoom_frame_rect_to_map(gone, &given) != 0) zoom_add_damage(given);
  Rect drawn{0, 0, 0, 0};
  if (zoom_rect_intersect(came, z.buffer_rect, &drawn) != 0) {
    host_rect_union(&z.pending, drawn);
    zoom_cache_mark_stale(drawn);
    zoom_verify_clip_changed();
  } else {
    // The failed intersection left an inverted rectangle in drawn, which must not reach the log.
    drawn = Rect{0, 0, 0, 0};
  }
  ++z.clip_changes;
  speed_log_clip(old_count, new_count, given, drawn);
  if (present_trace_on() == 0) return;
  present_trace_event("clip-l", clip_area_k(gone), clip_area_k(came), old_count, new_count);
  present_trace_event("clip-g", given.x0, given.y0, given.x1, given.y1);
  present_trace_event("clip-n", came.x0, came.y0, came.x1, came.y1);
}

void zoom_trace_clip(int32_t art) {
  if (present_trace_on() == 0) return;
  if (compose_layers_active() != 0 && art != kZoomArtDos) {
    Rect list[32];
    const int32_t n = compose_layer_rects(list, 32);
    present_trace_event("clip-wl", n, 0, 0, 0);
    // At most six rectangles are traced, while the event before them carries the full count.
    for (int32_t i = 0; i < n && i < 6; ++i) present_trace_event("clip-f", list[i].x0, list[i].y0, list[i].x1, list[i].y1);
    return;
  }
  int32_t n = 0;
  const Rect* list = zoom_window_rects(art, &n);
  present_trace_event("clip-vis", n, zoom_map_window()->tracking, 0, 0);
  for (int32_t i = 0; list != nullptr && i < n && i < 6; ++i)
    present_trace_event("clip-v", list[i].x0, list[i].y0, list[i].x1, list[i].y1);
}
