// The startup screen kit over pictures made here: fitting (placement and bilinear samples), the
// head and portrait sheets with the crop, brightness, the title shimmer's arithmetic, the motion
// materials (regions, colour classes, the least count, the wave at a known time) and golden
// pictures of the panel, the frame, every button and item state and the title backdrop.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup_kit.h"
#include "support/golden_png.h"
#include "support/modern_pack_writer.h"

namespace {

constexpr uint32_t kKitUntouched = 0x00FF00FFu;

struct KitCanvas {
  std::vector<uint32_t> px = std::vector<uint32_t>(kMstartWidth * kMstartHeight, kKitUntouched);
  uint32_t* data() { return px.data(); }
  uint32_t at(int32_t x, int32_t y) const { return px[static_cast<size_t>(y) * kMstartWidth + x]; }
  // The bounding box of the pixels that were written.
  Rect painted() const {
    Rect r{kMstartWidth, kMstartHeight, 0, 0};
    for (int32_t y = 0; y < kMstartHeight; ++y)
      for (int32_t x = 0; x < kMstartWidth; ++x)
        if (at(x, y) != kKitUntouched)
          r = Rect{std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
    return r;
  }
  std::vector<uint32_t> crop(Rect r) const {
    std::vector<uint32_t> out;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) out.push_back(at(x, y));
    return out;
  }
};

// A picture owned by the test.
struct KitPicture {
  std::vector<uint32_t> px;
  StartupPicture pic{};
  KitPicture(int32_t w, int32_t h, uint32_t colour = 0xFF000000u) : px(static_cast<size_t>(w) * h, colour) {
    pic = StartupPicture{w, h, px.data()};
  }
  uint32_t& at(int32_t x, int32_t y) { return px[static_cast<size_t>(y) * pic.width + x]; }
};

void kit_expect_rect(Rect got, Rect want, const std::string& what) {
  EXPECT_EQ(got.x0, want.x0) << what;
  EXPECT_EQ(got.y0, want.y0) << what;
  EXPECT_EQ(got.x1, want.x1) << what;
  EXPECT_EQ(got.y1, want.y1) << what;
}

std::filesystem::path kit_golden(const std::string& name) {
  return std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden" / name;
}

// Block letters for the three startup atlases the kit writes with.
ModernPackTextAtlas kit_letters(int32_t line_height, int32_t cap) {
  return modern_pack_block_letters(cap, line_height, cap, cap);
}

class StartupKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    load(1, kit_letters(30, 22));
    load(2, kit_letters(22, 14));
    load(3, kit_letters(16, 10));
  }
  void TearDown() override {
    for (int32_t n = 1; n <= 3; ++n) mtext_atlas_free(mtext_startup_atlas(n));
  }
  static void load(int32_t n, const ModernPackTextAtlas& a) {
    ASSERT_EQ(mtext_atlas_load(mtext_startup_atlas(n), a.pixels.data(), a.width, a.height, a.json.data(), a.json.size()),
              0);
  }
};

// The art's whole-canvas pictures, made here: a menu background of soft bands, its dimmed copy, a tint
// table and a title of premultiplied letters with soft edges.
struct KitArt {
  KitPicture menu{kMstartWidth, kMstartHeight};
  KitPicture dimmed{kMstartWidth, kMstartHeight};
  KitPicture tint{256, 128};
  KitPicture title{kMstartWidth, kMstartHeight, 0};
  KitArt() {
    for (int32_t y = 0; y < kMstartHeight; ++y)
      for (int32_t x = 0; x < kMstartWidth; ++x) {
        const uint32_t r = 40 + (x * 60 / kMstartWidth), g = 50 + (y * 70 / kMstartHeight),
                       b = 70 + ((x + y) / 16 % 2) * 20;
        menu.at(x, y) = 0xFF000000u | r << 16 | g << 8 | b;
        dimmed.at(x, y) = (r * 3 / 5) << 16 | (g * 3 / 5) << 8 | (b * 3 / 5);
      }
    for (int32_t y = 0; y < 128; ++y)
      for (int32_t x = 0; x < 256; ++x)
        tint.at(x, y) = static_cast<uint32_t>(60 + x / 8) << 16 | static_cast<uint32_t>(50 + y / 4) << 8 | 40;
    // Four bars of gold lettering across the top, each with a soft left and right edge.
    for (int32_t bar = 0; bar < 4; ++bar)
      for (int32_t y = 150; y < 260; ++y)
        for (int32_t x = 200 + bar * 230; x < 400 + bar * 230; ++x) {
          const int32_t edge = std::min(x - (200 + bar * 230), 399 + bar * 230 - x);
          const uint32_t a = static_cast<uint32_t>(std::min(255, 40 + edge * 20));
          const uint32_t r = 230 * a / 255, g = (120 + (y - 150)) * a / 255, b = 60 * a / 255;
          title.at(x, y) = a << 24 | r << 16 | g << 8 | b;
        }
  }
};

