// The toolbox-style routines: counted strings, the tick count and its 64-bit product, rectangles,
// string lists bounded by their block, the mouse button, handle copies, the frame outline, text
// widths and the small routines that only keep the port, the mouse state or a hook.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/gr/gr_toolbox.h"
#include "game/shell/shell_hooks.h"
#include "support/macrsc_writer.h"
#include "gr_fixture.h"
#include "w16/w16_drawing_fixture.h"

namespace {

// Runs each toolbox routine on the machine through call_ and checks the answer together with what
// the routine left behind in memory, registers, globals or pixels. Inputs go to scratch offsets
// from 0xA000 up, spaced so that arguments and outputs of one call do not overlap. The string-list
// test builds raw resource bytes with string_list, opens them as resources and reads entries back
// through ind_string, which marks its buffer beforehand so that an empty string and an untouched
// buffer stay distinct. Several tests change globals or allocate blocks in a fixed order, because
// later checks start from the state the earlier calls left.
class GrToolboxTest : public GrTest {
 protected:
  // The count byte is read as unsigned, so up to 255 characters come back; StringWidth, tested
  // further down, takes the same byte as signed.
  std::string counted(FarPtr p) { return read_bytes(vm_far_add(p, 1), vm_read8(p)); }
  // A string list: big-endian count, then counted strings.
  static std::string string_list(uint16_t count, const std::vector<std::string>& strings) {
    // The count is written as given and is not tied to strings.size(), which lets a test build a
    // list that lies about itself: string_list(5, {"one", "two"}) starts with 00 05 but holds two
    // strings.
    std::string out{static_cast<char>(count >> 8), static_cast<char>(count & 0xFF)};
    for (const std::string& s : strings) out += static_cast<char>(s.size()) + s;
    return out;
  }
  // Reads one list entry through GetIndString and returns its text, or a marker when the routine
  // wrote nothing. A string of exactly 0x55 (85) characters would be mistaken for the marker, so
  // the test lists must not hold one.
  std::string ind_string(int16_t id, int16_t index) {
    const FarPtr buffer = scratch(0xC100);
    vm_write8(buffer, 0x55);  // an unwritten buffer shows
    call_(GetIndString, VM_FN(GetIndString), Dword{buffer}, w(id), w(index));
    return vm_read8(buffer) == 0x55 ? "(unwritten)" : counted(buffer);
  }
};

TEST_F(GrToolboxTest, CountedAndZeroTerminatedStringsConvertInPlace) {
  // Both forms of "abc" take four bytes, three letters plus either a count or a final zero, which
  // is why the conversion can work in place and return the same address.
  const FarPtr p = put_text(0xC000, "abc");
  EXPECT_EQ(call_(CtoPstr, VM_FN(CtoPstr), Dword{p}), p);
  // The literal is split after \x03 because a hex escape runs on over following hex digits, and a,
  // b and c are such digits. The length of 4 is explicit so that the zero in the reverse check
  // below is compared too.
  EXPECT_EQ(read_bytes(p, 4), std::string("\x03" "abc", 4));
  EXPECT_EQ(call_(PtoCstr, VM_FN(PtoCstr), Dword{p}), p);
  EXPECT_EQ(read_bytes(p, 4), std::string("abc\0", 4));

  // The input ends in '{', the character right after 'z', so a range test that goes one too far
  // would change it; the digit and the dash must stay as well.
  const FarPtr upper = put_text(0xC010, "ab1-z{");
  call_(UppercaseStringInPlace, VM_FN(UppercaseStringInPlace), Dword{upper});
  EXPECT_EQ(read_text(upper), "AB1-Z{");
  EXPECT_EQ(call_(SwapBytes16, VM_FN(SwapBytes16), w(0x12AB)), 0xAB12u);
}

TEST_F(GrToolboxTest, TickCountIsSixtiethsOfTheClockWithoutA32BitWrap) {
  struct Case {
    uint32_t ms, ticks;
  };
  // 71,582,789 ms x 60 passes 2^32: kept to 32 bits it would give 0.
  for (const Case& c : {Case{1000, 60}, {1016, 60}, {71582789, 4294967}, {0xFFFFFFFFu, 257698037}}) {
    // Ticks are ms x 60 / 1000 rounded down: 1016 ms gives 60.96 and so 60, and 0xFFFFFFFF ms
    // gives 257,698,037.7 and so 257,698,037.
    w16_clock_reset(c.ms);
    EXPECT_EQ(call_(TickCount, VM_FN(TickCount)), c.ticks) << c.ms << " ms";
    // A 32-bit result travels in two 16-bit registers, high word in DX, so the registers are
    // checked apart from the value call_ returns.
    EXPECT_EQ(uint32_t{vm_regs.dx} << 16 | vm_regs.ax, c.ticks) << "DX:AX";
  }
}

TEST_F(GrToolboxTest, SectRectAnswersOneWhenBothEdgePairsAreNotBothZero) {
  struct Case {
    int16_t a[4], b[4], out[4];
    uint32_t result;
  };
  // Each output edge is the larger of the two lefts or tops and the smaller of the two rights or
  // bottoms; the last row gives max(3, -5) = 3, max(4, 6) = 6, min(9, 40) = 9, min(8, 7) = 7.
  // Rectangles that merely touch still answer 1: the third row yields left = right = 10, which has
  // no area. The separate pair answers 0 and gets an all-zero rectangle.
  for (const Case& c : {Case{{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, 1},
                        {{0, 0, 10, 10}, {20, 20, 30, 30}, {0, 0, 0, 0}, 0},
                        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, 1},
                        {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 10, 10, 10}, 1},  // equal top and bottom
                        {{3, 4, 9, 8}, {-5, 6, 40, 7}, {3, 6, 9, 7}, 1}}) {
    const FarPtr out = scratch(0xC020);
    EXPECT_EQ(call_(SectRect, VM_FN(SectRect), Dword{rect_at(0xC000, c.a[0], c.a[1], c.a[2], c.a[3])},
                    Dword{rect_at(0xC010, c.b[0], c.b[1], c.b[2], c.b[3])}, Dword{out}),
              c.result);
    EXPECT_EQ(rect(out), std::vector<int16_t>(c.out, c.out + 4));
  }
}

