// Least working bodies of the stand-ins declared in w16_stubs.h.
#include "w16/w16_stubs.h"

#include <string>

#include "host/host_api.h"
#include "machine/vm_fault.h"
#include "present/present_routines.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_window.h"

uint8_t w16_main_window_flag = 0;
uint16_t w16_current_cursor = 0;

void w16_patch_window_positions(uint32_t, uint32_t) {
  // STAND-IN(w16): the screen layout's window-position patch replaces this.
}

int32_t w16_native_menus_active() {
  // STAND-IN(w16): the screen layout's native-menu state replaces this.
  return 0;
}

void w16_layout_note_main_window() {
  // STAND-IN(w16): the screen layout also resizes the screen to the host's first layout size.
  w16_main_window_flag = 1;
}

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

void w16_compute_visible_region(const W16Window*, const W16Rect& rect, W16Region* out) {
  // STAND-IN(w16): the visible regions of the window tree replace this.
  w16_region_set_rect(out, rect);
  w16_region_clip_rect(out, W16Rect{0, 0, static_cast<int16_t>(w16_screen_width()),
                                    static_cast<int16_t>(w16_screen_height())});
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

void w16_dialog_forget(uint16_t) {
  // STAND-IN(w16): dialog templates replace this.
}

void w16_control_forget(uint16_t) {
  // STAND-IN(w16): the standard controls replace this.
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
