// GR ports on the machine and w16: the record an open port gets, closing and forgetting the
// current port, the extent rules of CopyPortBits and its raw copy across the 64 KiB steps, the
// raw fill and copy with their messages for missing pixels, and the tiling counts.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/gr/gr_palette.h"
#include "game/gr/gr_ports.h"
#include "game/gr/gr_toolbox.h"
#include "gr_fixture.h"
#include "game/map/map_tiles.h"

namespace {

using namespace gr_port;

// Several tests place one rectangle after another at the same scratch offset, 0xC010. A rectangle
// that a routine rewrites must therefore be read back before the next rect_at there.
class GrPortsTest : public GrTest {};

TEST_F(GrPortsTest, OpeningMovesTheRectangleToTheOriginWithAnEvenBitmap) {
  const FarPtr port = scratch(0xA000);
  // Both words start non-zero, so the zero checks below show that opening cleared them and not
  // that the scratch memory happened to be empty.
  vm_write16(vm_far_add(port, 0), 0x1111);  // words 0 and 2 are cleared
  vm_write16(vm_far_add(port, kPixels), 0x2222);
  const FarPtr r = rect_at(0xC010, 10, 20, 15, 30);
  EXPECT_EQ(call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{port}, Dword{r}, w(0x77), Dword{0xDEADBEEF}), 0u);
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"GR_PortOpen>", "GR_PortOpen<"}));
  EXPECT_EQ(rect(r), (std::vector<int16_t>{10, 20, 15, 30})) << "the caller's rectangle is kept";
  EXPECT_EQ(rect(vm_far_add(port, kBounds)), (std::vector<int16_t>{0, 0, 5, 10}));
  EXPECT_EQ(port_word(port, 0), 0u);
  EXPECT_EQ(port_word(port, kWidth), 5u);
  EXPECT_EQ(port_word(port, kHeight), 10u);
  // The raw row stride stays at the odd width 5, while the GDI bitmap below is 6 wide. A port's
  // two pixel stores can therefore differ in stride, and an offset worked out for one does not fit
  // the other.
  EXPECT_EQ(port_word(port, kRowWidth), 5u);
  EXPECT_EQ(port_word(port, kPixels), 0u);
  EXPECT_EQ(port_word(port, kCallerPalette), 0x77u);
  const uint16_t palette = port_word(port, kPalette);
  EXPECT_NE(palette, 0u);
  EXPECT_EQ(port_word(port, kColorTable), palette);
  // 256 entries of 4 bytes each.
  EXPECT_EQ(GlobalSize(palette), 1024u);
  const W16GdiObject* bitmap = w16_gdi_object(port_word(port, kBitmap));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->bitmap.width, 6) << "the width rounded up to even";
  EXPECT_EQ(bitmap->bitmap.height, 10);
  EXPECT_EQ(bitmap->bitmap.selected_into, port_word(port, kDc));
  EXPECT_EQ(text_dialogs_.size(), 0u);
}

