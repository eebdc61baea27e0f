// The report module over a game world: which kind runs, when its window shows, nests, goes quiet
// and ends; the provider "report"'s claims, fills and copies; the advisors' picture band.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "dos/core/draw/dos_text_layer.h"
#include "dos/core/seq/dos_elements.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/menus/dos_screen_replay.h"
#include "dos/draw/dos_base_pieces.h"
#include "dos/draw/dos_bitmaps.h"
#include "dos/draw/dos_piece.h"
#include "dos/draw/dos_primitives.h"
#include "dos/reports/dos_report.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_pc98.h"
#include "formats/dos/dosfmt_picture.h"
#include "present/probe_tables.h"
#include "support/dos_edition.h"
#include "tests/dos/dos_city_fixture.h"
#include "tests/dos/dos_golden.h"
#include "tests/dos/dos_report_fixture.h"

namespace {

// Runs two reports from the entry of their function to its exit and checks what shows in between.
// The record must hold exactly two steps for each case, so every pass begins with restart(0), and
// a case added here needs its own restart. The two cases differ in the screen they replace, in the
// mark of the opening step and in the fade value of the ending one.
TEST_F(DosReportModule, AReportShowsFromItsFrameAndEndsAtItsFunctionsExitWithItsFade) {
  struct Case {
    uint16_t hook, screen;
    const char* mark;
    int32_t fade;
  };
  for (const Case c : {Case{17, 67, "O14:186F", 0}, Case{32, 75, "O20:0CA9", 1}}) {
    restart(0);
    // Screen 25 starts inactive on purpose. The open report turns it on, so finding it off again
    // after the exit proves that the saved flag came back; had it started active, a module that
    // never restored it would pass as well.
    dos_set_replica_active(e(), 25, 0);
    open_report(c.hook, 2, 0x500, 1000);
    EXPECT_EQ(dos_report_showing(e()), 1) << c.screen;
    EXPECT_EQ(dos_report_normal(e()), 1);
    EXPECT_EQ(dos_report_busy(e()), 1);
    EXPECT_EQ(dos_report_kind(e()), 0x500) << "the report window's handle";
    EXPECT_EQ(dos_replica_active(e(), c.screen), 1);
    EXPECT_EQ(dos_replica_active(e(), 98), 1);
    EXPECT_EQ(dos_replica_active(e(), 25), 1);
    // The second argument is the phase of the call: 1 at entry, 2 at exit. The exit at time 2000
    // ends the report without any window event, and the ending step carries this time, not the
    // opening one.
    call(c.hook, 2, kRepAtKind, {}, 2000);
    EXPECT_EQ(dos_report_showing(e()), 0);
    EXPECT_EQ(dos_report_kind(e()), 0);
    EXPECT_EQ(dos_replica_active(e(), c.screen), 0);
    EXPECT_EQ(dos_replica_active(e(), 98), 0);
    EXPECT_EQ(dos_replica_active(e(), 25), 0) << "screen 25 gets its saved flag back";
    const std::vector<CityStep>& s = city_steps();
    ASSERT_EQ(s.size(), 2u) << c.screen;
    EXPECT_EQ(s[0].name, "report");
    EXPECT_EQ(s[0].mark, c.mark);
    EXPECT_EQ(s[0].value, c.screen);
    EXPECT_EQ(s[0].time, 1000u);
    EXPECT_EQ(s[1].name, "report_end");
    EXPECT_EQ(s[1].mark, "O14:013B");
    EXPECT_EQ(s[1].value, c.fade);
    EXPECT_EQ(s[1].time, 2000u);
  }
}

// The function of hook 17 is never left here. Entering hook 9 must end the shown report by itself,
// and in that order: the end step of the old report first, then the choice of the new kind. The
// new kind has no step yet because its frame has not been opened.
TEST_F(DosReportModule, AnotherKindsFunctionEndsTheShownReportFirst) {
  open_report(17);
  call(9, 1, kRepAtKind, {}, 3000);
  EXPECT_EQ(step_names(), (std::vector<std::string>{"report", "report_end"}));
  ASSERT_NE(st().kind, nullptr);
  EXPECT_EQ(st().kind->screen, 68) << "the new kind is chosen, not yet shown";
  EXPECT_EQ(dos_report_showing(e()), 0);
  EXPECT_EQ(dos_replica_active(e(), 67), 0);
}

// An open without a second entry of a kind's function nests. The outer window and colour are kept
// aside and come back when the inner window is destroyed: 0x501 with colour 9 gives way to 0x500
// with colour 2.
TEST_F(DosReportModule, ANestedWindowsLossGivesBackTheOuterReport) {
  open_report(17, 2, 0x500);
  call(kHookOpenReportScreenWithHeader, 1, kRepAtFrame, {0, 0, 9});
  window(kWinEvDialogCreated, 0x501, 148);
  EXPECT_EQ(st().window, 0x501);
  EXPECT_EQ(st().colour, 9);
  EXPECT_EQ(st().nested, 1);
  window(kWinEvDestroyed, 0x501);
  EXPECT_EQ(st().window, 0x500);
  EXPECT_EQ(st().colour, 2);
  EXPECT_EQ(st().nested, 0);
  EXPECT_EQ(dos_report_kind(e()), 0x500);
  EXPECT_EQ(dos_replica_active(e(), 67), 1) << "the outer report keeps its screens";
  EXPECT_EQ(steps_named("report").size(), 1u) << "a nested open reports nothing";
  // The exit gives fade 1, although hook 17 without nesting ends with fade 0 in the first test. So
  // the nesting is remembered after the inner window has gone and nested has returned to 0.
  call(17, 2, kRepAtKind);
  ASSERT_EQ(steps_named("report_end").size(), 1u);
  EXPECT_EQ(steps_named("report_end")[0].value, 1) << "a nested report fades in kind 1";
}

TEST_F(DosReportModule, WondersWithNoneBuiltGoQuietAndOneBuiltShows) {
  for (const int16_t built : {int16_t{-1}, int16_t{4}}) {
    restart(0);
    // All 22 words are set to 0xFFFF, the mark for none, and then the last one, at index 21, gets
    // the case's value. With -1 the table stays empty; with 4 just word 21 is filled, so a scan
    // that stopped at index 20 would wrongly go quiet.
    for (uint32_t i = 0; i < 22; ++i) vm_write16(gg::g_wonderCities.base() + 2 * i, 0xFFFF);
    vm_write16(gg::g_wonderCities.base() + 2 * 21, static_cast<uint16_t>(built));
    call(157, 1, kRepAtKind);
    call(kHookOpenBlankReportScreen, 1, kRepAtFrame, {5});
    if (built == -1) {
      EXPECT_EQ(step_names(), std::vector<std::string>{"report_quiet"});
      EXPECT_EQ(city_steps()[0].value, 73);
      // A quiet report still counts as showing and busy, but not as normal, and it leaves its
      // screen 73 inactive. Callers that need to know whether the module draws must therefore ask
      // for normal, not showing.
      EXPECT_EQ(dos_report_showing(e()), 1);
      EXPECT_EQ(dos_report_normal(e()), 0);
      EXPECT_EQ(dos_report_busy(e()), 1);
      EXPECT_EQ(dos_replica_active(e(), 73), 0);
    } else {
      EXPECT_EQ(step_names(), std::vector<std::string>{"report"}) << "the last wonder word counts";
      EXPECT_EQ(st().colour, 3) << "the kind's own colour wins over the call's";
    }
  }
}

// For this kind the report ends with its window, not with the exit of its function. The ending
// step has a mark of its own, and the kind stays set afterwards, whereas the exit of a function
// leaves no report window, kind or active screen behind.
TEST_F(DosReportModule, TheReplaysWindowLossKeepsTheKind) {
  call(148, 1, kRepAtKind);
  call(kHookOpenBlankReportScreen, 1, kRepAtFrame, {7});
  window(kWinEvDialogCreated, 0x610, 148);
  call(71, 2, 0x118001D9);
  window(kWinEvDestroyed, 0x610);
  ASSERT_EQ(city_steps().size(), 2u);
  EXPECT_EQ(city_steps()[1].name, "report_end");
  EXPECT_EQ(city_steps()[1].mark, "O9:0877");
  // The kept kind is what lets later drawing and texts of the replay still be dropped with no
  // window on show; the text tests below rely on this kind acting before any frame is opened.
  ASSERT_NE(st().kind, nullptr);
  EXPECT_EQ(st().kind->screen, 103);
  EXPECT_EQ(dos_report_showing(e()), 0);
  EXPECT_EQ(dos_replica_active(e(), 103), 0);
  EXPECT_EQ(dos_replica_active(e(), 98), 0);
}

// Each of the two windows fails for one reason alone. The first comes at the right moment but from
// template 147; the second is from template 148 but arrives after call 71 has exited. The report's
// handle stays 0 in both cases, so dos_report_kind gives 0 too.
TEST_F(DosReportModule, OnlyTemplate148BeforeTheCreationCallsExitBecomesTheWindow) {
  call(17, 1, kRepAtKind);
  call(kHookOpenReportScreenWithHeader, 1, kRepAtFrame, {0, 0, 2});
  window(kWinEvDialogCreated, 0x520, 147);
  EXPECT_EQ(st().window, 0);
  call(71, 2, kRepAtDialog);
  window(kWinEvDialogCreated, 0x521, 148);
  EXPECT_EQ(st().window, 0) << "after the creation call";
  EXPECT_EQ(dos_report_kind(e()), 0);
}

TEST_F(DosReportModule, ThePc98InstanceRemapsScienceAndScoreAndRunsTheReplayWhileOpen) {
  struct Case {
    int32_t instance;
    uint16_t hook, colour, want;
  };
  // On instance 2 a colour goes through a map for its kind: 3 becomes 14 for hook 8 and 9 becomes
  // 6 for hook 32, while 20 passes unchanged. Instance 1 keeps 3 as it is, which shows that the
  // map depends on the instance and not on the hook alone.
  for (const Case c : {Case{2, 8, 3, 14}, Case{2, 8, 20, 20}, Case{2, 32, 9, 6}, Case{1, 8, 3, 3}}) {
    restart(c.instance);
    open_report(c.hook, c.colour);
    EXPECT_EQ(st().colour, c.want) << c.instance << " " << c.hook << " " << c.colour;
    // The fine replay is tied to the open report: it is on from the opening to the exit of the
    // kind's function, and just on instance 2. Left on, it would go on running after the report
    // has ended.
    EXPECT_EQ(e()->replay.fine, c.instance == 2 ? 1 : 0);
    call(c.hook, 2, kRepAtKind);
    EXPECT_EQ(e()->replay.fine, 0);
  }
}

// The closing state depends on the call site as well as on the hook. A poll at 0x10181000 changes
// nothing, one at 0x10181646 sets closing and clears busy, and the start of the close call
// reverses both, since the closing work counts as busy again.
TEST_F(DosReportModule, TheIntelligenceWaitIsClosingAndNotBusy) {
  open_report(12);
  call(kHookPollMouseClick, 1, 0x10181000);
  EXPECT_EQ(dos_report_closing(e()), 0) << "another call site";
  call(kHookPollMouseClick, 1, 0x10181646);
  EXPECT_EQ(dos_report_closing(e()), 1);
  EXPECT_EQ(dos_report_busy(e()), 0);
  call(kHookCloseReportScreen, 1, 0x10181700);
  EXPECT_EQ(dos_report_closing(e()), 0);
  EXPECT_EQ(dos_report_busy(e()), 1);
}

TEST_F(DosReportModule, TheProviderClaimsTheWindowAndThePortInDosUnits) {
  for (const int32_t instance : {0, 2}) {
    restart(instance);
    open_report(17, 2, 0x500);
    const uint32_t port = port_record(0xFD00, 0x777);
    // The port's far address is passed as two words, low word first. The module looks the bitmap
    // up through this record, and that is how it learns the id 0x777 it later claims.
    call(91, 1, 0x1018010D, {lo(port), hi(port)});
    call(91, 2, 0x1018010D);
    EXPECT_EQ(st().port_bitmap, 0x777);
    const DosBitmapProvider* p = provider();
    ASSERT_NE(p, nullptr);
    DosBitmapClaim claim{};
    void* data = nullptr;
    ASSERT_EQ(p->desc.claim(2, 0x500, 640, 480, 0, &claim, &data, p->data), 1);
    EXPECT_EQ(claim.units, 1);
    // The claim turns host sizes into DOS sizes by 5/8: 640 * 5 / 8 = 400 and 480 * 5 / 8 = 300.
    // The double-size instance reports the same DOS size and puts the factor 2 in surface_scale,
    // so callers must not double the width themselves.
    EXPECT_EQ(claim.width, 400);
    EXPECT_EQ(claim.height, 300);
    EXPECT_EQ(claim.surface_scale, instance == 2 ? 2 : 1);
    void* port_data = nullptr;
    ASSERT_EQ(p->desc.claim(1, 0x777, 1, 1, 0, &claim, &port_data, p->data), 1);
    // A 1 x 1 bitmap would be 5/8 of a pixel. It is claimed with width 1, so a claim this small
    // does not end up empty.
    EXPECT_EQ(claim.width, 1);
    // The marker handed out as data is what draw and blit later recognise an entry by. If window
    // and port shared one, the provider could not tell which fills belong on the front screen or
    // which drawing to drop.
    EXPECT_NE(port_data, data) << "two distinct markers";
    EXPECT_EQ(p->desc.claim(1, 0x500, 16, 16, 0, &claim, &data, p->data), 0) << "the window's id as a bitmap";
    EXPECT_EQ(p->desc.claim(2, 0x500, 16, 16, 1, &claim, &data, p->data), 0) << "variant 1";
    EXPECT_EQ(p->desc.claim(2, 0x501, 16, 16, 0, &claim, &data, p->data), 0);
  }
}

TEST_F(DosReportModule, AFillTakesTheBackgroundAndShowsOnTheFrontScreen) {
  open_report(17, 6);
  const DosBitmapProvider* p = provider();
  ASSERT_NE(p, nullptr);
  Entry window_entry(&e()->report.window_marker, 200, 120);
  Entry port_entry(&e()->report.port_marker, 200, 120);
  DrawRecord fill{};
  fill.kind = kDrawFillRect;
  // The rectangle is given as left, top, right and bottom in host units, each scaled by 5/8: 16
  // gives 10, 48 gives 30 and 32 gives 20. The right edge is exclusive, so column 29 is the last
  // one filled.
  fill.args[0] = 16;
  fill.args[1] = 16;
  fill.args[2] = 48;
  fill.args[3] = 32;  // DOS (10, 10)-(30, 20)
  EXPECT_EQ(p->desc.draw(&window_entry.entry, &fill, p->data), 1);
  DosSurface* front = &dos_front_screen(e())->pages[0];
  EXPECT_EQ(dos_surface_get_pixel(&window_entry.entry.own, 10, 10), 6);
  EXPECT_EQ(dos_surface_get_pixel(&window_entry.entry.own, 29, 19), 6);
  EXPECT_EQ(dos_surface_get_pixel(&window_entry.entry.own, 30, 19), 0) << "right edge excluded";
  // The first fill has already put colour 6 on the front screen. Painting it with 1 here makes the
  // next check mean something: the pixel can stay 1 only if the port's fill did not reach the
  // screen.
  dos_fill_rect(e(), dos_screen_port(dos_front_screen(e()), 0), 0, 0, 320, 200, 1);
  EXPECT_EQ(p->desc.draw(&port_entry.entry, &fill, p->data), 1);
  EXPECT_EQ(dos_surface_get_pixel(&port_entry.entry.own, 10, 10), 6);
  EXPECT_EQ(dos_surface_get_pixel(front, 10, 10), 1) << "the port's fill stays off the front screen";
  EXPECT_EQ(p->desc.draw(&window_entry.entry, &fill, p->data), 1);
  EXPECT_EQ(dos_surface_get_pixel(front, 10, 10), 6);
  EXPECT_EQ(dos_surface_get_pixel(front, 30, 10), 1);
  DrawRecord line{};
  line.kind = kDrawLineTo;
  // A result of 0 means not handled, so the bitmap cache goes on and draws the record itself. The
  // same 0 comes back for an entry without one of the report's two markers.
  EXPECT_EQ(p->desc.draw(&window_entry.entry, &line, p->data), 0) << "other ops go to the cache";
  Entry other(nullptr, 20, 20);
  EXPECT_EQ(p->desc.draw(&other.entry, &fill, p->data), 0);
}

TEST_F(DosReportModule, QuietAndReplayKindsDropTheirDrawing) {
  // With no wonder built the report goes quiet. The same line into the window gives 0 in an
  // ordinary report, as the test above shows; here it gives 1, which tells the cache that the work
  // is done although nothing was drawn.
  for (uint32_t i = 1; i <= 21; ++i) vm_write16(gg::g_wonderCities.base() + 2 * i, 0xFFFF);
  call(157, 1, kRepAtKind);
  call(kHookOpenBlankReportScreen, 1, kRepAtFrame, {5});
  const DosBitmapProvider* p = provider();
  Entry window_entry(&e()->report.window_marker, 100, 100);
  DrawRecord line{};
  line.kind = kDrawLineTo;
  EXPECT_EQ(p->desc.draw(&window_entry.entry, &line, p->data), 1) << "dropped while quiet";
}

// What the provider swallows of the game's own drawing, by kind and moment: handled (1) and nothing
// drawn, against what it still draws or leaves to the cache.
TEST_F(DosReportModule, TheDropTableSwallowsTheGamesDrawingByKindAndMoment) {
  struct Case {
    const char* what;
    uint16_t hook;
    int32_t setup;  // 0 none, 1 palace capture, 2 tile drawn
    bool port;      // into the port (else the window)
    uint8_t op;
    int32_t result;
    bool drawn;
  };
  // Result and drawn are separate because 1 covers two outcomes: painted by the module, or
  // swallowed. Kinds 155 and 156 show that the choice also depends on the target and the
  // operation: the world map loses fills into its port but keeps those into its window, and the
  // graph loses lines into its port but keeps fills.
  const Case cases[] = {
      {"replay", 148, 0, false, kDrawFillRect, 1, false},
      {"conqueror ending", 152, 0, true, kDrawFillRect, 1, false},
      {"rating", 58, 0, false, kDrawFillRect, 1, false},
      {"world map's port", 155, 0, true, kDrawFillRect, 1, false},
      {"world map's window", 155, 0, false, kDrawFillRect, 1, true},
      {"graph's line", 156, 0, true, kDrawLineTo, 1, false},
      {"graph's polyline", 156, 0, true, kDrawPolyline, 1, false},
      {"graph's line into the window", 156, 0, false, kDrawLineTo, 0, false},
      {"graph's fill", 156, 0, true, kDrawFillRect, 1, true},
      {"palace capture", 158, 1, true, kDrawFillRect, 1, false},
      {"tile drawn", 17, 2, true, kDrawFillRect, 1, false},
      {"tile drawn, window", 17, 2, false, kDrawFillRect, 1, true},
  };
  for (const Case& c : cases) {
    restart(0);
    open_report(c.hook, 6);
    if (c.setup == 1) call(63, 1, 0x11880100, {0, 0, 100, 160});
    if (c.setup == 2) st().tile_drawn = 1;
    const DosBitmapProvider* p = provider();
    Entry entry(c.port ? &e()->report.port_marker : &e()->report.window_marker, 40, 40);
    // Colour 13 marks untouched pixels. It must differ from the report's colour, which is checked
    // after the draw; otherwise a swallowed fill would look like a drawn one. The rectangle of 32
    // host units covers 20 DOS pixels, so the tested point (5, 5) lies inside it.
    std::memset(entry.entry.own.pixels, 13, 40 * 40);
    DrawRecord record{};
    record.kind = c.op;
    record.args[2] = 32;
    record.args[3] = 32;
    EXPECT_EQ(p->desc.draw(&entry.entry, &record, p->data), c.result) << c.what;
    EXPECT_EQ(dos_surface_get_pixel(&entry.entry.own, 5, 5) == st().colour, c.drawn) << c.what;
    EXPECT_NE(st().colour, 13);
  }
  // A copy into the window of a dropped kind is swallowed uncounted.
  restart(0);
  open_report(148);
  const DosBitmapProvider* p = provider();
  Entry window_entry(&e()->report.window_marker, 40, 40), source(nullptr, 40, 40);
  // The source is put in host units so that the copy meets every condition of an ordinary report's
  // copy. What remains to swallow it is the kind, and the missing report_copy step proves that it
  // did not go the normal way.
  source.entry.units = 1;
  DrawRecord blit{};
  blit.kind = kDrawBitBlt;
  blit.rop_or_colour = 0xCC0020;
  blit.args[2] = 32;
  blit.args[3] = 32;
  EXPECT_EQ(p->desc.blit(&window_entry.entry, &source.entry, &blit, p->data), 1);
  EXPECT_TRUE(steps_named("report_copy").empty());
}

// While a tile is being drawn, the bitmaps the game creates are noted so that the cache is told to
// refuse them. The claim's answer has three values here: 1 takes a bitmap, 0 leaves it to others
// and -1 refuses it outright.
TEST_F(DosReportModule, BitmapsMadeWhileATileIsDrawnAreRefused) {
  open_report(17);
  const DosBitmapProvider* p = provider();
  call(167, 1, 0x10308391, {1});
  st().tile_drawn = 1;
  // Six handles are created to run past the end of the list. 0x900 to 0x903 fill its four places;
  // 0x904 and 0x905 find no room, so 0x904 gets the ordinary 0 instead of -1.
  for (uint16_t handle = 0x900; handle < 0x906; ++handle) bitmap_created(handle);
  DosBitmapClaim claim{};
  void* data = nullptr;
  EXPECT_EQ(p->desc.claim(1, 0x900, 16, 16, 0, &claim, &data, p->data), -1);
  EXPECT_EQ(p->desc.claim(1, 0x903, 16, 16, 0, &claim, &data, p->data), -1);
  EXPECT_EQ(p->desc.claim(1, 0x904, 16, 16, 0, &claim, &data, p->data), 0) << "four at most";
  EXPECT_EQ(p->desc.claim(2, 0x900, 16, 16, 0, &claim, &data, p->data), 0) << "bitmaps only";
  // Hook 168 belongs to the drawing of the tile and must not clear the list, since the claims can
  // come after it. Hook 30 is unrelated, so it marks the tile as finished and empties the list.
  call(168, 1, kRepAtKind);
  EXPECT_EQ(p->desc.claim(1, 0x900, 16, 16, 0, &claim, &data, p->data), -1) << "compositing keeps the list";
  call(30, 1, kRepAtKind);
  EXPECT_EQ(p->desc.claim(1, 0x900, 16, 16, 0, &claim, &data, p->data), 0) << "any other call ends it";
}

TEST_F(DosReportModule, OnlyAPlainCopyFromHostUnitsIntoTheWindowIsTakenAndCounted) {
  open_report(17);
  const DosBitmapProvider* p = provider();
  Entry window_entry(&e()->report.window_marker, 100, 60);
  Entry port_entry(&e()->report.port_marker, 100, 60);
  // Each source pixel holds x + y, at most 99 + 59 = 158, so a byte is enough. The value tells
  // where a copied pixel came from: source (10, 20) holds 30, which must appear at (20, 10) in the
  // window.
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 100; ++x) dos_surface_set_pixel(&port_entry.entry.own, x, y, static_cast<uint8_t>(x + y));
  DrawRecord blit{};
  blit.kind = kDrawBitBlt;
  blit.rop_or_colour = 0xCC0020;
  blit.args[0] = 32;
  blit.args[1] = 16;
  blit.args[2] = 64;
  blit.args[3] = 48;  // DOS (20, 10)-(40, 30)
  blit.source_x = 16;
  blit.source_y = 32;  // DOS (10, 20)
  EXPECT_EQ(p->desc.blit(&window_entry.entry, &port_entry.entry, &blit, p->data), 1);
  EXPECT_EQ(dos_surface_get_pixel(&window_entry.entry.own, 20, 10), 30);
  EXPECT_EQ(dos_surface_get_pixel(&window_entry.entry.own, 39, 29), dos_surface_get_pixel(&port_entry.entry.own, 29, 39));
  EXPECT_EQ(dos_surface_get_pixel(&window_entry.entry.own, 40, 10), 0);
  EXPECT_EQ(dos_surface_get_pixel(&dos_front_screen(e())->pages[0], 20, 10), 30) << "shown on the front screen";
  // The same copy is made twice to show that the step's value is a running count. The three
  // refused copies that follow must not add to it, so exactly two steps with the values 1 and 2
  // are left at the end.
  EXPECT_EQ(p->desc.blit(&window_entry.entry, &port_entry.entry, &blit, p->data), 1);
  DrawRecord other = blit;
  other.rop_or_colour = 0x8800C6;
  EXPECT_EQ(p->desc.blit(&window_entry.entry, &port_entry.entry, &other, p->data), 0) << "not SRCCOPY";
  EXPECT_EQ(p->desc.blit(&port_entry.entry, &window_entry.entry, &blit, p->data), 0) << "into the port";
  // The port entry is switched to surface units after the accepted copies, because it serves as
  // the source of them all. Source coordinates in those units would not fit the 5/8 scaling, so
  // the provider hands this copy back.
  port_entry.entry.units = 2;
  EXPECT_EQ(p->desc.blit(&window_entry.entry, &port_entry.entry, &blit, p->data), 0) << "surface units";
  const std::vector<CityStep> copies = steps_named("report_copy");
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].mark, "O14:186F");
  EXPECT_EQ(copies[0].value, 1);
  EXPECT_EQ(copies[1].value, 2);
}

