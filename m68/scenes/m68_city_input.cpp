// The city screen's input: clicks and keys on the scene's picture become the game's own keys and
// clicks on its city window (laid out at 8/5 of its 320 x 200 units), the three selection modes
// the game's window lacks, and a sell that scrolls the game's improvement list until the entry
// can be clicked.
#include <cstring>

#include "m68/core/m68_core.h"
#include "m68/core/m68_game_reads.h"
#include "m68/core/m68_input.h"
#include "m68/scenes/m68_city.h"

namespace {

constexpr uint64_t kCiSellTimeoutUs = 5000000;
// Internal commands, in capitals to keep them apart from 'm' and 'a'. A typed 'a' starts the unit
// selection here, while kCiRightChange is what passes an 'a' on to the game.
constexpr int32_t kCiMore = 'M', kCiRightChange = 'A';

// Writes one character event and returns the number written. The 0x8000 bit marks the low byte as
// a character, and m68_city_input tests the same bit on keys coming in.
int32_t ci_character(InputEvent* out, int32_t capacity, int32_t c) {
  if (capacity < 1) return 0;
  out[0] = InputEvent{};
  out[0].kind = kInputChar;
  out[0].character = static_cast<uint16_t>(0x8000 | (c & 0xFF));
  return 1;
}

uint64_t ci_now(const M68CityModule* m) { return m68_screen_host.clock_now(m->scene.art.edition); }

bool ci_window_ready(uint16_t window) {
  W16WindowInfo info{};
  return window != 0 && m68_game_reads.active_window() == window && m68_game_reads.window_info(window, &info) != 0 &&
         info.shown != 0 && info.enabled != 0;
}

int32_t ci_list_position(const M68CityState& st, int32_t building) {
  for (int32_t i = 0; i < st.game_list_count; ++i)
    if (st.game_list[i] == building) return i;
  return -1;
}

// Finds the first entry that is not a wonder from list_first on. It may lie beyond the 14 rows
// shown, so the 's' command checks for that.
int32_t ci_first_building(const M68CityData& d) {
  for (int32_t e = d.list_first; e < d.list_count; ++e)
    if (d.list[e].wonder == 0) return e;
  return -1;
}

// Rows in the game's list are 7.5 units high, hence the sum in halves: rows 0, 1 and 2 give 3, 11
// and 18. p must be one of the 12 rows in view.
int32_t ci_click_entry(const M68CityModule* m, int32_t p, InputEvent* out, int32_t capacity) {
  return m68_city_click(m, 260, ((p - m->state.game_list_first) * 15 + 7) / 2, out, capacity);
}

// Sells the entry at height y by clicking it in the game's own list. If the game has it scrolled
// out of view, the request is stored and m68_city_poll_input finishes it. A return of 0 therefore
// means either refused or queued.
int32_t ci_sell(M68CityModule* m, int32_t x, int32_t y, InputEvent* out, int32_t capacity) {
  M68CityState& st = m->state;
  const M68CityData& d = m->scene.data;
  (void)x;
  if (d.sold != 0) return 0;
  // Rows are 6 pixels high from y 2, as cd_buildings draws them: y = 15 is row 2 of the page.
  const int32_t entry = d.list_first + (y - 2) / 6;
  if (entry < 0 || entry >= d.list_count || d.list[entry].wonder != 0 || st.game_list_valid == 0) return 0;
  // Entry numbers start at 1 here, while the game's list holds them from 0.
  const int32_t building = d.list[entry].number - 1;
  const int32_t p = ci_list_position(st, building);
  if (p < 0) return 0;
  if (p >= st.game_list_first && p < st.game_list_first + 12) return ci_click_entry(m, p, out, capacity);
  // The window is stored along with the request, so the poll can drop the sale if another window
  // has taken its place.
  st.pending_sell = building;
  st.scroll_issued = 0;
  st.request_window = st.window;
  st.deadline = ci_now(m) + kCiSellTimeoutUs;
  return 0;
}

// A click point of the picture: the command character, or 0 with a game point (v, w), or -1 for nothing.
int32_t ci_resolve(M68CityModule* m, int32_t x, int32_t y, int32_t* v, int32_t* w, InputEvent* out,
                   int32_t capacity, int32_t* written) {
  const M68CityData& d = m->scene.data;
  *v = *w = -1;
  if (y >= 106 && y <= 116 && x >= 296) return 'b';
  if (y >= 106 && y <= 116 && x >= 230 && x <= 269) return 'c';
  if (y >= 106 && y <= 115 && x >= 96 && x <= 223) return "ihmv"[(x - 96) / 32];
  if (x >= 231 && x <= 269 && y > 190) return 'r';
  // The first match wins. This test must come before the sell column, which overlaps it from x 300
  // between y 89 and 93.
  if (x >= 288 && y >= 89 && y <= 95) return kCiMore;
  // The sale writes its own events, so -1 tells ci_command to return the count in written.
  if (x >= 300 && y < 94) {
    *written = ci_sell(m, x, y, out, capacity);
    return -1;
  }
  if (x < 200 && y < 20) {
    if (d.size < 5) {
      *v = *w = 10;
      return 0;
    }
    // The same spacing as cd_citizens uses for this row.
    const int32_t step = 192 / d.size < 7 ? 192 / d.size : 7;
    // Taking off the citizens who are not specialists leaves the specialist's index. With size 12
    // and 2 specialists, x = 86 is figure 10, index 0, and sends '1'. A click on another citizen
    // sends '#'.
    const int32_t i = step == 0 ? -1 : (x - 16) / step + d.specialists - d.size;
    return i >= 0 && i < d.specialists && i < 9 ? '1' + i : '#';
  }
  if (d.panel_mode == 0 && x >= 100 && x <= 207 && y >= 116 && y <= 163) {
    // Turns the point into a unit index on the 18 x 16 grid of cd_units, then into the game
    // window's wider grid. Unit 7 becomes (190, 136) there.
    const int32_t k = (x - 100) / 18 + 6 * ((y - 116) / 16);
    if (k >= d.present_count) return -1;
    *v = (k % 6) * 45 / 2 + 168;
    *w = (k / 6) * 20 + 116;
    return 0;
  }
  if (x >= 128 && x <= 207 && y >= 24 && y <= 103) {
    // Columns 8 to 12 and rows 0 to 4 become offsets -2 to 2. The loop accepts a square only if it
    // is in the city's radius and visible; the corners of the grid give '#' unless the radius
    // holds them.
    const int32_t col = x / 16, row = (y - 24) / 16;
    for (int32_t k = 0; k < 21; ++k)
      if (d.radius_dx[k] == col - 10 && d.radius_dy[k] == row - 2 && d.visible[k] != 0) {
        *v = 15 * col + 20;
        *w = 15 * row + 34;
        return 0;
      }
    return '#';
  }
  // A click on nothing else acts as Escape.
  return 27;
}

void ci_bump(M68CityModule* m) { ++m->state.generation; }

// Carries out one command, from a key in c or from a picture point when has_point is set, and
// returns how many events it wrote for the game. Selection and scrolling change only the scene and
// return 0. For a city the viewer does not own, whatever comes in becomes Escape.
int32_t ci_command(M68CityModule* m, int32_t c, int32_t has_point, int32_t x, int32_t y, InputEvent* out,
                   int32_t capacity) {
  M68CityState& st = m->state;
  M68CityData& d = m->scene.data;
  if (d.viewer != d.owner) return ci_character(out, capacity, 27);
  int32_t v = -1, w = -1, written = 0;
  if (has_point != 0) {
    c = ci_resolve(m, x, y, &v, &w, out, capacity, &written);
    if (c < 0) return written;
  }
  switch (c) {
    case 'a':
      if (d.panel_mode == 0 && d.present_count > 0) {
        st.mode = 'a';
        st.cursor = 0;
        // The cursor starts on the first unit whose first record byte has a bit of 0xCF set, or on
        // unit 0 if there is none.
        for (int32_t k = 0; k < d.present_count; ++k)
          if ((d.present[k].record[0] & 0xCF) != 0) {
            st.cursor = k;
            break;
          }
        st.selection_start = ci_now(m);
        ci_bump(m);
      }
      return 0;
    case 's': {
      if (d.sold != 0) return 0;
      const int32_t e = ci_first_building(d);
      // Selling by key needs something to sell among the 14 rows shown; otherwise no selection
      // starts.
      if (e < 0 || e >= d.list_first + 14) {
        st.mode = 0;
        return 0;
      }
      st.mode = 's';
      st.cursor = e;
      st.selection_start = ci_now(m);
      ci_bump(m);
      return 0;
    }
    case 'p':
      st.mode = 'p';
      // 12 is the centre of the 5 x 5 grid, the city's own square.
      st.cursor = 12;
      st.selection_start = ci_now(m);
      ci_bump(m);
      return 0;
    case kCiMore:
      // Steps on by a page and returns to the top after the last: a list of 30 shows 0, 14, 28,
      // then 0 again. The position is kept in the state and in the scene data, and the two must
      // agree.
      st.list_scroll = d.list_first + 14 < d.list_count ? d.list_first + 14 : 0;
      d.list_first = st.list_scroll;
      m68_city_redraw_buildings(&m->scene.page, &m->scene.art, &d);
      ci_bump(m);
      return 0;
    case kCiRightChange:
      return ci_character(out, capacity, 'a');
    case 0: {
      // A key without a character also arrives as 0, but with no point, so v is still -1 and
      // nothing is sent.
      if (v < 0) return 0;
      const int32_t n = m68_city_click(m, v, w, out, capacity);
      if (n != 0 && st.mode == 's') {
        st.mode = 0;
        ci_bump(m);
      }
      return n;
    }
    default:
      break;
  }
  // strchr would also match the closing zero of the string, but c = 0 has already returned above.
  // A character not listed here is sent as Escape.
  if (std::strchr("bcehimqrv#", c) != nullptr || c == 13 || c == 27 || (c >= '1' && c <= '9'))
    return ci_character(out, capacity, c);
  return ci_character(out, capacity, 27);
}

// Handles keys while a selection mode is on. In mode 's' the cursor is an index into the full
// list, running from the first entry that can be sold to the end of the page; in 'a' it is a unit,
// and in 'p' a cell of the 5 x 5 grid.
int32_t ci_selection(M68CityModule* m, const InputEvent* e, int32_t c, InputEvent* out, int32_t capacity) {
  M68CityState& st = m->state;
  const M68CityData& d = m->scene.data;
  int32_t n = 0, step = 1, lowest = 0;
  if (st.mode == 'a') {
    n = d.present_count, step = 6;
  } else if (st.mode == 'p') {
    n = 25, step = 5;
  } else {
    n = d.list_count < d.list_first + 14 ? d.list_count : d.list_first + 14;
    lowest = ci_first_building(d);
    if (lowest < 0) {
      st.mode = 0;
      ci_bump(m);
      return 0;
    }
  }
  if (c == 27) {
    st.mode = 0;
    ci_bump(m);
    return 0;
  }
  const uint16_t vk = e->vk;
  if (st.mode == 'p' && c != 13 && c != 32) {
    int32_t ddx = 0, ddy = 0;
    switch (vk) {
      case 37: ddx = -1; break;
      case 39: ddx = 1; break;
      case 38: ddy = -1; break;
      case 40: ddy = 1; break;
      case 36: ddx = -1, ddy = -1; break;
      case 33: ddx = 1, ddy = -1; break;
      case 35: ddx = -1, ddy = 1; break;
      case 34: ddx = 1, ddy = 1; break;
      default: break;
    }
    const int32_t dx = st.cursor % 5 - 2 + ddx, dy = st.cursor / 5 - 2 + ddy;
    // The cursor moves only to a square that is in the radius and visible, and otherwise stays
    // put. From 12, the left arrow gives dx = -1 and dy = 0, so cursor 11.
    for (int32_t k = 0; k < 21; ++k)
      if (d.radius_dx[k] == dx && d.radius_dy[k] == dy && d.visible[k] != 0) {
        st.cursor = (dx + 2) + 5 * (dy + 2);
        ci_bump(m);
        break;
      }
    return 0;
  }
  if (c != 13 && c != 32) {
    int32_t delta = 0;
    if (vk == 37) delta = -1;
    else if (vk == 39) delta = 1;
    else if (vk == 38) delta = -step;
    else if (vk == 40) delta = step;
    else return 0;
    int32_t cursor = st.cursor + delta;
    // The cursor stops at the ends and does not wrap. With 8 units, down from unit 5 aims at 11
    // and lands on 7.
    if (cursor < lowest) cursor = lowest;
    if (cursor >= n) cursor = n > 0 ? n - 1 : 0;
    st.cursor = cursor;
    ci_bump(m);
    return 0;
  }
  // Enter or Space turns the cursor into the picture point of its item and sends it through
  // ci_command like a mouse click, so both take the same path. The points must therefore fall
  // within the areas ci_resolve tests.
  int32_t x = 0, y = 0;
  if (st.mode == 'a') {
    x = 100 + 18 * (st.cursor % 6), y = 116 + 16 * (st.cursor / 6);
  } else if (st.mode == 'p') {
    x = 128 + 16 * (st.cursor % 5), y = 24 + 16 * (st.cursor / 5);
  } else {
    x = 309, y = 3 + 6 * (st.cursor - d.list_first);
  }
  return ci_command(m, 0, 1, x, y, out, capacity);
}

}  // namespace

