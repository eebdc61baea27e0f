// The mod list: the mods the player added, each with its identity, and the text of
// graphics-mods.cfg that keeps it between runs. The "file=" lines are ours: 64 lower-case
// hexadecimal digits of the file's SHA-256, one space, then the file's name as identified.
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host_api.h"
#include "options/mod_engine.h"

namespace {

constexpr char kHeader[] =
    "# qor64 graphics mods: the mods added in the Options window, in the order they were added.\r\n"
    "# \"selected\" is the number of the mod in use, counting from 0 (-1: none). Each \"mod\" line\r\n"
    "# names a mod (a relative path starts at the program's folder); its \"file\" lines give the\r\n"
    "# SHA-256 and name of each of its files, by which a copy of the mod is recognised.\r\n"
    "version=1\r\n";

char* copy_text(const char* text, size_t length) {
  auto* copy = static_cast<char*>(host_calloc(length + 1));
  std::memcpy(copy, text, length);
  return copy;
}

char list_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

ModListEntry& list_append(ModList* list, char* path) {
  if (list->count == list->capacity) {
    const int32_t capacity = list->capacity ? list->capacity * 2 : 8;
    auto* grown = static_cast<ModListEntry*>(host_calloc(uint64_t(capacity) * sizeof(ModListEntry)));
    if (list->count) std::memcpy(grown, list->entries, size_t(list->count) * sizeof(ModListEntry));
    host_free(list->entries);
    list->entries = grown;
    list->capacity = capacity;
  }
  ModListEntry& entry = list->entries[list->count++];
  entry.path = path;
  mod_identity_init(&entry.identity);
  entry.kinds = 0;
  return entry;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "file=" after its key: the digest, a space and a non-empty name.
bool parse_file_line(const char* text, size_t length, uint8_t digest[32], std::string* name) {
  if (length < 66 || text[64] != ' ') return false;
  for (int i = 0; i < 32; ++i) {
    const int high = hex_digit(text[2 * i]), low = hex_digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    digest[i] = static_cast<uint8_t>(high * 16 + low);
  }
  name->assign(text + 65, length - 65);
  return true;
}

bool parse_index(const char* text, size_t length, int32_t* out) {
  size_t at = 0;
  const bool negative = length > 0 && text[0] == '-';
  if (negative) ++at;
  if (at == length || length - at > 9) return false;
  int32_t value = 0;
  for (; at < length; ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
    value = value * 10 + (text[at] - '0');
  }
  *out = negative ? -value : value;
  return true;
}

bool starts_with(const char* text, size_t length, const char* key) {
  const size_t n = std::strlen(key);
  return length >= n && std::memcmp(text, key, n) == 0;
}

}  // namespace

void mod_list_init(ModList* list) { *list = ModList{nullptr, 0, 0, -1}; }

void mod_list_free(ModList* list) {
  for (int32_t i = 0; i < list->count; ++i) {
    host_free(list->entries[i].path);
    mod_identity_free(&list->entries[i].identity);
  }
  host_free(list->entries);
  mod_list_init(list);
}

void mod_list_copy(ModList* to, const ModList* from) {
  if (to == from) return;
  mod_list_free(to);
  for (int32_t i = 0; i < from->count; ++i) {
    const ModListEntry& source = from->entries[i];
    ModListEntry& entry = list_append(to, copy_text(source.path, std::strlen(source.path)));
    mod_identity_copy(&entry.identity, &source.identity);
    entry.kinds = source.kinds;
  }
  to->selected = from->selected;
}

int32_t mod_list_read(ModList* list, const uint8_t* bytes, uint64_t length) {
  mod_list_free(list);
  const char* text = reinterpret_cast<const char*>(bytes);
  uint64_t at = 0;
  if (length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) at = 3;
  int32_t selected = -1;
  bool in_entry = false;  // file lines belong to the mod line before them
  while (at < length) {
    uint64_t end = at;
    while (end < length && text[end] != '\n') ++end;
    const char* line = text + at;
    size_t n = static_cast<size_t>(end - at);
    at = end + 1;
    if (n > 0 && line[n - 1] == '\r') --n;
    if (std::memchr(line, 0, n) != nullptr) {  // no text of ours holds a zero byte
      if (starts_with(line, n, "mod=")) in_entry = false;
      continue;
    }
    if (starts_with(line, n, "selected=")) {
      parse_index(line + 9, n - 9, &selected);
    } else if (starts_with(line, n, "mod=")) {
      in_entry = n > 4;
      if (in_entry) list_append(list, copy_text(line + 4, n - 4));
    } else if (starts_with(line, n, "file=") && in_entry) {
      uint8_t digest[32];
      std::string name;
      if (parse_file_line(line + 5, n - 5, digest, &name))
        mod_identity_add_digest(&list->entries[list->count - 1].identity, name.c_str(), digest);
    }
  }
  for (int32_t i = 0; i < list->count; ++i) {
    mod_identity_sort(&list->entries[i].identity);
    list->entries[i].kinds = mod_files_kind(&list->entries[i].identity);
  }
  list->selected = selected >= 0 && selected < list->count ? selected : -1;
  return 0;
}

char* mod_list_write(const ModList* list, uint32_t* out_length) {
  std::string text = kHeader;
  text += "selected=" + std::to_string(list->selected) + "\r\n";
  static constexpr char kHex[] = "0123456789abcdef";
  for (int32_t i = 0; i < list->count; ++i) {
    const ModListEntry& entry = list->entries[i];
    text += "mod=";
    text += entry.path;
    text += "\r\n";
    for (uint32_t k = 0; k < entry.identity.count; ++k) {
      text += "file=";
      for (uint8_t byte : entry.identity.entries[k].digest) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
      }
      text += ' ';
      text += entry.identity.entries[k].name;
      text += "\r\n";
    }
  }
  if (out_length) *out_length = static_cast<uint32_t>(text.size());
  return copy_text(text.data(), text.size());
}

