// Fuzzes the names of the file dialogs: a chosen name and default extension through the game's
// 8.3 rule, an entry name and pattern through the host's wildcard match and listing shape.
// Input: up to four zero-separated texts, the chosen name, the default extension, the pattern
// and the entry name. Every rule is checked against a plain statement of it written here.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/host_file_dialog.h"
#include "machine/vm.h"
#include "w16/commdlg/w16_file_dialog.h"
#include "w16/kernel/w16_platform.h"

namespace {

void file_names_check(bool ok) {
  if (!ok) std::abort();
}

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool dos_name_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != 0 && std::strchr("$%'-_@~`!(){}^#&", c) != nullptr);
}

bool device(const std::string& base) {
  const std::string b = [&] {
    std::string u;
    for (char c : base) u.push_back(fold(c));
    return u;
  }();
  if (b == "CON" || b == "PRN" || b == "AUX" || b == "NUL" || b == "CONIN$" || b == "CONOUT$") return true;
  return b.size() == 4 && (b.compare(0, 3, "COM") == 0 || b.compare(0, 3, "LPT") == 0) && b[3] >= '1' && b[3] <= '9';
}

// Matching by the plain rule: * any run (also none), ? one character, others themselves with
// ASCII case ignored; "*.*" everything.
bool wildcard(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  // can[i][j]: pattern from i matches name from j.
  std::vector<std::vector<char>> can(pattern.size() + 1, std::vector<char>(name.size() + 1, 0));
  can[pattern.size()][name.size()] = 1;
  for (size_t i = pattern.size(); i-- > 0;) {
    for (size_t j = name.size() + 1; j-- > 0;) {
      if (pattern[i] == '*') {
        can[i][j] = can[i + 1][j] || (j < name.size() && can[i][j + 1]);
      } else if (j < name.size() && (pattern[i] == '?' || fold(pattern[i]) == fold(name[j]))) {
        can[i][j] = can[i + 1][j + 1];
      }
    }
  }
  return can[0][0] != 0;
}

// The shape of an entry name of the data ZIP: 1-12 characters of 33-126, 1-8 before a single
// dot and at most 3 after it, or 1-8 without a dot.
bool zip_shape(const std::string& name) {
  if (name.empty() || name.size() > 12) return false;
  for (char c : name) {
    if (static_cast<uint8_t>(c) < 33 || static_cast<uint8_t>(c) > 126) return false;
  }
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return name.size() <= 8;
  return name.find('.', dot + 1) == std::string::npos && dot >= 1 && dot <= 8 && name.size() - dot - 1 <= 3;
}

void start_machine() {
  vm_reset();
  vm_define_selector(kW16ScratchSelector, kDescScratch, nullptr, 0, kW16ScratchBytes);
}

void check_chosen_name(const std::string& chosen, const std::string& default_extension) {
  if (chosen.size() > 12 || default_extension.size() > 7) return;  // what the host and the request can hand over
  const size_t dot = chosen.find('.');
  const std::string base = chosen.substr(0, dot);
  const std::string extension = dot == std::string::npos ? default_extension : chosen.substr(dot + 1);
  bool expected = !base.empty() && base.size() <= 8 && extension.size() <= 3 && !device(base);
  for (char c : base + extension) expected = expected && dos_name_character(c);
  char out[kW16FileDialogNameBytes] = {};
  const int32_t result = w16_file_dialog_name(chosen.c_str(), default_extension.c_str(), out);
  file_names_check(result == (expected ? 0 : -1));
  w16_scratch_release(0);
  if (!expected) return;
  std::string want;
  for (char c : base) want.push_back(fold(c));
  if (!extension.empty()) want.push_back('.');
  for (char c : extension) want.push_back(fold(c));
  file_names_check(want == out);
  // The made name passes again unchanged, has the shape the host lists, and a name that took the
  // default extension is one the dialog's own pattern shows.
  char again[kW16FileDialogNameBytes] = {};
  file_names_check(w16_file_dialog_name(out, "", again) == 0 && std::strcmp(again, out) == 0);
  file_names_check(host_listing_shape(out) == 1 && zip_shape(out));
  char pattern[8];
  host_file_dialog_pattern(default_extension.c_str(), pattern);
  if (dot == std::string::npos) file_names_check(host_wildcard_match(pattern, out) == 1);
}

void check_entry_name(const std::string& pattern, const std::string& entry) {
  if (pattern.size() > 64 || entry.size() > 64) return;
  const bool matches = wildcard(pattern, entry);
  file_names_check(host_wildcard_match(pattern.c_str(), entry.c_str()) == (matches ? 1 : 0));
  const bool listed = entry.find('/') == std::string::npos && zip_shape(entry) && matches;
  file_names_check(host_listing_zip_name(entry.c_str(), pattern.c_str()) == (listed ? 1 : 0));
  if (listed) file_names_check(host_listing_shape(entry.c_str()) == 1);

  // The dialog's list keeps a name once, upper-cased, whatever the case it comes in.
  if (entry.empty() || entry.size() > 12) return;
  static HostDialogListing listing;
  listing.count = 0;
  std::string lower;
  for (char c : entry) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
  host_listing_add(&listing, entry.c_str());
  host_listing_add(&listing, lower.c_str());
  file_names_check(listing.count == 1);
  std::string upper;
  for (char c : entry) upper.push_back(fold(c));
  file_names_check(upper == listing.names[0]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (start_machine(), true);
  (void)started;
  if (size > 256) return 0;
  std::string texts[4];
  size_t field = 0;
  for (size_t i = 0; i < size && field < 4; ++i) {
    if (data[i] == 0) {
      ++field;
    } else {
      texts[field].push_back(static_cast<char>(data[i]));
    }
  }
  check_chosen_name(texts[0], texts[1]);
  check_entry_name(texts[2], texts[3]);
  return 0;
}
