// The 16-bit register file, the position in 16-bit code and the emulated stack in DGROUP.
// Game functions keep the 16-bit program's view of the machine: arguments, return addresses
// and locals live on this stack exactly where the 16-bit program put them.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// No CS or IP (the trace mark is the position) and no SS (always the data segment).
struct VmRegisters {
  uint16_t sp, bp, si, di, ds, ax, bx, cx, dx, es;
  uint16_t low_water;  // lowest SP reached since reset
};
extern VmRegisters vm_regs;

inline constexpr uint16_t kVmStackTop = 0xD8BE;

// Segment:offset of the 16-bit statement being run; every fault report names it.
extern uint32_t vm_trace_mark;
// Executed 16-bit statements; w16 compares it to recognise a game that only polls.
extern uint64_t vm_step_count;
// Depth of the frames' shadow stack (kept by fr_enter/fr_leave); vm_reset clears it.
extern uint32_t vm_shadow_depth;

VM_INLINE FarPtr vm_stack_ptr(uint32_t offset) { return vm_far(kVmDataSelector, offset); }

VM_INLINE void vm_note_low_water() {
  if (vm_regs.sp < vm_regs.low_water) vm_regs.low_water = vm_regs.sp;
}

// Stack words are stored and loaded on the host as a type of their own. A store of a plain 16-bit
// word may alias SP, the low-water mark and the stack segment's descriptor, so the compiler read them
// all again after every push; a store of this type aliases none of them, and a run of pushes and pops
// keeps them in registers. Every other access to these bytes (memcpy, byte loads) aliases every type,
// so no store or load of the stack moves past them.
struct [[gnu::packed]] VmStackWord {
  uint16_t value;
};

namespace vm_regs_detail {
// The stack segment's descriptor and the accessors' test of a word at offset (at most 0xFFFF): the
// sealed end, limit + 1 where the segment has host memory and else 0, less one in signed arithmetic,
// so that an end of 0 refuses every offset.
VM_INLINE const DescriptorEntry& stack_descriptor() { return vm_descriptor_table[kVmDataSelector >> 3]; }
VM_INLINE bool stack_word_fits(const DescriptorEntry& d, uint32_t offset) {
  return static_cast<int32_t>(offset) < static_cast<int32_t>(d.end) - 1;
}
// The host address of a word at offset, on the fast path alone: the word's load or store then takes
// the base and offset in its own address, where a pointer shared with the slow path was worked out
// into a register first. In integers, since the base of a segment without host memory is null.
VM_INLINE VmStackWord* stack_word_at(const DescriptorEntry& d, uint32_t offset) {
  return reinterpret_cast<VmStackWord*>(reinterpret_cast<uintptr_t>(d.base) + offset);
}
// SP stored for the slow path, which may fault and show it. The compiler is kept from seeing the
// value it stores: a pop stores the SP it has just loaded, which the compiler would drop as already
// there, and the store before it (the last access's) would then have to stay on the fast path too.
// Kept, it makes that earlier store dead on both paths, so a run of pops stores SP once.
VM_INLINE void store_sp_for_slow_path(uint32_t sp) {
#if defined(__GNUC__)
  asm("" : "+r"(sp));
#endif
  vm_regs.sp = static_cast<uint16_t>(sp);
}
// The end a stack run tests its words against: limit + 1 where the checked translation gives the
// stack segment's words (a type other than unused, freed or code), else 0. Taken from the entry's
// type and limit, not its sealed end, so that every word a run refuses is a fault.
VM_INLINE int32_t stack_run_end() {
  const DescriptorEntry& d = stack_descriptor();
  const bool words = d.type != kDescUnused && d.type != kDescFreedTile && d.type != kDescCode;
  return words ? static_cast<int32_t>(d.limit) + 1 : 0;
}
// A stack run's refused word, out of line: SP stored for the fault to see (the mark is already
// there), then the fault of the checked translation. It never returns, so a run keeps nothing for
// after it. The base a run gives a stack segment without host memory, which has no words.
[[noreturn, gnu::cold]] void stack_run_fault(uint32_t sp, uint32_t offset, int write);
inline constexpr uintptr_t kStackRunNoBase = uintptr_t{1} << 20;
}  // namespace vm_regs_detail

