// The settings store: reading qor64.cfg into ordered entries, the key rules, and the save that
// writes a ".tmp" file of its own, flushes it and moves it over the old file. Lines the store
// cannot hold as text are kept as bytes and written back unchanged, and a file that exists but
// could not be read is never overwritten, so a save never loses what the user wrote.
#include "startup/settings_store.h"

#include <cstring>
#include <memory>
#include <string>

#include "startup/startup_system.h"
#include "startup/startup_text.h"

namespace {

constexpr char16_t kFileName[] = u"\\qor64.cfg";
// Names tried for one save's temporary before it gives up.
constexpr int32_t kTemporaryNames = 16;

bool key_char(char c) {
  return c == '.' || c == '_' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

int32_t find(const SettingsStore* store, const char* key) {
  for (int32_t i = 0; i < store->count; ++i)
    if (std::strcmp(store->entries[i].key, key) == 0) return i;
  return -1;
}

void clear_entry(SettingsEntry& e) {
  std::memset(e.key, 0, sizeof e.key);
  std::memset(e.value, 0, sizeof e.value);
  e.kept.clear();
}

// The value's bytes as text, or kept as bytes when they are not UTF-8, too long, or hold a zero
// (the text would end there and a save would drop the rest).
void store_value(SettingsEntry& e, const uint8_t* bytes, uint32_t length) {
  std::memset(e.value, 0, sizeof e.value);
  e.kept.clear();
  const bool zero = length > 0 && std::memchr(bytes, 0, length) != nullptr;
  const int32_t n = zero ? -1 : startup_utf8_decode(bytes, length, e.value, 519);
  if (n < 0) {
    std::memset(e.value, 0, sizeof e.value);
    e.kept.assign(reinterpret_cast<const char*>(bytes), length);
  }
}

// Appends bytes while the text stays below limit; false when they do not fit.
bool append(std::string& text, const void* bytes, size_t n, size_t limit) {
  if (n > limit || text.size() > limit - n) return false;
  text.append(static_cast<const char*>(bytes), n);
  return true;
}

bool has_line_end(const char16_t* value) {
  for (; *value != 0; ++value)
    if (*value == u'\r' || *value == u'\n') return true;
  return false;
}

// "1" or "0" when the first entry with the key holds exactly that, else -1.
int32_t read_flag(const SettingsStore* store, const char* key) {
  if (settings_is(store, key, "1")) return 1;
  if (settings_is(store, key, "0")) return 0;
  return -1;
}

std::u16string decimal(uint32_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// A temporary of this process's own next to the file, made new: another copy saving at the same
// moment has its own, and a file already there (left by a copy that died) is never truncated or
// taken for ours; the next name is tried instead. The handle, or -1.
intptr_t create_temporary(const std::u16string& path, std::u16string* temp) {
  StartupSystemOps& sys = startup_system();
  const std::u16string base = path + u"." + decimal(sys.process_id());
  for (int32_t n = 0; n < kTemporaryNames; ++n) {
    *temp = base + (n == 0 ? u"" : std::u16string(u"-") + decimal(static_cast<uint32_t>(n))) + u".tmp";
    int32_t exists = 0;
    const intptr_t file = sys.create_new_file(temp->c_str(), &exists);
    if (file != -1 || exists == 0) return file;
  }
  return -1;
}

}  // namespace

SettingsStore& settings_store() {
  static SettingsStore* store = new SettingsStore{};
  return *store;
}

int32_t settings_valid_key(const char* key) {
  if (key == nullptr) return 0;
  size_t n = 0;
  for (; key[n] != 0; ++n)
    if (n >= 31 || !key_char(key[n])) return 0;
  return n >= 1 ? 1 : 0;
}

int32_t settings_folder(char16_t* out, uint32_t out_units) {
  if (out_units == 0) return -1;
  out[0] = 0;
  std::u16string folder;
  if (startup_system().known_folder(&folder) != 0) return -1;
  if (folder.size() + 7 > out_units) return -1;
  folder += u"\\qor64";
  folder.copy(out, folder.size());
  out[folder.size()] = 0;
  return 0;
}

void settings_parse_line(SettingsStore* store, const uint8_t* bytes, uint32_t length) {
  if (store->count >= kSettingsMaxEntries) {
    store->overflow.emplace_back(reinterpret_cast<const char*>(bytes), length);
    return;
  }
  const void* eq = length > 0 ? std::memchr(bytes, '=', length) : nullptr;
  if (eq != nullptr && bytes[0] != '#') {
    const uint32_t key_length = static_cast<uint32_t>(static_cast<const uint8_t*>(eq) - bytes);
    if (key_length < 32) {
      char key[32] = {};
      std::memcpy(key, bytes, key_length);
      if (settings_valid_key(key)) {
        int32_t i = find(store, key);
        if (i < 0) {
          i = store->count++;
          clear_entry(store->entries[i]);
          std::memcpy(store->entries[i].key, key, sizeof key);
        }
        store_value(store->entries[i], bytes + key_length + 1, length - key_length - 1);
        return;
      }
    }
  }
  SettingsEntry& e = store->entries[store->count++];
  clear_entry(e);
  store_value(e, bytes, length);
}

void settings_load(SettingsStore* store, const char16_t* folder) {
  std::memset(store->path, 0, sizeof store->path);
  for (SettingsEntry& e : store->entries) clear_entry(e);
  store->count = 0;
  store->overflow.clear();
  store->file_unread = 0;
  if (folder == nullptr || folder[0] == 0) return;
  const size_t n = startup_u16_length(folder);
  if (n + 12 > 520) return;
  std::memcpy(store->path, folder, n * sizeof(char16_t));
  std::memcpy(store->path + n, kFileName, sizeof kFileName);

  auto buffer = std::make_unique<uint8_t[]>(kSettingsMaxFileBytes);
  uint32_t size = 0;
  const int32_t status = startup_system().read_file(store->path, buffer.get(), kSettingsMaxFileBytes, &size);
  if (status == kStartupReadTooLarge || status == kStartupReadFailed) store->file_unread = 1;
  if (status != kStartupReadOk || size == 0) return;

  const uint8_t* data = buffer.get();
  uint32_t start = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) start = 3;
  for (uint32_t i = start; i <= size; ++i) {
    if (i < size && data[i] != '\n') continue;
    if (i == size && start == size) break;  // the empty remainder after the last LF
    uint32_t end = i;
    if (i < size && end > start && data[end - 1] == '\r') --end;
    settings_parse_line(store, data + start, end - start);
    start = i + 1;
  }
}

const char16_t* settings_lookup(const SettingsStore* store, const char* key) {
  if (key == nullptr || key[0] == 0) return nullptr;
  const int32_t i = find(store, key);
  return i < 0 ? nullptr : store->entries[i].value;
}

int32_t settings_set(SettingsStore* store, const char* key, const char16_t* value) {
  if (!settings_valid_key(key) || value == nullptr) return -1;
  if (startup_u16_length(value) >= 520 || has_line_end(value)) return -1;
  int32_t i = find(store, key);
  if (i < 0) {
    if (store->count >= kSettingsMaxEntries) return -1;
    i = store->count++;
    clear_entry(store->entries[i]);
    std::strcpy(store->entries[i].key, key);
  }
  SettingsEntry& e = store->entries[i];
  e.kept.clear();
  std::memset(e.value, 0, sizeof e.value);
  std::memcpy(e.value, value, startup_u16_length(value) * sizeof(char16_t));
  return 0;
}

int32_t settings_remove(SettingsStore* store, const char* key) {
  if (key == nullptr || key[0] == 0) return 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < store->count; ++i) {
    if (std::strcmp(store->entries[i].key, key) == 0) continue;
    if (kept != i) store->entries[kept] = store->entries[i];
    ++kept;
  }
  const int32_t removed = store->count - kept;
  for (int32_t i = kept; i < store->count; ++i) clear_entry(store->entries[i]);
  store->count = kept;
  return removed;
}

