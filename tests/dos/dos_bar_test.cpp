// The DOS menu bar's and drop-downs' answers for a point: the release on a drop-down row, a press
// on a lower drop-down, the bar's titles, and the focused row's answer, over boxes and a bar the
// box module keeps but draws nowhere.
#include <gtest/gtest.h>

#include "dos/menus/dos_bar.h"
#include "dos/menus/dos_routing_answers.h"
#include "dos_engine_fixture.h"
#include "support/dos_modules_double.h"

namespace {

class DosBarTest : public ::testing::Test {
 protected:
  // A drop-down of the level with four rows at host (x, y): row 0 disabled, row 1 the game option
  // 110, row 2 command 120, row 3 no command, and row 4 shown but not chosen.
  DosBoxRecord& dropdown(int32_t level, int32_t x, int32_t y) {
    DosBoxRecord& b =
        modules.box(static_cast<uint16_t>(kDosBoxDropDownKey + level), 4, 2, dos_test_menu(5, -1), x, y);
    DosMenuRecord& c = b.content;
    c.item_count = 5;
    const int16_t ids[5] = {101, 110, 120, 0, static_cast<int16_t>(0x4000 | 130)};
    for (int32_t i = 0; i < 5; ++i) {
      c.ids[i] = ids[i];
      const int16_t r[4] = {10, static_cast<int16_t>(20 * i), 30, static_cast<int16_t>(20 * i + 10)};
      std::copy(r, r + 4, c.rects[i]);
    }
    c.disabled_mask = 1;
    b.anchor.anchor_x = x;
    b.anchor.anchor_y = y;
    return b;
  }
  // The host point of the row's middle on a drop-down at (x, y).
  static int32_t row_y(int32_t y, int32_t row) { return y + 2 * dos_test_menu_row_y(row); }
  int32_t pointer(int32_t kind, int32_t pressed, int32_t x, int32_t y) {
    px = py = -1;
    command = -1;
    return dos_preskin_pointer(engine, kind, pressed, x, y, &px, &py, &command);
  }
  DosTestEngine engine{0};
  DosModulesDouble modules{engine};
  int16_t px = -1, py = -1;
  int32_t command = -1;
};

TEST_F(DosBarTest, AReleaseOnADropDownRowClicksItsCoreItemOrNothing) {
  DosBoxRecord& box = dropdown(1, 0, 40);
  struct Case {
    int32_t row, result, x, y, command;
  };
  const Case cases[] = {{0, 2, 0, 40, 0},    // disabled: swallowed at the anchor
                        {1, 1, 20, 25, 110},  // a game option's command goes along
                        {2, 1, 20, 45, 0},    // another command does not
                        {3, 3, 0, 479, 0},    // no command: the free corner
                        {4, 2, 0, 40, 0}};    // shown but not chosen
  for (const Case& c : cases) {
    EXPECT_EQ(pointer(2, 0, 300, row_y(40, c.row)), c.result) << c.row;
    EXPECT_EQ(px, c.x) << c.row;
    EXPECT_EQ(py, c.y) << c.row;
    EXPECT_EQ(command, c.command) << c.row;
    EXPECT_EQ(box.menu.selected, c.row) << "the release focuses the row";
  }
  EXPECT_EQ(pointer(1, 1, 300, row_y(40, 2)), 2) << "a press focuses and is swallowed";
  EXPECT_EQ(box.menu.selected, 2);
  EXPECT_EQ(pointer(1, 1, 900, 300), 0) << "outside everything";
  EXPECT_EQ(box.menu.selected, -1) << "a press elsewhere takes the focus away";
}

TEST_F(DosBarTest, APressOnALowerDropDownGivesTheNeutralPoint) {
  dropdown(1, 0, 40);
  dropdown(2, 700, 40);
  EXPECT_EQ(dos_preskin_top_dropdown(engine), 2);
  EXPECT_EQ(pointer(1, 1, 300, row_y(40, 1)), 3);
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 479);
  EXPECT_EQ(pointer(0, 0, 300, row_y(40, 1)), 2) << "a move is swallowed";
  EXPECT_EQ(pointer(2, 0, 300, row_y(40, 1)), 3);
}

