// KERNEL functions: file calls over the emulated DOS (the huge reads and writes split where a
// segment ends), global blocks with their lock counts and sizes, hmemcpy across tiles with its
// overlap rule and tags, the string functions and the fixed answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "machine/vm.h"
#include "support/host_double.h"
#include "support/host_files_memory.h"
#include "support/machine_fixture.h"
#include "w16/kernel/w16_dos.h"
#include "w16/kernel/w16_kernel.h"
#include "w16/kernel/w16_platform.h"
#include "w16/gdi/w16_tags.h"

namespace {

// i * 13 repeats every 256 bytes, so i >> 9 is added to tell distant stretches apart: with seed 3,
// byte 0 is 3 and byte 512 is 4. Data landing a whole 64 KB tile off therefore doesn't compare
// equal.
std::vector<uint8_t> kernel_pattern(uint32_t n, uint32_t seed = 3) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed + (i >> 9));
  return v;
}

// Reads n bytes from a huge pointer, tile after tile.
std::vector<uint8_t> read_huge(FarPtr p, uint32_t n) {
  std::vector<uint8_t> out(n);
  // The pointer is worked out afresh for each byte, because a plain offset increment would wrap at
  // FFFF instead of moving on to the next tile's selector.
  for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(p, i)));
  return out;
}
void write_huge(FarPtr p, const std::vector<uint8_t>& bytes) {
  for (uint32_t i = 0; i < bytes.size(); ++i) vm_write8(vm_huge_add(p, i), bytes[i]);
}

class W16Kernel : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // The DOS handle table is reset for each test, which is why the first file opened in a test
    // can be expected to get handle 5.
    w16_reset_dos_handles();
  }

  FarPtr put_string(uint16_t offset, const std::string& s) {
    const FarPtr p = vm_far(kVmDataSelector, offset);
    // The extra byte is the terminating NUL, which the string and file functions need to find the
    // end.
    vm_write_bytes(p, s.c_str(), static_cast<uint32_t>(s.size() + 1));
    return p;
  }
  // A block of size bytes; its first selector.
  uint16_t block(uint32_t size) {
    // GlobalAlloc gives a handle, not a selector: handle 0x142A, for example, belongs to selector
    // 0x1428. Far pointers need the selector, hence the conversion below.
    const uint16_t handle = GlobalAlloc(0, size);
    EXPECT_NE(handle, 0);
    return vm_selector_of_handle(handle);
  }

  // Stands in for the host's files and records the names asked for and the size of each read and
  // write, so tests can check how a call was split.
  HostFilesMemory files_;
};

}  // namespace

TEST_F(W16Kernel, FileFunctionsRoundTripAndTurnErrorsIntoMinusOne) {
  const FarPtr name = put_string(0x0100, "c:\\qor\\notes.txt");
  const int16_t h = _lcreat(name, 0);
  ASSERT_EQ(h, 5);
  const FarPtr text = put_string(0x0200, "hello, world");
  EXPECT_EQ(_lwrite(h, text, 12), 12);
  // Origin 2 counts from the end: 12 - 5 = 7, which leaves 5 bytes for the read of 100 below.
  EXPECT_EQ(_llseek(h, -5, 2), 7);
  EXPECT_EQ(_lread(h, vm_far(kVmDataSelector, 0x0300), 100), 5);  // a created file is read and write
  EXPECT_EQ(_lclose(h), 0);
  const std::string hello = "hello, world";
  // The host sees the bare upper-case name; drive and directory are dropped.
  EXPECT_EQ(files_.contents("NOTES.TXT"), std::vector<uint8_t>(hello.begin(), hello.end()));

  const int16_t r = _lopen(name, 0x20);  // read, sharing bits ignored
  // Closing the first file released handle 5, so it is given out again.
  ASSERT_EQ(r, 5);
  EXPECT_EQ(_llseek(r, 7, 0), 7);
  EXPECT_EQ(_lread(r, vm_far(kVmDataSelector, 0x0300), 100), 5);
  EXPECT_EQ(vm_read8(vm_far(kVmDataSelector, 0x0300)), 'w');
  // The count is an unsigned 16-bit value here, so the error -1 shows as 0xFFFF.
  EXPECT_EQ(_lwrite(r, text, 3), 0xFFFF);  // read-only handle
  EXPECT_EQ(_lclose(r), 0);

  EXPECT_EQ(_lclose(r), -1);
  EXPECT_EQ(_lopen(name, 3), -1);
  EXPECT_EQ(_lopen(put_string(0x0100, "MISSING.TXT"), 0), -1);
  EXPECT_EQ(_lcreat(put_string(0x0100, "NUL"), 0), -1);
  EXPECT_EQ(_llseek(12, 0, 0), -1);
  EXPECT_EQ(_lread(12, text, 4), 0xFFFF);
  // The device name must be refused before the host is asked, or it could open something other
  // than a file.
  EXPECT_TRUE(std::find(files_.names_seen.begin(), files_.names_seen.end(), "NUL") == files_.names_seen.end());
}

