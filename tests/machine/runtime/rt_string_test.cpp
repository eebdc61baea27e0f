// The runtime's string functions (exact results, scans bounded by the segment), the long
// division helper, and qsort: every comparison a registered comparator sees, checked against an
// independent model of the partition steps for sorted, reversed, equal-key and mixed arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "machine/runtime/rt_string.h"
#include "machine/vm_callthru.h"
#include "support/rt_fixture.h"

namespace {

// Calls the emulated 16-bit runtime routines on memory in emulated segments and checks the
// returned value, registers, written bytes and captured faults. The string tests put their inputs
// at kTextArea and a little above it in the data segment, then go through rt_call. For qsort, a
// comparator registered at a far address records its calls in the global g_log, while QsortModel
// runs the same partition on a plain vector, and sort_and_check compares the two logs and the two
// results. Since g_log is shared, it has to be replaced before a sort with the base and width of
// the array about to be sorted.
class RtString : public RuntimeTest {
 protected:
  static FarPtr ds(uint16_t offset) { return vm_far(kVmDataSelector, offset); }
  // The low three bits of a selector are not part of its table index, so they are shifted out. The
  // result is a host pointer, and writes through it skip the limit check that selector-based
  // access gets.
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
};

// Drops the high word of the 32-bit call result before taking the sign: a low word of 0xFF9D reads
// as -99, whatever stands above it.
int16_t as_i16(uint32_t v) { return static_cast<int16_t>(v & 0xFFFF); }

TEST_F(RtString, ComparisonsGiveTheDifferenceOfTheLastBytesCompared) {
  const FarPtr a = ds(kTextArea), b = ds(kTextArea + 0x100);
  // Bytes compare as unsigned: 0xE9 against 'e' gives 233 - 101 = 132, where signed chars would
  // give -124. When one string is a prefix of the other, the NUL takes part, so "ab" against "abc"
  // gives 0 - 99.
  const struct {
    const char* s1;
    const char* s2;
    int16_t expected;
  } strcmp_cases[] = {
      {"b", "a", 1},   {"a", "b", -1},    {"\xE9", "e", 0xE9 - 'e'}, {"abc", "abc", 0},
      {"ab", "abc", -'c'}, {"abc", "ab", 'c'}, {"", "", 0},          {"x", "", 'x'},
  };
  for (const auto& c : strcmp_cases) {
    put_text(kTextArea, c.s1);
    put_text(kTextArea + 0x100, c.s2);
    EXPECT_EQ(as_i16(rt_call(rt16::strcmp, VM_FN(strcmp), Dword{a}, Dword{b})), c.expected) << c.s1 << " / " << c.s2;
  }

  // The count ends the comparison before a later difference: with n 2 "abcd" and "abxx" are equal,
  // with n 3 the result is 99 - 120 = -21. A shared NUL ends it earlier than n, and n 0 compares
  // nothing.
  const struct {
    const char* s1;
    const char* s2;
    uint16_t n;
    int16_t expected;
  } strncmp_cases[] = {
      {"abcd", "abxx", 2, 0}, {"abcd", "abxx", 3, 'c' - 'x'}, {"abcd", "zzzz", 0, 0},
      {"ab", "ab", 10, 0},    {"abc", "ab", 10, 'c'},          {"\xFF", "\x01", 1, 0xFE},
  };
  for (const auto& c : strncmp_cases) {
    put_text(kTextArea, c.s1);
    put_text(kTextArea + 0x100, c.s2);
    EXPECT_EQ(as_i16(rt_call(rt16::strncmp, VM_FN(strncmp), Dword{a}, Dword{b}, Word{c.n})), c.expected)
        << c.s1 << " / " << c.s2 << " n " << c.n;
  }

  // Letters fold to upper case, so "abc" against "ABD" ends on 'C' - 'D'. Folding covers a to z
  // alone: '{' and 0xFA keep their values. The two empty-string cases are not mirror images: "abc"
  // against "" gives the folded 'A' (0x41), but "" against "a" gives minus the unfolded 'a'
  // (-0x61).
  const struct {
    const char* s1;
    const char* s2;
    int16_t expected;
  } stricmp_cases[] = {
      {"abc", "ABD", -1}, {"", "a", -0x61}, {"Hello", "hELLO", 0}, {"a[", "A{", '[' - '{'},
      {"abc", "", 'A'},   {"", "", 0},      {"z", "\xFA", 'Z' - 0xFA},
  };
  for (const auto& c : stricmp_cases) {
    put_text(kTextArea, c.s1);
    put_text(kTextArea + 0x100, c.s2);
    EXPECT_EQ(as_i16(rt_call(rt16::stricmp, VM_FN(stricmp), Dword{a}, Dword{b})), c.expected) << c.s1 << " / " << c.s2;
  }
}

TEST_F(RtString, SearchesAndLengths) {
  const FarPtr s = put_text(kTextArea, "hello");
  EXPECT_EQ(rt_call(rt16::strlen, VM_FN(strlen), Dword{s}), 5u);
  EXPECT_EQ(rt_call(rt16::strlen, VM_FN(strlen), Dword{0}), 0u);  // a null pointer
  // The empty string goes to its own place at +0x80 because "hello" at kTextArea is searched again
  // below.
  EXPECT_EQ(rt_call(rt16::strlen, VM_FN(strlen), Dword{put_text(kTextArea + 0x80, "")}), 0u);

  // Searching for 0 finds the terminator at s + 5. Just the low byte of the character word counts,
  // so 0x0168 finds the 'h' (0x68) at the start.
  const struct {
    uint16_t c;
    FarPtr expected;
  } strrchr_cases[] = {{'l', s + 3}, {0, s + 5}, {'z', 0}, {0x0168, s}, {'o', s + 4}};
  for (const auto& c : strrchr_cases) {
    EXPECT_EQ(rt_call(rt16::strrchr, VM_FN(strrchr), Dword{s}, Word{c.c}), c.expected) << std::hex << c.c;
    // The far pointer must also be in DX:AX, selector in DX and offset in AX, because emulated
    // callers take it from the registers.
    EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, c.expected);
  }

