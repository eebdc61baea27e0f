// The Win16 functions of window state and geometry. A bad handle gives 0 and changes nothing;
// every step after a message looks the window up again, since its procedure may destroy it.
#include "w16/user/w16_winstate.h"

#include <algorithm>

#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_box.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_place.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"
#include "w16/w16_adapters.h"
#include "w16/w16_stubs.h"

namespace {
// Ends the climb in IsChild if parent links should form a ring.
constexpr int32_t kWinstateChainLimit = kW16WindowHandleCount;

enum ShowState : int32_t { kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2 };

// The minimise bit wins when both are set, so a minimised window that also has the maximise bit
// counts as minimised.
int32_t show_state_of(const W16Window* w) {
  if ((w->style & kWsMinimize) != 0) return kStateMinimized;
  return (w->style & kWsMaximize) != 0 ? kStateMaximized : kStateNormal;
}

// The show state a command asks of a top-level window; the current one when it keeps it.
int32_t wanted_state(const W16Window* w, int16_t show) {
  const int32_t current = show_state_of(w);
  switch (show) {
    case kSwShowNormal:
    // A window minimised while it was to come back maximised returns to maximised; from there the
    // same command leads to normal, since it is no longer minimised.
    case kSwRestore: return current == kStateMinimized && w->restore_maximized ? kStateMaximized : kStateNormal;
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive: return kStateMinimized;
    case kSwShowMaximized: return kStateMaximized;
    // The remaining commands, such as kSwShow and kSwShowNa, change visibility or activation only.
    default: return current;
  }
}

// A top-level window answers with its owner, 0 when it has none, and not with the desktop its
// parent field holds.
uint16_t parent_or_owner(const W16Window* w) { return (w->style & kWsChild) != 0 ? w->parent : w->owner; }

// Extra bytes are read and written little-endian, like the 16-bit program's own words.
bool extra_fits(const W16Window* w, int16_t index, int32_t bytes) {
  // Added in 32 bits, so a large index cannot wrap. With 4 extra bytes a word fits at index 2 but
  // not at 3. Negative indexes fail, which also turns away field indexes the caller does not
  // handle.
  return index >= 0 && int32_t{index} + bytes <= int32_t{w->extra_count};
}
uint32_t read_extra(const W16Window* w, int16_t index, int32_t bytes) {
  uint32_t v = 0;
  // From the last byte to the first, so the byte at the index ends up lowest: 34 12 in memory
  // reads as 0x1234.
  for (int32_t i = bytes - 1; i >= 0; --i) v = v << 8 | w->extra[index + i];
  return v;
}
void write_extra(W16Window* w, int16_t index, int32_t bytes, uint32_t value) {
  for (int32_t i = 0; i < bytes; ++i) w->extra[index + i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

// Stricter than w16_window_record, which still gives the record while the window is being
// destroyed.
int32_t w16_is_window(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr && !w->being_destroyed ? 1 : 0;
}

// ---- Win16 functions -----------------------------------------------------------------------

int16_t MoveWindow(uint16_t window, int16_t x, int16_t y, int16_t width, int16_t height, int16_t repaint) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr || window == w16_wm.desktop) return 0;
  const W16WindowRef ref = w16_window_ref(w);
  const bool minimized = (w->style & kWsMinimize) != 0;
  int32_t cx = width, cy = height;
  // An overlapped window, with neither the popup nor the child bit, is asked for its limits even
  // without a thick frame; the limits are then applied to a thick frame only.
  if (!minimized && ((w->style & kWsThickFrame) != 0 || (w->style & (kWsPopup | kWsChild)) == 0)) {
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    if (!w16_min_max_track(window, &min_x, &min_y, &max_x, &max_y)) return 1;
    // The record pointer may be stale after the query, so the window is found again by handle and
    // serial. One that is gone still counts as moved, hence the 1.
    w = w16_window_of(ref);
    if (w == nullptr) return 1;
    if ((w->style & kWsThickFrame) != 0) {
      // The maximum is applied last and so wins over a larger minimum: width 50 with limits 100
      // and 80 gives 80.
      cx = std::min(std::max(cx, min_x), max_x);
      cy = std::min(std::max(cy, min_y), max_y);
    }
  }
  const bool child = (w->style & kWsChild) != 0;
  int32_t left = x, top = y;
  if (child) {
    // A child's position counts from its parent's client area, while records hold screen
    // coordinates: x = 10 in a client area starting at 200 gives 210.
    if (const W16Window* p = w16_window_record(w->parent)) {
      left += p->client_rect.left;
      top += p->client_rect.top;
    }
  }
  W16Rect r{w16_clamp16(left), w16_clamp16(top), w16_clamp16(int64_t{left} + cx), w16_clamp16(int64_t{top} + cy)};
  const int32_t sw = w16_screen_width(), sh = w16_screen_height();
  // A window that only touches an edge from outside, such as one with right equal to 0, shows no
  // pixel and counts as off the screen.
  if (!child && !minimized && (r.right <= 0 || r.bottom <= 0 || r.left >= sw || r.top >= sh)) {
    // A window put wholly off the screen comes back to its nearest edge with its size.
    const int32_t rw = r.right - r.left, rh = r.bottom - r.top;
    // On a 640 wide screen a window from 700 to 900 goes to 440 to 640; one ending left of 0
    // starts at 0, and so does one wider than the screen. Each axis is treated by itself, so a
    // window off to the side is also pulled in where it only overhangs the bottom.
    const int32_t nx = r.right > sw ? std::max(0, sw - rw) : std::max<int32_t>(0, r.left);
    const int32_t ny = r.bottom > sh ? std::max(0, sh - rh) : std::max<int32_t>(0, r.top);
    r = W16Rect{w16_clamp16(nx), w16_clamp16(ny), w16_clamp16(nx + rw), w16_clamp16(ny + rh)};
  }
  // Read from the record found after the query, so a state changed by the window's procedure
  // counts.
  const int32_t state = show_state_of(w);
  const uint16_t type = state == kStateMinimized ? kSizeMinimized
                        : state == kStateMaximized ? kSizeMaximized
                                                   : kSizeRestored;
  w16_place_window(window, r, type, 0, repaint != 0 ? 1 : 0, 0);
  w = w16_window_of(ref);
  if (w != nullptr && (w->style & kWsMinimize) != 0) {
    // Moving a minimised window moves its icon, so the new place is noted as the icon's known one.
    w->icon_rect = w->window_rect;
    w->icon_known = 1;
  }
  return 1;
}

int16_t ShowWindow(uint16_t window, int16_t show) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  const W16WindowRef ref = w16_window_ref(w);
  // Taken before anything changes: the result tells of the visibility before the call, not of
  // success.
  const int16_t was_visible = w->visible ? 1 : 0;
  if (show == kSwHide) {
    if (w->visible) w16_hide_window(w);
    return was_visible;
  }
  // The minimise, maximise and restore commands change the state of top-level windows only; a
  // child is merely shown.
  const bool top_level = w->parent == w16_wm.desktop;
  if (top_level) {
    const int32_t wanted = wanted_state(w, show);
    if (wanted != show_state_of(w)) {
      w16_set_show_state(window, wanted);
      w = w16_window_of(ref);
      if (w == nullptr) return was_visible;
    }
  }
  // Tests the record as it is after the state change, which may itself have altered the window.
  if (!w->visible) {
    w16_reveal_window(w, show);
    // Only kSwMinimize goes on, to pass the activation to another window; the record is not used
    // after this point, so it needs no new lookup.
    if (show != kSwMinimize) return was_visible;
  } else if (show != kSwMinimize) {
    // A visible top-level window is activated by kSwShowMinimized too, while the three commands
    // tested here leave the active window as it is.
    if (top_level && show != kSwShowNoActivate && show != kSwShowMinNoActive && show != kSwShowNa) {
      w16_activate_window(window);
    }
    return was_visible;
  }
  if (w16_wm.active == window) w16_activate_next(window);
  return was_visible;
}

