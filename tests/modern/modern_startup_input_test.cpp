// The Modern startup's input as event sequences: what is swallowed, what reaches the game, and
// the key presses and clicks synthesised for the game's own menus and dialogs, over a scripted
// phase record and a small tree of the game's windows.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "modern/screens/modern_startup.h"
#include "modern/screens/modern_startup_input.h"
#include "present/core_events.h"
#include "present/probe.h"
#include "tests/support/modern_startup_script.h"
#include "w16/gdi/w16_region.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// The game's windows the input may click: a handle, its parent, control id, client rectangle.
struct MsiWindow {
  // The id is how a control is known within its parent. The defaults below let a row of four
  // values describe a window that is shown and enabled.
  uint16_t handle, parent, id;
  W16Rect client;
  uint8_t shown = 1, enabled = 1;
};
// Global because the service lambdas capture nothing and must find it by name. The order of the
// rows is the order of siblings.
std::vector<MsiWindow> msi_windows;

// The pointer goes into the vector and holds only until a window is added or the list is replaced.
const MsiWindow* msi_find(uint16_t h) {
  for (const MsiWindow& w : msi_windows)
    if (w.handle == h) return &w;
  return nullptr;
}

// Answers the input's questions about windows from msi_windows, so the click points it works out
// depend on nothing but that list.
ModernInputServices msi_services() {
  ModernInputServices r{};
  r.window_info = [](uint16_t h, W16WindowInfo* out) {
    const MsiWindow* w = msi_find(h);
    // An unknown handle gives 0 and leaves the output as it was.
    if (w == nullptr) return int32_t{0};
    *out = W16WindowInfo{};
    out->hwnd = h;
    out->parent = w->parent;
    out->id = w->id;
    out->client_rect = w->client;
    out->shown = w->shown;
    out->enabled = w->enabled;
    return int32_t{1};
  };
  // The region is the whole client rectangle in one piece, as if no window covered another, so
  // clicks land at the middle of a control.
  r.client_region = [](uint16_t h, W16Region* out) {
    const MsiWindow* w = msi_find(h);
    if (w == nullptr) return int32_t{-1};
    out->count = 1;
    out->rects[0] = w->client;
    return int32_t{0};
  };
  r.first_child = [](uint16_t h) {
    for (const MsiWindow& w : msi_windows)
      if (w.parent == h) return w.handle;
    return uint16_t{0};
  };
  r.next_sibling = [](uint16_t h) {
    const MsiWindow* me = msi_find(h);
    bool after = false;
    for (const MsiWindow& w : msi_windows) {
      // Tested before the flag is set below, so a window is never its own sibling. An unknown
      // handle never sets the flag, and me is then not dereferenced.
      if (after && w.parent == me->parent) return w.handle;
      if (w.handle == h) after = true;
    }
    return uint16_t{0};
  };
  return r;
}

// Character defaults to 0; tests that care about the typed character pass it.
InputEvent key(uint16_t kind, uint16_t vk, uint16_t character = 0) {
  return InputEvent{kind, vk, 0, character, 0, 0, 0, 0, 0};
}
InputEvent mouse(uint16_t kind, int16_t x, int16_t y) { return InputEvent{kind, 0, 0, 0, x, y, 1, 8, 0}; }

// The game's title menu window 10 with its item controls 500.. (handles 20..) and OK (101, handle 30).
constexpr uint16_t kMsiMenu = 10, kMsiOk = 30, kMsiBack = 31;