TEST_F(GrPortsTest, CurrentPortGlobalsFollowSetForgetAndClose) {
  const FarPtr a = open_port(0xA000, 8, 8);
  // Opening a port at this global's own address is what makes it the map's port: SetGrPort treats
  // it differently from the port at 0xA000.
  const FarPtr map = gg_addr(gg::g_mapOffscreenPort);
  call_(GR_PortOpen, VM_FN(GR_PortOpen), Dword{map}, Dword{rect_at(0xC010, 0, 0, 8, 8)}, w(0), Dword{0});

  call_(SetGrPort, VM_FN(SetGrPort), Dword{a});
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"SetGrPort>", "SetGrPort<"}));
  EXPECT_EQ(gg_read32(gg::g_graf), vm_far_add(a, kRecord)) << "the embedded record becomes the drawing port";
  EXPECT_EQ(gg_read32(gg::g_currentGrPort), a);
  EXPECT_EQ(gg_read32(gg::g_lastNonMainGrPort), a);
  call_(SetGrPort, VM_FN(SetGrPort), Dword{map});
  EXPECT_EQ(gg_read32(gg::g_currentGrPort), map);
  EXPECT_EQ(gg_read32(gg::g_lastNonMainGrPort), a) << "the map's port is never the last non-main port";

  // At this point the map is current and a is only the last non-main port, so the call must clear
  // one global and leave the other alone.
  call_(ForgetGrPort, VM_FN(ForgetGrPort), Dword{a});
  EXPECT_EQ(gg_read32(gg::g_currentGrPort), map) << "only a port that is current is forgotten";
  EXPECT_EQ(gg_read32(gg::g_lastNonMainGrPort), 0u);

  // The DC count and the bitmap handle are read before the close, because closing zeroes the
  // port's words and the handle could not be found afterwards.
  const uint32_t dcs = static_cast<uint32_t>(w16_dc_live_count());
  const uint16_t bitmap = port_word(map, kBitmap);
  call_(GR_PortClose, VM_FN(GR_PortClose), Dword{map});
  EXPECT_EQ(gg_read32(gg::g_currentGrPort), 0u) << "closing the current port leaves none";
  for (uint32_t offset : {kPixels, kPalette, kColorTable, kDc, kBitmap}) EXPECT_EQ(port_word(map, offset), 0u) << offset;
  EXPECT_EQ(w16_gdi_object(bitmap), nullptr) << "the bitmap is deleted";
  EXPECT_EQ(static_cast<uint32_t>(w16_dc_live_count()), dcs - 1) << "the DC is deleted";
  // Closing the map leaves the other open port intact: its colour table can still be fetched, and
  // is the same handle as its palette.
  EXPECT_EQ(call_(GetPortColorTable, VM_FN(GetPortColorTable), Dword{a}), port_word(a, kPalette));
}

// The source rectangle gives just the corner to read from. In "past the right edge" it is 9 wide
// and the destination rectangle 15 wide, but the destination port ends at column 8, so 8 - 5 = 3
// columns are copied.
TEST_F(GrPortsTest, CopyPortBitsTakesItsExtentFromTheDestinationOnly) {
  struct Case {
    const char* what;
    int16_t s[4], d[4];
    int16_t w, h;  // the copied block, from the source corner to the destination corner
  };
  // Source 12 x 10, destination 8 x 6, both with pixels.
  for (const Case& c : {Case{"inside", {1, 1, 4, 3}, {2, 2, 5, 4}, 3, 2},
                        {"past the right edge", {0, 0, 9, 2}, {5, 0, 20, 2}, 3, 2},
                        {"past the bottom edge", {0, 0, 2, 9}, {0, 4, 2, 9}, 2, 2},
                        {"larger source", {0, 0, 12, 10}, {1, 1, 3, 3}, 2, 2}}) {
    SCOPED_TRACE(c.what);
    const FarPtr source = open_port(0xA000, 12, 10), destination = open_port(0xA040, 8, 6);
    // Source values start at 100, so a copied pixel can't be mistaken for the destination's
    // background of 7.
    give_pixels(source, [](int32_t x, int32_t y) { return static_cast<uint8_t>(100 + 10 * y + x); });
    give_pixels(destination, [](int32_t, int32_t) { return uint8_t{7}; });
    const FarPtr s = rect_at(0xC010, c.s[0], c.s[1], c.s[2], c.s[3]), d = rect_at(0xC020, c.d[0], c.d[1], c.d[2], c.d[3]);
    // A known value goes in just before the call, so the check after it can tell that the caller's
    // drawing port came back.
    gg_write32(gg::g_graf, 0, 0x14201234);
    call_(CopyPortBits, VM_FN(CopyPortBits), Dword{source}, Dword{destination}, Dword{s}, Dword{d}, Dword{0});
    EXPECT_EQ(call_.trace(), (std::vector<std::string>{"CopyPortBits>", "CopyPortBits<"}));
    EXPECT_EQ(gg_read32(gg::g_graf), 0x14201234u) << "the drawing port is put back";
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const bool inside = x >= c.d[0] && x < c.d[0] + c.w && y >= c.d[1] && y < c.d[1] + c.h;
        // Maps a destination pixel back to its source. In "past the right edge", (6, 1) comes from
        // source (1, 1), which holds 100 + 10 + 1 = 111.
        const uint8_t expected = inside ? static_cast<uint8_t>(100 + 10 * (c.s[1] + y - c.d[1]) + c.s[0] + x - c.d[0]) : 7;
        ASSERT_EQ(raw_pixel(destination, x, y), expected) << "(" << x << ", " << y << ")";
      }
    // The next round opens its ports over the same two records, which would lose these handles if
    // they were not closed first.
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{source});
    call_(GR_PortClose, VM_FN(GR_PortClose), Dword{destination});
  }
}

