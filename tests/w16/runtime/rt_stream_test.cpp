// The runtime's streams: fopen's modes and buffer, fgetc across refills and at the end, ftell
// with buffered line feeds, fseek's flag rules, unbuffered streams, setvbuf's refusals, closing
// (temporary files included), the full table, start-up set-up and the exit hooks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "machine/runtime/rt_startup.h"
#include "machine/runtime/rt_stream.h"
#include "machine/vm_callthru.h"
#include "w16/runtime/rt_files_fixture.h"
#include "w16/kernel/w16_kernel.h"

namespace {

// Each test calls a runtime routine on emulated memory through rt_call, then reads the stream
// record, the handle table and the host file double to see what the call left behind. The small
// wrappers hide argument widths and turn 16-bit results back into signed values. Standard streams
// hold the first five records, so the first fopen_ in a test gets record and handle 5, and later
// ones follow upwards. Records, handles and exit hooks live in the shared data segment, so the
// order of opens and closes within a test decides the numbers it expects.
class RtStream : public RtFilesTest {
 protected:
  // Both strings go to fixed places that the next call overwrites, and the mode starts 0x40 bytes
  // after the name, so a name with its terminator must fit in 64 bytes.
  FarPtr fopen_(const std::string& name, const std::string& mode) {
    const FarPtr n = put_text(kPathArea, name);
    const FarPtr m = put_text(kPathArea + 0x40, mode);
    return rt_call(rt16::fopen, VM_FN(fopen), Dword{n}, Dword{m});
  }
  // The cast keeps the low word, so a returned 0xFFFF compares as -1 while a data byte 0xFF stays
  // 255.
  static int16_t fgetc_(FarPtr s) { return static_cast<int16_t>(rt_call(rt16::fgetc, VM_FN(fgetc), Dword{s})); }
  static int32_t ftell_(FarPtr s) { return static_cast<int32_t>(rt_call(rt16::ftell, VM_FN(ftell), Dword{s})); }
  // Dword takes an unsigned value, so a negative offset travels as its two's complement: -1 goes
  // as 0xFFFFFFFF.
  static int16_t fseek_(FarPtr s, int32_t offset, uint16_t whence) {
    return static_cast<int16_t>(
        rt_call(rt16::fseek, VM_FN(fseek), Dword{s}, Dword{static_cast<uint32_t>(offset)}, Word{whence}));
  }
  static int16_t fclose_(FarPtr s) { return static_cast<int16_t>(rt_call(rt16::fclose, VM_FN(fclose), Dword{s})); }
  static int16_t setvbuf_(FarPtr s, FarPtr buf, uint16_t type, uint16_t size) {
    return static_cast<int16_t>(rt_call(rt16::setvbuf, VM_FN(setvbuf), Dword{s}, Dword{buf}, Word{type}, Word{size}));
  }
  // Every character up to the end of the stream.
  static std::string drain(FarPtr s) {
    std::string out;
    // Ends on the first -1, which a refused read gives as well as the end of the file; a test that
    // cares which one it was must look at the flags.
    for (int16_t c; (c = fgetc_(s)) != -1;) out += static_cast<char>(c);
    return out;
  }

