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

namespace {
// Adds a screen rectangle, cut to the window's client area, to its update region.
void add_update(W16Window* w, const W16Rect& rect) {
  W16Rect cut{};
  if (!w16_intersect_rect(&cut, rect, w->client_rect)) return;
  if (w->update_region == nullptr) {
    w->update_region = static_cast<W16Region*>(host_calloc(sizeof(W16Region)));
    if (w->update_region == nullptr) return;
  }
  w16_region_union_rect(w->update_region, cut);
  w->erase_pending = 1;
}

void add_update_tree(W16Window* w, const W16Rect& rect, uint16_t leave_out) {
  if (w->handle == leave_out || !w->visible) return;
  add_update(w, rect);
  if ((w->style & kWsMinimize) != 0) return;
  for (W16Window* c = w16_window_record(w->first_child); c != nullptr; c = w16_window_record(c->next_sibling)) {
    add_update_tree(c, rect, leave_out);
  }
}
}  // namespace

void w16_invalidate_all(W16Window* w) {
  // STAND-IN(w16): painting replaces this, with WM_NCPAINT and WM_ERASEBKGND at once.
  if (w->visible) add_update_tree(w, w->client_rect, 0);
}

void w16_repaint_screen_rect(const W16Rect& rect, uint16_t leave_out) {
  // STAND-IN(w16): painting replaces this, painting the desktop and sending WM_NCPAINT and WM_ERASEBKGND.
  const W16Window* desktop = w16_window_record(w16_wm.desktop);
  for (W16Window* w = desktop != nullptr ? w16_window_record(desktop->first_child) : nullptr; w != nullptr;
       w = w16_window_record(w->next_sibling)) {
    add_update_tree(w, rect, leave_out);
  }
}

void w16_paint_desktop(const W16Rect&) {
  // STAND-IN(w16): the desktop painter replaces this; nothing is drawn.
}

void w16_icon_title_rect(const W16Window*, const W16Rect&, W16Rect* out) {
  // STAND-IN(w16): the desktop painter replaces this with the title under the icon.
  *out = W16Rect{};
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
