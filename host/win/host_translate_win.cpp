// The Win32 side of the input translator: the look-ahead at the host window's next key message,
// the key state and the system's own translation of a key-down into its character.
#include <windows.h>

#include "host/host_ring.h"
#include "host/host_translate.h"

namespace {
HWND host_hwnd() { return static_cast<HWND>(host_input_window()); }

int32_t peek_key(HostQueuedKey* out) {
  HWND window = host_hwnd();
  MSG msg;
  if (window == nullptr || !PeekMessageW(&msg, window, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) return 0;
  *out = HostQueuedKey{msg.message, static_cast<uint32_t>(msg.lParam), static_cast<uint32_t>(msg.time)};
  return 1;
}

uint32_t message_time() { return static_cast<uint32_t>(GetMessageTime()); }

int32_t key_down_now(uint16_t vk) { return GetKeyState(vk) < 0 ? 1 : 0; }

int32_t take_char(uint32_t message, uint64_t wparam, int64_t lparam) {
  HWND window = host_hwnd();
  MSG key{};
  key.hwnd = window;
  key.message = message;
  key.wParam = static_cast<WPARAM>(wparam);
  key.lParam = static_cast<LPARAM>(lparam);
  key.time = static_cast<DWORD>(GetMessageTime());
  TranslateMessage(&key);
  int32_t unit = -1;
  MSG c;
  if (PeekMessageW(&c, window, WM_CHAR, WM_CHAR, PM_REMOVE) ||
      PeekMessageW(&c, window, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
    unit = static_cast<int32_t>(c.wParam & 0xFFFF);
  }
  while (PeekMessageW(&c, window, WM_DEADCHAR, WM_DEADCHAR, PM_REMOVE) ||
         PeekMessageW(&c, window, WM_SYSDEADCHAR, WM_SYSDEADCHAR, PM_REMOVE)) {
  }
  return unit;
}
}  // namespace

const HostTranslateOps& host_translate_ops_default() {
  static const HostTranslateOps ops{
      .peek_key = peek_key,
      .message_time = message_time,
      .key_down_now = key_down_now,
      .take_char = take_char,
  };
  return ops;
}
