// BitBlt: the refused raster operations and the empty call, a scroll within the screen against a
// copy of the untouched picture, missing source pixels, monochrome and 8-bit conversions, AND
// and XOR, clipping to a two-rectangle visible region, tags following copies, the masked pair's
// tags, and a huge staged call that allocates only for what it draws.
#include "w16/w16_drawing_fixture.h"

namespace {

class W16BltTest : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    screen_ = GetDC(0);
  }
  const DrawRecord& last() const { return present_.last_draw; }

  // A memory DC holding a new bitmap of the depth; its pixels through *pixels.
  static uint16_t memory_dc(int16_t width, int16_t height, int32_t depth, uint8_t** pixels,
                            uint16_t* bitmap_out = nullptr) {
    const uint16_t bitmap = CreateBitmap(width, height, 1, static_cast<uint16_t>(depth), 0);
    const uint16_t dc = CreateCompatibleDC(0);
    EXPECT_NE(SelectObject(dc, bitmap), 0);
    *pixels = w16_gdi_object_of_type(bitmap, kW16ObjBitmap)->bitmap.pixels;
    if (bitmap_out != nullptr) *bitmap_out = bitmap;
    return dc;
  }
  static W16Bitmap& bitmap_of(uint16_t bitmap) { return w16_gdi_object_of_type(bitmap, kW16ObjBitmap)->bitmap; }
  // Fills the screen with a picture in which no two nearby pixels are alike.
  static void paint_screen() {
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) screen_at(x, y) = static_cast<uint8_t>(x * 7 + y * 13 + 1);
    }
  }

  uint16_t screen_ = 0;
};

TEST_F(W16BltTest, OnlyThreeRasterOperationsAreCarriedOut) {
  paint_screen();
  const std::vector<uint8_t> before(w16_screen_pixels(), w16_screen_pixels() + 640 * 480);
  const uint32_t events = delivered(kCoreEventDraw);
  for (uint32_t rop : {0xF00021u, 0xEE0086u, 0x00CC0021u}) {  // PATCOPY, SRCPAINT, a near miss
    EXPECT_EQ(BitBlt(screen_, 0, 0, 10, 10, screen_, 5, 5, rop), 0) << rop;
  }
  EXPECT_EQ(log_lines(host_, kW16BltUnsupportedText), 3u);
  EXPECT_EQ(BitBlt(0x3FFE, 0, 0, 10, 10, screen_, 5, 5, kW16SrcCopy), 0);
  EXPECT_EQ(BitBlt(screen_, 0, 0, 10, 10, 0x3FFE, 5, 5, kW16SrcCopy), 0);
  EXPECT_EQ(delivered(kCoreEventDraw), events);
  EXPECT_EQ(std::memcmp(before.data(), w16_screen_pixels(), before.size()), 0);

  EXPECT_EQ(BitBlt(screen_, 4, 5, 0, 10, screen_, 5, 5, kW16SrcCopy), 1);
  EXPECT_EQ(delivered(kCoreEventDraw), events + 1);
  EXPECT_EQ(last().kind, 7);
  EXPECT_EQ(last().drawn.right, 0);
  EXPECT_EQ(last().args[0], 4);
  EXPECT_EQ(last().args[2], 4);
  EXPECT_EQ(last().rop_or_colour, kW16SrcCopy);
}

TEST_F(W16BltTest, AScrollReadsThePictureAsItWasBeforeTheCall) {
  struct Case {
    int16_t x, y, source_x, source_y;
    uint32_t rop;
  };
  const Case cases[] = {
      {3, 2, 0, 0, kW16SrcCopy},   // down and right: overlapping rows copied in the wrong order would smear
      {0, 0, 3, 2, kW16SrcCopy},   // up and left
      {5, 0, 0, 0, kW16SrcInvert},
      {0, 1, 0, 0, kW16SrcAnd},
  };
  for (const Case& c : cases) {
    paint_screen();
    const std::vector<uint8_t> before(w16_screen_pixels(), w16_screen_pixels() + 640 * 480);
    ASSERT_EQ(BitBlt(screen_, c.x, c.y, 100, 80, screen_, c.source_x, c.source_y, c.rop), 1);
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        uint8_t expected = before[y * 640 + x];
        if (x >= c.x && x < c.x + 100 && y >= c.y && y < c.y + 80) {
          const uint8_t s = before[(y - c.y + c.source_y) * 640 + (x - c.x + c.source_x)];
          expected = c.rop == kW16SrcCopy ? s : c.rop == kW16SrcAnd ? uint8_t(expected & s) : uint8_t(expected ^ s);
        }
        ASSERT_EQ(screen_at(x, y), expected) << x << ", " << y << " rop " << c.rop;
      }
    }
    EXPECT_TRUE(same_rect(last().drawn, W16Rect{c.x, c.y, int16_t(c.x + 100), int16_t(c.y + 80)}));
    EXPECT_EQ(last().source_on_screen, 1);
  }
}

