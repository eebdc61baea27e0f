// The window tree: links and z-order, raising with owned windows, activation and focus, the
// window under a point, and destruction's message and freeing halves.
#include "w16/user/w16_tree.h"

#include <cstdio>
#include <vector>

#include "host/host_api.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_dc.h"
#include "w16/kernel/w16_clock.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_place.h"
#include "w16/user/w16_visrgn.h"
#include "w16/w16_stubs.h"

namespace {
// Windows are records linked by handle through parent, first_child and next_sibling, with the
// topmost sibling first, and w16_wm holds the active, focus and capture windows. Messages sent
// midway can destroy or reorder windows, so code that goes on after a send keeps a W16WindowRef or
// looks the handle up again. Destruction runs in a fixed order: owned windows, hiding, the
// parent's notice, the destroy messages, unlinking, freeing, and then activation of a successor.
// This limit bounds the walks up parent and owner links and down through children, so a loop in
// those links cannot hang them.
constexpr int32_t kChainLimit = kW16WindowHandleCount;
constexpr size_t kActivateLineBytes = 96;

bool live_and_not_dying(uint16_t handle) {
  const W16Window* w = w16_window_record(handle);
  return w != nullptr && !w->being_destroyed;
}

// Right and bottom edges lie outside, so of two windows side by side only one claims a point on
// the shared edge.
bool contains(const W16Rect& r, int32_t x, int32_t y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// WM_ACTIVATEAPP to every top-level window alive when its turn comes.
void broadcast_activate_app(uint16_t active) {
  std::vector<W16WindowRef> list(kW16WindowHandleCount);
  list.resize(static_cast<size_t>(w16_top_level_list(list.data(), kW16WindowHandleCount)));
  for (const W16WindowRef& ref : list) {
    if (w16_window_of(ref) != nullptr) w16_send(ref.handle, kWmActivateApp, active, kW16GameInstance);
  }
}

// A visible owner comes first, then the topmost visible top-level window other than the given one,
// else 0, which deactivates the application. The owner is a parameter because DestroyWindow calls
// this once the record is gone.
void activate_next_of(uint16_t window, uint16_t owner) {
  const W16Window* o = w16_window_record(owner);
  if (owner != 0 && o != nullptr && o->visible && !o->being_destroyed) {
    w16_activate_window(owner);
    return;
  }
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  uint16_t next = 0;
  for (uint16_t h = desktop != nullptr ? desktop->first_child : 0; h != 0;) {
    const W16Window* w = w16_window_record(h);
    if (w == nullptr) break;
    if (h != window && w->visible && !w->being_destroyed) {
      next = h;
      break;
    }
    h = w->next_sibling;
  }
  w16_activate_window(next);
}
}  // namespace

// Climbs until the parent is the desktop or absent; a handle without a record comes back
// unchanged.
uint16_t w16_top_level_of(uint16_t window) {
  uint16_t h = window;
  for (int32_t i = 0; i < kChainLimit; ++i) {
    const W16Window* w = w16_window_record(h);
    if (w == nullptr || w->parent == w16_wm.desktop || w->parent == 0) return h;
    h = w->parent;
  }
  return h;
}

// Ownership counts through the whole chain: a message box owned by a dialog that the main window
// owns is owned by the main window too. A window does not own itself.
int32_t w16_is_owned_by(uint16_t window, uint16_t owner) {
  const W16Window* w = w16_window_record(window);
  for (int32_t i = 0; w != nullptr && w->owner != 0 && i < kChainLimit; ++i) {
    if (w->owner == owner) return 1;
    w = w16_window_record(w->owner);
  }
  return 0;
}

int32_t w16_is_descendant(uint16_t window, uint16_t ancestor) {
  const W16Window* w = w16_window_record(window);
  for (int32_t i = 0; w != nullptr && w->parent != 0 && i < kChainLimit; ++i) {
    if (w->parent == ancestor) return 1;
    w = w16_window_record(w->parent);
  }
  return 0;
}

int32_t w16_window_visible(const W16Window* w) {
  const W16Window* at = w;
  for (int32_t i = 0; at != nullptr && i < kChainLimit; ++i) {
    if (at->handle == w16_wm.desktop) return 1;
    if (!at->visible) return 0;
    // A minimised ancestor hides what is inside it, but a minimised window itself still counts as
    // visible because its icon shows.
    if (at != w && (at->style & kWsMinimize) != 0) return 0;
    at = w16_window_record(at->parent);
  }
  return 1;
}

// The window must be out of the sibling list already, because its next_sibling is overwritten
// here. The 0 reported to the presenter means no window lies above it; w16_link_window_bottom
// passes the former last sibling instead.
void w16_link_window_top(W16Window* w) {
  W16Window* parent = w16_window_record(w->parent);
  if (parent == nullptr) return;
  w->next_sibling = parent->first_child;
  parent->first_child = w->handle;
  present_routines.emit_raise(w->handle, 0);
}

void w16_link_window_bottom(W16Window* w) {
  W16Window* parent = w16_window_record(w->parent);
  if (parent == nullptr) return;
  w->next_sibling = 0;
  uint16_t above = 0;
  if (parent->first_child == 0) {
    parent->first_child = w->handle;
  } else {
    W16Window* last = w16_window_record(parent->first_child);
    while (last != nullptr && last->next_sibling != 0) last = w16_window_record(last->next_sibling);
    if (last == nullptr) return;
    last->next_sibling = w->handle;
    above = last->handle;
  }
  present_routines.emit_raise(w->handle, above);
}

// Leaves w->parent set, so the window can be linked again under the same parent, as raising does.
// A window not found in the list is left as it is.
void w16_unlink_window(W16Window* w) {
  W16Window* parent = w16_window_record(w->parent);
  if (parent == nullptr) return;
  if (parent->first_child == w->handle) {
    parent->first_child = w->next_sibling;
    w->next_sibling = 0;
    return;
  }
  for (W16Window* at = w16_window_record(parent->first_child); at != nullptr;
       at = w16_window_record(at->next_sibling)) {
    if (at->next_sibling == w->handle) {
      at->next_sibling = w->next_sibling;
      w->next_sibling = 0;
      return;
    }
  }
}

int32_t w16_top_level_list(W16WindowRef* out, int32_t capacity) {
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  int32_t n = 0;
  for (const W16Window* w = desktop != nullptr ? w16_window_record(desktop->first_child) : nullptr;
       w != nullptr && n < capacity; w = w16_window_record(w->next_sibling)) {
    out[n++] = w16_window_ref(w);
  }
  return n;
}

void w16_raise_window(uint16_t window) {
  W16Window* top = w16_window_record(window);
  if (top == nullptr) return;
  std::vector<W16WindowRef> all(kW16WindowHandleCount);
  all.resize(static_cast<size_t>(w16_top_level_list(all.data(), kW16WindowHandleCount)));
  // The window itself is always entry 0, followed by its owned windows from top to bottom.
  std::vector<W16WindowRef> raised{w16_window_ref(top)};
  for (const W16WindowRef& ref : all) {
    if (ref.handle != window && w16_is_owned_by(ref.handle, window)) raised.push_back(ref);
  }
  std::vector<W16Region> before(raised.size());
  // All the old visible regions are taken before the first relink, since moving one window changes
  // what the others show.
  for (size_t i = 0; i < raised.size(); ++i) {
    const W16Window* w = w16_window_of(raised[i]);
    w16_compute_visible_region(w, w->window_rect, 0, &before[i]);
  }
  // Owned windows end above their owner in their old order, the owner right below them.
  for (size_t i = 0; i < raised.size(); ++i) {
    // Each link puts its window on top, so the order is the owner first, then the owned windows
    // from the back. For {W, A, B} that is W, B, A, which leaves A above B above W.
    W16Window* w = w16_window_of(raised[i == 0 ? 0 : raised.size() - i]);
    w16_unlink_window(w);
    w16_link_window_top(w);
  }
  // Invalidating sends messages, so each window is looked up again.
  for (size_t i = 0; i < raised.size(); ++i) {
    const W16Window* w = w16_window_of(raised[i]);
    if (w == nullptr) continue;
    W16Region exposed;
    w16_compute_visible_region(w, w->window_rect, 0, &exposed);
    // Only what is visible now and was not before gets repainted; a window that was already fully
    // in view gets nothing.
    for (int32_t r = 0; r < before[i].count; ++r) w16_region_subtract_rect(&exposed, before[i].rects[r]);
    if (!w16_region_is_empty(&exposed)) w16_invalidate_tree(raised[i].handle, &exposed, 0);
  }
}

void w16_log_activate(uint16_t window, uint16_t previous) {
  char line[kActivateLineBytes];
  int32_t n = std::snprintf(line, sizeof line, "w16: activate %04X (was %04X)", window, previous);
  const W16Window* w = w16_window_record(window);
  if (w != nullptr) {
    const W16Rect& r = w->window_rect;
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %d,%d,%d,%d ", r.left, r.top, r.right,
                       r.bottom);
    // The title is cut so that the whole line fits the buffer.
    if (w->text != nullptr && w->text[0] != 0 && static_cast<size_t>(n) < sizeof line) {
      std::snprintf(line + n, sizeof line - static_cast<size_t>(n), " %s", w->text);
    }
  }
  host_log(line);
}

