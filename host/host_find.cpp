// Case-folded lookups over a folder listing; the listing itself is the platform's.
#include "host/host_find.h"

#include <algorithm>

namespace {

// Looks up one entry of a folder by name, and recognises a folder by the fixed ending of its path.
// The search trims the folder's separators, lists it anew on each call and goes through the whole
// listing, so the answer does not depend on listing order. Nothing is kept between calls.
char16_t fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool same_name(const std::u16string& have, const char* want) {
  size_t i = 0;
  for (; want[i] != 0; ++i) {
    if (i >= have.size()) return false;
    // Going through uint8_t stops a signed char from sign-extending: byte 0xE9 must become 0x00E9,
    // not 0xFFE9.
    if (fold(have[i]) != fold(static_cast<char16_t>(static_cast<uint8_t>(want[i])))) return false;
  }
  return i == have.size();
}

}  // namespace

int32_t host_find_file(const char16_t* folder, const char* name, int32_t want_folder, char16_t* out,
                       uint32_t capacity) {
  if (folder == nullptr || name == nullptr || out == nullptr || capacity == 0) return 0;
  std::u16string base(folder);
  while (!base.empty() && (base.back() == u'\\' || base.back() == u'/')) base.pop_back();
  if (base.size() > 261) return 0;
  std::vector<HostFolderEntry> entries;
  if (host_list_folder(base.c_str(), &entries) != 0) return 0;
  const HostFolderEntry* best = nullptr;
  for (const HostFolderEntry& entry : entries) {
    if ((entry.folder != 0) != (want_folder != 0) || !same_name(entry.name, name)) continue;
    // The raw, unfolded names decide between matches, so "Save" wins over "save" (0x53 is below
    // 0x73).
    if (best == nullptr || entry.name < best->name) best = &entry;
  }
  if (best == nullptr) return 0;
  const std::u16string whole = base + u"\\" + best->name;
  if (whole.size() + 1 > capacity) return 0;
  std::copy(whole.begin(), whole.end(), out);
  out[whole.size()] = 0;
  return 1;
}

int32_t host_original_dir_test(const char16_t* folder) {
  if (folder == nullptr) return 0;
  std::u16string path(folder);
  if (path.size() >= 260) return 1;
  std::replace(path.begin(), path.end(), u'/', u'\\');
  while (!path.empty() && path.back() == u'\\') path.pop_back();
  static constexpr char16_t kTail[] = u"\\original\\qorwin";
  constexpr size_t kTailUnits = sizeof kTail / sizeof kTail[0] - 1;
  if (path.size() < 16) return 0;
  // Only the path is folded, so kTail must stay in lower case with backslashes.
  for (size_t i = 0; i < kTailUnits; ++i)
    if (fold(path[path.size() - kTailUnits + i]) != kTail[i]) return 0;
  return 1;
}