TEST_F(DosBarTest, TheBarsTitlesAnswerByTheirDosMenu) {
  modules.bar(0x2100, 0, 0, 640, 20);
  modules.bar_item(0, 100, 0);
  modules.bar_item(380, 470, 3);
  modules.bar_item(480, 560, 4);
  struct Hit {
    int32_t x, y, title;
  };
  const Hit hits[] = {{368, 5, 3}, {478, 5, 3}, {480, 5, 4}, {120, 5, -2}, {0, 5, 0}, {368, 20, -1}, {640, 5, -1}};
  for (const Hit& h : hits) EXPECT_EQ(dos_preskin_bar_hit(engine, h.x, h.y), h.title) << h.x << " " << h.y;

  struct Case {
    int32_t tracking, kind, pressed, x, result, want_x;
  };
  const Case cases[] = {{1, 0, 0, 400, 2, 0},      // a move over the bar while tracking
                        {0, 1, 1, 400, 1, 425},    // a press on a title clicks its core item
                        {1, 0, 1, 10, 1, 50},      // a held move follows the titles
                        {0, 1, 1, 150, 3, 0},      // Orders without a usable unit
                        {0, 1, 1, 300, 3, 0},      // a title no core item leads to
                        {0, 0, 1, 400, 0, -1},     // not tracking: not the bar's
                        {0, 2, 0, 400, 0, -1}};
  for (const Case& c : cases) {
    modules.core().menu_bar_open = c.tracking;
    EXPECT_EQ(pointer(c.kind, c.pressed, c.x, 10), c.result) << c.x << " " << c.kind;
    EXPECT_EQ(px, c.want_x) << c.x << " " << c.kind;
  }
  uint16_t window = 0;
  EXPECT_EQ(dos_preskin_bar_on(engine, &window), 1);
  EXPECT_EQ(window, 0x2100);
  engine->bar.shown = 0;
  EXPECT_EQ(dos_preskin_bar_hit(engine, 368, 5), -1);
  EXPECT_EQ(dos_preskin_bar_on(engine, &window), 0);
  EXPECT_EQ(window, 0);
}

TEST_F(DosBarTest, TheFocusedRowAndItemCentresAnswerAsAReleaseWould) {
  int16_t x = -1, y = -1;
  int32_t cmd = -1;
  uint16_t key = 1;
  EXPECT_EQ(dos_preskin_focus_item(engine, &x, &y, &cmd), 2) << "no drop-down";
  EXPECT_EQ(dos_preskin_focus_menu(engine, &key), nullptr);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(dos_preskin_menu_open(engine), 0);
  DosBoxRecord& box = dropdown(1, 0, 40);
  EXPECT_EQ(dos_preskin_menu_open(engine), 1);
  EXPECT_EQ(dos_preskin_focus_menu(engine, &key), &box.menu);
  EXPECT_EQ(key, 0xFF11);
  EXPECT_EQ(dos_preskin_focus_item(engine, &x, &y, &cmd), 2) << "no focused row";
  struct Case {
    int32_t row, focus, centre;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 1, 1}, {3, 2, 2}, {4, 0, 0}, {5, 2, 2}};
  for (const Case& c : cases) {
    box.menu.selected = static_cast<int8_t>(c.row);
    EXPECT_EQ(dos_preskin_focus_item(engine, &x, &y, &cmd), c.focus) << c.row;
    EXPECT_EQ(dos_preskin_dropdown_item_centre(engine, 1, c.row, &x, &y, nullptr), c.centre) << c.row;
  }
  box.menu.selected = 1;
  ASSERT_EQ(dos_preskin_focus_item(engine, &x, &y, &cmd), 1);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 25);
  EXPECT_EQ(cmd, 110);
  EXPECT_EQ(dos_preskin_dropdown_item_centre(engine, 2, 1, &x, &y, nullptr), 2) << "no such level";
  int32_t row = -2, disabled = -1;
  EXPECT_EQ(dos_preskin_dropdown_hit(engine, 1, 300, row_y(40, 0), &row, &disabled), 1);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(disabled, 0) << "the menu's own mask, not the content's";
  EXPECT_EQ(dos_preskin_dropdown_hit(engine, 1, 900, 40, &row, &disabled), 0);
  EXPECT_EQ(row, -1);
}

}  // namespace
