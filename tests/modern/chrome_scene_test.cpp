// What the chrome recognises in a dialog from tags alone, over tag maps of the test's own drawing:
// unit boxes with their shadows, three-quarter units and badges, the small pictures beside them,
// panel faces and their arrows or labels, outlined buttons, the city-screen memo, picture frames and
// caption strips.
#include <gtest/gtest.h>

#include <string>

#include "chrome_scene_fixture.h"

namespace {

constexpr Rect kSceneDialog{20, 20, 420, 320};

TEST_F(ChromeSceneTest, UnitBoxesWithoutTheirShadows) {
  load_dialog_pack();
  layer(0, kSceneDialog);
  struct Case {
    int32_t shadow;  // offset of the copy down and right
    int32_t boxes;
  };
  const Case cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}};
  for (const Case& k : cases) {
    std::fill(scene_test_tags().begin(), scene_test_tags().end(), 0u);
    picture(kSceneUnitSlot, 15, 11, 41 + k.shadow, 41 + k.shadow);
    picture(kSceneUnitSlot, 15, 11, 41, 41);
    EXPECT_EQ(chrome_dialog_units(&chrome_scan_state.layers[0]), 0) << "no city icon";
    ASSERT_EQ(chrome_scene.unit_count, k.boxes) << k.shadow;
    EXPECT_EQ(chrome_scene.units[0].x0, 41);
    EXPECT_EQ(chrome_scene.units[0].y1, 52);
  }
  // Inside the unit square the game draws at three quarters: 15 x 11 becomes 12 x 9.
  std::fill(scene_test_tags().begin(), scene_test_tags().end(), 0u);
  picture(kSceneUnitSlot, 15, 11, 250, 80, true);
  picture(kSceneIconSlot, 12, 10, 30, 290);
  EXPECT_EQ(chrome_dialog_units(&chrome_scan_state.layers[0]), 1);
  EXPECT_EQ(chrome_scene.city_icon, 1);
  ASSERT_EQ(chrome_scene.unit_count, 1);
  const UnitBox& u = chrome_scene.units[0];
  EXPECT_EQ(u.x0, 250);
  EXPECT_EQ(u.y0, 80);
  EXPECT_EQ(u.x1, 262);
  EXPECT_EQ(u.y1, 89);
  EXPECT_EQ(chrome_scene.overlay_count, 0) << "the city icon is far from the unit";
}

TEST_F(ChromeSceneTest, BadgesFromLettersWallsAndReplacedColours) {
  load_dialog_pack();
  layer(0, kSceneDialog);
  prov_note_replace(kSceneUnitPixel, 40);
  prov_note_replace(40, 41);
  struct Case {
    const char* name;
    bool letter, walls;
    uint8_t pixel;  // the game's pixel under the unit
    int32_t badge;
  };
  const Case cases[] = {
      {"plain", false, false, kSceneUnitPixel, 0},  {"the game's F", true, false, kSceneUnitPixel, 0},
      {"on walls", false, true, kSceneUnitPixel, 70}, {"on walls with the F", true, true, kSceneUnitPixel, 0},
      {"two replacements", false, false, 41, 83},   {"one replacement", false, false, 40, 0},
      {"walls before colours", false, true, 41, 70},
  };
  for (const Case& k : cases) {
    std::fill(scene_test_tags().begin(), scene_test_tags().end(), 0u);
    picture(kSceneUnitSlot, 15, 11, 60, 60, false, k.pixel);
    if (k.walls) fill(Rect{60, 66, 62, 72}, prov_pic_tag(kSceneWallsSlot, 1, 1));
    if (k.letter) glyph('F', 70, 62, 3, 5);
    chrome_dialog_units(&chrome_scan_state.layers[0]);
    ASSERT_EQ(chrome_scene.unit_count, 1) << k.name;
    EXPECT_EQ(chrome_scene.units[0].badge, k.badge) << k.name;
  }
  EXPECT_EQ(chrome_unit_tag_class(prov_pic_tag(kSceneWallsSlot, 1, 1)), 2);
  EXPECT_EQ(chrome_unit_tag_class(prov_pic_tag(kSceneUnitSlot, 1, 1)), 1);
  EXPECT_EQ(chrome_unit_tag_class(prov_pic_tag(kSceneIconSlot, 1, 1)), 0);
  EXPECT_EQ(chrome_unit_tag_class(scene_glyph_tag(2, 'F', 1, 1)), 0);
  EXPECT_EQ(chrome_unit_tag_class(scene_glyph_tag(4, 2, 0, 3)), 0) << "a glyph whose bits read as the unit's slot";
}

