// The portable half of the host's file dialogs: which names the dialog offers and accepts, its
// template, and the replace question with the name a presentation's own save screen has already
// confirmed. The window and its procedure live in win/host_file_dialog_win.cpp.
#include "host/host_file_dialog.h"

#include <cstdio>
#include <cstring>

#include "host/host_api.h"
#include "host/host_cp1252.h"
#include "host/host_files.h"
#include "host/host_ring.h"
#include "host/host_shell_state.h"
#include "host/host_util.h"
#include "host/host_window.h"

namespace {

constexpr int32_t kMostNameBytes = 12;
constexpr int32_t kMostQuestionBytes = 95;
constexpr uint32_t kBoxYesNoWarning = 0x0034;  // MB_YESNO | MB_ICONWARNING
constexpr int32_t kBoxYes = 6;                 // IDYES

char g_remembered[kMostNameBytes + 1];

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

bool fold_equal(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (fold(*a) != fold(*b)) return false;
  }
  return *a == *b;
}

bool printable(const char* name, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    const auto c = static_cast<uint8_t>(name[i]);
    if (c < 33 || c > 126) return false;
  }
  return true;
}

// The 8.3 shape: a base of at least least_base and at most 8 characters, then either nothing or
// a single dot and at most 3 more.
bool shape_83(const char* name, size_t least_base) {
  const size_t length = std::strlen(name);
  if (length < 1 || length > kMostNameBytes || !printable(name, length)) return false;
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return length >= least_base && length <= 8;
  const auto base = static_cast<size_t>(dot - name);
  return std::strchr(dot + 1, '.') == nullptr && base >= least_base && base <= 8 && length - base - 1 <= 3;
}

int32_t ask_with_box(const char16_t* text) {
  host_modal_enter();
  const int32_t answer = host_message_box(host_window_handle(), text, u"Save As", kBoxYesNoWarning);
  host_modal_leave();
  return answer == kBoxYes ? 1 : 0;
}

}  // namespace

int32_t host_wildcard_match(const char* pattern, const char* name) {
  if (std::strcmp(pattern, "*.*") == 0) return 1;
  // Backtracking to the last star only: a later star always covers what an earlier one could.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name != 0) {
    if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (*pattern != 0 && (*pattern == '?' || fold(*pattern) == fold(*name))) {
      ++pattern;
      ++name;
    } else if (star != nullptr) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return 0;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0 ? 1 : 0;
}

int32_t host_listing_shape(const char* name) { return shape_83(name, 0) ? 1 : 0; }

void host_file_dialog_pattern(const char* default_extension, char* out) {
  const size_t length = default_extension != nullptr ? std::strlen(default_extension) : 0;
  if (length >= 1 && length <= 3) {
    std::snprintf(out, 8, "*.%s", default_extension);
  } else {
    std::memcpy(out, "*.*", 4);
  }
}

void host_listing_add(HostDialogListing* listing, const char* name) {
  const size_t length = std::strlen(name);
  if (length < 1 || length > kMostNameBytes || listing->count >= kFileDialogMostNames) return;
  char upper[kMostNameBytes + 1];
  for (size_t i = 0; i <= length; ++i) upper[i] = fold(name[i]);
  for (int32_t i = 0; i < listing->count; ++i) {
    if (fold_equal(listing->names[i], upper)) return;
  }
  std::memcpy(listing->names[listing->count++], upper, length + 1);
}

int32_t host_listing_folder_name(const char16_t* long_name, const char16_t* short_name, char* out) {
  const auto take = [out](const char16_t* name) {
    size_t n = 0;
    for (; name[n] != 0; ++n) {
      if (n >= kMostNameBytes) return false;
      const int32_t byte = host_char_to_cp1252(name[n]);
      if (byte < 0) return false;
      out[n] = static_cast<char>(byte);
    }
    out[n] = 0;
    return n >= 1;
  };
  if (take(long_name) && host_listing_shape(out) != 0) return 1;
  if (short_name != nullptr && take(short_name)) return 1;
  out[0] = 0;
  return 0;
}

int32_t host_listing_zip_name(const char* rest, const char* pattern) {
  if (std::strchr(rest, '/') != nullptr || !shape_83(rest, 1)) return 0;
  return host_wildcard_match(pattern, rest);
}