// The old window hears of its loss while it is still the active one; the new one is recorded
// before its own messages go out, so a handler that activates yet another window can be noticed
// afterwards.
void w16_activate_window(uint16_t window) {
  const uint16_t previous = w16_wm.active;
  if (window == previous) return;
  w16_log_activate(window, previous);
  if (previous != 0 && live_and_not_dying(previous)) {
    w16_send(previous, kWmNcActivate, 0, 0);
    // Checked again because the WM_NCACTIVATE handler may have destroyed the window.
    if (live_and_not_dying(previous)) w16_send(previous, kWmActivate, kWaInactive, window);
  }
  w16_wm.active = window;
  present_routines.emit_window(8, window, previous);
  if (window == 0) {
    // Handle 0 means that no window is active. WM_ACTIVATEAPP goes out only when app_active flips,
    // not on a switch between two windows.
    if (w16_wm.app_active) {
      w16_wm.app_active = 0;
      broadcast_activate_app(0);
    }
    w16_set_focus_window(0);
    return;
  }
  if (!w16_wm.app_active) {
    w16_wm.app_active = 1;
    broadcast_activate_app(1);
  }
  w16_send(window, kWmQueryNewPalette, 0, 0);
  w16_send(window, kWmNcActivate, 1, 0);
  w16_send(window, kWmActivate, kWaActive, previous);

  const W16Window* w = w16_window_record(window);
  // A handler may have destroyed this window or activated another, and then the focus is no longer
  // this call's to set.
  if (w16_wm.active != window || w == nullptr) return;
  if ((w->style & kWsMinimize) != 0) {
    if (w16_wm.focus != 0) w16_set_focus_window(0);
    return;
  }
  // A handler may already have put the focus on this window or a child of it, and that choice
  // stands.
  if (w16_wm.focus != 0 && w16_top_level_of(w16_wm.focus) == window) return;
  const uint16_t saved = w16_dialog_saved_focus(window);
  w16_set_focus_window(saved != 0 ? saved : window);
}