class ModernStartupInputTest : public ::testing::Test {
 protected:
  // Some tests call this again midway to start over. The list is assigned, not added to, so the
  // seven items and two buttons are not doubled and windows added by a test are gone.
  void SetUp() override {
    modern_startup_services = modern_startup_scripted_services();
    modern_input_services = msi_services();
    // The phase record lives in the state being reset, so its fields are filled in afterwards.
    modern_startup_reset();
    msi_windows = {{kMsiMenu, 1, 0, {0, 0, 640, 480}}};
    // Item i has handle 20 + i, control id 500 + i and a row 20 pixels further down. Item 0 spans
    // x 100 to 181 and y 200 to 219, so its click comes at (140, 209); item 2's comes at (140,
    // 249).
    for (uint16_t i = 0; i < 7; ++i)
      msi_windows.push_back({static_cast<uint16_t>(20 + i), kMsiMenu, static_cast<uint16_t>(500 + i),
                             {100, static_cast<int16_t>(200 + 20 * i), 181, static_cast<int16_t>(219 + 20 * i)}});
    msi_windows.push_back({kMsiOk, kMsiMenu, 101, {300, 400, 361, 421}});
    msi_windows.push_back({kMsiBack, kMsiMenu, 102, {400, 400, 461, 421}});
    GamePhaseRecord& p = s().phase;
    p.menu_window = kMsiMenu;
    // The game's record names its item controls by handle, in item order.
    for (int16_t i = 0; i < 7; ++i) p.controls[i] = static_cast<int16_t>(20 + i);
  }
  void TearDown() override {
    // The reset runs while the scripted services are still in place; the default ones follow.
    modern_startup_reset();
    modern_startup_services = modern_startup_default_services();
    modern_input_services = modern_input_default_services();
  }
  static ModernStartupState& s() { return modern_startup_state(); }
  // Writes view and phase straight into the state, so a test starts at the moment it is about
  // without playing through the ones before.
  void show(int32_t view, int32_t phase) {
    s().shown = 1;
    s().view = view;
    s().phase.phase = phase;
  }
  // Makes the game's menu look open and already polled once, which a synthesised click on an item
  // waits for.
  void game_menu(int32_t kind, int32_t items) {
    GamePhaseRecord& p = s().phase;
    p.menu_open = 1;
    p.menu_polled = 1;
    p.menu_kind = kind;
    p.control_count = items;
  }
  // What the router does with one event: the events handed on (none when the startup does not want it,
  // then the event itself goes on).
  std::vector<InputEvent> route(const InputEvent& e) {
    // The intro check sees the event before the startup is asked whether it wants it, so a key can
    // end the Modern intro and still go on to the game.
    modern_startup_intro_key(&e);
    if (modern_startup_routed_wants(&e) == 0) return {e};
    InputEvent out[8];
    const int32_t n = modern_startup_input(&e, out, 8);
    return std::vector<InputEvent>(out, out + n);
  }
  // Asks once for events the startup makes by itself. An empty result means it is waiting or has
  // nothing to do, and a choice may take several calls.
  std::vector<InputEvent> produce() {
    InputEvent out[8];
    const int32_t n = modern_startup_synthesise(out, 8);
    return std::vector<InputEvent>(out, out + n);
  }
};

void expect_press(const std::vector<InputEvent>& got, uint16_t vk, uint16_t scan) {
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, kInputKeyDown);
  EXPECT_EQ(got[0].vk, vk);
  EXPECT_EQ(got[0].scan, scan);
  // The key down carries its code with the top bit set as the character, 0x801B for Escape; the
  // key up carries 0.
  EXPECT_EQ(got[0].character, 0x8000u | vk);
  EXPECT_EQ(got[1].kind, kInputKeyUp);
  EXPECT_EQ(got[1].vk, vk);
  EXPECT_EQ(got[1].character, 0);
  for (const InputEvent& e : got) {
    EXPECT_EQ(e.target, 0);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.buttons, 0);
  }
}

// A click is a move, a press and a release at one point, with the button held in the middle event
// alone.
void expect_click(const std::vector<InputEvent>& got, int16_t x, int16_t y) {
  ASSERT_EQ(got.size(), 3u);
  const uint16_t kinds[3] = {kInputMouseMove, kInputLeftDown, kInputLeftUp};
  const uint16_t buttons[3] = {0, 1, 0};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(got[i].kind, kinds[i]);
    EXPECT_EQ(got[i].x, x);
    EXPECT_EQ(got[i].y, y);
    EXPECT_EQ(got[i].buttons, buttons[i]);
    EXPECT_EQ(got[i].target, 0);
  }
}