// The destination gets no give_pixels, so its pixel word is still 0 from opening and CopyPortBits
// has to allocate the block itself.
TEST_F(GrPortsTest, CopyPortBitsGivesADestinationWithoutPixelsItsWholeBlockAndBlitsTheBitmap) {
  const FarPtr source = open_port(0xA000, 6, 4), destination = open_port(0xA040, 10, 7);
  // The raw pixels and the bitmap hold different pictures, with no position where the two agree,
  // so the checks below show that each store is copied from its own counterpart.
  give_pixels(source, [](int32_t x, int32_t y) { return static_cast<uint8_t>(20 + 6 * y + x); });
  // The source bitmap holds its own picture: index 40 + x.
  for (int32_t x = 0; x < 6; ++x)
    for (int32_t y = 0; y < 4; ++y) set_bitmap_pixel(source, x, y, static_cast<uint8_t>(40 + x));
  call_(CopyPortBits, VM_FN(CopyPortBits), Dword{source}, Dword{destination}, Dword{rect_at(0xC010, 2, 1, 6, 4)},
        Dword{rect_at(0xC020, 3, 2, 7, 5)}, Dword{0});
  const uint16_t block = port_word(destination, kPixels);
  ASSERT_NE(block, 0u);
  // The reported size is rounded up from the 70 bytes needed; 96 is the next multiple of 32.
  EXPECT_EQ(GlobalSize(block), 96u) << "70 bytes (10 x 7), as held";
  for (int32_t y = 0; y < 7; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
      // Destination (3, 2) takes source (2, 1), so the raw value is 20 + 6 + 2 = 28 and the bitmap
      // value 42. The zeros outside show that the new block covers the full port and starts
      // cleared.
      EXPECT_EQ(raw_pixel(destination, x, y), inside ? 20 + 6 * (y - 1) + (x - 1) : 0) << x << ", " << y;
      EXPECT_EQ(bitmap_pixel(destination, x, y), inside ? 40 + x - 1 : 0) << "bitmap " << x << ", " << y;
    }
}

TEST_F(GrPortsTest, RawCopiesOfAScreenSizedPortCrossTheSixtyFourKibStep) {
  const FarPtr source = open_port(0xA000, 640, 480), destination = open_port(0xA040, 640, 480);
  const auto pattern = [](int32_t x, int32_t y) { return static_cast<uint8_t>((x * 7 + y * 13) & 0xFF); };
  give_pixels(source, pattern);
  // Rows 100 to 104 hold the step at byte 65,536 (row 102, column 256).
  call_(CopyPortBits, VM_FN(CopyPortBits), Dword{source}, Dword{destination}, Dword{rect_at(0xC010, 0, 100, 640, 105)},
        Dword{rect_at(0xC020, 0, 100, 640, 105)}, Dword{0});
  // Columns 255 and 256 of row 102 are the last byte before the step and the first after it (102 x
  // 640 + 256 = 65,536). Pixel (256, 102) should be 46; a source offset that wrapped to 0 would
  // fetch pattern(0, 0), which is 0. Rows 99 and 105 border the copied band.
  for (int32_t y : {99, 100, 102, 104, 105})
    for (int32_t x : {0, 255, 256, 257, 639}) {
      const uint8_t expected = y >= 100 && y < 105 ? pattern(x, y) : 0;
      EXPECT_EQ(raw_pixel(destination, x, y), expected) << x << ", " << y;
    }
  const FarPtr third = open_port(0xA080, 640, 480);
  give_pixels(third, [](int32_t, int32_t) { return uint8_t{1}; });
  // Here the two sides cross differently. The source's second row runs over bytes 65,530 to 65,539
  // and meets the step partway, while the destination starts at byte 136 x 640 + 300 = 87,340,
  // already past it. The destination rectangle supplies just its corner, hence the zero right and
  // bottom; the 10 x 2 size comes from the source rectangle.
  call_(RawPortToPort, VM_FN(RawPortToPort), Dword{source}, Dword{third}, Dword{rect_at(0xC010, 250, 101, 260, 103)},
        Dword{rect_at(0xC020, 300, 136, 0, 0)}, Dword{0});
  EXPECT_EQ(raw_pixel(third, 300, 136), pattern(250, 101));
  EXPECT_EQ(raw_pixel(third, 309, 137), pattern(259, 102));
  EXPECT_EQ(raw_pixel(third, 310, 137), 1) << "nothing past the source rectangle";
  EXPECT_EQ(raw_pixel(third, 300, 138), 1);
}

