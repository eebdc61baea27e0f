// The input translator: host chords, held-back modifiers, the made-up Shift-ups of the keypad,
// swallowing, focus and capture loss, mouse mapping and releases, the wheel, and the code page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_cp1252.h"
#include "host/host_input.h"
#include "host/host_translate.h"
#include "support/host_input_scene.h"

namespace {
constexpr uint16_t kShift = 16, kCtrl = 17, kAlt = 18;

// Feeds key records one batch each and gathers every event and the actions.
struct Keys {
  std::vector<InputEvent> events;
  std::vector<int32_t> actions;
  std::vector<int32_t> steps;
  void feed(const HostKeyRecord& k) {
    InputBatch b;
    host_key_input(k, &b);
    events.insert(events.end(), b.events, b.events + b.count);
    actions.push_back(b.action);
    steps.push_back(b.steps);
  }
  int32_t action_count() const {
    int32_t n = 0;
    for (int32_t a : actions) n += a != 0;
    return n;
  }
  int32_t first_action() const {
    for (int32_t a : actions) {
      if (a != 0) return a;
    }
    return 0;
  }
};

std::string describe(const InputEvent& e) {
  return std::to_string(e.kind) + ":" + std::to_string(e.vk);
}
std::vector<std::string> describe(const std::vector<InputEvent>& events) {
  std::vector<std::string> out;
  for (const InputEvent& e : events) out.push_back(describe(e));
  return out;
}
}  // namespace

// Ctrl+Shift+key chords become host actions; the modifiers were held back, are consumed and
// their ups are dropped, so the game sees nothing. The editing block's Insert is no chord key.
TEST(HostTranslate, ChordsGiveActionsAndNoKeyEvents) {
  struct Case {
    const char* name;
    uint16_t vk, scan;
    int32_t action;
  };
  for (const Case& c : {Case{"keypad plus", 107, 0x4E, kHostActionZoomIn}, Case{"plus", 187, 0x0D, kHostActionZoomIn},
                        Case{"keypad minus", 109, 0x4A, kHostActionZoomOut},
                        Case{"minus", 189, 0x0C, kHostActionZoomOut},
                        Case{"backspace", 8, 0x0E, kHostActionNextStyle}, Case{"home", 36, 0x47, kHostActionZoomNormal},
                        Case{"zero", 48, 0x0B, kHostActionZoomNormal},
                        Case{"keypad zero", 96, 0x52, kHostActionZoomNormal},
                        Case{"keypad insert", 45, 0x52, kHostActionZoomNormal}}) {
    HostInputScene scene;
    Keys k;
    k.feed(key_down(kCtrl, 0x1D, kHostModCtrl));
    k.feed(key_down(kShift, 0x2A, kHostModCtrl | kHostModShift));
    k.feed(key_down(c.vk, c.scan, kHostModCtrl | kHostModShift));
    k.feed(key_down(c.vk, c.scan, kHostModCtrl | kHostModShift, 0, 1));  // auto-repeat
    k.feed(key_up(c.vk, c.scan));
    k.feed(key_up(kShift, 0x2A));
    k.feed(key_up(kCtrl, 0x1D));
    EXPECT_TRUE(k.events.empty()) << c.name;
    EXPECT_EQ(k.action_count(), 1) << c.name;
    EXPECT_EQ(k.actions[2], c.action) << c.name;
    EXPECT_EQ(k.steps[2], 1) << c.name;
    EXPECT_EQ(host_key_held(kCtrl) + host_key_held(kShift) + host_key_held(c.vk), 0) << c.name;
  }
  HostInputScene scene;
  Keys k;
  k.feed(key_down(kCtrl, 0x1D, kHostModCtrl));
  k.feed(key_down(kShift, 0x2A, kHostModCtrl | kHostModShift));
  k.feed(key_down(45, 0x152, kHostModCtrl | kHostModShift));
  EXPECT_EQ(k.action_count(), 0);
  EXPECT_EQ(describe(k.events), (std::vector<std::string>{"1:17", "1:16", "1:45"}));
}

