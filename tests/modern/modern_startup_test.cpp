// The Modern startup's state machine over a scripted phase record and clock: which view each phase
// and time gives, the intro's 4389 ticks, the hold and its 3 s deadline, the post-load hold, the art's
// failure, the canvas's damage, the pointer and the status line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modern/screens/modern_startup.h"
#include "present/core_events.h"
#include "present/probe.h"

namespace {

// The answers the fake services give. The services read the one global copy at the time of the
// call, so a test can change a field between two steps and the next step sees it.
struct MstWorld {
  int32_t compose_on = 1;
  int32_t ready = 1;
  int32_t kind = 0;
  int32_t focus = 1;
  int32_t frame_due = 1;
  int32_t held = 0;
  int32_t readiness = 0;
  int32_t prepare_calls = 0;
  int32_t ready_after = 1;  // prepare steps until the art becomes ready (0: never)
  int32_t fail = 0;         // the art fails instead
  int32_t releases = 0;
  int32_t world[4] = {0, 1, 2, 1};
};
MstWorld mst;

// Starting from the default services keeps every entry that is not replaced below. now_us returns
// its argument, so the time passed to modern_startup_step is the clock and no test has to wait.
ModernStartupServices mst_services() {
  ModernStartupServices r = modern_startup_default_services();
  r.compose_is_on = [] { return mst.compose_on; };
  r.compose_ready = [] { return mst.ready; };
  r.active_kind = [] { return mst.kind; };
  r.now_us = [](uint64_t us) { return us; };
  r.host_focus = [] { return mst.focus; };
  r.frame_due = [] { return mst.frame_due; };
  r.own_clock_held = [] { return mst.held; };
  r.art_readiness = [] { return mst.readiness; };
  // With ready_after 3 the first two calls return 0 and the third 1, or -1 when fail is set. The
  // result stays in readiness, where art_readiness finds it at the next step.
  r.art_prepare_step = [] {
    ++mst.prepare_calls;
    if (mst.ready_after != 0 && mst.prepare_calls >= mst.ready_after) mst.readiness = mst.fail != 0 ? -1 : 1;
    return mst.readiness;
  };
  r.art_message = [] { return "startup: the pack has no complete startup section"; };
  // Releasing also clears the readiness and the call count, so the art has to be prepared again.
  // The startup's reset comes through here, and a test that wants ready art after a reset must set
  // readiness again.
  r.art_release = [] {
    ++mst.releases;
    mst.readiness = 0;
    mst.prepare_calls = 0;
  };
  r.read_world_param = [](int32_t i, int32_t* v) {
    *v = mst.world[i];
    return 1;
  };
  return r;
}

class ModernStartupTest : public ::testing::Test {
 protected:
  // The order matters: the reset calls the services, so the fakes must be in place before it. Its
  // release is counted, so releases is not 0 when a test begins.
  void SetUp() override {
    mst = MstWorld{};
    modern_startup_services = mst_services();
    modern_startup_reset();
  }
  void TearDown() override {
    // The reset runs while the fakes are still installed, so the release goes to them. The default
    // services come back only afterwards.
    modern_startup_reset();
    modern_startup_services = modern_startup_default_services();
  }
  ModernStartupState& s() { return modern_startup_state(); }
  GamePhaseRecord& p() { return modern_startup_state().phase; }
  // One step at a time in milliseconds; the chosen view.
  int32_t at(uint64_t ms) {
    modern_startup_step(ms * 1000);
    return s().chosen_view;
  }
};

// A scripted phase record: each row sets the record and the clock and names the view the step must choose
// (the hold included) and whether the startup shows.
struct MstRow {
  uint64_t ms;
  int32_t phase, menu_kind, menu_open, menu_polled;
  int32_t text_input, edit_filled, edit_handle;
  int32_t view;
  int32_t shown;
  const char* why;
};

// The rows are one continuous run, not separate cases: each step starts from the state the row
// before left behind, so moving or removing a row can change later ones.
TEST_F(ModernStartupTest, TheViewFollowsThePhaseMenuAndClockFromBlackToTheGame) {
  mst.ready_after = 3;  // ready at the third step
  // The intro's clock starts at the step that finds the art ready, here 1000 ms, not at the first
  // step. 73149 ms later is tick 4388 and 73150 is 4389, the first tick of the menu.
  const MstRow rows[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, "black before the art, no phase yet"},
      {10, 1, 0, 0, 0, 0, 0, 0, 1, 1, "black over the game's intro"},
      {1000, 1, 0, 0, 0, 0, 0, 0, 2, 1, "the art ready: the intro starts on its own clock"},
      {1000 + 73149, 2, 0, 0, 0, 0, 0, 0, 2, 1, "tick 4388 is the intro's last"},
      {1000 + 73150, 2, 0, 0, 0, 0, 0, 0, 3, 1, "after 4389 ticks the menu"},
      {80000, 2, 1, 1, 1, 0, 0, 0, 3, 1, "the game's title menu up"},
      {80100, 2, 3, 1, 0, 0, 0, 0, 0, 0, "an other menu over the title shows the game"},
      {80200, 2, 1, 1, 1, 0, 0, 0, 3, 1, "the title menu again"},
      {81000, 3, 1, 0, 0, 0, 0, 0, 4, 1, "Birth"},
      {90000, 4, 1, 0, 0, 0, 0, 0, 7, 1, "setup before its menu: hold"},
      {90100, 4, 2, 1, 0, 0, 0, 0, 7, 1, "a setup menu not polled yet: hold"},
      {90200, 4, 2, 1, 1, 0, 0, 0, 5, 1, "a setup menu polled: page"},
      {90300, 4, 3, 1, 1, 0, 0, 0, 0, 0, "an other menu in setup shows the game"},
      {90400, 4, 2, 1, 1, 0, 0, 0, 5, 1, "page again"},
      {90500, 4, 2, 0, 0, 1, 1, 0, 7, 1, "the name dialog before its edit is known: hold"},
      {90600, 4, 2, 0, 0, 1, 1, 7, 5, 1, "the name dialog filled: page"},
      {90700, 5, 2, 0, 0, 0, 0, 0, 7, 1, "play within 3 s of the page: hold"},
      {90600 + 2999, 5, 2, 0, 0, 0, 0, 0, 7, 1, "a millisecond before the deadline"},
      {90600 + 3000, 5, 2, 0, 0, 0, 0, 0, 0, 0, "at the deadline the game"},
      {95000, 5, 2, 0, 0, 0, 0, 0, 0, 0, "and it stays the game"},
      {96000, 9, 2, 0, 0, 0, 0, 0, 0, 0, "a phase beyond the table"},
  };
  for (const MstRow& r : rows) {
    // The record is filled before the step because the step chooses the view from it. The column
    // edit_filled goes into selection_seen, and the page needs both it and a non-zero edit_handle:
    // until then the name dialog is held.
    p().phase = r.phase;
    p().menu_kind = r.menu_kind;
    p().menu_open = r.menu_open;
    p().menu_polled = r.menu_polled;
    p().text_input_open = r.text_input;
    p().selection_seen = r.edit_filled;
    p().edit_handle = static_cast<int16_t>(r.edit_handle);
    EXPECT_EQ(at(r.ms), r.view) << r.why;
    EXPECT_EQ(modern_startup_active(), r.shown) << r.why;
  }
}