TEST_F(ModernStartupInputTest, AKeyHeldThroughTheIntroNeverGivesTheGameAnUnmatchedKeyUp) {
  // Before the startup shows, a key during the game's intro still ends the Modern intro.
  s().phase.phase = 1;
  // Shift is passed on but leaves the intro running, while the letter after it ends the intro.
  EXPECT_EQ(route(key(kInputKeyDown, 16)).size(), 1u) << "a modifier alone does not";
  EXPECT_EQ(s().intro_done, 0);
  route(key(kInputKeyDown, 'A'));
  EXPECT_EQ(s().intro_done, 1);
  route(key(kInputKeyUp, 'A'));

  modern_startup_reset();
  SetUp();
  show(kStartupViewIntro, 1);
  // The game gets Escape in place of the letter. The pair is complete with its own key up, so the
  // real key up of A must be kept back later.
  expect_press(route(key(kInputKeyDown, 'A', 0x8041)), 27, 0x01);
  EXPECT_EQ(s().intro_done, 1);
  EXPECT_TRUE(route(key(kInputKeyDown, 'A', 0x8041)).empty()) << "the repeat gives no second Escape";
  // The startup goes away while the key is still down; the key up is still the startup's.
  s().shown = 0;
  // Swallowing goes by the key recorded as held, not by whether the startup is shown, or the game
  // would see a key up without its key down.
  EXPECT_TRUE(route(key(kInputKeyUp, 'A')).empty());
  const std::vector<InputEvent> later = route(key(kInputKeyUp, 'A'));
  ASSERT_EQ(later.size(), 1u) << "once matched, a key up is the game's again";
  EXPECT_EQ(later[0].kind, kInputKeyUp);
}

TEST_F(ModernStartupInputTest, NHighlightsTheFirstItemThenClicksTheGamesItemAndItsOkOnceItPolled) {
  show(kStartupViewMenu, 2);
  game_menu(1, 6);
  // Highlight and game selection both start at item 3, so reaching item 0 shows that N moved them.
  s().menu_highlight = 3;
  s().phase.poll_counter = 40;
  s().phase.selection = 3;
  EXPECT_TRUE(route(key(kInputKeyDown, 'N')).empty());
  EXPECT_EQ(s().menu_highlight, 0);
  EXPECT_EQ(s().pending_menu_item, 0);
  // First step: the game's item is clicked. The OK click waits until the poll counter has moved on
  // from 40 and the selection is the item.
  expect_click(produce(), 140, 209);
  // Selection right but counter still 40: nothing yet. The next case has counter 41 with the wrong
  // selection, which must wait as well.
  s().phase.selection = 0;
  EXPECT_TRUE(produce().empty()) << "the game has not polled its highlight yet";
  s().phase.selection = 3;
  s().phase.poll_counter = 41;
  EXPECT_TRUE(produce().empty()) << "polled, but its selection is not the item yet";
  s().phase.selection = 0;
  // With both conditions met the middle of OK is clicked, and the pending item goes back to -1,
  // meaning none.
  expect_click(produce(), 330, 410);
  EXPECT_EQ(s().pending_menu_item, -1);
  EXPECT_TRUE(produce().empty());
  // The key down was swallowed, so its key up is too.
  EXPECT_TRUE(route(key(kInputKeyUp, 'N')).empty());
}

TEST_F(ModernStartupInputTest, AChoiceDuringTheGamesIntroSendsEscapeFirstAndAChoiceLapsesAfterTenSeconds) {
  // Phase 1 has no menu to click yet, so the choice is kept and an Escape is sent to get past the
  // intro.
  show(kStartupViewMenu, 1);
  s().now_ms = 5000;
  route(key(kInputKeyDown, 'L'));
  EXPECT_EQ(s().menu_highlight, 1);
  expect_press(produce(), 27, 0x01);
  EXPECT_TRUE(produce().empty()) << "one Escape, then the wait for the menu";
  s().phase.phase = 2;
  game_menu(1, 6);
  // L chose item 1, whose row spans y 220 to 239, hence 229.
  expect_click(produce(), 140, 229);

  // The game never takes it: at the deadline the choice goes.
  s().now_ms = 5000 + 9999;
  EXPECT_TRUE(produce().empty());
  EXPECT_EQ(s().pending_menu_item, 1);
  s().now_ms = 5000 + 10000;
  EXPECT_TRUE(produce().empty());
  EXPECT_EQ(s().pending_menu_item, -1);
}

TEST_F(ModernStartupInputTest, WhileTheLastPictureIsHeldKeysAreSwallowedAndTheChoiceStillReachesTheGame) {
  show(kStartupViewPage, 4);
  s().page_kind = 1;
  s().page_highlight = 2;
  s().phase.setup.setup_step = 1;
  // Enter takes the highlighted item 2 before the game's menu is open, so it can only be stored.
  route(key(kInputKeyDown, 13));
  ASSERT_EQ(s().pending_menu_item, 2);
  s().chosen_view = kStartupViewHold;  // the game's menu is not up yet
  EXPECT_TRUE(route(key(kInputKeyDown, 40)).empty());
  EXPECT_EQ(s().page_highlight, 2) << "the held picture takes no menu keys";
  // Nothing is made while the menu is missing; the stored choice survives the wait and is clicked
  // as soon as the menu opens.
  EXPECT_TRUE(produce().empty());
  game_menu(2, 5);
  expect_click(produce(), 140, 249);
  // Both keys went down while the startup was shown, so their key ups stay swallowed after it has
  // gone.
  s().shown = 0;
  EXPECT_TRUE(route(key(kInputKeyUp, 40)).empty());
  EXPECT_TRUE(route(key(kInputKeyUp, 13)).empty());
}

