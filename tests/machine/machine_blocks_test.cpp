// Global blocks and selectors: tile limits, fresh selectors in order, then the selector freed
// longest ago, then the best run of freed tiles; freed tiles fault; fixed segments; the reset.
#include <gtest/gtest.h>

#include <vector>

#include "support/machine_fixture.h"

namespace {

// Allocates, frees and redefines selectors, then reads the descriptor table, the free ring and the
// counters to see which selector each request got and what a freed one still holds. Most tests
// rely on exact selector values, so the order of allocations and frees within a test matters:
// fresh selectors are handed out upward from 0x1428, and freed ones are reused only when those
// have run out. Tests of reuse therefore first use up the fresh range through the helper here,
// then free chosen tiles in a chosen order.
class MachineBlocks : public MachineTest {
 protected:
  // With nothing freed yet: allocates one-tile blocks until no fresh selector is left.
  std::vector<uint16_t> exhaust_fresh_selectors() {
    // Kept in allocation order, so neighbours in the vector are neighbouring tiles, 8 apart; the
    // tests below pick adjacent tiles by adding 8, 16 or 24 to one of them.
    std::vector<uint16_t> got;
    while (uint16_t sel = vm_alloc_block(1, 0, nullptr)) got.push_back(sel);
    return got;
  }
};

// Each tile but the last spans 64 KB, and the last is rounded up to 32 bytes: 3 * 65536 + 100
// bytes take four tiles, the last rounded to 128 bytes, limit 127. Size 0 is treated as one byte.
TEST_F(MachineBlocks, TilesAndLimitsForSizes) {
  struct Case {
    uint32_t size;
    uint16_t tiles;
    uint32_t last_limit;
  } cases[] = {{0, 1, 31}, {1, 1, 31}, {33, 1, 63}, {65536, 1, 0xFFFF}, {65537, 2, 31}, {3 * 65536 + 100, 4, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    uint16_t handle = 0;
    const uint16_t sel = vm_alloc_block(c.size, 0x0042, &handle);
    ASSERT_NE(sel, 0);
    EXPECT_EQ(handle, sel + 2);
    const DescriptorEntry* first = vm_descriptor(sel);
    for (uint16_t i = 0; i < c.tiles; ++i) {
      const DescriptorEntry* d = vm_descriptor(sel + 8 * i);
      EXPECT_EQ(d->type, kDescBlockTile);
      EXPECT_EQ(d->limit, i + 1 == c.tiles ? c.last_limit : 0xFFFFu);
      EXPECT_EQ(d->base, first->base + 0x10000 * i);  // one allocation spread over the tiles
      EXPECT_EQ(d->handle, handle);
      EXPECT_EQ(d->first_selector, sel);
      EXPECT_EQ(d->tiles, c.tiles);
      EXPECT_EQ(d->size, c.size == 0 ? 1u : c.size);
      EXPECT_EQ(d->alloc_serial, first->alloc_serial);
      EXPECT_EQ(d->alloc_flags, 0x0042);
      EXPECT_EQ(d->lock_count, 0);
    }
    // Earlier rounds' selectors have been freed by now, but fresh ones go first, so the selector
    // after this block has not been used yet.
    EXPECT_EQ(vm_descriptor(sel + 8 * c.tiles)->type, kDescUnused);
    // The last byte of the last tile is zeroed memory; one past it faults.
    const FarPtr last = vm_far(sel + 8 * (c.tiles - 1), c.last_limit);
    EXPECT_EQ(vm_read8(last), 0u);
    EXPECT_EQ(capture_fault([&] { vm_read16(last); }).kind, kVmFaultLimit);
    EXPECT_EQ(vm_free_block(sel), 0);
  }
  EXPECT_EQ(vm_limit_for_size(0), 31u);
  EXPECT_EQ(vm_limit_for_size(1), 31u);
  EXPECT_EQ(vm_limit_for_size(33), 63u);
  EXPECT_EQ(vm_limit_for_size(65536), 0xFFFFu);
  // For sizes beyond one tile this gives a full tile's limit, not the limit of the last tile.
  EXPECT_EQ(vm_limit_for_size(70000), 0xFFFFu);
}

// Serials count blocks, not tiles: the three tiles 0x1430, 0x1438 and 0x1440 all belong to
// allocation 2, and the next block starts at 0x1448.
TEST_F(MachineBlocks, FreshSelectorsInOrderAndSerials) {
  uint16_t handle = 0;
  EXPECT_EQ(vm_alloc_block(10, 0, &handle), 0x1428);
  EXPECT_EQ(handle, 0x142A);
  EXPECT_EQ(vm_alloc_block(3 * 65536, 0, &handle), 0x1430);
  EXPECT_EQ(handle, 0x1432);
  EXPECT_EQ(vm_descriptor(0x1440)->first_selector, 0x1430);
  EXPECT_EQ(vm_descriptor(0x1428)->alloc_serial, 1u);
  EXPECT_EQ(vm_descriptor(0x1440)->alloc_serial, 2u);
  // The whole fresh range from 0x1428 to 0x7FF0 holds 3450 selectors, so 3451 tiles can never fit.
  // The next allocation getting 0x1448 shows that the failed one used up no selector.
  EXPECT_EQ(vm_alloc_block(3451u * 65536, 0, &handle), 0);  // too many tiles, nothing changes
  EXPECT_EQ(vm_alloc_block(10, 0, nullptr), 0x1448);
  // Huge-pointer arithmetic walks the tiles of a block.
  vm_write8(vm_huge_add(vm_far(0x1430, 0), 2 * 65536 + 7), 0x5C);
  EXPECT_EQ(vm_descriptor(0x1430)->base[2 * 65536 + 7], 0x5C);
}

// A freed tile loses its memory and handle but keeps its first selector, tile count and allocation
// serial, and gains a free serial. A handle belongs to the block's first tile only, so the second
// tile's selector + 2 resolves to nothing.
TEST_F(MachineBlocks, FreeingThroughAnyTileFreesTheBlockAndItsSelectorsFault) {
  uint16_t handle = 0;
  const uint16_t sel = vm_alloc_block(65537, 0, &handle);
  vm_write8(vm_far(sel + 8, 0), 1);
  EXPECT_EQ(vm_selector_of_handle(handle), sel);
  EXPECT_EQ(vm_selector_of_handle(handle + 8), 0);  // the second tile's selector + 2
  EXPECT_EQ(vm_handle_of_selector(sel + 8), handle);
  EXPECT_EQ(vm_handle_of_selector(0x1420), 0);
  EXPECT_EQ(vm_free_block(sel + 8), 0);
  // Counts frees of blocks: two tiles went, but both carry the same serial, 1.
  EXPECT_EQ(vm_free_count(), 1u);
  for (uint16_t s : {sel, static_cast<uint16_t>(sel + 8)}) {
    const DescriptorEntry* d = vm_descriptor(s);
    EXPECT_EQ(d->type, kDescFreedTile);
    EXPECT_EQ(d->base, nullptr);
    EXPECT_EQ(d->free_serial, 1u);
    EXPECT_EQ(d->first_selector, sel);
    EXPECT_EQ(d->tiles, 2);
    EXPECT_EQ(d->alloc_serial, 1u);
    EXPECT_EQ(d->handle, 0);
  }
  vm_trace_mark = 0x10400100;
  CapturedFault f = capture_fault([&] { vm_read8(vm_far(sel + 8, 0)); });
  EXPECT_EQ(f.report, gp_fault_report(3, vm_far(sel + 8, 0), 0x10400100, "invalid selector"));
  EXPECT_EQ(vm_selector_of_handle(handle), 0);
  EXPECT_EQ(vm_handle_of_selector(sel), 0);
  EXPECT_EQ(vm_free_block(sel), -1);  // only once
  // The fixed data segment, the null selector and a selector above the table are refused like a
  // second free, and none of them moves the free count.
  EXPECT_EQ(vm_free_block(0x1420), -1);
  EXPECT_EQ(vm_free_block(0), -1);
  EXPECT_EQ(vm_free_block(0x8428), -1);
  EXPECT_EQ(vm_free_count(), 1u);
}

TEST_F(MachineBlocks, OneTileReusesTheSelectorFreedLongestAgo) {
  const std::vector<uint16_t> sels = exhaust_fresh_selectors();
  ASSERT_EQ(sels.size(), (0x7FF8u - 0x1428u) / 8);
  EXPECT_EQ(sels.back(), 0x7FF0);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), 0);  // nothing freed yet