  // An empty second string matches at 0, even in an empty first string. "aaab" with "aab" needs a
  // restart: the try at 0 fails on its third byte, and the match begins at 1, inside the part
  // already looked at.
  const struct {
    const char* s1;
    const char* s2;
    int32_t at;  // -1: null
  } strstr_cases[] = {{"hello", "", 0},  {"hello", "ll", 2},  {"hello", "lo", 3}, {"hello", "lox", -1},
                      {"aaab", "aab", 1}, {"ab", "abc", -1}, {"", "a", -1},      {"", "", 0}};
  for (const auto& c : strstr_cases) {
    const FarPtr s1 = put_text(kTextArea, c.s1), s2 = put_text(kTextArea + 0x100, c.s2);
    EXPECT_EQ(rt_call(rt16::strstr, VM_FN(strstr), Dword{s1}, Dword{s2}), c.at < 0 ? 0u : s1 + c.at)
        << c.s1 << " / " << c.s2;
  }
}

TEST_F(RtString, CopiesAndStrncpyPadding) {
  const FarPtr dst = ds(kTextArea), src = put_text(kTextArea + 0x100, "abc");
  // The '#' fill makes a byte written too far, or one not written, show up. The expected strings
  // below carry explicit lengths because they contain NULs that would otherwise cut them short.
  std::memset(dgroup() + kTextArea, '#', 16);
  EXPECT_EQ(rt_call(rt16::strcpy, VM_FN(strcpy), Dword{dst}, Dword{src}), dst);
  EXPECT_EQ(read_bytes(dst, 6), std::string("abc\0##", 6));
  EXPECT_EQ(rt_call(rt16::strcat, VM_FN(strcat), Dword{dst}, Dword{src}), dst);
  EXPECT_EQ(read_bytes(dst, 8), std::string("abcabc\0#", 8));
  // Copying to dst + 1 puts "abc" at 1 to 3 and the NUL at 4. The 'c' at 5 and the NUL at 6 are
  // left over from the strcat above, which shows that nothing past the new NUL was touched.
  EXPECT_EQ(rt_call(rt16::stpcpy, VM_FN(stpcpy), Dword{dst + 1}, Dword{src}), dst + 4);  // the NUL written
  EXPECT_EQ(read_bytes(dst, 8), std::string("aabc\0c\0#", 8));

  std::memset(dgroup() + kTextArea, '#', 16);
  EXPECT_EQ(rt_call(rt16::strncpy, VM_FN(strncpy), Dword{dst}, Dword{src}, Word{6}), dst);
  EXPECT_EQ(read_bytes(dst, 7), std::string("abc\0\0\0#", 7));  // filled with NULs
  std::memset(dgroup() + kTextArea, '#', 16);
  rt_call(rt16::strncpy, VM_FN(strncpy), Dword{dst}, Dword{src}, Word{3});
  EXPECT_EQ(read_bytes(dst, 4), "abc#");  // no NUL
  // The buffer is not refilled first: a count of 0 must leave the previous result, including its
  // missing NUL, as it was.
  rt_call(rt16::strncpy, VM_FN(strncpy), Dword{dst}, Dword{src}, Word{0});
  EXPECT_EQ(read_bytes(dst, 4), "abc#");
}

