// The snapshot wrappers and core_gdi_draw: refusals checked before any pixel, the clip, colour
// matching without a surface, and pixels equal to the same primitive drawn by w16 into a memory
// DC, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/core_read.h"
#include "present/core_snapshot.h"
#include "w16/w16_drawing_fixture.h"

namespace {

// Adds a small font to the drawing fixture and keeps its handle for the text tests. The statistics
// are reset for each test, so the expected counts of bad handles start from zero.
class CoreSnapshot : public W16DrawingTest {
 protected:
  void SetUp() override {
    W16DrawingTest::SetUp();
    core_read_stats_reset();
    add_font(small_spec());
    font_ = select_font(GetDC(0), "Small", 4);
  }
  uint16_t font_ = 0;
  // A memory DC on a fresh 8-bit bitmap of the size, and its pixels.
  uint16_t memory_dc(int16_t width, int16_t height, uint8_t** pixels) {
    const uint16_t bitmap = CreateBitmap(width, height, 1, 8, 0);
    const uint16_t dc = CreateCompatibleDC(0);
    // Whatever is drawn through the DC now lands in this bitmap, whose pixels the caller reads
    // directly. The pointer is borrowed from the bitmap object and is good only while that bitmap
    // exists.
    SelectObject(dc, bitmap);
    *pixels = w16_gdi_object(bitmap)->bitmap.pixels;
    return dc;
  }
};

TEST_F(CoreSnapshot, WindowWordsOfBadHandlesAreCounted) {
  uint16_t value = 7;
  test_windows()[0x20] = TestWindow{};
  // The window exists, yet the refused index is recorded under its handle like a bad one. The
  // output is also overwritten with 0, so a caller does not keep the 7 it passed in.
  EXPECT_EQ(core_window_word(0x20, -8, &value), 0) << "a negative index even for a live window";
  EXPECT_EQ(value, 0);
  EXPECT_EQ(core_window_word(0x22, 0, &value), 0);
  const CoreReadStats s = core_read_stats();
  EXPECT_EQ(s.bad_handles, 2u);
  EXPECT_EQ(s.ring[0].address, 0x20u);
  EXPECT_EQ(s.ring[1].address, 0x22u);

  CoreBitmapInfo b;
  // The handle is valid but names another kind of object, which counts as a bad handle too. It is
  // the third here; the successful query that follows adds nothing.
  EXPECT_EQ(core_bitmap_info(GetStockObject(kW16WhiteBrush), &b), 0) << "a brush is no bitmap";
  const uint16_t bitmap = CreateBitmap(5, 3, 1, 8, 0);
  ASSERT_EQ(core_bitmap_info(bitmap, &b), 1);
  EXPECT_EQ(b.width, 5);
  EXPECT_EQ(b.height, 3);
  EXPECT_EQ(b.depth, 8);
  EXPECT_EQ(core_read_stats().bad_handles, 3u);
}

TEST_F(CoreSnapshot, RequestsOutOfRangeAreRefusedBeforeAnyPixel) {
  std::vector<uint8_t> pixels(16 * 8, 0x11);
  const CoreGdiSurface good{pixels.data(), 16, 8, 16, 0, nullptr, 0, 0};
  struct Case {
    const char* what;
    CoreGdiSurface surface;
    int32_t origin_x, rect_right, x2;
  };
  // Each row breaks one rule and keeps the rest valid, so a row that fails points to its own
  // check. The sums matter as well as the parts: 32000 fits in 16 bits, but 32000 + 32000 = 64000
  // does not, nor does -32000 - 32000. The end point x2 is checked although a fill is requested.
  const Case cases[] = {
      {"stride below width", {pixels.data(), 16, 8, 15, 0, nullptr, 0, 0}, 0, 4, 0},
      {"no pixels", {nullptr, 16, 8, 16, 0, nullptr, 0, 0}, 0, 4, 0},
      {"one-bit surface", {pixels.data(), 16, 8, 16, 1, nullptr, 0, 0}, 0, 4, 0},
      {"height x stride past 2^31", {pixels.data(), 16, 32767, 0x7FFFFFFF, 0, nullptr, 0, 0}, 0, 4, 0},
      {"origin beyond 16 bits", good, 32768, 4, 0},
      {"origin + edge beyond 16 bits", good, 32000, 32000, 0},
      {"origin + end point beyond 16 bits", good, -32000, 4, -32000},
  };
  for (const Case& c : cases) {
    CoreGdiOp q{};
    q.op = kCoreGdiFill;
    q.origin_x = c.origin_x;
    q.rect = Rect16{0, 0, static_cast<int16_t>(c.rect_right), 4};
    q.x2 = c.x2;
    q.color = 5;
    EXPECT_EQ(core_gdi_draw(&c.surface, &q), -1) << c.what;
    // In the rows with origin 0, pixel 0 lies inside the rectangle, so a fill made before the
    // refusal would have turned it into 5.
    EXPECT_EQ(pixels[0], 0x11) << c.what;
  }

  CoreGdiOp q{};
  q.op = kCoreGdiFill;
  q.rect = Rect16{0, 0, 4, 4};
  // The surface is 16 wide, so a clip starting at 20 leaves nothing to draw. That is a valid
  // request with an empty result: it returns 0, not the -1 of a refusal.
  q.clip = Rect16{20, 0, 30, 8};
  q.color = 5;
  EXPECT_EQ(core_gdi_draw(&good, &q), 0) << "a clip wholly outside";
  EXPECT_EQ(q.drawn.right, 0);
  // The clip may reach past the surface. Columns 0 to 4 cut by 2 to 30 leave 2 to 4 with the right
  // edge excluded, so pixel 1 keeps 0x11 and pixel 2 becomes 5.
  q.clip = Rect16{2, 0, 30, 8};
  EXPECT_EQ(core_gdi_draw(&good, &q), 1);
  EXPECT_TRUE(same_rect(q.drawn, W16Rect{2, 0, 4, 4}));
  EXPECT_EQ(pixels[1], 0x11);
  EXPECT_EQ(pixels[2], 5);

  q = CoreGdiOp{};
  q.op = kCoreGdiMatch;
  q.match_color = 0xFFFFFF;
  // Matching a colour touches no pixels, so it is the request that may come with a null surface.
  // The answer is a palette index in result: white gives 255.
  EXPECT_EQ(core_gdi_draw(nullptr, &q), 1);
  EXPECT_EQ(q.result, 255);
  q.op = 9;
  EXPECT_EQ(core_gdi_draw(&good, &q), -1);
}

TEST_F(CoreSnapshot, PixelsEqualWhatW16DrawsIntoAMemoryDc) {
  uint8_t* want = nullptr;
  const uint16_t dc = memory_dc(24, 16, &want);
  std::vector<uint8_t> got(24 * 16, 0);
  const CoreGdiSurface surface{got.data(), 24, 16, 24, 0, nullptr, 0, 0};

  // A monochrome pattern brush painted with the DC's text and background colours.
  const uint16_t pattern = CreateBitmap(8, 8, 1, 1, 0);
  // The pixels of a 1-bit bitmap are stored one to a byte. The i / 8 term shifts the pattern from
  // row to row: row 0 sets columns 0, 3 and 6, row 1 sets 2 and 5. A brush drawn with rows swapped
  // or out of step would therefore differ.
  for (int32_t i = 0; i < 64; ++i) w16_gdi_object(pattern)->bitmap.pixels[i] = static_cast<uint8_t>((i * 5 + i / 8) % 3 == 0);
  const uint16_t brush = CreatePatternBrush(pattern);
  ASSERT_NE(brush, 0);
  // The colours have to be set before FillRect, because a monochrome pattern takes them from the
  // DC at the time of painting. The request has no DC and carries the same two values in
  // pattern_fg and pattern_bg.
  SetTextColor(dc, 0x0000FF);
  SetBkColor(dc, 0x00FF00);
  ASSERT_EQ(FillRect(dc, far_rect(W16Rect{1, 2, 20, 13}), brush), 1);
  CoreGdiOp q{};
  q.op = kCoreGdiFill;
  q.rect = Rect16{1, 2, 20, 13};
  q.brush = brush;
  q.pattern_fg = 0x0000FF;
  q.pattern_bg = 0x00FF00;
  ASSERT_EQ(core_gdi_draw(&surface, &q), 1);
  EXPECT_TRUE(same_rect(q.drawn, W16Rect{1, 2, 20, 13}));
  // The whole bitmap is compared, so a pixel painted outside the rectangle fails the test as well.
  EXPECT_EQ(std::vector<uint8_t>(want, want + 24 * 16), got);

  // Text at a point, opaque, in a font of the game's.
  SelectObject(dc, font_);
  SetBkMode(dc, 2);
  // Both pictures still hold the fill, so the text is compared on top of equal backgrounds.
  ASSERT_EQ(TextOut(dc, 2, 1, far_text("AxB&"), 4), 1);
  q = CoreGdiOp{};
  q.op = kCoreGdiText;
  q.x1 = 2;
  q.y1 = 1;
  q.font = font_;
  q.text = reinterpret_cast<const uint8_t*>("AxB&");
  q.text_length = 4;
  // Text colours go in as palette indexes, unlike the pattern colours above, which are RGB values.
  // Converting through the DC gives the indexes that TextOut itself would work with.
  q.color = w16_color_to_index(dc, 0x0000FF);
  q.bk_index = w16_color_to_index(dc, 0x00FF00);
  q.opaque = 1;
  ASSERT_EQ(core_gdi_draw(&surface, &q), 1);
  EXPECT_EQ(std::vector<uint8_t>(want, want + 24 * 16), got);
}

TEST_F(CoreSnapshot, TextIsCutTo512Characters) {
  std::vector<uint8_t> a(4000 * 20, 0), b(4000 * 20, 0);
  const CoreGdiSurface sa{a.data(), 4000, 20, 4000, 0, nullptr, 0, 0};
  const CoreGdiSurface sb{b.data(), 4000, 20, 4000, 0, nullptr, 0, 0};
  // At 3 pixels for an 'A', 600 characters need 1800 columns and 512 need 1536. Both fit in the
  // 4000 of the surface, so equal pictures come from the limit on characters and not from clipping
  // at the edge.
  const std::string text(600, 'A');
  CoreGdiOp q{};
  q.font = font_;
  q.op = kCoreGdiText;
  q.text = reinterpret_cast<const uint8_t*>(text.data());
  q.text_length = 600;
  q.color = 255;
  ASSERT_EQ(core_gdi_draw(&sa, &q), 1);
  const int32_t width600 = q.result;
  q.text_length = 512;
  ASSERT_EQ(core_gdi_draw(&sb, &q), 1);
  EXPECT_EQ(width600, q.result);
  EXPECT_EQ(a, b);

  // The pixels were compared before this point, so the refusals can reuse the same surface.
  // Together with the null text below, they bring the count of bad handles to two.
  q.font = GetStockObject(kW16WhiteBrush);
  EXPECT_EQ(core_gdi_draw(&sa, &q), -1) << "a font handle that is no font";
  q.font = font_;
  q.text = nullptr;
  EXPECT_EQ(core_gdi_draw(&sa, &q), -1);
  EXPECT_EQ(core_read_stats().bad_handles, 2u);
}

}  // namespace
