// The pack's glyphs over the game's text: the sub-pixel sample of a glyph pixel, the order of the
// glyphs composed over a colour (darker copies first and grey under the ink rule, own-colour glyphs
// last), the halo mask and when it is refilled, text on the city window's panels, the candidates of
// the 5 x 5 neighbourhood, the background search and the reuse of glyphs over animated pictures.
#include "modern/compose/compose_glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/host_pool.h"
#include "modern/compose/compose_cities.h"
#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_record.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_state.h"
#include "modern/compose/compose_terrain_pixel.h"
#include "modern/compose/compose_thread.h"
#include "support/compose_scene_fixture.h"
#include "support/compose_view.h"

namespace {

constexpr int32_t kGlyphFont = 2;

class ComposeGlyph : public ComposeSceneTest {
 protected:
  const ComposePixel* px(int32_t x, int32_t y, uint32_t fx = 0x8000, uint32_t fy = 0x8000, double scale = 0.5) {
    pixel_ = compose_scene_pixel(x, y, fx, fy, scale);
    return &pixel_;
  }
  ComposePixel pixel_{};
  static uint32_t mix(uint32_t a, uint32_t c, int32_t s) { return compose_mix_rgb(a, c, s); }
  static uint8_t mask_at(const uint8_t* m, int32_t x, int32_t y) { return m[y * compose_self().mirror_width + x]; }
};

}  // namespace

TEST_F(ComposeGlyph, AGlyphPixelIsSampledAtItsSubPixelPosition) {
  ComposeScene scene(160, 120);
  scene.glyph(kGlyphFont, 'A', 10, 10, 3, 5, 200);
  pack.add_glyph(kGlyphFont, 'A', 0xFF808080u);
  pack.install();
  scene.frame();
  struct Case {
    uint32_t fx, fy;
    double scale;
  } cases[] = {{0x8000, 0x8000, 0.5}, {0x5555, 0xAAAA, 2.0 / 3.0}, {0, 0x4000, 0.5}};
  for (const Case& c : cases) {
    pack.glyph_asks.clear();
    uint32_t colour = 0;
    ASSERT_EQ(compose_glyph_pixel(pack.state(), scene.tags()[12 * 160 + 11], px(11, 12, c.fx, c.fy, c.scale),
                                  &colour),
              1);
    ASSERT_FALSE(pack.glyph_asks.empty());
    EXPECT_DOUBLE_EQ(pack.glyph_asks[0].x, 1 + c.fx / 65536.0);
    EXPECT_DOUBLE_EQ(pack.glyph_asks[0].y, 2 + c.fy / 65536.0);
    EXPECT_DOUBLE_EQ(pack.glyph_asks[0].scale, c.scale);
  }
  uint32_t colour = 0;
  EXPECT_EQ(compose_glyph_pixel(pack.state(), scene_glyph_tag(9, 'A', 1, 2), px(11, 12), &colour), 0)
      << "a font the pack does not cover";
}

TEST_F(ComposeGlyph, ADarkCopyUnderABrightOneIsDrawnFirstAndGreyUnderTheInk) {
  ComposeScene scene(160, 120);
  scene.set_colour(200, 250, 250, 250);
  scene.set_colour(20, 0x60, 0, 0);
  scene.fill(Rect{0, 0, 160, 120}, 5);
  scene.glyph(kGlyphFont, 'B', 21, 21, 3, 5, 20);   // the dark copy, drawn first
  scene.glyph(kGlyphFont, 'B', 20, 20, 3, 5, 200);  // the bright one over it
  pack.add_glyph(kGlyphFont, 'B', 0x80FFFFFFu);
  for (int32_t ink : {0, 128}) {
    pack.set_ink(ink, 0x101010u);
    pack.install();
    scene.frame();
    const uint32_t a = 0x102030u;
    uint32_t out = 0;
    ASSERT_EQ(compose_glyph_effects(pack.state(), px(22, 22), a, 4, &out), 1);
    const uint32_t dark = ink != 0 ? 0x1C1C1Cu : 0x600000u;  // luminance 28 in all three channels
    EXPECT_EQ(out, mix(mix(a, dark, 128), 0xFAFAFAu, 128)) << "ink " << ink;
    EXPECT_NE(out, mix(mix(a, 0xFAFAFAu, 128), dark, 128));
  }
}

// The dark copy is grey under the ink wherever it is drawn: at a pixel of its own, with the bright
// copy beside it, and at a pixel of another glyph beside it that has no copy of its own.
TEST_F(ComposeGlyph, TheDarkCopyIsGreyAtItsOwnPixelsAndBesideThem) {
  ComposeScene scene(160, 120);
  scene.set_colour(200, 250, 250, 250);
  scene.set_colour(20, 0x60, 0, 0);
  scene.fill(Rect{0, 0, 160, 120}, 5);
  scene.glyph(kGlyphFont, 'B', 21, 21, 3, 5, 20);
  scene.glyph(kGlyphFont, 'B', 20, 20, 3, 5, 200);
  scene.glyph(kGlyphFont, 'C', 24, 22, 1, 1, 200);  // a glyph that covers nothing, alone
  pack.add_glyph(kGlyphFont, 'B', 0x80FFFFFFu);
  pack.add_glyph(kGlyphFont, 'C', 0x00FFFFFFu);
  pack.set_ink(128, 0x101010u);
  pack.install();
  scene.frame();
  const uint32_t a = 0x102030u, grey = 0x1C1C1Cu;
  struct Case {
    int32_t x, y;
    uint32_t out;
  } cases[] = {{23, 22, mix(mix(a, grey, 128), 0xFAFAFAu, 128)}, {24, 22, mix(a, grey, 128)}};
  for (const Case& c : cases) {
    uint32_t out = 0;
    ASSERT_EQ(compose_glyph_effects(pack.state(), px(c.x, c.y), a, 4, &out), 1) << c.x;
    EXPECT_EQ(out, c.out) << c.x;
  }
}

TEST_F(ComposeGlyph, AnOwnGlyphIsDrawnLastInItsColoursWithATwoPixelHalo) {
  ComposeScene scene(160, 120);
  scene.set_colour(90, 200, 100, 50);
  scene.glyph(kGlyphFont, 'O', 40, 10, 1, 1, 90);
  scene.glyph(kGlyphFont, 'N', 41, 10, 1, 1, 90);
  scene.glyph(kGlyphFont, 'N', 60, 10, 1, 1, 90);
  pack.add_glyph(kGlyphFont, 'O', 0x8000FF00u);
  pack.add_glyph(kGlyphFont, 'N', 0x80FFFFFFu);
  pack.set_glyph_own(kGlyphFont, 'O');
  pack.install();
  scene.frame();
  uint32_t out = 0;
  ASSERT_EQ(compose_glyph_effects(pack.state(), px(40, 11), 0x000000u, 1, &out), 1);
  EXPECT_EQ(out, mix(mix(0, 0xC86432u, 128), 0x00FF00u, 128)) << "the own glyph last, in its own colour";

  const uint8_t* m = compose_text_mask(pack.state());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(mask_at(m, 38, 10), 1) << "two pixels from the own glyph";
  EXPECT_EQ(mask_at(m, 37, 10), 0);
  EXPECT_EQ(mask_at(m, 40, 12), 1);
  EXPECT_EQ(mask_at(m, 62, 10), 0) << "one pixel only from the other";
  EXPECT_EQ(mask_at(m, 61, 11), 1);
  EXPECT_EQ(mask_at(m, 60, 10), 0) << "the glyph pixel itself";
  EXPECT_EQ(mask_at(m, 41, 10), 1) << "glyph pixels next to each other mark each other";
}

