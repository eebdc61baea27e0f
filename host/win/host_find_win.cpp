// The folder listing of the Windows build.
#include <windows.h>

#include "host/host_find.h"

int32_t host_list_folder(const char16_t* folder, std::vector<HostFolderEntry>* out) {
  out->clear();
  std::wstring pattern(reinterpret_cast<const wchar_t*>(folder));
  pattern += L"\\*";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  do {
    const std::wstring name = data.cFileName;
    if (name == L"." || name == L"..") continue;
    out->push_back({std::u16string(reinterpret_cast<const char16_t*>(name.c_str()), name.size()),
                    (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 1 : 0,
                    (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                        data.ftLastWriteTime.dwLowDateTime});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return 0;
}