TEST_F(W16BltTest, MissingSourcePixelsLeaveTheDestination) {
  uint8_t* pixels = nullptr;
  uint16_t bitmap = 0;
  const uint16_t mem = memory_dc(4, 2, 8, &pixels, &bitmap);
  for (int i = 0; i < 8; ++i) pixels[i] = static_cast<uint8_t>(10 + i);
  clear_screen(7);
  for (uint32_t rop : {kW16SrcCopy, kW16SrcInvert}) {  // the direct and the staged path
    clear_screen(7);
    ASSERT_EQ(BitBlt(screen_, 10, 10, 4, 3, mem, -2, 0, rop), 1);
    const uint8_t x = rop == kW16SrcCopy ? 0 : 7;
    const std::vector<uint8_t> expected = {7, 7, uint8_t(x ^ 10), uint8_t(x ^ 11), 7, 7, uint8_t(x ^ 14),
                                           uint8_t(x ^ 15), 7, 7, 7, 7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(screen_at(10 + i % 4, 10 + i / 4), expected[i]) << rop << " " << i;
    // The drawn rectangle is the whole clipped destination, present or not.
    EXPECT_TRUE(same_rect(last().drawn, W16Rect{10, 10, 14, 13}));
    EXPECT_EQ(last().args[4], static_cast<int16_t>(mem));
    EXPECT_EQ(last().args[5], static_cast<int16_t>(bitmap));
    EXPECT_EQ(last().source_x, -2);
  }
}

TEST_F(W16BltTest, MonochromeAndEightBitConvertThroughTheDcColours) {
  // Bits 1011 0010: one row of a monochrome bitmap.
  const FarPtr bits = block(2);
  vm_write8(bits, 0xB2);
  const uint16_t mono = CreateBitmap(8, 1, 1, 1, bits);
  const uint16_t mono_dc = CreateCompatibleDC(0);
  SelectObject(mono_dc, mono);
  clear_screen(7);
  SetTextColor(screen_, 0x000000);  // index 0
  SetBkColor(screen_, 0xFFFFFF);    // index 255
  ASSERT_EQ(BitBlt(screen_, 0, 0, 8, 1, mono_dc, 0, 0, kW16SrcCopy), 1);
  EXPECT_EQ(screen_rows(0, 0, 8, 1), (std::vector<std::string>{"#.##..#."}));
  SetTextColor(screen_, 0x0000FF);  // red, index 249
  BitBlt(screen_, 0, 1, 8, 1, mono_dc, 0, 0, kW16SrcCopy);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(screen_at(x, 1), (0xB2 >> (7 - x) & 1) ? 255 : 249) << x;

  // 8-bit into monochrome: 1 where the source equals the source DC's background index.
  uint8_t* mono_pixels = w16_gdi_object_of_type(mono, kW16ObjBitmap)->bitmap.pixels;
  const uint8_t row[8] = {255, 0, 255, 7, 255, 255, 1, 0};
  std::memcpy(&screen_at(0, 5), row, 8);
  SetBkColor(screen_, 0xFFFFFF);
  ASSERT_EQ(BitBlt(mono_dc, 0, 0, 8, 1, screen_, 0, 5, kW16SrcCopy), 1);
  EXPECT_EQ(std::vector<uint8_t>(mono_pixels, mono_pixels + 8), (std::vector<uint8_t>{1, 0, 1, 0, 1, 1, 0, 0}));
  SetBkColor(screen_, 0x000000);
  BitBlt(mono_dc, 0, 0, 8, 1, screen_, 0, 5, kW16SrcInvert);  // now black (0) becomes 1
  EXPECT_EQ(std::vector<uint8_t>(mono_pixels, mono_pixels + 8), (std::vector<uint8_t>{1, 1, 1, 0, 1, 1, 0, 1}));
  // Monochrome into monochrome, as the values are.
  uint8_t* other = nullptr;
  const uint16_t mono2 = memory_dc(8, 1, 1, &other);
  BitBlt(mono2, 0, 0, 8, 1, mono_dc, 0, 0, kW16SrcCopy);
  EXPECT_EQ(std::memcmp(other, mono_pixels, 8), 0);
}

TEST_F(W16BltTest, ATwoRectangleVisibleRegionGetsOnlyItsPixels) {
  add_window(0x2002, 100, 100, {W16Rect{100, 100, 110, 105}, W16Rect{120, 110, 130, 140}});
  uint8_t* pixels = nullptr;
  const uint16_t mem = memory_dc(64, 64, 8, &pixels);
  std::memset(pixels, 9, 64 * 64);
  ASSERT_EQ(BitBlt(GetDC(0x2002), 5, 2, 40, 30, mem, 0, 0, kW16SrcCopy), 1);
  int32_t written = 0;
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const bool inside = (x >= 105 && x < 110 && y >= 102 && y < 105) || (x >= 120 && x < 130 && y >= 110 && y < 132);
      EXPECT_EQ(screen_at(x, y), inside ? 9 : 0) << x << ", " << y;
      written += inside;
    }
  }
  EXPECT_EQ(written, 15 + 220);
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{105, 102, 130, 132}));
}