TEST_F(ComposeGlyph, TheHaloMaskIsRefilledAsLittleAsItMay) {
  ComposeScene scene(160, 120);
  pack.add_glyph(kGlyphFont, 'H', 0xFFFFFFFFu);
  pack.install();
  scene.frame();
  compose_text_mask(pack.state());
  // Glyph pixels the mask has not seen: one inside the halo rectangle grown by 2, one far off.
  compose_self().mirror_tags[40 * 160 + 14] = scene_glyph_tag(kGlyphFont, 'H', 0, 0);
  compose_self().mirror_tags[40 * 160 + 100] = scene_glyph_tag(kGlyphFont, 'H', 0, 0);
  compose_self().halo_rect = Rect{9, 39, 12, 42};
  compose_self().mirror_updates += 1;
  const uint8_t* m = compose_text_mask(pack.state());
  EXPECT_EQ(mask_at(m, 13, 40), 1) << "inside the rectangle grown by 2";
  EXPECT_EQ(mask_at(m, 15, 40), 0) << "outside it the old bytes stay";
  EXPECT_EQ(mask_at(m, 101, 40), 0);
  EXPECT_TRUE(host_rect_empty(&compose_self().halo_rect));
  compose_self().text_mask_stale = 1;
  m = compose_text_mask(pack.state());
  EXPECT_EQ(mask_at(m, 15, 40), 1) << "a stale mask is refilled whole";
  EXPECT_EQ(mask_at(m, 101, 40), 1);
  EXPECT_EQ(compose_self().text_mask_stale, 0);

  compose_self().mirror_tags[60 * 160 + 100] = scene_glyph_tag(kGlyphFont, 'H', 0, 0);
  EXPECT_EQ(mask_at(compose_text_mask(pack.state()), 101, 60), 0) << "nothing changed that the mask knows of";
  const PackState other{};
  EXPECT_EQ(mask_at(compose_text_mask(&other), 101, 60), 1) << "another pack refills it whole";

  ComposeScene larger(200, 120);
  larger.glyph(kGlyphFont, 'H', 150, 50, 1, 1, 9);
  larger.frame();
  compose_self().text_mask_stale = 0;
  m = compose_text_mask(pack.state());
  EXPECT_EQ(m[50 * 200 + 151], 1) << "a new size is filled whole";
  EXPECT_EQ(m[40 * 200 + 101], 0);
}

TEST_F(ComposeGlyph, TextOnTheCityWindowsPanelHasNoCandidates) {
  ComposeScene scene(160, 120);
  scene.fill(Rect{60, 20, 100, 50}, 31);
  scene.glyph(kGlyphFont, 'P', 70, 30, 3, 5, 0);
  pack.add_glyph(kGlyphFont, 'P', 0xFFFFFFFFu);
  pack.install();
  scene.frame();
  GlyphCandidate list[kGlyphCandidatesMax];
  EXPECT_GT(compose_glyph_candidates(pack.state(), px(71, 32), list), 0) << "no city window";
  compose_self().city_window.shown = 1;
  compose_self().city_window.region.count = 1;
  compose_self().city_window.region.rects[0] = W16Rect{50, 10, 120, 60};
  EXPECT_EQ(compose_glyph_on_panel(71, 32), 1);
  EXPECT_EQ(compose_glyph_candidates(pack.state(), px(71, 32), list), 0) << "on the panel";
  compose_self().city_window.region.rects[0] = W16Rect{0, 0, 60, 60};
  EXPECT_GT(compose_glyph_candidates(pack.state(), px(71, 32), list), 0) << "outside the window's region";
  compose_self().city_window = ComposeCityWindow{};
}

TEST_F(ComposeGlyph, ACandidateTwoPixelsOffDiagonallyNeedsAnOwnGlyph) {
  ComposeScene scene(160, 120);
  scene.glyph(kGlyphFont, 'Q', 80, 40, 1, 1, 9);
  scene.glyph(kGlyphFont, 'Q', 80, 80, 1, 1, 9);
  scene.glyph(kGlyphFont, 'Q', 81, 80, 1, 1, 9);
  pack.add_glyph(kGlyphFont, 'Q', 0xFFFFFFFFu);
  pack.install();
  scene.frame();
  GlyphCandidate list[kGlyphCandidatesMax];
  EXPECT_EQ(compose_glyph_candidates(pack.state(), px(82, 42), list), 0);
  EXPECT_EQ(compose_glyph_candidates(pack.state(), px(81, 41), list), 1);
  EXPECT_EQ(list[0].origin_x, 80);
  EXPECT_EQ(list[0].source_x, 80);
  ASSERT_EQ(compose_glyph_candidates(pack.state(), px(80, 81), list), 2) << "two drawn glyphs of one character";
  EXPECT_EQ(list[0].origin_x, 80);
  EXPECT_EQ(list[1].origin_x, 81);
  pack.set_glyph_own(kGlyphFont, 'Q');
  pack.install();
  ASSERT_EQ(compose_glyph_candidates(pack.state(), px(82, 42), list), 1);
  EXPECT_EQ(list[0].own, 1);
}

TEST_F(ComposeGlyph, TheBackgroundLiesAtMostEightPixelsOff) {
  ComposeScene scene(160, 120);
  scene.set_colour(7, 1, 2, 3);
  scene.fill(Rect{0, 0, 160, 120}, 7);
  scene.glyph(kGlyphFont, 'W', 10, 10, 15, 15, 9);
  scene.glyph(kGlyphFont, 'W', 50, 10, 17, 17, 9);
  pack.install();
  scene.frame();
  int32_t kind = -1;
  EXPECT_EQ(compose_glyph_background(pack.state(), px(17, 17), 0xABCDEFu, &kind), 0x010203u);
  EXPECT_EQ(kind, 4) << "eight pixels to the left, a palette fill";
  kind = -1;
  EXPECT_EQ(compose_glyph_background(pack.state(), px(58, 18), 0xABCDEFu, &kind), 0xABCDEFu);
  EXPECT_EQ(kind, 0) << "nothing within eight pixels";
}

// The search takes the first pixel without a glyph in its order (left before right, above before
// below, the nearer first) and passes over offsets outside the frame, not onto the row before.
TEST_F(ComposeGlyph, TheBackgroundIsTheFirstPixelWithoutAGlyphInTheSearchOrder) {
  ComposeScene scene(160, 120);
  const uint8_t left = 5, right = 6, above = 7, below = 8, wide = 10;
  scene.set_colour(left, 5, 0, 0);
  scene.set_colour(right, 6, 0, 0);
  scene.set_colour(above, 7, 0, 0);
  scene.set_colour(below, 8, 0, 0);
  scene.set_colour(wide, 10, 0, 0);
  scene.fill(Rect{0, 0, 160, 120}, wide);
  scene.fill(Rect{39, 40, 40, 41}, left);  // a pixel alone between two colours
  scene.fill(Rect{41, 40, 42, 41}, right);
  scene.glyph(kGlyphFont, 'W', 40, 40, 1, 1, 9);
  scene.fill(Rect{60, 59, 63, 60}, above);  // a row of three between two colours
  scene.fill(Rect{60, 61, 63, 62}, below);
  scene.glyph(kGlyphFont, 'W', 60, 60, 3, 1, 9);
  scene.fill(Rect{159, 0, 160, 120}, right);  // the end of the row before the left edge's pixels
  scene.glyph(kGlyphFont, 'W', 0, 10, 15, 15, 9);
  pack.install();
  scene.frame();
  struct Case {
    int32_t x, y;
    uint32_t colour;
  } cases[] = {{40, 40, 0x050000u}, {61, 60, 0x070000u}, {7, 17, 0x0A0000u}, {8, 17, 0x0A0000u}};
  for (const Case& c : cases) {
    int32_t kind = -1;
    EXPECT_EQ(compose_glyph_background(pack.state(), px(c.x, c.y), 0xABCDEFu, &kind), c.colour) << c.x << "," << c.y;
  }
}

TEST_F(ComposeGlyph, AGlyphCoveringAnAnimatedPictureWhollyStaysReusable) {
  ComposeScene scene(160, 120);
  scene.picture(4, Rect{0, 0, 40, 40}, 50);
  scene.glyph(kGlyphFont, 'R', 20, 20, 1, 1, 9);
  pack.set_prov_picture(4, 30, 40, 40);
  const int32_t asset = pack.add_asset(30, pack.add_solid(40, 40, 0xFF336699u));
  pack.set_frames(asset, {pack.add_solid(40, 40, 0xFF112233u), pack.add_solid(40, 40, 0xFF445566u)}, {100, 100});
  ComposeThreadState& st = compose_thread();
  for (uint32_t coverage : {0xFFFFFFFFu, 0x80FFFFFFu}) {
    pack.add_glyph(kGlyphFont, 'R', coverage);
    pack.install();
    scene.frame();
    st.pixel_time_varying = 0;
    st.pixel_animated = 0;
    uint32_t colour = 0;
    ASSERT_EQ(compose_glyph_pixel(pack.state(), scene.tags()[20 * 160 + 20], px(20, 20), &colour), 1);
    EXPECT_EQ(st.pixel_time_varying, coverage >> 24 == 255 ? 0 : 1) << std::hex << coverage;
  }
}

TEST_F(ComposeGlyph, AGlyphPixelFollowsTheEntryOfItsOwnInk) {
  ComposeScene scene(160, 120);
  scene.fill(Rect{0, 0, 40, 40}, 3);
  scene.glyph(kGlyphFont, 'R', 20, 20, 1, 1, 200);
  pack.add_glyph(kGlyphFont, 'R', 0x80FFFFFFu);
  pack.install();
  scene.frame();
  ComposeThreadState& st = compose_thread();
  st.pixel_palette_dep = 0;
  st.pixel_palette_groups = 0;
  uint32_t colour = 0;
  ASSERT_EQ(compose_glyph_pixel(pack.state(), scene.tags()[20 * 160 + 20], px(20, 20), &colour), 1);
  EXPECT_EQ(st.pixel_palette_groups, 1u << (200 / 8) | 1u << (3 / 8)) << "the ink's entry and the fill's behind it";
  EXPECT_EQ(st.pixel_palette_dep, 2);
}

