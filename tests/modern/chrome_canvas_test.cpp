// The chrome canvas and its primitives on a 640 x 480 frame seen one to one (and scaled where the
// mapping matters): plotting and the cover test, bevels, fitted pictures with their variants,
// picture frames, tiling, atlas text, the segment distance and text read back from glyph tags.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "modern/chrome/chrome_canvas.h"
#include "modern/chrome/chrome_scan.h"
#include "modern/compose/compose_query.h"
#include "pack_reader_fixture.h"
#include "support/chrome_tag_map.h"
#include "support/golden_png.h"

namespace {

uint32_t canvas_test_reader(void*, int32_t x, int32_t y) { return chrome_test_tag_at(x, y); }

uint32_t canvas_chrome_tag(uint32_t element) { return 5u << 29 | element << 23; }
uint32_t canvas_glyph_tag(uint32_t font, uint32_t ch, uint32_t cx, uint32_t cy) {
  return 3u << 29 | font << 19 | ch << 11 | cx << 6 | cy;
}

struct ChromeCanvasTest : PackReaderTest {
  ViewMapping one{640, 480, 640, 480, 1, 1, 640, 480, 0, 0, 1, 1, 0, 0, 0};
  std::vector<uint32_t> frame = std::vector<uint32_t>(640 * 480, 0);
  ChromeCanvas canvas = chrome_canvas_make(frame.data(), 640, 480, &one);
  void SetUp() override {
    PackReaderTest::SetUp();
    chrome_test_tags().clear();
    chrome_tag_source = chrome_test_tag_at;
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
  }
  void TearDown() override {
    chrome_tag_source = compose_tag_at;
    std::memset(&chrome_scan_state, 0, sizeof chrome_scan_state);
    PackReaderTest::TearDown();
  }
  uint32_t at(int32_t x, int32_t y) const { return frame[static_cast<size_t>(y) * 640 + x]; }
  // The painted bounding box.
  Rect painted() const {
    Rect r{640, 480, 0, 0};
    for (int32_t y = 0; y < 480; ++y)
      for (int32_t x = 0; x < 640; ++x)
        if (at(x, y) != 0) r = Rect{std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x + 1), std::max(r.y1, y + 1)};
    return r;
  }
  // Loads a pack whose startup roles name the pictures given; their file indexes by name.
  void load_pictures(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& pictures) {
    ModernPackWriter w;
    std::string images;
    for (const auto& [name, bytes] : pictures) {
      images += (images.empty() ? "" : ",") + std::string(R"({"role":")") + name + R"(","file":")" + name + "\"}";
      w.add(name, bytes);
    }
    w.set_manifest(R"({"startup":{"images":[)" + images + "]}}");
    ASSERT_EQ(load_folder(w), "");
  }
};

TEST_F(ChromeCanvasTest, PlotBlendsWithinTheClipAndTheCoverTest) {
  frame[0] = 0xFF0000;
  chrome_plot(&canvas, 0, 0, 0x0000FF, 128);
  EXPECT_EQ(at(0, 0), 0x7F0080u);
  EXPECT_EQ(canvas.dirty.x1, 1);
  chrome_plot(&canvas, 1, 0, 0xFF0000FF, 255);
  EXPECT_EQ(at(1, 0), 0x0000FFu);

  ChromeCanvas clipped = chrome_canvas_make(frame.data(), 640, 480, &one);
  clipped.clip = Rect{10, 10, 20, 20};
  chrome_plot(&clipped, 5, 5, 0xFFFFFF, 255);
  chrome_plot(&clipped, 12, 12, 0xFFFFFF, 0);
  EXPECT_EQ(clipped.dirty.x0 >= clipped.dirty.x1, true);
  EXPECT_EQ(at(5, 5), 0u);

  // Layers 0..4 side by side 10 wide; current 2 with alternative 4.
  chrome_scan_state.layer_count = 5;
  for (int32_t i = 0; i < 5; ++i) chrome_scan_state.layers[i].window = Rect{i * 10, 100, i * 10 + 10, 110};
  ChromeCanvas c = chrome_canvas_make(frame.data(), 640, 480, &one);
  c.layer = 2;
  c.second_layer = 4;
  chrome_test_tags()[{25, 105}] = canvas_chrome_tag(32);  // a popup item over layer 2
  chrome_test_tags()[{26, 105}] = canvas_chrome_tag(37);  // a push button is not a popup
  struct Case {
    int32_t x, y, owned;
  };
  const Case cases[] = {{21, 105, 1}, {45, 105, 1}, {35, 105, 0}, {5, 105, 0}, {25, 105, 0}, {26, 105, 1}, {300, 300, 0}};
  for (const Case& k : cases) EXPECT_EQ(chrome_owns_pixel(&c, k.x, k.y), k.owned) << k.x;
  EXPECT_EQ(c.popup_seen, 1);
  chrome_plot(&c, 35, 105, 0xFFFFFF, 255);
  EXPECT_EQ(at(35, 105), 0u);
  EXPECT_TRUE(c.dirty.x0 >= c.dirty.x1) << "a refused pixel leaves the dirty rectangle as it was";
}

