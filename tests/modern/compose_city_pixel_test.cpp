// City squares at pixel level: which tags of a city square the layer draws (records and font text
// never, pictures and glyphs only in the label box), the terrain it draws them with, and the label
// glow's six glyph origins.
#include <gtest/gtest.h>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_city_pixel.h"
#include "modern/compose/compose_terrain.h"
#include "support/compose_scene_fixture.h"

namespace {

constexpr int32_t kCityPixelX = 2, kCityPixelY = 1;  // the city's square; the map window shows world (0, 0) on

class ComposeCityPixel : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
      return PackFake::terrain_cell_colour(c, r);
    });
    pack.set_prov_picture(3, 40, 32, 32);
    pack.add_asset(40, pack.add_solid(32, 32, 0xFF804020u));
    zoom.map_window(320, 64);
    zoom.install_labels();
    const int32_t c = zoom.add_city(kCityPixelX, kCityPixelY, "Ankh");
    zoom.set_label(c, 2, 40, 1);  // its label box (4, 9) to (28, 17) in the square
    compose_cities_build();
    for (int32_t x = 0; x < 10; ++x)
      for (int32_t y = 0; y < 2; ++y) compose_square_set(x, y, 0, 3);
  }
  const ComposePixel* at(int32_t x, int32_t y) {
    pixel_ = compose_scene_pixel(x, y);
    return &pixel_;
  }
  ComposePixel pixel_{};
};

}  // namespace

TEST_F(ComposeCityPixel, TheLayerDrawsTheTagsItOwns) {
  pack.install();
  ComposeScene scene(320, 64);
  scene.frame();
  const int32_t x0 = kCityPixelX * 32, y0 = kCityPixelY * 32;
  struct Case {
    int32_t sx, sy;
    uint32_t tag;
    int32_t drawn;
    const char* what;
  } cases[] = {
      {6, 4, scene_fill_tag(3), 1, "a fill outside the label box"},
      {6, 4, 0, 1, "an untagged pixel"},
      {6, 4, scene_record_tag(1, 6, 4), 0, "a record is left to the later layers"},
      {6, 4, scene_chrome_tag(1, 0, 0), 0, "font text neither"},
      {6, 4, scene_picture_tag(3, 6, 4), 0, "a picture outside the label box"},
      {6, 13, scene_picture_tag(3, 6, 13), 1, "a picture inside it"},
      {2, 7, scene_glyph_tag(1, 'A', 0, 0), 1, "a glyph at the box's margin"},
      {1, 7, scene_glyph_tag(1, 'A', 0, 0), 0, "a glyph beyond it"},
  };
  for (const Case& c : cases) {
    uint32_t colour = 0;
    EXPECT_EQ(compose_city_pixel(pack.state(), c.tag, at(x0 + c.sx, y0 + c.sy), &colour), c.drawn) << c.what;
  }
  uint32_t colour = 0, terrain = 0;
  ASSERT_EQ(compose_city_pixel(pack.state(), scene_fill_tag(3), at(x0 + 6, y0 + 4), &colour), 1);
  ASSERT_EQ(compose_city_square_sample(pack.state(), kCityPixelX * 50 + kCityPixelY, 6, 4, 0x8000, 0x8000, 1, 1,
                                       &terrain),
            1);
  EXPECT_EQ(colour, terrain) << "the square's terrain where nothing is placed";
  EXPECT_EQ(compose_city_pixel(pack.state(), scene_fill_tag(3), at(x0 + 40, y0 + 4), &colour), 0) << "no city";
}

TEST_F(ComposeCityPixel, OnlySixGlyphOriginsGlow) {
  ComposeScene scene(320, 64);
  scene.set_colour(9, 0, 0, 0);
  const int32_t x0 = kCityPixelX * 32, y0 = kCityPixelY * 32;
  const int32_t cx = x0 + 16, cy = y0 + 13;
  // Seven dark glyphs of one pixel each, in the order the glow meets them (rows, then columns).
  const int32_t spots[7][2] = {{-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2}, {-2, -1}, {-1, -1}};
  for (int32_t covered : {6, 5}) {
    for (int32_t i = 0; i < 7; ++i)
      scene.glyph(1, i == covered ? 'Z' : 'a' + i, cx + spots[i][0], cy + spots[i][1], 1, 1, 9);
    for (int32_t i = 0; i < 7; ++i) pack.add_glyph(1, 'a' + i, 0x00000000u);
    pack.add_glyph(1, 'Z', 0xFF000000u);
    pack.install();
    scene.frame();
    const CitySlot* slot = compose_city_slot_at(cx, cy, nullptr, nullptr, nullptr);
    ASSERT_NE(slot, nullptr);
    const uint32_t out = compose_city_label_glow(pack.state(), at(cx, cy), slot, 16, 13, 0x808080u);
    if (covered == 6) {
      EXPECT_EQ(out, 0x808080u) << "the seventh origin does not count";
    } else {
      EXPECT_NE(out, 0x808080u) << "the sixth does";
    }
  }
}
