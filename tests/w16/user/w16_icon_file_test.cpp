// An icon made by ImageMagick at test time (a real 32 x 32 16-colour ICO entry with its AND
// mask) goes into the program's resources and is drawn for a minimised window by the mask rule.
// Native only; skipped when `convert` is absent.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/ne_current_module.h"
#include "support/ne_user_resources.h"
#include "w16/user/w16_cursor.h"
#include "w16_frame_fixture.h"

namespace {

constexpr uint32_t kTeal = 0x808000;
constexpr uint8_t kIndexTeal = 6;

[[maybe_unused]] uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) | uint32_t{b[at + 3]} << 24;
}

class W16IconFileTest : public W16FrameTest {};

TEST_F(W16IconFileTest, AnImageMagickIconIsDrawnForAMinimisedWindow) {
#if defined(_WIN32)
  GTEST_SKIP() << "the ImageMagick icon is made on the native build only";
#else
  if (std::system("convert -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
  const std::string path = std::string(QOR_BINARY_DIR) + "/w16_icon_file_test.ico";
  // Transparent around a red square at (4, 4)-(20, 20) and a blue bar at (10, 22)-(30, 30).
  const std::string command = "convert -size 32x32 xc:none -fill '#FF0000' -draw 'rectangle 4,4 20,20' "
                              "-fill '#0000FF' -draw 'rectangle 10,22 30,30' -colors 16 '" +
                              path + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> ico((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  ASSERT_GE(ico.size(), 22u);
  ASSERT_EQ(ico[4], 1) << "one picture";
  // The ICO entry (16 bytes) becomes the group entry (14 bytes): the file offset becomes the id.
  const uint32_t size = le32(ico, 6 + 8);
  const uint32_t offset = le32(ico, 6 + 12);
  ASSERT_LE(uint64_t{offset} + size, ico.size());
  ASSERT_EQ(ico[6], 32);
  ASSERT_EQ(ico[8], 16) << "ImageMagick wrote the 16-colour picture asked for";
  std::vector<uint8_t> group = {0, 0, 1, 0, 1, 0};
  group.insert(group.end(), ico.begin() + 6, ico.begin() + 6 + 12);
  group.push_back(10);
  group.push_back(0);
  NeWriter writer;
  writer.add_resource(NeWriterId::of(3), NeWriterId::of(10),
                      std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + size));
  writer.add_resource(NeWriterId::of(14), NeWriterId::of(1), group);
  make_current_module(writer);
  const uint16_t icon = LoadIcon(0x1422, 1);
  ASSERT_NE(icon, 0);

  w16_set_desktop_colour(kTeal);
  W16Window* w = make_window(kWsOverlappedWindow, 300, 300, 100, 100, "Icon");
  w->style |= kWsMinimize;
  w->window_rect = W16Rect{100, 300, 132, 332};
  w->client_rect = w->window_rect;
  w16_class(w->class_index)->icon = icon;
  w16_paint_frame(w);

  const uint8_t red = w16_frame_index(0x0000FF);
  const uint8_t blue = w16_frame_index(0xFF0000);
  ASSERT_NE(red, kIndexTeal);
  ASSERT_NE(blue, kIndexTeal);
  int32_t red_count = 0, blue_count = 0;
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 32; ++x) {
      const bool in_red = x >= 4 && x <= 20 && y >= 4 && y <= 20;
      const bool in_blue = x >= 10 && x <= 30 && y >= 22 && y <= 30;
      const uint8_t expected = in_red ? red : in_blue ? blue : kIndexTeal;
      const uint8_t got = pixel(100 + x, 300 + y);
      ASSERT_EQ(got, expected) << x << "," << y;
      red_count += got == red ? 1 : 0;
      blue_count += got == blue ? 1 : 0;
    }
  }
  EXPECT_EQ(red_count, 17 * 17);
  EXPECT_EQ(blue_count, 21 * 9);
#endif
}

}  // namespace
