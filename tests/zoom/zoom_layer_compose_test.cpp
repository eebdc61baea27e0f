// Composing the zoom layer into the frame: nothing pending copies nothing, one recoloured palette
// index redraws only the bands of 32 rows that hold it, a held composition keeps the old picture
// and the saved mapping, and the exclusions are never drawn over (seeded rectangles).
#include <algorithm>
#include <cstring>
#include <random>

#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

using ZoomLayerCompose = ZoomLayerScene;

// Counts the pixels that still hold the sentinel. After a test refills the target, this is the
// number of pixels a composition left alone, so an exact count catches both a missing copy and a
// stray write.
int32_t compose_sentinels(const std::vector<uint32_t>& target, uint32_t sentinel) {
  int32_t n = 0;
  for (const uint32_t p : target) n += p == sentinel ? 1 : 0;
  return n;
}

// Composes three times and refills the target with the sentinel after the first, so the later
// counts show only what the second and third compositions wrote.
TEST_F(ZoomLayerCompose, TheFirstCompositionDrawsTheLayerAndThenNothingPendingCopiesNothing) {
  lay(1);
  const Rect drawn = compose();
  EXPECT_TRUE(scene_same(drawn, kSceneClient));
  EXPECT_EQ(target[size_t(kSceneClient.y0) * 640 + kSceneClient.x0], colour(buffer_at(kSceneClient.x0, kSceneClient.y0)));
  // The client is 480 x 416, so 307200 - 199680 = 107520 pixels around it must keep the sentinel.
  EXPECT_EQ(compose_sentinels(target, kSceneSentinel), 640 * 480 - 480 * 416);
  std::fill(target.begin(), target.end(), kSceneSentinel);
  Rect released{};
  EXPECT_EQ(zoom_needs_compose(), 1) << "the game's picture under the new layer is to go";
  // The first composition left the damage in place, and only taking it brings the need for a frame
  // back to 0. Without this call the next expectation would still see 1.
  zoom_take_damage(&released);
  EXPECT_EQ(zoom_needs_compose(), 0);
  const Rect again = compose();
  EXPECT_EQ(host_rect_empty(&again), 1);
  EXPECT_EQ(compose_sentinels(target, kSceneSentinel), 640 * 480) << "nothing copied";
  // The caller's damage is drawn over again where it meets the layer, and grows by nothing else.
  const Rect given = compose(Rect{0, 0, 100, 100});
  EXPECT_TRUE(scene_same(given, (Rect{0, 0, 100, 100})));
  // The given square meets the client, which starts at (80, 40), in x 80..99 and y 40..99: 20 x 60
  // pixels are drawn and the rest of the square stays untouched, although all of it is returned as
  // damage.
  EXPECT_EQ(compose_sentinels(target, kSceneSentinel), 640 * 480 - 20 * 60);
}

// Finds the bands from the composed 8-bit buffer and not from the world rows, because scaling
// decides which buffer rows index 200 ends up in.
TEST_F(ZoomLayerCompose, OneRecolouredIndexRedrawsOnlyTheBandsThatHoldIt) {
  // Index 200 on two world rows only.
  world = [](int32_t x, int32_t y) { return y == 260 || y == 400 ? uint8_t{200} : scene_world(x, y); };
  // The world function has to be replaced before this call, and the frame taken before the layer
  // is laid, or the buffer would be rendered without index 200.
  paint_world();
  frame();
  lay(1);
  compose();
  const ZoomLayerState& z = zoom_layer();
  // One slot more than the whole bands, so that a last band of fewer than 32 rows has a place: a
  // height of 100 gives 4 slots, and row 99 falls into slot 3.
  std::vector<bool> band(size_t(z.buffer_h / 32 + 1), false);
  for (int32_t y = 0; y < z.buffer_h; ++y)
    for (int32_t x = 0; x < z.buffer_w; ++x)
      if (z.buffer8[size_t(y) * size_t(z.buffer_w) + size_t(x)] == 200) band[size_t(y / 32)] = true;
  ASSERT_GE(std::count(band.begin(), band.end(), true), 2);
  std::fill(target.begin(), target.end(), kSceneSentinel);
  set_colour(200, 0xABCDEF);
  // An empty damage rectangle leaves the changed palette as the only reason for the composition
  // that follows.
  frame(Rect{0, 0, 0, 0});
  EXPECT_EQ(zoom_needs_compose(), 1);
  const Rect drawn = compose();
  EXPECT_FALSE(host_rect_empty(&drawn));
  int32_t outside = 0, recoloured = 0;
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      const uint32_t p = target[size_t(y) * 640 + x];
      const bool in_layer = zoom_rect_contains(z.buffer_rect, x, y) != 0;
      const bool in_band = in_layer && band[size_t((y - z.buffer_rect.y0) / 32)];
      if (!in_band) outside += p != kSceneSentinel ? 1 : 0;
      // A band is redrawn over the layer's whole width, so its pixels of other indices must be
      // back as well, not just the recoloured ones.
      if (in_band) {
        EXPECT_EQ(p, colour(buffer_at(x, y))) << x << "," << y;
      }
      recoloured += p == 0xABCDEF ? 1 : 0;
    }
  EXPECT_EQ(outside, 0) << "bands without the index stay as they were";
  EXPECT_GT(recoloured, 0);
  EXPECT_GT(z.palette_pixels, 0u);
}

