// The zoom level and its rules, the geometry tying the layer to the frame at a level, where the
// layer's world origin is placed (centred, kept under the pointer, kept, clamped), and the
// following of the active unit and of the game's centring requests.
#include <algorithm>

#include "m68/m68_routines.h"
#include "present/pres_controller.h"
#include "present/pres_layout.h"
#include "zoom/layer/zoom_layer.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"

namespace {

// Picks the zoom level, derives the mapping from frame pixels to world pixels for it and holds the
// layer's origin within limits. zoom_set_level stores the level and an anchor and marks the layout
// as needed; zoom_layer_setup and zoom_layer_place turn those two into a ZoomLayerMapping. The
// follow functions move the origin of the layer's current mapping in place and ask for a redraw.
// Level, anchor, keep, counters and the follow queue share the one room returned here.
ZoomLevelRoom& room() { return zoom_state().levels; }

}  // namespace

namespace {

// Both tables are indexed by level + 2, so the levels -2 to 2 scale by 1/2, 3/4, 1, 3/2 and 2.
constexpr int32_t kNumerator[5] = {1, 3, 1, 3, 2};
constexpr int32_t kDenominator[5] = {2, 4, 1, 2, 1};
constexpr int32_t kAmigaMapScene = 5;



uint32_t current_turn() { return zoom_world_stats().turns; }
void disarm_keep() { room().keep.armed = 0; }
// The keep remembers the level and turn it was armed in; zoom_follow_unit honours it only while
// both still match.
void arm_keep() { room().keep = {1, room().level, current_turn()}; }

int32_t refuse(const char* text, const char** message) {
  if (message != nullptr) *message = text;
  return -1;
}

void set_and_mark(int32_t level) {
  room().level = level;
  zoom_layer().layout_needed = 1;
}

// Half the layer's width in world pixels, not frame pixels: 640 frame pixels at half a world pixel
// each show 320 world pixels, so the result is 160.
int32_t half_width(const ZoomLayerMapping& m) {
  return static_cast<int32_t>(zoom_div_floor(int64_t(m.right - m.left) * m.x_num, 2 * m.x_den));
}
int32_t half_height(const ZoomLayerMapping& m) {
  return static_cast<int32_t>(zoom_div_floor(int64_t(m.bottom - m.top) * m.y_num, 2 * m.y_den));
}

int32_t keep_within(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

bool follow_ready() { return room().level > 0 && zoom_layer().mapping.valid != 0 && zoom_layer().live != 0; }

void run_request(const ZoomFollowRequest& r) {
  if (r.kind == 1)
    zoom_follow_unit(r.x, r.y);
  else
    zoom_follow_square(r.x, r.y);
}

// The anchor's world point under a client point of the host window, when the point shows the map.
bool anchor_point(int32_t x, int32_t y, int64_t* wx, int64_t* wy) {
  // While the layer is live and the point lies on it, the picture there is the zoomed one, so the
  // layer's own mapping must answer. Elsewhere the game's unzoomed view does, where one source
  // pixel is one world pixel.
  const ZoomLayerMapping& m = zoom_layer().mapping;
  if (zoom_layer().live != 0 && m.valid != 0 && x >= m.left && x < m.right && y >= m.top && y < m.bottom)
    return zoom_steps().point_to_world(x, y, wx, wy) != 0;
  const ViewMapping* view = pres_view();
  const ZoomMapView& v = *zoom_view();
  const ZoomMapWindow& w = *zoom_map_window();
  if (view == nullptr || v.generation <= 0 || w.window == 0) return false;
  int32_t px = 0, py = 0;
  const int32_t ok = pres_layers_on() != 0 ? pres_client_to_game(x, y, &px, &py)
                                           : pres_view_point_to_source(view, x, y, &px, &py);
  if (ok == 0 || px < w.x || px >= w.x + w.width || py < w.y || py >= w.y + w.height) return false;
  *wx = int64_t(v.x) + px - w.x;
  *wy = int64_t(v.y) + py - w.y;
  return true;
}

}  // namespace

// C++ division truncates towards zero, which would shift coordinates left of or above an origin by
// one pixel. The correction applies only to an inexact quotient with a negative result: -7 / 2
// gives -3, then -4. The divisor must not be zero.
int64_t zoom_div_floor(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
// The mirror case: an inexact quotient of operands with like signs goes up, so 7 / 2 gives 4,
// while -7 / 2 stays at the truncated -3.
int64_t zoom_div_ceil(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) == (b < 0))) ? q + 1 : q;
}

