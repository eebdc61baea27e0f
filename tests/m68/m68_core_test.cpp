// The core's life cycle and routing over a recording scene table: the init, release and reset
// orders, the failure sentences, the order of window events and calls, presentation time and the
// backdrops handed to the dialog-like scenes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "m68/core/m68_call_sites.h"
#include "m68_core_rows.h"
#include "present/pres_advance.h"
#include "present/probe_tables.h"

namespace {

using M68CoreLife = M68CoreTest;

// Doubles as the table the other expectations are cut from. Numbers 2 and 6 are absent since no
// module is initialised for them: SceneCanvasNumbers shows canvas 2 as the intro's own and canvas
// 6 as the core's briefing canvas.
const std::vector<std::string> kInitLog = {"init 1",  "init 3",  "init 4",  "init 5",  "init 7",  "init 8",
                                           "init 9",  "init 10", "init 11", "init 12", "init 13", "init 14",
                                           "init 15", "init 16", "init 17", "init 18", "init 19"};

// Takes the log by value, so kInitLog stays intact. Only the text before the first space changes:
// "init 12" with "release" gives "release 12". Each line needs that space, otherwise find returns
// npos and the whole line is replaced.
std::vector<std::string> with(std::vector<std::string> log, const char* what) {
  for (std::string& line : log) line.replace(0, line.find(' '), what);
  return log;
}

TEST_P(M68CoreLife, InitOpensInitialisesEveryModuleInOrderAndEmptiesTheStatus) {
  EXPECT_STREQ(m68_status_text(edition()),
               atari() ? "The Atari ST files have not been located." : "The Amiga files have not been located.");
  // A null reason pointer is accepted here; the call further down passes a real one.
  EXPECT_EQ(m68_available(edition(), nullptr), 0);
  ASSERT_EQ(open(), 1) << m68_status_text(edition());
  // Init starts from a release of everything.
  std::vector<std::string> first = with(kInitLog, "release");
  first.insert(first.end(), kInitLog.begin(), kInitLog.end());
  EXPECT_EQ(rec().log, first);
  EXPECT_STREQ(m68_status_text(edition()), "");
  const char* reason = nullptr;
  EXPECT_EQ(m68_available(edition(), &reason), 1);
  // Compares the two addresses, not the characters: the reason handed out must be the status text
  // itself.
  EXPECT_EQ(reason, m68_status_text(edition()));
  EXPECT_EQ(c->briefing_canvas.width, 320);
  EXPECT_EQ(c->briefing_canvas.height, 200);
  // A second init releases everything first, in the init order.
  rec().log.clear();
  // The core is still open here, so this covers opening over live modules. The log has the same
  // shape as after the first open, because the leading releases run whether or not anything was
  // initialised.
  ASSERT_EQ(open(), 1);
  std::vector<std::string> expected = with(kInitLog, "release");
  expected.insert(expected.end(), kInitLog.begin(), kInitLog.end());
  EXPECT_EQ(rec().log, expected);
}

// The names and scene numbers run in parallel with kInitLog, so one index i picks the scene to
// fail, the words expected in the sentence and the length of the init log.
TEST_P(M68CoreLife, EachFailingModuleNamesItsSceneAndAllIsReleased) {
  const char* names[] = {"intro", "Birth images and palettes", "setup", "main map", "city screen",
                         "common dialogs", "production menu", "aerial city view", "Qorlexicon", "advisor reports",
                         "spaceship screen", "palace screen", "diplomatic audiences", "endings and newspaper",
                         "World reports", "remaining dialogs", "save and load menus"};
  const int32_t scenes[] = {1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
  for (size_t i = 0; i < std::size(scenes); ++i) {
    SCOPED_TRACE(names[i]);
    // The recorder notes an init before it reports the failure, so the failing scene is part of
    // the log as well.
    rec().fail_init = scenes[i];
    rec().log.clear();
    EXPECT_EQ(open(), 0);
    const std::string sentence = std::string("Cannot initialize the ") + (atari() ? "Atari ST " : "Amiga ") +
                                 names[i] + ". Scene resources may be incomplete or memory unavailable.";
    EXPECT_EQ(m68_status_text(edition()), sentence);
    EXPECT_EQ(m68_available(edition(), nullptr), 0);
    // After a failed open the core must not keep a pointer to the source.
    EXPECT_EQ(c->source, nullptr);
    // The release init starts from, the inits up to the failing one, then every release.
    const std::vector<std::string> releases = with(kInitLog, "release");
    std::vector<std::string> expected = releases;
    // The + 1 takes in the failing init. For i = 2, scene 4, the log is 17 releases, then init 1,
    // init 3 and init 4, then 17 releases again: 37 lines.
    expected.insert(expected.end(), kInitLog.begin(), kInitLog.begin() + static_cast<long>(i) + 1);
    expected.insert(expected.end(), releases.begin(), releases.end());
    EXPECT_EQ(rec().log, expected);
  }
}

// Records that keep a state: the core makes it zeroed before the init, which marks it with the
// scene number, and every later entry of the record is handed that state as its context.
template <int32_t S>
struct M68StatefulRow {
  static int32_t init(M68Edition*, void* state, const EditionSource*) {
    auto* words = static_cast<int32_t*>(state);
    // Looks at the first and the last of the four words, so a state cleared only in part is logged
    // as "dirty" and no longer matches the expected log.
    M68CoreRecorder::get().note(words[0] == 0 && words[3] == 0 ? "init" : "dirty", S);
    // The mark is written before the result is chosen, so even a state whose init fails carries
    // its scene number.
    words[0] = S;
    return M68CoreRecorder::get().fail_init == S ? 0 : 1;
  }
  // Reads the number back from the state rather than from S. A record handed another scene's state
  // would log that scene's number. The state must not be null here, while reset below logs -1 for
  // null.
  static void release(void* state) { M68CoreRecorder::get().note("release", static_cast<int32_t*>(state)[0]); }
  static void reset(void* state) {
    M68CoreRecorder::get().note("reset", state != nullptr ? static_cast<int32_t*>(state)[0] : -1);
  }
};
// The fold expression fills one row for each index, and each row has its own instantiation of
// M68StatefulRow. Rows 0, 2 and 6 are filled too, so a log equal to kInitLog also shows that the
// core does not call them.
template <size_t... I>
M68RecordingScenes m68_stateful_table(std::index_sequence<I...>) {
  M68RecordingScenes t;
  ((t.screens[I] = M68Screen{.name = "stateful",
                             .state_size = 4 * sizeof(int32_t),
                             .init = M68StatefulRow<static_cast<int32_t>(I)>::init,
                             .release = M68StatefulRow<static_cast<int32_t>(I)>::release,
                             .reset = M68StatefulRow<static_cast<int32_t>(I)>::reset}),
   ...);
  return t;
}

TEST_P(M68CoreLife, EveryScreenHasItsOwnStateAsTheContextOfItsEntriesFreedWithIt) {
  // Static, because the core is given only a pointer to the table inside it.
  static const M68RecordingScenes stateful = m68_stateful_table(std::make_index_sequence<kM68SceneCount>{});
  c->scenes = &stateful.table;
  rec().log.clear();
  ASSERT_EQ(open(), 1);
  // Nothing was made before, so the release that init starts from calls no record; each init marks its
  // own zeroed state.
  EXPECT_EQ(rec().log, kInitLog);
  for (const std::string& line : kInitLog) {
    // Skips the five characters of "init ", so "init 12" gives 12.
    const int32_t scene = std::stoi(line.substr(5));
    ASSERT_NE(c->states[scene], nullptr) << scene;
    EXPECT_EQ(*static_cast<int32_t*>(c->states[scene]), scene);
  }
  rec().log.clear();
  m68_reset(edition());
  // Not the init order: the map (5) comes first, and the intro (1) and the birth images (3) come
  // last.
  const std::vector<std::string> resets = {"reset 5",  "reset 7",  "reset 8",  "reset 9",  "reset 10", "reset 11",
                                           "reset 12", "reset 13", "reset 14", "reset 15", "reset 16", "reset 17",
                                           "reset 18", "reset 19", "reset 1",  "reset 3"};
  EXPECT_EQ(rec().log, resets);
  rec().log.clear();
  m68_release(edition());
  EXPECT_EQ(rec().log, with(kInitLog, "release"));
  for (void* state : c->states) EXPECT_EQ(state, nullptr);
  // A failing init's state is freed at once (the leak check of the run sees one that is not); the
  // states made before it go with the release.
  rec().fail_init = kM68SceneAdvisors;
  rec().log.clear();
  EXPECT_EQ(open(), 0);
  std::vector<std::string> expected(kInitLog.begin(), kInitLog.begin() + 10);
  const std::vector<std::string> released = with(std::vector<std::string>(kInitLog.begin(), kInitLog.begin() + 9),
                                                 "release");
  expected.insert(expected.end(), released.begin(), released.end());
  EXPECT_EQ(rec().log, expected);
  for (void* state : c->states) EXPECT_EQ(state, nullptr);
  // Puts the usual recording table back, so that whatever uses the core after this test does not
  // run over the stateful rows.
  c->scenes = &m68_recording_scenes();
}

// The title menu is laid out after the last module's init, so a failure there must undo all the
// modules. The log is 17 releases, 17 inits and 17 releases, 51 lines in all.
TEST_P(M68CoreLife, TitleListThatCannotBeLaidOutFailsLastAfterEveryScene) {
  EditionFiles files = m68_core_files(GetParam());
  if (atari()) {
    M68AtariEdition st;
    st.put_image(420510, AmigaBytes{'x', 0});  // the title menu's string: no whole line
    files = st.all();
  } else {
    M68AmigaEdition amiga;
    amiga.put_string(113, 10178, "");
    files = amiga.all();
  }
  reader.files = files;
  EXPECT_EQ(open(), 0);
  EXPECT_EQ(std::string(m68_status_text(edition())),
            std::string("Cannot initialize the ") + (atari() ? "Atari ST" : "Amiga") +
                " title menu. Scene resources may be incomplete or memory unavailable.");
  const std::vector<std::string> releases = with(kInitLog, "release");
  std::vector<std::string> expected = releases;
  expected.insert(expected.end(), kInitLog.begin(), kInitLog.end());
  expected.insert(expected.end(), releases.begin(), releases.end());
  EXPECT_EQ(rec().log, expected);
  EXPECT_EQ(c->source, nullptr);
  // The briefing canvas belongs to the core and not to a scene, so no line of the log covers it;
  // its pixels are checked directly.
  EXPECT_EQ(c->briefing_canvas.pixels, nullptr);
}

// The opening release still runs, but the source fails before the first init. The status must then
// keep the source's own message, which names the file, and not be overwritten by the core's
// sentence about a module.
TEST_P(M68CoreLife, FailedOpenKeepsTheSourcesReason) {
  reader.files.erase(atari() ? "game.prg" : "game");
  EXPECT_EQ(open(), 0);
  EXPECT_EQ(rec().log, with(kInitLog, "release")) << "no module is initialised without a source";
  const std::string text = m68_status_text(edition());
  EXPECT_EQ(text.find("Cannot initialize"), std::string::npos);
  EXPECT_NE(text.find("game"), std::string::npos) << text;
}

TEST_P(M68CoreLife, ResetOrderAndStartValues) {
  ASSERT_EQ(open(), 1);
  // Every field checked below for a fixed value, apart from the three that this test does not set,
  // is first moved away from it, so the reset itself has to bring it back.
  c->scene = 7;
  c->title_highlight = 3;
  c->load_hold = c->briefing_hold = 1;
  c->phase.phase = 5;
  rec().log.clear();
  m68_reset(edition());
  // "forget 5" must follow directly on the map's reset and comes before the other scenes are
  // reset.
  EXPECT_EQ(rec().log, (std::vector<std::string>{"reset 5", "forget 5", "reset 7", "reset 8", "reset 9", "reset 10",
                                                 "reset 11", "reset 12", "reset 13", "reset 14", "reset 15",
                                                 "reset 16", "reset 17", "reset 18", "reset 19", "reset 1",
                                                 "reset 3"}));
  EXPECT_EQ(c->scene, 0);
  EXPECT_EQ(c->title_highlight, 0);
  // This start value and the next are not zero, so merely clearing the record would not be a
  // correct reset.
  EXPECT_EQ(c->title_seen_selection, -2);
  EXPECT_EQ(c->setup_drawn_blink, -1);
  EXPECT_EQ(c->load_hold, 0);
  EXPECT_EQ(c->briefing_hold, 0);
  EXPECT_EQ(c->phase.phase, 0);
  EXPECT_EQ(c->scene_changed, 1);
  EXPECT_NE(c->source, nullptr) << "a reset keeps the source";
}

TEST_P(M68CoreLife, WindowEventsReachTheModulesInOrderInPresentationTime) {
  ASSERT_EQ(open(), 1);
  rec().log.clear();
  // The event goes to the map, the city and scenes 8 to 18. The intro, the birth images, the setup
  // and the save menus (1, 3, 4 and 19) get none.
  message(m68_window_event(kWinEvShown, 0x20));
  EXPECT_EQ(rec().log, (std::vector<std::string>{"message 5", "message 7", "message 8", "message 9", "message 10",
                                                 "message 11", "message 12", "message 13", "message 14",
                                                 "message 15", "message 16", "message 17", "message 18"}));
  // On the presentations' own clock the modules see the host's time, never the core's.
  pres_set_timing(1, 0);
  // The two clock readings enclose both deliveries, so a time taken from the host's clock must lie
  // between them.
  const uint64_t before = host_clock_us();
  WindowEvent e = m68_window_event(kWinEvShown, 0x20);
  // The event and the call below both carry the stamp 5. A module handed that stamp would fall
  // below "before" once the host's clock has passed 5.
  e.virtual_us = 5;
  message(e);
  const CallEvent call = m68_call(kHookMenuZ, 1, kM68RetShowTextDialog0130, 5);
  m68_on_call(edition(), &call);
  const uint64_t after = host_clock_us();
  // The timing is set through a global function, so it is put back before the checks.
  pres_set_timing(0, 0);
  for (int32_t s : {5, 8, 18}) {
    EXPECT_GE(rec().times[s], before) << s;
    EXPECT_LE(rec().times[s], after) << s;
  }
}

TEST_P(M68CoreLife, CallsReachBirthFirstThenTheDialogsTrackerMapAndCity) {
  ASSERT_EQ(open(), 1);
  rec().log.clear();
  // The order is 3, then 8 to 19, then 5 and 7. The intro (1) and the setup (4) are not told of
  // calls.
  call(kHookDrawUnitStackList, 2, 0x11C032A4);
  EXPECT_EQ(rec().log, (std::vector<std::string>{"call 3", "call 8", "call 9", "call 10", "call 11", "call 12",
                                                 "call 13", "call 14", "call 15", "call 16", "call 17", "call 18",
                                                 "call 19", "call 5", "call 7"}));
}

TEST_P(M68CoreLife, LeaderAudienceTextOnAnInactiveMapGivesDiplomacyNoBackdrop) {
  ASSERT_EQ(open(), 1);
  c->phase.phase = 5;
  rec().active[8] = 1;  // the common dialogs are shown
  // The frame makes scene 8 the current one, which is the state the first call meets.
  frame();
  ASSERT_EQ(c->scene, 8);
  call(kHookShowTextDialog, 1, kM68RetRequestLeaderAudience21EF);
  EXPECT_EQ(rec().backdrops[15], nullptr);
  // The same call still hands the shown dialog's canvas to these scenes, so only diplomacy (15) is
  // refused it. The scenes of the next line get no backdrop in either case.
  for (int32_t s : {8, 9, 11, 12, 16, 17, 18}) EXPECT_EQ(rec().backdrops[s], &canvases[8]) << s;
  for (int32_t s : {3, 10, 13, 14, 19, 5, 7}) EXPECT_EQ(rec().backdrops[s], nullptr) << s;
  // With the map active the audience stands on the map.
  rec().active[5] = 1;
  call(kHookShowTextDialog, 1, kM68RetRequestLeaderAudience21EF);
  EXPECT_EQ(rec().backdrops[15], &canvases[5]);
}

TEST_P(M68CoreLife, CityNamePromptStandsOnTheCityScreen) {
  ASSERT_EQ(open(), 1);
  c->phase.phase = 5;
  // With both the map and the city active the city wins. Once the city is inactive, the same call
  // falls back to the map. The prompt belongs to the common dialogs, scene 8.
  rec().active[5] = rec().active[7] = 1;
  call(kHookPromptCityName, 1, 0);
  EXPECT_EQ(rec().backdrops[8], &canvases[7]);
  rec().active[7] = 0;
  call(kHookPromptCityName, 1, 0);
  EXPECT_EQ(rec().backdrops[8], &canvases[5]);
}

TEST_P(M68CoreLife, SceneCanvasNumbers) {
  ASSERT_EQ(open(), 1);
  // Numbers on both sides of the valid range give null instead of reading outside the table.
  for (int32_t n : {0, 21, -1}) EXPECT_EQ(m68_scene_canvas(edition(), n), nullptr) << n;
  EXPECT_EQ(m68_scene_canvas(edition(), 12), nullptr) << "advisor reports not shown";
  EXPECT_EQ(m68_scene_canvas(edition(), 2), &canvases[1]) << "the title menu is the intro's canvas";
  EXPECT_EQ(m68_scene_canvas(edition(), 6), &c->briefing_canvas);
  // The intro's canvas is marked full screen as soon as the core is open, before any frame.
  EXPECT_EQ(m68_scene_canvas(edition(), 1)->full_screen, 1u);
  // Number 12 gave null above; it takes both the active scene and a frame to make its canvas
  // available.
  rec().active[12] = 1;
  frame();
  EXPECT_EQ(m68_scene_canvas(edition(), 12), &canvases[12]);
}

TEST(M68SceneCalls, TheNamedRows) {
  const int32_t rows[] = {3,   8,   9,   11,  12,  13,  14,  16,  17,  19,  32,  40,  56,  58,  59,  71,  106, 114,
                          115, 118, 131, 137, 144, 146, 148, 152, 155, 156, 157, 158, 159, 186, 195, 196, 229, 230};
  int32_t count = 0;
  // The count and the loop below work as a pair: 36 hooks answer 1 in all, and each of the 36
  // distinct listed rows answers 1, so no other hook can. Adding a hook to the routing means
  // adding its row here.
  for (uint16_t hook = 0; hook < kProbeHookCount; ++hook) count += m68_is_scene_call(hook);
  EXPECT_EQ(count, static_cast<int32_t>(std::size(rows)));
  for (int32_t row : rows) EXPECT_EQ(m68_is_scene_call(static_cast<uint16_t>(row)), 1) << row;
}

// Each TEST_P above runs once for the Amiga and once for the Atari ST, with atari() choosing the
// expectations that differ. The scene call test has no edition and runs once.
INSTANTIATE_TEST_SUITE_P(Editions, M68CoreLife, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
