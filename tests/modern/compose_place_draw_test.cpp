// Placements at a pixel: the sample with its overflow margin, reduced variants, animation and
// faded look; the drawing order; the placements and the covers over a pixel; the mixes.
#include "modern/compose/compose_place_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_covers.h"
#include "modern/compose/compose_entry.h"
#include "modern/compose/compose_lookup.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_place.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_sample.h"
#include "modern/compose/compose_terrain.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "support/compose_place_scene.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"
#include "support/pool_starts.h"

namespace {

uint32_t place_draw_gradient(int32_t x, int32_t y) {
  return 0xFF000000u | uint32_t(x * 5 & 0xFF) << 16 | uint32_t(y * 3 & 0xFF) << 8 | uint32_t((x ^ y) * 7 & 0xFF);
}

class ComposePlaceDraw : public ComposeSceneTest {
 protected:
  void SetUp() override {
    ComposeSceneTest::SetUp();
    scene = std::make_unique<ComposeScene>(64, 48);  // over the armed tag planes
    pack.set_prov_picture(kPlaceSceneSlotA, kPlaceScenePicA, 64, 48);
    pack.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 24, 24);
  }
  // The mirror from the scene, then the scan.
  void scan() {
    pack.install();
    scene->frame();
    compose_self().layout_dirty = 1;
    compose_covers_build(pack.state());
  }
  ComposePixel pixel(int32_t x, int32_t y, uint32_t fx = 0, uint32_t fy = 0, double scale = 1) const {
    ComposePixel p{};
    p.game_x = x;
    p.game_y = y;
    p.fraction_x = fx;
    p.fraction_y = fy;
    p.scale_x = p.scale_y = scale;
    p.dest_x = x;
    p.dest_y = y;
    const uint8_t index = compose_self().mirror_pixels[y * compose_self().mirror_width + x];
    const uint8_t* rgb = &compose_self().mirror_palette[3 * index];
    p.game_colour = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
    p.palette_index1 = index + 1;
    return p;
  }
  uint32_t palette(int32_t index) const {
    const uint8_t* rgb = &compose_self().mirror_palette[3 * index];
    return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
  }
  int32_t sample(int32_t placement, const ComposePixel& p, uint32_t* out) {
    return compose_place_sample(pack.state(), placement, &p, out);
  }
  std::unique_ptr<ComposeScene> scene;
};

}  // namespace

TEST_F(ComposePlaceDraw, SamplePaintsOneOverflowMarginOutsideTheRectangleAndNotOneFurther) {
  const int32_t a = pack.add_asset(kPlaceScenePicA, pack.add_solid(20, 20, 0xFF112233u), 8, 8, 16, 16);
  pack.asset(a).overflow = 2;
  scene->picture(kPlaceSceneSlotA, Rect{2, 2, 26, 26}, 20);  // picture point (8, 8) at (10, 10)
  scan();
  const int32_t q = compose_place_find(a, 10, 10);
  ASSERT_GE(q, 0);
  const struct {
    int32_t x;
    uint32_t fraction;
    int32_t painted;
  } cases[] = {{8, 0, 1}, {7, 65535, 0}, {27, 65535, 1}, {28, 0, 0}, {17, 0, 1}};
  for (const auto& c : cases) {
    uint32_t s = 0;
    EXPECT_EQ(sample(q, pixel(c.x, 17, c.fraction, 0), &s), c.painted) << "x " << c.x;
    EXPECT_EQ(sample(q, pixel(17, c.x, 0, c.fraction), &s), c.painted) << "y " << c.x;
    if (c.painted != 0) EXPECT_EQ(s, 0xFF112233u);
  }
}

TEST_F(ComposePlaceDraw, AFootprintOfFourSamplesReducedVariantTwo) {
  const int32_t im = pack.add_image(64, 64, place_draw_gradient);
  const int32_t a = pack.add_asset(kPlaceScenePicA, im, 0, 0, 16, 16);  // four image pixels a picture pixel
  scene->picture(kPlaceSceneSlotA, Rect{0, 0, 16, 16}, 20);
  scan();
  const int32_t q = compose_place_find(a, 0, 0);
  ASSERT_GE(q, 0);
  const struct {
    double scale;  // frame pixels per output pixel
    int32_t variant;
  } cases[] = {{1.0, 2}, {0.75, 1}, {0.25, 0}};
  for (const auto& c : cases) {
    PackImage v{};
    ASSERT_EQ(pack.image(im, c.variant, &v), 0);
    const double k = double(v.width) / 64, X = (5 + 0.5) * 4, Y = (6 + 0.5) * 4, f = 4 * c.scale;
    const uint32_t expected = compose_sample_area(v.pixels, v.width, v.height, X * k, Y * k, f * k, f * k);
    uint32_t s = 0;
    ASSERT_EQ(sample(q, pixel(5, 6, 32768, 32768, c.scale), &s), 1);
    EXPECT_EQ(s, expected) << "scale " << c.scale;
  }
  PackImage full{}, two{};
  pack.image(im, 0, &full);
  pack.image(im, 2, &two);
  EXPECT_NE(compose_sample_area(full.pixels, 64, 64, 22, 26, 4, 4), compose_sample_area(two.pixels, 16, 16, 5.5, 6.5, 1, 1))
      << "the variants must differ for the case to tell them apart";
}