// SP is stored once the word is stored or loaded, so that a run of pushes and pops stores it once;
// one that faults stores it first, and the fault sees it as a 16-bit push or pop leaves it. The
// low-water mark is stored only where a push goes below it, on a branch rather than a running
// minimum: SP seldom reaches a new low, and a minimum would chain every push of a run to the last.
VM_INLINE void vm_push(uint32_t value) {
  const uint32_t sp = (vm_regs.sp - 2u) & 0xFFFFu;
  if (!VM_LIKELY(sp >= vm_regs.low_water)) vm_regs.low_water = static_cast<uint16_t>(sp);
  const DescriptorEntry& d = vm_regs_detail::stack_descriptor();
  if (VM_LIKELY(vm_regs_detail::stack_word_fits(d, sp))) {
    vm_regs_detail::stack_word_at(d, sp)->value = static_cast<uint16_t>(value);
  } else {
    vm_regs_detail::store_sp_for_slow_path(sp);
    reinterpret_cast<VmStackWord*>(vm_host_slow(vm_stack_ptr(sp), 2, 1))->value = static_cast<uint16_t>(value);
  }
  vm_regs.sp = static_cast<uint16_t>(sp);
}
VM_INLINE uint16_t vm_pop() {
  const uint32_t sp = vm_regs.sp;
  const DescriptorEntry& d = vm_regs_detail::stack_descriptor();
  uint16_t v;
  if (VM_LIKELY(vm_regs_detail::stack_word_fits(d, sp))) {
    v = vm_regs_detail::stack_word_at(d, sp)->value;
  } else {
    vm_regs_detail::store_sp_for_slow_path(sp);
    v = reinterpret_cast<const VmStackWord*>(vm_host_slow(vm_stack_ptr(sp), 2, 0))->value;
  }
  vm_regs.sp = static_cast<uint16_t>(sp + 2);
  return v;
}
// Segment word first, so the value lies little-endian at the new SP.
VM_INLINE void vm_push_far(uint32_t value) {
  vm_push(value >> 16);
  vm_push(value & 0xFFFFu);
}
VM_INLINE void vm_sp_add(uint32_t n) { vm_regs.sp = static_cast<uint16_t>(vm_regs.sp + n); }
VM_INLINE void vm_sp_sub(uint32_t n) {
  vm_regs.sp = static_cast<uint16_t>(vm_regs.sp - n);
  vm_note_low_water();
}
VM_INLINE uint16_t vm_note_sp() {
  vm_note_low_water();
  return vm_regs.sp;
}
VM_INLINE uint32_t vm_stack_read16(uint32_t k) {
  const uint32_t offset = (vm_regs.sp + k) & 0xFFFFu;
  const DescriptorEntry& d = vm_regs_detail::stack_descriptor();
  if (VM_LIKELY(vm_regs_detail::stack_word_fits(d, offset))) return vm_regs_detail::stack_word_at(d, offset)->value;
  return reinterpret_cast<const VmStackWord*>(vm_host_slow(vm_stack_ptr(offset), 2, 0))->value;
}

// A run of stack accesses that keeps SP and the stack segment's reach in registers. vm_push and the
// others load SP from the register file and store it back, since anything may read it between two
// of them; in a run that round trip through memory chained every access to the one before it. The
// run stores SP back when it ends (settle, or leaving its scope), and before a fault, which then
// sees it, the mark and the bytes below as single accesses leave them. Nothing may read the
// register file or change a descriptor while a run lasts (a call out of it, vm_regs.sp by hand):
// settle first, and start a new run after it.
class VmStackRun {
 public:
  VM_INLINE VmStackRun() {
    const DescriptorEntry& d = vm_regs_detail::stack_descriptor();
    const bool host = d.base != nullptr;
    base_ = host ? reinterpret_cast<uintptr_t>(d.base) : vm_regs_detail::kStackRunNoBase;
    end_ = host ? vm_regs_detail::stack_run_end() : 0;
    at_sp_ = base_ + vm_regs.sp;
    permit();
  }
  VM_INLINE ~VmStackRun() { settle(); }
  VmStackRun(const VmStackRun&) = delete;
  VmStackRun& operator=(const VmStackRun&) = delete;