TEST_F(ChromeCanvasTest, ScratchPicturesAndWholeLayerRectangles) {
  // A scratch of 4 x 4 at frame (10, 10) whose pixels hold nothing yet (a top byte set).
  std::vector<uint32_t> scratch(16, 0xFF000000u);
  ChromeCanvas c = chrome_canvas_make(frame.data(), 640, 480, &one);
  c.scratch = scratch.data();
  c.scratch_x = c.scratch_y = 10;
  c.scratch_pitch = 4;
  c.scratch_on = 1;
  chrome_plot(&c, 11, 12, 0xFFFFFF, 255);
  EXPECT_EQ(scratch[2 * 4 + 1], 0xFFFFFFu);
  EXPECT_EQ(c.overwrite, 0);
  EXPECT_EQ(at(11, 12), 0u) << "the frame is left alone";
  chrome_plot(&c, 12, 12, 0xFFFFFF, 100);
  EXPECT_EQ(c.overwrite, 1) << "partial coverage over nothing drawn";
  EXPECT_EQ(c.source_extent.x0, 11);
  EXPECT_EQ(c.source_extent.x1, 13);

  // Every second pixel lies in layer 0 and carries no popup part: a rectangle of it.
  chrome_scan_state.layer_count = 2;
  chrome_scan_state.layers[0].window = Rect{0, 0, 20, 20};
  chrome_scan_state.layers[1].window = Rect{0, 0, 100, 100};
  EXPECT_EQ(chrome_rect_inside_layer(Rect{2, 2, 20, 20}, 0), 1);
  EXPECT_EQ(chrome_rect_inside_layer(Rect{2, 2, 22, 20}, 0), 0);
  EXPECT_EQ(chrome_rect_inside_layer(Rect{2, 2, 21, 20}, 0), 0);
  chrome_test_tags()[{4, 4}] = canvas_chrome_tag(33);
  chrome_test_tags()[{5, 5}] = canvas_chrome_tag(36);  // between the pixels looked at
  EXPECT_EQ(chrome_rect_inside_layer(Rect{2, 2, 20, 20}, 0), 0);
  EXPECT_EQ(chrome_rect_inside_layer(Rect{6, 6, 20, 20}, 0), 1);
}

TEST_F(ChromeCanvasTest, BevelCornersAndMapping) {
  chrome_bevel_std(&canvas, Rect{10, 10, 50, 40}, 3);
  EXPECT_EQ(at(10, 10), kChromeBevelLight);
  EXPECT_EQ(at(49, 10), kChromeBevelDark);
  EXPECT_EQ(at(10, 39), kChromeBevelDark);
  EXPECT_EQ(at(13, 13), kChromeBevelMiddle);
  EXPECT_EQ(at(16, 16), 0u);
  // Twice as large, 10 right: game 3 maps to 16.
  const ViewMapping two{1300, 960, 640, 480, 1, 1, 1280, 960, 10, 0, 2, 2, 0, 0, 0};
  Rect out{};
  chrome_rect_frame_to_canvas(&out, &two, Rect{3, 4, 5, 6});
  EXPECT_EQ(out.x0, 16);
  EXPECT_EQ(out.y0, 8);
  EXPECT_EQ(out.x1, 20);
  EXPECT_EQ(chrome_floor_div(-3, 2), -2);
  EXPECT_EQ(chrome_floor_div(3, 2), 1);
  EXPECT_DOUBLE_EQ(chrome_segment_distance(3, 4, 0, 0, 0, 0), 5.0);
  EXPECT_DOUBLE_EQ(chrome_segment_distance(5, 2, 0, 0, 10, 0), 2.0);
  EXPECT_DOUBLE_EQ(chrome_segment_distance(13, 4, 0, 0, 10, 0), 5.0);
}

