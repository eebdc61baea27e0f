// The runtime heap over sub-heap segments and whole global blocks. Segments are linked through
// headers in their own first bytes, blocks follow each other without gaps, free blocks sit on an
// address-ordered list and are merged only when an allocation finds one too small: all as the
// 16-bit routines left them, so every address handed out is the one the game got.
#include "machine/runtime/rt_heap.h"

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_fault.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "w16/w16_routines.h"

namespace rt16 {

namespace {

// kHeadFirst is the place in DGROUP where the far address of the first segment header is stored,
// not that header itself. A far address takes four bytes, so the segment count follows at + 4.
constexpr FarPtr kHeadFirst = vm_far(kVmDataSelector, kRtSubHeapOffset);
constexpr FarPtr kHeadCount = vm_far(kVmDataSelector, kRtSubHeapOffset + 4u);
constexpr FarPtr kWinAllocFlag = vm_far(kVmDataSelector, kRtWinAllocFlagOffset);


// This word is a hidden argument: __SubHeapAlloc and __GlobalAllocLock read it from DGROUP, so
// __HeapAlloc, __HeapCalloc and __HeapFree put their own flags in it for one call and restore the
// old word afterwards.
uint16_t alloc_flags() { return static_cast<uint16_t>(vm_read16(kWinAllocFlag)); }
void set_alloc_flags(uint32_t flags) { vm_write16(kWinAllocFlag, flags); }

void set_es_di(FarPtr value) {
  vm_regs.es = vm_sel(value);
  vm_regs.di = vm_off(value);
}

FarPtr seg_field(FarPtr header, uint16_t field) { return vm_far_add(header, field); }

// __SubHeapAlloc and __GlobalAllocLock take the size on the stack and in DX:AX.
uint32_t call_with_size(uint32_t (*fn)(uint32_t, uint32_t), uint32_t ret, uint32_t size) {
  // The pushed size takes four bytes, which vm_sp_add(4) drops once fn has returned.
  rt_push_args(size);
  rt_set_dx_ax(size);
  const uint32_t result = fn(ret, size);
  vm_sp_add(4);
  return result;
}

// __GlobalUnlockFreeES has no native argument for its block; it reads the selector from ES, so ES
// must be loaded before the call.
void call_unlock_free_es(uint32_t ret, uint16_t selector) {
  vm_regs.es = selector;
  __GlobalUnlockFreeES(ret);
}

FarPtr call_seg_alloc_block(uint32_t ret, FarPtr header, uint16_t need) {
  set_es_di(header);
  vm_regs.ax = need;
  return __SubHeapSegAllocBlock(ret, header, need);
}

// Brent's cycle finder over the successive states of a walk whose other inputs stay as they are:
// a state met again means the 16-bit loop would go round for ever on this damaged heap, so the
// program stops instead. restart() after anything the walk writes.
class RepeatFinder {
 public:
  // The saved state is replaced at the 1st, 3rd, 7th, 15th call and so on, which finds a circle of
  // any length with one stored value. For the states A, B, A the first call saves A and the third
  // finds it again and returns true.
  bool repeats(uint32_t state) {
    if (have_saved_ && state == saved_) return true;
    if (++steps_ == span_) {
      saved_ = state;
      have_saved_ = true;
      span_ *= 2;
      steps_ = 0;
    }
    return false;
  }
  // After a write, a state seen before can lead somewhere new, so meeting it again no longer
  // proves a circle and the history must go.
  void restart() { *this = RepeatFinder{}; }

