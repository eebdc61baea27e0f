// Showing, hiding, show states, placing and fitting windows, and the game's stored positions.
#include "w16/user/w16_place.h"

#include <algorithm>
#include <vector>

#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_platform.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_visrgn.h"
#include "w16/w16_stubs.h"

W16LayoutScreen w16_layout_screen;

namespace {

bool g_positions_scaled = false;

bool same_rect(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

W16Rect rect16(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return W16Rect{static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
                 static_cast<int16_t>(bottom)};
}

bool is_top_level(const W16Window* w) { return w->parent == w16_wm.desktop; }
bool minimized(const W16Window* w) { return (w->style & kWsMinimize) != 0; }

bool of_class(const W16Window* w, const char* name) {
  const W16Class* c = w16_class(w->class_index);
  return c != nullptr && w16_name_equal(c->name, name);
}

uint32_t pack(int32_t low, int32_t high) {
  return static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16 | static_cast<uint16_t>(low);
}

// The focus leaves a window and its descendants for `to`.
void move_focus_out_of(uint16_t window, uint16_t to) {
  const uint16_t focus = w16_wm.focus;
  if (focus != 0 && (focus == window || w16_is_descendant(focus, window))) w16_set_focus_window(to);
}

W16Rect icon_slot(int32_t i, int32_t screen_height) {
  const int32_t left = kW16IconSlotPitch * i + 16;
  return rect16(left, screen_height - 60, left + 32, screen_height - 28);
}

// The first slot that no other shown minimised top-level window meets; the last when all are
// taken.
W16Rect free_icon_slot(const W16Window* w) {
  const int32_t slots = std::max(1, w16_screen_width() / kW16IconSlotPitch);
  const int32_t height = w16_screen_height();
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  for (int32_t i = 0; i < slots; ++i) {
    const W16Rect slot = icon_slot(i, height);
    bool taken = false;
    for (const W16Window* o = desktop != nullptr ? w16_window_record(desktop->first_child) : nullptr;
         o != nullptr && !taken; o = w16_window_record(o->next_sibling)) {
      W16Rect meet{};
      taken = o != w && o->visible && minimized(o) && w16_intersect_rect(&meet, slot, o->window_rect);
    }
    if (!taken) return slot;
  }
  return icon_slot(slots - 1, height);
}

// The Win16 MINMAXINFO defaults for the screen, from ptMaxSize on.
void default_min_max(int16_t out[8]) {
  const auto w = static_cast<int16_t>(w16_screen_width() + 6), h = static_cast<int16_t>(w16_screen_height() + 6);
  const int16_t values[8] = {w, h, -3, -3, 100, 28, w, h};
  std::copy(values, values + 8, out);
}

struct PositionRow {
  int32_t min_width, min_height;
  int32_t left, top, right, bottom;  // a right or bottom of 0 stands for the screen's
};
constexpr PositionRow kPositionRows[kW16PositionsCount] = {
    {160, 160, 165, 0, 0, 0},
    {80, 50, 0, 0, 166, 127},
    {140, 87, 0, 126, 166, 458},
};

FarPtr position_at(int32_t index, int32_t word) {
  return vm_far(kW16PositionsSelector, static_cast<uint16_t>(kW16PositionsOffset + 8 * index + 2 * word));
}

void read_positions(int32_t rects[kW16PositionsCount][4]) {
  for (int32_t i = 0; i < kW16PositionsCount; ++i) {
    for (int32_t k = 0; k < 4; ++k) rects[i][k] = static_cast<int16_t>(vm_read16(position_at(i, k)));
  }
}

void write_positions(const int32_t rects[kW16PositionsCount][4]) {
  for (int32_t i = 0; i < kW16PositionsCount; ++i) {
    for (int32_t k = 0; k < 4; ++k) vm_write16(position_at(i, k), static_cast<uint16_t>(rects[i][k]));
  }
}

}  // namespace

void w16_place_reset() { g_positions_scaled = false; }

// ---- showing and hiding --------------------------------------------------------------------

void w16_reveal_window(W16Window* w, int16_t show) {
  const W16WindowRef ref = w16_window_ref(w);
  w16_send(ref.handle, kWmShowWindow, 1, 0);
  w = w16_window_of(ref);
  if (w == nullptr) return;
  w->style |= kWsVisible;
  w->visible = 1;
  present_routines.emit_window(4, ref.handle, 0);
  if (w16_window_visible(w)) {
    w16_invalidate_all(w);
    w = w16_window_of(ref);
    if (w == nullptr) return;
    if (minimized(w)) w16_repaint_icon_title(w, w->window_rect);
  }
  const bool activates = show != kSwShowNoActivate && show != kSwMinimize && show != kSwShowMinNoActive &&
                         show != kSwShowNa;
  if (is_top_level(w) && activates) w16_activate_window(ref.handle);
}

void w16_hide_window(W16Window* w) {
  const W16WindowRef ref = w16_window_ref(w);
  const bool was_shown = w16_window_visible(w) != 0;
  const W16Rect was_at = w->window_rect;
  w16_send(ref.handle, kWmShowWindow, 0, 0);
  w = w16_window_of(ref);
  if (w == nullptr) return;
  w->style &= ~kWsVisible;
  w->visible = 0;
  present_routines.emit_window(5, ref.handle, 0);
  if (was_shown) {
    w16_repaint_screen_rect(was_at, ref.handle);
    w = w16_window_of(ref);
    if (w == nullptr) return;
    if (minimized(w)) w16_repaint_icon_title(w, was_at);
  }
  move_focus_out_of(ref.handle, is_top_level(w) ? 0 : w16_top_level_of(ref.handle));
  if (w16_window_of(ref) != nullptr && w16_wm.active == ref.handle) w16_activate_next(ref.handle);
}

void w16_show_owned_popups(uint16_t owner, int32_t show) {
  // Collected first, each one checked again before its message: a popup may destroy others.
  std::vector<W16WindowRef> popups;
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  for (const W16Window* w = desktop != nullptr ? w16_window_record(desktop->first_child) : nullptr;
       w != nullptr && popups.size() < static_cast<size_t>(kW16WindowHandleCount);
       w = w16_window_record(w->next_sibling)) {
    if ((w->style & kWsPopup) != 0 && w->owner == owner && !w->being_destroyed) popups.push_back(w16_window_ref(w));
  }
  for (const W16WindowRef& ref : popups) {
    W16Window* w = w16_window_of(ref);
    if (w == nullptr) continue;
    if (show == 0) {
      if (!w->visible) continue;
      w16_send(ref.handle, kWmShowWindow, 0, 1);
      w = w16_window_of(ref);
      if (w != nullptr && !w->visible) w->hidden_by_owner = 1;
    } else if (w->hidden_by_owner) {
      w->hidden_by_owner = 0;
      w16_send(ref.handle, kWmShowWindow, 1, 3);
    }
  }
}

// ---- show states ---------------------------------------------------------------------------

void w16_set_show_state(uint16_t window, int32_t state) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  const W16WindowRef ref = w16_window_ref(w);
  const bool was_minimized = minimized(w);
  if ((w->style & (kWsMinimize | kWsMaximize)) == 0) w->restore_rect = w->window_rect;
  W16Rect target{};
  uint16_t type = kSizeRestored;
  if (state == 1) {
    w->restore_maximized = (w->style & kWsMaximize) != 0 ? 1 : 0;
    w16_show_owned_popups(window, 0);
    if (w16_window_of(ref) == nullptr) return;
    move_focus_out_of(window, 0);
    w = w16_window_of(ref);
    if (w == nullptr) return;
    target = w->icon_known ? w->icon_rect : free_icon_slot(w);
    if (w->update_region != nullptr) w16_region_clear(w->update_region);
    w->style &= ~kWsMaximize;
    ++w16_wm.generation;
    w->style |= kWsMinimize;
    w->erase_pending = 0;
    w->erase_failed = 0;
    w->icon_rect = target;
    w->icon_known = 1;
    type = kSizeMinimized;
  } else if (state == 2) {
    if (!w16_maximized_rect(window, &target)) return;
    w = w16_window_of(ref);
    if (w == nullptr) return;
    w->style = (w->style & ~kWsMinimize) | kWsMaximize;
    type = kSizeMaximized;
  } else {
    target = w->restore_rect;
    w->style &= ~(kWsMinimize | kWsMaximize);
  }
  w16_place_window(window, target, type, 1, 1, was_minimized ? 1 : 0);
  w = w16_window_of(ref);
  if (w == nullptr || !was_minimized || minimized(w)) return;
  w16_show_owned_popups(window, 1);
  if (w16_window_of(ref) != nullptr && w16_wm.active == window && w16_wm.focus == 0) w16_set_focus_window(window);
}