TEST_F(GrToolboxTest, IndexedStringsStayInsideTheirList) {
  open_resources({macrsc_writer_res("STR#", 7, string_list(3, {"ab", "", "cde"})),
                  macrsc_writer_res("STR#", 8, string_list(5, {"one", "two"})),          // claims more than it holds
                  macrsc_writer_res("STR#", 9, string_list(1, {}) + "\x40" "short"),   // a length past the end
                  macrsc_writer_res("STR#", 10, std::string(1, '\0'))});                // not even a count
  struct Case {
    int16_t id, index;
    std::string text;
  };
  // Indexes start at 1, and 0, negative or too large ones give an empty string. List 8 claims five
  // strings, so index 3 passes the count and has to be stopped by the end of the block; list 9
  // announces 64 characters where 5 follow. List 11 does not exist. In all of these the buffer
  // must still receive a zero count, since "(unwritten)" would not match "".
  for (const Case& c : {Case{7, 1, "ab"}, {7, 2, ""}, {7, 3, "cde"}, {7, 4, ""}, {7, 0, ""}, {7, -1, ""},
                        {8, 2, "two"}, {8, 3, ""}, {8, 5, ""}, {9, 1, ""}, {10, 1, ""}, {11, 1, ""}}) {
    EXPECT_EQ(ind_string(c.id, c.index), c.text) << "list " << c.id << " string " << c.index;
    EXPECT_EQ(resources_held(), 0u) << "the list is released";
  }
}

TEST_F(GrToolboxTest, ButtonTakesEveryMouseMessageAndAnswersForAPress) {
  // Posted messages need a target window; nothing else about it matters here.
  const uint16_t kWindow = CreateWindow(put_text(0xC040, "STATIC"), 0, 0, 0, 0, 10, 10, 0, 0, 0, 0);
  ASSERT_NE(kWindow, 0u);
  struct Case {
    std::vector<uint16_t> messages;
    uint32_t pressed;
  };
  // One 0x0201 among the waiting messages is enough for a 1, even with a 0x0200 queued behind it.
  // The empty row also shows that a press from the round before is not remembered.
  for (const Case& c : {Case{{0x0200, 0x0202}, 0}, {{0x0201, 0x0200}, 1}, {{}, 0}}) {
    for (uint16_t m : c.messages) w16_queue_post(kWindow, m, 0, 0, 5, 5);
    w16_queue_post(0, 0x0100, 0x41, 0, 0, 0);  // a key is not a mouse message
    EXPECT_EQ(call_(Button, VM_FN(Button)), c.pressed);
    EXPECT_EQ(PeekMessage(scratch(0xC000), 0, 0x0200, 0x0209, 1), 0) << "no mouse message is left";
    // This peek removes the key as well, so the next round starts with an empty queue.
    EXPECT_NE(PeekMessage(scratch(0xC000), 0, 0x0100, 0x0100, 1), 0) << "the key stays";
  }
  // All four globals are made nonzero first; otherwise the zeros checked below could have been
  // there from the start.
  gg_write16(gg::g_mouseClickButton, 0, 1);
  for (const GameGlobal* g : {&gg::g_mouseAnyButtonDown, &gg::g_mouseButtonDown, &gg::g_rightButtonDown})
    gg_write16(*g, 0, 1);
  call_(ResetMouseButtonState, VM_FN(ResetMouseButtonState));
  for (const GameGlobal* g :
       {&gg::g_mouseClickButton, &gg::g_mouseAnyButtonDown, &gg::g_mouseButtonDown, &gg::g_rightButtonDown})
    EXPECT_EQ(gg_read16(*g), 0u) << g->name;
}

