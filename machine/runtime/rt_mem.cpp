// The runtime's far memory copies and fills, 32-bit multiply and shift helpers, number
// conversions, rand and ctype. Copies and fills move words like the 16-bit string instructions,
// so a word at offset 0xFFFF faults exactly where the 16-bit program faulted; spans that neither
// wrap nor overlap take one host copy with the same bytes as the result.
#include "machine/runtime/rt_mem.h"

#include <cstring>

#include "machine/runtime/rt_call.h"
#include "machine/vm_arith.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "w16/w16_routines.h"

namespace rt16 {

namespace {
// Compares addresses as integers, since ordering pointers into unrelated objects is not defined by
// the language. The ranges are half open, so two spans that merely touch count as disjoint.
bool host_disjoint(const uint8_t* a, const uint8_t* b, uint32_t n) {
  const auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
  return pa + n <= pb || pb + n <= pa;
}

// count / 2 words, then the odd byte; each offset wraps inside its own segment.
void copy_forward(FarPtr dst, FarPtr src, uint32_t count) {
  if (count == 0) return;
  uint8_t* hs = vm_try_host(src, count);
  uint8_t* hd = hs ? vm_try_host(dst, count) : nullptr;
  // An overlapping forward copy must take the word loop, because its result depends on the word
  // size. With bytes A B C D E, copying 4 from offset 0 to 1 gives A A B B D; memmove would give A
  // A B C D.
  if (hd && host_disjoint(hd, hs, count)) {
    std::memcpy(hd, hs, count);
    return;
  }
  for (uint32_t i = count / 2; i != 0; --i) {
    vm_write16(dst, vm_read16(src));
    src = vm_far_add(src, 2);
    dst = vm_far_add(dst, 2);
  }
  if (count & 1u) vm_write8(dst, vm_read8(src));
}

// From the last byte down: when the destination's end (one past its last byte) is odd, one byte
// first; then words downwards; then a last byte.
void copy_backward(FarPtr dst, FarPtr src, uint32_t count) {
  if (count == 0) return;
  uint8_t* hs = vm_try_host(src, count);
  uint8_t* hd = hs ? vm_try_host(dst, count) : nullptr;
  // With the source at or below the destination, a downward copy reads each byte before
  // overwriting it, which is what memmove yields. An overlap the other way round goes through the
  // loop, so that bytes already overwritten are read again as the word order dictates.
  if (hd && (host_disjoint(hd, hs, count) || reinterpret_cast<uintptr_t>(hs) <= reinterpret_cast<uintptr_t>(hd))) {
    std::memmove(hd, hs, count);
    return;
  }
  FarPtr d = vm_far_add(dst, count - 1), s = vm_far_add(src, count - 1);
  uint32_t left = count;
  // Only the destination's alignment matters here. For offset 0x10 and count 3 the end is 0x13, so
  // the byte at 0x12 goes first and one word at 0x10 follows.
  if ((vm_off(dst) + count) & 1u) {
    vm_write8(d, vm_read8(s));
    d = vm_far_add(d, 0xFFFFu);
    s = vm_far_add(s, 0xFFFFu);
    --left;
  }
  for (uint32_t i = left / 2; i != 0; --i) {
    // d and s point at the high byte of the next word, so the word starts one lower. Adding 0xFFFF
    // is minus one within the segment, and 0xFFFE below is minus two.
    vm_write16(vm_far_add(d, 0xFFFFu), vm_read16(vm_far_add(s, 0xFFFFu)));
    d = vm_far_add(d, 0xFFFEu);
    s = vm_far_add(s, 0xFFFEu);
  }
  // The loop leaves `left` unchanged, so its low bit still tells whether a byte remains. Offset
  // 0x11 with count 2 stores 0x12 above, no word, and 0x11 here.
  if (left & 1u) vm_write8(d, vm_read8(s));
}

// An odd destination offset stores one byte alone; then words holding the byte twice; then the
// odd byte left.
void fill(FarPtr dst, uint8_t byte, uint32_t count) {
  if (count == 0) return;
  // Every byte gets the same value, so the order of the stores cannot show in the result and a
  // host fill is enough.
  if (uint8_t* h = vm_try_host(dst, count)) {
    std::memset(h, byte, count);
    return;
  }
  // After this step each word starts at an even offset, so none straddles the segment's end:
  // offset 0xFFFF with count 3 stores one byte there and then a word at offset 0.
  if (vm_off(dst) & 1u) {
    vm_write8(dst, byte);
    dst = vm_far_add(dst, 1);
    --count;
  }
  for (uint32_t i = count / 2; i != 0; --i) {
    vm_write16(dst, byte * 0x0101u);
    dst = vm_far_add(dst, 2);
  }
  if (count & 1u) vm_write8(dst, byte);
}

void tags_follow_copy(FarPtr dst, FarPtr src, uint32_t count) { w16_routines.tags_follow_copy(dst, src, count); }
void tags_fill(FarPtr dst, uint8_t byte, uint32_t count) { w16_routines.tags_fill(dst, byte, count); }

// Shared body of memcpy and _fmemcpy, which differ only in their frame record. The copy runs
// upwards, so callers with a destination overlapping above the source need memmove.
uint32_t copy_fn(const FunctionRecord* record, uint32_t ret, FarPtr dst, FarPtr src, uint16_t count) {
  const uint16_t bp = fr_enter(record, ret);
  copy_forward(dst, src, count);
  tags_follow_copy(dst, src, count);
  rt_set_dx_ax(dst);
  fr_leave(record, bp);
  return dst;
}

// Only the low byte of `byte` is used for both the memory and the tags. AX is returned as it
// stands, since these functions have no result.
uint32_t setmem_fn(const FunctionRecord* record, uint32_t ret, FarPtr dst, uint16_t count, uint16_t byte) {
  const uint16_t bp = fr_enter(record, ret);
  fill(dst, static_cast<uint8_t>(byte), count);
  tags_fill(dst, static_cast<uint8_t>(byte), count);
  fr_leave(record, bp);
  return vm_regs.ax;
}

// memset and _fmemset hand the fill to their setmem with the arguments reordered.
uint32_t memset_fn(const FunctionRecord* record, uint32_t ret, uint32_t from, FarPtr dst, uint16_t byte,
                   uint16_t count, uint32_t (*setmem_native)(uint32_t, FarPtr, uint16_t, uint16_t)) {
  const uint16_t bp = fr_enter(record, ret);
  // `from` is the 16-bit return address for the nested call. DX:AX is loaded with the destination
  // only afterwards, because setmem does not set a result.
  rt_call_caller_pops(setmem_native, from, dst, count, byte);
  rt_set_dx_ax(dst);
  fr_leave(record, bp);
  return dst;
}

uint32_t multiply(const FunctionRecord* record, uint32_t ret) {
  const uint16_t bp = fr_enter(record, ret);
  // The 16-bit products low x low plus the two cross products shifted by 16 are the low 32 bits
  // of the whole product.
  const uint32_t b = static_cast<uint32_t>(vm_regs.cx) << 16 | vm_regs.bx;
  // Unsigned arithmetic drops the overflow, so the same product serves signed and unsigned
  // operands: 0xFFFFFFFF x 5 gives 0xFFFFFFFB, which is -5.
  const uint32_t product = rt_dx_ax() * b;
  rt_set_dx_ax(product);
  fr_leave(record, bp);
  return product;
}

// Shared body of tolower and toupper: `bit` is the class that gets converted and `delta` the
// distance to the other case. 0xFFFF passes through unchanged, and a character outside the class
// comes back as its low byte.
uint32_t case_fn(const FunctionRecord* record, uint32_t ret, uint16_t ch, uint8_t bit, int32_t delta) {
  const uint16_t bp = fr_enter(record, ret);
  uint32_t result = 0xFFFF;
  if (ch != 0xFFFF) {
    const uint8_t b = static_cast<uint8_t>(ch);  // the high byte is dropped
    result = (rt_ctype_bits(b) & bit) ? static_cast<uint32_t>(b + delta) & 0xFFFFu : b;
  }
  rt_set_ax(result);
  fr_leave(record, bp);
  return result;
}
}  // namespace

uint32_t __LongMul(uint32_t ret) { return multiply(VM_FN(__LongMul), ret); }
uint32_t N_LXMUL(uint32_t ret) { return multiply(VM_FN(N_LXMUL), ret); }

uint32_t F_LXLSH(uint32_t ret) {
  return fr_framed(VM_FN(F_LXLSH), ret, [&](uint16_t) {
    const uint32_t cl = vm_regs.cx & 0xFFu;
    // From 16 on, the low word moves wholly into the high one: 0x00001234 shifted by 20 gives DX =
    // 0x2340 and AX = 0.
    if (cl >= 16) {
      vm_regs.dx = vm_shl16(vm_regs.ax, cl - 16);
      vm_regs.ax = 0;
    } else {
      // DX has to be computed before AX is shifted, as it takes AX's top bits. For 0x00018000
      // shifted by 4, DX = 0x0010 | 0x0008 = 0x0018 and AX = 0.
      vm_regs.dx = static_cast<uint16_t>(vm_shl16(vm_regs.dx, cl) | vm_shr16(vm_regs.ax, 16 - cl));
      vm_regs.ax = vm_shl16(vm_regs.ax, cl);
    }
    return rt_dx_ax();
  });
}

uint32_t __StructCopy(uint32_t ret, FarPtr source, FarPtr destination) {
  return fr_framed(VM_FN(__StructCopy), ret, [&](uint16_t) {
    // The size arrives in CX rather than on the stack, so the caller must load CX before the call.
    const uint16_t size = vm_regs.cx;
    copy_forward(destination, source, size);
    tags_follow_copy(destination, source, size);
    vm_regs.cx = 0;
    vm_regs.es = vm_sel(destination);
  });
}

uint32_t __longtoa(uint32_t ret, uint32_t value, FarPtr buffer, uint16_t radix, uint16_t is_signed, uint16_t letter) {
  return fr_framed(VM_FN(__longtoa), ret, [&](uint16_t bp) {
    FarPtr out = buffer;
    if (radix >= 2 && radix <= 36) {
      // Only the low byte of is_signed counts, and a minus sign is possible in any radix, not just
      // 10.
      if ((is_signed & 0xFFu) && static_cast<int32_t>(value) < 0) {
        vm_write8(out, '-');
        out = vm_far_add(out, 1);
        // Unsigned negation also handles the lowest value: 0x80000000 stays 0x80000000 and prints
        // as 2147483648 after the sign.
        value = 0u - value;
      }
      // Digit values, least significant first, in the 34-byte frame buffer.
      const uint32_t digits = bp - 34u;
      uint32_t n = 0;
      // Testing at the end gives zero its one digit. Radix 2 needs at most 32 digits, which fit
      // the frame buffer.
      do {
        vm_write8(vm_stack_ptr(digits + n), value % radix);
        value /= radix;
        ++n;
      } while (value != 0);
      // Reads the digits back in reverse, most significant first. 254 in radix 16 was stored as
      // 14, 15 and with letter 'a' comes out as "fe".
      while (n != 0) {
        const uint32_t d = vm_read8(vm_stack_ptr(digits + --n));
        vm_write8(out, d < 10 ? '0' + d : (letter & 0xFFu) + d - 10);
        out = vm_far_add(out, 1);
      }
    }
    vm_write8(out, 0);
    rt_set_dx_ax(buffer);
    return buffer;
  });
}

uint32_t __utoa(uint32_t ret, uint16_t value, FarPtr buffer) {
  return fr_framed(VM_FN(__utoa), ret, [&](uint16_t) {
    const uint32_t result = rt_call_longtoa(VM_FROM(__utoa), value, buffer, 10, 0, 'a');
    return result;
  });
}

uint32_t itoa(uint32_t ret, uint16_t value, FarPtr buffer, uint16_t radix) {
  return fr_framed(VM_FN(itoa), ret, [&](uint16_t) {
    // Only radix 10 treats the value as signed: 0xFFFF becomes "-1" in radix 10 but "ffff" in
    // radix 16.
    const bool is_signed = radix == 10 && (value & 0x8000u);
    // __longtoa tests the sign of a 32-bit value, so a negative word must be sign-extended first.
    const uint32_t v = is_signed ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(value))) : value;
    const uint32_t result = rt_call_longtoa(VM_FROM(itoa), v, buffer, radix, is_signed ? 1 : 0, 'a');
    return result;
  });
}

