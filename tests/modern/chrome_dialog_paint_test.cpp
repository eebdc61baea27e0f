// The city screen's painters and the picture frames' corners over tag maps of the test's own drawing
// and the Modern pack writer's dialog material: where the heading texture goes and where not, the
// buttons' common size, the panel label's size and layer, the corner ornament's sizes, and golden
// pictures of a whole city screen and of frame corners at scales 1 and 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chrome_scene_fixture.h"
#include "modern/chrome/chrome_dialog_paint.h"
#include "support/golden_png.h"

namespace {

constexpr Rect kPaintCity{20, 20, 300, 220};

ViewMapping paint_dialog_view(int32_t s) {
  return ViewMapping{kSceneW * s, kSceneH * s, kSceneW, kSceneH, 1, 1, kSceneW * s, kSceneH * s, 0, 0, s, s, 0, 0, 0};
}

struct ChromeDialogPaintTest : ChromeSceneTest {
  // A black frame seen one to one.
  ViewMapping one = paint_dialog_view(1);
  std::vector<uint32_t> frame = std::vector<uint32_t>(static_cast<size_t>(kSceneW) * kSceneH, 0);
  ChromeCanvas c = chrome_canvas_make(frame.data(), kSceneW, kSceneH, &one);
  uint32_t at(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * kSceneW + x]; }
  // The game's texts: dotted capitals at k pixels a dot as glyph tags, one cell of 6k a letter from (ox, oy).
  static void letters(const char* text, int32_t ox, int32_t oy, int32_t k) {
    for (int32_t i = 0; text[i] != 0; ++i) {
      const char* bits = modern_pack_capital_dots(text[i]);
      for (int32_t y = 0; y < 7 * k; ++y)
        for (int32_t x = 0; x < 5 * k; ++x)
          if (bits[(y / k) * 5 + x / k] == '#')
            set(ox + i * 6 * k + x, oy + y,
                scene_glyph_tag(2, static_cast<uint8_t>(text[i]), x, y));
    }
  }
  // A heading as the game outlines it: letters at scale k with two pixels of material 31 round them.
  static void outlined_word(const char* text, int32_t x, int32_t y, int32_t k) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    letters(text, x, y, k);
    for (int32_t py = y - 2; py < y + 7 * k + 2; ++py)
      for (int32_t px = x - 2; px < x + n * 6 * k + 2; ++px) {
        if ((scene_test_tag_at(px, py) >> 29) == 3) continue;
        bool near = false;
        for (int32_t dy = -2; dy <= 2; ++dy)
          for (int32_t dx = -2; dx <= 2; ++dx) near = near || (scene_test_tag_at(px + dx, py + dy) >> 29) == 3;
        if (near) set(px, py, scene_fill_tag(31));
      }
  }
  // An outlined button: letters at scale k on a block of material 31 three pixels larger; the
  // button found is the block less two pixels on every side.
  static void outlined_button(const char* text, int32_t x, int32_t y, int32_t k) {
    const int32_t n = static_cast<int32_t>(std::strlen(text));
    fill(Rect{x, y, x + n * 6 * k + 6, y + 7 * k + 6}, scene_fill_tag(31));
    letters(text, x + 3, y + 3, k);
  }
  // A raised face of material 7 inside a black line.
  static void face(int32_t x, int32_t y, int32_t w, int32_t h) {
    fill(Rect{x - 1, y - 1, x + w + 1, y + h + 1}, scene_fill_tag(0));
    fill(Rect{x, y, x + w, y + h}, scene_fill_tag(7));
  }
  // The city screen: a heading, two buttons, units with badges and a city icon beside one of them,
  // a unit at three quarters in the unit square, a panel with an arrow and one with a label.
  void city_screen() {
    load_dialog_pack();
    layer(0, kPaintCity);
    fill(kPaintCity, scene_fill_tag(3));
    outlined_word("CITY", 44, 32, 4);
    outlined_button("OK", 180, 190, 2);
    outlined_button("BUY", 60, 190, 2);
    prov_note_replace(kSceneUnitPixel, 40);
    prov_note_replace(40, 41);
    picture(kSceneUnitSlot, 15, 11, 41, 121);  // a shadow
    picture(kSceneUnitSlot, 15, 11, 40, 120);
    fill(Rect{40, 126, 44, 132}, prov_pic_tag(kSceneWallsSlot, 2, 2));
    picture(kSceneIconSlot, 12, 10, 50, 128);
    picture(kSceneUnitSlot, 15, 11, 90, 120, false, 41);
    picture(kSceneUnitSlot, 15, 11, 240, 100, true);
    face(200, 150, 30, 20);
    for (int32_t i = 0; i < 6; ++i)
      for (int32_t j = -i; j <= i; ++j) set(215 + j, 163 - i, scene_fill_tag(248));
    face(120, 150, 60, 18);
    letters("BUY", 140, 155, 1);
    chrome_scan_state.generation = 1;
  }
  // What the game showed, coloured by tag, under a canvas of scale s.
  static std::vector<uint32_t> underlay(int32_t s) {
    std::vector<uint32_t> out(static_cast<size_t>(kSceneW * s) * kSceneH * s);
    for (int32_t y = 0; y < kSceneH * s; ++y)
      for (int32_t x = 0; x < kSceneW * s; ++x) {
        const uint32_t t = scene_test_tag_at(x / s, y / s);
        uint32_t c = 0;
        if (t == scene_fill_tag(3)) c = 0x6E6A60;
        else if (t == scene_fill_tag(31)) c = 0x3A2A18;
        else if (t == scene_fill_tag(0)) c = 0x101010;
        else if (t == scene_fill_tag(7)) c = 0x8890A0;
        else if (t == scene_fill_tag(248)) c = 0x202020;
        else if ((t >> 29) == 3) c = 0xF8F8F8;
        else if ((t >> 29) == 1) c = 0x305090 + 0x201000 * prov_pic_slot(t);
        out[static_cast<size_t>(y) * kSceneW * s + x] = c;
      }
    return out;
  }
  static std::vector<uint32_t> crop(const std::vector<uint32_t>& frame, int32_t width, Rect r) {
    std::vector<uint32_t> out;
    for (int32_t y = r.y0; y < r.y1; ++y)
      for (int32_t x = r.x0; x < r.x1; ++x) out.push_back(frame[static_cast<size_t>(y) * width + x]);
    return out;
  }
  static std::filesystem::path golden(const std::string& name) {
    return std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden" / name;
  }
};

