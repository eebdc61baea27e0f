/*
 * Walks the shown windows from the desktop down and rebuilds one shared state of layers, radio
 * buttons and the menu bar. chrome_window_scan is the way in: it collects the layers with their
 * radio buttons, then links each button to its parent and column, works out hover and focus, and
 * reads the menu bar last. The point and hover queries read that state afterwards, so a layer
 * number holds only until the next scan numbers the layers again.
 */
#include "modern/chrome/chrome_scan.h"

#include <cstring>

#include "modern/chrome/chrome_canvas.h"
#include "modern/pack/pack_reader.h"
#include "present/core_snapshot.h"
#include "w16/user/w16_menu.h"

ChromeScanState chrome_scan_state;

namespace {

constexpr int32_t kChromeScanDepth = 16;
constexpr uint16_t kChromeMfGreyed = 0x0001;
constexpr uint16_t kChromeMfSeparator = 0x0800;

Rect chrome_scan_rect(const W16Rect& r) { return Rect{r.left, r.top, r.right, r.bottom}; }

// Cuts the text to size - 1 characters and ends it with a zero, so size has to be at least 1.
void chrome_scan_copy(char* out, int32_t size, const char* text) {
  int32_t n = 0;
  for (; n < size - 1 && text[n] != 0; ++n) out[n] = text[n];
  out[n] = 0;
}

// Folds only A to Z. Both strings must end together, so a mere beginning such as "Random" does not
// match.
bool chrome_scan_is_radio_class(const char* name) {
  static constexpr char kRadio[] = "randomradio";
  int32_t i = 0;
  for (; name[i] != 0 && kRadio[i] != 0; ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != kRadio[i]) return false;
  }
  return name[i] == 0 && kRadio[i] == 0;
}

// The "&" rule of menu and label texts: "&&" is one "&", a lone "&" is dropped. Advances *p past
// what it read; 0 when nothing is to be stored.
char chrome_scan_take(const char** p) {
  const char c = **p;
  ++*p;
  if (c != '&') return c;
  if (**p == '&') {
    ++*p;
    return '&';
  }
  return 0;
}

// Takes the first shown top-level "QOR" window that has menu items and stops there. It relies on
// the caller having cleared the bar, since an item that can't be read keeps its empty text.
void chrome_scan_menu_bar() {
  ChromeMenuBar& bar = chrome_scan_state.menu_bar;
  for (uint16_t top = core_first_child(core_desktop_window()); top != 0; top = core_next_sibling(top)) {
    W16WindowInfo info;
    if (core_window_info(top, &info) == 0 || info.shown == 0 || std::strcmp(info.class_name, "QOR") != 0) continue;
    uint16_t menu = 0;
    Rect16 bar_rect{};
    Rect16 rects[kChromeMenuItems];
    const int32_t count = core_menu_bar_items(top, &menu, &bar_rect, rects, kChromeMenuItems);
    if (count <= 0) continue;
    bar.count = count;
    bar.bar = chrome_scan_rect(bar_rect);
    for (int32_t i = 0; i < count; ++i) {
      bar.items[i] = chrome_scan_rect(rects[i]);
      CoreMenuItem item;
      if (core_menu_item(menu, i, &item) == 0) continue;
      chrome_menu_text_upper(item.text, bar.texts[i], 32);
      bar.grey[i] = (item.flags & (kChromeMfGreyed | kW16MfDisabled)) != 0 ? 1 : 0;
      if ((item.flags & kW16MfPopup) == 0) continue;
      CoreMenuItem sub;
      // A popup item's id serves as the handle of its submenu. The first entry there that is
      // neither separator nor popup decides the title: command 305 gives 305 / 100 = 3, "ORDERS".
      // Without a name for it, the item's own upper-cased text stays.
      for (int32_t k = 0; k < 64 && core_menu_item(item.id, k, &sub) != 0; ++k) {
        if ((sub.flags & (kChromeMfSeparator | kW16MfPopup)) != 0) continue;
        if (const char* name = chrome_menu_name(sub.id)) chrome_scan_copy(bar.texts[i], 32, name);
        break;
      }
    }
    // The open item is found by the middle of the highlighted rectangle, not by the selection
    // number. A selection of 0xFFFF reads as -1 and means none, which leaves open_item at -1.
    W16MenuState state;
    if (core_menu_state(&state) != 0 && state.owner == top && state.levels[0].system_menu == 0 &&
        static_cast<int16_t>(state.levels[0].selection) >= 0) {
      const W16Rect& hi = state.levels[0].selected_rect;
      const int32_t x = (hi.left + hi.right) / 2;
      for (int32_t i = 0; i < count; ++i)
        if (bar.items[i].x0 <= x && x < bar.items[i].x1) {
          bar.open_item = i;
          break;
        }
    }
    return;
  }
}

}  // namespace

