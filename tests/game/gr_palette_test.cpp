// The game palette and colours on w16's screen palette: indices to colours, range writes that
// animate all 236 entries, the stack of saved palettes and its messages, brushes that paint their
// exact index, the pen and brush of the drawing colour, the cached palette handle, colour tables;
// and the error box's icon and text by the text's first character.
#include <gtest/gtest.h>

#include <array>

#include "game/gr/gr_colours.h"
#include "game/gr/gr_palette.h"
#include "game/shell/shell_dialogs.h"
#include "gr_fixture.h"
#include "support/static_colours.h"

namespace {

// The screen DC stays open with the game palette selected for the length of a test, so colours can
// be read back from the screen itself. Game entry e lies at screen index 10 + e, because the ten
// indices below it hold static colours; most expected values here depend on that shift.
class GrPaletteTest : public GrTest {
 protected:
  // The order matters: InitGodPalette fills the global handle that SelectPalette is given, and a
  // palette has to be selected into a DC before RealizePalette can map it to the screen.
  void SetUp() override {
    GrTest::SetUp();
    call_(InitGodPalette, VM_FN(InitGodPalette));
    screen_ = GetDC(0);
    SelectPalette(screen_, gg_read16(gg::g_hGodPalette), 0);
    RealizePalette(screen_);
  }
  void TearDown() override {
    ReleaseDC(0, screen_);
    GrTest::TearDown();
  }
  // Colours as red, green, blue; the records that SetGodPaletteEntries reads.
  static FarPtr records(uint16_t offset, uint32_t n, std::array<uint8_t, 3> (*colour)(uint32_t)) {
    // Each record takes four bytes with red lowest. ramp(1) is {1, 254, 7} and is stored as
    // 0xEE07FE01; the 0xEE would show up in the game palette if the flags byte were taken over,
    // where the tests expect 1.
    const FarPtr p = scratch(offset);
    for (uint32_t i = 0; i < n; ++i) {
      const auto c = colour(i);
      vm_write32(vm_far_add(p, 4 * i), c[0] | c[1] << 8 | c[2] << 16 | 0xEEu << 24);  // flags not copied
    }
    return p;
  }
  // The screen palette has three bytes an index, so index 110 starts at byte 330. The bytes are
  // put together as 0x00BBGGRR, the layout of a Windows colour value, and compare directly with
  // what the game's calls return.
  static uint32_t screen_rgb(uint32_t index) {
    const uint8_t* p = w16_screen_palette() + 3 * index;
    return p[0] | p[1] << 8 | p[2] << 16;
  }
  static uint32_t god_entry(uint32_t entry) {
    const uint16_t block = gg_read16(gg::g_hGodLogPalette);
    // A LOGPALETTE starts with two words, its version and its count, so the entries begin at byte
    // 4 and entry 3 is at byte 16. The top byte of the value is the entry's flags; mask it off to
    // compare colours.
    const uint32_t v = vm_read32(vm_far_add(GlobalLock(block), 4 + 4 * entry));
    GlobalUnlock(block);
    return v;
  }
  void set_god(uint32_t first, uint32_t n, std::array<uint8_t, 3> (*colour)(uint32_t)) {
    // After the records come the first record to take, the count and the first entry to write. The
    // records always go to the same scratch address, so one call's source is gone after the next.
    call_(SetGodPaletteEntries, VM_FN(SetGodPaletteEntries), Dword{records(0xB000, n, colour)}, w(0), w(n), w(first));
  }
  uint16_t screen_ = 0;
};

// Red rises while green falls, so neighbouring entries differ and a mix-up of channels shows.
// Entry 100 is {100, 155, 7}, which reads as 0x079B64.
std::array<uint8_t, 3> ramp(uint32_t i) { return {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7}; }

TEST_F(GrPaletteTest, ColourOfAnIndexComesFromTheStaticTableOrTheGamePalette) {
  set_god(0, 236, ramp);
  struct Case {
    uint16_t index;
    uint32_t rgb;
  };
  const auto stat = [](int i) { return kStaticColours[i][0] | kStaticColours[i][1] << 8 | kStaticColours[i][2] << 16; };
  // Indices 10 to 245 are game entries 0 to 235: 245 gives entry 235, {235, 20, 7}, or 0x0714EB.
  // The ten above them continue the static table at 10, so 246 is static colour 10. 0x10A answers
  // as 0x0A does, so the high byte does not count.
  for (const Case& c : {Case{9, stat(9)}, {10, 0x07FF00}, {245, 0x0714EB}, {246, stat(10)}, {255, stat(19)},
                        {0, stat(0)}, {0x10A, 0x07FF00}})
    EXPECT_EQ(call_(GetColorIndexRGB, VM_FN(GetColorIndexRGB), w(c.index)), c.rgb) << c.index;
}

TEST_F(GrPaletteTest, RangeWritesClampAtTheLastEntryAndAnimateTheWholePalette) {
  set_god(0, 236, ramp);
  EXPECT_EQ(screen_rgb(10 + 100), 0x079B64u) << "entry 100 on screen index 110";
  call_.clear();
  call_(SetGodPaletteEntries, VM_FN(SetGodPaletteEntries),
        Dword{records(0xB000, 20, [](uint32_t i) { return std::array<uint8_t, 3>{200, static_cast<uint8_t>(i), 1}; })},
        w(4), w(10), w(230));
  // Ten records from record 4 on are offered at entry 230, but six fit before the end at 236.
  // Entry 230 gets record 4 and entry 235 record 9, hence green is e - 226. Entries 228 and 229
  // must still show the ramp.
  for (uint32_t e = 228; e < 236; ++e) {
    const uint32_t expected = e >= 230 ? (0x0100C8u | (e - 226) << 8) : (e | (255 - e) << 8 | 7u << 16);
    EXPECT_EQ(god_entry(e) & 0xFFFFFFu, expected) << e;
    EXPECT_EQ(god_entry(e) >> 24, 1u) << "PC_RESERVED, not the source's flags";
    EXPECT_EQ(screen_rgb(10 + e), expected) << "screen index " << 10 + e;
  }
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"SetGodPaletteEntries>"});

  // Every entry goes to the screen: one changed behind w16's back shows too.
  const uint16_t block = gg_read16(gg::g_hGodLogPalette);
  // Entry 3 is changed in the memory block alone, then an unrelated one-entry write at 200
  // follows. Screen index 13 can show the new colour only if that write sends more than its own
  // range.
  vm_write32(vm_far_add(GlobalLock(block), 4 + 4 * 3), 0x01123456);
  GlobalUnlock(block);
  call_(SetGodPaletteEntries, VM_FN(SetGodPaletteEntries), Dword{records(0xB000, 1, ramp)}, w(0), w(1), w(200));
  EXPECT_EQ(screen_rgb(13), 0x123456u);
  // 236 is the first start outside the palette. Entry 235 must keep green 9 from the clamped write
  // above.
  call_(SetGodPaletteEntries, VM_FN(SetGodPaletteEntries), Dword{records(0xB000, 1, ramp)}, w(0), w(1), w(236));
  EXPECT_EQ(god_entry(235) & 0xFFFFFFu, 0x0109C8u) << "a start past the end writes nothing";
}

