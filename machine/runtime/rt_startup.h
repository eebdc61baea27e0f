// The runtime's start and end: WinStartupEntry brings the task up, runs the #pragma startup
// table and the game's WinMain; exit runs the atexit routines, the #pragma exit table and the
// exit hooks down to the DOS terminate service. Also argv[0] and the environment, the
// coprocessor-emulator hooks, and the signal and error-exit paths with their message box.
#pragma once
#include <cstdint>

#include "machine/runtime/rt_dgroup.h"
#include "machine/vm_memory.h"

// The data start-up clears, from kRtZeroDataOffset (offsets are in rt_dgroup.def).
inline constexpr uint16_t kRtZeroDataBytes = 0x6378;  // up to B4BD

inline constexpr uint16_t kRtSigInt = 2;
inline constexpr uint16_t kRtSigIll = 4;
inline constexpr uint16_t kRtSigFpe = 8;
inline constexpr uint16_t kRtSigSegv = 11;
inline constexpr uint16_t kRtSigTerm = 15;
inline constexpr uint16_t kRtSigAbrt = 22;
inline constexpr FarPtr kRtSigDfl = 0x00000000;
inline constexpr FarPtr kRtSigIgn = 0x00000001;

// #pragma table entry: call type, priority, then the routine's address.
inline constexpr uint32_t kRtPragmaEntryBytes = 6;
inline constexpr uint8_t kRtPragmaNear = 0;  // a 16-bit offset in segment 1000
inline constexpr uint8_t kRtPragmaFar = 1;   // offset, segment
inline constexpr uint8_t kRtPragmaDone = 0xFF;

// The coprocessor emulator's service entry; the runtime reaches it through g_fpMathEntry.
inline constexpr FarPtr kRtFpMathService = 0xFFF80001;
inline constexpr uint16_t kRtMessageBoxStyle = 0x1010;  // MB_SYSTEMMODAL | MB_ICONHAND

namespace rt16 {

// Start-up and exit. Calling convention as for game functions (arguments pushed by the caller,
// also passed natively; results in AX or DX:AX). The ones that end the process never return.
[[noreturn]] void WinStartupEntry(uint32_t ret);
[[noreturn]] uint32_t exit(uint32_t ret, uint16_t status);
[[noreturn]] uint32_t _exit(uint32_t ret, uint16_t status);
// Near, pops its three words (quick, dontexit, status, pushed in that order); returns only
// when dontexit is non-zero.
uint32_t __exit(uint32_t ret, uint16_t quick, uint16_t dontexit, uint16_t status);
uint32_t _cleanup(uint32_t ret);
uint32_t _checknull(uint32_t ret);
uint32_t _restorezero(uint32_t ret);
[[noreturn]] uint32_t _terminate(uint32_t ret, uint16_t status);
uint32_t __GetSS(uint32_t ret);
// Near: the entries from ES:SI up to ES:DI.
uint32_t RunPragmaStartupTable(uint32_t ret);
uint32_t RunPragmaExitTable(uint32_t ret);
uint32_t NullExitHook(uint32_t ret);

// argv[0], the environment and the coprocessor emulator (start-up table routines).
uint32_t _setargv0(uint32_t ret);
uint32_t _ScanDosEnvironment(uint32_t ret);
uint32_t _setenvp(uint32_t ret);
uint32_t _Win87emInit(uint32_t ret);
uint32_t _Win87emTerminate(uint32_t ret);
// Far, no arguments of its own: the word the emulator left on the stack is the exception code.
uint32_t _Win87emExceptionCallback(uint32_t ret);
// The emulator's service (FFF8:0001): BX = 0, 2 and 3 are accepted and do nothing.
uint32_t rt_fpmath_service(uint32_t ret);

// Signals and error exits.
uint32_t abort(uint32_t ret);
uint32_t raise(uint32_t ret, uint16_t sig);      // 0, or 1 for a signal not in the table
uint32_t _SignalIndex(uint32_t ret, uint16_t sig);  // 0-5, or 0xFFFF
[[noreturn]] uint32_t _SignalDefaultAction(uint32_t ret, uint16_t sig);
uint32_t _FpeSignalDispatch(uint32_t ret, uint16_t code);
[[noreturn]] uint32_t _FloatingPointErrorExit(uint32_t ret, uint16_t code);
[[noreturn]] uint32_t _ErrorExit(uint32_t ret, FarPtr message, uint16_t code);
uint32_t _ErrorMessage(uint32_t ret, FarPtr message);

}  // namespace rt16