int32_t zoom_level() { return room().level; }
ZoomAnchor* zoom_anchor() { return &room().anchor; }
const ZoomLevelCounters* zoom_level_counters() { return &room().counters; }
int32_t zoom_level_numerator(int32_t level) { return kNumerator[level + 2]; }
int32_t zoom_level_denominator(int32_t level) { return kDenominator[level + 2]; }

void zoom_levels_clear() { room() = ZoomLevelRoom{}; }

// Sets the level alone; unlike zoom_set_level it neither marks the layout as needed nor touches
// the anchor and the keep.
void zoom_level_fall_back() {
  ++room().counters.too_small;
  room().level = 0;
}

// A level is too small when fewer than 96 world pixels fit along either axis, which is the three
// squares of 32 that the follow functions keep in view. A missing window or an unknown level
// answers 0, so callers must check the level's range themselves.
int32_t zoom_level_too_small(int32_t level) {
  const ZoomMapWindow& w = *zoom_map_window();
  if (w.window == 0 || w.width <= 0 || w.height <= 0 || level < -2 || level > 2) return 0;
  ViewMapping frame{};
  ZoomLayerMapping scratch{};
  // The real frame geometry decides when it can be set up. Level 0 always fails the setup and so
  // takes the plain arithmetic below.
  if (zoom_steps().frame_view(&frame) != 0 &&
      zoom_layer_setup(&scratch, level, &frame, Rect{w.x, w.y, w.x + w.width, w.y + w.height}) != 0)
    return scratch.view_w < 96 || scratch.view_h < 96 ? 1 : 0;
  // Without a usable frame, the visible world is width * den / num, compared by cross-multiplying
  // to avoid rounding: at level 2 a 190-pixel window gives 190 < 192 and is too small.
  const int64_t num = kNumerator[level + 2], den = kDenominator[level + 2];
  return int64_t(w.width) * den < 96 * num || int64_t(w.height) * den < 96 * num ? 1 : 0;
}

// Returns 0 when the level is set or already current and -1 when refused, with the reason in
// message if one was passed. A refusal leaves level, anchor and keep as they were.
int32_t zoom_set_level(int32_t level, int32_t anchored, int32_t x, int32_t y, const char** message) {
  if (level < -2 || level > 2) return refuse("there is no such zoom level", message);
  if (level < 0 && pres_one_to_one_active() != 0) return refuse("no zoom out beyond normal in 1:1 mode", message);
  if (level > 0 && zoom_level_too_small(level) != 0) {
    ++room().counters.too_small;
    return refuse("map window too small", message);
  }
  if (level == room().level) return 0;
  const int32_t kind = pres_active_kind();
  bool m68 = false;
  // On these two presentations the map routines receive the request with its anchor. The anchor is
  // then not worked out here, and the layer falls through to centring on the view.
  if (kind == kKindAmiga && m68_routines.current_scene(kM68Amiga) == kAmigaMapScene) {
    m68_routines.map_zoom(kM68Amiga, level, anchored, x, y, nullptr);
    m68 = true;
  } else if (kind == kKindAtarist && m68_routines.map_shown(kM68Atarist) != 0) {
    m68_routines.map_zoom(kM68Atarist, level, anchored, x, y, nullptr);
    m68 = true;
  }
  int64_t wx = 0, wy = 0;
  if (!m68 && anchored != 0 && level != 0 && anchor_point(x, y, &wx, &wy)) {
    room().anchor = ZoomAnchor{2, wx, wy, x, y};
    disarm_keep();
    // The level must be stored before arm_keep, which copies the room's level; in the other order
    // the keep would hold the old level and never match.
    set_and_mark(level);
    if (level > 0) arm_keep();
    return 0;
  }
  // Anchor mode 1 makes zoom_layer_place centre on the game's view. This covers unanchored
  // changes, a return to level 0 and points that do not show the map.
  room().anchor.mode = 1;
  disarm_keep();
  set_and_mark(level);
  return 0;
}

