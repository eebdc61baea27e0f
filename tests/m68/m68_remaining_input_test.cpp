// The remaining dialogs' input in both editions over a fake game: the events it claims, passes and
// eats, the key and button memories, the actions it carries out step by step while the game idles
// (choices, list rows, the caret, the world questions) and the drop-down menus' presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_globals.h"
#include "m68/dialogs/m68_dialog_replica.h"
#include "m68/dialogs/m68_scene_helpers.h"
#include "m68_remaining_fixture.h"
#include "present/probe_tables.h"
#include "w16/kernel/w16_clock.h"

namespace {

// Feeds events to m68_replica_input and compares the events written to out and the pending action
// in t(). A test first builds the fake windows and, where it needs hits, runs m68_replica_update.
// A key or click then stores an action, and item -1 means none is pending. Later polls turn that
// action into mouse and key events for the game, one step at a time, each waiting until the fake
// game shows the effect of the last. The test plays the game's part itself by writing its words,
// focus, selection and caret, and moves time with later().
constexpr uint16_t kInOk = 0x4F0, kInCancel = 0x4F1;

class RemainingInputTest : public RemainingBoxTest {
 protected:
  // The latest call's return value says how many entries count. Check it before reading, because
  // entries past it may still hold an earlier call's events.
  InputEvent out[16] = {};
  // Input arrives addressed to the edition's screen, while events passed on to the game come out
  // with target 0. Only the two button presses set a button bit; releases leave buttons at 0.
  InputEvent ev(uint16_t kind, uint16_t vk = 0, int16_t x = 0, int16_t y = 0) const {
    InputEvent e{};
    e.kind = kind;
    e.vk = vk;
    e.x = x;
    e.y = y;
    e.target = edition()->traits->screen_kind;
    if (kind == kInputLeftDown) e.buttons = 1;
    if (kind == kInputRightDown) e.buttons = 2;
    return e;
  }
  int32_t input(const InputEvent& e) { return m68_replica_input(rem, &e, out, 16); }
  int32_t poll() { return m68_replica_poll_input(rem, out, 16); }
  // A press and release at the middle of a hit.
  void click(const M68ReplicaHit* h) {
    // Both events use the same point, since a release over another hit than the press carries out
    // nothing. The halves round down: x 10 with width 9 gives 14.
    const int16_t x = static_cast<int16_t>(h->x + h->w / 2), y = static_cast<int16_t>(h->y + h->h / 2);
    input(ev(kInputLeftDown, 0, x, y));
    input(ev(kInputLeftUp, 0, x, y));
  }
  void ok_buttons() {
    button(kInOk, 101, "OK");
    button(kInCancel, 102, "Cancel");
    // The centres of these regions are what the tests expect to be clicked: (130, 160) for OK and
    // (230, 160) for Cancel.
    game.regions[kInOk] = W16Rect{100, 150, 160, 170};
    game.regions[kInCancel] = W16Rect{200, 150, 260, 170};
  }
  void later(uint64_t us) { w16_advance_clock(us); }
  // A menu of n choices, their controls side by side at y 20-30.
  void choice_list(int32_t n, int32_t no_escape = 0) {
    dialog(200);
    ok_buttons();
    live_menu("Pick one" + choices_text(n), 7, n);
    // Choice j covers 10j to 10j + 8, so its centre is (10j + 4, 25): 44 for choice 4 and 204 for
    // choice 20.
    for (int32_t j = 0; j < n; ++j)
      game.regions[static_cast<uint16_t>(0x480 + j)] =
          W16Rect{static_cast<int16_t>(10 * j), 20, static_cast<int16_t>(10 * j + 8), 30};
    t().menus[0].no_escape = no_escape;
    // A failed ASSERT leaves only this helper, so the calling test still runs on after it.
    ASSERT_EQ(m68_replica_update(rem, 0), 1);
  }
  // The selection is written before the poll is reported, so the replica sees the new value at the
  // moment the game asks for a key. Stepping with keys waits for both the poll and a changed
  // selection.
  void key_polled(int32_t selection) {
    game.words[gg::g_menuSelection.base()] = static_cast<uint16_t>(selection);
    call(kHookIsKeyPending, 1, kM68RetMenuZ0AA5);
  }
  // A click sent to the game is a move, a press and a release. Call this after checking that three
  // events came out, or it may read old ones.
  bool clicked_at(int32_t x, int32_t y) const {
    return out[0].kind == kInputMouseMove && out[1].kind == kInputLeftDown && out[2].kind == kInputLeftUp &&
           out[1].x == x && out[1].y == y;
  }
};

TEST_P(RemainingInputTest, AHeldKeyActsOnceAndItsReleaseIsEatenEvenAfterTheBoxClosed) {
  choice_list(3);
  InputEvent down = ev(kInputKeyDown, 40);
  EXPECT_EQ(input(down), 0);
  EXPECT_EQ(t().menus[0].selected, 1);
  EXPECT_EQ(m68_replica_wants_input(rem, &down), 1);
  // Key 40 is Down. The key is remembered as held, so its repeats are eaten without moving the
  // selection past 1.
  for (int32_t repeat = 0; repeat < 3; ++repeat) EXPECT_EQ(input(down), 0);
  EXPECT_EQ(t().menus[0].selected, 1);
  // Enter: one action, its repeats none.
  InputEvent enter = ev(kInputKeyDown, 13);
  EXPECT_EQ(input(enter), 0);
  EXPECT_EQ(t().action.item, 1);
  EXPECT_EQ(t().action.code, 101);
  // The action is cleared by hand so that a second one started by the repeated Enter would show
  // up.
  t().action.item = -1;
  EXPECT_EQ(input(enter), 0);
  EXPECT_EQ(t().action.item, -1);
  call(kHookMenuZ, 2, 0);
  m68_replica_update(rem, 0);
  // The game never got this Enter, so its release must be kept from it too, even with the list
  // closed. Eating the release also ends the memory, after which another one is no longer claimed.
  InputEvent up = ev(kInputKeyUp, 13);
  EXPECT_EQ(m68_replica_wants_input(rem, &up), 1);
  EXPECT_EQ(input(up), 0);
  EXPECT_EQ(m68_replica_wants_input(rem, &up), 0);
}

TEST_P(RemainingInputTest, TypedKeysRepeatIntoTheGameUntilTheBoxChanges) {
  M68TestCanvas shown(edition(), 320, 200);
  call(kHookPromptCityName, 1, 0x10000000, {}, shown.get());
  dialog(137, "Name");
  child(kBoxEdit, "EDIT", 103);
  game.edit_window = kBoxEdit;
  game.edit.focus = 1;
  message(m68_window_event(kWinEvEdit, kBoxEdit, 2));
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  ASSERT_EQ(t().edit, kBoxEdit);
  const InputEvent a = ev(kInputKeyDown, 'A');
  ASSERT_EQ(input(a), 1);
  EXPECT_EQ(out[0].target, 0);
  EXPECT_EQ(out[0].vk, 'A');
  EXPECT_EQ(m68_replica_wants_input(rem, &a), 1);
  EXPECT_EQ(input(a), 1);  // a repeat
  EXPECT_EQ(input(ev(kInputChar, 0)), 1);
  // Esc clicks the entry's Cancel once, its repeats and release are the scene's.
  ok_buttons();
  const InputEvent esc = ev(kInputKeyDown, 27);
  EXPECT_EQ(input(esc), 0);
  EXPECT_EQ(t().action.phase, -1);
  // With phase -1 the code is the button's window handle, 0x4F1, and not its control id 102 as for
  // a choice list.
  EXPECT_EQ(t().action.code, kInCancel);
  t().action.item = -1;
  EXPECT_EQ(input(esc), 0);
  EXPECT_EQ(t().action.item, -1);
  EXPECT_EQ(input(ev(kInputKeyUp, 27)), 0);
  EXPECT_EQ(t().key_eaten[27], 0);
  // The box closes: the repeats stop, the release still reaches the game.
  message(m68_window_event(kWinEvDestroyed, kRemDialog));
  EXPECT_EQ(input(a), 0);
  // The game did receive the press of A, so it must also receive the release, or the key would
  // stay down for it.
  ASSERT_EQ(input(ev(kInputKeyUp, 'A')), 1);
  EXPECT_EQ(out[0].kind, kInputKeyUp);
  EXPECT_EQ(out[0].target, 0);
}

TEST_P(RemainingInputTest, APressAndReleaseOnDifferentChoicesDoNothing) {
  choice_list(3);
  const std::vector<const M68ReplicaHit*> rows = hits_of(kM68HitChoice);
  ASSERT_EQ(rows.size(), 3u);
  input(ev(kInputLeftDown, 0, static_cast<int16_t>(rows[0]->x + 2), static_cast<int16_t>(rows[0]->y + 2)));
  InputEvent up = ev(kInputLeftUp, 0, static_cast<int16_t>(rows[1]->x + 2), static_cast<int16_t>(rows[1]->y + 2));
  // The release is claimed although it lands on another row, because its press was taken by the
  // scene.
  EXPECT_EQ(m68_replica_wants_input(rem, &up), 1);
  EXPECT_EQ(input(up), 0);
  EXPECT_EQ(t().action.item, -1);
  click(rows[2]);
  EXPECT_EQ(t().action.item, 2);
  EXPECT_EQ(t().action.code, 101);
  EXPECT_EQ(t().menus[0].selected, 2);
}

TEST_P(RemainingInputTest, ARightClickIsCancelExceptInAnAudiencesLeaderMessage) {
  for (int32_t no_escape : {0, 1}) {
    choice_list(2, no_escape);
    input(ev(kInputRightDown, 0, 5, 5));
    input(ev(kInputRightUp, 0, 5, 5));
    EXPECT_EQ(t().action.item >= 0, no_escape == 0) << no_escape;
    if (no_escape == 0) {
      EXPECT_EQ(t().action.code, 102);
      later(1);
      ASSERT_EQ(poll(), 3);
      EXPECT_TRUE(clicked_at(230, 160));
    }
    // Everything the first round left behind is removed: the action, the list, the followed dialog
    // and the choice controls. The second round can then build the same handles again.
    t().action.item = -1;
    call(kHookMenuZ, 2, 0);
    message(m68_window_event(kWinEvDestroyed, kRemDialog));
    game.children[kRemDialog].clear();
    game.window(kRemDialog, "DIALOG");
    for (int32_t j = 0; j < 2; ++j) game.windows.erase(static_cast<uint16_t>(0x480 + j));
  }
}

TEST_P(RemainingInputTest, Choice23IsSteppedWithTheKey2UntilTheGameShowsIt) {
  choice_list(24);
  m68_replica_schedule(rem, 23, 101, 1);
  EXPECT_EQ(poll(), 0);  // not due yet
  later(400000);
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, '2');
  // The low byte 0x32 is the character 2 itself.
  EXPECT_EQ(out[0].character, 0x8032);
  EXPECT_EQ(out[1].kind, kInputKeyUp);
  EXPECT_EQ(poll(), 0);  // the game has not polled its keys since
  key_polled(0);
  EXPECT_EQ(poll(), 0);  // polled, but its selection is the one seen before the key
  // The selection moved but is not 23 yet, so the key is sent once more. OK is clicked only when
  // the game shows 23.
  key_polled(9);
  ASSERT_EQ(poll(), 2);
  key_polled(23);
  ASSERT_EQ(poll(), 3);
  EXPECT_TRUE(clicked_at(130, 160));
  EXPECT_EQ(t().action.item, -1);
  // Choice 20 and below are clicked at their own controls, 21 on with the key.
  m68_replica_schedule(rem, 4, 101, 0);
  // With a last argument of 0 the action is due at once, while the 1 above made it wait.
  ASSERT_EQ(poll(), 3);
  EXPECT_TRUE(clicked_at(44, 25));
  m68_replica_schedule(rem, 20, 101, 0);
  ASSERT_EQ(poll(), 3);
  EXPECT_TRUE(clicked_at(204, 25));
  m68_replica_schedule(rem, 21, 101, 0);
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, '2');
}