// The briefing view needs two things that agree: the window in the phase record and a created
// dialog with the same handle and template 151. With the record alone the view is a hold.
TEST_F(ModernStartupTest, TheBriefingShowsForItsOwnWindowAndItsEndShowsTheGameAtOnce) {
  mst.readiness = 1;
  p().phase = 4;
  p().menu_open = 1;
  p().menu_kind = 2;
  p().menu_polled = 1;
  EXPECT_EQ(at(100), kStartupViewPage);
  p().menu_open = 0;
  p().phase = 7;
  p().briefing_window = 0x40;
  EXPECT_EQ(at(200), kStartupViewHold) << "the briefing text was not read for this window";
  WindowEvent created{};
  created.kind = kWinEvDialogCreated;
  created.handle = 0x40;
  created.create.template_id = 151;
  modern_startup_on_window_event(created);
  EXPECT_EQ(at(300), kStartupViewBrief);
  // The page at 100 ms set a deadline of 3100, and the briefing clears it. Otherwise the step at
  // 301 would still be a hold.
  EXPECT_EQ(s().hold_deadline_ms, 0u);
  p().phase = 5;
  p().briefing_window = 0;
  EXPECT_EQ(at(301), kStartupViewGame) << "no hold after the briefing";
}

TEST_F(ModernStartupTest, TheSideDialogsOfTheTitleAndTheirEnds) {
  mst.readiness = 1;
  p().phase = 2;
  s().intro_done = 1;
  EXPECT_EQ(at(0), kStartupViewMenu);
  // In phase 6 the view follows whichever side dialog is up. The test sets the window fields one
  // at a time, and clears each before the next, so each view has a single cause.
  p().phase = 6;
  s().custom_window = 0x21;
  EXPECT_EQ(at(100), kStartupViewCustom);
  // The values come through read_world_param, which returns the fake's {0, 1, 2, 1}.
  EXPECT_EQ(s().custom_choice[2], 2) << "the game's world parameters become the displayed choices";
  s().custom_window = 0;
  s().fame_window = 0x22;
  EXPECT_EQ(at(200), kStartupViewFame);
  s().fame_window = 0;
  s().slots_up = 1;
  EXPECT_EQ(at(300), kStartupViewSlots);
  s().slots_up = 0;
  // The fame view at 200 ms set the deadline to 200 + 3000, and the slots view at 300 did not move
  // it. At 3200 exactly the hold is over.
  EXPECT_EQ(at(400), kStartupViewHold) << "the fame view's deadline runs to 3200";
  EXPECT_EQ(at(3200), kStartupViewGame);
}

