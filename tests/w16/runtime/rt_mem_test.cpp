// The runtime's memory functions, long arithmetic, conversions, rand and ctype: results against
// independent models, the word-exact copies and fills at segment edges, frames left balanced,
// and chrome tags following copies and fills.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "machine/runtime/rt_mem.h"
#include "support/rt_fixture.h"
#include "w16/gdi/w16_tags.h"
#include "w16/w16_routines.h"

namespace {

// Runs the 16-bit runtime's routines inside the emulated machine and compares the returned values,
// registers, memory and captured faults with host-side models or literal results. Routines with
// stack arguments go through rt_call with their function record, while long multiply and shift
// take their operands from vm_regs, which a test must load just before the direct call. The tests
// work in the data segment, mainly at kTextArea, and look at it either through far pointers or
// through its raw host base. A derived fixture adds two separate blocks and switches tagging on,
// so the same copies and fills can be followed by the tags they leave.
class RtMem : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    w16_install_routines();  // copies and fills carry w16's chrome tags along
  }
  // The shift drops the selector's low three bits, leaving the index into the descriptor table.
  // The raw pointer bypasses the far-pointer helpers, so tests can plant and inspect bytes at
  // 0xFFFF and 0 without running the code under test.
  uint8_t* dgroup() { return vm_descriptor_table[kVmDataSelector >> 3].base; }
  static FarPtr ds(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

  uint32_t call_rand() { return rt_call(rt16::rand, VM_FN(rand)); }
  uint32_t call_srand(uint16_t seed) { return rt_call(rt16::srand, VM_FN(srand), Word{seed}); }
};

// The generator as a plain formula, independent of the register-level multiply.
struct RandModel {
  uint32_t seed;
  // The state advances first, then bits 16 to 30 of the new state are returned. Unsigned
  // arithmetic wraps modulo 2 to the 32. From seed 1 the state becomes 0x015A4E36, whose high word
  // 0x015A is 346.
  uint32_t next() {
    seed = seed * 0x015A4E35u + 1u;
    return (seed >> 16) & 0x7FFFu;
  }
};

TEST_F(RtMem, RandAfterSrandFollowsTheGeneratorExactly) {
  call_srand(1);
  EXPECT_EQ(call_rand(), 346u);
  EXPECT_EQ(vm_regs.ax, 346);
  EXPECT_EQ(vm_read32(ds(kRtRandSeedOffset)), 0x015A4E36u);

  call_srand(0);
  // Zero times the multiplier plus 1 leaves state 1, whose high word is 0. The next draw therefore
  // repeats the first draw after srand(1).
  EXPECT_EQ(call_rand(), 0u);  // seed 1
  EXPECT_EQ(call_rand(), 346u);

  // A high seed word left by earlier draws is cleared by srand.
  call_srand(0xBEEF);
  // The model starts with a zero high word, so the draws match only if srand replaced the whole
  // 32-bit seed and not just its low half.
  RandModel model{0xBEEF};
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(call_rand(), model.next()) << "draw " << i;
  EXPECT_EQ(vm_read32(ds(kRtRandSeedOffset)), model.seed);
}