 private:
  uint32_t saved_ = 0;
  bool have_saved_ = false;
  uint64_t span_ = 1;
  uint64_t steps_ = 0;
};

[[noreturn]] void endless(FarPtr block, const char* message) { vm_fault(kVmFaultUnsupported, block, message); }

// Links a fresh segment of size bytes first in the list, as one free block.
void start_segment(FarPtr header, uint16_t size) {
  // The old first header is read before kHeadFirst is overwritten; it becomes the new segment's
  // next and gets its own prev link pointed back here. An empty list has no such neighbour to
  // update.
  const FarPtr old_first = vm_read32(kHeadFirst);
  vm_write32(seg_field(header, kRtSegNext), old_first);
  if (old_first != 0) vm_write32(seg_field(old_first, kRtSegPrev), header);
  vm_write32(kHeadFirst, header);
  // __SubHeapFree relies on this count to tell whether an empty segment is the last one left.
  vm_write16(kHeadCount, vm_read16(kHeadCount) + 1u);
  vm_write32(seg_field(header, kRtSegPrev), 0);
  vm_write16(seg_field(header, kRtSegSize), size);
  vm_write16(seg_field(header, kRtSegFirstFree), kRtSegFirstBlock);
  // The 16 bytes taken off are the 14 of the header and the 2 of the end marker. A 4096-byte
  // segment therefore starts with 4080 free bytes.
  vm_write16(seg_field(header, kRtSegFreeBytes), size - 16u);
  // A zero word has its low bit clear, so the merging in __SubHeapSegAllocBlock takes it for a
  // used block and stops at the segment's end.
  vm_write16(seg_field(header, size - 2u), 0);  // the end marker
  // Bit 0 of a block's size word marks it free. For 4096 bytes the block runs from offset 14 to
  // 4094, just short of the end marker, and its word is 4080 | 1 = 4081.
  vm_write16(seg_field(header, kRtSegFirstBlock), (size - 16u) | 1u);
  vm_write16(seg_field(header, kRtSegFirstBlock + 2u), 0);
}

}  // namespace

// ---- entry points --------------------------------------------------------------------------

uint32_t malloc(uint32_t ret, uint16_t size) {
  // A size of 0 gives a null result, because __HeapAlloc refuses it. DX:AX is loaded after the
  // frame has been left, so the result is the last thing written to those registers.
  const uint16_t bp = fr_enter(VM_FN(malloc), ret);
  const uint16_t flags = alloc_flags();
  const uint32_t result = rt_call_caller_pops(__HeapAlloc, VM_FROM(malloc), size, flags);
  fr_leave(VM_FN(malloc), bp);
  return rt_set_dx_ax(result);
}

// Both factors go on as 32-bit values, so 300 * 300 reaches __HeapCalloc as 90000 instead of
// wrapping at 16 bits.
uint32_t calloc(uint32_t ret, uint16_t count, uint16_t size) {
  const uint16_t bp = fr_enter(VM_FN(calloc), ret);
  const uint16_t flags = alloc_flags();
  const uint32_t result = rt_call_caller_pops(__HeapCalloc, VM_FROM(calloc), count, size, flags);
  fr_leave(VM_FN(calloc), bp);
  return rt_set_dx_ax(result);
}

uint32_t free(uint32_t ret, FarPtr block) {
  return fr_framed(VM_FN(free), ret, [&](uint16_t) {
    const uint16_t flags = alloc_flags();
    rt_call_caller_pops(__HeapFree, VM_FROM(free), block, flags);
  });
}

uint32_t __HeapAlloc(uint32_t ret, uint32_t size, uint16_t flags) {
  return fr_framed(VM_FN(__HeapAlloc), ret, [&](uint16_t) {
    uint32_t result = 0;
    if (size != 0) {
      // The word is saved and put back around the call, so flags given for one request do not
      // carry over to the next malloc.
      const uint16_t saved = alloc_flags();
      set_alloc_flags(flags);
      result = call_with_size(__SubHeapAlloc, VM_FROM(__HeapAlloc), size);
      set_alloc_flags(saved);
    }
    rt_set_dx_ax(result);
    return result;
  });
}

uint32_t __HeapCalloc(uint32_t ret, uint32_t count, uint32_t size, uint16_t flags) {
  return fr_framed(VM_FN(__HeapCalloc), ret, [&](uint16_t) {
    const uint32_t total = count * size;  // the low 32 bits, as the long multiply gives them
    const uint16_t saved = alloc_flags();
    // The zero-init bit alone does not send a request past the sub-heap, since __SubHeapAlloc
    // masks it out of its test. It takes effect where __GlobalAllocLock obtains memory.
    set_alloc_flags(flags | kRtGmemZeroInit);
    const uint32_t result = call_with_size(__SubHeapAlloc, VM_FROM(__HeapCalloc), total);
    // A sub-heap block may hold data from an earlier use, so it is cleared here. Totals of 0xFFFF
    // and more are whole global blocks that were requested with the zero-init flag. A total of 0
    // still gets a block, unlike in __HeapAlloc.
    if (total < 0xFFFF && result != 0)
      rt_call_caller_pops(_fmemset, VM_FROM(__HeapCalloc), result, 0, static_cast<uint16_t>(total));
    set_alloc_flags(saved);
    rt_set_dx_ax(result);
    return result;
  });
}

uint32_t __HeapFree(uint32_t ret, FarPtr block, uint16_t flags) {
  return fr_framed(VM_FN(__HeapFree), ret, [&](uint16_t) {
    // Freeing a null pointer does nothing, and the flag word is not touched.
    if (block != 0) {
      const uint16_t saved = alloc_flags();
      set_alloc_flags(flags);
      set_es_di(block);
      __SubHeapFree(VM_FROM(__HeapFree), block);
      set_alloc_flags(saved);
    }
  });
}

// ---- sub-heap ------------------------------------------------------------------------------

uint32_t __SubHeapAlloc(uint32_t ret, uint32_t size) {
  return fr_framed(VM_FN(__SubHeapAlloc), ret, [&](uint16_t) {
    const uint32_t self = VM_FROM(__SubHeapAlloc);
    FarPtr result = 0;
    // Any flag other than zero-init needs a global block of its own, as does a size whose rounding
    // below would not fit in 16 bits.
    bool direct = (alloc_flags() & ~kRtGmemZeroInit) != 0 || size + 7u > 0xFFFFu;
    if (!direct) {
      // Adds the block's 4 leading bytes and rounds up to a multiple of 4: a request of 10 gives
      // 17 & 0xFFFC = 16. Multiples of 4 keep bit 0 of the size word available as the free mark.
      const uint16_t need = static_cast<uint16_t>((size + 7u) & 0xFFFCu);
      for (;;) {
        bool found = false;
        for (FarPtr header = vm_read32(kHeadFirst); header != 0; header = vm_read32(seg_field(header, kRtSegNext))) {
          // The field is a sum over all free blocks, so it can only rule a segment out. A segment
          // that passes may still have no single block large enough, and then the search moves on.
          if (vm_read16(seg_field(header, kRtSegFreeBytes)) < need) continue;
          result = call_seg_alloc_block(self, header, need);
          if (result != 0) {
            found = true;
            break;
          }
        }
        if (found) break;
        uint32_t segment_size = 4096;
        // 0xFF0 is all that a 4096-byte segment can hold. A larger need is rounded up to a
        // multiple of 256 with at least 16 bytes to spare: 0x1000 gives 0x1100, whose free block
        // is 0x10F0. A need above 0xFEF0 would overflow the 16-bit segment size and goes direct.
        if (need > 0xFF0u) {
          if (need + 0x10Fu > 0xFFFFu) {
            direct = true;
            break;
          }
          segment_size = (need + 0x10Fu) & 0xFF00u;
        }
        const FarPtr header = call_with_size(__GlobalAllocLock, self, segment_size);
        if (vm_sel(header) == 0) {
          result = 0;
          break;
        }
        // The new segment becomes the first in the list and its single free block is at least need
        // bytes, so the next round of the outer loop is served from it.
        start_segment(header, static_cast<uint16_t>(segment_size));
      }
    }
    if (direct) {
      // A whole global block starts at offset 0, while a sub-heap address is never below 18.
      // __SubHeapFree tells the two kinds apart by this alone.
      result = call_with_size(__GlobalAllocLock, self, size);
      if (vm_off(result) != 0) {
        // Unreachable with w16's GlobalLock, which always answers offset 0.
        call_unlock_free_es(self, vm_sel(result));
        result = 0;
      }
    }
    set_es_di(result);
    return result;
  });
}

uint32_t __SubHeapSegAllocBlock(uint32_t ret, FarPtr header, uint16_t need) {
  return fr_framed(VM_FN(__SubHeapSegAllocBlock), ret, [&](uint16_t) {
    const uint16_t selector = vm_sel(header);
    // link is the address of the word that points to the current block: first the header's field,
    // later the second word of the preceding free block. Unlinking a block thus takes one write
    // through link.
    FarPtr link = seg_field(header, kRtSegFirstFree);
    int32_t status = -1;
    FarPtr address = 0;
    RepeatFinder walk;
    for (uint16_t offset = static_cast<uint16_t>(vm_read16(link)); offset != 0 && status != 0;) {
      const FarPtr block = vm_far(selector, offset);
      if (walk.repeats(offset)) endless(block, "__SubHeapSegAllocBlock: the free list runs in a circle");
      uint16_t size = static_cast<uint16_t>(vm_read16(block) & 0xFFFEu);
      // Merging writes only the block's two words, so its size and link are the whole state.
      RepeatFinder merging;
      for (;;) {
        if (size >= need) {
          const FarPtr free_bytes = seg_field(header, kRtSegFreeBytes);
          vm_write16(free_bytes, vm_read16(free_bytes) - need);
          uint16_t used = offset;
          // On an exact fit the size is written back without bit 0, which marks the block used,
          // and the preceding link skips over it.
          if (size == need) {
            vm_write16(block, size);
            vm_write16(link, vm_read16(vm_far_add(block, 2)));
          } else {
            // The caller's part is the top of the free block; the free rest stays on the list.
            vm_write16(block, (size - need) | 1u);
            // For the free block at 14 with 4080 bytes and a need of 16, the rest keeps 4064 bytes
            // at 14, the used block starts at 4078 and the caller gets offset 4082.
            used = static_cast<uint16_t>(offset + size - need);
            vm_write16(vm_far(selector, used), need);
          }
          // While a block is in use its second word holds the header's offset instead of a list
          // link; __SubHeapFree finds the segment header through it.
          vm_write16(vm_far(selector, used + 2u), vm_off(header));
          address = vm_far(selector, used + 4u);
          status = 0;
          break;
        }
        // Too small: swallow a free block that follows, which is also its next list entry.
        const FarPtr follower = vm_far(selector, offset + size);
        const uint16_t follower_word = static_cast<uint16_t>(vm_read16(follower));
        if ((follower_word & 1u) == 0) break;
        // The segment's free-byte sum stays as it is, because both blocks were already counted in
        // it. The merged block remains merged even if it is still too small for this request.
        size = static_cast<uint16_t>(size + (follower_word & 0xFFFEu));
        vm_write16(block, size | 1u);
        vm_write16(vm_far_add(block, 2), vm_read16(vm_far_add(follower, 2)));
        walk.restart();
        if (merging.repeats(static_cast<uint32_t>(size) << 16 | vm_read16(vm_far_add(block, 2))))
          endless(block, "__SubHeapSegAllocBlock: merging free blocks never ends");
      }
      if (status == 0) break;
      // The block did not fit even after merging, so its own link word becomes the one to follow
      // and, if needed, to patch.
      link = vm_far_add(block, 2);
      offset = static_cast<uint16_t>(vm_read16(link));
    }
    if (status == 0) set_es_di(address);
    return address;
  });
}

uint32_t __SubHeapFree(uint32_t ret, FarPtr address) {
  const uint16_t bp = fr_enter(VM_FN(__SubHeapFree), ret);
  const uint32_t self = VM_FROM(__SubHeapFree);
  const uint16_t selector = vm_sel(address);
  // Offset 0 means a whole global block from the direct path, which has no size word or header to
  // consult.
  if (vm_off(address) == 0) {
    call_unlock_free_es(self, selector);
    fr_leave(VM_FN(__SubHeapFree), bp);
    return vm_regs.ax;
  }
  const uint16_t block_offset = static_cast<uint16_t>(vm_off(address) - 4u);
  const FarPtr block = vm_far(selector, block_offset);
  // The block's second word must still be the header offset stored at allocation. Once the block
  // is on the free list the word holds a link instead.
  const FarPtr header = vm_far(selector, vm_read16(vm_far_add(block, 2)));
  const uint16_t size_word = static_cast<uint16_t>(vm_read16(block));
  const FarPtr free_bytes_at = seg_field(header, kRtSegFreeBytes);
  const uint16_t free_bytes = static_cast<uint16_t>(vm_read16(free_bytes_at) + size_word);
  vm_write16(free_bytes_at, free_bytes);

  const uint16_t segment_size = static_cast<uint16_t>(vm_read16(seg_field(header, kRtSegSize)));
  const uint16_t count = static_cast<uint16_t>(vm_read16(kHeadCount));
  // The sum reaches the segment size less 16 only when every block is free. Such a segment goes
  // back to Windows if another one exists; the last one stays in the list even when it is empty.
  if (free_bytes == static_cast<uint16_t>(segment_size - 16u) && count > 1) {
    // Both links lie inside the segment about to be freed, so the list is repaired before
    // call_unlock_free_es. After that call only DGROUP is written.
    const FarPtr next = vm_read32(seg_field(header, kRtSegNext));
    const FarPtr prev = vm_read32(seg_field(header, kRtSegPrev));
    if (next != 0) vm_write32(seg_field(next, kRtSegPrev), prev);
    if (prev != 0) vm_write32(seg_field(prev, kRtSegNext), next);
    else vm_write32(kHeadFirst, next);
    call_unlock_free_es(self, selector);
    vm_write16(kHeadCount, count - 1u);
  } else {
    vm_write16(block, size_word | 1u);
    FarPtr link = seg_field(header, kRtSegFirstFree);
    uint16_t next = static_cast<uint16_t>(vm_read16(link));
    RepeatFinder walk;
    // Stops at the first free block above this one: with free blocks at 14 and 100, a block at 60
    // goes between them. Merging depends on this order, since it takes a following free block to
    // be the next list entry as well.
    while (next != 0 && next < block_offset) {
      if (walk.repeats(next)) endless(vm_far(selector, next), "__SubHeapFree: the free list runs in a circle");
      link = vm_far(selector, next + 2u);
      next = static_cast<uint16_t>(vm_read16(link));
    }
    vm_write16(vm_far_add(block, 2), next);
    vm_write16(link, block_offset);
  }
  fr_leave(VM_FN(__SubHeapFree), bp);
  return vm_regs.ax;
}

// ---- global blocks -------------------------------------------------------------------------

uint32_t __GlobalAllocLock(uint32_t ret, uint32_t size) {
  return fr_framed(VM_FN(__GlobalAllocLock), ret, [&](uint16_t bp) {
    const uint32_t self = VM_FROM(__GlobalAllocLock);
    // The moveable flag makes GlobalAlloc return a handle rather than an address, so the block has
    // to be locked before it has a far address.
    const uint16_t flags = static_cast<uint16_t>(alloc_flags() | kRtGmemMoveable);
    const uint16_t handle = rt_call_pascal(w16_routines.global_alloc, self, flags, size);
    uint32_t result = 0;
    if (handle != 0) {
      vm_write16(vm_stack_ptr(bp - 2u), handle);
      const FarPtr p = rt_call_pascal(w16_routines.global_lock, self, handle);
      result = vm_off(p) != 0 ? vm_off(p) : vm_far(vm_sel(p), 0);
    }
    rt_set_dx_ax(result);
    return result;
  });
}

uint32_t __GlobalUnlockFreeES(uint32_t ret) {
  return fr_framed(VM_FN(__GlobalUnlockFreeES), ret, [&](uint16_t) {
    const uint32_t self = VM_FROM(__GlobalUnlockFreeES);
    const uint16_t handle = static_cast<uint16_t>(rt_call_pascal(w16_routines.global_handle, self, vm_regs.es));
    // GlobalHandle answers 0 for a selector that belongs to no global block, and then nothing is
    // freed. Otherwise the lock taken by __GlobalAllocLock is released before the block is.
    if (handle != 0) {
      rt_call_pascal(w16_routines.global_unlock, self, handle);
      rt_call_pascal(w16_routines.global_free, self, handle);
    }
  });
}

uint32_t __GetSubHeapHeader(uint32_t ret) {
  const uint16_t bp = fr_enter(VM_FN(__GetSubHeapHeader), ret);
  fr_leave(VM_FN(__GetSubHeapHeader), bp);
  // The result is the address of the list head in DGROUP; a caller has to read through it to reach
  // the first segment.
  return rt_set_dx_ax(kHeadFirst);
}

uint32_t __LoadSubHeapHeaderESDI(uint32_t ret) {
  const uint16_t bp = fr_enter(VM_FN(__LoadSubHeapHeaderESDI), ret);
  set_es_di(kHeadFirst);
  fr_leave(VM_FN(__LoadSubHeapHeaderESDI), bp);
  return kHeadFirst;
}

// ---- calls from other runtime functions ----------------------------------------------------

uint32_t rt_call_malloc(uint32_t ret, uint16_t size) { return rt_call_caller_pops(malloc, ret, size); }
// Goes through calloc itself, so the request uses the flag word as it stands at the time of the
// call.
uint32_t rt_call_calloc(uint32_t ret, uint16_t count, uint16_t size) {
  return rt_call_caller_pops(calloc, ret, count, size);
}
uint32_t rt_call_free(uint32_t ret, FarPtr block) { return rt_call_caller_pops(free, ret, block); }

}  // namespace rt16
