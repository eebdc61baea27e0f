// The runtime heap: where the first blocks land, the thresholds between sub-heap segments and
// whole global blocks, lazy merging of freed neighbours, segment release, calloc's zeroing and
// failed allocations. Segments are read back through their headers in 16-bit memory; damaged
// segments laid out by hand stop the program where the 16-bit walks would go round for ever.
#include <gtest/gtest.h>

#include <vector>

#include "machine/runtime/rt_heap.h"
#include "support/dgroup_builder.h"
#include "support/machine_fixture.h"
#include "w16/kernel/w16_kernel.h"
#include "w16/w16_routines.h"

namespace {

constexpr uint32_t kRet = 0x10080123;

class RtHeap : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    w16_install_routines();  // the heap's global blocks come from w16's KERNEL
    sp_ = vm_regs.sp;
  }
  void TearDown() override {
    EXPECT_EQ(vm_regs.sp, sp_) << "a heap call left the stack unbalanced";
    EXPECT_EQ(vm_shadow_depth, 0u);
    MachineTest::TearDown();
  }

  static FarPtr malloc_(uint16_t size) { return rt16::rt_call_malloc(kRet, size); }
  static FarPtr calloc_(uint16_t count, uint16_t size) { return rt16::rt_call_calloc(kRet, count, size); }
  static void free_(FarPtr p) { rt16::rt_call_free(kRet, p); }

  static FarPtr head_first() { return vm_read32(vm_far(kVmDataSelector, kRtSubHeapOffset)); }
  static uint32_t head_count() { return vm_read16(vm_far(kVmDataSelector, kRtSubHeapOffset + 4)); }
  static uint32_t field16(FarPtr header, uint16_t field) { return vm_read16(vm_far_add(header, field)); }
  static uint32_t field32(FarPtr header, uint16_t field) { return vm_read32(vm_far_add(header, field)); }
  static uint32_t word_at(uint16_t selector, uint32_t offset) { return vm_read16(vm_far(selector, offset)); }
  static void set_alloc_flags(uint16_t flags) { vm_write16(vm_far(kVmDataSelector, kRtWinAllocFlagOffset), flags); }
  static uint32_t alloc_flags() { return vm_read16(vm_far(kVmDataSelector, kRtWinAllocFlagOffset)); }
  // The free list of a segment as (offset, size word) pairs.
  static std::vector<std::pair<uint32_t, uint32_t>> free_list(uint16_t selector) {
    std::vector<std::pair<uint32_t, uint32_t>> list;
    for (uint32_t o = word_at(selector, kRtSegFirstFree); o != 0 && list.size() < 64; o = word_at(selector, o + 2))
      list.emplace_back(o, word_at(selector, o));
    return list;
  }
  static bool live_block(uint16_t selector) {
    const DescriptorEntry* d = vm_descriptor(selector);
    return d && d->type == kDescBlockTile;
  }

  uint16_t sp_ = 0;
};

TEST_F(RtHeap, FirstMallocOfOneByteLandsAtTheTopOfANewSegment) {
  const FarPtr p = malloc_(1);
  const uint16_t sel = vm_sel(p);
  EXPECT_EQ(vm_off(p), 0x0FFAu);
  EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, p);
  EXPECT_EQ(head_first(), vm_far(sel, 0));
  EXPECT_EQ(head_count(), 1u);

  const FarPtr h = vm_far(sel, 0);
  EXPECT_EQ(field32(h, kRtSegNext), 0u);
  EXPECT_EQ(field32(h, kRtSegPrev), 0u);
  EXPECT_EQ(field16(h, kRtSegSize), 4096u);
  EXPECT_EQ(field16(h, kRtSegFirstFree), 14u);
  EXPECT_EQ(field16(h, kRtSegFreeBytes), 4072u);
  EXPECT_EQ(word_at(sel, 14), 0x0FE9u);   // the free rest, bit 0 set
  EXPECT_EQ(word_at(sel, 16), 0u);        // end of the free list
  EXPECT_EQ(word_at(sel, 0x0FF6), 8u);    // the caller's block
  EXPECT_EQ(word_at(sel, 0x0FF8), 0u);    // its header offset
  EXPECT_EQ(word_at(sel, 4094), 0u);      // end marker

  // A global block of 4096 bytes, moveable, locked once.
  const DescriptorEntry* d = vm_descriptor(sel);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->limit, 0x0FFFu);
  EXPECT_EQ(d->alloc_flags, kRtGmemMoveable);
  EXPECT_EQ(d->lock_count, 1u);
  EXPECT_EQ(alloc_flags(), 0u);

  // The next block sits right below it.
  EXPECT_EQ(malloc_(5), vm_far(sel, 0x0FFA - 12));
}