TEST_F(DosReportModule, TheGovernmentChoosesTheAdvisorsPicture) {
  RepPicture picture;
  // The reader is a plain function and cannot carry a pointer of its own, so it reaches the
  // picture through this global. It points at a local object and is set back to null before the
  // test returns.
  rep_picture = &picture;
  struct Case {
    int16_t human, government;
    bool era;
    int32_t want;  // -1 none
  };
  // The wanted numbers fit 44 + 2 * (government / 2) + era, with government 3 giving 50 either
  // way. Government 5 with the era is 44 + 4 + 1 = 49. Government 6 gives 50 without the era and
  // would give 51 with it, where no picture is asked for.
  for (const Case c : {Case{1, 3, true, 50}, Case{1, 3, false, 50}, Case{1, 0, false, 44}, Case{1, 1, true, 45},
                       Case{2, 4, false, 48}, Case{2, 5, true, 49}, Case{3, 2, true, 47}, Case{1, 6, true, -1},
                       Case{1, 6, false, 50}, Case{0, 4, false, 48}, Case{8, 0, false, -1}}) {
    restart(0);
    world->human(c.human);
    if (c.human >= 0 && c.human <= 7) {
      vm_write16(gg::g_government.base() + 2 * c.human, static_cast<uint16_t>(c.government));
      // The values 0x10 and 0xEF are complements within the low byte. So the test fails if any bit
      // other than 0x10 decides the era, not just if the word is compared with zero.
      vm_write16(gg::g_qorKnownAdvances.base() + 10 * c.human + 2, c.era ? 0x10 : 0xEF);
    }
    e()->report.readers.picture = rep_test_picture;
    rep_pictures_asked.clear();
    EXPECT_EQ(dos_report_load_government(e()), c.want >= 0 ? 1 : 0) << c.human << " " << c.government;
    // The list of requests must match exactly. The loader may neither try several numbers until
    // one works nor ask for a picture it then does not use, and with no suitable one it must not
    // call the reader at all.
    EXPECT_EQ(rep_pictures_asked, c.want >= 0 ? std::vector<int32_t>{c.want} : std::vector<int32_t>{});
    EXPECT_EQ(dos_report_player_flag(e()), c.era && c.human >= 1 && c.human <= 7 ? 1 : 0);
  }
  rep_picture = nullptr;
}

