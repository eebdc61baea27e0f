// The class table, the window table and its records, the window-manager globals, the reset
// that builds the desktop and the built-in classes, RegisterClass, and the window routines
// that GDI's window DCs ask.
#include "w16/user/w16_window.h"

#include <cstring>

#include "host/host_api.h"
#include "machine/vm_memory.h"
#include "w16/gdi/w16_dc.h"
#include "w16/gdi/w16_font.h"
#include "w16/gdi/w16_screen.h"
#include "w16/kernel/w16_handles.h"
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_dispatch.h"
#include "w16/user/w16_movesize.h"
#include "w16/user/w16_place.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_tree.h"
#include "w16/user/w16_visrgn.h"
#include "w16/user/w16_frame_state.h"
#include "w16/w16_adapters.h"
#include "w16/w16_stubs.h"

// The reset replaces this record as a whole and carries over only generation, so handles and
// serials taken before it must not be kept.
W16WindowManager w16_wm;

namespace {
W16Class g_classes[kW16ClassCapacity];
// Indexed by the slot g_handles gives for a handle. A slot stays null between the allocation of
// the handle and w16_window_attach_record.
W16Window* g_windows[kW16WindowHandleCount];
W16HandleTable g_handles;

int32_t window_slot_of(uint16_t handle) { return w16_handle_slot(&g_handles, handle); }

// Frees the storage the record owns and the record itself. It does not clear the table slot, so
// both callers do that straight afterwards.
void free_record(W16Window* w) {
  host_free(w->extra);
  host_free(w->text);
  host_free(w->update_region);
  host_free(w);
}

// The arguments of one w16_register_class call; the class fields not listed here, such as cursor
// and background, stay zero for these classes.
struct BuiltinClass {
  const char* name;
  uint16_t style;
  uint32_t proc;
  uint16_t window_extra;
  uint32_t kind;
};
// The order is behaviour: class atoms are 0xC000 + index.
constexpr BuiltinClass kBuiltinClasses[] = {
    {"#32770", 0x0008, kW16ProcDialog, 30, kW16ClassDialog},
    {"BUTTON", 0x000B, kW16ProcControl, 0, kW16ClassControl},
    {"EDIT", 0x0008, kW16ProcControl, 0, kW16ClassControl},
    {"STATIC", 0, kW16ProcControl, 0, kW16ClassControl},
    {"LISTBOX", 0x0008, kW16ProcControl, 0, kW16ClassControl},
    {"SCROLLBAR", 0x0008, kW16ProcControl, 0, kW16ClassControl},
    {"COMBOBOX", 0x0008, kW16ProcControl, 0, kW16ClassControl},
    {"#32769", 0, kW16ProcDesktop, 0, kW16ClassDesktop},
};

// Needs the built-in classes registered and the handle table initialised, since it looks up its
// class by name and takes a handle like any window.
void create_desktop() {
  const uint16_t handle = w16_window_handle_alloc();
  W16Window* w = w16_window_attach_record(handle);
  // The counter is raised before use, so the desktop gets serial 1 after a reset and 0 remains
  // free for window_serial to mean "no such window".
  w->serial = ++w16_wm.serial_counter;
  w->class_index = w16_find_class("#32769");
  w->style = kWsPopup | kWsVisible | kWsClipChildren;
  w->window_proc = kW16ProcDesktop;
  w->visible = 1;
  w->scroll_max[0] = w->scroll_max[1] = 100;
  w->window_rect = W16Rect{0, 0, static_cast<int16_t>(w16_screen_width()), static_cast<int16_t>(w16_screen_height())};
  w->client_rect = w->window_rect;
  // The desktop has no extra bytes, and the rule of extra_count + 1 bytes gives it this one, as
  // for other windows.
  w->extra = static_cast<uint8_t*>(host_calloc(1));
  w16_set_window_text_raw(w, "");
  w16_wm.desktop = handle;
}

int32_t window_exists(uint16_t window) { return w16_window_record(window) != nullptr ? 1 : 0; }

// 0 stands both for a dead handle and for a window without a DC of its own.
uint16_t window_own_dc(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->own_dc : 0;
}

uint32_t window_serial(uint16_t window) {
  const W16Window* w = w16_window_record(window);
  return w != nullptr ? w->serial : 0;
}
}  // namespace