TEST_F(W16Kernel, HugeReadSplitsAtEverySegmentEnd) {
  const std::vector<uint8_t> data = kernel_pattern(120000);
  files_.put("MAP.DAT", data);
  // Three 64 KB tiles, enough for 100,000 bytes that start near the end of the first.
  const uint16_t sel = block(0x30000);
  const int16_t h = _lopen(put_string(0x0100, "MAP.DAT"), 0);
  ASSERT_GE(h, 0);

  // DOS calls of 16, 65,535, 1 and 34,448 bytes: each ends at a segment's last offset or the
  // count, so no 4096-byte host chunk of a call ever runs past offset FFFF.
  const FarPtr buffer = vm_far(sel, 0xFFF0);
  EXPECT_EQ(_hread(h, buffer, 100000), 100000);
  // 0x10000 - 0xFFF0 = 16 bytes fit in the first tile. A DOS count has 16 bits, so a full tile
  // takes a call of 65,535 bytes (15 * 4096 + 4095) and another of 1. The remaining 34,448 are 8 *
  // 4096 + 1680.
  std::vector<uint32_t> want{16};
  for (int i = 0; i < 15; ++i) want.push_back(4096);
  want.push_back(4095);
  want.push_back(1);
  for (int i = 0; i < 8; ++i) want.push_back(4096);
  want.push_back(1680);
  EXPECT_EQ(files_.read_sizes, want);
  EXPECT_EQ(read_huge(buffer, 100000), std::vector<uint8_t>(data.begin(), data.begin() + 100000));

  // The file ends after 20,000 more bytes: the read stops at the call that came back short.
  files_.read_sizes.clear();
  // The first call may ask for 32,768 bytes, up to the segment's end, but only 20,000 are left.
  // The fifth chunk asks for 4096 and gets 3616, so the list's last entry is the size requested,
  // not the size delivered.
  EXPECT_EQ(_hread(h, vm_far(sel, 0x8000), 100000), 20000);
  EXPECT_EQ(files_.read_sizes.back(), 4096u);
  // At the end of the file the result is 0, which is not an error; -1 is kept for a negative count
  // or a handle that isn't open.
  EXPECT_EQ(_hread(h, vm_far(sel, 0x8000), 10), 0);
  EXPECT_EQ(_hread(h, buffer, -1), -1);
  EXPECT_EQ(_hread(15, buffer, 10), -1);
}

TEST_F(W16Kernel, HugeWriteMirrorsTheReadAndZeroBytesCutTheFile) {
  const std::vector<uint8_t> data = kernel_pattern(100000, 9);
  const uint16_t sel = block(0x30000);
  const FarPtr buffer = vm_far(sel, 0xFFF0);
  write_huge(buffer, data);
  const int16_t h = _lcreat(put_string(0x0100, "OUT.DAT"), 0);
  EXPECT_EQ(_hwrite(h, buffer, 100000), 100000);
  EXPECT_EQ(files_.contents("OUT.DAT"), data);
  EXPECT_EQ(files_.write_sizes.front(), 16u);

  // A DOS write of zero bytes sets the file's length to the current position, so the seek decides
  // where the cut falls.
  EXPECT_EQ(_llseek(h, 1000, 0), 1000);
  EXPECT_EQ(_hwrite(h, buffer, 0), 0);
  EXPECT_EQ(files_.contents("OUT.DAT").size(), 1000u);

  // A host failure after some bytes: the count so far; before any: -1.
  files_.fail_writes_from = static_cast<int64_t>(files_.write_sizes.size()) + 1;
  // One more host write is let through. The 100 bytes split into 16 up to the segment's end and 84
  // after it, so the first part succeeds and the second fails. The next call fails on its first
  // part.
  EXPECT_EQ(_hwrite(h, buffer, 100), 16);
  EXPECT_EQ(_hwrite(h, buffer, 100), -1);
}