// The palette entries the glyphs around a pixel are drawn in reach the pixel's note as they were read,
// after whatever the pixel noted before, and the same again when a compose keeps the glyphs it found
// for the game pixel (a second ask of it within one compose).
TEST_F(ComposeGlyph, TheGlyphsInksReachThePixelsPaletteNoteOnEveryAsk) {
  struct Case {
    uint8_t second_ink;
    int32_t dep_before, entry_before;
    int32_t dep, entry;
    uint32_t groups;
  } cases[] = {
      {201, 0, 0, 2, 200, 1u << 25},              // two entries of one group
      {20, 0, 0, 2, 200, 1u << 25 | 1u << 2},     // two groups
      {200, 0, 0, 1, 200, 1u << 25},              // one entry twice
      {200, 1, 200, 1, 200, 1u << 25},            // the entry the pixel already followed
      {200, 1, 7, 2, 7, 1u << 25 | 1u << 0},      // another entry than the pixel's
      {201, 1, 201, 2, 201, 1u << 25},            // the second glyph's entry first
  };
  for (const Case& c : cases) {
    ComposeScene scene(160, 120);
    scene.fill(Rect{0, 0, 40, 40}, 3);
    scene.glyph(kGlyphFont, 'R', 20, 20, 1, 1, 200);
    scene.glyph(kGlyphFont, 'S', 21, 20, 1, 1, c.second_ink);
    pack.add_glyph(kGlyphFont, 'R', 0x80FFFFFFu);
    pack.add_glyph(kGlyphFont, 'S', 0x80FFFFFFu);
    pack.install();
    scene.frame();
    ComposeThreadState& st = compose_thread();
    for (const bool in_pass : {false, true}) {
      if (in_pass) compose_layer_pass_begin();
      for (int32_t ask = 0; ask < 2; ++ask) {
        st.pixel_palette_dep = c.dep_before;
        st.pixel_palette_entry = c.entry_before;
        st.pixel_palette_groups = c.dep_before != 0 ? 1u << (c.entry_before / 8) : 0;
        uint32_t out = 0;
        ASSERT_EQ(compose_glyph_effects(pack.state(), px(20, 20), 0x102030u, 4, &out), 1);
        SCOPED_TRACE(testing::Message() << "second ink " << int(c.second_ink) << ", before " << c.dep_before << "/"
                                        << c.entry_before << ", pass " << in_pass << ", ask " << ask);
        EXPECT_EQ(st.pixel_palette_dep, c.dep);
        if (c.dep == 1 || c.dep_before == 1) EXPECT_EQ(st.pixel_palette_entry, c.entry);
        EXPECT_EQ(st.pixel_palette_groups, c.groups);
      }
      if (in_pass) compose_layer_pass_end();
    }
  }
}

// Glyphs of one brightness are composed in the order they were found: the pixel's own first.
TEST_F(ComposeGlyph, GlyphsOfOneBrightnessKeepTheOrderTheyWereFoundIn) {
  ComposeScene scene(160, 120);
  scene.set_colour(200, 255, 0, 0);  // luminance 76
  scene.set_colour(201, 0, 130, 0);  // luminance 76
  scene.glyph(kGlyphFont, 'R', 20, 20, 1, 1, 200);
  scene.glyph(kGlyphFont, 'S', 21, 20, 1, 1, 201);
  pack.add_glyph(kGlyphFont, 'R', 0x80FFFFFFu);
  pack.add_glyph(kGlyphFont, 'S', 0x80FFFFFFu);
  pack.install();
  scene.frame();
  const uint32_t a = 0x102030u;
  uint32_t out = 0;
  ASSERT_EQ(compose_glyph_effects(pack.state(), px(20, 20), a, 4, &out), 1);
  EXPECT_EQ(out, mix(mix(a, 0xFF0000u, 128), 0x008200u, 128));
  ASSERT_EQ(compose_glyph_effects(pack.state(), px(21, 20), a, 4, &out), 1);
  EXPECT_EQ(out, mix(mix(a, 0x008200u, 128), 0xFF0000u, 128));
}

// Within a compose a thread keeps what it found for a game pixel: every ask in a pass answers as the
// same ask made afresh outside one, whichever game pixel of the column, colour behind or kind was
// asked before it (columns 512 apart included).
TEST_F(ComposeGlyph, AnAskWithinAComposeAnswersAsTheSameAskAfresh) {
  ComposeScene scene(640, 60);
  scene.set_colour(200, 250, 250, 250);
  scene.set_colour(20, 0x60, 0, 0);
  scene.fill(Rect{0, 0, 640, 60}, 5);
  scene.glyph(kGlyphFont, 'A', 600, 10, 3, 5, 20);
  scene.glyph(kGlyphFont, 'B', 600, 30, 3, 5, 20);   // the same ink a column below, beside a bright glyph
  scene.glyph(kGlyphFont, 'C', 603, 30, 1, 5, 200);
  scene.glyph(kGlyphFont, 'C', 88, 10, 3, 5, 200);
  scene.glyph(kGlyphFont, 'B', 101, 41, 3, 5, 20);  // a dark copy under the bright one
  scene.glyph(kGlyphFont, 'B', 100, 40, 3, 5, 200);
  for (const char ch : {'A', 'B', 'C'}) pack.add_glyph(kGlyphFont, static_cast<uint32_t>(ch), 0x80FFFFFFu);
  pack.set_ink(128, 0x101010u);
  pack.glyph_shape = [](uint32_t, double x, double y, double) {
    return static_cast<uint32_t>(40 + static_cast<int32_t>(x * 37 + y * 11) % 200) << 24 | 0xC0E0FFu;
  };
  pack.install();
  scene.frame();
  struct Ask {
    int32_t x, y;
    uint32_t behind;
    int32_t kind;
    bool pixel;  // the glyph pixel's whole answer, else the glyphs over the colour given
  } asks[] = {
      {602, 12, 0x102030u, 4, false}, {602, 12, 0x102030u, 1, false}, {602, 12, 0xF0F0F0u, 4, false},
      {90, 12, 0x102030u, 4, false},  {602, 32, 0x102030u, 4, false}, {602, 12, 0x102030u, 4, true},
      {602, 32, 0, 0, true},          {90, 12, 0, 0, true},           {102, 42, 0x102030u, 4, false},
      {102, 42, 0xF0F0F0u, 4, false}, {102, 42, 0, 0, true},          {602, 12, 0x102030u, 4, false},
  };
  const auto answer = [&](const Ask& a, uint32_t fx) {
    uint32_t out = 0;
    const ComposePixel* p = px(a.x, a.y, fx, 0x4000);
    const int32_t drew = a.pixel ? compose_glyph_pixel(pack.state(), scene.tags()[a.y * 640 + a.x], p, &out)
                                 : compose_glyph_effects(pack.state(), p, a.behind, a.kind, &out);
    return uint64_t{out} << 1 | static_cast<uint32_t>(drew);
  };
  std::vector<uint64_t> fresh;
  for (const Ask& a : asks)
    for (const uint32_t fx : {0u, 0x8000u}) fresh.push_back(answer(a, fx));
  compose_layer_pass_begin();
  size_t i = 0;
  for (const Ask& a : asks)
    for (const uint32_t fx : {0u, 0x8000u}) {
      EXPECT_EQ(answer(a, fx), fresh[i]) << "ask " << i / 2 << " at " << a.x << "," << a.y << " fraction " << fx;
      ++i;
    }
  // Another pack, without the ink rule, asked within the pass and afresh.
  PackState no_ink = *pack.state();
  no_ink.ink_threshold = 0;
  uint32_t kept_no_ink = 0, fresh_no_ink = 0;
  compose_glyph_effects(&no_ink, px(602, 12, 0, 0x4000), 0x102030u, 4, &kept_no_ink);
  {
    // Another record in force within the pass, the same game pixel of the same colour with a bright
    // glyph beside it.
    ComposeOwnRecord other;
    compose_arm_provenance();
    compose_set_enabled(1);
    ComposeScene second(640, 60);
    second.set_colour(200, 250, 250, 250);
    second.set_colour(20, 0x60, 0, 0);
    second.fill(Rect{0, 0, 640, 60}, 5);
    second.glyph(kGlyphFont, 'A', 600, 10, 3, 5, 20);
    second.glyph(kGlyphFont, 'C', 603, 10, 1, 5, 200);
    second.frame();
    const uint64_t kept = answer(asks[0], 0);
    compose_layer_pass_end();
    EXPECT_EQ(kept, answer(asks[0], 0)) << "another record";
    EXPECT_NE(kept, fresh[0]);
  }
  compose_glyph_effects(&no_ink, px(602, 12, 0, 0x4000), 0x102030u, 4, &fresh_no_ink);
  EXPECT_EQ(kept_no_ink, fresh_no_ink) << "another pack";
  EXPECT_NE(uint64_t{fresh_no_ink} << 1 | 1, fresh[0]);
  EXPECT_NE(fresh[0], fresh[2]) << "the ink rule tells the kinds apart";
  EXPECT_NE(fresh[0], fresh[4]) << "and the colours behind";
  EXPECT_NE(fresh[0], fresh[8]) << "the game pixels of a column";
  pack.glyph_shape = nullptr;
}

