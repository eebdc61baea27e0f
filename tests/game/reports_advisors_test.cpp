// The advisors' reports on the reports' world: the military report's two pages, the science
// report's box and marks, the trade report's pages, totals, turns and upkeep, the attitude and city
// status pages, the intelligence report with a scripted player and the dossiers; pictures of the
// report port at every page (goldens looked at).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "reports_fixture.h"

namespace {

// Two helpers for the tests below and for IntelligenceTest, which derives from this class: one
// turns a recorded text into numbers, so that an expectation can be worked out from the rules, the
// other sets up a relation.
class AdvisorsTest : public ReportsTest {
 protected:
  // The numbers in a drawn text, in order.
  static std::vector<int32_t> numbers(const std::string& marked) {
    // The bracketed hex markers hold digits of their own, so they go first, and the space left in
    // their place keeps the neighbours apart: "2[0175]" gives 2 alone, where the marker would have
    // added 175.
    const std::string text = std::regex_replace(marked, std::regex("\\[[0-9A-F]+\\]"), " ");
    std::vector<int32_t> out;
    // A minus sign right before the digits belongs to the number. Digits within a name count as
    // well: "Imp02" gives 2.
    const std::regex n("-?[0-9]+");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), n); it != std::sregex_iterator(); ++it)
      out.push_back(std::stoi(it->str()));
    return out;
  }
  // Writes one direction only: row a of eight words, column b. The word of b towards a stays as it
  // was, so a mutual relation takes two calls.
  void relate(uint16_t a, uint16_t b, uint16_t v) { gg_write16(gg::g_diplomacyStatus, 8u * a + b, v); }
};

TEST_F(AdvisorsTest, MilitaryShowsUnitsThenCasualtiesButNeverType27) {
  report_world(3);
  set_word(gg::g_unitsInProduction, 28 * kHuman + 5, 2);  // none active, two being built
  // Each triple is nation, type and losses. Type 3 is lost by the human and by nation 2, type 7 by
  // nation 0 alone, and the nine losses of type 27 must not bring up a row.
  for (const auto& [nation, type, lost] : {std::array<int, 3>{kHuman, 3, 4}, {2, 3, 1}, {0, 7, 2}, {3, 27, 9}, {4, 0, 1}})
    set_word(gg::g_unitsLost, 28 * nation + type, lost);
  lines_of(ShowMilitaryReport, VM_FN(ShowMilitaryReport), w(kHuman));
  ASSERT_EQ(pages_.size(), 2u);
  expect_page(pages_[0], "report_military_1.png");
  expect_page(pages_[1], "report_military_2.png");
  // Page one: types 0, 3, 5 and 9 in order, the active count only where there are active units.
  std::vector<Line> names;
  for (const Line& l : lines_)
    if (l.text.rfind("Unit", 0) == 0) names.push_back(l);
  // The names of both pages run on in one list: indices 0 to 3 are page one, 4 to 6 the
  // casualties. The assertion also guards the indexing below.
  ASSERT_EQ(names.size(), 4u + 3u);
  EXPECT_EQ(names[0], (Line{"Unit00", 44, 32, 15}));
  EXPECT_EQ(names[2], (Line{"Unit05", 44, 50, 15}));
  // The count stands before this marker, so no text may begin with it. The loop below looks for
  // the marker anywhere in the text instead.
  EXPECT_EQ(starting("[0175]").size(), 0u);
  std::vector<Line> active, building;
  for (const Line& l : lines_) {
    if (l.text.find("[016D]") != std::string::npos) active.push_back(l);
    if (l.text.find("[0175]") != std::string::npos) building.push_back(l);
  }
  // Type 5 has a row because of the two being built but has none active, so four rows give three
  // active counts.
  EXPECT_EQ(active.size(), 3u);
  ASSERT_EQ(building.size(), 1u);
  EXPECT_EQ(building[0], (Line{"2[0175]", 220, 50, 11}));
  // The casualties: types 0, 3 and 7 (the barbarians' only, no number); 27 never.
  EXPECT_EQ(names[4], (Line{"Unit00", 44, 28, 15}));
  EXPECT_EQ(names[5], (Line{"Unit03", 44, 35, 15}));
  EXPECT_EQ(names[6], (Line{"Unit07", 44, 42, 15}));
  EXPECT_TRUE(starting("Unit27").empty()) << "type 27 is never listed";
  std::vector<Line> row7;
  // The numbers stand at x 104 and beyond. The name at x 44 is on the same row and must not be
  // caught.
  for (const Line& l : lines_)
    if (l.y == 42 && l.x >= 104) row7.push_back(l);
  EXPECT_TRUE(row7.empty()) << "a row of barbarian losses only shows no number";
  const std::vector<Entry> frame = entries(VM_FROM(FrameRectLogical));
  ASSERT_FALSE(frame.empty());
  // Three rows of 7 from y 28 end at 49, and the frame starts at 25, hence a height of 24. The
  // last three words are compared with themselves, so they may hold anything.
  EXPECT_EQ(frame.back().words, (std::vector<int16_t>{100, 25, 18, 49 - 25, 17, frame.back().words[5],
                                                     frame.back().words[6], frame.back().words[7]}));
  // Read after the report has returned: whatever scale it drew with, it has to leave 1 to 1 behind
  // for the next drawing.
  EXPECT_EQ(gg_read16(gg::g_tileScaleNum), 1);
  EXPECT_EQ(gg_read16(gg::g_tileScaleDen), 1);
}