TEST_F(W16Kernel, GlobalBlocksLockCountsSizesAndHandles) {
  // One byte more than the 0xFF0000 that GlobalCompact reports as free.
  EXPECT_EQ(GlobalAlloc(0, 0xFF0001), 0);
  const uint16_t h = GlobalAlloc(0x0042, 100);
  EXPECT_EQ(h, 0x142A);  // the refused request took no selector
  // Sizes round up to a multiple of 32: 100 becomes 128.
  EXPECT_EQ(GlobalSize(h), 128u);
  EXPECT_EQ(vm_descriptor(0x1428)->alloc_flags, 0x0042);

  EXPECT_EQ(GlobalLock(0x1428), 0u);  // a selector, not a handle
  EXPECT_EQ(GlobalLock(h), vm_far(0x1428, 0));
  EXPECT_EQ(GlobalLock(h), vm_far(0x1428, 0));
  // The result is the count that remains: two locks go to 1, then 0, and a further unlock stays at
  // 0 instead of wrapping to 0xFFFF.
  EXPECT_EQ(GlobalUnlock(h), 1);
  EXPECT_EQ(GlobalUnlock(h), 0);
  EXPECT_EQ(GlobalUnlock(h), 0);
  EXPECT_EQ(vm_descriptor(0x1428)->lock_count, 0);
  vm_descriptor(0x1428)->lock_count = 0xFFFE;
  GlobalLock(h);
  GlobalLock(h);
  EXPECT_EQ(vm_descriptor(0x1428)->lock_count, 0xFFFF);  // saturates
  vm_descriptor(0x1428)->lock_count = 0;

  const uint16_t big = GlobalAlloc(0, 0x10000 + 33);  // two tiles: 0x1430 and 0x1438
  // The 33 bytes beyond the first tile round up to 64.
  EXPECT_EQ(GlobalSize(big), 0x10000u + 64u);
  EXPECT_EQ(GlobalHandle(0x1438), GlobalHandle(0x1430));
  // The high word is the block's first selector and the low word its handle, and asking with the
  // second tile's selector gives the same pair.
  EXPECT_EQ(GlobalHandle(0x1430), 0x14300000u | big);
  EXPECT_EQ(GlobalHandle(kVmDataSelector), 0u);
  EXPECT_EQ(GlobalHandle(big), 0u);

  EXPECT_EQ(GlobalFree(big), 0);
  // GlobalFree returns 0 on success and the handle itself on failure, so the second free of a
  // block gives back its argument.
  EXPECT_EQ(GlobalFree(big), big);  // no longer a live block
  EXPECT_EQ(GlobalSize(big), 0u);
  EXPECT_EQ(GlobalLock(big), 0u);
  EXPECT_EQ(GlobalUnlock(big), 0);
  EXPECT_EQ(GlobalFree(0x1234), 0x1234);

  EXPECT_EQ(GlobalCompact(0), 0xFF0000u);
  EXPECT_EQ(GetFreeSpace(0), 0xFF0000u);
  const uint16_t resources[][2] = {{0, 75}, {1, 80}, {2, 75}, {3, 0}, {0xFFFF, 0}};
  for (const auto& r : resources) EXPECT_EQ(GetFreeSystemResources(r[0]), r[1]) << r[0];
}

TEST_F(W16Kernel, FreeingALockedBlockFreesItAndLogsOnce) {
  // The log-once flag outlives a single test, so an earlier one may already have used up the line.
  // The expected number of lines at the end depends on this value.
  const bool logged_before = w16_locked_free_logged() != 0;
  const uint16_t a = GlobalAlloc(0, 64);
  const uint16_t b = GlobalAlloc(0, 64);
  GlobalLock(a);
  GlobalLock(b);
  EXPECT_EQ(GlobalFree(a), 0);
  EXPECT_EQ(GlobalFree(b), 0);
  EXPECT_EQ(w16_locked_free_logged(), 1);
  EXPECT_EQ(vm_selector_of_handle(a), 0);
  int lines = 0;
  for (const std::string& s : host_.debug_outputs) lines += s == std::string(kW16LockedFreeText) + "\n";
  EXPECT_EQ(lines, logged_before ? 0 : 1);
}

