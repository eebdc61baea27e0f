// The folder listing of the native test build; "\" in a path is read as the folder separator so
// that Windows-shaped paths work.
#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "host/host_find.h"

namespace {

std::string narrow(const char16_t* path) {
  std::string out;
  for (; *path != 0; ++path) {
    const char16_t c = *path;
    if (c == u'\\') {
      out += '/';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

int32_t host_list_folder(const char16_t* folder, std::vector<HostFolderEntry>* out) {
  out->clear();
  const std::string base = narrow(folder);
  DIR* dir = opendir(base.c_str());
  if (dir == nullptr) return -1;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st;
    if (stat((base + "/" + name).c_str(), &st) != 0) continue;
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
    out->push_back({wide, S_ISDIR(st.st_mode) ? 1 : 0});
  }
  closedir(dir);
  return 0;
}