// Clicks the game's window at (v, w), given in 320 x 200 units. It returns 0 and writes nothing if
// the window is gone, if fewer than three events fit, or if the point falls outside the window's
// client region.
int32_t m68_city_click(const M68CityModule* module, int32_t v, int32_t w, InputEvent* out, int32_t capacity) {
  if (module == nullptr || out == nullptr || capacity < 3 || v < 0 || w < 0) return 0;
  const uint16_t window = module->state.window;
  W16WindowInfo info{};
  W16Region region{};
  if (window == 0 || m68_game_reads.window_info(window, &info) == 0 ||
      m68_game_reads.client_region(window, &region) == 0)
    return 0;
  // Scales by 8/5, rounded, and adds the client area's origin: v = 10 gives 16 from its left edge.
  const int32_t x = (8 * v + 4) / 5 + info.client_rect.left, y = (8 * w + 4) / 5 + info.client_rect.top;
  if (x < -32768 || x > 32767 || y < -32768 || y > 32767) return 0;
  for (int32_t i = 0; i < region.count; ++i) {
    const W16Rect& r = region.rects[i];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
      return m68_make_click(static_cast<int16_t>(x), static_cast<int16_t>(y), out);
  }
  return 0;
}

// Claims later events of a press this screen has already taken: repeats and the release of a
// latched key, and moves and releases while a button is latched.
int32_t m68_city_wants_input(const void* context, const InputEvent* e) {
  const M68CityModule* module = static_cast<const M68CityModule*>(context);
  if (module == nullptr || e == nullptr) return 0;
  const M68CityState& st = module->state;
  if ((e->kind == kInputKeyDown || e->kind == kInputKeyUp) && st.key_latch[e->vk & 0xFF] != 0) return 1;
  return (e->kind == kInputMouseMove || e->kind == kInputLeftUp || e->kind == kInputRightUp) && st.button_latch != 0
             ? 1
             : 0;
}

