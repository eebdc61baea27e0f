// The World reports scene in both editions over a fake game: the report stack with its conditions,
// overflow and the exits of calls it did not follow, the page shown at the game's copies and waits,
// the Escape that closes a report, the score report's fade before it, the page's drawing (the power
// graph and the world map through the DOS readers) and goldens of every report's page.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "game/game_globals.h"
#include "host/host_api.h"
#include "m68/core/m68_core.h"
#include "m68/core/m68_source.h"
#include "m68/dialogs/m68_world.h"
#include "m68_core_fixture.h"
#include "present/core_events.h"

namespace {

constexpr uint16_t kWorldReport = 0x300;
int32_t world_kind = 2;
uint64_t world_clock = 0;
int32_t world_active_kind() { return world_kind; }
uint64_t world_now(const M68Edition*) { return world_clock; }
// A rank for every positive score.
uint16_t world_rank(int16_t, int16_t score, int16_t, int16_t*) { return score > 0 ? 3 : 0xFFFF; }

// The Hall of Fame's strings of block 52 and the score's title of block 100 (the Atari ST program's
// copies hold block 52 only up to the difficulty titles, and no block 100).
EditionFiles world_files(bool atari) {
  if (atari) return M68AtariEdition().all();
  M68AmigaEdition e;
  const std::vector<std::pair<uint32_t, std::string>> strings = {
      {0, "Lad"},     {6, "Earl"},    {12, "King"},     {20, "Tsar"},     {26, "Sage"},    {74, "HALL"},
      {88, "FAME"},   {102, "EMPTY"}, {168, " (A)"},   {180, " (B)"},   {192, " (C)"},  {202, " (D)"},
      {210, " (E)"}};
  for (const auto& [offset, text] : strings) e.put_string(52, offset, text);
  e.put_string(100, 272, "QORVANIA SCORE");
  return e.all();
}

class WorldTest : public M68EditionTest {
 protected:
  M68FakeGame game;
  std::unique_ptr<M68OpenedSource> opened;
  M68WorldModule* world = nullptr;
  const M68ScreenHost saved_host = m68_screen_host;
  const DosRoutines saved_dos = dos_routines;
  InputEvent out[16] = {};

