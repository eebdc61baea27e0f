// Floating operands in 16-bit memory (exact loads and stores, canonical NaNs, extended rounding)
// and the runtime's floating routines: __ftol's truncation, matherr, the power-of-two pow with
// its ordered stops, and the routines that only stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "machine/runtime/rt_float.h"
#include "machine/vm_frame.h"
#include "support/machine_fixture.h"

namespace {

constexpr uint32_t kRet = 0x10080123;  // a game statement's far return address

// Comparing bit images instead of doubles tells -0 from 0 and lets a NaN match itself, which ==
// cannot do.
uint64_t host_bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, 8);
  return b;
}
double from_host_bits(uint64_t b) {
  double x;
  std::memcpy(&x, &b, 8);
  return x;
}

// The helpers that place and read raw bits use integer accesses alone, so a wrong floating store
// cannot be hidden by an equally wrong floating load.
class RtFloat : public MachineTest {
 protected:
  FarPtr at(uint32_t offset) { return vm_far(kVmDataSelector, offset); }
  void put_f64_bits(uint32_t offset, uint64_t bits) {
    vm_write32(at(offset), static_cast<uint32_t>(bits));
    vm_write32(at(offset + 4), static_cast<uint32_t>(bits >> 32));
  }
  uint64_t f64_bits_at(uint32_t offset) {
    return static_cast<uint64_t>(vm_read32(at(offset + 4))) << 32 | vm_read32(at(offset));
  }
  // An extended value takes ten bytes: a 64-bit significand whose top bit is the explicit integer
  // bit, then a word with the sign in bit 15 and the exponent, biased by 16383, below it.
  void put_f80(uint32_t offset, uint32_t lo, uint32_t hi, uint16_t se) {
    vm_write32(at(offset), lo);
    vm_write32(at(offset + 4), hi);
    vm_write16(at(offset + 8), se);
  }
  // pow as the game calls it: y pushed first, then x, the caller dropping both afterwards.
  double call_pow(double x, double y) {
    const uint16_t sp = vm_regs.sp;
    vm_sp_sub(8);
    vm_store_f64(vm_stack_ptr(vm_regs.sp), y);
    vm_sp_sub(8);
    vm_store_f64(vm_stack_ptr(vm_regs.sp), x);
    // pow gets its operands twice, as host doubles and as 16 bytes on the 16-bit stack. The check
    // after the call shows that pow takes back its return address but leaves the arguments. When
    // pow stops with a fault, the vm_sp_add below is not reached and SP stays lowered.
    const double r = rt16::pow(kRet, x, y);
    EXPECT_EQ(vm_regs.sp, sp - 16);
    vm_sp_add(16);
    return r;
  }
};

TEST_F(RtFloat, SingleLoadsAreExactAndKeepTheSign) {
  struct Case {
    uint32_t bits;
    double value;
  } cases[] = {
      {0x00000001, std::ldexp(1.0, -149)}, {0x007FFFFF, std::ldexp(0x7FFFFF, -149)},
      {0x3F800000, 1.0},                   {0xC0490FDB, -3.1415927410125732},
      {0x7F7FFFFF, 3.4028234663852886e38}, {0x7F800000, INFINITY},
      {0xFF800000, -INFINITY},
  };
  for (const Case& c : cases) {
    vm_write32(at(0x100), c.bits);
    EXPECT_EQ(host_bits(vm_load_f32(at(0x100))), host_bits(c.value)) << std::hex << c.bits;
    EXPECT_EQ(host_bits(vm_f32_from_bits(c.bits)), host_bits(c.value));
  }
  EXPECT_TRUE(std::signbit(vm_f32_from_bits(0x80000000)));
  EXPECT_EQ(vm_f32_from_bits(0x80000000), 0.0);
  // Any NaN becomes the canonical quiet NaN, only its sign kept.
  const uint64_t quiet = host_bits(std::numeric_limits<double>::quiet_NaN()) & ~(1ull << 63);
  EXPECT_EQ(host_bits(vm_f32_from_bits(0x7F800001)), quiet);
  EXPECT_EQ(host_bits(vm_f32_from_bits(0xFFC12345)), quiet | 1ull << 63);
}