TEST_F(DosReportModule, TheBandIsCopiedToPageTwoAndMappedThroughThePicturesPairsOnEga) {
  RepPicture picture;
  rep_picture = &picture;
  for (const int32_t instance : {0, 1}) {
    restart(instance);
    world->human(1);
    vm_write16(gg::g_government.base() + 2, 3);
    e()->report.readers.picture = rep_test_picture;
    // Call site and frame are those of a blank report, but no kind's function was entered before.
    // The band is loaded by the frame call itself and does not wait for a report to be active.
    call(kHookOpenBlankReportScreen, 1, kRepAtFrame, {0});  // loads the band with no kind active
    DosSurface* page = &dos_back_screen(e())->pages[2];
    for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {1, 0}, {3, 7}, {10, 0}, {159, 59}}) {
      const uint8_t c = picture.pixels[y * 160 + x];
      uint8_t want = c;
      // On EGA a colour up to 19 becomes a pair, and the parity of x + y picks the half. Pixel (1,
      // 0) has colour 1 and pair 0x1E; the sum is odd, so the low half, 14, is wanted. Pixel (3,
      // 7) has colour 17 with the same pair and an even sum, giving 1. Pixel (159, 59) has colour
      // 21, beyond the map, and keeps its low four bits, 5.
      if (instance == 1) want = c <= 19 ? ((x + y) % 2 == 0 ? picture.picture.ega_map[c] >> 4 : picture.picture.ega_map[c] & 15) : c & 15;
      EXPECT_EQ(dos_surface_get_pixel(page, 160 + x, 140 + y), want) << instance << " " << x << "," << y;
    }
    // Advisor 2's cell drawn into a port at (278, 2).
    DosPort* front = dos_screen_port(dos_front_screen(e()), 0);
    // The band starts at (160, 140) on page 2 and its cells are 40 pixels wide, so cell 2 begins
    // at x 160 + 80. The parity was settled when the band was stored; drawing a cell copies its
    // pixels as they are.
    dos_report_draw_advisor(e(), dos_back_screen(e()), 2, front, 278, 2);
    EXPECT_EQ(dos_surface_get_pixel(&dos_front_screen(e())->pages[0], 278 + 5, 2 + 3),
              dos_surface_get_pixel(page, 160 + 80 + 5, 140 + 3));
  }
  rep_picture = nullptr;
}

}  // namespace

