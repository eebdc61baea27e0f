// The title module's state machine: the watched calls of a scripted game from its intro to play,
// the orders it does not expect, the watches' matching, the setup kinds, the one Escape per Birth,
// and the frame arithmetic of the three instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "dos/core/dos_instance.h"
#include "dos/core/input/dos_input_context.h"
#include "dos/core/surface/dos_surface.h"
#include "dos/dos_module_parts.h"
#include "dos/play/dos_title.h"
#include "dos/play/dos_title_module.h"
#include "dos/reports/dos_reports.h"
#include "formats/dos/dosfmt_data.h"
#include "formats/dos/dosfmt_pc98.h"
#include "host/host_input.h"
#include "machine/vm_regs.h"
#include "present/core_events.h"
#include "present/pres_controller.h"
#include "tests/dos/dos_draw_fixture.h"
#include "tests/dos/dos_engine_fixture.h"
#include "tests/dos/dos_golden.h"
#include "tests/support/dos_modules_double.h"

namespace {

// The watch left unresolved by the probe tables, -1 none.
int32_t title_fsm_unresolved = -1;

int16_t title_fsm_site(int32_t n) { return static_cast<int16_t>(100 + n); }

int16_t title_fsm_find_site(uint16_t hook, uint32_t return_address) {
  for (int32_t n = 0; n < kDosTitleWatches; ++n)
    if (kDosTitleWatchTable[n].probe == hook && kDosTitleWatchTable[n].return_address == return_address)
      return n == title_fsm_unresolved ? -1 : title_fsm_site(n);
  return -1;
}

const char title_fsm_menu[] = "Qorvania\n Start a new game\n Load a game\n Earth\n Customise\n Hall of Fame\n";
const uint8_t* title_fsm_menu_text(uint32_t* length) {
  *length = sizeof title_fsm_menu - 1;
  return reinterpret_cast<const uint8_t*>(title_fsm_menu);
}

uint16_t title_fsm_result = 0;
uint16_t title_fsm_read_result() { return title_fsm_result; }
int16_t title_fsm_row = -1;
int32_t title_fsm_read_row(int16_t* out) {
  *out = title_fsm_row;
  return 1;
}

class DosTitleModuleTest : public ::testing::Test {
 protected:
  explicit DosTitleModuleTest(int32_t index = 0) : engine(index), modules(engine) {}
  void SetUp() override { reset(-1); }
  void reset(int32_t unresolved) {
    title_fsm_unresolved = unresolved;
    engine->probes.find_callsite = title_fsm_find_site;
    engine->title.menu_text = title_fsm_menu_text;
    dos_engine_reset(engine);
    const DosTitleReaders readers{title_fsm_read_result, title_fsm_read_row};
    dos_title_set_reader(engine, &readers);
  }
  // The watched call n in a phase at a time; its site as the probes resolved it.
  void watch(int32_t n, uint8_t phase, uint64_t t, uint16_t result = 0) {
    title_fsm_result = result;
    CallEvent c = dos_test_call(kDosTitleWatchTable[n].probe, phase, kDosTitleWatchTable[n].return_address,
                                title_fsm_site(n), t);
    dos_title_call(engine, &c);
  }
  void hook(uint16_t h, uint8_t phase, uint64_t t) {
    CallEvent c = dos_test_call(h, phase, 0x10000000, -1, t);
    dos_title_call(engine, &c);
  }
  void window(uint16_t kind, uint16_t handle, uint16_t parent, uint16_t id, uint32_t style = 0, uint16_t tmpl = 0) {
    WindowEvent w{};
    w.kind = kind;
    w.handle = handle;
    w.create.parent = parent;
    w.create.id = id;
    w.create.style = style;
    w.create.template_id = tmpl;
    dos_title_message(engine, &w);
  }
  const DosTitleState& st() { return engine->title.record; }
  DosTitleState& st_mut() { return engine->title.record; }
  uint32_t problems() { return dos_data_counter(kDosTitleProblem); }
  // From the game's start to its title menu at t 3000.
  void to_title_menu() {
    hook(198, 1, 1000);
    watch(1, 1, 2000);
    watch(3, 1, 3000);
    watch(3, 2, 3000);
  }

