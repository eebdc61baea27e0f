// City name labels: when a bitmap is drawn again, where a label lies in the world (its 300 columns,
// the wrap of the columns), the game's own name hiding a label, the glyphs of a label drawn darker
// first, and the band composer's label pixels of a row.
#include "modern/compose/compose_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_steady.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

constexpr int32_t kLabelsCityX = 10, kLabelsCityY = 2;
constexpr int32_t kLabelsSquare = kLabelsCityX * 50 + kLabelsCityY;
constexpr int32_t kLabelsCentre = kLabelsCityX * 32 + 16;
constexpr int32_t kLabelsOriginX = 180, kLabelsOriginY = 60;
constexpr uint8_t kLabelsText = 60, kLabelsShadow = 59;  // what the zoom fake translates to

class ComposeLabels : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    zoom.install_labels();
  }
  int32_t city(int32_t x, int32_t y, int32_t width, const char* name) {
    const int32_t i = zoom.add_city(x, y, name);
    zoom.set_label(i, 3, width);
    return i;
  }
  // The map window over a screen of pictures, one city's label of that width built.
  void map_with_city(ComposeScene& scene, int32_t width) {
    scene.picture(2, Rect{0, 0, 320, 64}, 20);
    zoom.map_window(320, 64, kLabelsOriginX, kLabelsOriginY);
    city(kLabelsCityX, kLabelsCityY, width, "Ankh");
    compose_cities_build();
  }
  // Every pixel of the label bitmap a text pixel of glyph 'A' of font 1 near its glyph's origin.
  static void fill_label(int32_t square) {
    CityLabel* b = compose_self().labels[square];
    ASSERT_NE(b, nullptr);
    for (int32_t y = 0; y < kLabelRows; ++y)
      for (int32_t x = 0; x < kLabelWidth; ++x) {
        b->pixels[y * kLabelWidth + x] = kLabelsText;
        b->tags[y * kLabelWidth + x] = scene_glyph_tag(1, 'A', x % 4, y % 8);
        b->near[y * kLabelWidth + x] = 1;
      }
  }
};

}  // namespace

TEST_F(ComposeLabels, AnUnchangedNameIsNotRedrawnAnEmptyOneAlways) {
  city(3, 4, 40, "Ankh");
  city(5, 4, 40, "");
  compose_cities_build();
  EXPECT_EQ(zoom.label_texts, 2);
  ASSERT_NE(compose_self().labels[3 * 50 + 4], nullptr);
  EXPECT_STREQ(compose_self().labels[3 * 50 + 4]->name, "Ankh");
  EXPECT_EQ(compose_self().labels[3 * 50 + 4]->background, kLabelsText + 1);
  compose_cities_build();
  EXPECT_EQ(zoom.label_texts, 3) << "only the empty name is drawn again";
  zoom.names[0] = "Morpork";
  compose_cities_build();
  EXPECT_EQ(zoom.label_texts, 5);
  EXPECT_STREQ(compose_self().labels[3 * 50 + 4]->name, "Morpork");

  // The near mask marks the painted glyphs and their neighbours: 'M' at (300 - 28) / 2 = 136, row 7.
  const CityLabel* b = compose_self().labels[3 * 50 + 4];
  EXPECT_EQ(b->pixels[7 * kLabelWidth + 136], kLabelsText);
  EXPECT_EQ(b->pixels[8 * kLabelWidth + 139], kLabelsShadow);
  EXPECT_EQ(b->near[6 * kLabelWidth + 135], 1);
  EXPECT_EQ(b->near[5 * kLabelWidth + 135], 0);
  EXPECT_EQ(b->near[7 * kLabelWidth + 134], 0);
}

TEST_F(ComposeLabels, TheBackgroundSkipsTheShadowColour) {
  zoom.colours.map[0] = 61;  // the text's colour + 1
  city(3, 4, 40, "Ankh");
  compose_cities_build();
  EXPECT_EQ(compose_self().labels[3 * 50 + 4]->background, 62);
}

