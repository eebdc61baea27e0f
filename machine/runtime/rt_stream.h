// The runtime's buffered streams: the 20 FILE records in DGROUP that game code and runtime
// share, opening from a mode string, buffers from the runtime heap, character input with
// refills, seeking, telling the position (CR LF pairs counted as two bytes), flushing, closing.
#pragma once
// The C library's stdio and wide-character headers first: their declarations name the
// library's own fclose in attributes, which must be resolved before the runtime's fclose below
// joins the overload set.
#include <cstdio>
#include <cwchar>
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// The FILE records at kRtStreamsOffset (offsets are in rt_dgroup.def).
inline constexpr uint16_t kRtStreamBytes = 20;

inline constexpr uint32_t kRtXfcloseEntry = 0x10004030;
inline constexpr uint32_t kRtXfflushEntry = 0x10004070;

// FILE record fields.
inline constexpr uint16_t kRtFileLevel = 0;    // i16: bytes left to read (> 0), output pending (< 0)
inline constexpr uint16_t kRtFileFlags = 2;    // u16
inline constexpr uint16_t kRtFileFd = 4;       // i8: DOS handle, -1 when free
inline constexpr uint16_t kRtFileHold = 5;     // u8: the byte an unbuffered stream points at
inline constexpr uint16_t kRtFileBsize = 6;    // i16: buffer size, 0 unbuffered
inline constexpr uint16_t kRtFileBuffer = 8;   // FarPtr
inline constexpr uint16_t kRtFileCurp = 12;    // FarPtr: next byte
inline constexpr uint16_t kRtFileIstemp = 16;  // u16: temporary file number
inline constexpr uint16_t kRtFileToken = 18;   // u16: the record's own offset while valid

// Stream flags.
inline constexpr uint16_t kRtStRead = 0x0001;
inline constexpr uint16_t kRtStWrite = 0x0002;
inline constexpr uint16_t kRtStBufferOwned = 0x0004;  // from malloc, freed by setvbuf and fclose
inline constexpr uint16_t kRtStLineBuffered = 0x0008;
inline constexpr uint16_t kRtStError = 0x0010;
inline constexpr uint16_t kRtStEof = 0x0020;
inline constexpr uint16_t kRtStBinary = 0x0040;
inline constexpr uint16_t kRtStInput = 0x0080;
inline constexpr uint16_t kRtStOutput = 0x0100;
inline constexpr uint16_t kRtStTerminal = 0x0200;

// The far address of record i.
inline constexpr FarPtr rt_stream(uint32_t i) {
  return vm_far(kVmDataSelector, kRtStreamsOffset + kRtStreamBytes * i);
}

namespace rt16 {

// Calling convention as for game functions (see rt_io.h); near callee-pops functions have the
// first listed argument at the lowest address.
// Near, no arguments.
uint32_t _setupio(uint32_t ret);
uint32_t __getfp(uint32_t ret);
uint32_t __flushTermOutputs(uint32_t ret);
// Near, callee-pops.
uint32_t __mkname(uint32_t ret, uint16_t number, FarPtr prefix, FarPtr buffer);
uint32_t __getOpenMode(uint32_t ret, FarPtr pmode_out, FarPtr oflag_out, FarPtr mode);
uint32_t __openfp(uint32_t ret, uint16_t share, FarPtr mode, FarPtr name, FarPtr stream);
uint32_t __bufferedByteCount(uint32_t ret, FarPtr stream);
uint32_t _ffill(uint32_t ret, FarPtr stream);
// Far, caller-pops.
uint32_t fgetpos(uint32_t ret, FarPtr stream, FarPtr position);
uint32_t fsetpos(uint32_t ret, FarPtr stream, FarPtr position);
uint32_t fcloseall(uint32_t ret);
uint32_t fclose(uint32_t ret, FarPtr stream);
uint32_t fflush(uint32_t ret, FarPtr stream);
uint32_t flushall(uint32_t ret);
uint32_t fopen(uint32_t ret, FarPtr name, FarPtr mode);
uint32_t fseek(uint32_t ret, FarPtr stream, uint32_t offset, uint16_t whence);
uint32_t ftell(uint32_t ret, FarPtr stream);
uint32_t fgetc(uint32_t ret, FarPtr stream);
uint32_t setvbuf(uint32_t ret, FarPtr stream, FarPtr buffer, uint16_t type, uint16_t size);
// Exit hooks of the call-through table (signature class 1).
uint32_t _xfclose(uint32_t ret);
uint32_t _xfflush(uint32_t ret);

}  // namespace rt16