TEST_F(RtFloat, DoublesRoundTripBitForBit) {
  const uint64_t patterns[] = {
      0x0000000000000001ull,  // 2^-1074
      0x000FFFFFFFFFFFFFull,  // largest subnormal
      0x0010000000000000ull,  // smallest normal
      0x8000000000000000ull,  // -0
      0x3FF0000000000000ull,  0x400921FB54442D18ull, 0xC1E0000000000001ull,
      0x7FEFFFFFFFFFFFFFull,  0xFFF0000000000000ull, 0x7FF0000000000000ull,
  };
  for (uint64_t bits : patterns) {
    put_f64_bits(0x200, bits);
    const double x = vm_load_f64(at(0x200));
    EXPECT_EQ(host_bits(x), bits) << std::hex << bits;
    vm_store_f64(at(0x300), x);
    EXPECT_EQ(f64_bits_at(0x300), bits) << std::hex << bits;
  }
  // The low dword comes first: (1, 0) sets the lowest fraction bit, while swapped halves would
  // give 2^-1042.
  EXPECT_EQ(vm_f64_from_bits(1, 0), std::ldexp(1.0, -1074));

  std::mt19937_64 rng(20261217);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = rng();
    // An all-ones exponent means infinity or NaN. A NaN's payload is replaced on loading, so such
    // a pattern could not come back bit for bit. The fixed seed gives the same sequence on every
    // run.
    if (((bits >> 52) & 0x7FF) == 0x7FF) continue;
    const double x = vm_f64_from_bits(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
    ASSERT_EQ(host_bits(x), bits);
    uint32_t lo = 0, hi = 0;
    vm_f64_split(x, &lo, &hi);
    ASSERT_EQ(static_cast<uint64_t>(hi) << 32 | lo, bits);
  }
}

TEST_F(RtFloat, NaNsAreStoredCanonicallyWithTheirSign) {
  put_f64_bits(0x200, 0xFFF0000000000123ull);
  const double loaded = vm_load_f64(at(0x200));
  EXPECT_TRUE(std::isnan(loaded));
  EXPECT_TRUE(std::signbit(loaded));
  vm_store_f64(at(0x300), loaded);
  EXPECT_EQ(f64_bits_at(0x300), 0xFFF8000000000000ull);
  vm_store_f64(at(0x300), from_host_bits(0x7FF00000DEADBEEFull));
  EXPECT_EQ(f64_bits_at(0x300), 0x7FF8000000000000ull);  // the low word is 0, whatever the payload
}

