// The runtime's file, stream and time data for the synthetic data segment. The contents are
// conventional choices made here (the usual month lengths, an errno numbering of our own, the
// default zone five hours west of UTC), not the game's.
#include <cstdint>

#include "machine/runtime/rt_io.h"
#include "machine/runtime/rt_stream.h"
#include "machine/runtime/rt_time.h"
#include "support/dgroup_builder.h"

namespace {
// errno values this table hands out, by DOS error code; every code not listed gives 19.
struct ErrnoOfDosError {
  uint8_t dos_error;
  int8_t errno_value;
};
constexpr ErrnoOfDosError kErrnoOfDosError[] = {
    {0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {6, 6}, {8, 8}, {15, 15}, {80, 35},
};

// Where tzname points: two 4-byte buffers in the zero-initialised data.
constexpr uint16_t kTznameBuffers = 0x7FF0;
}  // namespace

// 20 handles; handles 0-4 (the standard devices) open in their usual modes; text by default;
// no permission bits masked; no console hooks.
DgroupBuilder& DgroupBuilder::runtime_files() {
  region("errno", kRtErrnoOffset, 2);
  region("g_protectedModeFlag", kRtProtectedModeFlagOffset, 2);
  region("_nfile", kRtNfileOffset, 2);
  region("_openfd", kRtOpenfdOffset, 2 * kRtHandleCount);
  region("_fmode", kRtFmodeOffset, 2);
  region("_notUmask", kRtNotUmaskOffset, 2);
  region("_doserrno", kRtDoserrnoOffset, 2);
  region("_dosErrorToSV", kRtDosErrorToSvOffset, kRtDosErrorToSvEntries);
  region("_ReadBufFPtr", kRtReadBufFPtrOffset, 4);
  region("_WriteBufFPtr", kRtWriteBufFPtrOffset, 4);
  put16(kRtNfileOffset, kRtHandleCount);
  const uint16_t standard[5] = {kRtFdText | kRtFdReadOnly, kRtFdText | kRtFdWriteOnly, kRtFdText | kRtFdWriteOnly,
                                kRtFdBinary | kRtFdReadWrite, kRtFdBinary | kRtFdWriteOnly};
  for (uint32_t h = 0; h < kRtHandleCount; ++h) put16(kRtOpenfdOffset + 2 * h, h < 5 ? standard[h] : 0);
  put16(kRtFmodeOffset, kRtFdText);
  put16(kRtNotUmaskOffset, 0xFFFF);
  put16(kRtDoserrnoOffset, 0);
  uint8_t table[kRtDosErrorToSvEntries];
  for (uint8_t& e : table) e = 19;
  for (const ErrnoOfDosError& e : kErrnoOfDosError) table[e.dos_error] = static_cast<uint8_t>(e.errno_value);
  put_bytes(kRtDosErrorToSvOffset, table, sizeof table);
  put32(kRtReadBufFPtrOffset, 0);
  return put32(kRtWriteBufFPtrOffset, 0);
}

// Records 0-4 on handles 0-4 (input, output, error output, auxiliary, printer), unbuffered;
// records 5-19 free. Temporary names are TMP<n>.$$$.
DgroupBuilder& DgroupBuilder::runtime_streams() {
  region("_streams", kRtStreamsOffset, kRtStreamBytes * kRtHandleCount);
  region("g_tmpNamePrefix", kRtTmpNamePrefixOffset, 4);
  region("g_tmpNameSuffix", kRtTmpNameSuffixOffset, 5);
  region("g_stdinBuffered", kRtStdinBufferedOffset, 2);
  region("g_stdoutBuffered", kRtStdoutBufferedOffset, 2);
  const uint16_t flags[5] = {kRtStRead | kRtStTerminal, kRtStWrite | kRtStTerminal, kRtStWrite | kRtStTerminal,
                             kRtStRead | kRtStWrite | kRtStBinary, kRtStWrite | kRtStBinary};
  for (uint32_t i = 0; i < kRtHandleCount; ++i) {
    const uint32_t at = kRtStreamsOffset + kRtStreamBytes * i;
    const uint16_t offset = static_cast<uint16_t>(at);
    put16(at + kRtFileLevel, 0);
    put16(at + kRtFileFlags, i < 5 ? flags[i] : 0);
    put8(at + kRtFileFd, i < 5 ? static_cast<uint8_t>(i) : 0xFF);
    put8(at + kRtFileHold, 0);
    put16(at + kRtFileBsize, 0);
    put32(at + kRtFileBuffer, 0);
    put32(at + kRtFileCurp, 0);
    put16(at + kRtFileIstemp, 0);
    put16(at + kRtFileToken, offset);
  }
  put_string(kRtTmpNamePrefixOffset, "TMP");
  put_string(kRtTmpNameSuffixOffset, ".$$$");
  put16(kRtStdinBufferedOffset, 0);
  return put16(kRtStdoutBufferedOffset, 0);
}

// The usual month lengths; tzname pointing at two 4-byte buffers that hold the default names;
// the variable "TZ" with the defaults "EST" and "EDT".
DgroupBuilder& DgroupBuilder::runtime_time() {
  region("g_daysInMonth", kRtDaysInMonthOffset, 12);
  region("g_daysBeforeMonth", kRtDaysBeforeMonthOffset, 26);
  region("tzname", kRtTznameOffset, 8);
  region("timezone", kRtTimezoneOffset, 4);
  region("daylight", kRtDaylightOffset, 2);
  region("g_tzVariable", kRtTzVariableOffset, 3);
  region("g_tzDefaultStd", kRtTzDefaultStdOffset, 4);
  region("g_tzDefaultDst", kRtTzDefaultDstOffset, 4);
  region("tzname buffers", kTznameBuffers, 8);
  const uint8_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  put_bytes(kRtDaysInMonthOffset, lengths, 12);
  uint16_t day = 0;
  for (uint32_t m = 0; m <= 12; ++m) {
    put16(kRtDaysBeforeMonthOffset + 2 * m, day);
    if (m < 12) day = static_cast<uint16_t>(day + lengths[m]);
  }
  put32(kRtTznameOffset, static_cast<uint32_t>(selector()) << 16 | kTznameBuffers);
  put32(kRtTznameOffset + 4, static_cast<uint32_t>(selector()) << 16 | (kTznameBuffers + 4));
  put_string(kTznameBuffers, "EST");
  put_string(kTznameBuffers + 4, "EDT");
  put32(kRtTimezoneOffset, 18000);
  put16(kRtDaylightOffset, 1);
  put_string(kRtTzVariableOffset, "TZ");
  put_string(kRtTzDefaultStdOffset, "EST");
  return put_string(kRtTzDefaultDstOffset, "EDT");
}