TEST_F(RtString, ScansStopAtTheSegmentLimitOrAfter65535Bytes) {
  // A 32-byte block without a NUL: the scan faults at the first byte past its limit.
  const uint16_t small = vm_alloc_block(0x20, 0, nullptr);
  ASSERT_NE(small, 0);
  vm_fill_far(vm_far(small, 0), 'x', 0x20);
  const CapturedFault f = capture_fault([&] { rt_call(rt16::strlen, VM_FN(strlen), Dword{vm_far(small, 0)}); });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(f.address, vm_far(small, 0x20));
  EXPECT_EQ(f.trace_mark, kRtTestStatement);

  // A full segment without a NUL: the scan stops after 65535 bytes.
  const uint16_t big = vm_alloc_block(0x10000, 0, nullptr);
  ASSERT_NE(big, 0);
  vm_fill_far(vm_far(big, 0), 'x', 0x10000);
  // The length is one less than the number of bytes scanned, just as when a NUL ends the scan:
  // 65535 - 1 = 0xFFFE.
  EXPECT_EQ(rt_call(rt16::strlen, VM_FN(strlen), Dword{vm_far(big, 0)}), 0xFFFEu);
}

// stricmp walks two strings until a NUL or a difference; segments that hold neither would bring
// both pointers round to where they began.
TEST_F(RtString, StricmpWithoutANulOrADifferenceStopsInsteadOfLoopingForever) {
  // Builds a 64 KiB segment filled with the pattern. The pattern's length must divide 0x10000, as
  // 1 and 2 do, or the last copy would run past the end. A nonzero last overwrites one byte; 0
  // means no overwrite, so this cannot place a NUL.
  const auto segment = [](const std::string& pattern, uint32_t last_offset = 0, uint8_t last = 0) {
    const uint16_t sel = vm_alloc_block(0x10000, 0, nullptr);
    EXPECT_NE(sel, 0);
    DgroupBuilder b(sel, 0x10000);
    for (uint32_t i = 0; i < 0x10000; i += static_cast<uint32_t>(pattern.size()))
      b.put_bytes(i, pattern.data(), static_cast<uint32_t>(pattern.size()));
    if (last != 0) b.put8(last_offset, last);
    b.install();
    return sel;
  };
  const uint16_t xs = segment("x"), mixed = segment("aB"), folded = segment("Ab");
  const struct {
    const char* what;
    FarPtr s1, s2;
  } endless[] = {
      {"one segment, two starting points", vm_far(xs, 0), vm_far(xs, 0x1234)},
      {"equal once folded", vm_far(mixed, 0), vm_far(folded, 0)},
  };
  const VmRegisters regs = vm_regs;  // a fault leaves stricmp's frame behind
  for (const auto& c : endless) {
    const CapturedFault f = capture_fault([&] { rt_call(rt16::stricmp, VM_FN(stricmp), Dword{c.s1}, Dword{c.s2}); });
    EXPECT_EQ(f.kind, kVmFaultUnsupported) << c.what;
    // The address reported is where the first string began, not where the walk gave up.
    EXPECT_EQ(f.address, c.s1) << c.what;
    EXPECT_EQ(f.message, "stricmp: no NUL or difference in the strings' segments") << c.what;
    // Registers and shadow depth go back by hand because the fault skipped the normal frame exit;
    // otherwise the next case would start on top of the abandoned frame.
    vm_regs = regs;
    vm_shadow_depth = 0;
  }
  // A difference in the very last byte before the walk would come round is still found.
  const uint16_t last_differs = segment("x", 0xFFFF, 'y');
  // The 'y' lies at offset 0xFFFF, so the two strings differ at the 65536th byte compared, and 'Y'
  // - 'X' gives 1. A walk that gave up one byte earlier would fault here.
  EXPECT_EQ(as_i16(rt_call(rt16::stricmp, VM_FN(stricmp), Dword{vm_far(last_differs, 0)}, Dword{vm_far(xs, 0)})), 1);
}

