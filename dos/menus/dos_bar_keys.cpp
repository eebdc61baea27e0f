// The core's menus as the DOS menu bar reads them: its window, a popup's first command and the
// mnemonic letters that choose a command, which the accelerator answer gives the input routing.
#include <cstring>

#include "dos/core/dos_engine.h"
#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_routing_answers.h"
#include "present/core_snapshot.h"

namespace {

// Answers two kinds of request by walking the core's menu items through core_menu_item.
// dos_preskin_accelerators finds the main window, goes over its bar and lets the first item with a
// given letter own it. A request of 100 or more is a command, searched for by recursion through
// nested popups. A smaller one is compared with the hundreds of each popup's first command.
// Nothing is kept between calls.
constexpr int32_t kDosBarKeysItems = 64;
constexpr uint16_t kDosBarKeysSeparator = 0x0800;
constexpr uint16_t kDosBarKeysPopup = 0x0010;
constexpr uint16_t kDosBarKeysGrayed = 0x0003;

// The item's mnemonic folded to lower case, 0 when it has none or it is not a letter.
char dos_bar_keys_letter(const CoreMenuItem& item) {
  if (item.underline < 0 || item.underline > kCoreMenuTextMax) return 0;
  const char c = item.label[item.underline];
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c >= 'a' && c <= 'z' ? c : 0;
}

// The path's length, 0 none, -1 when the command was found but cannot be reached by its letters.
int32_t dos_bar_keys_path(uint16_t menu, uint16_t command, char* out, int32_t depth, int32_t capacity,
                          int32_t level) {
  if (level > 4) return 0;
  CoreMenuItem item;
  for (int32_t i = 0; i < kDosBarKeysItems && core_menu_item(menu, i, &item); ++i) {
    if ((item.flags & kDosBarKeysSeparator) != 0) continue;
    const char letter = dos_bar_keys_letter(item);
    // The letter must belong to this item alone among the menu's items that are not separators,
    // grayed ones included, or it cannot name one item.
    const bool unique = letter != 0 && dos_menu_letter_unique(menu, i, letter);
    if ((item.flags & kDosBarKeysPopup) != 0) {
      // A popup without a unique letter is passed over with all it holds, so a command found only
      // there gives 0, not -1.
      if (!unique) continue;
      if (depth >= capacity) return 0;
      out[depth] = letter;
      const int32_t found = dos_bar_keys_path(item.id, command, out, depth + 1, capacity, level + 1);
      // A -1 from below also ends the search, so a later item with the same command is not tried.
      if (found != 0) return found;
      continue;
    }
    if (item.id != command) continue;
    if (!unique || (item.flags & kDosBarKeysGrayed) != 0 || depth >= capacity) return -1;
    out[depth] = letter;
    return depth + 1;
  }
  return 0;
}

}  // namespace

uint16_t dos_preskin_main_window() {
  for (uint16_t w = core_first_child(core_desktop_window()); w != 0; w = core_next_sibling(w)) {
    W16WindowInfo info;
    if (core_window_info(w, &info) && info.shown && info.menu != 0) return w;
  }
  return 0;
}

uint16_t dos_menu_first_command(uint16_t menu) {
  CoreMenuItem item;
  // Nested popups are skipped, not entered, so a menu holding nothing but popups gives 0.
  for (int32_t i = 0; i < kDosBarKeysItems && core_menu_item(menu, i, &item); ++i)
    if ((item.flags & (kDosBarKeysSeparator | kDosBarKeysPopup)) == 0) return item.id;
  return 0;
}

int32_t dos_menu_letter_unique(uint16_t menu, int32_t index, char letter) {
  CoreMenuItem item;
  for (int32_t i = 0; i < kDosBarKeysItems && core_menu_item(menu, i, &item); ++i)
    if (i != index && (item.flags & kDosBarKeysSeparator) == 0 && dos_bar_keys_letter(item) == letter) return 0;
  return 1;
}

int32_t dos_menu_key_path(uint16_t menu, uint16_t command, char* out, int32_t depth, int32_t capacity, int32_t level) {
  const int32_t n = dos_bar_keys_path(menu, command, out, depth, capacity, level);
  return n > 0 ? n : 0;
}

int32_t dos_preskin_accelerators(DosEngine*, int32_t what, uint8_t* out, int32_t capacity) {
  const uint16_t window = dos_preskin_main_window();
  if (window == 0 || capacity <= 0 || out == nullptr) return 0;
  uint16_t bar = 0;
  Rect16 bar_rect, rects[kDosBarItems];
  const int32_t count = core_menu_bar_items(window, &bar, &bar_rect, rects, kDosBarItems);
  bool used[26] = {};
  CoreMenuItem item;
  for (int32_t i = 0; i < count && core_menu_item(bar, i, &item); ++i) {
    const char letter = dos_bar_keys_letter(item);
    if (letter == 0) continue;
    const bool taken = used[letter - 'a'];
    // Items that are not popups claim their letter too, so a later popup with the same letter is
    // never answered.
    used[letter - 'a'] = true;
    if (taken || (item.flags & kDosBarKeysPopup) == 0) continue;
    if (what >= 100) {
      // The search may write letters before it fails, so it works in a local buffer and out
      // changes only on success.
      char path[8];
      const int32_t n = capacity < 8 ? capacity : 8;
      path[0] = letter;
      const int32_t length = dos_menu_key_path(item.id, static_cast<uint16_t>(what), path, 1, n, 1);
      if (length == 0) continue;
      std::memcpy(out, path, static_cast<size_t>(length));
      return length;
    }
    // A first command of 305 answers a request for 3.
    if (dos_menu_first_command(item.id) / 100 == what) {
      out[0] = static_cast<uint8_t>(letter);
      return 1;
    }
  }
  return 0;
}
