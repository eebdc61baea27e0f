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

int32_t w16_menu_command_state(uint16_t, uint16_t) {
  // STAND-IN(w16): menus replace this; no command is in any menu.
  return -1;
}

int32_t w16_menu_command_popup(uint16_t, uint16_t, uint16_t* popup, int32_t* position) {
  // STAND-IN(w16): menus replace this; no popup leads to a command.
  *popup = 0;
  *position = 0;
  return 0;
}