  DosTestEngine engine;
  DosModulesDouble modules;
};

TEST_F(DosTitleModuleTest, AScriptedGamePassesItsStatesFromTheIntroToPlay) {
  struct Step {
    int32_t watch;  // -1: the hook below
    uint16_t hook;
    uint8_t phase;
    uint64_t time;
    uint16_t result;
    uint8_t state;
    uint64_t state_time;
  };
  const Step steps[] = {
      {-1, 198, 1, 1000, 0, 0, 1000}, {1, 0, 1, 2000, 0, 1, 2000},   {3, 0, 2, 3000, 0, 2, 3000},
      {4, 0, 1, 3500, 0, 2, 3000},    {4, 0, 2, 4000, 0, 2, 3000},   {9, 0, 1, 4500, 0, 6, 4500},
      {11, 0, 1, 5000, 0, 7, 5000},   {-1, 117, 1, 5500, 0, 7, 5000}, {-1, 117, 2, 6000, 0, 7, 5000},
      // The game leaves its Birth once the story has reached its setup (the story of an empty
      // STORY.TXT takes a few seconds), so nothing is abandoned.
      {13, 0, 1, 10000000, 0, 8, 10000000},   {13, 0, 2, 10002000, 0, 9, 10002000},
  };
  const uint32_t before = problems();
  for (const Step& s : steps) {
    if (s.watch >= 0)
      watch(s.watch, s.phase, s.time, s.result);
    else
      hook(s.hook, s.phase, s.time);
    EXPECT_EQ(problems(), before) << s.time;
    EXPECT_EQ(st().state, s.state) << s.time;
    EXPECT_EQ(st().state_time, s.state_time) << s.time;
    if (s.time == 2000) {
      EXPECT_EQ(dos_title_intro_active(engine), 1);
      EXPECT_EQ(engine->screens.replica_active[0], 1) << "the intro replica stands in for the game's intro";
      EXPECT_EQ(engine->screens.replica_active[8], 0) << "the Birth replica is not up";
    }
    if (s.time == 5000) {
      EXPECT_EQ(dos_title_intro_active(engine), 0);
      EXPECT_EQ(dos_title_birth_active(engine), 1);
    }
  }
  EXPECT_EQ(st().title_choice, 0);
  EXPECT_EQ(dos_title_last_choice(engine), 0);
  EXPECT_EQ(st().world_created, 1);
  EXPECT_EQ(engine->title.birth_data.world_ready, 1);
  EXPECT_EQ(dos_engine_in_game(engine), 1);
  EXPECT_EQ(problems(), before);
}

TEST_F(DosTitleModuleTest, AnUnexpectedOrderAbandonsTheReplicas) {
  // A load while the intro movie plays.
  hook(198, 1, 1000);
  watch(1, 1, 2000);
  ASSERT_EQ(dos_title_intro_active(engine), 1);
  const uint32_t before = problems();
  watch(6, 1, 2500);
  EXPECT_EQ(problems(), before + 1);
  EXPECT_EQ(dos_title_intro_active(engine), 0);
  EXPECT_EQ(st().state, 3);
  // A setup menu outside the setup; inside it, none.
  reset(-1);
  to_title_menu();
  const uint32_t menu_before = problems();
  watch(5, 1, 3500);
  EXPECT_EQ(problems(), menu_before + 1);
  EXPECT_EQ(dos_title_intro_active(engine), 0);
  dos_title_set_state(engine, 8, 4000);
  watch(5, 1, 4100);
  EXPECT_EQ(problems(), menu_before + 1);
  EXPECT_EQ(st().menu_kind, 2);
}

TEST_F(DosTitleModuleTest, AWatchMatchesByItsSiteAndByItsReturnOnlyWhenUnresolved) {
  CallEvent other_return = dos_test_call(83, 1, 0x11E00000, title_fsm_site(1), 10);
  CallEvent other_site = dos_test_call(83, 1, kDosTitleWatchTable[1].return_address, 7, 10);
  EXPECT_EQ(dos_title_matches(engine, &other_return, 1), 1);
  EXPECT_EQ(dos_title_matches(engine, &other_site, 1), 0);
  EXPECT_EQ(dos_title_watch_missing(engine), 0u);
  const uint32_t before = problems();
  reset(1);
  EXPECT_EQ(dos_title_watch_missing(engine), 1u);
  EXPECT_EQ(problems(), before + 1);
  // The unresolved pattern is never usable, by site or by return.
  EXPECT_EQ(dos_title_matches(engine, &other_site, 1), 0);
  EXPECT_EQ(dos_title_matches(engine, &other_return, 1), 0);
  CallEvent wrong_hook = dos_test_call(84, 1, kDosTitleWatchTable[3].return_address, title_fsm_site(3), 10);
  EXPECT_EQ(dos_title_matches(engine, &wrong_hook, 3), 0);
}

TEST_F(DosTitleModuleTest, ALoadCancelledReturnsToTheMenuAndALoadedGameStaysBusyUntilPlay) {
  to_title_menu();
  watch(4, 1, 3500);
  watch(4, 2, 3600, 1);  // the menu's choice ends the intro
  watch(6, 1, 4000);
  EXPECT_EQ(st().state, 3);
  watch(6, 2, 4100, 0xFFFF);
  EXPECT_EQ(st().state, 2);
  EXPECT_EQ(engine->title.load_filled, 0);
  EXPECT_EQ(dos_title_busy(engine), 0);
  watch(6, 1, 5000);
  watch(6, 2, 5100, 0);
  EXPECT_EQ(st().state, 3);
  EXPECT_EQ(engine->title.load_filled, 1);
  EXPECT_EQ(dos_title_busy(engine), 1);
  watch(9, 1, 5200);
  EXPECT_EQ(dos_title_busy(engine), 1);
  watch(14, 1, 5300);
  EXPECT_EQ(st().state, 9);
  EXPECT_EQ(dos_title_busy(engine), 0);
}

TEST_F(DosTitleModuleTest, TheHallOfFameStartsFromTheMenuAndAtTheGamesEnd) {
  to_title_menu();
  watch(8, 1, 4000);
  EXPECT_EQ(st().state, 5);
  EXPECT_EQ(dos_fame_showing(engine), 1);
  EXPECT_EQ(engine->fame.highlight, -1);
  EXPECT_EQ(dos_fame_waiting_key(engine), 1);
  EXPECT_EQ(dos_title_busy(engine), 1) << "the title menu's Hall of Fame waits for a key";
  watch(8, 2, 4500);
  EXPECT_EQ(st().state, 2);
  EXPECT_EQ(dos_fame_showing(engine), 0);
  // From another state: the replicas go first and no Hall of Fame starts.
  dos_title_set_state(engine, 6, 5000);
  const uint32_t before = problems();
  watch(8, 1, 5100);
  EXPECT_EQ(problems(), before + 1);
  EXPECT_EQ(dos_fame_showing(engine), 0);
  // The end-of-game Hall of Fame in play: the entry to highlight is the call's first argument.
  dos_title_set_state(engine, 9, 6000);
  watch(21, 1, 6100);
  EXPECT_EQ(dos_fame_showing(engine), 1);
  EXPECT_EQ(dos_fame_waiting(engine), 0);
  EXPECT_EQ(st().state, 9);
}

TEST_F(DosTitleModuleTest, TheSetupKindSettlesAtTheMenusFirstPoll) {
  struct Case {
    int32_t items;
    uint32_t choice_style;  // of the id-102 control of the menu's owner
    uint8_t kind;
  };
  // Six items decide whatever the control says; fewer follow the control's enabled flag.
  const Case cases[] = {{6, 0, 2}, {6, 1u << 27, 2}, {3, 0, 1}, {3, 1u << 27, 0}};
  for (const Case& k : cases) {
    reset(-1);
    dos_title_set_state(engine, 8, 100);
    window(kWinEvCreated, 0x40, 0x30, 102, k.choice_style);
    watch(5, 1, 200);
    for (int32_t i = 0; i < k.items; ++i) window(kWinEvCreated, static_cast<uint16_t>(0x50 + i), 0x30, 500 + i);
    window(kWinEvCreated, 0x70, 0x31, 501);  // another parent's item is not counted
    title_fsm_row = 1;
    watch(15, 1, 300);
    EXPECT_EQ(st().menu_owner, 0x30);
    EXPECT_EQ(st().menu_item_count, k.items);
    EXPECT_EQ(st().setup_kind, k.kind) << k.items << " " << k.choice_style;
    EXPECT_EQ(st().menu_row, 1);
    // A later poll settles nothing again.
    window(11, 0x40, 0, 0);
    watch(15, 1, 400);
    EXPECT_EQ(st().setup_kind, k.kind);
    EXPECT_EQ(st().key_polls, 2u);
  }
}

TEST_F(DosTitleModuleTest, TheSetupsDialogsAndTheLeadersNameAreFollowed) {
  dos_title_set_state(engine, 8, 100);
  // The dialogs of the setup by their templates; a call that opened another counts a problem.
  window(kWinEvDialogCreated, 0x61, 0, 0, 0, 144);
  watch(18, 2, 200);
  EXPECT_EQ(st().setup_dialog_1, 0x61);
  const uint32_t before = problems();
  window(kWinEvDialogCreated, 0x62, 0, 0, 0, 150);
  watch(19, 2, 300);
  EXPECT_EQ(st().setup_dialog_2, 0);
  EXPECT_EQ(problems(), before + 1);
  // A setup menu answered 0 at kind 2 makes the name input kind 3; a text result after it, kind 4.
  st_mut().setup_kind = 2;
  watch(5, 1, 400);
  watch(5, 2, 500, 0x0100);
  EXPECT_EQ(st().setup_menu_result, 0);
  EXPECT_EQ(st().setup_menu_count, 1u);
  watch(20, 1, 600);
  EXPECT_EQ(st().text_input_active, 1);
  EXPECT_EQ(st().setup_kind, 3);
  window(kWinEvCreated, 0x70, 0x61, 450);
  EXPECT_EQ(st().text_control, 0x70);
  WindowEvent focus{};
  focus.kind = 9;
  focus.handle = 0x70;
  focus.virtual_us = 650;
  dos_title_message(engine, &focus);
  EXPECT_EQ(st().text_control_focused, 1);
  EXPECT_EQ(st().text_control_events, 1u);
  EXPECT_EQ(st().text_control_event_time, 650u);
  watch(20, 2, 700, 5);
  EXPECT_EQ(st().text_input_active, 0);
  EXPECT_EQ(st().text_input_result, 5);
  watch(20, 1, 800);
  EXPECT_EQ(st().setup_kind, 4);
  window(kWinEvDestroyed, 0x70, 0, 0);
  window(kWinEvDestroyed, 0x61, 0, 0);
  EXPECT_EQ(st().text_control, 0);
  EXPECT_EQ(st().text_control_focused, 0);
  EXPECT_EQ(st().setup_dialog_1, 0);
  // A setup menu answered other than 0 gives kind 4.
  st_mut().setup_kind = 2;
  watch(5, 1, 850);
  watch(5, 2, 860, 1);
  watch(20, 1, 870);
  EXPECT_EQ(st().setup_kind, 4);
  // The name input outside the setup is not expected.
  dos_title_set_state(engine, 9, 900);
  const uint32_t late = problems();
  watch(20, 1, 1000);
  EXPECT_EQ(problems(), late + 1);
}

class DosTitleEscapeTest : public DosTitleModuleTest {
 protected:
  // The replica's Birth played to its end before the game's movie.
  void birth_done() {
    to_title_menu();
    dos_title_set_enabled(engine, 1);
    watch(11, 1, 5000);
    hook(117, 2, 6000);
    dos_birth_mark_finished(&engine->title.birth_player);
    engine->title.shown_check = [] { return int32_t{1}; };
  }
  int32_t input(int32_t capacity) {
    out.assign(4, InputEvent{});
    return dos_title_input(engine, out.data(), capacity, 7000);
  }
  std::vector<InputEvent> out;
};

TEST_F(DosTitleEscapeTest, OneEscapeDownAndUpOncePerBirth) {
  birth_done();
  const uint32_t notes = dos_data_counter(kDosTitleEscapeNote);
  EXPECT_EQ(input(1), 0);
  EXPECT_EQ(engine->title.keys_done, 0) << "no room keeps the Escape due";
  ASSERT_EQ(input(4), 2);
  EXPECT_EQ(out[0].kind, 1);
  EXPECT_EQ(out[0].vk, 27);
  EXPECT_EQ(out[0].scan, 1);
  EXPECT_EQ(out[0].character, 0x801B);
  EXPECT_EQ(out[1].kind, 2);
  EXPECT_EQ(out[1].vk, 27);
  EXPECT_EQ(out[1].scan, 1);
  EXPECT_EQ(out[1].character, 0);
  EXPECT_EQ(dos_title_keys_sent(engine), 1u);
  EXPECT_EQ(dos_data_counter(kDosTitleEscapeNote), notes + 1);
  EXPECT_EQ(input(4), 0);
  // The next Birth renews it.
  watch(11, 1, 8000);
  hook(117, 2, 8100);
  dos_birth_mark_finished(&engine->title.birth_player);
  EXPECT_EQ(input(4), 2);
}

TEST_F(DosTitleEscapeTest, NoEscapeAfterThePlayersPressOrWhenNotDue) {
  birth_done();
  dos_title_count_press(engine);
  EXPECT_EQ(input(4), 0);
  EXPECT_EQ(engine->title.keys_done, 1);
  engine->title.press_mark = engine->title.press_count;
  EXPECT_EQ(input(4), 0) << "answers 0 for the rest of that Birth";
  // Each condition alone withholds it.
  struct Case {
    const char* what;
    void (*spoil)(DosTitleModule*);
  };
  const Case cases[] = {
      {"keys off", [](DosTitleModule* m) { m->keys_enabled = 0; }},
      {"game saw a skip", [](DosTitleModule* m) { m->game_skip_seen = 1; }},
      {"no world yet", [](DosTitleModule* m) { m->record.world_created = 0; }},
      {"birth still playing", [](DosTitleModule* m) { m->birth_player.state = kDosSeqRunning; }},
      {"not the birth", [](DosTitleModule* m) { m->record.state = 8; }},
      {"not shown", [](DosTitleModule* m) { m->shown_check = [] { return int32_t{0}; }; }},
  };
  // Whatever presentation an earlier test left active, this instance is not the one shown.
  const int32_t kind = pres_ctl.active_kind;
  pres_ctl.active_kind = kKindWindows;
  for (const Case& k : cases) {
    reset(-1);
    birth_done();
    k.spoil(&engine->title);
    EXPECT_EQ(input(4), 0) << k.what;
    EXPECT_EQ(engine->title.keys_done, 0) << k.what;
  }
  pres_ctl.active_kind = kind;
}

TEST_F(DosTitleModuleTest, OneTimeGivesEachInstanceItsOwnFrameCount) {
  DosTestEngine ega(1);
  DosTestEngine pc98(2);
  dos_engine_reset(ega);
  dos_engine_reset(pc98);
  // One second after the intro's start: 70, 60 and 56 frames.
  const DosEngine* es[] = {engine, ega, pc98};
  const uint32_t frames[] = {70, 60, 56};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(dos_title_frames(es[i], 1000000), frames[i]) << i;
    EXPECT_EQ(dos_title_frames(es[i], 0), 0u);
    // Frame n's time rounds up, so it counts back to n.
    for (uint32_t n : {1u, 59u, 70u, 123457u}) {
      const uint64_t t = dos_title_frame_time(es[i], 0, n);
      EXPECT_EQ(dos_title_frames(es[i], t), n) << i << " " << n;
      EXPECT_EQ(dos_title_frames(es[i], t - 1), n - 1) << i << " " << n;
    }
  }
  EXPECT_EQ(dos_title_frame_time(engine, 5, 0), 5u);
  EXPECT_EQ(dos_title_frame_time(engine, 0, 0xFFFFFFFFu), dos_title_frame_time(engine, 0, 0x1FFFFFFFu));
  EXPECT_EQ(dos_title_frames(engine, ~uint64_t{0}), dos_title_frames(engine, uint64_t{1} << 40));
}