namespace {

// A replayed text record into the report's port, its display text and the hook's answer.
struct RepTextCase {
  const char* what;
  uint16_t kind_hook;
  uint32_t place;
  std::vector<int16_t> in, want;
  // 1 lets the replay draw the text with the values the hook left in the record; 0 stops it,
  // either because the module draws the text itself or because it is to be dropped.
  int32_t keep;
};

class DosReportTexts : public DosReportModule {
 protected:
  // Sends one text through the filter that is installed in the engine and writes the changed
  // values back into the vector. Values beyond the vector's end are 0 in the record. Tests call
  // this instead of the report's hook so that the chain of filters is covered too.
  int32_t hook(uint32_t place, std::vector<int16_t>& a, DosBitmapEntry* entry, const char* text = "Text",
               uint16_t probe = 98) {
    char buffer[256]{};
    std::strncpy(buffer, text, 255);
    DosReplayDraw r{};
    r.probe = probe;
    r.place = place;
    for (size_t i = 0; i < 5 && i < a.size(); ++i) r.a[i] = a[i];
    r.text = buffer;
    r.font = 1;
    void* data = nullptr;
    DosReplayFilterFn filter = dos_replay_provider(e(), &data);
    // The spaceship's filter stands in front and hands everything outside its screen on.
    EXPECT_EQ(e()->space.chained, dos_report_text_hook);
    const int32_t keep = filter(&r, entry, data);
    for (size_t i = 0; i < 5 && i < a.size(); ++i) a[i] = r.a[i];
    return keep;
  }
};

TEST_F(DosReportTexts, TheTablesMoveRecolourAndTakeOverTextsByCallSite) {
  // The top five's slots are placed by the city's size. With size 0 the text at x 161 is kept and
  // moved to 151; the same text is dropped when the size is 20, as a later test shows.
  vm_write8(gg::g_cities.base() + 7, 0);
  const RepTextCase cases[] = {
      {"military columns", 9, 0x10180732, {90, 40, 7, 0, 0}, {66, 41, 7, 0, 0}, 1},
      {"attitude columns", 16, 0x10181F10, {250, 40, 7, 0, 0}, {230, 40, 7, 0, 0}, 1},
      {"science rows", 8, 0x1018051A, {5, 6, 7, 8, 9}, {5, 25, 7, 16, 9}, 1},
      {"science's own centred text", 8, 0x101805CD, {100, 40, 7, 0, 0}, {100, 40, 7, 0, 0}, 0},
      {"a label row without a box", 9, 0x10308C8E, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 1},
      {"trade colour", 11, 0x10180DA8, {1, 2, 3, 4, 5}, {1, 2, 10, 4, 5}, 1},
      {"score row spacing moves y", 32, 0x1040161B, {10, 20, 3, 4, 5}, {6, 18, 11, 4, 5}, 1},
      {"wonders' plain shadowed text", 157, 0x11880C16, {10, 20, 3, 0, 0}, {10, 20, 3, 0, 0}, 0},
      {"top five's slot", 59, 0x10800C2A, {161, 20, 3, 0, 0}, {151, 20, 3, 0, 0}, 1},
      {"top five's name captured", 59, 0x10800BE2, {120, 30, 3, 0, 0}, {120, 30, 3, 0, 0}, 0},
      {"graph legend", 156, 0x11880844, {1, 2, 3, 4, 5}, {1, 2, 3, 192, 0}, 1},
      {"an unlisted place", 9, 0x10189999, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, 1},
      {"city status is never touched", 17, 0x10180732, {90, 40, 7, 0, 0}, {90, 40, 7, 0, 0}, 1},
  };
  for (const RepTextCase& c : cases) {
    // A fresh instance for each row matters because some texts leave state behind, such as a
    // pending pen or a captured name, which could change how the next row is treated.
    restart(0);
    open_report(c.kind_hook);
    Entry port(&e()->report.port_marker, 320, 200);
    std::vector<int16_t> a = c.in;
    EXPECT_EQ(hook(c.place, a, &port.entry), c.keep) << c.what;
    // The values are compared for taken-over texts as well. In those rows the wanted values equal
    // the given ones: the hook must leave the record alone when it answers 0.
    EXPECT_EQ(a, c.want) << c.what;
  }
}

TEST_F(DosReportTexts, LabelRowsTakeTheBoxsColourOnlyWhileItIsDrawn) {
  open_report(9);
  Entry port(&e()->report.port_marker, 320, 200);
  // The seventh argument, 3, is the colour of the box whose label rows follow. It holds between
  // entry and exit of call 27. The rows store their colour in different places, a[4] at three of
  // the sites and a[2] at the fourth, so the case names the index to check.
  call(27, 1, 0x10300100, {0, 0, 0, 0, 0, 0, 3});
  struct Case {
    uint32_t place;
    int32_t index;
    int16_t want;
  };
  for (const Case c : {Case{0x10308C6E, 4, 3}, Case{0x10308C8E, 4, 11}, Case{0x10308CD5, 4, 8},
                       Case{0x10308D28, 2, 11}}) {
    std::vector<int16_t> a{1, 2, 3, 4, 5};
    EXPECT_EQ(hook(c.place, a, &port.entry), 1);
    EXPECT_EQ(a[c.index], c.want) << std::hex << c.place;
  }
  call(27, 2, 0x10300100);
  std::vector<int16_t> a{1, 2, 3, 4, 5};
  hook(0x10308C6E, a, &port.entry);
  EXPECT_EQ(a[4], 5) << "the box's exit ends it";
}

TEST_F(DosReportTexts, SlotsPastTheRowAreDroppedAndRightAlignedTextsEndAtTheirColumn) {
  vm_write8(gg::g_cities.base() + 7, 20);
  open_report(59);
  Entry port(&e()->report.port_marker, 320, 200);
  std::vector<int16_t> a{161, 20, 3, 0, 0};
  EXPECT_EQ(hook(0x10800C2A, a, &port.entry), 0) << "size 20 puts slot 5 past x 292";
  restart(0);
  open_report(159);
  Entry port2(&e()->report.port_marker, 320, 200);
  // The width is measured on a port over the same bitmap and in font 1, which the replayed record
  // also uses. With another font the wanted x would not match, since a right-aligned text starts
  // at 318 minus its width whatever x the call gave.
  DosPort measure{};
  dos_bitmap_port(&measure, &port2.entry);
  measure.font = 1;
  std::vector<int16_t> b{0, 20, 17, 0, 0};
  EXPECT_EQ(hook(0x1188245A, b, &port2.entry, "1234"), 1);
  EXPECT_EQ(b[0], 318 - dos_text_width(&measure, "1234"));
  EXPECT_EQ(b[2], dos_report_nation_colour(e(), 1)) << "argument colour 17 is nation 1's";
}

TEST_F(DosReportTexts, OnlyThePortOfAShownReportIsAdjustedAndReplayKindsDropTheirTexts) {
  // Entering the function chooses the kind but shows nothing until the frame opens. Column
  // adjustments wait for the report to show; the replay's dropping does not, as the next call
  // proves with the same port and no frame.
  call(9, 1, kRepAtKind);
  Entry port(&e()->report.port_marker, 320, 200);
  std::vector<int16_t> a{90, 40, 7, 0, 0};
  EXPECT_EQ(hook(0x10180732, a, &port.entry), 1);
  EXPECT_EQ(a[0], 90) << "not shown yet";
  call(148, 1, kRepAtKind);
  EXPECT_EQ(hook(0x10180732, a, &port.entry), 0) << "the replay's texts into its bitmaps";
  // This entry has no marker, so it is not the report's port. Its text is kept even for the replay
  // kind, which keeps the dropping away from bitmaps that belong to other drawing.
  Entry other(nullptr, 10, 10);
  EXPECT_EQ(hook(0x10180732, a, &other.entry), 1);
}

TEST_F(DosReportTexts, ScoreRowsMoveUpByTheirSpacing) {
  struct Case {
    int16_t spacing, want;
  };
  // The smaller the spacing, the further the row moves up: y 50 becomes 48 at spacing 12 and 45 at
  // spacing 8. Spacings 10 and 9 both give 46, so the shift does not grow by one with every step.
  for (const Case c : {Case{12, 48}, Case{10, 46}, Case{9, 46}, Case{8, 45}}) {
    restart(0);
    vm_write16(gg::g_scoreRowSpacing.base(), static_cast<uint16_t>(c.spacing));
    open_report(32);
    Entry port(&e()->report.port_marker, 320, 200);
    std::vector<int16_t> a{30, 50, 3, 0, 0};
    EXPECT_EQ(hook(0x104015F6, a, &port.entry), 1);
    EXPECT_EQ(a[1], c.want) << c.spacing;
  }
}

// The wonders' shadowed text: on VGA a row lower in colour 0; on the PC-98's double-size port in
// colour 1 half a DOS pixel to the right, the text itself in colour 0.
TEST_F(DosReportTexts, TheShadowedTextIsHalfAPixelRightOnThePc98) {
  for (const int32_t index : {0, 2}) {
    restart(index);
    open_report(157);
    const bool pc98 = index == 2;
    Entry port(&e()->report.port_marker, pc98 ? 640 : 320, pc98 ? 400 : 200);
    port.entry.own.scale = pc98 ? 2 : 1;
    // The background is 9 because neither instance uses it here: the shadow is 0 or 1 and the face
    // 3 or 0. The whole surface is filled at its real size, 640 x 400 on the double-size port, so
    // the scan below finds no leftover pixel in a searched colour.
    std::memset(port.entry.own.pixels, 9, static_cast<size_t>(port.entry.own.width) * port.entry.own.height);
    std::vector<int16_t> a{10, 20, 3, 0, 0};
    EXPECT_EQ(hook(0x11880C16, a, &port.entry, "WONDER"), 0) << "the module's own";
    const uint8_t shadow = pc98 ? 1 : 0, face = pc98 ? 0 : 3;
    // The face covers the shadow's left and top; its right and bottom edges show the offset.
    int32_t face_left = 9999, shadow_right = -1, shadow_bottom = -1, face_right = -1, face_bottom = -1;
    const DosSurface& s = port.entry.own;
    for (int32_t y = 0; y < s.height; ++y)
      for (int32_t x = 0; x < s.width; ++x) {
        const uint8_t p = s.pixels[y * s.pitch + x];
        if (p == shadow) shadow_right = std::max(shadow_right, x), shadow_bottom = std::max(shadow_bottom, y);
        if (p == face) face_left = std::min(face_left, x), face_right = std::max(face_right, x),
                       face_bottom = std::max(face_bottom, y);
      }
    ASSERT_GE(face_right, 0) << index;
    ASSERT_GE(shadow_right, 0) << index;
    // The scan works in surface pixels. DOS column 100 is therefore 200 on the surface of scale 2,
    // and one surface pixel there is the half DOS pixel by which the shadow sticks out to the
    // right.
    EXPECT_EQ(face_left, pc98 ? 200 : 100) << "at x 100 whatever the call's x";
    EXPECT_EQ(shadow_right - face_right, pc98 ? 1 : 0) << index;
    EXPECT_EQ(shadow_bottom - face_bottom, pc98 ? 0 : 1) << index;
  }
}

TEST_F(DosReportTexts, ThePc98EditionRecoloursTradeAndDossierTexts) {
  restart(2);
  open_report(11);
  Entry port(&e()->report.port_marker, 320, 200);
  std::vector<int16_t> a{1, 2, 14, 4, 5};
  // The record's probe tells which function drew the text. The same place, kind and colour 14 are
  // recoloured to 5 for probe 98 and left alone for 204, so a match on the place alone would be
  // too wide.
  EXPECT_EQ(hook(0x10181000, a, &port.entry, "Trade", 98), 1);
  EXPECT_EQ(a[2], 5);
  std::vector<int16_t> b{1, 2, 14, 4, 5};
  EXPECT_EQ(hook(0x10181000, b, &port.entry, "Trade", 204), 1);
  EXPECT_EQ(b[2], 14) << "not a text function";
  restart(2);
  open_report(12);
  Entry port2(&e()->report.port_marker, 320, 200);
  std::vector<int16_t> c{1, 2, 3, 4, 5};
  // A dossier label does two things: its own colour may change, and it prepares the pen for the
  // value that follows. Instance 2 uses 2 for both; instance 0 keeps the label's 3 and gives the
  // pen 7, so the two colours must be kept apart.
  hook(0x10181C4C, c, &port2.entry);
  EXPECT_EQ(c[2], 2);
  EXPECT_EQ(st().pen_colour, 2);
  EXPECT_EQ(st().pen_pending, 1);
  restart(0);
  open_report(12);
  Entry port3(&e()->report.port_marker, 320, 200);
  std::vector<int16_t> d{1, 2, 3, 4, 5};
  hook(0x10181C4C, d, &port3.entry);
  EXPECT_EQ(d[2], 3);
  EXPECT_EQ(st().pen_colour, 7);
}

TEST_F(DosReportTexts, ThePenWritesTheValueAfterItsLabel) {
  open_report(12);
  Entry port(&e()->report.port_marker, 320, 200);
  std::vector<int16_t> a{20, 50, 3, 0, 0};
  // The label is kept for the replay to draw, and the hook notes where it ends. The pen starts at
  // x 20 plus the label's width, with no gap added.
  hook(0x101814EF, a, &port.entry, "Gold:");
  DosPort measure{};
  dos_bitmap_port(&measure, &port.entry);
  measure.font = 1;
  EXPECT_EQ(st().pen_x, 20 + dos_text_width(&measure, "Gold:"));
  const int16_t x0 = st().pen_x;
  const uint32_t text = vm_far(kVmDataSelector, 0xFB00);
  for (int32_t i = 0; i < 3; ++i) vm_write8(text + i, static_cast<uint8_t>("888"[i]));
  DrawRecord out{};
  out.kind = kDrawTextOut;
  out.string = text;
  out.count = 3;
  const DosBitmapProvider* p = provider();
  // While the pen is pending, the port's text operation is taken by the module: it draws the three
  // characters in the pen's colour and moves the pen on by their width. The string needs no
  // closing zero because count gives its length.
  EXPECT_EQ(p->desc.draw(&port.entry, &out, p->data), 1);
  EXPECT_EQ(st().pen_x, x0 + dos_text_width(&measure, "888"));
  bool drawn = false;
  for (int32_t y = 50; y < 60; ++y)
    for (int32_t x = x0; x < st().pen_x; ++x) drawn = drawn || dos_surface_get_pixel(&port.entry.own, x, y) == 7;
  EXPECT_TRUE(drawn) << "in the pen's colour";
  std::vector<int16_t> b{1, 2, 3, 4, 5};
  hook(0x10189999, b, &port.entry);
  // The identical operation that was taken before is now left to the cache. A pen that outlived
  // its value would draw an unrelated text at the old position.
  EXPECT_EQ(p->desc.draw(&port.entry, &out, p->data), 0) << "any later text ends the pen";
}

}  // namespace

