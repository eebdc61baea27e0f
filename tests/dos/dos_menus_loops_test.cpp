// The menu-bar and box module over w16's own modal loops: ops slot 18 while a real menu is tracked
// (each open popup level without its open cover as the popup and its two shadows, only as many whole
// levels as the capacity holds), and a real message box shown, covered, boxed and hidden.
#include <gtest/gtest.h>

#include <vector>

#include "dos/dos_module_parts.h"
#include "dos/menus/dos_boxes.h"
#include "dos/menus/dos_covers.h"
#include "present/core_events.h"
#include "w16/user/w16_msgbox.h"
#include "w16/user/w16_window.h"
#include "dos_engine_fixture.h"
#include "support/host_input_double.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_menu_fixture.h"
#include "w16/user/w16_observer_queries.h"

namespace {

constexpr uint16_t kDdVkAlt = 0x12, kDdVkRight = 0x27;

// Drives w16's real menu and message box loops from queued input. The base fixture is set up first
// and the input state reset, so that the class, its menu and the window are made on a fresh
// session.
class DosPreskinLoops : public W16MenuFixture {
 protected:
  void SetUp() override {
    W16MenuFixture::SetUp();
    w16_input_reset(kW16TimingClassic);
    // More is the first entry of the File popup, so opening File from the keyboard leaves it
    // selected and one press of Right opens the second level.
    use_menus({{1, ne_menu_resource({{0, 0, "&File", {{kW16MfPopup, 0, "&More", {{0, 111, "&Alpha"}}},
                                                      {0, 102, "&Save"}}},
                                     {0, 300, "&Help"}})}});
    register_class({.name = "Main", .menu_name = 1});
    window_ = create("Main", "Game", kWsOverlappedWindow | kWsVisible, 20, 20, 400, 300);
    ASSERT_NE(window_, 0);
  }
  void run(const std::vector<InputEvent>& events) {
    for (const InputEvent& e : events) input_.ring.push_back(e);
    run_game_loop(input_);
  }
  // The character goes with the key-down only. The release carries none, so a mnemonic is offered
  // to the menu once per press.
  static std::vector<InputEvent> press(uint16_t vk, uint16_t scan, uint16_t c = 0) {
    return {input_key(kInputKeyDown, vk, scan, c), input_key(kInputKeyUp, vk, scan)};
  }
  DosTestEngine engine{0};
  HostInputDouble input_;
  uint16_t window_ = 0;
};

TEST_F(DosPreskinLoops, TwoOpenLevelsAndACapacityOfFiveGiveOneLevel) {
  W16MenuState seen{};
  std::vector<Rect> five, eight, covered;
  int32_t ticks = 0;
  script(window_, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kWmTimer) return std::nullopt;
    // The third tick leaves the loop time to take the queued keys before the look. Past 200 ticks
    // the branch runs at every tick and lets the capture go again, so a menu that never opened
    // cannot hang the test.
    if (++ticks == 3 || ticks > 200) {
      w16_menu_state(&seen);
      Rect r[9] = {};
      // Three rectangles make one level: a capacity of 5 holds one whole level and returns 3, a
      // capacity of 8 holds two and returns 6. The rest of the capacity stays unused.
      five.assign(r, r + dos_preskin_dropdowns(engine, r, 5));
      eight.assign(r, r + dos_preskin_dropdowns(engine, r, 8));
      engine->covers.slots[0] = DosCover{1, 0, 1, 1, 0, 0, 0, 10, 10};  // level 1 has its open cover
      covered.assign(r, r + dos_preskin_dropdowns(engine, r, 8));
      engine->covers.slots[0] = DosCover{};
      // Losing the capture ends the menu's tracking, which lets the run of the game loop finish.
      // All figures must be taken before this.
      ReleaseCapture();
    }
    return std::nullopt;
  });
  SetTimer(window_, 1, 20, 0);
  // The order matters: Alt and F open File, and Right then has an open popup to work in.
  std::vector<InputEvent> events{input_key(kInputKeyDown, kDdVkAlt, 0x38)};
  for (const InputEvent& e : press('F', 0x21, 0x8000 | 'f')) events.push_back(e);
  events.push_back(input_key(kInputKeyUp, kDdVkAlt, 0x38));
  for (const InputEvent& e : press(kDdVkRight, 0x4D)) events.push_back(e);
  run(events);
  ASSERT_EQ(seen.open_count, 2) << "File and its More popup";
  const W16Rect& one = seen.levels[1].level_rect;
  const W16Rect& two = seen.levels[2].level_rect;
  ASSERT_EQ(five.size(), 3u) << "a level's three rectangles only whole";
  EXPECT_EQ((std::vector<int32_t>{five[0].x0, five[0].y0, five[0].x1, five[0].y1}),
            (std::vector<int32_t>{one.left, one.top, one.right, one.bottom}));
  // The shadows are two pixels wide and set off by two. The right strip runs down to bottom + 2
  // and so owns the corner, while the bottom strip stops at the popup's right edge, so the two
  // never overlap.
  EXPECT_EQ((std::vector<int32_t>{five[1].x0, five[1].y0, five[1].x1, five[1].y1}),
            (std::vector<int32_t>{one.right, one.top + 2, one.right + 2, one.bottom + 2}));
  EXPECT_EQ((std::vector<int32_t>{five[2].x0, five[2].y0, five[2].x1, five[2].y1}),
            (std::vector<int32_t>{one.left + 2, one.bottom, one.right, one.bottom + 2}));
  ASSERT_EQ(eight.size(), 6u);
  EXPECT_EQ(eight[3].x0, two.left);
  ASSERT_EQ(covered.size(), 3u) << "a level under its open cover is left out";
  EXPECT_EQ(covered[0].x0, two.left);
  KillTimer(window_, 1);
}

