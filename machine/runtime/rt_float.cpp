// Floating-point operands in 16-bit memory and the runtime's floating routines. The memory forms
// are built and taken apart with ldexp and frexp rather than by reinterpreting host bits, so the
// results do not hinge on how the host treats unusual patterns; the floating library keeps only
// __ftol, matherr and the power-of-two pow, and stops wherever a host double could differ.
#include "machine/runtime/rt_float.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "machine/vm_fault.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"

namespace {

// Converts between host doubles and the 4, 8 and 10 byte formats in emulated memory, and builds
// the runtime's few floating routines on those conversions. Loading splits a pattern into sign,
// exponent and fraction, scales the magnitude and applies the sign last, which keeps negative
// zero. Storing reverses this through frexp. pow reads its operands from the emulated stack, tests
// every condition its exact path depends on and only then multiplies. Whatever falls outside ends
// in not_exact, which raises a fault and does not return.
double with_sign(double magnitude, bool negative) { return std::copysign(magnitude, negative ? -1.0 : 1.0); }

double quiet_nan(bool negative) { return with_sign(std::numeric_limits<double>::quiet_NaN(), negative); }

// 2^52 as the mantissa weight; every 52-bit fraction converts to a double exactly.
constexpr double kTwo52 = 4503599627370496.0;

// Callers rely on this not returning: the checks in pow simply fall through to code that assumes
// they passed.
[[noreturn]] void not_exact(uint32_t address, const char* message) {
  vm_fault(kVmFaultUnsupported, address, message);
}

}  // namespace

// ---- operand access ------------------------------------------------------------------------

double vm_f32_from_bits(uint32_t bits) {
  const bool negative = (bits >> 31) != 0;
  const uint32_t exponent = (bits >> 23) & 0xFFu;
  const uint32_t fraction = bits & 0x7FFFFFu;
  if (exponent == 0xFFu) return fraction ? quiet_nan(negative) : with_sign(INFINITY, negative);
  // A normal value gets its hidden bit back, and 150 is the bias 127 plus 23 fraction bits. For
  // 0x3FC00000 the exponent is 127 and the mantissa 0xC00000, so 12582912 times 2^-23 gives 1.5.
  // Exponent 0 has no hidden bit and covers zero as well.
  const double value = exponent
                           ? std::ldexp(static_cast<double>(fraction | 0x800000u), static_cast<int>(exponent) - 150)
                           : std::ldexp(static_cast<double>(fraction), -149);
  return with_sign(value, negative);
}

double vm_f64_from_bits(uint32_t lo, uint32_t hi) {
  const bool negative = (hi >> 31) != 0;
  const uint32_t exponent = (hi >> 20) & 0x7FFu;
  const uint32_t fraction_hi = hi & 0xFFFFFu;
  if (exponent == 0x7FFu) return (lo || fraction_hi) ? quiet_nan(negative) : with_sign(INFINITY, negative);
  // The 20 high and 32 low fraction bits make 52, so this sum is exact, and it stays exact with
  // 2^52 added.
  const double m = std::ldexp(static_cast<double>(fraction_hi), 32) + static_cast<double>(lo);
  const double value = exponent ? std::ldexp(m + kTwo52, static_cast<int>(exponent) - 1075) : std::ldexp(m, -1074);
  return with_sign(value, negative);
}

double vm_load_f32(FarPtr p) { return vm_f32_from_bits(vm_read32(p)); }

double vm_load_f64(FarPtr p) { return vm_f64_from_bits(vm_read32(p), vm_read32(vm_far_add(p, 4))); }

double vm_load_f80(FarPtr p) {
  const uint32_t lo = vm_read32(p);
  const uint32_t hi = vm_read32(vm_far_add(p, 4));
  const uint32_t se = vm_read16(vm_far_add(p, 8));
  const bool negative = (se & 0x8000u) != 0;
  const uint32_t exponent = se & 0x7FFFu;
  // The mask drops the explicit integer bit of the extended format, which is set in an ordinary
  // infinity and must not make it a NaN.
  if (exponent == 0x7FFFu) return (lo || (hi & 0x7FFFFFFFu)) ? quiet_nan(negative) : with_sign(INFINITY, negative);
  // The integer bit is stored, so none is added here. 16414 is the bias 16383 plus the 31 places
  // below the top bit of hi: 1.0 has hi 0x80000000 and exponent 16383, giving 2^31 times 2^-31.
  // Exponent 0 shares the scale of exponent 1.
  const int e = exponent ? static_cast<int>(exponent) - 16414 : -16413;
  // The one rounding step: the two exact halves are added in double arithmetic.
  const double value = std::ldexp(static_cast<double>(hi), e) + std::ldexp(static_cast<double>(lo), e - 32);
  return with_sign(value, negative);
}