// ---- WM_GETMINMAXINFO ----------------------------------------------------------------------

int32_t w16_min_max_info(uint16_t window, int16_t out[8]) {
  W16Window* w = w16_window_record(window);
  default_min_max(out);
  if (w == nullptr) return 0;
  const W16WindowRef ref = w16_window_ref(w);
  const uint32_t mark = w16_scratch_mark();
  const FarPtr info = w16_scratch_alloc(kW16MinMaxInfoBytes);
  if (info == 0) return 1;
  vm_write32(info, 0);
  for (uint32_t i = 0; i < 8; ++i) vm_write16(vm_far_add(info, 4 + 2 * i), static_cast<uint16_t>(out[i]));
  w16_send(window, kWmGetMinMaxInfo, 0, info);
  for (uint32_t i = 0; i < 8; ++i) out[i] = static_cast<int16_t>(vm_read16(vm_far_add(info, 4 + 2 * i)));
  w16_scratch_release(mark);
  return w16_window_of(ref) != nullptr ? 1 : 0;
}

int32_t w16_min_max_track(uint16_t window, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y) {
  int16_t info[8];
  const int32_t live = w16_min_max_info(window, info);
  *min_x = info[4];
  *min_y = info[5];
  *max_x = info[6];
  *max_y = info[7];
  return live;
}

