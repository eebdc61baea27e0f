// The native test build has no system menus: no timer to start, no menu to end.
#include "host/host_native_menu.h"

namespace {
void no_timer(void*, int32_t) {}
void no_menu() {}
}  // namespace

const HostNativeMenuOps& host_native_menu_ops_default() {
  static const HostNativeMenuOps ops{.timer = no_timer, .end_menu = no_menu};
  return ops;
}
