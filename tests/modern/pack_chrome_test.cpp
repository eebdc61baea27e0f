// The pack's chrome element images over a tag map of our own: which entry an element takes
// (priorities, the later of equals, the program icon before the "icon" entry), nine-slice images
// over a wide and a narrow caption with and without scales, and the measurement of an element from
// its first visible pixel, text over it not shortening it, kept until the tag map changes.
#include "modern/pack/pack_chrome.h"

#include <gtest/gtest.h>

#include <vector>

#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/pack/pack_glyphs.h"
#include "pack_reader_fixture.h"

namespace {

constexpr uint32_t kInsetColour = 0xFF0000AAu, kEndColour = 0xFF00AA00u, kMiddleColour = 0xFFAA0000u;
constexpr uint32_t kCaption = 4, kIcon = 29;

// 64 x 64: columns 0-7 one colour, 56-63 another, the middle a third, each column the same top to bottom.
std::vector<uint8_t> chrome_test_sliced() {
  std::vector<uint32_t> px(64 * 64);
  for (int32_t i = 0; i < 64 * 64; ++i) {
    const int32_t x = i % 64;
    px[static_cast<size_t>(i)] = x < 8 ? kInsetColour : x >= 56 ? kEndColour : kMiddleColour;
  }
  return modern_pack_png(64, 64, px);
}

struct PackChrome : PackReaderTest {
  static constexpr int32_t kWidth = 320, kHeight = 40;
  std::vector<uint32_t> tags = std::vector<uint32_t>(kWidth * kHeight, 0);

  void SetUp() override {
    PackReaderTest::SetUp();
    compose_self().mirror_tags = tags.data();
    compose_self().mirror_width = kWidth;
    compose_self().mirror_height = kHeight;
  }
  void TearDown() override {
    pack_glyph_free();
    compose_self().mirror_tags = nullptr;
    compose_self().mirror_width = compose_self().mirror_height = 0;
    PackReaderTest::TearDown();
  }
  // An element at (x0, y0) of w x h, its pixels tagged with their places in it.
  void element(uint32_t n, int32_t x0, int32_t y0, int32_t w, int32_t h) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) tags[static_cast<size_t>((y0 + y) * kWidth + x0 + x)] = w16_chrome_tag_value(n, x, y);
    ++compose_self().mirror_updates;
  }
  void cover(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t tag) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) tags[static_cast<size_t>(y * kWidth + x)] = tag;
    ++compose_self().mirror_updates;
  }
  uint32_t tag(int32_t x, int32_t y) const { return tags[static_cast<size_t>(y * kWidth + x)]; }
  // The colour at the centre of a screen pixel, 0 when nothing was drawn.
  uint32_t colour(int32_t x, int32_t y) {
    int32_t drawn = -1, blend = -1;
    const uint32_t c = pack_chrome_pixel(pack_get(), tag(x, y), x, y, 32768, 32768, 1, 1, x, y, &drawn, &blend);
    EXPECT_EQ(drawn == 1, c != 0) << x << "," << y;
    return drawn == 1 ? c : 0;
  }
};

TEST_F(PackChrome, PrioritiesTheLaterOfEqualsAndTheProgramIcon) {
  ModernPackWriter w;
  w.add_png("a.png", 8, 8, 0xFF000001).add_png("b.png", 8, 8, 0xFF000002).add_png("i.png", 8, 8, 0xFF000003);
  w.set_manifest(R"({"chrome":[{"element":"caption.active","file":"a.png","priority":2},
      {"element":"caption.active","file":"b.png","priority":1},{"element":"menubar","file":"a.png"},
      {"element":"menubar","file":"b.png"},{"element":"icon","file":"a.png"},{"element":"nothing","file":"a.png"}],
      "exe":[{"resource":"qor.exe/ICONS/1","file":"a.png"},{"resource":"qor.exe/GROUP_ICON/128","file":"i.png"},
      {"resource":"qor.exe/ICON/1","file":"b.png"}]})");
  ASSERT_EQ(load_folder(w), "");
  EXPECT_EQ(pack_chrome_entry(kCaption), -1) << "nothing chosen before the first use";
  pack_glyph_preload(pack_get());
  EXPECT_EQ(pack_chrome_entry(kCaption), 0) << "the higher priority";
  EXPECT_EQ(pack_chrome_entry(14), 3) << "equal priorities: the later";
  EXPECT_EQ(pack_chrome_entry(kIcon), 4);
  EXPECT_EQ(pack_chrome_entry(0), -1);
  EXPECT_EQ(pack_chrome_entry(46), -1);
  EXPECT_EQ(pack_chrome_icon_entry(), 1);
  // The icon comes from the exe entry, a plain stretch; a caption from its own entry.
  element(kIcon, 0, 0, 32, 32);
  element(kCaption, 40, 0, 100, 18);
  EXPECT_EQ(colour(5, 5), 0xFF000003u);
  EXPECT_EQ(colour(60, 9), 0xFF000001u);
  // An element without an entry, an element number past the table and a tag that is no chrome draw nothing.
  element(15, 0, 32, 20, 4);
  EXPECT_EQ(colour(3, 33), 0u);
  int32_t drawn = -1;
  EXPECT_EQ(pack_chrome_pixel(pack_get(), 0xA0000000u | 50u << 23, 0, 0, 0, 0, 1, 1, 0, 0, &drawn, nullptr), 0u);
  EXPECT_EQ(drawn, 0);
  EXPECT_EQ(pack_routines.text_run_scaled(pack_get(), 0x20000000u | kCaption << 23, 60, 9, 1, 1, 60, 9, &drawn, nullptr),
            0u);
  EXPECT_EQ(drawn, 0);
  pack_glyph_free();
  EXPECT_EQ(pack_chrome_entry(kCaption), -1) << "forgotten with the glyphs";
}

