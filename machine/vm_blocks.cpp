// Global blocks and selector allocation, fixed segment definitions and the machine reset.
// A block is one zeroed host allocation spread over consecutive selectors 8 apart; freed
// selectors go into a ring and are reused only once fresh ones have run out.
#include "machine/vm_blocks.h"

#include <cstring>

#include "host/host_api.h"
#include "machine/vm_regs.h"
#include "w16/w16_routines.h"


namespace {
// Hands out, frees and resets segments by editing the shared descriptor table. An allocation takes
// never-used selectors while enough remain, then a freed one from the ring, or for several tiles a
// run found by scanning the table. Freeing marks the tiles with a new serial and queues them in
// the ring. That serial ties a ring slot to one particular free, so slots may go stale and are
// dropped later, not searched for when a selector is reused.
constexpr uint32_t kTile = 0x10000u;
// Selectors handed out to blocks lie in [0x1428, 0x7FF8); 0x7FF8 is the scratch segment.
constexpr uint32_t kBlockSelectorEnd = kVmScratchSelector;

// Only rises until vm_reset; selectors below it come back through the free lists.
uint32_t g_next_fresh = kVmFirstBlockSelector;
uint32_t g_alloc_serial = 1;
// Incremented before use, so the first free after a reset has serial 1.
uint32_t g_free_serial = 0;
FreeSelectorRing g_ring{};

// The low three selector bits are dropped, so callers check selectors from outside with
// vm_selector_well_formed first.
DescriptorEntry& entry(uint32_t selector) { return vm_descriptor_table[selector >> 3]; }

// Size rounded up to 32 bytes, at most one tile (0 counted as 1).
uint32_t tile_length(uint32_t size) {
  if (size == 0) size = 1;
  if (size >= kTile) return kTile;
  // 1 gives 32, 33 gives 64, and 65505 already gives a whole tile.
  return (size + 31u) & ~31u;
}

void release_descriptor(uint32_t selector) {
  DescriptorEntry& d = entry(selector);
  // Later tiles of a block point into the allocation of the first one, so only the first may free
  // it. Code and freed tiles have no memory of their own.
  const bool owns = d.base != nullptr &&
                    (d.type == kDescData || d.type == kDescScratch ||
                     (d.type == kDescBlockTile && d.first_selector == selector));
  if (owns) host_free(d.base);
  d = DescriptorEntry{};
  ++vm_descriptor_generation;
}

void release_all_descriptors() {
  w16_routines.clear_all_tags();
  // Going upwards frees a block's memory at its first tile; the later tiles then just lose their
  // pointers.
  for (uint32_t i = 0; i < kVmDescriptorCount; ++i) release_descriptor(i << 3);
}
}  // namespace

// The limit is the last valid offset: 31 for size 0, 0xFFFF for a full tile.
uint32_t vm_limit_for_size(uint32_t size_bytes) { return tile_length(size_bytes) - 1; }

uint32_t vm_free_count() { return g_free_serial; }

const FreeSelectorRing& vm_free_ring() { return g_ring; }

int32_t vm_free_slot_valid(const FreeSelectorSlot& slot) {
  if (!vm_selector_well_formed(slot.selector)) return 0;
  const DescriptorEntry& d = entry(slot.selector);
  // A selector that was reused and freed again carries a newer serial, so its old slot fails here
  // and only the newest counts.
  return d.type == kDescFreedTile && d.free_serial == slot.free_serial ? 1 : 0;
}

uint16_t vm_take_free_selector() {
  while (g_ring.count > 0) {
    const FreeSelectorSlot& slot = g_ring.slots[g_ring.head];
    // The slot is not removed: once the caller turns the descriptor into a live tile, the next
    // call finds it stale and skips it. Two calls with no allocation between them return the same
    // selector.
    if (vm_free_slot_valid(slot)) return slot.selector;  // stays at the head until it goes stale
    g_ring.head = (g_ring.head + 1) % kVmFreeRingSize;
    --g_ring.count;
  }
  return 0;
}

void vm_put_free_selector(uint16_t selector, uint32_t free_serial) {
  // A full ring is compacted in place, keeping the order of the frees. A freed tile has at most
  // one valid slot and there are 3450 block selectors, so 8192 slots always leave room afterwards.
  if (g_ring.count == kVmFreeRingSize) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < kVmFreeRingSize; ++i) {
      const FreeSelectorSlot slot = g_ring.slots[(g_ring.head + i) % kVmFreeRingSize];
      // kept never passes i, so no slot is overwritten before it has been read.
      if (vm_free_slot_valid(slot)) g_ring.slots[(g_ring.head + kept++) % kVmFreeRingSize] = slot;
    }
    g_ring.count = kept;
  }
  g_ring.slots[(g_ring.head + g_ring.count) % kVmFreeRingSize] = FreeSelectorSlot{selector, free_serial};
  ++g_ring.count;
}