TEST_F(GrToolboxTest, HandToHandCopiesTheBlockOrLeavesTheVariable) {
  const FarPtr variable = scratch(0xC000);
  const uint16_t h = GlobalAlloc(0x42, 40);
  // Twelve bytes are the eleven characters and their final zero, which read_text needs to find the
  // end in the copy.
  vm_write_bytes(GlobalLock(h), "handle data", 12);
  GlobalUnlock(h);
  vm_write16(variable, h);
  EXPECT_EQ(call_(HandToHand, VM_FN(HandToHand), Dword{variable}), 0u);
  const auto copy = static_cast<uint16_t>(vm_read16(variable));
  EXPECT_NE(copy, h);
  EXPECT_EQ(read_text(GlobalLock(copy)), "handle data");
  // The request was for 40 bytes and 64 are reported, so the size is the allocator's rounded one.
  // Any nonzero size shows that h still names a block.
  EXPECT_EQ(GlobalSize(h), 64u) << "the old block stays";

  vm_write16(variable, 0);
  EXPECT_EQ(s16(call_(HandToHand, VM_FN(HandToHand), Dword{variable})), kHandToHandNoBlock);
  EXPECT_EQ(vm_read16(variable), 0u);

  // No descriptor left for a copy.
  vm_write16(variable, h);
  std::vector<uint16_t> filler;
  // Allocates until the first refusal, so the copy that HandToHand asks for next has to fail too.
  for (uint16_t f = GlobalAlloc(0x42, 16); f != 0; f = GlobalAlloc(0x42, 16)) filler.push_back(f);
  EXPECT_EQ(s16(call_(HandToHand, VM_FN(HandToHand), Dword{variable})), kHandToHandNoMemory);
  // On failure the variable keeps the old handle, so the caller does not lose its block.
  EXPECT_EQ(vm_read16(variable), h);
  for (uint16_t f : filler) GlobalFree(f);
}

TEST_F(GrToolboxTest, NewPtrGivesAZeroedLockedBlockThatDisposPtrFrees) {
  const FarPtr p = call_(NewPtr, VM_FN(NewPtr), Dword{100});
  ASSERT_NE(p, 0u);
  // The block starts at offset 0 of its selector, so the high word of the pointer alone is enough
  // to find the handle again.
  EXPECT_EQ(p & 0xFFFFu, 0u);
  EXPECT_EQ(read_bytes(p, 100), std::string(100, '\0'));
  // The handle has to be looked up before DisposPtr runs, because afterwards the selector no
  // longer leads to it.
  const auto handle = static_cast<uint16_t>(GlobalHandle(static_cast<uint16_t>(p >> 16)));
  call_(DisposPtr, VM_FN(DisposPtr), Dword{p});
  EXPECT_EQ(GlobalSize(handle), 0u) << "freed";
  // A null pointer must be accepted; the check is simply that the call returns.
  call_(DisposPtr, VM_FN(DisposPtr), Dword{0});
  EXPECT_EQ(call_(NewPtr, VM_FN(NewPtr), Dword{0x7FFFFFFF}), 0u) << "a failed allocation is a null pointer";
  EXPECT_EQ(vm_regs.dx, 0u);
}

TEST_F(GrToolboxTest, FrameRectOutlinesLeftToRightMinusOne) {
  const FarPtr port = open_port(0xA000, 10, 8);
  call_(SetGrPort, VM_FN(SetGrPort), Dword{port});
  const uint16_t dc = port_word(port, gr_port::kDc);
  const uint16_t pen = CreatePen(0, 1, w16_palette_index_colour(5));
  const uint16_t old = SelectObject(dc, pen);
  // The right and bottom edges are exclusive: (2, 1, 7, 5) draws columns 2 to 6 and rows 1 to 4.
  call_(QdFrameRect, VM_FN(QdFrameRect), Dword{rect_at(0xC000, 2, 1, 7, 5)});
  std::string picture;
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 10; ++x) picture += bitmap_pixel(port, x, y) != 0 ? '#' : '.';
    picture += '\n';
  }
  EXPECT_EQ(picture,
            "..........\n"
            "..#####...\n"
            "..#...#...\n"
            "..#...#...\n"
            "..#####...\n"
            "..........\n"
            "..........\n"
            "..........\n");
  // The old pen goes back first, since GDI does not delete an object properly while it is selected
  // into a DC.
  SelectObject(dc, old);
  DeleteObject(pen);
}