  void SetUp() override {
    world_kind = atari() ? 3 : 2;
    world_clock = 0;
    m68_screen_host = M68ScreenHost{world_active_kind, world_now, saved_host.current_scene};
    dos_routines.rating_rank = world_rank;
    opened = std::make_unique<M68OpenedSource>(GetParam(), world_files(atari()));
    ASSERT_NE(opened->source, nullptr) << opened->message;
    world = static_cast<M68WorldModule*>(host_calloc(sizeof(M68WorldModule)));
    ASSERT_EQ(m68_world_init(edition(), world, opened->source), 1);
    game.words[gg::g_difficultyLevel.base()] = 2;
    game.window(kWorldReport, "DIALOG");
    game.active = kWorldReport;
  }
  void TearDown() override {
    m68_world_release(world);
    host_free(world);
    m68_screen_host = saved_host;
    dos_routines = saved_dos;
  }
  M68WorldFollow& f() { return world->follow; }
  M68WorldReport& level(int32_t n) { return world->follow.levels[n]; }
  void call(uint16_t hook, uint8_t phase, uint32_t ret, std::vector<uint16_t> args = {},
            M68Canvas* backdrop = nullptr) {
    game.args.clear();
    for (size_t i = 0; i < args.size(); ++i) game.args[static_cast<uint32_t>(i)] = args[i];
    CallEvent e{};
    e.hook = hook, e.phase = phase, e.return_address = ret;
    m68_world_on_call(world, &e, backdrop);
  }
  void report_dialog() {
    WindowEvent e{};
    e.kind = kWinEvDialogCreated;
    e.handle = kWorldReport;
    e.create.template_id = 148;
    m68_world_on_message(world, &e);
  }
  void wait() {
    call(30, 1, 0x11880BD5);
    call(212, 2, 0x10380C3D);
  }
  InputEvent key(uint16_t kind, uint16_t vk) const {
    InputEvent e{};
    e.kind = kind, e.vk = vk, e.target = atari() ? 6 : 5;
    return e;
  }
  int32_t in(const InputEvent& e) { return m68_world_input(world, &e, out, 16); }
  void expect_escape() {
    EXPECT_EQ(out[0].kind, kInputKeyDown);
    EXPECT_EQ(out[0].vk, 27);
    EXPECT_EQ(out[0].scan, 1);
    EXPECT_EQ(out[0].character, 0x801B);
    EXPECT_EQ(out[1].kind, kInputKeyUp);
    EXPECT_EQ(out[1].character, 0);
  }
};

TEST_P(WorldTest, TheReportStackItsConditionsAndTheExitsOfCallsNotFollowed) {
  call(32, 1, 0, {0, 0});  // a score call without a score: the game's own
  EXPECT_EQ(f().active, 0);
  call(32, 2, 0, {0, 0});
  call(58, 1, 0, {0, 0});  // a rating without a rank
  EXPECT_EQ(f().active, 0);
  call(58, 2, 0, {0, 0});
  game.words.erase(gg::g_difficultyLevel.base());
  call(58, 1, 0, {0, 40});
  EXPECT_EQ(f().active, 0) << "no difficulty, no rank";
  call(58, 2, 0, {0, 40});
  game.words[gg::g_difficultyLevel.base()] = 2;

  call(32, 1, 0, {0, 120});
  ASSERT_EQ(f().active, 1);
  EXPECT_EQ(level(0).kind, kM68WorldScore);
  EXPECT_EQ(level(0).page_open, 1);
  EXPECT_EQ(level(0).icon_x, 999);
  EXPECT_EQ(level(0).icon_y, 26);
  EXPECT_EQ(level(0).row_y, -1);
  EXPECT_EQ(level(0).shown_flag, 1) << "the restarted page is shown at once";
  // A nested score call not followed at its entry is passed by at its exit, whatever it reads then.
  call(32, 1, 0, {0, 0});
  EXPECT_EQ(f().depth, 0);
  call(32, 2, 0, {0, 50});
  EXPECT_EQ(f().active, 1);
  EXPECT_EQ(level(0).kind, kM68WorldScore);
  // Two levels, then a third call only counted; a rating without a rank is not counted at all.
  call(56, 1, 0, {5});
  EXPECT_EQ(f().depth, 1);
  EXPECT_EQ(level(1).kind, kM68WorldHallOfFame);
  call(157, 1, 0);
  EXPECT_EQ(f().overflow, 1);
  call(58, 1, 0, {0, 0});
  EXPECT_EQ(f().overflow, 1);
  call(58, 2, 0, {0, 90});
  EXPECT_EQ(f().overflow, 1) << "its exit is passed by too";
  call(157, 2, 0);
  EXPECT_EQ(f().overflow, 0);
  EXPECT_EQ(level(1).kind, kM68WorldHallOfFame);
  call(56, 2, 0);
  EXPECT_EQ(f().depth, 0);
  call(32, 2, 0, {0, 0});
  EXPECT_EQ(f().active, 0) << "the followed score call ends with its exit";
}

TEST_P(WorldTest, APageShownAtTheGamesWaitClosesWithOneEscape) {
  call(157, 1, 0);
  EXPECT_EQ(world->state.page[0].pixels[100 * 320 + 100], 3) << "the wonders' background";
  EXPECT_EQ(m68_world_canvas(world), &world->state.shown[0]) << "the start window is active";
  report_dialog();
  EXPECT_EQ(level(0).report_window, kWorldReport);
  game.windows[kWorldReport].enabled = 0;
  EXPECT_EQ(m68_world_canvas(world), nullptr) << "the report window must be usable";
  game.windows[kWorldReport].enabled = 1;
  EXPECT_EQ(m68_world_hides_pointer(world), 1);
  EXPECT_EQ(in(key(kInputKeyDown, 'A')), 0) << "not in a wait";
  in(key(kInputKeyUp, 'A'));
  call(30, 1, 0x11880BD5);
  EXPECT_EQ(level(0).in_wait, 1);
  EXPECT_EQ(in(key(kInputKeyDown, 'A')), 0) << "before the game flushes its input";
  in(key(kInputKeyUp, 'A'));
  call(212, 2, 0x10380C3D);
  EXPECT_EQ(level(0).awaiting_input, 1);
  EXPECT_EQ(in(key(kInputKeyDown, 18)), 0) << "Alt";
  world_kind = 9;
  EXPECT_EQ(in(key(kInputKeyDown, 'B')), 0) << "another presentation is active";
  world_kind = atari() ? 3 : 2;
  ASSERT_EQ(in(key(kInputKeyDown, 'C')), 2);
  expect_escape();
  EXPECT_EQ(in(key(kInputKeyDown, 'C')), 0) << "its repeat";
  const InputEvent up = key(kInputKeyUp, 'C');
  EXPECT_EQ(m68_world_wants_input(world, &up), 1);
  in(up);
  EXPECT_EQ(in(key(kInputKeyDown, 'D')), 0) << "once a wait";
  call(30, 2, 0x11880BD5);
  EXPECT_EQ(level(0).in_wait, 0);
  // The wonders' text kept at its shortening; an unreadable one gives the report up.
  const FarPtr at = vm_far(0x1500, 0x100);
  const char kWonder[] = "Colossus";
  for (uint32_t i = 0; i < sizeof kWonder; ++i) game.bytes[at + i] = static_cast<uint8_t>(kWonder[i]);
  call(194, 1, 0x11880D57, {0x100, 0x1500});
  EXPECT_STREQ(level(0).text, "Colossus");
  call(194, 1, 0x11880D57, {0x200, 0x1500});
  EXPECT_EQ(level(0).valid, 0);
  EXPECT_EQ(m68_world_canvas(world), nullptr);
}

TEST_P(WorldTest, AClickOnTheScoreFadesThenThePollWritesEscape) {
  call(32, 1, 0, {0, 120});
  report_dialog();
  wait();
  std::vector<uint8_t> palette(world->state.shown[0].palette, world->state.shown[0].palette + 768);
  palette[3] = 255;  // colour 1 at the top level: the fade takes all 15 levels
  m68_canvas_set_palette(&world->state.shown[0], palette.data());
  palette.assign(world->state.shown[0].palette, world->state.shown[0].palette + 768);
  InputEvent click{};
  click.kind = kInputLeftDown, click.x = 10, click.y = 10, click.target = atari() ? 6 : 5;
  world_clock = 2000000;
  EXPECT_EQ(in(click), 0);
  EXPECT_EQ(level(0).fade_state, 1);
  EXPECT_EQ(f().buttons, 1);
  EXPECT_EQ(m68_world_hides_pointer(world), 0) << "the pointer shows while the score fades";
  EXPECT_EQ(m68_world_poll_input(world, out, 16), 0);
  if (!atari()) {
    m68_world_update(world, 2000000 + 29 * 20000);
    EXPECT_EQ(level(0).fade_state, 1);
    m68_world_update(world, 2000000 + 30 * 20000);
  } else {
    m68_world_update(world, 2000000);
    EXPECT_EQ(std::vector<uint8_t>(world->state.shown[0].palette, world->state.shown[0].palette + 768), palette)
        << "no fades";
  }
  EXPECT_EQ(level(0).fade_state, 2);
  ASSERT_EQ(m68_world_poll_input(world, out, 16), 2);
  expect_escape();
  EXPECT_EQ(level(0).fade_state, 3);
  EXPECT_EQ(m68_world_poll_input(world, out, 16), 0) << "once";
  // The report window losing the activation during a fade puts the palette back.
  level(0).fade_state = 1;
  game.active = 0;
  m68_world_update(world, 2000000 + 10 * 20000);
  EXPECT_EQ(level(0).fade_state, 0);
  EXPECT_EQ(level(0).input_sent, 0);
  EXPECT_EQ(std::vector<uint8_t>(world->state.shown[0].palette, world->state.shown[0].palette + 768), palette);
}

// The page's drawing, the report begun.
class WorldPageTest : public WorldTest {
 protected:
  void begin(uint16_t hook, std::vector<uint16_t> args = {}) {
    m68_world_reset(world);
    call(hook, 1, 0, args);
    ASSERT_EQ(level(0).page_open, 1);
  }
  uint8_t at(int32_t x, int32_t y) { return world->state.page[0].pixels[y * 320 + x]; }
  int32_t count(uint8_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) n += at(x, y) == colour;
    return n;
  }
  void put_text(FarPtr at, const std::string& text) {
    for (size_t i = 0; i <= text.size(); ++i)
      game.bytes[at + static_cast<uint32_t>(i)] = i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
  void text_call(uint32_t ret, const std::string& text, int16_t x, int16_t y, uint16_t colour, uint16_t hook = 98) {
    put_text(vm_far(0x1500, 0x100), text);
    call(hook, 1, ret, {0x100, 0x1500, static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour});
  }
  void put_city(int32_t city, uint8_t size, uint8_t owner) {
    const FarPtr at = gg::g_cities.base() + static_cast<uint32_t>(28 * city);
    for (uint32_t i = 0; i < 28; ++i) game.bytes[at + i] = 0;
    game.bytes[at + 7] = size;
    game.bytes[at + 11] = owner;
  }
};

TEST_P(WorldPageTest, LinesIncludeBothEndsAndStayInTheirRange) {
  begin(157);
  m68_world_draw_line(world, 10, 10, 16, 13, 7);
  EXPECT_EQ(at(10, 10), 7);
  EXPECT_EQ(at(16, 13), 7);
  EXPECT_EQ(count(7, 0, 0, 320, 200), 7) << "one pixel a column of the longer side";
  m68_world_draw_line(world, 20, 40, 20, 30, 9);
  EXPECT_EQ(count(9, 20, 30, 21, 41), 11);
  EXPECT_EQ(level(0).valid, 1);
  // The report code's colours 16 to 23 are the nations'; the others are taken modulo 32.
  call(95, 1, 0x11880100, {30, 100, 40, 100, 17});
  EXPECT_EQ(at(30, 100), world->state.art.primary[1]);
  EXPECT_EQ(at(40, 100), world->state.art.primary[1]);
  call(95, 1, 0x11880100, {30, 105, 40, 105, 23});
  EXPECT_EQ(at(35, 105), world->state.art.primary[7]);
  call(95, 1, 0x11880100, {30, 106, 40, 106, 16});
  EXPECT_EQ(at(35, 106), world->state.art.primary[0]);
  call(95, 1, 0x11880100, {30, 110, 40, 110, 12 + 32});
  EXPECT_EQ(at(35, 110), 12);
  call(95, 1, 0x10180100, {30, 120, 40, 120, 7});
  EXPECT_EQ(at(35, 120), 3) << "a line from outside the report code";
  m68_world_draw_line(world, -1025, 0, 0, 0, 9);
  EXPECT_EQ(level(0).valid, 0);
}

TEST_P(WorldPageTest, TopFiveRowsTheirTitleAndIcons) {
  begin(59);
  text_call(0x10800BE2, "Aldmoor 12", 50, 40, 7);  // a city's line: kept for its title
  EXPECT_EQ(level(0).row_count, 1);
  EXPECT_EQ(level(0).row_y, 37);
  EXPECT_STREQ(level(0).text, "Aldmoor 12");
  EXPECT_EQ(count(7, 0, 0, 320, 200), 0) << "nothing drawn yet";
  put_city(9, 25, 3);
  call(21, 2, 0x10800BED, {9});
  EXPECT_EQ(level(0).city, 9);
  EXPECT_GT(count(world->state.art.primary[3], 100, 40, 220, 52), 0) << "the owner's colour";
  // Size 25: the icons from x 216, 19 apart, the sixth past 293 left out.
  for (int32_t i = 0; i < 6; ++i) call(26, 1, 0x10800C00, {1, 0, 60});
  EXPECT_EQ(level(0).icon_count, 6);
  EXPECT_EQ(level(0).valid, 1);
  const M68Picture* sp299 = world->state.art.sp299;
  EXPECT_EQ(at(216 + 4 * 19, 60), sp299->pixels[50 * sp299->width + 161]) << "the fifth at 292";
  EXPECT_EQ(at(311, 60), 3) << "the sixth is not drawn";
  call(26, 1, 0x10800C00, {22, 0, 60});
  EXPECT_EQ(level(0).valid, 1) << "past 293 nothing is asked of it";
  // Size 13: the eighth icon would stand at 293.
  put_city(9, 13, 3);
  level(0).icon_count = 0;
  for (int32_t i = 0; i < 8; ++i) call(26, 1, 0x10800C00, {1, 0, 80});
  EXPECT_EQ(at(160 + 19 * 6, 80), sp299->pixels[50 * sp299->width + 161]) << "the seventh at 274";
  EXPECT_EQ(count(3, 293, 80, 311, 90), 18 * 10) << "the eighth, at 293, is not drawn";
  level(0).icon_count = 0;
  call(26, 1, 0x10800C00, {22, 0, 60});
  EXPECT_EQ(level(0).valid, 0) << "no icon for 22";
}

// A top-five row's citizens, as the game asks for them: its line at 1080:0BE2 (y + 3 of the row's
// top y), then its citizens at 1080:0C5F (the city, then the specialists as the fourth word).
TEST_P(WorldPageTest, TopFiveCitizensByTheirGroups) {
  struct Citizen {
    int32_t piece_x, x;
    bool marked = false;
  };
  struct Case {
    const char* what;
    uint8_t size;
    int16_t happy, unhappy, marked, specialists;
    uint16_t kinds;  // the specialists' word of the city
    std::vector<Citizen> citizens;
  };
  std::vector<Citizen> crowd;  // 36 content citizens, 7 x 36 = 252 past 250: 250 / 36 = 6 apart
  for (int32_t i = 0; i < 36; ++i) crowd.push_back({i % 2 == 0 ? 16 : 24, 48 + 6 * i});
  std::vector<Citizen> specialists;  // ten, the ninth and tenth of kind 1 whatever their bits say
  for (int32_t j = 0; j < 10; ++j) specialists.push_back({40 + 8 * (j < 8 ? j % 4 : 1), 52 + 7 * j});
  const Case cases[] = {
      {"every group, 2 more after the content, 4 before the specialists", 6, 2, 1, 1, 1, 0x2,
       {{0, 48}, {8, 55}, {16, 62}, {24, 69}, {32, 78, true}, {56, 89}}},
      {"no content: the unhappy follow at once, the second not marked", 3, 1, 2, 1, 0, 0,
       {{0, 48}, {32, 55, true}, {40, 62}}},
      {"wider than 250 pixels at 7", 36, 0, 0, 0, 0, 0, crowd},
      {"the specialists' kinds", 10, 0, 0, 0, 10, 0xE4E4, specialists},
  };
  const M68Picture* sheet = world->state.art.sp257;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin(59);
    put_city(6, c.size, 2);
    game.bytes[gg::g_cities.base() + 28 * 6 + 20] = static_cast<uint8_t>(c.kinds);
    game.bytes[gg::g_cities.base() + 28 * 6 + 21] = static_cast<uint8_t>(c.kinds >> 8);
    game.words[gg::g_currentCity.base()] = 6;
    game.words[gg::g_cityHappyCount.base()] = static_cast<uint16_t>(c.happy);
    game.words[gg::g_cityUnhappyCount.base()] = static_cast<uint16_t>(c.unhappy);
    game.words[gg::g_unhappyOverflow.base()] = static_cast<uint16_t>(c.marked);
    text_call(0x10800BE2, "1. Aldmoor", 160, 67, 15, 103);  // the row's top at 64
    call(21, 2, 0x10800BED, {6});
    call(25, 1, 0x10800C5F, {6, 24, 118, static_cast<uint16_t>(c.specialists), 250});
    ASSERT_EQ(level(0).valid, 1);
    // Each citizen's piece at y 74, its first six columns (the next one may cover the rest).
    for (const Citizen& k : c.citizens)
      for (int32_t dy = 0; dy < 16; ++dy)
        for (int32_t dx = 0; dx < 6; ++dx) {
          const uint8_t s = sheet->pixels[(128 + dy) * sheet->width + k.piece_x + dx];
          if (s == 0) continue;  // colour 0 lets what lies below show
          ASSERT_EQ(at(k.x + dx, 74 + dy), k.marked && s == 5 && dy < 14 ? 12 : s) << "the citizen at " << k.x << ", (" << dx << ", " << dy << ")";
        }
    const Citizen& last = c.citizens.back();
    EXPECT_EQ(count(3, last.x + 8, 74, 320, 90), (320 - last.x - 8) * 16) << "nothing after the last";
    EXPECT_EQ(count(3, 0, 74, 48, 90), 48 * 16) << "nothing before x 48";
  }