// Every weight from below 0 to past 255, over colours whose channels take the ends and the middle, gives
// each channel's own (a * (255 - t) + b * t) / 255, or-ed in at its place (outside 0 to 255 a channel's
// value may spill into the next ones').
TEST(StartupKit, ALerpIsEachChannelsWeightedMean) {
  const uint32_t colours[] = {0x00000000u, 0xFFFFFFFFu, 0xFF000000u, 0x00FF00FFu, 0x12345678u,
                              0x9ABCDEF0u, 0x80808080u, 0x7F01FE80u, 0x01FF7FFEu};
  for (const uint32_t a : colours)
    for (const uint32_t b : colours)
      for (int32_t t = -3; t <= 258; ++t) {
        uint32_t want = 0;
        for (int32_t shift = 0; shift < 32; shift += 8) {
          const int32_t ca = static_cast<int32_t>(a >> shift & 0xFFu), cb = static_cast<int32_t>(b >> shift & 0xFFu);
          want |= static_cast<uint32_t>((ca * (255 - t) + cb * t) / 255) << shift;
        }
        ASSERT_EQ(art_lerp_colour(a, b, t), want) << std::hex << a << " " << b << std::dec << " at " << t;
      }
}

TEST(StartupKit, BlendsAndSamples) {
  EXPECT_EQ(art_lerp_colour(0xFF000000u, 0x00FFFFFFu, 128), 0x7F808080u);
  EXPECT_EQ(art_blend_rgb(0xFF000000u, 0x00FFFFFFu, 128), 0x00808080u);
  EXPECT_EQ(art_lerp_colour(0x12345678u, 0x9ABCDEF0u, 0), 0x12345678u);
  EXPECT_EQ(art_lerp_colour(0x12345678u, 0x9ABCDEF0u, 255), 0x9ABCDEF0u);
  KitPicture two(2, 2);
  two.at(1, 0) = 0xFFFFFFFFu;
  two.at(0, 1) = 0xFF0000FFu;
  EXPECT_EQ(art_sample(two.pic, -3.0, -3.0), 0xFF000000u) << "clamped to the first pixel";
  EXPECT_EQ(art_sample(two.pic, 9.0, 0.0), 0xFFFFFFFFu) << "the last column has no right neighbour";
  EXPECT_EQ(art_sample(two.pic, 0.5, 0.0), 0xFF7F7F7Fu);
  EXPECT_EQ(art_sample(two.pic, 0.0, 0.5), 0xFF00007Fu);
  EXPECT_EQ(art_sample(StartupPicture{}, 0.0, 0.0), 0u);
}