// A glyph pixel is its glyphs over the colour behind it, with equal tags side by side on a row (two
// one-pixel glyphs of one character) and samples that differ with the position asked.
TEST_F(ComposeGlyph, AGlyphPixelIsItsGlyphsOverItsBackground) {
  ComposeScene scene(160, 120);
  scene.set_colour(7, 30, 60, 90);
  scene.fill(Rect{0, 0, 160, 120}, 7);
  scene.glyph(kGlyphFont, 'E', 40, 40, 1, 1, 200);
  scene.glyph(kGlyphFont, 'E', 41, 40, 1, 1, 200);
  scene.glyph(kGlyphFont, 'E', 42, 41, 1, 1, 201);
  pack.add_glyph(kGlyphFont, 'E', 0xFFFFFFFFu);
  pack.glyph_shape = [](uint32_t, double x, double y, double) {
    return static_cast<uint32_t>(static_cast<int32_t>(60 + x * 50 + y * 30) & 255) << 24 | 0xFFFFFFu;
  };
  pack.install();
  scene.frame();
  ASSERT_EQ(scene.tags()[40 * 160 + 40], scene.tags()[40 * 160 + 41]);
  for (const bool in_pass : {false, true}) {
    if (in_pass) compose_layer_pass_begin();
    for (const int32_t x : {40, 41})
      for (const uint32_t fx : {0u, 0x4000u, 0xC000u}) {
        uint32_t colour = 0, expected = 0;
        int32_t kind = -1;
        ASSERT_EQ(compose_glyph_pixel(pack.state(), scene.tags()[40 * 160 + x], px(x, 40, fx, 0x8000), &colour), 1);
        const uint32_t behind = compose_glyph_background(pack.state(), px(x, 40, fx, 0x8000), 0, &kind);
        ASSERT_EQ(compose_glyph_effects(pack.state(), px(x, 40, fx, 0x8000), behind, kind, &expected), 1);
        EXPECT_EQ(colour, expected) << "x " << x << " fraction " << fx << " pass " << in_pass;
      }
    if (in_pass) compose_layer_pass_end();
  }
  pack.glyph_shape = nullptr;
}

// A glyph pixel's colour behind, where its search ends on the pixel at its left: the answer within a
// pass (which keeps what it may for the game pixel's other destination pixels) is at every fraction
// the one the search and the effects give afresh, colour and palette notes alike. Behind it a fill,
// an untagged pixel, a fill where the pack draws text runs that follow the destination, an untagged
// pixel of a city square on the map and in the city screen's box, one of another square beside
// cities, and a picture.
TEST_F(ComposeGlyph, AGlyphPixelInAPassTakesTheColourBehindItThatTheSearchFindsAfresh) {
  enum Behind { kFill, kUntagged, kFillUnderTextRuns, kCitySquare, kCityInTheBox, kBesideCities, kPicture };
  constexpr int32_t kCityX = 2 * 32 + 7, kCityY = 32 + 5;  // inside the city's square (2, 1)
  constexpr int32_t kBoxX = 100, kBoxY = 70;                // the box shows the squares from (0, 0) on
  const struct Case {
    Behind behind;
    int32_t x, y;
    const char* what;
  } cases[] = {{kFill, kCityX, kCityY, "a fill"},
               {kUntagged, kCityX, kCityY, "an untagged pixel"},
               {kFillUnderTextRuns, kCityX, kCityY, "a fill under the pack's text runs"},
               {kCitySquare, kCityX, kCityY, "an untagged pixel of a city square"},
               {kCityInTheBox, kBoxX + 2 * 24 + 7, kBoxY + 24 + 5, "an untagged pixel of the box's city square"},
               {kBesideCities, kCityX + 64, kCityY, "an untagged pixel of another square beside cities"},
               {kPicture, kCityX, kCityY, "a picture"}};
  const auto text_run = [](const PackState*, uint32_t, int32_t, int32_t, double, double, int32_t dest_x, int32_t,
                           int32_t* drawn, int32_t* mode) {
    *drawn = 1;
    *mode = 1;
    return 0xFF000000u | static_cast<uint32_t>(dest_x * 40503 & 0xFFFFFF);
  };
  const auto text_run_before = pack_routines.text_run_scaled;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t gx = c.x, gy = c.y;
    const bool cities = c.behind == kCitySquare || c.behind == kCityInTheBox || c.behind == kBesideCities;
    restart();
    pack.add_glyph(kGlyphFont, 'E', 0xFFFFFFFFu);
    pack.glyph_shape = [](uint32_t, double x, double y, double) {
      return static_cast<uint32_t>(static_cast<int32_t>(60 + x * 50 + y * 30) & 255) << 24 | 0xFFFFFFu;
    };
    if (cities) {
      pack.add_terrain_sheet(16, 16, 15, [](int32_t col, int32_t row, int32_t x, int32_t y) {
        return PackFake::terrain_cell_colour(col, row) ^ uint32_t((x * 5 + y * 3) & 31);
      });
      zoom.map_window(320, 64);
      zoom.install_labels();
      zoom.set_label(zoom.add_city(2, 1, "Ankh"), 2, 40, 1);
      compose_cities_build();
      for (int32_t x = 0; x < 10; ++x)
        for (int32_t y = 0; y < 5; ++y) compose_square_set(x, y, 0, 3);
    }
    if (c.behind == kPicture) {
      pack.add_asset(40, pack.add_image(64, 64, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) & 0xFF);
      }));
      pack.set_prov_picture(1, 40, 64, 64);
    }
    if (c.behind == kFillUnderTextRuns) pack.set_text_run_fonts(1);
    pack.install();
    if (c.behind == kFillUnderTextRuns) pack_routines.text_run_scaled = text_run;
    ComposeScene scene(320, 200);
    scene.set_colour(7, 30, 60, 90);
    if (c.behind == kFill || c.behind == kFillUnderTextRuns) scene.fill(Rect{0, 0, 320, 200}, 7);
    if (c.behind == kPicture) scene.picture(1, Rect{gx - 20, gy - 20, gx + 20, gy + 20}, 30, 0, 0);
    scene.glyph(kGlyphFont, 'E', gx, gy, 1, 1, 200);
    scene.frame();
    if (cities) ASSERT_GT(compose_self().city_count, 0);
    if (c.behind == kCityInTheBox) {
      ComposeRecord& rec = compose_self();
      rec.city_window.shown = 1;
      rec.city_window.region.count = 1;
      rec.city_window.region.rects[0] = W16Rect{kBoxX, kBoxY, kBoxX + 120, kBoxY + 120};
      rec.city_box = ComposeCityBox{1, kBoxX, kBoxY, 0, 0, rec.city_window.region};
    }
    ComposeThreadState& st = compose_thread();
    const auto notes = [&st] {
      return std::vector<uint32_t>{static_cast<uint32_t>(st.pixel_palette_dep),
                                   static_cast<uint32_t>(st.pixel_palette_entry), st.pixel_palette_groups};
    };
    const auto clear_notes = [&st] {
      st.pixel_palette_dep = 0;
      st.pixel_palette_entry = -1;
      st.pixel_palette_groups = 0;
    };
    const uint32_t tag = scene.tags()[gy * 320 + gx];
    std::vector<uint32_t> behind_seen;
    compose_layer_pass_begin();
    for (const uint32_t fy : {0u, 0xC000u})
      for (const uint32_t fx : {0u, 0x4000u, 0xC000u}) {
        ComposePixel p = compose_scene_pixel(gx, gy, fx, fy, 0.5);
        p.dest_x = 2 * gx + (fx >= 0x8000 ? 1 : 0);
        clear_notes();
        uint32_t colour = 0, expected = 0;
        ASSERT_EQ(compose_glyph_pixel(pack.state(), tag, &p, &colour), 1);
        const std::vector<uint32_t> kept_notes = notes();
        clear_notes();
        int32_t kind = -1;
        const uint32_t behind = compose_glyph_background(pack.state(), &p, 0, &kind);
        compose_glyph_effects(pack.state(), &p, behind, kind, &expected);
        EXPECT_EQ(colour, expected) << std::hex << "fractions " << fx << "," << fy;
        EXPECT_EQ(kept_notes, notes()) << std::hex << "fractions " << fx << "," << fy;
        behind_seen.push_back(behind);
      }
    compose_layer_pass_end();
    pack_routines.text_run_scaled = text_run_before;
    const bool varies = std::any_of(behind_seen.begin(), behind_seen.end(),
                                    [&](uint32_t b) { return b != behind_seen[0]; });
    EXPECT_EQ(varies, c.behind == kFillUnderTextRuns || c.behind == kPicture) << "the colours behind";
    if (c.behind == kCitySquare || c.behind == kCityInTheBox) {
      const uint8_t* rgb = &compose_self().mirror_palette[3 * scene.pixels()[gy * 320 + gx - 1]];
      EXPECT_NE(behind_seen[0], uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2])
          << "the city's square, not the game's pixel";
    }
  }
  pack.glyph_shape = nullptr;
}

