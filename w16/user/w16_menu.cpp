// Menu records: the fixed table, the MENU resource reader, the system menu, the lookups and the
// Win16 menu functions. Menu handles come from the window handle table, so a menu handle never
// equals a living window's.
#include "w16/user/w16_menu.h"

#include <algorithm>
#include <cstring>

#include "machine/vm_fault.h"
#include "w16/kernel/w16_ne.h"
#include "w16/user/w16_window.h"
#include "w16/w16_imports.h"

namespace {

// A zero handle marks a free slot, and a menu is found by scanning for its handle. Popup items
// hold their child's handle in id, so a menu tree is a set of these records linked by handle.
W16Menu g_menus[kW16MenuMax];
uint32_t g_serial = 0;
uint16_t g_system_menu = 0;

void bump() { ++g_serial; }

// Clearing the whole buffer and copying one byte less than its size keeps the last byte NUL, even
// for text that is too long.
void set_text(W16MenuItem* item, const char* text) {
  std::memset(item->text, 0, sizeof item->text);
  std::strncpy(item->text, text, kW16MenuItemTextSize - 1);
}

bool separator(const W16MenuItem& item) { return (item.flags & kW16MfSeparator) != 0; }

// One item list and the lists of its popups; 0 on any fault of the bytes.
uint16_t parse_list(const uint8_t* bytes, uint32_t length, uint32_t* pos, int32_t depth) {
  if (depth > kW16MenuDepthMax) return 0;
  W16Menu* m = w16_menu_alloc();
  if (m == nullptr) return 0;
  const uint16_t handle = m->handle;
  // The clamp keeps the unsigned subtraction from wrapping when the start lies past the end.
  if (length - std::min(*pos, length) < 2) return 0;
  while (length - *pos >= 2) {
    m = w16_menu_record(handle);
    if (m == nullptr || m->count >= kW16MenuItemMax) return 0;
    W16MenuItem& item = m->items[m->count];
    const uint16_t raw = static_cast<uint16_t>(bytes[*pos] | bytes[*pos + 1] << 8);
    *pos += 2;
    // The end bit only closes the list while reading, so it isn't stored.
    item.flags = static_cast<uint16_t>(raw & ~kW16MfEnd);
    item.id = 0;
    // A popup entry has no id word; its text follows the flags directly.
    if ((raw & kW16MfPopup) == 0) {
      if (length - *pos < 2) return 0;
      item.id = static_cast<uint16_t>(bytes[*pos] | bytes[*pos + 1] << 8);
      *pos += 2;
    }
    uint32_t n = 0;
    std::memset(item.text, 0, sizeof item.text);
    for (;;) {
      if (*pos >= length) return 0;
      const uint8_t c = bytes[(*pos)++];
      if (c == 0) break;
      // Text too long for the buffer is cut but still read to its NUL, so the position lands on
      // the next item.
      if (n < kW16MenuItemTextSize - 1) item.text[n++] = static_cast<char>(c);
    }
    // A plain item with id 0 and empty text becomes a separator: the five bytes 00 00 00 00 00
    // give one.
    if ((raw & kW16MfPopup) == 0 && item.id == 0 && n == 0) item.flags |= kW16MfSeparator;
    // The item is counted before its popup is read, and index keeps its place for the handle that
    // the recursive call returns.
    const int32_t index = m->count++;
    if ((raw & kW16MfPopup) != 0) {
      const uint16_t popup = parse_list(bytes, length, pos, depth + 1);
      if (popup == 0) return 0;
      // The record may have moved under us only in name: the table is fixed, the pointer stays.
      w16_menu_record(handle)->items[index].id = popup;
    }
    // Tested after the popup has been read, because a last item that is itself a popup still has
    // its child list behind it.
    if ((raw & kW16MfEnd) != 0) return handle;
  }
  // The bytes ran out before an item with the end bit, which counts as a fault.
  return 0;
}

}  // namespace

void w16_menu_reset() {
  std::memset(g_menus, 0, sizeof g_menus);
  g_system_menu = 0;
  // The serial counts on instead of restarting, so a value remembered before the reset no longer
  // matches.
  bump();
}

