// The composed layer at the reduced levels keeps no stale pixel: over seeded runs of the game's
// steps (the sea's colours turning, the map drawn again, the view moved, the view changed but not
// yet drawn, also for longer than the layer waits, the game's picture shown over parts of the
// frame), every frame pixel of the layer after a composition that was not held is the present
// colour of what the game shows there, or of the world picture beyond the game's view.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "zoom/layer/zoom_ring.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

// The world the game draws, shifted by what it drew last.
int32_t fresh_world_turn = 0;
uint8_t fresh_world(int32_t x, int32_t y) {
  return static_cast<uint8_t>(((x * 7 + y * 13 + fresh_world_turn) & 0x7F) + 1);
}
// The wall clock, moved on by the steps.
uint64_t fresh_clock_us = 0;
uint64_t fresh_clock() { return fresh_clock_us; }

class ZoomLayerFresh : public ZoomLayerScene {
 protected:
  void SetUp() override {
    fresh_world_turn = 0;
    fresh_clock_us = 1000000;
    ZoomLayerScene::SetUp();
    zoom_clock_source() = fresh_clock;
    world = fresh_world;
    paint_world();
    frame();
  }
  // The eight entries the sea cycles through, turned by one.
  void turn_the_sea() {
    std::vector<uint8_t> first(palette.begin() + 100 * 3, palette.begin() + 101 * 3);
    std::copy(palette.begin() + 101 * 3, palette.begin() + 108 * 3, palette.begin() + 100 * 3);
    std::copy(first.begin(), first.end(), palette.begin() + 107 * 3);
  }
  // The layer's frame pixels that differ from what they must show (the game's picture inside its
  // view, the world picture beyond); the first in where.
  int32_t stale(std::string* where) const {
    const ZoomLayerState& z = zoom_layer();
    const ZoomLayerMapping& m = z.mapping;
    const ZoomMapView& v = *zoom_view();
    const uint32_t* palette = zoom_copy_palette();
    int32_t n = 0;
    for (int32_t i = 0; i < z.rect_count; ++i) {
      Rect r{};
      if (zoom_rect_intersect(z.rects[i], z.buffer_rect, &r) == 0) continue;
      for (int32_t y = r.y0; y < r.y1; ++y) {
        const int32_t wy = m.rows[y - m.top] + m.origin_y;
        const uint32_t* row = target.data() + size_t(y) * 640;
        for (int32_t x = r.x0; x < r.x1; ++x) {
          const int32_t wx = m.columns[x - m.left] + m.origin_x;
          uint8_t index = 0;
          if (wx >= v.x && wx < v.x + v.width && wy >= v.y && wy < v.y + v.height)
            index = world(wx, wy);
          else if (wy >= 0 && wy < kZoomRingHeight)
            index = zoom_ring_pixel(((wx % kZoomRingWidth) + kZoomRingWidth) % kZoomRingWidth, wy);
          if (row[x] == palette[index]) continue;
          if (n++ == 0) *where = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    return n;
  }
};

TEST_F(ZoomLayerFresh, EveryPixelShowsTheGamesPresentPictureAfterEachComposition) {
  for (const int32_t level : {-2, -1}) {
    lay(level);
    // The world picture beyond the view in colours of its own, every pixel different from its
    // neighbours, so that a pixel taken from the wrong place there shows.
    ZoomRingWindows& ring = zoom_state().ring_windows;
    ASSERT_NE(ring.picture, nullptr);
    for (int32_t y = 0; y < kZoomRingHeight; ++y)
      for (int32_t x = 0; x < kZoomRingWidth; ++x)
        ring.picture[size_t(y) * kZoomRingWidth + size_t(x)] = static_cast<uint8_t>(130 + (x * 3 + y * 5) % 97);
    zoom_request_whole("a test's world picture");
    compose(Rect{0, 0, 640, 480});
    std::mt19937 random(static_cast<uint32_t>(12 - level));
    int32_t left = 10, top = 5, checked = 0;
    bool open = false;
    for (int32_t step = 0; step < 120; ++step) {
      Rect damage{0, 0, 0, 0};
      std::string what;
      fresh_clock_us += 20000;
      switch (random() % 6) {
        case 0:
          what = "the sea turned";
          turn_the_sea();
          if (random() % 2 == 0) damage = map;
          break;
        case 1:
          what = "the map drawn again";
          ++fresh_world_turn;
          paint_world();
          damage = map;
          break;
        case 2:
          what = "the view moved and drawn";
          left = std::clamp(left + static_cast<int32_t>(random() % 3) - 1, 2, 40);
          top = std::clamp(top + static_cast<int32_t>(random() % 3) - 1, 2, 30);
          view_at(left, top, static_cast<int32_t>(random() % 2) * 16);
          damage = map;
          open = false;
          break;
        case 3:
          what = "the view changed, not yet drawn";
          if (!open) game.set16(gg::g_mapViewLeft.base(), left + 1);
          open = true;
          break;
        case 4:
          what = "the drawing of the changed view outlasted two seconds";
          fresh_clock_us += 2100000;
          break;
        default:
          what = "the game's picture shown over a part";
          damage = Rect{static_cast<int32_t>(random() % 600), static_cast<int32_t>(random() % 440), 0, 0};
          damage.x1 = damage.x0 + 40, damage.y1 = damage.y0 + 40;
          break;
      }
      frame(damage);
      // The controller's frame: the game's picture over the damage, then the layer over it.
      for (int32_t y = std::max(damage.y0, 0); y < std::min(damage.y1, 480); ++y)
        for (int32_t x = std::max(damage.x0, 0); x < std::min(damage.x1, 640); ++x)
          target[size_t(y) * 640 + size_t(x)] = kSceneSentinel;
      const bool ready = zoom_source_ready() != 0;
      compose(damage);
      if (!ready || zoom_layer().active == 0) continue;
      ++checked;
      std::string where;
      ASSERT_EQ(stale(&where), 0) << "level " << level << " step " << step << " (" << what << "): first at " << where;
    }
    EXPECT_GT(checked, 60) << level;
    if (open) view_at(left, top);
  }
}

}  // namespace