int32_t w16_maximized_rect(uint16_t window, W16Rect* out) {
  int16_t info[8];
  if (!w16_min_max_info(window, info)) return 0;
  const W16Window* w = w16_window_record(window);
  int32_t width = info[0], height = info[1];
  if ((w->style & kWsThickFrame) != 0) {
    width = std::min<int32_t>(std::max<int32_t>(width, info[4]), info[6]);
    height = std::min<int32_t>(std::max<int32_t>(height, info[5]), info[7]);
  }
  *out = rect16(info[2], info[3], info[2] + width, info[3] + height);
  return 1;
}

// ---- placing -------------------------------------------------------------------------------

void w16_shift_children(W16Window* w, int32_t dx, int32_t dy) {
  for (W16Window* c = w16_window_record(w->first_child); c != nullptr; c = w16_window_record(c->next_sibling)) {
    for (W16Rect* r : {&c->window_rect, &c->client_rect}) {
      *r = rect16(r->left + dx, r->top + dy, r->right + dx, r->bottom + dy);
    }
    if (c->update_region != nullptr) w16_region_offset(c->update_region, dx, dy);
    w16_shift_children(c, dx, dy);
  }
}

void w16_place_window(uint16_t window, const W16Rect& rect, uint16_t size_type, int32_t force_size,
                      int32_t repaint, int32_t old_icon_title) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  const W16WindowRef ref = w16_window_ref(w);
  const W16Rect old = w->window_rect;
  const W16Rect old_client = w->client_rect;
  // What the window covered before: uncovered, it is exposed to the windows below.
  std::vector<W16Rect> uncovered;
  if (repaint != 0 && repaint != 2 && w16_window_visible(w)) {
    W16Region was_seen;
    w16_compute_visible_region(w, old, 0, &was_seen);
    uncovered.assign(was_seen.rects, was_seen.rects + was_seen.count);
  }
  W16Rect old_title{};
  if (old_icon_title) w16_icon_title_rect(w, old, &old_title);

  w->window_rect = rect;
  w16_default_client_rect(w, &w->client_rect);
  const int32_t dx = w->client_rect.left - old_client.left, dy = w->client_rect.top - old_client.top;
  if (dx != 0 || dy != 0) {
    w16_shift_children(w, dx, dy);
    if (w->update_region != nullptr) w16_region_offset(w->update_region, dx, dy);
  }
  present_routines.emit_move(window, old, rect);

  if (repaint != 0 && w16_window_visible(w)) {
    for (const W16Rect& r : uncovered) {
      w16_repaint_screen_rect(r, window);
      if (w16_window_of(ref) == nullptr) return;
    }
    w16_invalidate_all(w16_window_of(ref));
    w = w16_window_of(ref);
    if (w == nullptr) return;
  }
  if (w16_window_visible(w)) {
    if (old_icon_title && !w16_rect_is_empty(old_title)) w16_paint_desktop(old_title);
    if (minimized(w)) w16_repaint_icon_title(w, w->window_rect);
  }

  const int32_t width = w->client_rect.right - w->client_rect.left;
  const int32_t height = w->client_rect.bottom - w->client_rect.top;
  if (force_size || width != old_client.right - old_client.left || height != old_client.bottom - old_client.top) {
    w16_send(window, kWmSize, size_type, pack(width, height));
    w = w16_window_of(ref);
    if (w == nullptr) return;
  }
  if (dx == 0 && dy == 0) return;
  int32_t x = w->client_rect.left, y = w->client_rect.top;
  if ((w->style & kWsChild) != 0) {
    if (const W16Window* p = w16_window_record(w->parent)) {
      x -= p->client_rect.left;
      y -= p->client_rect.top;
    }
  }
  w16_send(window, kWmMove, 0, pack(x, y));
}