TEST_P(RemainingInputTest, AListRowIsReachedFromHomeOneDownPerChangeThenOk) {
  dialog(200);
  ok_buttons();
  child(kBoxList, "LISTBOX", 300);
  game.lists[kBoxList] = {"a", "b", "c", "d"};
  // The game starts on row 3, so both the Home step and each Down produce a change that the walk
  // can wait for.
  game.list_selections[kBoxList] = 3;
  game.regions[kBoxList] = W16Rect{40, 40, 140, 90};
  game.origins[kBoxList] = {40, 40};
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  for (uint16_t key : {36, 40, 40}) {  // Home, Down, Down
    input(ev(kInputKeyDown, key));
    input(ev(kInputKeyUp, key));
  }
  // The scene moves its own row first. The game's list still stands at 3 until the walk is polled.
  EXPECT_EQ(m68_replica_find_window(rem, kRemDialog)->list_item, 2);
  input(ev(kInputKeyDown, 13));
  EXPECT_EQ(t().action.item, 2);
  later(400000);
  // The list box gets the focus first.
  ASSERT_EQ(poll(), 3);
  // The click goes 4 pixels inside the list's origin of (40, 40).
  EXPECT_TRUE(clicked_at(44, 44));
  EXPECT_EQ(poll(), 0);
  game.focus = kBoxList;
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, 36);
  EXPECT_EQ(poll(), 0);  // the selection has not moved yet
  game.list_selections[kBoxList] = 0;
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, 40);
  EXPECT_EQ(poll(), 0);
  game.list_selections[kBoxList] = 1;
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, 40);
  game.list_selections[kBoxList] = 2;
  ASSERT_EQ(poll(), 3);
  EXPECT_TRUE(clicked_at(130, 160));
  EXPECT_EQ(t().action.item, -1);
  // A walk the game never follows is dropped after 8 s.
  input(ev(kInputKeyUp, 13));
  // The release before this makes it a new Enter and not a repeat. The list already has the focus,
  // so the walk begins with a key instead of a click.
  input(ev(kInputKeyDown, 13));
  game.list_selections[kBoxList] = 0;
  later(400000);
  ASSERT_EQ(poll(), 2);
  later(8000000);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().action.item, -1);
}

