// The keep-alive timer and the end of a system menu loop on Win32.
#include <windows.h>

#include "host/host_native_menu.h"

namespace {
void timer(void* window, int32_t on) {
  const HWND hwnd = static_cast<HWND>(window);
  if (on != 0) {
    SetTimer(hwnd, static_cast<UINT_PTR>(kHostMenuKeepAliveTimer), kHostMenuKeepAliveMs, nullptr);
  } else {
    KillTimer(hwnd, static_cast<UINT_PTR>(kHostMenuKeepAliveTimer));
  }
}
void end_menu() { EndMenu(); }
}  // namespace

const HostNativeMenuOps& host_native_menu_ops_default() {
  static const HostNativeMenuOps ops{.timer = timer, .end_menu = end_menu};
  return ops;
}
