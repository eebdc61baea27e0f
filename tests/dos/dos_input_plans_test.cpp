// Rule actions and plans through ops slot 1 on scripted screens: the exact events the core receives
// for the play screen's keys, the title menu's rows, the city screen's answers and the setup lists,
// and what a plan that cannot be carried out leaves behind.
#include <gtest/gtest.h>

#include <vector>

#include "dos_input_fixture.h"

namespace {

// Each test puts up a DOS screen in the module double and the core's matching windows or menu
// state beside it, sends host events through slot 1 and compares the exact events that come out. A
// plan may send a first part at once and leave the rest in engine->script, which slot 3 carries on
// when the core's state fits. Failures show as an empty list or -1 and in the problem counters,
// which add up through a test, so the expected counts depend on the order of its steps. A press
// has to be followed by its release, or by an input reset, before the same key or button counts as
// new.
constexpr uint16_t kPlansBar = 0x2100;

// The menu and the item windows are members because the double is handed the menu's address and
// the tests need the handles to work out their click points.
class DosInputPlans : public DosInputTest {
 protected:
  void play_screen() {
    modules.bar(kPlansBar, 0, 0, 640, 20);
    // The play screen is up once the core's active window is the bar made here.
    modules.core().active_window = kPlansBar;
  }
  // The DOS title menu of four rows over the core's title menu of four item windows, row `row` selected.
  void title_menu(int32_t row) {
    // The same row is set in three places: the DOS highlight, the title state and the core's
    // selection. A plan that waits for the core's row starts from this common state.
    menu = dos_test_menu(4, row);
    modules.title_menu_state(1);
    modules.title_menu(&menu);
    modules.title() = dos_title_in_menu(2, 1, static_cast<int8_t>(row), 0);
    // The core's items lie at x 400 and y 20, 60, 100 and 140, far from the DOS rows the tests
    // press at x 200, so a click sent to the wrong side shows in its coordinates.
    for (int32_t i = 0; i < 4; ++i)
      items[i] = create("BUTTON", "Item", kDosInPopup, 400, static_cast<int16_t>(20 + 40 * i), 80, 20);
    core_menu({items[0], items[1], items[2], items[3]}, static_cast<int16_t>(row));
  }
  DosMenu menu{};
  uint16_t items[4] = {};
};

TEST_F(DosInputPlans, F5OnThePlayScreenIsCtrlWithItsDigit) {
  play_screen();
  // F5 is virtual key 116 and the digit 5 is 53 with scan code 6. Ctrl goes down first and comes
  // up last, so the digit lies wholly inside it.
  const std::vector<InputEvent> want = {dos_event_make(kInputKeyDown, 17, 29, 0, 0, 0, 0),
                                        dos_event_make(kInputKeyDown, 53, 6, 0, 0, 0, 0),
                                        dos_event_make(kInputKeyUp, 53, 6, 0, 0, 0, 0),
                                        dos_event_make(kInputKeyUp, 17, 29, 0, 0, 0, 0)};
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 116, 0, 2)), want);
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 116, 0, 2)), std::vector<InputEvent>{}) << "a repeat";
  EXPECT_EQ(route(dos_in_key(kInputKeyUp, 116, 0, 2)), std::vector<InputEvent>{}) << "acted on: its release too";
  // The release before ended the record, so this is a new press and the plan runs again. Its four
  // events do not fit into three places, and none is written: a cut list would leave Ctrl down in
  // the core.
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 116, 0, 2), 3), std::vector<InputEvent>{}) << "room for 3 only";
  EXPECT_EQ(problem(kDosProblemPend), 1u);
}