// A modifier alone reaches the game when it is released or another key comes; in order.
TEST(HostTranslate, HeldBackModifiersReachTheGameInOrder) {
  HostInputScene scene;
  InputBatch b;
  host_key_input(key_down(kShift, 0x2A, kHostModShift), &b);
  EXPECT_EQ(b.count, 0);
  // The game has not seen Shift go down yet: a move meanwhile carries no Shift bit.
  host_mouse_event(kInputMouseMove, 10, 10, 4 | 1, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].buttons, 1);
  host_key_input(key_up(kShift, 0x2A), &b);
  EXPECT_EQ(describe(std::vector<InputEvent>(b.events, b.events + b.count)),
            (std::vector<std::string>{"1:16", "2:16"}));
  EXPECT_EQ(b.events[1].scan, 0x2A);

  host_key_input(key_down(kShift, 0x2A, kHostModShift), &b);
  host_key_input(key_down('A', 0x1E, kHostModShift, 0x8041), &b);
  ASSERT_EQ(b.count, 2);
  EXPECT_EQ(describe(b.events[0]), "1:16");
  EXPECT_EQ(describe(b.events[1]), "1:65");
  EXPECT_EQ(b.events[1].character, 0x8041);
  EXPECT_EQ(host_key_held(kShift), 1);
  EXPECT_EQ(host_key_held('A'), 1);
  host_key_input(key_up(kShift, 0x2A), &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(describe(b.events[0]), "2:16");
  EXPECT_EQ(host_key_held(kShift), 0);
}

// With NumLock on the system lifts Shift around a keypad key: its made-up Shift-up waits and is
// dropped for the chord, so Ctrl+Shift+keypad 0 still resets the zoom. Without a keypad key
// following, the waiting Shift-up is released at the next event.
TEST(HostTranslate, NumLockShiftUpDoesNotBreakTheNormalZoomChord) {
  {
    HostInputScene scene;
    Keys k;
    k.feed(key_down(kCtrl, 0x1D, kHostModCtrl));
    k.feed(key_down(kShift, 0x2A, kHostModCtrl | kHostModShift));
    k.feed(key_up(kShift, 0x2A, 1));
    k.feed(key_down(45, 0x52, kHostModCtrl));
    k.feed(key_up(45, 0x52));
    k.feed(key_down(kShift, 0x2A, kHostModCtrl | kHostModShift));
    k.feed(key_up(kShift, 0x2A));
    k.feed(key_up(kCtrl, 0x1D));
    EXPECT_TRUE(k.events.empty()) << ::testing::PrintToString(describe(k.events));
    EXPECT_EQ(k.actions[3], kHostActionZoomNormal);
    EXPECT_EQ(k.action_count(), 1);
  }
  {
    HostInputScene scene;
    Keys k;
    k.feed(key_down(kCtrl, 0x1D, kHostModCtrl));
    k.feed(key_down(kShift, 0x2A, kHostModCtrl | kHostModShift));
    k.feed(key_up(kShift, 0x2A, 1));
    EXPECT_TRUE(k.events.empty());
    k.feed(key_down('B', 0x30, kHostModCtrl));
    EXPECT_EQ(describe(k.events), (std::vector<std::string>{"1:17", "1:16", "2:16", "1:66"}));
  }
}

// The synthetic-Shift test looks at the next queued key message: a non-extended keypad digit or
// point with the same time marks the Shift message as the system's own.
TEST(HostTranslate, FakeShiftTestReadsTheQueuedKeypadKey) {
  struct Case {
    const char* name;
    uint16_t vk;
    uint32_t key_data;
    bool queued;
    uint32_t message, next_data, next_time;
    int32_t expected;
  };
  const uint32_t kKeypad0 = 0x52u << 16, kExtendedInsert = (0x152u << 16), kLetter = 0x1Eu << 16;
  for (const Case& c : {
           Case{"keypad 0, same time", kShift, 0x2Au << 16, true, 0x100, kKeypad0, 500, 1},
           Case{"keypad up message", kShift, 0x2Au << 16, true, 0x101, 0x47u << 16, 500, 1},
           Case{"system key-down", kShift, 0x2Au << 16, true, 0x104, 0x53u << 16, 500, 1},
           Case{"later message", kShift, 0x2Au << 16, true, 0x100, kKeypad0, 501, 0},
           Case{"extended insert", kShift, 0x2Au << 16, true, 0x100, kExtendedInsert, 500, 0},
           Case{"a letter", kShift, 0x2Au << 16, true, 0x100, kLetter, 500, 0},
           Case{"scan 74 (keypad minus)", kShift, 0x2Au << 16, true, 0x100, 74u << 16, 500, 0},
           Case{"a character message", kShift, 0x2Au << 16, true, 0x102, kKeypad0, 500, 0},
           Case{"nothing queued", kShift, 0x2Au << 16, false, 0, 0, 0, 0},
           Case{"not Shift", kCtrl, 0x1Du << 16, true, 0x100, kKeypad0, 500, 0},
           Case{"bit 25", 'A', (1u << 25) | (0x1Eu << 16), false, 0, 0, 0, 1},
       }) {
    HostInputScene scene;
    scene.message_time = 500;
    if (c.queued) scene.queued_keys.push_back(HostQueuedKey{c.message, c.next_data, c.next_time});
    EXPECT_EQ(host_fake_shift_test(c.vk, c.key_data, 1), c.expected) << c.name;
  }
  HostInputScene scene;
  scene.message_time = 500;
  scene.queued_keys.push_back(HostQueuedKey{0x100, kKeypad0, 500});
  EXPECT_EQ(host_fake_shift_test(kShift, 0x2Au << 16, 0), 0) << "without check";
}