std::vector<uint32_t> title_fsm_fired;
void title_fsm_milestone(void* data, uint32_t value, uint64_t) {
  title_fsm_fired.push_back(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)) * 1000 + value);
}

TEST_F(DosTitleModuleTest, MilestonesRunAscendingListAFirstOnEqualTimes) {
  const uint32_t a[] = {30, 10, 20, 10};
  const uint32_t b[] = {20, 5};
  EXPECT_EQ(dos_title_set_milestones(engine, a, 4, title_fsm_milestone, reinterpret_cast<void*>(1)), 10u);
  EXPECT_EQ(dos_birth_set_milestones(engine, b, 2, title_fsm_milestone, reinterpret_cast<void*>(2)), 5u);
  EXPECT_EQ(engine->title.milestones[0].values[0], 10u);
  EXPECT_EQ(engine->title.milestones[0].values[3], 30u);
  // Both players start together; their frames fall on the same times.
  engine->title.intro_player.state = kDosSeqRunning;
  engine->title.birth_player.state = kDosSeqRunning;
  title_fsm_fired.clear();
  dos_title_frame(engine, dos_title_frame_time(engine, 0, 25));
  EXPECT_EQ(title_fsm_fired, (std::vector<uint32_t>{2005, 1010, 1010, 1020, 2020}));
  EXPECT_EQ(dos_title_set_milestones(engine, nullptr, 0, title_fsm_milestone, nullptr), 0u);
}

}  // namespace

