// Palette fades against the worked ticks (levels from the elapsed time, past the last level
// answers 1, out applies levels - level, nothing without a palette device), their own palette
// blocks, and packed DIBs: the stride, filler bytes, bottom-up rows and colour table.
#include <gtest/gtest.h>

#include "game/gr/gr_fades.h"
#include "game/gr/gr_packed_dib.h"
#include "game/gr/gr_palette.h"
#include "game/gr/gr_toolbox.h"
#include "gr_fixture.h"

namespace {

using namespace palette_fade;

class GrFadesTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    call_(InitGodPalette, VM_FN(InitGodPalette));
    // The fade's source: a colour table whose units 20-29 hold (100 + u, 50, 250) with flags 1.
    source_ = GlobalAlloc(0x42, 1024);
    const FarPtr p = GlobalLock(source_);
    for (uint32_t u = 0; u < 256; ++u) vm_write32(vm_far_add(p, 4 * u), ((100 + u) & 0xFFu) | 50u << 8 | 250u << 16 | 1u << 24);
    GlobalUnlock(source_);
  }
  FarPtr create(uint16_t levels, uint16_t step, uint32_t start) {
    const FarPtr pointer = scratch(0xC000);
    vm_write32(pointer, 0);
    EXPECT_EQ(call_(CreatePaletteFade, VM_FN(CreatePaletteFade), Dword{0x12B00004}, Dword{start}, w(levels), w(step),
                    w(source_), w(20), w(10), Dword{pointer}),
              0u);
    return vm_read32(pointer);
  }
  // The red of game palette entry e: unit e + 1 of its block, past the header. A fade's units go
  // to the entries of the same numbers.
  static uint32_t god_red(uint32_t entry) {
    const uint16_t block = gg_read16(gg::g_hGodLogPalette);
    const uint32_t v = vm_read8(vm_far_add(GlobalLock(block), 4 + 4 * entry));
    GlobalUnlock(block);
    return v;
  }
  uint16_t source_ = 0;
};

TEST_F(GrFadesTest, LevelsComeFromTheElapsedTicks) {
  const FarPtr fade = create(10, 3, 100);
  ASSERT_NE(fade, 0u);
  EXPECT_EQ(vm_read32(vm_far_add(fade, kWindowPort)), 0x12B00004u);
  EXPECT_NE(vm_read16(vm_far_add(fade, kPalette)), source_) << "the fade keeps a duplicate";
  struct Case {
    uint32_t tick;
    uint32_t result;
    int16_t level;
    uint32_t red;  // of unit 25: (125 x level) / 10
  };
  for (const Case& c : {Case{100, 0, 0, 0}, {102, 0, 0, 0}, {103, 0, 1, 12}, {110, 0, 3, 37}, {130, 0, 10, 125},
                        {133, 1, 11, 125}}) {
    EXPECT_EQ(call_(StepPaletteFadeIn, VM_FN(StepPaletteFadeIn), Dword{fade}, Dword{c.tick}), c.result) << c.tick;
    EXPECT_EQ(static_cast<int16_t>(vm_read16(vm_far_add(fade, kLevel))), c.level) << c.tick;
    EXPECT_EQ(god_red(25), c.red) << c.tick;
  }
  EXPECT_EQ(god_red(19), 0u) << "only the fade's units change";
  EXPECT_EQ(god_red(30), 0u);

  const FarPtr out = create(10, 3, 100);
  EXPECT_EQ(call_(StepPaletteFadeOut, VM_FN(StepPaletteFadeOut), Dword{out}, Dword{103}), 0u);
  EXPECT_EQ(god_red(25), 112u) << "level 9 of 10";
  EXPECT_EQ(call_(StepPaletteFadeOut, VM_FN(StepPaletteFadeOut), Dword{out}, Dword{99}), 0u);
  EXPECT_EQ(god_red(25), 112u) << "a tick before the next level applies nothing";
  EXPECT_EQ(vm_read8(vm_far_add(GlobalLock(source_), 4 * 25)), 125u) << "the caller's block is not touched";
  GlobalUnlock(source_);

  const uint16_t duplicate = static_cast<uint16_t>(vm_read16(vm_far_add(fade, kPalette)));
  call_(DestroyPaletteFade, VM_FN(DestroyPaletteFade), Dword{fade});
  EXPECT_EQ(GlobalSize(duplicate), 0u);
  EXPECT_NE(GlobalSize(source_), 0u);
  call_(DestroyPaletteFade, VM_FN(DestroyPaletteFade), Dword{out});
  call_(DestroyPaletteFade, VM_FN(DestroyPaletteFade), Dword{0});
}

