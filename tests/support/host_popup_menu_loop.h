// A real system menu loop for display tests: a popup menu tracked on a hidden window of its own
// under host_native_menu_run, whose keep-alive timer reaches host_native_menu_timer through that
// window's procedure. A guard timer ends a menu nothing else ends. Windows only: elsewhere
// nothing runs and the report stays zero.
#pragma once
#include <cstdint>

struct PopupMenuLoopReport {
  uint32_t command = 0;        // what the loop answered
  int32_t ran = 0;             // the loop ran (the first keep-alive step let it)
  int32_t entered = 0;         // the window saw the menu loop begin
  int32_t ticks = 0;           // keep-alive timer messages the window got
  int32_t ticks_in_menu = 0;   // of them, while the thread was in menu mode
  int32_t ended_by_guard = 0;  // the guard timer had to end the menu
};

PopupMenuLoopReport host_popup_menu_loop(uint32_t guard_ms);