namespace {

TEST_F(DosReportRows, CitizensAreSpacedByTheCitysSize) {
  struct Case {
    uint8_t size;
    int16_t second_tile_x, want_first, want_second;
  };
  // Size 10: step 14, group 7; size 20: step 198 / 20 = 9, group 124 / 20 = 6.
  for (const Case c : {Case{10, 114, 80, 87}, Case{20, 109, 80, 86}}) {
    restart(0);
    city_size(4, c.size);
    ASSERT_NE(open_with_port(16), nullptr);
    // Call 21 names the city, whose size sets the spacing, and call 98 at this site gives the
    // row's y. Both must come before the tiles, which carry just their own x.
    call(21, 1, 0x10181E35, {4, 0});
    call(98, 1, 0x10181E6C, {0, 0, 0, 50});
    EXPECT_EQ(dos_replica_active(e(), 97), 1) << "the city screen stays away";
    // The first tile at x 100 lands at 80, and a tile one step further lands one group further:
    // 114 is a step of 14 for size 10 and gives 87, 109 is a step of 9 for size 20 and gives 86.
    tile(0x10308391, 1, 100);
    EXPECT_EQ(st().last_x, c.want_first) << int{c.size};
    tile(0x10308391, 1, c.second_tile_x);
    EXPECT_EQ(st().last_x, c.want_second) << int{c.size};
    EXPECT_EQ(st().tile_drawn, 1);
    call(21, 2, 0x10181E35);
    EXPECT_EQ(dos_replica_active(e(), 97), 0) << "given back at the exit";
  }
}

TEST_F(DosReportRows, TopFiveCitizensStandBelowTheirCitysName) {
  DosBitmapEntry* entry = open_with_port(59);
  ASSERT_NE(entry, nullptr);
  // A block of 6 x 12 in colour 9 on page 2 stands for the citizen's picture, and the element set
  // for handle 0x60 points at it. Any 9 found in the port must then come from a citizen.
  dos_fill_rect(e(), dos_screen_port(dos_back_screen(e()), 2), 0, 0, 6, 12, 9);
  const DosElement citizen{2, 0, 0, 0, 0, 0, 6, 12, 0, 0, 0};
  dos_element_set(e(), 0x60, &citizen, 0);
  city_size(3, 30);  // 14 x 30 is past 250: step 250 / 30 = 8, group 160 / 30 = 5
  // The name's y 40 sets the row's y to 37, three pixels higher. This precedes the call that names
  // the city, so the row is kept until the tiles arrive.
  call(103, 1, 0x10800BE2, {0, 0, 0, 40});
  EXPECT_EQ(st().row_y, 37);
  call(21, 1, 0x10800BED, {3, 0});
  tile(0x10308391, 0x60, 24);
  EXPECT_EQ(st().last_x, 48);
  tile(0x10308391, 0x60, 32);
  EXPECT_EQ(st().last_x, 53) << "(32 - 24 - 8) / 2 + 48 + 5";
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 48, 47), 9) << "row y + 10";
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 48, 46), 0);
  // This is the last pixel of the second citizen: it starts at x 53 and y 47 and measures 6 x 12,
  // so it ends at 53 + 5 = 58 and 47 + 11 = 58.
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 58, 58), 9);
  call(21, 2, 0x10800BED);
}