TEST_F(ComposePlaceDraw, DrawingOrderOfTwoPlacements) {
  const int32_t plain = pack.add_asset(kPlaceScenePicA, pack.add_solid(4, 4, 0xFF000000u), 0, 0, 8, 8);
  const int32_t over = pack.add_asset(kPlaceScenePicA, pack.add_solid(4, 4, 0xFF000000u), 8, 0, 8, 8);
  pack.asset(over).layer = 1;
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(4, 4, 0xFF000000u), 0, 0, 24, 24);
  pack.asset(cover).cover = 1;
  pack.install();
  scene->frame();
  compose_place_clear();
  auto add = [](int32_t asset, Rect r) {
    AssetPlacement p{};
    p.asset = asset;
    p.origin_x = r.x0;
    p.origin_y = r.y0;
    p.place_rect = r;
    p.bounds = r;
    return compose_place_add(&p);
  };
  const int32_t c0 = add(cover, Rect{0, 0, 10, 10}), c1 = add(cover, Rect{5, 0, 15, 10});     // equal bottom and area
  const int32_t c2 = add(cover, Rect{0, 1, 10, 11}), c3 = add(cover, Rect{20, 0, 32, 10});    // lower; larger
  const int32_t p0 = add(plain, Rect{0, 0, 8, 8}), p1 = add(plain, Rect{20, 20, 28, 28});     // same layer, apart
  const int32_t n0 = add(plain, Rect{2, 2, 4, 4}), o0 = add(over, Rect{30, 30, 38, 38});      // nested; a layer up
  const struct {
    int32_t a, b, above;
  } cases[] = {{c1, c0, 1}, {c0, c1, 0}, {c2, c1, 1}, {c1, c2, 0}, {c3, c1, 1}, {c1, c3, 0}, {p0, p1, 0},
               {p1, p0, 0}, {n0, p0, 1}, {p0, n0, 0}, {o0, p0, 1}, {p0, o0, 0}, {c0, p0, 1}, {p0, c0, 0}};
  for (const auto& c : cases) EXPECT_EQ(compose_place_above(pack.state(), c.a, c.b), c.above) << c.a << " over " << c.b;
  compose_self().places.items[p0].under[compose_self().places.items[p0].under_count++] = p1;  // p0 lists p1 beneath it
  EXPECT_EQ(compose_place_above(pack.state(), p0, p1), 1);
  EXPECT_EQ(compose_place_above(pack.state(), p1, p0), 0);
}

TEST_F(ComposePlaceDraw, PlainPlacementsOfOneLayerDrawInBucketOrder) {
  // Two assets of one layer whose margins meet at (20, 20); the later asset's picture is drawn
  // first, so its placement has the lower index: the asset order still decides.
  const int32_t first = pack.add_asset(kPlaceScenePicA, pack.add_solid(16, 16, 0xFF0000FFu), 0, 0, 8, 8);
  const int32_t second = pack.add_asset(kPlaceScenePicB, pack.add_solid(16, 16, 0xFF00FF00u), 0, 0, 8, 8);
  pack.asset(first).overflow = 4;
  pack.asset(second).overflow = 4;
  scene->picture(kPlaceSceneSlotB, Rect{22, 10, 30, 18}, 90);
  scene->picture(kPlaceSceneSlotA, Rect{10, 22, 18, 30}, 20);
  scan();
  ASSERT_EQ(compose_place_find(second, 22, 10), 0);
  ASSERT_EQ(compose_place_find(first, 10, 22), 1);
  uint32_t colour = 0x808080u;
  ComposePixel p = pixel(20, 20);
  ASSERT_EQ(compose_place_draw_all(pack.state(), &p, &colour), 1);
  EXPECT_EQ(colour, 0x00FF00u);
  EXPECT_EQ(compose_thread().pixel_places_drawn, 2);
  // Excluded, the second lets the first show; watched, it reports that it drew.
  colour = 0x808080u;
  int32_t watched = 0;
  EXPECT_EQ(compose_place_draw(pack.state(), &p, &colour, 0, 1, &watched), 1);
  EXPECT_EQ(colour, 0x0000FFu);
  EXPECT_EQ(watched, 1);
}

TEST_F(ComposePlaceDraw, ATransparentSampleOfANonOpaqueBlendPaintsNothingAndDoesNotCount) {
  const int32_t a = pack.add_asset(kPlaceScenePicA, pack.add_solid(8, 8, 0x00A0B0C0u), 0, 0, 8, 8);
  scene->picture(kPlaceSceneSlotA, Rect{10, 10, 18, 18}, 20);
  for (int32_t blend : {0, 2, 3, 1}) {
    pack.asset(a).blend = blend;
    scan();
    uint32_t colour = 0x123456u;
    ComposePixel p = pixel(12, 12);
    const int32_t drawn = compose_place_draw_all(pack.state(), &p, &colour);
    EXPECT_EQ(drawn, blend == 1 ? 1 : 0) << "blend " << blend;
    EXPECT_EQ(colour, blend == 1 ? 0xA0B0C0u : 0x123456u) << "blend " << blend;
    EXPECT_EQ(compose_thread().pixel_places_drawn, drawn);
  }
}

TEST_F(ComposePlaceDraw, SingleFramesNeverAppendAndFramesThatAgreeStayReusable) {
  const int32_t still = pack.add_image(8, 8, place_draw_gradient);
  const int32_t other = pack.add_image(8, 8, [](int32_t x, int32_t y) { return place_draw_gradient(y, x) ^ 0x00FF00u; });
  const int32_t a = pack.add_asset(kPlaceScenePicA, still, 0, 0, 8, 8);
  scene->picture(kPlaceSceneSlotA, Rect{10, 10, 18, 18}, 20);
  const struct {
    std::vector<int32_t> frames;
    int32_t animated;
  } cases[] = {{{}, 0}, {{still, still}, 0}, {{still, other}, 1}};
  for (const auto& c : cases) {
    pack.set_frames(a, c.frames, std::vector<uint32_t>(c.frames.size(), 100));
    scan();
    ComposeThreadState& st = compose_thread();
    st.pixel_animated = 0;
    st.pixel_time_varying = 0;
    uint32_t s = 0;
    ASSERT_EQ(sample(compose_place_find(a, 10, 10), pixel(13, 13), &s), 1);
    EXPECT_EQ(st.pixel_animated, c.animated) << c.frames.size() << " frames";
    EXPECT_EQ(st.pixel_time_varying, c.animated) << c.frames.size() << " frames";
  }
}