W16Menu* w16_menu_record(uint16_t menu) {
  // Without this test, 0 would match the first free slot.
  if (menu == 0) return nullptr;
  for (W16Menu& m : g_menus) {
    if (m.handle == menu) return &m;
  }
  return nullptr;
}

W16Menu* w16_menu_alloc() {
  for (W16Menu& m : g_menus) {
    if (m.handle != 0) continue;
    const uint16_t handle = w16_window_handle_alloc();
    if (handle == 0) return nullptr;
    // Destroying a menu clears only its handle, so the old count and items are still in the slot.
    std::memset(&m, 0, sizeof m);
    m.handle = handle;
    bump();
    return &m;
  }
  // A full table faults; null is returned only when no window handle could be had.
  vm_fault(kVmFaultUnsupported, 0, kW16MenuTooManyText);
}

void w16_menu_destroy(uint16_t menu) {
  W16Menu* m = w16_menu_record(menu);
  if (m == nullptr) return;
  // The handle goes first, so a popup naming its own menu ends the walk.
  m->handle = 0;
  bump();
  // The count and items stay readable after the handle is cleared, since nothing in this walk
  // allocates a record that could reuse the slot.
  for (int32_t i = 0; i < m->count; ++i) {
    if ((m->items[i].flags & kW16MfPopup) != 0) w16_menu_destroy(m->items[i].id);
  }
  w16_window_handle_free(menu);
}

uint16_t w16_menu_parse(const uint8_t* bytes, uint32_t length, uint32_t pos) {
  const uint16_t handle = parse_list(bytes, length, &pos, 0);
  return handle;
}

uint16_t w16_load_menu(uint16_t, uint32_t menu_name, uint16_t* out) {
  // Values from 0x10000 up are far pointers to a name; only numeric ids are looked up.
  if (menu_name >= 0x10000) vm_fault(kVmFaultUnsupported, menu_name, kW16MenuByStringText);
  const NeModule* module = ne_module();
  const NeResource* r =
      module != nullptr ? ne_find_resource(module, kW16RtMenu, static_cast<uint16_t>(menu_name)) : nullptr;
  // Items start at offset 4, so 6 bytes is the least that holds a first flags word.
  const uint8_t* data = r != nullptr && r->length > 5 ? ne_resource_data(module, r) : nullptr;
  if (data == nullptr) vm_fault(kVmFaultUnsupported, menu_name, kW16MenuNoResourceText);
  const uint16_t handle = w16_menu_parse(data, r->length, 4);
  if (handle == 0) vm_fault(kVmFaultUnsupported, menu_name, kW16MenuUnreadableText);
  *out = handle;
  return handle;
}

uint16_t w16_menu_load_class_menu(uint16_t instance, uint32_t menu_name) {
  uint16_t handle = 0;
  return w16_load_menu(instance, menu_name, &handle);
}

// By position, only this menu is looked at, and popups and separators can be returned. By command,
// the search goes depth first through the popups and the first match wins; a popup item itself
// never matches. The depth limit also ends a walk through menus that contain each other.
W16MenuItem* w16_menu_item_find(uint16_t menu, int32_t item, uint32_t flags, int32_t depth) {
  if (depth > kW16MenuDepthMax) return nullptr;
  W16Menu* m = w16_menu_record(menu);
  if (m == nullptr) return nullptr;
  if ((flags & kW16MfByPosition) != 0) return item >= 0 && item < m->count ? &m->items[item] : nullptr;
  const auto command = static_cast<uint16_t>(item);
  for (int32_t i = 0; i < m->count; ++i) {
    W16MenuItem& it = m->items[i];
    if ((it.flags & kW16MfPopup) != 0) {
      if (W16MenuItem* found = w16_menu_item_find(it.id, item, flags, depth + 1)) return found;
    } else if (!separator(it) && it.id == command) {
      return &it;
    }
  }
  return nullptr;
}

int32_t w16_menu_item_flags(uint16_t menu, int32_t item, uint32_t flags) {
  const W16MenuItem* it = w16_menu_item_find(menu, item, flags, 0);
  // Flags are 16 bits wide, so -1 can't be mistaken for a real value.
  return it != nullptr ? it->flags : -1;
}