  static uint16_t flags(FarPtr s) { return static_cast<uint16_t>(vm_read16(vm_far_add(s, kRtFileFlags))); }
  static int16_t level(FarPtr s) { return static_cast<int16_t>(vm_read16(vm_far_add(s, kRtFileLevel))); }
  // Read as a signed byte, because a free record holds 0xFF here and the tests compare it with -1.
  static int8_t fd(FarPtr s) { return static_cast<int8_t>(vm_read8(vm_far_add(s, kRtFileFd))); }
  static uint16_t bsize(FarPtr s) { return static_cast<uint16_t>(vm_read16(vm_far_add(s, kRtFileBsize))); }
  static FarPtr field32(FarPtr s, uint16_t f) { return vm_read32(vm_far_add(s, f)); }
  static FarPtr dgroup32(uint16_t offset) { return vm_read32(vm_far(kVmDataSelector, offset)); }
};

// Without the i >> 9 term the bytes would repeat every 256, and a 512-byte block delivered twice
// would look right. With it, byte 0 is 0 and byte 512 is 3584 + 1, which is 1 in eight bits. The
// data also contains 0xFF, at index 73 for one (511), so reading it back shows that such a byte is
// not taken for the end.
std::string pattern(uint32_t n) {
  std::string s(n, '\0');
  for (uint32_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + (i >> 9));
  return s;
}

TEST_F(RtStream, FopenReadBinaryTakesRecordFiveAnd512ByteBufferFromTheHeap) {
  files_.put("DATA.BIN", bytes("0123456789"));
  const FarPtr s = fopen_("DATA.BIN", "rb");
  ASSERT_EQ(s, rt_stream(5));
  // The far pointer must also be in DX:AX, the selector in DX, where 16-bit callers look for it.
  EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, s);
  EXPECT_EQ(flags(s), kRtStRead | kRtStBinary | kRtStBufferOwned);
  EXPECT_EQ(fd(s), 5);
  EXPECT_EQ(openfd(5), 0x8001 | kRtFdWritable);  // oflag 0x8001
  EXPECT_EQ(bsize(s), 512);
  const FarPtr buf = field32(s, kRtFileBuffer);
  EXPECT_NE(vm_sel(buf), kVmDataSelector);  // a heap block, not the record's hold byte
  EXPECT_EQ(field32(s, kRtFileCurp), buf);
  // With a stream opened and buffered, both exit hooks point at their entries; the last test calls
  // through these same two slots.
  EXPECT_EQ(dgroup32(kRtExitFopenOffset), kRtXfcloseEntry);
  EXPECT_EQ(dgroup32(kRtExitBufOffset), kRtXfflushEntry);

  files_.put("TEXT.TXT", bytes("x"));
  const FarPtr t = fopen_("TEXT.TXT", "r");  // _fmode is text
  ASSERT_EQ(t, rt_stream(6));
  EXPECT_EQ(flags(t) & kRtStBinary, 0);
  EXPECT_EQ(openfd(6) & (kRtFdText | kRtFdBinary), kRtFdText);
}

// In the table, b adds 0x40 to the stream flags and turns 0x4000 of the oflag into 0x8000, while +
// makes the low flag bits 3, the oflag's low digit 4 and the permission 0x0180. The position of +
// does not matter, as rb+ and w+b show.
TEST_F(RtStream, OpenModesGiveFlagsOflagAndPermission) {
  struct Case {
    const char* mode;
    uint16_t stream_flags;  // 0: refused
    uint16_t oflag;
    uint16_t pmode;
  };
  const Case cases[] = {
      {"r", 0x0001, 0x4001, 0x0000},  {"rb", 0x0041, 0x8001, 0x0000},  {"rt", 0x0001, 0x4001, 0x0000},
      {"w", 0x0002, 0x4302, 0x0080},  {"a", 0x0002, 0x4902, 0x0080},   {"r+", 0x0003, 0x4004, 0x0180},
      {"rb+", 0x0043, 0x8004, 0x0180}, {"w+b", 0x0043, 0x8304, 0x0180}, {"x", 0, 0, 0},
  };
  const FarPtr pmode_at = vm_far(kVmDataSelector, kBufferArea);
  const FarPtr oflag_at = vm_far(kVmDataSelector, kBufferArea + 2);
  for (const Case& c : cases) {
    // The two output words are adjacent, so one 32-bit write fills both, and the refused mode can
    // be checked with one 32-bit read.
    vm_write32(pmode_at, 0xEEEEEEEE);
    const FarPtr mode = put_text(kPathArea, c.mode);
    const uint32_t r = rt_call(rt16::__getOpenMode, VM_FN(__getOpenMode), Dword{pmode_at}, Dword{oflag_at}, Dword{mode});
    EXPECT_EQ(r, c.stream_flags) << c.mode;
    if (c.stream_flags == 0) {
      EXPECT_EQ(vm_read32(pmode_at), 0xEEEEEEEEu) << c.mode;  // nothing written
      continue;
    }
    EXPECT_EQ(vm_read16(oflag_at), c.oflag) << c.mode;
    EXPECT_EQ(vm_read16(pmode_at), c.pmode) << c.mode;
  }
}

