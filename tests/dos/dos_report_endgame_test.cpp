// The reports the module draws itself over a game world: the rating page at the rating dialog,
// the power graph's lines at the report's close, the replay's quiet, deferred and shown runs with
// their territories and lines, the world map; and the conqueror ending's steps in the three
// instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_report.h"
#include "dos/reports/dos_replay.h"
#include "formats/dos/dos_picture.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_report_fixture.h"

namespace {

constexpr uint16_t kEndRating = 58, kEndGraph = 156, kEndReplayMenu = 148, kEndPlayReplay = 150,
                   kEndReplayLine = 151, kEndWorld = 155, kEndEnding = 152, kEndLeader = 153, kEndCopy = 93,
                   kEndText = 101;
constexpr uint32_t kEndRatingDialog = 0x1080077C, kEndReplayDialog = 0x118001D9, kEndReplayPoll = 0x11800DCD,
                   kEndTerritoryCopy = 0x11801361, kEndWorldPort = 0x118800C6, kEndEndingDialog = 0x1180154B;

class DosReportHistory : public DosReportRows {
 protected:
  std::vector<uint8_t> page_pixels() {
    const DosSurface* s = page();
    return std::vector<uint8_t>(s->pixels, s->pixels + static_cast<size_t>(s->width) * s->height);
  }
  int32_t page_count(uint8_t colour) {
    int32_t n = 0;
    for (uint8_t p : page_pixels()) n += p == colour;
    return n;
  }
  // The replay menu entered and its window opened in the given mode.
  void replay_open(int16_t mode) {
    call(kEndReplayMenu, 1, kRepAtKind, {}, 1000);
    gg_write16(gg::g_replayMode, 0, static_cast<uint16_t>(mode));
    call(71, 1, kEndReplayDialog, {}, 1000);
    window(kWinEvDialogCreated, 0x610, 148, 1000);
    call(71, 2, kEndReplayDialog, {}, 1000);
  }
  void replay_log(const std::vector<uint8_t>& log, int16_t length) {
    for (size_t i = 0; i < log.size(); ++i) gg_write8(gg::g_replayLog, static_cast<uint32_t>(i), log[i]);
    gg_write16(gg::g_replayLogLength, 0, static_cast<uint16_t>(length));
  }
};

TEST_F(DosReportHistory, TheRatingPageShowsAtTheRatingDialogWithItsRank) {
  struct Case {
    int16_t fallback, score, difficulty, rank, rating;
  };
  // 300 x 3 / 50 = 18: the highest i with i * i / 3 below 18 is 7, rank 6. A score of 0 keeps the
  // fallback as the rank; a negative one means no page.
  for (const Case c : {Case{5, 0, 0, 5, 0}, Case{0, 300, 2, 6, 18}, Case{-1, 0, 0, -1, 0}}) {
    restart(0);
    gg_write16(gg::g_difficultyLevel, 0, static_cast<uint16_t>(c.difficulty));
    call(kEndRating, 1, kRepAtKind, {static_cast<uint16_t>(c.fallback), static_cast<uint16_t>(c.score)}, 500);
    EXPECT_EQ(st().rating_rank, c.rank) << c.score;
    EXPECT_EQ(st().rating, c.rating);
    call(71, 1, kEndRatingDialog, {}, 600);
    if (c.rank < 0) {
      EXPECT_TRUE(city_steps().empty()) << "no late open without a rank";
      EXPECT_EQ(dos_report_showing(e()), 0);
      continue;
    }
    ASSERT_EQ(step_names(), (std::vector<std::string>{"report", "report_rating"})) << c.score;
    EXPECT_EQ(city_steps()[0].value, 120);
    EXPECT_EQ(city_steps()[1].mark, "O3:065D");
    EXPECT_EQ(city_steps()[1].value, c.rank);
    EXPECT_EQ(city_steps()[1].time, 600u);
    EXPECT_GT(page_count(15), 0) << "the page's white";
    EXPECT_LT(page_count(15), 320 * 200) << "the ladder drawn over it";
    call(kEndRating, 2, kRepAtKind, {}, 700);
    EXPECT_EQ(st().rating_rank, -1) << "cleared at the end";
  }
}

TEST_F(DosReportHistory, ThePowerGraphsLinesAreDrawnIntoThePortAtTheClose) {
  for (const int32_t index : {0, 2}) {
    restart(index);
    world->alive(0x06);
    gg_write16(gg::g_gameTurn, 0, 12);
    gg_write16(gg::g_numAiOpponents, 0, 2);
    for (uint32_t row = 0; row < 4; ++row)
      for (uint32_t n = 0; n < 8; ++n) gg_write8(gg::g_powerHistory, 8 * row + n, static_cast<uint8_t>(10 * row + n));
    DosBitmapEntry* entry = open_with_port(kEndGraph);
    ASSERT_NE(entry, nullptr);
    call(kRepHookClose, 1, kRepAtKind, {}, 900);
    const std::vector<CityStep> graph = steps_named("report_graph");
    ASSERT_EQ(graph.size(), 1u) << index;
    EXPECT_EQ(graph[0].mark, "O12:0733");
    EXPECT_GT(graph[0].value, 0) << "segments";
    for (int32_t n = 0; n < 8; ++n) {
      const int32_t want = index == 2 ? (dos_nation_colour(e(), n) & 15)
                                      : (e()->report.readers.table_word(0, static_cast<uint32_t>(n)) & 0xFF);
      EXPECT_EQ(e()->report.graph.colours[n], want) << index << " nation " << n;
    }
    int32_t lit = 0;
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 320; ++x) lit += dos_surface_get_pixel(entry->surface, x, y) != 0;
    EXPECT_GT(lit, 0) << "the lines are in the port";
  }
}

