// The glyph lookups over packs of the Modern pack writer and a font of our own in w16's table:
// face rules, grid and cells-file atlases (own flags, rectangles outside the picture, a broken
// file), pixels inside and beyond a character box, and font-file glyphs through a recording
// rasteriser: footprints, the raster table's growth and a supersample too large to draw.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern/pack/pack_glyphs.h"
#include "pack_reader_fixture.h"
#include "support/fnt_writer.h"
#include "w16/gdi/w16_font.h"

namespace {

constexpr uint16_t kGlyphTestResource = 7;

// Our font in w16's table once per process (slots are never emptied): 8 high, 'A' 6 wide, every other character 4.
void glyph_test_font() {
  static std::vector<uint8_t> image;
  if (!image.empty()) return;
  FntDesc d;
  d.pixel_height = 8;
  d.ascent = 7;
  d.glyphs = {{65, FntGlyph{6, {"..##..", ".#..#."}}}};
  image = fon_build({fnt_build(d)}, {kGlyphTestResource});
  // Twice, so that the number names a slot above 0 as well as (in a fresh table) slot 0.
  ASSERT_GE(w16_add_ne_fonts(image.data(), static_cast<uint32_t>(image.size()), -1), 1);
  ASSERT_GE(w16_add_ne_fonts(image.data(), static_cast<uint32_t>(image.size()), -1), 1);
}

struct RasterCall {
  int32_t width, height, baseline;
  uint8_t character;
};
std::vector<RasterCall>& glyph_test_calls() {
  static std::vector<RasterCall> calls;
  return calls;
}
// Coverage = column * 4 + row, so that averages tell which bytes were taken.
int32_t glyph_test_rasterize(void*, const uint8_t*, uint64_t, const char*, int32_t, uint8_t character, int32_t w,
                             int32_t h, int32_t baseline, uint8_t* out) {
  glyph_test_calls().push_back({w, h, baseline, character});
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out[y * w + x] = static_cast<uint8_t>(x * 4 + y);
  return 0;
}

uint32_t glyph_test_tag(int32_t slot, int32_t character) {
  return 0x60000000u | static_cast<uint32_t>(slot) << 19 | static_cast<uint32_t>(character) << 11;
}

struct PackGlyphs : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    glyph_test_font();
    glyph_test_calls().clear();
  }
  void TearDown() override {
    pack_glyph_free();
    pack_set_glyph_rasterizer(nullptr, nullptr);
    PackReaderTest::TearDown();
  }
  // The slot above 0 our font fills (after a pack with glyph entries is loaded).
  static int32_t our_slot() {
    pack_glyph_font_slots();
    for (int32_t n = 1; n < 63; ++n)
      if (pack_glyph_slot_font_id(n) == kGlyphTestResource) return n;
    ADD_FAILURE() << "our font fills no slot";
    return -1;
  }
  std::string load_glyphs(const std::string& entries, ModernPackWriter w = {}) {
    w.set_manifest("{\"glyphs\": [" + entries + "]}");
    return load_folder(w);
  }
};