void chrome_menu_text_upper(const char* text, char* out, int32_t size) {
  if (size <= 0) return;
  int32_t n = 0;
  const char* p = text;
  while (*p != 0 && *p != '\t' && n < 31 && n < size - 1) {
    auto c = static_cast<uint8_t>(chrome_scan_take(&p));
    if (c == 0) continue;
    // Latin-1 small letters lie 32 above their capitals, so 0xE9 becomes 0xC9. 0xF7 is the
    // division sign and 0xFF has no capital in that set, so both stay as they are.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE)) c = static_cast<uint8_t>(c - 32);
    out[n++] = static_cast<char>(c);
  }
  out[n] = 0;
}

// Drops spaces at both ends and whatever follows a tab: "  &Easy " becomes "Easy".
void chrome_label_text(const char* text, char* out, int32_t size) {
  if (size <= 0) return;
  const char* p = text;
  while (*p == ' ') ++p;
  int32_t n = 0;
  while (*p != 0 && *p != '\t' && n < size - 1) {
    const char c = chrome_scan_take(&p);
    if (c != 0) out[n++] = c;
  }
  while (n > 0 && out[n - 1] == ' ') --n;
  out[n] = 0;
}

const char* chrome_menu_name(int32_t command_id) {
  switch (command_id / 100) {
    case 1: return "GAME";
    case 3: return "ORDERS";
    case 4: return "ADVISORS";
    case 5: return "WORLD";
    case 6: return "QORLEXICON";
    default: return nullptr;
  }
}

// Boxes of one parent starting at x 20 and ending at 90 and 120 both get 120. out needs room for
// count entries.
void chrome_group_extent(const ChromeRadio* radios, int32_t count, int32_t* out) {
  for (int32_t i = 0; i < count; ++i) {
    out[i] = radios[i].window.x1;
    for (int32_t k = 0; k < count; ++k)
      if (radios[k].parent == radios[i].parent && radios[k].window.x0 == radios[i].window.x0 &&
          radios[k].window.x1 > out[i])
        out[i] = radios[k].window.x1;
  }
}

// A hidden or unreadable window returns before its children are visited, so its whole subtree is
// left out. Since a window is stored after its children, a full table loses the outer windows
// first.
void chrome_collect_windows(uint16_t window, uint16_t first_top_level, int32_t depth, uint16_t top_level) {
  ChromeScanState& s = chrome_scan_state;
  W16WindowInfo info;
  if (depth > kChromeScanDepth || core_window_info(window, &info) == 0 || info.shown == 0) return;
  for (uint16_t child = core_first_child(window); child != 0; child = core_next_sibling(child))
    chrome_collect_windows(child, first_top_level, depth + 1, top_level);
  if (s.layer_count >= kChromeMaxLayers) return;
  const int32_t n = s.layer_count++;
  ChromeLayer& l = s.layers[n];
  // The slot may still hold a window from the last scan, whose longer texts would otherwise
  // survive behind the new ones.
  std::memset(&l, 0, sizeof l);
  l.window = chrome_scan_rect(info.window_rect);
  l.client = chrome_scan_rect(info.client_rect);
  l.caption = chrome_scan_rect(info.frame_rects[1]);
  l.system_box = chrome_scan_rect(info.frame_rects[2]);
  l.minimize_box = chrome_scan_rect(info.frame_rects[3]);
  l.maximize_box = chrome_scan_rect(info.frame_rects[4]);
  chrome_scan_copy(l.class_name, sizeof l.class_name, info.class_name);
  chrome_scan_copy(l.text, sizeof l.text, info.text);
  l.topmost = window == first_top_level ? 1 : 0;
  l.top_level = top_level;
  s.handles[n] = window;
  if (!chrome_scan_is_radio_class(info.class_name) || s.radio_count >= kChromeMaxRadios) return;
  ChromeRadio& r = s.radios[s.radio_count++];
  std::memset(&r, 0, sizeof r);
  r.window = r.hit = l.window;
  r.own_layer = n;
  // The parent is stored after its children and has no number yet; chrome_window_scan fills this
  // in once the walk is done.
  r.parent_layer = -1;
  r.handle = window;
  r.parent = info.parent;
  r.enabled = info.enabled != 0 ? 1 : 0;
  uint16_t word = 0;
  r.checked = core_window_word(window, 0, &word) != 0 && word != 0 ? 1 : 0;
  chrome_label_text(info.text, r.label, sizeof r.label);
}

