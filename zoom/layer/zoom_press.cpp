// Presses on the zoom layer. The host hands every client point to the mapper; a press on a square
// the game's own view does not show becomes a press and release on the game's small map at that
// square, which the game answers by centring its view there.
#include "zoom/layer/zoom_press.h"

#include "game/game_globals.h"
#include "host/host_translate.h"
#include "m68/m68_routines.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "present/pres_ops.h"
#include "modern/layers/layers.h"
#include "zoom/layer/zoom_game.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/layer/zoom_layout.h"
#include "zoom/zoom_state.h"

namespace {


// The first two are compared with pres_screen_kind(), while the map scene below is compared with
// the m68 routines' current_scene(), so the two values of 5 belong to different scales.
constexpr uint8_t kPressAmigaScenes = 5, kPressStScenes = 6;
constexpr int32_t kPressAmigaMapScene = 5;

// A screen kind counts only together with its own presentation kind. While this holds,
// zoom_map_point_resolve gives up early and leaves a zeroed result.
bool press_m68_scene() {
  const int32_t kind = pres_active_kind();
  return (kind == kKindAmiga && pres_screen_kind() == kPressAmigaScenes) ||
         (kind == kKindAtarist && pres_screen_kind() == kPressStScenes);
}

// A count out of range, negative ones included, becomes kZoomWindowRects, which keeps the index of
// the loops below that bound.
int32_t press_rect_count(int32_t count) { return count < 0 || count > kZoomWindowRects ? kZoomWindowRects : count; }

}  // namespace

void zoom_press_host_mapper(int32_t x, int32_t y, HostMapperResult* out) {
  ZoomPointResult r{};
  zoom_map_point(x, y, &r);
  *out = HostMapperResult{};
  // Kinds 1, 2 and 4 all end as a plain map point with code 1; only kind 3 also carries a world
  // square. Kind 0 leaves the coordinates zero even though the resolver may have filled game_x and
  // game_y.
  switch (r.kind) {
    case 1:
    case 2:
    case 4:
      out->code = 1;
      out->map_x = r.game_x, out->map_y = r.game_y;
      break;
    case 3:
      out->code = 3;
      out->map_x = r.game_x, out->map_y = r.game_y;
      out->region_x = r.square_x, out->region_y = r.square_y;
      break;
    case 0: out->code = 0; break;
    default: out->code = -1; break;
  }
}

// Clearing both buttons' states means that a release arriving after a reset, without a new press,
// yields no event in zoom_ring_press.
void zoom_press_reset() {
  zoom_state().press_left = zoom_state().press_right = ZoomPressState{};
  host_set_point_mapper(zoom_press_host_mapper);
}

// Clamps the point into each rectangle and keeps the clamped point with the smallest squared
// distance. Right and bottom edges are exclusive: x = 15 against 0..10 gives 9, a distance of 36.
// With no usable rectangle it returns 0 and leaves x and y as they were.
int32_t zoom_nearest_visible_point(int32_t* x, int32_t* y) {
  const ZoomMapWindow& w = *zoom_map_window();
  int64_t best = -1;
  int32_t bx = *x, by = *y;
  for (int32_t i = 0; i < press_rect_count(w.visible_count); ++i) {
    const Rect& r = w.visible[i];
    // In an empty rectangle x1 - 1 can lie left of x0, so clamping would give a point that is not
    // inside it.
    if (host_rect_empty(&r) != 0) continue;
    const int32_t cx = *x < r.x0 ? r.x0 : *x > r.x1 - 1 ? r.x1 - 1 : *x;
    const int32_t cy = *y < r.y0 ? r.y0 : *y > r.y1 - 1 ? r.y1 - 1 : *y;
    const int64_t d = int64_t(cx - *x) * (cx - *x) + int64_t(cy - *y) * (cy - *y);
    // The strict comparison lets the earlier rectangle win a tie; -1 means that none has been
    // taken yet.
    if (best < 0 || d < best) best = d, bx = cx, by = cy;
  }
  if (best < 0) return 0;
  *x = bx, *y = by;
  return 1;
}