int16_t EnableWindow(uint16_t window, int16_t enable) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  const int16_t was_disabled = w->disabled ? 1 : 0;
  const bool enabling = enable != 0;
  // Asking for the present state changes nothing and sends no message.
  if (enabling == (w->disabled == 0)) return was_disabled;
  const W16WindowRef ref = w16_window_ref(w);
  // Flag and style bit change before any message goes out, so a procedure that asks during the
  // focus change or WM_ENABLE gets the new state.
  w->disabled = enabling ? 0 : 1;
  w->style = enabling ? w->style & ~kWsDisabled : w->style | kWsDisabled;
  present_routines.emit_window(11, window, enabling ? 1 : 0);
  // The focus leaves a window before it is told that it is disabled. Its procedure may run and
  // destroy it meanwhile, so the reference is checked before WM_ENABLE.
  if (!enabling && w16_wm.focus == window) w16_set_focus_window(w16_dialog_focus_after_disable(window));
  if (w16_window_of(ref) != nullptr) w16_send(window, kWmEnable, enabling ? 1 : 0, 0);
  return was_disabled;
}

int16_t IsWindowEnabled(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr && w->disabled == 0 ? 1 : 0;
}

uint16_t SetFocus(uint16_t window) {
  // Noted before the activation below, which can move the focus itself; the caller gets the holder
  // from before the call.
  const uint16_t previous = w16_wm.focus;
  if (window != 0) {
    const W16Window* w = w16_window_record(window);
    if (w == nullptr || w->being_destroyed) return 0;
    const W16WindowRef ref = w16_window_ref(w);
    const uint16_t top = w16_top_level_of(window);
    // The top-level window is activated first, so that the focus lies inside the active window. A
    // window of 0 skips this and only clears the focus.
    if (top != w16_wm.active) {
      w16_activate_window(top);
      // The focus never goes to a handle whose window died meanwhile.
      if (w16_window_of(ref) == nullptr) return previous;
    }
  }
  w16_set_focus_window(window);
  return previous;
}