TEST_F(DosReportHistory, TheReplaysModeChoosesQuietDeferredOrShown) {
  struct Case {
    int16_t mode;
    std::vector<std::string> at_dialog, at_play;
  };
  const Case cases[] = {
      {4, {"report_quiet"}, {}},
      {3, {"report_defer"}, {"report", "report_replay"}},
      {0, {"report"}, {"report_replay"}},
  };
  for (const Case& c : cases) {
    restart(0);
    world->island({"000", "000"}, 10, 10);
    replay_log({0x00, 0x01}, 2);
    replay_open(c.mode);
    EXPECT_EQ(step_names(), c.at_dialog) << c.mode;
    EXPECT_EQ(city_steps()[0].mark, "O9:0000");
    EXPECT_EQ(city_steps()[0].value, 103);
    EXPECT_EQ(dos_report_busy(e()), c.mode == 3 ? 0 : 1) << c.mode;
    city_steps().clear();
    call(kEndPlayReplay, 1, 0x11800200, {}, 2000);
    EXPECT_EQ(step_names(), c.at_play) << c.mode;
    if (c.mode == 4) {
      EXPECT_EQ(dos_report_normal(e()), 0) << "the silent replay draws nothing";
      EXPECT_EQ(dos_report_showing(e()), 1);
    } else {
      EXPECT_EQ(city_steps().back().mark, "O9:0113");
      EXPECT_EQ(city_steps().back().value, 6) << "the land squares";
    }
  }
}

TEST_F(DosReportHistory, TheReplayLogIsCopiedUpTo4160BytesAndAShortOrNegativeLengthIsNone) {
  struct Case {
    int16_t length, kept;
  };
  for (const Case c : {Case{5000, 4160}, Case{100, 100}, Case{-3, 0}}) {
    restart(0);
    std::vector<uint8_t> log(4160);
    for (size_t i = 0; i < log.size(); ++i) log[i] = static_cast<uint8_t>(i * 7 + 1);
    replay_log(log, c.length);
    replay_open(0);
    call(kEndPlayReplay, 1, 0x11800200);
    EXPECT_EQ(st().log_length, c.kept) << c.length;
    if (c.kept > 0) EXPECT_EQ(e()->report.log[c.kept - 1], log[c.kept - 1]);
  }
}