TEST_F(RtString, NearLongDivTruncatesTowardZeroAndFaultsOnZero) {
  // Operands are 64-bit so that one column can hold both -7 and 0xFFFFFFFF; the cast below turns
  // them into 32-bit patterns. The remainder takes the dividend's sign: 7 by -2 is -3 remainder 1,
  // and -7 by 2 is -3 remainder -1.
  const struct {
    int64_t dividend, divisor;
    uint16_t flags;
    uint32_t expected;
  } cases[] = {
      {7, 2, 0, 3},
      {-7, 2, 0, static_cast<uint32_t>(-3)},
      {7, -2, 0, static_cast<uint32_t>(-3)},
      {-7, -2, 0, 3},
      {-7, 2, kRtLongDivRemainder, static_cast<uint32_t>(-1)},
      {7, -2, kRtLongDivRemainder, 1},
      {0xFFFFFFFF, 2, kRtLongDivUnsigned, 0x7FFFFFFF},
      {0xFFFFFFFF, 10, kRtLongDivUnsigned | kRtLongDivRemainder, 5},
      {INT32_MIN, -1, 0, 0x80000000},  // no trap: the routine divides magnitudes
  };
  for (const auto& c : cases) {
    const auto dividend = static_cast<uint32_t>(c.dividend), divisor = static_cast<uint32_t>(c.divisor);
    // Taken before the two pushes, so that the check after the call proves the callee removed both
    // operands.
    const uint16_t sp = vm_regs.sp;
    // This helper is called directly, so the test lays out the stack itself: the divisor goes
    // first, which leaves the dividend on top. The same values are passed as native arguments.
    vm_push_far(divisor);
    vm_push_far(dividend);
    EXPECT_EQ(rt16::__NearLongDiv(kRtTestReturn, dividend, divisor, c.flags), c.expected) << c.dividend << " / " << c.divisor;
    EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, c.expected);
    EXPECT_EQ(vm_regs.sp, sp);  // it pops its 8 bytes
  }
  const CapturedFault f = capture_fault([] {
    vm_push_far(0);
    vm_push_far(5);
    rt16::__NearLongDiv(kRtTestReturn, 5, 0, 0);
  });
  EXPECT_EQ(f.kind, kVmFaultDivide);
  EXPECT_EQ(f.address, 0x100014C4u);
  EXPECT_EQ(f.message, "long division by zero");
}

// ---------------------------------------------------------------------------------------------
// qsort against a model. Elements are 4 bytes: a key word and an id word.

constexpr uint32_t kComparatorAddress = 0xFF000000;
// The 8 and the following 0 say that there are 8 argument bytes and that the comparator pops none
// of them, so removing them is the caller's job.
constexpr FunctionRecord kComparatorRecord =
    vm_make_function_record(kComparatorAddress, "TestCompareKeys", 8, 0, kVmFrameFar, 1, 0, 0, 0, {kVmSaveSi});