TEST_F(ChromeSceneTest, CityIconsBesideAUnitAreOverlays) {
  load_dialog_pack();
  layer(0, kSceneDialog);
  picture(kSceneIconSlot, 12, 10, 212, 100);  // under the next unit's right edge, seen beside it
  picture(kSceneUnitSlot, 15, 11, 100, 100);
  picture(kSceneUnitSlot, 15, 11, 200, 100);
  picture(kSceneIconSlot, 12, 10, 110, 106);  // over the first unit's lower right
  picture(kSceneIconSlot, 12, 10, 140, 100);  // beside it, not over it
  EXPECT_EQ(chrome_dialog_units(&chrome_scan_state.layers[0]), 1);
  ASSERT_EQ(chrome_scene.overlay_count, 2);
  const OverlayPicture& o = chrome_scene.overlays[0];
  EXPECT_EQ(o.x0, 110);
  EXPECT_EQ(o.y0, 106);
  EXPECT_EQ(o.x1, 122);
  EXPECT_EQ(o.image, file_of("dialog/a__icon__city7__1.png"));
  EXPECT_EQ(chrome_scene.overlays[1].x0, 212);
  EXPECT_EQ(chrome_scene.overlays[1].y1, 110);
}

TEST_F(ChromeSceneTest, PanelFacesArrowsAndLabels) {
  layer(0, kSceneDialog);
  fill(kSceneDialog, scene_fill_tag(3));
  // A face w x h of material 7 inside a black line, at (x, y).
  const auto face = [](int32_t x, int32_t y, int32_t w, int32_t h) {
    fill(Rect{x - 1, y - 1, x + w + 1, y + h + 1}, scene_fill_tag(0));
    fill(Rect{x, y, x + w, y + h}, scene_fill_tag(7));
  };
  face(40, 40, 10, 7);
  face(80, 40, 9, 7);
  face(120, 40, 10, 6);
  face(160, 40, 10, 5);
  ASSERT_EQ(chrome_find_panels(&chrome_scan_state.layers[0]), 2);
  const PanelFace& f = chrome_scene.panels[0];
  EXPECT_EQ(f.x0, 39) << "grown over the black line";
  EXPECT_EQ(f.y0, 39);
  EXPECT_EQ(f.x1, 51);
  EXPECT_EQ(f.y1, 48);
  EXPECT_EQ(chrome_scene.panels[1].x0, 119) << "6 high is enough, 9 wide is not";

  // Triangles of material 248 by their widest side; a label where there is none.
  struct Case {
    const char* name;
    int32_t arrow;
  };
  const Case cases[] = {{"widest at the top", 1}, {"widest at the bottom", 2}, {"widest right", 3}, {"widest left", 4}};
  for (const Case& k : cases) {
    fill(kSceneDialog, scene_fill_tag(3));
    face(200, 100, 30, 24);
    for (int32_t i = 0; i < 7; ++i)
      for (int32_t j = -i; j <= i; ++j) {
        const int32_t along = k.arrow == 1 || k.arrow == 4 ? 6 - i : i;  // the row or column from the tip
        if (k.arrow <= 2) set(215 + j, 108 + along, scene_fill_tag(248));
        else set(210 + along, 112 + j, scene_fill_tag(248));
      }
    ASSERT_EQ(chrome_find_panels(&chrome_scan_state.layers[0]), 1) << k.name;
    EXPECT_EQ(chrome_scene.panels[0].arrow, k.arrow) << k.name;
    EXPECT_EQ(chrome_scene.panels[0].run_count, 0) << k.name;
  }
  fill(kSceneDialog, scene_fill_tag(3));
  face(200, 100, 40, 16);
  // Cells beginning above the face, their pixels on it.
  for (int32_t y = 6; y < 12; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      set(210 + x, 98 + y, scene_glyph_tag(2, 'O', x, y));
      set(216 + x, 98 + y, scene_glyph_tag(2, 'K', x, y));
    }
  ASSERT_EQ(chrome_find_panels(&chrome_scan_state.layers[0]), 1);
  EXPECT_EQ(chrome_scene.panels[0].arrow, 0);
  ASSERT_EQ(chrome_scene.panels[0].run_count, 1);
  EXPECT_EQ(std::string(chrome_scene.panels[0].run.text, 2), "OK");
}

