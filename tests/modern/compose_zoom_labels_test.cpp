// The zoom layer's window background in the Modern style (the window picture chosen, tiled and
// premultiplied) and the city labels over a zoom pixel: where the label's text stands on the
// background, on the square's terrain or on what the pixel already shows.
#include <gtest/gtest.h>

#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_labels.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_tag.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_zoom_entries.h"
#include "present/pres_view.h"
#include "support/compose_scene_fixture.h"

namespace {

// Samples the window background and the label drawing at single positions and compares the colours
// with values worked out by hand or with the zl_half blend. The background has to be prepared for
// a view before it answers, and again after the pack changes. The label tests place one city,
// whose half-covering glyph falls on a known world pixel, and vary what ZlWorld shows there. The
// answer tells the ground under the text: 0 nothing drawn, 1 the pixel itself, 2 the square's
// terrain, 3 the window background.
ViewMapping zlb_view(int32_t src_w, int32_t out_w) {
  ViewMapping v{};
  v.src_w = src_w;
  v.src_h = 200;
  v.out_w = out_w;
  v.out_h = 400;
  return v;
}

// 4 x 4 pixels: red the column, green the row; (3, 3) half transparent.
uint32_t zlb_pixel(int32_t x, int32_t y) {
  // Premultiplied by alpha 0x80, red 0xFF becomes 0x80, green 0x80 becomes 0x40 and blue 1 rounds
  // to 1, which gives the 0x804001 expected at (3, 3).
  if (x == 3 && y == 3) return 0x80FF8001u;
  return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | 0x33u;
}

class ComposeZoomBackground : public ComposeSceneTest {};

TEST_F(ComposeZoomBackground, TheMainWindowsPictureIsTiledPremultiplied) {
  const int32_t image = pack.add_image(4, 4, zlb_pixel);
  const int32_t other = pack.add_solid(4, 4, 0xFF0000FFu);
  pack.add_window_picture(2, -1, "", other);     // another kind of window
  pack.add_window_picture(-1, 3, "", other);     // another number
  pack.add_window_picture(4, 0, "DLG", other);   // another window class
  // The last picture, open to any window, would fit as well; this one is chosen because it comes
  // first.
  pack.add_window_picture(4, -1, "QOR", image);  // the first that fits
  pack.add_window_picture(-1, -1, "", other);
  pack.install();
  uint32_t colour = 0;
  EXPECT_EQ(compose_zoom_background(0, 0, &colour), 0) << "before any preparation";
  const ViewMapping half = zlb_view(320, 640);
  compose_zoom_prepare(&half);
  const struct {
    int32_t x, y;
    uint32_t colour;
  } cases[] = {{1, 2, 0x010233u}, {5, 6, 0x010233u}, {3, 3, 0x804001u}, {-1, -2, 0x030233u}};
  // Positions wrap to the 4 x 4 image: (5, 6) is (1, 2), and (-1, -2) is (3, 2), so a negative
  // position counts back from the far edge instead of being mirrored.
  for (const auto& c : cases) {
    ASSERT_EQ(compose_zoom_background(c.x, c.y, &colour), 1) << c.x;
    EXPECT_EQ(colour, c.colour) << c.x << " " << c.y << ": an unscaled axis tiles 1:1";
  }
  // Preparing for a view without a width also withdraws the background prepared before, so the
  // good view has to be prepared again for the next step.
  ViewMapping none = half;
  none.out_w = 0;
  compose_zoom_prepare(&none);
  EXPECT_EQ(compose_zoom_background(1, 2, &colour), 0) << "a view without an output size";
  compose_zoom_prepare(&half);
  // Installing another pack makes the prepared background answer 0 until compose_zoom_prepare runs
  // again.
  PackFake next;
  next.add_window_picture(-1, -1, "", next.add_solid(1, 1, 0xFFFFFFFFu));
  next.install();
  EXPECT_EQ(compose_zoom_background(1, 2, &colour), 0) << "the pack changed";
  compose_zoom_prepare(&half);
  ASSERT_EQ(compose_zoom_background(1, 2, &colour), 1);
  EXPECT_EQ(colour, 0xFFFFFFu) << "the new pack's image, not the cached one of the same index";
}

TEST_F(ComposeZoomBackground, AScaledMaterialTilesAtItsScaleOverTheViewsFactor) {
  const int32_t image = pack.add_image(4, 4, zlb_pixel);
  // The scale of 3 goes to x; the 0 leaves y unscaled, so row 1 stays row 1 and gives the green of
  // 0x030133.
  const int32_t picture = pack.add_window_picture(-1, -1, "", image, 3.0, 0);
  pack.install();
  const ViewMapping half = zlb_view(320, 640);
  compose_zoom_prepare(&half);
  uint32_t colour = 0;
  ASSERT_EQ(compose_zoom_background(5, 1, &colour), 1);
  EXPECT_EQ(colour, 0x030133u) << "x: 5 x 3 x 0.5 = 7.5 lies in column 3";

  // An animated picture is sampled at the clock, premultiplied as the still one.
  const int32_t second = pack.add_solid(2, 2, 0x40FFFFFFu);
  // Each frame lasts 100, so clock 150 falls in the second and 50 in the first. The clock moves
  // without a new preparation, which shows that the frame is picked on each call.
  pack.set_window_picture_frames(picture, {image, second}, {100, 100});
  pack.install();
  compose_zoom_prepare(&half);
  compose_self().anim_clock = 150;
  ASSERT_EQ(compose_zoom_background(5, 1, &colour), 1);
  // White at alpha 0x40 premultiplies to 0x40 in each channel.
  EXPECT_EQ(colour, 0x404040u);
  compose_self().anim_clock = 50;
  ASSERT_EQ(compose_zoom_background(5, 1, &colour), 1);
  EXPECT_EQ(colour, 0x030133u);

  pack.set_material(0, pack.add_asset(9, image));
  pack.install();
  compose_zoom_prepare(&half);
  EXPECT_EQ(compose_zoom_background(5, 1, &colour), 0) << "the pack's material for index 0 draws the background";
}

constexpr int32_t kZlX = 10, kZlY = 2;
constexpr int32_t kZlLabel = kZlX * 50 + kZlY;
// The first glyph of "Ankh" lies at bitmap (142..144, 7..12), its shadow one pixel right and down:
// world x = square x + 142 - 134, y = one square below the city's top + 7.
constexpr int64_t kZlTextX = kZlX * 32 + 142 - 134, kZlTextY = kZlY * 32 + 32 + 7;
constexpr uint32_t kZlNation = 0xC89664u;  // nation 3's colour 103

// Every world pixel shows the one tag and pixel, but the square picture slot's pixels where it is
// set; the rows asked for are kept.
struct ZlWorld {
  uint32_t tag = 0;
  uint8_t pixel = 0;
  // -1 stands for no row asked for; a test sets it back before a call to see whether the reader
  // was used.
  int64_t last_y = -1;
  // A negative slot turns the square off, and the one tag and pixel are shown everywhere.
  int32_t square_slot = -1;
  int64_t square_x = 0, square_y = 0;
  static int32_t read(void* context, int64_t x, int64_t y, uint32_t* tag, uint8_t* pixel) {
    auto* w = static_cast<ZlWorld*>(context);
    w->last_y = y;
    const int64_t dx = x - w->square_x, dy = y - w->square_y;
    if (w->square_slot >= 0 && dx >= 0 && dy >= 0 && dx < 32 && dy < 32) {
      *tag = compose_make_picture_tag(w->square_slot, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
      *pixel = 1;
      return 1;
    }
    *tag = w->tag;
    *pixel = w->pixel;
    return 1;
  }
  // The reader keeps a pointer to this object, so the world has to outlive it; later changes of
  // tag or pixel are seen through the same reader.
  ComposeTagReader reader() { return ComposeTagReader{&ZlWorld::read, this}; }
};

// The glyph drawn at half cover over a base.
uint32_t zl_half(uint32_t base, uint32_t ink) {
  // Ink counts 128 parts and base 127 of 255, and the added 127 rounds to the nearest. Nation
  // colour 0xC89664 over 0x112233 gives red (200 x 128 + 17 x 127 + 127) / 255 = 109, and 0x6D5C4C
  // as a whole.
  uint32_t out = 0;
  for (int32_t s = 0; s <= 16; s += 8)
    out |= (((ink >> s & 0xFF) * 128 + (base >> s & 0xFF) * 127 + 127) / 255) << s;
  return out;
}

class ComposeZoomLabels : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    zoom.install_labels();
    // Of the letters in "Ankh" only the A gets a glyph, so the text's ink stays at its known
    // place. Alpha 0x80 is the half cover that zl_half works out.
    pack.add_glyph(1, 'A', 0x80FFFFFFu);
    pack.add_asset(40, pack.add_solid(4, 4, 0xFF000000u));
    pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t x, int32_t) {
      return PackFake::terrain_cell_colour(c, r) ^ uint32_t(x);
    });
    pack.install();
    for (int32_t x = 0; x < 80; ++x)
      for (int32_t y = 0; y < 50; ++y) compose_square_set(x, y, 0, 3);
    zoom.set_label(zoom.add_city(kZlX, kZlY, "Ankh"), 3, 100);
    // The cities are built after the city and its label are set; a test that adds another city
    // builds them again.
    compose_cities_build();
    // Entry 103 holds the text's colour 0xC89664.
    compose_self().mirror_palette[3 * 103] = 200;
    compose_self().mirror_palette[3 * 103 + 1] = 150;
    compose_self().mirror_palette[3 * 103 + 2] = 100;
    // Entry 0, 0x112233, is the window background as long as no window picture is prepared.
    compose_self().mirror_palette[0] = 0x11;
    compose_self().mirror_palette[1] = 0x22;
    compose_self().mirror_palette[2] = 0x33;
  }
  // Asks for the terrain at a whole world pixel, with no fraction and at scale 1, the same
  // position that the label calls use.
  uint32_t terrain(int64_t x, int64_t y) {
    uint32_t t = 0;
    EXPECT_EQ(compose_zoom_square_terrain(pack.state(), x, y, 0, 0, 1.0, &t), 1);
    return t;
  }
  ZlWorld world;
};