uint32_t atol(uint32_t ret, FarPtr text) {
  return fr_framed(VM_FN(atol), ret, [&](uint16_t) {
    FarPtr p = text;
    while (rt_ctype_bits(static_cast<uint8_t>(vm_read8(p))) & kRtCtypeSpace) p = vm_far_add(p, 1);
    bool negative = false;
    const uint32_t sign = vm_read8(p);
    // Accepts one sign at most; in "+-5" the second sign ends the number before any digit and the
    // result is 0.
    if (sign == '-' || sign == '+') {
      negative = sign == '-';
      p = vm_far_add(p, 1);
    }
    uint32_t value = 0;
    // Stops at the first character that is not a digit, the NUL included. Text without digits
    // gives 0, and too large a number wraps modulo 2^32, so "4294967297" gives 1.
    for (uint32_t c = vm_read8(p); c >= '0' && c <= '9'; c = vm_read8(p)) {
      value = value * 10u + (c - '0');
      p = vm_far_add(p, 1);
    }
    if (negative) value = 0u - value;
    rt_set_dx_ax(value);
    return value;
  });
}

uint32_t srand(uint32_t ret, uint16_t seed) {
  return fr_framed(VM_FN(srand), ret, [&](uint16_t) {
    vm_write16(vm_far(kVmDataSelector, kRtRandSeedOffset), seed);
    // The seed is 32 bits wide; clearing its high word makes the sequence depend on the 16-bit
    // argument alone.
    vm_write16(vm_far(kVmDataSelector, kRtRandSeedOffset + 2u), 0);
  });
}

