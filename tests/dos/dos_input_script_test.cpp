// The expected-input script on its own: what it refuses, how a second start and the player end the
// first, when a waiting part goes out through ops slot 3 and when it gives up.
#include <gtest/gtest.h>

#include <vector>

#include "dos/menus/dos_routing_answers.h"
#include "dos_input_fixture.h"
#include "present/pres_controller.h"

namespace {

// A part waiting for the condition, with the steps given.
DosPlanPart script_part(uint8_t wait, int16_t argument, std::vector<uint8_t> steps, int16_t value = 0) {
  // A part holds at most four steps while step_count takes the list's full size, so a test must
  // not pass more than four. The one value goes to each step.
  DosPlanPart p{};
  p.wait = wait;
  p.wait_argument = argument;
  p.step_count = static_cast<uint8_t>(steps.size());
  for (size_t i = 0; i < steps.size() && i < 4; ++i) p.steps[i] = DosPlanStep{steps[i], value, {}};
  return p;
}

struct ScriptReports {
  std::vector<DosScriptReport> all;
};
// The context is the pointer handed to dos_script_set_reporter, here the fixture's reports. The
// report is copied, so a test can read it after the call returns.
void script_note(void* context, const DosScriptReport* report) {
  static_cast<ScriptReports*>(context)->all.push_back(*report);
}

// The DOS look active for a test's time, so that its instance is the shown one (or not).
class ScriptShownLook {
 public:
  // The old kind is saved by the initialiser before the body overwrites it, and the destructor
  // puts it back, since pres_ctl outlives the test. A copy would restore it a second time, so
  // copying is forbidden.
  explicit ScriptShownLook(bool shown = true) : kind_(pres_ctl.active_kind) {
    pres_ctl.active_kind = shown ? kKindDos : 0;
  }
  ~ScriptShownLook() { pres_ctl.active_kind = kind_; }
  ScriptShownLook(const ScriptShownLook&) = delete;
  ScriptShownLook& operator=(const ScriptShownLook&) = delete;