TEST_F(W16Kernel, HmemcpyCrossesTilesAsHugePointers) {
  const uint16_t src = block(0x20000);
  const uint16_t dst = block(0x20000);
  const std::vector<uint8_t> data = kernel_pattern(0x300, 5);
  // The source crosses its tile after 0x100 bytes and the destination after 0x40, so the copy has
  // to handle the two boundaries separately.
  write_huge(vm_far(src, 0xFF00), data);
  hmemcpy(vm_far(dst, 0xFFC0), vm_far(src, 0xFF00), 0x300);
  EXPECT_EQ(read_huge(vm_far(dst, 0xFFC0), 0x300), data);
  // 0xFFC0 + 0x2FF = 0x102BF, so the last byte lies at offset 0x02BF of the second tile, whose
  // selector is 8 higher.
  EXPECT_EQ(vm_read8(vm_far(dst + 8, 0x02BF)), data.back());

  // Short copies and non-positive counts.
  hmemcpy(vm_far(dst, 0), vm_far(src, 0xFF00), 5);
  // The sixth byte must still be 0: a copy rounded up to whole words would overwrite it.
  EXPECT_EQ(read_huge(vm_far(dst, 0), 6), (std::vector<uint8_t>{data[0], data[1], data[2], data[3], data[4], 0}));
  const std::vector<uint8_t> before = read_huge(vm_far(dst, 0), 16);
  hmemcpy(vm_far(dst, 0), vm_far(src, 0xFF80), 0);
  hmemcpy(vm_far(dst, 0), vm_far(src, 0xFF80), -4);
  EXPECT_EQ(read_huge(vm_far(dst, 0), 16), before);
}

TEST_F(W16Kernel, HmemcpyOverlappingUpwardRepeatsTheFirstBytes) {
  const uint16_t sel = block(256);
  write_huge(vm_far(sel, 0), {1, 2, 3, 4});
  // The destination is one byte above the source, so each byte read is the one just written and
  // the leading 1 spreads over all 64 positions. With the original that makes 65. An overlap-safe
  // move would keep 1, 2, 3, 4.
  hmemcpy(vm_far(sel, 1), vm_far(sel, 0), 64);
  EXPECT_EQ(read_huge(vm_far(sel, 0), 65), std::vector<uint8_t>(65, 1));
  // Downward the same front-to-back copy is an ordinary move.
  write_huge(vm_far(sel, 100), kernel_pattern(40));
  hmemcpy(vm_far(sel, 98), vm_far(sel, 100), 40);
  EXPECT_EQ(read_huge(vm_far(sel, 98), 40), kernel_pattern(40));
}

TEST_F(W16Kernel, HmemcpyCarriesChromeTagsAndAZeroCountLeavesThem) {
  w16_set_chrome_tagging(1);
  const uint16_t src = block(0x20000);
  const uint16_t dst = block(0x20000);
  // Two fills are needed to tag 32 source bytes in a row, 16 on each side of the tile boundary.
  w16_fill_chrome_tags(vm_far(src, 0xFFF0), 0x10, 0x80000011u);  // a far fill stays in its tile
  w16_fill_chrome_tags(vm_far(src + 8, 0x0000), 0x10, 0x80000011u);
  w16_fill_chrome_tags(vm_far(dst, 0x0000), 4, 0x80000022u);
  hmemcpy(vm_far(dst, 0), vm_far(src, 0xFFF0), 0);
  EXPECT_EQ(w16_chrome_tag_at(dst, 0, 0), 0x80000022u);
  hmemcpy(vm_far(dst, 0xFFF8), vm_far(src, 0xFFF0), 0x20);
  EXPECT_EQ(w16_chrome_tag_at(dst, 0xFFF8, 0), 0x80000011u);
  // The copy covers 0x20 bytes from 0xFFF8, so 0x10017 is the last one tagged and 0x10018 is the
  // first one outside. Offsets above 0xFFFF count on into the next tile.
  EXPECT_EQ(w16_chrome_tag_at(dst, 0x10017, 0), 0x80000011u);
  EXPECT_EQ(w16_chrome_tag_at(dst, 0x10018, 0), 0u);
  w16_set_chrome_tagging(0);
}