TEST_F(ComposePlaceDraw, RecolouredPlacementsTintTowardsTheirColourAndTheSecondTableFades) {
  const int32_t a = pack.add_asset(kPlaceScenePicA, pack.add_solid(8, 8, 0xFF4080C0u), 0, 0, 8, 8);
  pack.set_tint(a, pack.add_solid(8, 8, 0xFFFF0000u));
  scene->picture(kPlaceSceneSlotA, Rect{10, 10, 18, 18}, 20);
  pack.resolve_mode = 2;  // the recorder's second table
  scan();
  const int32_t q = compose_place_find(a, 10, 10);
  ASSERT_GE(q, 0);
  ASSERT_EQ(compose_self().places.items[q].second_recolour, 1);
  ASSERT_NE(compose_self().place_palette_mask, 0u);
  ComposeThreadState& st = compose_thread();
  st.pixel_palette_groups = 0;
  st.pixel_palette_dep = 0;
  uint32_t s = 0;
  ASSERT_EQ(sample(q, pixel(12, 12), &s), 1);
  EXPECT_EQ(s, compose_fade(compose_tint(0xFF4080C0u, compose_self().places.items[q].recolour_colour, 255)));
  EXPECT_EQ(st.pixel_palette_dep, 2);
  EXPECT_EQ(st.pixel_palette_groups, compose_self().place_palette_mask);
  // The tint source of the asset's own picture pixels is its placement's recolour.
  uint32_t towards = 0;
  int32_t second = 0;
  ComposePixel p = pixel(12, 12);
  ASSERT_EQ(compose_under_applies(&pack.asset(a), a, scene->tags()[12 * 64 + 12], &p, &towards, &second), 1);
  EXPECT_EQ(towards, compose_self().places.items[q].recolour_colour);
  EXPECT_EQ(second, 1);
  pack.resolve_mode = 0;
  scan();
  p.tint = 0;
  EXPECT_EQ(compose_under_applies(&pack.asset(a), a, scene->tags()[12 * 64 + 12], &p, &towards, &second), 0);
  p.tint = 2;
  ASSERT_EQ(compose_under_applies(&pack.asset(a), a, scene->tags()[12 * 64 + 12], &p, &towards, &second), 1);
  EXPECT_EQ(towards, p.game_colour);
  EXPECT_EQ(second, 1);
}

TEST_F(ComposePlaceDraw, ACoverOverItsOwnPictureRebuildsWhatLiesBeneath) {
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(24, 24, 0x80FF0000u), 0, 0, 24, 24);
  pack.asset(cover).cover = 1;
  pack.asset(cover).overflow = 2;
  // Picture A (no asset) as the recorder read it: every pixel entry 77.
  pack.set_prov_picture(kPlaceSceneSlotA, kPlaceScenePicA, 64, 48);
  pack.set_prov_picture_pixels(kPlaceSceneSlotA, std::vector<uint8_t>(64 * 48, 77));
  pack.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 24, 24);
  pack.set_prov_picture_pixels(kPlaceSceneSlotB, std::vector<uint8_t>(24 * 24, 95));
  scene->fill(Rect{0, 0, 64, 48}, 30);
  scene->picture(kPlaceSceneSlotB, Rect{10, 10, 34, 34}, 90);
  for (int32_t y = 10; y < 34; ++y) {
    for (int32_t x = 10; x < 34; ++x) {
      scene->tags1()[y * 64 + x] = x < 22    ? scene_picture_tag(kPlaceSceneSlotB, x - 10, y - 10)
                                   : y < 25 ? scene_fill_tag(70)
                                            : scene_picture_tag(kPlaceSceneSlotA, x, y);
    }
  }
  scan();
  ASSERT_EQ(compose_self().places.cover_count, 1);
  const struct {
    int32_t x, y;
    int32_t beneath;  // the palette entry the colour beneath comes from
  } cases[] = {{25, 20, 70}, {25, 28, 77}, {15, 20, 30}};  // plane 1's fill; its picture's pixel; plane 1
                                                            // names the cover: the nearest fill, at x 9
  for (const auto& c : cases) {
    uint32_t out = 0;
    ComposePixel p = pixel(c.x, c.y);
    ASSERT_EQ(compose_covers_draw(pack.state(), scene->tags()[c.y * 64 + c.x], &p, 0x010203u, &out), 1) << c.x;
    EXPECT_EQ(out, compose_blend(0x80FF0000u, palette(c.beneath), 0)) << c.x << ", " << c.y;
  }
  // A fill pixel in the cover's margin keeps the current colour beneath.
  uint32_t out = 0;
  ComposePixel p = pixel(34, 20);
  ASSERT_EQ(compose_covers_draw(pack.state(), scene_fill_tag(30), &p, 0x010203u, &out), 1);
  EXPECT_EQ(out, compose_blend(0x80FF0000u, 0x010203u, 0));
  // Glyphs, records and chrome are never covered.
  for (uint32_t tag : {scene_glyph_tag(1, 65, 0, 0), scene_record_tag(1, 0, 0), scene_chrome_tag(1, 0, 0)})
    EXPECT_EQ(compose_covers_draw(pack.state(), tag, &p, 0x010203u, &out), 0);
}

TEST_F(ComposePlaceDraw, CoversOfAnotherTextRegionAreIgnored) {
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(24, 24, 0xFFFF0000u), 0, 0, 24, 24);
  pack.asset(cover).cover = 1;
  pack.add_text_rect(Rect{20, 15, 40, 30}, "Rome");
  scene->fill(Rect{0, 0, 64, 48}, 30);
  scene->picture(kPlaceSceneSlotB, Rect{10, 10, 34, 34}, 90);
  scan();
  uint32_t out = 0;
  ComposePixel inside = pixel(25, 20), outside = pixel(15, 20);
  EXPECT_EQ(compose_covers_draw(pack.state(), scene->tags()[20 * 64 + 25], &inside, 0, &out), 0);
  EXPECT_EQ(compose_covers_draw(pack.state(), scene->tags()[20 * 64 + 15], &outside, 0, &out), 1);
  EXPECT_EQ(out, 0xFF0000u);
}