// The ids tell elements with equal keys apart, so a wrong exchange among equal keys shows up in a
// later comparison even though the keys look right.
struct CompareEntry {
  uint32_t p, q;        // positions of the two elements in the array
  uint16_t id_p, id_q;  // which elements they were
  bool operator==(const CompareEntry&) const = default;
};

struct SortLog {
  uint16_t base = 0;
  uint16_t width = 4;
  std::vector<CompareEntry> compares;
  bool stack_ok = true;
  // The default lets the array reach the end of its segment; a test that wants a tighter bound
  // passes its own.
  uint32_t end = 0x10000;  // one past the array's last byte
  uint32_t outside = 0;    // comparator addresses not at an element of the array
};
// Global because the comparator is registered as a plain function pointer and has no other way to
// reach the test's state.
SortLog g_log;

// Takes a 32-bit difference so that two 16-bit keys cannot wrap: 0 - 65535 stays negative here,
// while in 16 bits it would become 1.
int16_t sign_of(int32_t d) { return static_cast<int16_t>(d > 0 ? 1 : (d < 0 ? -1 : 0)); }

// Serves as the comparator the emulated qsort calls. It opens an emulated frame, checks that the
// stacked arguments equal the native ones, logs the call and returns the sign of the key
// difference.
uint32_t test_compare(uint32_t ret, FarPtr a, FarPtr b) {
  const uint16_t bp = fr_enter(&kComparatorRecord, ret);
  // The caller pushed q, then p: p lies nearest the frame.
  if (vm_read32(vm_stack_ptr(bp + 6u)) != a || vm_read32(vm_stack_ptr(bp + 10u)) != b) g_log.stack_ok = false;
  // Turns an offset back into an element index: with base 0x9000 and width 4, offset 0x9008 is
  // position 2.
  const auto pos = [](FarPtr p) { return static_cast<uint32_t>(vm_off(p) - g_log.base) / g_log.width; };
  for (const FarPtr p : {a, b}) {
    // Three ways to miss an element: below the base, running past the end, or not on a multiple of
    // the width. Such a call is counted and still logged, with a position that means nothing.
    if (vm_off(p) < g_log.base || vm_off(p) + g_log.width > g_log.end || (vm_off(p) - g_log.base) % g_log.width != 0)
      ++g_log.outside;
  }
  g_log.compares.push_back({pos(a), pos(b), static_cast<uint16_t>(vm_read16(vm_far_add(a, 2))),
                            static_cast<uint16_t>(vm_read16(vm_far_add(b, 2)))});
  const int16_t r = sign_of(static_cast<int32_t>(vm_read16(a)) - static_cast<int32_t>(vm_read16(b)));
  // AX is set while the frame is still open and read again after fr_leave, so the result depends
  // on fr_leave keeping AX. A result of -1 travels as 0xFFFF.
  vm_regs.ax = static_cast<uint16_t>(r);
  fr_leave(&kComparatorRecord, bp);
  return vm_regs.ax;
}

struct Elem {
  uint16_t key, id;
};

// The partition steps on positions instead of byte offsets, written out plainly.
struct QsortModel {
  std::vector<Elem> a;
  std::vector<CompareEntry> log;

  // Logs before comparing, with the ids as they stand at that moment. The order of p and q
  // matters, because the runtime must pass its two pointers in the same order.
  int cmp(uint32_t p, uint32_t q) {
    log.push_back({p, q, a[p].id, a[q].id});
    return sign_of(static_cast<int32_t>(a[p].key) - a[q].key);
  }
  void exch(uint32_t p, uint32_t q) { std::swap(a[p], a[q]); }