int32_t settings_save(const SettingsStore* store) {
  if (store->path[0] == 0 || store->file_unread) return -1;
  const size_t path_length = startup_u16_length(store->path);
  size_t slash = path_length;
  while (slash > 0 && store->path[slash - 1] != u'\\') --slash;
  if (slash == 0) return -1;
  const std::u16string folder(store->path, slash - 1);
  StartupSystemOps& sys = startup_system();
  if (sys.create_folder(folder.c_str()) < 0) return -1;

  std::string text;
  text.reserve(4096);
  uint8_t encoded[520 * 3];
  auto add_value = [&](const SettingsEntry& e) {
    if (!e.kept.empty()) return append(text, e.kept.data(), e.kept.size(), kSettingsMaxFileBytes - 2);
    const int32_t n = startup_utf8_encode(e.value, startup_u16_length(e.value), encoded, sizeof encoded);
    return n >= 0 && append(text, encoded, static_cast<size_t>(n), kSettingsMaxFileBytes - 2);
  };
  for (int32_t i = 0; i < store->count; ++i) {
    const SettingsEntry& e = store->entries[i];
    if (e.key[0] != 0) {
      const size_t key_length = std::strlen(e.key);
      if (text.size() + key_length + 4 > kSettingsMaxFileBytes) return -1;
      text.append(e.key, key_length);
      text += '=';
    }
    if (!add_value(e)) return -1;
    text += "\r\n";
  }
  for (const std::string& line : store->overflow) {
    if (!append(text, line.data(), line.size(), kSettingsMaxFileBytes - 2)) return -1;
    text += "\r\n";
  }
  // A first line that itself begins with the byte-order mark gets one of its own, or the next
  // read would take the line's first three bytes for the mark.
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
    if (text.size() + 3 > kSettingsMaxFileBytes) return -1;
    text.insert(0, "\xEF\xBB\xBF");
  }

  std::u16string temp;
  const intptr_t file = create_temporary(std::u16string(store->path, path_length), &temp);
  if (file == -1) return -1;
  const int32_t written = sys.write_file(file, reinterpret_cast<const uint8_t*>(text.data()),
                                         static_cast<uint32_t>(text.size()));
  const bool ok = written == static_cast<int32_t>(text.size()) && sys.flush_file(file) == 0;
  sys.close_file(file);
  if (ok && sys.move_replace(temp.c_str(), store->path) == 0) return 0;
  sys.delete_file(temp.c_str());
  return -1;
}