TEST_F(ComposeZoomLabels, TheTextStandsOnTheBackgroundTheTerrainOrThePixel) {
  // The tag of fill 5 stands for something other than the background. Tag 0 and fill 0, both with
  // pixel 0, are the two cases here that lead to answer 3.
  const uint32_t fill5 = compose_make_palette_tag(5);
  const uint32_t base = 0x102030u;
  struct Case {
    int64_t x, y;
    uint32_t tag;  // what the world shows
    uint8_t pixel;
    int32_t answer;
    uint32_t colour;
    const char* what;
  } cases[] = {
      {kZlTextX, kZlTextY, 0, 0, 3, zl_half(0x112233u, kZlNation), "nothing under the text: the window background"},
      {kZlTextX, kZlTextY, fill5, 0, 2, zl_half(terrain(kZlTextX, kZlTextY), kZlNation), "fill 5 is no background"},
      {kZlTextX, kZlTextY, compose_make_palette_tag(0), 0, 3, zl_half(0x112233u, kZlNation), "fill 0 is"},
      {kZlTextX, kZlTextY, fill5, 5, 2, zl_half(terrain(kZlTextX, kZlTextY), kZlNation), "a square: its terrain"},
      {kZlTextX + 1, kZlTextY + 6, fill5, 5, 2, zl_half(zl_half(terrain(kZlTextX + 1, kZlTextY + 6), 0), kZlNation),
       "the shadow, under the text glyph above it"},
      {kZlTextX - 1, kZlTextY, fill5, 5, 1, zl_half(base, kZlNation), "beside the glyph: drawn over the pixel"},
      {kZlTextX - 2, kZlTextY, fill5, 5, 0, base, "outside the near mask"},
      {kZlTextX, kZlTextY - 8, fill5, 5, 0, base, "the row above the label's"},
      {kZlTextX, kZlY * 32 + 32 + 24, fill5, 5, 0, base, "row 24 of the label's square row"},
      {kZlTextX + 2560, kZlTextY, fill5, 5, 2, zl_half(terrain(kZlTextX, kZlTextY), kZlNation), "the next world"},
  };
  for (const Case& c : cases) {
    world.tag = c.tag;
    world.pixel = c.pixel;
    // Set back for each case; -1 % 32 is -1, so a call that reads nothing cannot pass the check
    // for row 31.
    world.last_y = -1;
    const ComposeTagReader reader = world.reader();
    uint32_t colour = base;
    EXPECT_EQ(compose_zoom_labels(c.x, c.y, 0, 0, 1.0, 7, 9, &reader, &colour), c.answer) << c.what;
    EXPECT_EQ(colour, c.colour) << c.what;
    // The text at y 103 lies in the square from 96 to 127, so the row read is 127, and 127 % 32 is
    // 31. The check is left out for answers 0 and 1.
    if (c.answer >= 2) EXPECT_EQ(world.last_y % 32, 31) << c.what << ": the square's bottom row is read";
  }

  // A glyph that leaves the pixel as it was beside the text changes nothing.
  pack.glyph_shape = [](uint32_t, double, double, double) { return 0x00FFFFFFu; };
  world.tag = fill5;
  world.pixel = 5;
  {
    const ComposeTagReader reader = world.reader();
    uint32_t colour = base;
    EXPECT_EQ(compose_zoom_labels(kZlTextX - 1, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 0);
    EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 2) << "on the text";
    EXPECT_EQ(colour, terrain(kZlTextX, kZlTextY));
  }
  // The shape hook is removed, so the checks below have the half-covering glyph again.
  pack.glyph_shape = nullptr;

  // With a window picture the background is its colour at the output position.
  pack.add_window_picture(-1, -1, "", pack.add_image(16, 16, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y);
  }));
  pack.install();
  // At 320 to 320 output positions match the image 1:1. The calls pass output position (7, 9),
  // whose colour in the picture is 0x070009.
  const ViewMapping v = zlb_view(320, 320);
  compose_zoom_prepare(&v);
  world.tag = 0;
  world.pixel = 0;
  const ComposeTagReader reader = world.reader();
  uint32_t colour = base;
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 3);
  EXPECT_EQ(colour, zl_half(0x070009u, kZlNation));
  colour = base;
  EXPECT_EQ(compose_zoom_entry_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 3) << "the entry";
  colour = base;
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, nullptr, &colour), 2)
      << "without a reader the terrain, no assets";
  EXPECT_EQ(colour, zl_half(terrain(kZlTextX, kZlTextY), kZlNation));
}