// Commands 3 and 4 step in and out and 5 returns to level 0. The result is 1 when nothing changes
// or the command is unknown, otherwise that of zoom_set_level. Steps are clamped, so three steps
// in from level 1 end at 2.
int32_t zoom_command(int32_t command, int32_t steps, int32_t anchored, int32_t x, int32_t y, const char** message) {
  if (steps < 1) steps = 1;
  int32_t target = 0;
  if (command == 3 || command == 4) {
    target = std::clamp(command == 3 ? room().level + steps : room().level - steps, -2, 2);
    // In 1:1 mode zoom_set_level refuses negative levels, so stepping out stops at 0 instead of
    // failing with a message.
    if (target < 0 && pres_one_to_one_active() != 0) target = 0;
  } else if (command != 5) {
    return 1;
  }
  if (target == room().level) return 1;
  return zoom_set_level(target, anchored, x, y, message);
}

// Only steps into levels 1 and 2 can be blocked by the window size; from a negative level the next
// step is at most 0, which has no minimum.
int32_t zoom_in_blocked() {
  if (room().level == 2) return 1;
  if (room().level == 0 || room().level == 1) return zoom_level_too_small(room().level + 1);
  return 0;
}

// Fills the mapping for map rectangle r, given in source pixels, and returns 1, or 0 for level 0,
// an unknown level or an empty rectangle. The valid flag is cleared first, so a failed setup
// cannot pass for a usable one. The origin is not set here; a placing function must follow.
int32_t zoom_layer_setup(ZoomLayerMapping* m, int32_t level, const ViewMapping* f, Rect r) {
  m->level = level;
  m->view = *f;
  m->map_rect = r;
  m->valid = 0;
  const int64_t sw = std::max(f->src_w, 1), sh = std::max(f->src_h, 1);
  if (f->fit != 0) {
    const auto edge = [&](int64_t v, int64_t out, int64_t src, bool up) {
      return static_cast<int32_t>(up ? zoom_div_ceil(v * out, src) : zoom_div_floor(v * out, src));
    };
    // Near edges round up. Far edges do too when sharp is off, but round down when it is on, so
    // the layer does not take a frame pixel that is only partly the window's. With 640 source
    // pixels shown in 1000, source edge 101 falls at 157.8 and becomes 158 or 157.
    const bool up = f->sharp == 0;
    m->left = f->out_x + edge(r.x0, f->out_w, sw, true);
    m->top = f->out_y + edge(r.y0, f->out_h, sh, true);
    m->right = f->out_x + edge(r.x1, f->out_w, sw, up);
    m->bottom = f->out_y + edge(r.y1, f->out_h, sh, up);
  } else {
    m->left = f->out_x + f->factor_x * r.x0;
    m->right = f->out_x + f->factor_x * r.x1;
    m->top = f->out_y + f->factor_y * r.y0;
    m->bottom = f->out_y + f->factor_y * r.y1;
  }
  if (m->left >= m->right || m->top >= m->bottom || level == 0 || level < -2 || level > 2) return 0;
  // x_num / x_den is the world pixels per frame pixel. At level 1 with 640 source pixels shown in
  // 1280 it is 2 * 640 / (3 * 1280) = 1/3, so a layer 960 pixels wide shows 320 world pixels.
  m->x_num = int64_t(kDenominator[level + 2]) * sw;
  m->x_den = int64_t(kNumerator[level + 2]) * std::max(f->out_w, 1);
  m->y_num = int64_t(kDenominator[level + 2]) * sh;
  m->y_den = int64_t(kNumerator[level + 2]) * std::max(f->out_h, 1);
  m->view_w = static_cast<int32_t>(zoom_div_ceil(int64_t(m->right - m->left) * m->x_num, m->x_den));
  m->view_h = static_cast<int32_t>(zoom_div_ceil(int64_t(m->bottom - m->top) * m->y_num, m->y_den));
  m->smooth = f->fit != 0 && f->sharp != 0 ? 1 : 0;
  m->valid = 1;
  return 1;
}

void zoom_layer_centre_on_view(ZoomLayerMapping* m) {
  const ZoomMapView& v = *zoom_view();
  m->origin_x = v.x + v.width / 2 - half_width(*m);
  m->origin_y = v.y + v.height / 2 - half_height(*m);
}