TEST_F(RtFloat, ExtendedValuesStoreExactlyAndLoadToTheNearestDouble) {
  put_f80(0x400, 0, 0x80000000, 0x3FFF);
  EXPECT_EQ(vm_load_f80(at(0x400)), 1.0);
  vm_store_f80(at(0x500), 1.0);
  EXPECT_EQ(vm_read32(at(0x500)), 0u);
  EXPECT_EQ(vm_read32(at(0x504)), 0x80000000u);
  EXPECT_EQ(vm_read16(at(0x508)), 0x3FFFu);

  vm_store_f80(at(0x500), -std::ldexp(1.0, -1074));  // a subnormal double is a normal extended value
  EXPECT_EQ(vm_read32(at(0x500)), 0u);
  EXPECT_EQ(vm_read32(at(0x504)), 0x80000000u);
  // The biased exponent is 16383 - 1074 = 15309, and 0x8000 is the sign.
  EXPECT_EQ(vm_read16(at(0x508)), 0x8000u | 15309u);

  struct Special {
    double value;
    uint32_t lo, hi;
    uint16_t se;
  } specials[] = {
      {0.0, 0, 0, 0},
      {-0.0, 0, 0, 0x8000},
      {INFINITY, 0, 0x80000000, 0x7FFF},
      {-std::numeric_limits<double>::quiet_NaN(), 0, 0xC0000000, 0xFFFF},
  };
  for (const Special& s : specials) {
    vm_store_f80(at(0x500), s.value);
    EXPECT_EQ(vm_read32(at(0x500)), s.lo);
    EXPECT_EQ(vm_read32(at(0x504)), s.hi);
    EXPECT_EQ(vm_read16(at(0x508)), s.se);
  }

  // 64-bit mantissas round to 53 bits, ties to even.
  struct Rounding {
    uint32_t lo;
    double expected;
  } rounding[] = {
      {0x400, 1.0},                                // 1 + 2^-53: tie, even stays
      {0x401, 1.0 + std::ldexp(1.0, -52)},        // just above the tie
      {0xC00, 1.0 + std::ldexp(1.0, -51)},        // 1 + 3 x 2^-53: tie, rounds up to even
  };
  // In the significand of 1.0 a double's last place, 2^-52, is bit 11 (0x800), so 0x400 is exactly
  // half of it. 0xC00 is one and a half places, midway between one and two, and goes to the even
  // two, which is 2^-51.
  for (const Rounding& r : rounding) {
    put_f80(0x400, r.lo, 0x80000000, 0x3FFF);
    EXPECT_EQ(vm_load_f80(at(0x400)), r.expected) << std::hex << r.lo;
  }
  put_f80(0x400, 1, 0x7FFFFFFF, 0x7FFF);  // NaN: a fraction bit below bit 31
  EXPECT_TRUE(std::isnan(vm_load_f80(at(0x400))));
  put_f80(0x400, 0, 0x80000000, 0xFFFF);
  EXPECT_EQ(vm_load_f80(at(0x400)), -INFINITY);

  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = rng();
    // A double's 53-bit significand and its exponent range fit inside the extended format,
    // subnormals included, so a finite value must survive this trip unchanged.
    if (((bits >> 52) & 0x7FF) == 0x7FF) continue;
    const double x = from_host_bits(bits);
    vm_store_f80(at(0x600), x);
    ASSERT_EQ(host_bits(vm_load_f80(at(0x600))), bits);
  }
}

TEST_F(RtFloat, PartsOfAValueWrapInsideTheSegment) {
  vm_store_f64(at(0xFFFC), 1.0);
  EXPECT_EQ(vm_read32(at(0xFFFC)), 0u);
  EXPECT_EQ(vm_read32(at(0x0000)), 0x3FF00000u);
  EXPECT_EQ(vm_load_f64(at(0xFFFC)), 1.0);
  // Here the eight significand bytes end at 0xFFFF, so just the sign and exponent word wraps to
  // offset 0. The exponent of 2.0 is 16383 + 1 = 0x4000.
  vm_store_f80(at(0xFFF8), 2.0);
  EXPECT_EQ(vm_read16(at(0x0000)), 0x4000u);
  EXPECT_EQ(vm_load_f80(at(0xFFF8)), 2.0);
}

TEST_F(RtFloat, FtolTruncatesAndKeepsTheLow32Bits) {
  struct Case {
    double value;
    uint32_t result;
  } cases[] = {
      {-1.5, 0xFFFFFFFF},
      {1.99, 1},
      {3e9, 3000000000u},                                 // beyond i32: the low 32 bits
      {4294967301.0, 5},                                  // 2^32 + 5
      {std::numeric_limits<double>::quiet_NaN(), 0},     // integer indefinite
      {9223372036854775808.0, 0},                         // 2^63
      {-9223372036854775808.0, 0},
      {-1e30, 0},
  };
  // Truncation goes toward zero, so -1.5 gives -1, or 0xFFFFFFFF. Values outside the signed 64-bit
  // range, such as 2^63 and -1e30, become 0x8000000000000000 as NaN does, and the low half of that
  // is 0.
  for (const Case& c : cases) {
    const uint16_t sp = vm_regs.sp;
    EXPECT_EQ(rt16::__ftol(kRet, c.value), c.result) << c.value;
    EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, c.result);
    EXPECT_EQ(vm_regs.sp, sp);
    // BP = SP - 6: the control-word image at BP - 2 is back to its loaded value.
    EXPECT_EQ(vm_read16(vm_stack_ptr(sp - 8)), 0x037Fu);
  }
  // A result of 0 cannot tell the integer indefinite from a real zero, so the upper dword is read
  // from the frame left below SP. With BP = SP - 6, the address SP - 12 is BP - 6, and the stored
  // 64-bit integer begins at BP - 10.
  rt16::__ftol(kRet, 9223372036854775808.0);
  EXPECT_EQ(vm_read32(vm_stack_ptr(vm_regs.sp - 12)), 0x80000000u);  // the top word of the store
}