  // Sorts the n elements from base. It recurses into the smaller part and loops on the larger, so
  // a recursive call gets at most half the elements and the depth stays within log2 of n.
  void help(uint32_t n, uint32_t base) {
    while (n > 2) {
      uint32_t right = base + n - 1;
      const uint32_t mid = base + n / 2;
      // These comparisons bring the median of the first, middle and last elements to base as the
      // pivot. Afterwards mid holds a key no greater than the pivot and right one no smaller.
      if (cmp(mid, right) > 0) exch(mid, right);
      if (cmp(mid, base) > 0) exch(mid, base);
      else if (cmp(base, right) > 0) exch(base, right);
      // With three elements, the median at base and the smaller key at mid need one more exchange.
      // Keys 3, 1, 2 become 2, 1, 3 above and 1, 2, 3 here.
      if (n == 3) {
        exch(base, mid);
        return;
      }
      // Keys equal to the pivot gather in [base, pivot_end), and keys below it fill [pivot_end,
      // left). Elements past right are greater than the pivot.
      uint32_t left = base + 1, pivot_end = base + 1;
      while (true) {
        const int r = cmp(left, base);
        if (r > 0) {
          // The element at left is too large, so right moves down to one that is not greater than
          // the pivot and the two change places.
          while (left < right) {
            const int s = cmp(base, right);
            if (s >= 0) {
              exch(left, right);
              // An equal key leaves left where it is, so the outer loop compares that element
              // again and moves it into the pivot run. Advancing here would strand it among the
              // smaller keys.
              if (s != 0) {
                ++left;
                --right;
              }
              break;
            }
            --right;
          }
          if (left >= right) break;
          continue;
        }
        if (r == 0) exch(left, pivot_end++);
        if (left >= right) break;
        ++left;
      }
      // The scan can stop with left on an element that belongs to the lower part; stepping past it
      // makes left the first index of the upper part.
      if (cmp(left, base) <= 0) ++left;
      // Moves the pivot run from the front to just before left, exchanging from both ends until
      // either group runs out. Two pivots and keys s1 s2 s3 become s3 s2 s1 and two pivots. q
      // stops no lower than pivot_end - 1, so it cannot wrap when base is 0.
      for (uint32_t p = base, q = left - 1; p < pivot_end && q >= pivot_end; ++p, --q) exch(p, q);
      // The pivot run is in neither count because it already stands in its final place. With left
      // at base + 5 and pivot_end at base + 2, lower is 3.
      const uint32_t lower = left - pivot_end, upper = base + n - left;
      if (upper < lower) {
        help(upper, left);
        n = lower;
      } else {
        help(lower, base);
        base = left;
        n = upper;
      }
    }
    // Counts 0 and 1 fall through without a comparison.
    if (n == 2 && cmp(base, base + 1) > 0) exch(base, base + 1);
  }
};

class RtQsort : public RtString {
 protected:
  void SetUp() override {
    RtString::SetUp();
    vm_reset_far_code();
    ASSERT_EQ(vm_register_far_code(kComparatorAddress, kVmClassCompare, 8, "TestCompareKeys",
                                   VmFarCodeFn{.compare = &test_compare}),
              0);
    g_log = SortLog{};
  }
  void TearDown() override {
    // Run-time registrations survive a machine reset, so the comparator has to be removed here or
    // it would still be there for the next test.
    vm_reset_far_code();
    RtString::TearDown();
  }

  // Sorts keys (ids 0, 1, 2 ... in the given order) with the runtime and with the model, and
  // compares every comparison and the final order.
  void sort_and_check(const std::vector<uint16_t>& keys, const char* what) {
    constexpr uint16_t kBase = 0x9000;
    std::vector<Elem> elems;
    for (size_t i = 0; i < keys.size(); ++i) elems.push_back({keys[i], static_cast<uint16_t>(i)});
    // Each element takes two words, the key at +0 and the id at +2, which is where test_compare
    // reads them.
    for (size_t i = 0; i < elems.size(); ++i) {
      vm_write16(ds(kBase + 4 * i), elems[i].key);
      vm_write16(ds(kBase + 4 * i + 2), elems[i].id);
    }
    g_log = SortLog{kBase, 4, {}, true};
    rt_call(rt16::qsort, VM_FN(qsort), Dword{ds(kBase)}, Word{static_cast<uint16_t>(keys.size())}, Word{4},
            Dword{kComparatorAddress});

    QsortModel model{elems, {}};
    model.help(static_cast<uint32_t>(elems.size()), 0);
    EXPECT_TRUE(g_log.stack_ok) << what;
    // Stops on unequal counts because the loop below indexes the runtime's log by the model's
    // length.
    ASSERT_EQ(g_log.compares.size(), model.log.size()) << what;
    for (size_t i = 0; i < model.log.size(); ++i) {
      const CompareEntry& got = g_log.compares[i];
      const CompareEntry& want = model.log[i];
      ASSERT_EQ(got, want) << what << ": comparison " << i << " was (" << got.p << "#" << got.id_p << ", " << got.q
                           << "#" << got.id_q << "), the model made (" << want.p << "#" << want.id_p << ", "
                           << want.q << "#" << want.id_q << ")";
    }
    for (size_t i = 0; i < elems.size(); ++i) {
      EXPECT_EQ(vm_read16(ds(kBase + 4 * i)), model.a[i].key) << what << " position " << i;
      EXPECT_EQ(vm_read16(ds(kBase + 4 * i + 2)), model.a[i].id) << what << " position " << i;
      if (i > 0) {
        // Checks the model itself: agreement between runtime and model would prove little if both
        // left the array unsorted.
        EXPECT_LE(model.a[i - 1].key, model.a[i].key) << what;
      }
    }
  }
};

