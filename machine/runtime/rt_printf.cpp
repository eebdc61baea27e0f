// The format engine __vprinter with its six frameless internal routines, its one putter
// __strputn, and sprintf. The engine's output buffer and conversion buffer live in its frame on
// the emulated stack, because the putter receives the buffer's far address; the rest of its
// state (flags, width, precision, argument pointer) is held natively.
#include "machine/runtime/rt_printf.h"

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_float.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "machine/vm_strops.h"

namespace rt16 {

namespace {
// Calls from the engine and sprintf pass their own entry as the 16-bit return address: the
// instruction addresses inside segment 1000 are not kept.
constexpr uint32_t kPutHexDigitAt = 0x100019D0;

// Frame of __vprinter below BP: the 80-byte output buffer, then the conversion buffer (a sign
// character and what __longtoa or the hex routines write, with room to spare).
constexpr uint16_t kOutputBelowBp = 0x50;
constexpr uint16_t kConversionBelowBp = 0x74;

// Per-conversion flags.
constexpr uint16_t kAlternate = 0x0001;
constexpr uint16_t kLeft = 0x0002;
constexpr uint16_t kNonzero = 0x0004;
constexpr uint16_t kZeroPad = 0x0008;
constexpr uint16_t kLong = 0x0010;
constexpr uint16_t kFarArgs = 0x0020;
constexpr uint16_t kPrefix = 0x0040;
constexpr uint16_t kLongDouble = 0x0100;

FarPtr ds(uint32_t offset) { return vm_far(kVmDataSelector, offset); }

struct Printer {
  uint16_t bp;
  uint16_t putter;
  FarPtr putter_arg;
  uint16_t arg;       // argument pointer, an offset in DGROUP
  uint16_t out;       // next free byte of the output buffer
  uint16_t free;      // bytes left in it
  uint16_t total;     // characters handed to the putter
  bool failed;        // a putter call returned 0
};

// The internal routines are entered without a frame: the caller pushes its near return address
// and pops it afterwards.
void enter_internal() { vm_push(VM_FROM(__vprinter) & 0xFFFFu); }
void leave_internal() { vm_pop(); }

// VprinterFlushChunk: the buffered characters to the putter.
void flush_chunk(Printer& pr) {
  enter_internal();
  if (pr.putter != kRtStrputnOffset)
    vm_fault(kVmFaultBadCall, vm_far(0x1000, pr.putter), "__vprinter putter is not __strputn");
  const uint16_t length = static_cast<uint16_t>(kRtPrintfChunk - pr.free);
  const FarPtr source = ds(pr.bp - kOutputBelowBp);
  if ((rt_call_callee_pops(__strputn, VM_FROM(__vprinter), pr.putter_arg, length, source) & 0xFFFFu) == 0)
    pr.failed = true;
  pr.free = kRtPrintfChunk;
  pr.total = static_cast<uint16_t>(pr.total + length);
  pr.out = static_cast<uint16_t>(pr.bp - kOutputBelowBp);
  leave_internal();
}

// VprinterPutChar: AL into the output buffer, flushing it when full.
void put_char(Printer& pr, uint32_t c) {
  vm_set_al(c);
  enter_internal();
  vm_write8(ds(pr.out), vm_regs.ax & 0xFFu);
  pr.out = static_cast<uint16_t>(pr.out + 1);
  if (--pr.free == 0) flush_chunk(pr);
  leave_internal();
}

// VprinterStrlen: the length of the string at ES:DI into CX (a scan of at most 65535 bytes).
uint16_t string_length(FarPtr s) {
  vm_regs.es = vm_sel(s);
  vm_regs.di = vm_off(s);
  enter_internal();
  uint16_t count = 0xFFFF;
  FarPtr p = s;
  vm_repne_scasb(p, 0, count);
  vm_regs.cx = static_cast<uint16_t>(~count - 1u);
  leave_internal();
  return vm_regs.cx;
}

// VprinterPutHexDigit: the digit of AL at ES:DI, DI advancing.
void put_hex_digit() {
  enter_internal();
  const uint32_t al = vm_regs.ax & 0xFFu;
  if (al > 15) vm_fault(kVmFaultUnsupported, kPutHexDigitAt, "VprinterPutHexDigit: AL is not a nibble");
  vm_write8(vm_far(vm_regs.es, vm_regs.di), al < 10 ? '0' + al : 'A' + al - 10);
  vm_regs.di = static_cast<uint16_t>(vm_regs.di + 1);
  leave_internal();
}

// VprinterPutHexByte: two digits of AL.
void put_hex_byte() {
  enter_internal();
  const uint32_t al = vm_regs.ax & 0xFFu;
  vm_set_al(al >> 4);
  put_hex_digit();
  vm_set_al(al & 0x0Fu);
  put_hex_digit();
  leave_internal();
}

// VprinterPutHexWord: four digits of DX.
void put_hex_word() {
  enter_internal();
  vm_set_al(vm_regs.dx >> 8);
  put_hex_byte();
  vm_set_al(vm_regs.dx & 0xFFu);
  put_hex_byte();
  leave_internal();
}

uint16_t next_word(Printer& pr) {
  const uint16_t v = static_cast<uint16_t>(vm_read16(ds(pr.arg)));
  pr.arg = static_cast<uint16_t>(pr.arg + 2);
  return v;
}
uint32_t next_dword(Printer& pr) {
  const uint32_t lo = next_word(pr);
  return lo | static_cast<uint32_t>(next_word(pr)) << 16;
}
// A far pointer (offset word first) or, with the near modifier, an offset in DGROUP.
FarPtr next_pointer(Printer& pr, uint16_t flags) { return (flags & kFarArgs) ? next_dword(pr) : ds(next_word(pr)); }

struct Field {
  FarPtr text;
  int32_t length;
  int32_t zeros;
  int32_t width;
  uint16_t flags;
  uint32_t conversion;
};

void put_field(Printer& pr, Field f) {
  int32_t n = f.length, w = f.width, z = f.zeros;
  if ((f.flags & kAlternate) && (f.flags & kNonzero)) {
    if (f.conversion == 'o') {
      if (z < 1) z = 1;
    } else if (f.conversion == 'x' || f.conversion == 'X') {
      f.flags |= kPrefix;
      w -= 2;
      z = z < 2 ? 0 : z - 2;
    }
  }
  n += z;
  if (!(f.flags & kLeft)) {
    for (; n < w; --w) put_char(pr, ' ');
  }
  if (f.flags & kPrefix) {
    put_char(pr, '0');
    put_char(pr, f.conversion);
  }
  FarPtr s = f.text;
  if (z > 0) {
    w -= z;
    n -= z;
    const uint32_t first = vm_read8(s);
    if (first == '-' || first == ' ' || first == '+') {
      put_char(pr, first);
      s = vm_far_add(s, 1);
      --w;
      --n;
    }
    for (int32_t i = 0; i < z; ++i) put_char(pr, '0');
  }
  for (int32_t i = 0; i < n; ++i, s = vm_far_add(s, 1)) put_char(pr, vm_read8(s));
  w -= n;
  for (; w >= 1; --w) put_char(pr, ' ');
}

// Integer and pointer conversions: digits into the conversion buffer (one byte left free in
// front for a sign character), then the leading-zero count and the sign.
void put_number(Printer& pr, uint32_t cls, uint32_t conversion, uint16_t flags, int16_t width, int16_t precision,
                uint32_t sign) {
  const uint16_t conv = static_cast<uint16_t>(pr.bp - kConversionBelowBp);
  const FarPtr digits = ds(conv + 1u);
  const bool is_pointer = cls == kRtPfPointer;
  if (is_pointer) {
    vm_regs.es = kVmDataSelector;
    vm_regs.di = static_cast<uint16_t>(conv + 1u);
    if (flags & kFarArgs) {
      const uint32_t p = next_dword(pr);
      vm_regs.dx = static_cast<uint16_t>(p >> 16);
      put_hex_word();
      vm_write8(vm_far(vm_regs.es, vm_regs.di), ':');
      vm_regs.di = static_cast<uint16_t>(vm_regs.di + 1);
      vm_regs.dx = static_cast<uint16_t>(p);
    } else {
      vm_regs.dx = next_word(pr);
    }
    put_hex_word();
    vm_write8(vm_far(vm_regs.es, vm_regs.di), 0);
    flags = static_cast<uint16_t>(flags & ~kNonzero);  // the alternate flag has no effect
  } else {
    uint32_t radix = 10, letter = 'a';
    if (cls == kRtPfOctal) radix = 8;
    if (cls == kRtPfHex) {
      radix = 16;
      letter = conversion - 0x17;
    }
    uint32_t value;
    if (flags & kLong) {
      value = next_dword(pr);
    } else {
      const uint16_t w = next_word(pr);
      value = cls == kRtPfSigned ? static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(w))) : w;
    }
    if (value != 0) flags |= kNonzero;
    if (value == 0 && precision == 0) {
      vm_write8(digits, 0);
    } else {
      rt_call_longtoa(VM_FROM(__vprinter), value, digits, static_cast<uint16_t>(radix), cls == kRtPfSigned ? 1 : 0,
                      static_cast<uint16_t>(letter));
    }
  }