TEST_F(RtFloat, MatherrAcceptsUnderflowAndLossOfSignificance) {
  const FarPtr e = at(0x700);
  for (uint16_t type : {1, 4, 5, 6}) {
    vm_write16(e, type);
    // The value is written anew on each pass because type 4 sets it to 0, and type 5 must then be
    // seen to leave 12.5 alone.
    vm_store_f64(vm_far_add(e, 22), 12.5);
    vm_push_far(e);
    const uint32_t result = rt16::matherr(kRet, e);
    vm_sp_add(4);
    EXPECT_EQ(result, (type == 4 || type == 5) ? 1u : 0u) << type;
    EXPECT_EQ(vm_regs.ax, result);
    EXPECT_EQ(vm_load_f64(vm_far_add(e, 22)), type == 4 ? 0.0 : 12.5);
  }
}

TEST_F(RtFloat, PowOfPowersOfTwo) {
  struct Case {
    double x, y, expected;
  } cases[] = {
      {2.0, 10.0, 1024.0},   {256.0, 3.0, 16777216.0}, {0.5, -3.0, 8.0},
      {-2.0, 3.0, -8.0},     {3.0, 0.0, 1.0},          {2.0, 1.0, 2.0},
      {256.0, 0.0, 1.0},     {256.0, 2.0, 65536.0},    {0.5, 1022.0, std::ldexp(1.0, -1022)},
      {-0.25, -5.0, -1024.0}, {2.0, 511.0, std::ldexp(1.0, 511)},
      {1.0, 4095.0, 1.0},
  };
  // 3^0 shows that a zero y does not need x to be a power of two. 0.5^1022 is 2^-1022, the
  // smallest normal double, while 0.5^1023 is in the stop table of the next test. 1^4095 has the
  // largest integer y below 2^12.
  for (const Case& c : cases) EXPECT_EQ(call_pow(c.x, c.y), c.expected) << c.x << " ^ " << c.y;
}

TEST_F(RtFloat, PowStopsOnEveryPathItCannotProveExact) {
  struct Case {
    double x, y;
    uint32_t address;
    const char* message;
  } cases[] = {
      {0.0, 2.0, 0x10000F2B, "pow with x zero or subnormal"},
      {std::ldexp(1.0, -1070), 2.0, 0x10000F2B, "pow with x zero or subnormal"},
      {INFINITY, 2.0, 0x10000EFE, "pow with x infinite or NaN"},
      {2.0, std::numeric_limits<double>::quiet_NaN(), 0x10000EF8, "pow with y infinite or NaN"},
      {2.0, 0.5, 0x10000F90, "pow with y not an integer"},
      {2.0, 1e19, 0x10000FE2, "pow with |y| >= 2^63"},
      {2.0, 4096.0, 0x10000FEB, "pow with |y| >= 2^12"},
      {2.0, 2000.0, 0x10000FEB, "pow fast-path guard failed"},
      {1024.0, 200.0, 0x10000FEB, "pow fast-path guard failed"},
      {2.0, -1022.0, 0x10000FEB, "pow fast-path guard failed"},  // exact, but the guard refuses it
      {3.0, 2.0, 0x1000101B,
       "pow square and multiply with an x that is not a power of two or a result out of range"},
      {0.5, 1023.0, 0x1000101B,
       "pow square and multiply with an x that is not a power of two or a result out of range"},
  };
  vm_trace_mark = 0x1008011E;  // the game statement calling pow
  // Several rows share the address 0x10000FEB, so the message is needed to tell which check
  // stopped. A y of 4096 is 2^12 itself and fails the range check, while 2000 passes that and is
  // refused by the guard.
  for (const Case& c : cases) {
    // A stopped call leaves its arguments and frame on the stack, so each row starts again from
    // the top.
    vm_regs.sp = kVmStackTop;
    const CapturedFault f = capture_fault([&] { call_pow(c.x, c.y); });
    EXPECT_EQ(f.trace_mark, 0x1008011Eu);
    EXPECT_EQ(f.kind, kVmFaultUnsupported);
    EXPECT_EQ(f.address, c.address) << c.x << " ^ " << c.y;
    EXPECT_EQ(f.message, std::string(kRtFloatNotExactPrefix) + c.message);
    EXPECT_EQ(f.exit_code, 3);
  }
}

