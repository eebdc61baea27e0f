// Accelerator tables and their translation into menu commands.
#include "w16/user/w16_accel.h"

#include "host/host_w16_hooks.h"
#include "w16/user/w16_cursor.h"
#include "w16/user/w16_message.h"
#include "w16/user/w16_queue.h"
#include "w16/user/w16_user_defs.h"
#include "w16/user/w16_window.h"
#include "w16/w16_stubs.h"

namespace {

constexpr uint16_t kRtAccelerator = 9;
// An entry is five packed bytes: the flags, then key and command as low-byte-first words. The
// second entry therefore starts at byte 5, and LoadAccelerators puts the words together from
// single bytes.
constexpr uint32_t kEntryBytes = 5;
constexpr uint16_t kWmCommandMsg = 0x0111;
constexpr uint16_t kWmInitMenuMsg = 0x0116;
constexpr uint16_t kWmInitMenuPopupMsg = 0x0117;

// Slots below count are in use. Tables are never removed singly, so a pointer from w16_accel_table
// keeps its table until w16_accel_reset.
struct AccelState {
  W16AccelTable tables[kW16AccelTableMax];
  int32_t count;
};
AccelState g;

bool key_down(uint16_t vk) { return (w16_key_state(vk) & 0x80) != 0; }

// A virtual-key entry wants exactly its own modifiers: flags 0x09 with key 0x43 match C with
// Control down, but not with Control and Shift.
bool entry_matches(const W16AccelEntry& e, uint16_t msg, uint16_t key, bool shift, bool control, bool alt) {
  if (e.key != key) return false;
  if ((e.flags & kW16AccelVirtKey) == 0) {
    // Characters are compared as typed: the modifiers already shaped them.
    return msg == ((e.flags & kW16AccelAlt) != 0 ? kWmSysChar : kWmChar);
  }
  // Keys pressed with Alt arrive as the system variant, so both are let through and the Alt
  // comparison below decides.
  if (msg != kWmKeyDown && msg != kWmSysKeyDown) return false;
  return ((e.flags & kW16AccelShift) != 0) == shift && ((e.flags & kW16AccelControl) != 0) == control &&
         ((e.flags & kW16AccelAlt) != 0) == alt;
}

}  // namespace

uint16_t LoadAccelerators(uint16_t, FarPtr name) {
  uint16_t id = 0;
  if (w16_resource_id(name, &id) != 0) return 0;
  uint32_t length = 0;
  const uint8_t* bytes = w16_module_resource(kRtAccelerator, id, &length);
  // Four bytes cannot hold an entry. A full table list is refused here, before the block is made,
  // so no handle exists without a table behind it.
  if (bytes == nullptr || length <= 4 || g.count == kW16AccelTableMax) return 0;
  const uint16_t handle = w16_resource_block(bytes, length);
  if (handle == 0) return 0;
  W16AccelTable& t = g.tables[g.count++];
  t = W16AccelTable{};
  t.handle = handle;
  // Stops at the flagged last entry, at 64 entries or when fewer than five bytes remain: a length
  // of 12 gives entries at 0 and 5, and the two bytes at 10 are ignored.
  for (uint32_t at = 0; at + kEntryBytes <= length && t.count < kW16AccelEntryMax; at += kEntryBytes) {
    const uint8_t* p = bytes + at;
    const W16AccelEntry e{p[0], static_cast<uint16_t>(p[1] | p[2] << 8), static_cast<uint16_t>(p[3] | p[4] << 8)};
    t.entries[t.count++] = e;
    if ((e.flags & kW16AccelLast) != 0) break;
  }
  return handle;
}

const W16AccelTable* w16_accel_table(uint16_t handle) {
  if (handle == 0) return nullptr;
  for (int32_t i = 0; i < g.count; ++i) {
    if (g.tables[i].handle == handle) return &g.tables[i];
  }
  return nullptr;
}

int16_t TranslateAccelerator(uint16_t window, uint16_t accelerators, FarPtr msg) {
  const uint16_t message = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 2)));
  const uint16_t key = static_cast<uint16_t>(vm_read16(vm_far_add(msg, 4)));
  const W16AccelTable* table = w16_accel_table(accelerators);
  const W16Window* w = w16_window_record(window);
  if (table == nullptr || w == nullptr) return 0;
  if (message != kWmKeyDown && message != kWmChar && message != kWmSysKeyDown && message != kWmSysChar) return 0;
  const bool shift = key_down(kVkShift);
  const bool control = key_down(kVkControl);
  const bool alt = key_down(kVkMenu);
  const W16AccelEntry* match = nullptr;
  // The first match in resource order wins.
  for (int32_t i = 0; i < table->count && match == nullptr; ++i) {
    if (entry_matches(table->entries[i], message, key, shift, control, alt)) match = &table->entries[i];
  }
  if (match == nullptr) return 0;
  const uint16_t command = match->command;
  const uint16_t menu = w->menu;
  const int32_t state = w16_menu_command_state(menu, command);
  // A positive state or a disabled window swallows the key: 1 is returned but no command is sent.
  // State 0 goes through the menu messages first, a negative one straight to the command.
  if (state > 0 || w->disabled) return 1;
  const W16WindowRef ref = w16_window_ref(w);
  if (state == 0 && w16_wm.capture == 0) {
    w16_send(window, kWmInitMenuMsg, menu, 0);
    uint16_t popup = 0;
    int32_t position = 0;
    if (w16_window_of(ref) != nullptr && w16_menu_command_popup(menu, command, &popup, &position) && popup != 0) {
      w16_send(window, kWmInitMenuPopupMsg, popup, static_cast<uint32_t>(position) & 0xFFFFu);
    }
    // The handlers may have destroyed the window. The key still counts as translated, but no
    // WM_COMMAND follows.
    if (w16_window_of(ref) == nullptr) return 1;
  }
  host_nw_trace("accel", command, window, nullptr);
  w16_send(window, kWmCommandMsg, command, kW16AccelCommandLparam);
  return 1;
}

void w16_accel_reset() { g = AccelState{}; }