// Alt+Enter toggles full screen once however long it is held, Alt+F4 asks to exit; neither Alt
// nor the chord key reaches the game.
TEST(HostTranslate, AltChordsActOnceAndHideAlt) {
  for (uint16_t vk : {uint16_t{13}, uint16_t{115}}) {
    HostInputScene scene;
    Keys k;
    k.feed(key_down(kAlt, 0x38, kHostModAlt));
    k.feed(key_down(vk, 0x1C, kHostModAlt));
    k.feed(key_down(vk, 0x1C, kHostModAlt, 0, 1));
    k.feed(key_down(vk, 0x1C, kHostModAlt, 0, 1));
    k.feed(key_up(vk, 0x1C));
    k.feed(key_up(kAlt, 0x38));
    EXPECT_TRUE(k.events.empty()) << vk;
    EXPECT_EQ(k.action_count(), 1) << vk;
    EXPECT_EQ(k.first_action(), vk == 13 ? kHostActionFullScreen : kHostActionExit);
  }
}

// Losing the focus releases every key the game sees down; with Alt down the game first sees
// Tab, as when the user switched away.
TEST(HostTranslate, FocusLossWithAltHeldSendsTabThenTheUps) {
  HostInputScene scene;
  InputBatch b;
  host_key_input(key_down(kAlt, 0x38, kHostModAlt), &b);
  host_key_input(key_down('X', 0x2D, kHostModAlt), &b);
  ASSERT_EQ(b.count, 2);  // Alt is now held by the game
  host_key_input(key_down(kCtrl, 0x1D, kHostModCtrl | kHostModAlt), &b);
  host_release_all_keys(&b);
  std::vector<InputEvent> events(b.events, b.events + b.count);
  EXPECT_EQ(describe(events), (std::vector<std::string>{"1:9", "2:9", "2:17", "2:18", "2:88"}));
  EXPECT_EQ(events[0].scan, 15);
  EXPECT_EQ(events[1].scan, 15);
  EXPECT_EQ(events[3].scan, 0x38);
  for (int32_t vk : {9, 17, 18, 88}) EXPECT_EQ(host_key_held(vk), 0) << vk;

  host_release_all_keys(&b);
  EXPECT_EQ(b.count, 0) << "nothing is down any more";
}

// Input the active presentation takes itself is swallowed, down and up alike, even when it stops
// taking input in between; a delivered key's up goes to the receiver of its down.
TEST(HostTranslate, SwallowedKeysAndReceiversStayPaired) {
  HostInputScene scene;
  InputBatch b;
  scene.wants_input = 1;
  host_key_input(key_down('Q', 0x10, 0, 0x8071), &b);
  EXPECT_EQ(b.count, 0);
  host_char_input('q', 0x10, &b);
  EXPECT_EQ(b.count, 0);
  scene.wants_input = 0;
  host_char_input('q', 0x10, &b);
  EXPECT_EQ(b.count, 0) << "the character of a swallowed key";
  host_key_input(key_up('Q', 0x10), &b);
  EXPECT_EQ(b.count, 0);
  host_char_input('q', 0x10, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].kind, kInputChar);
  EXPECT_EQ(b.events[0].character, 'q');

  scene.screen_kind = 2;
  host_key_input(key_down('W', 0x11), &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].target, 2);
  scene.screen_kind = 5;
  host_key_input(key_up('W', 0x11), &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].target, 2);
  host_key_input(key_down('W', 0x11), &b);
  EXPECT_EQ(b.events[0].target, 5);
}

