// Registers and the emulated stack in DGROUP: push and pop, the low-water mark, SP wrapping,
// the structure push and the stack-value check.
#include <gtest/gtest.h>

#include <cstring>

#include "support/machine_fixture.h"

namespace {

class MachineStack : public MachineTest {
 protected:
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
};

TEST_F(MachineStack, ResetRegisters) {
  EXPECT_EQ(vm_regs.sp, 0xD8BE);
  EXPECT_EQ(vm_regs.low_water, 0xD8BE);
  EXPECT_EQ(vm_regs.ds, 0x1420);
  EXPECT_EQ(vm_regs.ax | vm_regs.bx | vm_regs.cx | vm_regs.dx | vm_regs.si | vm_regs.di | vm_regs.bp | vm_regs.es, 0);
}

TEST_F(MachineStack, PushPopAndTheLowWaterMark) {
  vm_push(0x1234);
  EXPECT_EQ(vm_regs.sp, 0xD8BC);
  EXPECT_EQ(0, std::memcmp(dgroup() + 0xD8BC, "\x34\x12", 2));
  EXPECT_EQ(vm_regs.low_water, 0xD8BC);
  EXPECT_EQ(vm_pop(), 0x1234);
  EXPECT_EQ(vm_regs.sp, 0xD8BE);
  EXPECT_EQ(vm_regs.low_water, 0xD8BC);  // only records the deepest use

  vm_push_far(0x12D842FE);
  EXPECT_EQ(0, std::memcmp(dgroup() + vm_regs.sp, "\xFE\x42\xD8\x12", 4));
  EXPECT_EQ(vm_stack_read16(2), 0x12D8u);
  vm_sp_add(4);

  vm_sp_sub(0x100);
  EXPECT_EQ(vm_regs.low_water, 0xD7BE);
  vm_sp_add(0x80);
  EXPECT_EQ(vm_regs.low_water, 0xD7BE);
  vm_regs.sp = 0xD000;  // moved by hand, as frames restore it
  EXPECT_EQ(vm_regs.low_water, 0xD7BE);
  EXPECT_EQ(vm_note_sp(), 0xD000);
  EXPECT_EQ(vm_regs.low_water, 0xD000);

  vm_regs.sp = 0xFFFE;
  vm_sp_add(4);
  EXPECT_EQ(vm_regs.sp, 0x0002);
}

TEST_F(MachineStack, StackWordsOutsideTheSegmentFault) {
  vm_reset();
  ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0xD000), 0);  // limit 0xCFFF
  vm_trace_mark = 0x10200044;
  CapturedFault f = capture_fault([] { vm_push(1); });
  EXPECT_EQ(f.report, gp_fault_report(1, 0x1420D8BC, 0x10200044, "offset beyond the selector limit"));
  vm_regs.sp = 0xFFFF;
  f = capture_fault([] { vm_pop(); });
  EXPECT_EQ(f.address, 0x1420FFFFu);
}

// Pushes and pops store SP and the low-water mark once a run of them is done: one that faults
// partway still sees them, and the words before it, as single 16-bit pushes and pops leave them.
// Compiled at the build's level, where the stores of a run are merged.
TEST_F(MachineStack, ARunOfPushesOrPopsThatFaultsPartwaySeesWhatTheEarlierOnesLeft) {
  vm_reset();
  ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0xD000), 0);  // limit 0xCFFF
  vm_regs.sp = 0x0004;
  CapturedFault f = capture_fault([] {
    vm_push(0x1111);
    vm_push(0x2222);
    vm_push(0x3333);  // SP wraps to 0xFFFE, past the limit
  });
  EXPECT_EQ(f.address, 0x1420FFFEu);
  EXPECT_EQ(vm_regs.sp, 0xFFFE);
  EXPECT_EQ(vm_regs.low_water, 0x0000);
  EXPECT_EQ(0, std::memcmp(dgroup(), "\x22\x22\x11\x11", 4));

  std::memcpy(dgroup() + 0xCFFC, "\x01\x02\x03\x04", 4);
  vm_regs.sp = 0xCFFC;
  static uint32_t popped;
  popped = 0;
  f = capture_fault([] {
    popped = vm_pop();
    popped = popped << 16 | vm_pop();
    vm_pop();  // at 0xD000, past the limit
  });
  EXPECT_EQ(f.address, 0x1420D000u);
  EXPECT_EQ(popped, 0x02010403u);
  EXPECT_EQ(vm_regs.sp, 0xD000);
  EXPECT_EQ(vm_regs.low_water, 0x0000);
}