  FarPtr text = digits;
  int32_t length = string_length(digits);
  const bool negative = vm_read8(digits) == '-';
  // A precision is given when it is not negative; a negative one from '*' counts as none.
  const bool precision_given = precision >= 0;
  int32_t target = -1;
  if (!is_pointer && precision_given) target = precision;
  else if ((flags & kZeroPad) && width > 0) target = width;
  int32_t zeros = 0;
  if (target >= 0 && target - (length - (negative ? 1 : 0)) > 0) zeros = target - (length - (negative ? 1 : 0));
  bool signed_text = negative;
  if (!negative && sign != 0) {
    text = ds(conv);
    vm_write8(text, sign);
    ++length;
    signed_text = true;
  }
  if (signed_text && zeros > 0 && !precision_given) --zeros;
  put_field(pr, Field{text, length, zeros, width, flags, conversion});
}

[[noreturn]] void floating_conversion() {
  const uint16_t vector = static_cast<uint16_t>(vm_read16(ds(kRtRealcvtVectorOffset)));
  if (vector != kRtRealcvtEntry)
    vm_fault(kVmFaultBadCall, vm_far(0x1000, vector),
             "g_realcvtVector does not hold a segment-1000 routine of rt's table");
  __realcvt(VM_FROM(__vprinter));
}