TEST_F(RtMem, LongMultiplyGivesTheLow32BitsUnderBothNames) {
  // The pairs cover products that lose their upper half and operands with bits in either word. For
  // example, 0xFFFFFFFF squared leaves 1, and 0x00012345 times 0x00010000 leaves 0x23450000.
  const uint32_t cases[][2] = {{0, 0},          {1, 0xFFFFFFFF},  {0xFFFFFFFF, 0xFFFFFFFF}, {0x00012345, 0x00010000},
                               {0x8000, 0x8000}, {0x015A4E35, 7}, {0xDEADBEEF, 0x12345678}, {0xFFFF, 0x10001}};
  for (auto* fn : {&rt16::N_LXMUL, &rt16::__LongMul}) {
    for (const auto& c : cases) {
      // The first operand goes in DX:AX and the second in CX:BX. Nothing is pushed, so SP must
      // come back unchanged, and the marker in SI shows that the routine preserves that register.
      vm_regs.dx = static_cast<uint16_t>(c[0] >> 16);
      vm_regs.ax = static_cast<uint16_t>(c[0]);
      vm_regs.cx = static_cast<uint16_t>(c[1] >> 16);
      vm_regs.bx = static_cast<uint16_t>(c[1]);
      vm_regs.si = 0x5151;
      const uint16_t sp = vm_regs.sp;
      const uint32_t expected = c[0] * c[1];
      EXPECT_EQ(fn(kRtTestReturn), expected);
      EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, expected) << std::hex << c[0] << " x " << c[1];
      EXPECT_EQ(vm_regs.sp, sp);
      EXPECT_EQ(vm_regs.si, 0x5151);
    }
  }
}

TEST_F(RtMem, LongShiftLeftByCl) {
  // The counts fall below, at and above 16, because the value lives in two 16-bit halves. Shifting
  // 0x00018000 by 1 carries bit 15 of AX into DX, and a count of 20 on 0x89ABCDEF keeps just the
  // low 12 bits, DEF, at the top.
  const struct {
    uint32_t value;
    uint8_t cl;
    uint32_t expected;
  } cases[] = {
      {0x00018000, 1, 0x00030000}, {0x00018000, 16, 0x80000000}, {0x12345678, 0, 0x12345678},
      {0x12345678, 4, 0x23456780}, {0x12345678, 15, 0x2B3C0000}, {0x89ABCDEF, 20, 0xDEF00000},
      {0x00000001, 31, 0x80000000}, {0xFFFFFFFF, 31, 0x80000000},
  };
  for (const auto& c : cases) {
    vm_regs.dx = static_cast<uint16_t>(c.value >> 16);
    vm_regs.ax = static_cast<uint16_t>(c.value);
    vm_regs.cx = static_cast<uint16_t>(0xAB00 | c.cl);  // only CL counts
    EXPECT_EQ(rt16::F_LXLSH(kRtTestReturn), c.expected) << std::hex << c.value << " << " << int{c.cl};
    EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, c.expected);
  }
}

TEST_F(RtMem, ItoaAndLongtoaDigitsSignsAndRadixLimits) {
  const FarPtr buf = ds(kTextArea);
  // Radix 10 treats the word as signed, other radixes as unsigned: -5 prints as "-5" in decimal
  // but as "fffb" in hex. Radixes 1 and 37 lie just outside 2 to 36 and give an empty string.
  // 65535 in base 36 is 1, 14, 20, 15, hence "1ekf".
  const struct {
    uint16_t value;
    uint16_t radix;
    const char* expected;
  } itoa_cases[] = {
      {static_cast<uint16_t>(-5), 10, "-5"}, {static_cast<uint16_t>(-5), 16, "fffb"}, {0, 10, "0"},
      {32767, 10, "32767"}, {0x8000, 10, "-32768"}, {0x8000, 8, "100000"}, {255, 2, "11111111"},
      {35, 36, "z"}, {65535, 36, "1ekf"}, {5, 1, ""}, {5, 37, ""},
  };
  for (const auto& c : itoa_cases) {
    // The filler makes a missing terminator visible, since an empty result would read back as a
    // run of Q, and it exposes a byte written beyond the terminator.
    std::memset(dgroup() + kTextArea, 'Q', 40);
    EXPECT_EQ(rt_call(rt16::itoa, VM_FN(itoa), Word{c.value}, Dword{buf}, Word{c.radix}), buf);
    EXPECT_EQ(read_text(buf), c.expected) << c.value << " radix " << c.radix;
    EXPECT_EQ(dgroup()[kTextArea + std::strlen(c.expected) + 1], 'Q') << "wrote past the NUL";
  }

  // Here the flag decides about the sign, not the radix: 0xFFFFFFFF in hex is "FFFFFFFF" unsigned
  // and "-1" signed. The letter argument picks the case of digits above 9. The longest result is
  // 32 binary digits plus the terminator, 33 bytes.
  const struct {
    uint32_t value;
    uint16_t radix, is_signed, letter;
    const char* expected;
  } long_cases[] = {
      {0x80000000, 10, 1, 'a', "-2147483648"}, {0x80000000, 10, 0, 'a', "2147483648"},
      {0xFFFFFFFF, 16, 0, 'A', "FFFFFFFF"},     {0xFFFFFFFF, 16, 1, 'A', "-1"},
      {0x0001E240, 10, 0x0100, 'a', "123456"},  // only the low byte of the flag counts
      {0xFFFFFFFF, 2, 0, 'a', "11111111111111111111111111111111"},
      {123, 0, 0, 'a', ""}, {123, 37, 1, 'a', ""},
  };
  for (const auto& c : long_cases) {
    // This routine and __utoa take their arguments in kFirstFirst push order, unlike itoa above.
    // With the other order the words would land in the wrong parameter slots.
    EXPECT_EQ(rt_call<PushOrder::kFirstFirst>(rt16::__longtoa, VM_FN(__longtoa), Dword{c.value}, Dword{buf},
                                              Word{c.radix}, Word{c.is_signed}, Word{c.letter}),
              buf);
    EXPECT_EQ(read_text(buf), c.expected) << std::hex << c.value << " radix " << std::dec << c.radix;
  }

  EXPECT_EQ(rt_call<PushOrder::kFirstFirst>(rt16::__utoa, VM_FN(__utoa), Word{65535}, Dword{buf}), buf);
  EXPECT_EQ(read_text(buf), "65535");
}

