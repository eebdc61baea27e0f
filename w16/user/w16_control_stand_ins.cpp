// STAND-IN(w16): the edit and list box procedures
// Until they arrive an EDIT or LISTBOX window behaves as a plain window and keeps no list.
#include "w16/user/w16_control.h"
#include "w16/w16_imports.h"

uint32_t w16_edit_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return DefWindowProc(window, msg, wparam, lparam);
}

uint32_t w16_listbox_proc(uint16_t window, uint16_t msg, uint16_t wparam, uint32_t lparam) {
  return DefWindowProc(window, msg, wparam, lparam);
}

void w16_listbox_free_all() {}

void w16_listbox_forget(uint16_t) {}
