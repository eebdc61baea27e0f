// Division and shift helpers with the 16-bit processor's results. A division that the
// processor would have trapped (divisor 0, quotient overflow) is fault 5; the host's own
// division is never given a case that traps.
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

[[noreturn]] void vm_divide_error();

// Signed 32-bit dividend by signed 16-bit divisor (IDIV r/m16).
VM_INLINE int16_t vm_idiv16(int32_t dividend, int16_t divisor, int16_t* remainder = nullptr) {
  if (divisor == 0) vm_divide_error();
  const int64_t q = static_cast<int64_t>(dividend) / divisor;
  if (q < -32768 || q > 32767) vm_divide_error();
  if (remainder) *remainder = static_cast<int16_t>(static_cast<int64_t>(dividend) % divisor);
  return static_cast<int16_t>(q);
}
VM_INLINE int16_t vm_imod16(int32_t dividend, int16_t divisor) {
  int16_t r;
  vm_idiv16(dividend, divisor, &r);
  return r;
}

// Signed 64-bit dividend by signed 32-bit divisor (IDIV r/m32).
VM_INLINE int32_t vm_idiv32(int64_t dividend, int32_t divisor, int32_t* remainder = nullptr) {
  if (divisor == 0 || (divisor == -1 && dividend == INT64_MIN)) vm_divide_error();
  const int64_t q = dividend / divisor;
  if (q < INT32_MIN || q > INT32_MAX) vm_divide_error();
  if (remainder) *remainder = static_cast<int32_t>(dividend % divisor);
  return static_cast<int32_t>(q);
}
VM_INLINE int32_t vm_imod32(int64_t dividend, int32_t divisor) {
  int32_t r;
  vm_idiv32(dividend, divisor, &r);
  return r;
}

// Unsigned 64-bit dividend by unsigned 32-bit divisor (DIV r/m32).
VM_INLINE uint32_t vm_udiv32(uint64_t dividend, uint32_t divisor, uint32_t* remainder = nullptr) {
  if (divisor == 0) vm_divide_error();
  const uint64_t q = dividend / divisor;
  if (q > 0xFFFFFFFFu) vm_divide_error();
  if (remainder) *remainder = static_cast<uint32_t>(dividend % divisor);
  return static_cast<uint32_t>(q);
}

// Counts are taken modulo 32, as the processor masks them; 16 or more clears a 16-bit value.
VM_INLINE uint16_t vm_shl16(uint32_t value, uint32_t count) {
  count &= 31u;
  return count >= 16 ? 0 : static_cast<uint16_t>(value << count);
}
VM_INLINE uint16_t vm_shr16(uint32_t value, uint32_t count) {
  count &= 31u;
  return count >= 16 ? 0 : static_cast<uint16_t>((value & 0xFFFFu) >> count);
}
VM_INLINE int16_t vm_sar16(int32_t value, uint32_t count) {
  count &= 31u;
  if (count > 15) count = 15;
  return static_cast<int16_t>(static_cast<int16_t>(value) >> count);
}
VM_INLINE uint32_t vm_shl32(uint32_t value, uint32_t count) { return value << (count & 31u); }
VM_INLINE uint32_t vm_shr32(uint32_t value, uint32_t count) { return value >> (count & 31u); }
VM_INLINE int32_t vm_sar32(int32_t value, uint32_t count) { return value >> (count & 31u); }
