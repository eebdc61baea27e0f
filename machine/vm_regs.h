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
// A stack run's refused word, out of line: SP and the low-water mark stored for the fault to see,
// then the fault of the checked translation. It never returns, so a run keeps nothing for after it.
[[noreturn, gnu::cold]] void stack_run_fault(uint32_t sp, uint32_t low_water, uint32_t offset, int write);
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

// A run of stack accesses that keeps SP, the low-water mark and the stack segment's host bytes in
// registers. vm_push and the others load SP from the register file and store it back, since anything
// may read it between two of them; in a run that round trip through memory chained every access to
// the one before it. The run stores SP and the mark back when it ends (settle, or leaving its scope),
// and before a fault, which then sees them, and the bytes below, as single accesses leave them.
// Nothing may read the register file or change a descriptor while a run lasts (a call out of it,
// vm_regs.sp by hand): settle first, and start a new run after it.
class VmStackRun {
 public:
  VM_INLINE VmStackRun() : low_water_(vm_regs.low_water) { take(vm_regs.sp); }
  VM_INLINE ~VmStackRun() { settle(); }
  VmStackRun(const VmStackRun&) = delete;
  VmStackRun& operator=(const VmStackRun&) = delete;

  VM_INLINE uint16_t sp() const { return static_cast<uint16_t>(low_water_ + above_); }

  VM_INLINE void push(uint32_t value) {
    above_ -= 2u;
    if (!VM_LIKELY(above_ < window_)) lower_to(sp());
    if (VM_LIKELY(above_ < window_)) word_at(above_)->value = static_cast<uint16_t>(value);
    else vm_regs_detail::stack_run_fault(sp(), low_water_, sp(), 1);
  }
  // Segment word first, as vm_push_far.
  VM_INLINE void push_far(uint32_t value) {
    push(value >> 16);
    push(value & 0xFFFFu);
  }
  VM_INLINE uint16_t pop() {
    const uint16_t v = word(0);
    above_ += 2u;
    return v;
  }
  // The word k bytes above SP, wrapping inside the segment, as vm_stack_read16.
  VM_INLINE uint32_t read16(uint32_t k) const { return word(k); }
  VM_INLINE void sp_add(uint32_t n) { above_ += n; }
  VM_INLINE void sp_sub(uint32_t n) {
    above_ -= n;
    if (!VM_LIKELY(above_ < window_)) lower_to(sp());
  }

  // SP and the mark back in the register file; the run may go on after it while nothing else ran.
  VM_INLINE void settle() const {
    vm_regs.sp = sp();
    vm_regs.low_water = low_water_;
  }

 private:
  // SP is kept as its distance above the low-water mark, modulo 2^32 (a multiple of the 16-bit wrap:
  // SP is the mark plus the distance, cut to 16 bits), and the words that fit from the mark up
  // ([mark, end - 1) with vm_regs_detail::stack_run_end) as a count: a push that reaches no new low
  // and stays on the segment's words, and any word between the mark and the end, then take one
  // comparison of that distance. Anything else (a new low, SP wrapped or moved below the mark by
  // hand, a word past the end) leaves the window and is worked out again from SP itself. In 32 bits,
  // not a host address's 64: the wider distance made the benchmark's loop 1.4 times as long.
  VM_INLINE void take(uint32_t sp) {
    above_ = sp - low_water_;
    at_low_water_ = reinterpret_cast<uintptr_t>(vm_regs_detail::stack_descriptor().base) + low_water_;
    const int32_t room = vm_regs_detail::stack_run_end() - 1 - static_cast<int32_t>(low_water_);
    window_ = room > 0 ? static_cast<uint32_t>(room) : 0u;
  }
  // SP as a push or a lowering leaves it: the mark follows it down, as vm_push's and vm_sp_sub's do.
  VM_INLINE void lower_to(uint32_t sp) {
    if (sp < low_water_) low_water_ = static_cast<uint16_t>(sp);
    take(sp);
  }
  VM_INLINE VmStackWord* word_at(uint32_t above) const {
    return reinterpret_cast<VmStackWord*>(at_low_water_ + above);
  }
  // The word k bytes above SP; below the mark or past the window, tested against the end itself.
  VM_INLINE uint16_t word(uint32_t k) const {
    const uint32_t above = above_ + k;
    if (VM_LIKELY(above < window_)) return word_at(above)->value;
    const auto offset = static_cast<uint32_t>((low_water_ + above) & 0xFFFFu);
    if (!(static_cast<int32_t>(offset) < vm_regs_detail::stack_run_end() - 1))
      vm_regs_detail::stack_run_fault(sp(), low_water_, offset, 0);
    return reinterpret_cast<VmStackWord*>(vm_regs_detail::stack_descriptor().base + offset)->value;
  }

  uint32_t above_ = 0;
  uint32_t window_ = 0;
  uintptr_t at_low_water_ = 0;  // the mark's host address (integer: null base plus an offset)
  uint16_t low_water_;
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