TEST_P(RemainingInputTest, AClickBetweenCharactersPlacesTheCaret) {
  dialog(200, "Rename");
  child(kBoxEdit, "EDIT", 103);
  ok_buttons();
  game.edit_window = kBoxEdit;
  std::snprintf(game.edit.text, sizeof game.edit.text, "%s", "Roma");
  game.edit.length = 4;
  game.edit.focus = 1;
  game.regions[kBoxEdit] = W16Rect{50, 60, 150, 75};
  game.origins[kBoxEdit] = {50, 60};
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  const std::vector<const M68ReplicaHit*> field = hits_of(kM68HitEdit);
  ASSERT_EQ(field.size(), 1u);
  // Just right of the middle between characters 1 and 2: the caret goes to 2.
  const int16_t x = static_cast<int16_t>((t().char_x[1] + t().char_x[2] + 1) / 2);
  const int16_t y = static_cast<int16_t>(field[0]->y + 2);
  // Caret places are relative to the field's origin: (50, 60) plus (20, 3) gives the click at (70,
  // 63). One click is enough, so no action stays pending.
  game.caret_places[2] = {20, 3};
  ASSERT_EQ(input(ev(kInputLeftDown, 0, x, y)), 3);
  EXPECT_TRUE(clicked_at(70, 63));
  EXPECT_EQ(t().action.item, -1);
  input(ev(kInputLeftUp, 0, x, y));
  // The game places no caret by pixel there: the start, then Right keys.
  game.caret_places.erase(2);
  game.caret_places[0] = {1, 3};
  ASSERT_EQ(input(ev(kInputLeftDown, 0, x, y)), 3);
  EXPECT_TRUE(clicked_at(51, 63));
  EXPECT_EQ(t().action.code, -6);
  // Code -6 marks a caret walk, and item is the position to reach.
  EXPECT_EQ(t().action.item, 2);
  input(ev(kInputLeftUp, 0, x, y));
  game.edit.caret = 3;
  EXPECT_EQ(poll(), 0);  // until the caret is at 0
  game.edit.caret = 0;
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, 39);
  later(1000);
  EXPECT_EQ(poll(), 0);  // the caret has not moved
  game.edit.caret = 1;
  ASSERT_EQ(poll(), 2);
  EXPECT_EQ(out[0].vk, 39);
  later(1000);
  // Position 2 is the target, so this poll sends nothing and ends the walk.
  game.edit.caret = 2;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(t().action.item, -1);
  // A key drops a caret walk.
  m68_replica_make_action(rem, 3, -6, 0, 0);
  t().action.edit = t().edit;
  input(ev(kInputKeyDown, 'X'));
  EXPECT_EQ(t().action.item, -1);
}

