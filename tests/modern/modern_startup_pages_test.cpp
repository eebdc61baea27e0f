// The setup pages, the briefing and the Hall of Fame over the startup art of a pack of our own:
// the page state as it follows the game's menus and name dialog, the tribe list for each level of
// competition, the name box's alignment, selection and caret, the briefing's paragraphs and
// portrait, the Hall of Fame's lines and golden pictures of every page and screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "modern/chrome/mtext.h"
#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_art.h"
#include "modern/screens/modern_startup_pages.h"
#include "pack_reader_fixture.h"
#include "support/modern_startup_script.h"
#include "support/golden_png.h"
#include "w16/user/w16_observer_queries.h"

namespace {

std::filesystem::path msp_golden(const std::string& name) {
  return std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden" / name;
}

// A sheet of soft colour fields, so that each head or portrait cut from it has a look of its own.
std::vector<uint8_t> msp_sheet(int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t r = static_cast<uint32_t>(60 + x * 180 / w), g = static_cast<uint32_t>(50 + y * 170 / h),
                     b = static_cast<uint32_t>(((x / 40 + y / 40) % 2) * 60 + 60);
      px[static_cast<size_t>(y) * w + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  return modern_pack_png(w, h, px);
}

std::string msp_utf8(const uint32_t* codes, uint64_t n) {
  std::string out;
  for (uint64_t i = 0; i < n; ++i) out += codes[i] < 128 ? static_cast<char>(codes[i]) : '?';
  return out;
}

// The game's side of the pages: its phase record, its menu pages and its name dialog.
struct MspGame {
  static ModernStartupState& s() { return modern_startup_state(); }
  static GamePhaseRecord& p() { return modern_startup_state().phase; }
  // A menu page of the game with its selection.
  static void menu_page(int32_t page, int32_t selection) {
    p().text_input_open = 0;
    p().setup.setup_step = page;
    p().selection = selection;
  }
  // The game's name dialog with its edit as given, refreshed at now_ms.
  static void name_page(int32_t page, const char* text, int16_t anchor, int16_t caret, uint8_t focus,
                        uint64_t now_ms) {
    p().text_input_open = p().selection_seen = 1;
    p().edit_handle = 9;
    p().setup.setup_step = page;
    W16EditInfo e{};
    e.length = static_cast<int16_t>(std::strlen(text));
    std::memcpy(e.text, text, static_cast<size_t>(e.length));
    e.anchor = anchor;
    e.caret = caret;
    e.focus = focus;
    s().now_ms = now_ms;
    mstart_page_refresh_from(s(), &e);
  }
};

// The page state alone: no art, no pictures.
struct StartupPageState : ::testing::Test, MspGame {
  void SetUp() override { modern_startup_reset(); }
  void TearDown() override { modern_startup_reset(); }
};

// With the startup art of a pack of ours prepared.
struct StartupPagesTest : PackReaderTest, MspGame {
  std::vector<uint32_t> canvas = std::vector<uint32_t>(static_cast<size_t>(kMstartWidth) * kMstartHeight);

  void SetUp() override {
    PackReaderTest::SetUp();
    modern_startup_reset();
    ModernPackStartup section = modern_pack_startup_letters();
    section.image("difficulty")->file.bytes = msp_sheet(700, 920);
    section.image("portraits")->file.bytes = msp_sheet(1100, 1030);
    ModernPackWriter w;
    w.add_startup(section);
    ASSERT_EQ(load_folder(w), "");
    ASSERT_EQ(startup_art_prepare_to_end(), 1) << startup_art.message;
  }
  void TearDown() override {
    modern_startup_reset();
    PackReaderTest::TearDown();
  }
  uint32_t at(int32_t x, int32_t y) const { return canvas[static_cast<size_t>(y) * kMstartWidth + x]; }
  void draw_page(const StartupPointer& pointer = StartupPointer{-1, -1, -1, 0, 0, 1}) {
    modern_startup_draw_view(kStartupViewPage, canvas.data(), pointer);
  }
  // The columns of row y inside the name box that hold a colour.
  std::vector<int32_t> columns_of(int32_t y, uint32_t colour) const {
    std::vector<int32_t> xs;
    for (int32_t x = 715; x < 1093; ++x)
      if (at(x, y) == colour) xs.push_back(x);
    return xs;
  }
  // Whether any pixel of the text's colour family lies in the box's columns [x0, x1) on its rows.
  bool ink_between(int32_t x0, int32_t x1) const {
    for (int32_t y = 336; y < 376; ++y)
      for (int32_t x = x0; x < x1; ++x)
        if (((at(x, y) >> 16) & 0xFF) > 0x60) return true;
    return false;
  }
};

TEST_F(StartupPageState, TribeItemsFollowTheLevelOfCompetition) {
  struct Case {
    int32_t competition;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {4, {"Custom", "Roman", "Babylonian", "German", "Russian", "Zulu", "French"}},
      {2, {"Custom", "Roman", "Babylonian", "German", "Egyptian", "American", "Russian", "Zulu", "French", "Aztec",
           "Chinese"}},
      {0, {"Custom", "Roman", "Babylonian", "German", "Egyptian", "American", "Greek", "Indian", "Russian", "Zulu",
           "French", "Aztec", "Chinese", "English", "Mongol"}},
      {9, {"Custom", "Roman", "Babylonian", "German", "Egyptian", "American", "Greek", "Indian", "Russian", "Zulu",
           "French", "Aztec", "Chinese", "English", "Mongol"}},
  };
  for (const Case& c : cases) {
    const int32_t n = mstart_page_item_count(2, c.competition);
    ASSERT_EQ(n, static_cast<int32_t>(c.items.size())) << c.competition;
    for (int32_t i = 0; i < n; ++i) EXPECT_EQ(mstart_page_item_text(2, c.competition, i), c.items[i]) << i;
  }
  EXPECT_EQ(mstart_page_item_count(0, 4), 5);
  EXPECT_EQ(mstart_page_item_count(1, 4), 5);
  EXPECT_EQ(mstart_page_item_count(3, 4), 0);
  EXPECT_STREQ(mstart_page_item_text(0, 0, 4), "Emperor (toughest)");
  EXPECT_STREQ(mstart_page_item_text(1, 0, 3), "4 Qorvanias");

  // The portrait follows the highlighted tribe: item 4 of seven is the first alternate.
  p().setup.step1_answer = 4;
  menu_page(2, 4);
  mstart_page_refresh_from(s(), nullptr);
  EXPECT_EQ(s().page_count, 7);
  EXPECT_EQ(mstart_page_tribe(s()), 9);
  menu_page(2, 0);
  mstart_page_refresh_from(s(), nullptr);
  EXPECT_EQ(mstart_page_tribe(s()), 0) << "Custom";
}

TEST_F(StartupPageState, TheHighlightFollowsTheGamesSelection) {
  menu_page(0, -1);
  mstart_page_refresh_from(s(), nullptr);
  EXPECT_EQ(s().page_kind, 0u);
  EXPECT_EQ(s().page_highlight, 0);
  struct Step {
    int32_t selection, controls, highlight;
    const char* why;
  };
  const Step steps[] = {
      {3, 0, 3, "a new selection"},      {-1, 0, 3, "no selection keeps the highlight"},
      {7, 0, 3, "past the items"},      {3, 0, 3, "seen before"},
      {1, 0, 1, "a new selection again"}, {1, 1, 0, "one item control: the highlight comes back"},
  };
  for (const Step& st : steps) {
    p().selection = st.selection;
    p().control_count = st.controls;
    s().dirty = 0;
    mstart_page_refresh_from(s(), nullptr);
    EXPECT_EQ(s().page_highlight, st.highlight) << st.why;
  }
  // A new page starts at its first item.
  p().control_count = 0;
  menu_page(1, -1);
  mstart_page_refresh_from(s(), nullptr);
  EXPECT_EQ(s().page_kind, 1u);
  EXPECT_EQ(s().page_highlight, 0);
  EXPECT_EQ(mstart_page_button_enabled(s(), 2), 1);
  menu_page(0, -1);
  mstart_page_refresh_from(s(), nullptr);
  EXPECT_EQ(mstart_page_button_enabled(s(), 2), 0) << "no going back from the first page";
  // Hits among the items, none on the name pages.
  EXPECT_EQ(mstart_page_hit_in(s(), 714, 179), 0);
  EXPECT_EQ(mstart_page_hit_in(s(), 1093, 218 + 160), 4);
  EXPECT_EQ(mstart_page_hit_in(s(), 1094, 179), -1);
  EXPECT_EQ(mstart_page_hit_in(s(), 800, 179 + 200), -1);
}

TEST_F(StartupPagesTest, TheNameBoxRightAlignsALongNameAndBlinksItsCaret) {
  // 40 wide characters do not fit: the name ends at the box's right and its start is cut.
  const std::string wide(40, 'W');
  const TextAtlas* a = mtext_startup_atlas(2);
  ASSERT_GT(mtext_glyph_advance(a, 'W') * 40, 352);
  name_page(4, wide.c_str(), 40, 40, 1, 530);  // the caret's dark half
  draw_page();
  EXPECT_TRUE(columns_of(356, kMstartPressed).empty()) << "no caret in its dark half";
  EXPECT_TRUE(ink_between(726, 740)) << "the cut start still fills the box's left";
  EXPECT_TRUE(ink_between(1060, 1082));
  EXPECT_FALSE(ink_between(1083, 1093)) << "nothing past the text's clip";
  EXPECT_EQ(at(714, 330), kMstartGold) << "active border";
  // The caret in the middle of it counts from where the cut name starts.
  name_page(4, wide.c_str(), 20, 20, 1, 0);
  draw_page();
  const int32_t w = mtext_width_utf8(2, wide.c_str());
  EXPECT_EQ(columns_of(356, kMstartPressed), std::vector<int32_t>{1082 - w + mtext_width_utf8(2, wide.substr(0, 20).c_str()) + 2});

  // A short name starts at the box's left; the caret shows at 0 and 1060 ms, not at 530.
  struct Blink {
    uint64_t ms;
    bool caret;
  };
  for (const Blink& b : {Blink{0, true}, Blink{529, true}, Blink{530, false}, Blink{1059, false},
                         Blink{1060, true}}) {
    name_page(4, "Ab", 2, 2, 1, b.ms);
    draw_page();
    const std::vector<int32_t> caret = columns_of(356, kMstartPressed);
    EXPECT_EQ(!caret.empty(), b.caret) << b.ms;
    if (!caret.empty()) {
      EXPECT_EQ(caret.size(), 1u);
      EXPECT_EQ(caret[0], 726 + mtext_width_utf8(2, "Ab") + 2) << b.ms;
      EXPECT_EQ(at(caret[0], 337), kMstartNameBox);
      EXPECT_EQ(at(caret[0], 338), kMstartPressed);
      EXPECT_EQ(at(caret[0], 373), kMstartPressed);
      EXPECT_EQ(at(caret[0], 374), kMstartNameBox);
    }
    EXPECT_FALSE(ink_between(800, 1082)) << "a short name keeps to the left";
  }
  // A selection hides the caret and shows its band; an inactive box has a grey border, no caret.
  name_page(4, "Abcd", 1, 3, 1, 0);
  draw_page();
  EXPECT_TRUE(columns_of(356, kMstartPressed).empty());
  const std::vector<int32_t> band = columns_of(376, 0x2D7775);
  ASSERT_FALSE(band.empty());
  EXPECT_EQ(band.front(), 726 + mtext_width_utf8(2, "A"));
  EXPECT_EQ(band.back(), 726 + mtext_width_utf8(2, "Abc") + 2 - 1);
  EXPECT_EQ(at(800, 377), kMstartNameBox);
  name_page(4, "Abcd", 0, 4, 0, 0);
  draw_page();
  EXPECT_EQ(at(714, 330), 0x686C68u);
  EXPECT_EQ(columns_of(376, 0x2D3738).back(), 726 + mtext_width_utf8(2, "Abcd") + 6 - 1) << "all selected";
  name_page(4, "Ab", 2, 2, 0, 0);
  draw_page();
  EXPECT_TRUE(columns_of(356, kMstartPressed).empty()) << "no caret in an inactive box";
  // An empty name disables OK.
  name_page(3, "", 0, 0, 1, 0);
  EXPECT_EQ(s().page_kind, 3u);
  EXPECT_EQ(mstart_page_button_enabled(s(), 3), 0);
  name_page(3, "x", 1, 1, 1, 0);
  EXPECT_EQ(mstart_page_button_enabled(s(), 3), 1);
}

TEST_F(StartupPageState, TheEditsChangesMarkThePageDirty) {
  name_page(3, "Ab", 2, 2, 1, 0);
  EXPECT_EQ(s().dirty, 1) << "the first refresh";
  s().page_synced = 1;
  s().dirty = 0;
  name_page(3, "Ab", 2, 2, 1, 10);
  EXPECT_EQ(s().dirty, 0) << "nothing changed";
  for (const auto& change : {std::make_tuple("Abc", 2, 2, 1), std::make_tuple("Abc", 0, 2, 1),
                             std::make_tuple("Abc", 0, 3, 1), std::make_tuple("Abc", 0, 3, 0)}) {
    s().dirty = 0;
    name_page(3, std::get<0>(change), static_cast<int16_t>(std::get<1>(change)),
              static_cast<int16_t>(std::get<2>(change)), static_cast<uint8_t>(std::get<3>(change)), 20);
    EXPECT_EQ(s().dirty, 1) << std::get<0>(change) << std::get<1>(change) << std::get<2>(change);
  }
  s().dirty = 0;
  name_page(4, "Abc", 0, 3, 0, 30);
  EXPECT_EQ(s().dirty, 1) << "the other name page";
  // A selection past the text stops at its end.
  name_page(4, "Abc", 9, 12, 1, 30);
  EXPECT_EQ(s().page_selection_start, 3u);
  EXPECT_EQ(s().page_caret, 3u);
}

TEST_F(StartupPageState, BriefingTextsBreakIntoParagraphs) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"Hail\n\nLeader", "Hail\nLeader"},
      {"Hail^Leader", "Hail\nLeader"},
      {"Hail\nLeader", "Hail Leader"},
      {"Hail \r\n\r\n  Leader\t of\tall  ^^ ", "Hail\nLeader of all"},
      {"^ \n\nHail", "Hail"},
      {"", ""},
  };
  for (const Case& c : cases) {
    uint32_t out[kBriefCodes];
    std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
    bytes.push_back(0);
    const uint64_t n = mstart_briefing_text(bytes.data(), static_cast<uint32_t>(bytes.size()), out, kBriefCodes);
    EXPECT_EQ(msp_utf8(out, n), c.text) << c.bytes;
  }
  // Every one of the 1,024 bytes taken: no end, no text.
  std::vector<uint8_t> full(kBriefBytes, 'a');
  uint32_t out[kBriefCodes];
  EXPECT_EQ(mstart_briefing_text(full.data(), kBriefBytes, out, kBriefCodes), 0u);
  full[kBriefBytes - 1] = 0;
  EXPECT_EQ(mstart_briefing_text(full.data(), kBriefBytes, out, kBriefCodes), 1023u);
  const uint8_t latin[] = {'C', 0xE9, 's', 0};
  ASSERT_EQ(mstart_briefing_text(latin, 4, out, kBriefCodes), 3u);
  EXPECT_EQ(out[1], 0xE9u);

  struct Tribe {
    int32_t human, mask, custom, tribe, id;
  };
  for (const Tribe& t : {Tribe{3, 0, 0, 5, 3}, Tribe{3, 1 << 3, 0, 5, 11}, Tribe{3, 1 << 2, 0, 5, 3},
                         Tribe{3, 0, 1, 5, 0}, Tribe{-1, 0, 0, 12, 12}, Tribe{0, 0, 0, 8, 0},
                         Tribe{-1, 0, 0, 16, 0}, Tribe{8, 0, 0, 6, 6}})
    EXPECT_EQ(mstart_briefing_tribe(t.human, t.mask, t.custom, t.tribe), t.id)
        << t.human << " " << t.mask << " " << t.custom << " " << t.tribe;
}