TEST_F(RtMem, AtolSkipsWhiteSpaceTakesOneSignAndWrapsModulo2To32) {
  // 4294967297 is 2 to the 32 plus 1, so it wraps to 1. A space or a second sign after the first
  // sign ends the number before any digit, giving 0. The literal "\xA0" "5" is split because a hex
  // escape would otherwise take the 5 as another digit.
  const struct {
    const char* text;
    uint32_t expected;
  } cases[] = {
      {"  -12x", static_cast<uint32_t>(-12)}, {"4294967297", 1}, {"+7", 7}, {"\t\n\v\f\r 42", 42},
      {"", 0}, {"-", 0}, {"- 5", 0}, {"--5", 0}, {"2147483648", 0x80000000}, {"-2147483648", 0x80000000},
      {"00012", 12}, {"\xA0" "5", 0},  // byte 0xA0 has no class: not skipped
  };
  for (const auto& c : cases) {
    const FarPtr s = put_text(kTextArea, c.text);
    EXPECT_EQ(rt_call(rt16::atol, VM_FN(atol), Dword{s}), c.expected) << "\"" << c.text << "\"";
    EXPECT_EQ(static_cast<uint32_t>(vm_regs.dx) << 16 | vm_regs.ax, c.expected);
  }
}

TEST_F(RtMem, CaseConversionUsesTheCtypeTableAndTheLowByte) {
  // 0x0141 converts as its low byte 0x41, 'A', and the high byte is dropped from the result.
  // 0xFFFF is the exception and comes back whole, as the end-of-file value -1. 0xC9 passes through
  // unchanged.
  const struct {
    uint32_t (*fn)(uint32_t, uint16_t);
    const FunctionRecord* record;
    uint16_t ch;
    uint16_t expected;
  } cases[] = {
      {rt16::tolower, VM_FN(tolower), 0x0141, 'a'},   {rt16::tolower, VM_FN(tolower), 'Z', 'z'},
      {rt16::tolower, VM_FN(tolower), 'a', 'a'},      {rt16::tolower, VM_FN(tolower), '5', '5'},
      {rt16::tolower, VM_FN(tolower), 0xFFFF, 0xFFFF}, {rt16::tolower, VM_FN(tolower), 0x00C9, 0xC9},
      {rt16::toupper, VM_FN(toupper), 'q', 'Q'},      {rt16::toupper, VM_FN(toupper), 0xFF61, 'A'},
      {rt16::toupper, VM_FN(toupper), 'Q', 'Q'},      {rt16::toupper, VM_FN(toupper), 0xFFFF, 0xFFFF},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rt_call(c.fn, c.record, Word{c.ch}), c.expected) << c.record->name << " " << std::hex << c.ch;
    EXPECT_EQ(vm_regs.ax, c.expected);
  }
  // A table that marks a character upper case decides, not the character itself.
  vm_write8(ds(kRtCtypeOffset + 1 + '#'), kRtCtypeUpper);
  // The table is indexed one past the character, which leaves its first entry for -1. With '#'
  // (35) marked upper case, tolower adds 32 and returns 67.
  EXPECT_EQ(rt_call(rt16::tolower, VM_FN(tolower), Word{'#'}), uint32_t{'#' + 32});
}