int32_t zoom_point_in_hit_rects(int32_t x, int32_t y) {
  const ZoomLayerState& z = zoom_layer();
  for (int32_t i = 0; i < z.rect_count; ++i)
    if (zoom_rect_contains(z.rects[i], x, y) != 0) return 1;
  return 0;
}

// Returns 1 only for a point inside the layer's hit rectangles. Outside them it returns 0 with
// kind 0, yet game_x and game_y already hold the nearest game point.
int32_t zoom_map_point_resolve(int32_t x, int32_t y, ZoomPointResult* out) {
  *out = ZoomPointResult{};
  if (press_m68_scene() || zoom_installed() == 0 || zoom_layer().active == 0 || zoom_layer().mapping.valid == 0)
    return 0;
  int64_t wx = 0, wy = 0;
  if (zoom_point_to_world(x, y, &wx, &wy) == 0) return 0;
  const ZoomMapView& v = *zoom_view();
  const ZoomMapWindow& w = *zoom_map_window();
  // The range tests must come first, since the world point is 64-bit and the casts would otherwise
  // cut a far point down to one that might seem in view.
  const bool in_view = wx >= INT32_MIN && wx <= INT32_MAX && wy >= INT32_MIN && wy <= INT32_MAX &&
                       zoom_point_in_view(static_cast<int32_t>(wx), static_cast<int32_t>(wy)) != 0;
  int32_t gx, gy, visible = 0;
  if (in_view) {
    gx = w.x + static_cast<int32_t>(wx) - v.x;
    gy = w.y + static_cast<int32_t>(wy) - v.y;
    visible = zoom_point_in_visible(gx, gy);
    // The result is ignored on purpose of the fallback: with no visible rectangle, the covered
    // point itself stands.
    if (visible == 0) zoom_nearest_visible_point(&gx, &gy);
  } else {
    // Clamping in 64 bits before subtracting keeps the offset within the view's size, so the
    // narrowing casts below lose nothing.
    const int64_t cx = wx < v.x ? v.x : wx > v.x + v.width - 1 ? v.x + v.width - 1 : wx;
    const int64_t cy = wy < v.y ? v.y : wy > v.y + v.height - 1 ? v.y + v.height - 1 : wy;
    gx = w.x + static_cast<int32_t>(cx - v.x);
    gy = w.y + static_cast<int32_t>(cy - v.y);
    zoom_nearest_visible_point(&gx, &gy);
  }
  out->game_x = gx, out->game_y = gy;
  if (zoom_point_in_hit_rects(x, y) == 0) {
    out->kind = 0;
    return 0;
  }
  if (in_view) {
    out->kind = visible != 0 ? 1 : 2;
  } else if (wy >= 0 && wy < 1600) {
    out->kind = 3;
    // Columns wrap round the world and rows do not. The second modulo handles negative remainders:
    // wx = -1 becomes 2559 and so column 79, while wy = 1599 gives row 49.
    out->square_x = static_cast<int16_t>((((wx % 2560) + 2560) % 2560) / 32);
    out->square_y = static_cast<int16_t>(wy / 32);
  } else {
    out->kind = 4;
  }
  return 1;
}

// Only the kind is overwritten when the layer is not shown; the resolved coordinates stay in the
// result.
void zoom_map_point(int32_t x, int32_t y, ZoomPointResult* out) {
  zoom_map_point_resolve(x, y, out);
  if (zoom_layer_shown() == 0) out->kind = -1;
}