 private:
  decltype(pres_ctl.active_kind) kind_;
};

class DosInputScript : public DosInputTest {
 protected:
  void SetUp() override {
    DosInputTest::SetUp();
    dos_script_set_reporter(engine, script_note, &reports);
    // The replica dialog's controls: a key, then a click.
    a.script_items[0] = DosScriptItem{0, 0, 0, 'K', 0x25};
    // Both controls are laid out for each test, but only script_item_count of them go out when
    // step 16 runs, so a test picks one or two by that count.
    a.script_items[1] = DosScriptItem{1, 70, 80, 0, 0};
  }
  DosScriptStats stats() {
    DosScriptStats s{};
    dos_script_stats(engine, &s);
    return s;
  }
  ScriptReports reports;
};

// A refused start returns 0, leaves nothing running and reports once, with the number of parts
// offered. It counts in refused but not as a cancelled script, so the problem counter stays at 0.
TEST_F(DosInputScript, RefusalsNameTheirReason) {
  DosPlanPart seven[7];
  for (DosPlanPart& p : seven) p = script_part(0, 0, {2});
  struct Case {
    const char* what;
    std::vector<DosPlanPart> parts;
    uint32_t reason;
  };
  const Case cases[] = {
      {"seven parts", {seven, seven + 7}, 1},
      {"a part without steps", {script_part(0, 0, {2}), script_part(0, 0, {})}, 2},
      {"a wait that cannot be tested", {script_part(3, 0, {2})}, 3},
      {"a step the script cannot run", {script_part(0, 0, {2, 1})}, 4},
  };
  for (const Case& c : cases) {
    reports.all.clear();
    EXPECT_EQ(dos_script_start(engine, c.parts.data(), static_cast<int32_t>(c.parts.size()), 40, 0), 0) << c.what;
    ASSERT_EQ(reports.all.size(), 1u) << c.what;
    EXPECT_EQ(reports.all[0].kind, kDosScriptRefused) << c.what;
    EXPECT_EQ(reports.all[0].reason, c.reason) << c.what;
    EXPECT_EQ(reports.all[0].count, c.parts.size()) << c.what;
    EXPECT_EQ(engine->script.running, 0) << c.what;
  }
  EXPECT_EQ(dos_script_start(engine, nullptr, 1, 40, 0), 0);
  EXPECT_EQ(reports.all.back().reason, 1u) << "no parts";
  EXPECT_EQ(stats().refused, 5u);
  EXPECT_EQ(problem(kDosProblemPendCancel), 0u);
}

TEST_F(DosInputScript, ASecondStartEndsTheFirstByThePlayer) {
  const DosPlanPart part = script_part(0, 0, {16});
  ASSERT_EQ(dos_script_start(engine, &part, 1, 19, 0), 1);
  ASSERT_EQ(dos_script_start(engine, &part, 1, 20, 0), 1);
  EXPECT_EQ(stats().ended[1], 1u);
  EXPECT_EQ(problem(kDosProblemPendCancel), 0u) << "the player's own end is no problem";
  EXPECT_EQ(engine->script.script_id, 20);
  EXPECT_EQ(modules.calls_of("dos_title_box"), 1) << "the title box drawn at the end";
  // The running script is ended before the new one is checked, so a bad start still costs script
  // 20.
  const DosPlanPart bad = script_part(9, 0, {2});
  EXPECT_EQ(dos_script_start(engine, &bad, 1, 21, 0), 0);
  EXPECT_EQ(engine->script.running, 0) << "superseded, then refused";
  EXPECT_EQ(stats().ended[1], 2u);
  // The five are start 19, end 19, start 20, end 20 and the refusal of 21, which puts the first
  // end at index 1.
  ASSERT_EQ(reports.all.size(), 5u);
  EXPECT_EQ(reports.all[1].kind, kDosScriptEnded);
  EXPECT_EQ(reports.all[1].script_id, 19);
}

TEST_F(DosInputScript, TheFirstPollAfterAStartGivesNothing) {
  a.script_item_count = 1;
  const DosPlanPart part = script_part(0, 0, {16});
  ASSERT_EQ(dos_script_start(engine, &part, 1, 33, 0), 1);
  // The clock stands at 0 for both polls, so it is the poll itself, not time, that holds the
  // script back once. The second gives key down and key up, two events, and completes the script
  // at once.
  EXPECT_EQ(pending(0), std::vector<InputEvent>{});
  EXPECT_EQ(pending(0), dos_in_press('K', 0x25, 0));
  EXPECT_EQ(engine->script.running, 0) << "completed";
  EXPECT_EQ(stats().completed, 1u);
  EXPECT_EQ(stats().events_emitted, 2u);
}

TEST_F(DosInputScript, ARowThatNeverComesTimesOutAndAClosedMenuEndsItFirst) {
  modules.title() = dos_title_in_menu(2, 1, 0, 0);
  const DosPlanPart part = script_part(2, 3, {2});
  ASSERT_EQ(dos_script_start(engine, &part, 1, 25, 1000), 1);
  EXPECT_EQ(pending(1000), std::vector<InputEvent>{});
  // Start and first poll are both at 1000. At exactly 1000 plus the limit the script still waits;
  // one microsecond later the limit is past and ended[2] counts it.
  EXPECT_EQ(pending(1000 + kDosScriptTimeout_us), std::vector<InputEvent>{});
  EXPECT_EQ(engine->script.running, 1) << "ten seconds are not yet past";
  EXPECT_EQ(pending(1001 + kDosScriptTimeout_us), std::vector<InputEvent>{});
  EXPECT_EQ(engine->script.running, 0);
  EXPECT_EQ(stats().ended[2], 1u);
  EXPECT_EQ(problem(kDosProblemPendCancel), 1u);

  ASSERT_EQ(dos_script_start(engine, &part, 1, 25, 0), 1);
  pending(0);
  modules.title().in_menu = 0;
  // Both reasons to stop hold at this poll, the closed menu and a time twice the limit. The menu
  // is judged first, so ended[3] rises and ended[2] stays at 1.
  EXPECT_EQ(pending(kDosScriptTimeout_us * 2), std::vector<InputEvent>{});
  EXPECT_EQ(stats().ended[3], 1u) << "the menu closed before the time ran out";
  EXPECT_EQ(stats().ended[2], 1u);
  EXPECT_EQ(problem(kDosProblemPendCancel), 2u);
}

TEST_F(DosInputScript, FiveEventsWaitForRoomForFive) {
  a.script_item_count = 2;
  const DosPlanPart part = script_part(0, 0, {16});
  ASSERT_EQ(dos_script_start(engine, &part, 1, 33, 0), 1);
  pending(0);
  // Two events for the key and three for the click make five. With room for four nothing goes out,
  // not even the key, and the script keeps waiting.
  EXPECT_EQ(pending(0, 4), std::vector<InputEvent>{});
  EXPECT_EQ(engine->script.running, 1);
  EXPECT_EQ(pending(0, 5), dos_in_join(dos_in_press('K', 0x25, 0), dos_in_click(70, 80)));
}

TEST_F(DosInputScript, SlotThreeWritesTheScriptThenTheTitleThenTheMenuBar) {
  a.script_item_count = 1;
  const DosPlanPart part = script_part(0, 0, {16});
  ASSERT_EQ(dos_script_start(engine, &part, 1, 33, 0), 1);
  pending(0);
  const InputEvent escape_down = dos_event_make(kInputKeyDown, 27, 1, 0x801B, 0, 0, 0);
  const InputEvent escape_up = dos_event_make(kInputKeyUp, 27, 1, 0, 0, 0, 0);
  const InputEvent enter_down = dos_event_make(kInputKeyDown, 13, 0x1C, 0x800D, 0, 0, 0);
  const InputEvent enter_up = dos_event_make(kInputKeyUp, 13, 0x1C, 0, 0, 0, 0);
  modules.title() = dos_title_in_menu(0, 3, 0, 0x66);  // the advisor's dialog polls for keys
  const ScriptShownLook shown;
  // Escape and the advisor's Enter are both armed before the next poll. With room for two the
  // script fills it; the poll after that brings Escape before Enter. Enter also needs the shown
  // look and the advisor's window, 0x66, as owner of the polling menu.
  dos_title_escape_due(engine);
  engine->descriptions.advisor.state = 1;
  engine->descriptions.advisor.window = 0x66;
  EXPECT_EQ(pending(0, 2), dos_in_press('K', 0x25, 0)) << "the script may take the whole room";
  EXPECT_EQ(pending(0), (std::vector<InputEvent>{escape_down, escape_up, enter_down, enter_up}));
  EXPECT_EQ(pending(0, 0), std::vector<InputEvent>{});
}

TEST_F(DosInputScript, TheAdvisorsEnterGoesOnceToTheShownInstanceWhileItsMenuPolls) {
  const InputEvent enter_down = dos_event_make(kInputKeyDown, 13, 0x1C, 0x800D, 0, 0, 0);
  const InputEvent enter_up = dos_event_make(kInputKeyUp, 13, 0x1C, 0, 0, 0, 0);
  struct Case {
    const char* what;
    bool shown;
    uint8_t state, polling;
    uint16_t owner;
    int32_t room;
    int32_t written;
  };
  // Each case after the first changes one condition of the armed one, and that alone must stop the
  // Enter. With room for one neither half is sent, so a key down does not go out without its key
  // up.
  const Case cases[] = {
      {"armed", true, 1, 1, 0x66, 2, 2},           {"room for one", true, 1, 1, 0x66, 1, 0},
      {"not the shown look", false, 1, 1, 0x66, 2, 0}, {"not polling", true, 1, 0, 0x66, 2, 0},
      {"another dialog's menu", true, 1, 1, 0x67, 2, 0}, {"already sent", true, 2, 1, 0x66, 2, 0},
      {"held", true, 3, 1, 0x66, 2, 0},
  };
  for (const Case& c : cases) {
    const ScriptShownLook shown(c.shown);
    modules.title() = dos_title_in_menu(0, 3, 0, c.owner);
    modules.title().menu_polling = c.polling;
    DosAdvisorHold& hold = engine->descriptions.advisor;
    hold = DosAdvisorHold{};
    hold.state = c.state;
    hold.window = 0x66;
    std::vector<InputEvent> out(4);
    EXPECT_EQ(dos_preskin_input_pending(engine, out.data(), c.room), c.written) << c.what;
    if (c.written == 2) {
      EXPECT_EQ(out[0], enter_down);
      EXPECT_EQ(out[1], enter_up);
      EXPECT_EQ(hold.state, 2);
      EXPECT_EQ(hold.posted, 1u);
      EXPECT_EQ(dos_preskin_input_pending(engine, out.data(), 2), 0) << "once";
    } else {
      EXPECT_EQ(hold.state, c.state) << c.what;
      EXPECT_EQ(hold.posted, 0u) << c.what;
    }
    // An Enter due or already sent, states 1 and 2, counts as tracking; state 3 does not, though
    // its window is the same.
    EXPECT_EQ(dos_preskin_is_tracking(engine, 0x66), hold.state == 1 || hold.state == 2 ? 1 : 0) << c.what;
  }
  EXPECT_EQ(dos_preskin_is_tracking(engine, 0), 0);
}

TEST_F(DosInputScript, ThePlayersActEndsAWaitingScript) {
  const DosPlanPart part = script_part(0, 0, {16});
  ASSERT_EQ(dos_script_start(engine, &part, 1, 33, 0), 1);
  // Shift down may be the start of a chord, so it leaves the script alone; the letter that follows
  // ends it under ended[1], the count of ends by the player.
  route(dos_in_key(kInputKeyDown, 16, 0, 1));
  EXPECT_EQ(engine->script.running, 1) << "a modifier on the replica screen is no act yet";
  route(dos_in_key(kInputKeyDown, 'B', 0x8062, 1));
  EXPECT_EQ(engine->script.running, 0);
  EXPECT_EQ(stats().ended[1], 1u);
  ASSERT_EQ(dos_script_start(engine, &part, 1, 33, 0), 1);
  const InputEvent press = dos_in_pointer(kInputLeftDown, 1, 1, 0);
  dos_input_wanted(engine, &press);
  EXPECT_EQ(engine->script.running, 0) << "a press outside the DOS screens too";
}

}  // namespace