TEST_F(ComposeLabels, ALabelSpansOneHundredFiftyPixelsEachSideOfItsCentre) {
  city(kLabelsCityX, kLabelsCityY, 300, "Ankh");
  compose_cities_build();
  fill_label(kLabelsSquare);
  const int32_t wy = kLabelsCityY * 32 + 32 + 8;
  uint32_t colour = 1;
  struct Case {
    int32_t dx, inside;
  } cases[] = {{150, 0}, {149, 1}, {-150, 1}, {-151, 0}, {0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(compose_label_pixel(kLabelsCentre + c.dx, wy, kLabelsSquare, &colour), c.inside) << c.dx;
    EXPECT_EQ(compose_label_at_world(kLabelsCentre + c.dx, wy), kLabelsSquare)
        << "the search reaches width / 2 + 2: " << c.dx;
  }
  EXPECT_EQ(compose_label_at_world(kLabelsCentre + 152, wy), kLabelsSquare) << "two pixels beyond the half width";
  EXPECT_EQ(compose_label_at_world(kLabelsCentre + 153, wy), -1);
  EXPECT_EQ(compose_label_at_world(kLabelsCentre, kLabelsCityY * 32 + 39 - 2), -1) << "above the name's rows";
  EXPECT_EQ(compose_label_at_world(kLabelsCentre, kLabelsCityY * 32 + 39 - 1), kLabelsSquare);
  EXPECT_EQ(compose_label_at_world(kLabelsCentre, kLabelsCityY * 32 + 39 + 7), kLabelsSquare);
  EXPECT_EQ(compose_label_at_world(kLabelsCentre, kLabelsCityY * 32 + 39 + 8), -1);
}

TEST_F(ComposeLabels, ColumnSeventyNinesLabelsAreFoundFromColumnZero) {
  city(79, 5, 100, "Ankh");
  city(3, 5, 20, "Quirm");
  compose_cities_build();
  const int32_t wy = 5 * 32 + 40;
  EXPECT_EQ(compose_label_at_world(5, wy), 79 * 50 + 5);
  EXPECT_EQ(compose_label_owner_at_world(5, wy), 3);
  EXPECT_EQ(compose_label_at_world(2560 + 5, wy), 79 * 50 + 5) << "a world further right";
  EXPECT_EQ(compose_label_at_world(3 * 32 + 16, wy), 3 * 50 + 5) << "the nearer label wins";
  EXPECT_EQ(compose_label_row_has(wy), 1);
  EXPECT_EQ(compose_label_row_has(wy - 32), 0);
}

TEST_F(ComposeLabels, GlyphsOfALabelAreDrawnDarkestFirst) {
  city(kLabelsCityX, kLabelsCityY, 100, "Ankh");
  compose_cities_build();
  CityLabel* b = compose_self().labels[kLabelsSquare];
  std::memset(b->tags, 0, sizeof b->tags);
  // A text glyph at the position and a shadow glyph beside it: the shadow is drawn under the text.
  b->pixels[10 * kLabelWidth + 50] = kLabelsText;
  b->tags[10 * kLabelWidth + 50] = scene_glyph_tag(1, 'A', 0, 0);
  b->pixels[10 * kLabelWidth + 49] = kLabelsShadow;
  b->tags[10 * kLabelWidth + 49] = scene_glyph_tag(1, 'B', 0, 0);
  pack.add_glyph(1, 'A', 0xFFFFFFFFu);
  pack.add_glyph(1, 'B', 0xFFFFFFFFu);
  pack.install();
  compose_self().mirror_palette[3 * 103] = 200;  // nation 3's colour 103, bright enough to keep
  compose_self().mirror_palette[3 * 103 + 1] = 150;
  compose_self().mirror_palette[3 * 103 + 2] = 100;
  EXPECT_EQ(compose_label_draw(pack.state(), kLabelsSquare, 50, 10, 0, 0, 1.0, 0x123456u), 0xC89664u);
  EXPECT_EQ(compose_label_draw(pack.state(), kLabelsSquare, 48, 10, 0, 0, 1.0, 0x123456u), 0u) << "shadow alone";
  EXPECT_EQ(compose_label_draw(pack.state(), kLabelsSquare, 52, 10, 0, 0, 1.0, 0x123456u), 0x123456u);
}

TEST_F(ComposeLabels, TheGamesOwnNameHidesItsLabel) {
  ComposeScene scene(320, 64);
  map_with_city(scene, 40);
  scene.frame();
  compose_label_occlusion();
  EXPECT_EQ(compose_self().labels_active, 1);
  EXPECT_EQ(compose_self().label_hidden[kLabelsSquare], 0);
  int32_t label = -1, bx = 0, by = 0;
  // 'A' drawn at bitmap (142, 7): world (kLabelsCentre - 150 + 142, 64 + 32 + 7).
  const int32_t sx = kLabelsCentre - 150 + 142 - kLabelsOriginX, sy = kLabelsCityY * 32 + 32 + 7 - kLabelsOriginY;
  ASSERT_EQ(compose_label_lookup(sx, sy, scene.tags()[sy * 320 + sx], &label, &bx, &by), 1);
  EXPECT_EQ(label, kLabelsSquare);
  EXPECT_EQ(bx, 142);
  EXPECT_EQ(by, 7);
  EXPECT_EQ(compose_label_lookup(sx, sy, scene_fill_tag(20), &label, &bx, &by), 0) << "only over pictures and squares";

  // The game draws the name in the label's colour over its rows.
  scene.glyph(1, 'A', sx, sy, 3, 6, kLabelsText);
  scene.frame();
  compose_label_occlusion();
  EXPECT_EQ(compose_self().label_hidden[kLabelsSquare], 1);
  EXPECT_EQ(compose_self().labels_active, 0);
  EXPECT_EQ(compose_label_lookup(sx, sy + 7, scene.tags()[(sy + 7) * 320 + sx], &label, &bx, &by), 0);
}

TEST_F(ComposeLabels, ARowKeepsAtMost2048LabelPixels) {
  ComposeScene scene(320, 64);
  map_with_city(scene, 300);
  fill_label(kLabelsSquare);
  pack.add_glyph(1, 'A', 0xFFFFFFFFu);
  pack.add_asset(40, pack.add_solid(4, 4, 0xFF000000u), 0, 0, 4, 4);  // a pack with assets runs the covers scan
  pack.install();
  scene.set_colour(103, 200, 150, 100);
  scene.frame();
  // Source row sy shows the label's row 8; at 8 output pixels per source pixel the label's 300
  // columns cover 2,400 output pixels of a row.
  const int32_t sy = kLabelsCityY * 32 + 32 + 8 - kLabelsOriginY;
  const ViewMapping full = compose_test_view(320, 64, 2560, 512);
  ComposeSceneTarget whole(scene, full, 2560, 512);
  Rect clip{0, sy * 8, 2560, sy * 8 + 1};
  compose_frame_entry(&whole.surface, whole.frame.data(), 2560, 512, &full, &clip);
  const uint32_t* row = whole.frame.data() + size_t(sy) * 8 * 2560;
  int32_t first = -1, count = 0, last = -1;
  for (int32_t x = 0; x < 2560; ++x)
    if (row[x] == 0xC89664u) {
      if (first < 0) first = x;
      last = x;
      ++count;
    }
  const int32_t left = (kLabelsCentre - 150 - kLabelsOriginX) * 8;
  EXPECT_EQ(first, left);
  EXPECT_EQ(count, 2048);
  EXPECT_EQ(last, left + 2047) << "the 2,049th label pixel of the row gets none";
}

// City labels are drawn over a row's finished colours at every compose: a row under a label is never
// taken whole from its records, and three composes of an unchanged map over the plain picture leave,
// compose by compose, what the pixel walk leaves (every steady row dropped before each compose).
TEST_F(ComposeLabels, RowsUnderALabelAreComposedAgainEveryTime) {
  ComposeScene scene(320, 64);
  map_with_city(scene, 300);
  fill_label(kLabelsSquare);
  pack.add_glyph(1, 'A', 0xFFFFFFFFu);
  pack.add_asset(40, pack.add_solid(4, 4, 0xFF000000u), 0, 0, 4, 4);  // a pack with assets runs the covers scan
  pack.install();
  scene.set_colour(103, 200, 150, 100);
  scene.frame();
  const ViewMapping view = compose_test_view(320, 64, 640, 128);
  ComposeSceneTarget t(scene, view, 640, 128);
  const std::vector<uint32_t> plain = t.frame;
  std::vector<std::vector<uint32_t>> frames[2];
  for (int32_t walk : {1, 0}) {
    compose_request_full("test");
    for (int32_t k = 0; k < 3; ++k) {
      if (walk != 0) compose_steady_drop();
      // Over the plain picture, as the controller composes: the label's pixels show the game's colour.
      t.frame = plain;
      Rect clip{0, 0, 640, 128};
      compose_frame_entry(&t.surface, t.frame.data(), 640, 128, &view, &clip);
      std::vector<uint32_t> r = t.frame;
      r.insert(r.end(), {uint32_t(clip.x0), uint32_t(clip.y0), uint32_t(clip.x1), uint32_t(clip.y1)});
      for (int32_t i = 0; i < 4; ++i) r.push_back(uint32_t(compose_self().stats_record.counters[i]));
      frames[walk].push_back(std::move(r));
    }
    compose_self().stats_record = ComposeStats{};
  }
  EXPECT_EQ(compose_self().labels_active, 1);
  EXPECT_GT(std::count(frames[0][2].begin(), frames[0][2].end(), 0xC89664u), 0) << "label pixels";
  for (int32_t k = 0; k < 3; ++k) EXPECT_TRUE(frames[0][k] == frames[1][k]) << "compose " << k;
}

// The game's text in a label colour over a city's label on the map takes the nation's colour there,
// and nowhere else: off the label, in another colour, or without cities.
TEST_F(ComposeLabels, TextInALabelColourOverALabelTakesItsNationsColour) {
  zoom.map_window(320, 64, kLabelsOriginX, kLabelsOriginY);
  city(kLabelsCityX, kLabelsCityY, 100, "Ankh");
  compose_cities_build();
  const int32_t x = kLabelsCentre - kLabelsOriginX, y = kLabelsCityY * 32 + 41 - kLabelsOriginY;
  struct Case {
    int32_t x, y, index, on;
  } cases[] = {{x, y, 14, 1}, {x, y, kLabelsText, 1}, {x + 40, y + 5, 14, 1}, {x, y, 5, 0}, {x, y - 20, 14, 0},
               {x + 60, y, 14, 0}};
  for (const Case& c : cases) {
    uint32_t colour = 1;
    EXPECT_EQ(compose_label_colour_at_screen(c.x, c.y, c.index, &colour), c.on) << c.x << "," << c.y << " " << c.index;
    EXPECT_EQ(colour, c.on != 0 ? compose_nation_label_colour(3) : 1u) << c.x << "," << c.y << " " << c.index;
  }
  compose_self().city_count = 0;
  uint32_t colour = 1;
  EXPECT_EQ(compose_label_colour_at_screen(x, y, 14, &colour), 0) << "without cities";
}