void w16_activate_next(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  activate_next_of(window, w != nullptr ? w->owner : 0);
}

// The new focus is stored before WM_KILLFOCUS goes out. If that handler moves the focus again, the
// nested call does its own notifying and the test below drops the outdated WM_SETFOCUS.
void w16_set_focus_window(uint16_t window) {
  const uint16_t previous = w16_wm.focus;
  if (window == previous) return;
  w16_wm.focus = window;
  present_routines.emit_window(9, window, previous);
  if (previous != 0 && live_and_not_dying(previous)) w16_send(previous, kWmKillFocus, window, 0);
  if (window != 0 && w16_wm.focus == window && w16_window_record(window) != nullptr) {
    w16_send(window, kWmSetFocus, previous, 0);
  }
}

// Goes down one level at a time, taking the topmost child that qualifies, and returns the deepest
// window reached. The point is compared with client_rect and window_rect at every level without
// conversion, so all of them share one coordinate space. A point outside the starting window's
// client area gives that window back.
uint16_t w16_child_from_point(uint16_t window, int32_t x, int32_t y) {
  uint16_t at = window;
  for (int32_t depth = 0; depth < kChainLimit; ++depth) {
    const W16Window* w = w16_window_record(at);
    if (w == nullptr || !contains(w->client_rect, x, y) || (w->style & kWsMinimize) != 0) return at;
    uint16_t hit = 0;
    for (const W16Window* c = w16_window_record(w->first_child); c != nullptr;
         c = w16_window_record(c->next_sibling)) {
      // A disabled child lets the point through to what lies below it.
      if (c->visible && !c->being_destroyed && !c->disabled && contains(c->window_rect, x, y)) {
        hit = c->handle;
        break;
      }
    }
    if (hit == 0) return at;
    at = hit;
  }
  return at;
}

// WM_DESTROY travels from parent to children and WM_NCDESTROY back up: for P with a child C the
// order is WM_DESTROY to P and C, then WM_NCDESTROY to C and P. No record is freed here. The
// search for a child restarts after each one, as handlers may change the list, and the
// being_destroyed mark keeps any from being done twice.
void w16_send_destroy(uint16_t window) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  const W16WindowRef ref = w16_window_ref(w);
  w->being_destroyed = 1;
  w16_send(window, kWmDestroy, 0, 0);
  for (;;) {
    w = w16_window_of(ref);
    if (w == nullptr) return;
    const W16Window* c = w16_window_record(w->first_child);
    while (c != nullptr && c->being_destroyed) c = w16_window_record(c->next_sibling);
    if (c == nullptr) break;
    w16_send_destroy(c->handle);
  }
  w16_send(window, kWmNcDestroy, 0, 0);
}

