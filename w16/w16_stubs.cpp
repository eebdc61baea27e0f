// Least working bodies of the stand-ins declared in w16_stubs.h.
#include "w16/w16_stubs.h"

#include <string>

#include "host/host_api.h"
#include "machine/vm_fault.h"
#include "present/present_routines.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"

uint16_t w16_current_cursor = 0;

void w16_check_window_positions() {
  // STAND-IN(w16): placing windows checks the game's stored positions here.
}

void w16_reveal_window(W16Window* w, int16_t show) {
  // STAND-IN(w16): showing and placing windows replaces this, invalidating what was revealed.
  const W16WindowRef ref = w16_window_ref(w);
  w16_send(ref.handle, kWmShowWindow, 1, 0);
  w = w16_window_of(ref);
  if (w == nullptr) return;
  w->style |= kWsVisible;
  w->visible = 1;
  present_routines.emit_window(4, ref.handle, 0);
  const bool activates = show != kSwShowNoActivate && show != kSwMinimize && show != kSwShowMinNoActive &&
                         show != kSwShowNa;
  if (w->parent == w16_wm.desktop && activates) w16_activate_window(ref.handle);
}

void w16_hide_window(W16Window* w) {
  // STAND-IN(w16): showing and placing windows replaces this, repainting what was covered.
  const W16WindowRef ref = w16_window_ref(w);
  w16_send(ref.handle, kWmShowWindow, 0, 0);
  w = w16_window_of(ref);
  if (w == nullptr) return;
  w->style &= ~kWsVisible;
  w->visible = 0;
  present_routines.emit_window(5, ref.handle, 0);
  const uint16_t focus = w16_wm.focus;
  if (focus != 0 && (focus == ref.handle || w16_is_descendant(focus, ref.handle))) {
    w16_set_focus_window(w->parent == w16_wm.desktop ? 0 : w16_top_level_of(ref.handle));
  }
  if (w16_wm.active == ref.handle) w16_activate_next(ref.handle);
}

int32_t w16_min_max_track(uint16_t window, int32_t* min_x, int32_t* min_y, int32_t* max_x, int32_t* max_y) {
  // STAND-IN(w16): placing windows replaces this with WM_GETMINMAXINFO.
  *min_x = 100;
  *min_y = 28;
  *max_x = w16_screen_width() + 6;
  *max_y = w16_screen_height() + 6;
  return w16_window_record(window) != nullptr ? 1 : 0;
}

namespace {
void shift_descendants(const W16Window* w, int32_t dx, int32_t dy) {
  for (W16Window* c = w16_window_record(w->first_child); c != nullptr; c = w16_window_record(c->next_sibling)) {
    for (W16Rect* r : {&c->window_rect, &c->client_rect}) {
      *r = W16Rect{static_cast<int16_t>(r->left + dx), static_cast<int16_t>(r->top + dy),
                   static_cast<int16_t>(r->right + dx), static_cast<int16_t>(r->bottom + dy)};
    }
    if (c->update_region != nullptr) w16_region_offset(c->update_region, dx, dy);
    shift_descendants(c, dx, dy);
  }
}
}  // namespace

