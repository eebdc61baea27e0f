// The style roles and asset lookups over packs of the Modern pack writer: availability with its
// one warning, the two style fonts, the lazy unit and citizen lookups, the asset classes found
// through picture tags, and the cap height of an atlas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modern/chrome/chrome_style.h"
#include "modern/pack/pack_prov.h"
#include "pack_reader_fixture.h"

namespace {

struct ChromeStyleTest : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    pack_prov_reset();
  }
  void TearDown() override {
    pack_unload();
    chrome_style_load();  // drops what belonged to the pack
    pack_prov_reset();
    PackReaderTest::TearDown();
  }
  static ModernPackTextAtlas font() {
    return modern_pack_text_atlas(90, 20, 16, {{'H', 6, 12, 0, 4, 8}, {' ', 0, 0, 0, 0, 5}});
  }
  // A pack with the roles and fonts named; every picture and cells file present.
  std::string load_style(const std::vector<std::string>& roles, const std::vector<int32_t>& fonts) {
    std::string images, font_list;
    for (const std::string& r : roles)
      images += (images.empty() ? "" : ",") + std::string(R"({"role":")") + r + R"(","file":"r.png"})";
    for (const int32_t px : fonts)
      font_list += (font_list.empty() ? "" : ",") + std::string(R"({"px":)") + std::to_string(px) +
                   R"(,"file":"f.png","cells":"f.json"})";
    ModernPackWriter w;
    w.set_manifest(R"({"startup":{"images":[)" + images + R"(],"fonts":[)" + font_list + "]}}")
        .add_png("r.png", 2, 2, 0xFF112233u)
        .add_text_atlas("f.png", "f.json", font());
    return load_folder(w);
  }
};

