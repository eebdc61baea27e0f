// The theme platform on Windows: the build number from the kernel's own version routine (the
// documented one answers what the manifest claims), the theme library of the system folder by
// ordinal, the user's app theme from the registry and the desktop window manager's attribute.
#include <windows.h>
#include <dwmapi.h>

#include "host/host_theme.h"

namespace {

uint32_t windows_build() {
  using GetVersionRoutine = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return 0;
  const auto routine =
      reinterpret_cast<GetVersionRoutine>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (routine == nullptr) return 0;
  RTL_OSVERSIONINFOW info{};  // 276 bytes
  info.dwOSVersionInfoSize = sizeof info;
  if (routine(reinterpret_cast<OSVERSIONINFOW*>(&info)) != 0 || info.dwMajorVersion < 10) return 0;
  return info.dwBuildNumber;
}

HostThemeAny theme_ordinal(uint16_t ordinal) {
  static const HMODULE library = LoadLibraryExW(L"uxtheme.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr) return nullptr;
  return reinterpret_cast<HostThemeAny>(
      reinterpret_cast<void*>(GetProcAddress(library, MAKEINTRESOURCEA(ordinal))));
}

int32_t apps_use_light_theme(uint32_t* value) {
  DWORD data = 0;
  DWORD size = sizeof data;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                                      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &data, &size);
  if (status != ERROR_SUCCESS) return 0;
  *value = data;
  return 1;
}

// The flags are BOOLs and the colours COLORREFs: both 32 bits, passed as they are.
void set_window_attribute(void* window, uint32_t attribute, uint32_t value) {
  const DWORD data = value;
  DwmSetWindowAttribute(static_cast<HWND>(window), attribute, &data, sizeof data);
}

void frame_changed(void* window) {
  SetWindowPos(static_cast<HWND>(window), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

}  // namespace

const HostThemeOps& host_theme_ops_default() {
  static const HostThemeOps ops{windows_build, theme_ordinal, apps_use_light_theme, set_window_attribute,
                                frame_changed};
  return ops;
}