TEST_F(ChromeCanvasTest, FittedPicturesFramesAndTiles) {
  // Columns of four colours, four each; a red pixel beside a transparent one; a frame corner.
  std::vector<uint32_t> bands(16 * 16), pair = {0xFFFF0000u, 0x00000000u};
  const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  for (int32_t y = 0; y < 16; ++y)
    for (int32_t x = 0; x < 16; ++x) bands[y * 16 + x] = colours[x / 4];
  load_pictures({{"big.png", modern_pack_png_solid(256, 256, 0xFF336699u)},
                 {"bands.png", modern_pack_png(16, 16, bands)},
                 {"pair.png", modern_pack_png(2, 1, pair)},
                 {"corner.png", modern_pack_png_solid(10, 10, 0xFF808080u)}});
  const int32_t big = pack_startup_image("big.png"), band_image = pack_startup_image("bands.png");

  // 256 x 256 into 40 x 20: variant 3 (32 x 32) at 0.625, 20 x 20, 10 from the left.
  chrome_draw_image(&canvas, Rect{100, 100, 140, 120}, big, 0, 255);
  Rect p = painted();
  EXPECT_EQ(p.x0, 110);
  EXPECT_EQ(p.x1, 130);
  EXPECT_EQ(p.y0, 100);
  EXPECT_EQ(p.y1, 120);
  EXPECT_EQ(at(120, 110), 0x336699u);
  EXPECT_EQ(pack_image_ready(big, 3), 1);

  // The transparent neighbour adds coverage, never its colour: red over red stays red.
  std::fill(frame.begin(), frame.end(), 0xFF0000u);
  chrome_draw_image(&canvas, Rect{0, 0, 20, 10}, pack_startup_image("pair.png"), 0, 255);
  for (int32_t x = 0; x < 20; ++x) EXPECT_EQ(at(x, 5), 0xFF0000u) << x;
  std::fill(frame.begin(), frame.end(), 0u);

  // A frame of b = 5: corners of 5 x 5, rings 0 and 1 along the edges, ring 2 left alone.
  chrome_image_frame(&canvas, Rect{200, 200, 240, 230}, pack_startup_image("corner.png"), 5);
  EXPECT_EQ(at(204, 204), 0x808080u);
  EXPECT_EQ(at(220, 200), 0x808080u);
  EXPECT_EQ(at(220, 201), 0x808080u);
  EXPECT_EQ(at(220, 202), 0u);
  EXPECT_EQ(at(239, 215), 0x808080u);
  EXPECT_EQ(at(237, 215), 0u);
  std::fill(frame.begin(), frame.end(), 0u);

  // Tiling at 0.2: variant 2 (4 x 4, one column per colour) at 0.8, 1.25 pixels a column.
  canvas = chrome_canvas_make(frame.data(), 640, 480, &one);
  chrome_tile_image(&canvas, Rect{0, 0, 10, 2}, band_image, 0, 0, 0.2);
  const uint32_t want[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFF0000, 0x0000FF,
                           0xFFFFFF};
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(at(x, 0), want[x]) << x;
  EXPECT_EQ(canvas.dirty.y1, 2);
  // An origin right of the rectangle: the modulo stays in the picture.
  chrome_tile_image(&canvas, Rect{0, 10, 16, 11}, band_image, 101, 0, 1.0);
  for (int32_t x = 0; x < 16; ++x) EXPECT_EQ(at(x, 10), colours[((x - 101) % 16 + 16) % 16 / 4] & 0xFFFFFF) << x;
}