TEST_F(RtHeap, SizesChooseBetweenSubHeapSegmentsAndWholeBlocks) {
  struct Case {
    uint16_t size;
    bool whole_block;
    uint32_t segment_size;  // the new sub-heap segment's size
    uint32_t offset;        // of the address handed out
  } cases[] = {
      {0xFFF8, true, 0, 0},           // need 0xFFFC, beyond 0xFEF0
      {0xFFF9, true, 0, 0},           // size + 7 beyond 0xFFFF
      {0xFEEC, false, 0xFF00, 18},    // need 0xFEF0: the segment's one free block, exact fit
      {0x0FE9, false, 0x1000, 18},    // need 0x0FF0: still a 4 KiB segment, exact fit
      {0x0FED, false, 0x1100, 0x010E},  // need 0x0FF4: (need + 0x10F) & 0xFF00, split at the top
  };
  for (const Case& c : cases) {
    vm_reset();
    ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0x10000), 0);
    const FarPtr p = malloc_(c.size);
    ASSERT_NE(p, 0u) << c.size;
    EXPECT_EQ(vm_off(p), c.offset) << std::hex << c.size;
    const uint16_t handle = static_cast<uint16_t>(GlobalHandle(vm_sel(p)));
    if (c.whole_block) {
      EXPECT_EQ(head_count(), 0u);
      EXPECT_EQ(GlobalSize(handle), (c.size + 31u) & ~31u);
    } else {
      EXPECT_EQ(head_count(), 1u);
      EXPECT_EQ(field16(vm_far(vm_sel(p), 0), kRtSegSize), c.segment_size);
      EXPECT_EQ(GlobalSize(handle), c.segment_size);
    }
  }
}

TEST_F(RtHeap, ZeroSizesAndSpecialFlags) {
  EXPECT_EQ(malloc_(0), 0u);
  EXPECT_EQ(head_count(), 0u);

  const FarPtr empty = calloc_(0, 5);  // a block with no data bytes
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(word_at(vm_sel(empty), vm_off(empty) - 4), 4u);

  set_alloc_flags(0x2000);  // as while the environment is copied: even 4 bytes are a whole block
  const FarPtr whole = malloc_(4);
  EXPECT_EQ(vm_off(whole), 0u);
  EXPECT_EQ(vm_descriptor(vm_sel(whole))->alloc_flags, 0x2002u);
  EXPECT_EQ(alloc_flags(), 0x2000u);
  free_(whole);
  EXPECT_FALSE(live_block(vm_sel(whole)));

  set_alloc_flags(kRtGmemZeroInit);  // zero-init alone is not special
  EXPECT_EQ(vm_sel(malloc_(4)), vm_sel(empty));
}

TEST_F(RtHeap, FreedNeighboursMergeOnlyWhenAnAllocationNeedsThem) {
  const FarPtr p1 = malloc_(12);      // block 16 at 4078
  const FarPtr p2 = malloc_(12);      // block 16 at 4062
  const FarPtr p3 = malloc_(4044);    // block 4048 at 14: exact fit, the segment is full
  const uint16_t sel = vm_sel(p1);
  EXPECT_EQ(vm_off(p1), 4082u);
  EXPECT_EQ(vm_off(p2), 4066u);
  EXPECT_EQ(vm_off(p3), 18u);
  EXPECT_EQ(field16(vm_far(sel, 0), kRtSegFirstFree), 0u);
  EXPECT_EQ(field16(vm_far(sel, 0), kRtSegFreeBytes), 0u);

  free_(p1);
  free_(p2);
  // Freed blocks only go on the address-ordered list; nothing merges yet.
  using L = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(free_list(sel), (L{{4062, 17}, {4078, 17}}));
  EXPECT_EQ(field16(vm_far(sel, 0), kRtSegFreeBytes), 32u);

  // Needs 24: each is too small, the first swallows its free neighbour and is split.
  const FarPtr q = malloc_(20);
  EXPECT_EQ(q, vm_far(sel, 4074));
  EXPECT_EQ(free_list(sel), (L{{4062, 9}}));
  EXPECT_EQ(word_at(sel, 4070), 24u);
  EXPECT_EQ(field16(vm_far(sel, 0), kRtSegFreeBytes), 8u);
}