TEST_F(DosReportHistory, EachClickDrawsTheEventsTerritoryOnceAndStopsAfterTheLast) {
  world->island({"00000", "00000", "00000"}, 30, 20);
  for (uint32_t i = 0; i < 128; ++i) gg_write16(gg::g_replayCityOwner, i, 0xFFFF);
  gg_write16(gg::g_replayCityOwner, 0, 3);
  gg_write16(gg::g_replayCityX, 0, 32);
  gg_write16(gg::g_replayCityY, 0, 21);
  // A city founded at (32, 21) (type 1, six bytes), a plain event of two bytes, then a city taken
  // at (31, 20) (type 9, six bytes).
  replay_log({0x10, 0x05, 0, 0, 32, 21, 0x00, 0x06, 0x90, 0x07, 0, 0, 31, 20}, 14);
  replay_open(0);
  call(kEndPlayReplay, 1, 0x11800200);
  EXPECT_EQ(st().position, 0);
  EXPECT_EQ(st().cursor, 6);
  EXPECT_EQ(st().event.type, 1);
  const uint8_t owner = static_cast<uint8_t>(e()->report.readers.table_word(0, 3) & 0xFF);
  const int32_t before = page_count(owner);
  call(kEndCopy, 1, kEndTerritoryCopy);
  const int32_t drawn = page_count(owner);
  EXPECT_GT(drawn, before) << "the territory in its owner's colour";
  EXPECT_EQ(st().territory_drawn, 1);
  call(kRepHookPoll, 1, kEndReplayPoll);
  EXPECT_EQ(st().position, 6);
  EXPECT_EQ(st().cursor, 8);
  EXPECT_EQ(st().event.type, 0);
  EXPECT_EQ(st().territory_drawn, 0);
  call(kRepHookPoll, 1, kEndReplayPoll);
  EXPECT_EQ(st().position, 8);
  EXPECT_EQ(st().event.type, 9);
  EXPECT_EQ(st().event.args[2], 31);
  call(kEndCopy, 1, kEndTerritoryCopy);
  EXPECT_EQ(st().territory_drawn, 1) << "a taken city's territory too";
  call(kRepHookPoll, 1, kEndReplayPoll);
  EXPECT_EQ(st().position, -1) << "the log is exhausted";
  const std::vector<uint8_t> last = page_pixels();
  call(kRepHookPoll, 1, kEndReplayPoll);
  call(kEndCopy, 1, kEndTerritoryCopy);
  EXPECT_EQ(page_pixels(), last) << "nothing more is drawn";
}

TEST_F(DosReportHistory, TheReplayLineIsTheMessageInCapitalsForTheHumansEvents) {
  for (const int16_t nation : {int16_t{2}, int16_t{5}}) {
    restart(0);
    world->human(2);
    world->island({"000"}, 10, 10);
    replay_log({0x00, 0x01}, 2);
    replay_open(0);
    call(kEndPlayReplay, 1, 0x11800200);
    gg_write16(gg::g_replayEventQor, 0, static_cast<uint16_t>(nation));
    world->put_text(gg::g_messageText, 0, "Rome is founded");
    DosSurface want{};
    dos_surface_alloc(&want, page()->width, page()->height, 0);
    std::memcpy(want.pixels, page()->pixels, static_cast<size_t>(want.width) * want.height);
    DosPort port = *dos_screen_port(dos_front_screen(e()), 0);
    port.surface = &want;
    port.font = 1;
    dos_report_replay_line(e(), &port, "Rome is founded", nation == 2 ? 1 : 0);
    call(kEndReplayLine, 1, 0x11800300);
    EXPECT_EQ(std::memcmp(want.pixels, page()->pixels, static_cast<size_t>(want.width) * want.height), 0)
        << "nation " << nation;
    dos_surface_free(&want);
  }
}