TEST_F(GrPortsTest, RawFillClipsTheCallersRectangleToThePort) {
  const FarPtr port = open_port(0xA000, 6, 5);
  give_pixels(port, [](int32_t, int32_t) { return uint8_t{9}; });
  const FarPtr r = rect_at(0xC010, 2, 1, 40, 3);
  // The colour is passed as a word but the fill uses its low byte, so 0x1FE paints 0xFE.
  call_(RawPortFillColor, VM_FN(RawPortFillColor), Dword{port}, Dword{r}, w(0x1FE));
  EXPECT_EQ(rect(r), (std::vector<int16_t>{2, 1, 6, 3})) << "right and bottom rewritten";
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 6; ++x)
      EXPECT_EQ(raw_pixel(port, x, y), x >= 2 && y >= 1 && y < 3 ? 0xFE : 9) << x << ", " << y;
  // The same clipping for the bottom edge: 99 becomes 5, the port's height, and the last row is
  // still painted.
  const FarPtr tall = rect_at(0xC010, 0, 3, 1, 99);
  call_(RawPortFillColor, VM_FN(RawPortFillColor), Dword{port}, Dword{tall}, w(4));
  EXPECT_EQ(rect(tall)[3], 5);
  EXPECT_EQ(raw_pixel(port, 0, 4), 4);
}

// Unlike CopyPortBits, these routines do not allocate a missing block: after each message the bare
// port's pixel word is still 0.
TEST_F(GrPortsTest, RawRoutinesWithoutPixelsShowTheirMessagesAndDrawNothing) {
  const FarPtr bare = open_port(0xA000, 4, 4), full = open_port(0xA040, 4, 4);
  give_pixels(full, [](int32_t, int32_t) { return uint8_t{3}; });
  struct Case {
    const char* what;
    std::function<void()> run;
    std::string text;
  };
  const FarPtr r = rect_at(0xC010, 0, 0, 2, 2), p = rect_at(0xC020, 0, 0, 0, 0);
  for (const Case& c :
       {Case{"fill", [&] { call_(RawPortFillColor, VM_FN(RawPortFillColor), Dword{bare}, Dword{r}, w(1)); },
             kFillNoPixels},
        {"no source", [&] { call_(RawPortToPort, VM_FN(RawPortToPort), Dword{bare}, Dword{full}, Dword{r}, Dword{p}, Dword{0}); },
         kCopyNoSource},
        {"no destination",
         [&] { call_(RawPortToPort, VM_FN(RawPortToPort), Dword{full}, Dword{bare}, Dword{r}, Dword{p}, Dword{0}); },
         kCopyNoDestination}}) {
    // Cleared for each case, so that a size of 1 means this call showed exactly one message.
    errors_.clear();
    c.run();
    ASSERT_EQ(errors_.size(), 1u) << c.what;
    EXPECT_EQ(errors_[0].copy, c.text) << c.what;
    EXPECT_EQ(port_word(bare, kPixels), 0u) << c.what;
    EXPECT_EQ(raw_pixel(full, 0, 0), 3) << c.what;
  }
}

