// The main map scene's input: presses on the map view, small map, status panel and menu bar
// become clicks at the game's own windows and menus; F1-F10 choose the Advisors and World items.
#include <cstring>

#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/scenes/m68_map.h"
#include "m68/scenes/m68_map_math.h"
#include "machine/vm_memory.h"
#include "zoom/zoom_routines.h"

namespace {

// Maps events on the drawn screen to events in the game's own coordinates and returns how many
// were written. button_down picks a target by screen region and records the route per button, slot
// 0 for left and 1 for right, so that later moves and the release follow the press. A press_state
// of 0 is idle, 1 is held with nothing sent to a window, 2 was sent to a window or an open menu.
// An F-key leaves pending_choice behind, which m68_map_poll_input later turns into a click on the
// menu item.
constexpr FarPtr kMapInputStatusWindowPort = vm_far(0x12B0, 0x0034);
constexpr uint16_t kMapInputOutsideMark = 1;
constexpr int32_t kF1 = 112, kF6 = 117, kF10 = 121;
constexpr uint64_t kChoiceLife = 5000000;


// Dereferences the edition without a test; m68_map_input, m68_map_poll_input and
// m68_map_route_press check scene.art.edition before they get here.
const M68EditionTraits& traits(const M68MapModule* m) { return *m->scene.art.edition->traits; }
bool map_input_own_tag(const M68MapModule* m, const InputEvent* e) { return e->target == traits(m).screen_kind; }
// An event is outside when its character field holds the mark 1 or when it is addressed to another
// screen.
bool outside(const M68MapModule* m, const InputEvent* e) {
  return e->character == kMapInputOutsideMark || !map_input_own_tag(m, e);
}
bool fkey(const InputEvent* e) { return e->vk >= kF1 && e->vk <= kF10; }
int32_t slot_of(uint16_t kind) { return kind == kInputRightDown || kind == kInputRightUp ? 1 : 0; }
uint16_t map_window() { return zoom_routines.zoom_view()->window; }

// Keeps kind, buttons and key of the event and replaces target and position. The result 1 can be
// returned directly as the number of events.
int32_t write_at(const InputEvent* e, InputEvent* out, int32_t x, int32_t y) {
  *out = *e;
  out->target = 0;
  out->x = static_cast<int16_t>(x);
  out->y = static_cast<int16_t>(y);
  return 1;
}
// The target_ fields stay as they are: a release reads them just for a non-menu press in state 2,
// and button_down fills them for that.
void clear_slot(M68MapState& s, int32_t i) {
  s.press_state[i] = s.ring[i] = s.menu[i] = s.press_serial[i] = 0;
  s.press_window[i] = 0;
}
// Callers ignore the result and send the coordinates on, so the preset -1, -1 stands for a point
// that met no item.
int32_t drop_target(M68MapModule* m, int32_t x, int32_t y, int32_t* gx, int32_t* gy) {
  *gx = *gy = -1;
  return m68_drop_down_target(&m->scene.drop_down, x, y, gx, gy);
}
// The first menu-bar item of the window labelled `name`, its centre.
bool bar_item(uint16_t window, const char* name, int32_t* x, int32_t* y) {
  uint16_t menu = 0;
  W16Rect rects[16] = {};
  const int32_t n = m68_game_reads.menu_bar_items(window, &menu, rects, 16);
  for (int32_t i = 0; i < n; ++i) {
    CoreMenuItem item{};
    // Items are matched by label, not by position, and one that cannot be read is skipped.
    if (m68_game_reads.menu_item(menu, i, &item) != 0 && std::strcmp(item.label, name) == 0) {
      *x = (rects[i].left + rects[i].right) / 2;
      *y = (rects[i].top + rects[i].bottom) / 2;
      return true;
    }
  }
  return false;
}
// readable separates a point that is not visible from a region that could not be read; the map
// view treats the two differently.
bool point_in_region(uint16_t window, int32_t x, int32_t y, bool* readable) {
  W16Region region{};
  *readable = m68_game_reads.client_region(window, &region) != 0;
  if (!*readable) return false;
  for (int32_t i = 0; i < region.count; ++i) {
    const W16Rect& r = region.rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

int32_t ring(M68MapModule* m, int32_t slot, const InputEvent* e, int32_t column, int32_t row, InputEvent* out,
             int32_t capacity) {
  // Marked whatever ring_press answers, so the release of this button goes to ring_press too.
  m->state.ring[slot] = 1;
  InputEvent copy = *e;
  copy.x = static_cast<int16_t>(column);
  copy.y = static_cast<int16_t>(row);
  return m68_map_host.ring_press(&copy, out, capacity);
}

// d is the result of the drop-down refresh; above 0, the open menu takes the press wherever it
// lands. Otherwise y below 8 is the menu bar, x below 80 is the small map down to y 57 and the
// status panel under it, and the rest is the map view.
int32_t button_down(M68MapModule* m, const InputEvent* e, int32_t d, InputEvent* out, int32_t capacity) {
  M68MapState& s = m->state;
  M68MapScene& sc = m->scene;
  const int32_t slot = slot_of(e->kind);
  const bool left = slot == 0;
  // Set before the early returns, so that the release of a press that led nowhere is still claimed
  // by m68_map_wants_input and swallowed.
  s.press_state[slot] = 1;
  if (d > 0) {
    int32_t gx = -1, gy = -1;
    if (left) drop_target(m, e->x, e->y, &gx, &gy);
    s.press_state[slot] = 2, s.menu[slot] = 1, s.press_window[slot] = map_window();
    s.press_serial[slot] = s.tracking_serial;
    return write_at(e, out, gx, gy);
  }
  const int32_t x = e->x, y = e->y;
  if (x < 0 || y < 0 || x >= sc.screen.width || y >= sc.screen.height) return 0;
  int32_t tx = 0, ty = 0;
  uint16_t window = 0;
  bool target = false;
  if (y < 8) {
    if (!left) return 0;
    const int32_t t = m68_menu_title_at(sc.art.source, x);
    if (t >= 0 && bar_item(map_window(), m68_menu_name(t), &tx, &ty)) {
      window = map_window();
      s.menu[slot] = 1;
      target = true;
    }
  } else if (x < 80 && y <= 57) {
    if (!left) return 0;
    // Rows stop at the edges while columns wrap: with small_row 10, y 20 is row 22, and with
    // small_column 20, x 70 is column 10.
    const int32_t row = y + sc.small_row - 8;
    return ring(m, slot, e, m68_map_mod(x + sc.small_column, 80), row < 0 ? 0 : row > 49 ? 49 : row, out, capacity);
  } else if (x < 80) {
    if (!left) return 0;
    int32_t ok = 1;
    const uint16_t status = m68_game_reads.read16(kMapInputStatusWindowPort, &ok);
    W16WindowInfo info{};
    if (ok != 0 && m68_game_reads.window_info(status, &info) != 0) {
      if (y >= 72 && s.shown_unit.unit != 128) return 0;
      W16Region region{};
      if (info.shown == 0 || info.enabled == 0 || m68_game_reads.client_region(status, &region) == 0) return 0;
      const W16Rect& c = info.client_rect;
      // Spare height over 240 is shared out as a margin of 0 to 10, spare width over 140 is
      // halved. A client area of 160 by 260 gives dd 5 and f 10, so the upper area runs from top +
      // 6 to top + 34.
      int32_t dd = (c.bottom - c.top - 240) / 4;
      dd = dd < 0 ? 0 : dd > 10 ? 10 : dd;
      const int32_t f = (c.right - c.left - 140) / 2;
      const int32_t bx0 = c.left + f, bx1 = c.right - f - 1;
      const int32_t by0 = y < 72 ? c.top + dd + 1 : c.top + 3 * dd + 71, by1 = y < 72 ? c.top + dd + 29 : c.bottom - dd - 1;
      // Takes the centre of the first visible piece of that area, so the click cannot land on a
      // covered part. With no overlap target stays false.
      for (int32_t i = 0; i < region.count && !target; ++i) {
        const W16Rect& r = region.rects[i];
        const int32_t x0 = r.left > bx0 ? r.left : bx0, x1 = r.right < bx1 ? r.right : bx1;
        const int32_t y0 = r.top > by0 ? r.top : by0, y1 = r.bottom < by1 ? r.bottom : by1;
        if (x0 < x1 && y0 < y1) tx = (x0 + x1) / 2, ty = (y0 + y1) / 2, window = status, target = true;
      }
    }
  } else {
    const ZoomView* view = zoom_routines.zoom_view();
    W16WindowInfo info{};
    if (m68_game_reads.window_info(view->window, &info) != 0) {
      int32_t mm = 1, l = 1;
      m68_map_pair(sc.zoom, &mm, &l);
      // At one-to-one zoom with the origin at 0, screen 100, 40 is world 20, 32. The game's view
      // works in doubled pixels, which makes it 40, 64 less the view's origin.
      const int32_t wx = sc.origin_x + (x - 80) * l / mm, wy = sc.origin_y + (y - 8) * l / mm;
      const int32_t c = m68_map_mod(wx / 16, 80), r = m68_map_floor_div(wy, 16);
      int32_t gx = 2 * m68_map_mod(wx, 1280) - view->origin_x;
      // The doubled world is 2560 wide, so a point across the seam is moved on by one turn: 40
      // with origin_x 2500 gives -2460, then 100.
      if (gx < 0) gx += 2560;
      const int32_t gy = 2 * wy - view->origin_y;
      if (gx >= 0 && gx < view->width && gy >= 0 && gy < view->height) {
        bool readable = false;
        const int32_t px = info.client_rect.left + gx, py = info.client_rect.top + gy;
        if (point_in_region(view->window, px, py, &readable)) {
          tx = px, ty = py, window = view->window, target = true;
        } else if (!readable) {
          // Without the region it is unknown whether the point is covered, so neither a click nor
          // a ring press goes out.
          return 0;
        }
      }
      if (!target) return ring(m, slot, e, c, r, out, capacity);
    }
  }
  // A window press needs room for two events. State 1 without the menu mark makes the later
  // release end without sending anything.
  if (!target || capacity < 2) {
    s.press_state[slot] = 1;
    s.menu[slot] = 0;
    return 0;
  }
  s.press_state[slot] = 2;
  // Kept for the release, which is sent to this same point.
  s.target_x[slot] = static_cast<int16_t>(tx), s.target_y[slot] = static_cast<int16_t>(ty);
  s.target_window[slot] = window;
  if (s.menu[slot] != 0) s.press_window[slot] = map_window(), s.press_serial[slot] = 0;
  write_at(e, &out[0], tx, ty);
  out[0].kind = kInputMouseMove;
  // The move comes before the press, so its button bit is taken out: buttons 3 on a right press
  // becomes 1 here.
  out[0].buttons = static_cast<uint16_t>(e->buttons & ~(left ? 1 : 2));
  write_at(e, &out[1], tx, ty);
  return 2;
}

}  // namespace

// Claims what belongs to a press or F-key already begun here, so its moves, repeats and release
// still reach m68_map_input.
int32_t m68_map_wants_input(const void* context, const InputEvent* e) {
  const M68MapModule* m = static_cast<const M68MapModule*>(context);
  if (m == nullptr || e == nullptr) return 0;
  const M68MapState& s = m->state;
  if ((e->kind == kInputKeyDown || e->kind == kInputKeyUp) && fkey(e) && s.fkey_marks[e->vk - kF1] != 0) return 1;
  if (e->kind == kInputLeftUp) return s.press_state[0] != 0;
  if (e->kind == kInputRightUp) return s.press_state[1] != 0;
  if (e->kind == kInputMouseMove) return s.press_state[0] != 0 || s.press_state[1] != 0;
  return 0;
}

int32_t m68_map_input(void* context, const InputEvent* e, InputEvent* out, int32_t capacity) {
  M68MapModule* m = static_cast<M68MapModule*>(context);
  if (m == nullptr || e == nullptr || out == nullptr || capacity < 1 || m->scene.art.edition == nullptr) return 0;
  M68MapState& s = m->state;
  M68MapScene& sc = m->scene;
  if (fkey(e) && s.fkey_marks[e->vk - kF1] != 0 && (e->kind == kInputKeyDown || e->kind == kInputKeyUp)) {
    if (e->kind == kInputKeyUp) s.fkey_marks[e->vk - kF1] = 0;
    return 0;
  }
  const int32_t d = m68_drop_down_refresh(&sc.drop_down, sc.art.source, map_window());
  if (e->kind == kInputLeftUp || e->kind == kInputRightUp) {
    const int32_t slot = slot_of(e->kind);
    if (s.press_state[slot] != 0) {
      // The state is cleared first, so every way out leaves the button free.
      const int32_t old = s.press_state[slot];
      s.press_state[slot] = 0;
      if (s.menu[slot] != 0) {
        const uint16_t window = s.press_window[slot];
        const int32_t serial = s.press_serial[slot];
        s.menu[slot] = s.press_serial[slot] = 0;
        s.press_window[slot] = 0;
        if (old != 2) return 0;
        int32_t gx = -1, gy = -1;
        // An item gets the release just when the same menu run is still open in the same window;
        // otherwise it goes out at -1, -1, so the game still sees the button come up.
        if (!outside(m, e) && d > 0 && window == map_window() && serial == s.tracking_serial)
          drop_target(m, e->x, e->y, &gx, &gy);
        return write_at(e, out, gx, gy);
      }
      if (s.ring[slot] != 0) {
        s.ring[slot] = 0;
        const int32_t n = m68_map_host.ring_press(e, out, capacity);
        if (n > 0 && outside(m, e)) out[0].x = out[0].y = -1;
        return n;
      }
      W16WindowInfo info{};
      // A target window that can no longer be read gets no release.
      if (old == 2 && m68_game_reads.window_info(s.target_window[slot], &info) != 0) {
        if (outside(m, e)) return write_at(e, out, -1, -1);
        return write_at(e, out, s.target_x[slot], s.target_y[slot]);
      }
      return 0;
    }
  }
  if (e->kind == kInputMouseMove && (s.press_state[0] != 0 || s.press_state[1] != 0)) {
    if (s.menu[0] != 0 && map_input_own_tag(m, e) && s.press_window[0] == map_window() && s.press_serial[0] == s.tracking_serial) {
      int32_t gx = -1, gy = -1;
      drop_target(m, e->x, e->y, &gx, &gy);
      return write_at(e, out, gx, gy);
    }
    return 0;
  }
  // Releases and moves of a running press are dealt with above this test, so they finish even when
  // the scene is no longer ready. New input stops here.
  if (sc.drawn == 0 || m68_map_game_ready(m) == 0) return 0;
  if (e->kind == kInputMouseMove && map_input_own_tag(m, e)) {
    int32_t gx = -1, gy = -1;
    if (d > 0) drop_target(m, e->x, e->y, &gx, &gy);
    return write_at(e, out, gx, gy);
  }
  if (e->kind == kInputKeyDown && fkey(e)) {
    // Marked before the other tests, so a key that chooses nothing is also swallowed until it
    // comes up.
    s.fkey_marks[e->vk - kF1] = 1;
    if (s.pending_choice != 0 || capacity < 2) return 0;
    const bool advisors = e->vk <= kF6;
    int32_t tx = 0, ty = 0;
    if (!bar_item(map_window(), m68_menu_name(advisors ? 2 : 3), &tx, &ty)) return 0;
    // F1 to F6 give 401 to 406, F7 to F10 give 501 to 504; these are compared with the menu item
    // ids in m68_map_poll_input.
    s.pending_choice = advisors ? 401 + (e->vk - kF1) : 501 + (e->vk - 118);
    s.pending_window = map_window();
    s.pending_deadline = m68_screen_host.clock_now(sc.art.edition) + kChoiceLife;
    // If the right menu is already open no click on its title is sent; the poll picks the item
    // from it.
    W16MenuState state{};
    CoreMenuItem open{};
    if (m68_game_reads.menu_state(&state) != 0 && state.owner == map_window() && state.open_count == 1 &&
        m68_menu_find_item(&state, &open) != 0 && std::strcmp(open.label, m68_menu_name(advisors ? 2 : 3)) == 0)
      return 0;
    std::memset(out, 0, 2 * sizeof *out);
    out[0].kind = kInputLeftDown, out[0].buttons = 1, out[0].x = static_cast<int16_t>(tx), out[0].y = static_cast<int16_t>(ty);
    out[1].kind = kInputLeftUp, out[1].x = static_cast<int16_t>(tx), out[1].y = static_cast<int16_t>(ty);
    return 2;
  }
  if (e->kind == kInputKeyDown || e->kind == kInputKeyUp || e->kind == kInputChar || e->kind == kInputClose) {
    *out = *e;
    out->target = 0;
    return 1;
  }
  if (e->kind == kInputLeftDown || e->kind == kInputRightDown) return button_down(m, e, d, out, capacity);
  return 0;
}

int32_t m68_map_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68MapModule* m = static_cast<M68MapModule*>(context);
  if (m == nullptr || out == nullptr || m->scene.art.edition == nullptr) return 0;
  M68MapState& s = m->state;
  if (s.pending_choice == 0) return 0;
  // The choice lapses at its deadline or as soon as the map scene, its window or the game's
  // readiness is lost.
  if (m68_screen_host.clock_now(m->scene.art.edition) >= s.pending_deadline || m->scene.drawn == 0 ||
      m68_screen_host.active_kind() != traits(m).kind || s.pending_window != map_window() ||
      m68_map_game_ready(m) == 0) {
    s.pending_choice = 0;
    return 0;
  }
  W16MenuState state{};
  // Too little room or an unreadable menu state keeps the choice for a later poll.
  if (capacity < 3 || m68_game_reads.menu_state(&state) == 0) return 0;
  CoreMenuItem title{};
  if (state.owner != s.pending_window || state.open_count != 1 || m68_menu_find_item(&state, &title) == 0) {
    s.pending_choice = 0;
    return 0;
  }
  if (std::strcmp(title.label, m68_menu_name(s.pending_choice < 500 ? 2 : 3)) != 0) return 0;
  const int32_t wanted = s.pending_choice;
  // Cleared before the search, so an item that is absent or cannot be clicked is not tried again.
  s.pending_choice = 0;
  for (int32_t i = 0; i < state.levels[1].count; ++i) {
    CoreMenuItem item{};
    if (m68_game_reads.menu_item(state.levels[1].menu, i, &item) == 0 || item.id != wanted) continue;
    // An item without a known rectangle, or with either of its two low flag bits set, is left
    // alone.
    if (item.rect_known == 0 || (item.flags & 3) != 0) return 0;
    std::memset(out, 0, 3 * sizeof *out);
    const int16_t x = static_cast<int16_t>((item.rect.left + item.rect.right) / 2);
    const int16_t y = static_cast<int16_t>((item.rect.top + item.rect.bottom) / 2);
    out[0].kind = kInputMouseMove, out[1].kind = kInputLeftDown, out[1].buttons = 1, out[2].kind = kInputLeftUp;
    for (int32_t k = 0; k < 3; ++k) out[k].x = x, out[k].y = y;
    return 3;
  }
  return 0;
}

// Reports the menu window and serial an event belongs to, or 0 when there is none. With no button
// held this is the open menu of the map window; with one held, the press must come from the
// current menu run.
int32_t m68_map_press_target(const void* context, const InputEvent* e, uint16_t* window, int32_t* serial) {
  const M68MapModule* m = static_cast<const M68MapModule*>(context);
  if (m == nullptr || e == nullptr || window == nullptr || serial == nullptr) return 0;
  const M68MapState& s = m->state;
  *window = 0, *serial = 0;
  int32_t slot = -1;
  if (e->kind == kInputLeftUp) slot = 0;
  else if (e->kind == kInputRightUp) slot = 1;
  else if (e->kind == kInputMouseMove) slot = s.press_state[0] != 0 ? 0 : s.press_state[1] != 0 ? 1 : -1;
  else return 0;
  W16MenuState state{};
  const bool tracked = m68_game_reads.menu_state(&state) != 0 && state.open_count >= 1 &&
                       m68_game_reads.active_window() == state.owner;
  if (slot < 0 || s.press_state[slot] == 0) {
    if (!tracked || state.owner != map_window()) return 0;
    *window = state.owner, *serial = s.tracking_serial;
    return *window != 0 && *serial != 0 ? 1 : 0;
  }
  if (s.press_state[slot] == 2 && s.menu[slot] != 0 && s.press_serial[slot] != 0 && tracked &&
      state.owner == s.press_window[slot] && s.press_serial[slot] == s.tracking_serial) {
    *window = s.press_window[slot], *serial = s.press_serial[slot];
    return *window != 0 ? 1 : 0;
  }
  return 0;
}

// Forgets a press on its release event without sending anything to the game.
void m68_map_press_clear(void* context, const InputEvent* e) {
  M68MapModule* m = static_cast<M68MapModule*>(context);
  if (m == nullptr || e == nullptr) return;
  if (e->kind == kInputLeftUp) clear_slot(m->state, 0);
  if (e->kind == kInputRightUp) clear_slot(m->state, 1);
}

// Places an event in the one open drop-down by position alone; the press fields are neither read
// nor changed.
int32_t m68_map_route_press(void* context, const InputEvent* e, InputEvent* out, int32_t capacity) {
  M68MapModule* m = static_cast<M68MapModule*>(context);
  if (m == nullptr || e == nullptr || out == nullptr || capacity < 1 || m->scene.art.edition == nullptr) return 0;
  if (outside(m, e) || m68_screen_host.active_kind() != traits(m).kind) return 0;
  W16MenuState state{};
  if (m68_game_reads.menu_state(&state) == 0 || state.owner != map_window() || state.open_count != 1) return 0;
  if (m68_drop_down_refresh(&m->scene.drop_down, m->scene.art.source, map_window()) != 1) return 0;
  int32_t gx = -1, gy = -1;
  drop_target(m, e->x, e->y, &gx, &gy);
  return write_at(e, out, gx, gy);
}
