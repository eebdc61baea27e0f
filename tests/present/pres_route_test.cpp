// Input routing and the saved-game screens over fake neighbours: the DOS engine's multiplexer and
// picker, the 68000 editions, the SNES machine, the Modern startup and the zoom layer each write
// events tagged with who made them (x), and record what they were asked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dos/dos_routines.h"
#include "host/host_translate.h"
#include "m68/m68_routines.h"
#include "modern/modern_routines.h"
#include "pres_fixture.h"
#include "present/core_reentry.h"
#include "present/pres_route.h"
#include "snes/snes_routines.h"
#include "zoom/zoom_routines.h"

namespace {

// Who made an event: its x.
enum Tag : int16_t { kDosTag = 1, kZoomTag = 4, kAmigaTag = 5, kAtariTag = 6, kSnesTag = 7, kModernTag = 8 };

// The virtual key is also used as the scan code, and x, y and the buttons stay 0 unless a test
// sets them.
InputEvent event(uint16_t kind, uint16_t vk = 0, uint8_t target = 0, uint16_t character = 0) {
  InputEvent e{};
  e.kind = kind;
  e.vk = vk;
  e.scan = vk;
  e.character = character;
  e.target = target;
  return e;
}

// The records the route tests install (below the fakes they answer from).
const PresentationOps* route_record_of(int32_t kind);

// The neighbours' fakes. Each translator writes one key down tagged with its maker; a wanting
// translator answers for the keys in its wants list.
struct Neighbours {
  static inline std::vector<std::string> calls;
  static inline std::vector<DosPickerCommand> commands;
  // picker_answer is handed back unchanged by the picker's fake: 0 goes on, 1 means a name was
  // chosen and -1 ends the screen.
  static inline int32_t dos_wants = 0, dos_pending = 0, picker_shown = 1, picker_scale = 1, picker_answer = 0;
  static inline int32_t amiga_wants = 0, modern_wants = 0, amiga_key = 0;  // amiga_key: a vk its screen holds
  // Index 1 is DOS, 2 Amiga, 3 Atari, 4 SNES and 5 Modern. The value is the state a screen will
  // open for: 1 for start mode 0 and 2 for mode 1.
  static inline int32_t states[6] = {};  // the saved-game state of each screen, by screen number
  static inline int32_t snes_wanted = 1;
  static inline uint16_t amiga_release = 0;  // a key whose release the Amiga translates into itself