TEST_F(W16BltTest, CopiesBringTheSourceTags) {
  w16_set_chrome_tagging(1);
  uint8_t* pixels = nullptr;
  uint16_t bitmap = 0;
  const uint16_t mem = memory_dc(4, 4, 8, &pixels, &bitmap);
  for (uint32_t i = 0; i < 16; ++i) w16_set_pixel_tags(&bitmap_of(bitmap), i, 0x80000000u | i, 0);
  w16_set_pixel_tags(&bitmap_of(bitmap), 5, 0x80000005u, 0x12345);

  // Onto a screen without tag planes: plane 0 and 1 are made since the source has tags in both.
  w16_free_screen_tags();
  ASSERT_EQ(BitBlt(screen_, 10, 10, 4, 4, mem, 0, 0, kW16SrcCopy), 1);
  EXPECT_EQ(screen_tag(10, 10), 0x80000000u);
  EXPECT_EQ(screen_tag(13, 13), 0x8000000Fu);
  EXPECT_EQ(screen_tag(11, 11, 1), 0x12345u);
  EXPECT_EQ(screen_tag(9, 10), 0u);

  // From an untagged source the existing planes get 0; no plane is made for nothing.
  uint8_t* plain = nullptr;
  const uint16_t untagged = memory_dc(4, 4, 8, &plain);
  ASSERT_EQ(BitBlt(screen_, 10, 10, 2, 2, untagged, 0, 0, kW16SrcCopy), 1);
  EXPECT_EQ(screen_tag(10, 10), 0u);
  EXPECT_EQ(screen_tag(11, 11, 1), 0u);
  EXPECT_EQ(screen_tag(12, 12), 0x8000000Au);
  w16_free_screen_tags();
  BitBlt(screen_, 10, 10, 2, 2, untagged, 0, 0, kW16SrcCopy);
  EXPECT_EQ(w16_screen_tags(), nullptr);
  EXPECT_EQ(w16_screen_tags_plane1(), nullptr);

  // AND and XOR (outside a masked pair) leave the tags alone; a copy within the screen moves them.
  BitBlt(screen_, 10, 10, 4, 4, mem, 0, 0, kW16SrcCopy);
  BitBlt(screen_, 10, 10, 4, 4, mem, 0, 0, kW16SrcInvert);
  EXPECT_EQ(screen_tag(13, 13), 0x8000000Fu);
  BitBlt(screen_, 20, 10, 4, 4, screen_, 10, 10, kW16SrcCopy);
  EXPECT_EQ(screen_tag(23, 13), 0x8000000Fu);
  EXPECT_EQ(screen_tag(21, 11, 1), 0x12345u);
}

