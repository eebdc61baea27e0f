// Pointer buttons and characters through ops slot 1: where a passed press's release lands, what a
// press held by a DOS menu becomes at its release, the releases without a press, and the classes a
// press carries on the custom-world questions, a DOS box and the play screen's menu bar.
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "dos_input_fixture.h"
#include "present/core_snapshot.h"

namespace {

using DosInputButtons = DosInputTest;

TEST_F(DosInputButtons, AnOverlayReleaseLandsAtItsMappedPointAReplicaReleaseWhereThePressDid) {
  // A drop-down over the host frame's corner whose row 1 stands for the core item around (330, 230).
  DosBoxRecord& box = dos_in_dropdown(modules, 300, 200, 110, {320, 220, 340, 240});
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 300, 18, 2, 1)),
            std::vector<InputEvent>{dos_event_make(kInputLeftDown, 0, 0, 0, 300, 200, 1)});
  EXPECT_EQ(route(dos_in_pointer(kInputMouseMove, 320, 18, 2, 1)),
            std::vector<InputEvent>{dos_event_make(kInputMouseMove, 0, 0, 0, 300, 200, 1)});
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 330, 38, 2)),
            std::vector<InputEvent>{dos_event_make(kInputLeftUp, 0, 0, 0, 330, 230, 0)})
      << "a release chooses the row under it";
  box.in_use = 0;

  engine->news.state.state = kDosNewsPaper;  // a newspaper in the replica screen
  engine->news.state.window = create("STATIC", "", kDosInPopup, 0, 0, 100, 60);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 10, 10, 1, 1)),
            (std::vector<InputEvent>{dos_event_make(kInputMouseMove, 0, 0, 0, 50, 30, 0),
                                     dos_event_make(kInputLeftDown, 0, 0, 0, 50, 30, 1)}));
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 200, 150, 1)),
            std::vector<InputEvent>{dos_event_make(kInputLeftUp, 0, 0, 0, 50, 30, 0)});
}

TEST_F(DosInputButtons, ASecondPressWhileTheFirstIsConsumedIsConsumedAndTheRecordKept) {
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 12, 34, 1)), std::vector<InputEvent>{}) << "no DOS screen";
  const DosPressRecord first = engine->input.left;
  EXPECT_EQ(first.state, 2);
  engine->news.state.state = kDosNewsPaper;  // a newspaper in the replica screen
  engine->news.state.window = create("STATIC", "", kDosInPopup, 0, 0, 100, 60);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 56, 78, 2)), std::vector<InputEvent>{});
  EXPECT_EQ(engine->input.left.state, first.state);
  EXPECT_EQ(engine->input.left.target, 1);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 56, 78, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 10, 10, 1)).size(), 2u) << "after the release it is judged again";
}

TEST_F(DosInputButtons, AReleaseWithoutAPressIsDroppedOnTheReplicaAndPassesOnTheCore) {
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 5, 6, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(problem(kDosProblemPair), 1u);
  EXPECT_EQ(route(dos_in_pointer(kInputRightUp, 5, 6, 0, 4)),
            std::vector<InputEvent>{dos_event_make(kInputRightUp, 0, 0, 0, 5, 6, 4)});
  EXPECT_EQ(problem(kDosProblemPair), 1u);
  // A press the core got over the zoom layer has no point for a release over the replica screen.
  const InputEvent zoom_press = dos_in_pointer(kInputLeftDown, 5, 6, 4);
  EXPECT_EQ(dos_input_wanted(engine, &zoom_press), 0);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 5, 6, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(problem(kDosProblemPair), 2u);
}

TEST_F(DosInputButtons, AHostMadeReleaseAfterAHeldPressIsOutsideEveryRow) {
  DosMenu menu = dos_test_menu(4, 0);
  modules.title_menu_state(1);
  modules.title_menu(&menu);
  modules.title() = dos_title_in_menu(2, 1, 0, 0);
  uint16_t items[4];
  for (int32_t i = 0; i < 4; ++i)
    items[i] = create("BUTTON", "Item", kDosInPopup, 400, static_cast<int16_t>(20 + 40 * i), 80, 20);
  core_menu({items[0], items[1], items[2], items[3]}, 0);
  struct Case {
    uint16_t character;
    uint16_t kind;
    size_t events;
  };
  const Case cases[] = {{0, kInputLeftUp, 3}, {1, kInputLeftUp, 0}};
  for (const Case& c : cases) {
    const uint16_t down = c.kind == kInputLeftUp ? kInputLeftDown : kInputRightDown;
    route(dos_in_pointer(down, 200, dos_test_menu_row_y(3), 1));
    InputEvent release = dos_in_pointer(c.kind, 200, dos_test_menu_row_y(3), 1);
    release.character = c.character;
    EXPECT_EQ(route(release).size(), c.events) << c.character << " " << c.kind;
    EXPECT_EQ(engine->script.running, c.events != 0 ? 1 : 0);
    dos_script_end(engine, 1, 0);
  }
}