TEST_F(GrPaletteTest, TheStackHoldsFivePalettesAndPopsThemInReverse) {
  // Palette k is black except for entry k, which holds {1, 2, 3}, or 0x030201. Each saved palette
  // can thus be told from the other four when it comes back.
  for (uint32_t k = 0; k < 5; ++k) {
    set_god(0, 236, [](uint32_t) { return std::array<uint8_t, 3>{0, 0, 0}; });
    call_(SetGodPaletteEntries, VM_FN(SetGodPaletteEntries),
          Dword{records(0xB000, 1, [](uint32_t) { return std::array<uint8_t, 3>{1, 2, 3}; })}, w(0), w(1), w(k));
    EXPECT_EQ(call_(PushPalette, VM_FN(PushPalette)), 0u) << k;
    EXPECT_EQ(call_.trace(), std::vector<std::string>{"PushPalette>"});
  }
  EXPECT_EQ(gg_read16(gg::g_paletteStackDepth), 5u);
  // The sixth push is refused with 1 and a message, and the depth must stay 5; a depth raised here
  // would put the pops below out of step.
  EXPECT_EQ(call_(PushPalette, VM_FN(PushPalette)), 1u);
  EXPECT_EQ(error_texts(), std::vector<std::string>{kStackFull});
  EXPECT_EQ(gg_read16(gg::g_paletteStackDepth), 5u);
  // The test runs before the decrement, so the body sees 4 down to 0 and the unsigned counter
  // never wraps inside it. The palette pushed last is also the one written last, so the change on
  // the screen starts with the second pop.
  for (uint32_t k = 5; k-- > 0;) {
    EXPECT_EQ(call_(PopPalette, VM_FN(PopPalette)), 0u);
    for (uint32_t e = 0; e < 5; ++e) EXPECT_EQ(screen_rgb(10 + e), e == k ? 0x030201u : 0u) << "pop " << k << " entry " << e;
  }
  errors_.clear();
  EXPECT_EQ(call_(PopPalette, VM_FN(PopPalette)), 1u);
  EXPECT_EQ(error_texts(), std::vector<std::string>{kStackEmpty});
  EXPECT_EQ(gg_read16(gg::g_paletteStackDepth), 0u);
}