TEST_F(RtStream, FgetcReturnsTheBytesThenEndOfFile) {
  files_.put("ABC.DAT", bytes("abc"));
  const FarPtr s = fopen_("ABC.DAT", "rb");
  EXPECT_EQ(fgetc_(s), 'a');
  EXPECT_EQ(flags(s) & kRtStInput, kRtStInput);
  EXPECT_EQ(fgetc_(s), 'b');
  EXPECT_EQ(fgetc_(s), 'c');
  EXPECT_EQ(fgetc_(s), -1);
  // Reaching the end sets the end flag and drops the input flag, and the mask also proves that it
  // does not count as an error.
  EXPECT_EQ(flags(s) & (kRtStEof | kRtStInput | kRtStError), kRtStEof);
  EXPECT_EQ(fgetc_(s), -1);
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::fgetc, VM_FN(fgetc), Dword{0})), -1);  // a null stream
}

TEST_F(RtStream, FilesLargerThanTheBufferReadAcrossRefills) {
  // Three full buffers hold 1536 bytes, so 2000 cannot be read without a fourth, partly filled
  // one.
  const std::string data = pattern(2000);
  files_.put("BIG.BIN", bytes(data));
  const FarPtr s = fopen_("BIG.BIN", "rb");
  EXPECT_EQ(drain(s), data);
  EXPECT_EQ(ftell_(s), 2000);

  // Text: a CR LF pair split by the buffer's end, and CRs of pairs all over.
  std::string text(511, 'a');
  // The CR is byte 511, the last that fits in the first 512-byte buffer, and its LF is the first
  // byte after it. The reader therefore has to look past the buffer before it can drop the CR.
  text += "\r\nline\r\n";
  for (int i = 0; i < 200; ++i) text += "ab\r\n";
  std::string expected;
  // Only a CR directly before an LF is left out, so the expected text is worked out independently
  // of where the buffers end.
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) expected += text[i];
  files_.put("BIG.TXT", bytes(text));
  const FarPtr t = fopen_("BIG.TXT", "rt");
  EXPECT_EQ(drain(t), expected);
}

TEST_F(RtStream, FtellSubtractsBufferedBytesAndCountsLineFeedsTwiceInText) {
  files_.put("TEN.BIN", bytes("0123456789"));
  const FarPtr s = fopen_("TEN.BIN", "rb");
  for (int i = 0; i < 3; ++i) fgetc_(s);
  EXPECT_EQ(level(s), 7);
  EXPECT_EQ(ftell_(s), 3);  // 10 read from the file, 7 still buffered

  files_.put("TWO.TXT", bytes("ab\r\ncd\r\nef"));
  const FarPtr t = fopen_("TWO.TXT", "r");
  EXPECT_EQ(fgetc_(t), 'a');
  EXPECT_EQ(level(t), 7);    // "b\ncd\nef" after the CRs were dropped
  EXPECT_EQ(ftell_(t), 1);   // 10 - (7 + 2 line feeds)
  EXPECT_EQ(fgetc_(t), 'b');
  EXPECT_EQ(fgetc_(t), '\n');
  // What is left is "cd\nef": five characters and one line feed stand for 6 file bytes, and 10 - 6
  // = 4.
  EXPECT_EQ(ftell_(t), 4);
}