TEST_F(RtFloat, PowLeavesItsStatusImagesInTheFrame) {
  vm_regs.sp = 0xD000;
  // This is BP - 11 of the coming call. The 0xAA there makes the later 0 proof that pow wrote the
  // byte.
  vm_write8(vm_stack_ptr(0xD000 - 16 - 6 - 11), 0xAA);
  call_pow(2.0, 3.0);
  // Caller's SP 0xD000, arguments 16 bytes, return address 4 and saved BP 2: BP = 0xCFEA.
  EXPECT_EQ(vm_read8(vm_stack_ptr(0xCFEA - 11)), 0u);
  EXPECT_EQ(vm_read16(vm_stack_ptr(0xCFEA - 10)), 0x3000u);
  vm_regs.sp = 0xD000;
  // A y of 2.5 stops pow, but the image was stored before the stop and stays readable in memory.
  // It differs from the one for y = 3 by bit 0x20, the inexact flag of an x87 status word.
  capture_fault([&] { call_pow(2.0, 2.5); });
  EXPECT_EQ(vm_read16(vm_stack_ptr(0xCFEA - 10)), 0x3020u);
}

TEST_F(RtFloat, StoppingRoutinesStopAtTheirOwnEntry) {
  struct Case {
    void (*routine)(uint32_t);
    uint32_t address;
    const char* detail;
  } cases[] = {
      {rt16::__TrimTrailingZerosAndPoint, 0x100001FE, "__TrimTrailingZerosAndPoint (only __realcvt calls it)"},
      {rt16::__realcvt, 0x10000221, "__realcvt (printf e/f/g)"},
      {rt16::__xcvt, 0x10000754, "__xcvt"},
      {rt16::__StoreFourBCDDigits, 0x1000096A, "__StoreFourBCDDigits (only __xcvt reaches it)"},
      {rt16::__StorePackedBCD, 0x10000988, "__StorePackedBCD"},
      {rt16::__LogCore, 0x10000C03, "__LogCore"},
      {rt16::__ExpCore, 0x10000C7D, "__ExpCore"},
      {rt16::__Pow10Core, 0x10000D56, "__Pow10Core"},
      {rt16::__ExpForPow, 0x10000E5A, "__ExpForPow"},
      {rt16::_matherr, 0x10001056, "_matherr (pow's error paths)"},
  };
  for (const Case& c : cases) {
    const CapturedFault f = capture_fault([&] { c.routine(kRet); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported);
    EXPECT_EQ(f.address, c.address);
    EXPECT_EQ(f.message, std::string(kRtFloatNotExactPrefix) + c.detail);
  }
  // __pow10 does not stop by itself: it pushes the exponent and goes on to __Pow10Core, whose
  // address in the table above is the one reported. The fault leaves SP where it was, so vm_pop
  // finds the 3.
  const CapturedFault f = capture_fault([] { rt16::__pow10(kRet, 3); });
  EXPECT_EQ(f.address, 0x10000D56u);
  EXPECT_EQ(vm_pop(), 3);  // the exponent was pushed for the core
}

}  // namespace