TEST_F(W16BltTest, AMaskedPairRecordsWhatLayBeneathTheSprite) {
  w16_set_chrome_tagging(1);
  clear_screen(7);
  const uint32_t beneath = w16_chrome_tag_value(2, 0, 0);
  w16_fill_screen_tags(W16Rect{0, 0, 64, 64}, beneath);
  // A 4 x 4 sprite whose shape is the middle 2 x 2; the mask is 0 there, 1 around it.
  uint8_t* mask = nullptr;
  const uint16_t mask_dc = memory_dc(4, 4, 1, &mask);
  uint8_t* sprite = nullptr;
  uint16_t sprite_bitmap = 0;
  const uint16_t sprite_dc = memory_dc(4, 4, 8, &sprite, &sprite_bitmap);
  for (int32_t i = 0; i < 16; ++i) {
    const bool shape = (i % 4 == 1 || i % 4 == 2) && (i / 4 == 1 || i / 4 == 2);
    mask[i] = shape ? 0 : 1;
    sprite[i] = shape ? 200 : 0;
    w16_set_pixel_tags(&bitmap_of(sprite_bitmap), uint32_t(i), shape ? 0x60000000u | uint32_t(i) : 0, 0);
  }
  ASSERT_EQ(BitBlt(screen_, 10, 10, 4, 4, mask_dc, 0, 0, kW16SrcAnd), 1);
  EXPECT_TRUE(w16_masked_pair_armed());
  // Refused calls between the halves leave the pair armed.
  BitBlt(screen_, 0, 0, 4, 4, sprite_dc, 0, 0, 0xF00021);
  BitBlt(screen_, 0, 0, 0, 4, sprite_dc, 0, 0, kW16SrcCopy);
  EXPECT_TRUE(w16_masked_pair_armed());
  ASSERT_EQ(BitBlt(screen_, 10, 10, 4, 4, sprite_dc, 0, 0, kW16SrcInvert), 1);
  EXPECT_FALSE(w16_masked_pair_armed());
  for (int32_t i = 0; i < 16; ++i) {
    const int32_t x = 10 + i % 4, y = 10 + i / 4;
    const bool shape = sprite[i] != 0;
    EXPECT_EQ(screen_at(x, y), shape ? 200 : 7) << i;
    EXPECT_EQ(screen_tag(x, y), shape ? 0x60000000u | uint32_t(i) : beneath) << i;
    EXPECT_EQ(screen_tag(x, y, 1), shape ? beneath : 0u) << i;
  }

  // The second half elsewhere, or after another call, changes no tags.
  clear_screen(7);
  w16_fill_screen_tags(W16Rect{0, 0, 64, 64}, beneath);
  BitBlt(screen_, 10, 10, 4, 4, mask_dc, 0, 0, kW16SrcAnd);
  BitBlt(screen_, 30, 10, 4, 4, mask_dc, 0, 0, kW16SrcAnd);
  BitBlt(screen_, 10, 10, 4, 4, sprite_dc, 0, 0, kW16SrcInvert);  // the armed pair is at 30
  EXPECT_EQ(screen_tag(11, 11), beneath);
  EXPECT_EQ(screen_at(11, 11), 200);
  BitBlt(screen_, 30, 10, 4, 4, sprite_dc, 0, 0, kW16SrcInvert);  // disarmed by the call before
  EXPECT_EQ(screen_tag(31, 11), beneath);
  EXPECT_EQ(screen_tag(31, 11, 1), 0u);

  // A monochrome second half is no sprite: the armed pair records nothing.
  clear_screen(7);
  w16_fill_screen_tags(W16Rect{0, 0, 64, 64}, beneath);
  BitBlt(screen_, 10, 10, 4, 4, mask_dc, 0, 0, kW16SrcAnd);
  ASSERT_TRUE(w16_masked_pair_armed());
  ASSERT_EQ(BitBlt(screen_, 10, 10, 4, 4, mask_dc, 0, 0, kW16SrcInvert), 1);
  EXPECT_FALSE(w16_masked_pair_armed());
  for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(screen_tag(10 + i % 4, 10 + i / 4, 1), 0u) << i;
}

TEST_F(W16BltTest, AHugeStagedCallAllocatesOnlyForWhatItDraws) {
  w16_set_chrome_tagging(1);
  paint_screen();
  const std::vector<uint8_t> before(w16_screen_pixels(), w16_screen_pixels() + 640 * 480);
  // 32767 x 32767 within one store, with tags: staged, and clipped to the screen before allocating.
  ASSERT_EQ(BitBlt(screen_, 0, 0, 32767, 32767, screen_, 1, 1, kW16SrcCopy), 1);
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      const uint8_t expected = (x < 639 && y < 479) ? before[(y + 1) * 640 + x + 1] : before[y * 640 + x];
      ASSERT_EQ(screen_at(x, y), expected) << x << ", " << y;
    }
  }
  EXPECT_TRUE(same_rect(last().drawn, W16Rect{0, 0, 640, 480}));
  EXPECT_EQ(last().args[2], 32767);
  ASSERT_EQ(BitBlt(screen_, -32768, -32768, 32767, 32767, screen_, 0, 0, kW16SrcInvert), 1);
  EXPECT_EQ(last().args[2], -1);
  EXPECT_EQ(last().drawn.right, 0);  // wholly off the screen: nothing drawn
}

}  // namespace