TEST_F(DosPreskinLoops, ARealMessageBoxShownIsCoveredAndBoxedFromItsContentAndHiddenClosesBoth) {
  engine->frame.screen_drawn = 1;  // the host frame with the DOS overlays
  uint16_t seen = 0;
  // The figures start at -1, which no expectation below accepts, so a callback that never met the
  // box cannot pass.
  int32_t cover_opens = -1, box_items = -1, box_kind = -1, box_layer = -1, closes = -1;
  bool box_gone = false;
  script(window_, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kWmTimer) return std::nullopt;
    // MessageBox gives no handle while it runs, so the timer looks for the box by its class among
    // the top-level windows. Once seen is set, later ticks do nothing.
    W16WindowRef tops[32];
    const int32_t n = w16_top_level_list(tops, 32);
    uint16_t box = 0;
    for (int32_t i = 0; i < n && box == 0; ++i)
      if (w16_class_is(tops[i].handle, "#MsgBox")) box = tops[i].handle;
    if (box == 0 || seen != 0) return std::nullopt;
    seen = box;
    WindowEvent ev{};
    ev.kind = kWinEvShown;
    ev.handle = box;
    dos_preskin_message(engine, &ev);
    cover_opens = static_cast<int32_t>(engine->covers.drawn);
    // The record's figures are copied here because the hidden event below closes the box, after
    // which the pointer must not be used.
    if (const DosBoxRecord* b = dos_preskin_box_of(engine, box)) {
      box_items = b->content.item_count;
      box_kind = b->content.kind;
      box_layer = b->layer;
    }
    ev.kind = kWinEvHidden;
    dos_preskin_message(engine, &ev);
    closes = static_cast<int32_t>(engine->covers.closes);
    box_gone = dos_preskin_box_of(engine, box) == nullptr;
    // No input answers the box. Destroying it is what lets the MessageBox call below return.
    DestroyWindow(box);
    return std::nullopt;
  });
  SetTimer(window_, 1, 20, 0);
  MessageBox(window_, far_string("Save the game first?"), far_string("Qorvania"), 4);
  KillTimer(window_, 1);
  ASSERT_NE(seen, 0) << "the box was looked at inside its loop";
  EXPECT_EQ(cover_opens, 1);
  EXPECT_EQ(box_kind, 2);
  EXPECT_EQ(box_items, 2) << "Yes and No";
  EXPECT_EQ(box_layer, 2) << "placed over its window on the host frame";
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(box_gone);
  EXPECT_EQ(engine->boxes.stats.a_sets, 1);
  EXPECT_EQ(engine->boxes.stats.abox_id, seen);
  dos_preskin_reset(engine);
}

}  // namespace