TEST_F(ModernStartupTest, ThePostLoadHoldKeepsThePictureUntilADialogOrThreeSeconds) {
  mst.readiness = 1;
  p().phase = 6;
  s().intro_done = 1;
  s().slots_up = 1;
  at(0);
  at(10000);  // the menu's deadline long past
  s().slots_up = 0;
  // The call takes no time, so the hold counts from the last step, at 10000 ms: 12999 is still
  // held and 13000 is not. The step at 10000 also puts the menu's earlier deadline in the past,
  // which leaves this hold as the only cause.
  modern_startup_begin_post_load_hold();
  p().phase = 5;
  EXPECT_EQ(at(10100), kStartupViewHold);
  EXPECT_EQ(at(12999), kStartupViewHold);
  EXPECT_EQ(at(13000), kStartupViewGame) << "three seconds after the choice";

  // A dialog the game creates ends it at once.
  modern_startup_reset();
  mst.readiness = 1;
  p().phase = 6;
  s().intro_done = 1;
  s().slots_up = 1;
  at(10000);
  s().slots_up = 0;
  modern_startup_begin_post_load_hold();
  p().phase = 5;
  EXPECT_EQ(at(10100), kStartupViewHold);
  WindowEvent created{};
  created.kind = kWinEvDialogCreated;
  created.handle = 0x50;
  // Template 120 is not the briefing's 151, so the event ends the hold without opening a view of
  // its own. The hold would otherwise have run to 13000.
  created.create.template_id = 120;
  modern_startup_on_window_event(created);
  EXPECT_EQ(at(10200), kStartupViewGame);

  // The game held by the presentations' clock: no hold at all, or the hold ends.
  modern_startup_reset();
  mst.readiness = 1;
  p().phase = 6;
  s().slots_up = 1;
  at(10000);
  s().slots_up = 0;
  // The hold starts only while own_clock_held returns 0. Here -1 keeps it from starting, and
  // further down a change to 1 ends a running hold well before its three seconds.
  mst.held = -1;
  modern_startup_begin_post_load_hold();
  EXPECT_EQ(s().post_load_hold, 0) << "off the own clock the hold does not start";
  mst.held = 0;
  modern_startup_begin_post_load_hold();
  p().phase = 5;
  EXPECT_EQ(at(10100), kStartupViewHold);
  mst.held = 1;
  EXPECT_EQ(at(10200), kStartupViewGame);
}