TEST_F(ChromeDialogPaintTest, HeadingTextureOnlyOverSolidInkAndOnlyWithItsMaterial) {
  struct Case {
    bool texture;
  };
  for (const Case k : {Case{true}, Case{false}}) {
    pack_unload();
    std::memset(&chrome_scene, 0, sizeof chrome_scene);
    city_screen();
    if (!k.texture) {
      pack_unload();
      load_dialog_pack(false);
    }
    ASSERT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[0], 0), 1) << k.texture;
    frame = underlay(1);
    const std::vector<uint32_t> before = frame;
    c = chrome_canvas_make(frame.data(), kSceneW, kSceneH, &one);
    c.layer = 0;
    chrome_draw_dialog(&c, &chrome_scan_state.layers[0], 1.0);
    const auto was = [&](int32_t x, int32_t y) { return before[static_cast<size_t>(y) * kSceneW + x]; };
    const auto textured = [&](int32_t x, int32_t y) { return at(x, y) == 0xF0C050 || at(x, y) == 0xB04020; };
    // The top bar of the heading's "C" begins at (48, 32), its outline two rows above it.
    EXPECT_EQ(scene_test_tag_at(48, 32), scene_glyph_tag(2, 'C', 4, 0));
    EXPECT_EQ(textured(49, 33), k.texture) << "a stroke pixel";
    EXPECT_EQ(scene_test_tag_at(49, 31), scene_fill_tag(31));
    EXPECT_EQ(textured(49, 31), k.texture) << "the outline's inner row";
    EXPECT_EQ(scene_test_tag_at(49, 30), scene_fill_tag(31));
    EXPECT_EQ(at(49, 30), was(49, 30)) << "an outline pixel beside the background stays";
    EXPECT_EQ(at(49, 29), was(49, 29));
    // Beside the background on one side only: left of the "C", right of the "Y".
    EXPECT_EQ(scene_test_tag_at(42, 45), scene_fill_tag(31));
    EXPECT_EQ(at(42, 45), was(42, 45));
    EXPECT_EQ(scene_test_tag_at(129, 50), scene_fill_tag(31));
    EXPECT_EQ(at(129, 50), was(129, 50));
    EXPECT_EQ(textured(128, 50), k.texture);
    // The panels and the buttons are painted either way.
    EXPECT_EQ(chrome_scene.panel_count, 2);
    EXPECT_EQ(chrome_scene.button_count, 2);
    EXPECT_EQ(at(199, 149), kChromeBevelLight) << k.texture << ": the face grown over its black line";
    // The same without the buttons: the OK button's new label is what differs.
    const std::vector<uint32_t> painted = frame;
    frame = before;
    c = chrome_canvas_make(frame.data(), kSceneW, kSceneH, &one);
    c.layer = 0;
    const int32_t buttons = chrome_scene.button_count;
    chrome_scene.button_count = 0;
    chrome_draw_dialog(&c, &chrome_scan_state.layers[0], 1.0);
    chrome_scene.button_count = buttons;
    int32_t label = 0;
    for (int32_t y = 190; y < 210; ++y)
      for (int32_t x = 180; x < 210; ++x) label += at(x, y) != painted[static_cast<size_t>(y) * kSceneW + x] ? 1 : 0;
    EXPECT_GT(label, 10) << k.texture;
  }
}