// Without a pack nothing is touched, so the previous scan and its generation stay in force.
void chrome_window_scan() {
  if (pack_get() == nullptr) return;
  ChromeScanState& s = chrome_scan_state;
  // The caption and dialog answers kept in chrome_scene.cpp are tied to this number; raising it
  // makes them be checked again.
  ++s.generation;
  s.layer_count = 0;
  s.radio_count = 0;
  std::memset(&s.menu_bar, 0, sizeof s.menu_bar);
  // The cleared value 0 would mean that the first item is open.
  s.menu_bar.open_item = -1;
  const uint16_t desktop = core_desktop_window();
  if (desktop != 0) {
    const uint16_t first = core_first_child(desktop);
    for (uint16_t child = first; child != 0; child = core_next_sibling(child))
      chrome_collect_windows(child, first, 0, child);
  }
  if (s.radio_count > 0) {
    int32_t extent[kChromeMaxRadios];
    chrome_group_extent(s.radios, s.radio_count, extent);
    for (int32_t i = 0; i < s.radio_count; ++i) {
      ChromeRadio& r = s.radios[i];
      r.hit.x1 = extent[i];
      // A parent that found no room among the layers leaves parent_layer at -1.
      for (int32_t k = 0; k < s.layer_count; ++k)
        if (s.handles[k] == r.parent) {
          r.parent_layer = k;
          break;
        }
    }
    chrome_update_hover();
  }
  chrome_scan_menu_bar();
}

// Right and bottom edges are exclusive, so a point on a shared border belongs to one window only;
// -1 when no layer holds it.
int32_t chrome_layer_at(int32_t x, int32_t y) {
  const ChromeScanState& s = chrome_scan_state;
  for (int32_t i = 0; i < s.layer_count; ++i) {
    const Rect& w = s.layers[i].window;
    if (x >= w.x0 && x < w.x1 && y >= w.y0 && y < w.y1) return i;
  }
  return -1;
}

// Tests every second pixel in both directions, so a cover one pixel wide can slip through, and an
// empty rectangle gives 1. A tag of kind 5 whose element number is 32 or more also counts as a
// cover.
int32_t chrome_rect_inside_layer(Rect r, int32_t n) {
  for (int32_t y = r.y0; y < r.y1; y += 2)
    for (int32_t x = r.x0; x < r.x1; x += 2) {
      if (chrome_layer_at(x, y) != n) return 0;
      const uint32_t tag = chrome_tag_source(x, y);
      if ((tag >> 29) == 5 && ((tag >> 23) & 0x3F) >= 32) return 0;
    }
  return 1;
}

// Hover needs the pointer on the button's own layer, not merely inside the widened hit rectangle,
// and a disabled button never has it. The new values are stored as they are compared, so a second
// call with nothing moved returns 0.
int32_t chrome_update_hover() {
  ChromeScanState& s = chrome_scan_state;
  int32_t x = 0, y = 0;
  core_pointer_pos(&x, &y);
  const uint16_t focus = core_focus_window();
  const int32_t under = chrome_layer_at(x, y);
  int32_t changed = 0;
  for (int32_t i = 0; i < s.radio_count; ++i) {
    ChromeRadio& r = s.radios[i];
    const int32_t hover = r.enabled != 0 && r.own_layer == under ? 1 : 0;
    const int32_t has_focus = r.handle == focus ? 1 : 0;
    if (hover != r.hover || has_focus != r.focus) changed = 1;
    r.hover = hover;
    r.focus = has_focus;
  }
  return changed;
}

int32_t chrome_any_radio_changed() {
  return chrome_scan_state.radio_count > 0 && pack_get() != nullptr && chrome_update_hover() != 0 ? 1 : 0;
}