// Picks the run whose most recently freed tile was freed longest ago; on a tie the lowest one
// wins. With serials 5, 2, 3, 1 and two tiles, the windows score 5, 3 and 3, so the run starts at
// the second tile. Tiles of different former blocks may be joined. Returns 0 if there is no run.
uint16_t vm_find_free_run(uint32_t tiles) {
  if (tiles == 0) return 0;
  const uint32_t first = kVmFirstBlockSelector >> 3;
  const uint32_t end = kBlockSelectorEnd >> 3;  // a run must end at or below this index
  if (tiles > end - first) return 0;
  // Sliding window over descriptor indices: the length of the current stretch of freed tiles,
  // and a deque of indices whose free serials decrease, so its front is the window's newest free.
  uint16_t window[kVmDescriptorCount];
  uint32_t front = 0, back = 0, stretch = 0;
  uint32_t best_start = 0, best_age = 0;
  for (uint32_t i = first; i < end; ++i) {
    const DescriptorEntry& d = vm_descriptor_table[i];
    if (d.type != kDescFreedTile) {
      stretch = 0;
      // A run cannot cross a tile that is not free, so the window starts over.
      front = back = 0;
      continue;
    }
    ++stretch;
    while (back > front && vm_descriptor_table[window[back - 1]].free_serial <= d.free_serial) --back;
    window[back++] = static_cast<uint16_t>(i);
    if (stretch < tiles) continue;
    const uint32_t start = i + 1 - tiles;
    while (window[front] < start) ++front;
    const uint32_t age = vm_descriptor_table[window[front]].free_serial;
    // 0 can stand for "none yet" because the scan starts well above index 0.
    if (best_start == 0 || age < best_age) {
      best_start = start;
      best_age = age;
    }
  }
  return static_cast<uint16_t>(best_start << 3);
}

uint16_t vm_alloc_block(uint32_t size_bytes, uint16_t alloc_flags, uint16_t* handle_out) {
  if (size_bytes == 0) size_bytes = 1;
  // Rounds up in 64 bits, so sizes near 4 GiB do not wrap: 65536 needs 1 tile, 65537 needs 2.
  const uint32_t tiles = static_cast<uint32_t>((static_cast<uint64_t>(size_bytes) + 0xFFFFu) >> 16);
  if (tiles > kVmMaxBlockTiles) return 0;

  uint32_t first = 0;
  // A request too large for the remaining fresh selectors leaves them alone; a smaller one can
  // still take them later.
  if (g_next_fresh + 8 * tiles <= kBlockSelectorEnd) {
    first = g_next_fresh;
    g_next_fresh += 8 * tiles;
    for (uint32_t i = 0; i < tiles; ++i) {
      // vm_define_selector may have placed a fixed segment in this range, and it must not be
      // overwritten.
      if (entry(first + 8 * i).type != kDescUnused) {
        vm_fault(kVmFaultUnsupported, vm_far(first + 8 * i, 0), "never-used selector already in use");
      }
    }
  } else if (tiles == 1) {
    first = vm_take_free_selector();
  } else {
    first = vm_find_free_run(tiles);
  }
  if (first == 0) return 0;

  // For 70000 bytes: 2 tiles, 4464 bytes in the last, rounded to 4480. The allocation is 70016
  // bytes and the last limit 4479.
  const uint32_t last_length = tile_length(size_bytes - (tiles - 1) * kTile);
  auto* memory = static_cast<uint8_t*>(host_calloc(static_cast<uint64_t>(tiles - 1) * kTile + last_length));
  const uint16_t handle = static_cast<uint16_t>(first + 2);
  for (uint32_t i = 0; i < tiles; ++i) {
    DescriptorEntry& d = entry(first + 8 * i);
    d = DescriptorEntry{};
    d.type = kDescBlockTile;
    d.base = memory + static_cast<size_t>(i) * kTile;
    d.limit = i + 1 < tiles ? 0xFFFFu : last_length - 1;
    d.handle = handle;
    // Lets vm_free_block find the whole block from any of its tiles.
    d.first_selector = static_cast<uint16_t>(first);
    d.tiles = static_cast<uint16_t>(tiles);
    d.size = size_bytes;
    d.alloc_serial = g_alloc_serial;
    d.alloc_flags = alloc_flags;
    vm_descriptor_seal(d, first + 8 * i);
  }
  // One serial per block, shared by its tiles; a failed request uses none.
  ++g_alloc_serial;
  if (handle_out) *handle_out = handle;
  return static_cast<uint16_t>(first);
}