// One table entry of the game's Hall of Fame.
void msp_fame_entry(std::vector<uint8_t>& table, int32_t i, int16_t score, int16_t difficulty, int16_t year,
                    const char* leader, const char* nation) {
  uint8_t* p = table.data() + i * kFameEntryBytes;
  std::memset(p, 0, kFameEntryBytes);
  const auto put = [](uint8_t* at, int16_t v) {
    at[0] = static_cast<uint8_t>(v & 0xFF);
    at[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
  };
  put(p, score);
  put(p + 2, difficulty);
  put(p + 6, year);
  std::memcpy(p + 14, leader, std::strlen(leader));
  std::memcpy(p + 46, nation, std::strlen(nation));
}

TEST_F(StartupPagesTest, HallOfFameLinesAndEmptyPlaces) {
  std::vector<uint8_t> table(kFameTableBytes, 0);
  for (int32_t i = 0; i < kFameEntries; ++i) msp_fame_entry(table, i, -1, 0, 0, "", "");
  msp_fame_entry(table, 0, 1234, 3, -500, "Ida", "Zulus");
  msp_fame_entry(table, 1, 900, 0, 0, "", "Greeks");  // no leader: not shown
  msp_fame_entry(table, 2, -12, 7, 1850, "Olaf Long Name Of Thirty Two Ch", "");
  msp_fame_entry(table, 3, 77, 4, 2000, "Mia", "English");
  msp_fame_entry(table, 4, 5, 1, 0, "Lu", "Aztecs");
  mstart_fame_take(table.data(), kFameTableBytes);
  ASSERT_EQ(s().fame_count, 6);
  struct Line {
    int32_t entry;
    const char* first;
    const char* second;
  };
  for (const Line& l : {Line{0, "Ida of the Zulus", "Score 1234, King, 500 BC"},
                        Line{2, "Olaf Long Name Of Thirty Two Ch", "Score -12, 1850 AD"},
                        Line{3, "Mia of the English", "Score 77, Emperor, 2000 AD"},
                        Line{4, "Lu of the Aztecs", "Score 5, Warlord, 0 AD"}}) {
    uint32_t first[160], second[160];
    uint64_t n1 = 0, n2 = 0;
    ASSERT_EQ(mstart_fame_lines(s().fame[l.entry], first, &n1, second, &n2, 160), 1);
    EXPECT_EQ(msp_utf8(first, n1), l.first);
    EXPECT_EQ(msp_utf8(second, n2), l.second);
  }
  uint32_t first[160], second[160];
  uint64_t n1 = 0, n2 = 0;
  EXPECT_EQ(mstart_fame_lines(s().fame[1], first, &n1, second, &n2, 160), 0) << "an empty leader";
  modern_startup_draw_view(kStartupViewFame, canvas.data(), StartupPointer{-1, -1, -1, 0, 0, 1});
  expect_golden_png(msp_golden("startup_fame.png"), canvas.data(), kMstartWidth, kMstartHeight);

  // A table that cannot be read whole leaves no entries, and so does a table of empty places.
  for (const uint32_t got : {0u, static_cast<uint32_t>(kFameTableBytes - 1)}) {
    mstart_fame_take(table.data(), got);
    EXPECT_EQ(s().fame_count, 0) << got;
  }
  modern_startup_draw_view(kStartupViewFame, canvas.data(), StartupPointer{-1, -1, -1, 0, 0, 1});
  expect_golden_png(msp_golden("startup_fame_empty.png"), canvas.data(), kMstartWidth, kMstartHeight);
  std::vector<uint32_t> unread = canvas;
  for (int32_t i = 0; i < kFameEntries; ++i) msp_fame_entry(table, i, -1, 0, 0, "", "Nobody");
  mstart_fame_take(table.data(), kFameTableBytes);
  modern_startup_draw_view(kStartupViewFame, canvas.data(), StartupPointer{-1, -1, -1, 0, 0, 1});
  EXPECT_EQ(canvas, unread) << "no leader anywhere reads as empty";
}

TEST_F(StartupPagesTest, GoldenPagesAndBriefing) {
  p().setup.step0_answer = 3;
  p().setup.step1_answer = 4;
  p().setup.step2_answer = 10;
  struct Page {
    int32_t page, selection;
    StartupPointer pointer;
    const char* golden;
  };
  // The pointer over item 2 of the difficulties, the last tribe pressed, "Go Back" pressed outside.
  const Page pages[] = {
      {0, 1, StartupPointer{800, 179 + 2 * 40 + 5, -1, 0, 0, 1}, "startup_page_difficulty.png"},
      {1, 4, StartupPointer{-1, -1, -1, 0, 0, 0}, "startup_page_competition.png"},
      {2, 5, StartupPointer{800, 179 + 6 * 28 + 5, 6, 2, 0, 1}, "startup_page_tribe.png"},
  };
  for (const Page& pg : pages) {
    menu_page(pg.page, pg.selection);
    s().page_synced = 0;
    mstart_page_refresh_from(s(), nullptr);
    draw_page(pg.pointer);
    expect_golden_png(msp_golden(pg.golden), canvas.data(), kMstartWidth, kMstartHeight);
  }
  name_page(3, "Zulus of the Plain", 0, 5, 1, 0);
  draw_page();
  expect_golden_png(msp_golden("startup_page_tribe_name.png"), canvas.data(), kMstartWidth, kMstartHeight);
  name_page(4, "Shaka", 5, 5, 1, 0);
  draw_page();
  expect_golden_png(msp_golden("startup_page_leader_name.png"), canvas.data(), kMstartWidth, kMstartHeight);

  const char brief[] = "Your people, the Zulus, wander the plains.\n\nBuild a city where the\nland is rich.^Good luck.";
  s().brief_length = mstart_briefing_text(reinterpret_cast<const uint8_t*>(brief), sizeof brief, s().brief_text,
                                          kBriefCodes);
  s().brief_tribe = 10;
  modern_startup_draw_view(kStartupViewBrief, canvas.data(), StartupPointer{-1, -1, -1, 0, 0, 1});
  expect_golden_png(msp_golden("startup_briefing.png"), canvas.data(), kMstartWidth, kMstartHeight);
}

}  // namespace