TEST_F(GrPaletteTest, APushWithoutMemoryShowsItsMessageAndKeepsTheDepth) {
  std::vector<uint16_t> hoard;
  // Moveable blocks of 16 bytes are taken until GlobalAlloc answers 0, which leaves no room for a
  // palette of 236 entries. The handles are kept to be given back below.
  for (uint16_t h; (h = GlobalAlloc(0x42, 16)) != 0;) hoard.push_back(h);
  EXPECT_EQ(call_(PushPalette, VM_FN(PushPalette)), 1u);
  EXPECT_EQ(error_texts(), std::vector<std::string>{kNoMemory});
  EXPECT_EQ(gg_read16(gg::g_paletteStackDepth), 0u);
  // The memory is returned before the pop, so its failure comes from the empty stack and not from
  // the shortage.
  for (uint16_t h : hoard) GlobalFree(h);
  EXPECT_EQ(call_(PopPalette, VM_FN(PopPalette)), 1u) << "nothing was saved";
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"PopPalette>", "ShowErrorMessage>", "ShowErrorMessage<"}));
}

TEST_F(GrPaletteTest, GameIndexBrushesPaintTheirOwnIndex) {
  // Entries 29 and 40 (screen 39 and 50) share one colour: a colour match could pick either.
  set_god(0, 236, [](uint32_t i) {
    return i == 29 || i == 40 ? std::array<uint8_t, 3>{90, 91, 92} : std::array<uint8_t, 3>{static_cast<uint8_t>(i), 0, 200};
  });
  // Index 50 is entry 40, whose twin, entry 29, sits at 39. Painting has to give 50, which a brush
  // made from the colour value could not promise.
  const auto brush = static_cast<uint16_t>(call_(CreateBrushForColorIndex, VM_FN(CreateBrushForColorIndex), w(50)));
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"CreateBrushForColorIndex>"});
  ASSERT_EQ(w16_gdi_object(brush)->brush.style, kW16BrushPattern);
  FillRect(screen_, rect_at(0xC000, 0, 0, 4, 4), brush);
  EXPECT_EQ(w16_screen_pixels()[0], 50);
  // FillRect leaves out the right and bottom edges, so (3, 3) is the last pixel painted of the 4 x
  // 4 rectangle.
  EXPECT_EQ(w16_screen_pixels()[3 * w16_screen_width() + 3], 50);
  DeleteObject(brush);

  struct Case {
    uint16_t index, no_palette;
    uint32_t colour;
  };
  // A static index, or a device without a palette, gets a solid brush of the colour instead of a
  // pattern. Index 50 then gives entry 40's {90, 91, 92}, or 0x5C5B5A. The last case writes 0 to
  // the flag, so it is off again after the loop.
  for (const Case& c : {Case{5, 0, 0x800080u}, {50, 1, 0x5C5B5Au}, {250, 0, 0x00FF00u}}) {
    gg_write16(gg::g_noPaletteDevice, 0, c.no_palette);
    const auto solid = static_cast<uint16_t>(call_(CreateBrushForColorIndex, VM_FN(CreateBrushForColorIndex), w(c.index)));
    EXPECT_EQ(w16_gdi_object(solid)->brush.style, kW16BrushSolid) << c.index;
    EXPECT_EQ(w16_gdi_object(solid)->brush.colour & 0xFFFFFFu, c.colour) << c.index;
    DeleteObject(solid);
  }
}

