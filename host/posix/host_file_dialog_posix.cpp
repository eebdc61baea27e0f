// The file dialog's system side in the native build: no window to show, so every dialog counts as
// cancelled; folders are matched by the dialog's own wildcard rule, and no short names exist.
#include <string>

#include "host/host_cp1252.h"
#include "host/host_file_dialog.h"
#include "host/host_find.h"

namespace {
// The code page 1252 form of a name, or false when a unit has none.
bool narrow(const std::u16string& wide, std::string* out) {
  out->clear();
  for (char16_t c : wide) {
    const int32_t byte = host_char_to_cp1252(c);
    if (byte < 0) return false;
    out->push_back(static_cast<char>(byte));
  }
  return true;
}
}  // namespace

int32_t host_list_folder_matching(const char16_t* folder, const char16_t* pattern,
                                  std::vector<HostFolderMatch>* out) {
  out->clear();
  std::vector<HostFolderEntry> entries;
  if (host_list_folder(folder, &entries) != 0) return -1;
  std::string wanted, name;
  if (!narrow(pattern, &wanted)) return 0;
  for (const HostFolderEntry& e : entries) {
    if (narrow(e.name, &name) && host_wildcard_match(wanted.c_str(), name.c_str()) != 0)
      out->push_back(HostFolderMatch{e.name, std::u16string(), e.folder});
  }
  return 0;
}

int32_t host_file_dialog_window(void*, int32_t, const char*, const char*, char*) { return 0; }