TEST_F(ChromeSceneTest, OutlinedButtonsFromSevenPixelsUp) {
  layer(0, kSceneDialog);
  struct Case {
    int32_t height, buttons;
  };
  const Case cases[] = {{6, 0}, {7, 1}, {24, 1}, {25, 0}};
  for (const Case& k : cases) {
    fill(kSceneDialog, scene_fill_tag(3));
    outlined_text("OK", 60, 200, k.height);
    ASSERT_EQ(chrome_find_buttons(&chrome_scan_state.layers[0]), k.buttons) << k.height;
    if (k.buttons == 0) continue;
    const OutlinedButton& b = chrome_scene.buttons[0];
    EXPECT_EQ(b.y1 - b.y0, k.height);
    EXPECT_EQ(b.x0, 62);
    EXPECT_EQ(b.x1, 98);
    EXPECT_EQ(std::string(b.label.text, static_cast<size_t>(b.label.length)), "OK");
  }
  // Plain text, without an outline, is no button.
  fill(kSceneDialog, scene_fill_tag(3));
  glyph('N', 60, 200, 18, 10);
  glyph('O', 78, 200, 18, 10);
  EXPECT_EQ(chrome_find_buttons(&chrome_scan_state.layers[0]), 0);
}

TEST_F(ChromeSceneTest, OneCityScreenAtATimeUntilTheNextScan) {
  load_dialog_pack();
  layer(0, kSceneDialog);
  layer(1, Rect{430, 20, 630, 200});
  chrome_scan_state.generation = 5;
  for (const int32_t x : {30, 440}) {
    picture(kSceneIconSlot, 12, 10, x, 30);
    picture(kSceneUnitSlot, 15, 11, x + 20, 60);
    outlined_text("GO", x + 10, 120, 10);
  }
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[0], 0), 1);
  EXPECT_EQ(chrome_scene.unit_count, 1);
  EXPECT_EQ(chrome_scene.button_count, 1);
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[1], 1), 0) << "the other dialog in the same scan";
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[0], 0), 1);
  chrome_scan_state.generation = 6;
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[1], 1), 1);
  EXPECT_EQ(chrome_scene.units[0].x0, 460);
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[0], 0), 0);

  // An unchanged dialog answers from its memo; a changed one is analysed again.
  chrome_scan_state.generation = 7;
  chrome_scene.unit_count = 9;  // left as it is by an answer from the memo
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[1], 1), 1);
  EXPECT_EQ(chrome_scene.unit_count, 9);
  chrome_scan_state.generation = 8;
  fill(Rect{440, 30, 452, 40}, 0);
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[1], 1), 0) << "the city icon went";
  EXPECT_EQ(chrome_scene.button_count, 0);
  EXPECT_EQ(chrome_scene.panel_count, 0);
  // The game's pixel under a picture counts in the key too.
  chrome_scan_state.generation = 9;
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[0], 0), 1);
  chrome_scan_state.generation = 10;
  chrome_scene.unit_count = 9;
  screen[static_cast<size_t>(61) * kSceneW + 51] = 99;
  EXPECT_EQ(chrome_dialog_scan(&chrome_scan_state.layers[0], 0), 1);
  EXPECT_EQ(chrome_scene.unit_count, 1);
}

