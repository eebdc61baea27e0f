// Global blocks and selector allocation: blocks of 64 KiB tiles on consecutive selectors,
// the fixed segments of the NE image and the scratch segment, and the reset of the machine.
// Fresh selectors are used first, then the one freed longest ago, then the best run of freed tiles.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

inline constexpr uint32_t kVmMaxBlockTiles = 3450;
inline constexpr uint32_t kVmFreeRingSize = 8192;

struct FreeSelectorSlot {
  uint16_t selector;
  uint32_t free_serial;  // valid while the selector is still a freed tile of this same free
};

struct FreeSelectorRing {
  FreeSelectorSlot slots[kVmFreeRingSize];
  uint32_t head;
  uint32_t count;
};


// First selector of a new zeroed block (handle = first selector + 2 through handle_out), or 0
// when no selectors are left or the block needs more than 3450 tiles.
uint16_t vm_alloc_block(uint32_t size_bytes, uint16_t alloc_flags, uint16_t* handle_out);
// Frees the whole block given any of its tiles; 0, or -1 when the selector is not a live tile.
int32_t vm_free_block(uint32_t selector);
// Defines a fixed segment on an unused selector: code gets a limit but no memory, the other
// types zeroed memory with the first source bytes copied in. 0, or -1.
int32_t vm_define_selector(uint32_t selector, uint16_t type, const void* source, uint32_t source_len,
                           uint32_t segment_size);
// Once at start-up: releases every descriptor, clears registers, counters, trace state and the
// wrap log. Call hooks, callbacks, the stop address and run-time code entries are kept.
void vm_reset();
// Releases every descriptor's memory and clears the table; registers and counters untouched.
void vm_free_all();

uint16_t vm_selector_of_handle(uint32_t handle);
uint16_t vm_handle_of_selector(uint32_t selector);
// Size (0 counted as 1) rounded up to 32, at most 65536, minus 1.
uint32_t vm_limit_for_size(uint32_t size_bytes);
// Blocks freed since reset.
uint32_t vm_free_count();

uint16_t vm_find_free_run(uint32_t tiles);
uint16_t vm_take_free_selector();
void vm_put_free_selector(uint16_t selector, uint32_t free_serial);
int32_t vm_free_slot_valid(const FreeSelectorSlot& slot);
const FreeSelectorRing& vm_free_ring();