TEST_F(ChromeDialogPaintTest, ButtonsAtTheSmallestSizeOfAll) {
  // "H" a 10 x 10 block advancing 12: a label "H" is 2.0 sizes wide with its margin.
  const ModernPackTextAtlas a = modern_pack_text_atlas(92, 14, 10, {{'H', 10, 10, 0, 0, 12}});
  TextAtlas t{};
  ASSERT_EQ(mtext_atlas_load(&t, a.pixels.data(), a.width, a.height, a.json.data(), a.json.size()), 0);
  EXPECT_DOUBLE_EQ(chrome_button_descent(&t), 0.25) << "without a g";
  // 40 high allows 27.52; 40, 32 and 36 wide fit the label at 20, 16 and 18.
  const int32_t widths[] = {40, 32, 36};
  chrome_scene.button_count = 3;
  for (int32_t i = 0; i < 3; ++i) {
    OutlinedButton& b = chrome_scene.buttons[i];
    b = OutlinedButton{};
    b.x0 = 100 * i + 10;
    b.y0 = 50;
    b.x1 = b.x0 + widths[i];
    b.y1 = 90;
    b.label.length = 1;
    b.label.text[0] = 'H';
  }
  EXPECT_DOUBLE_EQ(chrome_buttons_size(&c, &t, 0.25), 16.0);
  chrome_style.body = t;
  chrome_draw_buttons(&c);
  chrome_style.body = TextAtlas{};
  for (int32_t i = 0; i < 3; ++i) {
    int32_t top = 480, bottom = 0;
    for (int32_t y = 0; y < kSceneH; ++y)
      for (int32_t x = 100 * i; x < 100 * i + 100; ++x)
        if (frame[static_cast<size_t>(y) * kSceneW + x] != 0) {
          top = std::min(top, y);
          bottom = std::max(bottom, y + 1);
        }
    EXPECT_EQ(top, 60) << i << ": (40 - 1.25 x 16) / 2 below the top";
    EXPECT_EQ(bottom - top, 16) << i;
  }
  mtext_atlas_free(&t);

  // The descent from a "g" below the baseline, never negative.
  struct Case {
    int32_t g_y_offset;
    double descent;
  };
  for (const Case k : {Case{3, 0.3}, Case{-4, 0.0}}) {
    const ModernPackTextAtlas d =
        modern_pack_text_atlas(92, 14, 10, {{'H', 4, 10, 0, 0, 5}, {'g', 4, 10, 0, k.g_y_offset, 5}});
    TextAtlas u{};
    ASSERT_EQ(mtext_atlas_load(&u, d.pixels.data(), d.width, d.height, d.json.data(), d.json.size()), 0);
    EXPECT_DOUBLE_EQ(chrome_button_descent(&u), k.descent) << k.g_y_offset;
    mtext_atlas_free(&u);
  }
}