// A glyph is a shadow where a brighter copy of it lies drawn from another origin: next to it in any
// direction, or two pixels off in both directions, but not two pixels off along a row or column.
TEST_F(ComposeGlyph, AShadowHasABrighterCopyFromAnotherOriginNearIt) {
  struct Case {
    int32_t dx, dy;
    int32_t shadow;
  } cases[] = {{-1, 0, 1}, {0, -1, 1}, {1, 1, 1}, {-2, 0, 0}, {0, 2, 0}, {-2, -1, 1}, {2, 2, 1}, {-3, 0, 0}};
  for (const Case& c : cases) {
    ComposeScene scene(160, 120);
    scene.set_colour(200, 250, 250, 250);
    scene.set_colour(20, 0x60, 0, 0);
    scene.glyph(kGlyphFont, 'D', 41, 40, 1, 1, 20);
    scene.glyph(kGlyphFont, 'D', 41 + c.dx, 40 + c.dy, 1, 1, 200);
    scene.frame();
    const GlyphCandidate dark{scene.tags()[40 * 160 + 41], 41, 40, 41, 40, 0, 0x600000u, 0};
    EXPECT_EQ(compose_glyph_is_shadow(&dark), c.shadow) << "the bright copy at " << c.dx << "," << c.dy;
    const GlyphCandidate bright{scene.tags()[(40 + c.dy) * 160 + 41 + c.dx], 41 + c.dx, 40 + c.dy, 41 + c.dx,
                                40 + c.dy, 0, 0xFAFAFAu, 0};
    EXPECT_EQ(compose_glyph_is_shadow(&bright), 0) << "the bright copy itself";
  }
}

// The copy is found from any pixel of the shadow, whose place in its glyph moves the origin off the
// pixel by different amounts along the row and the column: here the bright copy lies a row above the
// dark glyph's origin, its pixels a row above the dark one's and in the column after it.
TEST_F(ComposeGlyph, AShadowsCopyIsFoundFromEveryPixelOfIt) {
  ComposeScene scene(160, 120);
  scene.set_colour(200, 250, 250, 250);
  scene.set_colour(20, 0x60, 0, 0);
  scene.glyph(kGlyphFont, 'D', 40, 39, 4, 4, 200);
  scene.glyph(kGlyphFont, 'D', 40, 40, 3, 3, 20);
  scene.frame();
  struct Case {
    int32_t x, y;
    int32_t shadow;
  } cases[] = {{40, 40, 1}, {42, 41, 1}, {42, 42, 1}, {41, 42, 0}, {40, 42, 0}};
  for (const Case& c : cases) {
    const GlyphCandidate dark{scene.tags()[c.y * 160 + c.x], 40, 40, c.x, c.y, 0, 0x600000u, 0};
    EXPECT_EQ(compose_glyph_is_shadow(&dark), c.shadow) << "from " << c.x << "," << c.y;
  }
}

// The 5 x 5 neighbourhood reaches every offset out to two pixels and ends at the frame's edges: a
// glyph at the end of one row is no neighbour of the pixels at the start of the next rows.
TEST_F(ComposeGlyph, TheCandidatesNeighbourhoodEndsAtTheFrameEdges) {
  ComposeScene scene(160, 120);
  scene.glyph(kGlyphFont, 'Q', 159, 39, 1, 1, 9);
  scene.glyph(kGlyphFont, 'Q', 100, 100, 1, 1, 9);
  scene.glyph(kGlyphFont, 'R', 1, 1, 1, 1, 9);
  pack.add_glyph(kGlyphFont, 'Q', 0xFFFFFFFFu);
  pack.add_glyph(kGlyphFont, 'R', 0xFFFFFFFFu);
  pack.set_glyph_own(kGlyphFont, 'Q');
  pack.install();
  scene.frame();
  struct Case {
    int32_t x, y;
    int32_t count, origin_x;
  } cases[] = {{1, 41, 0, 0},    {0, 40, 0, 0},     {157, 41, 1, 159}, {157, 37, 1, 159},
               {98, 98, 1, 100}, {102, 102, 1, 100}, {97, 100, 0, 0},  {0, 0, 1, 1}};
  for (const Case& c : cases) {
    GlyphCandidate list[kGlyphCandidatesMax];
    ASSERT_EQ(compose_glyph_candidates(pack.state(), px(c.x, c.y), list), c.count) << c.x << "," << c.y;
    if (c.count > 0) EXPECT_EQ(list[0].origin_x, c.origin_x) << c.x << "," << c.y;
  }
}

// Glyphs of several pixels are told apart by font, character and origin: two copies of one character
// a pixel apart are two candidates, each taken at its first pixel in the neighbourhood's order, a
// glyph in the outer ring only when it is drawn in its own colours, and a glyph passed over there is
// not taken at a later pixel of it either.
TEST_F(ComposeGlyph, ACandidateIsAGlyphsFirstPixelAndItsOriginTellsCopiesApart) {
  ComposeScene scene(160, 120);
  // The second 'A' covers the first but for its left column, which lies two pixels off alone.
  scene.glyph(kGlyphFont, 'A', 40, 40, 4, 4, 9);
  scene.glyph(kGlyphFont, 'A', 41, 40, 4, 4, 9);
  scene.glyph(kGlyphFont, 'C', 43, 42, 1, 1, 9);
  scene.glyph(kGlyphFont, 'B', 44, 43, 2, 2, 9);
  for (int32_t ch : {'A', 'B', 'C'}) pack.add_glyph(kGlyphFont, static_cast<uint32_t>(ch), 0xFFFFFFFFu);
  pack.install();
  scene.frame();
  struct Case {
    int32_t own;  // the character made to draw in its own colours first, 0 none
    std::vector<std::vector<int32_t>> found;  // origin x, y and source x, y of each candidate in order
  } cases[] = {
      {0, {{41, 40, 42, 41}, {43, 42, 43, 42}}},
      {'B', {{41, 40, 42, 41}, {43, 42, 43, 42}, {44, 43, 44, 43}}},
      {'A', {{41, 40, 42, 41}, {43, 42, 43, 42}, {40, 40, 40, 41}, {44, 43, 44, 43}}},
  };
  for (const Case& c : cases) {
    if (c.own != 0) {
      pack.set_glyph_own(kGlyphFont, static_cast<uint32_t>(c.own));
      pack.install();
    }
    GlyphCandidate list[kGlyphCandidatesMax];
    const int32_t n = compose_glyph_candidates(pack.state(), px(42, 41), list);
    ASSERT_EQ(n, static_cast<int32_t>(c.found.size())) << "own from " << char(c.own);
    for (int32_t i = 0; i < n; ++i) {
      const std::vector<int32_t> got{list[i].origin_x, list[i].origin_y, list[i].source_x, list[i].source_y};
      EXPECT_EQ(got, c.found[size_t(i)]) << "own from " << char(c.own) << ", candidate " << i;
    }
  }
}