// ---- a new screen size ---------------------------------------------------------------------

W16Rect w16_clamp_rect_to_screen(const W16Rect& rect, int32_t may_shrink) {
  int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
  const int32_t size[2] = {w16_screen_width(), w16_screen_height()};
  for (int32_t axis = 0; axis < 2; ++axis) {
    int32_t& low = r[axis];
    int32_t& high = r[axis + 2];
    if (high > size[axis]) {
      low -= high - size[axis];
      high = size[axis];
    }
    if (low < 0) {
      if (!may_shrink) high -= low;
      low = 0;
    }
  }
  return rect16(r[0], r[1], r[2], r[3]);
}

void w16_fit_window_to_screen(uint16_t window, int32_t old_width, int32_t old_height, int32_t main_window) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr || !is_top_level(w) || w->being_destroyed || !w->visible) return;
  const int32_t nw = w16_screen_width(), nh = w16_screen_height();
  const W16Rect now = w->window_rect;

  if (w16_filled_map_window() == window && !minimized(w)) {
    const W16Rect fill = w16_fill_screen_rect(w);
    if (!same_rect(fill, now)) w16_place_window(window, fill, kSizeRestored, 0, 1, 0);
    return;
  }
  if ((w->style & kWsMaximize) != 0) {
    W16Rect max{};
    if (w16_maximized_rect(window, &max) && !same_rect(max, now)) {
      w16_place_window(window, max, kSizeMaximized, 0, 1, 0);
    }
    return;
  }
  if (minimized(w)) {
    W16Rect r = now;
    if (r.top == old_height - 60) r = rect16(r.left, r.top + nh - old_height, r.right, r.bottom + nh - old_height);
    r = w16_clamp_rect_to_screen(r, 0);
    if (!same_rect(r, now)) {
      w->icon_rect = r;
      w->icon_known = 1;
      w16_place_window(window, r, kSizeMinimized, 0, 1, 1);
    }
    return;
  }
  const bool main_class = of_class(w, "QOR");
  if (main_window && main_class) {
    const int32_t x0 = w16_side_column_width(window);
    if (!same_rect(now, rect16(x0, 0, nw, nh))) {
      MoveWindow(window, static_cast<int16_t>(x0), 0, static_cast<int16_t>(nw - x0), static_cast<int16_t>(nh), 1);
    }
    return;
  }
  // Edges on the old screen's right and bottom edges (or just beyond, within the margin that a
  // captioned window's frame may stick out while the map fills the screen) follow the new ones.
  const bool captioned = (w->style & kWsCaption) == kWsCaption;
  const int32_t margin = captioned && !main_class && w16_filled_map_window() != 0 ? 3 : 0;
  int32_t r[4] = {now.left, now.top, now.right, now.bottom};
  const int32_t old_size[2] = {old_width, old_height};
  const int32_t new_size[2] = {nw, nh};
  for (int32_t axis = 0; axis < 2; ++axis) {
    const int32_t beyond = r[axis + 2] - old_size[axis];
    if (beyond < 0 || beyond > margin) continue;
    const int32_t d = new_size[axis] - old_size[axis];
    r[axis + 2] += d;
    if (!main_class) r[axis] += d;
  }
  W16Rect fitted = rect16(r[0], r[1], r[2], r[3]);
  if (now.left >= 0 && now.top >= 0 && now.right <= old_width && now.bottom <= old_height) {
    fitted = w16_clamp_rect_to_screen(fitted, (w->style & kWsThickFrame) != 0);
  }
  const bool off_screen = fitted.right < 1 || fitted.bottom < 1 || fitted.left >= nw || fitted.top >= nh;
  if (!same_rect(fitted, now) || off_screen) {
    MoveWindow(window, fitted.left, fitted.top, static_cast<int16_t>(fitted.right - fitted.left),
               static_cast<int16_t>(fitted.bottom - fitted.top), 1);
  }
}

