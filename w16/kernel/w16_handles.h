// W16HandleTable: the even 16-bit handles of windows, device contexts and GDI objects.
// Each kind owns its own range, and a freed handle stays invalid as long as possible:
// never-used slots go out first, then freed ones, oldest first.
#pragma once
#include <cstdint>

inline constexpr uint16_t kW16HandleMaxSlots = 8192;

// Table bases and sizes of the system's pools.
inline constexpr uint16_t kW16WindowHandleBase = 0x2000;
inline constexpr uint16_t kW16WindowHandleCount = 2048;
inline constexpr uint16_t kW16DcHandleBase = 0x3000;
inline constexpr uint16_t kW16DcHandleCount = 2048;
inline constexpr uint16_t kW16GdiHandleBase = 0x4000;
inline constexpr uint16_t kW16GdiHandleCount = 8192;

struct W16HandleTable {
  uint16_t base;                          // the handle of slot 0
  uint16_t capacity;                      // slots, at most 8192
  uint16_t next_never_used;               // slots below this were handed out at least once
  uint16_t free_head;                     // free-queue index of the oldest freed slot
  uint16_t free_length;                   // freed slots waiting for reuse
  uint32_t frees;                         // successful frees so far
  uint8_t state[kW16HandleMaxSlots];      // 0 never used, 1 live, 2 freed
  uint16_t free_queue[kW16HandleMaxSlots];  // ring of freed slots, modulo capacity
};

void w16_handle_table_init(W16HandleTable* table, uint16_t base, uint32_t capacity);
// A new handle, or 0 when the table is full.
uint16_t w16_handle_alloc(W16HandleTable* table);
// 0 when the live handle is now freed, -1 when it was not live.
int32_t w16_handle_free(W16HandleTable* table, uint16_t handle);
// Inline: every drawing call asks it of its DC and objects several times over.
inline int32_t w16_handle_slot(const W16HandleTable* table, uint16_t handle);
inline int32_t w16_handle_valid(const W16HandleTable* table, uint16_t handle) {
  const int32_t slot = w16_handle_slot(table, handle);
  return (slot >= 0 && table->state[slot] == 1) ? 1 : 0;
}
// The slot of a handle in the table's range, or -1; the slot's state is not looked at.
inline int32_t w16_handle_slot(const W16HandleTable* table, uint16_t handle) {
  if (handle < table->base) return -1;
  const uint32_t offset = static_cast<uint32_t>(handle - table->base);
  if (offset & 1) return -1;
  const uint32_t slot = offset / 2;
  if (slot >= table->capacity) return -1;
  return static_cast<int32_t>(slot);
}