// No runtime routine here fills an output buffer, so the pending bytes are put in as a writer
// leaves them: curp past them and level = count - bsize - 1. fflush then shows what they were.
TEST_F(RtStream, FtellAddsPendingOutputAndItsLineFeedsToTheFilePosition) {
  // The position is the file's own plus the waiting bytes plus one for each LF in text mode:
  // "a\nb\n" gives 4 + 2 = 6, and the appended "xy" gives 10 + 2 = 12.
  const struct {
    const char* mode;
    const char* before;   // the file's contents when opened
    const char* pending;
    int32_t position;
    const char* after;    // the file's contents after fflush
  } cases[] = {
      {"wb", "", "hello", 5, "hello"},
      {"w", "", "a\nb\n", 6, "a\r\nb\r\n"},        // each LF will be written as CR LF
      {"ab", "0123456789", "xy", 12, "0123456789xy"},  // appending: from the end of the file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    files_.put("OUT.DAT", bytes(c.before));
    const FarPtr s = fopen_("OUT.DAT", c.mode);
    ASSERT_NE(s, 0u);
    const auto count = static_cast<uint16_t>(std::strlen(c.pending));
    const FarPtr buf = field32(s, kRtFileBuffer);
    vm_write_bytes(buf, c.pending, count);
    vm_write32(vm_far_add(s, kRtFileCurp), vm_far_add(buf, count));
    // For "hello" and a 512-byte buffer the level is 5 - 512 - 1 = -508, stored as the word
    // 0xFE04. Level, curp and the output flag have to agree, since ftell and fflush work from the
    // record alone.
    vm_write16(vm_far_add(s, kRtFileLevel), static_cast<uint16_t>(count - bsize(s) - 1));
    vm_write16(vm_far_add(s, kRtFileFlags), flags(s) | kRtStOutput);
    // Asked before fflush, while the bytes are still only in the buffer; afterwards the file
    // position alone would give the answer.
    EXPECT_EQ(ftell_(s), c.position);
    EXPECT_EQ(rt_call(rt16::fflush, VM_FN(fflush), Dword{s}), 0u);
    EXPECT_EQ(file("OUT.DAT"), c.after);
    // Frees record 5 and its handle, so each case starts from the same state and can replace
    // OUT.DAT.
    fclose_(s);
  }
}

TEST_F(RtStream, FseekRelativeMovesFromTheLogicalPositionAndKeepsTheErrorFlag) {
  files_.put("SEEK.BIN", bytes("0123456789"));
  const FarPtr s = fopen_("SEEK.BIN", "rb");
  fgetc_(s);
  fgetc_(s);
  fgetc_(s);
  // The first refill took the file position to 10, but the caller has seen only 3 bytes. The move
  // must allow for the 7 buffered ones: 3 + 2 lands on '5', whereas 10 + 2 would be past the end.
  EXPECT_EQ(fseek_(s, 2, 1), 0);
  // The buffered bytes belong to the old position and are dropped, so the next fgetc_ has to
  // refill.
  EXPECT_EQ(level(s), 0);
  EXPECT_EQ(flags(s) & kRtStInput, 0);
  EXPECT_EQ(fgetc_(s), '5');

  drain(s);
  EXPECT_EQ(flags(s) & kRtStEof, kRtStEof);
  EXPECT_EQ(fseek_(s, -1, 2), 0);  // clears end of file
  EXPECT_EQ(flags(s) & kRtStEof, 0);
  EXPECT_EQ(fgetc_(s), '9');

  // The error flag is set by hand, as no read in this test fails.
  vm_write16(vm_far_add(s, kRtFileFlags), flags(s) | kRtStError);
  EXPECT_EQ(fseek_(s, 0, 0), 0);
  EXPECT_EQ(flags(s) & kRtStError, kRtStError);  // not cleared: fgetc keeps refusing
  EXPECT_EQ(fgetc_(s), -1);

  EXPECT_EQ(fseek_(s, -5, 0), -1);  // before the start: DOS refuses
}