TEST_F(GrPaletteTest, ForeColorReplacesItsPenAndBrush) {
  const FarPtr port = open_port(0xA000, 8, 8);
  call_(SetGrPort, VM_FN(SetGrPort), Dword{port});
  EXPECT_EQ(call_(SetForeColor, VM_FN(SetForeColor), w(3)), 0x008080u);
  // The count is taken after the first SetForeColor, when a pen and a brush of the colour already
  // exist. A second call that failed to delete them would raise it.
  const uint32_t live = w16_gdi_live_count();
  const uint16_t pen = gg_read16(gg::g_hCurrentPen), brush = gg_read16(gg::g_hCurrentBrush);
  EXPECT_EQ(call_(SetForeColor, VM_FN(SetForeColor), w(3)), 0x008080u);
  EXPECT_EQ(w16_gdi_live_count(), live) << "the first pen and brush are deleted";
  // The old handles must no longer name an object, so this would also fail if a new pen or brush
  // took over an old handle's value.
  EXPECT_EQ(w16_gdi_object(pen), nullptr);
  EXPECT_EQ(w16_gdi_object(brush), nullptr);
  EXPECT_EQ(gg_read32(gg::g_currentForeColor), 0x008080u);
  EXPECT_EQ(w16_gdi_object(gg_read16(gg::g_hCurrentPen))->pen.colour & 0xFFFFFFu, 0x008080u);
  const uint16_t dc = port_word(port, gr_port::kDc);
  // SetTextColor returns the colour it replaces, which is how the port's colour is read here. The
  // port's text colour is 0 afterwards; SetBkColor below works the same way.
  EXPECT_EQ(SetTextColor(dc, 0) & 0xFFFFFFu, 0x008080u) << "the port's text colour";
  call_(SetBackColorIndex, VM_FN(SetBackColorIndex), w(249));
  EXPECT_EQ(SetBkColor(dc, 0) & 0xFFFFFFu, 0x0000FFu);
}