const char* w16_menu_item_text_at(uint16_t menu, int32_t item, uint32_t flags) {
  const W16MenuItem* it = w16_menu_item_find(menu, item, flags, 0);
  return it != nullptr ? it->text : nullptr;
}

int32_t w16_menu_item_id(uint16_t menu, int32_t position) {
  const W16Menu* m = w16_menu_record(menu);
  // For a popup item this is the handle of the child menu, not a command.
  return m != nullptr && position >= 0 && position < m->count ? m->items[position].id : -1;
}

int32_t w16_menu_item_count(uint16_t menu) {
  const W16Menu* m = w16_menu_record(menu);
  return m != nullptr ? m->count : -1;
}

int32_t w16_menu_item_info(uint16_t menu, int32_t position, uint16_t* flags, uint16_t* id, char* text,
                           int32_t size) {
  const W16Menu* m = w16_menu_record(menu);
  if (m == nullptr || position < 0 || position >= m->count) return 0;
  const W16MenuItem& it = m->items[position];
  *flags = it.flags;
  *id = it.id;
  if (text != nullptr && size > 0) {
    // One byte is kept for the NUL: "Move" with size 4 comes back as "Mov".
    const auto n = static_cast<int32_t>(std::min<size_t>(std::strlen(it.text), static_cast<size_t>(size - 1)));
    std::memcpy(text, it.text, static_cast<size_t>(n));
    text[n] = '\0';
  }
  return 1;
}

// Finds the bar entry that leads to a command. A command directly in the bar gives popup 0. One
// nested deeper still reports the bar's own popup and position: found two levels below bar item 1,
// it gives that item's id and 1.
int32_t w16_menu_command_popup(uint16_t bar, uint16_t command, uint16_t* popup, int32_t* position) {
  const W16Menu* m = w16_menu_record(bar);
  if (m == nullptr) return 0;
  for (int32_t i = 0; i < m->count; ++i) {
    const W16MenuItem& it = m->items[i];
    if ((it.flags & kW16MfPopup) == 0) {
      if (!separator(it) && it.id == command) {
        *popup = 0;
        *position = i;
        return 1;
      }
      continue;
    }
    const W16Menu* p = w16_menu_record(it.id);
    if (it.id == 0 || p == nullptr) continue;
    for (int32_t j = 0; j < p->count; ++j) {
      const W16MenuItem& sub = p->items[j];
      const bool plain = (sub.flags & kW16MfPopup) == 0 && !separator(sub) && sub.id == command;
      // The search starts at depth 2 because the bar is level 0 and its popup level 1, which keeps
      // the same limit as a search from the bar.
      const bool below = (sub.flags & kW16MfPopup) != 0 && w16_menu_item_find(sub.id, command, 0, 2) != nullptr;
      if (plain || below) {
        *popup = it.id;
        *position = i;
        return 1;
      }
    }
  }
  return 0;
}

int32_t w16_menu_command_state(uint16_t menu, uint16_t command) {
  const W16MenuItem* it = w16_menu_item_find(menu, command, 0, 0);
  return it != nullptr ? it->flags & (kW16MfGrayed | kW16MfDisabled) : -1;
}

uint32_t w16_menu_serial() { return g_serial; }