TEST_F(RtStream, FgetposAndFsetposRoundTrip) {
  files_.put("POS.BIN", bytes("abcdef"));
  const FarPtr s = fopen_("POS.BIN", "rb");
  fgetc_(s);
  fgetc_(s);
  const FarPtr pos = vm_far(kVmDataSelector, kBufferArea);
  EXPECT_EQ(rt_call(rt16::fgetpos, VM_FN(fgetpos), Dword{s}, Dword{pos}), 0u);
  EXPECT_EQ(vm_read32(pos), 2u);
  // Two more reads move the stream on to 4, so getting 'c' again proves that the saved 2 was put
  // back.
  fgetc_(s);
  fgetc_(s);
  EXPECT_EQ(rt_call(rt16::fsetpos, VM_FN(fsetpos), Dword{s}, Dword{pos}), 0u);
  EXPECT_EQ(fgetc_(s), 'c');
}

TEST_F(RtStream, UnbufferedStreamReadsAByteAtATimeAndSkipsCrInText) {
  files_.put("U.TXT", bytes("a\r\nb"));
  const FarPtr s = fopen_("U.TXT", "rt");
  const FarPtr heap_buffer = field32(s, kRtFileBuffer);
  // Type 2 with size 0 makes the record's own hold byte the buffer. The ownership flag has to go
  // too, because that byte is part of the record and not a heap block that could be freed.
  EXPECT_EQ(setvbuf_(s, 0, 2, 0), 0);
  EXPECT_EQ(bsize(s), 0);
  EXPECT_EQ(field32(s, kRtFileBuffer), vm_far_add(s, kRtFileHold));
  EXPECT_EQ(flags(s) & kRtStBufferOwned, 0);
  EXPECT_NE(heap_buffer, 0u);
  // Forgets earlier reads so that the loop below judges only those made by drain; the drained text
  // shows that there were some.
  files_.read_sizes.clear();
  EXPECT_EQ(drain(s), "a\nb");
  EXPECT_EQ(flags(s) & kRtStEof, kRtStEof);
  for (uint32_t n : files_.read_sizes) EXPECT_EQ(n, 1u);
}

// Written through a binary handle and read back unbuffered in binary: every CR stays.
TEST_F(RtStream, UnbufferedBinaryStreamKeepsCr) {
  ASSERT_EQ(open_file("B.BIN", 0x0100 | 0x0002 | kRtFdBinary, 0x0180), 5);
  // The last CR has nothing after it, so both a CR before an LF and a CR at the very end are
  // tested.
  const std::string text = "a\r\nb\r";
  put_text(kBufferArea, text);
  EXPECT_EQ(write_handle(5, buffer(), static_cast<uint16_t>(text.size())), 5);
  close_handle(5);
  EXPECT_EQ(file("B.BIN"), text);

  const FarPtr s = fopen_("B.BIN", "rb");
  EXPECT_EQ(setvbuf_(s, 0, 2, 0), 0);
  EXPECT_EQ(drain(s), text);
}