uint32_t rand(uint32_t ret) {
  return fr_framed(VM_FN(rand), ret, [&](uint16_t) {
    const FarPtr seed = vm_far(kVmDataSelector, kRtRandSeedOffset);
    // N_LXMUL takes its operands in DX:AX and CX:BX, so these registers must be loaded before the
    // call.
    rt_set_dx_ax(vm_read32(seed));
    vm_regs.cx = static_cast<uint16_t>(kRtRandMultiplier >> 16);
    vm_regs.bx = static_cast<uint16_t>(kRtRandMultiplier);
    // After srand(1) the next seed is 0x015A4E35 + 1 = 0x015A4E36, and the result is its high
    // word, 0x015A = 346.
    const uint32_t next = N_LXMUL(VM_FROM(rand)) + 1u;
    vm_write32(seed, next);
    // DX keeps the full high word of the new seed, while the result drops its top bit and so lies
    // in 0 to 32767.
    vm_regs.dx = static_cast<uint16_t>(next >> 16);
    const uint32_t result = rt_set_ax((next >> 16) & 0x7FFFu);
    return result;
  });
}

uint32_t tolower(uint32_t ret, uint16_t ch) { return case_fn(VM_FN(tolower), ret, ch, kRtCtypeUpper, 32); }
uint32_t toupper(uint32_t ret, uint16_t ch) { return case_fn(VM_FN(toupper), ret, ch, kRtCtypeLower, -32); }