TEST_F(DosInputButtons, ARightPressAsksForHelpOnACustomQuestionAndOnABoxWithAList) {
  const uint16_t dialog = create("STATIC", "", kDosInPopup, 0, 0, 400, 300);
  const uint16_t c810 = create("BUTTON", "", kDosInChild, 20, 20, 40, 20, dialog, 810);
  const uint16_t c805 = create("BUTTON", "", kDosInChild, 100, 20, 40, 20, dialog, 805);
  const uint16_t c102 = create("BUTTON", "", kDosInChild, 200, 20, 40, 20, dialog, 102);
  ASSERT_NE(c810, 0);
  ASSERT_NE(c805, 0);
  // Question 1's box standing with the item map {2, 'b', 'c'}.
  DosCustomState& custom = engine->custom;
  custom.state = kDosCustomChoosing;
  custom.row = 1;
  custom.dialog = dialog;
  custom.rows[1].box = dos_test_menu(3, 0);
  const uint8_t map[3] = {2, 'b', 'c'};
  std::memcpy(custom.rows[1].choices, map, sizeof map);
  custom.rows[1].choice_count = 3;
  custom.rows[1].drawn = 1;
  modules.title().state = 4;
  modules.title().custom_dialog = dialog;
  // The screen finds the game dialog's controls by id among its children.
  EXPECT_EQ(dos_custom_control(engine, 810), c810);
  EXPECT_EQ(dos_custom_control(engine, 805), c805);
  EXPECT_EQ(dos_custom_control(engine, 102), c102);
  EXPECT_EQ(dos_custom_control(engine, 806), 0);
  EXPECT_EQ(route(dos_in_pointer(kInputRightDown, 150, 10, 1)), dos_in_click(40, 30)) << "the value 4 x 1 + 3";
  route(dos_in_pointer(kInputRightUp, 150, 10, 1));
  const int32_t row1 = dos_test_menu_row_y(1), row0 = dos_test_menu_row_y(0);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 150, row1, 1)), std::vector<InputEvent>{}) << "a left press holds";
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 150, row1, 1)), std::vector<InputEvent>{})
      << "the row's item 'b' is no value of the dialog";
  EXPECT_EQ(problem(kDosProblemAdapt), 1u);
  EXPECT_EQ(custom.row, 1) << "a rule that failed selects nothing";
  route(dos_in_pointer(kInputLeftDown, 150, row0, 1));
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 150, row0, 1)), dos_in_click(120, 30)) << "value 2: control 805";
  EXPECT_EQ(custom.row, 2) << "then the next question";

  dos_custom_abandon(engine, 0);
  EXPECT_EQ(dos_custom_control(engine, 810), 0) << "closed";
  dos_module_answers_clear(&a);
  // The list dialog is a window of its own: the custom dialog's button 102 is no list.
  const uint16_t list_dialog = create("STATIC", "", kDosInPopup, 0, 0, 400, 300);
  DosBoxRecord& boxed = modules.box(list_dialog, 1, 1, dos_test_menu(2, 0));
  modules.title() = dos_title_in_menu(2, 3, 0, list_dialog);
  EXPECT_EQ(route(dos_in_pointer(kInputRightDown, 150, 10, 1)), std::vector<InputEvent>{}) << "no list control";
  route(dos_in_pointer(kInputRightUp, 150, 10, 1));
  const uint16_t list = create("LISTBOX", "", kDosInChild, 300, 100, 40, 40, list_dialog, 102);
  EXPECT_EQ(route(dos_in_pointer(kInputRightDown, 150, 10, 1)), std::vector<InputEvent>{})
      << "a box not of the list dialog's template";
  route(dos_in_pointer(kInputRightUp, 150, 10, 1));
  boxed.template_id = 145;
  W16WindowInfo info{};
  ASSERT_EQ(core_window_info(list, &info), 1);
  const W16Rect& r = info.window_rect;
  EXPECT_EQ(route(dos_in_pointer(kInputRightDown, 150, 10, 1)),
            dos_in_click(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2));
}

TEST_F(DosInputButtons, ThePlayScreensBarItemsAreDeadWhenDisabledAndPassWhenEnabled) {
  modules.bar(0x2100, 0, 0, 640, 20);
  modules.core().active_window = 0x2100;
  struct Case {
    int32_t x, y;  // Orders without a unit at 150, the fourth title at 400, below the bar at y 30
    uint16_t kind;
    size_t events;
  };
  const Case cases[] = {{150, 4, kInputLeftDown, 0}, {150, 4, kInputRightDown, 0}, {400, 4, kInputLeftDown, 1},
                        {400, 4, kInputRightDown, 1}, {400, 30, kInputRightDown, 1}};
  for (const Case& c : cases) {
    const std::vector<InputEvent> out = route(dos_in_pointer(c.kind, c.x, c.y, 2));
    EXPECT_EQ(out.size(), c.events) << c.x << " " << c.kind;
    route(dos_in_pointer(static_cast<uint16_t>(c.kind + 1), c.x, c.y, 2));
  }
}

