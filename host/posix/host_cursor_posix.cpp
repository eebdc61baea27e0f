// The native build has no system cursors: nothing is made or shown and the pointer is never over
// a window.
#include "host/host_cursor.h"

const HostCursorOps& host_cursor_ops_default() {
  static const HostCursorOps ops{
      .from_picture = [](const HostCursorPicture&) -> void* { return nullptr; },
      .from_resource = [](const uint8_t*, uint32_t, int32_t, int32_t) -> void* { return nullptr; },
      .system = [](uint16_t) -> void* { return nullptr; },
      .destroy = [](void*) {},
      .show = [](void*) {},
      .pointer_over = []() -> int32_t { return 0; },
      .pointer_position = [](int32_t*, int32_t*) -> int32_t { return 0; },
  };
  return ops;
}