void host_file_dialog_listing(const char* pattern, HostDialogListing* listing) {
  listing->count = 0;
  if (std::strchr(pattern, '/') == nullptr && std::strchr(pattern, '\\') == nullptr) {
    char16_t* wide = host_to_wide(pattern, 1252);
    if (wide != nullptr) {
      const size_t pattern_units = std::char_traits<char16_t>::length(wide);
      for (const char16_t* folder : {host_primary_folder(), host_second_folder()}) {
        const size_t folder_units = std::char_traits<char16_t>::length(folder);
        if (folder_units == 0 || folder_units + 1 + pattern_units >= kFileDialogMostPathUnits) continue;
        std::vector<HostFolderMatch> matches;
        if (host_list_folder_matching(folder, wide, &matches) != 0) continue;
        for (const HostFolderMatch& m : matches) {
          char name[kMostNameBytes + 1];
          if (m.folder == 0 && host_listing_folder_name(m.long_name.c_str(), m.short_name.c_str(), name) != 0)
            host_listing_add(listing, name);
        }
      }
      host_free(wide);
    }
  }
  std::vector<std::string> rests;
  host_data_zip_names(&rests);
  for (const std::string& rest : rests) {
    if (host_listing_zip_name(rest.c_str(), pattern) != 0) host_listing_add(listing, rest.c_str());
  }
}

void host_file_dialog_template(DialogTemplate* t) {
  // Pop-up, caption, system menu, modal frame, centred, with a font.
  dialog_template_begin(t, 0x80C808C0, 0, 0, 180, 130, u"", 9, u"Segoe UI");
  // Child, visible, border, tab stop, upper case, automatic horizontal scroll.
  dialog_template_add_control(t, 0x50810088, 7, 7, 166, 13, kFileDialogEditId, kDialogClassEdit, u"");
  // Child, visible, border, vertical scroll, tab stop, notifying, sorted.
  dialog_template_add_control(t, 0x50A10003, 7, 25, 166, 78, kFileDialogListId, kDialogClassListBox, u"");
  dialog_template_add_control(t, 0x50010001, 66, 108, 50, 15, 1, kDialogClassButton, u"OK");
  dialog_template_add_control(t, 0x50010000, 123, 108, 50, 15, 2, kDialogClassButton, u"Cancel");
}

int32_t host_file_dialog_accept(const char16_t* text, char* name_out) {
  char name[kMostNameBytes + 1];
  size_t n = 0;
  for (; text[n] != 0; ++n) {
    if (n >= kMostNameBytes) return 0;
    const int32_t byte = host_char_to_cp1252(text[n]);
    if (byte < 33 || byte > 126) return 0;
    name[n] = static_cast<char>(byte);
  }
  if (n == 0) return 0;
  name[n] = 0;
  std::memcpy(name_out, name, n + 1);
  return 1;
}

int32_t host_file_dialog_shown(int32_t mode, const char* caption, const char* default_extension, char* name_out) {
  host_remember_saved_name(nullptr);
  const int32_t screen = host_file_screen_loop(mode, name_out);
  if (screen != -1) return screen;
  char chosen[kMostNameBytes + 1] = {};
  if (host_file_dialog_window(host_window_handle(), mode != 0 ? 1 : 0, caption, default_extension, chosen) == 0) return 0;
  std::memcpy(name_out, chosen, sizeof chosen);
  return 1;
}

int32_t host_file_replace_confirm(const char* name) { return host_replace_question(name, ask_with_box); }

void host_remember_saved_name(const char* name) {
  std::memset(g_remembered, 0, sizeof g_remembered);
  if (name != nullptr) std::strncpy(g_remembered, name, kMostNameBytes);
}

int32_t host_replace_question(const char* name, int32_t (*ask)(const char16_t* text)) {
  // The remembered name answers one question only: whatever is asked next, it is gone.
  const bool confirmed = g_remembered[0] != 0 && fold_equal(g_remembered, name);
  host_remember_saved_name(nullptr);
  if (confirmed) return 1;
  char text[kMostQuestionBytes + 1];
  std::snprintf(text, sizeof text, "%s already exists.\nDo you want to replace it?", name);
  char16_t* wide = host_to_wide(text, 1252);
  if (wide == nullptr) return 0;
  const int32_t answer = ask(wide);
  host_free(wide);
  return answer != 0 ? 1 : 0;
}
