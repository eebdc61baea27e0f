// The colour routines and the palette-use note the layers share.
#include <gtest/gtest.h>

#include <vector>

#include "modern/compose/compose_colour.h"
#include "modern/compose/compose_reuse.h"
#include "modern/compose/compose_thread.h"

// The sample's top byte is its alpha, and each wanted result has a zero top byte. In the add row,
// 0x80FF8000 over 0x00F01010 gives red 0xF0 + 0x80, capped at 0xFF, and green 0x10 + 0x80 x 128 /
// 255 = 0x50.
TEST(ComposeColour, BlendModes) {
  struct Case {
    uint32_t sample, colour;
    int32_t mode;
    uint32_t want;
    const char* what;
  } cases[] = {
      {0x00000000, 0x00806040, 3, 0x00806040, "multiply, alpha 0: unchanged"},
      {0xFFFFFFFF, 0x00806040, 3, 0x00806040, "multiply by white: unchanged"},
      {0xFF000000, 0x00806040, 3, 0x00000000, "multiply by black: black"},
      {0xFF808080, 0x00FF4000, 3, 0x00802000, "multiply by grey halves, rounded"},
      {0x80FF0000, 0x00000000, 3, 0x00000000, "multiply leaves black black"},
      {0xFF808080, 0x00030303, 3, 0x00020202, "multiply rounds to nearest"},
      {0x80123456, 0x00ABCDEF, 1, 0x00123456, "opaque takes the sample"},
      {0x80FF8000, 0x00F01010, 2, 0x00FF5010, "add by alpha, capped"},
      {0xFF123456, 0x00ABCDEF, 0, 0x00123456, "normal at 255 is the sample"},
      {0x80FF0000, 0x000000FF, 0, 0x0080007F, "normal blends by alpha"},
      {0x00FFFFFF, 0x00102030, 7, 0x00102030, "an unknown mode is normal"},
  };
  for (const Case& c : cases) EXPECT_EQ(compose_blend(c.sample, c.colour, c.mode), c.want) << c.what;
}

TEST(ComposeColour, MixAndFade) {
  EXPECT_EQ(compose_mix_rgb(0x00000000, 0x00FFFFFF, 0), 0x00000000u);
  EXPECT_EQ(compose_mix_rgb(0x00000000, 0x00FFFFFF, 255), 0x00FFFFFFu);
  // The weight counts towards the second colour out of 255: red keeps 255 x 127 / 255 = 0x7F and
  // blue gets 0x80.
  EXPECT_EQ(compose_mix_rgb(0x00FF0000, 0x000000FF, 128), 0x007F0080u);
  EXPECT_EQ(compose_fade(0x00FFFFFF), 0x00BDBDBDu) << "189 per channel";
  EXPECT_EQ(compose_fade(0xAB000000), 0xAB000000u) << "the top byte stays";
  // L = (77 x 255) >> 8 = 76: red from 216 L + 40 x 255, green and blue from 216 L alone.
  EXPECT_EQ(compose_fade(0x00FF0000), 0x004C3030u);
}

TEST(ComposeColour, PaletteUseNotes) {
  ComposeThreadState& st = compose_thread();
  // The notes add up in the thread's state, so the counts below hold only from a cleared one.
  st = ComposeThreadState{};
  compose_note_palette_use(5);
  // Noting the same entry again must not raise the count: at 1, the single entry used is still
  // known.
  compose_note_palette_use(5);
  EXPECT_EQ(st.pixel_palette_dep, 1);
  EXPECT_EQ(st.pixel_palette_entry, 5);
  compose_note_palette_use(6);
  EXPECT_EQ(st.pixel_palette_dep, 2);
  EXPECT_EQ(st.pixel_palette_groups, 1u);
  // 256 is one past the last palette entry and stands for no single one, so it sets every group's
  // bit.
  compose_note_palette_use(256);
  EXPECT_EQ(st.pixel_palette_groups, 0xFFFFFFFFu);
  st = ComposeThreadState{};
}

// The span blend gives compose_blend's every channel on both of its paths, the vector one's eight
// pixels at a time and its tail alike: extreme and random samples over random colours, each mode.
TEST(ComposeColour, SpanBlendOnEitherPathIsTheBlendOfEachPixel) {
  // 64 full groups of eight pixels and a tail of five, so the vector path has to run both its
  // parts.
  constexpr int32_t kCount = 8 * 64 + 5;
  std::vector<uint32_t> samples(kCount), colours(kCount);
  uint32_t seed = 12345;
  // The fixed seed makes every run use the same pixels. The comma steps the seed first, then
  // returns it rotated right by a byte.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8 | (seed << 24); };
  constexpr uint32_t kEdges[] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0x00FFFFFF, 0x80FF00FF, 0x01FFFFFF, 0xFE010101};
  for (int32_t i = 0; i < kCount; ++i) {
    // The first 49 pixels pair each edge value with each other one: pixel 9 blends sample
    // 0xFF000000 (9 % 7 = 2) over colour 0xFFFFFFFF (9 / 7 = 1).
    samples[size_t(i)] = i < 7 * 7 ? kEdges[i % 7] : next();
    colours[size_t(i)] = i < 7 * 7 ? kEdges[i / 7] : next();
  }
  for (bool vector : {false, true}) {
    const bool vector_in_use = compose_blend_select_accelerated(vector);
    if (vector && !vector_in_use) continue;  // the processor has no AVX2: the plain path was tested
    for (int32_t mode : {kComposeBlendNormal, kComposeBlendOpaque, kComposeBlendAdd, kComposeBlendMultiply, 7}) {
      // The filler makes a pixel that the span left unwritten show up as a mismatch.
      std::vector<uint32_t> out(kCount, 0xDEADBEEF);
      compose_blend_span(samples.data(), colours.data(), out.data(), kCount, mode);
      for (int32_t i = 0; i < kCount; ++i)
        ASSERT_EQ(out[size_t(i)], compose_blend(samples[size_t(i)], colours[size_t(i)], mode))
            << "vector " << vector << ", mode " << mode << ", pixel " << i;
    }
  }
  // The chosen path outlasts this test, so the vector one is selected again for whatever runs
  // next.
  compose_blend_select_accelerated(true);
}
