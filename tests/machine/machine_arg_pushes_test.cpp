// A call's argument pushes as one run of stores against the same pushes one word at a time: the
// bytes below SP, SP and the low-water mark; near the stack's ends, the wrap and the fault.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "machine/runtime/rt_call.h"
#include "support/machine_fixture.h"

namespace {

struct ArgPushesState {
  std::vector<uint8_t> stack;  // the whole stack segment
  VmRegisters regs;
  bool operator==(const ArgPushesState& o) const {
    return stack == o.stack && std::memcmp(&regs, &o.regs, sizeof regs) == 0;
  }
};

class ArgPushesTest : public MachineTest {
 protected:
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
  uint32_t segment_bytes() { return vm_descriptor_table[kVmDataSelector >> 3].limit + 1u; }

  ArgPushesState state() {
    ArgPushesState s{std::vector<uint8_t>(dgroup(), dgroup() + segment_bytes()), vm_regs};
    return s;
  }
  void restore(const ArgPushesState& s) {
    std::memcpy(dgroup(), s.stack.data(), s.stack.size());
    vm_regs = s.regs;
  }
  // What `pushes` leaves against what `words` leaves, from one starting state.
  void expect_same(const std::function<void()>& pushes, const std::function<void()>& words, const std::string& what) {
    for (uint32_t i = 0; i < segment_bytes(); ++i) dgroup()[i] = static_cast<uint8_t>(i * 7 + 3);
    const ArgPushesState start = state();
    words();
    const ArgPushesState expected = state();
    restore(start);
    pushes();
    EXPECT_TRUE(state() == expected) << what << " at SP " << start.regs.sp;
  }
};

TEST_F(ArgPushesTest, ArgumentListsLeaveWhatSinglePushesLeave) {
  // SP in the middle, at the low-water mark, just above it, and the lowest that still fits.
  for (const uint16_t sp : {uint16_t{0xD8BE}, uint16_t{0x8000}, uint16_t{0x0008}, uint16_t{0x000C}}) {
    for (const uint16_t low_water : {uint16_t{0xD8BE}, uint16_t{0x0004}}) {
      vm_regs.sp = sp;
      vm_regs.low_water = low_water;
      expect_same([] { rt_push_args(uint16_t{0x1234}); }, [] { vm_push(0x1234); }, "one word");
      expect_same([] { rt_push_args(uint16_t{0x1234}, uint16_t{0xABCD}); },
                  [] {
                    vm_push(0xABCD);
                    vm_push(0x1234);
                  },
                  "two words");
      expect_same([] { rt_push_args(uint32_t{0x12D842FE}, uint16_t{0x0007}); },
                  [] {
                    vm_push(0x0007);
                    vm_push_far(0x12D842FE);
                  },
                  "far then word");
      expect_same([] { rt_push_args(uint16_t{1}, uint32_t{0x14200010}, uint16_t{0xFFFF}); },
                  [] {
                    vm_push(0xFFFF);
                    vm_push_far(0x14200010);
                    vm_push(1);
                  },
                  "word, far, word");
    }
  }
}

// The Pascal order, the first argument first, through a callee that sees SP as the pushes left it;
// at the stack's bottom the pushes wrap, and below the limit the fault comes at the same word.
uint16_t arg_pushes_sp_seen = 0;
uint32_t arg_pushes_pascal_callee(uint32_t, uint16_t, uint32_t, uint16_t) {
  arg_pushes_sp_seen = vm_regs.sp;
  return 0;
}

TEST_F(ArgPushesTest, PascalArgumentListsLeaveWhatSinglePushesLeave) {
  for (const uint16_t sp : {uint16_t{0xD8BE}, uint16_t{0x0008}, uint16_t{0x0004}}) {
    vm_regs.sp = sp;
    vm_regs.low_water = 0x0100;
    expect_same(
        [] {
          rt_call_pascal(arg_pushes_pascal_callee, 0x10080123, uint16_t{1}, uint32_t{0x14200010}, uint16_t{0xFFFF});
          EXPECT_EQ(arg_pushes_sp_seen, vm_regs.sp);
        },
        [] {
          vm_push(1);
          vm_push_far(0x14200010);
          vm_push(0xFFFF);
        },
        "word, far, word");
  }
  vm_reset();
  ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0xD000), 0);  // limit 0xCFFF
  vm_regs.sp = 0x0004;
  vm_regs.low_water = 0xFFFF;
  CapturedFault f = capture_fault(
      [] { rt_call_pascal(arg_pushes_pascal_callee, 0x10080123, uint16_t{1}, uint32_t{0x14200010}, uint16_t{2}); });
  EXPECT_EQ(f.address, 0x1420FFFEu);  // the far pointer's offset word, the third pushed, wrapped past the limit
  EXPECT_EQ(vm_regs.sp, 0xFFFE);
  EXPECT_EQ(vm_regs.low_water, 0x0000);
  EXPECT_EQ(0, std::memcmp(dgroup(), "\x20\x14\x01\x00", 4));
}

TEST_F(ArgPushesTest, PushesThatWrapOrFaultGoWordByWord) {
  // Below the arguments' size SP wraps to the segment's top, as single pushes wrap it.
  vm_regs.sp = 0x0002;
  expect_same([] { rt_push_args(uint16_t{0x1111}, uint16_t{0x2222}); },
              [] {
                vm_push(0x2222);
                vm_push(0x1111);
              },
              "wrapping");
  EXPECT_EQ(vm_regs.sp, 0xFFFE);

  // A stack segment whose limit lies below SP: the fault names the first word pushed.
  vm_reset();
  ASSERT_EQ(vm_define_selector(kVmDataSelector, kDescData, nullptr, 0, 0xD000), 0);  // limit 0xCFFF
  vm_regs.sp = 0xD002;
  vm_trace_mark = 0x10200044;
  CapturedFault f = capture_fault([] { rt_push_args(uint16_t{1}, uint16_t{2}); });
  EXPECT_EQ(f.report, gp_fault_report(1, 0x1420D000, 0x10200044, "offset beyond the selector limit"));
}

}  // namespace
