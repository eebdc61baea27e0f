// Rendering the zoom layer: nearest sampling at every level against the scale written out, the
// smooth filter's weights on a world of one colour, the scroll of the buffer after a one-square
// move (the same as a whole render), a move that is not whole, a move across the wrap line, rows
// outside the world, and the hold's one F line.
#include <cstdio>
#include <string>

#include "present/diag/speed_log.h"
#include "zoom/world/zoom_world.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

using ZoomLayerRender = ZoomLayerScene;

TEST_F(ZoomLayerRender, NearestSamplingFollowsTheLevelsScaleAtEveryLevel) {
  const struct {
    int32_t level, world, frame;  // world pixels per frame pixels
  } levels[] = {{-2, 2, 1}, {-1, 4, 3}, {1, 2, 3}, {2, 1, 2}};
  // The expected index is worked out here from the scale written in the table, not from the
  // layer's own column and row tables, so a wrong table cannot agree with itself.
  for (const auto& l : levels) {
    lay(l.level);
    compose();
    const ZoomLayerState& z = zoom_layer();
    ASSERT_EQ(zoom_layer_shown(), 1) << l.level;
    const ZoomMapView& v = *zoom_view();
    int32_t wrong = 0, from_copy = 0;
    for (int32_t py = z.buffer_rect.y0; py < z.buffer_rect.y1; ++py)
      for (int32_t px = z.buffer_rect.x0; px < z.buffer_rect.x1; ++px) {
        // Rounds down to the world pixel that holds the frame pixel: at level 1 the fifth pixel of
        // a row gives 4 x 2 / 3 = 2, so it shows the world pixel two right of the origin.
        const int32_t wx = int32_t(zoom_div_floor(int64_t(px - z.mapping.left) * l.world, l.frame)) + z.mapping.origin_x;
        const int32_t wy = int32_t(zoom_div_floor(int64_t(py - z.mapping.top) * l.world, l.frame)) + z.mapping.origin_y;
        // World pixels outside the copied view are expected to be index 0.
        const bool in_copy = wx >= v.x && wx < v.x + v.width && wy >= v.y && wy < v.y + v.height;
        // Counts the pixels compared with real scene content; without it a layer lying wholly
        // outside the copy would pass as all zeros.
        from_copy += in_copy ? 1 : 0;
        wrong += buffer_at(px, py) != (in_copy ? scene_world(wx, wy) : 0) ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0) << l.level;
    EXPECT_GT(from_copy, 0) << l.level;
    // The target is 640 pixels wide and holds colours, so this checks the step from buffer index
    // through the palette to the frame.
    const uint32_t* pixel = &target[size_t(kSceneClient.y0 + 7) * 640 + kSceneClient.x0 + 9];
    EXPECT_EQ(*pixel, colour(buffer_at(kSceneClient.x0 + 9, kSceneClient.y0 + 7))) << l.level << ": composed";
  }
}

TEST_F(ZoomLayerRender, SmoothWeightsSumToOneSoAOneColourWorldKeepsItsColour) {
  world = [](int32_t, int32_t) { return uint8_t{9}; };
  set_colour(9, 0x123456);
  paint_world();
  frame();
  // 640 x 480 shown at 1000 x 750 is a factor of 1.5625 on both axes, no whole number, and the
  // layer is then expected to filter into its 32-bit buffer.
  pres_view_setup(&frame_view.view, 1000, 750, 640, 480, 1, 1, 0);
  ASSERT_EQ(frame_view.view.fit, 1);
  for (const int32_t level : {1, 2}) {
    ASSERT_EQ(zoom_set_level(level, 0, 0, 0, nullptr), 0);
    relayout();
    const ZoomLayerState& z = zoom_layer();
    ASSERT_EQ(zoom_layer_shown(), 1) << level;
    ASSERT_EQ(z.mapping.smooth, 1);
    ASSERT_NE(z.buffer32, nullptr);
    std::vector<uint32_t> big(1000 * 750, 0);
    Rect damage{0, 0, 0, 0};
    zoom_compose(big.data(), 1000, 750, &damage);
    int32_t wrong = 0;
    // Weights summing to anything but one would shift a channel; the three channels differ, so a
    // mix-up between them shows as well.
    for (int32_t i = 0; i < z.buffer_w * z.buffer_h; ++i) wrong += z.buffer32[i] != 0x123456 ? 1 : 0;
    EXPECT_EQ(wrong, 0) << level;
    EXPECT_TRUE(scene_same(damage, z.buffer_rect)) << level;
  }
}