// The forward copy as the string instructions do it: words, then the odd byte.
void word_copy_model(std::vector<uint8_t>& mem, uint32_t d, uint32_t s, uint32_t n) {
  // The bound stops before an odd last byte, so n of 0 or 1 moves no word.
  for (uint32_t i = 0; i + 1 < n; i += 2) {
    // Both bytes are read before either is written, which is what sets a word copy apart from a
    // byte copy on overlap. With source 20, destination 21 and bytes 54 55 56 57 hex from 20, the
    // first word writes 54 55 and the second reads 55 57, so the destination holds 54 55 55 57. A
    // byte loop would repeat 54.
    const uint8_t lo = mem[s + i], hi = mem[s + i + 1];
    mem[d + i] = lo;
    mem[d + i + 1] = hi;
  }
  // The odd byte is read after the words are stored, so it may already have been overwritten by
  // them.
  if (n & 1) mem[d + n - 1] = mem[s + n - 1];
}

TEST_F(RtMem, ForwardCopiesMoveWordsSoOverlapsRepeatLikeTheStringInstructions) {
  for (const int32_t shift : {-3, -2, -1, 1, 2, 3, 7}) {
    for (const uint32_t n : {1u, 2u, 9u, 16u}) {
      std::vector<uint8_t> model(64);
      for (uint32_t i = 0; i < model.size(); ++i) model[i] = static_cast<uint8_t>(0x40 + i);
      std::memcpy(dgroup() + kTextArea, model.data(), model.size());
      const uint32_t s = 20, d = 20 + shift;
      word_copy_model(model, d, s, n);
      EXPECT_EQ(rt_call(rt16::memcpy, VM_FN(memcpy), Dword{ds(kTextArea + d)}, Dword{ds(kTextArea + s)}, Word{uint16_t(n)}),
                ds(kTextArea + d));
      // Comparing all 64 bytes, not just the n copied, also catches writes outside the
      // destination.
      EXPECT_EQ(0, std::memcmp(dgroup() + kTextArea, model.data(), model.size())) << "shift " << shift << " n " << n;
    }
  }
}

