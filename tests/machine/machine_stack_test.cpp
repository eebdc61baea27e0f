// Registers and the emulated stack in DGROUP: push and pop, the low-water mark, SP wrapping,
// the structure push and the stack-value check.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// A script of stack accesses: pushes, pops, reads above SP and SP moved by an amount.
enum class StackRunStep : uint8_t { kPush, kPushFar, kPop, kRead, kAdd, kSub };
struct StackRunOp {
  StackRunStep step;
  uint32_t value;  // the word pushed, the read's distance above SP or the amount SP moves
};

// What a script leaves: the words popped and read in order, SP, the mark, the stack's bytes and the
// fault (address 0 where none came).
struct StackRunOutcome {
  std::vector<uint32_t> values;
  uint16_t sp = 0;
  uint16_t low_water = 0;
  std::vector<uint8_t> bytes;
  uint32_t fault_address = 0;
  bool operator==(const StackRunOutcome&) const = default;
};

// Each case starts from a fresh DGROUP of its type and limit, SP and the mark set by hand.
struct StackRunStart {
  uint16_t type;
  uint32_t size;
  uint16_t sp;
  uint16_t low_water;
  bool unsealed;  // the entry's sealed fields cleared by hand: the accessors then take the slow path
};

template <class Stack>
void stack_run_ops(Stack& stack, const std::vector<StackRunOp>& ops, std::vector<uint32_t>& values) {
  for (const StackRunOp& op : ops) switch (op.step) {
      case StackRunStep::kPush: stack.push(op.value); break;
      case StackRunStep::kPushFar: stack.push_far(op.value); break;
      case StackRunStep::kPop: values.push_back(stack.pop()); break;
      case StackRunStep::kRead: values.push_back(stack.read16(op.value)); break;
      case StackRunStep::kAdd: stack.sp_add(op.value); break;
      case StackRunStep::kSub: stack.sp_sub(op.value); break;
    }
}

// The single accessors, in the run's shape.
struct SingleStackAccesses {
  void push(uint32_t v) { vm_push(v); }
  void push_far(uint32_t v) { vm_push_far(v); }
  uint16_t pop() { return vm_pop(); }
  uint32_t read16(uint32_t k) { return vm_stack_read16(k); }
  void sp_add(uint32_t n) { vm_sp_add(n); }
  void sp_sub(uint32_t n) { vm_sp_sub(n); }
};

// The script from a fresh DGROUP, through the single accessors or one run; `faults`: its last step faults.
StackRunOutcome stack_run_script(const StackRunStart& start, const std::vector<StackRunOp>& ops, bool faults, bool through_run) {
  vm_reset();
  EXPECT_EQ(vm_define_selector(kVmDataSelector, start.type, nullptr, 0, start.size), 0);
  DescriptorEntry& d = vm_descriptor_table[kVmDataSelector >> 3];
  if (d.base != nullptr)
    for (uint32_t i = 0; i < start.size; ++i) d.base[i] = static_cast<uint8_t>(i * 13 + 5);
  if (start.unsealed) {
    d.end = 0;
    d.bound = 0;
    d.last_address = 0;
    d.host_bias = 0;
  }
  vm_regs.sp = start.sp;
  vm_regs.low_water = start.low_water;
  StackRunOutcome out;
  const auto play = [&] {
    if (through_run) {
      VmStackRun run;
      stack_run_ops(run, ops, out.values);
    } else {
      SingleStackAccesses single;
      stack_run_ops(single, ops, out.values);
    }
  };
  if (faults) out.fault_address = capture_fault(play).address;
  else play();
  out.sp = vm_regs.sp;
  out.low_water = vm_regs.low_water;
  if (d.base != nullptr) out.bytes.assign(d.base, d.base + start.size);
  return out;
}