TEST_F(AdvisorsTest, ScienceBoxWidthAndPlaceFollowTheCost) {
  report_world(1);
  struct Case {
    int16_t techs, difficulty, year;
    int16_t left, width;
    bool portrait;
  };
  // Each box is centred on x 160, so its left edge is 160 less half the width: 88 gives 116 and
  // 300 gives 10. The width does not grow steadily with the advances: forty of them at level 4
  // give 288, less than the 304 at level 0.
  const Case cases[] = {
      {0, 0, -1, 156, 8, true},    {0, 4, 1, 156, 8, true},     {1, 0, -1, 116, 88, true},
      {5, 0, -1, 36, 248, false},  {5, 0, 1, 10, 300, false},   {5, 4, -1, 8, 304, false},
      {5, 4, 1, 8, 304, false},    {40, 0, -1, 8, 304, false},  {40, 0, 1, 8, 304, false},
      {40, 4, -1, 16, 288, false}, {40, 4, 1, 16, 288, false},
  };
  for (const Case& c : cases) {
    // The rounds share one world, so each sets every value its case depends on.
    set_word(gg::g_qorTechCount, kHuman, c.techs);
    set_word(gg::g_difficultyLevel, 0, c.difficulty);
    set_word(gg::g_gameYear, 0, c.year);
    set_word(gg::g_researchTarget, 0, -1);
    // Recorded calls pile up across rounds. Without this the count of one box would fail from the
    // second case on.
    entries_.clear();
    call_(ShowScienceReport, VM_FN(ShowScienceReport), w(kHuman));
    const std::vector<Entry> box = entries(VM_FROM(FillRectLogical));
    ASSERT_EQ(box.size(), 1u) << c.techs;
    // Of the recorded words of FillRectLogical, index 2 is the left edge and index 4 the width.
    EXPECT_EQ(box[0].words[2], c.left) << c.techs << " " << c.difficulty << " " << c.year;
    EXPECT_EQ(box[0].words[4], c.width) << c.techs << " " << c.difficulty << " " << c.year;
    EXPECT_EQ(entries(VM_FROM(DrawAdvisorPortrait)).size(), c.portrait ? 1u : 0u) << c.techs;
    EXPECT_TRUE(entries(VM_FROM(DrawMapSprite)).empty()) << "no progress, no mark";
  }
}

