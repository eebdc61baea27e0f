// The graphics-mod code's Windows calls: the folder browser of the mod kit and the physical memory
// that sizes the Modern pack's caches.
#include <windows.h>
#include <shlobj.h>

#include "startup/startup_mods.h"

int32_t startup_choose_folder(void* owner, const char16_t* title, std::u16string* out) {
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  BROWSEINFOW info{};
  info.hwndOwner = static_cast<HWND>(owner);
  info.lpszTitle = reinterpret_cast<const wchar_t*>(title);
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_RETURNONLYFSDIRS;
  int32_t result = 0;
  if (PIDLIST_ABSOLUTE list = SHBrowseForFolderW(&info); list != nullptr) {
    wchar_t path[MAX_PATH];
    if (SHGetPathFromIDListW(list, path) && wcslen(path) < MAX_PATH) {
      out->assign(reinterpret_cast<const char16_t*>(path));
      result = 1;
    }
    CoTaskMemFree(list);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return result;
}

uint64_t startup_physical_memory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullTotalPhys : 0;
}