TEST_F(GrFadesTest, EachRoutineReportsItsEntryToTheProbes) {
  const FarPtr fade = create(4, 2, 0);
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"CreatePaletteFade>"});
  call_(StepPaletteFadeIn, VM_FN(StepPaletteFadeIn), Dword{fade}, Dword{2});
  EXPECT_EQ(call_.trace(),
            (std::vector<std::string>{"StepPaletteFadeIn>", "ApplyPaletteFadeLevel>", "SetGodPaletteEntries>"}));
  call_(StepPaletteFadeIn, VM_FN(StepPaletteFadeIn), Dword{fade}, Dword{1});
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"StepPaletteFadeIn>"}) << "before level 1's tick nothing is applied";
  call_(StepPaletteFadeOut, VM_FN(StepPaletteFadeOut), Dword{fade}, Dword{3});
  EXPECT_EQ(call_.trace(),
            (std::vector<std::string>{"StepPaletteFadeOut>", "ApplyPaletteFadeLevel>", "SetGodPaletteEntries>"}))
      << "a level stays applied at the following ticks";
  call_(DestroyPaletteFade, VM_FN(DestroyPaletteFade), Dword{fade});
  EXPECT_EQ(call_.trace(), std::vector<std::string>{"DestroyPaletteFade>"});
}

TEST_F(GrFadesTest, WithoutAPaletteDeviceNothingIsMadeOrDone) {
  gg_write16(gg::g_noPaletteDevice, 0, 1);
  const FarPtr pointer = scratch(0xC000);
  vm_write32(pointer, 0x55555555);
  EXPECT_EQ(call_(CreatePaletteFade, VM_FN(CreatePaletteFade), Dword{0}, Dword{0}, w(10), w(3), w(source_), w(20),
                  w(10), Dword{pointer}),
            0u);
  EXPECT_EQ(vm_read32(pointer), 0x55555555u) << "the pointer is not written";
  gg_write16(gg::g_noPaletteDevice, 0, 0);
  const FarPtr fade = create(10, 3, 100);
  gg_write16(gg::g_noPaletteDevice, 0, 1);
  EXPECT_EQ(call_(StepPaletteFadeIn, VM_FN(StepPaletteFadeIn), Dword{fade}, Dword{500}), 0u);
  EXPECT_EQ(god_red(25), 0u);
  const uint16_t duplicate = static_cast<uint16_t>(vm_read16(vm_far_add(fade, kPalette)));
  call_(DestroyPaletteFade, VM_FN(DestroyPaletteFade), Dword{fade});
  EXPECT_NE(GlobalSize(duplicate), 0u) << "not destroyed either";
}

TEST_F(GrFadesTest, AFadeThatCannotCopyItsPaletteIsNotMade) {
  std::vector<uint16_t> filler;
  for (uint16_t f = GlobalAlloc(0x42, 16); f != 0; f = GlobalAlloc(0x42, 16)) filler.push_back(f);
  // Room for the record alone: NewPtr gets it, the palette's copy finds no descriptor.
  GlobalFree(filler.back());
  filler.pop_back();
  const FarPtr pointer = scratch(0xC000);
  vm_write32(pointer, 0);
  EXPECT_EQ(s16(call_(CreatePaletteFade, VM_FN(CreatePaletteFade), Dword{0}, Dword{0}, w(10), w(3), w(source_), w(20),
                      w(10), Dword{pointer})),
            kPaletteFadeNoMemory);
  EXPECT_EQ(vm_read32(pointer), 0u);
  EXPECT_NE(GlobalSize(source_), 0u) << "the caller's block stays its own";
  for (uint16_t f : filler) GlobalFree(f);
}