TEST_F(AdvisorsTest, ScienceMarksOneUnitOfProgressEachAndListsTheKnownAdvances) {
  report_world(1);
  set_word(gg::g_qorTechCount, kHuman, 1);  // cost 10 (the least factor): 64 a mark, the box at 116
  set_word(gg::g_gameYear, 0, -1);
  set_word(gg::g_difficultyLevel, 0, 0);
  set_word(gg::g_qorResearchProgress, kHuman, 3);
  set_word(gg::g_researchTarget, 0, 4);
  know(kHuman, {0, 2, 3, 5, 8, 13, 21, 34, 40, 55, 60, 71});
  // The first discoverer decides the colour in the list: advance 3, found first by the human, is
  // drawn in 15, while advance 8, known to the human but found first by nation 2, is drawn in 11.
  set_word(gg::g_advanceFirstDiscoverer, 3, kHuman);
  set_word(gg::g_advanceFirstDiscoverer, 8, 2);
  lines_of(ShowScienceReport, VM_FN(ShowScienceReport), w(kHuman));
  std::vector<std::array<int16_t, 3>> marks;
  for (const Entry& e : entries(VM_FROM(DrawMapSprite))) marks.push_back({e.words[0], e.words[1], e.words[2]});
  // Three units of progress make three marks, set 8 apart from the box's left edge: 116, 124 and
  // 132.
  EXPECT_EQ(marks, (std::vector<std::array<int16_t, 3>>{{12, 116, 36}, {12, 124, 36}, {12, 132, 36}}));
  EXPECT_EQ(starting("[0158]"), (std::vector<Line>{{"[0158]Adv04", 160, 29, 15}}));
  // The line of the research target begins with its marker, so Adv04 is not among these. Twelve
  // advances were given, and number 71 drops out.
  const std::vector<Line> advances = starting("Adv");
  ASSERT_EQ(advances.size(), 11u) << "advance 71 is known to nobody";
  // The list fills the columns at x 8, 108 and 208 before it moves down by 7. Index 4 is therefore
  // the second column of the second row: 108, 55.
  EXPECT_EQ(advances[0], (Line{"Adv00", 8, 48, 11}));
  EXPECT_EQ(advances[2], (Line{"Adv03", 208, 48, 15}));
  EXPECT_EQ(advances[3], (Line{"Adv05", 8, 55, 11}));
  EXPECT_EQ(advances[4], (Line{"Adv08", 108, 55, 11}));
  // Pages collect over the calls, so they are cleared to make index 0 the next report's page.
  pages_.clear();
  set_word(gg::g_qorTechCount, kHuman, 12);  // cost 72: the box 304 wide, no room for the portrait
  set_word(gg::g_qorResearchProgress, kHuman, 30);
  call_(ShowScienceReport, VM_FN(ShowScienceReport), w(kHuman));
  ASSERT_EQ(pages_.size(), 1u);
  expect_page(pages_[0], "report_science_12.png");
  pages_.clear();
  set_word(gg::g_qorTechCount, kHuman, 0);
  set_word(gg::g_qorResearchProgress, kHuman, 0);
  set_word(gg::g_researchTarget, 0, -1);
  // A nation's known advances take five 16-bit words, 80 bits, which is room enough for number 71.
  // Setting the count to 0 does not touch them, and the advances given above would still be
  // listed.
  for (uint32_t i = 0; i < 5; ++i) set_word(gg::g_qorKnownAdvances, 5 * kHuman + i, 0);
  call_(ShowScienceReport, VM_FN(ShowScienceReport), w(kHuman));
  ASSERT_EQ(pages_.size(), 1u);
  expect_page(pages_[0], "report_science_0.png");
}

