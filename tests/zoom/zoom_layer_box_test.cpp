// The small map's highlight box: its place from the game's view frame and the layer's origin, one
// wrap width when the layer shows more than the world, the outline's copies over the wrap edge,
// and the frame colour learned from a half-and-half outline.
#include <gtest/gtest.h>

#include <vector>

#include "zoom/layer/zoom_box.h"
#include "zoom_layer_scene.h"

namespace {

class ZoomBox : public ZoomLayerScene {
 protected:
  // The small map at scale s with the game's view frame around the view at square (10, 5).
  static ZoomSmallMap small_map(int32_t s) {
    ZoomSmallMap m{};
    m.usable = m.shown = 1;
    m.width = 80 * s, m.height = 50 * s;
    m.scale = s;
    m.view_left = 10, m.view_top = 5, m.view_columns = 15, m.view_rows = 13;
    m.frame_left = 30 * s, m.frame_top = 20 * s, m.frame_right = 45 * s, m.frame_bottom = 33 * s;
    return m;
  }
};

TEST_F(ZoomBox, TheBoxFollowsTheLayersOriginAndIsOneWrapWideWhenTheLayerShowsMore) {
  Rect box{};
  EXPECT_EQ(zoom_box_compute(small_map(2), &box), 0);  // level 0
  lay(-1);
  ZoomLayerMapping& m = zoom_layer.mapping;
  ASSERT_EQ(zoom_layer.live, 1);
  const struct {
    int32_t scale, origin_x, origin_y, view_w, view_h;
    Rect box;
  } cases[] = {
      // Base (frame - view x s): (20, 15) at scale 1, (40, 30) at scale 2.
      {1, 320 - 80, 160, 640, 555, Rect{20 + 7, 15 + 5, 20 + 28 + 2, 15 + 23 + 2}},
      {2, 320 - 80, 160, 640, 555, Rect{40 + 15, 30 + 10, 40 + 55 + 2, 30 + 45 + 2}},
      {1, -16, -40, 640, 555, Rect{20 - 1, 15 + 0, 20 + 20 + 2, 15 + 17 + 2}},        // partly off the world's top
      {1, 100, 1400, 640, 555, Rect{20 + 3, 15 + 43, 20 + 24 + 2, 15 + 50 + 2}},      // cut at its bottom
      {2, 0, 0, 2600, 555, Rect{40, 30, 40 + 160 + 2, 30 + 35 + 2}},                 // wider than the world
      {1, 32, 0, 2560, 555, Rect{20 + 1, 15, 20 + 81 + 2, 15 + 18 + 2}},             // as wide: where it is
  };
  for (const auto& c : cases) {
    m.origin_x = c.origin_x, m.origin_y = c.origin_y, m.view_w = c.view_w, m.view_h = c.view_h;
    ASSERT_EQ(zoom_box_compute(small_map(c.scale), &box), 1) << c.origin_x;
    EXPECT_TRUE(scene_same(box, c.box)) << c.origin_x << ": " << box.x0 << "," << box.y0 << "," << box.x1 << ","
                                        << box.y1;
  }
  EXPECT_EQ(zoom_box_compute(small_map(3), &box), 0);
}

TEST_F(ZoomBox, TheOutlineCrossingTheRightEdgeIsDrawnAtTheLeftToo) {
  std::vector<uint8_t> mask(80 * 50, 9);
  zoom_box_mask(mask.data(), 80, 50, Rect{75, 10, 85, 14}, 80);
  const auto at = [&](int32_t x, int32_t y) { return mask[size_t(y) * 80 + x]; };
  for (int32_t x = 75; x < 80; ++x) EXPECT_EQ(at(x, 10) + at(x, 13), 2) << x;
  for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(at(x, 10) + at(x, 13), 2) << x;  // the copy at -80
  EXPECT_EQ(at(75, 11), 1);  // its left side
  EXPECT_EQ(at(4, 11), 1);   // its right side, moved
  EXPECT_EQ(at(76, 11) + at(3, 11) + at(40, 10) + at(5, 10), 0);
  int32_t marked = 0;
  for (const uint8_t v : mask) marked += v;
  EXPECT_EQ(marked, 2 * 10 + 2 * 2);
}

TEST_F(ZoomBox, TheFrameColourIsTheOutlinesMajorityTheLowerOnATieAndWhiteBeforeAny) {
  // A 10 x 6 frame at (2, 2): 28 outline pixels.
  std::vector<uint8_t> screen(20 * 12, 3);
  const Rect frame{2, 2, 12, 8};
  const auto paint = [&](int32_t over_ink) {
    int32_t n = 0;
    for (int32_t y = 2; y < 8; ++y)
      for (int32_t x = 2; x < 12; ++x)
        if (x == 2 || x == 11 || y == 2 || y == 7) screen[size_t(y) * 20 + x] = n++ < over_ink ? 0 : 15;
  };
  paint(14);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{0, 0, 20, 12}), 0);  // 14 and 14
  paint(13);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{0, 0, 20, 12}), 15);
  paint(15);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{0, 0, 20, 12}), 0);
  EXPECT_EQ(zoom_box_frame_colour(screen.data(), 20, frame, Rect{4, 4, 9, 6}), -1);  // inside only

  std::vector<uint32_t> palette(256, 0x000000);
  palette[7] = 0xF0F0F0, palette[9] = 0xF0F0F0, palette[200] = 0xFFFF00;
  EXPECT_EQ(zoom_nearest_white(palette.data()), 7);
}

}  // namespace
