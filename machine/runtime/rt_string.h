// The runtime's string functions and its qsort. Strings are read and written byte by byte
// through the checked accessors, each offset wrapping inside its segment; qsort compares and
// exchanges in a fixed order that decides where equal elements end up, and calls the game's
// comparison function through the call-through table.
#pragma once
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// __NearLongDiv flags (bit 0 unsigned, bit 1 remainder instead of quotient).
inline constexpr uint16_t kRtLongDivUnsigned = 1;
inline constexpr uint16_t kRtLongDivRemainder = 2;

namespace rt16 {

// Caller-pops, far; arguments as in the C library, results in AX or DX:AX (null FarPtr: 0).
uint32_t stpcpy(uint32_t ret, FarPtr destination, FarPtr source);  // the NUL written
uint32_t strcat(uint32_t ret, FarPtr destination, FarPtr source);
uint32_t strcmp(uint32_t ret, FarPtr s1, FarPtr s2);
uint32_t strcpy(uint32_t ret, FarPtr destination, FarPtr source);
uint32_t stricmp(uint32_t ret, FarPtr s1, FarPtr s2);
uint32_t strlen(uint32_t ret, FarPtr s);  // a null pointer gives 0
uint32_t strncmp(uint32_t ret, FarPtr s1, FarPtr s2, uint16_t n);
uint32_t strncpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t n);
uint32_t strrchr(uint32_t ret, FarPtr s, uint16_t c);
uint32_t strstr(uint32_t ret, FarPtr s1, FarPtr s2);

// compare is the 16-bit address of a comparison function of signature class 8.
uint32_t qsort(uint32_t ret, FarPtr base, uint16_t count, uint16_t width, FarPtr compare);
// Near, callee-pops: count and base (from the lowest stack address); 6 bytes.
uint32_t _qSortHelp(uint32_t ret, uint16_t count, FarPtr base);
// Near, callee-pops: swaps the two elements of the current width; 8 bytes.
uint32_t _qsortExchange(uint32_t ret, FarPtr a, FarPtr b);
// No frame, far, pops its 8 bytes (dividend, divisor from the lowest stack address); the flags
// came in a register. A divisor of 0 stops the program (fault 5).
uint32_t __NearLongDiv(uint32_t ret, uint32_t dividend, uint32_t divisor, uint16_t flags);

// Calls from other runtime functions, arguments pushed and dropped as the 16-bit caller did;
// ret is the calling function's 16-bit address.
uint32_t rt_call_strlen(uint32_t ret, FarPtr s);
uint32_t rt_call_strcpy(uint32_t ret, FarPtr destination, FarPtr source);
uint32_t rt_call_stpcpy(uint32_t ret, FarPtr destination, FarPtr source);
uint32_t rt_call_strcat(uint32_t ret, FarPtr destination, FarPtr source);
uint32_t rt_call_strncpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t n);

}  // namespace rt16
