// Division and shift helpers: the 16-bit processor's quotients, remainders and shift counts,
// and divide errors where the processor would have trapped (never a host trap).
#include <gtest/gtest.h>

#include <cstdint>

#include "support/machine_fixture.h"

namespace {

using MachineArith = MachineTest;

// Tables of cases drive the signed division helpers and the shifts, while the unsigned division is
// checked by single calls. A division case either gives a quotient and a remainder or carries this
// marker, and then both the quotient and the remainder helper must raise the divide error. The
// marker cannot be taken for a result, since it lies outside the range of 16-bit and 32-bit
// quotients.
constexpr int64_t kFaults = INT64_MAX;  // marks a case that must raise the divide error

void expect_divide_error(void (*fn)()) {
  CapturedFault f = capture_fault(fn);
  EXPECT_EQ(f.report, gp_fault_report(5, 0, vm_trace_mark, "divide error"));
}

// Quotients truncate toward zero and the remainder takes the dividend's sign: -7 / 2 gives -3 and
// -1, 7 / -2 gives -3 and 1. The fault cases sit one past the range: 65536 / 2 is 32768 and -65538
// / 2 is -32769.
TEST_F(MachineArith, Idiv16QuotientsRemaindersAndOverflow) {
  struct Case {
    int32_t dividend;
    int16_t divisor;
    int64_t quotient;
    int16_t remainder;
  } cases[] = {
      {100, 7, 14, 2},          {-7, 2, -3, -1},        {7, -2, -3, 1},
      {-65536, 2, -32768, 0},   {65534, 2, 32767, 0},   {65536, 2, kFaults, 0},
      {INT32_MIN, -1, kFaults, 0}, {5, 0, kFaults, 0},  {-65538, 2, kFaults, 0},
  };
  vm_trace_mark = 0x10100020;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dividend << " / " << c.divisor);
    if (c.quotient == kFaults) {
      CapturedFault f = capture_fault([&] { vm_idiv16(c.dividend, c.divisor); });
      EXPECT_EQ(f.report, gp_fault_report(5, 0, 0x10100020, "divide error"));
      // The remainder helper faults too, even where the remainder alone would fit: 65536 mod 2 is
      // 0, but its quotient is out of range.
      f = capture_fault([&] { vm_imod16(c.dividend, c.divisor); });
      EXPECT_EQ(f.kind, kVmFaultDivide);
      continue;
    }
    // No case has 99 as its remainder, so a helper that never stores one is noticed.
    int16_t r = 99;
    EXPECT_EQ(vm_idiv16(c.dividend, c.divisor, &r), c.quotient);
    EXPECT_EQ(r, c.remainder);
    EXPECT_EQ(vm_imod16(c.dividend, c.divisor), c.remainder);
  }
}

TEST_F(MachineArith, Idiv32AndUdiv32Overflow) {
  struct Case {
    int64_t dividend;
    int32_t divisor;
    int64_t quotient;
    int32_t remainder;
  } cases[] = {
      {-7, 2, -3, -1},
      {INT64_C(0x7FFFFFFF) * 3 + 2, 3, 0x7FFFFFFF, 2},
      {-INT64_C(0x80000000) * 2, 2, INT32_MIN, 0},
      {INT64_C(0x80000000), 1, kFaults, 0},
      {INT64_MIN, -1, kFaults, 0},  // the host division would trap
      {INT32_MIN, -1, kFaults, 0},  // 2^31 does not fit
      {1, 0, kFaults, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dividend << " / " << c.divisor);
    if (c.quotient == kFaults) {
      EXPECT_EQ(capture_fault([&] { vm_idiv32(c.dividend, c.divisor); }).kind, kVmFaultDivide);
      EXPECT_EQ(capture_fault([&] { vm_imod32(c.dividend, c.divisor); }).kind, kVmFaultDivide);
      continue;
    }
    int32_t r = 99;
    EXPECT_EQ(vm_idiv32(c.dividend, c.divisor, &r), c.quotient);
    EXPECT_EQ(r, c.remainder);
    EXPECT_EQ(vm_imod32(c.dividend, c.divisor), c.remainder);
  }

  // The largest quotient that fits, with the largest remainder for 10. Below, 2^32 / 1 is one too
  // many, and UINT64_MAX / 0xFFFFFFFF is 2^32 + 1.
  uint32_t r = 0;
  EXPECT_EQ(vm_udiv32(UINT64_C(0xFFFFFFFF) * 10 + 9, 10, &r), 0xFFFFFFFFu);
  EXPECT_EQ(r, 9u);
  expect_divide_error([] { vm_udiv32(UINT64_C(0x100000000), 1); });
  expect_divide_error([] { vm_udiv32(UINT64_MAX, 0xFFFFFFFF); });
  expect_divide_error([] { vm_udiv32(1, 0); });
  expect_divide_error([] { vm_divide_error(); });
}

// The count is reduced first and applied to the 16-bit value afterwards, so counts 16 to 31 still
// empty the word: 0x8000 by 20 gives 0 both ways, and -1 arithmetically.
TEST_F(MachineArith, ShiftCountsAreTakenModulo32) {
  struct Case {
    uint32_t value, count, shl16, shr16;
    int16_t sar16;
  } cases[] = {
      {1, 16, 0, 0, 0},
      {0x8000, 20, 0, 0, -1},            // arithmetic shift capped at 15
      {0x8001, 1, 0x0002, 0x4000, -16384},
      {0x00F0, 33, 0x01E0, 0x0078, 0x78},  // 33 mod 32 = 1
      {0xFFFF, 15, 0x8000, 0x0001, -1},
      {0x1234, 32, 0x1234, 0x1234, 0x1234},  // count 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.value << " by " << std::dec << c.count);
    EXPECT_EQ(vm_shl16(c.value, c.count), c.shl16);
    EXPECT_EQ(vm_shr16(c.value, c.count), c.shr16);
    EXPECT_EQ(vm_sar16(static_cast<int16_t>(c.value), c.count), c.sar16);
  }
  EXPECT_EQ(vm_shl32(1, 31), 0x80000000u);
  EXPECT_EQ(vm_shl32(1, 32), 1u);
  EXPECT_EQ(vm_shr32(0x80000000u, 63), 1u);
  EXPECT_EQ(vm_sar32(INT32_MIN, 31), -1);
  EXPECT_EQ(vm_sar32(-8, 33), -4);
}

}  // namespace