TEST_F(ChromeCanvasTest, AtlasTextIsAreaWeighted) {
  // 'H' a 4 x 10 block: cap height 10; at size 20 each atlas pixel covers 2 x 2 frame pixels.
  const ModernPackTextAtlas a = modern_pack_text_atlas(10, 14, 12, {{'H', 4, 10, 0, 2, 5}, {'A', 2, 10, 0, 2, 3, 128}});
  TextAtlas t{};
  ASSERT_EQ(mtext_atlas_load(&t, a.pixels.data(), a.width, a.height, a.json.data(), a.json.size()), 0);
  const uint32_t text[] = {'H', ' ', 'A', 'x', 'H'};
  EXPECT_DOUBLE_EQ(chrome_text_width(&t, text, 5, 20), 10 + 6 + 6 + 0 + 10);
  chrome_draw_text(&canvas, &t, text, 5, 100.0, 200.0, 20.0, 0xFFFFFF);
  // The top: baseline - ascent x 2 + y offset x 2 = 200 - 24 + 4.
  EXPECT_EQ(at(100, 180), 0xFFFFFFu);
  EXPECT_EQ(at(107, 199), 0xFFFFFFu);
  EXPECT_EQ(at(108, 190), 0u);
  EXPECT_EQ(at(100, 179), 0u);
  EXPECT_EQ(at(116, 190), 0x808080u);  // 'A' at half coverage, after the space's 0.3 x size
  EXPECT_EQ(at(122, 190), 0xFFFFFFu);  // the unknown 'x' moves nothing
  // Half a pixel off: the edge columns take half the coverage.
  std::fill(frame.begin(), frame.end(), 0u);
  chrome_draw_text(&canvas, &t, text, 1, 100.5, 200.0, 20.0, 0xFFFFFF);
  EXPECT_EQ(at(100, 190), 0x808080u);
  EXPECT_EQ(at(101, 190), 0xFFFFFFu);
  // An ascent of 1 and no 'H': cap height 0, nothing drawn.
  const ModernPackTextAtlas flat = modern_pack_text_atlas(10, 14, 1, {{'A', 2, 10, 0, 0, 3}});
  TextAtlas f{};
  ASSERT_EQ(mtext_atlas_load(&f, flat.pixels.data(), flat.width, flat.height, flat.json.data(), flat.json.size()), 0);
  std::fill(frame.begin(), frame.end(), 0u);
  chrome_draw_text(&canvas, &f, text + 2, 1, 10.0, 50.0, 20.0, 0xFFFFFF);
  EXPECT_EQ(painted().x1, 0);
  mtext_atlas_free(&f);
  mtext_atlas_free(&t);
}

TEST_F(ChromeCanvasTest, TextReadBackFromGlyphTags) {
  // One glyph: a 3 x 4 cell of pixels at origin (ox, oy).
  auto glyph = [](int32_t ox, int32_t oy, uint32_t ch, uint32_t font = 1) {
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 3; ++x) chrome_test_tags()[{ox + x, oy + y}] = canvas_glyph_tag(font, ch, x, y);
  };
  glyph(10, 10, 'A');
  glyph(15, 10, 'B');  // 2 right of A: same word
  glyph(22, 10, 'C');  // 4 right of B: a blank
  glyph(40, 10, 'D');  // beyond the gap: a run of its own
  glyph(10, 30, 'E');
  glyph(11, 31, 'E');  // its shadow: the lower-right copy is read
  glyph(5, 60, 'F');   // outside the rectangle
  TextRun runs[4];
  const int32_t n = chrome_read_text_runs(canvas_test_reader, nullptr, 8, 8, 100, 50, 10, runs, 4);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::string(runs[0].text, static_cast<size_t>(runs[0].length)), "AB C");
  EXPECT_EQ(runs[0].x, 10);
  EXPECT_EQ(runs[0].font, 1);
  EXPECT_EQ(runs[0].right, 25);
  EXPECT_EQ(std::string(runs[1].text, static_cast<size_t>(runs[1].length)), "D");
  EXPECT_EQ(std::string(runs[2].text, static_cast<size_t>(runs[2].length)), "E");
  EXPECT_EQ(runs[2].x, 11);
  EXPECT_EQ(runs[2].y, 31);
  EXPECT_EQ(chrome_read_text_runs(canvas_test_reader, nullptr, 8, 8, 100, 50, 10, runs, 1), 1);
  EXPECT_EQ(chrome_read_text_runs(nullptr, nullptr, 8, 8, 100, 50, 10, runs, 4), 0);
  EXPECT_EQ(chrome_read_text_runs(canvas_test_reader, nullptr, 8, 8, 8, 50, 10, runs, 4), 0);
}