  // Freed in an order that is not the address order (c is the lowest), so the results can only
  // come from the age of the frees.
  const uint16_t a = sels[10], b = sels[20], c = sels[5];
  vm_free_block(a);
  vm_free_block(b);
  vm_free_block(c);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), a);
  // Freed again: the old entry for a is stale, so b comes first and a only through its new entry.
  vm_free_block(a);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), b);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), c);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), a);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), 0);
  EXPECT_EQ(vm_take_free_selector(), 0);
  EXPECT_EQ(vm_free_ring().count, 0u);  // every stale entry was dropped on the way
}

// A run is as old as the most recent free among its tiles, because a run is usable only since
// then. The six frees below get serials 1 to 6 in the order they are written.
TEST_F(MachineBlocks, RunRequestTakesTheRunWhoseNewestFreeIsOldest) {
  const std::vector<uint16_t> sels = exhaust_fresh_selectors();
  ASSERT_GT(sels.size(), 100u);
  // An old pair, then four adjacent tiles t0..t3 freed in the order t1, t3, t0, t2. The runs
  // of two have ages 2 (the pair), 5 (t0 t1), 6 (t1 t2) and 6 (t2 t3): the pair wins although
  // it lies higher, then t0 although t1 was freed before it.
  const uint16_t pair = sels[80], t0 = sels[40];
  vm_free_block(pair);
  vm_free_block(pair + 8);
  vm_free_block(t0 + 8);
  vm_free_block(t0 + 24);
  vm_free_block(t0);
  vm_free_block(t0 + 16);
  // The search only reports a run and takes nothing, so the allocation after it must come to the
  // same one.
  EXPECT_EQ(vm_find_free_run(2), pair);
  EXPECT_EQ(vm_alloc_block(65537, 0, nullptr), pair);
  EXPECT_EQ(vm_find_free_run(2), t0);
  // With the pair in use again, t0 to t3 are the only freed tiles; they make one run of four, and
  // no run of five exists.
  EXPECT_EQ(vm_find_free_run(4), t0);
  EXPECT_EQ(vm_find_free_run(5), 0);
  // Starts a second scenario from scratch: the serials begin at 1 again, and the data selector has
  // to be defined anew because the reset drops every descriptor.
  vm_reset();
  ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000), 0);

  // Equal ages: a three-tile block freed at once holds two runs of two; the lower one wins.
  const uint16_t big = vm_alloc_block(3 * 65536, 0, nullptr);
  const uint16_t older = vm_alloc_block(2 * 65536, 0, nullptr);
  exhaust_fresh_selectors();
  vm_free_block(older);  // serial 1
  vm_free_block(big);    // serial 2
  EXPECT_EQ(vm_find_free_run(2), older);
  uint16_t handle = 0;
  // One byte over a tile needs two tiles, so this takes the run and not a single freed selector.
  EXPECT_EQ(vm_alloc_block(65536 + 1, 7, &handle), older);
  EXPECT_EQ(handle, older + 2);
  EXPECT_EQ(vm_descriptor(older + 8)->type, kDescBlockTile);
  EXPECT_EQ(vm_find_free_run(2), big);
  EXPECT_EQ(vm_alloc_block(2 * 65536, 0, nullptr), big);
  // The block just allocated took the lower two of big's three tiles; the one left over is too
  // short for a run of two.
  EXPECT_EQ(vm_find_free_run(2), 0);
  EXPECT_EQ(vm_alloc_block(2 * 65536, 0, nullptr), 0);
}