TEST_F(GrPortsTest, TilingCountsComeFromThePortAndStartAtTheClippedCorner) {
  // A 16 x 16 tile of colour 5 whose corner pixel 9 marks where each copy went.
  const auto shape = static_cast<uint16_t>(call_(TileNew, VM_FN(TileNew), w(16), w(16), w(0)));
  // The whole tile is filled first; in the other order this fill would paint over the marker
  // pixel.
  call_(FillTileRect, VM_FN(FillTileRect), w(shape), w(0), w(0), w(16), w(16), w(5));
  call_(FillTileRect, VM_FN(FillTileRect), w(shape), w(0), w(0), w(1), w(1), w(9));
  // Scans by row and then by column, so the expected lists below must be in that order. The loops
  // cover 40 x 20, the size of both ports used here.
  const auto corners = [&](FarPtr port) {
    std::vector<std::pair<int32_t, int32_t>> at;
    for (int32_t y = 0; y < 20; ++y)
      for (int32_t x = 0; x < 40; ++x)
        if (bitmap_pixel(port, x, y) == 9) at.emplace_back(x, y);
    return at;
  };
  // The trace covers the latest call, so this has to be read before another routine runs; the
  // second count below is again 6 and not 12.
  const auto draws = [&] {
    const std::vector<std::string> t = call_.trace();
    return std::count(t.begin(), t.end(), "DrawTile>");
  };
  const FarPtr port = open_port(0xA000, 40, 20);
  // The counts are the port's size over the tile's, rounded up: 40 / 16 gives 3 and 20 / 16 gives
  // 2. The unclipped rectangle, 105 x 53, would need 7 by 4.
  const FarPtr r = rect_at(0xC010, -5, -3, 100, 50);
  call_(TileShapeInPort, VM_FN(TileShapeInPort), Dword{port}, Dword{r}, w(shape));
  EXPECT_EQ(draws(), 6) << "3 columns by 2 rows";
  EXPECT_EQ(corners(port), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {16, 0}, {32, 0}, {0, 16}, {16, 16}, {32, 16}}))
      << "from the clipped corner";
  EXPECT_EQ(rect(r), (std::vector<int16_t>{0, 0, 40, 20}));

  const FarPtr fresh = open_port(0xA040, 40, 20);
  // This 10 x 6 rectangle would fit inside one tile, yet it sets just the starting corner. Columns
  // start at 20, 36 and 52 and rows at 4 and 20, so two of the six copies land in the port.
  call_(TileShapeInPort, VM_FN(TileShapeInPort), Dword{fresh}, Dword{rect_at(0xC010, 20, 4, 30, 10)}, w(shape));
  EXPECT_EQ(draws(), 6) << "a small rectangle draws as many";
  EXPECT_EQ(corners(fresh), (std::vector<std::pair<int32_t, int32_t>>{{20, 4}, {36, 4}}));
  // The pixel lies well beyond the rectangle's right and bottom (30, 10), so the rectangle does
  // not clip the drawing either. It belongs to the copy at (36, 4).
  EXPECT_EQ(bitmap_pixel(fresh, 39, 19), 5) << "the copies at (52, 4) and below fall outside";
}