TEST_F(RtQsort, ComparisonsAndFinalOrderFollowThePartitionStepsExactly) {
  // Nine copies of key 7 finish in one pass: all of them join the pivot run and both remaining
  // parts are empty, after 3 + 8 + 1 = 12 comparisons.
  std::vector<uint16_t> sorted, reversed, equal(9, 7), few_keys, mixed;
  for (uint16_t i = 0; i < 12; ++i) sorted.push_back(i);
  for (uint16_t i = 12; i > 0; --i) reversed.push_back(i);
  uint32_t x = 12345;
  // A fixed seed makes the keys the same on each run. x carries on into the next loop, so changing
  // the 40 here also changes the mixed keys.
  for (int i = 0; i < 40; ++i) few_keys.push_back(static_cast<uint16_t>((x = x * 1103515245u + 12345u) >> 16) % 4);
  for (int i = 0; i < 300; ++i) mixed.push_back(static_cast<uint16_t>((x = x * 1103515245u + 12345u) >> 16) % 97);
  sort_and_check(sorted, "sorted");
  sort_and_check(reversed, "reversed");
  sort_and_check(equal, "equal keys");
  sort_and_check(few_keys, "four keys");
  sort_and_check(mixed, "300 mixed");
  sort_and_check({5, 5, 1, 5, 1}, "two keys");
}

// 1000 elements of 48 bytes: a first partition of nearly 48,000 bytes, whose offset difference
// taken as signed would be negative. The pivot is the smallest key, so that side is the large one.
TEST_F(RtQsort, ArraysOf32KiBOrMoreCountTheirPartitionsUnsigned) {
  constexpr uint16_t kCount = 1000, kWidth = 48;
  std::vector<Elem> elems;
  uint32_t x = 777;
  for (uint16_t i = 0; i < kCount; ++i) {
    // Positions 0, 500 and 999 are the three the median is taken from. With key 0 in all of them
    // and at least 1 elsewhere, the first pass leaves 997 elements above the pivots: 47,856 bytes,
    // which is -17,680 as a signed word.
    const bool pivot_candidate = i == 0 || i == kCount / 2 || i == kCount - 1;
    const auto key = static_cast<uint16_t>(pivot_candidate ? 0 : 1 + ((x = x * 1103515245u + 12345u) >> 16) % 900);
    elems.push_back({key, i});
  }
  // The array needs its own segment: from the usual base 0x9000 (36,864), 48,000 bytes would run
  // past 64 KiB.
  const uint16_t sel = vm_alloc_block(0x10000, 0, nullptr);
  ASSERT_NE(sel, 0);
  DgroupBuilder array(sel, 0x10000);
  for (uint16_t i = 0; i < kCount; ++i) array.put16(i * kWidth, elems[i].key).put16(i * kWidth + 2u, elems[i].id);
  array.install();

  g_log = SortLog{0, kWidth, {}, true, static_cast<uint32_t>(kCount) * kWidth, 0};
  rt_call(rt16::qsort, VM_FN(qsort), Dword{vm_far(sel, 0)}, Word{kCount}, Word{kWidth}, Dword{kComparatorAddress});
  EXPECT_EQ(g_log.outside, 0u) << "comparator addresses outside the 48,000-byte array";

  QsortModel model{elems, {}};
  model.help(kCount, 0);
  ASSERT_EQ(g_log.compares.size(), model.log.size());
  EXPECT_TRUE(g_log.compares == model.log);
  for (uint16_t i = 0; i < kCount; ++i) {
    ASSERT_EQ(vm_read16(vm_far(sel, i * kWidth)), model.a[i].key) << i;
    ASSERT_EQ(vm_read16(vm_far(sel, i * kWidth + 2u)), model.a[i].id) << i;
  }
}