uint32_t memcpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count) {
  return copy_fn(VM_FN(memcpy), ret, destination, source, count);
}
uint32_t _fmemcpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count) {
  return copy_fn(VM_FN(_fmemcpy), ret, destination, source, count);
}

uint32_t movmem(uint32_t ret, FarPtr source, FarPtr destination, uint16_t count) {
  return fr_framed(VM_FN(movmem), ret, [&](uint16_t) {
    // The direction follows from selector and offset as numbers, not from host addresses. A source
    // below the destination is copied from the end down, so an overlap does not overwrite bytes
    // still to be read.
    const bool source_below = vm_sel(source) < vm_sel(destination) ||
                              (vm_sel(source) == vm_sel(destination) && vm_off(source) < vm_off(destination));
    if (source_below) copy_backward(destination, source, count);
    else copy_forward(destination, source, count);
    tags_follow_copy(destination, source, count);
  });
}

uint32_t memmove(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count) {
  return fr_framed(VM_FN(memmove), ret, [&](uint16_t) {
    // movmem takes the source first, so the two pointers change places here. It returns no value,
    // hence the separate load of DX:AX.
    rt_call_caller_pops(movmem, VM_FROM(memmove), source, destination, count);
    rt_set_dx_ax(destination);
    return destination;
  });
}