  // Writes nothing when there is no room. The event is a key down, so it also counts as one for
  // the title screens when it is copied out.
  static int32_t one(InputEvent* out, int32_t capacity, int16_t tag) {
    if (capacity < 1) return 0;
    out[0] = event(kInputKeyDown, 'Q');
    out[0].x = tag;
    return 1;
  }
  Neighbours() {
    calls.clear();
    commands.clear();
    dos_wants = dos_pending = amiga_wants = modern_wants = amiga_key = 0;
    picker_shown = 1;
    picker_scale = 1;
    picker_answer = 0;
    std::memset(states, 0, sizeof states);
    snes_wanted = 1;
    amiga_release = 0;
    dos_routines.mux_input_wanted = [](const InputEvent*) { return dos_wants; };
    dos_routines.mux_input_translate = [](const InputEvent*, InputEvent* out, int32_t c) { return one(out, c, kDosTag); };
    dos_routines.mux_input_pending = [](InputEvent* out, int32_t c, uint64_t) {
      // A negative count is passed on as it is, so the router itself has to treat it as no input.
      if (dos_pending < 0) return dos_pending;
      // Writes no more than the capacity but reports the full count.
      for (int32_t i = 0; i < dos_pending && i < c; ++i) one(out + i, 1, kDosTag);
      return dos_pending;
    };
    dos_routines.mux_title_tick = [] { calls.emplace_back("title"); };
    dos_routines.mux_saves_input = [](const DosPickerCommand* c, char* name) {
      commands.push_back(*c);
      // Ten bytes are the nine characters and their terminating zero, which fit the 13-byte name
      // buffers the tests pass.
      if (picker_answer == 1) std::memcpy(name, "GAME1.SVE", 10);
      return picker_answer;
    };
    dos_routines.mux_saves_shown = [] { return picker_shown; };
    dos_routines.mux_saves_scale = [] { return picker_scale; };
    zoom_routines.ring_press = [](const InputEvent*, InputEvent* out, int32_t c) { return one(out, c, kZoomTag); };
    modern_routines.startup_note_input = [](const InputEvent* e) {
      calls.push_back("note " + std::to_string(e->kind));
    };
    modern_routines.startup_wants_input = [](const InputEvent*) { return modern_wants; };
    modern_routines.startup_input = [](const InputEvent*, InputEvent* out, int32_t c) {
      return one(out, c, kModernTag);
    };
    modern_routines.startup_idle_input = [](InputEvent* out, int32_t c) { return one(out, c, kModernTag); };
    modern_routines.saves_state = [] { return states[5]; };
    modern_routines.saves_screen = [] {
      calls.emplace_back("modern start");
      return 1;
    };
    modern_routines.saves_event = [](const InputEvent* e, char*) {
      calls.push_back("modern event " + std::to_string(e->kind));
      // Only a character event chooses a game; other events are recorded and the screen goes on.
      return e->kind == kInputChar ? 1 : 0;
    };
    modern_routines.startup_finish = [] { calls.emplace_back("modern finish"); };
    // The looks install their records whether or not they can run.
    dos_routines.presentation = [] { return route_record_of(kKindDos); };
    // One hook serves both 68000 editions and picks the record by edition number.
    m68_routines.presentation = [](int32_t edition) {
      return route_record_of(edition == kM68Amiga ? kKindAmiga : kKindAtarist);
    };
    snes_routines.presentation = [] { return route_record_of(kKindSnes); };
  }
  // Resets the whole tables, so no other test can reach these fakes.
  ~Neighbours() {
    dos_routines = DosRoutines{};
    zoom_routines = ZoomRoutines{};
    m68_routines = M68Routines{};
    snes_routines = SnesRoutines{};
    modern_routines = ModernRoutines{};
  }
};

// The records the route tests install: the fixture's, with the DOS picker's, the 68000 editions'
// and the SNES's input and saved-game fields answering from the neighbours' fakes.
int16_t route_tag(void* c) { return FakePresentation::edition(c) == kM68Amiga ? kAmigaTag : kAtariTag; }
// Both 68000 kinds share the same callbacks, and the context passed in tells which edition is
// asking.
bool route_amiga(void* c) { return FakePresentation::edition(c) == kM68Amiga; }
PresentationOps route_record(int32_t kind) {
  // Starts from the fixture's record, so fields that are not replaced below keep the fixture's
  // behaviour.
  PresentationOps r = FakePresentation::record(kind);
  using N = Neighbours;
  if (kind == kKindDos) {
    r.saves_open = [](void*, int32_t state) {
      // A screen opens only for the exact state asked for. A refusal leaves no entry in calls, so
      // a test can tell a refusal from a start.
      if (N::states[1] != state) return 0;
      N::calls.emplace_back("dos open");
      return 1;
    };
    r.saves_close = [](void*) { N::calls.emplace_back("dos close"); };
  } else if (kind == kKindAmiga || kind == kKindAtarist) {
    r.wants_input = [](void* c, const InputEvent*) { return route_amiga(c) ? N::amiga_wants : 0; };
    r.translate_input = [](void* c, const InputEvent* e, InputEvent* out, int32_t n) {
      // Stands before the tagged answer: the release of amiga_release comes back as itself with
      // target 0, which lets a test see a screen turn a key into its own release.
      if (route_amiga(c) && e->kind == kInputKeyUp && e->vk == N::amiga_release && n >= 1) {
        out[0] = *e;
        out[0].target = 0;
        return 1;
      }
      return N::one(out, n, route_tag(c));
    };
    r.poll_input = [](void* c, InputEvent* out, int32_t n) { return N::one(out, n, route_tag(c)); };
    r.saves_open = [](void* c, int32_t state) {
      // States 2 and 3 belong to the two editions, so an Amiga start is refused when only the
      // Atari's state is set.
      if (N::states[route_amiga(c) ? 2 : 3] != state) return 0;
      N::calls.emplace_back(route_amiga(c) ? "amiga start" : "atari start");
      return 1;
    };
    r.saves_event = [](void* c, const InputEvent* e, char*) {
      N::calls.push_back(std::string(route_amiga(c) ? "amiga" : "atari") + " event " + std::to_string(e->kind));
      return 0;
    };
    r.saves_wants_key = [](void* c, const InputEvent* e) {
      // The test for 0 keeps events without a virtual key from matching when no key is held.
      return route_amiga(c) && N::amiga_key != 0 && e->vk == N::amiga_key ? 1 : 0;
    };
    r.saves_close = [](void* c) { N::calls.emplace_back(route_amiga(c) ? "amiga finish" : "atari finish"); };
  } else if (kind == kKindSnes) {
    r.translate_input = [](void*, const InputEvent*, InputEvent* out, int32_t n) { return N::one(out, n, kSnesTag); };
    r.poll_input = [](void*, InputEvent* out, int32_t n) { return N::one(out, n, kSnesTag); };
    r.saves_open = [](void*, int32_t state) {
      // The SNES screen has a second condition: the right state is not enough if the machine does
      // not ask for the screen.
      if (N::states[4] != state || N::snes_wanted == 0) return 0;
      N::calls.emplace_back("snes start");
      return 1;
    };
    r.saves_close = [](void*) { N::calls.emplace_back("snes finish"); };
  }
  return r;
}
// Indexed by kind, so the entries must stay in kind order. The records are static because the
// registry and the presentation hooks keep pointers to them.
const PresentationOps route_records[kPresRegistrySize] = {route_record(0), route_record(1), route_record(2),
                                                          route_record(3), route_record(4)};
const PresentationOps* route_record_of(int32_t kind) { return &route_records[kind]; }
void register_route(int32_t kind) { pres_ctl.registry[kind] = route_record_of(kind); }

class PresRoute : public PresFixture {
 protected:
  // Startup state is global. It is reset before each test and again in the destructor, whose body
  // runs while the fakes member still exists, so the reset can still call hooks.
  PresRoute() { pres_startup_reset(); }
  ~PresRoute() override {
    pres_startup_reset();
    // Host key state is global as well, and a test that presses keys would leave them held for the
    // next one.
    host_input_state_reset();
  }
  // Registers the kinds given and makes the first the active one.
  void kinds(std::initializer_list<int32_t> list) {
    // The windows kind gets no route record, but it may still be listed first to become the active
    // kind.
    for (int32_t k : list) {
      if (k != kKindWindows) register_route(k);
    }
    pres_ctl.active_kind = *list.begin();
  }
  // The tags of what one event became.
  std::vector<int16_t> route(const InputEvent& e) {
    InputEvent out[8];
    const int32_t n = pres_route_input(&e, out, 8);
    std::vector<int16_t> tags;
    for (int32_t i = 0; i < n; ++i) tags.push_back(out[i].x);
    return tags;
  }
  Neighbours fakes;
};

TEST_F(PresRoute, EachTargetReachesItsTranslator) {
  register_route(kKindDos);
  const uint32_t unknown_before = pres_unknown_targets();  // the count is the process's, never reset
  const struct {
    uint8_t target;
    std::vector<int16_t> tags;  // -1: the event itself
  } cases[] = {
      {0, {-1}}, {3, {-1}}, {1, {kDosTag}}, {2, {kDosTag}}, {4, {kZoomTag}}, {5, {kAmigaTag}},
      {6, {kAtariTag}}, {7, {kSnesTag}}, {8, {kModernTag}}, {9, {}}, {200, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("target " + std::to_string(c.target));
    InputEvent e = event(kInputMouseMove, 0, c.target);
    // No translator uses -1 as its tag, so finding it in the result shows that the event passed
    // through unchanged.
    e.x = -1;
    EXPECT_EQ(route(e), c.tags);
  }
  EXPECT_EQ(pres_unknown_targets() - unknown_before, 2u) << "targets 9 and 200 are counted and dropped";

  // The shown DOS instance takes what it wants of other targets; a presentation that wants
  // input comes before it, the Modern startup last among those.
  Neighbours::dos_wants = 1;
  EXPECT_EQ(route(event(kInputMouseMove, 0, 0)), std::vector<int16_t>{kDosTag});
  Neighbours::modern_wants = 1;
  EXPECT_EQ(route(event(kInputMouseMove, 0, 0)), std::vector<int16_t>{kModernTag});
  Neighbours::amiga_wants = 1;
  // The Amiga's wish has no effect until its record is in the registry, so Modern still wins here.
  EXPECT_EQ(route(event(kInputMouseMove, 0, 0)), std::vector<int16_t>{kModernTag}) << "the Amiga is not registered";
  register_route(kKindAmiga);
  EXPECT_EQ(route(event(kInputMouseMove, 0, 0)), std::vector<int16_t>{kAmigaTag});
  EXPECT_EQ(Neighbours::calls.front(), "note 4") << "the Modern startup notes every event";
  InputEvent none[1];
  const InputEvent e = event(kInputKeyDown, 'A');
  // With no room the result is 0, even though several sides want input at this point.
  EXPECT_EQ(pres_route_input(&e, none, 0), 0);
}

TEST_F(PresRoute, InputCopyCutsToTheCapacityAndTellsTheTitleScreens) {
  InputEvent out[5] = {event(kInputKeyDown), event(kInputLeftDown), event(kInputKeyUp), event(kInputKeyDown),
                       event(kInputLeftDown)};
  // Of the first three events the key down and the left press are told to the title screens and
  // the key up is not. The two events cut off would have counted but are not told.
  EXPECT_EQ(pres_input_copy(out, 5, 3), 3);
  EXPECT_EQ(Neighbours::calls, (std::vector<std::string>{"title", "title"}));
  EXPECT_EQ(pres_input_copy(out, -2, 3), 0);
  // Routed events pass there too: the key down the DOS instance writes is told.
  Neighbours::calls.clear();
  register_route(kKindDos);
  // The event itself is a mouse move, which would not be told; the title call comes from the key
  // down that the DOS fake writes in its place.
  route(event(kInputMouseMove, 0, 1));
  EXPECT_EQ(Neighbours::calls.back(), "title");
}

TEST_F(PresRoute, TextComesFromPendingReleasesThenEachPresentationThenTheDosInstance) {
  kinds({kKindAmiga, kKindAtarist, kKindSnes});
  // The Amiga's saved-game screen is opened only so that the prefilter queues a release, which
  // then waits after the screen has ended.
  Neighbours::states[2] = 1;
  ASSERT_EQ(pres_startup_start(0), 1);
  const InputEvent up = event(kInputKeyUp, 'K');
  EXPECT_EQ(pres_startup_prefilter(&up), 1);
  pres_startup_end();
  Neighbours::dos_pending = 2;
  InputEvent out[16];
  const int32_t n = pres_route_text(out, 16);
  // One queued release, four answers from the presentations and Modern, and two from the DOS
  // instance.
  ASSERT_EQ(n, 7);
  EXPECT_EQ(out[0].kind, kInputKeyUp);
  EXPECT_EQ(out[0].vk, 'K');
  // The Atari comes before the Amiga although the Amiga was listed first and is the active kind,
  // so neither of those sets the order.
  const int16_t order[] = {kAtariTag, kAmigaTag, kSnesTag, kModernTag, kDosTag, kDosTag};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(out[i + 1].x, order[i]) << i;
  EXPECT_EQ(pres_route_text(out, 3), 3);
  Neighbours::dos_pending = -5;
  // The release went out with the first call and is not repeated, which leaves Atari, Amiga, SNES
  // and Modern.
  EXPECT_EQ(pres_route_text(out, 16), 4) << "negative DOS input counts as none";
}

TEST_F(PresRoute, AKeyHeldAcrossANativeScreenReachesTheGameAsOneRelease) {
  kinds({kKindAmiga});
  InputBatch batch{};
  host_key_input(HostKeyRecord{1, 0, kHostModShift, 16, 0x2A, 0, 0}, &batch);
  host_key_input(HostKeyRecord{1, 0, kHostModShift, 'Z', 0x2C, 0, 0}, &batch);  // Shift counts once used
  ASSERT_EQ(host_key_held(16), 1);
  Neighbours::states[2] = 2;
  ASSERT_EQ(pres_startup_start(1), 1);
  EXPECT_EQ(pres_startup_is_native(), 1);
  // Takes note of the keys that are down now. Without it the repeats of the held key would reach
  // the screen or the game as new presses.
  pres_startup_hold_keys();

  char name[13] = {};
  InputEvent repeat = event(kInputKeyDown, 16);
  EXPECT_TRUE(route(repeat).empty()) << "a repeat of the held key is eaten";
  EXPECT_EQ(pres_startup_feed(&repeat, name), 0);
  const InputEvent other = event(kInputKeyDown, 'A');
  EXPECT_EQ(pres_startup_feed(&other, name), 0);
  EXPECT_EQ(Neighbours::calls.back(), "amiga event 1") << "other keys go to the screen";
  InputEvent out[4];
  // The key is still down, so there is no release to hand out yet.
  EXPECT_EQ(pres_input_take(out, 4), 0);
  const InputEvent up = event(kInputKeyUp, 16);
  // The release is withheld from the screen, which did not see the press, and queued for the game,
  // which did.
  EXPECT_EQ(pres_startup_feed(&up, name), 0);
  EXPECT_NE(Neighbours::calls.back(), "amiga event 2") << "the release is not the screen's";
  pres_startup_end();

  // A missing buffer takes nothing and leaves the queue alone, as the next call still finds the
  // release.
  EXPECT_EQ(pres_input_take(nullptr, 4), 0);
  ASSERT_EQ(pres_input_take(out, 4), 1);
  EXPECT_EQ(out[0].kind, kInputKeyUp);
  EXPECT_EQ(out[0].vk, 16);
  EXPECT_EQ(out[0].target, 0);
  EXPECT_EQ(pres_input_take(out, 4), 0);
  // The same key down that was eaten at the start now passes as a new press.
  EXPECT_EQ(route(repeat).size(), 1u) << "the held flag went with the release";
}

TEST_F(PresRoute, AKeyReleasedTwiceIsQueuedOnceAndScreensMayKeepReleases) {
  kinds({kKindAmiga});
  Neighbours::states[2] = 1;
  ASSERT_EQ(pres_startup_start(0), 1);
  const InputEvent up = event(kInputKeyUp, 'K');
  EXPECT_EQ(pres_startup_prefilter(&up), 1);
  // The second release of the same key is taken like the first, but the queue keeps one entry per
  // key.
  EXPECT_EQ(pres_startup_prefilter(&up), 1);
  const InputEvent ch = event(kInputChar, 0, 0, 'k');
  EXPECT_EQ(pres_startup_prefilter(&ch), 1) << "taken, nothing queued";
  const InputEvent move = event(kInputMouseMove);
  EXPECT_EQ(pres_startup_prefilter(&move), 0) << "kept for the game";
  // A key the screen holds keeps its release; one the screen translates into its own release
  // is queued from that translation.
  Neighbours::amiga_key = 'H';
  const InputEvent held = event(kInputKeyUp, 'H');
  // Taken from the game and not queued, because the screen still needs this release; 'H' is
  // missing from the queue read below.
  EXPECT_EQ(pres_startup_prefilter(&held), 1);
  Neighbours::amiga_key = 0;
  Neighbours::amiga_wants = 1;
  Neighbours::amiga_release = 'J';
  const InputEvent own = event(kInputKeyUp, 'J');
  // The key comes back from the Amiga's translator as a release with target 0, and that result is
  // what gets queued.
  EXPECT_EQ(pres_startup_prefilter(&own), 1);
  InputEvent out[8];
  ASSERT_EQ(pres_input_take(out, 8), 2);
  EXPECT_EQ(out[0].vk, 'K');
  EXPECT_EQ(out[1].vk, 'J');
  // Outside a native screen nothing is taken.
  pres_startup_end();
  // After the screen has ended the same release is left for the game.
  EXPECT_EQ(pres_startup_prefilter(&up), 0);
}

// The cases run in order on one open picker. Alt pressed in the first changes how V and X are
// read, until its release in the fourth; after that H arrives as an ordinary character again.
TEST_F(PresRoute, TheDosPickerGetsOneCommandPerEvent) {
  kinds({kKindDos});
  Neighbours::states[1] = 1;
  ASSERT_EQ(pres_startup_start(0), 1);
  EXPECT_EQ(pres_startup_is_native(), 0);
  // The tables set bit 0x8000 on the character of some key downs. The command must carry the plain
  // character, so 0x8000 | 'h' is expected as 'h'.
  auto down = [](uint16_t vk, uint16_t character = 0) { return event(kInputKeyDown, vk, 0, character); };
  InputEvent right_up = event(kInputRightUp, 0, 1);
  // For a right release, bit 1 means the left button is still down, so other is expected as 1. At
  // picker scale 2 the position (101, 51) halves to (50, 25).
  right_up.buttons = 1;
  right_up.x = 101;
  right_up.y = 51;
  InputEvent left_up = event(kInputLeftUp, 0, 1);
  left_up.buttons = 1;  // the left bit says nothing of the right button
  // In want the order is op, character, right, other, x, y. A position is expected only for the
  // events with target 1; the others carry -1, -1.
  const struct {
    InputEvent e;
    int32_t scale;
    bool command;
    DosPickerCommand want;
  } cases[] = {
      {down(18), 1, false, {}},                             // Alt sets the alt flag
      {down('V'), 1, true, {6, 0, 0, 0, -1, -1}},
      {down('X', 0x8000 | 'x'), 1, true, {7, 0, 0, 0, -1, -1}},
      {event(kInputKeyUp, 18), 1, false, {}},               // the Alt release clears it
      {down('H', 0x8000 | 'h'), 1, true, {7, 'h', 0, 0, -1, -1}},
      {event(kInputChar, 0, 0, 'q'), 1, true, {7, 'q', 0, 0, -1, -1}},
      {down(13), 1, true, {3, 0, 0, 0, -1, -1}},
      {down(32, 0x8000 | ' '), 1, true, {3, 0, 0, 0, -1, -1}},
      {down(27), 1, true, {4, 0, 0, 0, -1, -1}},
      {down(38), 1, true, {1, 0, 0, 0, -1, -1}},
      {down(40), 1, true, {2, 0, 0, 0, -1, -1}},
      {down(36), 1, true, {7, 0, 0, 0, -1, -1}},
      {down(116), 1, true, {7, 0, 0, 0, -1, -1}},
      {down(16), 1, false, {}},
      {down(19), 1, false, {}},
      {down('Z'), 1, false, {}},                            // no character, no command key
      {event(kInputKeyUp, 'Z'), 1, false, {}},
      {right_up, 1, true, {10, 0, 0, 1, 101, 51}},
      {right_up, 2, true, {10, 0, 0, 1, 50, 25}},
      {left_up, 1, true, {10, 0, 0, 0, 0, 0}},
      {event(kInputRightDown, 0, 0), 1, true, {8, 0, 1, 0, -1, -1}},
      {event(kInputMouseMove, 0, 2), 1, true, {9, 0, 0, 0, -1, -1}},
  };
  char name[13] = {};
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.e.kind) + " vk " + std::to_string(c.e.vk));
    // Emptied for each case, so the size shows whether this event alone made a command.
    Neighbours::commands.clear();
    Neighbours::picker_scale = c.scale;
    EXPECT_EQ(pres_startup_feed(&c.e, name), 0);
    ASSERT_EQ(Neighbours::commands.size(), c.command ? 1u : 0u);
    if (!c.command) continue;
    const DosPickerCommand& got = Neighbours::commands[0];
    EXPECT_EQ(got.op, c.want.op);
    EXPECT_EQ(got.character, c.want.character);
    EXPECT_EQ(got.right, c.want.right);
    EXPECT_EQ(got.other, c.want.other);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
  }
  const InputEvent enter = down(13);
  // The picker's answer becomes the feed's result, and the name it wrote reaches the caller's
  // buffer.
  Neighbours::picker_answer = 1;
  EXPECT_EQ(pres_startup_feed(&enter, name), 1);
  EXPECT_STREQ(name, "GAME1.SVE");
  Neighbours::picker_answer = -1;
  EXPECT_EQ(pres_startup_feed(&enter, name), -1);
  Neighbours::picker_answer = 0;
  Neighbours::picker_shown = 0;
  // The picker's answer is 0 here, so the -1 comes from its no longer being shown.
  EXPECT_EQ(pres_startup_feed(&enter, name), -1) << "the picker went away";
  const InputEvent close = event(kInputClose);
  EXPECT_EQ(pres_startup_feed(&close, name), -1);
}