// A choice on a set-up page made while the game's set-up menu is up holds only for that menu window, as one on the
// title menu does: when the game has put up another menu window by the time the choice is carried, it is dropped
// rather than clicked into the wrong menu.
TEST_F(ModernStartupInputTest, ASetupPagesChoiceRemembersTheGamesMenuWindow) {
  for (const bool replaced : {false, true}) {
    SetUp();
    show(kStartupViewPage, 4);
    s().page_kind = 1;
    s().page_highlight = 2;
    s().phase.setup.setup_step = 1;
    // The menu is open before the choice here, so the choice records window 10 as the one it was
    // made for.
    game_menu(2, 5);
    route(key(kInputKeyDown, 13));
    ASSERT_EQ(s().pending_menu_item, 2);
    EXPECT_EQ(s().input.choice_window, kMsiMenu);
    // Window 11 no longer matches the recorded 10, so the choice is dropped without a click.
    if (replaced) s().phase.menu_window = kMsiMenu + 1;
    const std::vector<InputEvent> got = produce();
    if (replaced) {
      EXPECT_TRUE(got.empty());
      EXPECT_EQ(s().pending_menu_item, -1) << "dropped";
    } else {
      expect_click(got, 140, 249);
    }
    route(key(kInputKeyUp, 13));
  }
}

TEST_F(ModernStartupInputTest, ABirthSkipWaitsForTheWorld) {
  show(kStartupViewBirth, 3);
  // The key is swallowed, but the wish to skip is remembered until world_created is set.
  EXPECT_TRUE(route(key(kInputKeyDown, 'X')).empty());
  EXPECT_TRUE(produce().empty()) << "no world yet";
  s().phase.world_created = 1;
  // The stored skip goes out as an Escape by itself, with no further key from the player.
  expect_press(produce(), 27, 0x01);
  EXPECT_EQ(s().birth_skipped, 1);
  EXPECT_TRUE(produce().empty());
  EXPECT_TRUE(route(mouse(kInputLeftDown, 600, 400)).empty()) << "skipped once only";

  // With the world there, the key itself sends the Escape.
  modern_startup_reset();
  SetUp();
  show(kStartupViewBirth, 3);
  s().phase.world_created = 1;
  // The world is already there, so the click gives the Escape at once in route, with no call of
  // produce.
  expect_press(route(mouse(kInputLeftDown, 600, 400)), 27, 0x01);
}

TEST_F(ModernStartupInputTest, NamePagesPassTheGameItsTypingWithinThirtyOneCharacters) {
  show(kStartupViewPage, 4);
  s().page_kind = 3;
  M68SetupBlock& b = s().phase.setup;
  // Fills the name with n letters and puts an empty selection at its end. Clearing first removes
  // what a longer name left behind.
  auto set_name = [&b](int32_t n) {
    std::memset(b.name_text, 0, sizeof b.name_text);
    std::memset(b.name_text, 'a', static_cast<size_t>(n));
    b.selection_low = b.selection_high = static_cast<int16_t>(n);
  };

  // 30 letters and one more make 31, which still fits; from 31 the next character is kept from the
  // game.
  set_name(30);
  ASSERT_EQ(route(key(kInputChar, 0, 'x')).size(), 1u) << "the 31st character";
  set_name(31);
  EXPECT_TRUE(route(key(kInputChar, 0, 'x')).empty()) << "the 32nd character";
  EXPECT_TRUE(route(key(kInputKeyDown, 'X', 0x8078)).empty());
  EXPECT_TRUE(route(key(kInputKeyUp, 'X')).empty()) << "with its key up";
  // Characters 29 to 31 are selected, so typing one replaces two: 31 - 2 + 1 = 30, which fits
  // although the name is full.
  b.selection_low = 29;
  EXPECT_EQ(route(key(kInputChar, 0, 'x')).size(), 1u) << "a character replacing a selection";
  // Back to an empty selection, so that the Backspace below meets a full name without one.
  b.selection_low = 31;

  // The limit holds back typing alone: a full name can still be shortened, and the key up passes
  // with its key down.
  const std::vector<InputEvent> back = route(key(kInputKeyDown, 8, 0x8008));
  ASSERT_EQ(back.size(), 1u) << "Backspace";
  EXPECT_EQ(back[0].vk, 8);
  ASSERT_EQ(route(key(kInputKeyUp, 8)).size(), 1u);

  ASSERT_EQ(route(key(kInputKeyDown, 13, 0x800D)).size(), 1u) << "Enter with a name";
  ASSERT_EQ(route(key(kInputKeyUp, 13)).size(), 1u);
  set_name(0);
  // An empty name cannot be confirmed. The key up must be swallowed too, or the game would get it
  // unmatched.
  EXPECT_TRUE(route(key(kInputKeyDown, 13, 0x800D)).empty()) << "Enter on an empty name";
  EXPECT_TRUE(route(key(kInputKeyUp, 13)).empty());
}