// Mode 2 keeps the anchored world point under its client point: world x 1000 at 300 pixels into a
// layer of ratio 1/3 gives origin 900. Mode 0 keeps the previous centre if there is a valid
// previous mapping. The clamp comes last and may override either.
void zoom_layer_place(ZoomLayerMapping* m, const ZoomLayerMapping* previous) {
  const ZoomAnchor& a = room().anchor;
  if (a.mode == 2) {
    m->origin_x = static_cast<int32_t>(a.world_x - zoom_div_floor(int64_t(a.client_x - m->left) * m->x_num, m->x_den));
    m->origin_y = static_cast<int32_t>(a.world_y - zoom_div_floor(int64_t(a.client_y - m->top) * m->y_num, m->y_den));
  } else if (a.mode == 0 && previous != nullptr && previous->valid != 0) {
    m->origin_x = previous->origin_x + half_width(*previous) - half_width(*m);
    m->origin_y = previous->origin_y + half_height(*previous) - half_height(*m);
  } else {
    zoom_layer_centre_on_view(m);
  }
  zoom_layer_clamp(m);
}

void zoom_layer_place_default(ZoomLayerMapping* m) {
  zoom_layer_centre_on_view(m);
  zoom_layer_clamp(m);
}

void zoom_layer_clamp(ZoomLayerMapping* m) {
  const ZoomMapView& v = *zoom_view();
  const int32_t vx = v.x, vy = v.y, W = m->view_w, H = m->view_h;
  int32_t ox = m->origin_x, oy = m->origin_y;
  // Zoomed in, the layer must stay inside the game's own view; if it is larger than the view, the
  // range shrinks to the view's corner.
  if (m->level > 0) {
    ox = keep_within(ox, vx, std::max(vx, vx + v.width - W));
    oy = keep_within(oy, vy, std::max(vy, vy + v.height - H));
  } else {
    // Zoomed out, the rule turns round: the layer must cover the game's view, so its origin lies
    // between the view's far edge less the layer's size and the view's corner.
    const int32_t lox = std::min(vx, vx + v.width - W), loy = std::min(vy, vy + v.height - H);
    ox = keep_within(ox, lox, vx);
    // The world has 1600 rows. A taller layer centres them, so H = 2000 gives origin -200;
    // otherwise the origin is held where no row outside the world shows, if the view allows that.
    if (H > 1600) {
      oy = static_cast<int32_t>(zoom_div_floor(1600 - H, 2));
    } else {
      const int32_t lo = std::max(loy, 0), hi = std::min(vy, 1600 - H);
      if (lo <= hi)
        oy = keep_within(oy, lo, hi);
      else
        oy = vy < 0 ? vy : loy;
    }
    // Covering the game's view outranks staying within the world's rows, so this limit is applied
    // again after them.
    oy = keep_within(oy, loy, vy);
    // Origins are made even, downwards unless that passes the lower limit: with lox = 101 an
    // origin of 101 becomes 102.
    if ((ox & 1) != 0) ox = ox - 1 >= lox ? ox - 1 : ox + 1;
    if ((oy & 1) != 0) oy = oy - 1 >= loy ? oy - 1 : (oy + 1 > vy ? oy - 1 : oy + 1);
  }
  m->origin_x = ox;
  m->origin_y = oy;
  m->followed_x = vx;
  m->followed_y = vy;
}

// The world repeats every 2560 pixels, so this picks the copy of x nearest the view's centre. With
// the centre at 100, x = 2500 becomes -60.
int32_t zoom_wrap_near_view(int32_t x) {
  const ZoomMapView& v = *zoom_view();
  const int32_t c = v.x + v.width / 2;
  while (x < c - 1280) x += 2560;
  while (x >= c + 1280) x -= 2560;
  return x;
}

// Returns 1 only if the origin differs after clamping, so a square the limits keep off centre can
// count as no move. It requests no redraw; that is left to the caller.
int32_t zoom_layer_centre_on_square(int32_t sx, int32_t sy) {
  ZoomLayerMapping& m = zoom_layer().mapping;
  if (room().level <= 0 || m.valid == 0) return 0;
  const int32_t ox = m.origin_x, oy = m.origin_y;
  m.origin_x = zoom_wrap_near_view(32 * sx + 16) - half_width(m);
  m.origin_y = 32 * sy + 16 - half_height(m);
  zoom_layer_clamp(&m);
  return m.origin_x != ox || m.origin_y != oy ? 1 : 0;
}

int32_t zoom_layer_centre_on_square_keep(int32_t sx, int32_t sy) {
  const int32_t moved = zoom_layer_centre_on_square(sx, sy);
  if (room().level > 0 && zoom_layer().mapping.valid != 0) arm_keep();
  return moved;
}

