// The Birth driver fed with the game's three calls (SeekSequence at 11E0:01AA, SetGameCursor at
// 11E0:094E, DestroySequencePlayer at 11E0:01E8) and a recorded DOS Birth state: its states and
// counters, its stops and their reasons, its pacing and diagnostics line; and the Birth surface it
// composes: what each change dirties, a covered movie window, nothing while not shown.
#include <cstring>
#include <string>

#include "bs_birth_fixture.h"
#include "dos/dos_routines.h"
#include "present/birth/bs_driver.h"
#include "present/compose/pres_listeners.h"
#include "present/pres_controller.h"
#include "present/probe.h"
#include "support/dos_birth_recorder.h"

namespace {

// One state shared by the recorder below and the tests: a test sets it and the driver reads it
// through the hook. As a function's static it outlives a test, so SetUp puts it back to its
// default.
DosBirthState& bsd_dos() {
  static DosBirthState state;
  return state;
}

// Installed as dos_routines.mux_birth_state. It records the step bsd_dos holds into the caller's
// buffer and answers that step's kind, so no DOS engine has to run.
int32_t bsd_birth_state(uint8_t* out32) {
  dos_birth_record(bsd_dos(), out32);
  return bsd_dos().kind;
}

class BsDriverTest : public BsBirthTest {
 protected:
  static constexpr uint16_t kArgs = 0xE000;

  void SetUp() override {
    // The base comes first: it opens the store and makes the window that build needs. dos_routines
    // is copied before its hook is replaced, so that TearDown can put it back whole.
    BsBirthTest::SetUp();
    saved_dos_ = dos_routines;
    dos_routines.mux_birth_state = &bsd_birth_state;
    bsd_dos() = DosBirthState{};
    bs_reset();
    bs_set_enabled(1);
    build(GameRules::birth_shape(1000));
  }
  void TearDown() override {
    // The driver lets go of its replica while the store is still open; the base's TearDown closes
    // the store.
    bs_reset();
    bs_set_enabled(0);
    dos_routines = saved_dos_;
    BsBirthTest::TearDown();
  }

  // Lays the player's far pointer and the 32-bit frame 1000 in the machine's memory before the
  // event, which points at them instead of carrying them. A seek takes its start frame from there,
  // so the driver stands at 999 just after it. Phase 1 is the entry to the routine, phase 2 the
  // exit.
  void call(uint16_t hook, uint32_t return_address, uint8_t phase = 1) {
    vm_write32(vm_far(kVmDataSelector, kArgs), machine_.player);
    vm_write32(vm_far(kVmDataSelector, kArgs + 4), 1000);
    CallEvent e{};
    e.hook = hook;
    e.phase = phase;
    e.far = 1;
    e.return_address = return_address;
    e.site = -1;
    e.args = vm_far(kVmDataSelector, kArgs);
    bs_on_call(e);
  }
  // The hook number is not enough to know the Birth's call. The return address tells it from the
  // intro's use of the same routine, which returns to 0x11E00889 for a seek.
  void seek() { call(82, 0x11E001AA); }
  void skip() { call(69, 0x11E0094E); }
  void end() { call(84, 0x11E001E8); }
  // An advance with the DOS engine at this step.
  void advance(int32_t kind, int32_t k = 1, uint32_t dos_frame = 0) {
    // Set before bs_advance, because the driver asks for the step through the hook. k counts from
    // 1: kBsDosPic with 3 leads to picture 130, kBsDosText with 2 to caption 2.
    bsd_dos() = DosBirthState{kind, k, 0, 10, dos_frame};
    bs_advance(0);
  }
  static std::string state_name() {
    // Indexed by the driver's state value, so the names must keep the order of its states.
    static const char* const names[] = {"off", "start", "on", "hold", "done"};
    return names[bs_driver().state];
  }
  static uint32_t surface_pixel(int32_t x, int32_t y) {
    const Surface* s = bs_surface();
    return s->pixels[y * s->width + x];
  }

