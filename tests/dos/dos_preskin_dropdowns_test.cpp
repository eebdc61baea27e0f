// Ops slot 18 while w16 tracks a real menu: each open popup level without its open cover as the
// popup and its two shadows, only as many whole levels as the capacity holds.
#include <gtest/gtest.h>

#include <vector>

#include "dos/dos_module_parts.h"
#include "dos/menus/dos_covers.h"
#include "dos_engine_fixture.h"
#include "support/host_input_double.h"
#include "w16/user/w16_input.h"
#include "w16/user/w16_menu_fixture.h"
#include "w16/user/w16_observer_queries.h"

namespace {

// Opens a nested menu with scripted keys and samples dos_preskin_dropdowns while the menu is still
// being tracked. SetUp builds the menu and its window, and run() queues the input before starting
// the game loop. The script's timer handler then records the menu state and three rectangle lists,
// and releases the capture. The expectations run after the loop has returned, on those recorded
// copies.
constexpr uint16_t kDdVkAlt = 0x12, kDdVkRight = 0x27;

class DosPreskinDropdowns : public W16MenuFixture {
 protected:
  void SetUp() override {
    W16MenuFixture::SetUp();
    w16_input_reset(kW16TimingClassic);
    // More is the first item of File, so Alt+F followed by Right opens it as a second level.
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
  static std::vector<InputEvent> press(uint16_t vk, uint16_t scan, uint16_t c = 0) {
    return {input_key(kInputKeyDown, vk, scan, c), input_key(kInputKeyUp, vk, scan)};
  }
  DosTestEngine engine{0};
  HostInputDouble input_;
  uint16_t window_ = 0;
};

TEST_F(DosPreskinDropdowns, TwoOpenLevelsAndACapacityOfFiveGiveOneLevel) {
  // Declared outside the handler, which captures by reference, so the samples outlive the
  // tracking.
  W16MenuState seen{};
  std::vector<Rect> five, eight, covered;
  int32_t ticks = 0;
  script(window_, [&](const LoggedMessage& m) -> std::optional<uint32_t> {
    if (m.msg != kWmTimer) return std::nullopt;
    // The third tick takes the samples; from tick 201 on the block runs again and releases the
    // capture once more.
    if (++ticks == 3 || ticks > 200) {
      w16_menu_state(&seen);
      Rect r[9] = {};
      // The call fills r and returns the count before assign reads the range. Five places hold one
      // level of three rectangles, eight hold two, which makes six.
      five.assign(r, r + dos_preskin_dropdowns(engine, r, 5));
      eight.assign(r, r + dos_preskin_dropdowns(engine, r, 8));
      engine->covers.slots[0] = DosCover{1, 0, 1, 1, 0, 0, 0, 10, 10};  // level 1 has its open cover
      covered.assign(r, r + dos_preskin_dropdowns(engine, r, 8));
      // Clears the slot again, so the cover lasts for one sample only.
      engine->covers.slots[0] = DosCover{};
      ReleaseCapture();
    }
    return std::nullopt;
  });
  SetTimer(window_, 1, 20, 0);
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
  // The right shadow is 2 wide and moved down by 2. A popup at 10, 10, 50, 60 gives 50, 12, 52,
  // 62.
  EXPECT_EQ((std::vector<int32_t>{five[1].x0, five[1].y0, five[1].x1, five[1].y1}),
            (std::vector<int32_t>{one.right, one.top + 2, one.right + 2, one.bottom + 2}));
  // The bottom shadow ends at the popup's right edge, so it doesn't overlap the corner the right
  // one covers: 12, 60, 50, 62 for the same popup.
  EXPECT_EQ((std::vector<int32_t>{five[2].x0, five[2].y0, five[2].x1, five[2].y1}),
            (std::vector<int32_t>{one.left + 2, one.bottom, one.right, one.bottom + 2}));
  ASSERT_EQ(eight.size(), 6u);
  // Levels follow each other in threes, outer first, so More starts at index 3.
  EXPECT_EQ(eight[3].x0, two.left);
  ASSERT_EQ(covered.size(), 3u) << "a level under its open cover is left out";
  // With File covered, More moves up to index 0; skipping a level leaves no gap and doesn't end
  // the list.
  EXPECT_EQ(covered[0].x0, two.left);
  KillTimer(window_, 1);
}

}  // namespace