// Every pixel of a crowded frame against the rule read plainly off the tags: the glyphs of the 5 x 5
// neighbourhood in its order of nearness, one per font, character and origin at its first pixel, one
// first met in the outer ring only when drawn in its own colours, eight at most. The frame holds
// glyphs at every place a tag can name (32 x 64), copies one and two pixels apart, a second font,
// runs of one-pixel glyphs that crowd more than eight into a neighbourhood, and glyphs cut by the
// frame's edges.
TEST_F(ComposeGlyph, EveryPixelsCandidatesAreItsNeighbourhoodsGlyphsInOrderOfNearness) {
  ComposeScene scene(160, 120);
  scene.glyph(kGlyphFont, 'W', 4, 4, 32, 64, 9);
  scene.glyph(kGlyphFont, 'W', 5, 5, 32, 64, 10);
  scene.glyph(kGlyphFont, 'W', 7, 3, 32, 64, 11);
  scene.glyph(kGlyphFont + 1, 'W', 40, 30, 32, 64, 12);
  scene.glyph(kGlyphFont, 'W', 41, 32, 30, 60, 13);
  for (int32_t i = 0; i < 24; ++i) scene.glyph(kGlyphFont, 'a' + i % 12, 80 + i % 6, 20 + i / 6, 1, 1, 14);
  for (int32_t i = 0; i < 20; ++i) scene.glyph(kGlyphFont, 'A' + i, 90 + 2 * (i % 5), 40 + 2 * (i / 5), 2, 2, 15);
  scene.glyph(kGlyphFont, 'E', 150, 110, 20, 20, 16);
  scene.glyph(kGlyphFont, 'E', -5, 100, 12, 30, 17);
  for (int32_t ch = 'A'; ch <= 'z'; ++ch) pack.add_glyph(kGlyphFont, static_cast<uint32_t>(ch), 0xFFFFFFFFu);
  pack.add_glyph(kGlyphFont + 1, 'W', 0xFFFFFFFFu);
  for (int32_t ch : {'E', 'b', 'C', 'W'}) pack.set_glyph_own(kGlyphFont, static_cast<uint32_t>(ch));
  pack.install();
  scene.frame();
  constexpr int8_t kNear[25][2] = {{0, 0},   {-1, 0}, {1, 0},  {0, -1},  {0, 1},  {-1, -1}, {1, -1},
                                   {-1, 1},  {1, 1},  {-2, 0}, {2, 0},   {0, -2}, {0, 2},   {-2, -1},
                                   {2, -1},  {-2, 1}, {2, 1},  {-1, -2}, {1, -2}, {-1, 2},  {1, 2},
                                   {-2, -2}, {2, -2}, {-2, 2}, {2, 2}};
  const ComposeRecord& rec = compose_self();
  auto own = [](uint32_t t) {
    const uint32_t ch = t >> 11 & 0xFF;
    return (t >> 19 & 63) == kGlyphFont && (ch == 'E' || ch == 'b' || ch == 'C' || ch == 'W');
  };
  int32_t crowded = 0, lists = 0;
  for (int32_t y = 0; y < scene.height(); ++y)
    for (int32_t x = 0; x < scene.width(); ++x) {
      std::vector<std::vector<int32_t>> want, met;  // font and character, origin x and y, source x and y
      for (const auto& d : kNear) {
        const int32_t sx = x + d[0], sy = y + d[1];
        if (sx < 0 || sy < 0 || sx >= scene.width() || sy >= scene.height()) continue;
        const uint32_t t = rec.mirror_tags[sy * rec.mirror_width + sx];
        if (t >> 29 != 3) continue;
        const std::vector<int32_t> glyph{int32_t(t >> 11 & 0x3FFF), sx - int32_t(t >> 6 & 31), sy - int32_t(t & 63)};
        if (std::find(met.begin(), met.end(), glyph) != met.end()) continue;
        met.push_back(glyph);
        if ((&d - kNear) >= 9 && !own(t)) continue;
        if (want.size() < size_t{kGlyphCandidatesMax}) want.push_back({glyph[0], glyph[1], glyph[2], sx, sy});
      }
      GlyphCandidate list[kGlyphCandidatesMax];
      const int32_t n = compose_glyph_candidates(pack.state(), px(x, y), list);
      std::vector<std::vector<int32_t>> got;
      for (int32_t i = 0; i < n; ++i)
        got.push_back({int32_t(list[i].tag >> 11 & 0x3FFF), list[i].origin_x, list[i].origin_y, list[i].source_x,
                       list[i].source_y});
      ASSERT_EQ(got, want) << "at " << x << "," << y;
      crowded += n == kGlyphCandidatesMax ? 1 : 0;
      lists += n > 0 ? 1 : 0;
    }
  EXPECT_GT(crowded, 0) << "a neighbourhood of more than eight glyphs";
  EXPECT_GT(lists, 3000);
}

// The mask holds a 1 where a glyph pixel other than the pixel itself lies within its reach (one
// pixel, two for a glyph drawn in its own colours): runs of glyph pixels, pixels alone, glyphs of
// both reaches side by side and at the frame's edges, filled whole and again over a rectangle.
TEST_F(ComposeGlyph, TheHaloMaskMarksThePixelsWithinAnotherGlyphPixelsReach) {
  ComposeScene scene(64, 40);
  scene.glyph(kGlyphFont, 'A', 4, 4, 6, 1, 9);    // a run on a row
  scene.glyph(kGlyphFont, 'B', 10, 4, 3, 1, 9);   // an own glyph right after it
  scene.glyph(kGlyphFont, 'A', 20, 10, 1, 1, 9);  // a pixel alone
  scene.glyph(kGlyphFont, 'B', 30, 10, 1, 1, 9);  // an own pixel alone
  scene.glyph(kGlyphFont, 'A', 40, 20, 1, 3, 9);  // a column
  scene.glyph(kGlyphFont, 'A', 0, 0, 2, 1, 9);    // at the corner
  scene.glyph(kGlyphFont, 'B', 63, 39, 1, 1, 9);
  scene.glyph(kGlyphFont, 'A', 50, 30, 1, 1, 9);  // two pixels alone, one apart
  scene.glyph(kGlyphFont, 'C', 51, 31, 1, 1, 9);
  pack.add_glyph(kGlyphFont, 'A', 0xFFFFFFFFu);
  pack.add_glyph(kGlyphFont, 'B', 0xFFFFFFFFu);
  pack.add_glyph(kGlyphFont, 'C', 0xFFFFFFFFu);
  pack.set_glyph_own(kGlyphFont, 'B');
  pack.install();
  scene.frame();
  const std::vector<uint32_t> tags(scene.tags(), scene.tags() + 64 * 40);
  auto expected = [&](int32_t x, int32_t y) {
    for (int32_t qy = std::max(y - 2, 0); qy <= std::min(y + 2, 39); ++qy)
      for (int32_t qx = std::max(x - 2, 0); qx <= std::min(x + 2, 63); ++qx) {
        const uint32_t t = tags[size_t(qy) * 64 + qx];
        if (t >> 29 != 3 || (qx == x && qy == y)) continue;
        const int32_t reach = (t >> 11 & 0xFF) == 'B' ? 2 : 1;
        if (std::abs(qx - x) <= reach && std::abs(qy - y) <= reach) return 1;
      }
    return 0;
  };
  const uint8_t* m = compose_text_mask(pack.state());
  int32_t marked = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      ASSERT_EQ(mask_at(m, x, y), expected(x, y)) << x << "," << y;
      marked += mask_at(m, x, y);
    }
  EXPECT_GT(marked, 60);
  // Over a rectangle cutting through the run and the own glyph: the bytes within are made again
  // alike, those outside are left.
  std::vector<uint8_t> whole(m, m + 64 * 40);
  std::memset(compose_self().glyph_mask, 7, 64 * 40);
  compose_halo_build(pack.state(), Rect{8, 3, 12, 6});
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const bool inside = x >= 8 && x < 12 && y >= 3 && y < 6;
      ASSERT_EQ(mask_at(m, x, y), inside ? whole[size_t(y) * 64 + x] : 7) << x << "," << y;
    }
}

// A glyph's sample is its ink multiplied by the sample's colour, laid over the colour behind at the
// sample's coverage, both rounded as the compositor's colour routines round: every coverage, over
// colours and inks whose channels reach both ends.
TEST_F(ComposeGlyph, AGlyphSampleIsItsInkLaidOverAtItsCoverageRoundedAsEverywhere) {
  ComposeScene scene(160, 120);
  scene.set_colour(200, 0xFF, 0x80, 0x01);
  scene.glyph(kGlyphFont, 'G', 20, 20, 1, 1, 200);
  pack.add_glyph(kGlyphFont, 'G', 0xFFFFFFFFu);
  uint32_t coverage = 0;
  pack.glyph_shape = [&coverage](uint32_t, double, double, double) { return coverage << 24 | 0x40FE7Fu; };
  pack.install();
  scene.frame();
  for (const uint32_t behind : {0x000000u, 0xFFFFFFu, 0x10E080u, 0x7F0180u})
    for (coverage = 1; coverage < 256; ++coverage) {
      uint32_t out = 0;
      ASSERT_EQ(compose_glyph_effects(pack.state(), px(20, 20), behind, 1, &out), 1);
      const uint32_t ink = compose_colour_multiply(0x40FE7Fu, 0xFF8001u);  // two channels a half off
      ASSERT_EQ(out, mix(behind, ink, static_cast<int32_t>(coverage)))
          << std::hex << "behind " << behind << " coverage " << coverage;
    }
  pack.glyph_shape = nullptr;
}