TEST_F(PackGlyphs, FaceRulesNameTheirSlots) {
  ASSERT_EQ(load_glyphs("{\"face\": \"*\", \"atlas\": \"a.png\"}", ModernPackWriter{}.add_png("a.png", 16, 16, 1)), "");
  const int32_t ours = our_slot();
  ASSERT_GE(ours, 1);
  const std::string own = "qorfonts/" + std::to_string(kGlyphTestResource);
  struct Case {
    std::string face;
    int32_t slot, serves;
  } cases[] = {
      {"*", 0, 1}, {"*", 63, 1}, {"*", 17, 1},
      {"system", 0, 1}, {"system", 1, 0},
      {"chrome", 63, 1}, {"chrome", 0, 0},
      {"face/12", 12, 1}, {"face/ +12", 12, 1}, {"face/12", 11, 0}, {"face/12x", 12, 0}, {"face/", 0, 0},
      {"qorfonts/", ours, 0}, {own, ours, 1}, {own, 0, 0}, {"qorfonts/ 7", ours, 1}, {"qorfonts/8", ours, 0},
      {"Face/12", 12, 0}, {"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(pack_glyph_face_serves(c.face.c_str(), c.slot), c.serves) << c.face << " " << c.slot;
  // Slot 0 is never served by a resource number, even its own.
  const uint32_t zero = pack_glyph_slot_font_id(0);
  if (zero != 0xFFFFFFFFu)
    EXPECT_EQ(pack_glyph_face_serves(("qorfonts/" + std::to_string(zero)).c_str(), 0), 0);
  EXPECT_EQ(pack_glyph_slot_font_id(64), 0xFFFFFFFFu);
}

TEST_F(PackGlyphs, GridAtlasCutsSixteenBySixteen) {
  ASSERT_EQ(load_glyphs("{\"atlas\": \"a.png\"}", ModernPackWriter{}.add_png("a.png", 512, 512, 0xFF102030)), "");
  const GlyphCell* c = pack_glyph_cell(pack_get(), 0, 65);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->x, 32);
  EXPECT_EQ(c->y, 128);
  EXPECT_EQ(c->w, 32);
  EXPECT_EQ(c->h, 32);
  EXPECT_EQ(c->cw, 0);
  EXPECT_EQ(c->own, 0);
}

TEST_F(PackGlyphs, CellsFileOwnFlagsAndRectanglesOutsideThePicture) {
  const std::string cells =
      "{\"glyphs\": [{\"char\": 65, \"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8, \"own\": true},"
      " {\"char\": 66, \"x\": 8, \"y\": 0, \"w\": 8, \"h\": 8, \"own\": 1},"
      " {\"char\": 67, \"x\": 60, \"y\": 0, \"w\": 8, \"h\": 8},"
      " {\"char\": 68, \"x\": -1, \"y\": 0, \"w\": 8, \"h\": 8},"
      " {\"char\": 69, \"x\": 0, \"y\": 0, \"w\": 0, \"h\": 8},"
      " {\"char\": 300, \"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8},"
      " {\"char\": 70.9, \"x\": 1.7, \"y\": 2, \"w\": 3, \"h\": 4, \"cw\": 9, \"ch\": 10}]}";
  ModernPackWriter w;
  w.add_png("a.png", 64, 16, 0xFF000000).add("c.json", std::vector<uint8_t>(cells.begin(), cells.end()));
  ASSERT_EQ(load_glyphs("{\"atlas\": \"a.png\", \"cells\": \"c.json\"}", w), "");
  const PackState* pack = pack_get();
  ASSERT_NE(pack_glyph_cell(pack, 0, 65), nullptr);
  EXPECT_EQ(pack_glyph_cell(pack, 0, 65)->own, 0);
  EXPECT_EQ(pack_glyph_cell(pack, 0, 66)->own, 1);
  EXPECT_EQ(pack_glyph_cell(pack, 0, 67)->w, 0);  // reaches past the right edge
  EXPECT_EQ(pack_glyph_cell(pack, 0, 68)->w, 0);
  EXPECT_EQ(pack_glyph_cell(pack, 0, 69)->w, 0);
  EXPECT_EQ(pack_glyph_cell(pack, 0, 71)->w, 0);
  const GlyphCell* f = pack_glyph_cell(pack, 0, 70);
  EXPECT_EQ(f->x, 1);
  EXPECT_EQ(f->cw, 9);
  EXPECT_EQ(f->ch, 10);
  EXPECT_EQ(pack_glyph_cell_own(pack, glyph_test_tag(5, 66)), 1);
  EXPECT_EQ(pack_glyph_cell_own(pack, glyph_test_tag(5, 67)), 0);
}

TEST_F(PackGlyphs, BrokenCellsFileWarnsAndDrawsNothing) {
  const std::string cells = "{\"glyphs\": [";
  ModernPackWriter w;
  w.add_png("a.png", 64, 16, 0xFF000000).add("c.json", std::vector<uint8_t>(cells.begin(), cells.end()));
  ASSERT_EQ(load_glyphs("{\"atlas\": \"a.png\", \"cells\": \"c.json\"}", w), "");
  uint32_t colour = 7;
  EXPECT_EQ(pack_glyph_pixel(pack_get(), glyph_test_tag(0, 65), 0.5, 0.5, 1.0, &colour), 0);
  EXPECT_EQ(pack_glyph_cell(pack_get(), 0, 65), nullptr);
  const std::vector<std::string> warnings = pack_test_warnings();
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings.back(), "glyphs: a cells file is not valid JSON (that atlas is not drawn)");
}

TEST_F(PackGlyphs, PixelsInsideAndBeyondTheCharacterBox) {
  // 'A' is 6 game pixels wide; cell 65 is 12 atlas pixels wide over a box of 12 (cw) or the game's 6.
  const std::string cells =
      "{\"glyphs\": [{\"char\": 65, \"x\": 0, \"y\": 0, \"w\": 12, \"h\": 8, \"cw\": 12},"
      " {\"char\": 66, \"x\": 0, \"y\": 0, \"w\": 12, \"h\": 8}]}";
  ModernPackWriter w;
  w.add_png("a.png", 16, 8, 0xFF336699).add("c.json", std::vector<uint8_t>(cells.begin(), cells.end()));
  ASSERT_EQ(load_glyphs("{\"atlas\": \"a.png\", \"cells\": \"c.json\"}", w), "");
  const int32_t slot = our_slot();
  ASSERT_GE(slot, 1);
  const PackState* pack = pack_get();
  uint32_t colour = 0;
  EXPECT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 65), 6.5, 2.5, 1.0, &colour), 1);
  EXPECT_EQ(colour, 0xFF336699u);  // beyond the game's width, inside the wide box
  colour = 1;
  EXPECT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 66), 6.5, 2.5, 1.0, &colour), 1);
  EXPECT_EQ(colour, 0u);  // the game's box of 4: beyond it nothing is drawn
  EXPECT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 66), 1.5, 2.5, 1.0, &colour), 1);
  EXPECT_EQ(colour, 0xFF336699u);
  EXPECT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 66), -0.5, 2.5, 1.0, &colour), 0);
  EXPECT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 67), 1.5, 2.5, 1.0, &colour), 0);  // no cell
}