TEST_F(ModernStartupInputTest, ASecondClickWithinHalfASecondStartsTheItem) {
  struct Row {
    uint64_t gap_ms;
    int32_t starts;
  };
  // The gap must be below 500 ms: 499 starts the item and 500 does not.
  for (const Row& r : {Row{400, 1}, Row{499, 1}, Row{500, 0}, Row{600, 0}}) {
    modern_startup_reset();
    SetUp();
    show(kStartupViewMenu, 2);
    // The item as the Modern menu draws it, not the game's control. The first click is near its
    // top left corner and the second on its last pixel, so a double click needs the same item, not
    // the same point.
    const Rect item2{468, 569, 812, 603};
    s().now_ms = 1000;
    route(mouse(kInputLeftDown, 470, 570));
    route(mouse(kInputLeftUp, 470, 570));
    EXPECT_EQ(s().menu_highlight, 2);
    // One click highlights without starting anything.
    EXPECT_EQ(s().pending_menu_item, -1);
    s().now_ms = 1000 + r.gap_ms;
    route(mouse(kInputLeftDown, item2.x1 - 1, item2.y1 - 1));
    route(mouse(kInputLeftUp, item2.x1 - 1, item2.y1 - 1));
    EXPECT_EQ(s().pending_menu_item, r.starts != 0 ? 2 : -1) << r.gap_ms << " ms apart";
  }
}

TEST_F(ModernStartupInputTest, GoBackReleasedOutsideDoesNothingReleasedInsideClicksTheGamesCancel) {
  for (const int32_t inside : {0, 1}) {
    modern_startup_reset();
    SetUp();
    show(kStartupViewPage, 4);
    // The game's menu has to be open with its Cancel control there, or a release inside would have
    // nothing to click.
    game_menu(2, 5);
    s().page_kind = 1;
    s().phase.setup.setup_step = 1;
    EXPECT_TRUE(route(mouse(kInputLeftDown, 940, 610)).empty());
    EXPECT_EQ(s().pressed_button, 2);
    // At y 610 the button covers x 1000 but not 900. The press is at 940 both times, so the place
    // of release decides.
    const int16_t x = inside != 0 ? 1000 : 900;
    EXPECT_EQ(route(mouse(kInputMouseMove, x, 610)).size(), 0u);
    EXPECT_EQ(s().pressed_inside, inside);
    const std::vector<InputEvent> got = route(mouse(kInputLeftUp, x, 610));
    if (inside != 0) {
      // The middle of the control with id 102, which spans x 400 to 461 and y 400 to 421.
      expect_click(got, 430, 410);
    } else {
      EXPECT_TRUE(got.empty());
    }
    // The press is cleared after either release, so a later move or release does not act on it.
    EXPECT_EQ(s().pressed_button, 0);
    EXPECT_EQ(s().input.pressed, 0);
  }
}