  // What does not add up gives the report up: the game's own page shows.
  struct Wrong {
    const char* what;
    int16_t current, happy, unhappy, specialists;
    bool unreadable_overflow;
  };
  const Wrong wrongs[] = {
      {"another city is the current one", 5, 1, 1, 1, false},
      {"more citizens than the size", 6, 3, 2, 2, false},
      {"a negative count", 6, -1, 1, 1, false},
      {"negative specialists", 6, 1, 1, -1, false},
      {"the marked count cannot be read", 6, 1, 1, 1, true},
  };
  for (const Wrong& w : wrongs) {
    SCOPED_TRACE(w.what);
    begin(59);
    put_city(6, 6, 2);
    game.words[gg::g_currentCity.base()] = static_cast<uint16_t>(w.current);
    game.words[gg::g_cityHappyCount.base()] = static_cast<uint16_t>(w.happy);
    game.words[gg::g_cityUnhappyCount.base()] = static_cast<uint16_t>(w.unhappy);
    game.words[gg::g_unhappyOverflow.base()] = 0;
    if (w.unreadable_overflow) game.words.erase(gg::g_unhappyOverflow.base());
    text_call(0x10800BE2, "1. Aldmoor", 160, 67, 15, 103);
    call(25, 1, 0x10800C5F, {6, 24, 118, static_cast<uint16_t>(w.specialists), 250});
    EXPECT_EQ(level(0).valid, 0);
  }
  put_city(6, 0, 2);
  begin(59);
  game.words[gg::g_currentCity.base()] = 6;
  game.words[gg::g_cityHappyCount.base()] = game.words[gg::g_cityUnhappyCount.base()] = 0;
  game.words[gg::g_unhappyOverflow.base()] = 0;
  call(25, 1, 0x10800C5F, {6, 24, 118, 0, 250});
  EXPECT_EQ(level(0).valid, 0) << "a city of size 0";
  // Citizens drawn from elsewhere than the top five's row are not its.
  put_city(6, 6, 2);
  begin(59);
  call(25, 1, 0x10800C60, {6, 24, 118, 0, 250});
  EXPECT_EQ(count(3, 0, 0, 320, 200), 320 * 200);
}