TEST_F(DosReportRows, TheFirstUnhappyFiguresAreRecolouredOneAtATime) {
  city_size(0, 3);
  vm_write16(gg::g_unhappyOverflow.base(), 2);
  DosBitmapEntry* entry = open_with_port(16);
  ASSERT_NE(entry, nullptr);
  DosPort p{};
  dos_bitmap_port(&p, entry);
  // The port is filled with 5, the colour to be replaced, so the recoloured boxes show without
  // real figures. No element is set here for shape 0xFFF.
  dos_fill_rect(e(), &p, 0, 0, 320, 200, 5);
  call(21, 1, 0x10181E35, {0, 0});
  call(98, 1, 0x10181E6C, {0, 0, 0, 50});
  tile(0x10308455, 0xFFF, 100);  // x 80
  tile(0x10308455, 0xFFF, 114);  // x 87
  tile(0x10308455, 0xFFF, 128);  // x 94
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 80, 47), 12);
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 86, 47), 12);
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 98, 60), 12) << "the second figure's box";
  // The second box starts at x 87 and reaches 98; column 99 lies in the third figure's box alone.
  // It keeps 5 because the overflow of 2 has been used up. Rows run from 47 to 60, which makes 14.
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 99, 47), 5) << "the third stays";
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 80, 61), 5) << "14 rows high";
}

TEST_F(DosReportRows, ATopFiveNameIsDrawnAtTheNextCityInItsOwnersColour) {
  vm_write8(gg::g_cities.base() + 28 * 3 + 11, 2);
  DosBitmapEntry* entry = open_with_port(59);
  ASSERT_NE(entry, nullptr);
  char text[256] = "ROMA";
  DosReplayDraw r{};
  r.probe = 103;
  r.place = 0x10800BE2;
  r.a[0] = 160;
  r.a[1] = 30;
  r.text = text;
  r.font = 1;
  // The name arrives before the city it belongs to is known, so it cannot yet be given its owner's
  // colour. The hook stores it, answers 0 and leaves it pending.
  EXPECT_EQ(dos_report_text_hook(&r, entry, e()), 0) << "the game's own drawing of it is dropped";
  EXPECT_EQ(st().names_pending, 1);
  const int32_t colour = dos_report_nation_colour(e(), 2);
  auto count = [&] {
    int32_t n = 0;
    for (int32_t y = 28; y < 42; ++y)
      for (int32_t x = 130; x < 190; ++x) n += dos_surface_get_pixel(entry->surface, x, y) == colour;
    return n;
  };
  EXPECT_EQ(count(), 0);
  // Entering call 21 brings the city number 3. Its record, 28 bytes long, has the owner at offset
  // 11, which gives nation 2's colour; the stored name is drawn now and the pending count returns
  // to 0.
  call(21, 1, 0x10800BED, {3, 0});
  EXPECT_GT(count(), 0);
  EXPECT_EQ(st().names_pending, 0);
}

TEST_F(DosReportRows, TheAdvisorsPortraitIsTheBandsCellAndHoldsTheGamesDrawingOff) {
  // The table links shapes to advisors: 0x40 to 0x43 stand at index 0 to 3. Tile 0x42 is thus
  // advisor 2, whose cell starts at x 160 + 2 * 40 = 240 on page 2, just where the test paints its
  // block.
  for (uint32_t i = 0; i < 4; ++i) vm_write16(gg::g_advisorShapes.base() + 2 * i, static_cast<uint16_t>(0x40 + i));
  DosBitmapEntry* entry = open_with_port(12);
  ASSERT_NE(entry, nullptr);
  dos_fill_rect(e(), dos_screen_port(dos_back_screen(e()), 2), 240, 140, 40, 60, 9);
  tile(0x1018259F, 0x42, 0);
  EXPECT_EQ(st().portrait, 2);
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 280, 5), 9);
  // The cell of 40 x 60 is drawn at (278, 2), so (317, 61) is its last pixel and column 277 lies
  // just outside.
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 317, 61), 9);
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 277, 5), 0);
  DrawRecord fill{};
  fill.kind = kDrawFillRect;
  fill.args[2] = 16;
  fill.args[3] = 16;
  const DosBitmapProvider* p = provider();
  EXPECT_EQ(p->desc.draw(entry, &fill, p->data), 1);
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 0, 0), 0) << "dropped while the portrait holds";
  call(168, 1, 0x10100000);
  EXPECT_EQ(st().portrait, 2) << "compositing keeps it";
  // The portrait flag ends with the first unrelated call. Until then fills into the port are
  // answered with 1 and not drawn, since they would paint over the cell.
  call(30, 1, 0x10100000);
  EXPECT_EQ(st().portrait, 0);
}

