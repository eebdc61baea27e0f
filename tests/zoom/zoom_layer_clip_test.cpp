// The zoom layer's clipping: a rectangle less another (a seeded property), the list less a cut with
// its limit of 512 pieces, the visible region as it stands or cut by a window's drag outline, and a
// window moving over the map under a kept buffer: what goes back to the game and what is drawn anew.
#include <random>

#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

using ZoomLayerClip = ZoomLayerScene;

using ZoomLayerClipRects = ZoomStateTest;

TEST_F(ZoomLayerClipRects, SubtractionGivesDisjointPiecesOfAMinusBInOrder) {
  std::mt19937 random(149);
  std::uniform_int_distribution<int32_t> coordinate(0, 24);
  for (int32_t round = 0; round < 2000; ++round) {
    const auto make = [&] {
      const int32_t x0 = coordinate(random), y0 = coordinate(random);
      return Rect{x0, y0, x0 + coordinate(random) / 2 + 1, y0 + coordinate(random) / 2 + 1};
    };
    const Rect a = make(), b = make();
    Rect pieces[4];
    const int32_t n = zoom_rect_subtract(a, b, pieces);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 4);
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 40; ++x) {
        int32_t holders = 0;
        for (int32_t i = 0; i < n; ++i) holders += zoom_rect_contains(pieces[i], x, y);
        const bool want = zoom_rect_contains(a, x, y) != 0 && zoom_rect_contains(b, x, y) == 0;
        ASSERT_EQ(holders, want ? 1 : 0) << round << " at " << x << "," << y;
      }
    Rect meet{};
    if (zoom_rect_intersect(a, b, &meet) == 0) {
      ASSERT_EQ(n, 1);
      ASSERT_TRUE(scene_same(pieces[0], a));
      continue;
    }
    // Above, below, left, right: each kind at most once and in that order.
    int32_t last = -1;
    for (int32_t i = 0; i < n; ++i) {
      const Rect& p = pieces[i];
      const int32_t kind = p.y1 <= meet.y0 ? 0 : p.y0 >= meet.y1 ? 1 : p.x1 <= meet.x0 ? 2 : 3;
      ASSERT_GT(kind, last) << round;
      last = kind;
      if (kind >= 2) {
        ASSERT_TRUE(p.y0 == meet.y0 && p.y1 == meet.y1) << round;
      }
      if (kind <= 1) {
        ASSERT_TRUE(p.x0 == a.x0 && p.x1 == a.x1) << round;
      }
    }
  }
}

TEST_F(ZoomLayerClipRects, ACutIntoMoreThan512PiecesIsRefused) {
  static Rect list[kZoomLayerRects];
  const Rect square{0, 0, 10, 10}, middle{4, 4, 6, 6};
  std::fill(list, list + 128, square);
  EXPECT_EQ(zoom_rects_cut(list, 128, middle), 512) << "four pieces of each of 128";
  std::fill(list, list + 129, square);
  EXPECT_EQ(zoom_rects_cut(list, 129, middle), -1) << "the 129th could bring 513";
  std::fill(list, list + 3, square);
  EXPECT_EQ(zoom_rects_cut(list, 3, Rect{0, 0, 10, 10}), 0) << "covered whole";
  EXPECT_EQ(zoom_rects_cut(list, 3, Rect{20, 20, 30, 30}), 3) << "missed";
  EXPECT_TRUE(scene_same(list[2], square));
}

TEST_F(ZoomLayerClip, TheVisibleRegionStandsUnlessAnOutlineCutsIt) {
  const std::vector<Rect> region{Rect{80, 40, 300, 456}, Rect{300, 40, 560, 200}};
  game.windows[kSceneMap].visible = region;
  zoom_map_window_read();
  static Rect out[kZoomLayerRects];
  ASSERT_EQ(zoom_visible_rects(&frame_view.view, out, kZoomArtWindows), 2);
  EXPECT_TRUE(scene_same(out[0], region[0]));
  EXPECT_TRUE(scene_same(out[1], region[1]));

  game.outline = Rect16{100, 100, 200, 150};
  game.outline_thickness = 2;
  zoom_map_window_read();
  const int32_t n = zoom_visible_rects(&frame_view.view, out, kZoomArtWindows);
  ASSERT_GT(n, 2);
  int64_t area = 0;
  for (int32_t i = 0; i < n; ++i) {
    area += zoom_rect_area(out[i]);
    EXPECT_EQ(zoom_rect_contains(out[i], 100, 120), 0) << "the left strip";
    EXPECT_EQ(zoom_rect_contains(out[i], 150, 149), 0) << "the bottom strip";
  }
  EXPECT_EQ(area, zoom_rect_area(region[0]) + zoom_rect_area(region[1]) - (2 * 100 * 2 + 2 * 46 * 2))
      << "the outline's strips and no more";
  int32_t inside = 0;
  for (int32_t i = 0; i < n; ++i) inside += zoom_rect_contains(out[i], 150, 120);
  EXPECT_EQ(inside, 1) << "inside the outline stays visible";
}

// The map window's visible region with another window over it.
std::vector<Rect> clip_region_without(const Rect& w) {
  const Rect map = kSceneClient;
  Rect pieces[4];
  const int32_t n = zoom_rect_subtract(map, w, pieces);
  return std::vector<Rect>(pieces, pieces + n);
}

TEST_F(ZoomLayerClip, AWindowMovingOverTheMapGivesBackWhatItLeftAndDrawsWhatAppeared) {
  game.windows[kSceneMap].visible = clip_region_without(Rect{200, 100, 300, 200});
  zoom_map_window_read();
  lay_composed(1);
  Rect damage{};
  const uint8_t* buffer = zoom_layer().buffer8;
  const uint32_t rendered = zoom_step_counters().render_px;

  // It moves 20 to the right: what it covers now goes back to the game, what it left is drawn.
  game.windows[kSceneMap].visible = clip_region_without(Rect{220, 100, 320, 200});
  zoom_map_window_read();
  relayout();
  EXPECT_EQ(zoom_layer().buffer8, buffer) << "same bounding box";
  EXPECT_EQ(zoom_layer().clip_changes, 1u);
  ASSERT_EQ(zoom_take_damage(&damage), 1);
  EXPECT_TRUE(scene_same(damage, (Rect{299, 99, 321, 201}))) << damage.x0 << "," << damage.y0 << "," << damage.x1
                                                               << "," << damage.y1;
  EXPECT_TRUE(scene_same(zoom_layer().pending, (Rect{200, 100, 220, 200})));
  compose();
  EXPECT_EQ(zoom_step_counters().render_px - rendered, 20u * 100u) << "only what appeared";

  // Given back near the map's edge stays within the map window.
  game.windows[kSceneMap].visible = clip_region_without(Rect{60, 100, 120, 200});
  zoom_map_window_read();
  relayout();
  ASSERT_EQ(zoom_take_damage(&damage), 1);
  EXPECT_GE(damage.x0, kSceneClient.x0);
}

}  // namespace