// Holding begins when the game's view and its window disagree. The test then moves the live
// mapping, so a composition that wrongly used or saved it would show up in the comparison with the
// saved one.
TEST_F(ZoomLayerCompose, AHeldCompositionGrowsTheDamageByNothingAndKeepsTheSavedMapping) {
  lay(1);
  compose();
  const auto saved = zoom_layer().saved;
  game.set16(gg::g_mapViewLeft.base(), 11);  // the game moved on; its window does not show it yet
  // This damage ends at (70, 30), short of the client's corner at (80, 40), so the copy of the map
  // window is not brought up to date.
  frame(Rect{0, 0, 70, 30});
  ASSERT_EQ(zoom_copy_current(), 0);
  zoom_layer().mapping.origin_x += 32;  // the layer followed; the screen still shows the old picture
  std::fill(target.begin(), target.end(), kSceneSentinel);
  const Rect given{100, 100, 150, 150};
  const Rect drawn = compose(given);
  EXPECT_TRUE(scene_same(drawn, given));
  EXPECT_EQ(zoom_layer().held_frames, 1u);
  EXPECT_EQ(zoom_layer().holding, 1);
  EXPECT_EQ(std::memcmp(&saved, &zoom_layer().saved, sizeof saved), 0);
  EXPECT_EQ(compose_sentinels(target, kSceneSentinel), 640 * 480 - 50 * 50) << "the old picture over the damage";
}

// Checks each pixel against a plain rule: it is drawn only when it lies in the rectangle, in the
// layer's buffer and in no exclusion. The fixed seed makes a failing round repeatable.
TEST_F(ZoomLayerCompose, DrawingAroundExclusionsNeverWritesInsideOne) {
  lay(1);
  compose();
  std::mt19937 random(14914);
  std::uniform_int_distribution<int32_t> x(0, 640), y(0, 480), count(0, 6);
  for (int32_t round = 0; round < 60; ++round) {
    std::fill(target.begin(), target.end(), kSceneSentinel);
    const auto make = [&] {
      const int32_t a = x(random), b = x(random), c = y(random), d = y(random);
      // Sorting the two corners keeps the rectangle from being inverted. Equal coordinates give an
      // empty one, and exclusions may overlap, so both cases are covered too.
      return Rect{std::min(a, b), std::min(c, d), std::max(a, b), std::max(c, d)};
    };
    const Rect r = make();
    Rect exclusions[6];
    const int32_t n = count(random);
    for (int32_t i = 0; i < n; ++i) exclusions[i] = make();
    zoom_draw_excluding(target.data(), 640, r, exclusions, n);
    int32_t wrong = 0;
    for (int32_t py = 0; py < 480; ++py)
      for (int32_t px = 0; px < 640; ++px) {
        bool excluded = false;
        for (int32_t i = 0; i < n; ++i) excluded = excluded || zoom_rect_contains(exclusions[i], px, py) != 0;
        const bool drawn = !excluded && zoom_rect_contains(r, px, py) != 0 &&
                           zoom_rect_contains(zoom_layer().buffer_rect, px, py) != 0;
        const uint32_t want = drawn ? colour(buffer_at(px, py)) : kSceneSentinel;
        // Mismatches are counted and asserted once a round, as an expectation on each of the
        // 307200 pixels could flood the output.
        wrong += target[size_t(py) * 640 + px] != want ? 1 : 0;
      }
    ASSERT_EQ(wrong, 0) << round;
  }
}

TEST_F(ZoomLayerCompose, ALayerNeedsAFrameForWhatIsPendingAndNothingElse) {
  lay_composed(1);
  ASSERT_EQ(zoom_needs_compose(), 0);
  // The lambdas capture nothing, which lets them be stored as plain function pointers; they reach
  // the state through zoom_layer().
  const struct {
    const char* name;
    void (*make)();
    int32_t wanted;
  } cases[] = {
      {"layout needed", [] { zoom_layer().layout_needed = 1; }, 1},
      {"pending pixels", [] { zoom_layer().pending = Rect{100, 100, 110, 110}; }, 1},
      {"palette redraw", [] { zoom_layer().palette_redraw = 1; }, 1},
      {"damage", [] { zoom_add_damage(Rect{0, 0, 5, 5}); }, 1},
      {"hidden", [] { zoom_layer().active = 0; }, 0},
  };
  for (const auto& c : cases) {
    // Each case must start from the same idle state, so the fields the cases change are put back
    // afterwards. For damage, restoring the flag is enough to withdraw it.
    const ZoomLayerState kept = zoom_layer();
    c.make();
    EXPECT_EQ(zoom_needs_compose(), c.wanted) << c.name;
    zoom_layer().layout_needed = kept.layout_needed;
    zoom_layer().pending = kept.pending;
    zoom_layer().palette_redraw = kept.palette_redraw;
    zoom_layer().damage_set = kept.damage_set;
    zoom_layer().active = kept.active;
  }
  // The source not ready after a complete composition: only damage calls for a frame.
  game.set16(gg::g_mapViewLeft.base(), 11);
  frame(Rect{0, 0, 70, 30});
  zoom_layer().pending = Rect{100, 100, 110, 110};
  EXPECT_EQ(zoom_needs_compose(), 0) << "held: nothing to show";
  zoom_add_damage(Rect{0, 0, 5, 5});
  EXPECT_EQ(zoom_needs_compose(), 1);
  ASSERT_EQ(zoom_set_level(0, 0, 0, 0, nullptr), 0);
  relayout();
  Rect damage{};
  // Going to level 0 may leave damage behind, and it is taken first so that the last expectation
  // tests the level alone.
  zoom_take_damage(&damage);
  EXPECT_EQ(zoom_needs_compose(), 0) << "level 0";
}

}  // namespace