TEST_F(ModernStartupInputTest, CustomizeWorldFollowsTheGamesCallAndClicksItsRadioButtons) {
  constexpr uint16_t kDialog = 50;
  msi_windows.push_back({kDialog, 1, 0, {0, 0, 640, 480}});
  // Ids run four to a row from 803, so this is row 2, choice 1: 803 + 8 + 1 = 812. Its middle is
  // (15, 15).
  msi_windows.push_back({51, kDialog, 803 + 4 * 2 + 1, {10, 10, 21, 21}});
  msi_windows.push_back({52, kDialog, 101, {30, 30, 41, 41}});

  CallEvent call{118, 1, 1, 0x11080243, 0x11E00826, -1, 0, 0};
  // The call's entry has to come before the window event: a dialog created during this call is
  // taken as the Customize World window.
  modern_startup_on_call(call);
  WindowEvent created{};
  created.kind = kWinEvDialogCreated;
  created.handle = kDialog;
  created.create.template_id = 143;
  modern_startup_on_window_event(created);
  EXPECT_EQ(s().custom_window, kDialog);

  show(kStartupViewCustom, 6);
  s().custom_choice[2] = 0;
  // Two Downs lead from row 0 to row 2, with the key up between them so that the second is a fresh
  // press.
  route(key(kInputKeyDown, 40));
  route(key(kInputKeyUp, 40));
  route(key(kInputKeyDown, 40));
  EXPECT_EQ(s().custom_row, 2);
  // Right moves row 2 from choice 0 to 1, and the matching radio button of the game is clicked in
  // the same step.
  expect_click(route(key(kInputKeyDown, 39)), 15, 15);
  EXPECT_EQ(s().custom_choice[2], 1);
  expect_click(route(key(kInputKeyDown, 13)), 35, 35);
  // No key up came after the first Enter, so this one counts as a repeat and must not click OK
  // again.
  EXPECT_TRUE(route(key(kInputKeyDown, 13)).empty()) << "not on auto-repeat";

  // The same call leaving, phase 2, makes the input forget the dialog; its handle may no longer be
  // used after that.
  call.phase = 2;
  call.return_address = 0;
  modern_startup_on_call(call);
  EXPECT_EQ(s().custom_window, 0);
  EXPECT_EQ(s().input.custom_call, 0);
}

// The Hall of Fame's dialog created during the game's call: its window followed and the game's table read then
// (this harness's memory holds none, so the screen's list comes back empty).
TEST_F(ModernStartupInputTest, TheHallOfFameDialogOfTheGamesCallIsFollowedAndItsTableRead) {
  CallEvent call{56, 1, 1, 0x11080243, 0x11E00847, -1, 0, 0};
  modern_startup_on_call(call);
  EXPECT_EQ(s().input.fame_call, 1);
  // A count other than 0 is put in first, so the 0 found later can only come from the table being
  // read.
  s().fame_count = 4;
  WindowEvent created{};
  created.kind = kWinEvDialogCreated;
  created.handle = 60;
  created.create.template_id = 148;
  modern_startup_on_window_event(created);
  EXPECT_EQ(s().fame_window, 60);
  EXPECT_EQ(s().fame_count, 0) << "the table read at the dialog's creation";
  // The call's exit ends the following of the window, as it does for Customize World.
  call.phase = 2;
  call.return_address = 0;
  modern_startup_on_call(call);
  EXPECT_EQ(s().fame_window, 0);
  EXPECT_EQ(s().input.fame_call, 0);
}

// The saved games' calls from the title menu's places open the load screen and the save screen, a
// call of either from any other place opens neither, and the opening call's exit closes it.
TEST_F(ModernStartupInputTest, TheSavedGamesCallsOfTheTitlesPlacesOpenTheLoadAndTheSaveScreen) {
  struct Case {
    uint16_t hook;
    uint32_t return_address;
    int32_t mode;
  };
  // Hook and return address count together: the save dialog opens the save screen from 0x1198017D
  // but not from 0x118000AC, and the load hook with the save's address opens nothing.
  const Case cases[] = {{kHookLoadGameFromFileDialog, 0x11E00807, 1},
                        {kHookShowSaveFileDialog, 0x1198017D, 2},
                        {kHookShowSaveFileDialog, 0x118000AC, 0},
                        {kHookLoadGameFromFileDialog, 0x1198017D, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.return_address);
    CallEvent call{c.hook, 1, 1, 0, c.return_address, -1, 0, 0};
    modern_startup_on_call(call);
    EXPECT_EQ(s().input.saves_mode, c.mode);
    call.phase = 2;
    // The exit carries no return address, so closing cannot depend on the place the call came
    // from.
    call.return_address = 0;
    modern_startup_on_call(call);
    EXPECT_EQ(s().input.saves_mode, 0);
  }
}

}  // namespace