TEST_F(DosReportHistory, TheWorldMapIsDrawnIntoTheWindowAndShownOrOntoTheFrontPage) {
  for (const bool with_window : {true, false}) {
    restart(0);
    world->island({"0000", "0000"}, 40, 25);
    world->human(1);
    world->see_all(1);
    open_report(kEndWorld, 2, 0x500, 1000);
    DosBitmapEntry* w = nullptr;
    if (with_window) {
      const int32_t slot = dos_bitmaps_provider_slot(e(), "report", 0);
      w = dos_bitmap_create(e(), kDosBitmapKindWindow, 0x500, 0, 1, 320, 200, 512, 320, static_cast<uint8_t>(slot + 1),
                            &e()->report.window_marker);
      ASSERT_NE(w, nullptr);
    }
    const uint32_t port = port_record(kCityPort1, 0x778);
    call(91, 1, kEndWorldPort, {lo(port), hi(port)});
    call(91, 2, kEndWorldPort, {}, 1500);
    const std::vector<CityStep> world_steps = steps_named("report_world");
    ASSERT_EQ(world_steps.size(), 1u) << with_window;
    EXPECT_EQ(world_steps[0].mark, "O12:0000");
    DosSurface want{};
    dos_surface_alloc(&want, 320, 200, 0);
    DosPort target{};
    dos_port_init(&target, &want, 1);
    const int32_t squares = dos_world_map_draw(e(), &e()->report.world, dos_screen_port(dos_back_screen(e()), 2), &target);
    EXPECT_EQ(world_steps[0].value, squares) << "the squares drawn";
    EXPECT_GT(squares, 0);
    EXPECT_EQ(std::memcmp(want.pixels, page()->pixels, 320 * 200), 0) << "the front page shows the map";
    if (w != nullptr) EXPECT_EQ(std::memcmp(want.pixels, w->surface->pixels, 320 * 200), 0);
    dos_surface_free(&want);
    for (uint32_t n = 0; n < 8; ++n)
      EXPECT_EQ(e()->report.world.nation_colour[n], e()->report.readers.table_word(0, n) & 0xFF) << n;
  }
  // The PC-98 screen's nation colours through its colour map.
  restart(2);
  world->human(1);
  open_report(kEndWorld, 2, 0x500, 1000);
  const uint32_t port = port_record(kCityPort1, 0x778);
  call(91, 1, kEndWorldPort, {lo(port), hi(port)});
  call(91, 2, kEndWorldPort);
  ASSERT_EQ(steps_named("report_world").size(), 1u);
  for (int32_t n = 0; n < 8; ++n)
    EXPECT_EQ(e()->report.world.nation_colour[n], kDosReportPc98Colours[dos_nation_colour(e(), n) & 15]) << n;
}

// ---- the conqueror ending

struct EndPictures {
  DosPicture portrait{}, background{}, sheet{}, palette{};
  std::vector<uint8_t> face = std::vector<uint8_t>(320 * 200), back = std::vector<uint8_t>(320 * 200),
                       heads = std::vector<uint8_t>(196 * 67);
  bool missing_background = false;
  EndPictures() {
    for (size_t i = 0; i < face.size(); ++i) {
      face[i] = static_cast<uint8_t>(1 + i % 13);
      back[i] = static_cast<uint8_t>(20 + i % 7);
    }
    for (size_t i = 0; i < heads.size(); ++i) heads[i] = static_cast<uint8_t>(40 + i % 5);
    auto set = [](DosPicture& p, int16_t w, int16_t h, uint8_t* pixels) {
      p.width = w;
      p.height = h;
      p.pixels = pixels;
      p.has_palette = 1;
      p.palette_last = 255;
      for (int32_t i = 0; i < 768; ++i) p.palette[i] = static_cast<uint8_t>(i % 64);
    };
    set(portrait, 320, 200, face.data());
    set(background, 320, 200, back.data());
    set(sheet, 196, 67, heads.data());
    set(palette, 0, 0, nullptr);
  }
};
EndPictures* end_pictures = nullptr;
std::vector<int32_t> end_asked;
const DosPicture* end_picture(int32_t n) {
  end_asked.push_back(n);
  EndPictures& p = *end_pictures;
  if ((n >= 70 && n <= 85)) return &p.portrait;
  if (n == 99) return p.missing_background ? nullptr : &p.background;
  if (n == 98 || n == 100) return &p.sheet;
  if ((n >= 130 && n <= 143) || n == 144) return &p.palette;
  return nullptr;
}
// The leader of nation id i is leader i; every face row is 100 + row.
uint8_t end_byte(int32_t table, uint32_t offset) { return table == 83 ? static_cast<uint8_t>(offset) : 0; }
uint16_t end_word(int32_t table, uint32_t row) {
  return table == 79 || table == 80 ? static_cast<uint16_t>(100 + 3 * row) : 0;
}