// Frees children before their parent and sends no messages, so w16_send_destroy has to come first.
// It does not touch the sibling list either: DestroyWindow unlinks the top of the subtree, and the
// links below vanish with their records.
void w16_free_window(uint16_t window) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  for (uint16_t c = w->first_child; c != 0;) {
    const W16Window* child = w16_window_record(c);
    // Read before the child's record is released.
    const uint16_t next = child != nullptr ? child->next_sibling : 0;
    w16_free_window(c);
    c = next;
  }
  if (w16_wm.focus == window) {
    w16_wm.focus = 0;
    present_routines.emit_window(9, 0, window);
  }
  if (w16_wm.capture == window) w16_wm.capture = 0;
  present_routines.emit_window(3, window, 0);
  w16_kill_window_timers(window);
  if (w->own_dc != 0) w16_free_dc(w->own_dc);
  // Fetched while the record still exists. Only a window directly under the desktop has its menu
  // destroyed with it.
  const uint16_t menu = w->parent == w16_wm.desktop ? w->menu : 0;
  w16_window_release_record(window);
  w16_window_handle_free(window);
  ++w16_wm.generation;
  if (menu != 0) w16_menu_destroy(menu);
  w16_dialog_forget(window);
  w16_control_forget(window);
}

void w16_broadcast_palette_changed(uint16_t window) {
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  const W16Window* w = desktop != nullptr ? w16_window_record(desktop->first_child) : nullptr;
  while (w != nullptr) {
    const W16WindowRef self = w16_window_ref(w);
    // The successor is fixed before the send, so a handler that raises this window does not send
    // the walk back to the top of the list.
    const W16Window* next = w16_window_record(w->next_sibling);
    const W16WindowRef after = next != nullptr ? w16_window_ref(next) : W16WindowRef{};
    w16_send(self.handle, kWmPaletteChanged, window, 0);
    // A window that died ends the walk; so does a next step that died meanwhile.
    if (w16_window_of(self) == nullptr || after.handle == 0) return;
    w = w16_window_of(after);
  }
}

// ---- the window-manager side of DestroyWindow ----------------------------------------------

int16_t DestroyWindow(uint16_t window) {
  W16Window* w = w16_window_record(window);
  // Refusing a window already marked stops a WM_DESTROY handler from starting the same destruction
  // again.
  if (w == nullptr || window == w16_wm.desktop || w->being_destroyed) return 0;
  const W16WindowRef ref = w16_window_ref(w);
  if (w->parent == w16_wm.desktop) {
    // Owned windows go first, the search starting anew after each, since any of them may
    // destroy others.
    for (bool found = true; found;) {
      found = false;
      std::vector<W16WindowRef> list(kW16WindowHandleCount);
      list.resize(static_cast<size_t>(w16_top_level_list(list.data(), kW16WindowHandleCount)));
      for (const W16WindowRef& r : list) {
        const W16Window* o = w16_window_of(r);
        // Skipping windows under destruction also lets the search end: one being destroyed further
        // up the call stack stays in the list and would be found again on every pass.
        if (o != nullptr && !o->being_destroyed && w16_is_owned_by(r.handle, window)) {
          DestroyWindow(r.handle);
          found = true;
          break;
        }
      }
      // The window may have died along with its owned windows; it is gone as asked, so the result
      // is still 1.
      if (w16_window_of(ref) == nullptr) return 1;
    }
  }
  w = w16_window_of(ref);
  if (w->visible) {
    w16_hide_window(w);
    w = w16_window_of(ref);
    if (w == nullptr) return 1;
  }
  if (w->parent != w16_wm.desktop && (w->ex_style & kWsExNoParentNotify) == 0) {
    // The child's id goes in the high word and its handle in the low one: id 5 and handle 0x1234
    // give 0x00051234.
    w16_send(w->parent, kWmParentNotify, kWmDestroy, static_cast<uint32_t>(w->id) << 16 | window);
    if (w16_window_of(ref) == nullptr) return 1;
  }
  w16_send_destroy(window);
  w = w16_window_of(ref);
  if (w == nullptr) return 1;
  // The owner is copied and the window unlinked before freeing, as both need the record.
  const uint16_t owner = w->owner;
  w16_unlink_window(w);
  w16_free_window(window);
  if (w16_wm.active == window) {
    // Cleared first, so that w16_activate_window finds no previous window and sends no
    // deactivation to the freed handle.
    w16_wm.active = 0;
    present_routines.emit_window(8, 0, window);
    activate_next_of(window, owner);
  }
  return 1;
}
