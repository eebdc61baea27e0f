// The indexed strings and small helpers: one result buffer for both string fetches, appending
// length-prefixed strings with the 255 cut, centring a rectangle, the name comparator through
// qsort's call-through row, and the sunken panel's pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/map/map_strings.h"
#include "machine/runtime/rt_string.h"
#include "shell_dialog_fixture.h"
#include "support/rsc_writer.h"
#include "w16/gdi/w16_gdi.h"

namespace {

// Calls the routines through the fixture's call path and compares what they leave in far memory or
// on the screen. Strings to join, rectangles and names to sort are placed at hand-picked scratch
// offsets, passed as far addresses and read back from the same place. Those offsets must stay far
// enough apart for the longest data a test writes.
class MapStringsTest : public ShellDialogTest {
 protected:
  // Writes a length byte and then the text, with no terminator. The length is cast to one byte, so
  // s may hold at most 255 characters.
  FarPtr counted(uint16_t offset, const std::string& s) {
    const FarPtr p = scratch(offset);
    vm_write8(p, static_cast<uint8_t>(s.size()));
    vm_write_bytes(vm_far_add(p, 1), s.data(), static_cast<uint32_t>(s.size()));
    return p;
  }
  std::string counted_at(FarPtr p) { return read_bytes(vm_far_add(p, 1), vm_read8(p)); }
};

TEST_F(MapStringsTest, IndexedStringsShareOneBuffer) {
  open_resources({rsc_string_list(150, {"first", "second"})});
  const FarPtr a = call_(GetIndCString, VM_FN(GetIndCString), w(150), w(0));
  EXPECT_EQ(a, 0x13F80000u);
  EXPECT_EQ(read_text(a), "first");
  const FarPtr b = call_(GetIndCString, VM_FN(GetIndCString), w(150), w(1));
  EXPECT_EQ(b, a) << "the same buffer";
  EXPECT_EQ(read_text(a), "second") << "the second text replaced the first";
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"GetIndCString>"})) << "watched on entry";
  // Index 5 lies past the two strings, and the result must be empty text, not the "second" left by
  // the fetch before.
  EXPECT_EQ(read_text(call_(GetIndCString, VM_FN(GetIndCString), w(150), w(5))), "") << "no such string";
  const FarPtr p = call_(GetIndPString, VM_FN(GetIndPString), w(150), w(1));
  EXPECT_EQ(p, 0x13F80000u);
  EXPECT_EQ(counted_at(p), "second");
}

TEST_F(MapStringsTest, PStrCatAppendsAndStopsAt255) {
  struct Case {
    std::string dst, src, result;
  };
  const std::string a250(250, 'a');
  // With 250 characters in dst only 5 of the 10 in src fit, and a dst of 255 takes none.
  for (const Case& c : {Case{"ab", "cde", "abcde"}, {"ab", "", "ab"}, {"", "xyz", "xyz"},
                        {a250, "0123456789", a250 + "01234"}, {std::string(255, 'b'), "c", std::string(255, 'b')}}) {
    SCOPED_TRACE(c.dst.size());
    const FarPtr dst = counted(0xC800, c.dst), src = counted(0xCA00, c.src);
    // A length byte and 255 characters fill offsets 0 to 255, so this guard at offset 256 must
    // survive. It lies below src, which starts 512 bytes after dst.
    vm_write8(vm_far_add(dst, 256), 0x77);  // the byte after dst's 256
    EXPECT_EQ(call_(PStrCat, VM_FN(PStrCat), Dword{dst}, Dword{src}), dst);
    EXPECT_EQ(counted_at(dst), c.result);
    EXPECT_EQ(vm_read8(vm_far_add(dst, 256)), 0x77u) << "nothing past the string's 256 bytes";
  }
}

