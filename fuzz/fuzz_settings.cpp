// Fuzzes the settings store, the command line and the readers of the saved window and layout
// screen. Any bytes load, and a store that saves reads back from its own file as the same store
// and saves to the same bytes again. Any argument vector is accepted or refused with a sentence.
// A value either reads whole into numbers in range that read back the same when written plainly,
// or is refused with the outputs untouched. Files live in memory here, so nothing touches the disk.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "startup/settings_store.h"
#include "startup/settings_values.h"
#include "startup/startup_cmdline.h"
#include "startup/startup_system.h"

namespace {

void settings_check(bool ok) {
  if (!ok) std::abort();
}

std::string file_bytes;     // what the store reads
std::string written_bytes;  // what the last save wrote

int32_t mem_create_folder(const char16_t*) { return 1; }
int32_t mem_read_file(const char16_t*, uint8_t* buffer, uint32_t capacity, uint32_t* size_out) {
  *size_out = 0;
  if (file_bytes.size() > capacity) return kStartupReadTooLarge;
  std::memcpy(buffer, file_bytes.data(), file_bytes.size());
  *size_out = static_cast<uint32_t>(file_bytes.size());
  return kStartupReadOk;
}
intptr_t mem_create_new_file(const char16_t*, int32_t* exists) {
  *exists = 0;
  written_bytes.clear();
  return 1;
}
int32_t mem_write_file(intptr_t, const uint8_t* bytes, uint32_t size) {
  written_bytes.append(reinterpret_cast<const char*>(bytes), size);
  return static_cast<int32_t>(size);
}
int32_t mem_flush(intptr_t) { return 0; }
void mem_close(intptr_t) {}
int32_t mem_move(const char16_t*, const char16_t*) { return 0; }
int32_t mem_delete(const char16_t*) { return 0; }

bool same_store(const SettingsStore& a, const SettingsStore& b) {
  if (a.count != b.count || a.overflow != b.overflow || a.file_unread != b.file_unread) return false;
  for (int32_t i = 0; i < a.count; ++i) {
    const SettingsEntry& x = a.entries[i];
    const SettingsEntry& y = b.entries[i];
    if (std::strcmp(x.key, y.key) != 0 || x.kept != y.kept) return false;
    for (size_t k = 0;; ++k) {
      if (x.value[k] != y.value[k]) return false;
      if (x.value[k] == 0) break;
    }
  }
  return true;
}

void fuzz_store(const uint8_t* data, size_t size) {
  StartupSystemOps& sys = startup_system();
  sys.create_folder = mem_create_folder;
  sys.read_file = mem_read_file;
  sys.create_new_file = mem_create_new_file;
  sys.write_file = mem_write_file;
  sys.flush_file = mem_flush;
  sys.close_file = mem_close;
  sys.move_replace = mem_move;
  sys.delete_file = mem_delete;

  file_bytes.assign(reinterpret_cast<const char*>(data), size);
  auto first = std::make_unique<SettingsStore>();
  settings_load(first.get(), u"C:\\fuzz");
  settings_check(first->count >= 0 && first->count <= kSettingsMaxEntries);
  settings_check(first->overflow.empty() || first->count == kSettingsMaxEntries);
  for (int32_t i = 0; i < first->count; ++i) {
    const SettingsEntry& e = first->entries[i];
    settings_check(e.key[0] == 0 || settings_valid_key(e.key));
    settings_check(e.kept.empty() || e.value[0] == 0);
    if (e.key[0] != 0) settings_check(settings_lookup(first.get(), e.key) != nullptr);
  }
  if (settings_save(first.get()) != 0) return;
  const std::string saved = written_bytes;
  settings_check(saved.size() <= kSettingsMaxFileBytes);

  file_bytes = saved;
  auto second = std::make_unique<SettingsStore>();
  settings_load(second.get(), u"C:\\fuzz");
  settings_check(same_store(*first, *second));
  settings_check(settings_save(second.get()) == 0);
  settings_check(written_bytes == saved);
}

void fuzz_command_line(const uint8_t* data, size_t size) {
  // UTF-16 units, arguments separated by zero units.
  std::vector<std::u16string> args(1, u"qor64.exe");
  args.emplace_back();
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) {
      args.emplace_back();
    } else {
      args.back() += unit;
    }
  }
  std::vector<const char16_t*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  CommandLineOptions options;
  char message[1024];
  message[0] = 0;
  const int32_t r = parse_command_line(static_cast<int32_t>(argv.size()), argv.data(), &options, message,
                                       sizeof message);
  settings_check(r == 0 || r == -1);
  if (r == -1) settings_check(message[0] != 0 && std::strlen(message) < sizeof message);
  if (r == 0) {
    settings_check(options.scale >= 0 && options.scale <= 8);
    settings_check(options.window_width == 0 || (options.window_width >= 640 && options.window_width <= 16384));
    settings_check(options.window_width == 0 || options.scale == 0);
  }
}

void fuzz_readers(const uint8_t* data, size_t size) {
  std::u16string value;
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (unit == 0) break;
    value += unit;
  }
  int32_t n[4] = {7, 7, 7, 7};
  if (settings_window_rect(value.c_str(), &n[0], &n[1], &n[2], &n[3]) == 0) {
    const int64_t width = int64_t{n[2]} - n[0];
    const int64_t height = int64_t{n[3]} - n[1];
    settings_check(width >= 100 && width <= 32768 && height >= 100 && height <= 32768);
    const std::string plain = std::to_string(n[0]) + "," + std::to_string(n[1]) + "," + std::to_string(n[2]) + "," +
                              std::to_string(n[3]);
    int32_t again[4];
    settings_check(settings_window_rect(std::u16string(plain.begin(), plain.end()).c_str(), &again[0], &again[1],
                                        &again[2], &again[3]) == 0);
    settings_check(std::memcmp(n, again, sizeof n) == 0);
  } else {
    settings_check(n[0] == 7 && n[1] == 7 && n[2] == 7 && n[3] == 7);
  }
  int32_t width = 7, height = 7;
  if (settings_layout_screen(value.c_str(), &width, &height) == 0) {
    settings_check(width >= 640 && width <= 2726 && height >= 480 && height <= 1600);
  } else {
    settings_check(width == 7 && height == 7);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    fuzz_command_line(data + 1, size - 1);
  } else if (data[0] & 2) {
    fuzz_readers(data + 1, size - 1);
  } else {
    fuzz_store(data + 1, size - 1);
  }
  return 0;
}