class DosReportEnding : public DosReportHistory {
 protected:
  static void SetUpTestSuite() {
    DosReportHistory::SetUpTestSuite();
    end_pictures = new EndPictures;
  }
  static void TearDownTestSuite() {
    delete end_pictures;
    end_pictures = nullptr;
    DosReportHistory::TearDownTestSuite();
  }
  void SetUp() override {
    DosReportHistory::SetUp();
    end_pictures->missing_background = false;
    readers();
  }
  void restart_ending(int32_t index) {
    restart(index);
    readers();
  }
  void readers() {
    e()->report.readers.picture = end_picture;
    e()->report.readers.table_byte = end_byte;
    e()->report.readers.table_word = end_word;
    end_asked.clear();
  }
  void begin(uint64_t time = 1000) {
    call(kEndEnding, 1, kRepAtKind, {}, time);
    call(71, 1, kEndEndingDialog, {}, time);
    window(kWinEvDialogCreated, 0x520, 148, time);
    call(71, 2, kEndEndingDialog, {}, time);
  }
  void leader(uint16_t nation, int16_t id, uint64_t time) {
    gg_write16(gg::g_playerQorId, nation < 8 ? nation : 0, static_cast<uint16_t>(id));
    call(kEndLeader, 1, 0x11801000, {nation}, time);
  }
  void text(uint32_t at, const char* s, uint64_t time) {
    const uint32_t where = game_string(s);
    call(kEndText, 1, at, {lo(where), hi(where)}, time);
  }
  // The game's copies that mark the text and the dissolve ready.
  void text_ready(uint64_t time) { call(kEndCopy, 1, 0x11801EBB, {}, time); }
  void dissolve_ready(uint64_t time) { call(kEndCopy, 1, 0x11801FA5, {}, time); }
  std::vector<CityStep> conq() const {
    std::vector<CityStep> out;
    for (const CityStep& s : city_steps())
      if (s.name.rfind("conq_", 0) == 0) out.push_back(s);
    return out;
  }
  std::vector<std::string> conq_names() const {
    std::vector<std::string> out;
    for (const CityStep& s : conq()) out.push_back(s.name);
    return out;
  }
  int32_t waits_at(const char* mark) const {
    int32_t n = 0;
    for (const CityStep& s : city_steps()) n += s.name == "wait" && s.mark == mark;
    return n;
  }
};

