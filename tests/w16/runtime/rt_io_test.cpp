// The runtime's handle layer over the emulated DOS: errno mapping, open with its create (with
// and without sharing bits), exclusive, truncate, append and device paths, text-mode reads (CR LF
// pairs, a CR at a chunk's end, the Ctrl-Z latch) and writes (CR before LF in 128-byte chunks),
// eof, close and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/runtime/rt_io.h"
#include "w16/runtime/rt_files_fixture.h"

namespace {

using RtIo = RtFilesTest;

TEST_F(RtIo, IOerrorMapsDosCodesAndNegatedErrnoValues) {
  struct Case {
    int16_t code;
    int16_t errno_value;
    int16_t doserrno;
  };
  const Case cases[] = {
      {2, 2, 2},       // a DOS code goes through the table
      {80, 35, 80},    // file exists
      {88, 19, 88},    // the last entry
      {89, 19, 87},    // past the table: 87
      {-5, 5, -1},     // an errno value given negated
      {-48, 48, -1},   // the largest such value
      {-49, 19, 87},   // a negative code beyond it: 87
  };
  for (const Case& c : cases) {
    const uint32_t r = rt_call(rt16::__IOerror, VM_FN(__IOerror), Word{static_cast<uint16_t>(c.code)});
    EXPECT_EQ(r, 0xFFFFu) << c.code;
    EXPECT_EQ(vm_regs.ax, 0xFFFF);
    EXPECT_EQ(errno_value(), c.errno_value) << c.code;
    EXPECT_EQ(doserrno(), c.doserrno) << c.code;
  }
}

TEST_F(RtIo, OpenCreatesWithFlagWordAndRefusesExclusiveOnExistingFile) {
  const int16_t h = open_file("NEW.DAT", 0x0100 | 0x0004 | 0x8000, 0x0180);  // create, read-write, binary
  ASSERT_EQ(h, 5);
  EXPECT_EQ(openfd(5), 0x0004 | 0x8000 | kRtFdChanged | kRtFdWritable);
  EXPECT_TRUE(files_.has("NEW.DAT"));
  EXPECT_EQ(close_handle(5), 0);
  EXPECT_EQ(openfd(5), 0);

  EXPECT_EQ(open_file("NEW.DAT", 0x0100 | 0x0400 | 0x0004, 0x0180), -1);
  EXPECT_EQ(doserrno(), 80);
  EXPECT_EQ(errno_value(), 35);

  EXPECT_EQ(open_file("NONE.DAT", 0x0001), -1);  // no create: DOS says file not found
  EXPECT_EQ(doserrno(), 2);
  EXPECT_EQ(errno_value(), 2);
}

TEST_F(RtIo, OpenTakesTheModeFromFmodeAndTruncatesOrAppends) {
  files_.put("OLD.TXT", bytes("0123456789"));
  ASSERT_EQ(open_file("OLD.TXT", 0x0001), 5);  // neither text nor binary: _fmode (text)
  EXPECT_EQ(openfd(5), 0x0001 | kRtFdText | kRtFdWritable);
  close_handle(5);

  set_dgroup16(kRtFmodeOffset, kRtFdBinary);
  ASSERT_EQ(open_file("OLD.TXT", 0x0002 | 0x0200), 5);  // write-only, truncate
  EXPECT_EQ(openfd(5), 0x0002 | kRtFdBinary | kRtFdChanged | kRtFdWritable);
  EXPECT_EQ(file("OLD.TXT"), "");
  close_handle(5);

  files_.put("LOG.TXT", bytes("abc"));
  ASSERT_EQ(open_file("LOG.TXT", 0x0002 | 0x0800 | 0x8000), 5);  // append
  put_text(kBufferArea, "de");
  seek_handle(5, 0, 0);
  EXPECT_EQ(write_handle(5, buffer(), 2), 2);
  EXPECT_EQ(file("LOG.TXT"), "abcde");
  EXPECT_EQ(openfd(5) & kRtFdChanged, kRtFdChanged);  // set by the write
}

// The DOS calls open makes, passed on to w16's DOS, which knows no devices: a path "DEV" opens
// as handle 3, one of the standard device handles.
std::vector<std::string> g_dos_calls;
void (*g_real_dos)(DosRegs*) = nullptr;

void recording_dos(DosRegs* r) {
  char line[40];
  const uint32_t function = r->ax >> 8;
  if (function == 0x3C || r->ax == 0x4301) std::snprintf(line, sizeof line, "%04X cx=%X", r->ax, r->cx);
  else if (r->ax == 0x4401) std::snprintf(line, sizeof line, "%04X bx=%X dx=%X", r->ax, r->bx, r->dx);
  else std::snprintf(line, sizeof line, "%04X", r->ax);
  g_dos_calls.emplace_back(line);
  char path[16] = "";
  if (function == 0x3D) vm_read_string(vm_far(r->ds, r->dx), path, sizeof path);
  if (std::string(path) == "DEV") {
    r->ax = 3;
    r->carry = 0;
    return;
  }
  g_real_dos(r);
}

TEST_F(RtIo, OpenCreatesThroughSharingBitsAndMarksDevices) {
  g_real_dos = w16_routines.dos_int21;
  w16_routines.dos_int21 = &recording_dos;
  using Calls = std::vector<std::string>;
  const struct {
    const char* what;
    const char* path;
    uint16_t oflag, pmode;
    int16_t handle;
    uint16_t flag_word;
    Calls calls;
  } cases[] = {
      // Without sharing bits the new file is created read-only at once and its handle kept.
      {"create", "R.DAT", 0x0100 | 0x0002 | 0x8000, 0x0100, 5, 0x8002 | kRtFdChanged, {"4300", "3C00 cx=1"}},
      // With them it is created writable, closed, opened again with the bits in AL, and made
      // read-only last.
      {"create shared", "S.DAT", 0x0100 | 0x0040 | 0x0002 | 0x8000, 0x0100, 5, 0x8042 | kRtFdChanged,
       {"4300", "3C00 cx=0", "3E00", "3D41", "4400", "4301 cx=1"}},
      // A device: marked, and put into raw mode (0xC0 | 0x20) only in binary.
      {"device binary", "DEV", 0x0001 | 0x8000, 0, 3, 0x8001 | kRtFdDevice,
       {"4300", "3D00", "4400", "4401 bx=3 dx=E0"}},
      {"device text", "DEV", 0x0001 | 0x4000, 0, 3, 0x4001 | kRtFdDevice, {"4300", "3D00", "4400"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_dos_calls.clear();
    EXPECT_EQ(open_file(c.path, c.oflag, c.pmode), c.handle);
    EXPECT_EQ(openfd(static_cast<uint32_t>(c.handle)), c.flag_word);
    EXPECT_EQ(g_dos_calls, c.calls);
    if (c.handle == 5) {
      EXPECT_TRUE(files_.has(c.path));
      close_handle(5);
    }
  }
}

// A create permission without read or write bits sets errno and goes on: an existing file is
// opened, while for a new one the error replaces "file not found" and the open gives up.
TEST_F(RtIo, CreateWithoutReadOrWritePermissionCreatesNoFileAndSetsErrno) {
  files_.put("P.DAT", bytes("p"));
  EXPECT_EQ(open_file("P.DAT", 0x0100 | 0x0002 | 0x8000, 0x0000), 5);
  EXPECT_EQ(doserrno(), 1);

  EXPECT_EQ(open_file("Q.DAT", 0x0100 | 0x0002 | 0x8000, 0x0000), -1);
  EXPECT_EQ(doserrno(), 1);
  EXPECT_FALSE(files_.has("Q.DAT"));
}

TEST_F(RtIo, TextReadDropsCrOfPairsAndReplacesAFinalCrByTheNextByte) {
  files_.put("T.TXT", bytes("AB\r\nCD"));
  ASSERT_EQ(open_file("T.TXT", 0x0001 | kRtFdText), 5);
  EXPECT_EQ(read_handle(5, buffer(), 100), 5);
  EXPECT_EQ(read_bytes(buffer(), 5), "AB\nCD");
  EXPECT_EQ(read_handle(5, buffer(), 100), 0);
  close_handle(5);

  // A chunk that ends on the CR of a pair takes the LF in its place; a lone CR at the very end
  // of the file stays.
  files_.put("S.TXT", bytes("A\r\nB\r"));
  ASSERT_EQ(open_file("S.TXT", 0x0001 | kRtFdText), 5);
  EXPECT_EQ(read_handle(5, buffer(), 2), 2);
  EXPECT_EQ(read_bytes(buffer(), 2), "A\n");
  EXPECT_EQ(read_handle(5, buffer(), 10), 2);
  EXPECT_EQ(read_bytes(buffer(), 2), "B\r");

  // A chunk of CRs alone still gives one byte.
  files_.put("R.TXT", bytes("\r\r\rX"));
  ASSERT_EQ(open_file("R.TXT", 0x0001 | kRtFdText), 6);
  EXPECT_EQ(read_handle(6, buffer(), 3), 1);
  EXPECT_EQ(read_bytes(buffer(), 1), "X");
}

TEST_F(RtIo, CtrlZLatchesEndOfFileUntilTheNextSeek) {
  files_.put("Z.TXT", bytes("AB\x1AXY"));
  ASSERT_EQ(open_file("Z.TXT", 0x0001 | kRtFdText), 5);
  EXPECT_EQ(read_handle(5, buffer(), 100), 2);
  EXPECT_EQ(read_bytes(buffer(), 2), "AB");
  EXPECT_EQ(openfd(5) & kRtFdEof, kRtFdEof);
  const size_t reads = files_.read_sizes.size();
  EXPECT_EQ(read_handle(5, buffer(), 100), 0);
  EXPECT_EQ(rt_call(rt16::eof, VM_FN(eof), Word{5}), 1u);
  EXPECT_EQ(files_.read_sizes.size(), reads);  // the latch answers without DOS

  EXPECT_EQ(seek_handle(5, 0, 1), 2);  // left at the Ctrl-Z; the seek clears the latch
  EXPECT_EQ(openfd(5) & kRtFdEof, 0);
  EXPECT_EQ(read_handle(5, buffer(), 100), 0);  // meets the Ctrl-Z again
  EXPECT_EQ(seek_handle(5, 3, 0), 3);
  EXPECT_EQ(read_handle(5, buffer(), 100), 2);
  EXPECT_EQ(read_bytes(buffer(), 2), "XY");
}

TEST_F(RtIo, BinaryReadKeepsEveryByte) {
  files_.put("B.BIN", bytes("A\r\n\x1A" "B"));
  ASSERT_EQ(open_file("B.BIN", 0x0001 | kRtFdBinary), 5);
  EXPECT_EQ(read_handle(5, buffer(), 100), 5);
  EXPECT_EQ(read_bytes(buffer(), 5), "A\r\n\x1A" "B");
}

TEST_F(RtIo, TextWriteOf200BytesWithTenLineFeedsWrites210InChunks) {
  std::string text;
  for (int i = 0; i < 200; ++i) text += (i % 20 == 19) ? '\n' : static_cast<char>('a' + i % 26);
  ASSERT_EQ(open_file("W.TXT", 0x0100 | 0x0002 | kRtFdText, 0x0180), 5);
  vm_write_bytes(buffer(), text.data(), 200);
  files_.write_sizes.clear();
  EXPECT_EQ(write_handle(5, buffer(), 200), 200);

  std::string expected;
  for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(file("W.TXT"), expected);
  ASSERT_EQ(expected.size(), 210u);
  ASSERT_EQ(files_.write_sizes.size(), 2u);
  EXPECT_GE(files_.write_sizes[0], 128u);
  EXPECT_LE(files_.write_sizes[0], 129u);
  EXPECT_EQ(files_.write_sizes[0] + files_.write_sizes[1], 210u);
}

TEST_F(RtIo, TextWriteStoppedShortReportsTheSourceBytesTaken) {
  std::string text(300, 'x');
  ASSERT_EQ(open_file("F.TXT", 0x0100 | 0x0002 | kRtFdText, 0x0180), 5);
  vm_write_bytes(buffer(), text.data(), 300);
  files_.fail_writes_from = static_cast<int64_t>(files_.write_sizes.size()) + 1;  // the second chunk fails
  EXPECT_EQ(write_handle(5, buffer(), 300), -1);
  EXPECT_EQ(file("F.TXT").size(), 128u);
}

TEST_F(RtIo, TextWriteTheHostTakesShortReportsTheSourceBytesStored) {
  ASSERT_EQ(open_file("S.TXT", 0x0100 | 0x0002 | kRtFdText, 0x0180), 5);
  vm_write_bytes(buffer(), "a\nb\nc", 5);  // 7 bytes once expanded
  files_.short_write_cap = 4;
  EXPECT_EQ(write_handle(5, buffer(), 5), 2);  // counted as the 16-bit code does: 5 taken + 4 written - 7
  EXPECT_EQ(file("S.TXT"), "a\r\nb");
}

TEST_F(RtIo, ZeroAndAllOnesCountsTouchNothing) {
  files_.put("Q.TXT", bytes("abc"));
  ASSERT_EQ(open_file("Q.TXT", 0x0004 | kRtFdText), 5);
  for (uint16_t count : {uint16_t{0}, uint16_t{0xFFFF}}) {
    EXPECT_EQ(read_handle(5, buffer(), count), 0);
    EXPECT_EQ(write_handle(5, buffer(), count), 0);
  }
  EXPECT_TRUE(files_.read_sizes.empty());
  EXPECT_TRUE(files_.write_sizes.empty());
  EXPECT_EQ(file("Q.TXT"), "abc");
}

TEST_F(RtIo, CloseChecksTheHandleAndClearsTheFlagWordFirst) {
  const uint16_t fmode = openfd(20);  // the word after the table is _fmode
  EXPECT_EQ(close_handle(20), -1);
  EXPECT_EQ(doserrno(), 6);
  EXPECT_EQ(openfd(20), fmode);

  set_openfd(7, 0x8004);  // a flag word without a DOS handle behind it
  EXPECT_EQ(close_handle(7), -1);
  EXPECT_EQ(doserrno(), 6);
  EXPECT_EQ(openfd(7), 0);
}

TEST_F(RtIo, StrayHandlesNeverReachTheDataAfterTheTable) {
  set_dgroup16(kRtFmodeOffset, kRtFdText | kRtFdEof);
  EXPECT_EQ(seek_handle(20, 0, 0), -1);
  EXPECT_EQ(doserrno(), 6);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, kRtFmodeOffset)), kRtFdText | kRtFdEof);