void vm_f64_split(double x, uint32_t* lo, uint32_t* hi) {
  const uint32_t sign = std::signbit(x) ? 0x80000000u : 0u;
  if (std::isnan(x)) {
    *hi = sign | 0x7FF80000u;
    *lo = 0;
    return;
  }
  if (std::isinf(x)) {
    *hi = sign | 0x7FF00000u;
    *lo = 0;
    return;
  }
  // Negative zero also compares equal to 0.0; its sign survives because it was taken with signbit
  // beforehand.
  if (x == 0.0) {
    *hi = sign;
    *lo = 0;
    return;
  }
  int e = 0;
  const double m = std::frexp(std::fabs(x), &e);
  uint64_t fraction;
  uint32_t field;
  // frexp returns a mantissa from 0.5 up to 1, so the smallest normal double, 2^-1022, has e =
  // -1021. Anything lower is subnormal, and scaling by 2^1074 turns it into its integer fraction.
  if (e <= -1022) {
    fraction = static_cast<uint64_t>(std::ldexp(std::fabs(x), 1074));
    field = 0;
  } else {
    // Subtracting 2^52 removes the hidden bit. For 1.5, m is 0.75 and e is 1: the fraction becomes
    // 2^51 and the field 1023, so the high word is 0x3FF80000.
    fraction = static_cast<uint64_t>(std::ldexp(m, 53) - kTwo52);
    field = static_cast<uint32_t>(e + 1022);
  }
  *hi = sign | field << 20 | static_cast<uint32_t>(fraction >> 32);
  *lo = static_cast<uint32_t>(fraction);
}

void vm_store_f64(FarPtr p, double x) {
  uint32_t lo = 0, hi = 0;
  vm_f64_split(x, &lo, &hi);
  vm_write32(p, lo);
  vm_write32(vm_far_add(p, 4), hi);
}

void vm_store_f80(FarPtr p, double x) {
  const uint32_t sign = std::signbit(x) ? 0x8000u : 0u;
  uint32_t lo = 0, hi = 0, exponent = 0;
  if (std::isnan(x)) {
    hi = 0xC0000000u;
    exponent = 0x7FFFu;
  } else if (std::isinf(x)) {
    hi = 0x80000000u;
    exponent = 0x7FFFu;
  } else if (x != 0.0) {
    int e = 0;
    // m32 lies from 2^31 up to 2^32, so the top bit of hi, the format's integer bit, is set for
    // every nonzero finite value. The 21 bits that remain of the double fit exactly into lo.
    const double m32 = std::ldexp(std::frexp(std::fabs(x), &e), 32);
    hi = static_cast<uint32_t>(m32);
    lo = static_cast<uint32_t>(std::ldexp(m32 - hi, 32));
    exponent = static_cast<uint32_t>(e + 16382);  // subnormal doubles become normal extended values
  }
  vm_write32(p, lo);
  vm_write32(vm_far_add(p, 4), hi);
  vm_write16(vm_far_add(p, 8), sign | exponent);
}