// ---- the game's stored positions -----------------------------------------------------------

void w16_scale_window_positions() {
  int32_t rects[kW16PositionsCount][4];
  read_positions(rects);
  int32_t old_width = w16_layout_screen.width, old_height = w16_layout_screen.height;
  if (old_width <= 0 || old_height <= 0) {
    // Made for the smallest screen that holds them all, ignoring edges no screen reaches.
    old_width = 640;
    old_height = 480;
    for (const auto& r : rects) {
      if (r[2] <= kW16ScreenMaxWidth) old_width = std::max(old_width, r[2]);
      if (r[3] <= kW16ScreenMaxHeight) old_height = std::max(old_height, r[3]);
    }
  }
  const int32_t width = w16_screen_width(), height = w16_screen_height();
  if (old_width == width && old_height == height) return;
  for (int32_t i = 0; i < kW16PositionsCount; ++i) {
    int32_t* r = rects[i];
    const bool main_window = i == 0;  // widens instead of moving
    if (r[2] == old_width) {
      r[2] += width - old_width;
      if (!main_window) r[0] += width - old_width;
    }
    if (r[3] == old_height) {
      r[3] += height - old_height;
      if (!main_window) r[1] += height - old_height;
    }
  }
  write_positions(rects);
}

void w16_check_window_positions() {
  if (!vm_selector_valid(kW16PositionsSelector)) return;
  if (!g_positions_scaled) {
    g_positions_scaled = true;
    w16_scale_window_positions();
  }
  int32_t rects[kW16PositionsCount][4];
  read_positions(rects);
  const int32_t width = w16_screen_width(), height = w16_screen_height();
  bool fits = true;
  for (int32_t i = 0; i < kW16PositionsCount && fits; ++i) {
    const int32_t* r = rects[i];
    fits = r[0] >= 0 && r[1] >= 0 && r[2] <= width && r[3] <= height && r[2] - r[0] >= kPositionRows[i].min_width &&
           r[3] - r[1] >= kPositionRows[i].min_height;
  }
  if (fits) return;
  for (int32_t i = 0; i < kW16PositionsCount; ++i) {
    const PositionRow& row = kPositionRows[i];
    rects[i][0] = row.left;
    rects[i][1] = row.top;
    rects[i][2] = row.right != 0 ? row.right : width;
    rects[i][3] = row.bottom != 0 ? row.bottom : height;
  }
  write_positions(rects);
}