// An entry in the ring counts only while its selector is a freed tile with the same free serial.
// 0x2000 was never allocated, so its entries are stale from the start; when the ring is full they
// are dropped, and the valid one keeps its place at the front.
TEST_F(MachineBlocks, FullRingIsCompactedBeforeAppending) {
  const uint16_t sel = vm_alloc_block(1, 0, nullptr);
  vm_free_block(sel);  // one valid entry
  for (uint32_t i = 1; i < kVmFreeRingSize; ++i) vm_put_free_selector(0x2000, 99);  // stale
  ASSERT_EQ(vm_free_ring().count, kVmFreeRingSize);
  vm_put_free_selector(0x2008, 5);
  // The valid entry plus the new one. 0x2008 is not a freed tile either, yet it stays, since
  // compaction runs before the append and does not look at the entry being added.
  EXPECT_EQ(vm_free_ring().count, 2u);
  const FreeSelectorRing& ring = vm_free_ring();
  EXPECT_EQ(ring.slots[ring.head].selector, sel);
  EXPECT_EQ(ring.slots[(ring.head + 1) % kVmFreeRingSize].selector, 0x2008);
  EXPECT_EQ(vm_free_slot_valid(ring.slots[ring.head]), 1);
  // The tile was freed with serial 1, so the same selector with serial 2 does not match; 0x8008
  // lies above the table.
  EXPECT_EQ(vm_free_slot_valid(FreeSelectorSlot{sel, 2}), 0);
  EXPECT_EQ(vm_free_slot_valid(FreeSelectorSlot{0x8008, 1}), 0);
}

