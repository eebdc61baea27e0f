// The chrome's dialog tests: a 640 x 480 tag map and game screen of the test's own drawing (pictures by
// their provenance tags, glyphs, materials), the Modern pack writer's dialog material loaded with its
// pictures in provenance slots 1 to 4, and the window layers set by hand.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "modern/chrome/chrome_scene.h"
#include "modern/chrome/chrome_style.h"
#include "modern/compose/compose_mirror.h"
#include "modern/compose/compose_query.h"
#include "modern/compose/compose_record.h"
#include "modern/pack/pack_prov.h"
#include "pack_reader_fixture.h"
#include "support/compose_scene.h"

inline constexpr int32_t kSceneW = 640, kSceneH = 480;
// The provenance slots of the dialog pictures.
inline constexpr uint32_t kSceneUnitSlot = 1, kSceneIconSlot = 2, kSceneWallsSlot = 3, kSceneFrameSlot = 4;
inline constexpr uint8_t kSceneUnitPixel = 12;

inline std::vector<uint32_t>& scene_test_tags() {
  static std::vector<uint32_t> tags(kSceneW * kSceneH, 0);
  return tags;
}
inline uint32_t scene_test_tag_at(int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= kSceneW || y >= kSceneH) return 0;
  return scene_test_tags()[static_cast<size_t>(y) * kSceneW + x];
}

struct ChromeSceneTest : PackReaderTest {
  std::vector<uint8_t> screen = std::vector<uint8_t>(kSceneW * kSceneH, 0);
  void SetUp() override {
    PackReaderTest::SetUp();
    pack_prov_reset();
    std::fill(scene_test_tags().begin(), scene_test_tags().end(), 0u);
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    std::memset(&chrome_scene, 0, sizeof chrome_scene);
    chrome_tag_source = scene_test_tag_at;
    compose_self().mirror_pixels = screen.data();
    compose_self().mirror_width = kSceneW;
    compose_self().mirror_height = kSceneH;
  }
  void TearDown() override {
    compose_self().mirror_pixels = nullptr;
    compose_self().mirror_width = compose_self().mirror_height = 0;
    chrome_tag_source = compose_tag_at;
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    std::memset(&chrome_scene, 0, sizeof chrome_scene);
    pack_unload();
    chrome_style_load();
    pack_prov_reset();
    PackReaderTest::TearDown();
  }
  // The dialog material loaded, its style read, and the game's pictures of it in their slots.
  void load_dialog_pack(bool heading_texture = true) {
    ASSERT_EQ(load_folder(modern_pack_dialog_chrome(heading_texture)), "");
    ASSERT_EQ(chrome_style_load(), 1);
    const std::vector<uint8_t> unit(15 * 11, kSceneUnitPixel), other(20 * 20, 5);
    pack_prov_set_picture(kSceneUnitSlot, kDialogUnitPic, 0, 15, 11, unit.data());
    pack_prov_set_picture(kSceneIconSlot, kDialogCityIconPic, 0, 12, 10, other.data());
    pack_prov_set_picture(kSceneWallsSlot, kDialogWallsPic, 0, 20, 20, other.data());
    pack_prov_set_picture(kSceneFrameSlot, kDialogFramePic, 0, 8, 8, other.data());
  }
  static void set(int32_t x, int32_t y, uint32_t tag) { scene_test_tags()[static_cast<size_t>(y) * kSceneW + x] = tag; }
  static void fill(Rect r, uint32_t tag) {
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) set(x, y, tag);
  }
  // A picture of the slot drawn w x h at (sx, sy), or at three quarters of its size.
  void picture(uint32_t slot, int32_t w, int32_t h, int32_t sx, int32_t sy, bool three_quarters = false,
               uint8_t pixel = kSceneUnitPixel) {
    const int32_t dw = three_quarters ? (w * 3 + 3) / 4 : w, dh = three_quarters ? (h * 3 + 3) / 4 : h;
    for (int32_t y = 0; y < dh; ++y)
      for (int32_t x = 0; x < dw; ++x) {
        const uint32_t px = static_cast<uint32_t>(three_quarters ? x * 4 / 3 : x);
        const uint32_t py = static_cast<uint32_t>(three_quarters ? y * 4 / 3 : y);
        set(sx + x, sy + y, prov_pic_tag(slot, px, py));
        screen[static_cast<size_t>(sy + y) * kSceneW + sx + x] = pixel;
      }
  }
  // One glyph cell of w x h pixels, its origin at (ox, oy).
  static void glyph(int32_t ch, int32_t ox, int32_t oy, int32_t w, int32_t h, int32_t font = 2) {
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        set(ox + x, oy + y, scene_glyph_tag(font, ch, x, y));
  }
  // Text in the game's outlined button style: a block of material 31 two pixels round glyph cells
  // h high, 18 wide each, their origin two in from the block's corner.
  static void outlined_text(const char* text, int32_t bx, int32_t by, int32_t h) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    fill(Rect{bx, by, bx + n * 18 + 4, by + h + 4}, scene_fill_tag(31));
    for (int32_t i = 0; i < n; ++i) glyph(static_cast<uint8_t>(text[i]), bx + 2 + i * 18, by + 2, 18, h);
  }
  // Layer i with that client rectangle (its window two pixels larger).
  static void layer(int32_t i, Rect client) {
    ChromeLayer& l = chrome_scan_state.layers[i];
    l = ChromeLayer{};
    l.client = client;
    l.window = Rect{client.x0 - 2, client.y0 - 2, client.x1 + 2, client.y1 + 2};
    chrome_scan_state.layer_count = std::max(chrome_scan_state.layer_count, i + 1);
  }
};