  DosRoutines saved_dos_;
};

// Each string is played from a reset. In "sakea" the seek gives start, the advance shows the
// surface (on), the skip holds it, the end makes it done but still shown, and the last advance
// turns it off. That last advance is not counted, so advances stays 1.
TEST_F(BsDriverTest, TheStateTable) {
  struct Case {
    const char* events;  // s seek, k skip, e end, a advance at scene 1's picture, n advance without a DOS Birth
    const char* state;
    int32_t shown;
    uint32_t starts, shows, advances;
  };
  // A skip or an end before the first show goes straight to off, since there is no picture to keep
  // up. An advance while held still counts ("saka" has 2), and a second seek starts anew and hides
  // the surface until the next advance.
  const Case cases[] = {
      {"s", "start", 0, 1, 0, 0},    {"sn", "start", 0, 1, 0, 0},  {"snnn", "start", 0, 1, 0, 0},
      {"sa", "on", 1, 1, 1, 1},      {"sk", "off", 0, 1, 0, 0},    {"se", "off", 0, 1, 0, 0},
      {"sak", "hold", 1, 1, 1, 1},   {"sakk", "hold", 1, 1, 1, 1}, {"saka", "hold", 1, 1, 1, 2},
      {"sake", "done", 1, 1, 1, 1},  {"sakea", "off", 0, 1, 1, 1}, {"saea", "off", 0, 1, 1, 1},
      {"sas", "start", 0, 2, 1, 1},  {"sasa", "on", 1, 2, 2, 2},   {"k", "off", 0, 0, 0, 0},
      {"e", "off", 0, 0, 0, 0},      {"a", "off", 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Clears the counters, so the numbers of a case are its own, but keeps the driver enabled: the
    // seeks below still count without another bs_set_enabled.
    bs_reset();
    for (const char* e = c.events; *e != 0; ++e) {
      if (*e == 's') seek();
      if (*e == 'k') skip();
      if (*e == 'e') end();
      if (*e == 'a') advance(kBsDosPic);
      if (*e == 'n') advance(kBsDosNone);
    }
    const BirthDriver& d = bs_driver();
    EXPECT_EQ(state_name(), c.state) << c.events;
    EXPECT_EQ(bs_shown(), c.shown) << c.events;
    EXPECT_EQ(bs_running(), std::string(c.state) != "off" && std::string(c.state) != "done") << c.events;
    EXPECT_EQ(d.starts, c.starts) << c.events;
    EXPECT_EQ(d.shows, c.shows) << c.events;
    EXPECT_EQ(d.advances, c.advances) << c.events;
    // Leaving by a skip or an end is the normal way out and counts neither as an off nor as a
    // fail.
    EXPECT_EQ(d.offs + d.fails, 0u) << c.events << ": " << d.last_reason;
    // In state done the driver no longer runs but keeps its replica, because the surface stays up
    // until the next advance.
    EXPECT_EQ(d.slot.replica != nullptr, std::string(c.state) != "off") << c.events;
  }
}

TEST_F(BsDriverTest, OnlyTheWatchedCallsOnEntryCount) {
  call(82, 0x11E00889);
  // The right return address, but on the way out of the routine; counting it too would start the
  // Birth twice for one call.
  call(82, 0x11E001AA, 2);
  EXPECT_EQ(bs_driver().starts, 0u) << "the intro's seek and an exit event";
  seek();
  advance(kBsDosPic);
  call(69, 0x11E008D7);
  call(84, 0x11E00114);
  EXPECT_EQ(state_name(), "on") << "the intro's cursor and its player's end";
  // Reading the change also clears it, so the one show is reported once.
  EXPECT_EQ(bs_take_shown_changed(), 1);
  EXPECT_EQ(bs_take_shown_changed(), 0);
}

TEST_F(BsDriverTest, NotEnabledCountsNothing) {
  bs_set_enabled(0);
  seek();
  advance(kBsDosPic);
  EXPECT_EQ(state_name(), "off");
  // The diagnostics line leaves out last_reason while there is none.
  EXPECT_STREQ(bs_diag_text(), "bs enabled 0 starts 0 offs 0 shows 0 advances 0 fails 0 state off f 0");
}

TEST_F(BsDriverTest, StartFailuresStopWithTheirReasons) {
  struct Case {
    const char* what;
    std::function<void()> edit;
    const char* reason;
  };
  std::vector<GameRules::MovieEntry> seven = GameRules::birth_shape(1000);
  // Walks back from the end to the last swap. The decrement inside the condition lets the unsigned
  // index stop after item 0 without wrapping.
  for (size_t i = seven.size(); i-- > 0;)
    if (seven[i].kind == 9) {
      // An item of kind 5 takes the swap's place, so the item count stays as it was and the number
      // of swaps alone is wrong.
      seven[i] = GameRules::MovieEntry{5, {0, 0, 0, 0}, seven[i].start, seven[i].start, {3, 18, 0, 0}};
      break;
    }
  const Case cases[] = {
      {"the store closed", [] { bs_assets_close(); }, "the Windows Birth's store is not open (bs_assets)"},
      {"16 colours", [] { gg_write16(gg::g_is16ColorDisplay, 0, 1); }, "not the 256-colour path (BRIEF-bs.md 3.5)"},
      {"seven swaps", [&] { build(seven); }, "not eight SwapAndShow items and 44 texts"},
  };
  for (const Case& c : cases) {
    bs_reset();
    // The edits change the shared machine, so the script is built again for every case, before the
    // edit.
    build(GameRules::birth_shape(1000));
    c.edit();
    seek();
    // The advance after the seek must not try the start again: starts and offs both stay at 1.
    advance(kBsDosPic);
    EXPECT_EQ(state_name(), "off") << c.what;
    EXPECT_EQ(bs_driver().starts, 1u) << c.what;
    EXPECT_EQ(bs_driver().offs, 1u) << c.what;
    EXPECT_STREQ(bs_driver().last_reason, c.reason) << c.what;
    if (bs_assets_status() != kBsOpen) ASSERT_EQ(bs_assets_open(), 0);
  }
  // These are the counts of the last case alone, because of the reset at the top of the loop.
  EXPECT_STREQ(bs_diag_text(),
               "bs enabled 1 starts 1 offs 1 shows 0 advances 0 fails 0 state off f 0 last_reason not eight "
               "SwapAndShow items and 44 texts");
}

TEST_F(BsDriverTest, TheDosBirthPacesTheReplica) {
  seek();
  // One frame before the seek's 1000: nothing has been stepped yet.
  EXPECT_EQ(bs_driver().frame, 999);
  advance(kBsDosPre);
  EXPECT_EQ(bs_driver().frame, 1001);
  ASSERT_EQ(state_name(), "on");
  EXPECT_EQ(bs_driver().slot.replica->shown_picture, 128);
  // The replica runs through the frames in between up to 1017, where caption 2 appears.
  advance(kBsDosText, 2);
  EXPECT_EQ(bs_driver().frame, 1017);
  ASSERT_EQ(state_name(), "on") << bs_driver().last_reason;
  EXPECT_EQ(bs_driver().slot.replica->shown_caption, 2);
  // A DOS step that lies earlier leaves the replica where it is; it cannot be run backwards.
  advance(kBsDosText, 1);
  EXPECT_EQ(bs_driver().frame, 1017) << "never back";
  advance(kBsDosAbandoned);
  EXPECT_EQ(bs_driver().frame, 1017) << "abandoned keeps the frame";
  advance(kBsDosPic, 3);
  ASSERT_EQ(state_name(), "on") << bs_driver().last_reason;
  EXPECT_EQ(bs_driver().slot.replica->shown_picture, 130);
  // All five advances count, also the two that did not move the frame, while the surface came up
  // once.
  EXPECT_STREQ(bs_diag_text(), "bs enabled 1 starts 1 offs 0 shows 1 advances 5 fails 0 state on f 1128");
}

TEST_F(BsDriverTest, AFailureWhileSteppingStopsWithTheReplicasMessage) {
  std::vector<GameRules::MovieEntry> s = GameRules::birth_shape(1000);
  for (GameRules::MovieEntry& e : s)
    if (e.kind == 7 && e.param[1] == 2) e.param[3] = 0;  // caption 2 in colour 10, which the game never set
  build(s);
  seek();
  advance(kBsDosText, 1);
  EXPECT_EQ(state_name(), "on");
  // The DOS step asks for caption 3, but the replica passes each frame on the way and fails at
  // 1017, where caption 2 starts.
  advance(kBsDosText, 3);
  EXPECT_EQ(state_name(), "off");
  EXPECT_EQ(bs_shown(), 0);
  // A failure while stepping counts in fails; a refused start counts in offs.
  EXPECT_EQ(bs_driver().fails, 1u);
  EXPECT_STREQ(bs_driver().last_reason,
               "GetColorIndexRGB of colour 10 (uninitialised, findings V1) (10, 0) at frame 1017 item 6");
}

TEST_F(BsDriverTest, ASkipHoldsTheSurfaceUnstepped) {
  seek();
  advance(kBsDosPic);
  skip();
  advance(kBsDosText, 3);
  EXPECT_EQ(state_name(), "hold");
  // The frame reached by the picture step before the skip; neither text step moves it on.
  EXPECT_EQ(bs_driver().frame, 1008);
  ASSERT_NE(bs_surface(), nullptr);
  // A single pixel of the game's screen, with a damage rectangle whose right and bottom edges are
  // exclusive. Index 7 is the light grey of the system's fixed colours, hence 0xC0C0C0 below.
  screen_at(2, 2) = 7;
  const Rect damage{2, 2, 3, 3};
  bs_note_damage(&damage);
  advance(kBsDosText, 3);
  EXPECT_EQ(bs_driver().frame, 1008);
  EXPECT_EQ(surface_pixel(2, 2), 0xC0C0C0u) << "recomposed from the game's screen";
  end();
  EXPECT_NE(bs_surface(), nullptr) << "shown until the next advance";
  advance(kBsDosText, 3);
  EXPECT_EQ(bs_surface(), nullptr);
}

TEST_F(BsDriverTest, WhatEachChangeDirties) {
  Rect d{};
  EXPECT_EQ(bs_surface_with_damage(&d), nullptr) << "not shown";
  EXPECT_TRUE(host_rect_empty(&d));
  seek();
  advance(kBsDosFadeIn, 1, 3);
  ASSERT_NE(bs_surface_with_damage(&d), nullptr);
  EXPECT_TRUE(d.x0 == 0 && d.y0 == 0 && d.x1 == 640 && d.y1 == 480) << "a new surface is whole";

  // A marker no real change would give. It must come through the second advance at the same DOS
  // step unchanged, neither cleared nor enlarged.
  bs_surface()->dirty = Rect{5, 6, 7, 8};
  advance(kBsDosFadeIn, 1, 3);
  d = bs_surface()->dirty;
  EXPECT_TRUE(d.x0 == 5 && d.y0 == 6 && d.x1 == 7 && d.y1 == 8) << "nothing new keeps the dirty rectangle";

  // Taking the damage empties it, so the next check sees what the next advance adds and nothing
  // older.
  bs_surface_with_damage(&d);
  // DOS frame 6 instead of 3 gives another fade level. That changes palette colours, which may be
  // used anywhere, so the whole 640 x 480 is dirty.
  advance(kBsDosFadeIn, 1, 6);
  bs_surface_with_damage(&d);
  EXPECT_TRUE(d.x0 == 0 && d.y0 == 0 && d.x1 == 640 && d.y1 == 480) << "a fade step";

  advance(kBsDosFadeIn, 1, 10);
  EXPECT_EQ(bs_driver().frame, 1009);
  bs_surface_with_damage(&d);
  // The fade is over at 1009, so the palette stands still and the text dirties its window alone:
  // (64, 40) to (576, 360).
  advance(kBsDosText, 1);
  bs_surface_with_damage(&d);
  EXPECT_TRUE(d.x0 == kWindowX && d.y0 == kWindowY && d.x1 == kWindowX + 512 && d.y1 == kWindowY + 320)
      << "new text: the movie window " << d.x0 << "," << d.y0 << "," << d.x1 << "," << d.y1;

  // Outside the movie window and at an unchanged DOS step, so the rectangle comes back exactly as
  // noted.
  const Rect damage{600, 400, 610, 420};
  bs_note_damage(&damage);
  advance(kBsDosText, 1);
  bs_surface_with_damage(&d);
  EXPECT_TRUE(d.x0 == 600 && d.y0 == 400 && d.x1 == 610 && d.y1 == 420) << "the game's screen damage";
}

TEST_F(BsDriverTest, ACoveredPartShowsTheGamesScreen) {
  const uint16_t cover = create("BsMovie", "", kWsPopup | kWsVisible, 100, 60, 50, 50);
  ASSERT_NE(cover, 0);
  // After the second window is made, so the screen holds colour 3 under it as well.
  clear_screen(3);
  seek();
  advance(kBsDosPic);
  const BirthReplica& r = *bs_driver().slot.replica;
  const auto through = [&](uint8_t index) {
    const uint8_t* c = bs_driver().surface.composed + 3 * index;
    return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
  };
  EXPECT_EQ(surface_pixel(110, 70), through(3)) << "under the covering window";
  // Screen (70, 45) less the window's corner (64, 40) is the movie's (6, 5), thus 5 * 512 + 6.
  EXPECT_EQ(surface_pixel(70, 45), through(r.pixels[5 * 512 + 6])) << "the movie's own";
  // Without this the line above could pass on a picture pixel that happens to look like the
  // screen's colour 3.
  EXPECT_NE(surface_pixel(70, 45), through(3));
  EXPECT_EQ(surface_pixel(10, 10), through(3)) << "outside the movie window";
}

TEST_F(BsDriverTest, TheWindowsPresentationShowsTheBirthSurfaceWhileItIsShown) {
  const char* reason = nullptr;
  EXPECT_EQ(pres_birth_unavailable(0, &reason), 0);
  EXPECT_FALSE(bs_driver().enabled);
  EXPECT_EQ(pres_birth_unavailable(1, &reason), -1) << "no dos style in this run";
  EXPECT_TRUE(bs_driver().enabled) << "the wish goes to the driver either way";
  seek();
  // The seek alone shows nothing, so the windows presentation still follows the core's frames; it
  // stops doing so once the Birth surface is up.
  EXPECT_EQ(pres_windows_ops.follows_core_frames(pres_windows_ops.context), 1);
  advance(kBsDosPic);
  ASSERT_NE(bs_surface(), nullptr);
  EXPECT_EQ(pres_windows_ops.follows_core_frames(pres_windows_ops.context), 0);
  EXPECT_EQ(pres_windows_ops.surface(pres_windows_ops.context), bs_surface());
  Rect d{};
  EXPECT_EQ(pres_windows_ops.surface_with_damage(pres_windows_ops.context, &d), bs_surface());
  EXPECT_EQ(d.x1, 640);
  EXPECT_TRUE(host_rect_empty(&bs_surface()->dirty)) << "handed out and cleared";
  skip();
  end();
  advance(kBsDosPic);
  // bs_surface() is null again here, so this asks the presentation for a surface of its own in its
  // place.
  EXPECT_NE(pres_windows_ops.surface(pres_windows_ops.context), bs_surface());
  EXPECT_EQ(pres_windows_ops.follows_core_frames(pres_windows_ops.context), 1);
}

TEST_F(BsDriverTest, TheComposedPaletteTakesTheReplicasColoursUpToItsCaptions) {
  seek();
  advance(kBsDosPic);
  ASSERT_EQ(state_name(), "on");
  auto* r = const_cast<BirthReplica*>(bs_driver().slot.replica);
  const uint8_t* map = bs_driver().slot.index_map;
  // The entries on both sides of the two limits: the composed palette takes the replica's colours
  // up to 223 before the first caption and up to 225 from then on. Above the limit the game's
  // screen palette stays.
  for (int32_t i : {223, 224, 225, 226}) {
    std::memset(r->screen_palette + 3 * map[i], 0x21, 3);
    std::memset(r->game_palette + 4 * i, 0x21, 3);  // and so at every realisation
  }
  const auto composed = [&](int32_t i) { return bs_driver().surface.composed[3 * map[i]]; };
  const auto screen = [&](int32_t i) { return w16_screen_palette()[3 * map[i]]; };
  const Rect damage{0, 0, 1, 1};
  // The next advance repeats the same DOS step. The noted damage makes the driver compose again
  // and pick up the planted colours.
  bs_note_damage(&damage);
  advance(kBsDosPic);
  EXPECT_EQ(composed(223), 0x21);
  EXPECT_EQ(composed(224), screen(224)) << "before the first caption";
  // Shows that the screen's own colour is not 0x21, or the check before it would prove nothing.
  EXPECT_NE(screen(224), 0x21);
  advance(kBsDosText, 1);
  EXPECT_EQ(composed(224), 0x21);
  EXPECT_EQ(composed(225), 0x21);
  EXPECT_EQ(composed(226), screen(226));
}

// While the driver runs the dos presentation hears AdvanceMovie under the own clock though the
// windows style is shown; before the start and after the end it does not.
int32_t bsd_movie_calls = 0;
// Counts calls of hook 86 and passes over others; both test presentations share the counter.
void bsd_dos_on_call(void*, const CallEvent* e) { bsd_movie_calls += e->hook == 86; }

TEST_F(BsDriverTest, AdvanceMovieReachesTheDosPresentationOnlyWhileTheDriverRuns) {
  static constexpr PresentationOps dos_ops{
      .name = "dos", .on_call = bsd_dos_on_call, .listens_when_hidden = 1, .draws_birth_sequence = 1};
  static constexpr PresentationOps amiga_ops{.name = "amiga", .on_call = bsd_dos_on_call};
  pres_controller_clear();
  pres_ctl.registry[kKindWindows] = &pres_windows_ops;
  pres_ctl.registry[kKindDos] = &dos_ops;
  pres_ctl.registry[kKindAmiga] = &amiga_ops;
  pres_ctl.own_clock = 1;
  CallEvent movie{};
  movie.hook = 86;
  movie.phase = 1;
  const auto heard = [&](const PresentationOps& ops) {
    bsd_movie_calls = 0;
    // The cast is needed because the operations are constexpr and the filter takes a plain
    // pointer.
    pres_filter_call(const_cast<PresentationOps*>(&ops), movie);
    return bsd_movie_calls;
  };
  EXPECT_EQ(heard(dos_ops), 0);
  seek();
  ASSERT_EQ(bs_running(), 1);
  EXPECT_EQ(heard(dos_ops), 1);
  // The amiga operations set neither listens_when_hidden nor draws_birth_sequence, so they hear
  // nothing even while the driver runs.
  EXPECT_EQ(heard(amiga_ops), 0);
  end();
  EXPECT_EQ(heard(dos_ops), 0);
  // Takes the test's styles out of the registry, so that a later test does not find a dos style
  // there.
  pres_controller_clear();
}

}  // namespace