  // _fmode's text bit would refuse a read as write-only were it taken for a flag word.
  set_dgroup16(kRtFmodeOffset, kRtFdWriteOnly);
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::_read, VM_FN(_read), Word{20}, Dword{buffer()}, Word{4})), -1);
  EXPECT_EQ(doserrno(), 6);
}

TEST_F(RtIo, RawReadAndWriteRefuseByTheOpenMode) {
  files_.put("M.DAT", bytes("abc"));
  ASSERT_EQ(open_file("M.DAT", 0x0002 | kRtFdBinary), 5);  // write-only
  files_.read_sizes.clear();
  EXPECT_EQ(read_handle(5, buffer(), 3), -1);
  EXPECT_TRUE(files_.read_sizes.empty()) << "refused before the host is asked";
  EXPECT_EQ(doserrno(), 5);
  EXPECT_EQ(errno_value(), 5);
  close_handle(5);
  ASSERT_EQ(open_file("M.DAT", 0x0001 | kRtFdBinary), 5);  // read-only
  EXPECT_EQ(write_handle(5, buffer(), 3), -1);
  EXPECT_EQ(doserrno(), 5);
  EXPECT_EQ(file("M.DAT"), "abc");
}

TEST_F(RtIo, EofIsattyAndIoctlAnswers) {
  files_.put("E.DAT", bytes("abcd"));
  ASSERT_EQ(open_file("E.DAT", 0x0001 | kRtFdBinary), 5);
  EXPECT_EQ(rt_call(rt16::eof, VM_FN(eof), Word{5}), 0u);
  EXPECT_EQ(seek_handle(5, 0, 2), 4);
  EXPECT_EQ(rt_call(rt16::eof, VM_FN(eof), Word{5}), 1u);
  EXPECT_EQ(seek_handle(5, 1, 0), 1);
  EXPECT_EQ(rt_call(rt16::eof, VM_FN(eof), Word{5}), 0u);
  EXPECT_EQ(seek_handle(5, 0, 1), 1);  // the position came back
  EXPECT_EQ(rt_call(rt16::eof, VM_FN(eof), Word{1}), 0u);  // a device
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::eof, VM_FN(eof), Word{20})), -1);

  EXPECT_EQ(rt_call(rt16::isatty, VM_FN(isatty), Word{1}), 0x80u);
  EXPECT_EQ(rt_call(rt16::isatty, VM_FN(isatty), Word{5}), 0u);
  EXPECT_EQ(rt_call(rt16::ioctl, VM_FN(ioctl), Word{5}, Word{0}, Dword{0}, Word{0}), 0x0042u);

  // In protected mode a pointer argument must carry a valid selector.
  set_dgroup16(kRtProtectedModeFlagOffset, 8);
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::ioctl, VM_FN(ioctl), Word{5}, Word{2}, Dword{0x00001234}, Word{0})), -1);
  EXPECT_EQ(doserrno(), 19);
}

