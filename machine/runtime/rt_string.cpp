// The runtime's string functions, qsort with its partition helper and element exchange, and the
// signed/unsigned 32-bit division helper qsort sizes its partitions with. Every compare and
// exchange of qsort is a call through the emulated stack in the 16-bit program's order, because
// that order decides where equal elements end up.
#include "machine/runtime/rt_string.h"

#include "machine/runtime/rt_call.h"
#include "machine/runtime/rt_mem.h"
#include "machine/vm_callthru.h"
#include "machine/vm_fault.h"
#include "machine/vm_frame.h"
#include "machine/vm_regs.h"
#include "machine/vm_strops.h"

namespace rt16 {

namespace {
constexpr uint32_t kLongDivByZeroAt = 0x100014C4;

// The length as REPNE SCASB with CX = FFFF and NOT CX, DEC CX give it: a scan that meets no NUL
// in 65535 bytes stops there and gives FFFE.
uint16_t scan_length(FarPtr s) {
  uint16_t count = 0xFFFF;
  vm_repne_scasb(s, 0, count);
  return static_cast<uint16_t>(~count - 1u);
}

// Byte by byte, forward.
void copy_bytes(FarPtr dst, FarPtr src, uint32_t n) { vm_copy_far(dst, src, n); }

// REPE CMPSB over count bytes (at least one): the difference of the last bytes compared.
int16_t compare_bytes(FarPtr a, FarPtr b, uint16_t count) {
  vm_repe_cmpsb(a, b, count);
  const int32_t last_a = static_cast<int32_t>(vm_read8(vm_far_add(a, 0xFFFFu)));
  const int32_t last_b = static_cast<int32_t>(vm_read8(vm_far_add(b, 0xFFFFu)));
  return static_cast<int16_t>(last_a - last_b);
}

uint8_t fold_upper(uint32_t c) { return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c); }

// qsort's compare and exchange, each a call as the 16-bit code makes it.
int16_t qsort_compare(uint16_t sel, uint16_t p, uint16_t q) {
  rt_push_args(vm_far(sel, p), vm_far(sel, q));
  const uint32_t r = vm_call_compare(vm_read32(vm_far(kVmDataSelector, kRtQsortCompareOffset)), VM_FROM(_qSortHelp),
                                     vm_far(sel, p), vm_far(sel, q));
  vm_sp_add(8);
  return static_cast<int16_t>(r & 0xFFFFu);
}

void qsort_exchange(uint16_t sel, uint16_t p, uint16_t q) {
  rt_call_callee_pops(_qsortExchange, VM_FROM(_qSortHelp), vm_far(sel, p), vm_far(sel, q));
}

void qsort_help(uint16_t count, FarPtr base) { rt_call_callee_pops(_qSortHelp, VM_FROM(_qSortHelp), count, base); }

// A partition size: the 16-bit offset difference divided by the width. The 16-bit code
// sign-extends the difference, which hands the comparator addresses past the end of an array of
// 32 KiB or more; such arrays take it unsigned, smaller ones keep the sign extension. The
// division's flags come in a register, not on the stack.
uint16_t partition_count(uint16_t difference, uint16_t width, bool large_array) {
  const uint32_t dividend = large_array ? difference
                                        : static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(difference)));
  rt_push_args(dividend, static_cast<uint32_t>(width));
  return static_cast<uint16_t>(__NearLongDiv(VM_FROM(_qSortHelp), dividend, width, 0));
}
}  // namespace

uint32_t strlen(uint32_t ret, FarPtr s) {
  return fr_framed(VM_FN(strlen), ret, [&](uint16_t) {
    const uint32_t result = rt_set_ax(s == 0 ? 0 : scan_length(s));
    return result;
  });
}

uint32_t strcpy(uint32_t ret, FarPtr destination, FarPtr source) {
  return fr_framed(VM_FN(strcpy), ret, [&](uint16_t) {
    copy_bytes(destination, source, scan_length(source) + 1u);
    rt_set_dx_ax(destination);
    return destination;
  });
}

uint32_t strcat(uint32_t ret, FarPtr destination, FarPtr source) {
  return fr_framed(VM_FN(strcat), ret, [&](uint16_t) {
    const FarPtr end = vm_far_add(destination, scan_length(destination));
    copy_bytes(end, source, scan_length(source) + 1u);
    rt_set_dx_ax(destination);
    return destination;
  });
}

uint32_t stpcpy(uint32_t ret, FarPtr destination, FarPtr source) {
  return fr_framed(VM_FN(stpcpy), ret, [&](uint16_t) {
    const uint16_t length = static_cast<uint16_t>(rt_call_strlen(VM_FROM(stpcpy), source));
    rt_call_memcpy(VM_FROM(stpcpy), destination, source, static_cast<uint16_t>(length + 1u));
    const uint32_t result = rt_set_dx_ax(vm_far_add(destination, length));
    return result;
  });
}

