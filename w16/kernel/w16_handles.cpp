// Handle allocation for the w16 record pools: fresh slots in order, then a FIFO of freed
// slots, so a handle the game keeps after freeing it names nothing for as long as possible.
#include "w16/kernel/w16_handles.h"

#include <cstring>

void w16_handle_table_init(W16HandleTable* table, uint16_t base, uint32_t capacity) {
  std::memset(table, 0, sizeof(*table));
  table->base = base;
  table->capacity = static_cast<uint16_t>(capacity > kW16HandleMaxSlots ? kW16HandleMaxSlots : capacity);
}

uint16_t w16_handle_alloc(W16HandleTable* table) {
  uint16_t slot;
  if (table->next_never_used < table->capacity) {
    slot = table->next_never_used++;
  } else if (table->free_length == 0) {
    return 0;
  } else {
    slot = table->free_queue[table->free_head];
    table->free_head = static_cast<uint16_t>((table->free_head + 1) % table->capacity);
    --table->free_length;
  }
  table->state[slot] = 1;
  return static_cast<uint16_t>(table->base + 2 * slot);
}

int32_t w16_handle_free(W16HandleTable* table, uint16_t handle) {
  int32_t slot = w16_handle_slot(table, handle);
  if (slot < 0 || table->state[slot] != 1) return -1;
  table->state[slot] = 2;
  table->free_queue[(table->free_head + table->free_length) % table->capacity] =
      static_cast<uint16_t>(slot);
  ++table->free_length;
  ++table->frees;
  return 0;
}
