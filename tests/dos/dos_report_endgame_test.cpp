// The reports the module draws itself over a game world: the rating page at the rating dialog,
// the power graph's lines at the report's close, the replay's quiet, deferred and shown runs with
// their territories and lines, the world map (the conqueror ending: dos_report_ending_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dos/core/surface/dos_surface.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_fade.h"
#include "dos/draw/dos_palette.h"
#include "dos/leader/dos_world_map.h"
#include "dos/reports/dos_report.h"
#include "dos/reports/dos_history_replay.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/probe_tables.h"
#include "support/dos_edition.h"
#include "present/core_read.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_report_fixture.h"

namespace {

// The hooks of the reports under test. Phase 1 in a call is the entry of the hooked function and
// phase 2 its exit; several checks depend on which of the two does the work.
constexpr uint16_t kEndRating = 58, kEndGraph = 156, kEndReplayMenu = 148, kEndPlayReplay = 150,
                   kEndReplayLine = 151, kEndWorld = 155, kEndEnding = 152, kEndLeader = 153, kEndCopy = 93,
                   kEndText = 101;
// The places that hooks are called from. One hook can serve several reports: 71 is called for the
// rating dialog and for the replay dialog, and the place is what tells them apart.
constexpr uint32_t kEndRatingDialog = 0x1080077C, kEndReplayDialog = 0x118001D9, kEndReplayPoll = 0x11800DCD,
                   kEndTerritoryCopy = 0x11801361, kEndWorldPort = 0x118800C6, kEndEndingDialog = 0x1180154B;

// Adds to the rows fixture what the history reports need: copies and colour counts of the page,
// and a replay set up in game memory. The tests drive the module with hook calls and read its step
// log, its state and its pixels.
class DosReportHistory : public DosReportRows {
 protected:
  // Returns a copy, so a picture taken before a call can be compared with the page after it. It
  // reads width x height bytes in one run, which needs a page without padding between its rows.
  std::vector<uint8_t> page_pixels() {
    const DosSurface* s = page();
    return std::vector<uint8_t>(s->pixels, s->pixels + static_cast<size_t>(s->width) * s->height);
  }
  // Counts one colour over the whole page. The map may already hold a nation's colour, so a
  // territory test compares the counts from before and after.
  int32_t page_count(uint8_t colour) {
    int32_t n = 0;
    for (uint8_t p : page_pixels()) n += p == colour;
    return n;
  }
  // The replay menu entered and its window opened in the given mode.
  void replay_open(int16_t mode) {
    call(kEndReplayMenu, 1, kRepAtKind, {}, 1000);
    // The mode has to be in memory before hook 71 is entered, because the choice between quiet,
    // deferred and shown is already logged when the dialog is up.
    gg_write16(gg::g_replayMode, 0, static_cast<uint16_t>(mode));
    call(71, 1, kEndReplayDialog, {}, 1000);
    // The window appears between the entry and the exit of the dialog call, as it does when a
    // dialog is created inside the call.
    window(kWinEvDialogCreated, 0x610, 148, 1000);
    call(71, 2, kEndReplayDialog, {}, 1000);
  }
  // The length is written apart from the bytes and need not agree with them, so a test can claim
  // 5000 or -3. Bytes after the given ones keep what was there.
  void replay_log(const std::vector<uint8_t>& log, int16_t length) {
    for (size_t i = 0; i < log.size(); ++i) gg_write8(gg::g_replayLog, static_cast<uint32_t>(i), log[i]);
    gg_write16(gg::g_replayLogLength, 0, static_cast<uint16_t>(length));
  }
};

// The rank is worked out at the entry of the rating hook, from the fallback and the score in its
// arguments. The page opens only later, at the dialog, and only if there is a rank.
TEST_F(DosReportHistory, TheRatingPageShowsAtTheRatingDialogWithItsRank) {
  struct Case {
    int16_t fallback, score, difficulty, rank, rating;
  };
  // 300 x 3 / 50 = 18: the highest i with i * i / 3 below 18 is 7, rank 6. A score of 0 keeps the
  // fallback as the rank, 19 at most; a negative one means no page.
  for (const Case c : {Case{5, 0, 0, 5, 0}, Case{25, 0, 0, 19, 0}, Case{0, 300, 2, 6, 18}, Case{-1, 0, 0, -1, 0}}) {
    restart(0);
    gg_write16(gg::g_difficultyLevel, 0, static_cast<uint16_t>(c.difficulty));
    call(kEndRating, 1, kRepAtKind, {static_cast<uint16_t>(c.fallback), static_cast<uint16_t>(c.score)}, 500);
    EXPECT_EQ(st().rating_rank, c.rank) << c.score;
    EXPECT_EQ(st().rating, c.rating);
    call(71, 1, kEndRatingDialog, {}, 600);
    // A negative rank ends the case here, before the step checks, which would index an empty log.
    // The restart of the next turn clears up.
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
    // The two bounds together show a page that is neither missing nor blank: some white is there,
    // but fewer than all 64000 pixels are white.
    EXPECT_GT(page_count(15), 0) << "the page's white";
    EXPECT_LT(page_count(15), 320 * 200) << "the ladder drawn over it";
    // A rank of -1 is also what keeps a dialog from opening the page, as the last case shows. The
    // exit sets it so that a finished rating cannot open the page again.
    call(kEndRating, 2, kRepAtKind, {}, 700);
    EXPECT_EQ(st().rating_rank, -1) << "cleared at the end";
  }
}

// The graph goes into the bitmap of the report's port and not onto the page, and it does so when
// the closing hook is entered. The port therefore has to exist by then.
TEST_F(DosReportHistory, ThePowerGraphsLinesAreDrawnIntoThePortAtTheClose) {
  for (const int32_t index : {0, 2}) {
    restart(index);
    world->alive(0x06);
    gg_write16(gg::g_gameTurn, 0, 12);
    gg_write16(gg::g_numAiOpponents, 0, 2);
    // The history holds one row of eight bytes, one for each nation. Turn 12 goes with the rows 0
    // to 3 here, as turn 480 goes with the rows 0 to 120 in the golden test.
    for (uint32_t row = 0; row < 4; ++row)
      for (uint32_t n = 0; n < 8; ++n) gg_write8(gg::g_powerHistory, 8 * row + n, static_cast<uint8_t>(10 * row + n));
    DosBitmapEntry* entry = open_with_port(kEndGraph);
    ASSERT_NE(entry, nullptr);
    call(kHookCloseReportScreen, 1, kRepAtKind, {}, 900);
    const std::vector<CityStep> graph = steps_named("report_graph");
    ASSERT_EQ(graph.size(), 1u) << index;
    EXPECT_EQ(graph[0].mark, "O12:0733");
    EXPECT_GT(graph[0].value, 0) << "segments";
    for (int32_t n = 0; n < 8; ++n) {
      // Instance 2 takes the low four bits of the nation's colour, the other one the low byte of a
      // table word. All eight are checked, though only nations 1 and 2 are alive.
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

// The report opens at the dialog in mode 0 and at the start of play in mode 3. In mode 4 it stays
// quiet in both places but still counts as showing.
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
    // A deferred report has not begun at the dialog, so the module is not busy yet. The quiet one
    // already is, although it draws nothing.
    EXPECT_EQ(dos_report_busy(e()), c.mode == 3 ? 0 : 1) << c.mode;
    // Emptied here so that the next check sees only the steps that the start of play adds.
    city_steps().clear();
    call(kEndPlayReplay, 1, 0x11800200, {}, 2000);
    EXPECT_EQ(step_names(), c.at_play) << c.mode;
    if (c.mode == 4) {
      EXPECT_EQ(dos_report_normal(e()), 0) << "the silent replay draws nothing";
      EXPECT_EQ(dos_report_showing(e()), 1);
    } else {
      EXPECT_EQ(city_steps().back().mark, "O9:0113");
      // The island has two rows of three squares, so the map step reports 2 x 3 = 6.
      EXPECT_EQ(city_steps().back().value, 6) << "the land squares";
    }
  }
}

// The length comes from game memory and is limited at both ends before the copy: 5000 becomes 4160
// and -3 becomes 0.
TEST_F(DosReportHistory, TheReplayLogIsCopiedUpTo4160BytesAndAShortOrNegativeLengthIsNone) {
  struct Case {
    int16_t length, kept;
  };
  for (const Case c : {Case{5000, 4160}, Case{100, 100}, Case{-3, 0}}) {
    restart(0);
    std::vector<uint8_t> log(4160);
    // Neighbouring bytes differ, so a copy shifted by one place would show in the last kept byte.
    // For a length of 100 that is byte 99: 99 x 7 + 1 = 694, stored as 182.
    for (size_t i = 0; i < log.size(); ++i) log[i] = static_cast<uint8_t>(i * 7 + 1);
    replay_log(log, c.length);
    replay_open(0);
    call(kEndPlayReplay, 1, 0x11800200);
    EXPECT_EQ(st().log_length, c.kept) << c.length;
    if (c.kept > 0) EXPECT_EQ(e()->report.log[c.kept - 1], log[c.kept - 1]);
  }
}

// The game's memory, but the replay log's bytes do not read.
uint32_t hist_log_unreadable(uint32_t address, void* buffer, uint32_t count) {
  // Answers with fewer bytes than asked and leaves the buffer alone, which is how a failed read
  // looks to the caller. The match is on the exact start address; other reads go on to the real
  // memory.
  if (address == gg::g_replayLog.base()) return count / 2;
  return core_read_block(address, buffer, count);
}

TEST_F(DosReportHistory, AnUnreadableLogIsNoneAndTheMapIsDrawnAllTheSame) {
  world->island({"000"}, 10, 10);
  // A founding event that would draw a territory if it were read. The unchanged page at the end
  // therefore shows that the log was dropped, not that it had nothing to draw.
  replay_log({0x10, 0x05, 0, 0, 10, 10}, 6);
  // The reader is swapped before the replay opens, so the log cannot be read at any later step
  // either.
  e()->report.readers.read = hist_log_unreadable;
  replay_open(0);
  call(kEndPlayReplay, 1, 0x11800200);
  EXPECT_EQ(st().log_length, 0);
  EXPECT_EQ(st().position, -1) << "no event in an empty log";
  EXPECT_EQ(steps_named("report_replay").size(), 1u);
  const std::vector<uint8_t> drawn = page_pixels();
  call(kEndCopy, 1, kEndTerritoryCopy);
  EXPECT_EQ(page_pixels(), drawn) << "no territory";
}

// The position is where the current event starts and the cursor is where the next one does. Over
// this log of 14 bytes the positions run 0, 6, 8 and then -1, one step for each click.
TEST_F(DosReportHistory, EachClickDrawsTheEventsTerritoryOnceAndStopsAfterTheLast) {
  world->island({"00000", "00000", "00000"}, 30, 20);
  // The 128 owner slots first get 0xFFFF, so that city 0 is the only one with a nation behind it.
  // A slot left at 0 would name nation 0.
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
  // The replay colours a nation with the low byte of its table word. The test reads the same word
  // for nation 3 instead of fixing a colour number.
  const uint8_t owner = static_cast<uint8_t>(e()->report.readers.table_word(0, 3) & 0xFF);
  const int32_t before = page_count(owner);
  // Starting an event draws no territory yet; the entry of this copy call does. The flag it sets
  // is cleared when a click moves on to the next event.
  call(kEndCopy, 1, kEndTerritoryCopy);
  const int32_t drawn = page_count(owner);
  EXPECT_GT(drawn, before) << "the territory in its owner's colour";
  EXPECT_EQ(st().territory_drawn, 1);
  call(kHookPollMouseClick, 1, kEndReplayPoll);
  EXPECT_EQ(st().position, 6);
  EXPECT_EQ(st().cursor, 8);
  EXPECT_EQ(st().event.type, 0);
  EXPECT_EQ(st().territory_drawn, 0);
  const std::vector<uint8_t> plain = page_pixels();
  call(kEndCopy, 1, kEndTerritoryCopy);
  EXPECT_EQ(page_pixels(), plain) << "an event of another type draws no territory";
  EXPECT_EQ(st().territory_drawn, 0);
  call(kHookPollMouseClick, 1, kEndReplayPoll);
  EXPECT_EQ(st().position, 8);
  EXPECT_EQ(st().event.type, 9);
  // The arguments are the bytes after the event's first two: 0, 0, 31, 20. The square's x is thus
  // args[2] and its y args[3].
  EXPECT_EQ(st().event.args[2], 31);
  call(kEndCopy, 1, kEndTerritoryCopy);
  EXPECT_EQ(st().territory_drawn, 1) << "a taken city's territory too";
  call(kHookPollMouseClick, 1, kEndReplayPoll);
  EXPECT_EQ(st().position, -1) << "the log is exhausted";
  const std::vector<uint8_t> last = page_pixels();
  // A click after the end must leave the position at -1 and the page as it is, since the game may
  // go on polling.
  call(kHookPollMouseClick, 1, kEndReplayPoll);
  call(kEndCopy, 1, kEndTerritoryCopy);
  EXPECT_EQ(page_pixels(), last) << "nothing more is drawn";
}

// The expected picture is made with the module's own line routine on a copy of the page, and the
// hook's result has to match it byte for byte. Only the human's nation, 2 here, gets the flag 1.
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
    // The copy has to be taken before the hook runs, or it would already hold the line. It is one
    // flat block, so both surfaces need rows without padding.
    std::memcpy(want.pixels, page()->pixels, static_cast<size_t>(want.width) * want.height);
    // The port is copied by value. Changing its surface and font here leaves the screen's own port
    // alone, which the hook uses afterwards.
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

// The map has to reach the front page with or without a cache entry for the window. If there is an
// entry, its surface must hold the same picture.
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
      // The entry belongs to the report only through its owner byte, the provider's slot plus 1,
      // and its marker; an owner of 0 stands for no provider. The handle 0x500 is the one given to
      // open_report.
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
    // Draws the map once more from the world state that the hook filled, so it has to come after
    // the calls above. The back screen's port 2 supplies the swatches of the squares.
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

TEST_F(DosReportHistory, TheRatingLoadsTheBandOutsideThePc98AndTakesTheNextBorder) {
  for (const int32_t index : {0, 1, 2}) {
    restart(index);
    world->human(1);
    const DosSurface* band = &dos_back_screen(e())->pages[2];
    // The copy covers pitch x height bytes, so padding at the row ends is compared as well.
    const std::vector<uint8_t> before(band->pixels, band->pixels + static_cast<size_t>(band->pitch) * band->height);
    // Asking for the next number also takes it. If this call gets n, the rating page takes n + 1
    // and the call below gets n + 2.
    const uint32_t first = dos_named_counter_next(e(), "border");
    call(kEndRating, 1, kRepAtKind, {3, 0}, 500);
    call(71, 1, kEndRatingDialog, {}, 600);
    ASSERT_EQ(steps_named("report_rating").size(), 1u) << index;
    EXPECT_EQ(dos_named_counter_next(e(), "border"), first + 2) << "one number taken";
    const bool changed = std::memcmp(before.data(), band->pixels, before.size()) != 0;
    EXPECT_EQ(changed, index != 2) << "the advisors' band, instance " << index;
  }
}

// There are two ways to have nothing to draw into: the report never got a port, or the port's
// bitmap has an entry that the report does not own. Both must leave the closing hook without a
// graph step.
TEST_F(DosReportHistory, NoPortBitmapOrAnotherEntryDrawsNoGraph) {
  open_report(kEndGraph);
  call(kHookCloseReportScreen, 1, kRepAtKind, {}, 900);
  EXPECT_TRUE(steps_named("report_graph").empty()) << "no port bitmap";
  restart(0);
  open_report(kEndGraph);
  port = port_record(kCityPort1, kRowsPortBitmap);
  call(91, 1, 0x1018010D, {lo(port), hi(port)});
  call(91, 2, 0x1018010D);
  // The handle's entry is someone else's.
  ASSERT_NE(dos_bitmap_create(e(), kDosBitmapKindBitmap, kRowsPortBitmap, 0, 1, 320, 200, 512, 320, 0, nullptr),
            nullptr);
  call(kHookCloseReportScreen, 1, kRepAtKind, {}, 900);
  EXPECT_TRUE(steps_named("report_graph").empty()) << "not the report's port";
}

// Starting to play sets the position to 0, whether the window is still the same or a new one. The
// log holds three events of two bytes, so two clicks lead from 0 to 4.
TEST_F(DosReportHistory, AfterTheWindowsLossTheNextReplayStartsAgainAtTheLogsStart) {
  world->island({"000", "000"}, 10, 10);
  replay_log({0x00, 0x01, 0x00, 0x02, 0x00, 0x03}, 6);
  replay_open(0);
  call(kEndPlayReplay, 1, 0x11800200, {}, 2000);
  call(kHookPollMouseClick, 1, kEndReplayPoll);
  call(kHookPollMouseClick, 1, kEndReplayPoll);
  EXPECT_EQ(st().position, 4);
  call(kEndPlayReplay, 1, 0x11800200, {}, 2500);
  EXPECT_EQ(st().position, 0) << "every play starts at the log's start";
  EXPECT_EQ(st().cursor, 2);
  // Moves off the start before the window goes away, so that a position of 0 afterwards can only
  // come from the new start.
  call(kHookPollMouseClick, 1, kEndReplayPoll);
  window(kWinEvDestroyed, 0x610);
  ASSERT_NE(st().kind, nullptr);
  EXPECT_EQ(st().kind->screen, 103) << "the kind stays";
  EXPECT_EQ(dos_report_showing(e()), 0);
  city_steps().clear();
  // The dialog is opened again without the menu hook that replay_open calls first. The kind kept
  // after the window's loss is enough for the report to come back under the new handle.
  call(71, 1, kEndReplayDialog, {}, 3000);
  window(kWinEvDialogCreated, 0x611, 148, 3000);
  call(71, 2, kEndReplayDialog, {}, 3000);
  call(kEndPlayReplay, 1, 0x11800200, {}, 3000);
  EXPECT_EQ(step_names(), (std::vector<std::string>{"report", "report_replay"}));
  EXPECT_EQ(st().position, 0);
  EXPECT_EQ(st().cursor, 2);
}

// The PC-98 map has its own routine, which takes no swatch port. Its result is compared over the
// whole page and not over 320 x 200.
TEST_F(DosReportHistory, ThePc98WorldMapIsDrawnDoubleSizeOntoTheFrontPage) {
  restart(2);
  world->island({"0000", "0000"}, 40, 25);
  world->human(1);
  world->see_all(1);
  open_report(kEndWorld, 2, 0x500, 1000);
  const uint32_t port = port_record(kCityPort1, 0x778);
  call(91, 1, kEndWorldPort, {lo(port), hi(port)});
  call(91, 2, kEndWorldPort, {}, 1500);
  const std::vector<CityStep> world_steps = steps_named("report_world");
  ASSERT_EQ(world_steps.size(), 1u);
  DosSurface want{};
  dos_surface_alloc(&want, page()->width, page()->height, 0);
  // The scale is set by hand after the allocation and before the port is made over the surface, so
  // that the expected picture is drawn at the size of the page.
  want.scale = page()->scale;
  DosPort target{};
  dos_port_init(&target, &want, 2);
  const int32_t squares = dos_world_map_draw2x(e(), &e()->report.world, &target);
  EXPECT_GT(squares, 0);
  EXPECT_EQ(world_steps[0].value, squares);
  EXPECT_EQ(std::memcmp(want.pixels, page()->pixels, static_cast<size_t>(want.width) * want.height), 0);
  dos_surface_free(&want);
}

// ---- goldens through the module, from the game's own calls

class DosReportHistoryGolden : public DosReportHistory {
 protected:
  // The texts' fonts up to 7.
  static void SetUpTestSuite() { data_ = new DosDrawData(dos_edition_lettered(7)); }
  // A surface through the front screen's palette.
  std::vector<uint32_t> through_palette(const DosSurface* s) {
    // Holds three bytes for each of the 256 colours, so any 8-bit pixel times 3 stays inside it.
    uint8_t rgb[768];
    dos_palette_to_rgb8(&dos_front_screen(e())->palette, rgb);
    std::vector<uint32_t> out(static_cast<size_t>(s->width) * s->height);
    for (int32_t y = 0; y < s->height; ++y)
      for (int32_t x = 0; x < s->width; ++x) {
        // The source is read through its pitch while the result is packed by width, so a surface
        // with padded rows gives the same picture.
        const uint8_t* c = rgb + 3 * s->pixels[y * s->pitch + x];
        out[y * s->width + x] = static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
      }
    return out;
  }
  void golden(const DosSurface* s, const char* name) {
    dos_expect_golden(through_palette(s).data(), s->width, s->height, name);
  }
  // The maps draw in the sixteen plain colours: through the fixed ones, which tell them apart.
  void plain_golden(const DosSurface* s, const char* name) {
    dos_expect_golden(dos_draw_test_picture(s).data(), s->width, s->height, name);
  }
};

TEST_F(DosReportHistoryGolden, TheRatingReport) {
  world->human(1);
  for (uint32_t k = 0; k < 4; ++k) world->put_text(gg::g_fameHeadingTexts, k, "HEADING " + std::to_string(k));
  for (uint32_t d = 0; d < 20; ++d) world->put_text(gg::g_fameRankNames, d, "Title " + std::to_string(d));
  world->put_text(gg::g_strRatingHeadingEnd, 0, " RATING");
  world->put_text(gg::g_strRatingRankEnd, 0, "!");
  // With the score of 300 below this is the worked case of the rating test: rating 18 and rank 6.
  // The texts are numbered, so the picture shows which title was picked.
  gg_write16(gg::g_difficultyLevel, 0, 2);
  call(kEndRating, 1, kRepAtKind, {0, 300}, 500);
  call(71, 1, kEndRatingDialog, {}, 600);
  ASSERT_EQ(steps_named("report_rating").size(), 1u);
  golden(page(), "report_rating_vga.png");
}

TEST_F(DosReportHistoryGolden, ThePowerGraph) {
  world->alive(0x0E);
  gg_write16(gg::g_gameTurn, 0, 480);
  gg_write16(gg::g_numAiOpponents, 0, 3);
  for (uint32_t row = 0; row <= 120; ++row)
    for (uint32_t n = 0; n < 8; ++n)
      gg_write8(gg::g_powerHistory, 8 * row + n, static_cast<uint8_t>(5 + row * (n + 2) / 4 + (row * n) % 9));
  DosBitmapEntry* entry = open_with_port(kEndGraph);
  ASSERT_NE(entry, nullptr);
  call(kHookCloseReportScreen, 1, kRepAtKind, {}, 900);
  ASSERT_EQ(steps_named("report_graph").size(), 1u);
  golden(entry->surface, "report_graph_vga.png");
}

TEST_F(DosReportHistoryGolden, AReplayFrameWithATerritoryAndItsLine) {
  world->human(3);
  // The island covers 20-43 x 14-25, so the city at (31, 20) has land on all sides for its
  // territory.
  world->island(std::vector<std::string>(12, std::string(24, '0')), 20, 14);
  for (uint32_t i = 0; i < 128; ++i) gg_write16(gg::g_replayCityOwner, i, 0xFFFF);
  gg_write16(gg::g_replayCityOwner, 0, 3);
  gg_write16(gg::g_replayCityX, 0, 31);
  gg_write16(gg::g_replayCityY, 0, 20);
  replay_log({0x10, 0x05, 0, 0, 31, 20}, 6);
  replay_open(0);
  call(kEndPlayReplay, 1, 0x11800200);
  // The territory has to be drawn before the line, and the check that follows stops the test if it
  // was not. A picture without it would otherwise be compared.
  call(kEndCopy, 1, kEndTerritoryCopy);
  ASSERT_EQ(st().territory_drawn, 1);
  // Nation 3 is the human and the city's owner as well, so the picture shows the line in its form
  // for the human's own events.
  gg_write16(gg::g_replayEventQor, 0, 3);
  world->put_text(gg::g_messageText, 0, "Roma is founded");
  call(kEndReplayLine, 1, 0x11800300);
  plain_golden(page(), "report_replay_vga.png");
}

// The 320 x 200 map takes its squares from the swatches on the back screen's page 2, the PC-98 one
// fills them plain.
TEST_F(DosReportHistoryGolden, TheWorldMapReport) {
  // One island (a second would sink the first).
  world->island(std::vector<std::string>(8, std::string(14, '0')), 14, 20);
  world->human(1);
  world->see_all(1);
  world->city(0, 16, 22, 1, 4);
  world->city(1, 24, 26, 2, 3);
  for (const int32_t index : {0, 2}) {
    restart(index);
    open_report(kEndWorld, 2, 0x500, 1000);
    const uint32_t port = port_record(kCityPort1, 0x778);
    call(91, 1, kEndWorldPort, {lo(port), hi(port)});
    call(91, 2, kEndWorldPort, {}, 1500);
    ASSERT_EQ(steps_named("report_world").size(), 1u);
    plain_golden(page(), index == 0 ? "report_world_vga.png" : "report_world_pc98.png");
  }
}

}  // namespace
