// Key translation and the press records through ops slots 1 and 2: the PC-98 halving, Escape for the
// game's file dialog, keys held over the core's own windows, consumed keys released elsewhere, moves
// over the replica screen and the repeats of a key a plan passed on.
#include <gtest/gtest.h>

#include <vector>

#include "dos_input_fixture.h"

namespace {

using DosInputKeys = DosInputTest;

// Scripted host events go into slots 1 and 2, and three things are read back: the events handed to
// the core, the press records in engine->input and the calls noted by the module double. The tests
// are sequences: a press writes a record, and the repeat, move or release after it is judged by
// that record, so the order of the events in a test cannot change. Slot 2 answers whether the
// engine claims an event, and slot 1 then translates it. An empty list means that the engine kept
// the event for itself.
TEST_F(DosInputKeys, ThePc98ReplicaPointsAreHalvedDownward) {
  DosTestEngine pc98(2);
  dos_engine_reset_screens(pc98);
  DosModulesDouble doubled(pc98);
  doubled.answers().dialog_type[1] = 1;
  doubled.answers().dialog_window[1] = 0x66;
  doubled.answers().dialog_ready[1] = 1;
  struct Case {
    DosEngine* engine;
    int32_t x, y, want_x, want_y;
  };
  // The halving rounds towards minus infinity: -3 becomes -2 and -1 stays -1, where C++ division
  // would give -1 and 0. The last row runs on the fixture's own engine, whose points go through
  // unchanged.
  const Case cases[] = {{pc98, 639, 399, 319, 199}, {pc98, -1, -3, -1, -2}, {pc98, 0, 1, 0, 0},
                        {engine, 639, 399, 639, 399}};
  InputEvent out[4];
  for (const Case& c : cases) {
    DosModuleAnswers& answers = *c.engine->answers;
    answers.dialog_type[1] = 1;
    answers.dialog_window[1] = 0x66;
    answers.dialog_ready[1] = 1;
    // The PC-98 cases share one answers record, so its call log is emptied for calls[0] to be this
    // case's press.
    answers.call_count = 0;
    InputEvent press = dos_in_pointer(kInputLeftDown, c.x, c.y, 1);
    EXPECT_EQ(dos_input_translate(c.engine, &press, out, 4), 0);
    ASSERT_EQ(answers.call_count, 1);
    EXPECT_STREQ(answers.calls[0].routine, "dos_rdlg_press");
    EXPECT_EQ(answers.calls[0].args[2], c.want_x) << c.x;
    EXPECT_EQ(answers.calls[0].args[3], c.want_y) << c.y;
    // The release ends the held press; the next case on the same engine then starts with a new
    // one.
    press.kind = kInputLeftUp;
    dos_input_translate(c.engine, &press, out, 4);
  }
}

TEST_F(DosInputKeys, EscapeReachesTheGamesFileDialogAsItsCharacterUnlessAltOrCtrlIsHeld) {
  // The window's handle is passed to no one here: the engine has to find the dialog itself, with
  // its two buttons and its list box.
  const uint16_t dialog = create("STATIC", "Open", kDosInPopup, 0, 0, 300, 200);
  ASSERT_NE(create("BUTTON", "", kDosInChild, 10, 10, 40, 10, dialog, 101), 0);
  ASSERT_NE(create("BUTTON", "", kDosInChild, 10, 30, 40, 10, dialog, 102), 0);
  ASSERT_NE(create("LISTBOX", "", kDosInChild, 10, 50, 40, 10, dialog, 103), 0);
  const InputEvent escape = dos_in_key(kInputKeyDown, 27, 0x801B, 1, 1);
  const InputEvent escape_up = dos_in_key(kInputKeyUp, 27, 0, 1, 1);
  // The character goes out as plain 27, without the 0x8000 bit of the host's 0x801B, and the
  // dialog's handle travels in the x field with 1 in the mask.
  EXPECT_EQ(route(escape),
            std::vector<InputEvent>{dos_event_make(kInputChar, 0, 1, 27, static_cast<int16_t>(dialog), 0, 1)});
  EXPECT_EQ(route(escape), std::vector<InputEvent>{}) << "its repeats are swallowed";
  // The release passes unchanged, although its press went out as a character.
  EXPECT_EQ(route(escape_up), std::vector<InputEvent>{dos_input_copy(engine, &escape_up)});
  // 18 is Alt and 17 is Ctrl. Each is let go at the end of its round, so that only one of them is
  // held at a time.
  for (uint16_t modifier : {18, 17}) {
    route(dos_in_key(kInputKeyDown, modifier, 0, 1));
    EXPECT_EQ(route(escape), std::vector<InputEvent>{dos_input_copy(engine, &escape)}) << "the rules pass it";
    route(escape_up);
    route(dos_in_key(kInputKeyUp, modifier, 0, 1));
  }
}

TEST_F(DosInputKeys, AKeyPressedOverTheCoresWindowIsRecordedByTheSecondSlotAndHeld) {
  const InputEvent down = dos_in_key(kInputKeyDown, 'A', 0x8061, 0);
  EXPECT_EQ(dos_input_wanted(engine, &down), 0);
  // Answering 0 leaves the key to the core, yet the call has written the record: 0x41 is 'A', and
  // state 6 marks it as held over there.
  EXPECT_EQ(engine->input.keys[0x41].state, 6);
  EXPECT_EQ(dos_input_key_held(engine, 'A'), 1);
  const std::vector<InputEvent> plan = dos_in_press('A', 0x1E, 0x8061);
  // The plan contains the key the user is still holding, so it stays blocked until the release
  // below clears the record.
  EXPECT_EQ(dos_input_events_blocked(engine, plan.data(), 2), 1) << "no plan presses it again";
  EXPECT_EQ(dos_input_wanted(engine, &down), 0) << "its repeats go to the core";
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 'A', 0x8061, 1)).size(), 1u) << "a repeat over the replica passes";
  const InputEvent up = dos_in_key(kInputKeyUp, 'A', 0, 0);
  EXPECT_EQ(dos_input_wanted(engine, &up), 0);
  EXPECT_EQ(dos_input_key_held(engine, 'A'), 0);
  EXPECT_EQ(dos_input_events_blocked(engine, plan.data(), 2), 0);
}

