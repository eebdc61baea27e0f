// A scene of text and cities composed on one thread and on all: city squares with their labels
// over the map window, game text with the pack's glyphs and an open city screen with its map box.
#include <gtest/gtest.h>

#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"
#include "support/pool_starts.h"

namespace {

class ComposeTextCitiesParallel : public ::testing::Test {
 protected:
  void TearDown() override {
    parallel_set_cap(0);
    compose_fresh();
  }
  // The scene composed whole into a frame of its own size with the pool capped at threads, from a
  // fresh compositor, pack and zoom layer each time.
  std::vector<uint32_t> compose(int32_t threads) {
    compose_fresh();
    PackFake pack;
    ZoomFake zoom;
    pack.install();
    zoom.install();
    compose_arm_provenance();
    compose_set_enabled(1);
    parallel_set_cap(threads);
    pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t x, int32_t y) {
      return PackFake::terrain_cell_colour(c, r) ^ uint32_t((x * 3 + y) & 15);
    });
    pack.set_prov_picture(3, 40, 64, 64);
    pack.add_asset(40, pack.add_image(64, 64, [](int32_t x, int32_t y) {
      return uint32_t((x * y) % 255) << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x40u;
    }));
    pack.add_glyph(1, 'T', 0xC0FFFFFFu);
    pack.glyph_shape = [](uint32_t, double x, double y, double) {
      const uint32_t a = uint32_t(int32_t(x * 37 + y * 11) & 255);
      return a << 24 | 0xFFFFFFu;
    };
    pack.install();
    zoom.map_window(480, 480, 64, 0);
    zoom.install_labels();
    for (int32_t i = 0; i < 6; ++i) {
      const int32_t c = zoom.add_city(3 + 3 * i, 2 + 2 * i, i % 2 == 0 ? "Ankh" : "Quirm");
      zoom.set_label(c, i, 60 + 10 * i, 1);
    }
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, uint32_t((x + y) % 4) << 4, 3);
    compose_cities_build();

    ComposeScene scene(640, 480);
    scene.picture(3, Rect{0, 0, 64, 64}, 20);
    scene.picture(3, Rect{100, 120, 164, 184}, 20);
    for (int32_t y = 200; y < 480; y += 40)
      for (int32_t x = 0; x < 480; x += 64) scene.picture(3, Rect{x, y, x + 64, y + 40}, 20);
    scene.fill(Rect{480, 0, 640, 480}, 31);
    for (int32_t i = 0; i < 12; ++i) scene.glyph(1, 'T', 490 + 12 * (i % 12), 20 + 9 * i, 5, 7, 9);
    for (int32_t i = 0; i < 8; ++i) scene.glyph(1, 'T', 30 + 8 * i, 300, 5, 7, 200);
    scene.frame();
    compose_self().city_window.shown = 1;
    compose_self().city_window.region.count = 1;
    compose_self().city_window.region.rects[0] = W16Rect{300, 40, 620, 300};
    compose_self().city_box = ComposeCityBox{1, 330, 60, 10, 8, compose_self().city_window.region};

    const ViewMapping view = compose_test_view(640, 480, 640, 480);
    ComposeSceneTarget t(scene, view, 640, 480);
    Rect clip{0, 0, 640, 480};
    compose_frame_entry(&t.surface, t.frame.data(), 640, 480, &view, &clip);
    EXPECT_EQ(compose_self().labels_active, 1);
    EXPECT_GT(compose_self().stats_record.counters[kStatComposed], 50000u);
    compose_fresh();
    return t.frame;
  }
};

}  // namespace

TEST_F(ComposeTextCitiesParallel, EveryPoolSizeGivesThePixelsOfOneThread) {
  const std::vector<uint32_t> one = compose(1);
  for (const int32_t threads : kPoolSizesUnderTest) {
    const std::vector<uint32_t> many = compose(threads);
    ASSERT_EQ(one.size(), many.size());
    size_t differ = 0;
    for (size_t i = 0; i < one.size(); ++i) differ += one[i] != many[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << threads << " threads";
  }
}