TEST_P(WorldPageTest, ScoreTextsIconsAndCitizens) {
  begin(32, {0, 120});
  text_call(0x1040161B, "AB", 100, 50, 7);
  EXPECT_GT(count(11, 96, 48, 120, 60), 0);
  EXPECT_EQ(count(7, 0, 0, 320, 200), 0) << "drawn in colour 11";
  game.words[gg::g_scoreRowSpacing.base()] = 14;
  call(33, 1, 0x10401B00, {2});  // the first icon begins the first row at 26 + 14, a row of bit 3 at x 20
  EXPECT_EQ(level(0).icon_x, 20);
  EXPECT_EQ(level(0).icon_y, 40);
  call(33, 1, 0x10401B00, {2});
  EXPECT_EQ(level(0).icon_x, 28);
  for (int32_t i = 0; i < 34; ++i) call(33, 1, 0x10401B00, {2});
  EXPECT_EQ(level(0).icon_x, 16) << "the next row, without bit 3";
  EXPECT_EQ(level(0).icon_y, 54);
  EXPECT_EQ(level(0).valid, 1);
  call(33, 1, 0x10401B00, {9});
  EXPECT_EQ(level(0).valid, 0) << "kind 9";
}

TEST_P(WorldPageTest, TheHistoriansMiniPalace) {
  begin(158);
  for (int32_t i = 0; i < 60; ++i) game.words[gg::g_miniPalaceShapes.base() + 2 * i] = static_cast<uint16_t>(700 + i);
  call(63, 1, 0x11880000, {0, 0, 40, 64});  // y (64 x 10 + 15) / 16 = 40
  EXPECT_EQ(level(0).palace_y, 31);
  EXPECT_EQ(at(123, 44), 2);
  EXPECT_EQ(at(196, 44), 2);
  call(167, 1, 0x11880000, {705, 0, 0, 40 + 14});
  EXPECT_EQ(level(0).valid, 1);
  call(63, 2, 0x11880000);
  EXPECT_EQ(level(0).palace_depth, 0);
  call(167, 1, 0x11880000, {705, 0, 0, 40 + 15});
  EXPECT_EQ(level(0).valid, 1) << "outside the palace a tile is not its";
  call(63, 1, 0x11880000, {0, 0, 40, 64});
  call(167, 1, 0x11880000, {705, 0, 0, 40 + 15});
  EXPECT_EQ(level(0).valid, 0) << "15 pixels off";
}

// A Hall of Fame entry of 78 bytes.
std::vector<uint8_t> world_fame_entry(int16_t score, int16_t difficulty, int16_t year, int16_t population,
                                      const std::string& leader, const std::string& people) {
  std::vector<uint8_t> e(78, 0);
  auto put = [&](size_t at, int16_t v) { e[at] = static_cast<uint8_t>(v), e[at + 1] = static_cast<uint8_t>(v >> 8); };
  put(0, score), put(2, difficulty), put(6, year), put(12, population);
  for (size_t i = 0; i < leader.size() && i < 32; ++i) e[14 + i] = static_cast<uint8_t>(leader[i]);
  for (size_t i = 0; i < people.size() && i < 32; ++i) e[46 + i] = static_cast<uint8_t>(people[i]);
  return e;
}