uint32_t strncpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t n) {
  return fr_framed(VM_FN(strncpy), ret, [&](uint16_t) {
    FarPtr p = source;
    uint16_t left = n;
    vm_repne_scasb(p, 0, left);
    const uint32_t copied = n - left;  // the bytes of source up to and including its NUL, at most n
    copy_bytes(destination, source, copied);
    vm_fill_far(vm_far_add(destination, copied), 0, left);
    rt_set_dx_ax(destination);
    return destination;
  });
}

uint32_t strcmp(uint32_t ret, FarPtr s1, FarPtr s2) {
  return fr_framed(VM_FN(strcmp), ret, [&](uint16_t) {
    const uint32_t result = rt_set_ax(static_cast<uint16_t>(compare_bytes(s1, s2, scan_length(s2) + 1u)));
    return result;
  });
}

uint32_t strncmp(uint32_t ret, FarPtr s1, FarPtr s2, uint16_t n) {
  return fr_framed(VM_FN(strncmp), ret, [&](uint16_t) {
    int16_t diff = 0;
    if (n != 0) {
      FarPtr p = s2;
      uint16_t left = n;
      vm_repne_scasb(p, 0, left);
      diff = compare_bytes(s1, s2, static_cast<uint16_t>(n - left));
    }
    const uint32_t result = rt_set_ax(static_cast<uint16_t>(diff));
    return result;
  });
}

uint32_t stricmp(uint32_t ret, FarPtr s1, FarPtr s2) {
  return fr_framed(VM_FN(stricmp), ret, [&](uint16_t) {
    // After 65536 equal bytes both pointers are back where they began: the 16-bit walk would
    // never end.
    const FarPtr first = s1;
    uint32_t step = 0;
    int32_t diff = 0;
    for (;; ++step) {
      if (step > 0xFFFFu)
        vm_fault(kVmFaultUnsupported, first, "stricmp: no NUL or difference in the strings' segments");
      const uint32_t a = vm_read8(s1), b = vm_read8(s2);
      if (a == 0) {
        diff = -static_cast<int32_t>(b);
        break;
      }
      if (a != b && fold_upper(a) != fold_upper(b)) {
        diff = static_cast<int32_t>(fold_upper(a)) - fold_upper(b);
        break;
      }
      s1 = vm_far_add(s1, 1);
      s2 = vm_far_add(s2, 1);
    }
    const uint32_t result = rt_set_ax(static_cast<uint16_t>(diff));
    return result;
  });
}

uint32_t strrchr(uint32_t ret, FarPtr s, uint16_t c) {
  return fr_framed(VM_FN(strrchr), ret, [&](uint16_t) {
    const uint32_t positions = scan_length(s) + 1u;
    FarPtr p = vm_far_add(s, positions - 1);
    FarPtr found = 0;
    for (uint32_t i = 0; i < positions; ++i, p = vm_far_add(p, 0xFFFFu)) {
      if (vm_read8(p) == (c & 0xFFu)) {
        found = p;
        break;
      }
    }
    rt_set_dx_ax(found);
    return found;
  });
}

uint32_t strstr(uint32_t ret, FarPtr s1, FarPtr s2) {
  return fr_framed(VM_FN(strstr), ret, [&](uint16_t) {
    const uint32_t length2 = scan_length(s2);
    FarPtr found = s1;
    if (length2 != 0) {
      found = 0;
      const uint32_t length1 = scan_length(s1);
      for (uint32_t i = 0; found == 0 && i + length2 <= length1; ++i) {
        const FarPtr p = vm_far_add(s1, i);
        uint32_t j = 0;
        while (j < length2 && vm_read8(vm_far_add(p, j)) == vm_read8(vm_far_add(s2, j))) ++j;
        if (j == length2) found = p;
      }
    }
    rt_set_dx_ax(found);
    return found;
  });
}

uint32_t qsort(uint32_t ret, FarPtr base, uint16_t count, uint16_t width, FarPtr compare) {
  return fr_framed(VM_FN(qsort), ret, [&](uint16_t) {
    vm_write16(vm_far(kVmDataSelector, kRtQsortWidthOffset), width);
    if (width != 0) {
      vm_write32(vm_far(kVmDataSelector, kRtQsortCompareOffset), compare);
      qsort_help(count, base);
    }
  });
}

