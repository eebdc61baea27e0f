// Floating-point values of the 16-bit program and the runtime's floating routines. Values move
// between their 4-, 8- and 10-byte memory forms and host doubles by arithmetic alone; of the
// runtime's floating code only what a host double reproduces bit for bit is carried out
// (__ftol, matherr, pow of a power of two), every other path stops the program (fault 8).
#pragma once
#include <cstdint>

#include "machine/vm_memory.h"

// The message every floating stop begins with.
inline constexpr const char* kRtFloatNotExactPrefix = "floating-point path not proven exact: ";

// Loads: exact for singles and doubles, the nearest double for extended values; any NaN becomes
// the quiet NaN with the value's sign. Parts at offset + 4 and + 8 wrap inside the segment.
double vm_load_f32(FarPtr p);
double vm_load_f64(FarPtr p);
double vm_load_f80(FarPtr p);
void vm_store_f64(FarPtr p, double x);
void vm_store_f80(FarPtr p, double x);
// The low and high 32-bit words of the double as vm_store_f64 writes them.
void vm_f64_split(double x, uint32_t* lo, uint32_t* hi);
double vm_f32_from_bits(uint32_t bits);
double vm_f64_from_bits(uint32_t lo, uint32_t hi);

namespace rt16 {

// The x87 top value truncated toward zero, low 32 bits of the 64-bit result in DX:AX.
uint32_t __ftol(uint32_t ret, double value);
// Never returns: the power-of-ten core is not carried out.
[[noreturn]] void __pow10(uint32_t ret, int16_t exponent);
// The exception record at e: type 4 zeroes its return value; 1 for types 4 and 5, else 0 (AX).
uint32_t matherr(uint32_t ret, FarPtr e);
// x and y are read from the frame (the caller pushed y, then x); the native values are the same
// numbers. Computed for a power-of-two x and an integer y below 2^12 in magnitude; every other
// case stops the program with a message naming it.
double pow(uint32_t ret, double x, double y);

// The runtime's floating routines that only stop the program, each at its own entry.
[[noreturn]] void __TrimTrailingZerosAndPoint(uint32_t ret);
[[noreturn]] void __realcvt(uint32_t ret);
[[noreturn]] void __xcvt(uint32_t ret);
[[noreturn]] void __StoreFourBCDDigits(uint32_t ret);
[[noreturn]] void __StorePackedBCD(uint32_t ret);
[[noreturn]] void __LogCore(uint32_t ret);
[[noreturn]] void __ExpCore(uint32_t ret);
[[noreturn]] void __Pow10Core(uint32_t ret);
[[noreturn]] void __ExpForPow(uint32_t ret);
[[noreturn]] void _matherr(uint32_t ret);

}  // namespace rt16