// One conversion after its '%': false when it is invalid.
bool conversion(Printer& pr, FarPtr& f) {
  uint16_t flags = kFarArgs;
  int16_t width = -1, precision = -1;
  uint32_t sign = 0;
  uint32_t state = 0;
  for (;;) {
    const uint32_t c = vm_read8(f);
    f = vm_far_add(f, 1);
    if (c < 32 || c > 127) return false;
    uint32_t cls = vm_read8(ds(kRtPrintfCharClassOffset + c - 32u));
    if (cls == kRtPfZero && state != 0) cls = kRtPfDigit;
    switch (cls) {
      case kRtPfSign:
        if (state != 0) return false;
        if (sign != '+') sign = c;
        break;
      case kRtPfAlternate:
        if (state != 0) return false;
        flags |= kAlternate;
        break;
      case kRtPfStar: {
        const auto v = static_cast<int16_t>(next_word(pr));
        if (state <= 1) {
          width = v;
          if (v < 0) {
            flags |= kLeft;
            width = static_cast<int16_t>(-v);
          }
          state = 3;
        } else if (state == 4) {
          precision = v;
          state = 5;
        } else {
          return false;
        }
        break;
      }
      case kRtPfLeft:
        if (state != 0) return false;
        flags |= kLeft;
        break;
      case kRtPfPoint:
        if (state > 3) return false;
        state = 4;
        precision = 0;
        break;
      case kRtPfDigit: {
        const int32_t d = static_cast<int32_t>(c) - '0';
        if (state <= 2) {
          state = 2;
          width = static_cast<int16_t>(width == -1 ? d : width * 10 + d);
        } else if (state == 4) {
          precision = static_cast<int16_t>(precision * 10 + d);
        } else {
          return false;
        }
        break;
      }
      case kRtPfLong:
        flags |= kLong;
        state = 5;
        break;
      case kRtPfLongDouble:
        flags = static_cast<uint16_t>((flags | kLongDouble) & ~kLong);
        state = 5;
        break;
      case kRtPfShort:
        flags = static_cast<uint16_t>(flags & ~kLong);
        state = 5;
        break;
      case kRtPfZero:  // state 0 only: later it counted as a digit above
        if (!(flags & kLeft)) {
          flags |= kZeroPad;
          state = 1;
        }
        break;
      case kRtPfNear:
        flags = static_cast<uint16_t>(flags & ~kFarArgs);
        state = 5;
        break;
      case kRtPfFar:
        flags |= kFarArgs;
        state = 5;
        break;
      case kRtPfSigned:
      case kRtPfUnsigned:
      case kRtPfPointer:
        put_number(pr, cls, c, flags, width, precision, sign);
        return true;
      case kRtPfOctal:
      case kRtPfHex:
        put_number(pr, cls, c, flags, width, precision, 0);  // no sign character
        return true;
      case kRtPfFloat:
        floating_conversion();
      case kRtPfChar: {
        const uint16_t conv = static_cast<uint16_t>(pr.bp - kConversionBelowBp);
        vm_write8(ds(conv + 1u), next_word(pr) & 0xFFu);  // a NUL is printed too
        vm_write8(ds(conv + 2u), 0);
        put_field(pr, Field{ds(conv + 1u), 1, 0, width, flags, c});
        return true;
      }
      case kRtPfString: {
        FarPtr s = next_pointer(pr, flags);
        if ((flags & kFarArgs) ? s == 0 : vm_off(s) == 0) s = ds(kRtPrintfNullStrOffset);
        int32_t length = string_length(s);
        if (static_cast<uint16_t>(precision) < length) length = static_cast<uint16_t>(precision);
        put_field(pr, Field{s, length, 0, width, flags, c});
        return true;
      }
      case kRtPfCount: {
        const FarPtr p = next_pointer(pr, flags);
        vm_write16(p, pr.total + (kRtPrintfChunk - pr.free));
        if (flags & kLong) vm_write16(vm_far_add(p, 2), 0);
        return true;
      }
      default:
        return false;
    }
  }
}
}  // namespace