// One record serves all windows and is refilled on each call, so the handle usually stays the same
// while the items follow the style passed last. A new record is taken when the old one is gone.
uint16_t w16_system_menu(uint32_t style, int32_t dialog_frame) {
  W16Menu* m = w16_menu_record(g_system_menu);
  if (m == nullptr) {
    m = w16_menu_alloc();
    if (m == nullptr) return 0;
    g_system_menu = m->handle;
  }
  m->count = 0;
  // Separator rows never go through set_text, so their text is empty only because of this
  // clearing.
  std::memset(m->items, 0, sizeof m->items);
  const bool minimised = (style & kWsMinimize) != 0;
  // Minimised wins when both style bits are set.
  const bool maximised = !minimised && (style & kWsMaximize) != 0;
  const bool normal = !minimised && !maximised;
  const bool sizable = (style & kWsThickFrame) != 0;
  struct Row {
    uint16_t id;
    const char* text;
    bool grayed;
    bool dialog_row;
  };
  // The third column grays the row. A maximised window with a thick frame and both boxes has Move,
  // Size and Maximize grayed, and Restore and Minimize live.
  const Row rows[] = {
      {kScRestore, "&Restore", normal, false},
      {kScMove, "&Move", maximised, true},
      {kScSize, "&Size", !sizable || minimised || maximised, false},
      {kW16ScMinimize, "Mi&nimize", (style & kWsMinimizeBox) == 0 || minimised, false},
      {kScMaximize, "Ma&ximize", (style & kWsMaximizeBox) == 0 || maximised, false},
      {0, nullptr, false, false},
      {kScClose, "&Close\tAlt+F4", false, true},
      {0, nullptr, false, false},
      {kW16ScTaskList, "S&witch To...\tCtrl+Esc", false, false},
  };
  // A dialog frame with no thick frame and neither box keeps just Move and Close; the separators
  // are dropped too.
  const bool dialog_only =
      dialog_frame != 0 && (style & (kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox)) == 0;
  for (const Row& row : rows) {
    if (dialog_only && !row.dialog_row) continue;
    W16MenuItem& it = m->items[m->count++];
    it.id = row.id;
    if (row.text == nullptr) {
      it.flags = kW16MfSeparator;
    } else {
      it.flags = row.grayed ? kW16MfGrayed : 0;
      set_text(&it, row.text);
    }
  }
  return m->handle;
}

// The flags carry both the way to find the item and its new check state. The result is the
// previous state, or -1 when there is no such item.
int16_t CheckMenuItem(uint16_t menu, uint16_t item, uint16_t flags) {
  W16MenuItem* it = w16_menu_item_find(menu, item, flags, 0);
  if (it == nullptr) return -1;
  const uint16_t old = it->flags & kW16MfChecked;
  const uint16_t now = flags & kW16MfChecked;
  // The serial moves only on a real change, so repeating a call doesn't make the menu look
  // altered.
  if (old != now) {
    it->flags = static_cast<uint16_t>((it->flags & ~kW16MfChecked) | now);
    bump();
  }
  return static_cast<int16_t>(old);
}

int16_t EnableMenuItem(uint16_t menu, uint16_t item, uint16_t flags) {
  constexpr uint16_t kBits = kW16MfGrayed | kW16MfDisabled;
  W16MenuItem* it = w16_menu_item_find(menu, item, flags, 0);
  if (it == nullptr) return -1;
  // Both bits are replaced together: flags of 0 on a grayed item enable it and return
  // kW16MfGrayed.
  const uint16_t old = it->flags & kBits;
  const uint16_t now = flags & kBits;
  if (old != now) {
    it->flags = static_cast<uint16_t>((it->flags & ~kBits) | now);
    bump();
  }
  return static_cast<int16_t>(old);
}

int16_t ModifyMenu(uint16_t menu, uint16_t position, uint16_t flags, uint16_t id, FarPtr item) {
  W16MenuItem* it = w16_menu_item_find(menu, position, flags, 0);
  if (it == nullptr) return 0;
  // Checked before the first write, so the item is still whole when this faults.
  if ((flags & (kW16MfBitmap | kW16MfOwnerDraw)) != 0) vm_fault(kVmFaultUnsupported, flags, kW16MenuBitmapText);
  it->id = id;
  // The position bit only chose the item and the end bit belongs to the resource format, so
  // neither is stored.
  it->flags = static_cast<uint16_t>(flags & ~(kW16MfByPosition | kW16MfEnd));
  std::memset(it->text, 0, sizeof it->text);
  // A separator or a null pointer leaves the text empty.
  if ((flags & kW16MfSeparator) == 0 && item != 0) vm_read_string(item, it->text, kW16MenuItemTextSize);
  bump();
  return 1;
}

void DrawMenuBar(uint16_t window) { w16_draw_frame(window); }