// The handle is stored as given, without a message; 0 ends the capture just as ReleaseCapture
// does.
uint16_t SetCapture(uint16_t window) {
  const uint16_t previous = w16_wm.capture;
  w16_wm.capture = window;
  return previous;
}

void ReleaseCapture() { w16_wm.capture = 0; }

void GetWindowRect(uint16_t window, FarPtr rect) {
  const W16Window* w = w16_window_record(window);
  // For a dead handle the caller's rectangle keeps its old contents.
  if (w != nullptr) w16_write_far_rect(rect, w->window_rect);
}

void GetClientRect(uint16_t window, FarPtr rect) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  // The client area in its own coordinates: left and top are 0, right and bottom are its width and
  // height.
  w16_write_far_rect(rect, W16Rect{0, 0, static_cast<int16_t>(w->client_rect.right - w->client_rect.left),
                                   static_cast<int16_t>(w->client_rect.bottom - w->client_rect.top)});
}

void ScreenToClient(uint16_t window, FarPtr point) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  const FarPtr y_at = vm_far_add(point, 2);
  // The cast keeps the low 16 bits, so a point left of the client area comes out negative: 5 - 10
  // is stored as 0xFFFB, which the program reads as -5.
  vm_write16(point, static_cast<uint16_t>(vm_read16(point) - w->client_rect.left));
  vm_write16(y_at, static_cast<uint16_t>(vm_read16(y_at) - w->client_rect.top));
}

