// The zoom layer in SNES art over a synthetic record of the SNES presentation: a 2560 x 1600
// gradient for the world and a patch of one index at the map window's size. Its pixels, the wait
// for a patch of the right size, the redraws a moved patch or a new world asks for and the
// palette generation.
#include <cstring>
#include <vector>

#include "zoom/zoom_routines.h"
#include "zoom/zoom_state.h"
#include "zoom_layer_scene.h"

namespace {

constexpr uint8_t kSnesPatch = 0xF3, kSnesFill = 0x0B;

uint8_t snes_gradient(int64_t x, int64_t y) { return static_cast<uint8_t>((x / 10 + y / 7) & 0xFF); }

class ZoomLayerSnes : public ZoomLayerScene {
 public:
  void SetUp() override {
    ZoomLayerScene::SetUp();
    world_picture.resize(size_t(2560) * 1600);
    for (int64_t y = 0; y < 1600; ++y)
      for (int64_t x = 0; x < 2560; ++x) world_picture[size_t(y * 2560 + x)] = snes_gradient(x, y);
    patch.assign(size_t(480) * 416, kSnesPatch);
    for (int32_t i = 0; i < 256; ++i) colours[i] = 0x010101u * uint32_t(i);
    record = ZoomSnesArt{patch.data(), 400, 200, 480, 416, world_picture.data(), colours, 1, kSnesFill, {}};
    zoom_layer().forced_art = kZoomArtSnes;
    zoom_snes_art(&record);
  }
  void TearDown() override {
    zoom_snes_art(nullptr);
    ZoomLayerScene::TearDown();
  }
  // Every buffer pixel equals the SNES art at its world point.
  int32_t wrong_pixels() const {
    const ZoomLayerState& z = zoom_layer();
    const ZoomLayerMapping& m = z.mapping;
    int32_t wrong = 0;
    for (int32_t y = z.buffer_rect.y0; y < z.buffer_rect.y1; ++y)
      for (int32_t x = z.buffer_rect.x0; x < z.buffer_rect.x1; ++x) {
        const int32_t wx = m.columns[x - m.left] + m.origin_x, wy = m.rows[y - m.top] + m.origin_y;
        wrong += buffer_at(x, y) != zoom_snes_pixel(wx, wy) ? 1 : 0;
      }
    return wrong;
  }
  std::vector<uint8_t> world_picture, patch;
  uint32_t colours[256];
  ZoomSnesArt record{};
};

TEST_F(ZoomLayerSnes, PixelsComeFromThePatchThenTheWorldThenTheFill) {
  const struct {
    int32_t x, y;
    uint8_t want;
  } cases[] = {
      {400, 200, kSnesPatch},
      {879, 615, kSnesPatch},
      {880, 615, snes_gradient(880, 615)},
      {399, 200, snes_gradient(399, 200)},
      {-1, 10, snes_gradient(2559, 10)},
      {2560 + 400, 200, snes_gradient(400, 200)},  // the patch's x is not folded
      {5, 1599, snes_gradient(5, 1599)},
      {5, 1600, kSnesFill},
      {5, -1, kSnesFill},
  };
  for (const auto& c : cases) EXPECT_EQ(zoom_snes_pixel(c.x, c.y), c.want) << c.x << "," << c.y;
  ZoomSnesArt bare = record;
  bare.world = nullptr;
  zoom_snes_art(&bare);
  EXPECT_EQ(zoom_snes_pixel(100, 100), kSnesFill) << "no world picture";
  EXPECT_EQ(zoom_snes_palette(nullptr), colours);
  bare.palette = nullptr;
  zoom_snes_art(&bare);
  EXPECT_EQ(zoom_snes_palette(nullptr), zoom_copy_palette()) << "the game's palette";
}

TEST_F(ZoomLayerSnes, APatchOfAnotherSizeKeepsTheLayerWaiting) {
  ZoomSnesArt small = record;
  small.patch_w = 320;
  zoom_snes_art(&small);
  const uint32_t waits = zoom_step_counters().snes_wait;
  ZoomLayerWorld::lay(1);
  EXPECT_EQ(zoom_layer_shown(), 0);
  EXPECT_GT(zoom_step_counters().snes_wait, waits);
  zoom_snes_art(&record);
  EXPECT_EQ(zoom_layer().layout_needed, 1) << "the patch's size changed";
  frame();
  EXPECT_EQ(zoom_layer_shown(), 1);
  EXPECT_EQ(zoom_layer().art, kZoomArtSnes);
}

TEST_F(ZoomLayerSnes, MovingThePatchRerendersOnlyItsOldAndNewAreas) {
  lay_composed(1);
  ASSERT_EQ(zoom_layer().art, kZoomArtSnes);
  ASSERT_EQ(wrong_pixels(), 0);
  const ZoomLayerState& z = zoom_layer();
  const ZoomLayerMapping& m = z.mapping;
  // The patch where the layer shows it, and moved by two squares.
  ZoomSnesArt moved = record;
  moved.patch_x = record.patch_x = m.origin_x + 100;
  moved.patch_y = record.patch_y = m.origin_y + 50;
  zoom_snes_art(&record);
  compose();
  ASSERT_EQ(wrong_pixels(), 0);
  zoom_snes_art(&record);
  EXPECT_EQ(host_rect_empty(&z.pending), 1) << "nothing changed";
  moved.patch_x += 64;
  zoom_snes_art(&moved);
  EXPECT_EQ(z.whole_pending, 0);
  // The old patch began at world x 100 and the new one ends 64 further: the union, in layer pixels.
  const Rect want{int32_t(m.left + zoom_div_ceil(100 * m.x_den, m.x_num)), int32_t(m.top + zoom_div_ceil(50 * m.y_den, m.y_num)),
                  z.buffer_rect.x1, z.buffer_rect.y1};
  EXPECT_TRUE(scene_same(z.pending, want)) << z.pending.x0 << "," << z.pending.y0 << "," << z.pending.x1 << ","
                                           << z.pending.y1;
  compose();
  EXPECT_EQ(wrong_pixels(), 0);
}

TEST_F(ZoomLayerSnes, ANewWorldPictureRedrawsTheLayerWhole) {
  lay_composed(1);
  std::vector<uint8_t> other(world_picture.size(), 0x44);
  ZoomSnesArt next = record;
  next.world = other.data();
  zoom_snes_art(&next);
  EXPECT_EQ(zoom_layer().whole_pending, 1);
  compose();
  EXPECT_STREQ(zoom_layer().whole_reason, "zoom layer snes");
  EXPECT_EQ(wrong_pixels(), 0);
  next.fill = kSnesFill + 1;
  zoom_snes_art(&next);
  EXPECT_EQ(zoom_layer().whole_pending, 1) << "a new fill byte too";
}

TEST_F(ZoomLayerSnes, APaletteGenerationChangeCountsAReconversion) {
  lay_composed(1);
  const uint32_t before = zoom_step_counters().snes_reconverts;
  ASSERT_EQ(zoom_needs_compose(), 0);
  record.palette_generation = 2;
  colours[kSnesPatch] = 0xABCDEF;
  zoom_snes_art(&record);
  EXPECT_EQ(zoom_needs_compose(), 1);
  compose();
  EXPECT_EQ(zoom_step_counters().snes_reconverts, before + 1);
  EXPECT_EQ(zoom_needs_compose(), 0);
}

}  // namespace