TEST_F(ZoomLayerRender, AOneSquareMoveScrollsBy48AndEqualsAWholeRender) {
  lay(1);
  compose();
  const ZoomLayerState& z = zoom_layer();
  const uint32_t before = zoom_step_counters().render_px;
  const int32_t origin = z.mapping.origin_x;
  view_at(11, 5);
  // One square is 32 world pixels, which at 3 frame pixels per 2 world pixels is 48, a whole
  // number, so the old picture can be shifted.
  frame();
  const Rect drawn = compose();
  EXPECT_EQ(z.mapping.origin_x, origin + 32);
  EXPECT_EQ(z.scrolls, 1u);
  EXPECT_EQ(zoom_step_counters().render_px - before, uint32_t(48 * 416)) << "the strip alone";
  EXPECT_TRUE(scene_same(drawn, z.buffer_rect)) << "the scrolled picture is shown whole";
  std::vector<uint8_t> whole(size_t(z.buffer_w) * size_t(z.buffer_h), 0);
  // The reference is rendered into a separate buffer of the same stride, so the scrolled part and
  // the new strip are both compared with a fresh render.
  zoom_render(z.buffer_rect, kZoomArtWindows, z.buffer_rect, whole.data(), nullptr, z.buffer_w);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), z.buffer8));
}

TEST_F(ZoomLayerRender, AMoveThatIsNoWholeNumberOfPixelsRedrawsWhole) {
  lay(1);
  compose();
  const uint32_t before = zoom_step_counters().render_px;
  view_at(10, 5, 1);  // one world pixel: a pixel and a half of the frame
  frame();
  compose();
  EXPECT_EQ(zoom_layer().scrolls, 0u);
  EXPECT_STREQ(zoom_layer().whole_reason, "zoom layer moved");
  EXPECT_EQ(zoom_step_counters().render_px - before, uint32_t(480 * 416));
}

TEST_F(ZoomLayerRender, AMoveAcrossTheWrapLineIsTheShortWay) {
  lay(1);
  compose();
  ZoomLayerState& z = zoom_layer();
  // The origin goes from 2550 to 10, a difference of -2540; adding one turn of 2560 makes it +20,
  // so the strip to redraw is at the right edge.
  z.mapping.origin_x = 10;
  z.buffer_origin_x = 2550;
  z.buffer_origin_y = z.mapping.origin_y;
  ASSERT_EQ(zoom_try_scroll(), 1);
  EXPECT_EQ(z.buffer_origin_x, 10);
  EXPECT_TRUE(scene_same(z.pending, (Rect{560 - 30, 40, 560, 456}))) << "+20 world pixels are 30 frame pixels";
  // The difference is now -7680, three whole turns, which folds to 0.
  z.buffer_origin_x = 10 + 2560 * 3;
  EXPECT_EQ(zoom_try_scroll(), 0) << "whole turns are no move";
}

TEST_F(ZoomLayerRender, RowsOutsideTheWorldAreIndexZero) {
  const ZoomMapView& v = *zoom_view();
  // The same column has a non-zero pixel inside the world, so the zeros below come from the row
  // alone.
  ASSERT_NE(zoom_world_pixel(kZoomArtWindows, v.x + 5, v.y + 5), 0);
  for (const int32_t y : {-1, -40, 1600, 1800})
    for (const int32_t art : {kZoomArtWindows, kZoomArtDos}) {
      EXPECT_EQ(zoom_world_pixel(art, v.x + 5, y), 0) << y << " " << art;
      // Columns wrap by 2560 but rows do not: a turn to the left must not bring a row back into
      // the world.
      EXPECT_EQ(zoom_world_pixel(art, v.x + 5 - 2560, y), 0) << y << " " << art;
    }
}