TEST_F(DosInputPlans, AltQWritesTheMenuPathWithAltAroundItsFirstLetterUnlessTheCoreHoldsAlt) {
  play_screen();
  ASSERT_NE(menu_window(), 0);  // Game > Quit: the letters of the quit command
  const std::vector<InputEvent> letters = dos_in_join(dos_in_press('G', 0x22, 0x8067), dos_in_press('Q', 0x10, 0x8071));
  const InputEvent alt_down = dos_event_make(kInputKeyDown, 18, 56, 0, 0, 0, 0);
  const InputEvent alt_up = dos_event_make(kInputKeyUp, 18, 56, 0, 0, 0, 0);
  struct Case {
    const char* how;
    uint8_t alt_target;  // 0: Alt pressed over the core's own window, recorded by slot 2
    std::vector<InputEvent> want;
  };
  // Letters 0 and 1 are G down and up, 2 and 3 are Q down and up. Alt closes around G alone and is
  // up again before Q. Where the core already has Alt down from the user, the plan adds none of
  // its own.
  const Case cases[] = {
      {"Alt consumed on the play screen", 2, {alt_down, letters[0], letters[1], alt_up, letters[2], letters[3]}},
      {"Alt passed on the replica screen", 1, letters},
      {"Alt held outside the DOS screens", 0, letters},
  };
  for (const Case& c : cases) {
    // No case lets go of its keys, so the reset drops the Alt and Q records; otherwise the next Q
    // would be a repeat.
    dos_input_reset(engine);
    const InputEvent alt = dos_in_key(kInputKeyDown, 18, 0, c.alt_target);
    // An Alt with target 0 is recorded by slot 2, which leaves it to the core; the other two go
    // through slot 1.
    if (c.alt_target == 0)
      EXPECT_EQ(dos_input_wanted(engine, &alt), 0) << c.how;
    else
      route(alt);
    EXPECT_EQ(route(dos_in_key(kInputKeyDown, 'Q', 0x8071, 2)), c.want) << c.how;
  }
}

TEST_F(DosInputPlans, ATitleRowReleasedIsClickedNowAndReturnWaitsForTheCoresRow) {
  title_menu(0);
  int16_t x = 0, y = 0;
  // The expected point is that of the core's item window with the same index as the DOS row, not
  // the point where the user pressed.
  ASSERT_EQ(dos_click_point(engine, 2, items[2], 0, 0, &x, &y), 1);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 200, dos_test_menu_row_y(2), 1, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(a.selected_by, 4) << "the press highlights the DOS row";
  EXPECT_EQ(a.selected_item, 2);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 200, dos_test_menu_row_y(2), 1)), dos_in_click(x, y));
  // The Return is held back by several conditions, and the steps below meet them one at a time: a
  // later round, the core's row at 2, then enough key polls, where 3 still hold it and 4 let it
  // go.
  EXPECT_EQ(pending(0), std::vector<InputEvent>{}) << "never in the round of the first part";
  EXPECT_EQ(pending(0), std::vector<InputEvent>{}) << "the core's row is still 0";
  modules.title().menu_row = 2;
  EXPECT_EQ(pending(0), std::vector<InputEvent>{}) << "the game has not polled its keys since";
  modules.title().key_polls = 3;
  EXPECT_EQ(pending(0), std::vector<InputEvent>{}) << "three polls are not enough";
  modules.title().key_polls = 4;
  EXPECT_EQ(pending(0), dos_in_press(13, 28, 0x800D));
  // The Return goes out once; the finished script has nothing more to send.
  EXPECT_EQ(pending(0), std::vector<InputEvent>{});
  DosScriptStats stats{};
  dos_script_stats(engine, &stats);
  EXPECT_EQ(stats.completed, 1u);
  EXPECT_EQ(problem(kDosProblemPend), 0u);
}

// A probe source whose mask is 1, for which a plan's later part is not accepted.
void plans_refuse_everything(const DosEngine*, DosScriptProbe* probe) { probe->mask = 1; }

TEST_F(DosInputPlans, ARefusedDeferralSendsNothingAtAll) {
  title_menu(0);
  dos_script_set_probe_source(engine, plans_refuse_everything);
  route(dos_in_pointer(kInputLeftDown, 200, dos_test_menu_row_y(1), 1, 1));
  // The deferral is settled before anything is written. Had the click gone out alone, the core's
  // row would have moved with no Return to follow.
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 200, dos_test_menu_row_y(1), 1)), std::vector<InputEvent>{})
      << "not even the click of the first part";
  EXPECT_EQ(problem(kDosProblemPend), 1u);
  EXPECT_EQ(engine->script.running, 0);
  // The engine goes back to its own probe source.
  dos_script_set_probe_source(engine, nullptr);
}