TEST_F(ChromeDialogPaintTest, PanelLabelSizesArrowsAndTheirWindow) {
  // "HHHH" is four sizes wide; a face 40 high starts at 14.4 and shrinks by 8 % while above 8.
  const ModernPackTextAtlas a = modern_pack_text_atlas(92, 14, 10, {{'H', 10, 10, 0, 0, 10}});
  TextAtlas t{};
  ASSERT_EQ(mtext_atlas_load(&t, a.pixels.data(), a.width, a.height, a.json.data(), a.json.size()), 0);
  const uint32_t label[] = {'H', 'H', 'H', 'H'};
  struct Case {
    double width;
    double size;
  };
  const Case cases[] = {{200, 14.4}, {62, 14.4}, {60, 14.4 * 0.92}, {10, 14.4 * std::pow(0.92, 8)}};
  for (const Case& k : cases)
    EXPECT_NEAR(chrome_panel_label_size(&t, label, 4, 40, k.width, 1), k.size, 1e-9) << k.width;
  EXPECT_LT(chrome_panel_label_size(&t, label, 4, 40, 10, 1), 8.0);
  EXPECT_GT(chrome_panel_label_size(&t, label, 4, 40, 10, 1), 7.0);
  mtext_atlas_free(&t);

  // A face that is a window of its own is painted for that window, the layer given back after.
  layer(0, Rect{102, 102, 138, 126});  // its window 100..140 x 100..128
  layer(1, Rect{20, 20, 300, 220});
  c.layer = 1;
  PanelFace own{};
  own.x0 = 101;
  own.y0 = 101;
  own.x1 = 139;
  own.y1 = 126;
  own.arrow = 1;
  chrome_draw_panel(&c, &own, 1.0);
  EXPECT_EQ(c.layer, 1);
  EXPECT_EQ(at(101, 101), kChromeBevelLight);
  EXPECT_EQ(at(138, 101), kChromeBevelDark);
  EXPECT_EQ(at(102, 102), kChromeBevelMiddle);
  // The gradient from (52, 55, 57) down to (32, 35, 37); the 25 rows' third is 52 - 2/24 x 20.
  EXPECT_EQ(at(104, 103), 0x323537u);
  EXPECT_EQ(at(104, 123), 0x212426u);
  // A chevron pointing down: its tip at the centre 0.8 F below, its arms' ends above.
  EXPECT_EQ(at(120, 117), 0xD6BE87u);
  EXPECT_EQ(at(120, 109), 0x2D3032u) << "above the tip, between the arms";
  EXPECT_EQ(at(112, 110), 0xD6BE87u);
  PanelFace other = own;
  other.x0 = 90;  // 10 left of the window: not a window of its own
  std::fill(frame.begin(), frame.end(), 0u);
  chrome_draw_panel(&c, &other, 1.0);
  EXPECT_EQ(at(120, 110), 0u) << "the face's pixels are the small window's, not the dialog's";
  EXPECT_NE(at(95, 110), 0u) << "left of the small window the dialog's own pixels are painted";
}