TEST_F(RtQsort, SmallCounts) {
  sort_and_check({}, "empty");
  EXPECT_TRUE(g_log.compares.empty());
  sort_and_check({4}, "one");
  EXPECT_TRUE(g_log.compares.empty());
  sort_and_check({9, 3}, "two");
  EXPECT_EQ(g_log.compares.size(), 1u);
  sort_and_check({1, 2, 3}, "three in order");
  // The middle key 2 is compared with 3, then with 1, and moves to the front as the median, so the
  // third comparison is skipped.
  EXPECT_EQ(g_log.compares.size(), 2u);
  sort_and_check({3, 1, 2}, "three");
  EXPECT_LE(g_log.compares.size(), 3u);
}

TEST_F(RtQsort, WidthZeroReturnsAtOnceAndKeepsTheComparisonPointer) {
  // Marker values in the two data segment words qsort uses show which of them a zero-width call
  // changes: the width is stored, the comparator is not.
  vm_write32(ds(kRtQsortCompareOffset), 0x12345678);
  vm_write16(ds(kRtQsortWidthOffset), 9);
  rt_call(rt16::qsort, VM_FN(qsort), Dword{ds(0x9000)}, Word{5}, Word{0}, Dword{kComparatorAddress});
  EXPECT_EQ(vm_read16(ds(kRtQsortWidthOffset)), 0u);
  EXPECT_EQ(vm_read32(ds(kRtQsortCompareOffset)), 0x12345678u);
  EXPECT_TRUE(g_log.compares.empty());
}

TEST_F(RtQsort, AComparatorOfAnotherClassFaults) {
  const CapturedFault f = capture_fault([&] {
    // Two elements are enough to force one comparison, and that is the call that faults.
    rt_call(rt16::qsort, VM_FN(qsort), Dword{ds(0x9000)}, Word{2}, Word{4}, Dword{0x12080054});  // a window procedure
  });
  EXPECT_EQ(f.kind, kVmFaultBadCall);
  EXPECT_EQ(f.message, "call with a signature class the target does not have");
}

TEST_F(RtQsort, ExchangeOfAnOddWidthSwapsOneByteThenWords) {
  // The exchange takes the element width from this data segment word, not from an argument, so it
  // must be set first. The 5 also serves the faulting call below.
  vm_write16(ds(kRtQsortWidthOffset), 5);
  put_text(kTextArea, "ABCDE");
  put_text(kTextArea + 0x10, "vwxyz");
  rt_call(rt16::_qsortExchange, VM_FN(_qsortExchange), Dword{ds(kTextArea)}, Dword{ds(kTextArea + 0x10)});
  EXPECT_EQ(read_text(ds(kTextArea)), "vwxyz");
  EXPECT_EQ(read_text(ds(kTextArea + 0x10)), "ABCDE");

  // The byte goes first, so an element at FFFC puts its second word at FFFF.
  const CapturedFault f = capture_fault([&] {
    rt_call(rt16::_qsortExchange, VM_FN(_qsortExchange), Dword{ds(kTextArea)}, Dword{ds(0xFFFC)});
  });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  // The byte goes to FFFC and the words to FFFD and FFFF; the second word would need a byte beyond
  // the 64 KiB limit.
  EXPECT_EQ(f.address, ds(0xFFFF));
}

}  // namespace