TEST_F(ComposeZoomLabels, ACitySquareKeepsItsPixelUnderTheText) {
  // A city in the square under the label's text.
  zoom.set_label(zoom.add_city(kZlX, kZlY + 1, "Quirm"), 2, 30);
  // The second city stands at (10, 3), the square that holds the first label's text at y 103, and
  // counts once the cities are built again.
  compose_cities_build();
  world.tag = 0;
  const ComposeTagReader reader = world.reader();
  uint32_t colour = 0x102030u;
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 1);
  EXPECT_EQ(colour, zl_half(0x102030u, kZlNation));
  EXPECT_EQ(world.last_y, -1) << "no tag read";
}

TEST_F(ComposeZoomLabels, TheSquaresAssetsStandUnderTheText) {
  pack.set_prov_picture(3, 7, 32, 32);
  pack.add_asset(7, pack.add_solid(32, 32, 0xFF0000FFu), 0, 0, 32, 32);
  pack.install();
  // The world shows slot 3 over the 32 x 32 pixels from (320, 96), the square under the text.
  // Asset 7 covers that picture whole and is opaque, so its blue replaces the terrain as the base
  // of the blend.
  world.square_slot = 3;
  world.square_x = kZlX * 32;
  world.square_y = (kZlY + 1) * 32;
  const ComposeTagReader reader = world.reader();
  uint32_t colour = 0x102030u;
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 2);
  EXPECT_EQ(colour, zl_half(0x0000FFu, kZlNation));
}