// A failure gives the game's own picture, not black, so the player is not left without one.
// Readiness -1 is final until a reset: the second step does not call the prepare step again.
TEST_F(ModernStartupTest, AnIncompleteStartupSectionShowsTheGameAndTheFailure) {
  mst.fail = 1;
  p().phase = 1;
  EXPECT_EQ(at(0), kStartupViewGame);
  EXPECT_EQ(modern_startup_active(), 0);
  EXPECT_EQ(mst.prepare_calls, 1);
  at(100);
  EXPECT_EQ(mst.prepare_calls, 1) << "a failed art is not prepared again";
  const std::string status = modern_startup_status();
  EXPECT_NE(status.find("art failed: startup: the pack has no complete startup section, view 0"), std::string::npos)
      << status;
}

// The art gets ready only at the second step, when the phase is already 4. That step marks the
// intro as done, so a later return to the title in phase 2 goes straight to the menu.
TEST_F(ModernStartupTest, SetupReachedBeforeTheArtSkipsTheIntro) {
  mst.ready_after = 2;
  p().phase = 4;
  EXPECT_EQ(at(0), kStartupViewGame) << "no black past the title";
  at(100);
  EXPECT_EQ(s().intro_done, 1);
  p().phase = 2;
  EXPECT_EQ(at(200), kStartupViewMenu) << "no intro once the game was past its title";

  // Play already reached but within the hold: not skipped; past it: skipped.
  for (const auto& [deadline, skipped] : {std::pair<uint64_t, int32_t>{500, 0}, {100, 1}}) {
    // Both rounds step at 100 ms in phase 5. A deadline of 500 is still running, so the intro is
    // kept; a deadline of 100 has been reached, since it counts as past at its own millisecond,
    // and the intro is skipped.
    modern_startup_reset();
    mst.ready_after = 1;
    p().phase = 5;
    s().hold_deadline_ms = deadline;
    at(100);
    EXPECT_EQ(s().intro_done, skipped) << deadline;
  }
  // The art released after the intro started ends the intro.
  modern_startup_reset();
  p().phase = 1;
  at(0);
  EXPECT_EQ(s().intro_done, 0);
  // Readiness 0 with ready_after 0 is art that has gone and never comes back. Without the mark the
  // startup would wait for an intro it cannot draw.
  mst.readiness = 0;
  mst.ready_after = 0;
  at(10);
  EXPECT_EQ(s().intro_done, 1);
}

TEST_F(ModernStartupTest, OnlyAnActiveWindowsStyleWithTheCompositorShows) {
  mst.readiness = 1;
  p().phase = 2;
  // The kind and the compositor act at different places: another kind leaves the chosen view as it
  // is and only stops it from showing, while a missing compositor changes the view itself to the
  // game.
  mst.kind = 1;
  EXPECT_EQ(at(0), kStartupViewIntro);
  EXPECT_EQ(modern_startup_active(), 0) << "the dos style";
  mst.kind = 0;
  mst.compose_on = 0;
  EXPECT_EQ(at(10), kStartupViewGame);
  EXPECT_EQ(modern_startup_active(), 0);
  mst.compose_on = 1;
  at(20);
  EXPECT_EQ(modern_startup_active(), 1);
  // Reading the change also clears it, so the second call gives 0 although the startup still
  // shows.
  EXPECT_EQ(modern_startup_shown_changed(), 1);
  EXPECT_EQ(modern_startup_shown_changed(), 0);
}