// "Button" equals "BUTTON". A name that is only the beginning of the other differs, because its
// NUL then meets a character.
int32_t w16_name_equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 32);
    if (ca != cb) return 0;
    if (ca == 0) return 1;
  }
}

// Takes the first free entry and does not look for the name. Callers check with w16_find_class
// first, since a second entry of the same name at a higher index would never be found.
int32_t w16_register_class(const char* name, uint16_t style, uint32_t window_proc, uint16_t window_extra,
                           uint32_t kind) {
  for (int32_t i = 0; i < kW16ClassCapacity; ++i) {
    W16Class& c = g_classes[i];
    if (c.used) continue;
    c = W16Class{};
    c.used = 1;
    std::memcpy(c.name, name, strnlen(name, kW16ClassNameMax));  // the record was zeroed above
    c.style = style;
    c.window_proc = window_proc;
    c.window_extra = window_extra;
    c.kind = kind;
    return i;
  }
  return -1;
}

int32_t w16_find_class(const char* name) {
  for (int32_t i = 0; i < kW16ClassCapacity; ++i) {
    if (g_classes[i].used && w16_name_equal(g_classes[i].name, name)) return i;
  }
  return -1;
}

W16Class* w16_class(int32_t index) {
  if (index < 0 || index >= kW16ClassCapacity || !g_classes[index].used) return nullptr;
  return &g_classes[index];
}

W16Window* w16_window_record(uint16_t handle) {
  if (!w16_handle_valid(&g_handles, handle)) return nullptr;
  return g_windows[window_slot_of(handle)];
}

uint16_t w16_window_handle_alloc() { return w16_handle_alloc(&g_handles); }

// Gives back the handle only. The record stays in its slot until w16_window_release_record removes
// it.
void w16_window_handle_free(uint16_t handle) { w16_handle_free(&g_handles, handle); }

// The slot must be empty: the new pointer replaces what is there without freeing it.
W16Window* w16_window_attach_record(uint16_t handle) {
  auto* w = static_cast<W16Window*>(host_calloc(sizeof(W16Window)));
  w->handle = handle;
  g_windows[window_slot_of(handle)] = w;
  return w;
}

void w16_window_release_record(uint16_t handle) {
  const int32_t slot = window_slot_of(handle);
  // An empty slot ends the call, so releasing twice does no harm while the slot has no new record.
  if (slot < 0 || g_windows[slot] == nullptr) return;
  free_record(g_windows[slot]);
  g_windows[slot] = nullptr;
}

W16Window* w16_window_of(W16WindowRef ref) {
  W16Window* w = w16_window_record(ref.handle);
  // If a window with serial 7 is destroyed and its handle goes to a new one with serial 9, a
  // reference with 7 finds the new record but gives null.
  return w != nullptr && w->serial == ref.serial ? w : nullptr;
}

W16WindowRef w16_window_ref(const W16Window* w) { return W16WindowRef{w->handle, w->serial}; }

void w16_set_window_text_raw(W16Window* w, const char* text) {
  // The old text goes before the new one is read, so text must not point into the window's own
  // text.
  host_free(w->text);
  w->text = nullptr;
  if (text == nullptr) return;
  const size_t n = strnlen(text, kW16WindowTextMax);
  w->text = static_cast<char*>(host_calloc(n + 1));
  std::memcpy(w->text, text, n);
}