TEST_F(GrPaletteTest, HandlesAndColourTables) {
  const uint16_t first = gg_read16(gg::g_hGodPalette);
  // This first call fixes the cached answer, so it must come before the second InitGodPalette.
  // Later the cache still gives this handle while GetGamePaletteHandle gives the current one.
  EXPECT_EQ(call_(GetCachedGamePalette, VM_FN(GetCachedGamePalette)), first);
  call_(InitGodPalette, VM_FN(InitGodPalette));
  const uint16_t second = gg_read16(gg::g_hGodPalette);
  EXPECT_EQ(call_(GetGamePaletteHandle, VM_FN(GetGamePaletteHandle), w(1), w(2)), second);
  EXPECT_EQ(call_(GetCachedGamePalette, VM_FN(GetCachedGamePalette)), first) << "the first answer is kept";

  const FarPtr window_port = scratch(0xA100);
  vm_write16(vm_far_add(window_port, 6), 0x9999);
  call_(InitPortPalette, VM_FN(InitPortPalette), Dword{window_port});
  EXPECT_EQ(vm_read16(vm_far_add(window_port, 6)), 0u);
  // 944 bytes are 236 entries of four bytes. The blocks are zero-filled, so an entry of b that was
  // not copied reads 0.
  const uint16_t a = GlobalAlloc(0x42, 944), b = GlobalAlloc(0x42, 944);
  const FarPtr pa = GlobalLock(a);
  for (uint32_t i = 0; i < 236; ++i) vm_write32(vm_far_add(pa, 4 * i), 0x01000000u | i);
  GlobalUnlock(a);
  // Twenty entries are asked for from source entry 230, but the source ends after 235. Six are
  // copied: 230 (0xE6) goes to entry 2 and 235 (0xEB) to entry 7, and entry 8 stays 0.
  call_(CopyPaletteEntries, VM_FN(CopyPaletteEntries), w(a), w(230), w(b), w(2), w(20));
  const FarPtr pb = GlobalLock(b);
  EXPECT_EQ(vm_read32(vm_far_add(pb, 4 * 2)), 0x010000E6u) << "flags copied";
  EXPECT_EQ(vm_read32(vm_far_add(pb, 4 * 7)), 0x010000EBu);
  EXPECT_EQ(vm_read32(vm_far_add(pb, 4 * 8)), 0u) << "clamped to the source's 236";
  GlobalUnlock(b);

  vm_write16(vm_far_add(window_port, 8), a);
  EXPECT_EQ(call_(GetWindowPortColorTable, VM_FN(GetWindowPortColorTable), Dword{window_port}), a);
  set_god(0, 236, ramp);
  // Three entries from 100 on are 100 to 102. Entry 101 turns black in the port's table, in the
  // game palette and on the screen at 111, with its flags at 1, while entry 103 keeps the ramp's
  // {103, 152, 7}.
  call_(BlackOutPortPaletteRange, VM_FN(BlackOutPortPaletteRange), Dword{window_port}, w(100), w(3));
  EXPECT_EQ(vm_read32(vm_far_add(GlobalLock(a), 4 * 101)), 0x01000000u);
  GlobalUnlock(a);
  EXPECT_EQ(god_entry(101), 0x01000000u);
  EXPECT_EQ(god_entry(103) & 0xFFFFFFu, 0x079867u);
  EXPECT_EQ(screen_rgb(111), 0u);
}

TEST_F(GrPaletteTest, ErrorBoxIconAndTextFollowTheFirstCharacter) {
  struct Case {
    const char* text;
    uint16_t icon;
    const char* shown;
  };
  // The first character picks the Windows message box icon, 0x30 for an exclamation mark, 0x10 for
  // a stop sign and 0x20 for a question mark, and is then dropped from the text. Text without such
  // a character is shown whole and has no icon.
  for (const Case& c : {Case{"!Careful", 0x30, "Careful"}, {"*Stop", 0x10, "Stop"}, {"?Sure", 0x20, "Sure"},
                        {"Plain", 0, "Plain"}}) {
    boxes_.clear();
    call_(ShowErrorMessage, VM_FN(ShowErrorMessage), Dword{0x12345678}, Dword{put_text(0xC000, c.text)});
    ASSERT_EQ(boxes_.size(), 1u) << c.text;
    EXPECT_EQ(boxes_[0].line, c.shown);
    EXPECT_EQ(boxes_[0].icon, c.icon) << c.text;
    EXPECT_EQ(boxes_[0].caption, kCaption);
    EXPECT_EQ(call_.trace(), (std::vector<std::string>{"ShowErrorMessage>", "ShowErrorMessage<"}));
  }
}

}  // namespace