TEST_F(W16Kernel, StringsWrapInsideTheirSegment) {
  EXPECT_EQ(lstrlen(0), 0);
  EXPECT_EQ(lstrlen(put_string(0x0100, "")), 0);
  EXPECT_EQ(lstrlen(put_string(0x0100, "eleven char")), 11);
  vm_write_bytes(vm_far(kVmDataSelector, 0xFFFE), "ABC", 4);  // A, B at FFFE-FFFF; C and NUL at 0-1
  EXPECT_EQ(lstrlen(vm_far(kVmDataSelector, 0xFFFE)), 3);

  const FarPtr dest = vm_far(kVmDataSelector, 0x0400);
  EXPECT_EQ(lstrcpy(dest, vm_far(kVmDataSelector, 0xFFFE)), dest);
  EXPECT_EQ(read_huge(dest, 4), (std::vector<uint8_t>{'A', 'B', 'C', 0}));
  // A null selector on either side gives 0 without copying, even when the offset is not zero, as
  // in the next line.
  EXPECT_EQ(lstrcpy(0, dest), 0u);
  EXPECT_EQ(lstrcpy(dest, vm_far(0, 0x0400)), 0u);
}

TEST_F(W16Kernel, StringsWithoutANulStopInsteadOfLoopingForever) {
  const uint16_t sel = block(0x10000);
  vm_fill_far(vm_far(sel, 0), 'x', 0x10000);
  // The scan starts in the middle, wraps from FFFF to 0 and comes back to its start without
  // meeting a NUL, so it needs a bound of its own.
  CapturedFault f = capture_fault([&] { lstrlen(vm_far(sel, 0x1234)); });
  EXPECT_EQ(f.kind, 8);
  EXPECT_EQ(f.message, "lstrlen: no NUL in the string's segment");
  f = capture_fault([&] { lstrcpy(vm_far(sel, 0x10), vm_far(sel, 0)); });
  EXPECT_EQ(f.kind, 8);
  // A short block ends at its limit instead: the checked read faults there.
  const uint16_t small = block(32);
  vm_fill_far(vm_far(small, 0), 'y', 32);
  EXPECT_EQ(capture_fault([&] { lstrlen(vm_far(small, 0)); }).kind, 1);
}

TEST_F(W16Kernel, FixedAnswers) {
  const FarPtr buffer = vm_far(kVmDataSelector, 0x0500);
  struct {
    int16_t size;
    int16_t result;
    const char* text;
  } const cases[] = {{100, 14, "C:\\QOR\\QOR.EXE"}, {15, 14, "C:\\QOR\\QOR.EXE"}, {8, 7, "C:\\QOR\\"},
                     {1, 0, ""}};
  for (const auto& c : cases) {
    // The filler makes a missing terminator visible: without the NUL the string read back would
    // run on into '#'.
    vm_fill_far(buffer, '#', 32);
    // The size includes the NUL: 15 holds the 14 characters exactly, 8 leaves room for 7, and 1
    // for the NUL alone. The result doesn't count it.
    EXPECT_EQ(GetModuleFileName(0x1422, buffer, c.size), c.result);
    char got[32];
    vm_read_string(buffer, got, sizeof got);
    EXPECT_STREQ(got, c.text);
  }
  vm_fill_far(buffer, '#', 4);
  EXPECT_EQ(GetModuleFileName(0, buffer, 0), 0);
  EXPECT_EQ(GetModuleFileName(0, buffer, -3), 0);
  // With a size of zero or less not even the NUL is written.
  EXPECT_EQ(vm_read8(buffer), '#');

  EXPECT_EQ(GetWinFlags(), 0x0429u);
  EXPECT_EQ(MakeProcInstance(0x10080123, 0x1422), 0x10080123u);
  FreeProcInstance(0x10080123);

  // An environment set up earlier in the same process may still be there, so the null answer is
  // checked only when there is none.
  if (w16_environment_selector() == 0) {
    EXPECT_EQ(GetDOSEnvironment(), 0u);
  }
  // Without any variables from the caller, the environment still has to begin with COMSPEC.
  ASSERT_EQ(w16_set_environment(nullptr, 0), 0);
  W16TaskRegisters regs{};
  ASSERT_EQ(w16_init_task(&regs), 0);
  const FarPtr env = GetDOSEnvironment();
  EXPECT_EQ(env, vm_far(w16_environment_selector(), 0));
  char first[32];
  vm_read_string(env, first, sizeof first);
  EXPECT_STREQ(first, "COMSPEC=C:\\COMMAND.COM");
}