// A press off the game picture sends nothing but takes the capture; its release frees it. A
// press on it is converted and drives the moves until its release.
TEST(HostTranslate, PressesOutsideThePictureAreSwallowed) {
  HostInputScene scene;
  scene.picture_x = 80;
  scene.picture_y = 60;
  InputBatch b;
  host_mouse_event(kInputLeftDown, 10, 10, 1, &b);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.capture, 1);
  host_mouse_event(kInputLeftUp, 100, 100, 0, &b);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.capture, 2);

  host_mouse_event(kInputRightDown, 100, 70, 2 | 8, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.capture, 1);
  EXPECT_EQ(b.events[0].x, 20);
  EXPECT_EQ(b.events[0].y, 10);
  EXPECT_EQ(b.events[0].buttons, 10);
  host_mouse_event(kInputMouseMove, 5, 5, 2, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].x, 0) << "clamped to the picture";
  host_mouse_event(kInputRightUp, 110, 90, 0, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].kind, kInputRightUp);
  EXPECT_EQ(b.events[0].x, 30);
  EXPECT_EQ(b.capture, 2);
}

// A press on the zoom layer's map or region belongs to it: target 3 with the map point, target 4
// with the region point, until the release; a right press on a region is swallowed.
TEST(HostTranslate, PointMapperTakesPressesOnTheZoomLayer) {
  HostInputScene scene;
  scene.use_mapper();
  InputBatch b;
  scene.mapper = HostMapperResult{1, 1234, 567, 0, 0};
  host_mouse_event(kInputLeftDown, 50, 50, 1, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].target, 3);
  EXPECT_EQ(b.events[0].x, 1234);
  scene.mapper = HostMapperResult{-1, 0, 0, 0, 0};
  host_mouse_event(kInputLeftUp, 60, 40, 0, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].target, 0) << "the mapper let go of the point";
  EXPECT_EQ(b.events[0].x, 60);

  scene.mapper = HostMapperResult{3, 0, 0, 7, 9};
  host_mouse_event(kInputLeftDown, 50, 50, 1, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].target, 4);
  EXPECT_EQ(b.events[0].y, 9);
  host_mouse_event(kInputLeftUp, 300, 300, 0, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].target, 4);
  EXPECT_EQ(b.events[0].x, 7);

  host_mouse_event(kInputRightDown, 50, 50, 2, &b);
  EXPECT_EQ(b.count, 0);
  EXPECT_EQ(b.capture, 1);
}

// A style change while a button is down releases it with made-up releases (character 1): no
// position for the game and the map (targets 0 and 3), the region point for target 4; the
// physical release is then dropped. A capture loss keeps the positions.
TEST(HostTranslate, StyleChangeMidPressReleasesTheButtons) {
  struct Case {
    const char* name;
    HostMapperResult mapper;
    uint8_t target;
    int16_t x, y;
  };
  for (const Case& c : {Case{"game", {-1, 0, 0, 0, 0}, 0, -1, -1}, Case{"map", {1, 400, 300, 0, 0}, 3, -1, -1},
                        Case{"region", {3, 0, 0, 12, 34}, 4, 12, 34}}) {
    HostInputScene scene;
    scene.use_mapper();
    scene.mapper = c.mapper;
    InputBatch b;
    host_mouse_event(kInputLeftDown, 20, 30, 1, &b);
    ASSERT_EQ(b.count, 1) << c.name;
    scene.active_kind = 2;
    host_mouse_event(kInputMouseMove, 25, 30, 1, &b);
    ASSERT_GE(b.count, 1) << c.name;
    EXPECT_EQ(b.events[0].kind, kInputLeftUp) << c.name;
    EXPECT_EQ(b.events[0].character, 1) << c.name;
    EXPECT_EQ(b.events[0].target, c.target) << c.name;
    EXPECT_EQ(b.events[0].x, c.x) << c.name;
    EXPECT_EQ(b.events[0].y, c.y) << c.name;
    host_mouse_event(kInputLeftUp, 25, 30, 0, &b);
    EXPECT_EQ(b.count, 0) << c.name;
    EXPECT_EQ(b.capture, 2) << c.name;
  }
  HostInputScene scene;
  InputBatch b;
  host_mouse_event(kInputLeftDown, 20, 30, 1, &b);
  host_mouse_event(kInputRightDown, 40, 50, 3, &b);
  host_mouse_event(kInputMouseMove, 44, 55, 3, &b);
  host_release_buttons(&b);
  ASSERT_EQ(b.count, 2);
  EXPECT_EQ(b.events[0].kind, kInputLeftUp);
  EXPECT_EQ(b.events[0].buttons, 2) << "the right button is still down";
  EXPECT_EQ(b.events[0].x, 44) << "the left press follows the active button's moves";
  EXPECT_EQ(b.events[1].kind, kInputRightUp);
  EXPECT_EQ(b.events[1].buttons, 0);
  EXPECT_EQ(b.events[1].x, 40) << "where the right button was last seen";
  EXPECT_EQ(b.events[1].y, 50);
}