// Each item's click takes three events: move, down and up. Two items make 6, which go out; three
// make 9, which fail although the buffer has room for 16, so the limit belongs to the part and not
// to the caller's room.
TEST_F(DosInputPlans, AFirstPartOfNineEventsFailsWhateverTheRoom) {
  for (int32_t i = 0; i < 3; ++i) a.script_items[i] = DosScriptItem{1, static_cast<int16_t>(10 * i), 5, 0, 0};
  // Only the first element is filled; the other six are zero and serve for the call that claims 7
  // parts.
  const DosPlanElement nine[7] = {{0, 0, 1, {16}}};
  InputEvent out[16];
  int32_t passes = 0;
  const InputEvent key = dos_in_key(kInputKeyDown, 'A', 0, 1);
  a.script_item_count = 2;
  EXPECT_EQ(dos_plan_run(engine, &kDosInputRules[0], nine, 1, 0, &key, 0, out, 16, &passes), 6);
  EXPECT_EQ(problem(kDosProblemPend), 0u);
  a.script_item_count = 3;
  EXPECT_EQ(dos_plan_run(engine, &kDosInputRules[0], nine, 1, 0, &key, 0, out, 16, &passes), -1);
  EXPECT_EQ(problem(kDosProblemPend), 1u);
  EXPECT_EQ(dos_plan_run(engine, &kDosInputRules[0], nine, 7, 0, &key, 0, out, 16, &passes), -1) << "7 parts";
  EXPECT_EQ(problem(kDosProblemAdapt), 1u);
}

TEST_F(DosInputPlans, SpaceOnATitleRowReachesTheCoreAsReturn) {
  title_menu(1);
  const InputEvent space = dos_in_key(kInputKeyDown, 32, 0x8020, 1, 57);
  // The key is replaced and not planned: down becomes Return down and the later release becomes
  // Return up, so the core sees Return held for as long as the user holds Space.
  EXPECT_EQ(route(space), std::vector<InputEvent>{dos_event_make(kInputKeyDown, 13, 28, 0x800D, 0, 0, 0)});
  EXPECT_EQ(route(space), std::vector<InputEvent>{}) << "its repeats";
  EXPECT_EQ(route(dos_in_key(kInputKeyUp, 32, 0, 1, 57)),
            std::vector<InputEvent>{dos_event_make(kInputKeyUp, 13, 28, 0, 0, 0, 0)});
}

TEST_F(DosInputPlans, CentreModeOneClicksTheTitleMenusWindowAndModeThreeNeedsATarget) {
  intro(2);
  modules.title().intro_dialog = create("STATIC", "", kDosInPopup, 100, 100, 200, 100);
  // The window is 200 by 100 at (100, 100), so its centre is (100 + 200 / 2, 100 + 100 / 2) =
  // (200, 150). The user's point (10, 10) plays no part.
  const std::vector<InputEvent> want = {dos_event_make(kInputMouseMove, 0, 0, 0, 200, 150, 0),
                                        dos_event_make(kInputLeftDown, 0, 0, 0, 200, 150, 1)};
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 10, 10, 1, 1)), want);
  EXPECT_EQ(modules.calls_of("dos_title_queue_key"), 1) << "selection 1";
  // The release at (90, 90) goes out at the centre as well, so that the core gets both halves of
  // the click at one point.
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 90, 90, 1)),
            std::vector<InputEvent>{dos_event_make(kInputLeftUp, 0, 0, 0, 200, 150, 0)});

  // The intro is ended first, so that the report waiting for a click answers the next press.
  modules.title_module().intro_active = 0;
  engine->report.state.kind = dos_report_kind_of(12);
  engine->report.state.shown = engine->report.state.awaiting_click = 1;
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 10, 10, 1, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(problem(kDosProblemAdapt), 1u) << "mode 3 with no target window";
  // A press whose action failed still keeps its record. Its release is therefore eaten, and it is
  // not counted as one without a press.
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 10, 10, 1)), std::vector<InputEvent>{}) << "its release is consumed";
  EXPECT_EQ(problem(kDosProblemPair), 0u);
}