TEST_F(AdvisorsTest, TradeOverSixteenCitiesTurnsTheEstimateAndTheUpkeep) {
  report_world(16);
  // The flag is added to the status, so the other bits keep their values. City 3 then shows a text
  // where the other cities show figures.
  city_record(3).set_status(city_record(3).status() | CITY_DISORDER);
  // Improvement n is bit n - 1, so 0x2 is improvement 2.
  for (const uint16_t c : {0, 3, 7}) city_record(c).set_improvements(city_record(c).improvements() | 0x2u);
  set_word(gg::g_difficultyLevel, 0, 4);  // improvement 2 costs 2 more
  set_word(gg::g_qorTechCount, kHuman, 10);
  struct Case {
    int16_t year, multiplier;
  };
  // The three years stand for the three multipliers of the cost. The level and the count of
  // advances stay the same in all rounds.
  for (const Case& c : {Case{-1, 1}, {1, 2}, {1750, 3}}) {
    pages_.clear();
    set_word(gg::g_gameYear, 0, c.year);
    lines_of(ShowTradeReport, VM_FN(ShowTradeReport), w(kHuman));
    ASSERT_EQ(pages_.size(), 2u);
    // The pictures are compared for one year only; the other two rounds rest on the figures below.
    if (c.year == 1) {
      expect_page(pages_[0], "report_trade_1.png");
      expect_page(pages_[1], "report_trade_2.png");
    }
    // Fifteen cities on the first page; the disorder text in colour 4 adds nothing.
    int32_t science = 0, tax = 0;
    std::vector<Line> figures;
    // The texts at x 80 are the cities' figures, one for each city. Rows are 8 apart from y 40, so
    // city 3 stands at 40 + 3 * 8 = 64.
    for (const Line& l : lines_)
      if (l.x == 80) figures.push_back(l);
    ASSERT_EQ(figures.size(), 16u);
    EXPECT_EQ(figures[3], (Line{"[018F]", 80, 64, 4}));
    EXPECT_EQ(figures[15].y, 40) << "the sixteenth city starts the second page";
    for (const Line& l : figures) {
      // The disorder text holds no number outside its marker and would fail the check for three
      // figures.
      if (l.colour != 10) continue;
      const std::vector<int32_t> n = numbers(l.text);
      ASSERT_EQ(n.size(), 3u) << l.text;
      tax += n[1];
      science += n[2];
    }
    EXPECT_EQ(starting("[01A2]"), (std::vector<Line>{{"[01A2]" + std::to_string(tax) + "G", 8, 52, 10}}));
    // Science is the divisor of the turns below, so a world without any must stop the test here.
    ASSERT_GT(science, 0);
    const std::vector<Line> turns = starting("[01B3]");
    ASSERT_EQ(turns.size(), 1u);
    // The division drops the fraction: in year 1 a science of 30 would give 2 * 10 * 14 / 30 = 280
    // / 30 = 9 turns.
    EXPECT_EQ(numbers(turns[0].text), std::vector<int32_t>{c.multiplier * 10 * 14 / science}) << c.year;
  }
  // Improvement 2 in three cities at its table upkeep plus 2: a count of 3.
  const int16_t each = static_cast<int16_t>(GameRules::kImprovements[2].upkeep + 2);
  bool found = false;
  // The lines are those of the last round, since every report replaces the ones before it.
  for (const Line& l : lines_)
    if (l.x == 160 && l.text.find("Imp02") != std::string::npos) {
      found = true;
      // The first number is the count of cities and the last the total, while the 2 between them
      // comes from the digits of "Imp02". With a table upkeep of 1 the total would be 3 * (1 + 2)
      // = 9.
      EXPECT_EQ(numbers(l.text), (std::vector<int32_t>{3, 2, 3 * each})) << l.text;
    }
  EXPECT_TRUE(found);
}

TEST_F(AdvisorsTest, AttitudePagesOfSixteenAndPercentagesOfTheirOwn) {
  report_world(17);
  // The bits set are 3, 4, 9, 10, 13 and 20, that is improvements 4, 5, 10, 11, 14 and 21. The
  // first five get an icon each below, 19 apart; number 21 gets none.
  city_record(2).set_improvements(0x2618u | 0x1u << 20);
  // Cities 0 to 6 have one happy citizen, 10 to 16 one unhappy, and 7 to 9 one of each, so every
  // mix but the empty one occurs.
  for (int16_t c = 0; c < 17; ++c) moods_[c] = {static_cast<int16_t>(c < 10 ? 1 : 0), static_cast<int16_t>(c >= 7 ? 1 : 0)};
  lines_of(ShowAttitudeAdvisor, VM_FN(ShowAttitudeAdvisor), w(kHuman));
  ASSERT_EQ(pages_.size(), 2u);
  expect_page(pages_[0], "report_attitude_1.png");
  expect_page(pages_[1], "report_attitude_2.png");
  const std::vector<Entry> rows = entries(VM_FROM(DrawCityPeopleRow));
  ASSERT_EQ(rows.size(), 17u);
  EXPECT_EQ(rows[0].words[1], 100);
  EXPECT_EQ(rows[1].words[1], 104);
  // City rows are 10 apart from y 32, which puts city 1 at 42. The product is 608, and the
  // division cuts it to 60.
  EXPECT_EQ(rows[1].words[2], (42 - 4) * 16 / 10);
  EXPECT_EQ(rows[16].words[2], (32 - 4) * 16 / 10) << "the 17th city starts the second page";
  std::vector<std::array<int16_t, 3>> icons;
  for (const Entry& icon : entries(VM_FROM(DrawImprovementIconLogical)))
    icons.push_back({icon.words[0], icon.words[1], icon.words[2]});
  EXPECT_EQ(icons, (std::vector<std::array<int16_t, 3>>{{4, 218, 51}, {5, 237, 51}, {10, 256, 51}, {11, 275, 51}, {14, 294, 51}}));
  int32_t sizes = 0, happy = 0, unhappy = 0;
  for (uint16_t c = 0; c < 17; ++c) sizes += city_record(c).size();
  for (const auto& [h, u] : city_people_) {
    happy += h;
    unhappy += u;
  }
  // Follows 16-bit arithmetic: part * 100 fits a signed word up to 327, so from 300 on both sides
  // are scaled down by ten instead. 3 of 17 gives 300 / 17 = 17, and 300 of 600 gives 3000 / 60 =
  // 50. Fractions are dropped both times.
  const auto percent = [](int32_t part, int32_t whole) {
    return part < 300 ? static_cast<int16_t>(part * 100) / whole : static_cast<int16_t>(part * 10) / (whole / 10);
  };
  const std::vector<Line> summary = starting("[030B]");
  ASSERT_EQ(summary.size(), 1u);
  const std::vector<int32_t> n = numbers(summary[0].text);
  ASSERT_GE(n.size(), 3u);
  // Only the last three numbers are the shares; the text may hold others before them.
  EXPECT_EQ((std::vector<int32_t>(n.end() - 3, n.end())),
            (std::vector<int32_t>{percent(happy, sizes), percent(sizes - happy - unhappy, sizes), percent(unhappy, sizes)}));
  // Each share is rounded down on its own, so three equal thirds would show as 33, 33 and 33. This
  // line ties the test to its world: with sizes that divide evenly it fails although the report is
  // right.
  EXPECT_NE(percent(happy, sizes) + percent(sizes - happy - unhappy, sizes) + percent(unhappy, sizes), 100)
      << "this world's shares do not make 100: " << summary[0].text;
  EXPECT_EQ(summary[0].y, 32 + 10 + 8);
}

