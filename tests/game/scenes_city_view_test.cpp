// The city view: its layout from the name's seed (without drawing), the tiles it cuts and where it
// draws them, the citizens row, the caption, the mode that leaves the view open, and a golden view.
#include "scenes_city_view_test.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

// Every tile the view cuts: its picture, its rectangle (clipped to nothing here) and its first pixel.
TEST_F(CityViewTest, TheTilesAreCutFromTheirPicturesRectangles) {
  struct Case {
    const char* what;
    std::vector<uint16_t> advances;
    uint16_t buildings;
    int32_t road_band;
  } cases[] = {{"an owner knowing neither", {}, 3335, 0}, {"an owner knowing 37 and 58", {37, 58}, 3336, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Advances are kept as bits in 16-bit words, five words a nation: 37 falls in word 2 and 58 in
    // word 3. Those are the two words cleared at the end of the case.
    for (uint16_t a : c.advances) give_advance(kOwner, a);
    improvements(1u << 1 | 1u << 5 | 1u << 23);
    gg_write16(gg::g_wonderCities, 4, kCity);
    gg_write16(gg::g_wonderCities, 20, kCity);
    forget();
    call_(LoadCityViewSprites, VM_FN(LoadCityViewSprites), w(10), w(kOwner), w(kCity));
    EXPECT_EQ(pictures_read_, (std::vector<uint16_t>{3337, 3338, c.buildings, 3334}));
    std::vector<ViewRect> want;
    // Checks one stored tile and notes its rectangle, so the calls must come in the order in which
    // the tiles are cut; the list is compared with the recorded cuts afterwards. A tile is a
    // global memory block: width in the first word, height in the second, pixels from byte 4. The
    // rectangle is noted before the first assertion, because a failing one leaves only this
    // lambda.
    auto expect_tile = [&](const GameGlobal& g, uint32_t i, uint16_t picture, ViewRect r) {
      want.push_back(r);
      const uint16_t tile = gg_read16(g, i);
      ASSERT_NE(tile, 0) << picture << " tile " << i;
      const FarPtr t = GlobalLock(tile);
      EXPECT_EQ(static_cast<int32_t>(vm_read16(t)), r.right - r.left) << picture << " tile " << i;
      EXPECT_EQ(static_cast<int32_t>(vm_read16(vm_far_add(t, 2))), r.bottom - r.top) << picture << " tile " << i;
      EXPECT_EQ(static_cast<int32_t>(vm_read8(vm_far_add(t, 4))), port_pixel(picture, r.left, r.top)) << picture << " tile " << i;
      GlobalUnlock(tile);
    };
    // Five kinds lie side by side, each with four variants in a two by two block. Across, the
    // sheet is scaled by 16/10 with the fraction dropped. Kind 1, variant 3 runs from (64 + 1 +
    // 32) * 16 / 10 = 155 to (64 + 32 + 32) * 16 / 10 = 204, and from 52 to 102 downwards.
    for (int32_t k = 0; k < 5; ++k)
      for (int32_t v = 0; v < 4; ++v)
        expect_tile(gg::g_cityViewHouseTiles, static_cast<uint32_t>(k * 4 + v), 3337,
                    ViewRect{(64 * k + 1 + 32 * (v & 1)) * 16 / 10, 1 + 51 * (v / 2), (64 * k + 32 + 32 * (v & 1)) * 16 / 10,
                         51 + 51 * (v / 2)});
    // Two rows of eight tiles, 38.4 pixels apart. Multiplying before dividing keeps the fractions
    // from adding up: tile 7 starts at 2688 / 10 = 268, not at 7 * 38 = 266. Widths are therefore
    // 38 or 39. The band moves both rows down, so with 26 tile 9 covers rows 39 to 52.
    for (int32_t i = 0; i < 16; ++i)
      expect_tile(gg::g_cityViewRoadTiles, static_cast<uint32_t>(i), 3338,
                  ViewRect{(i & 7) * 384 / 10, i / 8 * 13 + c.road_band, ((i & 7) * 384 + 384) / 10, i / 8 * 13 + c.road_band + 13});
    for (uint32_t n = 0; n < 23; ++n) {
      // Tile n belongs to improvement n + 1, and the improvement passed as the mode is cut
      // although the city's word lacks it. Tile 21 is cut too, with bit 22 clear.
      const bool cut = n == 0 || n == 4 || n == 9 || n == 21 || n == 22;  // bits 1, 5; mode 10; the bands' tiles
      if (!cut) {
        EXPECT_EQ(gg_read16(gg::g_cityViewBuildingTiles, n), 0) << n;
        continue;
      }
      // The sheet is filled down the columns, four tiles in each, and the first pixel row and
      // column of each square are left out. Tile 22 is in column 5, place 2, so it is cut from
      // (401, 161) to (480, 240).
      const int32_t l = static_cast<int32_t>(n / 4 * 80), t = static_cast<int32_t>(n % 4 * 80);
      expect_tile(gg::g_cityViewBuildingTiles, n, c.buildings, ViewRect{l + 1, t + 1, l + 80, t + 80});
    }
    for (uint32_t wonder = 1; wonder < 22; ++wonder) {
      if (wonder != 4 && wonder != 20) {
        EXPECT_EQ(gg_read16(gg::g_cityViewWonderTiles, wonder), 0) << wonder;
        continue;
      }
      const FarPtr e = gg_addr(gg::g_wonderSheetRects, wonder);
      // The table's right and bottom edges are inclusive, so one is added to each to match the
      // other rectangles.
      expect_tile(gg::g_cityViewWonderTiles, wonder, 3334, ViewRect{word_at(e, 0), word_at(e, 1), word_at(e, 2) + 1, word_at(e, 3) + 1});
    }
    ASSERT_EQ(cuts_.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
      EXPECT_EQ(cuts_[i], (std::vector<int16_t>{static_cast<int16_t>(want[i].left), static_cast<int16_t>(want[i].top),
                                                static_cast<int16_t>(want[i].right), static_cast<int16_t>(want[i].bottom)}))
          << i;
    call_(FreeCityViewSprites, VM_FN(FreeCityViewSprites), w(10), w(kOwner), w(kCity));
    for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(GlobalSize(gg_read16(gg::g_cityViewRoadTiles, i)), 0u) << "freed";
    gg_write16(gg::g_qorKnownAdvances, kOwner * 5u + 2u, 0);
    gg_write16(gg::g_qorKnownAdvances, kOwner * 5u + 3u, 0);
  }
}

// The drawers' positions in the view's port, with the view's key (161, high byte 0x13).
TEST_F(CityViewTest, RoadHouseBuildingAndWonderTilesStandWhereTheirCellsAre) {
  gg_write16(gg::g_wonderCities, 9, kCity);
  improvements(1u << 3 | 1u << 6);
  show(-2);  // also turns the wonders' view rectangles into width and height
  // Loads the tiles for the drawers, which are called directly below. The free call at the end
  // takes the same three arguments.
  call_(LoadCityViewSprites, VM_FN(LoadCityViewSprites), w(-1), w(kOwner), w(kCity));
  EXPECT_EQ(word_at(gg_addr(gg::g_wonderViewRects, 9), 3), 44) << "height = bottom - top + 1";
  // In unscaled units a column is 16 wide and a row 8 high, odd rows start 8 further right, and
  // the result is scaled by 16/10. Road column 0, row 1 gives 8 * 16 / 10 = 12, less 8 is x 4. For
  // a house, a is the variant and b the kind, so 4 * 4 + 1 is tile 17. A building number of 48 or
  // more stands for a wonder: 48 + 9 draws wonder 9.
  struct Case {
    const char* drawer;
    uint16_t column, row, a, b;
    const char* tile;
    int16_t x, y;
  } cases[] = {
      {"road", 3, 4, 5, 0, "road 5", 68, 131},
      {"road", 0, 1, 0, 0, "road 0", 4, 92},
      {"road", 0, 0, 15, 0, "road 15", -8, 80},
      {"house", 2, 3, 1, 4, "house 17", 64, 80},
      {"house", 18, 11, 3, 0, "house 3", 473, 182},
      {"building", 0, 0, 5, 0, "building 5", 0, 25},
      {"building", 5, 3, 2, 0, "building 2", 126, 64},
      {"building", 4, 2, 48 + 9, 0, "wonder 9", 88, 60},
  };
  for (const Case& c : cases) {
    forget();
    const std::string d = c.drawer;
    if (d == "road") call_(DrawCityViewRoadTile, VM_FN(DrawCityViewRoadTile), w(c.column), w(c.row), w(c.a));
    if (d == "house") call_(DrawCityViewHouse, VM_FN(DrawCityViewHouse), w(c.column), w(c.row), w(c.a), w(c.b));
    if (d == "building") call_(DrawCityViewBuilding, VM_FN(DrawCityViewBuilding), w(c.column), w(c.row), w(c.a));
    ASSERT_EQ(drawn_.size(), 1u) << c.tile;
    EXPECT_EQ(tile_name(drawn_[0].tile), c.tile);
    EXPECT_EQ(drawn_[0].port, gg_addr(gg::g_cityViewPort)) << c.tile;
    EXPECT_EQ(drawn_[0].x, c.x) << c.tile;
    EXPECT_EQ(drawn_[0].y, c.y) << c.tile;
    EXPECT_EQ(drawn_[0].key, 0x13A1) << c.tile;
  }
  call_(FreeCityViewSprites, VM_FN(FreeCityViewSprites), w(-1), w(kOwner), w(kCity));
  close_view();
}

// Houses of level 0 and 1 take their variant from the city's number, the others from the cell's place.
TEST_F(CityViewTest, HouseVariantsFollowTheCityOrTheCell) {
  world().city(1, kCityX + 1, kCityY, kOwner, 6);
  // The second city gets the first one's name and with it the same seed, so a different variant
  // can only come from the city's number.
  vm_write_bytes(gg_addr(gg::g_cityNames, 1), "HoWoX", 6);
  struct Case {
    uint16_t city, advances;
  } cases[] = {{0, 0}, {1, 0}, {0, 40}};
  for (const Case& c : cases) {
    gg_write16(gg::g_qorTechCount, kOwner, c.advances);
    forget();
    call_(ShowCityView, VM_FN(ShowCityView), w(c.city), w(-2));
    int32_t houses = 0;
    for (const Drawn& d : drawn_) {
      const std::string n = tile_name(d.tile);
      if (n.rfind("house", 0) != 0) continue;
      ++houses;
      const int32_t index = std::stoi(n.substr(6));
      if (c.advances == 0) {
        // Levels 0 and 1 share kind 0, whose tiles are 0 to 3, so here the index is the variant
        // itself.
        EXPECT_EQ(index, c.city) << "level 0: kind 0, the city's variant";
      } else {
        EXPECT_GE(index, 4) << "level 2 or more at 20 advances";
        // Works back from the drawn position to the cell by trying each row and column with the
        // drawer's rounding. The row comes first, because odd rows are shifted and the column
        // cannot be told without it. For example, y 80 is row 3, since (24 + 26) * 16 / 10 = 80,
        // and x 64 is then column 2, since (32 + 8) * 16 / 10 = 64. Their sum is odd, so the
        // variant must be odd.
        int32_t row = -1, column = -1;
        for (int32_t r = 0; r < 12; ++r)
          if ((8 * r + 26) * 16 / 10 == d.y) row = r;
        ASSERT_GE(row, 0);
        for (int32_t col = 0; col < 19; ++col)
          if ((16 * col + 8 * (row & 1)) * 16 / 10 == d.x) column = col;
        ASSERT_GE(column, 0);
        EXPECT_EQ(index & 1, (column + row) & 1) << column << "," << row;
      }
    }
    // Without a single house the loop would have checked nothing.
    EXPECT_GT(houses, 0);
    close_view();
  }
}

// Tiles 21 and 22 run across the view as the bands of bits 12 and 7; bit 18's band moves one segment
// right for a city with wonder 7, whose corner stays empty.
TEST_F(CityViewTest, TheBandsRunAcrossTheView) {
  struct Case {
    bool wonder7;
    std::vector<int16_t> top;
  } cases[] = {{false, {0, 72, 144, 216, 288, 360, 432}}, {true, {72, 144, 216, 288, 360, 432}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wonder7);
    improvements(1u << 7 | 1u << 12 | 1u << 18);
    gg_write16(gg::g_wonderCities, 7, c.wonder7 ? kCity : 0xFFFF);
    show(-2);
    // Positions are grouped by tile in the order of drawing, so the comparisons below also fix the
    // order within each band. A tile that was not drawn gives an empty list.
    std::map<std::string, std::vector<std::pair<int16_t, int16_t>>> at;
    for (const Drawn& d : drawn_) at[tile_name(d.tile)].push_back({d.x, d.y});
    std::vector<std::pair<int16_t, int16_t>> want17, want22, want21;
    for (int16_t x : c.top) want17.push_back({x, 3});
    // The wider step from 206 to 305 leaves room for bit 7's own building, tile 6, at 227.
    for (int16_t x : {0, 68, 137, 206, 305, 374, 443}) want22.push_back({x, 172});
    for (int16_t x : {0, 73, 147, 220, 294, 368, 441}) want21.push_back({x, 184});
    EXPECT_EQ(at["building 17"], want17);
    EXPECT_EQ(at["building 22"], want22);
    EXPECT_EQ(at["building 6"], (std::vector<std::pair<int16_t, int16_t>>{{227, 172}}));
    EXPECT_EQ(at["building 21"], want21);
    EXPECT_EQ(at["building 11"], (std::vector<std::pair<int16_t, int16_t>>{{0, 184}}));
    EXPECT_EQ(at["wonder 7"].size(), c.wonder7 ? 1u : 0u);
    close_view();
  }
}

// Happy, content and unhappy citizens with their gaps, then the specialists by kind; crowded rows step
// width / size.
TEST_F(CityViewTest, TheCitizensRowShowsEachKindInItsPlace) {
  // Tiles 0 and 1 are happy, 2 and 3 content, 4 and 5 unhappy, alternating within each group; a
  // specialist's tile is 5 plus its kind. Figures step 19, with 12 more before the content and the
  // unhappy and 19 more before the specialists. A group with nobody in it still opens its gap once
  // a figure stands: in the third case 69 + 19 + 12 + 19 = 119. In the second, 3 happy and 3
  // unhappy exceed 2 workers, so each drops to 1.
  struct Case {
    const char* what;
    uint8_t size;
    int16_t happy, unhappy, specialists;
    uint16_t kinds;  // the specialists word, two bits a slot
    std::vector<std::pair<int, int>> figures;  // tile, x
  } cases[] = {
      {"two happy, one content, one unhappy, a specialist of kind 2", 5, 2, 1, 1, 2,
       {{0, 38}, {1, 57}, {2, 88}, {4, 119}, {7, 157}}},
      {"more happy and unhappy than workers: both lowered", 4, 3, 3, 2, 1 | 3 << 2, {{0, 38}, {4, 69}, {6, 107}, {8, 126}}},
      {"one more happy and unhappy than workers: lowered once", 4, 2, 1, 2, 0, {{0, 38}, {2, 69}, {5, 119}, {5, 138}}},
      {"counts outside 0 to size are clamped", 3, -2, 9, 0, 0, {{4, 38}, {5, 57}, {4, 76}}},
      {"size 0: none", 0, 0, 0, 0, 0, {}},
  };
  improvements(0);
  gg_set_word(gg::g_currentCity, kCity);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    city_record(kCity).set_size(c.size);
    show(-2);
    gg_set_word(gg::g_cityHappyCount, static_cast<uint16_t>(c.happy));
    gg_set_word(gg::g_cityUnhappyCount, static_cast<uint16_t>(c.unhappy));
    gg_set_word(gg::g_citySpecialistCount, static_cast<uint16_t>(c.specialists));
    city_record(kCity).set_specialists(c.kinds);
    forget();
    call_(DrawCityViewCitizens, VM_FN(DrawCityViewCitizens), w(kCity), w(38), w(214), w(409));
    EXPECT_EQ(pictures_read_, std::vector<uint16_t>{3339});
    std::vector<std::pair<int, int>> got;
    for (const Drawn& d : drawn_) {
      EXPECT_EQ(d.y, 214);
      EXPECT_EQ(d.key, 0);
      // The first pixel identifies the tile, as tiles start at 179 and go up by 5: 214 is tile 7.
      got.push_back({(d.first - 179) / 5, d.x});
    }
    EXPECT_EQ(got, c.figures);
    close_view();
  }
  // Thirty content citizens do not fit 409 pixels at 19: they step 409 / 30 = 13, tiles 2 and 3 in turn.
  city_record(kCity).set_size(30);
  show(-2);
  // With all three counts at 0 everybody is content. At full spacing they would need 30 * 19 = 570
  // pixels; at 13 the last one starts at 38 + 29 * 13 = 415.
  for (const GameGlobal* g : {&gg::g_cityHappyCount, &gg::g_cityUnhappyCount, &gg::g_citySpecialistCount}) gg_set_word(*g, 0);
  forget();
  call_(DrawCityViewCitizens, VM_FN(DrawCityViewCitizens), w(kCity), w(38), w(214), w(409));
  ASSERT_EQ(drawn_.size(), 30u);
  for (size_t i = 0; i < drawn_.size(); ++i) {
    EXPECT_EQ(drawn_[i].x, 38 + 13 * static_cast<int32_t>(i));
    EXPECT_EQ((drawn_[i].first - 179) / 5, 2 + static_cast<int32_t>(i % 2));
  }
  close_view();
}

TEST_F(CityViewTest, ACaptionFromTheCallerOrTheNameAndYear) {
  struct Case {
    const char* what;
    std::string message;
    std::vector<std::tuple<std::string, int16_t, uint16_t>> captions;  // text, y, font
  } cases[] = {
      {"119 characters: the caption", std::string(119, 'H'), {{std::string(119, 'H'), 15, 8}}},
      {"120 characters: dropped", std::string(120, 'H'), {{"HoWoX", 2, 5}, {"3000 BC", 17, 5}}},
      {"empty", "", {{"HoWoX", 2, 5}, {"3000 BC", 17, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The message is written anew for each case, closing zero included, so the empty one really
    // cuts off the text before it.
    vm_write_bytes(gg_addr(gg::g_messageText), c.message.c_str(), static_cast<uint32_t>(c.message.size() + 1));
    show(-2);
    std::vector<std::tuple<std::string, int16_t, uint16_t>> got;
    for (const Caption& k : captions_) {
      EXPECT_EQ(k.x, 160);
      EXPECT_EQ(k.colour, 14);
      got.push_back({k.text, k.y, k.font});
    }
    EXPECT_EQ(got, c.captions);
    // The captions are drawn in font 5 or 8, and the screen port must not be left with either.
    EXPECT_EQ(vm_read16(vm_far_add(gg_read32(gg::g_pScreenPort), 16)), 1u) << "font 1 again";
    close_view();
  }
}

// -2 leaves the view open with cursor 132; the others wait for a key, close it and set cursor 129;
// -1 shows the citizens, an improvement's number plays sound 44 and shows as -1 without them.
TEST_F(CityViewTest, TheModesDecideWhatIsShownAndWhetherTheViewStaysOpen) {
  struct Case {
    int16_t mode;
    bool open, citizens, sound;
    uint16_t cursor;
  } cases[] = {{-2, true, false, false, 132}, {-1, false, true, false, 129}, {-3, false, false, false, 129},
               {3, false, false, true, 129}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    show(c.mode);
    EXPECT_EQ(gg_read32(gg::g_cityViewDialog) != 0, c.open);
    // The last cursor set is the one that counts, and reading it needs at least one to have been
    // recorded.
    ASSERT_FALSE(cursors_.empty());
    EXPECT_EQ(cursors_.back(), c.cursor);
    auto seen = [&](uint32_t hook) { return std::count(hooks_.begin(), hooks_.end(), hook << 8 | 1) != 0; };
    EXPECT_EQ(seen(174), c.citizens);
    EXPECT_EQ(seen(132), c.sound);
    // Only mode -2 leaves a view behind, and it has to be gone before the next case opens its own.
    if (c.open) close_view();
  }
  // On a 16-colour display the transparent colour is 26, in place of the 161 that the tiles are
  // drawn with elsewhere in these tests.
  gg_set_word(gg::g_is16ColorDisplay, 1);
  show(-2);
  EXPECT_EQ(gg_read16(gg::g_cityViewTransparentColor), 26);
  close_view();
}

// A city of size 6 with most buildings, three fixed wonders and one placed, in mode -2 (the view
// stays open to be looked at).
TEST_F(CityViewTest, AViewLooksAsItsGolden) {
  improvements(0x00FFFFFEu);
  // Wonders 1, 3 and 15 have fixed places, and 9 finds its own by tries. The picture still repeats
  // from run to run, because the city's name seeds rand and so decides each try.
  for (uint16_t w : {1, 3, 15, 9}) gg_write16(gg::g_wonderCities, w, kCity);
  show(-2);
  settle();
  const uint16_t dialog = window_of(gg_read32(gg::g_cityViewDialog));
  int32_t width = 0, height = 0;
  const std::vector<uint32_t> shown = window_picture(dialog, &width, &height);
  expect_golden("city_view.png", shown, width, height);
  close_view();
}

}  // namespace
