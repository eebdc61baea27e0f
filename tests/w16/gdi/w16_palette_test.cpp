// Colour matching and logical palettes: plain RGB to the 20 static colours only, PALETTEINDEX and
// PALETTERGB through the DC's palette, RealizePalette filling entries 10-245 and overflowing to
// static colours, and AnimatePalette's rules for reserved, unmapped and foreign entries.
#include "w16/w16_graphics_fixture.h"

#include <cstring>

namespace {

class W16PaletteTest : public W16GraphicsTest {
 protected:
  // n distinct colours that are none of the static ones.
  static std::vector<std::array<uint8_t, 4>> distinct(int32_t n, uint8_t flags = 0) {
    std::vector<std::array<uint8_t, 4>> e;
    for (int32_t i = 0; i < n; ++i) e.push_back({static_cast<uint8_t>(1 + i), 7, static_cast<uint8_t>(3 + i / 200), flags});
    return e;
  }
  uint16_t select_new(const std::vector<std::array<uint8_t, 4>>& entries) {
    const uint16_t pal = CreatePalette(logpalette(entries));
    dc_ = GetDC(0);
    SelectPalette(dc_, pal, 0);
    return pal;
  }
  uint16_t dc_ = 0;
};

TEST_F(W16PaletteTest, PlainRgbMatchesTheNearestStaticColour) {
  struct Case {
    uint32_t colour;
    uint8_t index;
  };
  for (const Case& c : {Case{w16_rgb(255, 0, 0), 249}, Case{w16_rgb(250, 10, 5), 249}, Case{0, 0},
                        Case{w16_rgb(255, 255, 255), 255}, Case{w16_rgb(192, 192, 192), 7},
                        Case{w16_rgb(128, 128, 128), 248}, Case{0x05000000 | w16_rgb(0, 0, 130), 4},
                        Case{w16_rgb(64, 0, 0), 0} /* tie between 0 and 1: the earlier wins */}) {
    EXPECT_EQ(w16_color_to_index(0, c.colour), c.index) << std::hex << c.colour;
  }
  EXPECT_EQ(w16_index_rgb(249), w16_rgb(255, 0, 0));
  EXPECT_EQ(w16_mono_of_index(0), 0);
  EXPECT_EQ(w16_mono_of_index(255), 1);
  EXPECT_EQ(w16_mono_of_index(4), 0);            // navy: 11 x 128 = 1408
  EXPECT_EQ(w16_mono_of_color(0, w16_rgb(128, 128, 128)), 1);  // 100 x 128 = 12800 > 12799
}

TEST_F(W16PaletteTest, PaletteIndexAndPaletteRgbGoThroughTheDcPalette) {
  const uint16_t pal = select_new(distinct(256));
  // Unmapped: an entry's own RGB goes to the nearest static colour.
  EXPECT_EQ(w16_color_to_index(dc_, w16_palette_index_colour(5)), w16_nearest_static_color(w16_rgb(6, 7, 3)));
  ASSERT_EQ(RealizePalette(dc_), 236);
  const W16GdiObject* p = w16_gdi_object(pal);
  EXPECT_EQ(w16_color_to_index(dc_, w16_palette_index_colour(5)), 15);
  EXPECT_EQ(w16_color_to_index(dc_, w16_palette_index_colour(300)), 10) << "beyond the count: entry 0";
  EXPECT_EQ(w16_color_to_index(dc_, w16_palette_rgb_colour(w16_rgb(6, 8, 3))), 15);
  // Entries 236 to 255 found no free index and map to static colours.
  EXPECT_EQ(p->palette.map[250], w16_nearest_static_color(w16_rgb(251, 7, 4)));
  EXPECT_EQ(w16_color_to_index(dc_, w16_palette_index_colour(250)), p->palette.map[250]);
  // Without a DC (or with one holding DEFAULT_PALETTE) the default palette answers.
  EXPECT_EQ(w16_color_to_index(0, w16_palette_index_colour(12)), 248);
}

TEST_F(W16PaletteTest, PlainRgbNeverReachesTheRealizedEntries) {
  select_new(distinct(20));
  ASSERT_EQ(RealizePalette(dc_), 20);
  EXPECT_EQ(std::memcmp(&w16_screen_palette()[10 * 3], "\x01\x07\x03", 3), 0);
  // Exactly the colour of screen entry 10, yet plain RGB picks a static colour.
  EXPECT_EQ(w16_color_to_index(dc_, w16_rgb(1, 7, 3)), 0);
  EXPECT_EQ(w16_color_to_index(dc_, w16_palette_rgb_colour(w16_rgb(1, 7, 3))), 10);
}

TEST_F(W16PaletteTest, RealizeFillsTheFreeEntriesOnceAndOverflowsToStaticColours) {
  present_first_frame();
  const uint16_t pal = select_new(distinct(236));
  EXPECT_EQ(RealizePalette(dc_), 236);
  const W16GdiObject* p = w16_gdi_object(pal);
  for (int32_t j = 0; j < 236; ++j) ASSERT_EQ(p->palette.map[j], 10 + j);
  EXPECT_EQ(w16_screen_palette()[245 * 3], 236);
  EXPECT_EQ(recorded_frames().size(), 1u) << "a forced flush";
  EXPECT_EQ(w16_realized_palette(), pal);

  const uint32_t realized = delivered(kCoreEventRealizePalette);
  EXPECT_EQ(RealizePalette(dc_), 0) << "nothing changed";
  EXPECT_EQ(delivered(kCoreEventRealizePalette), realized);
  EXPECT_EQ(recorded_frames().size(), 1u);

  // 240 colours: the last four find no free index.
  const uint16_t big = select_new(distinct(240));
  RealizePalette(dc_);
  const W16GdiObject* q = w16_gdi_object(big);
  EXPECT_EQ(q->palette.map[235], 245);
  for (int32_t j = 236; j < 240; ++j) {
    EXPECT_EQ(q->palette.map[j], w16_nearest_static_color(w16_rgb(1 + j, 7, 4))) << j;
  }
  EXPECT_EQ(p->palette.mapped, 0) << "realizing another palette unmaps the first";
  EXPECT_EQ(w16_realized_palette(), big);
  SelectPalette(dc_, GetStockObject(kW16DefaultPalette), 0);
  EXPECT_EQ(DeleteObject(big), 1);
  EXPECT_EQ(w16_realized_palette(), 0);
}

TEST_F(W16PaletteTest, RealizeMatchesStaticAndOwnColoursAndHonoursFlags) {
  // Static colour 7; the same colour twice; reserved and no-collapse copies; an explicit index.
  select_new({{192, 192, 192, 0},
              {50, 60, 70, 0},
              {50, 60, 70, 0},
              {50, 60, 70, kW16PcReserved},
              {192, 192, 192, kW16PcNoCollapse},
              {200, 0, 0, kW16PcExplicit}});
  uint16_t broadcasts = 0;
  static uint16_t* seen = nullptr;
  seen = &broadcasts;
  w16_window_routines.broadcast_palette_changed = [](uint16_t) { ++*seen; };
  EXPECT_EQ(RealizePalette(dc_), 3);
  const W16GdiObject* p = w16_dc_palette(dc_);
  const uint8_t want[6] = {7, 10, 10, 11, 12, 200};
  EXPECT_EQ(std::memcmp(p->palette.map, want, 6), 0);
  EXPECT_EQ(broadcasts, 1);
  EXPECT_EQ(present_.last_palette.flag, 1u);
  EXPECT_EQ(present_.last_palette.dc, dc_);

  SelectPalette(dc_, GetStockObject(kW16DefaultPalette), 0);
  EXPECT_EQ(RealizePalette(dc_), 0) << "DEFAULT_PALETTE needs no realizing";
  EXPECT_EQ(RealizePalette(0x3FFE), 0);
}

TEST_F(W16PaletteTest, AnimatePaletteChangesReservedMappedEntriesOnly) {
  const uint16_t pal = select_new({{1, 1, 1, 0}, {2, 2, 2, kW16PcReserved}, {3, 3, 3, kW16PcReserved}});
  const FarPtr lppe = block(16);
  put_bytes(lppe, {90, 91, 92, 0, 93, 94, 95, 0, 96, 97, 98, 0});

  // Not realized yet: only the palette's entries change; nothing is flushed.
  AnimatePalette(pal, 1, 1, lppe);
  const W16GdiObject* p = w16_gdi_object(pal);
  EXPECT_EQ(p->palette.entries[4], 90);
  EXPECT_EQ(p->palette.entries[7], kW16PcReserved) << "flags stay";
  EXPECT_EQ(present_.last_palette.flag, 0u);

  ASSERT_EQ(RealizePalette(dc_), 3);
  present_first_frame();
  // Entry 0 is not reserved: the event says untouched and nothing is flushed.
  AnimatePalette(pal, 0, 1, lppe);
  EXPECT_EQ(p->palette.entries[0], 1);
  EXPECT_EQ(present_.last_palette.event, kCoreEventAnimatePalette);
  EXPECT_EQ(present_.last_palette.flag, 0u);
  EXPECT_TRUE(recorded_frames().empty());

  // Start 1, count 5: entries 1 and 2 (the palette ends there).
  AnimatePalette(pal, 1, 5, lppe);
  EXPECT_EQ(w16_screen_palette()[11 * 3], 90);
  EXPECT_EQ(w16_screen_palette()[12 * 3 + 2], 95);
  EXPECT_EQ(present_.last_palette.value1, 1u);
  EXPECT_EQ(present_.last_palette.value2, 5u);
  EXPECT_EQ(recorded_frames().size(), 1u);

  const uint32_t events = delivered(kCoreEventAnimatePalette);
  AnimatePalette(0x0E00, 0, 1, lppe);
  EXPECT_EQ(delivered(kCoreEventAnimatePalette), events) << "not a palette: no event";
}

TEST_F(W16PaletteTest, AnimatePaletteNeverChangesAStaticColour) {
  // Reserved entries that land on static colours: one past the free entries, one explicit index 3.
  std::vector<std::array<uint8_t, 4>> entries = distinct(237, kW16PcReserved);
  entries.push_back({3, 0, 0, static_cast<uint8_t>(kW16PcExplicit | kW16PcReserved)});
  const uint16_t pal = select_new(entries);
  ASSERT_EQ(RealizePalette(dc_), 236);
  const W16GdiObject* p = w16_gdi_object(pal);
  ASSERT_GE(p->palette.map[236], 246);
  ASSERT_EQ(p->palette.map[237], 3);
  present_first_frame();
  const std::vector<uint8_t> before(w16_screen_palette(), w16_screen_palette() + 768);

  const FarPtr lppe = block(8);
  put_bytes(lppe, {90, 91, 92, 0, 93, 94, 95, 0});
  AnimatePalette(pal, 236, 2, lppe);
  EXPECT_EQ(std::vector<uint8_t>(w16_screen_palette(), w16_screen_palette() + 768), before);
  EXPECT_EQ(p->palette.entries[236 * 4], 90) << "the logical palette still takes the colours";
  EXPECT_EQ(present_.last_palette.flag, 0u);
  EXPECT_TRUE(recorded_frames().empty());
}

}  // namespace