uint32_t movedata(uint32_t ret, uint16_t source_selector, uint16_t source_offset, uint16_t destination_selector,
                  uint16_t destination_offset, uint16_t count) {
  const uint16_t bp = fr_enter(VM_FN(movedata), ret);
  const FarPtr src = vm_far(source_selector, source_offset), dst = vm_far(destination_selector, destination_offset);
  copy_forward(dst, src, count);
  tags_follow_copy(dst, src, count);
  fr_leave(VM_FN(movedata), bp);
  // There is no result of its own; AX is passed on as it stands after the copy.
  return vm_regs.ax;
}

uint32_t setmem(uint32_t ret, FarPtr destination, uint16_t count, uint16_t byte) {
  return setmem_fn(VM_FN(setmem), ret, destination, count, byte);
}
uint32_t _fsetmem(uint32_t ret, FarPtr destination, uint16_t count, uint16_t byte) {
  return setmem_fn(VM_FN(_fsetmem), ret, destination, count, byte);
}
// Takes the byte before the count, the reverse of setmem; memset_fn puts them in setmem's order.
uint32_t memset(uint32_t ret, FarPtr destination, uint16_t byte, uint16_t count) {
  return memset_fn(VM_FN(memset), ret, VM_FROM(memset), destination, byte, count, &setmem);
}
uint32_t _fmemset(uint32_t ret, FarPtr destination, uint16_t byte, uint16_t count) {
  return memset_fn(VM_FN(_fmemset), ret, VM_FROM(_fmemset), destination, byte, count, &_fsetmem);
}

uint32_t rt_call_memcpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count) {
  return rt_call_caller_pops(memcpy, ret, destination, source, count);
}
uint32_t rt_call_memset(uint32_t ret, FarPtr destination, uint16_t byte, uint16_t count) {
  return rt_call_caller_pops(memset, ret, destination, byte, count);
}
uint32_t rt_call_atol(uint32_t ret, FarPtr text) { return rt_call_caller_pops(atol, ret, text); }

// __longtoa and __utoa take their arguments first pushed first and drop them themselves.
uint32_t rt_call_longtoa(uint32_t ret, uint32_t value, FarPtr buffer, uint16_t radix, uint16_t is_signed,
                         uint16_t letter) {
  return rt_call_pascal(__longtoa, ret, value, buffer, radix, is_signed, letter);
}
uint32_t rt_call_utoa(uint32_t ret, uint16_t value, FarPtr buffer) {
  return rt_call_pascal(__utoa, ret, value, buffer);
}

}  // namespace rt16
