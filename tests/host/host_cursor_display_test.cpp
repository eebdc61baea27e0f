// The system cursors of the host cursors (Windows and Wine, on a display): a picture and an enlarged
// monochrome resource become cursors of the asked size with their hot spots.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "host/host_bytes.h"
#include "host/host_cursor.h"

namespace {

struct CursorFacts {
  int32_t width = 0, height = 0;  // the mask's height counts both masks of a monochrome cursor
  int32_t hot_x = -1, hot_y = -1;
  bool colour = false;
};

CursorFacts facts_of(void* cursor) {
  CursorFacts f;
  ICONINFO info{};
  if (cursor == nullptr || !GetIconInfo(static_cast<HICON>(cursor), &info)) return f;
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  f.width = mask.bmWidth;
  f.height = mask.bmHeight;
  f.hot_x = static_cast<int32_t>(info.xHotspot);
  f.hot_y = static_cast<int32_t>(info.yHotspot);
  f.colour = info.hbmColor != nullptr;
  if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  return f;
}

TEST(HostCursorDisplay, PicturesAndResourcesBecomeCursorsOfTheirSize) {
  const HostCursorOps& ops = host_cursor_ops_default();
  HostCursorPicture picture;
  const uint32_t dots[4] = {0xFF112233, 0, 0, 0x80FFFFFF};
  host_cursor_enlarge_picture(dots, 2, 2, 1, 1, 24, 24, &picture);
  void* made = ops.from_picture(picture);
  ASSERT_NE(made, nullptr);
  CursorFacts f = facts_of(made);
  EXPECT_EQ(f.width, 48);
  EXPECT_EQ(f.height, 48);
  EXPECT_EQ(f.hot_x, 24);
  EXPECT_EQ(f.hot_y, 24);
  EXPECT_TRUE(f.colour);
  ops.destroy(made);

  // A 32 x 32 monochrome cursor resource at 3 x 3.
  std::vector<uint8_t> r(44 + 8 + 2 * 4 * 32, 0);
  store_le16(&r[0], 4);
  store_le16(&r[2], 6);
  store_le32(&r[4], 40);
  store_le32(&r[8], 32);
  store_le32(&r[12], 64);
  store_le16(&r[16], 1);
  store_le16(&r[18], 1);
  store_le32(&r[48], 0x00FFFFFF);
  for (size_t i = 52 + 4 * 32; i < r.size(); ++i) r[i] = 0xF0;  // half the AND mask set
  std::vector<uint8_t> big;
  int32_t w = 0, h = 0;
  ASSERT_EQ(host_cursor_enlarge_resource(r.data(), static_cast<uint32_t>(r.size()), 3, 3, &big, &w, &h), 1);
  made = ops.from_resource(big.data(), static_cast<uint32_t>(big.size()), w, h);
  ASSERT_NE(made, nullptr);
  f = facts_of(made);
  EXPECT_EQ(f.width, 96);
  EXPECT_EQ(f.height, 192);
  EXPECT_EQ(f.hot_x, 12);
  EXPECT_EQ(f.hot_y, 18);
  ops.destroy(made);

  EXPECT_NE(ops.system(0x7F00), nullptr);
}

}  // namespace
#endif