TEST_F(RtStream, SetvbufRefusesBadTokenTypeAndSize) {
  files_.put("V.BIN", bytes("v"));
  const FarPtr s = fopen_("V.BIN", "rb");
  // One refusal for each range: types stop at 2, and 0x8000 is the first size that no longer fits
  // in a signed 16-bit word.
  EXPECT_EQ(setvbuf_(s, 0, 3, 512), -1);
  EXPECT_EQ(setvbuf_(s, 0, 0, 0x8000), -1);
  // A record's token holds its own offset, and the routines use it to tell a real stream from a
  // stray pointer. With another value setvbuf, fclose and fflush all refuse, so this record stays
  // open for the rest of the test.
  vm_write16(vm_far_add(s, kRtFileToken), 0x1234);
  EXPECT_EQ(setvbuf_(s, 0, 0, 512), -1);
  EXPECT_EQ(fclose_(s), -1);
  EXPECT_EQ(static_cast<int16_t>(rt_call(rt16::fflush, VM_FN(fflush), Dword{s})), -1);

  // A caller's buffer is used as it is and not owned.
  const FarPtr t = fopen_("V.BIN", "rb");
  const FarPtr mine = vm_far(kVmDataSelector, kBufferArea);
  EXPECT_EQ(setvbuf_(t, mine, 0, 64), 0);
  EXPECT_EQ(field32(t, kRtFileBuffer), mine);
  EXPECT_EQ(flags(t) & kRtStBufferOwned, 0);
  EXPECT_EQ(fgetc_(t), 'v');
  // The byte is found in the caller's memory, so the refill really went there and not to the old
  // heap block.
  EXPECT_EQ(vm_read8(mine), 'v');
}

TEST_F(RtStream, FopenFailuresLeaveTheRecordFree) {
  EXPECT_EQ(fopen_("NONE.DAT", "r"), 0u);
  EXPECT_EQ(fd(rt_stream(5)), -1);
  EXPECT_EQ(flags(rt_stream(5)), 0);
  files_.put("X.DAT", bytes("x"));
  // The file exists here, so the null comes from the unknown mode letter alone.
  EXPECT_EQ(fopen_("X.DAT", "q"), 0u);
  EXPECT_EQ(fd(rt_stream(5)), -1);
  EXPECT_EQ(flags(rt_stream(5)), 0);

  // No buffer to be had (every selector taken): the handle is closed again.
  while (GlobalAlloc(0, 16) != 0) {
  }
  EXPECT_EQ(fopen_("X.DAT", "r"), 0u);
  EXPECT_EQ(fd(rt_stream(5)), -1);
  EXPECT_EQ(flags(rt_stream(5)), 0);
  // The open itself had succeeded before the buffer was refused, so the handle table and the
  // host's slots must both be empty again, or every such failure would use up a handle.
  EXPECT_EQ(openfd(5), 0);
  EXPECT_EQ(files_.open_slot_count(), 0);
}

TEST_F(RtStream, FcloseFreesTheRecordAndRefusesItAgain) {
  files_.put("C.DAT", bytes("c"));
  const FarPtr s = fopen_("C.DAT", "rb");
  EXPECT_EQ(fclose_(s), 0);
  EXPECT_EQ(fd(s), -1);
  EXPECT_EQ(flags(s), 0);
  EXPECT_EQ(bsize(s), 0);
  EXPECT_EQ(openfd(5), 0);
  EXPECT_EQ(fclose_(s), -1);  // token still right, but no handle
  EXPECT_EQ(fd(s), -1);
  EXPECT_EQ(fclose_(0), -1);
  EXPECT_EQ(files_.open_slot_count(), 0);
}

TEST_F(RtStream, TemporaryStreamsAreDeletedByName) {
  // A null prefix gives "TMP" and a null buffer gives the runtime's static one; the second call
  // passes both and gets its own prefix in its own memory.
  const FarPtr name = rt_call(rt16::__mkname, VM_FN(__mkname), Word{12}, Dword{0}, Dword{0});
  EXPECT_EQ(name, vm_far(kVmDataSelector, kRtTmpNameBufferOffset));
  EXPECT_EQ(read_text(name), "TMP12.$$$");
  const FarPtr prefix = put_text(kPathArea, "AB");
  const FarPtr buf = vm_far(kVmDataSelector, kBufferArea);
  rt_call(rt16::__mkname, VM_FN(__mkname), Word{7}, Dword{prefix}, Dword{buf});
  EXPECT_EQ(read_text(buf), "AB7.$$$");

  files_.put("TMP3.$$$", bytes("t"));
  const FarPtr s = fopen_("TMP3.$$$", "rb");
  // The record carries only the number, and fclose builds the name to delete from it: 3 becomes
  // TMP3.$$$, which is why the opened file has that name.
  vm_write16(vm_far_add(s, kRtFileIstemp), 3);
  EXPECT_EQ(fclose_(s), 0);
  EXPECT_FALSE(files_.has("TMP3.$$$"));
  EXPECT_EQ(vm_read16(vm_far_add(s, kRtFileIstemp)), 0u);
}