  VM_INLINE uint16_t sp() const { return static_cast<uint16_t>(at_sp_ - base_); }

  VM_INLINE void push(uint32_t value) {
    // SP first: a fault leaves the run, whose end then stores SP as a faulting push leaves it.
    at_sp_ -= 2u;
    uintptr_t at = at_sp_;
    if (!VM_LIKELY(at >= floor_)) at = lower_to(at, sp(), 1);
    word_at(at)->value = static_cast<uint16_t>(value);
  }
  // Segment word first, as vm_push_far.
  VM_INLINE void push_far(uint32_t value) {
    push(value >> 16);
    push(value & 0xFFFFu);
  }
  VM_INLINE uint16_t pop() {
    uintptr_t at = at_sp_;
    if (!VM_LIKELY(at < word_end_)) at = popped_word();
    at_sp_ += 2u;
    return word_at(at)->value;
  }
  // The word k bytes above SP, wrapping inside the segment, as vm_stack_read16.
  VM_INLINE uint32_t read16(uint32_t k) const {
    uintptr_t at = at_sp_ + k;
    if (!VM_LIKELY(at < word_end_)) at = word_checked(sp(), (sp() + k) & 0xFFFFu);
    return word_at(at)->value;
  }
  VM_INLINE void sp_add(uint32_t n) {
    at_sp_ += n;
    if (!VM_LIKELY(at_sp_ - 1u < word_end_)) permit();
  }
  VM_INLINE void sp_sub(uint32_t n) {
    const uintptr_t at = at_sp_ - (n & 0xFFFFu);
    if (!VM_LIKELY(at >= floor_)) lower_to(at, (sp() - n) & 0xFFFFu, 0);
    at_sp_ = at;
  }

  // SP back in the register file; the run may go on after it while nothing else ran.
  VM_INLINE void settle() const { vm_regs.sp = sp(); }

 private:
  // SP is kept as the host address of its offset, plus or less multiples of 0x10000, and every step
  // moves it by its own amount on every path: only the slow paths below cut SP to 16 bits, so a
  // run's addresses are its start's plus constants, as a raw loop's are. What a word may take on
  // the fast path is held apart, set again by the slow paths alone: the floor, at or above which a
  // push or lowering reaches no new low and keeps on the segment's words, and word_end_, below
  // which a word fits and lies at SP's own address. Both are given only while SP lies on the
  // segment's 64 KiB itself (the floor only while it is within the words' end), else every access
  // takes the slow path, which reads SP's 16 bits. The mark lives in the register file, stored
  // where it falls, so a run's end stores SP alone. A segment without host memory gets a base of
  // its own, never read, and no words.
  VM_INLINE void permit(uintptr_t at_sp) {
    const uint32_t sp = static_cast<uint16_t>(at_sp - base_);
    const bool on_segment = at_sp == base_ + sp;
    word_end_ = on_segment ? words_end() : 0u;
    floor_ = on_segment && static_cast<int32_t>(sp) <= end_ ? base_ + vm_regs.low_water : UINTPTR_MAX;
  }
  VM_INLINE void permit() { permit(at_sp_); }
  VM_INLINE uintptr_t words_end() const { return base_ + static_cast<uint32_t>(end_ > 0 ? end_ - 1 : 0); }
  // SP lowered to at (16 bits: sp) as vm_push or vm_sp_sub leaves it: the mark follows it down. A
  // push (write 1) then gets its word's address, or its fault.
  VM_INLINE uintptr_t lower_to(uintptr_t at, uint32_t sp, int write) {
    if (sp < vm_regs.low_water) vm_regs.low_water = static_cast<uint16_t>(sp);
    permit(at);
    return write ? word_checked(sp, sp, write) : 0u;
  }
  // A pop's word, or its fault; the steps after it take SP from past it.
  VM_INLINE uintptr_t popped_word() {
    const uintptr_t at = word_checked(sp(), sp(), 0);
    permit(at_sp_ + 2u);
    return at;
  }
  // The address of the word at offset, or its fault with SP at sp.
  VM_INLINE uintptr_t word_checked(uint32_t sp, uint32_t offset, int write = 0) const {
    if (!(base_ + offset < words_end())) vm_regs_detail::stack_run_fault(sp, offset, write);
    return base_ + offset;
  }
  VM_INLINE static VmStackWord* word_at(uintptr_t at) { return reinterpret_cast<VmStackWord*>(at); }