TEST_F(DosReportRows, TheHistoriansPalaceIsCapturedInNineSlots) {
  ASSERT_NE(open_with_port(158), nullptr);
  call(63, 1, 0x11880100, {0, 0, 100, 160});
  EXPECT_EQ(st().palace_capture, 1);
  tile(0x10881D84, 0x31, 100);
  tile(0x10881D84, 0x32, 114);
  // Slots are 14 pixels wide from x0 = 100: 225 gives 125 / 14 = 8, the last slot, and 226 gives
  // 9, which is out of range. The tile at 99 needs a lower bound as well: in C++ a plain -1 / 14
  // is 0, so it would overwrite slot 0, which must still hold 0x31.
  tile(0x10881D84, 0x39, 225);
  tile(0x10881D84, 0x3A, 226);
  tile(0x10881D84, 0x3B, 99);
  EXPECT_EQ(st().palace[0], 0x31);
  EXPECT_EQ(st().palace[1], 0x32);
  EXPECT_EQ(st().palace[8], 0x39) << "x0 + 125 is the last slot's";
  call(63, 2, 0x11880100);
  EXPECT_EQ(st().palace_capture, 0);
}

TEST_F(DosReportRows, StatusLinesStartThePenAtColumn172OrAfterTheFittedLabel) {
  open_with_port(17);
  // This site starts the pen with a fixed column and takes just y from the call. The second route
  // below has no fixed column, because the value must follow a label of varying length.
  call(98, 1, 0x10182287, {0, 0, 0, 60});
  EXPECT_EQ(st().pen_x, 172);
  EXPECT_EQ(st().pen_y, 60);
  EXPECT_EQ(st().pen_colour, 15);
  EXPECT_EQ(st().pen_pending, 1);
  const char* label = "A LONG STATUS LABEL";
  const uint32_t text = game_string(label);
  // The fitting call comes first and announces text and limit; the drawing call with the same text
  // then gives x and y. The pen's x can be worked out only when both are known, which is why the
  // state stays pending in between.
  call(194, 1, 0x101823DA, {lo(text), hi(text), 30});
  EXPECT_EQ(st().status_pending, 1);
  call(98, 1, 0x101823EE, {lo(text), hi(text), 100, 70});
  DosPort measure{};
  dos_port_init(&measure, &dos_front_screen(e())->pages[1], 0);
  measure.font = static_cast<uint16_t>(st().pen_font);
  char fitted[160];
  std::strcpy(fitted, label);
  dos_fit_text(&measure, fitted, 30);
  EXPECT_EQ(st().pen_x, 100 + dos_text_width(&measure, fitted));
  // Guards the test itself. If the label fitted within the limit uncut, the equality above would
  // hold even for a module that ignored the fitting.
  EXPECT_LT(st().pen_x, 100 + dos_text_width(&measure, label));
  EXPECT_EQ(st().status_pending, 0);
}

}  // namespace

namespace {

TEST_F(DosReportRows, TheTitleIsRedrawnCentredOverItsOwnBand) {
  DosBitmapEntry* entry = open_with_port(9);
  ASSERT_NE(entry, nullptr);
  const char* title = "MILITARY ADVISOR";
  const uint32_t text = game_string(title);
  call(101, 1, 0x10181000, {lo(text), hi(text)});
  EXPECT_EQ(st().title_pending, 0) << "another call site";
  // On entry the title is just copied and held. It is drawn at the exit of the same call, so the
  // module's band and text come after whatever the game has drawn inside the call and cover it.
  call(101, 1, 0x10180234, {lo(text), hi(text)});
  EXPECT_EQ(st().title_pending, 1);
  EXPECT_STREQ(st().title, title);
  call(101, 2, 0x10180234);
  EXPECT_EQ(st().title_pending, 0);
  const int32_t bottom = dos_font_height(st().title_font) + 3;
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 0, 2), 2) << "the band takes the background";
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 319, bottom - 1), 2);
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 0, 1), 0);
  EXPECT_EQ(dos_surface_get_pixel(entry->surface, 0, bottom), 0);
  int32_t left = 320, right = -1;
  for (int32_t y = 2; y < bottom; ++y)
    for (int32_t x = 0; x < 320; ++x)
      if (dos_surface_get_pixel(entry->surface, x, y) == 15) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ASSERT_GE(right, 0);
  // The edges are those of the coloured pixels, not of the measured text width, so the centre may
  // be a few pixels off 160.
  EXPECT_NEAR((left + right) / 2, 160, 4) << "centred on x 160";
}

TEST_F(DosReportRows, ThePc98PortraitIsTheBasePieceOfThePlayersSet) {
  for (uint32_t i = 0; i < 4; ++i) vm_write16(gg::g_advisorShapes.base() + 2 * i, static_cast<uint16_t>(0x40 + i));
  static Pc98Edition edition;
  edition = pc98_edition();
  ASSERT_EQ(dos_pc98_load(pc98_edition_read, &edition, nullptr), 1);
  for (const bool era : {false, true}) {
    restart(2);
    int32_t failing = 0;
    ASSERT_EQ(dos_base_pictures_cut(e(), &failing), 0);
    world->human(1);
    vm_write16(gg::g_qorKnownAdvances.base() + 12, era ? 0x10 : 0);
    DosBitmapEntry* entry = open_with_port(12);
    ASSERT_NE(entry, nullptr);
    const DosPiece* piece = dos_base_picture_hi(e(), era ? 186 : 182);
    ASSERT_NE(piece, nullptr);
    DosPort p{};
    dos_bitmap_port(&p, entry);
    DosSurface want{};
    dos_surface_alloc(&want, entry->surface->width, entry->surface->height, 0);
    want.scale = entry->surface->scale;
    DosPort wp{};
    dos_port_init(&wp, &want, p.scale);
    // The wanted picture starts as a copy of the port before the portrait is drawn, and the piece
    // is then added with the same scale. The copy must come before the tile call; the comparison
    // covers the whole surface, so a stray pixel outside the portrait also fails.
    std::memcpy(want.pixels, entry->surface->pixels, static_cast<size_t>(want.width) * want.height);
    dos_draw_picture_clipped(e(), &wp, 278, 2, piece);
    tile(0x1018259F, 0x41, 0);
    EXPECT_EQ(std::memcmp(want.pixels, entry->surface->pixels, static_cast<size_t>(want.width) * want.height), 0)
        << "piece " << (era ? 186 : 182);
    dos_surface_free(&want);
  }
  dos_pc98_close();
}

}  // namespace

namespace {

// The top five's port as the module leaves it: the background fill, the title over its band and a
// city's name in its owner's colour.
TEST_F(DosReportRows, TheTopFivePortGolden) {
  vm_write8(gg::g_cities.base() + 28 * 3 + 11, 1);
  DosBitmapEntry* entry = open_with_port(59);
  ASSERT_NE(entry, nullptr);
  DrawRecord fill{};
  fill.kind = kDrawFillRect;
  // 512 x 320 host units are 320 x 200 DOS pixels, so the fill covers the entire port before title
  // and name go on top.
  fill.args[2] = 512;
  fill.args[3] = 320;
  const DosBitmapProvider* p = provider();
  ASSERT_EQ(p->desc.draw(entry, &fill, p->data), 1);
  const char* title = "TOP FIVE CITIES";
  const uint32_t text = game_string(title);
  call(101, 1, 0x10180234, {lo(text), hi(text)});
  call(101, 2, 0x10180234);
  char name[256] = "ROMA";
  DosReplayDraw r{};
  r.probe = 103;
  r.place = 0x10800BE2;
  r.a[0] = 160;
  r.a[1] = 40;
  r.text = name;
  r.font = 1;
  dos_report_text_hook(&r, entry, e());
  call(21, 1, 0x10800BED, {3, 0});
  EXPECT_NE(dos_report_nation_colour(e(), 1), st().colour) << "the name shows on the background";
  dos_expect_golden(dos_draw_test_picture(entry->surface).data(), entry->surface->width, entry->surface->height,
                    "report_top_five_vga.png");
}

}  // namespace