// Plants a fixed segment in the path of the fresh selectors. The allocator does not step over it:
// the first block gets 0x1428, and the second stops with a fault naming 0x1430 in the address's
// high word.
TEST_F(MachineBlocks, FreshSelectorAlreadyInUseStops) {
  ASSERT_EQ(vm_define_selector(0x1430, kDescData, nullptr, 0, 16), 0);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), 0x1428);
  CapturedFault f = capture_fault([] { vm_alloc_block(1, 0, nullptr); });
  EXPECT_EQ(f.report, gp_fault_report(8, 0x14300000, 0, "never-used selector already in use"));
}

// The limit is rounded up to 32 bytes while the size stays as asked: 0x21 bytes give limit 63 and
// size 33. The word at offset 1 joins bytes 2 and 3, low byte first, into 0x0302.
TEST_F(MachineBlocks, DefineSelector) {
  const uint8_t image[40] = {1, 2, 3};
  ASSERT_EQ(vm_define_selector(0x1000, kDescData, image, sizeof image, 0x21), 0);
  const DescriptorEntry* d = vm_descriptor(0x1000);
  EXPECT_EQ(d->limit, 63u);
  EXPECT_EQ(d->size, 0x21u);
  EXPECT_EQ(d->first_selector, 0x1000);
  EXPECT_EQ(d->tiles, 1);
  EXPECT_EQ(d->handle, 0);
  EXPECT_EQ(vm_read16(0x10000001), 0x0302u);
  EXPECT_EQ(vm_read8(0x1000003F), 0u);
  // Source bytes beyond the segment are not copied.
  ASSERT_EQ(vm_define_selector(0x1010, kDescData, image, sizeof image, 8), 0);
  EXPECT_EQ(vm_descriptor(0x1010)->limit, 31u);
  EXPECT_EQ(vm_define_selector(0x1000, kDescData, nullptr, 0, 16), -1);  // in use
  // Refused because the selector is not a multiple of 8, then because it lies above the table,
  // then because it is null.
  EXPECT_EQ(vm_define_selector(0x1004, kDescData, nullptr, 0, 16), -1);
  EXPECT_EQ(vm_define_selector(0x8000, kDescData, nullptr, 0, 16), -1);
  EXPECT_EQ(vm_define_selector(0, kDescData, nullptr, 0, 16), -1);
  EXPECT_EQ(vm_define_selector(0x1018, kDescUnused, nullptr, 0, 16), -1);  // no segment is defined unused
  EXPECT_EQ(vm_define_selector(0x1018, kDescFreedTile, nullptr, 0, 16), -1);
  EXPECT_EQ(vm_descriptor(0x1018)->base, nullptr);
  // A code segment gets a limit but no memory, even when source bytes are given, so reading
  // through it raises a fault kind of its own.
  ASSERT_EQ(vm_define_selector(0x1008, kDescCode, image, sizeof image, 0x1234), 0);
  EXPECT_EQ(vm_descriptor(0x1008)->base, nullptr);
  EXPECT_EQ(vm_descriptor(0x1008)->limit, 0x123Fu);
  EXPECT_EQ(capture_fault([] { vm_read8(0x10080000); }).kind, kVmFaultCodeSelector);
  ASSERT_EQ(vm_define_selector(kVmScratchSelector, kDescScratch, nullptr, 0, 0x10000), 0);
  vm_write16(0x7FF8FFFE, 0xAAAA);
  EXPECT_EQ(vm_read16(0x7FF8FFFE), 0xAAAAu);
}