TEST_F(PackChrome, NineSliceOverWideAndNarrowCaptions) {
  struct Case {
    const char* scales;
    int32_t width;
    int32_t column;
    uint32_t want;
  };
  const Case cases[] = {
      // Scale 1: the insets keep their 8 pixels, columns 192-199 are image columns 56-63.
      {R"("scale_x":1,"scale_y":1,)", 200, 3, kInsetColour},
      {R"("scale_x":1,"scale_y":1,)", 200, 7, kInsetColour},
      {R"("scale_x":1,"scale_y":1,)", 200, 12, kMiddleColour},
      {R"("scale_x":1,"scale_y":1,)", 200, 185, kMiddleColour},
      {R"("scale_x":1,"scale_y":1,)", 200, 192, kEndColour},
      {R"("scale_x":1,"scale_y":1,)", 200, 199, kEndColour},
      // 10 wide, shorter than the insets together: proportional.
      {R"("scale_x":1,"scale_y":1,)", 10, 4, kInsetColour},
      {R"("scale_x":1,"scale_y":1,)", 10, 5, kEndColour},
      // Without scales the vertical one is 64 / 20 and the horizontal follows it: insets of 2.5 pixels.
      {"", 200, 1, kInsetColour},
      {"", 200, 20, kMiddleColour},
      {"", 200, 180, kMiddleColour},
      {"", 200, 198, kEndColour},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scales << " width " << c.width << " column " << c.column);
    ModernPackWriter w;
    w.add("s.png", chrome_test_sliced());
    w.set_manifest(std::string(R"({"chrome":[{"element":"caption.active","file":"s.png",)") + c.scales +
                   R"("slice":[8,8,8,8]}]})");
    ASSERT_EQ(load_folder(w), "");
    std::fill(tags.begin(), tags.end(), 0u);
    element(kCaption, 10, 10, c.width, 20);
    EXPECT_EQ(colour(10 + c.column, 20), c.want);
    pack_glyph_free();
    pack_unload();
  }
}

TEST_F(PackChrome, AnElementIsMeasuredFromItsFirstVisiblePixel) {
  element(kCaption, 10, 5, 200, 20);
  // Another window over its left part and, below its top rows, over its right end; text over its middle.
  cover(10, 0, 50, 40, 0x80000007u);
  cover(180, 10, 210, 25, 0x80000002u);
  cover(100, 5, 120, 9, 0x60000000u | 65u << 11);
  ChromeExtent e = pack_chrome_measure(tag(150, 12), 150, 12);
  EXPECT_EQ(e.x0, 10);
  EXPECT_EQ(e.y0, 5);
  EXPECT_EQ(e.width, 200) << "along the first visible row, from column 50 to the end, through the text";
  EXPECT_EQ(e.height, 20);
  int32_t x = 150, y = 12;
  ASSERT_EQ(pack_chrome_first_pixel(static_cast<int32_t>(kCaption), 10, 5, &x, &y), 1);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(y, 5);
  // Covered on the right of that row too, the element stretches over what shows; the earlier
  // measure is kept until the tag map changes.
  tags[static_cast<size_t>(5 * kWidth + 180)] = 0x80000001u;
  EXPECT_EQ(pack_chrome_measure(tag(150, 12), 150, 12).width, 200);
  ++compose_self().mirror_updates;
  e = pack_chrome_measure(tag(150, 12), 150, 12);
  EXPECT_EQ(e.width, 180 - 10);
  // A pixel whose element shows nowhere consistently is measured from itself.
  std::fill(tags.begin(), tags.end(), 0u);
  tags[static_cast<size_t>(3 * kWidth + 7)] = w16_chrome_tag_value(kCaption, 2, 1);
  ++compose_self().mirror_updates;
  e = pack_chrome_measure(tag(7, 3), 7, 3);
  EXPECT_EQ(e.x0, 5);
  EXPECT_EQ(e.y0, 2);
  EXPECT_EQ(e.width, 3);
  EXPECT_EQ(e.height, 2);
}

}  // namespace