TEST_F(GrPortsTest, CopyToWindowAndBlitDCRectUseTheCornerAndTheRectangle) {
  const FarPtr source = open_port(0xA000, 8, 8), destination = open_port(0xA040, 8, 8);
  for (int32_t x = 2; x < 4; ++x)
    for (int32_t y = 2; y < 4; ++y) set_bitmap_pixel(source, x, y, 77);
  // The first rectangle gives the source corner and the second both place and size, here 2 x 2.
  // The checks look at two opposite corners of the block and one pixel just left of it.
  EXPECT_NE(call_(BlitDCRect, VM_FN(BlitDCRect), w(port_word(source, kDc)), w(port_word(destination, kDc)),
                  Dword{rect_at(0xC010, 2, 2, 0, 0)}, Dword{rect_at(0xC020, 5, 6, 7, 8)}),
            0u);
  EXPECT_EQ(bitmap_pixel(destination, 5, 6), 77);
  EXPECT_EQ(bitmap_pixel(destination, 6, 7), 77);
  EXPECT_EQ(bitmap_pixel(destination, 4, 6), 0);
  // A window port is a window handle and a DC: here the destination port's embedded record.
  const FarPtr window_port = scratch(0xA100);
  vm_write16(window_port, 0);
  vm_write16(vm_far_add(window_port, 2), port_word(destination, kDc));
  call_(CopyPortToWindow, VM_FN(CopyPortToWindow), Dword{source}, Dword{window_port}, Dword{rect_at(0xC010, 3, 3, 0, 0)},
        Dword{rect_at(0xC020, 0, 0, 2, 1)});
  EXPECT_EQ(call_.trace(), (std::vector<std::string>{"CopyPortToWindow>", "CopyPortToWindow<"}));
  EXPECT_EQ(bitmap_pixel(destination, 0, 0), 77);
  // This pixel comes from source (4, 3), just outside the 77 block. A copy starting one column too
  // far left would show 77 here.
  EXPECT_EQ(bitmap_pixel(destination, 1, 0), 0);
}

TEST_F(GrPortsTest, PortBitmapsWithoutAPaletteComeFromAPackedDib) {
  // The DIB's colours come from the game palette: index 11 pure red, 13 pure blue (the static
  // colours at screen indices 249 and 252), so the device bitmap shows those.
  call_(InitGodPalette, VM_FN(InitGodPalette));
  // Read after InitGodPalette, which sets up the palette this handle names.
  const uint16_t god = gg_read16(gg::g_hGodLogPalette);
  const FarPtr log = GlobalLock(god);
  // A LOGPALETTE has a 4-byte header and 4-byte entries, red byte first, so 0x010000FF is red with
  // flag 1. Entry 1 is game index 11 and entry 3 is index 13, an offset of 10.
  vm_write32(vm_far_add(log, 4 + 4 * 1), 0x010000FF);
  vm_write32(vm_far_add(log, 4 + 4 * 3), 0x01FF0000);
  GlobalUnlock(god);
  const uint8_t bits[4] = {11, 12, 13, 14};
  const FarPtr p = scratch(0xC040);
  vm_write_bytes(p, bits, 4);
  struct Case {
    uint16_t no_palette, dib_flag;
  };
  // A packed DIB needs both a device without a palette and a non-zero low byte in the flag: 0x100
  // counts as no flag, so only the last case takes that path.
  for (const Case& c : {Case{0, 1}, {1, 0}, {1, 0x100}, {1, 1}}) {
    // Packs both fields into one number for failure messages: {1, 0x100} shows as 65792.
    SCOPED_TRACE(c.no_palette * 0x10000 + c.dib_flag);
    gg_write16(gg::g_noPaletteDevice, 0, c.no_palette);
    const auto bitmap = static_cast<uint16_t>(call_(CreatePortBitmap, VM_FN(CreatePortBitmap), w(0), w(c.dib_flag),
                                                    w(2), w(2), w(1), w(8), Dword{p}));
    const W16GdiObject* b = w16_gdi_object(bitmap);
    ASSERT_NE(b, nullptr);
    const bool dib = c.no_palette != 0 && (c.dib_flag & 0xFF) != 0;
    EXPECT_EQ(b->bitmap.width, dib ? 4 : 2) << "a packed DIB is as wide as its stride";
    // The plain bitmap keeps the bytes as given, so 11 stays 11; the DIB path turns index 11 into
    // its red and then into the screen's index for that colour, 249.
    EXPECT_EQ(b->bitmap.pixels[0], dib ? 249 : 11) << "the top row first either way";
    // The second row starts one stride in: at 4 for the DIB, whose rows are padded to 4 bytes, and
    // at 2 for the plain bitmap.
    EXPECT_EQ(b->bitmap.pixels[dib ? 4 : 2], dib ? 252 : 13);
    DeleteObject(bitmap);
  }
}

}  // namespace