TEST_F(DosInputButtons, WithShiftConsumedAPassingCharacterLacksTheShiftBit) {
  DosMenu menu = dos_test_menu(4, 0);
  modules.title_menu_state(1);
  modules.title_menu(&menu);
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 16, 0, 1)), std::vector<InputEvent>{});
  InputEvent c = dos_in_key(kInputChar, 0, 'A', 0);
  c.buttons = 0x4 | 0x8;
  EXPECT_EQ(route(c), std::vector<InputEvent>{dos_event_make(kInputChar, 0, 0, 'A', 0, 0, 0x8)});
  EXPECT_EQ(route(dos_in_key(kInputKeyUp, 16, 0, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(route(c), std::vector<InputEvent>{dos_event_make(kInputChar, 0, 0, 'A', 0, 0, 0xC)});
}

TEST_F(DosInputButtons, APressOutsideTheDosScreensFollowsThePointerForItsReleaseOverTheReplica) {
  const InputEvent press = dos_in_pointer(kInputLeftDown, 10, 10, 0, 1);
  EXPECT_EQ(dos_input_wanted(engine, &press), 0);
  const InputEvent move = dos_in_pointer(kInputMouseMove, 30, 40, 0, 1);
  EXPECT_EQ(dos_input_wanted(engine, &move), 0);
  const InputEvent zoom_move = dos_in_pointer(kInputMouseMove, 99, 99, 4, 1);
  EXPECT_EQ(dos_input_wanted(engine, &zoom_move), 0) << "the zoom layer's points are not the core's";
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 200, 100, 1)),
            std::vector<InputEvent>{dos_event_make(kInputLeftUp, 0, 0, 0, 30, 40, 0)});
}

TEST_F(DosInputButtons, APressInTheArrivalScreensCornerLaunchesElsewhereItEnds) {
  // The spaceship screen shows a launched ship only to be viewed: its launch control counts.
  DosSpaceState& ship = engine->space.state;
  ship.showing = 1;
  ship.view_only = 1;
  ship.launch_control = create("STATIC", "", kDosInPopup, 0, 0, 100, 100);
  ship.window = create("STATIC", "", kDosInPopup, 300, 300, 100, 100);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 243, 190, 1)), dos_in_click(50, 50)) << "the launch window";
  route(dos_in_pointer(kInputLeftUp, 243, 190, 1));
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 242, 190, 1)), dos_in_click(350, 350)) << "the screen's own";
  route(dos_in_pointer(kInputLeftUp, 242, 190, 1));
  ship.launch_control = 0;
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 300, 199, 1)), dos_in_click(350, 350)) << "no launch now";
}

TEST_F(DosInputButtons, AnOverlayReleaseOnACoreMenuCommandOpensItsDropDownAgain) {
  // Row 1 of the drop-down stands for the game option 110 at (60, 8) of the core's menu.
  DosBoxRecord& box = dos_in_dropdown(modules, 0, 0, 110, {50, 4, 70, 12});
  ASSERT_NE(menu_window(), 0);  // where Game > Options > Sound reaches 110
  route(dos_in_pointer(kInputLeftDown, 300, 38, 2, 1));
  const std::vector<InputEvent> want = dos_in_join(
      dos_in_join({dos_event_make(kInputLeftUp, 0, 0, 0, 60, 8, 0), dos_event_make(kInputKeyDown, 18, 56, 0, 0, 0, 0)},
                  dos_in_press('G', 0x22, 0x8067)),
      dos_in_join({dos_event_make(kInputKeyUp, 18, 56, 0, 0, 0, 0)}, dos_in_press('O', 0x18, 0x806F)));
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 300, 38, 2)), want) << "the path but its last letter";
  EXPECT_EQ(engine->bar.hold_state, 1) << "the drop-downs are held for the reopening";
  box.content.ids[1] = 112;
  route(dos_in_pointer(kInputLeftDown, 300, 38, 2, 1));
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 300, 38, 2)).size(), 1u) << "a command no letters reach";
  box.content.ids[1] = 110;
  route(dos_in_pointer(kInputLeftDown, 300, 38, 2, 1));
  EXPECT_EQ(route(dos_in_pointer(kInputLeftUp, 300, 38, 2), 6).size(), 1u) << "no room for the path";
}

}  // namespace