TEST_F(ChromeDialogPaintTest, CornerOrnamentsOfTheFlaggedCorners) {
  struct Case {
    int32_t l, r, t, inner;
  };
  for (const Case k : {Case{20, 2, 2, 7}, Case{4, 1, 0, 1}, Case{40, 3, 4, 14}}) {
    int32_t r = 0, t = 0, inner = 0;
    chrome_corner_sizes(k.l, &r, &t, &inner);
    EXPECT_EQ(r, k.r) << k.l;
    EXPECT_EQ(t, k.t) << k.l;
    EXPECT_EQ(inner, k.inner) << k.l;
  }
  const PictureFrame f{100, 100, 200, 180, 20, 1 | 8, 0x123456};
  chrome_draw_frame_corners(&c, &f);
  // The 20-pixel corner: bevel 2 wide at 2 in, the inner square 7 in.
  const uint32_t want[][2] = {{0, 0x123456}, {1, 0x123456}, {2, kChromeBevelLight}, {3, kChromeBevelLight},
                              {4, kChromeBevelMiddle}, {6, 0x123456}, {7, kChromeBevelLight}, {9, 0xA78D58},
                              {11, kChromeBevelDark}, {12, kChromeBevelDark}, {13, 0x123456}};
  for (const auto& w : want) EXPECT_EQ(at(100 + static_cast<int32_t>(w[0]), 100 + static_cast<int32_t>(w[0])), w[1]) << w[0];
  EXPECT_EQ(at(199, 179), 0x123456u) << "bottom right";
  EXPECT_EQ(at(197, 177), kChromeBevelDark);
  EXPECT_EQ(at(195, 105), 0u) << "top right is not flagged";
  EXPECT_EQ(at(105, 175), 0u) << "nor bottom left";
  // Squares of 3 pixels or less get nothing.
  std::fill(frame.begin(), frame.end(), 0u);
  const PictureFrame small{100, 100, 200, 180, 3, 15, 0x123456};
  chrome_draw_frame_corners(&c, &small);
  EXPECT_EQ(at(101, 101), 0u);
}

TEST_F(ChromeDialogPaintTest, GoldenCityScreenAndFrameCorners) {
  city_screen();
  ASSERT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[0], 0), 1);
  ASSERT_EQ(chrome_scene.unit_count, 3);
  EXPECT_EQ(chrome_scene.units[0].badge, 0) << "the unit at three quarters, found first";
  EXPECT_EQ(chrome_scene.units[1].badge, 70);
  EXPECT_EQ(chrome_scene.units[2].badge, 83);
  ASSERT_EQ(chrome_scene.overlay_count, 1);
  // A frame of eight pieces in a second window, its top corners flagged, away from the corners of
  // a larger frame drawn there too.
  layer(1, Rect{330, 40, 420, 110});
  for (int32_t i = 0; i < 6; ++i) picture(kSceneFrameSlot, 8, 8, 356 + i * 8, 72);
  picture(kSceneFrameSlot, 8, 8, 372, 88);
  picture(kSceneFrameSlot, 8, 8, 380, 88);
  PictureFrame frame_found{};
  ASSERT_EQ(chrome_picture_frame_find(&chrome_scan_state.layers[1], &frame_found), 1);
  const PictureFrame big{330, 40, 420, 110, 20, 15, kDialogFrameColour};
  for (const int32_t s : {1, 2}) {
    const ViewMapping view = paint_dialog_view(s);
    frame = underlay(s);
    c = chrome_canvas_make(frame.data(), kSceneW * s, kSceneH * s, &view);
    c.layer = 0;
    chrome_draw_dialog(&c, &chrome_scan_state.layers[0], s);
    c.layer = 1;
    chrome_draw_frame_corners(&c, &frame_found);
    const Rect city{10 * s, 10 * s, 310 * s, 230 * s};
    expect_golden_png(golden("chrome_city_screen_s" + std::to_string(s) + ".png"),
                      crop(frame, kSceneW * s, city).data(), city.x1 - city.x0, city.y1 - city.y0);
    // The frame's corners as found, and all four of a frame with 20-pixel pieces.
    chrome_draw_frame_corners(&c, &big);
    const Rect corners{325 * s, 35 * s, 425 * s, 115 * s};
    expect_golden_png(golden("chrome_frame_corners_s" + std::to_string(s) + ".png"),
                      crop(frame, kSceneW * s, corners).data(), corners.x1 - corners.x0, corners.y1 - corners.y0);
  }
}

}  // namespace