TEST_F(ComposePlaceDraw, OnlyTheFirstSixteenCoversHoldingAPixelAreDrawn) {
  // Seventeen covers two pixels apart, each showing two columns, whose margins all reach (41, 4).
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_image(88, 88, place_draw_gradient), 0, 0, 8, 8);
  pack.asset(cover).cover = 1;
  pack.asset(cover).overflow = 40;
  scene->fill(Rect{0, 0, 64, 48}, 30);
  for (int32_t k = 0; k < 17; ++k) scene->picture(kPlaceSceneSlotB, Rect{2 * k, 0, 2 * k + 8, 8}, 90);
  scan();
  ASSERT_EQ(compose_self().places.cover_count, 17);
  ComposePixel p = pixel(41, 4);
  uint32_t top = 0, last = 0, out = 0;
  ASSERT_EQ(sample(15, p, &top), 1);
  ASSERT_EQ(sample(16, p, &last), 1);
  ASSERT_NE(top, last);
  ASSERT_EQ(compose_covers_draw(pack.state(), scene_fill_tag(30), &p, 0, &out), 1);
  EXPECT_EQ(out, top & 0xFFFFFFu);
}

TEST_F(ComposePlaceDraw, MixesAndThePointOfARectangle) {
  const struct {
    uint32_t a, b;
    int32_t weight;
    uint32_t mix, plain;
  } cases[] = {
      {0xFF102030u, 0xFF305070u, 0, 0xFF102030u, 0xFF102030u},
      {0xFF102030u, 0xFF305070u, 128, 0xFF203850u, 0xFF203850u},
      {0xFF102030u, 0xFF305070u, 256, 0xFF305070u, 0xFF305070u},
      {0x00FFFFFFu, 0xFF305070u, 128, 0x80305070u, 0x8098A8B8u},
      {0x00FFFFFFu, 0x00305070u, 128, 0x00000000u, 0x0098A8B8u},
      {0x40FF0000u, 0xC00000FFu, 64, 0x60800080u, 0x60BF0040u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(compose_mix(c.a, c.b, c.weight), c.mix) << std::hex << c.a << " " << c.b << " " << c.weight;
    EXPECT_EQ(compose_mix_plain(c.a, c.b, c.weight), c.plain) << std::hex << c.a << " " << c.b << " " << c.weight;
  }
  EXPECT_EQ(compose_mix_plain(0x12345678u, 0x12345678u, 77), 0x12345678u);
  Rect r{0, 0, 0, 0};
  compose_rect_add_point(&r, 5, 7);
  EXPECT_TRUE(r.x0 == 5 && r.y0 == 7 && r.x1 == 6 && r.y1 == 8);
  compose_rect_add_point(&r, 2, 9);
  EXPECT_TRUE(r.x0 == 2 && r.y0 == 7 && r.x1 == 6 && r.y1 == 10);
}

TEST_F(ComposePlaceDraw, OverTerrainARoadTakesTheBaseAndAUnitSeesTheOverlayFirst) {
  // Land code 3 with its bit-2 special: the sheet's cell (0, 3) under the half-white overlay (3, 14).
  pack.add_terrain_sheet(16, 16, 15, [](int32_t c, int32_t r, int32_t, int32_t) {
    return r == 14 && c == 3 ? 0x80FFFFFFu : PackFake::terrain_cell_colour(c, r);
  });
  const int32_t road = pack.add_asset(kPlaceScenePicA, pack.add_solid(8, 8, 0x80FF0000u), 0, 0, 8, 8);
  pack.asset(road).layer = 1;
  const int32_t unit = pack.add_asset(kPlaceScenePicB, pack.add_solid(8, 8, 0x800000FFu), 0, 0, 8, 8);
  pack.asset(unit).layer = 2;
  scene->picture(kPlaceSceneSlotA, Rect{10, 10, 18, 18}, 20);
  scene->picture(kPlaceSceneSlotB, Rect{12, 12, 20, 20}, 90);
  const uint32_t base = PackFake::terrain_cell_colour(0, 3) & 0xFFFFFFu;
  const uint32_t whole = compose_blend(0x80FFFFFFu, base, 0);
  scene->set_colour(90, uint8_t(whole >> 16), uint8_t(whole >> 8), uint8_t(whole));  // the game's pixel at (14, 14)
  scan();
  zoom.map_window(64, 48);
  compose_square_set(0, 0, 1u << 2, 3);
  compose_self().city_label_count = 1;
  const int32_t q_road = compose_place_find(road, 10, 10), q_unit = compose_place_find(unit, 12, 12);
  ASSERT_GE(q_road, 0);
  ASSERT_GE(q_unit, 0);
  const ComposePixel p = pixel(14, 14);
  const uint32_t with_road = compose_blend(0x80FFFFFFu, compose_blend(0x80FF0000u, base, 0), 0);
  uint32_t colour = 0x123456u;
  ASSERT_EQ(compose_place_draw(pack.state(), &p, &colour, q_unit, -1, nullptr), 1);
  EXPECT_EQ(colour, with_road) << "the road over the base, the overlay over the road";
  colour = 0x123456u;
  ASSERT_EQ(compose_place_draw_all(pack.state(), &p, &colour), 1);
  EXPECT_EQ(colour, compose_blend(0x800000FFu, with_road, 0)) << "the unit over the overlay";
  compose_self().city_label_count = 0;
  colour = 0x123456u;
  ASSERT_EQ(compose_place_draw_all(pack.state(), &p, &colour), 1);
  EXPECT_EQ(colour, compose_blend(0x800000FFu, compose_blend(0x80FF0000u, 0x123456u, 0), 0)) << "no split";
}

TEST_F(ComposePlaceDraw, TheSameTagInTwoCopiesOfOneRowFindsEachItsOwnPlacementWithinAPass) {
  // Copy 1 shows every other picture column (two picture units a game pixel), copy 2 every column,
  // both on the same rows: picture point (2k, y) lies in both, at x 2 + k and at x 30 + 2k.
  const int32_t a = pack.add_asset(kPlaceScenePicA, pack.add_solid(32, 8, 0xFF4080C0u), 0, 0, 32, 8);
  for (int32_t y = 10; y < 18; ++y) {
    for (int32_t k = 0; k < 16; ++k)
      scene->put(2 + k, y, uint8_t(20 + (k + y) % 7), scene_picture_tag(kPlaceSceneSlotA, 2 * k, y - 10));
    for (int32_t m = 0; m < 32; ++m)
      scene->put(30 + m, y, uint8_t(20 + (m + y) % 7), scene_picture_tag(kPlaceSceneSlotA, m, y - 10));
  }
  scan();
  const int32_t first = compose_place_find(a, 2, 10), second = compose_place_find(a, 30, 10);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  ASSERT_NE(first, second);
  // Outside a pass nothing is kept; within one the same tag at the next copy must not take the
  // steps of the first.
  for (const bool in_pass : {false, true}) {
    SCOPED_TRACE(in_pass ? "in a pass" : "outside a pass");
    if (in_pass) compose_layer_pass_begin();
    for (int32_t k = 2; k < 16; ++k) {
      const uint32_t tag = scene_picture_tag(kPlaceSceneSlotA, 2 * k, 3);
      const ComposePixel p1 = pixel(2 + k, 13), p2 = pixel(30 + 2 * k, 13);
      EXPECT_EQ(compose_place_of_tag(tag, &p1), first) << k;
      EXPECT_EQ(compose_place_of_tag(tag, &p1), first) << k << ", asked again";
      EXPECT_EQ(compose_place_of_tag(tag, &p2), second) << k;
    }
    if (in_pass) compose_layer_pass_end();
  }
}

TEST_F(ComposePlaceDraw, WithinAPassThePlacementOfATagAndItsRecolourSourceAnswerAsOutsideInEitherOrder) {
  const int32_t a = pack.add_asset(kPlaceScenePicA, pack.add_solid(8, 8, 0xFF4080C0u), 0, 0, 8, 8);
  pack.set_tint(a, pack.add_solid(8, 8, 0xFFFF0000u));
  scene->picture(kPlaceSceneSlotA, Rect{10, 10, 18, 18}, 20);
  for (const int32_t mode : {0, 2}) {  // no recolour noted, the second table's
    pack.resolve_mode = mode;
    scan();
    const int32_t q = compose_place_find(a, 10, 10);
    ASSERT_GE(q, 0);
    ASSERT_EQ(compose_self().places.items[q].recolour_set, mode != 0 ? 1 : 0);
    for (const bool placement_first : {true, false}) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << (placement_first ? ", placement first" : ", recolour first"));
      // Each order at its own pixel, asked outside a pass and then twice within one.
      const int32_t x = placement_first ? 12 : 15;
      const uint32_t tag = scene->tags()[13 * 64 + x];
      ComposePixel p = pixel(x, 13);
      p.tint = 0;
      auto ask = [&](int32_t* place, int32_t* applies, uint32_t* towards) {
        int32_t second = 0;
        *towards = 0;
        if (placement_first) *place = compose_place_of_tag(tag, &p);
        *applies = compose_under_applies(&pack.asset(a), a, tag, &p, towards, &second);
        if (!placement_first) *place = compose_place_of_tag(tag, &p);
      };
      int32_t place = 0, applies = 0;
      uint32_t towards = 0;
      ask(&place, &applies, &towards);
      EXPECT_EQ(place, q);
      EXPECT_EQ(applies, mode != 0 ? 1 : 0);
      compose_layer_pass_begin();
      for (int32_t round = 0; round < 2; ++round) {
        int32_t in_place = 0, in_applies = 0;
        uint32_t in_towards = 0;
        ask(&in_place, &in_applies, &in_towards);
        EXPECT_EQ(in_place, place) << round;
        EXPECT_EQ(in_applies, applies) << round;
        EXPECT_EQ(in_towards, towards) << round;
      }
      compose_layer_pass_end();
    }
  }
}