TEST_F(GrFadesTest, PackedDibRowsAreBottomUpAndPaddedToTheStride) {
  // Source rows of 5 bytes: row r holds 10 r + 1 ... 10 r + 5.
  const FarPtr pixels = scratch(0xC000);
  for (uint32_t r = 0; r < 3; ++r)
    for (uint32_t x = 0; x < 5; ++x) vm_write8(vm_far_add(pixels, 5 * r + x), 10 * r + x + 1);
  call_(SetGodPaletteEntries, VM_FN(SetGodPaletteEntries), Dword{GlobalLock(source_)}, w(0), w(236), w(0));
  GlobalUnlock(source_);
  const auto dib = static_cast<uint16_t>(call_(BuildPackedDib8, VM_FN(BuildPackedDib8), w(5), w(3), Dword{pixels}, w(0)));
  ASSERT_NE(dib, 0u);
  const FarPtr d = GlobalLock(dib);
  EXPECT_EQ(vm_read32(d), 40u);
  EXPECT_EQ(vm_read32(vm_far_add(d, 4)), 8u) << "biWidth holds the stride";
  EXPECT_EQ(vm_read32(vm_far_add(d, 8)), 3u);
  EXPECT_EQ(vm_read16(vm_far_add(d, 12)), 1u);
  EXPECT_EQ(vm_read16(vm_far_add(d, 14)), 8u);
  EXPECT_EQ(vm_read32(vm_far_add(d, 32)), 256u);
  EXPECT_EQ(GlobalSize(dib), 1088u) << "1,064 + 8 x 3";
  const FarPtr bits = vm_far_add(d, kPackedDibHeaderBytes);
  EXPECT_EQ(read_bytes(bits, 24), std::string("\x15\x16\x17\x18\x19\0\0\0\x0b\x0c\x0d\x0e\x0f\0\0\0\x01\x02\x03\x04\x05\0\0\0", 24));
  // Colour 10 + i from game entry i (RGBQUAD: blue, green, red, flags).
  EXPECT_EQ(vm_read32(vm_far_add(d, 40 + 4 * 9)), 0u);
  EXPECT_EQ(vm_read32(vm_far_add(d, 40 + 4 * 10)), 0x016432FAu);
  EXPECT_EQ(vm_read32(vm_far_add(d, 40 + 4 * 245)), 0x014F32FAu) << "entry 235: red 335 & 0xFF";
  for (uint32_t i = 246; i < 256; ++i) EXPECT_EQ(vm_read32(vm_far_add(d, 40 + 4 * i)), 0u) << i;
  GlobalUnlock(dib);

  EXPECT_NE(call_(CreateBitmapFromPackedDib, VM_FN(CreateBitmapFromPackedDib), w(dib)), 0u);
  EXPECT_EQ(GlobalSize(dib), 0u) << "the packed DIB is consumed";
  EXPECT_EQ(call_(CreateBitmapFromPackedDib, VM_FN(CreateBitmapFromPackedDib), w(0)), 0u);
}

TEST_F(GrFadesTest, PackedDibColoursFromATableOrTheSixteenColourSet) {
  const auto from_table = static_cast<uint16_t>(call_(BuildPackedDib8, VM_FN(BuildPackedDib8), w(4), w(1), Dword{0}, w(source_)));
  FarPtr d = GlobalLock(from_table);
  EXPECT_EQ(vm_read32(vm_far_add(d, 40 + 4 * 10)), 0x016432FAu) << "unit 0 of the table";
  EXPECT_EQ(vm_read32(vm_far_add(d, 40 + 4 * 255)), 0x015932FAu) << "246 colours: unit 245";
  EXPECT_EQ(read_bytes(vm_far_add(d, kPackedDibHeaderBytes), 4), std::string(4, '\0')) << "no pixels given";
  GlobalUnlock(from_table);
  GlobalFree(from_table);

  gg_write16(gg::g_is16ColorDisplay, 0, 1);
  gg_write32(gg::g_dib16ColorPalette, 3, 0x44332211);
  const auto sixteen = static_cast<uint16_t>(call_(BuildPackedDib8, VM_FN(BuildPackedDib8), w(4), w(1), Dword{0}, w(0)));
  d = GlobalLock(sixteen);
  EXPECT_EQ(vm_read32(vm_far_add(d, 40 + 4 * 13)), 0x44112233u);
  GlobalUnlock(sixteen);
  GlobalFree(sixteen);
}

}  // namespace