// Where a fitted picture lands: centred on the side with room to spare, the scaled side exact.
TEST(StartupKit, FittedPicturesAreCentredAndClipped) {
  struct FitCase {
    int32_t w, h;
    Rect source, destination;
    Rect painted;
  };
  const std::vector<FitCase> cases = {
      {100, 50, {0, 0, 100, 50}, {0, 0, 200, 200}, {0, 50, 200, 150}},
      {50, 100, {0, 0, 50, 100}, {100, 100, 300, 300}, {150, 100, 250, 300}},
      {303, 337, {0, 0, 303, 337}, {104, 232, 427, 599}, {104, 235, 427, 594}},
      {64, 64, {16, 16, 48, 48}, {10, 20, 74, 84}, {10, 20, 74, 84}},
      {100, 50, {0, 0, 100, 50}, {1180, -50, 1380, 150}, {1180, 0, 1280, 100}},
  };
  for (const auto& c : cases) {
    KitPicture p(c.w, c.h, 0xFF336699u);
    KitCanvas canvas;
    mstart_fit_picture(canvas.data(), p.pic, c.source, c.destination);
    kit_expect_rect(canvas.painted(), c.painted, std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(canvas.at(c.painted.x0, c.painted.y0), 0x336699u) << "top byte cleared";
  }
  // Samples at pixel centres: a black and a white pixel doubled give two pure and two mixed columns.
  KitPicture pair(2, 1);
  pair.at(1, 0) = 0xFFFFFFFFu;
  KitCanvas canvas;
  mstart_fit_picture(canvas.data(), pair.pic, Rect{0, 0, 2, 1}, Rect{0, 0, 4, 2});
  EXPECT_EQ(canvas.at(0, 0), 0x000000u);
  EXPECT_EQ(canvas.at(1, 0), 0x3F3F3Fu);
  EXPECT_EQ(canvas.at(2, 1), 0xBFBFBFu);
  EXPECT_EQ(canvas.at(3, 1), 0xFFFFFFu);
  KitCanvas untouched;
  mstart_fit_picture(untouched.data(), StartupPicture{}, Rect{0, 0, 2, 1}, Rect{0, 0, 4, 2});
  mstart_fit_picture(untouched.data(), pair.pic, Rect{0, 0, 0, 1}, Rect{0, 0, 4, 2});
  EXPECT_EQ(untouched.painted().x1, 0);
}

// The sheets: which cell a tribe or a difficulty takes, and the crop that keeps a portrait's face.
TEST(StartupKit, HeadsAndPortraitsComeFromTheirCells) {
  struct CellCase {
    int32_t tribe;
    Rect cell;
  };
  const std::vector<CellCase> cells = {
      {1, {2, 2, 306, 339}},          {5, {1231, 2, 1534, 339}},     {9, {617, 344, 920, 667}},
      {15, {924, 672, 1226, 1022}},   {0, {1231, 672, 1534, 1022}},  {8, {1231, 672, 1534, 1022}},
      {-4, {1231, 672, 1534, 1022}},  {6, {2, 344, 306, 667}},
  };
  for (const auto& c : cells) kit_expect_rect(mstart_portrait_rect(c.tribe), c.cell, "tribe " + std::to_string(c.tribe));
  kit_expect_rect(mstart_head_rect(3), Rect{410, 480, 664, 720}, "head 3");
  const Rect no_head = mstart_head_rect(5);
  EXPECT_TRUE(host_rect_empty(&no_head));

  // A sheet whose every pixel says where it is, so that two draws agree only from the same source.
  KitPicture sheet(1536, 1024);
  for (int32_t y = 0; y < 1024; ++y)
    for (int32_t x = 0; x < 1536; ++x)
      sheet.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x / 6) << 16 | static_cast<uint32_t>(y / 4) << 8 |
                       static_cast<uint32_t>((x + y) & 0xFF);
  struct CropCase {
    int32_t tribe;
    Rect destination;
    int32_t crop;
    Rect source;
  };
  // Cell 1 is 304 x 337: a wide box keeps 152 rows moved down a quarter of the 185 cut; a tall one
  // keeps 168 columns moved right half of the 136 cut; without the crop the whole cell.
  const std::vector<CropCase> crops = {
      {1, {100, 100, 300, 200}, 1, {2, 48, 306, 200}},
      {1, {100, 100, 200, 300}, 1, {70, 2, 238, 339}},
      {8, {100, 100, 200, 300}, 0, {1231, 672, 1534, 1022}},
  };
  for (const auto& c : crops) {
    KitCanvas got, want;
    mstart_portrait(got.data(), sheet.pic, c.tribe, c.destination, c.crop);
    mstart_fit_picture(want.data(), sheet.pic, c.source, c.destination);
    EXPECT_TRUE(got.px == want.px) << "tribe " << c.tribe << " crop " << c.crop;
    EXPECT_NE(got.painted().x1, 0);
  }
  KitCanvas head, want;
  mstart_head(head.data(), sheet.pic, 2, Rect{800, 100, 1000, 300});
  mstart_fit_picture(want.data(), sheet.pic, Rect{120, 330, 375, 564}, Rect{800, 100, 1000, 300});
  EXPECT_TRUE(head.px == want.px);
  KitCanvas none;
  mstart_head(none.data(), sheet.pic, 5, Rect{800, 100, 1000, 300});
  EXPECT_EQ(none.painted().x1, 0);
}

TEST(StartupKit, ShapesClipToTheCanvas) {
  KitCanvas c;
  mstart_box(c.data(), Rect{-5, -5, 3, 4}, 0x111111, 0x222222);
  EXPECT_EQ(c.at(0, 0), 0x111111u) << "the border lies off the canvas";
  EXPECT_EQ(c.at(2, 0), 0x222222u);
  EXPECT_EQ(c.at(0, 3), 0x222222u);
  mstart_outline(c.data(), Rect{10, 10, 14, 13}, 0x333333);
  EXPECT_EQ(c.at(13, 12), 0x333333u);
  EXPECT_EQ(c.at(12, 11), kKitUntouched);
  mstart_line(c.data(), 20, 5, 0, 8, 0x444444);   // vertical, rows 5..7
  mstart_line(c.data(), 30, 9, 33, 9, 0x555555);  // horizontal, columns 30..32
  EXPECT_EQ(c.at(20, 7), 0x444444u);
  EXPECT_EQ(c.at(20, 8), kKitUntouched);
  EXPECT_EQ(c.at(32, 9), 0x555555u);
  EXPECT_EQ(c.at(33, 9), kKitUntouched);
  mstart_box(c.data(), Rect{1270, 790, 1400, 900}, 0x666666, 0x777777);
  EXPECT_EQ(c.at(1279, 799), 0x666666u);
  EXPECT_EQ(c.at(1270, 799), 0x777777u);
}