TEST_P(RemainingInputTest, TheFourWorldQuestionsInOrderThenOk) {
  call(kHookCustomizeWorldDialog, 1, 0x10000000, {0x0200, 0x1500});
  M68ReplicaWindow* slot = dialog(143);
  ok_buttons();
  for (int32_t q = 0; q < 4; ++q) {
    game.words[vm_far(0x1500, static_cast<uint16_t>(0x0200 + 2 * q))] = 1;
    for (int32_t a = 0; a < 3; ++a) {
      const uint16_t h = static_cast<uint16_t>(0x490 + 3 * q + a);
      // Ids step by 4 from question to question although each has three answers: 803 to 805, then
      // 807 to 809. The windows are numbered without gaps.
      game.window(h, "BUTTON", kRemDialog, static_cast<uint16_t>(803 + 4 * q + a));
      game.regions[h] = W16Rect{static_cast<int16_t>(300 + 10 * a), static_cast<int16_t>(10 * q),
                                static_cast<int16_t>(308 + 10 * a), static_cast<int16_t>(10 * q + 8)};
    }
  }
  for (int32_t q = 0; q < 4; ++q) {
    ASSERT_EQ(m68_replica_update(rem, 0), 1) << q;
    const std::vector<const M68ReplicaHit*> answers = hits_of(kM68HitWorld);
    ASSERT_EQ(answers.size(), 3u);
    click(answers[2]);
    EXPECT_EQ(t().action.code, 803 + 4 * q + 2);
    later(400000);
    ASSERT_EQ(poll(), 3);
    EXPECT_TRUE(clicked_at(324, 10 * q + 4));
    EXPECT_EQ(poll(), 0);  // the answer word still says 1
    // The changed answer word alone does not move the scene on. The redraw must be reported too
    // before the next question or OK follows.
    game.words[vm_far(0x1500, static_cast<uint16_t>(0x0200 + 2 * q))] = 2;
    EXPECT_EQ(poll(), 0);  // and the window has not been redrawn
    message(m68_window_event(21, kRemDialog));
    if (q < 3) {
      EXPECT_EQ(poll(), 0);
      EXPECT_EQ(slot->world_row, q + 1);
      EXPECT_EQ(t().choice, 1);
    } else {
      ASSERT_EQ(poll(), 3);
      EXPECT_TRUE(clicked_at(130, 160));
    }
  }
}

