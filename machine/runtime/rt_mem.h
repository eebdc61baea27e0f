// The game's 16-bit runtime, part one: far memory copies and fills (word-exact, with chrome tags
// following the bytes), the compiler's 32-bit multiply and shift helpers, number conversions,
// rand and the character-class functions. Every function keeps its 16-bit name and frame record
// and works on the runtime's state in DGROUP at the 16-bit program's own offsets.
#pragma once
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// Sizes of the runtime's tables in DGROUP (their offsets are in rt_dgroup.def).
inline constexpr uint32_t kRtCtypeEntries = 257;

// _ctype bits.
inline constexpr uint8_t kRtCtypeSpace = 0x01;
inline constexpr uint8_t kRtCtypeDigit = 0x02;
inline constexpr uint8_t kRtCtypeUpper = 0x04;
inline constexpr uint8_t kRtCtypeLower = 0x08;

inline constexpr uint32_t kRtRandMultiplier = 0x015A4E35;

// The _ctype entry of character byte c (entry c + 1).
inline uint8_t rt_ctype_bits(uint8_t c) {
  return static_cast<uint8_t>(vm_read8(vm_far(kVmDataSelector, kRtCtypeOffset + 1u + c)));
}

// Calling convention of every function below (as for game functions): the caller has pushed the
// arguments on the emulated stack (caller-pops functions last argument first; the callee-pops
// __longtoa, __utoa and __StructCopy as their own rows say), then calls with the 16-bit return
// address followed by the same arguments as native values. Results are left in AX or DX:AX and
// returned natively (AX zero-extended, or DX x 65536 + AX).

namespace rt16 {

// DX:AX = (DX:AX x CX:BX) mod 2^32. Two names, one result.
uint32_t __LongMul(uint32_t ret);
uint32_t N_LXMUL(uint32_t ret);
// DX:AX shifted left by CL.
uint32_t F_LXLSH(uint32_t ret);
// Copies CX bytes (words, then the odd byte) from source to destination; leaves CX = 0 and
// ES = the destination's selector. The source is the parameter nearest BP.
uint32_t __StructCopy(uint32_t ret, FarPtr source, FarPtr destination);

// Digits of value in radix 2-36 (letter is the character for digit value 10) and a NUL; a
// radix outside that range writes only the NUL. Returns the buffer.
uint32_t __longtoa(uint32_t ret, uint32_t value, FarPtr buffer, uint16_t radix, uint16_t is_signed, uint16_t letter);
uint32_t __utoa(uint32_t ret, uint16_t value, FarPtr buffer);
uint32_t itoa(uint32_t ret, uint16_t value, FarPtr buffer, uint16_t radix);
uint32_t atol(uint32_t ret, FarPtr text);

uint32_t srand(uint32_t ret, uint16_t seed);
uint32_t rand(uint32_t ret);
uint32_t tolower(uint32_t ret, uint16_t ch);
uint32_t toupper(uint32_t ret, uint16_t ch);

// Copies return the destination; setmem and _fsetmem return nothing (AX as it was).
uint32_t memcpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count);
uint32_t _fmemcpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count);
uint32_t memmove(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count);
uint32_t movmem(uint32_t ret, FarPtr source, FarPtr destination, uint16_t count);
uint32_t movedata(uint32_t ret, uint16_t source_selector, uint16_t source_offset, uint16_t destination_selector,
                  uint16_t destination_offset, uint16_t count);
uint32_t memset(uint32_t ret, FarPtr destination, uint16_t byte, uint16_t count);
uint32_t _fmemset(uint32_t ret, FarPtr destination, uint16_t byte, uint16_t count);
uint32_t setmem(uint32_t ret, FarPtr destination, uint16_t count, uint16_t byte);
uint32_t _fsetmem(uint32_t ret, FarPtr destination, uint16_t count, uint16_t byte);

// Calls from other runtime functions: push the arguments as the 16-bit caller did, call, and
// drop them again for the caller-pops ones. ret is the calling function's 16-bit address.
uint32_t rt_call_memcpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t count);
uint32_t rt_call_memset(uint32_t ret, FarPtr destination, uint16_t byte, uint16_t count);
uint32_t rt_call_atol(uint32_t ret, FarPtr text);
uint32_t rt_call_longtoa(uint32_t ret, uint32_t value, FarPtr buffer, uint16_t radix, uint16_t is_signed,
                         uint16_t letter);
uint32_t rt_call_utoa(uint32_t ret, uint16_t value, FarPtr buffer);

}  // namespace rt16