TEST(StartupKit, BrightnessScalesEveryChannel) {
  KitPicture p(kMstartWidth, kMstartHeight, 0xFFC86432u);
  p.at(7, 9) = 0xFF285078u;
  struct LevelCase {
    int32_t level;
    uint32_t first, other;
  };
  const std::vector<LevelCase> cases = {
      {40, 0xC86432u, 0x285078u}, {20, 0x643219u, 0x14283Cu}, {1, 0x050201u, 0x010203u}, {0, 0, 0},
      // Levels outside 0..40 are held to it, so that no channel spills into its neighbour.
      {55, 0xC86432u, 0x285078u}, {-3, 0, 0}};
  for (const auto& c : cases) {
    KitCanvas canvas;
    mstart_brightness(canvas.data(), p.pic, c.level);
    EXPECT_EQ(canvas.at(0, 0), c.first) << c.level;
    EXPECT_EQ(canvas.at(7, 9), c.other) << c.level;
    EXPECT_EQ(canvas.at(1279, 799), c.first) << c.level;
  }
}

// The shimmer at 0 ms moves nothing; at 1000 ms the phase is 5, which pushes the wave up for one
// colour and down (and below 0) for another; the shift and the column limit hold.
TEST(StartupKit, TitleShimmerMovesTheLettering) {
  KitPicture title(kMstartWidth, kMstartHeight, 0);
  title.at(5, 23) = 200u << 24 | 200u << 16 | 100u << 8 | 50u;
  title.at(9, 23) = 255u << 24 | 32u << 16 | 5u << 8 | 5u;
  title.at(5, 10) = 0xFFFFFFFFu;  // shifted off the canvas
  title.at(700, 40) = 0xFFFFFFFFu;  // beyond the width
  struct ShimmerCase {
    uint32_t time_ms;
    uint32_t warm, cool;
  };
  const std::vector<ShimmerCase> cases = {{0, 0xDD7947u, 0x200505u}, {1000, 0xDD804Au, 0x160000u}};
  for (const auto& c : cases) {
    KitCanvas canvas;
    std::fill(canvas.px.begin(), canvas.px.end(), 0x646464u);
    mstart_title_shimmer(canvas.data(), title.pic, -23, 600, c.time_ms);
    EXPECT_EQ(canvas.at(5, 0), c.warm) << c.time_ms;
    EXPECT_EQ(canvas.at(9, 0), c.cool) << c.time_ms;
    EXPECT_EQ(canvas.at(700, 17), 0x646464u);
    EXPECT_EQ(canvas.at(6, 0), 0x646464u) << "a transparent pixel leaves the canvas alone";
  }
}

TEST(StartupKit, ColourClassesAtTheirEdges) {
  // Each colour left out fails one condition by one step; the first Birth picture's class 0 each way.
  struct ClassCase {
    int32_t colour_class;
    std::vector<uint32_t> in, out;
  };
  const std::vector<ClassCase> cases = {
      {0, {0x2A2329, 0x3C1420}, {0x291E28, 0x2A242A, 0x2A1E23, 0x3C141F}},
      {1, {0x3E3129}, {0x3E3229, 0x3E312A}},
      {2, {0x291937}, {0x2A1A37, 0x291837}},
      {3, {0x1D211B}, {0x1E211B, 0x1D211C}},
      {4, {0x49A564}, {0x49A664, 0x486464}},
      {5, {0x821E1E, 0x281E1E}, {0x831E1E, 0x282900, 0x281D1D}},
      {6, {}, {0x808080}},
  };
  for (const auto& c : cases) {
    for (const uint32_t rgb : c.in) EXPECT_EQ(mstart_colour_class(c.colour_class, rgb), 1) << c.colour_class << " " << rgb;
    for (const uint32_t rgb : c.out) EXPECT_EQ(mstart_colour_class(c.colour_class, rgb), 0) << c.colour_class << " " << rgb;
  }
  int32_t count = 0;
  EXPECT_NE(mstart_motion_regions(7, &count), nullptr);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(mstart_motion_regions(8, &count), nullptr);
  EXPECT_EQ(count, 0);
}