// A capture loss releases each button once: the physical releases that come later are dropped
// (the capture is still let go), a move meanwhile shows no button down, and the next press and
// release are the game's again.
TEST(HostTranslate, CaptureLossReleasesEachButtonOnce) {
  HostInputScene scene;
  std::vector<InputEvent> events;
  InputBatch b;
  auto run = [&](auto&& step) {
    step();
    events.insert(events.end(), b.events, b.events + b.count);
  };
  run([&] { host_mouse_event(kInputLeftDown, 20, 30, 1, &b); });
  run([&] { host_mouse_event(kInputRightDown, 40, 50, 3, &b); });
  run([&] { host_release_buttons(&b); });
  run([&] { host_mouse_event(kInputMouseMove, 60, 70, 3, &b); });
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].buttons, 0) << "the game has had both releases";
  run([&] { host_mouse_event(kInputLeftUp, 60, 70, 2, &b); });
  run([&] { host_mouse_event(kInputRightUp, 60, 70, 0, &b); });
  EXPECT_EQ(b.capture, 2);
  auto count = [&](uint16_t kind) {
    int32_t n = 0;
    for (const InputEvent& e : events) n += e.kind == kind;
    return n;
  };
  EXPECT_EQ(count(kInputLeftUp), 1);
  EXPECT_EQ(count(kInputRightUp), 1);
  run([&] { host_mouse_event(kInputLeftDown, 20, 30, 1, &b); });
  run([&] { host_mouse_event(kInputLeftUp, 20, 30, 0, &b); });
  EXPECT_EQ(count(kInputLeftDown), 2);
  EXPECT_EQ(count(kInputLeftUp), 2);
}

// A press in a magnified popup keeps its mapping until the release, also outside the popup; while
// the magnified window is dragged the point keeps the press's offset.
TEST(HostTranslate, PopupPressesKeepTheirMapping) {
  HostInputScene scene;
  scene.popup = true;
  scene.popup_left = 100;
  scene.popup_top = 100;
  scene.popup_right = 300;
  scene.popup_bottom = 300;
  InputBatch b;
  host_mouse_event(kInputLeftDown, 200, 160, 1, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].x, 100);
  EXPECT_EQ(b.events[0].y, 80);
  scene.mag_tracking = 1;
  host_mouse_event(kInputMouseMove, 400, 400, 1, &b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].x, 300);
  EXPECT_EQ(b.events[0].y, 320);
  scene.mag_tracking = 0;
  host_mouse_event(kInputLeftUp, 220, 240, 0, &b);
  EXPECT_EQ(b.events[0].x, 110);
  EXPECT_EQ(b.events[0].y, 120);
  host_mouse_event(kInputMouseMove, 400, 400, 0, &b);
  EXPECT_EQ(b.events[0].x, 400) << "no press: outside the popup nothing is mapped";
}

// The wheel zooms only over the map, in whole notches of 120 that may add up from small ones.
TEST(HostTranslate, WheelTurnsIntoZoomSteps) {
  HostInputScene scene;
  scene.on_map = 1;
  InputBatch b;
  for (int32_t i = 0; i < 5; ++i) {
    host_wheel_input(10, 20, 20, &b);
    EXPECT_EQ(b.action, kHostActionNone) << i;
  }
  host_wheel_input(10, 20, 20, &b);
  EXPECT_EQ(b.action, kHostActionZoomIn);
  EXPECT_EQ(b.steps, 1);
  EXPECT_EQ(b.anchored, 1);
  EXPECT_EQ(b.anchor_x, 10);
  EXPECT_EQ(b.anchor_y, 20);
  host_wheel_input(30, 40, -240, &b);
  EXPECT_EQ(b.action, kHostActionZoomOut);
  EXPECT_EQ(b.steps, 2);
  // A step keeps what is left of the turn: 140 steps once, 100 more makes the next notch.
  host_wheel_input(10, 20, 140, &b);
  EXPECT_EQ(b.steps, 1);
  host_wheel_input(10, 20, 100, &b);
  EXPECT_EQ(b.action, kHostActionZoomIn);
  EXPECT_EQ(b.steps, 1);

  host_wheel_input(10, 20, 100, &b);
  scene.on_map = 0;
  host_wheel_input(10, 20, 100, &b);
  EXPECT_EQ(b.action, kHostActionNone);
  scene.on_map = 1;
  host_wheel_input(10, 20, 100, &b);
  EXPECT_EQ(b.action, kHostActionNone) << "leaving the map forgot the remainder";

  host_set_wheel_zoom(0);
  host_wheel_message(10, 20, 20);
  host_set_wheel_zoom(1);
  host_wheel_input(10, 20, 20, &b);
  EXPECT_EQ(b.action, kHostActionNone) << "wheel zoom off reset the remainder";
}