// A run leaves SP, the low-water mark, the words and every value read exactly as the single
// accessors do, and faults at the same word with the same SP and mark: below and at a new low, with
// SP wrapping through 0, moved by hand below the mark, at the segment's last word, past it, on a
// segment without host memory and on an entry whose sealed fields were never set; SP popped up to
// 0x10000 (0) on a whole segment and moved past the words by an addition.
TEST_F(MachineStack, ARunOfAccessesLeavesWhatTheSingleAccessesLeave) {
  using enum StackRunStep;
  struct Case {
    const char* what;
    StackRunStart start;
    std::vector<StackRunOp> ops;
    bool faults;
  };
  constexpr uint16_t kData = kDescData;
  const Case cases[] = {
      {"a call's pattern above the mark", {kData, 0x10000, 0xD8BE, 0xD000, false},
       {{kPush, 1}, {kPush, 2}, {kPushFar, 0x12345678}, {kRead, 2}, {kRead, 6}, {kPop, 0}, {kPop, 0}, {kAdd, 2},
        {kPop, 0}},
       false},
      {"new lows partway", {kData, 0x10000, 0xD8BE, 0xD8BE, false},
       {{kPush, 1}, {kPush, 2}, {kPop, 0}, {kPush, 3}, {kPush, 4}, {kSub, 0x20}, {kPush, 5}, {kAdd, 0x22},
        {kRead, 0}, {kPush, 6}},
       false},
      {"SP wrapping through 0", {kData, 0x10000, 0x0004, 0xFFFF, false},
       {{kPush, 1}, {kPush, 2}, {kPush, 3}, {kPush, 4}, {kRead, 4}, {kRead, 0xFFFE}, {kPop, 0}, {kPop, 0},
        {kPop, 0}, {kAdd, 0xFFF0}, {kPush, 7}, {kSub, 0xFFF0}},
       false},
      {"SP moved by hand below the mark", {kData, 0x10000, 0x8000, 0x9000, false},
       {{kRead, 0}, {kPop, 0}, {kPush, 1}, {kPush, 2}, {kAdd, 0x1002}, {kPush, 3}, {kPop, 0}},
       false},
      {"the last whole word and a read that wraps", {kData, 0xD000, 0xD000, 0xFFFF, false},
       {{kPush, 0xBEEF}, {kRead, 0}, {kRead, 0x3004}, {kPop, 0}, {kSub, 2}, {kPop, 0}},
       false},
      {"a push across the limit", {kData, 0xD000, 0xD005, 0xFFFF, false},
       {{kPush, 1}, {kPush, 2}, {kPush, 3}}, true},
      {"a push that wraps past the limit", {kData, 0xD000, 0x0004, 0xFFFF, false},
       {{kPush, 1}, {kPush, 2}, {kPush, 3}}, true},
      {"a pop past the limit", {kData, 0xD000, 0xCFFA, 0xFFFF, false}, {{kPop, 0}, {kPop, 0}, {kPop, 0}, {kPop, 0}}, true},
      {"a read past the limit", {kData, 0xD000, 0xCFF0, 0xFFFF, false}, {{kPush, 9}, {kRead, 0x11}}, true},
      {"a read below the mark past the limit", {kData, 0xD000, 0xE000, 0xD800, false}, {{kRead, 0}}, true},
      {"a push without host memory", {kDescCode, 0xD000, 0x0100, 0xFFFF, false}, {{kPush, 1}}, true},
      {"a pop without host memory", {kDescCode, 0xD000, 0x0100, 0xFFFF, false}, {{kSub, 4}, {kPop, 0}}, true},
      {"an unsealed entry", {kData, 0xD000, 0x0200, 0xFFFF, true},
       {{kPush, 1}, {kPushFar, 0xAABBCCDD}, {kRead, 2}, {kPop, 0}, {kPop, 0}, {kPop, 0}}, false},
      {"an unsealed entry past its limit", {kData, 0xD000, 0xD002, 0xFFFF, true}, {{kPush, 1}, {kPush, 2}}, true},
      {"pops up through the top of a whole segment and pushes back down", {kData, 0x10000, 0xFFFC, 0xFFFF, false},
       {{kPop, 0}, {kPop, 0}, {kRead, 0}, {kPop, 0}, {kPush, 7}, {kPush, 8}, {kRead, 0}, {kPop, 0}, {kPop, 0},
        {kPop, 0}},
       false},
      {"a push after SP was moved past the words", {kData, 0xD000, 0xCFF0, 0xC000, false}, {{kAdd, 0x20}, {kPush, 1}},
       true},
      {"a push from past the words with the mark below", {kData, 0xD000, 0xD002, 0x8000, false}, {{kPush, 1}}, true},
  };
  for (const Case& c : cases) {
    const StackRunOutcome single = stack_run_script(c.start, c.ops, c.faults, false);
    const StackRunOutcome run = stack_run_script(c.start, c.ops, c.faults, true);
    EXPECT_EQ(run.values, single.values) << c.what;
    EXPECT_EQ(run.sp, single.sp) << c.what;
    EXPECT_EQ(run.low_water, single.low_water) << c.what;
    EXPECT_EQ(run.fault_address, single.fault_address) << c.what;
    EXPECT_TRUE(run.bytes == single.bytes) << c.what;
    EXPECT_EQ(single.fault_address != 0, c.faults) << c.what;
  }
}

// SP and the mark stay in the run until it settles; settled, the register file holds them and the
// run goes on from there.
TEST_F(MachineStack, ARunStoresSpAndTheMarkWhenItSettles) {
  vm_regs.sp = 0x1000;
  vm_regs.low_water = 0x1000;
  {
    VmStackRun run;
    run.push(0x1111);
    run.push(0x2222);
    EXPECT_EQ(run.sp(), 0x0FFC);
    EXPECT_EQ(vm_regs.sp, 0x1000);
    run.settle();
    EXPECT_EQ(vm_regs.sp, 0x0FFC);
    EXPECT_EQ(vm_regs.low_water, 0x0FFC);
    EXPECT_EQ(run.pop(), 0x2222);
  }
  EXPECT_EQ(vm_regs.sp, 0x0FFE);
  EXPECT_EQ(vm_regs.low_water, 0x0FFC);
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