// A picture of one violet (class 0) everywhere: the first Birth picture's regions 0 and 2 take it.
struct KitMotion {
  std::vector<uint32_t> picture = std::vector<uint32_t>(kMstartWidth * kMstartHeight, 0xFF78286Eu);
  MotionMaterial material{};
  ~KitMotion() { mstart_motion_free(&material); }
  const MotionEntry* entry_at(int32_t x, int32_t y) const {
    for (uint32_t i = 0; i < material.count; ++i)
      if (material.entries[i].index == static_cast<uint32_t>(y * kMstartWidth + x)) return &material.entries[i];
    return nullptr;
  }
};

TEST(StartupKit, MotionTakesTheSmallestRegionThatAccepts) {
  KitMotion m;
  ASSERT_EQ(mstart_motion_build(m.picture.data(), 0, 0, &m.material), 0);
  EXPECT_EQ(m.material.ready, 1);
  EXPECT_EQ(m.material.picture, 0);
  EXPECT_EQ(m.material.region_count, 3);
  // (640, 300) lies in regions 0 and 2, (640, 500) in 2 alone; region 1 wants light colours.
  ASSERT_NE(m.entry_at(640, 300), nullptr);
  EXPECT_EQ(m.entry_at(640, 300)->region, 0);
  ASSERT_NE(m.entry_at(640, 500), nullptr);
  EXPECT_EQ(m.entry_at(640, 500)->region, 2);
  EXPECT_EQ(m.entry_at(100, 100), nullptr);
  // Luma 71: strength 183, and the phase counts x / 9, luma / 13 and y / 7.
  const MotionEntry* e = m.entry_at(135, 203);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->strength, 183);
  EXPECT_EQ(e->phase, 0);
  EXPECT_EQ(e->base, 0x78286Eu);
  EXPECT_EQ(m.entry_at(144, 203)->phase, 1);
  // The whole of region 0 (x 128..1151, y 168..447) and the rest of region 2 (x 192..1177, y 216..567).
  EXPECT_EQ(m.material.count, 1024u * 280u + 986u * 352u - (1151u - 192u + 1u) * (447u - 216u + 1u));
  EXPECT_EQ(mstart_motion_build(m.picture.data(), 0, 0, &m.material), -1) << "already built";

  KitMotion panorama;
  ASSERT_EQ(mstart_motion_build(panorama.picture.data(), 0, 1, &panorama.material), 0);
  EXPECT_EQ(panorama.material.region_count, 1);
  EXPECT_EQ(panorama.material.count, 1024u * 280u);
  EXPECT_EQ(panorama.entry_at(640, 500), nullptr);

  MotionMaterial refused{};
  EXPECT_EQ(mstart_motion_build(nullptr, 0, 0, &refused), -1);
  EXPECT_EQ(mstart_motion_build(m.picture.data(), 8, 0, &refused), -1);
  EXPECT_EQ(mstart_motion_build(m.picture.data(), -1, 0, &refused), -1);
  EXPECT_EQ(refused.entries, nullptr);
}

TEST(StartupKit, MotionNeedsThirtyTwoPixels) {
  for (const int32_t qualifying : {31, 32}) {
    KitMotion m;
    std::fill(m.picture.begin(), m.picture.end(), 0xFF000000u);
    for (int32_t i = 0; i < qualifying; ++i) m.picture[300 * kMstartWidth + 400 + i] = 0xFF78286Eu;
    const int32_t built = mstart_motion_build(m.picture.data(), 0, 0, &m.material);
    EXPECT_EQ(built, qualifying == 31 ? -1 : 0);
    EXPECT_EQ(m.material.count, qualifying == 31 ? 0u : 32u);
    EXPECT_EQ(m.material.ready, qualifying == 31 ? 0 : 1);
    EXPECT_EQ(m.material.entries == nullptr, qualifying == 31);
  }
}