int32_t zoom_host_point_on_map(int32_t x, int32_t y) {
  // The 68000 presentations draw their own map scene and answer for it themselves.
  const int32_t kind = pres_active_kind();
  if (kind == kKindAtarist && pres_screen_kind() == kPressStScenes)
    return m68_routines.map_point_in_view(kM68Atarist, x, y);
  if (kind == kKindAmiga && pres_screen_kind() == kPressAmigaScenes)
    return m68_routines.current_scene(kM68Amiga) == kPressAmigaMapScene &&
                   m68_routines.map_point_in_view(kM68Amiga, x, y) != 0
               ? 1
               : 0;
  if (zoom_installed() == 0) return 0;
  if (zoom_layer().active != 0) return zoom_point_in_hit_rects(x, y);
  const ViewMapping* view = pres_view();
  const ZoomMapWindow& w = *zoom_map_window();
  if (view == nullptr || w.window == 0 || w.shown == 0 || w.minimised != 0) return 0;
  int32_t dx = 0, dy = 0;
  const bool moved = compose_map_layer_origin(&dx, &dy) != 0;
  for (int32_t i = 0; i < press_rect_count(w.visible_count); ++i) {
    Rect r = w.visible[i];
    // The visible rectangles must be moved by the layer's origin before the view mapping, because
    // the test below is made on the mapped rectangle.
    if (moved) r = Rect{r.x0 + dx, r.y0 + dy, r.x1 + dx, r.y1 + dy};
    Rect in{};
    pres_view_map_rect_in(view, &r, &in);
    if (zoom_rect_contains(in, x, y) != 0) return 1;
  }
  return 0;
}

namespace {

constexpr uint32_t kPressMinimised = 0x20000000;
constexpr uint32_t kPressSetUpByte = 44;

}  // namespace

uint16_t zoom_small_map_window() {
  int32_t ok = 1;
  const uint16_t window = zoom_game_u16(gg::g_worldMapWindowPort.base(), &ok);
  return ok != 0 ? window : 0;
}

// A return of 1 means the reads succeeded, not that the map can be clicked: usable says that.
// Another window holding the capture clears usable but leaves shown set.
int32_t zoom_small_map_read(ZoomSmallMap* out) {
  *out = ZoomSmallMap{};
  int32_t ok = 1;
  const uint16_t window = zoom_game_u16(gg::g_worldMapWindowPort.base(), &ok);
  W16WindowInfo info{};
  if (ok == 0 || window == 0 || zoom_game().window_info(window, &info) == 0) return 0;
  const bool minimised = (info.style & kPressMinimised) != 0;
  const uint16_t capture = zoom_game().capture_window();
  out->usable = info.shown != 0 && info.enabled != 0 && !minimised && (capture == 0 || capture == window) ? 1 : 0;
  out->shown = info.shown != 0 && !minimised ? 1 : 0;
  out->window = static_cast<int16_t>(window);

  // The game's small-map data must be set up (its byte at 44 not 0) before a click means anything.
  int32_t all_ok = 1;
  const uint16_t data = zoom_game_u16(gg::g_hWorldMapWindowData.base(), &all_ok);
  uint32_t address = 0, size = 0;
  // The order matters: the size must exceed 44 before the byte at 44 is read.
  if (all_ok == 0 || data == 0 || zoom_game().global_info(data, &address, &size) == 0 || size <= kPressSetUpByte ||
      zoom_game_u8(address + kPressSetUpByte, &all_ok) == 0)
    out->usable = out->shown = 0;

  const W16Rect& c = info.client_rect;
  out->client_x = c.left, out->client_y = c.top, out->width = c.right - c.left, out->height = c.bottom - c.top;
  W16Region region{};
  int32_t rx = 0, ry = 0;
  // If the region call fails, visible_count stays 0 and zoom_small_map_square_point then finds no
  // point.
  if (zoom_game().window_region(window, &rx, &ry, &region) >= 0) {
    const int32_t n = region.count < kZoomSmallMapRects ? region.count : kZoomSmallMapRects;
    for (int32_t i = 0; i < n; ++i)
      out->visible[i] = Rect{region.rects[i].left, region.rects[i].top, region.rects[i].right, region.rects[i].bottom};
    out->visible_count = n < 0 ? 0 : n;
  }

  const FarPtr frame = gg::g_smMapViewFrame.base();
  out->frame_left = zoom_game_s16(frame, &all_ok);
  out->frame_top = zoom_game_s16(frame + 2, &all_ok);
  out->frame_right = zoom_game_s16(frame + 4, &all_ok);
  out->frame_bottom = zoom_game_s16(frame + 6, &all_ok);
  out->scale = zoom_game_s16(gg::g_smMapScale.base(), &all_ok);
  out->view_left = zoom_game_s16(gg::g_mapViewLeft.base(), &all_ok);
  out->view_top = zoom_game_s16(gg::g_mapViewTop.base(), &all_ok);
  out->view_columns = zoom_game_s16(gg::g_mapViewCols.base(), &all_ok);
  out->view_rows = zoom_game_s16(gg::g_mapViewRows.base(), &all_ok);
  if (all_ok != 0) return 1;
  zoom_count_bad_read();
  return 0;
}

