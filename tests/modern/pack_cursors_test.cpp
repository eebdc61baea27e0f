// The pack's cursors and the nine-slice mapping: names in manifest order, the default scale from a
// picture's width, an animated cursor coming due, nothing while the compositor is off, and slices
// over wide and narrow elements.
#include <gtest/gtest.h>

#include <string>

#include "modern/compose/compose_anim.h"
#include "modern/pack/pack_cursors.h"
#include "modern/pack/pack_glyphs.h"
#include "pack_reader_fixture.h"

namespace {

struct PackCursors : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    compose_clock_store(0);
  }
  void TearDown() override {
    pack_glyph_free();
    PackReaderTest::TearDown();
  }
};

TEST_F(PackCursors, NamesInManifestOrderAndTheDefaultScale) {
  ModernPackWriter w;
  w.add_png("big.png", 256, 256, 0xFF112233).add_png("a.png", 16, 16, 0xFF445566).add_png("b.png", 32, 32, 0xFF778899);
  w.set_manifest(R"({"cursors":[{"cursor":"IDC/32512","file":"big.png","hotspot":[3,4]},
      {"cursor":"qor.exe/CURSOR/129","file":"a.png","scale_x":2},{"cursor":"qor.exe/GROUP_CURSOR/129","file":"b.png"},
      {"cursor":"qor.exe/GROUP_CURSOR/130","file":"b.png"}]})");
  ASSERT_EQ(load_folder(w), "");
  PackCursorImage image{};
  EXPECT_EQ(pack_cursor_for(1, 32512, &image), 0);  // the compositor is off
  pack_test_compositor(true);
  if (compose_is_on() == 0) GTEST_SKIP() << "the compositor needs its tag map";
  ASSERT_EQ(pack_cursor_for(1, 32512, &image), 1);
  EXPECT_EQ(image.width, 256);
  EXPECT_DOUBLE_EQ(image.scale, 8.0);
  EXPECT_EQ(image.hot_x, 3);
  EXPECT_EQ(image.hot_y, 4);
  ASSERT_EQ(pack_cursor_for(0, 129, &image), 1);
  EXPECT_EQ(image.width, 16);  // the first of the two names for 129
  EXPECT_DOUBLE_EQ(image.scale, 2.0);
  ASSERT_EQ(pack_cursor_for(0, 130, &image), 1);
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(pack_cursor_for(0, 131, &image), 0);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(pack_cursor_for(1, 129, &image), 0);  // window-manager cursors go by IDC only
}

TEST_F(PackCursors, CurrentCursorComesDueWhenItsFrameChanges) {
  ModernPackWriter w;
  w.add_png("a.png", 32, 32, 0xFF000001).add_png("b.png", 32, 32, 0xFF000002);
  w.set_manifest(R"({"cursors":[{"cursor":"IDC/32514","frames":{"files":["a.png","b.png"],"period_ms":100}},
      {"cursor":"IDC/32512","file":"a.png"}]})");
  ASSERT_EQ(load_folder(w), "");
  pack_test_compositor(true);
  if (compose_is_on() == 0) GTEST_SKIP() << "the compositor needs its tag map";
  PackCursorImage image{};
  pack_set_cursor_state(1, 32512);
  ASSERT_EQ(pack_cursor_current(&image), 1);
  EXPECT_EQ(pack_cursor_due(1000000000), 0);  // a still cursor never comes due
  pack_set_cursor_state(1, 32514);
  ASSERT_EQ(pack_cursor_current(&image), 1);
  EXPECT_EQ(image.pixels[0], 0xFF000001u);
  EXPECT_EQ(pack_cursor_due(10 * 1000), 0);
  EXPECT_EQ(pack_cursor_due(100 * 1000), 1);
  pack_cursor_forget();
  EXPECT_EQ(pack_cursor_due(100 * 1000), 0);
}

TEST(PackNineSlice, InsetsKeepTheirSizeAndNarrowElementsScale) {
  // Slice 8 of a 64-wide image over a 200-wide caption at scale 1.
  EXPECT_DOUBLE_EQ(pack_nine_slice(0, 200, 1, 8, 8, 64), 0);
  EXPECT_DOUBLE_EQ(pack_nine_slice(7, 200, 1, 8, 8, 64), 7);
  EXPECT_DOUBLE_EQ(pack_nine_slice(192, 200, 1, 8, 8, 64), 56);
  EXPECT_DOUBLE_EQ(pack_nine_slice(199, 200, 1, 8, 8, 64), 63);
  EXPECT_DOUBLE_EQ(pack_nine_slice(100, 200, 1, 8, 8, 64), 8 + 92.0 / 184 * 48);
  // Over 10 pixels the element is no longer than its insets: proportional.
  EXPECT_DOUBLE_EQ(pack_nine_slice(2, 10, 1, 8, 8, 64), 2 * 16.0 / 10);
  EXPECT_DOUBLE_EQ(pack_nine_slice(9, 10, 1, 8, 8, 64), 64 - 1 * 16.0 / 10);
  // No usable insets: a plain stretch; an empty element maps to 0.
  EXPECT_DOUBLE_EQ(pack_nine_slice(50, 100, 1, 0, 0, 64), 32);
  EXPECT_DOUBLE_EQ(pack_nine_slice(5, 100, 1, 40, 40, 64), 5 * 64.0 / 100);
  EXPECT_DOUBLE_EQ(pack_nine_slice(5, 0, 1, 8, 8, 64), 0);
}

}  // namespace