TEST_F(RtIo, UnlinkAndChmod) {
  files_.put("D.DAT", bytes("x"));
  const FarPtr path = put_text(kPathArea, "D.DAT");
  EXPECT_EQ(rt_call(rt16::_chmod, VM_FN(_chmod), Dword{path}, Word{0}, Word{0}), 0x20u);
  EXPECT_EQ(rt_call(rt16::unlink, VM_FN(unlink), Dword{path}), 0u);
  EXPECT_FALSE(files_.has("D.DAT"));
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::unlink, VM_FN(unlink), Dword{path})), -1);
  EXPECT_EQ(doserrno(), 2);
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::_chmod, VM_FN(_chmod), Dword{path}, Word{0}, Word{0})), -1);
}

TEST_F(RtIo, ConsoleHooksStopTheProgramOnDevices) {
  vm_write32(vm_far(kVmDataSelector, kRtReadBufFPtrOffset), 0x10201234);
  const CapturedFault f = capture_fault([&] { rt_call(rt16::_read, VM_FN(_read), Word{0}, Dword{buffer()}, Word{1}); });
  EXPECT_EQ(f.kind, kVmFaultBadCall);
  EXPECT_EQ(f.address, 0x10201234u);
  EXPECT_EQ(f.message, kRtReadHookMessage);
  EXPECT_EQ(f.trace_mark, kRtTestStatement);  // the runtime names its caller's statement
}

}  // namespace
