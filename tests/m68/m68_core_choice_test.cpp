// The scene choice and the tracked windows over a recording scene table and a fake game: the
// modules' precedence, the game's menus, the title highlight, damage, the tracked dialogs, the
// load and briefing holds and the controller's queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "game/game_globals.h"
#include "host/host_input.h"
#include "m68/core/m68_call_sites.h"
#include "m68_core_rows.h"
#include "present/probe_tables.h"

namespace {

// Runs the core frame by frame and checks which scene it picks. Tests set the phase record and the
// recorder's flags, send call and window events through call() and message(), and run frame()
// before reading the chosen scene, since flags are looked at during a frame. The setup opens the
// edition's synthetic files and then empties the log, so entries logged while opening do not
// count. M68CoreSlots below is this same fixture under a second name, while M68CoreInput builds on
// the base fixture and opens the core itself.
class M68CoreChoice : public M68CoreTest {
 protected:
  void SetUp() override {
    M68CoreTest::SetUp();
    ASSERT_EQ(open(), 1) << m68_status_text(edition());
    rec().log.clear();
  }
  // The game opens a dialog from a GR_DialogOpen call site: its entry (first argument the template).
  void dialog_open(uint32_t site, uint16_t template_id) {
    // The core asks for argument words through the fake's call_arg readers, so the word must be
    // stored before the entry event is sent. It stays there for later calls until overwritten.
    game.args[0] = template_id;
    // Phase 1 is the entry of a call. Tests send phase 2 with the same site for its return.
    call(kHookGR_DialogOpen, 1, site);
  }
  // Counts occupied records wherever they lie. This differs from c->track_depth, which counts
  // nested opens, including one that found no record.
  int32_t records_in_use() const {
    int32_t n = 0;
    for (const M68TrackedWindow& t : c->tracked) n += t.in_use != 0;
    return n;
  }
};

// Two rows are active at a time so that the frame has to choose between them. The flags last from
// frame to frame, so a pair is lowered by hand before the next is raised.
TEST_P(M68CoreChoice, ModulePrecedence) {
  c->phase.phase = 5;
  rec().active[9] = rec().active[10] = 1;
  frame();
  EXPECT_EQ(c->scene, 10) << "the aerial view wins over the production menu";
  rec().active[9] = rec().active[10] = 0;
  rec().active[11] = rec().active[16] = 1;
  frame();
  EXPECT_EQ(c->scene, 11) << "the Qorlexicon wins over the endings";
  // Row 16 was already active in the frame before and lost to 11. The card flag is the one thing
  // that changes here, so it alone must lift 16 to the front.
  rec().card = 1;
  frame();
  EXPECT_EQ(c->scene, 16) << "the end card wins over everything";
  EXPECT_EQ(m68_scene_kind(edition()), atari() ? 6 : 5);
  // The card flag stays at 1. With row 16 no longer active the expected scene is 0, so a card by
  // itself chooses nothing.
  rec().active[11] = rec().active[16] = 0;
  frame();
  EXPECT_EQ(c->scene, 0);
  EXPECT_EQ(m68_scene_kind(edition()), 0);
}

// The recording rows log "update" and "fields" only while log_updates is set, so the flag goes up
// before the frame. Row 18 is handed its fields although scene 12 is the one chosen.
TEST_P(M68CoreChoice, TheRemainingDialogsLearnWhatLiesBehindBeforeTheirUpdate) {
  c->phase.phase = 5;
  rec().active[12] = 1;
  rec().log_updates = 1;
  frame();
  EXPECT_EQ(c->scene, 12);
  const auto& log = rec().log;
  const auto fields = std::find(log.begin(), log.end(), "fields 18");
  ASSERT_NE(fields, log.end());
  EXPECT_LT(fields - log.begin(), std::find(log.begin(), log.end(), "update 18") - log.begin());
  // The canvas handed over is the chosen scene's, not row 18's own, and is compared by address.
  EXPECT_EQ(rec().chosen, m68_scene_canvas(edition(), 12));
  // The recorder starts this field at -1, so a 0 proves that the core really passed a value.
  EXPECT_EQ(rec().map_menus, 0);
  EXPECT_EQ(rec().shown_window, 0);
  rec().active[12] = 0;
  rec().log_updates = 0;
}

TEST_P(M68CoreChoice, AnyOtherMenuShowsTheGameEvenOverAGameWindow) {
  c->phase.phase = 5;
  // The fake game has no window at all in this test. The frozen copy of canvas 5 and the hold flag
  // are what make the game window count as shown.
  m68_freeze_canvas(edition(), &canvases[5], 0);
  c->scene_end_hold = 1;
  ASSERT_EQ(m68_game_window_shown(edition()), 1);
  frame();
  EXPECT_EQ(c->scene, 20);
  // The hold is raised again so that the scene 0 expected next is owed to the menu and not to a
  // hold already used up by the first frame.
  c->scene_end_hold = 1;
  c->phase.menu_open = 1;
  c->phase.menu_kind = 3;
  frame();
  EXPECT_EQ(c->scene, 0);
}

TEST_P(M68CoreChoice, TitleHighlightOfASelection) {
  c->phase.phase = 2;
  c->phase.menu_polled = 1;
  c->phase.menu_kind = 1;
  // With the intro not finished scene 1 would be chosen instead, as the end of the test checks.
  rec().finished[1] = 1;
  // Pairs of selection and expected highlight: 0 and 3 pass through unchanged, while 5 and 7 give
  // -1, no highlight.
  for (const auto& [selection, highlight] : {std::pair{3, 3}, std::pair{5, -1}, std::pair{0, 0}, std::pair{7, -1}}) {
    c->phase.selection = selection;
    frame();
    EXPECT_EQ(c->scene, 2);
    EXPECT_EQ(c->title_highlight, highlight) << selection;
  }
  rec().finished[1] = 0;
  frame();
  EXPECT_EQ(c->scene, 1) << "the intro until it has finished";
}

TEST_P(M68CoreChoice, DamageOfTheGamesScreen) {
  Rect damage{};
  m68_surface_dirty(edition(), &damage);  // the first after reset: whole
  EXPECT_EQ(damage.x0, 0);
  EXPECT_EQ(damage.y0, 0);
  EXPECT_GT(damage.x1, 0);
  EXPECT_GT(damage.y1, 0);
  // The union of the first two takes the smaller left and top and the larger right and bottom: x
  // from 10 to 40, y from 5 to 20. The third has no width (5 to 5), so it must not pull the left
  // edge to 5.
  const Rect first{10, 10, 20, 20}, second{30, 5, 40, 12}, none{5, 5, 5, 9};
  m68_invalidate(edition(), &first);
  m68_invalidate(edition(), &none);
  m68_invalidate(edition(), &second);
  m68_surface_dirty(edition(), &damage);
  EXPECT_EQ(damage.x0, 10);
  EXPECT_EQ(damage.y0, 5);
  EXPECT_EQ(damage.x1, 40);
  EXPECT_EQ(damage.y1, 20);
  m68_surface_dirty(edition(), &damage);
  EXPECT_TRUE(host_rect_empty(&damage)) << "handed out once";
  // A change of scene: the scene canvas whole.
  c->phase.phase = 5;
  // The damage was just handed out and is empty, so the 320 by 200 expected below can come only
  // from the change to scene 8.
  rec().active[8] = 1;
  frame();
  m68_surface_dirty(edition(), &damage);
  EXPECT_EQ(damage.x1, 320);
  EXPECT_EQ(damage.y1, 200);
}

TEST_P(M68CoreChoice, TrackedDialogShowsItsSnapshotUntilAScene7To17Reports) {
  c->phase.phase = 5;
  rec().active[5] = 1;
  frame();
  ASSERT_EQ(c->scene, 5);
  game.window(0x30, "QOR");
  game.active = 5;  // the map's window
  dialog_open(kM68RetShowTextDialog0102, 136);
  // The record is taken at the entry of the call, before any window is known to belong to it.
  ASSERT_EQ(records_in_use(), 1);
  // The creation message ties handle 0x30 to the record that the open at nesting level 0 took.
  message(m68_dialog_created(0x30, 136));
  EXPECT_EQ(c->tracked[c->track_slot[0]].window, 0x30);
  game.active = 0x30;
  // With the map row silent and the dialog active, the tracked snapshot is what remains to show,
  // as scene 20.
  rec().active[5] = 0;
  frame();
  EXPECT_EQ(c->scene, 20);
  EXPECT_EQ(m68_scene_canvas(edition(), 20), &c->tracked[c->shown_tracked].snapshot);
  EXPECT_EQ(m68_window_scene_shown(edition()), 1);
  // Neither a return nor a destroyed window is reported here, so it is scene 12 reporting itself
  // that must free the record.
  rec().active[12] = 1;
  frame();
  EXPECT_EQ(c->scene, 12);
  EXPECT_EQ(records_in_use(), 0);
}

// Call site and template decide together: 131 is refused from the plain site but accepted from the
// list box site, and template 0 is refused even from the text dialog's site.
TEST_P(M68CoreChoice, WhichDialogsAreTracked) {
  EXPECT_EQ(m68_dialog_is_tracked(0x10200045, 130), 1);
  EXPECT_EQ(m68_dialog_is_tracked(0x10200045, 131), 0);
  EXPECT_EQ(m68_dialog_is_tracked(kM68RetRunListBoxDialog1934, 131), 1);
  EXPECT_EQ(m68_dialog_is_tracked(kM68RetShowTextDialog0102, 145), 1);
  EXPECT_EQ(m68_dialog_is_tracked(kM68RetShowTextDialog0102, 0), 0);
  c->phase.phase = 5;
  rec().active[8] = 1;
  frame();
  dialog_open(0x10200045, 131);
  EXPECT_EQ(records_in_use(), 0);
  // Opens and returns are sent in pairs, refused ones too, so that the depth can end at 0.
  call(kHookGR_DialogOpen, 2, 0x10200045);
  dialog_open(0x10200045, 130);
  EXPECT_EQ(records_in_use(), 1);
  // The call returns before its window was made: dropped at once.
  call(kHookGR_DialogOpen, 2, 0x10200045);
  EXPECT_EQ(records_in_use(), 0);
  EXPECT_EQ(c->track_depth, 0);
}

TEST_P(M68CoreChoice, ListDialogIsRememberedUntilEitherWindowGoes) {
  c->phase.phase = 5;
  rec().active[8] = 1;
  frame();
  // Two rounds, one for each order of destruction: the owner 0x41 first, then the dialog 0x42
  // first.
  for (uint16_t gone : {uint16_t{0x41}, uint16_t{0x42}}) {
    game.active = 0x41;
    dialog_open(kM68RetRunListBoxDialog1934, 131);
    message(m68_dialog_created(0x42, 131));
    EXPECT_EQ(c->list_dialog, 0x42);
    EXPECT_EQ(c->list_dialog_owner, 0x41);
    // The window was made before this return, so the record outlives the call and ends with the
    // windows' destruction.
    call(kHookGR_DialogOpen, 2, kM68RetRunListBoxDialog1934);
    EXPECT_EQ(records_in_use(), 1) << "the window exists: kept, closing";
    message(m68_window_event(kWinEvDestroyed, gone));
    // With 0x41 gone the owner becomes 0 and the dialog stays 0x42. With 0x42 gone the dialog
    // becomes 0 and the owner stays 0x41.
    EXPECT_EQ(c->list_dialog, gone == 0x42 ? 0 : 0x42);
    EXPECT_EQ(c->list_dialog_owner, gone == 0x41 ? 0 : 0x41);
    // Destroys whichever window is left, so the second round starts with nothing remembered.
    message(m68_window_event(kWinEvDestroyed, gone == 0x41 ? 0x42 : 0x41));
    EXPECT_EQ(c->list_dialog, 0);
    EXPECT_EQ(c->list_dialog_owner, 0);
    EXPECT_EQ(records_in_use(), 0);
  }
}

TEST_P(M68CoreChoice, NinthNestedOpenIsCountedNotTracked) {
  c->phase.phase = 5;
  rec().active[8] = 1;
  frame();
  // No creation message follows these opens, so the records still wait for their windows and the
  // matching returns drop them.
  for (int32_t i = 0; i < 9; ++i) dialog_open(kM68RetShowTextDialog0102, 136);
  EXPECT_EQ(c->track_depth, 9);
  EXPECT_EQ(records_in_use(), 8);
  for (int32_t level = 0; level < 8; ++level) EXPECT_EQ(c->track_slot[level], level);
  // Nine returns answer nine opens. Were the ninth open not counted, the first return would drop
  // the record of level 7 while its call was still running.
  for (int32_t i = 0; i < 9; ++i) call(kHookGR_DialogOpen, 2, kM68RetShowTextDialog0102);
  EXPECT_EQ(c->track_depth, 0);
  EXPECT_EQ(records_in_use(), 0);
  call(kHookGR_DialogOpen, 2, kM68RetShowTextDialog0102);
  EXPECT_EQ(c->track_depth, 0) << "never below 0";
}

TEST_P(M68CoreChoice, LoadFromTheTitleKeepsTheFrozenTitleWhileTheMapWindowsAreMade) {
  c->phase.phase = 2;
  c->phase.menu_open = 1;
  rec().finished[1] = 1;
  frame();
  ASSERT_EQ(c->scene, 2);
  // Entering the load from the title does three things at once, with no frame between: it raises
  // the hold, freezes the title picture and moves the phase from 2 to 6.
  call(kHookLoadGameFromFileDialog, 1, kM68RetIntroMovieCallback0807);
  EXPECT_EQ(c->load_hold, 1);
  EXPECT_EQ(c->frozen_valid, 1);
  EXPECT_EQ(c->phase.phase, 6);
  // The map window's handle is a word in the game's memory, so it is planted at that address for
  // the core to read.
  game.words[gg::g_mapWindowPort.base()] = 0x60;
  game.window(0x60, "QOR");
  game.window(0x61, "WdwSmMap", 0x60);
  game.active = 0x61;
  c->phase.menu_open = 0;
  EXPECT_EQ(m68_game_window_shown(edition()), 1);
  frame();
  EXPECT_EQ(c->scene, 20);
  EXPECT_EQ(m68_scene_canvas(edition(), 20), &c->frozen_canvas);
  // This window has the same parent as the small map but another class, so the parent alone does
  // not keep the frozen title up.
  game.window(0x62, "BUTTON", 0x60);
  game.active = 0x62;
  EXPECT_EQ(m68_game_window_shown(edition()), 0) << "another child of the map window";
  // The small map is made active again, so the 0 expected after the return is owed to the end of
  // the load and not to the button.
  game.active = 0x61;
  // AX carries the result of the call and must be set before the return event. After 0xFFFF the
  // phase goes back to 2.
  game.ax = 0xFFFF;
  call(kHookLoadGameFromFileDialog, 2, kM68RetIntroMovieCallback0807);
  EXPECT_EQ(c->load_hold, 0);
  EXPECT_EQ(c->phase.phase, 2);
  EXPECT_EQ(m68_game_window_shown(edition()), 0);
}

TEST_P(M68CoreChoice, BriefingPictureStaysUntilTheMapShows) {
  c->phase.phase = 7;
  c->phase.briefing_window = 0x70;
  c->phase.key_flushed = 1;
  game.window(0x70, "QOR");
  game.active = 0x70;
  frame();
  ASSERT_EQ(c->scene, 6);
  call(kHookWaitForKeyOrClick, 2, kM68RetRunNewGameSetup1256);
  EXPECT_EQ(c->briefing_hold, 1);
  message(m68_window_event(kWinEvDestroyed, 0x70));
  EXPECT_EQ(c->phase.phase, 5);
  // No window is active and no row reports itself, so the hold is all that can produce scene 20.
  game.active = 0;
  frame();
  EXPECT_EQ(c->scene, 20);
  // A second frame with nothing changed shows that the hold does not run out after one frame.
  frame();
  EXPECT_EQ(c->scene, 20) << "held";
  rec().active[5] = 1;
  frame();
  EXPECT_EQ(c->scene, 5);
  EXPECT_EQ(c->briefing_hold, 0);
}

TEST_P(M68CoreChoice, ControllersRectangles) {
  Rect r[2];
  c->phase.phase = 5;
  rec().active[5] = 1;
  frame();
  ASSERT_EQ(c->scene, 5);
  EXPECT_EQ(m68_map_panel_rects(edition(), r), 0) << "the map not drawn yet";
  // The mark stands for a map that has been drawn. Without it the query gives no rectangles even
  // though scene 5 shows.
  canvases[5].drawn_mark = 1;
  EXPECT_EQ(m68_map_panel_rects(edition(), r), 2);
  EXPECT_EQ(r[0].y0, 8);
  EXPECT_EQ(r[0].y1, 58);
  EXPECT_EQ(r[1].y1, 200);
  // The first panel ends at y 58, so a canvas 58 high leaves no room for the second: the count
  // falls to 1 and the second rectangle is empty.
  ASSERT_EQ(m68_canvas_resize(&canvases[5], 320, 58), 1);
  // Set again after the resize so that the query answers for the new size and not for a map not
  // yet drawn.
  canvases[5].drawn_mark = 1;
  EXPECT_EQ(m68_map_panel_rects(edition(), r), 1);
  EXPECT_TRUE(host_rect_empty(&r[1]));
  EXPECT_EQ(m68_scene_rect(edition(), r), 0) << "scene 5";
  rec().active[5] = 0;
  rec().active[8] = 1;
  frame();
  EXPECT_EQ(m68_scene_rect(edition(), r), 1);
  EXPECT_EQ(r[0].x1, 320);
  for (int32_t scene : {1, 2, 3, 4, 6, 20}) {
    // The number is written directly and no frame follows, so the query is tested on the scene
    // number alone.
    c->scene = scene;
    EXPECT_EQ(m68_scene_rect(edition(), r), 0) << scene;
  }
}

TEST_P(M68CoreChoice, AtariNoteIsEmptyWithoutASource) {
  m68_release(edition());
  EXPECT_STREQ(m68_st_status_text(edition()), "");
}

INSTANTIATE_TEST_SUITE_P(Editions, M68CoreChoice, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace

namespace {

using M68CoreInput = M68CoreTest;

// Whatever is not passed in stays zero, character included, so a 1 there after the core has run is
// the core's mark for outside.
InputEvent m68_core_pointer(uint16_t kind, int16_t x, int16_t y, uint8_t tag) {
  InputEvent e{};
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.target = tag;
  return e;
}

TEST_P(M68CoreInput, SceneEventsMapTheShownScenesPointsAndMarkTheOthers) {
  ASSERT_EQ(open(), 1);
  c->phase.phase = 5;
  rec().active[8] = 1;
  frame();
  ASSERT_EQ(c->scene, 8);
  const uint8_t tag = atari() ? 6 : 5;
  // The scene column is the one asked about, not the one shown. Scene 8 stays shown through all
  // the cases.
  struct Case {
    const char* what;
    int32_t scene;
    InputEvent in;
    int32_t result;
    uint16_t character;
  };
  // The canvas is 320 wide, so x 400 lies outside it. A press there is refused with 0 but a
  // release still passes with 1, and a move for another scene passes with character 1 and target
  // 0.
  const Case cases[] = {
      {"a key passes", 7, InputEvent{.kind = 1, .vk = 13}, 1, 0},
      {"a press on the shown scene", 8, m68_core_pointer(kInputLeftDown, 10, 20, tag), 1, 0},
      {"a press outside it", 8, m68_core_pointer(kInputLeftDown, 400, 20, tag), 0, 0},
      {"a release outside it", 8, m68_core_pointer(kInputLeftUp, 400, 20, tag), 1, 0},
      {"a press of the other edition's tag", 8, m68_core_pointer(kInputLeftDown, 10, 20, tag == 5 ? 6 : 5), 0, 0},
      {"a move for another scene is outside", 9, m68_core_pointer(kInputMouseMove, 10, 20, tag), 1, 1},
      {"a press for another scene", 9, m68_core_pointer(kInputRightDown, 10, 20, tag), 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    InputEvent out{};
    EXPECT_EQ(m68_scene_event(edition(), k.scene, &k.in, &out), k.result);
    // The output is looked at only when the event passed. The test lays down nothing about what a
    // refused event leaves in it.
    if (k.result != 0) EXPECT_EQ(out.character, k.character);
    if (k.character == 1) EXPECT_EQ(out.target, 0);
  }
  EXPECT_EQ(m68_scene_event(edition(), 8, nullptr, nullptr), 0);
}

TEST_P(M68CoreInput, ListHighlightAndSkips) {
  ASSERT_EQ(open(), 1);
  c->scene = 2;
  EXPECT_EQ(m68_scene_menu_list(edition()), &c->title_list);
  m68_list_highlight(edition(), 3);
  EXPECT_EQ(m68_list_current(edition()), 3);
  c->scene = 4;
  EXPECT_EQ(m68_scene_menu_list(edition()), nullptr) << "the setup's list is its own";
  // Read before the highlight is set, since the check is on the step of exactly one and not on a
  // total.
  const int32_t counter = c->phase.change_counter;
  m68_list_highlight(edition(), 1);
  EXPECT_EQ(c->phase.setup.setup_highlight, 1);
  EXPECT_EQ(c->phase.change_counter, counter + 1);
  EXPECT_EQ(m68_list_current(edition()), 1);
  // The same call marks the intro in scene 1 and the birth sequence in scene 3, so the scene must
  // be set first.
  c->scene = 1;
  m68_story_skip_mark(edition());
  c->scene = 3;
  m68_story_skip_mark(edition());
  EXPECT_EQ(c->intro_skipped, 1);
  EXPECT_EQ(c->birth_skipped, 1);
  EXPECT_EQ(m68_phase_record(edition()), &c->phase);
}

// The alias is a suite name of its own to gtest, which runs parameterized tests only for names
// that are instantiated, hence a block for each name.
INSTANTIATE_TEST_SUITE_P(Editions, M68CoreInput, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace

namespace {

using M68CoreSlots = M68CoreChoice;

TEST_P(M68CoreSlots, RecordSlotsAndThePointer) {
  const PresentationOps* ops = m68_presentation(GetParam());
  ASSERT_NE(ops, nullptr);
  EXPECT_STREQ(ops->name, atari() ? "atarist" : "amiga");
  EXPECT_EQ(ops->follows_core_frames(ops->context), 0);
  EXPECT_EQ(ops->keep_native_aspect, nullptr);
  EXPECT_EQ(m68_presentation(2), nullptr);
  EXPECT_EQ(ops->available(ops->context, nullptr), 1);
  c->phase.phase = 5;
  EXPECT_EQ(ops->in_gameplay(ops->context), 1);
  rec().active[12] = 1;
  ops->frame(ops->context, 1000000);
  EXPECT_EQ(c->scene, 12);
  EXPECT_EQ(ops->screen_kind(ops->context), atari() ? 6 : 5);
  EXPECT_EQ(c->pointer.hidden, 1) << "always hidden over the advisors";
  PointerImage image{};
  int32_t changed = 5;
  EXPECT_EQ(ops->pointer_image(ops->context, &image, &changed), 1);
  uint8_t* pixels = nullptr;
  int32_t w = 0, h = 0;
  uint8_t palette[768];
  EXPECT_EQ(ops->picture(ops->context, &pixels, &w, &h, palette), 1);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(ops->surface(ops->context), m68_canvas_surface(&canvases[12]));
  rec().active[12] = 0;
  rec().active[8] = 1;
  ops->frame(ops->context, 1000000);
  EXPECT_EQ(c->pointer.hidden, 0);
  rec().active[8] = 0;
  ops->frame(ops->context, 1000000);
  EXPECT_EQ(c->scene, 0);
  EXPECT_EQ(ops->pointer_image(ops->context, &image, &changed), 0) << "the game's own cursor";
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(ops->picture(ops->context, &pixels, &w, &h, palette), 0);
  // What the controller asks instead of naming the edition: the input target its scenes stamp,
  // its turn for idle input (the Atari ST's first) and whether a window scene holds the input.
  EXPECT_EQ(ops->input_target, atari() ? 6 : 5);
  EXPECT_EQ(ops->scene_in_window, 1) << "the window mode lays the scene and its panels out";
  EXPECT_EQ(ops->caption_style, atari() ? 2 : 1);
  EXPECT_EQ(ops->shows_game_windows, 0);
  EXPECT_EQ(ops->draws_birth_sequence, 0);
  // The two numbers are only compared: the lower one has the earlier turn.
  EXPECT_LT(m68_presentation(kM68EditionAtariSt)->idle_turn, m68_presentation(kM68EditionAmiga)->idle_turn);
  EXPECT_EQ(ops->holds_input(ops->context), m68_window_scene_shown(m68_edition(GetParam())));
  EXPECT_NE(ops->saves_event, nullptr);
  EXPECT_EQ(ops->saves_stays, nullptr) << "its screen goes on while its style is in force";
  for (const auto& [scene, own] : {std::pair{kM68SceneIntro, 1}, std::pair{kM68SceneSetup, 1}, std::pair{12, 0}}) {
    c->scene = scene;
    EXPECT_EQ(ops->own_screen_shown(ops->context), own) << "scene " << scene << " fills the window alone";
  }
  // The loop wrote scene numbers that no frame had chosen, so 0 is put back.
  c->scene = 0;
}

TEST_P(M68CoreSlots, PrePlayScenesMustFitTheActiveWindow) {
  c->phase.phase = 2;
  c->phase.menu_open = 1;
  rec().finished[1] = 1;
  game.window(0x20, "QOR");
  game.active = 0x20;
  frame();
  EXPECT_EQ(c->scene, 0) << "a window the title menu does not know";
  // The same active window is now known as the title menu's dialog, which is all that changes
  // between scene 0 and scene 2.
  c->phase.dialog148 = 0x20;
  frame();
  EXPECT_EQ(c->scene, 2);
  EXPECT_EQ(c->scene_window, 0x20);
}

TEST_P(M68CoreSlots, TrackedDialogEndsWhenItWaitsForTheMenu) {
  c->phase.phase = 5;
  rec().active[5] = 1;
  frame();
  game.window(0x30, "QOR");
  dialog_open(kM68RetShowTextDialog0102, 136);
  message(m68_dialog_created(0x30, 136));
  game.active = 0x30;
  rec().active[5] = 0;
  frame();
  ASSERT_EQ(c->scene, 20);
  call(kHookIsKeyPending, 1, 0x11E80000);  // another site: still drawing
  EXPECT_EQ(records_in_use(), 1);
  // The call's site decides: the same hook from another address left the record alone.
  call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  EXPECT_EQ(records_in_use(), 0) << "drawn and waiting: the game's own dialog shows";
  // No frame runs after the event, so the call itself must already have cleared the scene.
  EXPECT_EQ(c->scene, 0);
}

INSTANTIATE_TEST_SUITE_P(Editions, M68CoreSlots, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