// A pixel asked, in either order, for the placement of a whole picture's tag, which has none, and of its own tag:
// within a pass each answers as outside one, however often it is asked.
TEST_F(ComposePlaceDraw, WithinAPassAWholePicturesTagHasNoPlacementAndThePixelsOwnTagKeepsItsOwn) {
  const int32_t a = pack.add_asset(kPlaceScenePicA, pack.add_solid(8, 8, 0xFF4080C0u), 0, 0, 8, 8);
  pack.add_asset(kPlaceScenePicB, pack.add_solid(24, 24, 0xFF00FF00u));
  scene->picture(kPlaceSceneSlotA, Rect{10, 10, 18, 18}, 20);
  scan();
  const int32_t q = compose_place_find(a, 10, 10);
  ASSERT_GE(q, 0);
  const uint32_t own = scene->tags()[13 * 64 + 12], whole = scene_picture_tag(kPlaceSceneSlotB, 3, 3);
  const ComposePixel p = pixel(12, 13);
  for (const bool whole_first : {true, false}) {
    SCOPED_TRACE(whole_first ? "the whole picture's tag first" : "the pixel's own tag first");
    for (const bool in_pass : {false, true}) {
      if (in_pass) compose_layer_pass_begin();
      for (int32_t round = 0; round < 2; ++round) {
        if (whole_first) EXPECT_EQ(compose_place_of_tag(whole, &p), -1) << in_pass << round;
        EXPECT_EQ(compose_place_of_tag(own, &p), q) << in_pass << round;
        EXPECT_EQ(compose_place_of_tag(whole, &p), -1) << in_pass << round;
        EXPECT_EQ(compose_place_of_under_tag(own, &p), q) << in_pass << round;
      }
      if (in_pass) compose_layer_pass_end();
    }
  }
}

TEST_F(ComposePlaceDraw, EachPassFindsTheCoversOverAPixelAfresh) {
  // Between two passes a text region comes to lie over the cover and the pixel, which keep their tags.
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(24, 24, 0xFFFF0000u), 0, 0, 24, 24);
  pack.asset(cover).cover = 1;
  scene->fill(Rect{0, 0, 64, 48}, 30);
  scene->picture(kPlaceSceneSlotB, Rect{10, 10, 34, 34}, 90);
  scan();
  const uint32_t tag = scene->tags()[20 * 64 + 25];
  ComposePixel p = pixel(25, 20);
  uint32_t out = 0;
  compose_layer_pass_begin();
  ASSERT_EQ(compose_covers_draw(pack.state(), tag, &p, 0, &out), 1);
  compose_layer_pass_end();
  pack.add_text_rect(Rect{20, 15, 40, 30}, "Rome");
  scan();
  compose_layer_pass_begin();
  EXPECT_EQ(compose_covers_draw(pack.state(), tag, &p, 0, &out), 0);
  compose_layer_pass_end();
}