namespace {

struct TitleMenuReport {
  std::string name;
  int32_t value;
  bool operator==(const TitleMenuReport&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TitleMenuReport& r) { return o << r.name << "=" << r.value; }

void title_menu_observe(void* data, const DosStepReport* r) {
  const std::string name = r->name;
  if (name.rfind("title", 0) != 0 && name != "load_fill") return;  // the players' own steps
  static_cast<std::vector<TitleMenuReport>*>(data)->push_back({r->name, r->value});
}

std::string title_menu_text;
const uint8_t* title_menu_source(uint32_t* length) {
  *length = static_cast<uint32_t>(title_menu_text.size());
  return reinterpret_cast<const uint8_t*>(title_menu_text.data());
}

// Five rows under a heading.
const char kTitleMenuFive[] = "Qorvania\n Start\n Load\n Earth\n Custom\n Fame\n";

class DosTitleMenuTest : public ::testing::TestWithParam<int32_t> {
 protected:
  DosTitleMenuTest() : engine(GetParam()), modules(engine) {}
  void SetUp() override {
    title_menu_text = kTitleMenuFive;
    title_fsm_unresolved = -1;
    engine->probes.find_callsite = title_fsm_find_site;
    engine->title.menu_text = title_menu_source;
    dos_engine_reset(engine);
    const DosTitleReaders readers{title_fsm_read_result, title_fsm_read_row};
    dos_title_set_reader(engine, &readers);
    dos_set_step_observer(engine, title_menu_observe, &reports);
  }
  void watch(int32_t n, uint8_t phase, uint64_t t, uint16_t result = 0) {
    title_fsm_result = result;
    CallEvent c = dos_test_call(kDosTitleWatchTable[n].probe, phase, kDosTitleWatchTable[n].return_address,
                                title_fsm_site(n), t);
    dos_title_call(engine, &c);
  }
  // The intro up, the game in its title menu, the box drawn with row 0.
  void box_up() {
    watch(1, 1, 1000);
    watch(3, 2, 2000);
    watch(4, 1, 2100);
    dos_title_menu_show(engine, 0, 1, "title_box", "R:01A8:0494", 0, 2100);
    reports.clear();
  }
  void poll(int16_t row, uint64_t t) {
    title_fsm_row = row;
    watch(15, 1, t);
  }
  DosTitleMenu& menu() { return engine->title.title_menu; }
  DosSurface* page() { return &dos_front_screen(engine)->pages[0]; }