TEST_F(ChromeCanvasTest, MaterialTexturesFromTheEntryOrTheRules) {
  struct Case {
    const char* name;
    std::string materials, rules;
    int32_t found;
    const char* picture;  // its width tells which was taken
    double scale;
  };
  const std::string rule = R"([{"file":"r.png","match":{"kind":"MATERIAL","index":7}}])";
  const std::vector<Case> cases = {
      {"the entry", R"([{"index":7,"file":"m.png","scale_x":2,"scale_y":2}])", rule, 1, "m", 2.0},
      {"match_colour on", R"([{"index":7,"file":"m.png","match_colour":true}])", rule, 0, "", 0},
      {"a broken entry goes on to the rules", R"([{"index":7,"file":"bad.png"}])", rule, 1, "r", 1.0},
      {"an animated entry", R"([{"index":7,"frames":{"files":["m.png","r.png"]}}])", rule, 0, "", 0},
      {"no entry: the rule", "[]", rule, 1, "r", 1.0},
      {"a rule of another index", "[]", R"([{"file":"r.png","match":{"kind":"MATERIAL","index":8}}])", 0, "", 0},
      {"an added rule", "[]", R"([{"file":"r.png","blend":"add","match":{"index":7}}])", 0, "", 0},
  };
  for (const Case& c : cases) {
    ModernPackWriter w;
    w.set_manifest(R"({"materials":)" + c.materials + R"(,"rules":)" + c.rules + "}")
        .add_png("m.png", 3, 3, 0xFF010203u)
        .add_png("r.png", 5, 5, 0xFF040506u)
        .add("bad.png", {1, 2, 3});
    ASSERT_EQ(load_folder(w, std::string("pack-") + std::to_string(&c - cases.data())), "") << c.name;
    PackImage im{};
    double sx = 0, sy = 0;
    EXPECT_EQ(chrome_material_texture(&canvas, 4u << 29 | 7, 10, 10, &im, &sx, &sy), c.found) << c.name;
    if (c.found == 0) continue;
    EXPECT_EQ(im.width, c.picture[0] == 'm' ? 3 : 5) << c.name;
    EXPECT_DOUBLE_EQ(sx, c.scale) << c.name;
  }
  PackImage im{};
  double sx = 0, sy = 0;
  EXPECT_EQ(chrome_material_texture(&canvas, 1u << 29 | 7, 10, 10, &im, &sx, &sy), 0) << "not a material tag";
}

// A panel of the primitives together, for a developer's eye: a standard bevel round a fitted picture,
// a frame with its corners from an ornament, and two lines of atlas text at two sizes.
TEST_F(ChromeCanvasTest, GoldenPanel) {
  std::vector<uint32_t> gradient(64 * 48), ornament(12 * 12);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x)
      gradient[y * 64 + x] = 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 5) << 8 | 0x40;
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 12; ++x)
      ornament[y * 12 + x] = (x + y < 12 ? 0xFF000000u : 0x40000000u) | (x < 3 || y < 3 ? 0xE0C070u : 0x705020u);
  load_pictures({{"gradient.png", modern_pack_png(64, 48, gradient)}, {"ornament.png", modern_pack_png(12, 12, ornament)}});
  constexpr int32_t kW = 240, kH = 140;
  std::vector<uint32_t> panel(kW * kH, 0x202830);
  const ViewMapping view{kW, kH, kW, kH, 1, 1, kW, kH, 0, 0, 1, 1, 0, 0, 0};
  ChromeCanvas c = chrome_canvas_make(panel.data(), kW, kH, &view);
  chrome_bevel_std(&c, Rect{8, 8, 120, 90}, 3);
  chrome_draw_image(&c, Rect{14, 14, 114, 84}, pack_startup_image("gradient.png"), 0, 255);
  chrome_fill_rect(&c, Rect{130, 8, 232, 90}, 0x304050, 255);
  chrome_image_frame(&c, Rect{130, 8, 232, 90}, pack_startup_image("ornament.png"), 10);
  chrome_draw_image(&c, Rect{150, 28, 212, 70}, pack_startup_image("gradient.png"), 5, 200);
  const ModernPackTextAtlas a = modern_pack_text_atlas(
      20, 14, 12, {{'H', 6, 10, 0, 2, 8}, {'i', 2, 10, 1, 2, 4, 160}, {'W', 9, 10, 0, 2, 10, 220}, {' ', 0, 0, 0, 0, 4}});
  TextAtlas t{};
  ASSERT_EQ(mtext_atlas_load(&t, a.pixels.data(), a.width, a.height, a.json.data(), a.json.size()), 0);
  const uint32_t text[] = {'H', 'i', ' ', 'W', 'H', 'i', 'W'};
  chrome_draw_text(&c, &t, text, 7, 12.0, 112.0, 10.0, 0xF0E0B0);
  chrome_draw_text(&c, &t, text, 7, 120.3, 130.0, 16.5, 0xFFFFFF);
  mtext_atlas_free(&t);
  expect_golden_png(std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden/chrome_canvas_panel.png", panel.data(),
                    kW, kH);
}

}  // namespace