int32_t vm_free_block(uint32_t selector) {
  // A second free of the same block ends here, because its tiles are no longer block tiles.
  if (selector == 0 || !vm_selector_well_formed(selector) || entry(selector).type != kDescBlockTile) return -1;
  const uint32_t first = entry(selector).first_selector;
  // A copy, because the loop below overwrites this entry in its first pass and still needs the
  // tile count and serials.
  const DescriptorEntry head = entry(first);
  host_free(head.base);
  w16_routines.drop_block_tags(static_cast<uint16_t>(first));
  // All tiles of the block share one serial.
  const uint32_t serial = ++g_free_serial;
  for (uint32_t i = 0; i < head.tiles; ++i) {
    const uint32_t sel = first + 8 * i;
    DescriptorEntry& d = entry(sel);
    d = DescriptorEntry{};
    d.type = kDescFreedTile;
    d.first_selector = head.first_selector;
    d.tiles = head.tiles;
    d.alloc_serial = head.alloc_serial;
    d.free_serial = serial;
    ++vm_descriptor_generation;
    // Queued after the descriptor is marked, so that the slot is valid from the start.
    vm_put_free_selector(static_cast<uint16_t>(sel), serial);
  }
  return 0;
}

int32_t vm_define_selector(uint32_t selector, uint16_t type, const void* source, uint32_t source_len,
                           uint32_t segment_size) {
  // The null selector is never a segment, even though its bits are well-formed; and a segment
  // is never defined as unused or freed, which would leave host memory on a type without data.
  if (selector == 0 || !vm_selector_well_formed(selector) || entry(selector).type != kDescUnused) return -1;
  if (type == kDescUnused || type == kDescFreedTile || type > kDescScratch) return -1;
  DescriptorEntry& d = entry(selector);
  const uint32_t length = tile_length(segment_size);
  d = DescriptorEntry{};
  d.type = type;
  d.first_selector = static_cast<uint16_t>(selector);
  d.tiles = 1;
  d.size = segment_size;
  d.limit = length - 1;
  // Code segments keep a null base, so releasing them frees nothing.
  if (type != kDescCode) {
    d.base = static_cast<uint8_t*>(host_calloc(length));
    // Source bytes beyond the rounded length are cut off; the rest of the segment stays zero.
    if (source != nullptr && source_len != 0) std::memcpy(d.base, source, source_len < length ? source_len : length);
  }
  vm_descriptor_seal(d, selector);
  return 0;
}

uint16_t vm_selector_of_handle(uint32_t handle) {
  // Handles are the first selector plus 2, so the low three bits must be 2. Handle 2 itself would
  // mean the null selector and gives 0 below.
  if ((handle & 7u) != 2u || handle > 0xFFFFu) return 0;
  const uint32_t sel = handle - 2;
  if (sel == 0 || !vm_selector_well_formed(sel)) return 0;
  const DescriptorEntry& d = entry(sel);
  // The number derived from a later tile is not a handle; only the first tile qualifies.
  return d.type == kDescBlockTile && d.first_selector == sel ? static_cast<uint16_t>(sel) : 0;
}

uint16_t vm_handle_of_selector(uint32_t selector) {
  if (selector == 0 || !vm_selector_well_formed(selector)) return 0;
  const DescriptorEntry& d = entry(selector);
  // Any tile of a block gives the handle of the whole block.
  return d.type == kDescBlockTile ? d.handle : 0;
}

// The fresh-selector position stays, so later allocations continue above the old ones; queued ring
// slots go stale because their tiles are no longer marked freed.
void vm_free_all() { release_all_descriptors(); }

void vm_reset() {
  release_all_descriptors();
  vm_regs = VmRegisters{};
  vm_regs.ds = kVmDataSelector;
  vm_regs.sp = kVmStackTop;
  vm_regs.low_water = kVmStackTop;
  // Goes back together with the table: restarting here with descriptors still in use would raise
  // the fault in vm_alloc_block.
  g_next_fresh = kVmFirstBlockSelector;
  g_alloc_serial = 1;
  g_free_serial = 0;
  g_ring.head = 0;
  // The slots need no clearing, as only count of them from head are read. Without the zero count,
  // old slots could match the restarted serials.
  g_ring.count = 0;
  vm_trace_mark = 0;
  vm_step_count = 0;
  vm_shadow_depth = 0;
  vm_clear_wrap_log();
}