int32_t m68_city_input(void* context, const InputEvent* e, InputEvent* out, int32_t capacity) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module == nullptr || e == nullptr || out == nullptr || module->scene.art.edition == nullptr || capacity < 1)
    return 0;
  M68CityState& st = module->state;
  uint8_t& latch = st.key_latch[e->vk & 0xFF];
  // Releases are handled before the checks on target and window below. A latch is thus cleared
  // even if the screen has changed since the press.
  switch (e->kind) {
    case kInputKeyUp:
      latch = 0;
      return 0;
    case kInputLeftUp:
      st.button_latch &= ~1;
      return 0;
    case kInputRightUp:
      st.button_latch &= ~2;
      return 0;
    case kInputClose:
      out[0] = *e;
      out[0].target = 0;
      return 1;
    default:
      break;
  }
  if (e->target != module->scene.art.edition->traits->screen_kind || st.active == 0 || st.drawn == 0 ||
      st.window == 0 || m68_game_reads.active_window() != st.window)
    return 0;
  // While a sale waits, presses are swallowed, so no other command can change the game's list
  // under it. They are still latched, so that their repeats and releases are claimed.
  if (st.pending_sell >= 0) {
    if (e->kind == kInputKeyDown) latch = 1;
    if (e->kind == kInputLeftDown) st.button_latch |= 1;
    if (e->kind == kInputRightDown) st.button_latch |= 2;
    return 0;
  }
  if (e->kind == kInputKeyDown) {
    // A held key acts once, since its repeats find the latch set.
    if (latch != 0) return 0;
    latch = 1;
    const uint16_t vk = e->vk;
    // Shift, Control, Alt, Caps Lock and Num Lock do nothing by themselves.
    if (vk == 16 || vk == 17 || vk == 18 || vk == 20 || vk == 144) return 0;
    const int32_t c = (e->character & 0x8000) != 0 ? e->character & 0xFF : vk == 27 ? 27 : vk == 13 ? 13 : 0;
    if (st.mode != 0) return ci_selection(module, e, c, out, capacity);
    return ci_command(module, c, 0, 0, 0, out, capacity);
  }
  if (e->kind == kInputLeftDown || e->kind == kInputRightDown) {
    const bool right = e->kind == kInputRightDown;
    st.button_latch |= right ? 2 : 1;
    // Selection modes are driven by keys, so mouse presses are latched but otherwise ignored.
    if (st.mode != 0) return 0;
    if (right) {
      const bool on_change = e->x - 230 >= 0 && e->x - 230 <= 39 && e->y - 106 >= 0 && e->y - 106 <= 10;
      return ci_command(module, on_change ? kCiRightChange : 27, 0, 0, 0, out, capacity);
    }
    return ci_command(module, 0, 1, e->x, e->y, out, capacity);
  }
  return 0;
}

