// String-instruction helpers: pointers and counts end where the instructions leave SI, DI
// and CX, offsets wrap inside their segments, and words at offset 0xFFFF fault.
#include <gtest/gtest.h>

#include <cstring>

#include "support/machine_fixture.h"

namespace {

// The checks look at one segment in two ways: as host bytes through dgroup() and as far pointers
// of the form 0x1420xxxx handed to the helpers. The two agree only while kVmDataSelector names
// selector 0x1420.
class MachineStrops : public MachineTest {
 protected:
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
};

TEST_F(MachineStrops, RepMovsAdvancesBothPointersAndWraps) {
  std::memcpy(dgroup() + 0x10, "abcdef", 6);
  FarPtr dst = 0x1420FFFE, src = 0x14200010;
  uint16_t count = 4;
  // The four bytes go to offsets 0xFFFE, 0xFFFF, 0 and 1, so the low half of dst wraps without a
  // carry into the selector half.
  vm_rep_movsb(dst, src, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dst, 0x14200002u);
  EXPECT_EQ(src, 0x14200014u);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0xFFFE, "ab", 2));
  EXPECT_EQ(0, std::memcmp(dgroup(), "cd", 2));

  dst = 0x14200100, src = 0x14200010, count = 3;
  vm_rep_movsw(dst, src, count);
  EXPECT_EQ(dst, 0x14200106u);
  EXPECT_EQ(src, 0x14200016u);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0x100, "abcdef", 6));

  dst = 0x14200200, src = 0x1420FFFF, count = 1;
  // A word at 0xFFFF would need its second byte outside the segment, so it faults instead of
  // wrapping. The destination is valid, so the reported address is the source's.
  CapturedFault f = capture_fault([&] { vm_rep_movsw(dst, src, count); });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(f.address, 0x1420FFFFu);
}

TEST_F(MachineStrops, MovsWithTheDirectionFlagGoesDown) {
  std::memcpy(dgroup() + 0x10, "wxyz", 4);
  FarPtr dst = 0x14200102, src = 0x14200012;
  // The 2 is the width in bytes. Going down still copies the word at the starting offset, so "yz"
  // lands at 0x102 before both pointers drop by 2.
  vm_movs_dir(dst, src, 2, true);
  EXPECT_EQ(dst, 0x14200100u);
  EXPECT_EQ(src, 0x14200010u);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0x102, "yz", 2));
  vm_movs_dir(dst, src, 1, false);
  EXPECT_EQ(dst, 0x14200101u);
  EXPECT_EQ(dgroup()[0x100], 'w');
  dst = 0x14200000, src = 0x14200010;
  vm_movs_dir(dst, src, 1, true);
  EXPECT_EQ(dst, 0x1420FFFFu);
}

TEST_F(MachineStrops, RepStosFillsBytesOrWords) {
  FarPtr dst = 0x1420FFFF;
  uint16_t count = 3;
  // Width 1 stores only the low byte of 0x1A7.
  vm_rep_stos(dst, 0x1A7, count, 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dst, 0x14200002u);
  EXPECT_EQ(dgroup()[0xFFFF], 0xA7);
  EXPECT_EQ(0, std::memcmp(dgroup(), "\xA7\xA7", 2));
  dst = 0x14200101, count = 2;
  vm_rep_stos(dst, 0x1234, count, 2);
  EXPECT_EQ(dst, 0x14200105u);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0x101, "\x34\x12\x34\x12", 4));
}

TEST_F(MachineStrops, CompareAndScanStopWhereTheInstructionsStop) {
  std::memcpy(dgroup() + 0x10, "abcX", 4);
  std::memcpy(dgroup() + 0x20, "abcY", 4);
  FarPtr a = 0x14200010, b = 0x14200020;
  uint16_t count = 8;
  EXPECT_EQ(vm_repe_cmpsb(a, b, count), 0);
  EXPECT_EQ(count, 4);  // stopped after the fourth byte
  EXPECT_EQ(a, 0x14200014u);
  a = 0x14200010, b = 0x14200020, count = 3;
  EXPECT_EQ(vm_repe_cmpsb(a, b, count), 1);
  EXPECT_EQ(count, 0);
  // With a zero count nothing is compared: a and b now point at the differing X and Y, so a single
  // comparison would have returned 0.
  count = 0;
  EXPECT_EQ(vm_repe_cmpsb(a, b, count), 1);
  EXPECT_EQ(a, 0x14200013u);

  FarPtr p = 0x14200010;
  count = 10;
  EXPECT_EQ(vm_repne_scasb(p, 'c', count), 1);
  EXPECT_EQ(p, 0x14200013u);  // just past the byte found
  EXPECT_EQ(count, 7);
  p = 0x14200010, count = 2;
  EXPECT_EQ(vm_repne_scasb(p, 'c', count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(p, 0x14200012u);
}

}  // namespace
