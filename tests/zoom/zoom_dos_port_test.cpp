// The square's DOS port: its origin, clip and square origin at both scales, the odd positions at
// scale 2, nothing visible, and the pending dirty rectangle handed on once.
#include <gtest/gtest.h>

#include <vector>

#include "support/dos_engine_recorder.h"
#include "zoom/dos/zoom_dos_hooks.h"
#include "zoom/dos/zoom_dos_square.h"

namespace {

TEST(ZoomDosPort, OriginsClipsAndOddPositions) {
  DosEngineRecorder recorder;
  std::vector<uint8_t> pixels(64 * 48);
  DosSurface surface{};
  surface.pixels = pixels.data();
  surface.width = 64, surface.height = 48, surface.pitch = 64;
  struct Case {
    int32_t scale;
    Rect clip;
    int32_t x, y;
    int32_t result, ox, oy, right, bottom, sx, sy, odd;
  };
  for (const Case& c : {Case{2, {0, 0, 64, 48}, 10, 20, 1, 0, 0, 31, 23, 5, 10, 0},
                        Case{2, {0, 0, 64, 48}, 11, 20, 1, 1, 0, 31, 23, 5, 10, 1},
                        Case{2, {0, 0, 64, 48}, 11, 21, 1, 1, 1, 31, 23, 5, 10, 1},
                        Case{2, {-8, -8, 100, 100}, -6, 2, 1, 0, 0, 31, 23, -3, 1, 0},
                        Case{1, {8, 4, 40, 30}, 10, 6, 1, 8, 4, 31, 25, 2, 2, 0},
                        Case{1, {8, 4, 40, 30}, 11, 7, 1, 8, 4, 31, 25, 3, 3, 0},
                        Case{2, {64, 0, 80, 48}, 70, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                        Case{2, {10, 10, 10, 20}, 10, 10, 0, 0, 0, 0, 0, 0, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.scale) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
    zoom_dos_paint_counters() = PaintCounters{};
    dos_paint_scale = c.scale;
    DosSquarePort p{};
    ASSERT_EQ(zoom_dos_square_port(&p, &surface, c.clip, c.x, c.y), c.result);
    EXPECT_EQ(zoom_dos_paint_counters().dos_odd, static_cast<uint32_t>(c.odd));
    if (c.result == 0) continue;
    EXPECT_EQ(recorder.port_scales.back(), c.scale);
    EXPECT_EQ(p.port()->surface, &surface);
    EXPECT_EQ(p.port()->origin_x, c.ox);
    EXPECT_EQ(p.port()->origin_y, c.oy);
    EXPECT_EQ(p.port()->clip_right, c.right);
    EXPECT_EQ(p.port()->clip_bottom, c.bottom);
    EXPECT_EQ(p.port()->font, 1);
    EXPECT_EQ(p.square_x, c.sx);
    EXPECT_EQ(p.square_y, c.sy);
  }
  dos_paint_scale = 2;
  zoom_dos_paint_counters() = PaintCounters{};
  DosSquarePort p{};
  EXPECT_EQ(zoom_dos_square_port(&p, nullptr, Rect{0, 0, 64, 48}, 0, 0), 0) << "no surface";

  // The pending rectangle goes out once; an empty one not at all.
  ASSERT_EQ(zoom_dos_square_port(&p, &surface, Rect{0, 0, 64, 48}, 0, 0), 1);
  zoom_dos_port_flush(&p);
  EXPECT_TRUE(recorder.dirtied.empty());
  p.pending[0] = 2, p.pending[1] = 4, p.pending[2] = 10, p.pending[3] = 12;
  zoom_dos_port_flush(&p);
  zoom_dos_port_flush(&p);
  ASSERT_EQ(recorder.dirtied.size(), 1u);
  EXPECT_EQ(recorder.dirtied[0].x1, 10);
  EXPECT_EQ(recorder.dirtied[0].y0, 4);
}

}  // namespace