// Measures the square's distance from the view's centre square and scales it from the frame's
// centre. With frame rows 40 and 60, 10 view rows from row 20 and scale 2, row 30 lands at 50 - (5
// + 20 - 30) * 2 = 60.
int32_t zoom_small_map_square_point(const ZoomSmallMap& m, int32_t sx, int32_t sy, int32_t* x, int32_t* y) {
  const int32_t s = m.scale;
  if (m.usable == 0 || s <= 0) return 0;
  const int32_t py = (m.frame_top + m.frame_bottom) / 2 - (m.view_rows / 2 + m.view_top - sy) * s;
  if (py < 0) return 0;
  // The column distance the short way round the world: -40..39.
  const int32_t dx = (((m.view_columns / 2 + m.view_left - sx + 40) % 80) + 80) % 80 - 40;
  // Tries the shortest way round first, then copies of the world one and two turns away. From
  // centre column 2 to column 78, dx is 4, so the first try lies four columns left.
  for (const int32_t offset : {0, -80, 80, -160, 160}) {
    const int32_t px = (m.frame_left + m.frame_right) / 2 - s * (offset + dx);
    if (px < 0 || px >= m.width || py >= m.height) continue;
    const int32_t at_x = m.client_x + px, at_y = m.client_y + py;
    for (int32_t i = 0; i < m.visible_count; ++i)
      if (zoom_rect_contains(m.visible[i], at_x, at_y) != 0) {
        *x = at_x, *y = at_y;
        return 1;
      }
  }
  return 0;
}

// A left press is replayed at the square's small-map point and remembered as state 1; a refused
// press, which includes every right press, becomes state 2. The return value is the number of
// events written to out. The event's x and y are taken as world squares on a press.
int32_t zoom_ring_press(const InputEvent* event, InputEvent* out, int32_t room) {
  const uint16_t kind = event->kind;
  ZoomPressState& p =
      kind == kInputRightDown || kind == kInputRightUp ? zoom_state().press_right : zoom_state().press_left;
  ZoomStepCounters& k = zoom_step_counters();
  if (kind == kInputLeftDown || kind == kInputRightDown) {
    p.state = 2;
    ZoomSmallMap map{};
    int32_t x = 0, y = 0;
    if (kind == kInputLeftDown && room >= 2 && zoom_small_map_read(&map) != 0 &&
        zoom_small_map_square_point(map, event->x, event->y, &x, &y) != 0) {
      ++k.ring_press;
      p.x = static_cast<int16_t>(x), p.y = static_cast<int16_t>(y);
      p.state = 1;
      out[0] = *event;
      out[0].kind = kInputMouseMove;
      out[0].x = p.x, out[0].y = p.y;
      // The move goes ahead of the press, so its copy of the event must not yet show button bit 0
      // as held.
      out[0].buttons = static_cast<uint16_t>(out[0].buttons & ~1u);
      out[0].target = 0;
      out[1] = *event;
      out[1].x = p.x, out[1].y = p.y;
      out[1].target = 0;
      return 2;
    }
    ++k.ring_refused;
    return 0;
  }
  if (kind == kInputLeftUp || kind == kInputRightUp) {
    const uint8_t before = p.state;
    // Clearing the state first makes a second release yield nothing. An accepted release reuses
    // the remembered point, so it lands where the press did even if the pointer has moved since.
    p.state = 0;
    if (before != 1 || room < 1) return 0;
    out[0] = *event;
    out[0].x = p.x, out[0].y = p.y;
    out[0].target = 0;
    return 1;
  }
  return 0;
}