TEST_F(DosInputPlans, TheCityScreensAnswersPassClosePressOrRefuse) {
  // The human's own city (owner and human both 0) with one unit in it, in a city window of the core.
  const uint16_t city = create("STATIC", "City", kDosInPopup, 40, 30, 512, 320);
  modules.city_showing(city);
  DosCityVisit& v = engine->city.visit;
  v.layout.unit_count = 1;
  int16_t ux = 0, uy = 0;
  // The DOS unit is pressed at (100, 120), while the game's spot for it is (168, 116), so the
  // expected click is worked out from the core's window.
  ASSERT_EQ(dos_click_point(engine, 4, city, 168, 116, &ux, &uy), 1) << "the first unit's spot of the game";
  struct Case {
    InputEvent in;
    std::vector<InputEvent> want;
    const char* what;
  };
  const InputEvent q = dos_in_key(kInputKeyDown, 'Q', 0x8071, 1);
  // A leaving key that the core would not close on becomes a whole Escape press. Characters go out
  // as kInputChar events with small letters, so 0x8041 becomes 0x8061, and the map outside the
  // radius types 0x8023, which is '#'.
  const Case cases[] = {
      {q, {dos_input_copy(engine, &q)}, "a closing key passes"},
      {dos_in_key(kInputKeyDown, 'X', 0x8078, 1), dos_in_press(27, 1, 0x801B), "another leaving key is Escape"},
      {dos_in_key(kInputKeyDown, '1', 0x8031, 1), {dos_event_make(kInputChar, 0, 0, 0x8031, 0, 0, 0)}, "a digit"},
      {dos_in_key(kInputKeyDown, 'A', 0x8041, 1), {dos_event_make(kInputChar, 0, 0, 0x8061, 0, 0, 0)}, "A types a"},
      {dos_in_pointer(kInputLeftDown, 100, 120, 1, 1), dos_in_click(ux, uy), "a unit pressed"},
      {dos_in_pointer(kInputLeftDown, 192, 24, 1, 1), {dos_event_make(kInputChar, 0, 0, 0x8023, 0, 0, 0)},
       "the map outside the radius"},
      {dos_in_pointer(kInputRightDown, 10, 150, 1, 2), dos_in_press(27, 1, 0x801B), "a right press leaves"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(route(c.in), c.want) << c.what;
    EXPECT_EQ(problem(kDosProblemAdapt), 0u) << c.what;
    // The matching release is built from the press: same key or point, with no character and no
    // buttons. It ends the record, which the table needs because several of its cases press the
    // left button.
    InputEvent up = c.in;
    up.kind = c.in.kind == kInputKeyDown ? kInputKeyUp : c.in.kind == kInputLeftDown ? kInputLeftUp : kInputRightUp;
    up.character = 0;
    up.buttons = 0;
    route(up);
  }
  // A click without a known city window cannot be made.
  v.window = 0;
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 100, 120, 1, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(problem(kDosProblemAdapt), 1u);
  route(dos_in_pointer(kInputLeftUp, 100, 120, 1));
  v.window = city;
  // An open cursor has the key's repeats run the city screen's action again: a foreign city built
  // with one open answers 3 and keeps it open.
  v.layout.owner = 1;
  // With no submode the repeat of X is swallowed. With submode 'a' the repeat runs the action
  // again and gives a second Escape press.
  for (char submode : {'\0', 'a'}) {
    v.submode = submode;
    const InputEvent x = dos_in_key(kInputKeyDown, 'X', 0x8078, 1);
    route(x);
    EXPECT_EQ(route(x), submode ? dos_in_press(27, 1, 0x801B) : std::vector<InputEvent>{}) << int{submode};
    route(dos_in_key(kInputKeyUp, 'X', 0, 1));
  }
  // Answers the city screen never gives are refused: a character the game's keys do not take, an
  // unknown kind.
  dos_data_reset_counters();
  const DosInputContext context{};
  InputEvent out[4];
  int32_t pass = 0;
  // The first two answers are characters the game's keys refuse, and each adds one to the counter,
  // which makes 2. The unknown kind 4 is refused without being counted.
  for (const DosCityAnswer& answer : {DosCityAnswer{1, '0', 0, 0, 0, 0}, DosCityAnswer{1, 'A', 0, 0, 0, 0},
                                      DosCityAnswer{4, 0, 0, 0, 0, 0}})
    EXPECT_EQ(dos_city_answer_input(engine, &answer, &q, &context, out, 4, &pass), -1) << int{answer.character};
  EXPECT_EQ(problem(kDosProblemAdapt), 2u) << "the characters are noted";
  const DosCityAnswer none{};
  EXPECT_EQ(dos_city_answer_input(engine, &none, &q, &context, out, 4, &pass), -1) << "nothing for the game";
}

TEST_F(DosInputPlans, UpOnASetupListClicksTheItemAboveAndDragsOffTheList) {
  const uint16_t page = create("STATIC", "", kDosInPopup, 0, 0, 400, 300);
  ASSERT_NE(create("LISTBOX", "", kDosInChild, 100, 40, 120, 80, page, 101), 0);
  uint16_t core_items[3];
  for (int32_t i = 0; i < 3; ++i)
    core_items[i] = create("BUTTON", "Level", kDosInPopup, 450, static_cast<int16_t>(10 + 30 * i), 60, 20);
  core_menu({core_items[0], core_items[1], core_items[2]}, 1);
  DosMenu list = dos_test_menu(3, 1);
  const int8_t map[3] = {0, 1, 2};
  dos_test_setup_list(engine, list, map, 3, 3);
  modules.title() = dos_title_in_menu(8, 2, 1, page);
  // Up goes from row 1 to row 0, whose core item is 60 by 20 at (450, 10), so the click falls on
  // (480, 20). The list box spans x 100 to 220 and y 40 to 120: the drag starts at its centre
  // (160, 80) and ends at x 99, one pixel left of its edge.
  const std::vector<InputEvent> want =
      dos_in_join(dos_in_click(480, 20), {dos_event_make(kInputMouseMove, 0, 0, 0, 160, 80, 0),
                                          dos_event_make(kInputLeftDown, 0, 0, 0, 160, 80, 1),
                                          dos_event_make(kInputMouseMove, 0, 0, 0, 99, 80, 0),
                                          dos_event_make(kInputLeftUp, 0, 0, 0, 99, 80, 0)});
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 38, 0, 1)), want);
  EXPECT_EQ(engine->input.keys[38].re_evaluate, 1) << "holding Up repeats the rule";
  EXPECT_EQ(engine->input.keys[38].state, 4);
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 38, 0, 1), 6), std::vector<InputEvent>{})
      << "a repeat re-runs the rule but never its plan";
  EXPECT_EQ(route(dos_in_key(kInputKeyUp, 38, 0, 1)), std::vector<InputEvent>{});
  // Return clicks the centre of the same list box, this time without dragging off it.
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 13, 0x800D, 1)), dos_in_click(160, 80)) << "Return clicks the list";
}