TEST_P(WorldPageTest, HallOfFameLines) {
  begin(157);
  char lines[3][1024];
  const auto first = world_fame_entry(120, 2, -3000, 1234, "Ann", "Norse");
  ASSERT_EQ(m68_world_fame_lines(world, first.data(), 0, lines), 1);
  if (atari()) {  // its copies of block 52 hold empty strings
    EXPECT_EQ(std::string(lines[0]).substr(0, 8), "1. Ann, ");
    EXPECT_STREQ(lines[2], "    --- QORVANIA RATING: 7% ---");
    return;
  }
  EXPECT_STREQ(lines[0], "1. Ann, King of the Norse to 3000 BC.");
  EXPECT_STREQ(lines[1], "Population: 12,340,000, Score: 120 (C)");
  EXPECT_STREQ(lines[2], "    --- QORVANIA RATING: 7% ---");
  for (const auto& [population, text] : {std::pair<int16_t, const char*>{5, "50,000"}, {100, "1,000,000"}}) {
    const auto e = world_fame_entry(10, 0, 1990, population, "Bo", "Danes");
    ASSERT_EQ(m68_world_fame_lines(world, e.data(), 3, lines), 1);
    EXPECT_EQ(std::string(lines[1]), std::string("Population: ") + text + ", Score: 10 (A)");
    EXPECT_STREQ(lines[0], "4. Bo, Lad of the Danes to 1990 AD.");
  }
  const auto long_name = world_fame_entry(10, 4, -4000, 1, "ABCDEFGHIJKLMNOPQRST", "WWWWWWWWWWWWWWWW");
  ASSERT_EQ(m68_world_fame_lines(world, long_name.data(), 1, lines), 1);
  EXPECT_EQ(std::string(lines[0]).substr(0, 21), "2. ABCDEFGHIJKLMNOP, ") << "16 characters";
  EXPECT_EQ(std::string(lines[0]).find("to 4000"), std::string::npos) << "the year no longer fits";
  const auto bad = world_fame_entry(10, 5, 0, 1, "A", "B");
  EXPECT_EQ(m68_world_fame_lines(world, bad.data(), 0, lines), 0);
}

TEST_P(WorldPageTest, HallOfFameRowsWithTheHighlightedEntry) {
  for (int32_t i = 0; i < 6; ++i) {
    const auto e = i == 4 ? world_fame_entry(0, 0, 0, 0, "", "") : world_fame_entry(90, 1, 100, 7, "Cy", "Lydians");
    for (size_t b = 0; b < 78; ++b) game.bytes[gg::g_hallOfFame.base() + static_cast<uint32_t>(78 * i + b)] = e[b];
  }
  call(56, 1, 0, {5});
  ASSERT_EQ(level(0).valid, 1);
  EXPECT_EQ(at(5, 40 + 26 * 4), 14) << "entry 5 in the fifth row, highlighted";
  EXPECT_GT(count(12, 20, 40 + 26 * 4 + 16, 300, 40 + 26 * 4 + 24), 0) << "with its rating line";
  EXPECT_EQ(at(5, 40 + 26 * 2), 15);
  call(56, 2, 0);
  call(56, 1, 0, {2});
  ASSERT_EQ(level(0).valid, 1);
  EXPECT_EQ(at(5, 40 + 26 * 2), 14);
  EXPECT_EQ(at(5, 40 + 26 * 4), 15);
  EXPECT_EQ(count(12, 20, 40 + 26 * 4 + 16, 300, 40 + 26 * 4 + 24), 0) << "entry 4 is empty";
  EXPECT_EQ(at(5, 40 + 26 * 5), 15) << "five rows at most";
  call(56, 2, 0);
  game.bytes.erase(gg::g_hallOfFame.base() + 467);
  call(56, 1, 0, {2});
  EXPECT_EQ(level(0).valid, 0) << "the table cannot be read";
}

TEST_P(WorldPageTest, TheRatingRankingsBorderTopFontAndRow) {
  game.words[gg::g_humanPlayer.base()] = 2;
  game.words[gg::g_government.base() + 2 * 2] = 4;
  game.words[gg::g_qorKnownAdvances.base() + 2 * (5 * 2 + 1)] = 0x10;
  begin(58, {0, 120});
  ASSERT_EQ(level(0).valid, 1);
  const M68Picture* sp299 = world->state.art.sp299;
  EXPECT_EQ(at(0, 0), sp299->pixels[120 * sp299->width + 192]);
  EXPECT_EQ(at(312 + 7, 192 + 7), sp299->pixels[127 * sp299->width + 223]);
  EXPECT_EQ(at(0, 100), sp299->pixels[(128 + 100 % 8) * sp299->width + 216]);
  const M68Picture* picture = m68_source_picture(opened->source, "govt2m.pic");
  ASSERT_NE(picture, nullptr);
  for (int32_t y = 0; y < 60; y += 7)
    for (int32_t x = 0; x < 40; x += 3) {
      ASSERT_EQ(at(10 + x, 10 + y), picture->pixels[y * picture->width + 40 + x]);
      ASSERT_EQ(at(270 + x, 10 + y), picture->pixels[y * picture->width + 80 + x]);
    }
  EXPECT_EQ(at(150, 4), 11);
  EXPECT_EQ(at(80, 20), 11);
  EXPECT_EQ(at(150, 30), 8);
  EXPECT_EQ(at(239, 20), 8);
  text_call(0x10800956, "Title", 100, 30, 7);
  EXPECT_EQ(level(0).row_y, 44);
  if (level(0).valid == 0) return;  // an edition without font 7 gives the page up
  text_call(0x10800999, "Line", 100, 60, 7);
  wait();
  EXPECT_EQ(count(15, 80, 43, 240, 51), 0) << "the row's colour 15 marked";
}