TEST(StartupKit, MotionWaveAtKnownTimes) {
  // Colours of every class over the second Birth picture, so that all its regions hold entries.
  KitMotion m;
  const uint32_t colours[] = {0x78286E, 0x8C5A3C, 0x304070, 0x305A28, 0xA0A0B0, 0x96645F};
  for (int32_t y = 0; y < kMstartHeight; ++y)
    for (int32_t x = 0; x < kMstartWidth; ++x) m.picture[y * kMstartWidth + x] = 0xFF000000u | colours[(x / 3 + y) % 6];
  ASSERT_EQ(mstart_motion_build(m.picture.data(), 1, 0, &m.material), 0);
  KitCanvas still;
  ASSERT_EQ(mstart_motion_draw(&m.material, 0, 40, still.data()), 0);
  for (uint32_t i = 0; i < m.material.count; ++i)
    ASSERT_EQ(still.px[m.material.entries[i].index], m.material.entries[i].base) << i;
  for (int32_t r = 0; r < 7; ++r) {
    bool seen = false;
    for (uint32_t i = 0; i < m.material.count && !seen; ++i) seen = m.material.entries[i].region == r;
    EXPECT_TRUE(seen) << "region " << r;
  }

  // 200 ms: u 14, one step along the first picture's region 0 (speed 14, period 7); phase 0 moves by
  // tri(1) x 32 / 3 = 10 of 32: (+9, +2, +7) at strength 183, then half brightness.
  KitMotion first;
  ASSERT_EQ(mstart_motion_build(first.picture.data(), 0, 0, &first.material), 0);
  KitCanvas moved;
  ASSERT_EQ(mstart_motion_draw(&first.material, 200, 20, moved.data()), 0);
  EXPECT_EQ(moved.at(135, 203), 0x3F1439u);
  EXPECT_EQ(moved.at(100, 100), kKitUntouched);
  // Phases 2 and 4 at full brightness: the wave's top (tri(3) = 3) gives 11 of 32, and on its way down -11,
  // each offset and each strength product truncated toward 0.
  ASSERT_EQ(mstart_motion_draw(&first.material, 200, 40, moved.data()), 0);
  EXPECT_EQ(first.entry_at(135, 168)->phase, 2);
  EXPECT_EQ(moved.at(135, 168), 0x7F2973u);
  EXPECT_EQ(first.entry_at(135, 182)->phase, 4);
  EXPECT_EQ(moved.at(135, 182), 0x712769u);
  // 19,980 ms: u 1400, shift 2 (21 of 32); 4,000,000,000 ms: u 280,400,000, shift 3, the whole swing.
  ASSERT_EQ(mstart_motion_draw(&first.material, 19'980, 40, moved.data()), 0);
  EXPECT_EQ(moved.at(135, 203), 0x852B78u);
  ASSERT_EQ(mstart_motion_draw(&first.material, 4'000'000'000u, 40, moved.data()), 0);
  EXPECT_EQ(moved.at(135, 203), 0x8D2D7Eu);
  // 199 ms is still u 13: no step yet.
  ASSERT_EQ(mstart_motion_draw(&first.material, 199, 40, moved.data()), 0);
  EXPECT_EQ(moved.at(135, 203), 0x78286Eu);

  EXPECT_EQ(mstart_motion_draw(nullptr, 0, 40, moved.data()), -1);
  EXPECT_EQ(mstart_motion_draw(&first.material, 0, 41, moved.data()), -1);
  EXPECT_EQ(mstart_motion_draw(&first.material, 0, -1, moved.data()), -1);
  MotionMaterial not_ready{};
  EXPECT_EQ(mstart_motion_draw(&not_ready, 0, 40, moved.data()), -1);
  mstart_motion_free(&first.material);
  EXPECT_EQ(first.material.entries, nullptr);
  EXPECT_EQ(first.material.ready, 0);
  EXPECT_EQ(mstart_motion_draw(&first.material, 0, 40, moved.data()), -1);
}

TEST_F(StartupKitTest, ButtonStatesChooseBorderAndFill) {
  struct ButtonCase {
    int32_t enabled;
    bool with_pointer;
    StartupPointer pointer;
    uint32_t border, fill;
    const char* what;
  };
  const std::vector<ButtonCase> cases = {
      {1, false, {}, kMstartGold, kMstartFill, "no pointer record"},
      {1, true, {10, 10, -1, 0, 0, 1}, kMstartGold, kMstartFill, "pointer elsewhere"},
      {1, true, {1000, 680, -1, 0, 0, 1}, kMstartGold, kMstartOver, "pointer over"},
      {0, true, {1000, 680, -1, 0, 0, 1}, kMstartGrey, kMstartFill, "disabled under the pointer"},
      {1, true, {10, 10, -1, 3, 0, 1}, kMstartPressed, kMstartFill, "pressed, pointer outside"},
      {1, true, {1000, 680, -1, 3, 1, 1}, kMstartPressed, kMstartSelected, "pressed, pointer inside"},
      {1, true, {1000, 680, -1, 2, 1, 1}, kMstartGold, kMstartOver, "another button pressed"},
  };
  for (const auto& c : cases) {
    KitCanvas canvas;
    mstart_button(canvas.data(), 3, "", c.enabled, c.with_pointer ? &c.pointer : nullptr);
    kit_expect_rect(canvas.painted(), Rect{934, 661, 1094, 703}, c.what);
    EXPECT_EQ(canvas.at(934, 661), c.border) << c.what;
    EXPECT_EQ(canvas.at(1093, 702), c.border) << c.what;
    EXPECT_EQ(canvas.at(1000, 680), c.fill) << c.what;
  }
  KitCanvas none;
  mstart_button(none.data(), 4, "OK", 1, nullptr);
  EXPECT_EQ(none.painted().x1, 0);
}

TEST_F(StartupKitTest, ItemStatesChooseBorderAndFill) {
  struct ItemCase {
    int32_t highlighted, over, pressed, focused;
    uint32_t border, fill;
  };
  const std::vector<ItemCase> cases = {
      {1, 0, 0, 0, kMstartSelected, kMstartSelected}, {0, 1, 0, 0, kMstartOver, kMstartOver},
      {0, 0, 1, 0, kMstartOver, kMstartFill},         {1, 1, 1, 0, kMstartSelected, kMstartFill},
      {1, 0, 0, 1, kMstartGold, kMstartSelected},     {0, 0, 0, 1, kMstartGold, kMstartFill},
  };
  const Rect r{700, 300, 1100, 340};
  for (const auto& c : cases) {
    KitCanvas canvas;
    mstart_item(canvas.data(), r, "", c.highlighted, c.over, c.pressed, c.focused, 0);
    const std::string what = std::to_string(c.highlighted) + std::to_string(c.over) + std::to_string(c.pressed) +
                             std::to_string(c.focused);
    EXPECT_EQ(canvas.at(700, 300), c.border) << what;
    EXPECT_EQ(canvas.at(1099, 339), c.border) << what;
    EXPECT_EQ(canvas.at(705, 305), c.fill) << what;
  }
  // Without a state only the text: at left + 14, one pixel on while pressed.
  KitCanvas plain, pressed;
  mstart_item(plain.data(), r, "Ab", 0, 0, 0, 0, 0);
  EXPECT_EQ(plain.painted().x0, 714);
  mstart_item(pressed.data(), r, "Ab", 0, 0, 1, 0, 0);
  int32_t first_text_row = -1;
  for (int32_t y = r.y0; y < r.y1 && first_text_row < 0; ++y)
    if (pressed.at(715, y) == kMstartText) first_text_row = y;
  int32_t plain_row = -1;
  for (int32_t y = r.y0; y < r.y1 && plain_row < 0; ++y)
    if (plain.at(714, y) == kMstartText) plain_row = y;
  EXPECT_EQ(first_text_row, plain_row + 1);
}

TEST_F(StartupKitTest, PageTitleTakesTheSmallerAtlasWhenPromptsDoNotFit) {
  KitCanvas large, small;
  mstart_page_title(large.data(), "Pick", 1);
  mstart_page_title(small.data(), "Pick", 2);
  const Rect a = large.painted(), b = small.painted();
  EXPECT_EQ(a.x0, 714);
  EXPECT_EQ(a.y0, 124);  // atlas 1: 30-row lines, 22-row capitals
  EXPECT_EQ(b.y0, 124);  // atlas 2: 22-row lines, 14-row capitals
  EXPECT_EQ(a.y1 - a.y0, 22);
  EXPECT_EQ(b.y1 - b.y0, 14);
}

// For a developer's eye: a panel over the dimmed background and a framed picture over the tint.
TEST_F(StartupKitTest, GoldenPanelAndFrame) {
  KitArt art;
  KitCanvas canvas;
  mstart_brightness(canvas.data(), art.menu.pic, 40);
  mstart_panel(canvas.data(), art.dimmed.pic, Rect{694, 102, 1114, 715});
  mstart_page_title(canvas.data(), "Pick your Tribe...", 1);
  KitPicture slots(160, 120);
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 160; ++x)
      slots.at(x, y) = 0xFF000000u | static_cast<uint32_t>(80 + x) << 16 | static_cast<uint32_t>(40 + y) << 8 |
                       static_cast<uint32_t>((x / 20 + y / 20) % 2 ? 180 : 90);
  mstart_framed_picture(canvas.data(), art.tint.pic, slots.pic);
  const Rect panel{688, 96, 1120, 721}, frame{90, 218, 440, 612};
  expect_golden_png(kit_golden("startup_kit_panel.png"), canvas.crop(panel).data(), panel.x1 - panel.x0,
                    panel.y1 - panel.y0);
  expect_golden_png(kit_golden("startup_kit_frame.png"), canvas.crop(frame).data(), frame.x1 - frame.x0,
                    frame.y1 - frame.y0);
  EXPECT_EQ(canvas.at(97, 225), kMstartGold);
  EXPECT_EQ(canvas.at(100, 228), art.tint.at(100, 228 % 128));
  EXPECT_EQ(canvas.at(700, 110), art.dimmed.at(700, 110));
}

// Every button state of the three kinds in a row each, every item state below, cut out of canvases
// drawn over the dimmed background and put side by side.
TEST_F(StartupKitTest, GoldenButtonsAndItems) {
  KitArt art;
  struct Look {
    int32_t enabled;
    bool pointer;
    int32_t over, pressed, inside;
  };
  const std::vector<Look> looks = {
      {1, false, 0, 0, 0}, {1, true, 1, 0, 0}, {1, true, 0, 1, 0}, {1, true, 1, 1, 1}, {0, true, 1, 0, 0}};
  const char* texts[4] = {nullptr, "OK", "Go Back", "OK"};
  constexpr int32_t kCellW = 170, kCellH = 52;
  const int32_t sheet_w = kCellW * static_cast<int32_t>(looks.size());
  const int32_t sheet_h = kCellH * 3 + 7 * 48;
  std::vector<uint32_t> sheet(static_cast<size_t>(sheet_w) * sheet_h, 0);
  auto paste = [&](const KitCanvas& c, Rect from, int32_t to_x, int32_t to_y) {
    for (int32_t y = from.y0; y < from.y1; ++y)
      for (int32_t x = from.x0; x < from.x1; ++x)
        sheet[static_cast<size_t>(to_y + y - from.y0) * sheet_w + to_x + x - from.x0] = c.at(x, y);
  };
  for (int32_t kind = 1; kind <= 3; ++kind)
    for (size_t i = 0; i < looks.size(); ++i) {
      const Look& l = looks[i];
      const Rect r = mstart_button_rect(kind);
      const StartupPointer pointer{l.over ? r.x0 + 20 : 5, l.over ? r.y0 + 10 : 5, -1, l.pressed ? kind : 0, l.inside, 1};
      KitCanvas c;
      mstart_brightness(c.data(), art.dimmed.pic, 40);
      mstart_button(c.data(), kind, texts[kind], l.enabled, l.pointer ? &pointer : nullptr);
      const int32_t w = r.x1 - r.x0 + 10, h = r.y1 - r.y0 + 10;
      paste(c, Rect{r.x0 - 5, r.y0 - 5, r.x0 - 5 + std::min(w, kCellW), r.y0 - 5 + std::min(h, kCellH)},
            static_cast<int32_t>(i) * kCellW, (kind - 1) * kCellH);
    }
  struct ItemLook {
    int32_t highlighted, over, pressed, focused, small;
  };
  const std::vector<ItemLook> items = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 0, 1, 0, 0},
                                       {1, 0, 0, 1, 0}, {0, 0, 0, 1, 0}, {1, 0, 0, 0, 1}};
  for (size_t i = 0; i < items.size(); ++i) {
    const ItemLook& l = items[i];
    KitCanvas c;
    mstart_brightness(c.data(), art.dimmed.pic, 40);
    const Rect r{30, 300, 30 + sheet_w - 20, 340};
    mstart_item(c.data(), r, "Chieftain (easiest)", l.highlighted, l.over, l.pressed, l.focused, l.small);
    paste(c, Rect{20, 296, 20 + sheet_w, 344}, 0, kCellH * 3 + static_cast<int32_t>(i) * 48);
  }
  expect_golden_png(kit_golden("startup_kit_controls.png"), sheet.data(), sheet_w, sheet_h);
}

TEST_F(StartupKitTest, GoldenTitleBackdrop) {
  KitArt art;
  KitCanvas canvas;
  mstart_title_backdrop(canvas.data(), art.menu.pic, art.title.pic, art.dimmed.pic);
  EXPECT_EQ(canvas.at(460, 490), kMstartGold);
  EXPECT_EQ(canvas.at(500, 600), art.dimmed.at(500, 600));
  EXPECT_EQ(canvas.at(100, 700), art.menu.at(100, 700) & 0xFFFFFFu);
  expect_golden_png(kit_golden("startup_kit_backdrop.png"), canvas.data(), kMstartWidth, kMstartHeight);
}

}  // namespace