// A frame whose size is no multiple of the bucket cells': the cells along its right and bottom edges
// reach past it, and a pixel there, or left of or above the frame, lies in no cell.
TEST_F(ComposePlaceDraw, PixelsOffTheFrameLieInNoBucketCellThoughTheEdgeCellsReachThem) {
  scene = std::make_unique<ComposeScene>(70, 45);
  pack.set_prov_picture(kPlaceSceneSlotB, kPlaceScenePicB, 70, 45);
  const int32_t cover = pack.add_asset(kPlaceScenePicB, pack.add_solid(70, 45, 0xFF00FF00u), 0, 0, 70, 45);
  pack.asset(cover).cover = 1;
  scene->picture(kPlaceSceneSlotB, Rect{0, 0, 70, 45}, 90);
  scan();
  ASSERT_GE(compose_place_find(cover, 0, 0), 0);
  const struct {
    int32_t x, y, listed;
  } cases[] = {{0, 0, 1},  {69, 44, 1}, {69, 0, 1},  {0, 44, 1},  {70, 0, 0},
               {70, 44, 0}, {0, 45, 0},  {69, 45, 0}, {-1, 0, 0}, {0, -1, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(compose_place_cell_listed(c.x, c.y), c.listed) << c.x << "," << c.y;
    ComposePixel p{};
    p.game_x = c.x;
    p.game_y = c.y;
    p.scale_x = p.scale_y = 1;
    uint32_t out = 0;
    compose_layer_pass_begin();
    EXPECT_EQ(compose_covers_draw(pack.state(), scene_picture_tag(kPlaceSceneSlotB, 5, 5), &p, 0, &out), c.listed)
        << c.x << "," << c.y;
    compose_layer_pass_end();
  }
}

// The covers over a pixel, asked of the placement scene with covers stacked on covers, translucent ones and one cut
// by the frame's edge, at every pixel of the frame and around it: the frame's cover plane answers as the bucket
// cells do, and once a scroll moved the placements' bounds under the grid the cells answer alone.
TEST_F(ComposePlaceDraw, TheCoverPlaneAnswersAsTheBucketCellsBeforeAndAfterAScroll) {
  constexpr int32_t w = 160, h = 128;
  scene = std::make_unique<ComposeScene>(w, h);
  compose_place_scene(pack, *scene);
  scene->picture(kPlaceSceneSlotB, Rect{100, 78, 124, 102}, 90);  // over the scene's own cover at (90, 74)
  scene->picture(kPlaceSceneSlotB, Rect{150, 20, 174, 44}, 90);   // past the right edge
  scene->picture(kPlaceSceneSlotB, Rect{30, -10, 54, 14}, 90);    // above the top
  scan();
  ComposeRecord& rec = compose_self();
  ASSERT_EQ(rec.places.cover_count, 5);
  struct Answer {
    int32_t drawn;
    uint32_t out;
    bool operator==(const Answer&) const = default;
  };
  auto ask = [&](int32_t x, int32_t y, uint32_t tag, uint32_t fraction) {
    ComposePixel p{};
    p.game_x = x;
    p.game_y = y;
    p.fraction_x = p.fraction_y = fraction;
    p.scale_x = p.scale_y = 0.5;
    Answer a{0, 0x010203u};
    a.drawn = compose_covers_draw(pack.state(), tag, &p, 0x0A0B0Cu, &a.out);
    return a;
  };
  auto compare = [&](const char* when) {
    int32_t drawn = 0, passed_in_listed_cells = 0;
    for (int32_t y = -2; y < h + 2; ++y) {
      for (int32_t x = -2; x < w + 2; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < w && y < h;
        const uint32_t tags[] = {inside ? scene->tags()[y * w + x] : 0u, scene_fill_tag(30),
                                 scene_picture_tag(kPlaceSceneSlotB, 5, 5)};
        for (uint32_t tag : tags) {
          for (uint32_t fraction : {0u, 0x8000u}) {
            const int32_t on = rec.cover_plane_on;
            const Answer a = ask(x, y, tag, fraction);
            rec.cover_plane_on = 0;
            const Answer b = ask(x, y, tag, fraction);
            rec.cover_plane_on = on;
            ASSERT_EQ(a, b) << when << ": " << x << "," << y << " tag " << std::hex << tag;
            drawn += a.drawn;
            if (a.drawn == 0 && compose_place_cell_listed(x, y) != 0) passed_in_listed_cells += 1;
          }
        }
      }
    }
    EXPECT_GT(drawn, 3000) << when;
    EXPECT_GT(passed_in_listed_cells, 3000) << when;
  };
  compare("scanned");
  // The scroll shift's move of the table, four pixels right, before it tells the covers scan.
  constexpr int32_t sx = 4;
  for (int32_t i = 0; i < rec.places.count; ++i) {
    AssetPlacement& q = rec.places.items[i];
    q.origin_x += sx;
    q.bounds = Rect{q.bounds.x0 + sx, q.bounds.y0, std::min(q.bounds.x1 + sx, w), q.bounds.y1};
    q.place_rect = Rect{q.place_rect.x0 + sx, q.place_rect.y0, q.place_rect.x1 + sx, q.place_rect.y1};
  }
  std::memset(rec.places.index, 0, sizeof(uint32_t) * rec.places.index_capacity);
  for (int32_t i = 0; i < rec.places.count; ++i) compose_place_reindex(i);
  const Rect exposed[2] = {Rect{0, 0, sx, h}, Rect{0, 0, 0, 0}};
  compose_covers_shift(Rect{0, 0, w, h}, Rect{sx, 0, w, h}, exposed, sx, 0, 0);
  compare("shifted");
}

// The placement of each pixel's tag and its recolour source, on both planes, with the covers scan's origins
// taken and with the steps worked out at each pixel: the placement scene with a copy of picture A, the copy at two
// picture pixels a game pixel beneath it and one cut by the frame's left edge, then after the game drew that
// copy again at other steps, so that a pixel keeps its tag while the pixels around it change.
TEST_F(ComposePlaceDraw, ThePlacementOfATagTakesTheScannedOriginWhereTheStepsWouldFindIt) {
  constexpr int32_t w = 160, h = 128;
  scene = std::make_unique<ComposeScene>(w, h);
  const ComposePlaceSceneAssets assets = compose_place_scene(pack, *scene);
  pack.set_tint(assets.margin, pack.add_solid(38, 30, 0xFFFF0000u));
  pack.resolve_mode = 2;
  auto copy = [&](int32_t x0, int32_t y0, int32_t units, bool plane1) {
    for (int32_t y = y0; y < y0 + 24; ++y) {
      for (int32_t x = x0; x < x0 + 32 / units; ++x) {
        const uint32_t tag = scene_picture_tag(kPlaceSceneSlotA, units * (x - x0), y - y0);
        if (plane1)
          scene->tags1()[y * w + x] = tag;
        else
          scene->put(x, y, uint8_t(20 + (x + y) % 7), tag);
      }
    }
  };
  // Beneath the copy, plane 1 holds it at two picture pixels a game pixel from five pixels on: at (94, y) both
  // planes hold one tag, and the steps around it differ.
  copy(84, 40, 1, false);
  copy(89, 40, 2, true);
  scene->picture(kPlaceSceneSlotA, Rect{-20, 70, 44, 118}, 20, 0, 0);
  scan();
  ComposeRecord& rec = compose_self();
  ASSERT_EQ(rec.hit_origins_on, 1);
  // Plane 0's tag and plane 1's asked on their planes, plane 1's also on plane 0 as the under lists ask it; the
  // recolour source also of an asset other than the tag's.
  struct Ask {
    int32_t plane1, tag_plane1;
  };
  const Ask asks[] = {{0, 0}, {1, 1}, {0, 1}};
  auto answers = [&] {
    std::vector<int32_t> out;
    for (const Ask& k : asks) {
      for (int32_t y = -1; y <= h; ++y) {
        for (int32_t x = -1; x <= w; ++x) {
          const bool inside = x >= 0 && y >= 0 && x < w && y < h;
          const uint32_t tag = !inside ? scene_picture_tag(kPlaceSceneSlotA, 3, 3)
                               : k.tag_plane1 != 0 ? scene->tags1()[y * w + x]
                                                   : scene->tags()[y * w + x];
          ComposePixel p{};
          p.game_x = x;
          p.game_y = y;
          p.scale_x = p.scale_y = 1;
          // Each pixel in a pass of its own, so that neither answer is one kept from the other's.
          compose_layer_pass_begin();
          compose_thread().pixel_plane1 = k.plane1;
          out.push_back(compose_place_of_tag(tag, &p));
          int32_t index = -1, second = 0;
          uint32_t towards = 0;
          const PackAsset* a = compose_rect_asset_of(pack.state(), tag, &index);
          out.push_back(a != nullptr ? compose_under_applies(a, index, tag, &p, &towards, &second) : -5);
          out.push_back(static_cast<int32_t>(towards));
          towards = 0;
          out.push_back(compose_under_applies(&pack.asset(assets.own_cover), assets.own_cover, tag, &p, &towards,
                                              &second));
          out.push_back(static_cast<int32_t>(towards));
          compose_thread().pixel_plane1 = 0;
          compose_layer_pass_end();
        }
      }
    }
    return out;
  };
  auto compare = [&](const char* when) {
    const int32_t on = rec.hit_origins_on;
    const std::vector<int32_t> taken = answers();
    rec.hit_origins_on = 0;
    const std::vector<int32_t> stepped = answers();
    rec.hit_origins_on = on;
    ASSERT_EQ(taken.size(), stepped.size());
    int32_t found = 0;
    for (size_t i = 0; i < taken.size(); i += 5) {
      const size_t at = i / 5;
      for (size_t j = 0; j < 5; ++j)
        ASSERT_EQ(taken[i + j], stepped[i + j]) << when << ", answer " << j << " at ask " << at;
      found += taken[i] >= 0 ? 1 : 0;
    }
    EXPECT_GT(found, 3000) << when;
  };
  compare("scanned");
  ASSERT_GE(compose_place_find(assets.margin, 84, 40), 0);
  // The copy drawn again at two picture pixels a game pixel from five pixels on: (94, y) keeps its tag.
  for (int32_t y = 40; y < 64; ++y)
    for (int32_t x = 84; x < 116; ++x) scene->put(x, y, kPlaceSceneFill, scene_fill_tag(kPlaceSceneFill));
  copy(89, 40, 2, false);
  scene->frame();
  ASSERT_EQ(scene->tags()[50 * w + 94], scene_picture_tag(kPlaceSceneSlotA, 10, 10));
  compare("drawn again");
}

// Whole composes of the placement scene at the game's size with covers stacked on covers, translucent ones, ones
// cut by the frame's edges and a copy of a picture at two picture pixels a game pixel, recoloured, at 1.25 and
// then again after the game drew that copy at other steps: the frame's hashes at every pool size are those
// recorded from the compositor that worked every pixel's covers and placement out from its cell and its steps.
TEST_F(ComposePlaceDraw, PlacementFramesKeepTheirRecordedHashesAtEveryPoolSize) {
  constexpr int32_t w = 640, h = 480, fw = 800, fh = 600;
  auto hash = [](const std::vector<uint32_t>& v) {
    uint64_t x = 0xCBF29CE484222325ull;
    for (uint32_t p : v) x = (x ^ p) * 0x100000001B3ull;
    return x;
  };
  for (const int32_t threads : kPoolSizesUnderTest) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    TearDown();
    SetUp();
    scene = std::make_unique<ComposeScene>(w, h);
    const ComposePlaceSceneAssets assets = compose_place_scene(pack, *scene);
    pack.set_tint(assets.margin, pack.add_solid(38, 30, 0xFFFF0000u));
    pack.resolve_mode = 1;
    auto copy = [&](int32_t x0, int32_t y0, int32_t units) {
      for (int32_t y = y0; y < y0 + 24; ++y)
        for (int32_t x = x0; x < x0 + 32 / units; ++x)
          scene->put(x, y, uint8_t(20 + (x + y) % 7), scene_picture_tag(kPlaceSceneSlotA, units * (x - x0), y - y0));
    };
    scene->picture(kPlaceSceneSlotB, Rect{180, 206, 204, 230}, 90);  // over the scene's own cover at (170, 202)
    scene->picture(kPlaceSceneSlotB, Rect{630, 20, 654, 44}, 90);    // past the right edge
    scene->picture(kPlaceSceneSlotB, Rect{350, 470, 374, 494}, 90);  // past the bottom
    scene->picture(kPlaceSceneSlotA, Rect{-20, 330, 44, 378}, 20);   // past the left edge
    copy(244, 100, 2);
    pack.install();
    scene->frame();
    parallel_set_cap(threads);
    const ViewMapping view = compose_test_view(w, h, fw, fh);
    ComposeSceneTarget t(*scene, view, fw, fh);
    Rect clip{0, 0, fw, fh};
    compose_frame_entry(&t.surface, t.frame.data(), fw, fh, &view, &clip);
    ASSERT_GE(compose_self().places.cover_count, 30);
    std::vector<uint64_t> hashes{hash(t.frame)};
    // The copy drawn again at one picture pixel a game pixel, from five pixels before.
    for (int32_t y = 100; y < 124; ++y)
      for (int32_t x = 239; x < 271; ++x) scene->put(x, y, kPlaceSceneFill, scene_fill_tag(kPlaceSceneFill));
    copy(239, 100, 1);
    const Rect damage{239, 100, 271, 124};
    scene->frame(&damage);
    ComposeSceneTarget again(*scene, view, fw, fh);
    t.surface_pixels = again.surface_pixels;
    t.surface.pixels = t.surface_pixels.data();
    clip = Rect{0, 0, fw, fh};
    compose_frame_entry(&t.surface, t.frame.data(), fw, fh, &view, &clip);
    hashes.push_back(hash(t.frame));
    EXPECT_EQ(hashes, (std::vector<uint64_t>{0x8815844147A8A16Aull, 0x5752B462640BEC12ull}));
  }
}

