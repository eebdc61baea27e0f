// The world reports on the reports' world: the wonders' pages and a destroyed city's row, no
// wonder at all, and the world map: its offsets, what it marks, the monochrome map, the bands it
// shows while it draws and the words it puts back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports_fixture.h"

namespace {

class WorldReportsTest : public ReportsTest {
 protected:
  void SetUp() override {
    ReportsTest::SetUp();
    vm_write16(gg_addr(gg::g_mapWindowPort), 0x3333);  // the squares are drawn while a map window exists
  }
  // The squares DrawMapTile drew, with their pixel places, from the watched call.
  std::vector<std::array<int16_t, 4>> tiles() const {
    std::vector<std::array<int16_t, 4>> out;
    for (const Entry& e : entries(VM_FROM(DrawMapTile))) {
      EXPECT_EQ(e.ret, 0x1188047Fu);
      out.push_back({e.words[0], e.words[1], e.words[2], e.words[3]});
    }
    return out;
  }
  static uint8_t light(uint32_t nation) { return gg_read8(gg::g_qorLightColor, nation); }
  // The report port's pixel at the centre of the cell of column xx and row yy.
  static uint8_t cell(const std::vector<uint8_t>& page, int32_t xx, int32_t yy) {
    return page[static_cast<size_t>((10 + 6 * yy + 3) * 512 + 16 + 6 * xx + 3)];
  }
  void empty_world() {
    for (uint32_t n = 0; n < 8; ++n)
      for (uint32_t s = 0; s < 128; ++s) unit_record(n, s).set_type(255);
    world().human(kHuman);
  }
};

TEST_F(WorldReportsTest, EightWondersMakeTwoPagesAndADestroyedCityNamesNoNation) {
  report_world(3);
  const int16_t holders[] = {0, 100, 1, 128, 101, 2, 102, 0};  // wonders 1 to 8
  for (int w = 1; w <= 8; ++w) set_word(gg::g_wonderCities, static_cast<uint32_t>(w), holders[w - 1]);
  lines_of(ShowWondersOfTheWorld, VM_FN(ShowWondersOfTheWorld));
  ASSERT_EQ(pages_.size(), 2u);
  expect_page(pages_[0], "report_wonders_1.png");
  expect_page(pages_[1], "report_wonders_2.png");
  std::vector<int16_t> rows;
  for (const Line& l : lines_)
    if (l.x == 40) rows.push_back(l.y);
  EXPECT_EQ(rows, (std::vector<int16_t>{37, 61, 85, 109, 133, 157, 181, 37}));
  std::vector<std::array<int16_t, 2>> frames;
  for (const Entry& e : entries(VM_FROM(FrameRectLogical))) frames.push_back({e.words[1], e.words[4]});
  EXPECT_EQ(frames, (std::vector<std::array<int16_t, 2>>{{30, 17}, {54, 18}, {78, 17}, {102, 16}, {126, 19},
                                                          {150, 17}, {174, 20}, {30, 17}}))
      << "each row framed from y - 2 in its city's owner's colour, nation 0's for the destroyed city";
  EXPECT_EQ(lines_[1].text.rfind("trWon25ts" + GameRules::city_name(0) + "tu", 0), 0u) << lines_[1].text;
  bool gone = false;
  for (const Line& l : lines_) gone = gone || l.text == "trWon28[3A8E]";
  EXPECT_TRUE(gone);
  std::vector<int16_t> icons;
  for (const Entry& icon : entries(VM_FROM(DrawImprovementIconLogical))) icons.push_back(icon.words[0]);
  EXPECT_EQ(icons, (std::vector<int16_t>{25, 26, 27, 28, 29, 30, 31, 32}));
}

TEST_F(WorldReportsTest, NoWonderShowsTheTwoTextsOnly) {
  lines_of(ShowWondersOfTheWorld, VM_FN(ShowWondersOfTheWorld));
  EXPECT_EQ(lines_, (std::vector<Line>{{"[3A9B]", 160, 12, 15}, {"[3AB4]", 160, 30, 15}}));
  ASSERT_EQ(pages_.size(), 1u);
  expect_page(pages_[0], "report_wonders_none.png");
}

TEST_F(WorldReportsTest, TheMapIsCentredOnTheHumansRowsAndCapital) {
  struct Case {
    const char* what;
    std::vector<std::array<uint16_t, 2>> units, seen;
    int16_t capital_x;
    bool reveal_all;
    std::vector<std::array<int16_t, 4>> tiles;  // x, y and the pixel place DrawMapTile draws at
  };
  const Case cases[] = {
      {"units in rows 10 to 30: dy 4", {{10, 10}, {12, 30}}, {{10, 20}}, 10, false, {{10, 20, 16 + 6 * 40, 10 + 6 * 24}}},
      {"column 60 wraps to column 10", {{10, 10}, {12, 30}}, {{60, 20}}, 10, false, {{60, 20, 16 + 6 * 10, 10 + 6 * 24}}},
      {"a seen square of row 0: dy 0", {{10, 10}, {12, 30}}, {{5, 0}}, 40, false, {{5, 0, 16 + 30, 10}}},
      {"a seen square of row 49: dy 0", {{10, 10}, {12, 30}}, {{5, 49}}, 40, false, {{5, 49, 16 + 30, 10 + 6 * 49}}},
      {"nothing: every row off the map", {}, {{5, 20}}, 40, false, {}},
      {"revealed: no offsets, the unseen blank", {{10, 10}, {12, 30}}, {{5, 20}}, 10, true, {{5, 20, 16 + 30, 10 + 120}}},
  };
  for (const Case& c : cases) {
    empty_world();
    for (uint32_t i = 0; i < 4000; ++i) gg_write8(gg::g_tileVisibility, i, 0);
    for (uint16_t i = 0; i < c.units.size(); ++i) world().unit(kHuman, i, 0, c.units[i][0], c.units[i][1]);
    for (uint32_t i = 0; i < 4000; ++i) gg_write8(gg::g_tileVisibility, i, 0);
    for (const auto& s : c.seen) world().see(kHuman, s[0], s[1]);
    set_word(gg::g_capitalX, kHuman, c.capital_x);
    set_word(gg::g_revealAll, 0, c.reveal_all ? 1 : 0);
    entries_.clear();
    copies_.clear();
    call_(ShowWorldMap, VM_FN(ShowWorldMap), w(1));
    EXPECT_EQ(tiles(), c.tiles) << c.what;
    std::vector<std::vector<int16_t>> bands(copies_.begin(), copies_.end() - 1);  // the last: the closing show
    ASSERT_EQ(bands.size(), 9u) << c.what;
    for (int16_t k = 0; k < 9; ++k)
      EXPECT_EQ(bands[static_cast<size_t>(k)], (std::vector<int16_t>{12, static_cast<int16_t>(6 + 30 * k), 500,
                                                                     static_cast<int16_t>(36 + 30 * k)}));
  }
}

TEST_F(WorldReportsTest, TheMapMarksSeenCitiesAndUnitsInTheirNationsColours) {
  report_world(2);
  city_record(101).set_seen_size(0);  // a foreign city of seen size 0: unmarked
  unit_record(2, 0).set_seen_by(1u << 2);  // not seen by the human: unmarked
  world().unit(4, 0, 2, 33, 20);
  unit_record(4, 0).set_seen_by(1u << 4 | 1u << kHuman);
  call_(ShowWorldMap, VM_FN(ShowWorldMap), w(1));
  EXPECT_EQ(map_words_, (std::array<int16_t, 6>{2, 0, 1, 0, 6, 32})) << "mode, flush, no clip, idle, scale while drawing";
  ASSERT_EQ(pages_.size(), 1u);
  const std::vector<uint8_t>& page = pages_[0];
  expect_page(page, "report_world_map.png");
  // The human's rows 19 (cities) to 23 (units): dy = 24 - 42 / 2 = 3; dx = 40 - 20 = 20.
  EXPECT_EQ(cell(page, 20 + 20, 19 + 3), light(kHuman)) << "the human's city";
  EXPECT_EQ(cell(page, 22 + 20, 24 + 3), light(2)) << "a foreign city seen";
  EXPECT_NE(cell(page, 34 + 20, 24 + 3), light(3)) << "a foreign city of seen size 0";
  EXPECT_NE(cell(page, 25 + 20, 25 + 3), light(2)) << "a unit the human has not seen";
  const auto mark = [&](int32_t xx, int32_t yy, int32_t dx, int32_t dy) {
    return page[static_cast<size_t>((10 + 6 * yy + dy) * 512 + 16 + 6 * xx + dx)];
  };
  EXPECT_EQ(mark(33 + 20, 20 + 3, 2, 2), light(4)) << "a foreign unit seen, its mark moved up and left";
  EXPECT_EQ(mark(33 + 20, 20 + 3, 4, 4), GameRules::kEgaToSystemColor[0]) << "the shadow";
  EXPECT_EQ(mark(24 + 20, 20 + 3, 2, 2), light(kHuman)) << "the human's unit";
  EXPECT_EQ(gg_read16(gg::g_tileScaleNum), 1);
  EXPECT_EQ(gg_word(gg::g_mapDrawMode), 0);
  EXPECT_EQ(gg_word(gg::g_autoFlushToWindow), 1);
  EXPECT_EQ(gg_word(gg::g_tileDrawNoClip), 0);
  EXPECT_EQ(gg_word(gg::g_mapRedrawIdle), 1);
}

TEST_F(WorldReportsTest, AMonochromeMapShowsOnlyWhiteCityOutlines) {
  report_world(2);
  gg_set_word(gg::g_monochromeMode, 1);
  entries_.clear();
  call_(ShowWorldMap, VM_FN(ShowWorldMap), w(1));
  EXPECT_TRUE(tiles().empty());
  ASSERT_EQ(pages_.size(), 1u);
  const std::vector<uint8_t>& page = pages_[0];
  std::vector<uint8_t> colours(page.begin(), page.end());
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
  EXPECT_EQ(colours, (std::vector<uint8_t>{GameRules::kEgaToSystemColor[0], 255})) << "background and white only";
  const auto at = [&](int32_t xx, int32_t yy, int32_t dx, int32_t dy) {
    return page[static_cast<size_t>((10 + 6 * yy + dy) * 512 + 16 + 6 * xx + dx)];
  };
  EXPECT_EQ(at(40, 22, 0, 0), 255);
  EXPECT_NE(at(40, 22, 3, 3), 255) << "an outline";
}

}  // namespace