TEST_F(AdvisorsTest, CityStatusPagesOfTwentyAndWhatEachBuilds) {
  report_world(21);
  // The production byte is signed: a negative value names an improvement, stored here as 252, and
  // a positive one a unit type, as with the 7 below.
  city_record(1).set_production(static_cast<uint8_t>(-4));  // improvement 4
  city_record(1).set_shields(12);
  city_record(2).set_production(7);
  lines_of(ShowCityStatus, VM_FN(ShowCityStatus), w(kHuman));
  ASSERT_EQ(pages_.size(), 2u);
  expect_page(pages_[0], "report_status_1.png");
  expect_page(pages_[1], "report_status_2.png");
  const std::vector<Line> imp = starting("Imp04");
  ASSERT_EQ(imp.size(), 1u);
  EXPECT_EQ(imp[0], (Line{"Imp04", 172, 40, 15}));
  // The shields in store stand against ten times the table cost: a cost of 8 would read 12 and 80.
  EXPECT_EQ(starting("tp"), (std::vector<Line>{{"tp12Z" + std::to_string(10 * GameRules::kImprovements[4].cost) + "tq", -1, -1, 7}}));
  EXPECT_EQ(starting("Unit07").size(), 1u);
  std::vector<Line> names;
  for (const Line& l : lines_)
    if (l.x == 8) names.push_back(l);
  ASSERT_EQ(names.size(), 21u);
  // Rows are 8 apart from y 32, so the twentieth is at 32 + 19 * 8 = 184.
  EXPECT_EQ(names[19].y, 184);
  EXPECT_EQ(names[20].y, 32) << "the 21st city starts the second page";
}

// Sets up a world in which some bands open a dossier and others do not, and scripts the player's
// answers. Band b belongs to nation b + 1, so band 0 is the human's.
class IntelligenceTest : public AdvisorsTest {
 protected:
  void SetUp() override {
    AdvisorsTest::SetUp();
    report_world(2);
    world().alive(0x7F);  // nations 0 to 6: six bands
    // Nation 5 is left out on purpose. Without this bit its band shows no button and opens no
    // dossier.
    for (const uint16_t n : {2, 3, 4, 6}) relate(kHuman, n, 0x40);
    relate(2, kHuman, 0x3);
    relate(2, 3, 0x1);
    relate(2, 4, 0x6);
    know(2, {1, 9, 70});
  }
  // The nations whose dossiers were opened, in the order of the calls.
  std::vector<int16_t> dossiers() const {
    std::vector<int16_t> out;
    for (const Entry& e : entries(VM_FROM(ShowNestedQorDossier))) out.push_back(e.words[0]);
    return out;
  }
  // A point 4 below the top of a band, well inside its 24 rows: band 4 gives 28 + 96 + 4 = 128.
  static int16_t band_y(int16_t band) { return static_cast<int16_t>(28 + 24 * band + 4); }
};