TEST_F(RtMem, MemmoveCopiesOverlapsCorrectlyInBothDirections) {
  const std::string text = "0123456789abcdefghij";
  for (const int32_t shift : {1, -1, 5, -6}) {
    put_text(kTextArea, text);
    std::string expected = text;
    // The source is bytes 8 to 14. Every shift is smaller than the count of 7, so the spans
    // overlap in each case, and shift 5 ends exactly on the last character of the text.
    const uint32_t s = 8, d = 8 + shift, n = 7;
    std::memmove(expected.data() + d, expected.data() + s, n);
    EXPECT_EQ(rt_call(rt16::memmove, VM_FN(memmove), Dword{ds(kTextArea + d)}, Dword{ds(kTextArea + s)}, Word{7}),
              ds(kTextArea + d));
    EXPECT_EQ(read_bytes(ds(kTextArea), uint32_t(text.size())), expected) << "shift " << shift;
  }
  // movmem takes the source first; movedata takes selectors and offsets.
  put_text(kTextArea, "abcdef");
  // Copying "abcd" two bytes up must preserve the overlapped "cd", giving "ababcd". A forward copy
  // would have overwritten it before reading it.
  rt_call(rt16::movmem, VM_FN(movmem), Dword{ds(kTextArea)}, Dword{ds(kTextArea + 2)}, Word{4});
  EXPECT_EQ(read_text(ds(kTextArea)), "ababcd");
  // The four bytes from offset 3 are "bcd" and the terminator, so the text read back at the
  // destination ends where it should.
  rt_call(rt16::movedata, VM_FN(movedata), Word{kVmDataSelector}, Word{kTextArea + 3}, Word{kVmDataSelector},
          Word{kTextArea + 0x100}, Word{4});
  EXPECT_EQ(read_text(ds(kTextArea + 0x100)), "bcd");
}

TEST_F(RtMem, CopiesWrapInsideTheirSegmentAndAWordAtFFFFFaults) {
  // Three bytes from FFFE: the word at FFFE, then the byte at 0000.
  dgroup()[0xFFFE] = 'x';
  dgroup()[0xFFFF] = 'y';
  const uint8_t first = dgroup()[0];
  rt_call(rt16::memcpy, VM_FN(memcpy), Dword{ds(kTextArea)}, Dword{ds(0xFFFE)}, Word{3});
  EXPECT_EQ(dgroup()[kTextArea], 'x');
  EXPECT_EQ(dgroup()[kTextArea + 1], 'y');
  EXPECT_EQ(dgroup()[kTextArea + 2], first);

  // A count of 2 makes the copy start with a word at FFFF, whose second byte would lie beyond the
  // segment limit. The earlier copy passed FFFF because its word began at FFFE.
  const CapturedFault f = capture_fault([&] {
    rt_call(rt16::_fmemcpy, VM_FN(_fmemcpy), Dword{ds(kTextArea)}, Dword{ds(0xFFFF)}, Word{2});
  });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(f.address, ds(0xFFFF));
  EXPECT_EQ(f.trace_mark, kRtTestStatement);  // the runtime names its game caller

  // A fill from the odd offset FFFF stores that byte alone, so its words never straddle.
  rt_call(rt16::memset, VM_FN(memset), Dword{ds(0xFFFF)}, Word{0x5A}, Word{3});
  EXPECT_EQ(dgroup()[0xFFFF], 0x5A);
  EXPECT_EQ(dgroup()[0], 0x5A);
  EXPECT_EQ(dgroup()[1], 0x5A);
}

