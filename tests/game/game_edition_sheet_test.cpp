// The synthetic edition's sprite sheet read as the game reads it (the picture, the shapes cut from it,
// the key row, the colour tables and the units' recolouring): every colour the game takes from it is
// one a developer can tell apart, and every shape shows something where it is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/gr/gr_pictures.h"
#include "game/map/map_tiles.h"
#include "game/world/world_new_game.h"
#include "gr_fixture.h"
#include "support/rsc_writer.h"

namespace {

// A palette index as red, green and blue (first index 0: entry i - 10 of the sheet's colour table).
struct SheetRgb {
  int32_t r, g, b;
  int32_t distance(const SheetRgb& o) const { return (r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b); }
  int32_t sum() const { return r + g + b; }
};

class EditionSheetTest : public GrTest {
 protected:
  void SetUp() override {
    GrTest::SetUp();
    vm_write_bytes(gg_addr(gg::g_szQrPcResType), "QrPc", 5);
    sheet_ = rsc_edition_sheet();
    open_resources({rsc_picture(200, sheet_), rsc_picture(202, rsc_report_sheet())});
    // As the intro loads it: the picture at first index 0, the shapes, then its colour table.
    const FarPtr port = gg_addr(gg::g_picturePort);
    ASSERT_EQ(call_(GR_PicRead, VM_FN(GR_PicRead), w(200), w(0), Dword{port}) & 0xFFFFu, 0u);
    call_(ExtractGameSpriteShapes, VM_FN(ExtractGameSpriteShapes));
    gg_write16(gg::g_hColorTable, 0, port_word(port, gr_port::kPalette));
    call_(InitGameColorTables, VM_FN(InitGameColorTables));
  }
  static SheetRgb at(FarPtr p) {
    return {static_cast<int32_t>(vm_read8(p)), static_cast<int32_t>(vm_read8(vm_far_add(p, 1))),
            static_cast<int32_t>(vm_read8(vm_far_add(p, 2)))};
  }
  SheetRgb rgb(uint8_t index) const {
    const FarPtr e = vm_far_add(GlobalLock(gg_read16(gg::g_hColorTable)), 4u * (index - 10u));
    const SheetRgb c = at(e);
    GlobalUnlock(gg_read16(gg::g_hColorTable));
    return c;
  }
  // A shape's pixels.
  static std::vector<uint8_t> pixels(uint16_t tile) {
    const FarPtr t = GlobalLock(tile);
    const uint32_t n = vm_read16(vm_far_add(t, tile_record::kWidth)) * vm_read16(vm_far_add(t, tile_record::kHeight));
    std::vector<uint8_t> v(n);
    for (uint32_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(vm_read8(vm_huge_add(t, tile_record::kPixels + i)));
    GlobalUnlock(tile);
    return v;
  }
  static uint8_t key(const GameGlobal& g, uint32_t i = 0) { return static_cast<uint8_t>(gg_read8(g, i)); }
  RscPicture sheet_;
};

TEST_F(EditionSheetTest, TheKeyRowGivesColoursApart) {
  // The transparent colour, the figures' two keys, eight nations' pairs, the panels' fill and border:
  // 21 palette entries, none shared.
  std::vector<uint8_t> keys = {key(gg::g_shapeTransparentColor), key(gg::g_qorLightKeyColor), key(gg::g_qorDarkKeyColor),
                               key(gg::g_panelFillColor), key(gg::g_panelBorderColor)};
  for (uint32_t s = 0; s < 8; ++s) keys.insert(keys.end(), {key(gg::g_qorLightColor, s), key(gg::g_qorDarkColor, s)});
  EXPECT_EQ(std::set<uint8_t>(keys.begin(), keys.end()).size(), 21u);
  for (uint32_t i = 0; i < 21; ++i) EXPECT_EQ(sheet_.pixels[399u * 1472u + i], rsc_edition_sheet_key(i)) << i;
  // No two of the sheet's colours alike.
  std::set<std::vector<uint8_t>> colours;
  for (size_t c = 0; c < sheet_.rgb.size(); c += 3) colours.insert({sheet_.rgb[c], sheet_.rgb[c + 1], sheet_.rgb[c + 2]});
  EXPECT_EQ(colours.size(), 72u);
  // The nations: each light colour well away from every other nation's, and brighter than its dark one.
  for (uint32_t s = 0; s < 8; ++s) {
    const SheetRgb light = rgb(key(gg::g_qorLightColor, s)), dark = rgb(key(gg::g_qorDarkColor, s));
    EXPECT_GT(light.sum(), dark.sum() + 150) << s;
    for (uint32_t o = 0; o < s; ++o) EXPECT_GT(light.distance(rgb(key(gg::g_qorLightColor, o))), 80 * 80) << s << " " << o;
  }
  // A light grey behind the panels, a dark border round them.
  const SheetRgb fill = rgb(key(gg::g_panelFillColor)), border = rgb(key(gg::g_panelBorderColor));
  EXPECT_GT(std::min({fill.r, fill.g, fill.b}), 180);
  EXPECT_LT(std::max({fill.r, fill.g, fill.b}) - std::min({fill.r, fill.g, fill.b}), 16);
  EXPECT_LT(std::max({border.r, border.g, border.b}), 80);
}

TEST_F(EditionSheetTest, EachInterfaceColourIsItsTargetExactly) {
  for (uint32_t d = 0; d < 16; ++d) {
    EXPECT_EQ(rgb(key(gg::g_uiColors, d)).distance(at(gg_addr(gg::g_uiColorRgbTargets, d))), 0) << d;
  }
}

TEST_F(EditionSheetTest, UnitPicturesTakeTheirNationsColoursAndDifferByType) {
  const uint8_t transparent = key(gg::g_shapeTransparentColor);
  for (uint32_t s = 0; s < 8; ++s) {
    std::set<std::vector<uint8_t>> seen;
    for (uint32_t j = 0; j < 28; ++j) {
      SCOPED_TRACE(testing::Message() << "slot " << s << ", type " << j);
      const std::vector<uint8_t> p = pixels(gg_read16(gg::g_mapSprites, 64 + 32 * s + j));
      const std::set<uint8_t> colours(p.begin(), p.end());
      EXPECT_EQ(colours.count(key(gg::g_qorLightColor, s)), 1u);
      EXPECT_EQ(colours.count(key(gg::g_qorDarkColor, s)), 1u);
      EXPECT_EQ(colours.count(key(gg::g_qorLightKeyColor)) + colours.count(key(gg::g_qorDarkKeyColor)), 0u);
      EXPECT_EQ(p.front(), transparent) << "the figure stands on the transparent colour";
      EXPECT_GE(colours.size(), 4u) << "the type's mark";
      seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 28u) << "slot " << s;
  }
}

TEST_F(EditionSheetTest, GroundIsOpaqueAndEveryMarkShowsOnTheTransparentColour) {
  const uint8_t transparent = key(gg::g_shapeTransparentColor);
  struct Shapes {
    const GameGlobal* table;
    uint32_t first, last;
    bool ground;  // copied whole; otherwise drawn over something with the transparent colour left out
  };
  const Shapes shapes[] = {
      {&gg::g_terrainShapes, 0, 159, true},    {&gg::g_coastShapes, 0, 31, true},
      {&gg::g_wholeTileShapes, 0, 10, true},   {&gg::g_coastShapes, 32, 35, false},
      {&gg::g_roadRailShapes, 0, 7, false},    {&gg::g_roadRailShapes, 16, 23, false},
      {&gg::g_roadRailShapes, 32, 32, false},  {&gg::g_riverShapes, 1, 15, false},
      {&gg::g_riverShapes, 17, 31, false},     {&gg::g_miniPalaceShapes, 0, 59, false},
      {&gg::g_unexploredEdgeShapes, 0, 3, false}, {&gg::g_mapSprites, 4, 6, false},
      {&gg::g_mapSprites, 8, 39, false},       {&gg::g_cityIconShapes, 0, 10, false},
      {&gg::g_citizenShapes, 0, 8, false},     {&gg::g_grasslandShieldShape, 0, 0, false},
      {&gg::g_improvementIcons, 0, 41, false}, {&gg::g_statusIconShapes, 0, 7, false},
      {&gg::g_windowFrameShapes, 0, 15, false},
  };
  for (const Shapes& s : shapes)
    for (uint32_t i = s.first; i <= s.last; ++i) {
      SCOPED_TRACE(testing::Message() << s.table->name << "[" << i << "]");
      const std::vector<uint8_t> p = pixels(gg_read16(*s.table, i));
      const auto clear = static_cast<size_t>(std::count(p.begin(), p.end(), transparent));
      // The sea alone takes the colours the map turns round (palette entries 74 to 81), in waves.
      std::set<uint8_t> turning;
      for (const uint8_t v : p)
        if (v >= 74 && v <= 81) turning.insert(v);
      const bool sea = (s.table == &gg::g_coastShapes && i < 32) || (s.table == &gg::g_wholeTileShapes && i != 8 && i != 9);
      if (sea) {
        EXPECT_GE(turning.size(), 4u);
      } else {
        EXPECT_EQ(turning.size(), 0u);
      }
      if (s.ground) {
        EXPECT_EQ(clear, 0u);
      } else {
        EXPECT_GT(clear, 0u);
        EXPECT_LT(clear, p.size());
      }
    }
  // Each terrain row its own ground: the middle of its plain square in a colour no other row has.
  std::set<uint8_t> grounds;
  for (uint32_t t = 0; t < 10; ++t) grounds.insert(pixels(gg_read16(gg::g_terrainShapes, 16 * t))[16 * 32 + 16]);
  EXPECT_EQ(grounds.size(), 10u);
  // A square joined to like ground on all four sides has no edge line; one joined on none is edged all round.
  const std::vector<uint8_t> joined = pixels(gg_read16(gg::g_terrainShapes, 31)), alone = pixels(gg_read16(gg::g_terrainShapes, 16));
  EXPECT_EQ(joined[16], joined[16 + 32]) << "top row";
  EXPECT_NE(alone[16], alone[16 + 32]) << "top row";
  EXPECT_NE(alone[31 * 32 + 16], alone[30 * 32 + 16]) << "bottom row";
}

}  // namespace

