// The input translation in both editions over the recording scene table and a fake game: the event
// shapes and control clicks, the key memories and the keys kept from the active map window, the
// start-up scenes' keys, the title and setup lists, and the scheduled choice of the game's menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_input.h"
#include "m68/core/m68_input.h"
#include "m68_core_rows.h"
#include "present/pres_controller.h"
#include "w16/kernel/w16_clock.h"
#include "zoom/zoom_routines.h"

namespace {

// What the scenes with input entries were handed, and which of them take input.
struct M68InputRec {
  int32_t wants[kM68SceneCount] = {};
  std::vector<InputEvent> seen[kM68SceneCount];
  M68MenuList* setup_list = nullptr;
  int32_t serials[kM68SceneCount] = {};  // the menu serial each scene's press is for (window 0x200)
  std::vector<std::string> shared;        // the shared-press entries called, in order
  static M68InputRec& get() {
    static M68InputRec r;
    return r;
  }
};

// Every input entry passes the event on as itself, so a test sees where it went.
template <int32_t S>
struct M68InputRow {
  static int32_t wants(const void*, const InputEvent*) { return M68InputRec::get().wants[S]; }
  static int32_t input(void*, const InputEvent* ev, InputEvent* out, int32_t) {
    M68InputRec::get().seen[S].push_back(*ev);
    out[0] = *ev;
    return 1;
  }
  // Like the scenes' own, a claim only for a release or a drag.
  static int32_t press_target(const void*, const InputEvent* ev, uint16_t* window, int32_t* serial) {
    if (ev->kind != kInputLeftUp && ev->kind != kInputRightUp && ev->kind != kInputMouseMove) return 0;
    *window = 0x200;
    *serial = M68InputRec::get().serials[S];
    return 1;
  }
  static int32_t route_press(void*, const InputEvent* ev, InputEvent* out, int32_t) {
    M68InputRec::get().shared.push_back("route " + std::to_string(S));
    out[0] = *ev;
    out[1] = *ev;
    return 2;
  }
  static void press_clear(void*, const InputEvent* ev) {
    M68InputRec::get().shared.push_back("clear " + std::to_string(S) + " " + std::to_string(ev->kind));
  }
};

template <size_t... I>
M68RecordingScenes m68_input_table(std::index_sequence<I...>) {
  M68RecordingScenes t = m68_recording_screens();
  ((t.screens[I].wants_input = M68InputRow<static_cast<int32_t>(I)>::wants,
    t.screens[I].input = M68InputRow<static_cast<int32_t>(I)>::input),
   ...);
  t.screens[4].menu_list = [](void*) { return M68InputRec::get().setup_list; };
  for (int32_t n : {5, 18}) {
    t.screens[n].press_target = n == 5 ? M68InputRow<5>::press_target : M68InputRow<18>::press_target;
    t.screens[n].route_press = n == 5 ? M68InputRow<5>::route_press : M68InputRow<18>::route_press;
    t.screens[n].press_clear = n == 5 ? M68InputRow<5>::press_clear : M68InputRow<18>::press_clear;
  }
  return t;
}
const M68SceneTable& m68_input_scenes() {
  static const M68RecordingScenes t = m68_input_table(std::make_index_sequence<kM68SceneCount>{});
  return t.table;
}

uint16_t g_m68_input_map = 0;

constexpr uint16_t kMenu = 0x100, kOk = 0x180, kCancel = 0x181, kMap = 0x200, kEdit = 0x300;

class M68InputTest : public M68CoreTest {
 protected:
  void SetUp() override {
    M68CoreTest::SetUp();
    M68InputRec::get() = M68InputRec{};
    c->scenes = &m68_input_scenes();
    saved_kind = pres_ctl.active_kind;
    pres_ctl.active_kind = edition()->traits->kind;
    saved_map = zoom_routines.zoom_view_map_window;
    g_m68_input_map = 0;
    zoom_routines.zoom_view_map_window = [] { return g_m68_input_map; };
    m68_input_reset(edition());
    // The game's menu dialog: item controls 500-503 side by side, OK and the further button.
    game.window(kMenu, "DIALOG");
    for (uint16_t i = 0; i < 4; ++i) {
      const uint16_t h = static_cast<uint16_t>(0x110 + i);
      game.window(h, "BUTTON", kMenu, static_cast<uint16_t>(500 + i));
      game.regions[h] = W16Rect{static_cast<int16_t>(10 + 40 * i), 20, static_cast<int16_t>(41 + 40 * i), 31};
      c->phase.controls[i] = static_cast<int16_t>(h);
    }
    game.window(kOk, "BUTTON", kMenu, 101);
    game.regions[kOk] = W16Rect{100, 150, 160, 170};
    game.window(kCancel, "BUTTON", kMenu, 102);
    game.regions[kCancel] = W16Rect{200, 150, 260, 171};
    M68TestFont* f = new M68TestFont(font_writer_letters(9));
    font.reset(f);
  }
  void TearDown() override {
    pres_ctl.active_kind = saved_kind;
    zoom_routines.zoom_view_map_window = saved_map;
    M68CoreTest::TearDown();
  }
  uint8_t tag() const { return edition()->traits->screen_kind; }
  InputEvent ev(uint16_t kind, uint16_t vk = 0, int16_t x = 0, int16_t y = 0, uint16_t character = 0) const {
    InputEvent e{};
    e.kind = kind;
    e.vk = vk;
    e.x = x;
    e.y = y;
    e.character = character;
    e.target = tag();
    return e;
  }
  int32_t send(const InputEvent& e, int32_t capacity = 8) {
    out.assign(8, InputEvent{});
    return m68_translate_input(edition(), &e, out.data(), capacity);
  }
  int32_t key(uint16_t vk, int32_t capacity = 8) {
    const uint16_t ch = vk >= 'A' && vk <= 'Z' ? static_cast<uint16_t>(0x8000 | (vk + 32)) : 0;
    return send(ev(kInputKeyDown, vk, 0, 0, ch), capacity);
  }
  int32_t poll() {
    out.assign(8, InputEvent{});
    return m68_poll_input(edition(), out.data(), 8);
  }
  // The title menu shown with its list laid out, the game's menu open and polled.
  void title(const std::string& text = "TITLE\n NEW\n LOAD\n NORTH\n EARTH\n") {
    ASSERT_EQ(m68_layout(edition(), &c->title_list, font->get(), text, 40, 40), 1);
    c->scene = 2;
    c->phase.phase = 2;
    c->phase.menu_kind = 1;
    c->phase.menu_polled = 1;
    c->phase.menu_window = static_cast<int16_t>(kMenu);
    c->phase.control_count = 4;
  }
  // A host point over the list's item n.
  InputEvent at_item(uint16_t kind, int32_t n) {
    for (int16_t y = 0; y < 200; ++y) {
      InputEvent e = ev(kInputMouseMove, 0, 60, y), local{};
      if (m68_scene_event(edition(), c->scene, &e, &local) != 0 &&
          m68_title_item_at(edition(), m68_scene_menu_list(edition()), local.x, local.y) == n) {
        e.kind = kind;
        return e;
      }
    }
    ADD_FAILURE() << "no point over item " << n;
    return InputEvent{};
  }
  M68InputState& s() { return c->input; }
  static void expect_click(const InputEvent* o, int16_t x, int16_t y) {
    const uint16_t kinds[] = {kInputMouseMove, kInputLeftDown, kInputLeftUp};
    for (int32_t i = 0; i < 3; ++i) {
      EXPECT_EQ(o[i].kind, kinds[i]);
      EXPECT_EQ(o[i].x, x);
      EXPECT_EQ(o[i].y, y);
      EXPECT_EQ(o[i].buttons, i == 1 ? 1 : 0);
      EXPECT_EQ(o[i].target, 0);
    }
  }
  static void expect_key_pair(const InputEvent* o, uint16_t vk, uint16_t scan) {
    EXPECT_EQ(o[0].kind, kInputKeyDown);
    EXPECT_EQ(o[0].vk, vk);
    EXPECT_EQ(o[0].scan, scan);
    EXPECT_EQ(o[0].character, 0x8000 | vk);
    EXPECT_EQ(o[1].kind, kInputKeyUp);
    EXPECT_EQ(o[1].vk, vk);
    EXPECT_EQ(o[1].scan, scan);
    EXPECT_EQ(o[1].character, 0);
  }
  std::vector<InputEvent> out;
  std::unique_ptr<M68TestFont> font;
  int32_t saved_kind = 0;
  uint16_t (*saved_map)() = nullptr;
};

TEST_P(M68InputTest, ClicksLandAtTheCentreOfAShownEnabledControl) {
  InputEvent o[3];
  EXPECT_EQ(m68_click_control(0x111, o, 3), 3);
  expect_click(o, 65, 25);  // (50 + 81) / 2, (20 + 31) / 2
  EXPECT_EQ(m68_find_child(kMenu, 102), kCancel);
  EXPECT_EQ(m68_find_child(kMenu, 999), 0);
  EXPECT_EQ(m68_find_child(0, 102), 0);
  // Refused: too little room, no control, hidden, disabled, no region, an empty box.
  EXPECT_EQ(m68_click_control(0x111, o, 2), 0);
  EXPECT_EQ(m68_click_control(0, o, 3), 0);
  game.window(0x120, "BUTTON", kMenu, 600, 0, 1);
  game.regions[0x120] = W16Rect{0, 0, 10, 10};
  EXPECT_EQ(m68_click_control(0x120, o, 3), 0);
  game.window(0x121, "BUTTON", kMenu, 601, 1, 0);
  game.regions[0x121] = W16Rect{0, 0, 10, 10};
  EXPECT_EQ(m68_click_control(0x121, o, 3), 0);
  game.window(0x122, "BUTTON", kMenu, 602);
  EXPECT_EQ(m68_click_control(0x122, o, 3), 0);
  game.regions[0x122] = W16Rect{5, 0, 5, 10};
  EXPECT_EQ(m68_click_control(0x122, o, 3), 0);
  game.regions[0x122] = W16Rect{-9, -4, 0, 1};
  EXPECT_EQ(m68_click_control(0x122, o, 3), 3);
  expect_click(o, -4, -1);  // truncated toward zero
  EXPECT_EQ(m68_make_key(o, 1, 13, 0x1C, 13), 0);
  ASSERT_EQ(m68_make_key(o, 2, 13, 0x1C, 13), 2);
  expect_key_pair(o, 13, 0x1C);
}

TEST_P(M68InputTest, AltOnTheActiveMapIsEatenItsReleaseOnlyWhenNoSceneTookThePress) {
  g_m68_input_map = kMap;
  game.window(kMap, "MAP");
  game.active = kMap;
  c->scene = 5;
  EXPECT_EQ(key(18), 0);
  EXPECT_EQ(m68_wants_input(edition(), &out[0]) , 0);
  InputEvent up = ev(kInputKeyUp, 18);
  EXPECT_EQ(m68_wants_input(edition(), &up), 1);
  c->scene = 2;  // the release is eaten even when the scene has gone
  EXPECT_EQ(send(up), 0);
  EXPECT_TRUE(M68InputRec::get().seen[5].empty());
  // With a scene taking input at the press, the press is eaten but leaves no mark.
  c->scene = 5;
  M68InputRec::get().wants[18] = 1;
  EXPECT_EQ(key(18), 0);
  M68InputRec::get().wants[18] = 0;
  ASSERT_EQ(send(up), 1);
  EXPECT_EQ(M68InputRec::get().seen[5].size(), 1u);  // the map scene's entry had the release
  // Another scene's event or the game's own screen's key is not kept.
  c->scene = 2;
  InputEvent f10 = ev(kInputKeyDown, 121);
  f10.target = 0;
  EXPECT_EQ(m68_input_blocked(edition(), &f10, 5), 0);
}

TEST_P(M68InputTest, TheMapsOwnMenuBarKeepsItsKeysFromTheGame) {
  g_m68_input_map = kMap;
  game.window(kMap, "MAP");
  game.active = kMap;
  game.menu_tracked = 1;
  game.menu.owner = kMap;
  for (uint16_t vk : {18, 35, 36, 37, 39, 121}) {
    const InputEvent e = ev(kInputKeyDown, vk);
    EXPECT_EQ(m68_input_blocked(edition(), &e, 2), 1) << vk;
    m68_input_reset(edition());  // a kept Alt would keep every key
  }
  const InputEvent a = ev(kInputKeyDown, 'A'), right = ev(kInputChar, 39);
  EXPECT_EQ(m68_input_blocked(edition(), &a, 5), 0);
  EXPECT_EQ(m68_input_blocked(edition(), &right, 5), 1);
  m68_input_reset(edition());
  // Its system menu tracked: only Alt on the map scene, and not while an edit control has the focus.
  game.menu.levels[0].system_menu = 1;
  const InputEvent f10 = ev(kInputKeyDown, 121), alt = ev(kInputKeyDown, 18);
  EXPECT_EQ(m68_input_blocked(edition(), &f10, 5), 0);
  EXPECT_EQ(m68_input_blocked(edition(), &alt, 4), 0);
  game.window(kEdit, "Edit", kMap);
  game.focus = kEdit;
  EXPECT_EQ(m68_input_blocked(edition(), &alt, 5), 0);
  game.focus = 0;
  EXPECT_EQ(m68_input_blocked(edition(), &alt, 5), 1);
  pres_ctl.active_kind = edition()->traits->kind == 2 ? 3 : 2;
  m68_input_reset(edition());
  EXPECT_EQ(m68_input_blocked(edition(), &alt, 5), 0);
}

TEST_P(M68InputTest, AKeyTheMapPassedAsItselfHasItsRepeatsAndReleaseFollowIt) {
  g_m68_input_map = kMap;
  c->scene = 5;
  ASSERT_EQ(key('A'), 1);
  EXPECT_EQ(s().key_route[uint8_t{'A'}], 1);
  EXPECT_EQ(key('A'), 1);  // the repeat goes to the map again
  EXPECT_EQ(M68InputRec::get().seen[5].size(), 2u);
  g_m68_input_map = 0x201;  // the map window changed: the repeat goes nowhere
  EXPECT_EQ(key('A'), 0);
  EXPECT_EQ(M68InputRec::get().seen[5].size(), 2u);
  ASSERT_EQ(send(ev(kInputKeyUp, 'A')), 1);
  EXPECT_EQ(out[0].kind, kInputKeyUp);
  EXPECT_EQ(out[0].target, 0);
  EXPECT_EQ(s().key_route[uint8_t{'A'}], 0);
  EXPECT_EQ(s().key_window[uint8_t{'A'}], 0);
}

TEST_P(M68InputTest, AnEatenKeysRepeatsAndReleaseAreEaten) {
  title();
  EXPECT_EQ(key('Q'), 0);
  EXPECT_EQ(s().key_eaten[uint8_t{'Q'}], 1);
  InputEvent up = ev(kInputKeyUp, 'Q');
  EXPECT_EQ(m68_wants_input(edition(), &up), 1);
  EXPECT_EQ(key('Q'), 0);
  EXPECT_EQ(send(up), 0);
  EXPECT_EQ(s().key_eaten[uint8_t{'Q'}], 0);
  EXPECT_EQ(m68_wants_input(edition(), &up), 0);
  // Events of the game's own screen pass unchanged; a close is passed untagged.
  InputEvent other = ev(kInputLeftDown, 0, 3, 4);
  other.target = 0;
  ASSERT_EQ(send(other), 1);
  EXPECT_EQ(out[0].x, 3);
  ASSERT_EQ(send(ev(kInputClose)), 1);
  EXPECT_EQ(out[0].kind, kInputClose);
  EXPECT_EQ(out[0].target, 0);
}

TEST_P(M68InputTest, TheTitleListSchedulesByKeysAndCapacityOneWritesNoClick) {
  title();
  c->title_highlight = 1;
  EXPECT_EQ(key(27, 1), 0);  // the further button's click needs room for three
  EXPECT_EQ(s().choice, -1);
  send(ev(kInputKeyUp, 27));
  EXPECT_EQ(key(13, 1), 0);
  EXPECT_EQ(s().choice, 1);
  EXPECT_EQ(s().trigger, 1);
  EXPECT_EQ(s().menu_kind, 1);
  EXPECT_EQ(s().window, kMenu);
  send(ev(kInputKeyUp, 13));
  EXPECT_EQ(key(40), 0);
  EXPECT_EQ(c->title_highlight, 2);
  EXPECT_EQ(s().choice, 2);
  EXPECT_EQ(s().trigger, 0);
  send(ev(kInputKeyUp, 40));
  c->title_highlight = 3;
  EXPECT_EQ(key(40), 0);
  EXPECT_EQ(c->title_highlight, 3);  // kept within the items
  send(ev(kInputKeyUp, 40));
  ASSERT_EQ(key(27), 3);
  expect_click(out.data(), 230, 160);
  EXPECT_EQ(s().choice, -1);
}

TEST_P(M68InputTest, LettersSearchOnwardWithoutStartingAgain) {
  title(" NEW\n_LOAD\n  NORTH\n EARTH\n");
  c->title_highlight = 0;
  EXPECT_EQ(key('N'), 0);
  EXPECT_EQ(c->title_highlight, 2);  // past blanks and underscores, after the current item
  EXPECT_EQ(s().choice, 2);
  send(ev(kInputKeyUp, 'N'));
  m68_input_reset(edition());
  EXPECT_EQ(key('N'), 0);  // no N lies after item 2
  EXPECT_EQ(c->title_highlight, 2);
  EXPECT_EQ(s().choice, -1);
  send(ev(kInputKeyUp, 'N'));
  EXPECT_EQ(key('L'), 0);
  EXPECT_EQ(s().choice, -1);
  send(ev(kInputKeyUp, 'L'));
  c->title_highlight = -1;
  EXPECT_EQ(key('L'), 0);
  EXPECT_EQ(s().choice, 1);
}

TEST_P(M68InputTest, APressAndReleaseChooseTheReleaseItem) {
  title();
  EXPECT_EQ(send(at_item(kInputLeftDown, 2)), 0);
  EXPECT_EQ(c->title_highlight, 2);
  InputEvent move = at_item(kInputMouseMove, 3);
  EXPECT_EQ(m68_wants_input(edition(), &move), 1);
  EXPECT_EQ(send(move), 0);
  EXPECT_EQ(c->title_highlight, 3);
  EXPECT_EQ(send(at_item(kInputLeftUp, 3)), 0);
  EXPECT_EQ(s().choice, 3);
  EXPECT_EQ(s().trigger, 1);
  EXPECT_EQ(s().press_pending, 0);
  m68_input_reset(edition());
  EXPECT_EQ(send(at_item(kInputLeftDown, 2)), 0);
  EXPECT_EQ(send(ev(kInputLeftUp, 0, 2, 2)), 0);  // outside every item
  EXPECT_EQ(s().choice, -1);
  EXPECT_EQ(s().press_item, -1);
  // A release outside the picture, or after the game's menu window changed, chooses nothing.
  EXPECT_EQ(send(at_item(kInputLeftDown, 1)), 0);
  InputEvent away = at_item(kInputLeftUp, 1);
  away.target = 0;
  EXPECT_EQ(send(away), 0);
  EXPECT_EQ(s().choice, -1);
  EXPECT_EQ(send(at_item(kInputLeftDown, 1)), 0);
  c->phase.menu_window = 0x101;
  EXPECT_EQ(send(at_item(kInputLeftUp, 1)), 0);
  EXPECT_EQ(s().choice, -1);
}

TEST_P(M68InputTest, AChoiceDuringTheIntroEscapesThenClicksItsItemThenOk) {
  title();
  c->phase.phase = 1;
  c->phase.menu_polled = 0;
  m68_schedule_choice(edition(), 2, 1);
  EXPECT_EQ(s().window, 0);
  ASSERT_EQ(poll(), 2);
  expect_key_pair(out.data(), 27, 1);
  EXPECT_EQ(poll(), 0);  // one Escape pair
  EXPECT_EQ(s().step, -1);
  c->phase.phase = 2;
  c->phase.menu_polled = 1;
  c->phase.poll_counter = 7;
  ASSERT_EQ(poll(), 3);
  expect_click(out.data(), 105, 25);  // control 502
  EXPECT_EQ(s().step, 1);
  EXPECT_EQ(poll(), 0);  // the tracker has not read the selection yet
  c->phase.selection = 2;
  EXPECT_EQ(poll(), 0);  // nor polled since
  c->phase.poll_counter = 8;
  ASSERT_EQ(poll(), 3);
  expect_click(out.data(), 130, 160);  // OK
  EXPECT_EQ(s().choice, -1);
  EXPECT_EQ(poll(), 0);
}

TEST_P(M68InputTest, ScheduledChoicesAreDroppedByTheirRules) {
  struct Case {
    const char* what;
    void (*change)(M68Core* c);
  };
  const Case cases[] = {
      {"another style", [](M68Core*) { pres_ctl.active_kind = 0; }},
      {"the game's own screen", [](M68Core* c) { c->scene = 0; }},
      {"the phase left the menu", [](M68Core* c) { c->phase.phase = 5; }},
      {"another menu window", [](M68Core* c) { c->phase.menu_window = 0x101; }},
      {"past the controls", [](M68Core* c) { c->phase.control_count = 2; }},
  };
  for (const Case& k : cases) {
    title();
    pres_ctl.active_kind = edition()->traits->kind;
    m68_schedule_choice(edition(), 3, 1);
    k.change(c);
    EXPECT_EQ(poll(), 0) << k.what;
    EXPECT_EQ(s().choice, -1) << k.what;
  }
  // The deadline: 5 seconds after scheduling.
  title();
  pres_ctl.active_kind = edition()->traits->kind;
  w16_clock_reset(0);
  m68_schedule_choice(edition(), 1, 0);
  c->phase.menu_polled = 0;
  w16_advance_clock(5000000);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(s().choice, 1);
  w16_advance_clock(1);
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(s().choice, -1);
  w16_clock_reset(0);
  // A setup choice whose step changed.
  M68MenuList list{};
  M68InputRec::get().setup_list = &list;
  c->scene = 4;
  c->phase.phase = 4;
  c->phase.menu_kind = 2;
  c->phase.setup.setup_step = 1;
  m68_schedule_choice(edition(), 1, 1);
  EXPECT_EQ(s().menu_kind, 2);
  c->phase.setup.setup_step = 2;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(s().choice, -1);
}

TEST_P(M68InputTest, InTheNationMenuItemNIsEntryNPlusOne) {
  M68MenuList list{};
  ASSERT_EQ(m68_layout(edition(), &list, font->get(), " A\n B\n C\n", 40, 40), 1);
  M68InputRec::get().setup_list = &list;
  c->scene = 4;
  c->phase.phase = 4;
  c->phase.setup.setup_step = 2;
  EXPECT_EQ(m68_menu_choice_index(edition(), 3), 4);
  c->phase.setup.setup_highlight = 1;
  EXPECT_EQ(key(13), 0);
  EXPECT_EQ(s().choice, 2);
  send(ev(kInputKeyUp, 13));
  EXPECT_EQ(key(27), 0);  // Escape there takes the first entry
  EXPECT_EQ(s().choice, 0);
  EXPECT_EQ(s().setup_step, 2);
  c->phase.setup.setup_step = 1;
  EXPECT_EQ(m68_menu_choice_index(edition(), 3), 3);
  c->scene = 2;
  c->phase.setup.setup_step = 2;
  EXPECT_EQ(m68_menu_choice_index(edition(), 3), 3);
}

TEST_P(M68InputTest, TheNameDialogTakesTheKeysAndTheirRepeatsWhileItHasTheFocus) {
  game.window(kEdit, "EDIT", kMenu, 450);
  c->scene = 4;
  c->phase.phase = 4;
  c->phase.text_input_open = 1;
  c->phase.edit_handle = static_cast<int16_t>(kEdit);
  game.focus = kEdit;
  ASSERT_EQ(key('B'), 1);
  EXPECT_EQ(out[0].target, 0);
  EXPECT_EQ(s().key_route[uint8_t{'B'}], 2);
  EXPECT_EQ(key('B'), 1);
  game.focus = 0;
  EXPECT_EQ(key('B'), 0);
  ASSERT_EQ(send(ev(kInputChar, 0, 0, 0, 'b')), 1);
  EXPECT_EQ(out[0].target, 0);
  ASSERT_EQ(send(ev(kInputKeyUp, 'B')), 1);
  c->phase.text_input_open = 0;
  EXPECT_EQ(key('C'), 0);
}

TEST_P(M68InputTest, TheStoryScenesSendOneEscapeAndTheBriefingOneEnterAfterTheFlush) {
  c->scene = 1;
  c->phase.phase = 1;
  EXPECT_EQ(key(16), 0);  // Shift alone
  ASSERT_EQ(key('A'), 2);
  expect_key_pair(out.data(), 27, 1);
  EXPECT_EQ(c->intro_skipped, 1);
  EXPECT_EQ(key('B'), 0);
  // Birth: nothing before the world is made.
  c->scene = 3;
  c->phase.phase = 3;
  EXPECT_EQ(key('C'), 0);
  c->phase.world_created = 1;
  ASSERT_EQ(key('D'), 2);
  EXPECT_EQ(c->birth_skipped, 1);
  EXPECT_EQ(key('E'), 0);
  c->phase.phase = 5;
  EXPECT_EQ(poll(), 0);
  EXPECT_EQ(s().birth_skip_sent, 0);
  // The briefing.
  c->scene = 6;
  c->phase.phase = 7;
  EXPECT_EQ(key('F'), 0);
  c->phase.key_flushed = 1;
  EXPECT_EQ(key(17), 0);
  ASSERT_EQ(key('G', 2), 2);
  expect_key_pair(out.data(), 13, 0x1C);
  EXPECT_EQ(key('H'), 0);
  c->phase.key_flushed = 0;
  poll();
  c->phase.key_flushed = 1;
  EXPECT_EQ(key('I'), 2);
}

TEST_P(M68InputTest, ScenesTakeInputInOrderAndAnotherScenesReleaseIsMarkedOutside) {
  c->scene = 5;
  M68InputRec::get().wants[7] = 1;
  M68InputRec::get().wants[12] = 1;
  InputEvent up = ev(kInputLeftUp, 0, 17, 9);
  EXPECT_EQ(m68_wants_input(edition(), &up), 1);
  ASSERT_EQ(send(up), 1);
  ASSERT_EQ(M68InputRec::get().seen[12].size(), 1u);
  EXPECT_TRUE(M68InputRec::get().seen[7].empty());
  EXPECT_EQ(M68InputRec::get().seen[12][0].target, 0);
  EXPECT_EQ(M68InputRec::get().seen[12][0].character, 1);
  // A press for a scene not shown is eaten.
  EXPECT_EQ(send(ev(kInputLeftDown, 0, 17, 9)), 0);
  EXPECT_EQ(M68InputRec::get().seen[12].size(), 1u);
  // The tracked-window scene eats keys and presses.
  M68InputRec::get().wants[7] = M68InputRec::get().wants[12] = 0;
  c->scene = 20;
  EXPECT_EQ(key('K'), 0);
  EXPECT_EQ(s().key_eaten[uint8_t{'K'}], 1);
  c->scene = 5;  // the eaten key's repeat stays eaten wherever the picture went
  EXPECT_EQ(key('K'), 0);
  EXPECT_TRUE(M68InputRec::get().seen[5].empty());
}

TEST_P(M68InputTest, AReleaseOrDragTheMapAndTheRemainingDialogsBothClaimGoesToTheShownOne) {
  M68InputRec& r = M68InputRec::get();
  c->scene = 5;
  r.wants[18] = 1;
  r.serials[5] = r.serials[18] = 7;
  EXPECT_EQ(send(ev(kInputLeftUp, 0, 30, 40)), 2);
  EXPECT_EQ(send(ev(kInputMouseMove, 0, 30, 40)), 2);
  EXPECT_EQ(r.shared, (std::vector<std::string>{"route 5", "clear 18 " + std::to_string(kInputLeftUp), "route 5",
                                                "clear 18 " + std::to_string(kInputMouseMove)}));
  EXPECT_TRUE(r.seen[18].empty());
  c->scene = 18;
  rec().box = 1;  // the remaining dialogs take presses beside their own box
  c->dialog_replica_canvas = &canvases[18];
  r.wants[5] = 1;
  r.shared.clear();
  EXPECT_EQ(send(ev(kInputRightUp, 0, 30, 40)), 2);
  EXPECT_EQ(r.shared, (std::vector<std::string>{"route 18", "clear 5 " + std::to_string(kInputRightUp)}));
  // Another serial, a press the targets do not claim or a release from outside goes the usual way.
  r.shared.clear();
  r.serials[5] = 8;
  EXPECT_EQ(send(ev(kInputLeftUp, 0, 30, 40)), 1);
  r.serials[5] = 7;
  EXPECT_EQ(send(ev(kInputLeftDown, 0, 30, 40)), 1);
  InputEvent outside = ev(kInputLeftUp, 0, 30, 40);
  outside.character = 1;
  send(outside);
  EXPECT_TRUE(r.shared.empty());
  EXPECT_EQ(r.seen[18].size(), 3u);
  c->dialog_replica_canvas = nullptr;
}

TEST_P(M68InputTest, ResetClearsTheMemoriesAndTheChoice) {
  title();
  key('Z');
  send(at_item(kInputLeftDown, 1));
  m68_schedule_choice(edition(), 2, 1);
  m68_reset(edition());
  EXPECT_EQ(s().key_eaten[uint8_t{'Z'}], 0);
  EXPECT_EQ(s().press_pending, 0);
  EXPECT_EQ(s().press_item, -1);
  EXPECT_EQ(s().choice, -1);
  EXPECT_EQ(s().setup_step, -1);
}

INSTANTIATE_TEST_SUITE_P(Editions, M68InputTest, ::testing::Values(kM68EditionAmiga, kM68EditionAtariSt),
                         m68_edition_name);

}  // namespace