TEST_F(RtHeap, TheOnlySegmentIsKeptAndReusedAfterMerging) {
  const FarPtr a = malloc_(100);
  const FarPtr b = malloc_(100);
  const FarPtr c = malloc_(100);
  const uint16_t sel = vm_sel(a);
  free_(a);
  free_(b);
  free_(c);
  EXPECT_TRUE(live_block(sel));
  EXPECT_EQ(head_count(), 1u);
  EXPECT_EQ(field16(vm_far(sel, 0), kRtSegFreeBytes), 4080u);
  EXPECT_EQ(free_list(sel).size(), 4u);  // the rest at 14 and the three blocks, unmerged

  // 4004 bytes are needed: the first free block merges its three neighbours, then splits.
  const FarPtr d = malloc_(4000);
  EXPECT_EQ(d, vm_far(sel, 14 + 76 + 4));
  using L = std::vector<std::pair<uint32_t, uint32_t>>;
  EXPECT_EQ(free_list(sel), (L{{14, 77}}));
  EXPECT_EQ(head_count(), 1u);
}

TEST_F(RtHeap, AnEmptiedSegmentIsReleasedWhileAnotherRemains) {
  const FarPtr full = malloc_(4073);  // need 4080: all of the first segment
  const uint16_t first = vm_sel(full);
  EXPECT_EQ(vm_off(full), 18u);
  const FarPtr small = malloc_(1);  // a second segment, linked first
  const uint16_t second = vm_sel(small);
  ASSERT_NE(first, second);
  EXPECT_EQ(head_first(), vm_far(second, 0));
  EXPECT_EQ(head_count(), 2u);
  EXPECT_EQ(field32(vm_far(second, 0), kRtSegNext), vm_far(first, 0));
  EXPECT_EQ(field32(vm_far(first, 0), kRtSegPrev), vm_far(second, 0));

  const FarPtr third_block = malloc_(4073);  // neither has room: a third segment, first again
  const uint16_t third = vm_sel(third_block);
  EXPECT_EQ(head_count(), 3u);

  free_(small);  // the middle segment of the list empties: unlinked and freed
  EXPECT_FALSE(live_block(second));
  EXPECT_EQ(head_count(), 2u);
  EXPECT_EQ(field32(vm_far(third, 0), kRtSegNext), vm_far(first, 0));
  EXPECT_EQ(field32(vm_far(first, 0), kRtSegPrev), vm_far(third, 0));

  free_(third_block);  // the first of the list: the head moves on
  EXPECT_FALSE(live_block(third));
  EXPECT_EQ(head_first(), vm_far(first, 0));
  EXPECT_EQ(field32(vm_far(first, 0), kRtSegPrev), 0u);

  free_(full);  // the last segment stays
  EXPECT_TRUE(live_block(first));
  EXPECT_EQ(head_count(), 1u);
  EXPECT_EQ(free_list(first).size(), 1u);

  free_(0);  // nothing
}

TEST_F(RtHeap, CallocZeroesReusedMemory) {
  const FarPtr p1 = malloc_(100);
  const FarPtr p2 = malloc_(3972);  // fills the segment
  ASSERT_EQ(vm_sel(p1), vm_sel(p2));
  vm_fill_far(p1, 0xFF, 100);
  free_(p1);
  const FarPtr z = calloc_(25, 4);
  EXPECT_EQ(z, p1);
  for (uint32_t i = 0; i < 100; ++i) ASSERT_EQ(vm_read8(vm_far_add(z, i)), 0u) << i;
  EXPECT_EQ(alloc_flags(), 0u);  // zero-init was set only during the call

  const FarPtr whole = calloc_(1, 0xFFF0);  // a whole block, asked for zero-filled
  EXPECT_EQ(vm_off(whole), 0u);
  EXPECT_EQ(vm_descriptor(vm_sel(whole))->alloc_flags, kRtGmemMoveable | kRtGmemZeroInit);
}

TEST_F(RtHeap, FailedAllocationsReturnNull) {
  // 16 MiB is more than global memory offers.
  EXPECT_EQ(calloc_(0x1000, 0x1000), 0u);
  EXPECT_EQ(vm_regs.dx, 0u);
  EXPECT_EQ(vm_regs.ax, 0u);

  // With every selector taken neither a segment nor a whole block can be had.
  while (GlobalAlloc(0, 16) != 0) {
  }
  EXPECT_EQ(malloc_(1), 0u);
  EXPECT_EQ(malloc_(0xFFF0), 0u);
  EXPECT_EQ(head_count(), 0u);
  EXPECT_EQ(head_first(), 0u);
}

TEST_F(RtHeap, HeaderAccessorsNameTheListHead) {
  EXPECT_EQ(rt16::__GetSubHeapHeader(kRet), vm_far(kVmDataSelector, kRtSubHeapOffset));
  EXPECT_EQ(vm_regs.dx, kVmDataSelector);
  rt16::__LoadSubHeapHeaderESDI(0x1000468C);
  EXPECT_EQ(vm_regs.es, kVmDataSelector);
  EXPECT_EQ(vm_regs.di, kRtSubHeapOffset);
}