TEST_F(ChromeStyleTest, OverlaysNeedBothRolesAndBothFonts) {
  struct Case {
    const char* name;
    std::vector<std::string> roles;
    std::vector<int32_t> fonts;
    int32_t available;
    size_t warnings;
  };
  const std::vector<Case> cases = {
      {"complete", {"style/menubar", "style/sidebar"}, {90, 92}, 1, 0},
      {"no sidebar", {"style/menubar"}, {90, 92}, 0, 1},
      {"neither role", {"style/water"}, {90, 92}, 0, 0},
      {"no px 92 atlas", {"style/menubar", "style/sidebar"}, {90}, 0, 1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(load_style(c.roles, c.fonts), "") << c.name;
    EXPECT_EQ(chrome_style_load(), c.available) << c.name;
    EXPECT_EQ(chrome_style_load(), c.available) << c.name << ": decided once";
    const std::vector<std::string> w = pack_test_warnings();
    EXPECT_EQ(w.size(), c.warnings) << c.name;
    if (!w.empty())
      EXPECT_EQ(w[0], "MODERN-19 style: the roles or the atlases are incomplete; the overlays are off");
    if (c.available != 0) {
      EXPECT_EQ(chrome_style.caps.glyph_count, 2);
      EXPECT_EQ(chrome_style.body.px, 90);
      EXPECT_GE(chrome_style.menubar, 0);
      EXPECT_EQ(chrome_style.water, -1);
      EXPECT_EQ(chrome_style.portrait[27], -1);
    }
  }
  pack_unload();
  EXPECT_EQ(chrome_style_load(), 0);
  EXPECT_EQ(chrome_style.caps.glyph_count, 0) << "the fonts go with their pack";
  TextAtlas none{};
  EXPECT_EQ(chrome_atlas_load_px(90, &none), -1);
}

TEST_F(ChromeStyleTest, LookupsByFileNameAndTag) {
  ModernPackWriter w;
  w.set_manifest(R"({"assets":[
      {"pic":5,"file":"pic200__unit__9.png","x":0,"y":0,"w":4,"h":4},
      {"pic":5,"file":"pic200__unit__09.png","x":0,"y":0,"w":8,"h":8},
      {"pic":5,"file":"b__unit__x.png","x":2,"y":2,"w":8,"h":8},
      {"pic":3,"file":"c__icon__citizen__2.png","x":0,"y":0,"w":4,"h":4},
      {"pic":5,"file":"d__unit__whole.png","x":0,"y":0,"w":0,"h":0}],
      "materials":[{"index":7,"file":"m1.png"},{"index":7,"file":"m2.png"}]})");
  for (const char* f : {"pic200__unit__9.png", "pic200__unit__09.png", "b__unit__x.png", "c__icon__citizen__2.png",
                        "d__unit__whole.png", "m1.png", "m2.png"})
    w.add_png(f, 2, 2, 0xFFFFFFFFu);
  ASSERT_EQ(load_folder(w), "");
  chrome_style_load();
  EXPECT_EQ(chrome_unit_sheet_image(9), file_of("pic200__unit__09.png"));
  EXPECT_EQ(chrome_unit_sheet_image(8), -1);
  EXPECT_EQ(chrome_unit_sheet_image(28), -1);
  EXPECT_EQ(chrome_citizen_image(), file_of("c__icon__citizen__2.png"));
  EXPECT_EQ(chrome_image_by_name("__unit__x"), file_of("b__unit__x.png"));
  EXPECT_EQ(chrome_asset_image_by_key(7), file_of("m1.png"));
  EXPECT_EQ(chrome_asset_image_by_key(8), -1);

  // Picture 5 in slot 2: the earliest class-0 asset holding the point wins; the one without a rectangle never.
  const std::vector<uint8_t> pixels(256, 1);
  ASSERT_EQ(pack_prov_set_picture(2, 5, 0, 16, 16, pixels.data()), 1);
  ASSERT_EQ(pack_prov_set_picture(3, 4, 0, 16, 16, pixels.data()), 1);
  const PackState* s = pack_get();
  struct Case {
    int32_t slot, x, y;
    int32_t asset;  // index, -1 none
  };
  const Case cases[] = {{2, 1, 1, 0}, {2, 3, 3, 0}, {2, 5, 5, 1}, {2, 9, 9, 2}, {2, 12, 12, -1}, {3, 1, 1, -1}, {9, 1, 1, -1}};
  for (const Case& c : cases) {
    const PackAsset* a = chrome_asset_at_tag(prov_pic_tag(c.slot, c.x, c.y), 0);
    EXPECT_EQ(a == nullptr ? -1 : static_cast<int32_t>(a - s->assets), c.asset) << c.slot << " " << c.x;
  }
  EXPECT_EQ(chrome_asset_class_image(prov_pic_tag(2, 9, 9), 0), file_of("b__unit__x.png"));
  EXPECT_EQ(chrome_asset_class_image(prov_pic_tag(2, 9, 9), 1), -1);
  EXPECT_EQ(chrome_asset_at_tag(prov_pic_tag(2, 1, 1), 6), nullptr);
}

TEST_F(ChromeStyleTest, CapHeightFromTheHOrTheAscent) {
  struct Case {
    std::vector<ModernPackTextGlyph> glyphs;
    int32_t ascent, cap;
  };
  const std::vector<Case> cases = {
      {{{'H', 3, 12, 0, 0, 4}}, 40, 12},
      {{{'A', 3, 12, 0, 0, 4}}, 40, 28},
      {{{'H', 3, 0, 0, 0, 4}}, 40, 28},
      {{{'A', 3, 12, 0, 0, 4}}, 0, 1},
      {{{'A', 3, 12, 0, 0, 4}}, 1, 0},
  };
  for (const Case& c : cases) {
    const ModernPackTextAtlas a = modern_pack_text_atlas(10, 14, c.ascent, c.glyphs);
    TextAtlas t{};
    ASSERT_EQ(mtext_atlas_load(&t, a.pixels.data(), a.width, a.height, a.json.data(), a.json.size()), 0);
    EXPECT_EQ(chrome_atlas_cap_height(&t), c.cap) << c.ascent;
    mtext_atlas_free(&t);
  }
}

}  // namespace