// The power history in the game's bytes: the turn, the alive mask, the opponents and the samples
// (nation n at sample j at 8 j + n).
void world_put_graph(M68FakeGame& game, int16_t turn, uint16_t alive, int16_t opponents,
                     const std::vector<uint8_t>& samples) {
  auto put16 = [&](FarPtr at, uint16_t v) {
    game.bytes[at] = static_cast<uint8_t>(v), game.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  put16(gg::g_gameTurn.base(), static_cast<uint16_t>(turn));
  put16(gg::g_aliveQorsMask.base(), alive);
  put16(gg::g_numAiOpponents.base(), static_cast<uint16_t>(opponents));
  for (size_t i = 0; i < samples.size(); ++i) game.bytes[gg::g_powerHistory.base() + static_cast<uint32_t>(i)] = samples[i];
}

TEST_P(WorldPageTest, ThePowerGraphsLinesAtItsWait) {
  dos_install_report_routines();
  // Turn 12: three samples. Nation 1 (an opponent) and nation 2 (alive) are shown, nation 3 not.
  std::vector<uint8_t> samples(8 * 4, 0);
  const uint8_t first[3] = {10, 100, 40};
  for (int32_t j = 0; j < 3; ++j) samples[8 * j + 1] = first[j], samples[8 * j + 3] = 200;
  world_put_graph(game, 12, 1 << 2, 0, samples);
  begin(156);
  EXPECT_EQ(at(100, 100), 8) << "the graph's background";
  EXPECT_EQ(at(6, 12), 8) << "no lines before the wait";
  call(30, 1, 0x101803C6);
  ASSERT_EQ(level(0).valid, 1);
  const uint8_t* colour = world->state.art.primary;
  // The scale is the shown nations' largest sample, 100: nation 3's 200 does not count.
  EXPECT_EQ(at(4, 174), colour[1]) << "10 x 180 / 100 up";
  EXPECT_EQ(at(6, 12), colour[1]);
  EXPECT_EQ(at(8, 120), colour[1]);
  EXPECT_EQ(at(5, 93), colour[1]) << "between the samples";
  EXPECT_EQ(at(7, 192), colour[2]) << "nation 2 along the bottom, after nation 1";
  EXPECT_EQ(at(8, 192), colour[2]);
  EXPECT_EQ(at(9, 192), 8) << "the last sample's end";
  EXPECT_EQ(world->state.shown[0].pixels[12 * 320 + 6], colour[1]) << "shown at the wait";
  call(30, 2, 0x101803C6);
  call(156, 2, 0);

  // At most 150 samples are drawn; the scale is at least 50.
  samples.assign(8 * 201, 0);
  for (int32_t j = 0; j < 200; ++j) samples[8 * j + 1] = 25;
  world_put_graph(game, 800, 0, 0, samples);
  begin(156);
  call(30, 1, 0x101803C6);
  ASSERT_EQ(level(0).valid, 1);
  EXPECT_EQ(at(302, 102), colour[1]) << "sample 149, 25 x 180 / 50 up";
  EXPECT_EQ(at(303, 102), 8);
  EXPECT_EQ(at(304, 102), 8) << "sample 150 is not drawn";
  call(30, 2, 0x101803C6);
  call(156, 2, 0);

  // A history that cannot be read gives the report up.
  game.bytes.erase(gg::g_powerHistory.base() + 8 * 200 + 7);
  begin(156);
  call(30, 1, 0x101803C6);
  EXPECT_EQ(level(0).valid, 0);
  EXPECT_EQ(m68_world_canvas(world), nullptr);
}

// The world map the DOS readers would read, handed in by the test: the reader they are given is
// kept to be tried on the game's bytes.
DosWorldMap world_map_given{};
int32_t world_map_result = 1;
DosMemoryReader world_map_reader = nullptr;
DosNationColour world_map_colour = nullptr;
int32_t world_read_map(DosWorldMap* map, DosMemoryReader reader, DosNationColour colour) {
  world_map_reader = reader;
  world_map_colour = colour;
  *map = world_map_given;
  return world_map_result;
}

// The DOS readers installed with the world the test hands in: no units, no cities, no square
// seen, the human nation's capital at a column.
DosWorldMap& world_map_begun(int16_t human, int16_t capital_x) {
  dos_install_report_routines();
  dos_routines.read_world_map = world_read_map;
  DosWorldMap& m = world_map_given;
  m = DosWorldMap{};
  m.human_player = human, m.capital_x = capital_x;
  for (auto& nation : m.units)
    for (auto& unit : nation) unit[3] = 255;
  for (auto& city : m.cities) city[6] = 255;
  world_map_result = 1;
  return m;
}

TEST_P(WorldPageTest, TheWorldMapPageFromTheGamesWorld) {
  // Nation 1's capital at x 30 (the view 10 to the right); its unit at (30, 20) and its city at
  // (32, 24) span rows 20 to 24 (the view 3 down). Squares seen: row 20 from x 30 to 32, the city.
  DosWorldMap& m = world_map_begun(1, 30);
  for (int16_t& t : m.terrain) t = 2;
  m.units[1][0][1] = 30, m.units[1][0][2] = 20, m.units[1][0][3] = 0;
  m.cities[0][4] = 32, m.cities[0][5] = 24, m.cities[0][6] = 0, m.cities[0][11] = 1;
  m.improvements[24 * 80 + 32] = 1;
  m.occupants[24 * 80 + 32] = 1;
  m.occupants[20 * 80 + 30] = 8 | 1;
  m.terrain[20 * 80 + 32] = 16;  // no terrain piece
  for (const int32_t x : {30, 31, 32}) m.seen[x * 50 + 20] = 1 << 1;
  m.seen[32 * 50 + 24] = 1 << 1;
  begin(155);
  ASSERT_EQ(level(0).valid, 1);
  EXPECT_EQ(world_map_reader, &m68_world_read_block);
  EXPECT_EQ(world_map_colour, nullptr) << "the colours are the edition's";
  const uint8_t* colour = world->state.art.primary;
  EXPECT_EQ(std::vector<uint8_t>(world->state.world_map.nation_colour, world->state.world_map.nation_colour + 8),
            std::vector<uint8_t>(colour, colour + 8));
  // (31, 20): terrain 2 on an odd square, at (4 x 41, 4 x 23).
  const M68Picture* sp299 = world->state.art.sp299;
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) ASSERT_EQ(at(164 + x, 92 + y), sp299->pixels[(115 + y) * sp299->width + 168 + x]);
  // The unit at (160, 92): its 3 x 3 mark over a shadow one lower and to the right.
  EXPECT_EQ(at(160, 92), colour[1]);
  EXPECT_EQ(at(162, 94), colour[1]);
  EXPECT_EQ(at(163, 95), 0);
  EXPECT_EQ(at(163, 93), 0);
  EXPECT_EQ(at(163, 92), sp299->pixels[111 * sp299->width + 171]) << "the terrain beside the mark";
  EXPECT_EQ(count(colour[1], 168, 108, 172, 112), 16) << "the city fills its square";
  EXPECT_EQ(count(0, 168, 92, 172, 96), 16) << "a square without a terrain piece";
  int32_t drawn = 0;
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 320; ++x) drawn += at(x, y) != 0 && !(y >= 92 && y < 96 && x >= 160 && x < 172) &&
                                              !(y >= 108 && y < 112 && x >= 168 && x < 172);
  EXPECT_EQ(drawn, 0) << "unseen squares stay black";
  call(155, 2, 0);
  // The reader the DOS readers are handed takes the game's bytes.
  uint8_t got[3] = {};
  game.bytes[0x12340010] = 7, game.bytes[0x12340011] = 8;
  EXPECT_EQ(m68_world_read_block(0x12340010, got, 3), 2u);
  EXPECT_EQ(got[1], 8);
  // A world that cannot be read is the game's own to show.
  world_map_result = 0;
  call(155, 1, 0);
  EXPECT_EQ(level(0).valid, 0);
  EXPECT_EQ(m68_world_canvas(world), nullptr);
}