TEST_F(PackGlyphs, FontFileGlyphsAverageTheirRaster) {
  const std::string cells = "{\"glyphs\": [{\"char\": 65, \"x\": 0, \"y\": 0, \"w\": 8, \"h\": 8, \"cw\": 8, \"ch\": 8}]}";
  ModernPackWriter w;
  w.add("f.ttf", {1, 2, 3}).add_png("a.png", 16, 16, 0xFF00FF00).add("c.json", std::vector<uint8_t>(cells.begin(), cells.end()));
  ASSERT_EQ(load_glyphs("{\"font_file\": \"f.ttf\", \"supersample\": 4}, {\"atlas\": \"a.png\", \"cells\": \"c.json\"}", w), "");
  pack_set_glyph_rasterizer(glyph_test_rasterize, nullptr);
  const int32_t slot = our_slot();
  ASSERT_GE(slot, 1);
  const PackState* pack = pack_get();
  uint32_t colour = 0;
  // Footprint 0.1: one byte, at column trunc(4 x 2.3) = 9, row trunc(4 x 1.6) = 6.
  ASSERT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 65), 2.3, 1.6, 0.1, &colour), 1);
  EXPECT_EQ(colour, static_cast<uint32_t>(9 * 4 + 6) << 24 | 0xFFFFFFu);
  ASSERT_EQ(glyph_test_calls().size(), 1u);
  EXPECT_EQ(glyph_test_calls()[0].width, 24);
  EXPECT_EQ(glyph_test_calls()[0].height, 32);
  EXPECT_EQ(glyph_test_calls()[0].baseline, 28);
  // Footprint 3: a 4 x 4 box from (9 - 2, 6 - 2): columns 7..10, rows 4..7, average 8.5 x 4 + 5.5.
  ASSERT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 65), 2.3, 1.6, 3.0, &colour), 1);
  EXPECT_EQ(colour, static_cast<uint32_t>(39) << 24 | 0xFFFFFFu);
  EXPECT_EQ(glyph_test_calls().size(), 1u);  // the raster is kept
  // Beyond the game's box: transparent; a slot without a font falls through to the atlas.
  ASSERT_EQ(pack_glyph_pixel(pack, glyph_test_tag(slot, 65), 6.0, 1.0, 1.0, &colour), 1);
  EXPECT_EQ(colour, 0u);
  ASSERT_EQ(pack_glyph_pixel(pack, glyph_test_tag(62, 65), 0.5, 0.5, 1.0, &colour), 1);
  EXPECT_EQ(colour, 0xFF00FF00u);
}

TEST_F(PackGlyphs, RasterTableGrowsAt256AndRefusesHugeSupersamples) {
  ModernPackWriter w;
  w.add("f.ttf", {1, 2, 3});
  ASSERT_EQ(load_glyphs("{\"font_file\": \"f.ttf\", \"supersample\": 1}, "
                        "{\"font_file\": \"f.ttf\", \"supersample\": 100000}",
                        w),
            "");
  pack_set_glyph_rasterizer(glyph_test_rasterize, nullptr);
  const int32_t slot = our_slot();
  ASSERT_GE(slot, 1);
  const PackState* pack = pack_get();
  uint32_t colour = 0, count = 0, capacity = 0;
  for (int32_t c = 0; c < 256; ++c) pack_glyph_pixel(pack, glyph_test_tag(slot, c), 0.0, 0.0, 1.0, &colour);
  pack_glyph_raster_stats(&count, &capacity);
  EXPECT_EQ(count, 256u);
  EXPECT_EQ(capacity, 512u);
  pack_glyph_pixel(pack, glyph_test_tag(slot, 65), 0.0, 0.0, 1.0, &colour);  // a hit still checks first
  pack_glyph_raster_stats(&count, &capacity);
  EXPECT_EQ(capacity, 1024u);
  EXPECT_EQ(count, 256u);
  // The first entry serves every character, so the huge one is reached only through a slot the first
  // cannot draw: none here. Alone, it draws nothing and allocates nothing.
  pack_glyph_free();
  ASSERT_EQ(load_glyphs("{\"font_file\": \"f.ttf\", \"supersample\": 100000}", w), "");
  glyph_test_calls().clear();
  EXPECT_EQ(pack_glyph_pixel(pack_get(), glyph_test_tag(slot, 65), 0.0, 0.0, 1.0, &colour), 0);
  pack_glyph_raster_stats(&count, &capacity);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(glyph_test_calls().empty());
}

}  // namespace