TEST_F(DosInputPlans, ConsumedArrowsOfRows16_42And146MoveTheDosHighlightOnly) {
  DosMenu rows = dos_test_menu(3, 1);
  const int8_t map[3] = {0, 1, 2};
  struct Case {
    const char* rule;
    uint8_t target;
    int32_t selected_by;
    uint16_t window;
  };
  // Target 1 is used for the title and setup rows and 2 for the menu bar's drop-down, which alone
  // has a window, 0xFF11.
  const Case cases[] = {{"I-title/up-down/t4", 1, 4, 0},
                        {"I-setup/up-down/t4", 1, 3, 0},
                        {"I-menubar/updown", 2, 2, 0xFF11}};
  for (const Case& c : cases) {
    // Everything an earlier case put up is taken down, so that the arrow meets only this case's
    // menu.
    dos_module_answers_clear(&a);
    modules.title_menu_state(0);
    modules.title_module().intro_active = 0;
    modules.core().menu_bar_open = 0;
    if (c.selected_by == 4) {
      modules.title_menu_state(1);
      modules.title_menu(&rows);
    } else if (c.selected_by == 3) {
      modules.title().state = 7;
      dos_test_setup_list(engine, rows, map, 3, 3);
    } else {
      modules.core().menu_bar_open = 1;
      modules.box(0xFF11, 4, 2, rows);
    }
    // The drop-down's own box takes the row; the others note it in the answers record.
    const DosBoxRecord* box = dos_preskin_box_of(engine, c.window);
    // The highlight is kept in one of three places: the box's own menu, the engine's setup list or
    // the answers record. Down moves it from row 1 to row 2 in each case.
    auto moved = [&](const char* when) {
      if (box != nullptr) {
        EXPECT_EQ(box->menu.selected, 2) << c.rule << when;
        return;
      }
      if (c.selected_by == 3) {
        EXPECT_EQ(engine->setup.list.menu.selected, 2) << c.rule << when;
        return;
      }
      EXPECT_EQ(a.selected_by, c.selected_by) << c.rule << when;
      EXPECT_EQ(a.selected_item, 2) << c.rule << when;
      EXPECT_EQ(a.selected_window, c.window) << c.rule << when;
    };
    EXPECT_EQ(route(dos_in_key(kInputKeyDown, 40, 0, c.target)), std::vector<InputEvent>{}) << c.rule;
    moved("");
    // The note of the first move is wiped and the highlight put back on row 1. Row 2 after the
    // repeat can then only come from the repeat itself.
    a.selected_by = 0;
    if (c.selected_by == 4) modules.title_menu(&rows);  // the repeat starts from the same row
    if (c.selected_by == 3) engine->setup.list.menu.selected = 1;
    if (box != nullptr) dos_preskin_select_row(engine, c.window, 1);
    EXPECT_EQ(route(dos_in_key(kInputKeyDown, 40, 0, c.target)), std::vector<InputEvent>{}) << c.rule;
    moved(": its repeat moves the highlight again");
    route(dos_in_key(kInputKeyUp, 40, 0, c.target));
  }
}