int32_t settings_commit(SettingsStore* current, const SettingsStore* copy) {
  int32_t result = 1;
  if (copy->path[0] != 0) {
    if (settings_save(copy) != 0) return -1;
    result = 0;
  }
  if (current != copy) *current = *copy;
  return result;
}

int32_t settings_is(const SettingsStore* store, const char* key, const char* ascii) {
  const char16_t* v = settings_lookup(store, key);
  if (v == nullptr) return 0;
  size_t i = 0;
  for (; ascii[i] != 0; ++i)
    if (v[i] != static_cast<unsigned char>(ascii[i])) return 0;
  return v[i] == 0 ? 1 : 0;
}

int32_t settings_set_ascii(SettingsStore* store, const char* key, const char* ascii) {
  char16_t value[520];
  size_t i = 0;
  for (; ascii[i] != 0 && i < 519; ++i) value[i] = static_cast<unsigned char>(ascii[i]);
  value[i] = 0;
  return settings_set(store, key, value);
}

int32_t settings_aspect_4_3(const SettingsStore* store) { return read_flag(store, "aspect_4_3"); }
int32_t settings_aspect_play_4_3(const SettingsStore* store) { return read_flag(store, "aspect_play_4_3"); }
int32_t settings_wheel_zoom(const SettingsStore* store) { return read_flag(store, "wheel_zoom"); }

int32_t settings_set_aspect_4_3(SettingsStore* store, int32_t value) {
  settings_remove(store, "aspect");
  settings_remove(store, "aspect_320x200");
  if (value < 0) return 0;
  return settings_set_ascii(store, "aspect_4_3", value ? "1" : "0");
}

int32_t settings_set_aspect_play_4_3(SettingsStore* store, int32_t value) {
  if (value < 0) return 0;
  return settings_set_ascii(store, "aspect_play_4_3", value ? "1" : "0");
}

int32_t settings_set_wheel_zoom(SettingsStore* store, int32_t value) {
  return settings_set_ascii(store, "wheel_zoom", value ? "1" : "0");
}

int32_t settings_set_windowless(SettingsStore* store, int32_t value) {
  return settings_set_ascii(store, "windowless", value ? "1" : "0");
}