// A key-down message: mods from the system's key state and the Alt context bit, the character the
// system typed converted to the code page; a character without a byte is only counted.
TEST(HostTranslate, KeyDownMessageReadsModsAndItsCharacter) {
  HostInputScene scene;
  scene.next_char = 0x00E9;
  host_key_down(0x100, 'E', (0x12 << 16) | 1);
  InputEvent e;
  ASSERT_EQ(host_event_ring_take(&e), 1);
  EXPECT_EQ(e.kind, kInputKeyDown);
  EXPECT_EQ(e.vk, 'E');
  EXPECT_EQ(e.scan, 0x12);
  EXPECT_EQ(e.character, 0x80E9);

  const uint32_t unmapped = host_unmapped_chars();
  scene.next_char = 0x0100;
  host_key_down(0x100, 'R', 0x13 << 16);
  ASSERT_EQ(host_event_ring_take(&e), 1);
  EXPECT_EQ(e.character, 0);
  EXPECT_EQ(host_unmapped_chars(), unmapped + 1);

  // Alt comes as a system key with the context bit; Ctrl and Shift from the key state make a chord.
  scene.next_char = -1;
  scene.keys_down[kCtrl] = 1;
  scene.keys_down[kShift] = 1;
  host_key_down(0x100, 8, 0x0E << 16);
  EXPECT_EQ(host_event_ring_count(), 0);
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"present", "choose -1", "refresh", "style 0"}));
  scene.calls.clear();
  host_key_down(0x104, 13, (0x1C << 16) | (1 << 29));
  EXPECT_EQ(scene.calls, (std::vector<std::string>{"toggle", "save"}));
}

// The mouse message's packed point is signed client pixels; a wheel or close goes through too.
TEST(HostTranslate, MouseMessagesMapToKinds) {
  HostInputScene scene;
  struct Case {
    uint32_t message;
    uint32_t flags;
    uint16_t kind;
  };
  for (const Case& c : {Case{0x200, 0, kInputMouseMove}, Case{0x201, 1, kInputLeftDown}, Case{0x202, 0, kInputLeftUp},
                        Case{0x204, 2, kInputRightDown}, Case{0x205, 0, kInputRightUp}}) {
    host_mouse_input(c.message, c.flags, (30u << 16) | 20u);
    InputEvent e;
    ASSERT_EQ(host_event_ring_take(&e), 1) << c.message;
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.x, 20);
    EXPECT_EQ(e.y, 30);
  }
  InputBatch b;
  scene.screen_kind = 4;
  host_close_input(&b);
  ASSERT_EQ(b.count, 1);
  EXPECT_EQ(b.events[0].kind, kInputClose);
  EXPECT_EQ(b.events[0].target, 4);
}

TEST(HostCp1252, UnitsToBytes) {
  struct Case {
    uint32_t unit;
    int32_t byte;
  };
  for (const Case& c : {Case{0x20AC, 0x80}, Case{0x0100, -1}, Case{0, -1}, Case{0x10000, -1}, Case{'A', 'A'},
                        Case{0x7F, 0x7F}, Case{0x00A0, 0xA0}, Case{0x00FF, 0xFF}, Case{0x2122, 0x99}, Case{0x0178, 0x9F},
                        Case{0x0081, 0x81}, Case{0x0080, -1}, Case{0x0099, -1}, Case{0xD800, -1}, Case{0xFFFF, -1}}) {
    EXPECT_EQ(host_char_to_cp1252(c.unit), c.byte) << std::hex << c.unit;
  }
}