// Pages of both editions against goldens looked at.
class WorldGoldenTest : public WorldPageTest {
 protected:
  std::unique_ptr<M68PublishedPalette> published;  // the Atari ST's canvases take its palette
  void SetUp() override {
    WorldPageTest::SetUp();
    if (atari()) published = std::make_unique<M68PublishedPalette>(edition(), m68_st_source_palette(opened->source));
  }
  void TearDown() override {
    published.reset();
    WorldPageTest::TearDown();
  }
  void golden(const char* what) {
    m68_expect_golden(m68_canvas_surface(&world->state.shown[0]),
                      std::string("m68_world_") + what + (atari() ? "_atarist.png" : "_amiga.png"));
  }
  void copy_port(uint32_t ret = 0x101803BE) { call(93, 2, ret, {0x0000, 0x1238}); }
};

TEST_P(WorldGoldenTest, TheWondersTheTopFiveAndTheScore) {
  // The wonders: each fill begins the page again; three wonders in their frames, the last one
  // shortened to 270 pixels.
  begin(157);
  call(204, 1, 0x11880100, {0, 0, 0, 0, 320, 200, 3});
  text_call(0x11880C16, "WONDERS OF THE WORLD", 160, 6, 15, 101);
  const char* kWonders[3] = {"Colossus (Norse) 210 BC", "Great Library (Lydians) 40 AD",
                             "Hanging Gardens of the Ancient Kings of Babylonia (Danes) 1200 AD"};
  for (int32_t i = 0; i < 3; ++i) {
    const int16_t y = static_cast<int16_t>(30 + 22 * i);
    put_text(vm_far(0x1500, 0x300), kWonders[i]);
    call(194, 1, 0x11880D57, {0x300, 0x1500, 270});
    call(232, 1, 0x11880D2D, {4, static_cast<uint16_t>(y), 22, 0, static_cast<uint16_t>(17 + i)});
    call(26, 1, 0x11880C40, {static_cast<uint16_t>(22 + 3 + 3 * i), 6, static_cast<uint16_t>(y + 2)});
    text_call(0x11880D6F, "cut by the game", 32, static_cast<int16_t>(y + 5), static_cast<uint16_t>(17 + i));
  }
  copy_port(0x11880BCD);
  ASSERT_EQ(level(0).valid, 1);
  golden("wonders");
  call(157, 2, 0);

  // The top five as the game draws it: its title, then five rows 32 apart, each its city's line,
  // the city processed, its wonders' icons, its citizens and its frame. A crowded city of 38 puts
  // its citizens 250 / 38 = 6 apart; the first city, of size 16, holds seven wonders, their icons
  // from x 184, the seventh (at 298) past the row's end.
  begin(59);
  text_call(0x10800AFC, "TOP FIVE CITIES", 160, 12, 15, 101);
  struct Row {
    const char* line;
    uint8_t size, owner;
    int16_t happy, unhappy, marked, specialists;
    uint16_t kinds;
    int32_t wonders;
  };
  const Row rows[5] = {{"1. Aldmoor (Norse)", 16, 1, 5, 3, 2, 2, 0x6, 7},
                       {"2. Brenholt (Lydians)", 38, 2, 10, 6, 0, 0, 0, 0},
                       {"3. Caldwick (Danes)", 9, 3, 2, 1, 1, 3, 0x24, 2},
                       {"4. Dunmere (Norse)", 6, 1, 0, 2, 0, 0, 0, 1},
                       {"5. Elgrove (Lydians)", 3, 2, 3, 0, 0, 0, 0, 0}};
  for (int32_t k = 0; k < 5; ++k) {
    const Row& r = rows[k];
    const int32_t city = 4 + k;
    const auto y = static_cast<int16_t>(32 + 32 * k);
    put_city(city, r.size, r.owner);
    game.bytes[gg::g_cities.base() + 28 * city + 20] = static_cast<uint8_t>(r.kinds);
    game.words[gg::g_currentCity.base()] = static_cast<uint16_t>(city);
    game.words[gg::g_cityHappyCount.base()] = static_cast<uint16_t>(r.happy);
    game.words[gg::g_cityUnhappyCount.base()] = static_cast<uint16_t>(r.unhappy);
    game.words[gg::g_unhappyOverflow.base()] = static_cast<uint16_t>(r.marked);
    text_call(0x10800BE2, r.line, 160, static_cast<int16_t>(y + 3), 15, 103);
    call(21, 2, 0x10800BED, {static_cast<uint16_t>(city)});
    for (int32_t w = 0; w < r.wonders; ++w)
      call(26, 1, 0x108009A0, {static_cast<uint16_t>(25 + 3 * w), static_cast<uint16_t>(281 - 24 * w),
                               static_cast<uint16_t>(y + 12)});
    call(25, 1, 0x10800C5F, {static_cast<uint16_t>(city), 24, static_cast<uint16_t>((16 * y + 160) / 10),
                             static_cast<uint16_t>(r.specialists), 250});
    call(232, 1, 0x10800C99, {8, static_cast<uint16_t>(y - 1), 303, 30, static_cast<uint16_t>(16 + r.owner)});
  }
  copy_port();
  ASSERT_EQ(level(0).valid, 1);
  golden("top_five");
  call(59, 2, 0);

  // The score: its title, the figures' lines, the citizens' icons and a wonder's icon.
  begin(32, {0, 120});
  call(6, 1, 0x10180000);
  if (atari()) {
    EXPECT_EQ(level(0).valid, 0) << "its copies hold no title: the game's own page shows";
    return;
  }
  game.words[gg::g_scoreRowSpacing.base()] = 14;
  text_call(0x1040161B, "Citizens", 12, 30, 15);
  for (int32_t i = 0; i < 30; ++i) call(33, 1, 0x10401B00, {static_cast<uint16_t>(i < 10 ? 0 : i < 24 ? 2 : 4)});
  text_call(0x104017E4, "Wonders", 12, 90, 15);
  call(204, 1, 0x10401AE9, {0, 0, 60, 86, 100, 12, 17});
  call(26, 1, 0x10401A00, {28, 70, 90});
  text_call(0x10401990, "Future advances 2", 12, 120, 15);
  text_call(0x10401A8E, "Total score 120 (48%)", 12, 160, 14);
  copy_port();
  ASSERT_EQ(level(0).valid, 1);
  golden("score");
}