TEST_F(GrToolboxTest, WidthsMeasureTheCountedStringsSignedCount) {
  // The file routines are kept across use_wine_system_font and put back even when the test is then
  // skipped, so the rest runs with the ones it began with.
  const HostFileRoutines saved = host_file_routines;
  const bool has_font = use_wine_system_font();  // the fonts, then the stock objects and DCs
  host_file_routines = saved;
  if (!has_font) GTEST_SKIP() << "the system font file is not installed";
  const FarPtr port = open_port(0xA000, 64, 16);
  call_(SetGrPort, VM_FN(SetGrPort), Dword{port});
  gg_write16(gg::g_qorFonts, 2, GetStockObject(13));  // the system font as game font 2
  // The index must name the slot filled just above, as the width routines are meant to measure
  // with that font.
  gg_write16(gg::g_currentFontIndex, 0, 2);
  const FarPtr c = put_text(0xC000, "abc");
  const auto width = static_cast<int16_t>(call_(GetCStringWidth, VM_FN(GetCStringWidth), Dword{c}));
  EXPECT_GT(width, 0);
  // The same buffer is turned into a counted string, so StringWidth measures the very letters
  // GetCStringWidth did.
  call_(CtoPstr, VM_FN(CtoPstr), Dword{c});
  EXPECT_EQ(s16(call_(StringWidth, VM_FN(StringWidth), Dword{c})), width);
  const uint16_t dc = port_word(port, gr_port::kDc);
  SelectObject(dc, GetStockObject(13));
  MoveTo(dc, 5, 2);
  call_(DrawString, VM_FN(DrawString), Dword{c});
  EXPECT_EQ(read_bytes(c, 4), std::string("abc\0", 4)) << "the argument is left zero-terminated";
  // MoveTo returns the previous position, y in the high word and x in the low word, so moving away
  // reads where DrawString stopped: x 5 plus the text's width, y still 2.
  EXPECT_EQ(MoveTo(dc, 0, 0), (2u << 16) | static_cast<uint32_t>(5 + width)) << "drawn at the current position, moved past";
  EXPECT_EQ(SetTextAlign(dc, 0), 0u) << "the alignment is put back";
  call_(CtoPstr, VM_FN(CtoPstr), Dword{c});
  const FarPtr long_text = scratch(0xC100);
  vm_write8(long_text, 200);
  for (uint32_t i = 1; i <= 200; ++i) vm_write8(vm_far_add(long_text, i), 'w');
  EXPECT_EQ(call_(StringWidth, VM_FN(StringWidth), Dword{long_text}), 0u) << "a count of 200 is -56: nothing measured";
}

TEST_F(GrToolboxTest, PortsAndHooks) {
  const FarPtr variable = scratch(0xC000);
  // No port lies at this address; it works because SetPort and GetPort just store and fetch the
  // pointer.
  call_(SetPort, VM_FN(SetPort), Dword{0x12345678});
  EXPECT_EQ(gg_read32(gg::g_graf), 0x12345678u);
  call_(GetPort, VM_FN(GetPort), Dword{variable});
  EXPECT_EQ(vm_read32(variable), 0x12345678u);
  const FarPtr graf = scratch(0xC040);
  // A writable port must be current before TextFont, which stores the line height at byte 18 of
  // it.
  call_(SetPort, VM_FN(SetPort), Dword{graf});
  call_(TextFont, VM_FN(TextFont), w(3));
  EXPECT_EQ(gg_read16(gg::g_currentFontIndex), 17u) << "the game's font of kind 3";
  EXPECT_EQ(vm_read16(vm_far_add(graf, 18)), 18u) << "and its line height";
  EXPECT_EQ(call_(StubReturnZero_0DF0, VM_FN(StubReturnZero_0DF0)), 0u);
  for (auto hook : {&DebugBreakHook, &EmptyHook_102D}) call_(hook, hook == &DebugBreakHook ? VM_FN(DebugBreakHook) : VM_FN(EmptyHook_102D));
  // These calls get null or arbitrary arguments; what is checked is that they return and that the
  // current port is unchanged.
  call_(SelectWindow, VM_FN(SelectWindow), Dword{0});
  call_(ClipRect, VM_FN(ClipRect), Dword{0});
  call_(TextSize, VM_FN(TextSize), w(12));
  call_(SetItem, VM_FN(SetItem), Dword{1}, Dword{2});
  EXPECT_EQ(gg_read32(gg::g_graf), graf) << "none of them changes the port";
}

}  // namespace
