// Calls between functions of the 16-bit program made from native code: the arguments pushed on
// the emulated stack as the 16-bit caller pushed them, the call with the caller's return address,
// and the arguments dropped again when the callee leaves them; and the result registers.
// A parameter of 16 bits takes one stack word, one of 32 bits (far pointers, longs) two.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "machine/vm_regs.h"

namespace rt_call_detail {
template <class T>
inline constexpr bool kStackWord = std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4);

template <class T>
VM_INLINE void push_arg(T value) {
  static_assert(kStackWord<T>, "stack arguments are 16 or 32 bits");
  if constexpr (sizeof(T) == 4) vm_push_far(static_cast<uint32_t>(value));
  else vm_push(static_cast<uint16_t>(value));
}

template <class T>
VM_INLINE void push_arg_in(VmStackRun& run, T value) {
  static_assert(kStackWord<T>, "stack arguments are 16 or 32 bits");
  if constexpr (sizeof(T) == 4) run.push_far(static_cast<uint32_t>(value));
  else run.push(static_cast<uint16_t>(value));
}

template <class T, class... Rest>
VM_INLINE void push_word_by_word(T first, Rest... rest) {
  if constexpr (sizeof...(Rest) > 0) push_word_by_word<Rest...>(rest...);
  push_arg<T>(first);
}

template <class T>
VM_INLINE uint8_t* put_arg(uint8_t* at, T value) {
  static_assert(kStackWord<T>, "stack arguments are 16 or 32 bits");
  if constexpr (sizeof(T) == 4) {
    const auto v = static_cast<uint32_t>(value);
    std::memcpy(at, &v, 4);
  } else {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(at, &v, 2);
  }
  return at + sizeof(T);
}

// Push by push, out of line and apart from the run of stores below, which then keeps no registers
// of its caller's across it.
template <class... P>
[[gnu::noinline, gnu::cold]] static void push_word_by_word_cold(P... args) {
  push_word_by_word<P...>(args...);
}

// The pushes of a whole argument list, the last argument first: on the stack segment's host memory
// one run of stores, checked once (SP, the low-water mark and the bytes end as single pushes leave
// them), else push by push, faulting at the same word a 16-bit push would.
template <class... P>
VM_INLINE void push_last_first_inline(P... args) {
  constexpr uint32_t n = (0u + ... + static_cast<uint32_t>(sizeof(P)));
  const uint32_t sp = vm_regs.sp;
  const DescriptorEntry& d = vm_descriptor_table[kVmDataSelector >> 3];
  if (VM_LIKELY(n <= sp && sp <= d.end)) {
    uint8_t* at = d.base + (sp - n);
    ((at = put_arg<P>(at, args)), ...);
    vm_regs.sp = static_cast<uint16_t>(sp - n);
    vm_note_low_water();
  } else {
    push_word_by_word_cold<P...>(args...);
  }
}

// The same out of line: one copy per list of argument types, not one per call: written out at every
// call it made the game's largest code. Each file keeps its own copy, built at its own level: a shared
// one may be a test file's unoptimised copy.
template <class... P>
[[gnu::noinline]] static void push_last_first(P... args) {
  push_last_first_inline<P...>(args...);
}
}  // namespace rt_call_detail

// Stack bytes of the parameters.
template <class... P>
inline constexpr uint32_t rt_arg_bytes = (0u + ... + static_cast<uint32_t>(sizeof(P)));

// The C order: the last argument first, so the first ends at the lowest address. The width
// follows each argument's type, so a plain int (a bare literal) is refused.
template <class... A>
VM_INLINE void rt_push_args(A... args) {
  static_assert((!std::is_same_v<A, int> && ...), "give stack arguments as uint16_t or uint32_t");
  if constexpr (sizeof...(A) > 0) rt_call_detail::push_last_first(args...);
}
// The Pascal order of Windows and of a few runtime helpers: the first argument first, in one stack run.
template <class... A>
VM_INLINE void rt_push_args_pascal(A... args) {
  static_assert((!std::is_same_v<A, int> && ...), "give stack arguments as uint16_t or uint32_t");
  VmStackRun run;
  (rt_call_detail::push_arg_in<A>(run, args), ...);
}

// A caller-pops function: arguments pushed in the C order, the call, the arguments dropped.
template <class R, class... P>
VM_INLINE R rt_call_caller_pops(R (*fn)(uint32_t, P...), uint32_t ret, std::type_identity_t<P>... args) {
  if constexpr (sizeof...(P) > 0) rt_call_detail::push_last_first<P...>(args...);
  const R result = fn(ret, args...);
  vm_sp_add(rt_arg_bytes<P...>);
  return result;
}
// A function that pops its own arguments, pushed in the C order.
template <class R, class... P>
VM_INLINE R rt_call_callee_pops(R (*fn)(uint32_t, P...), uint32_t ret, std::type_identity_t<P>... args) {
  if constexpr (sizeof...(P) > 0) rt_call_detail::push_last_first<P...>(args...);
  return fn(ret, args...);
}
// A function that pops its own arguments, pushed in the Pascal order: one stack run, settled before the call.
template <class R, class... P>
VM_INLINE R rt_call_pascal(R (*fn)(uint32_t, P...), uint32_t ret, std::type_identity_t<P>... args) {
  {
    VmStackRun run;
    (rt_call_detail::push_arg_in<P>(run, args), ...);
  }
  return fn(ret, args...);
}

// Results: AX (returned zero-extended) or DX:AX.
VM_INLINE uint32_t rt_set_ax(uint32_t v) {
  vm_regs.ax = static_cast<uint16_t>(v);
  return v & 0xFFFFu;
}
VM_INLINE uint32_t rt_set_dx_ax(uint32_t v) {
  vm_regs.dx = static_cast<uint16_t>(v >> 16);
  vm_regs.ax = static_cast<uint16_t>(v);
  return v;
}
VM_INLINE uint32_t rt_dx_ax() { return static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax; }

// The runtime's data in DGROUP.
VM_INLINE FarPtr rt_dgroup(uint32_t offset) { return vm_far(kVmDataSelector, offset); }
VM_INLINE uint16_t rt_dgroup_word(uint32_t offset) { return static_cast<uint16_t>(vm_read16(rt_dgroup(offset))); }
