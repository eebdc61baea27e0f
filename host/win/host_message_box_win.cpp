// The host's message box in the Windows build.
#include <windows.h>

#include "host/host_shell_state.h"

int32_t host_message_box(void* owner, const char16_t* text, const char16_t* caption, uint32_t flags) {
  // STAND-IN(host): the themed message box of the host shell; until then the system's own
  return MessageBoxW(static_cast<HWND>(owner), reinterpret_cast<const wchar_t*>(text),
                     reinterpret_cast<const wchar_t*>(caption), flags);
}