// The answers come in pairs: one that opens a dossier and a space that closes it. Once the eight
// are used up, the fifth poll selects nothing and the report ends.
TEST_F(IntelligenceTest, KeysAndButtonsOpenDossiersOverTheReport) {
  // Each dossier's closing wait takes an answer too.
  // Band b lies from y 28 + 24 b on: y 99 is still band 2, y 100 band 3.
  script_ = {click_and_key(300, band_y(4), '3'), key(' '), click(300, 100), key(' '), click(300, 99), key(' '),
             click(300, band_y(1)), key(' ')};
  call_(ShowIntelligenceAdvisor, VM_FN(ShowIntelligenceAdvisor));
  // The first click lies in band 4, nation 5's, but the key 3 wins. Then y 100 gives (100 - 28) /
  // 24 = 3, nation 4, and y 99 gives 71 / 24 = 2, nation 3.
  EXPECT_EQ(dossiers(), (std::vector<int16_t>{3, 4, 3, 2})) << "a key picks its band whatever the click";
  ASSERT_GE(report_records_.size(), 5u);
  for (size_t i = 1; i < report_records_.size(); ++i)
    EXPECT_EQ(report_records_[i], report_records_[0]) << "the nested dossier gives the report back its screen";
  for (const Entry& e : entries(VM_FROM(PollMouseClick))) EXPECT_EQ(e.ret, kPollReturn);
  EXPECT_EQ(gg_read32(gg::g_currentDialogPort), 0u);
  expect_page(pages_[0], "report_intelligence.png");
  ASSERT_EQ(pages_.size(), 10u) << "five polls, four dossiers and the closing wait";
  // Polls and dossiers alternate from index 0, so the dossiers are pages 1, 3, 5 and 7, and the
  // last one opened is nation 2's.
  expect_page(pages_[7], "report_dossier.png");  // nation 2's
  // Left, top, right, bottom and colour of each button. The top is 16 below the band's: 28 + 24 +
  // 16 = 68 for nation 2. The colour is 16 plus the nation, and nation 5's place at y 140 stays
  // empty.
  EXPECT_EQ(label_boxes_,
            (std::vector<std::string>{"281,68,318,77,18:ti2", "281,92,318,101,19:ti3",
                                      "281,116,318,125,20:ti4", "281,164,318,173,22:ti6"}));
}

TEST_F(IntelligenceTest, AnInputThatSelectsNoDossierEndsTheReport) {
  struct Case {
    const char* what;
    Answer answer;
  };
  // The click at y 10 gives (10 - 28) / 24, which cuts to 0 and not to -1, so it falls in the
  // human's band. The key 7 would be band 6, while the six bands end at 5.
  const Case cases[] = {
      {"the human's band", key('1')},
      {"a band without details", key('5')},
      {"a key past the bands", key('7')},
      {"a click left of the buttons", click(200, band_y(2))},
      {"a click above the bands is band 0, the human's", click(300, 10)},
      {"another key falls back to a click left of the buttons", click_and_key(100, band_y(2), 'z')},
  };
  for (const Case& c : cases) {
    // Calls, pages and polls are counted per case, so each starts again from zero.
    entries_.clear();
    pages_.clear();
    polls_ = 0;
    script_ = {c.answer};
    call_(ShowIntelligenceAdvisor, VM_FN(ShowIntelligenceAdvisor));
    EXPECT_TRUE(dossiers().empty()) << c.what;
    EXPECT_EQ(polls_, 1u) << c.what;
    EXPECT_EQ(pages_.size(), 2u) << c.what << ": the poll's page and the closing wait";
  }
  entries_.clear();
  // The same key with a click in the button column does open a dossier, which shows that the last
  // case above failed on its x and not on the key.
  script_ = {click_and_key(300, band_y(2), 'z')};
  call_(ShowIntelligenceAdvisor, VM_FN(ShowIntelligenceAdvisor));
  EXPECT_EQ(dossiers(), std::vector<int16_t>{3}) << "another key falls back to the click";
}

}  // namespace
