// The name rules that keep a game's file names inside the host folders they are served from.
#include <cstring>

#include "host/host_api.h"
#include "host/host_files.h"
#include "host/host_util.h"

namespace {

bool separator(uint8_t c) { return c == '/' || c == '\\'; }

bool refused(uint8_t c) { return c < 32 || c >= 127 || std::strchr("\"*:<>?|", c) != nullptr; }

}  // namespace

int32_t host_dos_device_name(const char* part, uint32_t length) {
  uint32_t n = 0;
  while (n < length && part[n] != '.') ++n;
  while (n > 0 && part[n - 1] == ' ') --n;
  if (n > 7) return 0;
  char base[8];
  for (uint32_t i = 0; i < n; ++i) {
    const char c = part[i];
    base[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  auto is = [&](const char* device) { return std::strlen(device) == n && std::memcmp(base, device, n) == 0; };
  // The console's two halves open as devices on the host just as CON does.
  if (is("CON") || is("PRN") || is("AUX") || is("NUL") || is("CONIN$") || is("CONOUT$")) return 1;
  if (n == 4 && (std::memcmp(base, "COM", 3) == 0 || std::memcmp(base, "LPT", 3) == 0))
    return base[3] >= '1' && base[3] <= '9' ? 1 : 0;
  return 0;
}

int32_t host_valid_game_name(const char* name) {
  if (name == nullptr) return 0;
  const size_t length = std::strlen(name);
  if (length < 1 || length > 127 || separator(static_cast<uint8_t>(name[0]))) return 0;
  size_t part = 0;
  for (size_t i = 0; i <= length; ++i) {
    const uint8_t c = static_cast<uint8_t>(name[i]);
    if (i == length || separator(c)) {
      if (host_dos_device_name(name + part, static_cast<uint32_t>(i - part)) != 0) return 0;
      part = i + 1;
      continue;
    }
    if (refused(c)) return 0;
    if (c == '.' && name[i + 1] == '.') return 0;
  }
  return 1;
}

int32_t host_game_file_path(const char16_t* folder, const char* name, char16_t* out, uint32_t capacity) {
  if (folder == nullptr || folder[0] == 0 || out == nullptr || host_valid_game_name(name) == 0) return -1;
  char16_t* wide = host_to_wide(name, 1252);
  if (wide == nullptr) return -1;
  size_t folder_units = 0, name_units = 0;
  while (folder[folder_units] != 0) ++folder_units;
  while (wide[name_units] != 0) ++name_units;
  int32_t result = -1;
  if (folder_units + 1 + name_units + 1 <= capacity) {
    std::memcpy(out, folder, folder_units * sizeof(char16_t));
    out[folder_units] = u'\\';
    for (size_t i = 0; i < name_units; ++i) out[folder_units + 1 + i] = wide[i] == u'/' ? u'\\' : wide[i];
    out[folder_units + 1 + name_units] = 0;
    result = 0;
  }
  host_free(wide);
  return result;
}