// The dirty rectangle tells whether a step drew: the whole canvas after a redraw, and x1 of 0 when
// nothing changed. Each surface call takes the damage, so it has to be read after each step for
// the next check to mean something.
TEST_F(ModernStartupTest, TheCanvasIsRedrawnOnlyOnEntryDirtOrANewTick) {
  mst.readiness = 1;
  p().phase = 1;
  at(0);
  Rect dirty{};
  EXPECT_NE(modern_startup_surface(&dirty), nullptr);
  EXPECT_EQ(dirty.x1, kMstartWidth);
  EXPECT_EQ(dirty.y1, kMstartHeight);
  EXPECT_EQ(modern_startup_take_drawn(), 1);
  EXPECT_EQ(modern_startup_take_drawn(), 0) << "once";
  at(10);  // tick 0 again
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, 0) << "the same tick draws nothing";
  EXPECT_EQ(modern_startup_take_drawn(), 0);
  mst.frame_due = 0;
  at(20);  // tick 1, no frame due
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, 0) << "a new tick waits for a frame";
  mst.frame_due = 1;
  // 21 ms is still tick 1, the tick that found no frame due at 20 ms. It is drawn now, so waiting
  // for a frame does not lose a tick.
  at(21);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, kMstartWidth);
  EXPECT_EQ(modern_startup_take_drawn(), 1);
  EXPECT_EQ(modern_startup_frame(), modern_startup_surface(nullptr));

  // The menu: redrawn when the game's highlighted item moves, not at every step.
  s().intro_done = 1;
  p().phase = 2;
  p().menu_open = p().menu_polled = 1;
  p().menu_kind = 1;
  p().selection = 0;
  at(100);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, kMstartWidth) << "entry";
  at(110);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, 0);
  p().selection = 4;
  at(120);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, kMstartWidth);
  EXPECT_EQ(s().menu_highlight, 4);
  p().selection = 6;
  at(130);
  EXPECT_EQ(s().menu_highlight, 4) << "a selection of 6 or more is not an item";

  // Leaving the menu keeps its picture for the Birth's fade; the Birth's clock starts with its key.
  s().canvas.pixels[5] = 0x123456u;
  p().phase = 3;
  // The value is a key, not a time: a changed key starts the Birth's clock at the current step,
  // 200 ms. At 300 ms, 100 ms have passed, which is 100 x 60 / 1000 = tick 6.
  p().birth_start = 777;
  at(200);
  ASSERT_NE(s().saved_menu, nullptr);
  EXPECT_EQ(s().saved_menu[5], 0x123456u);
  EXPECT_EQ(s().birth_start_ms, 200u);
  EXPECT_EQ(modern_startup_birth(), 1);
  at(300);
  EXPECT_EQ(s().birth_start_ms, 200u) << "the same key keeps the clock";
  EXPECT_EQ(s().last_birth_tick, 6u);
  p().world_created = 1;
  EXPECT_EQ(modern_startup_birth(), 0);
}

TEST_F(ModernStartupTest, ABirthWithoutAMenuDrawsTheMenuForItsFade) {
  mst.readiness = 1;
  // The phase is Birth from the first step, so no menu was ever on the canvas to save. The fade
  // still needs a picture to start from, and the startup draws one.
  p().phase = 3;
  p().birth_start = 5;
  EXPECT_EQ(at(0), kStartupViewBirth);
  EXPECT_NE(s().saved_menu, nullptr);
}