int32_t mod_list_add(ModList* list, const char* path, const ModIdentity* identity, char* msg, uint32_t msg_size) {
  if (path == nullptr || path[0] == 0) {
    if (msg && msg_size) std::snprintf(msg, msg_size, "%s", "The mod's path is empty.");
    return -1;
  }
  const int32_t held = mod_list_find_identity(list, identity);
  if (held >= 0) {
    char name[780];
    mod_display_name(list->entries[held].path, name, sizeof name);
    if (msg && msg_size) std::snprintf(msg, msg_size, "This mod is already in the list as %s.", name);
    return -1;
  }
  ModListEntry& entry = list_append(list, copy_text(path, std::strlen(path)));
  mod_identity_copy(&entry.identity, identity);
  entry.kinds = mod_files_kind(&entry.identity);
  return list->count - 1;
}

int32_t mod_list_add_legacy(ModList* list, int32_t* index, const char* path, const ModIdentity* identity) {
  if (index) *index = -1;
  if (list->count != 0 || path == nullptr || path[0] == 0) return 0;
  ModListEntry& entry = list_append(list, copy_text(path, std::strlen(path)));
  mod_identity_copy(&entry.identity, identity);
  entry.kinds = mod_files_kind(&entry.identity);
  list->selected = 0;
  if (index) *index = 0;
  return 1;
}

int32_t mod_list_find_identity(const ModList* list, const ModIdentity* identity) {
  if (identity == nullptr || identity->count == 0) return -1;
  for (int32_t i = 0; i < list->count; ++i)
    if (mod_identity_equal(identity, &list->entries[i].identity)) return i;
  return -1;
}

int32_t mod_list_find_path(const ModList* list, const char* path) {
  for (int32_t i = 0; i < list->count; ++i) {
    const char* a = list->entries[i].path;
    const char* b = path;
    for (; *a && *b; ++a, ++b) {
      const char x = *a == '\\' ? '/' : list_lower(*a), y = *b == '\\' ? '/' : list_lower(*b);
      if (x != y) break;
    }
    if (*a == 0 && *b == 0) return i;
  }
  return -1;
}

int32_t mod_list_select(ModList* list, int32_t index) {
  if (index < -1 || index >= list->count) return -1;
  list->selected = index;
  return 0;
}

const ModListEntry* mod_list_selected(const ModList* list) {
  return list->selected >= 0 && list->selected < list->count ? &list->entries[list->selected] : nullptr;
}

void mod_list_remove(ModList* list, int32_t index) {
  if (index < 0 || index >= list->count) return;
  host_free(list->entries[index].path);
  mod_identity_free(&list->entries[index].identity);
  std::memmove(&list->entries[index], &list->entries[index + 1], size_t(list->count - index - 1) * sizeof(ModListEntry));
  --list->count;
  if (list->selected == index) list->selected = -1;
  else if (list->selected > index) --list->selected;
}

int32_t mod_list_set_identity(ModList* list, int32_t index, const ModIdentity* identity) {
  if (index < 0 || index >= list->count) return -1;
  ModListEntry& entry = list->entries[index];
  mod_identity_free(&entry.identity);
  mod_identity_copy(&entry.identity, identity);
  entry.kinds = mod_files_kind(&entry.identity);
  return 0;
}