TEST_F(DosInputKeys, AConsumedKeyReleasedOverTheCoreIsTheEnginesToEnd) {
  DosMenu menu = dos_test_menu(4, 0);
  modules.title_menu_state(1);
  modules.title_menu(&menu);
  EXPECT_EQ(route(dos_in_key(kInputKeyDown, 'Z', 0x807A, 1)), std::vector<InputEvent>{});
  const InputEvent up = dos_in_key(kInputKeyUp, 'Z', 0, 0);
  // The release has target 0 and is claimed all the same, because the press was consumed. Asking
  // does not clear the record; translating the release does.
  ASSERT_EQ(dos_input_wanted(engine, &up), 1);
  EXPECT_EQ(route(up), std::vector<InputEvent>{});
  EXPECT_EQ(dos_input_wanted(engine, &up), 0) << "the record was cleared at the release";
  EXPECT_EQ(route(up), std::vector<InputEvent>{dos_input_copy(engine, &up)}) << "an unknown key up passes";
}

TEST_F(DosInputKeys, MovesOverTheReplicaWriteNothingAndDragAHeldMenusHighlight) {
  EXPECT_EQ(route(dos_in_pointer(kInputMouseMove, 200, 30, 1)), std::vector<InputEvent>{});
  const InputEvent overlay = dos_in_pointer(kInputMouseMove, 200, 30, 2);
  EXPECT_EQ(route(overlay), std::vector<InputEvent>{dos_input_copy(engine, &overlay)});
  DosMenu menu = dos_test_menu(4, 0);
  modules.title_menu_state(1);
  modules.title_menu(&menu);
  EXPECT_EQ(route(dos_in_pointer(kInputLeftDown, 200, dos_test_menu_row_y(0), 1, 1)), std::vector<InputEvent>{});
  ASSERT_EQ(engine->input.left.state, 5);
  EXPECT_EQ(route(dos_in_pointer(kInputMouseMove, 200, dos_test_menu_row_y(3), 1, 1)), std::vector<InputEvent>{});
  EXPECT_EQ(a.selected_by, 4);
  EXPECT_EQ(a.selected_item, 3);
  // No row has the number -5, so any highlight set by the next move would show.
  a.selected_item = -5;
  route(dos_in_pointer(kInputMouseMove, 200, dos_test_menu_row_y(2), 2, 1));
  EXPECT_EQ(a.selected_item, -5) << "a move on another space than the press's";
  // The left button is still held from the press on the menu, so even a move with target 0 is
  // claimed.
  const InputEvent move = dos_in_pointer(kInputMouseMove, 200, 30, 0, 1);
  EXPECT_EQ(dos_input_wanted(engine, &move), 1) << "the engine follows its held press everywhere";
}

TEST_F(DosInputKeys, TheRepeatsOfAKeyAPlanPassedAreEatenButItsReleasePasses) {
  intro(0);
  const InputEvent n = dos_in_key(kInputKeyDown, 'N', 0x806E, 1, 0x31);
  EXPECT_EQ(route(n), std::vector<InputEvent>{dos_input_copy(engine, &n)});
  // 0x4E is 'N'. The mark has later downs of this key eaten, while its release still goes to the
  // core that saw the press.
  EXPECT_EQ(engine->input.keys[0x4E].swallow, 1);
  EXPECT_EQ(engine->script.running, 1) << "the rest of the plan waits for the title menu";
  DosModuleCall call{};
  EXPECT_EQ(modules.calls_of("dos_title_queue_key", &call), 1);
  // The queued key is the low byte of the character word 0x806E, the small letter, not the virtual
  // key.
  EXPECT_EQ(call.args[0], 'n');
  EXPECT_EQ(route(n), std::vector<InputEvent>{});
  EXPECT_EQ(dos_input_wanted(engine, &n), 1) << "slot 2 claims them too";
  const InputEvent up = dos_in_key(kInputKeyUp, 'N', 0, 1, 0x31);
  EXPECT_EQ(route(up), std::vector<InputEvent>{dos_input_copy(engine, &up)});
  EXPECT_EQ(engine->script.running, 1) << "a release is no new act";
}

}  // namespace