TEST_F(ModernStartupTest, TheNamePageBlinksItsCaret) {
  mst.readiness = 1;
  p().phase = 4;
  p().text_input_open = p().selection_seen = 1;
  p().edit_handle = 9;
  p().setup.setup_step = 3;
  Rect dirty{};
  at(0);
  modern_startup_surface(&dirty);
  // The caret changes every 530 ms: 529 is still in the first phase and 530 in the second. At the
  // end 1590 is 3 x 530, so a name page would redraw there, but a menu page does not.
  at(529);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, 0);
  at(530);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, kMstartWidth) << "the caret's phase changed";
  EXPECT_EQ(s().page_synced, 1);
  p().text_input_open = 0;
  p().menu_open = p().menu_polled = 1;
  p().menu_kind = 2;
  p().setup.setup_step = 0;
  at(1060);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, kMstartWidth) << "the page kind changed";
  at(1590);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, 0) << "menu pages have no caret";
}

// drawn_pointer is the pointer as it was last drawn. Losing the focus is itself a reason to
// redraw, and that redraw puts -1 in the hover and the position, so no item stays lit under a
// pointer that is elsewhere.
TEST_F(ModernStartupTest, LosingTheFocusClearsTheHoverOnTheNextRedraw) {
  mst.readiness = 1;
  p().phase = 2;
  s().intro_done = 1;
  s().pointer_x = 300;
  s().pointer_y = 200;
  s().hover_item = 2;
  at(0);
  EXPECT_EQ(s().drawn_pointer.hover_item, 2);
  EXPECT_EQ(s().drawn_pointer.x, 300);
  Rect dirty{};
  modern_startup_surface(&dirty);
  mst.focus = 0;
  at(10);
  modern_startup_surface(&dirty);
  EXPECT_EQ(dirty.x1, kMstartWidth) << "the focus change redraws";
  EXPECT_EQ(s().drawn_pointer.hover_item, -1);
  EXPECT_EQ(s().drawn_pointer.x, -1);
  EXPECT_EQ(s().drawn_pointer.y, -1);
  EXPECT_EQ(s().drawn_pointer.focus, 0);
}

TEST_F(ModernStartupTest, ThePointerIsHiddenOnBlackIntroAndBirth) {
  mst.ready_after = 2;
  // The changed column is 1 only when the pointer goes from shown to hidden or back: black hides
  // it, and the intro, also hidden, reports no change. The rows must run in this order.
  struct Row {
    int32_t phase;
    const char* view;
    int32_t hidden, changed;
  };
  const Row rows[] = {
      {1, "black", 1, 1}, {1, "intro", 1, 0}, {2, "menu", 0, 1}, {3, "birth", 1, 1}, {5, "game", 0, 1},
  };
  uint64_t ms = 0;
  for (const Row& r : rows) {
    p().phase = r.phase;
    if (std::string(r.view) == "menu") s().intro_done = 1;
    // The menu and its deadline were only a few steps ago, so phase 5 would give a hold. Clearing
    // the deadline brings the game view at once.
    if (std::string(r.view) == "game") s().hold_deadline_ms = 0;
    at(ms += 100);
    EXPECT_STREQ(modern_startup_view_name(), r.view);
    PointerImage image{};
    int32_t changed = -1;
    EXPECT_EQ(modern_startup_pointer_image(&image, &changed), r.hidden) << r.view;
    EXPECT_EQ(changed, r.changed) << r.view;
    // Hiding works through a real image of one transparent pixel, not a null one, so a caller
    // always has pixels to use.
    if (r.hidden != 0) {
      ASSERT_NE(image.pixels, nullptr);
      EXPECT_EQ(image.width, 1);
      EXPECT_EQ(image.height, 1);
      EXPECT_EQ(image.pixels[0], 0u);
    }
  }
}