TEST_F(DosInputPlans, TheQorlexiconPassesTheKeysItLeavesToTheCoreAndPlansTheRest) {
  dos_test_lexo_index(engine, 0x77, 1);
  const InputEvent enter = dos_in_key(kInputKeyDown, 13, 0x800D, 1);
  // Enter goes on just as it came, with scan code 0, and its release follows later. M is planned
  // instead: a whole Return press, down and up with scan code 28, goes out at once, so nothing is
  // left for M's release.
  EXPECT_EQ(route(enter), std::vector<InputEvent>{dos_input_copy(engine, &enter)}) << "a page passes Enter on";
  EXPECT_EQ(route(dos_in_key(kInputKeyUp, 13, 0, 1)).size(), 1u) << "passed: its release too";
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 'M', 0x806D, 1)), dos_in_press(13, 28, 0x800D)) << "others confirm";
  EXPECT_EQ(route(dos_in_key(kInputKeyUp, 'M', 0, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(route(dos_in_pointer(kInputRightDown, 40, 50, 1)), dos_in_press(13, 28, 0x800D)) << "a press confirms";
}

// The index leaves on any key or a right press: Escape straight to the list's window, the game's list
// dialog being no file picker, while that window is the core's active one; with another window
// active nothing reaches the core.
TEST_F(DosInputPlans, TheQorlexiconIndexSendsEscapeToItsWindowWhileThatIsActive) {
  // This window has the list box 103 but neither of the buttons that the file dialog in the key
  // tests has.
  const uint16_t list = create("STATIC", "Index", kDosInPopup, 0, 0, 512, 320);
  ASSERT_NE(create("LISTBOX", "", kDosInChild, 16, 16, 480, 258, list, 103), 0);
  const uint16_t other = create("STATIC", "Other", kDosInPopup, 0, 0, 100, 100);
  dos_test_lexo_index(engine, list);
  // The Escape is a character event with the list's handle in the x field, so it is addressed to
  // that window and is no key press.
  const std::vector<InputEvent> escape = {dos_event_make(kInputChar, 0, 1, 27, static_cast<int16_t>(list), 0, 1)};
  struct Case {
    const char* what;
    InputEvent down, up;
  };
  const Case cases[] = {
      {"a letter", dos_in_key(kInputKeyDown, 'M', 0x806D, 1), dos_in_key(kInputKeyUp, 'M', 0, 1)},
      {"Escape", dos_in_key(kInputKeyDown, 27, 0x801B, 1, 1), dos_in_key(kInputKeyUp, 27, 0, 1, 1)},
      {"Return", dos_in_key(kInputKeyDown, 13, 0x800D, 1, 28), dos_in_key(kInputKeyUp, 13, 0, 1, 28)},
      {"a right press", dos_in_pointer(kInputRightDown, 100, 100, 1, 2), dos_in_pointer(kInputRightUp, 100, 100, 1)},
  };
  // Each input is tried twice, first with the list active and then with the other window. The
  // release between them is needed for the second press to count as a new one.
  for (const Case& c : cases) {
    modules.core().active_window = list;
    EXPECT_EQ(route(c.down), escape) << c.what;
    EXPECT_EQ(route(c.up), std::vector<InputEvent>{}) << c.what << ": its release";
    modules.core().active_window = other;
    EXPECT_EQ(route(c.down), std::vector<InputEvent>{}) << c.what << " with another window active";
    route(c.up);
  }
  // Sending nothing because another window is active is an ordinary outcome and is not counted as
  // a problem.
  EXPECT_EQ(problem(kDosProblemAdapt), 0u);
}

TEST_F(DosInputPlans, AReplicaListDialogsAnswersBecomeClicksHoldsOrRepeats) {
  title_menu(0);
  // The core's four items stay, but the DOS title menu is switched off, so the keys reach the list
  // dialog set up below.
  modules.title_menu_state(0);
  a.dialog_type[1] = 1;
  a.dialog_window[1] = 0x66;
  a.dialog_ready[1] = 1;
  int16_t x = 0, y = 0;
  ASSERT_EQ(dos_click_point(engine, 2, items[3], 0, 0, &x, &y), 1);
  // The double gives this answer to the next key: item 3, which is clicked now while a Return is
  // left in the script until the core's row is 3.
  a.dialog_answer = DosDialogAnswer{3, 0, 3, 0, 0};
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 'D', 0x8064, 1)), dos_in_click(x, y)) << "item 3 now, Return later";
  EXPECT_EQ(engine->script.running, 1);
  EXPECT_EQ(engine->script.parts[0].wait_argument, 3);
  route(dos_in_key(kInputKeyUp, 'D', 0, 1));
  // An empty answer means that the dialog dealt with the key itself. Nothing goes to the core, and
  // for an arrow the repeats are run again.
  a.dialog_answer = DosDialogAnswer{};
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 40, 0, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(engine->input.keys[40].re_evaluate, 1) << "an arrow the dialog took itself";
  DosModuleCall call{};
  // Two characters have reached the dialog by now, D and the arrow; the call read back is the
  // arrow's, with 40 as its second argument.
  EXPECT_EQ(modules.calls_of("dos_rdlg_char", &call), 2);
  EXPECT_EQ(call.args[1], 40);
  route(dos_in_key(kInputKeyUp, 40, 0, 1));
  // Kind 7 has the press held: no event goes out, and the choice waits for the release.
  a.dialog_answer = DosDialogAnswer{7, 0, 0, 0, 0};
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 20, 30, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(engine->input.left.state, 5) << "the dialog holds the press";
  // These are the row and item the dialog reports at the release point. The release is handed to
  // dos_rdlg_key with the dialog's window and this item, 4.
  a.dialog_row = 1;
  a.dialog_item = 4;
  a.dialog_answer = DosDialogAnswer{};
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 25, 35, 1)), std::vector<InputEvent>{});
  ASSERT_EQ(modules.calls_of("dos_rdlg_key", &call), 1);
  EXPECT_EQ(call.args[0], 0x66);
  EXPECT_EQ(call.args[1], 4) << "the release on the dialog's item 4";
  // Kind 8 needs a file dialog of the game to go to. There is none here, so the key is dropped and
  // the failure counted.
  a.dialog_answer = DosDialogAnswer{8, 0, 0, 0x123, 0};
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 27, 0x801B, 1)), std::vector<InputEvent>{}) << "no file dialog";
  EXPECT_EQ(problem(kDosProblemAdapt), 1u);
}

}  // namespace