// Each kind opens its own screen only. The last two cases set another screen's state, the Atari's
// for the Amiga and the DOS picker's for windows, and nothing may start.
TEST_F(PresRoute, StartPicksTheScreenOfTheKindInForceAndFinishWatchesIt) {
  const struct {
    int32_t kind;
    int32_t state_screen;  // which saved-game state is set to the wanted one
    int32_t screen;        // the screen in force after the start, 0 none
    const char* start_call;
  } cases[] = {
      {kKindWindows, 5, 5, "modern start"}, {kKindSnes, 4, 4, "snes start"}, {kKindAtarist, 3, 3, "atari start"},
      {kKindAmiga, 2, 2, "amiga start"},    {kKindDos, 1, 1, "dos open"},     {kKindAmiga, 3, 0, nullptr},
      {kKindWindows, 1, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " state " + std::to_string(c.state_screen));
    // Start mode 0 looks for state 1 and mode 1 for state 2.
    for (int32_t mode : {0, 1}) {
      Neighbours::calls.clear();
      std::memset(Neighbours::states, 0, sizeof Neighbours::states);
      Neighbours::states[c.state_screen] = mode == 0 ? 1 : 2;
      kinds({c.kind});
      EXPECT_EQ(pres_startup_start(mode), c.screen != 0 ? 1 : 0);
      EXPECT_EQ(pres_startup_screen(), c.screen);
      if (c.start_call != nullptr) {
        EXPECT_EQ(Neighbours::calls.back(), c.start_call);
      }
      pres_startup_end();
      EXPECT_EQ(pres_startup_screen(), 0);
    }
  }
  // The SNES screen starts only when the SNES machine asks for it.
  Neighbours::snes_wanted = 0;
  Neighbours::states[4] = 1;
  kinds({kKindSnes});
  EXPECT_EQ(pres_startup_start(0), 0);

  // Finish: the screen goes on while its kind stays; a switch away finishes it (2).
  Neighbours::states[2] = 1;
  kinds({kKindAmiga});
  ASSERT_EQ(pres_startup_start(0), 1);
  EXPECT_EQ(pres_startup_finish(), 0);
  // Only the active kind changes. The finish sees that it no longer matches the open screen,
  // closes that screen and returns 2.
  pres_ctl.active_kind = kKindSnes;
  Neighbours::calls.clear();
  EXPECT_EQ(pres_startup_finish(), 2);
  EXPECT_EQ(Neighbours::calls, std::vector<std::string>{"amiga finish"});
  pres_startup_end();
  // The Modern screen needs the compositor on; the DOS picker closes when the dos kind is gone.
  Neighbours::states[5] = 1;
  kinds({kKindWindows});
  ASSERT_EQ(pres_startup_start(0), 1);
  // The active kind is still windows here, so the kind staying the same is not enough for the
  // Modern screen.
  EXPECT_EQ(pres_startup_finish(), 2) << "the compositor is off";
  pres_startup_end();
  Neighbours::states[1] = 1;
  kinds({kKindDos});
  ASSERT_EQ(pres_startup_start(0), 1);
  EXPECT_EQ(pres_startup_finish(), 0);
  pres_ctl.active_kind = kKindWindows;
  Neighbours::calls.clear();
  EXPECT_EQ(pres_startup_finish(), 2);
  EXPECT_EQ(Neighbours::calls, std::vector<std::string>{"dos close"});
  // Under the reentry flag nothing runs.
  pres_startup_end();
  // The DOS state is still set from above, so without the reentry flag this start would succeed.
  ASSERT_EQ(core_reentry_enter(0, 0), 1);
  kinds({kKindDos});
  EXPECT_EQ(pres_startup_start(0), 0);
  EXPECT_EQ(pres_startup_screen(), 0);
  // The flag is global and has to be left again, or later starts in other tests would be refused
  // as well.
  core_reentry_leave();
}