TEST_F(RtStream, AFullTableGivesNullAndFcloseallClosesAllButTheStandardStreams) {
  // Records 5 to 19 are free at first, 15 in all, and each open must take the lowest one left.
  for (int i = 5; i < 20; ++i) {
    char name_text[24];  // room for any int, so the compiler sees no truncation
    std::snprintf(name_text, sizeof name_text, "F%d.DAT", i);
    const std::string name = name_text;
    files_.put(name, bytes("f"));
    ASSERT_EQ(fopen_(name, "rb"), rt_stream(i)) << name;
  }
  files_.put("ONE.DAT", bytes("1"));
  // ONE.DAT exists, so only the full table can be the reason for the null.
  EXPECT_EQ(fopen_("ONE.DAT", "rb"), 0u);
  EXPECT_EQ(rt_call(rt16::fcloseall, VM_FN(fcloseall)), 15u);
  EXPECT_EQ(files_.open_slot_count(), 0);
  EXPECT_EQ(fd(rt_stream(1)), 1);
  // A second call finds nothing to close, and the standard streams are not counted.
  EXPECT_EQ(rt_call(rt16::fcloseall, VM_FN(fcloseall)), 0u);
}

TEST_F(RtStream, SetupioPreparesTheTableAndBuffersTheStandardStreams) {
  // A used-looking record and handle are planted first; otherwise the checks for -1 and 0 could
  // pass without _setupio doing anything.
  vm_write8(vm_far_add(rt_stream(7), kRtFileFd), 3);  // stale contents of a later record
  set_openfd(7, 0x8004);
  rt_call(rt16::_setupio, VM_FN(_setupio));
  EXPECT_EQ(fd(rt_stream(7)), -1);
  EXPECT_EQ(openfd(7), 0);
  EXPECT_EQ(vm_read16(vm_far_add(rt_stream(19), kRtFileToken)), vm_off(rt_stream(19)));
  // The standard handles are devices: input line-buffered, output unbuffered.
  EXPECT_EQ(bsize(rt_stream(0)), 512);
  EXPECT_EQ(flags(rt_stream(0)) & (kRtStLineBuffered | kRtStTerminal | kRtStBufferOwned),
            kRtStLineBuffered | kRtStTerminal | kRtStBufferOwned);
  EXPECT_EQ(bsize(rt_stream(1)), 0);
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, kRtStdinBufferedOffset)), 1u);
  // This word is 1 even though stdout has a buffer size of 0: it records that buffering was chosen
  // for the stream, not that there is a buffer.
  EXPECT_EQ(vm_read16(vm_far(kVmDataSelector, kRtStdoutBufferedOffset)), 1u);
}

TEST_F(RtStream, ExitHooksCloseAndFlushThroughTheCallThroughTable) {
  files_.put("H.DAT", bytes("h"));
  const FarPtr s = fopen_("H.DAT", "rb");
  ASSERT_EQ(s, rt_stream(5));
  // The flushing hook goes first and must leave the stream open. The closing hook would leave
  // nothing for it to act on.
  vm_call_far_noargs(dgroup32(kRtExitBufOffset), kRtTestReturn);
  EXPECT_EQ(fd(s), 5);
  vm_call_far_noargs(dgroup32(kRtExitFopenOffset), kRtTestReturn);
  EXPECT_EQ(fd(s), -1);
  EXPECT_EQ(files_.open_slot_count(), 0);
}

}  // namespace
