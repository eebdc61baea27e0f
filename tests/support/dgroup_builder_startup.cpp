// The runtime's start-up, exit and signal data for the synthetic data segment. The texts are
// conventional choices made here, each sized to the room the runtime leaves for it; the game's
// own come with its data segment.
#include <cstdint>

#include "machine/runtime/rt_heap.h"
#include "machine/runtime/rt_startup.h"
#include "support/dgroup_builder.h"

namespace {
constexpr uint32_t kNullExitHook = 0x1000127E;

struct Text {
  uint16_t offset;
  uint16_t room;  // bytes up to the next text, NUL included
  const char* text;
};
// Floating-point error details (codes 129-135, 138-140), then the signal messages.
constexpr Text kTexts[] = {
    {0x501F, 8, "Invalid"},        {0x5027, 9, "Denormal"},        {0x5030, 15, "Zero divide"},
    {0x503F, 9, "Overflow"},       {0x5048, 10, "Underflow"},      {0x5052, 8, "Inexact"},
    {0x505A, 11, "Unemulated"},    {0x5065, 15, "Stack overflow"}, {0x5074, 16, "Stack underflow"},
    {0x5084, 17, "Raised by code"},
    {kRtSigAbrtTextOffset, 16, "Abnormal end"},
    {kRtSigIllTextOffset, 20, "Illegal operation"},
    {kRtSigSegvTextOffset, 18, "Segment violation"},
    {kRtSigFpeTextOffset, 20, "Arithmetic fault"},
    {kRtSigTermTextOffset, 19, "Termination asked"},
    {kRtSigOtherTextOffset, 30, "Unknown signal"},
};
constexpr bool texts_fit() {
  for (const Text& t : kTexts) {
    uint32_t n = 0;
    while (t.text[n] != '\0') ++n;
    if (n + 1 > t.room) return false;
  }
  return true;
}
static_assert(texts_fit(), "a text runs into the next one");
}  // namespace

DgroupBuilder& DgroupBuilder::pragma_entry(uint32_t offset, uint8_t type, uint8_t priority, uint32_t routine) {
  put8(offset, type);
  put8(offset + 1, priority);
  if (type == kRtPragmaNear) {
    put16(offset + 2, static_cast<uint16_t>(routine));
    return put16(offset + 4, 0);
  }
  return put32(offset + 2, routine);
}

DgroupBuilder& DgroupBuilder::runtime_startup() {
  region("g_winAllocFlag", kRtWinAllocFlagOffset, 2);
  region("g_win87emLoadFlag", kRtWin87emLoadFlagOffset, 2);
  region("_atexitcnt", kRtAtexitCountOffset, 2);
  region("exit hooks", kRtExitBufOffset, 12);
  region("emulator name", kRtEmulatorNameOffset, 8);
  region("_argv0", kRtArgv0Offset, 4);
  region("argv0 message", kRtArgv0NoMemoryOffset, kRtEnvSegOffset - kRtArgv0NoMemoryOffset);
  region("environment words", kRtEnvSegOffset, kRtEnvironOffset + 4 - kRtEnvSegOffset);
  region("g_sigHandlers", kRtSigHandlersOffset, 24);
  region("g_sigNumbers", kRtSigNumbersOffset, 6);
  region("g_fpErrorMessage", kRtFpErrorMessageOffset, 47);
  region("floating-point and signal texts", 0x501F, kRtFpMathEntryOffset - 0x501F);
  region("g_fpMathEntry", kRtFpMathEntryOffset, 4);
  region("g_pragmaStartupTable", kRtPragmaStartupOffset, kRtPragmaExitOffset - kRtPragmaStartupOffset);
  region("g_pragmaExitTable", kRtPragmaExitOffset, kRtPragmaEndOffset - kRtPragmaExitOffset);

  put16(kRtWinAllocFlagOffset, 0);
  put16(kRtWin87emLoadFlagOffset, 0);
  put16(kRtAtexitCountOffset, 0);
  put32(kRtExitBufOffset, kNullExitHook);
  put32(kRtExitFopenOffset, kNullExitHook);
  put32(kRtExitOpenOffset, kNullExitHook);
  put_string(kRtEmulatorNameOffset, "EMU.DLL");
  put_string(kRtArgv0NoMemoryOffset, "Not enough memory for argv");
  const uint8_t numbers[6] = {kRtSigInt, kRtSigIll, kRtSigFpe, kRtSigSegv, kRtSigTerm, kRtSigAbrt};
  put_bytes(kRtSigNumbersOffset, numbers, sizeof numbers);
  for (uint32_t i = 0; i < 6; ++i) put32(kRtSigHandlersOffset + 4 * i, kRtSigDfl);
  // The message's first 16 characters lead into the specific part at 5000, which holds a
  // general text until a code with a text of its own replaces it.
  put_bytes(kRtFpErrorMessageOffset, "Floating error: ", 16);
  put_string(kRtFpErrorDetailOffset, "no detail");
  for (const Text& t : kTexts) put_string(t.offset, t.text);
  for (uint32_t at = kRtPragmaStartupOffset; at < kRtPragmaEndOffset; at += kRtPragmaEntryBytes)
    pragma_entry(at, kRtPragmaDone, 0, 0);
  return *this;
}
