// Fuzzes the folder test of a game path: whatever the bytes, the only paths it hands the file
// system lie inside the data folder, hold no "..", no ':' or other reserved character and no
// component that names a device; and a path without a separator is never a folder.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_files.h"
#include "host/host_files_fs.h"

#include "fuzz_device_names.h"

namespace {

void game_folder_check(bool ok) {
  if (!ok) std::abort();
}

const std::u16string kData = u"qor\\data";

int32_t checked_kind(const char16_t* path) {
  const std::u16string whole(path);
  game_folder_check(whole.size() > kData.size() + 1 && whole.compare(0, kData.size(), kData) == 0 &&
                    whole[kData.size()] == u'\\');
  size_t start = kData.size() + 1;
  for (size_t i = start; i <= whole.size(); ++i) {
    if (i < whole.size() && whole[i] != u'\\') {
      const char16_t c = whole[i];
      game_folder_check(c >= 32 && c < 127 && c != u'/' && std::strchr("\"*:<>?|", static_cast<char>(c)) == nullptr);
      game_folder_check(!(c == u'.' && i + 1 < whole.size() && whole[i + 1] == u'.'));
      continue;
    }
    game_folder_check(!fuzz_device_name(whole.substr(start, i - start)));
    start = i + 1;
  }
  return kFsFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    host_fs().kind = checked_kind;
    return host_set_save_folder(u"qor\\save") == 0 && host_set_data_folder(kData.c_str()) == 0;
  }();
  game_folder_check(ready);
  if (size > 600) return 0;
  const std::string path(reinterpret_cast<const char*>(data), size);  // stops at the first zero
  const int32_t exists = host_game_folder_exists(path.c_str());
  game_folder_check(exists == 0 || exists == 1);
  if (path.find_first_of("/\\") == std::string::npos) game_folder_check(exists == 0);
  return 0;
}