TEST_F(ChromeSceneTest, PictureFramesOfEightPiecesAndTheirCorners) {
  load_dialog_pack();
  layer(0, Rect{100, 100, 300, 300});
  // Six pieces along the top of a 48 x 24 frame and two below the middle.
  const int32_t lower[][2] = {{16, 16}, {24, 16}};
  struct Case {
    int32_t pieces, found;
    uint32_t corners;
  };
  const Case cases[] = {{8, 1, 3}, {7, 0, 0}};
  for (const Case& k : cases) {
    std::fill(scene_test_tags().begin(), scene_test_tags().end(), 0u);
    for (int32_t i = 0; i < 6; ++i) picture(kSceneFrameSlot, 8, 8, 120 + i * 8, 120);
    for (int32_t i = 0; i < k.pieces - 6; ++i) picture(kSceneFrameSlot, 8, 8, 120 + lower[i][0], 120 + lower[i][1]);
    PictureFrame f{};
    EXPECT_EQ(chrome_picture_frame_find(&chrome_scan_state.layers[0], &f), k.found) << k.pieces;
    EXPECT_EQ(f.corners, k.corners);
    if (k.found == 0) continue;
    EXPECT_EQ(f.x0, 120);
    EXPECT_EQ(f.x1, 168);
    EXPECT_EQ(f.y1, 144);
    EXPECT_EQ(f.piece, 8);
    EXPECT_EQ(f.colour, kDialogFrameColour);
  }
  // A frame picture of 8 x 8 is too small to take a colour from.
  ModernPackWriter w = modern_pack_dialog_chrome();
  for (auto& [name, bytes] : w.files)
    if (name == "dialog/pic200__frame__1.png") bytes = modern_pack_png_solid(8, 8, 0xFF000000u | kDialogFrameColour);
  ASSERT_EQ(load_folder(w, "small-frame"), "");
  for (int32_t i = 0; i < 6; ++i) picture(kSceneFrameSlot, 8, 8, 120 + i * 8, 120);
  PictureFrame f{};
  EXPECT_EQ(chrome_picture_frame_find(&chrome_scan_state.layers[0], &f), 0) << "seven pieces, as left";
  picture(kSceneFrameSlot, 8, 8, 120 + lower[1][0], 120 + lower[1][1]);
  ASSERT_EQ(chrome_picture_frame_find(&chrome_scan_state.layers[0], &f), 1);
  EXPECT_EQ(f.colour, 0x1C1E21u);
}

TEST_F(ChromeSceneTest, MostlyCaptionFromAThirdAndKeptUntilTheNextScan) {
  layer(0, kSceneDialog);
  chrome_scan_state.layers[0].caption = Rect{20, 10, 50, 20};  // 300 pixels
  chrome_scan_state.generation = 1;
  fill(Rect{20, 10, 30, 20}, scene_chrome_tag(5, 0, 0));
  EXPECT_EQ(chrome_layer_mostly_caption(0), 1);
  set(20, 10, scene_chrome_tag(6, 0, 0));  // 99 now, but the answer is kept
  EXPECT_EQ(chrome_layer_mostly_caption(0), 1);
  chrome_scan_state.generation = 2;
  EXPECT_EQ(chrome_layer_mostly_caption(0), 0);
  set(20, 10, scene_chrome_tag(4, 0, 0));
  chrome_scan_state.generation = 3;
  EXPECT_EQ(chrome_layer_mostly_caption(0), 1);
  EXPECT_EQ(chrome_layer_mostly_caption(1), 0) << "no such layer";
}

}  // namespace