  DosTestEngine engine;
  DosModulesDouble modules;
  std::vector<TitleMenuReport> reports;
};

TEST_P(DosTitleMenuTest, TheTextGivesAtMostSixteenLinesWithinItsBuffer) {
  box_up();
  EXPECT_EQ(menu().line_count, 6);
  EXPECT_EQ(menu().menu.item_count, 5);
  EXPECT_STREQ(menu().lines[1], " Start");
  struct Case {
    std::string text;
    int32_t lines;
  };
  std::string twenty;
  for (int32_t i = 0; i < 20; ++i) twenty += " Row" + std::to_string(i) + "\n";
  // Nine lines of 20 bytes with their zeros take 189; a tenth would not fit.
  std::string long_lines;
  for (int32_t i = 0; i < 10; ++i) long_lines += std::string(" Long line number ") + char('0' + i) + "\n";
  // Eight lines of 23 bytes fill the 192 exactly; not even an empty ninth line fits.
  std::string full;
  for (int32_t i = 0; i < 8; ++i) full += std::string(" Twenty-three bytes li") + char('0' + i) + "\n";
  full += "\n";
  const Case cases[] = {{twenty, 16}, {long_lines, 9}, {full, 8}, {" One\n Two\n Three", 2}};
  for (const Case& k : cases) {
    title_menu_text = k.text;
    dos_title_menu_show(engine, 0, 1, "title_box", "R:01A8:0494", 0, 3000);
    EXPECT_EQ(menu().line_count, k.lines) << k.text;
  }
  // No line feed at all: nothing is drawn and the box stays as it was.
  title_menu_text = " No end";
  const uint32_t before = dos_data_counter(kDosTitleProblem);
  const int32_t generation = page()->generation;
  menu().menu_state = 1;
  reports.clear();
  dos_title_menu_show(engine, 0, 2, "title_box", "R:01A8:0494", 0, 4000);
  EXPECT_EQ(dos_data_counter(kDosTitleProblem), before + 1);
  EXPECT_EQ(menu().menu_state, 1);
  EXPECT_EQ(page()->generation, generation);
  EXPECT_TRUE(reports.empty());
}

TEST_P(DosTitleMenuTest, TheHighlightFollowsTheGameAndARowBeyondTheMenuRemovesItOnce) {
  box_up();
  poll(2, 3000);
  poll(2, 3100);
  poll(7, 3200);
  poll(7, 3300);
  poll(4, 3400);
  EXPECT_EQ(reports, (std::vector<TitleMenuReport>{{"title_row", 2}, {"title_row", -1}, {"title_row", 4}}));
  EXPECT_EQ(menu().menu.selected, 4);
  // While the game polls with a known row the host's pick is refused; once it no longer polls, taken.
  EXPECT_EQ(dos_title_pick_row(engine, 3500, 1), 0);
  watch(4, 2, 3600, 0xFFFF);
  engine->title.record.title_choice = -1;
  menu().menu_state = 1;
  EXPECT_EQ(dos_title_pick_row(engine, 3700, 1), 1);
  EXPECT_EQ(menu().menu.selected, 1);
  EXPECT_EQ(dos_title_pick_row(engine, 3800, 5), 0) << "beyond the last row";
}

TEST_P(DosTitleMenuTest, TheChosenRowIsReportedAndBarredOnlyWithTheScaleOrSixteenColours) {
  // The VGA page shows the bar when it is drawn: unbarred as it stands, barred with the scale value.
  for (const uint8_t scale : {0, 1}) {
    SetUp();
    box_up();
    poll(1, 3000);
    menu().menu.fixed_rows = scale;
    const std::vector<uint8_t> before(page()->pixels, page()->pixels + page()->pitch * page()->height);
    reports.clear();
    watch(4, 2, 3100, 1);
    EXPECT_EQ(reports, (std::vector<TitleMenuReport>{{"title_chosen", 1}}));
    EXPECT_EQ(menu().menu_state, 2);
    EXPECT_EQ(menu().generation_mark, page()->generation);
    if (GetParam() == 0)
      EXPECT_EQ(!std::equal(before.begin(), before.end(), page()->pixels), scale == 1) << int{scale};
  }
}

TEST_P(DosTitleMenuTest, ComingBackFromTheCustomWorldRedrawsTheTitlePicture) {
  box_up();
  watch(4, 2, 3000, 3);
  reports.clear();
  const bool title_page = page()->width == 320 && page()->height == 200;
  if (title_page) {
    dos_title_picture_save(engine);
    ASSERT_EQ(menu().picture_saved, 1);
    const uint8_t kept = page()->pixels[100 * page()->pitch + 10];
    page()->pixels[100 * page()->pitch + 10] = static_cast<uint8_t>(kept + 1);
    watch(3, 2, 4000);
    EXPECT_EQ(page()->pixels[100 * page()->pitch + 10], kept);
    EXPECT_EQ(reports, (std::vector<TitleMenuReport>{
                           {"title_picture", 1}, {"title_shape", 1}, {"title_redraw", 0}}));
  } else {
    // The double-size pages keep no title picture: the redraw counts a problem and draws the box.
    const uint32_t before = dos_data_counter(kDosTitleProblem);
    watch(3, 2, 4000);
    EXPECT_EQ(dos_data_counter(kDosTitleProblem), before + 1);
    EXPECT_EQ(reports, (std::vector<TitleMenuReport>{{"title_shape", 1}, {"title_redraw", 0}}));
  }
  EXPECT_EQ(engine->title.record.title_choice, -1);
  EXPECT_EQ(menu().menu_state, 1);
}

TEST_P(DosTitleMenuTest, ALoadedGameFillsThePage) {
  box_up();
  watch(4, 2, 3000, 1);
  watch(3, 2, 3100);
  watch(6, 1, 3200);
  reports.clear();
  watch(6, 2, 3300, 0xFFFF);
  EXPECT_TRUE(reports.empty()) << "a cancelled load fills nothing";
  watch(6, 1, 3400);
  watch(6, 2, 3500, 0);
  EXPECT_EQ(reports, (std::vector<TitleMenuReport>{{"load_fill", 7}}));
  EXPECT_EQ(page()->pixels[10 * page()->pitch + 10], 7);
}

TEST_P(DosTitleMenuTest, TheForwarderKeepsTheIntrosTitleStepAndPassesEveryReport) {
  const DosStepReport other_kind{"title", "-", 2, 40, 900, 0};
  const DosStepReport other_name{"titles", "-", 1, 41, 910, 0};
  const DosStepReport title{"title", "O7:05A4", 1, 42, 920, 0};
  for (const DosStepReport* r : {&other_kind, &other_name}) dos_step_forward(engine, r);
  EXPECT_EQ(engine->title.title_step_count, 0u);
  dos_step_forward(engine, &title);
  EXPECT_EQ(engine->title.title_step_count, 42u);
  EXPECT_EQ(engine->title.title_step_time, 920u);
  EXPECT_EQ(reports.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Instances, DosTitleMenuTest, ::testing::Values(0, 1, 2));

}  // namespace

namespace {

// The title menu from the synthetic DOS edition's TITLE_MENU, drawn on each instance's front page.
class DosTitleMenuDataTest : public DosDrawTest {};

TEST_F(DosTitleMenuDataTest, TheEditionsTitleMenuIsBoxedOnEachInstance) {
  for (int32_t index = 0; index < 3; ++index) {
    DosDrawEngine engine(index);
    dos_engine_reset(engine);
    engine->title.intro_active = 1;
    dos_title_menu_show(engine, 1, 1, "title_box", "R:01A8:0494", 0, 0);
    const DosTitleMenu& m = engine->title.title_menu;
    EXPECT_EQ(m.line_count, 6) << index;
    EXPECT_EQ(m.menu.item_count, 5) << index;
    EXPECT_STREQ(m.lines[2], " Load a Saved Game");
    EXPECT_EQ(m.menu.selected, 1);
    EXPECT_EQ(dos_title_menu_record(engine), &m.menu);
    const DosSurface* page = &engine.front()->pages[0];
    const std::vector<uint32_t> picture = dos_draw_test_picture(page);
    dos_expect_golden(picture.data(), page->width, page->height,
                      "title_menu_" + std::to_string(index) + ".png");
  }
}

}  // namespace

namespace {

// The title module playing the DOS intro from the synthetic data sets to the title screen.
class DosTitleIntroTest : public DosDrawTest {
 protected:
  static void SetUpTestSuite() {
    DosDrawTest::SetUpTestSuite();
    pc98_ = dos_pc98_load(pc98_edition_read, const_cast<Pc98Edition*>(&pc98_edition()), nullptr);
  }
  static void TearDownTestSuite() {
    dos_pc98_close();
    DosDrawTest::TearDownTestSuite();
  }
  // The instance reset with the watches resolved, the game's intro movie started at 1000.
  void intro_start(DosDrawEngine& engine) {
    title_fsm_unresolved = -1;
    engine->probes.find_callsite = title_fsm_find_site;
    dos_engine_reset(engine);
    const DosTitleReaders readers{title_fsm_read_result, title_fsm_read_row};
    dos_title_set_reader(engine, &readers);
    dos_set_step_observer(engine, title_menu_observe, &reports);
    title_fsm_row = -1;
    CallEvent c = dos_test_call(kDosTitleWatchTable[1].probe, 1, kDosTitleWatchTable[1].return_address,
                                title_fsm_site(1), 1000);
    dos_title_call(engine, &c);
  }
  static inline int32_t pc98_ = 0;
  std::vector<TitleMenuReport> reports;
};

TEST_F(DosTitleIntroTest, TheIntroEndsInTheTitleScreenWithItsMenuBoxOnEachInstance) {
  ASSERT_EQ(pc98_, 1);
  for (int32_t index = 0; index < 3; ++index) {
    DosDrawEngine engine(index);
    reports.clear();
    intro_start(engine);
    EXPECT_EQ(dos_intro_replicable(engine), 1);
    EXPECT_EQ(engine->screens.replica_active[0], 1) << "the intro replica stands in for the game's";
    // The keys follow the replica: the routing asks the intro player whose pictures show.
    DosInputContext c{};
    dos_input_context(engine, 1, 1000, &c);
    EXPECT_EQ(c.kind, CTX_INTRO_PAN) << index;
    EXPECT_EQ(c.core_state, CORE_INTRO);
    dos_title_frame(engine, 200000000);
    EXPECT_EQ(dos_intro_title_shown(engine), 1) << index;
    EXPECT_EQ(engine->title.title_step_count, static_cast<uint32_t>(dos_intro_area(&engine->title.intro_player).title_frame));
    const std::vector<TitleMenuReport> want = {{"title", -1}, {"title_box", 0}};
    EXPECT_EQ(reports, want) << index;
    EXPECT_EQ(engine->title.title_menu.menu_state, 1);
    dos_input_context(engine, 1, 200000000, &c);
    EXPECT_EQ(c.kind, CTX_TITLE) << "the intro has ended: the title menu replica takes the keys";
    EXPECT_EQ(c.menu, &engine->title.title_menu.menu);
    DosScreen* s = engine.front();
    const DosSurface* page = &s->pages[s->vga || s->shown_page > 3 ? 0 : s->shown_page];
    const std::vector<uint32_t> picture = dos_draw_test_picture(page);
    dos_expect_golden(picture.data(), page->width, page->height, "title_intro_" + std::to_string(index) + ".png");
  }
}

TEST_F(DosTitleIntroTest, APreselectedRowDefersTheBoxUntilTheScriptAsks) {
  DosDrawEngine engine(0);
  intro_start(engine);
  dos_title_queue_key(engine, 2000000, 'E');
  dos_title_frame(engine, 200000000);
  EXPECT_EQ(dos_intro_preselect(engine), 2);
  EXPECT_EQ(reports, (std::vector<TitleMenuReport>{{"title", 2}})) << "no box yet";
  EXPECT_EQ(engine->title.title_menu.menu_state, 3);
  dos_title_box(engine, 200001000);
  EXPECT_EQ(reports, (std::vector<TitleMenuReport>{{"title", 2}, {"title_box", 0}}));
  EXPECT_EQ(engine->title.title_menu.menu_state, 1);
}

TEST_F(DosTitleIntroTest, TheMenusChoiceAndTheBirthEndTheIntroOnThePageShown) {
  // The EGA intro stopped mid-scroll by the Birth: the shown page comes back into page 0.
  DosDrawEngine engine(1);
  intro_start(engine);
  dos_title_frame(engine, 5000000);
  DosScreen* s = engine.front();
  ASSERT_TRUE(dos_seq_running(&engine->title.intro_player));
  const int32_t shown = s->shown_page;
  ASSERT_TRUE(shown == 0 || shown == 3);
  const std::vector<uint8_t> picture(s->pages[shown].pixels, s->pages[shown].pixels + 320 * 200);
  CallEvent c = dos_test_call(kDosTitleWatchTable[11].probe, 1, kDosTitleWatchTable[11].return_address,
                              title_fsm_site(11), 5000000);
  dos_title_call(engine, &c);
  EXPECT_EQ(dos_seq_running(&engine->title.intro_player), 0);
  EXPECT_EQ(s->shown_page, 0);
  EXPECT_EQ(s->port->surface, &s->pages[0]);
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), s->pages[0].pixels));
  EXPECT_EQ(dos_title_intro_active(engine), 0);
  // The keys leave the intro for the Birth replica: the routing asks the Birth, whose player takes them.
  dos_title_set_enabled(engine, 1);
  DosInputContext context{};
  dos_input_context(engine, 1, 5000000, &context);
  EXPECT_EQ(context.kind, CTX_BIRTH);
  ASSERT_TRUE(dos_seq_running(&engine->title.birth_player));
  dos_title_queue_key(engine, 5000000, 0);
  EXPECT_EQ(engine->title.birth_player.key_count, 1);
  EXPECT_EQ(engine->title.intro_player.key_count, 0);
}