TEST_F(DosReportEnding, TheVgaEndingPlaysEachLeaderUpToTheGamesCopiesThenTheFinalTexts) {
  begin(1000);
  ASSERT_EQ(step_names(), std::vector<std::string>{"report"});
  EXPECT_EQ(city_steps()[0].value, 114);
  EXPECT_EQ(e()->report.conquest.active, 1);
  text(0x11801E31, "ROME FALLS", 1100);
  text(0x11801E86, "TO THE CONQUEROR", 1100);
  leader(2, 3, 1200);
  EXPECT_EQ(std::count(end_asked.begin(), end_asked.end(), 85), 1) << "leader 3's own portrait on VGA";
  EXPECT_EQ(e()->report.conquest.face_x, (100 + 18) - (100 + 21) - 90);
  EXPECT_EQ(e()->report.conquest.face_y, (100 + 18) - (100 + 21) - 64);
  EXPECT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy"}))
      << "held at the text until the game's copy";
  EXPECT_EQ(conq()[0].value, 3);
  EXPECT_EQ(conq()[0].mark, "O9:0F79");
  EXPECT_EQ(conq()[2].value, 0) << "the first trophy's slot";
  EXPECT_EQ(city_steps().back().name, "hold");
  EXPECT_EQ(city_steps().back().mark, "O9:1367");
  EXPECT_STREQ(e()->report.conquest.leader_text[0], "") << "the leader's set-up empties the texts";
  text(0x11801E31, "ROME FALLS", 1300);
  text_ready(1300);
  EXPECT_EQ(conq_names().back(), "conq_text");
  EXPECT_EQ(city_steps().back().mark, "O9:14E9");
  dissolve_ready(1400);
  EXPECT_EQ(conq_names().back(), "conq_dissolve");
  EXPECT_EQ(conq().back().value, 30);
  dos_report_frame(e(), 60'000'000);
  EXPECT_EQ(conq_names().back(), "conq_shown");
  EXPECT_EQ(conq().back().mark, "O9:1538");
  text(0x118016D9, "THE WORLD", 61'000'000);
  text(0x11801722, "IS YOURS", 61'000'000);
  EXPECT_STREQ(e()->report.conquest.final_text[1], "IS YOURS");
  call(kEndCopy, 1, 0x11801764, {}, 61'000'000);
  EXPECT_EQ(conq_names().back(), "conq_final");
  EXPECT_EQ(conq().back().mark, "O9:0E5B");
  EXPECT_EQ(conq().back().value, 1) << "one trophy";
  call(kEndEnding, 2, kRepAtKind, {}, 62'000'000);
  EXPECT_EQ(city_steps().back().name, "report_end");
  EXPECT_EQ(city_steps().back().value, 1);
  EXPECT_EQ(e()->report.conquest.active, 0);
}

TEST_F(DosReportEnding, ASecondLeaderBeforeTheDissolveFinishesTheFirstAndRestarts) {
  begin(1000);
  leader(1, 0, 1200);
  text_ready(1300);
  ASSERT_EQ(conq_names().back(), "conq_text");
  leader(3, 5, 1400);
  EXPECT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy", "conq_text",
                                                    "conq_leader", "conq_head", "conq_trophy"}));
  EXPECT_EQ(conq().back().value, 6) << "the second trophy's slot, the row's other end";
  EXPECT_EQ(e()->report.conquest.trophies.count, 2);
  EXPECT_EQ(e()->report.conquest.text_ready, 0) << "each leader waits for its own copy";
  // During the dissolve the first leader's steps are run to their end before the next starts.
  text_ready(1500);
  dissolve_ready(1500);
  ASSERT_EQ(conq_names().back(), "conq_dissolve");
  leader(4, 6, 1600);
  const std::vector<std::string> names = conq_names();
  ASSERT_GE(names.size(), 3u);
  EXPECT_EQ(names[names.size() - 4], "conq_shown");
  EXPECT_EQ(names[names.size() - 3], "conq_leader");
}

TEST_F(DosReportEnding, AnUnknownNationOrAMissingPictureShowsNoLeader) {
  struct Case {
    uint16_t nation;
    int16_t id;
    bool missing;
  };
  for (const Case c : {Case{8, 1, false}, Case{2, 16, false}, Case{2, -1, false}, Case{2, 4, true}}) {
    restart_ending(0);
    end_pictures->missing_background = c.missing;
    begin(1000);
    leader(c.nation, c.id, 1200);
    EXPECT_TRUE(conq().empty()) << c.nation << " " << c.id;
    EXPECT_EQ(e()->report.conquest.leader, -1);
    EXPECT_EQ(dos_seq_running(&e()->report.player), 0);
  }
}

