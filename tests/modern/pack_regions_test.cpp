// The labelled regions and the rule fill: damage for moved, new and gone windows, an overflow for a
// change of order or too many rectangles, the taking that empties the list, and rules matched by
// kind, index and window class, tiled from the output's origin, with a memo kept per region.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "modern/pack/pack_glyphs.h"
#include "modern/pack/pack_regions.h"
#include "pack_reader_fixture.h"

namespace {

LabelledRegion region_of(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const char* label) {
  LabelledRegion r{x0, y0, x1, y1, {}};
  std::strncpy(r.label, label, sizeof r.label - 1);
  return r;
}

std::vector<Rect> region_damage_all() {
  Rect out[16];
  const int32_t n = pack_region_damage_take(out, 16);
  if (n < 0) return {Rect{-1, -1, -1, -1}};
  return std::vector<Rect>(out, out + n);
}

struct PackRegions : PackReaderTest {
  void SetUp() override {
    PackReaderTest::SetUp();
    pack_glyph_free();
  }
  void TearDown() override {
    pack_glyph_free();
    PackReaderTest::TearDown();
  }
};

TEST_F(PackRegions, ChangesLeaveDamageAndReorderingOverflows) {
  const LabelledRegion child = region_of(10, 10, 20, 20, "WdwStatus"), parent = region_of(0, 0, 100, 100, "Main");
  const LabelledRegion first[] = {child, parent};
  pack_regions_update(first, 2);
  EXPECT_EQ(region_damage_all().size(), 2u);  // both are new
  EXPECT_EQ(pack_region_at(15, 15), 0);
  EXPECT_STREQ(pack_region_class(pack_region_at(15, 15)), "WdwStatus");  // the child before its parent
  EXPECT_STREQ(pack_region_class(pack_region_at(50, 50)), "Main");
  EXPECT_EQ(pack_region_at(100, 50), -1);
  EXPECT_STREQ(pack_region_class(5), "");
  Rect r{};
  EXPECT_EQ(pack_region_rect(1, &r), 1);
  EXPECT_EQ(r.x1, 100);
  EXPECT_EQ(pack_region_rect(2, &r), 0);

  // Unchanged: no damage and no new glyph generation.
  const uint32_t generation = pack_glyph_generation();
  pack_regions_update(first, 2);
  EXPECT_TRUE(region_damage_all().empty());
  EXPECT_EQ(pack_glyph_generation(), generation);

  // The child moves: its old and its new rectangle.
  const LabelledRegion moved[] = {region_of(30, 10, 40, 20, "WdwStatus"), parent};
  pack_regions_update(moved, 2);
  const std::vector<Rect> d = region_damage_all();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].x0, 30);
  EXPECT_EQ(d[1].x0, 10);
  EXPECT_GT(pack_glyph_generation(), generation);

  // Two windows swap places in the order without moving: the whole frame.
  const LabelledRegion swapped[] = {parent, moved[0]};
  pack_regions_update(swapped, 2);
  const std::vector<Rect> whole = region_damage_all();
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].x0, -1);
  EXPECT_EQ(region_damage_all().size(), 0u);  // taking emptied it
  pack_regions_update(moved, 2);
  const std::vector<Rect> again = region_damage_all();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].x0, -1);
}

TEST_F(PackRegions, SeventeenDamagesOrTooLittleRoomAskForEverything) {
  std::vector<LabelledRegion> many;
  for (int32_t i = 0; i < 17; ++i) many.push_back(region_of(i * 10, 0, i * 10 + 5, 5, "W"));
  many.push_back(region_of(3, 3, 3, 9, "Empty"));  // no damage for an empty rectangle
  pack_regions_update(many.data(), static_cast<int32_t>(many.size()));
  Rect out[16];
  EXPECT_EQ(pack_region_damage_take(out, 16), -1);
  pack_regions_update(many.data(), 2);
  EXPECT_EQ(pack_region_damage_take(out, 0), -1);  // 16 gone, too little room; cleared as well
  EXPECT_EQ(pack_region_damage_take(out, 16), 0);
}

TEST_F(PackRegions, RulesMatchKindIndexAndWindowClassAndTileTheirTexture) {
  std::vector<uint32_t> texture(4 * 2);
  for (uint32_t i = 0; i < 8; ++i) texture[i] = 0xFF000000u | i;
  ModernPackWriter w;
  w.add("t.png", modern_pack_png(4, 2, texture)).add_png("s.png", 1, 1, 0xFF123456);
  w.set_manifest(R"({"rules":[{"file":"s.png","blend":"add","match":{"kind":"MATERIAL","window_class":"WdwStatus"}},
      {"file":"t.png","scale_x":0,"match":{"kind":"MATERIAL","index":31}}]})");
  ASSERT_EQ(load_folder(w), "");
  const PackState* pack = pack_get();
  ASSERT_EQ(pack->rule_count, 2);
  const uint32_t material31 = 0x80000000u | 31, material30 = 0x80000000u | 30;
  int32_t drawn = 0, blend = -1;
  // No region: the class rule does not match; index 31 tiles one texture pixel per output pixel.
  for (int32_t ox = 0; ox < 9; ++ox) {
    EXPECT_EQ(pack_rule_pixel(pack, material31, 5, 5, 0.5, 0.5, ox, 1, &drawn, &blend), 0xFF000000u | (4 + ox % 4));
    EXPECT_EQ(drawn, 1);
  }
  EXPECT_EQ(pack_rule_pixel(pack, material30, 5, 5, 1, 1, 0, 0, &drawn, &blend), 0u);
  EXPECT_EQ(drawn, 0);
  // Inside the status window the first rule wins, for both colours; the memo of region 0 is not
  // used outside it.
  const LabelledRegion list[] = {region_of(0, 0, 10, 10, "WdwStatus"), region_of(0, 0, 50, 50, "Main")};
  pack_regions_update(list, 2);
  EXPECT_EQ(pack_rule_pixel(pack, material31, 5, 5, 1, 1, 2, 0, &drawn, &blend), 0xFF123456u);
  EXPECT_EQ(blend, 2);
  EXPECT_EQ(pack_rule_pixel(pack, material31, 20, 20, 1, 1, 2, 0, &drawn, &blend), 0xFF000002u);
  EXPECT_EQ(pack_rule_pixel(pack, material30, 20, 20, 1, 1, 2, 0, &drawn, &blend), 0u);
  EXPECT_EQ(pack_rule_pixel(pack, material30, 5, 5, 1, 1, 2, 0, &drawn, &blend), 0xFF123456u);
}

TEST(PackRuleIds, EachKindNamesItsField) {
  EXPECT_EQ(pack_rule_tag_id(0), -1);
  EXPECT_EQ(pack_rule_tag_id((200u + 256u) << 21), 200);                 // picture slot
  EXPECT_EQ(pack_rule_tag_id(0x40000000u | 12345u << 10), 12345);       // tile record
  EXPECT_EQ(pack_rule_tag_id(0x60000000u | 17u << 19 | 65u << 11), 17);  // font slot
  EXPECT_EQ(pack_rule_tag_id(0x80000000u | 99u), 99);
  EXPECT_EQ(pack_rule_tag_id(0xA0000000u | 45u << 23), 45);
  EXPECT_EQ(pack_rule_tag_id(0xC0000000u), -1);
  EXPECT_EQ(pack_rule_tag_id(0xE0000000u), -1);
}

}  // namespace