TEST_P(WorldGoldenTest, TheWorldMapAndThePowerGraph) {
  // A world of bands of terrain, nation 2's side of it seen: its capital at x 35, its units and
  // cities from row 12 to row 30, a city and a unit of nation 5 among them.
  DosWorldMap& m = world_map_begun(2, 35);
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 80; ++x) {
      m.terrain[y * 80 + x] = static_cast<int16_t>((x / 6 + y / 5) % 12 == 0 ? 10 : (x / 6 + y / 5) % 12);
      const int32_t dx = x - 35, dy = y - 21;
      if (dx * dx + 3 * dy * dy < 900) m.seen[x * 50 + y] = 1 << 2;
    }
  struct Place {
    int32_t nation, x, y, city;
  };
  int32_t cities = 0, units = 0;
  for (const Place& p : {Place{2, 35, 20, 1}, Place{2, 41, 12, 1}, Place{2, 27, 30, 0}, Place{2, 45, 24, 0},
                         Place{5, 49, 18, 1}, Place{5, 25, 14, 0}}) {
    if (p.city != 0) {
      uint8_t* c = m.cities[cities++];
      c[4] = static_cast<uint8_t>(p.x), c[5] = static_cast<uint8_t>(p.y), c[6] = 0, c[8] = 4;
      c[11] = static_cast<uint8_t>(p.nation);
      m.improvements[p.y * 80 + p.x] = 1;
      m.occupants[p.y * 80 + p.x] = static_cast<uint8_t>(p.nation);
    } else {
      uint8_t* u = m.units[p.nation][units++];
      u[1] = static_cast<uint8_t>(p.x), u[2] = static_cast<uint8_t>(p.y), u[3] = 1, u[9] = 1 << 2;
      m.occupants[p.y * 80 + p.x] = static_cast<uint8_t>(8 | p.nation);
    }
  }
  begin(155);
  ASSERT_EQ(level(0).valid, 1);
  golden("world_map");
  call(155, 2, 0);

  // The power graph: its frame, grid and texts from the game's calls, then the lines of four
  // nations over 60 samples at the wait.
  std::vector<uint8_t> samples(8 * 61, 0);
  for (int32_t j = 0; j < 60; ++j)
    for (int32_t n = 1; n <= 4; ++n)
      samples[8 * j + n] = static_cast<uint8_t>(10 + j * n / 2 + (j * 7 * n) % 11);
  world_put_graph(game, 240, 0x1F, 3, samples);
  begin(156);
  text_call(0x118809C8, "POWER GRAPH", 160, 2, 15);
  call(232, 1, 0x11880801, {3, 11, 304, 182, 7});
  for (int32_t k = 1; k < 8; ++k)
    call(95, 1, 0x11880844, {static_cast<uint16_t>(4 + 40 * k), 12, static_cast<uint16_t>(4 + 40 * k), 0, 7});
  for (int32_t k = 0; k < 3; ++k)
    text_call(0x118808C7, std::to_string(1000 * (k + 1)) + " AD", static_cast<int16_t>(60 + 100 * k), 194, 15);
  call(30, 1, 0x101803C6);
  ASSERT_EQ(level(0).valid, 1);
  golden("power_graph");
}

TEST_P(WorldGoldenTest, TheHallOfFameAndTheRatingRanking) {
  const std::vector<std::vector<uint8_t>> fame = {
      world_fame_entry(410, 3, 1850, 2345, "Ragna", "Norse"), world_fame_entry(120, 2, -3000, 1234, "Ann", "Lydians"),
      world_fame_entry(60, 0, 1200, 5, "ABCDEFGHIJKLMNOPQRST", "Danes"), world_fame_entry(0, 0, 0, 0, "", ""),
      world_fame_entry(20, 1, 990, 100, "Cy", "Lydians"), world_fame_entry(0, 0, 0, 0, "", "")};
  for (uint32_t i = 0; i < 6; ++i)
    for (uint32_t b = 0; b < 78; ++b) game.bytes[gg::g_hallOfFame.base() + 78 * i + b] = fame[i][b];
  call(56, 1, 0, {1});
  ASSERT_EQ(level(0).valid, 1);
  golden("hall_of_fame");
  call(56, 2, 0);

  game.words[gg::g_humanPlayer.base()] = 2;
  game.words[gg::g_government.base() + 2 * 2] = 4;
  game.words[gg::g_qorKnownAdvances.base() + 2 * (5 * 2 + 1)] = 0x10;
  begin(58, {0, 120});
  ASSERT_EQ(level(0).valid, 1);
  text_call(0x10800900, "Ann the Magnificent", 160, 16, 0, 101);
  const char* kRanks[4] = {"Ann the Great", "Ann the Wise", "Ann the Bold", "Ann the Fair"};
  for (int32_t k = 0; k < 4; ++k) {
    const int16_t y = static_cast<int16_t>(40 + 12 * k);
    // The rank's own title stands 14 lower than its call says, the others 4 higher.
    text_call(k == 2 ? 0x10800956 : 0x10800940, kRanks[k], 160, static_cast<int16_t>(k == 2 ? y - 18 : y), 15, 101);
  }
  text_call(0x10800980, "QORVANIA RATING: 7%", 160, 160, 12, 101);
  call(30, 1, 0x10800968);
  ASSERT_EQ(level(0).valid, 1);
  golden("rating");
}

INSTANTIATE_TEST_SUITE_P(Editions, WorldGoldenTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

INSTANTIATE_TEST_SUITE_P(Editions, WorldPageTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

INSTANTIATE_TEST_SUITE_P(Editions, WorldTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