// The hooks are lambdas without captures, which can reach only globals and statics. This points at
// a vector local to the test, so it is cleared before the test ends.
std::vector<uint16_t>* g_dropped = nullptr;
int g_cleared = 0;

TEST_F(MachineBlocks, ResetClearsTheMachineAndKeepsCallbacksAndHooks) {
  std::vector<uint16_t> dropped;
  g_dropped = &dropped;
  g_cleared = 0;
  w16_routines.drop_block_tags = [](uint16_t first) { g_dropped->push_back(first); };
  w16_routines.clear_all_tags = [] { ++g_cleared; };
  static bool called = false;
  called = false;
  vm_set_fault_callback([](int32_t, uint32_t, uint32_t, const char*) { called = true; });

  ASSERT_EQ(vm_define_selector(0x1000, kDescData, nullptr, 0, 64), 0);
  ASSERT_EQ(vm_define_selector(0x1008, kDescCode, nullptr, 0, 64), 0);
  const uint16_t a = vm_alloc_block(65537, 0, nullptr);
  ASSERT_NE(vm_alloc_block(10, 0, nullptr), 0);
  // Freed through its second tile; the hook must still be told the block's first selector.
  vm_free_block(a + 8);
  EXPECT_EQ(dropped, std::vector<uint16_t>{a});
  vm_regs = VmRegisters{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  vm_trace_mark = 0x10080010;
  vm_step_count = 77;
  vm_shadow_depth = 3;
  vm_note_wrap(1, 2, 3, 4);

  vm_reset();
  EXPECT_EQ(g_cleared, 1);
  for (uint32_t i = 0; i < kVmDescriptorCount; ++i) {
    ASSERT_EQ(vm_descriptor_table[i].type, kDescUnused) << i;
    ASSERT_EQ(vm_descriptor_table[i].base, nullptr) << i;
  }
  EXPECT_EQ(vm_regs.sp, 0xD8BE);
  EXPECT_EQ(vm_regs.low_water, 0xD8BE);
  EXPECT_EQ(vm_regs.ds, 0x1420);
  EXPECT_EQ(vm_regs.ax | vm_regs.bp | vm_regs.es, 0);
  EXPECT_EQ(vm_trace_mark, 0u);
  EXPECT_EQ(vm_step_count, 0u);
  EXPECT_EQ(vm_shadow_depth, 0u);
  EXPECT_EQ(vm_wrap_log().count, 0u);
  EXPECT_EQ(vm_free_count(), 0u);
  EXPECT_EQ(vm_free_ring().count, 0u);
  EXPECT_EQ(vm_alloc_block(1, 0, nullptr), 0x1428);  // fresh selectors start over
  EXPECT_EQ(vm_descriptor(0x1428)->alloc_serial, 1u);
  EXPECT_NE(w16_routines.drop_block_tags, &w16_unset_drop_block_tags);
  // Selector 0 always faults here. The fault ends in a HostExit, caught so that the test can go on
  // to see whether the callback ran.
  try {
    vm_read8(0);
  } catch (const HostExit&) {
  }
  EXPECT_TRUE(called);  // the fault callback is still in place
  g_dropped = nullptr;
}

TEST_F(MachineBlocks, FreeAllReleasesDescriptorsButKeepsRegistersAndCounters) {
  vm_alloc_block(10, 0, nullptr);
  vm_regs.ax = 0x55;
  vm_free_all();
  EXPECT_EQ(vm_descriptor(0x1428)->type, kDescUnused);
  EXPECT_EQ(vm_descriptor(0x1420)->type, kDescUnused);
  EXPECT_EQ(vm_regs.ax, 0x55);
  // The next fresh selector is 0x1430, not 0x1428: unlike vm_reset, this leaves the allocation
  // position where it was.
  EXPECT_EQ(vm_alloc_block(10, 0, nullptr), 0x1430);
}

}  // namespace