// The lines are collected over a whole run: art not ready, intro, Birth with the world made, play
// with the Birth skipped, and failed art after a reset. The golden is read in binary, so its line
// ends must be plain line feeds. If it is missing, the message prints the lines.
TEST_F(ModernStartupTest, TheStatusLineAtEachStageEqualsItsGolden) {
  std::string lines;
  const auto note = [&] { lines += std::string(modern_startup_status()) + "\n"; };
  mst.ready_after = 2;
  p().phase = 1;
  at(0);
  note();
  at(10);
  note();
  p().phase = 3;
  p().world_created = 1;
  p().title_choice = 0;
  at(20);
  note();
  p().phase = 5;
  s().birth_skipped = 1;
  at(5000);
  note();
  modern_startup_reset();
  mst.fail = 1;
  mst.ready_after = 1;
  at(0);
  note();
  EXPECT_LE(std::string(modern_startup_status()).size(), static_cast<size_t>(kStartupStatusBytes - 1));

  std::ifstream in(std::filesystem::path(QOR_SOURCE_DIR) / "tests/modern/golden/modern_startup_status.txt",
                   std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden; the lines are:\n" << lines;
  std::ostringstream golden;
  golden << in.rdbuf();
  EXPECT_EQ(lines, golden.str());
}

// The test starts from a Birth because that state owns a saved menu to free. Releases are compared
// with the count before, since SetUp's own reset has already added to it. The -1 values mean none,
// as 0 is a valid item or choice.
TEST_F(ModernStartupTest, TheResetFreesAndSetsItsStartValues) {
  mst.readiness = 1;
  p().phase = 3;
  p().birth_start = 1;
  at(0);
  ASSERT_NE(s().saved_menu, nullptr);
  const int32_t released = mst.releases;
  modern_startup_reset();
  EXPECT_EQ(mst.releases, released + 1);
  EXPECT_EQ(s().saved_menu, nullptr);
  EXPECT_EQ(s().canvas_made, 0);
  EXPECT_EQ(s().shown, 0);
  EXPECT_EQ(s().focus, 1);
  EXPECT_EQ(s().pointer_x, -1);
  EXPECT_EQ(s().hover_item, -1);
  EXPECT_EQ(s().menu_last_selection, -1);
  EXPECT_EQ(s().custom_last_read[3], -1);
  EXPECT_EQ(s().pending_menu_item, -1);
  EXPECT_EQ(p().selection, -1) << "the phase record's own reset";
  EXPECT_EQ(p().title_choice, -1);
  EXPECT_STREQ(modern_startup_view_name(), "game");
}

// The controller's listeners feed the startup's own record through the 68000 table's tracker; a reset resets it there.
TEST_F(ModernStartupTest, TheListenersFeedTheStartupsOwnPhaseRecord) {
  // The routine table is global, so it is saved here and put back before the checks. The reset
  // must come before the restoring, or the fake would not count it.
  const M68Routines saved = m68_routines;
  static GamePhaseRecord* fed = nullptr;
  static int32_t calls = 0, messages = 0, resets = 0;
  // The lambdas capture nothing and so can only reach static variables. These keep their values
  // when the test is repeated in one process, so they are set again here.
  fed = nullptr;
  calls = messages = resets = 0;
  m68_routines.phase_on_call = [](GamePhaseRecord* r, const CallEvent*) {
    fed = r;
    ++calls;
    r->phase = 3;
  };
  m68_routines.phase_on_message = [](GamePhaseRecord* r, const WindowEvent*) {
    fed = r;
    ++messages;
  };
  // The fake still does the clearing, through m68_unset_phase_reset, and only adds a count. The
  // last check depends on it: the call above set the phase to 3, and the reset must bring it back
  // to 0.
  m68_routines.phase_reset = [](GamePhaseRecord* r) {
    m68_unset_phase_reset(r);
    ++resets;
  };
  CallEvent call{};
  modern_startup_on_call(call);
  WindowEvent shown{};
  shown.kind = kWinEvShown;
  modern_startup_on_window_event(shown);
  modern_startup_reset();
  m68_routines = saved;
  EXPECT_EQ(fed, &modern_startup_state().phase);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(messages, 1);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(modern_startup_state().phase.phase, 0) << "the reset cleared what the call set";
}

}  // namespace