// A white sample gives the ink itself and a whole coverage the sample's colour itself, and a sample
// a step off white in any channel is multiplied: the samples of a font's glyphs are white.
TEST_F(ComposeGlyph, AWhiteOrWhollyCoveringSampleIsTheInkOrColourAsTheSumsRoundIt) {
  ComposeScene scene(160, 120);
  scene.set_colour(200, 0xFF, 0x80, 0x01);
  scene.glyph(kGlyphFont, 'G', 20, 20, 1, 1, 200);
  pack.add_glyph(kGlyphFont, 'G', 0xFFFFFFFFu);
  uint32_t sample = 0;
  pack.glyph_shape = [&sample](uint32_t, double, double, double) { return sample; };
  pack.install();
  scene.frame();
  for (const uint32_t rgb : {0xFFFFFFu, 0xFFFFFEu, 0xFFFEFFu, 0xFEFFFFu, 0x7FFFFFu, 0x000000u})
    for (const uint32_t coverage : {255u, 254u, 128u, 1u}) {
      sample = coverage << 24 | rgb;
      uint32_t out = 0;
      ASSERT_EQ(compose_glyph_effects(pack.state(), px(20, 20), 0x10E080u, 1, &out), 1);
      const uint32_t ink = compose_colour_multiply(rgb, 0xFF8001u);
      EXPECT_EQ(out, mix(0x10E080u, ink, static_cast<int32_t>(coverage)))
          << std::hex << "sample " << rgb << " coverage " << coverage;
    }
  pack.glyph_shape = nullptr;
}

namespace {

// Glyph scenes composed whole and then again (which takes most pixels from their records): the
// frame and every reuse plane, hashed. The hashes are those of the compose that sampled the pack
// for every glyph of every destination pixel.
struct GlyphPlanesView {
  const char* name;
  int32_t out_w, out_h;
  uint64_t planes;
};
constexpr GlyphPlanesView kGlyphPlanesViews[] = {
    {"x2", 320, 240, 0x76f7306c1dc64fc0ull},
    {"x3", 480, 360, 0xa230f4745b51f900ull},
    {"x1.5", 240, 180, 0xf07bbd6f71e9a180ull},
    {"x2.25", 360, 270, 0xa5208731e5945ee0ull}};

class ComposeGlyphPlanesParallel : public ComposeSceneTest {
 protected:
  static constexpr int32_t kW = 160, kH = 120;
  void TearDown() override {
    parallel_set_cap(0);
    pack.glyph_shape = nullptr;
    ComposeSceneTest::TearDown();
  }
  // A compositor afresh with the glyph assets, composing on the given count of threads.
  void start_with_glyphs(int32_t threads) {
    restart();
    add_glyph_assets();
    parallel_set_cap(threads);
  }
  // Font 1 in the game's inks, font 2 in the atlas's own colours; samples that differ with the
  // character, the position and the scale, some wholly covering, some empty, some not white.
  void add_glyph_assets() {
    for (int32_t ch = 'A'; ch <= 'H'; ++ch) {
      pack.add_glyph(1, static_cast<uint32_t>(ch), 0xFFFFFFFFu);
      pack.add_glyph(2, static_cast<uint32_t>(ch), 0xFFFFFFFFu);
      pack.set_glyph_own(2, static_cast<uint32_t>(ch));
    }
    pack.glyph_shape = [](uint32_t tag, double x, double y, double scale) {
      const int32_t ch = static_cast<int32_t>(tag >> 11 & 255);
      const int32_t a = (static_cast<int32_t>(x * 29) ^ static_cast<int32_t>(y * 13) ^ ch * 7 ^
                         static_cast<int32_t>(scale * 100)) & 511;
      const uint32_t coverage = a >= 384 ? 255u : a >= 256 ? 0u : static_cast<uint32_t>(a);
      const uint32_t rgb = ch % 3 == 0 ? 0xFFFFFFu : 0xC08040u + static_cast<uint32_t>(ch);
      return coverage << 24 | rgb;
    };
    pack.set_ink(128, 0x101010u);
    const int32_t im = pack.add_image(64, 64, [](int32_t x, int32_t y) {
      return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | uint32_t((x ^ y) & 0xFF);
    });
    pack.add_asset(40, im);
    pack.set_prov_picture(1, 40, 64, 64);
    pack.install();
  }
  // Lines over two fills and a picture, a dark copy one pixel under a bright one, glyphs touching and
  // overlapping, own-colour glyphs, glyphs cut by the frame's edges, lines across band edges, a font
  // the pack lacks and a large glyph.
  static void draw_glyphs(ComposeScene& scene) {
    scene.set_colour(200, 250, 240, 230);
    scene.set_colour(20, 0x60, 0x10, 0);
    scene.set_colour(90, 0x20, 0x90, 0x40);
    scene.fill(Rect{0, 0, 90, kH}, 7);
    scene.fill(Rect{90, 0, kW, 60}, 9);
    scene.picture(1, Rect{90, 60, kW, kH}, 30, 0, 0);
    for (int32_t l = 0; l < 9; ++l)
      for (int32_t c = 0; c < 20; ++c) {
        const int32_t font = (l + c) % 5 == 0 ? 2 : 1;
        const uint8_t ink = l % 3 == 0 ? 200 : l % 3 == 1 ? 90 : 20;
        scene.glyph(font, 'A' + (l + c) % 8, -3 + 8 * c + l % 2, 2 + 13 * l, 7, 9, ink);
      }
    scene.glyph(1, 'B', 41, 31, 7, 9, 20);  // a shadow under its bright copy
    scene.glyph(1, 'B', 40, 30, 7, 9, 200);
    scene.glyph(1, 'C', 101, 71, 5, 7, 20);
    scene.glyph(1, 'C', 100, 70, 5, 7, 200);
    scene.glyph(1, 'D', 155, 113, 7, 9, 200);  // cut at the right and bottom edges
    scene.glyph(2, 'E', 60, 117, 7, 9, 90);
    scene.glyph(3, 'A', 70, 92, 7, 9, 200);    // a font the pack does not cover
    scene.glyph(1, 'F', 10, 95, 17, 15, 90);   // larger than most glyphs a side
    scene.frame();
  }
  static uint32_t shifted_shape(uint32_t tag, double x, double y, double scale) {
    const int32_t a = (static_cast<int32_t>(x * 23 + y * 11) ^ static_cast<int32_t>(scale * 70)) & 255;
    return static_cast<uint32_t>(a) << 24 | (0xFFE0C0u ^ (tag >> 11 & 255));
  }
  static std::vector<uint32_t> compose_frame(ComposeScene& scene, const ViewMapping& view) {
    compose_request_full("test");
    ComposeSceneTarget t(scene, view, view.out_w, view.out_h);
    compose_scene_whole(t, view);
    return t.frame;
  }
  uint64_t compose_hash(ComposeScene& scene, const ViewMapping& view, bool whole) {
    if (whole) compose_request_full("test");
    ComposeSceneTarget t(scene, view, view.out_w, view.out_h);
    compose_scene_whole(t, view);
    const ComposeRecord& rec = compose_self();
    const size_t n = size_t(view.out_w) * view.out_h;
    uint64_t h = 14695981039346656037ull;
    const auto add = [&h](const void* data, size_t bytes) {
      const auto* p = static_cast<const uint8_t*>(data);
      for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
    };
    add(t.frame.data(), n * 4);
    if (rec.reuse_word != nullptr) {
      for (size_t i = 0; i < n; ++i) {
        const uint32_t w = rec.reuse_word[i] & ((1u << kReuseTickShift) - 1);
        add(&w, 4);
      }
      add(rec.reuse_colour, n * 4);
      add(rec.reuse_reach, n);
      add(rec.reuse_text_run, n);
      add(rec.reuse_groups, n * 4);
    }
    return h;
  }
};

}  // namespace

// Glyph pixels and their halos at every scale and phase of the destination grid, at every pool
// size: the same frame and reuse planes as the compose that asked the pack for each sample.
TEST_F(ComposeGlyphPlanesParallel, GlyphsGiveTheSampledPlanesAtEveryScalePhaseAndPoolSize) {
  for (const GlyphPlanesView& v : kGlyphPlanesViews) {
    SCOPED_TRACE(v.name);
    const ViewMapping view = compose_test_view(kW, kH, v.out_w, v.out_h);
    uint64_t first = 0;
    for (int32_t threads : {1, 2, 3, 0}) {
      SCOPED_TRACE(threads);
      start_with_glyphs(threads);
      ComposeScene scene(kW, kH);
      draw_glyphs(scene);
      const uint64_t whole = compose_hash(scene, view, true);
      const uint64_t h = whole * 31 + compose_hash(scene, view, false);
      EXPECT_EQ(h, v.planes) << std::hex << h;
      if (threads == 1) first = h;
      EXPECT_EQ(h, first);
    }
  }
}