// Finishes a queued sale over several calls: scroll the game's list one click, wait for it to
// update, look again, and click the entry once it is in view. It writes events only while a sale
// is pending.
int32_t m68_city_poll_input(void* context, InputEvent* out, int32_t capacity) {
  M68CityModule* module = static_cast<M68CityModule*>(context);
  if (module == nullptr || out == nullptr || module->scene.art.edition == nullptr) return 0;
  M68CityState& st = module->state;
  if (st.pending_sell < 0) return 0;
  W16WindowInfo info{};
  const M68Edition* edition = module->scene.art.edition;
  // The sale is dropped if the screen, window or list it was meant for no longer holds, or when
  // its time runs out.
  if (st.active == 0 || st.drawn == 0 || st.nesting != 0 || st.game_list_valid == 0 || st.window != st.request_window ||
      m68_screen_host.active_kind() != edition->traits->kind ||
      m68_screen_host.current_scene(edition) != kM68SceneCity ||
      !ci_window_ready(st.window) || ci_now(module) >= st.deadline) {
    st.pending_sell = -1;
    return 0;
  }
  // After a scroll click, nothing more is sent until list_updates changes. Without this wait the
  // poll would judge by the old position and scroll too far.
  if (st.scroll_issued != 0 && st.list_updates == st.list_updates_at_scroll) return 0;
  const int32_t p = ci_list_position(st, st.pending_sell);
  if (p < 0) {
    st.pending_sell = -1;
    return 0;
  }
  if (p >= st.game_list_first && p < st.game_list_first + 12) {
    const int32_t n = ci_click_entry(module, p, out, capacity);
    // If no click could be made, the sale stays pending and is tried again on the next call, up to
    // the deadline.
    if (n != 0) {
      st.pending_sell = -1;
      if (st.mode == 's') {
        st.mode = 0;
        ci_bump(module);
      }
    }
    return n;
  }
  if (capacity < 3) return 0;
  // Child 152 moves the list towards its start and 151 towards its end.
  const uint16_t id = p < st.game_list_first ? 152 : 151;
  uint16_t child = m68_game_reads.first_child(st.window);
  // The walk stops after 128 children, so a sibling chain without an end cannot hang the poll.
  for (int32_t n = 0; child != 0 && n < 128; ++n, child = m68_game_reads.next_sibling(child)) {
    W16Region region{};
    if (m68_game_reads.window_info(child, &info) == 0 || info.id != id || info.shown == 0 || info.enabled == 0 ||
        m68_game_reads.client_region(child, &region) == 0 || region.count < 1)
      continue;
    const W16Rect& r = region.rects[0];
    if (r.right <= r.left || r.bottom <= r.top) return 0;
    m68_make_click(static_cast<int16_t>((r.left + r.right) / 2), static_cast<int16_t>((r.top + r.bottom) / 2), out);
    st.list_updates_at_scroll = st.list_updates;
    st.scroll_issued = 1;
    return 3;
  }
  return 0;
}