uint32_t __vprinter(uint32_t ret, uint16_t arg_pointer, FarPtr format, FarPtr putter_arg, uint16_t putter) {
  return fr_framed(VM_FN(__vprinter), ret, [&](uint16_t bp) {
    Printer pr{bp, putter, putter_arg, arg_pointer, static_cast<uint16_t>(bp - kOutputBelowBp), kRtPrintfChunk, 0,
               false};
    FarPtr f = format;
    for (;;) {
      const uint32_t c = vm_read8(f);
      f = vm_far_add(f, 1);
      if (c == 0) break;
      if (c != '%') {
        put_char(pr, c);
        continue;
      }
      if (vm_read8(f) == '%') {
        f = vm_far_add(f, 1);
        put_char(pr, '%');
        continue;
      }
      const FarPtr after = f;
      if (!conversion(pr, f)) {
        // An invalid conversion: the '%' and everything after it, literally; then the end.
        put_char(pr, '%');
        for (FarPtr p = after; vm_read8(p) != 0; p = vm_far_add(p, 1)) put_char(pr, vm_read8(p));
        break;
      }
    }
    if (pr.free != kRtPrintfChunk) flush_chunk(pr);
    vm_regs.ax = pr.failed ? 0xFFFF : pr.total;
    const uint32_t result = vm_regs.ax;
    return result;
  });
}

uint32_t __strputn(uint32_t ret, FarPtr destination, uint16_t count, FarPtr source) {
  return fr_framed(VM_FN(__strputn), ret, [&](uint16_t) {
    const FarPtr target = vm_read32(destination);
    rt_call_memcpy(VM_FROM(__strputn), target, source, count);
    const FarPtr end = vm_far_add(target, count);
    vm_write16(destination, vm_off(end));
    vm_write8(end, 0);
    vm_regs.ax = count;
    return count;
  });
}

uint32_t sprintf(uint32_t ret, FarPtr buffer, FarPtr format) {
  return fr_framed(VM_FN(sprintf), ret, [&](uint16_t bp) {
    vm_write8(buffer, 0);
    // The variadic arguments follow the format in this frame; the putter advances the buffer
    // argument's own slot.
    const uint16_t arguments = static_cast<uint16_t>(bp + 14u);
    const FarPtr buffer_slot = vm_far(kVmDataSelector, bp + 6u);
    const uint32_t result =
        rt_call_callee_pops(__vprinter, VM_FROM(sprintf), arguments, format, buffer_slot, kRtStrputnOffset);
    return result;
  });
}

}  // namespace rt16