TEST_F(DosReportEnding, TheSixteenColourEndingFadesOutOver30FramesAndInOver48) {
  restart_ending(1);
  begin(1000);
  leader(2, 0, 1000);
  EXPECT_EQ(std::count(end_asked.begin(), end_asked.end(), 100), 1) << "the sixteen-colour trophy sheet";
  EXPECT_EQ(std::count(end_asked.begin(), end_asked.end(), 70), 1) << "leader 0's portrait";
  dos_report_frame(e(), 60'000'000);
  const std::vector<CityStep> s = conq();
  ASSERT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy"}));
  // A player's first fade starts a frame late.
  EXPECT_EQ(s[1].count - s[0].count, 31u);
  EXPECT_EQ(s[2].count - s[1].count, 48u);
}

TEST_F(DosReportEnding, EveryGameCallAdvancesThePlayerAndTheEndAbandonsIt) {
  restart_ending(1);
  begin(1000);
  leader(2, 0, 1000);
  ASSERT_EQ(conq_names(), std::vector<std::string>{"conq_leader"}) << "fading out";
  call(30, 1, kRepAtKind, {}, 60'000'000);
  EXPECT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy"}))
      << "a later call of any game function";
  restart_ending(1);
  begin(1000);
  leader(2, 0, 1000);
  call(kEndEnding, 2, kRepAtKind, {}, 2000);
  EXPECT_EQ(dos_seq_running(&e()->report.player), 0);
  const std::vector<std::string> names = step_names();
  EXPECT_EQ(std::count(names.begin(), names.end(), "abandon"), 1);
  dos_report_frame(e(), 60'000'000);
  EXPECT_EQ(conq_names(), std::vector<std::string>{"conq_leader"}) << "nothing plays after the end";
}

TEST_F(DosReportEnding, ThePc98EndingFadesInSixteenOneFrameSteps) {
  restart_ending(2);
  begin(1000);
  EXPECT_EQ(st().fade, 0) << "the PC-98 ending returns without a fade";
  leader(2, 0, 1000);
  dos_report_frame(e(), 60'000'000);
  EXPECT_EQ(conq_names(), (std::vector<std::string>{"conq_leader", "conq_head", "conq_trophy"}));
  EXPECT_EQ(conq()[0].mark, "OVL11 1160");
  EXPECT_EQ(conq()[1].mark, "OVL11 11F0");
  EXPECT_EQ(waits_at("OVL11 1198"), 16);
  EXPECT_EQ(waits_at("OVL11 11FF"), 16);
  EXPECT_EQ(conq()[1].count - conq()[0].count, 16u);
  EXPECT_EQ(conq()[2].count - conq()[1].count, 16u);
  text_ready(61'000'000);
  dissolve_ready(61'000'000);
  EXPECT_EQ(conq_names().back(), "conq_shown") << "no dissolve on the PC-98 screen";
}

TEST_F(DosReportEnding, BitmapsMadeDuringTheEndingAreRefused) {
  begin(1000);
  const DosBitmapProvider* p = provider();
  ASSERT_NE(p, nullptr);
  bitmap_created(0x1234);
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x1234, 64, 64, 0, &claim, &data, p->data), -1);
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x1235, 64, 64, 0, &claim, &data, p->data), 0);
  WindowEvent deleted{};
  deleted.kind = 23;
  deleted.bitmap.bitmap = 0x1234;
  deleted.bitmap.action = 3;
  dos_engine_message(e(), &deleted);
  EXPECT_EQ(p->desc.claim(kDosBitmapKindBitmap, 0x1234, 64, 64, 0, &claim, &data, p->data), 0);
  bitmap_created(0x1234);
  call(kEndEnding, 2, kRepAtKind);
  EXPECT_EQ(dos_report_conquest_refuses(e(), 0x1234), 0) << "the set goes with the report";
}

}  // namespace