int16_t GetWindowText(uint16_t window, FarPtr text, int16_t max_count) {
  // Must come before the cast, which would turn a count of -1 into a buffer size of 65535.
  if (max_count <= 0) return 0;
  return static_cast<int16_t>(w16_send(window, kWmGetText, static_cast<uint16_t>(max_count), text));
}

// Goes through the window's procedure, unlike w16_set_window_text_raw, which changes the record
// directly.
void SetWindowText(uint16_t window, FarPtr text) { w16_send(window, kWmSetText, 0, text); }

uint16_t GetWindowWord(uint16_t window, int16_t index) {
  const W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  switch (index) {
    case kGwwId: return w->id;
    case kGwwHwndParent: return parent_or_owner(w);
    case kGwwHInstance: return w->instance;
    default: return extra_fits(w, index, 2) ? static_cast<uint16_t>(read_extra(w, index, 2)) : 0;
  }
}

uint16_t SetWindowWord(uint16_t window, int16_t index, uint16_t value) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  // Only the id and the instance can be written here. kGwwHwndParent is negative, so it fails the
  // range test below and gives 0 with no change.
  uint16_t* field = index == kGwwId ? &w->id : index == kGwwHInstance ? &w->instance : nullptr;
  if (field != nullptr) {
    const uint16_t old = *field;
    *field = value;
    return old;
  }
  if (!extra_fits(w, index, 2)) return 0;
  const auto old = static_cast<uint16_t>(read_extra(w, index, 2));
  write_extra(w, index, 2, value);
  return old;
}

int32_t SetWindowLong(uint16_t window, int16_t index, int32_t value) {
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return 0;
  // Stored as they come: no frame change, no visible or disabled flag follows, no message.
  uint32_t* field = index == kGwlExStyle ? &w->ex_style
                    : index == kGwlStyle ? &w->style
                    : index == kGwlWndProc ? &w->window_proc
                                           : nullptr;
  if (field != nullptr) {
    const uint32_t old = *field;
    *field = static_cast<uint32_t>(value);
    return static_cast<int32_t>(old);
  }
  // A long needs four bytes from the index on: with 6 extra bytes index 2 is the last that fits.
  if (!extra_fits(w, index, 4)) return 0;
  const uint32_t old = read_extra(w, index, 4);
  write_extra(w, index, 4, static_cast<uint32_t>(value));
  return static_cast<int32_t>(old);
}

uint16_t GetParent(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? parent_or_owner(w) : 0;
}

uint16_t GetDesktopWindow() { return w16_wm.desktop; }

uint16_t GetDlgItem(uint16_t dialog, int16_t id) {
  const W16Window* d = w16_window_record(dialog);
  if (d == nullptr) return 0;
  // Looks at direct children only, from the topmost down, so with equal ids the upper one is
  // found.
  for (const W16Window* c = w16_window_record(d->first_child); c != nullptr; c = w16_window_record(c->next_sibling)) {
    if (c->id == static_cast<uint16_t>(id)) return c->handle;
  }
  return 0;
}

int16_t GetDlgCtrlID(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  // The id is kept unsigned and returned signed: 0xFFFF comes back as -1, and GetDlgItem turns -1
  // into 0xFFFF again for its comparison.
  return w != nullptr ? static_cast<int16_t>(w->id) : 0;
}

uint16_t GetMenu(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  // For a child window the result is 0, whatever its menu field holds.
  return w != nullptr && (w->style & kWsChild) == 0 ? w->menu : 0;
}

int16_t IsChild(uint16_t parent, uint16_t window) {
  const W16Window* w = w16_window_record(window);
  // The climb stops at the first window without WS_CHILD, so neither owners nor the desktop above
  // a top-level window count as parents. A window is not its own child, since the first comparison
  // is with its parent.
  for (int32_t i = 0; w != nullptr && (w->style & kWsChild) != 0 && i < kWinstateChainLimit; ++i) {
    if (w->parent == parent) return 1;
    w = w16_window_record(w->parent);
  }
  return 0;
}