TEST_F(ComposeZoomLabels, ColumnSeventyNinesLabelIsDrawnFromColumnZero) {
  zoom.set_label(zoom.add_city(79, 5, "Ankh"), 3, 100);
  compose_cities_build();
  world.tag = compose_make_palette_tag(5);
  world.pixel = 5;
  const ComposeTagReader reader = world.reader();
  // Bitmap column 142 of the label of square 79 lies at world x 79 x 32 + 8 = 2536, which is world
  // x -24 seen from column 0.
  const int64_t x = 79 * 32 + 8, y = 5 * 32 + 32 + 7;
  uint32_t colour = 0x102030u;
  // The label has to be found one world width, 2560, to the right of the negative x; the terrain
  // expected below it is that of column 79.
  EXPECT_EQ(compose_zoom_labels(x - 2560, y, 0, 0, 1.0, 0, 0, &reader, &colour), 2) << "world x -24";
  EXPECT_EQ(colour, zl_half(terrain(x, y), kZlNation));
}

TEST_F(ComposeZoomLabels, NothingWithoutGlyphsOrInMonochrome) {
  world.tag = 0;
  const ComposeTagReader reader = world.reader();
  uint32_t colour = 0x102030u;
  // Each condition is switched off alone and put back before the next, so an answer of 0 has a
  // single cause.
  zoom.monochrome = 1;
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 0) << "monochrome";
  zoom.monochrome = 0;
  zoom.colours_valid = 0;
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 0) << "no label colours";
  zoom.colours_valid = 1;
  compose_set_enabled(0);
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 0) << "compositor off";
  compose_set_enabled(1);
  PackFake bare;  // no glyph fonts
  bare.add_asset(40, bare.add_solid(4, 4, 0xFF000000u));
  // This installs a pack with an asset but no glyphs in place of the fixture's.
  bare.install();
  EXPECT_EQ(compose_zoom_labels(kZlTextX, kZlTextY, 0, 0, 1.0, 7, 9, &reader, &colour), 0) << "no glyphs";
  // The colour is checked once at the end, as none of the refused calls may have written to it.
  EXPECT_EQ(colour, 0x102030u);
}

}  // namespace