// Under the placement scene's covers, each pixel asked in one pass at two fractions from two source pixels, row
// after row: the colour, and the reach it notes, are those of the same question outside a pass, where nothing is
// kept, though the other destination pixels over a game pixel take the nearest open neighbour it found; and the
// search asked at one pixel over other placements finds what it finds afresh.
TEST_F(ComposePlaceDraw, WithinAPassTheColourBeneathCoversAndItsReachAreThoseOfAFreshSearch) {
  constexpr int32_t w = 160, h = 128;
  scene = std::make_unique<ComposeScene>(w, h);
  compose_place_scene(pack, *scene);
  scene->picture(kPlaceSceneSlotB, Rect{100, 78, 124, 102}, 90);
  for (int32_t y = 78; y < 102; ++y)
    for (int32_t x = 100; x < 112; ++x) scene->tags1()[y * w + x] = scene_picture_tag(kPlaceSceneSlotB, x - 100, y - 78);
  scan();
  struct Answer {
    int32_t drawn;
    uint32_t out;
    int32_t reach_on, reach;
    bool operator==(const Answer&) const = default;
  };
  ComposeThreadState& st = compose_thread();
  auto ask = [&](int32_t x, int32_t y, uint32_t fraction, int32_t source_dx) {
    ComposePixel p = pixel(x, y, fraction, fraction, 0.5);
    compose_pixel_state_reset(st, 0, x - source_dx, y);
    Answer a{0, 0x010203u, 0, 0};
    a.drawn = compose_covers_draw(pack.state(), scene->tags()[y * w + x], &p, 0x0A0B0Cu, &a.out);
    a.reach_on = st.pixel_reach_on;
    a.reach = st.pixel_reach;
    return a;
  };
  const uint32_t fractions[] = {0, 0x8000};
  const int32_t sources[] = {0, 3};
  std::vector<Answer> fresh;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (uint32_t f : fractions)
        for (int32_t s : sources) fresh.push_back(ask(x, y, f, s));
  int32_t searched = 0;
  for (const Answer& a : fresh) searched += a.reach_on != 0 && a.reach > 1 ? 1 : 0;
  EXPECT_GT(searched, 500);
  compose_layer_pass_begin();
  size_t i = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      for (uint32_t f : fractions) {
        for (int32_t s : sources) {
          ASSERT_EQ(ask(x, y, f, s), fresh[i]) << x << "," << y << " fraction " << f << " source " << s;
          ++i;
        }
      }
    }
  }
  compose_layer_pass_end();
  // The search at one pixel passing over a list of one placement that claims nothing, then over the one that claims
  // its right neighbour (none where it claims none).
  static constexpr int32_t kNone = -7;
  auto search = [&](int32_t x, int32_t y, const int32_t* list, int32_t n) {
    ComposePixel p = pixel(x, y);
    compose_pixel_state_reset(st, 0, x, y);
    Answer a{0, 0x010203u, 0, 0};
    a.drawn = compose_covers_neighbour_colour(pack.state(), &p, list, n, &a.out);
    a.reach_on = st.pixel_reach_on;
    a.reach = st.pixel_reach;
    return a;
  };
  std::vector<Answer> apart;
  int32_t differ = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x + 1 < w; ++x) {
      const int32_t claimed = compose_place_at_pixel(x + 1, y);
      apart.push_back(search(x, y, &kNone, 1));
      apart.push_back(search(x, y, &claimed, 1));
      differ += apart[apart.size() - 2] == apart.back() ? 0 : 1;
    }
  }
  EXPECT_GT(differ, 1000);
  compose_layer_pass_begin();
  i = 0;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x + 1 < w; ++x) {
      const int32_t claimed = compose_place_at_pixel(x + 1, y);
      ASSERT_EQ(search(x, y, &kNone, 1), apart[i++]) << x << "," << y;
      ASSERT_EQ(search(x, y, &claimed, 1), apart[i++]) << x << "," << y << " over " << claimed;
    }
  }
  compose_layer_pass_end();
}