void zoom_follow_unit(int32_t sx, int32_t sy) {
  if (!follow_ready()) return;
  ZoomLayerMapping& m = zoom_layer().mapping;
  // The column is folded to 0..79 so that the same square reached through another copy of the
  // world compares equal, as -1 and 79 do.
  const int32_t x = ((sx % 80) + 80) % 80;
  // After an anchored zoom, the unit followed before must not pull the picture away again. Another
  // square, level or turn ends the keep, and following resumes.
  if (room().keep.armed != 0 && room().keep.level == room().level && room().keep.turn == current_turn() &&
      room().followed_valid != 0 && room().followed_x == x && room().followed_y == sy)
    return;
  disarm_keep();
  room().followed_valid = 1;
  room().followed_x = x;
  room().followed_y = sy;
  const int32_t ox = m.origin_x, oy = m.origin_y;
  const int32_t c = zoom_wrap_near_view(32 * sx + 16);
  // Moves just far enough to show the unit's square with one square on each side. For column 10
  // that is 288 to 384, so an origin of 300 becomes 288.
  if (c - 48 < m.origin_x)
    m.origin_x = c - 48;
  else if (m.origin_x + m.view_w < c + 48)
    m.origin_x = c - m.view_w + 48;
  if (32 * sy - 32 < m.origin_y)
    m.origin_y = 32 * sy - 32;
  else if (m.origin_y + m.view_h < 32 * sy + 64)
    m.origin_y = 32 * sy - m.view_h + 64;
  zoom_layer_clamp(&m);
  if (m.origin_x != ox || m.origin_y != oy) {
    ++room().counters.follow;
    zoom_steps().request_redraw(0);
  }
}

// Unlike zoom_follow_unit this recentres fully, but only if the square and its neighbours are not
// all in view. The keep is dropped even when nothing moves.
int32_t zoom_follow_square(int32_t sx, int32_t sy) {
  if (!follow_ready()) return 0;
  const ZoomLayerMapping& m = zoom_layer().mapping;
  disarm_keep();
  const int32_t c = zoom_wrap_near_view(32 * sx + 16);
  if (c - 48 >= m.origin_x && m.origin_x + m.view_w >= c + 48 && 32 * sy - 32 >= m.origin_y &&
      m.origin_y + m.view_h >= 32 * sy + 64)
    return 0;
  if (zoom_layer_centre_on_square(sx, sy) == 0) return 0;
  ++room().counters.centre_unit;
  zoom_steps().request_redraw(0);
  return 1;
}

void zoom_follow_request(int32_t kind, int32_t x, int32_t y) {
  // A request runs at once only if none is waiting; otherwise it would overtake older ones and the
  // final position would come from a stale request.
  if (room().queued == 0 && zoom_steps().source_ready() != 0) {
    run_request(ZoomFollowRequest{kind, x, y});
    return;
  }
  // A full queue gives up its oldest entry, since later requests decide where the layer ends up.
  if (room().queued == kZoomFollowQueue) {
    std::copy(room().queue + 1, room().queue + kZoomFollowQueue, room().queue);
    --room().queued;
    ++room().counters.follow_dropped;
  }
  room().queue[room().queued++] = ZoomFollowRequest{kind, x, y};
}

void zoom_follow_flush() {
  if (room().queued == 0 || zoom_steps().source_ready() == 0) return;
  ZoomFollowRequest taken[kZoomFollowQueue];
  const int32_t n = room().queued;
  // The queue is copied and emptied before anything runs, so a request made meanwhile cannot
  // disturb the list being worked through.
  std::copy(room().queue, room().queue + n, taken);
  room().queued = 0;
  for (int32_t i = 0; i < n; ++i) run_request(taken[i]);
}

int32_t zoom_set_level_slot(int32_t level) { return zoom_set_level(level, 0, 0, 0, nullptr) == 0 ? 1 : 0; }

int32_t zoom_set_level_checked(int32_t level, int32_t a, int32_t b, int32_t c, char* message, uint32_t size) {
  const char* text = nullptr;
  if (zoom_set_level(level, a, b, c, &text) == 0) return 1;
  if (message != nullptr && size != 0) {
    uint32_t n = 0;
    // The size includes the terminator, so a buffer of 4 receives at most three characters and is
    // still terminated.
    for (; text != nullptr && text[n] != 0 && n + 1 < size; ++n) message[n] = text[n];
    message[n] = 0;
  }
  return 0;
}

int32_t zoom_command_slot(int32_t action, int32_t steps, int32_t anchored, int32_t x, int32_t y) {
  return zoom_command(action, steps, anchored, x, y, nullptr);
}