namespace {

// A report's port as the module paints it, for a golden: the background, the title, the portrait
// from the advisors' band, the texts the game draws at their call sites (those the module keeps are
// drawn where the text hook leaves them, as the screen replay draws a plain text), and the module's
// own rows. Test art on page 2 of the back screen stands for the game's citizens and palace pieces.
class DosReportGolden : public DosReportRows {
 protected:
  // Opens a report with a chosen colour, makes its port entry and paints the background, in that
  // order. The entry is kept in a member because the other helpers draw into it; they must not be
  // called before this has returned a non-null pointer.
  DosBitmapEntry* open_golden(uint16_t hook, uint16_t colour) {
    for (uint32_t i = 0; i < 4; ++i) vm_write16(gg::g_advisorShapes.base() + 2 * i, static_cast<uint16_t>(0x40 + i));
    open_report(hook, colour);
    port = port_record(kCityPort1, kRowsPortBitmap);
    call(91, 1, 0x1018010D, {lo(port), hi(port)});
    call(91, 2, 0x1018010D);
    const int32_t slot = dos_bitmaps_provider_slot(e(), "report", 0);
    entry = dos_bitmap_create(e(), kDosBitmapKindBitmap, kRowsPortBitmap, 0, 1, 320, 200, 512, 320,
                              static_cast<uint8_t>(slot + 1), &e()->report.port_marker);
    if (entry != nullptr && dos_front_screen(e())->double_size) {
      // As the cache makes a double-size claim.
      dos_surface_free(&entry->own);
      // The entry was created at 320 x 200, so its buffer is freed and replaced before anything is
      // drawn. The scale must be set along with it, since drawing still uses DOS coordinates and
      // relies on the scale to cover 640 x 400.
      dos_surface_alloc(&entry->own, 640, 400, 0);
      entry->own.scale = 2;
    }
    if (entry == nullptr) return nullptr;
    DrawRecord fill{};
    fill.kind = kDrawFillRect;
    fill.args[2] = 512;
    fill.args[3] = 320;
    const DosBitmapProvider* p = provider();
    p->desc.draw(entry, &fill, p->data);
    return entry;
  }
  void title(const char* text) {
    const uint32_t at = game_string(text);
    call(101, 1, 0x10180234, {lo(at), hi(at)});
    call(101, 2, 0x10180234);
  }
  void portrait(uint16_t shape) { tile(0x1018259F, shape, 0); }
  // Follows the path of a replayed text: the hook sees the record first, and a 0 ends it there.
  // Otherwise the text is drawn with the position and colour the hook left, not with the arguments
  // given here.
  void text(uint32_t place, const char* t, int16_t x, int16_t y, int16_t colour, uint16_t probe = 98) {
    char buffer[256]{};
    std::strncpy(buffer, t, 255);
    DosReplayDraw r{};
    r.probe = probe;
    r.place = place;
    r.a[0] = x;
    r.a[1] = y;
    r.a[2] = colour;
    r.text = buffer;
    r.font = 1;
    if (dos_report_text_hook(&r, entry, e()) == 0) return;
    DosPort p{};
    dos_bitmap_port(&p, entry);
    p.font = 1;
    dos_draw_text_plain(e(), &p, buffer, r.a[0], r.a[1], static_cast<uint16_t>(r.a[2] & 255));
  }
  // The game's text op into the port, which the pen takes while it is pending.
  void text_op(const char* t) {
    // The string lies at FA00, apart from the titles at FB00, so writing a value does not
    // overwrite a title's text.
    const uint32_t at = vm_far(kVmDataSelector, 0xFA00);
    for (size_t i = 0; i <= std::strlen(t); ++i) vm_write8(at + static_cast<uint32_t>(i), static_cast<uint8_t>(t[i]));
    DrawRecord op{};
    op.kind = kDrawTextOut;
    op.string = at;
    op.count = static_cast<uint16_t>(std::strlen(t));
    const DosBitmapProvider* p = provider();
    p->desc.draw(entry, &op, p->data);
  }
  // An element of page 2 of the back screen at (x, y), w x h, drawn there in the given colours.
  void art(uint16_t handle, int16_t x, int16_t y, int16_t w, int16_t h, uint8_t body, uint8_t top) {
    DosPort* page2 = dos_screen_port(dos_back_screen(e()), 2);
    dos_fill_rect(e(), page2, x, y, w, h, body);
    dos_fill_rect(e(), page2, x + 1, y, w - 2, h / 3, top);
    const DosElement el{2, 0, 0, 0, x, y, w, h, 0, 0, 0};
    dos_element_set(e(), handle, &el, 0);
  }
  void golden(const char* name) {
    dos_expect_golden(dos_draw_test_picture(entry->surface).data(), entry->surface->width, entry->surface->height,
                      name);
  }
  DosBitmapEntry* entry = nullptr;
};

TEST_F(DosReportGolden, TheMilitaryReport) {
  ASSERT_NE(open_golden(9, 1), nullptr);
  title("MILITARY ADVISOR");
  portrait(0x41);
  const char* counts[] = {"4", "3", "7", "1"};
  // The counts start at x 2 and stand 22 apart: 2, 24, 46 and 68. The hook moves them by their
  // call site, so the picture shows the changed columns and not these.
  for (int16_t k = 0; k < 4; ++k) text(0x10180732, counts[k], static_cast<int16_t>(2 + 22 * k), 40, 14);
  const char* units[] = {"Militia", "Phalanx", "Legion"};
  const uint32_t columns[] = {0x1018074D, 0x10180835, 0x10180935};
  for (int32_t k = 0; k < 3; ++k) text(columns[k], units[k], 0, static_cast<int16_t>(60 + 10 * k), 11);
  golden("report_military_vga.png");
}

TEST_F(DosReportGolden, TheAttitudeReport) {
  ASSERT_NE(open_golden(16, 2), nullptr);
  art(0x60, 0, 0, 6, 14, 5, 14);  // a content citizen
  art(0x61, 16, 0, 6, 14, 5, 4);  // an unhappy one, whose colour 5 turns 12
  title("ATTITUDE ADVISOR");
  portrait(0x43);
  vm_write16(gg::g_unhappyOverflow.base(), 2);
  const uint8_t sizes[] = {6, 10};
  const char* names[] = {"ROMA", "VEII"};
  for (uint16_t c = 0; c < 2; ++c) {
    city_size(c, sizes[c]);
    const int16_t y = static_cast<int16_t>(50 + 30 * c);
    call(21, 1, 0x10181E35, {c, 0});
    call(98, 1, 0x10181E6C, {0, 0, 0, static_cast<uint16_t>(y)});
    text(0x10181E6C, names[c], 0, y, 15);
    // The first three citizens of a row come from the site for ordinary figures and the rest from
    // the site whose first figures are recoloured. With the overflow set to 2, art whose body is
    // colour 5 makes the change to 12 visible.
    for (int16_t i = 0; i < sizes[c]; ++i)
      tile(i < 3 ? 0x10308391 : 0x10308455, i < 3 ? 0x60 : 0x61, static_cast<int16_t>(100 + 14 * i));
    text(0x10181F10, c == 0 ? "3" : "8", 250, y, 15);
    // Leaving call 21 closes the row. The next city then starts with its own size and y.
    call(21, 2, 0x10181E35);
  }
  golden("report_attitude_vga.png");
}

TEST_F(DosReportGolden, TheHistoriansReportWithItsPalace) {
  ASSERT_NE(open_golden(158, 3), nullptr);
  for (uint16_t i = 0; i < 9; ++i)
    art(static_cast<uint16_t>(0x31 + i), static_cast<int16_t>(8 * i), 20, 7, 13, 7, static_cast<uint8_t>(9 + i % 6));
  title("HISTORIAN");
  text(0x11880E00, "The greatest palaces", 100, 30, 15);
  text(0x11880E00, "of the known world", 100, 42, 15);
  call(63, 1, 0x11880100, {0, 0, 100, 160});
  // The tiles run from x 100 to 212 in steps of 14, so piece i falls exactly into slot i. The exit
  // of call 63 must follow the last of them, because it ends the capture.
  for (int16_t i = 0; i < 9; ++i) tile(0x10881D84, static_cast<uint16_t>(0x31 + i), static_cast<int16_t>(100 + 14 * i));
  call(63, 2, 0x11880100);
  golden("report_historian_vga.png");
}

TEST_F(DosReportGolden, ThePc98ScienceReport) {
  restart(2);
  ASSERT_NE(open_golden(8, 3), nullptr);
  EXPECT_EQ(st().colour, 14) << "colour 3 through the PC-98 colour map";
  title("SCIENCE ADVISOR");
  text(0x101805CD, "ADVANCES", 160, 0, 15);
  const char* labels[] = {"Researching: ", "Progress: ", "Discoveries: "};
  const char* values[] = {"Writing", "40%", "6"};
  const uint32_t sites[] = {0x10181852, 0x10181A63, 0x10181AAF};
  for (int32_t k = 0; k < 3; ++k) {
    // Label and value go in pairs. The label sets the pen to its end and the text operation then
    // writes the value there. Drawing the three labels first would leave just the last pen, since
    // any later text replaces or ends it.
    text(sites[k], labels[k], 20, static_cast<int16_t>(40 + 14 * k), 15);
    text_op(values[k]);
  }
  golden("report_science_pc98.png");
}

}  // namespace