// What the title module answers the routing and the engine (the held title frame, the Birth's
// pictures, its wait before the setup, the map palette after a load), sampled as the game plays its
// intro, its title menu and its Birth; each answer's changes in order.
struct TitleAnswers {
  int32_t value, running, waiting;
  uint64_t context;
  bool operator==(const TitleAnswers&) const = default;
};
std::ostream& operator<<(std::ostream& o, const TitleAnswers& a) {
  return o << "{" << a.value << "," << a.running << "," << a.waiting << ",0x" << std::hex << a.context << std::dec
           << "}";
}

TEST_F(DosTitleIntroTest, TheAnswersFollowTheIntroAndTheBirth) {
  DosDrawEngine engine(0);
  title_fsm_unresolved = -1;
  engine->probes.find_callsite = title_fsm_find_site;
  dos_engine_reset(engine);
  const DosTitleReaders readers{title_fsm_read_result, title_fsm_read_row};
  dos_title_set_reader(engine, &readers);
  dos_title_set_enabled(engine, 1);
  std::vector<TitleAnswers> seen;
  const auto sample = [&](uint64_t t) {
    DosInputContext c{};
    dos_input_context(engine, 1, t, &c);
    const TitleAnswers a{dos_title_value(engine), dos_birth_running(engine), dos_title_waiting(engine), c.kind};
    if (seen.empty() || !(seen.back() == a)) seen.push_back(a);
  };
  const auto call = [&](int32_t n, uint8_t phase, uint64_t t, uint16_t result = 0) {
    title_fsm_result = result;
    CallEvent c = dos_test_call(kDosTitleWatchTable[n].probe, phase, kDosTitleWatchTable[n].return_address,
                                title_fsm_site(n), t);
    dos_title_call(engine, &c);
    sample(t);
  };
  CallEvent entry = dos_test_call(198, 1, 0x10000000, -1, 500);
  dos_title_call(engine, &entry);
  sample(500);
  // The intro dialog opening, then known: the title frame is held from its opening on.
  call(0, 1, 600);
  WindowEvent w{};
  w.kind = kWinEvDialogCreated;
  w.handle = 0x50;
  w.create.template_id = 148;
  dos_title_message(engine, &w);
  call(0, 2, 700);
  EXPECT_EQ(engine->title.record.intro_dialog, 0x50);
  // The intro to its title menu, the new game chosen.
  call(1, 1, 1000);
  for (uint64_t t = 1000; t <= 200000000; t += 1000000) {
    dos_title_frame(engine, t);
    sample(t);
  }
  call(3, 1, 200000000);
  call(3, 2, 200000000);
  call(4, 1, 200000100);
  call(4, 2, 200000200, 0);
  EXPECT_EQ(dos_title_phase(engine), 0) << "a new game";
  call(9, 1, 200000300);
  // The Birth, the world made at once, played to its end frame by frame.
  constexpr uint64_t kBirth = 200001000;
  call(11, 1, kBirth);
  CallEvent made = dos_test_call(117, 2, 0x10000000, -1, kBirth + 1000);
  dos_title_call(engine, &made);
  const DosSequencePlayer& birth = engine->title.birth_player;
  uint64_t t = kBirth + 1000;
  for (; t < kBirth + 600000000 && !dos_birth_finished(&birth); t += 14286) {
    dos_title_frame(engine, t);
    sample(t);
  }
  ASSERT_TRUE(dos_birth_finished(&birth)) << "the Birth did not end";
  dos_title_frame(engine, t + 1000000);
  sample(t + 1000000);
  const std::vector<TitleAnswers> want = {
      {0, 0, 0, CTX_NONE},              // the game's start: nothing to hold yet
      {1, 0, 0, CTX_NONE},              // its intro dialog opening
      {0, 0, 0, CTX_NONE},              // opened: the dialog itself holds the frame from now on
      {0, 0, 0, CTX_INTRO_PAN},         // the intro's stages
      {0, 0, 0, CTX_INTRO},
      {0, 0, 0, CTX_INTRO_DISSOLVE},
      {0, 0, 0, CTX_TITLE},             // its title menu, then the choice
      {0, 0, 0, CTX_TITLE_CHOSEN},
      {0, 0, 0, CTX_BIRTH},             // the Birth before its first picture
      {0, 1, 0, CTX_BIRTH},             // its pictures
      {0, 1, 1, CTX_SETUP_FADE},        // the last picture waits for a key before the setup
      {0, 0, 0, CTX_SETUP_DIFFICULTY},  // the first setup page
  };
  EXPECT_EQ(seen, want);
}