TEST_P(RemainingInputTest, ADropDownItemIsClickedAtItsGameItemAndAPressOffThePictureClosesTheMenus) {
  constexpr uint16_t kMap = 0x300;
  track_menu(kMap, {"Extra"}, {menu_item("Move", W16Rect{44, 20, 130, 38})});
  M68TestCanvas map(edition(), 320, 200);
  m68_replica_frame_fields(rem, 0, map.get(), 0);
  message(m68_window_event(kWinEvMenuTracking, kMap));
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  ASSERT_EQ(t().box, kM68BoxMenus);
  const M68ReplicaHit* row = nullptr;
  for (const M68ReplicaHit* h : hits_of(kM68HitMenuItem))
    if (h->left == 44) row = h;
  ASSERT_NE(row, nullptr);
  const int16_t x = static_cast<int16_t>(row->x + 2), y = static_cast<int16_t>(row->y + 2);
  ASSERT_EQ(input(ev(kInputLeftDown, 0, x, y)), 1);
  // One number compares both coordinates. The item's middle is ((44 + 130) / 2, (20 + 38) / 2),
  // which is (87, 29).
  EXPECT_EQ(out[0].x * 1000 + out[0].y, 87 * 1000 + 29);
  EXPECT_EQ(out[0].target, 0);
  const InputEvent up = ev(kInputLeftUp, 0, x, y);
  EXPECT_EQ(m68_replica_wants_input(rem, &up), 1);
  uint16_t window = 0;
  int32_t stamp = 0;
  EXPECT_EQ(m68_replica_press_target(rem, &up, &window, &stamp), 1);
  EXPECT_EQ(window, kMap);
  ASSERT_EQ(input(up), 1);
  EXPECT_EQ(out[0].kind, kInputLeftUp);
  EXPECT_EQ(out[0].x * 1000 + out[0].y, 87 * 1000 + 29);
  EXPECT_EQ(t().buttons, 0);
  // Off the picture: no hit, passed at (-1, -1), which closes the game's menus.
  ASSERT_EQ(input(ev(kInputLeftDown, 0, -20, 250)), 1);
  EXPECT_EQ(out[0].x, -1);
  EXPECT_EQ(out[0].y, -1);
  // A press the host made outside the picture is not the scene's.
  InputEvent outside = ev(kInputRightDown, 0, 5, 5);
  outside.character = 1;
  EXPECT_EQ(input(outside), 0);
}

TEST_P(RemainingInputTest, NotesAdvanceOnAnyKeyAndAPressAnywhere) {
  M68ReplicaWindow* slot = dialog(135, "Note");
  slot->note_kind = kM68NoteHelp;
  slot->text_state = 2;
  std::snprintf(slot->text, sizeof slot->text, "%s", lines_text(20).c_str());
  ok_buttons();
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  EXPECT_EQ(m68_replica_list_open(rem), 1);
  input(ev(kInputKeyDown, 'Q'));
  EXPECT_EQ(slot->page, 1);
  ASSERT_EQ(m68_replica_update(rem, 0), 1);
  // The point lies outside the 320 x 200 picture. On the last page such a press still stands for
  // the OK button.
  input(ev(kInputLeftDown, 0, -5, 300));  // a press beside the picture
  EXPECT_EQ(t().action.item, 0);
  EXPECT_EQ(t().action.phase, -1);
  EXPECT_EQ(t().action.code, kInOk);
}

INSTANTIATE_TEST_SUITE_P(Editions, RemainingInputTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