TEST_F(ZoomLayerRender, AWorldRectangleMarksItsFramePixelsInEveryWrapCopy) {
  lay(1);
  compose();
  // The expected rectangles rest on this origin: x (416 - 400) x 3 / 2 = 24 to (448 - 400) x 3 / 2
  // = 72, y (256 - 230) x 3 / 2 = 39 to 87.
  ASSERT_EQ(zoom_layer().mapping.origin_x, 400);
  ASSERT_EQ(zoom_layer().mapping.origin_y, 230);
  for (const int32_t shift : {0, 2560, -2560}) {
    // Emptied before each shift, so that a mark left by the previous copy cannot pass for this
    // one.
    zoom_layer().pending = Rect{0, 0, 0, 0};
    zoom_invalidate_world(416 + shift, 256, 448 + shift, 288);  // one square
    EXPECT_TRUE(scene_same(zoom_layer().pending, (Rect{80 + 24, 40 + 39, 80 + 72, 40 + 87}))) << shift;
  }
  zoom_layer().pending = Rect{0, 0, 0, 0};
  // At 3 / 2 the 480 pixel wide layer shows world x 400 to 720; this call takes 2976 to 3008 as it
  // stands, without folding it back.
  zoom_invalidate_world_at(416 + 2560, 256, 448 + 2560, 288, 0);
  EXPECT_TRUE(host_rect_empty(&zoom_layer().pending)) << "that copy alone lies outside the view";
  zoom_invalidate_world(0, 256, 32, 288);
  EXPECT_TRUE(host_rect_empty(&zoom_layer().pending)) << "outside the layer";

  // A square marked by its column and row: the same frame pixels; outside the layer or with the
  // layer hidden nothing.
  zoom_square_mark_dirty(13, 8);
  // Column 13 and row 8 begin at world pixel 416, 256, the square marked above.
  EXPECT_TRUE(scene_same(zoom_layer().pending, (Rect{80 + 24, 40 + 39, 80 + 72, 40 + 87})));
  zoom_layer().pending = Rect{0, 0, 0, 0};
  zoom_square_mark_dirty(0, 8);
  EXPECT_TRUE(host_rect_empty(&zoom_layer().pending));
  // This square was marked while the layer was shown, so an empty result now comes from the flag
  // alone.
  zoom_layer().active = 0;
  zoom_square_mark_dirty(13, 8);
  zoom_layer().active = 1;
  EXPECT_TRUE(host_rect_empty(&zoom_layer().pending)) << "not shown";
}

// The clock source is a plain function pointer and can carry no state, so the time it returns is
// kept in a global.
uint64_t render_clock_now = 0;
uint64_t render_clock() { return render_clock_now; }

TEST_F(ZoomLayerRender, AHoldOverTwoSecondsWritesItsLineOnce) {
  std::FILE* log = std::tmpfile();
  ASSERT_NE(log, nullptr);
  ASSERT_EQ(speed_log_open(log, "zoom"), 0);
  uint64_t (*kept)() = zoom_clock_source();
  zoom_clock_source() = render_clock;
  // The hold starts at 1000000; 2000000 is one second in, 3100000 is 2.1 seconds and passes the
  // limit, and the later calls belong to the same hold and must add no second line.
  for (const uint64_t t : {1000000ull, 2000000ull, 3100000ull, 3500000ull, 4000000ull, 9000000ull}) {
    render_clock_now = t;
    zoom_hold_begin();
  }
  EXPECT_EQ(zoom_layer().holds, 1u);
  zoom_clock_source() = kept;
  std::fflush(log);
  // The log is read back through the stream it was written to, which needs the flush and the
  // return to the start first.
  std::rewind(log);
  std::string text;
  char line[256];
  while (std::fgets(line, sizeof line, log) != nullptr) text += line;
  speed_log_close();
  size_t lines = 0;
  // Searching on from one character past each match counts every occurrence, whatever other lines
  // the log holds.
  for (size_t at = text.find("zoom layer held 2 s"); at != std::string::npos; at = text.find("zoom layer held 2 s", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << text;
}

}  // namespace