// The pack's glyphs drawn anew between two composes (a pack reloaded in place): the second compose
// shows the new samples, as a fresh compositor composes them.
TEST_F(ComposeGlyphPlanesParallel, GlyphsThePackRedrawsBetweenComposesAreSampledAfresh) {
  const ViewMapping view = compose_test_view(kW, kH, 320, 240);
  for (int32_t threads : {1, 0}) {
    SCOPED_TRACE(threads);
    start_with_glyphs(threads);
    ComposeScene scene(kW, kH);
    draw_glyphs(scene);
    const std::vector<uint32_t> before = compose_frame(scene, view);
    pack.glyph_shape = shifted_shape;
    const std::vector<uint32_t> redrawn = compose_frame(scene, view);
    start_with_glyphs(threads);
    pack.glyph_shape = shifted_shape;
    ComposeScene fresh(kW, kH);
    draw_glyphs(fresh);
    const std::vector<uint32_t> expected = compose_frame(fresh, view);
    EXPECT_NE(before, expected);
    for (size_t at = 0; at < expected.size(); ++at)
      ASSERT_EQ(redrawn[at], expected[at]) << at % 320 << "," << at / 320;
  }
}

// One game pixel asked within a compose with the tags of two glyphs at the same place in them, one
// the pack draws and one it lacks, each at two phases and in both orders: every answer is the one
// the same ask gives afresh.
TEST_F(ComposeGlyph, AGlyphPixelAskedWithAnotherGlyphsTagWithinAComposeAnswersAsAfresh) {
  ComposeScene scene(160, 120);
  scene.fill(Rect{0, 0, 160, 120}, 5);
  scene.glyph(kGlyphFont, 'A', 20, 20, 5, 7, 200);
  pack.add_glyph(kGlyphFont, 'A', 0xFFFFFFFFu);
  pack.glyph_shape = [](uint32_t, double x, double y, double) {
    return static_cast<uint32_t>(static_cast<int32_t>(x * 41 + y * 7) & 255) << 24 | 0xFFFFFFu;
  };
  pack.install();
  scene.frame();
  const uint32_t tags[] = {scene.tags()[22 * 160 + 21], scene_glyph_tag(kGlyphFont, 'B', 1, 2)};
  const auto answer = [&](uint32_t tag, uint32_t fx) {
    uint32_t out = 0;
    const int32_t drew = compose_glyph_pixel(pack.state(), tag, px(21, 22, fx, 0x4000), &out);
    return uint64_t{out} << 1 | static_cast<uint32_t>(drew);
  };
  uint64_t fresh[2][2];
  for (int32_t t = 0; t < 2; ++t)
    for (int32_t f = 0; f < 2; ++f) fresh[t][f] = answer(tags[t], f == 0 ? 0u : 0x8000u);
  ASSERT_NE(fresh[0][0], fresh[1][0]);
  for (const int32_t first : {0, 1}) {
    compose_layer_pass_begin();
    for (const int32_t t : {first, 1 - first, first})
      for (int32_t f = 0; f < 2; ++f)
        EXPECT_EQ(answer(tags[t], f == 0 ? 0u : 0x8000u), fresh[t][f]) << "tag " << t << " fraction " << f;
    compose_layer_pass_end();
  }
  pack.glyph_shape = nullptr;
}

// One glyph pixel asked again and again within a pass, over two passes: at phases the pack serves
// and one it does not (asked twice), at another scale, with another glyph's tag at the same place in
// it (served, then not) and after another pixel of its glyph. Every answer, and the palette note it
// leaves over a state with no note, groups alone, one entry or several noted before, is the one the
// same ask gives afresh.
TEST_F(ComposeGlyph, AGlyphPixelsFurtherAsksWithinAPassAnswerAsAfresh) {
  ComposeScene scene(160, 120);
  scene.fill(Rect{0, 0, 160, 120}, 5);
  scene.glyph(kGlyphFont, 'A', 20, 20, 5, 7, 200);
  pack.add_glyph(kGlyphFont, 'A', 0xFFFFFFFFu);
  pack.add_glyph(kGlyphFont, 'B', 0xFFFFFFFFu);
  pack.glyph_shape = [](uint32_t tag, double x, double y, double scale) {
    const int32_t a = static_cast<int32_t>(x * 41 + y * 7 + scale * 90) + static_cast<int32_t>(tag >> 11 & 255) * 57;
    return static_cast<uint32_t>(a & 255) << 24 | 0xFFFFFFu;
  };
  // A quarter of a pixel short of the next column is not served.
  pack.glyph_serves = [](uint32_t, double x, double, double) { return x - static_cast<int32_t>(x) < 0.7; };
  pack.install();
  scene.frame();
  const uint32_t a = scene.tags()[23 * 160 + 22], b = scene_glyph_tag(kGlyphFont, 'B', 2, 3);
  struct Ask {
    int32_t x, y;
    uint32_t tag, fx, fy;
    double scale;
  } const asks[] = {
      {22, 23, a, 0, 0x4000, 0.5},      {22, 23, a, 0x8000, 0x4000, 0.5}, {22, 23, a, 0xC000, 0x4000, 0.5},
      {22, 23, a, 0xC000, 0x4000, 0.5}, {22, 23, a, 0, 0x4000, 0.75},     {22, 23, a, 0x8000, 0x4000, 0.5},
      {22, 23, b, 0x8000, 0x4000, 0.5}, {22, 23, a, 0, 0x4000, 0.5},      {22, 23, b, 0xC000, 0x4000, 0.5},
      {22, 23, a, 0x8000, 0x4000, 0.5}, {21, 21, a, 0, 0xC000, 0.5},
      {22, 23, a, 0, 0xC000, 0.5},      {22, 23, a, 0x8000, 0xC000, 0.5}, {22, 23, a, 0, 0x4000, 0.5},
  };
  struct Noted {
    int32_t dep, entry;
    uint32_t groups;
  } const befores[] = {{0, -1, 0}, {0, -1, 1u << 4}, {1, 9, 1u << 1}, {2, 9, 1u << 1 | 1u << 30}};
  ComposeThreadState& st = compose_thread();
  const auto answer = [&](const Ask& q, const Noted& before) {
    st.pixel_palette_dep = before.dep;
    st.pixel_palette_entry = before.entry;
    st.pixel_palette_groups = before.groups;
    uint32_t out = 0;
    const int32_t drew = compose_glyph_pixel(pack.state(), q.tag, px(q.x, q.y, q.fx, q.fy, q.scale), &out);
    return std::vector<uint64_t>{uint64_t{out} << 1 | static_cast<uint32_t>(drew),
                                 static_cast<uint64_t>(st.pixel_palette_dep),
                                 static_cast<uint64_t>(static_cast<int64_t>(st.pixel_palette_entry)),
                                 st.pixel_palette_groups};
  };
  std::vector<std::vector<uint64_t>> fresh;
  for (const Ask& q : asks)
    for (const Noted& before : befores) {
      // Afresh, no sample is asked of the pack twice: the pixel's own is taken as its first ask found it.
      pack.glyph_asks.clear();
      fresh.push_back(answer(q, before));
      for (size_t i = 0; i < pack.glyph_asks.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
          const PackFake::GlyphAsk &u = pack.glyph_asks[i], &v = pack.glyph_asks[j];
          EXPECT_FALSE(u.tag == v.tag && u.x == v.x && u.y == v.y && u.scale == v.scale) << "ask " << fresh.size() - 1;
        }
    }
  const size_t kinds = std::size(befores);
  EXPECT_EQ(fresh[2 * kinds][0], 0u) << "the phase the pack does not serve";
  EXPECT_NE(fresh[0][0], fresh[kinds][0]);
  EXPECT_NE(fresh[0][0], fresh[4 * kinds][0]) << "the scales";
  EXPECT_NE(fresh[0], fresh[1]) << "the notes made before";
  for (int32_t pass = 0; pass < 2; ++pass) {
    compose_layer_pass_begin();
    for (size_t i = 0; i < std::size(asks); ++i)
      for (size_t k = 0; k < kinds; ++k)
        EXPECT_EQ(answer(asks[i], befores[k]), fresh[i * kinds + k]) << "pass " << pass << " ask " << i << " notes " << k;
    compose_layer_pass_end();
  }
  pack.glyph_shape = nullptr;
  pack.glyph_serves = nullptr;
}