// Each accessor at the segment's last whole word and at the word that straddles its limit, and on
// a stack segment without host memory (a code segment), where every word is refused.
TEST_F(MachineStack, StackWordsFitUpToTheLimitsLastWholeWord) {
  struct Case {
    const char* what;
    uint16_t type;
    uint16_t sp;
    void (*access)();
    uint32_t fault_address;  // 0: the access fits
    uint16_t sp_seen;        // SP at the fault, or after the access
    uint16_t low_water_seen;  // from 0xFFFF
  };
  const Case cases[] = {
      {"push to the last word", kDescData, 0xD000,
       [] {
         vm_push(0xBEEF);
         EXPECT_EQ(vm_stack_read16(0), 0xBEEFu);
       },
       0, 0xCFFE, 0xCFFE},
      {"push across the limit", kDescData, 0xD001, [] { vm_push(0xBEEF); }, 0x1420CFFF, 0xCFFF, 0xCFFF},
      {"pop of the last word", kDescData, 0xCFFE, [] { EXPECT_EQ(vm_pop(), 0x0201); }, 0, 0xD000, 0xFFFF},
      {"pop across the limit", kDescData, 0xCFFF, [] { vm_pop(); }, 0x1420CFFF, 0xCFFF, 0xFFFF},
      {"read of the last word", kDescData, 0xCFF0, [] { EXPECT_EQ(vm_stack_read16(0xE), 0x0201u); }, 0, 0xCFF0, 0xFFFF},
      {"read across the limit", kDescData, 0xCFF0, [] { vm_stack_read16(0xF); }, 0x1420CFFF, 0xCFF0, 0xFFFF},
      {"read wrapping to the bottom", kDescData, 0xFFFE, [] { EXPECT_EQ(vm_stack_read16(4), 0x0403u); }, 0, 0xFFFE,
       0xFFFF},
      {"push without host memory", kDescCode, 0x0100, [] { vm_push(1); }, 0x142000FE, 0x00FE, 0x00FE},
      {"pop without host memory", kDescCode, 0x0100, [] { vm_pop(); }, 0x14200100, 0x0100, 0xFFFF},
      {"read without host memory", kDescCode, 0x0100, [] { vm_stack_read16(0); }, 0x14200100, 0x0100, 0xFFFF},
  };
  for (const Case& c : cases) {
    vm_reset();
    ASSERT_EQ(vm_define_selector(kVmDataSelector, c.type, nullptr, 0, 0xD000), 0);  // limit 0xCFFF
    if (c.type == kDescData) {
      std::memcpy(dgroup() + 0xCFFE, "\x01\x02", 2);
      std::memcpy(dgroup() + 0x0002, "\x03\x04", 2);
    }
    vm_regs.sp = c.sp;
    vm_regs.low_water = 0xFFFF;
    if (c.fault_address == 0) {
      c.access();
    } else {
      EXPECT_EQ(capture_fault(c.access).address, c.fault_address) << c.what;
    }
    EXPECT_EQ(vm_regs.sp, c.sp_seen) << c.what;
    EXPECT_EQ(vm_regs.low_water, c.low_water_seen) << c.what;
  }
}

TEST_F(MachineStack, PushStructCopiesWordsThenTheOddByte) {
  const uint16_t blk = vm_alloc_block(0x100, 0, nullptr);
  std::memcpy(vm_descriptor(blk)->base + 0x40, "ABCDE", 5);
  vm_regs.ds = 0x1420;
  vm_regs.di = 0x7777;
  vm_regs.si = 0x5555;
  vm_regs.cx = 9;
  const uint16_t sp = vm_regs.sp;
  vm_push_struct(0x10080123, vm_far(blk, 0x40), 5);
  EXPECT_EQ(vm_regs.sp, sp - 5);
  EXPECT_EQ(0, std::memcmp(dgroup() + vm_regs.sp, "ABCDE", 5));
  EXPECT_EQ(vm_regs.ds, 0x1420);
  EXPECT_EQ(vm_regs.di, 0x7777);
  EXPECT_EQ(vm_regs.si, 0x5555);
  EXPECT_EQ(vm_regs.bx, 0x1420);
  EXPECT_EQ(vm_regs.es, 0x1420);
  EXPECT_EQ(vm_regs.cx, 0);
  EXPECT_EQ(vm_regs.ax, 0x45);
  EXPECT_EQ(vm_regs.dx, blk);
  // The helper's own pushes went below the copy.
  EXPECT_EQ(vm_regs.low_water, sp - 5 - 8);
}

TEST_F(MachineStack, ExpectStackValueFaultsWithTheCallersMessage) {
  vm_write32(0x14200100, 0x11223344);
  vm_expect_stack_value(0xFFFF, 0x101, 0x44, 1, "unused");
  vm_expect_stack_value(0x100, 0, 0x3344, 2, "unused");
  vm_expect_stack_value(0x100, 0, 0x11223344, 4, "unused");
  vm_trace_mark = 0x10300010;
  CapturedFault f = capture_fault([] { vm_expect_stack_value(0x100, 2, 0x1123, 2, "saved word changed"); });
  EXPECT_EQ(f.report, gp_fault_report(8, 0x14200102, 0x10300010, "saved word changed"));
}

// Without w16 the call still gets an answer: every function refused as invalid.
TEST_F(MachineStack, Int21WithoutDosRefusesAndKeepsDs) {
  vm_regs.ax = 0x3D00;
  vm_regs.bx = 0x1111;
  vm_regs.ds = 0x4444;
  EXPECT_EQ(vm_int21(0x1420), 1);
  EXPECT_EQ(vm_regs.ax, 1);
  EXPECT_EQ(vm_regs.bx, 0x1111);
  EXPECT_EQ(vm_regs.ds, 0x4444);

  // The frame handed over carries the DS asked for, not the register's.
  static DosRegs seen;
  w16_routines.dos_int21 = [](DosRegs* r) {
    seen = *r;
    r->ds = 0x9999;
    r->es = 0x0ABC;
  };
  vm_regs.ax = 0x4000;
  vm_regs.es = 0x2222;
  EXPECT_EQ(vm_int21(0x1420), 0);
  EXPECT_EQ(seen.ds, 0x1420);
  EXPECT_EQ(seen.ax, 0x4000);
  EXPECT_EQ(seen.es, 0x2222);
  EXPECT_EQ(vm_regs.es, 0x0ABC);
  EXPECT_EQ(vm_regs.ds, 0x4444);
}

}  // namespace