// Pointers are offsets in base's segment; every pointer compare is unsigned and every step
// wraps at 64 KiB, as in the 16-bit code.
uint32_t _qSortHelp(uint32_t ret, uint16_t count, FarPtr base) {
  const uint16_t bp = fr_enter(VM_FN(_qSortHelp), ret);
  const uint16_t sel = vm_sel(base);
  const uint16_t w = rt_dgroup_word(kRtQsortWidthOffset);
  uint16_t n = count;
  uint16_t b = vm_off(base);
  const auto at = [w](uint32_t p, uint32_t k) { return static_cast<uint16_t>(p + k * w); };
  while (n > 2) {
    uint16_t right = at(b, n - 1u);
    const uint16_t mid = at(b, n / 2u);
    // Median of three: the pivot ends at base.
    if (qsort_compare(sel, mid, right) > 0) qsort_exchange(sel, mid, right);
    if (qsort_compare(sel, mid, b) > 0) qsort_exchange(sel, mid, b);
    else if (qsort_compare(sel, b, right) > 0) qsort_exchange(sel, b, right);
    if (n == 3) {
      qsort_exchange(sel, b, mid);
      break;
    }
    uint16_t left = at(b, 1), pivot_end = at(b, 1);
    for (;;) {
      const int16_t r = qsort_compare(sel, left, b);
      if (r > 0) {
        while (left < right) {
          const int16_t s = qsort_compare(sel, b, right);
          if (s >= 0) {
            qsort_exchange(sel, left, right);
            if (s != 0) {
              left = at(left, 1);
              right = static_cast<uint16_t>(right - w);
            }
            break;
          }
          right = static_cast<uint16_t>(right - w);
        }
        if (left >= right) break;
        continue;
      }
      if (r == 0) {
        // Elements equal to the pivot gather at the front, behind it.
        qsort_exchange(sel, left, pivot_end);
        pivot_end = at(pivot_end, 1);
      }
      if (left >= right) break;
      left = at(left, 1);
    }
    if (qsort_compare(sel, left, b) <= 0) left = at(left, 1);
    // ... and move to the middle.
    for (uint16_t p = b, q = static_cast<uint16_t>(left - w); p < pivot_end && q >= pivot_end;
         p = at(p, 1), q = static_cast<uint16_t>(q - w))
      qsort_exchange(sel, p, q);
    const bool large = static_cast<uint32_t>(n) * w >= 0x8000u;
    const uint16_t lower = partition_count(static_cast<uint16_t>(left - pivot_end), w, large);
    const uint16_t upper = partition_count(static_cast<uint16_t>(at(b, n) - left), w, large);
    // The smaller side recurses, the larger one loops.
    if (upper < lower) {
      qsort_help(upper, vm_far(sel, left));
      n = lower;
    } else {
      qsort_help(lower, vm_far(sel, b));
      b = left;
      n = upper;
    }
  }
  if (n == 2 && qsort_compare(sel, b, at(b, 1)) > 0) qsort_exchange(sel, b, at(b, 1));
  fr_leave(VM_FN(_qSortHelp), bp);
  return vm_regs.ax;
}

uint32_t _qsortExchange(uint32_t ret, FarPtr a, FarPtr b) {
  return fr_framed(VM_FN(_qsortExchange), ret, [&](uint16_t) {
    const uint16_t width = rt_dgroup_word(kRtQsortWidthOffset);
    if (width & 1u) {
      const uint32_t x = vm_read8(a), y = vm_read8(b);
      vm_write8(a, y);
      vm_write8(b, x);
      a = vm_far_add(a, 1);
      b = vm_far_add(b, 1);
    }
    for (uint32_t i = width / 2u; i != 0; --i) {
      const uint32_t x = vm_read16(a), y = vm_read16(b);
      vm_write16(a, y);
      vm_write16(b, x);
      a = vm_far_add(a, 2);
      b = vm_far_add(b, 2);
    }
  });
}

uint32_t __NearLongDiv(uint32_t ret, uint32_t dividend, uint32_t divisor, uint16_t flags) {
  return fr_framed(VM_FN(__NearLongDiv), ret, [&](uint16_t) {
    if (divisor == 0) vm_fault(kVmFaultDivide, kLongDivByZeroAt, "long division by zero");
    uint32_t quotient, remainder;
    if (flags & kRtLongDivUnsigned) {
      quotient = dividend / divisor;
      remainder = dividend % divisor;
    } else {
      // On magnitudes: the quotient truncates toward zero, the remainder takes the dividend's sign.
      const bool negative_dividend = static_cast<int32_t>(dividend) < 0;
      const bool negative_divisor = static_cast<int32_t>(divisor) < 0;
      const uint32_t a = negative_dividend ? 0u - dividend : dividend;
      const uint32_t d = negative_divisor ? 0u - divisor : divisor;
      quotient = a / d;
      remainder = a % d;
      if (negative_dividend != negative_divisor) quotient = 0u - quotient;
      if (negative_dividend) remainder = 0u - remainder;
    }
    const uint32_t result = rt_set_dx_ax((flags & kRtLongDivRemainder) ? remainder : quotient);
    return result;
  });
}

uint32_t rt_call_strlen(uint32_t ret, FarPtr s) { return rt_call_caller_pops(strlen, ret, s); }
uint32_t rt_call_strcpy(uint32_t ret, FarPtr destination, FarPtr source) {
  return rt_call_caller_pops(strcpy, ret, destination, source);
}
uint32_t rt_call_stpcpy(uint32_t ret, FarPtr destination, FarPtr source) {
  return rt_call_caller_pops(stpcpy, ret, destination, source);
}
uint32_t rt_call_strcat(uint32_t ret, FarPtr destination, FarPtr source) {
  return rt_call_caller_pops(strcat, ret, destination, source);
}
uint32_t rt_call_strncpy(uint32_t ret, FarPtr destination, FarPtr source, uint16_t n) {
  return rt_call_caller_pops(strncpy, ret, destination, source, n);
}

}  // namespace rt16
