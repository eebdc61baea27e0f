// The keep-alive step around a system menu loop, over the platform table of host_native_menu.h.
#include "host/host_native_menu.h"

namespace {
int32_t g_open = 0;
}

HostNativeMenuOps& host_native_menu_ops() {
  static HostNativeMenuOps ops = host_native_menu_ops_default();
  return ops;
}

uint32_t host_native_menu_run(void* window, uint32_t (*run)(void* window, void* context), void* context) {
  if (host_native_menu_routines.keep_alive_step() == 0) return 0;
  const int32_t was_open = g_open;
  g_open = 1;
  host_native_menu_ops().timer(window, 1);
  const uint32_t result = run(window, context);
  host_native_menu_ops().timer(window, 0);
  g_open = was_open;
  return result;
}

int32_t host_native_menu_open() { return g_open; }

int32_t host_native_menu_timer(uint64_t timer_id) {
  if (timer_id != kHostMenuKeepAliveTimer) return 0;
  // A tick already queued when the loop ended finds no menu to keep.
  if (g_open != 0 && host_native_menu_routines.keep_alive_step() == 0) host_native_menu_ops().end_menu();
  return 1;
}
