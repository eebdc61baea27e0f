// sprintf and its engine over the class table of the fixture: a table of formats, arguments and
// expected texts (flags, widths from '*', precisions, sizes, null strings, the literal print of
// invalid conversions), the count conversion, the 80-byte chunks the putter receives, and the
// stops for floating conversions and foreign putters.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "machine/runtime/rt_printf.h"
#include "machine/vm_frame.h"
#include "support/rt_fixture.h"

namespace {

// One variadic argument: words as the 16-bit caller pushed them (last argument first overall).
struct Arg {
  uint32_t value;
  uint32_t words;
};
// The mask keeps what a 16-bit push would hold: -42 becomes 0xFFD6.
Arg I(int32_t v) { return {static_cast<uint32_t>(v) & 0xFFFFu, 1}; }  // int, char, near pointer
Arg L(uint32_t v) { return {v, 2}; }                                   // long, far pointer

class RtPrintf : public RuntimeTest {
 protected:
  static constexpr uint16_t kBuffer = 0xA000;
  static FarPtr ds(uint16_t offset) { return vm_far(kVmDataSelector, offset); }

  struct Result {
    uint32_t count;
    std::string text;
  };

  // sprintf(buffer, format, args...) as a game statement calls it.
  Result format(const std::string& fmt, std::initializer_list<Arg> args) {
    // The format text sits 0x800 above kTextArea, so it does not overwrite the short strings that
    // tests place lower down and pass as arguments.
    const FarPtr f = put_text(kTextArea + 0x800, fmt);
    const FarPtr buffer = ds(kBuffer);
    const uint16_t sp = vm_regs.sp;
    // The 8 covers the two far pointers, format and buffer, and each argument word adds 2. For
    // "%ld %d" with a long and an int the total is 8 + 4 + 2 = 14.
    uint32_t bytes = 8;
    // Pushing in reverse leaves the first argument at the lowest address, right above the format
    // pointer, with the later ones following upward.
    for (auto it = std::rbegin(args); it != std::rend(args); ++it) {
      if (it->words == 2) vm_push_far(it->value);
      else vm_push(it->value);
      bytes += 2 * it->words;
    }
    vm_push_far(f);
    vm_push_far(buffer);
    const uint32_t count = rt16::sprintf(kRtTestReturn, buffer, f);
    vm_sp_add(bytes);
    // SP returns to its start only if sprintf removed nothing beyond its own return address,
    // because the line above has already dropped the arguments.
    EXPECT_EQ(vm_regs.sp, sp);
    EXPECT_EQ(vm_shadow_depth, 0u);
    EXPECT_EQ(vm_regs.ax, count);
    return {count, read_text(buffer, 0x2000)};
  }
};

// An argument's size matters beyond its own conversion: if "%ld" took one word, the "%d" after it
// would print the long's upper word, 1, instead of 3. The '+' flag also works on "%u", giving
// "+5", but has no effect on "%x".
TEST_F(RtPrintf, FormatsFlagsWidthsPrecisionsAndSizes) {
  const FarPtr abcd = put_text(kTextArea, "abcd");
  const FarPtr ab = put_text(kTextArea + 0x10, "ab");
  const struct {
    const char* fmt;
    std::initializer_list<Arg> args;
    const char* expected;
  } cases[] = {
      {"plain text", {}, "plain text"},
      {"100%%", {}, "100%"},
      {"%d%%%d", {I(1), I(2)}, "1%2"},
      {"%d", {I(-42)}, "-42"},
      {"%i", {I(7)}, "7"},
      {"%5d", {I(-42)}, "  -42"},
      {"%05d", {I(-42)}, "-0042"},
      {"%.5d", {I(-42)}, "-00042"},
      {"%+05d", {I(42)}, "+0042"},
      {"%-5d|", {I(42)}, "42   |"},
      {"%-05d|", {I(42)}, "42   |"},  // '0' after '-' is no zero flag
      {"% d", {I(5)}, " 5"},
      {"% +d", {I(5)}, "+5"},
      {"%+ d", {I(5)}, "+5"},
      {"%+u", {I(5)}, "+5"},
      {"%u", {I(-1)}, "65535"},
      {"%+x", {I(255)}, "ff"},
      {"%X", {I(0xBEEF)}, "BEEF"},
      {"%#x", {I(255)}, "0xff"},
      {"%#X", {I(255)}, "0XFF"},
      {"%#06x", {I(255)}, "0x00ff"},
      {"%#8x|", {I(255)}, "    0xff|"},
      {"%#-8x|", {I(255)}, "0xff    |"},
      {"%#x", {I(0)}, "0"},
      {"%#o", {I(8)}, "010"},
      {"%o", {I(-1)}, "177777"},
      {"[%.0d]", {I(0)}, "[]"},
      {"[%.0d]", {I(3)}, "[3]"},
      {"[%5.0d]", {I(0)}, "[     ]"},
      {"%.3d", {I(7)}, "007"},
      {"%08.3d", {I(7)}, "     007"},  // a precision overrides the zero flag
      {"%ld", {L(static_cast<uint32_t>(-100000))}, "-100000"},
      {"%lx", {L(0xDEADBEEF)}, "deadbeef"},
      {"%lu", {L(4000000000u)}, "4000000000"},
      {"%ld %d", {L(0x00010002), I(3)}, "65538 3"},  // a long takes two words
      {"%hd %d", {I(-1), I(8)}, "-1 8"},              // a short one
      {"%lhd", {I(9)}, "9"},                          // 'h' clears the long size again
      {"%*d", {I(6), I(42)}, "    42"},
      {"%*d|", {I(-6), I(42)}, "42    |"},  // a negative '*' width left-justifies
      {"%.*d", {I(4), I(7)}, "0007"},
      {"%*.*s", {I(5), I(2), L(abcd)}, "   ab"},
      {"%s", {L(0)}, "(null)"},
      {"%.2s", {L(abcd)}, "ab"},
      {"%.0s|", {L(abcd)}, "|"},
      {"%6s|%-6s|", {L(ab), L(ab)}, "    ab|ab    |"},
      {"%Ns", {I(kTextArea + 0x10)}, "ab"},  // near: an offset in DGROUP
      {"%Ns", {I(0)}, "(null)"},
      {"%Fs", {L(ab)}, "ab"},
      {"%p", {L(0x14200010)}, "1420:0010"},
      {"%Np", {I(0x0010)}, "0010"},
      {"%#p", {L(0x000000AB)}, "0000:00AB"},
      {"%12p|", {L(0x12D8ABCD)}, "   12D8:ABCD|"},
      {"%c%c%c", {I('a'), I(0x142), I('c')}, "aBc"},
      {"%3c|%-3c|", {I('x'), I('y')}, "  x|y  |"},
      // Invalid conversions print the '%' and everything after it, and end the formatting.
      {"abc%", {}, "abc%"},
      {"a%5-d b %d", {I(3)}, "a%5-d b %d"},
      {"%0-5d|", {I(3)}, "%0-5d|"},
      {"%y and %d", {I(3)}, "%y and %d"},
      {"%5%|", {}, "%5%|"},
      {"%**d", {I(1), I(2)}, "%**d"},
      {"%.5.d", {I(1)}, "%.5.d"},
      {"%l5d", {I(1)}, "%l5d"},
      {"%1*d", {I(1), I(2)}, "%1*d"},
      {"%-#x", {I(1)}, "0x1"},
      {"%\xC9", {}, "%\xC9"},
  };
  for (const auto& c : cases) {
    const Result r = format(c.fmt, c.args);
    EXPECT_EQ(r.text, c.expected) << "format \"" << c.fmt << "\"";
    EXPECT_EQ(r.count, std::string(c.expected).size()) << "format \"" << c.fmt << "\"";
  }
}

TEST_F(RtPrintf, ACharacterConversionPrintsANulToo) {
  const Result r = format("<%c>", {I(0)});
  EXPECT_EQ(r.count, 3u);
  // Reading as text would end at the NUL that %c printed, so four raw bytes are compared: '<', the
  // printed NUL, '>' and the terminator, which the count of 3 leaves out.
  EXPECT_EQ(read_bytes(ds(kBuffer), 4), std::string("<\0>\0", 4));
}

TEST_F(RtPrintf, CountConversionStoresTheCharactersSoFarIncludingBuffered) {
  const uint16_t at = kTextArea + 0x400;
  // Filling both slots with ones shows how wide each store is: 0xFFFF0003 still has its old upper
  // word, while 0x00000004 needs a store of two words.
  vm_write32(ds(at), 0xFFFFFFFF);
  vm_write32(ds(at + 4), 0xFFFFFFFF);
  EXPECT_EQ(format("abc%n|%Nln", {L(ds(at)), I(at + 4)}).text, "abc|");
  EXPECT_EQ(vm_read32(ds(at)), 0xFFFF0003u);  // one word
  EXPECT_EQ(vm_read32(ds(at + 4)), 4u);       // with 'l' a zero word after it

  // Past the first chunk: 80 flushed characters plus 20 still in the buffer.
  EXPECT_EQ(format(std::string(100, 'z') + "%n", {L(ds(at))}).count, 100u);
  EXPECT_EQ(vm_read16(ds(at)), 100u);
}

// The hook is installed as a plain function pointer, so it hands the chunk lengths to the test
// through this global. Lengths from one case stay here until the next one clears them.
std::vector<uint16_t> g_chunks;

int32_t record_chunk(uint16_t, uint8_t event, const FunctionRecord*, uint32_t, uint16_t bp, uint16_t) {
  if (event == kVmHookEventEntry) g_chunks.push_back(static_cast<uint16_t>(vm_read16(vm_stack_ptr(bp + 8u))));
  return 0;
}

TEST_F(RtPrintf, OutputReachesThePutterInChunksOf80) {
  const uint32_t key = VM_FN(__strputn)->address;
  const uint8_t flags = kVmHookOnEntry;
  ASSERT_EQ(vm_set_call_hooks(&key, &flags, 1, &record_chunk), 0);
  const struct {
    std::string fmt;
    std::initializer_list<Arg> args;
    std::vector<uint16_t> chunks;
  } cases[] = {
      {std::string(200, 'q'), {}, {80, 80, 40}},
      {std::string(80, 'q'), {}, {80}},
      {std::string(79, 'q') + "%s", {L(put_text(kTextArea, "xyz"))}, {80, 2}},
      {"", {}, {}},
  };
  // 200 characters split into 80 + 80 + 40, and exactly 80 send no empty chunk afterwards. With 79
  // 'q' and "xyz" a string argument is split: x fills the first chunk and yz makes the second.
  for (const auto& c : cases) {
    g_chunks.clear();
    const Result r = format(c.fmt, c.args);
    EXPECT_EQ(g_chunks, c.chunks) << c.fmt.size() << " characters";
    EXPECT_EQ(r.text.size(), r.count);
  }
  // This removes the hook, so that later calls of __strputn do not go on adding to g_chunks.
  vm_set_call_hooks(nullptr, nullptr, 0, nullptr);
}

TEST_F(RtPrintf, StrputnAppendsAdvancesThePointerAndTerminates) {
  const uint16_t slot = kTextArea + 0x300;
  // The slot holds the write position as a far pointer, and __strputn gets the slot's address so
  // that it can move it. Four characters take it from kBuffer + 2 to kBuffer + 6. The NUL goes at
  // that new position uncounted, where a further append would overwrite it.
  vm_write32(ds(slot), ds(kBuffer + 2));
  const FarPtr source = put_text(kTextArea, "hello");
  EXPECT_EQ(rt_call(rt16::__strputn, VM_FN(__strputn), Dword{ds(slot)}, Word{4}, Dword{source}), 4u);
  EXPECT_EQ(vm_read32(ds(slot)), ds(kBuffer + 6));
  EXPECT_EQ(read_bytes(ds(kBuffer + 2), 5), std::string("hell\0", 5));
}

TEST_F(RtPrintf, FloatingConversionsStopInTheRealConversion) {
  // The two zero longs supply the four words of one double.
  const CapturedFault f = capture_fault([&] { format("x=%f", {L(0), L(0)}); });
  EXPECT_EQ(f.kind, kVmFaultUnsupported);
  EXPECT_EQ(f.address, 0x10000221u);
  EXPECT_EQ(f.message, "floating-point path not proven exact: __realcvt (printf e/f/g)");
  EXPECT_EQ(f.trace_mark, kRtTestStatement);
}

TEST_F(RtPrintf, ARealConversionVectorElsewhereStops) {
  // The vector is a near offset into segment 1000, so the fault reports the changed word as
  // 0x1000:0x1234.
  vm_write16(ds(kRtRealcvtVectorOffset), 0x1234);
  const CapturedFault f = capture_fault([&] { format("%g", {L(0), L(0)}); });
  EXPECT_EQ(f.kind, kVmFaultBadCall);
  EXPECT_EQ(f.address, 0x10001234u);
  EXPECT_EQ(f.message, "g_realcvtVector does not hold a segment-1000 routine of rt's table");
}

TEST_F(RtPrintf, AnotherPutterStopsAtTheFirstFlush) {
  // An empty output never reaches the putter.
  const FarPtr empty = put_text(kTextArea, ""), text = put_text(kTextArea + 0x10, "hi");
  EXPECT_EQ(rt_call(rt16::__vprinter, VM_FN(__vprinter), Word{0xC000}, Dword{empty}, Dword{ds(kBuffer)}, Word{0x1234}), 0u);
  // "hi" is far short of 80 characters, so the flush that meets the foreign putter is the final
  // one, after the format has ended.
  const CapturedFault f = capture_fault([&] {
    rt_call(rt16::__vprinter, VM_FN(__vprinter), Word{0xC000}, Dword{text}, Dword{ds(kBuffer)}, Word{0x1234});
  });
  EXPECT_EQ(f.kind, kVmFaultBadCall);
  EXPECT_EQ(f.address, 0x10001234u);
  EXPECT_EQ(f.message, "__vprinter putter is not __strputn");
}

TEST_F(RtPrintf, SprintfTerminatesTheBufferEvenForAnEmptyFormat) {
  // The 'A' bytes show that one NUL is written and nothing after it. An empty output makes no
  // __strputn call, so this terminator cannot come from the putter.
  vm_write32(ds(kBuffer), 0x41414141);
  const Result r = format("", {});
  EXPECT_EQ(r.count, 0u);
  EXPECT_EQ(vm_read8(ds(kBuffer)), 0u);
  EXPECT_EQ(vm_read8(ds(kBuffer + 1)), 0x41u);
}

}  // namespace
