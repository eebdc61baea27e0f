// The folder listing of the native test build; "\" in a path is read as the folder separator so
// that Windows-shaped paths work.
#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "host/host_find.h"
#include "host/posix/host_posix_path.h"

int32_t host_list_folder(const char16_t* folder, std::vector<HostFolderEntry>* out) {
  out->clear();
  const std::string base = host_posix_path(folder);
  DIR* dir = opendir(base.c_str());
  if (dir == nullptr) return -1;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Relative to the open folder: the system walks the folder's path once, not once for each entry.
    struct stat st;
    if (fstatat(dirfd(dir), entry->d_name, &st, 0) != 0) continue;
    // The tests' names are ASCII or Latin-1 spelt as UTF-8; two-byte sequences are enough here.
    std::u16string wide;
    for (size_t i = 0; i < name.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(name[i]);
      if (b >= 0xC0 && i + 1 < name.size()) {
        wide += static_cast<char16_t>(((b & 0x1F) << 6) | (static_cast<uint8_t>(name[i + 1]) & 0x3F));
        ++i;
      } else {
        wide += static_cast<char16_t>(b);
      }
    }
    // FILETIME counts 100 ns from 1601, 11644473600 seconds before the POSIX epoch.
    const uint64_t seconds = static_cast<uint64_t>(st.st_mtim.tv_sec) + 11644473600u;
    const uint64_t written = seconds * 10000000u + static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100u;
    out->push_back({wide, S_ISDIR(st.st_mode) ? 1 : 0, written});
  }
  closedir(dir);
  return 0;
}