// The only sub-heap segment, 256 bytes, with blocks laid out by the test: each row is a block's
// offset, size word and second word. A fault leaves the heap calls' frames on the stack.
class RtHeapDamaged : public RtHeap {
 protected:
  struct Block {
    uint16_t offset, size_word, second;
  };
  void TearDown() override {
    vm_regs.sp = sp_;
    vm_shadow_depth = 0;
    RtHeap::TearDown();
  }
  static uint16_t damaged_segment(uint16_t first_free, const std::vector<Block>& blocks) {
    const uint16_t sel = vm_sel(GlobalLock(GlobalAlloc(kRtGmemMoveable, 256)));
    DgroupBuilder segment(sel, 256);
    segment.put32(kRtSegNext, 0).put32(kRtSegPrev, 0).put16(kRtSegSize, 256).put16(kRtSegFirstFree, first_free);
    segment.put16(kRtSegFreeBytes, 0x80).put16(254, 0);  // room enough to try; the end marker
    for (const Block& b : blocks) segment.put16(b.offset, b.size_word).put16(b.offset + 2u, b.second);
    segment.install();
    DgroupBuilder().put32(kRtSubHeapOffset, vm_far(sel, 0)).put16(kRtSubHeapOffset + 4, 1).install();
    return sel;
  }
};

TEST_F(RtHeapDamaged, EndlessWalksOverDamagedBlocksStopTheProgram) {
  struct Case {
    const char* what;
    uint16_t first_free;
    std::vector<Block> blocks;
    uint16_t free_at;  // a used block to free, or 0 to allocate 20 bytes instead
    uint16_t stop_at;  // the block named by the fault
    const char* message;
  };
  const Case cases[] = {
      {"a free block of size 0 merges itself", 14, {{14, 0x0001, 0}, {18, 0x00EC, 0}}, 0, 14,
       "__SubHeapSegAllocBlock: merging free blocks never ends"},
      {"a follower of size 0 is merged again and again", 14, {{14, 0x0011, 0}, {30, 0x0001, 0}, {34, 0x00DC, 0}}, 0,
       14, "__SubHeapSegAllocBlock: merging free blocks never ends"},
      // Free 14 and 46 link to each other, each followed by a used block: nothing merges.
      {"the free list runs in a circle", 14,
       {{14, 0x0011, 46}, {30, 0x0010, 0}, {46, 0x0011, 14}, {62, 0x00C0, 0}}, 0, 14,
       "__SubHeapSegAllocBlock: the free list runs in a circle"},
      {"freeing walks the circle", 14, {{14, 0x0011, 46}, {30, 0x0010, 0}, {46, 0x0011, 14}, {62, 0x00C0, 0}}, 62, 14,
       "__SubHeapFree: the free list runs in a circle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t sel = damaged_segment(c.first_free, c.blocks);
    const CapturedFault f = capture_fault([&] {
      if (c.free_at != 0) free_(vm_far(sel, c.free_at + 4u));
      else malloc_(20);
    });
    EXPECT_EQ(f.kind, kVmFaultUnsupported);
    EXPECT_EQ(f.address, vm_far(sel, c.stop_at));
    EXPECT_EQ(f.message, c.message);
    vm_regs.sp = sp_;
    vm_shadow_depth = 0;
  }
}

// Damage that the 16-bit walks get through must not stop the program.
TEST_F(RtHeapDamaged, WalksThatWrapOrComeBackToAChangedBlockEndAsThe16BitCodeDoes) {
  // 14 (size 0x10) swallows 30 (size 0xFFF8): the size wraps to 8, and the follower at 22 then
  // brings it to 24, the need of malloc(20).
  uint16_t sel = damaged_segment(14, {{14, 0x0011, 0}, {30, 0xFFF9, 0}, {22, 0x0011, 0}});
  EXPECT_EQ(malloc_(20), vm_far(sel, 14 + 4));
  EXPECT_EQ(word_at(sel, 14), 24u);  // an exact fit

  // A circular list 14 -> 30 -> 14 where 30 carries a used size word: on the first lap 30 merges
  // its free follower and so turns free itself; on the second, 14 can swallow it and fit.
  sel = damaged_segment(14, {{14, 0x0011, 30}, {30, 0x0010, 14}, {46, 0x0005, 14}, {50, 0x00CC, 0}});
  EXPECT_EQ(malloc_(20), vm_far(sel, 30));
  EXPECT_EQ(word_at(sel, 14), 0x000Du);  // 36 bytes split: 12 stay free
  EXPECT_EQ(word_at(sel, 26), 24u);
}

}  // namespace