TEST_F(DosTitleIntroTest, AnAbandonedBirthShowsNoPicturesThoughItsPlayerKeepsOne) {
  DosDrawEngine engine(0);
  title_fsm_unresolved = -1;
  engine->probes.find_callsite = title_fsm_find_site;
  dos_engine_reset(engine);
  CallEvent birth = dos_test_call(kDosTitleWatchTable[11].probe, 1, kDosTitleWatchTable[11].return_address,
                                  title_fsm_site(11), 1000);
  dos_title_call(engine, &birth);
  uint64_t t = 1000;
  for (; t < 600000000 && dos_birth_running(engine) == 0; t += 14286) dos_title_frame(engine, t);
  ASSERT_EQ(dos_birth_running(engine), 1) << "no picture came";
  // A menu the Birth does not expect drops the replicas; the stopped player keeps its picture flag.
  CallEvent menu = dos_test_call(230, 1, 0x10000000, -1, t);
  dos_title_call(engine, &menu);
  EXPECT_EQ(dos_title_birth_active(engine), 0);
  EXPECT_EQ(dos_birth_picture_phase(&engine->title.birth_player), 1);
  EXPECT_EQ(dos_birth_running(engine), 0);
}

TEST(DosTitleAnswers, TheMapPaletteFollowsTheMapWindowOnlyAfterALoad) {
  DosTestEngine engine(0);
  for (const auto& [choice, phase] : {std::pair{-1, 0}, std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 0}}) {
    engine->title.last_title_choice = static_cast<int8_t>(choice);
    EXPECT_EQ(dos_title_phase(engine), phase) << choice;
  }
}

}  // namespace