void w16_place_window(uint16_t window, const W16Rect& rect, uint16_t size_type, int32_t force_size, int32_t,
                      int32_t) {
  // STAND-IN(w16): placing windows replaces this, repainting the old and the new area.
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  const W16WindowRef ref = w16_window_ref(w);
  const W16Rect old = w->window_rect;
  const W16Rect old_client = w->client_rect;
  w->window_rect = rect;
  w16_default_client_rect(w, &w->client_rect);
  const int32_t dx = w->client_rect.left - old_client.left, dy = w->client_rect.top - old_client.top;
  if (dx != 0 || dy != 0) {
    shift_descendants(w, dx, dy);
    if (w->update_region != nullptr) w16_region_offset(w->update_region, dx, dy);
  }
  present_routines.emit_move(window, old, rect);
  const int32_t width = w->client_rect.right - w->client_rect.left, height = w->client_rect.bottom - w->client_rect.top;
  if (force_size || width != old_client.right - old_client.left || height != old_client.bottom - old_client.top) {
    w16_send(window, kWmSize, size_type,
             static_cast<uint32_t>(static_cast<uint16_t>(height)) << 16 | static_cast<uint16_t>(width));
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
  w16_send(window, kWmMove, 0, static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16 | static_cast<uint16_t>(x));
}

void w16_fit_window_to_screen(uint16_t, int32_t, int32_t, int32_t) {
  // STAND-IN(w16): placing windows replaces this, fitting the window to the new screen.
}

void w16_set_show_state(uint16_t window, int32_t state) {
  // STAND-IN(w16): placing windows replaces this, with icon slots, owned popups and the focus.
  W16Window* w = w16_window_record(window);
  if (w == nullptr) return;
  const bool was_minimized = (w->style & kWsMinimize) != 0;
  if ((w->style & (kWsMinimize | kWsMaximize)) == 0) w->restore_rect = w->window_rect;
  W16Rect target = w->restore_rect;
  uint16_t type = kSizeRestored;
  const auto sw = static_cast<int16_t>(w16_screen_width()), sh = static_cast<int16_t>(w16_screen_height());
  if (state == 1) {
    w->restore_maximized = (w->style & kWsMaximize) != 0 ? 1 : 0;
    target = w->icon_known ? w->icon_rect : W16Rect{16, static_cast<int16_t>(sh - 60), 48, static_cast<int16_t>(sh - 28)};
    w->style = (w->style & ~kWsMaximize) | kWsMinimize;
    w->icon_rect = target;
    w->icon_known = 1;
    type = kSizeMinimized;
  } else if (state == 2) {
    target = W16Rect{-3, -3, static_cast<int16_t>(sw + 3), static_cast<int16_t>(sh + 3)};
    w->style = (w->style & ~kWsMinimize) | kWsMaximize;
    type = kSizeMaximized;
  } else {
    w->style &= ~(kWsMinimize | kWsMaximize);
  }
  w16_place_window(window, target, type, 1, 1, was_minimized ? 1 : 0);
}

void w16_repaint_screen_rect(const W16Rect&, uint16_t) {
  // STAND-IN(w16): painting replaces this with the desktop paint and the invalidation.
}

void w16_repaint_frames(uint16_t) {
  // STAND-IN(w16): painting replaces this with WM_NCPAINT over the tree.
}

void w16_invalidate_tree(const W16Region*) {
  // STAND-IN(w16): painting replaces this; nothing is invalidated yet.
}

void w16_default_paint(uint16_t) {
  // STAND-IN(w16): painting replaces this with BeginPaint and EndPaint.
}

void w16_paint_frame(W16Window*) {
  // STAND-IN(w16): the frame painter replaces this; nothing is drawn.
}

void w16_paint_desktop(const W16Rect&) {
  // STAND-IN(w16): the desktop painter replaces this; nothing is drawn.
}

void w16_draw_menu_bar(const W16Window*, const W16Region*, const W16Rect&) {
  // STAND-IN(w16): the frame painter replaces this; nothing is drawn.
}

void w16_redraw_scroll_bar(uint16_t, int32_t) {
  // STAND-IN(w16): the scroll bars replace this; nothing is drawn.
}

uint32_t w16_dialog_class_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  // STAND-IN(w16): the dialog manager replaces this.
  return DefWindowProc(window, msg, wparam, lparam);
}

uint32_t w16_control_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  // STAND-IN(w16): the standard controls replace this.
  return DefWindowProc(window, msg, wparam, lparam);
}

uint32_t w16_msgbox_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  // STAND-IN(w16): the message box replaces this.
  return DefWindowProc(window, msg, wparam, lparam);
}

void w16_check_control_supported(const char* class_name, uint32_t) {
  // STAND-IN(w16): the standard controls replace this with the classes and styles they support.
  static std::string message;
  message = std::string(kW16ControlNotImplementedText) + class_name;
  vm_fault(kVmFaultUnsupported, 0, message.c_str());
}

uint16_t w16_dialog_saved_focus(uint16_t) {
  // STAND-IN(w16): the dialog manager replaces this.
  return 0;
}

uint16_t w16_dialog_focus_after_disable(uint16_t) {
  // STAND-IN(w16): the dialog manager replaces this.
  return 0;
}

void w16_dialog_forget(uint16_t) {
  // STAND-IN(w16): dialog templates replace this.
}

void w16_control_forget(uint16_t) {
  // STAND-IN(w16): the standard controls replace this.
}

namespace {
int32_t g_tracking = 0;
}  // namespace

int32_t w16_tracking_enter() {
  // STAND-IN(w16): menu tracking takes this flag over with its loop records.
  if (g_tracking != 0) return 0;
  g_tracking = 1;
  return 1;
}

void w16_tracking_leave() { g_tracking = 0; }

int32_t w16_tracking_active() { return g_tracking; }

uint32_t w16_menu_serial() {
  // STAND-IN(w16): menus count their changes here.
  return 0;
}

uint16_t w16_menu_load_class_menu(uint16_t, uint32_t) {
  // STAND-IN(w16): menus replace this; none is loaded.
  return 0;
}

void w16_menu_destroy(uint16_t) {
  // STAND-IN(w16): menus replace this.
}

uint32_t w16_menu_key(uint16_t, uint16_t, uint16_t, uint32_t) {
  // STAND-IN(w16): menu tracking replaces this.
  return 0;
}

uint32_t w16_system_command(uint16_t, uint16_t, uint32_t) {
  // STAND-IN(w16): menu tracking and the window commands replace this.
  return 0;
}

void w16_track_caption_box(uint16_t, int16_t) {
  // STAND-IN(w16): move and size tracking replaces this.
}

uint16_t w16_set_cursor(uint16_t cursor) {
  // STAND-IN(w16): cursors replace this, with the frame flush and the host pointer.
  const uint16_t old = w16_current_cursor;
  w16_current_cursor = cursor;
  present_routines.emit_cursor(cursor, old);
  return old;
}

void w16_message_beep(uint16_t type) {
  // STAND-IN(w16): the small USER services replace this.
  present_routines.emit_sound(30, 0, type);
  host_beep();
}