TEST_F(MapStringsTest, CenterRectInRectKeepsTheSizeAndRoundsDown) {
  struct Case {
    std::vector<int16_t> outer, inner, result;
  };
  // In the first case the inner width is 21, so (100 - 21) / 2 = 39.5 gives left 39 and right 39 +
  // 21 = 60. In the second, the outer middle is -2.5: rounding it down gives left -3 - 1 = -4,
  // while rounding towards zero would give -3.
  for (const Case& c : {Case{{0, 0, 100, 50}, {10, 10, 31, 21}, {39, 19, 60, 30}},
                        {{-5, 0, 0, 10}, {0, 0, 2, 2}, {-4, 4, -2, 6}}}) {
    const FarPtr outer = rect_at(0xC800, c.outer[0], c.outer[1], c.outer[2], c.outer[3]);
    const FarPtr inner = rect_at(0xC810, c.inner[0], c.inner[1], c.inner[2], c.inner[3]);
    call_(CenterRectInRect, VM_FN(CenterRectInRect), Dword{outer}, Dword{inner});
    EXPECT_EQ(rect(inner), c.result);
    EXPECT_EQ(rect(outer), c.outer) << "outer is not changed";
  }
}

TEST_F(MapStringsTest, TheNameComparatorSortsThroughQsortsCallThroughRow) {
  const std::vector<std::string> names = {"bob", "Alice", "Carl", "aaron", "Bea"};
  const FarPtr table = scratch(0xC800);
  uint16_t at = 0xC900;
  for (uint32_t i = 0; i < names.size(); ++i) {
    vm_write32(vm_far_add(table, 4 * i), put_text(at, names[i]));
    at = static_cast<uint16_t>(at + 16);
  }
  // The elements are 4-byte far pointers, so the sort moves pointers and leaves the texts in
  // place. Plain byte order would put "aaron" and "bob" after "Carl".
  call_(rt16::qsort, VM_FN(qsort), Dword{table}, w(static_cast<int32_t>(names.size())), w(4), Dword{0x11F801AF});
  std::vector<std::string> sorted;
  for (uint32_t i = 0; i < names.size(); ++i) sorted.push_back(read_text(vm_read32(vm_far_add(table, 4 * i))));
  EXPECT_EQ(sorted, (std::vector<std::string>{"aaron", "Alice", "Bea", "bob", "Carl"}));
  // Directly: letter case does not count; an upper-case B sorts after a lower-case a.
  const FarPtr a = scratch(0xCA00), b = scratch(0xCA04);
  // The comparator takes the addresses of pointers, as qsort hands it table elements, so a and b
  // each hold a pointer to the text.
  vm_write32(a, put_text(0xCA10, "Rome"));
  vm_write32(b, put_text(0xCA20, "rOME"));
  EXPECT_EQ(call_(CompareCStrPtrsNoCase, VM_FN(CompareCStrPtrsNoCase), Dword{a}, Dword{b}), 0u);
  vm_write32(a, put_text(0xCA10, "Babylon"));
  vm_write32(b, put_text(0xCA20, "athens"));
  // The result is a signed 16-bit value; without the cast a negative one could pass as a large
  // positive number.
  EXPECT_GT(static_cast<int16_t>(call_(CompareCStrPtrsNoCase, VM_FN(CompareCStrPtrsNoCase), Dword{a}, Dword{b})), 0);
}

TEST_F(MapStringsTest, TheSunkenPanelIsLightRightAndBelowDarkLeftAndAbove) {
  const FarPtr port = opened(200, 0x40);
  settle();
  const uint16_t dialog = window_of(port);
  // Counted once the window is open, so that only objects left over from the drawing can change
  // the number.
  const uint32_t objects = w16_gdi_live_count();
  call_(DrawSunkenPanel, VM_FN(DrawSunkenPanel), Dword{rect_at(0xC800, 10, 20, 30, 40)}, w(0x105));
  // Light and dark are sampled from the right and left edges and then compared with the bottom and
  // top rows, so no edge colour is fixed here.
  const uint8_t fill = screen_at(dialog, 20, 30), light = screen_at(dialog, 30, 30), dark = screen_at(dialog, 10, 30);
  EXPECT_EQ(fill, 5u) << "the low byte's game colour";
  EXPECT_EQ(screen_at(dialog, 20, 40), light) << "the bottom row, one outside the fill";
  EXPECT_EQ(screen_at(dialog, 20, 20), dark) << "the top row";
  EXPECT_NE(light, dark);
  EXPECT_EQ(w16_gdi_live_count(), objects) << "its brush and pens are deleted";
  close(port);
}

}  // namespace
