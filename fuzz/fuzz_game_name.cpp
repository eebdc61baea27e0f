// Fuzzes the game-name rules: whatever the bytes, a name the rules accept becomes a path that
// stays inside its folder, names no device and holds no ':'; a refused name builds no path.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/host_files.h"

#include "fuzz_device_names.h"

namespace {

void game_name_check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 300) return 0;
  const std::string name(reinterpret_cast<const char*>(data), size);  // stops at the first zero
  const int32_t valid = host_valid_game_name(name.c_str());
  static const char16_t kFolder[] = u"qor\\save";
  char16_t path[600];
  const int32_t built = host_game_file_path(kFolder, name.c_str(), path, 600);
  game_name_check(valid == 1 || built == -1);
  if (built != 0) return 0;
  const std::u16string whole(path);
  const std::u16string folder(kFolder);
  game_name_check(whole.size() > folder.size() + 1 && whole.compare(0, folder.size(), folder) == 0 &&
                  whole[folder.size()] == u'\\');
  size_t start = folder.size() + 1;
  for (size_t i = start; i <= whole.size(); ++i) {
    if (i < whole.size() && whole[i] != u'\\') {
      game_name_check(whole[i] >= 32 && whole[i] < 127 && whole[i] != u':' && whole[i] != u'/');
      continue;
    }
    const std::u16string part = whole.substr(start, i - start);
    game_name_check(part != u".." && !fuzz_device_name(part));
    start = i + 1;
  }
  return 0;
}