void w16_register_standard_classes() {
  // Goes through the slots and not the handles, and must run before the handle table is
  // initialised, when the old records are still held only here.
  for (W16Window*& w : g_windows) {
    if (w != nullptr) free_record(w);
    w = nullptr;
  }
  std::memset(g_classes, 0, sizeof g_classes);
  w16_handle_table_init(&g_handles, kW16WindowHandleBase, kW16WindowHandleCount);
  // Saved before the record is zeroed and raised by one, so whoever compares generations sees that
  // the windows from before the reset are gone.
  const uint32_t generation = w16_wm.generation + 1;
  w16_wm = W16WindowManager{};
  w16_wm.generation = generation;
  w16_layout_reset();
  w16_place_reset();
  w16_menu_overlays = W16MenuOverlays{};
  // Runs on the cleared table, so entry n of the list lands at class index n, and must come before
  // create_desktop, which looks for "#32769".
  for (const BuiltinClass& c : kBuiltinClasses) w16_register_class(c.name, c.style, c.proc, c.window_extra, c.kind);
  create_desktop();
  w16_install_window_routines();
  w16_dispatch_reset();
  w16_frame_state_reset();
  w16_controls_reset();
  w16_msgbox_reset();
  w16_user_reset();
  w16_tracking_reset();
  w16_dialogs_reset();
  w16_menu_reset();
  w16_menu_loop_reset();
}

int32_t w16_window_text_font() { return w16_skin_active() ? -2 : w16_system_font(); }

void w16_register_msgbox_class() {
  // Makes repeated calls harmless: the class is entered once and found from then on, until a reset
  // clears the table.
  if (w16_find_class("#MsgBox") >= 0) return;
  const int32_t i = w16_register_class("#MsgBox", 0x0008, kW16ProcMsgBox, 0, kW16ClassMsgBox);
  if (i >= 0) g_classes[i].background = 6;  // the window colour + 1
}

void w16_install_window_routines() {
  w16_window_routines = W16WindowRoutines{
      .window_exists = window_exists,
      .own_dc = window_own_dc,
      .client_region = w16_client_region,
      .broadcast_palette_changed = w16_broadcast_palette_changed,
      .window_serial = window_serial,
  };
  // Reads the global at each call, so the queue sees the present active window without being told
  // of a change.
  w16_queue_window_facts.active_window = [] { return w16_wm.active; };
  w16_queue_window_facts.takes_direct_char = w16_dialog_takes_char;
}

// ---- Win16 functions -----------------------------------------------------------------------

uint16_t RegisterClass(FarPtr wndclass) {
  // Offsets in the 26-byte packed Win16 WNDCLASS: style 0, procedure 2, class extra 6, window
  // extra 8, instance 10, icon 12, cursor 14, background 16, menu name 18, class name 22.
  const FarPtr name_far = vm_read32(vm_far_add(wndclass, 22));
  if (vm_sel(name_far) == 0) return 0;
  char name[kW16ClassNameMax + 1];
  vm_read_string(name_far, name, sizeof name);
  // The built-in names are in the same table, so a program that registers "button" gets 0 just as
  // for a repeated name of its own.
  if (w16_find_class(name) >= 0) return 0;
  const int32_t index = w16_register_class(name, static_cast<uint16_t>(vm_read16(wndclass)),
                                           vm_read32(vm_far_add(wndclass, 2)),
                                           static_cast<uint16_t>(vm_read16(vm_far_add(wndclass, 8))), kW16ClassGame);
  if (index < 0) return 0;
  W16Class& c = g_classes[index];
  c.class_extra = static_cast<uint16_t>(vm_read16(vm_far_add(wndclass, 6)));
  c.instance = static_cast<uint16_t>(vm_read16(vm_far_add(wndclass, 10)));
  c.icon = static_cast<uint16_t>(vm_read16(vm_far_add(wndclass, 12)));
  c.cursor = static_cast<uint16_t>(vm_read16(vm_far_add(wndclass, 14)));
  c.background = static_cast<uint16_t>(vm_read16(vm_far_add(wndclass, 16)));
  c.menu_name = vm_read32(vm_far_add(wndclass, 18));
  // Index 8, the first behind the eight built-in classes, gives 0xC008. An atom is never 0, so 0
  // is free to mean failure.
  return static_cast<uint16_t>(kW16ClassAtomBase + index);
}