  uintptr_t at_sp_ = 0;
  uintptr_t floor_ = 0;
  uintptr_t word_end_ = 0;
  uintptr_t base_ = 0;
  int32_t end_ = 0;  // stack_run_end on host memory, else 0
};

// Reads a far pointer, loads ES with its selector word and returns the whole value.
VM_INLINE uint32_t vm_les(FarPtr p) {
  const uint32_t v = vm_read32(p);
  vm_regs.es = static_cast<uint16_t>(v >> 16);
  return v;
}
VM_INLINE void vm_set_al(uint32_t v) { vm_regs.ax = static_cast<uint16_t>((vm_regs.ax & 0xFF00u) | (v & 0xFFu)); }
VM_INLINE void vm_set_ah(uint32_t v) {
  vm_regs.ax = static_cast<uint16_t>((vm_regs.ax & 0x00FFu) | ((v & 0xFFu) << 8));
}
// The register frame of one emulated DOS call (INT 21h, INT 1Ah). AH and AL are the high and
// low bytes of ax.
struct DosRegs {
  uint16_t ax, bx, cx, dx, si, di, ds, es;
  uint8_t carry;  // 1 on error, the DOS error code then in ax
};

// The start values the task set-up hands the game's start-up code, in this order.
struct W16TaskRegisters {
  uint16_t ax;  // 1: success
  uint16_t bx;  // 0x0081: the command line at ES:BX
  uint16_t cx;  // 0x2400: stack size
  uint16_t dx;  // 1: the show command
  uint16_t di;  // 0x1422: the instance handle
  uint16_t si;  // 0: no previous instance
  uint16_t es;  // the PSP's selector
};

// Takes AX, BX, CX, DX, SI, DI and ES from another subsystem's register record (DS stays).
template <class Regs>
VM_INLINE void vm_load_regs(const Regs& r) {
  vm_regs.ax = r.ax;
  vm_regs.bx = r.bx;
  vm_regs.cx = r.cx;
  vm_regs.dx = r.dx;
  vm_regs.si = r.si;
  vm_regs.di = r.di;
  vm_regs.es = r.es;
}
VM_INLINE void vm_set_dl(uint32_t v) { vm_regs.dx = static_cast<uint16_t>((vm_regs.dx & 0xFF00u) | (v & 0xFFu)); }

// The game's structure-push helper: SP ends n lower with a copy of the structure at 1420:SP;
// DS and DI are kept, BX = ES = 0x1420, AX = the source offset after the copy, CX = 0,
// DX = the source segment.
void vm_push_struct(uint32_t return_address, FarPtr source, uint32_t n);
// Fault 8 with the far address 1420:(a + b) and the message unless the byte, word or
// double word there (width 1, 2 or 4) equals the expected value.
void vm_expect_stack_value(uint32_t a, uint32_t b, uint32_t expected, uint32_t width, const char* message);

// INT 21h of the game's runtime: a DOS register frame from AX, BX, CX, DX, SI, DI, the given
// DS and ES; registers other than DS are written back; returns the carry flag.
int32_t vm_int21(uint16_t ds);