namespace rt16 {

// ---- __ftol, matherr, __pow10 --------------------------------------------------------------

uint32_t __ftol(uint32_t ret, double value) {
  const uint16_t bp = fr_enter(VM_FN(__ftol), ret);
  const FarPtr control = vm_stack_ptr(bp - 2u);
  vm_write16(control, 0x037F);
  vm_write8(vm_far_add(control, 1), vm_read8(vm_far_add(control, 1)) | 0x0Cu);  // round toward zero

  // The integer-indefinite value for NaN and for magnitudes the 64-bit store cannot hold.
  uint64_t bits = 0x8000000000000000ull;
  // The upper bound is excluded and the lower included because int64_t holds -2^63 but not 2^63; a
  // cast outside that range would be undefined.
  if (!std::isnan(value) && value < 9223372036854775808.0 && value >= -9223372036854775808.0)
    bits = static_cast<uint64_t>(static_cast<int64_t>(std::trunc(value)));
  const FarPtr store = vm_stack_ptr(bp - 10u);
  vm_write32(store, static_cast<uint32_t>(bits));
  vm_write32(vm_far_add(store, 4), static_cast<uint32_t>(bits >> 32));
  vm_write8(vm_far_add(control, 1), 0x03);

  // Only the low half of the 64-bit store is returned: 4294967297.0 gives 1, -1.9 gives
  // 0xFFFFFFFF, and NaN gives 0.
  vm_regs.ax = static_cast<uint16_t>(vm_read16(store));
  vm_regs.dx = static_cast<uint16_t>(vm_read16(vm_far_add(store, 2)));
  fr_leave(VM_FN(__ftol), bp);
  return static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax;
}

uint32_t matherr(uint32_t ret, FarPtr e) {
  return fr_framed(VM_FN(matherr), ret, [&](uint16_t) {
    // By the library's convention 1 means the error was dealt with and 0 leaves it to the caller;
    // types other than 4 and 5 give 0.
    const uint32_t type = vm_read16(e);
    uint16_t result = 0;
    if (type == 4) {  // underflow: the result becomes zero
      vm_store_f64(vm_far_add(e, 22), 0.0);
      result = 1;
    } else if (type == 5) {  // total loss of significance: accepted as it is
      result = 1;
    }
    vm_regs.ax = result;
    return result;
  });
}

void __pow10(uint32_t ret, int16_t exponent) {
  fr_enter(VM_FN(__pow10), ret);
  vm_push(static_cast<uint16_t>(exponent));
  // There is no fr_leave because __Pow10Core ends in a fault; the frame and the pushed exponent
  // stay as they are at the call.
  __Pow10Core(VM_FN(__pow10)->address);
}

// ---- pow -----------------------------------------------------------------------------------

double pow(uint32_t ret, double, double) {
  return fr_framed(VM_FN(pow), ret, [&](uint16_t bp) {
    // The native parameters go unused, so callers must have x and y on the emulated stack. Saved
    // BP and the far return address take 6 bytes, then x takes 8, which puts y at 14.
    const FarPtr x_at = vm_stack_ptr(bp + 6u);
    const FarPtr y_at = vm_stack_ptr(bp + 14u);
    vm_write8(vm_stack_ptr(bp - 11u), 0);

    const uint32_t x_top = vm_read16(vm_far_add(x_at, 6));
    const uint32_t x_exponent = (x_top >> 4) & 0x7FFu;
    if (x_exponent == 0) not_exact(0x10000F2B, "floating-point path not proven exact: pow with x zero or subnormal");
    if (x_exponent == 0x7FF) not_exact(0x10000EFE, "floating-point path not proven exact: pow with x infinite or NaN");

    const uint32_t y_top = vm_read16(vm_far_add(y_at, 6));
    const uint32_t y_exponent = (y_top >> 4) & 0x7FFu;
    double result = 1.0;
    if (y_exponent == 0x7FF) not_exact(0x10000EF8, "floating-point path not proven exact: pow with y infinite or NaN");
    // A y of zero, or one too small to have an exponent field, skips all this and leaves the
    // result at 1.0.
    if (y_exponent != 0) {
      const double x = vm_load_f64(x_at);
      const double y = vm_load_f64(y_at);
      const bool integral = std::floor(y) == y;
      vm_write16(vm_stack_ptr(bp - 10u), integral ? 0x3000 : 0x3020);
      if (!integral) not_exact(0x10000F90, "floating-point path not proven exact: pow with y not an integer");

      // For an integral y this is the position of its highest set bit, 1 for y = 3. A nonzero
      // integer is at least 1 in magnitude, so the subtraction cannot go below zero.
      const uint16_t t = static_cast<uint16_t>(y_exponent - 1023u);
      if (t >= 63) not_exact(0x10000FE2, "floating-point path not proven exact: pow with |y| >= 2^63");
      if (t >= 12) not_exact(0x10000FEB, "floating-point path not proven exact: pow with |y| >= 2^12");

      // The 16-bit code's shortcut keeps x's exponent (times 32, with the top mantissa bits) in one
      // word; it must survive the shift by the bits of y that are about to be used.
      const int16_t u = static_cast<int16_t>(((x_top << 1) - 0x7FE0u) & 0xFFFFu);
      const uint32_t s = (t + 1u) & 15u;
      // Shifting left and back must restore u. With x = 2, u is 32, and for y = 3 the shift is 2:
      // 128 returns to 32. With x = 2^1000, u is 32000, overflows the word and is refused.
      const int16_t shifted = static_cast<int16_t>((static_cast<uint32_t>(static_cast<uint16_t>(u)) << s) & 0xFFFFu);
      if ((shifted >> s) != u)
        not_exact(0x10000FEB, "floating-point path not proven exact: pow fast-path guard failed");

      uint32_t x_lo = 0, x_hi = 0;
      vm_f64_split(x, &x_lo, &x_hi);
      const int32_t k = static_cast<int32_t>(x_exponent) - 1023;
      // The range 0 to 2044 keeps the result's exponent within -1022 and 1022, so both the power
      // and its reciprocal are normal doubles. The mantissa test ignores the sign, so x = -2 is
      // accepted.
      const int32_t scaled = k * static_cast<int32_t>(std::fabs(y)) + 1022;
      if (x_lo != 0 || (x_hi & 0xFFFFFu) != 0 || scaled < 0 || scaled > 2044)
        not_exact(0x1000101B,
                  "floating-point path not proven exact: pow square and multiply with an x that is not a power of two "
                  "or a result out of range");

      // Powers of two within range: every product below is exact.
      uint32_t y_lo = 0, y_hi = 0;
      vm_f64_split(y, &y_lo, &y_hi);
      // The top 16 fraction bits of y are enough, since t is below 12 and the loop reads t of
      // them.
      uint32_t m = ((y_hi & 0xFFFFFu) >> 4) & 0xFFFFu;
      // Starting from x accounts for y's leading one bit; each further bit squares, and multiplies
      // by x if set. For 2 to the power 5, binary 101, the result runs 2, 4, 16, 32.
      result = x;
      for (uint32_t i = 0; i < t; ++i) {
        result *= result;
        if (m & 0x8000u) result *= x;
        m = (m << 1) & 0xFFFFu;
      }
      if (y < 0) result = 1.0 / result;
    }
    return result;
  });
}

// ---- routines that only stop ---------------------------------------------------------------

#define RT_FLOAT_STOP(name, address, detail)                                                 \
  void name(uint32_t) {                                                                      \
    not_exact(address, "floating-point path not proven exact: " detail);                     \
  }
// These stubs enter no frame and set no result; each raises the fault with its own address, which
// tells the stops apart.
RT_FLOAT_STOP(__TrimTrailingZerosAndPoint, 0x100001FE, "__TrimTrailingZerosAndPoint (only __realcvt calls it)")
RT_FLOAT_STOP(__realcvt, 0x10000221, "__realcvt (printf e/f/g)")
RT_FLOAT_STOP(__xcvt, 0x10000754, "__xcvt")
RT_FLOAT_STOP(__StoreFourBCDDigits, 0x1000096A, "__StoreFourBCDDigits (only __xcvt reaches it)")
RT_FLOAT_STOP(__StorePackedBCD, 0x10000988, "__StorePackedBCD")
RT_FLOAT_STOP(__LogCore, 0x10000C03, "__LogCore")
RT_FLOAT_STOP(__ExpCore, 0x10000C7D, "__ExpCore")
RT_FLOAT_STOP(__Pow10Core, 0x10000D56, "__Pow10Core")
RT_FLOAT_STOP(__ExpForPow, 0x10000E5A, "__ExpForPow")
RT_FLOAT_STOP(_matherr, 0x10001056, "_matherr (pow's error paths)")
#undef RT_FLOAT_STOP

}  // namespace rt16