TEST_F(RtMem, BackwardMoveAcrossTheSegmentEndKeepsDestinationWordsAligned) {
  // Source below destination in one segment, both spans wrapping past FFFF, or the destination
  // alone from a source of the other parity. An odd destination end (one past its last byte)
  // moves one byte first, so every destination word is even and none lands on FFFF.
  const struct {
    // The first move ends at offset 0x0010, even, so it needs no leading byte. The second ends at
    // 0x0013 and the third at 0x000D, both odd, so one byte goes first. The last has an odd source
    // end, but its source stays below FFFF.
    uint16_t src, dst, count;
  } moves[] = {{0xFFF2, 0xFFF4, 0x1C}, {0xFFF1, 0xFFF3, 0x20}, {0xFFF0, 0xFFF6, 0x17}, {0xFF01, 0xFFF4, 0x20}};
  vm_regs.sp = 0x4000;  // keep the stack clear of the bytes under test
  for (const auto& m : moves) {
    std::vector<uint8_t> ring(0x10000);
    // Stepping by 7 gives 256 different values before the pattern repeats, so a byte copied from a
    // neighbouring offset shows up.
    for (uint32_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<uint8_t>(i * 7 + 3);
    std::memcpy(dgroup() + 0xFF00, ring.data() + 0xFF00, 0x100);
    std::memcpy(dgroup(), ring.data(), 0x100);
    // The model copies from the highest byte down, because the destination lies above the source,
    // and masks each offset to wrap. For destination 0xFFF4 and count 0x1C, the first byte written
    // is at 0x000F.
    for (uint32_t i = m.count; i-- != 0;) ring[(m.dst + i) & 0xFFFF] = ring[(m.src + i) & 0xFFFF];
    rt_call(rt16::movmem, VM_FN(movmem), Dword{ds(m.src)}, Dword{ds(m.dst)}, Word{m.count});
    EXPECT_EQ(0, std::memcmp(dgroup() + 0xFF00, ring.data() + 0xFF00, 0x100)) << std::hex << m.dst;
    EXPECT_EQ(0, std::memcmp(dgroup(), ring.data(), 0x100)) << std::hex << m.dst;
  }

  // When source and destination differ in parity the source words are odd: the one at FFFF faults.
  const CapturedFault f = capture_fault([&] {
    // The destination end 0x0014 is even, so no single byte goes first. The source words then
    // start at 0x000F and step down by 2 through 0x0001 to 0xFFFF, where the read faults.
    rt_call(rt16::movmem, VM_FN(movmem), Dword{ds(0xFFF1)}, Dword{ds(0xFFF4)}, Word{0x20});
  });
  EXPECT_EQ(f.kind, kVmFaultLimit);
  EXPECT_EQ(f.address, ds(0xFFFF));
}

TEST_F(RtMem, FillsAndTheirArgumentOrders) {
  // The dots left between the fills show any byte written before or after a requested span.
  std::memset(dgroup() + kTextArea, '.', 16);
  EXPECT_EQ(rt_call(rt16::memset, VM_FN(memset), Dword{ds(kTextArea + 1)}, Word{'a'}, Word{5}), ds(kTextArea + 1));
  // setmem takes the count before the value, the reverse of memset. 0x162 fills with its low byte
  // 0x62, 'b'.
  rt_call(rt16::setmem, VM_FN(setmem), Dword{ds(kTextArea + 7)}, Word{2}, Word{0x162});  // only the low byte
  rt_call(rt16::_fsetmem, VM_FN(_fsetmem), Dword{ds(kTextArea + 10)}, Word{0}, Word{'z'});
  EXPECT_EQ(rt_call(rt16::_fmemset, VM_FN(_fmemset), Dword{ds(kTextArea + 12)}, Word{'c'}, Word{1}), ds(kTextArea + 12));
  const uint16_t sp = vm_regs.sp;
  // This helper takes the return address and plain arguments and does its own stack work, so SP
  // must be the same before and after.
  rt16::rt_call_memset(0x10001E9C, ds(kTextArea + 14), 'm', 2);  // as another runtime function calls it
  EXPECT_EQ(vm_regs.sp, sp);
  EXPECT_EQ(read_bytes(ds(kTextArea), 16), ".aaaaa.bb...c.mm");
}

TEST_F(RtMem, StructCopyTakesTheSourceNearestBpAndSizeInCx) {
  const FarPtr source = put_text(kTextArea, "ABCDE"), dest = ds(kTextArea + 0x40);
  // The size travels in CX, not on the stack, so it is set before the call. An odd size also
  // covers the trailing byte. ES starts at 0 so that the selector found there afterwards must come
  // from the copy.
  vm_regs.cx = 5;
  vm_regs.es = 0;
  rt_call(rt16::__StructCopy, VM_FN(__StructCopy), Dword{source}, Dword{dest});
  EXPECT_EQ(read_bytes(dest, 5), "ABCDE");
  EXPECT_EQ(vm_regs.cx, 0);
  EXPECT_EQ(vm_regs.es, kVmDataSelector);
}

// Adds two 0x100-byte blocks, used as source and destination, with tagging switched on once the
// base set-up has installed the routines. Tagging is switched off again in TearDown so that it
// does not carry over into later tests.
class RtMemTags : public RtMem {
 protected:
  void SetUp() override {
    RtMem::SetUp();
    w16_set_chrome_tagging(1);
    a_ = vm_alloc_block(0x100, 0, nullptr);
    b_ = vm_alloc_block(0x100, 0, nullptr);
    // Selector 0 means that the allocation failed. A fatal assertion in SetUp keeps the test body
    // from running with it.
    ASSERT_NE(a_, 0);
    ASSERT_NE(b_, 0);
  }
  void TearDown() override {
    w16_set_chrome_tagging(0);
    RtMem::TearDown();
  }
  uint16_t a_ = 0, b_ = 0;
};

TEST_F(RtMemTags, FillsWriteColourTagsAndCopiesCarryThem) {
  rt_call(rt16::memset, VM_FN(memset), Dword{vm_far(a_, 0x10)}, Word{0x07}, Word{6});
  // A tag read here is the top bit plus the fill byte, so a fill with 7 gives 0x80000007, and 0
  // means untagged. Six bytes from 0x10 end at 0x15, which leaves 0x16 untagged.
  EXPECT_EQ(w16_chrome_tag_at(a_, 0x10, 0), 0x80000007u);
  EXPECT_EQ(w16_chrome_tag_at(a_, 0x15, 0), 0x80000007u);
  EXPECT_EQ(w16_chrome_tag_at(a_, 0x16, 0), 0u);

  // The source starts two bytes into the fill, so four tagged bytes, 0x12 to 0x15, land at 0x40 to
  // 0x43. The fifth comes from untagged 0x16.
  rt_call(rt16::memcpy, VM_FN(memcpy), Dword{vm_far(b_, 0x40)}, Dword{vm_far(a_, 0x12)}, Word{8});
  EXPECT_EQ(w16_chrome_tag_at(b_, 0x40, 0), 0x80000007u);
  EXPECT_EQ(w16_chrome_tag_at(b_, 0x43, 0), 0x80000007u);
  EXPECT_EQ(w16_chrome_tag_at(b_, 0x44, 0), 0u);  // from an untagged source byte

  rt_call(rt16::movedata, VM_FN(movedata), Word{a_}, Word{0x10}, Word{b_}, Word{0x80}, Word{2});
  EXPECT_EQ(w16_chrome_tag_at(b_, 0x81, 0), 0x80000007u);
  // The overlapping move shifts the tags up by one with the bytes: 0x16, untagged before, now
  // takes the tag of 0x15.
  rt_call(rt16::memmove, VM_FN(memmove), Dword{vm_far(a_, 0x11)}, Dword{vm_far(a_, 0x10)}, Word{8});
  EXPECT_EQ(w16_chrome_tag_at(a_, 0x16, 0), 0x80000007u);
  vm_regs.cx = 2;
  rt_call(rt16::__StructCopy, VM_FN(__StructCopy), Dword{vm_far(a_, 0x10)}, Dword{vm_far(b_, 0xC0)});
  EXPECT_EQ(w16_chrome_tag_at(b_, 0xC1, 0), 0x80000007u);

  // A fill of another byte retags; setmem with a count of 0 leaves the tags.
  rt_call(rt16::setmem, VM_FN(setmem), Dword{vm_far(b_, 0x40)}, Word{1}, Word{0x0C});
  rt_call(rt16::setmem, VM_FN(setmem), Dword{vm_far(b_, 0x41)}, Word{0}, Word{0x0C});
  EXPECT_EQ(w16_chrome_tag_at(b_, 0x40, 0), 0x8000000Cu);
  // This byte still has the tag that the earlier memcpy brought. The one-byte fill ended before it
  // and the zero-count fill started on it.
  EXPECT_EQ(w16_chrome_tag_at(b_, 0x41, 0), 0x80000007u);
}

}  // namespace
