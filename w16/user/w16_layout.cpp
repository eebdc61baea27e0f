// The screen layout and the host's native-window requests. Walks over the top-level windows
// take each window as (handle, serial) before any message or repaint, since a procedure may
// destroy windows meanwhile and a new window may be given a freed handle.
#include "w16/user/w16_layout.h"

#include <algorithm>

#include "host/host_input.h"
#include "game/game_globals.h"
#include "host/host_w16_hooks.h"
#include "machine/vm_memory.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_box.h"
#include "w16/gdi/w16_palette.h"
#include "w16/gdi/w16_screen.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_queue_api.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_visrgn.h"
#include "w16/w16_imports.h"
#include "w16/w16_stubs.h"

// Fits the emulated screen and its top-level windows to what the host asks for. Wishes for native
// menus, the skin and the map fill are only recorded in g; the matching apply or update call
// carries them out once there is a desktop, no tracking loop and no mouse capture, so those calls
// have to be repeated until they succeed. Screen size changes also wait for tracking to end, but
// not for the capture. w16_native_relayout_needed tells the caller whether a pass would have work.
// The map fill is settled before the frameless state, because windows go frameless only beside a
// filled map window.
uint8_t w16_main_window_flag = 0;

namespace {

constexpr int32_t kMinWidth = kW16ScreenStartWidth;
constexpr int32_t kMinHeight = kW16ScreenStartHeight;
constexpr int32_t kMaxWidth = kW16ScreenMaxWidth;
constexpr int32_t kMaxHeight = kW16ScreenMaxHeight;
// Walks that may re-place windows work on a list of at most this many.
constexpr int32_t kSnapshotWindows = 64;
// The game's preferences record, whose first 24 bytes are the three windows' rectangles.
constexpr FarPtr kPositionRecord = gg::g_preferences.base();
// The size of the whole record, not of the 24 bytes that get patched: w16_patch_window_positions
// compares it with the byte count to recognise the record.
constexpr uint32_t kPositionRecordBytes = gg::g_preferences.bytes();
constexpr uint16_t kScMouseMenuOnBar = 0xF095;  // SC_MOUSEMENU + HTMENU

struct LayoutState {
  uint32_t native_menus_requested;
  uint32_t native_menus_active;
  uint32_t skin_requested;
  uint32_t skin_active;
  uint32_t map_fill_requested;
  W16WindowRef filled;       // handle 0: none
  W16Rect saved_rect;        // the filled window's own rectangle
  int32_t saved_width;       // the screen when it was saved
  int32_t saved_height;
  uint8_t missing_traced;    // "no shown QOR window" written since the last find
  int32_t last_block;        // the last blocking state of the map fill, -1 none
};

LayoutState g{};

void reset_state() {
  g = LayoutState{};
  // Zero would stand for the unblocked state, and the first unblocked map fill would then go
  // untraced.
  g.last_block = -1;
}

void trace(const char* name, uint32_t a, uint32_t b, const char* text) { host_nw_trace(name, a, b, text); }

// Sizes out of range are brought to the nearest limit, not refused. Code that compares a host size
// with the screen must clamp it first, or an out-of-range size would look like a change on each
// call.
int32_t clamp_width(int32_t w) { return std::clamp(w, kMinWidth, kMaxWidth); }
int32_t clamp_height(int32_t h) { return std::clamp(h, kMinHeight, kMaxHeight); }

W16Window* desktop() { return w16_window_record(w16_wm.desktop); }
bool capture_held() { return w16_wm.capture != 0; }
bool minimized(const W16Window* w) { return (w->style & kWsMinimize) != 0; }
bool rect_equal(const W16Rect& a, const W16Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
bool of_class(const W16Window* w, const char* name) {
  // A window whose class index leads to no class matches no name.
  const W16Class* c = w16_class(w->class_index);
  return c != nullptr && w16_name_equal(c->name, name);
}
// A window taken by (handle, serial) that still lives and is not being destroyed.
W16Window* alive(W16WindowRef ref) {
  W16Window* w = w16_window_of(ref);
  return w != nullptr && !w->being_destroyed ? w : nullptr;
}
bool top_level(const W16Window* w) { return w->parent == w16_wm.desktop; }

// The filled window's saved rectangle brought onto the current screen: edges that lay on the
// screen edge at saving follow the screen, then what sticks out is moved back in, a window
// with a thick frame narrowing rather than moving right or down.
W16Rect saved_rect_on_screen(const W16Window* w) {
  // For example, with a screen 800 wide at saving and 1000 now, a window from 500 to 800 becomes
  // 500 to 1000, since its right edge lay on the screen edge. A window from 700 to 1100 does not
  // touch that edge and is shifted to 600 to 1000.
  const int32_t sw = w16_screen_width(), sh = w16_screen_height();
  int32_t left = g.saved_rect.left, top = g.saved_rect.top, right = g.saved_rect.right,
          bottom = g.saved_rect.bottom;
  if (right == g.saved_width) right = sw;
  if (bottom == g.saved_height) bottom = sh;
  const bool shrink = (w->style & kWsThickFrame) != 0;
  if (right > sw) {
    left -= right - sw;
    right = sw;
  }
  // The left edge wins over the right one. On a screen 800 wide, a window from 0 to 900 is first
  // shifted to -100 to 800; with a thick frame it ends as 0 to 800, without one it keeps its width
  // of 900 and ends as 0 to 900, past the right edge. The vertical case below works the same way.
  if (left < 0) {
    if (!shrink) right -= left;
    left = 0;
  }
  if (bottom > sh) {
    top -= bottom - sh;
    bottom = sh;
  }
  if (top < 0) {
    if (!shrink) bottom -= top;
    top = 0;
  }
  return W16Rect{w16_clamp16(left), w16_clamp16(top), w16_clamp16(right), w16_clamp16(bottom)};
}

void repaint_strip(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // Empty or inverted strips are dropped here, so callers can pass old and new sizes without
  // asking which one is larger.
  if (left >= right || top >= bottom) return;
  w16_repaint_screen_rect(W16Rect{w16_clamp16(left), w16_clamp16(top), w16_clamp16(right), w16_clamp16(bottom)}, 0);
}

// The part of the window rectangle outside the content the host leaves to w16, repainted over
// every window but this one.
void repaint_hidden_frame(const W16Window* w) {
  // The handle and the region are taken before the first repaint, as a repaint may run a procedure
  // that destroys the window; w is not read once the loop has started.
  const uint16_t handle = w->handle;
  W16Region frame;
  w16_region_set_rect(&frame, w->window_rect);
  w16_region_subtract_rect(&frame, w16_frameless_content_rect(w));
  for (int32_t i = 0; i < frame.count; ++i) w16_repaint_screen_rect(frame.rects[i], handle);
}

// Compares the hook with its placeholder instead of calling it: any other function there means the
// host has native windows.
bool host_shows_native_windows() { return w16_host_hooks.native_window_shown != host_w16_unset_window_shown; }

}  // namespace

// ---- reset and the main window -----------------------------------------------------------------

void w16_layout_reset() {
  reset_state();
  w16_main_window_flag = 0;
}

void w16_layout_note_main_window() {
  // Until this flag is set, w16_follow_host_screen_size and w16_native_relayout_needed do nothing.
  // The first host size goes through the plain resize, which leaves the other windows where they
  // are.
  w16_main_window_flag = 1;
  int32_t width = 0, height = 0;
  if (host_first_layout_size(&width, &height)) w16_resize_game_screen(width, height);
}

// ---- the screen size ---------------------------------------------------------------------------

void w16_resize_game_screen(int32_t width, int32_t height) {
  width = clamp_width(width);
  height = clamp_height(height);
  W16Window* d = desktop();
  // Compared after clamping, so a request beyond the limits on a screen already at the limit is no
  // change and causes no repaint.
  if (d == nullptr || (width == w16_screen_width() && height == w16_screen_height())) return;
  w16_resize_screen(width, height, w16_color_to_index(0, w16_desktop_colour()));
  const W16Rect all{0, 0, static_cast<int16_t>(width), static_cast<int16_t>(height)};
  // The desktop's record has to carry the new size before the presentations are told of it and the
  // background is painted.
  d->window_rect = all;
  d->client_rect = all;
  present_routines.emit_resize(width, height);
  w16_paint_desktop(all);
  trace("screen", static_cast<uint32_t>(width), static_cast<uint32_t>(height), "game screen (F105)");
}

void w16_follow_host_screen_size() {
  int32_t width = 0, height = 0;
  if (!w16_main_window_flag || desktop() == nullptr || w16_tracking_active() || !host_layout_size(&width, &height)) {
    return;
  }
  width = clamp_width(width);
  height = clamp_height(height);
  // Taken before the resize: refitting the windows, moving the saved edges and finding the newly
  // uncovered strips all need the old size.
  const int32_t old_width = w16_screen_width(), old_height = w16_screen_height();
  const bool changed = width != old_width || height != old_height;
  // With the size unchanged there is still work when one-to-one display and native windows are
  // both on: the QOR windows are then fitted again, and the loop below skips the others.
  if (!changed && !(present_routines.one_to_one_active() && present_routines.native_windows())) return;

  w16_resize_game_screen(width, height);
  if (g.filled.handle != 0 && changed) {
    // Keeps the saved rectangle and the saved screen size in step. An edge on the old screen edge,
    // say 800 of 800, becomes 1000 of 1000, so saved_rect_on_screen still recognises it as lying
    // on the edge. Updating the size alone would leave 800 of 1000, and the window would stop
    // following the screen.
    if (g.saved_rect.right == old_width) g.saved_rect.right = static_cast<int16_t>(width);
    if (g.saved_rect.bottom == old_height) g.saved_rect.bottom = static_cast<int16_t>(height);
    g.saved_width = width;
    g.saved_height = height;
  }

  W16WindowRef list[kSnapshotWindows];
  const int32_t n = w16_top_level_list(list, kSnapshotWindows);
  for (int32_t i = 0; i < n; ++i) {
    const W16Window* w = alive(list[i]);
    // Fitting an earlier window can run procedures that destroy this one or give it another
    // parent, so both are checked again at each step.
    if (w == nullptr || !top_level(w)) continue;
    if (!changed && !of_class(w, "QOR")) continue;
    w16_fit_window_to_screen(list[i].handle, old_width, old_height, w16_main_window_flag);
  }

  // The uncovered area is an L, repainted as two strips that do not overlap. From 800x600 to
  // 1000x700 they are (800,0)-(1000,700) and (0,600)-(800,700). A dimension that shrank gives an
  // empty strip, which repaint_strip drops.
  repaint_strip(old_width, 0, width, height);
  repaint_strip(0, old_height, std::min(old_width, width), height);
  if (changed) {
    trace("screen", static_cast<uint32_t>(width), static_cast<uint32_t>(height),
          "game screen follows the host (F110)");
  }
}

int32_t w16_native_relayout_needed(int32_t width, int32_t height) {
  if (!w16_main_window_flag || desktop() == nullptr || w16_tracking_active()) return 0;
  const int32_t sw = w16_screen_width(), sh = w16_screen_height();
  if (width != sw || height != sh) return 1;
  int32_t lw = 0, lh = 0;
  // Clamped as the resize itself would do; otherwise a host size outside the limits would ask for
  // a new layout for ever.
  if (host_layout_size(&lw, &lh) && (clamp_width(lw) != sw || clamp_height(lh) != sh)) return 1;
  const W16PaintSource paint_source = w16_queue.hooks.paint_source;
  if (paint_source != nullptr && paint_source(1, 0) != 0) return 1;
  // While the capture is held the menu change could not be applied, so it is not reported as work;
  // the size tests above do not depend on the capture.
  if (g.native_menus_requested != g.native_menus_active && !capture_held()) return 1;
  if (!g.map_fill_requested || capture_held()) return 0;
  if (const W16Window* filled = w16_filled_map_record()) {
    // w16_update_map_fill leaves a minimised window alone, so asking for a pass would achieve
    // nothing.
    if (minimized(filled)) return 0;
    return rect_equal(filled->window_rect, w16_fill_screen_rect(filled)) ? 0 : 1;
  }
  // No window is filled yet, so a pass is worth it only if it would find one. These conditions
  // must stay the same as those of the search in w16_update_map_fill, or passes would be requested
  // that find nothing.
  for (const W16Window* w = w16_window_record(desktop()->first_child); w != nullptr;
       w = w16_window_record(w->next_sibling)) {
    if (!w->being_destroyed && w->visible && !minimized(w) && of_class(w, "QOR")) return 1;
  }
  return 0;
}

// ---- native menus ------------------------------------------------------------------------------

void w16_request_native_menus(int32_t on) { g.native_menus_requested = on != 0 ? 1 : 0; }

int32_t w16_native_menus_active() { return static_cast<int32_t>(g.native_menus_active); }

void w16_apply_native_menus() {
  if (g.native_menus_requested == g.native_menus_active || desktop() == nullptr || w16_tracking_active() ||
      capture_held()) {
    return;
  }
  // Set before the windows are placed, so that code asking w16_native_menus_active during the
  // placing, such as w16_fill_screen_rect, gets the new answer.
  g.native_menus_active = g.native_menus_requested;
  W16WindowRef list[kSnapshotWindows];
  const int32_t n = w16_top_level_list(list, kSnapshotWindows);
  for (int32_t i = 0; i < n; ++i) {
    const W16Window* w = alive(list[i]);
    // In Win16 the menu value of a WS_CHILD window is its control id, so a nonzero value there
    // does not mean a menu bar.
    if (w == nullptr || w->menu == 0 || (w->style & kWsChild) != 0 || minimized(w)) continue;
    // Placed again where it is: the client area gains or loses the menu bar.
    const uint16_t type = (w->style & kWsMaximize) != 0 ? kSizeMaximized : kSizeRestored;
    w16_place_window(list[i].handle, w->window_rect, type, 0, 1, 0);
  }
  trace("menu", g.native_menus_active, 0, "the native menu shows the menu bars (OPT-DISPLAY-NATIVE-MENU)");
}

uint16_t w16_menu_bar_window(uint16_t* menu, uint32_t* serial) {
  *serial = w16_menu_serial();
  *menu = 0;
  const W16Window* d = desktop();
  // Both outputs are already written at this point: a result of 0 comes with menu 0 and the
  // current serial. Otherwise the first match in sibling order is taken.
  if (!g.native_menus_active || d == nullptr) return 0;
  for (const W16Window* w = w16_window_record(d->first_child); w != nullptr; w = w16_window_record(w->next_sibling)) {
    if (w->menu != 0 && (w->style & kWsChild) == 0 && !w->being_destroyed && w16_window_visible(w)) {
      *menu = w->menu;
      return w->handle;
    }
  }
  return 0;
}

int32_t w16_open_native_menu() {
  uint16_t menu = 0;
  uint32_t serial = 0;
  const uint16_t window = w16_menu_bar_window(&menu, &serial);
  const W16Window* w = w16_window_record(window);
  if (w == nullptr || (w->style & kWsDisabled) != 0 || w16_tracking_active()) return 0;
  // Posted, not sent, so 1 means that the message was queued and not that a menu has opened. A
  // post result of 0 is success.
  return w16_post_message(window, kWmSysCommand, kScMouseMenuOnBar, 0) == 0 ? 1 : 0;
}

// ---- the skin ----------------------------------------------------------------------------------

void w16_set_skin(int32_t on) { g.skin_requested = on != 0 ? 1 : 0; }

int32_t w16_skin_active() { return static_cast<int32_t>(g.skin_active); }

void w16_apply_skin() {
  const W16Window* d = desktop();
  if (g.skin_requested == g.skin_active || d == nullptr || w16_tracking_active() || capture_held()) return;
  g.skin_active = g.skin_requested;
  w16_paint_desktop(W16Rect{0, 0, static_cast<int16_t>(w16_screen_width()), static_cast<int16_t>(w16_screen_height())});
  // This walk keeps no list and so has no limit on the number of windows. The next sibling is
  // noted as (handle, serial) before the repaint, so it does not matter if the repainted window is
  // gone afterwards. If the noted sibling itself has died or left the top level, its links no
  // longer lead along this chain and the walk ends.
  const W16Window* w = w16_window_record(d->first_child);
  W16WindowRef at = w != nullptr ? w16_window_ref(w) : W16WindowRef{0, 0};
  while (at.handle != 0) {
    w = w16_window_of(at);
    if (w == nullptr || !top_level(w)) break;
    const W16Window* next = w16_window_record(w->next_sibling);
    const W16WindowRef after = next != nullptr ? w16_window_ref(next) : W16WindowRef{0, 0};
    w16_repaint_frames(at.handle);
    at = after;
  }
  trace("skin", g.skin_active, 0, "the System 7 skin (OPT-DISPLAY-SYS75)");
}

// ---- the map fill ------------------------------------------------------------------------------

void w16_set_map_fill(int32_t on) { g.map_fill_requested = on != 0 ? 1 : 0; }

W16Rect w16_fill_screen_rect(const W16Window* w) {
  // The window is made larger than the screen so that its client area covers the screen exactly
  // and its frame and scroll bars lie outside. For example, with a border of 4, caption and menu
  // bar together 40 high, no scroll bars and a screen of 800x600, the result is
  // (-4,-44)-(804,604).
  const int32_t b = w16_frame_border(w->style, w->ex_style);
  // WS_CAPTION is made of two bits, one of which is WS_BORDER, so the whole mask is compared; a
  // plain nonzero test would give bordered windows a caption.
  const int32_t caption = (w->style & kWsCaption) == kWsCaption ? kW16CaptionHeight : 0;
  const int32_t menu_bar =
      (w->style & kWsChild) == 0 && w->menu != 0 && !w16_native_menus_active() ? kW16MenuBarHeight : 0;
  const int32_t vscroll = (w->style & kWsVScroll) != 0 ? kW16ScrollBarWidth : 0;
  const int32_t hscroll = (w->style & kWsHScroll) != 0 ? kW16ScrollBarWidth : 0;
  return W16Rect{w16_clamp16(-b), w16_clamp16(-(b + caption + menu_bar)),
                 w16_clamp16(w16_screen_width() + b + vscroll), w16_clamp16(w16_screen_height() + b + hscroll)};
}

// Gives null as soon as the window is being destroyed, even though g.filled keeps the old
// reference until the next w16_update_map_fill.
W16Window* w16_filled_map_record() { return g.filled.handle != 0 ? alive(g.filled) : nullptr; }

uint16_t w16_filled_map_window() { return w16_filled_map_record() != nullptr ? g.filled.handle : 0; }

int32_t w16_window_frameless(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr && w->frameless ? 1 : 0;
}

void w16_update_native_windows() {
  // This order matters: w16_update_frameless asks which window is filled, and would otherwise work
  // from the previous state.
  w16_update_map_fill();
  w16_update_frameless();
}

void w16_update_map_fill() {
  const bool has_desktop = desktop() != nullptr;
  // The state is -1 when no fill is wanted and none is in place. Tracking takes precedence over
  // the capture. The trace is written when the state changes, not on each call that finds it
  // blocked.
  int32_t block = -1;
  if (g.map_fill_requested || g.filled.handle != 0) {
    block = w16_tracking_active() ? 2 : capture_held() ? 3 : has_desktop ? 0 : 1;
  }
  if (block != g.last_block && block != -1) {
    const char* text = block == 0   ? "the map window follows the want again"
                       : block == 2 ? "a system loop: the map window waits (NATIVE-WINDOWS-08)"
                                    : "the capture: the map window waits (NATIVE-WINDOWS-08)";
    trace("mapblock", static_cast<uint32_t>(block), w16_wm.capture, text);
  }
  g.last_block = block;
  if (!has_desktop || w16_tracking_active() || capture_held()) return;

  // Dropping a dead window here lets the search below take a new one in the same call, and
  // guarantees that the branch for switching off has a live window.
  if (g.filled.handle != 0 && alive(g.filled) == nullptr) g.filled = W16WindowRef{0, 0};

  if (!g.map_fill_requested) {
    if (g.filled.handle == 0) return;
    const W16WindowRef ref = g.filled;
    // Cleared before the move, so that code run by the messages of MoveWindow no longer takes this
    // window for the filled one.
    g.filled = W16WindowRef{0, 0};
    const W16Window* w = w16_window_of(ref);
    if (!minimized(w)) {
      const W16Rect r = saved_rect_on_screen(w);
      MoveWindow(ref.handle, r.left, r.top, static_cast<int16_t>(r.right - r.left),
                 static_cast<int16_t>(r.bottom - r.top), 1);
    }
    trace("mapfill", 0, ref.handle, "the map window back in its rectangle (NATIVE-WINDOWS-08)");
    return;
  }

  if (g.filled.handle == 0) {
    W16Window* found = nullptr;
    for (W16Window* w = w16_window_record(desktop()->first_child); w != nullptr;
         w = w16_window_record(w->next_sibling)) {
      if (!w->being_destroyed && of_class(w, "QOR") && w->visible && !minimized(w)) {
        found = w;
        break;
      }
    }
    if (found == nullptr) {
      // Written once for a run of failed searches; finding a window allows the next message.
      if (!g.missing_traced) trace("mapfill", 2, 0, "no shown QOR window to fill (NATIVE-WINDOWS-08)");
      g.missing_traced = 1;
      return;
    }
    g.filled = w16_window_ref(found);
    g.missing_traced = 0;
    // A maximised window's current rectangle is the maximised one, so the rectangle to go back to
    // is its restore rectangle.
    g.saved_rect = (found->style & kWsMaximize) != 0 ? found->restore_rect : found->window_rect;
    g.saved_width = w16_screen_width();
    g.saved_height = w16_screen_height();
    // The window is placed below as a restored one, with kSizeRestored, so its style must no
    // longer say maximised.
    found->style &= ~kWsMaximize;
    trace("mapfill", 1, found->handle, "the map window fills the screen (NATIVE-WINDOWS-08)");
  }

  const W16Window* w = alive(g.filled);
  if (w == nullptr || minimized(w)) return;
  const W16Rect fill = w16_fill_screen_rect(w);
  // Runs on each call, not just at the first fill, so a changed screen size, menu mode or style is
  // corrected here; an unchanged rectangle sends nothing.
  if (!rect_equal(w->window_rect, fill)) w16_place_window(g.filled.handle, fill, kSizeRestored, 0, 1, 0);
}

void w16_update_frameless() {
  const W16Window* d = desktop();
  if (d == nullptr || w16_tracking_active() || capture_held()) return;
  // Without a filled map window or a host with native windows, no window qualifies, and the walk
  // gives those still frameless their frames back.
  const bool mode = w16_filled_map_record() != nullptr && host_shows_native_windows();
  const W16Window* first = w16_window_record(d->first_child);
  W16WindowRef at = first != nullptr ? w16_window_ref(first) : W16WindowRef{0, 0};
  while (at.handle != 0) {
    W16Window* w = w16_window_of(at);
    if (w == nullptr || !top_level(w)) break;
    const W16Window* next = w16_window_record(w->next_sibling);
    const W16WindowRef after = next != nullptr ? w16_window_ref(next) : W16WindowRef{0, 0};

    // The filled window itself is left out, and the host is asked last, just for windows that pass
    // the other tests.
    const bool frameless = mode && at.handle != g.filled.handle && !w->being_destroyed && w->visible &&
                           !minimized(w) && host_native_window_shown(at.handle) != 0;
    const bool was = w->frameless != 0;
    if (frameless) {
      W16FrameLayout layout;
      w16_frame_layout(w, &layout);
      const W16Rect& r = w->window_rect;
      // The insets are widths measured inwards from each edge, not coordinates. For a window
      // (100,50)-(300,250) with an inner area (104,54)-(296,246) and a caption ending at 74 they
      // are 4, 24, 4, 4. Without a caption the top is measured to the inner area and would be 4.
      const int16_t content_top = !w16_rect_is_empty(layout.caption) ? layout.caption.bottom : layout.inner.top;
      w->frameless_insets = W16Rect{static_cast<int16_t>(layout.inner.left - r.left),
                                    static_cast<int16_t>(content_top - r.top),
                                    static_cast<int16_t>(r.right - layout.inner.right),
                                    static_cast<int16_t>(r.bottom - layout.inner.bottom)};
      // A window that was already frameless has moved or changed size. The new rectangle is stored
      // before the repaint, which may run procedures and even destroy the window; that is why it
      // is looked up again afterwards.
      if (was && !rect_equal(r, w->last_frameless_rect)) {
        w->last_frameless_rect = r;
        repaint_hidden_frame(w);
        w = w16_window_of(at);
        if (w == nullptr) {
          at = after;
          continue;
        }
      }
    }
    // Stored for windows with a frame too, so that the first pass after a switch to frameless
    // compares with the place the window had at the switch.
    w->last_frameless_rect = w->window_rect;
    if (frameless != was) {
      // The flag changes before the repaint, so that the painting already sees the new state.
      // Going frameless repaints the area without this window; going back has the window draw its
      // own frame, where a wParam of 1 asks for the whole of it.
      w->frameless = frameless ? 1 : 0;
      trace("frameless", frameless ? 1 : 0, at.handle, "the back end draws its frame (NW-09d)");
      if (frameless) {
        w16_repaint_screen_rect(w->window_rect, at.handle);
      } else {
        w16_send(at.handle, kWmNcPaint, 1, 0);
      }
    }
    at = after;
  }
}

// ---- the window-position record ----------------------------------------------------------------

void w16_patch_window_positions(uint32_t buffer, uint32_t count) {
  // The record is recognised by both its address and its full size; a call with another buffer or
  // count changes nothing and does not note the screen size either.
  if (buffer != kPositionRecord || count != kPositionRecordBytes || !vm_selector_valid(gg::g_preferences.segment)) return;
  // The order fixes the place in the record, 8 bytes each: QOR at offset 0, WdwSmMap at 8,
  // WdwStatus at 16.
  static constexpr const char* kClasses[3] = {"QOR", "WdwSmMap", "WdwStatus"};
  const W16Window* d = desktop();
  for (uint32_t k = 0; k < 3 && d != nullptr; ++k) {
    const W16Window* found = nullptr;
    for (const W16Window* w = w16_window_record(d->first_child); w != nullptr;
         w = w16_window_record(w->next_sibling)) {
      if (!w->being_destroyed && of_class(w, kClasses[k])) {
        found = w;
        break;
      }
    }
    // A class without a live window leaves its 8 bytes as they were.
    if (found == nullptr) continue;
    W16Rect r = (found->style & (kWsMinimize | kWsMaximize)) != 0 ? found->restore_rect : found->window_rect;
    // The filled window's current rectangle reaches beyond the screen, so the one it would return
    // to is written instead.
    if (k == 0 && found == w16_filled_map_record()) r = saved_rect_on_screen(found);
    const FarPtr at = vm_far_add(buffer, k * 8);
    // Four 16-bit words: left, top, right, bottom. Negative edges are stored in two's complement,
    // so -4 becomes 0xFFFC.
    vm_write16(at, static_cast<uint16_t>(r.left));
    vm_write16(vm_far_add(at, 2), static_cast<uint16_t>(r.top));
    vm_write16(vm_far_add(at, 4), static_cast<uint16_t>(r.right));
    vm_write16(vm_far_add(at, 6), static_cast<uint16_t>(r.bottom));
  }
  // The rectangles make sense only with the screen they were measured on, so its size is noted at
  // the same moment and passed to the hook.
  w16_layout_screen = W16LayoutScreen{w16_screen_width(), w16_screen_height()};
  w16_layout_screen_hook(w16_layout_screen.width, w16_layout_screen.height);
}

// ---- the side column ---------------------------------------------------------------------------

int32_t w16_side_column_width(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  // The width of the window's left frame edge, or 0 for an unknown window; it is used only when
  // the layers supply a column width.
  const int32_t thickness = w != nullptr ? w->client_rect.left - w->window_rect.left : 0;
  int32_t width = 0;
  int32_t layer_width = 0;
  if (present_routines.layers_side_column(&layer_width)) {
    width = layer_width - thickness;
  } else {
    // Without a width from the layers, the wider of the shown WdwSmMap and WdwStatus windows
    // decides, less one pixel: widths of 150 and 161 give 160. With neither shown the result is 0.
    int32_t widest = 0;
    const W16Window* d = desktop();
    for (const W16Window* t = d != nullptr ? w16_window_record(d->first_child) : nullptr; t != nullptr;
         t = w16_window_record(t->next_sibling)) {
      if (t->visible && !minimized(t) && (of_class(t, "WdwSmMap") || of_class(t, "WdwStatus"))) {
        widest = std::max<int32_t>(widest, t->window_rect.right - t->window_rect.left);
      }
    }
    width = widest > 0 ? widest - 1 : 0;
  }
  // At least 160 pixels of the screen stay outside the column: on a screen 800 wide the limit is
  // 640. The inner max keeps the upper bound from going below 0, since std::clamp needs its bounds
  // in order.
  return std::clamp(width, 0, std::max(0, w16_screen_width() - 160));
}
