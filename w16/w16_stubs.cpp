// Least working bodies of the stand-ins declared in w16_stubs.h.
#include "w16/w16_stubs.h"

#include <cstring>
#include <string>

#include "host/host_api.h"
#include "machine/vm_fault.h"
#include "present/present_routines.h"
#include "w16/gdi/w16_palette.h"
#include "w16/user/w16_frame_geom.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_visrgn.h"
#include "w16/user/w16_window.h"

uint16_t w16_current_cursor = 0;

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

void w16_scroll_track(uint16_t, int32_t, uint32_t) {
  // STAND-IN(w16): scroll-bar tracking replaces this.
}

void w16_window_command(uint16_t, uint16_t, uint32_t) {
  // STAND-IN(w16): the window commands replace this.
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

int32_t w16_icon_image(uint16_t, uint32_t*, uint8_t*, int32_t*, int32_t*) {
  // STAND-IN(w16): icons replace this with the class icon's picture.
  return 0;
}

void w16_message_beep(uint16_t type) {
  // STAND-IN(w16): the small USER services replace this.
  present_routines.emit_sound(30, 0, type);
  host_beep();
}
