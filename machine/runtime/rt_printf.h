// The runtime's formatted output: sprintf over the format engine __vprinter, which classifies
// each format character through the game's class table in DGROUP and writes through an 80-byte
// buffer in its own frame to its one output routine, __strputn. Floating conversions stop the
// program: a host double would not print them bit for bit.
#pragma once
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// The engine's tables in DGROUP (their offsets are in rt_dgroup.def).
inline constexpr uint32_t kRtPrintfCharClassSize = 96;
inline constexpr uint32_t kRtPrintfNullStrSize = 7;
inline constexpr uint16_t kRtRealcvtEntry = 0x0221;

// The only putter the engine accepts: __strputn's offset in segment 1000.
inline constexpr uint16_t kRtStrputnOffset = 0x35B6;
inline constexpr uint32_t kRtPrintfChunk = 80;  // output buffer in the engine's frame

// What a class value means to the engine; which characters carry which class is the table's.
enum RtPrintfClass : uint8_t {
  kRtPfSign = 0,         // the sign character (state 0 only)
  kRtPfAlternate = 1,    // flag 0x0001
  kRtPfStar = 2,         // width or precision from an i16 argument
  kRtPfLeft = 3,         // flag 0x0002
  kRtPfPoint = 4,        // precision follows
  kRtPfDigit = 5,
  kRtPfLong = 6,         // flag 0x0010
  kRtPfLongDouble = 7,   // flag 0x0100
  kRtPfShort = 8,
  kRtPfZero = 9,         // zero padding in state 0, a digit later
  kRtPfSigned = 10,      // radix 10, signed
  kRtPfOctal = 11,
  kRtPfUnsigned = 12,
  kRtPfHex = 13,         // digit letters from the conversion character - 0x17
  kRtPfPointer = 14,
  kRtPfFloat = 15,       // stops the program
  kRtPfChar = 16,
  kRtPfString = 17,
  kRtPfCount = 18,       // stores the characters produced so far
  kRtPfInvalid = 19,     // 19 to 21 and above 23
  kRtPfNear = 22,        // pointer arguments near
  kRtPfFar = 23,         // pointer arguments far
};

namespace rt16 {

// Frame: argument pointer (near, DGROUP), format, putter argument, putter (near offset in
// segment 1000), from the lowest stack address; the engine pops the 12 bytes. Characters
// written, or -1 when a putter call returned 0.
uint32_t __vprinter(uint32_t ret, uint16_t arg_pointer, FarPtr format, FarPtr putter_arg, uint16_t putter);
// Appends count bytes from source at the far pointer held at destination, advances that
// pointer, terminates the string and returns count; pops its 10 argument bytes.
uint32_t __strputn(uint32_t ret, FarPtr destination, uint16_t count, FarPtr source);
// Caller-pops; the variadic arguments are read from the emulated stack after the format, where
// the 16-bit caller pushed them. Characters written, or -1.
uint32_t sprintf(uint32_t ret, FarPtr buffer, FarPtr format);

}  // namespace rt16