TEST_F(PresRoute, NativeScreensGetTheirEventsAndEndOnClose) {
  // State 2 because the screen is started with mode 1.
  Neighbours::states[5] = 2;
  kinds({kKindWindows});
  ASSERT_EQ(pres_startup_start(1), 1);
  char name[13] = {};
  const InputEvent key = event(kInputKeyDown, 'A');
  EXPECT_EQ(pres_startup_feed(&key, name), 0);
  EXPECT_EQ(Neighbours::calls.back(), "modern event 1");
  const InputEvent ch = event(kInputChar, 0, 0, 'a');
  // The Modern screen's answer of 1 for a character is returned as the feed's own result.
  EXPECT_EQ(pres_startup_feed(&ch, name), 1);
  const InputEvent close = event(kInputClose);
  // The close ends the feed with -1 whatever the screen would have answered.
  EXPECT_EQ(pres_startup_feed(&close, name), -1);
  // While the Modern startup takes keys, they are its own input and not the screen's events.
  Neighbours::modern_wants = 1;
  // The key reached the screen as an event earlier in this test. The list is emptied so that its
  // staying empty shows the same key no longer does.
  Neighbours::calls.clear();
  EXPECT_EQ(pres_startup_feed(&key, name), 0);
  EXPECT_TRUE(Neighbours::calls.empty());
}

}  // namespace
